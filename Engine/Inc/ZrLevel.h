// The level: one loaded map while it runs.
//
// ULevelBase is the part a running level shares with the pending level of a
// connection attempt (the actor list, the drivers, the engine and the URL);
// ULevel adds the world: the BSP model, the actor collision structure, the
// render data derived from the map, the bookkeeping of ticks and of the
// replication pass, and the rigid-body world. The level spawns and destroys
// actors (ZrLevelSpawn.cpp) and keeps their zones and volumes current
// (ZrLevelZones.cpp); sources are in Engine/Src/Level/.
#pragma once

#include "Core.h"
#include "ZrCollisionHash.h"
#include "ZrLevelRecords.h"
#include "ZrNetworkNotify.h"
#include "ZrStaticMeshBatch.h"
#include "ZrURL.h"

// What a level tick covers; defined with the actor classes.
enum ELevelTick : INT;

class AActor;
class ABrush;
class ALevelInfo;
class APawn;
class APlayerController;
class UPlayer;
class UEngine;
class UModel;
class UNetDriver;
class UViewport;
struct FCheckResult;
struct FProjectorRenderInfo;

/*-----------------------------------------------------------------------------
    Render records of the level. The scene renderer fills them in; the
    level only keeps them.
-----------------------------------------------------------------------------*/

// One BSP leaf: the static actors filtered into it.
struct FLeafRenderInfo
{
	TArray<AActor*> StaticActors;
};
ZR_DECLARE_RELOCATABLE(FLeafRenderInfo)

// One zone.
struct FZoneRenderInfo
{
	// Anti-portal actors of the zone.
	TArray<AActor*> AntiPortals;
};
ZR_DECLARE_RELOCATABLE(FZoneRenderInfo)

// One entry of the level's list of actors spawned during a tick, on
// GEngineMem.
struct FActorLink
{
	AActor* Actor;
	FActorLink* Next;
	FActorLink(AActor* InActor, FActorLink* InNext) : Actor(InActor), Next(InNext) {}
};

// A level has at most this many zones; zone numbers at or above it (from a
// damaged model) are unreachable.
enum
{
	LEVEL_MAX_ZONES = 64,
	// Unless forced, destroyed actors are freed in batches larger than this.
	LEVEL_CLEANUP_BATCH = 127,
};

/*-----------------------------------------------------------------------------
    ULevelBase.
-----------------------------------------------------------------------------*/

class ULevelBase : public UObject, public FNetworkNotify
{
	DECLARE_BASE_CLASS(ULevelBase, UObject, CLASS_Abstract, Engine)
	// The virtual-table-only construction runs on scratch memory that is
	// never destroyed: the URL, which allocates when constructed, gives its
	// memory back at once.
	ULevelBase(EInternalVTable V) : UObject(V) { URL.~FURL(); }

public:
	// Every actor of the level in spawn order; slot 0 the level info, slot 1
	// the builder brush; destroyed actors leave null slots until compaction.
	TTransArray<AActor*> Actors;
	// Present while the level listens or is connected to a server; owned.
	UNetDriver* NetDriver;
	// The engine running the level; not owned.
	UEngine* Engine;
	// The URL the level was loaded from.
	FURL URL;
	// Present while a demo is recorded or played back; owned.
	UNetDriver* DemoRecDriver;

	// For the object system: an empty list owned by this level.
	ULevelBase();
	ULevelBase(UEngine* InEngine, const FURL& InURL);

	// UObject.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// FNetworkNotify: progress goes to the engine's display. The other
	// notifications belong to the running level and the pending levels;
	// here they refuse and ignore.
	void NotifyProgress(const TCHAR* CmdStr, const TCHAR* Str1, const TCHAR* Str2, FLOAT Seconds) override;
	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Reject; }
	void NotifyAcceptedConnection(UNetConnection* /*Connection*/) override {}
	UBOOL NotifyAcceptingChannel(UChannel* /*Channel*/) override { return 0; }
	ULevel* NotifyGetLevel() override { return nullptr; }
	void NotifyReceivedText(UNetConnection* /*Connection*/, const TCHAR* /*Text*/) override {}
	UBOOL NotifySendingFile(UNetConnection* /*Connection*/, FGuid /*GUID*/) override { return 0; }
	void NotifyReceivedFile(UNetConnection* /*Connection*/, INT /*PackageIndex*/, const TCHAR* /*Error*/,
	                        UBOOL /*Skipped*/, INT /*Attempt*/) override
	{
	}
};

/*-----------------------------------------------------------------------------
    ULevel.
-----------------------------------------------------------------------------*/

class ULevel : public ULevelBase
{
	DECLARE_BASE_CLASS(ULevel, ULevelBase, 0, Engine)
	// The virtual-table-only construction runs on scratch memory that is
	// never destroyed: the maps, which allocate when constructed, give
	// their memory back at once.
	ULevel(EInternalVTable V) : ULevelBase(V)
	{
		TravelMap.~FTravelPairs();
		TravelAddresses.~FTravelPairs();
		ModelPairs.~TMap();
		PairIndices.~TMap();
	}

public:
	// The level's BSP model.
	UModel* Model;
	// Text blocks kept with the map; stored, not otherwise used.
	UObject* LevelTexts[16];
	// The level's running time in seconds.
	DOUBLE LevelTime;
	// Travel data kept with the level.
	FTravelPairs TravelMap;
	// For travel data of a remote player: the address of the connection it
	// was recorded for, by player name (not stored).
	FTravelPairs TravelAddresses;
	// The actor collision structure while actor collision is on; owned.
	FCollisionHashBase* CollisionHash;
	// Head of the chain of destroyed actors waiting for clean-up
	// (linked through DeletedNext).
	AActor* FirstDeleted;
	// Actors spawned during the current tick, newest first, on GEngineMem.
	FActorLink* SpawnedDuringTick;
	UBOOL bInTick;
	// Flips after every tick; an actor whose bTicked equals it has ticked.
	UBOOL TickParity;
	UBOOL bPrecached;
	// Index of the first actor that is not static.
	INT FirstDynamicActor;
	// Index of the first actor that can be network-relevant.
	INT FirstNetRelevantActor;
	INT RelevancyTag;
	// Controllers spawned so far: the next controller's SpawnNumber.
	INT ControllerSpawnCount;
	// Zone steps between two zones, [from][to]; scales sound radii.
	BYTE ZoneDistance[LEVEL_MAX_ZONES][LEVEL_MAX_ZONES];
	TArray<FStaticMeshBatch> MeshBatches;
	TArray<FLeafRenderInfo> LeafRenderInfos;
	TArray<FZoneRenderInfo> ZoneRenderInfos;
	TArray<FProjectorRenderInfo*> ProjectorInfos;
	TArray<AActor*> AntiPortals;
	UBOOL bRenderDataBuilt;
	UBOOL bBatchingEnabled;
	// Debug switches of the level's console commands.
	UBOOL bShowLineChecks;
	UBOOL bShowExtentLineChecks;
	UBOOL bShowPointChecks;
	UBOOL bCheckSlowOverlaps;
	// Milliseconds; goes with bCheckSlowOverlaps.
	FLOAT SlowOverlapTime;
	// The rigid-body world and its collision bridges; null until the
	// rigid-body integration makes them.
	void* KWorld;
	void* KBridge;
	void* KLevelModel;
	void* KFrameworkData;
	TArray<AActor*> Ragdolls;
	TArray<void*> TriListData;
	TArray<AActor*> KContactGenActors;
	TMap<QWORD, void*> ModelPairs;
	TMap<QWORD, INT> PairIndices;

	// For the object system (a level about to be loaded).
	ULevel();
	// A new, empty level: level info in slot 0, builder brush in slot 1, a
	// default physics volume. RootOutside goes to the new BSP model.
	ULevel(UEngine* InEngine, UBOOL RootOutside);
	// Makes a new level object in Outer with the constructor above.
	static ULevel* CreateLevel(UObject* Outer, FName Name, UEngine* InEngine, UBOOL RootOutside);

	// UObject.
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;

	// Level info and builder brush.
	ALevelInfo* GetLevelInfo();
	ABrush* Brush();

	// Records the level and its model in the active undo transaction (the
	// object's own Modify stays visible; a call without an argument is
	// ambiguous on purpose: say which one).
	using UObject::Modify;
	virtual void Modify(UBOOL DoTransArrays = 0);
	// Creates or deletes the collision structure.
	virtual void SetActorCollision(UBOOL bCollision, UBOOL bKeepEntries = 0);
	// Rebuilds the zones' terrain lists from the level's terrains (a terrain
	// in the level info's zone lands in no list).
	void UpdateTerrainArrays();
	// Re-files one static actor into the leaf lists (render data only).
	virtual void ResetStaticFilterState(AActor* Actor);
	// The level's render data (ZrLevelRenderData.cpp): zone ambient
	// colours, the static actors of every leaf, the zones' records and the
	// static-mesh batches within the video-memory budget.
	virtual void BuildRenderData();
	virtual void ShrinkLevel();
	// Drops null and destroyed entries from FirstDynamicActor on.
	virtual void CompactActors();
	// False on a connected client or while a demo plays back.
	virtual UBOOL IsServer();
	// Console commands (ZrLevelExec.cpp): the drivers first, then the
	// collision queries' debug switches, then the rigid-body commands of a
	// standalone game; true when handled.
	virtual UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar);

	// The level tick (ZrLevelTick.cpp): demo and network receive, the
	// collision structure, the time step, the actor passes, the network and
	// demo send, then the clean-up of destroyed actors.
	virtual void Tick(ELevelTick TickType, FLOAT DeltaSeconds);
	// A client's check of its server connection: a closed one travels to
	// "?closed".
	virtual void TickNetClient(FLOAT DeltaSeconds);
	// The server's replication pass (ZrLevelReplication.cpp): marks the
	// channels of changed actors, then replicates to every client; the
	// client pass answers the number of ReplicateActor calls it made.
	virtual void TickNetServer(FLOAT DeltaSeconds);
	virtual INT ServerTickClients(FLOAT DeltaSeconds);
	virtual INT TickDemoRecord(FLOAT DeltaSeconds);
	virtual INT TickDemoPlayback(FLOAT DeltaSeconds);
	// The demo commands (ZrLevelExec.cpp): DEMOREC starts recording into
	// the demo folder; DEMOPLAY and DEMODUMP start a demo pending level
	// (DEMODUMP false after its usage text).
	void DemoRec(const TCHAR* Str, FOutputDevice& Ar);
	void DemoPlay(const TCHAR* Str, FOutputDevice& Ar);
	UBOOL DemoDump(const TCHAR* Str, FOutputDevice& Ar);
	UBOOL StartDemoPlayback(const FURL& PlayURL, FOutputDevice& Ar);
	// Paused: the level info has a Pauser and the level time has reached
	// its PauseDelay.
	virtual UBOOL IsPaused();

	// Spawning and destroying.
	virtual UBOOL DestroyActor(AActor* Actor, UBOOL bNetForce = 0);
	virtual void CleanupDestroyed(UBOOL bForce);
	virtual AActor* SpawnActor(UClass* Class, FName InName = NAME_None, FVector Location = FVector(0, 0, 0),
	                           FRotator Rotation = FRotator(0, 0, 0), AActor* Template = nullptr,
	                           UBOOL bNoCollisionFail = 0, UBOOL bRemoteOwned = 0, AActor* Owner = nullptr,
	                           APawn* Instigator = nullptr, UBOOL bNoFail = 0);
	virtual ABrush* SpawnBrush();
	virtual void SpawnViewActor(UViewport* Viewport);
	UBOOL EditorDestroyActor(AActor* Actor);

	// Fitting (ZrLevelMove.cpp): whether an actor may be at a place (true
	// when it encroaches), where near a place a box fits the world.
	virtual UBOOL FindSpot(FVector Extent, FVector& Location);
	virtual UBOOL CheckEncroachment(AActor* Actor, FVector TestLocation, FRotator TestRotation, UBOOL bTouchNotify);
	virtual UBOOL CheckSlice(FVector& Location, FVector Extent, INT& bKeepTrying);

	// Moving actors (ZrLevelMove.cpp): the swept move and the teleport.
	virtual UBOOL MoveActor(AActor* Actor, FVector Delta, FRotator NewRotation, FCheckResult& Hit, UBOOL bTest = 0,
	                        UBOOL bIgnorePawns = 0, UBOOL bIgnoreBases = 0, UBOOL bNoFail = 0);
	virtual UBOOL FarMoveActor(AActor* Actor, FVector DestLocation, UBOOL bTest = 0, UBOOL bNoCheck = 0,
	                           UBOOL bAttachedMove = 0);
	// Drops an actor onto the floor below it.
	virtual UBOOL ToFloor(AActor* InActor, UBOOL bAlign, AActor* IgnoreActor);

	// Collision queries (ZrLevelCollision.cpp). Lists live on Mem; the
	// single forms answer 1 when nothing was hit.
	virtual FCheckResult* MultiLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
	                                     const FVector& Extent, ALevelInfo* LevelInfo, DWORD TraceFlags,
	                                     AActor* SourceActor);
	virtual UBOOL SingleLineCheck(FCheckResult& Hit, AActor* SourceActor, const FVector& End, const FVector& Start,
	                              DWORD TraceFlags, FVector Extent = FVector(0, 0, 0));
	virtual FCheckResult* MultiPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
	                                      DWORD ExtraNodeFlags, ALevelInfo* LevelInfo, UBOOL bActors,
	                                      UBOOL bOnlyWorldGeometry = 0, UBOOL bSingleResult = 0);
	virtual UBOOL SinglePointCheck(FCheckResult& Hit, const FVector& Location, const FVector& Extent,
	                               DWORD ExtraNodeFlags, ALevelInfo* LevelInfo, UBOOL bActors);
	virtual UBOOL EncroachingWorldGeometry(FCheckResult& Hit, FVector Location, FVector Extent, DWORD ExtraNodeFlags,
	                                       ALevelInfo* LevelInfo);
	// Whether a sound at the source is heard at the listener (an
	// ESoundOcclusion byte).
	virtual UBOOL IsAudibleAt(FVector SourceLocation, FVector ListenerLocation, AActor* SourceActor,
	                          BYTE SoundOcclusion);

	// Applies a detail mode (an EDetailMode byte).
	virtual void DetailChange(BYTE NewDetailMode);
	// Fills the level info's calendar from the system clock.
	virtual void UpdateTime(ALevelInfo* Info);
	// The factor a sound radius shrinks by from zone A to zone B.
	virtual FLOAT CalculateRadiusMultiplier(INT ZoneA, INT ZoneB);

	// Loads the data of every sound in memory.
	void LoadSounds();

	// Makes the level a game server: the driver named by
	// "ini:Engine.Engine.NetworkDevice" listens, the client rates are set,
	// the server actors spawn. False with the reason in Error.
	virtual UBOOL Listen(FString& Error);

	// FNetworkNotify: a listening level's answers to its driver.
	EAcceptConnection NotifyAcceptingConnection() override;
	void NotifyAcceptedConnection(UNetConnection* Connection) override;
	UBOOL NotifyAcceptingChannel(UChannel* Channel) override;
	ULevel* NotifyGetLevel() override { return this; }
	void NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text) override;
	UBOOL NotifySendingFile(UNetConnection* Connection, FGuid GUID) override;
	void NotifyReceivedFile(UNetConnection* Connection, INT PackageIndex, const TCHAR* Error, UBOOL Skipped,
	                        INT Attempt) override;

	// Sends a client whose login was accepted the package list and the
	// WELCOME line (with Optional appended when not empty).
	void WelcomePlayer(UNetConnection* Connection, const TCHAR* Optional = TEXT(""));

	// Brings a player (a local viewport or a client's connection) into the
	// level: the game's Login makes its controller, which gets the player,
	// then the actors it carried from its last map (ZrLevelPlayer.cpp).
	// RemoteRole is an ENetRole. Null, with the game's reason in Error,
	// when the game refused.
	virtual APlayerController* SpawnPlayActor(UPlayer* Player, BYTE RemoteRole, const FURL& URL, FString& Error);

	// Gives the first level info (in object order) whose default game type
	// names no loaded class the game of MapName's file part
	// (GetDefaultGameType), when there is one.
	void CheckDefaultGameType(const TCHAR* MapName);

	// Counts the destroyed chain, stopping after Limit links (the chain of
	// a damaged level cannot make it endless).
	INT CountDestroyed(INT Limit) const;
};

// The order of hits: -1, 0 or 1 by Time (0 also when a time is not a
// number).
INT CompareHits(const FCheckResult* A, const FCheckResult* B);
// The client rates of a listening driver: without lanplay an internet rate
// between 2500 and MaxClientRate lowers MaxClientRate to it; a game for
// more than 16 players caps it at 10000.
void appListenRates(INT& MaxClientRate, INT MaxInternetClientRate, UBOOL bLanPlay, INT MaxPlayers);

// The class name of the first cached game type whose map prefix, followed
// by "-", starts MapFile (compared without case); empty when none does or
// no content cache is registered.
FString GetDefaultGameType(const TCHAR* MapFile);

// The level info of a level; null for no level.
ALevelInfo* appLevelInfo(ULevel* Level);
// A remote address without its ":port" (travel data is kept for a host: a
// player that rejoins comes from a new port).
FString appAddressWithoutPort(const FString& Address);
