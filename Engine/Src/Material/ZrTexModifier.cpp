// Texture-coordinate modifiers: the coordinate source, the stream mask and
// the texture matrix each class computes for a time. A matrix that comes
// out non-finite (a zero scale, a wrapped material of size 0, values from a
// package) is replaced by the identity.
#include "ZrModifier.h"
#include "ZrMaterialWalk.h"

#include <math.h>

// Builds the UV matrices that animate or reposition a wrapped material's texture. The GetMatrix
// methods that yield a matrix write it into the object's CachedMatrix and return a pointer to that
// member, so the next call on the same object overwrites the last result. The triggered classes
// first turn the time into a clamped local clock, then run their parent's GetMatrix with it. The
// variable panner and the jitter mode of the oscillator also carry state from call to call, so
// their result depends on earlier calls as well as on the time.
IMPLEMENT_CLASS(UTexModifier)
IMPLEMENT_CLASS(UTexPanner)
IMPLEMENT_CLASS(UTexPannerTriggered)
IMPLEMENT_CLASS(UVariableTexPanner)
IMPLEMENT_CLASS(UTexScaler)
IMPLEMENT_CLASS(UTexRotator)
IMPLEMENT_CLASS(UTexOscillator)
IMPLEMENT_CLASS(UTexOscillatorTriggered)
IMPLEMENT_CLASS(UTexEnvMap)
IMPLEMENT_CLASS(UTexMatrix)
IMPLEMENT_CLASS(UTexCoordSource)

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

FMatrix appTexTranslation(FLOAT U, FLOAT V)
{
	// A coordinate is taken as the row (u, v, 1), so row 2 holds the shift: with U = 0.25, u = 0.5
	// becomes 0.75.
	FMatrix M = FMatrix::Identity;
	M.M[2][0] = U;
	M.M[2][1] = V;
	return M;
}

FMatrix appTexRotationMatrix(const FRotator& R)
{
	const FGlobalMath& Math = GMath;
	const FLOAT SP = Math.SinTab(R.Pitch), CP = Math.CosTab(R.Pitch);
	const FLOAT SY = Math.SinTab(R.Yaw), CY = Math.CosTab(R.Yaw);
	const FLOAT SR = Math.SinTab(R.Roll), CR = Math.CosTab(R.Roll);
	// With yaw alone the first two rows become (CY, SY, 0) and (-SY, CY, 0) and row 2 stays (0, 0,
	// 1), which is a plain turn in the UV plane.
	FMatrix M = FMatrix::Identity;
	M.M[0][0] = CP * CY;
	M.M[0][1] = CP * SY;
	M.M[0][2] = SP;
	M.M[0][3] = 0.f;
	M.M[1][0] = SR * SP * CY - CR * SY;
	M.M[1][1] = SR * SP * SY + CR * CY;
	M.M[1][2] = -SR * CP;
	M.M[1][3] = 0.f;
	M.M[2][0] = -(CR * SP * CY + SR * SY);
	M.M[2][1] = CY * SR - CR * SP * SY;
	M.M[2][2] = CR * CP;
	M.M[2][3] = 0.f;
	M.M[3][0] = M.M[3][1] = M.M[3][2] = 0.f;
	M.M[3][3] = 1.f;
	return M;
}

UBOOL appMatrixIsFinite(const FMatrix& M)
{
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			if (!isfinite(M.M[r][c]))
				return 0;
	return 1;
}

namespace
{
// The matrix, or the identity when any entry is not finite.
FMatrix* Finished(FMatrix& M)
{
	// The repair happens in place and the caller's own matrix is returned, so the argument must
	// outlive the call; the classes here pass their CachedMatrix.
	if (!appMatrixIsFinite(M))
		M = FMatrix::Identity;
	return &M;
}

// Pivots M about the offset point (texels over the modifier's size).
void ConjugateOffset(UTexModifier* Modifier, FMatrix& M, FLOAT UOffset, FLOAT VOffset)
{
	// With no offset the size queries are skipped, so a size of 0 cannot spoil the matrix here.
	if (UOffset == 0.f && VOffset == 0.f)
		return;
	// An offset of 64 on a 256-wide material gives U = 0.25, and M then acts around u = 0.25
	// instead of around 0. A size of 0 makes the result non-finite, which Finished catches
	// afterwards.
	const FLOAT U = UOffset / static_cast<FLOAT>(Modifier->MaterialUSize());
	const FLOAT V = VOffset / static_cast<FLOAT>(Modifier->MaterialVSize());
	M = appTexTranslation(-U, -V) * M * appTexTranslation(U, V);
}

// The time a triggered modifier runs at: 0 until triggered, then the time
// since the trigger up to Span (or back down to 0 when reversed).
FLOAT TriggeredClock(FLOAT Time, FLOAT TriggeredTime, UBOOL Reverse, FLOAT Span)
{
	// In the editor the time passes through unchanged, so the motion shows without a trigger.
	if (GIsEditor)
		return Time;
	if (TriggeredTime < 0.f || !isfinite(TriggeredTime))
		return 0.f;
	// Callers get Span by dividing by a rate, so a rate of 0 arrives here as infinity or NaN.
	if (!isfinite(Span))
		Span = 0.f;
	const FLOAT D = Time - TriggeredTime;
	FLOAT T;
	if (Reverse)
	{
		// With a Span of 4, one second after the trigger gives 3 and five seconds after gives 0.
		// The negated comparison also turns NaN into 0.
		T = Span - D;
		if (!(T > 0.f))
			T = 0.f;
	}
	else
	{
		T = D;
		if (!(T < Span))
			T = Span;
	}
	return T;
}
} // namespace

/*-----------------------------------------------------------------------------
    UTexModifier.
-----------------------------------------------------------------------------*/

UBOOL UTexModifier::GetValidated()
{
	FMaterialQueryScope Scope;
	// When the scope refuses or nothing is wrapped the answer is 1, so the query ends there as
	// validated.
	return Scope.Ok() && Material ? Material->GetValidated() : 1;
}

void UTexModifier::SetValidated(UBOOL InValidated)
{
	FMaterialQueryScope Scope;
	if (Scope.Ok() && Material)
		Material->SetValidated(InValidated);
}

INT UTexModifier::MaterialUSize()
{
	if (Material == this)
	{
		GLog->Logf(TEXT("MaterialUSize Recursion detected!"));
		// A size of 0 makes a nonzero offset divided by it infinite, and the matrix methods then
		// fall back to the identity.
		return 0;
	}
	return Super::MaterialUSize();
}

INT UTexModifier::MaterialVSize()
{
	if (Material == this)
	{
		GLog->Logf(TEXT("MaterialVSize Recursion detected!"));
		return 0;
	}
	return Super::MaterialVSize();
}

BYTE UTexModifier::RequiredUVStreams()
{
	DWORD Mask = Super::RequiredUVStreams();
	// Source 2 adds the bit with value 4; a source above TCS_Stream7 adds no bit.
	if (TexCoordSource <= TCS_Stream7)
		Mask |= 1u << TexCoordSource;
	return static_cast<BYTE>(Mask & 0xFF);
}

/*-----------------------------------------------------------------------------
    Panners.
-----------------------------------------------------------------------------*/

FMatrix* UTexPanner::GetMatrix(FLOAT TimeSeconds)
{
	const FVector D = PanDirection.Vector();
	const FLOAT Distance = TimeSeconds * PanRate;
	// The wrap at 8 keeps the shift small as time grows, and since it is a whole number of repeats
	// a tiling texture shows no jump. A shift of 10 becomes 2, and -10 becomes -2.
	CachedMatrix = appTexTranslation(fmodf(Distance * D.X, 8.f), fmodf(Distance * D.Y, 8.f));
	return Finished(CachedMatrix);
}

FMatrix* UTexPannerTriggered::GetMatrix(FLOAT TimeSeconds)
{
	// The span is the time needed to cover PanDistance: 2 units at a rate of 0.5 take 4 seconds.
	return UTexPanner::GetMatrix(TriggeredClock(TimeSeconds, TriggeredTime, Reverse, PanDistance / PanRate));
}

FMatrix* UVariableTexPanner::GetMatrix(FLOAT TimeSeconds)
{
	// The offset is accumulated rather than computed as time times rate, so a change of PanRate
	// alters the speed without a jump. A second call with the same time adds nothing, and a clock
	// that went back restarts the offset at 0.
	if (LastTime <= TimeSeconds)
		PanOffset += PanRate * (TimeSeconds - LastTime);
	else
		PanOffset = 0.f;
	LastTime = TimeSeconds;
	// A non-finite offset would survive all later additions, so it is cleared in the stored state
	// and not just in the matrix.
	if (!isfinite(PanOffset))
		PanOffset = 0.f;
	const FVector D = PanDirection.Vector();
	CachedMatrix = appTexTranslation(fmodf(PanOffset * D.X, 8.f), fmodf(PanOffset * D.Y, 8.f));
	return Finished(CachedMatrix);
}

/*-----------------------------------------------------------------------------
    Scaler, rotator, oscillator.
-----------------------------------------------------------------------------*/

FMatrix* UTexScaler::GetMatrix(FLOAT /*TimeSeconds*/)
{
	CachedMatrix = FMatrix::Identity;
	// The scale divides: a UScale of 2 halves u, so the texture appears twice as wide.
	CachedMatrix.M[0][0] = 1.f / UScale;
	CachedMatrix.M[1][1] = 1.f / VScale;
	CachedMatrix.M[2][0] = UOffset / static_cast<FLOAT>(MaterialUSize());
	CachedMatrix.M[2][1] = VOffset / static_cast<FLOAT>(MaterialVSize());
	return Finished(CachedMatrix);
}

void UTexRotator::PostLoad()
{
	guard(UTexRotator::PostLoad);
	Super::PostLoad();
	// The flag is folded into RotationType and then cleared; when set, it overrides the type that
	// was loaded.
	if (ConstantRotation)
	{
		RotationType = TR_ConstantlyRotating;
		ConstantRotation = 0;
	}
	unguard;
}

FMatrix* UTexRotator::GetMatrix(FLOAT TimeSeconds)
{
	FRotator R = Rotation;
	if (RotationType == TR_ConstantlyRotating)
	{
		// Rotation acts as a speed per second here: a yaw of 1000 at 2.5 seconds gives 2500. It is
		// computed from the full time, so no state is kept.
		R.Pitch = appTrunc(static_cast<FLOAT>(Rotation.Pitch) * TimeSeconds);
		R.Yaw = appTrunc(static_cast<FLOAT>(Rotation.Yaw) * TimeSeconds);
		R.Roll = appTrunc(static_cast<FLOAT>(Rotation.Roll) * TimeSeconds);
	}
	else if (RotationType == TR_OscillatingRotation)
	{
		const FLOAT K = 1.5259022e-05f;
		auto Component = [&](INT Base, INT Rate, INT Amplitude, INT Phase) -> INT
		{
			const FLOAT X = TimeSeconds * static_cast<FLOAT>(Rate) * K;
			const FLOAT Frac = X - floorf(X);
			const DOUBLE S = sin(2.0 * PI * (static_cast<DOUBLE>(Frac) + static_cast<DOUBLE>(Phase)));
			// The sum is made in unsigned arithmetic so that an overflow wraps instead of being
			// undefined.
			return static_cast<INT>(static_cast<DWORD>(Base) +
			                        static_cast<DWORD>(appTrunc(static_cast<DOUBLE>(Amplitude) * S)));
		};
		R.Pitch = Component(Rotation.Pitch, OscillationRate.Pitch, OscillationAmplitude.Pitch, OscillationPhase.Pitch);
		R.Yaw = Component(Rotation.Yaw, OscillationRate.Yaw, OscillationAmplitude.Yaw, OscillationPhase.Yaw);
		R.Roll = Component(Rotation.Roll, OscillationRate.Roll, OscillationAmplitude.Roll, OscillationPhase.Roll);
	}
	CachedMatrix = appTexRotationMatrix(R);
	ConjugateOffset(this, CachedMatrix, UOffset, VOffset);
	return Finished(CachedMatrix);
}

void UTexOscillator::PostEditChange()
{
	guard(UTexOscillator::PostEditChange);
	Super::PostEditChange();
	// A stamp below 1 makes the jitter branch of OscillateAxis take a new one on its next call.
	UJitterStamp = VJitterStamp = 0.f;
	unguard;
}

namespace
{
// One axis of the oscillator: writes its scale or translation.
void OscillateAxis(FMatrix& M, INT Axis, FLOAT Time, FLOAT Rate, FLOAT Phase, FLOAT Amplitude, BYTE Type,
                   FLOAT& JitterStamp, FLOAT& Jitter)
{
	// T counts cycles and F is the position within the current one: a rate of 0.5 at time 5 gives
	// T = 2.5 and F = 0.5.
	const DOUBLE T = static_cast<DOUBLE>(Time) * Rate;
	const DOUBLE F = T - floor(T);
	switch (Type)
	{
	case OT_Pan:
		M.M[2][Axis] = static_cast<FLOAT>(Amplitude * sin(2.0 * PI * F + 2.0 * PI * Phase));
		break;
	case OT_Stretch:
		M.M[Axis][Axis] = static_cast<FLOAT>(Amplitude * sin(2.0 * PI * F + 2.0 * PI * Phase) + 1.0);
		break;
	case OT_StretchRepeat:
		// One cycle covers a quarter of the sine, so with phase 0 the scale climbs from 1 towards
		// 1 + Amplitude and then snaps back.
		M.M[Axis][Axis] = static_cast<FLOAT>(Amplitude * sin(0.5 * PI * F + 2.0 * PI * Phase) + 1.0);
		break;
	case OT_Jitter:
		// The stamp is in cycles, not seconds. It is renewed when cleared, when it lies more than
		// a cycle ahead because time went back, or when it is not finite.
		if (JitterStamp < 1.f || JitterStamp > T + 1.0 || !isfinite(JitterStamp))
			JitterStamp = static_cast<FLOAT>(Phase + floor(T));
		// Between draws the old Jitter is reused, so the texture holds still and then jumps. With
		// phase 0 and a stamp of 2, T = 3.2 draws a new value and moves the stamp to 3.
		if (T - JitterStamp > 1.0)
		{
			Jitter = static_cast<FLOAT>(static_cast<DOUBLE>(appRand()) * Amplitude * (1.0 / 2147483648.0));
			JitterStamp = static_cast<FLOAT>(Phase + floor(T));
		}
		M.M[2][Axis] = Jitter;
		break;
	default:
		break;
	}
}
} // namespace

FMatrix* UTexOscillator::GetMatrix(FLOAT TimeSeconds)
{
	CachedMatrix = FMatrix::Identity;
	OscillateAxis(CachedMatrix, 0, TimeSeconds, UOscillationRate, UOscillationPhase, UOscillationAmplitude,
	              UOscillationType, UJitterStamp, UJitter);
	OscillateAxis(CachedMatrix, 1, TimeSeconds, VOscillationRate, VOscillationPhase, VOscillationAmplitude,
	              VOscillationType, VJitterStamp, VJitter);
	ConjugateOffset(this, CachedMatrix, UOffset, VOffset);
	return Finished(CachedMatrix);
}

FMatrix* UTexOscillatorTriggered::GetMatrix(FLOAT TimeSeconds)
{
	// The faster axis sets the span: 4 cycles at rates 2 and 1 run for 2 seconds, in which the
	// slower axis completes 2 cycles.
	const FLOAT Rate = UOscillationRate > VOscillationRate ? UOscillationRate : VOscillationRate;
	return UTexOscillator::GetMatrix(TriggeredClock(TimeSeconds, TriggeredTime, Reverse, TriggeredCycles / Rate));
}

/*-----------------------------------------------------------------------------
    Coordinate sources.
-----------------------------------------------------------------------------*/

FMatrix* UTexEnvMap::GetMatrix(FLOAT /*TimeSeconds*/)
{
	// The source is refreshed as a side effect of asking for the matrix; other EnvMapType values
	// leave it as it was.
	if (EnvMapType == 0)
		TexCoordSource = TCS_WorldEnvMapCoords;
	else if (EnvMapType == 1)
		TexCoordSource = TCS_CameraEnvMapCoords;
	// Callers must accept null here as meaning that there is no matrix to apply.
	return nullptr;
}

void UTexCoordSource::PostEditChange()
{
	guard(UTexCoordSource::PostEditChange);
	Super::PostEditChange();
	// The clamp comes before the narrowing cast, which would otherwise turn 256 into 0. An index
	// of 9 becomes 7 and -1 becomes 0.
	SourceIndex = SourceIndex < 0 ? 0 : SourceIndex > 7 ? 7 : SourceIndex;
	TexCoordSource = static_cast<BYTE>(SourceIndex);
	unguard;
}
