// The Engine package's class catalogue and registration.
#include "ZrEngine.h"
#include "ZrPrimitive.h"
#include "ZrLinker.h"
#include "ZrRegistration.h"
#include "ZrEngineTables.h"

IMPLEMENT_CLASS(UEngine)
IMPLEMENT_CLASS(UGameEngine)
IMPLEMENT_CLASS(UPackageCheckInfo)
IMPLEMENT_CLASS(UCrosshairPack)

// The Engine package's native classes linked into this build, in
// registration order. Each package adds its classes here as they land.
#define ZR_ENGINE_CLASSES(X)                                                                                           \
	X(UEngine)                                                                                                         \
	ZR_ENGINE_OBJECT_CLASSES(X)                                                                                        \
	X(UPrimitive)

// The engine objects and the records registered beside them.
#define ZR_ENGINE_OBJECT_CLASSES(X)                                                                                    \
	X(UGameEngine)                                                                                                     \
	X(UPackageCheckInfo)                                                                                               \
	X(UCrosshairPack)

namespace
{
#define ZR_ENGINE_ENTRY(TClass) {TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot()},
const FNativeClassInfo GEngineClasses[] = {ZR_ENGINE_CLASSES(ZR_ENGINE_ENTRY)};
#undef ZR_ENGINE_ENTRY
} // namespace

const FNativePackageInfo& appEnginePackageInfo()
{
	// No Engine class with script-callable natives is linked yet.
	static const FNativePackageInfo Info = {TEXT("Engine"), GEngineClasses, ARRAY_COUNT(GEngineClasses), nullptr, 0};
	return Info;
}

void RegisterEngineClasses()
{
	guard(RegisterEngineClasses);
	// The Engine package's natives are compiled in: its package needs no
	// module and its objects may come from memory. Registered before the
	// classes make the package, so that the package is bound as it is made.
	appRegisterLinkedPackage(TEXT("Engine"));
	if (UPackage* Existing = FindObject<UPackage>(nullptr, TEXT("Engine")))
	{
		if (!Existing->DllHandle)
		{
			Existing->AttemptedBind = 0;
			UObject::BindPackage(Existing);
		}
	}
	for (const FNativeClassInfo& C : GEngineClasses)
		C.StaticClass();
	unguard;
}

const FMemberTableInfo* appEngineMemberTables(INT& Count)
{
#define ZR_TABLE_ENTRY(T) appMemberTableInfo<T>(TEXT(#T)),
	static const FMemberTableInfo Tables[] = {ZR_ENGINE_STRUCT_TABLES(ZR_TABLE_ENTRY) ZR_ENGINE_CLASS_TABLES(ZR_TABLE_ENTRY)};
#undef ZR_TABLE_ENTRY
	Count = INT(ARRAY_COUNT(Tables));
	return Tables;
}
