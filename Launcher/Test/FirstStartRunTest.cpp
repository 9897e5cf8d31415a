// A new user's first start on the shipped ini files, in a fresh home with
// no display and no sound card: the client's log holds no line under the
// names Default.ini suppresses and stays short; UNSUPPRESS lets one of
// them through again at the next settings save and RESUPPRESS stops it;
// without a sound device the terminal shows none of alsa-lib's or OpenAL
// Soft's messages, the log says so once and the game goes on silent.
#include "ProgramRun.h"
#include "SoftwareGL.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
// The names Default.ini's [Core.System] suppresses.
const std::set<std::string> FirstStartSuppressed = {"DevAudio",   "DevBind", "DevCompile", "DevGarbage",    "DevKarma",
                                                    "DevKill",    "DevLoad", "DevMusic",   "DevNetTraffic", "DevPath",
                                                    "DevReplace", "DevSave", "DevSound"};

// The log's lines.
std::vector<std::string> FirstStartLines(const std::string& Log)
{
	std::vector<std::string> Lines;
	std::istringstream In(Log);
	for (std::string L; std::getline(In, L);)
		Lines.push_back(L);
	return Lines;
}

// The lines of Log after the first that holds Mark (none when no line does).
std::string FirstStartAfter(const std::string& Log, const std::string& Mark)
{
	const size_t At = Log.find(Mark);
	if (At == std::string::npos)
		return std::string();
	const size_t End = Log.find('\n', At);
	return End == std::string::npos ? std::string() : Log.substr(End + 1);
}

int FirstStartCount(const std::string& Text, const std::string& What)
{
	int N = 0;
	for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + What.size()))
		N++;
	return N;
}

class FirstStart : public FProgramRunTest
{
protected:
	// Starts the program with Args and the environment Env (added to the
	// test's home), its standard output and error into the file Out, its
	// standard input from StdinFd when that is not -1; its process id, or -1.
	pid_t Start(const std::vector<std::string>& Args, const std::vector<std::string>& Env, const std::string& Out,
	            int StdinFd = -1)
	{
		std::vector<std::string> Vars = {"HOME=" + Root + "/home", "XDG_DATA_HOME=" + Root + "/xdg",
		                                 "SDL_VIDEODRIVER=dummy", ZrShaderCacheVar(), ZrRasterThreadsVar()};
		Vars.insert(Vars.end(), Env.begin(), Env.end());
		std::vector<std::string> Words = {ZR_KORRIN_EXE};
		Words.insert(Words.end(), Args.begin(), Args.end());
		std::vector<char*> Argv, Envp;
		for (std::string& W : Words)
			Argv.push_back(W.data());
		Argv.push_back(nullptr);
		for (std::string& V : Vars)
			Envp.push_back(V.data());
		Envp.push_back(nullptr);
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		posix_spawn_file_actions_adddup2(&Actions, 1, 2);
		if (StdinFd >= 0)
			posix_spawn_file_actions_adddup2(&Actions, StdinFd, 0);
		else
			posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
		pid_t Pid = -1;
		const int Rc = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
		posix_spawn_file_actions_destroy(&Actions);
		return Rc == 0 ? Pid : -1;
	}
	// Ends a running program with SIGTERM; its exit status, or -1 when it
	// ended by itself before, by a signal, or not within a minute.
	static int End(pid_t Pid)
	{
		int Status = 0;
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return -1;
		kill(Pid, SIGTERM);
		return WIFEXITED(Status = WaitForExit(Pid, 60)) ? WEXITSTATUS(Status) : -1;
	}
};
} // namespace

// Plain Korrin, as a new user starts it (Entry, then the start menus over
// FixtureRoom), on the shipped ini: no line under a suppressed name, and a
// log short enough to read.
TEST_F(FirstStart, TheClientsLogHoldsNoSuppressedName)
{
	const pid_t Pid = Start({"-NULLRENDER"}, {"ALSOFT_DRIVERS=null"}, Root + "/terminal.txt");
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "Startup time", 90);
	// The first frames and ticks of the map.
	usleep(1000000);
	EXPECT_EQ(End(Pid), 0) << Log;
	Log = ReadFile(LogPath());
	ASSERT_NE(Log.find("Browse: FixtureRoom"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	const std::vector<std::string> Lines = FirstStartLines(Log);
	for (const std::string& L : Lines)
		EXPECT_EQ(FirstStartSuppressed.count(L.substr(0, L.find(": "))), 0u) << L;
	std::cerr << "first client start: " << Lines.size() << " log lines\n";
	EXPECT_LT(Lines.size(), 200u) << Log;
}

// On a server's console (its standard input) UNSUPPRESS DevSave brings the
// settings saves' lines back for the next save (a SET of a configurable
// property), RESUPPRESS stops them again; DevNet, which names the bound
// port, was never suppressed.
TEST_F(FirstStart, UnsuppressBringsTheSettingsSaveLinesBack)
{
	signal(SIGPIPE, SIG_IGN);
	const int Port = ZrKorrin::ServerPort();
	ASSERT_GT(Port, 0);
	ASSERT_TRUE(ZrKorrin::WriteUserIni(
	    Root, {{"Engine.Engine", "ServerReadsStdin", "True"}, {"URL", "Port", std::to_string(Port)}}));
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	const pid_t Pid = Start({"SERVER", "TestMap", "-log", "PORT=" + std::to_string(Port)}, {"ALSOFT_DRIVERS=null"},
	                        Root + "/terminal.txt", Pipe[0]);
	close(Pipe[0]);
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "Game engine initialized", 90);
	ASSERT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
	EXPECT_NE(Log.find("DevNet: TcpNetDriver on port " + std::to_string(Port)), std::string::npos) << Log;
	// Each step: console lines, then the reply that shows they ran (the name
	// count after a SET, which replies nothing), and whether the save's
	// line follows the mark.
	const struct
	{
		const char* Lines;
		const char* Mark;
		bool Saved;
	} Steps[] = {
	    {"SET Engine.GameInfo MaxPlayers 9\nNAMECOUNT\n", "Name count is: ", false},
	    {"UNSUPPRESS DevSave\n", "DevSave no longer suppressed!", false},
	    {"SET Engine.GameInfo MaxPlayers 10\nNAMECOUNT\n", "Name count is: ", true},
	    {"RESUPPRESS DevSave\n", "DevSave is now suppressed!", false},
	    {"SET Engine.GameInfo MaxPlayers 11\nNAMECOUNT\n", "Name count is: ", false},
	};
	size_t Seen = 0;
	for (const auto& S : Steps)
	{
		SCOPED_TRACE(S.Lines);
		const std::string Text = S.Lines;
		ASSERT_EQ(write(Pipe[1], Text.data(), Text.size()), ssize_t(Text.size()));
		// The mark after everything the earlier steps logged.
		size_t At = std::string::npos;
		for (int i = 0; i < 300 && At == std::string::npos; i++)
		{
			Log = ReadFile(LogPath());
			At = Log.size() > Seen ? Log.find(S.Mark, Seen) : std::string::npos;
			if (At == std::string::npos)
				usleep(100000);
		}
		ASSERT_NE(At, std::string::npos) << Log;
		const std::string Step = Log.substr(Seen, At - Seen);
		EXPECT_EQ(Step.find("DevSave: Saving Engine.GameInfo configuration to") != std::string::npos, S.Saved) << Step;
		Seen = Log.find('\n', At);
		ASSERT_NE(Seen, std::string::npos);
	}
	EXPECT_EQ(End(Pid), 0) << Log;
	close(Pipe[1]);
	// The saves went to the user's ini all the same.
	EXPECT_NE(ReadFile(ZrKorrin::UserDir(Root) + "Korrin.ini").find("MaxPlayers=11"), std::string::npos);
	EXPECT_EQ(FirstStartAfter(ReadFile(LogPath()), "DevSave is now suppressed!").find("DevSave: "), std::string::npos);
}

// No sound device: OpenAL Soft's ALSA backend alone, configured for an ALSA
// device that does not exist. alsa-lib's messages and OpenAL Soft's own
// log stay off the terminal unless the user asks for OpenAL Soft's log
// (ALSOFT_LOGLEVEL); the log says "no OpenAL devices found" once and the
// client goes on silent.
TEST_F(FirstStart, WithoutASoundDeviceTheTerminalStaysQuiet)
{
	const std::string Conf = Root + "/alsoft.conf";
	{
		FILE* F = fopen(Conf.c_str(), "w");
		ASSERT_NE(F, nullptr);
		fputs("[general]\ndrivers=alsa\n[alsa]\ndevice=zr_missing_device\ncapture=zr_missing_device\n", F);
		fclose(F);
	}
	const struct
	{
		const char* LogLevel;
		bool OpenALSpeaks;
	} Cases[] = {{nullptr, false}, {"1", true}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.LogLevel ? C.LogLevel : "ALSOFT_LOGLEVEL unset");
		ASSERT_EQ(system(("rm -rf '" + Root + "/xdg'").c_str()), 0);
		std::vector<std::string> Env = {"ALSOFT_DRIVERS=alsa", "ALSOFT_CONF=" + Conf};
		if (C.LogLevel)
			Env.push_back(std::string("ALSOFT_LOGLEVEL=") + C.LogLevel);
		const std::string Terminal = Root + "/terminal.txt";
		const pid_t Pid = Start({"-NULLRENDER"}, Env, Terminal);
		ASSERT_GT(Pid, 0);
		std::string Log = WaitForLog(LogPath(), "Startup time", 90);
		usleep(500000);
		// Still running after its start: the silent game goes on until
		// it is told to end.
		EXPECT_EQ(End(Pid), 0) << Log;
		Log = ReadFile(LogPath());
		const std::string Out = ReadFile(Terminal);
		ASSERT_NE(Log.find("Startup time"), std::string::npos) << Log;
		EXPECT_EQ(FirstStartCount(Log, "ALAudio: no OpenAL devices found."), 1) << Log;
		EXPECT_EQ(FirstStartCount(Out, "ALSA lib"), 0) << Out;
		EXPECT_EQ(Out.find("AL lib: ") != std::string::npos, C.OpenALSpeaks) << Out;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	}
}
