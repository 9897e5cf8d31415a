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
	M(BOOL, BITFIELD, bActive, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bCopiedToVehicle, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bCallInstigatorPostRender, 1, 0, "")                                                             \
	M(BOOL, BITFIELD, bForceCenterAim, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bTracksAim, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bIsAltFireWeapon, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bOnTarget, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bMeshWarned, 1, CPF_Transient, "")                                                               \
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

// The weapon's script events: firing asked by its carrier (the controller
// and whether it is the alternate fire; the answer is not used), and the
// client's firing effects.
#define ZR_ASKVWEAPON_EVENTS(E, P)                                                                                     \
	E(AttemptFire, P(OBJECT, AController*, C, 0, "Controller") P(BOOL, UBOOL, bAltFire, 0, "")                        \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                \
	E(ClientSpawnHitEffects, )                                                                                         \
	E(FlashMuzzleFlash, )                                                                                              \
	E(OwnerEffects, )

// The parameters of "SetEmitterStatus", raised on a weapon's FiringEmitter
// (whatever actor class script gives it).
struct FSKVSetEmitterStatusParms
{
	UBOOL bEnabled;
};

class ASKVWeapon : public AActor
{
	DECLARE_CLASS(ASKVWeapon, AActor, SKV_ReplicatedClassFlags, Skirvane)
public:
	ZR_DECLARE_MEMBERS(ZR_ASKVWEAPON_MEMBERS)
	ASKVWeapon() {}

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

// A gunner seat of a vehicle: it aims its Gun where its controller looks
// (a bot's focus, a player's view traced past the vehicle's own parts) and
// asks it to fire. VehicleBase is none while the seat is detached; a seat
// without bHasOwnHealth shares its vehicle's Health.
#define ZR_ASKVWEAPONPAWN_MEMBERS(M)                                                                                   \
	M(OBJECT, ASKVWeapon*, Gun, 1, 0, "SKVWeapon")                                                                     \
	M(OBJECT, ASKVVehicle*, VehicleBase, 1, 0, "SKVVehicle")                                                           \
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
ZR_MEMBER_TABLE(ASKVWeaponPawn, ZR_ASKVWEAPONPAWN_MEMBERS, ZR_NO_EVENTS)

// A vehicle's gunner seats (its WeaponPawns; entries may be null), or null
// when its class declares none.
TArray<ASKVWeaponPawn*>* appSKVVehicleSeats(ASKVVehicle* Vehicle);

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
