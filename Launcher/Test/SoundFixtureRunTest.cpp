// The SoundFixture map on the real program under a virtual X server, its
// sound written by OpenAL Soft's wave backend (stereo, 16-bit, no HRTF) in
// a fresh home: the beacon to the player's right is heard louder in the
// right channel, the ambient sound on the left plays its burst once a
// second, the device logs its start and its shutdown, and the program ends
// cleanly on SIGTERM. Without a device the game runs silent. Skipped when
// Xvfb is not on PATH.
#include "SoundFixtureLayout.h"
#include "WaveAnalysis.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <stdio.h>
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

	// Runs the program on the map with the wave backend until the game
	// logs its login (or a minute), lets Seconds pass, sends SIGTERM and
	// waits for the exit; the exit status (-1 when it did not exit) and
	// the log.
	int Run(const std::vector<std::string>& Args, const std::string& WaveFile, unsigned Seconds, std::string& Log)
	{
		FScreen Screen;
		if (!Screen.Start(Root + "/fb"))
			return -1;
		const std::vector<std::string> Env = {"HOME=" + Root + "/home",
		                                      "XDG_DATA_HOME=" + Root + "/xdg",
		                                      "SDL_VIDEODRIVER=x11",
		                                      "DISPLAY=" + Screen.Display,
		                                      "LIBGL_ALWAYS_SOFTWARE=1",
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
			Log = ZrKorrin::ReadFile(LogPath);
			if (Log.find("SoundGame Login") != std::string::npos || Log.find("Critical: ") != std::string::npos)
				break;
			usleep(100000);
		}
		sleep(Seconds);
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
} // namespace

TEST_F(SoundFixtureRun, TheBeaconIsOnTheRightAndTheAmbientSoundBurstsOnceASecond)
{
	const std::string WaveFile = Root + "/out.wav";
	std::string Log;
	const int Exit = Run({"SoundFixture", "-windowed"}, WaveFile, 6, Log);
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
	int Rises = 0;
	bool Loud = false;
	for (size_t i = First; i < Bursts.size(); i++)
	{
		const bool Now = Bursts[i] > BurstPeak / 2;
		Rises += Now && !Loud;
		Loud = Now;
	}
	const double Span = (Bursts.size() - First) * Window / SoundFixture::BurstInterval;
	EXPECT_NEAR(double(Rises), Span, 1.5) << Rises << " bursts in " << Span << " s";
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
