// The engine object: the subsystem the launcher creates and the main loop
// ticks. This is the common base; the game engine derives from it.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"
#include "ZrEngineNames.h"
#include "ZrTempLineBatcher.h"

class UPrimitive;
class UClient;
class UViewport;
class FSceneNode;
class UAudioSubsystem;
class URenderDevice;
class UPlayer;
enum ETravelType : BYTE;
enum EInputKey : INT;
enum EInputAction : INT;

// The flags of a viewport's mouse movement that a press begins and ends.
enum EMouseDeltaFlags : DWORD
{
	MOUSE_PressBegins = 8,
	MOUSE_PressEnds = 16,
};

// The engine's fields, shared by the C++ class and the script class Engine.
// Script declares nothing of its own beyond these rows.
#define ZR_UENGINE_MEMBERS(M)                                                                                          \
	M(OBJECT, UPrimitive*, CylinderPrimitive, 1, CPF_Transient, "Core.Object")                                           \
	M(OBJECT, UClient*, Client, 1, CPF_Transient, "Client")                                                            \
	M(OBJECT, UAudioSubsystem*, AudioDevice, 1, CPF_Transient, "AudioSubsystem")                                       \
	M(OBJECT, URenderDevice*, RenderDevice, 1, CPF_Transient, "RenderDevice")                                          \
	M(INT, INT, StatFps, 1, CPF_Transient, "")                                                                         \
	M(INT, INT, StatRender, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, StatHardware, 1, CPF_Transient, "")                                                                    \
	M(INT, INT, StatGame, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, StatNet, 1, CPF_Transient, "")                                                                         \
	M(INT, INT, StatAnim, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, StatHistograph, 1, CPF_Transient, "")                                                                  \
	M(INT, INT, StatXboxMem, 1, CPF_Transient, "")                                                                     \
	M(INT, INT, StatMatinee, 1, CPF_Transient, "")                                                                     \
	M(INT, INT, StatAudio, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, StatLight, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, CacheSizeMegs, 1, CPF_Config, "")                                                                      \
	M(INT, INT, VideoMemorySize, 1, CPF_Config, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, SoundEnabled, 1, CPF_Config, "")                                                                 \
	M(BOOL, BITFIELD, DetailSounds, 1, CPF_Config, "")                                                                 \
	M(BOOL, BITFIELD, ServerReadsStdin, 1, CPF_Config, "")                                                             \
	M(BOOL, BITFIELD, UseStaticMeshBatching, 1, CPF_Config, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, CurrentTickRate, 1, CPF_Transient, "")                                                             \
	M(STRUCT, FColor, C_BrushWire, 1, CPF_Config, "Color")                                                             \
	M(STRUCT, FColor, C_AddWire, 1, CPF_Config, "Color")                                                               \
	M(STRUCT, FColor, C_SubtractWire, 1, CPF_Config, "Color")                                                          \
	M(STRUCT, FColor, C_OtherWire, 1, CPF_Config, "Color")                                                             \
	M(STRUCT, FColor, C_PortalWire, 1, CPF_Config, "Color")                                                            \
	M(STRUCT, FColor, C_NonSolidWire, 1, CPF_Config, "Color")                                                          \
	M(STRUCT, FColor, C_SemiSolidWire, 1, CPF_Config, "Color")                                                         \
	M(STRUCT, FColor, C_Volume, 1, CPF_Config, "Color")                                                                \
	M(STRUCT, FColor, CollisionHullColor, 1, CPF_Config, "Color")                                                      \
	M(STRUCT, FColor, MoverWireColor, 1, CPF_Config, "Color")                                                          \
	M(STRUCT, FColor, StaticMeshWireColor, 1, CPF_Config, "Color")                                                        \
	M(STRUCT, FColor, SkinnedMeshWireColor, 1, CPF_Config, "Color")                                                       \
	M(STRUCT, FColor, RigidMeshWireColor, 1, CPF_Config, "Color")                                                         \
	M(STRUCT, FColor, ActorCollisionColor, 1, CPF_Config, "Color")                                                        \
	M(STRUCT, FColor, MoverCollisionColor, 1, CPF_Config, "Color")                                                        \
	M(STRUCT, FColor, TerrainWireColor, 1, CPF_Config, "Color")                                                        \
	M(STRUCT, FColor, CollisionOutlineColor, 1, CPF_Config, "Color")                                                   \
	M(STRUCT, FColor, ActorHelperColor, 1, CPF_Config, "Color")                                                        \
	M(STRUCT, FColor, ConstraintLineColor, 1, CPF_Config, "Color")

class UEngine : public USubsystem
{
	DECLARE_CLASS(UEngine, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)

public:
	// CylinderPrimitive: the shared plain primitive of actors without one.
	// Client: the window and input side; null on a dedicated server.
	// AudioDevice, RenderDevice: null when absent; every user tests first.
	// Stat*: the groups the statistics display shows. CacheSizeMegs: the
	// block cache's size. CurrentTickRate: frames per second, written by the
	// main loop once a second. C_*: the colours brushes draw their
	// wireframes in (the builder brush, added, subtracted and other CSG
	// brushes, added brushes by their portal, non-solid and semi-solid
	// flags, volumes); CollisionHullColor, MoverWireColor and
	// StaticMeshWireColor the static meshes' hull lines and wireframes;
	// SkinnedMeshWireColor and RigidMeshWireColor the wireframes of a
	// skeletal mesh's skinned and rigid sections; ActorCollisionColor and
	// MoverCollisionColor a skeletal mesh's collision mesh on actors and
	// movers; TerrainWireColor terrain wireframe and the editor's layer
	// outline; CollisionOutlineColor, ActorHelperColor and
	// ConstraintLineColor the editor's overlays of selected actors
	// (collision outlines; arrows, radii and event lines; constraint lines).
	// VideoMemorySize (megabytes, 0 for no budget) and
	// UseStaticMeshBatching: the level's static-mesh batches.
	ZR_DECLARE_MEMBERS(ZR_UENGINE_MEMBERS)

	UEngine() {}
	// Declares CacheSizeMegs as a configuration property, so that it loads
	// from the ini before any script package does.
	void StaticConstructor();

	// The object part, then CylinderPrimitive, Client, AudioDevice and
	// RenderDevice.
	void Serialize(FArchive& Ar) override;
	// Shuts the engine's globals down, then the object.
	void Destroy() override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;

	// Placeholder that keeps the operation order.
	virtual void BreakCompatibility() {}
	// Brings the engine up after construction: names, URL defaults, memory
	// stack, block cache, statistics, random seed, line batcher, cylinder
	// primitive, the temporary-object holder and the script sides of the
	// native classes. Fatal errors unwind to the launcher.
	virtual void Init();
	// Creates the audio device named in the ini when sound is wanted.
	virtual void InitAudio();
	// Flushes the block cache (locked items stay) and the client.
	virtual void Flush(UBOOL AllowPrecache);
	virtual void UpdateGamma();
	virtual void RestoreGamma();
	// A typed character of a viewport: to the interaction master; true when
	// it was consumed.
	virtual UBOOL Key(UViewport* Viewport, EInputKey Key, TCHAR Unicode);
	// A key, button or axis event of a viewport: to the interaction master,
	// then to the viewport's input bindings; true when consumed.
	virtual UBOOL InputEvent(UViewport* Viewport, EInputKey Key, EInputAction Action, FLOAT Delta = 0.f);
	// Mouse motion of a viewport (Buttons MOUSE_PressBegins: the first
	// movement of a press, MOUSE_PressEnds: the one that ends it), its
	// position, wheel and clicks; the base engine ignores them.
	virtual void MouseDelta(UViewport* /*Viewport*/, DWORD /*Buttons*/, FLOAT /*DX*/, FLOAT /*DY*/) {}
	virtual void MousePosition(UViewport* /*Viewport*/, DWORD /*Buttons*/, FLOAT /*X*/, FLOAT /*Y*/) {}
	virtual void MouseWheel(UViewport* /*Viewport*/, DWORD /*Buttons*/, INT /*Delta*/) {}
	virtual void Click(UViewport* /*Viewport*/, DWORD /*Buttons*/, FLOAT /*X*/, FLOAT /*Y*/) {}
	virtual void UnClick(UViewport* /*Viewport*/, DWORD /*Buttons*/, INT /*X*/, INT /*Y*/) {}
	// The login handshake's answer; the base engine has none (0).
	virtual INT ChallengeResponse(INT Challenge);
	// The highest frame rate the engine wants: 30 in the editor, else 0
	// (no limit).
	virtual FLOAT GetMaxTickRate();
	// Shows progress texts; nothing in the base engine.
	virtual void SetProgress(const TCHAR* Str1, const TCHAR* Str2, const TCHAR* Str3, FLOAT Seconds = -1.f);
	// Draws one frame of the game into a locked viewport; the base engine
	// draws nothing.
	virtual void Draw(UViewport* Viewport, UBOOL Blit = 1, BYTE* HitData = nullptr, INT* HitSize = nullptr);
	// Advances the game by DeltaSeconds.
	virtual void Tick(FLOAT DeltaSeconds);
	// Records a travel request of a local player for the next tick; the
	// base engine has nowhere to travel.
	virtual void SetClientTravel(UPlayer* /*Player*/, const TCHAR* /*NextURL*/, UBOOL /*bItems*/,
	                             ETravelType /*TravelType*/)
	{
	}
	// Tells an editor host that its editing state changed (a code, whether
	// to pass it on, a parameter); the game has no editor to tell.
	virtual void EdCallback(DWORD /*Code*/, UBOOL /*Send*/, DWORD /*Param*/) {}
	// The editor's hooks; an editor engine would override them.
	virtual void edSetClickLocation(FVector& /*Location*/) {}
	virtual void edDrawAxisIndicator(FSceneNode* /*SceneNode*/) {}
	virtual INT edcamMode(UViewport* /*Viewport*/) { return 0; }
	virtual INT edcamTerrainBrush() { return 0; }
	virtual INT edcamMouseControl(UViewport* /*Viewport*/) { return 0; }
};

ZR_MEMBER_TABLE(UEngine, ZR_UENGINE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    The first viewport of an engine's client. Free functions, so that an
    engine without a client (or none at all) simply has no viewport.
-----------------------------------------------------------------------------*/

// Loads the class an ini reference ("ini:Section.Key") names, which must be
// Base or derive from it, for a device or driver the program can do
// without: null on failure, with the loader's reason in Why and no other
// report.
UClass* appLoadOptionalClass(UClass* Base, const TCHAR* Reference, FString& Why);

// The first viewport, or null when there is no client or no viewport.
UViewport* appFirstViewport(UEngine* Engine);
// Reads the first viewport's pending window events into its input; false
// when there is no viewport.
UBOOL appPumpFirstViewport(UEngine* Engine);
// Sends a console command to the first viewport; false when there is none.
UBOOL appExecFirstViewport(UEngine* Engine, const TCHAR* Cmd, FOutputDevice& Ar);
// The package name of the map the first viewport shows; false when there is
// no viewport (Out is left alone).
UBOOL appFirstViewportMapName(UEngine* Engine, FString& Out);

// Replaces the first Find in Text with With (console command texts).
inline void appReplaceFirst(FString& Text, const TCHAR* Find, const FString& With)
{
	const INT At = Text.InStr(Find);
	if (At != INDEX_NONE)
		Text = Text.Left(At) + With + Text.Mid(At + appStrlen(Find));
}
