// The wheeled craft: the input byte every craft packs its driver's axes in;
// the drive model on the simple vehicle's wheels (engine, gearbox, clutch
// share, brakes, steering, chassis torques); the network state; the stunt
// tracking and the charging jump.
#include "ZrVehicleMode.h"

#include "ZrActorEvents.h"
#include "ZrKarma.h"
#include "ZrSkeletalMesh.h"

#include <cmath>
#include <cstdlib>

// Turns driver axes into wheel, engine and chassis state and keeps server and clients in step. On
// the authority, Tick measures speed and tilt, lets ProcessCarInput choose gas, brake and gear,
// then has PackState copy the result into CarState; elsewhere PostNetReceive unpacks CarState into
// the same fields. UpdateVehicle reads those fields in each physics step and leaves EngineRPM and
// TotalSpinVel for the next step and for ChangeGear. Tick ends with TrackStunts and ChargeJump,
// which send events that may delete the craft, so bDeleteMe is tested after each.
BYTE appPackCraftInput(FLOAT Value)
{
	// A client's value: NaN is no input, the rest kept to -1..1.
	if (!(Value == Value))
		Value = 0.f;
	Value = Value < -1.f ? -1.f : (Value > 1.f ? 1.f : Value);
	// 128 is no input; the positive half has 127 steps, the negative 128.
	const FLOAT Scaled = Value >= 0.f ? 128.f + Value * 127.f : 128.f + Value * 128.f;
	// Adding a half before the floor rounds to nearest: 0.5 scales to 191.5 and packs as 192, -0.5
	// packs as 64.
	const INT Rounded = appFloor(Scaled + 0.5f);
	return BYTE(Rounded < 0 ? 0 : (Rounded > 255 ? 255 : Rounded));
}

// Inverse of appPackCraftInput. Each half is divided by its own step count, so 0, 128 and 255 give
// exactly -1, 0 and 1, while 192 gives 64/127, about 0.504.
FLOAT appUnpackCraftInput(BYTE Packed)
{
	const INT Offset = INT(Packed) - 128;
	return Offset >= 0 ? FLOAT(Offset) / 127.f : FLOAT(Offset) / 128.f;
}

namespace
{
// A driver's axis as the craft reads it: it may come from a client, so
// -1..1 with NaN as no input.
FLOAT SKVAxis(FLOAT V)
{
	// NaN is the one value that differs from itself; infinities pass this test and saturate to -1
	// or 1 below.
	if (!(V == V))
		return 0.f;
	return V < -1.f ? -1.f : (V > 1.f ? 1.f : V);
}

// A content value that feeds arithmetic: a non-finite one counts 0.
FLOAT SKVFinite(FLOAT V)
{
	return std::isfinite(V) ? V : 0.f;
}

// NaN fails both comparisons and comes back unchanged, so this bounds a value but does not clean
// it; pair it with SKVFinite where NaN can occur.
FLOAT SKVClamp(FLOAT V, FLOAT Lo, FLOAT Hi)
{
	return V < Lo ? Lo : (V > Hi ? Hi : V);
}

FVector SKVUnitRow(const FMatrix& M, INT R)
{
	const FVector V(M.M[R][0], M.M[R][1], M.M[R][2]);
	// The length test keeps a collapsed axis from being divided by a length near zero; such a row
	// is returned as it is.
	return V.SizeSquared() >= 1e-8f ? V.UnsafeNormal() : V;
}

// The unit axes of a rotation: forward, right, up.
void SKVAxes(const FRotator& R, FVector& X, FVector& Y, FVector& Z)
{
	const FCoords C = GMath.UnitCoords / R;
	X = C.XAxis;
	Y = C.YAxis;
	Z = C.ZAxis;
}

// Exact comparison on purpose of change detection: the smallest difference counts, and a NaN never
// equals anything, so a state holding one always reads as changed.
UBOOL SKVSameFloat(FLOAT A, FLOAT B)
{
	return A == B;
}

UBOOL SKVSameVector(const FVector& A, const FVector& B)
{
	return SKVSameFloat(A.X, B.X) && SKVSameFloat(A.Y, B.Y) && SKVSameFloat(A.Z, B.Z);
}

} // namespace

// PostNetReceive uses this to tell a fresh server state from one already applied. Driver inputs
// are compared as packed bytes, so changes smaller than one packing step do not show.
UBOOL FCarState::Matches(const FCarState& O) const
{
	return SKVSameVector(ChassisPosition, O.ChassisPosition) && SKVSameFloat(ChassisQuaternion.X, O.ChassisQuaternion.X) &&
	       SKVSameFloat(ChassisQuaternion.Y, O.ChassisQuaternion.Y) &&
	       SKVSameFloat(ChassisQuaternion.Z, O.ChassisQuaternion.Z) &&
	       SKVSameFloat(ChassisQuaternion.W, O.ChassisQuaternion.W) && SKVSameVector(ChassisLinVel, O.ChassisLinVel) &&
	       SKVSameVector(ChassisAngVel, O.ChassisAngVel) && ServerRise == O.ServerRise &&
	       ServerBrake == O.ServerBrake && ServerGas == O.ServerGas && ServerGear == O.ServerGear &&
	       ServerSteering == O.ServerSteering && ServerAimPitch == O.ServerAimPitch && ServerAimYaw == O.ServerAimYaw;
}

FString appWheeledCraftDebugText(FLOAT OutputBrake, FLOAT EngineRPM, FLOAT EngineTorque)
{
	return FString::Printf(TEXT("OutputBrake: %f\tEngineRPM: %f    EngineTorque: %f"), OutputBrake, EngineRPM,
	                       EngineTorque);
}

/*-----------------------------------------------------------------------------
    Gears.
-----------------------------------------------------------------------------*/

INT ASKVWheeledCraft::ClampedGear() const
{
	// Keeps the index into GearRatios within 0..4 whatever Gear holds, including a byte received
	// from the network. Gear 0 is reverse.
	return Gear < 0 ? 0 : (Gear > 4 ? 4 : Gear);
}

// Top gear, at least 1 and never above 4, the highest index ClampedGear yields.
INT ASKVWheeledCraft::ForwardGears() const
{
	return NumForwardGears < 1 ? 1 : (NumForwardGears > 4 ? 4 : NumForwardGears);
}

// Moves at most one gear per call, judged by the EngineRPM the last physics step left. Reverse is
// entered and left directly, without looking at the engine speed.
void ASKVWheeledCraft::ChangeGear(UBOOL bReverse)
{
	guard(ASKVWheeledCraft::ChangeGear);
	const INT G = ClampedGear();
	if (bReverse)
	{
		Gear = 0;
		return;
	}
	if (G == 0)
	{
		Gear = 1;
		return;
	}
	const INT Top = ForwardGears();
	// Pulls the gear down to the top gear before shifting. With three forward gears, a stored 4
	// becomes 3 and cannot shift up again.
	Gear = G > Top ? Top : G;
	if (EngineRPM > ChangeUpPoint && Gear < Top)
		Gear++;
	else if (EngineRPM < ChangeDownPoint && Gear > 1)
		Gear--;
	unguard;
}

/*-----------------------------------------------------------------------------
    Driver input (server).
-----------------------------------------------------------------------------*/

void ASKVWheeledCraft::ProcessCarInput()
{
	// Needs ForwardVel and bIsInverted from the same Tick. Speeds between -StopThreshold and
	// StopThreshold count as standing; throttle within 0.01 of zero counts as released.
	guard(ASKVWheeledCraft::ProcessCarInput);
	const FLOAT T = SKVFinite(StopThreshold);
	// A car on its side or roof counts as moving forward.
	if (bIsInverted)
		ForwardVel = 2.f * T;
	const FLOAT V = SKVFinite(ForwardVel);
	// An empty car holds full brake in a forward gear. Returning here also skips KWake, so this
	// path does not wake a resting body.
	if (!Driver)
	{
		OutputBrake = 1.f;
		OutputGas = 0.f;
		ChangeGear(0);
		return;
	}
	const FLOAT Throttle = SKVAxis(ThrottleInput);
	const FLOAT Rise = SKVAxis(VerticalInput);
	UBOOL bReverse = 0;
	if (Throttle > 0.01f)
	{
		if (V < -T)
		{
			// Rolling backwards: brake, stay in reverse.
			bWasForward = 0;
			// With a threshold of 30, a car at -50 given throttle 0.8 brakes at 0.8 and gets no
			// gas until its speed rises to -30.
			OutputBrake = std::fabs(Throttle);
			bReverse = 1;
		}
		else
		{
			OutputBrake = 0.f;
			bWasForward = 1;
		}
	}
	else if (Throttle < -0.01f)
	{
		// Reverse is engaged only below the threshold and once bWasForward is clear; otherwise the
		// same throttle works as a brake.
		if (V < T && !bWasForward)
		{
			OutputBrake = 0.f;
			bReverse = 1;
		}
		else
		{
			// A human brakes one tick before reversing; an AI keeps its brake.
			if (V >= T || IsHumanControlled())
				OutputBrake = std::fabs(Throttle);
			// Clearing the flag here lets the next tick take the reversing branch if the car is
			// slow enough by then.
			bWasForward = 0;
		}
	}
	else
	{
		// With the throttle released, a nearly standing car is held by the full brake and a faster
		// one coasts.
		if (std::fabs(V) < T)
			OutputBrake = 1.f;
		else
		{
			OutputBrake = 0.f;
			// The gear follows the rolling direction because UpdateVehicle zeroes wheel spin that
			// runs against the gear.
			bReverse = V < -T;
		}
		bWasForward = 0;
	}
	OutputRise = Rise;
	bOutputHandbrake = Rise > 0.f;
	// The handbrake replaces the brake chosen above with the throttle's size. Rise 1 with throttle
	// 0.5 gives brake 0.5 and, through the next line, no gas.
	if (bOutputHandbrake)
		OutputBrake = std::fabs(Throttle);
	// Must follow every brake decision: any brake at all cuts the gas completely.
	OutputGas = OutputBrake > 0.f ? 0.f : std::fabs(Throttle);
	ChangeGear(bReverse);
	// PackState runs next in Tick and skips a sleeping body, so the wake has to come first.
	KWake();
	unguard;
}

/*-----------------------------------------------------------------------------
    The drive model, every rigid-body sub-step.
-----------------------------------------------------------------------------*/

void ASKVWheeledCraft::UpdateVehicle(FLOAT DeltaTime)
{
	guard(ASKVWheeledCraft::UpdateVehicle);
	// The brake limit below divides by the step, so a zero, negative or non-finite step is dropped
	// whole.
	if (!(DeltaTime > 0.f) || !std::isfinite(DeltaTime))
		return;
	const FLOAT Dt = DeltaTime;
	const FLOAT Steer = SKVAxis(SteerInput);
	const FLOAT Gas = SKVClamp(SKVFinite(OutputGas), 0.f, 1.f);
	const FLOAT Brake = SKVClamp(SKVFinite(OutputBrake), 0.f, 1.f);
	const FLOAT Rise = SKVAxis(OutputRise);
	// These three fields carry over from step to step; one non-finite value left in them would
	// feed into each later result.
	if (!std::isfinite(ActualSteering))
		ActualSteering = 0.f;
	if (!std::isfinite(EngineRPM))
		EngineRPM = 0.01f;
	if (!std::isfinite(TotalSpinVel))
		TotalSpinVel = 0.f;

	// Steering toward the target at the steering speed; straight while a
	// jump is charged.
	const FLOAT MaxSteer = SKVFinite(MaxSteerAngleCurve.Eval(Velocity.Size()));
	const FLOAT Target = bChargingJump ? 0.f : -Steer * MaxSteer;
	const FLOAT Step = std::fabs(SKVFinite(SteerSpeed)) * Dt;
	// Moves by at most Step and never overshoots. At SteerSpeed 100 and a step of 0.02, a wheel at
	// 0 with target -30 goes to -2.
	ActualSteering = ActualSteering + SKVClamp(Target - ActualSteering, -Step, Step);

	// Engine torque: the curve at full gas, engine braking off it.
	const FLOAT BrakeRPM = SKVFinite(EngineBrakeRPMScale) * EngineRPM;
	// Engine braking grows with the square of engine speed and fades as gas rises. With no gas,
	// factor 2 and a scaled speed of 3, the torque is -18.
	const FLOAT E = SKVFinite(Gas * TorqueCurve.Eval(EngineRPM) -
	                          (1.f - Gas) * SKVFinite(EngineBrakeFactor) * BrakeRPM * BrakeRPM);
	DebugInfo = appWheeledCraftDebugText(Brake, EngineRPM, E);

	const INT G = ClampedGear();
	// Combined ratio of gear and transmission. Zero means no connection: no drive torque, no
	// engine inertia at the wheels and no share in EngineRPM.
	const FLOAT R = SKVFinite(GearRatios[G] * SKVFinite(TransRatio));
	const FLOAT N = SKVFinite(NumPoweredWheels);
	const FLOAT Lsd = SKVClamp(SKVFinite(LSDFactor), 0.f, 1.f);
	FLOAT SpinSum = 0.f, EngineSum = 0.f;
	for (INT i = 0; i < Wheels.Num(); i++)
	{
		USVehicleWheel* W = Wheels(i);
		if (!W)
			continue;
		if (!std::isfinite(W->SpinRate))
			W->SpinRate = 0.f;
		const FLOAT Spin = W->SpinRate;
		// The drive share: even, and limited-slip by the other wheels' spin.
		FLOAT Share = 0.f;
		if (N > 0.f)
		{
			const FLOAT Even = 1.f / N;
			FLOAT Limited = Even;
			if (TotalSpinVel > 0.1f && N != 1.f)
				Limited = (TotalSpinVel - Spin) / ((N - 1.f) * TotalSpinVel);
			// Blends both shares by LSDFactor. With four powered wheels, a total spin of 100 and
			// this wheel at 40, Limited is 60/300 = 0.2 against an even 0.25; a factor of 0.5
			// gives 0.225. The total comes from the previous step, and faster wheels get less.
			Share = (1.f - Lsd) * Even + Lsd * Limited;
		}
		const FLOAT D = R != 0.f ? SKVFinite(Share * E / R) : 0.f;

		// The tyre's force along the rolling direction and its torque.
		const FLOAT Slip = SKVFinite(W->SkidSpeed);
		FLOAT Tyre = SKVFinite(W->NormalForce * TireLongFriction * W->LongFrictionCurve.Eval(std::fabs(Slip)));
		if (Slip < 0.f)
			Tyre = -Tyre;
		const FLOAT Q = SKVFinite(Tyre * TireTorqueScale * W->Radius);

		// The wheel's inertia with the engine's behind the gears.
		FLOAT I = SKVFinite(W->WheelInertia);
		if (R != 0.f)
			I = SKVFinite(I + SKVFinite(EngineInertia) / std::fabs(R));

		// The brake stops the wheel at most within this step.
		FLOAT B = (Spin > 0.f ? -1.f : 1.f) * Brake * SKVFinite(MaxBrakeTorque);
		// Largest torque that just halts the wheel in this step. Spin 10, inertia 2 and a step of
		// 0.02 give 1000, so a brake torque of 5000 is cut to 1000 and cannot turn the wheel
		// backwards.
		const FLOAT Stop = I > 0.f ? std::fabs(Spin) * I / Dt : 0.f;
		B = SKVClamp(B, -Stop, Stop);
		const FLOAT Wt = D + B;

		// While braking, or when the net torque opposes the spin, the tyre acts through friction;
		// otherwise its force is passed on as traction. One of the two outputs is always zero.
		if (Brake > 0.f || Wt * Spin < 0.f)
		{
			W->TractionForce = 0.f;
			W->ForwardFriction = SKVFinite(Brake * BrakeFriction + std::fabs(Tyre));
		}
		else
		{
			W->TractionForce = Tyre;
			W->ForwardFriction = 0.f;
		}
		W->AxleTorque = W->bTouchingGround ? SKVFinite(-Wt * ChassisTorqueScale) : 0.f;

		if (I > 0.f)
		{
			// The tyre's torque Q works against drive plus brake. A wheel without positive inertia
			// keeps its spin, which avoids a division by zero.
			W->SpinRate = SKVFinite(Spin + (Wt - Q) / I * Dt);
			// A wheel never turns against the gear.
			if (G == 0 ? W->SpinRate > 0.f : W->SpinRate < 0.f)
				W->SpinRate = 0.f;
		}
		SpinSum += W->SpinRate;
		if (R != 0.f)
			EngineSum += W->SpinRate / R;

		W->SideFriction = SKVFinite(TireLatFriction * W->NormalForce);
		W->SideSlip = SKVFinite(W->LatSlipCurve.Eval(W->SkidAngle));
		// The factors act on values computed afresh in this step, so releasing the handbrake
		// restores normal grip in the next one.
		if (bOutputHandbrake && W->bHandbrakeWheel)
		{
			W->SideFriction = SKVFinite(W->SideFriction * W->HandbrakeFrictionFactor);
			W->SideSlip = SKVFinite(W->SideSlip * W->HandbrakeSlipFactor);
		}
		// Type 1 turns with the steering, type 2 opposite to it, and other types stay straight.
		W->SteerAngle = W->SteerType == 1 ? ActualSteering : (W->SteerType == 2 ? -ActualSteering : 0.f);
	}
	TotalSpinVel = SKVFinite(SpinSum);
	// Averages the engine-side spin and converts radians per second to revolutions per minute.
	// Four powered wheels at 50 with ratio 0.25 give 200 rad/s, about 1910 RPM.
	const FLOAT Rpm = N > 0.f ? SKVFinite(EngineSum / N * 0.15915494f * 60.f) : 0.f;
	EngineRPM = Rpm > 0.01f ? Rpm : 0.01f;

	// Chassis torques: spin damping always, air control or air damping off
	// the ground.
	const FMatrix L2W = LocalToWorld();
	const FVector F = SKVUnitRow(L2W, 0), Y = SKVUnitRow(L2W, 1), U = SKVUnitRow(L2W, 2);
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	const FVector Omega = Body.AngVel;
	const UBOOL bAirControl = bAllowAirControl && !bAnyWheelTouching;
	const FLOAT KeepAir = SKVFinite(MinAirControlDamping);
	// Steering weakens the damping so it does not fight the turn. On the ground, full steer
	// removes it; under air control, MinAirControlDamping 0.3 leaves 0.3 at full steer and 0.65 at
	// half.
	const FLOAT K = bAirControl ? 1.f - (1.f - KeepAir) * std::fabs(Steer) : 1.f - std::fabs(Steer);
	const FVector Zero(0, 0, 0);
	KAddForces(Zero, -U * (SKVFinite(SpinDamping) * (Omega | U) * K));
	if (!bAnyWheelTouching)
	{
		const FLOAT PitchDamping = SKVFinite(AirPitchDamping);
		if (!bAllowAirControl)
			KAddForces(Zero, -Y * (PitchDamping * (Omega | Y)));
		else
		{
			// Rise pitches the craft; bIsWalking decides whether steering rolls it about the
			// forward axis or turns it about the up axis.
			FVector Control = Y * (-SKVFinite(AirPitchTorque) * Rise);
			if (bIsWalking)
				Control += F * (-SKVFinite(AirRollTorque) * Steer);
			else
				Control += U * (-SKVFinite(AirTurnTorque) * Steer);
			KAddForces(Zero, Control);
			// Damping on each axis fades as its own input grows, down to the MinAirControlDamping
			// share.
			const FVector Damp = -Y * (PitchDamping * (Omega | Y) * (1.f - (1.f - KeepAir) * std::fabs(Rise))) -
			                     F * (SKVFinite(AirRollDamping) * (Omega | F) * (1.f - (1.f - KeepAir) * std::fabs(Steer)));
			KAddForces(Zero, Damp);
		}
	}
	unguard;
}

void ASKVWheeledCraft::preKarmaStep(FLOAT DeltaTime)
{
	guard(ASKVWheeledCraft::preKarmaStep);
	ASKVVehicle::preKarmaStep(DeltaTime);
	if (bDeleteMe || !bChargingJump)
		return;
	FVector X, Y, Z;
	SKVAxes(Rotation, X, Y, Z);
	// Presses the craft along its own up axis rather than the world's, in each physics step while
	// a jump is being charged.
	KAddForces(Z * -75.f, FVector(0, 0, 0));
	unguard;
}

/*-----------------------------------------------------------------------------
    Tick.
-----------------------------------------------------------------------------*/

UBOOL ASKVWheeledCraft::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVWheeledCraft::Tick);
	const UBOOL Result = ASKVVehicle::Tick(DeltaTime, TickType);
	// The base tick can end the craft, so nothing below may run on a deleted one.
	if (!Result || bDeleteMe)
		return Result;

	const FMatrix L2W = LocalToWorld();
	const FVector F = SKVUnitRow(L2W, 0), U = SKVUnitRow(L2W, 2);
	// Speed and tilt are taken before ProcessCarInput, which relies on both. An up axis with Z
	// below 0.2 means a tilt beyond about 78 degrees.
	ForwardVel = SKVFinite(Velocity | F);
	bIsInverted = U.Z < 0.2f;
	ScaledForwardSpeed = std::fabs(ForwardVel * 0.025568182f);

	// The engine sound's pitch.
	const FLOAT Range = SKVFinite(EngineSoundRPMRange);
	const FLOAT P = Range != 0.f ? SKVFinite((EngineRPM + EngineSoundRPMOffset) / Range * 255.f) : 0.f;
	// Clamped before the cast so the byte cannot wrap. With a range of 10000 and no offset, 5000
	// RPM gives 127.5, stored as 127.
	SoundPitch = BYTE(SKVClamp(P, 0.f, 255.f));

	if (Role == ROLE_Authority)
	{
		// Input first, state second, so the packed state carries this tick's gas, brake and gear.
		ProcessCarInput();
		PackState();
	}

	// The steering-wheel bone.
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (SkelMesh && SteerBoneName != NAME_None)
		if (USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(SkelMesh->MeshGetInstance(this)))
		{
			const FLOAT Max = SKVFinite(MaxSteerAngleCurve.Eval(Velocity.Size()));
			// Scales the share of full lock to the bone's largest angle, then from degrees to
			// rotator units, about 182 per degree. The bounds are the largest floats that still
			// fit an INT, keeping the truncation defined.
			const FLOAT A = Max != 0.f ? SKVClamp(SKVFinite(ActualSteering / Max * SteerBoneMaxAngle * 182.04167f),
			                                      -2147483520.f, 2147483520.f)
			                           : 0.f;
			const INT a = appTrunc(A);
			FRotator Bone(0, 0, 0);
			if (SteerBoneAxis == 0)
				Bone.Roll = a;
			else if (SteerBoneAxis == 1)
				Bone.Pitch = a;
			else
				Bone.Yaw = a;
			Inst->SetBoneDirection(SteerBoneName, Bone, FVector(0, 0, 0), 1.f, 0);
		}

	// A zero result means the stunt event deleted the craft, so ChargeJump must not touch it.
	if (!TrackStunts())
		return Result;
	ChargeJump(DeltaTime);
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    Network state.
-----------------------------------------------------------------------------*/

void ASKVWheeledCraft::PackState()
{
	guard(ASKVWheeledCraft::PackState);
	// A sleeping body leaves CarState as it was, including the packed inputs.
	if (!KIsAwake())
		return;
	FKRigidBodyState Body;
	KGetRigidBodyState(&Body);
	CarState.ChassisPosition = Body.Position;
	CarState.ChassisQuaternion = Body.Quaternion;
	// The factors 10 and 1000 are undone by 0.1 and 0.001 in PostNetReceive; change both sides
	// together.
	CarState.ChassisLinVel = Body.LinVel * 10.f;
	CarState.ChassisAngVel = Body.AngVel * 1000.f;
	CarState.ServerRise = appPackCraftInput(OutputRise);
	CarState.ServerBrake = appPackCraftInput(OutputBrake);
	CarState.ServerGas = appPackCraftInput(OutputGas);
	CarState.ServerGear = BYTE(Gear & 0xff);
	CarState.ServerSteering = appPackCraftInput(SteerInput);
	// Has to run before AimPitch and AimYaw are copied below.
	appCaptureCraftAim(this);
	bRepDirty = 1;
	CarState.ServerAimPitch = AimPitch;
	CarState.ServerAimYaw = AimYaw;
	unguard;
}

void ASKVWheeledCraft::PostNetReceive()
{
	guard(ASKVWheeledCraft::PostNetReceive);
	ASKVVehicle::PostNetReceive();
	// The events above may have ended the craft.
	if (bDeleteMe || CarState.Matches(OldCarState))
		return;
	// Remembered so that later receives with the same state do not apply it again.
	OldCarState = CarState;
	// The body's state as the rigid-body layer takes it (it refuses one that
	// is not finite, out of range or without a turn).
	ChassisState.Position = CarState.ChassisPosition;
	ChassisState.Quaternion = CarState.ChassisQuaternion;
	ChassisState.LinVel = CarState.ChassisLinVel * 0.1f;
	ChassisState.AngVel = CarState.ChassisAngVel * 0.001f;
	bNewCarState = 1;
	OutputRise = appUnpackCraftInput(CarState.ServerRise);
	// The threshold passes over the first step above rest: byte 129 unpacks to about 0.008 and is
	// no handbrake, byte 130 to about 0.016 and is.
	bOutputHandbrake = OutputRise > 0.01f;
	OutputBrake = appUnpackCraftInput(CarState.ServerBrake);
	OutputGas = appUnpackCraftInput(CarState.ServerGas);
	Gear = CarState.ServerGear;
	// Overwrites the local steering, so UpdateVehicle steers here by the server's value.
	SteerInput = appUnpackCraftInput(CarState.ServerSteering);
	appApplyCraftAim(this, CarState.ServerAimPitch, CarState.ServerAimYaw);
	unguard;
}

/*-----------------------------------------------------------------------------
    Stunts and the charging jump.
-----------------------------------------------------------------------------*/

UBOOL ASKVWheeledCraft::TrackStunts()
{
	// Returns 0 only when the event sent here deleted the craft; a tick without scoring still
	// returns 1.
	guard(ASKVWheeledCraft::TrackStunts);
	if (!Controller || !Controller->IsA(APlayerController::StaticClass()))
	{
		// Only a local player's car scores.
		bOnGroundLastTick = 1;
		return 1;
	}
	UKarmaParams* Params = Cast<UKarmaParams>(KParams);
	if (!Level || Level->NetMode == NM_DedicatedServer || !bTrackDaredevil || !Params)
		return 1;

	FVector Xo, Yo, Zo, Xn, Yn, Zn;
	SKVAxes(OldRotation, Xo, Yo, Zo);
	SKVAxes(Rotation, Xn, Yn, Zn);
	// Removes the part along the old up axis, so yaw is measured in the plane the craft had last
	// tick, whatever its tilt in the world.
	FVector Pr = Xn - Zo * (Xn | Zo);
	Pr = Pr.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : Pr.UnsafeNormal();
	// Rounding can push a dot product slightly past 1, where acos yields NaN; hence the clamp. The
	// angle comes out unsigned, and the old right axis supplies the sign.
	FLOAT Yaw = FLOAT(std::acos(DOUBLE(SKVClamp(Pr | Xo, -1.f, 1.f))));
	if ((Pr | Yo) < 0.f)
		Yaw = -Yaw;
	const FLOAT Pitch = FLOAT(std::asin(DOUBLE(SKVClamp(Xn | Zo, -1.f, 1.f))));
	const FLOAT Roll = FLOAT(std::asin(DOUBLE(SKVClamp(Yn | Zo, -1.f, 1.f))));

	// Body contact counts as ground too, so a car landing on its roof ends its flight.
	const UBOOL bOnGround = bAnyWheelTouching || Params->bContactingLevel;
	// Cleared on each tracked tick, so a score stands only for the tick of the landing.
	DaredevilPoints = 0;
	const FLOAT Now = Level->TimeSeconds;
	if (bOnGround)
	{
		if (!bOnGroundLastTick)
		{
			InAirTime = Now - AirStartTime;
			const FVector Moved = Location - AirStartLocation;
			// Height is left out: a straight drop covers no distance.
			InAirDistance = FVector(Moved.X, Moved.Y, 0.f).Size() * 0.01875f;
			const struct
			{
				FLOAT Measure, Threshold;
			} Measures[] = {
			    {std::fabs(InAirSpin), DaredevilThreshInAirSpin},   {std::fabs(InAirPitch), DaredevilThreshInAirPitch},
			    {std::fabs(InAirRoll), DaredevilThreshInAirRoll},   {InAirTime, DaredevilThreshInAirTime},
			    {InAirDistance, DaredevilThreshInAirDistance},
			};
			INT Sum = 0;
			for (const auto& M : Measures)
			{
				// A threshold of 0 or less (or not finite) scores nothing.
				if (!(M.Threshold > 0.f) || !std::isfinite(M.Threshold) || !std::isfinite(M.Measure))
					continue;
				// Counts half thresholds and drops the first. For a threshold of 90, a measure of
				// 200 gives floor(4.44) - 1 = 3 steps, or 30 points; exactly 90 gives one step,
				// and 89 none. The cap below keeps the sum within INT.
				const DOUBLE Steps = std::floor(DOUBLE(M.Measure) / (DOUBLE(M.Threshold) * 0.5)) - 1.0;
				if (Steps > 0.0)
					Sum += Steps > 1000.0 ? 1000 : INT(Steps);
			}
			DaredevilPoints = Sum * 10;
			// Points from a landing without wheel contact are stored but send no event.
			if (bAnyWheelTouching && DaredevilPoints > 0)
			{
				appSendActorEvent(this, SKIRVANE_OnDaredevil, nullptr, 0);
				if (bDeleteMe)
					return 0;
			}
		}
		// Renewed on each grounded tick, so a flight is measured from the last tick on the ground.
		AirStartLocation = Location;
		AirStartTime = Now;
		InAirSpin = InAirPitch = InAirRoll = 0.f;
	}
	else
	{
		// Sums signed turns in degrees, so half a turn one way and half back cancel out.
		InAirSpin += Yaw * 57.29578f;
		InAirPitch += Pitch * 57.29578f;
		InAirRoll += Roll * 57.29578f;
	}
	bOnGroundLastTick = bOnGround;
	OldRotation = Rotation;
	return 1;
	unguard;
}

UBOOL ASKVWheeledCraft::ChargeJump(FLOAT DeltaTime)
{
	guard(ASKVWheeledCraft::ChargeJump);
	if (!bAllowChargingJump)
		return 1;
	const FLOAT Dt = std::isfinite(DeltaTime) && DeltaTime > 0.f ? DeltaTime : 0.f;
	const UBOOL bAI = Controller && Controller->IsA(AAIController::StaticClass());
	// An AI lets go by itself: zeroing the rise here makes bCharging false below, which releases
	// the jump in this same tick.
	if (bAI && bChargingJump && JumpForce >= AIJumpForce)
	{
		OutputRise = 0.f;
		VerticalInput = 0.f;
	}
	// Saved before bChargingJump is overwritten; the start and the release are both found by
	// comparing the two.
	const UBOOL bWasCharging = bChargingJump;
	const FLOAT Rise = SKVAxis(OutputRise);
	// A human charges with negative rise, since positive rise is the handbrake; for an AI either
	// sign charges.
	const UBOOL bCharging = bAI ? Rise != 0.f : Rise < 0.f;
	bChargingJump = bCharging;
	if (!bAnyWheelTouching)
	{
		// Neither charged nor released in the air.
		JumpSpin = 0.f;
		JumpForce = 0.f;
		bChargingJump = 0;
		return 1;
	}
	const FLOAT MaxForce = SKVFinite(MaxJumpForce);
	const FLOAT MaxSpin = std::fabs(SKVFinite(MaxJumpSpin));
	if (bCharging)
	{
		// The release force is drawn once, on the first charging tick, and kept until it is
		// reached.
		if (bAI && !bWasCharging)
			AIJumpForce = MaxForce * FLOAT(rand()) * 4.656613e-10f;
		// A charge time of 0 or less (or one this step overruns past any
		// number) charges fully at once.
		const FLOAT ChargeTime = SKVFinite(JumpChargeTime);
		// Share of a full charge gained this tick. A charge time of 2 and a tick of 0.05 give
		// 0.025, so a maximum force of 1000 grows by 25 and is full after about 40 ticks.
		const FLOAT Part = ChargeTime > 0.f ? Dt / ChargeTime : 0.f;
		const UBOOL bAtOnce = !(ChargeTime > 0.f) || !std::isfinite(Part);
		const FLOAT Hi = MaxForce > 0.f ? MaxForce : 0.f;
		const FLOAT Force = SKVFinite(JumpForce) + MaxForce * Part;
		JumpForce = bAtOnce ? Hi : SKVClamp(Force == Force ? Force : 0.f, 0.f, Hi);
		const FLOAT Steer = SKVAxis(SteerInput);
		// Spin builds opposite in sign to the steering, as the steer angle does. Centring the
		// steering drops it at once, while the force is kept.
		const FLOAT Spin = SKVFinite(JumpSpin) - Steer * MaxSpin * Part;
		if (std::fabs(Steer) <= 0.01f)
			JumpSpin = 0.f;
		else if (bAtOnce)
			JumpSpin = Steer > 0.f ? -MaxSpin : MaxSpin;
		else
			JumpSpin = SKVClamp(Spin == Spin ? Spin : 0.f, -MaxSpin, MaxSpin);
	}
	else if (bWasCharging)
	{
		// Sent while JumpForce and JumpSpin still hold the charge; they are cleared only after the
		// impulses.
		appSendActorEvent(this, SKIRVANE_Jumping, nullptr, 0);
		if (bDeleteMe)
			return 0;
		// Only the authority pushes the body; elsewhere the leap arrives through CarState.
		if (Role == ROLE_Authority)
		{
			FVector X, Y, Z;
			SKVAxes(Rotation, X, Y, Z);
			KAddImpulse(Z * SKVFinite(JumpForce), FVector(0, 0, 0), NAME_None);
			KAddAngularImpulse(Z * SKVFinite(JumpSpin));
		}
		JumpSpin = 0.f;
		JumpForce = 0.f;
	}
	return 1;
	unguard;
}
