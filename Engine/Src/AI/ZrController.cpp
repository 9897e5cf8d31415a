// The controllers' own operations: view targets, the answers to the pawn's
// physics at ledges, and the player controller's companion objects.
#include "ZrPhysicsHelpers.h"
#include "ZrRouteSearchPrivate.h"

/*-----------------------------------------------------------------------------
    View targets.
-----------------------------------------------------------------------------*/

AActor* AController::GetViewTarget()
{
	return Pawn ? static_cast<AActor*>(Pawn) : this;
}

AActor* APlayerController::GetViewTarget()
{
	guard(APlayerController::GetViewTarget);
	if (ViewTargetController && !ViewTargetController->bDeleteMe)
	{
		AActor* Old = ViewTarget;
		AController* Followed = ViewTargetController;
		APlayerController* FollowedPlayer = Followed->GetAPlayerController();
		if (Followed->Pawn)
			ViewTarget = Followed->Pawn->bDeleteMe ? static_cast<AActor*>(Followed) : Followed->Pawn;
		else if (FollowedPlayer && FollowedPlayer->ViewTarget)
			ViewTarget = FollowedPlayer->ViewTarget;
		else if (!ViewTarget)
			ViewTarget = Followed;
		if (ViewTarget != Old && !LocalPlayerController())
		{
			APlayerControllerEvents::ClientSetViewTarget_Parms Parms{ViewTarget};
			appSendActorEvent(this, ENGINE_ClientSetViewTarget, &Parms, 0);
		}
	}
	if (!ViewTarget || ViewTarget->bDeleteMe)
	{
		if (Pawn && !Pawn->bDeleteMe && !Pawn->bBeingDestroyed)
			ViewTarget = Pawn;
		else
			ViewTarget = this;
	}
	return ViewTarget;
	unguard;
}

/*-----------------------------------------------------------------------------
    Spawning.
-----------------------------------------------------------------------------*/

void AController::Spawned()
{
	if (!XLevel)
		return;
	SpawnNumber = XLevel->ControllerSpawnCount;
	XLevel->ControllerSpawnCount = INT(DWORD(XLevel->ControllerSpawnCount) + 1u);
}

/*-----------------------------------------------------------------------------
    Ledges.
-----------------------------------------------------------------------------*/

UBOOL AController::WantsLedgeCheck()
{
	guard(AController::WantsLedgeCheck);
	APawn* P = Pawn;
	if (!P)
		return 0;
	// Moving toward a target by MoveToward (poll 503), a jumping pawn may
	// leave the ledge: when it keeps to the path toward the target, or when
	// a fall lands it near enough.
	if (P->bCanJump && MoveTarget && GetLatentAction() == 503)
	{
		if (CurrentPath && CurrentPath->End == MoveTarget && CurrentPath->Start)
		{
			const FVector Start = CurrentPath->Start->Location;
			const FVector Dir = CurrentPathDir;
			const FVector Closest = Start + Dir * ((P->Location - Start) | Dir);
			// (The squared distance against half the radius, as it stands.)
			if ((P->Location - Closest).SizeSquared() < 0.5f * P->CollisionRadius)
				return 0;
		}
		if (MoveTarget->Physics != PHYS_Falling)
		{
			const FVector Fall = P->SuggestFallVelocity(MoveTarget->Location, P->Location, P->GroundSpeed, 0.f,
			                                            2.f * P->JumpZ, P->GroundSpeed);
			if (Fall.Z < P->JumpZ)
				return 0;
		}
	}
	return !P->bCanFly;
	unguard;
}

UBOOL AController::StopAtLedge()
{
	if (Pawn && Pawn->bCanJump && !Pawn->bStopAtLedges)
		return 0;
	MoveTimer = -1.f;
	return 1;
}

UBOOL APlayerController::WantsLedgeCheck()
{
	return Pawn && (Pawn->bIsWalking || Pawn->bIsCrouched);
}

/*-----------------------------------------------------------------------------
    Companion objects.
-----------------------------------------------------------------------------*/

UBOOL APlayerController::QueuePlayerName(const FPlayerNameInfo& Name)
{
	guard(APlayerController::QueuePlayerName);
	// Frames that no controller pass drains would grow the queue without
	// end.
	if (PlayerNameArray.Num() >= MAX_QUEUED_PLAYER_NAMES)
		return 0;
	new (PlayerNameArray) FPlayerNameInfo(Name);
	return 1;
	unguard;
}

// Script may still hold the companion objects: the fields are cleared and
// the objects left to garbage collection instead of being deleted here.
void APlayerController::CleanupSubObjects()
{
	guard(APlayerController::CleanupSubObjects);
	PlayerInput = nullptr;
	AdminManager = nullptr;
	CheatManager = nullptr;
	AActor::CleanupSubObjects();
	unguard;
}
