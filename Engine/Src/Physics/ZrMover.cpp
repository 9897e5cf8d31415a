// Movers: the keyframe step of PHYS_MovingBrush, the mover's tick, and the
// editor's and the lighting build's key bookkeeping.
#include "ZrPhysicsHelpers.h"
#include "ZrMover.h"
#include "ZrModel.h"
#include "ZrFPoly.h"

#include <cmath>

// Moves a brush between stored key positions and keeps those keys consistent while a level is
// edited or lit. performPhysics dispatches on the physics mode; for PHYS_MovingBrush,
// physMovingBrush blends from PrevPosition and PrevRotation to the base plus the current key, and
// may run several moves in one tick. The editor functions use the same two fields differently, as
// the offset of the key being shown. PlaceAtKey serves the lighting build, and PostRaytrace puts
// the mover back at CurrentKey.
IMPLEMENT_CLASS(AMover)

namespace
{
// Rotation sums and differences wrap like the 32-bit integers they are.
INT RotAdd(INT A, INT B)
{
	// Done in unsigned arithmetic because signed overflow is undefined in C++.
	return INT(DWORD(A) + DWORD(B));
}
INT RotSub(INT A, INT B)
{
	return INT(DWORD(A) - DWORD(B));
}
FRotator RotSum(const FRotator& A, const FRotator& B)
{
	return FRotator(RotAdd(A.Pitch, B.Pitch), RotAdd(A.Yaw, B.Yaw), RotAdd(A.Roll, B.Roll));
}
FRotator RotDiff(const FRotator& A, const FRotator& B)
{
	return FRotator(RotSub(A.Pitch, B.Pitch), RotSub(A.Yaw, B.Yaw), RotSub(A.Roll, B.Roll));
}
// Start + Delta x Alpha, the product cut toward zero.
INT RotLerp(INT Start, INT Delta, FLOAT Alpha)
{
	return RotAdd(Start, appTrunc(FLOAT(Delta) * Alpha));
}
// A shortest-way difference: above half a turn goes the other way; nine
// units or fewer are not turned until the move ends.
INT ShortestDelta(INT D)
{
	// 49152, three quarters of a turn, becomes -16384.
	if (D > 32768)
		D = RotSub(D, 65536);
	if (D >= -9 && D <= 9)
		D = 0;
	return D;
}

// The most keyframe passes one tick makes: a handler that keeps starting
// moves cannot hold the tick.
const INT MAX_KEYFRAME_PASSES = 24;
} // namespace

/*-----------------------------------------------------------------------------
    The keyframe step.
-----------------------------------------------------------------------------*/

void AMover::physMovingBrush(FLOAT DeltaTime)
{
	guard(AMover::physMovingBrush);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime))
		return;
	// DeltaTime is used up by the passes below, so the full step is kept for the velocity at the
	// end.
	const FLOAT TickTime = DeltaTime;
	const FVector StartLocation = Location;
	if (bInterpolating)
		for (INT i = 0; i < AntiPortals.Num(); i++)
			if (AActor* A = AntiPortals(i))
				if (A->DrawType != DT_None)
					A->SetDrawType(DT_None);

	for (INT Pass = 0; Pass < MAX_KEYFRAME_PASSES && bInterpolating && DeltaTime > 0.f && !bDeleteMe; Pass++)
	{
		// Values from script or the network: a key beyond the last is the
		// last, a fraction that is not a number ends the move.
		if (CurrentKey >= MOVER_NUM_KEYS)
		{
			appPhysicsWarnOnce(this, TEXT("a CurrentKey above 23"));
			CurrentKey = MOVER_NUM_KEYS - 1;
		}
		if (!std::isfinite(MoveAlpha) || !std::isfinite(MoveRate))
		{
			appPhysicsWarnOnce(this, TEXT("a MoveAlpha or MoveRate that is not a number"));
			bInterpolating = 0;
			break;
		}
		MoveAlpha = PhysClamp(MoveAlpha, 0.f, 1.f);

		FLOAT NewAlpha = MoveAlpha + DeltaTime * MoveRate;
		if (NewAlpha > 1.f)
		{
			// Keeps the time left after the key is reached, for a move that the event handler may
			// start. From 0.75 at rate 1, a step of 0.5 reaches 1.25 and leaves 0.5 x 0.25 / 0.5 =
			// 0.25.
			DeltaTime = DeltaTime * (NewAlpha - 1.f) / (NewAlpha - MoveAlpha);
			NewAlpha = 1.f;
		}
		else
			DeltaTime = 0.f;
		// An infinite NewAlpha makes the division above NaN; the move then ends with no time left
		// over.
		if (!std::isfinite(DeltaTime))
			DeltaTime = 0.f;
		// Glide type 1 eases in and out: a fraction of 0.25 becomes 0.15625, while 0 and 1 stay
		// put.
		const FLOAT Alpha = GlideType == 1 ? 3.f * NewAlpha * NewAlpha - 2.f * NewAlpha * NewAlpha * NewAlpha : NewAlpha;

		const FRotator Target = RotSum(BaseRotation, KeyRotation[CurrentKey]);
		FRotator NewRotation;
		// The plain way keeps whole turns, so a key of 131072 spins twice. The shortest way sets
		// the exact target at the end, which also makes up for the small differences ShortestDelta
		// suppressed.
		if (!bShortestRotation)
		{
			const FRotator D = RotDiff(Target, PrevRotation);
			NewRotation = FRotator(RotLerp(PrevRotation.Pitch, D.Pitch, Alpha), RotLerp(PrevRotation.Yaw, D.Yaw, Alpha),
			                       RotLerp(PrevRotation.Roll, D.Roll, Alpha));
		}
		else if (NewAlpha == 1.f)
			NewRotation = Target;
		else
		{
			BaseRotation = FRotator(BaseRotation.Pitch & 0xffff, BaseRotation.Yaw & 0xffff, BaseRotation.Roll & 0xffff);
			const FRotator D = RotDiff(RotSum(BaseRotation, KeyRotation[CurrentKey]), PrevRotation);
			NewRotation = FRotator(RotLerp(PrevRotation.Pitch, ShortestDelta(D.Pitch), Alpha),
			                       RotLerp(PrevRotation.Yaw, ShortestDelta(D.Yaw), Alpha),
			                       RotLerp(PrevRotation.Roll, ShortestDelta(D.Roll), Alpha));
		}

		// Computed from the start of the move, not from the current Location, so rounding does not
		// build up over ticks.
		const FVector NewLocation = PrevPosition + (BasePosition + KeyPosition[CurrentKey] - PrevPosition) * Alpha;
		FVector Delta = NewLocation - Location;
		// On a base that is itself a mover, this step applies only the rotation.
		if (Base && Base->IsAMover())
			Delta = FVector(0, 0, 0);

		FCheckResult Hit(1.f);
		if (!XLevel->MoveActor(this, Delta, NewRotation, Hit))
			break; // refused: the mover stands still for the rest of the tick
		if (bDeleteMe)
			return;
		// Stored only once the move went through, so a refused one is tried again from the old
		// fraction next tick.
		MoveAlpha = NewAlpha;
		if (NewAlpha == 1.f)
		{
			// Cleared before the event, because a handler starts the next move by setting it
			// again. The loop then carries on with the time left.
			bInterpolating = 0;
			// Gives the handler an upward speed to read: rate 0.5 over a climb of 200 is 100 units
			// a second. The average at the end of the function replaces it.
			const FLOAT Climb = MoveRate * ((BasePosition + KeyPosition[CurrentKey]).Z - PrevPosition.Z);
			if (std::isfinite(Climb))
				Velocity.Z = PhysMax(Velocity.Z, Climb);
			appSendActorEvent(this, ENGINE_KeyFrameReached, nullptr, 0);
			if (bDeleteMe)
				return;
			if (CurrentKey == 0)
				for (INT i = 0; i < AntiPortals.Num(); i++)
					if (AActor* A = AntiPortals(i))
						if (A->DrawType != DT_AntiPortal)
							A->SetDrawType(DT_AntiPortal);
		}
	}
	Velocity = (Location - StartLocation) / TickTime;
	unguard;
}

/*-----------------------------------------------------------------------------
    The mover's tick.
-----------------------------------------------------------------------------*/

void AMover::performPhysics(FLOAT DeltaSeconds)
{
	guard(AMover::performPhysics);
	GTickStandIns.PerformPhysics++;
	GTickStandIns.LastPhysicsDelta = DeltaSeconds;
	if (!appPhysicsTimeStepOk(DeltaSeconds))
		return;
	appPhysicsSanitize(this);
	FPhysicsClock Clock;
	switch (appPhysicsMode(Physics))
	{
	case PHYS_Falling:
		physFalling(DeltaSeconds, 0);
		break;
	case PHYS_Projectile:
		physProjectile(DeltaSeconds, 0);
		break;
	case PHYS_MovingBrush:
		physMovingBrush(DeltaSeconds);
		break;
	case PHYS_Trailer:
		physTrailer(DeltaSeconds);
		break;
	case PHYS_Karma:
		physKarma(DeltaSeconds);
		break;
	case PHYS_KarmaRagDoll:
		physKarmaRagDoll(DeltaSeconds);
		break;
	default:
		break;
	}
	if (bDeleteMe)
		return;
	if (bReplicateOnlyWhenDirty && Physics != PHYS_None && Physics != PHYS_Rotating && Physics != PHYS_MovingBrush)
		bRepDirty = 1;
	// Rates that are whole turns, such as 65536, mask to zero and count as none. During a keyframe
	// move the rotation belongs to physMovingBrush.
	if (((RotationRate.Pitch & 0xffff) || (RotationRate.Yaw & 0xffff) || (RotationRate.Roll & 0xffff)) &&
	    !bInterpolating)
	{
		const UBOOL bUnseenStill = Physics == PHYS_Rotating && bNoAIRelevance && Level &&
		                           Level->TimeSeconds - LastDrawnTime >= 2.f;
		if (!bUnseenStill)
			physicsRotation(DeltaSeconds);
	}
	if (!bDeleteMe)
		ServePendingTouch();
	unguard;
}

/*-----------------------------------------------------------------------------
    Placement, loading and the editor.
-----------------------------------------------------------------------------*/

void AMover::Spawned()
{
	BasePosition = Location;
	BaseRotation = Rotation;
}

void AMover::PostLoad()
{
	guard(AMover::PostLoad);
	AActor::PostLoad();
	SavedPosition = FVector(-12345, -12345, -12345);
	SavedRotation = FRotator(123, 456, 789);
	if (Brush && Brush->Polys)
		for (INT i = 0; i < Brush->Polys->Element.Num(); i++)
			Brush->Polys->Element(i).LinkIndex = i;
	unguard;
}

void AMover::PostEditMove()
{
	guard(AMover::PostEditMove);
	if (CurrentKey >= MOVER_NUM_KEYS)
		CurrentKey = MOVER_NUM_KEYS - 1;
	if (CurrentKey == 0)
	{
		// PrevPosition is the shown key's offset here, so taking it away leaves the base. Moving
		// the mover at key 0 shifts the whole path; at another key only that key's offset changes.
		BasePosition = Location - PrevPosition;
		BaseRotation = RotDiff(Rotation, PrevRotation);
	}
	else
	{
		KeyPosition[CurrentKey] = Location - (BasePosition + KeyPosition[0]);
		KeyRotation[CurrentKey] = RotDiff(Rotation, RotSum(BaseRotation, KeyRotation[0]));
		PrevPosition = KeyPosition[CurrentKey];
		PrevRotation = KeyRotation[CurrentKey];
	}
	Location = BasePosition + KeyPosition[CurrentKey];
	unguard;
}

void AMover::PostEditChange()
{
	guard(AMover::PostEditChange);
	AActor::PostEditChange();
	if (CurrentKey >= MOVER_NUM_KEYS)
		CurrentKey = MOVER_NUM_KEYS - 1;
	// The base must be recovered with the old offset before the new key's replaces it. Location
	// 150 with offset 50 gives base 100; a newly chosen key at 80 then puts the mover at 180.
	BasePosition = Location - PrevPosition;
	BaseRotation = RotDiff(Rotation, PrevRotation);
	PrevPosition = KeyPosition[CurrentKey];
	PrevRotation = KeyRotation[CurrentKey];
	Location = BasePosition + PrevPosition;
	Rotation = RotSum(BaseRotation, PrevRotation);
	PostEditMove();
	unguard;
}

void AMover::PlaceAtKey(INT Key)
{
	guard(AMover::PlaceAtKey);
	Key = PhysClamp(Key, 0, MOVER_NUM_KEYS - 1);
	// The actor has to leave the collision hash while its old place still stands and be filed
	// again at the new one, or the hash would look for it in the wrong cells.
	const UBOOL bFiled = bCollideActors && XLevel && XLevel->CollisionHash;
	if (bFiled)
		XLevel->CollisionHash->RemoveActor(this);
	Location = BasePosition + KeyPosition[Key];
	Rotation = RotSum(BaseRotation, KeyRotation[Key]);
	if (bFiled)
		XLevel->CollisionHash->AddActor(this);
	unguard;
}

void AMover::PreRaytrace()
{
	SavedPosition = FVector(0, 0, 0);
	SavedRotation = FRotator(0, 0, 0);
	SetWorldRaytraceKey();
}

void AMover::PostRaytrace()
{
	PlaceAtKey(CurrentKey);
	SavedPosition = FVector(0, 0, 0);
	SavedRotation = FRotator(0, 0, 0);
}

void AMover::SetWorldRaytraceKey()
{
	// 255 leaves the mover where it is. SetBrushRaytraceKey has no such value: there 255 is cut to
	// the last key.
	if (WorldRaytraceKey == 255)
		return;
	WorldRaytraceKey = PhysMin<BYTE>(WorldRaytraceKey, MOVER_NUM_KEYS - 1);
	PlaceAtKey(WorldRaytraceKey);
}

void AMover::SetBrushRaytraceKey()
{
	BrushRaytraceKey = PhysMin<BYTE>(BrushRaytraceKey, MOVER_NUM_KEYS - 1);
	PlaceAtKey(BrushRaytraceKey);
}
