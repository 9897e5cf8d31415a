// The controller's latent moves: MoveTo (to a point), MoveToward (to an
// actor, usually the next node of a route) and FinishRotation. Each native
// sets the move up and stores the latent action; the poll runs once a tick
// until the pawn arrives, the move times out or its pawn or target is gone.
// The steering itself is the pawn's moveToward.
#include "ZrRouteSearchPrivate.h"

FVector AActor::GetDestination(AController* /*Asker*/)
{
	// MoveToward steers at this point instead of reading Location, so a class can send pawns to
	// another spot.
	return Location;
}

// Controllers heading for a vehicle go to its entry point.
FVector AVehicle::GetDestination(AController* /*Asker*/)
{
	return Location + EntryPosition;
}

namespace
{
void SetLatent(AController* C, INT Action)
{
	// Action 0 ends the wait. Without a state frame nothing is stored.
	if (FStateFrame* SF = C->GetStateFrame())
		SF->LatentAction = Action;
}

void MatchWalking(APawn* Pawn, UBOOL bWalk)
{
	// Sends the event only on a change, with both flags reduced to 0 or 1 for the comparison. The
	// event can run script, so callers must test Pawn again afterwards.
	if ((bWalk ? 1 : 0) != (Pawn->bIsWalking ? 1 : 0))
	{
		APawnEvents::SetWalking_Parms Parms{UBOOL(bWalk ? 1 : 0)};
		appSendActorEvent(Pawn, ENGINE_SetWalking, &Parms, 0);
	}
}

// Whether a spec lets the pawn through as it is now (size, flags, landing).
UBOOL PathSuits(APawn* Pawn, UReachSpec* Path)
{
	// Spec sizes are whole numbers, so the pawn's are truncated to match: a radius of 25.8 passes
	// a spec of 25. One required move flag the pawn lacks is enough to fail. bForced excuses only
	// the landing speed, never size or flags.
	return Path->CollisionRadius >= appTrunc(Pawn->CollisionRadius) &&
	       Path->CollisionHeight >= appTrunc(Pawn->CollisionHeight) &&
	       !(Path->ReachFlags & ~Pawn->calcMoveFlags()) &&
	       (Path->MaxLandingVelocity <= appTrunc(Pawn->MaxFallSpeed) || Path->bForced);
}

UBOOL SuggestPreparation(ANavigationPoint* Nav, APawn* Pawn)
{
	ANavigationPointEvents::SuggestMovePreparation_Parms Parms{Pawn, 0};
	appSendActorEvent(Nav, ENGINE_SuggestMovePreparation, &Parms, 0);
	return Parms.ReturnValue;
}
} // namespace

/*-----------------------------------------------------------------------------
    MoveTo.
-----------------------------------------------------------------------------*/

void AController::StartMoveTo(FVector TargetPoint, AActor* FacingActor, UBOOL bWalk)
{
	guard(AController::StartMoveTo);
	if (!Pawn)
		return;
	MatchWalking(Pawn, bWalk);
	if (!Pawn)
		return;
	// Measured after SetWalking, which may have changed or removed the pawn.
	const FVector Move = TargetPoint - Pawn->Location;
	MoveTarget = nullptr;
	Pawn->bSlowingForArrival = 0;
	Pawn->DesiredSpeedFraction = Pawn->MaxDesiredSpeedFraction;
	Pawn->ArrivalOffset = 0.f;
	Pawn->NextPathRadius = 0.f;
	Focus = FacingActor;
	Pawn->setMoveTimer(Move);
	SetLatent(this, LATENT_MoveTo);
	Destination = TargetPoint;
	// With no actor to face, the pawn looks where it is going.
	if (!Focus)
		FocalPoint = TargetPoint;
	bAdjusting = 0;
	CurrentPath = nullptr;
	NextRoutePath = nullptr;
	Pawn->ClearSerpentine();
	bTacticalMovement = 0;
	AdjustLocation = Destination;
	// The first step is taken at once. Its result is ignored, so an arrival here is noticed by the
	// next poll.
	Pawn->moveToward(Destination, nullptr);
	unguard;
}

void AController::PollMoveTo()
{
	guard(AController::PollMoveTo);
	// A negative MoveTimer ends the move, which is also how StopAtLedge cancels it. A falling pawn
	// is exempt, so the move is not dropped in mid-air.
	if (!Pawn || (MoveTimer < 0.f && Pawn->Physics != PHYS_Falling))
	{
		SetLatent(this, 0);
		return;
	}
	// A detour to AdjustLocation comes first. When moveToward reports arrival the flag drops and
	// this same poll goes on toward Destination.
	if (bAdjusting)
		bAdjusting = !Pawn->moveToward(AdjustLocation, nullptr);
	if (!Pawn)
	{
		SetLatent(this, 0);
		return;
	}
	if (bAdjusting)
	{
		CheckFears();
		return;
	}
	if (Pawn->moveToward(Destination, nullptr))
		SetLatent(this, 0);
	else if (Pawn)
		CheckFears();
	else
		SetLatent(this, 0);
	unguard;
}

/*-----------------------------------------------------------------------------
    MoveToward.
-----------------------------------------------------------------------------*/

void AController::StartMoveToward(AActor* TargetActor, AActor* FacingActor, FLOAT OffsetOverride, UBOOL bMayStrafe,
                                  UBOOL bWalk)
{
	guard(AController::StartMoveToward);
	// Returns before any latent action is stored, so this call sets up no wait.
	if (!TargetActor || !Pawn)
		return;
	MatchWalking(Pawn, bWalk);
	if (!Pawn)
		return;
	const FVector Move = TargetActor->Location - Pawn->Location;
	Pawn->bSlowingForArrival = 0;
	Pawn->DesiredSpeedFraction = Pawn->MaxDesiredSpeedFraction;
	MoveTarget = TargetActor;
	Focus = FacingActor;
	// A pawn can move away, so the time is a fixed 1.2 s instead of one worked out from the
	// distance.
	if (TargetActor->GetAPawn())
		MoveTimer = 1.2f;
	else
		Pawn->setMoveTimer(Move);
	Destination = TargetActor->GetDestination(this);
	SetLatent(this, LATENT_MoveToward);
	bAdjusting = 0;
	AdjustLocation = Destination;
	Pawn->ClearSerpentine();
	// Strafing needs the caller's consent and one further reason: carrying a flag, bAlwaysStrafe,
	// a network game, a pawn drawn within the last 5 s, or bSoaking.
	bTacticalMovement =
	    bMayStrafe && ((PlayerReplicationInfo && PlayerReplicationInfo->HasFlag) || bAlwaysStrafe ||
	                   (Level && Level->NetMode != NM_Standalone) ||
	                   (Level && Level->TimeSeconds - Pawn->LastDrawnTime < 5.f) || bSoaking);

	ANavigationPoint* Nav = Cast<ANavigationPoint>(TargetActor);
	CurrentPath = nullptr;
	NextRoutePath = nullptr;
	FLOAT Offset = 0.f;
	if (Nav)
	{
		if (Nav->bAlwaysPrepareMove)
			SuggestPreparation(Nav, Pawn);
		if (Pawn && Pawn->ValidAnchor())
		{
			// The spec in use runs from the pawn's anchor to the target node. Without a valid
			// anchor or a direct spec CurrentPath stays null, and the route and path direction
			// steps below are skipped.
			CurrentPath = Pawn->Anchor->GetReachSpecTo(Nav);
			if (CurrentPath)
			{
				// Three cases in order: a forced path lets the node prepare the pawn, a path that
				// does not suit lets the controller prepare, and a plain walking path ending at
				// most 35 units above the pawn may be dodged along.
				if (CurrentPath->bForced && Nav->bPrepareForcedMove)
					SuggestPreparation(Nav, Pawn);
				else if (!PathSuits(Pawn, CurrentPath))
				{
					AControllerEvents::PrepareForMove_Parms Parms{Nav, CurrentPath};
					appSendActorEvent(this, ENGINE_PrepareForMove, &Parms, 1);
				}
				else if (Pawn->Physics == PHYS_Walking && CurrentPath->End &&
				         CurrentPath->End->Location.Z <= Pawn->Location.Z + 35.f &&
				         !(CurrentPath->ReachFlags & ~(REACH_Walk | REACH_Forced)))
				{
					if (appRouteRand() < DodgeToGoalChance)
						appSendActorEvent(this, ENGINE_MayDodgeToMoveTarget, nullptr, 0);
					// The event may have picked another target. The spec led to the old node, so
					// it is dropped, and Nav becomes null if the new target is no navigation
					// point.
					if (MoveTarget != Nav)
					{
						CurrentPath = nullptr;
						NextRoutePath = nullptr;
						Nav = Cast<ANavigationPoint>(MoveTarget);
					}
				}
			}
		}
		// Any of the events above may have taken the pawn away.
		if (!Pawn)
			return;
		if (CurrentPath && CurrentPath->Start && CurrentPath->End)
		{
			NextRoutePath = nullptr;
			ANavigationPoint* PathEnd = CurrentPath->End;
			// When the route goes on past this node, finds the node in the cache and takes the
			// spec to the one after it. The index stops at 14, so i + 1 never passes 15.
			if (RouteGoal && Nav == PathEnd && RouteGoal != Nav)
				for (INT i = 0; i < 15 && RouteCache[i]; i++)
					if (RouteCache[i] == PathEnd)
					{
						if (ANavigationPoint* After = Cast<ANavigationPoint>(RouteCache[i + 1]))
							NextRoutePath = PathEnd->GetReachSpecTo(After);
						break;
					}
			// WantsLedgeCheck measures the pawn's distance from the path along this direction, and
			// the weaving below compares it with the pawn's velocity.
			CurrentPathDir = (PathEnd->Location - CurrentPath->Start->Location).SafeNormal();
			AFlyingPathNode* FlyStart = Cast<AFlyingPathNode>(CurrentPath->Start);
			if ((Pawn->Physics == PHYS_Swimming || Pawn->Physics == PHYS_Flying) && FlyStart)
			{
				const FVector Delta = Destination - FlyStart->Location;
				// The destination lies outside the start node's cylinder, so the pawn first heads
				// for the point where the line from the destination meets that cylinder.
				if (appFabs(Delta.Z) > FlyStart->CollisionHeight || Delta.Size2D() > FlyStart->CollisionRadius)
				{
					FVector TraceEnd = FlyStart->Location;
					// For an ordinary node below, within the radius, the line goes straight up
					// instead, to 10 units above the cylinder's floor. A node at height 1000 with
					// CollisionHeight 300 gives 710, so the pawn leaves through the bottom right
					// above its destination.
					if (!Cast<AFlyingPathNode>(PathEnd) && Delta.Size2D() < FlyStart->CollisionRadius &&
					    Destination.Z < FlyStart->Location.Z)
						TraceEnd = FVector(Destination.X, Destination.Y,
						                   FlyStart->Location.Z - FlyStart->CollisionHeight + 10.f);
					FCheckResult Hit(1.f);
					if (!appActorLineCheck(Hit, FlyStart, TraceEnd, Destination, FVector(0, 0, 0), 0, 0))
					{
						bAdjusting = 1;
						AdjustLocation = Hit.Location;
					}
				}
			}
		}
		if (Nav && !Nav->bNeverWeave && !Nav->bNoWeaving)
		{
			if (CurrentPath)
			{
				Pawn->SerpentineTime = 0.f;
				Pawn->SerpentineDir = Pawn->Velocity.SafeNormal();
				// Weaving room is what the spec leaves beside the pawn, held between 0 and four
				// pawn radii. For a pawn of radius 25, a spec of 100 gives 75 and one of 200 gives
				// 100 instead of 175.
				FLOAT Room = FLOAT(CurrentPath->CollisionRadius) - Pawn->CollisionRadius;
				const FLOAT MaxRoom = 4.f * Pawn->CollisionRadius;
				Room = Room < 0.f ? 0.f : (Room > MaxRoom ? MaxRoom : Room);
				Pawn->SerpentineDist = Room * (0.5f + appRouteRand());
				const FLOAT D = CurrentPathDir | Pawn->SerpentineDir;
				const FLOAT D4 = D * D * D * D;
				// D is the cosine between path and velocity. Moving along the path (D = 1) scales
				// the weave to nothing, moving across it (D = 0) keeps it whole. Below about -0.84
				// the pawn is heading back, so the distance is kept and SerpentineTime set
				// instead.
				if (D < 0.f && 1.f - D4 < 0.5f)
					Pawn->SerpentineTime = 0.8f;
				else
					Pawn->SerpentineDist *= 1.f - D4;
			}
			if (Nav != RouteGoal)
			{
				// Only nodes before the goal get a loose arrival. With NextPathRadius 75, a pawn
				// radius of 25 and a random value of 0.5 the offset is 0.85 * 50 = 42.5.
				// NextPathRadius must be read here, as it is reset below.
				const FLOAT Extra = Pawn->NextPathRadius - Pawn->CollisionRadius;
				Offset = (0.7f + 0.3f * appRouteRand()) * (Extra > 0.f ? Extra : 0.f);
			}
		}
	}
	// An override of 0 means none was given.
	Pawn->ArrivalOffset = OffsetOverride != 0.f ? OffsetOverride : Offset;
	Pawn->NextPathRadius = 0.f;
	// While the move is being prepared the pawn is not steered; PollMoveToward holds back on the
	// same flag. An event may also have cleared MoveTarget.
	if (!bPreparingMove && MoveTarget)
		Pawn->moveToward(Destination, MoveTarget);
	unguard;
}

void AController::PollMoveToward()
{
	guard(AController::PollMoveToward);
	if (!MoveTarget || !Pawn || MoveTarget->bDeleteMe || (MoveTimer < 0.f && Pawn->Physics != PHYS_Falling))
	{
		SetLatent(this, 0);
		return;
	}
	// Keeps the latent action, so script goes on waiting. The timeout above still applies
	// meanwhile.
	if (bPreparingMove)
		return;
	if (bAdjusting)
		bAdjusting = !Pawn->moveToward(AdjustLocation, MoveTarget);
	if (!MoveTarget || !Pawn)
	{
		SetLatent(this, 0);
		return;
	}
	// The detour out of a flying node's cylinder may never hit its point exactly. It also ends
	// when the velocity points away from AdjustLocation, meaning the pawn has passed it, and the
	// whole move ends if the node itself is reached.
	if (bAdjusting && Cast<AFlyingPathNode>(MoveTarget))
	{
		if (Pawn->ReachedDestination(Pawn->Location - MoveTarget->Location, MoveTarget))
		{
			SetLatent(this, 0);
			return;
		}
		if (((AdjustLocation - Pawn->Location) | Pawn->Velocity) < 0.f)
			bAdjusting = 0;
	}
	if (bAdjusting)
		return;

	// Asked again on each poll because the target can move. The height changes below therefore
	// start from a fresh value and do not add up.
	Destination = MoveTarget->GetDestination(this);
	if (Pawn->Physics == PHYS_Flying)
	{
		if (APawn* Target = MoveTarget->GetAPawn())
		{
			// A flying pawn aims above the other pawn's centre: 56 units for a moving target with
			// CollisionHeight 80, and at least twice the target's height for a stationary one.
			if (Target->bStationary)
			{
				const FLOAT Own = 2.5f * CollisionHeight;
				Destination.Z += 2.f * (Target->CollisionHeight > Own ? Target->CollisionHeight : Own);
			}
			else
				Destination.Z += 0.7f * Target->CollisionHeight;
		}
		else if (Cast<ANavigationPoint>(MoveTarget) && !Cast<AFlyingPathNode>(MoveTarget))
		{
			// Coming off a lift, the pawn first rises or sinks in place to the exit's height.
			if (Cast<ALiftExit>(MoveTarget) && CurrentPath && Cast<ALiftCenter>(CurrentPath->Start))
				Destination = FVector(Pawn->Location.X, Pawn->Location.Y, MoveTarget->Location.Z);
			else if (Pawn->Location.Z < Destination.Z)
			{
				// Aims high so that the pawn climbs. For a destination at 1000 and a node height
				// of 50, a pawn at 970 aims for 1050, one at 900 for 1500.
				if (Pawn->Location.Z > Destination.Z - MoveTarget->CollisionHeight)
					Destination.Z += MoveTarget->CollisionHeight;
				else
					Destination.Z += 500.f;
			}
		}
	}
	else if (Pawn->Physics == PHYS_Spider)
		Destination = Destination - Pawn->Floor * MoveTarget->CollisionRadius;

	// Kept because moveToward may change the speed for an arrival; it is put back below when the
	// target is a pawn.
	const FLOAT OldDesiredSpeed = Pawn->DesiredSpeedFraction;
	if (Pawn->moveToward(Destination, MoveTarget))
		SetLatent(this, 0);
	else if (Pawn && MoveTarget && Pawn->Physics == PHYS_Walking)
	{
		const FVector Delta = Destination - Pawn->Location;
		// The pawn stands right above or below the destination without having arrived. Taking
		// extra time off makes such a move run out sooner.
		if (Delta.Size2D() < Pawn->CollisionRadius)
		{
			MoveTimer -= Pawn->SmoothedPhysicsTime;
			// For a radius of 25 this means more than 95 units above. If something other than the
			// target blocks the line down, the move ends at once.
			if (Pawn->Location.Z > Destination.Z + Pawn->CollisionRadius + 70.f && XLevel)
			{
				FCheckResult Hit(1.f);
				XLevel->SingleLineCheck(Hit, Pawn, Destination, Pawn->Location, ROUTE_TRACE_World);
				if (Hit.Time < 1.f && Hit.Actor != MoveTarget)
					SetLatent(this, 0);
			}
		}
	}
	if (!MoveTarget || !Pawn)
	{
		SetLatent(this, 0);
		return;
	}
	// Skipped when the move has just ended.
	if (GetLatentAction() == LATENT_MoveToward)
		CheckFears();
	// Drops the steering offsets, so between polls Destination holds the target's real location.
	Destination = MoveTarget->Location;
	if (APawn* Target = MoveTarget->GetAPawn())
	{
		Pawn->DesiredSpeedFraction = OldDesiredSpeed;
		// The target is in water this pawn cannot swim in, so the next poll gives up, unless the
		// pawn is falling.
		if (!Pawn->bCanSwim && Target->PhysicsVolume && Target->PhysicsVolume->bWaterVolume)
			MoveTimer = -1.f;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void AController::execMoveTo(FFrame& Stack, void* /*Result*/)
{
	FVector TargetPoint(0, 0, 0);
	// Arguments are read from the script stack in their declared order, and all of them before
	// P_FINISH.
	Stack.Step(Stack.Object, &TargetPoint);
	P_GET_OBJECT(AActor, FacingActor);
	P_GET_UBOOL_OPTX(bWalk, 0);
	P_FINISH;
	StartMoveTo(TargetPoint, FacingActor, bWalk);
}

void AController::execPollMoveTo(FFrame& /*Stack*/, void* /*Result*/)
{
	PollMoveTo();
}

void AController::execMoveToward(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(AActor, TargetActor);
	// Preset so that a call without a facing argument faces the target. TargetActor must therefore
	// be read first.
	AActor* FacingActor = TargetActor;
	Stack.Step(Stack.Object, &FacingActor);
	P_GET_FLOAT(OffsetOverride);
	P_GET_UBOOL_OPTX(bMayStrafe, 0);
	P_GET_UBOOL_OPTX(bWalk, 0);
	P_FINISH;
	StartMoveToward(TargetActor, FacingActor, OffsetOverride, bMayStrafe, bWalk);
}

void AController::execPollMoveToward(FFrame& /*Stack*/, void* /*Result*/)
{
	PollMoveToward();
}

void AController::execFinishRotation(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	SetLatent(this, LATENT_FinishRotation);
}

void AController::execPollFinishRotation(FFrame& /*Stack*/, void* /*Result*/)
{
	// A missing pawn counts as finished, otherwise script would wait for a turn that cannot
	// happen.
	if (!Pawn || Pawn->ReachedDesiredRotation())
		SetLatent(this, 0);
}
