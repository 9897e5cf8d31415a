// The dedicated server's start-up from its command line, on the real
// program and the build's install tree: the start map when the command line
// names none, a start URL that is not valid, the cheat-protection switch and
// a missing package checksum database.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrProgramRun;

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
// line names no map, and the server starts on the local map (TestMap.krv).
TEST_F(ServerStartTest, WithoutAMapTheServerStartsOnTheLocalMap)
{
	const std::vector<std::vector<const char*>> Cases = {{"SERVER"}, {"SERVER", "-log"}, {"-SERVER"}};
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
