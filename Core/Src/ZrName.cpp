// The name table: hard-coded names, lookup and adding from text.
#include "ZrName.h"
#include "FMalloc.h"
#include "ZrChar.h"
#include "ZrOutputDevice.h"

// Maps each name text to a small index, so that an FName needs only that number. Names finds the
// entry for an index, while NameHash chains the same entries by a hash that ignores ASCII case,
// for finding them by text. StaticInit must run first: it enters the hard-coded names at their
// fixed indexes and reserves the rest of that range. After that the constructor finds or adds
// names, and StaticExit frees the entries through Names.
TArray<FNameEntry*> FName::Names;
TArray<INT> FName::Available;
FNameEntry* FName::NameHash[FName::HASH_COUNT];
UBOOL FName::Initialized = 0;

namespace
{
// The most-significant-bit-first CRC-32 remainders (polynomial 0x04C11DB7),
// indexed least-significant-bit first by the hash: a mixing function shared
// with the map containers' string hash.
struct FNameCrcTable
{
	DWORD T[256];
	constexpr FNameCrcTable() : T{}
	{
		// The table is computed at compile time. For i = 1 seven shifts bring the bit to the top
		// and the eighth drops it and leaves the polynomial, so T[1] is 0x04C11DB7.
		for (DWORD i = 0; i < 256; i++)
		{
			DWORD C = i << 24;
			for (INT j = 0; j < 8; j++)
				C = (C & 0x80000000u) ? (C << 1) ^ 0x04C11DB7u : (C << 1);
			T[i] = C;
		}
	}
};
constexpr FNameCrcTable NameCrc;

struct FHardcodedName
{
	INT Index;
	const TCHAR* Text;
};

// The hard-coded names known so far, by index.
#define ZR_NAME(n)                                                                                                     \
	{                                                                                                                  \
		NAME_##n, TEXT(#n)                                                                                             \
	}
// The macro builds index and text from one word, so the two cannot drift apart. The order here is
// free, since Hardcode places each entry by its index.
const FHardcodedName HardcodedNames[] = {
    ZR_NAME(None),         ZR_NAME(Core),          ZR_NAME(Engine),        ZR_NAME(System),      ZR_NAME(User),
    ZR_NAME(Log),          ZR_NAME(Critical),      ZR_NAME(Init),          ZR_NAME(Exit),        ZR_NAME(Cmd),
    ZR_NAME(Play),         ZR_NAME(Console),       ZR_NAME(Warning),       ZR_NAME(ExecWarning), ZR_NAME(ScriptWarning),
    ZR_NAME(ScriptLog),    ZR_NAME(Dev),           ZR_NAME(DevNet),        ZR_NAME(DevPath),     ZR_NAME(DevNetTraffic),
    ZR_NAME(DevAudio),     ZR_NAME(DevLoad),       ZR_NAME(DevSave),       ZR_NAME(DevGarbage),  ZR_NAME(DevKill),
    ZR_NAME(DevReplace),   ZR_NAME(DevMusic),      ZR_NAME(DevSound),      ZR_NAME(DevCompile),  ZR_NAME(DevBind),
    ZR_NAME(Localization), ZR_NAME(Compatibility), ZR_NAME(NetComeGo),     ZR_NAME(Title),       ZR_NAME(Error),
    ZR_NAME(Heading),      ZR_NAME(SubHeading),    ZR_NAME(FriendlyError), ZR_NAME(Progress),    ZR_NAME(UserPrompt),
};
#undef ZR_NAME

// Keyword names among the hard-coded ones.
UBOOL IsKeywordIndex(INT Index)
{
	// Both ends of each range belong to it. StaticInit marks the hits with RF_KeywordName.
	return Index == 0 || (Index >= 80 && Index <= 95) || (Index >= 102 && Index <= 107) || Index == 117 ||
	       (Index >= 119 && Index <= 122) || (Index >= 600 && Index <= 732) || Index == 849 || Index == 850;
}
} // namespace

INT FName::HashText(const TCHAR* Text)
{
	DWORD H = 0;
	for (; *Text; Text++)
	{
		DWORD C = *Text;
		// Lookups compare without case, so spellings that differ only in case must land in the
		// same bin.
		if (C >= 'a' && C <= 'z')
			C -= 32;
		H = (H >> 8) ^ NameCrc.T[(H ^ C) & 0xFF];
		H = (H >> 8) ^ NameCrc.T[(H ^ (C >> 8)) & 0xFF];
	}
	// The mask yields the full range of bins only while HASH_COUNT is a power of two.
	return static_cast<INT>(H & (HASH_COUNT - 1));
}

FNameEntry* AllocateNameEntry(const TCHAR* Name, INT Index, DWORD Flags, FNameEntry* HashNext)
{
	guard(AllocateNameEntry);
	const INT Len = appStrlen(Name);
	// The text sits at the end of the entry, which is allocated just large enough: None needs 4 +
	// 1 characters there. StaticExit releases the block with appFree.
	const SIZE_T Size = offsetof(FNameEntry, Name) + (static_cast<SIZE_T>(Len) + 1) * sizeof(TCHAR);
	FNameEntry* Entry = static_cast<FNameEntry*>(appMalloc(Size, TEXT("NameEntry")));
	if (!Entry)
		appOutOfMemory(Size, TEXT("NameEntry"));
	Entry->Index = Index;
	Entry->Flags = Flags;
	Entry->HashNext = HashNext;
	appMemcpy(Entry->Name, Name, (static_cast<SIZE_T>(Len) + 1) * sizeof(TCHAR));
	return Entry;
	unguard;
}

/*-----------------------------------------------------------------------------
    Start-up and shutdown.
-----------------------------------------------------------------------------*/

void FName::Hardcode(FNameEntry* AutoName)
{
	guard(FName::Hardcode);
	const INT Bin = HashText(AutoName->Name);
	AutoName->HashNext = NameHash[Bin];
	NameHash[Bin] = AutoName;
	// Grows the table up to this index: with 4 slots and index 10 it adds 7. The new slots are set
	// to null, which marks them as free for the checks here and in StaticExit.
	if (AutoName->Index >= Names.Num())
	{
		const INT First = Names.Add(AutoName->Index + 1 - Names.Num());
		for (INT i = First; i < Names.Num(); i++)
			Names(i) = nullptr;
	}
	if (Names(AutoName->Index))
		GError->Logf(TEXT("Hardcoded name %i was duplicated"), AutoName->Index);
	Names(AutoName->Index) = AutoName;
	unguard;
}

void FName::StaticInit()
{
	guard(FName::StaticInit);
	check(!Initialized);
	Initialized = 1;
	// StaticExit frees the entries but leaves the bins as they are, so a new start has to clear
	// them before anything is linked.
	for (INT i = 0; i < HASH_COUNT; i++)
		NameHash[i] = nullptr;
	for (const FHardcodedName& H : HardcodedNames)
	{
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
	// Comparing within each bin is enough, because equal names hash alike whatever their ASCII
	// case.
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
	// Reserved slots without a name are null and are skipped. The bins share these entries, so
	// freeing through Names alone releases each one once.
	for (INT i = 0; i < Names.Num(); i++)
		if (Names(i))
			appFree(Names(i));
	Names.Empty();
	Available.Empty();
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

/*-----------------------------------------------------------------------------
    Lookup.
-----------------------------------------------------------------------------*/

FName::FName(const TCHAR* Name, EFindName FindType)
{
	guard(FName::FName);
	check(Name);
	if (!Initialized)
		GError->Logf(TEXT("FName constructed before FName::StaticInit"));
	// NAME_None is also the answer for empty text and for a FNAME_FindOnly search that finds
	// nothing.
	Index = NAME_None;
	if (!*Name)
		return;
	const INT Bin = HashText(Name);
	for (FNameEntry* E = NameHash[Bin]; E; E = E->HashNext)
	{
		// The first spelling stays: once Core is in the table, a lookup of core gets that entry
		// and prints as Core.
		if (appStricmp(Name, E->Name) == 0)
		{
			Index = E->Index;
			if (FindType == FNAME_FindOrAddNative)
				E->Flags |= RF_Native;
			return;
		}
	}
	if (FindType == FNAME_FindOnly)
		return;
	// An index waiting in Available is used again before the table grows.
	if (Available.Num())
		Index = Available.Pop();
	else
		Index = Names.Add();
	// The old head of the bin is passed in as HashNext before the new entry replaces it, so the
	// chain stays whole.
	Names(Index) = NameHash[Bin] = AllocateNameEntry(Name, Index, 0, NameHash[Bin]);
	if (FindType == FNAME_FindOrAddNative)
		Names(Index)->Flags |= RF_Native;
	unguard;
}

const TCHAR* FName::operator*() const
{
	if (!Initialized)
		return TEXT("Uninitialized");
	// The result is never null: a slot without an entry reads as None, and a table not yet started
	// as Uninitialized.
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
	// Flags live in the shared entry, so this changes them for every FName with the same index,
	// which is why the method can be const.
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
	const FNameEntry* E = Initialized ? GetEntry(Event) : nullptr;
	// Unlike operator*, an index without an entry also reads as Uninitialized.
	return E ? E->Name : TEXT("Uninitialized");
}

UBOOL FName::IsSuppressed(EName Event)
{
	const FNameEntry* E = Initialized ? GetEntry(Event) : nullptr;
	return E && (E->Flags & RF_Suppress);
}

// Searches the constant table, not the hash, so it also works before StaticInit. NAME_None stands
// both for a miss and for the text None.
EName FName::FindHardcoded(const TCHAR* Text)
{
	if (Text && *Text)
		for (const FHardcodedName& H : HardcodedNames)
			if (appStricmp(Text, H.Text) == 0)
				return static_cast<EName>(H.Index);
	return NAME_None;
}
