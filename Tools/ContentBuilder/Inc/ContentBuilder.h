// The content builder: writes the project's own generated content into an
// install tree. Every piece of content comes from a generator, a function
// that builds its files from sources kept in the tree (code and tables); the
// builder runs the generators in list order.
#pragma once

#include "Core.h"

class ULevelSummary;

class UFont;
class UTexture;

// Where a generator writes and whom it tells.
struct FContentContext
{
	FString InstallDir;        // the install tree's root, no trailing "/"
	FFileManager* FileManager; // writes go through it (absolute names)
	FOutputDevice* Report;     // one line per file written

	// InstallDir + "/" + Relative.
	FString Path(const TCHAR* Relative) const;
	// Makes the folder (and its parents) below the install tree.
	UBOOL MakeFolder(const TCHAR* Relative) const;
};

// One generator: its name (for "--only"), what it writes, and the function
// that writes it. The function returns false when a file could not be made.
struct FContentGenerator
{
	const TCHAR* Name;
	const TCHAR* Description;
	UBOOL (*Generate)(const FContentContext& Context);
};

// The generators in the order they run.
const FContentGenerator* appContentGenerators(INT& Count);
// The generator of that name (case-insensitive); null when there is none.
const FContentGenerator* appFindContentGenerator(const TCHAR* Name);

// Runs the generators whose names are in Only (comma-separated; all when
// null or empty). False when a name is unknown or any generator fails; the
// others still run.
UBOOL appBuildContent(const FContentContext& Context, const TCHAR* Only = nullptr);

/*-----------------------------------------------------------------------------
    The splash picture.
-----------------------------------------------------------------------------*/

enum
{
	SPLASH_WIDTH = 400,
	SPLASH_HEIGHT = 240,
};

// The splash picture, SPLASH_WIDTH x SPLASH_HEIGHT pixels (B, G, R, A), top
// row first: a vertical gradient, a bordered box in the middle and the
// program's name in block letters.
void appDrawSplash(TArray<FColor>& Pixels);
// Writes "Help/<Package>Logo.bmp".
UBOOL appGenerateSplash(const FContentContext& Context);

/*-----------------------------------------------------------------------------
    The base packages.
-----------------------------------------------------------------------------*/

// Writes "System/Core.q" and "System/Engine.q" from the member tables. Needs
// the object system running with Core's classes registered and Engine's
// not.
UBOOL appGenerateBasePackages(const FContentContext& Context);
// Writes "System/SDLDrv.q", "System/OpenGLDrv.q" and "System/NullDrv.q",
// the devices' script classes, from their member tables over Engine's
// script classes (made first when this run has not made them).
UBOOL appGenerateDriverPackages(const FContentContext& Context);
// Starts the object system for the generators (once; Core's classes only).
void appStartContentObjects();

// Saves a generated package with a stable GUID (its name and bytes) and
// reports the file.
// Base, when given, is saved with everything it references (a map's level).
// The map package's "LevelSummary" (made, titled with the map's name, when
// missing); appSaveGeneratedPackage gives every level one.
ULevelSummary* appMapSummary(UPackage* Map);
// Starts a map's level: "MyLevel" in the map package, its level info
// marked no-delete. Every generator starts its level here, and
// appSaveGeneratedPackage marks the level info and every zone info of a
// level it saves again: a network client keeps them when it starts play
// (it destroys every actor that is neither static nor no-delete).
class ULevel;
ULevel* appStartMapLevel(UPackage* Map);
void appKeepMapInfos(ULevel* Level);
UBOOL appSaveGeneratedPackage(const FContentContext& Context, UPackage* Package, const TCHAR* Relative,
                              DWORD TopLevelFlags, UObject* Base = nullptr);

/*-----------------------------------------------------------------------------
    Textures. Needs the Engine classes registered with their script sides
    (Core.q and Engine.q of the install tree loaded).
-----------------------------------------------------------------------------*/

// Writes "Textures/Fixture.qtx": RGBA8 with mips (a checker whose mips
// differ in colour), P8 masked and plain, L8, G16, DXT1/3/5, the sizes 1x1,
// 2x2, 4x1, 512x32 and 256x64, a three-frame animation ring and a cube map
// of six solid faces.
UBOOL appGenerateTextureFixtures(const FContentContext& Context);
// Writes "Textures/Materials.qtx": flat-colour sources, a shader per output
// blending with and without opacity, combiner operations with masks, final
// blends in every mode, colour and opacity modifiers, a switch, a
// sequence, the texture modifiers, a self-referencing combiner and a
// circular fallback chain.
UBOOL appGenerateMaterialFixtures(const FContentContext& Context);
// Writes "Sounds/SoundFixture.qax": "Tone440" (a 440 Hz sine at half of
// full scale, 0.5 s, 16-bit mono at 22050 Hz) and "Tone880Low" (880 Hz,
// 0.25 s, 8-bit mono at 11025 Hz).
UBOOL appGenerateSoundFixtures(const FContentContext& Context);
// Writes "FixtureMod/korvomod.ini" ([MOD] ModTitle=Fixture Mod,
// ModLogo=FixtureModLogo.Logo) and "FixtureMod/Textures/FixtureModLogo.qtx"
// (the texture "Logo", solid gold) at the install root.
UBOOL appGenerateFixtureMod(const FContentContext& Context);
// A texture of Outer with NumMips zeroed mips of the chain from U x V (no
// creation time, so that builds repeat).
UTexture* appNewGeneratedTexture(UObject* Outer, const TCHAR* Name, INT Format, INT U, INT V, INT NumMips);
// The colour of the checker's light squares on mip Mip.
FColor appFixtureMipColor(INT Mip);
// Gives a saved package a GUID made from its name and its bytes with the
// GUID zeroed (rewriting the file), so that two builds give the same bytes.
UBOOL appStampStableGuid(const TCHAR* Path, const TCHAR* PackageName, FFileManager* FileManager);

/*-----------------------------------------------------------------------------
    Fonts. Need the Engine classes registered with their script sides.
-----------------------------------------------------------------------------*/

// A block font's page: the glyphs of the block table (BlockGlyphs.h) in
// fixed cells, BLOCK_FONT_COLUMNS to a row, one P8 masked page whose
// palette index 0 is the hole and index 1 white. A glyph's rectangle is
// its whole cell (the glyph, one empty column and one empty row).
enum
{
	BLOCK_FONT_CELL_U = 6,
	BLOCK_FONT_CELL_V = 8,
	BLOCK_FONT_STRIDE = 8,
	BLOCK_FONT_COLUMNS = 16,
	BLOCK_FONT_PAGE_U = 128,
	BLOCK_FONT_PAGE_V = 64,
};
// The top left corner of Code's cell on the page.
void appBlockFontCell(INT Code, INT& U, INT& V);
// Makes a block font named Name in Outer, with its page and palette.
UFont* appMakeBlockFont(UObject* Outer, const TCHAR* Name);

// The characters above 255 that the outline fonts draw, through their
// remap, from the glyph slots 256 and up in this order.
const TCHAR* appOutlineFontExtraCodes(INT& Count);
// Rasterises the font file FontFile (FreeType) at PixelHeight pixels into
// a font named Name in Outer: codes 32 to 126 and 160 to 255 and the extra
// codes, each glyph a cell of its advance by the line height, white with
// the coverage in alpha on RGBA8 pages PageU x PageV (more pages as
// needed), one texel between cells. The remap maps every drawn code to its
// slot. Null with Error set when the file cannot be read.
UFont* appMakeOutlineFont(UObject* Outer, const TCHAR* Name, const char* FontFile, INT PixelHeight, INT PageU,
                          INT PageV, FString& Error);
// The outline font's file this build uses (DejaVu Sans from the system).
const char* appOutlineFontFile();

// Adds "DefaultFont" (a block font) to the loaded Engine package and saves
// "System/Engine.q" again, then writes "Textures/Fonts.qtx": "TinyFont" (a
// block font), "SmallFont" and "MediumFont" (outline fonts).
UBOOL appGenerateFonts(const FContentContext& Context);

/*-----------------------------------------------------------------------------
    The test game and the sample maps. Need the Engine classes registered
    with their script sides (Core.q and Engine.q loaded).
-----------------------------------------------------------------------------*/

// Writes "System/TestGame.q": the test game's classes (TestGame, TestActor,
// TestStaticActor, TestHighDetailActor, TestVolume, TestZoneInfo,
// TestZoneActor, TestPawn, TestController, TestServerActor,
// TestTimerActor, TestStateActor).
UBOOL appGenerateTestGame(const FContentContext& Context);
// Writes "System/GameChoice.q" (Src/GameChoice.cpp): game classes that
// cannot be the game (abstract, no-delete, static, one that destroys itself
// in PreBeginPlay) and an info class that is no game.
UBOOL appGenerateGameChoice(const FContentContext& Context);
// Writes "System/MutatorSent.q" (SentMutator, which asks for its package to
// be sent to clients) and "System/MutatorQuiet.q" (QuietMutator, which does
// not).
UBOOL appGenerateMutatorPackages(const FContentContext& Context);
// Writes "Maps/Entry.krv", "Maps/TestMap.krv" and "Maps/BoxRoom.krv"; needs
// the TestGame classes made by appGenerateTestGame in this process.
UBOOL appGenerateTestMaps(const FContentContext& Context);
// Writes "ServerOnly/NetFixture.q" (the package only a server has, which a
// joining client downloads) and its compressed form "NetFixture.q.qz2".
UBOOL appGenerateNetFixture(const FContentContext& Context);
// Writes "Maps/BenchMap100.krv", "Maps/BenchMap1k.krv" and
// "Maps/BenchMap10k.krv" (the zoned room with that many TestActors) for the
// map-load benchmark; makes the TestGame classes when they are not made.
UBOOL appGenerateBenchMaps(const FContentContext& Context);
// Writes "Maps/AIFixture.krv": the navigation fixture (rooms, a step, a pit,
// a pool, a ladder, a pickup, a goal corner) with its network made by hand.
UBOOL appGenerateAIFixture(const FContentContext& Context);
// Writes "Maps/AnimFixture.krv" (Src/AnimFixture.cpp): the figure as a
// TestAnimActor and a TestRootMotionActor of System/AnimGame.q in the kit's
// zoned room, the test game as its game type.
UBOOL appGenerateAnimFixture(const FContentContext& Context);
// Writes "Maps/MeshFixture.krv" (Src/MeshFixture.cpp): the figure and the
// flag unlit in flat colours ahead of the kit room's start.
UBOOL appGenerateMeshFixtureMap(const FContentContext& Context);
// The kit's room as a new map's level (zoned: with a TestGame zone info),
// with a player start and a level info that is not deleted on clients;
// null with Error when the room could not be built.
class ULevel;
class AActor;
ULevel* appNewKitLevel(const TCHAR* Name, UBOOL bZoned, FString& Error);
// Saves a map made by appNewKitLevel under Relative.
UBOOL appSaveKitMap(const FContentContext& Context, ULevel* Level, const TCHAR* Relative);
// Maps/DecoFixture.krv: a volume that scatters decorations (DecoFixture.cpp).
UBOOL appGenerateDecoFixture(const FContentContext& Context);
// Maps/DecoFlood.krv and Maps/DecoFloodBare.krv: a 1024 x 1024 terrain with
// more decoration layers at full density than the caps let it hold, and
// the same without layers (Src/DecoFlood.cpp). Needs the fixture meshes.
UBOOL appGenerateDecoFlood(const FContentContext& Context);
// Writes "Maps/EmitterFixture.krv": five emitter actors (Fountain, Bouncer,
// Burst, Looper, ServerOnly) in the kit's zoned room and the logger that
// reports their particles, with the map's own script classes.
UBOOL appGenerateEmitterFixture(const FContentContext& Context);
// Writes "Maps/ParticleView.krv": one emitter of each kind before a wall
// in the kit room (Inc/ParticleViewLayout.h), FixtureRoom's game to view
// it; needs StaticMeshes/FixtureMeshes.qsx.
UBOOL appGenerateParticleView(const FContentContext& Context);
// Writes "Maps/LegacyView.krv": one legacy emitter per draw style, rain
// under a tagged roof and a script-spawned one-shot in the kit room
// (Inc/LegacyViewLayout.h), FixtureRoom's game to view it with.
UBOOL appGenerateLegacyView(const FContentContext& Context);
// Writes "System/PhysicsGame.q" (a logging pawn and lift) and
// "Maps/PhysicsFixture.krv": the physics fixture (a step, a ramp, water, a
// ladder volume, a lift, two falling pawns that walk east once landed).
UBOOL appGeneratePhysicsFixture(const FContentContext& Context);
// Writes "System/MenuGame.q": the GUI fixture of Inc/MenuFixtureLayout.h
// (FixtureBox, FixturePanel, FixturePage with its saved tree, the style and
// the GUI font); registers the GUI classes and loads RIraradede.q first.
// Then "Maps/MenuFixture.krv": the kit's room with the map's game
// "MenuFixture.MenuGame" (after TestGame), whose player's HUD draws the
// saved page, logs "MenuFixture <name> at L,T,W,H" once per component and
// takes the screenshot "Shot" a few frames later ("MenuFixture shot").
UBOOL appGenerateMenuFixture(const FContentContext& Context);
// The start menus, System/KorrinMenus.q (Inc/StartMenuLayout.h).
UBOOL appGenerateKorrinMenus(const FContentContext& Context);
// The controls fixture of System/MenuGame.q (FixtureController, the page
// ControlsMenu and its classes, Inc/MenuControlsLayout.h), added to Pkg
// before it is saved; then Maps/MenuControls.krv, whose HUD opens the page
// through the player's GUI controller ("MenuControls opened").
UBOOL appAddMenuControls(UPackage* Pkg, FString& Error);
UBOOL appWriteMenuControlsMap(const FContentContext& Context);
// The widgets fixture of System/MenuGame.q (the page WidgetsMenu and its
// classes, Inc/MenuWidgetsLayout.h), added to Pkg after the controls
// fixture (whose controller lends it a font); then Maps/MenuWidgets.krv,
// whose HUD opens the page ("MenuWidgets opened") and draws its widgets.
UBOOL appAddMenuWidgets(UPackage* Pkg, FString& Error);
UBOOL appWriteMenuWidgetsMap(const FContentContext& Context);
// Maps/ListFixture.krv: the kit's room and its game, whose HUD opens the
// page ListsPage (in the map's package, Inc/ListFixtureLayout.h) through
// the player's GUI controller ("ListFixture opened").
UBOOL appGenerateListFixture(const FContentContext& Context);
// Maps/SoundFixture.krv (after the sound fixture package and the test game).
UBOOL appGenerateSoundFixtureMap(const FContentContext& Context);
// Maps/TerrainFixture.krv: a terrain in the zoned room, walked on and traced
// (after the physics fixture, whose PhysicsPawn it places).
UBOOL appGenerateTerrainFixture(const FContentContext& Context);
// Maps/TerrainView.krv (TerrainViewLayout.h), written after FixtureRoom,
// whose game and textures it uses.
UBOOL appGenerateTerrainView(const FContentContext& Context);
// The test game's TestSceneManager (logs its scene events and reports its
// path a tenth of a second after play begins) and TestSceneCamera (a
// scene's viewer where no player is), in package Pkg.
UBOOL appMakeSceneTestClasses(const TCHAR* Pkg, FString& Error);
// The test game's decals (TestDecal, TestAbandonedDecal, TestDynamicDecal)
// in package Pkg; then, on TestGame's builder, its TestProjectors setting
// and the PostBeginPlay that places them in FixtureRoom.
UBOOL appMakeProjectorTestClasses(const TCHAR* Pkg, FString& Error);
class FScriptClassBuilder;
UBOOL appAddTestProjectorPlacement(FScriptClassBuilder& B);
class FScriptClassBuilder;
class FScriptAssembler;
class UFunction;
// The start of TestHUD's PostRender (function F of B): the map's
// SceneSubtitles becomes the HUD's SubtitleActor, and every change of its
// line logs "TestHUD subtitle <index> <line>" ("TestHUD subtitle none"
// outside its lines).
UBOOL appEmitHUDSubtitles(FScriptClassBuilder& B, UFunction* F, FScriptAssembler& A, FString& Error);
// Writes "Maps/SceneRoom.krv": the scene room (three interpolation points,
// a look-at marker, subtitles and the scenes of Inc/SceneRoomLayout.h);
// needs the TestGame classes made by appGenerateTestGame in this process.
UBOOL appGenerateSceneRoom(const FContentContext& Context);
// Writes "System/RigidGame.q" (a logging rigid body) and
// "Maps/RigidFixture.krv": the rigid-body fixture (a ramp, a stack of three
// crates, a ball, a hinged door, a crate on a repulsor).
UBOOL appGenerateRigidFixture(const FContentContext& Context);
// Writes "System/RagdollGame.q" (a figure that goes ragdoll on cue) and
// "Maps/RagdollFixture.krv": three figures in the kit's zoned room, two
// ragdoll buffers (Src/RagdollFixture.cpp). Needs Animations/Figure.qkx.
UBOOL appGenerateRagdollFixture(const FContentContext& Context);
// Writes "Maps/BatchRoom.krv" (Src/BatchRoom.cpp): the kit's room with a
// lit floor whose light-map page carries precomputed texels, the sorted
// panes SortPanes, and the starts Front and Back; and its copy
// "Maps/BatchRoomShortMip.krv", whose page's mip 1 holds one byte.
UBOOL appGenerateBatchRoom(const FContentContext& Context);
// Writes "System/VehicleGame.q" (TestSVehicle, VehicleBot) and
// "Maps/VehicleFixture.krv" (Src/VehicleFixture.cpp); after the meshes.
UBOOL appGenerateVehicleFixture(const FContentContext& Context);
// The craft fixture: "System/CraftGame.q" and "Maps/CraftFixture.krv"
// (Src/CraftFixture.cpp), over System/Skirvane.q; after the meshes.
UBOOL appGenerateCraftFixture(const FContentContext& Context);
// A replicated test actor class Name in package Pkg: Counter, Slots[4] and
// Label travel while Role == Authority; ClientPing(int) (reliable,
// simulated) goes to clients, ServerPing(int), ServerNote(int, unreliable)
// and ServerSay(string) to the server; each logs what it got, and
// PostNetReceive logs "Counter=%i". With OwnerClass, a half-second Timer
// moves it, raises Counter and pings every controller of that class.
UClass* appMakeNetActorClass(const TCHAR* Pkg, const TCHAR* Name, BYTE RemoteRole, UClass* OwnerClass,
                             FString& Error);

/*-----------------------------------------------------------------------------
    The procedural texture fixture (ProceduralFixtureLayout.h).
-----------------------------------------------------------------------------*/

// Writes "Textures/Procedural.qtx" and "Maps/ProceduralFixture.krv" with
// the Fire classes registered and Fire.q loaded (after the base packages
// and the test game), its random bytes seeded first.
UBOOL appGenerateProceduralFixture(const FContentContext& Context);

/*-----------------------------------------------------------------------------
    The package checksum database.
-----------------------------------------------------------------------------*/

// The base packages the database of the install tree lists, in order.
extern const TCHAR* const GChecksumPackages[7];
// Writes "<SystemDir>/Packages.md5": one record per base package (its GUID
// and quick digest, native, revision 0), made by the game engine's own
// checksum database. Needs the object system with Core's and Engine's
// native classes registered (and no Engine.q loaded).
UBOOL appWriteChecksumDatabase(const TCHAR* SystemDir, FOutputDevice& Report);

// The Canvas class's script natives, Reset and plain defaults (before the
// class is finished), and its struct defaults (after).
class FScriptClassBuilder;
UBOOL appAddCanvasScript(FScriptClassBuilder& B, FString& Error);
UBOOL appFinishCanvasDefaults(UClass* Canvas, FString& Error);

// The Object library natives that generated script calls (Core's Object
// class, before it is finished).
UBOOL appAddCoreLibraryScript(FScriptClassBuilder& B, FString& Error);
// The script side of the interaction classes: Interaction's natives and
// events, the master's Travel, AddInteraction and dispatch events, the
// console's and GUI controller's start-up events. ClassName is the script
// name of the class being built; other classes are left alone.
UBOOL appAddInteractionScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The GUI package's script bodies its natives rely on (state changes,
// focus, wiring a menu, tabs, the controller's OpenMenu and CloseMenu).
// ClassName is the C++ name of the class being built (UGUIComponent...).
UBOOL appAddGUIScriptBodies(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// Adds LogMenuData to a GUI class being built (the ListFixture page): it
// logs "ListFixture maps <n>", "ListFixture ogg <names>", one
// "ListFixture demo <file> <result> <MapName> <ReqPackages>" per demo, one
// "ListFixture mod <dir> <title> <logo>" per mod and "ListFixture profiles
// <names>" from the controller's and UGUI's natives.
UBOOL appAddListFixtureDataLog(FScriptClassBuilder& B, FString& Error);
// The declarations of Controller's natives that are bound by name
// (WaitForLanding, EAdjustJump, AddController, ...). ClassName is the
// script name of the class being built; other classes are left alone.
UBOOL appAddControllerScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// A controller class's place in its level's controller list: its
// PreBeginPlay lists it (AddController) and its Destroyed logs DestroyedLine
// (when given) and takes it out again (RemoveController), so that sounds,
// sight and the game's walks over the controllers find it while it lives.
UBOOL appAddControllerListing(FScriptClassBuilder& B, const TCHAR* DestroyedLine, FString& Error);
// Actor's animation and bone natives and Pawn's direction and twist
// natives, declared for script.
UBOOL appAddAnimScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// Actor's sound, music and stream natives and the player controller's
// ClientHearSound, declared for script.
UBOOL appAddSoundScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The declarations of the actors' collision, drawing, console, timing and
// force-feedback natives, and those of volumes, warp zones, the game info
// and weapons.
UBOOL appAddActorNativesScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// Writes "Maps/ArenaMap.krv" (ArenaLayout.h) with its game type
// "ArenaMap.ArenaGame"; after the test game.
UBOOL appGenerateArenaMap(const FContentContext& Context);
// The test game's content-cache classes (package Pkg): TestMutator,
// TestCrosshairs (two generated crosshairs) and TestCacheLister, which
// logs the cached maps and game types at PostBeginPlay.
UBOOL appMakeCacheTestClasses(const TCHAR* Pkg, FString& Error);
// The test game's play-info classes: TestSettings and the server actors
// TestPlayInfoUser, TestFileLogger, TestPlayerLister and TestGameStats.
UBOOL appMakePlayInfoTestClasses(const TCHAR* Pkg, FString& Error);
// The content cache manager's natives, declared static and bound by name
// (after its record structs).
UBOOL appAddCacheManagerScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The play info registry's natives (numbered), the file log's and the game
// statistics' (by name).
UBOOL appAddGameNativesScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The actor-natives fixture's probe classes (made in the test game's
// package Pkg), and its map "Maps/NativeFixture.krv".
UBOOL appMakeNativeProbeClasses(const TCHAR* Pkg, FString& Error);
UBOOL appGenerateNativeFixture(const FContentContext& Context);
// The declarations of the cinematic natives bound by name (SceneManager's
// AbortScene and GetTotalSceneTime, SceneSubtitles' ProcessEvent, Spline's
// four). ClassName is the script name of the class being built; other
// classes are left alone.
UBOOL appAddCinematicsScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The vehicle classes' natives, bound by name (GraphData of SVehicle and
// KVehicle, SVehicle's UpdateVehicle).
UBOOL appAddVehicleScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The stream classes' natives, bound by name.
UBOOL appAddStreamScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The particle emitter's enumerations (before its fields), then the
// particle natives bound by name and the emitter list's instancing.
UBOOL appAddParticleEnums(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
UBOOL appAddParticleScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The declaration of xProcMesh's ProcPling, bound by name.
UBOOL appAddProcMeshScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The scripted texture's drawing natives, declared on ScriptedTexture.
UBOOL appAddScriptedTextureScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The terrain's PokeTerrain and the fluid surface's Pling, bound by name, and
// the terrain, fluid, actor and level-info defaults of those subsystems;
// appFinishTerrainDefaults sets the struct-valued ones on a finished class.
UBOOL appAddTerrainScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
// The projector's natives bound by name and its defaults.
UBOOL appAddProjectorScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error);
void appFinishTerrainDefaults(UClass* Class);
// The test game's TestGUIController, TestConsole and TestHUD (package Pkg).
UBOOL appMakeTestInterfaceClasses(const TCHAR* Pkg, FString& Error);
// The test game's music player and its stream interface.
UBOOL appMakeTestMusicPlayer(const TCHAR* Pkg, FString& Error);
// The actors the test HUD's 3-D drawing puts into the level
// (TestScreenSprite, TestLineTracer), made before TestHUD.
UBOOL appMakeTest3DClasses(const TCHAR* Pkg, FString& Error);
// The test HUD's 3-D drawing into PostRender's code A (Canvas its canvas
// parameter, Scale its local ClipWidth / 640), on TestHUD's builder B.
UBOOL appEmitTestHUD3D(FScriptClassBuilder& B, UFunction* PostRender, FScriptAssembler& A, UProperty* Canvas,
                       UProperty* Scale);
// A player controller's InitInputSystem, which spawns its HUD (a class of
// the builder's package) and logs "<Class> InitInputSystem".
UBOOL appAddSpawnHUD(FScriptClassBuilder& B, FString& Error, const TCHAR* HUDClassName = TEXT("TestHUD"));
// A game's Login: spawns a PCClass player controller and logs "<GameName>
// Login" (else "<GameName> Login failed", the error "<GameName> could not
// spawn a player"). With KitFlag and Kit, a spawned player is first handed
// to Kit(Player, Options) when the game's KitFlag is set.
UBOOL appAddSpawnLogin(FScriptClassBuilder& B, UClass* PCClass, const TCHAR* GameName, UProperty* KitFlag = nullptr,
                       UFunction* Kit = nullptr);
// Writes "Textures/FixtureRoomTex.qtx" (the FixtureRoom map's face textures)
// and "Maps/FixtureRoom.krv" (FixtureRoomLayout.h) with its game
// "FixtureRoom.FixtureGame"; needs the TestGame classes and the Materials
// package loaded.
UBOOL appGenerateFixtureRoom(const FContentContext& Context);
// The FixtureRoom's static light (FIXROOM_LIGHT_LOOK) on a light actor.
void appSetFixtureRoomLight(AActor* Light);
// Lights the level's BSP surfaces as the map has them: the layout's
// light-map scale on every surface, each leaf's light run filled with its
// zone's static lights, then the model's lighting build (traced unless the
// level's engine has a client with a device); false, with the reason, when
// it made no light maps.
UBOOL appLightFixtureRoom(ULevel* Level, FString& Error);

/*-----------------------------------------------------------------------------
    Meshes. Needs the Engine classes registered with their script sides.
-----------------------------------------------------------------------------*/

class USkeletalMesh;
// Writes "Animations/Figure.qkx" from Data/Figure.txt: the skeletal mesh
// "Figure" (its four levels stored), its animation set "FigureAnims" and the
// vertex-animated "Flag".
UBOOL appGenerateMeshes(const FContentContext& Context);
// The figure's mesh alone, in memory (its skeleton, raw points and
// influences, collision boxes and spheres), from Data/Figure.txt; null with
// the fault in Error.
USkeletalMesh* appBuildFigureMesh(UObject* Outer, const TCHAR* Name, FString& Error);
// Writes "System/AnimGame.q" (Src/AnimFixture.cpp), the animation fixture's
// script classes; it runs before appGenerateMeshes, whose figure's notifies
// name its effect class.
UBOOL appGenerateAnimGame(const FContentContext& Context);
// The raw collapse order of a skeletal mesh: each point onto its nearest
// lower-numbered neighbour, each triangle's level the fewest points that
// keep its corners apart.
void appBuildCollapseOrder(USkeletalMesh* Mesh);
// The four levels a mesh's post-load step would generate.
void appBuildSkeletalLevels(USkeletalMesh* Mesh);

