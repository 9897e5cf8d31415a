// What a package's native code offers the registration: its classes (by
// native name) and its native lookup functions. Each module with native
// classes publishes one FNativePackageInfo; the program's catalogue of
// native classes names every class of every package in registration order
// and takes the linked ones from these tables.
#pragma once

#include "CoreTypes.h"
#include "ZrScriptCore.h"

class UClass;

struct FNativeClassInfo
{
	const TCHAR* NameCPP;      // "UEngine"
	UClass* (*StaticClass)(); // registers the class on first call
	UClass** Slot;             // the class pointer the registration fills
};

struct FNativeLookupInfo
{
	const TCHAR* Name; // "FindEngineAActorNative"
	FNativeLookupFunc Func;
};

struct FNativePackageInfo
{
	const TCHAR* Package; // "Engine"
	const FNativeClassInfo* Classes;
	INT NumClasses;
	const FNativeLookupInfo* Lookups;
	INT NumLookups;

	// The entry of a class or lookup function by name, or null.
	const FNativeClassInfo* FindClass(const TCHAR* NameCPP) const;
	const FNativeLookupInfo* FindLookup(const TCHAR* Name) const;
};
