// The weapon's authoritative tick (its two fire modes, the start and stop
// requests on the authority, the fire buttons on the holder's machine), the
// fire mode's own tick, and the line-of-sight trigger's tick.
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrPerception.h"
#include "ZrTraceFlags.h"

namespace
{
// Gives 0 when the actor or its level is missing, so the time comparisons below can run without
// null checks of their own.
FLOAT LevelTimeOf(const AActor* A)
{
	return A && A->Level ? A->Level->TimeSeconds : 0.f;
}

// Whether the weapon's holder still holds it and can fire.
UBOOL HolderCanFire(AWeapon* W)
{
	APawn* I = W->Instigator;
	// The link has to hold both ways: the weapon names its Instigator, and that pawn's Weapon must
	// still be this one. A weapon that was put away or handed on fails here.
	return !W->bDeleteMe && I && I->Weapon == W && !I->bDeleteMe && I->Controller && !I->Controller->bDeleteMe &&
	       !I->bSuspendWeaponTick;
}
} // namespace

// Runs in a fixed order: the base tick, the WeaponTick event, both fire modes with their authority
// requests, then the local buttons. The events can change the holder, so he is looked at again
// between the steps.
void AWeapon::TickAuthoritative(FLOAT DeltaSeconds)
{
	guard(AWeapon::TickAuthoritative);
	AActor::TickAuthoritative(DeltaSeconds);
	if (!HolderCanFire(this))
		return;

	AWeaponEvents::WeaponTick_Parms TickParms{DeltaSeconds};
	appSendActorEvent(this, ENGINE_WeaponTick, &TickParms, 0);

	for (INT i = 0; i < 2; i++)
	{
		UWeaponFire* M = WeaponFires[i];
		if (!M)
			continue;
		M->ModeTick(DeltaSeconds);
		// ModeTick sends events that may cost the weapon its holder. Returning here also skips the
		// second mode and the button handling, which read Instigator.
		if (!Instigator || !Instigator->Controller)
			return;
		if (Role == ROLE_Authority)
		{
			// A start request outranks a stop request, even while the start isn't due yet. The
			// start flag isn't cleared here, so the event goes out again next tick if the flag is
			// still set.
			if (M->bStartRequested)
			{
				// The lead lets a start go out early: with NextShotTime 10.0 and StartLeadTime 0.1
				// it is sent from level time 9.9 on.
				if (M->NextShotTime <= LevelTimeOf(this) + M->StartLeadTime)
				{
					AWeaponEvents::ServerStartFire_Parms Parms{BYTE(i)};
					appSendActorEvent(this, ENGINE_ServerStartFire, &Parms, 0);
				}
			}
			else if (M->bStopRequested)
			{
				// Cleared before the event, so a stop requested again during the event survives to
				// the next tick.
				M->bStopRequested = 0;
				AWeaponEvents::StopFire_Parms Parms{i};
				appSendActorEvent(this, ENGINE_StopFire, &Parms, 0);
			}
		}
	}

	if (!Instigator || !Instigator->IsLocallyControlled() || bNoClientFireSync)
		return;
	// These two states are moved to 4, so the block below handles the buttons in this same tick.
	if (ClientState == 0 || ClientState == 1)
	{
		GLog->Logf(TEXT("%s ClientState was WRONG! (%i)"), GetName(), INT(ClientState));
		ClientState = 4;
	}
	if (ClientState == 4)
	{
		AController* C = Instigator->Controller;
		if (!C)
			return;
		// The class default, not this weapon's value, swaps the buttons.
		const AWeapon* Default = reinterpret_cast<const AWeapon*>(GetClass()->GetDefaults());
		const UBOOL bSwap = Default && Default->SwapFireButtons;
		// Entry i is the button of mode i. With the swap, mode 0 follows AltFireButton and mode 1
		// follows FireButton.
		const BYTE Buttons[2] = {bSwap ? C->AltFireButton : C->FireButton, bSwap ? C->FireButton : C->AltFireButton};
		for (INT i = 0; i < 2; i++)
		{
			UWeaponFire* M = WeaponFires[i];
			if (!M)
				continue;
			// Events go out on a mismatch between button and mode: firing with the button up
			// stops, idle with it down starts. Where the two agree nothing is sent.
			if (M->bModeFiring && !Buttons[i])
			{
				AWeaponEvents::ClientStopFire_Parms Parms{i};
				appSendActorEvent(this, ENGINE_ClientStopFire, &Parms, 0);
			}
			else if (!M->bModeFiring && Buttons[i])
			{
				AWeaponEvents::ClientStartFire_Parms Parms{i};
				appSendActorEvent(this, ENGINE_ClientStartFire, &Parms, 0);
			}
		}
	}
	else if (TimerInterval <= 0.f)
	{
		GLog->Logf(TEXT("%s no timer running with clientstate %i"), GetName(), INT(ClientState));
		TimerInterval = 0.3f;
	}
	unguard;
}

// The timer and the ModeTick event come first and the firing decision last, so flags and times
// changed by those events count in the same tick.
void UWeaponFire::ModeTick(FLOAT DeltaSeconds)
{
	guard(UWeaponFire::ModeTick);
	if (!OwnerWeapon || OwnerWeapon->bDeleteMe || !FiringPawn || FiringPawn->bDeleteMe)
		return;

	// An interval of 0 means no timer. One Timer event at most is sent per tick, and a repeating
	// timer advances from its due time, not from now: due 1.0, interval 0.5 and time 2.2 give one
	// event and a new due time of 1.5, so the next tick sends another.
	if (ModeTimerInterval != 0.f && ModeLevel && ModeTimerDue < ModeLevel->TimeSeconds)
	{
		appSendActorEvent(this, ENGINE_Timer, nullptr, 1);
		if (bModeTimerRepeats)
			ModeTimerDue += ModeTimerInterval;
		else
			ModeTimerInterval = 0.f;
	}

	UWeaponFireEvents::ModeTick_Parms Parms{DeltaSeconds};
	appSendActorEvent(this, ENGINE_ModeTick, &Parms, 0);

	const FLOAT Now = LevelTimeOf(OwnerWeapon);
	// There are three ways to fire: held, for a mode that fires on press; let go or overridden,
	// for one that fires on release; or held past a positive HoldLimit. With HoldLimit 2.0, a
	// HeldTime of 2.1 fires although the button is still down.
	const UBOOL bFire = (bModeFiring && !bReleaseFires) || (bReleaseFires && (!bModeFiring || bFireOverride)) ||
	                    (HeldTime > HoldLimit && HoldLimit > 0.f);
	if (bFire)
	{
		// A release mode wants to fire on each tick its button is up, so bAwaitingRelease is what
		// keeps a one-shot mode from repeating.
		if (Now > NextShotTime && (!bAwaitingRelease || bFireOverride))
		{
			appSendActorEvent(this, ENGINE_ModeDoFire, nullptr, 0);
			if (bOneShotPerPress)
				bAwaitingRelease = 1;
		}
	}
	else if (bOneShotPerPress && Now >= NextShotTime)
	{
		// Reached when the mode doesn't want to fire and the last shot's delay is over. This
		// rearms the one-shot lock and starts the hold count; a HeldTime of 0 marks the first tick
		// of a hold.
		bAwaitingRelease = 0;
		if (HeldTime == 0.f)
			appSendActorEvent(this, ENGINE_ModeHoldFire, nullptr, 0);
		HeldTime += DeltaSeconds;
	}
	// The override lasts for one tick, whether or not it led to a shot.
	bFireOverride = 0;
	unguard;
}

void ALineOfSightTrigger::TickAuthoritative(FLOAT DeltaSeconds)
{
	guard(ALineOfSightTrigger::TickAuthoritative);
	AActor::TickAuthoritative(DeltaSeconds);
	if (bDeleteMe)
		return;
	// The cheap test comes first: unless the watched actor was drawn since this trigger's last
	// tick, no controllers are walked and no line is traced.
	if (bSightCheckEnabled && !bSightCheckSuspended && WatchedActor && WatchedActor->LastDrawnTime >= LastSightCheckTime)
	{
		APlayerController* Seer = nullptr;
		AActor* SeerView = nullptr;
		appControllerWalk(Level,
		                  [&](AController* C)
		                  {
			                  if (!C->LocalPlayerController())
				                  return 0;
			                  APlayerController* P = C->GetAPlayerController();
			                  AActor* View = P ? P->GetViewTarget() : nullptr;
			                  // The distance runs from the trigger, not from the watched actor, to
			                  // the view target. Squares are compared to save a root, and a target
			                  // exactly at SightDistance is refused.
			                  if (!View || !((View->Location - Location).SizeSquared() < SightDistance * SightDistance))
				                  return 0;
			                  Seer = P;
			                  SeerView = View;
			                  return 1;
		                  });
		if (Seer && WatchedActor && XLevel)
		{
			const FVector Delta = WatchedActor->Location - SeerView->Location;
			const FVector D = Delta.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : Delta.SafeNormal();
			// The dot product is the cosine of the angle between the view direction and the
			// watched actor, so a MinViewDot of 0.5 accepts less than 60 degrees off centre.
			// Coinciding positions give a zero vector and a cosine of 0.
			if ((D | Seer->Rotation.Vector()) > MinViewDot)
			{
				FCheckResult Hit(1.f);
				if (XLevel->SingleLineCheck(Hit, this, WatchedActor->Location, SeerView->Location,
				                            TRACE_World | TRACE_AnyHit))
				{
					ALineOfSightTriggerEvents::PlayerSeesMe_Parms Parms{Seer};
					appSendActorEvent(this, ENGINE_PlayerSeesMe, &Parms, 0);
				}
			}
		}
	}
	// Stamped even while checking is off or suspended, so that drawing from that time doesn't
	// count once it is turned on.
	LastSightCheckTime = LevelTimeOf(this);
	unguard;
}
