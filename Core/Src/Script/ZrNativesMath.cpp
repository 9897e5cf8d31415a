// The float operators and math functions of script. Each reads its operands
// by stepping the frame, finishes its parameter list and writes one result.
// Arithmetic is IEEE single precision (no fused multiply-add: the tree
// builds with -ffp-contract=off); the C library functions run in double
// precision on the widened operands and round their result to single.
// Nothing here reports anything: infinities and NaNs flow on into script.
#include "ZrFloat.h"
#include "ZrMath.h"
#include "ZrNativeArgs.h"
#include "ZrNativeCatalogue.h"
#include "ZrObject.h"
#include "ZrPlatform.h"

#include <cmath>
#include <limits>

namespace
{
// Gives the caller's result slot as a float. The caller must have passed storage of that type, for
// nothing checks it.
FLOAT& Out(void* Result)
{
	return *static_cast<FLOAT*>(Result);
}
using ZrNativeArgs::OutBool;

// The clamp of FClamp and of a clamped Lerp: the lower bound first.
FLOAT ClampFloat(FLOAT V, FLOAT A, FLOAT B)
{
	// The lower test comes first, so it wins if the bounds are crossed: V 4 with A 5 and B 3 gives
	// 5. A NaN in V fails both tests and gives B.
	if (V < A)
		return A;
	return (B - V) >= 0.f ? V : B;
}

/*-----------------------------------------------------------------------------
    Operators.
-----------------------------------------------------------------------------*/

#define ZR_FLOAT_BINARY(Name, Expr)                                                                                    \
	void exec##Name(UObject*, FFrame& Stack, void* Result)                                                             \
	{                                                                                                                  \
		P_GET_FLOAT(A);                                                                                                \
		P_GET_FLOAT(B);                                                                                                \
		P_FINISH;                                                                                                      \
		Out(Result) = (Expr);                                                                                          \
	}
// The result is a UBOOL of exactly 1 or 0, so it goes through OutBool and not through the float
// slot.
#define ZR_FLOAT_COMPARE(Name, Expr)                                                                                   \
	void exec##Name(UObject*, FFrame& Stack, void* Result)                                                             \
	{                                                                                                                  \
		P_GET_FLOAT(A);                                                                                                \
		P_GET_FLOAT(B);                                                                                                \
		P_FINISH;                                                                                                      \
		OutBool(Result) = (Expr) ? 1 : 0;                                                                              \
	}
// The left operand is taken as a pointer, so *A in Expr is read only after the right operand has
// run, and sees a change that operand made to the same variable. The new value is both stored and
// returned.
#define ZR_FLOAT_ASSIGN(Name, Expr)                                                                                    \
	void exec##Name(UObject*, FFrame& Stack, void* Result)                                                             \
	{                                                                                                                  \
		P_GET_FLOAT_REF(A);                                                                                            \
		P_GET_FLOAT(B);                                                                                                \
		P_FINISH;                                                                                                      \
		*A = (Expr);                                                                                                   \
		Out(Result) = *A;                                                                                              \
	}
// Operands are read in the order they stand in the script code, and the list is finished before
// the result is computed. Each read moves the frame on, so a different order would take one
// operand for another.
#define ZR_FLOAT_UNARY(Name, Expr)                                                                                     \
	void exec##Name(UObject*, FFrame& Stack, void* Result)                                                             \
	{                                                                                                                  \
		P_GET_FLOAT(A);                                                                                                \
		P_FINISH;                                                                                                      \
		Out(Result) = (Expr);                                                                                          \
	}

// The remainder takes the sign of A: -5 % 3 gives -2, and a zero B gives NaN. With a NaN operand
// each comparison here is false except NotEqual, which is true; ComplementEqual is false too, as
// the difference is then NaN.
ZR_FLOAT_UNARY(Subtract_PreFloat, -A)
ZR_FLOAT_BINARY(MultiplyMultiply_FloatFloat, FLOAT(std::pow(DOUBLE(A), DOUBLE(B))))
ZR_FLOAT_BINARY(Multiply_FloatFloat, A* B)
ZR_FLOAT_BINARY(Divide_FloatFloat, A / B)
ZR_FLOAT_BINARY(Percent_FloatFloat, FLOAT(std::fmod(DOUBLE(A), DOUBLE(B))))
ZR_FLOAT_BINARY(Add_FloatFloat, A + B)
ZR_FLOAT_BINARY(Subtract_FloatFloat, A - B)
ZR_FLOAT_COMPARE(Less_FloatFloat, A < B)
ZR_FLOAT_COMPARE(Greater_FloatFloat, A > B)
ZR_FLOAT_COMPARE(LessEqual_FloatFloat, A <= B)
ZR_FLOAT_COMPARE(GreaterEqual_FloatFloat, A >= B)
ZR_FLOAT_COMPARE(EqualEqual_FloatFloat, A == B)
ZR_FLOAT_COMPARE(NotEqual_FloatFloat, A != B)
// The difference in single precision, compared in double with 0.0001.
ZR_FLOAT_COMPARE(ComplementEqual_FloatFloat, DOUBLE(std::fabs(FLOAT(A - B))) < 0.0001)
ZR_FLOAT_ASSIGN(MultiplyEqual_FloatFloat, *A* B)
ZR_FLOAT_ASSIGN(DivideEqual_FloatFloat, *A / B)
ZR_FLOAT_ASSIGN(AddEqual_FloatFloat, *A + B)
ZR_FLOAT_ASSIGN(SubtractEqual_FloatFloat, *A - B)

/*-----------------------------------------------------------------------------
    Functions.
-----------------------------------------------------------------------------*/

// The square root: 0 for both zeros, else A times the twice refined
// reciprocal estimate. A negative A and +infinity (whose estimate is 0)
// give NaN.
FLOAT ScriptSqrt(FLOAT A)
{
	// Negative zero compares equal as well, so its sign is dropped and the result is positive
	// zero.
	if (A == 0.f)
		return 0.f;
	if (A == std::numeric_limits<FLOAT>::infinity())
		return std::numeric_limits<FLOAT>::quiet_NaN();
	return appSqrt(A);
}

// Rounding through an int: truncated (saturating) and back to a float.
FLOAT ThroughInt(DOUBLE V)
{
	// An integer has no negative zero, so the sign of a small negative value is lost: Ceil of -0.5
	// is -0.0 and comes back as 0.0. Beyond 24 significant bits the way back to a float rounds
	// again.
	return static_cast<FLOAT>(appTrunc(V));
}

ZR_FLOAT_UNARY(Abs, std::fabs(A))
ZR_FLOAT_UNARY(Sin, FLOAT(std::sin(DOUBLE(A))))
ZR_FLOAT_UNARY(Asin, FLOAT(std::asin(DOUBLE(A))))
ZR_FLOAT_UNARY(Cos, FLOAT(std::cos(DOUBLE(A))))
ZR_FLOAT_UNARY(Acos, FLOAT(std::acos(DOUBLE(A))))
ZR_FLOAT_UNARY(Tan, FLOAT(std::tan(DOUBLE(A))))
ZR_FLOAT_BINARY(Atan, FLOAT(std::atan2(DOUBLE(A), DOUBLE(B))))
ZR_FLOAT_UNARY(Exp, FLOAT(std::exp(DOUBLE(A))))
ZR_FLOAT_UNARY(Loge, FLOAT(std::log(DOUBLE(A))))
ZR_FLOAT_UNARY(Sqrt, ScriptSqrt(A))
ZR_FLOAT_UNARY(Square, A* A)
ZR_FLOAT_BINARY(FMin, (A - B) >= 0.f ? B : A)
ZR_FLOAT_BINARY(FMax, (A - B) >= 0.f ? A : B)
ZR_FLOAT_UNARY(Ceil, ThroughInt(std::ceil(DOUBLE(A))))
// The half is added in single precision, the floor taken in double.
ZR_FLOAT_UNARY(Round, ThroughInt(std::floor(DOUBLE(FLOAT(A + 0.5f)))))

void execFRand(UObject*, FFrame& Stack, void* Result)
{
	// There are no operands to read, but the list is still finished, so that the frame stands past
	// its end token.
	P_FINISH;
	// The draw rounded to the nearest float, scaled by 2^-31: the top 64
	// draws round up to exactly 1.0.
	Out(Result) = static_cast<FLOAT>(appRand()) * (1.f / 2147483648.f);
}

// The value comes first, then the lower and the upper bound: V 7 with bounds 0 and 5 gives 5. The
// bounds are used as given and not sorted.
void execFClamp(UObject*, FFrame& Stack, void* Result)
{
	P_GET_FLOAT(V);
	P_GET_FLOAT(A);
	P_GET_FLOAT(B);
	P_FINISH;
	Out(Result) = ClampFloat(V, A, B);
}

void execLerp(UObject*, FFrame& Stack, void* Result)
{
	P_GET_FLOAT(Alpha);
	P_GET_FLOAT(A);
	P_GET_FLOAT(B);
	// The flag may be left out of the call and then counts as 0, no clamping. It is the last
	// operand and must be read before the list is finished.
	P_GET_UBOOL_OPTX(bClamp, 0);
	P_FINISH;
	// Alpha is not limited, so values outside 0 to 1 run past the ends: Alpha 1.5 from 10 to 20
	// gives 25, or 20 with the clamp. The clamp acts on the result, not on Alpha.
	const FLOAT R = A + Alpha * (B - A);
	Out(Result) = bClamp ? ClampFloat(R, A, B) : R;
}

void execSmerp(UObject*, FFrame& Stack, void* Result)
{
	P_GET_FLOAT(Alpha);
	P_GET_FLOAT(A);
	P_GET_FLOAT(B);
	P_FINISH;
	// The curve 3a^2 - 2a^3 is flat at both ends and passes through the middle: 0 gives 0, 0.5
	// gives 0.5, 1 gives 1. An Alpha of 0.25 gives 0.1875 - 0.03125 = 0.15625, so from 0 to 100
	// the result is 15.625. Alpha is not limited here either: 2 gives 12 - 16 = -4.
	const FLOAT Curve = 3.f * Alpha * Alpha - 2.f * Alpha * Alpha * Alpha;
	Out(Result) = A + (B - A) * Curve;
}

#undef ZR_FLOAT_BINARY
#undef ZR_FLOAT_COMPARE
#undef ZR_FLOAT_ASSIGN
#undef ZR_FLOAT_UNARY

// Number is the slot in GNatives, or -1 for a native bound by name alone, such as Asin. The
// closing -1 stands where a conversion has its cast code.
#define ZR_MATH(Func, Number)                                                                                          \
	{                                                                                                                  \
		TEXT("intUObjectexec" #Func), &exec##Func, Number, -1                                                          \
	}
// A function has to be defined above under the same name, since the macro takes its address. No
// two rows may share a number: RegisterIn keeps the later function in the slot and records the
// index as a duplicate. The numbers need not follow the order of the rows, as 210 between 181 and
// 182 shows.
const FObjectNativeEntry GMathEntries[] = {
    ZR_MATH(Subtract_PreFloat, 169),
    ZR_MATH(MultiplyMultiply_FloatFloat, 170),
    ZR_MATH(Multiply_FloatFloat, 171),
    ZR_MATH(Divide_FloatFloat, 172),
    ZR_MATH(Percent_FloatFloat, 173),
    ZR_MATH(Add_FloatFloat, 174),
    ZR_MATH(Subtract_FloatFloat, 175),
    ZR_MATH(Less_FloatFloat, 176),
    ZR_MATH(Greater_FloatFloat, 177),
    ZR_MATH(LessEqual_FloatFloat, 178),
    ZR_MATH(GreaterEqual_FloatFloat, 179),
    ZR_MATH(EqualEqual_FloatFloat, 180),
    ZR_MATH(NotEqual_FloatFloat, 181),
    ZR_MATH(ComplementEqual_FloatFloat, 210),
    ZR_MATH(MultiplyEqual_FloatFloat, 182),
    ZR_MATH(DivideEqual_FloatFloat, 183),
    ZR_MATH(AddEqual_FloatFloat, 184),
    ZR_MATH(SubtractEqual_FloatFloat, 185),
    ZR_MATH(Abs, 186),
    ZR_MATH(Sin, 187),
    ZR_MATH(Asin, -1),
    ZR_MATH(Cos, 188),
    ZR_MATH(Acos, -1),
    ZR_MATH(Tan, 189),
    ZR_MATH(Atan, 190),
    ZR_MATH(Exp, 191),
    ZR_MATH(Loge, 192),
    ZR_MATH(Sqrt, 193),
    ZR_MATH(Square, 194),
    ZR_MATH(FRand, 195),
    ZR_MATH(FMin, 244),
    ZR_MATH(FMax, 245),
    ZR_MATH(FClamp, 246),
    ZR_MATH(Lerp, 247),
    ZR_MATH(Smerp, 248),
    ZR_MATH(Ceil, 253),
    ZR_MATH(Round, 257),
};
#undef ZR_MATH
} // namespace

// As with the conversions, the rows are only handed out, and Count is their sole bound.
const FObjectNativeEntry* ZrMathNatives(INT& Count)
{
	Count = ARRAY_COUNT(GMathEntries);
	return GMathEntries;
}
