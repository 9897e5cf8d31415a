// The vehicle-mode package's classes, member tables and registration.
#include "ZrVehicleMode.h"

#define ZR_SKV_IMPLEMENT(TClass, TSuper) IMPLEMENT_CLASS(TClass)
ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SKV_IMPLEMENT)
#undef ZR_SKV_IMPLEMENT

namespace
{
#define ZR_SKV_CLASS_ENTRY(TClass, TSuper) {TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot()},
const FNativeClassInfo GSkirvaneClasses[] = {ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SKV_CLASS_ENTRY)};
#undef ZR_SKV_CLASS_ENTRY

const FNativeLookupInfo GSkirvaneLookups[] = {
    {TEXT("FindSkirvaneASKVWeaponNative"), &appFindSkirvaneWeaponNative},
};

template <class T>
concept HasSkirvaneTable = requires { TMemberTable<T>::Count; };

// A class's table when it has fields of its own.
template <class T>
void AddSkirvaneTable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	if constexpr (HasSkirvaneTable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
} // namespace

const FMemberTableInfo* appVehicleModeMemberTables(INT& Count)
{
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
#define ZR_SKV_TABLE_ENTRY(T, Super) AddSkirvaneTable<T>(Tables, TEXT(#T));
		ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SKV_TABLE_ENTRY)
#undef ZR_SKV_TABLE_ENTRY
	}
	Count = Tables.Num();
	return Tables.GetData();
}

const FNativePackageInfo& appVehicleModePackageInfo()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appVehicleModeMemberTables(Count);
	appRegisterNativeMemberTables(TEXT("Skirvane"), Tables, Count);
	static const FNativePackageInfo Info = {TEXT("Skirvane"), GSkirvaneClasses, ARRAY_COUNT(GSkirvaneClasses),
	                                        GSkirvaneLookups, ARRAY_COUNT(GSkirvaneLookups)};
	return Info;
}

void RegisterVehicleModeClasses()
{
	guard(RegisterVehicleModeClasses);
	appRegisterLinkedPackage(TEXT("Skirvane"));
	// The natives raise script events through the package's name constants.
	if (SKIRVANE_AttemptFire == NAME_None)
		RegisterNamesSkirvane();
	const FNativePackageInfo& Info = appVehicleModePackageInfo();
	for (INT i = 0; i < Info.NumClasses; i++)
		if (!*Info.Classes[i].Slot)
			Info.Classes[i].StaticClass();
	for (INT i = 0; i < Info.NumLookups; i++)
		GRegisterNativeLookup(Info.Lookups[i].Func);
	unguard;
}
