// The SoundFixture map on the real program under a virtual X server, its
// sound written by OpenAL Soft's wave backend (stereo, 16-bit, no HRTF) in
// a fresh home: the beacon to the player's right is heard louder in the
// right channel, the ambient sound on the left plays its burst once a
// second, the device logs its start and its shutdown, and the program ends
// cleanly on SIGTERM; the music plays in both channels, also after
// STOPSOUNDS, and a stream is heard to its end before its StreamFinished.
// Without a device the game runs silent. Skipped when Xvfb is not on PATH.
#include "SoftwareGL.h"
#include "SoundFixtureLayout.h"
#include "WaveAnalysis.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace ZrXvfb;

namespace
{
class SoundFixtureRun : public FXvfbRunTest
{
protected:
	// Writes OpenAL Soft's configuration for the wave backend into File
	// (none: the backend finds no device).
	std::string WriteConfig(const std::string& File)
	{
		const std::string Conf = Root + "/alsoft.conf";
		if (FILE* F = fopen(Conf.c_str(), "w"))
		{
			fprintf(F,
			        "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\nhrtf=false\n"
			        "[wave]\nfile=%s\n",
			        File.c_str());
			fclose(F);
		}
		return Conf;
	}

	// The line Run waits for before its Seconds start.
	std::string ReadyLine = "SoundGame Login";

	// Runs the program on the map with the wave backend until the game
	// logs its login (or a minute) in LoginLog (the program's own log when
	// empty), lets Seconds pass (calling Watch with the program's log every
	// 20 ms meanwhile, when given) and, with Until given, goes on until
	// Until holds of the program's log (a busy machine's game runs behind
	// the wall clock), at most half a minute more; sends SIGTERM and waits
	// for the exit; the exit status (-1 when it did not exit) and the log.
	int Run(const std::vector<std::string>& Args, const std::string& WaveFile, unsigned Seconds, std::string& Log,
	        const std::string& LoginLog = "", const std::function<void(const std::string&)>& Watch = nullptr,
	        const std::function<bool(const std::string&)>& Until = nullptr)
	{
		FScreen Screen;
		if (!Screen.Start(Root + "/fb"))
			return -1;
		const std::vector<std::string> Env = {"HOME=" + Root + "/home",
		                                      "XDG_DATA_HOME=" + Root + "/xdg",
		                                      "SDL_VIDEODRIVER=x11",
		                                      "DISPLAY=" + Screen.Display,
		                                      "LIBGL_ALWAYS_SOFTWARE=1",
		                                      ZrShaderCacheVar(),
		                                      ZrRasterThreadsVar(),
		                                      "ALSOFT_DRIVERS=wave",
		                                      "ALSOFT_CONF=" + WriteConfig(WaveFile),
		                                      "LSAN_OPTIONS=suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS
		                                      ":print_suppressions=0:use_tls=0"};
		std::vector<std::string> Argv = {ZR_KORRIN_EXE};
		Argv.insert(Argv.end(), Args.begin(), Args.end());
		const pid_t Pid = SpawnWith(Argv, Env);
		if (Pid <= 0)
			return -1;
		const std::string LogPath = ZrKorrin::UserDir(Root) + "Korrin.log";
		for (int i = 0; i < 600; i++)
		{
			Log = ZrKorrin::ReadFile(LoginLog.empty() ? LogPath : LoginLog);
			if (Log.find(ReadyLine) != std::string::npos || Log.find("Critical: ") != std::string::npos)
				break;
			usleep(100000);
		}
		const auto Start = std::chrono::steady_clock::now();
		for (const auto End = Start + std::chrono::seconds(Seconds), Last = End + std::chrono::seconds(30);;)
		{
			const std::string Now = ZrKorrin::ReadFile(LogPath);
			if (Watch)
				Watch(Now);
			const auto At = std::chrono::steady_clock::now();
			if (At >= Last || (At >= End && (!Until || Until(Now) || Now.find("Critical: ") != std::string::npos)))
				break;
			usleep(20000);
		}
		kill(Pid, SIGTERM);
		int Status = 0, Exit = -1;
		for (int i = 0; i < 300; i++)
		{
			if (waitpid(Pid, &Status, WNOHANG) == Pid)
			{
				Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
				break;
			}
			usleep(100000);
		}
		if (Exit < 0)
			Reap(Pid, SIGKILL);
		Log = ZrKorrin::ReadFile(LogPath);
		return Exit;
	}
};
// The number after Key in Log ("" when Key is not logged).
std::string LoggedAfter(const std::string& Log, const std::string& Key)
{
	const size_t At = Log.find(Key);
	if (At == std::string::npos)
		return "";
	size_t End = At + Key.size();
	while (End < Log.size() && isdigit(static_cast<unsigned char>(Log[End])))
		End++;
	return Log.substr(At + Key.size(), End - At - Key.size());
}
} // namespace

TEST_F(SoundFixtureRun, TheBeaconIsOnTheRightAndTheAmbientSoundBurstsOnceASecond)
{
	const std::string WaveFile = Root + "/out.wav";
	std::string Log;
	// How many bytes the wave file held when the stream's StreamFinished
	// with code 0 was first seen in the log: the backend writes as it
	// mixes, so that is where the sound stood when the game heard of the
	// end (-1: never seen).
	long FinishedAtBytes = -1;
	const auto Watch = [&](const std::string& Now)
	{
		const std::string Handle = LoggedAfter(Now, "SoundFixture stream ");
		struct stat S;
		if (FinishedAtBytes < 0 && !Handle.empty() &&
		    Now.find("StreamFinished " + Handle + " 0") != std::string::npos && stat(WaveFile.c_str(), &S) == 0)
			FinishedAtBytes = long(S.st_size);
	};
	// Six seconds at least, and until the game has sent STOPSOUNDS and
	// heard of the stream's end a second before: what the checks below
	// read after those points is then in the file.
	std::chrono::steady_clock::time_point Ended{};
	const auto Until = [&](const std::string& Now)
	{
		const std::string Handle = LoggedAfter(Now, "SoundFixture stream ");
		if (Ended == std::chrono::steady_clock::time_point{} && !Handle.empty() &&
		    Now.find("StreamFinished " + Handle + " 0") != std::string::npos &&
		    Now.find("SoundFixture STOPSOUNDS") != std::string::npos)
			Ended = std::chrono::steady_clock::now();
		return Ended != std::chrono::steady_clock::time_point{} &&
		       std::chrono::steady_clock::now() >= Ended + std::chrono::seconds(1);
	};
	const int Exit = Run({"SoundFixture", "-windowed"}, WaveFile, 6, Log, "", Watch, Until);
	EXPECT_EQ(Exit, 0) << Log;
	ASSERT_NE(Log.find("SoundGame Login"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_NE(Log.find("ALAudio: subsystem initialized."), std::string::npos) << Log;
	EXPECT_NE(Log.find("OpenAL Audio subsystem shut down."), std::string::npos) << Log;

	const ZrWave::FWave W = ZrWave::ReadWave(WaveFile);
	ASSERT_EQ(W.Channels, 2u);
	ASSERT_EQ(W.Bits, 16u);
	ASSERT_GT(W.Rate, 0u);
	// The span the beacon sounds in: from its first loud window on.
	const double Window = 0.05;
	const std::vector<double> Right = ZrWave::ToneEnvelope(W, 1, SoundFixture::BeaconHz, Window);
	double Peak = 0;
	for (double A : Right)
		Peak = A > Peak ? A : Peak;
	ASSERT_GT(Peak, 0.01) << "the beacon is not heard";
	size_t First = 0;
	while (First < Right.size() && Right[First] < Peak / 2)
		First++;
	const double From = First * Window + 0.2, To = W.Seconds() - 0.2;
	ASSERT_GT(To - From, 3.0) << "the sounding span is too short: " << From << " .. " << To;

	// The beacon at least 6 dB louder right than left.
	const double BeaconLeft = ZrWave::ToneAmplitude(W, 0, SoundFixture::BeaconHz, From, To);
	const double BeaconRight = ZrWave::ToneAmplitude(W, 1, SoundFixture::BeaconHz, From, To);
	EXPECT_GT(BeaconRight, 2.0 * BeaconLeft) << BeaconLeft << " left, " << BeaconRight << " right";

	// The bursts: louder left than right, and one rise per second (±1).
	EXPECT_GT(ZrWave::ToneAmplitude(W, 0, SoundFixture::BurstHz, From, To),
	          ZrWave::ToneAmplitude(W, 1, SoundFixture::BurstHz, From, To));
	const std::vector<double> Bursts = ZrWave::ToneEnvelope(W, 0, SoundFixture::BurstHz, Window);
	double BurstPeak = 0;
	for (size_t i = First; i < Bursts.size(); i++)
		BurstPeak = Bursts[i] > BurstPeak ? Bursts[i] : BurstPeak;
	ASSERT_GT(BurstPeak, 0.005) << "no bursts are heard";
	const int Rises = ZrWave::Rises(Bursts, First, BurstPeak);
	const double Span = (Bursts.size() - First) * Window / SoundFixture::BurstInterval;
	// The recording runs on the wall clock and the bursts on the sound's
	// clock, which a busy machine's slow frames can hold back (it takes at
	// most a second a frame): never more than one a second, and most of them.
	EXPECT_LE(double(Rises), Span + 1.5) << Rises << " bursts in " << Span << " s";
	EXPECT_GE(double(Rises), 0.6 * Span - 1.0) << Rises << " bursts in " << Span << " s";

	// The music: 330 Hz left, 550 Hz right, from its start on (STOPSOUNDS,
	// 3.5 s in, leaves it playing).
	const ZrWave::FLoudSpan Music = ZrWave::LoudSpan(ZrWave::ToneEnvelope(W, 0, SoundFixture::MusicLeftHz, Window));
	ASSERT_GE(Music.First, 0) << "the music is not heard";
	const double MusicAt = Music.First * Window;
	ASSERT_LT(MusicAt + SoundFixture::StopSoundsAt, W.Seconds()) << "the run ended before STOPSOUNDS";
	const double Early = MusicAt + 0.2, Stop = MusicAt + SoundFixture::StopSoundsAt - SoundFixture::MusicDelay;
	for (double From : {Early, Stop + 0.1})
	{
		const double To = From + 0.3;
		const double LeftLow = ZrWave::ToneAmplitude(W, 0, SoundFixture::MusicLeftHz, From, To);
		const double RightLow = ZrWave::ToneAmplitude(W, 1, SoundFixture::MusicLeftHz, From, To);
		const double LeftHigh = ZrWave::ToneAmplitude(W, 0, SoundFixture::MusicRightHz, From, To);
		const double RightHigh = ZrWave::ToneAmplitude(W, 1, SoundFixture::MusicRightHz, From, To);
		EXPECT_GT(LeftLow, 0.5 * Music.Peak) << From;
		EXPECT_GT(RightHigh, 0.5 * Music.Peak) << From;
		EXPECT_GT(LeftLow, 4.0 * RightLow) << From;
		EXPECT_GT(RightHigh, 4.0 * LeftHigh) << From;
	}
	EXPECT_NE(Log.find("SoundFixture STOPSOUNDS"), std::string::npos) << Log;

	// The stream: 660 Hz for its 3 s, then StreamFinished with code 0 once
	// it drained; the missing file finishes with code 1.
	const ZrWave::FLoudSpan Stream = ZrWave::LoudSpan(ZrWave::ToneEnvelope(W, 0, SoundFixture::StreamHz, Window));
	ASSERT_GE(Stream.First, 0) << "the stream is not heard";
	EXPECT_GE(Stream.Windows() * Window, SoundFixture::StreamSeconds - 0.1);
	EXPECT_LE(Stream.Windows() * Window, SoundFixture::StreamSeconds + 0.3);
	EXPECT_NEAR(Stream.First * Window, MusicAt, 0.2);
	const std::string StreamHandle = LoggedAfter(Log, "SoundFixture stream ");
	const std::string MissingHandle = LoggedAfter(Log, "SoundFixture missing ");
	ASSERT_FALSE(StreamHandle.empty()) << Log;
	ASSERT_FALSE(MissingHandle.empty()) << Log;
	EXPECT_NE(StreamHandle, "0");
	EXPECT_NE(Log.find("StreamFinished " + StreamHandle + " 0"), std::string::npos) << Log;
	EXPECT_NE(Log.find("StreamFinished " + MissingHandle + " 1"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("StreamFinished " + StreamHandle + " 1"), std::string::npos) << Log;
	// The stream ended before the end of the file: it finished, it was not
	// cut off by the exit.
	EXPECT_LT(Stream.Last * Window, W.Seconds() - 0.5);
	// And the game heard of the end only once it had been played: 2.9 s of
	// the tone or more lie before the point the file had reached when the
	// line was logged, and the tone's last window is no later than that
	// point (give or take a poll, the backend's write buffer and a window).
	ASSERT_GE(FinishedAtBytes, 0) << Log;
	struct stat Final;
	ASSERT_EQ(stat(WaveFile.c_str(), &Final), 0);
	const long HeaderBytes = long(Final.st_size) - long(W.Samples.size() * sizeof(int16_t));
	ASSERT_GE(HeaderBytes, 0);
	const double FinishedAt = double(FinishedAtBytes - HeaderBytes) / (double(W.Rate) * W.Channels * sizeof(int16_t));
	const double HeardBefore = std::min((Stream.Last + 1) * Window, FinishedAt) - Stream.First * Window;
	std::cerr << "stream heard " << Stream.First * Window << " .. " << (Stream.Last + 1) * Window
	          << " s of the file, StreamFinished at " << FinishedAt << " s\n";
	EXPECT_GE(HeardBefore, SoundFixture::StreamSeconds - 0.1) << "StreamFinished at " << FinishedAt << " s of the file";
	EXPECT_LE(Stream.Last * Window, FinishedAt + 0.1) << "StreamFinished at " << FinishedAt << " s of the file";
}

TEST_F(SoundFixtureRun, WithoutADeviceTheGameRunsSilent)
{
	std::string Log;
	const int Exit = Run({"SoundFixture", "-windowed"}, "", 2, Log);
	EXPECT_EQ(Exit, 0) << Log;
	ASSERT_NE(Log.find("SoundGame Login"), std::string::npos) << Log;
	EXPECT_NE(Log.find("ALAudio: no OpenAL devices found."), std::string::npos) << Log;
	EXPECT_NE(Log.find("Audio initialization failed."), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	// NOSOUND starts no device at all.
	const int QuietExit = Run({"SoundFixture", "-windowed", "-NOSOUND"}, Root + "/quiet.wav", 2, Log);
	EXPECT_EQ(QuietExit, 0) << Log;
	ASSERT_NE(Log.find("SoundGame Login"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("ALAudio: no OpenAL devices found."), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Audio initialization failed."), std::string::npos) << Log;
	EXPECT_EQ(Log.find("ALAudio: subsystem initialized."), std::string::npos) << Log;
}

// A dedicated server on the map and a windowed client on 127.0.0.1: the
// server's Tone440, played every 2 s by an actor only the server has, is
// heard in the client's file; the server removes its removable ambient
// sound and its bot hears the tone at its pawn.
TEST_F(SoundFixtureRun, TheServersToneIsHeardByItsClient)
{
	const int Port = ZrKorrin::ServerPort(1);
	ASSERT_GT(Port, 0);
	const std::string ServerRoot = Root + "/server";
	ASSERT_TRUE(ZrKorrin::WriteUserIni(ServerRoot, {{"URL", "Port", std::to_string(Port)}}));
	const pid_t Server = ZrKorrin::Spawn(ServerRoot, {"SERVER", "SoundFixture", "-log"});
	ASSERT_GT(Server, 0);
	std::string ServerLog = ZrKorrin::WaitForUserLog(ServerRoot, "Game engine initialized");
	if (ServerLog.find("Game engine initialized") == std::string::npos)
	{
		ZrKorrin::Stop(Server);
		FAIL() << ServerLog;
	}
	const std::string WaveFile = Root + "/client.wav";
	std::string Log;
	const int Exit = Run({"127.0.0.1:" + std::to_string(Port), "-windowed"}, WaveFile, 5, Log,
	                     ZrKorrin::UserDir(ServerRoot) + "Korrin.log");
	EXPECT_EQ(ZrKorrin::Stop(Server), 0);
	ServerLog = ZrKorrin::ReadFile(ZrKorrin::UserDir(ServerRoot) + "Korrin.log");
	EXPECT_EQ(Exit, 0) << Log;
	ASSERT_NE(ServerLog.find("SoundGame Login"), std::string::npos) << ServerLog << Log;
	EXPECT_EQ(ServerLog.find("Critical: "), std::string::npos) << ServerLog;
	EXPECT_NE(ServerLog.find("RemovableAmbient Destroyed"), std::string::npos) << ServerLog;
	const size_t Heard = ServerLog.find("SoundBot AIHearSound ");
	ASSERT_NE(Heard, std::string::npos) << ServerLog;
	EXPECT_NE(ServerLog.substr(Heard, ServerLog.find('\n', Heard) - Heard).find("Tone440"), std::string::npos)
	    << ServerLog;

	const ZrWave::FWave W = ZrWave::ReadWave(WaveFile);
	ASSERT_EQ(W.Channels, 2u);
	const double Window = 0.05;
	const std::vector<double> Tone = ZrWave::ToneEnvelope(W, 0, SoundFixture::ToneHz, Window);
	const ZrWave::FLoudSpan Played = ZrWave::LoudSpan(Tone);
	ASSERT_GE(Played.First, 0) << "the server's tone is not heard";
	// Half a second a time, every 2 s: at least two plays in 5 s.
	EXPECT_GE(ZrWave::Rises(Tone, 0, Played.Peak), 2);
}

// The test game's music player, switched on in a fresh home, walks the
// music folder once: the tags of the fixture playlist's three songs are
// dumped, TaggedV2.ogg plays and is heard until the player pauses it a
// second later.
TEST_F(SoundFixtureRun, TheMusicPlayerReadsTagsAndPausesItsSong)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"TestGame.TestStreamPlayer", "RunOnce", "True"}}));
	ReadyLine = "TestStreamPlayer IsPaused";
	const std::string WaveFile = Root + "/player.wav";
	std::string Log;
	const int Exit = Run({"-windowed"}, WaveFile, 1, Log);
	EXPECT_EQ(Exit, 0) << Log;
	EXPECT_EQ(Log.find("Error creating music player!"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	for (const char* Line :
	     {"ScriptLog: TestStreamPlayer playlist entries 3", "ScriptLog: TestStreamPlayer entry TaggedV1.ogg",
	      "ScriptLog: TestStreamPlayer entry TaggedV2.ogg", "ScriptLog: TestStreamPlayer entry Untagged.ogg",
	      "MusicPlayer: TAGDUMP: ", "  == V2 Tag ==  ", "     Frame: TIT2 Title/songname/content description",
	      "            Hello", "     Title: SONG", "     Track: 7", "ScriptLog: TestStreamPlayer title SONG",
	      "ScriptLog: TestStreamPlayer track 7", "MusicPlayer: No tags!", "ScriptLog: TestStreamPlayer IsPaused True"})
		EXPECT_NE(Log.find(Line), std::string::npos) << Line << "\n" << Log;
	// The song's 440 Hz tone is heard for about the second before the pause,
	// shorter than the song's two seconds.
	const ZrWave::FWave Wave = ZrWave::ReadWave(WaveFile);
	ASSERT_GT(Wave.Frames(), 0u);
	const ZrWave::FLoudSpan Span = ZrWave::LoudSpan(ZrWave::ToneEnvelope(Wave, 0, 440.0, 0.1));
	ASSERT_GE(Span.First, 0) << "no tone";
	EXPECT_GE(Span.Windows(), 5);
	EXPECT_LE(Span.Windows(), 17);
}
