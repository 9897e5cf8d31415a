// The pawn in the air: air control, gravity integrated at the middle of
// each sub-step, the jump apex, slides and corners on the way down,
// terminal speed, and the landing.
#include "ZrPhysicsHelpers.h"

// Acceleration is applied for half the step, giving the mid-step velocity: gravity of -1000 over
// 0.05 seconds adds -25, not -50. physFalling extrapolates to the end of the step after the move.
// Buoyancy divided by mass scales the acceleration down, so a ratio of 1 cancels it.
FVector APawn::NewFallVelocity(FVector OldVelocity, FVector OldAcceleration, FLOAT TimeTick)
{
	guard(APawn::NewFallVelocity);
	FLOAT NetBuoyancy = 0.f, NetFluidFriction = 0.f;
	GetNetBuoyancy(NetBuoyancy, NetFluidFriction);
	FLOAT Lift = 0.f;
	if (Mass > 0.f)
		Lift = NetBuoyancy / Mass;
	else if (NetBuoyancy != 0.f)
		// A mass of 0 from content drops the buoyancy term.
		appPhysicsWarnOnce(this, TEXT("Mass 0"));
	return OldVelocity * (1.f - NetFluidFriction * TimeTick) + OldAcceleration * ((1.f - Lift) * 0.5f * TimeTick);
	unguard;
}

void APawn::physFalling(FLOAT DeltaTime, INT Iterations)
{
	guard(APawn::physFalling);
	if (!XLevel)
		return;
	if (Controller && !AirSteeringVelocity.IsZero())
	{
		Controller->AirSteering(DeltaTime);
		if (bDeleteMe)
			return;
	}
	FVector OldAcceleration = Acceleration;
	// Only horizontal acceleration steers a fall. The full vector is kept in OldAcceleration and
	// given back to a living pawn at the end.
	Acceleration.Z = 0.f;
	FLOAT AirControlNow = AirControl;
	const FVector AccelDir = Acceleration.SafeNormal();
	if (AirControlNow > 0.05f)
	{
		const FVector Horizontal(Velocity.X, Velocity.Y, 0.f);
		// Probes where steering would carry the pawn during this call; an actor in the way turns
		// air control off.
		FVector Test = (AccelDir * (AirControlNow * AccelRate) + Horizontal) * DeltaTime;
		Test.Z = 0.f;
		FCheckResult Hit(1.f);
		if (appPhysicsFinite(Test))
			XLevel->SingleLineCheck(Hit, this, Location + Test, Location, 0x286,
			                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
		if (Hit.Actor)
			AirControlNow = 0.f;
	}
	FLOAT MaxAccel = AccelRate * AirControlNow;
	const FLOAT XYSpeed = Velocity.Size2D();
	FLOAT MaxXYSpeed = -1.f;
	// A nearly still pawn gets extra acceleration: at speed 2 with a DeltaTime of 0.05, (10 - 2) /
	// 0.05 adds 160.
	if (XYSpeed < 10.f && AirControlNow > 0.f)
		MaxAccel += (10.f - XYSpeed) / DeltaTime;
	else if (XYSpeed >= GroundSpeed)
	{
		// At GroundSpeed or faster, weak control is cut to an acceleration of 1. Stronger control
		// may still change direction, but MaxXYSpeed keeps it from adding speed; -1 means no cap.
		if (AirControlNow <= 0.05f)
			MaxAccel = 1.f;
		else
			MaxXYSpeed = XYSpeed;
	}
	Acceleration = appPhysicsClampSize(Acceleration, MaxAccel);

	if (Controller && !AirSteeringVelocity.IsZero())
	{
		const FVector OldSteering = AirSteeringVelocity;
		AirSteeringVelocity = NewFallVelocity(AirSteeringVelocity, Acceleration, DeltaTime);
		if ((AirSteeringVelocity | OldSteering) < 0.f)
			AirSteeringVelocity = FVector(0, 0, 0);
	}

	const FPhysicsVolumeFacts Vol(this);
	FVector OldLocation = Location;
	FLOAT RemainingTime = DeltaTime;
	while (RemainingTime > 0.f && Iterations < 8)
	{
		Iterations++;
		// 0.2 seconds runs as four steps of 0.05, and 0.08 as two of 0.04. Iterations carries over
		// from the caller, so time left after the eighth step is dropped.
		const FLOAT TimeTick = RemainingTime > 0.05f ? PhysMin(0.05f, 0.5f * RemainingTime) : RemainingTime;
		RemainingTime -= TimeTick;
		const FVector OldVelocity = Velocity;
		bTeleportMoved = 0;

		Velocity = NewFallVelocity(Velocity, Acceleration + Vol.Gravity + ConstantAcceleration, TimeTick);
		{
			APawnEvents::ModifyVelocity_Parms Parms{TimeTick, OldVelocity};
			appSendActorEvent(this, ENGINE_ModifyVelocity, &Parms, 1);
			if (bDeleteMe)
				return;
		}
		if (Controller && Controller->bNotifyApex && Velocity.Z <= 0.f)
		{
			// Marking the step as teleported skips the velocity rebuild below, so a velocity set
			// by the event survives. The notify flag is cleared before the event, which lets the
			// handler set it again.
			bTeleportMoved = 1;
			Controller->bNotifyApex = 0;
			appSendActorEvent(Controller, ENGINE_NotifyJumpApex, nullptr, 0);
			if (bDeleteMe)
				return;
			// The event may have detached the controller, so it is tested again.
			if (Controller)
				Controller->bJumpOverWall = 0;
		}
		if (MaxXYSpeed >= 0.f && Velocity.Size2D() > MaxXYSpeed)
		{
			const FVector Horizontal = FVector(Velocity.X, Velocity.Y, 0.f).SafeNormal() * MaxXYSpeed;
			Velocity.X = Horizontal.X;
			Velocity.Y = Horizontal.Y;
		}
		if (!appPhysicsFinite(Velocity))
			Velocity = FVector(0, 0, 0);

		const FVector Adjusted = (Velocity + Vol.ZoneVelocity) * TimeTick;
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, Adjusted, Rotation, Hit);
		if (bDeleteMe)
			return;
		if (Physics == PHYS_Swimming)
		{
			// The move can switch the pawn to swimming. The unused part of the step is handed on:
			// 0.04 seconds stopped at a hit time of 0.25 returns 0.03.
			startSwimming(OldLocation, OldVelocity, TimeTick, RemainingTime + TimeTick * (1.f - Hit.Time), Iterations);
			return;
		}

		if (Hit.Time < 1.f)
		{
			// A normal of 0.7 or more, a slope of up to about 45 degrees, counts as ground.
			if (Hit.Normal.Z >= 0.7f)
			{
				RemainingTime += TimeTick * (1.f - Hit.Time);
				// Landing velocity comes from the distance really covered, but not for tiny moves,
				// where dividing by almost no time would magnify rounding errors.
				if (!bTeleportMoved && Hit.Time > 0.1f && Hit.Time * TimeTick > 0.003f)
					Velocity = (Location - OldLocation) / (TimeTick * Hit.Time);
				processLanded(Hit.Normal, Hit.Actor, RemainingTime, Iterations);
				return;
			}
			AAIController* AI = Cast<AAIController>(Controller);
			if (OldAcceleration.IsZero() && AI && !AI->bNotifyFallingHitWall)
			{
				Acceleration = FVector(Velocity.X, Velocity.Y, 0.f).SafeNormal() * AccelRate;
				// OldAcceleration is changed too, or the restore at the end would wipe out the new
				// acceleration.
				OldAcceleration = Acceleration;
			}
			else
			{
				processHitWall(Hit.Normal, Hit.Actor);
				if (bDeleteMe)
					return;
			}
			const FVector FirstNormal = Hit.Normal;
			// Removes the part going into the wall and keeps the untravelled share: (10, 0, -10)
			// against normal (-1, 0, 0) at hit time 0.5 leaves (0, 0, -5).
			FVector Delta = (Adjusted - Hit.Normal * (Adjusted | Hit.Normal)) * (1.f - Hit.Time);
			if ((Delta | Adjusted) >= 0.f)
			{
				XLevel->MoveActor(this, Delta, Rotation, Hit);
				if (bDeleteMe)
					return;
				if (Hit.Time < 1.f)
				{
					if (Hit.Normal.IsZero())
						GLog->Logf(TEXT("Zero normal from hit actor %s"), Hit.Actor ? Hit.Actor->GetName() : TEXT("None"));
					if (Hit.Normal.Z >= 0.7f)
					{
						RemainingTime += TimeTick * (1.f - Hit.Time);
						processLanded(Hit.Normal, Hit.Actor, RemainingTime, Iterations);
						return;
					}
					processHitWall(Hit.Normal, Hit.Actor);
					if (bDeleteMe)
						return;
					const FVector SecondNormal = Hit.Normal;
					TwoWallAdjust(Adjusted.SafeNormal(), Delta, SecondNormal, FirstNormal, Hit.Time);
					// Two opposing slopes, each too steep to stand on, can wedge the pawn with no
					// downward slide left. That counts as a landing, or it would stay falling in
					// place.
					const UBOOL bDitch = FirstNormal.Z > 0.f && SecondNormal.Z > 0.f && Delta.Z == 0.f &&
					                     (FirstNormal | SecondNormal) < 0.f;
					XLevel->MoveActor(this, Delta, Rotation, Hit);
					if (bDeleteMe)
						return;
					if (bDitch || Hit.Normal.Z >= 0.7f)
					{
						processLanded(bDitch ? SecondNormal : Hit.Normal, Hit.Actor, RemainingTime, Iterations);
						return;
					}
				}
			}
		}

		if (!bTeleportMoved)
		{
			// Distance over time is the average velocity, and twice that minus the starting
			// velocity is the velocity at the end: 0 and -25 give -50. A fall that was slowed by a
			// surface keeps the plain average.
			Velocity = (Location - OldLocation) / TimeTick - Vol.ZoneVelocity;
			if (Velocity.Z < OldVelocity.Z || OldVelocity.Z >= 0.f)
				Velocity = Velocity * 2.f - OldVelocity;
			Velocity = appPhysicsClampSize(Velocity, Vol.TerminalVelocity);
		}
		OldLocation = Location;
	}

	if (Controller && Controller->bCheckDodgeLanding && Velocity.Z < 0.f &&
	    Location.Z < Controller->DodgeLandZ + 10.f)
	{
		Controller->bCheckDodgeLanding = 0;
		FVector Dir = Velocity.SafeNormal();
		// The direction is stretched to reach 90 units vertically. The event is sent only if both
		// a line from the feet and a full-size sweep find nothing there.
		if (Dir.Z != 0.f)
			Dir *= 90.f / PhysAbs(Dir.Z);
		const FVector Feet = Location - FVector(0, 0, CollisionHeight);
		FCheckResult Line(1.f), Sweep(1.f);
		if (appPhysicsFinite(Dir) && XLevel->SingleLineCheck(Line, this, Feet + Dir, Feet, 0x286) &&
		    XLevel->SingleLineCheck(Sweep, this, Location + Dir, Location, 0x286,
		                            FVector(CollisionRadius, CollisionRadius, CollisionHeight)))
			appSendActorEvent(Controller, ENGINE_MissedDodge, nullptr, 0);
	}
	if (bDeleteMe)
		return;
	if (Health < 1)
		AActor::physicsRotation(DeltaTime);
	else
		Acceleration = OldAcceleration;
	unguard;
}

void APawn::processLanded(FVector HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations)
{
	guard(APawn::processLanded);
	if (!XLevel)
		return;
	// A perch the pawn cannot stand on: nudge it off to a free spot.
	FCheckResult Perch(1.f);
	// Sweeps a box at 0.9 of the pawn's size a short way down. Finding nothing means only the
	// outer rim is supported.
	XLevel->SingleLineCheck(Perch, this, Location - FVector(0, 0, 0.2f * CollisionHeight + 8.f), Location, 0x297,
	                        FVector(0.9f * CollisionRadius, 0.9f * CollisionRadius, 0.9f * CollisionHeight));
	if (!Perch.Actor)
	{
		FVector Spot = Location;
		if (XLevel->FindSpot(FVector(1.1f * CollisionRadius, 1.1f * CollisionRadius, 1.1f * CollisionHeight), Spot) &&
		    Spot != Location)
		{
			XLevel->FarMoveActor(this, Spot, 0, 0, 0);
			// The sideways push varies at random, a value of 0.75 adding 15, and the return comes
			// before any landing event or mode change.
			Velocity.X += 60.f * appPhysicsRand() - 30.f;
			Velocity.Y += 60.f * appPhysicsRand() - 30.f;
			return;
		}
	}
	Floor = HitNormal;
	if (Health < 1)
		DesiredRotation = FindSlopeRotation(HitNormal, Rotation);

	UBOOL bHandled = 0;
	if (Controller)
	{
		AControllerEvents::NotifyLanded_Parms Parms{HitNormal, 0};
		appSendActorEvent(Controller, NAME_NotifyLanded, &Parms, 1);
		// A nonzero answer from the controller suppresses the pawn's own Landed event.
		bHandled = Parms.ReturnValue != 0;
		if (bDeleteMe)
			return;
	}
	if (!bHandled)
	{
		AActorEvents::Landed_Parms Parms{HitNormal};
		appSendActorEvent(this, NAME_Landed, &Parms, 1);
		if (bDeleteMe)
			return;
	}
	// The landing events may already have picked another mode, which is kept.
	if (Physics == PHYS_Falling)
		setPhysics(Health > 0 ? PHYS_Walking : PHYS_None, HitActor, HitNormal);
	if (bDeleteMe)
		return;
	if (Physics == PHYS_Walking)
		Acceleration = Acceleration.SafeNormal();
	// The rest of the frame runs in the new mode with the same iteration count, so falling and
	// landing in turn cannot restart the step limit.
	startNewPhysics(RemainingTime, Iterations);
	if (bDeleteMe)
		return;
	if (!Controller && Physics == PHYS_None && Health > 0)
	{
		FCheckResult Hit(1.f);
		// A zero-length move that only turns a living pawn without a controller to match the
		// slope.
		XLevel->MoveActor(this, FVector(0, 0, 0), FindSlopeRotation(HitNormal, Rotation), Hit);
	}
	unguard;
}
