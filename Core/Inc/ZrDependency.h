// FDependency: one script dependency of a class.
//
// A class's compiled script records, for every class it depends on, that
// class (a UClass), whether the dependency is deep, and the checksum of
// that class's script text when the dependent was compiled. Stored in that
// order: an object reference, then two 32-bit values.
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrArraySerialize.h"

class UObject;

enum
{
	// One object reference (one byte at least) and two 32-bit values.
	ARCHIVE_MIN_SIZE_FDependency = 1 + 4 + 4,
};

struct FDependency
{
	// The class depended on (a UClass).
	UObject* Class;
	// Non-zero when the dependency is deep.
	UBOOL Deep;
	// appStrCrc of the class's script text; 0 when it has none.
	DWORD ScriptTextCRC;

	// An empty record: no class, flag and checksum zero.
	FDependency() : Class(nullptr), Deep(0), ScriptTextCRC(0) {}
	FDependency(UObject* InClass, UBOOL InDeep, DWORD InScriptTextCRC)
	    : Class(InClass), Deep(InDeep), ScriptTextCRC(InScriptTextCRC)
	{
	}

	friend FArchive& operator<<(FArchive& Ar, FDependency& D) { return Ar << D.Class << D.Deep << D.ScriptTextCRC; }
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FDependency, ARCHIVE_MIN_SIZE_FDependency)
