// The CraftFixture map's still web: a leader and one ball 200 in front of
// the player start, across its view at eye height, their spring at rest,
// a beam between them. The view and join tests look for it here.
#pragma once

inline constexpr float CRAFTFX_FLOOR = -256.f;
inline constexpr float CRAFTFX_STILL_WEB_X = -1700.f;
inline constexpr float CRAFTFX_STILL_WEB_Y[2] = {260.f, 340.f};
inline constexpr float CRAFTFX_STILL_WEB_Z = CRAFTFX_FLOOR + 60.f;
// The player start the still web faces (yaw 0, east).
inline constexpr float CRAFTFX_START[3] = {-1900.f, 300.f, CRAFTFX_STILL_WEB_Z};
// The beam's colour.
inline constexpr unsigned char CRAFTFX_BEAM_COLOUR[3] = {255, 0, 255};
