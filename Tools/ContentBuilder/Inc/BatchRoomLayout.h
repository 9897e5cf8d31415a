// The BatchRoom map: the kit's zoned room (x and y -512..512, z
// -256..256) with a floor of one colour lit by one static light, its
// light-map page 0 carrying precomputed texels of one colour, unlit walls
// and ceiling of another colour, and SortPanes, two partly overlapping
// alpha-blended panes 16 apart across the view of the starts Front and
// Back. Everything the drawn-frame test predicts comes from here.
#pragma once

#include "Core.h"

struct FBatchRoomPlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};

// The starts, 300 before and behind the panes, each facing them.
inline constexpr FBatchRoomPlace BATCHROOM_FRONT = {TEXT("Front"), -300, 0, -200, 0};
inline constexpr FBatchRoomPlace BATCHROOM_BACK = {TEXT("Back"), 300, 0, -200, 32768};
inline constexpr FLOAT BATCHROOM_VIEW_FOV = 90.f;

// The room's inner faces: the floor's plane and the walls'.
inline constexpr FLOAT BATCHROOM_FLOOR_Z = -256.f;
inline constexpr FLOAT BATCHROOM_WALL = 512.f;

// The floor's texture colour, the unlit walls' and ceiling's, and the
// precomputed page's (C); all texels of each are alike.
inline constexpr BYTE GBatchRoomFloorColor[3] = {100, 150, 200};
inline constexpr BYTE GBatchRoomWallColor[3] = {120, 140, 100};
inline constexpr BYTE GBatchRoomPageColor[3] = {160, 96, 200};

// The static light over the middle of the floor.
inline constexpr FLOAT BATCHROOM_LIGHT[3] = {0.f, 0.f, 128.f};

// SortPanes: its actor's place; the panes, in the mesh's order, each a
// quad on the plane x = X (actor space) from Y0 to Y1 and from -Half to
// Half in z, showing its half of the pane texture (red first, then blue),
// all texels of alpha BATCHROOM_PANE_ALPHA.
inline constexpr FLOAT BATCHROOM_PANES[3] = {0.f, 0.f, -160.f};
inline constexpr FLOAT BATCHROOM_PANE_HALF = 64.f;
struct FBatchRoomPane
{
	FLOAT X, Y0, Y1;
	BYTE Color[3];
};
inline constexpr FBatchRoomPane GBatchRoomPanes[2] = {
    {-8.f, -96.f, 32.f, {255, 0, 0}},
    {8.f, -32.f, 96.f, {0, 0, 255}},
};
inline constexpr BYTE BATCHROOM_PANE_ALPHA = 128;
