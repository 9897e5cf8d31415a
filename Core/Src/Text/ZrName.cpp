// The name table: hard-coded names, lookup and adding from text.
#include "ZrName.h"
#include "ZrMalloc.h"
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrMap.h"
#include "ZrOutputDevice.h"
#include "ZrString.h"

// Entries by name index; a null slot is a reserved or deleted index.
TArray<FNameEntry*> FName::Names;
// Indices given back by DeleteEntry, which the constructor hands out again before it grows Names.
TArray<INT> FName::Available;
// Fixed bins chained through HashNext. Every entry also sits in LookupBins, chained through
// LookupNext, so adding or deleting must update both.
FNameEntry* FName::NameHash[FName::HASH_COUNT];
UBOOL FName::Initialized = 0;
TArray<FNameEntry*> FName::LookupBins;
// The number of entries in LookupBins; it decides when the bins double.
INT FName::LookupCount = 0;

namespace
{
struct FHardcodedName
{
	INT Index;
	const TCHAR* Text;
};

// Every hard-coded name, by index.
const FHardcodedName HardcodedNames[] = {
#define REGISTER_NAME(Num, Text) {Num, TEXT(#Text)},
#include "ZrNames.inl"
};
static_assert(ARRAY_COUNT(HardcodedNames) == HARDCODED_NAME_COUNT, "the hard-coded name list changed size");

// Keyword names among the hard-coded ones.
UBOOL IsKeywordIndex(INT Index)
{
	// StaticInit gives these indices RF_KeywordName, so the ranges must follow any renumbering of
	// the list.
	return Index == 0 || (Index >= 80 && Index <= 95) || (Index >= 102 && Index <= 107) || Index == 117 ||
	       (Index >= 119 && Index <= 122) || (Index >= 600 && Index <= 732) || Index == 849 || Index == 850;
}
} // namespace

// The bin is the map containers' string hash (a-z folded, each character
// fed low byte then high byte through the CRC table) cut to the bin count.
INT FName::HashText(const TCHAR* Text)
{
	// The mask works as a modulo only while HASH_COUNT is a power of two.
	return static_cast<INT>(appStrihash(Text) & (HASH_COUNT - 1));
}

FNameEntry* AllocateNameEntry(const TCHAR* Name, INT Index, DWORD Flags, FNameEntry* HashNext)
{
	guard(AllocateNameEntry);
	const INT Len = appStrlen(Name);
	// The block ends right after the text: "None" takes the header plus five characters. An entry
	// must therefore not be copied as a whole struct or given a longer text in place.
	const SIZE_T Size = offsetof(FNameEntry, Name) + (static_cast<SIZE_T>(Len) + 1) * sizeof(TCHAR);
	FNameEntry* Entry = static_cast<FNameEntry*>(appMalloc(Size, TEXT("NameEntry")));
	if (!Entry)
		appOutOfMemory(Size, TEXT("NameEntry"));
	Entry->Index = Index;
	Entry->Flags = Flags;
	Entry->HashNext = HashNext;
	Entry->LookupNext = nullptr;
	// Keeping the full hash lets LookupAdd deal entries out again without rehashing their text.
	Entry->Hash = appStrihash(Name);
	appMemcpy(Entry->Name, Name, (static_cast<SIZE_T>(Len) + 1) * sizeof(TCHAR));
	return Entry;
	unguard;
}

/*-----------------------------------------------------------------------------
    The lookup index.
-----------------------------------------------------------------------------*/

void FName::LookupAdd(FNameEntry* Entry)
{
	guard(FName::LookupAdd);
	// Growing at one entry per bin on average keeps the chains short: with 4096 bins, the 4097th
	// entry causes the doubling.
	if (LookupCount >= LookupBins.Num())
	{
		// Double the bins (4096 at first) and deal the entries out again.
		const INT NewNum = LookupBins.Num() ? LookupBins.Num() * 2 : HASH_COUNT;
		// The copy keeps the old chain heads reachable while LookupBins is emptied and zeroed.
		const TArray<FNameEntry*> Old = LookupBins;
		LookupBins.Empty(NewNum);
		LookupBins.AddZeroed(NewNum);
		for (INT i = 0; i < Old.Num(); i++)
			for (FNameEntry* E = Old(i); E;)
			{
				// Read the link first, because relinking the entry overwrites it.
				FNameEntry* Next = E->LookupNext;
				// One more hash bit now counts: hash 0x1005 was in bin 5 of 4096 and moves to bin
				// 0x1005 of 8192.
				FNameEntry*& Head = LookupBins(INT(E->Hash & DWORD(NewNum - 1)));
				E->LookupNext = Head;
				Head = E;
				E = Next;
			}
	}
	FNameEntry*& Head = LookupBins(INT(Entry->Hash & DWORD(LookupBins.Num() - 1)));
	Entry->LookupNext = Head;
	Head = Entry;
	LookupCount++;
	unguard;
}

void FName::LookupRemove(FNameEntry* Entry)
{
	guard(FName::LookupRemove);
	if (!LookupBins.Num())
		return;
	// Link points at the pointer that leads to the entry, so unlinking the head of a chain needs
	// no special case.
	FNameEntry** Link = &LookupBins(INT(Entry->Hash & DWORD(LookupBins.Num() - 1)));
	while (*Link && *Link != Entry)
		Link = &(*Link)->LookupNext;
	if (*Link)
	{
		*Link = Entry->LookupNext;
		LookupCount--;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Start-up and shutdown.
-----------------------------------------------------------------------------*/

void FName::Hardcode(FNameEntry* AutoName)
{
	// Takes over an entry whose Name and Index are set and links it into both hash indexes and its
	// fixed slot in Names.
	guard(FName::Hardcode);
	AutoName->Hash = appStrihash(AutoName->Name);
	const INT Bin = static_cast<INT>(AutoName->Hash & (HASH_COUNT - 1));
	AutoName->HashNext = NameHash[Bin];
	NameHash[Bin] = AutoName;
	// Indices may come with gaps. With 4 slots, index 10 adds 7, and the new slots are nulled so
	// that gaps read as free.
	if (AutoName->Index >= Names.Num())
	{
		const INT First = Names.Add(AutoName->Index + 1 - Names.Num());
		for (INT i = First; i < Names.Num(); i++)
			Names(i) = nullptr;
	}
	if (Names(AutoName->Index))
		GError->Logf(TEXT("Hardcoded name %i was duplicated"), AutoName->Index);
	Names(AutoName->Index) = AutoName;
	LookupAdd(AutoName);
	unguard;
}

void FName::StaticInit()
{
	guard(FName::StaticInit);
	// A second call is allowed only after StaticExit has cleared the flag.
	check(!Initialized);
	Initialized = 1;
	for (INT i = 0; i < HASH_COUNT; i++)
		NameHash[i] = nullptr;
	for (const FHardcodedName& H : HardcodedNames)
	{
		// RF_Native keeps these entries from being removed, since DeleteEntry checks for it.
		const DWORD Flags = RF_Native | (IsKeywordIndex(H.Index) ? DWORD(RF_KeywordName) : DWORD(0));
		Hardcode(AllocateNameEntry(H.Text, H.Index, Flags, nullptr));
	}
	// Every reserved index is a slot, free or not: added names start above.
	if (Names.Num() < MAX_HARDCODED_NAME_INDEX)
	{
		const INT First = Names.Add(MAX_HARDCODED_NAME_INDEX - Names.Num());
		for (INT i = First; i < Names.Num(); i++)
			Names(i) = nullptr;
	}
	// Comparing within a bin is enough, because texts equal apart from case have the same hash.
	for (INT i = 0; i < HASH_COUNT; i++)
		for (FNameEntry* A = NameHash[i]; A; A = A->HashNext)
			for (FNameEntry* B = A->HashNext; B; B = B->HashNext)
				if (appStricmp(A->Name, B->Name) == 0)
					GError->Logf(TEXT("Name '%s' was duplicated"), static_cast<const TCHAR*>(A->Name));
	GLog->Log(NAME_Init, TEXT("Name subsystem initialized"));
	unguard;
}

void FName::StaticExit()
{
	guard(FName::StaticExit);
	check(Initialized);
	// Names owns the entries, so each is freed once here. The NameHash heads are not touched;
	// StaticInit nulls them before the next use.
	for (INT i = 0; i < Names.Num(); i++)
		if (Names(i))
			appFree(Names(i));
	Names.Empty();
	Available.Empty();
	LookupBins.Empty();
	LookupCount = 0;
	Initialized = 0;
	GLog->Log(NAME_Exit, TEXT("Name subsystem shut down"));
	unguard;
}

void FName::DisplayHash(FOutputDevice& Ar)
{
	guard(FName::DisplayHash);
	INT UsedBins = 0, NameCount = 0;
	for (INT i = 0; i < HASH_COUNT; i++)
	{
		if (NameHash[i])
			UsedBins++;
		for (FNameEntry* E = NameHash[i]; E; E = E->HashNext)
			NameCount++;
	}
	Ar.Logf(TEXT("Hash: %i names, %i/%i hash bins"), NameCount, UsedBins, INT(HASH_COUNT));
	unguard;
}

void FName::DeleteEntry(INT i)
{
	guard(FName::DeleteEntry);
	// The index must hold an entry, and that entry must not be native.
	check(i >= 0 && i < Names.Num() && Names(i));
	FNameEntry* Entry = Names(i);
	check(!(Entry->Flags & RF_Native));
	FNameEntry** Link = &NameHash[HashText(Entry->Name)];
	while (*Link && *Link != Entry)
		Link = &(*Link)->HashNext;
	if (!*Link)
		GError->Logf(TEXT("Unhashed name '%s'"), static_cast<const TCHAR*>(Entry->Name));
	*Link = Entry->HashNext;
	LookupRemove(Entry);
	appFree(Entry);
	Names(i) = nullptr;
	// The index will be reused, so an FName still holding it would then show a different name.
	Available.AddItem(i);
	unguard;
}

/*-----------------------------------------------------------------------------
    Lookup.
-----------------------------------------------------------------------------*/

FName::FName(const TCHAR* Name, EFindName FindType)
{
	guard(FName::FName);
	check(Name);
	if (!Initialized)
		GError->Logf(TEXT("FName constructed before FName::StaticInit"));
	// Set first, so that an empty text and a failed FNAME_FindOnly both yield NAME_None.
	Index = NAME_None;
	if (!*Name)
		return;
	// The lookup index finds the same entry the bin's chain would: texts
	// that are equal apart from a-z case share their hash.
	const DWORD Hash = appStrihash(Name);
	const INT Bin = static_cast<INT>(Hash & (HASH_COUNT - 1));
	FNameEntry* const* Bins = LookupBins.GetData();
	const DWORD Mask = DWORD(LookupBins.Num() - 1);
	// With no bins the mask would be all ones, so the bin count is tested before indexing.
	for (FNameEntry* E = LookupBins.Num() ? Bins[Hash & Mask] : nullptr; E; E = E->LookupNext)
	{
		if (E->Hash == Hash && appStricmp(Name, E->Name) == 0)
		{
			// The existing entry keeps its spelling: asking for "ACTOR" when "Actor" exists yields
			// "Actor".
			Index = E->Index;
			if (FindType == FNAME_FindOrAddNative)
				E->Flags |= RF_Native;
			return;
		}
	}
	if (FindType == FNAME_FindOnly)
		return;
	if (Available.Num())
		Index = Available.Pop();
	else
		Index = Names.Add();
	// The old bin head is passed as HashNext before the new entry replaces it as head.
	Names(Index) = NameHash[Bin] = AllocateNameEntry(Name, Index, 0, NameHash[Bin]);
	LookupAdd(Names(Index));
	if (FindType == FNAME_FindOrAddNative)
		Names(Index)->Flags |= RF_Native;
	unguard;
}

const TCHAR* FName::operator*() const
{
	if (!Initialized)
		return TEXT("Uninitialized");
	const FNameEntry* E = GetEntry(Index);
	return E ? E->Name : TEXT("None");
}

UBOOL FName::IsValid() const
{
	return Initialized && GetEntry(Index) != nullptr;
}

DWORD FName::GetFlags() const
{
	const FNameEntry* E = Initialized ? GetEntry(Index) : nullptr;
	return E ? E->Flags : 0;
}

void FName::SetFlags(DWORD Set) const
{
	if (FNameEntry* E = Initialized ? GetEntry(Index) : nullptr)
		E->Flags |= Set;
}

void FName::ClearFlags(DWORD Clear) const
{
	if (FNameEntry* E = Initialized ? GetEntry(Index) : nullptr)
		E->Flags &= ~Clear;
}

const TCHAR* FName::SafeString(EName Event)
{
	// Unlike operator*, an index without an entry also gives "Uninitialized" here.
	const FNameEntry* E = Initialized ? GetEntry(Event) : nullptr;
	return E ? E->Name : TEXT("Uninitialized");
}

UBOOL FName::IsSuppressed(EName Event)
{
	const FNameEntry* E = Initialized ? GetEntry(Event) : nullptr;
	return E && (E->Flags & RF_Suppress);
}

EName FName::FindHardcoded(const TCHAR* Text)
{
	// Scans the static list instead of the name table, so it also works before StaticInit.
	// NAME_None means either no match or the name at that index.
	if (Text && *Text)
		for (const FHardcodedName& H : HardcodedNames)
			if (appStricmp(Text, H.Text) == 0)
				return static_cast<EName>(H.Index);
	return NAME_None;
}

/*-----------------------------------------------------------------------------
    Package name-table entries.
-----------------------------------------------------------------------------*/

namespace
{
// The last package version whose name tables hold zero-terminated bytes.
constexpr INT VER_LAST_BYTE_NAMES = 63;
// An old-form text longer than this is damaged data, not a name.
constexpr INT MAX_OLD_NAME_BYTES = 1024;
} // namespace

// Loading can write up to NAME_SIZE characters, so E needs a full-size Name array; an entry cut to
// its text by AllocateNameEntry may be too short.
FArchive& operator<<(FArchive& Ar, FNameEntry& E)
{
	guard(FNameEntry <<);
	if (Ar.Ver() <= VER_LAST_BYTE_NAMES)
	{
		check(Ar.IsLoading());
		INT Len = 0;
		for (INT Read = 0;; Read++)
		{
			// Without a terminator in the first MAX_OLD_NAME_BYTES bytes the archive is put in
			// error, which ends the loop on damaged data.
			if (Read >= MAX_OLD_NAME_BYTES)
			{
				Ar.SetError(1);
				break;
			}
			BYTE B = 0;
			Ar.Serialize(&B, 1);
			if (B == 0 || Ar.IsError())
				break;
			// Characters beyond the limit are read but dropped, so the archive still stands at the
			// flags afterwards.
			if (Len < NAME_SIZE - 1)
				E.Name[Len++] = B;
		}
		E.Name[Len] = 0;
		Ar << E.Flags;
	}
	else if (Ar.IsLoading())
	{
		FString Text;
		Ar << Text;
		INT Len = 0;
		if (!Ar.IsError())
			for (const TCHAR* S = *Text; *S && Len < NAME_SIZE - 1; S++)
				E.Name[Len++] = *S;
		E.Name[Len] = 0;
		Ar << E.Flags;
	}
	else
	{
		FString Text(E.Name);
		// Text then flags, the same order in which the loading branch reads them.
		Ar << Text << E.Flags;
	}
	// A failed load leaves an empty name without flags instead of partly read data.
	if (Ar.IsLoading() && Ar.IsError())
	{
		E.Name[0] = 0;
		E.Flags = 0;
	}
	return Ar;
	unguard;
}
