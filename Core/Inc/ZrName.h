// Names: interned, case-insensitive identifiers. An FName is a 32-bit index
// into one global table of entries; two names are equal exactly when their
// indices are. The first indices are reserved for hard-coded names that
// native code uses through the enumeration EName.
//
// Added names may be deleted again by garbage collection when nothing
// refers to them (DeleteEntry); names that only native code keeps must be
// hard-coded or made with FNAME_FindOrAddNative. A deleted index is reused
// by the next added name. Game thread only: the table has no lock.
#pragma once

#include "CoreTypes.h"
#include "ZrObjFlags.h"
#include "ZrTemplate.h"

class FOutputDevice;
class FArchive;

/*-----------------------------------------------------------------------------
    Hard-coded names.
-----------------------------------------------------------------------------*/

// The hard-coded indices. Each enumerator is NAME_ and the name's text; the
// list is ZrNames.inl.
enum EName : INT
{
#define REGISTER_NAME(Num, Text) NAME_##Text = Num,
#include "ZrNames.inl"
};

// The first index that is not reserved for a hard-coded name.
enum
{
	MAX_HARDCODED_NAME_INDEX = 928,
	// How many hard-coded names there are.
	HARDCODED_NAME_COUNT = 330,
};

// Entry flags are bits of the shared object-flag set (ZrObjFlags.h):
// RF_Native (never deleted), RF_KeywordName (a script keyword or built-in
// type), RF_Suppress (log lines under this event name are dropped) and
// RF_Unreached (garbage collection's mark).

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
// Besides its chain in the 4096 bins (HashNext), a table entry keeps the
// text's full hash and a chain in the lookup index, whose bins grow with the
// table, so that a lookup compares hashes first and walks short chains
// however many names there are.
struct FNameEntry
{
	INT Index = -1;
	DWORD Flags = 0;
	FNameEntry* HashNext = nullptr;
	FNameEntry* LookupNext = nullptr;
	DWORD Hash = 0;
	TCHAR Name[NAME_SIZE] = {};

	FNameEntry() = default;
	const TCHAR* operator*() const { return Name; }
};

// Allocates an entry of exactly the text's size (tag "NameEntry").
FNameEntry* AllocateNameEntry(const TCHAR* Name, INT Index, DWORD Flags, FNameEntry* HashNext);

// One element of a package's name table: the text in the string form, then
// the flags. Loading fills an entry constructed empty (room for NAME_SIZE
// characters): the text is cut to NAME_SIZE - 1 characters and a damaged
// entry sets the archive's error flag and leaves an empty text. Archives of
// version 63 and below hold the text as zero-terminated bytes; they can only
// be read. Saving writes the whole text and leaves the entry unchanged.
FArchive& operator<<(FArchive& Ar, FNameEntry& E);

/*-----------------------------------------------------------------------------
    FName.
-----------------------------------------------------------------------------*/

class FName
{
public:
	FName() : Index(NAME_None) {}
	// Leaves the index as it is: object members whose memory holds loaded
	// or default values before the constructor runs.
	explicit FName(ENoInit) {}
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
	// Removes a name that is not native and frees its index for reuse (the
	// next added name takes the most recently freed index).
	static void DeleteEntry(INT i);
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
	// The head of a hash bin's chain (most recently added first), null for
	// an empty bin or one out of range.
	static FNameEntry* GetHashHead(INT Bin) { return Bin >= 0 && Bin < HASH_COUNT ? NameHash[Bin] : nullptr; }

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
	// The lookup index: a power-of-two count of bins by full hash, grown to
	// at least one bin per name.
	static TArray<FNameEntry*> LookupBins;
	static INT LookupCount;
	static void LookupAdd(FNameEntry* Entry);
	static void LookupRemove(FNameEntry* Entry);
};

inline DWORD GetTypeHash(const FName N)
{
	return static_cast<DWORD>(N.GetIndex());
}
