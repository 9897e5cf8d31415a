// Engine classes that exist under their own names for registration, script
// and references, and whose behaviour other parts of the engine give them:
// players (the viewport's and the connection's base), levels and pending
// levels, the client, canvas and interaction master, the audio and render
// devices, the global temporary-object holder and the commandlets.
#pragma once

#include "ZrRenderDevice.h"
#include "ZrEngine.h"
#include "ZrLevel.h"
#include "ZrURL.h"

class UPrimitive;
class UPlayer;
class UCanvas;
class UClient;
class UInteraction;
class UInteractionMaster;
class UBaseGUIController;
class APlayerController;
class UNetDriver;
class UChannel;
class AActor;

/*-----------------------------------------------------------------------------
    Interactions: script objects that see input, ticks and drawing before
    the key bindings do. The GUI controller and the console are two of them;
    the interaction master holds the global list.
-----------------------------------------------------------------------------*/

class UInteractions : public UObject
{
	DECLARE_CLASS(UInteractions, UObject, 0, Engine)
public:
	UInteractions() {}
};

#define ZR_UINTERACTION_MEMBERS(M)                                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInputEnabled, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bRenderEnabled, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bTickEnabled, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bUseNativeHooks, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UPlayer*, OwnerViewport, 1, 0, "Player")                                                                 \
	M(OBJECT, UInteractionMaster*, OwnerMaster, 1, 0, "InteractionMaster")

class UInteraction : public UInteractions
{
	DECLARE_CLASS(UInteraction, UInteractions, 0, Engine)
public:
	// bInputEnabled: the interaction takes input; for the GUI controller,
	// a menu is up. OwnerViewport may be null.
	ZR_DECLARE_MEMBERS(ZR_UINTERACTION_MEMBERS)
	UInteraction() {}
};
ZR_MEMBER_TABLE(UInteraction, ZR_UINTERACTION_MEMBERS, ZR_NO_EVENTS)

class UBaseGUIController : public UInteraction
{
	DECLARE_CLASS(UBaseGUIController, UInteraction, CLASS_Config, Engine)
public:
	UBaseGUIController() {}
};

#define ZR_UINTERACTIONMASTER_MEMBERS(M)                                                                               \
	M(OBJECT, UClient*, Client, 1, 0, "Client")                                                                        \
	M(OBJECT, UInteraction*, MenuController, 1, 0, "Interaction")                                                      \
	M(OBJECT, UInteraction*, ConsoleInteraction, 1, 0, "Interaction")                                                  \
	M(ARRAY, TArrayNoInit<UInteraction*>, GlobalInteractionList, 1, 0, "object:Interaction")                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTrackConsumedKeys, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_UINTERACTIONMASTER_EVENTS(E, P)                                                                             \
	E(NotifyLevelChange, P(ARRAY, TArray<UInteraction*>, Interactions, 0, "object:Interaction"))

class UInteractionMaster : public UInteractions
{
	DECLARE_CLASS(UInteractionMaster, UInteractions, CLASS_Transient, Engine)
public:
	// Client: whose viewports hold the local interactions.
	// GlobalInteractionList: the global interactions, in dispatch order.
	ZR_DECLARE_MEMBERS(ZR_UINTERACTIONMASTER_MEMBERS)
	UInteractionMaster() {}
};
ZR_MEMBER_TABLE(UInteractionMaster, ZR_UINTERACTIONMASTER_MEMBERS, ZR_UINTERACTIONMASTER_EVENTS)

/*-----------------------------------------------------------------------------
    Players, viewports, the client and the canvas: what the engine reads of
    them. The window and input side derives from these.
-----------------------------------------------------------------------------*/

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
	// LocalInteractions: the viewport's own interactions (the console among
	// them), offered commands last. GUIController: the viewport's GUI
	// controller; null for connections.
	APlayerController* Actor;
	BITFIELD bWindowsMouseAvailable : 1;
	BITFIELD : 0;
	FLOAT WindowsMouseX;
	FLOAT WindowsMouseY;
	INT ReservedBandwidth;
	INT NetSpeed;
	INT ConfiguredInternetSpeed;
	INT ConfiguredLanSpeed;
	TArrayNoInit<UInteraction*> LocalInteractions;
	UBaseGUIController* GUIController;
	APlayerController* ScriptController; // the controller as script reads it; SetPlayer keeps it equal to Actor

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
// Whether Obj is an actor that exists only at run time (neither bStatic nor
// bNoDelete): the package map sends such an actor by its channel.
UBOOL appNetIsRuntimeActor(UObject* Obj);
// The actor an open actor channel carries (null until actor channels
// carry actors, and for any other channel).
AActor* appNetChannelActor(UChannel* Channel);
// The canvas's 2-D batcher. The canvas subsystem gives it its drawing.
class FCanvasUtil
{
public:
	virtual ~FCanvasUtil() {}
	// Draws and empties what is batched.
	virtual void Flush() {}
};

class UViewport : public UPlayer
{
	DECLARE_CLASS(UViewport, UPlayer, CLASS_Transient | CLASS_Config, Engine)
public:
	// Canvas: the viewport's 2-D drawing object. RenDev: the render device
	// drawing this viewport. FrameInterface: the render interface between
	// Lock and Unlock, null outside. bLetterbox: the cinematics view.
	UCanvas* Canvas;
	URenderDevice* RenDev;
	FRenderInterface* FrameInterface;
	UBOOL bLetterbox;
	// A travel requested by SetClientTravel and carried out by the next
	// game-engine tick: the URL (empty for none), its travel type and
	// whether the player's pawn and inventory travel along.
	FStringNoInit TravelURL;
	BYTE TravelType;
	UBOOL bTravelItems;

	UViewport() {}
	// The object part, then Canvas and RenDev.
	void Serialize(FArchive& Ar) override;

	// Starts a frame; false when the viewport cannot be drawn. A viewport
	// without a window never locks.
	virtual UBOOL Lock(BYTE* /*HitData*/ = nullptr, INT* /*HitSize*/ = nullptr) { return 0; }
	// Ends the frame begun by Lock.
	virtual void Unlock() {}
	// Shows the pending frame.
	virtual void Present() {}
	// Ends movie recording; nothing is ever recorded here.
	virtual void MovieEncodeStop() {}
};

class UClient : public UObject
{
	DECLARE_CLASS(UClient, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	// Viewports: the client's windows, first one first. InteractionMaster:
	// set by the game engine's start-up.
	TArrayNoInit<UViewport*> Viewports;
	UInteractionMaster* InteractionMaster;

	UClient() {}
	// The object part, then the viewports.
	void Serialize(FArchive& Ar) override;
	// Drops cached render data; the window side gives the behaviour.
	virtual void Flush(UBOOL /*AllowPrecache*/) {}
	virtual void UpdateGamma() {}
	virtual void RestoreGamma() {}
	// The client's console commands; none here.
	virtual UBOOL Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/) { return 0; }
};

class UCanvas : public UObject
{
	DECLARE_CLASS(UCanvas, UObject, CLASS_Transient, Engine)
public:
	// Batcher: the viewport's 2-D batcher once drawing has begun; owned by
	// the canvas subsystem.
	FCanvasUtil* Batcher;

	UCanvas() {}
	// Prepares the canvas for a new frame.
	virtual void Update() {}
};

class UAudioSubsystem : public USubsystem
{
	DECLARE_CLASS(UAudioSubsystem, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	UAudioSubsystem() {}
	// Starts the device; false when it cannot run.
	virtual UBOOL Init() { return 0; }
};

class UPendingLevel : public ULevelBase
{
	DECLARE_CLASS(UPendingLevel, ULevelBase, CLASS_Abstract | CLASS_Transient, Engine)
public:
	// The level base's NetDriver is the connection to the server (none
	// before it opens), its DemoRecDriver the demo being set up for
	// playback, its URL where the pending level leads.
	UPendingLevel() {}
};

// Closes the control channel of the driver's server connection and sends
// the close at once, so that the server learns that the client has left.
// False, with nothing sent, when there is no server connection or it never
// opened its control channel.
UBOOL appCloseServerControlChannel(UNetDriver* Driver);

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
