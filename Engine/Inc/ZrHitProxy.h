// Hit proxies (what was drawn where, for click detection) and the orderings
// of dynamic lights.
#pragma once

#include "Core.h"
#include "ZrActorRecords.h"

class AActor;
class HHitProxy;
class UViewport;
struct FHitCause;

// Told of the clicks that hit a proxy (an editor's or a tool's view).
class FHitObserver
{
public:
	virtual ~FHitObserver() {}
	virtual void Click(const FHitCause& Cause, const HHitProxy& Hit) = 0;
};

// What caused a hit test: who is told of the hit, the viewport, the
// buttons held and the point tested.
struct FHitCause
{
	FHitObserver* Observer = nullptr;
	UViewport* Viewport = nullptr;
	DWORD Buttons = 0;
	FLOAT MouseX = 0.f, MouseY = 0.f;
};

// A record pushed while something is drawn for click detection.
class HHitProxy
{
public:
	// The word after the table of operations: the record's size while it
	// is pushed (UViewport::PushHit), its parent once the hits are read.
	HHitProxy* Parent = nullptr;

	virtual ~HHitProxy() {}
	virtual const TCHAR* GetName() const { return TEXT("HHitProxy"); }
	// True when Name is this proxy's class or one of its bases (any case).
	virtual UBOOL IsA(const TCHAR* Name) const { return appStricmp(Name, TEXT("HHitProxy")) == 0; }
	// Tells the cause's observer (when it has one) that this proxy was hit.
	virtual void Click(const FHitCause& Cause)
	{
		if (Cause.Observer)
			Cause.Observer->Click(Cause, *this);
	}
	virtual AActor* GetActor() { return nullptr; }
};

// The proxy of an actor.
class HActor : public HHitProxy
{
public:
	AActor* Actor;

	explicit HActor(AActor* InActor) : Actor(InActor) {}
	const TCHAR* GetName() const override { return TEXT("HActor"); }
	UBOOL IsA(const TCHAR* Name) const override
	{
		return appStricmp(Name, TEXT("HActor")) == 0 || HHitProxy::IsA(Name);
	}
	AActor* GetActor() override { return Actor; }
};

// The proxy of a brush's vertex: the brush and the vertex in world space.
class HBrushVertex : public HHitProxy
{
public:
	AActor* Brush;
	FVector Location;

	HBrushVertex(AActor* InBrush, const FVector& InLocation) : Brush(InBrush), Location(InLocation) {}
	const TCHAR* GetName() const override { return TEXT("HBrushVertex"); }
	UBOOL IsA(const TCHAR* Name) const override
	{
		return appStricmp(Name, TEXT("HBrushVertex")) == 0 || HHitProxy::IsA(Name);
	}
};

// Lights sort by their sort keys, larger first (the most important light
// leads; a sunlight's key is the largest).
inline INT Compare(FDynamicLight* A, FDynamicLight* B)
{
	return B->SortKey > A->SortKey ? 1 : B->SortKey < A->SortKey ? -1 : 0;
}

