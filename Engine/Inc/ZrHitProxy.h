// Hit proxies (what was drawn where, for click detection) and the orderings
// of dynamic lights.
#pragma once

#include "Core.h"
#include "ZrActorRecords.h"

class AActor;
struct FHitCause;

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
	virtual void Click(const FHitCause& /*Cause*/) {}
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

