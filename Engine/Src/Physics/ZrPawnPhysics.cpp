// The pawn's physics tick and its walking: the dispatch through
// startNewPhysics, wall hits with the controller's say, step-ups,
// velocity from acceleration and friction, ledges and crouch-walking.
#include "ZrPhysicsHelpers.h"

/*-----------------------------------------------------------------------------
    The tick.
-----------------------------------------------------------------------------*/

void APawn::performPhysics(FLOAT DeltaSeconds)
{
	guard(APawn::performPhysics);
	GTickStandIns.PerformPhysics++;
	GTickStandIns.LastPhysicsDelta = DeltaSeconds;
	if (!appPhysicsTimeStepOk(DeltaSeconds))
		return;
	appPhysicsSanitize(this);
	// This mode skips the rest of the tick: no kill height, crouching, rotation or pending
	// touches.
	if (Physics == PHYS_RootMotionNoCollision)
	{
		startNewPhysics(DeltaSeconds, 0);
		return;
	}

	// Below the zone's kill height, and outside the world.
	if (AZoneInfo* Zone = Region.Zone)
	{
		FLOAT KillZ = Zone->KillZ;
		// A soft kill height lies 2500 units lower for pawns that are not walking: -4000 becomes
		// -6500 for one that falls.
		if (Zone->bSoftKillZ && Physics != PHYS_Walking)
			KillZ -= 2500.f;
		if (Location.Z < KillZ && (Controller || Zone->KillZType != 2))
		{
			AActorEvents::FellOutOfWorld_Parms Parms{Zone->KillZType};
			appSendActorEvent(this, ENGINE_FellOutOfWorld, &Parms, 0);
			if (bDeleteMe)
				return;
		}
	}
	if (bCollideWorld && Region.ZoneNumber == 0 && !bIgnoreOutOfWorld)
	{
		GLog->Logf(TEXT("%s fell out of the world!"), GetName());
		AActorEvents::FellOutOfWorld_Parms Parms{0};
		appSendActorEvent(this, ENGINE_FellOutOfWorld, &Parms, 0);
		return;
	}

	FPhysicsClock Clock;
	const FVector OldVelocity = Velocity;
	OldZ = Location.Z;

	if (Physics == PHYS_Walking && bWantsToCrouch && bCanCrouch)
	{
		if (!bIsCrouched)
			Crouch(0);
		else if (bTimedCrouch)
		{
			// Counts down the crouch that CanCrouchWalk asked for. When it runs out, the check
			// after the move stands the pawn up in this same tick.
			CrouchTimer -= DeltaSeconds;
			if (CrouchTimer <= 0.f)
			{
				bWantsToCrouch = 0;
				bTimedCrouch = 0;
			}
		}
	}
	else if (bIsCrouched)
		UnCrouch(0);
	if (bDeleteMe)
		return;

	startNewPhysics(DeltaSeconds, 0);
	if (bDeleteMe)
		return;

	bSimulateGravity = (Physics == PHYS_Walking || Physics == PHYS_Falling) ? 1 : 0;
	if (bIsCrouched && (Physics != PHYS_Walking || !bWantsToCrouch))
		UnCrouch(0);
	if (bDeleteMe)
		return;

	if (Controller)
	{
		Controller->MoveTimer -= DeltaSeconds;
		if (!bInterpolating && Physics != PHYS_Karma && Physics != PHYS_KarmaRagDoll &&
		    (bFollowFloorSlope || Rotation != DesiredRotation || RotationRate.Roll > 0 || IsHumanControlled()))
			physicsRotation(DeltaSeconds, OldVelocity);
	}
	else if (Health <= 0 && Physics == PHYS_Rotating && Rotation != DesiredRotation)
		AActor::physicsRotation(DeltaSeconds);
	if (bDeleteMe)
		return;

	LastAcceleration = Acceleration;
	// A running average that gives the newest step a fifth of the weight: 0.02 with a step of 0.04
	// becomes 0.024.
	SmoothedPhysicsTime = 0.8f * SmoothedPhysicsTime + 0.2f * DeltaSeconds;
	appPhysicsSanitize(this);
	ServePendingTouch();
	unguard;
}

void APawn::startNewPhysics(FLOAT DeltaTime, INT Iterations)
{
	guard(APawn::startNewPhysics);
	// The negated test also refuses a time that is not a number. The modes call back in here with
	// their leftover time, and the limit of 7 is what ends that chain.
	if (!(DeltaTime >= 0.0003f) || Iterations > 7 || bDeleteMe)
		return;
	switch (appPhysicsMode(Physics))
	{
	case PHYS_Walking:
		physWalking(DeltaTime, Iterations);
		break;
	case PHYS_Falling:
		physFalling(DeltaTime, Iterations);
		break;
	case PHYS_Swimming:
		physSwimming(DeltaTime, Iterations);
		break;
	case PHYS_Flying:
		physFlying(DeltaTime, Iterations);
		break;
	case PHYS_Spider:
		physSpider(DeltaTime, Iterations);
		break;
	case PHYS_Ladder:
		physLadder(DeltaTime, Iterations);
		break;
	case PHYS_RootMotion:
	case PHYS_RootMotionNoCollision:
		physRootMotion(DeltaTime);
		break;
	case PHYS_Karma:
		physKarma(DeltaTime);
		break;
	case PHYS_KarmaRagDoll:
		physKarmaRagDoll(DeltaTime);
		break;
	case PHYS_Hovering:
		physHovering(DeltaTime, Iterations);
		break;
	default:
		break;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Wall hits.
-----------------------------------------------------------------------------*/

namespace
{
// Asks the controller NotifyHitWall; true when it handled the hit.
UBOOL ControllerHandlesHitWall(AController* C, const FVector& Normal, AActor* Wall)
{
	// The result starts at 0, so the hit counts as unhandled unless a handler says otherwise.
	AControllerEvents::NotifyHitWall_Parms Parms{Normal, Wall, 0};
	appSendActorEvent(C, NAME_NotifyHitWall, &Parms, 1);
	return Parms.ReturnValue != 0;
}

// NotifyFallingHitWall, always raised; a changed velocity marks the pawn
// as just teleported.
void NotifyFallingHitWall(APawn* P, const FVector& Normal, AActor* Wall)
{
	const FVector Before = P->Velocity;
	AControllerEvents::NotifyFallingHitWall_Parms Parms{Normal, Wall};
	appSendActorEvent(P->Controller, ENGINE_NotifyFallingHitWall, &Parms, 0);
	if (P->Velocity != Before)
		P->bTeleportMoved = 1;
}

// The horizontal unit vector of V (zero when its horizontal length is tiny).
FVector Flat(const FVector& V)
{
	const FVector F(V.X, V.Y, 0.f);
	return F.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : F.SafeNormal();
}
} // namespace

void APawn::processHitWall(FVector HitNormal, AActor* HitActor)
{
	guard(APawn::processHitWall);
	if (!HitActor)
		return;
	if (APawn* OtherPawn = HitActor->GetAPawn())
	{
		// Bumping into another pawn matters only when it is a vehicle and this pawn is controlled
		// and not falling.
		if (!Controller || Physics == PHYS_Falling || !OtherPawn->IsA(AVehicle::StaticClass()))
			return;
		if (ControllerHandlesHitWall(Controller, HitNormal, HitActor) || bDeleteMe || !Controller)
			return;
		const FVector ToDest = Flat(Controller->Destination - Location);
		// A right-angle detour around the vehicle. Heading along (1,0,0) with a radius of 100 it
		// is (0,120,0); a draw below 0.3 turns it into (0,-240,0), the other side and twice as
		// far.
		FVector Side = FVector(-ToDest.Y, ToDest.X, 0.f) * (1.2f * OtherPawn->CollisionRadius);
		if (appPhysicsRand() < 0.3f)
			Side *= -2.f;
		Controller->SetAdjustLocation(Location + Side);
		return;
	}

	FVector Normal = HitNormal;
	if (Controller && !bPawnHandlesHitWall)
	{
		if (Acceleration.IsZero())
			return;
		FVector Dir = Controller->Destination - Location;
		Dir = Dir.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : Dir.SafeNormal();
		if (Physics == PHYS_Walking)
		{
			Normal = Flat(Normal);
			Dir = Flat(Dir);
		}
		// Both are unit vectors or zero, so -1 is head-on. With MinHitWall at -0.5, a glancing
		// -0.3 is dropped without a HitWall event and -0.9 goes on.
		if ((Dir | Normal) > Controller->MinHitWall)
		{
			if (Physics == PHYS_Falling && Controller->bNotifyFallingHitWall)
				NotifyFallingHitWall(this, Normal, HitActor);
			return;
		}
		// The event can destroy the pawn or detach its controller, so both are tested again before
		// use.
		if (ControllerHandlesHitWall(Controller, Normal, HitActor) || bDeleteMe || !Controller)
			return;
		if (Physics == PHYS_Falling)
		{
			if (Controller->bNotifyFallingHitWall)
				NotifyFallingHitWall(this, Normal, HitActor);
		}
		else
		{
			const UBOOL bMayCrouchWalk = Physics == PHYS_Walking && !IsHumanControlled() && bCanCrouch && !bIsCrouched;
			if (bMayCrouchWalk && CanCrouchWalk(Location, Location + Dir * CollisionRadius, HitActor))
				return;
			if (XLevel)
			{
				FCheckResult Hit(1.f);
				// stepUp can report a wall while the pawn is still lifted by 37, so it is let down
				// here and the crouch test tried once more from the lower spot.
				XLevel->MoveActor(this, FVector(0, 0, -35), Rotation, Hit);
			}
			if (bDeleteMe)
				return;
			if (bMayCrouchWalk && CanCrouchWalk(Location, Location + Dir * CollisionRadius, HitActor))
				return;
			if (HitActor->bWorldGeometry && Controller)
				Controller->AdjustFromWall(Normal, HitActor);
		}
		if (bDeleteMe)
			return;
	}
	// Reached by pawns that handle hits themselves or have no controller, and by hits the
	// controller turned down.
	AActorEvents::HitWall_Parms Parms{Normal, HitActor};
	appSendActorEvent(this, NAME_HitWall, &Parms, 1);
	unguard;
}

void APawn::SmoothHitWall(FVector HitNormal, AActor* HitActor)
{
	// Unlike processHitWall it filters nothing by angle, acceleration or the kind of actor; the
	// controller is asked first, then the pawn.
	guard(APawn::SmoothHitWall);
	if (Controller)
	{
		if (Physics == PHYS_Walking)
			HitNormal.Z = 0.f;
		if (ControllerHandlesHitWall(Controller, HitNormal, HitActor) || bDeleteMe)
			return;
	}
	AActorEvents::HitWall_Parms Parms{HitNormal, HitActor};
	appSendActorEvent(this, NAME_HitWall, &Parms, 1);
	unguard;
}

/*-----------------------------------------------------------------------------
    Steps.
-----------------------------------------------------------------------------*/

// A wall that stops the climb after a good part of the move starts it over;
// those passes run as a loop capped at 64 (a huge delta cannot recurse
// without bound).
void APawn::stepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& InDelta, FCheckResult& Hit)
{
	guard(APawn::stepUp);
	if (!XLevel || !appPhysicsFinite(InDelta))
		return;
	FVector Delta = InDelta;
	// Despite its name Up points along gravity, so moving by -Up lifts the pawn and moving by Up
	// sets it down.
	const FVector Up = GravDir * 37.f;
	for (INT Pass = 0; Pass < 64; Pass++)
	{
		UBOOL bStepDown = 1;
		const FVector N = Hit.Normal;
		// Near-vertical walls and walkable tops get the lift and the move. On other slopes a
		// walking pawn makes no move here, and the caller's Hit falls through to the wall handling
		// below.
		if (PhysAbs(N.Z) < 0.08f || N.Z >= 0.7f)
		{
			XLevel->MoveActor(this, -Up, Rotation, Hit);
			XLevel->MoveActor(this, Delta, Rotation, Hit);
		}
		else if (Physics != PHYS_Walking)
		{
			XLevel->MoveActor(this, Delta + FVector(0, 0, Delta.Size() * N.Z), Rotation, Hit);
			bStepDown = 0;
		}
		if (bDeleteMe)
			return;

		if (Hit.Time < 1.f)
		{
			ADecoration* Deco = Cast<ADecoration>(Hit.Actor);
			const UBOOL bPush = Deco && Deco->bPushable && IsHumanControlled() && (Hit.Normal | DesiredDir) < -0.9f;
			if (bPush)
			{
				// Keeps physWalking from replacing the shared velocity with the distance covered.
				// Masses of 100 and 300 leave the pawn a quarter of its speed.
				bNoVelocityUpdate = 1;
				const FLOAT Total = Mass + Deco->Mass;
				if (Total > 0.f)
					Velocity = Velocity * (Mass / Total);
				processHitWall(Hit.Normal, Hit.Actor);
				if (bDeleteMe || Physics == PHYS_Falling)
					return;
			}
			else if (PhysAbs(Hit.Normal.Z) < 0.08f && Hit.Time * Delta.SizeSquared() > 144.f)
			{
				// A steep wall after real progress, such as half of a 20-unit move (0.5 * 400 =
				// 200, above 144): the pawn is set down first so the next pass lifts it from the
				// new ground.
				if (bStepDown)
					XLevel->MoveActor(this, Up, Rotation, Hit);
				if (bDeleteMe)
					return;
				Delta = Delta * (1.f - Hit.Time);
				continue;
			}
			if (!bPush)
			{
				processHitWall(Hit.Normal, Hit.Actor);
				// A handler that switched to falling ends the climb here, without setting the pawn
				// down; physWalking, when it is the caller, then starts the fall.
				if (bDeleteMe || Physics == PHYS_Falling)
					return;
			}
			// Slide along the wall, seen from above.
			Hit.Normal = Flat(Hit.Normal);
			// Saved because the next move overwrites Hit, and TwoWallAdjust needs both normals.
			const FVector FirstNormal = Hit.Normal;
			FVector Adjusted = (Delta - Hit.Normal * (Delta | Hit.Normal)) * (1.f - Hit.Time);
			if ((Adjusted | Delta) >= 0.f)
			{
				XLevel->MoveActor(this, Adjusted, Rotation, Hit);
				if (bDeleteMe)
					return;
				if (Hit.Time < 1.f)
				{
					processHitWall(Hit.Normal, Hit.Actor);
					if (bDeleteMe || Physics == PHYS_Falling)
						return;
					TwoWallAdjust(DesiredDir, Adjusted, Hit.Normal, FirstNormal, Hit.Time);
					XLevel->MoveActor(this, Adjusted, Rotation, Hit);
					if (bDeleteMe)
						return;
				}
			}
		}
		// Undoes the lift, so a climb ends on the step and a failed one back on the floor.
		if (bStepDown)
			XLevel->MoveActor(this, Up, Rotation, Hit);
		return;
	}
	unguard;
}

UBOOL APawn::CanCrouchWalk(const FVector& StartLocation, const FVector& EndLocation, AActor* HitActor)
{
	guard(APawn::CanCrouchWalk);
	if (!bCanCrouch || !XLevel)
		return 0;
	const DWORD Flags = (HitActor && !HitActor->bWorldGeometry) ? 0xdf : 0x86;
	// Lowers the centre so the feet stay level: a height of 80 crouching to 50 gives -30, and both
	// boxes end 80 below the standing centre.
	const FVector Offset(0, 0, CrouchHeight - CollisionHeight);
	const FVector Start = StartLocation + Offset;
	const FVector End = EndLocation + Offset;
	FCheckResult Hit(1.f);
	// A thin line first, since it can rule out the passage before the full crouched box is swept.
	XLevel->SingleLineCheck(Hit, this, End, Start, Flags | 0x200);
	if (Hit.Actor)
		return 0;
	FCheckResult Sweep(1.f);
	XLevel->SingleLineCheck(Sweep, this, End, Start, Flags, FVector(CrouchRadius, CrouchRadius, CrouchHeight));
	if (Sweep.Actor)
		return 0;
	// Success has a side effect: performPhysics crouches the walking pawn on its next tick and
	// counts this half second down before letting it rise.
	CrouchTimer = 0.5f;
	bWantsToCrouch = 1;
	bTimedCrouch = 1;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Velocity.
-----------------------------------------------------------------------------*/

void APawn::calcVelocity(FVector AccelDir, FLOAT DeltaTime, FLOAT MaxSpeed, FLOAT Friction, INT bFluid, INT bBrake,
                         INT bBuoyant)
{
	guard(APawn::calcVelocity);
	const FVector OldVelocity = Velocity;
	const UBOOL bSlow = bIsWalking || bIsCrouched;
	if (!bBrake || !Acceleration.IsZero())
	{
		const FLOAT Limit = bSlow ? WalkingSpeedFraction * AccelRate : AccelRate;
		if (Acceleration.SizeSquared() > Limit * Limit)
			Acceleration = AccelDir * Limit;
		// Turns the velocity toward AccelDir without adding speed. At (100,0,0) with AccelDir
		// (0,1,0) and DeltaTime * Friction 0.4 it becomes (60,40,0).
		Velocity = Velocity - (Velocity - AccelDir * Velocity.Size()) * (DeltaTime * Friction);
	}
	else
	{
		// Braking in slices of 0.03 s; a velocity that turned round or came
		// to rest adds nothing more, so the slices stop there (and never run
		// past 1000, whatever the time step).
		FVector Result(0, 0, 0);
		FLOAT Remaining = DeltaTime;
		for (INT Slice = 0; Remaining > 0.f && Slice < 1000; Slice++)
		{
			const FLOAT S = PhysMin(0.03f, Remaining);
			Remaining -= S;
			Velocity = Velocity - Velocity * (2.f * S * Friction);
			if ((Velocity | OldVelocity) <= 0.f)
				break;
			// Each slice adds its share of the time, so Result is the average velocity while
			// braking. From 400 with friction 5 over 0.06 s the slices give 280 and 196, and
			// Result is 238.
			Result += Velocity * (S / DeltaTime);
		}
		Velocity = Result;
		// Under 10 units a second the pawn stands still, which ends the long creep that friction
		// alone would leave.
		if ((Velocity | OldVelocity) < 0.f || Velocity.SizeSquared() < 100.f)
			Velocity = FVector(0, 0, 0);
	}

	Velocity = Velocity * (1.f - FLOAT(bFluid) * Friction * DeltaTime) + Acceleration * DeltaTime;
	if (!IsHumanControlled())
		MaxSpeed *= DesiredSpeedFraction;
	if (bBuoyant)
	{
		const FPhysicsVolumeFacts Vol(this);
		// Buoyancy equal to Mass cancels gravity; 75 against 100 leaves a quarter of it.
		if (Mass > 0.f)
			Velocity += Vol.Gravity * DeltaTime * (1.f - Buoyancy / Mass);
		else
		{
			// A mass of 0 from content drops the buoyancy term.
			appPhysicsWarnOnce(this, TEXT("Mass 0"));
			Velocity += Vol.Gravity * DeltaTime;
		}
	}
	if (!appPhysicsFinite(Velocity))
		Velocity = FVector(0, 0, 0);

	// Sent before the speed limit, so whatever a handler adds is still capped below. It may also
	// destroy the pawn, which physWalking tests after the call.
	APawnEvents::ModifyVelocity_Parms Parms{DeltaTime, OldVelocity};
	appSendActorEvent(this, ENGINE_ModifyVelocity, &Parms, 1);

	const FLOAT Limit = bSlow ? WalkingSpeedFraction * MaxSpeed : MaxSpeed;
	if (Velocity.SizeSquared() > Limit * Limit)
		Velocity = Velocity.SafeNormal() * PhysMax(Limit, 0.f);
	unguard;
}

/*-----------------------------------------------------------------------------
    Ledges.
-----------------------------------------------------------------------------*/

namespace
{
// Raises MayFall on the controller once per walking step.
void OfferMayFall(APawn* P, INT& bCheckedFall)
{
	if (!bCheckedFall && P->Controller)
	{
		bCheckedFall = 1;
		appSendActorEvent(P->Controller, ENGINE_MayFall, nullptr, 1);
	}
}
} // namespace

FVector APawn::CheckForLedges(FVector AccelDir, FVector Delta, FVector GravDir, INT& bCheckedFall, INT& bMustJump)
{
	guard(APawn::CheckForLedges);
	const FVector Extent(CollisionRadius, CollisionRadius, CollisionHeight);
	FCheckResult Hit(1.f);
	// Without a base, nothing within 4 units below means the pawn is already off the ground, so
	// the fall goes ahead without asking the controller.
	if (!Base)
	{
		XLevel->SingleLineCheck(Hit, this, Location + FVector(0, 0, -4), Location, 0x2df, Extent);
		if (!Hit.Actor)
		{
			bMustJump = 1;
			return Delta;
		}
	}
	const FVector Ahead = Location + Delta + AccelDir * CollisionRadius;
	Hit = FCheckResult(1.f);
	// The check returns nonzero for a clear line. Something in the way ahead is a wall, not a
	// ledge, so the move stands as it is.
	if (!XLevel->SingleLineCheck(Hit, this, Ahead, Location, 0x2df))
		return Delta;

	const FLOAT Reach = CollisionRadius + Delta.Size();
	const FLOAT Drop = CollisionHeight + 4.f + PhysMax(Reach, 35.f);
	Hit = FCheckResult(1.f);
	XLevel->SingleLineCheck(Hit, this, Ahead + GravDir * Drop, Ahead, 0xdf);
	const FVector ProbeStart = bCheckLedgeAhead ? Ahead : Location + Delta;
	if (Hit.Actor && Hit.Normal.Z >= 0.7f)
	{
		// How far below the floor may be: the slope over the reach.
		const FLOAT NZ = PhysMin(1.f, Hit.Normal.Z);
		// Tan is the slope's drop per unit of travel. A normal Z of 0.8 gives 0.75, so a reach of
		// 40 accepts a floor up to 30 units lower than CollisionHeight + 4.
		const FLOAT Tan = NZ > 0.f ? appSqrt(PhysMax(0.f, 1.f - NZ * NZ)) / NZ : 0.f;
		if (Hit.Time * Drop <= CollisionHeight + 4.f + PhysMin(35.f, Reach * Tan))
			return Delta;
	}
	Hit = FCheckResult(1.f);
	// A second look with the whole box, for floor that the single line missed, such as the far
	// side of a narrow gap.
	XLevel->SingleLineCheck(Hit, this, ProbeStart + GravDir * 39.f, ProbeStart, 0x2df, Extent);
	if (Hit.Actor && Hit.Normal.Z >= 0.7f)
		return Delta;

	if (Controller && Controller->StopAtLedge())
		return FVector(0, 0, 0);

	// The same step turned 90 degrees: (10,0,0) gives (0,10,0), then (0,-10,0). The first side
	// with a clear way and a walkable floor wins.
	const FVector Side = FVector(-Delta.Y, Delta.X, 0.f).SafeNormal() * Delta.Size();
	for (INT Sign = 1; Sign >= -1; Sign -= 2)
	{
		const FVector Try = Side * FLOAT(Sign);
		const FVector Spot = Location + Try;
		FCheckResult Line(1.f);
		if (!Try.IsZero() && XLevel->SingleLineCheck(Line, this, Spot, Location, 0x2df))
		{
			FCheckResult Floor(1.f);
			XLevel->SingleLineCheck(Floor, this, Spot + GravDir * 39.f, Spot, 0x2df, Extent);
			if (Floor.Actor && Floor.Normal.Z >= 0.7f)
				return Try;
		}
	}
	OfferMayFall(this, bCheckedFall);
	// Read after MayFall, so a handler that changes bCanJump decides whether the pawn goes over
	// the edge.
	bMustJump = bCanJump ? 1 : 0;
	return Delta;
	unguard;
}

/*-----------------------------------------------------------------------------
    Walking.
-----------------------------------------------------------------------------*/

void APawn::physWalking(FLOAT DeltaTime, INT Iterations)
{
	guard(APawn::physWalking);
	if (!Controller)
	{
		Velocity = FVector(0, 0, 0);
		Acceleration = FVector(0, 0, 0);
		return;
	}
	if (!XLevel)
		return;
	Velocity.Z = 0.f;
	Acceleration.Z = 0.f;
	const FVector AccelDir = Acceleration.SafeNormal();
	const FPhysicsVolumeFacts Vol(this);
	calcVelocity(AccelDir, DeltaTime, GroundSpeed, Vol.GroundFriction, 0, 1, 0);
	if (bDeleteMe)
		return;
	FVector DesiredMove = Velocity;
	// Weak currents move only players; other pawns need more than 100 units a second.
	if (!Vol.ZoneVelocity.IsZero() && (IsHumanControlled() || Vol.ZoneVelocity.SizeSquared() > 10000.f))
		DesiredMove += Vol.ZoneVelocity * (25.f * DeltaTime);
	DesiredMove.Z = 0.f;

	const FVector GravDir = appPhysicsGravDir(this);
	const FVector Down = GravDir * 37.f;
	bTeleportMoved = 0;
	const FVector OldFloor = Floor;
	const FVector OldLocation = Location;
	AActor* OldBase = Base;
	INT bCheckedFall = 0, bMustJump = 0;
	FLOAT RemainingTime = DeltaTime;
	FCheckResult Hit(1.f);

	while (RemainingTime > 0.f && Iterations < 8 && Controller)
	{
		Iterations++;
		const FLOAT TimeTick = RemainingTime > 0.05f ? PhysMin(0.05f, 0.5f * RemainingTime) : RemainingTime;
		RemainingTime -= TimeTick;
		FVector Delta = DesiredMove * TimeTick;
		const FVector SubStart = Location;
		AActor* BlockingActor = nullptr;
		FVector BlockingNormal(0, 0, 1);

		if (PhysAbs(Delta.X) < 0.0001f && PhysAbs(Delta.Y) < 0.0001f && PhysAbs(Delta.Z) < 0.0001f)
			RemainingTime = 0.f;
		else
		{
			if (Controller->WantsLedgeCheck())
			{
				Delta = CheckForLedges(AccelDir, Delta, GravDir, bCheckedFall, bMustJump);
				if (bDeleteMe)
					return;
				if (Controller && Controller->MoveTimer == -1.f)
					RemainingTime = 0.f;
			}
			// On a slope, a move into the floor is treated as blocked at once, so stepUp gets the
			// full Delta.
			if (Floor.Z < 0.98f && (Floor | Delta) < 0.f)
				Hit.Time = 0.f;
			else
			{
				Hit = FCheckResult(1.f);
				XLevel->MoveActor(this, Delta, Rotation, Hit);
			}
			if (bDeleteMe)
				return;
			if (Hit.Time < 1.f)
			{
				stepUp(GravDir, Delta.SafeNormal(), Delta * (1.f - Hit.Time), Hit);
				if (bDeleteMe)
					return;
				if (Physics == PHYS_Falling)
				{
					const FLOAT DeltaSize = Delta.Size();
					const FLOAT Moved2D = (Location - SubStart).Size2D();
					// Gives back the time the pawn did not use: 5 units covered of 20 in a 0.05 s
					// slice returns 0.0375 s to the fall.
					if (DeltaSize > 0.f)
						RemainingTime += TimeTick * (1.f - PhysMin(1.f, Moved2D / DeltaSize));
					appSendActorEvent(this, NAME_Falling, nullptr, 1);
					if (bDeleteMe)
						return;
					if (Physics == PHYS_Flying)
					{
						Velocity = FVector(0, 0, AirSpeed);
						Acceleration = FVector(0, 0, AccelRate);
					}
					startNewPhysics(RemainingTime, Iterations);
					return;
				}
				if (Hit.Time < 1.f)
				{
					// stepUp ended on a contact, often the ground it set the pawn down on; it
					// serves as the floor below instead of a new sweep.
					BlockingActor = Hit.Actor;
					BlockingNormal = Hit.Normal;
				}
			}
		}
		if (Physics == PHYS_Swimming)
		{
			startSwimming(OldLocation, Velocity, TimeTick, RemainingTime, Iterations);
			return;
		}
		if (Physics != PHYS_Walking || !Controller)
		{
			startNewPhysics(RemainingTime, Iterations);
			return;
		}

		// The floor: first out of a sunk position, then a probe 37 down.
		FCheckResult Sunk(1.f);
		// Zero means the line from the centre to the feet is blocked. The flat box then finds how
		// deep: a height of 80 and Box.Time 0.9 lifts the pawn by 10.
		if (!XLevel->SingleLineCheck(Sunk, this, Location + FVector(0, 0, -CollisionHeight), Location, 0x204))
		{
			FCheckResult Box(1.f);
			XLevel->SingleLineCheck(Box, this, Location + FVector(0, 0, -CollisionHeight), Location, 0xdf,
			                        FVector(CollisionRadius, CollisionRadius, 2.f));
			FCheckResult Lift(1.f);
			XLevel->MoveActor(this, FVector(0, 0, CollisionHeight * (1.f - Box.Time) + 2.f), Rotation, Lift);
			if (bDeleteMe)
				return;
		}
		FLOAT FloorDist;
		if (BlockingActor)
		{
			Hit = FCheckResult(0.1f);
			Hit.Actor = BlockingActor;
			Hit.Normal = BlockingNormal;
			// This lies within the 1.9 to 2.4 band, so on an unchanged base the pawn is neither
			// snapped down nor lifted.
			FloorDist = 2.4f;
		}
		else
		{
			Hit = FCheckResult(1.f);
			XLevel->SingleLineCheck(Hit, this, Location + Down, Location, 0xdf,
			                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
			FloorDist = Hit.Time * 37.f;
		}
		Floor = Hit.Normal;
		const FVector N = Hit.Normal;
		if (Hit.Actor && N.Z < 0.7f && !Delta.IsZero() && (Delta | N) < 0.f)
		{
			FCheckResult Slide(1.f);
			// Straight down projected onto the slope, 35 long before the projection. A normal of
			// (0.8,0,0.6) gives (16.8,0,-22.4).
			XLevel->MoveActor(this, FVector(N.X * N.Z, N.Y * N.Z, N.Z * N.Z - 1.f) * 35.f, Rotation, Slide);
			if (bDeleteMe)
				return;
			if (Slide.Actor != Base && Physics == PHYS_Walking)
				SetBase(Slide.Actor, Slide.Normal, 1);
		}
		else if (Hit.Actor)
		{
			if (Hit.Actor != Base || FloorDist > 2.4f)
			{
				FCheckResult Snap(1.f);
				XLevel->MoveActor(this, Down, Rotation, Snap);
				if (bDeleteMe)
					return;
				if (Snap.Actor != Base && Physics == PHYS_Walking)
					SetBase(Snap.Actor, Snap.Normal, 1);
				if (Snap.Actor)
				{
					Hit = Snap;
					Floor = Snap.Normal;
				}
			}
			else if (FloorDist < 1.9f)
			{
				FCheckResult Lift(1.f);
				// Restores a gap of 2.15: a distance of 1.5 lifts the pawn by 0.65.
				XLevel->MoveActor(this, FVector(0, 0, 2.15f - FloorDist), Rotation, Lift);
				Hit.Time = 0.f;
			}
		}
		if (bDeleteMe)
			return;
		if (Physics == PHYS_Swimming)
		{
			startSwimming(OldLocation, Velocity, TimeTick, RemainingTime, Iterations);
			return;
		}

		if (!bMustJump && Hit.Time < 1.f && Hit.Normal.Z >= 0.7f)
		{
			const FLOAT NZ = Hit.Normal.Z;
			// With a normal Z of 0.8, friction 4 gives 3.2 and slides, friction 8 gives 6.4 and
			// holds.
			if (NZ < 0.99f && NZ * Vol.GroundFriction < 3.3f)
			{
				// Too steep for this friction: slide down along the floor.
				const FVector SlideBy = Vol.Gravity * (DeltaTime * DeltaTime / (2.f * PhysMax(Vol.GroundFriction, 0.5f)));
				const FVector Along = SlideBy - Hit.Normal * (SlideBy | Hit.Normal);
				if ((Along | SlideBy) >= 0.f && appPhysicsFinite(Along))
				{
					FCheckResult SlideHit(1.f);
					XLevel->MoveActor(this, Along, Rotation, SlideHit);
					if (bDeleteMe)
						return;
					if (Physics == PHYS_Swimming)
					{
						startSwimming(OldLocation, Velocity, TimeTick, RemainingTime, Iterations);
						return;
					}
				}
			}
			continue;
		}

		// No walkable floor.
		if (!bMustJump && bCanJump && !bCheckedFall)
			OfferMayFall(this, bCheckedFall);
		if (bDeleteMe)
			return;
		// A pawn that may not leave the ledge is put back where the whole call began, not just
		// this slice.
		if (!bTeleportMoved && !bMustJump && (!bCanJump || (!bCanWalkOffLedges && (bIsWalking || bIsCrouched))))
		{
			Velocity = FVector(0, 0, 0);
			Acceleration = FVector(0, 0, 0);
			XLevel->FarMoveActor(this, OldLocation, 0, 0, 0);
			if (bDeleteMe)
				return;
			// Only a base that is world geometry, static or unable to move is taken up again with
			// the old floor normal.
			if (OldBase && (OldBase->bWorldGeometry || OldBase->bStatic || !OldBase->bCanMove))
				SetBase(OldBase, OldFloor, 1);
			if (Controller)
				Controller->MoveTimer = -1.f;
			return;
		}
		if (Delta.IsZero())
			RemainingTime = 0.f;
		else
		{
			const FLOAT Moved2D = (Location - SubStart).Size2D();
			RemainingTime += TimeTick * (1.f - PhysMin(1.f, Moved2D / Delta.Size()));
		}
		Velocity.Z = 0.f;
		appSendActorEvent(this, NAME_Falling, nullptr, 1);
		if (bDeleteMe)
			return;
		// The event may have chosen another mode; only a pawn still walking is made to fall. The
		// leftover time then goes to whichever mode is set.
		if (Physics == PHYS_Walking)
			setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
		startNewPhysics(RemainingTime, Iterations);
		return;
	}

	// Speed is what was really covered, so a pawn held by a wall slows down. Teleports and pushed
	// decorations are left out.
	if (!bTeleportMoved && !bNoVelocityUpdate)
		Velocity = (Location - OldLocation) / DeltaTime;
	bNoVelocityUpdate = 0;
	Velocity.Z = 0.f;
	unguard;
}
