// The scene room on the real dedicated server: the cinematic classes load
// with the sizes of their native classes, every scene's path is prepared
// when play begins (the report each scene logs a tenth of a second later),
// and SIGTERM ends the server with status 0.
#include "ProgramRun.h"
#include "SceneRoomLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
struct FSceneAction
{
	int Samples = -1;
	double PathDistance = -1.0;
	double DurationMs = -1.0;
};

struct FSceneReport
{
	int Samples = -1;
	int Actions = -1;
	std::map<int, FSceneAction> Each;
};

// Every scene's report in the log, by tag.
std::map<std::string, FSceneReport> ReportsOf(const std::string& Log)
{
	std::map<std::string, FSceneReport> Out;
	const std::string Key = "TestSceneManager ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		const size_t End = Log.find('\n', At);
		const std::string Line =
		    Log.substr(At + Key.size(), End == std::string::npos ? std::string::npos : End - At - Key.size());
		char Tag[64] = {};
		int A = 0, B = 0, I = 0;
		double D = 0, Ms = 0;
		if (sscanf(Line.c_str(), "%63s Report Samples=%d Actions=%d", Tag, &A, &B) == 3)
		{
			Out[Tag].Samples = A;
			Out[Tag].Actions = B;
		}
		else if (sscanf(Line.c_str(), "%63s Action %d Samples=%d PathDistance=%lf DurationMs=%lf", Tag, &I, &A, &D,
		                &Ms) == 5)
			Out[Tag].Each[I] = {A, D, Ms};
	}
	return Out;
}

double Dist(const double A[3], const double B[3])
{
	return std::sqrt((A[0] - B[0]) * (A[0] - B[0]) + (A[1] - B[1]) * (A[1] - B[1]) + (A[2] - B[2]) * (A[2] - B[2]));
}

// The length of the polyline through 100 points of the cubic Bezier curve
// of the four control points, evaluated directly at each parameter.
double CubicLength(const double P[4][3])
{
	double Length = 0, Prev[3] = {P[0][0], P[0][1], P[0][2]};
	for (int i = 1; i < 100; i++)
	{
		const double T = i / 99.0, U = 1.0 - T;
		const double W[4] = {U * U * U, 3 * U * U * T, 3 * U * T * T, T * T * T};
		double Q[3] = {0, 0, 0};
		for (int k = 0; k < 4; k++)
			for (int c = 0; c < 3; c++)
				Q[c] += W[k] * P[k][c];
		Length += Dist(Prev, Q);
		for (int c = 0; c < 3; c++)
			Prev[c] = Q[c];
	}
	return Length;
}

bool AllReported(const std::map<std::string, FSceneReport>& R)
{
	for (const char* Tag : {"Intro", "Fast", "Empty", "Blind", "NoPoint"})
	{
		auto It = R.find(Tag);
		if (It == R.end() || It->second.Actions < 0 || int(It->second.Each.size()) != It->second.Actions)
			return false;
	}
	return true;
}

class SceneRoomRun : public FProgramRunTest
{
};
} // namespace

TEST_F(SceneRoomRun, ScenesLoadAndPrepareTheirPaths)
{
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "SceneRoom"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestSceneManager NoPoint Action 2");
	for (int i = 0; i < 100 && !AllReported(ReportsOf(Log)) && Log.find("Critical: ") == std::string::npos; i++)
	{
		usleep(100000);
		Log = ReadFile(LogPath());
	}
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("VERIFY: Class"), std::string::npos) << Log;
	const std::map<std::string, FSceneReport> R = ReportsOf(Log);
	ASSERT_TRUE(AllReported(R)) << Log;

	double P[3][3];
	for (int i = 0; i < 3; i++)
		for (int c = 0; c < 3; c++)
			P[i][c] = SCENEROOM_P[i][c];
	// Intro: four moves of 100 points each, around the ring P0 -> P1 ->
	// P2 -> P2 -> P0.
	const FSceneReport& Intro = R.at("Intro");
	EXPECT_EQ(Intro.Samples, 400);
	ASSERT_EQ(Intro.Actions, 4);
	for (const auto& [Index, A] : Intro.Each)
		EXPECT_EQ(A.Samples, 100) << Index;
	const double Linear = Dist(P[0], P[1]);
	EXPECT_NEAR(Intro.Each.at(0).PathDistance, Linear, Linear * 1e-4);
	EXPECT_NEAR(Intro.Each.at(0).DurationMs, SCENEROOM_INTRO_LINEAR_SECONDS * 1000.0, 0.01);
	double Control[4][3];
	for (int c = 0; c < 3; c++)
	{
		Control[0][c] = P[1][c];
		Control[1][c] = P[1][c] + SCENEROOM_INTRO_OUT_HANDLE[c];
		Control[2][c] = P[2][c] + SCENEROOM_INTRO_IN_HANDLE[c];
		Control[3][c] = P[2][c];
	}
	const double Curve = CubicLength(Control);
	EXPECT_GT(Curve, Dist(P[1], P[2]) * 1.01) << "the handles bend the move";
	EXPECT_NEAR(Intro.Each.at(1).PathDistance, Curve, Curve * 1e-4);
	EXPECT_EQ(Intro.Each.at(2).PathDistance, 0.0) << "the pause stays at its point";
	const double Back = Dist(P[2], P[0]);
	EXPECT_NEAR(Intro.Each.at(3).PathDistance, Back, Back * 1e-4);
	// The speed sets the last move's duration from its length.
	const double Expected = Intro.Each.at(3).PathDistance / SCENEROOM_INTRO_MOVE_SPEED * 1000.0;
	EXPECT_NEAR(Intro.Each.at(3).DurationMs, Expected, Expected * 1e-4);

	// One action: no moves.
	EXPECT_EQ(R.at("Fast").Samples, 0);
	EXPECT_EQ(R.at("Empty").Samples, 0);
	EXPECT_EQ(R.at("Blind").Samples, 200);
	// NoPoint: the moves from and to its first action's missing point are
	// not sampled.
	const FSceneReport& NoPoint = R.at("NoPoint");
	EXPECT_EQ(NoPoint.Samples, 100);
	ASSERT_EQ(NoPoint.Actions, 3);
	EXPECT_EQ(NoPoint.Each.at(0).Samples, 0);
	EXPECT_EQ(NoPoint.Each.at(1).Samples, 0);
	EXPECT_EQ(NoPoint.Each.at(2).Samples, 100);
	EXPECT_NEAR(NoPoint.Each.at(2).PathDistance, Dist(P[1], P[2]), Dist(P[1], P[2]) * 1e-4);
}
