// The hover craft: its repulsors on while driven and the actors they may
// push against; the force model (thrust and strafe in the horizontal plane,
// the heading control shared with the chopper craft); the network state.
#include "ZrVehicleMode.h"

#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrKarma.h"

#include <cmath>

namespace
{
// A driver's axis as the craft reads it: it may come from a client, so
// -1..1 with NaN as no input.
FLOAT SKVHAxis(FLOAT V)
{
	if (!(V == V))
		return 0.f;
	return V < -1.f ? -1.f : (V > 1.f ? 1.f : V);
}

FLOAT SKVHClamp(FLOAT V, FLOAT Limit)
{
	return V < -Limit ? -Limit : (V > Limit ? Limit : V);
}

// Above pi less a turn, below -pi a turn more (once).
FLOAT SKVHWrapOnce(FLOAT A)
{
	const FLOAT Pi = FLOAT(PI);
	if (A > Pi)
		return A - 2.f * Pi;
	if (A < -Pi)
		return A + 2.f * Pi;
	return A;
}

UBOOL SKVHSameVector(const FVector& A, const FVector& B)
{
	return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}

UBOOL SKVHSameQuat(const FQuat& A, const FQuat& B)
{
	return A.X == B.X && A.Y == B.Y && A.Z == B.Z && A.W == B.W;
}
} // namespace

/*-----------------------------------------------------------------------------
    The heading control of the hover and chopper craft.
-----------------------------------------------------------------------------*/

FVector appCraftHorizontal(const FVector& V)
{
	const FVector H(V.X, V.Y, 0.f);
	return H.SizeSquared() >= 1e-8f ? H.UnsafeNormal() : H;
}

FLOAT appCraftHeading(const FVector& D)
{
	const FLOAT C = D.X < -1.f ? -1.f : (D.X > 1.f ? 1.f : D.X);
	const FLOAT A = std::acos(C == C ? C : 1.f);
	return D.Y < 0.f ? -A : A;
}

FVector appCraftHeadingTorque(const FCraftHeadingTuning& T, FLOAT DeltaTime, const FRotator& Rotation, INT AimPitch,
                              INT AimYaw, FLOAT Thrust, FLOAT Strafe, const FVector& AngVel, FLOAT& TargetHeading,
                              UBOOL& bHeadingInitialized)
{
	const FLOAT Pi = FLOAT(PI);
	const FCoords C = GMath.UnitCoords / Rotation;
	const FVector X = C.XAxis, Y = C.YAxis, U(0.f, 0.f, 1.f);
	const FVector F = appCraftHorizontal(X);
	const FVector A = appCraftHorizontal((GMath.UnitCoords / FRotator(AimPitch, AimYaw, 0)).XAxis);
	const FLOAT h = appCraftHeading(F), a = appCraftHeading(A);

	// A heading that is not finite (content, or a state gone bad) starts
	// again from the craft's own.
	if (!bHeadingInitialized || !std::isfinite(TargetHeading))
	{
		TargetHeading = h;
		bHeadingInitialized = 1;
	}
	// The step toward the aim, at most DeltaTime * MaxYawRate; a rate or
	// step that is not finite or not positive gives no turn.
	const FLOAT Limit = DeltaTime * T.MaxYawRate;
	const FLOAT d = std::isfinite(Limit) && Limit > 0.f ? SKVHClamp(SKVHWrapOnce(a - TargetHeading), Limit) : 0.f;
	// Into -pi..pi by whole turns, however far it lies.
	const FLOAT Next = std::remainder(TargetHeading + d, 2.f * Pi);
	TargetHeading = std::isfinite(Next) ? Next : h;
	const FLOAT e = SKVHWrapOnce(TargetHeading - h);

	const FLOAT Yaw = SKVHClamp(e * T.TurnTorqueFactor / Pi, T.TurnTorqueMax);
	const FLOAT Roll = SKVHClamp(-e * T.RollTorqueTurnFactor / Pi + Strafe * T.RollTorqueStrafeFactor, T.RollTorqueMax);
	const FLOAT Pitch = SKVHClamp(Thrust * T.PitchTorqueFactor, T.PitchTorqueMax);
	return U * Yaw + X * Roll + Y * Pitch - U * ((AngVel | U) * T.YawDamping) - X * ((AngVel | X) * T.RollDamping) -
	       Y * ((AngVel | Y) * T.PitchDamping);
}

/*-----------------------------------------------------------------------------
    The hover craft.
-----------------------------------------------------------------------------*/

UBOOL FHoverCraftState::Matches(const FHoverCraftState& O) const
{
	return SKVHSameVector(ChassisPosition, O.ChassisPosition) && SKVHSameQuat(ChassisQuaternion, O.ChassisQuaternion) &&
	       SKVHSameVector(ChassisLinVel, O.ChassisLinVel) && SKVHSameVector(ChassisAngVel, O.ChassisAngVel) &&
	       ServerThrust == O.ServerThrust && ServerStrafe == O.ServerStrafe && ServerAimPitch == O.ServerAimPitch &&
	       ServerAimYaw == O.ServerAimYaw;
}

UBOOL ASKVHoverCraft::KRepulsorsShouldHit(AActor* Other)
{
	APawn* P = Cast<APawn>(Other);
	if (!P)
		return 1;
	if (P->IsA(ASKVChopperCraft::StaticClass()))
		return 0;
	if (P->IsA(AVehicle::StaticClass()))
		return 1;
	// On foot: pass through an enemy.
	if (P->PlayerReplicationInfo && P->PlayerReplicationInfo->Team &&
	    P->PlayerReplicationInfo->Team->TeamIndex != INT(Team))
		return 0;
	return 1;
}

void ASKVHoverCraft::UpdateVehicle(FLOAT DeltaTime)
{
	guard(ASKVHoverCraft::UpdateVehicle);
	ScaledForwardSpeed = 0.f;
	if (!KIsAwake() || !Cast<UKarmaParams>(KParams) || !Controller)
		return;
	const FCoords C = GMath.UnitCoords / Rotation;
	const FVector F = appCraftHorizontal(C.XAxis), R = appCraftHorizontal(C.YAxis);
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	const FVector W = Body.AngVel;
	const FLOAT vF = Velocity | F, vL = Velocity | R;
	const FLOAT Thrust = OutputThrust, Strafe = OutputStrafe;
	const FVector Force = F * (Thrust * MaxThrustForce - (1.f - std::fabs(Thrust)) * ForwardDamping * vF) +
	                      R * (-Strafe * MaxStrafeForce - (1.f - std::fabs(Strafe)) * LateralDamping * vL);
	UBOOL bInit = bHeadingInitialized;
	const FVector Torque = appCraftHeadingTorque(appCraftHeadingTuning(*this), DeltaTime, Rotation, AimPitch, AimYaw,
	                                             Thrust, Strafe, W, TargetHeading, bInit);
	bHeadingInitialized = bInit ? 1 : 0;
	KAddForces(Force, Torque);
	ScaledForwardSpeed = std::fabs(vF * 0.025568182f);
	unguard;
}

UBOOL ASKVHoverCraft::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVHoverCraft::Tick);
	const UBOOL Result = ASKVVehicle::Tick(DeltaTime, TickType);
	if (!Result || bDeleteMe)
		return Result;
	if (Role == ROLE_Authority)
	{
		if (Driver)
		{
			OutputThrust = SKVHAxis(ThrottleInput);
			OutputStrafe = SKVHAxis(SteerInput);
			KWake();
		}
		PackState();
	}
	if (UKarmaParams* P = Cast<UKarmaParams>(KParams))
		for (INT i = 0; i < P->Repulsors.Num(); i++)
			if (AKRepulsor* Rep = P->Repulsors(i))
				Rep->bRepulsorActive = bDriving ? 1 : 0;
	return Result;
	unguard;
}

void ASKVHoverCraft::PackState()
{
	guard(ASKVHoverCraft::PackState);
	if (!KIsAwake())
		return;
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	HoverState.ChassisPosition = Body.Position;
	HoverState.ChassisQuaternion = Body.Quaternion;
	HoverState.ChassisLinVel = Body.LinVel * 10.f;
	HoverState.ChassisAngVel = Body.AngVel * 1000.f;
	HoverState.ServerThrust = appPackCraftInput(OutputThrust);
	HoverState.ServerStrafe = appPackCraftInput(OutputStrafe);
	appCaptureCraftAim(this);
	bRepDirty = 1;
	HoverState.ServerAimPitch = AimPitch;
	HoverState.ServerAimYaw = AimYaw;
	unguard;
}

void ASKVHoverCraft::PostNetReceive()
{
	guard(ASKVHoverCraft::PostNetReceive);
	ASKVVehicle::PostNetReceive();
	if (bDeleteMe)
		return;
	if (Driver != OldDriver)
	{
		OldDriver = Driver;
		appSendActorEvent(this, ENGINE_SVehicleUpdateParams, nullptr, 0);
		// Script may have ended the craft.
		if (bDeleteMe)
			return;
	}
	if (HoverState.Matches(OldHoverState))
		return;
	OldHoverState = HoverState;
	// The body's state as the rigid-body layer takes it, through its checks
	// (the class's KUpdateState hands it over).
	ChassisState.Position = HoverState.ChassisPosition;
	ChassisState.Quaternion = HoverState.ChassisQuaternion;
	ChassisState.LinVel = HoverState.ChassisLinVel * 0.1f;
	ChassisState.AngVel = HoverState.ChassisAngVel * 0.001f;
	bNewHoverState = 1;
	OutputThrust = appUnpackCraftInput(HoverState.ServerThrust);
	OutputStrafe = appUnpackCraftInput(HoverState.ServerStrafe);
	appApplyCraftAim(this, HoverState.ServerAimPitch, HoverState.ServerAimYaw);
	unguard;
}
