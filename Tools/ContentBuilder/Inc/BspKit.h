// The BSP kit: builds small BSP models from planes, checks them, and writes
// them into packages. Maps and test fixtures are made with it.
//
// A convex model is made from its planes: each plane's face is a large
// square on the plane clipped by every other plane with the engine's own
// FPoly::Split. Two kinds:
// - a room: the planes face into the room, whose inside is empty; the
//   nodes form a chain through their front children that ends in the one
//   leaf of the room; the back of every node is solid, with a hull of that
//   node's plane and the box of the space behind it, out to the kit's
//   world box (32768 from the origin on each axis);
// - a brush: the planes face out of a solid convex body; the nodes form a
//   chain through their back children that ends in the body, whose hull
//   holds every plane and the box of all points.
#pragma once

#include "Engine.h"

enum EBspKitShape
{
	// Interior -512..512, -512..512, -256..256; zones 2 (inside is zone 1).
	BSPKIT_Room,
	// The same room without zones.
	BSPKIT_RoomUnzoned,
	// A box brush: 64..192, -32..160, -80..16.
	BSPKIT_Box,
	// A wedge brush: a prism with a ridge, whose two roof planes make
	// bevels in the box checks.
	BSPKIT_Wedge,
	BSPKIT_Count
};

// The model's object name in fixture packages ("Room", "RoomUnzoned", ...).
const TCHAR* appBspKitShapeName(EBspKitShape Shape);
// The planes of a shape, facing as its kind wants (into a room, out of a
// brush).
TArray<FPlane> appBspKitShapePlanes(EBspKitShape Shape);
// Whether a shape is a room.
UBOOL appBspKitShapeIsRoom(EBspKitShape Shape);

// Builds a convex model in Outer (RF_Public). Null with the reason in Error
// when the planes make no closed body or the model fails its checks.
UModel* appBspKitBuildConvex(UObject* Outer, const TCHAR* Name, const TArray<FPlane>& Planes, UBOOL bRoom, INT NumZones,
                             FString& Error);
UModel* appBspKitBuild(EBspKitShape Shape, UObject* Outer, FString& Error);

// The kit's structural checks: points lie on their node planes, windings
// agree with the normals, every edge is matched by a reversed edge of
// another polygon, hull sample points lie behind every hull plane, and the
// bounding box holds every point; then the engine's load checks.
UBOOL appBspKitCheck(const UModel& Model, FString& Error);

// Fills the light run of every leaf of the level's model (the model's
// Lights, null-ended runs) with the level's static lights that reach it:
// those in the leaf's zone, and every sunlight.
void appBspKitFillLeafLights(ULevel* Level);

// How one face of a region looks: its material, polygon flags and texture
// mapping. Zero texture axes leave the face unmapped (U and V 0).
struct FBspKitLook
{
	UObject* Material = nullptr;
	DWORD PolyFlags = 0;
	FVector TextureU = FVector(0, 0, 0);
	FVector TextureV = FVector(0, 0, 0);
	// The texture's origin; the face's first vertex when the axes are zero.
	FVector TextureBase = FVector(0, 0, 0);
};

// A composite model: convex regions, each given by its planes facing out of
// it (the region is behind every plane). The world is solid inside any solid
// region and outside every empty one: a room and pits are empty regions,
// brushes added into them solid ones.
struct FBspKitRegion
{
	TArray<FPlane> Planes;
	UBOOL bSolid = 0;
	// The zone of an empty region; 0 takes the model's default (1 when the
	// model is zoned, else 0).
	INT Zone = 0;
	// The look of the face on each plane, in plane order; planes past the
	// end look like FBspKitLook().
	TArray<FBspKitLook> Looks;
};
ZR_DECLARE_RELOCATABLE(FBspKitRegion)

// A sheet between two zones: a polygon in world space (its Normal set) that
// becomes a non-solid node of the tree. Its surface takes the polygon's
// PolyFlags, Material, Actor (the sheet's brush) and BrushPolyIndex (the
// polygon in that brush's Polys).
struct FBspKitSheet
{
	FPoly Poly;
};
ZR_DECLARE_RELOCATABLE(FBspKitSheet)

// Gives surface SurfIndex of Model a look after the build: its material,
// flags and texture axes (with the look's origin; the surface's own base
// point when the axes are zero), on its polygon too when it has one.
void appBspKitSetLook(UModel* Model, INT SurfIndex, const FBspKitLook& Look);

// Whether a point is in solid space among the regions.
UBOOL appBspKitRegionsSolid(const TArray<FBspKitRegion>& Regions, const FVector& Point);
// The zone of a point: 0 in solid space or outside every region, else the
// zone of the first empty region holding it (DefaultZone for a region of
// zone 0).
INT appBspKitRegionsZone(const TArray<FBspKitRegion>& Regions, const FVector& Point, INT DefaultZone);

// The step room: the box room (interior -512..512, -512..512, -256..256)
// with, in this order:
// 0. the room itself (empty);
// 1. a pit cut down through the floor, 150..350 by -100..100, from Z -384
//    up into the room to Z -200 (empty);
// 2. a step 30 high on the floor, 100..300 by -400..-200 (solid);
// 3. a step 40 high on the floor, 100..300 by 200..400 (solid);
// 4. a ramp on the floor, -400..-200 by 150..400, whose top (normal Z 0.72)
//    rises toward -X from the floor at X -200 to a vertical back at X -400
//    (solid).
TArray<FBspKitRegion> appBspKitStepRoomRegions();

// Builds a composite model in Outer (RF_Public). Its polygons are the
// regions' faces where they bound the solid, cut by every region they
// cross, each face with its region's look; the tree is built from them and
// the sheets, so that the front of every solid-forming node's polygon is
// empty space and its back solid, both sides of a sheet's node are empty,
// and every solid leaf has a hull of its cell. Empty leaves and the sides
// of nodes take the zones of the regions they lie in (NumZones 2 with no
// region zones puts every empty leaf in zone 1). Every node gets the zone
// mask of its subtree, the box of its subtree's polygons (RenderBoundIndex)
// and the sphere of its own polygon. Null with the reason in Error when the
// regions make no model that passes appBspKitCheckComposite.
UModel* appBspKitBuildComposite(UObject* Outer, const TCHAR* Name, const TArray<FBspKitRegion>& Regions, INT NumZones,
                                FString& Error);
UModel* appBspKitBuildComposite(UObject* Outer, const TCHAR* Name, const TArray<FBspKitRegion>& Regions,
                                const TArray<FBspKitSheet>& Sheets, INT NumZones, FString& Error);
// The step room built as "StepRoom".
UModel* appBspKitBuildStepRoom(UObject* Outer, INT NumZones, FString& Error);

// The checks of a composite model: the engine's load checks; every node
// plane unit length and every polygon point on its node's plane, inside
// the bounding box, wound about the normal; every hull's cell lies in
// solid space and behind its planes; every leaf's cell agrees with the
// regions (solid behind a solid-forming node, empty in front and on both
// sides of a non-solid node) and an empty leaf's zone with the region its
// cell lies in; every node's zone mask holds the zones of its subtree and
// its render bound the points of its subtree's polygons.
UBOOL appBspKitCheckComposite(const UModel& Model, const TArray<FBspKitRegion>& Regions, FString& Error);

// Builds every shape into a package named after the file and saves it as
// Filename. The object system and the Engine classes must be up.
UBOOL appBspKitWriteFixtures(const TCHAR* Filename, FOutputDevice& Report);
