// The vector conversions, operators and functions of script.
#include "NativesValueTestSupport.h"

#include <cmath>

using namespace ZrNativesValueTest;

namespace
{
using ZrTest::Inf;
using ZrTest::NaN;
using ZrTest::ToFString;
} // namespace

TEST(NativesVector, StringToVector)
{
	// Components are read between commas, and one that is missing or unreadable stays 0. In
	// "1;2;3" the number ends at the semicolon and no comma follows, so only X is set; ",5" leaves
	// X at 0 and still fills Y; a fourth number is ignored.
	struct FCase
	{
		const char* Text;
		FVector Expect;
	} Cases[] = {
	    {"1,2,3", {1, 2, 3}},   {"1.5, -2 ,  3e2", {1.5f, -2, 300}}, {"1,2", {1, 2, 0}}, {"", {0, 0, 0}},
	    {"abc", {0, 0, 0}},     {"1;2;3", {1, 0, 0}},                {",5", {0, 5, 0}},  {"1,2,3,4", {1, 2, 3}},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FCall::Cast(CST_StringToVector).Val(ToFString(C.Text)).Run<FVector>(), C.Expect) << C.Text;
}

TEST(NativesVector, VectorToStringAndBool)
{
	// The text rounds and does not cut off: -3.126 becomes -3.13.
	EXPECT_EQ(ZrObjTest::Narrow(FCall::Cast(CST_VectorToString).Val(FVector(1, 2.5f, -3.126f)).Run<FString>()),
	          "1.00,2.50,-3.13");
	EXPECT_EQ(ZrObjTest::Narrow(FCall::Cast(CST_VectorToString).Val(FVector(0, 0, 0)).Run<FString>()),
	          "0.00,0.00,0.00");
	// Written without the formatter, the text is still its "%.2f,%.2f,%.2f".
	for (const FVector& V : {FVector(-0.f, 0.125f, -0.004f), FVector(3.4e38f, -1e17f, 99.995f),
	                         FVector(INFINITY, NaN, 1e-45f), FVector(-1234.5f, 0.375f, 1e10f)})
		EXPECT_EQ(ZrObjTest::Narrow(FCall::Cast(CST_VectorToString).Val(V).Run<FString>()),
		          ZrObjTest::Narrow(FString::Printf(TEXT("%.2f,%.2f,%.2f"), DOUBLE(V.X), DOUBLE(V.Y), DOUBLE(V.Z))));
	// The test is a compare of each component with zero, not of the length. -0.f equals zero, so
	// that row is false; 1e-30f is true although its square underflows to 0 in a float; NaN
	// differs from zero and so counts as true.
	struct FCase
	{
		FVector V;
		UBOOL Expect;
	} Cases[] = {{{0, -0.f, 0}, 0}, {{0, 0, 1e-30f}, 1}, {{NaN, 0, 0}, 1}, {{1, 0, 0}, 1}};
	for (const FCase& C : Cases)
		EXPECT_EQ(FCall::Cast(CST_VectorToBool).Val(C.V).Run<UBOOL>(7), C.Expect);
}

TEST(NativesVector, VectorToRotator)
{
	EXPECT_EQ(FCall::Cast(CST_VectorToRotator).Val(FVector(1, 0, 0)).Run<FRotator>(), FRotator(0, 0, 0));
	// +Y turns only the second field and +Z only the first, each by 16383. The compare is exact,
	// so a result one unit off fails.
	EXPECT_EQ(FCall::Cast(CST_VectorToRotator).Val(FVector(0, 1, 0)).Run<FRotator>(), FRotator(0, 16383, 0));
	EXPECT_EQ(FCall::Cast(CST_VectorToRotator).Val(FVector(0, 0, 1)).Run<FRotator>(), FRotator(16383, 0, 0));
}

TEST(NativesVector, Arithmetic)
{
	// Negating Z must give -0.f, where 0 - Z would give +0. An ordinary == takes the two as equal,
	// hence the check of the bits.
	ExpectBits(FCall(211).Val(FVector(1, -2, 0)).Run<FVector>(), -1, 2, -0.f, "neg");
	ExpectBits(FCall(212).Val(FVector(1, 2, 3)).Val(2.f).Run<FVector>(), 2, 4, 6, "v*f");
	ExpectBits(FCall(213).Val(2.f).Val(FVector(1, 2, 3)).Run<FVector>(), 2, 4, 6, "f*v");
	ExpectBits(FCall(296).Val(FVector(1, 2, 3)).Val(FVector(4, 5, 6)).Run<FVector>(), 4, 10, 18, "v*v");
	// Division by zero is not caught: each nonzero component becomes infinite.
	ExpectBits(FCall(214).Val(FVector(1, 2, 3)).Val(0.f).Run<FVector>(), Inf, Inf, Inf, "v/0");
	// A zero component over zero is NaN, whether it is divided or multiplied by an infinite
	// reciprocal. NaN equals nothing, so X and Z need isnan.
	const FVector D = FCall(214).Val(FVector(0, 1, 0)).Val(0.f).Run<FVector>();
	EXPECT_TRUE(std::isnan(D.X));
	EXPECT_EQ(D.Y, Inf);
	EXPECT_TRUE(std::isnan(D.Z));
	ExpectBits(FCall(215).Val(FVector(1, 2, 3)).Val(FVector(1, 1, 1)).Run<FVector>(), 2, 3, 4, "add");
	ExpectBits(FCall(216).Val(FVector(1, 2, 3)).Val(FVector(1, 1, 1)).Run<FVector>(), 0, 1, 2, "sub");
	// The dot product: 4 + 10 + 18 = 32.
	EXPECT_EQ(FCall(219).Val(FVector(1, 2, 3)).Val(FVector(4, 5, 6)).Run<FLOAT>(), 32.f);
	// X cross Y is +Z; with the operands swapped Z would be -1, so this fixes their order.
	ExpectBits(FCall(220).Val(FVector(1, 0, 0)).Val(FVector(0, 1, 0)).Run<FVector>(), 0, 0, 1, "cross");
}

TEST(NativesVector, Comparisons)
{
	EXPECT_EQ(FCall(217).Val(FVector(1, 0, 0)).Val(FVector(1, -0.f, 0)).Run<UBOOL>(), 1u);
	// NaN is unequal even to itself, so the same pair gives 0 for equality here and 1 for
	// inequality below.
	EXPECT_EQ(FCall(217).Val(FVector(NaN, 0, 0)).Val(FVector(NaN, 0, 0)).Run<UBOOL>(), 0u);
	EXPECT_EQ(FCall(218).Val(FVector(NaN, 0, 0)).Val(FVector(NaN, 0, 0)).Run<UBOOL>(), 1u);
	EXPECT_EQ(FCall(218).Val(FVector(1, 2, 3)).Val(FVector(1, 2, 3)).Run<UBOOL>(), 0u);
}

TEST(NativesVector, AssignmentOperatorsWriteTheOperand)
{
	struct FCase
	{
		INT Number;
		// Picks which operand the row uses: F for the operators that take a float, B for those
		// that take a vector.
		UBOOL bFloat;
		FVector B;
		FLOAT F;
		FVector Expect;
	} Cases[] = {
	    {221, 1, {}, 2.f, {2, 4, 6}},          {297, 0, {2, 3, 4}, 0, {2, 6, 12}}, {222, 1, {}, 2.f, {0.5f, 1, 1.5f}},
	    {223, 0, {1, 1, 1}, 0, {2, 3, 4}},     {224, 0, {1, 1, 1}, 0, {0, 1, 2}},
	};
	for (const FCase& C : Cases)
	{
		FVector A(1, 2, 3);
		FCall Call(C.Number);
		// Arg hands over the variable itself, so the operator can write to it; Val passes operands
		// that are only read.
		Call.Arg(A);
		if (C.bFloat)
			Call.Val(C.F);
		else
			Call.Val(C.B);
		// The operator both changes A and returns the new value. For 222, (1, 2, 3) / 2 must show
		// up as (0.5, 1, 1.5) in both places.
		const FVector R = Call.Run<FVector>();
		EXPECT_EQ(A, C.Expect) << C.Number;
		EXPECT_EQ(R, C.Expect) << C.Number;
	}
}

TEST(NativesVector, SizeAndNormal)
{
	EXPECT_NEAR(FCall(225).Val(FVector(3, 4, 0)).Run<FLOAT>(), 5.f, 1e-6f);
	// Zero length must be exactly +0; a length worked out as x * (1 / sqrt(x)) would give NaN
	// here.
	EXPECT_EQ(Bits(FCall(225).Val(FVector(0, 0, 0)).Run<FLOAT>()), Bits(0.f));
	ExpectBits(FCall(226).Val(FVector(0, 0, 0)).Run<FVector>(), 0, 0, 0, "normal 0");
	// A vector this short counts as zero: the result is (0, 0, 0), not the unit vector (1, 0, 0).
	ExpectBits(FCall(226).Val(FVector(0.00005f, 0, 0)).Run<FVector>(), 0, 0, 0, "normal tiny");
	const FVector N = FCall(226).Val(FVector(0, 3, 4)).Run<FVector>();
	EXPECT_NEAR(N.Y, 0.6f, 1e-6f);
	EXPECT_NEAR(N.Z, 0.8f, 1e-6f);
}

TEST(NativesVector, Invert)
{
	// The second row scales the axes by 2, 4 and 8, so the inverse holds 1/2, 1/4 and 1/8. The
	// third has no inverse and must give zeros, not infinities.
	struct FCase
	{
		FVector X, Y, Z, EX, EY, EZ;
	} Cases[] = {
	    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
	    {{2, 0, 0}, {0, 4, 0}, {0, 0, 8}, {0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.125f}},
	    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
	};
	for (const FCase& C : Cases)
	{
		// The native overwrites its three arguments, so it works on copies and the row keeps its
		// inputs.
		FVector X = C.X, Y = C.Y, Z = C.Z;
		FCall(227).Arg(X).Arg(Y).Arg(Z).RunVoid();
		EXPECT_EQ(X, C.EX);
		EXPECT_EQ(Y, C.EY);
		EXPECT_EQ(Z, C.EZ);
	}
}

TEST(NativesVector, VRandGivesUnitVectors)
{
	// The fixed seed makes the 200 draws the same on each run.
	appRandInit(12345);
	for (INT i = 0; i < 200; i++)
	{
		const FVector V = FCall(252).Run<FVector>();
		EXPECT_NEAR(V.Size(), 1.f, 1e-5f);
	}
}

TEST(NativesVector, Mirror)
{
	// The result is V - 2 * (V dot N) * N: the dot product is -1, so Y goes from -1 to -1 + 2 = 1.
	EXPECT_EQ(FCall(300).Val(FVector(1, -1, 0)).Val(FVector(0, 1, 0)).Run<FVector>(), FVector(1, 1, 0));
	// The normal's length comes from the square-root estimate: the same
	// within rounding.
	const FVector M = FCall(300).Val(FVector(1, -1, 0)).Val(FVector(0, 5, 0)).Run<FVector>();
	// The normal is zero along X and Z, so nothing is added there and both stay exact; only Y
	// carries the rounding.
	EXPECT_EQ(M.X, 1.f);
	EXPECT_NEAR(M.Y, 1.f, 1e-6f);
	EXPECT_EQ(M.Z, 0.f);
	// A zero normal has no direction; the vector comes back unchanged, not as NaN.
	EXPECT_EQ(FCall(300).Val(FVector(1, -1, 0)).Val(FVector(0, 0, 0)).Run<FVector>(), FVector(1, -1, 0));
}
