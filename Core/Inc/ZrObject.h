// UObject: the base of every object the object system manages, with the
// global object table, hash and root set, and the class declaration macros.
#pragma once

#include "CoreTypes.h"
#include "ZrLocalize.h"
#include "ZrName.h"
#include "ZrObjFlags.h"
#include "ZrScriptCore.h"
#include "ZrString.h"
#include "ZrTemplate.h"

#include <new>

class FArchive;
class FOutputDevice;
class UClass;
class UField;
class UState;
class UFunction;
class UProperty;
class UPackage;
class ULinkerLoad;
class UPackageMap;
class ALevelInfo;
struct FGuid;
struct FScriptDelegate;
struct FMemberEvent;
struct FRegistryObjectInfo;
struct FPreferencesInfo;
template <typename K, typename V> class TMultiMap;

// Tags of the special constructors.
enum EInPlaceConstructor
{
	EC_InPlaceConstructor
};
enum ENativeConstructor
{
	EC_NativeConstructor
};
enum EStaticConstructor
{
	EC_StaticConstructor
};
// Builds nothing but the virtual table, in scratch memory.
enum EInternalVTable
{
	EC_InternalVTable
};

// A class's internal constructor: builds an instance in given memory.
typedef void (*FClassConstructor)(void*);
// Fetches a native class's virtual table pointer.
typedef void* (*FClassVTableFunc)();
// A static constructor, run on a class's defaults.
typedef void (UObject::*FClassStaticConstructor)();

// The any-package sentinel of lookups, and ConstructObject's default outer:
// an address no object has, aligned like one, so converting it to a
// UObject* is an ordinary pointer conversion.
#define ANY_PACKAGE (reinterpret_cast<UPackage*>(~PTRINT(7)))

/*-----------------------------------------------------------------------------
    Globals of the program shell that the object system reads. Start-up
    sets them; their defaults are those of a game run.
-----------------------------------------------------------------------------*/

extern UBOOL GIsEditor;
extern UBOOL GTransientNaming;
extern DWORD GUglyHackFlags;

/*-----------------------------------------------------------------------------
    Class declaration.
-----------------------------------------------------------------------------*/

// Declares the class object members of a native class. TPackage is a bare
// word (Core, Engine, ...).
#define DECLARE_BASE_CLASS(TClass, TSuperClass, TStaticFlags, TPackage)                                                \
private:                                                                                                               \
	static UClass* PrivateStaticClass;                                                                                 \
                                                                                                                       \
public:                                                                                                                \
	typedef TSuperClass Super;                                                                                         \
	typedef TClass ThisClass;                                                                                          \
	enum                                                                                                               \
	{                                                                                                                  \
		StaticClassFlags = (TStaticFlags)                                                                              \
	};                                                                                                                 \
	static UClass* GetPrivateStaticClass##TClass(const TCHAR* Package);                                               \
	static void InitializePrivateStaticClass##TClass();                                                                \
	static UClass* StaticClass()                                                                                       \
	{                                                                                                                  \
		if (!PrivateStaticClass)                                                                                       \
		{                                                                                                              \
			PrivateStaticClass = GetPrivateStaticClass##TClass(TEXT(#TPackage));                                      \
			InitializePrivateStaticClass##TClass();                                                                    \
		}                                                                                                              \
		return PrivateStaticClass;                                                                                     \
	}                                                                                                                  \
	static UClass** StaticClassSlot() { return &PrivateStaticClass; }                                                  \
	static const TCHAR* StaticPackage() { return TEXT(#TPackage); }                                                   \
	static void InternalConstructor(void* X) { ::new (X) TClass; }                                                     \
	static void* InternalVTable()                                                                                      \
	{                                                                                                                  \
		/* Built once and kept: the members' own constructors run too, and what */                                   \
		/* they allocate (a URL's strings) stays reachable. */                                                         \
		alignas(TClass) static BYTE Scratch[sizeof(TClass)];                                                           \
		static void* const VTable = (::new (Scratch) TClass(EC_InternalVTable), *reinterpret_cast<void**>(Scratch));  \
		return VTable;                                                                                                 \
	}

// A class with a super class: adds the vtable-only constructor.
#define DECLARE_CLASS(TClass, TSuperClass, TStaticFlags, TPackage)                                                     \
	DECLARE_BASE_CLASS(TClass, TSuperClass, TStaticFlags, TPackage)                                                    \
	TClass(EInternalVTable V) : TSuperClass(V) {}

// Declares the class an instance's outer must belong to (UObject when not
// declared).
#define DECLARE_WITHIN(TWithinClass)                                                                                   \
public:                                                                                                                \
	typedef TWithinClass WithinClass;

// Defines the class object and its registration pair. One use per native
// class, in a source file.
#define IMPLEMENT_CLASS(TClass)                                                                                        \
	UClass* TClass::PrivateStaticClass = nullptr;                                                                      \
	UClass* TClass::GetPrivateStaticClass##TClass(const TCHAR* Package)                                               \
	{                                                                                                                  \
		return UObject::CreateNativeClass(sizeof(TClass), TClass::StaticClassFlags, &TEXT(#TClass)[1], Package,       \
		                                  &TClass::InternalConstructor, &TClass::InternalVTable,                        \
		                                  static_cast<FClassStaticConstructor>(&TClass::StaticConstructor));           \
	}                                                                                                                  \
	void TClass::InitializePrivateStaticClass##TClass()                                                                \
	{                                                                                                                  \
		UObject::LinkNativeClass(PrivateStaticClass,                                                                   \
		                         static_cast<void*>(TClass::Super::StaticClassSlot()) ==                               \
		                                 static_cast<void*>(TClass::StaticClassSlot())                                 \
		                             ? nullptr                                                                         \
		                             : TClass::Super::StaticClass(),                                                   \
		                         TClass::WithinClass::StaticClass());                                                  \
	}

/*-----------------------------------------------------------------------------
    UObject.
-----------------------------------------------------------------------------*/

// A native object waiting for registration: its name and package texts.
struct FObjectRegistration
{
	UObject* Object;
	const TCHAR* NameText;
	const TCHAR* PackageText;
	FObjectRegistration* Next;
};

class UObject
{
	DECLARE_BASE_CLASS(UObject, UObject, CLASS_Abstract, Core)
	DECLARE_WITHIN(UObject)

	friend class UClass;
	friend class FObjectIterator;

public:
	// Sets nothing: the memory was filled by StaticAllocateObject.
	UObject() {}
	UObject(EInternalVTable) {}
	UObject(const UObject& Src);
	UObject(EInPlaceConstructor, UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags);
	UObject(ENativeConstructor, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);
	UObject(EStaticConstructor, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);
	UObject& operator=(const UObject&);
	void StaticConstructor() {}

	// Frees the memory through GMalloc.
	void operator delete(void* Object);

	// Virtual operations, in their slot order.
	virtual UBOOL QueryInterface(const FGuid& RefIID, void** InterfacePtr);
	virtual DWORD AddRef();
	virtual DWORD Release();
	virtual ~UObject() noexcept(false);
	virtual void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr);
	// Delegates from native code: the called function must take the
	// parameters Shape describes (ZrEventCall.h).
	virtual void ProcessDelegate(FName DelegateName, FScriptDelegate* Delegate, const FMemberEvent& Shape, void* Parms,
	                             void* Result = nullptr);
	virtual void ProcessState(FLOAT DeltaSeconds);
	virtual UBOOL ProcessRemoteFunction(UFunction* Function, void* Parms, FFrame* Stack);
	virtual void Modify();
	virtual void PostLoad();
	virtual void Destroy();
	virtual void Serialize(FArchive& Ar);
	virtual UBOOL IsPendingKill() { return 0; }
	virtual INT GotoState(FName State);
	virtual INT GotoLabel(FName Label);
	virtual void ScriptInit(ALevelInfo* /*LevelInfo*/) {}
	virtual void InitExecution();
	virtual void ShutdownAfterError() {}
	virtual void PostEditChange() { Modify(); }
	virtual void PreEditUndo() {}
	virtual void PostEditUndo() {}
	virtual void CallFunction(FFrame& TheStack, void* Result, UFunction* Function);
	virtual UBOOL ScriptConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor);
	virtual void Register();
	virtual void LanguageChange();
	virtual void Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr);
	virtual void NetDirty(UProperty* /*Property*/) {}
	virtual void ExecutingBadStateCode(FFrame& Stack);

	// Accessors.
	INT GetIndex() const { return Index; }
	UObject* GetOuter() const { return Outer; }
	ULinkerLoad* GetLinker() const { return _Linker; }
	INT GetLinkerIndex() const { return _LinkerIndex; }
	FStateFrame* GetStateFrame() const { return StateFrame; }
	DWORD GetFlags() const { return ObjectFlags; }
	void SetFlags(DWORD NewFlags) { ObjectFlags |= NewFlags; }
	void ClearFlags(DWORD NewFlags) { ObjectFlags &= ~NewFlags; }
	FName GetFName() const { return Name; }
	const TCHAR* GetName() const { return *Name; }
	UClass* GetClass() const { return Class; }
	// The object's class or one of its supers is SomeBase.
	UBOOL IsA(UClass* SomeBase) const;
	// The object's class or one of its supers has that name (for classes
	// known only by name, e.g. script classes that are not native); a text
	// that is no name yet names no class.
	UBOOL IsAByName(FName ClassName) const;
	UBOOL IsAByName(const TCHAR* ClassName) const;
	// SomeOuter is in the chain of outers (or null).
	UBOOL IsIn(UObject* SomeOuter) const;

	// Path "Outer.Name" below StopOuter; "None" when this is StopOuter.
	FString GetPathName(UObject* StopOuter = nullptr) const;
	// "Class Package.Name".
	FString GetFullName() const;
	UBOOL IsValid() const;

	UBOOL ConditionalDestroy();
	void ConditionalRegister();
	void ConditionalPostLoad();
	void ConditionalShutdownAfterError();
	void SetLinker(ULinkerLoad* L, INT I);

	UField* FindObjectField(FName InName, UBOOL Global = 0);
	UFunction* FindFunction(FName InName, UBOOL Global = 0);
	UFunction* FindFunctionChecked(FName InName, UBOOL Global = 0);
	UState* FindState(FName InName);

	// The script interpreter's entry for functions without native code.
	void ProcessInternal(FFrame& Stack, void* Result);

	// Script properties by name (ignoring case), one lookup per kind: 1 and
	// the value or its location in this object (element 0), or 0 with the
	// out parameters untouched.
	INT FindArrayProperty(FString Name, FArray** Array, INT* ElementSize);
	INT FindObjectProperty(FString Name, UObject*** Object);
	INT FindStructProperty(FString Name, BYTE** StructValue);
	INT FindFloatProperty(FString Name, FLOAT* Value);
	INT FindIntProperty(FString Name, INT* Value);
	INT FindPointerProperty(FString Name, PTRINT* Value);
	INT FindBoolProperty(FString Name, INT* Value);
	INT FindFNameProperty(FString Name, FName* Value);

	// Per-class configuration (ZrConfig.cpp): the configuration properties
	// of this object from their ini sections, and back.
	void LoadConfig(UBOOL Propagate = 0, UClass* InClass = nullptr, const TCHAR* Filename = nullptr,
	                UBOOL RestoreDefaults = 0, UBOOL Iterate = 0, UBOOL Notify = 0, UProperty* Property = nullptr);
	void SaveConfig(DWORD Flags = CPF_Config, const TCHAR* Filename = nullptr);
	// Removes the keys of the class (or of one property) from the ini and
	// reloads the class's default values.
	void ClearConfig(UClass* InClass = nullptr, const TCHAR* PropertyName = nullptr);
	// Copies the class's keys (or one property's) from the shipped default
	// files into the ini and reloads.
	static void ResetConfig(UClass* InClass, const TCHAR* PropertyName = nullptr);
	// Sets a property of the class defaults (and with Immediate of every
	// instance) from text, then saves the defaults' configuration.
	static void GlobalSetProperty(const TCHAR* Value, UClass* InClass, UProperty* Property, INT Offset,
	                              UBOOL Immediate);

	// Localised properties and the language (ZrLocalized.cpp).
	void LoadLocalized();
	static const TCHAR* GetLanguage();
	// Changes the language and calls LanguageChange on every object.
	static void SetLanguage(const TCHAR* LangExt);

	// The registry of the localisation files' [Public] sections
	// (ZrRegistry.cpp).
	static void CacheDrivers(UBOOL ForceRefresh = 0);
	static void GetRegistryObjects(TArray<FRegistryObjectInfo>& Results, UClass* InClass, UClass* MetaClass,
	                               UBOOL ForceRefresh = 0);
	static void GetPreferences(TArray<FPreferencesInfo>& Results, const TCHAR* ParentCaption, UBOOL ForceRefresh = 0);
	// Sets properties of this object from "Name=Value" pairs.
	void ParseParms(const TCHAR* Parms);

	// Text export (ZrExport.cpp): the property values of the data at Object
	// (of ObjectClass) as "Name=Value" lines (and "Name(i)=Value" for array
	// elements), only where they differ from the data at Diff of DiffClass
	// (without diff data: where they are not zero or empty). Lines are
	// indented by Indent + 1 blanks (none for a negative Indent); objects of
	// properties marked for inline export are written first as nested
	// blocks.
	static void ExportProperties(FOutputDevice& Out, UClass* ObjectClass, BYTE* Object, INT Indent, UClass* DiffClass,
	                             BYTE* Diff);
	static TArray<FRegistryObjectInfo> GObjDrivers;
	static TArray<FPreferencesInfo> GObjPreferences;
	static TCHAR GObjCachedLanguage[32];

	// Allocation, construction and lookup.
	static UObject* StaticAllocateObject(UClass* Class, UObject* InOuter = GetTransientPackageAny(),
	                                     FName Name = NAME_None, DWORD SetFlags = 0, UObject* Template = nullptr,
	                                     FOutputDevice* Error = GErrorDevice(), UObject* Ptr = nullptr,
	                                     UObject* SuperObject = nullptr);
	static UObject* StaticConstructObject(UClass* Class, UObject* InOuter = GetTransientPackageAny(),
	                                      FName Name = NAME_None, DWORD SetFlags = 0, UObject* Template = nullptr,
	                                      FOutputDevice* Error = GErrorDevice(), UObject* SuperObject = nullptr);
	static FName MakeUniqueObjectName(UObject* Outer, UClass* Class);
	static UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, UBOOL ExactClass = 0);
	static UObject* StaticFindObjectChecked(UClass* Class, UObject* InOuter, const TCHAR* Name,
	                                        UBOOL ExactClass = 0);
	// The bin walk of a lookup: Name directly in InOuter (anywhere inside it,
	// or anywhere at all without an outer, when AnyPackage is set).
	static UObject* StaticFindObjectFast(UClass* Class, UObject* InOuter, FName Name, UBOOL ExactClass = 0,
	                                     UBOOL AnyPackage = 0);
	static UBOOL ResolveName(UObject*& InPackage, const TCHAR*& InName, UBOOL Create, UBOOL Throw);

	// Loading (ZrObjectLoad.cpp). With LF_VerifyOnly, StaticLoadObject makes
	// nothing and returns null; Exists (when given) tells whether the object
	// is in its package file or in memory.
	static UObject* StaticLoadObject(UClass* ObjectClass, UObject* InOuter, const TCHAR* InName,
	                                 const TCHAR* Filename, DWORD LoadFlags, UPackageMap* Sandbox,
	                                 UBOOL* Exists = nullptr);
	static UClass* StaticLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* InName, const TCHAR* Filename,
	                               DWORD LoadFlags, UPackageMap* Sandbox);
	static UObject* LoadPackage(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags);
	static ULinkerLoad* GetPackageLinker(UObject* InOuter, const TCHAR* InFilename, DWORD LoadFlags,
	                                     UPackageMap* Sandbox, FGuid* CompatibleGuid, INT Generation = 0);
	static void BeginLoad();
	static void EndLoad();
	static void ResetLoaders(UObject* Pkg, UBOOL DynamicOnly, UBOOL ForceLazyLoad);
	static void VerifyLinker(ULinkerLoad* Linker);
	static void SafeLoadError(DWORD LoadFlags, const TCHAR* Error, const TCHAR* Message);
	// Saving (ZrObjectSave.cpp): writes InOuter and the objects inside it
	// that have any of TopLevelFlags, plus Base, with everything they
	// reach inside InOuter, to Filename. Conform is the loader of an earlier
	// version of the file whose GUID, names and export positions are kept.
	// True when the new file replaced the old one; on failure the reason
	// goes to Error (GWarn when null) and the old file is untouched.
	static UBOOL SavePackage(UObject* InOuter, UObject* Base, DWORD TopLevelFlags, const TCHAR* Filename,
	                         FOutputDevice* Error, ULinkerLoad* Conform = nullptr);
	// Loads the package of the file, closes its loaders and deletes the
	// file; the file manager's result.
	static UBOOL DeletePackage(const TCHAR* Filename);
	static UPackage* CreatePackage(UObject* InOuter, const TCHAR* PkgName);
	static void BindPackage(UPackage* Pkg);
	static UObject* GetIndexedObject(INT Index)
	{
		return DWORD(Index) < DWORD(GObjObjects.Num()) ? GObjObjects.GetData()[Index] : nullptr;
	}
	static INT GetObjectTableSize() { return GObjObjects.Num(); }
	static UPackage* GetTransientPackage() { return GObjTransientPkg; }
	static ULinkerLoad* GetLoader(INT i) { return GObjLoaders(i); }
	static INT GetLoaderCount() { return GObjLoaders.Num(); }
	static UBOOL GetInitialized() { return GObjInitialized; }
	static INT GetRootSetSize() { return GObjRoot.Num(); }
	static UBOOL IsRooted(const UObject* Obj);
	void AddToRoot();
	void RemoveFromRoot();

	static void InitProperties(BYTE* Data, INT DataCount, UClass* DefaultsClass, BYTE* Defaults, INT DefaultsCount,
	                           UObject* DestObject = nullptr, UObject* SuperObject = nullptr,
	                           INT InstanceSubobjects = 0);
	static void ExitProperties(BYTE* Data, UClass* Class);
	static void InitClassDefaultObject(UClass* InClass, UBOOL SetOuter = 0);

	// Start-up, shutdown and registration.
	static void StaticInit();
	static void StaticExit();
	// Runs Hook once at the start of StaticExit, before the exit purge
	// (hooks in the order added; adding one twice changes nothing). For
	// native state the purge never reaches, such as what a class's
	// default object owns.
	static void AddExitHook(void (*Hook)());
	static void StaticTick();
	static void StaticShutdownAfterError();
	static void ProcessRegistrants();

	// Garbage collection (ZrObjectGC.cpp). The roots are GObjRoot, every
	// native object and every object having any bit of KeepFlags;
	// reachability is learnt from each reached object's Serialize.
	static void CollectGarbage(DWORD KeepFlags);
	// Presents the roots to Ar: the elements of GObjRoot in place, then, in
	// table order, a copy of the pointer of every object with any bit of
	// KeepFlags and all bits of RequiredFlags.
	static void SerializeRootSet(FArchive& Ar, DWORD KeepFlags, DWORD RequiredFlags);
	// Destroys, then deletes, what the last marking left unreached (natives
	// are kept, and only destroyed by the exit purge), then deletes the
	// unreached names that are not native. Does nothing under GNoGC.
	static void PurgeGarbage();
	// Marks from the roots as a collection does (without purging) and tells
	// whether Res's object was reached. IgnoreReference nulls Res during the marking, so the
	// caller's own reference does not count.
	static UBOOL IsReferenced(UObject*& Res, DWORD KeepFlags, UBOOL IgnoreReference);
	// When Res's object is not native and not referenced, purges everything
	// the marking left unreached and returns true.
	static UBOOL AttemptDelete(UObject*& Res, DWORD KeepFlags, UBOOL IgnoreReference);
	// Builds a native class object (the creation half of a registration
	// pair) and links it (the linking half).
	static UClass* CreateNativeClass(INT Size, DWORD Flags, const TCHAR* NameText, const TCHAR* PackageText,
	                                 FClassConstructor Ctor, FClassVTableFunc VTable,
	                                 FClassStaticConstructor StaticCtor);
	static void LinkNativeClass(UClass* Class, UClass* SuperClass, UClass* WithinClass);

	// The object system's console commands (ZrObjectExec.cpp): true when
	// Cmd was one of them, also when it then reported a usage error.
	static UBOOL StaticExec(const TCHAR* Cmd, FOutputDevice& Ar);
	// The script profile: per-function time and calls per tick, and its
	// reset (counters to 0, GTicks to 1).
	static void DumpProfilingData(FOutputDevice& Ar);
	static void ResetProfilingData();

	// Reference tracing (ZrObjectRefs.cpp): every object that references
	// Target, in table order; the recorded route from a root to Target
	// (untouched for a null Target).
	static void GetReferencers(UObject* Target, TArray<UObject*>& Result);
	static void GetShortestRoute(UObject* Target, TArray<UObject*>& Route);
	// Script: GetReferencers(Target, out array<Object> Referencers).
	void execGetReferencers(FFrame& Stack, void* Result);

	// GError as a plain output device (default argument of the allocators).
	static FOutputDevice* GErrorDevice();
	// The any-package sentinel as an outer argument.
	static UObject* GetTransientPackageAny() { return reinterpret_cast<UObject*>(ANY_PACKAGE); }

	// Hash and table.
	void HashObject();
	void UnhashObject(INT OuterIndex);
	void AddObject(INT InIndex);

	// The name hash starts with OBJ_HASH_COUNT bins and doubles whenever it
	// holds as many objects as bins, so chains stay short at any
	// count; each chain keeps its order (newest first) through a doubling.
	enum
	{
		OBJ_HASH_COUNT = 4096
	};
	static INT ObjectHashBin(FName InName) { return InName.GetIndex() & (GObjHashBins - 1); }
	static void ResetObjectHash();
	static void GrowObjectHash();

	// Object-system globals.
	static UBOOL GObjInitialized;
	static UBOOL GObjNoRegister;
	static INT GObjRegisterCount;
	static FObjectRegistration* GAutoRegister;
	static TArray<UObject*> GObjRegistrants;
	static TArray<UObject*> GObjObjects;
	static TArray<INT> GObjAvailable;
	static TArray<UObject*> GObjRoot;
	static TArray<UObject*> GObjLoaded;
	static TArray<ULinkerLoad*> GObjLoaders;
	static UObject** GObjHash;
	static INT GObjHashBins;
	static INT GObjHashed;
	static UPackage* GObjTransientPkg;
	static TMultiMap<FName, FName>* GObjPackageRemap;
	static INT GObjBeginLoadCount;
	static INT GImportCount;

protected:
	// Header, in this order.
	INT Index;
	UObject* HashNext;
	FStateFrame* StateFrame;
	ULinkerLoad* _Linker;
	INT _LinkerIndex;
	UObject* Outer;
	DWORD ObjectFlags;
	union
	{
		// Not constructed by the default constructor: the memory holds it.
		FName Name;
	};
	UClass* Class;

	void FreeStateFrame();
	void LinkRegistrant(const TCHAR* InName, const TCHAR* InPackageName, UBOOL Chain);
	FObjectRegistration* TakeRegistration();
};

// Flags shared by the object system.
extern UBOOL GCheckConflicts;
// Garbage collection: GNoGC ("NOGC") keeps the purge from freeing anything;
// GExitPurge is set for the shutdown's final purge; GIsGarbageCollecting
// while a purge destroys and deletes objects; GGarbageRefCount counts the
// references presented to the last marking.
extern UBOOL GNoGC;
extern UBOOL GExitPurge;
extern UBOOL GIsGarbageCollecting;
extern INT GGarbageRefCount;

// Localised error texts of the object system ("Errors" section): LocalizeError.

// Maps keyed by object pointers hash by the object's table index (0 for a
// null pointer) and compare the pointers themselves. Pointers to derived
// classes convert, so TMap<UClass*, ...> hashes the same way.
inline DWORD GetTypeHash(const UObject* Obj)
{
	return Obj ? static_cast<DWORD>(Obj->GetIndex()) : 0;
}

// The full name of a possibly null object ("None" for null).
FString GetFullNameSafe(const UObject* Obj);
FString GetPathNameSafe(const UObject* Obj);

// An object operand of loaded code: index plus one in the object table
// (0 for none). Code keeps the objects it names alive, so the slot holds the
// object the code was loaded with.
inline UObject* FFrame::ReadObject()
{
	const DWORD V = appReadUnaligned<DWORD>(Code);
	Code += 4;
	return V - 1 < 0x7FFFFFFFu ? UObject::GetIndexedObject(static_cast<INT>(V - 1)) : nullptr;
}
