// The engine-side records an actor owns or refers to: its cached render and
// light records and the projections onto it. Only what the actor's own
// lifetime needs is here; the renderer fills in the rest of each record.
#pragma once

#include "Core.h"

class AActor;
class FLevelSceneNode;
class FRenderInterface;
struct FDynamicLight;
struct FProjectorRenderInfo;
template <class T> class TList;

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
	// Linear falloff without the incidence term.
	LE_LinearFalloff = 13,
	LE_Cylinder = 17,
	// Subtracts its light.
	LE_Negative = 19,
	LE_Sunlight = 20,
	// Quadratic falloff without the incidence term.
	LE_QuadraticFalloff = 21,
};
// The light types the light record's colour tells apart (0 and the
// others light nothing through the record).
enum : BYTE
{
	LT_Steady = 1,
	LT_Pulsing = 2,
	LT_Blinking = 3,
	LT_Flickering = 4,
	LT_Strobe = 5,
	LT_SubtlePulse = 7,
	LT_PaletteByLife = 8,
	LT_PaletteLoop = 9,
	LT_FadeWithLife = 10,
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
	// Draws the actor with the renderer of its kind and draw type.
	void Render(FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights, TList<FProjectorRenderInfo*>* Projectors,
	            FRenderInterface* RI);
};

// Whether an actor's drawing must be sorted with the translucent things
// (its own kind, its materials, or any actor attached to it).
UBOOL RequiresSorting(AActor* Actor);

// The light record of an actor: the colour, place and reach every
// lighting consumer reads the same way. A record without an actor (a
// screen light) is filled by its owner.
struct FDynamicLight
{
	AActor* Actor = nullptr;
	// The actor's RenderRevision when the record was last updated; -1 never.
	INT Revision = -1;
	// Scaled by the brightness, the light type and the level's
	// LightBrightnessScale.
	FPlane Color = FPlane(0, 0, 0, 0);
	// Zero for sunlight.
	FVector Position = FVector(0, 0, 0);
	// The actor's forward vector, written for sunlight and spot lights only.
	FVector Direction = FVector(0, 0, 0);
	// WorldLightRadius; zero for sunlight.
	FLOAT Radius = 0;
	_WORD Dynamic = 0;
	// Set when a static light's lighting is out of date (changed or dying).
	_WORD Changed = 0;
	// The actor lighting's ranking key.
	INT SortKey = 0;
	// The actor lighting's stamp of GConsideredTag.
	INT ConsideredTag = 0;
	// Fade factor for the actor being lit.
	FLOAT Alpha = 1.0f;

	FDynamicLight() {}
	// A record of Actor, updated at once.
	explicit FDynamicLight(AActor* InActor);
	// Recomputes colour, place, reach and flags from the actor and takes
	// its RenderRevision (nothing without an actor).
	void Update();
	// The scalar intensity at a surface point with a unit normal, by the
	// light's effect; 0 where it does not light.
	FLOAT SampleIntensity(FVector Point, FVector Normal) const;
	// Color times SampleIntensity as a byte colour, each channel clamped.
	FColor SampleLight(FVector Point, FVector Normal) const;
};

// The standard falloff: Direction is the vector from the surface point to
// the light and Distance its length; 2 at the light for a facing surface,
// 0 at the radius, behind the surface and beyond.
FLOAT ZarnakAttenuation(FLOAT Distance, FLOAT Radius, FVector Direction, FVector Normal);

// One projection, shared by every actor it falls on: each holds one
// reference, and the last release frees the record.
struct FProjectorRenderInfo
{
	UObject* Projector = nullptr; // the projecting actor
	UObject* Material = nullptr;  // the projected material
	INT ReferenceCount = 0;
	// Level time (seconds) the record goes away at, 0 never; when a view
	// last kept it, 0 not yet.
	DOUBLE ExpiryTime = 0.0;
	DOUBLE LastSeenTime = 0.0;
	// The box the projection fills (world space): centre and half size.
	FVector VolumeCenter = FVector(0, 0, 0);
	FVector VolumeExtent = FVector(0, 0, 0);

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
