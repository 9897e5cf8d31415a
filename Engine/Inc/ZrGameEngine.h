// The game engine: the concrete engine that runs a client, a listen server
// or a dedicated server, with its levels, last URL, server lists, package
// checksum database and menu class names; and the small script-facing
// classes registered beside it.
#pragma once

#include "ZrEngine.h"
#include "ZrURL.h"

class AActor;
class APawn;
class AGameInfo;
class ULevel;
class UNetDriver;
class UPendingLevel;
class UPackageCheckInfo;
class AVignette;
class UClient;
class UViewport;
class UNetDriver;

/*-----------------------------------------------------------------------------
    UPackageCheckInfo: one record of the package checksum database.
-----------------------------------------------------------------------------*/

#define ZR_UPACKAGECHECKINFO_MEMBERS(M)                                                                                \
	M(STR, FStringNoInit, PackageID, 1, 0, "")                                                                         \
	M(ARRAY, TArrayNoInit<FString>, AllowedIDs, 1, 0, "string")                                                        \
	M(INT, INT, Native, 1, 0, "")                                                                                      \
	M(INT, INT, RevisionLevel, 1, 0, "")

class UPackageCheckInfo : public UObject
{
	DECLARE_CLASS(UPackageCheckInfo, UObject, 0, Engine)

public:
	// PackageID: the package's GUID as text. AllowedIDs: the accepted
	// digests. Native: 1 for records of shipped or updated packages.
	// RevisionLevel: the database revision that added or raised it.
	ZR_DECLARE_MEMBERS(ZR_UPACKAGECHECKINFO_MEMBERS)

	UPackageCheckInfo() {}
	void Serialize(FArchive& Ar) override;
	// True when AllowedIDs holds ID, ignoring case.
	virtual UBOOL VerifyID(FString ID);
};
ZR_MEMBER_TABLE(UPackageCheckInfo, ZR_UPACKAGECHECKINFO_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UCrosshairPack: a list of crosshairs; script gives its behaviour.
-----------------------------------------------------------------------------*/

struct FCrosshairItem
{
	FStringNoInit FriendlyName;
	UObject* CrosshairTexture;
};
ZR_DECLARE_RELOCATABLE(FCrosshairItem)
#define ZR_FCROSSHAIRITEM_MEMBERS(M)                                                                                   \
	M(STR, FStringNoInit, FriendlyName, 1, 0, "")                                                                      \
	M(OBJECT, UObject*, CrosshairTexture, 1, 0, "Core.Object")
ZR_STRUCT_TABLE(FCrosshairItem, ZR_FCROSSHAIRITEM_MEMBERS)

#define ZR_UCROSSHAIRPACK_MEMBERS(M) M(ARRAY, TArrayNoInit<FCrosshairItem>, Crosshairs, 1, CPF_Edit, "struct:CrosshairItem")

class UCrosshairPack : public UObject
{
	DECLARE_CLASS(UCrosshairPack, UObject, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_UCROSSHAIRPACK_MEMBERS)
	UCrosshairPack() {}
};
ZR_MEMBER_TABLE(UCrosshairPack, ZR_UCROSSHAIRPACK_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UGameEngine.
-----------------------------------------------------------------------------*/

#define ZR_UGAMEENGINE_MEMBERS(M)                                                                                      \
	M(OBJECT, ULevel*, GLevel, 1, CPF_Transient, "Level")                                                              \
	M(OBJECT, ULevel*, GEntry, 1, CPF_Transient, "Level")                                                              \
	M(OBJECT, UPendingLevel*, GPendingLevel, 1, CPF_Transient, "PendingLevel")                                         \
	M(STRUCT, FURL, LastURL, 1, CPF_Transient, "URL")                                                                  \
	M(ARRAY, TArrayNoInit<FString>, ServerActors, 1, CPF_Config, "string")                                             \
	M(ARRAY, TArrayNoInit<FString>, ServerPackages, 1, CPF_Config, "string")                                           \
	M(ARRAY, TArrayNoInit<UPackageCheckInfo*>, PackageChecks, 1, CPF_Transient, "object:PackageCheckInfo")             \
	M(OBJECT, UObject*, MD5Package, 1, CPF_Transient, "Core.Object")                                                   \
	M(STR, FStringNoInit, PostLoadCommand, 1, CPF_Transient, "")                                                       \
	M(STR, FStringNoInit, MainMenuClass, 1, CPF_Config, "")                                                            \
	M(STR, FStringNoInit, ProfileMenuClass, 1, CPF_Config, "")                                                         \
	M(STR, FStringNoInit, LoadingClass, 1, CPF_Config, "")                                                             \
	M(STR, FStringNoInit, DisconnectMenuClass, 1, CPF_Config, "")                                                      \
	M(STR, FStringNoInit, TeamScreenClass, 1, CPF_Config, "")                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCheatProtection, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, bColorWorldTextures, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bColorSkinTextures, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bColorInterfaceTextures, 1, 0, "")                                                               \
	M(BOOL, BITFIELD, bVoiceActivation, 1, CPF_Config, "")                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, TickCycles, 1, CPF_Transient, "")                                                                      \
	M(INT, INT, LevelTickCycles, 1, CPF_Transient, "")                                                                 \
	M(INT, INT, ClientTickCycles, 1, CPF_Transient, "")

class UGameEngine : public UEngine
{
	DECLARE_CLASS(UGameEngine, UEngine, CLASS_Config | CLASS_Transient, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_UGAMEENGINE_MEMBERS)

	UGameEngine();

	// The engine part, then GLevel, GEntry and GPendingLevel.
	void Serialize(FArchive& Ar) override;
	// Start-up: the engine part, the package checksum database (fatal
	// "FailedMD5Load" without one) and its default records, cheat
	// protection; on a client the client and render device, the entry
	// level and, after browsing, the local player.
	void Init() override;
	// Cancels a pending level, drops the level, releases the rigid-body
	// data, then the engine part.
	void Destroy() override;
	// The login handshake's answer: a fixed mix of the challenge with the
	// constant "ChallengeConstant" of [Engine.GameEngine] (a built-in one
	// when unset). A liveness check between two ends of the same program,
	// not a proof of identity.
	INT ChallengeResponse(INT Challenge) override;

	// Progress display: every progress text and progress command goes
	// through SetProgress to the first viewport's player controller. An
	// empty command sets both lines (white) and their time; a negative time
	// takes the controller class's default ProgressTimeOut. Any other
	// command is sent on as a progress command alone.
	void SetProgress(const TCHAR* Cmd, const TCHAR* Msg1, const TCHAR* Msg2, FLOAT Seconds = -1.f) override;
	// One frame (ZrGameEngineTick.cpp): the object system, the block cache,
	// the current level, the entry level, then the tick times and GTicks.
	// A negative step is fatal.
	void Tick(FLOAT DeltaSeconds) override;
	// The most ticks a second the engine wants (0: no limit): a dedicated
	// server or a recording one keeps to its driver's rate, a connected
	// client to what its link carries.
	FLOAT GetMaxTickRate() override;
	// Records a travel request in the player's viewport for the next tick;
	// a last URL with "Listen" loses it.
	void SetClientTravel(UPlayer* Player, const TCHAR* NextURL, UBOOL bItems, ETravelType TravelType) override;
	// The game engine's console commands (travel, quitting, saving,
	// cancelling a connection, log suppression, the audio restart); any
	// other line goes to the current level, its game, then the base
	// engine, after the SET restrictions (ZrGameEngineExec.cpp). Travel
	// with a viewport is recorded for the next tick, without one it
	// browses at once.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	// Saves the current level in a numbered slot with copies of the hub
	// stack's levels (ZrGameEngineSave.cpp); a failed save is logged and
	// leaves the slot's earlier files as they were.
	virtual void SaveGame(INT Position);
	// Draws the game's own frame into the first viewport.
	void Draw(UViewport* Viewport, UBOOL Blit = 1, BYTE* HitData = nullptr, INT* HitSize = nullptr) override;
	// The mouse of a viewport (ZrGameEngineMouse.cpp): the first movement
	// of a press captures it in a lone windowed viewport of an unpaused
	// level, the movement that ends the press releases it unless the client
	// keeps it captured; the position is kept in the viewport. The wheel and
	// clicks do nothing here.
	void MouseDelta(UViewport* Viewport, DWORD Buttons, FLOAT DX, FLOAT DY) override;
	void MousePosition(UViewport* Viewport, DWORD Buttons, FLOAT X, FLOAT Y) override;
	void MouseWheel(UViewport* /*Viewport*/, DWORD /*Buttons*/, INT /*Delta*/) override {}
	void Click(UViewport* /*Viewport*/, DWORD /*Buttons*/, FLOAT /*X*/, FLOAT /*Y*/) override {}
	void UnClick(UViewport* /*Viewport*/, DWORD /*Buttons*/, INT /*X*/, INT /*Y*/) override {}

	// Travel. Browse decides what a URL asks for (a link file, an abort to
	// the entry level, a hub step, a restart, a local map, a server) and
	// starts it: nonzero when a level was loaded or the abort ran, with
	// Error holding the reason of a failure. LoadMap replaces the current
	// level by the map the URL names, in named phases; none when the map's
	// packages fail verification (Error says why).
	// TravelAddresses, when given, goes with the travel map: the address
	// (without its port) each remote player's travel data was recorded for.
	virtual UBOOL Browse(FURL URL, const TMap<FString, FString>* TravelInfo, FString& Error,
	                     const TMap<FString, FString>* TravelAddresses = nullptr);
	virtual ULevel* LoadMap(const FURL& URL, UPendingLevel* Pending, const TMap<FString, FString>* TravelInfo,
	                        FString& Error, const TMap<FString, FString>* TravelAddresses = nullptr);
	// Browse's "load=": loads the saved game of Slot, makes its hub files
	// the working ones, drops stale working hub files and remembers the
	// level's URL without its last "Menu=". False when it does not load.
	UBOOL LoadSavedGame(INT Slot);
	// Compares every script class's size with its native class's and four
	// members' offsets; any difference is logged, then fatal.
	void VerifyClasses();
	// The client's half of start-up after browsing: input tables, the
	// interaction master, the viewport with its GUI controller and console,
	// audio, the local player and the window.
	void InitLocalPlayer(const FURL& URL);

	// Drops a connection or demo still being set up: closes the server
	// connection's control channel (when it has one) and deletes the
	// pending level at once.
	virtual void CancelPending();
	// Draws one loading-screen frame outside the normal frame: the
	// vignette's drawing over the previous frame, or the game's frame when
	// there is no vignette.
	virtual void PaintProgress(AVignette* Vignette, FLOAT Progress);
	// One frame of the loading screen in the old level before URL's map
	// loads: the team screen or loading vignette the URL and the game's
	// profile choose (none for a "Menu" map), told the map and game class.
	void PaintLoadingScreen(const FURL& URL);
	// While a connection is pending, puts the connecting text up again once
	// the previous progress text has expired (not while a menu is up).
	virtual void UpdateConnectingMessage();
	// Tells the parts of the client that outlive a level that the level is
	// about to change.
	virtual void NotifyLevelChange();
	// True when the client's (or the engine's) first viewport shows a menu.
	virtual UBOOL GUIActive(UClient* InClient = nullptr) const;
	// Repairs known faults of particular maps in the current level, then
	// repoints the listed shaders' fallbacks.
	void FixUpLevel();
	// Gives every viewport of InClient a new player actor in Level, then
	// opens MenuClass on each viewport whose GUI is not up, when MenuClass
	// is not empty. A refused login is logged; outside the entry level the
	// engine then goes to the entry level and its failure menu.
	void MatchViewportsToActors(UClient* InClient, ULevel* Level, const FURL& URL, const FString& MenuClass);
	// Takes every viewport's player actor (and its pawn) out of its level.
	void DissociateViewports();
	// LoadMap's clean-up once the new level is set up: flushes, unbinds the
	// audio device, collects what only the old level held (actors of the
	// new level's package outside its list included), then binds the audio
	// device again to the viewport it served when that is still the
	// client's.
	void CollectOldLevel();
	// Fills the listening driver's master package map: the map's package,
	// ServerPackages in order, the game's package, then computes it.
	void BuildServerMasterMap(UNetDriver* NetDriver, ULevel* InLevel);

	// The package checksum database.
	// Loads "Packages.md5" into MD5Package and collects its records; false
	// (with the localised error in Error) when it cannot be loaded.
	UBOOL LoadMD5Database(FString& Error);
	// Adds the shipped code packages ([Editor.EditorEngine] EditPackages)
	// and computes GMD5.
	void DefaultMD5();
	// Adds or raises a record.
	void AddMD5(const TCHAR* PackageID, const TCHAR* Digest, INT Revision);
	// Saves MD5Package as "Packages.md5" (or Filename); false when there is
	// none or the save failed (reported on GWarn).
	UBOOL SaveMD5Database(const TCHAR* Filename = TEXT("Packages.md5"));
	// Records the open loaders' code packages as temporary entries.
	void ServerUpdateMD5();
	// The highest RevisionLevel of the records, -1 when there are none.
	INT MD5RevisionLevel() const;
	// The first record of PackageID (case ignored), or null.
	UPackageCheckInfo* FindPackageCheck(const TCHAR* PackageID) const;

	// The package-digest check of connections (ZrGameEngineDigest.cpp).
	// A client that loaded a server's map reports its code packages over
	// the level's server connection (KOLT, then the REPEAT lines).
	virtual void AdjustNetConnection(ULevel* Level);
	// The server's check of a report: empty when every entry is known to
	// the database, else the first rejected entry's text.
	virtual FString InitNewNetConnection(TArray<FString> Lines, INT NumPackages, INT Key);
	// The highest revision level of the database, -1 when empty.
	virtual INT PackageRevisionLevel();
	// True (with one log line each) when a loaded code package is not in
	// the current level's server connection's package map.
	virtual UBOOL CheckForRogues();
	// The MD5 digest of a whole file in lower-case hexadecimal, empty when
	// it cannot be opened.
	virtual FString InitSpecial(const TCHAR* Filename);
	// The pending connection's part of the tick (ZrGameEngineTickPending.cpp):
	// ticks it, reports its failure, or loads the server's map and joins.
	void TickPending(FLOAT DeltaSeconds);
};

/*-----------------------------------------------------------------------------
    Map fix-ups: repairs of known faults of particular maps, made again at
    every load (nothing is saved).
-----------------------------------------------------------------------------*/

// One entry of the map fix table: the levels it applies to, by full name
// ("Level Package.MyLevel", compared without case), the name logged, and
// the repair, which walks the level's actors itself.
struct FLevelFixUp
{
	const TCHAR* const* LevelNames;
	INT NumLevelNames;
	const TCHAR* DisplayName;
	void (*Apply)(ULevel* Level);
};

// One shader repair: in the loaded texture package Package, group
// "Shaders", the shader Shader falls back to the material Material of the
// same group (none when that material is not loaded).
struct FShaderFixUp
{
	const TCHAR* Package;
	const TCHAR* Shader;
	const TCHAR* Material;
};

// Applies the first fix-table entry naming Level (if any), then every
// shader repair whose package, group and shader are loaded. The game
// engine's FixUpLevel passes its own tables.
void appFixUpLevel(ULevel* Level, const FLevelFixUp* Fixes, INT NumFixes, const FShaderFixUp* ShaderFixes,
                   INT NumShaderFixes);

// The "lanplay" switch as GetMaxTickRate sees it: -1 until its first call
// reads the command line, then 0 or 1.
extern INT GMaxTickRateLanPlay;
/*-----------------------------------------------------------------------------
    Map loading's pieces.
-----------------------------------------------------------------------------*/

// A localised error of package "Engine" filled with up to two texts (the
// texts fill it only when its conversions ask for exactly them).
FString appGameEngineError(const TCHAR* Key, const TCHAR* A = nullptr, const TCHAR* B = nullptr);
// The saved-game files under GSys->SavePath: a slot's game ("Save%i.qsa"),
// a hub-stack file kept with it ("Save%i-%i.qsa": slot, then index, apart)
// and a working hub-stack file ("Game%i.qsa").
FString appSaveGameFilename(INT Slot);
FString appSavedHubFilename(INT Slot, INT Hub);
FString appHubFilename(INT Hub);
// A file path as a URL's map text names it: a '/' would start the portal,
// so the folders are joined with '\\' (the file manager reads both).
FString appUrlFilePath(const FString& Path);
// Whether a URL's map text is a link file Browse may read: a bare name
// ending ".zarnak" (case counts), with no folder and no "..".
UBOOL appIsLinkFileName(const TCHAR* Name);
// Adds to Map the packages of the game's mutators (its chain) whose class
// asks for its package to be sent to clients; true when one was added.
UBOOL appAddMutatorPackages(UPackageMap* Map, AGameInfo* Game);
// After the level's game has started: its flagged mutators' packages join
// the level's net and demo drivers' maps, which are computed again.
void appAddStartedMutatorPackages(ULevel* Level);
// Removes the last option of URL that begins with Prefix (any case); the
// earlier ones stay. False when none does.
UBOOL appRemoveLastOption(FURL& URL, const TCHAR* Prefix);

// A client without a viewport manager (the headless probe): the game
// engine starts with no client, then browses to servers as a client does.
extern UBOOL GHeadlessClient;

// The package-digest report of the code packages loaded now: per package
// its GUID text and its quick digest, in loader order.
TArray<FString> appLoadedCodePackageDigests();
// The report's lines: the entries' characters column by column, each
// shifted by a rolling value started from Key, cut every LineLimit
// characters.
TArray<FString> appDigestReportLines(const TArray<FString>& Entries, INT Key, INT LineLimit);
// Sees (and may change) the entries a client reports, before they are
// scrambled; null normally. The probe's tampering mode uses it.
extern void (*GDigestEntriesHook)(TArray<FString>& Entries);
// The zone distance table from the 64 zones' connectivity masks: [i][i] 0,
// [i][j] the pass that first reached j from i (the reach doubling each
// pass), 255 for unreachable.
void appComputeZoneDistances(const QWORD Connectivity[64], BYTE Distance[64][64]);
// The new level's hub-stack depth for URL's options ("load" keeps the
// stored depth, "push" one deeper, "pop" one shallower but not below 0,
// "peer" the same, none 0).
INT appHubStackDepth(const FURL& URL, INT OldDepth, INT StoredDepth);
// The game's options text ("?a?b", at most 1023 characters) and the game
// class named by the last option holding "GAME="; false without one.
UBOOL appGameClassName(const FURL& URL, FString& Options, FString& GameClass);
// Whether every checked script class has its native layout; logs each
// difference.
UBOOL appVerifyClassLayouts();
// Called, when set, at the end of each named phase of UGameEngine::LoadMap
// with its name and the seconds it took (nested phases inside their
// parent's time); the map-load benchmark's per-phase figures.
extern void (*GLoadMapPhaseHook)(const TCHAR* Phase, DOUBLE Seconds);
// Clears every material reference to a cube map (modifiers, combiners,
// whose second material moves up when the first was one, and shaders'
// seven layers): for a render device that cannot use them.
void appRemoveCubemapReferences();
// The detail mode a newly loaded level starts with for Client (none on a
// dedicated server): 2, unless the first viewport's render device turns
// super-high-detail actors off (then 1 with high-detail actors, else 0).
BYTE appLoadMapDetailMode(const UClient* Client);
// The BeginPlay phase on a loaded level: the start-up events in order.
void appBeginPlayLevel(UGameEngine* Engine, ULevel* Level, const FString& Options);
// The Rearrange phase: level info and builder brush, static actors, static
// always-relevant ones, then the rest; sets both indices.
void appRearrangeActors(ULevel* Level);
// Told when a map other than the entry map loads (the matchmaking kit's
// host-ready notice); none by default.
extern void (*GHostReadyNotice)();

// The digest over the shipped code packages' digests (DefaultMD5).
extern BYTE GMD5[16];
ZR_MEMBER_TABLE(UGameEngine, ZR_UGAMEENGINE_MEMBERS, ZR_NO_EVENTS)

// Logs a client's local player in to Level through Viewport; the error text
// when no player controller came back (empty on success).
FString appSpawnLocalPlayer(ULevel* Level, UViewport* Viewport, const FURL& URL);

// Travelling actors (ZrGameEngineTravel.cpp).
// Writes Actor's travel text to Out: "Class=<class path> Name=<name>", "{",
// a line per travelling property element that differs from the class
// default, "}" (each ended by CR LF); nothing for an actor that does not
// travel. A value holding a line break is left out (one warning).
void ExportTravel(FOutputDevice& Out, AActor* Actor);
// The travel texts of Pawn and each item of its inventory chain, in order.
FString appExportTravelChain(APawn* Pawn);
// A server travel's export: Level's travel data, then the pawn and
// inventory of every player controller with a player, a pawn and a
// replication info, by player name; a remote player's address (without its
// port) goes with it. Local players' pending client travels are dropped.
void appExportServerTravel(ULevel* Level, TMap<FString, FString>& TravelInfo, TMap<FString, FString>& TravelAddresses);

// Saved games (ZrGameEngineSave.cpp).
// Saves Level's package to Filename with the level as its base; the file's
// level URL has no password options (the running level keeps them).
UBOOL appSaveLevelWithoutPasswords(ULevel* Level, const TCHAR* Filename);
// A save's hub-stack copies: "Game<i>" to slot Slot's "Save<Slot>-<i>" for
// i below Pushed (each copy atomic), then the slot's deeper copies deleted
// while they exist. False (logged) at the first copy or delete that fails.
UBOOL appSaveHubCopies(INT Slot, INT Pushed);

// Whether Text may be handed on as a travel URL (from the console, a
// binding, script or standard input): at most 1024 characters and no
// control character. Why says what is wrong.
UBOOL appAcceptTravelText(const TCHAR* Text, FString& Why);
// A client travel's target: Text combined with LastURL by Type; a partial
// or relative travel that names another host takes none of LastURL's
// password options along.
FURL appClientTravelURL(const FURL& LastURL, const TCHAR* Text, ETravelType Type);
