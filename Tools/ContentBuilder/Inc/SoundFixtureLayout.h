// Where the sound fixture map's sounds stand, shared with the tests that
// listen to it: the player starts at the origin facing +X.
#pragma once

namespace SoundFixture
{
// The beacon (Tone1k, looping) stands at +Side on Y, the player's right;
// the ambient sound whose random sound (Tone880Low) plays every
// BurstInterval seconds at -Side, the left.
inline constexpr float Side = 256.f;
inline constexpr float Radius = 2048.f;
inline constexpr float BurstInterval = 1.f;
inline constexpr double BeaconHz = 1000.0;
inline constexpr double BurstHz = 880.0;
} // namespace SoundFixture
