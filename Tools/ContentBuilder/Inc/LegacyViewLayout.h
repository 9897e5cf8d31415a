// Where the LegacyView map's legacy emitters stand and what colours they
// show: in the kit room, seen from its player start along +X (90 degrees
// across), before a wall of one colour, one emitter per draw style in its
// own region of the screen (styles 0 to 3 in a row above, 4 to 6 below),
// each spawning its particles where it stands and holding them still; rain
// falls around the viewer and stops on a tagged roof over the right half of
// the view. Every colour is found nowhere else in the map; the skins are
// solid.
#pragma once

#include "Core.h"

struct FLegacyViewPlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};

inline constexpr FLegacyViewPlace LVIEW_START = {TEXT("Start"), -256, -256, -128, 0};
inline constexpr FLOAT LVIEW_VIEW_FOV = 90.f;

// The wall: the crate scaled to a thin slab facing the start.
inline constexpr FLegacyViewPlace LVIEW_WALL = {TEXT("LegacyWall"), 230, -6, -50, 0};
inline constexpr FLOAT LVIEW_WALL_HALF[3] = {4.f, 494.f, 300.f};
inline constexpr BYTE GLegacyViewWallColor[3] = {60, 60, 200};
inline constexpr FLOAT LVIEW_CRATE_HALF = 32.f;

// One emitter per draw style: its place, the size that sets its extent on
// screen, its skin's colour. Sprite: a diamond of half size Size; stream
// and line: their emitter sprite and head diamond of ExtraSpriteSize Size;
// disc: a square of half diagonal Size facing the start; mesh: the crate
// at particle size Size; branch: a ribbon of half width Size to Target;
// beam: two strands of half width Size to Target.
struct FLegacyViewEmitter
{
	FLegacyViewPlace At;
	BYTE DrawStyle;
	FLOAT Size;
	FLOAT TargetY;
	BYTE Color[3];
};
inline constexpr FLegacyViewEmitter GLegacyViewEmitters[7] = {
    {{TEXT("LegacySprite"), 200, -450, 40, 0}, 0, 30.f, 0.f, {230, 40, 40}},
    {{TEXT("LegacyStream"), 200, -330, 40, 0}, 1, 30.f, 0.f, {240, 120, 240}},
    {{TEXT("LegacyLine"), 200, -210, 40, 0}, 2, 30.f, 0.f, {0, 200, 220}},
    {{TEXT("LegacyDisc"), 200, -90, 40, 0}, 3, 30.f, 0.f, {255, 200, 120}},
    {{TEXT("LegacyMesh"), 200, -430, -170, 0}, 4, 0.5f, 0.f, {120, 0, 160}},
    {{TEXT("LegacyBranch"), 200, -330, -170, 0}, 5, 8.f, -230.f, {200, 100, 20}},
    {{TEXT("LegacyBeam"), 200, -170, -170, 0}, 6, 8.f, -50.f, {230, 230, 230}},
};
// The sprite's P8 life map: 8 x 8 texels of index 1 in a white palette.
inline constexpr INT LVIEW_LIFEMAP_SIZE = 8;

// The rain: a box around the viewer (offsets from the view origin), falling
// at LVIEW_RAIN_SPEED straight down, streaks of half width LVIEW_RAIN_SIZE.
// Its drops live between the two LVIEW_RAIN_LIFE values: all of them are
// born in the first tick, and drops of one life would fall together as one
// sheet, out of the view for part of every life and dark (young) for
// another; lives spread over a range soon part them into steady rain.
inline constexpr FLegacyViewPlace LVIEW_RAIN = {TEXT("LegacyRain"), -256, -256, -128, 0};
inline constexpr INT LVIEW_RAIN_COUNT = 3000;
inline constexpr FLOAT LVIEW_RAIN_BOX_X[2] = {60.f, 440.f};
inline constexpr FLOAT LVIEW_RAIN_BOX_Y[2] = {-400.f, 400.f};
inline constexpr FLOAT LVIEW_RAIN_BOX_Z[2] = {300.f, 500.f};
inline constexpr FLOAT LVIEW_RAIN_SPEED = 400.f;
inline constexpr FLOAT LVIEW_RAIN_LIFE[2] = {1.f, 3.f};
inline constexpr FLOAT LVIEW_RAIN_SIZE = 2.f;
inline constexpr BYTE GLegacyViewRainColor[3] = {0, 255, 0};
// The roof: a slab carrying the rain's tag over Y above the start's Y (the
// right half of the view), its top face at LVIEW_ROOF_TOP.
inline constexpr FLOAT LVIEW_ROOF_MIN[3] = {-512.f, -256.f, 130.f};
inline constexpr FLOAT LVIEW_ROOF_MAX[3] = {512.f, 512.f, 150.f};
inline constexpr FLOAT LVIEW_ROOF_TOP = 150.f;

// The script-spawned one-shot of zero life and delay: its spawner logs
// "LegacySpawner spawned the one-shot at <level time>", its class
// "LegacyOneShot Destroyed at <level time>".
inline constexpr FLegacyViewPlace LVIEW_ONESHOT = {TEXT("LegacyOneShot"), 0, 0, -200, 0};
