// The Fire package's classes, member tables and registration.
#include "ZrProceduralTextures.h"

// Registers the Fire package by expanding one class list several times: to implement the classes,
// to build the class entries and to collect the member tables. A class added to that list
// therefore reaches all three. RegisterProceduralTexturesClasses ties them together: it announces
// the package, registers its tables and then creates the classes.
#define ZR_FIRE_IMPLEMENT(TClass, TSuper) IMPLEMENT_CLASS(TClass)
ZR_PROCEDURALTEXTURES_SCRIPT_CLASSES(ZR_FIRE_IMPLEMENT)
#undef ZR_FIRE_IMPLEMENT

namespace
{
#define ZR_FIRE_CLASS_ENTRY(TClass, TSuper) {TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot()},
const FNativeClassInfo GFireClasses[] = {ZR_PROCEDURALTEXTURES_SCRIPT_CLASSES(ZR_FIRE_CLASS_ENTRY)};
#undef ZR_FIRE_CLASS_ENTRY

template <class T>
concept HasFireTable = requires { TMemberTable<T>::Count; };

// A class's table when it has one of its own (the fluid texture adds no
// fields: it has its super's size and no table).
template <class T>
void AddFireTable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	// The untaken branch is discarded at compile time, so a class without a table never
	// instantiates appMemberTableInfo.
	if constexpr (HasFireTable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
} // namespace

const FMemberTableInfo* appProceduralTexturesMemberTables(INT& Count)
{
	static TArray<FMemberTableInfo> Tables;
	// Filled on the first call and not grown afterwards, so the pointer handed out stays valid.
	if (!Tables.Num())
	{
#define ZR_STRUCT_ENTRY(T, Owner) Tables.AddItem(appMemberTableInfo<T>(TEXT(#T)));
#define ZR_CLASS_ENTRY(T, Super) AddFireTable<T>(Tables, TEXT(#T));
		ZR_PROCEDURALTEXTURES_STRUCT_TABLES(ZR_STRUCT_ENTRY)
		ZR_PROCEDURALTEXTURES_SCRIPT_CLASSES(ZR_CLASS_ENTRY)
#undef ZR_STRUCT_ENTRY
#undef ZR_CLASS_ENTRY
	}
	Count = Tables.Num();
	return Tables.GetData();
}

const FNativePackageInfo& appProceduralTexturesPackageInfo()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appProceduralTexturesMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("Fire"), Tables, Count);
	static const FNativePackageInfo Info = {TEXT("Fire"), GFireClasses, ARRAY_COUNT(GFireClasses), nullptr, 0};
	return Info;
}

void RegisterProceduralTexturesClasses()
{
	guard(RegisterProceduralTexturesClasses);
	appRegisterLinkedPackage(TEXT("Fire"));
	const FNativePackageInfo& Info = appProceduralTexturesPackageInfo();
	// A filled slot means the class already exists; the others are created by calling StaticClass.
	for (INT i = 0; i < Info.NumClasses; i++)
		if (!*Info.Classes[i].Slot)
			Info.Classes[i].StaticClass();
	unguard;
}
