// The engine-side records an actor owns or refers to: its cached render and
// light records and the projections onto it. Only what the actor's own
// lifetime needs is here; the renderer fills in the rest of each record.
#pragma once

#include "Core.h"

class AActor;
class FLevelSceneNode;
class FRenderInterface;
class AProjector;
class FSceneNode;
class UBitmapMaterial;
class UClient;
class UMaterial;
class URenderDevice;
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

// Bits of FProjectorRenderInfo::RenderFlags.
enum : DWORD
{
	PRI_Perspective = 1,
	PRI_IncludeUnlit = 2,
	PRI_Gradient = 4,
	PRI_BaseAlpha = 8,
	PRI_BackFaces = 16,
};

// One projector attachment, shared by everything the projection falls on
// (the projector, the level's list, BSP nodes, terrain sectors, static
// meshes, actors): each holder counts one reference, and the last release
// frees the record.
struct FProjectorRenderInfo
{
	// Null once the projector detached or abandoned the record.
	AProjector* Projector = nullptr;
	INT ReferenceCount = 0;
	// Level time (seconds) a holder last kept the record, 0 never; the
	// level time it expires at, 0 never.
	DOUBLE LastSeenTime = 0.0;
	DOUBLE ExpiryTime = 0.0;
	// GCurrentTime when the record was made, and the fade-in after it.
	DOUBLE AttachTime = 0.0;
	FLOAT FadeInDuration = 0.f;
	UMaterial* Material = nullptr;
	UBitmapMaterial* GradientBitmap = nullptr;
	BYTE BaseMaterialBlend = 0;
	BYTE FrameBufferBlend = 0;
	FMatrix ProjectionTransform = FMatrix::Identity;
	FMatrix InverseProjectionTransform = FMatrix::Identity;
	// The box the projection fills (world space): centre and half size.
	FVector VolumeCenter = FVector(0, 0, 0);
	FVector VolumeExtent = FVector(0, 0, 0);
	FPlane VolumePlanes[6];
	FMatrix GradientTransform = FMatrix::Identity;
	DWORD RenderFlags = 0;
	// What drawing reads of the projector, copied so that a record whose
	// projector detached, abandoned it or was destroyed still draws: the
	// direction it faces, its location, its depth and its attach flags.
	FVector Direction = FVector(1, 0, 0);
	FVector Location = FVector(0, 0, 0);
	FLOAT TraceDistance = 0.f;
	FLOAT DrawScale = 1.f;
	INT FieldOfView = 0;
	UBOOL bClipBsp = 0;
	UBOOL bClipStaticMeshes = 0;
	UBOOL bAttachActors = 0;
	UBOOL bAttachStaticMeshes = 0;

	FProjectorRenderInfo() {}
	// A record of Projector's current volume and material; counts no
	// reference (the caller does).
	FProjectorRenderInfo(AProjector* InProjector, DOUBLE InExpiryTime, FLOAT InFadeInDuration);

	FProjectorRenderInfo* AddReference()
	{
		ReferenceCount++;
		return this;
	}
	// Drops one reference; frees the record when it was the last.
	void RemoveReference();
	// The keep rule every holder applies when it meets the record again at
	// level time Now: true keeps it (and marks it seen), false tells the
	// holder to release it. bDrawable: projections are drawn at all
	// (appProjectorsDrawable).
	UBOOL Keep(DOUBLE Now, UBOOL bDrawable);
	// Copies the projector's transforms and what drawing reads of it.
	void Refresh(AProjector* From);
	// The time fade of the projection, 0..1: the last second before its
	// expiry (seen at LastSeenTime) and the fade-in after AttachTime.
	FLOAT TimeFade() const;
	// The depth gradient factor at world point P, 1 without the gradient.
	FLOAT Gradient(const FVector& P) const;
	// The material that draws this projection over SurfaceMaterial: a
	// shared chain of projector materials, valid until the next call.
	UMaterial* GetMaterial(FSceneNode* Node, UMaterial* SurfaceMaterial);

	// Reference collectors see the objects the projection refers to.
	friend FArchive& operator<<(FArchive& Ar, FProjectorRenderInfo& Info);
};

// Whether projections are drawn: a client with its Decals and Projectors
// settings on whose render device supports them. Without arguments, the
// client of the running program and its engine's device.
UBOOL appProjectorsDrawable(UClient* Client, URenderDevice* RenDev);
UBOOL appProjectorsDrawable();

// One vertex of a static projection: where it lies and how strongly the
// projection falls on it (0..1).
struct FStaticProjectorVertex
{
	FVector Position = FVector(0, 0, 0);
	FLOAT Attenuation = 0.f;
};
// The receiving surface's own texture coordinates at a vertex.
struct FStaticProjectorUV
{
	FLOAT U = 0.f;
	FLOAT V = 0.f;
};

// A projection clipped once onto a BSP node, a static-mesh section or a
// terrain sector, drawn every frame until it expires. Holds one reference
// of its render info.
struct FStaticProjectorInfo
{
	FProjectorRenderInfo* RenderInfo = nullptr;
	// The surface material the projection is masked by (its texture
	// coordinates are in UVs), or null.
	UMaterial* Material = nullptr;
	TArray<FStaticProjectorVertex> Vertices;
	// One per vertex when Material is set.
	TArray<FStaticProjectorUV> UVs;
	// Triangles as positions in Vertices; empty for a BSP polygon (a fan).
	TArray<_WORD> Indices;
	// The surface is drawn from both sides.
	INT TwoSided = 0;

	// Frees the record and drops its reference.
	void Release();

	friend FArchive& operator<<(FArchive& Ar, FStaticProjectorInfo& Info);
};

// The keep rule over a holder's projections at level time Now: records it
// keeps are marked seen, lapsed ones (and empty slots) leave the array in
// place and are released, the order of the rest kept.
void appKeepProjectorInfos(TArray<FProjectorRenderInfo*>& Infos, DOUBLE Now, UBOOL bDrawable);
void appKeepStaticProjectors(TArray<FStaticProjectorInfo*>& Records, DOUBLE Now, UBOOL bDrawable);
