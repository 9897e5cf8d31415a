// Interpolation curves.
#include "ZrInterpCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
FInterpCurveInit MakeCurve(std::initializer_list<FInterpCurvePoint> Points)
{
	FInterpCurveInit Curve;
	for (const FInterpCurvePoint& P : Points)
	{
		const INT i = Curve.Points.Add();
		Curve.Points(i) = P;
	}
	return Curve;
}
} // namespace

TEST(ZrInterpCurve, Eval)
{
	const FInterpCurveInit Curve = MakeCurve({{0, 10}, {1, 20}});
	struct FCase
	{
		FLOAT In, Out;
	};
	const FCase Cases[] = {
	    {0.5f, 15.f},
	    {0.f, 10.f},
	    {1.f, 20.f},
	    {1.5f, 0.f},
	    {-0.5f, 0.f},
	    {0.25f, 12.5f},
	    {std::numeric_limits<FLOAT>::quiet_NaN(), 0.f},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(C.Out, Curve.Eval(C.In)) << C.In;

	// Several segments: the first point not below the input ends the segment.
	const FInterpCurveInit Steps = MakeCurve({{0, 0}, {2, 4}, {3, -2}, {10, -2}});
	EXPECT_EQ(2.f, Steps.Eval(1.f));
	EXPECT_EQ(4.f, Steps.Eval(2.f));
	EXPECT_EQ(1.f, Steps.Eval(2.5f));
	EXPECT_EQ(-2.f, Steps.Eval(7.f));

	// Fewer than two points: always 0.
	EXPECT_EQ(0.f, MakeCurve({}).Eval(0.f));
	EXPECT_EQ(0.f, MakeCurve({{1, 5}}).Eval(1.f));
}

TEST(ZrInterpCurve, EqualInputsTakeTheLaterPoint)
{
	// Evaluating exactly at a repeated first input would divide by zero.
	const FInterpCurveInit Curve = MakeCurve({{1, 5}, {1, 7}, {2, 9}});
	EXPECT_EQ(7.f, Curve.Eval(1.f));
	EXPECT_EQ(8.f, Curve.Eval(1.5f));

	// Non-finite inputs in the points never fail the fraction's assertion.
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	EXPECT_EQ(3.f, MakeCurve({{0, 1}, {Inf, 3}}).Eval(Inf));
	EXPECT_EQ(0.f, MakeCurve({{-Inf, 1}, {Inf, 3}}).Eval(0.f));
	EXPECT_EQ(0.f, MakeCurve({{NaN, 1}, {2, 3}}).Eval(1.f));
	EXPECT_EQ(0.f, MakeCurve({{0, 1}, {NaN, 3}}).Eval(1.f));
}

TEST(ZrInterpCurve, AddPoint)
{
	FInterpCurveInit Curve = MakeCurve({{0, 0}, {1, 1}, {2, 2}});
	// Before the first point with an input not below the new one.
	EXPECT_EQ(1, Curve.AddPoint(1, 5));
	ASSERT_EQ(4, Curve.Points.Num());
	const FInterpCurvePoint Expected[] = {{0, 0}, {1, 5}, {1, 1}, {2, 2}};
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Expected[i], Curve.Points(i)) << i;

	EXPECT_EQ(4, Curve.AddPoint(3, 3));
	EXPECT_EQ(0, Curve.AddPoint(-1, 0));
	EXPECT_EQ(0, Curve.AddPoint(-1, 9));
	EXPECT_EQ(9.f, Curve.Points(0).OutVal);

	FInterpCurveInit Empty;
	EXPECT_EQ(0, Empty.Points.Num());
	EXPECT_EQ(0, Empty.AddPoint(4, 4));
	Curve.Reset();
	EXPECT_EQ(0, Curve.Points.Num());
}
