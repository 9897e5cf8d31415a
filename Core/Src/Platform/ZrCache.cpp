// The memory cache.
#include "ZrCache.h"

#include "ZrMalloc.h"
#include "ZrPlatform.h"
#include "ZrChar.h"
#include "ZrFormat.h"
#include "ZrError.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"

#include <cstdio>
#include <cstdlib>

FMemCache GCache;

namespace
{
// The cache's fatal errors go to the fatal-error device.
ZR_NORETURN void CacheError(const TCHAR* Text)
{
	appErrorf(TEXT("%s"), Text);
}

// Sends dump lines to the log.
void LogLine(void*, const TCHAR* Line)
{
	GLog->Log(Line);
}
} // namespace

/*-----------------------------------------------------------------------------
    Item records and the lists.
-----------------------------------------------------------------------------*/

FMemCache::FCacheItem* FMemCache::TakeUnusedItem()
{
	check(UnusedItems != NULL);
	FCacheItem* Item = UnusedItems;
	UnusedItems = Item->LinearNext;
	Item->Id = 0;
	Item->Data = nullptr;
	Item->Time = 0;
	Item->Segment = 0;
	Item->Cost = 0;
	Item->Locks = 0;
	Item->LinearNext = nullptr;
	Item->LinearPrev = nullptr;
	Item->HashNext = nullptr;
	return Item;
}

// Gives the stretch from Start up to Next free space in Segment: it belongs
// to a free predecessor or a free successor in the same segment when there
// is one, otherwise to a new free item between the two.
void FMemCache::CreateFreeSpace(BYTE* Start, FCacheItem* Prev, FCacheItem* Next, INT Segment)
{
	guard(FMemCache::CreateFreeSpace);
	if (Prev && Prev->Id == 0 && Prev->Segment == Segment)
		return;
	if (Next && Next != LastItem && Next->Id == 0 && Next->Segment == Segment)
	{
		Next->Data = Start;
		return;
	}
	FCacheItem* Item = TakeUnusedItem();
	Item->Data = Start;
	Item->Segment = BYTE(Segment);
	Item->LinearPrev = Prev;
	Item->LinearNext = Next;
	if (Prev)
		Prev->LinearNext = Item;
	else
		CacheItems = Item;
	if (Next)
		Next->LinearPrev = Item;
	unguard;
}

// The item leaves the memory-order list and its record becomes unused; its
// predecessor now reaches to the next item.
void FMemCache::MergeWithPrev(FCacheItem* Item)
{
	FCacheItem* Prev = Item->LinearPrev;
	Prev->LinearNext = Item->LinearNext;
	Item->LinearNext->LinearPrev = Prev;
	Item->LinearNext = UnusedItems;
	UnusedItems = Item;
}

void FMemCache::Unhash(FCacheItem* Item)
{
	guardSlow(FMemCache::Unhash);
	for (FCacheItem** Link = &HashItems[GHash(Item->Id)]; *Link; Link = &(*Link)->HashNext)
	{
		if (*Link == Item)
		{
			*Link = Item->HashNext;
			Item->HashNext = nullptr;
			return;
		}
	}
	CacheError(TEXT("Unhashed item"));
	unguardSlow;
}

FMemCache::FCacheItem* FMemCache::FindItem(QWORD Id) const
{
	for (FCacheItem* Item = HashItems[GHash(Id)]; Item; Item = Item->HashNext)
		if (Item->Id == Id)
			return Item;
	return nullptr;
}

/*-----------------------------------------------------------------------------
    Init and Exit.
-----------------------------------------------------------------------------*/

void FMemCache::Init(INT BytesToAllocate, INT MaxItems, void* Mem, INT SegSize)
{
	guard(FMemCache::Init);
	// The assertion texts are kept exactly as they are.
	// clang-format off
	check(Initialized==0);
	// clang-format on
	check(BytesToAllocate > 0);
	check(MaxItems >= 2);
	check(SegSize >= 0);
	const INT NumSegments = SegSize ? INT((SQWORD(BytesToAllocate) + SegSize - 1) / SegSize) : 1;
	// The end item lies in the segment after the last, and segment numbers
	// are bytes.
	check(NumSegments <= 255);

	MruId = 0;
	MruItem = nullptr;
	MemTotal = BytesToAllocate;
	ItemsTotal = MaxItems;

	OwnsMemory = Mem == nullptr;
	CacheMemory = Mem ? static_cast<BYTE*>(Mem) : static_cast<BYTE*>(appMalloc(SIZE_T(MemTotal), TEXT("CacheMemory")));
	check(CacheMemory != NULL);
	Items = static_cast<FCacheItem*>(appMalloc(sizeof(FCacheItem) * SIZE_T(MaxItems), TEXT("CacheItems")));
	check(Items != NULL);
	UnusedItems = nullptr;
	for (INT i = MaxItems - 1; i >= 0; i--)
	{
		Items[i].LinearNext = UnusedItems;
		UnusedItems = &Items[i];
	}
	for (INT i = 0; i < HASH_COUNT; i++)
		HashItems[i] = nullptr;

	// One free item per segment, then the empty end item.
	CacheItems = nullptr;
	LastItem = nullptr;
	FCacheItem* Tail = nullptr;
	for (INT Segment = 0; Segment <= NumSegments; Segment++)
	{
		FCacheItem* Item = TakeUnusedItem();
		Item->Data = CacheMemory + (Segment == NumSegments ? SQWORD(MemTotal) : SQWORD(Segment) * SegSize);
		Item->Segment = BYTE(Segment);
		Item->LinearPrev = Tail;
		if (Tail)
			Tail->LinearNext = Item;
		else
			CacheItems = Item;
		Tail = Item;
	}
	LastItem = Tail;

	Initialized = 1;
	CheckState();
	unguard;
}

void FMemCache::Exit(UBOOL FreeMemory)
{
	guard(FMemCache::Exit);
	if (!Initialized)
		return;
	CheckState();
	appFree(Items);
	Items = nullptr;
	if (FreeMemory && OwnsMemory)
		appFree(CacheMemory);
	CacheMemory = nullptr;
	OwnsMemory = 0;
	CacheItems = LastItem = UnusedItems = nullptr;
	MruId = 0;
	MruItem = nullptr;
	for (INT i = 0; i < HASH_COUNT; i++)
		HashItems[i] = nullptr;
	Initialized = 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Get and Create.
-----------------------------------------------------------------------------*/

BYTE* FMemCache::GetSlow(QWORD Id, FCacheItem*& Item, INT Align)
{
	guardSlow(FMemCache::Get);
	for (FCacheItem* Hash = HashItems[GHash(Id)]; Hash; Hash = Hash->HashNext)
	{
		if (Hash->Id == Id)
		{
			MruId = Id;
			MruItem = Hash;
			Item = Hash;
			Hash->Time = _WORD(Time);
			Hash->Locks++;
			return AlignPtr(Hash->Data, Align);
		}
	}
	Item = nullptr;
	return nullptr;
	unguardSlow;
}

BYTE* FMemCache::Create(QWORD Id, FCacheItem*& Item, INT CreateSize, INT Align, INT SafetyPad)
{
	guard(FMemCache::Create);
	check(Initialized);
	check(CreateSize > 0);
	check(Id != 0);
	check(Align > 0 && (Align & (Align - 1)) == 0);
	check(SafetyPad >= 0);
	NumCreates++;
	CreateCycles -= appCycles();

	// A block cached under the same id is superseded.
	if (FCacheItem* Old = FindItem(Id))
	{
		MruId = 0;
		MruItem = nullptr;
		FlushItem(Old, 0);
	}

	// The cheapest run of neighbouring items that offers the space, with a
	// sliding window over the memory-order list. A window holding a locked
	// item costs at least COST_INFINITE and never wins; ties keep the
	// earlier window.
	const SQWORD Need = SQWORD(CreateSize) + SafetyPad;
	SQWORD Best = COST_INFINITE;
	SQWORD Sum = 0;
	FCacheItem* First = nullptr;
	FCacheItem* Last = nullptr;
	FCacheItem* Start = CacheItems;
	for (FCacheItem* End = CacheItems; End != LastItem && Best > 0; End = End->LinearNext)
	{
		Sum += End->EffectiveCost();
		const SQWORD EndAddr = SQWORD(PTRINT(End->LinearNext->Data));
		while (Start != End->LinearNext && EndAddr - SQWORD(PTRINT(AlignPtr(Start->Data, Align))) >= Need)
		{
			if (Sum < Best && Start->Segment == End->Segment)
			{
				Best = Sum;
				First = Start;
				Last = End;
			}
			Sum -= Start->EffectiveCost();
			Start = Start->LinearNext;
		}
	}
	if (!First)
		CreateFailed(Id, CreateSize, SafetyPad, Align);

	// Evict the window and merge it, from the end backwards, into its first
	// item.
	for (FCacheItem* It = First;; It = It->LinearNext)
	{
		if (It->Id)
			Unhash(It);
		if (It == Last)
			break;
	}
	while (Last != First)
	{
		FCacheItem* Prev = Last->LinearPrev;
		MergeWithPrev(Last);
		Last = Prev;
	}

	First->Id = Id;
	First->Time = _WORD(Time);
	First->Cost = CreateSize;
	First->Locks = 1;
	const DWORD Bucket = GHash(Id);
	First->HashNext = HashItems[Bucket];
	HashItems[Bucket] = First;

	BYTE* Result = AlignPtr(First->Data, Align);
	if (First->LinearNext->Data > Result + CreateSize && UnusedItems)
		CreateFreeSpace(Result + CreateSize, First, First->LinearNext, First->Segment);
	if (UnusedItems && Result - First->Data > 255)
		CacheError(TEXT("Bizarre cache alignment"));

	MruId = Id;
	MruItem = First;
	Item = First;
	CreateCycles += appCycles();
	return Result;
	unguard;
}

void FMemCache::CreateFailed(QWORD Id, INT CreateSize, INT SafetyPad, INT Align)
{
	guard(FMemCache::CreateFailed);
	INT NumLocked = 0;
	INT BytesLocked = 0;
	for (FCacheItem* Item = CacheItems; Item != LastItem; Item = Item->LinearNext)
	{
		if (Item->IsLocked())
		{
			NumLocked++;
			BytesLocked += Item->GetSize();
		}
	}
	Exec(TEXT("DUMPCACHE"), LogLine, nullptr);
	TCHAR Text[1024];
	appSprintf(Text, TEXT("Create %08x.%08X failed: Size=%i Pad=%i Align=%i NumLocked=%i BytesLocked=%i/%i"),
	           DWORD(Id >> 32), DWORD(Id), CreateSize, SafetyPad, Align, NumLocked, BytesLocked, MemTotal);
	CacheError(Text);
	unguard;
}

/*-----------------------------------------------------------------------------
    Flush and Tick.
-----------------------------------------------------------------------------*/

// Frees one item unless it is locked; returns the item that now covers its
// space (a free predecessor it merged into, or itself).
FMemCache::FCacheItem* FMemCache::FlushItem(FCacheItem* Item, UBOOL IgnoreLocked)
{
	guard(FMemCache::FlushItem);
	if (Item->IsLocked())
	{
		if (!IgnoreLocked)
		{
			TCHAR Text[1024];
			appSprintf(Text, TEXT("Flushed locked cache object %08X.%08X"), DWORD(Item->Id >> 32), DWORD(Item->Id));
			CacheError(Text);
		}
		return Item;
	}
	Unhash(Item);
	Item->Id = 0;
	Item->Cost = 0;
	Item->Time = 0;
	FCacheItem* Next = Item->LinearNext;
	if (Next != LastItem && Next->Id == 0 && Next->Segment == Item->Segment)
		MergeWithPrev(Next);
	FCacheItem* Prev = Item->LinearPrev;
	if (Prev && Prev->Id == 0 && Prev->Segment == Item->Segment)
	{
		MergeWithPrev(Item);
		return Prev;
	}
	return Item;
	unguard;
}

void FMemCache::Flush(QWORD Id, DWORD Mask, UBOOL IgnoreLocked)
{
	guard(FMemCache::Flush);
	if (!Initialized)
		return;
	MruId = 0;
	MruItem = nullptr;
	if (Id == 0)
		Mask = 0;

	if (Mask == ~0u)
	{
		if (FCacheItem* Item = FindItem(Id))
			FlushItem(Item, IgnoreLocked);
		return;
	}

	const DWORD Want = DWORD(Id) & Mask;
	for (FCacheItem* Item = CacheItems; Item != LastItem; Item = Item->LinearNext)
		if (Item->Id != 0 && (DWORD(Item->Id) & Mask) == Want)
			Item = FlushItem(Item, IgnoreLocked);

	if (Mask == 0 && !IgnoreLocked)
	{
		INT ExpectSegment = 0;
		for (FCacheItem* TestItem = CacheItems; TestItem; TestItem = TestItem->LinearNext)
		{
			// clang-format off
			check(TestItem->Id==0);
			check(TestItem->Segment==ExpectSegment++);
			// clang-format on
		}
	}
	unguard;
}

void FMemCache::Tick()
{
	guard(FMemCache::Tick);
	TickCycles -= appCycles();
	MruId = 0;
	MruItem = nullptr;
	ItemsFresh = ItemsStale = ItemGaps = 0;
	MemFresh = MemStale = 0;
	if (Initialized)
	{
		const _WORD Now = _WORD(Time);
		for (FCacheItem* Item = CacheItems; Item != LastItem; Item = Item->LinearNext)
		{
			if (Item->Id == 0)
				ItemGaps++;
			else if (Item->Time == Now)
			{
				ItemsFresh++;
				MemFresh += Item->GetSize();
			}
			else
			{
				// Only the cost decays; the locks are counted apart.
				Item->Cost -= Item->Cost >> 5;
				ItemsStale++;
				MemStale += Item->GetSize();
			}
		}
	}
	Time++;
	TickCycles += appCycles();
	unguard;
}

/*-----------------------------------------------------------------------------
    Consistency.
-----------------------------------------------------------------------------*/

void FMemCache::CheckState()
{
	guard(FMemCache::CheckState);
	check(Initialized == 1);
	check(CacheItems != NULL);
	check(LastItem != NULL);

	// The memory-order list covers the memory exactly; a bound on the walk
	// catches a list that loops.
	BYTE* ExpectedPointer = CacheMemory;
	UBOOL WasFree = 0;
	INT ItemCount = 0;
	INT UsedItemCount = 0;
	FCacheItem* Item = CacheItems;
	check(Item->LinearPrev == NULL);
	for (;; Item = Item->LinearNext)
	{
		check(ItemCount < ItemsTotal);
		check(Item->Data == ExpectedPointer);
		check(Item->Locks >= 0);
		check(Item->Cost >= 0);
		if (Item == LastItem)
			break;
		check(Item->LinearNext);
		check(Item->LinearNext->LinearPrev == Item);
		check(Item->LinearNext->Data >= Item->Data);
		check(Item->LinearNext->Segment >= Item->Segment);
		if (Item != CacheItems)
		{
			check(Item->LinearPrev);
			check(Item->LinearPrev->LinearNext == Item);
		}
		if (Item->Id == 0)
		{
			check(!WasFree);
			check(!Item->IsLocked());
			WasFree = Item->LinearNext->Segment == Item->Segment;
		}
		else
		{
			WasFree = 0;
			INT HashedCount = 0;
			for (FCacheItem* Hash = HashItems[GHash(Item->Id)]; Hash; Hash = Hash->HashNext)
				HashedCount += Hash == Item;
			// clang-format off
			check(HashedCount!=0);
			check(HashedCount==1);
			// clang-format on
			UsedItemCount++;
		}
		ExpectedPointer = Item->LinearNext->Data;
		ItemCount++;
	}
	check(LastItem->LinearNext == NULL);
	check(LastItem->Id == 0);
	check(ExpectedPointer == CacheMemory + MemTotal);

	for (FCacheItem* Unused = UnusedItems; Unused; Unused = Unused->LinearNext)
	{
		check(ItemCount < ItemsTotal);
		ItemCount++;
	}
	// clang-format off
	check(ItemCount+1==ItemsTotal);
	// clang-format on

	// Every used item is in its bucket exactly once, and no id occurs twice.
	INT HashCount = 0;
	for (DWORD i = 0; i < HASH_COUNT; i++)
	{
		for (FCacheItem* Hashed = HashItems[i]; Hashed; Hashed = Hashed->HashNext)
		{
			check(HashCount < ItemsTotal);
			Item = Hashed;
			check(GHash(Item->Id) == i);
			for (FCacheItem* Other = Item->HashNext; Other; Other = Other->HashNext)
				check(Other->Id != Item->Id);
			HashCount++;
		}
	}
	check(HashCount == UsedItemCount);
	unguard;
}

/*-----------------------------------------------------------------------------
    Commands and statistics.
-----------------------------------------------------------------------------*/

UBOOL FMemCache::Exec(const TCHAR* Cmd, FLineFunc Out, void* Context)
{
	guard(FMemCache::Exec);
	const TCHAR* Str = Cmd;
	if (!Cmd || !ParseCommand(&Str, TEXT("DUMPCACHE")))
		return 0;
	if (Initialized)
	{
		const _WORD Now = _WORD(Time);
		for (FCacheItem* Item = CacheItems; Item != LastItem; Item = Item->LinearNext)
		{
			const TCHAR* State = Item->IsLocked()    ? TEXT("Locked")
			                     : Item->Id == 0     ? TEXT("Empty")
			                     : Item->Time == Now ? TEXT("Fresh")
			                                         : TEXT("Stale");
			TCHAR Line[1024];
			appSprintf(Line, TEXT("%02X [%i]: %s"), INT(Item->Id & 0xFF), Item->GetSize(), State);
			Out(Context, Line);
		}
	}
	return 1;
	unguard;
}

void FMemCache::Status(TCHAR* Result)
{
	guard(FMemCache::Status);
	const DOUBLE MsPerCycle = GSecondsPerCycle * 1000.0;
	appSprintf(Result, TEXT("Gets=%04i (%04.1f) Crts=%03i (%04.1f) Fresh=%03iK Stale=%03iK Items=%03i Tick=%04.1f"),
	           NumGets, GetCycles * MsPerCycle, NumCreates, CreateCycles * MsPerCycle, MemFresh / 1024, MemStale / 1024,
	           ItemsFresh + ItemsStale + ItemGaps, TickCycles * MsPerCycle);
	NumGets = 0;
	NumCreates = 0;
	CreateCycles = 0;
	GetCycles = 0;
	TickCycles = 0;
	unguard;
}
