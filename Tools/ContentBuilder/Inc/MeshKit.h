// The mesh kit: the source triangles of the fixture static meshes, made in
// code, and the build of a static mesh from triangles and material slots.
// ContentBuilder writes the fixture meshes with it; tests make the same
// meshes in process.
#pragma once

#include "Engine.h"

struct FContentContext;

// The crate: a 64-unit cube around its origin (-32..32 on every axis), two
// triangles a face, one UV channel over each face, white corners,
// smoothing mask 0; the top face (+Z) in material slot 1, the rest in
// slot 0.
TArray<FStaticMeshTriangle> appMeshKitCrate();

// The pillar: an octagonal prism around the Z axis whose apothem is
// MESHKIT_PILLAR_APOTHEM (a face toward +X at X = apothem), from
// -MESHKIT_PILLAR_HALF_HEIGHT to +MESHKIT_PILLAR_HALF_HEIGHT; its sides in
// smoothing group 1, its caps in none; all in slot 0.
inline constexpr FLOAT MESHKIT_PILLAR_APOTHEM = 32.f;
inline constexpr FLOAT MESHKIT_PILLAR_HALF_HEIGHT = 96.f;
TArray<FStaticMeshTriangle> appMeshKitPillar();
// The pillar's planes facing out (for its simple collision hull).
TArray<FPlane> appMeshKitPillarPlanes();

// The membrane: a 128-unit square in the plane Z = 0 (-64..64 on X and
// Y), 8 x 8 quads of two triangles, facing +Z, smoothing group 1, UVs 0..1
// over the square; slot 0.
TArray<FStaticMeshTriangle> appMeshKitMembrane();

// TwoPanes (FixtureRoomLayout.h): two parallel square quads facing -X,
// FIXROOM_TWOPANES_GAP apart around X = 0, in their vertex colours at
// FIXROOM_TWOPANES_ALPHA; slot 0.
TArray<FStaticMeshTriangle> appMeshKitTwoPanes();
// Screen: a quad facing -X at X = 0, FIXROOM_SCREEN_HALF_Y by
// FIXROOM_SCREEN_HALF_Z around the origin, U 0..1 along +Y, V 0 at the top;
// slot 0.
TArray<FStaticMeshTriangle> appMeshKitScreen();

// The ball: a sphere of radius MESHKIT_BALL_RADIUS around its origin in
// MESHKIT_BALL_SEGMENTS wedges from pole to pole, MESHKIT_BALL_RINGS
// bands high, smoothing group 1; the wedges alternate between slots 0 and
// 1, so a turning ball shows its stripes turning.
inline constexpr FLOAT MESHKIT_BALL_RADIUS = 32.f;
inline constexpr INT MESHKIT_BALL_SEGMENTS = 8;
inline constexpr INT MESHKIT_BALL_RINGS = 6;
TArray<FStaticMeshTriangle> appMeshKitBall();

// A static mesh named Name in Outer (RF_Public) over the triangles, with
// NumSlots material slots (no material, collision on), built. Null with the
// reason in Error when the build fails.
UStaticMesh* appMeshKitBuild(UObject* Outer, const TCHAR* Name, const TArray<FStaticMeshTriangle>& Triangles,
                             INT NumSlots, FString& Error);

// A triangle with white corners, one UV channel (the given corner UVs),
// the slot and smoothing mask given.
FStaticMeshTriangle appMeshKitTriangle(const FVector& A, const FVector& B, const FVector& C, INT MaterialIndex = 0,
                                       DWORD SmoothingMask = 0, const FStaticMeshUV* UVs = nullptr);

// Writes "StaticMeshes/FixtureMeshes.qsx": Crate, Pillar (with its simple
// collision hull), Membrane, TwoPanes (drawn in its vertex colours) and
// Screen. The engine's generator is seeded first, so
// the data keys and the file are the same on every run. Needs the Engine
// classes with their script sides.
UBOOL appGenerateMeshFixtures(const FContentContext& Context);
