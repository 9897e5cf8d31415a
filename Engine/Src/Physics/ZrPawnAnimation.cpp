// The pawn's movement animation: channel 0's loop chosen from the physics
// mode, speed and direction of travel, landing and takeoff one-shots, and
// the upper body turned toward the view (twist and look). Nothing here runs
// on a dedicated server.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrSkeletalMesh.h"

#include <cmath>

namespace
{
const APawn* Defaults(const APawn* P)
{
	return static_cast<const APawn*>(P->GetClass()->GetDefaultObject());
}

// An angle in rotation units wrapped into -32767..32768.
INT Wrapped(INT A)
{
	// The mask gives 0..65535, and anything past half a turn has a full turn taken off: 40000
	// becomes -25536, while exactly 32768 stays positive.
	INT W = INT(DWORD(A) & 65535u);
	if (W > 32768)
		W -= 65536;
	return W;
}

INT Mod65536(INT A)
{
	return INT(DWORD(A) & 65535u);
}

// A follow step toward d: d x DeltaSeconds x Rate truncated, at least one
// unit in d's direction.
INT FollowStep(INT D, FLOAT DeltaSeconds, FLOAT Rate)
{
	// With 0.01 seconds and a rate of 15, a difference of 1000 moves 150 units, while 3 gives 0.45
	// and truncates to 0. The one-unit minimum keeps the follow from stalling short of its target.
	// A difference of 0 would step by -1, so callers test for that first.
	INT Step = appTrunc(FLOAT(D) * DeltaSeconds * Rate);
	if (Step == 0)
		Step = D > 0 ? 1 : -1;
	return Step;
}

FLOAT HorizontalSpeedSquared(const FVector& V)
{
	return V.X * V.X + V.Y * V.Y;
}
} // namespace

// The result indexes the four-entry animation arrays: 0 forward, 1 backward, 2 and 3 the two
// sides. Only horizontal velocity counts, and 0.82 is the cosine of about 35 degrees, so travel
// within 35 degrees of the facing axis is forward. A pawn with no horizontal speed answers 0.
INT APawn::Get4WayDirection()
{
	if (std::fabs(Velocity.X) < 0.0001f && std::fabs(Velocity.Y) < 0.0001f)
		return 0;
	FVector V(Velocity.X, Velocity.Y, 0.f);
	const FLOAT S = V.SizeSquared();
	if (S >= 1e-8f)
		V = V * (1.f / appSqrt(S));
	const FCoords Axes = GMath.UnitCoords / Rotation;
	const FLOAT Forward = Axes.XAxis | V;
	if (Forward > 0.82f)
		return 0;
	if (Forward < -0.82f)
		return 1;
	return (Axes.YAxis | V) > 0.f ? 3 : 2;
}

void APawn::UpdateMovementAnimation(FLOAT DeltaSeconds)
{
	guard(APawn::UpdateMovementAnimation);
	if ((Level && Level->NetMode == NM_DedicatedServer) || bPlayedDeath)
		return;
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	// A pawn not drawn for over a second skips the work. Its legs are snapped to the body so that
	// no old turn is played out when it is seen again.
	if (Now - LastDrawnTime > 1.f)
	{
		bTurningInPlace = 0;
		bStandingStill = 0;
		LegYaw = Rotation.Yaw;
		return;
	}
	if (!Mesh || !Mesh->MeshGetInstance(this))
		return;
	// The eye height restarts from the class default on each update because the swimming and air
	// branches scale it in place; without this it would shrink by 0.7 every time.
	BaseEyeHeight = Defaults(this)->BaseEyeHeight;
	if (bIsIdle && Physics != LastAnimPhysics)
		bWaitForAnim = 0;
	// While a one-shot holds channel 0 no loop is chosen. The update that finds it finished only
	// clears the flag, and the next one picks the new animation.
	if (bWaitForAnim)
	{
		if (!IsAnimating(0))
			bWaitForAnim = 0;
	}
	else if (Physics == PHYS_Swimming)
	{
		BaseEyeHeight *= 0.7f;
		UpdateSwimming();
	}
	else if (Physics == PHYS_Falling || Physics == PHYS_Flying)
	{
		BaseEyeHeight *= 0.7f;
		UpdateInAir();
	}
	else if (Physics == PHYS_Walking || Physics == PHYS_Ladder)
		UpdateOnGround();
	if (Physics != PHYS_Walking)
		bIsIdle = 0;
	// Saved after the branches above, which compare the previous mode with the current one to
	// detect landings and takeoffs.
	LastAnimPhysics = Physics;
	LastAnimVelocity = Velocity;
	if (bTwistLook)
		UpdateTwistLook(DeltaSeconds);
	unguard;
}

void APawn::UpdateOnGround()
{
	if (LastAnimPhysics == PHYS_Falling || LastAnimPhysics == PHYS_Flying)
	{
		PlayLand();
		return;
	}
	// 2500 is a speed of 50 squared. Vertical speed is included, so a pawn climbing a ladder
	// counts as moving.
	if (Velocity.SizeSquared() < 2500.f)
	{
		// The idle is chosen again only after movement, during a turn in place or when the crouch
		// changes. Otherwise IdleStartTime is left to age, and NotifyAnimEnd calls PlayIdle, which
		// can move on to the late idle after 5 seconds.
		if (!(bIsIdle && !bTurningInPlace && bIdleWasCrouched == bIsCrouched))
		{
			IdleStartTime = Level ? Level->TimeSeconds : 0.f;
			PlayIdle();
		}
		bIdleWasCrouched = bIsCrouched;
		bIsIdle = 1;
		return;
	}
	if (bIsIdle)
		bWaitForAnim = 0;
	PlayRunning();
	bIsIdle = 0;
}

void APawn::PlayIdle()
{
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	if (bTurningInPlace)
	{
		const FName Anim = TurnDirection == 1 ? (bIsCrouched ? CrouchedTurnRightAnim : TurnInPlaceRightAnim)
		                                      : (bIsCrouched ? CrouchedTurnLeftAnim : TurnInPlaceLeftAnim);
		PlayAnim(0, Anim, 1.f, 0.1f, 1);
	}
	else if (bIsCrouched)
		PlayAnim(0, CrouchedIdleAnim, 1.f, 0.1f, 1);
	else if (bIsTyping)
		PlayAnim(0, TypingIdleAnim, 1.f, 0.2f, 1);
	else if (Now - IdleStartTime < 5.f && EarlyIdleAnim != NAME_None)
		PlayAnim(0, EarlyIdleAnim, 1.f, 0.25f, 1);
	else
		PlayAnim(0, LateIdleAnim, 1.f, 0.25f, 1);
}

// A pawn whose class allows no speed plays at the sequence's own rate.
void APawn::PlayRunning()
{
	const INT D = Get4WayDirection();
	FLOAT MaxSpeed = 1.1f * Defaults(this)->GroundSpeed;
	FName Anim;
	if (bIsCrouched)
	{
		Anim = CrouchedMoveAnims[D];
		MaxSpeed *= WalkingSpeedFraction;
	}
	else if (bIsWalking)
	{
		Anim = WalkingAnims[D];
		MaxSpeed *= WalkingSpeedFraction;
	}
	else
		Anim = RunAnims[D];
	// The cycle speed follows the real speed. With a default GroundSpeed of 400 the divisor is
	// 440, so running at 400 plays at about 0.91.
	const FLOAT Rate = MaxSpeed > 0.f ? Velocity.Size() / MaxSpeed : 1.f;
	PlayAnim(0, Anim, Rate, 0.1f, 1);
	LastRunDirection = D;
}

// The landing plays once and holds channel 0 through bWaitForAnim. A crouched pawn plays none, and
// its normal loop resumes on the next update.
void APawn::PlayLand()
{
	if (bIsCrouched)
		return;
	PlayAnim(0, LandingAnims[Get4WayDirection()], 1.f, 0.1f, 0);
	bWaitForAnim = 1;
}

void APawn::UpdateInAir()
{
	const FLOAT Horizontal = HorizontalSpeedSquared(Velocity);
	// The threshold lies halfway between GroundSpeed and GroundSpeed times the factor: 400 with a
	// factor of 1.5 gives 500. It is tested only on the first airborne update after walking.
	const FLOAT Takeoff = 0.5f * GroundSpeed * (1.f + FastTakeoffSpeedFactor);
	const UBOOL bFast = LastAnimPhysics == PHYS_Walking && Horizontal > Takeoff * Takeoff;
	const UBOOL bRising = Velocity.Z >= 0.f;
	FName Anim;
	if (Horizontal >= 20000.f)
	{
		const INT D = Get4WayDirection();
		if (bFast)
		{
			Anim = FastTakeoffAnims[D];
			bWaitForAnim = 1;
		}
		else
			Anim = bRising ? RisingAnims[D] : FallingAnims[D];
	}
	else
		Anim = bRising ? RisingStillAnim : FallingStillAnim;
	UMeshInstance* I = Mesh ? Mesh->MeshGetInstance(this) : nullptr;
	// This runs on every airborne update, so a sequence already on channel 0 is left to play on.
	if (I && I->GetActiveAnimSequence(0) == Anim)
		return;
	const APhysicsVolume* V = PhysicsVolume;
	const FLOAT Normal = V ? static_cast<const APhysicsVolume*>(V->GetClass()->GetDefaultObject())->Gravity.Z : 0.f;
	// Downward gravity is negative, so greater means weaker. If the class default were -1000, a
	// volume at -500 would pass the -800 limit and play at half rate.
	if (V && V->Gravity.Z > 0.8f * Normal)
		PlayAnim(0, Anim, 0.5f, 0.2f, 0);
	else
		PlayAnim(0, Anim, 1.f, 0.1f, 0);
}

void APawn::UpdateSwimming()
{
	const FName Anim =
	    HorizontalSpeedSquared(Velocity) < 2500.f ? SwimmingIdleAnim : SwimmingAnims[Get4WayDirection()];
	PlayAnim(0, Anim, 1.f, 0.1f, 1);
}

// SmoothViewYaw chases the pawn's yaw and LegYaw trails behind it; the gap between them is the
// twist handed to SetTwistLook.
void APawn::UpdateTwistLook(FLOAT DeltaSeconds)
{
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	if (!bTwistLook || Now - LastDrawnTime > 0.5f)
	{
		bTurningInPlace = 0;
		bStandingStill = 0;
		SmoothViewPitch = ViewPitch;
		LegYaw = SmoothViewYaw = Rotation.Yaw;
		return;
	}
	// Wrapping picks the short way round: from 65000 to 500 is +1036, not -64500.
	INT D = Wrapped(Rotation.Yaw - SmoothViewYaw);
	if (D != 0)
		SmoothViewYaw = Mod65536(SmoothViewYaw + FollowStep(D, DeltaSeconds, 15.f));
	INT Twist = Wrapped(SmoothViewYaw - LegYaw);
	if (Physics == PHYS_Walking && HorizontalSpeedSquared(Velocity) < 1000.f)
	{
		if (!bStandingStill)
		{
			bStandingStill = 1;
			LegYaw = SmoothViewYaw = Rotation.Yaw;
			Twist = 0;
		}
	}
	else if (bStandingStill)
	{
		// Setting off with twisted legs is handled as a turn, so the legs unwind over several
		// updates instead of snapping.
		bStandingStill = 0;
		bTurningInPlace = 1;
	}
	if (bTurningInPlace)
	{
		// The legs lag by at most 12000 units, about 66 degrees, and catch up at a quarter turn
		// per second until within 2048, about 11 degrees.
		if (Twist > 12000)
		{
			LegYaw = SmoothViewYaw - 12000;
			Twist = 12000;
		}
		else if (Twist > 2048)
			LegYaw += appTrunc(DeltaSeconds * 16384.f);
		else if (Twist < -12000)
		{
			LegYaw = SmoothViewYaw + 12000;
			Twist = -12000;
		}
		else if (Twist < -2048)
			LegYaw -= appTrunc(DeltaSeconds * 16384.f);
		else
		{
			bTurningInPlace = 0;
			if (!bStandingStill)
				Twist = 0;
		}
		LegYaw = Mod65536(LegYaw);
	}
	else if (bStandingStill)
	{
		// A standing pawn starts turning past 10923 units, a sixth of a turn. As the turn ends
		// only within 2048, small view movements do not switch it on and off.
		if (Twist > 10923)
		{
			bTurningInPlace = 1;
			TurnDirection = 1;
		}
		else if (Twist < -10923)
		{
			bTurningInPlace = 1;
			TurnDirection = -1;
		}
	}
	else
		Twist = 0;
	const INT Target = INT(ViewPitch) * 256;
	D = Wrapped(Target - SmoothViewPitch);
	if (D != 0)
		SmoothViewPitch = Mod65536(SmoothViewPitch + FollowStep(D, DeltaSeconds, 5.f));
	SetTwistLook(Twist, Wrapped(SmoothViewPitch));
}

void APawn::SetTwistLook(INT Twist, INT Pitch)
{
	if (!bTwistLook || !Mesh)
		return;
	UMeshInstance* I = Mesh->MeshGetInstance(this);
	// When the twist equals SmoothViewYaw minus LegYaw, this yaw reduces to LegYaw minus
	// Rotation.Yaw, which points the root along LegYaw. The three spine bones then share the
	// twist: 9000 gives each -3000.
	I->SetBoneRotation(RootBone, FRotator(0, SmoothViewYaw - Twist - Rotation.Yaw, 0), 0, 1.f);
	USkeletalMeshInstance* S = I->GetUSkeletalMeshInstance();
	if (!S)
		return;
	for (INT i = 0; i < 3; i++)
		S->SetBoneDirection(SpineBones[i], FRotator(0, -Twist / 3, Pitch / 4), FVector(0, 0, 0), 1.f, 0);
}

// Works over repeated calls on channels First up to but not including End. While any alpha is
// above zero a call only fades; a call that finds them all at zero stops and rewinds them.
void APawn::ZeroMovementAlpha(INT First, INT End, FLOAT Step)
{
	USkeletalMeshInstance* S = Mesh ? Mesh->MeshGetInstance(this)->GetUSkeletalMeshInstance() : nullptr;
	if (!S || First >= End)
		return;
	UBOOL bAllZero = 1;
	for (INT c = First; c < End; c++)
		if (S->GetBlendAlpha(c) > 0.f)
		{
			S->UpdateBlendAlpha(c, 0.f, Step);
			bAllZero = 0;
		}
	if (bAllZero)
		for (INT c = First; c < End; c++)
		{
			S->ForceAnimRate(c, 0.f);
			S->SetAnimFrame(c, 0.f, 0);
		}
}

void APawn::NotifyAnimEnd(INT Channel)
{
	guard(APawn::NotifyAnimEnd);
	if (Mesh)
	{
		// AnimAction is cleared when its own sequence ends, or when channel 0 ends and channel 1
		// is not playing it either.
		if (AnimAction != NAME_None)
		{
			UMeshInstance* I = Mesh->MeshGetInstance(this);
			if (AnimAction == I->GetActiveAnimSequence(Channel))
				AnimAction = NAME_None;
			else if (Channel == 0 && AnimAction != I->GetActiveAnimSequence(1))
				AnimAction = NAME_None;
		}
		if (Channel == 0)
		{
			bWaitForAnim = 0;
			if (bAnimateMovement && !(Level && Level->NetMode == NM_DedicatedServer) && bIsIdle && !bPlayedDeath)
				PlayIdle();
		}
	}
	AActorEvents::AnimEnd_Parms Parms{Channel};
	// At most one object gets the event: the controller if it has no state frame or its probe
	// allows it, otherwise the pawn under the same test.
	if (Controller && (!Controller->GetStateFrame() || ZrProbeAllows(Controller, ENGINE_AnimEnd)))
		appSendActorEvent(Controller, ENGINE_AnimEnd, &Parms, 0);
	else if (!GetStateFrame() || ZrProbeAllows(this, ENGINE_AnimEnd))
		appSendActorEvent(this, ENGINE_AnimEnd, &Parms, 0);
	unguard;
}

void APawn::execGet4WayDirection(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<INT*>(Result) = Get4WayDirection();
}

void APawn::execSetTwistLook(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Twist);
	P_GET_INT(Pitch);
	P_FINISH;
	SetTwistLook(Twist, Pitch);
}
