// A saved game loaded at start-up ("?load=" on the real program): the saved
// level plays, its hub-stack files become the working ones and stale working
// files above its depth go, up to the first one missing.
#include "KorrinProcess.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ZrProgramRun;

namespace
{
class SavedGameLoadTest : public FProgramRunTest
{
protected:
	std::string SaveDir() const { return Root + "/xdg/zarnak-korrin/Save"; }
	bool Write(const std::string& Name, const std::string& Bytes)
	{
		std::ofstream Out(SaveDir() + "/" + Name, std::ios::binary);
		Out << Bytes;
		return bool(Out);
	}
};
} // namespace

TEST_F(SavedGameLoadTest, SlotThreeRestoresItsHubStack)
{
	const std::string Exe = ZR_KORRIN_EXE;
	const std::string Maps = Exe.substr(0, Exe.rfind('/')) + "/../Maps";
	const std::string Hub = ReadFile(Maps + "/HubSlot.krv");
	const std::string Map = ReadFile(Maps + "/TestMap.krv");
	ASSERT_FALSE(Hub.empty());
	ASSERT_EQ(system(("mkdir -p '" + SaveDir() + "'").c_str()), 0);
	// Two hub files kept with slot 3 (the saved level is two deep), a
	// stale working file 2, none at 3, and a 4 beyond the gap.
	ASSERT_TRUE(Write("Save3.qsa", Hub));
	ASSERT_TRUE(Write("Save3-0.qsa", Map + "0"));
	ASSERT_TRUE(Write("Save3-1.qsa", Map + "1"));
	ASSERT_TRUE(Write("Game2.qsa", "stale"));
	ASSERT_TRUE(Write("Game4.qsa", "beyond"));
	// Under the old pattern slot 3, hub 1 and slot 31 named the same file.
	ASSERT_TRUE(Write("Save31.qsa", "another slot"));

	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "?load=3"});
	ASSERT_GT(Pid, 0);
	const std::string Log = WaitForLog(LogPath(), "Game engine initialized");
	StopKorrin(Pid);
	ASSERT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_TRUE(ReadFile(SaveDir() + "/Game0.qsa") == Map + "0") << Log;
	EXPECT_TRUE(ReadFile(SaveDir() + "/Game1.qsa") == Map + "1");
	EXPECT_FALSE(Exists(SaveDir() + "/Game2.qsa"));
	EXPECT_EQ(ReadFile(SaveDir() + "/Game4.qsa"), "beyond");
	EXPECT_EQ(ReadFile(SaveDir() + "/Save31.qsa"), "another slot");
}
