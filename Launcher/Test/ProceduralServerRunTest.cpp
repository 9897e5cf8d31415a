// The ProceduralFixture map on the real dedicated server: the map, its
// procedural textures and the Fire package load with no critical line (no
// client ticks the textures there), and SIGTERM ends the server with status
// 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZrProgramRun;

namespace
{
class ProceduralServerRun : public FProgramRunTest
{
};
} // namespace

TEST_F(ProceduralServerRun, TheDedicatedServerLoadsTheFixture)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "ProceduralFixture"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "up for play");
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_NE(Log.find("Bringing Level ProceduralFixture.MyLevel up for play"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("is refused"), std::string::npos) << Log;
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}
