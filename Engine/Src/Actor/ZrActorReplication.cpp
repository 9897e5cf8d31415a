// Native replication conditions: for each class with native replication,
// which of its replicated properties one update of one actor channel must
// send. Each override compares the actor's values with the channel's
// last-sent block under its class's conditions and appends the rep index
// (the property's RepIndex plus the element) of every property to send.
// Also the marking of an actor as changed and the packing of its animation.
#include "ZrActorReplication.h"
#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrMover.h"
#include "ZrNet.h"

namespace
{
// Lookups that found no property: an evaluation that met one sends
// nothing of its class.
INT GRepPropertyMisses = 0;

// The property Name declared by Class (Actor's properties are found in
// Actor's class even when a subclass appends them). The names are fixed by
// the classes' tables, but a package may declare the class without one:
// then the class's native replication is refused (logged once) and its
// properties are sent by no native condition.
UProperty* FindRepProperty(UClass* Class, const TCHAR* Name)
{
	if (UProperty* P = FindObject<UProperty>(Class, Name))
		return P;
	// A handle that stayed null is looked up again on its next use, so one absent property can
	// raise this count many times. The warning does not repeat, because it needs the class flag
	// that is cleared below.
	GRepPropertyMisses++;
	if (Class->ClassFlags & CLASS_NativeReplication)
		GLog->Logf(NAME_Warning, TEXT("%s declares no replicated property %s: its native replication is refused"),
		           *Class->GetFullName(), Name);
	// Must follow the test above, which reads the same flag. The change is made on the class
	// itself: from now on NativeReplicated answers false for it, for every actor and channel.
	Class->ClassFlags &= ~CLASS_NativeReplication;
	return nullptr;
}

// One cached property handle per append site: each expansion is its own
// lambda with its own static, looked up on the site's first use.
#define ZR_REP(Class, Name)                                                                                            \
	([]() -> UProperty* {                                                                                              \
		static UProperty* Handle = nullptr;                                                                            \
		if (!Handle)                                                                                                   \
			Handle = FindRepProperty(Class::StaticClass(), TEXT(#Name));                                               \
		return Handle;                                                                                                 \
	}())

// Ties a list to the actor, the last-sent block and the write position Ptr. The overrides below
// hand the position on: a base method returns where it stopped, the next list starts there, and
// R.End() gives the position to return.
FRepList MakeList(AActor* Actor, BYTE* Recent, INT* Ptr, UPackageMap* Map, UActorChannel* Channel)
{
	return appMakeRepList(Actor, Recent, Ptr, Map, Channel);
}

// Each override asks about its own static class, not the actor's real class. A refused subclass
// therefore loses its own group while the groups of its base classes can still be sent.
UBOOL NativeReplicated(UClass* Class)
{
	return (Class->ClassFlags & CLASS_NativeReplication) != 0;
}

// Draw type 2 is the one that sends Mesh below, and 8 the one that sends StaticMesh.
UBOOL IsMeshDraw(BYTE DrawType)
{
	return DrawType == 2 || DrawType == 8;
}

// The actor a player controller views through: its view target, that
// target's pawn, its own pawn, or itself (actors being deleted skipped).
AActor* ViewTargetOf(APlayerController* PC)
{
	if (PC->ViewTarget && !PC->ViewTarget->bDeleteMe)
		return PC->ViewTarget;
	if (PC->Pawn && !PC->Pawn->bDeleteMe)
		return PC->Pawn;
	// This last choice is not tested for deletion, so the result is never null.
	return PC;
}
} // namespace

// Gives other files the same lookup with the same effects: a miss is counted, clears the class's
// flag and returns null.
UProperty* appFindRepProperty(UClass* Class, const TCHAR* Name)
{
	return FindRepProperty(Class, Name);
}

// The count never goes down, so comparing it before and after an evaluation shows whether a lookup
// failed in between.
INT appRepPropertyMisses()
{
	return GRepPropertyMisses;
}

AActor* appReplicationViewTarget(APlayerController* PC)
{
	return PC ? ViewTargetOf(PC) : nullptr;
}

/*-----------------------------------------------------------------------------
    Marking and animation.
-----------------------------------------------------------------------------*/

void AActor::NetDirty(UProperty* Property)
{
	// Changes to properties that are not replicated leave the actor unmarked. bRepDirty opens the
	// display group of AActor and many groups of the subclasses, which are not even compared
	// without it.
	if (Property && (Property->PropertyFlags & CPF_Net))
		bRepDirty = 1;
}

void AActor::ReplicateAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT Frame, FLOAT TweenRate, FLOAT LastFrame,
                           UBOOL bLoop)
{
	guard(AActor::ReplicateAnim);
	// Of the animation channels only channel 0 is packed, and only where there may be clients to
	// send to: not in a standalone game and not on a client itself.
	if (!bSendSimAnim || Channel != 0 || !Level || Level->NetMode == NM_Standalone || Level->NetMode == NM_Client)
		return;
	auto Clamp = [](FLOAT V, FLOAT Lo, FLOAT Hi) { return V < Lo ? Lo : V > Hi ? Hi : V; };
	// Maps a rate of -4 to 4 onto 0 to 248, so 0 becomes 124, 1 becomes 155 and 4 becomes 248. An
	// animation whose LastFrame is 0 gets 124, the code for standing still, whatever its rate.
	const BYTE RateByte = LastFrame == 0.f ? BYTE(124) : BYTE(appTrunc((Clamp(Rate, -4.f, 4.f) + 4.f) * 31.f));
	const UBOOL Loop = bLoop ? 1 : 0;
	// Must come before the new values are stored. Frame and tween rate take no part, so a call
	// that changes just those updates SimAnim without marking the actor.
	if (Sequence != SimAnim.AnimSequence || RateByte != SimAnim.AnimRate || Loop != UBOOL(SimAnim.bAnimLoop))
		bRepDirty = 1;
	SimAnim.AnimSequence = Sequence;
	SimAnim.bAnimLoop = Loop;
	SimAnim.AnimRate = RateByte;
	// Maps -1 to 1 onto 0 to 254 and drops the fraction: 0 gives 127, 0.5 gives 190. Negative
	// frames need the lower half.
	SimAnim.AnimFrame = BYTE(appTrunc((Clamp(Frame, -1.f, 1.f) + 1.f) * 127.f));
	// Stored in quarters: 0.3 becomes 1, and the upper limit of 63 becomes 252, which still fits
	// the byte. Negative rates become 0.
	SimAnim.TweenRate = BYTE(appTrunc(Clamp(TweenRate, 0.f, 63.f) * 4.f));
	unguard;
}

/*-----------------------------------------------------------------------------
    Actor.
-----------------------------------------------------------------------------*/

INT* AActor::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* /*Retire*/, INT* Ptr, UPackageMap* Map,
                                 UActorChannel* Channel)
{
	// The base of nearly every override in this file. Returning Ptr unchanged means that nothing
	// was listed. The groups run from movement, through sound and display, to a few properties
	// that are compared each time.
	guard(AActor::GetOptimizedRepList);
	if (!NativeReplicated(AActor::StaticClass()))
		return Ptr;
	// Such an actor sends its Actor properties with the first update and none afterwards.
	// APhysicsVolume makes up for this return with its own movement group.
	if (bInitialActorPropsOnly && !bRepInitial)
		return Ptr;
	// Only the side that holds authority over the actor may send its state.
	if (Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);

	// A. Movement.
	if (bSendMovement)
	{
		// RemoteRole decides how much movement goes out. An autonomous proxy gets none of it
		// except the first rotation, and that only for mesh draw types when the opening bunch did
		// not already carry it.
		const BYTE RR = RemoteRole;
		if (RR == ROLE_AutonomousProxy)
		{
			if (bRepInitial && IsMeshDraw(DrawType) && !bRotationInOpenBunch)
				R.RepVec(ZR_REP(AActor, Rotation));
		}
		else
		{
			// Once the first update is over, an actor under Karma physics sends no base, position
			// or rotation from this block.
			if (!(Physics == PHYS_Karma && !bRepInitial))
			{
				UProperty* BaseProp = ZR_REP(AActor, Base);
				// This is the base this channel was last sent, not the base of the previous tick,
				// so leaving a base is noticed separately for each channel.
				AActor* OldBase = *reinterpret_cast<AActor**>(R.Old(BaseProp));
				UBOOL bLocationListed = 0;
				// 1. Just left the base.
				if (!bPositionPacked && !Base && OldBase)
				{
					// Added without a comparison: while the actor rode a moving base its place
					// went out as relative values, so the last Location sent says little about
					// where it is now. The flag keeps step 4 from listing it a second time.
					R.Add(ZR_REP(AActor, Location));
					bLocationListed = 1;
				}
				// 2.
				R.RepObj(BaseProp);
				R.RepBool(ZR_REP(AActor, bOnlyDrawIfAttached));
				// World geometry counts as no base at all, since it does not move: such an actor
				// takes the absolute branch below.
				if (Base && !Base->bWorldGeometry)
				{
					// 3. Relative to a base that moves.
					R.RepVec(ZR_REP(AActor, RelativeLocation));
					R.RepVec(ZR_REP(AActor, RelativeRotation));
					R.Rep32(ZR_REP(AActor, AttachmentBone));
					UProperty* LocationProp = ZR_REP(AActor, Location);
					// Covers the update in which the actor has just been attached. Later updates,
					// with the old base known, send the relative values alone.
					if (!bPositionPacked && !OldBase && R.DiffBytes(LocationProp, 12))
						R.Add(LocationProp);
				}
				else if (!bPositionPacked)
				{
					// 4. Absolute position.
					if (!(RR >= ROLE_SimulatedProxy && !bRepInitial && !bSimulatedPositionUpdates))
					{
						// Reached by a simulated proxy on its first update, or later only if
						// bSimulatedPositionUpdates is set; otherwise the client is left to move
						// the actor itself.
						UProperty* LocationProp = ZR_REP(AActor, Location);
						// The first update does not list Location here, while Rotation below is
						// listed on it unless the opening bunch already carried it.
						if (!bRepInitial && !bLocationListed && R.DiffBytes(LocationProp, 12))
							R.Add(LocationProp);
						UProperty* RotationProp = ZR_REP(AActor, Rotation);
						if (IsMeshDraw(DrawType) && R.DiffBytes(RotationProp, 12) && (!bRepInitial || !bRotationInOpenBunch))
							R.Add(RotationProp);
					}
				}
				// 5. Rotating physics.
				if (Physics == PHYS_Rotating)
				{
					// Sent for attached and free actors alike, because this test stands outside
					// the choice between relative and absolute position.
					R.RepBool(ZR_REP(AActor, bFixedRotationDir));
					R.RepBool(ZR_REP(AActor, bRotateToDesired));
					R.RepVec(ZR_REP(AActor, RotationRate));
					R.RepVec(ZR_REP(AActor, DesiredRotation));
				}
			}
			// 6. Velocity and physics.
			if (RR == ROLE_SimulatedProxy)
			{
				UProperty* VelocityProp = ZR_REP(AActor, Velocity);
				// Left out when the pawn's packed position already carries the velocity. After the
				// first update it also needs simulated position updates and physics other than
				// Karma.
				if (!bPositionPacked && R.DiffBytes(VelocityProp, 12) &&
				    (bRepInitial || (bSimulatedPositionUpdates && Physics != PHYS_Karma)))
					R.Add(VelocityProp);
				// A simulated proxy learns Physics once. Other remote roles get each change of it,
				// with Velocity only while falling.
				if (bRepInitial)
					R.RepByte(ZR_REP(AActor, Physics));
			}
			else
			{
				R.RepByte(ZR_REP(AActor, Physics));
				if (Physics == PHYS_Falling)
					R.RepVec(ZR_REP(AActor, Velocity));
			}
		}
	}

	// B. Ambient sound.
	if (!bNetOwner || !bNoAmbientSoundToOwner || bRepToDemo)
	{
		// The owner is passed over only when bNoAmbientSoundToOwner is set and no demo is being
		// recorded. The sound goes first and the settings follow only if there is one, so
		// switching a sound off costs a single null reference.
		R.RepObj(ZR_REP(AActor, AmbientSound));
		if (AmbientSound)
		{
			R.Rep32(ZR_REP(AActor, SoundRadius));
			R.RepByte(ZR_REP(AActor, SoundVolume));
			R.RepByte(ZR_REP(AActor, SoundPitch));
			R.RepByte(ZR_REP(AActor, SoundOcclusion));
		}
	}

	// C. Display and collision.
	if (bRepDirty)
	{
		// The dirty mark opens this group but forces nothing: each property is still compared with
		// the last value sent.
		R.Rep32(ZR_REP(AActor, DrawScale));
		R.RepByte(ZR_REP(AActor, DrawType));
		R.RepBool(ZR_REP(AActor, bCollideActors));
		R.RepBool(ZR_REP(AActor, bCollideWorld));
		R.RepBool(ZR_REP(AActor, bOnlyOwnerSee));
		R.RepObj(ZR_REP(AActor, Texture));
		R.RepObj(ZR_REP(AActor, RepSkin));
		R.RepBool(ZR_REP(AActor, bClientTrigger));
		R.RepByte(ZR_REP(AActor, Style));
		if (IsMeshDraw(DrawType))
			R.RepVec(ZR_REP(AActor, PrePivot));
		// Sizes and blocking flags mean nothing to a client for an actor that collides with
		// neither actors nor world.
		if (bCollideActors || bCollideWorld)
		{
			R.RepBool(ZR_REP(AActor, bProjTarget));
			R.RepBool(ZR_REP(AActor, bBlockActors));
			R.Rep32(ZR_REP(AActor, CollisionRadius));
			R.Rep32(ZR_REP(AActor, CollisionHeight));
			R.RepBool(ZR_REP(AActor, bIgnoreEncroachers));
		}
		if (!bInitialActorPropsOnly)
		{
			// The owning client gets both Owner and Inventory. Other clients get Owner only for
			// trailer physics.
			if (bNetOwner)
			{
				R.RepObj(ZR_REP(AActor, Owner));
				R.RepObj(ZR_REP(AActor, Inventory));
			}
			else if (Physics == PHYS_Trailer)
				R.RepObj(ZR_REP(AActor, Owner));
			// A one-shot channel sends Instigator only when the package map can express the
			// reference for this connection; other channels send it whenever it differs.
			if (bSendInstigator && (!bOneShotChannel || (Instigator && Map && Map->CanSerializeObject(Instigator))))
				R.RepObj(ZR_REP(AActor, Instigator));
		}
		if (DrawType == 2)
		{
			R.RepByte(ZR_REP(AActor, AmbientGlow));
			R.Rep32(ZR_REP(AActor, ScaleGlow));
			R.RepBool(ZR_REP(AActor, bUnlit));
			if (!bNoMeshReplication)
				R.RepObj(ZR_REP(AActor, Mesh));
			if (bSendSimAnim)
			{
				// Compared field by field, not as a block of bytes. When one of the four fields
				// differs, the whole struct is listed and the tween byte travels with it.
				UProperty* SimAnimProp = ZR_REP(AActor, SimAnim);
				// The tween byte is left out of the comparison.
				const FAnimRep* A = reinterpret_cast<const FAnimRep*>(R.Cur(SimAnimProp));
				const FAnimRep* B = reinterpret_cast<const FAnimRep*>(R.Old(SimAnimProp));
				if (A->AnimSequence != B->AnimSequence || A->bAnimLoop != B->bAnimLoop || A->AnimRate != B->AnimRate ||
				    A->AnimFrame != B->AnimFrame)
					R.Add(SimAnimProp);
			}
		}
		else if (DrawType == 8)
			R.RepObj(ZR_REP(AActor, StaticMesh));
		// LightType goes out even when it is 0, which tells the client that the light is off. The
		// other light settings are skipped in that case.
		R.RepByte(ZR_REP(AActor, LightType));
		if (LightType != 0)
		{
			R.RepByte(ZR_REP(AActor, LightEffect));
			R.Rep32(ZR_REP(AActor, LightBrightness));
			R.RepByte(ZR_REP(AActor, LightHue));
			R.RepByte(ZR_REP(AActor, LightSaturation));
			R.Rep32(ZR_REP(AActor, LightRadius));
			R.RepByte(ZR_REP(AActor, LightPeriod));
			R.RepByte(ZR_REP(AActor, LightPhase));
			R.RepBool(ZR_REP(AActor, bSpecialLit));
		}
		R.RepObj(ZR_REP(AActor, OverlayMaterial));
		R.Rep32(ZR_REP(AActor, OverlayTimer));
	}

	// D. Always.
	R.RepBool(ZR_REP(AActor, bHidden));
	// No dirty mark is needed from here on, so a change of role or ownership goes out even if
	// nothing marked the actor.
	R.RepByte(ZR_REP(AActor, Role));
	// A torn-off actor in a client-side demo keeps the RemoteRole that was recorded earlier.
	if (!(bRepToClientDemo && bTearOff))
		R.RepByte(ZR_REP(AActor, RemoteRole));
	R.RepBool(ZR_REP(AActor, bNetOwner));
	R.RepBool(ZR_REP(AActor, bTearOff));
	return R.End();
	unguard;
}

/*-----------------------------------------------------------------------------
    Pawn and vehicle.
-----------------------------------------------------------------------------*/

namespace
{
// Called from two places that exclude each other: before the Actor properties for a torn-off pawn,
// and at the end of the pawn's own group otherwise. One evaluation therefore lists these at most
// once.
void PawnTearOffGroup(FRepList& R)
{
	R.RepVec(ZR_REP(APawn, TearOffMomentum));
	UProperty* HitFxProp = ZR_REP(APawn, HitFx);
	// Each element has its own index and is compared alone: a change in element 3 adds just
	// RepIndex + 3. A property that was not found skips the loop.
	for (INT i = 0; HitFxProp && i < HitFxProp->ArrayDim; i++)
		if (R.DiffBytes(HitFxProp, 4, i))
			R.Add(HitFxProp, i);
	R.Rep32(ZR_REP(APawn, HitFxTicker));
}
} // namespace

// Works in two stages. It first tries to bundle location, rotation and velocity into PawnPosition,
// and bPositionPacked then tells AActor's method to leave the single values out. After that come
// the throttle, the Actor properties and the pawn's own group.
INT* APawn::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                UActorChannel* Channel)
{
	guard(APawn::GetOptimizedRepList);
	const FLOAT T = Level ? Level->TimeSeconds : 0.f;
	const UBOOL bFlagged = NativeReplicated(APawn::StaticClass());
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);

	// 1, 2. The packed position, for connections that do not own the pawn.
	bPositionPacked = 0;
	// Read before anything is listed, as the packing below depends on the base the channel last
	// heard of.
	AActor* OldBase = *reinterpret_cast<AActor**>(R.Old(ZR_REP(AActor, Base)));
	// The packed form holds world coordinates, so it suits a pawn that has no base now and had
	// none when last sent, or one that stands on world geometry. A pawn riding a moving base is
	// left to the relative values of AActor's method.
	if ((!bNetOwner || bRepToDemo) && bPackedPawnPosition &&
	    ((!Base && !OldBase) || (Base && Base->bWorldGeometry)))
	{
		UProperty* LocationProp = ZR_REP(AActor, Location);
		UProperty* RotationProp = ZR_REP(AActor, Rotation);
		UProperty* VelocityProp = ZR_REP(AActor, Velocity);
		const FVector* OldVelocity = reinterpret_cast<const FVector*>(R.Old(VelocityProp));
		const FVector* OldLocation = reinterpret_cast<const FVector*>(R.Old(LocationProp));
		UBOOL bPack = 0;
		FVector Packed(0, 0, 0);
		// A change in any velocity component packs at once. If the velocity is the same but the
		// location has moved, neither case applies and the position is left to AActor's method.
		if (Velocity.X != OldVelocity->X || Velocity.Y != OldVelocity->Y || Velocity.Z != OldVelocity->Z)
		{
			LastPositionPackTime = T;
			Packed = Velocity;
			bPack = 1;
		}
		else if (T - LastPositionPackTime > 1.f && Physics == PHYS_Walking && Location.X == OldLocation->X &&
		         Location.Y == OldLocation->Y && Location.Z == OldLocation->Z)
		{
			// A keep-alive refresh of a pawn standing still: the velocity
			// sent alternates so that it always differs from the last one.
			LastPositionPackTime = T;
			// Looks at the last packed velocity: exactly (0, 0, -1) is followed by (0, 0, -2), and
			// anything else by (0, 0, -1).
			const UBOOL bWasRefresh = PawnPosition.VelX == 0.f && PawnPosition.VelY == 0.f && PawnPosition.VelZ == -1.f;
			Packed = FVector(0, 0, bWasRefresh ? -2.f : -1.f);
			bPack = 1;
		}
		if (bPack)
		{
			// One listed property now carries all three values, so they reach the client together
			// and cannot be split over updates.
			PawnPosition.LocX = Location.X;
			PawnPosition.LocY = Location.Y;
			PawnPosition.LocZ = Location.Z;
			PawnPosition.Pitch = Rotation.Pitch;
			PawnPosition.Yaw = Rotation.Yaw;
			PawnPosition.Roll = Rotation.Roll;
			PawnPosition.VelX = Packed.X;
			PawnPosition.VelY = Packed.Y;
			PawnPosition.VelZ = Packed.Z;
			bPositionPacked = 1;
			// Added without a comparison, because the tests above have already decided that it
			// must go.
			R.Add(ZR_REP(APawn, PawnPosition));
			// Only the channel's own block is written: the class defaults
			// stand in for channels that keep none and stay as they are.
			if (Channel && Channel->LastSent.Num() && Recent == Channel->LastSent.GetData())
			{
				// The three single properties are not listed, yet the client receives their values
				// inside the packed one. Recording them as sent keeps the next evaluation from
				// taking them for unsent changes.
				const FVector CurLocation = Location;
				const FRotator CurRotation = Rotation;
				appMemcpy(R.Old(LocationProp), &CurLocation, sizeof(FVector));
				appMemcpy(R.Old(RotationProp), &CurRotation, sizeof(FRotator));
				// Stores the velocity that was sent, not the pawn's own. After a refresh the block
				// holds (0, 0, -1) or (0, 0, -2), so the next comparison sees a resting pawn's
				// zero velocity as a change and packs it.
				appMemcpy(R.Old(VelocityProp), &Packed, sizeof(FVector));
			}
		}
	}

	// 3. Throttle of full updates to connections that do not own the pawn.
	const DOUBLE LastFull = Channel ? Channel->LastFullSendTime : -1.0;
	// After a full update at 10.00 seconds, one at 10.05 stops here with at most the packed
	// position and PlayerReplicationInfo, while one at 10.10 goes on. Owners and torn-off pawns
	// are never held back. Without a channel the last time counts as -1, which is always long
	// enough ago.
	if (!bTearOff && !bNetOwner && DOUBLE(T) - LastFull < 0.09)
	{
		R.RepObj(ZR_REP(APawn, PlayerReplicationInfo));
		return R.End();
	}
	// 4.
	if (Channel)
		Channel->LastFullSendTime = T;
	// 5.
	if (bTearOff && bFlagged && Role == ROLE_Authority && bRepDirty)
		PawnTearOffGroup(R);
	// 6.
	R.Ptr = AActor::GetOptimizedRepList(Recent, Retire, R.Ptr, Map, Channel);
	// 7.
	if (bFlagged && Role == ROLE_Authority)
	{
		// Stands outside the dirty test, so looking up or down goes out on any full update.
		R.RepByte(ZR_REP(APawn, ViewPitch));
		if (bRepDirty)
		{
			R.RepObj(ZR_REP(APawn, PlayerReplicationInfo));
			R.Rep32(ZR_REP(APawn, Health));
			if (bRepInitial)
				R.Rep32(ZR_REP(APawn, HealthMax));
			UProperty* ControllerProp = ZR_REP(APawn, Controller);
			AController* OldController = *reinterpret_cast<AController**>(R.Old(ControllerProp));
			// Another player's connection hears of the controller only if it was sent one before,
			// which lets a later null reach it. A controller the package map cannot express is
			// held back, while a null one passes this test.
			if ((bNetOwner || OldController) && !(Controller && Map && !Map->CanSerializeObject(Controller)) &&
			    Controller != OldController)
				R.Add(ControllerProp);
			// Speeds and limits go to the owning client alone; everyone else gets the firing state
			// in their place.
			if (bNetOwner)
			{
				R.RepObj(ZR_REP(APawn, SelectedItem));
				R.Rep32(ZR_REP(APawn, GroundSpeed));
				R.Rep32(ZR_REP(APawn, WaterSpeed));
				R.Rep32(ZR_REP(APawn, AirSpeed));
				R.Rep32(ZR_REP(APawn, AccelRate));
				R.Rep32(ZR_REP(APawn, JumpZ));
				R.Rep32(ZR_REP(APawn, AirControl));
				R.RepBool(ZR_REP(APawn, bCanWallDodge));
				R.Rep32(ZR_REP(APawn, PitchUpLimit));
				R.Rep32(ZR_REP(APawn, PitchDownLimit));
			}
			else
				R.RepBool(ZR_REP(APawn, bSteadyFiring));
			R.RepObj(ZR_REP(APawn, HitDamageType));
			R.RepVec(ZR_REP(APawn, TakeHitLocation));
			R.Rep32(ZR_REP(APawn, AnimAction));
			R.RepBool(ZR_REP(APawn, bSimulateGravity));
			R.RepBool(ZR_REP(APawn, bIsCrouched));
			R.RepBool(ZR_REP(APawn, bIsWalking));
			R.RepBool(ZR_REP(APawn, bIsTyping));
			R.RepObj(ZR_REP(APawn, DrivenVehicle));
			R.RepBool(ZR_REP(APawn, bSpecialHUD));
			R.Rep32(ZR_REP(APawn, HeadScale));
			R.Rep32(ZR_REP(APawn, ShieldStrength));
			// A torn-off pawn has already listed this group ahead of the Actor properties.
			if (!bTearOff)
				PawnTearOffGroup(R);
		}
	}
	return R.End();
	unguard;
}

INT* AVehicle::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                   UActorChannel* Channel)
{
	guard(AVehicle::GetOptimizedRepList);
	// When the pawn's throttle returns early, only the pawn's part is cut short. The vehicle's own
	// group below is still evaluated on every call.
	Ptr = APawn::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	if (!NativeReplicated(AVehicle::StaticClass()) || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	if (bRepDirty)
	{
		R.RepBool(ZR_REP(AVehicle, bDriving));
		R.RepBool(ZR_REP(AVehicle, bTeamLocked));
		// Other clients are not told of a hidden driver. A null driver does go out, so that they
		// learn when the seat is empty.
		if (!(!bNetOwner && Driver && Driver->bHidden))
			R.RepObj(ZR_REP(AVehicle, Driver));
		R.RepByte(ZR_REP(AVehicle, Team));
		R.RepBool(ZR_REP(AVehicle, bVehicleDestroyed));
		R.Rep32(ZR_REP(AVehicle, WheelsScale));
	}
	if (bRepInitial)
		R.RepBool(ZR_REP(AVehicle, bHUDTrackVehicle));
	return R.End();
	unguard;
}

/*-----------------------------------------------------------------------------
    Controllers.
-----------------------------------------------------------------------------*/

INT* AController::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                      UActorChannel* Channel)
{
	guard(AController::GetOptimizedRepList);
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	if (!NativeReplicated(AController::StaticClass()))
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	// Every client that receives the controller gets its pawn and player info, but the adrenaline
	// values and PawnClass are for the owner.
	if (bRepDirty && Role == ROLE_Authority)
	{
		R.RepObj(ZR_REP(AController, PlayerReplicationInfo));
		R.RepObj(ZR_REP(AController, Pawn));
		if (bNetOwner)
		{
			R.Rep32(ZR_REP(AController, Adrenaline));
			R.RepObj(ZR_REP(AController, PawnClass));
			R.RepBool(ZR_REP(AController, bAdrenalineEnabled));
		}
	}
	// A demo recording needs neither the dirty mark nor authority, so the view rotation and the
	// pawn are compared here in any case. Location is added only for an autonomous proxy, to which
	// AActor's method sends no position.
	if (bRepToDemo)
	{
		R.RepVec(ZR_REP(AActor, Rotation));
		R.RepObj(ZR_REP(AController, Pawn));
		if (RemoteRole == ROLE_AutonomousProxy)
			R.RepVec(ZR_REP(AActor, Location));
	}
	return R.End();
	unguard;
}

INT* APlayerController::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                            UActorChannel* Channel)
{
	guard(APlayerController::GetOptimizedRepList);
	Ptr = AController::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// Nothing declared by this class goes to a client other than the one that owns the controller.
	if (!NativeReplicated(APlayerController::StaticClass()) || !bNetOwner || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	if (bRepDirty)
	{
		R.RepObj(ZR_REP(APlayerController, GameReplicationInfo));
		R.RepObj(ZR_REP(APlayerController, VoiceReplicationInfo));
		R.RepObj(ZR_REP(APlayerController, ChatManager));
	}
	AActor* Target = ViewTargetOf(this);
	// The owner knows its own pawn's view, so rotation and eye height are sent only while it
	// watches something else that yields a pawn. No dirty mark is needed, since the target can
	// turn while this controller stays unmarked.
	if (Target != Pawn && Target && Target->GetAPawn())
	{
		R.RepVec(ZR_REP(APlayerController, TargetViewRotation));
		R.Rep32(ZR_REP(APlayerController, TargetEyeHeight));
	}
	return R.End();
	unguard;
}

/*-----------------------------------------------------------------------------
    Physics volume and level info.
-----------------------------------------------------------------------------*/

INT* APhysicsVolume::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                         UActorChannel* Channel)
{
	guard(APhysicsVolume::GetOptimizedRepList);
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	if (!NativeReplicated(APhysicsVolume::StaticClass()) || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	// This is exactly the case in which AActor's method returned without listing anything. Sending
	// place and base here keeps a volume that moves after the first update in step on clients.
	if (bInitialActorPropsOnly && !bRepInitial)
	{
		R.RepVec(ZR_REP(AActor, Location));
		R.RepVec(ZR_REP(AActor, Rotation));
		R.RepObj(ZR_REP(AActor, Base));
		// The same rule as in AActor's method: relative values matter only on a base that can
		// move.
		if (Base && !Base->bWorldGeometry)
		{
			R.RepVec(ZR_REP(AActor, RelativeLocation));
			R.RepVec(ZR_REP(AActor, RelativeRotation));
			R.Rep32(ZR_REP(AActor, AttachmentBone));
		}
	}
	if (bRepDirty)
		R.RepVec(ZR_REP(APhysicsVolume, Gravity));
	return R.End();
	unguard;
}

INT* ALevelInfo::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                     UActorChannel* Channel)
{
	guard(ALevelInfo::GetOptimizedRepList);
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	if (!NativeReplicated(ALevelInfo::StaticClass()) || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	// The values that may change during play wait for the dirty mark. The Karma scales below go
	// once with the first update and need no mark.
	if (bRepDirty)
	{
		R.RepObj(ZR_REP(ALevelInfo, Pauser));
		R.Rep32(ZR_REP(ALevelInfo, TimeDilation));
		R.Rep32(ZR_REP(ALevelInfo, DefaultGravity));
	}
	if (bRepInitial)
	{
		R.Rep32(ZR_REP(ALevelInfo, KarmaTimeScale));
		R.Rep32(ZR_REP(ALevelInfo, RagdollTimeScale));
		R.Rep32(ZR_REP(ALevelInfo, KarmaGravScale));
	}
	return R.End();
	unguard;
}

/*-----------------------------------------------------------------------------
    Mover.
-----------------------------------------------------------------------------*/

// The mover's simulation state goes whenever it changed: no dirty flag, no
// role or initial-update test. Velocity is compared again here, so it may
// stand in the list twice.
INT* AMover::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                 UActorChannel* Channel)
{
	guard(AMover::GetOptimizedRepList);
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// Authority is still required at this point; what the mover does without is the dirty mark and
	// the first-update test.
	if (!NativeReplicated(AMover::StaticClass()) || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepVec(ZR_REP(AMover, SimOldPos));
	// The old rotation goes as three separate values, so a turn about one axis sends just that
	// one.
	R.Rep32(ZR_REP(AMover, SimOldRotPitch));
	R.Rep32(ZR_REP(AMover, SimOldRotYaw));
	R.Rep32(ZR_REP(AMover, SimOldRotRoll));
	R.RepVec(ZR_REP(AMover, SimInterpolate));
	R.RepVec(ZR_REP(AMover, RealPosition));
	R.RepVec(ZR_REP(AMover, RealRotation));
	R.RepByte(ZR_REP(AMover, StoppedPosition));
	// AActor's method may have held Velocity back from a simulated proxy after the first update.
	// Comparing it here makes sure that the change is sent.
	R.RepVec(ZR_REP(AActor, Velocity));
	return R.End();
	unguard;
}

/*-----------------------------------------------------------------------------
    Replication infos.
-----------------------------------------------------------------------------*/

INT* AReplicationInfo::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                           UActorChannel* Channel)
{
	guard(AReplicationInfo::GetOptimizedRepList);
	// Stricter than AActor's own rule: with bInitialActorPropsOnly set, the Actor properties are
	// not sent even with the first update. Subclasses call this and then add their own groups.
	if (!bInitialActorPropsOnly)
		return AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	return Ptr;
	unguard;
}

INT* APlayerReplicationInfo::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr,
                                                 UPackageMap* Map, UActorChannel* Channel)
{
	guard(APlayerReplicationInfo::GetOptimizedRepList);
	Ptr = AReplicationInfo::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// The dirty mark guards everything below, including the first-update block at the end.
	if (!NativeReplicated(APlayerReplicationInfo::StaticClass()) || Role != ROLE_Authority || !bRepDirty)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.Rep32(ZR_REP(APlayerReplicationInfo, Score));
	R.Rep32(ZR_REP(APlayerReplicationInfo, Deaths));
	// Held back only when another player's client could not resolve the carried object. A null
	// passes, so dropping the flag always gets through this test.
	if (!(!bNetOwner && HasFlag && Map && !Map->CanSerializeObject(HasFlag)))
		R.RepObj(ZR_REP(APlayerReplicationInfo, HasFlag));
	// The owner is not sent its own ping and packet loss, but a demo recording does get them.
	if (!bNetOwner || bRepToDemo)
	{
		R.RepByte(ZR_REP(APlayerReplicationInfo, Ping));
		R.RepByte(ZR_REP(APlayerReplicationInfo, PacketLoss));
	}
	R.RepObj(ZR_REP(APlayerReplicationInfo, PlayerVolume));
	R.RepObj(ZR_REP(APlayerReplicationInfo, PlayerZone));
	R.RepStr(ZR_REP(APlayerReplicationInfo, PlayerName));
	R.RepObj(ZR_REP(APlayerReplicationInfo, Team));
	R.Rep32(ZR_REP(APlayerReplicationInfo, TeamID));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bAdmin));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bIsFemale));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bIsSpectator));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bOnlySpectator));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bWaitingPlayer));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bReadyToPlay));
	R.RepBool(ZR_REP(APlayerReplicationInfo, bOutOfLives));
	R.RepStr(ZR_REP(APlayerReplicationInfo, CharacterName));
	R.Rep32(ZR_REP(APlayerReplicationInfo, ActiveChannel));
	R.RepByte(ZR_REP(APlayerReplicationInfo, VoiceID));
	R.Rep32(ZR_REP(APlayerReplicationInfo, VoiceMemberMask));
	if (bRepInitial)
	{
		// These are sent once, so a later change to one of them does not reach clients that
		// already have the channel.
		R.Rep32(ZR_REP(APlayerReplicationInfo, PlayerID));
		R.RepStr(ZR_REP(APlayerReplicationInfo, VoiceTypeName));
		R.RepBool(ZR_REP(APlayerReplicationInfo, bBot));
		R.RepBool(ZR_REP(APlayerReplicationInfo, bNoTeam));
		R.Rep32(ZR_REP(APlayerReplicationInfo, StartTime));
		R.RepObj(ZR_REP(APlayerReplicationInfo, CustomReplicationInfo));
	}
	return R.End();
	unguard;
}

INT* AGameReplicationInfo::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr,
                                               UPackageMap* Map, UActorChannel* Channel)
{
	guard(AGameReplicationInfo::GetOptimizedRepList);
	Ptr = AReplicationInfo::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// As with the player info, even the first-update block below needs the dirty mark.
	if (!NativeReplicated(AGameReplicationInfo::StaticClass()) || Role != ROLE_Authority || !bRepDirty)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepBool(ZR_REP(AGameReplicationInfo, bStopCountDown));
	R.RepBool(ZR_REP(AGameReplicationInfo, bMatchHasBegun));
	R.RepObj(ZR_REP(AGameReplicationInfo, Winner));
	R.RepVec(ZR_REP(AGameReplicationInfo, FlagPos));
	R.Rep32(ZR_REP(AGameReplicationInfo, MatchID));
	R.RepObj(ZR_REP(AGameReplicationInfo, FlagTarget));
	// Arrays are listed element by element: the last argument picks the element, so a change to
	// one team's state does not resend the other's.
	R.RepByte(ZR_REP(AGameReplicationInfo, FlagState), 0);
	R.RepByte(ZR_REP(AGameReplicationInfo, FlagState), 1);
	R.RepObj(ZR_REP(AGameReplicationInfo, Teams), 0);
	R.RepObj(ZR_REP(AGameReplicationInfo, Teams), 1);
	if (bRepInitial)
	{
		R.RepStr(ZR_REP(AGameReplicationInfo, GameName));
		R.RepStr(ZR_REP(AGameReplicationInfo, GameClass));
		R.RepBool(ZR_REP(AGameReplicationInfo, bTeamGame));
		R.RepBool(ZR_REP(AGameReplicationInfo, bNoTeamSkins));
		R.RepBool(ZR_REP(AGameReplicationInfo, bForceTeamSkins));
		R.RepBool(ZR_REP(AGameReplicationInfo, bForceNoPlayerLights));
		R.RepBool(ZR_REP(AGameReplicationInfo, bAllowPlayerLights));
		R.RepBool(ZR_REP(AGameReplicationInfo, bFastWeaponSwitching));
		R.RepBool(ZR_REP(AGameReplicationInfo, bNoTeamChanges));
		R.Rep32(ZR_REP(AGameReplicationInfo, WeaponBerserk));
		// The running clocks are sent once at the start. Later updates send RemainingMinute
		// instead, which spares the traffic of a value that changes every second.
		R.Rep32(ZR_REP(AGameReplicationInfo, RemainingTime));
		R.Rep32(ZR_REP(AGameReplicationInfo, ElapsedTime));
		R.RepStr(ZR_REP(AGameReplicationInfo, ServerName));
		R.RepStr(ZR_REP(AGameReplicationInfo, ShortName));
		R.RepStr(ZR_REP(AGameReplicationInfo, AdminName));
		R.RepStr(ZR_REP(AGameReplicationInfo, AdminEmail));
		R.Rep32(ZR_REP(AGameReplicationInfo, ServerRegion));
		R.RepStr(ZR_REP(AGameReplicationInfo, MessageOfTheDay));
		R.Rep32(ZR_REP(AGameReplicationInfo, GoalScore));
		R.Rep32(ZR_REP(AGameReplicationInfo, TimeLimit));
		R.Rep32(ZR_REP(AGameReplicationInfo, MaxLives));
		R.RepObj(ZR_REP(AGameReplicationInfo, VoiceReplicationInfo));
		R.Rep32(ZR_REP(AGameReplicationInfo, MinNetPlayers));
		R.RepObj(ZR_REP(AGameReplicationInfo, TeamSymbols), 0);
		R.RepObj(ZR_REP(AGameReplicationInfo, TeamSymbols), 1);
		R.Rep32(ZR_REP(AGameReplicationInfo, BotDifficulty));
	}
	else
		R.Rep32(ZR_REP(AGameReplicationInfo, RemainingMinute));
	return R.End();
	unguard;
}

INT* ATeamInfo::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                    UActorChannel* Channel)
{
	guard(ATeamInfo::GetOptimizedRepList);
	Ptr = AReplicationInfo::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	if (!NativeReplicated(ATeamInfo::StaticClass()) || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	// Score and base follow the dirty mark, while the team's name, index and colours go with the
	// first update whether marked or not.
	if (bRepDirty)
	{
		R.Rep32(ZR_REP(ATeamInfo, Score));
		R.RepObj(ZR_REP(ATeamInfo, HomeBase));
	}
	if (bRepInitial)
	{
		R.RepStr(ZR_REP(ATeamInfo, TeamName));
		R.Rep32(ZR_REP(ATeamInfo, TeamIndex));
		R.Rep32(ZR_REP(ATeamInfo, TeamColor));
		R.Rep32(ZR_REP(ATeamInfo, AltTeamColor));
	}
	return R.End();
	unguard;
}

/*-----------------------------------------------------------------------------
    Items.
-----------------------------------------------------------------------------*/

INT* APickup::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                  UActorChannel* Channel)
{
	guard(APickup::GetOptimizedRepList);
	// Unlike most overrides, a refused class returns before AActor's method is called, so not even
	// the Actor properties are listed.
	if (!NativeReplicated(APickup::StaticClass()))
		return Ptr;
	// Clearing bHiddenStateOnly gives a pickup the full Actor list and nothing more. With it set,
	// AActor's method is skipped and only bHidden and the first rotation are considered, without a
	// test of role or dirty mark.
	if (!bHiddenStateOnly)
		return AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepBool(ZR_REP(AActor, bHidden));
	if (bRepInitial)
		R.RepVec(ZR_REP(AActor, Rotation));
	return R.End();
	unguard;
}

INT* AInventory::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                     UActorChannel* Channel)
{
	guard(AInventory::GetOptimizedRepList);
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// What an item adds of its own is for the player who holds it; other clients get at most the
	// Actor properties listed above.
	if (!NativeReplicated(AInventory::StaticClass()) || !bNetOwner || Role != ROLE_Authority || !bRepDirty)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepObj(ZR_REP(AInventory, ThirdPersonActor));
	R.Rep32(ZR_REP(AInventory, Charge));
	return R.End();
	unguard;
}

INT* AWeapon::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                  UActorChannel* Channel)
{
	guard(AWeapon::GetOptimizedRepList);
	Ptr = AInventory::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// There is no dirty test here, unlike in AInventory, so ammunition changes go out even when
	// nothing marked the weapon.
	if (!NativeReplicated(AWeapon::StaticClass()) || !bNetOwner || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepObj(ZR_REP(AWeapon, Ammo), 0);
	R.RepObj(ZR_REP(AWeapon, Ammo), 1);
	R.Rep32(ZR_REP(AWeapon, AmmoCharge), 0);
	R.Rep32(ZR_REP(AWeapon, AmmoCharge), 1);
	return R.End();
	unguard;
}

INT* AAmmunition::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                      UActorChannel* Channel)
{
	guard(AAmmunition::GetOptimizedRepList);
	Ptr = AInventory::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// Here the dirty mark is required, so code that changes AmmoAmount has to mark the actor for
	// the new count to be sent.
	if (!NativeReplicated(AAmmunition::StaticClass()) || !bNetOwner || Role != ROLE_Authority || !bRepDirty)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.Rep32(ZR_REP(AAmmunition, AmmoAmount));
	return R.End();
	unguard;
}

INT* APowerups::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                    UActorChannel* Channel)
{
	guard(APowerups::GetOptimizedRepList);
	Ptr = AInventory::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// The owner, authority and dirty tests are repeated because the call above returns a position
	// either way and does not say whether its own tests passed.
	if (!NativeReplicated(APowerups::StaticClass()) || !bNetOwner || Role != ROLE_Authority || !bRepDirty)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepBool(ZR_REP(APowerups, bActivatable));
	R.RepBool(ZR_REP(APowerups, bActive));
	R.Rep32(ZR_REP(APowerups, NumCopies));
	return R.End();
	unguard;
}

INT* AInventoryAttachment::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr,
                                               UPackageMap* Map, UActorChannel* Channel)
{
	guard(AInventoryAttachment::GetOptimizedRepList);
	// Adds no properties of its own; the class flag decides whether the Actor properties are sent
	// at all.
	if (NativeReplicated(AInventoryAttachment::StaticClass()))
		return AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	return Ptr;
	unguard;
}

INT* AWeaponAttachment::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                            UActorChannel* Channel)
{
	guard(AWeaponAttachment::GetOptimizedRepList);
	Ptr = AInventoryAttachment::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// Checked apart from the base class, so this group can go out even when the flag of
	// AInventoryAttachment is clear.
	if (!NativeReplicated(AWeaponAttachment::StaticClass()) || Role != ROLE_Authority || !bRepDirty)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	R.RepVec(ZR_REP(AWeaponAttachment, mHitLocation));
	R.RepByte(ZR_REP(AWeaponAttachment, SpawnHitCount));
	// The owner normally gets no firing effects from here. bRepOwnerEffects or a demo recording
	// lifts that.
	if (!bNetOwner || bRepOwnerEffects || bRepToDemo)
	{
		R.RepByte(ZR_REP(AWeaponAttachment, FlashCount));
		R.RepByte(ZR_REP(AWeaponAttachment, FiringMode));
		R.RepBool(ZR_REP(AWeaponAttachment, bAutoFire));
	}
	return R.End();
	unguard;
}

INT* AVoiceChatReplicationInfo::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr,
                                                    UPackageMap* Map, UActorChannel* Channel)
{
	guard(AVoiceChatReplicationInfo::GetOptimizedRepList);
	Ptr = AReplicationInfo::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	if (!NativeReplicated(AVoiceChatReplicationInfo::StaticClass()) || Role != ROLE_Authority)
		return Ptr;
	FRepList R = MakeList(this, Recent, Ptr, Map, Channel);
	// Stands before the early return, so that a client learns with the first update that voice
	// chat is off.
	if (bRepInitial)
		R.RepBool(ZR_REP(AVoiceChatReplicationInfo, bEnableVoiceChat));
	// With voice chat off the rest stays at home.
	if (!bEnableVoiceChat)
		return R.End();
	// The radius is sent only when bUseBroadcastRadius says that it applies.
	if (bRepInitial)
	{
		R.RepBool(ZR_REP(AVoiceChatReplicationInfo, bPrivateChat));
		if (bUseBroadcastRadius)
			R.Rep32(ZR_REP(AVoiceChatReplicationInfo, BroadcastRadius));
	}
	if (bRepDirty)
	{
		R.Rep32(ZR_REP(AVoiceChatReplicationInfo, PublicMask));
		R.Rep32(ZR_REP(AVoiceChatReplicationInfo, LocalMask));
	}
	// Goes out on either condition, so a new client gets the default channel even if nothing has
	// been marked since.
	if (bRepDirty || bRepInitial)
		R.Rep32(ZR_REP(AVoiceChatReplicationInfo, DefaultChannel));
	return R.End();
	unguard;
}
