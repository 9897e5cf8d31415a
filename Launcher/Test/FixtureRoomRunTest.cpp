// The FixtureRoom map on the real dedicated server: it loads with its game,
// logs no error and SIGTERM ends the server with status 0. A server draws
// nothing, so the level's render data are never built there. The figure
// standing in the room comes with its skeletal mesh, whose stored levels
// and animation links load as they are.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

TEST_F(FixtureRoomRun, TheFiguresMeshLoadsWithTheMap)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "ServerReadsStdin", "True"}}));
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	const pid_t Pid = ZrKorrin::Spawn(Root, {"SERVER", "FixtureRoom"}, ZR_KORRIN_EXE, Pipe[0]);
	close(Pipe[0]);
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestGame InitGame");
	const std::string Ask = "OBJ LIST CLASS=SkeletalMesh\n";
	EXPECT_EQ(write(Pipe[1], Ask.data(), Ask.size()), ssize_t(Ask.size()));
	Log = WaitForLog(LogPath(), "SkeletalMesh Figure.Figure");
	const int Status = StopKorrin(Pid);
	close(Pipe[1]);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("SkeletalMesh Figure.Figure"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Unable to match"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Postload-generating"), std::string::npos) << Log;
}
