// Defining paths per navigation point type: the generic rule (every other
// node tested with the scout, the designer's forced and proscribed paths),
// the partners that lift centres, ladders, teleporters and warp zone
// markers link to without a test, the checks of player starts, the launch
// of jump pads, the jumps into jump destinations, ladder nodes joining
// their volume, and clearing a node's network. Nothing here runs in the
// game: the path builder calls it in the editor.
#include "ZrPathBuilder.h"
#include "ZrPawnNavHelpers.h"
#include "ZrMover.h"
#include "ZrNavigation.h"

#include <cmath>

namespace
{
// Nodes closer than this (squared) draw a closeness warning.
const FLOAT TooCloseSquared = 52.f;
// Automatic paths reach this far (squared).
const FLOAT AutoPathSquared = 1440000.f;
// Lift exits within this height of a key position may be served there.
const FLOAT LiftExitHeight = 35.f;

inline UReachSpec* NewSpecFor(ANavigationPoint* N)
{
	// A new spec goes under the outer of the node's level, or under the node's own outer when it
	// has no level.
	return appNewReachSpec(N->XLevel ? N->XLevel->GetOuter() : N->GetOuter());
}

// Fills S as a spec of N to C that needs no test.
void LinkWithoutTest(UReachSpec* S, ANavigationPoint* N, ANavigationPoint* C, INT Radius, INT Height, INT Flags,
                     INT Distance)
{
	// Init runs before the fields are filled, so anything further, such as the bForced mark in
	// AddDesignerPath, has to be set after this call.
	S->Init();
	S->Start = N;
	S->End = C;
	S->CollisionRadius = Radius;
	S->CollisionHeight = Height;
	S->ReachFlags = Flags;
	S->Distance = Distance;
}

inline INT TruncDistance(const FVector& A, const FVector& B)
{
	// The fraction is dropped, not rounded: 99.9 units become 99.
	return appTrunc((A - B).Size());
}

// Whether the scout is a live scout of N's level.
inline AScout* ScoutOf(ANavigationPoint* N, APawn* Scout)
{
	AScout* S = Cast<AScout>(Scout);
	return S && !S->bDeleteMe && S->XLevel == N->XLevel ? S : nullptr;
}

// Visits every navigation point of the level's actor list, in order.
template <class F> void ForEachNavigationPoint(ULevel* XLevel, F Visit)
{
	// Empty slots are skipped, but nodes marked bDeleteMe are still handed to Visit, so a visitor
	// that minds has to test for them.
	if (!XLevel)
		return;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		AActor* A = XLevel->Actors(i);
		if (A && A->IsA(ANavigationPoint::StaticClass()))
			Visit(static_cast<ANavigationPoint*>(A));
	}
}
} // namespace

UBOOL appClassIsPlaceable(const UClass* Class)
{
	return Class && (Class->ClassFlags & CLASS_Placeable) != 0;
}

void appMapCheck(INT Kind, void* Actor, const TCHAR* Text)
{
	if (GWarn)
		GWarn->MapCheck_Add(Kind, Actor, Text);
}

/*-----------------------------------------------------------------------------
    The generic rule.
-----------------------------------------------------------------------------*/

INT ANavigationPoint::ProscribedPathTo(ANavigationPoint* Nav)
{
	guard(ANavigationPoint::ProscribedPathTo);
	return ProscribedPathWithin(Nav, AutoPathSquared);
	unguard;
}

// Returns 0 when the pair may be tested, 1 when no automatic path is wanted, and 2 when the
// designer proscribed it. The distance is checked before the names, so a proscribed node beyond
// the limit yields 1 and gets no proscribed spec.
INT ANavigationPoint::ProscribedPathWithin(ANavigationPoint* Nav, FLOAT MaxDistSquared)
{
	if (!Nav)
		return 1;
	// The dot product is positive only for nodes ahead of the facing direction. A node exactly
	// sideways, or at the same spot, gives 0 and is refused too.
	if (bOneWayPath && ((Nav->Location - Location) | Rotation.Vector()) <= 0.f)
		return 1;
	// The limit is a squared distance: 1440000 stands for 1200 units. A negative limit switches
	// this check off.
	if (MaxDistSquared >= 0.f && (Nav->Location - Location).SizeSquared() > MaxDistSquared)
		return 1;
	for (INT i = 0; i < 4; i++)
		if (Nav->IsIdentifiedAs(ProscribedPaths[i]))
			return 2;
	return 0;
}

INT ARoadPathNode::ProscribedPathTo(ANavigationPoint* Nav)
{
	// MaxRoadDist replaces the usual limit only between two road nodes, and is squared because
	// ProscribedPathWithin compares squares. Other targets follow the generic rule.
	if (Nav && Nav->IsA(ARoadPathNode::StaticClass()))
		return ProscribedPathWithin(Nav, MaxRoadDist * MaxRoadDist);
	return ANavigationPoint::ProscribedPathTo(Nav);
}

INT AFlyingPathNode::ProscribedPathTo(ANavigationPoint* Nav)
{
	// Passing -1 lifts the distance limit, while the one-way and proscribed checks still apply.
	return ProscribedPathWithin(Nav, -1.f);
}

INT ALadder::ProscribedPathTo(ANavigationPoint* Nav)
{
	// Ladders sharing a volume are refused here because ALadder::addReachSpecs has already linked
	// them without a test; letting them through could add a second spec for the same pair.
	ALadder* Other = Nav ? Cast<ALadder>(Nav) : nullptr;
	if (Other && Other->MyLadder == MyLadder)
		return 1;
	return ANavigationPoint::ProscribedPathTo(Nav);
}

void ANavigationPoint::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(ANavigationPoint::addReachSpecs);
	// In a full build every node that runs this becomes changed, so none of its pairs is skipped
	// below. With bOnlyChanged set, a pair is skipped only if neither end has changed.
	bPathsChanged = bPathsChanged || !bOnlyChanged;
	if (!XLevel)
		return;
	// One spare spec serves candidate after candidate. It is replaced only once it has gone into
	// PathList; otherwise the next candidate would overwrite a spec already in the list.
	UReachSpec* S = NewSpecFor(this);
	if (!Base && ShouldBeBased() && appClassIsPlaceable(GetClass()))
		appMapCheck(MAPCHECK_Error, this, TEXT("Navigation point not on valid base, or too close to steep slope"));
	if (Base && Base->bPathColliding)
		appMapCheck(MAPCHECK_Error, this,
		            *FString::Printf(TEXT("This type of NavigationPoint cannot be based on %s"), Base->GetName()));
	if (Region.ZoneNumber == 0)
		appMapCheck(MAPCHECK_Error, this, TEXT("Navigation point imbedded in level geometry"));

	ForEachNavigationPoint(
	    XLevel,
	    [&](ANavigationPoint* C)
	    {
		    // These exclusions come before the designer's lists, so a target they reject gets
		    // neither a forced nor a proscribed spec here.
		    if (C->bDeleteMe || C->bNoIntermediatePaths || C->bNoAutoPathsIn || C->bPathsOutOnly || C == this ||
		        (!bPathsChanged && !C->bPathsChanged))
			    return;
		    INT P = 0;
		    if (AddDesignerPath(C, S, Scout, P))
			    return;
		    // Only the tested paths stop here; forced and proscribed specs were already added by
		    // AddDesignerPath. P cannot be 2 at this point, since that case has returned.
		    if (bNoAutomaticPaths || P == 1)
			    return;
		    if (S->defineFor(this, C, Scout))
		    {
			    GLog->Logf(TEXT("***********added new spec from %s to %s"), GetName(), C->GetName());
			    PathList.AddItem(S);
			    S = NewSpecFor(this);
		    }
	    });
	// Subclasses that add their links before calling this method get them sorted in as well, and
	// AJumpPad relies on the order when it takes the first entry.
	SortPathList();
	unguard;
}

// Returns 1 when the pair is settled and needs no test, leaving a fresh spare in S. Proscription
// wins over a forced path, but a P of 1 does not stop one: a forced node 2000 units away is still
// linked.
UBOOL ANavigationPoint::AddDesignerPath(ANavigationPoint* C, UReachSpec*& S, APawn* Scout, INT& P)
{
	// The limit is squared, so the warning starts below roughly 7.2 units.
	if ((C->Location - Location).SizeSquared() < TooCloseSquared && appClassIsPlaceable(C->GetClass()))
		appMapCheck(MAPCHECK_Warning, this, TEXT("May be too close to other navigation points"));
	P = ProscribedPathTo(C);
	S->Init();
	if (P == 2)
	{
		// A proscribed pair is stored as a spec of its own, flagged REACH_Proscribed, rather than
		// just left out.
		S->Start = this;
		S->End = C;
		S->ReachFlags = REACH_Proscribed;
		PathList.AddItem(S);
		S = NewSpecFor(this);
		return 1;
	}
	// The test against NAME_None keeps unused slots from matching by accident.
	UBOOL bForcedTo = 0;
	for (INT i = 0; i < 4 && !bForcedTo; i++)
		bForcedTo = ForcedPaths[i] != NAME_None && ForcedPaths[i] == C->GetFName();
	if (!bForcedTo)
		return 0;
	LinkWithoutTest(S, this, C, C->bLargeForcedPaths ? 260 : 72, C->bLargeForcedPaths ? 120 : 100, REACH_Forced,
	                TruncDistance(C->Location, Location));
	S->bForced = 1;
	PathList.AddItem(S);
	// The hook needs the finished spec, since AJumpDest reads its Start and keeps the pointer. It
	// therefore runs before S is replaced by a new spare.
	C->SetupForcedPath(Scout, S);
	S = NewSpecFor(this);
	return 1;
}

UReachSpec* ANavigationPoint::NewSpec()
{
	return NewSpecFor(this);
}

void ANavigationPoint::SortPathList()
{
	// As many passes as there are specs, each swapping neighbours whose
	// first is strictly longer: equal distances keep their order.
	const INT Count = PathList.Num();
	// Each pass carries the longest remaining spec towards the end: 300, 100, 200 becomes 100,
	// 200, 300 in one pass. Null entries are never swapped, so specs do not move past them.
	for (INT Pass = 0; Pass < Count; Pass++)
		for (INT i = 0; i + 1 < Count; i++)
		{
			UReachSpec* A = PathList(i);
			UReachSpec* B = PathList(i + 1);
			if (A && B && A->Distance > B->Distance)
			{
				PathList(i) = B;
				PathList(i + 1) = A;
			}
		}
}

void ANavigationPoint::ClearPaths()
{
	NextNavigationPoint = nullptr;
	nextOrdered = nullptr;
	prevOrdered = nullptr;
	previousPath = nullptr;
	PathList.Empty();
}

/*-----------------------------------------------------------------------------
    Lifts.
-----------------------------------------------------------------------------*/

void ALiftCenter::addReachSpecs(APawn* /*Scout*/, UBOOL bOnlyChanged)
{
	// The generic rule is not called: a lift centre links only to exits sharing its LiftTag, and
	// writes both directions itself, one into its own list and one into the exit's.
	guard(ALiftCenter::addReachSpecs);
	bPathsChanged = bPathsChanged || !bOnlyChanged;
	// The base has to be looked up first, because the mover is taken from it.
	FindBase();
	LiftMover = Base ? Base->GetAMover() : nullptr;
	if (!LiftMover)
		appMapCheck(MAPCHECK_Warning, this, TEXT("No Lift found for this LiftCenter"));
	if (LiftMover && LiftTag != LiftMover->Tag)
		appMapCheck(MAPCHECK_Warning, this, TEXT("LiftTag does not match the lift this LiftCenter is on"));
	// The mover's InitialState is compared with the AMover class default; a mover still at that
	// default is reported.
	const AMover* MoverDefaults = static_cast<const AMover*>(AMover::StaticClass()->GetDefaultObject());
	if (LiftMover && MoverDefaults && LiftMover->InitialState == MoverDefaults->InitialState)
		appMapCheck(MAPCHECK_Error, this, TEXT("Mover associated with a LiftCenter must not be BumpOpenTimed"));

	INT Exits = 0;
	if (XLevel)
		for (INT i = 0; i < XLevel->Actors.Num(); i++)
		{
			ALiftExit* E = XLevel->Actors(i) ? Cast<ALiftExit>(XLevel->Actors(i)) : nullptr;
			if (!E || E->LiftTag != LiftTag)
				continue;
			// Counted before the changed test, so a partial build that skips unchanged exits does
			// not report that there are none.
			Exits++;
			if (!bPathsChanged && !E->bPathsChanged)
				continue;
			E->LiftMover = LiftMover;
			UReachSpec* Out = NewSpecFor(this);
			LinkWithoutTest(Out, this, E, 72, 100, REACH_Special, 500);
			PathList.AddItem(Out);
			UReachSpec* Back = NewSpecFor(this);
			LinkWithoutTest(Back, E, this, 72, 100, REACH_Special, 500);
			E->PathList.AddItem(Back);
			if (E->bSkipKeyFrame)
				continue;
			// 255 means that no key was preferred; any other value is taken as it is, without the
			// search below.
			if (E->PreferredKeyFrame != 255)
			{
				E->ExitKeyFrame = E->PreferredKeyFrame;
				continue;
			}
			if (!LiftMover)
				continue;
			INT BestKey = -1;
			FLOAT BestDist = 1000000.f;
			// KeyCount is capped at the size of KeyPosition so the loop cannot read past the
			// array.
			const INT Keys = LiftMover->KeyCount < INT(ARRAY_COUNT(LiftMover->KeyPosition)) ? LiftMover->KeyCount
			                                                                        : INT(ARRAY_COUNT(LiftMover->KeyPosition));
			for (INT K = 0; K < Keys; K++)
			{
				// Pos is where the centre is taken to be at key K. A key qualifies if it is less
				// than 35 units above or below the exit and nearer horizontally than the best so
				// far. With keys at 200 and 120 units the second wins; on a tie the earlier key
				// stays.
				const FVector Pos = LiftMover->Location + LiftMover->KeyPosition[K] + CenterOffset;
				const FLOAT D = (Pos - E->Location).Size2D();
				if (appFabs(Pos.Z - E->Location.Z) >= LiftExitHeight || !(D < BestDist))
					continue;
				FCheckResult Hit(1.f);
				XLevel->SingleLineCheck(Hit, E, Pos, E->Location, TRACE_ReachWorld,
				                        FVector(CollisionRadius, CollisionRadius, 1.f));
				// A time of 1 means the sweep from exit to centre met nothing, so a nearer key
				// behind a wall does not displace a farther open one.
				if (Hit.Time == 1.f)
				{
					BestKey = K;
					BestDist = D;
				}
			}
			if (BestKey >= 0)
				E->ExitKeyFrame = BYTE(BestKey);
			else
				appMapCheck(MAPCHECK_Warning, E, TEXT("No suitable keyframe found for this LiftExit"));
		}
	if (!Exits)
		appMapCheck(MAPCHECK_Error, this, TEXT("No LiftExits for this LiftCenter"));
	unguard;
}

/*-----------------------------------------------------------------------------
    Ladders.
-----------------------------------------------------------------------------*/

void ALadder::InitForPathFinding()
{
	guard(ALadder::InitForPathFinding);
	// Has to run before addReachSpecs, which links ladders by MyLadder. The first volume in actor
	// order that holds the ladder's centre or its foot is taken.
	MyLadder = nullptr;
	if (XLevel)
		for (INT i = 0; i < XLevel->Actors.Num() && !MyLadder; i++)
		{
			ALadderVolume* V = XLevel->Actors(i) ? Cast<ALadderVolume>(XLevel->Actors(i)) : nullptr;
			if (V && !V->bDeleteMe &&
			    (V->Encompasses(Location) || V->Encompasses(Location - FVector(0, 0, CollisionHeight))))
				MyLadder = V;
		}
	if (MyLadder)
	{
		// The ladder is pushed onto the front of the volume's list. ClearPaths must come between
		// two runs, or a ladder already at the head would become its own NextLadder.
		NextLadder = MyLadder->LadderList;
		MyLadder->LadderList = this;
	}
	else
		appMapCheck(MAPCHECK_Warning, this, TEXT("Ladder is not in a LadderVolume"));
	unguard;
}

void ALadder::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(ALadder::addReachSpecs);
	UReachSpec* S = NewSpecFor(this);
	bPathsChanged = bPathsChanged || !bOnlyChanged;
	if (MyLadder)
		ForEachNavigationPoint(XLevel,
		                       [&](ANavigationPoint* N)
		                       {
			                       ALadder* L = Cast<ALadder>(N);
			                       if (!L || L == this || L->MyLadder != MyLadder ||
			                           (!bPathsChanged && !L->bPathsChanged))
				                       return;
			                       // Only the outgoing link is made; the other ladder adds the way
			                       // back when its own turn comes.
			                       LinkWithoutTest(S, this, L, 72, 100, REACH_Ladder,
			                                       TruncDistance(L->Location, Location));
			                       PathList.AddItem(S);
			                       S = NewSpecFor(this);
		                       });
	// The generic rule comes second, so its sort covers the ladder links and the pruning below
	// sees the tested specs too.
	ANavigationPoint::addReachSpecs(Scout, bOnlyChanged);
	// A jump down from the ladder below its foot is left to the ladder.
	for (UReachSpec* Spec : PathList)
		if (Spec && Spec->End && (Spec->ReachFlags & REACH_Jump) &&
		    Spec->End->Location.Z < Location.Z - CollisionHeight)
			Spec->bPruned = 1;
	unguard;
}

void ALadder::ClearPaths()
{
	ANavigationPoint::ClearPaths();
	// This drops the whole volume's list, not just this ladder. All ladders must therefore be
	// cleared before any of them joins again, or a late clear would lose those that already had.
	if (MyLadder)
		MyLadder->LadderList = nullptr;
	MyLadder = nullptr;
	NextLadder = nullptr;
}

/*-----------------------------------------------------------------------------
    Teleporters and warp zones.
-----------------------------------------------------------------------------*/

void ATeleporter::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(ATeleporter::addReachSpecs);
	UReachSpec* S = NewSpecFor(this);
	bPathsChanged = bPathsChanged || !bOnlyChanged;
	if (XLevel)
		for (INT i = 0; i < XLevel->Actors.Num(); i++)
		{
			ATeleporter* T = XLevel->Actors(i) ? Cast<ATeleporter>(XLevel->Actors(i)) : nullptr;
			// Destination is matched against the other teleporter's Tag without regard to case. A
			// teleporter without a tag is never a partner.
			if (!T || T == this || T->Tag == NAME_None || appStricmp(*Destination, *T->Tag) != 0)
				continue;
			if (bPathsChanged || T->bPathsChanged)
			{
				LinkWithoutTest(S, this, T, 120, 120, REACH_Special, 100);
				PathList.AddItem(S);
			}
			// The first match ends the search even if neither end changed and no link was added.
			break;
		}
	ANavigationPoint::addReachSpecs(Scout, bOnlyChanged);
	unguard;
}

void AWarpZoneMarker::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(AWarpZoneMarker::addReachSpecs);
	UReachSpec* S = NewSpecFor(this);
	if (XLevel && MarkedWarpZone)
		for (INT i = 0; i < XLevel->Actors.Num(); i++)
		{
			AWarpZoneMarker* W = XLevel->Actors(i) ? Cast<AWarpZoneMarker>(XLevel->Actors(i)) : nullptr;
			// The partner is the marker whose zone has a ZoneTag equal to this zone's
			// DestinationURL, ignoring case. Markers without a zone cannot match.
			if (!W || W == this || !W->MarkedWarpZone ||
			    appStricmp(*MarkedWarpZone->DestinationURL, *W->MarkedWarpZone->ZoneTag) != 0)
				continue;
			if (bPathsChanged || W->bPathsChanged)
			{
				LinkWithoutTest(S, this, W, 120, 120, REACH_Special, 100);
				PathList.AddItem(S);
			}
			break;
		}
	ANavigationPoint::addReachSpecs(Scout, bOnlyChanged);
	unguard;
}

/*-----------------------------------------------------------------------------
    Player starts, jump pads and jump destinations.
-----------------------------------------------------------------------------*/

void APlayerStart::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(APlayerStart::addReachSpecs);
	ANavigationPoint::addReachSpecs(Scout, bOnlyChanged);
	AScout* S = ScoutOf(this, Scout);
	if (!S)
		return;
	// The size is set before the move, so the error means that a body of radius 26 and height 44
	// could not be placed at the start.
	S->SetCollisionSize(26.f, 44.f);
	if (!XLevel->FarMoveActor(S, Location, 1, 0))
		appMapCheck(MAPCHECK_Error, this, TEXT("PlayerStart is not useable"));
	unguard;
}

// The result is finite and never zero, so the caller can divide by it. With a factor of 1, a
// height of 225 and gravity of -900, the ratio is 0.25, its root 0.5 and the time 1.25.
FLOAT appJumpPadFlightTime(FLOAT TimeFactor, const FVector& Delta, FLOAT GravityZ)
{
	// The time of a fall over the height, stretched by the pad's factor;
	// level ground, no gravity or a result that is no number take a time
	// from the distance instead.
	FLOAT T = 0.f;
	if (GravityZ != 0.f)
	{
		const FLOAT Ratio = appFabs(Delta.Z / GravityZ);
		T = Ratio == 0.f ? 0.f : TimeFactor * 2.5f * appSqrt(Ratio);
	}
	if (T == 0.f || !std::isfinite(T))
	{
		// A level distance of 800 units gives a time of 1. A zero distance gives no usable time
		// either and falls through to 1.
		T = 0.00125f * Delta.Size();
		if (T == 0.f || !std::isfinite(T))
			T = 1.f;
	}
	return T;
}

void AJumpPad::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(AJumpPad::addReachSpecs);
	ANavigationPoint::addReachSpecs(Scout, bOnlyChanged);
	AScout* S = ScoutOf(this, Scout);
	if (S)
	{
		// Set only after the generic rule has run, so the raised JumpZ does not affect this pad's
		// own path tests.
		S->JumpZ = 10000.f;
		S->SetCollisionSize(26.f, 44.f);
	}
	// PathList is sorted by now, so this is the spec with the smallest Distance.
	UReachSpec* First = PathList.Num() ? PathList(0) : nullptr;
	if (S && First && First->End && XLevel->FarMoveActor(S, Location, 0, 0))
	{
		LaunchTarget = First->End;
		const FVector Delta = LaunchTarget->Location - Location;
		const FLOAT G = PhysicsVolume ? PhysicsVolume->Gravity.Z : 0.f;
		const FLOAT T = appJumpPadFlightTime(LaunchTimeFactor, Delta, G);
		LaunchVelocity = Delta / T;
		// Half the gravity over the flight is added back so that the arc ends at the target's
		// height. With a rise of 225, gravity -900 and a time of 1.25, this is 180 + 562.5 =
		// 742.5.
		LaunchVelocity.Z = Delta.Z / T - G * T / 2.f;
		if (!appPhysicsFinite(LaunchVelocity))
			LaunchVelocity = FVector(0, 0, 1020.f);
	}
	else
	{
		appMapCheck(MAPCHECK_Error, this, TEXT("No forced destination for this jumppad!"));
		LaunchVelocity = FVector(0, 0, 1020.f);
	}
	// The scout is shared with other nodes, so the huge JumpZ must not outlast this call. It
	// returns to a fixed 340, not to its earlier value.
	if (S)
		S->JumpZ = 340.f;
	unguard;
}

void AJumpDest::SetupForcedPath(APawn* Scout, UReachSpec* Path)
{
	guard(AJumpDest::SetupForcedPath);
	const INT n = NumJumpPaths;
	// Slots 0 to 7 are valid. A ninth path is reported and gets no slot, though its spec is
	// already in the start node's PathList.
	if (n >= 8 || n < 0)
	{
		appMapCheck(MAPCHECK_Error, this, TEXT("More than 8 paths to this JumpDest!"));
		return;
	}
	if (!Path)
		return;
	// This plain upward jump remains if there is no scout or it cannot be placed at the start.
	JumpVelocity[n] = FVector(0, 0, 374.f);
	AScout* S = ScoutOf(this, Scout);
	if (S)
	{
		S->JumpZ = 10000.f;
		S->GroundSpeed = 440.f;
		S->SetCollisionSize(26.f, 44.f);
		if (Path->Start && XLevel->FarMoveActor(S, Path->Start->Location, 0, 0))
		{
			// Read after the move, so it is the gravity where the jump begins, not at the
			// destination.
			JumpGravityZ[n] = S->PhysicsVolume ? S->PhysicsVolume->Gravity.Z : 0.f;
			JumpVelocity[n] = S->SuggestJumpVelocity(Location, 440.f, 0.f);
		}
		S->JumpZ = 340.f;
	}
	JumpPaths[n] = Path;
	NumJumpPaths = n + 1;
	const FLOAT G = PhysicsVolume ? PhysicsVolume->Gravity.Z : 0.f;
	// The landing speed is that of a free fall from the start's height. Both the height difference
	// and G are negative here, which keeps the root's argument positive: a drop of 450 at gravity
	// -900 gives 900 * sqrt(1) = 900.
	if (Path->Start && Path->Start->Location.Z > Location.Z && G < 0.f)
		Path->MaxLandingVelocity = appTrunc(-G * appSqrt(2.f * (Location.Z - Path->Start->Location.Z) / G));
	unguard;
}

void AJumpDest::ClearPaths()
{
	ANavigationPoint::ClearPaths();
	// Only the count is reset; old entries stay in the arrays, so NumJumpPaths alone tells which
	// slots hold current paths. Without the reset, repeated builds would use up the eight slots.
	NumJumpPaths = 0;
}
