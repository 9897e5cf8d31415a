// Object allocation, the object table and hash, lookup by name, packages
// by name and the root set.
#include "ZrConfigCache.h"
#include "ZrMalloc.h"
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrCoreInit.h"
#include "ZrError.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrObjBas.h"
#include "ZrLinker.h"
#include "ZrObjBas.h"
#include "ZrObjectSerialTable.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"

UBOOL UObject::GObjInitialized = 0;
UBOOL UObject::GObjNoRegister = 0;
INT UObject::GObjRegisterCount = 0;
FObjectRegistration* UObject::GAutoRegister = nullptr;
TArray<UObject*> UObject::GObjRegistrants;
TArray<UObject*> UObject::GObjObjects;
TArray<INT> UObject::GObjAvailable;
TArray<UObject*> UObject::GObjRoot;
TArray<UObject*> UObject::GObjLoaded;
TArray<ULinkerLoad*> UObject::GObjLoaders;
UObject** UObject::GObjHash = nullptr;
INT UObject::GObjHashBins = 0;
INT UObject::GObjHashed = 0;
UPackage* UObject::GObjTransientPkg = nullptr;
TMultiMap<FName, FName>* UObject::GObjPackageRemap = nullptr;
INT UObject::GObjBeginLoadCount = 0;

UBOOL GCheckConflicts = 0;
UBOOL GNoGC = 0;
UBOOL GExitPurge = 0;
UBOOL GIsGarbageCollecting = 0;

FOutputDevice* UObject::GErrorDevice()
{
	return GError;
}

namespace
{
// A report on a caller's device through a localised format.
template <typename... A> void ReportLocalized(FOutputDevice* Error, const TCHAR* Key, const TCHAR* Package,
                                             const A&... Args)
{
	TCHAR Buf[LOGF_BUFFER_SIZE];
	appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeError(Key, Package), Args...);
	Error->Log(Buf);
}

// Each hashed object's predecessor in its bin (null for a bin's head), by
// object index, so that unhashing needs no walk: transient objects are
// named after their class, so one bin can hold thousands of them (every
// actor channel of a busy server).
UObject** GHashPrev = nullptr;
INT GHashPrevNum = 0;

void SetHashPrev(UObject* Obj, UObject* Prev)
{
	const INT Index = Obj->GetIndex();
	check(Index >= 0);
	if (Index >= GHashPrevNum)
	{
		INT Num = GHashPrevNum ? GHashPrevNum : 4096;
		while (Num <= Index)
			Num *= 2;
		GHashPrev = static_cast<UObject**>(appRealloc(GHashPrev, sizeof(UObject*) * SIZE_T(Num), TEXT("ObjectHashPrev")));
		for (INT i = GHashPrevNum; i < Num; i++)
			GHashPrev[i] = nullptr;
		GHashPrevNum = Num;
	}
	GHashPrev[Index] = Prev;
}

UObject* HashPrevOf(const UObject* Obj)
{
	const INT Index = Obj->GetIndex();
	return Index >= 0 && Index < GHashPrevNum ? GHashPrev[Index] : nullptr;
}

} // namespace

UObject* UObject::StaticFindObjectFast(UClass* Class, UObject* InOuter, FName InName, UBOOL ExactClass,
                                       UBOOL AnyPackage)
{
	if (!GObjHash)
		return nullptr;
	for (UObject* Hash = GObjHash[ObjectHashBin(InName)]; Hash; Hash = Hash->HashNext)
	{
		if (Hash->Name != InName)
			continue;
		if (!((AnyPackage && !InOuter) || Hash->Outer == InOuter || (AnyPackage && Hash->IsIn(InOuter))))
			continue;
		if (Class && !(ExactClass ? Hash->Class == Class : Hash->IsA(Class)))
			continue;
		return Hash;
	}
	return nullptr;
}

/*-----------------------------------------------------------------------------
    Table and hash.
-----------------------------------------------------------------------------*/

void UObject::ResetObjectHash()
{
	if (GObjHashBins != OBJ_HASH_COUNT)
	{
		appFree(GObjHash);
		GObjHash = static_cast<UObject**>(appMalloc(sizeof(UObject*) * SIZE_T(OBJ_HASH_COUNT), TEXT("ObjectHash")));
		GObjHashBins = OBJ_HASH_COUNT;
	}
	for (INT i = 0; i < GObjHashBins; i++)
		GObjHash[i] = nullptr;
	for (INT i = 0; i < GHashPrevNum; i++)
		GHashPrev[i] = nullptr;
	GObjHashed = 0;
}

void UObject::GrowObjectHash()
{
	guard(UObject::GrowObjectHash);
	const INT OldBins = GObjHashBins;
	const INT NewBins = OldBins * 2;
	UObject** NewHash = static_cast<UObject**>(appMalloc(sizeof(UObject*) * SIZE_T(NewBins), TEXT("ObjectHash")));
	// Old bin b splits into new bins b and b + OldBins; walking each old
	// chain in order and appending keeps every new chain in the old order.
	for (INT b = 0; b < OldBins; b++)
	{
		UObject** Tails[2] = {&NewHash[b], &NewHash[b + OldBins]};
		for (UObject* Obj = GObjHash[b]; Obj;)
		{
			UObject* Next = Obj->HashNext;
			UObject**& Tail = Tails[(Obj->Name.GetIndex() & OldBins) ? 1 : 0];
			*Tail = Obj;
			Tail = &Obj->HashNext;
			Obj = Next;
		}
		*Tails[0] = nullptr;
		*Tails[1] = nullptr;
	}
	appFree(GObjHash);
	GObjHash = NewHash;
	GObjHashBins = NewBins;
	for (INT b = 0; b < NewBins; b++)
	{
		UObject* Prev = nullptr;
		for (UObject* Obj = GObjHash[b]; Obj; Obj = Obj->HashNext)
		{
			SetHashPrev(Obj, Prev);
			Prev = Obj;
		}
	}
	unguard;
}

void UObject::HashObject()
{
	if (!GObjHash)
		ResetObjectHash();
	if (GObjHashed >= GObjHashBins && GObjHashBins < (1 << 26))
		GrowObjectHash();
	const INT Bin = ObjectHashBin(Name);
	HashNext = GObjHash[Bin];
	if (HashNext)
		SetHashPrev(HashNext, this);
	SetHashPrev(this, nullptr);
	GObjHash[Bin] = this;
	GObjHashed++;
}

void UObject::UnhashObject(INT)
{
	guard(UObject::UnhashObject);
	check(GObjHash);
	UObject* Prev = HashPrevOf(this);
	UObject** Link = Prev ? &Prev->HashNext : &GObjHash[ObjectHashBin(Name)];
	// The object must be hashed, where its predecessor says.
	check(*Link == this);
	*Link = HashNext;
	if (HashNext)
		SetHashPrev(HashNext, Prev);
	SetHashPrev(this, nullptr);
	GObjHashed--;
	unguard;
}

void UObject::AddObject(INT InIndex)
{
	guard(UObject::AddObject);
	if (InIndex == INDEX_NONE)
	{
		if (GObjAvailable.Num())
		{
			InIndex = GObjAvailable.Pop();
			check(GObjObjects(InIndex) == nullptr);
		}
		else
		{
			InIndex = GObjObjects.AddItem(nullptr);
		}
	}
	GObjObjects(InIndex) = this;
	Index = InIndex;
	appObjectSerialAdded(InIndex);
	HashObject();
	unguard;
}

void UObject::AddToRoot()
{
	GObjRoot.AddItem(this);
}

void UObject::RemoveFromRoot()
{
	GObjRoot.RemoveItem(this);
}

UBOOL UObject::IsRooted(const UObject* Obj)
{
	for (const UObject* R : GObjRoot)
		if (R == Obj)
			return 1;
	return 0;
}

/*-----------------------------------------------------------------------------
    Lookup by name.
-----------------------------------------------------------------------------*/

UBOOL UObject::ResolveName(UObject*& InPackage, const TCHAR*& InName, UBOOL Create, UBOOL Throw)
{
	guard(UObject::ResolveName);
	check(InName);
	if ((appStrnicmp(InName, TEXT("ini:"), 4) == 0 || appStrnicmp(InName, TEXT("usr:"), 4) == 0) &&
	    appStrchr(InName, '.'))
	{
		// A configuration reference: the text after the prefix is split at
		// its last dot into section and key, read from the main ini ("ini:")
		// or the user ini ("usr:"), and the value read is the name.
		static TCHAR Resolved[1024];
		const UBOOL User = appStrnicmp(InName, TEXT("usr:"), 4) == 0;
		const FString Ref(InName + 4);
		const INT Dot = Ref.InStr(TEXT("."), 1);
		FString Value;
		if (Dot <= 0 || !GConfig ||
		    !GConfig->GetString(*Ref.Left(Dot), *Ref.Mid(Dot + 1), Value, User ? GUserIni : GIni) || !Value.Len() ||
		    Value.Len() >= INT(ARRAY_COUNT(Resolved)))
		{
			if (Throw)
				appThrowLocalized(TEXT("ConfigNotFound"), InName);
			return 0;
		}
		appStrncpy(Resolved, *Value, ARRAY_COUNT(Resolved));
		InName = Resolved;
	}
	while (const TCHAR* Dot = appStrchr(InName, '.'))
	{
		const FString Partial = FString(InName).Left(static_cast<INT>(Dot - InName));
		if (Create)
		{
			InPackage = CreatePackage(InPackage, *Partial);
			if (!InPackage)
				return 0;
		}
		else
		{
			const FName PartialName(*Partial, FNAME_FindOnly);
			if (PartialName == NAME_None)
				return 0;
			UObject* Found = StaticFindObjectFast(UPackage::StaticClass(), InPackage, PartialName);
			if (!Found)
				Found = StaticFindObjectFast(nullptr, InPackage, PartialName);
			if (!Found && !InPackage)
				Found = StaticFindObjectFast(nullptr, nullptr, PartialName, 0, 1);
			if (!Found)
				return 0;
			InPackage = Found;
		}
		InName = Dot + 1;
	}
	return 1;
	unguard;
}

UObject* UObject::StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* InName, UBOOL ExactClass)
{
	guard(UObject::StaticFindObject);
	check(InName);
	UBOOL AnyPackage = InOuter == reinterpret_cast<UObject*>(ANY_PACKAGE);
	if (AnyPackage)
		InOuter = nullptr;
	if (!ResolveName(InOuter, InName, 0, 0))
		return nullptr;
	const FName Name(InName, FNAME_FindOnly);
	if (Name == NAME_None)
		return nullptr;
	return StaticFindObjectFast(Class, InOuter, Name, ExactClass, AnyPackage);
	unguard;
}

UObject* UObject::StaticFindObjectChecked(UClass* Class, UObject* InOuter, const TCHAR* InName, UBOOL ExactClass)
{
	guard(UObject::StaticFindObjectChecked);
	UObject* Result = StaticFindObject(Class, InOuter, InName, ExactClass);
	if (!Result)
	{
		const FString OuterName = InOuter == reinterpret_cast<UObject*>(ANY_PACKAGE) ? FString(TEXT("Any"))
		                          : InOuter                                          ? FString(InOuter->GetName())
		                                                                             : FString(TEXT("None"));
		ReportLocalized(GError, TEXT("ObjectNotFound"), TEXT("Core"), Class ? Class->GetName() : TEXT("None"),
		                *OuterName, InName);
	}
	return Result;
	unguard;
}

UPackage* UObject::CreatePackage(UObject* InOuter, const TCHAR* PkgName)
{
	guard(UObject::CreatePackage);
	if (!PkgName)
		return nullptr;
	ResolveName(InOuter, PkgName, 1, 0);
	if (!*PkgName)
		return nullptr;
	const FName Name(PkgName);
	UPackage* Result =
	    static_cast<UPackage*>(StaticFindObjectFast(UPackage::StaticClass(), InOuter, Name, 0, 0));
	if (!Result)
		Result = static_cast<UPackage*>(StaticConstructObject(UPackage::StaticClass(), InOuter, Name, RF_Public));
	return Result;
	unguard;
}

void UObject::BindPackage(UPackage* Pkg)
{
	// Everything is linked into the executable: no module is ever opened by
	// a package's name. A top-level package whose natives are compiled in
	// gets a handle that stands for the program itself.
	if (Pkg && !Pkg->DllHandle && !Pkg->GetOuter() && !Pkg->AttemptedBind)
	{
		Pkg->AttemptedBind = 1;
		static BYTE LinkedProgram = 0;
		if (appIsLinkedPackage(Pkg->GetFName()))
			Pkg->DllHandle = &LinkedProgram;
	}
}

FName UObject::MakeUniqueObjectName(UObject* Outer, UClass* Class)
{
	guard(UObject::MakeUniqueObjectName);
	check(Class);
	FString Base(Class->GetName());
	INT BaseLen = Base.Len();
	while (BaseLen > 0 && Base.GetCharArray()(BaseLen - 1) >= '0' && Base.GetCharArray()(BaseLen - 1) <= '9')
		BaseLen--;
	Base = Base.Left(BaseLen);
	for (;;)
	{
		const FString Digits(appItoa(Class->ClassUnique++));
		const FString Candidate = Base.Left(62 - Digits.Len()) + Digits;
		const FName Existing(*Candidate, FNAME_FindOnly);
		if (Existing == NAME_None || !StaticFindObjectFast(nullptr, Outer, Existing))
			return FName(*Candidate);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Allocation.
-----------------------------------------------------------------------------*/

UObject* UObject::StaticAllocateObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags,
                                       UObject* InTemplate, FOutputDevice* Error, UObject* Ptr,
                                       UObject* SuperObject)
{
	guard(UObject::StaticAllocateObject);
	check(Error);
	if (InOuter == reinterpret_cast<UObject*>(ANY_PACKAGE))
		InOuter = GObjTransientPkg;
	if (!InClass)
	{
		Error->Logf(TEXT("Empty class for object %s"), *InName);
		return nullptr;
	}
	check(InClass->ClassWithin);
	check(InClass->ClassConstructor);
	if (InClass->GetIndex() == INDEX_NONE && GObjRegisterCount == 0)
	{
		Error->Logf(TEXT("Unregistered class for %s"), *InName);
		return nullptr;
	}
	if (InClass->ClassFlags & CLASS_Abstract)
	{
		ReportLocalized(Error, TEXT("Abstract"), TEXT("Core"), *InName, InClass->GetName());
		return nullptr;
	}
	if (!InOuter && InClass != UPackage::StaticClass())
	{
		ReportLocalized(Error, TEXT("NotPackaged"), TEXT("Core"), InClass->GetName(), *InName);
		return nullptr;
	}
	if (InOuter && !InOuter->IsA(InClass->ClassWithin))
	{
		ReportLocalized(Error, TEXT("NotWithin"), TEXT("Core"), InClass->GetName(), *InName,
		                InOuter->GetClass()->GetName(), InClass->ClassWithin->GetName());
		return nullptr;
	}

	// Naming.
	UBOOL NamedAfterClass = 0;
	if (InName == NAME_None)
	{
		if (!GTransientNaming &&
		    (!GObjTransientPkg || InOuter == GObjTransientPkg || (InOuter && InOuter->IsIn(GObjTransientPkg)) ||
		     (InFlags & RF_Temporary)))
			NamedAfterClass = 1;
		else
			InName = MakeUniqueObjectName(InOuter, InClass);
	}
	else if (InName == NAME_Transient)
	{
		NamedAfterClass = 1;
	}

	if (GCheckConflicts && InName != NAME_None && GObjHash)
	{
		for (UObject* Hash = GObjHash[ObjectHashBin(InName)]; Hash; Hash = Hash->HashNext)
			if (Hash->Name == InName && Hash->Outer == InOuter && Hash->Class != InClass)
				GLog->Logf(TEXT("CONFLICT: %s - %s"), *Hash->GetFullName(), InClass->GetName());
	}

	UObject* Obj = NamedAfterClass ? nullptr : StaticFindObjectFast(InClass, InOuter, InName, 0, 0);
	INT KeptIndex = INDEX_NONE;
	UClass* ClassWithin = nullptr;
	FClassConstructor ClassConstructor = nullptr;
	FClassVTableFunc ClassVTable = nullptr;
	INT NativeSize = 0;
	DWORD ClassAbstract = 0;
	UBOOL WasClass = 0;
	if (!Obj)
	{
		if (!Ptr)
		{
			const INT Size = InClass->GetPropertiesSize();
			Ptr = static_cast<UObject*>(appMalloc(Size, *InName));
			if (!Ptr)
				appOutOfMemory(Size, *InName);
		}
	}
	else
	{
		check(!Ptr || Ptr == Obj);
		GNull->Logf(NAME_DevReplace, TEXT("Replacing %s"), Obj->GetName());
		if (Obj->GetClass() != InClass)
			ReportLocalized(GError, TEXT("NoReplace"), TEXT("Engine"), *Obj->GetFullName(), InClass->GetName());
		InFlags |= Obj->GetFlags() & (DWORD(RF_Native) | RF_CmdMarked | RF_LocalizedPerObject);
		KeptIndex = Obj->Index;
		if (Obj->IsA(UClass::StaticClass()))
		{
			UClass* OldClass = static_cast<UClass*>(Obj);
			WasClass = 1;
			ClassAbstract = OldClass->ClassFlags & CLASS_Abstract;
			ClassWithin = OldClass->ClassWithin;
			ClassConstructor = OldClass->ClassConstructor;
			ClassVTable = OldClass->ClassVTable;
			NativeSize = OldClass->NativeSize;
		}
		// A class replaced in place may chain fields that an earlier load
		// replaced in place too (a native class's declared fields given
		// their script side): link it again first, so that its Destroy
		// frees its defaults through the fields that exist now.
		if (WasClass && !GIsGarbageCollecting)
		{
			FArchive RelinkAr;
			static_cast<UClass*>(Obj)->Link(RelinkAr, 0);
		}
		// A natively declared array's element is native too; once the array
		// is replaced, the loaded one brings its own element and the old one
		// is garbage like any other object.
		if (UArrayProperty* Array = Cast<UArrayProperty>(Obj))
			if (Array->Inner && Array->Inner->GetOuter() == Obj)
				Array->Inner->ClearFlags(RF_Native);
		// Destroyed while the object is still whole, so that the class's own
		// Destroy runs before the destructors take it apart.
		Obj->ConditionalDestroy();
		Obj->~UObject();
		check(GObjAvailable.Num() && GObjAvailable.Last() == KeptIndex);
		GObjAvailable.Pop();
		Ptr = Obj;
	}

	if (InClass->ClassFlags & CLASS_Transient)
		InFlags |= RF_Temporary;

	// The native class's virtual table first, so the memory is an object of
	// the class's native type before its header is filled.
	*reinterpret_cast<void**>(Ptr) = InClass->ClassVTable ? InClass->ClassVTable() : UObject::InternalVTable();
	Ptr->_Linker = nullptr;
	Ptr->_LinkerIndex = INDEX_NONE;
	Ptr->Outer = InOuter;
	Ptr->Index = INDEX_NONE;
	Ptr->HashNext = nullptr;
	Ptr->StateFrame = nullptr;
	Ptr->ObjectFlags = InFlags;
	Ptr->Name = NamedAfterClass ? InClass->GetFName() : InName;
	Ptr->Class = InClass;

	const INT Size = InClass->GetPropertiesSize();
	InitProperties(reinterpret_cast<BYTE*>(Ptr), Size, InClass, reinterpret_cast<BYTE*>(InTemplate),
	               InTemplate ? Size : 0, (InFlags & RF_NeedLoad) ? nullptr : Ptr, SuperObject, 1);

	Ptr->AddObject(KeptIndex);
	check(Ptr->IsValid());

	if (InClass->ClassFlags & CLASS_PerObjectConfig)
	{
		Ptr->LoadConfig();
		Ptr->LoadLocalized();
	}
	if (WasClass)
	{
		UClass* NewClass = static_cast<UClass*>(Ptr);
		NewClass->ClassWithin = ClassWithin;
		NewClass->ClassConstructor = ClassConstructor;
		NewClass->ClassVTable = ClassVTable;
		NewClass->NativeSize = NativeSize;
		NewClass->ClassFlags |= ClassAbstract;
	}
	return Ptr;
	unguard;
}

UObject* UObject::StaticConstructObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags,
                                        UObject* InTemplate, FOutputDevice* Error, UObject* SuperObject)
{
	guard(UObject::StaticConstructObject);
	check(Error);
	UObject* Result = StaticAllocateObject(InClass, InOuter, InName, InFlags, InTemplate, Error, nullptr, SuperObject);
	if (Result)
		(*InClass->ClassConstructor)(Result);
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    Property data.
-----------------------------------------------------------------------------*/

void UObject::InitProperties(BYTE* Data, INT DataCount, UClass* DefaultsClass, BYTE* Defaults, INT DefaultsCount,
                             UObject* DestObject, UObject* SuperObject, INT InstanceSubobjects)
{
	guard(UObject::InitProperties);
	check(DataCount >= static_cast<INT>(sizeof(UObject)));
	if (!Defaults && DefaultsClass && DefaultsClass->Defaults.Num())
	{
		Defaults = DefaultsClass->Defaults.GetData();
		DefaultsCount = DefaultsClass->Defaults.Num();
	}
	const INT Header = sizeof(UObject);
	INT Inited = Header;
	if (Defaults)
	{
		const INT Copy = (DefaultsCount < DataCount ? DefaultsCount : DataCount) - Header;
		if (Copy > 0)
		{
			appMemcpy(Data + Header, Defaults + Header, Copy);
			Inited = Header + Copy;
		}
	}
	if (Inited < DataCount)
		appMemzero(Data + Inited, DataCount - Inited);

	// An instanced copy takes its transient values from the class defaults,
	// not from its template. The object header is never among them: a
	// transient property that covers it (script's view of the header) would
	// otherwise give the copy the default object's outer, name, index and
	// hash link.
	if (SuperObject && DestObject && DefaultsClass && DefaultsClass->Defaults.Num())
	{
		BYTE* ClassDefaults = DefaultsClass->Defaults.GetData();
		for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(DestObject->GetClass()); It; ++It)
			if ((It->PropertyFlags & CPF_Transient) && It->Offset >= Header &&
			    It->Offset + It->GetSize() <= DefaultsClass->Defaults.Num() && It->Offset + It->GetSize() <= DataCount)
				appMemcpy(Data + It->Offset, ClassDefaults + It->Offset, It->GetSize());
	}

	if (DefaultsClass && Defaults)
	{
		for (UProperty* P = DefaultsClass->ConstructorLink; P; P = P->ConstructorLinkNext)
		{
			if (P->Offset < DefaultsCount && P->Offset + P->GetSize() <= DataCount)
			{
				appMemzero(Data + P->Offset, P->GetSize());
				UObject* Owner = DestObject;
				if (SuperObject)
					Owner = FlagCast<UObjectProperty, CLASS_IsAUObjectProperty>(P)
					            ? (DestObject ? DestObject : SuperObject)
					            : SuperObject;
				P->CopyCompleteValue(Data + P->Offset, Defaults + P->Offset, SuperObject ? SuperObject : DestObject,
				                     Owner, InstanceSubobjects);
			}
		}
	}
	unguard;
}

void UObject::ExitProperties(BYTE* Data, UClass* InClass)
{
	guard(UObject::ExitProperties);
	for (UProperty* P = InClass->ConstructorLink; P; P = P->ConstructorLinkNext)
		P->DestroyValue(Data + P->Offset);
	unguard;
}

void UObject::InitClassDefaultObject(UClass* InClass, UBOOL SetOuter)
{
	guard(UObject::InitClassDefaultObject);
	BYTE* Block = InClass->Defaults.GetData();
	check(InClass->Defaults.Num() >= static_cast<INT>(sizeof(UObject)));
	appMemzero(Block, sizeof(UObject));
	// The native class's own virtual table, so that the defaults answer
	// virtual calls as an object of the class.
	*reinterpret_cast<void**>(Block) = InClass->ClassVTable ? InClass->ClassVTable() : nullptr;
	UObject* Default = reinterpret_cast<UObject*>(Block);
	Default->Class = InClass;
	Default->Index = INDEX_NONE;
	Default->_LinkerIndex = INDEX_NONE;
	if (SetOuter)
		Default->Outer = InClass->GetOuter();
	InitProperties(Block, InClass->GetPropertiesSize(), InClass->GetSuperClass(), nullptr, 0,
	               SetOuter ? Default : nullptr, nullptr, 1);
	unguard;
}
