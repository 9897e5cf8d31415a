// The module GameNatives: the content cache, whose classes belong to the
// package "Engine". Its registration, its member tables and the list of
// its script classes, which the content builder writes into Engine.q.
#pragma once

#include "ZrCacheManager.h"
#include "ZrNativePackage.h"

// X(Struct, OwnerClass), referenced structs first.
#define ZR_GAMENATIVES_STRUCT_TABLES(X)                                                                                \
	X(FStandard, UCacheManager)                                                                                        \
	X(FMapRecord, UCacheManager)                                                                                       \
	X(FGameRecord, UCacheManager)                                                                                      \
	X(FMutatorRecord, UCacheManager)                                                                                   \
	X(FWeaponRecord, UCacheManager)                                                                                    \
	X(FVehicleRecord, UCacheManager)                                                                                   \
	X(FCrosshairRecord, UCacheManager)                                                                                 \
	X(FAnnouncerRecord, UCacheManager)

// X(Class, SuperClass), super classes first.
#define ZR_GAMENATIVES_SCRIPT_CLASSES(X) X(UCacheManager, UObject)

// The module's classes and lookups, under the package "Engine".
const FNativePackageInfo& appGameNativesPackageInfo();
// Registers the module's classes (each once) and its exit step.
void RegisterGameNativesClasses();
// The tables of the classes and structs above, structs first.
const FMemberTableInfo* appGameNativesMemberTables(INT& Count);
