// Play info, the file log, the player records and the game statistics on
// the real dedicated server, in a fresh home: the test game's four server
// actors edit and save settings (a value with a line break must not forge
// an ini line), write two user logs, list the player records with a
// wrapped decoration text and name the map.
#include "ProgramRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ZrProgramRun;

namespace ZrPlayInfoRun
{
std::vector<std::string> IniLinesOf(const std::string& Text)
{
	std::vector<std::string> Out;
	size_t At = 0;
	while (At < Text.size())
	{
		size_t End = Text.find('\n', At);
		if (End == std::string::npos)
			End = Text.size();
		std::string L = Text.substr(At, End - At);
		if (!L.empty() && L.back() == '\r')
			L.pop_back();
		Out.push_back(L);
		At = End + 1;
	}
	return Out;
}

// The ScriptLog lines starting with Head, without the event name.
std::vector<std::string> ScriptLines(const std::string& Log, const std::string& Head)
{
	std::vector<std::string> Out;
	for (const std::string& L : IniLinesOf(Log))
		if (L.rfind("ScriptLog: " + Head, 0) == 0)
			Out.push_back(L.substr(11));
	return Out;
}

bool Holds(const std::vector<std::string>& Lines, const std::string& Line)
{
	for (const std::string& L : Lines)
		if (L == Line)
			return true;
	return false;
}

// The lines of an ini section.
std::vector<std::string> SectionOf(const std::string& Ini, const std::string& Section)
{
	std::vector<std::string> Out;
	bool In = false;
	for (const std::string& L : IniLinesOf(Ini))
	{
		if (!L.empty() && L[0] == '[')
			In = L == "[" + Section + "]";
		else if (In)
			Out.push_back(L);
	}
	return Out;
}

class PlayInfoRun : public FProgramRunTest
{
protected:
	std::string UserDir() const { return Root + "/xdg/zarnak-korrin/"; }

	void SetUp() override
	{
		FProgramRunTest::SetUp();
		const int Port = ZrKorrin::ServerPort(0);
		ASSERT_GT(Port, 0);
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"URL", "Port", std::to_string(Port)},
		                                          {"Engine.GameEngine", "ServerActors", "TestGame.TestPlayInfoUser"}}));
		// The other three actors join the list.
		const std::string Ini = UserDir() + "System/Korrin.ini";
		std::string Text = ReadFile(Ini);
		const size_t At = Text.find("ServerActors=TestGame.TestPlayInfoUser\n");
		ASSERT_NE(At, std::string::npos);
		Text.insert(At, "ServerActors=TestGame.TestFileLogger\nServerActors=TestGame.TestPlayerLister\n"
		                "ServerActors=TestGame.TestGameStats\n");
		std::ofstream(Ini, std::ios::binary | std::ios::trunc) << Text;
	}

	// One server run on TestMap; Check runs while it serves. Its log.
	template <class F> std::string Serve(F Check)
	{
		unlink(LogPath().c_str());
		const pid_t Pid = SpawnKorrin(Root, {"SERVER", "TestMap"});
		EXPECT_GT(Pid, 0);
		if (Pid <= 0)
			return std::string();
		WaitForLog(LogPath(), "TestGameStats map ");
		WaitForLog(LogPath(), "Game engine initialized");
		Check();
		const int Status = StopKorrin(Pid);
		EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
		return ReadFile(LogPath());
	}
};
} // namespace ZrPlayInfoRun

using ZrPlayInfoRun::PlayInfoRun;

TEST_F(PlayInfoRun, SettingsLogsRecordsAndTheMapOnTheServer)
{
	using namespace ZrPlayInfoRun;
	const std::string UserLogs = UserDir() + "UserLogs/";
	std::string FirstLog;
	const std::string Log = Serve(
	    [&]()
	    {
		    // The first log was finished when the second opened.
		    FirstLog = ReadFile(UserLogs + "___Stats_x_y.log");
	    });
	EXPECT_EQ(Log.find("VERIFY:"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;

	const std::vector<std::string> User = ScriptLines(Log, "TestPlayInfoUser ");
	EXPECT_TRUE(Holds(User, "TestPlayInfoUser start TestSettings.Speed=10")) << Log;
	EXPECT_TRUE(Holds(User, "TestPlayInfoUser start TestSettings.Motto=hello")) << Log;
	EXPECT_TRUE(Holds(User, "TestPlayInfoUser TestSettings.Speed=100")) << Log;
	EXPECT_TRUE(Holds(User, "TestPlayInfoUser TestSettings.Motto=abcd")) << Log;
	EXPECT_TRUE(Holds(User, "TestPlayInfoUser failed StoreSetting for : Invalid Setting Index")) << Log;
	EXPECT_TRUE(Holds(ScriptLines(Log, "TestGameStats "), "TestGameStats map TestMap")) << Log;

	// The records in file order, the bare one with its defaults; the one
	// naming an absent species loads (a server lists no packages), the
	// "Player2" key adds nothing.
	const std::vector<std::string> Players = ScriptLines(Log, "TestPlayerLister player ");
	EXPECT_TRUE(Holds(Players, "TestPlayerLister player Ann XPlayers.Ann")) << Log;
	EXPECT_TRUE(Holds(Players, "TestPlayerLister player Player XPlayers.Default")) << Log;
	EXPECT_FALSE(Holds(Players, "TestPlayerLister player Nobody XPlayers.Default")) << Log;
	// A record without a portrait, or whose portrait does not load, has
	// the default picture.
	const std::vector<std::string> Portraits = ScriptLines(Log, "TestPlayerLister portrait ");
	EXPECT_TRUE(Holds(Portraits, "TestPlayerLister portrait Player PlayerPictures.cDefault")) << Log;
	EXPECT_TRUE(Holds(Portraits, "TestPlayerLister portrait Ann PlayerPictures.cDefault")) << Log;
	const std::vector<std::string> Deco = ScriptLines(Log, "TestPlayerLister deco ");
	EXPECT_GE(Deco.size(), 4u) << Log;
	for (const std::string& Row : Deco)
		EXPECT_LE(Row.size() - std::string("TestPlayerLister deco ").size(), 20u) << Row;
	if (!Deco.empty())
	{
		EXPECT_EQ(Deco[0], "TestPlayerLister deco A runner from the") << Log;
	}

	// The settings on disk, private, and no forged line.
	const std::string IniPath = UserDir() + "System/Korrin.ini";
	struct stat St = {};
	ASSERT_EQ(stat(IniPath.c_str(), &St), 0);
	EXPECT_EQ(St.st_mode & 0777, 0600u);
	const std::string Ini = ReadFile(IniPath);
	const std::vector<std::string> Settings = SectionOf(Ini, "TestGame.TestSettings");
	EXPECT_TRUE(Holds(Settings, "Speed=100")) << Ini;
	EXPECT_TRUE(Holds(Settings, "Motto=abcd")) << Ini;
	for (const std::string& L : IniLinesOf(Ini))
		EXPECT_NE(L.rfind("ServerActors=Evil", 0), 0u) << Ini;

	// The user logs: CR LF lines, 8-bit characters, 0x7F for the rest.
	EXPECT_EQ(FirstLog, std::string("plain\r\n\xE9 \x7F\r\n", 12));
	EXPECT_EQ(access((UserLogs + "second.log").c_str(), F_OK), 0);
	EXPECT_NE(access((UserLogs + "second.log.tmp").c_str(), F_OK), 0);
	EXPECT_NE(access((UserLogs + "___Stats_x_y.log.tmp").c_str(), F_OK), 0);

	// A second run starts from the saved settings.
	const std::string Again = Serve([]() {});
	EXPECT_TRUE(Holds(ScriptLines(Again, "TestPlayInfoUser "), "TestPlayInfoUser start TestSettings.Speed=100"))
	    << Again;
}
