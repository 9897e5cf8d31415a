// The rigid-body debug lines drawn by the real program under a virtual X
// server: RigidFixture played from its start (looking north across the room
// at the ramp, the ball's way, the door, the hovering crate and the stack;
// FixtureRoom's game, whose HUD draws nothing over the view) with the
// console's "KDRAW COLLISION"
// and "KDRAW JOINTS" shows the bodies' boxes (green awake, blue asleep) and
// the hinge's lines (orange) in the frame; without them none of those
// colours appears. Skipped when Xvfb is not on PATH.
#include "KorrinProcess.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace ZrXvfb;

namespace
{
struct FLineColours
{
	int Bodies = 0;
	int Joints = 0;
};

// The pixels of the body lines' colours (0, 255, 128 awake; 0, 96, 255
// asleep) and of the joint lines' (255, 64, 0), within a small tolerance.
FLineColours CountLineColours(const std::vector<BYTE>& Frame)
{
	auto Near = [](const BYTE* P, int R, int G, int B)
	{ return std::abs(P[0] - R) <= 24 && std::abs(P[1] - G) <= 24 && std::abs(P[2] - B) <= 24; };
	FLineColours Out;
	for (size_t i = 0; i + 2 < Frame.size(); i += 3)
	{
		const BYTE* P = &Frame[i];
		Out.Bodies += Near(P, 0, 255, 128) || Near(P, 0, 96, 255);
		Out.Joints += Near(P, 255, 64, 0);
	}
	return Out;
}

class RigidFixtureView : public FXvfbRunTest
{
protected:
	// Plays the map (with the console lines of Exec first, when any) until
	// the bodies have logged for a while and Check (frame, log) holds on two
	// frames a second apart (at most 15 s); the log.
	template <typename FCheckView>
	void Run(const std::vector<std::string>& Exec, FCheckView Check, std::string& Log)
	{
		std::vector<std::string> Args = {"RigidFixture?Game=FixtureRoom.FixtureGame", "-windowed"};
		if (!Exec.empty())
		{
			// A command file is a bare name: the per-user System folder's.
			ASSERT_EQ(system(("mkdir -p '" + ZrKorrin::UserDir(Root) + "'").c_str()), 0);
			std::ofstream Out(ZrKorrin::UserDir(Root) + "kdraw.txt");
			for (const std::string& Line : Exec)
				Out << Line << "\n";
			Args.push_back("EXEC=kdraw.txt");
		}
		// A few seconds of play: the bodies have logged and frames have been
		// drawn.
		RunUntilHolds(Args, "RigidFixtureBody Timer at", 3, 15, Check, Log);
	}
};
} // namespace

TEST_F(RigidFixtureView, TheConsoleSwitchesDrawTheBodiesAndTheHinge)
{
	std::string PlainLog, DrawnLog;
	const auto CheckPlain = [](const std::vector<BYTE>& Plain, const std::string& Log)
	{
		ASSERT_EQ(Plain.size(), size_t(640 * 480 * 3)) << Log;
		const FLineColours None = CountLineColours(Plain);
		EXPECT_EQ(None.Bodies, 0);
		EXPECT_EQ(None.Joints, 0);
	};
	Run({}, CheckPlain, PlainLog);
	EXPECT_EQ(PlainLog.find("Critical: "), std::string::npos) << PlainLog;

	const auto CheckDrawn = [](const std::vector<BYTE>& Drawn, const std::string& Log)
	{
		ASSERT_EQ(Drawn.size(), size_t(640 * 480 * 3)) << Log;
		const FLineColours Lines = CountLineColours(Drawn);
		// The crates', the door's, the ball's and the hovering crate's boxes:
		// hundreds of pixels; the hinge's cross and axes: a few dozen.
		EXPECT_GT(Lines.Bodies, 100);
		EXPECT_GT(Lines.Joints, 10);
	};
	Run({"KDRAW COLLISION", "KDRAW JOINTS"}, CheckDrawn, DrawnLog);
	EXPECT_EQ(DrawnLog.find("Critical: "), std::string::npos) << DrawnLog;
	EXPECT_NE(DrawnLog.find("KDRAW COLLISION on"), std::string::npos) << DrawnLog;
	EXPECT_NE(DrawnLog.find("KDRAW JOINTS on"), std::string::npos) << DrawnLog;
}
