// Small native actors of the package "Engine" that the game's script uses:
// the game statistics' map query, the pickup base's navigation marker and
// the file log that script writes its own text files with.
#pragma once

#include "Engine.h"

// The game statistics actor: names the map file.
class AGameStats : public AInfo
{
	DECLARE_CLASS(AGameStats, AInfo, CLASS_Config, Engine)

public:
	AGameStats() {}
	void execGetMapFileName(FFrame& Stack, void* Result);
};

#define ZR_AXPICKUPBASE_MEMBERS(M) M(OBJECT, AInventorySpot*, MyMarker, 1, 0, "InventorySpot")

// A pickup base: marks itself for the bots with an inventory spot when
// paths are built.
class AxPickUpBase : public AActor
{
	DECLARE_CLASS(AxPickUpBase, AActor, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_AXPICKUPBASE_MEMBERS)

	AxPickUpBase() {}
	// True when a marker was attempted (even when its spawn failed), false
	// for anything but a scout.
	INT AddMyMarker(AActor* S) override;
	void ClearMarker() override;
	// The actor checks, then: nothing within 8 units below is floating.
	void CheckForErrors() override;
};
ZR_MEMBER_TABLE(AxPickUpBase, ZR_AXPICKUPBASE_MEMBERS, ZR_NO_EVENTS)

// LoggedBytes counts what the open log holds, LogCapped is set once the
// log reached its size limit and has warned.
#define ZR_AFILELOG_MEMBERS(M)                                                                                         \
	M(POINTER, FArchive*, LogWriter, 1, CPF_Native | CPF_Transient, "")                                                \
	M(STR, FStringNoInit, LogPath, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, TempPath, 1, 0, "")                                                                          \
	M(INT, INT, LoggedBytes, 1, CPF_Native | CPF_Transient, "")                                                        \
	M(INT, INT, LogCapped, 1, CPF_Native | CPF_Transient, "")

enum
{
	// The most bytes one user log holds; later lines are dropped.
	FILELOG_MAX_BYTES = 16 << 20,
	// The longest log name (after its characters are made safe).
	FILELOG_MAX_NAME = 200,
};

class AFileLog : public AInfo
{
	DECLARE_CLASS(AFileLog, AInfo, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_AFILELOG_MEMBERS)

	AFileLog() {}
	void Destroy() override;

	// What the natives do.
	void OpenLog(FString Name, FString Extension, UBOOL bReplace);
	void WriteLine(const FString& Text);
	// Closes the open log and gives the file its name.
	void FinishLog();
	// The name a log file gets for a script's name.
	static FString SafeLogName(const FString& Name);

	void execOpenLog(FFrame& Stack, void* Result);
	void execCloseLog(FFrame& Stack, void* Result);
	void execLogf(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(AFileLog, ZR_AFILELOG_MEMBERS, ZR_NO_EVENTS)

void* appFindEngineGameStatsNative(const TCHAR* Name);
void* appFindEngineFileLogNative(const TCHAR* Name);
