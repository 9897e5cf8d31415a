// Pawn reachability: whether a pawn could get to a point or an actor. Cheap
// answers first (arrival, the anchor's specs, distance, sight), then a
// simulation that pushes the pawn through the world with test steps in the
// movement style of its physics mode, with jumps and hand-overs between
// styles; the pawn is put back afterwards.
#include "ZrPawnNavHelpers.h"

namespace
{
// Squared distance limits outside the editor.
const FLOAT ReachActorLimitSquared = 1440000.f;
// As plain distances these two limits are 1200 and about 849 units.
const FLOAT ReachNavLimitSquared = 720000.f;
// The deepest chain of hand-overs between simulations.
const INT ReachMaxHandOvers = 8;

// Hand-overs nest one simulation inside another (game thread only).
INT GReachDepth = 0;

// The destructor takes the count back, so a simulation may return from anywhere without upsetting
// it. The outermost simulation runs at depth 1, eight hand-overs bring it to 9, and the next one
// at 10 is refused.
struct FReachDepth
{
	FReachDepth() { GReachDepth++; }
	~FReachDepth() { GReachDepth--; }
	UBOOL TooDeep() const { return GReachDepth > ReachMaxHandOvers + 1; }
};

// The common frame of the step-wise simulations: the pawn's location and
// velocity, put back when it ends.
struct FReachFrame
{
	APawn* Pawn;
	// Taken when the frame is built, so the frame must exist before the first test step. After a
	// hand-over the inner frame returns the pawn to the hand-over place, and the outer one then
	// returns it to the start.
	FVector OldLocation;
	FVector OldVelocity;
	// A limit of 100 lets 100 calls of Next succeed. The loops call it after their step, so a
	// simulation can take 101 steps.
	INT Counter;
	explicit FReachFrame(APawn* P)
	    : Pawn(P), OldLocation(P->Location), OldVelocity(P->Velocity), Counter(GIsEditor ? 10000 : 100)
	{
	}
	// Counts one iteration; false when the limit is used up.
	UBOOL Next() { return --Counter >= 0; }
	// Ends the simulation: the warp-zone test, the snap back, the answer.
	INT Finish(UBOOL bSuccess, INT ReachFlags, AActor* GoalActor)
	{
		// A failed simulation still counts if the pawn ended in the zone behind the goal's warp
		// marker. This has to be tested before the snap back, since it depends on where the pawn
		// got to.
		if (!bSuccess)
			if (AWarpZoneMarker* Marker = Cast<AWarpZoneMarker>(GoalActor))
				bSuccess = Pawn->Region.Zone && Pawn->Region.Zone == Marker->MarkedWarpZone;
		appPawnSnapBack(Pawn, OldLocation);
		Pawn->Velocity = OldVelocity;
		return bSuccess ? ReachFlags : 0;
	}
};

// The style that takes over from where a walk ended; walkReachable acts on it after its loop.
enum EHandOver
{
	HANDOVER_None,
	HANDOVER_Fly,
	HANDOVER_Swim,
};

inline FVector EyeOf(const APawn* P)
{
	return P->Location + FVector(0, 0, P->BaseEyeHeight);
}

// One iteration of a flying or swimming simulation: arrival (bArrived and
// bSuccess set), else a step of Move toward Dest, at most Step long; a step
// that bumped into its goal succeeds and answers STEP_Stopped.
INT FloatingStep(APawn* P, const FVector& Dest, AActor* GoalActor, FLOAT Step,
                 INT (APawn::*Move)(FVector, AActor*, FLOAT), UBOOL& bSuccess, UBOOL& bArrived)
{
	const FVector Delta = Dest - P->Location;
	if (P->ReachedDestination(Delta, GoalActor))
	{
		// bArrived sets true arrival apart from a bump into the goal: the callers leave their loop
		// at once on it, before they look at water.
		bSuccess = bArrived = 1;
		return STEP_Stopped;
	}
	// A remainder shorter than Step is taken whole, so the pawn does not overshoot the goal.
	INT R = Delta.SizeSquared() < Step * Step ? (P->*Move)(Delta, GoalActor, 8.f)
	                                           : (P->*Move)(Delta.SafeNormal() * Step, GoalActor, 4.1f);
	if (R == STEP_ReachedGoal)
	{
		// Turned into a stop so that the caller's ordinary stop test ends the loop, with bSuccess
		// carrying the good news.
		R = STEP_Stopped;
		bSuccess = 1;
	}
	return R;
}
} // namespace

/*-----------------------------------------------------------------------------
    Abilities and specs.
-----------------------------------------------------------------------------*/

INT APawn::calcMoveFlags()
{
	// REACH_Forced is set for any pawn, so a path is never turned down for being forced.
	INT Flags = REACH_Forced;
	if (bCanWalk)
		Flags |= REACH_Walk;
	if (bCanFly)
		Flags |= REACH_Fly;
	if (bCanSwim)
		Flags |= REACH_Swim;
	if (bJumpCapable)
		Flags |= REACH_Jump;
	if (bCanClimbLadders)
		Flags |= REACH_Ladder;
	// Doors, special paths and player paths depend on the controller; a pawn without one lacks all
	// three.
	if (Controller)
	{
		if (Controller->bCanOpenDoors)
			Flags |= REACH_Door;
		if (Controller->bCanUseSpecialPaths)
			Flags |= REACH_Special;
		if (Controller->bIsPlayer)
			Flags |= REACH_Player;
	}
	return Flags;
}

UBOOL APawn::SpecAdmits(const UReachSpec* Spec)
{
	if (!Spec)
		return 0;
	// Sizes are compared as whole numbers, so a pawn of radius 34.9 fits a path of 34. The flag
	// test fails if the path asks for any ability the pawn lacks. Forced paths are let off the
	// landing speed.
	return appTrunc(CollisionRadius) <= Spec->CollisionRadius && appTrunc(CollisionHeight) <= Spec->CollisionHeight &&
	       (Spec->ReachFlags & ~calcMoveFlags()) == 0 &&
	       (Spec->MaxLandingVelocity <= appTrunc(MaxFallSpeed) || Spec->bForced);
}

INT ASVehicleTrigger::ReachedBy(APawn* P, const FVector& /*TestPosition*/)
{
	if (!P)
		return 0;
	// Uses the pawn's own place, not the test position. A height difference equal to
	// CollisionHeight still counts, while a horizontal distance equal to the radius does not.
	return appFabs(P->Location.Z - Location.Z) <= CollisionHeight &&
	       (P->Location - Location).SizeSquared2D() < CollisionRadius * CollisionRadius;
}

INT ALadder::ReachedBy(APawn* P, const FVector& TestPosition)
{
	if (!P || !P->OnLadder)
		return 0;
	// Just the distance along the climbing direction matters; being off to the side is ignored.
	return appFabs((TestPosition - Location) | P->OnLadder->ClimbDirection) < P->CollisionHeight;
}

/*-----------------------------------------------------------------------------
    The entry points.
-----------------------------------------------------------------------------*/

INT APawn::pointReachable(FVector Point, INT bKnowVisible)
{
	guard(APawn::pointReachable);
	// A point from script that is no point at all is out of reach.
	if (!XLevel || !appPhysicsFinite(Point))
		return 0;
	// The limit is horizontal, so a point far above or below passes this test. The editor has no
	// limit.
	if (!GIsEditor && (Point - Location).SizeSquared2D() > ReachActorLimitSquared)
		return 0;
	if (!bKnowVisible)
	{
		FCheckResult Hit(1.f);
		XLevel->SingleLineCheck(Hit, this, Point, EyeOf(this), TRACE_ReachWorldAny);
		if (Hit.Actor)
			return 0;
	}
	// The pawn is put at the point on trial, and the place where it fits becomes the goal. If it
	// does not fit, the point is tried as given.
	const FVector Old = Location;
	if (appPawnFitMove(this, Point))
	{
		Point = Location;
		appPawnSnapBack(this, Old);
	}
	return Reachable(Point, nullptr);
	unguard;
}

INT APawn::actorReachable(AActor* Other, INT bKnowVisible, INT bNoAnchorCheck)
{
	// Answers from the cheapest evidence to the dearest. Be aware that it can change Anchor, and
	// that with a valid anchor a navigation point is judged by the anchor's path alone.
	guard(APawn::actorReachable);
	if (!Other || Other->bDeleteMe || !XLevel)
		return 0;
	if (Other->Physics == PHYS_Flying && !bCanFly)
		return 0;
	// A flyer within the cylinder of its flying anchor's node can reach whatever else lies in that
	// cylinder, so no simulation is needed.
	if (bCanFly && ValidAnchor() && Anchor->IsA(AFlyingPathNode::StaticClass()))
	{
		if (appFabs(Other->Location.Z - Anchor->Location.Z) < Anchor->CollisionHeight &&
		    (Other->Location - Anchor->Location).SizeSquared2D() < Anchor->CollisionRadius * Anchor->CollisionRadius)
			return 1;
	}

	// A pickup is tested through its marker first.
	AActor* NavTarget = Other;
	// The marker stands in for the pickup in the node tests only. Distance, sight and simulation
	// further down use the pickup itself.
	if (APickup* Pickup = Cast<APickup>(Other))
		if (Pickup->MyMarker)
			NavTarget = Pickup->MyMarker;
	if (ANavigationPoint* Nav = Cast<ANavigationPoint>(NavTarget))
	{
		const FVector D = Nav->Location - Location;
		if (!bNoAnchorCheck)
		{
			if (ReachedDestination(D, Nav))
			{
				// Standing at the node makes it the new anchor, which callers see afterwards.
				Anchor = Nav;
				return 1;
			}
			// This settles the answer both ways: no path from the anchor to the node gives 0,
			// without trying a simulation.
			if (ValidAnchor())
				return SpecAdmits(Anchor->GetReachSpecTo(Nav));
		}
		if (Nav->IsA(ARoadPathNode::StaticClass()))
		{
			for (INT i = 0; i < Nav->PathList.Num(); i++)
			{
				UReachSpec* Spec = Nav->PathList(i);
				if (!Spec || !Spec->Start || !SpecAdmits(Spec))
					continue;
				const FVector Base = Spec->Start->Location;
				const FVector Dir = Nav->Location - Base;
				const FVector P = Base + Dir * (Dir | (Location - Base));
				const FLOAT SpecRadius = FLOAT(Spec->CollisionRadius);
				if ((Location - P).SizeSquared() < SpecRadius * SpecRadius)
					return 1;
			}
		}
		if (!GIsEditor && D.SizeSquared() > ReachNavLimitSquared)
			return 0;
	}

	AActor* Target = Other;
	const FLOAT DistSquared = (Target->Location - Location).SizeSquared();
	if (!GIsEditor)
	{
		if (DistSquared > ReachActorLimitSquared)
			return 0;
		// These tests are skipped in the editor. A target in a harmful volume is refused, one in
		// water needs a swimmer, and one out of water needs a walker or a flyer.
		if (HurtByVolume(Target))
			return 0;
		const UBOOL bWater = Target->PhysicsVolume && Target->PhysicsVolume->bWaterVolume;
		if (bWater && !bCanSwim)
			return 0;
		if (!bWater && !bCanWalk && !bCanFly)
			return 0;
	}
	if (!bKnowVisible)
	{
		FCheckResult Hit(1.f);
		XLevel->SingleLineCheck(Hit, this, Target->Location, EyeOf(this), TRACE_ReachWorld);
		// A time of 1 means the trace met nothing. Hitting the target itself also counts as seeing
		// it.
		if (Hit.Time != 1.f && Hit.Actor != Target)
			return 0;
	}
	if (APawn* TargetPawn = Target->GetAPawn())
	{
		// A pawn within melee range counts as reached. With both radii 30 and MeleeReach 60, the
		// reach is cut to 1.5 * 30 = 45 and the range is 30 + 45 + 30 = 105.
		const FLOAT Melee = CollisionRadius + PhysMin(MeleeReach, 1.5f * CollisionRadius) + TargetPawn->CollisionRadius;
		if (DistSquared <= Melee * Melee)
			return 1;
	}

	const FVector Old = Location;
	FVector Dest = Target->Location;
	// A falling target will not stay where it is, so the goal becomes the ground below it. If
	// there is none within 400 units, the target is out of reach.
	if (Target->Physics == PHYS_Falling)
	{
		FCheckResult Hit(1.f);
		XLevel->SingleLineCheck(Hit, this, Target->Location - FVector(0, 0, 400.f), Target->Location,
		                        TRACE_ReachWorld);
		if (Hit.Time == 1.f)
			return 0;
		Dest = Hit.Location + FVector(0, 0, CollisionRadius + 35.f);
		if (!appPawnFitMove(this, Dest))
			return 0;
		appPawnSnapBack(this, Old);
		// The landing place is a new goal, so it must be in sight too, even when the caller said
		// that the target is visible.
		XLevel->SingleLineCheck(Hit, this, Dest, EyeOf(this), TRACE_ReachWorld);
		if (Hit.Time != 1.f && Hit.Actor != Target)
			return 0;
	}
	else if (CollisionRadius > Target->CollisionRadius || CollisionHeight > Target->CollisionHeight)
	{
		// A pawn larger than its target may not fit at the target's exact place, so the nearby
		// place where it does fit becomes the goal.
		if (appPawnFitMove(this, Target->Location))
		{
			Dest = Location;
			appPawnSnapBack(this, Old);
		}
	}
	return Reachable(Dest, Target);
	unguard;
}

INT APawn::Reachable(FVector Dest, AActor* GoalActor)
{
	guard(APawn::Reachable);
	if (!XLevel)
		return 0;
	// The test runs with the crouched cylinder; the pawn's own cylinder and
	// place come back exactly afterwards.
	const UBOOL bCrouchTest = bCanCrouch && !bIsCrouched;
	// Recorded before crouching, which can change both the size and the location.
	const FVector StartLocation = Location;
	const FLOAT StartRadius = CollisionRadius;
	const FLOAT StartHeight = CollisionHeight;
	if (bCrouchTest)
		Crouch(1);

	INT Result = 0;
	// The surroundings come before the physics mode: a walking pawn that is in water is tested as
	// a swimmer. A mode not listed here leaves the result 0.
	if (appPhysicsInWater(this))
		Result = swimReachable(Dest, 0, GoalActor);
	else if (appLadderVolumeOf(this))
		Result = ladderReachable(Dest, 0, GoalActor);
	else if (Physics == PHYS_Walking || Physics == PHYS_Swimming || Physics == PHYS_Ladder || Physics == PHYS_Falling)
		Result = walkReachable(Dest, 0, GoalActor);
	else if (Physics == PHYS_Flying)
		Result = flyReachable(Dest, 0, GoalActor);
	else if (Physics == PHYS_Karma)
	{
		// One swept trace that ends one collision radius past Dest.
		const FVector ToDest = Dest - Location;
		const FLOAT Length = ToDest.Size();
		// With the goal practically at the pawn there is no direction to push in, and dividing by
		// the length would blow up.
		const FVector Push = Length < 1e-4f ? FVector(0, 0, 0) : ToDest / Length;
		FCheckResult Hit(1.f);
		XLevel->SingleLineCheck(Hit, this, Dest + Push * CollisionRadius, Location, TRACE_ReachWorldAny,
		                        FVector(CollisionRadius, CollisionRadius, 1.f));
		Result = Hit.Actor ? 0 : 1;
	}

	if (bCrouchTest)
	{
		UnCrouch(1);
		// Standing up may leave a slightly different size or place, so both are compared with the
		// recorded values and forced back if they differ.
		if (CollisionRadius != StartRadius || CollisionHeight != StartHeight)
			SetCollisionSize(StartRadius, StartHeight);
		if (Location != StartLocation)
			appPawnSnapBack(this, StartLocation);
	}
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    The simulations.
-----------------------------------------------------------------------------*/

INT APawn::walkReachable(FVector Dest, INT ReachFlags, AActor* GoalActor)
{
	// Walks toward Dest step by step and collects in ReachFlags the abilities the way needs. A
	// step that stops or falls short turns to flying, jumping or smaller steps, depending on what
	// the pawn can do. The answer is those flags, or 0 for failure.
	guard(APawn::walkReachable);
	FReachDepth Depth;
	if (Depth.TooDeep())
		return 0;
	ReachFlags |= REACH_Walk;
	FReachFrame Frame(this);
	// Game steps are coarse to save time: a jumper of radius 34 takes 128 units at a time, a pawn
	// that cannot jump takes 34. The editor uses 16.
	FLOAT Step = GIsEditor ? 16.f : PhysMax(CollisionRadius, bJumpCapable ? 128.f : 12.f);
	const FLOAT StepSquared = Step * Step;
	UBOOL bSuccess = 0;
	EHandOver HandOver = HANDOVER_None;
	FCheckResult Hit(1.f);
	INT R = STEP_Moved;
	for (;;)
	{
		FVector Delta = Dest - Location;
		if (ReachedDestination(Delta, GoalActor))
		{
			bSuccess = 1;
			break;
		}
		// Arrival was judged in three dimensions, but the step itself is horizontal; height comes
		// from walking over the ground.
		Delta.Z = 0.f;
		if (Delta.SizeSquared() < StepSquared)
			R = walkMove(Delta, Hit, GoalActor, 8.f);
		else
		{
			Delta = Delta.SafeNormal() * Step;
			R = walkMove(Delta, Hit, GoalActor, 4.1f);
		}

		UBOOL bStop = 0;
		if (R == STEP_Moved)
		{
			if (GIsEditor)
			{
				// No ground within 39 units below the feet: the path needs a
				// jump.
				FCheckResult Down(1.f);
				// The box is half the pawn's height, so its lower face reaches the 39 units. With
				// CollisionHeight 80 it moves 79 down and its own 40 brings it to 119, which is 80
				// + 39.
				const FVector Extent(0.5f * CollisionRadius, 0.5f * CollisionRadius, 0.5f * CollisionHeight);
				XLevel->SingleLineCheck(Down, this, Location - FVector(0, 0, 0.5f * CollisionHeight + 39.f), Location,
				                        TRACE_ReachWorldAny, Extent);
				if (Down.Time == 1.f)
					ReachFlags |= REACH_Jump;
			}
		}
		else if (R == STEP_ReachedGoal)
		{
			bSuccess = 1;
			bStop = 1;
		}
		else if (R == STEP_Stopped || R == STEP_Fell)
		{
			// Zone 0 is the space outside the level, where no jump or flight is worth trying.
			if (Region.ZoneNumber == 0)
			{
				GLog->Log(TEXT("Walked out of world!!!"));
				bStop = 1;
			}
			else if (bCanFly)
			{
				bStop = 1;
				HandOver = HANDOVER_Fly;
			}
			else if (bJumpCapable)
			{
				ReachFlags |= REACH_Jump;
				if (R == STEP_Fell)
				{
					FVector JumpDest = Dest;
					// Raises the goal so that the pawn's feet, not its centre, match the base of
					// the goal. A pawn of height 80 and a goal of height 40 give 40 units more.
					if (GoalActor)
						JumpDest.Z += CollisionHeight - GoalActor->CollisionHeight;
					R = FindBestJump(JumpDest);
				}
				else
				{
					R = FindJumpUp(Delta);
					if (R == STEP_ReachedGoal)
					{
						bSuccess = 1;
						bStop = 1;
					}
				}
			}
			else if (R == STEP_Fell && Step > 35.f)
			{
				// Walk on from the edge in smaller steps.
				Step = 35.f;
				// The step counts as made, so the loop goes on. This happens once at most, because
				// Step is no longer above 35.
				R = STEP_Moved;
			}
		}

		// Harm outweighs a success found in this same step and cancels a hand-over.
		if (HurtByVolume(this))
		{
			bSuccess = 0;
			HandOver = HANDOVER_None;
			break;
		}
		if (appPhysicsInWater(this))
		{
			// Water overrides a hand-over to flying chosen above. A pawn that cannot swim ends its
			// walk here with whatever success it already has.
			HandOver = bCanSwim ? HANDOVER_Swim : HANDOVER_None;
			break;
		}
		ALadderVolume* Ladder = appLadderVolumeOf(this);
		if (bCanClimbLadders && Ladder && GoalActor && GoalActor->PhysicsVolume == Ladder)
		{
			HandOver = HANDOVER_None;
			// Inside the goal's ladder volume, the distance left along the climbing direction
			// decides, measured against the taller of the two.
			bSuccess = appFabs((Dest - Location) | Ladder->ClimbDirection) <
			           PhysMax(CollisionHeight, GoalActor->CollisionHeight);
			break;
		}
		if (bStop || R != STEP_Moved || !Frame.Next())
			break;
	}

	// The next style starts from where the walk ended, so it must run before Finish puts the pawn
	// back. The flags gathered so far go along and come back with the new ones added, or as 0 for
	// failure.
	if (HandOver == HANDOVER_Fly)
		ReachFlags = flyReachable(Dest, ReachFlags, GoalActor);
	else if (HandOver == HANDOVER_Swim)
		ReachFlags = swimReachable(Dest, ReachFlags, GoalActor);
	if (HandOver != HANDOVER_None)
		bSuccess = ReachFlags != 0;
	return Frame.Finish(bSuccess, ReachFlags, GoalActor);
	unguard;
}

INT APawn::flyReachable(FVector Dest, INT ReachFlags, AActor* GoalActor)
{
	guard(APawn::flyReachable);
	FReachDepth Depth;
	if (Depth.TooDeep())
		return 0;
	ReachFlags |= REACH_Fly;
	FReachFrame Frame(this);
	const FLOAT Step = PhysMax(CollisionRadius, 200.f);
	UBOOL bSuccess = 0;
	UBOOL bSwim = 0;
	for (;;)
	{
		UBOOL bArrived = 0;
		const INT R = FloatingStep(this, Dest, GoalActor, Step, &APawn::flyMove, bSuccess, bArrived);
		if (bArrived)
			break;
		// A step that bumped into its goal answers STEP_Stopped and skips this test, so touching
		// the goal under water keeps its success.
		if (R != STEP_Stopped && appPhysicsInWater(this))
		{
			bSwim = bCanSwim && !HurtByVolume(this);
			break;
		}
		if (R == STEP_Stopped || !Frame.Next())
			break;
	}
	if (bSwim)
	{
		ReachFlags = swimReachable(Dest, ReachFlags, GoalActor);
		bSuccess = ReachFlags != 0;
	}
	return Frame.Finish(bSuccess, ReachFlags, GoalActor);
	unguard;
}

INT APawn::swimReachable(FVector Dest, INT ReachFlags, AActor* GoalActor)
{
	guard(APawn::swimReachable);
	FReachDepth Depth;
	if (Depth.TooDeep())
		return 0;
	ReachFlags |= REACH_Swim;
	FReachFrame Frame(this);
	const FLOAT Step = PhysMax(CollisionRadius, 200.f);
	UBOOL bSuccess = 0;
	for (;;)
	{
		UBOOL bArrived = 0;
		const INT R = FloatingStep(this, Dest, GoalActor, Step, &APawn::swimMove, bSuccess, bArrived);
		if (bArrived)
			break;
		// The swim ends at the surface, whatever the pawn can do next. A bump into the goal on the
		// way out remains a success.
		if (!appPhysicsInWater(this))
		{
			// Out of the water: fly on, or climb out and walk.
			if (!bSuccess)
			{
				if (bCanFly)
				{
					ReachFlags = flyReachable(Dest, ReachFlags, GoalActor);
					bSuccess = ReachFlags != 0;
				}
				else if (bCanWalk && Dest.Z < Location.Z + 44.f + 35.f)
				{
					FCheckResult Hit(1.f);
					// A walker must first have free room to rise: its height plus 35, or up to the
					// goal if that is higher. For a pawn of height 78 that is at least 113 units.
					appPawnTestMove(this, FVector(0, 0, PhysMax(CollisionHeight + 35.f, Dest.Z - Location.Z)), Hit);
					if (Hit.Time == 1.f)
					{
						// Flying plays the part of climbing out, even for a pawn that cannot fly.
						// Its flags are therefore discarded and the answer asks for walking
						// instead.
						bSuccess = flyReachable(Dest, ReachFlags, GoalActor) != 0;
						ReachFlags = REACH_Walk;
					}
				}
			}
			break;
		}
		if (HurtByVolume(this))
		{
			bSuccess = 0;
			break;
		}
		if (R == STEP_Stopped || !Frame.Next())
			break;
	}
	return Frame.Finish(bSuccess, ReachFlags, GoalActor);
	unguard;
}

INT APawn::ladderReachable(FVector Dest, INT ReachFlags, AActor* GoalActor)
{
	// When pawn and goal are on the same ladder, the answer comes at once without a simulation. In
	// other cases the pawn walks.
	guard(APawn::ladderReachable);
	if (OnLadder && GoalActor)
	{
		ALadder* LadderNode = Cast<ALadder>(GoalActor);
		if (GoalActor->Physics == PHYS_Ladder || LadderNode)
		{
			ALadderVolume* GoalLadder = nullptr;
			if (LadderNode)
				GoalLadder = LadderNode->MyLadder;
			else if (APawn* GoalPawn = GoalActor->GetAPawn())
				GoalLadder = GoalPawn->OnLadder;
			// A goal without a ladder leaves GoalLadder null, which must not count as a match.
			if (GoalLadder && GoalLadder == OnLadder)
				return ReachFlags | REACH_Ladder;
		}
	}
	return walkReachable(Dest, ReachFlags, GoalActor);
	unguard;
}

INT APawn::jumpReachable(FVector Dest, INT ReachFlags, AActor* GoalActor)
{
	guard(APawn::jumpReachable);
	ReachFlags |= REACH_Jump;
	const FVector Old = Location;
	if (!jumpLanding(Velocity, 1))
		return 0;
	// The walk begins where the jump landed and returns the pawn to that place. The snap back
	// below then takes it to where the jump began.
	const INT Result = walkReachable(Dest, ReachFlags, GoalActor);
	appPawnSnapBack(this, Old);
	return Result;
	unguard;
}
