// The content cache on the real dedicated server, in a fresh home with no
// cache file anywhere: the test game's TestCacheLister (a server actor
// here) lists the cached maps and game types at PostBeginPlay. The first
// run exports the TG maps and the test game into the per-user System
// folder; the next reads those files and loads nothing; a map that
// appears in the per-user Maps folder is listed and, once deleted, loses
// its record and file; a TG map without a game type of its own gets the
// cached game type of its prefix.
#include "ProgramRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ZrProgramRun;

namespace
{
std::vector<std::string> LinesOf(const std::string& Text)
{
	std::vector<std::string> Out;
	size_t At = 0;
	while (At < Text.size())
	{
		const size_t End = Text.find('\n', At);
		Out.push_back(Text.substr(At, End == std::string::npos ? std::string::npos : End - At));
		if (End == std::string::npos)
			break;
		At = End + 1;
	}
	return Out;
}

// The lister's lines ("TestCacheLister Map TG-CacheRoom", ...), in order.
std::vector<std::string> ListerLines(const std::string& Log)
{
	std::vector<std::string> Out;
	for (const std::string& L : LinesOf(Log))
		if (L.rfind("ScriptLog: TestCacheLister ", 0) == 0)
			Out.push_back(L.substr(11));
	return Out;
}

int LinesStarting(const std::string& Text, const std::string& Head)
{
	int N = 0;
	for (const std::string& L : LinesOf(Text))
		if (L.rfind(Head, 0) == 0)
			N++;
	return N;
}

using ZrTest::HasLine;

// The ".qcl" files of a folder.
std::vector<std::string> CacheFiles(const std::string& Dir)
{
	std::vector<std::string> Out;
	if (DIR* D = opendir(Dir.c_str()))
	{
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".qcl") == 0)
				Out.push_back(Name);
		}
		closedir(D);
	}
	return Out;
}

class ContentCacheRun : public FProgramRunTest
{
protected:
	std::string UserSystem() const { return Root + "/xdg/zarnak-korrin/System/"; }
	std::string UserMaps() const { return Root + "/xdg/zarnak-korrin/Maps/"; }

	void SetUp() override
	{
		FProgramRunTest::SetUp();
		const int Port = ZrKorrin::ServerPort(0);
		ASSERT_GT(Port, 0);
		ASSERT_TRUE(ZrKorrin::WriteUserIni(
		    Root, {{"URL", "Port", std::to_string(Port)},
		           {"Engine.GameEngine", "ServerActors", "TestGame.TestCacheLister"}}));
	}

	// One server run on Map until the lister has logged its game types
	// (or a time limit); its log.
	std::string Serve(const char* Map)
	{
		// Each run's own log: the lines of the last run must not answer.
		unlink(LogPath().c_str());
		const pid_t Pid = SpawnKorrin(Root, {"SERVER", Map});
		EXPECT_GT(Pid, 0);
		if (Pid <= 0)
			return std::string();
		// The lister logs during start-up; a signal then would end the
		// program before its exit path.
		WaitForLog(LogPath(), "TestCacheLister Game ");
		WaitForLog(LogPath(), "Game engine initialized");
		const int Status = StopKorrin(Pid);
		EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
		const std::string Log = ReadFile(LogPath());
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		return Log;
	}
};
} // namespace

TEST_F(ContentCacheRun, TheFirstRunExportsAndTheNextReadsTheFiles)
{
	EXPECT_TRUE(CacheFiles(ZR_SYSTEM_DIR).empty());
	const std::string First = Serve("TestMap");
	const std::vector<std::string> Listed = ListerLines(First);
	EXPECT_TRUE(HasLine(Listed, "TestCacheLister Map TG-CacheRoom")) << First;
	EXPECT_TRUE(HasLine(Listed, "TestCacheLister Map TG-Extra")) << First;
	EXPECT_TRUE(HasLine(Listed, "TestCacheLister Game TestGame.TestGame")) << First;
	EXPECT_NE(First.find("Exporting TG-CacheRoom.....Successful!"), std::string::npos) << First;

	// The standard content's file: one line per record, the title's quote
	// and backslash escaped and its line break a blank, so no record of
	// its own; the test game's mutator, weapon and both crosshairs beside
	// its game type.
	const std::string Records = ReadFile(UserSystem() + "CacheRecords.qcl");
	EXPECT_EQ(LinesStarting(Records, "Map="), 1) << Records;
	EXPECT_NE(Records.find("Map=(MapName=\"TG-CacheRoom\",Acronym=TG,PlayerCountMin=2,PlayerCountMax=8"),
	          std::string::npos)
	    << Records;
	EXPECT_NE(Records.find("FallbackName=\"Cache \\\"Room\\\" \\\\ one Game=(ClassName=Evil.Game)\")"),
	          std::string::npos)
	    << Records;
	EXPECT_EQ(LinesStarting(Records, "Game="), 1) << Records;
	EXPECT_EQ(LinesStarting(Records, "Game=(ClassName=TestGame.TestGame,"), 1) << Records;
	EXPECT_EQ(LinesStarting(Records, "Mutator=(ClassName=TestGame.TestMutator,"), 1) << Records;
	EXPECT_EQ(LinesStarting(Records, "Weapon=(ClassName=TestGame.TestWeapon,"), 1) << Records;
	EXPECT_EQ(LinesStarting(Records, "Crosshair=(FriendlyName=\"Dot\",CrosshairTexture=TestGame.CrosshairDot,"), 1)
	    << Records;
	EXPECT_EQ(LinesStarting(Records, "Crosshair=(FriendlyName=\"Ring\",CrosshairTexture=TestGame.CrosshairRing,"), 1)
	    << Records;
	EXPECT_EQ(Records.find("\nGame=(ClassName=Evil"), std::string::npos) << Records;
	// The map that is not standard content has a file of its own.
	const std::string Extra = ReadFile(UserSystem() + "TG-Extra.qcl");
	EXPECT_EQ(LinesStarting(Extra, "Map=(MapName=\"TG-Extra\""), 1) << Extra;
	// Its title is the one of its localisation file (TG-Extra.int).
	EXPECT_NE(Extra.find("FallbackName=\"Extra Localised\""), std::string::npos) << Extra;
	EXPECT_TRUE(CacheFiles(ZR_SYSTEM_DIR).empty());

	// The next process reads the same records from the files, in the same
	// order, and loads nothing to write them.
	const std::string Second = Serve("TestMap");
	EXPECT_EQ(ListerLines(Second), Listed) << Second;
	EXPECT_EQ(Second.find("Log: Exporting "), std::string::npos) << Second;
	EXPECT_EQ(Second.find(" exported successfully: "), std::string::npos) << Second;
	EXPECT_EQ(Second.find("Progress: "), std::string::npos) << Second;
	for (const std::string& L : LinesOf(Second))
		if (L.find("TG-") != std::string::npos)
		{
			EXPECT_EQ(L.rfind("ScriptLog: TestCacheLister Map TG-", 0), 0u) << L;
		}
	EXPECT_EQ(ReadFile(UserSystem() + "CacheRecords.qcl"), Records);
}

TEST_F(ContentCacheRun, AMapOfThePerUserFolderComesAndGoes)
{
	ASSERT_EQ(system(("mkdir -p '" + UserMaps() + "' && cp '" ZR_SYSTEM_DIR "/../Maps/TG-Extra.krv' '" + UserMaps() +
	                  "TG-Copy.krv'")
	                     .c_str()),
	          0);
	const std::string First = Serve("TestMap");
	EXPECT_TRUE(HasLine(ListerLines(First), "TestCacheLister Map TG-Copy")) << First;
	EXPECT_NE(ReadFile(UserSystem() + "TG-Copy.qcl").find("MapName=\"TG-Copy\""), std::string::npos);

	ASSERT_EQ(unlink((UserMaps() + "TG-Copy.krv").c_str()), 0);
	const std::string Second = Serve("TestMap");
	const std::vector<std::string> Listed = ListerLines(Second);
	EXPECT_FALSE(HasLine(Listed, "TestCacheLister Map TG-Copy")) << Second;
	EXPECT_TRUE(HasLine(Listed, "TestCacheLister Map TG-Extra")) << Second;
	EXPECT_FALSE(Exists(UserSystem() + "TG-Copy.qcl"));
}

TEST_F(ContentCacheRun, ATGMapGetsTheCachedGameTypeOfItsPrefix)
{
	const std::string Log = Serve("TG-CacheRoom");
	EXPECT_NE(Log.find("Set default game type to TestGame.TestGame"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Game class is 'TestGame'"), std::string::npos) << Log;
}
