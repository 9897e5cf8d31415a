// The rotator conversions, operators and functions of script.
#include "ZrNativesValueTypes.h"
#include "ZrPlatform.h"

using namespace ZrNativeArgs;

namespace ZrNativesB
{
// Builds the three axes of a rotation from table sines and cosines. It is the common base of
// GetAxes, GetUnAxes, the two vector shift operators and the rotator to quaternion conversion, so
// a sign changed here changes them all together. With SY = 1, CY = 0 and no pitch or roll, X is
// (0,1,0), Y is (-1,0,0) and Z is (0,0,1).
void RotatorAxes(const FRotator& R, FVector& X, FVector& Y, FVector& Z)
{
	const FGlobalMath& Math = GMath;
	const FLOAT SP = Math.SinTab(R.Pitch), CP = Math.CosTab(R.Pitch);
	const FLOAT SY = Math.SinTab(R.Yaw), CY = Math.CosTab(R.Yaw);
	const FLOAT SR = Math.SinTab(R.Roll), CR = Math.CosTab(R.Roll);
	// X depends on pitch and yaw alone; roll only turns Y and Z about it.
	X = FVector(CP * CY, CP * SY, SP);
	Y = FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
	Z = FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
}
} // namespace ZrNativesB

namespace
{
// A component scaled by a float: to the nearest single, the product in
// single precision, truncated and saturated.
INT ScaleComponent(INT C, FLOAT F)
{
	// The integer is rounded to a float first, so above 2^24 low bits can be lost: 16777217
	// becomes 16777216. Truncation goes toward zero, so -3 scaled by 0.5 gives -1.
	return appTrunc(FLOAT(C) * F);
}
FRotator ScaleRotator(const FRotator& R, FLOAT F)
{
	// Components are scaled as plain integers and not wrapped to one turn: 40000 times 2 stays
	// 80000.
	return FRotator(ScaleComponent(R.Pitch, F), ScaleComponent(R.Yaw, F), ScaleComponent(R.Roll, F));
}
FRotator DivideRotator(const FRotator& R, FLOAT F)
{
	// Multiplies by the rounded reciprocal, which can differ from a direct division once
	// truncated: 41 divided by 41 comes to just under 1 and yields 0.
	return ScaleRotator(R, 1.f / F);
}

// (2 x Draw) rem 65535, the doubling wrapping in 32 bits.
INT RandomAngle()
{
	// The product is formed unsigned because signed overflow is undefined in C++.
	const INT Doubled = INT(DWORD(appRand()) * 2u);
	// The remainder keeps the sign of Doubled, so the result lies in -65534..65534. A draw of
	// 40000 doubles to 80000 and gives 14465; a doubled value with the top bit set gives zero or a
	// negative angle.
	return Doubled % 65535;
}
} // namespace

namespace ZrNativesB
{
/*-----------------------------------------------------------------------------
    Conversions.
-----------------------------------------------------------------------------*/

void execStringToRotator(UObject*, FFrame& Stack, void* Res)
{
	// The conversions in this section read their one operand and do not use P_FINISH, unlike the
	// operators and functions further down.
	guard(execStringToRotator);
	const FString S = Get<FString>(Stack);
	// Text points into S, so S has to stay alive until the parse is done.
	const TCHAR* Text = *S;
	FRotator R(0, 0, 0);
	// The order is pitch, yaw, roll, the same as execRotatorToString writes.
	ParseCommaTriple(Text, R.Pitch, R.Yaw, R.Roll, [](const TCHAR* T) { return appAtoi(T); });
	Result(Res, R);
	unguard;
}

void execRotatorToBool(UObject*, FFrame& Stack, void* Res)
{
	guard(execRotatorToBool);
	const FRotator R = Get<FRotator>(Stack);
	Result<UBOOL>(Res, R.IsZero() ? 0 : 1);
	unguard;
}

void execRotatorToVector(UObject*, FFrame& Stack, void* Res)
{
	guard(execRotatorToVector);
	const FRotator R = Get<FRotator>(Stack);
	Result(Res, R.Vector());
	unguard;
}

void execRotatorToString(UObject*, FFrame& Stack, void* Res)
{
	guard(execRotatorToString);
	const FRotator R = Get<FRotator>(Stack);
	// Masking prints each component within one turn, 0..65535: -16384 prints as 49152 and 70000 as
	// 4464. The text therefore keeps the direction but not the sign or the number of turns.
	Result(Res, FString::Printf(TEXT("%i,%i,%i"), INT(R.Pitch & 65535), INT(R.Yaw & 65535), INT(R.Roll & 65535)));
	unguard;
}

/*-----------------------------------------------------------------------------
    Operators.
-----------------------------------------------------------------------------*/

#define ZR_ROTATOR_BINARY(Name, TA, TB, Expr)                                                                          \
	void exec##Name(UObject*, FFrame& Stack, void* Res)                                                                \
	{                                                                                                                  \
		guard(exec##Name);                                                                                             \
		const TA A = Get<TA>(Stack);                                                                                   \
		const TB B = Get<TB>(Stack);                                                                                   \
		P_FINISH;                                                                                                      \
		Result(Res, Expr);                                                                                             \
		unguard;                                                                                                       \
	}
// The comparisons are cast to UBOOL because Result takes its type from the expression, and script
// booleans are stored as UBOOL elsewhere in this file.
ZR_ROTATOR_BINARY(EqualEqual_RotatorRotator, FRotator, FRotator, UBOOL(A == B))
ZR_ROTATOR_BINARY(NotEqual_RotatorRotator, FRotator, FRotator, UBOOL(A != B))
ZR_ROTATOR_BINARY(Multiply_RotatorFloat, FRotator, FLOAT, ScaleRotator(A, B))
ZR_ROTATOR_BINARY(Multiply_FloatRotator, FLOAT, FRotator, ScaleRotator(B, A))
ZR_ROTATOR_BINARY(Divide_RotatorFloat, FRotator, FLOAT, DivideRotator(A, B))
ZR_ROTATOR_BINARY(Add_RotatorRotator, FRotator, FRotator, A + B)
ZR_ROTATOR_BINARY(Subtract_RotatorRotator, FRotator, FRotator, A - B)
#undef ZR_ROTATOR_BINARY

#define ZR_ROTATOR_ASSIGN(Name, TB, Expr)                                                                              \
	void exec##Name(UObject*, FFrame& Stack, void* Res)                                                                \
	{                                                                                                                  \
		guard(exec##Name);                                                                                             \
		TOut<FRotator> Out(Stack);                                                                                     \
		const TB B = Get<TB>(Stack);                                                                                   \
		P_FINISH;                                                                                                      \
		const FRotator A = Out.Get();                                                                                  \
		Out.Set(Expr);                                                                                                 \
		Result(Res, Out.Get());                                                                                        \
		unguard;                                                                                                       \
	}
ZR_ROTATOR_ASSIGN(MultiplyEqual_RotatorFloat, FLOAT, ScaleRotator(A, B))
ZR_ROTATOR_ASSIGN(DivideEqual_RotatorFloat, FLOAT, DivideRotator(A, B))
ZR_ROTATOR_ASSIGN(AddEqual_RotatorRotator, FRotator, A + B)
ZR_ROTATOR_ASSIGN(SubtractEqual_RotatorRotator, FRotator, A - B)
#undef ZR_ROTATOR_ASSIGN

void execLessLess_VectorRotator(UObject*, FFrame& Stack, void* Res)
{
	guard(execLessLess_VectorRotator);
	const FVector V = Get<FVector>(Stack);
	const FRotator R = Get<FRotator>(Stack);
	P_FINISH;
	FVector X, Y, Z;
	RotatorAxes(R, X, Y, Z);
	// Dot products with the axes express V in the rotated frame. The axes are perpendicular unit
	// vectors, so this undoes the >> operator. For a quarter turn of yaw, (0,1,0) becomes (1,0,0).
	Result(Res, FVector(V | X, V | Y, V | Z));
	unguard;
}

void execGreaterGreater_VectorRotator(UObject*, FFrame& Stack, void* Res)
{
	guard(execGreaterGreater_VectorRotator);
	const FVector V = Get<FVector>(Stack);
	const FRotator R = Get<FRotator>(Stack);
	P_FINISH;
	FVector X, Y, Z;
	RotatorAxes(R, X, Y, Z);
	// Adds up the axes weighted by the components of V, which carries V out of the rotated frame.
	// For a quarter turn of yaw, (1,0,0) becomes (0,1,0).
	Result(Res, FVector(V.X * X.X + V.Y * Y.X + V.Z * Z.X, V.X * X.Y + V.Y * Y.Y + V.Z * Z.Y,
	                    V.X * X.Z + V.Y * Y.Z + V.Z * Z.Z));
	unguard;
}

/*-----------------------------------------------------------------------------
    Functions.
-----------------------------------------------------------------------------*/

void execGetAxes(UObject*, FFrame& Stack, void*)
{
	guard(execGetAxes);
	const FRotator R = Get<FRotator>(Stack);
	TOut<FVector> X(Stack);
	TOut<FVector> Y(Stack);
	TOut<FVector> Z(Stack);
	P_FINISH;
	FVector AX, AY, AZ;
	RotatorAxes(R, AX, AY, AZ);
	// The out variables are set only once all operands are read and the axes are complete in
	// locals.
	X.Set(AX);
	Y.Set(AY);
	Z.Set(AZ);
	unguard;
}

void execGetUnAxes(UObject*, FFrame& Stack, void*)
{
	guard(execGetUnAxes);
	const FRotator R = Get<FRotator>(Stack);
	TOut<FVector> X(Stack);
	TOut<FVector> Y(Stack);
	TOut<FVector> Z(Stack);
	P_FINISH;
	FVector AX, AY, AZ;
	RotatorAxes(R, AX, AY, AZ);
	// Each output gathers one component from all three axes, which is the transpose and so the
	// inverse rotation. A quarter turn of yaw gives X (0,-1,0) and Y (1,0,0), where GetAxes gives
	// (0,1,0) and (-1,0,0).
	X.Set(FVector(AX.X, AY.X, AZ.X));
	Y.Set(FVector(AX.Y, AY.Y, AZ.Y));
	Z.Set(FVector(AX.Z, AY.Z, AZ.Z));
	unguard;
}

void execOrthoRotation(UObject*, FFrame& Stack, void* Res)
{
	guard(execOrthoRotation);
	const FVector X = Get<FVector>(Stack);
	const FVector Y = Get<FVector>(Stack);
	const FVector Z = Get<FVector>(Stack);
	P_FINISH;
	// The axes are used as script passed them; they are not made perpendicular or unit length
	// first.
	Result(Res, FCoords(FVector(0.f, 0.f, 0.f), X, Y, Z).OrthoRotation());
	unguard;
}

void execNormalize(UObject*, FFrame& Stack, void* Res)
{
	guard(execNormalize);
	const FRotator R = Get<FRotator>(Stack);
	P_FINISH;
	Result(Res, R.Normalize());
	unguard;
}

void execClockwiseFrom_IntInt(UObject*, FFrame& Stack, void* Res)
{
	guard(execClockwiseFrom_IntInt);
	// Masking reduces both angles to 0..65535, so negative angles and extra turns compare
	// correctly: -1 becomes 65535.
	const INT A = Get<INT>(Stack) & 65535;
	const INT B = Get<INT>(Stack) & 65535;
	P_FINISH;
	const INT Diff = A - B;
	const INT AbsDiff = Diff < 0 ? -Diff : Diff;
	// When the plain difference exceeds half a turn, the shorter way round crosses zero and the
	// comparison flips. A = 100 and B = 65500 differ by 65400, so A < B makes A clockwise, being
	// 136 units past B. Equal angles give false, and at exactly 32768 apart the larger value
	// counts as clockwise.
	Result<UBOOL>(Res, AbsDiff > 32768 ? (A < B) : (A > B));
	unguard;
}

void execRotRand(UObject*, FFrame& Stack, void* Res)
{
	guard(execRotRand);
	const UBOOL bRoll = Get<UBOOL>(Stack, 0);
	P_FINISH;
	FRotator R(0, 0, 0);
	// Yaw takes the first draw and pitch the second; swapping them would change the rotator that a
	// given random sequence produces.
	R.Yaw = RandomAngle();
	R.Pitch = RandomAngle();
	// Without bRoll, roll stays 0 and no third draw is used up.
	if (bRoll)
		R.Roll = RandomAngle();
	Result(Res, R);
	unguard;
}
} // namespace ZrNativesB
