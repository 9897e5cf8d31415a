// The interpolation curve and quaternion functions of script.
#include "NativesValueTestSupport.h"
#include "ZrInterpCurve.h"

#include <cmath>

using namespace ZrNativesValueTest;

namespace
{
// A curve written as a braced list of input and output pairs; new (Points) appends a point to the
// array, so the points keep the order of the list, sorted or not.
struct FCurve : FInterpCurveInit
{
	FCurve(std::initializer_list<std::pair<FLOAT, FLOAT>> Pts)
	{
		for (const auto& P : Pts)
			new (Points) FInterpCurvePoint(P.first, P.second);
	}
	// Only the points are carried over; the base part is built afresh.
	FCurve(const FCurve& Other) : FInterpCurveInit() { Points = Other.Points; }
	FCurve& operator=(const FCurve& Other)
	{
		Points = Other.Points;
		return *this;
	}
};
// The -1 handed to Run is a value that no curve case below expects.
FLOAT Eval(const FCurve& C, FLOAT In)
{
	return FCall(CatalogueNative("InterpCurveEval")).Val(C).Val(In).Run<FLOAT>(-1.f);
}
// The signs are compared too, although Q and -Q are the same rotation. With the default tolerance
// of 0 the parts must match exactly.
void ExpectQuat(const FQuat& Q, FLOAT X, FLOAT Y, FLOAT Z, FLOAT W, FLOAT Tol = 0.f)
{
	EXPECT_NEAR(Q.X, X, Tol);
	EXPECT_NEAR(Q.Y, Y, Tol);
	EXPECT_NEAR(Q.Z, Z, Tol);
	EXPECT_NEAR(Q.W, W, Tol);
}
FQuat Q0()
{
	return FQuat(0, 0, 0, 0);
}
} // namespace

TEST(NativesQuat, CurveEval)
{
	// Between the points the value is linear, so 5 gives 50, and both ends belong to the curve.
	// Outside them the result is 0 and not the nearest end's output: 11 gives 0, not 100.
	const FCurve C{{0.f, 0.f}, {10.f, 100.f}};
	struct FCase
	{
		FLOAT In, Expect;
	} Cases[] = {{5, 50}, {0, 0}, {10, 100}, {-1, 0}, {11, 0}};
	for (const FCase& K : Cases)
		EXPECT_EQ(Eval(C, K.In), K.Expect) << K.In;
	// One point is not enough for a curve, so even its own input gives 0 instead of 7.
	EXPECT_EQ(Eval(FCurve{{3.f, 7.f}}, 3.f), 0.f);
	EXPECT_EQ(Eval(FCurve{}, 0.f), 0.f);
	// Two points with the same input: the later point's output, not NaN.
	EXPECT_EQ(Eval(FCurve{{0.f, 5.f}, {0.f, 7.f}}, 0.f), 7.f);
}

TEST(NativesQuat, CurveDomainAndRange)
{
	// With fewer than two points, both limits are 0. In the last case the points are out of order,
	// and the limits still come from all three: inputs 3, 1, 2 give 1 to 3, outputs 1, 9, -4 give
	// -4 to 9.
	struct FCase
	{
		FCurve C;
		FLOAT InMin, InMax, OutMin, OutMax;
	} Cases[] = {
	    {FCurve{}, 0, 0, 0, 0},
	    {FCurve{{3.f, 7.f}}, 0, 0, 0, 0},
	    {FCurve{{3.f, 1.f}, {1.f, 9.f}, {2.f, -4.f}}, 1, 3, -4, 9},
	};
	for (const FCase& K : Cases)
	{
		// 99 is no expected limit, so a zero below has to be written by the native.
		FLOAT Min = 99, Max = 99;
		FCall(CatalogueNative("InterpCurveGetInputDomain")).Val(K.C).Arg(Min).Arg(Max).RunVoid();
		EXPECT_EQ(Min, K.InMin);
		EXPECT_EQ(Max, K.InMax);
		FCall(CatalogueNative("InterpCurveGetOutputRange")).Val(K.C).Arg(Min).Arg(Max).RunVoid();
		EXPECT_EQ(Min, K.OutMin);
		EXPECT_EQ(Max, K.OutMax);
	}
	// A NaN value leaves Min alone and becomes Max.
	FLOAT Min = 0, Max = 0;
	// Any ordered comparison with NaN is false, so the side that wins depends on how the
	// comparison is written; the checks below pin that down.
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	FCall(CatalogueNative("InterpCurveGetOutputRange")).Val(FCurve{{0.f, 1.f}, {1.f, NaN}}).Arg(Min).Arg(Max).RunVoid();
	EXPECT_EQ(Min, 1.f);
	EXPECT_TRUE(std::isnan(Max));
}

TEST(NativesQuat, ProductInvertRotate)
{
	// The squares of Q add up to 0.95, so the exact matches also show that the product does not
	// normalize.
	const FQuat Q(0.1f, 0.2f, 0.3f, 0.9f), I(0, 0, 0, 1);
	EXPECT_EQ(FCall(CatalogueNative("QuatProduct")).Val(I).Val(Q).Run<FQuat>(Q0()), Q);
	EXPECT_EQ(FCall(CatalogueNative("QuatProduct")).Val(Q).Val(I).Run<FQuat>(Q0()), Q);
	// Only X, Y and Z change sign; the length is not divided out, so this is a true inverse for
	// unit quaternions only.
	EXPECT_EQ(FCall(CatalogueNative("QuatInvert")).Val(FQuat(1, 2, 3, 4)).Run<FQuat>(Q0()), FQuat(-1, -2, -3, 4));
	const FVector R = FCall(CatalogueNative("QuatRotateVector"))
	                      .Val(FQuat(0, 0, 0.70710677f, 0.70710677f))
	                      .Val(FVector(1, 0, 0))
	                      .Run<FVector>();
	EXPECT_NEAR(R.X, 0.f, 1e-6f);
	EXPECT_NEAR(R.Y, 1.f, 1e-6f);
	EXPECT_NEAR(R.Z, 0.f, 1e-6f);
	// The input is not normalized here either: a W of 2 scales the vector by 2 * 2 = 4.
	EXPECT_EQ(FCall(CatalogueNative("QuatRotateVector")).Val(FQuat(0, 0, 0, 2)).Val(FVector(1, 0, 0)).Run<FVector>(),
	          FVector(4, 0, 0));
}

TEST(NativesQuat, FindBetweenAndAxisAngle)
{
	const Native Between = CatalogueNative("QuatFindBetween");
	ExpectQuat(FCall(Between).Val(FVector(1, 0, 0)).Val(FVector(0, 1, 0)).Run<FQuat>(Q0()), 0, 0, 0.70710677f,
	           0.70710677f, 1e-7f);
	// Opposite vectors have no single axis between them; the answer is the identity, not a half
	// turn.
	EXPECT_EQ(FCall(Between).Val(FVector(1, 0, 0)).Val(FVector(-1, 0, 0)).Run<FQuat>(Q0()), FQuat(0, 0, 0, 1));
	// The vectors must have unit length. The cross product of these two has length 4, which is the
	// sine of no angle, and the result is NaN.
	const FQuat N = FCall(Between).Val(FVector(2, 0, 0)).Val(FVector(0, 2, 0)).Run<FQuat>(Q0());
	EXPECT_TRUE(std::isnan(N.Z));
	EXPECT_TRUE(std::isnan(N.W));

	const Native AxisAngle = CatalogueNative("QuatFromAxisAndAngle");
	// The axis is normalized first, so its length of 2 does not show in Z. W is the float cosine
	// of half of PI, which is not quite zero, hence the comparison by bits.
	const FQuat H = FCall(AxisAngle).Val(FVector(0, 0, 2)).Val(FLOAT(PI)).Run<FQuat>(Q0());
	EXPECT_EQ(Bits(H.Z), Bits(1.f));
	EXPECT_EQ(Bits(H.W), Bits(-4.371139e-8f));
	EXPECT_EQ(H.X, 0.f);
	// A zero axis leaves X, Y and Z at 0, yet W is still the cosine of half the angle, cos(0.5).
	EXPECT_EQ(FCall(AxisAngle).Val(FVector(0, 0, 0)).Val(1.f).Run<FQuat>(Q0()), FQuat(0, 0, 0, 0.87758255f));
}

TEST(NativesQuat, RotatorConversions)
{
	EXPECT_EQ(FCall(CatalogueNative("QuatFromRotator")).Val(FRotator(0, 0, 0)).Run<FQuat>(Q0()), FQuat(0, 0, 0, 1));
	EXPECT_EQ(FCall(CatalogueNative("QuatToRotator")).Val(FQuat(0, 0, 0, 1)).Run<FRotator>(), FRotator(0, 0, 0));
	const FQuat Q = FCall(CatalogueNative("QuatFromRotator")).Val(FRotator(0, 16384, 0)).Run<FQuat>(Q0());
	// The axes are taken as the rows of the rotation (world to local), so
	// a quarter turn of yaw gives the negative Z part; back again it is
	// the same yaw.
	ExpectQuat(Q, 0, 0, -0.70710677f, 0.70710677f, 1e-6f);
	const FRotator Back = FCall(CatalogueNative("QuatToRotator")).Val(Q).Run<FRotator>();
	// A full turn is 65536 units; two of them are allowed for rounding on the way there and back.
	EXPECT_NEAR(Back.Yaw, 16384, 2);
}

TEST(NativesQuat, Slerp)
{
	const Native Slerp = CatalogueNative("QuatSlerp");
	const FQuat A(0.5f, 0.5f, 0.5f, 0.5f);
	// Equal ends have an angle of zero between them, where dividing by its sine would fail. The
	// result must stay A, even for an Alpha beyond 1.
	for (FLOAT Alpha : {0.f, 0.25f, 1.f, 2.f})
		ExpectQuat(FCall(Slerp).Val(A).Val(A).Val(Alpha).Run<FQuat>(Q0()), A.X, A.Y, A.Z, A.W, 1e-6f);
	// A and -A are the same rotation, so the short way between them is no turn at all; a plain
	// average would be zero.
	ExpectQuat(FCall(Slerp).Val(A).Val(-A).Val(0.5f).Run<FQuat>(Q0()), A.X, A.Y, A.Z, A.W, 1e-6f);
	// Halfway from no turn to a half turn about Z is a quarter turn about Z.
	ExpectQuat(FCall(Slerp).Val(FQuat(0, 0, 0, 1)).Val(FQuat(0, 0, 1, 0)).Val(0.5f).Run<FQuat>(Q0()), 0, 0,
	           0.70710677f, 0.70710677f, 1e-6f);
}
