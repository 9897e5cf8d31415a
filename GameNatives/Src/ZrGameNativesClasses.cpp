// The module's classes for the registration, under the package "Engine",
// and the native layouts the loader checks Engine.q's classes against.
#include "ZrGameNatives.h"

namespace
{
void RegisterGameNativesMemberTables()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appGameNativesMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("Engine"), Tables, Count);
}

const FNativeClassInfo GGameNativesClasses[] = {
    {TEXT("UCacheManager"), &UCacheManager::StaticClass, UCacheManager::StaticClassSlot()},
    {TEXT("UExportCacheCommandlet"), &UExportCacheCommandlet::StaticClass, UExportCacheCommandlet::StaticClassSlot()},
};

const FNativeLookupInfo GGameNativesLookups[] = {
    {TEXT("FindEngineUCacheManagerNative"), &appFindEngineCacheManagerNative},
};

// Natives by number, the exit step and the cache Engine asks.
void StartGameNatives()
{
	RegisterGameNativesMemberTables();
	RegisterCacheManagerNatives();
	// The default object's cache is released once, before the exit purge.
	UObject::AddExitHook(&UCacheManager::ReleaseDefaultCache);
	appSetContentCache(&appCacheManagerContent());
}

template <class T>
concept HasGameNativesTable = requires
{
	TMemberTable<T>::Count;
};

// A class's table when it has one (the commandlet has no fields).
template <class T> void AddClassTable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	if constexpr (HasGameNativesTable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
} // namespace

const FMemberTableInfo* appGameNativesMemberTables(INT& Count)
{
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
#define ZR_STRUCT_ENTRY(T, Owner) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
#define ZR_CLASS_ENTRY(T, Super) AddClassTable<T>(Tables, TEXT(#T));
		ZR_GAMENATIVES_STRUCT_TABLES(ZR_STRUCT_ENTRY)
		ZR_GAMENATIVES_SCRIPT_CLASSES(ZR_CLASS_ENTRY)
#undef ZR_STRUCT_ENTRY
#undef ZR_CLASS_ENTRY
	}
	Count = Tables.Num();
	return Tables.GetData();
}

const FNativePackageInfo& appGameNativesPackageInfo()
{
	StartGameNatives();
	static const FNativePackageInfo Info = {TEXT("Engine"), GGameNativesClasses, ARRAY_COUNT(GGameNativesClasses),
	                                        GGameNativesLookups, ARRAY_COUNT(GGameNativesLookups)};
	return Info;
}

void RegisterGameNativesClasses()
{
	guard(RegisterGameNativesClasses);
	appRegisterLinkedPackage(TEXT("Engine"));
	const FNativePackageInfo& Info = appGameNativesPackageInfo();
	for (INT i = 0; i < Info.NumClasses; i++)
		Info.Classes[i].StaticClass();
	// Programs without the launcher's catalogue (tools, tests) reach the
	// natives too.
	for (INT i = 0; i < Info.NumLookups; i++)
		GRegisterNativeLookup(Info.Lookups[i].Func);
	unguard;
}
