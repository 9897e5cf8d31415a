// The path-finding natives of controllers: each prepares the network for a
// kind of goal (a point, an actor, a pawn to intercept, the nearest node of
// a class, the best pickup, a random place), runs the pawn's route search
// and, for most, answers the next actor to move toward. The two path-weight
// functions of pickups and random places belong here, and the registration
// of every controller native of route code.
#include "ZrRouteSearchPrivate.h"
#include "ZrNavigation.h"

/*-----------------------------------------------------------------------------
    Pickups.
-----------------------------------------------------------------------------*/

UBOOL APickup::BlockedByVehicle()
{
	// The answer is 0 straight away unless the game has bVehiclesBlockPickups set. After that a
	// single touching vehicle pawn is enough for 1.
	guard(APickup::BlockedByVehicle);
	if (!Level || !Level->Game || !Level->Game->bVehiclesBlockPickups)
		return 0;
	for (INT i = 0; i < TouchingActors.Num(); i++)
	{
		// A null entry and an actor that is not a pawn both leave P null and are passed over.
		AActor* A = TouchingActors(i);
		APawn* P = A ? A->GetAPawn() : nullptr;
		if (P && P->IsA(AVehicle::StaticClass()))
			return 1;
	}
	return 0;
	unguard;
}

namespace
{
// A pickup that cannot be taken now: its state does not handle Touch.
UBOOL IsAsleep(APickup* P)
{
	// A pickup without a state frame counts as awake, since there is no state that could refuse
	// the touch.
	return P->GetStateFrame() && !ZrProbeAllows(P, ENGINE_Touch);
}

// Runs one of the controller's desire events and reads the answer back from the parameter block.
// The answer starts at 0, so an event that writes nothing counts as no desire.
FLOAT AskDesire(AController* C, FName Event, APickup* P)
{
	AControllerEvents::Desireability_Parms Parms{P, 0.f};
	appSendActorEvent(C, Event, &Parms, 0);
	return Parms.ReturnValue;
}
} // namespace

// The weight function execFindBestInventoryPath hands to the route search. It weighs up to two
// pickups at a node, the one in InventoryCache and the one the inventory spot marks, as desire
// divided by distance. BestWeight is the weight to beat. A winning desire of 1 or more is answered
// as a flat 2, whatever the distance.
FLOAT FindBestInventory(ANavigationPoint* Node, APawn* Seeker, FLOAT BestWeight)
{
	guard(FindBestInventory);
	FLOAT Result = 0.f;
	if (!Node || !Seeker)
		return 0.f;
	AController* C = Seeker->Controller;
	if (APickup* P = Node->InventoryCache)
	{
		// The cached pickup counts while the seeker can cover the route so far, visitedWeight, in
		// what is left of 8 seconds. With TimerCounter at 3 and GroundSpeed at 400 that is 5 * 400
		// = 2000 units, and a node at 2000 or beyond skips it.
		if (FLOAT(Node->visitedWeight) < (8.f - P->TimerCounter) * Seeker->GroundSpeed)
		{
			FLOAT Dist = Node->InventoryDist + FLOAT(Node->visitedWeight);
			// The distance is held at 1 or more so the divisions below stay finite. Written as a
			// negation, the test also turns a NaN into 1.
			if (!(Dist >= 1.f))
				Dist = 1.f;
			FLOAT Desire = 0.f;
			// A destroyed pickup is dropped from the cache and keeps desire 0. For a live one
			// MaxDesireability over the distance is the bound, so the script event is not run when
			// even that could not beat BestWeight.
			if (P->bDeleteMe)
				Node->InventoryCache = nullptr;
			else if (C && P->MaxDesireability / Dist > BestWeight)
				Desire = AskDesire(C, ENGINE_Desireability, P);
			Result = Desire / Dist;
			// The event has run script, which may have destroyed the pickup, so bDeleteMe is read
			// again before the pickup can win.
			if (Result > BestWeight && !P->bDeleteMe && !P->BlockedByVehicle())
			{
				if (Desire >= 1.f)
					return 2.f;
				// The marked item below now has to beat the cached one as well.
				BestWeight = Result;
			}
		}
	}
	AInventorySpot* Spot = Node->GetAInventorySpot();
	if (Spot && C && Spot->MarkedItem && !Spot->MarkedItem->bDeleteMe)
	{
		APickup* P = Spot->MarkedItem;
		FLOAT Dist = FLOAT(Node->visitedWeight > 1 ? Node->visitedWeight : 1);
		const UBOOL bAsleep = IsAsleep(P);
		// A sleeping pickup is worth a trip only if its return is predictable and its remaining
		// sleep, LatentFloat, is shorter than the controller's RespawnWaitLimit.
		if (bAsleep && !(P->bRespawnPredictable && P->LatentFloat < C->RespawnWaitLimit))
			return Result;
		// The bound leaves out the waiting time added below. That time can only lengthen the
		// distance, so nothing that could still win is turned away here.
		if (P->MaxDesireability / Dist <= BestWeight)
			return Result;
		const FLOAT Desire = AskDesire(C, ENGINE_Desireability, P);
		// Waiting is charged as the distance the seeker could have walked meanwhile. With 3
		// seconds of sleep, GroundSpeed 400 and a route of 800, Dist becomes 2000, and a desire of
		// 0.5 weighs 0.00025.
		if (bAsleep)
			Dist += Seeker->GroundSpeed * P->LatentFloat;
		// Dist is at least 1, so comparing products gives the same order as comparing Desire /
		// Dist, without dividing.
		if (Result * Dist > Desire || BestWeight * Dist > Desire || P->BlockedByVehicle())
			return Result;
		if (Desire >= 1.f && Desire > BestWeight * Dist)
			return 2.f;
		return Desire / Dist;
	}
	return Result;
	unguard;
}

// The weight function of execFindRandomDest. Each call draws a new number, and a node marked
// bEndPoint gets 1000 on top, so a plain node cannot come out ahead unless the draws differ by
// 1000 or more.
FLOAT FindRandomPath(ANavigationPoint* Node, APawn* /*Seeker*/, FLOAT /*BestWeight*/)
{
	const FLOAT R = appRouteRand();
	return Node && Node->bEndPoint ? 1000.f + R : R;
}

/*-----------------------------------------------------------------------------
    The common body.
-----------------------------------------------------------------------------*/

AActor* AController::FindPath(FVector Point, AActor* Goal, UBOOL bWeightDetours)
{
	// The body behind the goal-directed natives. A null Goal means that Point is the goal. The
	// result is the next actor to move toward, or null when there is no pawn or no route.
	guard(AController::FindPath);
	FPathStatScope Stat;
	if (!Pawn)
	{
		GLog->Logf(NAME_DevPath, TEXT("Warning: No pawn for FindPath by %s in %s"), GetName(),
		           *appScriptNodeName(this));
		return nullptr;
	}
	// Stamped before the search, so a failed search counts too. execFindPathToIntercept reads this
	// time to judge whether another controller's route is recent.
	LastRouteSearchTime = Level ? Level->TimeSeconds : 0.f;
	bPreparingMove = 0;
	PendingMover = nullptr;
	// No weight function is passed, so the search is for the goal alone. A weight of 0 or less
	// means no route, and SetPath is then not run.
	const FLOAT W = Pawn->findPathToward(Goal, Point, nullptr, 0.f, bWeightDetours);
	return W > 0.f ? SetPath(1) : nullptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void AController::execFindPathTo(FFrame& Stack, void* Result)
{
	FVector TargetPoint(0, 0, 0);
	// Evaluates the script's argument into TargetPoint. Parameters have to be read in declaration
	// order and before P_FINISH, because each read moves the script stack on.
	Stack.Step(Stack.Object, &TargetPoint);
	P_FINISH;
	*static_cast<AActor**>(Result) = FindPath(TargetPoint, nullptr, 0);
}

void AController::execFindPathToward(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, TargetActor);
	P_GET_UBOOL_OPTX(bWeightDetours, 0);
	P_FINISH;
	AActor* Found = nullptr;
	// A null goal must not get through to FindPath, which would take it as a request for the point
	// (0,0,0).
	if (!TargetActor)
		GLog->Logf(NAME_DevPath, TEXT("Warning: No goal for FindPathToward by %s in %s"), GetName(),
		           *appScriptNodeName(this));
	else
		Found = FindPath(FVector(0, 0, 0), TargetActor, bWeightDetours);
	*static_cast<AActor**>(Result) = Found;
}

void AController::execFindPathToIntercept(FFrame& Stack, void* Result)
{
	// Steers the pawn to cut off a target rather than chase it. The nodes of the target's own
	// route are marked as end points before the search toward the target starts. When the
	// conditions for that are not met, it is a plain search toward the target.
	guard(AController::execFindPathToIntercept);
	P_GET_OBJECT(AActor, TargetActor);
	P_GET_OBJECT(AActor, TargetGoal);
	P_GET_UBOOL_OPTX(bWeightDetours, 0);
	P_FINISH;
	*static_cast<AActor**>(Result) = nullptr;
	APawn* G = TargetActor ? TargetActor->GetAPawn() : nullptr;
	if (!G || !Pawn)
	{
		GLog->Logf(NAME_DevPath, TEXT("Warning: No goal for FindPathToIntercept by %s in %s"), GetName(),
		           *appScriptNodeName(this));
		return;
	}
	AController* C = G->Controller;
	if (Pawn->ValidAnchor() && C && TargetGoal)
	{
		UBOOL bRecomputed = 0;
		APlayerController* PC = C->GetAPlayerController();
		// A human player follows no computed route, so one is computed here toward TargetGoal. A
		// failure is remembered by location, which saves repeating the same search while the
		// player stands still.
		if (G->IsHumanControlled() && PC && G->Location != PC->LastFailedPathLocation)
		{
			bRecomputed = C->FindPath(FVector(0, 0, 0), TargetGoal, 0) != nullptr;
			if (!bRecomputed && G->Controller == C)
				PC->LastFailedPathLocation = G->Location;
		}
		// The search ran on another controller, so both ends of the pursuit are checked again
		// before they are used. The result is still null at this point.
		if (!Pawn || G->Controller != C)
			return;
		// The target's RouteCache is used if it is moving along a route now, searched less than
		// 0.75 seconds ago, or was just given a new route. A search at 10.0 still counts at 10.5,
		// but not at 10.75.
		if (C->GetLatentAction() == LATENT_MoveToward ||
		    (Level && Level->TimeSeconds - C->LastRouteSearchTime < 0.75f) || bRecomputed)
		{
			UBOOL bHasAnchor = 0;
			INT Count = 0;
			// The route ends at the first null entry or at the end of the array, so Count is the
			// number of entries in use.
			for (; Count < INT(ARRAY_COUNT(C->RouteCache)) && C->RouteCache[Count]; Count++)
				if (C->RouteCache[Count] == Pawn->Anchor)
					bHasAnchor = 1;
			// If the pawn's own anchor already lies on the target's route, nothing is marked and
			// the search heads for the target itself.
			if (Count && !bHasAnchor)
			{
				if (ANavigationPoint* Nav = Cast<ANavigationPoint>(C->MoveTarget))
					Nav->bTransientEndPoint = 1;
				for (INT i = 0; i < Count; i++)
					if (ANavigationPoint* Nav = Cast<ANavigationPoint>(C->RouteCache[i]))
						Nav->bTransientEndPoint = 1;
			}
		}
	}
	*static_cast<AActor**>(Result) = FindPath(FVector(0, 0, 0), G, bWeightDetours);
	unguard;
}

void AController::execFindPathTowardNearest(FFrame& Stack, void* Result)
{
	// Marks each node of the wanted class as an end point and lets one search choose among them,
	// instead of running a search per node.
	guard(AController::execFindPathTowardNearest);
	P_GET_OBJECT(UClass, GoalClass);
	P_GET_UBOOL_OPTX(bWeightDetours, 0);
	P_FINISH;
	*static_cast<AActor**>(Result) = nullptr;
	if (!GoalClass || !Pawn)
	{
		GLog->Logf(NAME_DevPath, TEXT("Warning: No goal for FindPathTowardNearest by %s in %s"), GetName(),
		           *appScriptNodeName(this));
		return;
	}
	ANavigationPoint* Last = nullptr;
	if (Level)
		appNavigationWalk(Level,
		                  [&](ANavigationPoint* N)
		                  {
			                  // The class has to match exactly; nodes of a subclass are not
			                  // marked.
			                  if (N->GetClass() == GoalClass)
			                  {
				                  N->bTransientEndPoint = 1;
				                  // Last gives FindPath a goal to work with and shows that there
				                  // was a match. Without a match the result stays null and no
				                  // search is run.
				                  Last = N;
			                  }
			                  return 0;
		                  });
	if (Last)
		*static_cast<AActor**>(Result) = FindPath(FVector(0, 0, 0), Last, bWeightDetours);
	unguard;
}

void AController::execFindRandomDest(FFrame& Stack, void* Result)
{
	guard(AController::execFindRandomDest);
	P_FINISH;
	FPathStatScope Stat;
	*static_cast<ANavigationPoint**>(Result) = nullptr;
	if (!Pawn)
		return;
	bPreparingMove = 0;
	PendingMover = nullptr;
	// The search is called directly because FindPath passes no weight function. The caller gets
	// the chosen destination, RouteGoal, and not the first step toward it.
	const FLOAT W = Pawn->findPathToward(nullptr, FVector(0, 0, 0), &FindRandomPath, 0.f, 0);
	if (W > 0.f)
		*static_cast<ANavigationPoint**>(Result) = Cast<ANavigationPoint>(RouteGoal);
	unguard;
}

void AController::execFindBestInventoryPath(FFrame& Stack, void* Result)
{
	// MinWeight works both ways: it comes in as the weight to beat and goes out as the weight
	// found. The returns ahead of the search leave it as it was.
	guard(AController::execFindBestInventoryPath);
	P_GET_FLOAT_REF(MinWeight);
	P_FINISH;
	FPathStatScope Stat;
	*static_cast<AActor**>(Result) = nullptr;
	if (!Pawn)
		return;
	PendingMover = nullptr;
	bPreparingMove = 0;
	// A pickup cached at the pawn's own anchor is tried first. If it can be reached it is answered
	// without a search; if not, it leaves the cache, so the search cannot offer it again from
	// there.
	if (Pawn->ValidAnchor() && Pawn->Anchor->InventoryCache)
	{
		APickup* P = Pawn->Anchor->InventoryCache;
		if (P->bDeleteMe)
			Pawn->Anchor->InventoryCache = nullptr;
		else if (Pawn->actorReachable(P, 0, 0))
		{
			*static_cast<AActor**>(Result) = P;
			return;
		}
		else if (Pawn && Pawn->Anchor)
			Pawn->Anchor->InventoryCache = nullptr;
	}
	// The reach test pushes the pawn through the world with test steps, so the pawn is checked
	// again before the search uses it.
	if (!Pawn)
		return;
	const FLOAT W = Pawn->findPathToward(nullptr, FVector(0, 0, 0), &FindBestInventory, *MinWeight, 0);
	*MinWeight = W;
	if (W > 0.f)
		*static_cast<AActor**>(Result) = SetPath(1);
	unguard;
}

void AController::execFindBestSuperPickup(FFrame& Stack, void* Result)
{
	guard(AController::execFindBestSuperPickup);
	P_GET_FLOAT(MaxDist);
	P_FINISH;
	*static_cast<AActor**>(Result) = nullptr;
	FPathStatScope Stat;
	if (!Pawn)
		return;
	PendingMover = nullptr;
	bPreparingMove = 0;
	ANavigationPoint* Last = nullptr;
	if (Level)
		appNavigationWalk(Level, [&](ANavigationPoint* N) -> UBOOL
		{
			AInventorySpot* Spot = N->GetAInventorySpot();
			if (!Spot || !Spot->bSuperPickup)
				return 0;
			APickup* P = Spot->MarkedItem;
			// Sleeping pickups are left out here even when their return is predictable, unlike in
			// FindBestInventory.
			if (!P || P->bDeleteMe || IsAsleep(P) || P->BlockedByVehicle())
				return 0;
			// Any desire above 0 marks the spot. The amounts are not compared, so the choice
			// between several wanted pickups is left to the route search.
			if (AskDesire(this, ENGINE_SuperDesireability, P) > 0.f)
			{
				Spot->bTransientEndPoint = 1;
				Last = Spot;
			}
			return 0;
		});
	// No wanted super pickup: no goal, so no search.
	if (!Last)
		return;
	// RouteDistance is read after the search that sets up the route. A route longer than MaxDist
	// is answered as null, but the search has been run by then.
	AActor* R = FindPath(FVector(0, 0, 0), Last, 1);
	*static_cast<AActor**>(Result) = RouteDistance > MaxDist ? nullptr : R;
	unguard;
}

void AController::execCanMakePathTo(FFrame& Stack, void* Result)
{
	// Tells whether the pawn may head straight for the next node and skip the end of the path it
	// is on. Both paths must be plain walking or forced ones, the next node must be in sight, and
	// the skipped corner must lie close to the direct line.
	guard(AController::execCanMakePathTo);
	P_GET_OBJECT(AActor, TargetActor);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = 0;
	ANavigationPoint* N = Cast<ANavigationPoint>(TargetActor);
	const INT WalkOnly = REACH_Walk | REACH_Forced;
	if (!N || !Pawn || !Pawn->ValidAnchor() || !CurrentPath || (CurrentPath->ReachFlags & ~WalkOnly) ||
	    !CurrentPath->End || !XLevel)
		return;
	UReachSpec* S = CurrentPath->End->GetReachSpecTo(N);
	// The path sizes are whole numbers, so the pawn's are truncated first: a radius of 34.9 passes
	// a path of 34. A forced path is let off the landing speed test.
	if (!S || (S->ReachFlags & ~WalkOnly) || S->CollisionRadius < appTrunc(Pawn->CollisionRadius) ||
	    S->CollisionHeight < appTrunc(Pawn->CollisionHeight) || (S->ReachFlags & ~Pawn->calcMoveFlags()) ||
	    (S->MaxLandingVelocity > appTrunc(Pawn->MaxFallSpeed) && !S->bForced))
		return;
	FCheckResult Hit(1.f);
	XLevel->SingleLineCheck(Hit, this, N->Location, Pawn->Location + FVector(0, 0, Pawn->EyeHeight),
	                        ROUTE_TRACE_World);
	if (Hit.Actor)
		return;
	// D is the direction to the new node and E the way to the corner. Taking the part of E along D
	// away leaves the corner's sideways distance. With the pawn at the origin, the node at
	// (1000,0,0) and the corner at (500,40,0), 40 is left: 1600 passes a radius of 50 (2500) but
	// not one of 40.
	const FVector D = (N->Location - Pawn->Location).SafeNormal();
	const FVector E = CurrentPath->End->Location - Pawn->Location;
	const FLOAT MinRadius = FLOAT(CurrentPath->CollisionRadius < S->CollisionRadius ? CurrentPath->CollisionRadius
	                                                                                 : S->CollisionRadius);
	*static_cast<UBOOL*>(Result) = (E - D * (E | D)).SizeSquared() < MinRadius * MinRadius;
	unguard;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
// One row serves two lookups: appFindEngineControllerNative goes by name,
// RegisterEngineControllerNatives by number.
struct FControllerNative
{
	const TCHAR* Name; // null for a poll (by number only)
	INT Number;        // -1: by name only
	Native Func;
};
// A poll is registered under its LATENT_ constant, the same value that GetLatentAction is compared
// with in execFindPathToIntercept.
const FControllerNative GControllerNatives[] = {
    {TEXT("intAControllerexecMoveTo"), 500, ZR_NATIVE(AController, execMoveTo)},
    {nullptr, LATENT_MoveTo, ZR_NATIVE(AController, execPollMoveTo)},
    {TEXT("intAControllerexecMoveToward"), 502, ZR_NATIVE(AController, execMoveToward)},
    {nullptr, LATENT_MoveToward, ZR_NATIVE(AController, execPollMoveToward)},
    {TEXT("intAControllerexecFinishRotation"), 508, ZR_NATIVE(AController, execFinishRotation)},
    {nullptr, LATENT_FinishRotation, ZR_NATIVE(AController, execPollFinishRotation)},
    {TEXT("intAControllerexecFindPathTo"), 518, ZR_NATIVE(AController, execFindPathTo)},
    {TEXT("intAControllerexecFindPathToward"), 517, ZR_NATIVE(AController, execFindPathToward)},
    {TEXT("intAControllerexecFindPathToIntercept"), -1, ZR_NATIVE(AController, execFindPathToIntercept)},
    {TEXT("intAControllerexecFindPathTowardNearest"), -1, ZR_NATIVE(AController, execFindPathTowardNearest)},
    {TEXT("intAControllerexecFindRandomDest"), -1, ZR_NATIVE(AController, execFindRandomDest)},
    {TEXT("intAControllerexecFindBestInventoryPath"), -1, ZR_NATIVE(AController, execFindBestInventoryPath)},
    {TEXT("intAControllerexecFindBestSuperPickup"), -1, ZR_NATIVE(AController, execFindBestSuperPickup)},
    {TEXT("intAControllerexecCanMakePathTo"), -1, ZR_NATIVE(AController, execCanMakePathTo)},
    {TEXT("intAControllerexecEndClimbLadder"), -1, ZR_NATIVE(AController, execEndClimbLadder)},
    {TEXT("intAControllerexecInLatentExecution"), -1, ZR_NATIVE(AController, execInLatentExecution)},
    {TEXT("intAControllerexecLineOfSightTo"), -1, ZR_NATIVE(AController, execLineOfSightTo)},
};
} // namespace

// Answers the address of the table's function pointer, not the function itself. The table is
// static, so the address stays good. An unknown or null name gives null.
void* appFindEngineControllerNative(const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	for (const FControllerNative& N : GControllerNatives)
		if (N.Name && appStrcmp(N.Name, Name) == 0)
			return const_cast<Native*>(&N.Func);
	return nullptr;
}

void RegisterEngineControllerNatives()
{
	guard(RegisterEngineControllerNatives);
	// A slot that already holds the right function is left alone, so calling this twice registers
	// nothing twice.
	for (const FControllerNative& N : GControllerNatives)
		if (N.Number >= 0 && GNatives[N.Number] != N.Func)
			GRegisterNative(N.Number, N.Func);
	unguard;
}
