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

class ASKVVehicle : public ASVehicle
{
	DECLARE_CLASS(ASKVVehicle, ASVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVVehicle() {}
};

class ASKVWheeledCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVWheeledCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVWheeledCraft() {}
};

class ASKVTreadCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVTreadCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVTreadCraft() {}
};

class ASKVHoverCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVHoverCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVHoverCraft() {}
};

class ASKVPlaneCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVPlaneCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVPlaneCraft() {}
};

class ASKVChopperCraft : public ASKVVehicle
{
	DECLARE_CLASS(ASKVChopperCraft, ASKVVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVChopperCraft() {}
};

// A vehicle's turret: yaw and pitch bones turned toward the hit location
// within pitch limits that follow the carrier's tilt.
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
	M(BOOL, BITFIELD, bActive, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bCopiedToVehicle, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bCallInstigatorPostRender, 1, 0, "")                                                             \
	M(BOOL, BITFIELD, bForceCenterAim, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bTracksAim, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bIsAltFireWeapon, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bOnTarget, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, AimDisabledUntil, 1, 0, "")                                                                        \
	M(STRUCT, FVectorNoInit, CurrentHitLocation, 1, 0, "Vector")                                                       \
	M(FLOAT, FLOAT, AimTraceRange, 1, 0, "")                                                                           \
	M(STRUCT, FVectorNoInit, LastHitLocation, 1, 0, "Vector")                                                          \
	M(BYTE, BYTE, FlashCount, 1, 0, "")                                                                                \
	M(BYTE, BYTE, OldFlashCount, 1, 0, "")                                                                             \
	M(BYTE, BYTE, HitCount, 1, 0, "")                                                                                  \
	M(BYTE, BYTE, OldHitCount, 1, 0, "")                                                                               \
	M(BYTE, BYTE, Team, 1, 0, "")                                                                                      \
	M(FLOAT, FLOAT, FireCountdown, 1, 0, "")                                                                           \
	M(OBJECT, AActor*, FiringEmitter, 1, 0, "Actor")                                                                   \
	M(FLOAT, FLOAT, AmbientSoundScaling, 1, 0, "")                                                                     \
	M(ARRAY, TArrayNoInit<AProjectile*>, Projectiles, 1, 0, "object:Projectile")

class ASKVWeapon : public AActor
{
	DECLARE_CLASS(ASKVWeapon, AActor, SKV_ReplicatedClassFlags, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVWEAPON_MEMBERS)
	ASKVWeapon() {}

	// Pitch kept inside the pitch limits as tilted by ForwardRotation (the
	// carrier's rotation) seen at WeaponYaw; 0..65535.
	INT LimitPitch(INT Pitch, FRotator ForwardRotation, INT WeaponYaw) const;
	// Script native LimitPitch(Pitch, ForwardRotation, optional WeaponYaw);
	// the yaw left out is the current aim's world yaw.
	void execLimitPitch(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(ASKVWeapon, ZR_ASKVWEAPON_MEMBERS, ZR_NO_EVENTS)

class ASKVWeaponPawn : public AVehicle
{
	DECLARE_CLASS(ASKVWeaponPawn, AVehicle, SKV_CraftClassFlags, Skirvane)
public:
	ASKVWeaponPawn() {}
};

class ASKVRVWebProjectile : public AProjectile
{
	DECLARE_CLASS(ASKVRVWebProjectile, AProjectile, SKV_ReplicatedClassFlags, Skirvane)
public:
	ASKVRVWebProjectile() {}
};

class ASKVRVWebProjectileLeader : public ASKVRVWebProjectile
{
	DECLARE_CLASS(ASKVRVWebProjectileLeader, ASKVRVWebProjectile, SKV_ReplicatedClassFlags, Skirvane)
public:
	ASKVRVWebProjectileLeader() {}
};

class ASKVDamagedEffect : public AEmitter
{
	DECLARE_CLASS(ASKVDamagedEffect, AEmitter, 0, Skirvane)
public:
	ASKVDamagedEffect() {}
};

// The sparks of a vehicle scraping the level; its script sets the flag
// while they are on (SparksReserved keeps the class's size a whole number
// of words).
#define ZR_ASKVIMPACTSPARKS_MEMBERS(M)                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSparksActive, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, SparksReserved, 1, CPF_Native | CPF_Transient, "")

class ASKVImpactSparks : public AEmitter
{
	DECLARE_CLASS(ASKVImpactSparks, AEmitter, 0, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVIMPACTSPARKS_MEMBERS)
	ASKVImpactSparks() {}
};
ZR_MEMBER_TABLE(ASKVImpactSparks, ZR_ASKVIMPACTSPARKS_MEMBERS, ZR_NO_EVENTS)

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

// The package "Skirvane", its tables and its natives' lookup.
const FNativePackageInfo& appVehicleModePackageInfo();
const FMemberTableInfo* appVehicleModeMemberTables(INT& Count);
void RegisterVehicleModeClasses();
void* appFindSkirvaneWeaponNative(const TCHAR* Name);
