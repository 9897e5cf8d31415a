// The engine-side records an actor owns or refers to: its cached render and
// light records and the projections onto it. Only what the actor's own
// lifetime needs is here; the renderer fills in the rest of each record.
#pragma once

#include "Core.h"

class AActor;

// The cached render record of an actor, rebuilt when its revision differs
// from the actor's RenderRevision.
struct FDynamicActor
{
	AActor* Actor = nullptr;
	INT Revision = -1;
	FBox BoundingBox;
	FBox LeafBox;
	FVector ZoneAmbient;
	FColor AmbientColor = FColor(0, 0, 0, 0);
};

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
