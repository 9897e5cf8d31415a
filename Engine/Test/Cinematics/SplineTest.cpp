// The spline object: setting a segment up, stepping its clock plain and
// smoothed, the failures and their lines, and rotations in whole units.
#include "CinematicsTestSupport.h"

using namespace ZrCineTest;

namespace
{
class Splines : public FCineTest
{
protected:
	USpline* Spline = nullptr;
	FVector Pos, Deriv, Deriv2;
	FLOAT Used = 0.f;

	void SetUp() override
	{
		FCineTest::SetUp();
		Spline = Make<USpline>();
	}
	UBOOL Next(FLOAT Step, UBOOL bSmooth = 0, UBOOL bAddDelta = 1)
	{
		return Spline->NextSplinePos(Step, Pos, Deriv, Deriv2, Used, bSmooth, bAddDelta);
	}
};
} // namespace

TEST_F(Splines, PlainStepsWalkTheSegmentAndFailPastItsEnd)
{
	const FVector P0(0, 0, 0), T0(10, 0, 0), P1(100, 50, 0), T1(0, 20, 0);
	ASSERT_TRUE(Spline->InitSplinePath(0.f, P0, T0, 2.f, P1, T1));
	EXPECT_TRUE(Spline->bInitialized);
	EXPECT_FALSE(Spline->bRotationSpline);
	const FLOAT Expected[] = {0.25f, 0.5f, 0.75f, 1.f};
	for (FLOAT S : Expected)
	{
		ASSERT_TRUE(Next(0.5f)) << S;
		EXPECT_EQ(Used, 0.5f);
		// The Hermite curve at s.
		const FLOAT H00 = 2 * S * S * S - 3 * S * S + 1, H10 = S * S * S - 2 * S * S + S;
		const FLOAT H01 = -2 * S * S * S + 3 * S * S, H11 = S * S * S - S * S;
		const FVector Want = P0 * H00 + T0 * H10 + P1 * H01 + T1 * H11;
		EXPECT_NEAR(Pos.X, Want.X, 1e-3f) << S;
		EXPECT_NEAR(Pos.Y, Want.Y, 1e-3f) << S;
	}
	EXPECT_NEAR(Pos.X, P1.X, 1e-3f);
	EXPECT_NEAR(Deriv.Y, T1.Y, 1e-3f) << "the end derivative";
	FCineCapture Capture;
	const FVector Kept = Pos;
	EXPECT_FALSE(Next(0.5f));
	EXPECT_EQ(Pos, Kept) << "the outputs are not written";
	ASSERT_EQ(Capture.Lines.size(), 1u);
	EXPECT_EQ(Capture.Lines[0], "USpline::execNextSplinePos() - Invalid time t (1.250000)");

	// At s = 0: the start, its derivative and twice PosB.
	ASSERT_TRUE(Spline->InitSplinePath(0.f, P0, T0, 2.f, P1, T1));
	ASSERT_TRUE(Next(0.f));
	EXPECT_EQ(Pos, P0);
	EXPECT_EQ(Deriv, T0);
	EXPECT_EQ(Deriv2, Spline->PosB * 2.f);
}

TEST_F(Splines, SmoothedStepsAreTheMeanOfTheLastFive)
{
	ASSERT_TRUE(
	    Spline->InitSplinePath(0.f, FVector(0, 0, 0), FVector(0, 0, 0), 100.f, FVector(1, 0, 0), FVector(0, 0, 0)));
	const FLOAT Steps[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
	const FLOAT Means[] = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f};
	for (INT i = 0; i < 6; i++)
	{
		ASSERT_TRUE(Next(Steps[i], 1));
		EXPECT_NEAR(Used, Means[i], 1e-6f) << i;
	}
	// A new Init starts the smoother afresh.
	ASSERT_TRUE(
	    Spline->InitSplinePath(0.f, FVector(0, 0, 0), FVector(0, 0, 0), 100.f, FVector(1, 0, 0), FVector(0, 0, 0)));
	ASSERT_TRUE(Next(0.9f, 1));
	EXPECT_EQ(Used, 0.9f);
	// An absolute clock.
	ASSERT_TRUE(Next(7.f, 0, 0));
	EXPECT_EQ(Spline->CurrentTime, 7.f);
	// A history index that script moved far away is wrapped, not followed.
	Spline->DeltaIndex = 100;
	ASSERT_TRUE(Next(0.1f, 1));
	EXPECT_GE(Spline->DeltaIndex, 0);
	EXPECT_LE(Spline->DeltaIndex, 4);
	Spline->DeltaIndex = -7;
	ASSERT_TRUE(Next(0.1f, 1));
	EXPECT_LE(Spline->DeltaIndex, 4);
}

TEST_F(Splines, FailuresChangeNothing)
{
	FCineCapture Capture;
	// A fresh spline: the range check comes first.
	EXPECT_FALSE(Next(0.1f));
	ASSERT_EQ(Capture.Lines.size(), 1u);
	EXPECT_EQ(Capture.Lines[0], "USpline::execNextSplinePos() - Invalid time range (0.000000, 0.000000)");
	// Equal times: refused, the earlier curve kept.
	ASSERT_TRUE(
	    Spline->InitSplinePath(0.f, FVector(1, 2, 3), FVector(0, 0, 0), 1.f, FVector(4, 5, 6), FVector(0, 0, 0)));
	Next(0.5f);
	const FLOAT Clock = Spline->CurrentTime;
	EXPECT_FALSE(
	    Spline->InitSplinePath(1.f, FVector(0, 0, 0), FVector(0, 0, 0), 1.f, FVector(0, 0, 0), FVector(0, 0, 0)));
	EXPECT_EQ(Capture.Lines.back(), "USpline::execInitSplinePath() - Invalid time range (1.000000, 1.000000)");
	EXPECT_EQ(Spline->CurrentTime, Clock);
	EXPECT_EQ(Spline->PosD, FVector(1, 2, 3));
	// Initialised flag cleared by script: not initialised.
	Spline->bInitialized = 0;
	EXPECT_FALSE(Next(0.1f));
	EXPECT_EQ(Capture.Lines.back(), "USpline::execNextSplinePos() - Spline not initialized");
}

TEST_F(Splines, RotationsInWholeUnits)
{
	FRotator R, D, D2;
	ASSERT_TRUE(Spline->InitSplineRot(0.f, FRotator(0, 0, 0), FRotator(0, 0, 0), 1.f, FRotator(0, 16384, 0),
	                                  FRotator(0, 0, 0)));
	EXPECT_TRUE(Spline->bRotationSpline);
	ASSERT_TRUE(Spline->NextSplineRot(0.5f, R, D, D2, Used, 0, 1));
	EXPECT_EQ(R, FRotator(0, 8192, 0));
	// Both curves share one clock.
	ASSERT_TRUE(
	    Spline->InitSplinePath(0.f, FVector(0, 0, 0), FVector(0, 0, 0), 1.f, FVector(10, 0, 0), FVector(0, 0, 0)));
	ASSERT_TRUE(Spline->NextSplineRot(0.25f, R, D, D2, Used, 0, 1));
	ASSERT_TRUE(Next(0.25f));
	EXPECT_EQ(Spline->CurrentTime, 0.5f);
	// Every product is truncated before the next sum.
	const FRotator A = Spline->RotA, B = Spline->RotB, C = Spline->RotC;
	const INT Yaw = appTrunc(FLOAT(appTrunc(FLOAT(appTrunc(FLOAT(A.Yaw) * 0.25f) + B.Yaw) * 0.25f) + C.Yaw) * 0.25f) +
	                Spline->RotD.Yaw;
	EXPECT_EQ(R.Yaw, Yaw);
	EXPECT_EQ(Yaw, 2560) << "(0.25^2 * 3 - 0.25^3 * 2) of 16384, truncated on the way";
}
