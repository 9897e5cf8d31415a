// The plane craft: an engine thrust that ramps with the throttle, lift and
// drag by the angle of attack, sideslip damping and the pitch and roll the
// controller's view movement asks for, before every rigid-body step; the
// network state, sent unscaled.
#include "ZrVehicleMode.h"

#include "ZrKarma.h"

#include <cmath>

namespace
{
// An axis from the controller or from the server's state (a client's or a
// peer's float): -1..1, NaN as 0.
FLOAT SKVPlaneAxis(FLOAT V)
{
	if (!(V == V))
		return 0.f;
	return V < -1.f ? -1.f : (V > 1.f ? 1.f : V);
}

UBOOL SKVPlaneSameVector(const FVector& A, const FVector& B)
{
	return A.X == B.X && A.Y == B.Y && A.Z == B.Z;
}
} // namespace

UBOOL FPlaneCraftState::Matches(const FPlaneCraftState& O) const
{
	return SKVPlaneSameVector(ChassisPosition, O.ChassisPosition) && ChassisQuaternion.X == O.ChassisQuaternion.X &&
	       ChassisQuaternion.Y == O.ChassisQuaternion.Y && ChassisQuaternion.Z == O.ChassisQuaternion.Z &&
	       ChassisQuaternion.W == O.ChassisQuaternion.W && SKVPlaneSameVector(ChassisLinVel, O.ChassisLinVel) &&
	       SKVPlaneSameVector(ChassisAngVel, O.ChassisAngVel) && ServerThrust == O.ServerThrust &&
	       ServerStrafe == O.ServerStrafe && ServerRise == O.ServerRise && ServerAimPitch == O.ServerAimPitch &&
	       ServerAimYaw == O.ServerAimYaw;
}

INT ASKVPlaneCraft::ViewInput(INT Component)
{
	const INT V = INT(DWORD(Component) & 0xffff);
	return V > 32768 ? V - 65536 : V;
}

FLOAT ASKVPlaneCraft::AttackKey(const FVector& X, const FVector& Z, const FVector& V, FLOAT S)
{
	if (!(S > 0.f))
		return 0.f;
	FLOAT C = (X | V) / S;
	C = C < -1.f ? -1.f : (C > 1.f ? 1.f : C);
	// Twice the angle in degrees (360 / pi per radian).
	const FLOAT Key = FLOAT(std::acos(DOUBLE(C))) * 114.59165f;
	return (Z | V) > 0.f ? -Key : Key;
}

void ASKVPlaneCraft::UpdateVehicle(FLOAT DeltaTime)
{
	guard(ASKVPlaneCraft::UpdateVehicle);
	if (!KIsAwake())
		return;
	const FCoords C = GMath.UnitCoords / Rotation;
	const FVector X = C.XAxis, Y = C.YAxis, Z = C.ZAxis;
	if (!Cast<UKarmaParams>(KParams) || !Controller)
		return;

	// The view movement gathered since the last update, consumed.
	const INT P = ViewInput(Controller->Rotation.Pitch);
	const INT Q = ViewInput(Controller->Rotation.Yaw);
	Controller->Rotation = FRotator(0, 0, 0);

	// The thrust ramps with the raw throttle; a step that is not a finite
	// positive time changes nothing.
	const FLOAT Dt = std::isfinite(DeltaTime) && DeltaTime > 0.f ? DeltaTime : 0.f;
	const FLOAT Step = ThrustRate * Dt;
	if (!std::isfinite(CurrentThrust))
		CurrentThrust = 0.f;
	if (ThrottleInput > 0.f)
	{
		const FLOAT T = CurrentThrust + Step;
		CurrentThrust = T < MaxThrust ? T : MaxThrust;
	}
	else
	{
		const FLOAT T = CurrentThrust - Step;
		CurrentThrust = T > 0.f ? T : 0.f;
	}
	if (!std::isfinite(CurrentThrust))
		CurrentThrust = 0.f;

	// Lift and drag by the angle of attack of the velocity in the craft's
	// forward-up plane.
	const FLOAT VL = Velocity | Y;
	const FVector V = Velocity - Y * VL;
	const FLOAT S = V.Size();
	const FLOAT Load = AirFactor * S * S;
	FVector Lift(0, 0, 0), Drag(0, 0, 0);
	if (S > 0.f)
	{
		const FLOAT Key = AttackKey(X, Z, V, S);
		Lift = Z * (LiftCurve.Eval(Key) * Load);
		const FVector D = Velocity.SizeSquared() >= 1e-8f ? Velocity.UnsafeNormal() : Velocity;
		Drag = -D * (DragCurve.Eval(Key) * Load);
	}
	const FVector Force = X * CurrentThrust + Lift + Drag - Y * (0.2f * VL);

	// The view's pitch pitches the craft, its yaw rolls it, both at full
	// size from 3000 units a second.
	const FLOAT K = S / 3000.f < 1.f ? S / 3000.f : 1.f;
	const FVector Torque =
	    Y * (FLOAT(P) / 4096.f * PitchInputTorque * K) + X * (-FLOAT(Q) / 4096.f * RollInputTorque * K);
	// The rigid-body layer refuses a force or torque that is not finite.
	KAddForces(Force, Torque);
	unguard;
}

UBOOL ASKVPlaneCraft::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVPlaneCraft::Tick);
	const UBOOL Result = ASKVVehicle::Tick(DeltaTime, TickType);
	if (!Result || bDeleteMe)
		return Result;
	if (Role == ROLE_Authority)
	{
		if (Driver)
		{
			OutputThrust = SKVPlaneAxis(ThrottleInput);
			OutputStrafe = SKVPlaneAxis(SteerInput);
			OutputRise = SKVPlaneAxis(VerticalInput);
			KWake();
		}
		PackState();
	}
	return Result;
	unguard;
}

void ASKVPlaneCraft::PackState()
{
	guard(ASKVPlaneCraft::PackState);
	if (!KIsAwake())
		return;
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	PlaneState.ChassisPosition = Body.Position;
	PlaneState.ChassisQuaternion = Body.Quaternion;
	PlaneState.ChassisLinVel = Body.LinVel;
	PlaneState.ChassisAngVel = Body.AngVel;
	PlaneState.ServerThrust = OutputThrust;
	PlaneState.ServerStrafe = OutputStrafe;
	PlaneState.ServerRise = OutputRise;
	appCaptureCraftAim(this);
	bRepDirty = 1;
	PlaneState.ServerAimPitch = AimPitch;
	PlaneState.ServerAimYaw = AimYaw;
	unguard;
}

void ASKVPlaneCraft::PostNetReceive()
{
	guard(ASKVPlaneCraft::PostNetReceive);
	ASKVVehicle::PostNetReceive();
	// The events above may have ended the craft.
	if (bDeleteMe || PlaneState.Matches(OldPlaneState))
		return;
	OldPlaneState = PlaneState;
	// Handed to the body only through the rigid-body layer's checks.
	ChassisState.Position = PlaneState.ChassisPosition;
	ChassisState.Quaternion = PlaneState.ChassisQuaternion;
	ChassisState.LinVel = PlaneState.ChassisLinVel;
	ChassisState.AngVel = PlaneState.ChassisAngVel;
	bNewPlaneState = 1;
	// Raw floats from the server: kept to the outputs' range.
	OutputThrust = SKVPlaneAxis(PlaneState.ServerThrust);
	OutputStrafe = SKVPlaneAxis(PlaneState.ServerStrafe);
	OutputRise = SKVPlaneAxis(PlaneState.ServerRise);
	appApplyCraftAim(this, PlaneState.ServerAimPitch, PlaneState.ServerAimYaw);
	unguard;
}
