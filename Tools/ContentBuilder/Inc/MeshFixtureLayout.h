// Where the MeshFixture map's meshes stand and what colours they show: the
// generated figure (unlit, in two flat skins) and the generated flag (its
// own flat slot colours) ahead of the kit room's player start, which looks
// along +X from (-256, -256, -128). The colours are found nowhere else in
// the map.
#pragma once

#include "Core.h"

struct FMeshFixturePlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};

inline constexpr FMeshFixturePlace MESHFIX_FIGURE = {TEXT("MeshFigure"), 0, -256, -256, 32768};
inline constexpr FMeshFixturePlace MESHFIX_FLAG = {TEXT("MeshFlag"), 0, -20, -230, 49152};
// The figure's skins (slot 0: the body, slot 1: head and forearms).
inline constexpr BYTE GMeshFixtureFigureSkins[2][3] = {{213, 17, 119}, {17, 213, 119}};
// The flag's slot colours (its package's "FlagSlot0" and "FlagSlot1").
inline constexpr BYTE GMeshFixtureFlagColors[2][3] = {{250, 140, 20}, {20, 140, 250}};
