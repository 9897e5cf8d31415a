// The cache manager's script natives: lists of every kind, single game and
// map records, the editions' standard content and the team symbols. Each
// works on the object it is called on.
#include "ZrGameNatives.h"

namespace
{
// Answers script calls for cache records, edition content and team symbols. A list or record
// request first looks at the manager's array for that kind and calls InitCache when it is empty,
// then copies from the array, so scripts get copies and not the cache itself. The exec functions
// read their parameters from the script stack and hand over to plain methods, which C++ code can
// call without a stack. Two tables at the end connect the exec functions to their names and to
// their fixed numbers.
INT WholeMilliseconds(DOUBLE Since)
{
	return appTrunc((appSeconds() - Since) * 1000.0);
}

// Whether the list holds the name (ignoring case).
UBOOL ListHolds(const TArray<FString>& List, const FString& Name)
{
	for (INT i = 0; i < List.Num(); i++)
		if (List(i) == Name)
			return 1;
	return 0;
}

// The list natives' pattern: build or report the filling, copy, time it.
template <class TRecord>
void FillList(UCacheManager* Manager, TArray<TRecord>& Records, TArray<TRecord>& Out, const TCHAR* Kind,
              const TCHAR* ListWord)
{
	// The clock starts before a possible InitCache, so the logged time includes building the list.
	const DOUBLE Start = appSeconds();
	Out.Empty();
	// An empty array is the only sign of a list not built yet, so a kind that has no records calls
	// InitCache on every request. Records must be this manager's own array for Kind, since
	// InitCache fills that one and the loop below reads it.
	if (Records.Num())
		GLog->Logf(NAME_RecordCache, TEXT("Filling %sList From Cache"), ListWord);
	else
		Manager->InitCache(Kind);
	for (INT i = 0; i < Records.Num(); i++)
		Out.AddItem(Records(i));
	GLog->Logf(NAME_Timer, TEXT("Cache hit for type '%s' took %i ms."), Kind, WholeMilliseconds(Start));
}
} // namespace

void UCacheManager::FillMapList(TArray<FMapRecord>& Out, const FString& Filter)
{
	guard(UCacheManager::FillMapList);
	const DOUBLE Start = appSeconds();
	Out.Empty();
	if (MapRecords.Num())
		GLog->Logf(NAME_RecordCache, TEXT("Filling %sList From Cache"), TEXT("Maps"));
	else
		InitCache(TEXT("Map"));
	// An empty filter takes every map. With the filter "DM" only the records whose whole Acronym
	// equals it are copied, in cache order.
	for (INT i = 0; i < MapRecords.Num(); i++)
		if (!Filter.Len() || MapRecords(i).Acronym == Filter)
			Out.AddItem(MapRecords(i));
	GLog->Logf(NAME_Timer, TEXT("Cache hit for type '%s' took %i ms."), TEXT("Map"), WholeMilliseconds(Start));
	unguard;
}

// Returns a copy of the first record with this class name. When none matches, the result is a
// zeroed record, whose ListIndex of 0 is also that of the first real record; an empty ClassName is
// what tells them apart.
FGameRecord UCacheManager::FindGameRecord(const FString& ClassName)
{
	guard(UCacheManager::FindGameRecord);
	if (GameRecords.Num())
		GLog->Logf(NAME_RecordCache, TEXT("Filling %sList From Cache"), TEXT("GameTypes"));
	else
		InitCache(TEXT("Game"));
	for (INT i = 0; i < GameRecords.Num(); i++)
		if (GameRecords(i).ClassName == ClassName)
			return GameRecords(i);
	return FGameRecord{};
	unguard;
}

// Works as FindGameRecord does, with the map name as the key. It may build the map list first, so
// even a single lookup can take as long as filling the list.
FMapRecord UCacheManager::FindMapRecord(const FString& MapName)
{
	guard(UCacheManager::FindMapRecord);
	if (MapRecords.Num())
		GLog->Logf(NAME_RecordCache, TEXT("Filling %sList From Cache"), TEXT("Maps"));
	else
		InitCache(TEXT("Map"));
	for (INT i = 0; i < MapRecords.Num(); i++)
		if (MapRecords(i).MapName == MapName)
			return MapRecords(i);
	return FMapRecord{};
	unguard;
}

UBOOL UCacheManager::IsEditionContent(INT Edition, const FString& Name) const
{
	// An edition outside the list gives 0 and no error. Names are compared whole here, while
	// IsDefaultPackage accepts the start of an entry.
	return Edition >= 0 && Edition < DefaultContent.Num() &&
	       (ListHolds(DefaultContent(Edition).Maps, Name) || ListHolds(DefaultContent(Edition).Packages, Name));
}

UBOOL UCacheManager::IsOwnEditionContent(const FString& Name) const
{
	// Editions 0 and 1 have their own natives; this one covers index 2 and everything after it.
	for (INT e = 2; e < DefaultContent.Num(); e++)
		if (IsEditionContent(e, Name))
			return 1;
	return 0;
}

void UCacheManager::GetTeamSymbols(TArray<FString>& Out, UBOOL bNoSinglePlayer)
{
	guard(UCacheManager::GetTeamSymbols);
	Out.Empty();
	TArray<FRegistryObjectInfo> Entries;
	UObject::GetRegistryObjects(Entries, UTexture::StaticClass(), nullptr, 0);
	for (INT i = 0; i < Entries.Num(); i++)
	{
		const FString& Name = Entries(i).Name;
		// 12 is the length of "TeamSymbols_"; both numbers have to change together.
		if (appStrncmp(*Name, TEXT("TeamSymbols_"), 12) != 0)
			continue;
		// The entry is left out when "SP" appears anywhere in its description, not only as a
		// separate word.
		if (bNoSinglePlayer && Entries(i).Description.InStr(TEXT("SP")) >= 0)
			continue;
		// "TeamSymbols_A.Star" has the package "TeamSymbols_A". A name without a dot gets an empty
		// package and goes to the end of the list.
		const INT Dot = Name.InStr(TEXT("."));
		const FString Package = Dot >= 0 ? Name.Left(Dot) : FString();
		if (Package == TEXT("TeamSymbols_Korrin"))
		{
			// Symbols of this package go in front of all others, each before the one added last.
			// Entries K1, A1, K2, with the K ones from this package, come out as K2, K1, A1. The
			// new slot is zeroed, which is an empty string that can be assigned to.
			Out.InsertZeroed(0);
			Out(0) = Name;
		}
		else
			Out.AddItem(Name);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    The script natives.
-----------------------------------------------------------------------------*/

void UCacheManager::execInitCache(FFrame& Stack, void*)
{
	guard(UCacheManager::execInitCache);
	// The parameters must be read in the script's order and closed with P_FINISH before any work
	// starts, or the script would go on from the wrong place. This holds for every native here,
	// even one without parameters.
	P_FINISH;
	const DOUBLE Start = appSeconds();
	// A null kind asks for all kinds at once, where the list natives name just one.
	InitCache(nullptr);
	GLog->Logf(NAME_Timer, TEXT("Cache hit for type '%s' took %i ms."), TEXT("Full"), WholeMilliseconds(Start));
	unguard;
}

// Defines one list native. Out refers to the script's own array, so FillList writes straight into
// it. Kind must be a name that InitCache knows and must belong to Records; ListWord only appears
// in the log.
#define ZR_CACHE_LIST_NATIVE(Func, TRecord, Records, Kind, ListWord)                                                   \
	void UCacheManager::Func(FFrame& Stack, void*)                                                                     \
	{                                                                                                                  \
		guard(UCacheManager::Func);                                                                                    \
		ZR_P_GET_REF(TArray<TRecord>, Out, TArray<TRecord>());                                                         \
		P_FINISH;                                                                                                      \
		FillList(this, Records, *Out, TEXT(Kind), TEXT(ListWord));                                                     \
		unguard;                                                                                                       \
	}
ZR_CACHE_LIST_NATIVE(execGetGameTypeList, FGameRecord, GameRecords, "Game", "GameTypes")
ZR_CACHE_LIST_NATIVE(execGetMutatorList, FMutatorRecord, MutatorRecords, "Mutator", "Mutators")
ZR_CACHE_LIST_NATIVE(execGetWeaponList, FWeaponRecord, WeaponRecords, "Weapon", "Weapons")
ZR_CACHE_LIST_NATIVE(execGetVehicleList, FVehicleRecord, VehicleRecords, "Vehicle", "Vehicles")
ZR_CACHE_LIST_NATIVE(execGetCrosshairList, FCrosshairRecord, CrosshairRecords, "Crosshair", "Crosshair")
ZR_CACHE_LIST_NATIVE(execGetAnnouncerList, FAnnouncerRecord, AnnouncerRecords, "Announcer", "Announcer")
#undef ZR_CACHE_LIST_NATIVE

void UCacheManager::execGetMapList(FFrame& Stack, void*)
{
	guard(UCacheManager::execGetMapList);
	ZR_P_GET_REF(TArray<FMapRecord>, Out, TArray<FMapRecord>());
	// A script that leaves the filter out gets the empty string, and with it all maps.
	P_GET_STR_OPTX(Filter, TEXT(""));
	P_FINISH;
	FillMapList(*Out, Filter);
	unguard;
}

void UCacheManager::execGetGameRecord(FFrame& Stack, void* Result)
{
	guard(UCacheManager::execGetGameRecord);
	P_GET_STR(ClassName);
	P_FINISH;
	const FGameRecord Record = FindGameRecord(ClassName);
	// Result is null when there is nowhere to put the value; the lookup has still run and may have
	// built the list. The record is assigned, not copied as bytes, because it holds strings.
	if (Result)
		*static_cast<FGameRecord*>(Result) = Record;
	unguard;
}

void UCacheManager::execGetMapRecord(FFrame& Stack, void* Result)
{
	guard(UCacheManager::execGetMapRecord);
	P_GET_STR(MapName);
	P_FINISH;
	const FMapRecord Record = FindMapRecord(MapName);
	if (Result)
		*static_cast<FMapRecord*>(Result) = Record;
	unguard;
}

// Test is a whole statement pasted into the body. It reads the parameter Name and has to set
// bResult, which stays 0 otherwise.
#define ZR_CACHE_EDITION_NATIVE(Func, Test)                                                                            \
	void UCacheManager::Func(FFrame& Stack, void* Result)                                                              \
	{                                                                                                                  \
		guard(UCacheManager::Func);                                                                                    \
		P_GET_STR(Name);                                                                                               \
		P_FINISH;                                                                                                      \
		UBOOL bResult = 0;                                                                                             \
		Test;                                                                                                          \
		if (Result)                                                                                                    \
			*static_cast<UBOOL*>(Result) = bResult;                                                                    \
		unguard;                                                                                                       \
	}
// The editions are chosen by index into DefaultContent: 0, 1, and 2 upwards for the third native.
// The last one looks through all editions, with maps compared whole and packages by their start.
ZR_CACHE_EDITION_NATIVE(execIsVeltContent, bResult = IsEditionContent(0, Name))
ZR_CACHE_EDITION_NATIVE(execIsXqContent, bResult = IsEditionContent(1, Name))
ZR_CACHE_EDITION_NATIVE(execIsKeshContent, bResult = IsOwnEditionContent(Name))
ZR_CACHE_EDITION_NATIVE(execIsDefaultContent, bResult = IsDefaultMap(*Name) || IsDefaultPackage(*Name))
#undef ZR_CACHE_EDITION_NATIVE

void UCacheManager::execGetTeamSymbolList(FFrame& Stack, void*)
{
	guard(UCacheManager::execGetTeamSymbolList);
	ZR_P_GET_REF(TArray<FString>, Out, TArray<FString>());
	// Symbols for single player are included unless the script asks to leave them out.
	P_GET_UBOOL_OPTX(bNoSinglePlayer, 0);
	P_FINISH;
	GetTeamSymbols(*Out, bNoSinglePlayer);
	unguard;
}

namespace
{
// Looked up by name through appFindEngineCacheManagerNative. The null row marks the end and has to
// stay last, and a new native needs its row above it.
const FNativeTableRow GCacheManagerNatives[] = {
    {TEXT("intUCacheManagerexecGetMapRecord"), ZR_NATIVE(UCacheManager, execGetMapRecord)},
    {TEXT("intUCacheManagerexecGetGameRecord"), ZR_NATIVE(UCacheManager, execGetGameRecord)},
    {TEXT("intUCacheManagerexecGetTeamSymbolList"), ZR_NATIVE(UCacheManager, execGetTeamSymbolList)},
    {TEXT("intUCacheManagerexecGetAnnouncerList"), ZR_NATIVE(UCacheManager, execGetAnnouncerList)},
    {TEXT("intUCacheManagerexecGetMutatorList"), ZR_NATIVE(UCacheManager, execGetMutatorList)},
    {TEXT("intUCacheManagerexecGetCrosshairList"), ZR_NATIVE(UCacheManager, execGetCrosshairList)},
    {TEXT("intUCacheManagerexecGetVehicleList"), ZR_NATIVE(UCacheManager, execGetVehicleList)},
    {TEXT("intUCacheManagerexecGetWeaponList"), ZR_NATIVE(UCacheManager, execGetWeaponList)},
    {TEXT("intUCacheManagerexecGetMapList"), ZR_NATIVE(UCacheManager, execGetMapList)},
    {TEXT("intUCacheManagerexecGetGameTypeList"), ZR_NATIVE(UCacheManager, execGetGameTypeList)},
    {TEXT("intUCacheManagerexecIsDefaultContent"), ZR_NATIVE(UCacheManager, execIsDefaultContent)},
    {TEXT("intUCacheManagerexecIsXqContent"), ZR_NATIVE(UCacheManager, execIsXqContent)},
    {TEXT("intUCacheManagerexecIsKeshContent"), ZR_NATIVE(UCacheManager, execIsKeshContent)},
    {TEXT("intUCacheManagerexecIsVeltContent"), ZR_NATIVE(UCacheManager, execIsVeltContent)},
    {TEXT("intUCacheManagerexecInitCache"), ZR_NATIVE(UCacheManager, execInitCache)},
    {nullptr, nullptr},
};

// The fixed numbers the catalogue gives them.
const struct
{
	// The script's native number, used as the index into GNatives. The numbers have gaps, such as
	// 812 to 817, so each row carries its own and the order of rows does not matter.
	INT Number;
	Native Func;
} GNumberedCacheNatives[] = {
    {800, ZR_NATIVE(UCacheManager, execInitCache)},        {801, ZR_NATIVE(UCacheManager, execIsVeltContent)},
    {802, ZR_NATIVE(UCacheManager, execIsKeshContent)},    {803, ZR_NATIVE(UCacheManager, execIsXqContent)},
    {804, ZR_NATIVE(UCacheManager, execGetGameTypeList)},  {805, ZR_NATIVE(UCacheManager, execGetMapList)},
    {806, ZR_NATIVE(UCacheManager, execGetWeaponList)},    {807, ZR_NATIVE(UCacheManager, execGetVehicleList)},
    {808, ZR_NATIVE(UCacheManager, execGetCrosshairList)}, {809, ZR_NATIVE(UCacheManager, execGetMutatorList)},
    {810, ZR_NATIVE(UCacheManager, execGetAnnouncerList)}, {811, ZR_NATIVE(UCacheManager, execGetTeamSymbolList)},
    {818, ZR_NATIVE(UCacheManager, execGetGameRecord)},    {819, ZR_NATIVE(UCacheManager, execGetMapRecord)},
    {830, ZR_NATIVE(UCacheManager, execIsDefaultContent)},
};
} // namespace

void* appFindEngineCacheManagerNative(const TCHAR* Name)
{
	// The result is the address of a Native, not the function itself, so the caller has to read a
	// Native through the pointer.
	return const_cast<Native*>(ZrFindNativeRow(GCacheManagerNatives, Name));
}

void RegisterCacheManagerNatives()
{
	guard(RegisterCacheManagerNatives);
	// A slot that already holds the right function is passed over, so calling this twice does not
	// register the same native again.
	for (const auto& N : GNumberedCacheNatives)
		if (GNatives[N.Number] != N.Func)
			GRegisterNative(N.Number, N.Func);
	unguard;
}
