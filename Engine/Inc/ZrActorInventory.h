// Inventory: items, ammunition, weapons and their fire modes, powerups,
// their attachments and the pickups that give them.
#pragma once

#include "ZrActorCore.h"

class AInventory : public AActor
{
	DECLARE_CLASS(AInventory, AActor, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AINVENTORY_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AInventory() {}
};

class AAmmunition : public AInventory
{
	DECLARE_CLASS(AAmmunition, AInventory, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AAMMUNITION_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	AAmmunition() {}
};

class AInventoryAttachment : public AActor
{
	DECLARE_CLASS(AInventoryAttachment, AActor, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	AInventoryAttachment() {}
};

// The hover spring: a force along Z toward RestHeight above the ground
// (Height is the height above it), damped by the vertical speed.
void OneWaySpring(FVector& Force, FLOAT Height, FLOAT MaxHeightFactor, FVector Velocity, FLOAT RestHeight, FLOAT& Out);
// Empties the hover jitter table every hovering pawn shares (tests).
void appResetHoverJitter();

class APickup : public AActor
{
	DECLARE_CLASS(APickup, AActor, CLASS_NativeReplication | CLASS_Placeable, Engine)
public:
	ZR_DECLARE_REP_LIST
public:
	ZR_DECLARE_MEMBERS(ZR_APICKUP_MEMBERS)
	APickup() {}
	void CheckForErrors() override;
	// Path building: the pickup's inventory spot (ZrNavMarkers.cpp).
	INT AddMyMarker(AActor* S) override;
	void ClearMarker() override;
	// A vehicle touching the pickup keeps it from being taken (when the
	// game says so).
	UBOOL BlockedByVehicle();
	// Joining and leaving the navigation network at run time: the pickup's
	// marker is the nearest navigation point a player's pawn could take
	// it from (ZrAIControllerNatives.cpp).
	void execAddToNavigation(FFrame& Stack, void* Result);
	void execRemoveFromNavigation(FFrame& Stack, void* Result);
};

class AAmmo : public APickup
{
	DECLARE_CLASS(AAmmo, APickup, 0, Engine)
public:
	AAmmo() {}
};

class APowerups : public AInventory
{
	DECLARE_CLASS(APowerups, AInventory, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_APOWERUPS_MEMBERS)
	ZR_DECLARE_REP_LIST
public:
	APowerups() {}
};

class AWeapon : public AInventory
{
	DECLARE_CLASS(AWeapon, AInventory, CLASS_Config | CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST

public:
	ZR_DECLARE_MEMBERS(ZR_AWEAPON_MEMBERS)

	AWeapon() {}

	// Clears references to deleted actors in both fire modes, then in the
	// weapon itself.
	void DoCleanup() override;
	// Ticks both fire modes and keeps them in step with the holder's fire
	// buttons (ZrWeaponTick.cpp).
	void TickAuthoritative(FLOAT DeltaSeconds) override;

	// Script native (ZrActorNativesConsole.cpp).
	void execInitWeaponFires(FFrame& Stack, void* Result);
	// Clears both fire-mode slots; script may still hold the objects, so
	// they are left to garbage collection.
	void CleanupSubObjects() override;
};

class AWeaponAttachment : public AInventoryAttachment
{
	DECLARE_CLASS(AWeaponAttachment, AInventoryAttachment, CLASS_NativeReplication, Engine)
public:
	ZR_DECLARE_REP_LIST
	void PostNetReceive() override;

public:
	ZR_DECLARE_MEMBERS(ZR_AWEAPONATTACHMENT_MEMBERS)
	AWeaponAttachment() {}
};

class UWeaponFire : public UObject
{
	DECLARE_CLASS(UWeaponFire, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UWEAPONFIRE_MEMBERS)
	UWeaponFire() {}
	// The mode's timer, its script tick and the fire decision
	// (ZrWeaponTick.cpp).
	void ModeTick(FLOAT DeltaSeconds);
};
