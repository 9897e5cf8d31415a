// Voice chat through a dedicated server, as real processes over UDP:
// between probes, between two real clients, and the talker slots' limit.
#include "ProbeProcessSupport.h"
#include "SpeechSupport.h"
#include "WaveAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ZrProbeTest;

// Voice chat through a server: B and C join and wait; A talks 50 packets.
// The server seats every player in TestGame's room (bTestVoice), announces
// A to B and C (129, which they answer with 131), forwards A's packets only
// once answered, and withdraws A (130) when A leaves.
TEST(NetProbeProcessChild, VoiceReachesTheOtherProbes)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestVoice=True\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	pid_t Listeners[2] = {-1, -1};
	const char* Names[2] = {"B", "C"};
	for (int i = 0; i < 2; i++)
	{
		R.WriteIni(Names[i], "NetProbe.ini", 0, false);
		Listeners[i] = Spawn(R, Names[i],
		                     {ZR_NETPROBE_EXE, "join", Address + "?Name=" + Names[i], "--linger", "60",
		                      "MULTIHOME=127.0.0." + std::to_string(21 + i)},
		                     R.Root + "/" + Names[i] + ".out");
		ASSERT_GT(Listeners[i], 0);
	}
	auto Out = [&](const char* Who) { return ReadFile(R.Root + "/" + Who + ".out"); };
	for (int i = 0; i < 600 && !(Has(Out("B"), "NetProbe: voice 128 ") && Has(Out("C"), "NetProbe: voice 128 "));
	     i++)
		usleep(100000);
	ASSERT_TRUE(Has(Out("B"), "NetProbe: voice 128 ")) << Out("B") << Server.Log();
	ASSERT_TRUE(Has(Out("C"), "NetProbe: voice 128 ")) << Out("C");
	int Status = -1;
	const std::string A = Probe(R, {"join", Address + "?Name=A", "--talk", "50", "MULTIHOME=127.0.0.20"}, &Status, "A");
	EXPECT_EQ(Status, 0) << A;
	EXPECT_TRUE(Has(A, "NetProbe: voice 128 ")) << A;
	EXPECT_TRUE(Has(A, "NetProbe: talk sent 50 packets")) << A;
	// A's player id, from its own record.
	const std::vector<std::string> Own = LinesWith(A, "NetProbe: voice 128 ");
	ASSERT_FALSE(Own.empty()) << A;
	const size_t At = Own[0].find(" player ");
	ASSERT_NE(At, std::string::npos);
	const std::string Player = std::to_string(atoi(Own[0].c_str() + At + 8));
	for (int i = 0; i < 100 && !(Has(Out("B"), "NetProbe: voice 130 ") && Has(Out("C"), "NetProbe: voice 130 "));
	     i++)
		usleep(100000);
	for (int i = 0; i < 2; i++)
		EXPECT_EQ(StopProgram(Listeners[i], 20.0), 3);
	for (const char* Who : Names)
	{
		const std::string L = Out(Who);
		// Announced, then withdrawn.
		const size_t New = L.find("NetProbe: voice 129 ");
		const size_t Left = L.find("NetProbe: voice 130 ");
		ASSERT_NE(New, std::string::npos) << Who << "\n" << L;
		ASSERT_NE(Left, std::string::npos) << Who << "\n" << L;
		EXPECT_LT(New, Left) << L;
		EXPECT_TRUE(Has(L.substr(New, 80), " player " + Player + " codec 1 size 18")) << L;
		// The packets came after the answer: the first announced A, and
		// those that met the pending entry were not sent.
		const std::vector<std::string> Count = LinesWith(L, "NetProbe: voice packets from player " + Player + ": ");
		ASSERT_EQ(Count.size(), 1u) << L;
		const int Packets = atoi(Count[0].c_str() + Count[0].rfind(' ') + 1);
		EXPECT_GE(Packets, 30) << L;
		EXPECT_LE(Packets, 49) << L;
	}
	EXPECT_TRUE(Has(Server.Log(), "OPENVOICE for PlayerID: " + Player + " with codec: 1")) << Server.Log();
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcess, VoiceReachesTheOtherProbes)
{
	RunScenario("NetProbeProcessChild.VoiceReachesTheOtherProbes");
}

namespace
{
// Runs xdotool on a display; whether it ended with 0 within ten seconds.
bool XDo(const std::string& Display, std::vector<std::string> Args)
{
	Args.insert(Args.begin(), "xdotool");
	std::vector<char*> Argv;
	for (std::string& A : Args)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	std::string DisplayVar = "DISPLAY=" + Display, PathVar = "PATH=/usr/bin:/bin";
	char* Envp[] = {DisplayVar.data(), PathVar.data(), nullptr};
	pid_t Pid = 0;
	if (posix_spawnp(&Pid, "xdotool", nullptr, nullptr, Argv.data(), Envp) != 0)
		return false;
	for (int i = 0; i < 1000; i++)
	{
		int Status = 0;
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
		usleep(10000);
	}
	kill(Pid, SIGKILL);
	WaitStatus(Pid);
	return false;
}

// OpenAL Soft's configuration: the wave writer plays into Wave; with
// Capture, capture goes through ALSA from that PCM.
std::string WriteAlsoftConf(const std::string& Path, const std::string& Wave, const std::string& Capture)
{
	std::ofstream(Path) << "[general]\ndrivers=" << (Capture.empty() ? "wave" : "wave,alsa")
	                    << "\nchannels=mono\nsample-type=int16\nfrequency=44100\nhrtf=false\n[wave]\nfile=" << Wave
	                    << "\n"
	                    << (Capture.empty() ? "" : "[alsa]\ncapture=" + Capture + "\n");
	return Path;
}
} // namespace

// Voice between two real clients on virtual displays of their own: A's
// microphone is an ALSA capture PCM that speaks a sentence in real time
// (the test kit's zrspeech, since ALSA's file PCM keeps no clock without a
// sound card); A holds its talk key (V, bound to BUTTON bVoiceTalk) through
// xdotool; B, whose OpenAL finds no capture device, plays what reaches it
// into its wave file, which holds the sentence after the moment it was
// spoken and silence before.
TEST(RealClientProcessChild, VoiceReachesTheOtherClient)
{
	const std::vector<int16_t> Speech = ZrSpeech::Speak16k(ZrSpeech::TestSentence());
	if (Speech.empty())
		GTEST_SKIP() << "espeak-ng does not speak here";
	if (system("command -v xdotool >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "xdotool is not installed";
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestVoice=True\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	FDisplay DisplayA(R, "xvfb-a"), DisplayB(R, "xvfb-b");
	ASSERT_FALSE(DisplayA.Name.empty()) << ReadFile(DisplayA.Dir + "/xvfb.log");
	ASSERT_FALSE(DisplayB.Name.empty()) << ReadFile(DisplayB.Dir + "/xvfb.log");

	// A's microphone: the sentence as raw samples, spoken once the trigger
	// file exists.
	const std::string Raw = R.Root + "/speech.raw", Trigger = R.Root + "/speak";
	{
		std::string Bytes;
		for (int16_t S : Speech)
		{
			Bytes.push_back(char(uint16_t(S) & 0xff));
			Bytes.push_back(char(uint16_t(S) >> 8));
		}
		std::ofstream(Raw, std::ios::binary) << Bytes;
	}
	ASSERT_EQ(system(("mkdir -p '" + R.Root + "/A/home' '" + R.Root + "/B/home'").c_str()), 0);
	std::ofstream(R.Root + "/A/home/.asoundrc")
	    << "pcm_type.zrspeech { lib \"" ZR_SPEECH_PCM "\" }\n"
	    << "pcm.zrspeech { type zrspeech file \"" << Raw << "\" trigger \"" << Trigger << "\" rate 16000 }\n";
	const std::string WaveA = R.Root + "/A.wav", WaveB = R.Root + "/B.wav";
	const std::string ConfA = WriteAlsoftConf(R.Root + "/A/alsoft.conf", WaveA, "zrspeech");
	const std::string ConfB = WriteAlsoftConf(R.Root + "/B/alsoft.conf", WaveB, "");
	// Small windows: the software renderer's frames stay short, so that
	// capture and playback are served often on a loaded machine.
	for (const char* Who : {"A", "B"})
	{
		ASSERT_TRUE(R.WriteIni(Who, "Korrin.ini", Port, false));
		std::string Ini = ReadFile(R.User(Who) + "Korrin.ini");
		for (const std::string& Line : {std::string("WindowedViewportX=320"), std::string("WindowedViewportY=240")})
		{
			const std::string Key = Line.substr(0, Line.find('=') + 1);
			const size_t At = Ini.find("\n" + Key);
			if (At != std::string::npos)
				Ini.replace(At + 1, Ini.find('\n', At + 1) - At - 1, Line);
		}
		std::ofstream(R.User(Who) + "Korrin.ini", std::ios::trunc) << Ini;
	}
	std::ofstream(R.User("A") + "User.ini")
	    << ReadFile(std::string(ZR_GAME_DIR) + "/System/DefUser.ini") << "\n[Engine.Input]\nV=Button bVoiceTalk\n";

	const char* Lsan = getenv("LSAN_OPTIONS");
	const std::string LeakOptions = (Lsan && *Lsan ? std::string(Lsan) + ":" : std::string()) +
	                                "suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS ":print_suppressions=0";
	auto Start = [&](const char* Who, const FDisplay& D, const std::string& Conf)
	{
		return Spawn(R, Who,
		             {ZR_KORRIN_EXE, "127.0.0.1:" + std::to_string(Port) + "?Name=" + Who, "-windowed", "-log"},
		             R.Root + "/" + Who + ".out",
		             {"DISPLAY=" + D.Name, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_CONF=" + Conf,
		              "LSAN_OPTIONS=" + LeakOptions});
	};
	const pid_t A = Start("A", DisplayA, ConfA);
	ASSERT_GT(A, 0);
	const pid_t B = Start("B", DisplayB, ConfB);
	ASSERT_GT(B, 0);
	auto LogOf = [&](const char* Who) { return ReadFile(R.User(Who) + "Korrin.log"); };
	auto Gone = [&](pid_t Pid) { return waitpid(Pid, nullptr, WNOHANG) == Pid; };
	bool bGoneA = false, bGoneB = false;
	// Both joined and seated with a voice channel (under the sanitizers a
	// client's start alone can take most of a minute).
	for (int i = 0; i < 1500; i++)
	{
		const std::string S = Server.Log();
		if (LinesWith(S, "OPENVOICE for PlayerID: ").size() >= 2 || Has(S, "Critical: ") ||
		    (bGoneA = Gone(A)) || (bGoneB = Gone(B)))
			break;
		usleep(100000);
	}
	ASSERT_EQ(LinesWith(Server.Log(), "OPENVOICE for PlayerID: ").size(), 2u)
	    << Server.Log() << "\n--- A\n" << LogOf("A") << "\n--- B\n" << LogOf("B");
	ASSERT_FALSE(bGoneA || bGoneB);
	// Each client opens its microphone once its talker slot has reached it
	// (a frame or so after the server seated it).
	for (int i = 0; i < 300; i++)
	{
		if (Has(LogOf("A"), "ALAudio: Using ALC_EXT_capture to record audio.") &&
		    Has(LogOf("B"), "ALAudio: Couldn't find a means to record audio."))
			break;
		usleep(100000);
	}
	EXPECT_TRUE(Has(LogOf("A"), "ALAudio: Using ALC_EXT_capture to record audio.")) << LogOf("A");
	EXPECT_TRUE(Has(LogOf("B"), "ALAudio: Couldn't find a means to record audio.")) << LogOf("B");

	// A holds its talk key; the server announces A to B, which answers,
	// before A's packets are forwarded.
	ASSERT_TRUE(XDo(DisplayA.Name, {"mousemove", "160", "120"}));
	usleep(300000);
	ASSERT_TRUE(XDo(DisplayA.Name, {"keydown", "v"}));
	usleep(2000000);
	// What B has played so far is the silence before the speech.
	struct stat Before = {};
	ASSERT_EQ(stat(WaveB.c_str(), &Before), 0);
	std::ofstream(Trigger) << "go\n";
	const double Seconds = double(Speech.size()) / 16000.0;
	usleep(useconds_t((Seconds + 3.0) * 1e6));
	EXPECT_TRUE(XDo(DisplayA.Name, {"keyup", "v"}));
	usleep(300000);

	const int StatusA = StopProgram(A, 60.0), StatusB = StopProgram(B, 60.0);
	EXPECT_EQ(StatusA, 0) << LogOf("A");
	EXPECT_EQ(StatusB, 0) << LogOf("B");
	Server.Stop();
	EXPECT_EQ(Server.ExitStatus, 0) << Server.Log();

	const ZrWave::FWave W = ZrWave::ReadWave(WaveB);
	ASSERT_GT(W.Rate, 0u);
	ASSERT_EQ(W.Channels, 1u);
	const size_t Header = size_t(ReadFile(WaveB).size()) - W.Samples.size() * 2;
	const size_t Mark = size_t(Before.st_size) > Header ? (size_t(Before.st_size) - Header) / 2 : 0;
	ASSERT_GT(Mark, 0u);
	ASSERT_LT(Mark, W.Samples.size());
	int Peak = 0;
	for (size_t i = 0; i < Mark; i++)
		Peak = std::max(Peak, std::abs(int(W.Samples[i])));
	EXPECT_LT(Peak, 64) << "B heard something before A spoke";
	const std::vector<int16_t> Heard(W.Samples.begin() + long(Mark), W.Samples.end());
	double Lag = -1.0;
	const double Correlation = ZrWave::EnvelopeCorrelation(Speech, 16000, Heard, W.Rate, 2.0, &Lag);
	EXPECT_GE(Correlation, 0.8) << "lag " << Lag << " s";
	printf("Voice: B heard the sentence at a correlation of %.3f, %.2f s after it was spoken\n", Correlation, Lag);
	EXPECT_GE(Lag, 0.0);
	EXPECT_LE(Lag, 2.0);
	EXPECT_FALSE(Has(Server.Log(), "Critical: ")) << Server.Log();
}

// Voice is real time from end to end: on a machine so loaded that a
// client's frames take longer than the ten voice buffers last, the
// listener drops and delays packets and the heard envelope drifts from the
// spoken one. Such a run, whose only miss is the correlation, runs once
// more; any other fault fails at once.
TEST(RealClientProcess, VoiceReachesTheOtherClient)
{
	std::string Out;
	int S = -1;
	for (int Run = 0; Run < 2; Run++)
	{
		Out = RunScenarioOutput("RealClientProcessChild.VoiceReachesTheOtherClient", S);
		const bool bOnlyCorrelation = LinesWith(Out, "Failure").size() == 1 && Has(Out, "(Correlation) >= (0.8)");
		if (!bOnlyCorrelation)
			break;
	}
	if (Has(Out, "[  SKIPPED ] 1 test"))
		GTEST_SKIP() << Out;
	EXPECT_TRUE(WIFEXITED(S) && WEXITSTATUS(S) == 0) << Out;
	EXPECT_TRUE(Has(Out, "[  PASSED  ] 1 test")) << Out;
}

// 65 talkers on one server: 64 get a slot, the 65th is refused with a line
// and no channel; once all have left, a fresh probe gets slot 0.
TEST(NetProbeProcessChild, TheSixtyFifthTalkerIsRefused)
{
	FProcessRoot R;
	R.ServerIniExtra = "\n[TestGame.TestGame]\nbTestVoice=True\n";
	const int Port = ScenarioPort();
	FServer Server(R, Port, false);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	R.WriteIni("swarm", "NetProbe.ini", 0, false);
	const pid_t Swarm =
	    Spawn(R, "swarm", {ZR_NETPROBE_EXE, "swarm", Address, "65", "--seconds", "3"}, R.Root + "/swarm.out");
	ASSERT_GT(Swarm, 0);
	const int Status = WaitStatus(Swarm);
	const std::string SwarmOut = ReadFile(R.Root + "/swarm.out");
	EXPECT_EQ(Status, 0) << SwarmOut.substr(SwarmOut.size() > 4000 ? SwarmOut.size() - 4000 : 0);
	for (int i = 0; i < 100 && LinesWith(Server.Log(), "OPENVOICE for PlayerID: ").size() < 65; i++)
		usleep(100000);
	const std::string Log = Server.Log();
	EXPECT_EQ(LinesWith(Log, "DevNet: OPENVOICE for PlayerID: ").size(), 65u);
	EXPECT_EQ(LinesWith(Log, "DevNet: OPENVOICE: all 64 talker slots are taken").size(), 1u);
	// Everyone left: the slots are free again.
	for (int i = 0; i < 100 && LinesWith(Server.Log(), "NetComeGo: Close ").size() < 65; i++)
		usleep(100000);
	int ProbeStatus = -1;
	const std::string Fresh = Probe(R, {"join", Address + "?Name=Fresh", "MULTIHOME=127.0.0.30"}, &ProbeStatus, "fresh");
	EXPECT_EQ(ProbeStatus, 0) << Fresh;
	EXPECT_TRUE(Has(Fresh, "NetProbe: voice 128 index 0 ")) << Fresh;
	EXPECT_FALSE(Has(Server.Log(), "Critical: "));
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeScale, TheSixtyFifthTalkerIsRefused)
{
	RunScenario("NetProbeProcessChild.TheSixtyFifthTalkerIsRefused");
}
