// The FixtureRoom map on the real dedicated server: it loads with its game,
// logs no error and SIGTERM ends the server with status 0. A server draws
// nothing, so the level's render data are never built there.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZrProgramRun;

namespace
{
class FixtureRoomRun : public FProgramRunTest
{
};
} // namespace

TEST_F(FixtureRoomRun, TheServerRunsTheMapAndStops)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "FixtureRoom"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestGame InitGame");
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("TestGame InitGame"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Static mesh batches"), std::string::npos) << Log;
}
