// Zones and volumes of actors: the zone and physics volume an actor is in,
// the volumes it touches at map start, the pawn's head volume, the level's
// default physics volume and the distance-fog level of detail.
#include "ZrActorEvents.h"
#include "ZrLevelPrivate.h"
#include "ZrModel.h"
#include "ZrMesh.h"

namespace
{
// The new region of an actor at its location: the level model's answer with
// the level info as the default zone, or the default zone without a model.
FPointRegion RegionAt(AActor* Actor)
{
	// Without a model or a level info there is no BSP to ask, so the actor falls back to zone
	// number 0 with no leaf.
	ULevel* Level = Actor->XLevel;
	if (Level && Level->Model && Actor->Level)
		return Level->Model->PointRegion(Actor->Level, Actor->Location);
	FPointRegion Region;
	Region.Zone = Actor->Level;
	Region.LeafIndex = INDEX_NONE;
	Region.ZoneNumber = 0;
	return Region;
}

// Steps 1 to 4 of every SetZone: the zone, with its events unless bTest.
// False when the actor is being destroyed (nothing more to do).
UBOOL UpdateZone(AActor* Actor, UBOOL bTest, UBOOL bForceRefresh)
{
	if (Actor->bDeleteMe)
		return 0;
	// Resetting to the default zone first makes the comparison below run against the level info
	// instead of the old zone. An actor whose location lies in any other zone then goes through
	// the full change, events included unless bTest is set.
	if (bForceRefresh)
	{
		Actor->Region.Zone = Actor->Level;
		Actor->Region.LeafIndex = INDEX_NONE;
		Actor->Region.ZoneNumber = 0;
	}
	const FPointRegion NewRegion = RegionAt(Actor);
	// Within one zone the leaf and zone number can still differ, so the region is stored even
	// though no event is due.
	if (NewRegion.Zone == Actor->Region.Zone)
	{
		Actor->Region = NewRegion;
		return 1;
	}
	if (!bTest)
	{
		// The order matters to script: ActorLeaving and ZoneChange run while Region still holds
		// the old zone, and ActorEntered runs once it holds the new one.
		AZoneInfoEvents::ActorLeaving_Parms Leaving{Actor};
		appSendActorEvent(Actor->Region.Zone, NAME_ActorLeaving, &Leaving, 1);
		AActorEvents::ZoneChange_Parms Change{NewRegion.Zone};
		appSendActorEvent(Actor, NAME_ZoneChange, &Change, 1);
	}
	Actor->Region = NewRegion;
	if (!bTest)
	{
		AZoneInfoEvents::ActorEntered_Parms Entered{Actor};
		appSendActorEvent(Actor->Region.Zone, NAME_ActorEntered, &Entered, 1);
	}
	return 1;
}

// The physics volume at Point for Actor, as SetZone chooses it.
APhysicsVolume* VolumeAt(AActor* Actor, const FVector& Point, UBOOL bTest, UBOOL bForceRefresh)
{
	// With no level info to ask, the current volume is returned, so callers see no change and send
	// no events.
	if (!Actor->Level)
		return Actor->PhysicsVolume;
	// The actor's touch list is used only for a colliding actor in a normal update. A test or a
	// forced refresh makes GetPhysicsVolume query the collision hash instead.
	const UBOOL bUseTouch = Actor->bCollideActors && !bTest && !bForceRefresh;
	return Actor->Level->GetPhysicsVolume(Point, Actor, bUseTouch);
}

INT PriorityOf(const APhysicsVolume* Volume)
{
	// An actor without a physics volume counts as below every volume.
	return Volume ? Volume->Priority : -MAXINT - 1;
}
} // namespace

/*-----------------------------------------------------------------------------
    SetZone.
-----------------------------------------------------------------------------*/

void AActor::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	guard(AActor::SetZone);
	if (!UpdateZone(this, bTest, bForceRefresh))
		return;
	APhysicsVolume* NewVolume = VolumeAt(this, Location, bTest, bForceRefresh);
	// A test still stores the volume; it only leaves out the events.
	if (bTest)
	{
		PhysicsVolume = NewVolume;
		return;
	}
	if (NewVolume != PhysicsVolume)
	{
		// On the first assignment there is no volume to leave, so neither the leaving event nor
		// PhysicsVolumeChange is sent, only the entered event below.
		if (PhysicsVolume)
		{
			APhysicsVolumeEvents::ActorLeavingVolume_Parms Leaving{this};
			appSendActorEvent(PhysicsVolume, NAME_ActorLeavingVolume, &Leaving, 1);
			AActorEvents::PhysicsVolumeChange_Parms Change{NewVolume};
			appSendActorEvent(this, NAME_PhysicsVolumeChange, &Change, 1);
		}
		// Stored between the two groups of events, so handlers of ActorEnteredVolume already find
		// the new volume on the actor.
		PhysicsVolume = NewVolume;
		APhysicsVolumeEvents::ActorEnteredVolume_Parms Entered{this};
		appSendActorEvent(NewVolume, NAME_ActorEnteredVolume, &Entered, 1);
	}
	unguard;
}

// A physics volume is its own physics volume, so only its zone is looked up and no volume events
// are sent.
void APhysicsVolume::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	guard(APhysicsVolume::SetZone);
	if (!UpdateZone(this, bTest, bForceRefresh))
		return;
	PhysicsVolume = this;
	unguard;
}

void APawn::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	guard(APawn::SetZone);
	if (!UpdateZone(this, bTest, bForceRefresh))
		return;
	// Both lookups are made before any event goes out, so what a handler does to the pawn's
	// position does not alter the volumes used further down. With Location at height 100 and
	// BaseEyeHeight 40, the head is looked up at height 140.
	APhysicsVolume* NewVolume = VolumeAt(this, Location, bTest, bForceRefresh);
	APhysicsVolume* NewHeadVolume = VolumeAt(this, Location + FVector(0.f, 0.f, BaseEyeHeight), bTest, bForceRefresh);

	if (NewVolume != PhysicsVolume)
	{
		if (!bTest)
		{
			if (PhysicsVolume)
			{
				APhysicsVolumeEvents::PawnLeavingVolume_Parms Leaving{this};
				appSendActorEvent(PhysicsVolume, NAME_PawnLeavingVolume, &Leaving, 1);
				AActorEvents::PhysicsVolumeChange_Parms Change{NewVolume};
				appSendActorEvent(this, NAME_PhysicsVolumeChange, &Change, 1);
			}
			// Unlike the pawn's own PhysicsVolumeChange, this notice also goes out when the pawn
			// had no volume before. Its return value is not read.
			if (Controller)
			{
				AControllerEvents::NotifyPhysicsVolumeChange_Parms Notify{NewVolume, 0};
				appSendActorEvent(Controller, NAME_NotifyPhysicsVolumeChange, &Notify, 1);
			}
		}
		PhysicsVolume = NewVolume;
		// Becomes null when the new volume is no ladder, so leaving a ladder volume clears it.
		// This happens in a test too.
		OnLadder = Cast<ALadderVolume>(NewVolume);
		if (!bTest)
		{
			APhysicsVolumeEvents::PawnEnteredVolume_Parms Entered{this};
			appSendActorEvent(NewVolume, NAME_PawnEnteredVolume, &Entered, 1);
		}
	}

	if (NewHeadVolume != HeadVolume)
	{
		if (!bTest)
		{
			if (Controller)
			{
				AControllerEvents::NotifyHeadVolumeChange_Parms Notify{NewHeadVolume, 0};
				appSendActorEvent(Controller, NAME_NotifyHeadVolumeChange, &Notify, 1);
				// A nonzero answer from the controller means the pawn's own HeadVolumeChange is
				// skipped. The new head volume must still be stored before returning, or the same
				// change would be reported again at the next call.
				if (Notify.ReturnValue)
				{
					HeadVolume = NewHeadVolume;
					return;
				}
			}
			APawnEvents::HeadVolumeChange_Parms Change{NewHeadVolume};
			appSendActorEvent(this, NAME_HeadVolumeChange, &Change, 1);
		}
		HeadVolume = NewHeadVolume;
	}
	unguard;
}

// The level info takes its Level pointer as its zone without a lookup, so both arguments are
// ignored and no event is sent.
void ALevelInfo::SetZone(UBOOL /*bTest*/, UBOOL /*bForceRefresh*/)
{
	guard(ALevelInfo::SetZone);
	if (bDeleteMe)
		return;
	Region.Zone = Level;
	Region.LeafIndex = INDEX_NONE;
	Region.ZoneNumber = 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    SetVolumes.
-----------------------------------------------------------------------------*/

void AActor::SetVolumes(const TArray<AVolume*>& Volumes)
{
	// Sets up touches and the physics volume without sending events. Nothing here looks for an
	// existing link, so it is meant for an actor whose touch list does not hold these volumes yet.
	guard(AActor::SetVolumes);
	for (INT i = 0; i < Volumes.Num(); i++)
	{
		AVolume* V = Volumes(i);
		if (!V)
			continue;
		APhysicsVolume* PV = Cast<APhysicsVolume>(V);
		const UBOOL bBothCollide = bCollideActors && V->bCollideActors;
		// A physics volume counts even when one side does not collide; any other volume matters
		// only for touching. The flags are tested first so that the geometry test runs only where
		// its answer is used.
		if ((PV || bBothCollide) && V->Encompasses(Location))
		{
			if (bBothCollide)
			{
				// A touch is recorded on both sides, so the two lists agree.
				V->TouchingActors.AddItem(this);
				TouchingActors.AddItem(V);
			}
			// The strict comparison keeps the first of equals: with priorities 0, 5 and 5 in list
			// order, the second volume is chosen and the third does not replace it.
			if (PV && PV->Priority > PriorityOf(PhysicsVolume))
				PhysicsVolume = PV;
		}
	}
	// A pawn is on the ladder of the ladder volume it is in.
	if (APawn* P = GetAPawn())
		P->OnLadder = Cast<ALadderVolume>(PhysicsVolume);
	unguard;
}

// Scans the whole actor list at each call. A caller with many actors can gather the volumes once
// and use the other overload.
void AActor::SetVolumes()
{
	guard(AActor::SetVolumes);
	TArray<AVolume*> Volumes;
	if (XLevel)
		for (INT i = 0; i < XLevel->Actors.Num(); i++)
			if (AVolume* V = Cast<AVolume>(XLevel->Actors(i)))
				Volumes.AddItem(V);
	SetVolumes(Volumes);
	unguard;
}

/*-----------------------------------------------------------------------------
    Volumes.
-----------------------------------------------------------------------------*/

UBOOL AVolume::Encompasses(FVector Point)
{
	guard(AVolume::Encompasses);
	// A volume without a brush contains no point.
	if (!Brush)
		return 0;
	FCheckResult Hit(1.f);
	const FMatrix Frame = LocalToWorld();
	// The check returns 0 for a hit, so 0 means that the point is inside. The matrix places the
	// brush where the volume stands in the world.
	return Brush->PointCheckMatrix(Hit, this, &Frame, Point, FVector(0, 0, 0), 0) == 0;
	unguard;
}

// Spawned at the first request and kept in the level info's own PhysicsVolume. XLevel must be set
// by then. The very low priority lets ordinary volumes win over it.
APhysicsVolume* ALevelInfo::GetDefaultPhysicsVolume()
{
	guard(ALevelInfo::GetDefaultPhysicsVolume);
	if (!PhysicsVolume)
	{
		PhysicsVolume = static_cast<APhysicsVolume*>(XLevel->SpawnActor(ADefaultPhysicsVolume::StaticClass()));
		check(PhysicsVolume);
		PhysicsVolume->Priority = -1000000;
		PhysicsVolume->bNoDelete = 1;
	}
	return PhysicsVolume;
	unguard;
}

APhysicsVolume* ALevelInfo::GetPhysicsVolume(FVector Point, AActor* Actor, UBOOL bUseTouch)
{
	guard(ALevelInfo::GetPhysicsVolume);
	// The default volume is the starting result, so the function never returns null and the loops
	// below can read Result->Priority without a test.
	ALevelInfo* Info = Level ? Level : this;
	APhysicsVolume* Result = Info->GetDefaultPhysicsVolume();

	// An actor attached to a bone of a skeletal base shares its base's volume, whatever Point is.
	if (Actor && Actor->Base && Actor->AttachmentBone != NAME_None &&
	    appMeshIsSkeletal(reinterpret_cast<UObject*>(Actor->Base->Mesh)))
		return Actor->Base->PhysicsVolume ? Actor->Base->PhysicsVolume : Result;

	if (bUseTouch && Actor)
	{
		for (INT i = 0; i < Actor->TouchingActors.Num(); i++)
		{
			APhysicsVolume* V = Cast<APhysicsVolume>(Actor->TouchingActors(i));
			// Touching does not mean that Point is inside, hence the extra test. It comes last
			// because it is the costly one.
			if (V && V->Priority > Result->Priority && V->Encompasses(Point))
				Result = V;
		}
		return Result;
	}

	ULevel* Lev = XLevel;
	if (Lev && Lev->CollisionHash)
	{
		// The hits are allocated from GMem, so the list is walked inside the mark's scope and only
		// the volume pointer is kept.
		FMemStackMark Mark(GMem);
		for (FCheckResult* Hit =
		         Lev->CollisionHash->ActorPointCheck(GMem, Point, FVector(0, 0, 0), TRACE_HitVolumes, 0, 0);
		     Hit; Hit = Hit->Next)
		{
			APhysicsVolume* V = Cast<APhysicsVolume>(Hit->Actor);
			// Encompasses is not needed here as it is for the touch list, since the hash was
			// queried with Point itself and no extent.
			if (V && V->Priority > Result->Priority)
				Result = V;
		}
	}
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    Distance fog level of detail.
-----------------------------------------------------------------------------*/

void ALevelInfo::InitDistanceFogLOD()
{
	guard(ALevelInfo::InitDistanceFogLOD);
	if (!XLevel)
		return;
	// Keeps the full distance as the base for UpdateDistanceFogLOD, so this must run before it.
	// Run again after an update, it would take the scaled distance as the new base.
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
		if (AZoneInfo* Zone = Cast<AZoneInfo>(XLevel->Actors(i)))
			Zone->UnscaledDistanceFogEnd = Zone->DistanceFogEnd;
	unguard;
}

void ALevelInfo::UpdateDistanceFogLOD(FLOAT Factor)
{
	guard(ALevelInfo::UpdateDistanceFogLOD);
	// The fog distance is scaled only where a client plays; the editor and both kinds of server
	// keep their values.
	if (GIsEditor || !GIsClient || GIsZRC || NetMode == NM_DedicatedServer || NetMode == NM_ListenServer || !XLevel)
		return;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		AZoneInfo* Zone = Cast<AZoneInfo>(XLevel->Actors(i));
		if (!Zone)
			continue;
		// Without a minimum of its own a zone uses the full distance, which cancels Factor out.
		// With a full distance of 8000, a minimum of 2000 and a Factor of 0.5, the result is 0.5 *
		// 6000 + 2000 = 5000. It is computed from the unscaled value, so repeated calls do not add
		// up.
		const FLOAT Min = Zone->DistanceFogEndMin > 0.f ? Zone->DistanceFogEndMin : Zone->UnscaledDistanceFogEnd;
		Zone->DistanceFogEnd = Factor * (Zone->UnscaledDistanceFogEnd - Min) + Min;
	}
	unguard;
}
