// The engine-side records an actor owns or refers to: its cached render and
// light records and the projections onto it. Only what the actor's own
// lifetime needs is here; the renderer fills in the rest of each record.
#pragma once

#include "Core.h"

class AActor;

// The draw types and light effects the renderer's records tell apart (the
// physics helpers name the sprite and anti-portal draw types).
enum : BYTE
{
	DT_Mesh = 2,
	DT_Brush = 3,
	DT_StaticMesh = 8,
	DT_Particle = 10,
	DT_FluidSurface = 12,
};
enum : BYTE
{
	LE_StaticSpot = 8,
	LE_Spotlight = 12,
	LE_Sunlight = 20,
};

// The cached render record of an actor, rebuilt when its revision differs
// from the actor's RenderRevision (AActor::GetActorRenderData).
struct FDynamicActor
{
	AActor* Actor = nullptr;
	// The actor's RenderRevision when the record was last updated.
	INT Revision = -1;
	FMatrix LocalToWorld = FMatrix::Identity;
	FMatrix WorldToLocal = FMatrix::Identity;
	// Of LocalToWorld; negative for a mirroring transform.
	FLOAT Determinant = 1.f;
	// World space.
	FBox BoundingBox;
	FSphere BoundingSphere;
	// Opaque black after every Update; the lighting adds to it.
	FColor BaseColor = FColor(0, 0, 0, 255);
	UBOOL bRequiresSorting = 0;
	// The visibility pass that last handled the record.
	INT VisibilityTag = 0;
	// A second box the bounds view draws.
	FBox DebugBox;
	// The box the actor's RenderLeaves were found for.
	FBox LeafBox;
	// The brightest ambient colour of the zones the actor is in.
	FVector ZoneAmbient = FVector(0, 0, 0);
	FColor AmbientColor = FColor(0, 0, 0, 0);

	FDynamicActor() {}
	explicit FDynamicActor(AActor* InActor) : Actor(InActor) {}

	// Recomputes the matrices, bounds, base colour and sorting need from
	// the actor and takes its RenderRevision.
	void Update();
};

// Whether an actor's drawing must be sorted with the translucent things
// (its own kind, its materials, or any actor attached to it).
UBOOL RequiresSorting(AActor* Actor);

// The cached light record of an actor.
struct FDynamicLight
{
	AActor* Actor = nullptr;
	INT Revision = -1;
	FPlane Color = FPlane(0, 0, 0, 0); // scaled by brightness and the light type
	FVector Position = FVector(0, 0, 0);
	FVector Direction = FVector(0, 0, 0); // sunlight and spot lights only
	FLOAT Radius = 0;
	_WORD Dynamic = 0;
	_WORD Changed = 0;
	INT SortKey = 0;
	INT ConsideredTag = 0;
	FLOAT Alpha = 1.0f; // fade factor for the actor being lit

	FDynamicLight() {}
	// A record of Actor, updated at once.
	explicit FDynamicLight(AActor* InActor);
	// Recomputes the record from its actor (nothing without one).
	void Update();
};

// One projection, shared by every actor it falls on: each holds one
// reference, and the last release frees the record.
struct FProjectorRenderInfo
{
	UObject* Projector = nullptr; // the projecting actor
	UObject* Material = nullptr;  // the projected material
	INT ReferenceCount = 0;

	FProjectorRenderInfo* AddReference()
	{
		ReferenceCount++;
		return this;
	}
	// Drops one reference; frees the record when it was the last.
	void RemoveReference()
	{
		if (--ReferenceCount <= 0)
			delete this;
	}
	// Reference collectors see the objects the projection refers to.
	friend FArchive& operator<<(FArchive& Ar, FProjectorRenderInfo& Info)
	{
		return Ar << Info.Projector << Info.Material;
	}
};

// A static projection onto one actor, with its own geometry.
struct FStaticProjectorInfo
{
	FProjectorRenderInfo* RenderInfo = nullptr;
	// The material this record draws with (reference walks see it).
	UObject* Material = nullptr;
	TArray<_WORD> Indices;
	TArray<FLOAT> UVs;
	TArray<FVector> Vertices;

	friend FArchive& operator<<(FArchive& Ar, FStaticProjectorInfo& Info)
	{
		if (Info.RenderInfo)
			Ar << *Info.RenderInfo;
		return Ar;
	}
};
