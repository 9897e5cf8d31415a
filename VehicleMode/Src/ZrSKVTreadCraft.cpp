// The tread craft: throttle and steering turned into one force and one
// torque on the hull before every rigid-body step, damped along and about
// each axis; the network state from the server's body to the clients'.
#include "ZrVehicleMode.h"

#include "ZrKarma.h"

#include <cmath>

namespace
{
// A driver's axis (ThrottleInput, SteerInput; it may come from a client): -1..1,
// NaN as no input.
FLOAT SKVTreadAxis(FLOAT V)
{
	if (!(V == V))
		return 0.f;
	return V < -1.f ? -1.f : (V > 1.f ? 1.f : V);
}

UBOOL SKVTreadSameVector(const FVector& A, const FVector& B)
{
	return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}
} // namespace

UBOOL FTreadCraftState::Matches(const FTreadCraftState& O) const
{
	return SKVTreadSameVector(ChassisPosition, O.ChassisPosition) && ChassisQuaternion.X == O.ChassisQuaternion.X &&
	       ChassisQuaternion.Y == O.ChassisQuaternion.Y && ChassisQuaternion.Z == O.ChassisQuaternion.Z &&
	       ChassisQuaternion.W == O.ChassisQuaternion.W && SKVTreadSameVector(ChassisLinVel, O.ChassisLinVel) &&
	       SKVTreadSameVector(ChassisAngVel, O.ChassisAngVel) && ServerThrottle == O.ServerThrottle &&
	       ServerSteering == O.ServerSteering && ServerAimPitch == O.ServerAimPitch && ServerAimYaw == O.ServerAimYaw;
}

void ASKVTreadCraft::UpdateVehicle(FLOAT /*DeltaTime*/)
{
	guard(ASKVTreadCraft::UpdateVehicle);
	ScaledForwardSpeed = 0.f;
	if (!KIsAwake())
		return;
	const FCoords C = GMath.UnitCoords / Rotation;
	const FVector X = C.XAxis, Y = C.YAxis, Z = C.ZAxis;
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	const FVector W = Body.AngVel;

	const FLOAT VF = Velocity | X;
	const FLOAT VL = Velocity | Y;
	FLOAT DF = ForwardDamping, DL = LateralDamping;
	if (!Driver)
	{
		DF += ParkingDamping;
		DL += ParkingDamping;
	}
	// Below the invert throttle (reversing) the hull turns the other way;
	// the turning brake takes the raw steering's size.
	const FLOAT S = OutputThrottle - SteerInvertThrottle >= 0.f ? OutputSteering : -OutputSteering;
	const FVector Force =
	    X * (OutputThrottle * MaxThrust - VF * DF - std::fabs(OutputSteering) * VF * SteerForwardDamping) +
	    Y * (-VL * DL);
	const FVector Torque = Y * (OutputThrottle * ThrottlePitchTorque - (W | Y) * PitchDamping) +
	                       Z * (-S * SteerTorque - (W | Z) * YawDamping) +
	                       X * (S * SteerRollTorque - (W | X) * RollDamping);
	// The rigid-body layer refuses a force or torque that is not finite.
	KAddForces(Force, Torque);
	ScaledForwardSpeed = std::fabs(VF * 0.025568182f);
	unguard;
}

UBOOL ASKVTreadCraft::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVTreadCraft::Tick);
	const UBOOL Result = ASKVVehicle::Tick(DeltaTime, TickType);
	if (!Result || bDeleteMe)
		return Result;
	if (Role == ROLE_Authority)
	{
		OutputThrottle = SKVTreadAxis(ThrottleInput);
		OutputSteering = SKVTreadAxis(SteerInput);
		if (OutputThrottle != 0.f || OutputSteering != 0.f)
			KWake();
		PackState();
	}
	return Result;
	unguard;
}

void ASKVTreadCraft::PackState()
{
	guard(ASKVTreadCraft::PackState);
	if (!KIsAwake())
		return;
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	TreadState.ChassisPosition = Body.Position;
	TreadState.ChassisQuaternion = Body.Quaternion;
	TreadState.ChassisLinVel = Body.LinVel * 10.f;
	TreadState.ChassisAngVel = Body.AngVel * 1000.f;
	TreadState.ServerThrottle = appPackCraftInput(OutputThrottle);
	TreadState.ServerSteering = appPackCraftInput(OutputSteering);
	appCaptureCraftAim(this);
	bRepDirty = 1;
	TreadState.ServerAimPitch = AimPitch;
	TreadState.ServerAimYaw = AimYaw;
	unguard;
}

void ASKVTreadCraft::PostNetReceive()
{
	guard(ASKVTreadCraft::PostNetReceive);
	ASKVVehicle::PostNetReceive();
	// The events above may have ended the craft.
	if (bDeleteMe || TreadState.Matches(OldTreadState))
		return;
	OldTreadState = TreadState;
	// Handed to the body only through the rigid-body layer's checks (a
	// state that is not finite, out of range or without a turn is refused
	// there).
	ChassisState.Position = TreadState.ChassisPosition;
	ChassisState.Quaternion = TreadState.ChassisQuaternion;
	ChassisState.LinVel = TreadState.ChassisLinVel * 0.1f;
	ChassisState.AngVel = TreadState.ChassisAngVel * 0.001f;
	bNewTreadState = 1;
	OutputThrottle = appUnpackCraftInput(TreadState.ServerThrottle);
	OutputSteering = appUnpackCraftInput(TreadState.ServerSteering);
	appApplyCraftAim(this, TreadState.ServerAimPitch, TreadState.ServerAimYaw);
	unguard;
}
