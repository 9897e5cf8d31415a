// Quaternions.
#include "MathTestSupport.h"
#include "ZrMathQuat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectQuatNear(const FQuat& Expected, const FQuat& Actual, FLOAT Tolerance = 1e-6f)
{
	EXPECT_NEAR(Expected.X, Actual.X, Tolerance);
	EXPECT_NEAR(Expected.Y, Actual.Y, Tolerance);
	EXPECT_NEAR(Expected.Z, Actual.Z, Tolerance);
	EXPECT_NEAR(Expected.W, Actual.W, Tolerance);
}

using ZrMathTest::ExpectVectorNear;

FQuat Normalized(FQuat Q)
{
	Q.Normalize();
	return Q;
}

const FLOAT S45 = FLOAT(std::sin(PI / 4));

// Unit quaternions well away from a half turn (the conversion from axes
// takes the trace branch for all of them).
const FQuat Samples[] = {
    FQuat(0, 0, 0, 1),
    Normalized(FQuat(0.1f, 0.2f, 0.3f, 0.9f)),
    FQuat(0.5f, 0.5f, 0.5f, 0.5f),
    Normalized(FQuat(-0.3f, 0.6f, 0.2f, 0.7f)),
    Normalized(FQuat(0.9f, 0.1f, -0.2f, 0.6f)),
};
} // namespace

TEST(ZrQuat, SlerpEdgeCases)
{
	const FQuat Q = Normalized(FQuat(0.2f, -0.4f, 0.1f, 0.8f));
	// With itself: the linear branch, weights 1 - alpha and alpha.
	const FLOAT Alphas[] = {0.f, 0.25f, 0.5f, 0.9f, 1.f};
	for (FLOAT A : Alphas)
		ExpectQuatNear(Q, SlerpQuat(Q, Q, A));
	EXPECT_EQ(Q, SlerpQuat(Q, Q, 0.f));
	EXPECT_EQ(Q, SlerpQuat(Q, Q, 1.f));

	// With its negation: the dot is -1, the weights 0.5 and -0.5 after the
	// sign flip, so the result is Q exactly.
	EXPECT_EQ(Q, SlerpQuat(Q, -Q, 0.5f));

	// A quarter turn apart about Z: halfway is the eighth turn.
	const FQuat A(0, 0, 0, 1), B(0, 0, S45, S45);
	const FLOAT S225 = FLOAT(std::sin(PI / 8)), C225 = FLOAT(std::cos(PI / 8));
	ExpectQuatNear(FQuat(0, 0, S225, C225), SlerpQuat(A, B, 0.5f));
	// The shorter arc: interpolating towards -B gives the same rotations.
	ExpectQuatNear(FQuat(0, 0, S225, C225), SlerpQuat(A, -B, 0.5f));
	ExpectQuatNear(A, SlerpQuat(A, B, 0.f));
	ExpectQuatNear(B, SlerpQuat(A, B, 1.f));
}

TEST(ZrQuat, FastSlerpNormalises)
{
	// Orthogonal unit quaternions (dot 0): their normalised sum at 0.5.
	const FQuat A(1, 0, 0, 0), B(0, 1, 0, 0);
	FQuat R;
	FastSlerpNormQuat(&A, &B, 0.5f, &R);
	ExpectQuatNear(FQuat(S45, S45, 0, 0), R);

	// Close quaternions use the linear blend, then normalise.
	const FQuat C = Normalized(FQuat(0, 0, 0.3f, 1)), D = Normalized(FQuat(0, 0, 0.5f, 1));
	FastSlerpNormQuat(&C, &D, 0.5f, &R);
	EXPECT_NEAR(1.0, DOUBLE(R.SizeSquared()), 1e-6);
	const FQuat Blend = Normalized(C * 0.5f + D * 0.5f);
	ExpectQuatNear(Blend, R);

	// A result too short to normalise becomes the identity.
	const FQuat Tiny(0.001f, 0, 0, 0), TinyToo(0, 0.001f, 0, 0);
	FastSlerpNormQuat(&Tiny, &TinyToo, 0.5f, &R);
	EXPECT_EQ(FQuat(0, 0, 0, 1), R);
}

TEST(ZrQuat, FindBetween)
{
	struct FCase
	{
		FVector From, To;
		FQuat Expected;
	};
	const FCase Cases[] = {
	    {FVector(1, 0, 0), FVector(0, 1, 0), FQuat(0, 0, S45, S45)},
	    {FVector(0, 1, 0), FVector(0, 0, 1), FQuat(S45, 0, 0, S45)},
	    // Parallel and opposite directions alike give the identity.
	    {FVector(1, 0, 0), FVector(1, 0, 0), FQuat(0, 0, 0, 1)},
	    {FVector(1, 0, 0), FVector(-1, 0, 0), FQuat(0, 0, 0, 1)},
	    {FVector(0, 0, 1), FVector(0, 0, -1), FQuat(0, 0, 0, 1)},
	};
	for (const FCase& C : Cases)
		ExpectQuatNear(C.Expected, FQuatFindBetween(C.From, C.To));

	// Beyond a quarter turn the angle is pi - asin: the rotation still
	// takes From onto To.
	const FVector Pairs[][2] = {
	    {FVector(1, 0, 0), FVector(-0.6f, 0.8f, 0)},
	    {FVector(0, 0, 1), FVector(0.48f, -0.6f, -0.64f)},
	    {FVector(0.6f, 0.8f, 0), FVector(0, 0.6f, 0.8f)},
	};
	for (const auto& P : Pairs)
	{
		const FQuat Q = FQuatFindBetween(P[0], P[1]);
		EXPECT_NEAR(1.0, DOUBLE(Q.SizeSquared()), 1e-5);
		ExpectVectorNear(P[1], FQuatRotateVector(Q, P[0]));
	}

	// Longer than unit vectors push asin out of its domain.
	const FQuat Bad = FQuatFindBetween(FVector(2, 0, 0), FVector(0, 2, 0));
	EXPECT_TRUE(std::isnan(Bad.W));
}

TEST(ZrQuat, CoordsQuaternion)
{
	EXPECT_EQ(FQuat(0, 0, 0, 1), FCoordsQuaternion(GMath.UnitCoords));

	// Half turns (trace 0) reach the other three cases; the largest diagonal
	// entry picks one, ties go to the later case.
	struct FCase
	{
		FCoords Axes;
		FQuat Expected;
	};
	const FVector O(0, 0, 0);
	const FCase Cases[] = {
	    // About Z: X.X = Y.Y = -1 tie, case 4.
	    {FCoords(O, FVector(-1, 0, 0), FVector(0, -1, 0), FVector(0, 0, 1)), FQuat(0, 0, 1, 0)},
	    {FCoords(O, FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, 0, -1)), FQuat(0, 1, 0, 0)},
	    {FCoords(O, FVector(1, 0, 0), FVector(0, -1, 0), FVector(0, 0, -1)), FQuat(1, 0, 0, 0)},
	    // About (0.8, 0.6, 0): case 2.
	    {FCoords(O, FVector(0.28f, 0.96f, 0), FVector(0.96f, -0.28f, 0), FVector(0, 0, -1)), FQuat(0.8f, 0.6f, 0, 0)},
	    // About (0.6, 0.8, 0): case 3.
	    {FCoords(O, FVector(-0.28f, 0.96f, 0), FVector(0.96f, 0.28f, 0), FVector(0, 0, -1)), FQuat(0.6f, 0.8f, 0, 0)},
	    // About (0, 0.6, 0.8): case 4.
	    {FCoords(O, FVector(-1, 0, 0), FVector(0, -0.28f, 0.96f), FVector(0, 0.96f, 0.28f)), FQuat(0, 0.6f, 0.8f, 0)},
	};
	for (const FCase& C : Cases)
	{
		ExpectQuatNear(C.Expected, FCoordsQuaternion(C.Axes));
		// The axes of the result are the input again.
		const FCoords Back = FQuaternionCoords(FCoordsQuaternion(C.Axes));
		ExpectVectorNear(C.Axes.XAxis, Back.XAxis);
		ExpectVectorNear(C.Axes.YAxis, Back.YAxis);
		ExpectVectorNear(C.Axes.ZAxis, Back.ZAxis);
	}
	EXPECT_EQ(FQuat(0, 0, 1, 0), FCoordsQuaternion(Cases[0].Axes));

	// The conversion inverts the axes of a quaternion, in every branch (up
	// to the sign, which names the same rotation).
	for (const FQuat& Q : Samples)
	{
		const FQuat Back = FCoordsQuaternion(FQuaternionCoords(Q));
		const FLOAT Sign = (Back | Q) < 0.f ? -1.f : 1.f;
		ExpectQuatNear(Q, Back * Sign, 5e-6f);
	}
}

TEST(ZrQuat, QuaternionAxes)
{
	// A quarter turn about Z.
	const FCoords C = FQuaternionCoords(FQuat(0, 0, S45, S45));
	EXPECT_EQ(FVector(0, 0, 0), C.Origin);
	ExpectVectorNear(FVector(0, -1, 0), C.XAxis);
	ExpectVectorNear(FVector(1, 0, 0), C.YAxis);
	ExpectVectorNear(FVector(0, 0, 1), C.ZAxis);

	FCoords Fast;
	FQuatToFCoordsFast(FQuat(0, 0, S45, S45), FVector(1, 2, 3), Fast);
	EXPECT_EQ(FVector(1, 2, 3), Fast.Origin);
	EXPECT_EQ(C.XAxis, Fast.XAxis);
	EXPECT_EQ(C.ZAxis, Fast.ZAxis);

	// The axes are the rows of the rotation matrix: transforming a direction
	// into the system turns it by the quaternion.
	for (const FQuat& Q : Samples)
	{
		const FCoords Axes = FQuaternionCoords(Q);
		const FVector V(0.3f, -1.2f, 2.f);
		ExpectVectorNear(FQuatRotateVector(Q, V), V.TransformVectorBy(Axes), 1e-5f);
	}
}

TEST(ZrQuat, AxisAndAngle)
{
	ExpectQuatNear(FQuat(0, 0, S45, S45), FQuatFromAxisAndAngle(FVector(0, 0, 5), FLOAT(PI / 2)));
	// A zero axis keeps only the scalar part.
	const FQuat Z = FQuatFromAxisAndAngle(FVector(0, 0, 0), FLOAT(PI / 2));
	EXPECT_EQ(0.f, Z.X);
	EXPECT_EQ(0.f, Z.Y);
	EXPECT_EQ(0.f, Z.Z);
	EXPECT_FLOAT_EQ(S45, Z.W);
	// Hamilton product: two quarter turns about Z make a half turn.
	ExpectQuatNear(FQuat(0, 0, 1, 0), FQuat(0, 0, S45, S45) * FQuat(0, 0, S45, S45));
}
