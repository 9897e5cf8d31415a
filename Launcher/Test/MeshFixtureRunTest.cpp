// The MeshFixture map run by the real program: as a dedicated server its
// tracer hits the figure's chest box, the copy's cylinder (also where the
// copy's bones do not reach), and passes the box figure with an extent, and
// SIGTERM stops it cleanly; in a window
// under a virtual X server (Xvfb with Mesa), played with FixtureRoom's game
// from the kit room's start, its unlit figure and flag show their flat
// colours in the frame.
// The window test is skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "ProgramRun.h"
#include "XvfbScreen.h"

#include "MeshFixtureLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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
// The tracer's line for Label: "TestTracer <Label> hit <Tag> at X,Y,Z
// normal X,Y,Z"; false when the log has none.
struct FTracerHit
{
	std::string Tag;
	float At[3] = {0, 0, 0};
	float Normal[3] = {0, 0, 0};
};

bool TracerHit(const std::string& Log, const std::string& Label, FTracerHit& Out)
{
	const std::string Key = "TestTracer " + Label + " hit ";
	const size_t At = Log.find(Key);
	if (At == std::string::npos)
		return false;
	const size_t TagEnd = Log.find(' ', At + Key.size());
	if (TagEnd == std::string::npos)
		return false;
	Out.Tag = Log.substr(At + Key.size(), TagEnd - At - Key.size());
	return sscanf(Log.c_str() + TagEnd, " at %f,%f,%f normal %f,%f,%f", &Out.At[0], &Out.At[1], &Out.At[2],
	              &Out.Normal[0], &Out.Normal[1], &Out.Normal[2]) == 6;
}

void ExpectHit(const FTracerHit& Hit, const char* Tag, const float (&At)[3], const float (&Normal)[3])
{
	EXPECT_EQ(Hit.Tag, Tag);
	for (int a = 0; a < 3; a++)
	{
		EXPECT_NEAR(Hit.At[a], At[a], 0.5f) << Tag << " axis " << a;
		EXPECT_NEAR(Hit.Normal[a], Normal[a], 0.5f) << Tag << " axis " << a;
	}
}
} // namespace

TEST_F(MeshFixtureRun, TheServerRunsTheMapAndStops)
{
	using namespace ZrProgramRun;
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "MeshFixture"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestTracer Extent hit");
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << "\n" << Log;
	EXPECT_NE(Log.find("TestGame InitGame"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Error: "), std::string::npos) << Log;

	// The traces run along Y at the figures' X and chest height. A reported
	// point lies just before the surface along the trace: half a unit for a
	// model's face, a thousandth of the trace for a cylinder.
	const float X = MESHFIX_FIGURE.X, Z = MESHFIX_FIGURE.Z + MESHFIX_CHEST_HEIGHT;
	const float Length = MESHFIX_TRACE_HIGH_Y - MESHFIX_TRACE_LOW_Y;
	const float CylinderPullBack = 0.001f * Length;
	FTracerHit Box, Cylinder, Extent, Side;
	ASSERT_TRUE(TracerHit(Log, "Box", Box)) << Log;
	ASSERT_TRUE(TracerHit(Log, "Cylinder", Cylinder)) << Log;
	ASSERT_TRUE(TracerHit(Log, "Extent", Extent)) << Log;
	ASSERT_TRUE(TracerHit(Log, "Side", Side)) << Log;
	// Without extent from -Y: the box figure's chest box, on its -Y face
	// (the figure is turned half round, and the box is as wide each way).
	ExpectHit(Box, "MeshFigure", {X, MESHFIX_FIGURE.Y - MESHFIX_CHEST_HALF_WIDTH - 0.5f, Z}, {0, -1, 0});
	// Without extent from +Y: the copy's cylinder.
	ExpectHit(Cylinder, "MeshCylinderFigure",
	          {X, MESHFIX_CYLINDER_FIGURE.Y + MESHFIX_CYLINDER_RADIUS + CylinderPullBack, Z}, {0, 1, 0});
	// With extent from -Y: past the box figure (its boxes block zero-extent
	// traces only) to the copy's cylinder, grown by the extent.
	ExpectHit(Extent, "MeshCylinderFigure",
	          {X, MESHFIX_CYLINDER_FIGURE.Y - MESHFIX_CYLINDER_RADIUS - MESHFIX_TRACE_EXTENT - CylinderPullBack, Z},
	          {0, -1, 0});
	// Off to the side: the copy's cylinder where the bones' box does not
	// reach (the copy is filed in the level by its cylinder).
	const float R = MESHFIX_CYLINDER_RADIUS, Off = MESHFIX_SIDE_X;
	const float Across = std::sqrt(R * R - Off * Off);
	ExpectHit(Side, "MeshCylinderFigure", {X + Off, MESHFIX_CYLINDER_FIGURE.Y + Across + CylinderPullBack, Z},
	          {Off / R, Across / R, 0});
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
