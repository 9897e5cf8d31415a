// The member tables of the inventory (ZrActorInventory.h): items,
// ammunition, pickups, powerups, weapons, their attachments and fire
// modes; see ZrActorTables.h.
#pragma once

// Describes the data fields and script events of inventory items, pickups, powerups, weapons and
// fire modes as lists, so one table can serve several uses. A user passes a macro as M, and a row
// hands it the kind, C++ type, name, element count, property flags and a class or struct name. Row
// order is field order, so moving a row moves the field. BITS rows open and close a run of BOOL
// flags. The event lists work alike: E takes an event, P a parameter. Notes inside a table need
// block comments, since a line comment would swallow the continued rows below.
#define ZR_AINVENTORY_MEMBERS(M)                                                                                       \
	M(INT, INT, Charge, 1, CPF_Net, "")                                                                                \
	M(OBJECT, AInventoryAttachment*, ThirdPersonActor, 1, CPF_Net, "InventoryAttachment")                              \
	/* The item's mesh turned for the first-person view. */                                                            \
	M(STRUCT, FRotatorNoInit, ViewPivot, 1, 0, "Rotator")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bUseViewPivot, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

// The two numbers are flagged differently: AmmoAmount carries CPF_Net and so is marked for
// replication, while MaxAmmo has no flags. A change to MaxAmmo during play is therefore not
// announced to clients through this table. Neither row enforces a limit, so code that raises
// AmmoAmount has to compare it with MaxAmmo itself.
#define ZR_AAMMUNITION_MEMBERS(M)                                                                                      \
	M(INT, INT, MaxAmmo, 1, 0, "")                                                                                     \
	M(INT, INT, AmmoAmount, 1, CPF_Net, "")

// A pickup points at navigation objects in three rows, and the spot type points back: SpotMarker
// is an AInventorySpot, whose own table holds an APickup pointer named MarkedItem. Code that
// unlinks or replaces one side has to consider the other. No row here carries CPF_Net, so the
// table marks none of this state for replication. The two flags share one run between the BITS
// rows; a further flag belongs inside that run, because a BOOL row is a bit and not a field of its
// own.
#define ZR_APICKUP_MEMBERS(M)                                                                                          \
	M(OBJECT, AInventorySpot*, SpotMarker, 1, 0, "InventorySpot")                                                      \
	M(OBJECT, ANavigationPoint*, MyMarker, 1, 0, "NavigationPoint")                                                    \
	M(OBJECT, ANavigationPoint*, RuntimeMarker, 1, 0, "NavigationPoint")                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHiddenStateOnly, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bRespawnPredictable, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, MaxDesireability, 1, 0, "")

// Every named field here carries CPF_Net, so a powerup's two flags and its count are all marked
// for replication. The flag applies to a row and not to the run: bits that share storage can still
// differ in whether they replicate, as they do in the weapon attachment and pawn tables. A new
// flag needs its own CPF_Net if clients are to see it.
#define ZR_APOWERUPS_MEMBERS(M)                                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bActivatable, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bActive, 1, CPF_Net, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, NumCopies, 1, CPF_Net, "")

// WeaponFires, Ammo and AmmoCharge have two elements, so an index into them must be 0 or 1;
// raising the number of fire modes means changing all three counts together. Ammo and AmmoCharge
// are marked for replication, but WeaponFires is not, so a client cannot count on receiving the
// fire mode objects through this table. PickupClass and AttachmentClass hold a UClass pointer, and
// the last argument names the base class expected there. That makes them references to a class,
// not to a spawned actor.
#define ZR_AWEAPON_MEMBERS(M)                                                                                          \
	M(OBJECT, UWeaponFire*, WeaponFires, 2, 0, "WeaponFire")                                                           \
	M(OBJECT, AAmmunition*, Ammo, 2, CPF_Net, "Ammunition")                                                            \
	M(INT, INT, AmmoCharge, 2, CPF_Net, "")                                                                            \
	M(BYTE, BYTE, ClientState, 1, 0, "")                                                                               \
	M(BYTE, BYTE, SwapFireButtons, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoClientFireSync, 1, 0, "")                                                                     \
	/* Left out of the menus' weapon list. */                                                                          \
	M(BOOL, BITFIELD, bMenuExcluded, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* What the content cache's writer reads of a weapon's defaults. */                                                \
	M(STR, FStringNoInit, ItemName, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(CLASS, UClass*, PickupClass, 1, 0, "Pickup")                                                                     \
	M(CLASS, UClass*, AttachmentClass, 1, 0, "InventoryAttachment")

// The attachment carries small replicated values from which others can show a weapon's effects.
// FlashCount and SpawnHitCount are bytes, so they wrap: after 255 comes 0. A reader that looks for
// a new shot should test whether the count differs from the one it last saw, not whether it is
// greater. The two flags sit in separate runs with bytes and a vector between them, so they do not
// share storage. bShowCarrierIcon and CarrierIconColor have no CPF_Net, unlike the firing state
// above them.
#define ZR_AWEAPONATTACHMENT_MEMBERS(M)                                                                                \
	M(BYTE, BYTE, FlashCount, 1, CPF_Net, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAutoFire, 1, CPF_Net, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, SpawnHitCount, 1, CPF_Net, "")                                                                       \
	M(BYTE, BYTE, FiringMode, 1, CPF_Net, "")                                                                          \
	M(STRUCT, FVectorNoInit, mHitLocation, 1, CPF_Net, "Vector")                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bShowCarrierIcon, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FColor, CarrierIconColor, 1, 0, "Color")

// A weapon's fire mode: a small state machine of its own.
#define ZR_UWEAPONFIRE_MEMBERS(M)                                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bModeTimerRepeats, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bReleaseFires, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bOneShotPerPress, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bModeFiring, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bAwaitingRelease, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bStopRequested, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bStartRequested, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bFireOverride, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, ModeTimerInterval, 1, 0, "")                                                                       \
	M(OBJECT, AWeapon*, OwnerWeapon, 1, 0, "Weapon")                                                                   \
	M(OBJECT, APawn*, FiringPawn, 1, 0, "Pawn")                                                                        \
	M(OBJECT, ALevelInfo*, ModeLevel, 1, 0, "LevelInfo")                                                               \
	M(FLOAT, FLOAT, ModeTimerDue, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, NextShotTime, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, StartLeadTime, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, HoldLimit, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, HeldTime, 1, 0, "")

/*-----------------------------------------------------------------------------
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

#define ZR_AWEAPON_EVENTS(E, P)                                                                                        \
	E(WeaponTick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                   \
	E(ServerStartFire, P(BYTE, BYTE, Mode, 0, ""))                                                                     \
	E(StopFire, P(INT, INT, Mode, 0, ""))                                                                              \
	E(ClientStartFire, P(INT, INT, Mode, 0, ""))                                                                       \
	E(ClientStopFire, P(INT, INT, Mode, 0, ""))

// The comma before the closing bracket is needed: it passes an empty parameter list as the second
// argument of E. Without it, an E that takes two arguments would get one. As the event carries no
// values, its handler must read what it needs, such as FlashCount or FiringMode, from the
// attachment itself, so those fields have to be set before the event is sent.
#define ZR_AWEAPONATTACHMENT_EVENTS(E, P) E(ThirdPersonEffects, )

// ModeTick is the one event here with a parameter, the elapsed time; the other three pass an empty
// list and leave the handler to read the fire mode's own fields. Nothing in the list says when an
// event is sent or in what order, so a new entry does nothing until native code sends it. The
// names and parameter types have to match the script's declarations, since these rows describe the
// values handed over.
#define ZR_UWEAPONFIRE_EVENTS(E, P)                                                                                    \
	E(Timer, )                                                                                                         \
	E(ModeTick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                     \
	E(ModeDoFire, )                                                                                                    \
	E(ModeHoldFire, )
