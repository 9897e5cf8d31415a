// Physics of every actor: the mode change, finding a base, the plain
// actor's per-tick dispatch and pending touches, smooth moves with their
// wall hits, step-ups and slides, buoyancy, and the script natives that
// reach this machinery.
#include "ZrModel.h"
#include "ZrPhysicsHelpers.h"
#include "ZrRegistration.h"
#include "ZrSkeletalMesh.h"
#include "ZrKarma.h"

// Drives an actor's movement mode and the collision moves the modes share. setPhysics ends the old
// mode's Karma or root motion state, settles the base and tells the volume. On each tick
// performPhysics rejects bad time steps, cleans velocity and acceleration, runs the current mode's
// step, then rotation, then one pending touch. Script events raised on the way can destroy the
// actor or change its mode, so performPhysics, moveSmooth and stepUp test bDeleteMe before they go
// on. The exec natives enter the same methods from script and are bound through the tables at the
// end.
FTickStandInCalls GTickStandIns;

/*-----------------------------------------------------------------------------
    Checked values.
-----------------------------------------------------------------------------*/

namespace
{
// The class and field pairs already warned about.
TArray<FString>& PhysicsWarnings()
{
	// Built on the first call, so a warning raised during static initialisation still finds a
	// constructed list.
	static TArray<FString> Warned;
	return Warned;
}
} // namespace

void appPhysicsWarnOnce(AActor* Actor, const TCHAR* What)
{
	guard(appPhysicsWarnOnce);
	// The key holds the class and not the actor: a hundred actors of one class log one line, which
	// names the first of them.
	const FString Key = FString::Printf(TEXT("%s.%s"), Actor->GetClass()->GetName(), What);
	if (PhysicsWarnings().FindItemIndex(Key) != INDEX_NONE)
		return;
	PhysicsWarnings().AddItem(Key);
	GLog->Logf(NAME_Warning, TEXT("%s: %s cannot be used by physics; ignored"), Actor->GetName(), What);
	unguard;
}

void appPhysicsSanitize(AActor* Actor)
{
	// One bad component costs the whole vector. Left in place, a NaN would spread through the
	// velocity sums into the next move.
	if (!appPhysicsFinite(Actor->Velocity))
	{
		appPhysicsWarnOnce(Actor, TEXT("a non-finite Velocity"));
		Actor->Velocity = FVector(0, 0, 0);
	}
	if (!appPhysicsFinite(Actor->Acceleration))
	{
		appPhysicsWarnOnce(Actor, TEXT("a non-finite Acceleration"));
		Actor->Acceleration = FVector(0, 0, 0);
	}
}

/*-----------------------------------------------------------------------------
    Mode changes and bases.
-----------------------------------------------------------------------------*/

void AActor::setPhysics(BYTE NewPhysics, AActor* NewFloor, FVector NewFloorV)
{
	guard(AActor::setPhysics);
	GTickStandIns.SetPhysics++;
	// Asking for the current mode does nothing at all: NewFloor is ignored, Velocity stays and the
	// volume gets no event.
	if (Physics == NewPhysics)
		return;
	const BYTE OldPhysics = Physics;
	const UBOOL bSkeletal = appMeshIsSkeletal(Mesh);
	if (bSkeletal && (OldPhysics == PHYS_RootMotion || OldPhysics == PHYS_RootMotionNoCollision))
		appLockRootMotion(this, 0);
	// Set before the Karma calls and the base change, so code they run already reads the new mode.
	Physics = NewPhysics;

	if (OldPhysics == PHYS_Karma)
	{
		if (appIsKarmaConstraint(this))
			KTermConstraintKarma(this);
		else
			KTermActorDynamics(this);
	}
	else if (OldPhysics == PHYS_KarmaRagDoll)
		KTermActorKarma(this);
	// Runs after the teardown above, so a switch between Karma and ragdoll ends the old state
	// before it builds the new one.
	if (NewPhysics == PHYS_Karma || NewPhysics == PHYS_KarmaRagDoll)
		KInitActorKarma(this);

	// These modes stay attached to a floor. Others, such as falling, drop their base in the else
	// branch below.
	const UBOOL bKeepsFloor = NewPhysics == PHYS_None || NewPhysics == PHYS_Walking || NewPhysics == PHYS_Rotating ||
	                          NewPhysics == PHYS_Spider || NewPhysics == PHYS_RootMotion;
	if (bKeepsFloor)
	{
		// Without a floor from the caller the base is searched for; a given floor is taken as it
		// is, with no trace.
		if (!NewFloor)
			FindBase();
		else if (NewFloor != Base)
			SetBase(NewFloor, NewFloorV, 1);
		if (bSkeletal && NewPhysics == PHYS_RootMotion)
			appLockRootMotion(this, 1);
		if (NewPhysics == PHYS_Spider)
			if (APawn* P = GetAPawn())
				P->bPawnPositionReplication = 0;
	}
	else if (Base)
		SetBase(nullptr, FVector(0, 0, 1), 1);

	// These modes start from rest, so speed left over from the old mode cannot carry into them.
	if (NewPhysics == PHYS_None || NewPhysics == PHYS_Rotating || NewPhysics == PHYS_RootMotionNoCollision)
	{
		Velocity = FVector(0, 0, 0);
		Acceleration = FVector(0, 0, 0);
		if (NewPhysics == PHYS_RootMotionNoCollision)
		{
			if (bSkeletal)
				appLockRootMotion(this, 2);
			physRootMotion(0.f);
		}
	}

	// Sent last, so the volume's handler sees the mode, base and velocity already settled.
	if (PhysicsVolume)
	{
		APhysicsVolumeEvents::PhysicsChangedFor_Parms Parms{this};
		appSendActorEvent(PhysicsVolume, ENGINE_PhysicsChangedFor, &Parms, 1);
	}
	unguard;
}

void AActor::FindBase()
{
	guard(AActor::FindBase);
	if (!XLevel)
		return;
	FCheckResult Hit(1.f);
	// The end point comes before the start. The collision box is swept 8 units down world Z,
	// whichever way gravity points, so a floor 5 units below becomes the base and one 20 units
	// below does not.
	XLevel->SingleLineCheck(Hit, this, Location + FVector(0, 0, -8), Location, 0xdf,
	                        FVector(CollisionRadius, CollisionRadius, CollisionHeight));
	if (Hit.Actor != Base)
		SetBase(Hit.Actor, Hit.Normal, 1);
	unguard;
}

/*-----------------------------------------------------------------------------
    The plain actor's tick.
-----------------------------------------------------------------------------*/

void AActor::ServePendingTouch()
{
	guard(AActor::ServePendingTouch);
	// One link is served per call, and performPhysics calls once per tick, so an unchanged chain
	// of three actors takes three ticks.
	AActor* Other = PendingTouch;
	if (!Other)
		return;
	AActorEvents::PostTouch_Parms Parms{this};
	appSendActorEvent(Other, NAME_PostTouch, &Parms, 1);
	// The event may have changed the chain: unlink what is at its head now.
	if (AActor* Head = PendingTouch)
	{
		PendingTouch = Head->PendingTouch;
		Head->PendingTouch = nullptr;
	}
	unguard;
}

void AActor::performPhysics(FLOAT DeltaSeconds)
{
	guard(AActor::performPhysics);
	GTickStandIns.PerformPhysics++;
	GTickStandIns.LastPhysicsDelta = DeltaSeconds;
	if (!appPhysicsTimeStepOk(DeltaSeconds))
		return;
	appPhysicsSanitize(this);
	// A rotating actor that was not drawn for over a second skips the whole tick, its pending
	// touch included. The rotation missed is not made up later.
	if (Physics == PHYS_Rotating && !bInterpolating && Level && Level->TimeSeconds - LastDrawnTime > 1.f)
		return;
	FPhysicsClock Clock;
	switch (appPhysicsMode(Physics))
	{
	case PHYS_Walking:
		physWalking(DeltaSeconds, 0);
		break;
	case PHYS_Falling:
		physFalling(DeltaSeconds, 0);
		break;
	case PHYS_Flying:
		physFlying(DeltaSeconds, 0);
		break;
	case PHYS_Projectile:
		physProjectile(DeltaSeconds, 0);
		break;
	case PHYS_Trailer:
		physTrailer(DeltaSeconds);
		break;
	case PHYS_RootMotion:
	case PHYS_RootMotionNoCollision:
		physRootMotion(DeltaSeconds);
		break;
	case PHYS_Karma:
		physKarma(DeltaSeconds);
		break;
	case PHYS_KarmaRagDoll:
		physKarmaRagDoll(DeltaSeconds);
		break;
	// Modes without a step of their own move nothing here but still reach the rotation and the
	// pending touch below.
	default:
		break;
	}
	if (bDeleteMe)
		return;
	// The mask keeps 16 bits, one full circle. A rate of 65536 becomes 0 and counts as no
	// rotation, while -1 becomes 65535 and counts.
	if (!bInterpolating && ((RotationRate.Pitch & 0xffff) || (RotationRate.Yaw & 0xffff) || (RotationRate.Roll & 0xffff)))
		physicsRotation(DeltaSeconds);
	if (!bDeleteMe)
		ServePendingTouch();
	unguard;
}

/*-----------------------------------------------------------------------------
    Wall hits and slides.
-----------------------------------------------------------------------------*/

void AActor::processHitWall(FVector HitNormal, AActor* HitActor)
{
	guard(AActor::processHitWall);
	// An actor that does not block actors gets no HitWall from touching a pawn, unless that pawn
	// is one that pushes: a colliding mover with a static mesh, a ragdoll, or a Karma body that is
	// not a constraint.
	if (!bBlockActors && HitActor && HitActor->GetAPawn())
	{
		const UBOOL bPushes = HitActor->bCollideActors &&
		                      ((HitActor->StaticMesh && HitActor->IsAMover()) || HitActor->Physics == PHYS_KarmaRagDoll ||
		                       (HitActor->Physics == PHYS_Karma && !appIsKarmaConstraint(HitActor)));
		if (!bPushes)
			return;
	}
	AActorEvents::HitWall_Parms Parms{HitNormal, HitActor};
	appSendActorEvent(this, NAME_HitWall, &Parms, 1);
	unguard;
}

// Sends HitWall without the pawn filter of processHitWall, so a moveSmooth slide reports pawns
// too.
void AActor::SmoothHitWall(FVector HitNormal, AActor* HitActor)
{
	AActorEvents::HitWall_Parms Parms{HitNormal, HitActor};
	appSendActorEvent(this, NAME_HitWall, &Parms, 1);
}

// Redirects a slide that met a second wall. HitTime is the part of Delta already used, so the
// result is scaled to the rest: 0.25 leaves three quarters.
void AActor::TwoWallAdjust(const FVector& DesiredDir, FVector& Delta, const FVector& HitNormal,
                           const FVector& OldHitNormal, FLOAT HitTime)
{
	// Normals less than 90 degrees apart do not form a corner that traps the actor, so it slides
	// along the new wall alone.
	if ((OldHitNormal | HitNormal) > 0.f)
	{
		Delta = (Delta - HitNormal * (Delta | HitNormal)) * (1.f - HitTime);
		// A slide that would lead back against the wanted direction is dropped, which keeps the
		// actor from bouncing between the walls.
		if ((Delta | DesiredDir) <= 0.f)
			Delta = FVector(0, 0, 0);
	}
	else
	{
		// In a corner the free direction is the crease. With normals (1,0,0) and (0,1,0) Dir is
		// (0,0,1), so a Delta of (-3,-4,2) at HitTime 0.5 becomes (0,0,1). Walls that face each
		// other directly have no crease; Dir is then zero and the actor stops.
		const FVector Dir = (HitNormal ^ OldHitNormal).SafeNormal();
		Delta = Dir * (Delta | Dir) * (1.f - HitTime);
		if ((Delta | DesiredDir) < 0.f)
			Delta = -Delta;
	}
}

UBOOL AActor::moveSmooth(FVector Delta)
{
	guard(AActor::moveSmooth);
	GTickStandIns.MoveSmooth++;
	if (!XLevel || !appPhysicsFinite(Delta))
		return 0;
	FPhysicsClock Clock;
	FCheckResult Hit(1.f);
	// The return value reports this first move only; the step-up or slide that follows does not
	// change it.
	const UBOOL bResult = XLevel->MoveActor(this, Delta, Rotation, Hit);
	if (Hit.Time < 1.f && !bDeleteMe)
	{
		const FVector GravDir = appPhysicsGravDir(this);
		const FVector DesiredDir = Delta.SafeNormal();
		const FLOAT UpDown = GravDir | DesiredDir;
		// Steps up only at a nearly upright wall and when the move runs mostly across gravity. A
		// level move gives UpDown 0 and climbs; a straight fall gives 1 and slides instead.
		if (PhysAbs(Hit.Normal.Z) < 0.2f && UpDown < 0.5f && UpDown > -0.2f)
			stepUp(GravDir, DesiredDir, Delta * (1.f - Hit.Time), Hit);
		else
		{
			// Takes out the part that runs into the wall and keeps the unused time. Delta
			// (10,-10,0) against normal (0,1,0) at time 0.4 leaves (6,0,0).
			FVector Adjusted = (Delta - Hit.Normal * (Delta | Hit.Normal)) * (1.f - Hit.Time);
			if ((Adjusted | Delta) >= 0.f)
			{
				// Copied because the next MoveActor overwrites Hit, and TwoWallAdjust needs both
				// normals.
				const FVector OldHitNormal = Hit.Normal;
				XLevel->MoveActor(this, Adjusted, Rotation, Hit);
				if (Hit.Time < 1.f && !bDeleteMe)
				{
					// Only the second wall raises HitWall here; the first one is slid along
					// silently.
					SmoothHitWall(Hit.Normal, Hit.Actor);
					if (!bDeleteMe)
					{
						TwoWallAdjust(DesiredDir, Adjusted, Hit.Normal, OldHitNormal, Hit.Time);
						XLevel->MoveActor(this, Adjusted, Rotation, Hit);
					}
				}
			}
		}
	}
	return bResult;
	unguard;
}

// The plain actor's step-up: climbs walls up to 35 units, ramps over other
// surfaces and always steps down again. A wall that stops the move after a
// good part of it starts the climb over; those passes run as a loop capped
// at 64, so that a huge delta cannot recurse without bound.
void AActor::stepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& InDelta, FCheckResult& Hit)
{
	guard(AActor::stepUp);
	if (!XLevel || !appPhysicsFinite(InDelta))
		return;
	FVector Delta = InDelta;
	const FVector Down = GravDir * 35.f;
	for (INT Pass = 0; Pass < 64; Pass++)
	{
		// An upright wall is climbed by lifting first and then moving. A tilted surface gets an
		// upward push in proportion to its normal's Z instead.
		if (PhysAbs(Hit.Normal.Z) < 0.08f)
		{
			XLevel->MoveActor(this, -Down, Rotation, Hit);
			XLevel->MoveActor(this, Delta, Rotation, Hit);
		}
		else
			XLevel->MoveActor(this, Delta + FVector(0, 0, Delta.Size() * Hit.Normal.Z), Rotation, Hit);
		if (bDeleteMe)
			return;
		if (Hit.Time < 1.f)
		{
			// Starts over only after real progress against another upright wall. A Delta 20 units
			// long stopped at 0.5 gives 200 and passes 144; one of 12 units or less never can.
			if (PhysAbs(Hit.Normal.Z) < 0.08f && Hit.Time * Delta.SizeSquared() > 144.f)
			{
				XLevel->MoveActor(this, Down, Rotation, Hit);
				Delta = Delta * (1.f - Hit.Time);
				continue;
			}
			processHitWall(Hit.Normal, Hit.Actor);
			// The HitWall handler may have set the actor falling. Returning then leaves out the
			// slide and the step down, which would fight the fall.
			if (bDeleteMe || Physics == PHYS_Falling)
				return;
			const FVector FirstNormal = Hit.Normal;
			FVector Adjusted = (Delta - Hit.Normal * (Delta | Hit.Normal)) * (1.f - Hit.Time);
			if ((Adjusted | Delta) >= 0.f)
			{
				XLevel->MoveActor(this, Adjusted, Rotation, Hit);
				if (Hit.Time < 1.f && !bDeleteMe)
				{
					processHitWall(Hit.Normal, Hit.Actor);
					if (bDeleteMe || Physics == PHYS_Falling)
						return;
					TwoWallAdjust(DesiredDir, Adjusted, Hit.Normal, FirstNormal, Hit.Time);
					XLevel->MoveActor(this, Adjusted, Rotation, Hit);
				}
			}
		}
		// Undoes the lift. After a free rise of 35 over a step 20 high, this move stops after 15
		// with the actor on top.
		if (!bDeleteMe)
			XLevel->MoveActor(this, Down, Rotation, Hit);
		return;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Landing.
-----------------------------------------------------------------------------*/

// Raises FellOutOfWorld when the actor is below its zone's kill height;
// true when that destroyed it.
static UBOOL KilledBelowKillZ(AActor* Actor)
{
	const AZoneInfo* Zone = Actor->Region.Zone;
	if (Zone && Actor->Location.Z < Zone->KillZ)
	{
		AActorEvents::FellOutOfWorld_Parms Parms{Zone->KillZType};
		appSendActorEvent(Actor, ENGINE_FellOutOfWorld, &Parms, 0);
	}
	// The event alone does not end the landing: an actor whose handler keeps it alive goes on to
	// land.
	return Actor->bDeleteMe;
}

void AActor::processLanded(FVector HitNormal, AActor* HitActor, FLOAT /*RemainingTime*/, INT /*Iterations*/)
{
	guard(AActor::processLanded);
	if (KilledBelowKillZ(this))
		return;
	const FPhysicsVolumeFacts Vol(this);
	// Such a volume throws the actor off again at its own velocity plus 80 upward. No Landed event
	// is sent and the mode stays as it was.
	if (Vol.bLandingBounce && !Vol.ZoneVelocity.IsZero())
	{
		Velocity = Vol.ZoneVelocity + FVector(0, 0, 80);
		return;
	}
	AActorEvents::Landed_Parms Parms{HitNormal};
	appSendActorEvent(this, NAME_Landed, &Parms, 1);
	if (bDeleteMe)
		return;
	// Tested after the event, so a mode chosen by the Landed handler is kept. A null HitActor
	// makes setPhysics look for the base itself.
	if (Physics == PHYS_Falling)
	{
		setPhysics(PHYS_None, HitActor, HitNormal);
		Velocity = FVector(0, 0, 0);
	}
	if (bOrientOnSlope && Physics == PHYS_None && XLevel)
	{
		FCheckResult Hit(1.f);
		// A move of zero distance changes the rotation only, still by way of the level.
		XLevel->MoveActor(this, FVector(0, 0, 0), FindSlopeRotation(HitNormal, Rotation), Hit);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Buoyancy.
-----------------------------------------------------------------------------*/

void AActor::GetNetBuoyancy(FLOAT& NetBuoyancy, FLOAT& NetFluidFriction)
{
	guard(AActor::GetNetBuoyancy);
	APhysicsVolume* V = PhysicsVolume;
	// Both outputs stay untouched here, and also in a dry volume with the default gravity, so
	// callers must set them to zero first, as physFalling does.
	if (!V)
		return;
	if (V->bWaterVolume)
	{
		FLOAT Fraction = 1.f;
		if (CollisionHeight != 0.f && Buoyancy != 0.f && V->Brush)
		{
			FCheckResult Hit(1.f);
			// Traces from the actor's top down to its bottom, so Hit.Time is the share of its
			// height above the water. A hit at 0.25 gives a Fraction of 0.75.
			V->Brush->LineCheck(Hit, V, Location - FVector(0, 0, CollisionHeight),
			                    Location + FVector(0, 0, CollisionHeight), FVector(0, 0, 0), 0, 0);
			// No hit keeps Fraction at 1, which treats the actor as fully under water.
			if (Hit.Time != 1.f)
				Fraction = 1.f - Hit.Time;
		}
		NetBuoyancy = Buoyancy * Fraction;
		NetFluidFriction = V->FluidFriction * Fraction;
	}
	else if (Level)
	{
		APhysicsVolume* Default = Level->GetDefaultPhysicsVolume();
		// A dry volume whose vertical gravity differs from the level's default gives half of the
		// buoyancy and friction.
		if (Default && V->Gravity.Z != Default->Gravity.Z)
		{
			NetBuoyancy = 0.5f * Buoyancy;
			NetFluidFriction = 0.5f * V->FluidFriction;
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

void AActor::execMoveSmooth(FFrame& Stack, void* Result)
{
	FVector Delta(0, 0, 0);
	Stack.Step(Stack.Object, &Delta);
	P_FINISH;
	bTeleportMoved = 0;
	*static_cast<UBOOL*>(Result) = moveSmooth(Delta);
}

void AActor::execSetPhysics(FFrame& Stack, void* /*Result*/)
{
	P_GET_BYTE(NewPhysics);
	P_FINISH;
	// Script names no floor, so modes that keep one go through FindBase.
	setPhysics(NewPhysics, nullptr, FVector(0, 0, 1));
}

void AActor::execAutonomousPhysics(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(DeltaSeconds);
	P_FINISH;
	// The acceleration the server receives: tenths, cut toward zero.
	appPhysicsSanitize(this);
	// 12.37 becomes 12.3 and -0.57 becomes -0.5. The vector has to be finite before it is cut to
	// integers.
	Acceleration = FVector(0.1f * FLOAT(appTrunc(10.f * Acceleration.X)), 0.1f * FLOAT(appTrunc(10.f * Acceleration.Y)),
	                       0.1f * FLOAT(appTrunc(10.f * Acceleration.Z)));
	if (Physics != PHYS_None)
		performPhysics(DeltaSeconds);
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
struct FPhysicsNative
{
	const TCHAR* Name;
	INT Number; // 0: found by name only
	Native Func;
};
// Number is the slot in GNatives, so two entries must not share one.
const FPhysicsNative GPhysicsNatives[] = {
    {TEXT("intAActorexecMoveSmooth"), 3969, ZR_NATIVE(AActor, execMoveSmooth)},
    {TEXT("intAActorexecSetPhysics"), 3970, ZR_NATIVE(AActor, execSetPhysics)},
    {TEXT("intAActorexecAutonomousPhysics"), 3971, ZR_NATIVE(AActor, execAutonomousPhysics)},
};
const FPhysicsNative GPawnNatives[] = {
    {TEXT("intAPawnexecForceCrouch"), 0, ZR_NATIVE(APawn, execForceCrouch)},
    // The movement animation (ZrPawnAnimation.cpp).
    {TEXT("intAPawnexecGet4WayDirection"), 0, ZR_NATIVE(APawn, execGet4WayDirection)},
    {TEXT("intAPawnexecSetTwistLook"), 0, ZR_NATIVE(APawn, execSetTwistLook)},
};

// Returns the address of the table's Func field, not the function itself, so the caller has to
// read the pointer through it. The tables are static, which keeps that address valid.
template <INT N> void* FindPhysicsNative(const FPhysicsNative (&Table)[N], const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	for (const FPhysicsNative& E : Table)
		if (appStrcmp(E.Name, Name) == 0)
			return const_cast<Native*>(&E.Func);
	return nullptr;
}
} // namespace

void* appFindEnginePhysicsNative(const TCHAR* Name)
{
	return FindPhysicsNative(GPhysicsNatives, Name);
}

void* appFindEnginePawnNative(const TCHAR* Name)
{
	// This table is searched first, so its entry wins over a perception native of the same name.
	if (void* Found = FindPhysicsNative(GPawnNatives, Name))
		return Found;
	return appFindEnginePerceptionNative(Name);
}

void RegisterEnginePhysicsNatives()
{
	guard(RegisterEnginePhysicsNatives);
	for (const FPhysicsNative& E : GPhysicsNatives)
		if (E.Number && GNatives[E.Number] != E.Func)
			GRegisterNative(E.Number, E.Func);
	unguard;
}
