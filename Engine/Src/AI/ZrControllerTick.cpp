// Controller ticking: replaces the actor tick for controllers. The
// staggered enemy check and ShowSelf on the authority, the delayed warning,
// turning the pawn toward the focus and the monitored pawn; for player
// controllers the input and PlayerTick of local players and the idle kick
// of remote ones.
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrPerception.h"

namespace
{
void MarkTicked(AActor* A)
{
	// Without a level the stamp is 0. In both Ticks below this runs before any return, so a
	// sleeping controller is stamped as well.
	A->bTicked = A->XLevel ? A->XLevel->TickParity : 0;
}

FLOAT LevelTimeOf(const AActor* A)
{
	return A->Level ? A->Level->TimeSeconds : 0.f;
}
} // namespace

// Exits early for controllers that need no work, then runs state and timers through
// TickAuthoritative, and only then perception, rotation and the monitor alert. Most steps can run
// script, which is why Pawn and bDeleteMe are tested again between them.
UBOOL AController::Tick(FLOAT DeltaSeconds, ELevelTick TickType)
{
	guard(AController::Tick);
	if (bTickOnlyWhenSeen || TickType == LEVELTICK_ViewportsOnly)
	{
		MarkTicked(this);
		return 1;
	}
	// A resting pawn nobody has drawn for 5 s puts its controller to sleep
	// in a standalone game.
	if (Pawn && Pawn->bTickOnlyWhenSeen && (Pawn->Physics == PHYS_None || Pawn->Physics == PHYS_Rotating) && XLevel &&
	    Level && FLOAT(XLevel->LevelTime) - Pawn->LastDrawnTime > 5.f && Level->NetMode == NM_Standalone)
	{
		MarkTicked(this);
		return 1;
	}
	MarkTicked(this);
	if (Role > ROLE_DumbProxy)
		TickAuthoritative(DeltaSeconds);
	if (bDeleteMe)
		return 1;

	if (Role == ROLE_Authority && TickType == LEVELTICK_All)
	{
		// SightCounter counts down and falls due below zero. After a real check it is re-armed
		// from scratch: a random fraction of 0.5 gives 0.05 + 0.05 = 0.1 s. The random part keeps
		// controllers from all checking in the same tick.
		FLOAT T = SightCounter;
		if (T < 0.f)
		{
			if (!GetStateFrame() || appHandlesEvent(this, ENGINE_EnemyNotVisible))
			{
				CheckEnemyVisible();
				T = 0.05f + 0.1f * appRandFraction();
			}
			else
				T = T + 0.15f + 0.1f * appRandFraction();
		}
		SightCounter = T - DeltaSeconds;

		// Goes out once LevelTime has passed WarningTime. Clearing WarningActor afterwards is what
		// keeps the event from repeating every tick.
		if (WarningActor && !WarningActor->bDeleteMe && WarningTime < LevelTimeOf(this))
		{
			appSendActorEvent(this, ENGINE_DelayedWarning, nullptr, 0);
			WarningActor = nullptr;
		}
		if (Pawn && !Pawn->bHidden && !Pawn->bNotSeenByOthers)
			ShowSelf();
	}

	if (Pawn && !bDeleteMe)
	{
		// The pawn turns first and the controller then copies its rotation, so Rotation follows
		// what the pawn has managed to turn, not the focus itself.
		if (Pawn->bRotateToDesired)
			Pawn->rotateToward(Focus, FocalPoint);
		if (Pawn)
			Rotation = Pawn->Rotation;
	}

	if (MonitoredPawn && !bDeleteMe)
	{
		// The first test also guards the second, which reads Pawn. With a monitor radius of 1000
		// the alert comes beyond 1000 units from the own pawn, or once the monitored pawn is over
		// 500 from MonitorOrigin (a quarter of the square is half the radius). Nothing here clears
		// MonitoredPawn, so the alert repeats while the condition holds.
		UBOOL bAlert = !Pawn || MonitoredPawn->bDeleteMe || !MonitoredPawn->Controller;
		if (!bAlert && !Pawn->SharingVehicleWith(MonitoredPawn))
			bAlert = (Pawn->Location - MonitoredPawn->Location).SizeSquared() > MonitorRadiusSquared ||
			         (MonitoredPawn->Location - MonitorOrigin).SizeSquared() > 0.25f * MonitorRadiusSquared;
		if (bAlert)
			appSendActorEvent(this, ENGINE_MonitoredPawnAlert, nullptr, 0);
	}
	return 1;
	unguard;
}

// Does not call AController::Tick, so the sight counter and ShowSelf are handled again at its end.
UBOOL APlayerController::Tick(FLOAT DeltaSeconds, ELevelTick TickType)
{
	guard(APlayerController::Tick);
	FogTransitionTime += DeltaSeconds;
	MarkTicked(this);
	// Called for its side effect: it replaces a missing or deleted ViewTarget, which the code
	// below reads.
	GetViewTarget();

	if (RemoteRole == ROLE_AutonomousProxy && !LocalPlayerController())
	{
		// The server's controller of a remote player.
		if (PlayerReplicationInfo)
		{
			AGameInfo* Game = Level ? Level->Game : nullptr;
			const FLOAT Now = LevelTimeOf(this);
			if (Pawn || !bJoinedPlayer || (PlayerReplicationInfo->bOnlySpectator && ViewTarget != this) ||
			    PlayerReplicationInfo->bOutOfLives || (Level && Level->Pauser) ||
			    (Game && (Game->bIdleHoldMatch || Game->bIdleHoldScript)))
				LastActivityTime = Now;
			else if (Game && Game->IdleKickTime > 0.f && Now - LastActivityTime > Game->IdleKickTime - 10.f)
			{
				// With IdleKickTime at 60, warnings start after 50 idle seconds and KickIdler is
				// sent after 60. The time is then set back to 57 idle seconds, so a player who is
				// still here gets warnings again and another kick attempt 3 s later.
				if (Now - LastActivityTime > Game->IdleKickTime)
				{
					AGameInfoEvents::KickIdler_Parms Parms{this};
					appSendActorEvent(Game, ENGINE_KickIdler, &Parms, 0);
					// Read again: the event may have changed either.
					if (Level && Level->Game)
						LastActivityTime = LevelTimeOf(this) - Level->Game->IdleKickTime + 3.f;
				}
				else
					appSendActorEvent(this, ENGINE_KickWarning, nullptr, 0);
			}
		}
		// KickIdler may have destroyed this controller.
		if (bDeleteMe)
			return 1;
		if (ViewTarget != Pawn)
		{
			APawn* P = ViewTarget ? ViewTarget->GetAPawn() : nullptr;
			if (P)
			{
				// A pawn run by a player is seen through its controller's rotation, any other
				// through its own.
				TargetViewRotation = P->Controller && P->Controller->GetAPlayerController()
				                         ? FRotator(P->Controller->Rotation)
				                         : FRotator(P->Rotation);
				TargetEyeHeight = P->BaseEyeHeight;
			}
		}
		ProcessState(DeltaSeconds);
		UpdateTimers(DeltaSeconds);
		if (!bDeleteMe && PendingAdjustmentTime > 0.f)
			appSendActorEvent(this, ENGINE_SendClientAdjustment, nullptr, 0);
	}
	else if (Role > ROLE_DumbProxy)
	{
		if (IsEditorViewActor())
			return 1;
		if (Player)
		{
			// The event is expected to create PlayerInput, but both pointers are tested again
			// because script ran. Input is read before PlayerTick so that the event works on this
			// frame's values.
			if (!PlayerInput)
				appSendActorEvent(this, ENGINE_InitInputSystem, nullptr, 0);
			if (PlayerInput && Player)
			{
				Player->ReadInput(DeltaSeconds);
				APlayerControllerEvents::PlayerTick_Parms Parms{DeltaSeconds};
				appSendActorEvent(this, ENGINE_PlayerTick, &Parms, 1);
				if (Player)
					Player->ReadInput(-1.f);
			}
		}
		if (bDeleteMe)
			return 1;
		ProcessState(DeltaSeconds);
		UpdateTimers(DeltaSeconds);
		if (bDeleteMe)
			return 1;
		if (Physics != PHYS_None && Role != ROLE_AutonomousProxy)
			performPhysics(DeltaSeconds);
	}
	if (bDeleteMe)
		return 1;

	// A demo spectator's view values.
	if (IsDemoPlayback() && Role == ROLE_Authority && !bThirdPersonView)
	{
		if (APawn* P = ViewTarget ? ViewTarget->GetAPawn() : nullptr)
		{
			TargetViewRotation = Rotation;
			TargetEyeHeight = P->EyeHeight;
		}
	}

	if (Role == ROLE_Authority && TickType == LEVELTICK_All)
	{
		// Fixed steps of 0.2 s with no enemy check attached: -0.01 becomes 0.19 before this tick's
		// time is taken off.
		if (SightCounter < 0.f)
			SightCounter += 0.2f;
		SightCounter -= DeltaSeconds;
		if (Pawn && !Pawn->bHidden)
			ShowSelf();
	}
	return 1;
	unguard;
}

UBOOL APlayerController::IsDemoPlayback()
{
	return XLevel && XLevel->DemoRecDriver && XLevel->DemoRecDriver->ServerConnection;
}
