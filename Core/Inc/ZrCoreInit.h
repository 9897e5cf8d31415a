// Bringing the core's global services up and down.
//
// appInit, called once by the launcher before anything else runs, installs
// the file manager, the allocator and the output devices it is given, fixes
// the command line (or takes it from a "COMMAND=" file), starts the name
// table and the platform's early part, logs the program's identity, chooses
// and if need be creates the main and user ini files, creates the
// configuration cache, sets the language and the build label, starts the
// object system, the general memory stack and the platform's main part
// (which creates GSys), and finally creates the host-name lookup lock.
// Every failure on the way is fatal (through GError).
//
// appPreExit shuts the object system down at the end of a normal run;
// appExit, the last step of every run (also after a fatal error), logs the
// file statistics, ends the platform part, writes the changed ini files and
// deletes the configuration cache, and shuts the name table down.
#pragma once

#include "CoreTypes.h"

class FConfigCache;
class FFeedbackContext;
class FFileManager;
class FMalloc;
class FOutputDevice;
class FOutputDeviceError;

/*-----------------------------------------------------------------------------
    Globals set by appInit.
-----------------------------------------------------------------------------*/

enum
{
	ENGINE_VERSION = 3183,    // logged as "Version: 3183 (127.29)"
	ENGINE_PATCH_VERSION = 0, // "(This is ... patch version 3183.0)"
	INI_NAME_CHARS = 1024,    // GIni, GUserIni, "INI=", "USERINI=", "COMMAND="
	MOD_NAME_CHARS = 256,     // GModName
	BUILD_LABEL_CHARS = 256,  // GBuildLabel
	PACKAGE_NAME_CHARS = 64,  // GPackage
	DEFAULT_SCRIPT_PROFILING_STACK_DEPTH = 1000000,
};

// The program's package name as given to appInit ("Korrin").
extern TCHAR GPackage[PACKAGE_NAME_CHARS];
// The log file's name without ".log" when it differs from the package's
// (the command-line tools log to "zrc.log"); null for the package's name.
extern const TCHAR* GLogFileBaseName;
// "STRICT" given.
extern UBOOL GIsStrict;
// "SOAKING" given.
extern UBOOL GIsSoaking;
// 1 unless "SHIP" given.
extern UBOOL GShowBuildLabel;
// The value of "-MOD=" (empty without), the mod's folder "..\\<name>" and
// its description file "<folder>\\KORVOMOD.ini".
extern TCHAR GModName[MOD_NAME_CHARS];
extern TCHAR GModPath[MOD_NAME_CHARS + 8];
extern TCHAR GModDef[MOD_NAME_CHARS + 24];
// The main and user ini file names.
extern TCHAR GIni[INI_NAME_CHARS];
extern TCHAR GUserIni[INI_NAME_CHARS];
// "No Label", or "<abbreviation> Build <label>" from "Build.ini".
extern TCHAR GBuildLabel[BUILD_LABEL_CHARS];
// "PROFILINGSTACKDEPTH=", else DEFAULT_SCRIPT_PROFILING_STACK_DEPTH.
extern INT GMaxScriptProfilingStackDepth;
// Script calls count their cycles per function: "PROFILE" on the command
// line or the console's SCRIPTPROFILE. Off by default: the two clock readings
// per call cost more than a short function's body.
extern UBOOL GIsScriptProfiling;

// Counters the file statistics at exit report (nothing adds to them yet).
extern QWORD GFileManagerBytesRead;
extern FLOAT GFileManagerLoadingTime;
extern FLOAT GFileManagerSeekTime;
extern FLOAT GFileManagerMiscTime;

/*-----------------------------------------------------------------------------
    Start-up and shutdown.
-----------------------------------------------------------------------------*/

// The configuration cache factory appInit calls (FConfigCacheIni::Factory).
typedef FConfigCache* (*FConfigCacheFactory)();

// InPackage names the program (its ini "<package>.ini", its localisation
// file); InCmdLine is the joined command line; InMalloc, InLog, InError,
// InWarn and InFileManager become GMalloc, GLog, GError, GWarn and
// GFileManager. With RequireConfig, missing main and user ini files are
// created from "Default.ini" and "DefUser.ini" (a missing default is fatal).
// Runs once per process: a second call is a failed assertion.
void appInit(const TCHAR* InPackage, const TCHAR* InCmdLine, FMalloc* InMalloc, FOutputDevice* InLog,
             FOutputDeviceError* InError, FFeedbackContext* InWarn, FFileManager* InFileManager,
             FConfigCacheFactory ConfigFactory, UBOOL RequireConfig);
// The same with the allocator already in GMalloc (the C-heap allocator is
// installed when GMalloc is still the stand-by one).
void appInit(const TCHAR* InPackage, const TCHAR* InCmdLine, FOutputDevice* InLog, FOutputDeviceError* InError,
             FFeedbackContext* InWarn, FFileManager* InFileManager, FConfigCacheFactory ConfigFactory,
             UBOOL RequireConfig);
// End of a normal run: logs "Preparing to exit.", releases GMem and shuts
// the object system down.
void appPreExit();
// Last step of every run. After it no configuration, name or object service
// may be used; the log device stays usable.
void appExit();
