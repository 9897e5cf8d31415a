// The graph search over the navigation network and the route cache: the
// sorted candidate list of anchor searches, the end-point weight, the
// cheapest-first walk from an anchor (breadthPathTo), the detour a
// neighbour of the anchor may ask for, and the walk back along the
// search's links that fills the controller's route.
//
// The search keeps its state in the nodes (ClearForPathFinding resets it):
// an ordered open list through nextOrdered/prevOrdered, walked from its
// head, with insertions near the last inserted node. Equal costs keep the
// walk's order, which shows in routes, so the list is not a heap.
#include "ZrRouteSearchPrivate.h"
#include "ZrNavigation.h"

/*-----------------------------------------------------------------------------
    Candidate lists.
-----------------------------------------------------------------------------*/

INT appPathListKey(FLOAT DistSquared)
{
	// The house floor gives the largest int for values beyond the range and
	// the smallest for NaN; a key is never negative.
	if (!(DistSquared == DistSquared))
		return MAXINT;
	return appFloor(DOUBLE(DistSquared) + 0.5);
}

void FSortedPathList::addPath(ANavigationPoint* Node, INT Key)
{
	const INT n = numPoints;
	INT p = 0;
	if (n > 8)
	{
		const INT h = n / 2;
		if (Key > Dist[h])
		{
			p = h;
			if (n > 16)
			{
				const INT q = h + n / 4;
				if (Key > Dist[q])
					p = q;
			}
		}
		else if (n > 16)
		{
			const INT q = n / 4;
			if (Key > Dist[q])
				p = q;
		}
	}
	while (p < n && Key > Dist[p])
		p++;
	if (p >= MAX_POINTS)
		return;
	if (p == n)
	{
		Path[p] = Node;
		Dist[p] = Key;
		numPoints = n + 1;
		return;
	}
	const INT Last = n < MAX_POINTS ? n : MAX_POINTS - 1;
	for (INT i = Last; i > p; i--)
	{
		Path[i] = Path[i - 1];
		Dist[i] = Dist[i - 1];
	}
	Path[p] = Node;
	Dist[p] = Key;
	if (n < MAX_POINTS)
		numPoints = n + 1;
}

FLOAT FindEndPoint(ANavigationPoint* Node, APawn* /*Seeker*/, FLOAT /*BestWeight*/)
{
	return Node && Node->bEndPoint ? 2.f : 0.f;
}

/*-----------------------------------------------------------------------------
    Spec costs.
-----------------------------------------------------------------------------*/

namespace
{
// The cost of entering End by Spec, after the rule that a cost of 0 or
// less counts 1, clamped to ROUTE_MAX_SPEC_COST. Forced specs into a node
// that rates them itself ask the node (SpecialCost); specs lower than the
// pawn's standing height are crouched through.
INT SpecCost(APawn* Pawn, ANavigationPoint* Current, UReachSpec* Spec, ANavigationPoint* End, INT DefaultHeight,
             FLOAT CrouchFactor)
{
	SQWORD Cost;
	if (Spec->bForced && End->bPrepareForcedMove)
	{
		ANavigationPointEvents::SpecialCost_Parms Parms{Pawn, Spec, 0};
		appSendActorEvent(End, ENGINE_SpecialCost, &Parms, 0);
		Cost = SQWORD(Spec->Distance) + SQWORD(Parms.ReturnValue);
	}
	else if (Spec->CollisionHeight < DefaultHeight)
		Cost = appTrunc(CrouchFactor * FLOAT(Spec->Distance) + FLOAT(End->Cost));
	else
		Cost = SQWORD(Spec->Distance) + SQWORD(End->Cost);
	if (Cost <= 0)
	{
		GLog->Logf(TEXT("WARNING - negative weight %d from %s to %s"), INT(Cost < SQWORD(-MAXINT - 1) ? -MAXINT - 1 : Cost),
		           Current->GetName(), End->GetName());
		Cost = 1;
	}
	return Cost > ROUTE_MAX_SPEC_COST ? ROUTE_MAX_SPEC_COST : INT(Cost);
}

// A path cost plus a spec cost, saturating.
inline INT AddCost(INT Weight, INT Cost)
{
	const SQWORD Sum = SQWORD(Weight) + SQWORD(Cost);
	return Sum > MAXINT ? MAXINT : INT(Sum);
}

// Links E into the open list right after At.
void InsertAfter(ANavigationPoint* At, ANavigationPoint* E)
{
	E->nextOrdered = At->nextOrdered;
	E->prevOrdered = At;
	if (At->nextOrdered)
		At->nextOrdered->prevOrdered = E;
	At->nextOrdered = E;
}

// Moves E to its place in the open list for its new weight New. Hint is
// the node inserted or moved last.
void Reorder(ANavigationPoint* E, INT New, ANavigationPoint*& Hint)
{
	if (E->prevOrdered)
	{
		ANavigationPoint* Prev = E->prevOrdered;
		if (Hint == E || Hint->visitedWeight > E->visitedWeight)
			Hint = Prev;
		Prev->nextOrdered = E->nextOrdered;
		if (E->nextOrdered)
			E->nextOrdered->prevOrdered = Prev;
		E->prevOrdered = nullptr;
		E->nextOrdered = nullptr;
	}
	E->visitedWeight = New;
	if (Hint->visitedWeight <= New)
	{
		// Forward: before the first following node that is not cheaper.
		ANavigationPoint* After = Hint;
		while (After->nextOrdered && After->nextOrdered->visitedWeight < New)
			After = After->nextOrdered;
		InsertAfter(After, E);
	}
	else
	{
		// Backward from the hint's predecessor: after the first node that
		// is not dearer (the head at the latest: it is the start node,
		// whose weight no path undercuts).
		ANavigationPoint* Before = Hint->prevOrdered;
		while (Before->prevOrdered && Before->visitedWeight > New)
			Before = Before->prevOrdered;
		InsertAfter(Before, E);
	}
	Hint = E;
}
} // namespace

/*-----------------------------------------------------------------------------
    The graph search.
-----------------------------------------------------------------------------*/

ANavigationPoint* APawn::breadthPathTo(PathWeightFunction WeightFunc, ANavigationPoint* Start, INT MoveFlags,
                                       FLOAT* Weight, UBOOL bWeightDetours)
{
	guard(APawn::breadthPathTo);
	if (!Start || !WeightFunc || !Weight)
		return nullptr;
	const INT Radius = appTrunc(bCanCrouch ? CrouchRadius : CollisionRadius);
	const INT Height = appTrunc(bCanCrouch ? CrouchHeight : CollisionHeight);
	const INT MaxFall = appTrunc(MaxFallSpeed);
	const APawn* Defaults = static_cast<APawn*>(GetClass()->GetDefaultObject());
	const INT DefaultHeight = appTrunc(Defaults ? Defaults->CollisionHeight : CollisionHeight);
	// A walking speed fraction of 0 (or not a number) would make crouched
	// specs free or undefined: it counts as 1.
	const FLOAT WalkFraction =
	    (WalkingSpeedFraction != 0.f && appRouteFinite(WalkingSpeedFraction)) ? WalkingSpeedFraction : 1.f;
	const FLOAT CrouchFactor = 1.1f / WalkFraction;

	if (Controller)
		appSendActorEvent(Controller, ENGINE_SetupSpecialPathAbilities, nullptr, 0);

	// The clearing leaves every listed node out of the open list; a node
	// that kept its links (not cleared by this search) would corrupt it.
	if (Level)
		if (appNavigationWalk(Level,
		                      [&](ANavigationPoint* N)
		                      {
			                      if (!N->nextOrdered && !N->prevOrdered)
				                      return 0;
			                      GLog->Logf(NAME_DevPath, TEXT("Warning: %s was not cleared for the search by %s"),
			                                 N->GetName(), GetName());
			                      return 1;
		                      }))
			return nullptr;
	Start->nextOrdered = nullptr;
	Start->prevOrdered = nullptr;

	ANavigationPoint* Best = nullptr;
	INT Counter = 0;
	ANavigationPoint* Hint = Start;
	for (ANavigationPoint* Current = Start; Current; Current = Current->nextOrdered)
	{
		// A node is taken once; seeing one again means links this search
		// did not make.
		if (Current->bVisited && Current != Start)
			break;
		Current->bVisited = 1;
		const FLOAT W = WeightFunc(Current, this, *Weight);
		if (W > *Weight)
		{
			*Weight = W;
			Best = Current;
		}
		if (*Weight >= 1.f)
			break;
		if (Counter <= 200)
			Counter++;
		else if (*Weight > 0.f)
			break;
		else
			Counter = 150;
		if (bDeleteMe)
			break;
		for (INT i = 0; i < Current->PathList.Num(); i++)
		{
			UReachSpec* Spec = Current->PathList(i);
			if (!Spec)
				continue;
			ANavigationPoint* End = Spec->End;
			if (!End || End->bVisited || Spec->CollisionRadius < Radius || Spec->CollisionHeight < Height ||
			    (Spec->ReachFlags & ~MoveFlags) || (Spec->MaxLandingVelocity > MaxFall && !Spec->bForced) ||
			    End->bBlocked || (End->bInPainVolume && HurtByVolume(End)))
				continue;
			const INT Cost = SpecCost(this, Current, Spec, End, DefaultHeight, CrouchFactor);
			// An event may have spent the spec list or the start node.
			if (i >= Current->PathList.Num() || End->bVisited)
				continue;
			const INT New = AddCost(Current->visitedWeight, Cost);
			if (New >= End->visitedWeight)
				continue;
			End->previousPath = Current;
			Reorder(End, New, Hint);
		}
	}
	return CheckDetour(Best, Start, bWeightDetours);
	unguard;
}

ANavigationPoint* APawn::CheckDetour(ANavigationPoint* Best, ANavigationPoint* Start, UBOOL bWeightDetours)
{
	guard(APawn::CheckDetour);
	if (!bWeightDetours || !Start || !Best || Best == Start || !Anchor)
		return Best;
	ANavigationPoint* Detour = nullptr;
	for (INT i = 0; i < Anchor->PathList.Num(); i++)
	{
		UReachSpec* Spec = Anchor->PathList(i);
		ANavigationPoint* N = Spec ? Spec->End : nullptr;
		if (!N || FLOAT(N->visitedWeight) >= 2400.f)
			continue;
		UReachSpec* Back = N->GetReachSpecTo(Anchor);
		if (!Back || Back->bForced)
			continue;
		ANavigationPointEvents::DetourWeight_Parms Parms{this, FLOAT(N->visitedWeight), 0.f};
		appSendActorEvent(N, ENGINE_DetourWeight, &Parms, 0);
		N->LastDetourWeight = Parms.ReturnValue;
		if (Parms.ReturnValue > 0.f)
			Detour = N;
		if (!Anchor)
			return Best;
	}
	if (!Detour || !Controller)
		return Best;
	INT Steps = 0;
	for (ANavigationPoint* N = Best; N && Steps <= MAX_ROUTE_STEPS; N = N->previousPath, Steps++)
		if (N == Detour)
			return Best;
	Controller->RouteGoal = Best;
	Controller->RouteDistance = FLOAT(Best->visitedWeight);
	AControllerEvents::AllowDetourTo_Parms Parms{Detour, 0};
	appSendActorEvent(Controller, ENGINE_AllowDetourTo, &Parms, 0);
	if (!Parms.ReturnValue || !Anchor)
		return Best;
	// Splice the detour in right after the anchor.
	Steps = 0;
	for (ANavigationPoint* N = Best; N && Steps <= MAX_ROUTE_STEPS; N = N->previousPath, Steps++)
		if (N->previousPath == Anchor)
		{
			N->previousPath = Detour;
			Detour->previousPath = Anchor;
			break;
		}
	return Best;
	unguard;
}

/*-----------------------------------------------------------------------------
    The route cache.
-----------------------------------------------------------------------------*/

UBOOL AController::SetRouteCache(ANavigationPoint* EndPath, FLOAT StartDist, FLOAT EndDist)
{
	guard(AController::SetRouteCache);
	RouteGoal = EndPath;
	if (!EndPath)
		return 1;
	RouteDistance = FLOAT(EndPath->visitedWeight) + EndDist;

	// Back along previousPath, each node linked forward to the one after
	// it. The chain is bounded: a longer route fails the search.
	EndPath->nextOrdered = nullptr;
	ANavigationPoint* First = EndPath;
	INT Steps = 0;
	while (First->previousPath)
	{
		if (Steps >= MAX_ROUTE_STEPS)
		{
			GLog->Logf(NAME_DevPath, TEXT("Warning: route of %s to %s is longer than %i steps; no route"), GetName(),
			           EndPath->GetName(), INT(MAX_ROUTE_STEPS));
			RouteGoal = nullptr;
			return 0;
		}
		ANavigationPoint* Prev = First->previousPath;
		Prev->nextOrdered = First;
		First = Prev;
		Steps++;
		if (Steps > 500)
			GLog->Logf(TEXT("prev %s"), First->GetName());
	}

	if (Pawn && StartDist > 0.f)
	{
		ANavigationPoint* Second = First->nextOrdered;
		if (Second)
		{
			const FLOAT D1 = (Second->Location - Pawn->Location).Size();
			const FLOAT D2 = (Second->Location - First->Location).Size();
			FLOAT Limit = 900.f;
			if (Second->IsA(AFlyingPathNode::StaticClass()) && Second->CollisionRadius > Limit)
				Limit = Second->CollisionRadius;
			const UBOOL bWorthIt = (Level && Level->NetMode != NM_Standalone) ||
			                       (Level && Level->TimeSeconds - Pawn->LastDrawnTime < 5.f) || StartDist > 250.f;
			if (D1 < Limit && D1 < D2 && bWorthIt && XLevel)
			{
				FCheckResult Hit(1.f);
				XLevel->SingleLineCheck(Hit, this, Second->Location, Pawn->Location, ROUTE_TRACE_World);
				if (!Hit.Actor && Pawn->actorReachable(Second, 1, 1))
					First = Second;
			}
		}
	}
	else if (First->nextOrdered)
		First = First->nextOrdered;

	ANavigationPoint* Hop = First;
	for (INT i = 0; i < INT(ARRAY_COUNT(RouteCache)); i++)
	{
		RouteCache[i] = Hop;
		if (Hop)
			Hop = Hop->nextOrdered;
	}
	if (Pawn && RouteCache[1])
	{
		ANavigationPoint* A = Cast<ANavigationPoint>(RouteCache[0]);
		ANavigationPoint* B = Cast<ANavigationPoint>(RouteCache[1]);
		UReachSpec* Spec = A && B ? A->GetReachSpecTo(B) : nullptr;
		Pawn->NextPathRadius = Spec ? FLOAT(Spec->CollisionRadius) : 0.f;
	}
	return 1;
	unguard;
}
