// The interpolation curve and quaternion functions of script.
#include "ZrInterpCurve.h"
#include "ZrMathQuat.h"
#include "ZrNativesValueTypes.h"

using namespace ZrNativeArgs;

namespace
{
// A curve operand: starts empty, receives the script's copy, frees its
// points on every path out.
struct FCurveOperand
{
	FInterpCurveInit Curve;
	// Stepping the operand writes straight into Curve. That is valid here because members are
	// constructed before the constructor body runs.
	explicit FCurveOperand(FFrame& Stack) { Stack.Step(Stack.Object, &Curve); }
};

// The smallest and largest input (or output) value of a curve's points:
// 0 and 0 with fewer than two points.
void CurveBounds(const FInterpCurve& Curve, UBOOL bOutput, FLOAT& Min, FLOAT& Max)
{
	const INT Num = Curve.Points.Num();
	if (Num < 2)
	{
		Min = Max = 0.f;
		return;
	}
	auto Value = [&](INT i) { return bOutput ? Curve.Points(i).OutVal : Curve.Points(i).InVal; };
	// Seeding from the first point and scanning the rest means the points need not be sorted.
	// Outputs 3, -1, 7 take Min from 3 to -1 and Max from 3 to 7.
	Min = Max = Value(0);
	for (INT i = 1; i < Num; i++)
	{
		const FLOAT V = Value(i);
		// Differences, so a NaN value leaves Min alone and becomes Max.
		if (Min - V >= 0.f)
			Min = V;
		// The test is negated rather than written as a less-than because a comparison with NaN is
		// false, and the negation then takes the assignment.
		if (!(Max - V >= 0.f))
			Max = V;
	}
}

// A zeroed quaternion local (FQuat's own default is the identity).
FQuat GetQuat(FFrame& Stack)
{
	return Get<FQuat>(Stack, FQuat(0.f, 0.f, 0.f, 0.f));
}

// Shared body of the two range natives. The operands must be read in script order: the curve, then
// the two out variables. Both are set only after P_FINISH.
void CurveBoundsNative(FFrame& Stack, UBOOL bOutput)
{
	FCurveOperand C(Stack);
	TOut<FLOAT> Min(Stack);
	TOut<FLOAT> Max(Stack);
	P_FINISH;
	FLOAT Lo, Hi;
	CurveBounds(C.Curve, bOutput, Lo, Hi);
	Min.Set(Lo);
	Max.Set(Hi);
}
} // namespace

namespace ZrNativesB
{
void execInterpCurveEval(UObject*, FFrame& Stack, void* Res)
{
	guard(execInterpCurveEval);
	FCurveOperand C(Stack);
	const FLOAT In = Get<FLOAT>(Stack);
	P_FINISH;
	Result<FLOAT>(Res, C.Curve.Eval(In));
	unguard;
}

void execInterpCurveGetInputDomain(UObject*, FFrame& Stack, void*)
{
	guard(execInterpCurveGetInputDomain);
	CurveBoundsNative(Stack, 0);
	unguard;
}

void execInterpCurveGetOutputRange(UObject*, FFrame& Stack, void*)
{
	guard(execInterpCurveGetOutputRange);
	CurveBoundsNative(Stack, 1);
	unguard;
}

// Quaternion multiplication depends on order, so A must be the first operand. The two reads stay
// separate statements because C++ does not fix the order in which function arguments are
// evaluated.
void execQuatProduct(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatProduct);
	const FQuat A = GetQuat(Stack);
	const FQuat B = GetQuat(Stack);
	P_FINISH;
	Result(Res, A * B);
	unguard;
}

// The conjugate equals the inverse only for a unit quaternion, and nothing is normalised here. At
// length 2 the result is four times the true inverse.
void execQuatInvert(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatInvert);
	const FQuat A = GetQuat(Stack);
	P_FINISH;
	Result(Res, A.Conjugate());
	unguard;
}

void execQuatRotateVector(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatRotateVector);
	const FQuat A = GetQuat(Stack);
	const FVector V = Get<FVector>(Stack);
	P_FINISH;
	Result(Res, FQuatRotateVector(A, V));
	unguard;
}

void execQuatFindBetween(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatFindBetween);
	const FVector A = Get<FVector>(Stack);
	const FVector B = Get<FVector>(Stack);
	P_FINISH;
	Result(Res, FQuatFindBetween(A, B));
	unguard;
}

void execQuatFromAxisAndAngle(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatFromAxisAndAngle);
	const FVector Axis = Get<FVector>(Stack);
	const FLOAT Angle = Get<FLOAT>(Stack);
	P_FINISH;
	Result(Res, FQuatFromAxisAndAngle(Axis, Angle));
	unguard;
}

void execQuatFromRotator(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatFromRotator);
	const FRotator R = Get<FRotator>(Stack);
	P_FINISH;
	// RotatorAxes overwrites all three axes, so only the origin needs a value. Using the same axes
	// as GetAxes keeps quaternions and rotators in one convention.
	FCoords Axes(FVector(0.f, 0.f, 0.f));
	RotatorAxes(R, Axes.XAxis, Axes.YAxis, Axes.ZAxis);
	Result(Res, FCoordsQuaternion(Axes));
	unguard;
}

// A quaternion holds no count of whole turns, so a rotator converted to one and back can return
// with different component values.
void execQuatToRotator(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatToRotator);
	const FQuat Q = GetQuat(Stack);
	P_FINISH;
	Result(Res, FQuaternionCoords(Q).OrthoRotation());
	unguard;
}

void execQuatSlerp(UObject*, FFrame& Stack, void* Res)
{
	guard(execQuatSlerp);
	const FQuat A = GetQuat(Stack);
	const FQuat B = GetQuat(Stack);
	const FLOAT Alpha = Get<FLOAT>(Stack);
	P_FINISH;
	// Alpha is passed on as script gave it, with no clamp to 0..1 at this point.
	Result(Res, SlerpQuat(A, B, Alpha));
	unguard;
}
} // namespace ZrNativesB
