// Object serials and the lists of warned-about objects built on them.
//
// Every object gets a serial when it enters the object table: a 64-bit
// number never given again in the process. The serials live in a side table
// beside the object table (UObject itself has no room for one: its native
// size is what the loader compares). A slot's serial goes to 0 when its
// object leaves the table (destroyed and deleted, by the garbage collection
// of a map change too, or replaced in place by a new object of the same
// name), so an (index, serial) pair names one object for the life of the
// process and tells, without touching the object, whether it still lives.
//
// FObjectWarnList is the "warn once" list that outlives its objects: an
// entry is the object's index and serial with a kind, never a pointer or a
// path name. A new object at the same address or in the same slot is a new
// entry; entries of objects that went are dropped before the list grows,
// and a full list warns once that it is full and then stays quiet.
//
// Game thread only, like the object table.
#pragma once

#include "CoreTypes.h"
#include "ZrMap.h"

class UObject;

// The serial of a live object in the table; 0 for null and for an object
// that is not in the table (a native waiting for registration).
QWORD appObjectSerial(const UObject* Obj);
// The object at Index when it is still the one that had Serial, else null.
UObject* appObjectBySerial(INT Index, QWORD Serial);
// How many objects have left the table so far (grows only).
QWORD appObjectsGone();

class FObjectWarnList
{
public:
	// ListName names the list in its one "full" warning; Max bounds it.
	FObjectWarnList(const TCHAR* InListName, INT InMax);
	FObjectWarnList(const FObjectWarnList&) = delete;
	FObjectWarnList& operator=(const FObjectWarnList&) = delete;

	// True the first time a live Obj comes with Kind: the caller warns.
	// False for null, for an object already listed with that kind, and
	// while the list is full of live objects.
	UBOOL First(const UObject* Obj, DWORD Kind = 0);
	// Obj is listed with Kind.
	UBOOL Has(const UObject* Obj, DWORD Kind = 0) const;
	// No room even after the entries of objects that went are dropped.
	UBOOL IsFull();
	// The entries of live objects.
	INT Num();
	INT GetMax() const { return Max; }
	void Empty();

private:
	struct FKey
	{
		QWORD Serial;
		DWORD Kind;
		bool operator==(const FKey& Other) const { return Serial == Other.Serial && Kind == Other.Kind; }
		friend DWORD GetTypeHash(const FKey& K) { return GetTypeHash(K.Serial) ^ (K.Kind * 0x9E3779B1u); }
	};
	// Drops the entries of objects that went, when any went since the last
	// time.
	void DropGone();

	TMap<FKey, INT> Entries; // to the object's index
	const TCHAR* ListName;
	INT Max;
	QWORD GoneSeen = 0;
	UBOOL bSaidFull = 0;
};
