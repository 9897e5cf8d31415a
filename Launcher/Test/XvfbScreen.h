// A virtual X screen for the drawn-frame tests: Xvfb at 640 x 480 x 24
// with its frame buffer kept as a file, programs started on it with a given
// environment, and the screen read back as R, G, B rows; the fixture that
// runs the program on it in a fresh home. Skipped when Xvfb is not on PATH.
#pragma once

#include "KorrinProcess.h"
#include "SoftwareGL.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ZrXvfb
{
// A 24-bit bottom-up bitmap as R, G, B rows from the top; empty when the
// file is not one.
struct FBitmap
{
	int Width = 0, Height = 0;
	std::vector<BYTE> RGB;
	const BYTE* At(int X, int Y) const { return &RGB[(size_t(Y) * Width + X) * 3]; }
};
inline FBitmap ReadBitmap(const std::string& Path)
{
	const std::string B = ZrKorrin::ReadFile(Path);
	auto Get = [&](size_t At, int Bytes) -> long
	{
		long V = 0;
		for (int i = Bytes - 1; i >= 0; i--)
			V = V << 8 | BYTE(B[At + i]);
		return V;
	};
	FBitmap Out;
	if (B.size() < 54 || B[0] != 'B' || B[1] != 'M' || Get(28, 2) != 24)
		return Out;
	const long Offset = Get(10, 4), W = Get(18, 4), H = Get(22, 4);
	const long Stride = (W * 3 + 3) & ~3L;
	if (W <= 0 || H <= 0 || W > 4096 || H > 4096 || size_t(Offset + Stride * H) > B.size())
		return Out;
	Out.Width = int(W);
	Out.Height = int(H);
	Out.RGB.resize(size_t(W) * H * 3);
	for (long y = 0; y < H; y++)
		for (long x = 0; x < W; x++)
		{
			const char* P = B.data() + Offset + (H - 1 - y) * Stride + x * 3;
			BYTE* O = &Out.RGB[(size_t(y) * W + x) * 3];
			O[0] = BYTE(P[2]), O[1] = BYTE(P[1]), O[2] = BYTE(P[0]);
		}
	return Out;
}

inline bool OnPath(const char* Name)
{
	const char* Path = getenv("PATH");
	const std::string Dirs = Path ? Path : "";
	for (size_t Start = 0; Start <= Dirs.size();)
	{
		size_t End = Dirs.find(':', Start);
		if (End == std::string::npos)
			End = Dirs.size();
		if (End > Start && access((Dirs.substr(Start, End - Start) + "/" + Name).c_str(), X_OK) == 0)
			return true;
		Start = End + 1;
	}
	return false;
}

inline pid_t SpawnWith(const std::vector<std::string>& Args, const std::vector<std::string>& Env, int KeepFd = -1)
{
	std::vector<char*> Argv, Envp;
	for (const std::string& A : Args)
		Argv.push_back(const_cast<char*>(A.c_str()));
	Argv.push_back(nullptr);
	for (const std::string& V : Env)
		Envp.push_back(const_cast<char*>(V.c_str()));
	Envp.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	(void)KeepFd;
	pid_t Pid = -1;
	const int Err = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Err == 0 ? Pid : -1;
}

inline void Reap(pid_t Pid, int Signal)
{
	if (Pid <= 0)
		return;
	kill(Pid, Signal);
	int Status = 0;
	for (int i = 0; i < 1000; i++)
	{
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return;
		usleep(10000);
	}
	kill(Pid, SIGKILL);
	waitpid(Pid, &Status, 0);
}

// How many times Line stands in Log.
inline int CountLines(const std::string& Log, const std::string& Line)
{
	int N = 0;
	for (size_t At = Log.find(Line); At != std::string::npos; At = Log.find(Line, At + 1))
		N++;
	return N;
}

// A 640 x 480 virtual screen whose frame buffer is a file (X window dump
// format) in Dir.
struct FScreen
{
	pid_t Pid = -1;
	std::string Display, Dir;
	~FScreen() { Reap(Pid, SIGTERM); }
	// Starts the server and reads the display it chose. Servers started at
	// the same moment may pick the same free display, and all but one then
	// give up at once: such a start is tried again, a few times.
	bool Start(const std::string& InDir)
	{
		Dir = InDir;
		for (int Attempt = 0; Attempt < 5; Attempt++)
		{
			if (StartOnce())
				return true;
			Reap(Pid, SIGTERM);
			Pid = -1;
			usleep(100000 * (Attempt + 1));
		}
		return false;
	}

private:
	bool StartOnce()
	{
		int Fds[2];
		if (pipe(Fds) != 0)
			return false;
		fcntl(Fds[0], F_SETFD, FD_CLOEXEC);
		std::vector<std::string> Env;
		for (char** E = environ; *E; E++)
			Env.push_back(*E);
		Pid = SpawnWith({"Xvfb", "-displayfd", std::to_string(Fds[1]), "-noreset", "-nolisten", "tcp", "-screen", "0",
		                 "640x480x24", "-fbdir", Dir},
		                Env);
		close(Fds[1]);
		std::string Number;
		pollfd P = {Fds[0], POLLIN, 0};
		while (Pid > 0 && Number.find('\n') == std::string::npos && poll(&P, 1, 10000) > 0)
		{
			char C[16];
			const ssize_t N = read(Fds[0], C, sizeof(C));
			if (N <= 0)
				break;
			Number.append(C, size_t(N));
		}
		close(Fds[0]);
		if (Number.find('\n') == std::string::npos)
			return false;
		Display = ":" + Number.substr(0, Number.find('\n'));
		return true;
	}

public:
	// The screen's pixels as R, G, B rows; empty when the dump is not one
	// of 640 x 480 at 32 bits.
	std::vector<BYTE> Read() const
	{
		const std::string B = ZrKorrin::ReadFile(Dir + "/Xvfb_screen0");
		auto Get = [&](size_t Field) -> DWORD
		{
			const size_t At = Field * 4;
			if (At + 4 > B.size())
				return 0;
			return DWORD(BYTE(B[At])) << 24 | DWORD(BYTE(B[At + 1])) << 16 | DWORD(BYTE(B[At + 2])) << 8 |
			       DWORD(BYTE(B[At + 3]));
		};
		const DWORD HeaderSize = Get(0), Width = Get(4), Height = Get(5), ByteOrder = Get(7), Bpp = Get(11),
		            Line = Get(12), Colors = Get(19);
		std::vector<BYTE> Out;
		if (Width != 640 || Height != 480 || Bpp != 32)
			return Out;
		const size_t Pixels = size_t(HeaderSize) + size_t(Colors) * 12;
		if (Pixels + size_t(Line) * Height > B.size())
			return Out;
		Out.resize(640 * 480 * 3);
		for (DWORD y = 0; y < Height; y++)
			for (DWORD x = 0; x < Width; x++)
			{
				const BYTE* P = reinterpret_cast<const BYTE*>(B.data()) + Pixels + size_t(y) * Line + x * 4;
				const DWORD V = ByteOrder == 0 ? DWORD(P[0]) | DWORD(P[1]) << 8 | DWORD(P[2]) << 16
				                               : DWORD(P[3]) | DWORD(P[2]) << 8 | DWORD(P[1]) << 16;
				BYTE* O = &Out[(size_t(y) * 640 + x) * 3];
				O[0] = BYTE(V >> 16), O[1] = BYTE(V >> 8), O[2] = BYTE(V);
			}
		return Out;
	}
};

// A test that runs the real program on a screen of its own, in a fresh home
// under Root.
class FXvfbRunTest : public testing::Test
{
protected:
	std::string Root;
	void SetUp() override
	{
		if (!OnPath("Xvfb"))
			GTEST_SKIP() << "Xvfb is not installed";
		char Template[] = "/tmp/zrviewXXXXXX";
		Root = mkdtemp(Template) ? Template : "";
		ASSERT_FALSE(Root.empty());
		mkdir((Root + "/fb").c_str(), 0700);
	}
	void TearDown() override
	{
		if (Root.rfind("/tmp/zrview", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
	// The environment of a client on Screen: the fresh home, Mesa's software
	// renderer, sound on OpenAL Soft's null backend, and the leaks at exit
	// that the X, SDL and Mesa libraries keep not counted.
	std::vector<std::string> ClientEnv(const FScreen& Screen) const
	{
		return {"HOME=" + Root + "/home",
		        "XDG_DATA_HOME=" + Root + "/xdg",
		        "SDL_VIDEODRIVER=x11",
		        "DISPLAY=" + Screen.Display,
		        "LIBGL_ALWAYS_SOFTWARE=1",
		        ZrShaderCacheVar(),
		        ZrRasterThreadsVar(),
		        "ALSOFT_DRIVERS=null",
		        "LSAN_OPTIONS=suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS ":print_suppressions=0:use_tls=0"};
	}
	// Runs the program with Args (its sound on OpenAL Soft's null backend)
	// until Line is logged (or a critical error, or a minute), lets
	// SettleSeconds pass, keeps the screen in Frame and ends the program;
	// Log is its log.
	void RunUntil(const std::vector<std::string>& Args, const std::string& Line, unsigned SettleSeconds,
	              std::vector<BYTE>& Frame, std::string& Log)
	{
		std::vector<std::vector<BYTE>> Frames;
		RunShots(Args, Line, {double(SettleSeconds)}, Frames, Log);
		Frame = Frames.empty() ? std::vector<BYTE>() : Frames[0];
	}
	// Runs the program with Args until Line is logged and, from SettleSeconds
	// after, reads the screen every half second until Check (frame, log so
	// far), run quietly, finds nothing wrong or MaxSeconds have passed since
	// Line; once it holds, one more frame a second later. Check then runs on
	// that last frame and the final log, reporting what it finds: a busy
	// machine may take seconds to present the picture, and one that is right
	// once and then goes wrong still fails. Check uses EXPECT / ASSERT.
	template <typename FCheckFrame>
	void RunUntilHolds(const std::vector<std::string>& Args, const std::string& Line, double SettleSeconds,
	                   double MaxSeconds, FCheckFrame Check, std::string& Log)
	{
		auto Holds = [&](const std::vector<BYTE>& Frame, const std::string& SoFar)
		{
			testing::TestPartResultArray Results;
			{
				testing::ScopedFakeTestPartResultReporter Quiet(
				    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &Results);
				Check(Frame, SoFar);
			}
			for (int i = 0; i < Results.size(); i++)
				if (Results.GetTestPartResult(i).failed())
					return false;
			return true;
		};
		std::vector<BYTE> Frame;
		RunScreen(Args, Line, Log,
		          [&](FScreen& Screen, std::chrono::steady_clock::time_point Seen)
		          {
			          const bool bSeen = Log.find(Line) != std::string::npos;
			          for (double T = SettleSeconds;; T += 0.5)
			          {
				          std::this_thread::sleep_until(Seen + std::chrono::microseconds(long(T * 1e6)));
				          const auto Read = std::chrono::steady_clock::now();
				          Frame = Screen.Read();
				          if (!bSeen)
					          break;
				          if (Holds(Frame, ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.log")))
				          {
					          std::this_thread::sleep_until(Read + std::chrono::seconds(1));
					          Frame = Screen.Read();
					          break;
				          }
				          if (T + 0.5 > MaxSeconds)
					          break;
			          }
		          });
		Check(Frame, Log);
	}
	// Runs a view map played with FixtureRoom's game (Args) as RunUntilHolds
	// does, from the game's view start line, for at most 20 seconds: Check
	// (frame) holds on a whole screen with no fatal line logged so far, and
	// the view starts at the kit room's start. The program's log.
	template <typename FCheck>
	std::string RunFixtureGameView(const std::vector<std::string>& Args, double SettleSeconds, FCheck Check)
	{
		std::string Log;
		RunUntilHolds(
		    Args, "FixtureGame view Start at", SettleSeconds, 20.0,
		    [&](const std::vector<BYTE>& Frame, const std::string& SoFar)
		    {
			    ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
			    EXPECT_EQ(SoFar.find("Critical: "), std::string::npos);
			    Check(Frame);
		    },
		    Log);
		EXPECT_NE(Log.find("FixtureGame view Start at -256,-256,-128 yaw 0"), std::string::npos) << Log;
		return Log;
	}
	// Runs the program as RunUntil does, keeping a frame at each of At
	// (seconds after Line was logged, rising).
	void RunShots(const std::vector<std::string>& Args, const std::string& Line, const std::vector<double>& At,
	              std::vector<std::vector<BYTE>>& Frames, std::string& Log)
	{
		RunScreen(Args, Line, Log,
		          [&](FScreen& Screen, std::chrono::steady_clock::time_point Seen)
		          {
			          for (double T : At)
			          {
				          std::this_thread::sleep_until(Seen + std::chrono::microseconds(long(T * 1e6)));
				          Frames.push_back(Screen.Read());
			          }
		          });
	}
	// Runs the program on a fresh screen until Line is logged (or a critical
	// error, or a minute), hands the screen and that moment to Shoot, then
	// ends the program; Log is its log.
	template <typename FShoot>
	void RunScreen(const std::vector<std::string>& Args, const std::string& Line, std::string& Log, FShoot Shoot)
	{
		FScreen Screen;
		ASSERT_TRUE(Screen.Start(Root + "/fb"));
		const std::vector<std::string> Env = {"HOME=" + Root + "/home",  "XDG_DATA_HOME=" + Root + "/xdg",
		                                      "SDL_VIDEODRIVER=x11",     "DISPLAY=" + Screen.Display,
		                                      "LIBGL_ALWAYS_SOFTWARE=1", ZrShaderCacheVar(),
		                                      ZrRasterThreadsVar(),      "ALSOFT_DRIVERS=null"};
		std::vector<std::string> Argv = {ZR_KORRIN_EXE};
		Argv.insert(Argv.end(), Args.begin(), Args.end());
		// An earlier run's log in the same home would answer for this run
		// until the program opens its own.
		const std::string LogPath = ZrKorrin::UserDir(Root) + "Korrin.log";
		unlink(LogPath.c_str());
		const pid_t Pid = SpawnWith(Argv, Env);
		ASSERT_GT(Pid, 0);
		for (int i = 0; i < 600; i++)
		{
			Log = ZrKorrin::ReadFile(LogPath);
			if (Log.find(Line) != std::string::npos || Log.find("Critical: ") != std::string::npos)
				break;
			usleep(100000);
		}
		Shoot(Screen, std::chrono::steady_clock::now());
		Reap(Pid, SIGTERM);
		Log = ZrKorrin::ReadFile(LogPath);
	}
};
} // namespace ZrXvfb
