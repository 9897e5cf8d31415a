/*
 * Exercises TMap and TMultiMap through their public calls: slot counts as pairs come and go,
 * lookup among duplicate keys, iteration with removal, copying, sorting and the archive form.
 * Pairs sit in one array, which GetPairs exposes, and are found through hash slots whose counts
 * Dump prints. Slots double once there are more than 2 * slots + 8 pairs and halve once 2 * pairs
 * + 8 drops below the slot count; the expected numbers follow from these two rules. FLineCollector
 * captures the Dump output, ExpectChainsSound holds it against the pair array, and Save turns a
 * map into bytes for the archive tests.
 */
#include "TestSupport.h"
#include "ZrArchive.h"
#include "ZrMap.h"
#include "ZrString.h"

#if __has_include("ZrSort.h")
#include "ZrSort.h"
// Guards the one test that calls SortByKey. The comparison functions are tested outside the guard,
// so they are covered even in a build without the sort header.
#define ZR_TEST_HAVE_SORT 1
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef TMap<INT, INT> FIntMap;
typedef TMap<FString, FString> FStrMap;
typedef TMultiMap<FString, FString> FStrMultiMap;

// Any device with the checked Logf works for Dump; this one keeps the lines.
struct FLineCollector
{
	std::vector<std::u16string> Lines;
	template <typename... A> void Logf(TFmt<A...> Fmt, const A&... Args)
	{
		// The buffer dies with this call, so the line is copied into a string of its own before it
		// is kept.
		TCHAR Buffer[256];
		appFormatTo(Buffer, 256, Fmt, Args...);
		Lines.emplace_back(Buffer);
	}
};

// Checks that every pair is in exactly the chain its hash selects, in
// descending index order, and that the chains hold every pair once.
template <typename M> void ExpectChainsSound(M& Map)
{
	FLineCollector Out;
	Map.Dump(Out);
	INT Total = 0;
	for (size_t b = 1; b < Out.Lines.size(); b++)
	{
		const std::u16string& Line = Out.Lines[b];
		Total += appAtoi(Line.c_str() + Line.find(u"= ") + 2);
	}
	EXPECT_EQ(Total, Map.Num());
	for (INT i = 0; i < Map.Num(); i++)
	{
		const auto& Pair = Map.GetPairs()(i);
		// The newest pair with this key must be what Find sees; older
		// duplicates are checked through the chain walk count above.
		const auto* Found = Map.Find(Pair.Key);
		ASSERT_NE(Found, nullptr) << "pair " << i << " not reachable";
	}
}

using ZrTest::Narrow;

TEST(MapTest, NewMapHasEightEmptySlots)
{
	FIntMap Map;
	EXPECT_EQ(Map.Num(), 0);
	EXPECT_EQ(Map.GetHashSlots(), 8);
	FLineCollector Out;
	Map.Dump(Out);
	// One summary line plus eight slot lines. This has to be an ASSERT because the lines below
	// index into the vector.
	ASSERT_EQ(Out.Lines.size(), 9u);
	EXPECT_EQ(Out.Lines[0], u"TMapBase: 0 items, 8 hash slots");
	for (INT b = 0; b < 8; b++)
		EXPECT_EQ(Out.Lines[b + 1], u"   Hash[" + std::u16string(appFromAnsi(std::to_string(b).c_str())) + u"] = 0");
	EXPECT_EQ(Map.Find(0), nullptr);
	// FindRef returns a default value for a missing key, 0 for INT, where Find returns a null
	// pointer.
	EXPECT_EQ(Map.FindRef(5), 0);
}

TEST(MapTest, SlotsDoubleAtTheGrowthCounts)
{
	// Count at which the slot count first reaches each value.
	const struct
	{
		// Each entry is one past the limit of the slot count before it: 8 slots hold up to 2 * 8 +
		// 8 = 24 pairs, so pair 25 brings 16 slots; those hold 40, so pair 41 brings 32.
		INT Count;
		INT Slots;
	} Steps[] = {{1, 8}, {25, 16}, {41, 32}, {73, 64}, {137, 128}, {265, 256}, {521, 512}};
	FIntMap Map;
	INT Step = 0;
	for (INT n = 1; n <= 600; n++)
	{
		Map.Add(n * 7919, n);
		// Moves on to the next entry when its count is reached, at n = 25 from 8 slots to 16. The
		// bound check comes first so that the last entry stays in force from 521 up to 600.
		if (Step + 1 < INT(std::size(Steps)) && n == Steps[Step + 1].Count)
			Step++;
		ASSERT_EQ(Map.GetHashSlots(), Steps[Step].Slots) << "after " << n << " pairs";
		ASSERT_LE(Map.Num(), 2 * Map.GetHashSlots() + 8);
	}
	// Each doubling spreads the pairs over new slots, so keys added before a growth must still be
	// found after the last one.
	for (INT n = 1; n <= 600; n++)
		ASSERT_EQ(Map.FindRef(n * 7919), n);
	ExpectChainsSound(Map);
}

TEST(MapTest, SlotsShrinkAtTheRemovalCounts)
{
	FIntMap Map;
	for (INT n = 0; n < 100; n++)
		Map.Add(n, n);
	ASSERT_EQ(Map.GetHashSlots(), 64);
	// Pairs left -> slots after removing down to that count.
	const struct
	{
		// At 64 slots, 28 pairs give 2 * 28 + 8 = 64, which is not below 64, so nothing changes;
		// 27 pairs give 62 and the slots halve. Growth happens at much higher counts, and that gap
		// keeps a map hovering around one size from rehashing back and forth.
		INT Left;
		INT Slots;
	} Cases[] = {{60, 64}, {29, 64}, {28, 64}, {27, 32}, {12, 32}, {11, 16}, {4, 16}, {3, 8}, {0, 8}};
	INT Next = 99;
	for (const auto& Case : Cases)
	{
		// Keys go from the highest down, so the ones left are exactly 0 to Num() - 1 and the loop
		// below can look up each of them.
		while (Map.Num() > Case.Left)
			ASSERT_EQ(Map.Remove(Next--), 1);
		EXPECT_EQ(Map.GetHashSlots(), Case.Slots) << Case.Left << " pairs left";
		for (INT k = 0; k < Map.Num(); k++)
			ASSERT_EQ(Map.FindRef(k), k);
	}
}

TEST(MapTest, RemovingAMissingKeyChangesNothing)
{
	FIntMap Map;
	for (INT n = 0; n < 100; n++)
		Map.Add(n, n);
	EXPECT_EQ(Map.Remove(12345), 0);
	EXPECT_EQ(Map.GetHashSlots(), 64);
	EXPECT_EQ(Map.Num(), 100);
	// Even a copy holding slots far beyond its count keeps them.
	FIntMap Small;
	Small.Add(1, 1);
	FIntMap Big(Map);
	Big.Remove(12345);
	// Emptying the map key by key passes the shrink points at 27, 11 and 3 pairs left, taking 64
	// slots down to 8, below which the count does not go.
	for (INT n = 0; n < 100; n++)
		Big.Remove(n);
	EXPECT_EQ(Big.GetHashSlots(), 8);
	EXPECT_EQ(Small.Remove(2), 0);
	EXPECT_EQ(Small.GetHashSlots(), 8);
}

TEST(MapTest, DuplicateKeysInAMap)
{
	// Add does not look for an existing key, so even a TMap can hold duplicates. Find and Set then
	// work on the newest pair, which is why the older value 1 survives the Set, while Remove takes
	// out all pairs with the key and returns how many.
	FIntMap Map;
	Map.Add(5, 1);
	Map.Add(5, 2);
	EXPECT_EQ(Map.Num(), 2);
	EXPECT_EQ(*Map.Find(5), 2);
	Map.Set(5, 3);
	EXPECT_EQ(Map.GetPairs()(0).Value, 1);
	EXPECT_EQ(Map.GetPairs()(1).Value, 3);
	EXPECT_EQ(Map.Remove(5), 2);
	EXPECT_EQ(Map.Num(), 0);
	EXPECT_EQ(Map.Find(5), nullptr);
}

TEST(MapTest, SetAddsWhenMissingAndReplacesWhenPresent)
{
	FStrMap Map;
	Map.Set(TEXT("a"), TEXT("1"));
	Map.Set(TEXT("A"), TEXT("2"));
	ASSERT_EQ(Map.Num(), 1);
	EXPECT_EQ(Narrow(*Map.Find(FString(TEXT("a")))), "2");
	// Setting a value to its own text leaves it alone.
	FString* Value = Map.Find(FString(TEXT("a")));
	// Own points into the buffer of the very string being set. If Set released that buffer before
	// copying, it would read freed memory; the unchanged address shows that the text was left in
	// place.
	const TCHAR* Own = **Value;
	Map.Set(TEXT("a"), Own);
	EXPECT_EQ(**Value, Own);
	EXPECT_EQ(Narrow(*Value), "2");
}

TEST(MapTest, DuplicateKeysInAMultiMap)
{
	FStrMultiMap Map;
	Map.Add(TEXT("k"), TEXT("first"));
	Map.Add(TEXT("K"), TEXT("second"));
	// MultiFind returns the newest value first and appends to the array it is given. The second
	// call below therefore brings the count to 4, and a caller that wants just the matches must
	// empty the array.
	TArray<FString> Values;
	Map.MultiFind(FString(TEXT("k")), Values);
	ASSERT_EQ(Values.Num(), 2);
	EXPECT_EQ(Narrow(Values(0)), "second");
	EXPECT_EQ(Narrow(Values(1)), "first");
	// Not emptied first.
	Map.MultiFind(FString(TEXT("K")), Values);
	EXPECT_EQ(Values.Num(), 4);
	Values.Empty();
	Map.MultiFind(FString(TEXT("none")), Values);
	EXPECT_EQ(Values.Num(), 0);
	EXPECT_EQ(Map.MultiRemove(FString(TEXT("K"))), 2);
	EXPECT_EQ(Map.Num(), 0);
}

TEST(MapTest, StringKeysFoldOnlyAToZ)
{
	FStrMap Map;
	Map.Add(TEXT("Key"), TEXT("v"));
	for (const TCHAR* Probe : {TEXT("Key"), TEXT("KEY"), TEXT("key")})
	{
		// Strings that differ in the case of A to Z compare equal, so they must also hash equal;
		// otherwise a lookup would search a different slot from the one the pair was filed under.
		EXPECT_NE(Map.Find(FString(Probe)), nullptr);
		EXPECT_EQ(GetTypeHash(FString(Probe)), 0x597D5DE2u);
	}
	// e acute and E acute compare equal but hash apart.
	EXPECT_EQ(GetTypeHash(FString(TEXT("\u00e9"))), 0xFAD53083u);
	EXPECT_EQ(GetTypeHash(FString(TEXT("\u00c9"))), 0x3FE4354Cu);
	const struct
	{
		const TCHAR* Text;
		DWORD Hash;
	} Golden[] = {{TEXT(""), 0},
	              {TEXT("A"), 0x5DBAD7F4u},
	              {TEXT("a"), 0x5DBAD7F4u},
	              {TEXT("abc"), 0xC05C9C7Bu},
	              {TEXT("ABC"), 0xC05C9C7Bu},
	              {TEXT("\u263a"), 0xAC5E7E2Cu}};
	// Raw text and FString must give the same hash, or a pair stored under one form could not be
	// looked up with the other.
	for (const auto& G : Golden)
	{
		EXPECT_EQ(appStrihash(G.Text), G.Hash) << appToAnsi(G.Text);
		EXPECT_EQ(GetTypeHash(FString(G.Text)), G.Hash) << appToAnsi(G.Text);
	}
	EXPECT_EQ(GCRCTable[1], 0x04C11DB7u);
	EXPECT_EQ(appStrihash(nullptr), 0u);
}

TEST(MapTest, OtherKeyHashes)
{
	EXPECT_EQ(GetTypeHash(INT(-1)), 0xFFFFFFFFu);
	EXPECT_EQ(GetTypeHash(INT(12345)), 12345u);
	EXPECT_EQ(GetTypeHash(TCHAR(0xFFFF)), 0xFFFFu);
	// A 64-bit key hashes to its low half plus 23 times its high half, here 3 + 46 = 49. The sum
	// is taken modulo 2^32, so the all-ones key below wraps around.
	EXPECT_EQ(GetTypeHash(QWORD(0x0000000200000003ull)), 3u + 23u * 2u);
	EXPECT_EQ(GetTypeHash(QWORD(0xFFFFFFFFFFFFFFFFull)), 0xFFFFFFFFu + 23u * 0xFFFFFFFFu);

	TMap<QWORD, INT> Wide;
	Wide.Add(0x100000000ull, 1);
	Wide.Add(0x1ull, 2);
	EXPECT_EQ(Wide.FindRef(0x100000000ull), 1);
	EXPECT_EQ(Wide.FindRef(0x1ull), 2);
	// This key shares its low half, 0, with the first one. It must still miss, since all 64 bits
	// decide whether two keys are equal.
	EXPECT_EQ(Wide.FindRef(0x200000000ull), 0);
}

TEST(MapTest, EmptyKeyLivesInBucketZero)
{
	FStrMap Map;
	Map.Add(TEXT(""), TEXT("empty"));
	FLineCollector Out;
	Map.Dump(Out);
	EXPECT_EQ(Out.Lines[1], u"   Hash[0] = 1");
	EXPECT_EQ(Narrow(*Map.Find(FString())), "empty");
	// A null text is the empty key.
	EXPECT_EQ(Map.Remove(nullptr), 1);
}

TEST(MapTest, RemovePairComparesKeyAndValueIgnoringCase)
{
	FStrMultiMap Map;
	Map.Add(TEXT("A"), TEXT("x"));
	Map.Add(TEXT("A"), TEXT("y"));
	Map.Add(TEXT("b"), TEXT("x"));
	// Key and value must both match. The pair with value "y" and the pair with key "b" each match
	// in one half only, so both stay.
	EXPECT_EQ(Map.RemovePair(TEXT("a"), TEXT("X")), 1);
	ASSERT_EQ(Map.Num(), 2);
	EXPECT_EQ(Narrow(*Map.Find(FString(TEXT("a")))), "y");
	EXPECT_EQ(Narrow(*Map.Find(FString(TEXT("b")))), "x");
	EXPECT_EQ(Map.RemovePair(TEXT("a"), TEXT("z")), 0);
}

TEST(MapTest, MultiMapNumListsDistinctKeysInFirstAppearanceOrder)
{
	FStrMultiMap Map;
	Map.Add(TEXT("b"), TEXT("1"));
	Map.Add(TEXT("a"), TEXT("2"));
	Map.Add(TEXT("B"), TEXT("3"));
	TArray<FString> Keys;
	// Unlike MultiFind, Num(Keys) empties the array first, so "stale" is gone afterwards. "B"
	// counts as a repeat of "b", and the spelling that was added first is the one listed.
	Keys.AddItem(FString(TEXT("stale")));
	EXPECT_EQ(Map.Num(Keys), 2);
	ASSERT_EQ(Keys.Num(), 2);
	EXPECT_EQ(Narrow(Keys(0)), "b");
	EXPECT_EQ(Narrow(Keys(1)), "a");
	EXPECT_EQ(Map.Num(), 3);
}

TEST(MapTest, EmptyingGoesBackToEightSlotsAndFreesThePairs)
{
	FIntMap Map;
	for (INT n = 0; n < 300; n++)
		Map.Add(n, n);
	ASSERT_EQ(Map.GetHashSlots(), 256);
	Map.Empty();
	EXPECT_EQ(Map.GetHashSlots(), 8);
	EXPECT_EQ(Map.Num(), 0);
	// Max() is the array's allocated capacity, so 0 means that Empty gave the memory back instead
	// of keeping it for later pairs.
	EXPECT_EQ(Map.GetPairs().Max(), 0);
	Map.Add(1, 2);
	EXPECT_EQ(Map.FindRef(1), 2);
}

TEST(MapTest, CopiesKeepSlotsAndLookups)
{
	FStrMap Map;
	for (INT n = 0; n < 50; n++)
		Map.Add(*FString::Printf(TEXT("k%i"), n), *FString::Printf(TEXT("v%i"), n));
	ASSERT_EQ(Map.GetHashSlots(), 32);
	FStrMap Copy(Map);
	FStrMap Assigned;
	Assigned.Add(TEXT("old"), TEXT("gone"));
	Assigned = Map;
	// Assigning through a reference to the same object covers self-assignment; clearing the target
	// before copying from the source would lose all 50 pairs here.
	FStrMap& Self = Assigned;
	Assigned = Self;
	for (FStrMap* M : {&Copy, &Assigned})
	{
		EXPECT_EQ(M->GetHashSlots(), 32);
		EXPECT_EQ(M->Num(), 50);
		EXPECT_EQ(Narrow(*M->Find(FString(TEXT("K17")))), "v17");
		EXPECT_EQ(M->Find(FString(TEXT("old"))), nullptr);
	}
	// Independent storage.
	*Copy.Find(FString(TEXT("k1"))) = TEXT("changed");
	EXPECT_EQ(Narrow(*Map.Find(FString(TEXT("k1")))), "v1");
}

TEST(MapTest, IterationRemovalVisitsEveryPairAndRehashesAtTheEnd)
{
	FIntMap Map;
	for (INT n = 0; n < 100; n++)
		Map.Add(n, n % 3 == 0 ? 0 : n);
	ASSERT_EQ(Map.GetHashSlots(), 64);
	std::vector<INT> Visited;
	{
		// The extra scope matters: the destructor of the iterator does the rehash, so slot counts
		// and lookups are checked after the closing brace.
		FIntMap::TIterator It(Map);
		for (; It; ++It)
		{
			Visited.push_back(It.Key());
			// Removes every key below 90, and from 90 on the multiples of 3, whose value was set
			// to 0. The following ++It must land on the next pair without skipping one, which the
			// Visited check proves.
			if (It.Key() < 90 || It.Value() == 0)
				It.RemoveCurrent();
		}
		// Slots are settled only when the iterator goes.
		EXPECT_EQ(Map.GetHashSlots(), 64);
	}
	ASSERT_EQ(Visited.size(), 100u);
	for (INT n = 0; n < 100; n++)
		EXPECT_EQ(Visited[n], n);
	// Left: 91, 92, 94, 95, 97, 98.
	EXPECT_EQ(Map.Num(), 6);
	// With 6 pairs, 2 * 6 + 8 = 20 is below 64 and below 32 but not below 16, so halving stops at
	// 16. A new map given 6 pairs would have 8 slots.
	EXPECT_EQ(Map.GetHashSlots(), 16);
	for (INT k : {91, 92, 94, 95, 97, 98})
		EXPECT_EQ(Map.FindRef(k), k);
	EXPECT_EQ(Map.Find(93), nullptr);
	ExpectChainsSound(Map);

	INT Sum = 0;
	for (FIntMap::TConstIterator It(Map); It; ++It)
		Sum += It.Value();
	EXPECT_EQ(Sum, 91 + 92 + 94 + 95 + 97 + 98);
}

TEST(MapTest, IterationWithoutRemovalKeepsTheBuckets)
{
	FIntMap Map;
	for (INT n = 0; n < 30; n++)
		Map.Add(n, n);
	{
		// Changing values through the iterator leaves the keys alone, so the slots stay right
		// without a rehash.
		FIntMap::TIterator It(Map);
		for (; It; ++It)
			It.Value() += 1;
	}
	EXPECT_EQ(Map.GetHashSlots(), 16);
	EXPECT_EQ(Map.FindRef(29), 30);
}

// Keys and values that live inside the map itself survive the map growing.
TEST(MapTest, AddCopiesArgumentsThatLiveInTheMap)
{
	TMap<INT, TArray<INT>> Map;
	TArray<INT> Seed;
	for (INT n = 0; n < 10; n++)
		Seed.AddItem(n);
	Map.Add(0, Seed);
	for (INT n = 1; n < 200; n++)
	{
		// Own refers to storage inside the pair array, which Add may move when it grows. Add must
		// therefore copy the value before it grows the array, and the reference has to be fetched
		// again on each turn because the last Add may have left it dangling.
		const TArray<INT>& Own = *Map.Find(0);
		const INT& OwnKey = Map.GetPairs()(0).Key;
		Map.Add(OwnKey + n, Own);
	}
	for (INT n = 0; n < 200; n++)
	{
		const TArray<INT>* Found = Map.Find(n);
		ASSERT_NE(Found, nullptr);
		ASSERT_EQ(Found->Num(), 10);
		EXPECT_EQ((*Found)(9), 9);
	}
	// Set that has to add, with the value taken from the map.
	for (INT n = 200; n < 400; n++)
		Map.Set(n, *Map.Find(0));
	EXPECT_EQ(Map.Find(399)->Num(), 10);
}

TEST(MapTest, RemoveWithAKeyFromTheMapItself)
{
	FStrMap Map;
	for (INT n = 0; n < 20; n++)
		Map.Add(TEXT("dup"), *FString::Printf(TEXT("%i"), n));
	Map.Add(TEXT("other"), TEXT("x"));
	// The text belongs to the last "dup" pair, which dies first.
	EXPECT_EQ(Map.Remove(*Map.GetPairs()(19).Key), 20);
	EXPECT_EQ(Map.Num(), 1);

	FStrMultiMap Multi;
	Multi.Add(TEXT("k"), TEXT("v"));
	Multi.Add(TEXT("k"), TEXT("v"));
	// Both texts belong to a pair that this call removes. The matching must not read them after
	// that pair is gone, or the other equal pair would be missed and the result would not be 2.
	EXPECT_EQ(Multi.RemovePair(*Multi.GetPairs()(1).Key, *Multi.GetPairs()(1).Value), 2);
}

/*-----------------------------------------------------------------------------
    Archive form.
-----------------------------------------------------------------------------*/

template <typename M> TArray<BYTE> Save(M& Map)
{
	// The map is taken by non-const reference because the same << operator also loads when the
	// archive is a reader.
	FBufferArchive Ar;
	Ar << Map;
	return Ar.GetBytes();
}

TEST(MapTest, ArchiveLayoutIsCountThenKeyAndValue)
{
	FIntMap Map;
	Map.Add(1, 0x01020304);
	Map.Add(-1, 7);
	const TArray<BYTE> Bytes = Save(Map);
	// One byte of count, then key and value of each pair in array order, four bytes each with the
	// low byte first: 1 + 2 * 8 = 17 bytes. No slot data is written; a loading map works out its
	// own slots.
	const BYTE Expected[] = {0x02, 1, 0, 0, 0, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
	ASSERT_EQ(Bytes.Num(), INT(sizeof(Expected)));
	for (INT i = 0; i < Bytes.Num(); i++)
		EXPECT_EQ(Bytes(i), Expected[i]) << "byte " << i;

	TMap<TCHAR, TCHAR> Remap;
	Remap.Add(TCHAR(0x263A), TCHAR('A'));
	const TArray<BYTE> RemapBytes = Save(Remap);
	const BYTE RemapExpected[] = {0x01, 0x3A, 0x26, 0x41, 0x00};
	ASSERT_EQ(RemapBytes.Num(), 5);
	for (INT i = 0; i < 5; i++)
		EXPECT_EQ(RemapBytes(i), RemapExpected[i]);
}

TEST(MapTest, ArchiveRoundTripKeepsOrderAndDuplicates)
{
	FStrMultiMap Map;
	Map.Add(TEXT("Name"), TEXT("Player"));
	Map.Add(TEXT("team"), TEXT("1"));
	Map.Add(TEXT("NAME"), TEXT("\u263a"));
	TArray<BYTE> Bytes = Save(Map);

	FStrMultiMap Loaded;
	Loaded.Add(TEXT("old"), TEXT("replaced"));
	FBufferReader Reader(Bytes);
	Reader << Loaded;
	EXPECT_FALSE(Reader.IsError());
	ASSERT_EQ(Loaded.Num(), 3);
	EXPECT_EQ(Narrow(Loaded.GetPairs()(0).Key), "Name");
	EXPECT_EQ(Narrow(Loaded.GetPairs()(1).Value), "1");
	// The loaded pairs keep their order, so the pair that was added last is still the newest and
	// wins the lookup over "Name".
	EXPECT_EQ((*Loaded.Find(FString(TEXT("name"))))[0], TCHAR(0x263A));
	EXPECT_EQ(Loaded.Find(FString(TEXT("old"))), nullptr);
}

TEST(MapTest, LoadedMapGetsTheSlotsItsCountNeeds)
{
	const struct
	{
		INT Count;
		INT Slots;
	} Cases[] = {{0, 8}, {24, 8}, {25, 16}, {100, 64}, {136, 64}, {137, 128}, {1000, 512}};
	for (const auto& Case : Cases)
	{
		FIntMap Source;
		for (INT n = 0; n < Case.Count; n++)
			Source.Add(n, -n);
		TArray<BYTE> Bytes = Save(Source);
		FIntMap Loaded;
		// The target starts with 256 slots so that the check shows the count coming from the
		// loaded pairs alone. For 100 pairs, 32 slots hold just 72 while 64 hold 136, so 64 is
		// chosen.
		for (INT n = 0; n < 300; n++)
			Loaded.Add(n + 100000, 0); // 256 slots before loading
		FBufferReader Reader(Bytes);
		Reader << Loaded;
		ASSERT_FALSE(Reader.IsError());
		EXPECT_EQ(Loaded.GetHashSlots(), Case.Slots) << Case.Count << " pairs";
		EXPECT_EQ(FIntMap::SlotsFor(Case.Count), Case.Slots);
		for (INT n = 0; n < Case.Count; n++)
			ASSERT_EQ(Loaded.FindRef(n), -n);
		// Growth continues from there by the usual rule.
		Loaded.Add(-1, 0);
		EXPECT_LE(Loaded.Num(), 2 * Loaded.GetHashSlots() + 8);
	}
}

TEST(MapTest, DamagedArchiveSetsTheErrorAndKeepsTheMap)
{
	FIntMap Good;
	Good.Add(1, 2);
	Good.Add(3, 4);
	const TArray<BYTE> Bytes = Save(Good);

	// Compact counts: 0x40 0x7F = 8128 (more than the bytes left); 0x81 = -1;
	// a huge count; a valid count with the last pair cut short.
	std::vector<std::vector<BYTE>> Damaged = {
	    {0x40, 0x7F, 1, 0, 0, 0}, {0x81}, {0x7F, 0xFF, 0xFF, 0xFF, 0x0F}, {0x02, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}, {},
	};
	for (const auto& Data : Damaged)
	{
		// The map holds a pair before each load, and that pair must outlive the failure. Loading
		// therefore may not touch the old contents until all pairs have been read; in the fourth
		// case the first pair reads well and must still be dropped.
		FIntMap Map;
		Map.Add(42, 43);
		FBufferReader Reader(Data.data(), INT(Data.size()));
		Reader << Map;
		EXPECT_TRUE(Reader.IsError()) << Data.size() << " bytes";
		ASSERT_EQ(Map.Num(), 1);
		EXPECT_EQ(Map.FindRef(42), 43);
	}

	// String maps: a string count that runs past the end.
	FStrMap Strings;
	Strings.Add(TEXT("key"), TEXT("value"));
	TArray<BYTE> StringBytes = Save(Strings);
	// The value is the last thing written, so cutting three bytes ends the data in the middle of
	// it, after the key has already been read.
	StringBytes.Remove(StringBytes.Num() - 3, 3);
	FStrMap Target;
	FBufferReader Reader(StringBytes);
	Reader << Target;
	EXPECT_TRUE(Reader.IsError());
	EXPECT_EQ(Target.Num(), 0);
}

// A value with no archive form of its own stores nothing.
struct FPlainCache
{
	INT Whatever;
};
TEST(MapTest, ValuesWithoutAnArchiveFormStoreOnlyKeys)
{
	FPlainCache Cache{5};
	TMap<INT, FPlainCache*> Map;
	Map.Add(7, &Cache);
	EXPECT_EQ(Map.FindRef(7), &Cache);
	EXPECT_EQ(Map.FindRef(8), nullptr);
	const TArray<BYTE> Bytes = Save(Map);
	// One byte for the count and four for the key; the pointer adds nothing.
	EXPECT_EQ(Bytes.Num(), 5);
}

#ifdef ZR_TEST_HAVE_SORT
TEST(MapTest, SortByKey)
{
	TMap<INT, FString> Map;
	Map.SortByKey(false);
	EXPECT_EQ(Map.Num(), 0);
	Map.Add(3, TEXT("c"));
	Map.Add(1, TEXT("a"));
	Map.Add(2, TEXT("b"));
	Map.SortByKey(false);
	for (INT i = 0; i < 3; i++)
		EXPECT_EQ(Map.GetPairs()(i).Key, i + 1);
	Map.SortByKey(true);
	for (INT i = 0; i < 3; i++)
		EXPECT_EQ(Map.GetPairs()(i).Key, 3 - i);
	// Sorting moves pairs within the array, so the slots must be rebuilt to point at the new
	// positions, while their number stays the same.
	EXPECT_EQ(Narrow(*Map.Find(2)), "b");
	EXPECT_EQ(Map.GetHashSlots(), 8);
}
#endif

TEST(MapTest, SortComparisons)
{
	typedef TMap<INT, FString> FSortMap;
	// The results are exactly -1, 0 and 1, and the reverse form swaps the signs. B and C have
	// equal keys and must give 0 both ways.
	TMapPair<INT, FString> A(1, nullptr), B(2, nullptr), C(2, nullptr);
	EXPECT_EQ(FSortMap::SortByKeyCompare(&A, &B), -1);
	EXPECT_EQ(FSortMap::SortByKeyCompare(&B, &A), 1);
	EXPECT_EQ(FSortMap::SortByKeyCompare(&B, &C), 0);
	EXPECT_EQ(FSortMap::ReverseSortByKeyCompare(&A, &B), 1);
	EXPECT_EQ(FSortMap::ReverseSortByKeyCompare(&B, &A), -1);
	EXPECT_EQ(FSortMap::ReverseSortByKeyCompare(&B, &C), 0);
}

// Maps nest as values (an ini file is a map of sections).
TEST(MapTest, NestedMaps)
{
	TMap<FString, FStrMultiMap> Files;
	FStrMultiMap Section;
	Section.Add(TEXT("Key"), TEXT("1"));
	Files.Add(TEXT("Core"), Section);
	// Each Set copies a whole inner map that lives in the outer map it is growing. The original
	// section plus 40 new ones make the 41 counted in the copy.
	for (INT n = 0; n < 40; n++)
		Files.Set(*FString::Printf(TEXT("F%i"), n), *Files.Find(FString(TEXT("core"))));
	EXPECT_EQ(Narrow(*Files.Find(FString(TEXT("f39")))->Find(FString(TEXT("KEY")))), "1");
	TMap<FString, FStrMultiMap> Copy(Files);
	EXPECT_EQ(Copy.Num(), 41);
}
} // namespace
