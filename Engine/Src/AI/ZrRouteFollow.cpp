// Route following: the next actor to move toward (SetPath) with the
// special handling navigation points may ask for (a door to open, a lift to
// call), the AI controller's answers to wall hits and nearby end anchors,
// the fear steering out of avoid spots, and the ladder and latent-action
// natives.
#include "ZrRouteSearchPrivate.h"

namespace
{
// The actors already offered to HandleSpecial since the last SetPath(1),
// shared by every controller.
AActor* GSpecialGuard[4];
// How deep SetPath and HandleSpecial call each other through script; the
// guard above records nothing when full, so the depth itself is capped.
INT GSetPathDepth = 0;
enum
{
	MAX_SETPATH_DEPTH = 8
};

struct FSetPathDepth
{
	FSetPathDepth() { GSetPathDepth++; }
	~FSetPathDepth() { GSetPathDepth--; }
};

// Whether Obj has no state frame or its state handles Event.
UBOOL Probes(UObject* Obj, FName Event)
{
	return ZrProbeAllows(Obj, Event);
}
} // namespace

FString appScriptNodeName(UObject* Obj)
{
	FStateFrame* SF = Obj ? Obj->GetStateFrame() : nullptr;
	return SF && SF->Node ? SF->Node->GetFullName() : FString(TEXT("None"));
}

INT AController::GetLatentAction() const
{
	FStateFrame* SF = GetStateFrame();
	return SF ? SF->LatentAction : 0;
}

/*-----------------------------------------------------------------------------
    The next hop.
-----------------------------------------------------------------------------*/

AActor* AController::SetPath(INT bInitialPath)
{
	guard(AController::SetPath);
	AActor* Best = RouteCache[0];
	if (!Pawn || !Pawn->ValidAnchor() || GSetPathDepth >= MAX_SETPATH_DEPTH)
		return Best;
	FSetPathDepth Depth;

	if (bInitialPath)
	{
		for (AActor*& Entry : GSpecialGuard)
			Entry = nullptr;
		if (RouteGoal != GoalStack[0])
		{
			GoalStack[0] = RouteGoal;
			GoalStack[1] = GoalStack[2] = GoalStack[3] = nullptr;
		}
		else if (GoalStack[1])
		{
			INT Deepest = 1;
			while (Deepest < 3 && GoalStack[Deepest + 1])
				Deepest++;
			AActor* Sub = GoalStack[Deepest];
			if (Pawn->actorReachable(Sub, 0, 0))
			{
				GoalStack[Deepest] = nullptr;
				PendingMover = nullptr;
				bPreparingMove = 0;
				return Sub;
			}
			AActor* SavedMover = PendingMover;
			const UBOOL bSavedPreparing = bPreparingMove;
			PendingMover = nullptr;
			bPreparingMove = 0;
			if (Pawn && Pawn->findPathToward(Sub, Sub->Location, nullptr, 0.f, 0) > 0.f)
				Best = SetPath(0);
			else
			{
				PendingMover = SavedMover;
				bPreparingMove = bSavedPreparing;
			}
		}
	}
	else
	{
		for (INT i = 0; i < 4; i++)
		{
			if (GoalStack[i] == RouteGoal)
				break;
			if (!GoalStack[i])
			{
				GoalStack[i] = RouteGoal;
				break;
			}
		}
	}

	for (AActor* Entry : GSpecialGuard)
		if (Entry && Entry == Best)
			return Best;
	for (AActor*& Entry : GSpecialGuard)
		if (!Entry)
		{
			Entry = Best;
			break;
		}
	if (Best && !Best->bDeleteMe && Cast<ANavigationPoint>(Best) && Probes(Best, ENGINE_SpecialHandling))
		Best = HandleSpecial(Best);
	return Best;
	unguard;
}

AActor* AController::HandleSpecial(AActor* BestPath)
{
	guard(AController::HandleSpecial);
	if (!bCanUseSpecialPaths || GoalStack[3] || !BestPath || !Pawn)
		return BestPath;
	AActor* New = nullptr;
	if (Cast<ANavigationPoint>(BestPath) && Probes(BestPath, ENGINE_SpecialHandling))
	{
		ANavigationPointEvents::SpecialHandling_Parms Parms{Pawn, nullptr};
		appSendActorEvent(BestPath, ENGINE_SpecialHandling, &Parms, 0);
		New = Parms.ReturnValue;
	}
	if (!New || New == BestPath || New->bDeleteMe || !Pawn)
		return BestPath;
	AActor* SavedMover = PendingMover;
	const UBOOL bSavedPreparing = bPreparingMove;
	PendingMover = nullptr;
	bPreparingMove = 0;
	if (Pawn->actorReachable(New, 0, 0))
		return New;
	if (Pawn && Pawn->findPathToward(New, New->Location, nullptr, 0.f, 0) > 0.f)
		return SetPath(0);
	PendingMover = SavedMover;
	bPreparingMove = bSavedPreparing;
	return BestPath;
	unguard;
}

/*-----------------------------------------------------------------------------
    The AI controller's answers.
-----------------------------------------------------------------------------*/

UBOOL AAIController::AcceptNearbyPath(AActor* Goal)
{
	if (Pawn && Pawn->IsA(AVehicle::StaticClass()))
		return 1;
	return Goal && (Goal->GetAPawn() || Goal->Physics == PHYS_Falling);
}

void AAIController::AdjustFromWall(FVector HitNormal, AActor* HitActor)
{
	guard(AAIController::AdjustFromWall);
	const INT Latent = GetLatentAction();
	if (!bWallAdjustEnabled || (Latent != LATENT_MoveTo && Latent != LATENT_MoveToward))
		return;
	if (Pawn && MoveTarget && HitActor && HitActor->GetAMover() && MoveTarget->HasAssociatedLevelGeometry(HitActor))
	{
		ANavigationPoint* Nav = Cast<ANavigationPoint>(MoveTarget);
		if (Nav && Nav->bAlwaysPrepareMove)
		{
			ANavigationPointEvents::SuggestMovePreparation_Parms Parms{Pawn, 0};
			appSendActorEvent(Nav, ENGINE_SuggestMovePreparation, &Parms, 0);
			if (Parms.ReturnValue)
				return;
		}
		AAIControllerEvents::NotifyHitMover_Parms Parms{HitNormal, HitActor};
		appSendActorEvent(this, ENGINE_NotifyHitMover, &Parms, 0);
		return;
	}
	if (bAdjusting)
		MoveTimer = -1.f;
	else if (Pawn)
	{
		Pawn->SerpentineDir = -Pawn->SerpentineDir;
		if (!Pawn->PickWallAdjust(HitNormal, HitActor))
			MoveTimer = -1.f;
	}
	unguard;
}

void AAIController::SetAdjustLocation(FVector NewLocation)
{
	bAdjusting = 1;
	AdjustLocation = NewLocation;
}

/*-----------------------------------------------------------------------------
    Fears.
-----------------------------------------------------------------------------*/

void AController::CheckFears()
{
	guard(AController::CheckFears);
	if (!Pawn || Pawn->Acceleration.IsZero())
		return;
	FVector Fear(0, 0, 0);
	for (AActor*& Spot : AvoidSpots)
	{
		if (!Spot)
			continue;
		const FVector Delta = Pawn->Location - Spot->Location;
		const FLOAT Heights = Pawn->CollisionHeight + Spot->CollisionHeight;
		const FLOAT Radii = Pawn->CollisionRadius + Spot->CollisionRadius;
		if (Spot->bDeleteMe || Delta.Z * Delta.Z > Heights * Heights || Delta.SizeSquared2D() > Radii * Radii)
		{
			Spot = nullptr;
			continue;
		}
		// A spot without a size counts as one unit wide.
		const FLOAT Radius = Spot->CollisionRadius > 0.f ? Spot->CollisionRadius : 1.f;
		Fear += Delta / Radius;
	}
	if (Fear.IsZero())
		return;
	Fear.Normalize();
	const FVector Dir = Pawn->Acceleration.SafeNormal();
	const FLOAT D = Fear | Dir;
	if (D > 0.7f)
		return;
	if (D < -0.7f)
		Fear = FVector(Dir.Y, -Dir.X, 0.f).SafeNormal() * 2.f;
	Pawn->Acceleration = (Dir + Fear).SafeNormal() * Pawn->Acceleration.Size();
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void AController::execEndClimbLadder(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	if (GetLatentAction() != LATENT_MoveToward || !Pawn)
		return;
	ALadder* Ladder = Cast<ALadder>(MoveTarget);
	if (!Ladder)
		return;
	if (Pawn->IsOverlapping(Ladder))
		Pawn->SetAnchor(Ladder);
	if (FStateFrame* SF = GetStateFrame())
		SF->LatentAction = 0;
}

void AController::execInLatentExecution(FFrame& Stack, void* Result)
{
	P_GET_INT(LatentActionNumber);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = GetLatentAction() == LatentActionNumber;
}
