// The plain actor's own movement: falling, walking, flying and projectile
// flight of decorations, pickups, projectiles, movers in free fall and
// every other class that does not replace them, and the projectile's speed
// limit.
#include "ZrPhysicsHelpers.h"

#include <cmath>

namespace
{
// The passes a flight step makes at most in one tick: hits that give the
// time back cannot hold the tick.
const INT MAX_FLIGHT_PASSES = 8;

// The kill height and the outside of every zone, shared by falling and
// flight; true when the step ends here.
UBOOL LeavesTheWorld(AActor* Actor, UBOOL bFalling)
{
	if (AZoneInfo* Zone = Actor->Region.Zone)
	{
		FLOAT KillZ = Zone->KillZ;
		if (Zone->bSoftKillZ)
			KillZ -= 2500.f;
		if (Actor->Location.Z < KillZ)
		{
			AActorEvents::FellOutOfWorld_Parms Parms{Zone->KillZType};
			appSendActorEvent(Actor, ENGINE_FellOutOfWorld, &Parms, 0);
			return 1;
		}
	}
	if (Actor->Region.ZoneNumber != 0 || Actor->bIgnoreOutOfWorld)
		return 0;
	if (bFalling)
	{
		if (Actor->Role == ROLE_Authority &&
		    (Actor->IsA(APickup::StaticClass()) || Actor->IsA(ADecoration::StaticClass())))
			GLog->Logf(TEXT("%s fell out of the world at %f %f %f!"), *Actor->GetFullName(), Actor->Location.X,
			           Actor->Location.Y, Actor->Location.Z);
		AActorEvents::FellOutOfWorld_Parms Parms{0};
		appSendActorEvent(Actor, ENGINE_FellOutOfWorld, &Parms, 0);
	}
	else if (Actor->XLevel)
		Actor->XLevel->DestroyActor(Actor);
	return 1;
}

void RaiseHitWall(AActor* Actor, const FVector& Normal, AActor* HitActor)
{
	AActorEvents::HitWall_Parms Parms{Normal, HitActor};
	appSendActorEvent(Actor, NAME_HitWall, &Parms, 1);
}

// 1 - NetBuoyancy / Mass, without the buoyancy term when Mass cannot divide.
FLOAT BuoyancyFactor(AActor* Actor, FLOAT NetBuoyancy)
{
	if (!(Actor->Mass > 0.f))
	{
		appPhysicsWarnOnce(Actor, TEXT("a Mass that is not positive"));
		return 1.f;
	}
	return 1.f - NetBuoyancy / Actor->Mass;
}
} // namespace

/*-----------------------------------------------------------------------------
    Falling.
-----------------------------------------------------------------------------*/

void AActor::physFalling(FLOAT DeltaTime, INT Iterations)
{
	guard(AActor::physFalling);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime) || LeavesTheWorld(this, 1))
		return;
	const FPhysicsVolumeFacts Vol(this);
	const FVector SavedAcceleration = Acceleration;
	FVector OldLocation = Location;
	FCheckResult Hit(1.f);
	INT NumBounces = 0;

	while (DeltaTime > 0.f && Iterations < 8)
	{
		Iterations++;
		FLOAT TimeTick = DeltaTime > 0.05f ? PhysMin(0.05f, 0.5f * DeltaTime) : DeltaTime;
		DeltaTime -= TimeTick;
		FVector OldVelocity = Velocity;
		bTeleportMoved = 0;

		FLOAT NetBuoyancy = 0.f, NetFluidFriction = 0.f;
		GetNetBuoyancy(NetBuoyancy, NetFluidFriction);
		Velocity = OldVelocity * (1.f - NetFluidFriction * TimeTick) +
		           (Acceleration + Vol.Gravity * BuoyancyFactor(this, NetBuoyancy)) * (0.5f * TimeTick);

		FVector Adjusted = (Velocity + Vol.ZoneVelocity) * TimeTick;
		appPhysicsMoveBy(this, Adjusted, Hit);
		if (bDeleteMe)
			return;
		if (Hit.Time < 1.f && ShrinkCollision(Hit.Actor, OldLocation))
		{
			TimeTick *= 1.f - Hit.Time;
			Adjusted = (Velocity + Vol.ZoneVelocity) * TimeTick;
			appPhysicsMoveBy(this, Adjusted, Hit);
			if (bDeleteMe)
				return;
		}

		if (Hit.Time < 1.f)
		{
			if (ADecoration* Deco = Cast<ADecoration>(this))
				if (Hit.Actor && Hit.Actor->GetAPawn())
					Deco->TipCount = PhysMax(0, Deco->TipCount - 1);
			if (bBounce)
			{
				RaiseHitWall(this, Hit.Normal, Hit.Actor);
				if (bDeleteMe || Physics == PHYS_None)
					return;
				if (NumBounces < 2)
					DeltaTime += TimeTick * (1.f - Hit.Time);
				NumBounces++;
			}
			else if (Hit.Normal.Z >= 0.7f)
			{
				const FLOAT TimeLeft = TimeTick * (1.f - Hit.Time) + DeltaTime;
				if (!bTeleportMoved && Hit.Time > 0.1f && Hit.Time * TimeTick > 0.003f)
					Velocity = (Location - OldLocation) / (Hit.Time * TimeTick);
				processLanded(Hit.Normal, Hit.Actor, TimeLeft, Iterations);
				return;
			}
			else
			{
				processHitWall(Hit.Normal, Hit.Actor);
				if (bDeleteMe)
					return;
				const FVector OldHitNormal = Hit.Normal;
				FVector Delta = (Adjusted - Hit.Normal * (Adjusted | Hit.Normal)) * (1.f - Hit.Time);
				if ((Delta | Adjusted) >= 0.f)
				{
					if (Delta.Z > 0.f)
						Delta *= 0.5f;
					appPhysicsMoveBy(this, Delta, Hit);
					if (bDeleteMe)
						return;
					if (Hit.Time < 1.f)
					{
						if (Hit.Normal.Z >= 0.7f)
						{
							processLanded(Hit.Normal, Hit.Actor, 0.f, Iterations);
							return;
						}
						processHitWall(Hit.Normal, Hit.Actor);
						if (bDeleteMe)
							return;
						const FVector AdjustedDir = appPhysicsDirection(Adjusted);
						TwoWallAdjust(AdjustedDir, Delta, Hit.Normal, OldHitNormal, Hit.Time);
						const UBOOL bDitch = OldHitNormal.Z > 0.f && Hit.Normal.Z > 0.f && Delta.Z == 0.f &&
						                     (Hit.Normal | OldHitNormal) < 0.f;
						appPhysicsMoveBy(this, Delta, Hit);
						if (bDeleteMe)
							return;
						if (bDitch || Hit.Normal.Z >= 0.7f)
						{
							processLanded(Hit.Normal, Hit.Actor, 0.f, Iterations);
							return;
						}
					}
				}
				OldVelocity.X = (Location.X - OldLocation.X) / TimeTick;
				OldVelocity.Y = (Location.Y - OldLocation.Y) / TimeTick;
			}
		}

		if (!bBounce && !bTeleportMoved)
		{
			Velocity = (Location - OldLocation) / TimeTick - Vol.ZoneVelocity;
			if (Velocity.Z < OldVelocity.Z || OldVelocity.Z >= 0.f)
				Velocity = Velocity * 2.f - OldVelocity;
			if (Velocity.SizeSquared() > Vol.TerminalVelocity * Vol.TerminalVelocity)
				Velocity = Velocity.SafeNormal() * Vol.TerminalVelocity;
		}
		OldLocation = Location;
	}
	Acceleration = SavedAcceleration;
	unguard;
}

/*-----------------------------------------------------------------------------
    Walking.
-----------------------------------------------------------------------------*/

void AActor::physWalking(FLOAT DeltaTime, INT /*Iterations*/)
{
	guard(AActor::physWalking);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime))
		return;
	Acceleration.Z = 0.f;
	Velocity.Z = 0.f;
	Velocity += Acceleration * DeltaTime;
	const FVector Move = Velocity * DeltaTime;
	moveSmooth(Move);
	if (bDeleteMe)
		return;

	const FLOAT GravDir = appPhysicsGravDir(this).Z;
	FCheckResult Probe(1.f);
	XLevel->SingleLineCheck(Probe, this, Location + FVector(0, 0, 37.f * GravDir), Location, 0xdf,
	                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
	const FLOAT FloorDist = Probe.Time * 37.f;
	const FVector N = Probe.Normal;
	FCheckResult Hit(1.f);

	if (N.Z < 0.7f && !Move.IsNearlyZero() && (Move | N) < 0.f)
	{
		// Sliding off a slope: a drop of 35 projected onto it.
		appPhysicsMoveBy(this, FVector(35.f * N.X * N.Z, 35.f * N.Y * N.Z, -35.f * (1.f - N.Z * N.Z)), Hit);
		if (!bDeleteMe && Hit.Actor != Base && Physics == PHYS_Walking)
			SetBase(Hit.Actor, Hit.Normal, 1);
		return;
	}
	if (Probe.Time < 1.f && (Probe.Actor != Base || FloorDist > 2.4f))
	{
		appPhysicsMoveBy(this, FVector(0, 0, 37.f * GravDir), Hit);
		if (!bDeleteMe && Hit.Actor != Base && Physics == PHYS_Walking)
			SetBase(Hit.Actor, Hit.Normal, 1);
	}
	else if (FloorDist < 1.9f)
		appPhysicsMoveBy(this, FVector(0, 0, 2.15f - FloorDist), Hit);
	else if (Probe.Time < 1.f && N.Z >= 0.7f)
	{
	}
	else
	{
		appSendActorEvent(this, ENGINE_Falling, nullptr, 1);
		if (!bDeleteMe && Physics == PHYS_Walking)
			setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Flying and projectile flight.
-----------------------------------------------------------------------------*/

// The loop both share. A hit that gives time back makes another pass, at
// most MAX_FLIGHT_PASSES in all; a bounce that switched the actor to
// falling hands the rest of the tick to physFalling and ends the step.
static void FlyActor(AActor* Actor, FLOAT DeltaTime, INT Iterations, UBOOL bProjectile)
{
	if (!Actor->XLevel || LeavesTheWorld(Actor, 0))
		return;
	Actor->bTeleportMoved = 0;
	if (bProjectile && Actor->bCollideActors)
		if (AProjectile* P = Actor->GetAProjectile())
			if (P->ShrinkTouchActor && P->TouchingActors.FindItemIndex(P->ShrinkTouchActor) == INDEX_NONE)
			{
				P->ShrinkTouchActor = nullptr;
				const AActor* Defaults = static_cast<const AActor*>(P->GetClass()->GetDefaultObject());
				P->SetCollisionSize(Defaults->CollisionRadius, Defaults->CollisionHeight);
			}
	if (!appPhysicsTimeStepOk(DeltaTime))
		return;

	FLOAT RemainingTime = DeltaTime;
	INT NumBounces = 0;
	FCheckResult Hit(1.f);
	for (INT Pass = 0; RemainingTime > 0.f && Pass < MAX_FLIGHT_PASSES; Pass++)
	{
		Iterations++;
		if (!Actor->Acceleration.IsZero())
		{
			Actor->Velocity += Actor->Acceleration * RemainingTime;
			if (bProjectile)
				Actor->BoundProjectileVelocity();
		}
		const FLOAT TimeTick = RemainingTime;
		RemainingTime = 0.f;
		const FVector OldLocation = Actor->Location;
		appPhysicsMoveBy(Actor, Actor->Velocity * TimeTick, Hit);
		if (Actor->bDeleteMe)
			return;
		if (Hit.Time < 1.f && !Actor->bTeleportMoved)
		{
			if (Actor->ShrinkCollision(Hit.Actor, OldLocation))
				RemainingTime = TimeTick * (1.f - Hit.Time);
			else
			{
				RaiseHitWall(Actor, Hit.Normal, Hit.Actor);
				if (Actor->bDeleteMe)
					return;
				if (Actor->bBounce)
				{
					if (NumBounces < 2)
						RemainingTime = TimeTick * (1.f - Hit.Time);
					NumBounces++;
					if (Actor->Physics == PHYS_Falling)
					{
						Actor->physFalling(RemainingTime, Iterations);
						return;
					}
				}
			}
		}
	}
}

void AActor::physFlying(FLOAT DeltaTime, INT Iterations)
{
	guard(AActor::physFlying);
	FlyActor(this, DeltaTime, Iterations, 0);
	unguard;
}

void AActor::physProjectile(FLOAT DeltaTime, INT Iterations)
{
	guard(AActor::physProjectile);
	FlyActor(this, DeltaTime, Iterations, 1);
	unguard;
}

void AActor::BoundProjectileVelocity()
{
	if (!Acceleration.IsZero() && Velocity.SizeSquared() > Acceleration.SizeSquared())
		Velocity = Velocity.SafeNormal() * Acceleration.Size();
}

void AProjectile::BoundProjectileVelocity()
{
	// A negative or non-number limit stops the projectile like a limit of 0.
	const FLOAT Limit = MaxSpeed > 0.f ? MaxSpeed : 0.f;
	if (Velocity.SizeSquared() > Limit * Limit)
		Velocity = Velocity.SafeNormal() * Limit;
}

// A projectile that may pass as a line gives up its cylinder once, when it
// hit something a line would have missed: the line back past where the
// move started must be clear. Static meshes whose line checks use their
// simple hull are the exception to a line-blocking hit actor; there are no
// static meshes yet, so such a hit actor never lets the projectile shrink.
UBOOL AProjectile::ShrinkCollision(AActor* HitActor, const FVector& StartLocation)
{
	guard(AProjectile::ShrinkCollision);
	if (!bSwitchToZeroCollision || (CollisionHeight == 0.f && CollisionRadius == 0.f) || !XLevel)
		return 0;
	if (HitActor && HitActor->bBlockLineTraces)
		return 0;
	const DWORD Flags = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitVolumes | TRACE_HitOthers |
	                    TRACE_OnlyBlocking | TRACE_HitWorldGeometry | TRACE_AnyHit;
	const FVector Dir = (StartLocation - Location).SafeNormal();
	const FVector Far = StartLocation + Dir * 100.f;
	FCheckResult Hit(1.f);
	XLevel->SingleLineCheck(Hit, this, Far, Location, Flags);
	const FVector Back = Hit.Time < 1.f ? FVector(Hit.Location) : Far;
	FCheckResult Again(1.f);
	XLevel->SingleLineCheck(Again, this, Location, Back, Flags);
	if (Again.Time < 1.f)
		return 0;
	bSwitchToZeroCollision = 0;
	SetCollisionSize(0.f, 0.f);
	ShrinkTouchActor = HitActor;
	return 1;
	unguard;
}
