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
// The player controller plays the music (330 Hz left, 550 Hz right, 4 s)
// and the stream (660 Hz, 3 s) MusicDelay seconds after it is made and
// sends STOPSOUNDS at StopSoundsAt.
inline constexpr float MusicDelay = 0.5f;
inline constexpr float StopSoundsAt = 4.f;
inline constexpr double MusicLeftHz = 330.0;
inline constexpr double MusicRightHz = 550.0;
inline constexpr double StreamHz = 660.0;
inline constexpr double StreamSeconds = 3.0;
// The server's tone (Tone440, every ToneInterval seconds) ahead of the
// player, and the bot's pawn beside it.
inline constexpr float ToneInterval = 2.f;
inline constexpr double ToneHz = 440.0;
inline constexpr float ToneX = 256.f;
inline constexpr float BotY = -128.f;
} // namespace SoundFixture
