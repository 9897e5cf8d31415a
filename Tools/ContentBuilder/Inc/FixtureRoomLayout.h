// The FixtureRoom map: its boxes, the look of every face, its zones, actors
// and starts. ContentBuilder writes "Maps/FixtureRoom.krv" and
// "Textures/FixtureRoom.qtx" from these numbers, and the tests that load
// the map or check its drawn frames compute what they expect from the same
// numbers. New entries go at the end of a table.
//
// Three zones: room A (zone 1) joined to room B (zone 2) by a doorway that
// an invisible portal sheet cuts in two, and a sky room (zone 3) that room
// A's sky window shows. Room A also holds a mirror recess, a translucent
// pane and a column with an anti-portal inside it.
#pragma once

#include "Core.h"

// A box [X0, X1] x [Y0, Y1] x [Z0, Z1].
struct FFixtureRoomBox
{
	FLOAT X0, X1, Y0, Y1, Z0, Z1;
};

struct FFixtureRoomColor
{
	BYTE R, G, B;
};

// The faces of a box, in the order of its planes: x = X1, x = X0, y = Y1,
// y = Y0, z = Z1, z = Z0. An empty box's face is seen from inside, a solid
// one's from outside.
enum EFixtureRoomFace
{
	FIXROOM_East,
	FIXROOM_West,
	FIXROOM_North,
	FIXROOM_South,
	FIXROOM_Top,
	FIXROOM_Bottom,
	FIXROOM_FaceCount
};

// What a face shows.
enum EFixtureRoomLook : BYTE
{
	// Its own flat colour: a texture "<Region><Face>" of that colour.
	FIXLOOK_Flat,
	// The floor checker "Checker" (FIXROOM_CHECKER_*).
	FIXLOOK_Checker,
	// A sky backdrop (flag FIXROOM_FLAGS_BACKDROP) in its flat colour.
	FIXLOOK_Backdrop,
	// A mirror (FIXROOM_FLAGS_MIRROR, invisible) in its flat colour.
	FIXLOOK_Mirror,
	// The translucent pane's material, FIXROOM_PANE_MATERIAL.
	FIXLOOK_Pane,
	// Open to the neighbouring empty box: no face is made.
	FIXLOOK_Open,
};

// Polygon flags of the special faces.
inline constexpr DWORD FIXROOM_FLAGS_BACKDROP = 0x80;
inline constexpr DWORD FIXROOM_FLAGS_MIRROR = 0x20000001;
inline constexpr DWORD FIXROOM_FLAGS_PORTAL = 0x4000001;

// One box of the map: empty boxes are the rooms' space (with their zone),
// solid ones stand in it.
struct FFixtureRoomRegion
{
	const TCHAR* Name;
	FFixtureRoomBox Box;
	UBOOL bSolid;
	INT Zone;
	EFixtureRoomLook Looks[FIXROOM_FaceCount];
	FFixtureRoomColor Colors[FIXROOM_FaceCount];
};

// The doorway's two halves are open to each other and to their rooms; the
// portal sheet lies between them at FIXROOM_PORTAL_X.
inline constexpr FFixtureRoomRegion GFixtureRoomRegions[] = {
    {TEXT("RoomA"),
     {-512, 512, -512, 512, -256, 256},
     0,
     1,
     {FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Checker},
     {{200, 60, 60}, {60, 200, 60}, {60, 60, 200}, {200, 200, 60}, {200, 60, 200}, {0, 0, 0}}},
    {TEXT("DoorwayWest"),
     {512, 576, -192, 192, -256, 64},
     0,
     1,
     {FIXLOOK_Open, FIXLOOK_Open, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{0, 0, 0}, {0, 0, 0}, {120, 80, 40}, {40, 80, 120}, {80, 120, 40}, {120, 40, 80}}},
    {TEXT("DoorwayEast"),
     {576, 640, -192, 192, -256, 64},
     0,
     2,
     {FIXLOOK_Open, FIXLOOK_Open, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{0, 0, 0}, {0, 0, 0}, {140, 100, 60}, {60, 100, 140}, {100, 140, 60}, {140, 60, 100}}},
    {TEXT("RoomB"),
     {640, 1408, -384, 384, -256, 256},
     0,
     2,
     {FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{230, 120, 30}, {30, 230, 120}, {120, 30, 230}, {230, 30, 120}, {30, 120, 230}, {120, 230, 30}}},
    {TEXT("SkyRoom"),
     {-512, 512, -512, 512, 2048, 3072},
     0,
     3,
     {FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{250, 180, 180}, {180, 250, 180}, {180, 180, 250}, {250, 250, 180}, {250, 180, 250}, {180, 250, 250}}},
    {TEXT("SkyWindow"),
     {512, 520, 256, 448, 64, 224},
     0,
     1,
     {FIXLOOK_Backdrop, FIXLOOK_Open, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{20, 20, 20}, {0, 0, 0}, {90, 90, 30}, {30, 90, 90}, {90, 30, 90}, {60, 60, 60}}},
    {TEXT("MirrorRecess"),
     {-520, -512, -128, 128, -128, 128},
     0,
     1,
     {FIXLOOK_Open, FIXLOOK_Mirror, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{0, 0, 0}, {10, 10, 10}, {150, 100, 100}, {100, 150, 100}, {100, 100, 150}, {150, 150, 100}}},
    {TEXT("Pane"),
     {128, 132, 96, 352, -256, -64},
     1,
     0,
     {FIXLOOK_Pane, FIXLOOK_Pane, FIXLOOK_Pane, FIXLOOK_Pane, FIXLOOK_Pane, FIXLOOK_Pane},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {TEXT("Column"),
     {256, 320, -64, 64, -256, 192},
     1,
     0,
     {FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{160, 40, 0}, {0, 160, 40}, {40, 0, 160}, {160, 0, 40}, {40, 160, 0}, {0, 40, 160}}},
    // A block hanging in room A between the static light (FIXROOM_LIGHT)
    // and the floor, whose light maps show its shadow south-east of the
    // start's view centre. Its planes pass through no actor's place.
    {TEXT("Block"),
     {80, 208, -320, -224, -72, -40},
     1,
     0,
     {FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat, FIXLOOK_Flat},
     {{180, 180, 60}, {60, 180, 180}, {180, 60, 180}, {200, 120, 80}, {80, 200, 120}, {120, 80, 200}}},
};
inline constexpr INT FIXROOM_REGION_COUNT = INT(sizeof(GFixtureRoomRegions) / sizeof(GFixtureRoomRegions[0]));
inline constexpr INT FIXROOM_ZONE_COUNT = 4;

// The name of a face in texture names.
inline const TCHAR* appFixtureRoomFaceName(INT Face)
{
	static const TCHAR* const Names[FIXROOM_FaceCount] = {TEXT("East"), TEXT("West"),  TEXT("North"),
	                                                      TEXT("South"), TEXT("Top"), TEXT("Bottom")};
	return Face >= 0 && Face < FIXROOM_FaceCount ? Names[Face] : TEXT("None");
}

// The flat textures are FIXROOM_FLAT_SIZE texels square (RGBA8, one mip).
inline constexpr INT FIXROOM_FLAT_SIZE = 8;

// The floor checker: CHECKER_SIZE texels square (RGBA8, one mip), cells of
// CHECKER_CELL texels; texel (u, v) is colour A when (u / CELL + v / CELL)
// is even, else B. Mapped with unit axes (U along +X, V along +Y) from the
// origin: the world point (x, y) shows texel (x mod 64, y mod 64), so a
// cell is 32 units.
inline constexpr INT FIXROOM_CHECKER_SIZE = 64;
inline constexpr INT FIXROOM_CHECKER_CELL = 32;
inline constexpr FFixtureRoomColor FIXROOM_CHECKER_A = {240, 240, 240};
inline constexpr FFixtureRoomColor FIXROOM_CHECKER_B = {40, 40, 40};

// The pane's faces: a final blend in alpha blending over the material
// fixture's source texel ({200, 100, 50} at alpha 128).
inline constexpr const TCHAR* FIXROOM_PANE_MATERIAL = TEXT("Materials.FinalBlend2");

// The portal sheet: the doorway's cross-section at x = PORTAL_X (y and z
// as the doorway's box), its normal +X (zone 1 behind, zone 2 in front), on
// a static sheet brush at the origin whose polygon 0 it is.
inline constexpr FLOAT FIXROOM_PORTAL_X = 576.f;
inline constexpr FFixtureRoomBox FIXROOM_PORTAL = {576, 576, -192, 192, -256, 64};

// The sky zone's info: an ASkyZoneInfo in the sky room, turned by its yaw;
// zone 1's info names it as its sky zone.
struct FFixtureRoomPlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};
inline constexpr FFixtureRoomPlace FIXROOM_SKY_INFO = {TEXT("SkyInfo"), 0, 0, 2560, 16384};

// The anti-portal: an AAntiPortalActor at ANTIPORTAL_AT holding a convex
// volume (in its local space) of the column inset by 2 at its sides and
// reaching 4 units above the column's top into room A.
inline constexpr FFixtureRoomPlace FIXROOM_ANTIPORTAL_AT = {TEXT("AntiPortalActor"), 288, 0, 0, 0};
inline constexpr FFixtureRoomBox FIXROOM_ANTIPORTAL_VOLUME = {258 - 288, 318 - 288, -62, 62, -256, 196};

// A static, hidden light.
inline constexpr FFixtureRoomPlace FIXROOM_LIGHT = {TEXT("FixtureLight"), 0, -256, 128, 0};

// How the static light lights the BSP light maps: a steady (type 1) plain
// point light (effect 0), white, its reach 25 (Radius + 1) = 675 units
// ending short of every zone-2 surface it could see through the doorway.
// ContentBuilder fills each leaf's light run with the static lights of its
// zone and builds the light maps with shadows traced against the level.
struct FFixtureRoomLightLook
{
	BYTE Hue, Saturation;
	FLOAT Brightness, Radius;
};
inline constexpr FFixtureRoomLightLook FIXROOM_LIGHT_LOOK = {0, 255, 64.f, 26.f};
// Light-map texels: every lit surface's light maps are laid out at this
// scale (world units per texel), in blocks of 8 texels.
inline constexpr FLOAT FIXROOM_LIGHTMAP_SCALE = 32.f;

// Ambient hue, saturation and brightness of each zone's info (zone 0 is
// the level info's); no zone has fog.
struct FFixtureRoomAmbient
{
	BYTE Hue, Saturation, Brightness;
};
inline constexpr FFixtureRoomAmbient GFixtureRoomAmbients[FIXROOM_ZONE_COUNT] = {
    {0, 0, 8}, {32, 128, 32}, {96, 64, 24}, {160, 200, 32}};

// The player starts, tagged; the game takes the one the URL's portal
// names, else "Start".
inline constexpr FFixtureRoomPlace GFixtureRoomStarts[] = {
    {TEXT("Start"), -192, 0, -64, 0},
    {TEXT("Mirror"), -400, 0, 0, 32768},
    {TEXT("AntiPortal"), 160, 0, -64, 0},
    // In front of the figure (the pillar hides it from "Start").
    {TEXT("FigureView"), 250, 130, -160, 0},
};
inline constexpr INT FIXROOM_START_COUNT = INT(sizeof(GFixtureRoomStarts) / sizeof(GFixtureRoomStarts[0]));

// The view the game gives every start: 90 degrees across.
inline constexpr FLOAT FIXROOM_VIEW_FOV = 90.f;

// Sprites (style 1, opaque) of flat textures of "Textures/Materials.qtx":
// one in room A in view of the start, one in the sky room seen through the
// sky window from the start, one beside the mirror start whose reflection
// the mirror shows. Each draws as a square of its texture's U size times
// its draw scale, facing the camera.
struct FFixtureRoomSprite
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	FLOAT DrawScale;
	// "Materials.<Texture>", FIXROOM_SPRITE_TEXTURE_SIZE texels square.
	const TCHAR* Texture;
	FFixtureRoomColor Color;
};
inline constexpr INT FIXROOM_SPRITE_TEXTURE_SIZE = 4;
inline constexpr FFixtureRoomSprite GFixtureRoomSprites[] = {
    {TEXT("SpriteA"), 64, -160, -64, 8.f, TEXT("Green"), {0, 255, 0}},
    {TEXT("SpriteSky"), -172, 347, 2662, 4.f, TEXT("Red"), {255, 0, 0}},
    {TEXT("SpriteMirror"), -440, -150, 40, 6.f, TEXT("Blue"), {0, 0, 255}},
};
inline constexpr INT FIXROOM_SPRITE_COUNT = INT(sizeof(GFixtureRoomSprites) / sizeof(GFixtureRoomSprites[0]));

// Corona lights (ALight, fade rate 1, hue 0 and saturation 255: white),
// their skin a flat texture of "Textures/Materials.qtx", their draw scale
// small enough for a modest glow: one before room A's east wall in view of
// the start, one in room B behind the wall between the rooms (never seen).
struct FFixtureRoomCorona
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	FLOAT DrawScale;
	const TCHAR* Skin;
	FFixtureRoomColor SkinColor;
	// The light's radius byte: its reach 25 (LightRadius + 1) covers the
	// starts (a corona shows only to eyes within its reach).
	FLOAT LightRadius;
};
inline constexpr FFixtureRoomCorona GFixtureRoomCoronas[] = {
    {TEXT("CoronaA"), 496, -280, 96, 0.05f, TEXT("Blue"), {0, 0, 255}, 60.f},
    {TEXT("CoronaHidden"), 1000, 340, 160, 0.05f, TEXT("Blue"), {0, 0, 255}, 60.f},
};
inline constexpr INT FIXROOM_CORONA_COUNT = INT(sizeof(GFixtureRoomCoronas) / sizeof(GFixtureRoomCoronas[0]));

// Static meshes of "StaticMeshes/FixtureMeshes.qsx" standing on room A's
// floor, unlit (drawn in their skins' colours): material slot n is skinned
// with the flat texture "<Mesh>Slot<n>" of the room's textures
// (FIXROOM_FLAT_SIZE square) in Slots[n] (places of one mesh share its
// skins, in the first one's colours). Static ones draw from the level's
// batches, the others on their own: the three crates (two beyond the
// first; the third stands off the line of sight to the test decals) from
// one batch per skin. Each is a right prism around its
// place: Sides faces (the first facing +X) at Apothem from the axis, caps
// at +-HalfHeight; its top cap shows the last slot, everything else slot 0
// (the crate: a cube with its top in slot 1; the pillar: an octagon).
struct FFixtureRoomMesh
{
	const TCHAR* Tag;
	const TCHAR* Mesh;
	FLOAT X, Y, Z;
	UBOOL bStatic;
	INT Sides;
	FLOAT Apothem, HalfHeight;
	INT NumSlots;
	FFixtureRoomColor Slots[2];
};
inline constexpr FFixtureRoomMesh GFixtureRoomMeshes[] = {
    {TEXT("Crate"), TEXT("Crate"), 96, -48, -224, 1, 4, 32.f, 32.f, 2, {{170, 120, 70}, {70, 120, 170}}},
    {TEXT("Pillar"), TEXT("Pillar"), 0, 40, -160, 0, 8, 32.f, 96.f, 1, {{90, 170, 110}, {0, 0, 0}}},
    {TEXT("CrateB"), TEXT("Crate"), 168, -48, -224, 1, 4, 32.f, 32.f, 2, {{170, 120, 70}, {70, 120, 170}}},
    {TEXT("CrateC"), TEXT("Crate"), 72, 24, -224, 1, 4, 32.f, 32.f, 2, {{170, 120, 70}, {70, 120, 170}}},
};
inline constexpr INT FIXROOM_MESH_COUNT = INT(sizeof(GFixtureRoomMeshes) / sizeof(GFixtureRoomMeshes[0]));

// The spring mesh: an xProcMesh over FixtureMeshes.Membrane (a square of
// half size FIXROOM_MEMBRANE_HALF facing up, no random kicks), its Texture
// the room's flat "MembraneSkin" in FIXROOM_MEMBRANE_COLOR, lit by its
// ambient glow alone (FIXROOM_MEMBRANE_GLOW).
inline constexpr FFixtureRoomPlace FIXROOM_MEMBRANE = {TEXT("Membrane"), -100, 330, -160, 0};
inline constexpr FLOAT FIXROOM_MEMBRANE_HALF = 64.f;
inline constexpr FFixtureRoomColor FIXROOM_MEMBRANE_COLOR = {200, 200, 120};
inline constexpr BYTE FIXROOM_MEMBRANE_GLOW = 128;

// A steady dynamic light (white, not static) low over room A's floor in
// view of the start: its sphere reaches the floor and no wall, column,
// pane or sprite. On a light-mapped floor the level's dynamic-light pass
// brightens it within the circle the sphere cuts from it (see
// FixtureRoomOracle.h's LitFloor for what each pixel shows).
struct FFixtureRoomDynamicLight
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	// The light's radius byte (its reach 25 (LightRadius + 1)) and
	// brightness.
	FLOAT LightRadius;
	FLOAT Brightness;
};
inline constexpr FFixtureRoomDynamicLight FIXROOM_DYNAMIC_LIGHT = {TEXT("FloorLight"), 352, -256, -224, 2.f, 128.f};
// Dynamic lights reach only surfaces with light maps: room A's floor has
// one (the map is lit), so the circle brightens it.
inline constexpr bool FIXROOM_FLOOR_LIGHT_MAPPED = true;

// The generated figure ("Animations/Figure.qkx", its skeletal mesh
// "Figure") standing on room A's floor in view of the start, clear of the
// pane and the column; FIXROOM_FIGURE_REACH bounds it (its limbs swinging
// included) about a point FIXROOM_FIGURE_MIDDLE above its feet.
inline constexpr FFixtureRoomPlace FIXROOM_FIGURE = {TEXT("Figure"), 400, 130, -256, 32768};
inline constexpr FLOAT FIXROOM_FIGURE_MIDDLE = 37.f;
inline constexpr FLOAT FIXROOM_FIGURE_REACH = 50.f;

// Decals the test game places when [TestGame.TestGame] TestProjectors is
// True (off by default): orthographic projectors of "Materials.DecalSquare"
// (FIXTURE_DECAL_SIZE texels, TestInterfaceLayout.h) pointing straight down
// from Height above the floor below (X, Y), attached to the BSP and clipped
// to their volume, alpha blended (frame-buffer blend 2). Their squares,
// DrawScale x FIXTURE_DECAL_SIZE units across (the border texel clear),
// lie in view of the start clear of the crate, pillar, column, pane,
// sprite, figure and the floor light: one on room A's floor, one there
// abandoned at once with a lifetime of AbandonLifetime seconds (it fades
// during its last second and is gone after), one rendered dynamically on
// room B's floor seen through the doorway. Each attaches a tenth of a
// second into the level.
struct FFixtureRoomDecal
{
	const TCHAR* Class;
	FLOAT X, Y, FloorZ;
	FLOAT Height, DrawScale;
	FLOAT AbandonLifetime;
	INT Zone;
};
inline constexpr FFixtureRoomDecal GFixtureRoomDecals[] = {
    {TEXT("TestDecal"), 200, -140, -256, 32, 1.f, 0.f, 1},
    {TEXT("TestAbandonedDecal"), 200, -216, -256, 32, 1.f, 2.f, 1},
    {TEXT("TestDynamicDecal"), 800, -176, -256, 32, 3.f, 0.f, 2},
};
inline constexpr INT FIXROOM_DECAL_COUNT = INT(sizeof(GFixtureRoomDecals) / sizeof(GFixtureRoomDecals[0]));
// The decals' frame-buffer blending: alpha blending.
inline constexpr BYTE FIXROOM_DECAL_BLEND = 2;

// The shadow pair the test game places with the decals: a sprite caster
// (TestShadowCaster, "Materials.Red" drawn CasterHalf units either way of
// its centre) hanging at (X, Y, Z) high in room A, clear of the decals and
// of the line of sight through the doorway, and at the same place a
// modulating orthographic projector (TestShadowProjector, frame-buffer
// blend 1) straight down onto the floor at FloorZ, throwing a shadow bitmap
// it makes when it attaches: Size x Size texels (one unit each on the
// floor), Darkness, "Materials.BlobShadow" as its fallback, its light
// SourceDistance above the caster (straight up) seeing it under
// SourceFov degrees, an update asked for every tick. The caster writes the
// shadow's targets (SHADOWSHOT) ShotAt seconds after it begins play.
struct FFixtureRoomShadow
{
	FLOAT X, Y, Z, FloorZ;
	FLOAT CasterHalf;
	FLOAT SourceDistance, SourceFov;
	INT Size;
	BYTE Darkness;
	FLOAT ShotAt;
	INT Zone;
};
inline constexpr FFixtureRoomShadow FIXROOM_SHADOW = {440, -150, 60, -256, 22.f, 100.f, 30.f, 128, 200, 2.f, 1};
inline constexpr BYTE FIXROOM_SHADOW_BLEND = 1;
// The caster's sprite texture is 4 texels across.
inline constexpr INT FIXROOM_SHADOW_CASTER_TEXELS = 4;

// Meshes hanging in room A in view of the start, each drawn on its own
// streams and checked on its own (the box checks mask the box Bound around
// each place): the lit crate (FixtureMeshes.Crate with baked lighting from
// the static light: bBakedLighting, not unlit), TwoPanes and Screen. Their
// places are clear of the earlier checks' regions (sprites, coronas, the
// block's shadow, the sky window, the column's outline).
struct FFixtureRoomHanging
{
	const TCHAR* Tag;
	const TCHAR* Mesh;
	FLOAT X, Y, Z;
	// Around the place, in world units.
	FFixtureRoomBox Bound;
};
inline constexpr FFixtureRoomHanging FIXROOM_LIT_CRATE = {
    TEXT("LitCrate"), TEXT("Crate"), 256, -380, 120, {-32, 32, -32, 32, -32, 32}};
// The lit crate's skins (slot 0 the sides and bottom, slot 1 the top):
// "LitCrateSlot<n>" of the room's textures.
inline constexpr FFixtureRoomColor FIXROOM_LIT_CRATE_SKINS[2] = {{220, 220, 220}, {220, 220, 220}};

// TwoPanes: one translucent section of two parallel square quads facing
// -X (toward the start), TWOPANES_GAP apart along X, half size
// TWOPANES_HALF; the near one (at -GAP/2) has the vertex colour NEAR, the
// far one FAR, both at alpha TWOPANES_ALPHA. The mesh draws with its
// vertex colours (UseVertexColor); its skin "TwoPanesBlend" (of the map's
// package) is a shader whose colour and opacity are vertex colours.
inline constexpr FLOAT FIXROOM_TWOPANES_GAP = 16.f;
inline constexpr FLOAT FIXROOM_TWOPANES_HALF = 48.f;
inline constexpr FFixtureRoomColor FIXROOM_TWOPANES_NEAR = {255, 0, 0};
inline constexpr FFixtureRoomColor FIXROOM_TWOPANES_FAR = {0, 0, 255};
inline constexpr BYTE FIXROOM_TWOPANES_ALPHA = 128;
inline constexpr FFixtureRoomHanging FIXROOM_TWOPANES = {
    TEXT("TwoPanes"), TEXT("TwoPanes"), 448, 168, 160, {-8, 8, -48, 48, -48, 48}};

// Screen: a quad facing -X, SCREEN_HALF_Y by SCREEN_HALF_Z around its
// place, U 0..1 along +Y and V 0 on top. Its skin is the scripted texture
// "FixtureScreen" (of the map's package, SCREEN_U x SCREEN_V texels, clamped)
// whose client, a ScreenPainter, paints the top half Materials.Red, the
// bottom half Materials.Blue and SCREEN_TEXT in black DefaultFont at
// (SCREEN_TEXT_X, SCREEN_TEXT_Y), logging "ScreenPainter RenderTexture"
// each time.
inline constexpr FLOAT FIXROOM_SCREEN_HALF_Y = 128.f;
inline constexpr FLOAT FIXROOM_SCREEN_HALF_Z = 64.f;
inline constexpr INT FIXROOM_SCREEN_U = 128;
inline constexpr INT FIXROOM_SCREEN_V = 64;
inline constexpr const TCHAR* FIXROOM_SCREEN_TEXT = TEXT("KORRIN");
inline constexpr INT FIXROOM_SCREEN_TEXT_X = 46;
inline constexpr INT FIXROOM_SCREEN_TEXT_Y = 28;
inline constexpr FFixtureRoomHanging FIXROOM_SCREEN = {
    TEXT("Screen"), TEXT("Screen"), 470, -232, 184, {-1, 1, -128, 128, -64, 64}};

inline constexpr const FFixtureRoomHanging* GFixtureRoomHangings[] = {&FIXROOM_LIT_CRATE, &FIXROOM_TWOPANES,
                                                                     &FIXROOM_SCREEN};
inline constexpr INT FIXROOM_HANGING_COUNT = INT(sizeof(GFixtureRoomHangings) / sizeof(GFixtureRoomHangings[0]));

// The player's camera effects, by console command: TestOverlay adds a
// camera overlay (OverlayColor OVERLAY_COLOR at alpha OVERLAY_ALPHA,
// strength OVERLAY_STRENGTH) of "OverlayBlend" (of the map's package: a
// final blend in alpha blending over an opaque white texture), so every
// pixel becomes dst + (colour - dst) x alpha x strength / 255; TestBlur
// adds a motion blur of strength 0, which copies each frame unchanged.
// Each logs "FixturePlayerController <command>".
inline constexpr FFixtureRoomColor FIXROOM_OVERLAY_COLOR = {0, 255, 0};
inline constexpr BYTE FIXROOM_OVERLAY_ALPHA = 200;
inline constexpr FLOAT FIXROOM_OVERLAY_STRENGTH = 0.5f;

// The membrane's pokes: a MembranePlinger (of the map's package) pokes it
// every PLING_PERIOD seconds at its place (ProcPling with PLING_STRENGTH
// within PLING_RADIUS) and logs "MembranePlinger ProcPling"; the membrane
// springs back and forth with FIXROOM_MEMBRANE_SPRING, at most Swing units
// off its plane. The start MEMBRANE_START (appended to the level's
// navigation list after the starts above) looks at it.
struct FFixtureRoomSpring
{
	FLOAT PushScale, MoveScale, RestoreForce, Damping, Swing;
};
inline constexpr FFixtureRoomSpring FIXROOM_MEMBRANE_SPRING = {1.f, 1.f, 20.f, 0.5f, 40.f};
inline constexpr FLOAT FIXROOM_PLING_PERIOD = 2.f;
inline constexpr FLOAT FIXROOM_PLING_STRENGTH = 30.f;
inline constexpr FLOAT FIXROOM_PLING_RADIUS = 64.f;
inline constexpr FFixtureRoomPlace FIXROOM_MEMBRANE_START = {TEXT("Membrane"), -100, 100, -40, 16384};

// The figure's skins, flat textures "FigureSlot0" and "FigureSlot1" in
// colours found nowhere else in the map, for its two material slots (the
// body, the head and forearms); it is unlit, so a view shows them as they
// are.
inline constexpr FFixtureRoomColor GFixtureRoomFigureSkins[2] = {{215, 45, 165}, {45, 215, 205}};

// Collision probes of the physics game ("System/PhysicsGame.q"), hidden and
// logging under ScriptLog: a PhysicsPawn (PHYSICS_PAWN_RADIUS by
// PHYSICS_PAWN_HEIGHT, under a plain AI controller, no walking) falling
// from above the first crate of GFixtureRoomMeshes onto its top, its timer
// every PHYSICS_PAWN_TIMER seconds naming what it stands on; and a
// PhysicsTracer, east of the pillar, tracing PHYSICS_TRACE_LENGTH units
// west into the pillar's east face once, PHYSICS_TRACER_TIMER seconds into
// the level (the line meets the face off the diagonal its two triangles
// share: a line along a shared edge meets neither). Static-mesh actors block
// as world geometry (their class defaults): the pawn lands on the crate's
// mesh and the trace stops at the pillar's. Both stand clear of every other
// actor's place; neither is drawn. The map's static-mesh actors are the
// first of their class the generator places, in the order of
// GFixtureRoomMeshes, so entry n is named "StaticMeshActor<n>".
inline constexpr FFixtureRoomPlace FIXROOM_PHYSICS_PAWN = {TEXT("CratePawn"), 96, -48, -100, 0};
inline constexpr FLOAT FIXROOM_PHYSICS_PAWN_RADIUS = 22.f;
inline constexpr FLOAT FIXROOM_PHYSICS_PAWN_HEIGHT = 44.f;
inline constexpr FLOAT FIXROOM_PHYSICS_PAWN_TIMER = 0.25f;
inline constexpr FFixtureRoomPlace FIXROOM_PHYSICS_TRACER = {TEXT("PillarTracer"), 200, 46, -140, 0};
inline constexpr FLOAT FIXROOM_PHYSICS_TRACER_TIMER = 0.2f;
inline constexpr FLOAT FIXROOM_PHYSICS_TRACE_LENGTH = 300.f;
// The entry of GFixtureRoomMeshes with the tag, or -1.
inline INT appFixtureRoomMeshIndex(const TCHAR* Tag)
{
	for (INT n = 0; n < FIXROOM_MESH_COUNT; n++)
		if (appStrcmp(GFixtureRoomMeshes[n].Tag, Tag) == 0)
			return n;
	return -1;
}

// The room's points the test game's HUD draws with when [TestGame.TestHUD]
// Test3D is True (TestInterfaceLayout.h places and colours the rest): the
// room seen from PORTAL_CAMERA (yaw only, the portal's 90 degrees across)
// in the canvas's top-right quarter, and a 3-D line HUD_LINE in the
// player's view; the test game's line tracer, which the HUD puts into the
// level, traces TRACE_LINE (from its first point to its second) every tick,
// drawn where SHOWLINECHECK is on. Both lines lie in the air 128 units in
// front of the start "Start", nearer than anything behind them in its view
// and apart from each other on the screen.
struct FFixtureRoomLine
{
	FLOAT X0, Y0, Z0, X1, Y1, Z1;
};
inline constexpr FFixtureRoomPlace FIXROOM_PORTAL_CAMERA = {TEXT("PortalCamera"), -448, -448, 64, 8192};
inline constexpr FFixtureRoomLine FIXROOM_HUD_LINE = {-64, -110, -100, -64, -30, -40};
inline constexpr FFixtureRoomLine FIXROOM_TRACE_LINE = {-64, -100, -10, -64, -10, -30};
