// The AI's movement natives: air steering of AI controllers, the latent
// landing wait, the end of a sleep, adding to and removing from the level's
// controller list, the movement tests script asks for (wall adjustment,
// jumps, falls, reachability), the pawn's arrival test, and pickups joining
// the navigation network at run time.
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrPerception.h"
#include "ZrRouteSearchPrivate.h"

namespace
{
// The latent actions, by the number of their poll natives.
constexpr INT LATENT_SleepAction = 384;
constexpr INT LATENT_WaitForLanding = 528;
} // namespace

void AAIController::AirSteering(FLOAT /*DeltaTime*/)
{
	guard(AAIController::AirSteering);
	APawn* P = Pawn;
	if (!P)
		return;
	if (!bAirSteering || Skill < 2.f)
	{
		P->AirSteeringVelocity = FVector(0, 0, 0);
		return;
	}
	if (P->Velocity.Z < 0.f && P->PhysicsVolume)
	{
		const APhysicsVolume* Default =
		    reinterpret_cast<const APhysicsVolume*>(P->PhysicsVolume->GetClass()->GetDefaults());
		if (Default && P->PhysicsVolume->Gravity.Z > 0.9f * Default->Gravity.Z)
			return;
	}
	P->Acceleration = -FVector(P->AirSteeringVelocity) * P->AccelRate;
	P->Acceleration.Z = 0.f;
	unguard;
}

void AController::execWaitForLanding(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	LatentFloat = 4.f;
	if (Pawn && Pawn->Physics == PHYS_Falling)
		if (FStateFrame* SF = GetStateFrame())
			SF->LatentAction = LATENT_WaitForLanding;
}

void AController::execPollWaitForLanding(FFrame& /*Stack*/, void* Result)
{
	FStateFrame* SF = GetStateFrame();
	if (!SF)
		return;
	if (Pawn && Pawn->Physics != PHYS_Falling)
	{
		SF->LatentAction = 0;
		return;
	}
	LatentFloat -= *static_cast<FLOAT*>(Result);
	if (LatentFloat < 0.f)
		appSendActorEvent(this, ENGINE_LongFall, nullptr, 0);
}

void AController::execStopWaiting(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	FStateFrame* SF = GetStateFrame();
	if (SF && SF->LatentAction == LATENT_SleepAction)
		LatentFloat = -1.f;
}

void AController::execAddController(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	if (!Level)
		return;
	// A controller already listed is unlinked first, so that the list never
	// loops through it.
	appRemoveFromControllerList(Level, this);
	NextController = Level->ControllerList;
	Level->ControllerList = this;
}

void AController::execRemoveController(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	appRemoveFromControllerList(Level, this);
}

void appRemoveFromControllerList(ALevelInfo* Info, AController* C)
{
	guard(appRemoveFromControllerList);
	if (!Info || !C)
		return;
	if (Info->ControllerList == C)
	{
		Info->ControllerList = C->NextController;
		return;
	}
	appControllerWalk(Info,
	                  [&](AController* Prev)
	                  {
		                  if (Prev->NextController != C)
			                  return 0;
		                  Prev->NextController = C->NextController;
		                  return 1;
	                  });
	unguard;
}

/*-----------------------------------------------------------------------------
    Movement tests for script.
-----------------------------------------------------------------------------*/

void AController::execPickWallAdjust(FFrame& Stack, void* Result)
{
	FVector HitNormal(0, 0, 0);
	Stack.Step(Stack.Object, &HitNormal);
	P_FINISH;
	guard(AController::execPickWallAdjust);
	UBOOL& Out = *static_cast<UBOOL*>(Result);
	Out = 0;
	if (!Pawn)
		return;
	FPathStatScope Stat;
	Out = Pawn->PickWallAdjust(HitNormal, nullptr) ? 1 : 0;
	unguard;
}

void AController::execEAdjustJump(FFrame& Stack, void* Result)
{
	FLOAT BaseZ = 0.f;
	Stack.Step(Stack.Object, &BaseZ);
	FLOAT XYSpeed = 0.f;
	Stack.Step(Stack.Object, &XYSpeed);
	P_FINISH;
	*static_cast<FVector*>(Result) = Pawn ? Pawn->SuggestJumpVelocity(Destination, XYSpeed, BaseZ) : FVector(0, 0, 0);
}

void AController::execactorReachable(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, TargetActor);
	P_FINISH;
	guard(AController::execactorReachable);
	UBOOL& Out = *static_cast<UBOOL*>(Result);
	Out = 0;
	if (!TargetActor || !Pawn)
	{
		GLog->Logf(NAME_DevPath, TEXT("Warning: No pawn or goal for ActorReachable by %s in %s"), GetName(),
		           *appScriptNodeName(this));
		return;
	}
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	// The same failing goal again, at the same level time, from the very
	// same spot: the answer is known.
	if (TargetActor == LastReachFailTarget && LastReachFailTime == Now &&
	    FVector(LastReachFailLocation) == FVector(Pawn->Location))
		return;
	FPathStatScope Stat;
	Out = Pawn->actorReachable(TargetActor, 0, 0) ? 1 : 0;
	if (!Out && Pawn)
	{
		LastReachFailTarget = TargetActor;
		LastReachFailTime = Now;
		LastReachFailLocation = Pawn->Location;
	}
	unguard;
}

void AController::execpointReachable(FFrame& Stack, void* Result)
{
	FVector TargetPoint(0, 0, 0);
	Stack.Step(Stack.Object, &TargetPoint);
	P_FINISH;
	guard(AController::execpointReachable);
	UBOOL& Out = *static_cast<UBOOL*>(Result);
	Out = 0;
	if (!Pawn)
	{
		GLog->Logf(NAME_DevPath, TEXT("Warning: No pawn for pointReachable by %s in %s"), GetName(),
		           *appScriptNodeName(this));
		return;
	}
	FPathStatScope Stat;
	Out = Pawn->pointReachable(TargetPoint, 0) ? 1 : 0;
	unguard;
}

void AActor::execSuggestFallVelocity(FFrame& Stack, void* Result)
{
	FVector Dest(0, 0, 0);
	Stack.Step(Stack.Object, &Dest);
	FVector Start(0, 0, 0);
	Stack.Step(Stack.Object, &Start);
	FLOAT MaxZ = 0.f;
	Stack.Step(Stack.Object, &MaxZ);
	FLOAT MaxXYSpeed = 0.f;
	Stack.Step(Stack.Object, &MaxXYSpeed);
	P_FINISH;
	*static_cast<FVector*>(Result) = SuggestFallVelocity(Dest, Start, MaxXYSpeed, 0.f, MaxZ, MaxXYSpeed);
}

void APawn::execReachedDestination(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Goal);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = Goal ? ReachedDestination(Goal->Location - Location, Goal) : 0;
}

/*-----------------------------------------------------------------------------
    Pickups on the navigation network.
-----------------------------------------------------------------------------*/

namespace
{
// Lets go of the pickup's run-time marker when the marker still points back
// at it.
void ReleaseRuntimeMarker(APickup* K)
{
	ANavigationPoint* M = K->RuntimeMarker;
	if (M && M->InventoryCache == K)
		M->InventoryCache = nullptr;
}
} // namespace

void APickup::execAddToNavigation(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	guard(APickup::execAddToNavigation);
	ReleaseRuntimeMarker(this);
	RuntimeMarker = nullptr;
	if (!Level)
		return;
	// The first player with a pawn searches.
	APawn* Searcher = nullptr;
	appControllerWalk(Level,
	                  [&](AController* C)
	                  {
		                  if (!C->bIsPlayer || !C->Pawn)
			                  return 0;
		                  Searcher = C->Pawn;
		                  return 1;
	                  });
	if (!Searcher)
		return;
	FSortedPathList List;
	// A damaged list that loops ends after as many nodes as the level has
	// actors.
	INT Left = XLevel ? XLevel->Actors.Num() : 0;
	for (ANavigationPoint* N = Level->NavigationPointList; N && Left-- > 0; N = N->NextNavigationPoint)
	{
		const FLOAT DistSq = (Location - N->Location).SizeSquared();
		if (!(DistSq < 1440000.f) || Location.Z - N->Location.Z >= 99.f)
			continue;
		APickup* Cached = N->InventoryCache;
		if (Cached && !Cached->bDeleteMe && Cached->MaxDesireability > MaxDesireability)
			continue;
		List.addPath(N, appPathListKey(DistSq));
	}
	if (List.numPoints > 0)
		RuntimeMarker = List.findEndAnchor(Searcher, this, Location, 0, 0);
	if (RuntimeMarker)
	{
		RuntimeMarker->InventoryCache = this;
		RuntimeMarker->InventoryDist = (Location - RuntimeMarker->Location).Size();
	}
	unguard;
}

void APickup::execRemoveFromNavigation(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	ReleaseRuntimeMarker(this);
}
