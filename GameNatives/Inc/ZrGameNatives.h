// The module GameNatives: the content cache, whose classes belong to the
// package "Engine". Its registration, its member tables and the list of
// its script classes, which the content builder writes into Engine.q.
#pragma once

#include "ZrCacheManager.h"
#include "ZrCommandlet.h"
#include "ZrGameInfoActors.h"
#include "ZrNativePackage.h"
#include "ZrPlayInfo.h"
#include "ZrVAzar.h"

// X(Struct, OwnerClass), referenced structs first.
#define ZR_GAMENATIVES_STRUCT_TABLES(X)                                                                                \
	X(FStandard, UCacheManager)                                                                                        \
	X(FMapRecord, UCacheManager)                                                                                       \
	X(FGameRecord, UCacheManager)                                                                                      \
	X(FMutatorRecord, UCacheManager)                                                                                   \
	X(FWeaponRecord, UCacheManager)                                                                                    \
	X(FVehicleRecord, UCacheManager)                                                                                   \
	X(FCrosshairRecord, UCacheManager)                                                                                 \
	X(FAnnouncerRecord, UCacheManager)                                                                                 \
	X(FPlayInfoData, UPlayInfo)

// X(Class, SuperClass), super classes first.
#define ZR_GAMENATIVES_SCRIPT_CLASSES(X)                                                                               \
	X(UCacheManager, UObject)                                                                                          \
	X(UExportCacheCommandlet, UCommandlet)                                                                             \
	X(UPlayInfo, UObject)                                                                                              \
	X(AGameStats, AInfo)                                                                                               \
	X(AxPickUpBase, AActor)                                                                                            \
	X(AFileLog, AInfo)

// The module's classes and lookups, under the package "Engine"; the game
// package "VAzar" is the module's second (appVAzarPackageInfo, ZrVAzar.h).
const FNativePackageInfo& appGameNativesPackageInfo();
// Registers the module's classes of both packages (each once) and its exit
// step.
void RegisterGameNativesClasses();
// The tables of the classes and structs above, structs first.
const FMemberTableInfo* appGameNativesMemberTables(INT& Count);
// The cache Engine asks (FContentCache), answered from the class default
// object; registered with the module's classes.
FContentCache& appCacheManagerContent();

// The tool "exportcache": writes the cache lines of the maps and packages
// named on its command line ("-a"/"-Append", "-y"/"-Yes", "-v"/"-Verbose",
// "-nocreate", "-Verify", an output ".qcl" file). It runs without a game
// engine; with one running it refuses (its exit request would end the game).
class UExportCacheCommandlet : public UCommandlet
{
	DECLARE_CLASS(UExportCacheCommandlet, UCommandlet, CLASS_Transient, Engine)

public:
	UExportCacheCommandlet() {}
	void StaticConstructor();
	INT Main(const TCHAR* Parms) override;
};
