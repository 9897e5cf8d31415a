// Moving actors: the swept move with its carrying of attached actors, the
// teleport, encroachment with the pushes of encroachers, fitting boxes into
// the world and dropping actors onto the floor.
#include "ZrActorEvents.h"
#include "ZrCollisionFilters.h"
#include "ZrEngineNames.h"
#include "ZrEngineStats.h"
#include "ZrKarma.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrRotatorAxes.h"

using ZrCollision::IsFinite;

namespace
{
enum
{
	// Moves nested through attached actors stop this deep.
	MAX_MOVE_NESTING = 64,
};

// MoveActor and FarMoveActor share this count, so a chain that alternates between the two meets
// the same limit.
INT GMoveNesting = 0;

// Counts a nested move while it runs.
struct FMoveNest
{
	// The count goes down in the destructor because the move functions have many returns. Both
	// create the guard after their depth test, so a refused move is never counted.
	FMoveNest() { GMoveNesting++; }
	~FMoveNest() { GMoveNesting--; }
};

// Warns once per actor that a move was refused for non-finite input.
void WarnNonFinite(AActor* Actor, const TCHAR* Operation)
{
	static TArray<INT>* Warned = nullptr;
	if (!Warned)
		Warned = new TArray<INT>();
	// The list holds object indices and not pointers, so it never refers to a destroyed actor.
	// MoveActor and FarMoveActor share it: an actor reported by one is not reported again by the
	// other.
	const INT Index = Actor->GetIndex();
	if (Warned->FindItemIndex(Index) != INDEX_NONE)
		return;
	// This keeps the list bounded. Once it is emptied, an actor may be reported a second time.
	if (Warned->Num() > 4096)
		Warned->Empty();
	Warned->AddItem(Index);
	GLog->Logf(NAME_Warning, TEXT("%s: %s refused a location or delta that is not a finite number"), Actor->GetName(),
	           Operation);
}

// Whether Actor stands on Other through its chain of bases.
UBOOL IsBasedOn(const AActor* Actor, const AActor* Other)
{
	// The link limit ends the walk even if the bases form a ring. A null Other gives 0, since the
	// loop stops before it could compare a null base; MoveActor relies on that for hits without an
	// actor.
	INT Links = 0;
	for (const AActor* A = Actor->Base; A && Links <= MAX_BASE_CHAIN; A = A->Base, Links++)
		if (A == Other)
			return 1;
	return 0;
}

FVector BoxExtent(const AActor* Actor)
{
	return FVector(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight);
}

// Whether actor A, blocked by B, overlaps it now (the point check of the
// carry and the push).
UBOOL StillOverlaps(AActor* Mover, AActor* Other)
{
	// The point checks return 0 for an overlap. They read the actors' present locations, so
	// CheckEncroachment has to put its actor at the tested place before it asks.
	FCheckResult Hit(1.f);
	if (Other->Brush && Other->IsAVolume())
		return appActorPointCheck(Hit, Other, Mover->Location, BoxExtent(Mover), 0) == 0;
	return appActorPointCheck(Hit, Mover, Other->Location, BoxExtent(Other), 0) == 0;
}

// Sends EncroachingOn(Other) to Actor; its answer.
UBOOL SendEncroachingOn(AActor* Actor, AActor* Other)
{
	// The answer starts as 0, so an actor that has no handler for the event raises no objection.
	AActorEvents::EncroachingOn_Parms Parms{Other, 0};
	appSendActorEvent(Actor, NAME_EncroachingOn, &Parms, 1);
	return Parms.ReturnValue != 0;
}

void SendRanInto(AActor* Actor, AActor* Other)
{
	AActorEvents::RanInto_Parms Parms{Other};
	appSendActorEvent(Actor, ENGINE_RanInto, &Parms, 0);
}

// Ends every touch of the actor that no longer overlaps.
void EndLostTouches(AActor* Actor)
{
	// EndTouch can run handlers that begin new touches, so the walk has a budget. With 3 touches
	// it is 4 * 3 + 64 = 76 steps.
	INT Steps = 4 * Actor->TouchingActors.Num() + 64;
	for (INT i = 0; i < Actor->TouchingActors.Num() && Steps-- > 0;)
	{
		AActor* Other = Actor->TouchingActors(i);
		if (Other && Other != Actor && !Actor->IsOverlapping(Other))
		{
			Actor->EndTouch(Other, 0);
			// The same index again, unless a handler kept the entry.
			if (i < Actor->TouchingActors.Num() && Actor->TouchingActors(i) == Other)
				i++;
		}
		else
			i++;
	}
}

// Rotates V from the frame of Old into the frame of New.
FVector RotateBetween(const FRotator& Old, const FRotator& New, const FVector& V)
{
	// The dot products give V's components along the old axes, and the sum builds the same
	// components along the new ones. From yaw 0 to yaw 16384, a quarter turn, (10,0,0) becomes
	// (0,10,0).
	FVector OX, OY, OZ, NX, NY, NZ;
	appRotatorAxes(Old, OX, OY, OZ);
	appRotatorAxes(New, NX, NY, NZ);
	return NX * (V | OX) + NY * (V | OY) + NZ * (V | OZ);
}
} // namespace

/*-----------------------------------------------------------------------------
    Swept move.
-----------------------------------------------------------------------------*/

UBOOL ULevel::MoveActor(AActor* Actor, FVector Delta, FRotator NewRotation, FCheckResult& Hit, UBOOL bTest,
                        UBOOL bIgnorePawns, UBOOL bIgnoreBases, UBOOL bNoFail)
{
	// The quick paths come first, then sweep, shortening, encroachment, placing, carrying and
	// notifications. bTest still changes Location and Rotation; it leaves out the carrying, the
	// events and the render update. The early returns do not write Hit, so callers pass one
	// already set to time 1.
	guard(ULevel::MoveActor);
	check(Actor != nullptr);
	if (Actor->bStatic || !Actor->bCanMove)
		return 0;
	if (!IsFinite(Delta) || !IsFinite(Actor->Location))
	{
		WarnNonFinite(Actor, TEXT("MoveActor"));
		return 0;
	}
	if (GMoveNesting >= MAX_MOVE_NESTING)
	{
		GLog->Logf(NAME_Warning, TEXT("MoveActor: moves nest too deep at %s; the move is refused"), Actor->GetName());
		return 0;
	}
	FMoveNest Nest;

	// Attached actors without a bone rule out both quick paths below, which carry nobody and would
	// leave them behind.
	UBOOL bHasAttached = 0;
	for (INT i = 0; i < Actor->AttachedActors.Num(); i++)
		if (Actor->AttachedActors(i) && Actor->AttachedActors(i)->AttachmentBone == NAME_None)
			bHasAttached = 1;

	// Pure turn.
	if (Delta.IsZero())
	{
		if (NewRotation == Actor->Rotation)
			return 1;
		// A collision cylinder stays upright whatever the rotation, so turning it cannot run it
		// into anything and no check is needed. Other shapes go on to the full move.
		UPrimitive* Primitive = Actor->GetPrimitive();
		if (!bHasAttached && (!Primitive || Primitive->UseCylinderCollision(Actor)))
		{
			Actor->Rotation = NewRotation;
			if (!bTest)
			{
				Actor->UpdateRelativeRotation();
				Actor->ClearRenderData();
			}
			return 1;
		}
	}
	// Free move.
	if (!bHasAttached && !Actor->bCollideActors && !Actor->bCollideWorld)
	{
		Actor->Location += Delta;
		if (!bTest)
			Actor->ClearRenderData();
		if (NewRotation != Actor->Rotation)
		{
			Actor->Rotation = NewRotation;
			if (!bTest)
				Actor->UpdateRelativeRotation();
		}
		return 1;
	}

	// The full move.
	const DWORD StartCycles = appCycles();
	GStats.AddDword(GEngineStats.STATS_Game_MoveCount, 1);
	FMemStackMark Mark(GMem);
	Hit = FCheckResult(1.f);

	FLOAT DeltaSize;
	FVector Dir;
	// A delta this small gives no usable direction, and dividing by its length could be a division
	// by almost zero. The sweep is skipped, but the delta is still applied.
	if (appFabs(Delta.X) < 0.0001f && appFabs(Delta.Y) < 0.0001f && appFabs(Delta.Z) < 0.0001f)
	{
		DeltaSize = 0.f;
		Dir = Delta;
	}
	else
	{
		DeltaSize = Delta.Size();
		Dir = Delta * (1.f / DeltaSize);
	}
	// The sweep runs 2 units past the goal, so its hit times are fractions of DeltaSize + 2. A
	// move of 8 units is swept over 10.
	const FVector TestDelta = Delta + Dir * 2.f;
	const UBOOL bEncroacher = Actor->IsEncroacher();

	FCheckResult* FirstHit = nullptr;
	UBOOL bMaybeTouch = 0;
	// Encroachers do not sweep. They go to their goal and push what is there through
	// CheckEncroachment.
	if ((Actor->bCollideActors || Actor->bCollideWorld) && !bEncroacher && DeltaSize != 0.f)
	{
		DWORD TraceFlags = 0;
		if (Actor->bCollideActors)
			TraceFlags |= TRACE_HitOthers | TRACE_HitVolumes | (bIgnorePawns ? 0u : DWORD(TRACE_HitPawns));
		if (Actor->bCollideWorld)
			TraceFlags |= TRACE_World;
		const FVector Extent = BoxExtent(Actor);
		// The hits live in GMem and are gone after Mark.Pop, so every use of the list has to come
		// before it. The loops below also count on the nearest hit being first.
		FirstHit = MultiLineCheck(GMem, Actor->Location + TestDelta, Actor->Location, Extent,
		                          Actor->bCollideWorld ? GetLevelInfo() : nullptr, TraceFlags, Actor);
		if (Actor->bCollideWorld || Actor->bBlockActors)
		{
			for (FCheckResult* Test = FirstHit; Test; Test = Test->Next)
			{
				if (bIgnoreBases && IsBasedOn(Actor, Test->Actor))
					continue;
				// Actors that stand on this one are carried along later, so they must not stop it
				// here.
				if (Test->Actor && IsBasedOn(Test->Actor, Actor))
					continue;
				// This records that the sweep met something that was not passed over. The touch
				// step further down needs it for actors that block.
				bMaybeTouch = 1;
				if (Test->Actor && Actor->IsBlockedBy(Test->Actor))
				{
					Hit = *Test;
					break;
				}
			}
		}
	}

	// Stop short of what blocks.
	if (Hit.Time < 1.f && !bNoFail)
	{
		// For a move of 8 with a blocker at time 0.5 of the 10-unit sweep, Dist is 5 and the actor
		// stops at 3. Hit.Time becomes 3 / 8 = 0.375, now a fraction of the requested move. A hit
		// implies that the sweep ran, so DeltaSize is not 0.
		const FLOAT Dist = Hit.Time * (DeltaSize + 2.f);
		if (Dist > 2.f)
		{
			// Delta still needs the time on the scale of the sweep, so it is kept before Hit.Time
			// is rescaled.
			const FLOAT OldTime = Hit.Time;
			Hit.Time = (Dist - 2.f) / DeltaSize;
			Delta = TestDelta * OldTime - Dir * 2.f;
		}
		else
		{
			// The blocker is within the 2-unit gap, so the actor does not advance. A requested
			// turn is still carried out below, although the function then returns 0 because
			// Hit.Time is 0.
			Hit.Time = 0.f;
			Delta = FVector(0, 0, 0);
			if (NewRotation == Actor->Rotation)
			{
				Mark.Pop();
				GStats.AddDword(GEngineStats.STATS_Game_MoveCycles, appCycles() - StartCycles);
				return 0;
			}
		}
	}

	// Encroachers move and then push, or are refused.
	if (bEncroacher && !bTest && !bNoFail && CheckEncroachment(Actor, Actor->Location + Delta, NewRotation, 1))
	{
		// The check runs before the actor is placed, so there is nothing to undo for it. Actors
		// that it pushed before the refusal stay where they were pushed.
		Mark.Pop();
		GStats.AddDword(GEngineStats.STATS_Game_MoveCycles, appCycles() - StartCycles);
		return 0;
	}

	// Apply.
	const UBOOL bFiled = Actor->bCollideActors && CollisionHash;
	// The actor leaves the hash while its location still matches its entry. bFiled remembers this
	// for both places that put it back.
	if (bFiled)
		CollisionHash->RemoveActor(Actor);
	Actor->Location += Delta;
	const FRotator OldRotation = Actor->Rotation;
	Actor->Rotation = NewRotation;

	// Carry the attached actors.
	if (!bTest && Actor->AttachedActors.Num())
	{
		FRotator RotChange(0, 0, 0);
		if (NewRotation != OldRotation)
		{
			// The mask brings each angle into 0 to 65532 in steps of 4. From yaw 65535 to 65541
			// the result is 4 - 65532 = -65528, the same angle as +8. A turn from 5 to 6 gives 0.
			RotChange.Pitch = (NewRotation.Pitch & 0xFFFC) - (OldRotation.Pitch & 0xFFFC);
			RotChange.Yaw = (NewRotation.Yaw & 0xFFFC) - (OldRotation.Yaw & 0xFFFC);
			RotChange.Roll = (NewRotation.Roll & 0xFFFC) - (OldRotation.Roll & 0xFFFC);
		}
		const UBOOL bRotated = NewRotation != OldRotation;
		// Walk by index: the nested moves send events that may change the
		// list.
		for (INT i = 0; i < Actor->AttachedActors.Num(); i++)
		{
			AActor* Other = Actor->AttachedActors(i);
			if (!Other)
				continue;
			if (Actor->Physics == PHYS_Karma && Other->bKarmaCarried && !Other->bCollideActors)
				continue;
			// Rigidly attached actors that do not block get their place from the attach matrix.
			// The others, including rigid ones that block, are swept by the same delta as their
			// base.
			if (!Other->bRigidAttach || Other->bBlockActors)
			{
				if (Other->AttachmentBone == NAME_None)
				{
					FRotator OtherRotation = Other->Rotation + RotChange;
					if (bRotated)
					{
						// The controller turns with its pawn, so the direction it faces follows
						// the base. Roll is put back on both unless the pawn steers roll.
						if (APawn* Pawn = Other->GetAPawn())
						{
							AController* C = Pawn->Controller;
							const INT ControllerRoll = C ? C->Rotation.Roll : 0;
							if (C)
								C->Rotation = C->Rotation + RotChange;
							if (!Pawn->bSteersRoll)
							{
								OtherRotation.Roll = Other->Rotation.Roll;
								if (C)
									C->Rotation.Roll = ControllerRoll;
							}
						}
					}
					// An actor away from the centre also has to swing around it. With a relative
					// location of (100,0,0) and a turn from yaw 0 to 16384, the offset goes to
					// (0,100,0), so (-100,100,0) is added to Delta.
					FVector OffsetChange(0, 0, 0);
					if (bRotated)
						OffsetChange =
						    RotateBetween(OldRotation, NewRotation, Other->RelativeLocation) - Other->RelativeLocation;
					// The nested move gets its own result, so Hit keeps what the base itself ran
					// into. The call ignores bases, or the carrier could block its own passenger.
					FCheckResult OtherHit(1.f);
					MoveActor(Other, Delta + OffsetChange, OtherRotation, OtherHit, 0, 0, 1, 0);
				}
			}
			else
			{
				// This reads the carrier's new Location and Rotation, so it has to follow their
				// assignment. The place is worked out afresh from the attach matrix on each move,
				// so errors do not add up. Rows 0 to 2 hold the axes and row 3 the origin.
				const FMatrix NewFrame = Other->HardAttachMatrix * appActorRigidMatrix(Actor);
				const FCoords Axes(FVector(0, 0, 0), FVector(NewFrame.M[0][0], NewFrame.M[0][1], NewFrame.M[0][2]),
				                   FVector(NewFrame.M[1][0], NewFrame.M[1][1], NewFrame.M[1][2]),
				                   FVector(NewFrame.M[2][0], NewFrame.M[2][1], NewFrame.M[2][2]));
				const FVector Origin(NewFrame.M[3][0], NewFrame.M[3][1], NewFrame.M[3][2]);
				FCheckResult OtherHit(1.f);
				MoveActor(Other, Origin - Other->Location, Axes.OrthoRotation(), OtherHit, 0, 0, 1, 0);
			}
			// The list may have changed: look at this entry only if it is
			// still there.
			if (i >= Actor->AttachedActors.Num() || Actor->AttachedActors(i) != Other)
				continue;
			// A passenger held back, by a wall for instance, may now overlap its carrier. The
			// event is the last test because it has side effects, and it is sent only for a real
			// overlap. A nonzero answer takes the whole move back.
			if (!bNoFail && Other->IsBlockedBy(Actor) && StillOverlaps(Actor, Other) && SendEncroachingOn(Actor, Other))
			{
				// Undo the move.
				Actor->Location -= Delta;
				Actor->Rotation = OldRotation;
				if (bFiled)
					CollisionHash->AddActor(Actor);
				for (INT j = 0; j < Actor->AttachedActors.Num(); j++)
				{
					AActor* Back = Actor->AttachedActors(j);
					if (!Back)
						continue;
					FCheckResult BackHit(1.f);
					MoveActor(Back, -Delta, Back->Rotation, BackHit, 0, 0, 1, 0);
				}
				Mark.Pop();
				GStats.AddDword(GEngineStats.STATS_Game_MoveCycles, appCycles() - StartCycles);
				return 0;
			}
		}
	}

	if (!bTest && !Actor->bOnlyDrawIfAttached)
	{
		// The offset is stored again after each move because the next turn of the base rotates
		// exactly this value in the carrying step.
		if (Actor->Base && Actor->AttachmentBone == NAME_None)
			Actor->RelativeLocation = Actor->Location - Actor->Base->Location;
		if (Actor->Rotation != OldRotation)
			Actor->UpdateRelativeRotation();
	}
	// bCollideActors is tested again because events sent while carrying may have switched it off.
	if (bFiled && Actor->bCollideActors)
		CollisionHash->AddActor(Actor);
	// The actor's rigid-body model without a dynamic body moves with it.
	if (!Actor->bStatic)
		McdModelUpdate(Actor->getKModel());

	if (!bTest)
	{
		// Bump.
		if (Hit.Actor && !Hit.Actor->bWorldGeometry && !IsBasedOn(Actor, Hit.Actor))
		{
			// Both sides hear of the bump, the one that was hit first. With bNoFail the actor went
			// through, but Hit is still set and the bump is still sent.
			AActor* Other = Hit.Actor;
			Other->NotifyBump(Actor);
			Actor->NotifyBump(Other);
		}
		// Touch: what the move reached. The sweep runs 2 units past the
		// move's end (the skin), and a blocked move stops 2 units short of
		// its hit, so a hit lying beyond the distance actually moved is a
		// place the actor never was: touching it would begin a touch that
		// the untouch below ends at once, and the next move would begin it
		// again.
		if (bMaybeTouch || !Actor->bBlockActors)
		{
			const FLOAT Moved = Delta.Size();
			// Say a move of 8 was cut to 3. A hit at 0.2 of the 10-unit sweep lies 2 units out and
			// is touched; one at 0.35 lies 3.5 units out and is not, although 0.35 is below
			// Hit.Time.
			for (FCheckResult* Test = FirstHit; Test && Test->Time < Hit.Time && Test->Time * (DeltaSize + 2.f) < Moved;
			     Test = Test->Next)
			{
				AActor* Other = Test->Actor;
				// A touch handler may delete the moving actor, so bDeleteMe is read again for each
				// hit.
				if (!Other || Other == Actor || Actor->bDeleteMe)
					continue;
				if (bIgnoreBases && Other->IsJoinedTo(Actor))
					continue;
				if (!Actor->IsBlockedBy(Other))
					Actor->BeginTouch(Other);
			}
		}
		// Untouch.
		EndLostTouches(Actor);
	}
	Actor->SetZone(bTest, 0);
	Mark.Pop();
	if (!bTest)
		Actor->ClearRenderData();
	GStats.AddDword(GEngineStats.STATS_Game_MoveCycles, appCycles() - StartCycles);
	// A shortened move also returns 1. A caller that needs to know whether the whole way was free
	// has to look at Hit.Time.
	return Hit.Time > 0.f;
	unguard;
}

/*-----------------------------------------------------------------------------
    Teleport.
-----------------------------------------------------------------------------*/

UBOOL ULevel::FarMoveActor(AActor* Actor, FVector DestLocation, UBOOL bTest, UBOOL bNoCheck, UBOOL bAttachedMove)
{
	// Nothing between the old and the new place is tested, only the destination. bTest leaves out
	// encroachment, the base and the attached actors, but on success it still writes Location.
	guard(ULevel::FarMoveActor);
	check(Actor != nullptr);
	if (Actor->bStatic || !Actor->bCanMove)
		return 0;
	if (!IsFinite(DestLocation))
	{
		WarnNonFinite(Actor, TEXT("FarMoveActor"));
		return 0;
	}
	// Only a test ends early here. A real move to the same place still checks encroachment and
	// leaves its base.
	if (bTest && DestLocation == Actor->Location)
		return 1;
	if (GMoveNesting >= MAX_MOVE_NESTING)
	{
		GLog->Logf(NAME_Warning, TEXT("FarMoveActor: moves nest too deep at %s; the move is refused"),
		           Actor->GetName());
		return 0;
	}
	FMoveNest Nest;

	if (Actor->bCollideActors && CollisionHash)
		CollisionHash->RemoveActor(Actor);
	const FVector OldLocation = Actor->Location;
	FVector NewLocation = DestLocation;
	UBOOL bResult = 1;
	UBOOL bFitted = 1;
	if (!bNoCheck)
	{
		ALevelInfo* Info = GetLevelInfo();
		if (Actor->bCollideWorld || (Actor->bFitWhenPlacing && !(Info && Info->NetMode == NM_Client)))
		{
			// FindSpot may shift NewLocation to make the box fit, so the actor can end up beside
			// DestLocation.
			bResult = FindSpot(BoxExtent(Actor), NewLocation);
			bFitted = bResult;
		}
	}
	// If no fitting place was found, nobody is pushed and no event is sent. CheckEncroachment
	// returns 1 for a refusal, hence the negation.
	if (bFitted && !bTest && !bNoCheck)
		bResult = !CheckEncroachment(Actor, NewLocation, Actor->Rotation, 1);
	// A handler run by the encroachment check has moved the actor itself. Its newer place stands,
	// and a nested MoveActor or FarMoveActor has already put the actor back into the hash.
	if (Actor->Location != OldLocation && !bTest)
		return bResult;
	if (bResult)
	{
		if (!bTest)
		{
			Actor->bTeleportMoved = 1;
			// A teleported actor leaves its base. One that is brought along by its carrier keeps
			// it.
			if (!bAttachedMove)
				Actor->SetBase(nullptr, FVector(0, 0, 1), 1);
			// The attached actors go first because their shift is taken from the carrier's old
			// Location. For a carrier going from (0,0,0) to (100,0,0), a rider at (0,0,50) goes to
			// (100,0,50).
			for (INT i = 0; i < Actor->AttachedActors.Num(); i++)
			{
				AActor* Other = Actor->AttachedActors(i);
				if (Other && Other->AttachmentBone == NAME_None)
					FarMoveActor(Other, Other->Location + (NewLocation - Actor->Location), 0, bNoCheck, 1);
			}
		}
		// Events during the steps above may have filed the actor again at its old place. That
		// entry has to go before Location changes.
		if (Actor->OctreeNodeIds.Num() && CollisionHash && Actor->bCollideActors)
			CollisionHash->RemoveActor(Actor);
		Actor->Location = NewLocation;
	}
	// This runs after a failure too, since the actor was taken out of the hash before the checks.
	if (Actor->bCollideActors && CollisionHash)
		CollisionHash->AddActor(Actor);
	if (bResult)
		Actor->SetZone(bTest, 0);
	if (!bTest)
		Actor->ClearRenderData();
	return bResult;
	unguard;
}

/*-----------------------------------------------------------------------------
    Encroachment.
-----------------------------------------------------------------------------*/

UBOOL ULevel::CheckEncroachment(AActor* Actor, FVector TestLocation, FRotator TestRotation, UBOOL bTouchNotify)
{
	// Returns 1 when the move is refused and 0 when it may go ahead; the caller does the actual
	// placing. The first pass pushes blockers or asks about them, and the second sends the
	// notifications once nobody has refused.
	guard(ULevel::CheckEncroachment);
	check(Actor != nullptr);
	if (!Actor->bCollideActors && !Actor->bBlockActors)
		return 0;
	if (!IsFinite(TestLocation))
		return 0;
	const UBOOL bEncroacher = Actor->IsEncroacher();
	FMatrix OldWorldToLocal = FMatrix::Identity, NewLocalToWorld = FMatrix::Identity;
	const FVector SavedLocation = Actor->Location;
	const FRotator SavedRotation = Actor->Rotation;
	if (bEncroacher)
	{
		// The old world-to-local and the new local-to-world matrix together tell where a point
		// fixed to the actor ends up. The actor is placed at the goal just long enough to read the
		// second one.
		OldWorldToLocal = Actor->WorldToLocal();
		Actor->Location = TestLocation;
		Actor->Rotation = TestRotation;
		NewLocalToWorld = Actor->LocalToWorld();
		Actor->Location = SavedLocation;
		Actor->Rotation = SavedRotation;
	}
	ALevelInfo* Info = GetLevelInfo();

	FMemStackMark Mark(GMem);
	FCheckResult* List = CollisionHash ? CollisionHash->ActorEncroachmentCheck(GMem, Actor, TestLocation, TestRotation,
	                                                                           TRACE_AllColliding, 0)
	                                   : nullptr;
	for (FCheckResult* Test = List; Test; Test = Test->Next)
	{
		AActor* Other = Test->Actor;
		if (!Other || Other == Actor || Other == Info || Other->IsJoinedTo(Actor) || !Actor->IsBlockedBy(Other))
			continue;
		UBOOL bPushed = 0;
		if (bEncroacher && !Other->IsEncroacher())
		{
			// For a plain shift the push equals the shift. A turn adds one and a half times the
			// way the point at Other's location is carried: 4 units give 6, enough to clear a
			// corner that swings round.
			FVector Push = TestLocation - Actor->Location;
			if (TestRotation != Actor->Rotation)
			{
				const FVector Carried =
				    NewLocalToWorld.TransformFVector(OldWorldToLocal.TransformFVector(Other->Location));
				Push += (Carried - Other->Location) * 1.5f;
			}
			Other->moveSmooth(Push);

			// StillOverlaps reads the actor's own placement, so it stands at the goal for this one
			// test and is put back at once.
			Actor->Location = TestLocation;
			Actor->Rotation = TestRotation;
			const UBOOL bStill = StillOverlaps(Actor, Other);
			Actor->Location = SavedLocation;
			Actor->Rotation = SavedRotation;
			if (!bStill)
			{
				// A push longer than 2 units may have gone too far, so half of it is taken back as
				// a swept move. After a push of 6, Other tries to return by 3.
				if (Push.SizeSquared() > 4.f)
				{
					Actor->Location = TestLocation;
					FCheckResult BackHit(1.f);
					MoveActor(Other, Push * -0.5f, Other->Rotation, BackHit, 0, 0, 0, 0);
					Actor->Location = SavedLocation;
				}
				SendRanInto(Actor, Other);
				bPushed = 1;
			}
		}
		if (bPushed)
			continue;
		// Asked for encroachers as well as for blockers that could not be pushed clear. The first
		// refusal ends everything, before any EncroachedBy is sent.
		if (SendEncroachingOn(Actor, Other))
		{
			Mark.Pop();
			return 1;
		}
		SendRanInto(Actor, Other);
	}

	if (bTouchNotify)
		EndLostTouches(Actor);

	// This is the list gathered before the pushes, so a blocker that was pushed clear is also told
	// EncroachedBy. Overlapped actors that do not block begin a touch instead.
	for (FCheckResult* Test = List; Test; Test = Test->Next)
	{
		AActor* Other = Test->Actor;
		if (!Other || Other == Actor || Other == Info || Other->IsJoinedTo(Actor))
			continue;
		if (Actor->IsBlockedBy(Other))
		{
			AActorEvents::EncroachedBy_Parms Parms{Actor};
			appSendActorEvent(Other, NAME_EncroachedBy, &Parms, 1);
		}
		else if (bTouchNotify)
			Actor->BeginTouch(Other);
	}
	Mark.Pop();
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Fitting boxes into the world.
-----------------------------------------------------------------------------*/

UBOOL ULevel::FindSpot(FVector Extent, FVector& Location)
{
	// Tries the given place, then a shift up or down through CheckSlice, then a shift sideways
	// away from walls. After a failure Location may hold a rejected place, so callers must not use
	// it.
	guard(ULevel::FindSpot);
	if (!IsFinite(Extent) || !IsFinite(Location))
		return 0;
	ALevelInfo* Info = GetLevelInfo();
	FCheckResult Hit(1.f);
	if (!EncroachingWorldGeometry(Hit, Location, Extent, 0, Info))
		return 1;
	if (Extent.IsZero())
		return 0;

	// CheckSlice changes Location even when it fails, so the sideways search needs the original.
	const FVector StartLocation = Location;
	INT bKeepTrying = 0;
	if (CheckSlice(Location, Extent, bKeepTrying))
		return 1;
	// The flat slice was free, so the trouble is one of height and the corner probes are not
	// tried.
	if (!bKeepTrying)
		return 0;

	// Corner probes.
	Location = StartLocation;
	// With an extent of (20,20,50) the probes are flat boxes of half size 10, centred 11 units out
	// on both axes. Each covers about one quarter of the footprint.
	const FVector Probe(0.5f * Extent.X, 0.5f * Extent.Y, 1.f);
	INT Successes = 0;
	const INT Signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
	for (INT i = 0; i < 4 && Successes < 2; i++)
	{
		const FVector Offset(Signs[i][0] * 0.55f * Extent.X, Signs[i][1] * 0.55f * Extent.Y, 0.f);
		if (!EncroachingWorldGeometry(Hit, StartLocation + Offset, Probe, 0, Info))
		{
			// Two free corners on one side add up, (-11,-11) and (-11,11) to (-22,0), which leads
			// away from the wall opposite. Two diagonal corners cancel out, and the full-box check
			// below then refuses the unchanged place.
			Successes++;
			Location += Offset;
		}
	}
	if (Successes == 0)
		return 0;
	// A single free corner counts double: an offset of (-11,-11) becomes (-22,-22).
	if (Successes == 1)
		Location = Location * 2.f - StartLocation;

	// The straight line to the new place must be free, or the box could end up on the far side of
	// a thin wall.
	if (!SingleLineCheck(Hit, nullptr, Location, StartLocation, TRACE_World, FVector(0, 0, 0)))
		return 0;
	if (EncroachingWorldGeometry(Hit, Location, Extent, 0, Info))
		return 0;
	// The shift is usually larger than needed, so the box is swept back towards the start and a
	// fifth of the shift beyond it. It rests where it meets the wall.
	const FVector End = StartLocation + (StartLocation - Location) * 0.2f;
	if (!SingleLineCheck(Hit, nullptr, End, Location, TRACE_World, Extent))
		Location = Hit.Location;
	return 1;
	unguard;
}

UBOOL ULevel::CheckSlice(FVector& Location, FVector Extent, INT& bKeepTrying)
{
	guard(ULevel::CheckSlice);
	bKeepTrying = 0;
	ALevelInfo* Info = GetLevelInfo();
	const FVector Slice(Extent.X, Extent.Y, 1.f);
	FCheckResult Hit(1.f);
	if (EncroachingWorldGeometry(Hit, Location, Slice, 0, Info))
	{
		// Even the flat slice is inside geometry, so moving up or down is not enough. This tells
		// FindSpot to try sideways.
		bKeepTrying = 1;
		return 0;
	}
	const UBOOL bMissed =
	    SingleLineCheck(Hit, nullptr, Location - FVector(0, 0, 2.f * Extent.Z), Location, TRACE_World, Slice);
	// Kept now because the checks below reuse Hit.
	const FVector FloorNormal = Hit.Normal;
	// The sweep is two half heights long, so a time above 0.5 puts the floor lower than the box's
	// feet. What is in the way is then overhead, and the box goes down. With Extent.Z 50 and time
	// 0.8 it sinks by 0.6 * 50 - 1 = 29.
	if (bMissed || Hit.Time > 0.5f)
	{
		if (bMissed)
			Location.Z -= Extent.Z;
		else
			Location.Z -= (2.f * Hit.Time - 1.f) * Extent.Z - 1.f;
		if (!EncroachingWorldGeometry(Hit, Location, Extent, 0, Info))
		{
			// The box may have been lowered further than needed, so it is swept up again to just
			// under what it meets.
			if (!SingleLineCheck(Hit, nullptr, Location + FVector(0, 0, Extent.Z), Location, TRACE_World, Extent))
				Location = Hit.Location;
			return 1;
		}
	}
	else
	{
		// Here the floor cuts into the lower half. With Extent.Z 50 and time 0.2 the box rises by
		// 0.6 * 50 + 1 = 31, one unit more than it needs.
		Location.Z += (1.f - 2.f * Hit.Time) * Extent.Z + 1.f;
		if (!EncroachingWorldGeometry(Hit, Location, Extent, 0, Info))
			return 1;
	}
	// The last try moves the box sideways along the slope's normal. On a level floor the normal
	// has no X or Y part, so nothing shifts and the check fails again.
	Location.X += FloorNormal.X * Extent.X;
	Location.Y += FloorNormal.Y * Extent.X;
	return !EncroachingWorldGeometry(Hit, Location, Extent, 0, Info);
	unguard;
}

/*-----------------------------------------------------------------------------
    Dropping onto the floor.
-----------------------------------------------------------------------------*/

UBOOL ULevel::ToFloor(AActor* InActor, UBOOL bAlign, AActor* /*IgnoreActor*/)
{
	guard(ULevel::ToFloor);
	check(InActor != nullptr);
	// Static meshes give their bounds here once they exist.
	const FVector Extent = BoxExtent(InActor);
	FCheckResult Hit(1.f);
	// A nonzero result means that the sweep met nothing, so without a floor below the actor stays
	// where it is.
	if (SingleLineCheck(Hit, InActor, InActor->Location - FVector(0, 0, 524288.f), InActor->Location, TRACE_World,
	                    Extent))
		return 0;
	if (Hit.Actor && Hit.Actor == GetLevelInfo() && Model)
	{
		// PointCheck returns 0 when the box at the hit place is inside the level's solid part. The
		// actor is then not moved.
		FCheckResult Inside(1.f);
		if (Model->PointCheck(Inside, nullptr, Hit.Location, Extent, 0) == 0)
			return 0;
	}
	// This is a full teleport with its checks: it drops the actor's base, and FindSpot may shift
	// the final place away from Hit.Location.
	FarMoveActor(InActor, Hit.Location, 0, 0, 0);
	if (bAlign)
	{
		// The normal's rotation points the actor's X axis along the normal. On a level floor that
		// is pitch 16384, and taking off this quarter turn gives 0, so the actor stands upright.
		InActor->Rotation = Hit.Normal.Rotation();
		InActor->Rotation.Pitch -= 16384;
	}
	return 1;
	unguard;
}
