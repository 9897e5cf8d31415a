// The scene room on the real dedicated server: the cinematic classes load
// with the sizes of their native classes, every scene's path is prepared
// when play begins (the report each scene logs a tenth of a second later),
// the map's scene starter starts every scene, and SIGTERM ends the server
// with status 0.
#include "ProgramRun.h"
#include "SceneRoomLayout.h"

#include <gtest/gtest.h>

#include <array>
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

class SceneRoomRun : public FServerRunTest
{
};
} // namespace

TEST_F(SceneRoomRun, ScenesLoadAndPrepareTheirPaths)
{
	ASSERT_NO_FATAL_FAILURE(RunServer("SceneRoom", "TestSceneManager NoPoint Action 2", 10,
	                                  [](const std::string& L) { return AllReported(ReportsOf(L)); }));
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

namespace
{
// The level time of the first line "TestSceneManager <Tag> <Event> at T",
// or -1.
double EventTime(const std::string& Log, const std::string& Tag, const std::string& Event)
{
	const std::string Key = "TestSceneManager " + Tag + " " + Event + " at ";
	const size_t At = Log.find(Key);
	double T = -1.0;
	if (At == std::string::npos || sscanf(Log.c_str() + At + Key.size(), "%lf", &T) != 1)
		return -1.0;
	return T;
}

// The distance from a point to the nearest segment of a polyline.
double DistToPolyline(const double Q[3], const std::vector<std::array<double, 3>>& Line)
{
	double Best = 1e30;
	for (size_t i = 1; i < Line.size(); i++)
	{
		const double* A = Line[i - 1].data();
		const double* B = Line[i].data();
		double AB[3], AQ[3], L2 = 0, Dot = 0;
		for (int c = 0; c < 3; c++)
		{
			AB[c] = B[c] - A[c];
			AQ[c] = Q[c] - A[c];
			L2 += AB[c] * AB[c];
			Dot += AB[c] * AQ[c];
		}
		const double T = L2 > 0 ? std::fmax(0.0, std::fmin(1.0, Dot / L2)) : 0.0;
		double Near[3];
		for (int c = 0; c < 3; c++)
			Near[c] = A[c] + AB[c] * T;
		Best = std::fmin(Best, Dist(Q, Near));
	}
	return Best;
}
} // namespace

TEST_F(SceneRoomRun, ScenesPlayToTheirEnds)
{
	// The level clock advances a fixed 1/30 s a tick, so that the scenes'
	// times below (level time) are one tick apart at most however long a
	// busy machine takes for a tick.
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "SceneRoom", "FIXEDFPS=30"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(LogPath(), "TestSceneManager Intro TriggerEvent IntroDone", 40);
	const int Status = StopKorrin(Pid);
	Log = ReadFile(LogPath());
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	// One tick of the server (1/30 s), and a little.
	const double Tick = 0.1;

	// The starter starts every scene once it has reported its path, and
	// each plays from that tick or the next.
	for (const char* Tag : {"Intro", "Fast", "Empty", "Blind", "NoPoint"})
	{
		SCOPED_TRACE(Tag);
		const std::string Key = std::string("TestSceneStarter starts ") + Tag + " at ";
		const size_t At = Log.find(Key);
		double StartedAt = -1.0;
		ASSERT_NE(At, std::string::npos) << Log;
		ASSERT_EQ(sscanf(Log.c_str() + At + Key.size(), "%lf", &StartedAt), 1);
		EXPECT_GE(StartedAt, SCENEROOM_START_DELAY - 0.01);
		EXPECT_LE(StartedAt, SCENEROOM_START_DELAY + Tick);
		EXPECT_LT(Log.find(std::string("TestSceneManager ") + Tag + " Report "), At);
		const double PlayedAt = EventTime(Log, Tag, "SceneStarted");
		EXPECT_GE(PlayedAt, StartedAt);
		EXPECT_LE(PlayedAt, StartedAt + Tick);
	}

	// Intro: started, the trigger 3.5 s into the scene, ended after its
	// 2 + 3 + 1 seconds and the move back at its speed, then its end event.
	const double Started = EventTime(Log, "Intro", "SceneStarted");
	const double Mid = EventTime(Log, "Intro", "TriggerEvent Mid");
	const double Ended = EventTime(Log, "Intro", "SceneEnded");
	const double Done = EventTime(Log, "Intro", "TriggerEvent IntroDone");
	ASSERT_GE(Started, 0.0) << Log;
	ASSERT_GE(Mid, 0.0) << Log;
	ASSERT_GE(Ended, 0.0) << Log;
	ASSERT_GE(Done, 0.0) << Log;
	const double MidAt = SCENEROOM_INTRO_LINEAR_SECONDS + 1.5;
	EXPECT_GE(Mid - Started, MidAt - 0.01);
	EXPECT_LE(Mid - Started, MidAt + Tick);
	double P[3][3];
	for (int i = 0; i < 3; i++)
		for (int c = 0; c < 3; c++)
			P[i][c] = SCENEROOM_P[i][c];
	const double Total = SCENEROOM_INTRO_LINEAR_SECONDS + SCENEROOM_INTRO_BEZIER_SECONDS +
	                     SCENEROOM_INTRO_PAUSE_SECONDS + Dist(P[2], P[0]) / SCENEROOM_INTRO_MOVE_SPEED;
	EXPECT_GE(Ended - Started, Total - 0.01);
	EXPECT_LE(Ended - Started, Total + Tick);
	EXPECT_EQ(Done, Ended);
	EXPECT_LT(Log.find("TestSceneManager Intro TriggerEvent Mid"), Log.find("TestSceneManager Intro SceneEnded"));

	// Fast: 10 s at twice the speed.
	const double FastStart = EventTime(Log, "Fast", "SceneStarted");
	const double FastEnd = EventTime(Log, "Fast", "SceneEnded");
	ASSERT_GE(FastEnd, 0.0) << Log;
	EXPECT_GE(FastEnd - FastStart, SCENEROOM_FAST_PAUSE_SECONDS / SCENEROOM_FAST_SPEED - 0.01);
	EXPECT_LE(FastEnd - FastStart, SCENEROOM_FAST_PAUSE_SECONDS / SCENEROOM_FAST_SPEED + Tick);
	// Empty: all in one tick.
	const double EmptyStart = EventTime(Log, "Empty", "SceneStarted");
	ASSERT_GE(EmptyStart, 0.0) << Log;
	EXPECT_EQ(EventTime(Log, "Empty", "SceneEnded"), EmptyStart);
	EXPECT_EQ(EventTime(Log, "Empty", "TriggerEvent EmptyDone"), EmptyStart);
	// Blind has no viewer; NoPoint warns and still ends.
	EXPECT_NE(Log.find("Matinee ERROR : Scene 'Blind' : Couldn't find viewer for scene"), std::string::npos);
	EXPECT_NE(Log.find("Matinee WARNING : Scene 'NoPoint' : first action has NULL interpolation point"),
	          std::string::npos);
	EXPECT_GE(EventTime(Log, "NoPoint", "SceneEnded"), 0.0);

	// Intro's camera stays on the path: P0 to P1, the curve to P2, back to
	// P0.
	std::vector<std::array<double, 3>> Path;
	Path.push_back({P[0][0], P[0][1], P[0][2]});
	for (int i = 0; i < 100; i++)
	{
		const double T = i / 99.0, U = 1.0 - T;
		const double W[4] = {U * U * U, 3 * U * U * T, 3 * U * T * T, T * T * T};
		std::array<double, 3> Q = {0, 0, 0};
		for (int c = 0; c < 3; c++)
			Q[c] = W[0] * P[1][c] + W[1] * (P[1][c] + SCENEROOM_INTRO_OUT_HANDLE[c]) +
			       W[2] * (P[2][c] + SCENEROOM_INTRO_IN_HANDLE[c]) + W[3] * P[2][c];
		Path.push_back(Q);
	}
	Path.push_back({P[0][0], P[0][1], P[0][2]});
	int Seen = 0;
	const std::string Key = "TestSceneCamera IntroCamera at ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		double Q[3];
		if (sscanf(Log.c_str() + At + Key.size(), "%lf,%lf,%lf", &Q[0], &Q[1], &Q[2]) != 3)
			continue;
		EXPECT_LT(DistToPolyline(Q, Path), 1.0) << Q[0] << "," << Q[1] << "," << Q[2];
		Seen++;
	}
	EXPECT_GT(Seen, 30) << "four positions a second through the scene";
}
