// Vector and coordinate math.
#include "MathTestSupport.h"
#include "TestSupport.h"
#include "ZrMath.h"
#include "ZrPlatform.h"

#include <gtest/gtest.h>

#include <memory>

#include <bit>
#include <cmath>
#include <limits>

namespace
{
using ZrMathTest::ExpectVectorNear;
using ZrTest::Inf;
using ZrTest::NaN;

// Checks the origin and the three axes separately, so a failure shows which vector is off; the
// tolerance applies to each of them alike.
void ExpectCoordsNear(const FCoords& Expected, const FCoords& Actual, FLOAT Tolerance = 1e-5f)
{
	ExpectVectorNear(Expected.Origin, Actual.Origin, Tolerance);
	ExpectVectorNear(Expected.XAxis, Actual.XAxis, Tolerance);
	ExpectVectorNear(Expected.YAxis, Actual.YAxis, Tolerance);
	ExpectVectorNear(Expected.ZAxis, Actual.ZAxis, Tolerance);
}

bool IsFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// The identity system: dividing it by a rotator yields that rotator's own axes, which several
// tests below rely on.
const FCoords Unit(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
} // namespace

/*-----------------------------------------------------------------------------
    Float-to-integer helpers.
-----------------------------------------------------------------------------*/

TEST(ZrFloat, ConversionsClampAndRound)
{
	struct FCase
	{
		FLOAT In;
		INT Trunc, Floor, Ceil, Round;
	};
	// Lo is written as a subtraction because 2147483648 does not fit in a 32-bit INT, so negating
	// that literal would not be an INT expression.
	const INT Lo = INT(-2147483647 - 1), Hi = 2147483647;
	// Rounding takes ties to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and -2.5
	// gives -2. Values outside the INT range stop at its ends, and NaN gives the lowest value in
	// all four conversions.
	const FCase Cases[] = {
	    {0.f, 0, 0, 0, 0},
	    {1.9f, 1, 1, 2, 2},
	    {-1.9f, -1, -2, -1, -2},
	    {-1.5f, -1, -2, -1, -2},
	    {0.5f, 0, 0, 1, 0},
	    {1.5f, 1, 1, 2, 2},
	    {2.5f, 2, 2, 3, 2},
	    {-0.5f, 0, -1, 0, 0},
	    {-2.5f, -2, -3, -2, -2},
	    {2.6f, 2, 2, 3, 3},
	    {16777216.f, 16777216, 16777216, 16777216, 16777216},
	    {2147483520.f, 2147483520, 2147483520, 2147483520, 2147483520}, // largest float below 2^31
	    {2147483648.f, Hi, Hi, Hi, Hi},
	    {-2147483648.f, Lo, Lo, Lo, Lo},
	    {1e10f, Hi, Hi, Hi, Hi},
	    {-1e10f, Lo, Lo, Lo, Lo},
	    {Inf, Hi, Hi, Hi, Hi},
	    {-Inf, Lo, Lo, Lo, Lo},
	    {NaN, Lo, Lo, Lo, Lo},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.In);
		EXPECT_EQ(C.Trunc, appTrunc(C.In));
		EXPECT_EQ(C.Floor, appFloor(C.In));
		EXPECT_EQ(C.Ceil, appCeil(C.In));
		EXPECT_EQ(C.Round, appRound(C.In));
		// Widening to DOUBLE is exact, so the double overloads must return the same integers as
		// the float ones.
		EXPECT_EQ(C.Trunc, appTrunc(DOUBLE(C.In)));
		EXPECT_EQ(C.Floor, appFloor(DOUBLE(C.In)));
	}
	// The value is truncated to an INT first and then cut to its low byte: 257 is 0x101 and gives
	// 1, while -1 has all bits set and gives 255.
	EXPECT_EQ(1, appTruncByte(257.9f));
	EXPECT_EQ(255, appTruncByte(-1.f));
	EXPECT_EQ(0, appTruncByte(NaN));      // -2147483648 has low byte 0
	EXPECT_EQ(2147483647, appTrunc(3e9)); // double overload, above range
}

/*-----------------------------------------------------------------------------
    Square root.
-----------------------------------------------------------------------------*/

TEST(ZrMath, SqrtSpecialValues)
{
	EXPECT_EQ(0.f, appSqrt(0.f));
	// Negative zero compares equal to zero, so this line accepts either sign of the result.
	EXPECT_EQ(0.f, appSqrt(-0.f));
	EXPECT_TRUE(std::isnan(appSqrt(-1.f)));
	EXPECT_TRUE(std::isnan(appSqrt(NaN)));
	EXPECT_EQ(Inf, appSqrt(Inf));
	EXPECT_TRUE(std::isnan(appSqrt(-Inf)));
	EXPECT_EQ(Inf, appInvSqrt(0.f));
	EXPECT_EQ(0.f, appInvSqrt(Inf));
}

// The estimate is a fixed software method, so these bit patterns are the
// same on every processor; a change here changes game results.
TEST(ZrMath, SqrtIsReproducible)
{
	struct FCase
	{
		FLOAT In;
		DWORD Bits;
	};
	// Bits are compared because a tolerance would hide a change in the last place. The roots of 25
	// and 100 are one step below the exact 5 (0x40a00000) and 10 (0x41200000), and must stay so.
	const FCase Cases[] = {
	    {1.f, 0x3f800000}, {4.f, 0x40000000},  {0.25f, 0x3f000000}, {2.f, 0x3fb504f3},
	    {3.f, 0x3fddb3d7}, {25.f, 0x409fffff}, {100.f, 0x411fffff},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(C.Bits, std::bit_cast<DWORD>(appSqrt(C.In))) << C.In;
}

TEST(ZrMath, SqrtAccuracyOverSweep)
{
	// Normal and denormal arguments, across many binades and mantissas.
	DOUBLE MaxRelError = 0.0;
	// The factor is 1 + 1/1024, which gives some 700 samples for each doubling of X. The small
	// addend keeps the loop moving among the denormals: the start is 7 units of the smallest
	// denormal, and 7 * 1.00098 would round back to 7 forever.
	for (FLOAT X = 1e-44f; X < 1e38f; X = X * 1.0009765625f + 1e-45f)
	{
		const DOUBLE Exact = std::sqrt(DOUBLE(X));
		// The reference root is taken in double precision, so its own error is negligible next to
		// the bound. X starts above zero, so the division is defined.
		const DOUBLE Error = std::fabs(DOUBLE(appSqrt(X)) - Exact) / Exact;
		if (Error > MaxRelError)
			MaxRelError = Error;
	}
	EXPECT_LT(MaxRelError, 3e-7);
}

/*-----------------------------------------------------------------------------
    FVector.
-----------------------------------------------------------------------------*/

TEST(ZrMath, VectorRotation)
{
	struct FCase
	{
		FVector V;
		INT Pitch, Yaw;
	};
	// With 65535 units to the turn, a quarter turn is 16383.75 and a half turn 32767.5, and both
	// are truncated toward zero. For (-1, -1, 0) the yaw is -0.375 * 65535 = -24575.6, which gives
	// -24575.
	const FCase Cases[] = {
	    {FVector(1, 1, 0), 0, 8191}, // 8191.9 truncated: the factor is 65535/(2 pi)
	    {FVector(0, 0, 1), 16383, 0},    {FVector(0, 0, -1), -16383, 0}, {FVector(1, 0, 0), 0, 0},
	    {FVector(0, 1, 0), 0, 16383},    {FVector(0, -1, 0), 0, -16383}, {FVector(-1, 0, 0), 0, 32767},
	    {FVector(-1, -1, 0), 0, -24575}, {FVector(1, 0, 1), 8191, 0},    {FVector(0, 0, 0), 0, 0},
	};
	for (const FCase& C : Cases)
	{
		const FRotator R = C.V.Rotation();
		EXPECT_EQ(C.Pitch, R.Pitch) << C.V.X << "," << C.V.Y << "," << C.V.Z;
		EXPECT_EQ(C.Yaw, R.Yaw) << C.V.X << "," << C.V.Y << "," << C.V.Z;
		// A direction alone says nothing about the turn around itself, so the roll stays 0.
		EXPECT_EQ(0, R.Roll);
	}
	// NaN components give the out-of-range value, not undefined behaviour.
	EXPECT_EQ(INT(-2147483647 - 1), FVector(NaN, 0, 0).Rotation().Yaw);
}

TEST(ZrMath, VectorIndexAsserts)
{
	FVector V(1, 2, 3);
	EXPECT_EQ(1.f, V[0]);
	EXPECT_EQ(2.f, V[1]);
	EXPECT_EQ(3.f, V[2]);
	V[1] = 5.f;
	EXPECT_EQ(5.f, V.Y);
	// The failing access runs in a child process that must exit with code 1 and print the
	// assertion text; V in this process keeps its values.
	EXPECT_EXIT(V[3] = 0.f, testing::ExitedWithCode(1), "Assertion failed: i<3");
	EXPECT_EXIT(V[-1] = 0.f, testing::ExitedWithCode(1), "Assertion failed: i>-1");
}

TEST(ZrMath, VectorArithmetic)
{
	const FVector A(1, 2, 3), B(4, 5, 6);
	// ^ is the cross product: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). The operator | is
	// the dot product, 4 + 10 + 18 = 32, and * between vectors works component by component.
	EXPECT_EQ(FVector(-3, 6, -3), A ^ B);
	EXPECT_EQ(32.f, A | B);
	EXPECT_EQ(FVector(4, 10, 18), A * B);
	EXPECT_EQ(FVector(2, 4, 6), 2.f * A);
	EXPECT_EQ(FVector(0.5f, 1, 1.5f), A / 2.f);
	EXPECT_FLOAT_EQ(5.f, FVector(3, 4, 0).Size2D()); // within an ulp: the refined estimate is not rounded exactly
	EXPECT_TRUE(FVector(0, 0, 0) == FVector(-0.f, 0, 0));
	// Comparison follows the floating-point rules, so a vector with a NaN component differs even
	// from an identical one.
	EXPECT_TRUE(FVector(NaN, 0, 0) != FVector(NaN, 0, 0));
	// Division by zero passes infinities through.
	EXPECT_EQ(Inf, (A / 0.f).X);
}

TEST(ZrMath, VectorNormalGuard)
{
	// The guard looks at the squared length, so a vector that is short but not zero also counts as
	// having no direction. SafeNormal then returns the zero vector.
	EXPECT_EQ(FVector(0, 0, 0), FVector(1e-5f, 0, 0).SafeNormal()); // squared length 1e-10
	ExpectVectorNear(FVector(0.6f, 0.8f, 0), FVector(3, 4, 0).SafeNormal(), 1e-6f);
	FVector Small(1e-5f, 0, 0);
	// In the same case Normalize returns 0 and leaves the vector as it was, rather than clearing
	// it.
	EXPECT_EQ(0u, Small.Normalize());
	EXPECT_EQ(FVector(1e-5f, 0, 0), Small);
	FVector Big(0, 0, -7);
	EXPECT_EQ(1u, Big.Normalize());
	ExpectVectorNear(FVector(0, 0, -1), Big, 1e-6f);
	// A normal below the guard mirrors nothing.
	EXPECT_EQ(FVector(1, 2, 3), FVector(1, 2, 3).MirrorByVector(FVector(0, 0, 0)));
	// The mirror vector is brought to unit length first, so its length 2 has no effect: Z becomes
	// 3 - 2*3 = -3.
	ExpectVectorNear(FVector(1, 2, -3), FVector(1, 2, 3).MirrorByVector(FVector(0, 0, 2)));
}

TEST(ZrMath, FindBestAxisVectors)
{
	struct FCase
	{
		FVector N, Axis1, Axis2;
	};
	// The start axis is (1, 0, 0) when Z is the largest part of the normal, otherwise (0, 0, 1).
	// The part along the normal is removed and the rest normalised to give Axis1. Axis2 equals
	// Axis1 ^ N, which fixes its sign: (1, 0, 0) ^ (0, 0, 1) = (0, -1, 0).
	const FCase Cases[] = {
	    {FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, -1, 0)},
	    {FVector(1, 0, 0), FVector(0, 0, 1), FVector(0, 1, 0)},
	    {FVector(0, 1, 0), FVector(0, 0, 1), FVector(-1, 0, 0)},
	    // |Z| ties with |X|: not greater, so the start is (0, 0, 1).
	    {FVector(0.70710677f, 0, 0.70710677f), FVector(-0.70710677f, 0, 0.70710677f), FVector(0, 1, 0)},
	};
	for (const FCase& C : Cases)
	{
		FVector A1, A2;
		C.N.FindBestAxisVectors(A1, A2);
		ExpectVectorNear(C.Axis1, A1);
		ExpectVectorNear(C.Axis2, A2);
	}
	// A zero normal leaves the start axis as it is.
	FVector A1, A2;
	FVector(0, 0, 0).FindBestAxisVectors(A1, A2);
	EXPECT_EQ(FVector(0, 0, 1), A1);
}

/*-----------------------------------------------------------------------------
    GMath.
-----------------------------------------------------------------------------*/

TEST(ZrMath, GlobalMathTables)
{
	const FGlobalMath& M = GMath;
	EXPECT_EQ(&M, &GMath);
	EXPECT_EQ(FVector(-32700, -32700, -32700), M.WorldMin);
	EXPECT_EQ(FVector(32700, 32700, 32700), M.WorldMax);
	EXPECT_EQ(Unit, M.UnitCoords);
	EXPECT_EQ(FScale(FVector(1, 1, 1), 0.f, SHEER_ZX), M.UnitScale);
	EXPECT_EQ(FCoords(FVector(0, 0, 0), FVector(0, 1, 0), FVector(0, 0, -1), FVector(1, 0, 0)), M.ViewCoords);

	// Entry k of the table is sin(2 pi k / 16384) in double precision, rounded.
	auto Entry = [](INT k) { return FLOAT(std::sin(2.0 * PI * DOUBLE(k) / 16384.0)); };
	struct FCase
	{
		INT Angle;
		INT SinEntry, CosEntry;
	};
	// The entry is Angle / 4 rounded down and wrapped to 16384 entries; the cosine reads 4096
	// entries, a quarter turn, further on. Angle 65536 + 8192 gives 18432, which wraps to 2048,
	// with its cosine at 6144. Angle -4 gives -1, which wraps to 16383, with its cosine at 4095.
	const FCase Cases[] = {
	    {0, 0, 4096},      {16384, 4096, 8192}, {3, 0, 4096}, // the low two bits are dropped
	    {4, 1, 4097},      {-16384, 12288, 0},  {65536 + 8192, 2048, 6144},
	    {-4, 16383, 4095},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Entry(C.SinEntry), M.SinTab(C.Angle)) << C.Angle;
		EXPECT_EQ(Entry(C.CosEntry), M.CosTab(C.Angle)) << C.Angle;
	}
	EXPECT_EQ(1.f, M.SinTab(16384));
	EXPECT_EQ(-1.f, M.SinTab(-16384));
	EXPECT_EQ(1.f, M.CosTab(0));
	EXPECT_EQ(0.f, M.SqrtFLOAT[0]);
	// Entry i holds the root of i / 16384, so entry 4096 is the root of 0.25 and entry 8192 the
	// root of 0.5.
	EXPECT_EQ(0.5f, M.SqrtFLOAT[4096]);
	EXPECT_EQ(appSqrt(0.5f), M.SqrtFLOAT[8192]);
	EXPECT_EQ(0.5f, M.SqrtFloat(0.25f));
}

TEST(ZrMath, RotatorFacingAndWrap)
{
	ExpectVectorNear(FVector(1, 0, 0), FRotator(0, 0, 0).Vector());
	ExpectVectorNear(FVector(0, 1, 0), FRotator(0, 16384, 0).Vector());
	ExpectVectorNear(FVector(0, 0, 1), FRotator(16384, 0, 0).Vector());
	// A full turn is 65536 units. Normalize brings each angle into -32768..32767, so 32768 becomes
	// -32768, while Clamp brings it into 0..65535, so -1 becomes 65535.
	EXPECT_EQ(FRotator(-1, 32767, -32768), FRotator(65535, 32767, 32768).Normalize());
	EXPECT_EQ(FRotator(65535, 0, 1), FRotator(-1, 65536, 65537).Clamp());
	// Whole turns count as zero, although the stored angles are not 0.
	EXPECT_TRUE(FRotator(65536, -65536, 0).IsZero());
	// Sums wrap instead of overflowing.
	EXPECT_EQ(INT(-2147483647 - 1), (FRotator(0, 2147483647, 0) + FRotator(0, 1, 0)).Yaw);
}

/*-----------------------------------------------------------------------------
    FCoords.
-----------------------------------------------------------------------------*/

TEST(ZrMath, UndoRotatorAxes)
{
	// Roll is 0 in each case, which keeps the expected axes down to the short products of sines
	// and cosines below.
	const FRotator Rots[] = {FRotator(0, 0, 0), FRotator(2000, 5000, 0), FRotator(-9000, 30000, 0),
	                         FRotator(16384, -12000, 0)};
	for (const FRotator& R : Rots)
	{
		// The expected axes are built from the same table that the rotator functions read, so the
		// check is about the placement and signs of the terms, not the accuracy of the sines.
		const FLOAT SP = GMath.SinTab(R.Pitch), CP = GMath.CosTab(R.Pitch);
		const FLOAT SY = GMath.SinTab(R.Yaw), CY = GMath.CosTab(R.Yaw);
		const FCoords C = GMath.UnitCoords / R;
		ExpectVectorNear(FVector(CP * CY, CP * SY, SP), C.XAxis);
		ExpectVectorNear(FVector(-SY, CY, 0), C.YAxis);
		ExpectVectorNear(FVector(-SP * CY, -SP * SY, CP), C.ZAxis);
		ExpectVectorNear(R.Vector(), C.XAxis);
		// Applying the rotator undoes undoing it.
		ExpectCoordsNear(Unit, (Unit / R) * R);
	}
}

TEST(ZrMath, OrthoRotation)
{
	EXPECT_EQ(FRotator(0, 0, 0), Unit.OrthoRotation());
	const FCoords FacingY(FVector(0, 0, 0), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
	// This gives the full 16384, where FVector::Rotation gives 16383 for the same direction; the
	// two conversions are not interchangeable to the unit.
	EXPECT_EQ(FRotator(0, 16384, 0), FacingY.OrthoRotation());

	// Round trip through the coordinate system, within truncation.
	const FRotator Rots[] = {FRotator(1000, 2000, 3000), FRotator(-8000, 20000, -5000), FRotator(300, -30000, 12000)};
	// The pitches stay within a quarter turn either way, since beyond that another set of angles
	// describes the same axes. The angles are multiples of 4, so the table lookup drops nothing
	// and the allowance of 4 covers only the conversion back.
	for (const FRotator& R : Rots)
	{
		const FRotator Back = (Unit / R).OrthoRotation();
		EXPECT_NEAR(R.Pitch, Back.Pitch, 4);
		EXPECT_NEAR(R.Yaw, Back.Yaw, 4);
		EXPECT_NEAR(R.Roll, Back.Roll, 4);
	}
}

TEST(ZrMath, CoordsInverse)
{
	// All-zero axes: the determinant guard gives zero axes; the pivot
	// inverse has no guard.
	const FCoords Zero(FVector(1, 2, 3), FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0));
	const FCoords Inv = Zero.Inverse();
	EXPECT_EQ(FVector(0, 0, 0), Inv.XAxis);
	EXPECT_EQ(FVector(0, 0, 0), Inv.YAxis);
	EXPECT_EQ(FVector(0, 0, 0), Inv.ZAxis);
	const FCoords Pivot = Zero.PivotInverse();
	// Dividing by the zero determinant leaves values that are not finite, so a caller of
	// PivotInverse must supply axes that span space.
	EXPECT_FALSE(IsFinite(Pivot.XAxis));
	EXPECT_FALSE(IsFinite(Pivot.Origin));

	struct FCase
	{
		FCoords C;
		FVector InverseOrigin, PivotOrigin;
	};
	// For the second system, X = 0 transforms to (0 - 1) * 2 = -2, so the inverse needs -2 as its
	// origin to lead back to 0. The pivot inverse multiplies by the new axis length instead: -1 *
	// 0.5 = -0.5. With unit axes, as in the first system, the two agree.
	const FCase Cases[] = {
	    {FCoords(FVector(1, 2, 3)), FVector(-1, -2, -3), FVector(-1, -2, -3)},
	    // The inverse's origin uses the old axes, the pivot inverse's the new.
	    {FCoords(FVector(1, 0, 0), FVector(2, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1)), FVector(-2, 0, 0),
	     FVector(-0.5f, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		ExpectVectorNear(C.InverseOrigin, C.C.Inverse().Origin);
		ExpectVectorNear(C.PivotOrigin, C.C.PivotInverse().Origin);
	}

	// Any regular system: a point transformed in and back out is unchanged.
	const FCoords Systems[] = {
	    FCoords(FVector(10, -20, 5)) / FRotator(3000, 7000, 1000),
	    FCoords(FVector(1, 2, 3), FVector(2, 1, 0), FVector(0, 3, 1), FVector(1, 0, 4)),
	    FCoords(FVector(-4, 0, 8), FVector(0.5f, 0, 0), FVector(0, -2, 0), FVector(0.25f, 0, 1)),
	};
	const FVector Points[] = {FVector(0, 0, 0), FVector(1, 2, 3), FVector(-100, 50, 7)};
	// The systems are a pure rotation, a skewed one and one with a negative axis, so an inverse
	// that merely transposed the axes would fail. The wider tolerance allows for rounding on
	// coordinates as large as 100 over two transforms.
	for (const FCoords& C : Systems)
		for (const FVector& P : Points)
			ExpectVectorNear(P, P.TransformPointBy(C).TransformPointBy(C.Inverse()), 1e-3f);
}

TEST(ZrMath, ApplyPivot)
{
	const FCoords S(FVector(1, 2, 3), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
	const FCoords B(FVector(10, 20, 30), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
	// S has unit axes, so the result takes its axes from B unchanged; only the origin needs
	// arithmetic: (10 + 2, 20 - 1, 30 + 3).
	const FCoords R = S.ApplyPivot(B);
	EXPECT_EQ(FVector(12, 19, 33), R.Origin); // B.Origin + (S.O|B.X, S.O|B.Y, S.O|B.Z)
	EXPECT_EQ(B.XAxis, R.XAxis);
	EXPECT_EQ(B.YAxis, R.YAxis);
	EXPECT_EQ(B.ZAxis, R.ZAxis);
}

TEST(ZrMath, CoordsMatrix)
{
	// Transforming into a system subtracts its origin, so the matrix holds the negated origin as
	// the translation in its last row; the last column stays 0, 0, 0, 1.
	const FMatrix M = FCoords(FVector(1, 2, 3)).Matrix();
	EXPECT_EQ(-1.f, M.M[3][0]);
	EXPECT_EQ(-2.f, M.M[3][1]);
	EXPECT_EQ(-3.f, M.M[3][2]);
	EXPECT_EQ(1.f, M.M[3][3]);
	EXPECT_EQ(0.f, M.M[0][3]);

	// Turned axes make the translation differ from the plain negated origin, so this also checks
	// that the origin is carried through the axes.
	const FCoords C = FCoords(FVector(5, -6, 7)) / FRotator(4000, -9000, 2500);
	const FMatrix CM = C.Matrix();
	const FVector Points[] = {FVector(0, 0, 0), FVector(1, 2, 3), FVector(-40, 15, 9)};
	for (const FVector& P : Points)
		ExpectVectorNear(P.TransformPointBy(C), CM.TransformFVector(P), 1e-4f);
}

TEST(ZrMath, SheerSnap)
{
	struct FCase
	{
		FLOAT In, Out;
	};
	// Rates up to 0.05 snap to 0 and rates from 0.55 to 0.65 snap to 0.5. Between these bands 0.05
	// is taken off, so 0.3 gives 0.25, and above them 0.15, so 0.7 gives 0.55; this keeps the
	// curve free of jumps. Negative rates mirror this. Expected values are written as the same
	// float subtraction so that exact equality can hold.
	const FCase Cases[] = {
	    {0.6f, 0.5f},
	    {0.7f, 0.7f - 0.15f},
	    {0.03f, 0.f},
	    {-0.2f, -0.2f + 0.05f},
	    {-0.6f, -0.5f},
	    {-0.7f, -0.7f + 0.15f},
	    {0.05f, 0.f},
	    {-0.05f, 0.f},
	    {0.65f, 0.5f},
	    {0.55f, 0.55f - 0.05f},
	    {-0.55f, -0.55f + 0.05f},
	    {0.3f, 0.3f - 0.05f},
	    {2.f, 2.f - 0.15f},
	    {0.f, 0.f},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(C.Out, FSheerSnap(C.In)) << C.In;
}

TEST(ZrMath, CoordsTimesScale)
{
	// No sheer: axes scaled, origin divided.
	FCoords C(FVector(2, 3, 4));
	// The origin is divided by the scale, so (2, 3, 4) becomes (1, 1, 1), while each axis grows by
	// its own factor.
	C *= FScale(FVector(2, 3, 4), 0.f, SHEER_None);
	EXPECT_EQ(FCoords(FVector(1, 1, 1), FVector(2, 0, 0), FVector(0, 3, 0), FVector(0, 0, 4)), C);

	// Each sheer axis puts the snapped rate into one component of the
	// sheer system, which then transforms the axes as directions.
	const FLOAT S = FSheerSnap(0.7f);
	struct FCase
	{
		BYTE Axis;
		FCoords Expected;
	};
	// The first letter of the sheer axis names the component that supplies the rate and the second
	// the axis it goes with only in the expected rows below; a value outside the known ones, such
	// as 7, applies no sheer.
	const FCase Cases[] = {
	    {SHEER_XY, FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(S, 1, 0), FVector(0, 0, 1))},
	    {SHEER_XZ, FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(S, 0, 1))},
	    {SHEER_YX, FCoords(FVector(0, 0, 0), FVector(1, S, 0), FVector(0, 1, 0), FVector(0, 0, 1))},
	    {SHEER_YZ, FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, S, 1))},
	    {SHEER_ZX, FCoords(FVector(0, 0, 0), FVector(1, 0, S), FVector(0, 1, 0), FVector(0, 0, 1))},
	    {SHEER_ZY, FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, S), FVector(0, 0, 1))},
	    {7, Unit},
	};
	for (const FCase& T : Cases)
	{
		FScale Scale(FVector(1, 1, 1), 0.7f, SHEER_None);
		// SheerAxis is set afterwards as a plain byte, which lets the table include 7 without
		// turning it into an enumerator.
		Scale.SheerAxis = T.Axis;
		EXPECT_EQ(T.Expected, Unit * Scale) << INT(T.Axis);
	}
}

/*-----------------------------------------------------------------------------
    FMatrix.
-----------------------------------------------------------------------------*/

TEST(ZrMath, MatrixInverse)
{
	EXPECT_EQ(FMatrix::Identity, FMatrix().Inverse());
	// Two equal rows: singular.
	const FMatrix Singular(FPlane(1, 2, 3, 4), FPlane(1, 2, 3, 4), FPlane(0, 1, 0, 0), FPlane(0, 0, 0, 1));
	EXPECT_EQ(0.f, Singular.Determinant());
	// A matrix without an inverse yields Identity instead of infinities, so the result alone does
	// not tell it from a true inverse; the determinant does.
	EXPECT_EQ(FMatrix::Identity, Singular.Inverse());
	EXPECT_EQ(FMatrix::Identity, FMatrix::Identity.Inverse());

	// A rigid transform, a scale with translation, and a general matrix whose last column is not
	// 0, 0, 0, 1, so no shortcut for affine matrices can pass.
	const FMatrix Cases[] = {
	    (FCoords(FVector(5, -6, 7)) / FRotator(4000, -9000, 2500)).Matrix(),
	    FMatrix(FPlane(2, 0, 0, 0), FPlane(0, 3, 0, 0), FPlane(0, 0, 4, 0), FPlane(1, 2, 3, 1)),
	    FMatrix(FPlane(1, 2, 0, 1), FPlane(0, 1, 3, 0), FPlane(4, 0, 1, 2), FPlane(1, 1, 1, 1)),
	};
	for (const FMatrix& M : Cases)
	{
		const FMatrix Copy = M;
		const FMatrix P = M * M.Inverse();
		EXPECT_EQ(Copy, M); // unchanged
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
				EXPECT_NEAR(i == j ? 1.f : 0.f, P.M[i][j], 1e-5f) << i << "," << j;
	}
	// The second case is triangular, so its determinant is the product of the diagonal: 2 * 3 * 4
	// * 1 = 24.
	EXPECT_FLOAT_EQ(24.f, Cases[1].Determinant());
}

/*-----------------------------------------------------------------------------
    FBox and FSphere.
-----------------------------------------------------------------------------*/

TEST(ZrMath, BoxFromPoints)
{
	// With a count of 0 the box is marked invalid and both corners are zero, so IsValid is what
	// separates it from a real box at the origin.
	const FBox Empty(nullptr, 0);
	EXPECT_EQ(0, Empty.IsValid);
	EXPECT_EQ(FVector(0, 0, 0), Empty.Min);
	EXPECT_EQ(FVector(0, 0, 0), Empty.Max);

	const FVector One[] = {FVector(5, -3, 2)};
	// A single point makes a valid box of zero size.
	const FBox B1(One, 1);
	EXPECT_EQ(1, B1.IsValid);
	EXPECT_EQ(One[0], B1.Min);
	EXPECT_EQ(One[0], B1.Max);

	// The corners are gathered per component and need not be input points: the minimum takes X and
	// Y from the second point and Z from the first.
	const FVector Many[] = {FVector(1, 5, -2), FVector(-3, 0, 4), FVector(2, 2, 2)};
	const FBox B3(Many, 3);
	EXPECT_EQ(FVector(-3, 0, -2), B3.Min);
	EXPECT_EQ(FVector(2, 5, 4), B3.Max);
}

TEST(ZrMath, BoxTransform)
{
	const FBox Box(FVector(-1, -2, -3), FVector(1, 2, 3));
	// Transforming subtracts the system's origin, so the box moves by -10 in X: -1 becomes -11 and
	// 1 becomes -9.
	const FBox Moved = Box.TransformBy(FCoords(FVector(10, 0, 0)));
	EXPECT_EQ(FBox(FVector(-11, -2, -3), FVector(-9, 2, 3)), Moved);

	// A quarter turn about Z swaps the X and Y extents.
	const FCoords Turn = Unit / FRotator(0, 16384, 0);
	const FBox Turned = Box.TransformBy(Turn);
	ExpectVectorNear(FVector(-2, -1, -3), Turned.Min);
	ExpectVectorNear(FVector(2, 1, 3), Turned.Max);

	// A turn about all three axes makes each new bound depend on several old ones; the overloads
	// for coordinates and for a matrix must still agree.
	const FCoords C = FCoords(FVector(3, 1, -2)) / FRotator(1000, 7000, 300);
	const FBox ByCoords = Box.TransformBy(C), ByMatrix = Box.TransformBy(C.Matrix());
	ExpectVectorNear(ByCoords.Min, ByMatrix.Min, 1e-4f);
	ExpectVectorNear(ByCoords.Max, ByMatrix.Max, 1e-4f);
	EXPECT_EQ(1, ByMatrix.IsValid);
}

TEST(ZrMath, SphereFromPoints)
{
	const FSphere None(nullptr, 0);
	EXPECT_EQ(FPlane(0, 0, 0, 0), None);

	const FVector Two[] = {FVector(0, 0, 0), FVector(2, 0, 0)};
	const FSphere S(Two, 2);
	// The cast compares only the centre; W holds the radius, which is enlarged by the factor
	// 1.001.
	EXPECT_EQ(FVector(1, 0, 0), static_cast<const FVector&>(S));
	EXPECT_EQ(1.f * 1.001f, S.W);

	// The centre is the middle of the bounding box, not the mean.
	const FVector Three[] = {FVector(0, 0, 0), FVector(0.1f, 0, 0), FVector(4, 0, 0)};
	// The box runs from 0 to 4, so the centre is 2 and the farthest point is 2 away; the mean of
	// the points would be about 1.37.
	const FSphere T(Three, 3);
	EXPECT_EQ(2.f, T.X);
	EXPECT_EQ(2.f * 1.001f, T.W);
}

TEST(ZrMath, PlaneDot)
{
	// W is the base point's distance along the normal, 5. PlaneDot subtracts it from the point's
	// own, so Z = 0 gives -5 and Z = 7 gives 2, positive on the side the normal points to.
	const FPlane P(FVector(0, 0, 5), FVector(0, 0, 1));
	EXPECT_EQ(5.f, P.W);
	EXPECT_EQ(-5.f, P.PlaneDot(FVector(1, 1, 0)));
	EXPECT_EQ(2.f, P.PlaneDot(FVector(0, 0, 7)));
	// The order of the three points sets the direction of the normal; exchanging the last two
	// would turn it to -Z.
	const FPlane Tri(FVector(0, 0, 1), FVector(1, 0, 1), FVector(0, 1, 1));
	ExpectVectorNear(FVector(0, 0, 1), Tri);
	EXPECT_FLOAT_EQ(1.f, Tri.W);
	// Seen from a system whose origin lies at Z = 2, the plane at Z = 5 is 3 away.
	const FPlane Moved = P.TransformPlaneByOrtho(FCoords(FVector(0, 0, 2)));
	EXPECT_EQ(3.f, Moved.W);
}

// Building the tables seeds qRandSeed with the product of the first two
// values of the random stream as the program starts it, wrapped to 32
// bits; the program's own stream is not moved.
TEST(GlobalMath, SeedsTheQuickRandomSeedFromTheStream)
{
	appRandInit(1);
	const DWORD A = DWORD(appRand()), B = DWORD(appRand());
	// The expected product stays the same for each seed, which shows that the constructor does not
	// draw from the stream's current position.
	for (const DWORD Seed : {1u, 12345u, 0x7fffffffu})
	{
		appRandInit(Seed);
		// The value is drawn once to learn it, then the stream is seeded again, so the later draw
		// matches only if building the tables left the stream alone.
		const INT Next = appRand();
		appRandInit(Seed);
		// The object carries its lookup tables inside it, so it is put on the heap rather than the
		// stack.
		std::unique_ptr<FGlobalMath> Math(new FGlobalMath());
		EXPECT_EQ(qRandSeed, DWORD(QWORD(A) * QWORD(B))) << Seed;
		EXPECT_EQ(appRand(), Next) << Seed;
		EXPECT_NEAR(Math->SqrtFloat(0.25f), 0.5f, 1e-6f);
	}
}
