// The Core package's class catalogue and registration, the package object
// and the property shells.
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrCommandlet.h"
#include "ZrCoreClasses.h"
#include "ZrExport.h"
#include "ZrFactory.h"
#include "ZrLinkerSave.h"
#include "ZrSystem.h"
#include "ZrScriptCalls.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrProp.h"
#include "ZrLinker.h"
#include "ZrSubsystem.h"

// Creates the package's class objects at start-up, resolves native names to addresses, and
// implements the package object. One macro list feeds a static table: registration walks it to
// make the classes in order, and the name finder walks it again to answer "autoclass" names.
// Registration hands the lookup functions to the object system, and a package's export query then
// asks the lookup slots one after another. A name can therefore be resolved through these lookups
// only after registration has run.
IMPLEMENT_CLASS(UPackage)
IMPLEMENT_CLASS(UTextBuffer)
IMPLEMENT_CLASS(ULinker)
IMPLEMENT_CLASS(ULinkerLoad)
IMPLEMENT_CLASS(ULinkerSave)
IMPLEMENT_CLASS(USubsystem)
IMPLEMENT_CLASS(USystem)
IMPLEMENT_CLASS(UPackageMap)
IMPLEMENT_CLASS(UCommandlet)
IMPLEMENT_CLASS(ULanguage)
IMPLEMENT_CLASS(UFactory)
IMPLEMENT_CLASS(UTextBufferFactory)
IMPLEMENT_CLASS(UExporter)
IMPLEMENT_CLASS(UObjectExporterT3D)
IMPLEMENT_CLASS(UProperty)
IMPLEMENT_CLASS(UByteProperty)
IMPLEMENT_CLASS(UIntProperty)
IMPLEMENT_CLASS(UBoolProperty)
IMPLEMENT_CLASS(UFloatProperty)
IMPLEMENT_CLASS(UObjectProperty)
IMPLEMENT_CLASS(UClassProperty)
IMPLEMENT_CLASS(UNameProperty)
IMPLEMENT_CLASS(UStrProperty)
IMPLEMENT_CLASS(UFixedArrayProperty)
IMPLEMENT_CLASS(UArrayProperty)
IMPLEMENT_CLASS(UMapProperty)
IMPLEMENT_CLASS(UStructProperty)
IMPLEMENT_CLASS(UPointerProperty)
IMPLEMENT_CLASS(UDelegateProperty)

/*-----------------------------------------------------------------------------
    The catalogue: the classes the object system creates at start-up, in
    their creation order. One entry makes the class object and answers
    "autoclass" plus the class's native name.
-----------------------------------------------------------------------------*/

#define ZR_CORE_CLASSES(X)                                                                                             \
	X(UObject)                                                                                                         \
	X(UClass)                                                                                                          \
	X(USubsystem)                                                                                                      \
	X(USystem)                                                                                                         \
	X(UProperty)                                                                                                       \
	X(UStructProperty)                                                                                                 \
	X(UField)                                                                                                          \
	X(UMapProperty)                                                                                                    \
	X(UArrayProperty)                                                                                                  \
	X(UFixedArrayProperty)                                                                                             \
	X(UStrProperty)                                                                                                    \
	X(UNameProperty)                                                                                                   \
	X(UClassProperty)                                                                                                  \
	X(UObjectProperty)                                                                                                 \
	X(UFloatProperty)                                                                                                  \
	X(UBoolProperty)                                                                                                   \
	X(UIntProperty)                                                                                                    \
	X(UPointerProperty)                                                                                                \
	X(UByteProperty)                                                                                                   \
	X(UDelegateProperty)                                                                                               \
	X(ULanguage)                                                                                                       \
	X(UTextBufferFactory)                                                                                              \
	X(UFactory)                                                                                                        \
	X(UPackage)                                                                                                        \
	X(UCommandlet)                                                                                                     \
	X(ULinkerSave)                                                                                                     \
	X(ULinker)                                                                                                         \
	X(ULinkerLoad)                                                                                                     \
	X(UEnum)                                                                                                           \
	X(UTextBuffer)                                                                                                     \
	X(UPackageMap)                                                                                                     \
	X(UConst)                                                                                                          \
	X(UFunction)                                                                                                       \
	X(UStruct)                                                                                                         \
	X(UExporter)                                                                                                       \
	X(UObjectExporterT3D)                                                                                              \
	X(UState)

namespace
{
// One catalogue row. It holds function addresses and a slot address, not a class object, so
// building the table does not itself create a class.
struct FCoreClassEntry
{
	// The class name with its C++ prefix, taken from the macro argument: X(UEnum) gives "UEnum",
	// so the finder answers "autoclassUEnum" and not "autoclassEnum".
	const TCHAR* NameCPP;
	UClass* (*StaticClassFunc)();
	// Address of the class pointer. Whoever reads through it later sees the class the pointer
	// holds at that moment, not the one it held when the table was built.
	UClass** Slot;
	// This and VTable are fallbacks: FindCoreNative copies them into a class object whose own
	// pointers are still null.
	FClassConstructor Ctor;
	FClassVTableFunc VTable;
};

// StaticClass goes in as an address and is not called here, while StaticClassSlot is called as the
// table is initialised.
#define ZR_CORE_ENTRY(TClass)                                                                                          \
	{TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot(), &TClass::InternalConstructor,                    \
	 &TClass::InternalVTable},
// Rows keep the order of the list, and RegisterCoreClasses creates the classes in that order.
// Adding a class to the list gives it both its start-up creation and its "autoclass" name.
const FCoreClassEntry GCoreClasses[] = {ZR_CORE_CLASSES(ZR_CORE_ENTRY)};
#undef ZR_CORE_ENTRY

// Answers "autoclass" plus a Core class's native name with the address of
// its class pointer (the class object is made on the way when needed).
void* FindCoreNative(const TCHAR* Name)
{
	static const TCHAR Prefix[] = TEXT("autoclass");
	// ARRAY_COUNT includes the terminator: "autoclass" fills ten elements, so the length compared
	// is 9. For "autoclassUEnum" the rest, Name + 9, is "UEnum".
	const INT PrefixLen = ARRAY_COUNT(Prefix) - 1;
	if (appStrncmp(Name, Prefix, PrefixLen) != 0)
		return nullptr;
	// The rest of the name is compared whole, so "autoclassUEnumX" matches no row and falls
	// through to null.
	for (const FCoreClassEntry& E : GCoreClasses)
		if (appStrcmp(Name + PrefixLen, E.NameCPP) == 0)
		{
			// The native C++ class is the source of the class's constructor,
			// also for a class object a loaded class has replaced.
			UClass* Class = E.StaticClassFunc();
			// Only a null pointer is filled, so a constructor already in place is kept and
			// repeating the lookup changes nothing.
			if (!Class->ClassConstructor)
				Class->ClassConstructor = E.Ctor;
			if (!Class->ClassVTable)
				Class->ClassVTable = E.VTable;
			// The address of the pointer goes out, not the class. The caller has to treat it as a
			// UClass** and read through it once to reach the class.
			return E.Slot;
		}
	// Null lets GetDllExport go on to the next lookup slot.
	return nullptr;
}
} // namespace

// Brings up the native side of the package. Lookups and natives are registered before the first
// class object is made, so names can already be resolved while the classes are being created.
void RegisterCoreClasses()
{
	guard(RegisterCoreClasses);
	// The Core name tables first (slots 0 and 1), then the class finder.
	GRegisterNativeLookup(&FindCoreUObjectNative);
	GRegisterNativeLookup(&FindCoreUCommandletNative);
	// Slot order is search order. GetDllExport stops at the first lookup that answers, so a name
	// known to two of them goes to the one registered earlier.
	GRegisterNativeLookup(&FindCoreNative);
	RegisterCoreNatives();
	// The returned class is dropped; the call is made for its effect of creating the class object.
	for (const FCoreClassEntry& E : GCoreClasses)
		E.StaticClassFunc();
	unguard;
}

/*-----------------------------------------------------------------------------
    UPackage.
-----------------------------------------------------------------------------*/

UPackage::UPackage()
{
	BindPackage(this);
	// Cleared after the bind call, so a new package starts with the flag at zero whatever ran
	// before this line.
	bDirty = 0;
}

// Adds no data to what the base class stores: bDirty is state of the running program and does not
// go into the archive.
void UPackage::Serialize(FArchive& Ar)
{
	guard(UPackage::Serialize);
	UObject::Serialize(Ar);
	unguard;
}

// Adds no clean-up to the base class's own.
void UPackage::Destroy()
{
	guard(UPackage::Destroy);
	UObject::Destroy();
	unguard;
}

// Asks the registered lookups in slot order and takes the first non-null answer. An empty slot is
// skipped and does not end the search, so a gap cannot hide a later lookup.
void* UPackage::GetDllExport(const TCHAR* ExportName, UBOOL Checked)
{
	guard(UPackage::GetDllExport);
	void* Result = nullptr;
	for (INT i = 0; i < NATIVE_LOOKUP_SLOTS && !Result; i++)
		if (GNativeLookupFuncs[i])
			Result = GNativeLookupFuncs[i](ExportName);
	if (!Result)
	{
		// With Checked at 0 a missing name is an ordinary answer: null and no message. The
		// "nobind" command-line switch silences the message for checked queries too.
		if (Checked && !ParseParam(appCmdLine(), TEXT("nobind")))
		{
			TCHAR Buf[LOGF_BUFFER_SIZE];
			appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeError(TEXT("NotInDll")), ExportName, GetName());
			GError->Log(Buf);
		}
		return nullptr;
	}
	// The ".so" is fixed text added to the package name for the log line. The address came from a
	// lookup function, and no library file is opened here.
	GNull->Logf(NAME_DevBind, TEXT("Found %s in %s%s"), ExportName, GetName(), TEXT(".so"));
	return Result;
	unguard;
}

