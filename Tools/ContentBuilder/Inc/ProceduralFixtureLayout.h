// The procedural texture fixture (Textures/Procedural.qtx and
// Maps/ProceduralFixture.krv): the textures' names and sizes, the seed the
// builder gives the random bytes before it places sparks and drops, and the
// canvas rectangles the map's HUD draws each texture in, 1:1 (above the
// console's rows at the bottom of a 640 x 480 canvas). The tests that draw
// or run the fixture read the same numbers.
#pragma once

namespace ProceduralFixture
{
// The random bytes' seed of the build.
inline constexpr unsigned Seed = 9001;

struct FTile
{
	const char* Name;
	int L, T, Size;
};
// In the order the HUD draws them.
inline constexpr FTile Tiles[] = {
    {"FireWrap", 0, 8, 256}, {"FireSparks", 256, 8, 128}, {"Wave", 384, 8, 128},
    {"Fluid", 512, 8, 128},  {"Wet", 256, 144, 128},      {"Ice", 384, 144, 128},
};
inline constexpr int NumTiles = int(sizeof(Tiles) / sizeof(Tiles[0]));
// Rows from here down belong to the console (its prompt and last lines).
inline constexpr int ConsoleTop = 380;
} // namespace ProceduralFixture
