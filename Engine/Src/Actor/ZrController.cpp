// The controllers' own operations: view targets, the answers to the pawn's
// physics at ledges, and the player controller's companion objects.
#include "ZrPhysicsPrivate.h"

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
    Ledges.
-----------------------------------------------------------------------------*/

UBOOL AController::WantsLedgeCheck()
{
	if (!Pawn)
		return 0;
	// (The latent move's shortcuts come with the AI's movement natives.)
	return !Pawn->bCanFly;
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
