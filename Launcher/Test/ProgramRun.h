// Runs of the real program for the launcher's tests: a temporary root with
// a home, the program started headless (to its end, or in the background
// until a signal ends it), the per-user log read back.
#pragma once

#include "KorrinProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ZrProgramRun
{
using ZrKorrin::ReadFile;
inline bool Exists(const std::string& Path)
{
	return access(Path.c_str(), F_OK) == 0;
}
inline std::string MakeTempDir()
{
	char Template[] = "/tmp/zrlaunchXXXXXX";
	return mkdtemp(Template) ? std::string(Template) : std::string();
}

// A test with a temporary root of its own for the program's home, removed
// afterwards; the program's per-user log lies in it.
class FProgramRunTest : public testing::Test
{
protected:
	std::string Root;
	void SetUp() override
	{
		Root = MakeTempDir();
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		if (Root.rfind("/tmp/zrlaunch", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
	std::string LogPath() const { return Root + "/xdg/zarnak-korrin/System/Korrin.log"; }
};

struct FProgramRun
{
	int Status = -1;
	std::string Stdout;
};

// Runs the program (Exe, the build's by default) headless with Args to its
// end, in Root's home; its standard output and exit status.
inline FProgramRun RunKorrin(const std::string& Root, const std::string& Args, const std::string& Exe = ZR_KORRIN_EXE)
{
	FProgramRun Run;
	const std::string Cmd = "env -u DISPLAY HOME='" + Root + "/home' XDG_DATA_HOME='" + Root + "/xdg' '" + Exe +
	                        "' " + Args + " 2>/dev/null";
	if (FILE* P = popen(Cmd.c_str(), "r"))
	{
		char Buf[4096];
		size_t N;
		while ((N = fread(Buf, 1, sizeof(Buf), P)) > 0)
			Run.Stdout.append(Buf, N);
		const int S = pclose(P);
		Run.Status = WIFEXITED(S) ? WEXITSTATUS(S) : -1;
	}
	return Run;
}

// Starts the program (Exe, the build's by default) headless in Root's home
// with Args, its output dropped; its process id, or -1.
inline pid_t SpawnKorrin(const std::string& Root, std::initializer_list<const char*> Args,
                         const std::string& Exe = ZR_KORRIN_EXE)
{
	return ZrKorrin::Spawn(Root, std::vector<std::string>(Args.begin(), Args.end()), Exe);
}

// Reads the log at Path every tenth of a second until Done holds of it, it
// holds a fatal line, or Seconds have passed; the log as last read.
template <class FLogDone> std::string WaitForLogUntil(const std::string& Path, FLogDone Done, int Seconds = 30)
{
	std::string Log;
	for (int i = 0; i < Seconds * 10; i++)
	{
		Log = ReadFile(Path);
		if (Done(Log) || Log.find("Critical: ") != std::string::npos)
			break;
		usleep(100000);
	}
	return Log;
}

// Reads the log at Path every tenth of a second until it holds Line or a
// fatal line, or Seconds have passed; the log as last read.
inline std::string WaitForLog(const std::string& Path, const char* Line, int Seconds = 30)
{
	return WaitForLogUntil(
	    Path, [Line](const std::string& Log) { return Log.find(Line) != std::string::npos; }, Seconds);
}

// Sends SIGTERM to Pid and reaps it; its wait status, or -1.
inline int StopKorrin(pid_t Pid)
{
	kill(Pid, SIGTERM);
	int Status = 0;
	return waitpid(Pid, &Status, 0) == Pid ? Status : -1;
}
// Waits up to Seconds for Pid to end by itself, then ends it with SIGKILL;
// its wait status (-1 when it had to be killed or could not be reaped).
inline int WaitForExit(pid_t Pid, int Seconds = 60)
{
	int Status = 0;
	for (int i = 0; i < Seconds * 10; i++)
	{
		const pid_t Done = waitpid(Pid, &Status, WNOHANG);
		if (Done == Pid)
			return Status;
		if (Done < 0)
			return -1;
		usleep(100000);
	}
	kill(Pid, SIGKILL);
	waitpid(Pid, &Status, 0);
	return -1;
}

// A test that runs the dedicated server on one of the test maps in its own
// root and reads what the run logged: RunServer leaves the server's wait
// status and its log as it stood once the server had ended.
class FServerRunTest : public FProgramRunTest
{
protected:
	int Status = -1;
	std::string Log;

	// Starts the server on Map (with the switches Options after it), waits
	// (up to 30 seconds) for First in its log, then reads the log every
	// tenth of a second until Done holds of it, a fatal line shows or
	// Seconds more have passed; ends the server with SIGTERM and reads the
	// log once more. With "FIXEDFPS=<n>" among Options the game's clock
	// advances by the same step every tick however busy the machine is.
	template <class FLogDone>
	void RunServer(const char* Map, const char* First, int Seconds, FLogDone Done,
	               const std::vector<std::string>& Options = {})
	{
		std::vector<std::string> Args = {"SERVER", Map};
		Args.insert(Args.end(), Options.begin(), Options.end());
		const pid_t Pid = ZrKorrin::Spawn(Root, Args);
		ASSERT_GT(Pid, 0);
		WaitForLog(LogPath(), First);
		WaitForLogUntil(LogPath(), Done, Seconds);
		Status = StopKorrin(Pid);
		Log = ReadFile(LogPath());
	}
};

// A position a log line gives ("<What> at X,Y,Z<Rest>").
struct FLoggedSpot
{
	float X = 0, Y = 0, Z = 0;
	std::string Rest; // the rest of the line
};

// Every "<What> at X,Y,Z<Rest>" of the log, in order.
inline std::vector<FLoggedSpot> SpotsOf(const std::string& Log, const std::string& What)
{
	std::vector<FLoggedSpot> Out;
	const std::string Key = What + " at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		FLoggedSpot S;
		int Used = 0;
		if (sscanf(Log.c_str() + At + Key.size(), "%f,%f,%f%n", &S.X, &S.Y, &S.Z, &Used) == 3)
		{
			const size_t From = At + Key.size() + Used;
			const size_t End = Log.find('\n', From);
			S.Rest = Log.substr(From, End == std::string::npos ? std::string::npos : End - From);
			Out.push_back(S);
		}
	}
	return Out;
}

// The spots of one tagged pawn: lines whose rest starts with " <Tag>".
inline std::vector<FLoggedSpot> SpotsOfPawn(const std::string& Log, const std::string& What, const std::string& Tag)
{
	std::vector<FLoggedSpot> Out;
	for (const FLoggedSpot& S : SpotsOf(Log, What))
		if (S.Rest == " " + Tag || S.Rest.rfind(" " + Tag + " ", 0) == 0)
			Out.push_back(S);
	return Out;
}
} // namespace ZrProgramRun
