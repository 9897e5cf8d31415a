// The arena map's layout (Maps/ArenaMap.krv): a grid of rooms joined by
// corridors, its player starts, pickups and doors. ContentBuilder writes
// the map from it; the server-at-scale tests read where things stand.
#pragma once

#include "Core.h"

enum
{
	ARENA_GRID = 4,             // rooms along X and along Y
	ARENA_PLAYER_STARTS = 64,   // four a room
	ARENA_DOORS = 4,            // movers across corridors
};
// Room centres are ARENA_SPACING apart; a room's inside reaches
// ARENA_ROOM_HALF from its centre along X and Y, a corridor's
// ARENA_CORRIDOR_HALF from its axis.
constexpr FLOAT ARENA_SPACING = 1280.f;
constexpr FLOAT ARENA_ROOM_HALF = 384.f;
constexpr FLOAT ARENA_CORRIDOR_HALF = 128.f;
constexpr FLOAT ARENA_FLOOR_Z = -256.f;
constexpr FLOAT ARENA_CEILING_Z = 256.f;
constexpr FLOAT ARENA_CORRIDOR_TOP_Z = 0.f;
// Player starts stand this far from their room's centre along X and Y.
constexpr FLOAT ARENA_START_OFFSET = 192.f;
constexpr FLOAT ARENA_START_Z = -128.f;
constexpr FLOAT ARENA_DOOR_HALF_Z = 128.f;

// The centre of room (i, j), 0 <= i, j < ARENA_GRID, on the plane Z = 0.
inline FVector appArenaRoomCentre(INT i, INT j)
{
	const FLOAT First = -0.5f * ARENA_SPACING * (ARENA_GRID - 1);
	return FVector(First + ARENA_SPACING * i, First + ARENA_SPACING * j, 0.f);
}
// Player start Index (0..63): room Index / 4 (row by row), corner Index % 4.
inline FVector appArenaPlayerStart(INT Index)
{
	const INT Room = Index / 4, Corner = Index % 4;
	const FVector Centre = appArenaRoomCentre(Room % ARENA_GRID, Room / ARENA_GRID);
	const FLOAT dx = Corner & 1 ? ARENA_START_OFFSET : -ARENA_START_OFFSET;
	const FLOAT dy = Corner & 2 ? ARENA_START_OFFSET : -ARENA_START_OFFSET;
	return FVector(Centre.X + dx, Centre.Y + dy, ARENA_START_Z);
}
