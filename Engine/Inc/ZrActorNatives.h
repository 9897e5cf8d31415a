// Helpers of the actor script natives (Engine/Src/Natives/ZrActorNatives*.cpp)
// that other code and tests call directly.
#pragma once

#include "ZrActor.h"

class FExec;

// The actor's render bounding sphere in the world: its primitive's sphere
// carried by the actor's frame, the radius scaled by the longest axis.
FSphere appActorRenderBoundingSphere(AActor* Actor);

// A kill message: the first "%k" of the template replaced by the killer's
// name, then the first "%o" of what that left by the victim's (both
// case-sensitive).
FString appParseKillMessage(const FString& KillerName, const FString& VictimName, const FString& Template);

// The 32-bit cycle count the timing natives (Clock, UnClock, DebugClock,
// DebugUnclock) read: appCycles, or the test seam when one is set.
extern DWORD (*GNativeCyclesSeam)();
DWORD appNativeCycles();
// UnClock's conversion of a Clock variable that Cycles now ends: the
// elapsed milliseconds. A measurement across the 32-bit wrap of the count
// (a negative sum) gets the wrapped 2^32 cycles back.
FLOAT appUnClockMilliseconds(FLOAT Variable, DWORD Cycles);

// The longest console command a script runs; longer ones are cut.
enum
{
	MAX_SCRIPT_CONSOLE_COMMAND = 1000
};
// Runs a console command for script through Target's Exec (the engine for
// an actor, the player or the engine for a player controller): cut to
// MAX_SCRIPT_CONSOLE_COMMAND, marked as coming from Caller (a download-cache
// package's script may not run the commands that write files or settings),
// the output into the returned text or, with bWriteToLog, into the log. No
// target runs nothing.
FString appScriptConsoleCommand(FExec* Target, UStruct* Caller, const FString& Command, UBOOL bWriteToLog);

// The clipboard text of an object: the actor form ("Begin Map" with one
// actor block and an empty surface block) for actors, a "Begin Object"
// block for any other object; lines end with CR LF.
FString appObjectClipboardText(UObject* Object);

// The value of Option among the default player options of the user ini
// (section DefaultPlayer), "" when it has none.
FString appDefaultPlayerOption(const FString& Option);

class UGameEngine;
class UTexture;

// Travel and URL natives (ZrActorNativesTravel.cpp).
// Loads the lazily loaded data of every mip of Texture (none, and
// real-time textures, which make their own, are left alone).
void appForceLoadTexture(UTexture* Texture);
// UpdateURL on Engine's last URL: an empty Value removes the option (and
// resets the key of section "DefaultPlayer" of the user ini from
// "DefUser.ini"), any other replaces or adds "Option=Value"; bSaveDefault
// then writes the option into that section. Option names that are empty or
// hold "=", "?", "#" or a control character, and values holding "?", "#" or
// a control character, are refused (one warning) and change nothing.
void appUpdateURL(UGameEngine* Engine, const FString& Option, const FString& Value, UBOOL bSaveDefault);
// The value of "Option=" in Engine's last URL; empty when it has none (or
// no engine, or a refused name).
FString appGetUrlOption(UGameEngine* Engine, const FString& Option);

class UManifest;
class UPackage;

// Saved data objects (ZrDataObjectNatives.cpp).
// Whether Name may name a data package: 1 to 64 letters, digits or '_'.
UBOOL appIsDataPackageName(const FString& Name);
// The saved file of a data package: "../Saves/<Name>.qvx" (the per-user
// Saves folder).
FString appDataPackageFilename(const FString& Name);
// A new manifest of the saved data packages: the names of the ".qvx" files
// of the Saves folder, in name order.
UManifest* appMakeSavedGamesManifest();
// The data package Name: one made or loaded here before, else its saved
// file (refused when it exports code), else, with bCreate, a new one
// (listed in Manifest). Without bCreate a package not found leaves the
// manifest. Refused names and packages that are not data packages give
// none with a warning.
UPackage* appCheckDataPackage(const FString& Name, UBOOL bCreate, UManifest* Manifest);
