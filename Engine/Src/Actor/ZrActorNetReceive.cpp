// Received replicated values: the actor channel writes a bunch's values
// straight into the actor between PreNetReceive and PostNetReceive; these
// apply what cannot take effect by being written (a move through the level,
// a new collision size in the hash, a base, an animation, a skin).
//
// The saved values live in one set of slots: the channel never has two
// actors between the two calls. Values from the peer that are not finite
// (locations, sizes, scales) are not applied: the actor keeps what it had,
// with one warning per actor.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrMover.h"
#include "ZrNet.h"

#include <cmath>

namespace
{
// Applies what a bunch wrote straight into an actor by way of the functions that carry the side
// effects. PreNetReceive records the old values in GSaved and takes the actor out of the collision
// hash; after the bunch, AActor::PostNetReceive swaps most fields with their slots, so the actor
// is back in its old state and GSaved holds the received one. It then files the actor again and
// applies each difference in a fixed order. Overrides add slots of their own, and APawn prepares
// its packed position and driving state before that swap.
struct FSavedNet
{
	FVector Location;
	FRotator Rotation;
	FVector RelativeLocation;
	FRotator RelativeRotation;
	// The slots that PostNetReceive swaps change meaning halfway: the old value before the swap,
	// the received one after it.
	AActor* Base;
	UBOOL bCollideActors;
	FLOAT Radius;
	FLOAT Height;
	// The animation slots are not swapped. SimAnim keeps the received values and these stay the
	// old ones for comparison.
	FName AnimSequence;
	UBOOL bAnimLoop;
	BYTE AnimRate;
	FLOAT DrawScale;
	FVector DrawScale3D;
	BYTE DrawType;
	UMaterial* RepSkin;
	// Not swapped either: this is the old mode throughout, while the actor's Physics already holds
	// the received one.
	BYTE Physics;
	UBOOL bClientTrigger;
	// The slots from here on belong to the subclasses. They keep the old values, and each is
	// filled only by the class that compares it.
	FPackedPosition PawnPosition;
	FName AnimAction;
	FLOAT HeadScale;
	AVehicle* DrivenVehicle;
	FLOAT Gravity;
	FVector SimInterpolate;
};
// Valid only from an actor's PreNetReceive to the end of its PostNetReceive; the next actor
// overwrites it.
FSavedNet GSaved;

// The last actor warned about non-finite values (one warning per actor).
AActor* GWarnedNonFinite = nullptr;

UBOOL Finite(FLOAT V)
{
	return std::isfinite(V);
}
UBOOL Finite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

void WarnNonFinite(AActor* Actor, const TCHAR* What)
{
	// Only the latest actor is remembered: more bad values for the same one stay silent, while
	// another actor in between lets it be logged again.
	if (GWarnedNonFinite == Actor)
		return;
	GWarnedNonFinite = Actor;
	GLog->Logf(NAME_Warning, TEXT("Received a value that is not finite for %s of %s: ignored"), What,
	           Actor->GetName());
}

// A received value that is not finite gives way to the actor's own.
template <class T, class U> void KeepFinite(AActor* Actor, T& Received, const U& Current, const TCHAR* What)
{
	// Replacing the received value with the current one makes the later comparison find no change,
	// so nothing is applied. A radius slot that is not a number, on an actor of radius 34, becomes
	// 34 and SetCollisionSize is not called.
	if (!Finite(Received))
	{
		WarnNonFinite(Actor, What);
		Received = Current;
	}
}

// Swaps a field with its slot (the fields are the members' storage types).
template <class F, class S> void SwapSlot(F& Field, S& Slot)
{
	S Held = Field;
	Field = Slot;
	Slot = Held;
}

UBOOL SamePosition(const FPackedPosition& A, const FPackedPosition& B)
{
	// The velocity counts as well, so a pawn that changes speed on the same spot still has its
	// position unpacked.
	return A.LocX == B.LocX && A.LocY == B.LocY && A.LocZ == B.LocZ && A.Pitch == B.Pitch && A.Yaw == B.Yaw &&
	       A.Roll == B.Roll && A.VelX == B.VelX && A.VelY == B.VelY && A.VelZ == B.VelZ;
}

UBOOL SameRotator(const FRotator& A, const FRotator& B)
{
	return A.Pitch == B.Pitch && A.Yaw == B.Yaw && A.Roll == B.Roll;
}

FCollisionHashBase* HashOf(AActor* Actor)
{
	// Null without a level, and also when the level has no hash, so callers test the result before
	// use.
	return Actor->XLevel ? Actor->XLevel->CollisionHash : nullptr;
}
} // namespace

/*-----------------------------------------------------------------------------
    Saving.
-----------------------------------------------------------------------------*/

void AActor::PreNetReceive()
{
	guard(AActor::PreNetReceive);
	GSaved.Location = Location;
	GSaved.Rotation = Rotation;
	GSaved.RelativeLocation = RelativeLocation;
	GSaved.RelativeRotation = RelativeRotation;
	GSaved.Base = Base;
	GSaved.bCollideActors = bCollideActors;
	GSaved.Radius = CollisionRadius;
	GSaved.Height = CollisionHeight;
	GSaved.AnimSequence = SimAnim.AnimSequence;
	GSaved.bAnimLoop = SimAnim.bAnimLoop;
	GSaved.AnimRate = SimAnim.AnimRate;
	GSaved.DrawScale = DrawScale;
	GSaved.DrawScale3D = DrawScale3D;
	GSaved.DrawType = DrawType;
	GSaved.RepSkin = RepSkin;
	GSaved.Physics = Physics;
	GSaved.bClientTrigger = bClientTrigger;
	// This has to happen before the bunch is read, while the location and size are still those the
	// actor was filed with.
	if (bCollideActors && HashOf(this))
		HashOf(this)->RemoveActor(this);
	unguard;
}

void APawn::PreNetReceive()
{
	guard(APawn::PreNetReceive);
	// The pawn's slots are separate from the base ones; the call below is still needed, as it
	// fills the rest and leaves the hash.
	GSaved.PawnPosition = PawnPosition;
	GSaved.AnimAction = AnimAction;
	GSaved.HeadScale = HeadScale;
	GSaved.DrivenVehicle = DrivenVehicle;
	AActor::PreNetReceive();
	unguard;
}

void ALevelInfo::PreNetReceive()
{
	guard(ALevelInfo::PreNetReceive);
	GSaved.Gravity = DefaultGravity;
	AActor::PreNetReceive();
	unguard;
}

void AMover::PreNetReceive()
{
	guard(AMover::PreNetReceive);
	GSaved.SimInterpolate = SimInterpolate;
	AActor::PreNetReceive();
	unguard;
}

/*-----------------------------------------------------------------------------
    Applying.
-----------------------------------------------------------------------------*/

void AActor::PostNetReceive()
{
	guard(AActor::PostNetReceive);
	// 1. The actor gets its old values back; the slots hold the received.
	SwapSlot(Location, GSaved.Location);
	SwapSlot(Rotation, GSaved.Rotation);
	SwapSlot(RelativeLocation, GSaved.RelativeLocation);
	SwapSlot(RelativeRotation, GSaved.RelativeRotation);
	SwapSlot(Base, GSaved.Base);
	{
		const UBOOL Received = bCollideActors;
		// The old flag is back before step 2 tests it, so an actor taken out by PreNetReceive is
		// filed again with its old place and size. A received change goes through SetCollision
		// later.
		bCollideActors = GSaved.bCollideActors;
		GSaved.bCollideActors = Received;
	}
	SwapSlot(CollisionRadius, GSaved.Radius);
	SwapSlot(CollisionHeight, GSaved.Height);
	SwapSlot(DrawScale, GSaved.DrawScale);
	SwapSlot(DrawScale3D, GSaved.DrawScale3D);
	SwapSlot(DrawType, GSaved.DrawType);
	SwapSlot(RepSkin, GSaved.RepSkin);
	// These run after the swap, when the actor's own fields are the old, usable values to fall
	// back on.
	KeepFinite(this, GSaved.Location, Location, TEXT("Location"));
	KeepFinite(this, GSaved.RelativeLocation, RelativeLocation, TEXT("RelativeLocation"));
	KeepFinite(this, GSaved.Radius, CollisionRadius, TEXT("CollisionRadius"));
	KeepFinite(this, GSaved.Height, CollisionHeight, TEXT("CollisionHeight"));
	KeepFinite(this, GSaved.DrawScale, DrawScale, TEXT("DrawScale"));
	KeepFinite(this, GSaved.DrawScale3D, DrawScale3D, TEXT("DrawScale3D"));

	// 2.
	if (bCollideActors && HashOf(this))
		HashOf(this)->AddActor(this);

	// 3. Only a new sequence, rate or loop starts an animation.
	if (Mesh && (SimAnim.AnimSequence != GSaved.AnimSequence || SimAnim.AnimRate != GSaved.AnimRate ||
	             (SimAnim.bAnimLoop != 0) != (GSaved.bAnimLoop != 0)))
		PlayReplicatedAnim();

	// 4, 5.
	if (GSaved.Radius != CollisionRadius || GSaved.Height != CollisionHeight)
		SetCollisionSize(GSaved.Radius, GSaved.Height);
	// Comes after the size change, so an actor that starts colliding looks for touches with its
	// new cylinder. The blocking flag is passed as it stands in the actor.
	if ((GSaved.bCollideActors != 0) != (bCollideActors != 0))
		SetCollision(GSaved.bCollideActors, bBlockActors);

	// 6, 7.
	if (GSaved.Location != Location)
		PostNetReceiveLocation();
	// The rotation is applied after the location, as a move of zero length that only turns the
	// actor.
	if (!SameRotator(GSaved.Rotation, Rotation) && XLevel)
	{
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, FVector(0, 0, 0), GSaved.Rotation, Hit, 0, 0, 0, 1);
	}

	// 8.
	if (GSaved.DrawScale != DrawScale)
		SetDrawScale(GSaved.DrawScale);
	if (GSaved.DrawScale3D != DrawScale3D)
		SetDrawScale3D(GSaved.DrawScale3D);
	if (GSaved.DrawType != DrawType)
		SetDrawType(GSaved.DrawType);

	// 9. Into or out of rigid-body physics goes through setPhysics.
	if (Physics != GSaved.Physics &&
	    (Physics == PHYS_Karma || Physics == PHYS_KarmaRagDoll || GSaved.Physics == PHYS_Karma ||
	     GSaved.Physics == PHYS_KarmaRagDoll))
	{
		// The bunch has already written the new mode. The old one is put back first so that
		// setPhysics sees a real change and can leave or enter rigid-body physics. Changes between
		// other modes stay as written.
		const BYTE NewPhysics = Physics;
		Physics = GSaved.Physics;
		setPhysics(NewPhysics, nullptr, FVector(0, 0, 1));
	}

	// 10. A new base.
	UBOOL bBaseChanged = 0;
	if (GSaved.Base != Base)
	{
		bBaseChanged = 1;
		if (GSaved.Base)
		{
			// Both sides are told of the contact before the attachment is made. A base that became
			// null sends no bump.
			AActorEvents::Bump_Parms P1;
			P1.Other = GSaved.Base;
			appSendActorEvent(this, NAME_Bump, &P1, 1);
			AActorEvents::Bump_Parms P2;
			P2.Other = this;
			appSendActorEvent(GSaved.Base, NAME_Bump, &P2, 1);
		}
		// Noted before SetBase, which can alter the relative values. One that the bunch left
		// unchanged takes the actor's value after the call, so step 11 does not bring back an
		// offset that belonged to the old base.
		const UBOOL bRelLocChanged = GSaved.RelativeLocation != RelativeLocation;
		const UBOOL bRelRotChanged = !SameRotator(GSaved.RelativeRotation, RelativeRotation);
		SetBase(GSaved.Base, FVector(0, 0, 1), 1);
		if (!bRelLocChanged)
			GSaved.RelativeLocation = RelativeLocation;
		if (!bRelRotChanged)
			GSaved.RelativeRotation = RelativeRotation;
	}

	// 11. Attachment.
	if (Base && !Base->bWorldGeometry)
	{
		// (bBoneAttachIgnoresOffset applies to skeletal bases only; there
		// are no skeletal meshes in this build.)
		if (AttachmentBone != NAME_None)
		{
			// An actor on a bone only stores the offsets; no move is made here.
			RelativeLocation = GSaved.RelativeLocation;
			RelativeRotation = GSaved.RelativeRotation;
		}
		else if (!bRigidAttach && XLevel)
		{
			// The offset is added in world axes without turning it by the base: a base at (100, 0,
			// 0) and an offset of (0, 0, 50) put the actor at (100, 0, 50). A changed base forces
			// the move even when the offset is the same.
			if (bBaseChanged || GSaved.RelativeLocation != RelativeLocation)
			{
				XLevel->FarMoveActor(this, Base->Location + GSaved.RelativeLocation, 0, 1, 1);
				RelativeLocation = GSaved.RelativeLocation;
			}
			// Base is tested again because the move above may have detached the actor.
			if ((bBaseChanged || !SameRotator(GSaved.RelativeRotation, RelativeRotation)) && Base)
			{
				FCheckResult Hit(1.f);
				XLevel->MoveActor(this, FVector(0, 0, 0), appAfterBaseRotation(Base->Rotation, GSaved.RelativeRotation),
				                  Hit, 0, 0, 0, 1);
			}
		}
	}

	// 12.
	bTeleportMoved = 0;

	// 13. Skin.
	if (GSaved.RepSkin != RepSkin)
	{
		// Only the first skin is replaced, which also allows a null to clear it. An empty array
		// grows only for a skin that is not null.
		if (Skins.Num())
			Skins(0) = GSaved.RepSkin;
		else if (GSaved.RepSkin)
			Skins.AddItem(GSaved.RepSkin);
		RepSkin = GSaved.RepSkin;
	}

	// 14, 15.
	if (bNotifyNetReceive)
		appSendActorEvent(this, NAME_PostNetReceive, nullptr, 1);
	// The value itself does not matter, only that it differs: a change from 1 to 0 sends the event
	// just as 0 to 1 does.
	if ((bClientTrigger != 0) != (GSaved.bClientTrigger != 0))
		appSendActorEvent(this, ENGINE_ClientTrigger, nullptr, 0);
	unguard;
}

void AActor::PostNetReceiveLocation()
{
	guard(AActor::PostNetReceiveLocation);
	// Must be called after the swap in PostNetReceive, since only then does the slot hold the
	// received location.
	if (XLevel)
		XLevel->FarMoveActor(this, GSaved.Location, 0, 1, 1);
	unguard;
}

void APawn::PostNetReceiveLocation()
{
	guard(APawn::PostNetReceiveLocation);
	// Only simulated proxies outside rigid-body physics are smoothed; the rest jump straight to
	// the received place.
	if (Physics == PHYS_Karma || Role != ROLE_SimulatedProxy || !XLevel)
	{
		AActor::PostNetReceiveLocation();
		return;
	}
	FVector NewLocation = GSaved.Location;
	FCheckResult Hit(1.f);
	if (XLevel->EncroachingWorldGeometry(Hit, NewLocation, FVector(CollisionRadius, CollisionRadius, CollisionHeight),
	                                     0, Level))
	{
		// Stuck in a wall: shrink once, no smoothing.
		AActor* Defaults = reinterpret_cast<AActor*>(GetClass()->GetDefaults());
		// The test against the class default keeps the shrinking from adding up: once the radius
		// is one less, later receives leave it alone.
		if (Defaults && CollisionRadius == Defaults->CollisionRadius)
			SetCollisionSize(CollisionRadius - 1.f, CollisionHeight - 1.f);
		bSimGravitySuspended = 1;
	}
	else if (!Velocity.IsZero())
	{
		// A moving pawn is placed two units higher and has its simulated gravity turned on; one at
		// rest has it suspended, and so skips the smoothing below.
		NewLocation.Z += 2.f;
		bSimGravitySuspended = 0;
	}
	else
		bSimGravitySuspended = 1;
	const FVector Old = Location;
	XLevel->FarMoveActor(this, NewLocation, 0, 1, 1);
	if (!bSimGravitySuspended)
	{
		// The pawn already stands at the new place, so Delta points back to where it was and the
		// step below hides part of the jump.
		FVector Delta = Old - Location;
		const FLOAT Size = Delta.Size();
		if (Size > 4.f)
		{
			const FLOAT Half = Size * 0.5f;
			// Half the jump, but at most one collision radius. With radius 34 a jump of 20 steps
			// back 10, and a jump of 100 steps back 34 and not 50. Jumps of up to 4 units are not
			// smoothed.
			const FLOAT Length = Half < CollisionRadius ? Half : CollisionRadius;
			if (Delta.SizeSquared() >= 1e-8f)
				Delta = Delta * (1.f / Size);
			moveSmooth(Delta * Length);
		}
	}
	unguard;
}

void APawn::PostNetReceive()
{
	guard(APawn::PostNetReceive);
	// 1. A new packed position is the pawn's location, rotation, velocity.
	if (!SamePosition(PawnPosition, GSaved.PawnPosition))
	{
		const FVector Packed(PawnPosition.LocX, PawnPosition.LocY, PawnPosition.LocZ);
		const FVector PackedVel(PawnPosition.VelX, PawnPosition.VelY, PawnPosition.VelZ);
		// All or nothing: if the location or the velocity is not finite, the packed rotation is
		// dropped as well.
		if (Finite(Packed) && Finite(PackedVel))
		{
			// Written into the pawn's fields before the base call, so that its swap takes them for
			// received values and applies them as such.
			Location = Packed;
			Rotation = FRotator(PawnPosition.Pitch, PawnPosition.Yaw, PawnPosition.Roll);
			Velocity = PackedVel;
		}
		else
			WarnNonFinite(this, TEXT("PawnPosition"));
	}
	// 2. Driving.
	if (DrivenVehicle != GSaved.DrivenVehicle)
	{
		if (!DrivenVehicle)
		{
			// The base call will swap this into the pawn as its old location, so the move to the
			// received place starts from the exit position.
			GSaved.Location = ExitPosition;
			const FVector L = Location;
			Location = ExitPosition;
			APawnEvents::StopDriving_Parms Parms;
			// DrivenVehicle is already null, so the vehicle that was left can be had only from the
			// slot.
			Parms.V = GSaved.DrivenVehicle;
			appSendActorEvent(this, ENGINE_StopDriving, &Parms, 0);
			// If the handler did not move the pawn, the received location returns and is applied
			// later. If it did, the handler's place stands as the received one.
			if (Location == ExitPosition)
				Location = L;
		}
		else
		{
			// Done early so that StartDriving sees the pawn moved to the received location but
			// still on its old base.
			SwapSlot(Location, GSaved.Location);
			if (XLevel && Finite(GSaved.Location))
				XLevel->FarMoveActor(this, GSaved.Location, 0, 1, 1);
			SwapSlot(Base, GSaved.Base);
			APawnEvents::StartDriving_Parms Parms;
			Parms.V = DrivenVehicle;
			appSendActorEvent(this, ENGINE_StartDriving, &Parms, 0);
			// The slots take whatever the event left behind. The swap in the base call then finds
			// equal values and neither moves the pawn again nor undoes the attachment made by the
			// handler.
			GSaved.Base = Base;
			GSaved.Location = Location;
			GSaved.Rotation = Rotation;
			GSaved.RelativeLocation = RelativeLocation;
			GSaved.RelativeRotation = RelativeRotation;
		}
	}
	// 3.
	AActor::PostNetReceive();
	// 4, 5.
	if (AnimAction != GSaved.AnimAction && AnimAction != NAME_None)
	{
		APawnEvents::SetAnimAction_Parms Parms;
		Parms.NewAction = AnimAction;
		appSendActorEvent(this, ENGINE_SetAnimAction, &Parms, 0);
	}
	if (HeadScale != GSaved.HeadScale)
	{
		APawnEvents::SetHeadScale_Parms Parms;
		Parms.NewScale = HeadScale;
		appSendActorEvent(this, ENGINE_SetHeadScale, &Parms, 0);
	}
	unguard;
}

void ALevelInfo::PostNetReceive()
{
	guard(ALevelInfo::PostNetReceive);
	// The default volume keeps its own copy of the gravity, so a new value has to be passed on;
	// only Z is touched.
	if (DefaultGravity != GSaved.Gravity)
		if (APhysicsVolume* Volume = GetDefaultPhysicsVolume())
			Volume->Gravity.Z = DefaultGravity;
	AActor::PostNetReceive();
	unguard;
}

// A new SimInterpolate starts the server's move here: its start, its
// fraction and rate in hundredths, the previous and current key in the low
// two bytes of its Z. The move's own step checks the fraction, the rate and
// the key before it uses them.
void AMover::PostNetReceive()
{
	guard(AMover::PostNetReceive);
	AActor::PostNetReceive();
	// The base call sends events, and a handler may have destroyed the mover.
	if (bDeleteMe)
		return;
	const FVector& Saved = GSaved.SimInterpolate;
	if (SimInterpolate.X != Saved.X || SimInterpolate.Y != Saved.Y || SimInterpolate.Z != Saved.Z)
	{
		FVector Start = SimOldPos;
		// The check works on a copy: a bad start falls back to the mover's present PrevPosition,
		// and SimOldPos stays as received.
		KeepFinite(this, Start, FVector(PrevPosition), TEXT("SimOldPos"));
		PrevPosition = Start;
		PrevRotation = FRotator(SimOldRotPitch, SimOldRotYaw, SimOldRotRoll);
		// Hundredths to fractions: X = 25 gives a MoveAlpha of 0.25, and Y = 50 a MoveRate of 0.5.
		MoveAlpha = SimInterpolate.X * 0.01f;
		MoveRate = SimInterpolate.Y * 0.01f;
		const DWORD Keys = DWORD(appTrunc(SimInterpolate.Z));
		// A Z of 258 is 0x0102, so the previous key is 1 and the current key 2. Bits above the low
		// sixteen are dropped.
		PreviousKey = BYTE((Keys >> 8) & 0xff);
		CurrentKey = BYTE(Keys & 0xff);
		setPhysics(PHYS_MovingBrush, nullptr, FVector(0, 0, 1));
		bInterpolating = 1;
	}
	// Comes after the move is started, so a nonzero StoppedPosition in the same bunch has the last
	// word and sets PHYS_None. ClientStoppedPosition records what was applied, so each change acts
	// once.
	if (StoppedPosition != ClientStoppedPosition)
	{
		ClientStoppedPosition = StoppedPosition;
		setPhysics(StoppedPosition == 0 ? PHYS_MovingBrush : PHYS_None, nullptr, FVector(0, 0, 1));
	}
	unguard;
}

void APlayerReplicationInfo::PostNetReceive()
{
	guard(APlayerReplicationInfo::PostNetReceive);
	AActor::PostNetReceive();
	if (!Level || Level->NetMode != NM_Client)
		return;
	// 1. The own ping loses the client's frame time.
	UNetDriver* Driver = XLevel ? XLevel->NetDriver : nullptr;
	UEngine* Engine = XLevel ? XLevel->Engine : nullptr;
	UClient* Client = Engine ? Engine->Client : nullptr;
	UViewport* Viewport = Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
	APlayerController* Local = Viewport ? Cast<APlayerController>(Viewport->Actor) : nullptr;
	// Applies only to the replication info of the first viewport's player. A frame time of 0.03125
	// takes off 15, as 15.625 is truncated, and turns a ping of 60 into 45.
	if (Driver && Driver->ServerConnection && Local && Local->PlayerReplicationInfo == this)
		Ping = BYTE(Ping - BYTE(appTrunc(FLOAT(Driver->ServerConnection->AverageFrameTime) * 500.f)));
	// 2, 3.
	if (appStricmp(*AppliedPlayerName, *PlayerName) != 0)
	{
		// The old name is saved before it is overwritten, so the event handler can read both. The
		// comparison ignores case, so a change of case alone is not announced.
		PreviousPlayerName = AppliedPlayerName;
		AppliedPlayerName = PlayerName;
		appSendActorEvent(this, ENGINE_ClientNameChange, nullptr, 0);
	}
	if (appStricmp(*CharacterName, *AppliedCharacterName) != 0)
	{
		// Recorded before the event is sent, so the same name does not trigger the update again on
		// the next receive.
		AppliedCharacterName = CharacterName;
		appSendActorEvent(this, ENGINE_UpdateCharacter, nullptr, 0);
	}
	unguard;
}

void AWeaponAttachment::PostNetReceive()
{
	guard(AWeaponAttachment::PostNetReceive);
	AActor::PostNetReceive();
	APawn* P = Instigator;
	// Effects need an instigator that is also the base, which leaves out an attachment whose pawn
	// has not arrived or that is not yet attached to it.
	if (!P || P != Base || P->bDeleteMe)
		return;
	if (P->IsLocallyControlled())
	{
		// A locally controlled pawn is passed over unless its player controller asks for its own
		// effects through bReceiveOwnEffects.
		APlayerController* PC = P->Controller ? P->Controller->GetAPlayerController() : nullptr;
		if (!P->Controller || !(PC && PC->bReceiveOwnEffects))
			return;
	}
	if (P->LastFlashCount != FlashCount)
	{
		// The last count is kept on the pawn and not on the attachment, so it outlasts a change of
		// attachment. It is stored before the event, which therefore comes once for each new
		// count.
		P->LastFlashCount = FlashCount;
		appSendActorEvent(this, ENGINE_ThirdPersonEffects, nullptr, 0);
	}
	// Tested apart from the count, so a bunch that changes both sends the event twice.
	if ((P->bLastAutoFire != 0) != (bAutoFire != 0))
	{
		P->bLastAutoFire = bAutoFire;
		appSendActorEvent(this, ENGINE_ThirdPersonEffects, nullptr, 0);
	}
	unguard;
}

