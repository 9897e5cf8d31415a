// The network package map and the class net caches.
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrObjBas.h"
#include "ZrProp.h"


/*-----------------------------------------------------------------------------
    FPackageInfo.
-----------------------------------------------------------------------------*/

FPackageInfo::FPackageInfo(ULinkerLoad* InLinker) : Linker(InLinker)
{
	// With no linker there is nothing to read, so the entry keeps its default members. Compute
	// asserts on an entry like this.
	if (!Linker)
		return;
	Package = Linker->LinkerRoot;
	Guid = Linker->Summary.Guid;
	PackageFlags = Linker->Summary.PackageFlags;
	FileSize = DownloadSize = Linker->TotalSize();
	if (Linker->Filename.Len() && (PackageFlags & PKG_Downloadable))
		FileName = Linker->Filename;
}

FArchive& operator<<(FArchive& Ar, FPackageInfo& Info)
{
	// The linker goes through a UObject* local, so anything the archive writes into it does not
	// reach Info.Linker. Package is passed as the member itself.
	UObject* LinkerObj = Info.Linker;
	Ar << Info.Package << LinkerObj;
	return Ar;
}

/*-----------------------------------------------------------------------------
    FClassNetCache.
-----------------------------------------------------------------------------*/

FFieldNetCache* FClassNetCache::GetFromField(UObject* Field)
{
	// The search starts at this class and climbs through SuperCache, so an inherited field is
	// found in the cache of the class that declares it.
	for (FClassNetCache* C = this; C; C = C->SuperCache)
		if (FFieldNetCache** Found = C->FieldByObject.Find(Field))
			return *Found;
	return nullptr;
}

FFieldNetCache* FClassNetCache::GetFromIndex(INT Index)
{
	// Each cache covers its own half-open range, and a subclass starts where its super ends. If
	// the super covers 0 to 2 and this cache 3 and 4, index 4 gives Fields(1) here, while index 1
	// is found one step up.
	for (FClassNetCache* C = this; C; C = C->SuperCache)
		if (Index >= C->FirstIndex && Index < C->GetMaxIndex())
			return &C->Fields(Index - C->FirstIndex);
	return nullptr;
}

void FClassNetCache::Serialize(FArchive& Ar)
{
	// SuperCache is not followed. A super's cache has its own entry in ClassCaches, so
	// UPackageMap::Serialize reaches it there.
	UObject* ClassObj = Class;
	Ar << ClassObj;
	for (INT i = 0; i < Fields.Num(); i++)
	{
		UObject* FieldObj = Fields(i).Field;
		Ar << FieldObj;
	}
}

/*-----------------------------------------------------------------------------
    UPackageMap.
-----------------------------------------------------------------------------*/

UBOOL UPackageMap::CanSerializeObject(UObject* /*Obj*/)
{
	appErrorf(TEXT("Unexpected UPackageMap::CanSerializeObject"));
	return 0;
}

UBOOL UPackageMap::SerializeObject(FArchive& /*Ar*/, UClass* /*Class*/, UObject*& /*Obj*/)
{
	appErrorf(TEXT("Unexpected UPackageMap::SerializeObject"));
	return 0;
}

INT UPackageMap::AddLinker(ULinkerLoad* Linker)
{
	guard(UPackageMap::AddLinker);
	// A refused linker also ends the descent, so its imports are not looked at through it.
	if (!Linker || (Linker->Summary.PackageFlags & PKG_NoPackageMap))
		return INDEX_NONE;
	// One entry per package. This test also ends the recursion when packages import each other.
	for (INT i = 0; i < List.Num(); i++)
		if (List(i).Package == Linker->LinkerRoot)
			return i;
	// The entry goes in before its imports are followed, and its index is kept because the
	// recursion appends more. If A imports B, and B imports C and A, the order is A 0, B 1, C 2,
	// and the second visit to A returns 0.
	const INT Index = List.AddItem(FPackageInfo(Linker));

	// The top-level packages it imports follow it, depth first, when their
	// loaders are open.
	for (INT i = 0; i < Linker->ImportMap.Num(); i++)
	{
		const FObjectImport& Import = Linker->ImportMap(i);
		// PackageIndex 0 marks an import with no outer, so packages nested in another one are
		// passed over.
		if (Import.ClassName != FName(NAME_Package) || Import.PackageIndex != 0)
			continue;
		const FName Wanted = Import.ObjectName;
		for (INT j = 0; j < UObject::GetLoaderCount(); j++)
		{
			ULinkerLoad* Other = UObject::GetLoader(j);
			if (Other && Other->LinkerRoot && Other->LinkerRoot->GetFName() == Wanted)
				AddLinker(Other);
		}
	}
	return Index;
	unguard;
}

void UPackageMap::Compute()
{
	guard(UPackageMap::Compute);
	for (INT i = 0; i < List.Num(); i++)
		if (!List(i).Linker)
			appFailAssert("List(i).Linker", __FILE__, __LINE__);

	// NameToWire is indexed by the global name index. INDEX_NONE marks a name with no wire index,
	// and names created after this point can lie past the end, which SerializeName checks for.
	NameToWire.Empty(FName::GetMaxNames());
	NameToWire.Add(FName::GetMaxNames());
	for (INT i = 0; i < NameToWire.Num(); i++)
		NameToWire(i) = INDEX_NONE;
	LinkerToPackage.Empty();
	MaxObjectIndex = MaxNameIndex = 0;

	for (INT i = 0; i < List.Num(); i++)
	{
		FPackageInfo& Info = List(i);
		ULinkerLoad* Linker = Info.Linker;
		// Bases are running totals over the list. Packages with 10 and 5 exports get object bases
		// 0 and 10, and MaxObjectIndex ends at 15. The numbers therefore depend on list order and
		// on every count before them.
		Info.ObjectBase = MaxObjectIndex;
		Info.NameBase = MaxNameIndex;
		Info.ObjectCount = Linker->ExportMap.Num();
		Info.NameCount = Linker->NameMap.Num();
		Info.LocalGeneration = Linker->Summary.Generations.Num();
		// A generation below 1 (a peer's negative number) counts as 0: the
		// same as local.
		if (Info.RemoteGeneration < 1)
			Info.RemoteGeneration = Info.LocalGeneration;
		// Generations count from 1, so remote generation 2 reads Generations(1). A remote
		// generation above the local one keeps the full local counts.
		if (Info.RemoteGeneration < Info.LocalGeneration)
		{
			// An older peer sees what that generation held (never more than
			// the file has).
			const FGenerationInfo& G = Linker->Summary.Generations(Info.RemoteGeneration - 1);
			// With 120 exports in the file, a recorded 100 gives 100, 500 gives 120 and -1 gives
			// 0.
			Info.ObjectCount = G.ExportCount < 0 ? 0 : G.ExportCount < Info.ObjectCount ? G.ExportCount : Info.ObjectCount;
			Info.NameCount = G.NameCount < 0 ? 0 : G.NameCount < Info.NameCount ? G.NameCount : Info.NameCount;
		}
		MaxObjectIndex += Info.ObjectCount;
		MaxNameIndex += Info.NameCount;
		// The first package to hold a name supplies its wire index. Later duplicates still take up
		// a slot, so positions in each NameMap stay aligned with NameBase.
		for (INT j = 0; j < Info.NameCount; j++)
		{
			const INT Global = Linker->NameMap(j).GetIndex();
			if (Global >= 0 && Global < NameToWire.Num() && NameToWire(Global) == INDEX_NONE)
				NameToWire(Global) = Info.NameBase + j;
		}
		// The stored value is a position in List, so entries added later have no lookup until
		// Compute runs again.
		LinkerToPackage.Set(Linker, i);
	}
	unguard;
}

INT UPackageMap::ObjectToIndex(UObject* Object)
{
	guard(UPackageMap::ObjectToIndex);
	if (!Object || !Object->GetLinker() || Object->GetLinkerIndex() == INDEX_NONE)
		return INDEX_NONE;
	const INT* Found = LinkerToPackage.Find(Object->GetLinker());
	if (!Found || *Found < 0 || *Found >= List.Num())
		return INDEX_NONE;
	const FPackageInfo& Info = List(*Found);
	// Exports at or past ObjectCount are ones an older peer lacks, so they get no index. Otherwise
	// base 10 and linker index 3 give 13.
	if (Object->GetLinkerIndex() < Info.ObjectCount)
		return Info.ObjectBase + Object->GetLinkerIndex();
	return INDEX_NONE;
	unguard;
}

UObject* UPackageMap::IndexToObject(INT Index, UBOOL Load)
{
	guard(UPackageMap::IndexToObject);
	if (Index < 0)
		return nullptr;
	// This reverses ObjectToIndex by subtracting counts. With counts 10 and 5, index 13 becomes 3
	// in the second package.
	for (INT i = 0; i < List.Num(); i++)
	{
		const FPackageInfo& Info = List(i);
		const INT Count = Info.ObjectCount > 0 ? Info.ObjectCount : 0;
		if (Index < Count)
		{
			ULinkerLoad* Linker = Info.Linker;
			if (!Linker || Index >= Linker->ExportMap.Num())
				return nullptr;
			UObject* Obj = Linker->ExportMap(Index)._Object;
			if (!Obj && Load)
			{
				// The index may come from a peer: an export that cannot be
				// made reads as None, never as an error that ends the program.
				UObject::BeginLoad();
				// CreateExport has its own try block so that EndLoad still runs after a load error
				// and balances BeginLoad.
				try
				{
					Obj = Linker->CreateExport(Index);
				}
				catch (FLoadError& Error)
				{
					GLog->Logf(NAME_Warning, TEXT("Package map: %s"), *Error);
					Obj = nullptr;
				}
				try
				{
					// EndLoad can raise a load error too, and the object is then dropped even if
					// CreateExport returned one.
					UObject::EndLoad();
				}
				catch (FLoadError& Error)
				{
					GLog->Logf(NAME_Warning, TEXT("Package map: %s"), *Error);
					Obj = nullptr;
				}
			}
			return Obj;
		}
		Index -= Count;
	}
	return nullptr;
	unguard;
}

UBOOL UPackageMap::SerializeName(FArchive& Ar, FName& Name)
{
	guard(UPackageMap::SerializeName);
	if (Ar.IsLoading())
	{
		DWORD Value = 0;
		// The range has one value more than there are names. MaxNameIndex itself means "no index"
		// and reads back as None.
		Ar.SerializeInt(Value, DWORD(MaxNameIndex) + 1);
		Name = NAME_None;
		if (Value < DWORD(MaxNameIndex) && !Ar.IsError())
		{
			INT Rest = INT(Value);
			for (INT i = 0; i < List.Num(); i++)
			{
				const FPackageInfo& Info = List(i);
				const INT Count = Info.NameCount > 0 ? Info.NameCount : 0;
				if (Rest < Count)
				{
					if (Info.Linker && Rest < Info.Linker->NameMap.Num())
						Name = Info.Linker->NameMap(Rest);
					break;
				}
				Rest -= Count;
			}
		}
		// Loading returns 1 even when the name came out as None. Only the saving result says
		// whether the name was mapped.
		return 1;
	}
	const INT Global = Name.GetIndex();
	DWORD Value = DWORD(MaxNameIndex);
	if (Global >= 0 && Global < NameToWire.Num() && NameToWire(Global) != INDEX_NONE)
		Value = DWORD(NameToWire(Global));
	Ar.SerializeInt(Value, DWORD(MaxNameIndex) + 1);
	return Value != DWORD(MaxNameIndex);
	unguard;
}

FClassNetCache* UPackageMap::GetClassNetCache(UClass* Class)
{
	guard(UPackageMap::GetClassNetCache);
	if (!Class)
		return nullptr;
	if (FClassNetCache** Found = ClassCaches.Find(Class))
		return *Found;
	// A refused class is not cached, so a later call tests it again once the map has grown.
	if (ObjectToIndex(Class) == INDEX_NONE)
		return nullptr;

	FClassNetCache* Result = new FClassNetCache(Class);
	// The map owns the cache from here on; Copy and Destroy delete it.
	ClassCaches.Set(Class, Result);
	// The super's cache is built first because field indices, condition slots and the script list
	// all continue from it.
	if (UClass* Super = Class->GetSuperClass())
		if ((Result->SuperCache = GetClassNetCache(Super)) != nullptr)
		{
			Result->ScriptRepFields = Result->SuperCache->ScriptRepFields;
			Result->ConditionCount = Result->SuperCache->ConditionCount;
			Result->FirstIndex = Result->SuperCache->GetMaxIndex();
		}

	for (INT i = 0; i < Class->NetFields.Num(); i++)
	{
		UField* Field = Class->NetFields(i);
		// A skipped field uses up no index, so the indices stay dense.
		if (ObjectToIndex(Field) == INDEX_NONE)
			continue;
		FFieldNetCache Cache(Field, Result->FirstIndex + Result->Fields.Num(), INDEX_NONE);
		// A property gets its own condition slot unless another mapped property owns its
		// condition. In that case the slot stays INDEX_NONE until the last loop.
		if (UProperty* Property = Cast<UProperty>(Field))
			if (!Property->RepOwner || Property->RepOwner == Property || ObjectToIndex(Property->RepOwner) == INDEX_NONE)
				Cache.ConditionSlot = Result->ConditionCount++;
		Result->Fields.AddItem(Cache);
	}
	// Pointers to the elements are taken below and kept in FieldByObject and ScriptRepFields, so
	// Fields must not be resized after this.
	Result->Fields.Shrink();
	for (INT i = 0; i < Result->Fields.Num(); i++)
		Result->FieldByObject.Set(Result->Fields(i).Field, &Result->Fields(i));

	// Shared slots need a second pass because the owner may come later in Fields, or sit in a
	// super's cache. If the owner has slot 4, the property gets 4 too.
	for (INT i = 0; i < Result->Fields.Num(); i++)
	{
		FFieldNetCache& Cache = Result->Fields(i);
		UProperty* Property = Cast<UProperty>(Cache.Field);
		if (!Property)
			continue;
		if (Cache.ConditionSlot == INDEX_NONE)
			if (FFieldNetCache* Owner = Result->GetFromField(Property->RepOwner))
				Cache.ConditionSlot = Owner->ConditionSlot;
		UClass* Owner = Property->GetOwnerClass();
		if (!(Owner && (Owner->ClassFlags & CLASS_NativeReplication)))
			Result->ScriptRepFields.AddItem(&Cache);
	}
	return Result;
	unguard;
}

UBOOL UPackageMap::SupportsPackage(UObject* InOuter)
{
	for (INT i = 0; i < List.Num(); i++)
		if (List(i).Package == InOuter)
			return 1;
	return 0;
}

void UPackageMap::Copy(UPackageMap* Other)
{
	guard(UPackageMap::Copy);
	// The caches stay with the map that built them (the master map never
	// builds any): each map numbers classes for itself.
	for (const auto& Pair : ClassCaches.GetPairs())
		delete Pair.Value;
	ClassCaches.Empty();
	// The list and its computed tables are taken together, so this map numbers objects and names
	// exactly as Other does.
	List = Other->List;
	LinkerToPackage = Other->LinkerToPackage;
	MaxObjectIndex = Other->MaxObjectIndex;
	MaxNameIndex = Other->MaxNameIndex;
	NameToWire = Other->NameToWire;
	unguard;
}

void UPackageMap::CopyLinkers(UPackageMap* Other)
{
	guard(UPackageMap::CopyLinkers);
	for (INT i = 0; i < Other->List.Num(); i++)
		if (Other->List(i).Linker)
			AddLinker(Other->List(i).Linker);
	// Linkers just added have no bases or counts until this runs.
	Compute();
	unguard;
}

void UPackageMap::Serialize(FArchive& Ar)
{
	guard(UPackageMap::Serialize);
	UObject::Serialize(Ar);
	for (INT i = 0; i < List.Num(); i++)
		Ar << List(i);
	for (const auto& Pair : LinkerToPackage.GetPairs())
	{
		UObject* Key = Pair.Key;
		Ar << Key;
	}
	for (const auto& Pair : ClassCaches.GetPairs())
	{
		UObject* Key = Pair.Key;
		Ar << Key;
		if (Pair.Value)
			Pair.Value->Serialize(Ar);
	}
	unguard;
}

void UPackageMap::Destroy()
{
	guard(UPackageMap::Destroy);
	UObject::Destroy();
	for (const auto& Pair : ClassCaches.GetPairs())
		delete Pair.Value;
	ClassCaches.Empty();
	unguard;
}
