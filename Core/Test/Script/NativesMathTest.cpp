// The float operators and math functions, called through their numbers
// (or names) with constant operands.
#include "NativesMathSupport.h"
#include "ZrPlatform.h"

#include <cmath>

using namespace ZrNativesTest;

namespace
{
FLOAT Binary(INT Number, FLOAT A, FLOAT B)
{
	FCode C;
	// F returns the code it appended to, so the nested call writes A first and B second. The order
	// matters: native 173 with 5 and 3 gives the remainder 2.
	F(F(C, A), B);
	return CallNumber<FLOAT>(Number, C);
}
FLOAT Unary(INT Number, FLOAT A)
{
	FCode C;
	F(C, A);
	return CallNumber<FLOAT>(Number, C);
}
UBOOL Compare(INT Number, FLOAT A, FLOAT B)
{
	FCode C;
	F(F(C, A), B);
	return CallNumber<UBOOL>(Number, C);
}
// Bit-exact equality that also matches NaN with NaN.
::testing::AssertionResult Same(FLOAT Got, FLOAT Want)
{
	// Comparing bits tells -0 from 0, which == would treat as equal. NaN needs its own test
	// because its bits may differ from one NaN to another.
	if ((std::isnan(Got) && std::isnan(Want)) || Bits(Got) == Bits(Want))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "got " << Got << " (" << std::hex << Bits(Got) << "), want " << Want << " ("
	                                     << Bits(Want) << ")";
}

struct FBinaryCase
{
	INT Number;
	FLOAT A, B, Want;
};

TEST(NativesMath, BinaryOperatorsAndFunctions)
{
	const FLOAT Pi = FLOAT(3.14159265358979323846);
	// The remainder (173) takes the sign of the left operand: -5 and 3 give -2, 5 and -3 give 2.
	// NaN shows which way 244 and 245 compare: 244 keeps the first operand unless the second is
	// smaller, and 245 keeps the second unless the first is larger. Swapping either comparison
	// would change the NaN rows.
	const FBinaryCase Cases[] = {
	    {173, 5.f, 3.f, 2.f},        {173, -5.f, 3.f, -2.f},         {173, 5.f, -3.f, 2.f},  {173, 5.f, 0.f, NaN},
	    {172, 1.f, 0.f, Inf},        {172, 0.f, 0.f, NaN},           {172, -1.f, 0.f, -Inf}, {171, 3.f, 0.5f, 1.5f},
	    {171, 1e30f, 1e30f, Inf},    {174, 0.1f, 0.2f, 0.1f + 0.2f}, {175, 1.f, 1.f, 0.f},   {170, 2.f, 10.f, 1024.f},
	    {170, -8.f, 1.f / 3.f, NaN}, {190, 1.f, 0.f, Pi / 2.f},      {190, 0.f, -1.f, Pi},   {244, NaN, 1.f, NaN},
	    {244, 1.f, NaN, 1.f},        {244, 2.f, 1.f, 1.f},           {245, NaN, 1.f, 1.f},   {245, 1.f, NaN, NaN},
	    {245, 2.f, 1.f, 2.f},
	};
	for (const FBinaryCase& K : Cases)
		EXPECT_TRUE(Same(Binary(K.Number, K.A, K.B), K.Want)) << K.Number << " " << K.A << " " << K.B;
	// pi/2 as atan2 rounds it in double, then to single.
	EXPECT_TRUE(Same(Binary(190, 1.f, 0.f), FLOAT(std::atan2(1.0, 0.0))));
}

struct FUnaryCase
{
	INT Number;
	FLOAT A, Want;
};

TEST(NativesMath, UnaryFunctions)
{
	// Negating 0 (169) must give -0, which 0 - x would not. The root (193) gives NaN for infinity.
	// Rounding (257) adds a half and rounds down, so -2.5 gives -2. Both 257 and 253 behave as if
	// they pass through an int: -0.5 comes back as plain 0, and 3e9 saturates at 2147483647, which
	// as a float is 2147483648.
	const FUnaryCase Cases[] = {
	    {169, 0.f, -0.f},          {169, -0.f, 0.f},          {169, 2.5f, -2.5f},
	    {186, -3.f, 3.f},          {186, -0.f, 0.f},          {192, 0.f, -Inf},
	    {192, -1.f, NaN},          {193, 0.f, 0.f},           {193, -0.f, 0.f},
	    {193, -1.f, NaN},          {193, Inf, NaN},           {193, NaN, NaN},
	    {194, -3.f, 9.f},          {257, 2.5f, 3.f},          {257, -2.5f, -2.f},
	    {257, -0.5f, 0.f},         {257, 0.49999997f, 1.f}, // the half is added in single precision
	    {257, 3e9f, 2147483648.f}, {257, NaN, -2147483648.f}, {253, 1.2f, 2.f},
	    {253, -1.2f, -1.f},        {253, 3e9f, 2147483648.f}, {253, -3e9f, -2147483648.f},
	    {253, NaN, -2147483648.f}, {253, -0.5f, 0.f},         {191, 0.f, 1.f},
	    {187, 0.f, 0.f},           {188, 0.f, 1.f},           {189, 0.f, 0.f},
	};
	for (const FUnaryCase& K : Cases)
		EXPECT_TRUE(Same(Unary(K.Number, K.A), K.Want)) << K.Number << " " << K.A;
	// Close to the true root.
	const FLOAT Root = Unary(193, 4.f);
	// The root is checked with a tolerance, even for 4, whose root is exact; the sine below must
	// match the double result rounded to single, bit for bit.
	EXPECT_NEAR(Root, 2.f, 2e-6f);
	EXPECT_NEAR(Unary(193, 2.f), std::sqrt(2.f), 1e-6f);
	EXPECT_TRUE(Same(Unary(187, 1.f), FLOAT(std::sin(1.0))));
}

TEST(NativesMath, ComparisonsAreOrderedAndNearEqualityUsesTheDifference)
{
	// With a NaN operand each comparison is false except not-equal (181). Near equality (210)
	// accepts a difference of 0.00009 and refuses 0.0002, so its limit lies between them.
	struct
	{
		INT Number;
		FLOAT A, B;
		UBOOL Want;
	} const Cases[] = {
	    {180, NaN, NaN, 0},      {181, NaN, NaN, 1},     {176, NaN, 1.f, 0},  {177, NaN, 1.f, 0},
	    {178, NaN, NaN, 0},      {179, 1.f, NaN, 0},     {180, 0.f, -0.f, 1}, {181, 0.f, -0.f, 0},
	    {176, 1.f, 2.f, 1},      {177, 1.f, 2.f, 0},     {178, 2.f, 2.f, 1},  {179, 2.f, 2.f, 1},
	    {210, 1.f, 1.00005f, 1}, {210, 1.f, 1.0002f, 0}, {210, NaN, 1.f, 0},  {210, -1.f, -1.00009f, 1},
	};
	for (const auto& K : Cases)
		EXPECT_EQ(Compare(K.Number, K.A, K.B), K.Want) << K.Number << " " << K.A << " " << K.B;
}

TEST(NativesMath, ClampLerpAndSmerp)
{
	FCode C1;
	// NaN fails both comparisons and falls through to the upper bound. The order of the tests also
	// decides crossed bounds: 0 in 5..1 is below the lower bound and gives 5, while 3 in 2..1
	// passes that test and gives the upper bound, 1.
	F(F(F(C1, NaN), 0.f), 1.f);
	EXPECT_TRUE(Same(CallNumber<FLOAT>(246, C1), 1.f));
	struct
	{
		FLOAT V, A, B, Want;
	} const Clamps[] = {{-1.f, 0.f, 1.f, 0.f},
	                    {2.f, 0.f, 1.f, 1.f},
	                    {0.5f, 0.f, 1.f, 0.5f},
	                    {0.f, 5.f, 1.f, 5.f},
	                    {3.f, 2.f, 1.f, 1.f}};
	for (const auto& K : Clamps)
	{
		FCode C;
		F(F(F(C, K.V), K.A), K.B);
		EXPECT_TRUE(Same(CallNumber<FLOAT>(246, C), K.Want)) << K.V << " " << K.A << " " << K.B;
	}
	struct
	{
		FLOAT Alpha, A, B;
		INT Clamp; // -1: left out
		FLOAT Want;
	} const Lerps[] = {{0.5f, 0.f, 10.f, -1, 5.f},
	                   {2.f, 0.f, 10.f, -1, 20.f},
	                   {2.f, 0.f, 10.f, 1, 10.f},
	                   {-1.f, 0.f, 10.f, 1, 0.f},
	                   {-1.f, 0.f, 10.f, 0, -10.f}};
	for (const auto& K : Lerps)
	{
		FCode C;
		F(F(F(C, K.Alpha), K.A), K.B);
		// An omitted flag is marked by EX_Nothing and must act like false: alpha 2 between 0 and
		// 10 gives 20, and only EX_True holds it at 10.
		if (K.Clamp < 0)
			C.Byte(EX_Nothing);
		else
			C.Byte(K.Clamp ? EX_True : EX_False);
		EXPECT_TRUE(Same(CallNumber<FLOAT>(247, C), K.Want)) << K.Alpha << " " << K.Clamp;
	}
	// Lerp with its clamp flag missing entirely (only three operands).
	FCode C2;
	F(F(F(C2, 2.f), 0.f), 10.f);
	EXPECT_TRUE(Same(CallNumber<FLOAT>(247, C2), 20.f));

	// The weight is 3a^2 - 2a^3: for 0.25 that is 0.1875 - 0.03125 = 0.15625. Alpha is not
	// clamped, so 2 gives 12 - 16 = -4.
	struct
	{
		FLOAT Alpha, A, B, Want;
	} const Smerps[] = {{0.25f, 0.f, 1.f, 0.15625f}, {0.5f, 0.f, 10.f, 5.f}, {2.f, 0.f, 1.f, -4.f}};
	for (const auto& K : Smerps)
	{
		FCode C;
		F(F(F(C, K.Alpha), K.A), K.B);
		EXPECT_TRUE(Same(CallNumber<FLOAT>(248, C), K.Want)) << K.Alpha;
	}
}

TEST(NativesMath, AssignmentOperatorsWriteThroughTheVariable)
{
	struct
	{
		INT Number;
		FLOAT A, B, Want;
	} const Cases[] = {
	    {182, 3.f, 2.f, 6.f}, {183, 1.f, 0.f, Inf}, {183, 0.f, 0.f, NaN}, {184, 1.f, 2.f, 3.f}, {185, 1.f, 2.f, -1.f}};
	for (const auto& K : Cases)
	{
		// The left operand is a real local of a one-float function, so the test can see the write.
		// Both the local and the returned result are checked, since a native could fill one and
		// miss the other.
		FFloatFunc Fn(1);
		Fn.Local(0) = K.A;
		FCode C;
		C.Tok(EX_LocalVariable, Fn.Floats(0));
		F(C, K.B);
		FLOAT Result = 0.f;
		EXPECT_EQ(Fn.Call(GNatives[K.Number], C, Result), 0);
		EXPECT_TRUE(Same(Fn.Local(0), K.Want)) << K.Number;
		EXPECT_TRUE(Same(Result, K.Want)) << K.Number;
	}
	// A constant left operand: the value goes to a local, the result still
	// holds it.
	FCode C;
	F(F(C, 3.f), 4.f);
	EXPECT_TRUE(Same(CallNumber<FLOAT>(184, C), 7.f));
}

TEST(NativesMath, FRandStaysInRangeAndTakesOneDraw)
{
	appRandInit(12345);
	const INT First = appRand();
	// Seeding again with the same value replays the sequence, so the native's draw must equal
	// First, scaled by 2^-31.
	appRandInit(12345);
	const FLOAT R = CallNumber<FLOAT>(195, FCode());
	EXPECT_TRUE(Same(R, FLOAT(First) * (1.f / 2147483648.f)));
	for (INT i = 0; i < 2000; i++)
	{
		const FLOAT V = CallNumber<FLOAT>(195, FCode());
		ASSERT_GE(V, 0.f);
		// The upper bound is included: a draw of 2147483647 rounds up to 2147483648 as a float,
		// and the product is then exactly 1.
		ASSERT_LE(V, 1.f);
	}
}

TEST(NativesMath, InverseSinesAndCosinesAreBoundByName)
{
	FCode C;
	// 2 lies outside -1..1, where neither function has a value, so both must give NaN.
	F(C, 2.f);
	EXPECT_TRUE(std::isnan(CallName<FLOAT>("Asin", C)));
	EXPECT_TRUE(std::isnan(CallName<FLOAT>("Acos", C)));
	FCode One;
	F(One, 1.f);
	EXPECT_TRUE(Same(CallName<FLOAT>("Asin", One), FLOAT(std::asin(1.0))));
	EXPECT_TRUE(Same(CallName<FLOAT>("Acos", One), 0.f));
	// Every math native is also in the name table under its row name.
	INT Count = 0;
	const FObjectNativeEntry* E = ZrMathNatives(Count);
	EXPECT_EQ(Count, 37);
	for (INT i = 0; i < Count; i++)
	{
		EXPECT_EQ(ZrFindObjectNativeA(E[i].Name), &E[i].Func);
		// Rows with a negative number have no slot in GNatives, and using it as an index would
		// read before the table.
		if (E[i].Number >= 0)
		{
			EXPECT_EQ(GNatives[E[i].Number], E[i].Func) << E[i].Number;
		}
	}
	// The lookup by name is case-sensitive, so the lower-case form finds nothing.
	EXPECT_EQ(ZrFindObjectNativeA(TEXT("intuobjectexecsin")), nullptr);
}
} // namespace
