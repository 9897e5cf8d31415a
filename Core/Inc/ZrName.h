// Names: interned, case-insensitive identifiers. An FName is a 32-bit index
// into one global table of entries; two names are equal exactly when their
// indices are. The first indices are reserved for hard-coded names that
// native code uses through the enumeration EName.
//
// This is the table's early form: the hard-coded names that the log and
// error devices use (the event names and a few others), lookup and adding
// from text, the suppression flag of the log. Garbage collection of names
// and the package name-table form come with the object system; they extend
// FNameEntry and the tables here.
#pragma once

#include "CoreTypes.h"
#include "ZrTemplate.h"

class FOutputDevice;

/*-----------------------------------------------------------------------------
    Hard-coded names.
-----------------------------------------------------------------------------*/

// The hard-coded indices. Each enumerator is NAME_ and the name's text.
enum EName : INT
{
	NAME_None = 0,

	// Packages.
	NAME_Core = 20,
	NAME_Engine = 21,

	// Ini file kinds.
	NAME_System = 744,
	NAME_User = 745,

	// Log event names.
	NAME_Log = 760,
	NAME_Critical = 761,
	NAME_Init = 762,
	NAME_Exit = 763,
	NAME_Cmd = 764,
	NAME_Play = 765,
	NAME_Console = 766,
	NAME_Warning = 767,
	NAME_ExecWarning = 768,
	NAME_ScriptWarning = 769,
	NAME_ScriptLog = 770,
	NAME_Dev = 771,
	NAME_DevNet = 772,
	NAME_DevPath = 773,
	NAME_DevNetTraffic = 774,
	NAME_DevAudio = 775,
	NAME_DevLoad = 776,
	NAME_DevSave = 777,
	NAME_DevGarbage = 778,
	NAME_DevKill = 779,
	NAME_DevReplace = 780,
	NAME_DevMusic = 781,
	NAME_DevSound = 782,
	NAME_DevCompile = 783,
	NAME_DevBind = 784,
	NAME_Localization = 785,
	NAME_Compatibility = 786,
	NAME_NetComeGo = 787,
	NAME_Title = 788,
	NAME_Error = 789,
	NAME_Heading = 790,
	NAME_SubHeading = 791,
	NAME_FriendlyError = 792,
	NAME_Progress = 793,
	NAME_UserPrompt = 794,
};

// The first index that is not reserved for a hard-coded name.
enum
{
	MAX_HARDCODED_NAME_INDEX = 928
};

// Entry flags (bits of the shared object-flag set).
enum : DWORD
{
	RF_Unreached = 0x00000002,   // garbage collection's mark
	RF_KeywordName = 0x00000400, // a script keyword or built-in type
	RF_Suppress = 0x00001000,    // log lines under this event name are dropped
	RF_Native = 0x04000000,      // never deleted
};

// How a name is built from text.
enum EFindName : INT
{
	FNAME_FindOnly = 0,        // find; NAME_None when absent, nothing added
	FNAME_FindOrAdd = 1,       // find; add with flags 0 when absent
	FNAME_FindOrAddNative = 2, // as FindOrAdd, then mark the entry native
};

/*-----------------------------------------------------------------------------
    FNameEntry.
-----------------------------------------------------------------------------*/

enum
{
	NAME_SIZE = 64
};

// One entry of the table. Entries made by AllocateNameEntry are allocated to
// exactly their text; only Name's first Len + 1 characters exist then.
struct FNameEntry
{
	INT Index = -1;
	DWORD Flags = 0;
	FNameEntry* HashNext = nullptr;
	TCHAR Name[NAME_SIZE] = {};

	FNameEntry() = default;
	const TCHAR* operator*() const { return Name; }
};

// Allocates an entry of exactly the text's size (tag "NameEntry").
FNameEntry* AllocateNameEntry(const TCHAR* Name, INT Index, DWORD Flags, FNameEntry* HashNext);

/*-----------------------------------------------------------------------------
    FName.
-----------------------------------------------------------------------------*/

class FName
{
public:
	FName() : Index(NAME_None) {}
	FName(EName N) : Index(N) {}
	// The name of a text (case-insensitive). A null text is a failed
	// assertion; before StaticInit any text is a fatal error.
	FName(const TCHAR* Name, EFindName FindType = FNAME_FindOrAdd);

	// The text; "None" for NAME_None and for an index the table does not
	// hold, "Uninitialized" before StaticInit.
	const TCHAR* operator*() const;
	INT GetIndex() const { return Index; }
	DWORD GetFlags() const;
	void SetFlags(DWORD Set) const;
	void ClearFlags(DWORD Clear) const;
	UBOOL IsValid() const;

	UBOOL operator==(const FName& Other) const { return Index == Other.Index; }
	UBOOL operator!=(const FName& Other) const { return Index != Other.Index; }
	UBOOL operator==(EName Other) const { return Index == Other; }
	UBOOL operator!=(EName Other) const { return Index != Other; }

	// Table access.
	static void StaticInit();
	static void StaticExit();
	static void Hardcode(FNameEntry* AutoName);
	static void DisplayHash(FOutputDevice& Ar);
	static UBOOL GetInitialized() { return Initialized; }
	static INT GetMaxNames() { return Names.Num(); }
	// The entry at Index, or null for a free or out-of-range index.
	static FNameEntry* GetEntry(INT i) { return i >= 0 && i < Names.Num() ? Names(i) : nullptr; }
	// The text of an event name as the log writes it: the entry's text, or
	// "Uninitialized" before StaticInit or for an index the table does not hold.
	static const TCHAR* SafeString(EName Event);
	// True when lines under Event are to be dropped (RF_Suppress).
	static UBOOL IsSuppressed(EName Event);
	// The hard-coded name whose text is Text (case-insensitive), NAME_None
	// when there is none; works before StaticInit.
	static EName FindHardcoded(const TCHAR* Text);
	// The bin of a text in NameHash.
	static INT HashText(const TCHAR* Text);

	enum
	{
		HASH_COUNT = 4096
	};

private:
	INT Index;

	static TArray<FNameEntry*> Names;
	static TArray<INT> Available;
	static FNameEntry* NameHash[HASH_COUNT];
	static UBOOL Initialized;
};

inline DWORD GetTypeHash(const FName N)
{
	return static_cast<DWORD>(N.GetIndex());
}
