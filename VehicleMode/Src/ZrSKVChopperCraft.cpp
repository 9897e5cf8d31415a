// The chopper craft: the force model (thrust and strafe in the horizontal
// plane, rise or vertical damping with turbulence, the heading control it
// shares with the hover craft; undriven, a push down) and the network
// state.
#include "ZrVehicleMode.h"

#include "ZrKarma.h"

#include <cmath>

namespace
{
// A driver's axis as the craft reads it: -1..1, NaN as no input.
FLOAT SKVCAxis(FLOAT V)
{
	if (!(V == V))
		return 0.f;
	return V < -1.f ? -1.f : (V > 1.f ? 1.f : V);
}

UBOOL SKVCSameVector(const FVector& A, const FVector& B)
{
	return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}

// One turbulence component: (r * 2^-31 - 0.5) * 2 * Magnitude from the
// engine's stream, kept below Magnitude (a float would round the largest
// draws up onto it).
FLOAT SKVCTurbulence(FLOAT Magnitude)
{
	const double R = double(appRand()) * (1.0 / 2147483648.0);
	const FLOAT V = FLOAT((R - 0.5) * 2.0 * double(Magnitude));
	return V >= Magnitude && Magnitude > 0.f ? std::nextafter(Magnitude, 0.f) : V;
}
} // namespace

UBOOL FCopterState::Matches(const FCopterState& O) const
{
	return SKVCSameVector(ChassisPosition, O.ChassisPosition) && ChassisQuaternion.X == O.ChassisQuaternion.X &&
	       ChassisQuaternion.Y == O.ChassisQuaternion.Y && ChassisQuaternion.Z == O.ChassisQuaternion.Z &&
	       ChassisQuaternion.W == O.ChassisQuaternion.W && SKVCSameVector(ChassisLinVel, O.ChassisLinVel) &&
	       SKVCSameVector(ChassisAngVel, O.ChassisAngVel) && ServerThrust == O.ServerThrust &&
	       ServerStrafe == O.ServerStrafe && ServerRise == O.ServerRise && ServerAimPitch == O.ServerAimPitch &&
	       ServerAimYaw == O.ServerAimYaw;
}

void ASKVChopperCraft::UpdateVehicle(FLOAT DeltaTime)
{
	guard(ASKVChopperCraft::UpdateVehicle);
	ScaledForwardSpeed = 0.f;
	if (!KIsAwake() || !Cast<UKarmaParams>(KParams))
		return;
	const FVector U(0.f, 0.f, 1.f);
	if (!bDriving)
	{
		KAddForces(FVector(0.f, 0.f, -MaxRiseForce), FVector(0.f, 0.f, 0.f));
		return;
	}
	const FCoords C = GMath.UnitCoords / Rotation;
	const FVector F = appCraftHorizontal(C.XAxis), R = appCraftHorizontal(C.YAxis);
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	const FLOAT vF = Velocity | F, vL = Velocity | R;
	const FLOAT Thrust = OutputThrust, Strafe = OutputStrafe, Rise = OutputRise;
	FVector Force = F * (Thrust * MaxThrustForce - (1.f - std::fabs(Thrust)) * ForwardDamping * vF) +
	                R * (-Strafe * MaxStrafeForce - (1.f - std::fabs(Strafe)) * LateralDamping * vL);

	// The turbulence, redrawn once more than TurbulenceInterval has passed
	// (a magnitude that is not finite draws none).
	TurbulenceTime += DeltaTime;
	if (TurbulenceTime > TurbulenceInterval)
	{
		TurbulenceTime = 0.f;
		const FLOAT M = std::isfinite(TurbulenceMagnitude) ? std::fabs(TurbulenceMagnitude) : 0.f;
		TurbulenceForce.X = SKVCTurbulence(M);
		TurbulenceForce.Y = SKVCTurbulence(M);
		TurbulenceForce.Z = SKVCTurbulence(M);
		TurbulenceTorque.X = SKVCTurbulence(M);
		TurbulenceTorque.Y = SKVCTurbulence(M);
		TurbulenceTorque.Z = SKVCTurbulence(M);
	}
	FVector Torque(0.f, 0.f, 0.f);
	if (Rise == 0.f)
	{
		Force -= U * (UpDamping * (Velocity | U));
		Force += TurbulenceForce;
		Torque = TurbulenceTorque;
	}
	else
		Force += U * (Rise * MaxRiseForce);

	UBOOL bInit = bHeadingInitialized;
	Torque += appCraftHeadingTorque(appCraftHeadingTuning(*this), DeltaTime, Rotation, AimPitch, AimYaw, Thrust, Strafe,
	                                Body.AngVel, TargetHeading, bInit);
	bHeadingInitialized = bInit ? 1 : 0;
	ScaledForwardSpeed = std::fabs(vF * 0.025568182f);
	KAddForces(Force, Torque);
	unguard;
}

UBOOL ASKVChopperCraft::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVChopperCraft::Tick);
	const UBOOL Result = ASKVVehicle::Tick(DeltaTime, TickType);
	if (!Result || bDeleteMe)
		return Result;
	if (Role == ROLE_Authority)
	{
		if (Driver)
		{
			OutputThrust = SKVCAxis(ThrottleInput);
			OutputStrafe = SKVCAxis(SteerInput);
			OutputRise = SKVCAxis(VerticalInput);
			KWake();
		}
		PackState();
	}
	return Result;
	unguard;
}

void ASKVChopperCraft::PackState()
{
	guard(ASKVChopperCraft::PackState);
	if (!KIsAwake())
		return;
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	CopState.ChassisPosition = Body.Position;
	CopState.ChassisQuaternion = Body.Quaternion;
	CopState.ChassisLinVel = Body.LinVel * 10.f;
	CopState.ChassisAngVel = Body.AngVel * 1000.f;
	CopState.ServerThrust = appPackCraftInput(OutputThrust);
	CopState.ServerStrafe = appPackCraftInput(OutputStrafe);
	CopState.ServerRise = appPackCraftInput(OutputRise);
	appCaptureCraftAim(this);
	bRepDirty = 1;
	CopState.ServerAimPitch = AimPitch;
	CopState.ServerAimYaw = AimYaw;
	unguard;
}

void ASKVChopperCraft::PostNetReceive()
{
	guard(ASKVChopperCraft::PostNetReceive);
	ASKVVehicle::PostNetReceive();
	if (bDeleteMe || CopState.Matches(OldCopState))
		return;
	OldCopState = CopState;
	// The body's state as the rigid-body layer takes it, through its checks
	// (the class's KUpdateState hands it over).
	ChassisState.Position = CopState.ChassisPosition;
	ChassisState.Quaternion = CopState.ChassisQuaternion;
	ChassisState.LinVel = CopState.ChassisLinVel * 0.1f;
	ChassisState.AngVel = CopState.ChassisAngVel * 0.001f;
	bNewCopState = 1;
	OutputThrust = appUnpackCraftInput(CopState.ServerThrust);
	OutputStrafe = appUnpackCraftInput(CopState.ServerStrafe);
	OutputRise = appUnpackCraftInput(CopState.ServerRise);
	appApplyCraftAim(this, CopState.ServerAimPitch, CopState.ServerAimYaw);
	unguard;
}
