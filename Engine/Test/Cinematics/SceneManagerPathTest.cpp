// Camera paths: the curve evaluator against the cubic evaluated directly,
// the moves of a scene's ring, straightened handles, speed-driven
// durations, and the viewer's place read from an action's points.
#include "CinematicsTestSupport.h"

#include <cmath>
#include <limits>

using namespace ZrCineTest;

namespace
{
// The cubic Bezier curve at t, in double precision, by its Bernstein form.
FVector CubicAt(const FVector P[4], double T)
{
	const double U = 1.0 - T;
	const double W[4] = {U * U * U, 3.0 * U * U * T, 3.0 * U * T * T, T * T * T};
	double Out[3] = {0, 0, 0};
	for (int i = 0; i < 4; i++)
	{
		Out[0] += W[i] * P[i].X;
		Out[1] += W[i] * P[i].Y;
		Out[2] += W[i] * P[i].Z;
	}
	return FVector(FLOAT(Out[0]), FLOAT(Out[1]), FLOAT(Out[2]));
}

// The length of the polyline through N points of the curve at equal steps.
double CubicPolyline(const FVector P[4], int N)
{
	double Length = 0.0;
	FVector Prev = CubicAt(P, 0.0);
	for (int i = 1; i < N; i++)
	{
		const FVector Next = CubicAt(P, double(i) / double(N - 1));
		const double DX = double(Next.X) - Prev.X, DY = double(Next.Y) - Prev.Y, DZ = double(Next.Z) - Prev.Z;
		Length += std::sqrt(DX * DX + DY * DY + DZ * DZ);
		Prev = Next;
	}
	return Length;
}

double Distance(const FVector& A, const FVector& B)
{
	const double DX = double(A.X) - B.X, DY = double(A.Y) - B.Y, DZ = double(A.Z) - B.Z;
	return std::sqrt(DX * DX + DY * DY + DZ * DZ);
}

// Two actions: X at (0, 0, 0) and Y at (300, 400, 0).
class ScenePath : public FCineTest
{
protected:
	AInterpolationPoint* PX = nullptr;
	AInterpolationPoint* PY = nullptr;
	UActionMoveCamera* X = nullptr;
	UActionMoveCamera* Y = nullptr;
	ASceneManager* Scene = nullptr;

	void SetUp() override
	{
		FCineTest::SetUp();
		PX = MakePoint(FVector(0, 0, 0));
		PY = MakePoint(FVector(300, 400, 0));
		X = MakeAction(1.f, PX);
		Y = MakeAction(1.f, PY);
		Scene = MakeScene({X, Y});
	}
};
} // namespace

TEST(BezierCurve, OneOrTwoPointsAndTheCubicItself)
{
	FVector P[4] = {FVector(10, 20, 30), FVector(100, 0, 0), FVector(0, 100, 0), FVector(-50, 70, 90)};
	FBezier Bezier;
	{
		TArray<FVector> Out;
		EXPECT_EQ(Bezier.Evaluate(P, 1, &Out), 0.f);
		ASSERT_EQ(Out.Num(), 1);
		EXPECT_EQ(Out(0), P[0]);
	}
	{
		TArray<FVector> Out;
		const FLOAT Length = Bezier.Evaluate(P, 2, &Out);
		ASSERT_EQ(Out.Num(), 2);
		EXPECT_EQ(Out(0), P[0]);
		EXPECT_LT(Distance(Out(1), P[3]), 1e-3);
		EXPECT_NEAR(Length, Distance(P[0], P[3]), 1e-3);
	}
	{
		TArray<FVector> Out;
		const FLOAT Length = Bezier.Evaluate(P, 100, &Out);
		ASSERT_EQ(Out.Num(), 100);
		for (INT i = 0; i < 100; i++)
			EXPECT_LT(Distance(Out(i), CubicAt(P, double(i) / 99.0)), 1e-2) << i;
		EXPECT_NEAR(Length, CubicPolyline(P, 100), CubicPolyline(P, 100) * 1e-4);
	}
	{
		// Coincident points: 100 copies and no length.
		FVector Same[4] = {FVector(5, 5, 5), FVector(5, 5, 5), FVector(5, 5, 5), FVector(5, 5, 5)};
		TArray<FVector> Out;
		EXPECT_EQ(Bezier.Evaluate(Same, 100, &Out), 0.f);
		ASSERT_EQ(Out.Num(), 100);
		for (INT i = 0; i < 100; i++)
			EXPECT_EQ(Out(i), Same[0]);
	}
}

TEST_F(ScenePath, EachMoveRunsFromThePreviousPointAroundTheRing)
{
	Scene->PreparePath();
	ASSERT_EQ(X->PathSamples.Num(), 100);
	ASSERT_EQ(Y->PathSamples.Num(), 100);
	// X's move comes from Y's point, Y's from X's.
	EXPECT_EQ(X->PathSamples(0), PY->Location);
	EXPECT_LT(Distance(X->PathSamples(99), PX->Location), 1e-2);
	EXPECT_EQ(Y->PathSamples(0), PX->Location);
	EXPECT_LT(Distance(Y->PathSamples(99), PY->Location), 1e-2);
	EXPECT_NEAR(X->PathDistance, 500.f, 500.f * 1e-4f);
	EXPECT_NEAR(Y->PathDistance, 500.f, 500.f * 1e-4f);
	// The combined list holds both moves in action order.
	ASSERT_EQ(Scene->ScenePathSamples.Num(), 200);
	EXPECT_EQ(Scene->ScenePathSamples(0), X->PathSamples(0));
	EXPECT_EQ(Scene->ScenePathSamples(100), Y->PathSamples(0));
	// Preparing again starts from empty lists.
	Scene->PreparePath();
	EXPECT_EQ(Scene->ScenePathSamples.Num(), 200);
	EXPECT_EQ(X->PathSamples.Num(), 100);
	// Sampling on its own appends.
	TArray<FVector> Out;
	Out.AddItem(FVector(1, 2, 3));
	GMatineeTools.GetSamples(Scene, X, &Out);
	EXPECT_EQ(Out.Num(), 101);
	EXPECT_EQ(Out(1), PX->Location);
	Scene->DeletePathSamples();
	EXPECT_EQ(Scene->ScenePathSamples.Num(), 0);
	EXPECT_EQ(X->PathSamples.Num(), 100) << "the actions keep their own points";
}

TEST_F(ScenePath, StraightMovesAreEvenBezierMovesWithZeroHandlesCrowdAtTheEnds)
{
	Scene->PreparePath();
	const TArray<FVector>& Linear = Y->PathSamples;
	for (INT i = 1; i < 100; i++)
		EXPECT_NEAR(Distance(Linear(i), Linear(i - 1)), 500.0 / 99.0, 1e-3) << i;

	Y->PathStyle = 1;
	X->OutHandle = FVector(0, 0, 0);
	Y->InHandle = FVector(0, 0, 0);
	Scene->PreparePath();
	const TArray<FVector>& Curved = Y->PathSamples;
	const double FirstStep = Distance(Curved(1), Curved(0));
	const double MiddleStep = Distance(Curved(50), Curved(49));
	const double LastStep = Distance(Curved(99), Curved(98));
	EXPECT_LT(FirstStep, MiddleStep / 10.0);
	EXPECT_LT(LastStep, MiddleStep / 10.0);
	for (INT i = 0; i < 100; i++)
	{
		// Still on the segment from X to Y: (300, 400) is 3/5, 4/5 of the way.
		EXPECT_NEAR(Curved(i).X * 4.f, Curved(i).Y * 3.f, 1e-2f) << i;
		EXPECT_EQ(Curved(i).Z, 0.f);
	}

	// Straightened handles sample as the straight move does.
	Scene->StraightenBezierHandles();
	EXPECT_LT(Distance(Y->InHandle, FVector(-100, -400.f / 3.f, 0)), 1e-3);
	EXPECT_LT(Distance(X->OutHandle, FVector(100, 400.f / 3.f, 0)), 1e-3);
	Scene->PreparePath();
	for (INT i = 0; i < 100; i++)
		EXPECT_LT(Distance(Curved(i), Linear(i)), 1e-2) << i;
}

TEST_F(ScenePath, DurationsFromSpeed)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const struct
	{
		FLOAT Speed;
		FLOAT Duration;
	} Cases[] = {{250.f, 2.f}, {0.f, 7.f}, {-100.f, 7.f}, {NaN, 7.f}, {1e-45f, 7.f}};
	for (const auto& C : Cases)
	{
		Y->bDurationFromSpeed = 1;
		Y->MoveSpeed = C.Speed;
		Y->Duration = 7.f;
		Scene->PreparePath();
		EXPECT_NEAR(Y->Duration, C.Duration, 1e-3f) << C.Speed;
	}
	// Without the flag the speed does nothing.
	Y->bDurationFromSpeed = 0;
	Y->MoveSpeed = 250.f;
	Scene->PreparePath();
	EXPECT_EQ(Y->Duration, 7.f);
}

TEST_F(ScenePath, AMoveWithoutAPointIsNotSampled)
{
	Scene->PreparePath();
	const FLOAT Before = Y->PathDistance;
	X->InterpolationPoint = nullptr;
	Scene->PreparePath();
	EXPECT_EQ(X->PathSamples.Num(), 0);
	EXPECT_EQ(Y->PathSamples.Num(), 0);
	EXPECT_EQ(Scene->ScenePathSamples.Num(), 0);
	EXPECT_EQ(Y->PathDistance, Before) << "the length keeps its earlier value";
	// A single action has no move.
	ASceneManager* Single = MakeScene({MakeAction(1.f, PX)});
	Single->PreparePath();
	EXPECT_EQ(Single->SceneActions(0)->PathSamples.Num(), 0);
	// An empty or null-only scene prepares nothing.
	MakeScene({})->PreparePath();
	MakeScene({nullptr})->PreparePath();
}

TEST_F(ScenePath, TheViewerIsReadFromTheActionsPoints)
{
	Scene->PreparePath();
	Scene->SetSceneStartTime();
	AActor* Viewer = Make<AActor>();
	Viewer->Location = FVector(7, 8, 9);
	Scene->Viewer = Viewer;
	Scene->ActiveAction = Y;
	const TArray<FVector>& S = Y->PathSamples;
	// Y covers 0.5 to 1 of the scene: a scene fraction p is the action
	// fraction (p - 0.5) * 2, and x = 99 times that.
	const struct
	{
		FLOAT ScenePct;
		FVector Expected;
	} Cases[] = {
	    {0.5f + 10.f / 99.f / 2.f, S(10)}, // a whole x: that point exactly
	    {1.f, S(99)},                      // the action's end: the last point
	    {60.f, S(99)},                     // past the end (up to 100): still the last
	    {0.5f, S(0)},                      // the start is clamped to 0.0001
	};
	for (const auto& C : Cases)
	{
		const FVector At = Scene->GetLocation(&Y->PathSamples, C.ScenePct);
		EXPECT_LT(Distance(At, C.Expected), 0.05) << C.ScenePct;
	}
	EXPECT_EQ(Scene->GetLocation(&Y->PathSamples, 1.f), S(99));
	const FVector Between = Scene->GetLocation(&Y->PathSamples, 0.5f + 10.5f / 99.f / 2.f);
	EXPECT_LT(Distance(Between, (S(10) + S(11)) * 0.5f), 0.05);

	// No points: the viewer stays.
	TArray<FVector> None;
	EXPECT_EQ(Scene->GetLocation(&None, 0.75f), Viewer->Location);
	// The dolly follows its actor; without one the viewer stays.
	Scene->ViewOrientation.Mode = CAMORIENT_Dolly;
	EXPECT_EQ(Scene->GetLocation(&Y->PathSamples, 0.75f), Viewer->Location);
	AActor* Dolly = Make<AActor>();
	Dolly->Location = FVector(100, 0, 0);
	Scene->ViewOrientation.DollyActor = Dolly;
	Scene->DollyDelta = FVector(10, 20, 30);
	EXPECT_EQ(Scene->GetLocation(&Y->PathSamples, 0.75f), FVector(90, -20, -30));
	// Without a viewer: the origin.
	Scene->ViewOrientation.Mode = CAMORIENT_FacePath;
	Scene->Viewer = nullptr;
	EXPECT_EQ(Scene->GetLocation(&None, 0.75f), FVector(0, 0, 0));
}

TEST_F(ScenePath, EditsPrepareTheSelectedSceneOnly)
{
	Scene->PreparePath();
	PY->Location = FVector(0, 1000, 0);
	// No scene selected (as in the game): nothing changes.
	PY->PostEditMove();
	PY->PostEditChange();
	Y->PostEditChange();
	EXPECT_LT(Distance(Y->PathSamples(99), FVector(300, 400, 0)), 1e-2);
	// With the scene selected, moving the point samples it again.
	GMatineeTools.SelectedScene = Scene;
	PY->PostEditMove();
	EXPECT_LT(Distance(Y->PathSamples(99), FVector(0, 1000, 0)), 1e-2);
	PY->Location = FVector(0, 500, 0);
	UMatSubAction* Sub = MakeSubAction(0.f, 1.f);
	Sub->PostEditChange();
	EXPECT_LT(Distance(Y->PathSamples(99), FVector(0, 500, 0)), 1e-2);
}
