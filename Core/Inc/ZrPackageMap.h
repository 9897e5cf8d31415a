// The network package map: the packages both ends of a connection agree
// on, in one order, which turns every object and name they hold into a
// small wire index; and per class, the numbering of the fields an actor
// channel sends (FClassNetCache).
//
// Wire indices: objects 0..MaxObjectIndex-1 and names 0..MaxNameIndex-1,
// package after package in List order. A peer with an older generation of
// a package sees only the exports and names of that generation.
#pragma once

#include "ZrClass.h"
#include "ZrLinker.h"
#include "ZrMap.h"

/*-----------------------------------------------------------------------------
    FPackageInfo: one package of the map.
-----------------------------------------------------------------------------*/

struct FPackageInfo
{
	FString FileName; // only for packages that may be downloaded (PKG_Downloadable)
	ULinkerLoad* Linker = nullptr;
	UObject* Package = nullptr;
	FGuid Guid;
	INT FileSize = 0;
	INT DownloadSize = 0;
	INT ObjectBase = INDEX_NONE;
	INT ObjectCount = INDEX_NONE;
	INT NameBase = INDEX_NONE;
	INT NameCount = INDEX_NONE;
	INT LocalGeneration = 0;
	INT RemoteGeneration = 0; // 0: as local
	DWORD PackageFlags = 0;

	FPackageInfo() = default;
	explicit FPackageInfo(ULinkerLoad* InLinker);
	// The object references only (for the garbage collector).
	friend FArchive& operator<<(FArchive& Ar, FPackageInfo& Info);
};
ZR_DECLARE_RELOCATABLE(FPackageInfo)

/*-----------------------------------------------------------------------------
    Class net caches.
-----------------------------------------------------------------------------*/

// One numbered field of a class.
struct FFieldNetCache
{
	// The property or function.
	UObject* Field;
	// Its wire index within the class.
	INT NetIndex;
	// The slot of the replication condition that governs a property; -1
	// for a function.
	INT ConditionSlot;

	FFieldNetCache() = default;
	FFieldNetCache(UObject* InField, INT InNetIndex, INT InConditionSlot)
	    : Field(InField), NetIndex(InNetIndex), ConditionSlot(InConditionSlot)
	{
	}

	// The field only (for the garbage collector and memory counters).
	friend FArchive& operator<<(FArchive& Ar, FFieldNetCache& C) { return Ar << C.Field; }
};

class FClassNetCache
{
public:
	TArray<FFieldNetCache*> ScriptRepFields;
	INT FirstIndex = 0;
	FClassNetCache* SuperCache = nullptr;
	INT ConditionCount = 0;
	UClass* Class = nullptr;
	TArray<FFieldNetCache> Fields;
	TMap<UObject*, FFieldNetCache*> FieldByObject;

	FClassNetCache() = default;
	explicit FClassNetCache(UClass* InClass) : Class(InClass) {}
	FClassNetCache(const FClassNetCache&) = delete;
	FClassNetCache& operator=(const FClassNetCache&) = delete;

	INT GetMaxIndex() const { return FirstIndex + Fields.Num(); }
	// The cache of Field in this class or a super class, or null.
	FFieldNetCache* GetFromField(UObject* Field);
	// The field of a wire index in this class or a super class, or null
	// when no cache of the chain holds it.
	FFieldNetCache* GetFromIndex(INT Index);
	// Class, then each field's reference (for the garbage collector).
	void Serialize(FArchive& Ar);
};

/*-----------------------------------------------------------------------------
    UPackageMap.
-----------------------------------------------------------------------------*/

class UPackageMap : public UObject
{
	DECLARE_BASE_CLASS(UPackageMap, UObject, CLASS_Transient, Core)
	// The virtual-table-only construction runs on scratch memory that is
	// never destroyed: the maps, which allocate when constructed, give
	// their memory back at once.
	UPackageMap(EInternalVTable V) : UObject(V)
	{
		LinkerToPackage.~TMap();
		ClassCaches.~TMap();
	}

public:
	TArray<FPackageInfo> List;
	TMap<UObject*, INT> LinkerToPackage;
	TMap<UObject*, FClassNetCache*> ClassCaches;
	TArray<INT> NameToWire;
	INT MaxObjectIndex = 0;
	INT MaxNameIndex = 0;

	UPackageMap() {}

	// The base map cannot send objects: both are fatal errors; the map of a
	// connection overrides them.
	virtual UBOOL CanSerializeObject(UObject* Obj);
	virtual UBOOL SerializeObject(FArchive& Ar, UClass* Class, UObject*& Obj);
	// A name as one integer below MaxNameIndex + 1; true when written mapped
	// (always true when read).
	virtual UBOOL SerializeName(FArchive& Ar, FName& Name);
	virtual INT ObjectToIndex(UObject* Object);
	virtual UObject* IndexToObject(INT Index, UBOOL Load);
	// The package index of Linker's package, added (with the top-level
	// packages it imports that are open, depth first) when new; -1 for a
	// server-side-only package.
	virtual INT AddLinker(ULinkerLoad* Linker);
	virtual void Compute();
	virtual INT GetMaxObjectIndex() { return MaxObjectIndex; }
	virtual FClassNetCache* GetClassNetCache(UClass* Class);
	virtual UBOOL SupportsPackage(UObject* InOuter);

	void Copy(UPackageMap* Other);
	void CopyLinkers(UPackageMap* Other);
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
};
