// The MeshFixture map run by the real program: as a dedicated server it
// loads and stops cleanly; in a window under a virtual X server (Xvfb with
// Mesa), played with FixtureRoom's game from the kit room's start, its
// unlit figure and flag show their flat colours in the frame.
// The window test is skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "ProgramRun.h"
#include "XvfbScreen.h"

#include "MeshFixtureLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
class MeshFixtureRun : public ZrProgramRun::FProgramRunTest
{
};

class MeshFixtureView : public ZrXvfb::FXvfbRunTest
{
};

// Pixels of the frame within Tol of a colour in every channel.
int CountColour(const std::vector<BYTE>& Frame, const BYTE (&C)[3], int Tol)
{
	int N = 0;
	for (size_t p = 0; p + 2 < Frame.size(); p += 3)
		if (std::abs(Frame[p] - C[0]) <= Tol && std::abs(Frame[p + 1] - C[1]) <= Tol &&
		    std::abs(Frame[p + 2] - C[2]) <= Tol)
			N++;
	return N;
}
} // namespace

TEST_F(MeshFixtureRun, TheServerRunsTheMapAndStops)
{
	using namespace ZrProgramRun;
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "MeshFixture"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestGame InitGame");
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("TestGame InitGame"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;
}

TEST_F(MeshFixtureView, TheFigureAndTheFlagShowTheirColours)
{
	std::vector<BYTE> Frame;
	std::string Log;
	// FixtureRoom's game: the start's view, logged, and no HUD over it.
	RunUntil({"MeshFixture?Game=FixtureRoom.FixtureGame", "-windowed"}, "FixtureGame view Start at", 3, Frame, Log);
	EXPECT_NE(Log.find("FixtureGame view Start at -256,-256,-128 yaw 0"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_EQ(Frame.size(), size_t(640 * 480 * 3));
	// The colours are found nowhere else in the map: every pixel of them
	// is the meshes'.
	const int Body = CountColour(Frame, GMeshFixtureFigureSkins[0], 3);
	const int Head = CountColour(Frame, GMeshFixtureFigureSkins[1], 3);
	const int Flag0 = CountColour(Frame, GMeshFixtureFlagColors[0], 3);
	const int Flag1 = CountColour(Frame, GMeshFixtureFlagColors[1], 3);
	EXPECT_GT(Body, 200) << Body;
	EXPECT_GT(Head, 20) << Head;
	EXPECT_GT(Flag0, 200) << Flag0;
	EXPECT_GT(Flag1, 50) << Flag1;
}
