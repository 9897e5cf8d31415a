// Actor ticking: dormancy, the owner order, the tick by network role (the
// authoritative tick with script, state code, timers, life span and
// physics; the simulated tick; physics only for plain proxies), the
// special tick, timers and the overlay countdown; with the pawn's versions.
#include <cmath>

#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrPrimitive.h"
#include "ZrTraceFlags.h"

namespace
{
// The level's tick parity (0 for an actor outside a level).
UBOOL ParityOf(const AActor* Actor)
{
	return Actor->XLevel ? Actor->XLevel->TickParity : 0;
}

// Whether Other has ticked in the current level tick.
UBOOL HasTicked(const AActor* Other, UBOOL Parity)
{
	// The flag is compared with the level's current parity and not with 1. Once the parity flips,
	// every flag set in the previous tick reads as "not ticked", so no pass is needed to clear
	// them.
	return UBOOL(Other->bTicked) == Parity;
}

// Puts the actor on its level's list of actors to tick later; 0.
UBOOL DeferTick(AActor* Actor)
{
	// Callers must have checked XLevel. The link goes to the head of the list, so the last actor
	// deferred comes first. The 0 is passed on by CheckOwnerUpdated and Tick to say that the actor
	// has not ticked.
	ULevel* Level = Actor->XLevel;
	Level->SpawnedDuringTick = new (GEngineMem) FActorLink(Actor, Level->SpawnedDuringTick);
	return 0;
}

void SendTickEvent(AActor* Actor, FLOAT DeltaSeconds)
{
	AActorEvents::Tick_Parms Parms{DeltaSeconds};
	appSendActorEvent(Actor, NAME_Tick, &Parms, 1);
}

// The (class, what) pairs already warned about by appCheckTickFloat.
TArray<FString>& WarnedTickFloats()
{
	static TArray<FString> Warned;
	return Warned;
}
} // namespace

FLOAT appCheckTickFloat(UObject* Obj, const TCHAR* What, FLOAT Value, FLOAT Fallback)
{
	// Any finite value passes, negative ones included; ranges are the caller's business.
	if (std::isfinite(Value))
		return Value;
	// The key uses the class and not the single object, so a hundred actors of one class with the
	// same bad value give one warning and not one each per tick.
	const FString Key = FString::Printf(TEXT("%s.%s"), Obj ? Obj->GetClass()->GetName() : TEXT("None"), What);
	TArray<FString>& Warned = WarnedTickFloats();
	if (Warned.FindItemIndex(Key) == INDEX_NONE)
	{
		Warned.AddItem(Key);
		GLog->Logf(NAME_Warning, TEXT("%s: %s is not a finite number; %s is used"), *Key, What,
		           *FString::Printf(TEXT("%f"), Fallback));
	}
	return Fallback;
}

/*-----------------------------------------------------------------------------
    The actor tick.
-----------------------------------------------------------------------------*/

UBOOL AActor::Tick(FLOAT DeltaSeconds, ELevelTick TickType)
{
	guard(AActor::Tick);
	const UBOOL Parity = ParityOf(this);

	// A resting actor that nobody sees (and any such actor on a dedicated
	// server) is passed over.
	if (bTickOnlyWhenSeen && (Physics == PHYS_None || Physics == PHYS_Rotating) && Level &&
	    (Level->NetMode == NM_DedicatedServer || Level->TimeSeconds - LastDrawnTime > 5.f))
	{
		// Marked as ticked although nothing was done; otherwise the actors it owns would be
		// deferred to wait for it.
		bTicked = Parity;
		return 1;
	}
	// Deferred actors leave with their old flag, so whatever depends on them goes on waiting too.
	// That is why bTicked is set only after this test.
	if (!CheckOwnerUpdated())
		return 0;
	bTicked = Parity;
	if (TickType == LEVELTICK_ViewportsOnly && !PlayerControlled())
		return 1;

	UpdateOverlay(DeltaSeconds);
	UpdateAnimation(DeltaSeconds);

	if (RemoteRole == ROLE_AutonomousProxy)
	{
		// The server's actor of a remote player: the player's movement
		// updates drive its physics.
		APlayerController* Top = GetTopPlayerController();
		// A player on this machine sends no movement updates to wait for, so its actor takes the
		// full tick, as does one under Karma physics.
		if ((Top && Top->LocalPlayerController()) || Physics == PHYS_Karma)
			TickAuthoritative(DeltaSeconds);
		else
		{
			SendTickEvent(this, DeltaSeconds);
			ProcessState(DeltaSeconds);
			UpdateTimers(DeltaSeconds);
			if (!bDeleteMe && Physics != PHYS_None && Top && Level)
			{
				const FLOAT Now = Level->TimeSeconds;
				// Steps in when updates stay away for more than half the window. With a
				// ClientMoveWindow of 1 and the last move at 10.0, a tick at 10.6 runs 0.6 seconds
				// of physics at once. A LastMoveServerTime of 0 switches this off.
				if (Now - Top->LastMoveServerTime > 0.5f * Top->ClientMoveWindow && Top->LastMoveServerTime != 0.f)
				{
					if (!Velocity.IsZero())
						performPhysics(Now - Top->LastMoveServerTime);
					// Moved on even when the actor stands still, so the idle time is not made up
					// in one long step once it has a velocity.
					Top->LastMoveServerTime = Now;
				}
			}
		}
	}
	else if (Role == ROLE_AutonomousProxy || Role == ROLE_Authority)
		TickAuthoritative(DeltaSeconds);
	else if (Role == ROLE_SimulatedProxy)
		TickSimulated(DeltaSeconds);
	else
	{
		if (bDeleteMe)
			return 1;
		if (Physics == PHYS_Falling || Physics == PHYS_Rotating || Physics == PHYS_Projectile)
			performPhysics(DeltaSeconds);
	}

	// Script, state code or the life span may have destroyed the actor by now.
	if (!bDeleteMe)
		TickSpecial(DeltaSeconds);
	return 1;
	unguard;
}

UBOOL AActor::CheckOwnerUpdated()
{
	const UBOOL Parity = ParityOf(this);
	// Only the direct owner is looked at; the owner's own tick makes the same test, so a chain of
	// owners is worked through from the top down.
	if (XLevel && Owner && !HasTicked(Owner, Parity) && !Owner->bStatic && !Owner->bDeleteMe)
		return DeferTick(this);
	return 1;
}

// The order matters: script and state code run before physics, so a velocity they set moves the
// actor in the same tick.
void AActor::TickAuthoritative(FLOAT DeltaSeconds)
{
	guard(AActor::TickAuthoritative);
	SendTickEvent(this, DeltaSeconds);
	ProcessState(DeltaSeconds);
	UpdateTimers(DeltaSeconds);

	// Zero stands for an unlimited life, and a value that is not finite is turned into it.
	if (RemainingLife != 0.f)
	{
		RemainingLife = appCheckTickFloat(this, TEXT("RemainingLife"), RemainingLife, 0.f);
		if (RemainingLife != 0.f)
		{
			RemainingLife -= DeltaSeconds;
			if (bFadeWithLifeSpan)
			{
				const AActor* Default = reinterpret_cast<const AActor*>(GetClass()->GetDefaults());
				check(Default);
				// A class that lives forever by default has nothing to fade from.
				const FLOAT DefaultLife = Default->RemainingLife;
				if (DefaultLife != 0.f && std::isfinite(DefaultLife))
					LightBrightness = FLOAT(BYTE(appTrunc(LightBrightness * RemainingLife / DefaultLife)));
				// Fades over the last second only: 0.4 seconds left gives a glow of 0.4.
				if (RemainingLife < 1.f)
					ScaleGlow = RemainingLife;
			}
			// Also catches a life that lands exactly on 0, which the next tick would take for
			// unlimited.
			if (RemainingLife <= 0.0001f)
			{
				if (XLevel)
					XLevel->DestroyActor(this);
				return;
			}
		}
	}

	if (!bDeleteMe && Physics != PHYS_None && Role != ROLE_AutonomousProxy)
		performPhysics(DeltaSeconds);
	unguard;
}

void AActor::TickSimulated(FLOAT DeltaSeconds)
{
	// On a proxy ProcessState still runs only simulated states. Pawns replace this method
	// altogether.
	TickAuthoritative(DeltaSeconds);
}

void AActor::UpdateTimers(FLOAT DeltaSeconds)
{
	guard(AActor::UpdateTimers);
	// Written as a negation so that a NaN interval leaves here too; only positive infinity is left
	// for the check below.
	if (!(TimerInterval > 0.f))
		return;
	TimerInterval = appCheckTickFloat(this, TEXT("TimerInterval"), TimerInterval, 0.f);
	if (TimerInterval == 0.f)
		return;
	TimerCounter += DeltaSeconds;
	if (TimerCounter >= TimerInterval)
	{
		// Saturating: a tiny interval cannot overflow the count.
		const INT Whole = appTrunc(TimerCounter / TimerInterval);
		// Keeps the remainder, so the timer does not drift. With an interval of 0.5 and a counter
		// of 1.15, Whole is 2 and 0.15 remains; the event is still sent only once.
		TimerCounter -= FLOAT(Whole) * TimerInterval;
		// A one-shot timer is switched off before its event, so a SetTimer call made inside the
		// event stays in force.
		if (Whole != 0 && !bTimerRepeats)
			TimerInterval = 0.f;
		appSendActorEvent(this, NAME_Timer, nullptr, 1);
	}
	unguard;
}

void AActor::UpdateOverlay(FLOAT DeltaSeconds)
{
	if (!OverlayMaterial)
		return;
	// A changed OverlayTimer is taken as a new request and restarts the countdown.
	if (SeenOverlayTimer != OverlayTimer)
		SeenOverlayTimer = OverlayCountdown = OverlayTimer;
	if (OverlayCountdown > 0.f)
	{
		OverlayCountdown -= DeltaSeconds;
		if (!(OverlayCountdown > 0.f))
			OverlayCountdown = 0.f;
	}
	else
	{
		// A negative countdown counts up; one that is not a number ends.
		OverlayCountdown += DeltaSeconds;
		if (!(OverlayCountdown < 0.f))
			OverlayCountdown = 0.f;
	}
	if (OverlayCountdown == 0.f)
	{
		if (Role == ROLE_Authority)
			OverlayTimer = 0.f;
		OverlayMaterial = nullptr;
		SeenOverlayTimer = 0.f;
	}
	else if (Role == ROLE_Authority && std::fabs(OverlayTimer - OverlayCountdown) > 1.f)
	{
		// The authority brings OverlayTimer up to date once it is more than a second off: started
		// at 5, it is rewritten when about 3.9 is left. SeenOverlayTimer moves along, or the next
		// call would mistake this for a new request.
		OverlayTimer = SeenOverlayTimer = OverlayCountdown;
	}
}

/*-----------------------------------------------------------------------------
    Pawns and player controllers.
-----------------------------------------------------------------------------*/

UBOOL APlayerController::LocalPlayerController()
{
	return Player && Player->IsA(UViewport::StaticClass());
}

UBOOL APawn::IsLocallyControlled()
{
	return Controller && Controller->LocalPlayerController();
}

UBOOL APawn::IsHumanControlled()
{
	// Also true for players on other machines; IsLocallyControlled tells those apart.
	return Controller && Controller->GetAPlayerController();
}

UBOOL APawn::CheckOwnerUpdated()
{
	const UBOOL Parity = ParityOf(this);
	if (!XLevel)
		return 1;
	if (Owner && !HasTicked(Owner, Parity) && !Owner->bStatic && !Owner->bDeleteMe)
		return DeferTick(this);
	// Besides its owner a pawn waits for its controller, so it acts on decisions made in this
	// tick. Each failed test returns at once, so one call adds one link at most.
	if (Controller && !Controller->bDeleteMe && !HasTicked(Controller, Parity))
		return DeferTick(this);
	return 1;
}

void APawn::TickSimulated(FLOAT DeltaSeconds)
{
	guard(APawn::TickSimulated);
	if (bRigidAttach)
	{
		Acceleration = FVector(0, 0, 0);
		if (Physics == PHYS_Karma || Physics == PHYS_KarmaRagDoll)
			setPhysics(PHYS_None, nullptr, FVector(0, 0, 1));
		else
			Physics = PHYS_None;
	}
	else if (Physics != PHYS_Karma && Physics != PHYS_KarmaRagDoll)
	{
		// Acceleration is rebuilt as the unit direction of travel; speeds below 0.0001 count as
		// standing still.
		Acceleration = Velocity.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : Velocity.SafeNormal();
		if (PhysicsVolume && PhysicsVolume->bWaterVolume)
			Physics = PHYS_Swimming;
		else if (bCanClimbLadders && PhysicsVolume && PhysicsVolume->IsA(ALadderVolume::StaticClass()))
			Physics = PHYS_Ladder;
		else if (bSimulateGravity)
			Physics = PHYS_Walking;
		else
			Physics = PHYS_Flying;

		moveSmooth(Velocity * DeltaSeconds);

		if (bSimulateGravity && !bSimGravitySuspended)
		{
			const FLOAT R = CollisionRadius;
			const FLOAT H = CollisionHeight;
			// Starts as "nothing hit". A rising pawn gets no trace, so it keeps this value and is
			// treated as falling below.
			FCheckResult Hit(1.f);
			if (Velocity.Z == 0.f && XLevel)
				XLevel->SingleLineCheck(Hit, this, Location - FVector(0, 0, 1.5f * H), Location, TRACE_AllColliding | TRACE_OnlyBlocking,
				                        FVector(R, R, 4.f));
			else if (Velocity.Z < 0.f && XLevel)
				XLevel->SingleLineCheck(Hit, this, Location - FVector(0, 0, 8.f), Location, TRACE_AllColliding | TRACE_OnlyBlocking,
				                        FVector(R, R, H));
			// Ground whose normal has a Z under 0.7, steeper than about 45 degrees, does not hold
			// the pawn.
			if (Hit.Time == 1.f || Hit.Normal.Z < 0.7f)
			{
				const FVector Gravity = PhysicsVolume ? FVector(PhysicsVolume->Gravity) : FVector(0, 0, 0);
				// Gives a pawn that has just lost its footing a first downward speed: gravity of
				// -1000 makes it -150. From then on Velocity.Z is below zero and the shorter trace
				// above is used.
				if (Velocity.Z == 0.f)
					Velocity.Z = 0.15f * Gravity.Z;
				Velocity += 0.5f * Gravity * DeltaSeconds;
				Physics = PHYS_Falling;
			}
			else
				Velocity.Z = 0.f;
		}
	}
	// A simulated pawn has no state code, timers or life span.
	SendTickEvent(this, DeltaSeconds);
	unguard;
}

void APawn::TickSpecial(FLOAT DeltaSeconds)
{
	guard(APawn::TickSpecial);
	if (bTearOff && !bDyingPlayed)
	{
		APawnEvents::PlayDying_Parms Parms{HitDamageType, TakeHitLocation};
		appSendActorEvent(this, ENGINE_PlayDying, &Parms, 0);
	}
	if (!bOwnerDrivesAnim && bAnimateMovement && Mesh)
		UpdateMovementAnimation(DeltaSeconds);
	if (Weapon && !Weapon->bDeleteMe && XLevel)
	{
		// The local human player looking through the pawn's eyes keeps the
		// weapon where its view puts it.
		APlayerController* PC = Controller ? Controller->GetAPlayerController() : nullptr;
		const UBOOL bOwnView =
		    IsLocallyControlled() && IsHumanControlled() && PC && PC->ViewTarget == this && !PC->bThirdPersonView;
		if (!bOwnView)
			XLevel->FarMoveActor(Weapon, Location, 0, 0, 1);
	}
	if (bEyeHeightEvents || IsHumanControlled())
	{
		APawnEvents::UpdateEyeHeight_Parms Parms{DeltaSeconds};
		appSendActorEvent(this, NAME_UpdateEyeHeight, &Parms, 1);
	}
	if (Role == ROLE_Authority && BreathCountdown > 0.f)
	{
		BreathCountdown -= DeltaSeconds;
		if (BreathCountdown < 0.001f)
		{
			// Cleared before the event, so the handler can start a new countdown.
			BreathCountdown = 0.f;
			appSendActorEvent(this, ENGINE_BreathTimer, nullptr, 0);
		}
	}
	unguard;
}
