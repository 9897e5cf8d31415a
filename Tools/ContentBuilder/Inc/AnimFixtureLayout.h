// The animation fixture's numbers: where its actors stand and when its
// script plays what. ContentBuilder writes "System/AnimGame.q" and
// "Maps/AnimFixture.krv" from them; the tests that run the map compute what
// they expect from the same numbers.
#pragma once

#include "Core.h"

struct FFixtureVector
{
	FLOAT X, Y, Z;
};

// TestAnimActor stands here, unturned; TestRootMotionActor starts at the
// other spot facing +X and its root walks GAnimFixtureRootDistance forward.
inline constexpr FFixtureVector GAnimFixtureActorAt = {0.f, 0.f, -200.f};
inline constexpr FFixtureVector GAnimFixtureRootStart = {-300.f, -300.f, -200.f};
inline constexpr FLOAT GAnimFixtureRootDistance = 100.f;

// Channel 1 plays Wave from this bone at this alpha over channel 0's Walk.
inline constexpr const TCHAR* GAnimFixtureBlendBone = TEXT("Spine");
inline constexpr FLOAT GAnimFixtureBlendAlpha = 0.5f;
// The bone whose GetBoneCoords origin the timer logs as "Hand" (the Weapon
// alias stands on it).
inline constexpr const TCHAR* GAnimFixtureHandBone = TEXT("RightLowerArm");
// The timer's period, and when the state code plays Jump.
inline constexpr FLOAT GAnimFixtureTimer = 0.25f;
inline constexpr FLOAT GAnimFixtureJumpAt = 2.5f;
