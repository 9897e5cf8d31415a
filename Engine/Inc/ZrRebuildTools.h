// The rebuild presets: named settings of the map rebuild, kept in the
// section "Rebuild Configs" of the editor's ini file. The light-map build
// reads two settings of the current preset (appRebuildLightMapSetting,
// appRebuildLightingFlags); before Init, and in the game, they read as the
// default preset's.
#pragma once

#include "Core.h"

struct FRebuildOptions
{
	FString Name;
	INT BuildSetting1;
	INT LightingFlags;
	INT BuildSetting2;
	INT BuildSetting3;
	INT LightMapSetting;
	INT BuildSetting4;
	INT BuildSetting5;
	INT BuildFlag;

	FRebuildOptions() : Name(TEXT("Default")) { Init(); }
	// The default settings (the name is kept).
	void Init();
};
ZR_DECLARE_RELOCATABLE(FRebuildOptions)

enum
{
	// Presets an ini may declare at most.
	REBUILD_MAX_CONFIGS = 1024,
};

class FRebuildTools
{
public:
	// Owned; null before Init and after Shutdown.
	FRebuildOptions* Current = nullptr;
	TArray<FRebuildOptions> Options;

	FRebuildTools() {}
	~FRebuildTools();
	FRebuildTools(const FRebuildTools&) = delete;
	FRebuildTools& operator=(const FRebuildTools&) = delete;

	// Builds the list from the ini: at most REBUILD_MAX_CONFIGS entries,
	// each of exactly six comma-separated parts.
	void Init();
	// Writes the list to the ini and frees Current.
	void Shutdown();
	// An unknown name keeps Current (with a warning).
	void SetCurrent(FString Name);
	FRebuildOptions* GetFromName(FString Name);
	INT GetIdxFromName(FString Name);
	// Null (with a warning) for a name holding a comma, which the stored
	// form could not keep apart.
	FRebuildOptions* Save(FString Name);
	void Delete(FString Name);
};

extern FRebuildTools GRebuildTools;

// The editor's ini file and its section.
#define REBUILD_INI_FILE TEXT("ZarnakEd.ini")
#define REBUILD_INI_SECTION TEXT("Rebuild Configs")

// The current preset's settings the light-map build reads (the default
// preset's without a current one).
INT appRebuildLightMapSetting();
INT appRebuildLightingFlags();
