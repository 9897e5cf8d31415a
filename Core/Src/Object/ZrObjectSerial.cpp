// Object serials (a side table indexed like the object table) and the
// warned-about object lists keyed on them.
#include "ZrObjectSerial.h"

#include "ZrCoreGlobals.h"
#include "ZrError.h"
#include "ZrObject.h"
#include "ZrObjectSerialTable.h"
#include "ZrOutputDevice.h"

namespace
{
// Hands out a growing 64-bit number each time an object takes a table slot, so that an index and a
// serial together tell an object from a later one in the same slot. One static table, reached
// through SerialTable, holds the numbers and a count of departures. The warning lists key their
// entries on serial and kind and store the index, which lets them find entries whose object has
// left. They walk their entries for that purge only when the departure count has moved.
struct FSerialTable
{
	TArray<QWORD> Serials; // by object index; 0 for an empty slot
	QWORD LastSerial = 0;
	QWORD Gone = 0;
};
FSerialTable& SerialTable()
{
	static FSerialTable Table;
	return Table;
}
} // namespace

void appObjectSerialAdded(INT Index)
{
	FSerialTable& T = SerialTable();
	if (Index < 0)
		return;
	// Grows on demand, with 0 in the slots passed over: index 5 on a table of 3 adds 5 + 1 - 3 = 3
	// entries.
	if (Index >= T.Serials.Num())
		T.Serials.AddZeroed(Index + 1 - T.Serials.Num());
	T.Serials(Index) = ++T.LastSerial;
}

void appObjectSerialGone(INT Index)
{
	FSerialTable& T = SerialTable();
	if (Index >= 0 && Index < T.Serials.Num())
		T.Serials(Index) = 0;
	T.Gone++;
}

QWORD appObjectSerial(const UObject* Obj)
{
	if (!Obj)
		return 0;
	const INT Index = Obj->GetIndex();
	const FSerialTable& T = SerialTable();
	// The slot must still hold this very object, since the stored serial belongs to whatever
	// occupies the index now.
	if (Index < 0 || Index >= T.Serials.Num() || UObject::GetIndexedObject(Index) != Obj)
		return 0;
	return T.Serials(Index);
}

UObject* appObjectBySerial(INT Index, QWORD Serial)
{
	const FSerialTable& T = SerialTable();
	if (!Serial || Index < 0 || Index >= T.Serials.Num() || T.Serials(Index) != Serial)
		return nullptr;
	return UObject::GetIndexedObject(Index);
}

QWORD appObjectsGone()
{
	return SerialTable().Gone;
}

/*-----------------------------------------------------------------------------
    FObjectWarnList.
-----------------------------------------------------------------------------*/

FObjectWarnList::FObjectWarnList(const TCHAR* InListName, INT InMax)
    : ListName(InListName ? InListName : TEXT("Objects")), Max(InMax > 0 ? InMax : 1)
{
}

void FObjectWarnList::DropGone()
{
	const QWORD Gone = appObjectsGone();
	if (Gone == GoneSeen)
		return;
	GoneSeen = Gone;
	for (TMap<FKey, INT>::TIterator It(Entries); It; ++It)
		if (!appObjectBySerial(It.Value(), It.Key().Serial))
			It.RemoveCurrent();
}

UBOOL FObjectWarnList::First(const UObject* Obj, DWORD Kind)
{
	guard(FObjectWarnList::First);
	const QWORD Serial = appObjectSerial(Obj);
	if (!Serial)
		return 0;
	const FKey Key{Serial, Kind};
	if (Entries.Find(Key))
		return 0;
	// A full list refuses new keys and logs that once. IsFull resets bSaidFull when it finds room
	// again, so a second filling is logged too.
	if (IsFull())
	{
		if (!bSaidFull)
			GLog->Logf(NAME_Warning, TEXT("%s: %i objects warned about; no more of these warnings"), ListName, Max);
		bSaidFull = 1;
		return 0;
	}
	Entries.Set(Key, Obj->GetIndex());
	return 1;
	unguard;
}

UBOOL FObjectWarnList::Has(const UObject* Obj, DWORD Kind) const
{
	const QWORD Serial = appObjectSerial(Obj);
	return Serial && Entries.Find(FKey{Serial, Kind}) != nullptr;
}

UBOOL FObjectWarnList::IsFull()
{
	if (Entries.Num() >= Max)
		DropGone();
	if (Entries.Num() < Max)
	{
		bSaidFull = 0;
		return 0;
	}
	return 1;
}

INT FObjectWarnList::Num()
{
	DropGone();
	return Entries.Num();
}

void FObjectWarnList::Empty()
{
	Entries.Empty();
	bSaidFull = 0;
}
