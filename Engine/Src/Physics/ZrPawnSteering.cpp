// Pawn steering toward a destination: the move timer, one tick of steering
// (acceleration, or direct changes of velocity while falling), turning to
// face a focus, the arrival test, the serpentine that makes AI pawns weave
// inside the width of their path, and the pawn's anchor on the network.
#include "ZrPawnNavHelpers.h"

namespace
{
// A pawn glides when it swims or flies without being able to strafe.
inline UBOOL Glides(const APawn* P)
{
	// A pawn that can strafe may accelerate in any direction; a glider can only thrust along its
	// nose, so moveToward and rotateToward both branch on this test.
	return !P->bCanStrafe && (P->Physics == PHYS_Swimming || P->Physics == PHYS_Flying);
}

inline UBOOL IsNavigationPoint(const AActor* A)
{
	return A && A->IsA(ANavigationPoint::StaticClass());
}

inline FLOAT DefaultCollisionHeight(APawn* P)
{
	// Read from the class default object, so the height stays that of the standing pawn even while
	// this one is crouched.
	return static_cast<APawn*>(P->GetClass()->GetDefaultObject())->CollisionHeight;
}

// The pawn's offset across the line of its current path.
inline FVector PathOffset(const APawn* P, const FVector& Start, const FVector& PathDir)
{
	// Removing the part along PathDir leaves the sideways offset, which holds only if PathDir has
	// unit length.
	return P->Location - (Start + PathDir * (PathDir | (P->Location - Start)));
}
} // namespace

/*-----------------------------------------------------------------------------
    The move timer and the anchor.
-----------------------------------------------------------------------------*/

void APawn::setMoveTimer(FVector MoveDir)
{
	guard(APawn::setMoveTimer);
	if (!Controller)
		return;
	if (DesiredSpeedFraction == 0.f)
		Controller->MoveTimer = 0.5f;
	else
	{
		// The timer allows at least twice the expected travel time. A walking fraction of 0.25
		// raises the factor to 1 / 0.25 = 4.
		FLOAT Extra = 2.f;
		// A walking fraction of 0 or less would give no finite time.
		if ((bIsCrouched || bIsWalking) && WalkingSpeedFraction > 0.f)
			Extra = PhysMax(Extra, 1.f / WalkingSpeedFraction);
		// Only 60 percent of top speed is counted on. At full fraction, a top speed of 500 and 600
		// units to go, this gives 300 and a timer of 0.5 + 2 * 600 / 300 = 4.5 seconds.
		const FLOAT Divisor = DesiredSpeedFraction * GetMaxSpeed() * 0.6f;
		const FLOAT Timer = 0.5f + Extra * MoveDir.Size() / Divisor;
		// A timer that is not finite would never run out.
		Controller->MoveTimer = (Divisor > 0.f && std::isfinite(Timer)) ? Timer : 0.5f;
	}
	if (Controller->bPreparingMove && Controller->PendingMover)
		Controller->MoveTimer += 2.f;
	unguard;
}

void APawn::SetAnchor(ANavigationPoint* NewAnchor)
{
	Anchor = NewAnchor;
	// A null anchor clears the current one but leaves LastAnchor and its time as a record of where
	// the pawn last was on the network.
	if (NewAnchor)
	{
		LastAnchor = NewAnchor;
		LastAnchorTime = Level ? Level->TimeSeconds : 0.f;
	}
}

UBOOL APawn::ValidAnchor()
{
	guard(APawn::ValidAnchor);
	if (!Anchor || Anchor->bBlocked)
		return 0;
	// A pawn that can crouch is measured at its crouched size, so an anchor on a low or narrow
	// path still counts for it.
	const FLOAT PathRadius = bCanCrouch ? CrouchRadius : CollisionRadius;
	const FLOAT PathHeight = bCanCrouch ? CrouchHeight : CollisionHeight;
	if (!(Anchor->MaxPathSize.X >= PathRadius && Anchor->MaxPathSize.Z >= PathHeight))
		return 0;
	// The anchor holds only while the pawn is still within arrival range of it. Failure leaves
	// Anchor set, so callers must go by the return value.
	if (!ReachedDestination(Anchor->Location - Location, Anchor))
		return 0;
	LastAnchor = Anchor;
	LastAnchorTime = Level ? Level->TimeSeconds : 0.f;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Arrival.
-----------------------------------------------------------------------------*/

UBOOL APawn::ReachedDestination(FVector Dir, AActor* GoalActor)
{
	guard(APawn::ReachedDestination);
	const FLOAT DefaultHeight = DefaultCollisionHeight(this);
	FLOAT Radius = CollisionRadius;
	// Crouching lowers the pawn's centre, and this gives the lost height back. With a default of
	// 78 and a current height of 40, Up is 116; standing, it is 78.
	FLOAT Up = 2.f * DefaultHeight - CollisionHeight;
	FLOAT Down = CollisionHeight;

	if (GoalActor)
	{
		if (bCollideActors && GoalActor->bCollideActors && !GoalActor->bBlockActors && !GIsEditor &&
		    TouchingActors.FindItemIndex(GoalActor) == INDEX_NONE)
		{
			FCheckResult Hit(1.f);
			const FVector Extent(CollisionRadius, CollisionRadius, CollisionHeight);
			if (appActorPointCheck(Hit, GoalActor, Location, Extent, 0))
			{
				if (PhysAbs(GoalActor->Location.Z - Location.Z) > GoalActor->CollisionHeight + CollisionHeight)
					return 0;
				if ((GoalActor->Location - Location).Size2D() > GoalActor->CollisionRadius + CollisionRadius)
					return 0;
			}
		}
		// The goal's own verdict comes first: a yes from ReachedBy ends the test, and
		// NoReachDistance then rules out arrival by distance alone. Only after both do the radius
		// and height limits below matter.
		if (GoalActor->ReachedBy(this, Location))
			return 1;
		if (GoalActor->NoReachDistance())
			return 0;
		// During an adjustment the pawn heads for a detour point, so the goal's size must not
		// widen the limits.
		if (Controller && !Controller->bAdjusting)
		{
			if (IsNavigationPoint(GoalActor))
			{
				if (AVehicle* V = GetVehicleBase())
				{
					// A pawn based on a vehicle also arrives when the vehicle does. The factor
					// 1.21 is 1.1 squared, so the goal may lie up to 10 percent beyond the
					// vehicle's radius.
					if (PhysAbs(V->Location.Z - GoalActor->Location.Z) < V->CollisionHeight &&
					    (V->Location - GoalActor->Location).SizeSquared2D() <
					        1.21f * V->CollisionRadius * V->CollisionRadius)
						return 1;
				}
				Up = PhysMax(Up, GoalActor->CollisionHeight + 37.f - CollisionHeight);
				Down = PhysMax(CollisionHeight, CollisionHeight + 37.f - GoalActor->CollisionHeight);
				Radius += ArrivalOffset;
			}
			else if (APawn* GoalPawn = GoalActor->GetAPawn())
			{
				Up = PhysMax(Up, GoalPawn->CollisionHeight);
				if (GoalPawn->Physics == PHYS_Falling)
					Up += 128.f;
				Down = PhysMax(CollisionHeight, GoalPawn->CollisionHeight);
				AVehicle* Vehicle = Cast<AVehicle>(GoalPawn);
				// A vehicle that is not the enemy is reached at its entry radius. For other pawns
				// the melee reach is capped: with both radii 34 and a reach of 80, the result is
				// 34 + 51 + 34 = 119 plus ArrivalOffset.
				if (Vehicle && GoalPawn != Controller->Enemy)
					Radius = Vehicle->EntryRadius;
				else
					Radius = CollisionRadius + PhysMin(MeleeReach, 1.5f * CollisionRadius) + GoalPawn->CollisionRadius +
					         ArrivalOffset;
			}
			else
			{
				Down = CollisionHeight + GoalActor->CollisionHeight;
				Up += GoalActor->CollisionHeight;
				Radius = (GoalActor->bBlockActors || GIsEditor) ? CollisionRadius + GoalActor->CollisionRadius
				                                                : CollisionRadius;
				Radius += ArrivalOffset;
			}
		}
	}

	// A pawn that has overshot and cannot stop counts as arrived sooner.
	UBOOL bDoubled = 0;
	// Dir points from the pawn to the goal, so a negative product means the pawn is moving away
	// from it.
	const UBOOL bReceding = (Velocity | Dir) < 0.f;
	if (Controller && Controller->bAdjusting && Physics == PHYS_Flying && MinFlySpeed > 0.f && bReceding)
	{
		// The floors apply before the doubling, so even a small pawn gets generous limits: a
		// radius of 34 becomes 2 * 72 = 144.
		Up = 2.f * PhysMax(Up, 100.f);
		Down = 2.f * PhysMax(Down, 100.f);
		Radius = 2.f * PhysMax(Radius, 72.f);
		bDoubled = 1;
	}
	if (Glides(this) && bReceding)
	{
		Up = 2.f * PhysMax(Up, 100.f);
		Down = 2.f * PhysMax(Down, 100.f);
		Radius = 2.f * PhysMax(Radius, 72.f);
		bDoubled = 1;
	}
	if (!bDoubled && Physics == PHYS_Karma)
	{
		if (GoalActor)
			Up = PhysMax(Up, GoalActor->CollisionHeight);
		Up = PhysMax(Up, CollisionHeight);
		Down = PhysMax(3.f * CollisionHeight, Down);
	}

	if (Dir.X * Dir.X + Dir.Y * Dir.Y > Radius * Radius)
		return 0;
	// A positive Dir.Z means the goal lies above the pawn, so Up applies; otherwise Down does.
	const FLOAT Threshold = Dir.Z > 0.f ? Up : Down;
	const FLOAT AbsZ = PhysAbs(Dir.Z);
	if (AbsZ <= Threshold)
		return 1;
	if (AbsZ > 2.f * Threshold)
		return 0;

	// Up to twice the threshold away: a slope under the pawn may explain it.
	if (!XLevel)
		return 0;
	FCheckResult Hit(1.f);
	// The sweep moves the pawn's whole box 6 units down to find the floor it stands on.
	XLevel->SingleLineCheck(Hit, this, Location - FVector(0, 0, 6.f), Location, TRACE_ReachWorld,
	                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
	const FLOAT NormalZ = Hit.Time < 1.f ? Hit.Normal.Z : 0.f;
	// Only floors that are walkable yet clearly tilted pass. A sweep that hits nothing left
	// NormalZ at 0 and fails here too.
	if (!(NormalZ >= 0.7f && NormalZ < 0.95f))
		return 0;
	// Turns the normal into rise per unit of horizontal distance: a NormalZ of 0.8 gives sqrt(1 /
	// 0.64 - 1) = 0.75.
	const FLOAT Slope = appSqrt(1.f / (NormalZ * NormalZ) - 1.f);
	if (Dir.Z < 0.f && -Dir.Z < CollisionRadius * Slope + DefaultHeight)
		return 1;
	const FLOAT GoalRadius =
	    GoalActor ? GoalActor->CollisionRadius
	              : static_cast<ANavigationPoint*>(ANavigationPoint::StaticClass()->GetDefaultObject())->CollisionRadius;
	if (CollisionRadius >= GoalRadius)
		return 0;
	return Dir.Z < (GoalRadius + 15.f - CollisionRadius) * Slope + DefaultHeight;
	unguard;
}

UBOOL APawn::ReachedDesiredRotation()
{
	// Yaw wraps at 65536, so a difference close to a full turn is also a small one: 100 against
	// 65000 differs by 64900 and passes. DesiredRotation.Yaw is not masked here; rotateToward
	// masks it before storing it.
	const INT Diff = PhysAbs(DesiredRotation.Yaw - (Rotation.Yaw & 65535));
	return Diff < 2000 || Diff > 63535;
}

/*-----------------------------------------------------------------------------
    The serpentine.
-----------------------------------------------------------------------------*/

void APawn::ClearSerpentine()
{
	SerpentineDist = 0.f;
	// The large time keeps moveToward from starting a new weave soon after this one is dropped.
	SerpentineTime = 999.f;
}

void APawn::StartNewSerpentine(FVector Dir, FVector Start)
{
	guard(APawn::StartNewSerpentine);
	if (!Controller || !Controller->CurrentPath)
		return;
	FVector N(Dir.Y, -Dir.X, Dir.Z);
	// SerpentineDir must point to the side of the path line the pawn is not on, so that each new
	// weave carries it back across.
	if ((N | (Location - Start)) > 0.f)
		N = -N;
	SerpentineDir = N;
	const FLOAT PathRadius = FLOAT(Controller->CurrentPath->CollisionRadius);
	const FLOAT Room = PathRadius - CollisionRadius;
	// Without tactical movement the pawn picks one random sideways offset and keeps it, as the
	// long time holds off a new choice. The offset is never negative, even if the pawn is wider
	// than the path.
	if (!Controller->bTacticalMovement)
	{
		SerpentineTime = 9999.f;
		SerpentineDist = appPhysicsRand();
		if (appPhysicsRand() < 0.4f)
			SerpentineDir = -SerpentineDir;
		SerpentineDist *= PhysMax(0.f, Room);
	}
	else if (appPhysicsRand() < 0.2f)
		SerpentineTime = 0.1f + 0.4f * appPhysicsRand();
	else
	{
		// A time of 0 selects the weaving branch in moveToward, which can then run within the same
		// tick.
		SerpentineTime = 0.f;
		// A path of no width leaves no room to weave in.
		const FLOAT Min = PathRadius > 0.f ? PhysMin(1.f, 4.f * CollisionRadius / PathRadius) : 1.f;
		// With a path radius of 200 and a pawn radius of 34, Min is 136 / 200 = 0.68 and Room is
		// 166, so the weave reaches between about 113 and 166 units from the line.
		SerpentineDist = (Min + (1.f - Min) * appPhysicsRand()) * Room;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    One tick of steering.
-----------------------------------------------------------------------------*/

UBOOL APawn::moveToward(const FVector& Dest, AActor* GoalActor)
{
	guard(APawn::moveToward);
	if (!Controller)
		return 0;
	// A destination from script that is not finite steers nowhere.
	if (!appPhysicsFinite(Dest))
	{
		Acceleration = FVector(0, 0, 0);
		return 0;
	}
	// While adjusting, Dest is a detour point, so the goal's size and type must not influence
	// arrival.
	if (Controller->bAdjusting)
		GoalActor = nullptr;
	FVector Direction = Dest - Location;
	// Kept apart because walking and falling flatten Direction, while later tests still need the
	// true height difference.
	const FLOAT DZ = Direction.Z;

	if (Physics == PHYS_Walking)
		Direction.Z = 0.f;
	else if (Physics == PHYS_Falling)
	{
		if (Velocity.Z >= 0.f)
			return 0;
		// Gravity is negative, so air steering needs a volume clearly weaker than the default:
		// with a default of -1000, Gravity.Z must be above -900.
		if (!PhysicsVolume || !(PhysicsVolume->Gravity.Z > 0.9f * appDefaultGravityZ(this)))
			return 0;
		if (DZ > 0.f)
		{
			// A descending pawn cannot get back up to Dest. Beyond 128 units the jump counts as
			// missed: the timer is forced to run out and the controller is told.
			if (DZ > 128.f)
			{
				Controller->MoveTimer = -1.f;
				appSendActorEvent(Controller, ENGINE_NotifyMissedJump, nullptr, 0);
			}
			return 0;
		}
		if (Velocity.X == 0.f && Velocity.Y == 0.f)
		{
			Acceleration = FVector(0, 0, 0);
			return 0;
		}
		const FLOAT Dist2D = Direction.Size2D();
		Direction.Z = 0.f;
		Acceleration = Direction.SafeNormal() * AccelRate;
		// Brakes when the drop left is more than twice the horizontal distance and the pawn would
		// cover that distance in under two seconds. At 100 units away, 300 above and closing at
		// 60, 6000 exceeds 5000 and the thrust is reversed.
		if (Dist2D < 0.5f * PhysAbs(DZ) && (Velocity | Direction) > 0.5f * Dist2D * Dist2D)
			Acceleration = -Acceleration;
		const FLOAT Limit =
		    GoalActor ? PhysMin(GoalActor->CollisionRadius, 1.5f * CollisionRadius) : 1.5f * CollisionRadius;
		// Nearly above the target, the pawn loses all horizontal speed so that it drops straight
		// down.
		if (Dist2D < Limit)
		{
			Velocity.X = 0.f;
			Velocity.Y = 0.f;
			Acceleration = FVector(0, 0, 0);
		}
		else if ((Velocity | Direction) < 0.f)
		{
			// Past the target, only a small share of the horizontal speed survives: 0.15 for a
			// tick of 0.05, and none from 0.2 upward.
			const FLOAT Keep = PhysMax(0.f, 0.2f - SmoothedPhysicsTime);
			Velocity.X *= Keep;
			Velocity.Y *= Keep;
		}
		return 0;
	}
	else if (Physics == PHYS_Ladder && OnLadder)
	{
		if (ReachedDestination(Direction, GoalActor))
		{
			Acceleration = FVector(0, 0, 0);
			if (IsNavigationPoint(GoalActor))
				SetAnchor(static_cast<ANavigationPoint*>(GoalActor));
			return 1;
		}
		// Acceleration holds a bare unit direction until it is scaled by LadderSpeed below, and
		// the let-go test relies on that.
		Acceleration = Direction.SafeNormal();
		if (GoalActor && GoalActor->PhysicsVolume != OnLadder &&
		    (Acceleration | (OnLadder->LadderFacing + OnLadder->ClimbDirection)) > 0.f &&
		    GoalActor->Location.Z < Location.Z)
			setPhysics(PHYS_Falling, nullptr, FVector(0, 0, 1));
		Acceleration *= LadderSpeed;
		return 0;
	}

	// Collect a pickup that collision missed.
	if (APickup* Pickup = Cast<APickup>(Controller->MoveTarget))
	{
		if (PhysAbs(Location.Z - Pickup->Location.Z) < CollisionHeight &&
		    (Location - Pickup->Location).SizeSquared2D() < CollisionRadius * CollisionRadius)
		{
			AActorEvents::Touch_Parms Parms{this};
			appSendActorEvent(Pickup, NAME_Touch, &Parms, 1);
		}
	}
	const FLOAT Distance = Direction.Size();
	const UBOOL bGlider = Glides(this);
	// Arrival is judged on the full vector, not on Direction, whose height was removed for a
	// walking pawn. A glider keeps its acceleration on arrival because it cannot stop in place.
	if (ReachedDestination(Dest - Location, GoalActor))
	{
		if (!bGlider)
			Acceleration = FVector(0, 0, 0);
		if (IsNavigationPoint(GoalActor))
			SetAnchor(static_cast<ANavigationPoint*>(GoalActor));
		return 1;
	}
	if (Physics == PHYS_Walking && Distance < CollisionRadius)
	{
		if (!GoalActor)
			return 1;
		if (DZ > CollisionHeight + 70.f && XLevel)
		{
			FCheckResult Hit(1.f);
			if (!XLevel->SingleLineCheck(Hit, this, Dest, Location, TRACE_ReachWorld))
				return 1;
		}
	}

	// A glider's thrust follows its facing, so only rotateToward can bring it onto the target, and
	// the serpentine is skipped.
	if (bGlider)
		Direction = Rotation.Vector();
	else if (Distance > 0.f)
	{
		Direction = Direction / Distance;
		UReachSpec* Path = Controller->CurrentPath;
		if (Path && Path->Start)
		{
			const FVector Start = Path->Start->Location;
			const FVector PathDir = Controller->CurrentPathDir;
			if (SerpentineTime > 0.f)
			{
				SerpentineTime -= SmoothedPhysicsTime;
				// The new serpentine may set the time to 0, in which case the block after this one
				// starts weaving in the same tick.
				if (SerpentineTime <= 0.f)
					StartNewSerpentine(PathDir, Start);
				else if (SerpentineDist > 0.f)
				{
					const FVector Offset = PathOffset(this, Start, PathDir);
					// Near the end the sideways offset is dropped so that the pawn converges on
					// Dest: an offset of 80 is given up within 160 units.
					if (Distance < 2.f * SerpentineDist)
						ClearSerpentine();
					else if (Offset.Size() >= SerpentineDist && (Offset | SerpentineDir) > 0.f)
						Direction = ((Dest - Location) + SerpentineDir * SerpentineDist).SafeNormal();
					else
						Direction = (Direction + SerpentineDir * 0.2f).SafeNormal();
				}
				else
					Direction = (Direction + SerpentineDir * 0.2f).SafeNormal();
			}
			if (SerpentineTime <= 0.f)
			{
				// Once the pawn reaches the edge of the weave, a new serpentine turns it back,
				// because StartNewSerpentine aims away from its current side.
				const FVector Offset = PathOffset(this, Start, PathDir);
				if (Distance < 2.f * SerpentineDist)
					ClearSerpentine();
				else if (Offset.Size() >= SerpentineDist && (Offset | SerpentineDir) > 0.f)
					StartNewSerpentine(PathDir, Start);
				else
					Direction = (Direction + SerpentineDir).SafeNormal();
			}
		}
	}

	Acceleration = Direction * AccelRate;
	// Chasing a pawn ends here, within striking distance, without the drift correction or the
	// slowing below: with radii of 34 and a reach of 80, that is 132 units.
	if (!Controller->bAdjusting && Controller->MoveTarget)
		if (APawn* Target = Controller->MoveTarget->GetAPawn())
			return Distance < CollisionRadius + Target->CollisionRadius + 0.8f * MeleeReach;

	const FLOAT Speed = Velocity.Size();
	if (!bGlider && Speed > 100.f)
	{
		const FVector V = Velocity / Speed;
		// Pulls the velocity into line with Direction. The correction is zero when they agree and
		// grows with the angle and the speed; at a right angle and a speed of 400 its factor is
		// 80.
		Acceleration -= (V - Direction) * (1.f - (V | Direction)) * Speed * 0.2f;
	}
	if (Distance < SmoothedPhysicsTime * Speed * 1.4f)
	{
		// The flag makes the cut to 0.51 happen once per arrival; without it, the fraction would
		// shrink again on every tick near the goal.
		if (!bSlowingForArrival)
		{
			bSlowingForArrival = 1;
			DesiredSpeedFraction *= 0.51f;
		}
		if (Speed > 0.f)
			DesiredSpeedFraction = PhysMin(DesiredSpeedFraction, 200.f / Speed);
		if (bGlider)
			return 1;
	}
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Turning.
-----------------------------------------------------------------------------*/

void APawn::rotateToward(AActor* Focus, FVector FocalPoint)
{
	guard(APawn::rotateToward);
	if (bRollToDesired || Physics == PHYS_Spider)
		return;
	const UBOOL bGlider = Glides(this);
	if (bGlider)
		Acceleration = Rotation.Vector() * AccelRate;

	FVector Point = FocalPoint;
	if (Focus)
	{
		// When heading for a path node, a pawn that can strafe faces parallel to the path instead
		// of at the node, so weaving off the line does not swing its view.
		if (IsNavigationPoint(Focus) && Controller && Controller->CurrentPath && Controller->CurrentPath->Start &&
		    Controller->MoveTarget == Focus && !Velocity.IsZero())
		{
			if (!bGlider)
				Point = Location + (Focus->Location - Controller->CurrentPath->Start->Location);
			else
				Point = Controller->bAdjusting ? FVector(Controller->AdjustLocation) : Focus->Location;
		}
		else if (Controller && Controller->TargetLead != 0.f)
			Point = Focus->Location + Focus->Velocity * Controller->TargetLead * (Location - Focus->Location).Size();
		else
			Point = Focus->Location;
	}
	FVector FaceDir = Point - Location;
	// DesiredRotation keeps its old value when the focus gives no finite direction.
	if (!appPhysicsFinite(FaceDir))
		return;

	if (Physics == PHYS_Flying && MinFlySpeed > 0.f && Controller && Controller->MoveTarget &&
	    Controller->MoveTarget != Focus)
	{
		const FVector MoveDir = Controller->MoveTarget->Location - Location;
		const FLOAT MoveDist = MoveDir.Size();
		if (MoveDist > 0.f && MoveDist < 800.f && ((FaceDir / MoveDist) | MoveDir.SafeNormal()) < 0.9f)
			FaceDir = MoveDir.SafeNormal();
	}
	// The threshold is the cosine of the widest angle allowed between facing and velocity. Beyond
	// it the pawn faces the way it moves; the factor 2 does not change the direction.
	if (FaceVelocityThreshold > 0.f && (FaceDir.SafeNormal() | Velocity.SafeNormal()) < FaceVelocityThreshold)
		FaceDir = Velocity * 2.f;

	FRotator NewRotation = FaceDir.Rotation();
	NewRotation.Pitch &= 65535;
	NewRotation.Yaw &= 65535;
	// Masked pitch runs from 0 upward for looking up and from 65535 downward for looking down, so
	// the band between the limits is forbidden. With limits 18000 and 49152, a pitch of 30000
	// snaps to 18000, the nearer one.
	if (PitchUpLimit < NewRotation.Pitch && NewRotation.Pitch < PitchDownLimit)
		NewRotation.Pitch =
		    (NewRotation.Pitch - PitchUpLimit < PitchDownLimit - NewRotation.Pitch) ? PitchUpLimit : PitchDownLimit;
	// Taken before the pitch is zeroed for walkers, so the view pitch survives while the body
	// stays upright.
	ViewPitch = BYTE(NewRotation.Pitch / 256);
	const UBOOL bTargetIsPawn = Controller && Controller->MoveTarget && Controller->MoveTarget->GetAPawn();
	if (Physics == PHYS_Walking && !bTargetIsPawn)
		NewRotation.Pitch = 0;
	DesiredRotation = NewRotation;
	unguard;
}
