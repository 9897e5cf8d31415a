// Pawns on surfaces that are not floors: climbing a ladder volume, and the
// spider's walk on any surface, whose Floor normal is its "up".
#include "ZrPhysicsHelpers.h"

#include <cmath>

namespace
{
// The restarts SpiderstepUp makes at most for one move.
const INT MAX_SPIDER_RESTARTS = 8;

// Off a ladder: swimming in water, else walking.
void LeaveLadder(APawn* P)
{
	P->setPhysics(appPhysicsInWater(P) ? PHYS_Swimming : PHYS_Walking, nullptr, FVector(0, 0, 1));
}
} // namespace

/*-----------------------------------------------------------------------------
    Ladders.
-----------------------------------------------------------------------------*/

void APawn::physLadder(FLOAT DeltaTime, INT Iterations)
{
	guard(APawn::physLadder);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime))
		return;
	Iterations++;
	FLOAT RemainingTime = DeltaTime;
	Velocity = FVector(0, 0, 0);
	// Kept apart from OnLadder, which the moves below can clear; the way out still needs this
	// ladder's directions.
	ALadderVolume* Ladder = OnLadder;

	if (Ladder && Controller && !Acceleration.IsZero())
	{
		const FVector Facing = Ladder->LadderFacing;
		// Pushing into the wall counts as climbing, just as pushing along ClimbDirection does.
		// With the facing (1,0,0) and the climb (0,0,1), an acceleration of (300,0,0) goes up and
		// (-300,0,0) down.
		const UBOOL bClimbUp = (Acceleration | (Facing + Ladder->ClimbDirection)) > 0.f;
		FCheckResult Hit(1.f);

		// Walking onto the ladder first, when it has a wall.
		if (!Ladder->bNoLadderWall && bClimbUp)
		{
			Velocity = Facing * GroundSpeed;
			appPhysicsMoveBy(this, Velocity * DeltaTime, Hit);
			if (bDeleteMe)
				return;
			// Only the time the wall cut off is left for climbing: 0.05 s with Hit.Time 0.2 leaves
			// 0.04 s. An unblocked approach uses up the whole step.
			RemainingTime = DeltaTime * (1.f - Hit.Time);
			if (!OnLadder)
			{
				LeaveLadder(this);
				startNewPhysics(RemainingTime, Iterations);
				return;
			}
			if (RemainingTime == 0.f)
				return;
		}

		// Climbing.
		Velocity = Ladder->ClimbDirection * (bClimbUp ? LadderSpeed : -LadderSpeed);
		const FVector Delta = Velocity * RemainingTime;
		appPhysicsMoveBy(this, Delta, Hit);
		if (bDeleteMe)
			return;
		RemainingTime *= 1.f - Hit.Time;

		if (!OnLadder)
		{
			// Leaving along gravity means the bottom, where the pawn drops; otherwise it came out
			// at the top.
			if ((Delta | FPhysicsVolumeFacts(this).Gravity) > 0.f)
			{
				setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
				return;
			}
			// Out of the top: up, over the edge, down again, onto the ledge.
			const FVector Up = appPhysicsDirection(Delta) * (1.1f * CollisionHeight);
			// If nothing blocks them, these four moves cancel in height, Delta included, and add
			// up to 3 units along Facing; the ledge can stop the third one early and leave the
			// pawn standing on it.
			appPhysicsMoveBy(this, Up, Hit);
			appPhysicsMoveBy(this, Facing * (0.5f * CollisionRadius), Hit);
			appPhysicsMoveBy(this, -(Up + Delta), Hit);
			appPhysicsMoveBy(this, Facing * (3.f - 0.5f * CollisionRadius), Hit);
			if (bDeleteMe)
				return;
			Velocity = FVector(0, 0, 0);
			LeaveLadder(this);
			startNewPhysics(RemainingTime, Iterations);
			return;
		}

		if (Hit.Time < 1.f && Hit.Actor && Hit.Actor->bWorldGeometry)
		{
			// The climb met the world: step along the ladder's facing.
			const FVector OldLocation = Location;
			const FVector Step = Facing * (GroundSpeed * RemainingTime * (bClimbUp ? 1.f : -1.f));
			appPhysicsMoveBy(this, Step, Hit);
			if (Hit.Time < 1.f && !bDeleteMe)
				stepUp(appPhysicsGravDir(this), appPhysicsDirection(Step), Step, Hit);
			if (bDeleteMe)
				return;
			// stepUp reports wall hits, and a handler may change the physics mode; a pawn still on
			// the ladder goes back to climbing.
			if (OnLadder && Physics != PHYS_Ladder)
				setPhysics(PHYS_Ladder, nullptr, FVector(0, 0, 1));
			if (RemainingTime > 0.f)
				Velocity = (Location - OldLocation) / RemainingTime;
		}
		else if (!Ladder->bNoLadderWall && !bClimbUp)
		{
			// Climbing down: keep against the ladder unless a floor is near.
			appPhysicsMoveBy(this, Ladder->ClimbDirection * -35.f, Hit);
			// The downward move doubles as a floor probe, and this distance takes the pawn back
			// up. A floor met at Hit.Time 0.4 gives 14 units down, 14 up and no push to the wall.
			const FLOAT Dist = Hit.Time * 35.f;
			if (Hit.Time == 1.f)
				appPhysicsMoveBy(this, Facing * (DeltaTime * GroundSpeed), Hit);
			appPhysicsMoveBy(this, Ladder->ClimbDirection * Dist, Hit);
			if (bDeleteMe)
				return;
			if (!OnLadder)
				LeaveLadder(this);
		}
	}
	if (!Controller && !bDeleteMe)
		setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	unguard;
}

/*-----------------------------------------------------------------------------
    Spider walking.
-----------------------------------------------------------------------------*/

UBOOL APawn::checkFloor(FVector Dir, FCheckResult& Hit)
{
	guard(APawn::checkFloor);
	if (!XLevel)
		return 0;
	Hit = FCheckResult(1.f);
	// Dir is the candidate up, so the pawn's box is swept 35 units the other way. A hit also
	// attaches the pawn through SetBase, so findNewFloor need not do it.
	XLevel->SingleLineCheck(Hit, nullptr, Location - Dir * 35.f, Location, 0x86,
	                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
	if (Hit.Time < 1.f)
	{
		SetBase(Hit.Actor, Hit.Normal, 1);
		return 1;
	}
	return 0;
	unguard;
}

UBOOL APawn::findNewFloor(FVector OldLocation, FLOAT DeltaTime, FLOAT RemainingTime, INT Iterations)
{
	guard(APawn::findNewFloor);
	// The order decides when several surfaces are near: the ground first, then the four sides, the
	// ceiling last.
	static const FVector Dirs[] = {FVector(0, 0, 1),  FVector(0, 1, 0),  FVector(0, -1, 0),
	                               FVector(1, 0, 0),  FVector(-1, 0, 0), FVector(0, 0, -1)};
	FCheckResult Hit(1.f);
	for (const FVector& Dir : Dirs)
	{
		if (checkFloor(Dir, Hit))
			return 1;
		if (bDeleteMe)
			return 0;
	}
	appSendActorEvent(this, ENGINE_Falling, nullptr, 1);
	if (bDeleteMe)
		return 0;
	// The Falling event may have picked another mode, so only a pawn still in spider mode is
	// switched.
	if (Physics == PHYS_Spider)
		setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
	if (Physics == PHYS_Falling)
	{
		const FLOAT VelZ = Velocity.Z;
		// Average velocity over the time already used, with the vertical part kept from before.
		// The comparison also keeps the divisor above zero when both times are equal, as in
		// physSpider's calls.
		if (!bTeleportMoved && RemainingTime < DeltaTime)
			Velocity = (Location - OldLocation) / (DeltaTime - RemainingTime);
		Velocity.Z = VelZ;
		if (RemainingTime > 0.005f)
			physFalling(RemainingTime, Iterations);
	}
	return 0;
	unguard;
}

void APawn::SpiderstepUp(FVector DesiredDir, FVector Delta, FCheckResult& Hit)
{
	guard(APawn::SpiderstepUp);
	if (!XLevel)
		return;
	// A hit that stops the move after a good part of it starts the climb
	// over, at most MAX_SPIDER_RESTARTS times; a move that is not a number
	// is refused.
	for (INT Restart = 0; Restart <= MAX_SPIDER_RESTARTS; Restart++)
	{
		if (!appPhysicsFinite(Delta) || !appPhysicsFinite(Floor))
			return;
		FVector Down = Floor * -35.f;
		// A surface within about 84 degrees of Floor is taken as the new floor at once; a steeper
		// one is tried by first lifting the pawn 35 units off Floor.
		if ((Floor | Hit.Normal) >= 0.1f)
		{
			Floor = Hit.Normal;
			Down = Floor * -35.f;
			appPhysicsMoveBy(this, Delta + FVector(0, 0, Delta.Size() * Hit.Normal.Z), Hit);
		}
		else
		{
			appPhysicsMoveBy(this, Floor * 35.f, Hit);
			appPhysicsMoveBy(this, Delta, Hit);
		}
		if (bDeleteMe)
			return;
		if (Hit.Time < 1.f)
		{
			// Hit.Time times the squared length must pass 144: half of a 20-unit move gives 200
			// and restarts, half of a 15-unit move gives 112.5 and turns onto the surface instead.
			if ((Floor | Hit.Normal) < 0.1f && Hit.Time * Delta.SizeSquared() > 144.f &&
			    Restart < MAX_SPIDER_RESTARTS)
			{
				appPhysicsMoveBy(this, Down, Hit);
				if (bDeleteMe)
					return;
				Delta = Delta * (1.f - Hit.Time);
				continue;
			}
			// Turn onto the hit surface.
			const FVector OldFloor = Floor;
			Floor = Hit.Normal;
			Down = Floor * -35.f;
			const FVector Flat = appPhysicsDirection(FVector(Hit.Normal.X, Hit.Normal.Y, 0.f));
			Hit.Normal = Flat;
			FVector Hinge = Floor ^ OldFloor;
			if (Hinge.SizeSquared() >= 1e-8f)
				Hinge = Hinge.SafeNormal();
			FVector Side = Hinge ^ OldFloor;
			if (Side.SizeSquared() >= 1e-8f)
				Side = Side.SafeNormal();
			// Swings the move around the edge shared by both surfaces. From the floor (0,0,1) onto
			// a wall with normal (-1,0,0), a Delta of (10,0,0) becomes (0,0,10), straight up the
			// wall.
			FVector NewDelta = (Hinge ^ Floor) * (Side | Delta) + Hinge * (Hinge | Delta) + Floor * (OldFloor | Delta);
			if ((NewDelta | Delta) >= 0.f)
			{
				appPhysicsMoveBy(this, NewDelta, Hit);
				if (bDeleteMe)
					return;
				if (Hit.Time < 1.f)
				{
					processHitWall(Hit.Normal, Hit.Actor);
					if (bDeleteMe || Physics == PHYS_Falling)
						return;
					TwoWallAdjust(DesiredDir, NewDelta, Hit.Normal, Flat, Hit.Time);
					appPhysicsMoveBy(this, NewDelta, Hit);
					if (bDeleteMe)
						return;
				}
			}
		}
		appPhysicsMoveBy(this, Down, Hit);
		return;
	}
	unguard;
}

void APawn::physSpider(FLOAT DeltaTime, INT Iterations)
{
	guard(APawn::physSpider);
	if (!XLevel || !appPhysicsTimeStepOk(DeltaTime) || !Controller)
		return;
	// findNewFloor may already have started the fall for this step, so a failure ends the tick
	// here.
	if (Floor.IsNearlyZero() && !findNewFloor(Location, DeltaTime, DeltaTime, Iterations))
		return;
	const FPhysicsVolumeFacts Vol(this);

	const FLOAT Friction = Vol.GroundFriction;
	if (Acceleration.IsZero())
	{
		const FVector OldVel = Velocity;
		Velocity = Velocity - Velocity * (2.f * DeltaTime * Friction);
		// Strong friction over a long step would reverse the velocity: friction 8 at 0.1 s gives a
		// factor of -0.6, which is turned into a full stop.
		if ((OldVel | Velocity) < 0.f)
			Velocity = FVector(0, 0, 0);
	}
	else
	{
		const FVector AccelDir = appPhysicsDirection(Acceleration);
		const FLOAT VelSize = Velocity.Size();
		if (Acceleration.SizeSquared() > AccelRate * AccelRate)
			Acceleration = AccelDir * AccelRate;
		Velocity = Velocity - (Velocity - AccelDir * VelSize) * (DeltaTime * Friction);
	}
	Iterations++;
	Velocity += Acceleration * DeltaTime;
	// Takes out the part along Floor, so the spider moves within the surface whatever its tilt.
	Velocity -= Floor * (Floor | Velocity);
	const FLOAT MaxSpeed = GroundSpeed * DesiredSpeedFraction;
	if (Velocity.SizeSquared() > MaxSpeed * MaxSpeed)
		Velocity = appPhysicsDirection(Velocity) * PhysMax(MaxSpeed, 0.f);

	const FVector OldLocation = Location;
	bTeleportMoved = 0;
	FLOAT RemainingTime = DeltaTime;
	const UBOOL bHuman = IsHumanControlled();
	while (RemainingTime > 0.f && Iterations < 8)
	{
		Iterations++;
		FLOAT TimeTick = RemainingTime;
		if (RemainingTime > 0.05f)
		{
			const FLOAT StepSq = Velocity.SizeSquared() * RemainingTime * RemainingTime;
			// A player's step above 0.05 s is always cut, others only when the move is longer than
			// the smaller of the collision radius and 35 units. 0.2 s gives a slice of 0.05, 0.08
			// s one of 0.04.
			if (bHuman || StepSq > PhysMin(CollisionRadius * CollisionRadius, 1225.f))
				TimeTick = PhysMin(0.05f, 0.5f * RemainingTime);
		}
		RemainingTime -= TimeTick;
		const FVector Delta = Velocity * TimeTick;
		FCheckResult Hit(1.f);

		UBOOL bCheckFloor = 1;
		if (Delta.IsNearlyZero())
		{
			RemainingTime = 0.f;
			const FVector Start = Location - Floor * CollisionHeight;
			XLevel->SingleLineCheck(Hit, this, Start - Floor * 20.f, Start, 0x86);
			const FLOAT Dist = Hit.Time * 20.f;
			if (Hit.Actor && Hit.Actor == Base && Dist >= 4.1f && Dist <= 4.6f)
				bCheckFloor = 0;
		}
		else
		{
			appPhysicsMoveBy(this, Delta, Hit);
			if (bDeleteMe)
				return;
			if (Hit.Time < 1.f)
				SpiderstepUp(appPhysicsDirection(Delta), Delta * (1.f - Hit.Time), Hit);
			if (bDeleteMe)
				return;
			if (Physics == PHYS_Swimming)
			{
				startSwimming(OldLocation, Velocity, TimeTick, RemainingTime, Iterations);
				return;
			}
		}
		if (!bCheckFloor)
			continue;

		XLevel->SingleLineCheck(Hit, this, Location - Floor * 37.f, Location, 0xdf,
		                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
		if (Hit.Time >= 1.f)
		{
			appPhysicsMoveBy(this, Floor * -8.f, Hit);
			if (bDeleteMe || !findNewFloor(Location, DeltaTime, DeltaTime, Iterations))
				return;
		}
		else
		{
			Floor = Hit.Normal;
			appPhysicsMoveBy(this, Floor * -37.f, Hit);
			if (bDeleteMe)
				return;
			if (Hit.Actor != Base)
				SetBase(Hit.Actor, Hit.Normal, 1);
		}
	}
	// The velocity is what the pawn really covered, walls and climbs included; after a teleport
	// that distance would be meaningless.
	if (!bTeleportMoved)
		Velocity = (Location - OldLocation) / DeltaTime;
	unguard;
}
