/*
 * Tests FMemCache, which hands out blocks from one memory area and evicts the cheapest unlocked
 * neighbours when room is needed. Create and Get return a block with a lock on its item, and
 * Unlock must follow before the block can be evicted or replaced; Make and Touch wrap these pairs.
 * Tick ends a period and lowers the cost of items not used in it, which steers later evictions.
 * Layout and Dump expose the items in memory order. The death tests run fatal requests in a child
 * process, and Soak mixes all operations at random against its own record of the blocks.
 */
#include "ZrCache.h"
#include "ZrChar.h"
#include "ZrFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef FMemCache::FCacheItem FMemItem;
typedef std::u16string FText;

// The cache is large (its hash table alone is 128 KB): keep it off the stack.
std::unique_ptr<FMemCache> NewCache(INT Bytes, INT Records = 4096, INT SegSize = 0)
{
	// A null block makes the cache provide its own memory, and a segment size of 0 gives one
	// segment covering all of it.
	auto Cache = std::make_unique<FMemCache>();
	Cache->Init(Bytes, Records, nullptr, SegSize);
	return Cache;
}

std::vector<FText> Dump(FMemCache& Cache)
{
	std::vector<FText> Lines;
	// The callback receives the vector back through the untyped context pointer. The lambda
	// captures nothing, because only then does it convert to a plain function pointer.
	EXPECT_TRUE(Cache.Exec(
	    TEXT("DUMPCACHE"), [](void* C, const TCHAR* L) { static_cast<std::vector<FText>*>(C)->push_back(L); }, &Lines));
	return Lines;
}

// Items in memory order (without the end item) as (id, offset, size).
struct FLayout
{
	QWORD Id;
	INT Offset;
	INT Size;
	bool operator==(const FLayout&) const = default;
};
std::vector<FLayout> Layout(FMemCache& Cache)
{
	// Offsets are taken from the start of the cache memory, so expected layouts do not depend on
	// where the block was allocated. Free items appear with id 0.
	std::vector<FLayout> Out;
	for (FMemItem* I = Cache.GetFirstItem(); I != Cache.GetLastItem(); I = I->LinearNext)
		Out.push_back({I->Id, INT(I->Data - Cache.GetCacheMemory()), I->GetSize()});
	return Out;
}

// Creates an item and releases its lock.
BYTE* Make(FMemCache& Cache, QWORD Id, INT Size, INT Align = 1, INT Pad = 0)
{
	// Create returns the item with one lock, which is dropped here so that the block can be
	// evicted. The returned pointer is good only as long as the item stays cached.
	FMemItem* Item = nullptr;
	BYTE* Data = Cache.Create(Id, Item, Size, Align, Pad);
	Item->Unlock();
	return Data;
}

// Fetches an item and releases its lock; false on a miss.
bool Touch(FMemCache& Cache, QWORD Id)
{
	// A fetch marks the item as used, which spares it the decay at the next Tick. It does not win
	// back cost lost earlier.
	FMemItem* Item = nullptr;
	if (!Cache.Get(Id, Item))
		return false;
	Item->Unlock();
	return true;
}

INT Decayed(INT Cost, INT Ticks)
{
	// Mirrors the integer decay of the cache: 100 loses 100 >> 5 = 3 and becomes 97, then 94, 92
	// and 90.
	for (INT i = 0; i < Ticks; i++)
		Cost -= Cost >> 5;
	return Cost;
}
} // namespace

TEST(MemCache, InitLeavesOneFreeItemAndTheEndItem)
{
	auto Cache = NewCache(1 << 20);
	FMemItem* First = Cache->GetFirstItem();
	EXPECT_EQ(First->Id, 0u);
	EXPECT_EQ(First->Data, Cache->GetCacheMemory());
	EXPECT_EQ(First->Segment, 0);
	EXPECT_EQ(First->LinearNext, Cache->GetLastItem());
	// The end item starts one past the last byte, so the size of the real item before it follows
	// from the difference of their Data pointers. It carries a segment number of its own.
	EXPECT_EQ(Cache->GetLastItem()->Data, Cache->GetCacheMemory() + (1 << 20));
	EXPECT_EQ(Cache->GetLastItem()->Segment, 1);
	EXPECT_EQ(Cache->GetLastItem()->LinearNext, nullptr);
	Cache->CheckState();
	Cache->Exit(1);
	EXPECT_FALSE(Cache->IsInitialized());
}

TEST(MemCache, InitCutsSegments)
{
	auto Cache = NewCache(1000, 16, 300);
	// 1000 bytes in steps of 300 give three full segments and a last one of 100, each starting as
	// one free item. With the end item, the walk below meets five segment numbers.
	const std::vector<FLayout> Want = {{0, 0, 300}, {0, 300, 300}, {0, 600, 300}, {0, 900, 100}};
	EXPECT_EQ(Layout(*Cache), Want);
	INT Segment = 0;
	for (FMemItem* I = Cache->GetFirstItem(); I; I = I->LinearNext)
		EXPECT_EQ(I->Segment, Segment++);
	EXPECT_EQ(Segment, 5);
	Cache->Exit(1);
}

TEST(MemCache, InitUsesTheGivenBlockAndNeverFreesIt)
{
	std::vector<BYTE> Block(4096);
	auto Cache = std::make_unique<FMemCache>();
	Cache->Init(4096, 8, Block.data(), 0);
	EXPECT_EQ(Cache->GetCacheMemory(), Block.data());
	Make(*Cache, 1, 100);
	Cache->Exit(1); // the vector still owns the block; a free here would be caught by the sanitizer
}

TEST(MemCache, CreateThenGetReturnsTheSameAlignedBlock)
{
	auto Cache = NewCache(1 << 20);
	FMemItem* Item = nullptr;
	BYTE* Data = Cache->Create(5, Item, 100, 16);
	ASSERT_NE(Data, nullptr);
	EXPECT_EQ(PTRINT(Data) % 16, 0u);
	// The expected gap is the distance up to the next multiple of 16. For a start address ending
	// in 8 it is 8; for one that is already aligned, 16 - 0 = 16 and the outer % 16 turns it into
	// 0.
	EXPECT_EQ(Data - Cache->GetCacheMemory(), (16 - PTRINT(Cache->GetCacheMemory()) % 16) % 16);
	EXPECT_EQ(Item->Locks, 1);
	EXPECT_EQ(Item->Cost, 100);
	// The rest is one free item.
	ASSERT_NE(Item->LinearNext, Cache->GetLastItem());
	EXPECT_EQ(Item->LinearNext->Id, 0u);
	EXPECT_EQ(Item->LinearNext->Data, Data + 100);
	EXPECT_EQ(Item->LinearNext->LinearNext, Cache->GetLastItem());
	Item->Unlock();
	EXPECT_EQ(Item->Locks, 0);

	FMemItem* Again = nullptr;
	EXPECT_EQ(Cache->Get(5, Again, 16), Data); // most recently used
	EXPECT_EQ(Again, Item);
	EXPECT_EQ(Item->Locks, 1);
	Item->Unlock();
	Cache->Tick();                             // clears the most-recently-used memory
	EXPECT_EQ(Cache->Get(5, Again, 16), Data); // through the hash chain
	EXPECT_EQ(Item->Locks, 1);
	Item->Unlock();

	FMemItem* Missing = Item;
	EXPECT_EQ(Cache->Get(6, Missing), nullptr);
	// Id 0 marks free items, so asking for it must miss even though such an item is in the list.
	EXPECT_EQ(Cache->Get(0, Missing), nullptr);
	Cache->CheckState();
	Cache->Exit(1);
}

TEST(MemCache, IdsSharingABucketStayApart)
{
	auto Cache = NewCache(4096);
	// Same low 32 bits, different high words: one bucket, three ids.
	const QWORD Ids[] = {0x0000000100000007ull, 0x0000000200000007ull, 0x0000000000000007ull};
	BYTE* Datas[3];
	for (INT i = 0; i < 3; i++)
		Datas[i] = Make(*Cache, Ids[i], 64);
	// Clears the most-recently-used shortcut, so that the first lookup below walks the bucket
	// chain as well.
	Cache->Tick();
	for (INT i = 0; i < 3; i++)
	{
		FMemItem* Item = nullptr;
		EXPECT_EQ(Cache->Get(Ids[i], Item), Datas[i]);
		EXPECT_EQ(Item->Id, Ids[i]);
		Item->Unlock();
	}
	Cache->CheckState();
	Cache->Exit(1);
}

TEST(MemCache, HashTakesTheLowWord)
{
	EXPECT_EQ(FMemCache::GHash(0), 0u);
	EXPECT_EQ(FMemCache::GHash(1), 1u);
	// The hash folds the low word with itself shifted right by 12 and by 24, then keeps 14 bits.
	// Here 0x1000 >> 12 is 1, which gives 0x1001.
	EXPECT_EQ(FMemCache::GHash(0x1000), 0x1001u & 0x3FFF);
	EXPECT_EQ(FMemCache::GHash(0x12345678ull), (0x12345678u ^ 0x12345u ^ 0x12u) & 0x3FFFu);
	EXPECT_EQ(FMemCache::GHash(0xFFFFFFFF00000003ull), FMemCache::GHash(3));
}

// Eviction takes the cheapest run of neighbouring unlocked items that fits;
// ties keep the earliest run.
struct FEvictCase
{
	const char* Name;
	std::vector<QWORD> Locked;                   // held locked during the request
	std::vector<QWORD> Flushed;                  // flushed before the request
	std::vector<std::vector<QWORD>> TickFetches; // per tick, the ids fetched during it
	INT Size;
	INT Pad;
	INT WantOffset;             // where the new block lands
	std::vector<QWORD> Evicted; // ids that must be gone afterwards
};

TEST(MemCache, EvictsTheCheapestRunExactly)
{
	// Ten items of 100 bytes fill the cache: item i at offset (i - 1) * 100.
	const std::vector<QWORD> AllButSeven = {1, 2, 3, 4, 5, 6, 8, 9, 10};
	// Item 3 decays four times (cost 90), items 6 and 7 twice (94 each):
	// the pairs around item 3 cost 190, the pair 6-7 costs 188.
	const std::vector<QWORD> S1 = {1, 2, 4, 5, 8, 9, 10};
	const std::vector<QWORD> S2 = {1, 2, 4, 5, 6, 7, 8, 9, 10};
	// The cost of a run is the sum of its items' costs, with free items counting 0. In the pad
	// case a block of 100 plus 1 no longer fits one item, and the pairs 6-7 and 7-8 both cost 197,
	// so the earlier one at offset 500 goes.
	const FEvictCase Cases[] = {
	    {"equal costs take the first item", {}, {}, {}, 100, 0, 0, {1}},
	    {"equal costs take the first pair", {}, {}, {}, 200, 0, 0, {1, 2}},
	    {"a locked item is skipped", {1}, {}, {}, 100, 0, 100, {2}},
	    {"a locked item splits the runs", {2}, {}, {}, 200, 0, 200, {3, 4}},
	    {"a stale item goes first", {}, {}, {AllButSeven, AllButSeven}, 100, 0, 600, {7}},
	    {"the pad needs a second item", {}, {}, {AllButSeven}, 100, 1, 500, {6, 7}},
	    {"free space costs nothing", {}, {5}, {}, 100, 0, 400, {}},
	    {"free space ties with the earlier run", {}, {5}, {}, 150, 0, 300, {4}},
	    {"the cheapest pair, not around the cheapest item", {}, {}, {S1, S1, S2, S2}, 200, 0, 500, {6, 7}},
	    {"the cheapest single item", {}, {}, {S1, S1, S2, S2}, 100, 0, 200, {3}},
	    {"a run across older items",
	     {},
	     {},
	     {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
	     200,
	     0,
	     800,
	     {9, 10}},
	};
	for (const FEvictCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		auto Cache = NewCache(1000);
		for (QWORD Id = 1; Id <= 10; Id++)
			Make(*Cache, Id, 100);
		// The first Tick finds all items just created and lowers nothing. Each round of fetches is
		// charged at the Tick after it, and for the last round that is the one following this
		// loop. Two rounds without item 7 thus leave it at 94.
		for (const auto& Fetches : C.TickFetches)
		{
			Cache->Tick();
			for (QWORD Id : Fetches)
				EXPECT_TRUE(Touch(*Cache, Id));
		}
		Cache->Tick();
		for (QWORD Id : C.Flushed)
			Cache->Flush(Id);
		std::vector<FMemItem*> Held;
		for (QWORD Id : C.Locked)
		{
			// Locks are taken after the last Tick, so they change which items may go but not the
			// costs listed in the case.
			FMemItem* Item = nullptr;
			ASSERT_NE(Cache->Get(Id, Item), nullptr);
			Held.push_back(Item);
		}
		FMemItem* Item = nullptr;
		BYTE* Data = Cache->Create(100, Item, C.Size, 1, C.Pad);
		EXPECT_EQ(Data - Cache->GetCacheMemory(), C.WantOffset);
		Item->Unlock();
		for (FMemItem* H : Held)
			H->Unlock();
		Cache->CheckState();
		for (QWORD Id = 1; Id <= 10; Id++)
		{
			// An item that was flushed beforehand must miss too, although the request did not
			// evict it.
			const bool Gone = std::find(C.Evicted.begin(), C.Evicted.end(), Id) != C.Evicted.end() ||
			                  std::find(C.Flushed.begin(), C.Flushed.end(), Id) != C.Flushed.end();
			EXPECT_EQ(Touch(*Cache, Id), !Gone) << "id " << Id;
		}
		Cache->Exit(1);
	}
}

TEST(MemCache, EvictionNeverCrossesASegment)
{
	// Two segments of 300: items 1-3 in the first, 4-6 in the second.
	auto Cache = NewCache(600, 32, 300);
	for (QWORD Id = 1; Id <= 6; Id++)
		Make(*Cache, Id, 100);
	Cache->Tick();
	// Items 3 and 4 are the cheapest neighbours but lie in different segments.
	for (INT t = 0; t < 4; t++)
	{
		for (QWORD Id : {1, 2, 5, 6})
			Touch(*Cache, Id);
		Cache->Tick();
	}
	FMemItem* Item = nullptr;
	// Items 3 and 4 have decayed to 90 each, but their sum of 180 is out of reach across the
	// segment border. The pairs 2-3 and 4-5 both cost 190, and the earlier one is taken.
	BYTE* Data = Cache->Create(50, Item, 200);
	Item->Unlock();
	EXPECT_EQ(Data - Cache->GetCacheMemory(), 100); // items 2 and 3
	EXPECT_FALSE(Touch(*Cache, 2));
	EXPECT_FALSE(Touch(*Cache, 3));
	EXPECT_TRUE(Touch(*Cache, 4));
	Cache->CheckState();
	Cache->Exit(1);
}

TEST(MemCache, UnusedItemsDecayByAThirtySecondPerTick)
{
	auto Cache = NewCache(1 << 20);
	FMemItem* Fresh = nullptr;
	FMemItem* Stale = nullptr;
	Cache->Create(1, Fresh, 100000);
	Fresh->Unlock();
	Cache->Create(2, Stale, 100000);
	Stale->Unlock();
	Cache->Tick(); // both were created during this tick: no decay yet
	EXPECT_EQ(Fresh->Cost, 100000);
	EXPECT_EQ(Stale->Cost, 100000);
	for (INT t = 0; t < 32; t++)
	{
		EXPECT_TRUE(Touch(*Cache, 1));
		Cache->Tick();
	}
	EXPECT_EQ(Fresh->Cost, 100000);
	EXPECT_EQ(Stale->Cost, Decayed(100000, 32));
	// The shift drops fractions, so the integer result lies slightly above the exact power; the
	// tolerance of 0.002 leaves room for that.
	EXPECT_NEAR(Stale->Cost / 100000.0, 0.3621, 0.002); // (31/32)^32
	// Small costs stop at 31 (31 >> 5 is 0).
	EXPECT_EQ(Decayed(100, 1000), 31);
	Cache->Exit(1);
}

TEST(MemCache, LocksHeldAcrossTicksDoNotDecay)
{
	auto Cache = NewCache(1000);
	FMemItem* Held = nullptr;
	Cache->Create(1, Held, 500); // first in memory, stays locked
	Make(*Cache, 2, 500);
	for (INT t = 0; t < 2000; t++)
		Cache->Tick();
	EXPECT_EQ(Held->Locks, 1);
	// The cost of a locked item decays like that of any other, from 500 down to 31, where 31 >> 5
	// is 0. The lock count is what must not change with the ticks.
	EXPECT_EQ(Held->Cost, 31);
	// Both items have decayed to the same cost; the locked one, though
	// earlier, must not be evicted.
	FMemItem* Item = nullptr;
	BYTE* Data = Cache->Create(3, Item, 500);
	EXPECT_EQ(Data, Cache->GetCacheMemory() + 500);
	Item->Unlock();
	EXPECT_EQ(Held->Id, 1u);
	Held->Unlock();
	EXPECT_EQ(Held->Locks, 0);
	EXPECT_GE(Held->Cost, 0);
	Cache->CheckState();
	Cache->Exit(1);
}

TEST(MemCache, LargeBlocksAreNotMistakenForLocked)
{
	// A block of more than 0xFFFFFF bytes has a cost above the lock mark but
	// holds no lock: it can be flushed and dumped as unlocked.
	auto Cache = NewCache(0x1100000, 16);
	Make(*Cache, 9, 0x1000001);
	Cache->Tick();
	const std::vector<FText> Lines = Dump(*Cache);
	ASSERT_GE(Lines.size(), 1u);
	// The dump shows the low byte of the id in hex and the size in decimal. The block was not used
	// after the Tick, so it reads Stale.
	EXPECT_EQ(Lines[0], u"09 [16777217]: Stale");
	Cache->Flush(9);
	EXPECT_FALSE(Touch(*Cache, 9));
	Cache->CheckState();
	Cache->Exit(1);
}

TEST(MemCache, CreateReplacesAnUnlockedBlockOfTheSameId)
{
	auto Cache = NewCache(1000);
	Make(*Cache, 4, 100);
	Make(*Cache, 5, 100);
	// Creating under an id that is already cached drops the old block first. Otherwise two items
	// would share id 4, and Get could return either of them.
	Make(*Cache, 4, 300);
	Cache->CheckState();
	INT Count = 0;
	for (FMemItem* I = Cache->GetFirstItem(); I != Cache->GetLastItem(); I = I->LinearNext)
		Count += I->Id == 4;
	EXPECT_EQ(Count, 1);
	FMemItem* Item = nullptr;
	ASSERT_NE(Cache->Get(4, Item), nullptr);
	EXPECT_EQ(Item->GetSize(), 300);
	Item->Unlock();
	Cache->Exit(1);
}

TEST(MemCache, WithoutFreeRecordsTheRestStaysInTheItem)
{
	// Three records: the free item, the end item and one more.
	auto Cache = NewCache(1000, 3);
	FMemItem* A = nullptr;
	Cache->Create(1, A, 100);
	EXPECT_EQ(A->GetSize(), 100); // the old free item's record now covers the rest
	FMemItem* B = nullptr;
	Cache->Create(2, B, 100);
	// Splitting off the rest needs a spare record. Without one the item keeps all the space it
	// took, so GetSize can be larger than the size that was requested.
	EXPECT_EQ(B->GetSize(), 900); // no record left for the rest
	A->Unlock();
	B->Unlock();
	Cache->CheckState();
	Cache->Exit(1);
}

struct FMaskCase
{
	QWORD Id;
	DWORD Mask;
	std::vector<QWORD> Survivors;
};

TEST(MemCache, FlushByMaskComparesTheLowWordOnly)
{
	const std::vector<QWORD> Ids = {0x0000000012340001ull, 0x0000000712340002ull, 0x0000000012350001ull,
	                                0x0000000912340001ull, 0x00000000ABCD1234ull};
	// A partial mask compares just the masked bits of the low word, so 0x1234 in the upper half of
	// that word matches with high words 0, 7 and 9 alike. A full mask compares the whole id: in
	// the second case Ids[3] has the same low word and still survives.
	const FMaskCase Cases[] = {
	    {0x12340099ull, 0xFFFF0000u, {0x0000000012350001ull, 0x00000000ABCD1234ull}},
	    {0x12340001ull, 0xFFFFFFFFu, Ids.size() ? std::vector<QWORD>{Ids[1], Ids[2], Ids[3], Ids[4]} : Ids},
	    {0x0000000912340001ull, 0xFFFFFFFFu, {Ids[0], Ids[1], Ids[2], Ids[4]}},
	    {0x00000001ull, 0x0000FFFFu, {Ids[1], Ids[4]}},
	    {0x0ull, 0xFFFFFFFFu, {}}, // id 0 flushes everything
	    {0x55555555ull, 0u, {}},
	};
	for (const FMaskCase& C : Cases)
	{
		SCOPED_TRACE(C.Mask);
		auto Cache = NewCache(4096);
		for (QWORD Id : Ids)
			Make(*Cache, Id, 100);
		Cache->Flush(C.Id, C.Mask);
		Cache->CheckState();
		for (QWORD Id : Ids)
			EXPECT_EQ(Touch(*Cache, Id), std::find(C.Survivors.begin(), C.Survivors.end(), Id) != C.Survivors.end())
			    << std::hex << Id;
		Cache->Exit(1);
	}
}

TEST(MemCache, FlushingEverythingMergesFreeSpacePerSegment)
{
	auto Cache = NewCache(1000, 64, 250);
	for (QWORD Id = 1; Id <= 8; Id++)
		Make(*Cache, Id, 100);
	Cache->Flush();
	// Each segment held two blocks and a rest of 50. Free neighbours merge back into 250, but
	// never across a segment border, since a block may not span two segments.
	const std::vector<FLayout> Want = {{0, 0, 250}, {0, 250, 250}, {0, 500, 250}, {0, 750, 250}};
	EXPECT_EQ(Layout(*Cache), Want);
	Cache->CheckState();
	Cache->Exit(1);
}

TEST(MemCache, FlushIgnoringLockedKeepsLockedItems)
{
	auto Cache = NewCache(1000);
	for (QWORD Id = 1; Id <= 5; Id++)
		Make(*Cache, Id, 100);
	FMemItem* Held = nullptr;
	BYTE* Data = Cache->Get(3, Held);
	// A nonzero third argument passes over locked items; with the default, meeting one is fatal.
	// Items 1 and 2 merge to 200 bytes, and items 4 and 5 join the free tail of 500 to make 700.
	Cache->Flush(0, ~0u, 1);
	Cache->CheckState();
	const std::vector<FLayout> Want = {{0, 0, 200}, {3, 200, 100}, {0, 300, 700}};
	EXPECT_EQ(Layout(*Cache), Want);
	Held->Unlock();
	FMemItem* Again = nullptr;
	EXPECT_EQ(Cache->Get(3, Again), Data);
	Again->Unlock();
	Cache->Exit(1);
}

TEST(MemCache, DumpCacheShowsEachItemsState)
{
	auto Cache = NewCache(1000);
	Make(*Cache, 0x1A1, 100);
	Make(*Cache, 0x2B2, 200);
	Make(*Cache, 0x3C3, 300);
	Cache->Tick();
	EXPECT_TRUE(Touch(*Cache, 0x2B2));
	FMemItem* Held = nullptr;
	Cache->Get(0x3C3, Held);
	// Free items read Empty. A lock is reported ahead of use, as the last block was also fetched
	// after the Tick; an unlocked item is Fresh if it was used since the Tick and Stale if not.
	const std::vector<FText> Want = {u"A1 [100]: Stale", u"B2 [200]: Fresh", u"C3 [300]: Locked", u"00 [400]: Empty"};
	EXPECT_EQ(Dump(*Cache), Want);
	Held->Unlock();

	// Any device with Log(const TCHAR*).
	struct FDevice
	{
		std::vector<FText> Lines;
		void Log(const TCHAR* Line) { Lines.push_back(Line); }
	} Device;
	EXPECT_TRUE(Cache->Exec(TEXT("  dumpcache"), Device));
	EXPECT_EQ(Device.Lines.size(), 4u);
	// Leading blanks and letter case do not matter, but the command word must end where the name
	// ends. Refused commands return false and write nothing, so the line count stays 4.
	EXPECT_FALSE(Cache->Exec(TEXT("DUMPCACHEX"), Device));
	EXPECT_FALSE(Cache->Exec(TEXT("MEMSTAT"), Device));
	EXPECT_FALSE(Cache->Exec(nullptr, Device));
	EXPECT_EQ(Device.Lines.size(), 4u);
	Cache->Exit(1);
}

TEST(MemCache, StatusReportsAndResetsTheCounters)
{
	auto Cache = NewCache(4096);
	Make(*Cache, 1, 2048);
	Make(*Cache, 2, 1024);
	Touch(*Cache, 1);
	Cache->Tick();
	TCHAR Text[1024];
	Cache->Status(Text);
	const FText S(Text);
	EXPECT_EQ(S.substr(0, 5), u"Gets=");
	EXPECT_NE(S.find(u"Gets=0001 ("), FText::npos) << appToAnsi(Text);
	EXPECT_NE(S.find(u") Crts=002 ("), FText::npos) << appToAnsi(Text);
	// The 2048 + 1024 bytes used before the Tick read as 3K. Items counts the free rest as well,
	// which makes 3. The second Status call then finds the counters back at zero.
	EXPECT_NE(S.find(u") Fresh=003K Stale=000K Items=003 Tick="), FText::npos) << appToAnsi(Text);
	Cache->Status(Text);
	EXPECT_NE(FText(Text).find(u"Gets=0000 (00.0) Crts=000 (00.0)"), FText::npos) << appToAnsi(Text);
	EXPECT_NE(FText(Text).find(u"Tick=00.0"), FText::npos) << appToAnsi(Text);
	Cache->Exit(1);
}

TEST(MemCache, FlushAndTickBeforeInitDoNothing)
{
	auto Cache = std::make_unique<FMemCache>();
	Cache->Flush();
	Cache->Tick();
	FMemItem* Item = nullptr;
	// Get simply misses before Init, and Exit has nothing to do. Create differs: it asserts that
	// the cache is initialised.
	EXPECT_EQ(Cache->Get(1, Item), nullptr);
	Cache->Exit(1);
}

/*-----------------------------------------------------------------------------
    Fatal conditions.
-----------------------------------------------------------------------------*/

TEST(MemCacheDeathTest, CreateWithEverythingLockedDumpsAndFails)
{
	EXPECT_EXIT((
	                [&]
	                {
		                // The expected text is matched against stderr, so the log must be sent
		                // there. The statement runs in a child process, so setting GLog does not
		                // reach the other tests.
		                ZrTest::FStderrLog Err;
		                GLog = &Err;
		                auto Cache = NewCache(1000);
		                FMemItem* A = nullptr;
		                FMemItem* B = nullptr;
		                Cache->Create(0x700000001ull, A, 600);
		                Cache->Create(0x2ull, B, 400);
		                FMemItem* C = nullptr;
		                // Both blocks are locked and fill the cache, so no run can be freed. The
		                // item list is logged first and the fatal message follows, with the id
		                // printed as high word, dot, low word.
		                Cache->Create(0x1234567800000063ull, C, 100, 4, 8);
	                })(),
	            testing::ExitedWithCode(1),
	            "Log: 01 \\[600\\]: Locked\nLog: 02 \\[400\\]: Locked\n"
	            "Critical: Create 12345678.00000063 failed: Size=100 Pad=8 Align=4 NumLocked=2 BytesLocked=1000/1000");
}

TEST(MemCacheDeathTest, RequestLargerThanASegmentFails)
{
	EXPECT_EXIT((
	                [&]
	                {
		                auto Cache = NewCache(1000, 16, 500);
		                FMemItem* A = nullptr;
		                // All 1000 bytes are free, yet 501 cannot fit because a run must stay
		                // within one segment of 500. That is why NumLocked is 0 in the message.
		                Cache->Create(1, A, 501);
	                })(),
	            testing::ExitedWithCode(1), "Create 00000000.00000001 failed: Size=501 Pad=0 Align=1 NumLocked=0");
}

TEST(MemCacheDeathTest, FlushingALockedItemIsFatal)
{
	EXPECT_EXIT((
	                [&]
	                {
		                auto Cache = NewCache(1000);
		                FMemItem* A = nullptr;
		                Cache->Create(0xAB0000CDull, A, 100);
		                // The lock from Create is still held. Without the flag that passes over
		                // locked items, Flush stops the program instead of pulling the block away
		                // from its user.
		                Cache->Flush(0xAB0000CDull);
	                })(),
	            testing::ExitedWithCode(1), "Flushed locked cache object 00000000.AB0000CD");
	EXPECT_EXIT((
	                [&]
	                {
		                auto Cache = NewCache(1000);
		                FMemItem* A = nullptr;
		                Cache->Create(0x5ull, A, 100);
		                Cache->Flush();
	                })(),
	            testing::ExitedWithCode(1), "Flushed locked cache object 00000000.00000005");
}

TEST(MemCacheDeathTest, ReplacingALockedBlockIsFatal)
{
	EXPECT_EXIT((
	                [&]
	                {
		                auto Cache = NewCache(1000);
		                FMemItem* A = nullptr;
		                Cache->Create(7, A, 100);
		                // The second Create has to flush the old block of the same id first, so it
		                // ends in the same fatal message as a direct Flush.
		                Cache->Create(7, A, 100);
	                })(),
	            testing::ExitedWithCode(1), "Flushed locked cache object 00000000.00000007");
}

TEST(MemCacheDeathTest, UnlockingTooOftenIsFatal)
{
	EXPECT_EXIT((
	                [&]
	                {
		                auto Cache = NewCache(1000);
		                FMemItem* A = nullptr;
		                Cache->Create(7, A, 100);
		                A->Unlock();
		                A->Unlock();
	                })(),
	            testing::ExitedWithCode(1), "Assertion failed: Locks > 0");
}

TEST(MemCacheDeathTest, BadRequestsAreFatal)
{
	struct FCase
	{
		INT Size, Align, Pad;
		QWORD Id;
		const char* Text;
	};
	// The patterns may match any part of the output, so Text can be just the start of an
	// assertion. Alignments 0 and 3 fail the same check, since neither is a power of two, and id 0
	// is refused because it marks free items.
	const FCase Cases[] = {
	    {0, 1, 0, 1, "Assertion failed: CreateSize > 0"}, {-5, 1, 0, 1, "Assertion failed: CreateSize > 0"},
	    {10, 1, 0, 0, "Assertion failed: Id != 0"},       {10, 3, 0, 1, "Assertion failed: Align > 0"},
	    {10, 0, 0, 1, "Assertion failed: Align > 0"},     {10, 1, -1, 1, "Assertion failed: SafetyPad >= 0"},
	    {10, 512, 0, 1, "Bizarre cache alignment"},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EXIT((
		                [&]
		                {
			                // A block aligned to 1024, so that the free space after a
			                // 1-byte block needs 511 bytes of rounding to reach 512.
			                alignas(1024) static BYTE Block[8192];
			                auto Cache = std::make_unique<FMemCache>();
			                Cache->Init(sizeof(Block), 64, Block, 0);
			                Make(*Cache, 99, 1);
			                FMemItem* A = nullptr;
			                Cache->Create(C.Id, A, C.Size, C.Align, C.Pad);
		                })(),
		            testing::ExitedWithCode(1), C.Text);
	}
	EXPECT_EXIT((
	                [&]
	                {
		                FMemCache Cache;
		                FMemItem* A = nullptr;
		                Cache.Create(1, A, 10);
	                })(),
	            testing::ExitedWithCode(1), "Assertion failed: Initialized");
	EXPECT_EXIT((
	                [&]
	                {
		                auto Cache = NewCache(1000);
		                Cache->Init(1000, 16);
	                })(),
	            testing::ExitedWithCode(1), "Assertion failed: Initialized==0");
	// 1000 bytes in segments of 100 need ten free items and the end item, more than the 4 records
	// given. In the next line segments of one byte would make 1000, over the limit of 255.
	EXPECT_EXIT(NewCache(1000, 4, 100), testing::ExitedWithCode(1), "Assertion failed: UnusedItems != NULL");
	EXPECT_EXIT(NewCache(1000, 4096, 1), testing::ExitedWithCode(1), "Assertion failed: NumSegments <= 255");
}

TEST(MemCacheDeathTest, CheckStateFindsBrokenInvariants)
{
	struct FCase
	{
		void (*Break)(FMemCache&);
		const char* Text;
	};
	// Each entry damages one link, pointer or id and names the check that must notice it. The list
	// holds id 1, id 0x100000001, id 3, the free rest and the end item, so the first item and its
	// successor share a bucket.
	const FCase Cases[] = {
	    {[](FMemCache& C) { C.GetFirstItem()->Data += 1; }, "Item->Data == ExpectedPointer"},
	    {[](FMemCache& C) { C.GetFirstItem()->LinearNext->LinearPrev = nullptr; },
	     "Item->LinearNext->LinearPrev == Item"},
	    {[](FMemCache& C) { C.GetFirstItem()->Id = 0x77; }, "HashedCount!=0"},
	    {[](FMemCache& C) { C.GetFirstItem()->LinearNext->Id = 0; }, "GHash\\(Item->Id\\) == i"},
	    {[](FMemCache& C)
	     {
		     // Two free neighbours within a segment should have been merged. Their ids also no
		     // longer fit their bucket, so the expected text shows that the walk in memory order
		     // reports before the bucket check does.
		     C.GetFirstItem()->Id = 0;
		     C.GetFirstItem()->LinearNext->Id = 0;
	     },
	     "!WasFree"},
	    // Ids 1 and 0x100000001 share a bucket.
	    {[](FMemCache& C) { C.GetFirstItem()->LinearNext->Id = 1; }, "Other->Id != Item->Id"},
	    {[](FMemCache& C) { C.GetLastItem()->LinearPrev->LinearNext = C.GetFirstItem(); },
	     "Item->LinearNext->LinearPrev == Item"},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EXIT((
		                [&]
		                {
			                auto Cache = NewCache(1000);
			                Make(*Cache, 1, 100);
			                Make(*Cache, 0x100000001ull, 100);
			                Make(*Cache, 3, 100);
			                C.Break(*Cache);
			                Cache->CheckState();
		                })(),
		            testing::ExitedWithCode(1), C.Text);
	}
}

/*-----------------------------------------------------------------------------
    A long randomised run against a shadow record of every block.
-----------------------------------------------------------------------------*/

namespace
{
// A small fixed generator (xorshift64*), so the run is the same everywhere.
struct FRng
{
	// The state must not start at 0: shifts and xors of 0 stay 0, and each draw would then return
	// 0. The seeds used below are all nonzero.
	QWORD State;
	explicit FRng(QWORD Seed) : State(Seed) {}
	DWORD Next()
	{
		State ^= State >> 12;
		State ^= State << 25;
		State ^= State >> 27;
		return DWORD((State * 0x2545F4914F6CDD1Dull) >> 32);
	}
	// Gives a value from 0 to N - 1. N must be greater than 0, as it is the divisor.
	INT Range(INT N) { return INT(Next() % DWORD(N)); }
};

struct FShadow
{
	// Describes one block as the test last saw it: its address, the size asked for, the seed of
	// its byte pattern, the number of locks the test holds and the item it must still belong to.
	// The cache does not report evictions, so an entry without locks may be out of date.
	BYTE* Data;
	INT Size;
	BYTE Seed;
	INT Locks;
	FMemItem* Item;
};

void Fill(BYTE* Data, INT Size, BYTE Seed)
{
	// Byte i is Seed + 7 * i modulo 256, so seed 10 gives 10, 17, 24. Neighbouring bytes differ,
	// which lets Intact notice overwritten bytes and most shifts of the data.
	for (INT i = 0; i < Size; i++)
		Data[i] = BYTE(Seed + i * 7);
}
bool Intact(const BYTE* Data, INT Size, BYTE Seed)
{
	for (INT i = 0; i < Size; i++)
		if (Data[i] != BYTE(Seed + i * 7))
			return false;
	return true;
}

struct FSoakConfig
{
	INT Bytes;
	INT Records;
	INT SegSize;
	QWORD Seed;
};

void Soak(const FSoakConfig& Config, INT Steps)
{
	auto Cache = NewCache(Config.Bytes, Config.Records, Config.SegSize);
	FRng Rng(Config.Seed);
	std::map<QWORD, FShadow> Shadow;
	std::vector<QWORD> HeldIds; // one entry per lock the test holds
	// Create is fatal when no unlocked run is large enough, so the number of locks kept over
	// several steps is limited.
	const INT MaxHeld = 4;
	INT Hits = 0, Creates = 0, Misses = 0;

	// Three neighbouring numbers share a low word and differ in the high one: 0, 1 and 2 all give
	// low word 1 with high words 0, 1 and 2. Such ids fall into one bucket, so chains are in
	// constant use. The + 1 avoids id 0.
	auto IdFor = [](INT N) { return (QWORD(N % 3) << 32) | QWORD(N / 3 + 1); };
	auto Release = [&](INT Index)
	{
		// The id is copied because the entry is erased at the end. An id can be in HeldIds more
		// than once, so one entry stands for one lock and the shadow count goes down by one.
		const QWORD Id = HeldIds[Index];
		FShadow& S = Shadow.at(Id);
		S.Item->Unlock();
		S.Locks--;
		HeldIds.erase(HeldIds.begin() + Index);
	};

	for (INT Step = 0; Step < Steps; Step++)
	{
		const INT Op = Rng.Range(100);
		if (Op < 60)
		{
			// Fetch, building on a miss; keep the lock now and then.
			const QWORD Id = IdFor(Rng.Range(160));
			const INT Align = 1 << Rng.Range(7);
			FMemItem* Item = nullptr;
			// The alignment is drawn anew and need not be the one the block was created with. On a
			// hit the contents are therefore checked through the recorded address and not through
			// the returned pointer.
			BYTE* Data = Cache->Get(Id, Item, Align);
			auto It = Shadow.find(Id);
			if (Data)
			{
				Hits++;
				ASSERT_NE(It, Shadow.end());
				ASSERT_EQ(Item->Id, Id);
				ASSERT_EQ(Item, It->second.Item);
				ASSERT_TRUE(Intact(It->second.Data, It->second.Size, It->second.Seed)) << "step " << Step;
				It->second.Locks++;
			}
			else
			{
				Misses++;
				// A miss with a shadow entry means the block was evicted at some earlier step.
				// That is allowed only if the test held no lock on it.
				if (It != Shadow.end())
				{
					ASSERT_EQ(It->second.Locks, 0) << "a locked block was evicted";
					Shadow.erase(It);
				}
				const INT Size = 1 + Rng.Range(1024);
				const INT Pad = Rng.Range(4) == 0 ? Rng.Range(65) : 0;
				Data = Cache->Create(Id, Item, Size, Align, Pad);
				Creates++;
				ASSERT_EQ(PTRINT(Data) % PTRINT(Align), 0u);
				ASSERT_GE(Data, Item->Data);
				// The block must lie wholly within its item, between the item's Data and the Data
				// of the next one, whatever was skipped for alignment. Were it to reach further,
				// Fill would damage a neighbour.
				ASSERT_LE(Data + Size, Item->LinearNext->Data);
				ASSERT_EQ(Item->Locks, 1);
				const BYTE Seed = BYTE(Rng.Next());
				Fill(Data, Size, Seed);
				Shadow[Id] = FShadow{Data, Size, Seed, 1, Item};
			}
			// Keeps about one lock in eight while fewer than four are held. In the other branch
			// the cache and the shadow must both drop theirs, or the lock comparison after each
			// step would fail.
			if (INT(HeldIds.size()) < MaxHeld && Rng.Range(8) == 0)
				HeldIds.push_back(Id);
			else
			{
				Item->Unlock();
				Shadow.at(Id).Locks--;
			}
		}
		else if (Op < 75)
		{
			if (!HeldIds.empty())
				Release(Rng.Range(INT(HeldIds.size())));
		}
		else if (Op < 90)
		{
			// On about a third of the ticks all locks are dropped first, so the run covers ticks
			// with locks held as well as without.
			if (Rng.Range(3) == 0)
				while (!HeldIds.empty())
					Release(0);
			Cache->Tick();
		}
		else if (Op < 95)
		{
			// Replace an unlocked block under its own id.
			const QWORD Id = IdFor(Rng.Range(160));
			auto It = Shadow.find(Id);
			// Replacing a locked block is fatal, so this step is skipped, including the checks at
			// the end of the loop body.
			if (It != Shadow.end() && It->second.Locks > 0)
				continue;
			if (It != Shadow.end())
				Shadow.erase(It);
			FMemItem* Item = nullptr;
			const INT Size = 1 + Rng.Range(512);
			BYTE* Data = Cache->Create(Id, Item, Size);
			const BYTE Seed = BYTE(Rng.Next());
			Fill(Data, Size, Seed);
			Item->Unlock();
			Shadow[Id] = FShadow{Data, Size, Seed, 0, Item};
		}
		else if (Op < 98)
		{
			// Flush one id exactly, or a group by mask, leaving locked ones.
			const QWORD Id = IdFor(Rng.Range(160));
			const DWORD Mask = Rng.Range(2) ? ~0u : (0xFFFFFFFFu << Rng.Range(32));
			Cache->Flush(Id, Mask, 1);
			for (auto It = Shadow.begin(); It != Shadow.end();)
			{
				// Repeats the rule of Flush: a full mask compares whole ids, any other mask just
				// the low word. A shift of 4 gives 0xFFFFFFF0, which matches low words 16 to 31
				// for an id with low word 20.
				const bool Match = Mask == ~0u ? It->first == Id : (DWORD(It->first) & Mask) == (DWORD(Id) & Mask);
				if (Match && It->second.Locks == 0)
					It = Shadow.erase(It);
				else
					++It;
			}
		}
		else
		{
			// Flush everything; without ignoring locks only when none is held.
			const UBOOL Ignore = !HeldIds.empty();
			Cache->Flush(0, ~0u, Ignore);
			for (auto It = Shadow.begin(); It != Shadow.end();)
				It = It->second.Locks == 0 ? Shadow.erase(It) : std::next(It);
		}
		// Run after nearly every step, so that a broken list or chain is reported close to the
		// operation that caused it.
		Cache->CheckState();
		// Every block the test still holds is where it was, intact and locked.
		for (QWORD Id : HeldIds)
		{
			const FShadow& S = Shadow.at(Id);
			ASSERT_EQ(S.Item->Id, Id) << "step " << Step;
			ASSERT_EQ(S.Item->Locks, S.Locks);
			ASSERT_TRUE(Intact(S.Data, S.Size, S.Seed)) << "step " << Step;
		}
	}
	while (!HeldIds.empty())
		Release(0);
	// Every block still cached is intact.
	for (auto& [Id, S] : Shadow)
	{
		FMemItem* Item = nullptr;
		BYTE* Data = Cache->Get(Id, Item);
		// An entry may describe a block that was evicted and not asked for since; a miss is normal
		// here.
		if (!Data)
			continue;
		EXPECT_EQ(Item, S.Item);
		EXPECT_TRUE(Intact(S.Data, S.Size, S.Seed));
		Item->Unlock();
	}
	// The run exercised both paths.
	EXPECT_GT(Hits, Steps / 20);
	// Guards against a run that passes because it did almost nothing: with 25000 steps, more than
	// 1250 hits and more than 1250 creations are required.
	EXPECT_GT(Creates, Steps / 20);
	EXPECT_GT(Misses, 0);
	Cache->Exit(1);
}
} // namespace

TEST(MemCache, SurvivesALongRandomisedRun)
{
	const FSoakConfig Configs[] = {
	    {64 * 1024, 4096, 0, 0x9E3779B97F4A7C15ull}, // plenty of records
	    {64 * 1024, 48, 0, 0x0123456789ABCDEFull},   // short of records: rests stay inside items
	    {64 * 1024, 4096, 16 * 1024, 0xDEADBEEFull}, // four segments
	    {60000, 400, 7000, 0x5151515151515151ull},   // uneven segments, the last one short
	};
	for (const FSoakConfig& Config : Configs)
	{
		SCOPED_TRACE(Config.Seed);
		Soak(Config, 25000);
		// A failed ASSERT returns from Soak alone, so the loop has to stop here itself; the trace
		// above names the seed of the run that failed.
		if (HasFatalFailure())
			return;
	}
}
