// Path review and pruning in the editor: a spec goes when a detour through
// the node's other specs is not much longer and no harder; the review
// reports unreachable nodes, paths that are too long, one-way paths that
// should be jumps and jump destinations without forced paths.
#include "ZrPathBuilder.h"
#include "ZrNavigation.h"

namespace
{
// A detour may be this much longer than the straight path.
const FLOAT DetourFactor = 1.2f;
// The deepest detour FindAlternatePath follows.
const INT MaxDetourDepth = 4096;
// Review limits: a long path, the height that excuses it, the short first
// steps a detour may take, at most nine unreachable reports.
const INT LongPath = 1000;
const FLOAT LongPathHeight = 500.f;
const INT ShortPath = 700;
const INT MaxUnreachableReports = 9;

// Every node of the level's list: visitedWeight 0, bKnownToReach clear.
void ResetMarks(ALevelInfo* Info)
{
	// Marks left by one CanReach question would spoil the next, so this runs before a question
	// about a new goal. The callbacks return 0 to keep the walk going.
	appNavigationWalk(Info,
	                  [](ANavigationPoint* N)
	                  {
		                  N->visitedWeight = 0;
		                  N->bKnownToReach = 0;
		                  return 0;
	                  });
}
} // namespace

/*-----------------------------------------------------------------------------
    Review.
-----------------------------------------------------------------------------*/

UBOOL ANavigationPoint::ReviewPath(APawn* /*Scout*/)
{
	// The part of the review shared by all nodes; the path node and jump destination versions end
	// by calling it. Findings go out as map checks, and the answer is 1 whatever was found.
	guard(ANavigationPoint::ReviewPath);
	if (bMustBeReachable)
	{
		appNavigationWalk(Level,
		                  [](ANavigationPoint* N)
		                  {
			                  N->bKnownToReach = 0;
			                  return 0;
		                  });
		INT Reports = 0;
		appNavigationWalk(Level,
		                  [&](ANavigationPoint* P)
		                  {
			                  // visitedWeight is cleared for each starting node, while
			                  // bKnownToReach was cleared once before the loop. The goal is this
			                  // node throughout, so what is known about reaching it carries over
			                  // from one start to the next.
			                  appNavigationWalk(Level,
			                                    [](ANavigationPoint* N)
			                                    {
				                                    N->visitedWeight = 0;
				                                    return 0;
			                                    });
			                  if (!P->CanReach(this, 10000000.f, 1))
			                  {
				                  appMapCheck(MAPCHECK_Error, P,
				                              *FString::Printf(TEXT("Cannot reach %s from this node!"), GetName()));
				                  // A nonzero answer ends the walk, which caps the reports at
				                  // nine.
				                  if (++Reports >= MaxUnreachableReports)
					                  return 1;
			                  }
			                  return 0;
		                  });
	}
	for (INT i = 0; i < PathList.Num(); i++)
	{
		UReachSpec* S = PathList(i);
		// Forced, jump and proscribed paths are exempt, and so is a path of exactly 1000 or one
		// that climbs or drops 500 or more.
		if (!S || !S->End || (S->ReachFlags & (REACH_Proscribed | REACH_Forced | REACH_Jump)) ||
		    S->Distance <= LongPath || appFabs(S->End->Location.Z - Location.Z) >= LongPathHeight)
			continue;
		// The goal is now the end of this path, so marks that speak of another goal have to go.
		ResetMarks(Level);
		UBOOL bServed = 0;
		for (INT j = 0; j < PathList.Num() && !bServed; j++)
		{
			UReachSpec* T = PathList(j);
			// The first step must be shorter than 700. That also rules out the long path itself,
			// which is over 1000.
			if (!T || !T->End || T->Distance >= ShortPath)
				continue;
			// The rest of the detour may be a quarter longer than what remains of the straight
			// path, but is granted at least 700. For a path of 1600 and a first step of 400 the
			// budget is 1.25 * 1200 = 1500; for 1100 and 650 it is 562.5, raised to 700.
			const FLOAT Budget = 1.25f * FLOAT(S->Distance - T->Distance);
			bServed = T->End->CanReach(S->End, Budget > FLOAT(ShortPath) ? Budget : FLOAT(ShortPath), 0);
		}
		if (!bServed)
			appMapCheck(MAPCHECK_Warning, this,
			            *FString::Printf(TEXT("Path to %s is very long - add a pathnode in between."),
			                             S->End->GetName()));
	}
	return 1;
	unguard;
}

UBOOL APathNode::ReviewPath(APawn* Scout)
{
	// The node at the far end of each path is asked whether it can get back here, and then the
	// common review runs.
	guard(APathNode::ReviewPath);
	for (INT i = 0; i < PathList.Num(); i++)
	{
		UReachSpec* S = PathList(i);
		if (S && S->End && !(S->ReachFlags & REACH_Proscribed))
			S->End->CheckSymmetry(this);
	}
	return ANavigationPoint::ReviewPath(Scout);
	unguard;
}

void APathNode::CheckSymmetry(ANavigationPoint* Other)
{
	guard(APathNode::CheckSymmetry);
	if (!Other)
		return;
	// A direct path back settles the matter without a search.
	for (UReachSpec* S : PathList)
		if (S && S->End == Other && !(S->ReachFlags & REACH_Proscribed))
			return;
	ResetMarks(Level);
	// A roundabout way back will do if it stays within 1.8 times the straight distance: 900 for
	// nodes 500 apart.
	if (CanReach(Other, 1.8f * (Other->Location - Location).Size(), 0))
		return;
	appMapCheck(MAPCHECK_Error, Other, *FString::Printf(TEXT("Should be JumpDest for %s!"), GetName()));
	unguard;
}

UBOOL AJumpDest::ReviewPath(APawn* Scout)
{
	guard(AJumpDest::ReviewPath);
	if (!bOptionalDestination)
	{
		// The walk hands back the callback's nonzero answer, so it stops at the first forced path
		// found and bForced becomes 1. Paths that start at this node are not looked at.
		const UBOOL bForced = appNavigationWalk(Level,
		                                        [&](ANavigationPoint* N)
		                                        {
			                                        if (N == this)
				                                        return 0;
			                                        for (UReachSpec* S : N->PathList)
				                                        if (S && S->End == this && (S->ReachFlags & REACH_Forced))
					                                        return 1;
			                                        return 0;
		                                        });
		if (!bForced)
			appMapCheck(MAPCHECK_Warning, this, TEXT("JumpDest has no forced paths to it."));
	}
	return ANavigationPoint::ReviewPath(Scout);
	unguard;
}

/*-----------------------------------------------------------------------------
    Pruning.
-----------------------------------------------------------------------------*/

INT ANavigationPoint::PrunePaths()
{
	// Tests each path against the node's other paths as the first leg of a detour. Paths are just
	// marked in the loops and taken out by CleanUpPruned at the end, so the indices stay valid
	// meanwhile.
	guard(ANavigationPoint::PrunePaths);
	GLog->Logf(TEXT("Prune paths from %s"), GetName());
	INT Pruned = 0;
	for (INT i = 0; i < PathList.Num(); i++)
	{
		UReachSpec* Si = PathList(i);
		if (!Si)
			continue;
		for (INT j = 0; j < PathList.Num(); j++)
		{
			UReachSpec* Sj = PathList(j);
			// A path already marked cannot carry a detour. Without this, two similar paths could
			// each justify the removal of the other and both would go.
			if (j == i || !Sj || Sj->bPruned || !Sj->End || !(*Sj <= *Si))
				continue;
			if (Sj->End->FindAlternatePath(Si, Sj->Distance))
			{
				Si->bPruned = 1;
				Pruned++;
				// One detour is enough, and leaving here keeps the path from being counted twice.
				break;
			}
		}
	}
	CleanUpPruned();
	return Pruned;
	unguard;
}

UBOOL ANavigationPoint::FindAlternatePath(UReachSpec* StraightPath, INT AccumulatedDistance)
{
	guard(ANavigationPoint::FindAlternatePath);
	return FindAlternateFrom(StraightPath, FLOAT(AccumulatedDistance), 0);
	unguard;
}

// Looks from this node for a way to the end of S. Accumulated is the length walked so far,
// including the first leg. It recurses node by node and answers 1 at the first detour that fits.
UBOOL ANavigationPoint::FindAlternateFrom(UReachSpec* S, FLOAT Accumulated, INT Depth)
{
	if (!S || !S->Start || !S->End || bBlocked || bNeverPruneThrough || Depth >= MaxDetourDepth)
		return 0;
	const FVector Dir = S->End->Location - S->Start->Location;
	// For a straight path of 1000 the limit is 1200. Legs of 500 and 600 make 1100 and pass; an
	// ExtraCost of 100 at the end node brings that to 1200, which fails because the total must be
	// less.
	const FLOAT Limit = DetourFactor * FLOAT(S->Distance);
	for (INT i = 0; i < PathList.Num(); i++)
	{
		UReachSpec* P = PathList(i);
		if (!P || P->bPruned || P->End != S->End || ((P->End->Location - Location) | Dir) < 0.f)
			continue;
		// The first usable path that leads directly to the end decides, for or against. The longer
		// ways in the second loop are tried only when there is none.
		return Accumulated + FLOAT(P->Distance) + FLOAT(S->End->ExtraCost) < Limit && *P <= *S;
	}
	for (INT i = 0; i < PathList.Num(); i++)
	{
		UReachSpec* P = PathList(i);
		// Each further leg must have a positive length and lead strictly forward along Dir. A
		// detour therefore cannot come back to a node it has passed, and a leg of zero length
		// cannot keep the recursion going.
		if (!P || !P->End || P->bPruned || P->Distance <= 0 || !(Accumulated + FLOAT(P->Distance) < Limit) ||
		    !(*P <= *S) || P->End == S->Start || ((P->End->Location - Location) | Dir) <= 0.f)
			continue;
		if (P->End->FindAlternateFrom(S, Accumulated + FLOAT(P->Distance), Depth + 1))
			return 1;
	}
	return 0;
}
