// The animation fixture on the real dedicated server with fixed steps of a
// twentieth of a second: the figure loops Walk (one AnimEnd per cycle),
// blends Wave over it from the spine, holds an attachment on its Weapon
// alias, plays Jump with its notifies in order and resumes after
// FinishAnim; the logged hand and weapon stand where the reference pose of
// the logged frames puts them; the root-motion figure walks 100 units; SIGTERM
// ends the server with status 0.
#include "AnimFixtureLayout.h"
#include "FigureOracle.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
std::vector<std::string> AnimScriptLines(const std::string& Log)
{
	std::vector<std::string> Out;
	std::istringstream In(Log);
	const std::string Prefix = "ScriptLog: ";
	for (std::string Line; std::getline(In, Line);)
		if (Line.rfind(Prefix, 0) == 0)
			Out.push_back(Line.substr(Prefix.size()));
	return Out;
}

// The index of the first line at or after From that starts with Head, or -1.
int FindLine(const std::vector<std::string>& Lines, const std::string& Head, size_t From = 0)
{
	for (size_t i = From; i < Lines.size(); i++)
		if (Lines[i].rfind(Head, 0) == 0)
			return int(i);
	return -1;
}

// One timer line: both channels' sequences and frames, the hand and the
// attachment.
struct FFramesLine
{
	char Seq0[32] = {}, Seq1[32] = {};
	double Frame0 = 0, Frame1 = 0;
	double Hand[3] = {}, Weapon[3] = {};
};
bool ParseFrames(const std::string& Line, FFramesLine& F)
{
	return std::sscanf(Line.c_str(), "TestAnimActor Frames %31s %lf %31s %lf Hand %lf,%lf,%lf Weapon %lf,%lf,%lf",
	                   F.Seq0, &F.Frame0, F.Seq1, &F.Frame1, &F.Hand[0], &F.Hand[1], &F.Hand[2], &F.Weapon[0],
	                   &F.Weapon[1], &F.Weapon[2]) == 10;
}

class AnimFixtureRun : public FProgramRunTest
{
};
} // namespace

TEST_F(AnimFixtureRun, TheFigureWalksWavesJumpsAndMovesOnTheServer)
{
	using namespace ZrFigureRef;
	const FFigureSource& S = Source();
	ASSERT_FALSE(S.Bones.empty());
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "AnimFixture", "FIXEDFPS=20"});
	ASSERT_GT(Pid, 0);
	// By then the root-motion figure's one-shot has long ended.
	WaitForLog(LogPath(), "TestAnimActor FinishAnim Jump");
	const int Status = StopKorrin(Pid);
	const std::string Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos);
	const std::vector<std::string> Lines = AnimScriptLines(Log);

	// Walk ends once per cycle until Jump: two full seconds before it.
	const int Started = FindLine(Lines, "TestAnimActor JumpStarted");
	ASSERT_GE(Started, 0) << Log;
	int WalkEnds = 0;
	for (int i = 0; i < Started; i++)
		WalkEnds += Lines[i].rfind("AnimEnd 0 Walk 1.000000", 0) == 0;
	EXPECT_EQ(WalkEnds, int(GAnimFixtureJumpAt));
	// Jump's notifies in order, its end, then the line after FinishAnim.
	int At = Started;
	for (const char* Next : {"TestAnimEffect Spawned", "TestAnimEffect Destroyed JumpDust", "TestAnimActor JumpLanding",
	                         "AnimEnd 0 Jump", "TestAnimActor FinishAnim Jump"})
	{
		const int Found = FindLine(Lines, Next, size_t(At) + 1);
		ASSERT_GT(Found, At) << Next << "\n" << Log;
		At = Found;
	}
	int JumpEnds = 0;
	for (int i = Started; i < At; i++)
		JumpEnds += Lines[i].rfind("AnimEnd 0 Jump", 0) == 0;
	EXPECT_EQ(JumpEnds, 1) << "one end of Jump";

	// The hand and its attachment where the reference puts them.
	const INT Hand = S.BoneIndex(appToAnsi(GAnimFixtureHandBone));
	const INT Spine = S.BoneIndex(appToAnsi(GAnimFixtureBlendBone));
	ASSERT_GE(Hand, 0);
	const double Offset[3] = {S.Aliases[0].Offset[0], S.Aliases[0].Offset[1], S.Aliases[0].Offset[2]};
	ASSERT_EQ(S.Aliases[0].Bone, Hand);
	const double Actor[3] = {GAnimFixtureActorAt.X, GAnimFixtureActorAt.Y, GAnimFixtureActorAt.Z};
	int Checked = 0;
	for (const std::string& Line : Lines)
	{
		FFramesLine F;
		if (Line.rfind("TestAnimActor Frames", 0) != 0)
			continue;
		ASSERT_TRUE(ParseFrames(Line, F)) << Line;
		const FFigureAnim* A0 = S.Anim(F.Seq0);
		const FFigureAnim* A1 = S.Anim(F.Seq1);
		ASSERT_TRUE(A0 && A1) << Line;
		const FGlobal Pose = Compose(
		    S, BlendFrom(S, SampleAnim(S, *A0, F.Frame0), SampleAnim(S, *A1, F.Frame1), Spine, GAnimFixtureBlendAlpha));
		const double Zero[3] = {0, 0, 0};
		const std::array<double, 3> WantHand = BonePoint(Pose, Hand, Zero), WantWeapon = BonePoint(Pose, Hand, Offset);
		// Attachments follow the pose at the animation update: when state
		// code (re)starts a sequence later in the same tick, the hand is
		// already the new pose and the attachment catches up next tick.
		const UBOOL bStartedThisTick = F.Frame0 < 0.01;
		for (INT k = 0; k < 3; k++)
		{
			EXPECT_NEAR(F.Hand[k], WantHand[k] + Actor[k], 0.1) << Line;
			if (!bStartedThisTick)
			{
				EXPECT_NEAR(F.Weapon[k], WantWeapon[k] + Actor[k], 0.1) << Line;
			}
		}
		Checked++;
	}
	EXPECT_GE(Checked, 12);

	// The root-motion figure ends 100 units forward.
	double Last[3] = {0, 0, 0};
	int Samples = 0;
	for (const std::string& Line : Lines)
		Samples += std::sscanf(Line.c_str(), "TestRootMotionActor Location %lf,%lf,%lf", &Last[0], &Last[1],
		                       &Last[2]) == 3;
	ASSERT_GT(Samples, 4);
	EXPECT_NEAR(Last[0], GAnimFixtureRootStart.X + GAnimFixtureRootDistance, 1.0);
	EXPECT_NEAR(Last[1], GAnimFixtureRootStart.Y, 1.0);
	EXPECT_NEAR(Last[2], GAnimFixtureRootStart.Z, 1.0);
}
