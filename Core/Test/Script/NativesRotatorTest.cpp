// The rotator conversions, operators and functions of script.
#include "NativesValueTestSupport.h"

using namespace ZrNativesValueTest;

namespace
{
using ZrTest::ToFString;
// What the rotation functions give where the exact value would be 0 at a quarter turn, such as X
// at a yaw of 16384. It is compared by its bits, so a plain 0 would not pass.
const FLOAT Tiny = 1.2246468e-16f;
} // namespace

TEST(NativesRotator, StringConversions)
{
	EXPECT_EQ(FCall::Cast(CST_StringToRotator).Val(ToFString("1,2,3")).Run<FRotator>(), FRotator(1, 2, 3));
	// Fractions are cut toward zero, so -2.7 gives -2, and a part that is no number counts as 0.
	EXPECT_EQ(FCall::Cast(CST_StringToRotator).Val(ToFString("1.9,-2.7,x")).Run<FRotator>(), FRotator(1, -2, 0));
	EXPECT_EQ(FCall::Cast(CST_StringToRotator).Val(ToFString("")).Run<FRotator>(), FRotator(0, 0, 0));
	// Each part is printed as its low 16 bits: -1 becomes 65535, 65536 becomes 0, and 70000 -
	// 65536 leaves 4464.
	EXPECT_EQ(ZrObjTest::Narrow(FCall::Cast(CST_RotatorToString).Val(FRotator(-1, 65536, 70000)).Run<FString>()),
	          "65535,0,4464");
	// Whole turns count as no rotation, so three multiples of 65536 are false.
	EXPECT_EQ(FCall::Cast(CST_RotatorToBool).Val(FRotator(65536, -65536, 131072)).Run<UBOOL>(7), 0u);
	EXPECT_EQ(FCall::Cast(CST_RotatorToBool).Val(FRotator(1, 0, 0)).Run<UBOOL>(), 1u);
}

TEST(NativesRotator, RotatorToVectorFromTheSineTable)
{
	// Angles of up to 3 units give exactly the vector of angle 0, and the roll has no effect on
	// the direction.
	struct FCase
	{
		FRotator R;
		FLOAT X, Y, Z;
	} Cases[] = {
	    {{0, 0, 0}, 1, 0, 0},
	    {{1, 2, 3}, 1, 0, 0},
	    {{0, 3, 0}, 1, 0, 0},
	    {{0, 16384, 0}, Tiny, 1, 0},
	    {{0, 8192, 0}, 0.70710677f, 0.70710677f, 0},
	    {{16384, 0, 0}, Tiny, 0, 1},
	};
	for (const FCase& C : Cases)
		ExpectBits(FCall::Cast(CST_RotatorToVector).Val(C.R).Run<FVector>(), C.X, C.Y, C.Z, "to vector");
}

TEST(NativesRotator, ComparisonAndScaling)
{
	// Unlike the cast to bool, the comparison takes the raw numbers: 65536 and 0 face the same way
	// but are not equal.
	EXPECT_EQ(FCall(142).Val(FRotator(65536, 0, 0)).Val(FRotator(0, 0, 0)).Run<UBOOL>(), 0u);
	EXPECT_EQ(FCall(203).Val(FRotator(65536, 0, 0)).Val(FRotator(0, 0, 0)).Run<UBOOL>(), 1u);
	// Results are cut toward zero, 1.5 to 1 and -1.5 to -1, and too large ones stop at the highest
	// INT. The parts pass through FLOAT, so 16777217 loses its last unit even when scaled by 1.
	// Division by zero gives the highest INT for 1 and the lowest for -1 and for 0 / 0.
	struct FCase
	{
		INT Number;
		FRotator R;
		FLOAT F;
		FRotator Expect;
	} Cases[] = {
	    {287, {100, 200, 300}, 0.5f, {50, 100, 150}},
	    {287, {3, -3, 1}, 0.5f, {1, -1, 0}},
	    {287, {1, 1, 1}, 1e10f, {2147483647, 2147483647, 2147483647}},
	    {287, {16777217, 0, 0}, 1.f, {16777216, 0, 0}},
	    {289, {1, -1, 0}, 0.f, {2147483647, -2147483647 - 1, -2147483647 - 1}},
	    {289, {100, 200, 300}, 2.f, {50, 100, 150}},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(FCall(C.Number).Val(C.R).Val(C.F).Run<FRotator>(), C.Expect) << C.Number;
	EXPECT_EQ(FCall(288).Val(0.5f).Val(FRotator(100, 200, 300)).Run<FRotator>(), FRotator(50, 100, 150));
	// Addition wraps around instead of stopping at the limit: one past the highest INT is the
	// lowest.
	EXPECT_EQ(FCall(316).Val(FRotator(2147483647, 0, 0)).Val(FRotator(1, 0, 0)).Run<FRotator>(),
	          FRotator(-2147483647 - 1, 0, 0));
	EXPECT_EQ(FCall(317).Val(FRotator(0, 5, 0)).Val(FRotator(1, 2, 3)).Run<FRotator>(), FRotator(-1, 3, -3));
}

TEST(NativesRotator, AssignmentOperatorsWriteTheOperand)
{
	// One variable runs through the four operators, so each step starts from the last one's
	// result: pitch goes 100, 50, 100, 101, 100.
	FRotator A(100, 200, 300);
	EXPECT_EQ(FCall(290).Arg(A).Val(0.5f).Run<FRotator>(), FRotator(50, 100, 150));
	EXPECT_EQ(A, FRotator(50, 100, 150));
	FCall(291).Arg(A).Val(0.5f).Run<FRotator>();
	EXPECT_EQ(A, FRotator(100, 200, 300));
	FCall(318).Arg(A).Val(FRotator(1, 1, 1)).Run<FRotator>();
	EXPECT_EQ(A, FRotator(101, 201, 301));
	FCall(319).Arg(A).Val(FRotator(1, 1, 1)).Run<FRotator>();
	EXPECT_EQ(A, FRotator(100, 200, 300));
}

TEST(NativesRotator, VectorByRotator)
{
	ExpectBits(FCall(276).Val(FVector(1, 0, 0)).Val(FRotator(0, 16384, 0)).Run<FVector>(), Tiny, 1, 0, ">>");
	// Native 275 undoes the turn of 276: the Y axis, which is where 276 sent X, comes back to X.
	ExpectBits(FCall(275).Val(FVector(0, 1, 0)).Val(FRotator(0, 16384, 0)).Run<FVector>(), 1, Tiny, 0, "<<");
}

TEST(NativesRotator, Axes)
{
	// None of the expected parts is 9, so an output that was not written would show.
	FVector X(9, 9, 9), Y(9, 9, 9), Z(9, 9, 9);
	FCall(229).Val(FRotator(0, 0, 0)).Arg(X).Arg(Y).Arg(Z).RunVoid();
	ExpectBits(X, 1, 0, 0, "X0");
	EXPECT_EQ(Y, FVector(0, 1, 0));
	EXPECT_EQ(Z, FVector(0, 0, 1));
	FCall(229).Val(FRotator(0, 16384, 0)).Arg(X).Arg(Y).Arg(Z).RunVoid();
	ExpectBits(X, Tiny, 1, 0, "X");
	// After a quarter turn of yaw the Y axis points along -X.
	EXPECT_EQ(Bits(Y.X), Bits(-1.f));
	EXPECT_EQ(Bits(Y.Y), Bits(Tiny));
	EXPECT_EQ(Y.Z, 0.f);
	EXPECT_EQ(Z, FVector(0, 0, 1));
	// The un-axes are the transposed axes.
	FVector UX, UY, UZ;
	// The expected values are built from the axes that the call above left in X, Y and Z, so both
	// calls must get the same rotator.
	FCall(230).Val(FRotator(0, 16384, 0)).Arg(UX).Arg(UY).Arg(UZ).RunVoid();
	EXPECT_EQ(UX, FVector(X.X, Y.X, Z.X));
	EXPECT_EQ(UY, FVector(X.Y, Y.Y, Z.Y));
	EXPECT_EQ(UZ, FVector(X.Z, Y.Z, Z.Z));
}

TEST(NativesRotator, OrthoRotationOfTheAxes)
{
	const FRotator R(1024, 8192, 4096);
	FVector X, Y, Z;
	FCall(229).Val(R).Arg(X).Arg(Y).Arg(Z).RunVoid();
	const FRotator Back =
	    FCall(CatalogueNative(TEXT("intUObjectexecOrthoRotation"))).Val(X).Val(Y).Val(Z).Run<FRotator>();
	// The angles come back through float axes, so a few units are allowed; 8 of 65536 are about
	// 0.04 degrees.
	EXPECT_NEAR(Back.Pitch, R.Pitch, 8);
	EXPECT_NEAR(Back.Yaw, R.Yaw, 8);
	EXPECT_NEAR(Back.Roll, R.Roll, 8);
}

TEST(NativesRotator, NormalizeAndClockwise)
{
	// The result lies in -32768 to 32767: 32768 becomes -32768, 65535 becomes -1 and -32769
	// becomes 32767.
	EXPECT_EQ(
	    FCall(CatalogueNative(TEXT("intUObjectexecNormalize"))).Val(FRotator(32768, 65535, -32769)).Run<FRotator>(),
	    FRotator(-32768, -1, 32767));
	// The shorter way round decides: from 49152 to 0 is 16384 onward, so 0 is clockwise. At
	// exactly half a turn the larger angle wins. Whole turns are dropped first, so 65546 counts as
	// 10.
	struct FCase
	{
		INT A, B;
		UBOOL Expect;
	} Cases[] = {{16384, 0, 1}, {0, 16384, 0}, {0, 49152, 1}, {0, 32768, 0}, {32768, 0, 1}, {65546, 5, 1}};
	const Native Clockwise = CatalogueNative(TEXT("intUObjectexecClockwiseFrom_IntInt"));
	for (const FCase& C : Cases)
		EXPECT_EQ(FCall(Clockwise).Val(C.A).Val(C.B).Run<UBOOL>(7), C.Expect) << C.A << "," << C.B;
}

TEST(NativesRotator, RotRand)
{
	appRandInit(777);
	for (INT i = 0; i < 100; i++)
	{
		// With the roll operand left out, Roll stays 0. A remainder by 65535 keeps its sign and is
		// at most 65534 in size.
		const FRotator R = FCall(320).Skip().Run<FRotator>();
		EXPECT_EQ(R.Roll, 0);
		EXPECT_LE(R.Yaw, 65534);
		EXPECT_GE(R.Yaw, -65534);
		EXPECT_LE(R.Pitch, 65534);
		EXPECT_GE(R.Pitch, -65534);
	}
	// With roll: three draws, Yaw first.
	appRandInit(99);
	// Four draws are noted and the seed is set again, so the native gets the same sequence.
	// Finding D3 next at the end proves that it used exactly three.
	const INT D0 = appRand(), D1 = appRand(), D2 = appRand(), D3 = appRand();
	// Doubling is done unsigned because it could overflow an INT. The cast back may turn negative:
	// a draw of 1073741824 becomes -2147483648, whose remainder is -32768.
	auto Angle = [](INT D) { return INT(DWORD(D) * 2u) % 65535; };
	appRandInit(99);
	const FRotator R = FCall(320).Val(UBOOL(1)).Run<FRotator>();
	// Pitch is the first member of the rotator but takes the second draw.
	EXPECT_EQ(R, FRotator(Angle(D1), Angle(D0), Angle(D2)));
	EXPECT_EQ(appRand(), D3);
}
