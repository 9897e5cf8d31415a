// The module's classes for the registration, under the package "Engine",
// and the native layouts the loader checks Engine.q's classes against.
#include "ZrGameNatives.h"

namespace
{
// The pointer passed on leads into a static array that is filled once, so it stays valid after
// this returns.
void RegisterGameNativesMemberTables()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appGameNativesMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("Engine"), Tables, Count);
}

// Each row pairs a name with the function that makes the class and the slot that holds it.
// RegisterGameNativesClasses calls the function only while the slot is empty.
const FNativeClassInfo GGameNativesClasses[] = {
    {TEXT("UCacheManager"), &UCacheManager::StaticClass, UCacheManager::StaticClassSlot()},
    {TEXT("UExportCacheCommandlet"), &UExportCacheCommandlet::StaticClass, UExportCacheCommandlet::StaticClassSlot()},
    {TEXT("UPlayInfo"), &UPlayInfo::StaticClass, UPlayInfo::StaticClassSlot()},
    {TEXT("AGameStats"), &AGameStats::StaticClass, AGameStats::StaticClassSlot()},
    {TEXT("AxPickUpBase"), &AxPickUpBase::StaticClass, AxPickUpBase::StaticClassSlot()},
    {TEXT("AFileLog"), &AFileLog::StaticClass, AFileLog::StaticClassSlot()},
};

// The class list macro expands to one row per class, with the text name made from the type name
// itself. appVAzarMemberTables expands the same list, so a class added there reaches both.
const FNativeClassInfo GVAzarClasses[] = {
#define ZR_VAZAR_CLASS_INFO(T, Super) {TEXT(#T), &T::StaticClass, T::StaticClassSlot()},
    ZR_VAZAR_SCRIPT_CLASSES(ZR_VAZAR_CLASS_INFO)
#undef ZR_VAZAR_CLASS_INFO
};

const FNativeLookupInfo GVAzarLookups[] = {
    {TEXT("FindVAzarUxUtilNative"), &appFindVAzarUxUtilNative},
};

const FNativeLookupInfo GGameNativesLookups[] = {
    {TEXT("FindEngineUCacheManagerNative"), &appFindEngineCacheManagerNative},
    {TEXT("FindEngineUPlayInfoNative"), &appFindEnginePlayInfoNative},
    {TEXT("FindEngineAGameStatsNative"), &appFindEngineGameStatsNative},
    {TEXT("FindEngineAFileLogNative"), &appFindEngineFileLogNative},
};

// Natives by number, the exit step and the cache Engine asks.
void StartGameNatives()
{
	RegisterGameNativesMemberTables();
	RegisterCacheManagerNatives();
	RegisterPlayInfoNatives();
	// The default object's cache is released once, before the exit purge.
	UObject::AddExitHook(&UCacheManager::ReleaseDefaultCache);
	appSetContentCache(&appCacheManagerContent());
}

// Holds for a type when TMemberTable<T>::Count is a valid expression; for other types it is simply
// false and no compile error.
template <class T>
concept HasGameNativesTable = requires
{
	TMemberTable<T>::Count;
};

// A class's table when it has one (the commandlet has no fields).
template <class T> void AddClassTable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	// The if constexpr matters: for a class without a table the call is discarded and
	// appMemberTableInfo<T> is not instantiated.
	if constexpr (HasGameNativesTable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
} // namespace

const FMemberTableInfo* appGameNativesMemberTables(INT& Count)
{
	// Filled on the first call only. Later calls find entries and return the same data, so nothing
	// is added twice and earlier pointers stay good.
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
// Structs are added unconditionally and come first; classes go through AddClassTable, which may
// add nothing. Both macros are undefined again because appVAzarMemberTables defines the same
// names.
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
	// Asking for the info also does the start-up work, on each call, while Info itself is built
	// once and can be kept by reference.
	StartGameNatives();
	static const FNativePackageInfo Info = {TEXT("Engine"), GGameNativesClasses, ARRAY_COUNT(GGameNativesClasses),
	                                        GGameNativesLookups, ARRAY_COUNT(GGameNativesLookups)};
	return Info;
}

const FMemberTableInfo* appVAzarMemberTables(INT& Count)
{
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
#define ZR_STRUCT_ENTRY(T, Owner) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
#define ZR_CLASS_ENTRY(T, Super) AddClassTable<T>(Tables, TEXT(#T));
		ZR_VAZAR_STRUCT_TABLES(ZR_STRUCT_ENTRY)
		ZR_VAZAR_SCRIPT_CLASSES(ZR_CLASS_ENTRY)
#undef ZR_STRUCT_ENTRY
#undef ZR_CLASS_ENTRY
	}
	Count = Tables.Num();
	return Tables.GetData();
}

const FNativePackageInfo& appVAzarPackageInfo()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appVAzarMemberTables(Count);
	// Tables and natives are registered before the caller receives the class list and starts
	// making classes from it.
	appRegisterNativeMemberTables(TEXT("VAzar"), Tables, Count);
	RegisterVAzarNatives();
	static const FNativePackageInfo Info = {TEXT("VAzar"), GVAzarClasses, ARRAY_COUNT(GVAzarClasses), GVAzarLookups,
	                                        ARRAY_COUNT(GVAzarLookups)};
	return Info;
}

void RegisterVAzarClasses()
{
	guard(RegisterVAzarClasses);
	appRegisterLinkedPackage(TEXT("VAzar"));
	const FNativePackageInfo& Info = appVAzarPackageInfo();
	// A filled slot means the class is already there, so only the remaining ones are made.
	for (INT i = 0; i < Info.NumClasses; i++)
		if (!*Info.Classes[i].Slot)
			Info.Classes[i].StaticClass();
	for (INT i = 0; i < Info.NumLookups; i++)
		GRegisterNativeLookup(Info.Lookups[i].Func);
	unguard;
}

void RegisterGameNativesClasses()
{
	guard(RegisterGameNativesClasses);
	appRegisterLinkedPackage(TEXT("Engine"));
	const FNativePackageInfo& Info = appGameNativesPackageInfo();
	for (INT i = 0; i < Info.NumClasses; i++)
		if (!*Info.Classes[i].Slot)
			Info.Classes[i].StaticClass();
	// Programs without the launcher's catalogue (tools, tests) reach the
	// natives too.
	for (INT i = 0; i < Info.NumLookups; i++)
		GRegisterNativeLookup(Info.Lookups[i].Func);
	// VAzar follows once Engine's classes and lookups are registered.
	RegisterVAzarClasses();
	unguard;
}
