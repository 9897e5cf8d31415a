// The TerrainView map (Maps/TerrainView.krv): the kit's zoned room with a
// lit 64 x 64 terrain of three hard-edged layers, a hole, a crate
// decoration patch and two decals. ContentBuilder writes the map from these
// numbers; the tests that draw it compute what they expect from the same
// numbers.
//
// Heightmap vertex (X, Y) lies at world ((X - 32) * Scale, (Y - 32) * Scale,
// Z) with Z = TERRAINVIEW_Z + (Height - 32767) * ScaleZ / 256. Layers, by
// vertex: red everywhere (an RGBA8 alpha map), green from column
// TERRAINVIEW_GREEN_FROM_X on (L8), blue from row TERRAINVIEW_BLUE_FROM_Y
// on (L8); the last layer whose alpha is 255 at a vertex shows there.
#pragma once

#include "Core.h"

inline constexpr INT TERRAINVIEW_SIZE = 64;
inline constexpr FLOAT TERRAINVIEW_SCALE = 15.f;
inline constexpr FLOAT TERRAINVIEW_SCALE_Z = 256.f;
inline constexpr FLOAT TERRAINVIEW_Z = -200.f;
inline constexpr INT TERRAINVIEW_SECTOR_SIZE = 16;
inline constexpr INT TERRAINVIEW_GREEN_FROM_X = 36;
inline constexpr INT TERRAINVIEW_BLUE_FROM_Y = 44;

// The height sample of vertex (X, Y): flat.
inline INT TerrainViewHeight(INT /*X*/, INT /*Y*/)
{
	return 32767;
}

// The hole: quads X0..X1 x Y0..Y1 (inclusive) are hidden.
inline constexpr INT TERRAINVIEW_HOLE_X0 = 44, TERRAINVIEW_HOLE_X1 = 47;
inline constexpr INT TERRAINVIEW_HOLE_Y0 = 22, TERRAINVIEW_HOLE_Y1 = 25;

// The decoration patch: quads X0..X1 x Y0..Y1 of density 255, one try a
// quad, scale 1, the mesh "FixtureMeshes.Crate".
inline constexpr INT TERRAINVIEW_DECO_X0 = 50, TERRAINVIEW_DECO_X1 = 51;
inline constexpr INT TERRAINVIEW_DECO_Y0 = 36, TERRAINVIEW_DECO_Y1 = 37;
inline constexpr INT TERRAINVIEW_DECO_SEED = 7;
inline constexpr FLOAT TERRAINVIEW_DECO_FADE_MIN = 3000.f, TERRAINVIEW_DECO_FADE_MAX = 4000.f;

// The zone's ambient: hue, saturation, brightness.
inline constexpr BYTE TERRAINVIEW_AMBIENT_HUE = 0, TERRAINVIEW_AMBIENT_SATURATION = 255,
                      TERRAINVIEW_AMBIENT_BRIGHTNESS = 64;

struct FTerrainViewLight
{
	FLOAT X, Y, Z;
	INT Pitch;
	BYTE Effect;
	BYTE Brightness;
	FLOAT Radius;
};
// The sunlight (straight down, through the room's sky ceiling) and the
// point light, both white.
inline constexpr FTerrainViewLight TERRAINVIEW_SUN = {0.f, 0.f, 200.f, -16384, 20, 24, 0.f};
inline constexpr FTerrainViewLight TERRAINVIEW_POINT = {-180.f, -220.f, -120.f, 0, 0, 255, 16.f};

// The crate in the point light's reach, its centre and half-size.
inline constexpr FLOAT TERRAINVIEW_CRATE_X = -180.f, TERRAINVIEW_CRATE_Y = -150.f, TERRAINVIEW_CRATE_Z = -168.f;
inline constexpr FLOAT TERRAINVIEW_CRATE_HALF = 32.f;

// The two decals of "Materials.DecalSquare", straight down from Height
// above the terrain: a static one and one drawn dynamically.
struct FTerrainViewDecal
{
	const TCHAR* Class;
	FLOAT X, Y, Height, DrawScale;
};
inline constexpr FTerrainViewDecal GTerrainViewDecals[] = {
    {TEXT("TerrainViewDecal"), 150.f, 120.f, 32.f, 1.f},
    {TEXT("TerrainViewDynamicDecal"), 150.f, -150.f, 32.f, 1.f},
};

// The start: looking east over the terrain from its west side.
inline constexpr FLOAT TERRAINVIEW_START_X = -440.f, TERRAINVIEW_START_Y = 0.f, TERRAINVIEW_START_Z = -60.f;
inline constexpr INT TERRAINVIEW_START_YAW = 0, TERRAINVIEW_START_PITCH = 0;

// The sky ceiling's colour, clear of the layers' and the decals'.
inline constexpr BYTE GTerrainViewSkyColour[3] = {130, 176, 226};
