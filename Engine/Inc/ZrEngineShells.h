// Engine classes that exist under their own names for registration, script
// and references, and whose behaviour other parts of the engine give them:
// players (the viewport's and the connection's base), levels and pending
// levels, the client, canvas and interaction master, the audio and render
// devices, the global temporary-object holder and the commandlets.
#pragma once

#include "ZrRenderDevice.h"
#include "ZrEngine.h"

class UPrimitive;

class APlayerController;

// A human player: a local window or a network connection. Its controller
// hangs off Actor; console commands for the player go through Exec, and
// text written to it goes to the window's console or over the wire.
class UPlayer : public UObject, public FOutputDevice, public FExec
{
	DECLARE_CLASS(UPlayer, UObject, CLASS_Transient | CLASS_Config, Engine)
public:
	// Actor: the controller, null until a level logs the player in.
	// bWindowsMouseAvailable: script shows the system cursor (blocks mouse
	// capture). WindowsMouseX/Y: the last mouse position of the viewport.
	// ReservedBandwidth: a rate script keeps back from the net speed.
	// NetSpeed: bytes per second of the player's link. ConfiguredInternetSpeed,
	// ConfiguredLanSpeed: the rates a new connection starts with over the
	// internet and on a LAN ([Engine.Player] of the main ini).
	// LocalInteractions: the viewport's own interactions, offered commands
	// last. GUIController: the viewport's GUI controller.
	APlayerController* Actor;
	BITFIELD bWindowsMouseAvailable : 1;
	BITFIELD : 0;
	FLOAT WindowsMouseX;
	FLOAT WindowsMouseY;
	INT ReservedBandwidth;
	INT NetSpeed;
	INT ConfiguredInternetSpeed;
	INT ConfiguredLanSpeed;
	TArrayNoInit<UObject*> LocalInteractions;
	UObject* GUIController;

	UPlayer() {}
	void StaticConstructor();

	// Only the object part.
	void Serialize(FArchive& Ar) override;
	// Logs the controller out of its level while the engine runs.
	void Destroy() override;
	// Offers the command to the level, the game, the controller and its
	// helpers, the pawn, the engine and the local interactions, in that
	// order; false without a controller or when none handles it.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// Reads input for a tick; the window gives the behaviour.
	virtual void ReadInput(FLOAT /*DeltaSeconds*/) {}
	// Text written to the player; the window or connection gives the
	// behaviour.
	void Serialize(const TCHAR* /*Text*/, EName /*Event*/) override {}
};

// The facts about a player's controller that the network layer reads and
// writes, so that it needs no actor headers.
enum EPlayerTimeout : INT
{
	PLAYERTIMEOUT_Initial = 0, // no controller yet, or none of its flags set
	PLAYERTIMEOUT_Normal = 1,  // the controller asks for the normal timeout
	PLAYERTIMEOUT_Dying = 2,   // the controller is being destroyed
};
EPlayerTimeout appPlayerTimeoutKind(UPlayer* Player);
// Sets the HUD's bad-connection flag and the replication info's packet loss
// of the player's controller, where they exist.
void appPlayerNetStatus(UPlayer* Player, UBOOL bBadConnection, BYTE PacketLoss);

class UViewport : public UPlayer
{
	DECLARE_CLASS(UViewport, UPlayer, CLASS_Transient | CLASS_Config, Engine)
public:
	UViewport() {}
};

class UClient : public UObject
{
	DECLARE_CLASS(UClient, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	UClient() {}
	// Drops cached render data; the window side gives the behaviour.
	virtual void Flush(UBOOL /*AllowPrecache*/) {}
	virtual void UpdateGamma() {}
	virtual void RestoreGamma() {}
};

class UCanvas : public UObject
{
	DECLARE_CLASS(UCanvas, UObject, CLASS_Transient, Engine)
public:
	UCanvas() {}
};

class UInteractionMaster : public UObject
{
	DECLARE_CLASS(UInteractionMaster, UObject, CLASS_Transient, Engine)
public:
	UInteractionMaster() {}
};

class UAudioSubsystem : public USubsystem
{
	DECLARE_CLASS(UAudioSubsystem, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	UAudioSubsystem() {}
	// Starts the device; false when it cannot run.
	virtual UBOOL Init() { return 0; }
};

class ULevelBase : public UObject
{
	DECLARE_CLASS(ULevelBase, UObject, CLASS_Abstract | CLASS_Transient, Engine)
public:
	ULevelBase() {}
};

class ULevel : public ULevelBase
{
	DECLARE_CLASS(ULevel, ULevelBase, 0, Engine)
public:
	ULevel() {}
};

class UPendingLevel : public ULevelBase
{
	DECLARE_CLASS(UPendingLevel, ULevelBase, CLASS_Abstract | CLASS_Transient, Engine)
public:
	UPendingLevel() {}
};

class UNetPendingLevel : public UPendingLevel
{
	DECLARE_CLASS(UNetPendingLevel, UPendingLevel, CLASS_Transient, Engine)
public:
	UNetPendingLevel() {}
};

class UDemoPlayPendingLevel : public UPendingLevel
{
	DECLARE_CLASS(UDemoPlayPendingLevel, UPendingLevel, CLASS_Transient, Engine)
public:
	UDemoPlayPendingLevel() {}
};

/*-----------------------------------------------------------------------------
    The global temporary-object holder: references it clears at every
    collection.
-----------------------------------------------------------------------------*/

#define ZR_UGLOBALTEMPOBJECTS_MEMBERS(M)                                                                               \
	M(ARRAY, TArrayNoInit<UObject**>, GlobalObjectRefs, 1, CPF_Native | CPF_Transient, "pointer")

class UGlobalTempObjects : public UObject
{
	DECLARE_CLASS(UGlobalTempObjects, UObject, CLASS_Transient, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UGLOBALTEMPOBJECTS_MEMBERS)

	UGlobalTempObjects() {}
	// Remembers a reference to clear at the next collection.
	void AddGlobalObject(UObject** Ref);
	// Empties every remembered reference and the list.
	void ClearReferences();
	void Serialize(FArchive& Ar) override;
};
ZR_MEMBER_TABLE(UGlobalTempObjects, ZR_UGLOBALTEMPOBJECTS_MEMBERS, ZR_NO_EVENTS)

// The engine's one holder; null until the engine's Init.
extern UGlobalTempObjects* GGlobalTempObjects;

/*-----------------------------------------------------------------------------
    Commandlets.
-----------------------------------------------------------------------------*/

class UServerCommandlet : public UCommandlet
{
	DECLARE_CLASS(UServerCommandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UServerCommandlet() {}
};

class UQModUnpackCommandlet : public UCommandlet
{
	DECLARE_CLASS(UQModUnpackCommandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UQModUnpackCommandlet() {}
};

class UMasterMD5Commandlet : public UCommandlet
{
	DECLARE_CLASS(UMasterMD5Commandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UMasterMD5Commandlet() {}
	// The quick digest of a package file (lower-case hex) and its GUID
	// (upper-case hex); false when the file cannot be opened or its summary
	// or name table is cut short (the error lines go to GWarn).
	UBOOL DoQuickMD5(const TCHAR* Filename, FString& OutDigest, FString& OutGuid);
};
