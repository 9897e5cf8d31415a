// The pawn's small queries (player, speed, vehicles, volumes, network
// priority, ambient volume) and crouching.
#include "ZrPhysicsHelpers.h"
#include "ZrCollisionHash.h"

/*-----------------------------------------------------------------------------
    Queries.
-----------------------------------------------------------------------------*/

UBOOL APawn::IsPlayer()
{
	return Controller && Controller->bIsPlayer;
}

// Every mode other than flying and swimming, falling included, uses GroundSpeed.
FLOAT APawn::GetMaxSpeed()
{
	if (Physics == PHYS_Flying)
		return AirSpeed;
	if (Physics == PHYS_Swimming)
		return WaterSpeed;
	return GroundSpeed;
}

// True when one pawn is the direct base of the other; two pawns standing on a common third do not
// count.
UBOOL APawn::SharingVehicleWith(APawn* Other)
{
	return Other && (Other == Base || Other->Base == this);
}

UBOOL APawn::DelayScriptReplication(FLOAT T)
{
	return Level && T != Level->TimeSeconds;
}

namespace
{
// A volume with zero or negative DamagePerSec does not hurt, nor does one whose damage type the
// pawn is immune to.
UBOOL VolumeHurts(const APhysicsVolume* V, const APawn* P)
{
	return V->bPainCausing && V->DamageType != P->ImmuneDamageType && V->DamagePerSec > 0.f;
}
} // namespace

UBOOL APawn::HurtByVolume(AActor* Other)
{
	guard(APawn::HurtByVolume);
	if (!Other)
		return 0;
	// A known physics volume settles the answer alone, even if a touched volume would hurt. The
	// touching list is used only when there is none.
	if (Other->PhysicsVolume)
		return VolumeHurts(Other->PhysicsVolume, this);
	for (INT i = 0; i < Other->TouchingActors.Num(); i++)
		if (APhysicsVolume* V = Cast<APhysicsVolume>(Other->TouchingActors(i)))
			if (VolumeHurts(V, this))
				return 1;
	return 0;
	unguard;
}

AVehicle* APawn::GetVehicleBase()
{
	APawn* P = Base ? Base->GetAPawn() : nullptr;
	return P ? Cast<AVehicle>(P) : nullptr;
}

FLOAT APawn::GetNetPriority(FVector& ViewPos, FVector& ViewDir, AActor* Viewer, FLOAT Time, FLOAT Lag)
{
	guard(APawn::GetNetPriority);
	// A ground speed of 0 from content drops the distance term.
	if (Controller && Controller->bIsPlayer && Viewer && Physics == PHYS_Walking && !Viewer->bNetOwner &&
	    Viewer->bHidden == bHidden && GroundSpeed > 0.f)
	{
		// Half the lag. With Time 0.1 and Lag 0.2 the viewer is projected 0.2 seconds ahead and
		// the pawn 0.1.
		const FLOAT H = Lag * 0.5f;
		const FVector ViewerAt = Viewer->Location + Viewer->Velocity * (Time + H);
		const FVector PawnAt = Location + Velocity * H;
		FLOAT Q = (ViewerAt - PawnAt).SizeSquared();
		// A negative dot product means the pawn is behind the view, which cuts the distance term
		// to a fifth.
		if ((ViewDir | (Location - ViewPos)) < 0.f)
			Q *= 0.2f;
		// Q is a squared distance: 100 units at GroundSpeed 400 with Time 0.1 give 0.05 + 50, or
		// 0.05 + 10 from behind. Time is overwritten only after the projection above has used it.
		Time = Time * 0.5f + 2.f * Q / GroundSpeed;
	}
	return NetPriority * Time;
	unguard;
}

FLOAT APawn::GetAmbientVolume(FLOAT Attenuation)
{
	if (bFixedAmbientVolume)
		return AActor::GetAmbientVolume(Attenuation);
	// Attenuation plays no part here: a SoundVolume of 200 with a scaling of 1 gives 0.25.
	return AmbientSoundScaling * FLOAT(SoundVolume) * 0.00125f;
}

/*-----------------------------------------------------------------------------
    Crouching.
-----------------------------------------------------------------------------*/

namespace
{
// Whether an actor other than the pawn that blocks it overlaps the pawn at
// Where (the pawn's current cylinder).
UBOOL CrouchBlocked(APawn* P, const FVector& Where)
{
	if (!P->XLevel || !P->XLevel->CollisionHash)
		return 0;
	UBOOL bBlocked = 0;
	// The hit list lives on GMem, so it must be read before the Pop; the loop breaks rather than
	// returns so that the Pop is reached.
	FMemStackMark Mark(GMem);
	for (FCheckResult* R = P->XLevel->CollisionHash->ActorEncroachmentCheck(GMem, P, Where, P->Rotation, 0x13, 0); R;
	     R = R->Next)
		if (R->Actor && R->Actor != P && P->IsBlockedBy(R->Actor))
		{
			bBlocked = 1;
			break;
		}
	Mark.Pop();
	return bBlocked;
}
} // namespace

// Shrinks the cylinder and lowers its centre by the lost height, so the bottom stays put: from 78
// to 40 the centre drops 38, and Z - 78 equals (Z - 38) - 40. A client simulation changes only
// size and location, without the flag or event.
void APawn::Crouch(INT bClientSimulation)
{
	guard(APawn::Crouch);
	if (CollisionHeight == CrouchHeight && CollisionRadius == CrouchRadius)
		return;
	const FLOAT OldRadius = CollisionRadius;
	const FLOAT OldHeight = CollisionHeight;
	const APawn* Defaults = static_cast<APawn*>(GetClass()->GetDefaultObject());
	SetCollisionSize(CrouchRadius, CrouchHeight);
	const FLOAT HeightAdjust = OldHeight - CrouchHeight;
	// Only a crouched size larger in some dimension can hit something new. CrouchBlocked tests the
	// current cylinder, so the new size is set before the call and undone on failure.
	if (!bClientSimulation && (CrouchRadius > OldRadius || CrouchHeight > OldHeight) &&
	    CrouchBlocked(this, Location - FVector(0, 0, HeightAdjust)))
	{
		PrePivot = Defaults->PrePivot;
		SetCollisionSize(OldRadius, OldHeight);
		return;
	}
	if (XLevel)
		XLevel->FarMoveActor(this, Location - FVector(0, 0, HeightAdjust), bClientSimulation, 0, 1);
	if (!bClientSimulation)
	{
		// Lifts the drawn model by as much as the centre dropped, so it does not sink with
		// Location.
		PrePivot = FVector(Defaults->PrePivot) + FVector(0, 0, HeightAdjust);
		bRepDirty = 1;
		bIsCrouched = 1;
		APawnEvents::StartCrouch_Parms Parms{HeightAdjust};
		appSendActorEvent(this, ENGINE_StartCrouch, &Parms, 1);
	}
	unguard;
}

void APawn::UnCrouch(INT bClientSimulation)
{
	guard(APawn::UnCrouch);
	const APawn* Defaults = static_cast<APawn*>(GetClass()->GetDefaultObject());
	// Must be taken before the resize; afterwards the difference would be zero.
	const FLOAT HeightAdjust = Defaults->CollisionHeight - CollisionHeight;
	SetCollisionSize(Defaults->CollisionRadius, Defaults->CollisionHeight);
	if (!bClientSimulation && CrouchBlocked(this, Location + FVector(0, 0, HeightAdjust)))
	{
		SetCollisionSize(CrouchRadius, CrouchHeight);
		return;
	}
	// Standing up needs the move to succeed. On failure the crouched size returns, and bIsCrouched
	// and PrePivot are still untouched.
	if (!XLevel || !XLevel->FarMoveActor(this, Location + FVector(0, 0, HeightAdjust), bClientSimulation, 0, 1))
	{
		SetCollisionSize(CrouchRadius, CrouchHeight);
		return;
	}
	if (!bClientSimulation)
	{
		PrePivot = Defaults->PrePivot;
		bRepDirty = 1;
		// Cleared before the event, so script handling EndCrouch already sees the pawn standing.
		bIsCrouched = 0;
		APawnEvents::EndCrouch_Parms Parms{HeightAdjust};
		appSendActorEvent(this, ENGINE_EndCrouch, &Parms, 1);
	}
	unguard;
}

void APawn::execForceCrouch(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	// Passing 0 takes the full path, with the overlap test, the flag and the StartCrouch event.
	Crouch(0);
}
