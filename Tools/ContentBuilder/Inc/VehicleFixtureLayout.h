// What the VehicleFixture map's overlay view shows: from the player start in
// the west, looking along +X (90 degrees across), the two parked buggies
// Friend (team 0, at 60 % health) and Locked (an empty, team-locked buggy of
// team 1), each with the overlay's textures, seen by a viewer of team 0 with
// the player controller's overlay distances below.
#pragma once

#include "Core.h"

struct FVehicleFixturePlace
{
	const TCHAR* Tag;
	FLOAT X, Y, Z;
	INT Yaw;
};

inline constexpr FLOAT VEHFX_FLOOR = -256.f;
inline constexpr FVehicleFixturePlace VEHFX_START = {TEXT("Start"), -420, 0, -200, 0};
inline constexpr FLOAT VEHFX_VIEW_FOV = 90.f;

// Where the parked pair stand (the actor's origin rides above the floor).
inline constexpr FLOAT VEHFX_FRIEND_X = -200.f, VEHFX_FRIEND_Y = -90.f;
inline constexpr FLOAT VEHFX_LOCKED_X = -200.f, VEHFX_LOCKED_Y = 90.f;
inline constexpr INT VEHFX_FRIEND_HEALTH = 60;
inline constexpr FLOAT VEHFX_HEALTH_MAX = 100.f;
inline constexpr FLOAT VEHFX_COLLISION_RADIUS = 56.f, VEHFX_COLLISION_HEIGHT = 14.f;

// The buggies' skins (the body; the wheels, roll bar and arms) and Boxy's
// crate (its sides and top), clear of the overlay's colours.
inline constexpr BYTE GVehicleBodyColour[3] = {64, 116, 184};
inline constexpr BYTE GVehicleWheelColour[3] = {44, 42, 40};
inline constexpr BYTE GVehicleBoxySides[3] = {196, 150, 64};
inline constexpr BYTE GVehicleBoxyTop[3] = {226, 190, 110};

// The overlay's textures (solid white, so a tile shows its colour) and the
// viewer's overlay distances.
inline constexpr INT VEHFX_BAR_U = 128, VEHFX_BAR_V = 64;
inline constexpr INT VEHFX_ICON_U = 64, VEHFX_ICON_V = 64;
inline constexpr FLOAT VEHFX_OVERLAY_MAX_DISTANCE = 2000.f;
inline constexpr FLOAT VEHFX_OVERLAY_INFO_DISTANCE = 1000.f;
