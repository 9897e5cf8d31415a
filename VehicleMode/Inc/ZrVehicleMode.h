// The module VehicleMode: the vehicle game mode's package "Skirvane". Its
// classes, their member tables (in script order) and the package's
// registration; the craft input byte and the turret's pitch limit.
#pragma once

#include "Engine.h"
#include "ZrNativePackage.h"

// Class flags of the package: native replication conditions, and
// configurable.
enum
{
	SKV_CraftClassFlags = CLASS_NativeReplication | CLASS_Config,
	SKV_ReplicatedClassFlags = CLASS_NativeReplication,
};

class ASKVWeapon;
class ASKVWeaponPawn;
class ASKVDamagedEffect;
class ASKVImpactSparks;
class ASKVHeadlightCorona;
class ASKVHeadlightProjector;

// The common base of the craft: gunner seats kept on their guns, the
// upside-down check, run-over warnings, impact damage, the final
// explosion, the driver's weapon, the reset of an empty vehicle and, on
// clients, headlights, damage smoke, sparks and view shake (two flags of
// the group are the script's own).
#define ZR_ASKVVEHICLE_MEMBERS(M)                                                                                      \
	M(ARRAY, TArrayNoInit<ASKVWeapon*>, Weapons, 1, 0, "object:SKVWeapon")                                                \
	M(ARRAY, TArrayNoInit<ASKVWeaponPawn*>, WeaponPawns, 1, 0, "object:SKVWeaponPawn")                                    \
	M(BYTE, BYTE, ActiveWeapon, 1, CPF_Net, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BOOL, BITFIELD, bHasAltFire, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(FLOAT, FLOAT, ShakeRadius, 1, 0, "")                                                                                \
	M(STRUCT, FRotatorNoInit, ShakeRotMag, 1, 0, "Rotator")                                                               \
	M(FLOAT, FLOAT, ShakeRotRate, 1, 0, "")                                                                               \
	M(STRUCT, FVectorNoInit, ShakeOffsetMag, 1, 0, "Vector")                                                              \
	M(FLOAT, FLOAT, ShakeOffsetRate, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, LastShakeTime, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, DisintegrationHealth, 1, 0, "")                                                                       \
	M(BYTE, BYTE, ExplosionCount, 1, CPF_Net, "")                                                                         \
	M(BYTE, BYTE, OldExplosionCount, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, LastDamagedEffectSpeed, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, LastFlipCheckTime, 1, 0, "")                                                                          \
	M(CLASS, UClass*, DamagedEffectClass, 1, 0, "Actor")                                                                  \
	M(STRUCT, FVectorNoInit, DamagedEffectOffset, 1, 0, "Vector")                                                         \
	M(FLOAT, FLOAT, DamagedEffectSmokeFraction, 1, 0, "")                                                                 \
	M(FLOAT, FLOAT, DamagedEffectFireFraction, 1, 0, "")                                                                  \
	M(OBJECT, ASKVDamagedEffect*, DamagedEffect, 1, 0, "SKVDamagedEffect")                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BOOL, BITFIELD, bDestroyAppearance, 1, CPF_Net, "")                                                                 \
	M(BOOL, BITFIELD, bDisintegrateVehicle, 1, CPF_Net, "")                                                               \
	M(BOOL, BITFIELD, bDamagedEffectOnFire, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bEnableViewShake, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bViewShakeOnlyWhenDriven, 1, 0, "")                                                                 \
	M(BOOL, BITFIELD, bScriptFlagA, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bScriptFlagB, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bCheckFlip, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(INT, INT, ImpactTicksLeft, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, ImpactThreshold, 1, 0, "")                                                                            \
	M(OBJECT, ASKVImpactSparks*, ImpactSparks, 1, 0, "SKVImpactSparks")                                                   \
	M(FLOAT, FLOAT, SparkAdvance, 1, 0, "")                                                                               \
	M(ARRAY, TArrayNoInit<ASKVHeadlightCorona*>, HeadlightCoronas, 1, 0, "object:SKVHeadlightCorona")                     \
	M(OBJECT, ASKVHeadlightProjector*, HeadlightProjector, 1, 0, "SKVHeadlightProjector")                                 \
	M(STR, FStringNoInit, DebugInfo, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, ResetTime, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, LastRunOverWarningTime, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, RunOverWarningAim, 1, 0, "")

// The events the common tick and network receive raise on the vehicle.
#define ZR_ASKVVEHICLE_EVENTS(E, P)                                                                                    \
	E(NeedsFlip, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                         \
	E(KDriverLeave, P(BOOL, UBOOL, bForceLeave, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                   \
	E(TakeImpactDamage, P(FLOAT, FLOAT, ImpactMagnitude, 0, ""))                                                          \
	E(ClientVehicleExplosion, P(BOOL, UBOOL, bFinal, 0, ""))                                                              \
	E(CheckReset, )                                                                                                       \
	E(DestroyAppearance, )

class ASKVVehicle : public ASVehicle
{
	DECLARE_CLASS(ASKVVehicle, ASVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVVEHICLE_MEMBERS)
	ASKVVehicle() {}

	ZR_DECLARE_REP_LIST
	UBOOL Tick(FLOAT DeltaSeconds, ELevelTick TickType) override;
	void PostNetReceive() override;

	// The driver's aim point for a computer-driven controller: its focal
	// point, its focus, or where it last saw its enemy when the focus is a
	// navigation point it does not collide with.
	static FVector AIAimPoint(AController* C);
	// The human driver's aim trace from the camera (L, R) over Range: up to
	// three zero-extent traces toward one end point, each continuing from
	// the last hit with that actor as the source; Accept(point) is asked
	// at a hit on world geometry, a blocking actor or one that stops aim
	// traces and ends the trace when it answers true (bAccepted). The
	// accepted point, else the end point.
	typedef UBOOL (*FAimAccept)(void* Context, const FVector& Point);
	FVector TraceDriverAim(const FVector& L, const FRotator& R, FLOAT Range, FAimAccept Accept, void* Context,
	                       UBOOL& bAccepted);
};
ZR_MEMBER_TABLE(ASKVVehicle, ZR_ASKVVEHICLE_MEMBERS, ZR_ASKVVEHICLE_EVENTS)

// The wheeled craft's replicated state: the chassis body (linear velocity
// times 10, angular velocity times 1000), the five outputs in the craft
// input byte (the gear as its low byte) and the aim.
#define ZR_FCARSTATE_MEMBERS(M)                                                                                        \
	M(STRUCT, FVectorNoInit, ChassisPosition, 1, 0, "Vector")                                                          \
	M(STRUCT, FQuat, ChassisQuaternion, 1, 0, "Quat")                                                                  \
	M(STRUCT, FVectorNoInit, ChassisLinVel, 1, 0, "Vector")                                                            \
	M(STRUCT, FVectorNoInit, ChassisAngVel, 1, 0, "Vector")                                                            \
	M(BYTE, BYTE, ServerRise, 1, 0, "")                                                                                \
	M(BYTE, BYTE, ServerBrake, 1, 0, "")                                                                               \
	M(BYTE, BYTE, ServerGas, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, ServerGear, 1, 0, "")                                                                                \
	M(BYTE, BYTE, ServerSteering, 1, 0, "")                                                                            \
	M(INT, INT, ServerAimPitch, 1, 0, "")                                                                              \
	M(INT, INT, ServerAimYaw, 1, 0, "")

struct FCarState
{
	ZR_DECLARE_MEMBERS(ZR_FCARSTATE_MEMBERS)
	// Member by member: the floats as floats, the bytes, the aim.
	UBOOL Matches(const FCarState& Other) const;
};
ZR_STRUCT_TABLE(FCarState, ZR_FCARSTATE_MEMBERS)

// The wheeled craft: engine, gearbox, brakes and steering on the simple
// vehicle's wheels; the stunt tracking and the charging jump; its network
// state. Tuning values are content (script defaults).
#define ZR_ASKVWHEELEDCRAFT_MEMBERS(M)                                                                                 \
	M(FLOAT, FLOAT, TireLongFriction, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, TireLatFriction, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, TireTorqueScale, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, ChassisTorqueScale, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, BrakeFriction, 1, 0, "")                                                                           \
	M(STRUCT, FInterpCurve, MaxSteerAngleCurve, 1, 0, "InterpCurve")                                                   \
	M(STRUCT, FInterpCurve, TorqueCurve, 1, 0, "InterpCurve")                                                          \
	M(FLOAT, FLOAT, GearRatios, 5, 0, "")                                                                              \
	M(INT, INT, NumForwardGears, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, TransRatio, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, ChangeUpPoint, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, ChangeDownPoint, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, LSDFactor, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, EngineBrakeFactor, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, EngineBrakeRPMScale, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, MaxBrakeTorque, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, SteerSpeed, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, SpinDamping, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, StopThreshold, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, EngineInertia, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, EngineSoundRPMOffset, 1, 0, "")                                                                    \
	M(FLOAT, FLOAT, EngineSoundRPMRange, 1, 0, "")                                                                     \
	M(NAME, FNameNoInit, SteerBoneName, 1, 0, "")                                                                      \
	M(BYTE, BYTE, SteerBoneAxis, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, SteerBoneMaxAngle, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, OutputBrake, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, OutputGas, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bOutputHandbrake, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, Gear, 1, 0, "")                                                                                        \
	M(FLOAT, FLOAT, ForwardVel, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIsInverted, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bWasForward, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, NumPoweredWheels, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, TotalSpinVel, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, EngineRPM, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, ScaledForwardSpeed, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, ActualSteering, 1, 0, "")                                                                          \
	M(STRUCT, FRotatorNoInit, OldRotation, 1, 0, "Rotator")                                                            \
	M(STRUCT, FVectorNoInit, AirStartLocation, 1, 0, "Vector")                                                         \
	M(FLOAT, FLOAT, AirStartTime, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, InAirSpin, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, InAirPitch, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, InAirRoll, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, InAirTime, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, InAirDistance, 1, 0, "")                                                                           \
	M(INT, INT, DaredevilPoints, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, DaredevilThreshInAirSpin, 1, CPF_Net, "")                                                          \
	M(FLOAT, FLOAT, DaredevilThreshInAirPitch, 1, CPF_Net, "")                                                         \
	M(FLOAT, FLOAT, DaredevilThreshInAirRoll, 1, CPF_Net, "")                                                          \
	M(FLOAT, FLOAT, DaredevilThreshInAirTime, 1, CPF_Net, "")                                                          \
	M(FLOAT, FLOAT, DaredevilThreshInAirDistance, 1, CPF_Net, "")                                                      \
	M(STRUCT, FCarState, CarState, 1, CPF_Net, "CarState")                                                             \
	M(STRUCT, FCarState, OldCarState, 1, 0, "CarState")                                                                \
	M(STRUCT, FKRigidBodyState, ChassisState, 1, 0, "KRigidBodyState")                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNewCarState, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bOnGroundLastTick, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bTrackDaredevil, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bAllowAirControl, 1, CPF_Net, "")                                                                \
	M(BOOL, BITFIELD, bAllowChargingJump, 1, CPF_Net, "")                                                              \
	M(BOOL, BITFIELD, bCraftScriptFlag, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bChargingJump, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, MaxJumpForce, 1, CPF_Net, "")                                                                      \
	M(FLOAT, FLOAT, JumpForce, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, MaxJumpSpin, 1, CPF_Net, "")                                                                       \
	M(FLOAT, FLOAT, JumpSpin, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, JumpChargeTime, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, AIJumpForce, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, OutputRise, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, AirTurnTorque, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, AirPitchTorque, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, AirRollTorque, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, AirPitchDamping, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, AirRollDamping, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, MinAirControlDamping, 1, 0, "")

// The events the craft's native code raises (no parameters).
#define ZR_ASKVWHEELEDCRAFT_EVENTS(E, P)                                                                               \
	E(Jumping, )                                                                                                       \
	E(OnDaredevil, )

class ASKVWheeledCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVWheeledCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	// C++ would begin the fields in the tail padding of the super class;
	// script begins them at its (8-byte) end.
	alignas(8) BYTE CraftFieldsStart[0];
	ZR_DECLARE_MEMBERS(ZR_ASKVWHEELEDCRAFT_MEMBERS)
	ASKVWheeledCraft() {}

	ZR_DECLARE_REP_LIST

	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void PostNetReceive() override;
	// The simple vehicle's pre-step (which runs UpdateVehicle), then the
	// charging jump's push down on the springs.
	void preKarmaStep(FLOAT DeltaTime) override;
	// The drive model, once per rigid-body sub-step.
	void UpdateVehicle(FLOAT DeltaTime) override;
	// Server: the driver's throttle and rise into brake, gas, handbrake and
	// gear.
	virtual void ProcessCarInput();
	// The automatic gearbox; Reverse asks for reverse.
	virtual void ChangeGear(UBOOL bReverse);
	// Server: the body, the outputs and the aim into CarState.
	virtual void PackState();

	// Gear and NumForwardGears as every use takes them: Gear indexes
	// GearRatios (0..4), a client has it from a byte; content may give any
	// number of forward gears (1..4 kept).
	INT ClampedGear() const;
	INT ForwardGears() const;
	// Stunt tracking and the charging jump of one tick; false when a
	// script event destroyed the craft.
	UBOOL TrackStunts();
	UBOOL ChargeJump(FLOAT DeltaTime);
};
ZR_MEMBER_TABLE(ASKVWheeledCraft, ZR_ASKVWHEELEDCRAFT_MEMBERS, ZR_ASKVWHEELEDCRAFT_EVENTS)

// The drive model's debug line: "OutputBrake: %f\tEngineRPM: %f    EngineTorque: %f".
FString appWheeledCraftDebugText(FLOAT OutputBrake, FLOAT EngineRPM, FLOAT EngineTorque);

// The package's structs, X(Struct, the class that declares it). The car's
// state struct is declared in the vehicle class: its name would clash with
// the craft's property CarState inside the craft's own class.
#define ZR_SKVWHEELEDCRAFT_STRUCT_TABLES(X) X(FCarState, ASKVVehicle)

// The tread craft's replicated state: the body (linear velocity times 10,
// angular velocity times 1000), throttle and steering in the craft input
// byte, and the aim.
#define ZR_FTREADCRAFTSTATE_MEMBERS(M)                                                                                 \
	M(STRUCT, FVectorNoInit, ChassisPosition, 1, 0, "Vector")                                                             \
	M(STRUCT, FQuat, ChassisQuaternion, 1, 0, "Quat")                                                                     \
	M(STRUCT, FVectorNoInit, ChassisLinVel, 1, 0, "Vector")                                                               \
	M(STRUCT, FVectorNoInit, ChassisAngVel, 1, 0, "Vector")                                                               \
	M(BYTE, BYTE, ServerThrottle, 1, 0, "")                                                                               \
	M(BYTE, BYTE, ServerSteering, 1, 0, "")                                                                               \
	M(INT, INT, ServerAimPitch, 1, 0, "")                                                                                 \
	M(INT, INT, ServerAimYaw, 1, 0, "")

struct FTreadCraftState
{
	ZR_DECLARE_MEMBERS(ZR_FTREADCRAFTSTATE_MEMBERS)
	// Member by member: the thirteen floats as floats, the bytes, the aim.
	UBOOL Matches(const FTreadCraftState& Other) const;
};
ZR_STRUCT_TABLE(FTreadCraftState, ZR_FTREADCRAFTSTATE_MEMBERS)

// The tread craft: one force along and across the hull and one torque
// about its axes from throttle and steering, damped along and about each
// axis; its network state. Tuning values are content (script defaults).
// TreadReserved keeps the class's size a whole number of 8-byte words.
#define ZR_ASKVTREADCRAFT_MEMBERS(M)                                                                                   \
	M(FLOAT, FLOAT, MaxThrust, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, SteerTorque, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, ForwardDamping, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, SteerForwardDamping, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, LateralDamping, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, ParkingDamping, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, YawDamping, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ThrottlePitchTorque, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, PitchDamping, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, SteerRollTorque, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, RollDamping, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, SteerInvertThrottle, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, ScaledForwardSpeed, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, OutputThrottle, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, OutputSteering, 1, 0, "")                                                                             \
	M(STRUCT, FTreadCraftState, TreadState, 1, CPF_Net, "TreadCraftState")                                                \
	M(STRUCT, FTreadCraftState, OldTreadState, 1, 0, "TreadCraftState")                                                   \
	M(STRUCT, FKRigidBodyState, ChassisState, 1, 0, "KRigidBodyState")                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BOOL, BITFIELD, bNewTreadState, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(INT, INT, TreadReserved, 1, CPF_Native | CPF_Transient, "")

class ASKVTreadCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVTreadCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	// Script begins the fields at the super class's (8-byte) end, not in
	// its tail padding.
	alignas(8) BYTE CraftFieldsStart[0];
	ZR_DECLARE_MEMBERS(ZR_ASKVTREADCRAFT_MEMBERS)
	ASKVTreadCraft() {}

	// Server: throttle and steering into the outputs (a non-zero one wakes
	// the body), then PackState.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	// Client: a changed TreadState into ChassisState, the outputs and the
	// aim.
	void PostNetReceive() override;
	// The force model, once per rigid-body sub-step (DeltaTime unused).
	void UpdateVehicle(FLOAT DeltaTime) override;
	// Server: the body, the outputs and the aim into TreadState.
	virtual void PackState();
	ZR_DECLARE_REP_LIST
};
ZR_MEMBER_TABLE(ASKVTreadCraft, ZR_ASKVTREADCRAFT_MEMBERS, ZR_NO_EVENTS)

// The tread craft's struct, declared in its own class.
#define ZR_SKVTREADCRAFT_STRUCT_TABLES(X) X(FTreadCraftState, ASKVTreadCraft)

// The heading control of the hover and chopper craft: the target heading
// follows the driver's aim at no more than MaxYawRate, and the craft is
// turned toward it about the world up axis, banked into the turn and with
// the strafe, and tipped with the thrust; each axis damped. The tuning
// fields carry the same names in both classes.
struct FCraftHeadingTuning
{
	FLOAT TurnTorqueFactor, TurnTorqueMax, YawDamping, MaxYawRate;
	FLOAT PitchTorqueFactor, PitchTorqueMax, PitchDamping;
	FLOAT RollTorqueTurnFactor, RollTorqueStrafeFactor, RollTorqueMax, RollDamping;
};
template <class TCraft>
FCraftHeadingTuning appCraftHeadingTuning(const TCraft& C)
{
	return {C.TurnTorqueFactor,     C.TurnTorqueMax,          C.YawDamping,    C.MaxYawRate,
	        C.PitchTorqueFactor,    C.PitchTorqueMax,         C.PitchDamping,  C.RollTorqueTurnFactor,
	        C.RollTorqueStrafeFactor, C.RollTorqueMax,        C.RollDamping};
}
// A horizontal direction: V without its vertical part, normalised unless
// it is (nearly) vertical.
FVector appCraftHorizontal(const FVector& V);
// The heading of a horizontal direction, -pi..pi (0 along +X).
FLOAT appCraftHeading(const FVector& D);
// One update of the heading control: Rotation is the craft's, AngVel its
// body's angular velocity (radians a second). TargetHeading starts at the
// craft's own heading (bHeadingInitialized clear, or a heading that is not
// finite) and is kept to -pi..pi; a MaxYawRate or step that is not finite
// or not positive does not move it. The torque, world axes.
FVector appCraftHeadingTorque(const FCraftHeadingTuning& T, FLOAT DeltaTime, const FRotator& Rotation, INT AimPitch,
                              INT AimYaw, FLOAT Thrust, FLOAT Strafe, const FVector& AngVel, FLOAT& TargetHeading,
                              UBOOL& bHeadingInitialized);

// The hover craft's replicated state: the body (linear velocity times 10,
// angular velocity times 1000), thrust and strafe in the craft input byte,
// the aim.
#define ZR_FHOVERCRAFTSTATE_MEMBERS(M)                                                                                 \
	M(STRUCT, FVectorNoInit, ChassisPosition, 1, 0, "Vector")                                                          \
	M(STRUCT, FQuat, ChassisQuaternion, 1, 0, "Quat")                                                                  \
	M(STRUCT, FVectorNoInit, ChassisLinVel, 1, 0, "Vector")                                                            \
	M(STRUCT, FVectorNoInit, ChassisAngVel, 1, 0, "Vector")                                                            \
	M(BYTE, BYTE, ServerThrust, 1, 0, "")                                                                              \
	M(BYTE, BYTE, ServerStrafe, 1, 0, "")                                                                              \
	M(INT, INT, ServerAimPitch, 1, 0, "")                                                                              \
	M(INT, INT, ServerAimYaw, 1, 0, "")

struct FHoverCraftState
{
	ZR_DECLARE_MEMBERS(ZR_FHOVERCRAFTSTATE_MEMBERS)
	// Member by member: the floats as floats, the bytes, the aim.
	UBOOL Matches(const FHoverCraftState& Other) const;
};
ZR_STRUCT_TABLE(FHoverCraftState, ZR_FHOVERCRAFTSTATE_MEMBERS)

// The hover craft: repulsors on while driven (passing enemies on foot and
// chopper craft), thrust and strafe in the horizontal plane, the heading
// control; its network state. Tuning values are content.
#define ZR_ASKVHOVERCRAFT_MEMBERS(M)                                                                                   \
	M(FLOAT, FLOAT, MaxThrustForce, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, ForwardDamping, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, MaxStrafeForce, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, LateralDamping, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, TurnTorqueFactor, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, TurnTorqueMax, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, YawDamping, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, MaxYawRate, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, PitchTorqueFactor, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, PitchTorqueMax, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, PitchDamping, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, RollTorqueTurnFactor, 1, 0, "")                                                                    \
	M(FLOAT, FLOAT, RollTorqueStrafeFactor, 1, 0, "")                                                                  \
	M(FLOAT, FLOAT, RollTorqueMax, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, RollDamping, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, ScaledForwardSpeed, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, TargetHeading, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHeadingInitialized, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, OutputThrust, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, OutputStrafe, 1, 0, "")                                                                            \
	M(OBJECT, APawn*, OldDriver, 1, 0, "Pawn")                                                                         \
	M(STRUCT, FHoverCraftState, HoverState, 1, CPF_Net, "HoverCraftState")                                             \
	M(STRUCT, FHoverCraftState, OldHoverState, 1, 0, "HoverCraftState")                                                \
	M(STRUCT, FKRigidBodyState, ChassisState, 1, 0, "KRigidBodyState")                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNewHoverState, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")

class ASKVHoverCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVHoverCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	// Script begins the fields at the super class's (8-byte) end.
	alignas(8) BYTE CraftFieldsStart[0];
	ZR_DECLARE_MEMBERS(ZR_ASKVHOVERCRAFT_MEMBERS)
	ASKVHoverCraft() {}
	ZR_DECLARE_REP_LIST

	// AActor: the repulsors push against the world, vehicles but chopper
	// craft, team-mates on foot and pawns without a team.
	UBOOL KRepulsorsShouldHit(AActor* Other) override;
	// Server: the driver's inputs and the state; everywhere: the
	// repulsors on while driven.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void PostNetReceive() override;
	// The force model, once per rigid-body sub-step.
	void UpdateVehicle(FLOAT DeltaTime) override;
	// Server: the body, the outputs and the aim into HoverState.
	virtual void PackState();
};
ZR_MEMBER_TABLE(ASKVHoverCraft, ZR_ASKVHOVERCRAFT_MEMBERS, ZR_NO_EVENTS)

// The hover craft's struct, declared in its class.
#define ZR_SKVHOVERCRAFT_STRUCT_TABLES(X) X(FHoverCraftState, ASKVHoverCraft)

// The plane craft's replicated state: the body unscaled, the three
// outputs as floats, the aim.
#define ZR_FPLANECRAFTSTATE_MEMBERS(M)                                                                                 \
	M(STRUCT, FVectorNoInit, ChassisPosition, 1, 0, "Vector")                                                             \
	M(STRUCT, FQuat, ChassisQuaternion, 1, 0, "Quat")                                                                     \
	M(STRUCT, FVectorNoInit, ChassisLinVel, 1, 0, "Vector")                                                               \
	M(STRUCT, FVectorNoInit, ChassisAngVel, 1, 0, "Vector")                                                               \
	M(FLOAT, FLOAT, ServerThrust, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, ServerStrafe, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, ServerRise, 1, 0, "")                                                                                 \
	M(INT, INT, ServerAimPitch, 1, 0, "")                                                                                 \
	M(INT, INT, ServerAimYaw, 1, 0, "")

struct FPlaneCraftState
{
	ZR_DECLARE_MEMBERS(ZR_FPLANECRAFTSTATE_MEMBERS)
	// Member by member: the sixteen floats as floats, the aim.
	UBOOL Matches(const FPlaneCraftState& Other) const;
};
ZR_STRUCT_TABLE(FPlaneCraftState, ZR_FPLANECRAFTSTATE_MEMBERS)

// The plane craft: a thrust that ramps with the throttle, lift and drag
// from two curves by the angle of attack, sideslip damping, and pitch and
// roll torques from the controller's view movement; its network state.
// PlaneReserved keeps the class's size a whole number of 8-byte words.
#define ZR_ASKVPLANECRAFT_MEMBERS(M)                                                                                   \
	M(STRUCT, FInterpCurve, LiftCurve, 1, 0, "InterpCurve")                                                               \
	M(STRUCT, FInterpCurve, DragCurve, 1, 0, "InterpCurve")                                                               \
	M(FLOAT, FLOAT, AirFactor, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, MaxThrust, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, ThrustRate, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, OutputThrust, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, OutputStrafe, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, OutputRise, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, CurrentThrust, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, PitchInputTorque, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, RollInputTorque, 1, 0, "")                                                                            \
	M(STRUCT, FPlaneCraftState, PlaneState, 1, CPF_Net, "PlaneCraftState")                                                \
	M(STRUCT, FPlaneCraftState, OldPlaneState, 1, 0, "PlaneCraftState")                                                   \
	M(STRUCT, FKRigidBodyState, ChassisState, 1, 0, "KRigidBodyState")                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(BOOL, BITFIELD, bNewPlaneState, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                        \
	M(INT, INT, PlaneReserved, 1, CPF_Native | CPF_Transient, "")

class ASKVPlaneCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVPlaneCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	// Script begins the fields at the super class's (8-byte) end.
	alignas(8) BYTE CraftFieldsStart[0];
	ZR_DECLARE_MEMBERS(ZR_ASKVPLANECRAFT_MEMBERS)
	ASKVPlaneCraft() {}

	// Server: while driven, the inputs into the outputs and the body woken;
	// then PackState.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	// Client: a changed PlaneState into ChassisState, the outputs (kept to
	// -1..1, NaN as 0) and the aim.
	void PostNetReceive() override;
	// The flight model, once per rigid-body sub-step; it consumes the
	// controller's rotation as the view input.
	void UpdateVehicle(FLOAT DeltaTime) override;
	// Server: the body, the outputs and the aim into PlaneState.
	virtual void PackState();

	// The angle-of-attack key of an in-plane velocity V of speed S on the
	// axes X and Z: twice the angle in degrees, negative when V has a part
	// along Z.
	static FLOAT AttackKey(const FVector& X, const FVector& Z, const FVector& V, FLOAT S);
	// A controller rotation component as the view input: its low 16 bits,
	// above 32768 counted negative.
	static INT ViewInput(INT Component);
	ZR_DECLARE_REP_LIST
};
ZR_MEMBER_TABLE(ASKVPlaneCraft, ZR_ASKVPLANECRAFT_MEMBERS, ZR_NO_EVENTS)

// The plane craft's struct, declared in its own class.
#define ZR_SKVPLANECRAFT_STRUCT_TABLES(X) X(FPlaneCraftState, ASKVPlaneCraft)

// The chopper craft's replicated state: the body (linear velocity times
// 10, angular velocity times 1000), thrust, strafe and rise in the craft
// input byte, the aim.
#define ZR_FCOPTERSTATE_MEMBERS(M)                                                                                     \
	M(STRUCT, FVectorNoInit, ChassisPosition, 1, 0, "Vector")                                                          \
	M(STRUCT, FQuat, ChassisQuaternion, 1, 0, "Quat")                                                                  \
	M(STRUCT, FVectorNoInit, ChassisLinVel, 1, 0, "Vector")                                                            \
	M(STRUCT, FVectorNoInit, ChassisAngVel, 1, 0, "Vector")                                                            \
	M(BYTE, BYTE, ServerThrust, 1, 0, "")                                                                              \
	M(BYTE, BYTE, ServerStrafe, 1, 0, "")                                                                              \
	M(BYTE, BYTE, ServerRise, 1, 0, "")                                                                                \
	M(INT, INT, ServerAimPitch, 1, 0, "")                                                                              \
	M(INT, INT, ServerAimYaw, 1, 0, "")

struct FCopterState
{
	ZR_DECLARE_MEMBERS(ZR_FCOPTERSTATE_MEMBERS)
	// Member by member: the floats as floats, the bytes, the aim.
	UBOOL Matches(const FCopterState& Other) const;
};
ZR_STRUCT_TABLE(FCopterState, ZR_FCOPTERSTATE_MEMBERS)

// The chopper craft: while driven, thrust and strafe in the horizontal
// plane, rise or vertical damping with a turbulence redrawn every
// TurbulenceInterval, the heading control; undriven, pushed down. Its
// network state. Tuning values are content.
#define ZR_ASKVCHOPPERCRAFT_MEMBERS(M)                                                                                 \
	M(FLOAT, FLOAT, MaxThrustForce, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, ForwardDamping, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, MaxStrafeForce, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, LateralDamping, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, MaxRiseForce, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, UpDamping, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, TurnTorqueFactor, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, TurnTorqueMax, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, YawDamping, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, MaxYawRate, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, PitchTorqueFactor, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, PitchTorqueMax, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, PitchDamping, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, RollTorqueTurnFactor, 1, 0, "")                                                                    \
	M(FLOAT, FLOAT, RollTorqueStrafeFactor, 1, 0, "")                                                                  \
	M(FLOAT, FLOAT, RollTorqueMax, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, RollDamping, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, TurbulenceMagnitude, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, TurbulenceInterval, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, ScaledForwardSpeed, 1, 0, "")                                                                      \
	M(FLOAT, FLOAT, TargetHeading, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHeadingInitialized, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, OutputThrust, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, OutputStrafe, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, OutputRise, 1, 0, "")                                                                              \
	M(STRUCT, FVectorNoInit, TurbulenceForce, 1, 0, "Vector")                                                          \
	M(STRUCT, FVectorNoInit, TurbulenceTorque, 1, 0, "Vector")                                                         \
	M(FLOAT, FLOAT, TurbulenceTime, 1, 0, "")                                                                          \
	M(STRUCT, FCopterState, CopState, 1, CPF_Net, "CopterState")                                                       \
	M(STRUCT, FCopterState, OldCopState, 1, 0, "CopterState")                                                          \
	M(STRUCT, FKRigidBodyState, ChassisState, 1, 0, "KRigidBodyState")                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNewCopState, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

class ASKVChopperCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVChopperCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	// Script begins the fields at the super class's (8-byte) end.
	alignas(8) BYTE CraftFieldsStart[0];
	ZR_DECLARE_MEMBERS(ZR_ASKVCHOPPERCRAFT_MEMBERS)
	ASKVChopperCraft() {}
	ZR_DECLARE_REP_LIST

	// Server: the driver's inputs and the state.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void PostNetReceive() override;
	// The force model, once per rigid-body sub-step.
	void UpdateVehicle(FLOAT DeltaTime) override;
	// Server: the body, the outputs and the aim into CopState.
	virtual void PackState();
};
ZR_MEMBER_TABLE(ASKVChopperCraft, ZR_ASKVCHOPPERCRAFT_MEMBERS, ZR_NO_EVENTS)

// The chopper craft's struct, declared in its class.
#define ZR_SKVCHOPPERCRAFT_STRUCT_TABLES(X) X(FCopterState, ASKVChopperCraft)

// A vehicle's turret: yaw and pitch bones turned toward the hit location
// within pitch limits that follow the carrier's tilt and an optional yaw
// arc. bMeshWarned (transient) remembers that the weapon has logged its
// mesh warning, which it does once.
#define ZR_ASKVWEAPON_MEMBERS(M)                                                                                       \
	M(NAME, FNameNoInit, YawBone, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, YawLimitStart, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, YawLimitEnd, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, YawLimitRange, 1, 0, "")                                                                           \
	M(NAME, FNameNoInit, PitchBone, 1, 0, "")                                                                          \
	M(INT, INT, PitchUpLimit, 1, 0, "")                                                                                \
	M(INT, INT, PitchDownLimit, 1, 0, "")                                                                              \
	M(STRUCT, FRotatorNoInit, CurrentAim, 1, 0, "Rotator")                                                             \
	M(NAME, FNameNoInit, FireBone, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, TurnRate, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInstantAim, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bActive, 1, CPF_Net, "")                                                                         \
	M(BOOL, BITFIELD, bCopiedToVehicle, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bCallInstigatorPostRender, 1, CPF_Net, "")                                                       \
	M(BOOL, BITFIELD, bForceCenterAim, 1, CPF_Net, "")                                                                 \
	M(BOOL, BITFIELD, bTracksAim, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bIsAltFireWeapon, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bOnTarget, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bMeshWarned, 1, CPF_Transient, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, AimDisabledUntil, 1, 0, "")                                                                        \
	M(STRUCT, FVectorNoInit, CurrentHitLocation, 1, CPF_Net, "Vector")                                                 \
	M(FLOAT, FLOAT, AimTraceRange, 1, 0, "")                                                                           \
	M(STRUCT, FVectorNoInit, LastHitLocation, 1, CPF_Net, "Vector")                                                    \
	M(BYTE, BYTE, FlashCount, 1, CPF_Net, "")                                                                          \
	M(BYTE, BYTE, OldFlashCount, 1, 0, "")                                                                             \
	M(BYTE, BYTE, HitCount, 1, CPF_Net, "")                                                                            \
	M(BYTE, BYTE, OldHitCount, 1, 0, "")                                                                               \
	M(BYTE, BYTE, Team, 1, CPF_Net, "")                                                                                \
	M(FLOAT, FLOAT, FireCountdown, 1, 0, "")                                                                           \
	M(OBJECT, AActor*, FiringEmitter, 1, 0, "Actor")                                                                   \
	M(FLOAT, FLOAT, AmbientSoundScaling, 1, 0, "")                                                                     \
	M(ARRAY, TArrayNoInit<AProjectile*>, Projectiles, 1, 0, "object:Projectile")

// The weapon's script events: firing asked by its carrier (the controller
// and whether it is the alternate fire; the answer is not used), and the
// client's firing effects.
#define ZR_ASKVWEAPON_EVENTS(E, P)                                                                                     \
	E(AttemptFire, P(OBJECT, AController*, C, 0, "Controller") P(BOOL, UBOOL, bAltFire, 0, "")                        \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                \
	E(ClientSpawnHitEffects, )                                                                                         \
	E(FlashMuzzleFlash, )                                                                                              \
	E(OwnerEffects, )                                                                                                  \
	E(SetEmitterStatus, P(BOOL, UBOOL, bEnabled, 0, ""))

// SetEmitterStatus is raised on the weapon's FiringEmitter (whatever actor
// class script gives it); the weapon's table gives its shape.

class ASKVWeapon : public AActor
{
	DECLARE_CLASS(ASKVWeapon, AActor, SKV_ReplicatedClassFlags, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVWEAPON_MEMBERS)
	ASKVWeapon() {}

	ZR_DECLARE_REP_LIST

	// AActor. Tick turns the bones toward the aim at TurnRate (full turns
	// a second) and runs the owner's firing effects; PostNetReceive turns
	// the replicated counters into the client's firing events.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void PostNetReceive() override;
	// SoundVolume / 510, times AmbientSoundScaling unless
	// bAmbientFullVolume; the attenuation is not used.
	FLOAT GetAmbientVolume(FLOAT Attenuation) override;
	// Handed on to the instigator while bCallInstigatorPostRender is set.
	void PostRender(FLevelSceneNode* SceneNode, FRenderInterface* RI) override;

	// Aims at a world point at once (instant turrets that track their aim)
	// and records it as CurrentHitLocation; true when the point lies within
	// the pitch limits (and while aiming is disabled or the mesh is
	// missing).
	UBOOL SetAim(FVector TargetLocation, FRotator ForwardRotation);
	// The origin of FireBone (the root bone when the mesh lacks it). Needs
	// the skeletal instance.
	FVector GetAimStart() const;
	// Pitch kept inside the pitch limits as tilted by ForwardRotation (the
	// carrier's rotation) seen at WeaponYaw; 0..65535.
	INT LimitPitch(INT Pitch, FRotator ForwardRotation, INT WeaponYaw) const;
	// Script native LimitPitch(Pitch, ForwardRotation, optional WeaponYaw);
	// the yaw left out is the current aim's world yaw.
	void execLimitPitch(FFrame& Stack, void* Result);

	// The skeletal instance aiming turns, or null after the mesh warning
	// (logged once per weapon).
	USkeletalMeshInstance* AimInstance();
};
ZR_MEMBER_TABLE(ASKVWeapon, ZR_ASKVWEAPON_MEMBERS, ZR_ASKVWEAPON_EVENTS)

// The event the vehicle's upside-down check raises on an occupied seat.
#define ZR_ASKVWEAPONPAWN_EVENTS(E, P)                                                                                 \
	E(KDriverLeave, P(BOOL, UBOOL, bForceLeave, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

// A gunner seat of a vehicle: it aims its Gun where its controller looks
// (a bot's focus, a player's view traced past the vehicle's own parts) and
// asks it to fire. VehicleBase is none while the seat is detached; a seat
// without bHasOwnHealth shares its vehicle's Health.
#define ZR_ASKVWEAPONPAWN_MEMBERS(M)                                                                                   \
	M(OBJECT, ASKVWeapon*, Gun, 1, CPF_Net, "SKVWeapon")                                                               \
	M(OBJECT, ASKVVehicle*, VehicleBase, 1, CPF_Net, "SKVVehicle")                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHasAltFire, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bHasOwnHealth, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

class ASKVWeaponPawn : public AVehicle
{
	DECLARE_CLASS(ASKVWeaponPawn, AVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVWEAPONPAWN_MEMBERS)
	ASKVWeaponPawn() {}

	ZR_DECLARE_REP_LIST

	// AActor: joined to its vehicle as well as to its bases.
	UBOOL IsJoinedTo(const AActor* Other) const override;
	// Aims the gun and, on the server, raises "AttemptFire" on it while a
	// fire button is held and the gun is ready.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	// APawn: the gun's bOnTarget when it turns a yaw bone; the vehicle is
	// shared with VehicleBase and whoever shares it.
	UBOOL ReachedDesiredRotation() override;
	UBOOL SharingVehicleWith(APawn* P) override;
	AVehicle* GetVehicleBase() override;

	// A player's aim: up to three traces along the view that pass the
	// vehicle's own parts and pawns that do not stop them.
	void AimFromView(APlayerController* PC, const FRotator& VehicleRotation);
};
ZR_MEMBER_TABLE(ASKVWeaponPawn, ZR_ASKVWEAPONPAWN_MEMBERS, ZR_ASKVWEAPONPAWN_EVENTS)

// A vehicle's gunner seats (its WeaponPawns; entries may be null), or null
// when its class declares none.
TArray<ASKVWeaponPawn*>* appSKVVehicleSeats(ASKVVehicle* Vehicle);

class ASKVRVWebProjectileLeader;

// One ball of a web: it flies with the engine's projectile physics on the
// velocity and acceleration its leader sets, and asks the leader to update
// the whole web before its own step. bSucked lasts one frame (set while a
// vehicle pulls it); AttachedTo is what script stuck it to. WebReserved
// keeps the class a whole number of 8-byte words.
#define ZR_ASKVRVWEBPROJECTILE_MEMBERS(M)                                                                              \
	M(OBJECT, AEmitter*, WebEffect, 1, 0, "Emitter")                                                                   \
	M(OBJECT, ASKVRVWebProjectileLeader*, Leader, 1, CPF_Net, "SKVRVWebProjectileLeader")                              \
	M(INT, INT, ProjNumber, 1, CPF_Net, "")                                                                            \
	M(FLOAT, FLOAT, LastTickTime, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSucked, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AActor*, AttachedTo, 1, 0, "Actor")                                                                      \
	M(INT, INT, BeamEmitterIndex, 1, 0, "")                                                                            \
	M(INT, INT, WebReserved, 1, CPF_Native | CPF_Transient, "")

class ASKVRVWebProjectile : public AProjectile
{
	DECLARE_CLASS(ASKVRVWebProjectile, AProjectile, SKV_ReplicatedClassFlags, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVRVWEBPROJECTILE_MEMBERS)
	ASKVRVWebProjectile() {}
	ZR_DECLARE_REP_LIST
	// The leader's once-a-frame update first, then the stamp and the
	// projectile's own tick.
	void TickAuthoritative(FLOAT DeltaTime) override;
};
ZR_MEMBER_TABLE(ASKVRVWebProjectile, ZR_ASKVRVWEBPROJECTILE_MEMBERS, ZR_NO_EVENTS)

// The web's leader (a ball itself): the ordered balls, the springs between
// neighbours, gravity over the web's age, drag, the suction toward nearby
// vehicles and the beams from ball to ball. LeaderReserved keeps the class
// a whole number of 8-byte words.
#define ZR_ASKVRVWEBPROJECTILELEADER_MEMBERS(M)                                                                        \
	M(FLOAT, FLOAT, SpringLength, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, SpringStiffness, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, SpringDamping, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, SpringMaxForce, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, SpringExplodeLength, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, FlightDrag, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, AttachedNeighbourDrag, 1, 0, "")                                                                   \
	M(STRUCT, FInterpCurve, GravityScaleCurve, 1, 0, "InterpCurve")                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEnableSuck, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bSuckMirroredPoint, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bSuckAnyTeam, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bSuckFromAboveOnly, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bSuckDrivenOnly, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<UClass*>, SuckableClasses, 1, 0, "class:Actor")                                              \
	M(FLOAT, FLOAT, SuckReach, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, SuckForce, 1, 0, "")                                                                               \
	M(STRUCT, FVectorNoInit, SuckOffset, 1, 0, "Vector")                                                               \
	M(FLOAT, FLOAT, SuckVelocityInherit, 1, 0, "")                                                                     \
	M(BYTE, BYTE, ProjTeam, 1, CPF_Net, "")                                                                            \
	M(FLOAT, FLOAT, LaunchTime, 1, 0, "")                                                                              \
	M(ARRAY, TArrayNoInit<ASKVRVWebProjectile*>, Projectiles, 1, 0, "object:SKVRVWebProjectile")                      \
	M(INT, INT, LeaderReserved, 1, CPF_Native | CPF_Transient, "")

// Script's answer to an overstretched spring.
#define ZR_ASKVRVWEBPROJECTILELEADER_EVENTS(E, P) E(DetonateWeb, )

class ASKVRVWebProjectileLeader : public ASKVRVWebProjectile
{
	DECLARE_CLASS(ASKVRVWebProjectileLeader, ASKVRVWebProjectile, SKV_ReplicatedClassFlags, Skirvane)
public:
	// Script begins the fields at the super class's (8-byte) end, not in
	// its tail padding.
	alignas(8) BYTE LeaderFieldsStart[0];
	ZR_DECLARE_MEMBERS(ZR_ASKVRVWEBPROJECTILELEADER_MEMBERS)
	ASKVRVWebProjectileLeader() {}
	ZR_DECLARE_REP_LIST

	// The once-a-frame gate: nothing while the leader goes or when a ball
	// already ticked at this level time; else the forces, then the beams.
	void TryPreAllProjectileTick(FLOAT DeltaTime);
	// Gravity, drag, suction and springs into the balls' accelerations (a
	// pull that starts blends the vehicle's velocity in); an overstretched
	// spring raises "DetonateWeb" where this machine has authority.
	void ApplySpringForces(FLOAT DeltaTime);
	// Each ball's beam to where the next ball will be after DeltaTime.
	void UpdateBeams(FLOAT DeltaTime);
	// The balls that take part in an update: the first WebMaxBalls entries.
	enum
	{
		WebMaxBalls = 64
	};
};
ZR_MEMBER_TABLE(ASKVRVWebProjectileLeader, ZR_ASKVRVWEBPROJECTILELEADER_MEMBERS, ZR_ASKVRVWEBPROJECTILELEADER_EVENTS)

// Whether a ball next to Index (Index - 1 or Index + 1, inside the list)
// exists and is stuck to something; false for an Index past the list.
UBOOL NeighbourIsAttached(const ASKVRVWebProjectileLeader* Leader, INT Index);

// A damaged vehicle's smoke and fire: spawned, based and killed by the
// vehicle, told about flame and speed.
#define ZR_ASKVDAMAGEDEFFECT_EVENTS(E, P)                                                                              \
	E(UpdateDamagedEffect, P(BOOL, UBOOL, bFlame, 0, "") P(FLOAT, FLOAT, Speed, 0, ""))
class ASKVDamagedEffect : public AEmitter
{
	DECLARE_CLASS(ASKVDamagedEffect, AEmitter, 0, Skirvane)
public:
	ASKVDamagedEffect() {}
};
ZR_MEMBER_TABLE(ASKVDamagedEffect, ZR_NO_MEMBERS, ZR_ASKVDAMAGEDEFFECT_EVENTS)

// The sparks of a vehicle scraping the level; its script sets the flag
// while they are on (SparksReserved keeps the class's size a whole number
// of words).
#define ZR_ASKVIMPACTSPARKS_MEMBERS(M)                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSparksActive, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, SparksReserved, 1, CPF_Native | CPF_Transient, "")

#define ZR_ASKVIMPACTSPARKS_EVENTS(E, P)                                                                               \
	E(UpdateSparks, P(FLOAT, FLOAT, SparkRadius, 0, "") P(STRUCT, FVector, SparkVelocity, 0, "Vector"))
class ASKVImpactSparks : public AEmitter
{
	DECLARE_CLASS(ASKVImpactSparks, AEmitter, 0, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVIMPACTSPARKS_MEMBERS)
	ASKVImpactSparks() {}
};
ZR_MEMBER_TABLE(ASKVImpactSparks, ZR_ASKVIMPACTSPARKS_MEMBERS, ZR_ASKVIMPACTSPARKS_EVENTS)

class ASKVHeadlightProjector : public AProjector
{
	DECLARE_CLASS(ASKVHeadlightProjector, AProjector, 0, Skirvane)
public:
	ASKVHeadlightProjector() {}
};

class ASKVHeadlightCorona : public ALight
{
	DECLARE_CLASS(ASKVHeadlightCorona, ALight, 0, Skirvane)
public:
	ASKVHeadlightCorona() {}
};

class ASKVWeaponAmbientEmitter : public AEmitter
{
	DECLARE_CLASS(ASKVWeaponAmbientEmitter, AEmitter, 0, Skirvane)
public:
	ASKVWeaponAmbientEmitter() {}
};

// X(Class, SuperClass), super classes first: every class of the package.
#define ZR_VEHICLEMODE_SCRIPT_CLASSES(X)                                                                               \
	X(ASKVVehicle, ASVehicle)                                                                                          \
	X(ASKVWheeledCraft, ASKVVehicle)                                                                                   \
	X(ASKVTreadCraft, ASKVVehicle)                                                                                     \
	X(ASKVHoverCraft, ASKVVehicle)                                                                                     \
	X(ASKVPlaneCraft, ASKVVehicle)                                                                                     \
	X(ASKVChopperCraft, ASKVVehicle)                                                                                   \
	X(ASKVWeapon, AActor)                                                                                              \
	X(ASKVWeaponPawn, AVehicle)                                                                                        \
	X(ASKVRVWebProjectile, AProjectile)                                                                                \
	X(ASKVRVWebProjectileLeader, ASKVRVWebProjectile)                                                                  \
	X(ASKVDamagedEffect, AEmitter)                                                                                     \
	X(ASKVImpactSparks, AEmitter)                                                                                      \
	X(ASKVHeadlightProjector, AProjector)                                                                              \
	X(ASKVHeadlightCorona, ALight)                                                                                     \
	X(ASKVWeaponAmbientEmitter, AEmitter)

// The craft input byte: an axis value in -1..1 (NaN as 0) packed to
// 0..255 with 0 at 128, and back.
BYTE appPackCraftInput(FLOAT Value);
FLOAT appUnpackCraftInput(BYTE Packed);

// The aim capture of every craft: before packing its state, the craft
// refreshes its AimPitch and AimYaw from its own rotation (no controller),
// its human controller's rotation, or the direction to its computer
// controller's focal point; a client sets them from the state received.
void appCaptureCraftAim(AVehicle* Craft);
void appApplyCraftAim(AVehicle* Craft, INT AimPitch, INT AimYaw);

// The package "Skirvane", its tables and its natives' lookup.
const FNativePackageInfo& appVehicleModePackageInfo();
const FMemberTableInfo* appVehicleModeMemberTables(INT& Count);
void RegisterVehicleModeClasses();
void* appFindSkirvaneWeaponNative(const TCHAR* Name);
