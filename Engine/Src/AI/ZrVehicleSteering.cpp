// Vehicle AI: a controller drives a rigid-body vehicle through its three
// inputs (SteerInput, ThrottleInput, VerticalInput) instead of its
// acceleration; the stuck detector, the longer move budget, the stall rule
// and the replication announcements.
#include <cmath>

#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrPrimitive.h"
#include "ZrTraceFlags.h"

// Carries the wheel scale from PreNetReceive to PostNetReceive. All vehicles share this one
// variable, so the two calls for one vehicle must not be interleaved with those for another.
FLOAT GSavedWheelsScale = 0.f;

namespace
{
FLOAT Lesser(FLOAT A, FLOAT B)
{
	// If either value is not a number the comparison fails and B is returned; Greater behaves the
	// same way.
	return A <= B ? A : B;
}
FLOAT Greater(FLOAT A, FLOAT B)
{
	return A >= B ? A : B;
}

FLOAT NowOf(const AActor* A)
{
	return A->Level ? A->Level->TimeSeconds : 0.f;
}

// The forward axis of the vehicle's rotation.
FVector ForwardOf(const FRotator& R)
{
	return R.Vector();
}

// Whether a zero-extent line from Start to End hits anything under Flags.
UBOOL LineHits(AActor* Source, const FVector& End, const FVector& Start, DWORD Flags, FCheckResult* Out = nullptr)
{
	if (!Source->XLevel)
		return 0;
	FCheckResult Hit(1.f);
	const UBOOL bClear = Source->XLevel->SingleLineCheck(Hit, Source, End, Start, Flags);
	// Out is filled whether or not something was hit, but stays untouched when the source has no
	// level.
	if (Out)
		*Out = Hit;
	return !bClear && Hit.Actor;
}
} // namespace

void AVehicle::setMoveTimer(FVector MoveDir)
{
	// The extra time is added after the base call, on top of the budget that it leaves: 2 seconds,
	// or 4 when the move starts against the vehicle's facing. A budget of 3 becomes 5 or 7.
	guard(AVehicle::setMoveTimer);
	if (!Controller)
		return;
	APawn::setMoveTimer(MoveDir);
	Controller->MoveTimer += 2.f;
	if ((MoveDir | ForwardOf(Rotation)) < 0.f)
		Controller->MoveTimer += 2.f;
	unguard;
}

UBOOL AVehicle::moveToward(const FVector& Dest, AActor* GoalActor)
{
	// Returns 1 when the move is done. It first adjusts the destination to the path, then tests
	// arrival, sets VerticalInput, lets SteerVehicle set the other two inputs, and finally trims
	// the throttle. Vehicles without rigid-body physics use only the first stage and leave the
	// rest to APawn.
	guard(AVehicle::moveToward);
	if (!Controller)
		return 0;
	const FLOAT Now = NowOf(this);
	FVector D = Dest;
	UBOOL bFlyingPath = 0;

	UReachSpec* Path = Controller->CurrentPath;
	if (GoalActor && Path)
	{
		ANavigationPoint* S = Path->Start;
		const UBOOL bGoalFlying = GoalActor->IsA(AFlyingPathNode::StaticClass());
		const UBOOL bStartFlying = S && S->IsA(AFlyingPathNode::StaticClass());
		if (bGoalFlying && !bStartFlying)
		{
			// Already under a flying node and inside its radius: aim straight up from the present
			// position, with no sideways part.
			const FVector Delta = GoalActor->Location - Location;
			if (Delta.Z > GoalActor->CollisionHeight &&
			    Delta.X * Delta.X + Delta.Y * Delta.Y < GoalActor->CollisionRadius * GoalActor->CollisionRadius)
				D = FVector(Location.X, Location.Y, GoalActor->Location.Z);
		}
		else if (!bGoalFlying && bStartFlying)
		{
			bFlyingPath = 1;
			// Leaving a flying node for a ground goal below it that is off to the side by more
			// than the goal's radius and at least 200 units. Once the vehicle is lower than the
			// node, the target height follows it at 0.7 of its collision height below, so it comes
			// down gradually while moving across.
			const FVector Delta = S->Location - Dest;
			const FLOAT H2 = Delta.X * Delta.X + Delta.Y * Delta.Y;
			if (Delta.Z > S->CollisionHeight && H2 < S->CollisionRadius * S->CollisionRadius &&
			    H2 > Greater(GoalActor->CollisionRadius * GoalActor->CollisionRadius, 40000.f) && Location.Z < S->Location.Z)
				D.Z = Location.Z - 0.7f * CollisionHeight;
		}
		else if (!bGoalFlying && !bStartFlying && Controller->NextRoutePath && Controller->NextRoutePath->Start &&
		         Controller->NextRoutePath->End)
		{
			UReachSpec* N = Controller->NextRoutePath;
			ANavigationPoint* A = N->Start;
			ANavigationPoint* B = N->End;
			FVector PD = B->Location - A->Location;
			// True while the vehicle is between the two ends of the next path, measured along it.
			// With the ends at 0 and 1000, a vehicle at 300 qualifies and one at -50 does not.
			if (((Location - A->Location) | PD) > 0.f && ((Location - B->Location) | PD) < 0.f)
			{
				PD = PD.SafeNormal();
				// Proj is the nearest point on the next path's line. Being within the path's
				// radius of it allows skipping ahead; a vehicle less than 400 units above may also
				// do so if its box can sweep down to Proj unhindered.
				const FVector Proj = A->Location + PD * ((Location - A->Location) | PD);
				const FVector Off = Location - Proj;
				const FLOAT R2 = FLOAT(INT(int64_t(N->CollisionRadius) * N->CollisionRadius));
				UBOOL bShortcut = Off.SizeSquared() < R2;
				if (!bShortcut && Off.Z > 0.f && Off.Z < 400.f && Now - LastObstacleCheckTime > 0.2f &&
				    Off.X * Off.X + Off.Y * Off.Y < R2 && XLevel)
				{
					FCheckResult Hit(1.f);
					bShortcut = XLevel->SingleLineCheck(Hit, this, Proj, Location, 0x86,
					                                    FVector(CollisionRadius, CollisionRadius, CollisionHeight)) ||
					            !Hit.Actor;
				}
				if (bShortcut)
				{
					// Focus is compared before MoveTarget changes, so a vehicle that looked at its
					// move target goes on doing so, while another focus is left alone.
					if (Controller->Focus == Controller->MoveTarget)
						Controller->Focus = B;
					Controller->MoveTarget = B;
					D = B->Location;
					Controller->CurrentPath = N;
					Controller->NextRoutePath = nullptr;
				}
			}
		}
	}

	if (Physics != PHYS_Karma)
		return APawn::moveToward(D, GoalActor);

	// Coasting without throttle counts as moving, so IsStuck does not take a vehicle that is meant
	// to stand still for a stuck one. The speed limit is 100.
	if (ThrottleInput == 0.f || Velocity.SizeSquared() > 10000.f)
		LastMovingTime = Now;
	// Lets SteerVehicle and rotateToward recognise, by comparing with the current time, that a
	// move is driving the vehicle in this tick.
	LastMoveTowardTime = Now;

	const FVector Delta = D - Location;
	const FVector Flat(Delta.X, Delta.Y, 0.f);
	const FLOAT Dist2D = Flat.Size();
	const FLOAT Dz = Delta.Z;

	if (ReachedDestination(Delta, GoalActor))
	{
		ThrottleInput = 0.f;
		if (ANavigationPoint* Nav = Cast<ANavigationPoint>(GoalActor))
			SetAnchor(Nav);
		else if (bHopsObstacles && GoalActor && GoalActor->GetAPawn() && GoalActor == Controller->Enemy)
			VerticalInput = -1.f;
		return 1;
	}
	// Within its own radius sideways, a bare point counts as reached at any height. A goal actor
	// does so only when it is more than the collision height plus 70 above and the line to it is
	// blocked.
	if (Dist2D < CollisionRadius)
	{
		if (!GoalActor)
			return 1;
		if (Dz > CollisionHeight + 70.f && LineHits(this, D, Location, 0x86))
			return 1;
	}

	if (bCanFly)
	{
		// With a collision height of 100, the vehicle climbs unless the target is at least 70
		// below, and the descent rules start beyond 100 below. The band between is handled by the
		// last two branches, which work from vertical speed.
		if (Dz > -0.7f * CollisionHeight)
		{
			VerticalInput = 1.f;
			ANavigationPoint* Nav = Cast<ANavigationPoint>(GoalActor);
			if (bFlyingPath && Dist2D < 800.f && Nav && Nav->bMustBeReachable)
				return 1;
		}
		else if (Dz < -CollisionHeight)
		{
			// Goes down only when the target is very far below or the way is steep; otherwise it
			// flies on level to get closer first.
			if (Dz < -6.f * CollisionHeight || Dist2D < Greater(std::fabs(Dz), 400.f))
				VerticalInput = -1.f;
			if (bFlyingPath)
			{
				// Brakes a fall that is too fast for the height left: 2000 above the target the
				// limit is 1000 down, and from 1600 or less it stays at 800.
				if (Velocity.Z < Lesser(0.5f * Dz, -800.f))
					VerticalInput = 1.f;
				else if (Dist2D > Greater(std::fabs(Dz), 300.f))
					VerticalInput = 1.f;
			}
		}
		else if (bFlyingPath && Dz < 0.f)
			VerticalInput = Velocity.Z < Lesser(Dz, -200.f) ? 1.f : -1.f;
		else if (!bFlyingPath)
			VerticalInput = Velocity.Z < -100.f ? 1.f : (Velocity.Z > 800.f ? -1.f : 0.f);
	}
	else if (!bHopsObstacles)
		VerticalInput = 0.f;
	else if (Now - LastObstacleCheckTime > 0.2f)
	{
		LastObstacleCheckTime = Now;
		// Straight above or below the destination there is no way ahead to
		// probe: no probe this tick.
		if (VerticalInput == 0.f && Dist2D > 0.f)
		{
			FCheckResult Hit(1.f);
			// Scales the flat way to a probe of 500 units: (600, 800) is 1000 long, so the factor
			// 0.5 gives (300, 400). The test for Dist2D above zero keeps this division valid.
			if (LineHits(this, Location + Flat * (500.f / Dist2D), Location, 0x87, &Hit))
			{
				AActor* H = Hit.Actor;
				if (H->bWorldGeometry)
				{
					if (Dist2D > 300.f)
						VerticalInput = 1.f;
				}
				else if (APawn* HP = H->GetAPawn())
				{
					// Any vehicle in the way is hopped over, but a pawn on foot only if it is on
					// the same team.
					if (H->IsA(AVehicle::StaticClass()) ||
					    (PlayerReplicationInfo && PlayerReplicationInfo->Team && HP->PlayerReplicationInfo &&
					     HP->PlayerReplicationInfo->Team == PlayerReplicationInfo->Team))
						VerticalInput = 1.f;
				}
			}
		}
	}

	// Must run before the throttle is trimmed below, since it sets ThrottleInput anew.
	SteerVehicle(Flat);

	if (Controller->MoveTarget && Controller->MoveTarget->GetAPawn())
		return Dist2D < CollisionRadius + Controller->MoveTarget->CollisionRadius + 0.8f * MeleeReach;

	if (IsStuck())
		Controller->MoveTimer = -1.f;
	const FLOAT Speed = Velocity.Size();
	// Eases off near the target: at speed 1000 and 300 units to go the factor is 0.6, and from 500
	// units on it is 1. Skipped at rest to avoid dividing by zero.
	if (Speed != 0.f)
		ThrottleInput *= Lesser(1.f, 2.f * Dist2D / Speed);
	return 0;
	unguard;
}

void AVehicle::SteerVehicle(FVector Direction)
{
	// Turns a wanted direction into steering and throttle. The length of Direction matters as the
	// distance to go: moveToward passes the real offset, while rotateToward passes a unit vector,
	// which the distance limits for reversing below then exclude.
	guard(AVehicle::SteerVehicle);
	const FLOAT Now = NowOf(this);
	const FVector Side = FVector(Direction.Y, -Direction.X, 0.f).SafeNormal();
	Direction.Z = 0.f;
	if (bFacesLookDirection && LastMoveTowardTime == Now)
	{
		// Lat is the part of the velocity across the wanted way. Above 100 it is subtracted so
		// that the vehicle leans against its drift; above 400 the correction is capped at the
		// length of Direction, giving at most 45 degrees.
		const FVector Lat = Side * (Velocity | Side);
		const FLOAT Lat2 = Lat.SizeSquared();
		if (Lat2 > 160000.f)
		{
			if (Lat2 < Direction.SizeSquared())
				Direction = Direction - Lat.SafeNormal() * Direction.Size();
			else
				Direction = Direction - Lat;
		}
		else if (Lat2 > 10000.f)
			Direction = Direction - Lat;
	}
	const FLOAT Dist = Direction.Size();
	if (Dist != 0.f)
		Direction = Direction / Dist;

	const FVector X = FRotator(0, Rotation.Yaw, Rotation.Roll).Vector();
	const FLOAT Fwd = X | Direction;
	ThrottleInput = 1.f;
	// A vehicle that can turn on the spot stops to do so when off course, but backs up when the
	// target is almost straight behind and not too close.
	if (bCanTurnInPlace && Fwd < 0.9f)
		ThrottleInput = (Fwd < -0.9f && Dist > 0.5f * CollisionRadius) ? -1.f : 0.f;

	if (Fwd > 0.98f)
	{
		if (LastMoveTowardTime < Now)
			ThrottleInput = 0.f;
		SteerInput = 0.f;
		DesiredRotation.Yaw = Rotation.Yaw;
	}
	else if (bFacesLookDirection)
	{
		// Such a vehicle strafes: the direction is split into a forward and a sideways part. A
		// target 60 degrees off gives throttle 0.5 and steering of about 0.87 to that side.
		ThrottleInput = Fwd;
		SteerInput = FVector(X.Y, -X.X, 0.f).SafeNormal() | Direction;
	}
	else
	{
		// The sign of Q tells the side: facing +X with the target toward +Y gives -1, and steering
		// gets the same sign.
		const FLOAT Q = X.Y * Direction.X - X.X * Direction.Y;
		if (!bCanTurnInPlace && Fwd < -0.7f && Dist > 1.5f && Dist < 500.f)
		{
			ThrottleInput = -1.f;
			SteerInput = Q >= 0.f ? -1.f : 1.f;
		}
		else
		{
			SteerInput = Q > 0.f ? 1.f : -1.f;
			if (!bCanTurnInPlace)
			{
				// After full reverse, Fwd must rise to 0.3 before the vehicle drives forward
				// again, which keeps it from flipping between the gears around 0. Steering is
				// mirrored in reverse.
				const FLOAT T = LastThrottleInput == -1.f ? 0.3f : 0.f;
				if (Fwd < T)
				{
					ThrottleInput = -1.f;
					SteerInput = -SteerInput;
				}
			}
			if (IsStuck())
			{
				if (bHopsObstacles)
					VerticalInput = 1.f;
				else
				{
					SteerInput = -SteerInput;
					ThrottleInput = -ThrottleInput;
				}
			}
			if (bDownInputWhenTurning)
			{
				if (Fwd < 0.93f && Velocity.SizeSquared() > 160000.f)
				{
					VerticalInput = -1.f;
					if (Fwd < 0.7f)
						ThrottleInput = 0.f;
				}
				else
					VerticalInput = 0.f;
			}
		}
	}
	// Stored before the callers trim or clear the throttle, so the exact comparison with -1 above
	// still recognises a full reverse.
	LastThrottleInput = ThrottleInput;
	unguard;
}

void AVehicle::rotateToward(AActor* Focus, FVector FocalPoint)
{
	guard(AVehicle::rotateToward);
	if (!Controller)
		return;
	const FLOAT Now = NowOf(this);
	if (ThrottleInput == 0.f || Velocity.SizeSquared() > 10000.f)
		LastMovingTime = Now;
	if (!bFacesLookDirection && Physics != PHYS_Karma)
	{
		APawn::rotateToward(Focus, FocalPoint);
		return;
	}
	if (Focus)
	{
		FocalPoint = Focus->Location;
		Controller->FocalPoint = FocalPoint;
	}
	FVector Dir = FocalPoint - Location - FVector(0.f, 0.f, BaseEyeHeight);
	// Without a move target the vehicle's own forward axis is used, which keeps the present
	// heading.
	if (bSteerToMoveTarget)
		Dir = Controller->MoveTarget ? Controller->MoveTarget->Location - Location : ForwardOf(Rotation);
	if (bFacesLookDirection)
	{
		Controller->Rotation = Dir.Rotation();
		DesiredRotation = Controller->Rotation;
		if (LastMoveTowardTime < Now)
			ThrottleInput = bCanTurnInPlace ? 0.f : 1.f;
		return;
	}
	SteerVehicle(Dir.SafeNormal());
	// With no move in this tick the vehicle only turns. This must follow SteerVehicle, which would
	// otherwise overwrite the zero throttle.
	if (bCanTurnInPlace && LastMoveTowardTime < Now)
	{
		ThrottleInput = 0.f;
		if (bCanFly)
			VerticalInput = Velocity.Z < -100.f ? 1.f : (Velocity.Z > 800.f ? -1.f : 0.f);
	}
	unguard;
}

UBOOL AVehicle::IsStuck()
{
	// Asking changes state: a new finding is counted and stamped, then holds for one second.
	// SteerVehicle and moveToward can both ask in one tick, and the stamp keeps the second call
	// from counting again. A finding needs a speed of 10 or less and a full second since
	// LastMovingTime.
	guard(AVehicle::IsStuck);
	const FLOAT Now = NowOf(this);
	if (Now - StuckTime < 1.f)
		return 1;
	if (Velocity.SizeSquared() > 100.f || Now - LastMovingTime < 1.f)
	{
		StuckCount = 0;
		return 0;
	}
	StuckCount = BYTE(StuckCount + 1);
	StuckTime = Now;
	return 1;
	unguard;
}

void AVehicle::performPhysics(FLOAT DeltaSeconds)
{
	guard(AVehicle::performPhysics);
	const FLOAT StallZ = Level ? Level->StallZ : 0.f;
	if (Level)
	{
		// Each event is sent once per crossing, and exactly at StallZ the state stays as it is.
		// While stalled, the input is forced down before the base physics step, overriding what
		// steering chose.
		if (!bStalled && Location.Z > StallZ)
		{
			bStalled = 1;
			appSendActorEvent(this, ENGINE_Stalled, nullptr, 0);
		}
		else if (bStalled && Location.Z < StallZ)
		{
			bStalled = 0;
			appSendActorEvent(this, ENGINE_UnStalled, nullptr, 0);
		}
	}
	if (bStalled)
		VerticalInput = -1.f;
	APawn::performPhysics(DeltaSeconds);
	unguard;
}

void AVehicle::PreNetReceive()
{
	GSavedWheelsScale = WheelsScale;
	APawn::PreNetReceive();
}

void AVehicle::PostNetReceive()
{
	guard(AVehicle::PostNetReceive);
	APawn::PostNetReceive();
	if (Team != LastTeam)
	{
		// Sent before LastTeam is updated, so the event can still see the previous team; the
		// driving state below follows the same order.
		appSendActorEvent(this, ENGINE_TeamChanged, nullptr, 0);
		LastTeam = Team;
	}
	if (UBOOL(bDriving) != UBOOL(bLastDriving))
	{
		appSendActorEvent(this, ENGINE_DrivingStatusChanged, nullptr, 0);
		bLastDriving = bDriving;
	}
	// A peer's scale that is not a number is refused (it would differ from
	// itself on every update).
	if (!std::isfinite(WheelsScale))
		WheelsScale = GSavedWheelsScale;
	else if (WheelsScale != GSavedWheelsScale)
	{
		AVehicleEvents::SetWheelsScale_Parms Parms{WheelsScale};
		appSendActorEvent(this, ENGINE_SetWheelsScale, &Parms, 0);
	}
	unguard;
}
