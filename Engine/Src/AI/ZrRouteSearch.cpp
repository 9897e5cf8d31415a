// Route search: the pawn's findPathToward picks the start anchor (the
// node it leaves from) and, for a plain goal, the end anchor (marked as the
// end point), clears the network, runs the graph search and fills the
// controller's route.
//
// The search state lives in the navigation points, so one search runs in a
// level at a time: script events raised during a search (costs, detours,
// desirability) that ask for another route get none.
#include "ZrRouteSearchPrivate.h"
#include "ZrNavigation.h"

namespace
{
// Levels whose navigation network a search is using now.
TArray<ULevel*> GSearchingLevels;

// Adds the level to the busy list when made and takes it out when destroyed, so that
// findPathToward's many early returns all free the level again.
struct FSearchScope
{
	ULevel* Level;
	explicit FSearchScope(ULevel* InLevel) : Level(InLevel) { GSearchingLevels.AddItem(Level); }
	~FSearchScope() { GSearchingLevels.RemoveItem(Level); }
};

// A trace of route code; true when it hits no actor.
UBOOL TraceClear(APawn* Pawn, const FVector& Start, const FVector& End)
{
	// SingleLineCheck takes the end of the line before its start, so the two are swapped here
	// against this function's own order.
	FCheckResult Hit(1.f);
	Pawn->XLevel->SingleLineCheck(Hit, Pawn, End, Start, ROUTE_TRACE_World);
	return Hit.Actor == nullptr;
}

// Puts the pawn back at Where (a test move without room check) when it is
// somewhere else.
void MoveBack(APawn* Pawn, const FVector& Where)
{
	if (Pawn->Location != Where)
		Pawn->XLevel->FarMoveActor(Pawn, Where, 1, 1);
}

// Whether Node is big enough for the pawn's path size.
UBOOL FitsPathSize(APawn* Pawn, ANavigationPoint* Node)
{
	// A pawn that can crouch is measured by its crouched size, so it is also offered nodes that it
	// fits only while crouching.
	const FLOAT Radius = Pawn->bCanCrouch ? Pawn->CrouchRadius : Pawn->CollisionRadius;
	const FLOAT Height = Pawn->bCanCrouch ? Pawn->CrouchHeight : Pawn->CollisionHeight;
	return Node->MaxPathSize.X >= Radius && Node->MaxPathSize.Z >= Height;
}

// The road nodes that are not blocked and lie farther than about 848.5
// units from Where, nearest first.
void ListRoadNodes(APawn* Pawn, const FVector& Where, FSortedPathList& List)
{
	appNavigationWalk(Pawn->Level,
	                  [&](ANavigationPoint* N)
	                  {
		                  if (!N->bBlocked && N->IsA(ARoadPathNode::StaticClass()))
		                  {
			                  // Distances are compared squared: a node 800 units away gives 640000
			                  // and is left out, one 900 away gives 810000 and is listed.
			                  const FLOAT DistSq = (N->Location - Where).SizeSquared();
			                  if (DistSq > 720000.f)
				                  List.addPath(N, appPathListKey(DistSq));
		                  }
		                  return 0;
	                  });
}

// The goal's anchor when it was set less than Limit seconds ago and the
// goal's controller sees it.
ANavigationPoint* RecentSeenAnchor(APawn* Pawn, APawn* Goal, FLOAT Limit)
{
	// The age test is strict: with a Limit of 0.25, an anchor set at second 10 no longer counts at
	// 10.25. A goal anchor equal to the pawn's own is refused too, so the caller has to find the
	// end another way.
	if (!Goal->LastAnchor || Goal->LastAnchor == Pawn->Anchor ||
	    !(Pawn->Level->TimeSeconds - Goal->LastAnchorTime < Limit) || !Goal->Controller ||
	    !Goal->Controller->LineOfSightTo(Goal->LastAnchor))
		return nullptr;
	return Goal->LastAnchor;
}
} // namespace

/*-----------------------------------------------------------------------------
    Anchors.
-----------------------------------------------------------------------------*/

ANavigationPoint* FSortedPathList::findStartAnchor(APawn* Searcher)
{
	// Tries the nodes in list order and returns the first that is both in sight and reachable. A
	// node hidden at centre height gets a second trace from the pawn's top to the node's top,
	// which can pass over a low obstacle. Reachability is tested only after one of the traces is
	// clear.
	guard(FSortedPathList::findStartAnchor);
	if (!Searcher || !Searcher->XLevel)
		return nullptr;
	for (INT i = 0; i < numPoints; i++)
	{
		ANavigationPoint* N = Path[i];
		if (!N || N->bDeleteMe)
			continue;
		UBOOL bSeen = TraceClear(Searcher, Searcher->Location, N->Location);
		if (!bSeen)
			bSeen = TraceClear(Searcher, Searcher->Location + FVector(0, 0, Searcher->CollisionHeight),
			                   N->Location + FVector(0, 0, N->CollisionHeight));
		if (bSeen && Searcher->actorReachable(N, 1, 0))
			return N;
	}
	return nullptr;
	unguard;
}

ANavigationPoint* FSortedPathList::findEndAnchor(APawn* Searcher, AActor* GoalActor, FVector EndLocation,
                                                 INT bAcceptVisible, INT bVisibleOnly)
{
	// Looks for a node from which the goal can be reached, so the pawn itself is put on candidate
	// nodes and the reach test runs from there. The first reachable node wins; failing that, the
	// first one that merely sees the goal, if the caller accepts it.
	guard(FSortedPathList::findEndAnchor);
	// Asking for sight only while not accepting nodes that merely see the goal can give no result.
	// findPathToward does this for a rigid-body pawn with a bare point as goal, and then goes on
	// to the road nodes.
	if (!Searcher || !Searcher->XLevel || (bVisibleOnly && !bAcceptVisible))
		return nullptr;
	const FVector RealLocation = Searcher->Location;
	ANavigationPoint* Fallback = nullptr;
	for (INT i = 0; i < numPoints; i++)
	{
		ANavigationPoint* N = Path[i];
		if (!N || N->bDeleteMe)
			continue;
		if (!TraceClear(Searcher, N->Location, EndLocation))
		{
			const FVector Top = EndLocation + FVector(0, 0, GoalActor ? GoalActor->CollisionHeight : 0.f);
			if (!TraceClear(Searcher, N->Location + FVector(0, 0, N->CollisionHeight), Top))
				continue;
		}
		// Returns before the pawn has been moved, so there is nothing to put back on this way out.
		if (bVisibleOnly)
			return N;
		// Lines up the pawn's bottom with the node's bottom. With the node at Z 100 and height 50,
		// a pawn of height 80 is placed at 130, and both bottoms are at 50.
		const FVector OnNode(N->Location.X, N->Location.Y,
		                     N->Location.Z + Searcher->CollisionHeight - N->CollisionHeight);
		if (!Searcher->XLevel->FarMoveActor(Searcher, OnNode, 1, 1))
			continue;
		const UBOOL bReach = GoalActor ? Searcher->actorReachable(GoalActor, 1, 0)
		                               : Searcher->pointReachable(EndLocation, 1);
		if (bReach)
		{
			MoveBack(Searcher, RealLocation);
			return N;
		}
		// Only the first visible node is kept, and the loop goes on because a later node may turn
		// out to be reachable.
		if (bAcceptVisible && !Fallback)
			Fallback = N;
	}
	MoveBack(Searcher, RealLocation);
	return Fallback;
	unguard;
}

/*-----------------------------------------------------------------------------
    The search.
-----------------------------------------------------------------------------*/

FLOAT APawn::findPathToward(AActor* Goal, FVector GoalLocation, PathWeightFunction WeightFunc, FLOAT MaxWeight,
                            UBOOL bWeightDetours)
{
	// Returns 0 when there is no route, otherwise a positive weight or distance in the usual case.
	// The work goes in stages: take a known end anchor from the goal, find the missing anchors
	// while clearing the network, handle the cases that need no graph search, then search. Tests
	// move the pawn about, so RealLocation must be restored before distances are measured or the
	// function returns.
	guard(APawn::findPathToward);
	NextPathRadius = 0.f;
	// AnchorFailedTime holds the time of the last failed hunt for a start anchor, so more requests
	// in the same tick end here without repeating it.
	if (!Level || !XLevel || !Level->NavigationPointList || AnchorFailedTime == Level->TimeSeconds || !Controller)
		return 0.f;
	// This test must come before the scope object is made, because that object puts the level on
	// the list itself.
	if (GSearchingLevels.FindItemIndex(XLevel) != INDEX_NONE)
	{
		GLog->Logf(NAME_DevPath, TEXT("Warning: %s asked for a route while a route search runs in its level"),
		           GetName());
		return 0.f;
	}
	FSearchScope Scope(XLevel);
	AController* C = Controller;

	const FVector RealLocation = Location;
	ANavigationPoint* EndAnchor = Cast<ANavigationPoint>(Goal);
	FLOAT EndDist = 0.f;
	FLOAT StartDist = 0.f;
	UBOOL bVisibleOnly = Physics == PHYS_Karma;
	if (Goal)
		GoalLocation = Goal->Location;

	// What the goal says about where it is on the network.
	if (Goal && !EndAnchor)
	{
		if (APawn* G = Goal->GetAPawn())
		{
			if (G->ValidAnchor())
			{
				EndAnchor = G->Anchor;
				EndDist = (EndAnchor->Location - GoalLocation).Size();
			}
			else if (AAIController* AI = Cast<AAIController>(G->Controller))
			{
				// A goal pawn that is walking to a node lends that node as the end anchor; the
				// cast gives null if it is moving toward something else.
				if (AI->GetLatentAction() == LATENT_MoveToward)
					EndAnchor = Cast<ANavigationPoint>(AI->MoveTarget);
			}
			if (!EndAnchor)
			{
				EndAnchor = RecentSeenAnchor(this, G, 0.25f);
				if (EndAnchor)
					EndDist = (EndAnchor->Location - GoalLocation).Size();
			}
			if (!EndAnchor && G->Physics == PHYS_Falling)
			{
				// A falling goal may use an anchor up to a second old. If that fails too, a node
				// that sees the goal is enough, since bVisibleOnly skips the reach test.
				EndAnchor = RecentSeenAnchor(this, G, 1.f);
				if (EndAnchor)
					EndDist = (EndAnchor->Location - GoalLocation).Size();
				else
					bVisibleOnly = 1;
			}
			if (!EndAnchor && G->Controller)
				if (APlayerController* PC = G->Controller->GetAPlayerController())
					if (PC->LastFailedPathLocation == G->Location)
						bVisibleOnly = 1;
		}
		else if (ADecoration* D = Cast<ADecoration>(Goal))
		{
			if (D->LastAnchor && Level->TimeSeconds - D->LastAnchorTime < 0.25f)
			{
				EndAnchor = D->LastAnchor;
				EndDist = (EndAnchor->Location - GoalLocation).Size();
			}
			else if (D->Physics == PHYS_Falling || D->Physics == PHYS_Projectile)
				bVisibleOnly = 1;
		}
		else if (Goal->Physics == PHYS_Falling)
			bVisibleOnly = 1;
	}
	if (!Controller || bDeleteMe)
		return 0.f;

	if (!ValidAnchor())
		Anchor = nullptr;

	UBOOL bAnchorFound = 0;
	// With the pawn's anchor valid, the search can start at once if the end is known or a weight
	// function decides where to stop. The flag also bypasses the shortcut for equal anchors
	// further down.
	const UBOOL bFastStart = Anchor && (EndAnchor || WeightFunc);
	if (bFastStart)
	{
		// The anchor still holds: clear the network and search at once.
		appNavigationWalk(Level,
		                  [&](ANavigationPoint* N)
		                  {
			                  if (bCanFly && !N->bFlyingNode)
				                  N->TransientCost = appTrunc(FLOAT(N->TransientCost) + 4000.f);
			                  N->ClearForPathFinding();
			                  return 0;
		                  });
	}
	else
	{
		FSortedPathList StartList;
		FSortedPathList EndList;
		appNavigationWalk(Level, [&](ANavigationPoint* N) -> UBOOL
		{
			// Clearing comes before the filters below, because nodes that cannot serve as an
			// anchor still take part in the graph search and must not keep values from an earlier
			// one.
			N->ClearForPathFinding();
			if (N->bFlyingNode && !bCanFly)
				return 0;
			if (!N->bFlyingNode && bCanFly)
				N->TransientCost = appTrunc(FLOAT(N->TransientCost) + 4000.f);
			if (N->bBlocked)
				return 0;
			if (!Anchor)
			{
				if (N->BigAnchor(this, Location))
					Anchor = N;
				else
				{
					const FLOAT DistSq = (N->Location - Location).SizeSquared();
					// The limit is 1200 units, squared. Candidates are gathered only until some
					// node passes BigAnchor, which settles the anchor without any trace.
					if (DistSq < 1440000.f && FitsPathSize(this, N))
						StartList.addPath(N, appPathListKey(DistSq));
				}
			}
			if (!EndAnchor && !WeightFunc)
			{
				if (N->BigAnchor(this, GoalLocation))
					EndAnchor = N;
				else
				{
					const FLOAT DistSq = (N->Location - GoalLocation).SizeSquared();
					if (DistSq < 1440000.f && FitsPathSize(this, N))
						EndList.addPath(N, appPathListKey(DistSq));
				}
			}
			return 0;
		});

		if (!Anchor)
		{
			if (StartList.numPoints)
				Anchor = StartList.findStartAnchor(this);
			FSortedPathList RoadList;
			if (!Anchor)
			{
				// Second attempt, with road nodes beyond the near range. The list is declared
				// outside this block because the sight test below uses it again.
				ListRoadNodes(this, Location, RoadList);
				for (INT i = 0; i < RoadList.numPoints && !Anchor; i++)
					if (actorReachable(RoadList.Path[i], 0, 1))
						Anchor = RoadList.Path[i];
			}
			if (!Anchor && RoadList.numPoints)
			{
				const FVector Top = Location + FVector(0, 0, CollisionHeight);
				for (INT i = 0; i < RoadList.numPoints; i++)
					if (TraceClear(this, Top, RoadList.Path[i]->Location))
					{
						MoveBack(this, RealLocation);
						if (!Controller)
							return 0.f;
						// No anchor is reachable, but a road node is visible from the pawn's top:
						// the route is just that node, with a fixed weight of 10 and no graph
						// search. RouteGoal may be null here.
						Controller->RouteGoal = EndAnchor;
						Controller->RouteCache[0] = RoadList.Path[i];
						return 10.f;
					}
			}
			if (!Anchor)
			{
				// Stamps the failure, which makes the entry test turn down further requests in
				// this tick.
				AnchorFailedTime = Level->TimeSeconds;
				MoveBack(this, RealLocation);
				return 0.f;
			}
			bAnchorFound = 1;
		}
		if (bAnchorFound)
		{
			LastAnchor = Anchor;
			LastAnchorTime = Level->TimeSeconds;
			// Overlapping the anchor counts as no distance. With radii 25 and 40 and heights 44
			// and 50, an offset of 60 sideways and 30 up overlaps (60 <= 65, 30 < 50); at 70
			// sideways StartDist becomes about 76.2.
			const FLOAT MaxHeight = CollisionHeight > Anchor->CollisionHeight ? CollisionHeight : Anchor->CollisionHeight;
			const FVector Delta = Anchor->Location - Location;
			const UBOOL bOverlaps = appFabs(Delta.Z) < MaxHeight &&
			                        Delta.Size2D() <= CollisionRadius + Anchor->CollisionRadius;
			StartDist = bOverlaps ? 0.f : Delta.Size();
		}

		if (!EndAnchor && !WeightFunc)
		{
			if (EndList.numPoints)
			{
				const UBOOL bAcceptVisible = Goal && Controller && Controller->AcceptNearbyPath(Goal);
				EndAnchor = EndList.findEndAnchor(this, Goal, GoalLocation, bAcceptVisible, bVisibleOnly);
			}
			if (!EndAnchor)
			{
				FSortedPathList RoadList;
				ListRoadNodes(this, GoalLocation, RoadList);
				if (RoadList.numPoints)
				{
					FVector Test = GoalLocation;
					if (Goal)
						Test.Z = GoalLocation.Z + CollisionHeight - Goal->CollisionHeight;
					// Here the pawn is put at the goal and reach is tested toward the road nodes,
					// the opposite direction to findEndAnchor. The last argument is 0, unlike in
					// the test moves, so the room check applies.
					if (XLevel->FarMoveActor(this, Test, 1, 0))
					{
						for (INT i = 0; i < RoadList.numPoints && !EndAnchor; i++)
							if (actorReachable(RoadList.Path[i], 0, 1))
								EndAnchor = RoadList.Path[i];
						MoveBack(this, RealLocation);
					}
				}
			}
			if (!EndAnchor)
			{
				MoveBack(this, RealLocation);
				if (ADecoration* D = Cast<ADecoration>(Goal))
				{
					ADecorationEvents::NotReachableBy_Parms Parms{this};
					appSendActorEvent(D, ENGINE_NotReachableBy, &Parms, 0);
				}
				return 0.f;
			}
			if (Goal)
			{
				if (APawn* G = Goal->GetAPawn())
				{
					// Remembers the anchor with its time, so that searches for the same goal
					// shortly afterwards can take it over in the opening stage.
					G->LastAnchor = EndAnchor;
					G->LastAnchorTime = Level->TimeSeconds;
				}
				else if (ADecoration* D = Cast<ADecoration>(Goal))
				{
					D->LastAnchor = EndAnchor;
					D->LastAnchorTime = Level->TimeSeconds;
				}
			}
			EndDist = (EndAnchor->Location - GoalLocation).Size();
		}
	}
	MoveBack(this, RealLocation);
	// Checked again because script run during the anchor tests may have taken the controller away
	// or marked the pawn for deletion. C is then read afresh.
	if (!Controller || !Anchor || bDeleteMe)
		return 0.f;
	C = Controller;

	if (!bFastStart && EndAnchor == Anchor)
	{
		if (ReachedDestination(Anchor->Location - Location, Goal))
		{
			if (!Goal)
				return 0.f;
			C->RouteCache[0] = Goal;
		}
		else
		{
			// Both directions start at the anchor. A dot product above 0.9 means that they are
			// less than about 26 degrees apart, so pawn and goal lie on the same side and walking
			// to the anchor first would be a detour.
			const FVector ToGoal = (GoalLocation - Anchor->Location).SafeNormal();
			const FVector ToPawn = (Location - Anchor->Location).SafeNormal();
			if ((ToGoal | ToPawn) > 0.9f)
				C->RouteCache[0] = Goal;
			else
				C->RouteCache[0] = Anchor;
		}
		return (GoalLocation - Location).Size();
	}

	if (EndAnchor)
	{
		EndAnchor->bEndPoint = 1;
		if (Physics == PHYS_Karma)
		{
			// For a rigid-body pawn whose end anchor has no link to the start anchor, neighbours
			// with a usable link into the end anchor become end points as well. They must see the
			// goal, unless the goal is itself a node.
			UBOOL bBackToAnchor = 0;
			for (INT i = 0; i < EndAnchor->PathList.Num(); i++)
				if (EndAnchor->PathList(i) && EndAnchor->PathList(i)->End == Anchor)
					bBackToAnchor = 1;
			if (!bBackToAnchor)
				for (INT i = 0; i < EndAnchor->PathList.Num(); i++)
				{
					UReachSpec* S = EndAnchor->PathList(i);
					ANavigationPoint* E = S ? S->End : nullptr;
					UReachSpec* Back = E ? E->GetReachSpecTo(EndAnchor) : nullptr;
					if (!Back || (Back->ReachFlags & (REACH_Fly | REACH_Proscribed)))
						continue;
					if (Cast<ANavigationPoint>(Goal) || TraceClear(this, GoalLocation, E->Location))
						E->bEndPoint = 1;
				}
		}
	}

	// The cost starts with the way to the anchor, rounded to the nearest whole number: 76.2
	// becomes 76.
	Anchor->visitedWeight = appFloor(StartDist + 0.5f);
	if (!WeightFunc)
		WeightFunc = &FindEndPoint;
	// MaxWeight goes in as the limit by address, and whatever the search leaves in it is this
	// function's result.
	ANavigationPoint* Best = breadthPathTo(WeightFunc, Anchor, calcMoveFlags(), &MaxWeight, bWeightDetours);
	// Script events during the search can remove the controller, which the next call needs.
	if (!Best || !Controller)
		return 0.f;
	if (!Controller->SetRouteCache(Best, StartDist, EndDist))
		return 0.f;
	return MaxWeight;
	unguard;
}
