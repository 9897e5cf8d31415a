// Where the scene room's points stand and what its scenes hold. The builder
// of Maps/SceneRoom.krv places everything from these numbers, and the tests
// that run the map compute the paths they expect from the same numbers.
#pragma once

#include "Core.h"

// The three interpolation points (the kit's room: -512..512 across,
// -256..256 high) and their rotations.
inline constexpr FLOAT SCENEROOM_P[3][3] = {{-300.f, -300.f, 0.f}, {300.f, -300.f, 0.f}, {300.f, 300.f, 100.f}};
inline constexpr INT SCENEROOM_P_ROTATION[3][3] = {{0, 8192, 0}, {0, 16384, 0}, {-2048, 32768, 0}};

// The look-at marker Intro's orientation aims at.
inline constexpr FLOAT SCENEROOM_LOOK_TARGET[3] = {0.f, 0.f, -100.f};

// Intro, in order: a straight move to P1, a Bezier move to P2 (the handle
// leaving P1 and the handle arriving at P2), a pause at P2, a move back to
// P0 whose duration follows from its length and speed.
inline constexpr FLOAT SCENEROOM_INTRO_LINEAR_SECONDS = 2.f;
inline constexpr FLOAT SCENEROOM_INTRO_BEZIER_SECONDS = 3.f;
inline constexpr FLOAT SCENEROOM_INTRO_OUT_HANDLE[3] = {150.f, 100.f, 0.f};
inline constexpr FLOAT SCENEROOM_INTRO_IN_HANDLE[3] = {150.f, -100.f, 50.f};
inline constexpr FLOAT SCENEROOM_INTRO_PAUSE_SECONDS = 1.f;
inline constexpr FLOAT SCENEROOM_INTRO_MOVE_SPEED = 200.f;

// The field of view Intro's first action goes to (from the viewer's own).
inline constexpr FLOAT SCENEROOM_INTRO_FOV_END = 60.f;

// Fast: a pause of 10 seconds played at twice the speed.
inline constexpr FLOAT SCENEROOM_FAST_PAUSE_SECONDS = 10.f;
inline constexpr FLOAT SCENEROOM_FAST_SPEED = 2.f;

// The report every scene logs this long after play begins.
inline constexpr FLOAT SCENEROOM_REPORT_DELAY = 0.1f;
// The scene starter starts every scene this long after play begins.
inline constexpr FLOAT SCENEROOM_START_DELAY = 0.15f;

// The subtitle lines.
inline const TCHAR* const SCENEROOM_SUBTITLES[3] = {TEXT("The room is quiet."), TEXT("Something moves."),
                                                    TEXT("It was the camera.")};
