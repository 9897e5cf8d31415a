// The looks the fixture maps' rooms take so that what moves in them stands
// out: the floor a checker of two tones, each wall a muted colour of its
// own (named by the way it faces), a pale ceiling, and (in the maps whose
// tests allow shading) white lights high in the room whose light maps
// shade them and which light the actors. The colours are kept
// away from the saturated ones the fixtures' bodies, emitters and debug
// lines use, so a test that looks for one of those finds it only on its
// body.
#pragma once

#include "Core.h"

// A floor tile's side in world units; the floor's texture holds two tiles
// a side.
inline constexpr FLOAT KITROOM_TILE = 128.f;
inline constexpr BYTE GKitRoomFloorColours[2][3] = {{92, 86, 78}, {128, 120, 106}};
// The walls facing +X, -X, +Y and -Y.
inline constexpr BYTE GKitRoomWallColours[4][3] = {{150, 124, 104}, {104, 128, 136}, {136, 136, 108}, {118, 110, 136}};
inline constexpr BYTE GKitRoomCeilingColour[3] = {164, 162, 154};

// The light: white, its brightness and radius (reach (Radius + 1) x 25
// units), and the zone's ambient brightness.
inline constexpr FLOAT KITROOM_LIGHT_BRIGHTNESS = 96.f;
inline constexpr FLOAT KITROOM_LIGHT_RADIUS = 48.f;
inline constexpr BYTE KITROOM_AMBIENT_BRIGHTNESS = 48;
