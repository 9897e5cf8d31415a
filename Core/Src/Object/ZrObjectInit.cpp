// Object system start-up and shutdown, native registration and the exit
// purge.
#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrMap.h"
#include "ZrObject.h"
#include "ZrObjectGC.h"
#include "ZrRegistry.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"

namespace
{
// Registration records of native objects not yet registered (pending or
// registered at once), newest last.
TArray<FObjectRegistration*> GRegistrationRecords;
} // namespace

/*-----------------------------------------------------------------------------
    Native registration.
-----------------------------------------------------------------------------*/

void UObject::LinkRegistrant(const TCHAR* InName, const TCHAR* InPackageName, UBOOL Chain)
{
	guard(UObject::LinkRegistrant);
	// The record belongs to the registration code from here until Register takes it out and frees
	// it with appFree.
	FObjectRegistration* R =
	    static_cast<FObjectRegistration*>(appMalloc(sizeof(FObjectRegistration), TEXT("ObjectRegistration")));
	R->Object = this;
	// Only the pointers are kept, so both texts must stay valid until Register has read them.
	R->NameText = InName;
	R->PackageText = InPackageName;
	R->Next = nullptr;
	// A chained record goes to the head of GAutoRegister: linking A and then B leaves B first. An
	// unchained one is found only through TakeRegistration, so its owner has to call Register
	// itself.
	if (Chain)
	{
		R->Next = GAutoRegister;
		GAutoRegister = R;
	}
	GRegistrationRecords.AddItem(R);
	unguard;
}

// Searches from the newest record down and removes the match, which makes the caller its owner.
// Returns null when the object has no record left.
FObjectRegistration* UObject::TakeRegistration()
{
	for (INT i = GRegistrationRecords.Num() - 1; i >= 0; i--)
	{
		if (GRegistrationRecords(i)->Object == this)
		{
			FObjectRegistration* R = GRegistrationRecords(i);
			GRegistrationRecords.Remove(i);
			return R;
		}
	}
	return nullptr;
}

// Gives a native object its package, name and table entry from its record. Taking the record uses
// it up, so a second call without another LinkRegistrant fails the check on R.
void UObject::Register()
{
	guard(UObject::Register);
	check(GObjInitialized);
	FObjectRegistration* R = TakeRegistration();
	check(R);
	const TCHAR* NameText = R->NameText;
	const TCHAR* PackageText = R->PackageText;
	appFree(R);
	Outer = CreatePackage(nullptr, PackageText);
	// A null or empty text becomes NAME_None, which is reported below together with a missing
	// package.
	Name = NameText && *NameText ? FName(NameText) : FName(NAME_None);
	_LinkerIndex = INDEX_NONE;
	const FString Text = NameText ? FString(NameText) : FString();
	if (!Outer)
		GError->Logf(TEXT("Autoregistered object %s is unpackaged"), *Text);
	if (GetFName() == NAME_None)
		GError->Logf(TEXT("Autoregistered object %s has invalid name"), *Text);
	// Looked up before AddObject, so that the object's own entry cannot answer the search.
	if (StaticFindObjectFast(nullptr, Outer, GetFName()))
		GError->Logf(TEXT("Autoregistered object %s already exists"), *GetFullName());
	AddObject(INDEX_NONE);
	unguard;
}

void UObject::ProcessRegistrants()
{
	guard(UObject::ProcessRegistrants);
	// The counter stops nested runs: the outer call takes it from 0 to 1, a call made while
	// objects register goes from 1 to 2 and back without touching the lists.
	if (GObjRegisterCount++ == 0)
	{
		// Register frees records, so the whole chain is followed before the first object
		// registers; afterwards Next could lie in freed memory.
		for (FObjectRegistration* R = GAutoRegister; R; R = R->Next)
			GObjRegistrants.AddItem(R->Object);
		GAutoRegister = nullptr;
		for (INT i = 0; i < GObjRegistrants.Num(); i++)
			GObjRegistrants(i)->ConditionalRegister();
		GObjRegistrants.Empty();
		// Holds only if no registration above chained a new record.
		check(!GAutoRegister);
	}
	GObjRegisterCount--;
	unguard;
}

UClass* UObject::CreateNativeClass(INT Size, DWORD Flags, const TCHAR* NameText, const TCHAR* PackageText,
                                   FClassConstructor Ctor, FClassVTableFunc VTable,
                                   FClassStaticConstructor StaticCtor)
{
	guard(UObject::CreateNativeClass);
	// Raw memory with the constructor run in place. RF_Native below keeps PurgeGarbage from ever
	// calling delete on the class.
	void* Mem = appMalloc(sizeof(UClass), TEXT("new"));
	UClass* ReturnClass =
	    ::new (Mem) UClass(EC_StaticConstructor, Size, Flags, FGuid(0, 0, 0, 0), NameText, PackageText, TEXT("System"),
	                       RF_Public | RF_Temporary | RF_KeepUnreferenced | RF_Native, Ctor, StaticCtor);
	check(ReturnClass);
	ReturnClass->ClassVTable = VTable;
	return ReturnClass;
	unguard;
}

void UObject::LinkNativeClass(UClass* InClass, UClass* SuperClass, UClass* WithinClass)
{
	guard(UObject::LinkNativeClass);
	InClass->SuperField = SuperClass;
	InClass->ClassWithin = WithinClass;
	InClass->Class = UClass::StaticClass();
	// Register insists on GObjInitialized, so a class linked before StaticInit sets it has to
	// wait; one linked later is registered at once.
	if (GObjInitialized && InClass->GetClass() == UClass::StaticClass())
		InClass->Register();
	unguard;
}

/*-----------------------------------------------------------------------------
    Start-up and shutdown.
-----------------------------------------------------------------------------*/

void UObject::StaticInit()
{
	guard(UObject::StaticInit);
	check(!GObjInitialized);
	GObjNoRegister = 1;
	GCheckConflicts = ParseParam(appCmdLine(), TEXT("CONFLICTS"));
	GNoGC = ParseParam(appCmdLine(), TEXT("NOGC"));
	ResetObjectHash();

	// The class objects of Core, in catalogue order.
	RegisterCoreClasses();

	// Must be set before ProcessRegistrants, because Register checks it.
	GObjInitialized = 1;
	ProcessRegistrants();

	// Comes after ProcessRegistrants, so that the native classes are registered before an object
	// is made from one. The constructor is called as a separate step on the allocated object.
	GObjTransientPkg = static_cast<UPackage*>(
	    StaticAllocateObject(UPackage::StaticClass(), nullptr, FName(NAME_Transient), 0, nullptr, GErrorDevice()));
	(*UPackage::StaticClass()->ClassConstructor)(GObjTransientPkg);
	GObjTransientPkg->AddToRoot();

	GObjPackageRemap = new TMultiMap<FName, FName>;
	// Only this map keeps these names: made native so no purge deletes them.
	GObjPackageRemap->Add(FName(TEXT("ZarnakI"), FNAME_FindOrAddNative),
	                      FName(TEXT("ZarnakShare"), FNAME_FindOrAddNative));

	GShutdownAfterErrorHook = &UObject::StaticShutdownAfterError;
	GLog->Log(NAME_Init, TEXT("Object subsystem initialized"));
	unguard;
}

void UObject::StaticTick()
{
	guard(UObject::StaticTick);
	// A tick may not fall inside a load: the begin count has to be back at zero.
	check(GObjBeginLoadCount == 0);
	if (GNativeDuplicate)
		GError->Logf(TEXT("Duplicate native registered: %i"), GNativeDuplicate);
	if (GCastDuplicate)
		GError->Logf(TEXT("Duplicate cast registered: %i"), GCastDuplicate);
	unguard;
}

namespace
{
typedef void (*FObjectExitHook)();
TArray<FObjectExitHook>& ObjectExitHooks()
{
	// Created on first use, so a hook can be added during static initialisation, whatever order
	// the files are initialised in.
	static TArray<FObjectExitHook> Hooks;
	return Hooks;
}
} // namespace

void UObject::AddExitHook(void (*Hook)())
{
	TArray<FObjectExitHook>& Hooks = ObjectExitHooks();
	// Null and repeated hooks are ignored, so a function added twice still runs once, at the place
	// of its first addition.
	if (Hook && Hooks.FindItemIndex(Hook) == INDEX_NONE)
		Hooks.AddItem(Hook);
}

void UObject::StaticExit()
{
	guard(UObject::StaticExit);
	check(GObjLoaded.Num() == 0);
	check(GObjRegistrants.Num() == 0);
	check(!GAutoRegister);

	// The hooks run from a copy and the list is emptied first: a hook that adds another does not
	// disturb this loop, and the new one is not run by it. They run before the purge, while the
	// objects still exist.
	TArray<FObjectExitHook> Hooks = ObjectExitHooks();
	ObjectExitHooks().Empty();
	for (INT i = 0; i < Hooks.Num(); i++)
		Hooks(i)();

	if (GObjTransientPkg)
		GObjTransientPkg->RemoveFromRoot();
	// The exit purge marks nothing reached: every object is destroyed
	// (natives too), every object and name that is not native deleted.
	FArchiveTagUsed::MarkEverythingUnreached();
	GExitPurge = 1;
	PurgeGarbage();

	// Emptied only now, since PurgeGarbage walks GObjObjects to find what to destroy and delete.
	GObjObjects.Empty();
	GObjLoaded.Empty();
	GObjAvailable.Empty();
	GObjLoaders.Empty();
	GObjRoot.Empty();
	GObjRegistrants.Empty();
	GObjDrivers.Empty();
	GObjPreferences.Empty();
	GObjCachedLanguage[0] = 0;
	delete GObjPackageRemap;
	GObjPackageRemap = nullptr;
	GObjTransientPkg = nullptr;
	ResetObjectHash();
	// A hook installed by someone else in the meantime is left in place.
	if (GShutdownAfterErrorHook == &UObject::StaticShutdownAfterError)
		GShutdownAfterErrorHook = nullptr;

	GObjInitialized = 0;
	GLog->Log(NAME_Exit, TEXT("Object subsystem successfully closed."));
	unguard;
}

void UObject::StaticShutdownAfterError()
{
	static UBOOL Shutdown = 0;
	if (!GObjInitialized || Shutdown)
		return;
	// Set before the walk, so that an error raised inside it which leads back here returns at once
	// instead of starting over.
	Shutdown = 1;
	GLog->Log(NAME_Exit, TEXT("Executing UObject::StaticShutdownAfterError"));
	try
	{
		for (INT i = 0; i < GObjObjects.Num(); i++)
			if (GObjObjects(i))
				GObjObjects(i)->ConditionalShutdownAfterError();
	}
	catch (...)
	{
		// A failure in one object ends the walk for those after it, but goes no further than this
		// log line.
		GLog->Log(NAME_Exit, TEXT("Double fault in object manager ShutdownAfterError"));
	}
}
