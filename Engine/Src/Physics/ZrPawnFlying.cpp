// The pawn in the air: free flight at AirSpeed with slides and step-ups,
// and hovering on a spring above the ground whose rest height jitters.
#include "ZrPhysicsHelpers.h"

#include <cmath>

namespace
{
// The hover jitter: one table and write position for every pawn.
const INT HOVER_JITTER_SIZE = 30;
FLOAT GHoverJitter[HOVER_JITTER_SIZE] = {};
INT GHoverJitterPos = 0;

// Outside every zone: an AI's pawn is logged and destroyed, a player's
// stays where it is; either way the step ends.
void FlewOutOfTheWorld(APawn* P)
{
	if (P->Controller && P->Controller->bIsPlayer)
		return;
	GLog->Logf(TEXT("%s flew out of the world!"), P->GetName());
	P->XLevel->DestroyActor(P);
}

// The volume's current: felt by human players, and by everyone once it is
// faster than 300.
FVector CurrentVelocity(const FVector& ZoneVelocity, UBOOL bHuman)
{
	return (bHuman || ZoneVelocity.SizeSquared() > 90000.f) ? ZoneVelocity : FVector(0, 0, 0);
}

// The slide after a blocked move; Hit holds the blocking hit on entry.
// Answers the slide asked for (zero when the slide pointed back).
FVector SlideAfterHit(APawn* P, const FVector& Adjusted, FCheckResult& Hit)
{
	const FVector N = Hit.Normal;
	P->processHitWall(N, Hit.Actor);
	if (P->bDeleteMe)
		return FVector(0, 0, 0);
	FVector Delta = (Adjusted - N * (Adjusted | N)) * (1.f - Hit.Time);
	if ((Delta | Adjusted) >= 0.f)
	{
		const FVector Asked = Delta;
		appPhysicsMoveBy(P, Delta, Hit);
		if (Hit.Time < 1.f && !P->bDeleteMe)
		{
			P->processHitWall(Hit.Normal, Hit.Actor);
			if (P->bDeleteMe)
				return Asked;
			P->TwoWallAdjust(appPhysicsDirection(Adjusted), Delta, Hit.Normal, N, Hit.Time);
			appPhysicsMoveBy(P, Delta, Hit);
		}
		return Asked;
	}
	return Delta;
}
} // namespace

void appResetHoverJitter()
{
	for (FLOAT& F : GHoverJitter)
		F = 0.f;
	GHoverJitterPos = 0;
}

void OneWaySpring(FVector& Force, FLOAT Height, FLOAT MaxHeightFactor, FVector Velocity, FLOAT RestHeight, FLOAT& Out)
{
	Force = FVector(0, 0, 0);
	if (!(PhysAbs(Height) >= 0.00001f))
		return;
	const FLOAT Clamped = PhysMin(PhysAbs(Height), MaxHeightFactor * RestHeight);
	// A rest height that is not positive gives no spring (and no division).
	if (!(Clamped > 0.f))
		return;
	Out = 2.f * (Clamped - RestHeight);
	const FLOAT Damping = 0.04f * (Velocity.Z * Height) / Clamped;
	const FVector Dir = Height * Height < 1e-8f ? FVector(0, 0, 0) : FVector(0, 0, Height > 0.f ? 1.f : -1.f);
	Force = Dir * (-2.f * (Out + Damping));
}

/*-----------------------------------------------------------------------------
    Flying.
-----------------------------------------------------------------------------*/

void APawn::physFlying(FLOAT DeltaTime, INT /*Iterations*/)
{
	guard(APawn::physFlying);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime))
		return;
	if (bCollideWorld && Region.ZoneNumber == 0 && !bIgnoreOutOfWorld)
	{
		FlewOutOfTheWorld(this);
		return;
	}
	const FPhysicsVolumeFacts Vol(this);
	const FVector CurrentVel = CurrentVelocity(Vol.ZoneVelocity, IsHumanControlled());

	FVector AccelDir = appPhysicsDirection(Acceleration);
	if (Acceleration.IsZero() && MinFlySpeed > 0.f && Velocity.SizeSquared() < MinFlySpeed * MinFlySpeed)
	{
		const FVector Facing = Rotation.Vector();
		Acceleration = Facing * AccelRate;
		AccelDir = Facing;
	}
	calcVelocity(AccelDir, DeltaTime, AirSpeed, 0.5f * Vol.FluidFriction, 1, 0, 0);
	if (MinFlySpeed > 0.f && Velocity.SizeSquared() < MinFlySpeed * MinFlySpeed && Velocity.SizeSquared() >= 1e-8f)
		Velocity = Velocity.SafeNormal() * MinFlySpeed;

	FVector OldLocation = Location;
	bTeleportMoved = 0;
	const FVector Adjusted = (Velocity + CurrentVel) * DeltaTime;
	FCheckResult Hit(1.f);
	appPhysicsMoveBy(this, Adjusted, Hit);
	if (bDeleteMe)
		return;
	if (Hit.Time >= 1.f)
		Floor = FVector(0, 0, 1);
	else
	{
		Floor = Hit.Normal;
		const FVector GravDir = appPhysicsGravDir(this);
		const FLOAT UpDown = GravDir | appPhysicsDirection(Velocity);
		if (PhysAbs(Hit.Normal.Z) >= 0.2f || UpDown >= 0.5f || UpDown <= -0.2f)
			SlideAfterHit(this, Adjusted, Hit);
		else
		{
			// A steep wall met while flying level: climb it.
			const FLOAT OldZ = Location.Z;
			stepUp(GravDir, appPhysicsDirection(Adjusted), Adjusted * (1.f - Hit.Time), Hit);
			OldLocation.Z += Location.Z - OldZ;
		}
		if (bDeleteMe)
			return;
	}
	if (!bTeleportMoved && !bNoVelocityUpdate)
		Velocity = (Location - OldLocation) / DeltaTime;
	bNoVelocityUpdate = 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Hovering.
-----------------------------------------------------------------------------*/

void APawn::physHovering(FLOAT DeltaTime, INT /*Iterations*/)
{
	guard(APawn::physHovering);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime))
		return;
	if (bCollideWorld && Region.ZoneNumber == 0)
	{
		FlewOutOfTheWorld(this);
		return;
	}
	const FPhysicsVolumeFacts Vol(this);

	const FVector AccelDir = appPhysicsDirection(Acceleration);
	bIsWalking = 0;
	if (Acceleration.SizeSquared() > AccelRate * AccelRate)
		Acceleration = AccelDir * AccelRate;
	const FLOAT Friction = PhysMax(1.f, 0.5f * Vol.FluidFriction);
	if (AccelDir.IsNearlyZero())
		Velocity = Velocity - Velocity * (DeltaTime * Friction);
	Velocity = Velocity * (1.f - 0.5f * Vol.FluidFriction * DeltaTime) + Acceleration * DeltaTime;
	if (!Vol.bWater)
		Velocity += Vol.Gravity * DeltaTime;
	else
		Velocity = Velocity * (1.f - 2.f * Vol.FluidFriction * DeltaTime) +
		           (Acceleration + Vol.Gravity * (1.f - Buoyancy / PhysMax(Mass, 1.f))) * (0.5f * DeltaTime);

	const FLOAT HorizontalSpeed = Velocity.Size2D();
	const FLOAT SpeedLimit = PhysMax(AirSpeed, 0.f);
	if (HorizontalSpeed > SpeedLimit)
	{
		const FLOAT Scale = SpeedLimit / HorizontalSpeed;
		Velocity.X *= Scale;
		Velocity.Y *= Scale;
	}

	const FVector OldLocation = Location;
	bTeleportMoved = 0;
	const FVector CurrentVel =
	    CurrentVelocity(Vol.ZoneVelocity, Controller && Controller->GetAPlayerController() != nullptr);

	// The rest height jitters with the shared table.
	GHoverJitterPos = (GHoverJitterPos + 1) % HOVER_JITTER_SIZE;
	GHoverJitter[GHoverJitterPos] = appPhysicsRand() * 0.1f;
	FLOAT Sum = 0.f;
	for (FLOAT F : GHoverJitter)
		Sum += F;
	const FLOAT RestHeight = CollisionHeight * (Sum / HOVER_JITTER_SIZE + 0.9f) * 1.8f;

	FCheckResult Probe(1.f);
	XLevel->SingleLineCheck(Probe, this, Location - FVector(0, 0, 2.f * RestHeight), Location, 0xbf);
	FVector Force(0, 0, 0);
	if (Probe.Actor)
	{
		const FVector N = Probe.Normal;
		FLOAT Out = 0.f;
		OneWaySpring(Force, Location.Z - Probe.Location.Z, 20.f, Velocity, RestHeight, Out);
		FLOAT Up;
		if (N.Z <= 0.f)
		{
			Force.Z = 0.f;
			Up = N.Z;
		}
		else
		{
			Up = N.Z * N.Z * N.Z;
			if (Up < 0.2f)
				Up = 0.f;
		}
		if (HoverSoundActor)
		{
			// Without a usable AirSpeed the speed adds nothing to the pitch.
			const FLOAT SpeedTerm = AirSpeed > 0.f ? HorizontalSpeed / AirSpeed * 48.f : 0.f;
			const INT Pitch = appTrunc(SpeedTerm + Force.Size() * 0.3f + 32.f);
			HoverSoundActor->SoundPitch = BYTE(PhysClamp(Pitch, 32, 200));
		}
		Force.X += N.X * DeltaTime * 5.f;
		Force.Y += N.Y * DeltaTime * 5.f;
		Force.Z = PhysMax(0.f, Force.Z * Up + N.Z * DeltaTime * 5.f);
	}
	Velocity += Force;
	if (!appPhysicsFinite(Velocity))
	{
		appPhysicsWarnOnce(this, TEXT("a hover force that is not a number"));
		Velocity = FVector(0, 0, 0);
	}

	const FVector Adjusted = (Velocity + CurrentVel) * DeltaTime;
	FCheckResult Hit(1.f);
	appPhysicsMoveBy(this, Adjusted, Hit);
	if (bDeleteMe)
		return;
	if (Hit.Time >= 1.f)
		Floor = FVector(0, 0, 1);
	else
	{
		Floor = Hit.Normal;
		const FLOAT T = Hit.Time;
		const FVector Delta = SlideAfterHit(this, Adjusted, Hit);
		if (bDeleteMe)
			return;
		Velocity = Delta / (1.f - T);
	}
	if (!bTeleportMoved)
		Velocity = (Location - OldLocation) / DeltaTime;
	unguard;
}
