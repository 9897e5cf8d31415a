/*=============================================================================
    ZrObjectRefs.h: archives that look at the object references an object
    holds, by running its Serialize with an in-memory archive, and the
    listings built on them (referencers, routes from the root set, reference
    maps, package dependencies, memory per class, the class tree).

    Every archive here has the archive defaults (neither loading, saving nor
    persistent), so Serialize presents in-memory references; none of them
    changes an object.
=============================================================================*/

#pragma once

#include "ZrArchive.h"
#include "ZrMap.h"
#include "ZrObject.h"
#include "ZrString.h"
#include "ZrTemplate.h"

class FOutputDevice;
struct FObjectNativeEntry;

/*-----------------------------------------------------------------------------
    FArchiveFindCulprit: counts the references to one target object that an
    object's Serialize presents. Nothing is followed.
-----------------------------------------------------------------------------*/

class FArchiveFindCulprit : public FArchive
{
public:
	explicit FArchiveFindCulprit(UObject* InTarget) : Target(InTarget) {}
	FArchive& operator<<(UObject*& Obj) override
	{
		if (Obj && Obj == Target)
			Hits++;
		return *this;
	}
	using FArchive::operator<<;

	UObject* Target;
	INT Hits = 0;
};

/*-----------------------------------------------------------------------------
    FArchiveTraceRoute: the route walk from the root set (the root array and
    every native object). Each object presented gets a record of the
    smallest hop count at which it was met and the object that presented it
    then; an object's own references are followed once, at its first
    arrival, depth-first. The walk borrows RF_ExportTag ("not followed yet")
    and clears it on every object when done.
-----------------------------------------------------------------------------*/

struct FTraceRouteRecord
{
	INT Hops = 0;                  // 0 for a root
	UObject* Referencer = nullptr; // null for a root

	FTraceRouteRecord() = default;
	FTraceRouteRecord(INT InHops, UObject* InReferencer) : Hops(InHops), Referencer(InReferencer) {}
};

class FArchiveTraceRoute : public FArchive
{
public:
	// Runs the whole walk, filling InRecords.
	explicit FArchiveTraceRoute(TMap<UObject*, FTraceRouteRecord>& InRecords);
	FArchive& operator<<(UObject*& Obj) override;
	using FArchive::operator<<;

	// The recorded route from a root to Object: root first, Object last;
	// empty when no root reaches it.
	static TArray<UObject*> FindShortestRootPath(UObject* Object);

	TMap<UObject*, FTraceRouteRecord>& Records;
	INT Hops = 0;
	UObject* Referencer = nullptr;

private:
	// Records Obj at the current hop count; true on its first arrival.
	UBOOL Arrive(UObject* Obj);
	// Follows First's references and, depth-first, those of every first
	// arrival below it.
	void Walk(UObject* First);
};

/*-----------------------------------------------------------------------------
    FArchiveShowReferences: prints, for one object of a package, every
    reference it presents to an object whose immediate outer is neither the
    package nor one of the excluded packages, under a header naming it.
-----------------------------------------------------------------------------*/

class FArchiveShowReferences : public FArchive
{
public:
	FArchiveShowReferences(FOutputDevice& InOut, UObject* InPackage, UObject* InReferencer,
	                       TArray<UObject*>& InExcluded)
	    : Out(InOut), Package(InPackage), Referencer(InReferencer), Excluded(InExcluded)
	{
	}
	FArchive& operator<<(UObject*& Obj) override;
	using FArchive::operator<<;

	UBOOL HeaderWritten = 0;
	FOutputDevice& Out;
	UObject* Package;
	UObject* Referencer;
	TArray<UObject*>& Excluded;
};

/*-----------------------------------------------------------------------------
    FArchiveListRefs: the distinct objects an object's Serialize presents,
    in order of first appearance, without the class object of UClass.
-----------------------------------------------------------------------------*/

class FArchiveListRefs : public FArchive
{
public:
	explicit FArchiveListRefs(UObject* InSource) : Source(InSource) {}
	FArchive& operator<<(UObject*& Obj) override;
	using FArchive::operator<<;

	UObject* Source;
	TArray<UObject*> Found;
};

/*-----------------------------------------------------------------------------
    Listings.
-----------------------------------------------------------------------------*/

// Prints the reference map of Object: its header, the classes it
// references, then the map of every referenced object not yet visited
// (two blanks deeper per level), down to MaxDepth levels (-1: no limit).
void ListReferences(FOutputDevice& Ar, UObject* Object, TArray<UObject*>& Visited, FString& Prefix, INT& MaxDepth);
// The nesting depth of ListReferences while it runs; 0 outside it.
extern INT GListReferencesDepth;

// Prints Class's name at Indent blanks, then its subclasses (pre-order,
// siblings in object-table order), each level two blanks deeper.
void ShowClasses(UClass* Class, FOutputDevice& Ar, INT Indent);

// The class and object lines of the memory listing.
struct FItem
{
	UClass* Class = nullptr;
	INT Count = 0;
	DWORD NumBytes = 0;
	DWORD MaxBytes = 0;

	FItem() = default;
	explicit FItem(UClass* InClass) : Class(InClass) {}
	void Add(const FArchiveCountMem& Mem)
	{
		Count++;
		NumBytes += Mem.NumBytes;
		MaxBytes += Mem.MaxBytes;
	}
};
struct FSubItem
{
	UObject* Object = nullptr;
	DWORD NumBytes = 0;
	DWORD MaxBytes = 0;

	FSubItem() = default;
	FSubItem(UObject* InObject, DWORD InNumBytes, DWORD InMaxBytes)
	    : Object(InObject), NumBytes(InNumBytes), MaxBytes(InMaxBytes)
	{
	}
};
// Allocated bytes, largest first (for appQsort).
INT CompareItems(const void* A, const void* B);
INT CompareSubItems(const void* A, const void* B);

// The script natives of this unit (GetReferencers, bound by name).
const FObjectNativeEntry* ZrReferenceNatives(INT& Count);
