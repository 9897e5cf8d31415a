// Where the MeshFixture map's meshes stand and what colours they show: the
// generated figure (unlit, in two flat skins), the generated flag (its own
// flat slot colours), the figure far off (its impostor) and a walking
// figure ahead of the kit room's player start, which looks along +X from
// (-256, -256, -128). The colours are found nowhere else in the map.
#pragma once

#include "Core.h"

struct FMeshFixturePlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};

// The kit room's player start: FixtureRoom's game views from it, 90
// degrees across.
inline constexpr FMeshFixturePlace MESHFIX_START = {TEXT("Start"), -256, -256, -128, 0};
inline constexpr FLOAT MESHFIX_VIEW_FOV = 90.f;

inline constexpr FMeshFixturePlace MESHFIX_FIGURE = {TEXT("MeshFigure"), 0, -256, -256, 32768};
inline constexpr FMeshFixturePlace MESHFIX_FLAG = {TEXT("MeshFlag"), 0, -20, -230, 49152};
// The flag's level-of-detail bias: all its points at the start's distance
// (at the default it keeps only its fewest there).
inline constexpr FLOAT MESHFIX_FLAG_LOD_BIAS = 64.f;
// The figure's skins (slot 0: the body, slot 1: head and forearms).
inline constexpr BYTE GMeshFixtureFigureSkins[2][3] = {{213, 17, 119}, {17, 213, 119}};
// The flag's slot colours (its package's "FlagSlot0" and "FlagSlot1").
inline constexpr BYTE GMeshFixtureFlagColors[2][3] = {{250, 140, 20}, {20, 140, 250}};

// On the left of the view, apart from the figure, the flag and what stands
// beside the figure:
// - the figure again, far off near the back wall, facing the start: drawn
//   as its impostor (its level-of-detail scale, a twentieth, puts it past
//   its last level at that distance); its Texture's U size sizes the quad;
//   it wears the first figure's skins (were it drawn as a mesh, they would
//   show outside the first figure);
// - a TestWalker, looping Walk, turned three-quarters to the view (its
//   left and right halves swap places every half second), in skins of its
//   own.
inline constexpr FMeshFixturePlace MESHFIX_FAR_FIGURE = {TEXT("MeshFarFigure"), 480, -448, -256, 32768};
inline constexpr FLOAT MESHFIX_FAR_LOD_SCALE = 0.05f;
inline constexpr INT MESHFIX_FAR_TEXTURE_SIZE = 64;
inline constexpr BYTE GMeshFixtureFarTextureColor[3] = {96, 48, 24};
inline constexpr FMeshFixturePlace MESHFIX_WALKER = {TEXT("MeshWalker"), 160, -470, -256, 24576};
inline constexpr BYTE GMeshFixtureWalkerSkins[2][3] = {{150, 80, 230}, {90, 160, 40}};

// The figure's copy that collides as its cylinder (bUseCylinderCollision):
// beside the figure to its +Y side, turned the same way, out of the start's
// view. Its own skins are colours found nowhere else.
inline constexpr FMeshFixturePlace MESHFIX_CYLINDER_FIGURE = {TEXT("MeshCylinderFigure"), 0, 128, -256, 32768};
inline constexpr FLOAT MESHFIX_CYLINDER_RADIUS = 20.f;
inline constexpr FLOAT MESHFIX_CYLINDER_HEIGHT = 80.f;
inline constexpr BYTE GMeshFixtureCylinderSkins[2][3] = {{96, 32, 176}, {176, 96, 32}};

// The figure's chest box (Data/Figure.txt: the Spine bone 44 above the
// root, its box centred 9.5 above the bone, 8 to each side): its centre's
// height above the actor and its half width.
inline constexpr FLOAT MESHFIX_CHEST_HEIGHT = 53.5f;
inline constexpr FLOAT MESHFIX_CHEST_HALF_WIDTH = 8.f;

// The map's TestTracer traces once, a second into play, along +Y or -Y at
// X 0 and chest height, through both figures' chests: "Box" without extent
// from the -Y side (the chest box), "Cylinder" without extent from the +Y
// side (the copy's cylinder), "Extent" with extent from the -Y side (past
// the box figure, whose boxes block zero-extent traces only, to the copy's
// cylinder), and "Side" without extent from the +Y side but MESHFIX_SIDE_X
// off the figures' X (through the copy's cylinder, clear of its bones'
// box). Each logs "TestTracer <Label> hit <Tag> at X,Y,Z normal X,Y,Z".
inline constexpr FLOAT MESHFIX_TRACE_LOW_Y = -330.f;
inline constexpr FLOAT MESHFIX_TRACE_HIGH_Y = 260.f;
inline constexpr FLOAT MESHFIX_TRACE_EXTENT = 4.f;
inline constexpr FLOAT MESHFIX_SIDE_X = 12.f;
