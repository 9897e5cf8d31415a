// The content builder: writes the project's own generated content into an
// install tree. Every piece of content comes from a generator, a function
// that builds its files from sources kept in the tree (code and tables); the
// builder runs the generators in list order.
#pragma once

#include "Core.h"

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
// Starts the object system for the generators (once; Core's classes only).
void appStartContentObjects();

// Saves a generated package with a stable GUID (its name and bytes) and
// reports the file.
// Base, when given, is saved with everything it references (a map's level).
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
// The colour of the checker's light squares on mip Mip.
FColor appFixtureMipColor(INT Mip);
// Gives a saved package a GUID made from its name and its bytes with the
// GUID zeroed (rewriting the file), so that two builds give the same bytes.
UBOOL appStampStableGuid(const TCHAR* Path, const TCHAR* PackageName, FFileManager* FileManager);

/*-----------------------------------------------------------------------------
    The test game and the sample maps. Need the Engine classes registered
    with their script sides (Core.q and Engine.q loaded).
-----------------------------------------------------------------------------*/

// Writes "System/TestGame.q": the test game's classes (TestGame, TestActor,
// TestStaticActor, TestHighDetailActor, TestVolume, TestZoneInfo,
// TestZoneActor, TestPawn, TestController, TestServerActor,
// TestTimerActor, TestStateActor).
UBOOL appGenerateTestGame(const FContentContext& Context);
// Writes "Maps/Entry.krv", "Maps/TestMap.krv" and "Maps/BoxRoom.krv"; needs
// the TestGame classes made by appGenerateTestGame in this process.
UBOOL appGenerateTestMaps(const FContentContext& Context);

/*-----------------------------------------------------------------------------
    The package checksum database.
-----------------------------------------------------------------------------*/

// The base packages the database of the install tree lists, in order.
extern const TCHAR* const GChecksumPackages[2];
// Writes "<SystemDir>/Packages.md5": one record per base package (its GUID
// and quick digest, native, revision 0), made by the game engine's own
// checksum database. Needs the object system with Core's and Engine's
// native classes registered (and no Engine.q loaded).
UBOOL appWriteChecksumDatabase(const TCHAR* SystemDir, FOutputDevice& Report);
