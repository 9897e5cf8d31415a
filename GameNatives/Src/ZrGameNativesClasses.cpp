// The module's classes for the registration, under the package "Engine",
// and the native layouts the loader checks Engine.q's classes against.
#include "ZrGameNatives.h"

namespace
{
const FNativeClassInfo GGameNativesClasses[] = {
    {TEXT("UCacheManager"), &UCacheManager::StaticClass, UCacheManager::StaticClassSlot()},
};

void RegisterGameNativesMemberTables()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appGameNativesMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("Engine"), Tables, Count);
}
} // namespace

const FMemberTableInfo* appGameNativesMemberTables(INT& Count)
{
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
#define ZR_STRUCT_ENTRY(T, Owner) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
#define ZR_CLASS_ENTRY(T, Super) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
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
	RegisterGameNativesMemberTables();
	// The default object's cache is released once, before the exit purge.
	UObject::AddExitHook(&UCacheManager::ReleaseDefaultCache);
	static const FNativePackageInfo Info = {TEXT("Engine"), GGameNativesClasses, ARRAY_COUNT(GGameNativesClasses),
	                                        nullptr, 0};
	return Info;
}

void RegisterGameNativesClasses()
{
	guard(RegisterGameNativesClasses);
	appRegisterLinkedPackage(TEXT("Engine"));
	const FNativePackageInfo& Info = appGameNativesPackageInfo();
	for (INT i = 0; i < Info.NumClasses; i++)
		Info.Classes[i].StaticClass();
	unguard;
}
