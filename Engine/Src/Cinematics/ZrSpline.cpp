// The spline object's natives: a cubic Hermite segment for a position and
// one for a rotation over a shared time range, a clock, and a smoother of
// the time steps. Derivatives are per whole segment (in s), not per second.
//
// DeltaIndex is a script field: it is wrapped into 0..4 before it indexes
// the history, and a parameter s that is not a number is refused like one
// outside 0..1.
#include "Engine.h"
#include "ZrNativeArgs.h"

namespace
{
// [r k]: each component as a float times k, truncated toward zero.
FRotator SplineScale(const FRotator& R, FLOAT K)
{
	return FRotator(appTrunc(FLOAT(R.Pitch) * K), appTrunc(FLOAT(R.Yaw) * K), appTrunc(FLOAT(R.Roll) * K));
}

// The normalised parameter of the clock, snapped to 1 within 0.0001;
// false when it lies outside 0..1 (or is not a number).
UBOOL SplineParameter(const USpline* S, FLOAT& T)
{
	T = (S->CurrentTime - S->StartTime) / (S->EndTime - S->StartTime);
	if (std::fabs(T - 1.f) < 0.0001f)
		T = 1.f;
	return T >= 0.f && T <= 1.f;
}

// The step a Next native uses and the clock's advance (steps 4 and 5).
FLOAT SplineStep(USpline* S, FLOAT DeltaTime, UBOOL bSmooth, UBOOL bAddDelta)
{
	const FLOAT Step = bSmooth ? S->smoothDeltaTime(DeltaTime) : DeltaTime;
	S->CurrentTime = bAddDelta ? S->CurrentTime + Step : Step;
	return Step;
}

// The checks of the Next natives before anything changes: the range, then
// the initialisation.
UBOOL SplineReady(const USpline* S, const TCHAR* Native)
{
	if (S->StartTime == S->EndTime)
	{
		GLog->Logf(NAME_Error, TEXT("USpline::%s() - Invalid time range (%f, %f)"), Native, DOUBLE(S->StartTime),
		           DOUBLE(S->EndTime));
		return 0;
	}
	if (!S->bInitialized)
	{
		GLog->Logf(NAME_Error, TEXT("USpline::%s() - Spline not initialized"), Native);
		return 0;
	}
	return 1;
}

// The Next operations' common steps: the checks, the step taken, the clock
// and the parameter s; false (with its line) when the operation fails.
UBOOL SplineAdvance(USpline* S, const TCHAR* Native, FLOAT DeltaTime, UBOOL bSmooth, UBOOL bAddDelta, FLOAT& UsedDelta,
                    FLOAT& T)
{
	if (!SplineReady(S, Native))
		return 0;
	UsedDelta = SplineStep(S, DeltaTime, bSmooth, bAddDelta);
	if (!SplineParameter(S, T))
	{
		GLog->Logf(NAME_Error, TEXT("USpline::%s() - Invalid time t (%f)"), Native, DOUBLE(T));
		return 0;
	}
	return 1;
}

// A Next native: every parameter read, the operation run on copies, the
// step written back, the three outputs only when it succeeded.
template <class T, UBOOL (USpline::*Operation)(FLOAT, T&, T&, T&, FLOAT&, UBOOL, UBOOL)>
void SplineNextNative(USpline* Spline, FFrame& Stack, void* Result)
{
	P_GET_FLOAT(DeltaTime);
	ZrNativeArgs::TOut<T> Value(Stack);
	ZrNativeArgs::TOut<T> Deriv(Stack);
	ZrNativeArgs::TOut<T> Deriv2(Stack);
	ZrNativeArgs::TOut<FLOAT> UsedDelta(Stack);
	P_GET_UBOOL_OPTX(bSmooth, 1);
	P_GET_UBOOL_OPTX(bAddDelta, 1);
	P_FINISH;
	T V = Value.Get(), D = Deriv.Get(), D2 = Deriv2.Get();
	FLOAT Used = UsedDelta.Get();
	const UBOOL Ok = (Spline->*Operation)(DeltaTime, V, D, D2, Used, bSmooth, bAddDelta);
	UsedDelta.Set(Used);
	if (Ok)
	{
		Value.Set(V);
		Deriv.Set(D);
		Deriv2.Set(D2);
	}
	*static_cast<UBOOL*>(Result) = Ok;
}

// The end of an Init: the range, the flags, a restarted clock and smoother.
void SplineRestart(USpline* S, FLOAT StartTime, FLOAT EndTime, UBOOL bRotation)
{
	S->StartTime = StartTime;
	S->EndTime = EndTime;
	S->bInitialized = 1;
	S->bRotationSpline = bRotation ? 1 : 0;
	S->CurrentTime = 0.f;
	S->DeltaSum = 0.f;
	S->DeltaIndex = 0;
	S->DeltaCount = 0;
	for (FLOAT& D : S->DeltaHistory)
		D = 0.f;
}
} // namespace

FLOAT USpline::smoothDeltaTime(FLOAT Step)
{
	DeltaIndex = INT(DWORD(DeltaIndex) % 5u);
	const FLOAT Old = DeltaHistory[DeltaIndex];
	DeltaHistory[DeltaIndex] = Step;
	DeltaSum = DeltaSum - Old + Step;
	DeltaIndex = DeltaIndex + 1 > 4 ? 0 : DeltaIndex + 1;
	DeltaCount = INT(DWORD(DeltaCount) + 1u);
	if (DeltaCount > 4)
		return DeltaSum * 0.2f;
	return DeltaSum / FLOAT(DeltaCount);
}

INT USpline::CalcSplinePos(FLOAT /*Time*/, FVector& /*Pos*/, FVector& /*Deriv*/, FVector& /*Deriv2*/)
{
	return 0;
}

UBOOL USpline::InitSplinePath(FLOAT InStartTime, FVector StartPos, FVector StartDeriv, FLOAT InEndTime, FVector EndPos,
                              FVector EndDeriv)
{
	guard(USpline::InitSplinePath);
	if (InStartTime == InEndTime)
	{
		GLog->Logf(NAME_Error, TEXT("USpline::execInitSplinePath() - Invalid time range (%f, %f)"), DOUBLE(InStartTime),
		           DOUBLE(InEndTime));
		return 0;
	}
	PosA = EndDeriv + StartDeriv - EndPos * 2.f + StartPos * 2.f;
	PosB = -EndDeriv - StartDeriv * 2.f + EndPos * 3.f - StartPos * 3.f;
	PosC = StartDeriv;
	PosD = StartPos;
	SplineRestart(this, InStartTime, InEndTime, 0);
	return 1;
	unguard;
}

UBOOL USpline::InitSplineRot(FLOAT InStartTime, FRotator StartRot, FRotator StartRotDeriv, FLOAT InEndTime,
                             FRotator EndRot, FRotator EndRotDeriv)
{
	guard(USpline::InitSplineRot);
	if (InStartTime == InEndTime)
	{
		GLog->Logf(NAME_Error, TEXT("USpline::execInitSplineRot() - Invalid time range (%f, %f)"), DOUBLE(InStartTime),
		           DOUBLE(InEndTime));
		return 0;
	}
	RotA = (EndRotDeriv + StartRotDeriv) - SplineScale(EndRot, 2.f) + SplineScale(StartRot, 2.f);
	RotB = SplineScale(EndRotDeriv, -1.f) - SplineScale(StartRotDeriv, 2.f) + SplineScale(EndRot, 3.f) -
	       SplineScale(StartRot, 3.f);
	RotC = StartRotDeriv;
	RotD = StartRot;
	SplineRestart(this, InStartTime, InEndTime, 1);
	return 1;
	unguard;
}

UBOOL USpline::NextSplinePos(FLOAT DeltaTime, FVector& Pos, FVector& PosDeriv, FVector& PosDeriv2, FLOAT& UsedDelta,
                             UBOOL bSmooth, UBOOL bAddDelta)
{
	guard(USpline::NextSplinePos);
	FLOAT S = 0.f;
	if (!SplineAdvance(this, TEXT("execNextSplinePos"), DeltaTime, bSmooth, bAddDelta, UsedDelta, S))
		return 0;
	Pos = ((PosA * S + PosB) * S + PosC) * S + PosD;
	PosDeriv = ((PosA * 3.f) * S + PosB * 2.f) * S + PosC;
	PosDeriv2 = (PosA * 6.f) * S + PosB * 2.f;
	return 1;
	unguard;
}

UBOOL USpline::NextSplineRot(FLOAT DeltaTime, FRotator& Rot, FRotator& RotDeriv, FRotator& RotDeriv2, FLOAT& UsedDelta,
                             UBOOL bSmooth, UBOOL bAddDelta)
{
	guard(USpline::NextSplineRot);
	FLOAT S = 0.f;
	if (!SplineAdvance(this, TEXT("execNextSplineRot"), DeltaTime, bSmooth, bAddDelta, UsedDelta, S))
		return 0;
	Rot = SplineScale(SplineScale(SplineScale(RotA, S) + RotB, S) + RotC, S) + RotD;
	RotDeriv = SplineScale(SplineScale(SplineScale(RotA, 3.f), S) + SplineScale(RotB, 2.f), S) + RotC;
	RotDeriv2 = SplineScale(SplineScale(RotA, 6.f), S) + SplineScale(RotB, 2.f);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Script natives: every parameter is read first, then the operation runs;
    out parameters are written only when it succeeds (the step taken also
    when only the parameter check fails).
-----------------------------------------------------------------------------*/

void USpline::execInitSplinePath(FFrame& Stack, void* Result)
{
	P_GET_FLOAT(InStartTime);
	const FVector StartPos = ZrNativeArgs::Get<FVector>(Stack);
	const FVector StartDeriv = ZrNativeArgs::Get<FVector>(Stack);
	P_GET_FLOAT(InEndTime);
	const FVector EndPos = ZrNativeArgs::Get<FVector>(Stack);
	const FVector EndDeriv = ZrNativeArgs::Get<FVector>(Stack);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = InitSplinePath(InStartTime, StartPos, StartDeriv, InEndTime, EndPos, EndDeriv);
}

void USpline::execInitSplineRot(FFrame& Stack, void* Result)
{
	P_GET_FLOAT(InStartTime);
	const FRotator StartRot = ZrNativeArgs::Get<FRotator>(Stack);
	const FRotator StartRotDeriv = ZrNativeArgs::Get<FRotator>(Stack);
	P_GET_FLOAT(InEndTime);
	const FRotator EndRot = ZrNativeArgs::Get<FRotator>(Stack);
	const FRotator EndRotDeriv = ZrNativeArgs::Get<FRotator>(Stack);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = InitSplineRot(InStartTime, StartRot, StartRotDeriv, InEndTime, EndRot, EndRotDeriv);
}

void USpline::execNextSplinePos(FFrame& Stack, void* Result)
{
	SplineNextNative<FVector, &USpline::NextSplinePos>(this, Stack, Result);
}

void USpline::execNextSplineRot(FFrame& Stack, void* Result)
{
	SplineNextNative<FRotator, &USpline::NextSplineRot>(this, Stack, Result);
}
