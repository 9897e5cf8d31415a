// "open TestMap?Game=<class>" with a class that cannot be the game: the
// map load warns and takes its next choice, TestMap's own game type, and
// the level is played (the local player logged in). The five programs run
// side by side, each in a home of its own.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
class GameChoiceRun : public FProgramRunTest
{
};

// The log's text from the first line holding Text on ("" when none does).
std::string From(const std::string& Log, const std::string& Text)
{
	const size_t At = Log.find(Text);
	return At == std::string::npos ? std::string() : Log.substr(At);
}
} // namespace

TEST_F(GameChoiceRun, AClassThatCannotBeTheGameGivesAWarningAndThePlayedLevel)
{
	const struct
	{
		const char* Class;
		const char* Warning;
	} Cases[] = {
	    {"AbstractGame", "cannot be the game: it is abstract"},
	    {"NoDeleteGame", "cannot be the game: its actors are static or no-delete"},
	    {"StaticGame", "cannot be the game: its actors are static or no-delete"},
	    {"NotAGame", "Class GameChoice.NotAGame is not a subclass of Class Engine.GameInfo"},
	    {"VanishingGame", "did not last through its start-up"},
	};
	std::vector<pid_t> Pids;
	std::vector<std::string> Roots;
	for (const auto& C : Cases)
	{
		const std::string Home = Root + "/" + C.Class;
		Roots.push_back(Home);
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Home, ZrKorrin::TestStartSettings()));
		{
			std::ofstream Out(ZrKorrin::UserDir(Home) + "Choose.txt");
			Out << "open TestMap?Game=GameChoice." << C.Class << "\n";
		}
		const pid_t Pid = ZrKorrin::Spawn(Home, {"-NULLRENDER", "-log", "EXEC=Choose.txt"});
		ASSERT_GT(Pid, 0);
		Pids.push_back(Pid);
	}
	for (size_t i = 0; i < Pids.size(); i++)
	{
		SCOPED_TRACE(Cases[i].Class);
		const std::string Path = ZrKorrin::UserDir(Roots[i]) + "Korrin.log";
		const std::string Log = WaitForLogUntil(
		    Path,
		    [&](const std::string& Text)
		    {
			    const std::string After = From(From(Text, Cases[i].Warning), "Game class is 'TestGame'");
			    return After.find("TestPlayerController InitInputSystem") != std::string::npos;
		    },
		    90);
		const int Status = ZrKorrin::Stop(Pids[i]);
		EXPECT_EQ(Status, 0) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
		// The warning comes after the class was asked for, and the map's own
		// game type plays after it.
		const std::string Asked = From(Log, "Game=GameChoice." + std::string(Cases[i].Class));
		ASSERT_FALSE(Asked.empty()) << Log;
		const std::string Warned = From(Asked, Cases[i].Warning);
		ASSERT_FALSE(Warned.empty()) << Log;
		const std::string Played = From(Warned, "Game class is 'TestGame'");
		ASSERT_FALSE(Played.empty()) << Log;
		EXPECT_NE(Played.find("TestPlayerController InitInputSystem"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Login of Viewport"), std::string::npos) << Log;
	}
}
