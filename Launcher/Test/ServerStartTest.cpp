// The dedicated server's start-up from its command line, on the real
// program and the build's install tree: the start map when the command line
// names none, a start URL that is not valid, the cheat-protection switch, a
// missing package checksum database, and console lines on standard input.
#include "KorrinProcess.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <regex>

#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
std::vector<std::string> ListFiles(const std::string& Dir)
{
	std::vector<std::string> Out;
	if (DIR* D = opendir(Dir.c_str()))
	{
		while (dirent* E = readdir(D))
			if (E->d_name[0] != '.')
				Out.push_back(E->d_name);
		closedir(D);
	}
	return Out;
}
} // namespace

namespace
{
class ServerStartTest : public FProgramRunTest
{
protected:
	// Starts the program with Args (Exe: the build's by default), waits until
	// the server is up or the start fails, and ends it; the log. Status: how
	// it ended (the wait status).
	std::string Start(std::initializer_list<const char*> Args, int& Status, const std::string& Exe = ZR_KORRIN_EXE)
	{
		unlink(LogPath().c_str());
		const pid_t Pid = SpawnKorrin(Root, Args, Exe);
		if (Pid <= 0)
		{
			Status = -1;
			return std::string();
		}
		std::string Log = WaitForLog(LogPath(), "Game engine initialized");
		if (Log.find("Game engine initialized") != std::string::npos)
			Status = StopKorrin(Pid);
		else
			Status = WaitForExit(Pid);
		return ReadFile(LogPath());
	}
	static int Occurrences(const std::string& Log, const std::string& Text)
	{
		int N = 0;
		for (size_t At = Log.find(Text); At != std::string::npos; At = Log.find(Text, At + 1))
			N++;
		return N;
	}
};
} // namespace

// "SERVER" alone, a switch after it or a switch in its place: the command
// line names no map, and the server starts on the local map (the user's
// ini names TestMap.krv).
TEST_F(ServerStartTest, WithoutAMapTheServerStartsOnTheLocalMap)
{
	const std::vector<std::vector<const char*>> Cases = {{"SERVER"}, {"SERVER", "-log"}, {"-SERVER"}};
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, ZrKorrin::TestStartSettings()));
	for (const std::vector<const char*>& Args : Cases)
	{
		const std::string Name = Args.size() > 1 ? std::string(Args[0]) + " " + Args[1] : Args[0];
		SCOPED_TRACE(Name);
		int Status = 0;
		std::string Log;
		if (Args.size() == 1)
			Log = Start({Args[0]}, Status);
		else
			Log = Start({Args[0], Args[1]}, Status);
		EXPECT_NE(Log.find("LoadMap: TestMap"), std::string::npos) << Log;
		EXPECT_NE(Log.find("Bringing Level TestMap.MyLevel up for play"), std::string::npos) << Log;
		EXPECT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		ASSERT_TRUE(WIFEXITED(Status)) << Status;
		EXPECT_EQ(WEXITSTATUS(Status), 0);
	}
}

// A start URL that is not valid ends the program with the "InvalidUrl"
// text before any map loads.
TEST_F(ServerStartTest, AnInvalidStartUrlIsFatal)
{
	int Status = 0;
	const std::string Log = Start({"SERVER", "file:TestMap"}, Status);
	EXPECT_NE(Log.find("That address is not valid: file:TestMap"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("LoadMap: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Game engine initialized"), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 1);
}

// "-nocheat" switches cheat protection off, said once; the bare word is
// not the switch.
TEST_F(ServerStartTest, NoCheatSwitch)
{
	int Status = 0;
	std::string Log = Start({"SERVER", "TestMap", "-nocheat"}, Status);
	EXPECT_EQ(Occurrences(Log, "Cheat protection disabled"), 1) << Log;
	EXPECT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
	Log = Start({"SERVER", "TestMap", "nocheat"}, Status);
	EXPECT_EQ(Occurrences(Log, "Cheat protection disabled"), 0) << Log;
	EXPECT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
}

// Without "Packages.md5" in the install tree the start ends with the
// "FailedMD5Load" text.
TEST_F(ServerStartTest, AMissingChecksumDatabaseIsFatal)
{
	const std::string Install = Root + "/install";
	ASSERT_EQ(system(("mkdir -p '" + Install + "' && cp -r '" ZR_GAME_DIR "/System' '" ZR_GAME_DIR "/Maps' '" +
	                  Install + "/' && rm '" + Install + "/System/Packages.md5'")
	                     .c_str()),
	          0);
	int Status = 0;
	const std::string Log = Start({"SERVER", "TestMap"}, Status, Install + "/System/Korrin");
	EXPECT_NE(Log.find("Could not load the package checksum database"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Game engine initialized"), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 1);
}

// With ServerReadsStdin the server answers console lines written to its
// standard input (a line may arrive in pieces); EXIT ends it with status 0.
TEST_F(ServerStartTest, AnswersConsoleLinesOnStandardInput)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "ServerReadsStdin", "True"}}));
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	const pid_t Pid = ZrKorrin::Spawn(Root, {"SERVER", "TestMap", "-log"}, ZR_KORRIN_EXE, Pipe[0]);
	close(Pipe[0]);
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "Game engine initialized");
	if (Log.find("Game engine initialized") == std::string::npos)
	{
		close(Pipe[1]);
		StopKorrin(Pid);
		FAIL() << Log;
	}
	auto Send = [&](const std::string& Text)
	{ return write(Pipe[1], Text.data(), Text.size()) == ssize_t(Text.size()); };
	EXPECT_TRUE(Send("NAMECOUNT\r\nGETMAX"));
	usleep(200000);
	EXPECT_TRUE(Send("TICKRATE\n"));
	Log = WaitForLog(LogPath(), "Name count is: ");
	// The maximum tick rate comes after the name count, on a line of its own.
	const std::regex Rate("\\n(\\w+: )?[0-9]+\\.[0-9]{6}\\r?\\n");
	auto Answered = [&]
	{
		const size_t Count = Log.find("Name count is: ");
		return Count != std::string::npos && std::regex_search(Log.substr(Count), Rate);
	};
	for (int i = 0; i < 100 && !Answered(); i++)
	{
		usleep(100000);
		Log = ReadFile(LogPath());
	}
	EXPECT_NE(Log.find("ServerReadsStdin: Setting stdin non-blocking."), std::string::npos) << Log;
	EXPECT_TRUE(Answered()) << Log;
	EXPECT_TRUE(Send("EXIT\n"));
	const int Status = WaitForExit(Pid, 30);
	close(Pipe[1]);
	Log = ReadFile(LogPath());
	EXPECT_NE(Log.find("Closing by request"), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 0) << Log;
}

// DEMOREC on a dedicated server's console records into the per-user Demos
// folder until STOPDEMO; the folder part of a name becomes part of the
// file name. A second server refuses DEMOPLAY (playback is for clients)
// and still answers and exits cleanly.
TEST_F(ServerStartTest, RecordsAndPlaysADemoFromTheConsole)
{
	// A server that ends early must fail the test, not end it.
	signal(SIGPIPE, SIG_IGN);
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "ServerReadsStdin", "True"}}));
	auto Run = [&](const std::vector<std::pair<std::string, std::string>>& Steps) -> std::string
	{
		int Pipe[2];
		if (pipe2(Pipe, O_CLOEXEC) != 0)
			return "pipe failed";
		unlink(LogPath().c_str());
		const pid_t Pid = ZrKorrin::Spawn(Root, {"SERVER", "TestMap", "-log"}, ZR_KORRIN_EXE, Pipe[0]);
		close(Pipe[0]);
		if (Pid <= 0)
			return "spawn failed";
		std::string Log = WaitForLog(LogPath(), "Game engine initialized");
		for (const auto& Step : Steps)
		{
			const std::string Line = Step.first + "\n";
			EXPECT_EQ(write(Pipe[1], Line.data(), Line.size()), ssize_t(Line.size()));
			Log = WaitForLog(LogPath(), Step.second.c_str());
			EXPECT_NE(Log.find(Step.second), std::string::npos) << Step.first << "\n" << Log;
		}
		const std::string Exit = "EXIT\n";
		EXPECT_EQ(write(Pipe[1], Exit.data(), Exit.size()), ssize_t(Exit.size()));
		const int Status = WaitForExit(Pid, 30);
		close(Pipe[1]);
		Log = ReadFile(LogPath());
		EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
		return Log;
	};
	Run({{"DEMOREC ../escape", "Demo recording started to ../Demos/___escape.demox"},
	     {"STOPDEMO", "stopped at frame"},
	     {"DEMOREC procdemo", "Demo recording started to ../Demos/procdemo.demox"},
	     {"TICKRATE", "."},
	     {"STOPDEMO", "Demo ../Demos/procdemo.demox stopped at frame"}});
	const std::string File = Root + "/xdg/zarnak-korrin/Demos/procdemo.demox";
	const std::string Bytes = ReadFile(File);
	ASSERT_GT(Bytes.size(), 100u) << File;
	EXPECT_EQ(Bytes.substr(0, 16), "KORRIN DEMO FILE");
	EXPECT_EQ(ReadFile(Root + "/xdg/zarnak-korrin/escape.demox"), "");

	// Playback is for clients: a dedicated server refuses it and goes on.
	Run({{"DEMOPLAY procdemo?timedemo", "Demo playback failed: a dedicated server cannot play demos back"},
	     {"TICKRATE", "."}});

	// A client plays it as a time demo from a command file and, under
	// EXITAFTERDEMO, leaves the benchmark files and ends with status 0.
	const std::string User = Root + "/xdg/zarnak-korrin/";
	{
		std::ofstream Cmds(User + "System/timedemo.txt");
		Cmds << "DEMOPLAY procdemo?timedemo\n";
	}
	unlink(LogPath().c_str());
	const pid_t Client =
	    ZrKorrin::Spawn(Root, {"Entry", "-NULLRENDER", "-EXITAFTERDEMO", "-UPT", "EXEC=timedemo.txt"}, ZR_KORRIN_EXE);
	ASSERT_GT(Client, 0);
	const int Status = WaitForExit(Client, 120);
	const std::string Log = ReadFile(LogPath());
	ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	std::smatch Ended;
	ASSERT_TRUE(std::regex_search(Log, Ended, std::regex("ended: [0-9]+ frames in [0-9.]+ seconds \\(([0-9.]+) fps\\)")))
	    << Log;
	const std::string Fps = Ended[1];
	const std::string Bench = ReadFile(User + "Benchmark/benchmark.log");
	std::smatch Line;
	ASSERT_TRUE(std::regex_search(Bench, Line, std::regex("([0-9]+\\.[0-9]{6}) fps         rand\\[[0-9]+\\]\r\n$")))
	    << Bench;
	EXPECT_NEAR(std::stod(Line[1]), std::stod(Fps), 0.0015) << Bench;
	const std::string Dummy = ReadFile(User + "System/dummy.ben");
	EXPECT_NEAR(std::stod(Dummy.empty() ? "-1" : Dummy), std::stod(Fps), 0.0015);
	int Results = 0, Logs = 0;
	for (const std::string& F : ListFiles(User + "Benchmark/Results"))
		if (F.rfind("avgfps-", 0) == 0)
		{
			Results++;
			const std::string Text = ReadFile(User + "Benchmark/Results/" + F);
			EXPECT_NE(Text.find("EXEC=timedemo.txt\r\n\r\n"), std::string::npos) << Text;
			EXPECT_NE(Text.find(std::string(Line[0])), std::string::npos) << Text;
		}
	for (const std::string& F : ListFiles(User + "Benchmark/Logs"))
		Logs += F.rfind("korrin-", 0) == 0;
	EXPECT_EQ(Results, 1);
	EXPECT_EQ(Logs, 1);

	// Without EXITAFTERDEMO the same time demo writes no benchmark files and
	// the client stays.
	unlink(LogPath().c_str());
	const pid_t Stays = ZrKorrin::Spawn(Root, {"Entry", "-NULLRENDER", "-UPT", "EXEC=timedemo.txt"}, ZR_KORRIN_EXE);
	ASSERT_GT(Stays, 0);
	const std::string Played = WaitForLog(LogPath(), "procdemo.demox ended");
	EXPECT_NE(Played.find("procdemo.demox ended"), std::string::npos) << Played;
	usleep(500000);
	EXPECT_EQ(kill(Stays, 0), 0) << "the client left after the demo";
	StopKorrin(Stays);
	EXPECT_EQ(ListFiles(User + "Benchmark/Results").size(), 1u);
	EXPECT_EQ(ReadFile(User + "Benchmark/benchmark.log"), Bench);
}
