// The system object: the platform's configuration (directories for saved
// games, the download cache, cache records, music and speech, the cached
// files' extension and lifetime, the package search paths and the list of
// log event names to suppress), and a few console commands.
//
// There is one instance, GSys, created during the platform's start-up
// (appPlatformInit, through GPlatformCreateSystemHook) and rooted until the
// object system shuts down. Its settings come from section "Core.System" of
// the main ini file.
#pragma once

#include "ZrSubsystem.h"
#include "ZrString.h"
#include "ZrTemplate.h"

class FOutputDevice;

class USystem : public USubsystem
{
	DECLARE_CLASS(USystem, USubsystem, CLASS_Config, Core)

public:
	// Configuration, section "Core.System" of the main ini. Nothing is
	// compiled in: every value starts as 0 or empty.
	INT PurgeCacheDays;            // age in days beyond which cached downloads go; 0 never
	FStringNoInit SavePath;        // saved games
	FStringNoInit CachePath;       // the download cache
	FStringNoInit CacheExt;        // extension of cached downloads
	FStringNoInit CacheRecordPath; // cache-record files
	FStringNoInit MusicPath;
	FStringNoInit SpeechPath;
	TArrayNoInit<FString> Paths;  // package search patterns, in ini order
	TArrayNoInit<FName> Suppress; // log event names to drop

	USystem() {}
	// Declares the configuration properties above.
	void StaticConstructor();

	// MEMSTAT, EXIT, APP, RELAUNCH <address> [options], DEBUG CRASH/GPF/
	// RECURSE/EATMEM (the DEBUG commands only where GAllowDebugCrashCommands
	// is set). True when the command was handled.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	void Destroy() override;

	// Reads the settings from section "Core.System" of an ini file (null:
	// the main ini) through the per-class configuration (LoadConfig):
	// every value is replaced, missing keys leave it empty, and the lists
	// take every "Paths" and "Suppress" line in file order. An empty
	// suppressed name, and one too long for the name table, are left out.
	// Without GConfig nothing is read.
	void LoadSystemConfigNative(const TCHAR* Filename = nullptr);
	// Sets the "suppressed" flag on the name-table entry of every name in
	// Suppress, so the output devices drop lines with that event name.
	void ApplySuppression() const;
	// Copies the search settings into GPackageSearchPaths.
	void PublishPackageSearchPaths() const;
};

// The system object; null until appPlatformInit creates it and again once
// the object system has destroyed it.
extern USystem* GSys;

// Allows DEBUG CRASH, GPF, RECURSE and EATMEM, which end the program on
// purpose. Set in developer builds; a release build leaves it clear, and the
// local console may set it. Anything else (a remote administrator, script)
// must not.
extern UBOOL GAllowDebugCrashCommands;

// Creates GSys in the transient package, loads its settings, roots it,
// applies its suppression list, publishes its search paths and sets
// GSysCreated. Installed as GPlatformCreateSystemHook by appInit. Does
// nothing when GSys exists.
void appCreateSystem();
