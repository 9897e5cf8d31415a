// Engine classes that exist under their own names for registration, script
// and references, and whose behaviour other parts of the engine give them:
// players (the viewport's and the connection's base), levels and pending
// levels, the client, canvas and interaction master, the audio and render
// devices, the global temporary-object holder and the commandlets.
#pragma once

#include "ZrAudio.h"
#include "ZrCanvasUtil.h"
#include "ZrEngine.h"
#include "ZrHitProxy.h"
#include "ZrLevel.h"
#include "ZrRenderDevice.h"
#include "ZrTexture.h"
#include "ZrURL.h"

class UPrimitive;
class UPlayer;
class UViewport;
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

	// The native hooks, called only with bUseNativeHooks (and the input,
	// tick or render flag); the base ones do nothing.
	virtual void NativeMessage(const FString /*Msg*/, FLOAT /*MsgLife*/) {}
	virtual UBOOL NativeKeyType(BYTE& /*Key*/, TCHAR /*Unicode*/) { return 0; }
	virtual UBOOL NativeKeyEvent(BYTE& /*Key*/, BYTE& /*Action*/, FLOAT /*Delta*/) { return 0; }
	virtual void NativeTick(FLOAT /*DeltaTime*/) {}
	virtual void NativePreRender(UCanvas* /*Canvas*/) {}
	virtual void NativePostRender(UCanvas* /*Canvas*/) {}

	// Script natives.
	void execInitialize(FFrame& Stack, void* Result);
	void execConsoleCommand(FFrame& Stack, void* Result);
	void execWorldToScreen(FFrame& Stack, void* Result);
	void execScreenToWorld(FFrame& Stack, void* Result);
	// The viewport the interaction works through: its own, else the first
	// one of its master's client; null when there is none.
	UViewport* GetWorkingViewport();
};
ZR_MEMBER_TABLE(UInteraction, ZR_UINTERACTION_MEMBERS, ZR_NO_EVENTS)

class UMaterial;

// PlainTile: the plain fill texture the GUI tiles for solid boxes (the GUI
// makes a white one when none is set).
#define ZR_UBASEGUICONTROLLER_MEMBERS(M) M(OBJECT, UMaterial*, PlainTile, 1, 0, "Material")

// The events the engine sends every GUI controller.
#define ZR_UBASEGUICONTROLLER_EVENTS(E, P)                                                                             \
	E(OpenMenu, P(STR, FString, MenuClass, 0, "") P(STR, FString, Param1, CPF_OptionalParameter, "")                   \
	                P(STR, FString, Param2, CPF_OptionalParameter, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, "")) \
	E(CloseAll, P(BOOL, UBOOL, bCancel, CPF_OptionalParameter, "") P(BOOL, UBOOL, bForced, CPF_OptionalParameter, ""))

class UBaseGUIController : public UInteraction
{
	DECLARE_CLASS(UBaseGUIController, UInteraction, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UBASEGUICONTROLLER_MEMBERS)
	UBaseGUIController() {}
	// The viewport's new size (a successful SETRES tells the controller).
	virtual void ResolutionChanged(INT /*ResX*/, INT /*ResY*/) {}
	virtual void ResetInput() {}
};
ZR_MEMBER_TABLE(UBaseGUIController, ZR_UBASEGUICONTROLLER_MEMBERS, ZR_UBASEGUICONTROLLER_EVENTS)

// The console: a configurable interaction whose behaviour is script.
// ConsoleOpenKey: the key code whose release opens it (0 none); the GUI
// lets it through to the console while menus are open.
#define ZR_UCONSOLE_MEMBERS(M)                                                                                         \
	M(BYTE, BYTE, ConsoleOpenKey, 1, CPF_Config, "") M(NATIVE, BYTE, ConsoleOpenKeyPad, 7, 0, "")

// A connection that failed: the reason, then the address to retry.
#define ZR_UCONSOLE_EVENTS(E, P) E(ConnectFailure, P(STR, FString, Reason, 0, "") P(STR, FString, ConnectURL, 0, ""))

class UConsole : public UInteraction
{
	DECLARE_CLASS(UConsole, UInteraction, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCONSOLE_MEMBERS)
	UConsole() {}
};
ZR_MEMBER_TABLE(UConsole, ZR_UCONSOLE_MEMBERS, ZR_UCONSOLE_EVENTS)

#define ZR_UINTERACTIONMASTER_MEMBERS(M)                                                                               \
	M(OBJECT, UClient*, Client, 1, 0, "Client")                                                                        \
	M(OBJECT, UInteraction*, MenuController, 1, 0, "Interaction")                                                      \
	M(OBJECT, UInteraction*, ConsoleInteraction, 1, 0, "Interaction")                                                  \
	M(ARRAY, TArrayNoInit<UInteraction*>, GlobalInteractionList, 1, 0, "object:Interaction")                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTrackConsumedKeys, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")

#define ZR_UINTERACTIONMASTER_EVENTS(E, P)                                                                             \
	E(NotifyLevelChange, P(ARRAY, TArray<UInteraction*>, Interactions, 0, "object:Interaction"))                       \
	E(AddInteraction,                                                                                                  \
	  P(STR, FString, InteractionName, 0, "") P(OBJECT, UPlayer*, AttachTo, CPF_OptionalParameter, "Player")           \
	      P(OBJECT, UInteraction*, ReturnValue, CPF_ReturnParm, "Interaction"))                                        \
	E(Process_Message, P(STR, FString, Msg, 0, "") P(FLOAT, FLOAT, MsgLife, 0, "")                                     \
	                       P(ARRAY, TArray<UInteraction*>, InteractionArray, 0, "object:Interaction"))                 \
	E(Process_Tick,                                                                                                    \
	  P(ARRAY, TArray<UInteraction*>, InteractionArray, 0, "object:Interaction") P(FLOAT, FLOAT, DeltaTime, 0, ""))    \
	E(Process_PreRender, P(ARRAY, TArray<UInteraction*>, InteractionArray, 0, "object:Interaction")                    \
	                         P(OBJECT, UCanvas*, Canvas, 0, "Canvas"))                                                 \
	E(Process_PostRender, P(ARRAY, TArray<UInteraction*>, InteractionArray, 0, "object:Interaction")                   \
	                          P(OBJECT, UCanvas*, Canvas, 0, "Canvas"))                                                \
	E(Process_KeyType, P(ARRAY, TArray<UInteraction*>, InteractionArray, 0, "object:Interaction")                      \
	                       P(BYTE, BYTE, Key, CPF_OutParameter, "") P(STR, FString, Unicode, 0, "")                    \
	                           P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                        \
	E(Process_KeyEvent, P(ARRAY, TArray<UInteraction*>, InteractionArray, 0, "object:Interaction")                     \
	                        P(BYTE, BYTE, Key, CPF_OutParameter, "") P(BYTE, BYTE, Action, CPF_OutParameter, "")       \
	                            P(FLOAT, FLOAT, Delta, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

class UInteractionMaster : public UInteractions
{
	DECLARE_CLASS(UInteractionMaster, UInteractions, CLASS_Transient, Engine)
public:
	// Client: whose viewports hold the local interactions.
	// GlobalInteractionList: the global interactions, in dispatch order.
	ZR_DECLARE_MEMBERS(ZR_UINTERACTIONMASTER_MEMBERS)
	UInteractionMaster() {}

	// Input goes to the global interactions first (script, then native
	// hooks), then to each viewport's local ones; true when one consumed it.
	UBOOL MasterProcessKeyType(INT Key, TCHAR Unicode);
	UBOOL MasterProcessKeyEvent(INT Key, INT Action, FLOAT Delta);
	void MasterProcessTick(FLOAT DeltaTime);
	// Drawing runs the other way: local lists first, global ones last.
	void MasterProcessPreRender(UCanvas* Canvas);
	void MasterProcessPostRender(UCanvas* Canvas);
	void MasterProcessMessage(const FString& Msg, FLOAT MsgLife);
	// The first viewport's whole command chain; false without one.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar);
	void DisplayCopyright() {}

	// Script native: the first viewport travels to a URL on the next tick.
	void execTravel(FFrame& Stack, void* Result);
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
#define ZR_UPLAYER_MEMBERS(M)                                                                                          \
	M(OBJECT, APlayerController*, Actor, 1, 0, "PlayerController")                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bWindowsMouseAvailable, 1, 0, "")                                                                \
	M(BOOL, BITFIELD, bShowSystemPointer, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, SystemPointerShape, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, WindowsMouseX, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, WindowsMouseY, 1, 0, "")                                                                           \
	M(INT, INT, ReservedBandwidth, 1, 0, "")                                                                           \
	M(INT, INT, NetSpeed, 1, 0, "")                                                                                    \
	M(INT, INT, ConfiguredInternetSpeed, 1, DWORD(CPF_Config) | CPF_GlobalConfig, "")                                  \
	M(INT, INT, ConfiguredLanSpeed, 1, DWORD(CPF_Config) | CPF_GlobalConfig, "")                                       \
	M(ARRAY, TArrayNoInit<UInteraction*>, LocalInteractions, 1, 0, "object:Interaction")                               \
	M(OBJECT, UBaseGUIController*, GUIController, 1, 0, "BaseGUIController")                                           \
	M(OBJECT, APlayerController*, ScriptController, 1, 0, "PlayerController")

class UPlayer : public UObject, public FOutputDevice, public FExec
{
	DECLARE_CLASS(UPlayer, UObject, CLASS_Transient | CLASS_Config, Engine)
public:
	// Actor: the controller, null until a level logs the player in.
	// bWindowsMouseAvailable: script shows the system cursor (blocks mouse
	// capture). bShowSystemPointer: the window shows the system pointer and
	// the GUI draws none (the GUI sets it). SystemPointerShape: the shape the
	// window gives that pointer. WindowsMouseX/Y: the last mouse position of
	// the viewport.
	// ReservedBandwidth: a rate script keeps back from the net speed.
	// NetSpeed: bytes per second of the player's link. ConfiguredInternetSpeed,
	// ConfiguredLanSpeed: the rates a new connection starts with over the
	// internet and on a LAN ([Engine.Player] of the main ini).
	// LocalInteractions: the viewport's own interactions (the console among
	// them), offered commands last. GUIController: the viewport's GUI
	// controller; null for connections.
	ZR_DECLARE_MEMBERS(ZR_UPLAYER_MEMBERS)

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
// The output device's and command executor's tables lie between the
// object and the player's fields: script holds them as one native block.
ZR_MEMBER_TABLE_AT(UPlayer, ZR_UPLAYER_MEMBERS, ZR_NO_EVENTS, INT(offsetof(UPlayer, Actor)))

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
class FSceneNode;
class FLevelSceneNode;
class UInput;
// The viewport a level view draws into (none for none), for code below the
// renderer that reads a view's debug switches and canvas.
UViewport* appSceneNodeViewport(FLevelSceneNode* Node);

// The back buffer of a viewport as a render target.
class FViewportRenderTarget : public FRenderTarget
{
public:
	UViewport* Viewport = nullptr;
	QWORD CacheId = 0;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	// The 16-bit format for a 2-byte back buffer, else TEXF_RGBA8.
	INT GetFormat() override;
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
};

// What the view code reads of a viewing player controller: its render mode,
// show flags, field of view, flash, fixed visibility and listener.
// GPlayerViewFacts answers for it: the default takes the render mode, show
// flags and fixed visibility from the controller's own fields and the
// game's defaults for the rest (the controller holds no field of view,
// flash or listener yet); tests install their own.
struct FPlayerViewFacts
{
	INT RendMap = 5;          // render mode: 8 depth complexity, 13-15 orthographic
	DWORD ShowFlags = 0x4808; // SHOW_Actors (0x8), game view (0x800), SHOW_RealTime (0x4000)
	FLOAT FovAngle = 90.f;
	FLOAT OrthoZoom = 10000.f;
	FVector FlashScale = FVector(1, 1, 1);
	FVector FlashFog = FVector(0, 0, 0);
	UBOOL bFixedVisibility = 0;
	FVector FixedLocation = FVector(0, 0, 0);
	FRotator FixedRotation = FRotator(0, 0, 0);
	// The real camera's transform while the view is fixed (the frame
	// stores it in the controller): the level is drawn through it.
	FMatrix FixedWorldToCamera = FMatrix::Identity;
	UBOOL bUseSeparateListener = 0;
	FVector ListenerLocation = FVector(0, 0, 0);
	FRotator ListenerRotation = FRotator(0, 0, 0);
	UBOOL bDemoOwner = 0;
};
extern FPlayerViewFacts (*GPlayerViewFacts)(APlayerController* Controller);
// The stand-in: the game's defaults for every controller.
FPlayerViewFacts appPlayerViewFactsDefault(APlayerController* Controller);
// The controller's facts, the defaults for none.
FPlayerViewFacts appPlayerViewFacts(APlayerController* Controller);

// Show flags the frame code tests.
enum EViewShowFlags : DWORD
{
	SHOW_Actors = 0x0008,
	SHOW_ChildWindow = 0x0200,
	SHOW_PlayerCtrl = 0x0800,
	SHOW_RealTime = 0x4000,
	SHOW_Particles = 0x1000000,
};
// The show flags and render mode a player's view starts with, and the
// show flags of an editor view.
enum : DWORD
{
	SHOW_PlayerDefault = 0x334CC80C,
	RMODE_PlayerDefault = 5,
	SHOW_EditorDefault = 0x33C6844D,
};

// One window onto the game: the local player, its canvas, input and render
// device. A frame is Lock, drawing through FrameInterface, Unlock, and a
// Present at the start of the next frame.
class UViewport : public UPlayer
{
	DECLARE_WITHIN(UClient)
	DECLARE_CLASS(UViewport, UPlayer, CLASS_Transient | CLASS_Config, Engine)
public:
	UCanvas* Canvas;
	UInput* Input;
	URenderDevice* RenDev;
	UObject* AuxObject;
	DOUBLE PresentTime;
	// Non-zero asks the client's tick for a repaint; -1 one without blit.
	INT PendingRepaint;
	INT SizeX;
	INT SizeY;
	FLOAT OrthoScaleX;
	FLOAT OrthoScaleY;
	INT BytesPerPixel;
	INT LockCount;
	// Bit 0: a 16-bit desktop of 5-6-5 layout.
	DWORD DisplayCaps;
	UBOOL bIsCurrent;
	UBOOL bDragging;
	UBOOL bRefRasterizer;
	FViewportRenderTarget BackBufferTarget;
	UBOOL bDebugBounds;
	UBOOL bDebugBones;
	UBOOL bDebugSkin;
	UBOOL bDebugNormals;
	UBOOL bDebugCollision;
	UBOOL bLetterbox;
	FLOAT LetterboxRatio;
	INT PendingTravelType;
	FStringNoInit PendingTravelURL;
	UBOOL bPendingTravelItems;
	DOUBLE FrameTime;
	// Pixels of a temporary viewport (SizeX x SizeY x 2 bytes), owned.
	BYTE* OffscreenPixels;
	FRenderInterface* FrameInterface;
	// The scene node of the frame's main view, set by the engine's draw.
	FSceneNode* LodSceneNode;
	BYTE NextStencilBit;
	UBOOL PendingFrame;
	UBOOL bHitTestFrame;
	TArrayNoInit<INT> HitSizes;
	// Set while the engine draws a frame or precaches into it.
	UBOOL bRenderingFrame;
	// The cinematic view ("CINEMATICS", "CINEMATICSRATIO") and the view-axis
	// scales the camera reads (1.0 after construction).
	UBOOL bRenderCinematics;
	FLOAT CinematicsRatio;
	FLOAT ViewAxisScaleX;
	FLOAT ViewAxisScaleY;
	// The console interaction, set by the game engine's start-up.
	UInteraction* Console;
	// The terrain point the editor centres brush circles on; zero at
	// construction.
	FVector TerrainPoint;
	// The editor view's settings, kept here while its level is replaced
	// (ULevel::RememberActors) and given back to the view actor matched
	// afterwards (ULevel::ReconcileActors): a new viewport starts with the
	// editor view's defaults.
	FLOAT SavedFovAngle;
	DWORD SavedShowFlags;
	INT SavedRendMap;
	INT SavedRendOption;
	UBOOL SavedFixedVisibility;
	UBOOL SavedThirdPersonView;

	UViewport();
	// Everything but the window: the canvas, input and device go.
	void Destroy() override;
	// The player part, then the console, AuxObject, Canvas, RenDev, Input.
	void Serialize(FArchive& Ar) override;
	// The output device: the text goes to the log.
	void Serialize(const TCHAR* Text, EName Event) override;
	// Pumps window events (unless DeltaSeconds is -1), then the input object.
	void ReadInput(FLOAT DeltaSeconds) override;

	// Starts a frame; false when the device lends no render interface.
	virtual UBOOL Lock(BYTE* HitData = nullptr, INT* HitSize = nullptr);
	// Ends the frame begun by Lock; the frame is then pending.
	virtual void Unlock();
	// Shows the pending frame (one must be pending).
	virtual void Present();
	// Returns the previous drag state.
	virtual UBOOL SetDrag(UBOOL NewDrag);
	virtual UBOOL IsFullscreen() { return 0; }
	virtual UBOOL ResizeViewport(DWORD /*BlitFlags*/, INT /*NewX*/ = -1, INT /*NewY*/ = -1, INT /*Save*/ = 1)
	{
		return 0;
	}
	virtual void SetModeCursor() {}
	virtual void UpdateWindowFrame() {}
	virtual void OpenWindow(PTRINT /*ParentWindow*/, UBOOL /*Temporary*/, INT /*NewX*/, INT /*NewY*/, INT /*OpenX*/,
	                        INT /*OpenY*/)
	{
	}
	virtual void CloseWindow() {}
	virtual void UpdateInput(UBOOL /*Reset*/, FLOAT /*DeltaSeconds*/) {}
	virtual void* GetWindow() { return nullptr; }
	virtual void* GetServer() { return nullptr; }
	virtual void UpdateMousePosition() {}
	virtual void SetMouseCapture(UBOOL /*Capture*/, UBOOL /*Clip*/, UBOOL /*FocusOnly*/ = 0) {}
	virtual void Repaint(UBOOL /*Blit*/) {}
	virtual UBOOL TryRenderDevice(const TCHAR* /*ClassName*/, INT /*NewX*/, INT /*NewY*/, UBOOL /*Fullscreen*/)
	{
		return 0;
	}
	virtual const TCHAR* GetLocalizedKeyName(INT /*Key*/) { return TEXT(""); }
	virtual void LoadSRGrammar(INT /*Index*/, const FString& /*Grammar*/) {}
	virtual void TextToSpeech(const FString& /*Text*/, FLOAT /*Volume*/) {}
	virtual void MovieEncodeStart(const FString& /*File*/, FLOAT /*Quality*/, INT /*X*/, INT /*Y*/) {}
	virtual void MovieEncodeFrame() {}
	// Ends movie recording; nothing is ever recorded here.
	virtual void MovieEncodeStop() {}

	// The command chain: input, render device, the viewport's own commands,
	// the console's exec functions, then the player's chain.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// The viewport's own commands of the chain: 1 handled, 0 not one of
	// them, -1 not handled and offered no further (a standalone-only command
	// in a net game).
	INT ExecViewportCommand(const TCHAR* Cmd, FOutputDevice& Ar);
	// Runs each line of a command file (a bare name in System, at most 1 MiB;
	// files running files stop 8 deep).
	void ExecMacro(const TCHAR* Filename, FOutputDevice& Ar);

	// True when the view draws as wireframe.
	UBOOL IsWire();
	// Hit proxies: Data is a record whose second word (pointer-sized) is
	// its size; ExecuteHits turns the records of a hit buffer into a
	// parent chain and acts on the innermost match.
	void PushHit(BYTE* Data, INT Size);
	void PopHit(UBOOL Force);
	// The innermost record whose IsA answers OverrideClass (any record
	// without one); null when none matches or the records do not add up to
	// the buffer's size.
	BYTE* ExecuteHits(BYTE* HitData, INT HitSize, const TCHAR* OverrideClass = nullptr);
	// Acts on that record: its first data word into ColorResult when given,
	// else its actor into ActorResult when given, else its Click with the
	// cause. Returns the record.
	BYTE* ExecuteHits(const FHitCause& Cause, BYTE* HitData, INT HitSize, const TCHAR* OverrideClass,
	                  FColor* ColorResult, AActor** ActorResult);
};

// Reads the viewport's frame (into a zeroed buffer: a device that reads
// nothing leaves it black) and writes it as the bitmap File; false when
// there is no frame to read or the file cannot be written.
UBOOL appSaveViewportBitmap(UViewport* Viewport, const TCHAR* File);

// Set by the screenshot command: the engine's next frame writes "Shot.bmp".
extern UBOOL QueueScreenShot;

// Force feedback (Engine/Src/Client/ZrForceFeedback.cpp). No force-feedback
// device is driven on this platform: starting and stopping only clear the
// availability flag, and the effect routines do nothing. Effect names are
// 8-bit texts; a null name stops every effect.
extern UBOOL GForceFeedbackAvailable;
void InitForceFeedback(void* Instance, void* Window);
void ExitForceFeedback();
void PlayFeedbackEffect(const ANSICHAR* EffectName);
void StopFeedbackEffect(const ANSICHAR* EffectName);
void ChangeSpringFeedbackEffect(const ANSICHAR* EffectName, INT Value1, INT Value2);
void ChangeBaseParamsForceFeedback(const ANSICHAR* EffectName, INT Value1, INT Value2, DWORD Value3);
// What the effect routines are asked, for tests: each routine tells the
// recorder (when one is set) its name and arguments.
class FForceFeedbackRecorder
{
public:
	virtual ~FForceFeedbackRecorder() {}
	// EffectName is null for "every effect"; unused values are 0.
	virtual void Record(const TCHAR* Routine, const ANSICHAR* EffectName, INT Value1, INT Value2, DWORD Value3) = 0;
};
extern FForceFeedbackRecorder* GForceFeedbackRecorder;

// The viewport manager's rows. Engine, Viewports (the client's windows,
// first one first), LastCurrent, PTextureDetail (the ETextureDetail
// enumeration) and InteractionMaster (set by the game engine's start-up)
// are native data script never reads. Each texture group's setting is a
// byte of the enumeration over the first byte of its word (the group
// "None" has a word but no setting).
#define ZR_UCLIENT_MEMBERS(M)                                                                                          \
	M(NATIVE, UEngine*, Engine, 1, 0, "")                                                                              \
	M(NATIVE, TArrayNoInit<UViewport*>, Viewports, 1, 0, "")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, CaptureMouse, 1, CPF_Config, "")                                                                 \
	M(BOOL, BITFIELD, ScreenFlashes, 1, CPF_Config, "")                                                                \
	M(BOOL, BITFIELD, NoLighting, 1, CPF_Config, "")                                                                   \
	M(BOOL, BITFIELD, Decals, 1, CPF_Config, "")                                                                       \
	M(BOOL, BITFIELD, NoDynamicLights, 1, CPF_Config, "")                                                              \
	M(BOOL, BITFIELD, NoFractalAnim, 1, CPF_Config, "")                                                                \
	M(BOOL, BITFIELD, Coronas, 1, CPF_Config, "")                                                                      \
	M(BOOL, BITFIELD, DecoLayers, 1, CPF_Config, "")                                                                   \
	M(BOOL, BITFIELD, Projectors, 1, CPF_Config, "")                                                                   \
	M(BOOL, BITFIELD, ReportDynamicUploads, 1, CPF_Config, "")                                                         \
	M(BOOL, BITFIELD, WeatherEffects, 1, CPF_Config, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, WindowedViewportX, 1, CPF_Config, "")                                                                  \
	M(INT, INT, WindowedViewportY, 1, CPF_Config, "")                                                                  \
	M(INT, INT, FullscreenViewportX, 1, CPF_Config, "")                                                                \
	M(INT, INT, FullscreenViewportY, 1, CPF_Config, "")                                                                \
	M(INT, INT, MenuViewportX, 1, CPF_Config, "")                                                                      \
	M(INT, INT, MenuViewportY, 1, CPF_Config, "")                                                                      \
	M(FLOAT, FLOAT, Brightness, 1, CPF_Config, "")                                                                     \
	M(FLOAT, FLOAT, Contrast, 1, CPF_Config, "")                                                                       \
	M(FLOAT, FLOAT, Gamma, 1, CPF_Config, "")                                                                          \
	M(NATIVE, DWORD, TextureDetailNone, 1, 0, "")                                                                      \
	M(BYTE, BYTE, TextureDetailWorld, 1, CPF_Config, "ETextureDetail")                                                 \
	M(NATIVE, BYTE, TextureDetailWorldPad, 3, 0, "")                                                                   \
	M(BYTE, BYTE, TextureDetailPlayerSkin, 1, CPF_Config, "ETextureDetail")                                            \
	M(NATIVE, BYTE, TextureDetailPlayerSkinPad, 3, 0, "")                                                              \
	M(BYTE, BYTE, TextureDetailWeaponSkin, 1, CPF_Config, "ETextureDetail")                                            \
	M(NATIVE, BYTE, TextureDetailWeaponSkinPad, 3, 0, "")                                                              \
	M(BYTE, BYTE, TextureDetailTerrain, 1, CPF_Config, "ETextureDetail")                                               \
	M(NATIVE, BYTE, TextureDetailTerrainPad, 3, 0, "")                                                                 \
	M(BYTE, BYTE, TextureDetailInterface, 1, CPF_Config, "ETextureDetail")                                             \
	M(NATIVE, BYTE, TextureDetailInterfacePad, 3, 0, "")                                                               \
	M(BYTE, BYTE, TextureDetailRenderMap, 1, CPF_Config, "ETextureDetail")                                             \
	M(NATIVE, BYTE, TextureDetailRenderMapPad, 3, 0, "")                                                               \
	M(BYTE, BYTE, TextureDetailLightmap, 1, CPF_Config, "ETextureDetail")                                              \
	M(NATIVE, BYTE, TextureDetailLightmapPad, 3, 0, "")                                                                \
	M(FLOAT, FLOAT, MinDesiredFrameRate, 1, CPF_Config, "")                                                            \
	M(NATIVE, UViewport*, LastCurrent, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, ScaleHUDX, 1, CPF_Config, "")                                                                      \
	M(FLOAT, FLOAT, AnimMeshDynamicLOD, 1, CPF_Config, "")                                                             \
	M(FLOAT, FLOAT, DrawDistanceLOD, 1, CPF_Config, "")                                                                \
	M(NATIVE, UEnum*, PTextureDetail, 1, 0, "")                                                                        \
	M(NATIVE, UInteractionMaster*, InteractionMaster, 1, 0, "")

// The viewport manager: viewports and the display settings the renderer,
// the texture code and the game read.
class UClient : public UObject
{
	DECLARE_CLASS(UClient, UObject, CLASS_Abstract | CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCLIENT_MEMBERS)

	UClient();
	// Declares the configuration keys and the ETextureDetail enumeration.
	void StaticConstructor();
	void Destroy() override;
	// The object part, then the viewports.
	void Serialize(FArchive& Ar) override;
	// Clamps brightness, contrast and gamma, applies and saves them.
	void PostEditChange() override;

	virtual void Init(UEngine* InEngine);
	// Every viewport's device drops its cached resources.
	virtual void Flush(UBOOL AllowPrecache);
	virtual void UpdateGamma();
	virtual void RestoreGamma();
	virtual void ShowViewportWindows(DWORD /*ShowFlags*/, INT /*DoShow*/) {}
	virtual void EnableViewportWindows(DWORD /*ShowFlags*/, INT /*DoEnable*/) {}
	virtual void Tick() {}
	// BRIGHTNESS, CONTRAST and GAMMA.
	virtual UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar);
	virtual UViewport* NewViewport(FName /*Name*/) { return nullptr; }
	virtual void MakeCurrent(UViewport* /*Viewport*/) {}
	virtual UViewport* GetLastCurrent() { return LastCurrent; }
	virtual void TeardownSR() {}

	// The LOD bias of a texture group: its setting minus the middle of the
	// ETextureDetail range.
	INT GetTextureLODBias(INT LODSet);
	// The word of a texture group (0..LODSET_MAX-1) whose first byte is its
	// setting.
	DWORD& TextureDetailWord(INT LODSet);
};
ZR_MEMBER_TABLE(UClient, ZR_UCLIENT_MEMBERS, ZR_NO_EVENTS)

// Render styles of canvas tiles and text (and of actors).
enum ERenderStyle : BYTE
{
	RSTY_None = 0,
	RSTY_Normal = 1,
	RSTY_Masked = 2,
	RSTY_Translucent = 3,
	RSTY_Modulated = 4,
	RSTY_Alpha = 5,
	RSTY_Additive = 6,
	RSTY_Subtractive = 7,
};

// A plane member that leaves the object's memory (its defaults) alone when
// the object is constructed.
struct FCanvasPlane : public FPlane
{
	FCanvasPlane() : FPlane(E_NoInit) {}
	FCanvasPlane& operator=(const FPlane& P)
	{
		FPlane::operator=(P);
		return *this;
	}
};

class UFont;

#define ZR_UCANVAS_MEMBERS(M)                                                                                          \
	M(OBJECT, UFont*, TextFont, 1, 0, "Font")                                                                          \
	M(FLOAT, FLOAT, TextScaleX, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, TextScaleY, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, SpacingX, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, SpacingY, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, OriginX, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, OriginY, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ClipWidth, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, ClipHeight, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, PenX, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, PenY, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, DrawDepth, 1, 0, "")                                                                               \
	M(BYTE, BYTE, RenderStyle, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, LineHeight, 1, 0, "")                                                                              \
	M(STRUCT, FColor, PenColor, 1, 0, "Color")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCenterText, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, ScreenWidth, 1, CPF_Const, "")                                                                         \
	M(INT, INT, ScreenHeight, 1, CPF_Const, "")                                                                        \
	M(STRUCT, FCanvasPlane, ColorScale, 1, 0, "Plane")                                                                 \
	M(INT, INT, bOverrideAlpha, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, OverrideAlpha, 1, 0, "")                                                                           \
	M(INT, INT, bRenderWorld, 1, 0, "")                                                                                \
	M(OBJECT, UFont*, StockTinyFont, 1, 0, "Font")                                                                     \
	M(OBJECT, UFont*, StockSmallFont, 1, 0, "Font")                                                                    \
	M(OBJECT, UFont*, StockMediumFont, 1, 0, "Font")                                                                   \
	M(STR, FStringNoInit, StockTinyFontName, 1, CPF_Config, "")                                                        \
	M(STR, FStringNoInit, StockSmallFontName, 1, CPF_Config, "")                                                       \
	M(STR, FStringNoInit, StockMediumFontName, 1, CPF_Config, "")                                                      \
	M(OBJECT, UViewport*, Viewport, 1, CPF_Const, "Viewport")                                                          \
	M(POINTER, FCanvasUtil*, Batcher, 1, CPF_Native | CPF_Transient, "")

// The 2-D drawing object of a viewport. Every primitive ends in DrawTile,
// which turns the colour and render style into a colour and a material and
// appends a quad to the viewport's batcher.
//
// TextFont: font of the text operations (None: no font). TextScaleX/Y: the
// scales the text natives pass on. SpacingX: extra pixels after every glyph
// and after every tile the natives draw at the pen; SpacingY: extra pixels
// of a wrapped line's height. OriginX/Y, ClipWidth/Height: the drawing
// region in render-target pixels; the pen (PenX, PenY) is relative to the
// origin. DrawDepth: passed with tiles, unused. RenderStyle: an
// ERenderStyle. LineHeight: the tallest item of the current line.
// PenColor: colour of tiles and text. bCenterText: wrapped text is centred.
// ScreenWidth/Height: the viewport's size, copied by Update. ColorScale:
// per-channel multiplier of every tile colour. bOverrideAlpha: tiles take
// OverrideAlpha and the style becomes RSTY_Alpha. bRenderWorld: the player's
// view renders the level. Stock fonts: loaded by Init from the names.
// Viewport: the owner. Batcher: the viewport's batcher, made by Update.
class UCanvas : public UObject
{
	DECLARE_CLASS(UCanvas, UObject, CLASS_Transient | CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCANVAS_MEMBERS)

	UCanvas() {}
	// Frees the batcher.
	void Destroy() override;

	// Binds the canvas to its viewport and loads the stock fonts.
	virtual void Init(UViewport* InViewport);
	// Script Reset, the viewport's size, the batcher and its transform.
	virtual void Update();
	// The only primitive (render-target pixels, texels; no clipping).
	virtual void DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL,
	                      FLOAT VL, FLOAT Z, FPlane Color, FPlane Fog);
	virtual void DrawIcon(UMaterial* Material, FLOAT ScreenX, FLOAT ScreenY, FLOAT XSize, FLOAT YSize, FLOAT Z,
	                      FPlane Color, FPlane Fog);
	virtual void DrawPattern(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT Scale, FLOAT OrgX,
	                         FLOAT OrgY, FLOAT Z, FPlane Color, FPlane Fog);
	// Formats (4096 characters) and measures / prints wrapped text.
	template <class... A> void WrappedStrLenf(UFont* Font, INT& XL, INT& YL, TFmt<A...> Fmt, const A&... Args)
	{
		WrappedStrLen(Font, 1.f, 1.f, XL, YL, *FString::Printf(Fmt, Args...));
	}
	template <class... A> void WrappedPrintf(UFont* Font, UBOOL Center, TFmt<A...> Fmt, const A&... Args)
	{
		WrappedPrintText(Font, 1.f, 1.f, Center, *FString::Printf(Fmt, Args...));
	}
	template <class... A>
	void WrappedStrLenf(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, INT& XL, INT& YL, TFmt<A...> Fmt, const A&... Args)
	{
		WrappedStrLen(Font, ScaleX, ScaleY, XL, YL, *FString::Printf(Fmt, Args...));
	}
	template <class... A>
	void WrappedPrintf(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, TFmt<A...> Fmt, const A&... Args)
	{
		WrappedPrintText(Font, ScaleX, ScaleY, Center, *FString::Printf(Fmt, Args...));
	}
	// The virtual forms the formatting wrappers end in (text cut to 4096
	// characters).
	virtual void WrappedStrLen(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, INT& XL, INT& YL, const TCHAR* Text);
	virtual void WrappedPrintText(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, const TCHAR* Text);
	// Appends the text cut into lines no wider than Width (null font:
	// TextFont); the break character forces a new line.
	virtual void WrapStringToArray(const TCHAR* Text, TArray<FString>* OutArray, FLOAT Width, UFont* Font, TCHAR EOL);
	// Size of the text as one line (null font: TextFont).
	virtual void ClippedStrLen(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, FLOAT& XL, FLOAT& YL, const TCHAR* Text);
	// The text as one line at the pen, clipped; the pen stays.
	virtual void ClippedPrint(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, const TCHAR* Text);
	virtual void DrawTileStretched(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT AWidth, FLOAT AHeight);
	virtual void DrawTileScaled(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT NewXScale, FLOAT NewYScale);
	virtual void DrawTileBound(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height);
	virtual void DrawTileJustified(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height,
	                               BYTE Justification);
	virtual void DrawTileScaleBound(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height);
	virtual void DrawTileStretchedOrScaled(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT AWidth, FLOAT AHeight,
	                                       FLOAT, FLOAT);
	// The text (formatted, 4096 characters) as one line in the rectangle,
	// clipped to it, centred vertically; 0 left, 1 centre, 2 right.
	template <class... A>
	void DrawTextJustified(BYTE Justification, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, TFmt<A...> Fmt, const A&... Args)
	{
		DrawTextJustifiedText(Justification, X1, Y1, X2, Y2, *FString::Printf(Fmt, Args...));
	}
	virtual void DrawTextJustifiedText(BYTE Justification, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, const TCHAR* Text);
	virtual void SetClip(INT X, INT Y, INT XL, INT YL);

	// Prints (or, in RSTY_None, measures) the text at the pen, wrapped at
	// ClipWidth; the pen ends at the start of the line after it.
	void WrappedPrint(ERenderStyle Style, INT& XL, INT& YL, UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center,
	                  const TCHAR* Text);
	// PenColor with each channel divided by 255.
	FPlane PenPlane() const;

	// Script natives.
	void execStrLen(FFrame& Stack, void* Result);
	void execDrawText(FFrame& Stack, void* Result);
	void execDrawTile(FFrame& Stack, void* Result);
	void execDrawTileClipped(FFrame& Stack, void* Result);
	void execDrawTextClipped(FFrame& Stack, void* Result);
	void execTextSize(FFrame& Stack, void* Result);
	void execWrapStringToArray(FFrame& Stack, void* Result);
	void execWrapText(FFrame& Stack, void* Result);
	void execDrawTextJustified(FFrame& Stack, void* Result);
	void execDrawTileJustified(FFrame& Stack, void* Result);
	void execDrawTileStretched(FFrame& Stack, void* Result);
	void execDrawTilePartialStretched(FFrame& Stack, void* Result);
	void execDrawTileScaled(FFrame& Stack, void* Result);
	void execClear(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UCanvas, ZR_UCANVAS_MEMBERS, ZR_NO_EVENTS)

// One line of text at (X, Y) relative to the canvas origin, glyph by glyph
// through the canvas's DrawTile; colour codes change Color for the rest of
// the text. Returns the advance in pixels.
INT DrawString(UCanvas* Canvas, UFont* Font, FLOAT ScaleX, FLOAT ScaleY, INT X, INT Y, const TCHAR* Text, FPlane& Color,
               UBOOL bClip, UBOOL bHandleHotkey);
// Cuts the first line (at most Width pixels at the font's scale times
// FontScale) off Text into Line; a width of 0 or less takes one character.
void appCanvasWrapText(FString& Text, FString& Line, FLOAT Width, UFont* Font, FLOAT FontScale);
// Where a console command comes from. While script of a package from the
// download cache runs a command (an interaction's ConsoleCommand), the
// commands that write files or change settings are refused: the chain's
// entry asks appRefuseCommandFromCachedScript first.
class FScriptCommandOrigin
{
public:
	// Caller: the script function or state that issues the command.
	explicit FScriptCommandOrigin(UStruct* Caller);
	~FScriptCommandOrigin();
	FScriptCommandOrigin(const FScriptCommandOrigin&) = delete;
	FScriptCommandOrigin& operator=(const FScriptCommandOrigin&) = delete;

private:
	UBOOL Saved;
};
// Whether the command runs for script of a downloaded package.
UBOOL appCommandFromCachedScript();
// Whether Object was loaded from a package file in the download cache.
UBOOL appIsFromDownloadCache(UObject* Object);
// True (with a logged refusal) when Cmd may not run for its origin.
UBOOL appRefuseCommandFromCachedScript(const TCHAR* Cmd);

// The interactions' and the interaction master's natives, bound by name.
void* appFindEngineInteractionNative(const TCHAR* Name);
void* appFindEngineInteractionMasterNative(const TCHAR* Name);
// The canvas natives bound by name (Engine's "FindEngineUCanvasNative").
void* appFindEngineCanvasNative(const TCHAR* Name);
// Registers the canvas natives that have fixed numbers.
void RegisterEngineCanvasNatives();

// UInput: ZrInput.h.

// UAudioSubsystem: ZrAudio.h.

class UPendingLevel : public ULevelBase
{
	DECLARE_CLASS(UPendingLevel, ULevelBase, CLASS_Abstract | CLASS_Transient, Engine)
public:
	// The level base's NetDriver is the connection to the server (none
	// before it opens), its DemoRecDriver the demo being set up for
	// playback, its URL where the pending level leads.
	// bWelcomed: WELCOME was accepted and its package check passed.
	// bJoinSent: JOIN went out. bLone: WELCOME said LONE=1. PendingFiles:
	// packages still to download. Error: empty while the connect goes well;
	// anything else ends it.
	UBOOL bWelcomed;
	UBOOL bJoinSent;
	UBOOL bLone;
	INT PendingFiles;
	FStringNoInit Error;

	UPendingLevel() {}
	UPendingLevel(UEngine* InEngine, const FURL& InURL);

	// The kinds of pending level fill these in; the base does nothing.
	virtual void Tick(FLOAT /*DeltaSeconds*/) {}
	virtual UNetDriver* GetDriver() { return NetDriver; }
	virtual void SendJoin() {}
	// Skips the package being downloaded; false when nothing was skipped.
	virtual UBOOL TrySkipFile();
	void NotifyReceivedFile(UNetConnection* Connection, INT PackageIndex, const TCHAR* Error, UBOOL Skipped,
	                        INT Attempt) override;
	// Starts the download of the first package still needed with download
	// manager number Attempt; drops the download when nothing is needed.
	void ReceiveNextFile(UNetConnection* Connection, INT Attempt);

protected:
	// A finished download is taken apart outside its own calls, then the
	// next file follows (or the failure is reported).
	void FinishDownload(UNetConnection* Connection);
};

// Closes the control channel of the driver's server connection and sends
// the close at once, so that the server learns that the client has left.
// False, with nothing sent, when there is no server connection or it never
// opened its control channel.
UBOOL appCloseServerControlChannel(UNetDriver* Driver);

// A connection to a server while it is set up: the client's side of the
// login, the server's package list, the downloads, until the map loads.
class UNetPendingLevel : public UPendingLevel
{
	DECLARE_CLASS(UNetPendingLevel, UPendingLevel, CLASS_Transient, Engine)
public:
	UNetPendingLevel() {}
	// Makes the driver named by "ini:Engine.Engine.NetworkDevice", connects
	// it to the URL and sends HELLO; without a driver Error says why.
	UNetPendingLevel(UEngine* InEngine, const FURL& InURL);
	// Makes one in the transient package with the constructor above.
	static UNetPendingLevel* Create(UEngine* InEngine, const FURL& InURL);

	void Tick(FLOAT DeltaSeconds) override;
	UNetDriver* GetDriver() override { return NetDriver; }
	void SendJoin() override;

	// FNetworkNotify: a client accepts nothing and sends no files.
	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Reject; }
	void NotifyAcceptedConnection(UNetConnection* /*Connection*/) override {}
	UBOOL NotifyAcceptingChannel(UChannel* /*Channel*/) override { return 0; }
	ULevel* NotifyGetLevel() override { return nullptr; }
	void NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text) override;
	UBOOL NotifySendingFile(UNetConnection* Connection, FGuid GUID) override;
};

// The package file extensions a server may name in USES (FNAME).
UBOOL appIsNetPackageFileName(const TCHAR* Name);
// A bare name: letters, digits, '_' and '-' only, not empty.
UBOOL appIsBareNetName(const TCHAR* Name);
// Reads the words of a USES line (after "USES") into Info: GUID, GEN,
// SIZE, FLAGS, the package (PKG, a bare name) and its file (FNAME). Fails,
// making no package, when a name is not bare or a number is negative.
UBOOL appParseUsesLine(const TCHAR* Str, FPackageInfo& Info);

class UDemoPlayPendingLevel : public UPendingLevel
{
	DECLARE_CLASS(UDemoPlayPendingLevel, UPendingLevel, CLASS_Transient, Engine)
public:
	UDemoPlayPendingLevel() {}
	// Makes the demo driver ("ini:Engine.Engine.DemoRecordingDevice") and
	// opens the demo named by the URL's map part; without a driver Error
	// says why.
	UDemoPlayPendingLevel(UEngine* InEngine, const FURL& InURL);
	static UDemoPlayPendingLevel* Create(UEngine* InEngine, const FURL& InURL);

	// Feeds the recorded packets while no package is missing.
	void Tick(FLOAT DeltaSeconds) override;
	UNetDriver* GetDriver() override { return DemoRecDriver; }
	// Nothing goes anywhere: there is no server.
	void SendJoin() override { bJoinSent = 1; }
	UBOOL TrySkipFile() override { return 0; }

	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Reject; }
	void NotifyAcceptedConnection(UNetConnection* /*Connection*/) override {}
	// The recorded packets open the server's channels.
	UBOOL NotifyAcceptingChannel(UChannel* /*Channel*/) override { return 1; }
	ULevel* NotifyGetLevel() override { return nullptr; }
	// The recorded USES and WELCOME lines; every other line is ignored.
	void NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text) override;
	UBOOL NotifySendingFile(UNetConnection* /*Connection*/, FGuid /*GUID*/) override { return 0; }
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

// The tool flags each commandlet's static constructor sets, by C++ class
// name: 1 set, 0 clear, -1 left at the class default. ContentBuilder writes
// the same values into the script classes.
struct FCommandletToolFlags
{
	const TCHAR* ClassName;
	SBYTE Flags[6];
};
extern const FCommandletToolFlags GCommandletToolFlags[4];
// Sets Commandlet's ToolFlag1..6 from the row of ClassName (nothing for a
// class without one).
void appApplyCommandletToolFlags(UCommandlet* Commandlet, const TCHAR* ClassName);

// Runs the engine as a dedicated server with the launcher's main loop:
// the game engine from the ini, standard input read without blocking when
// ServerReadsStdin is set, the tick-rate measure and the rate limit.
class UServerCommandlet : public UCommandlet
{
	DECLARE_CLASS(UServerCommandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UServerCommandlet() {}
	void StaticConstructor();
	INT Main(const TCHAR* Parms) override;
};

// Lists ("-l") or extracts ("-x") the entries of a mod archive into the
// per-user tree; an entry whose name would leave the installation's
// folders is skipped with a warning, and an existing file is never replaced.
class UQModUnpackCommandlet : public UCommandlet
{
	DECLARE_CLASS(UQModUnpackCommandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UQModUnpackCommandlet() {}
	void StaticConstructor();
	INT Main(const TCHAR* Parms) override;
	// The local path of an archive entry: "System\x" or "System/x" (any
	// case) is "x", anything else "../" and the name; separators become '/'.
	static FString FromArcFilename(const TCHAR* Name);
	// Whether an entry may be written: the name without its "System\" or
	// "System/" head (any other name whole) is a safe relative path.
	static UBOOL IsSafeEntryName(const TCHAR* Name);
};

class UPackageCheckInfo;

// Maintains the package checksum database (Packages.md5): builds and
// extends it from the installation's folders, lists it, sets revision
// levels and prints digests of package files.
class UMasterMD5Commandlet : public UCommandlet
{
	DECLARE_CLASS(UMasterMD5Commandlet, UCommandlet, CLASS_Transient, Engine)
public:
	// The records being worked on, in the order found or added, and the
	// package that holds them.
	TArray<UPackageCheckInfo*> PackageChecks;
	UObject* MD5Package = nullptr;

	UMasterMD5Commandlet() {}
	void StaticConstructor();
	// The records are referenced from here while the tool runs.
	void Serialize(FArchive& Ar) override;
	INT Main(const TCHAR* Parms) override;

	// The quick digest of a package file (lower-case hex) and its GUID
	// (upper-case hex); false when the file cannot be opened or its summary
	// or name table is cut short (the error lines go to GWarn).
	UBOOL DoQuickMD5(const TCHAR* Filename, FString& OutDigest, FString& OutGuid);

	// The sub-commands; Create: build a new database instead of extending
	// the one on disk. False when the database could not be written.
	UBOOL AddPackagesToDatabase(UBOOL Create, const TCHAR* Parms);
	void ProcessDirectory(const TCHAR* Prefix, const TCHAR* Parms);
	void ShowDatabase(const TCHAR* Parms);
	UBOOL Revision(const TCHAR* Parms);
	void FullMD5(const TCHAR* Parms);
	void QuickMD5(const TCHAR* Parms);
	void Pell(const TCHAR* Parms);
	void Web(const TCHAR* Parms);
	// A value for the master server's table as quoted SQL text (single
	// quotes doubled); false for a value holding a backslash or a control
	// character, which some servers would read as an escape.
	static UBOOL QuoteSqlText(const TCHAR* Value, FString& Out);
};
