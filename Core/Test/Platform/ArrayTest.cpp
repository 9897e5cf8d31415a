/*
 * Exercises the growable arrays through their public calls and checks counts, capacities, block
 * addresses and allocator traffic against worked numbers. FTracked elements record copies and
 * destruction, while FCountingMalloc stands in for GMalloc to count reallocations and frees. The
 * ArrayCounting fixture swaps that allocator in before a test and, after the test's arrays are
 * gone, restores the old one and checks that no tracked element is left alive. Range and memory
 * failures run in child processes, which must exit with code 1 and print the expected message.
 */
#include "TestSupport.h"
#include "ZrMallocAnsi.h"
#include "ZrTemplate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// An element that owns memory and records its life: live instances, copies
// and the order of destruction.
struct FTracked
{
	// Raised by a finished construction and lowered by the destructor. Reset leaves it alone, so
	// elements that are still alive stay counted when a test clears the other records midway.
	static INT Live;
	static INT Copies;
	static INT ThrowAtCopy; // the copy number that throws, 0 for none
	static std::vector<INT> Destroyed;

	INT Id;
	// Gives the element heap memory of its own, so a lost, doubled or badly moved element shows up
	// as a wrong payload or a heap error.
	TArray<INT> Payload;

	explicit FTracked(INT InId) : Id(InId)
	{
		Payload.AddItem(InId);
		Payload.AddItem(-InId);
		Live++;
	}
	FTracked(const FTracked& Other) : Id(Other.Id), Payload(Other.Payload)
	{
		// The count rises before the comparison, so the first copy after Reset is number 1 and a
		// ThrowAtCopy of 0 matches no copy. A throw here unwinds Payload but does not run
		// ~FTracked, which is why Live is raised only afterwards.
		if (++Copies == ThrowAtCopy)
			throw FFatalError{};
		Live++;
	}
	~FTracked()
	{
		Live--;
		Destroyed.push_back(Id);
	}
	bool operator==(const FTracked& Other) const { return Id == Other.Id; }
	// The payload must still be the pair made from Id, for example {5, -5} for element 5.
	bool Intact() const { return Payload.Num() == 2 && Payload(0) == Id && Payload(1) == -Id; }

	static void Reset()
	{
		Copies = 0;
		ThrowAtCopy = 0;
		Destroyed.clear();
	}
};
INT FTracked::Live = 0;
INT FTracked::Copies = 0;
INT FTracked::ThrowAtCopy = 0;
std::vector<INT> FTracked::Destroyed;

// A type that holds an array of itself.
struct FNode
{
	INT Value = 0;
	// FNode is still incomplete at this point, so TArray must accept an element type whose size is
	// not yet known.
	TArray<FNode> Children;
};

struct FHugeRecord
{
	BYTE Bytes[1 << 20];
};

// A real allocator (the C heap) that counts what goes through it.
class FCountingMalloc : public FMallocAnsi
{
public:
	INT Reallocs = 0;
	INT Frees = 0;
	// Grows in step with Reallocs, so a value of Reallocs saved beforehand is the index of the
	// next request's size.
	std::vector<SIZE_T> Sizes;
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override
	{
		Reallocs++;
		Sizes.push_back(Count);
		return FMallocAnsi::Realloc(Original, Count, Tag);
	}
	void Free(void* Original) override
	{
		// Null frees are passed on but not counted, so Frees is the number of real blocks
		// released.
		if (Original)
			Frees++;
		FMallocAnsi::Free(Original);
	}
};

// Arrays declared in a test body are destroyed before TearDown runs, so they both allocate and
// free through Counting. An array kept in a fixture member would still be alive at the Live check.
class ArrayCounting : public testing::Test
{
protected:
	FCountingMalloc Counting;
	FMalloc* Saved = nullptr;
	void SetUp() override
	{
		Saved = GMalloc;
		GMalloc = &Counting;
		FTracked::Reset();
	}
	void TearDown() override
	{
		GMalloc = Saved;
		EXPECT_EQ(FTracked::Live, 0);
	}
};

// Builds by single appends, so a short list ends with the first growth's capacity of 33. The
// Shrink and placement tests rely on that spare room surviving the return; an ordinary copy would
// have a capacity equal to its count.
TArray<INT> MakeInts(std::initializer_list<INT> Values)
{
	TArray<INT> A;
	for (INT V : Values)
		A.AddItem(V);
	return A;
}

// An empty array with no block gives an empty vector, so results can be compared without a special
// case.
std::vector<INT> Contents(const TArray<INT>& A)
{
	return std::vector<INT>(A.begin(), A.end());
}

using ZrTest::AllowNullFromHeap;

// Text goes into a regular expression, so callers escape characters such as the plus sign
// themselves. The string is static to keep the returned pointer valid after the return; the next
// call overwrites it.
const char* TemplateFailure(const char* Text)
{
	static std::string Pattern;
	Pattern = std::string("Assertion failed: ") + Text + " \\[File:\\.\\./\\.\\./Core/Inc/ZrTemplate\\]";
	return Pattern.c_str();
}
} // namespace

// Opts the type in to having its bytes moved when a block grows or its tail shifts, with no copy
// or destructor call. That suits FTracked and FNode because neither holds a pointer into itself.
// The declaration stands outside the unnamed namespace but names types from it.
ZR_DECLARE_RELOCATABLE(FTracked)
ZR_DECLARE_RELOCATABLE(FNode)

static_assert(TIsBitwiseRelocatable<INT>::Value);
static_assert(TIsBitwiseRelocatable<FTracked*>::Value);
// An array object can be moved as raw bytes whatever its elements are, since they live in a
// separate block. This is what lets arrays nest.
static_assert(TIsBitwiseRelocatable<TArray<FTracked>>::Value);
static_assert(TIsBitwiseRelocatable<TArrayNoInit<INT>>::Value);
static_assert(!TIsBitwiseRelocatable<std::string>::Value, "never reviewed for raw moves");
static_assert(sizeof(FArray) == 16 && sizeof(TArray<BYTE>) == 16 && sizeof(TArrayNoInit<INT>) == 16);

/*-----------------------------------------------------------------------------
    Growth.
-----------------------------------------------------------------------------*/

// Every way of appending one element follows the same capacity sequence.
TEST(ArrayGrowth, SingleAppendsFollowTheGrowthRule)
{
	// Pairs of the count that forced a growth and the capacity it gave: count + count * 3 / 8 + 32
	// in integer arithmetic. For count 34 that is 34 + 12 + 32 = 78, and the next growth comes at
	// 79.
	const std::vector<std::pair<INT, INT>> Expected = {{1, 33},    {34, 78},   {79, 140},   {141, 225},   {226, 342},
	                                                   {343, 503}, {504, 725}, {726, 1030}, {1031, 1449}, {1450, 2025}};
	struct FWay
	{
		const char* Name;
		void (*Append)(TArray<INT>&, INT);
	};
	const FWay Ways[] = {
	    {"AddItem", [](TArray<INT>& A, INT V) { A.AddItem(V); }},
	    {"placement", [](TArray<INT>& A, INT V) { new (A) INT(V); }},
	    {"placement at end", [](TArray<INT>& A, INT V) { new (A, A.Num()) INT(V); }},
	    {"Add", [](TArray<INT>& A, INT V) { A(A.Add()) = V; }},
	    {"AddZeroed", [](TArray<INT>& A, INT V) { A(A.AddZeroed()) = V; }},
	    {"Insert",
	     [](TArray<INT>& A, INT V)
	     {
		     // Inserting at the count opens one slot at the end, which Last then reaches.
		     A.Insert(A.Num());
		     A.Last() = V;
	     }},
	    {"AddUniqueItem", [](TArray<INT>& A, INT V) { A.AddUniqueItem(V); }},
	};
	for (const FWay& Way : Ways)
	{
		SCOPED_TRACE(Way.Name);
		TArray<INT> A;
		std::vector<std::pair<INT, INT>> Seen;
		INT LastMax = 0;
		// Stops at 2025, the last capacity in the table, so the final block is filled exactly and
		// no further growth is recorded. The values are distinct, so AddUniqueItem appends each
		// time.
		for (INT i = 0; i < 2025; i++)
		{
			Way.Append(A, i);
			if (A.Max() != LastMax)
				Seen.push_back({A.Num(), LastMax = A.Max()});
		}
		EXPECT_EQ(Seen, Expected);
		for (INT i = 0; i < A.Num(); i++)
			ASSERT_EQ(A(i), i);
	}
}

TEST(ArrayGrowth, BulkAddAndZeroCounts)
{
	TArray<INT> A;
	// Adding nothing returns the current count as the index and allocates no block.
	EXPECT_EQ(A.Add(0), 0);
	EXPECT_EQ(A.GetData(), nullptr);
	EXPECT_EQ(A.Max(), 0);
	EXPECT_EQ(A.Add(100), 0);
	EXPECT_EQ(A.Num(), 100);
	// 100 + 37 + 32: a bulk add applies the growth rule once, to the final count.
	EXPECT_EQ(A.Max(), 169);
	EXPECT_EQ(A.Add(0), 100);
	EXPECT_EQ(A.Max(), 169);
	// Reaching the capacity exactly does not grow.
	A.Add(69);
	EXPECT_EQ(A.Max(), 169);
	A.Add(1);
	// 170 + 63 + 32 = 265, worked from the new count and not from the old capacity.
	EXPECT_EQ(A.Max(), 170 + 170 * 3 / 8 + 32);
}

TEST(ArrayGrowth, AddZeroedAndInsertZeroedClear)
{
	TArray<INT> A = MakeInts({1, 2, 3});
	A.Remove(0, 3); // frees the block
	A.Empty(8);
	A.Add(8);
	// Fills the reserve with non-zero bytes, so that if the heap hands the same block back, the
	// zeros expected below must come from AddZeroed.
	for (INT i = 0; i < 8; i++)
		A(i) = -1;
	A.Empty(8);
	EXPECT_EQ(A.AddZeroed(3), 0);
	EXPECT_EQ(Contents(A), (std::vector<INT>{0, 0, 0}));
	A(0) = 5;
	A(2) = 6;
	// Before this the array is {5, 0, 6}. Slot 2 still holds the 6 after the tail has moved up, so
	// the result is right only if the opened slots are cleared after the move.
	A.InsertZeroed(1, 2);
	EXPECT_EQ(Contents(A), (std::vector<INT>{5, 0, 0, 0, 6}));
}

TEST(ArrayGrowth, InsertMovesTheTail)
{
	struct FCase
	{
		INT Index, Count;
		std::vector<INT> Expected;
	};
	const FCase Cases[] = {
	    {0, 2, {9, 9, 1, 2, 3}},
	    {1, 1, {1, 9, 2, 3}},
	    {3, 2, {1, 2, 3, 9, 9}}, // at the count: appends
	    {2, 0, {1, 2, 3}},       // nothing
	};
	for (const FCase& Case : Cases)
	{
		TArray<INT> A = MakeInts({1, 2, 3});
		A.Insert(Case.Index, Case.Count);
		// Inserted slots hold no defined value, so they are filled before the contents are
		// compared.
		for (INT i = 0; i < Case.Count; i++)
			A(Case.Index + i) = 9;
		EXPECT_EQ(Contents(A), Case.Expected);
	}
}

/*-----------------------------------------------------------------------------
    Removal and the shrink rule.
-----------------------------------------------------------------------------*/

TEST(ArrayShrink, ShrinkRuleTable)
{
	struct FCase
	{
		INT Capacity, Before, After, ElementSize, ExpectedMax;
	};
	// A cut needs more than 64 spare elements, and also either a block under two-thirds full or
	// too many spare bytes. Going from 97 to 32 leaves 65 spare and is cut; from 96 to 32 leaves
	// 64 and is kept. With 1000 spare of 6000 the block is over two-thirds full, so bytes decide:
	// 16000 are kept, 17000 are cut. Reaching zero frees the block whatever the slack.
	const FCase Cases[] = {
	    {100, 100, 66, 4, 100},       // not two-thirds full, but 34 spare
	    {200, 200, 100, 4, 100},      // half full, 100 spare: cut
	    {96, 96, 32, 4, 96},          // 64 spare: kept
	    {97, 97, 32, 4, 32},          // 65 spare: cut
	    {6000, 6000, 5000, 16, 6000}, // 16000 bytes of slack: kept
	    {6000, 6000, 5000, 17, 5000}, // 17000 bytes: cut
	    {6000, 6000, 4000, 8, 6000},  // exactly two-thirds, 16000 bytes
	    {33, 1, 0, 4, 0},             // the last element frees the block
	    {78, 34, 33, 4, 78},
	    {169, 100, 99, 4, 99},
	    {1000, 10, 0, 1, 0}, // emptying by removal always frees
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Capacity << " " << Case.Before << "->" << Case.After);
		FArray A;
		A.Empty(Case.ElementSize, Case.Capacity);
		// Before fits within the reserved capacity, so this add does not grow the block and Remove
		// starts from exactly Capacity.
		A.Add(Case.Before, Case.ElementSize);
		A.Remove(Case.After, Case.Before - Case.After, Case.ElementSize);
		EXPECT_EQ(A.Num(), Case.After);
		EXPECT_EQ(A.Max(), Case.ExpectedMax);
		EXPECT_EQ(A.GetData() == nullptr, Case.ExpectedMax == 0);
	}
}

TEST(ArrayShrink, RemovingNothingKeepsAnOversizedBlock)
{
	TArray<INT> A;
	A.Empty(1000);
	A.AddItem(1);
	// With 999 of 1000 slots spare, the shrink rule would cut this block if it were applied. A
	// removal of zero elements must therefore leave before reaching that rule.
	A.Remove(0, 0);
	A.Remove(1, 0); // index equal to the count passes
	EXPECT_EQ(A.Max(), 1000);
	EXPECT_EQ(A.Num(), 1);
}

TEST(ArrayShrink, RemoveMovesTheTailDown)
{
	struct FCase
	{
		INT Index, Count;
		std::vector<INT> Expected;
	};
	const FCase Cases[] = {
	    {0, 1, {2, 3, 4, 5}},
	    {1, 3, {1, 5}},
	    {4, 1, {1, 2, 3, 4}},
	    {0, 5, {}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<INT> A = MakeInts({1, 2, 3, 4, 5});
		A.Remove(Case.Index, Case.Count);
		EXPECT_EQ(Contents(A), Case.Expected);
	}
}

TEST_F(ArrayCounting, RemoveDestroysInOrderAndKeepsTheRest)
{
	{
		TArray<FTracked> A;
		for (INT i = 0; i < 6; i++)
			new (A) FTracked(i);
		A.Remove(1, 3);
		// Elements 4 and 5 also changed place but are missing from the list: the tail moves as raw
		// bytes, without destructor calls.
		EXPECT_EQ(FTracked::Destroyed, (std::vector<INT>{1, 2, 3}));
		ASSERT_EQ(A.Num(), 3);
		EXPECT_EQ(A(0).Id, 0);
		EXPECT_EQ(A(1).Id, 4);
		EXPECT_EQ(A(2).Id, 5);
		for (const FTracked& T : A)
			EXPECT_TRUE(T.Intact());
		EXPECT_EQ(FTracked::Live, 3);
	}
	// Leaving the inner block destroys the array, which adds the survivors 0, 4 and 5 in index
	// order.
	EXPECT_EQ(FTracked::Destroyed, (std::vector<INT>{1, 2, 3, 0, 4, 5}));
}

TEST(ArrayShrink, ShrinkCutsToTheCountOnlyWhenNeeded)
{
	FCountingMalloc Counting;
	FMalloc* Saved = GMalloc;
	// This test has no fixture, so it swaps the allocator by hand. The inner block makes the array
	// die while Counting is still installed.
	GMalloc = &Counting;
	{
		TArray<INT> A = MakeInts({1, 2, 3});
		const INT Before = Counting.Reallocs;
		A.Shrink();
		EXPECT_EQ(A.Max(), 3);
		EXPECT_EQ(Counting.Reallocs, Before + 1);
		A.Shrink();
		// Count and capacity are already equal, so a second Shrink must not go to the allocator.
		EXPECT_EQ(Counting.Reallocs, Before + 1);
		EXPECT_EQ(Contents(A), (std::vector<INT>{1, 2, 3}));
		A.Empty(5);
		// A reserve with no elements shrinks to no block at all.
		A.Shrink();
		EXPECT_EQ(A.GetData(), nullptr);
	}
	GMalloc = Saved;
}

/*-----------------------------------------------------------------------------
    Fatal checks.
-----------------------------------------------------------------------------*/

TEST(ArrayDeathTest, RemoveChecksItsRange)
{
	struct FCase
	{
		INT Index, Count;
		const char* Text;
	};
	// The expected texts also fix the order of the checks. Index 4 with count 0 breaks the sum
	// check too, yet the index check must report first; index -1 is refused even though nothing
	// would be removed.
	const FCase Cases[] = {
	    {-1, 0, "Index>=0"},
	    {4, 0, "Index<=ArrayNum"},
	    {2, 2, "Index\\+Count<=ArrayNum"},
	    {0, 4, "Index\\+Count<=ArrayNum"},
	};
	for (const FCase& Case : Cases)
	{
		// The statement runs in a child process, so the fatal exit does not end the test run, and
		// the pattern is matched against the child's error output.
		EXPECT_EXIT(
		    {
			    TArray<INT> A = MakeInts({1, 2, 3});
			    A.Remove(Case.Index, Case.Count);
		    },
		    testing::ExitedWithCode(1), TemplateFailure(Case.Text));
	}
}

TEST(ArrayDeathTest, PopAndLastOnEmpty)
{
	EXPECT_EXIT(
	    {
		    TArray<INT> A;
		    A.Pop();
	    },
	    testing::ExitedWithCode(1), TemplateFailure("ArrayNum>0"));
	EXPECT_EXIT(
	    {
		    TArray<INT> A;
		    A.Last();
	    },
	    testing::ExitedWithCode(1), TemplateFailure("c<ArrayNum"));
	// The argument counts back from the end, so with two elements 0 and 1 are valid and 2 is the
	// first refused.
	EXPECT_EXIT(
	    {
		    TArray<INT> A = MakeInts({1, 2});
		    A.Last(2);
	    },
	    testing::ExitedWithCode(1), TemplateFailure("c<ArrayNum"));
}

TEST(ArrayDeathTest, UnrepresentableCountsAreFatal)
{
	// 10 + MAXINT does not fit in an INT and would wrap to a negative count. In the second case
	// the count fits but the bytes do not: 1 << 22 records of 1 << 20 bytes are 4 TiB before
	// slack, and a 32-bit product with slack included would wrap to a mere 32 MiB.
	AllowNullFromHeap();
	// A count past 32 bits: never a small block and an overflow.
	EXPECT_EXIT(
	    {
		    TArray<INT> A;
		    A.Add(10);
		    A.Add(MAXINT);
	    },
	    testing::ExitedWithCode(1), "Out of memory.*\\(FArray\\)");
	// A byte size far beyond memory.
	EXPECT_EXIT(
	    {
		    TArray<FHugeRecord> A;
		    A.Add(1 << 22);
	    },
	    testing::ExitedWithCode(1), "Out of memory.*\\(FArray\\)");
	// Negative sizes must stop at a range check with its own message, before they can be taken for
	// a huge allocation.
	EXPECT_EXIT({ TArray<INT> A(-1); }, testing::ExitedWithCode(1), TemplateFailure("ArrayMax>=0"));
	EXPECT_EXIT(
	    {
		    TArray<INT> A;
		    A.Add(-1);
	    },
	    testing::ExitedWithCode(1), TemplateFailure("Count>=0"));
}

// The allocator is replaced inside the child process, so the parent's GMalloc is untouched and
// needs no restoring.
TEST(ArrayDeathTest, GrowingBeforeMemoryInitIsFatal)
{
	// The stand-by allocator gives null; an array never keeps a null block.
	EXPECT_EXIT(
	    {
		    GMalloc = &MallocError;
		    TArray<INT> A;
		    A.AddItem(1);
	    },
	    testing::ExitedWithCode(1), "Out of memory");
}

/*-----------------------------------------------------------------------------
    Element operations.
-----------------------------------------------------------------------------*/

TEST(ArrayItems, LastAndPop)
{
	TArray<INT> A = MakeInts({4, 5, 6});
	EXPECT_EQ(A.Last(), 6);
	EXPECT_EQ(A.Last(2), 4);
	EXPECT_EQ(A.Pop(), 6);
	EXPECT_EQ(A.Pop(), 5);
	EXPECT_EQ(A.Num(), 1);
	EXPECT_EQ(A.Pop(), 4);
	// Popping the last element follows the removal rule, so the block is freed and not kept as
	// slack.
	EXPECT_EQ(A.GetData(), nullptr);
	EXPECT_TRUE(!A.IsValidIndex(0) && !A.IsValidIndex(-1));
}

TEST(ArrayItems, Searches)
{
	TArray<INT> Empty;
	INT Index = 77;
	EXPECT_EQ(Empty.FindItemIndex(1), INDEX_NONE);
	EXPECT_FALSE(Empty.FindItem(1, Index));
	// A failed FindItem still writes the index, setting it to the element count: 0 here in place
	// of the 77, and 5 for the five-element array below. Callers must go by the return value.
	EXPECT_EQ(Index, 0);

	const TArray<INT> A = MakeInts({3, 1, 4, 1, 5});
	EXPECT_FALSE(A.FindItem(9, Index));
	EXPECT_EQ(Index, 5);
	EXPECT_TRUE(A.FindItem(1, Index));
	EXPECT_EQ(Index, 1);
	EXPECT_EQ(A.FindItemIndex(5), 4);
	EXPECT_EQ(A.FindItemIndex(7), INDEX_NONE);
}

TEST(ArrayItems, AddUniqueItem)
{
	TArray<INT> A = MakeInts({3, 1, 4, 1});
	// The value is already present twice; the index of its first occurrence comes back and nothing
	// is added.
	EXPECT_EQ(A.AddUniqueItem(1), 1);
	EXPECT_EQ(A.Num(), 4);
	EXPECT_EQ(A.AddUniqueItem(9), 4);
	EXPECT_EQ(Contents(A), (std::vector<INT>{3, 1, 4, 1, 9}));
}

TEST(ArrayItems, RemoveItem)
{
	// The neighbouring sevens at 2 and 3 matter: a loop that steps forward after removing one
	// would skip the element that has just moved into its place.
	TArray<INT> A = MakeInts({7, 1, 7, 7, 2, 3});
	EXPECT_EQ(A.RemoveItem(7), 3);
	EXPECT_EQ(Contents(A), (std::vector<INT>{1, 2, 3}));
	EXPECT_EQ(A.RemoveItem(9), 0);
	EXPECT_EQ(Contents(A), (std::vector<INT>{1, 2, 3}));
}

TEST_F(ArrayCounting, ItemsOfTheSameArraySurviveGrowthAndRemoval)
{
	{
		// A full array: adding one of its own elements moves the block.
		TArray<FTracked> A;
		// 33 elements fill the first block exactly, so the next append has to grow it while its
		// argument still refers to an element in the old block.
		for (INT i = 0; i < 33; i++)
			new (A) FTracked(i);
		ASSERT_EQ(A.Max(), 33);
		A.AddItem(A(5));
		ASSERT_EQ(A.Num(), 34);
		EXPECT_EQ(A.Last().Id, 5);
		EXPECT_TRUE(A.Last().Intact());

		// Removing by an element of the array itself removes every match.
		EXPECT_EQ(A.RemoveItem(A(5)), 2);
		// 34 less the original 5 and its appended copy. Once the first match is gone, slot 5 holds
		// element 6, so comparing through the caller's reference would then look for the wrong
		// value.
		EXPECT_EQ(A.Num(), 32);
		for (const FTracked& T : A)
			EXPECT_TRUE(T.Id != 5 && T.Intact());

		TArray<TArray<INT>> Nested;
		for (INT i = 0; i < 33; i++)
			Nested.AddItem(MakeInts({i, i}));
		// The same growth case with an array as the element, whose own block must be copied before
		// the outer one can move away.
		Nested.AddItem(Nested(0));
		EXPECT_EQ(Contents(Nested.Last()), (std::vector<INT>{0, 0}));

		TArray<INT> Ints;
		for (INT i = 0; i < 33; i++)
			Ints.AddItem(i * 10);
		new (Ints) INT(Ints(3)); // the arguments see the grown array
		EXPECT_EQ(Ints.Last(), 30);
	}
}

TEST(ArrayItems, AppendOperators)
{
	TArray<TArray<INT>> A, B;
	A.AddItem(MakeInts({1}));
	B.AddItem(MakeInts({2}));
	B.AddItem(MakeInts({3, 4}));
	// Despite its look, + appends to its left operand and returns that operand; B is left as it
	// was.
	TArray<TArray<INT>>& R = A + B;
	EXPECT_EQ(&R, &A);
	ASSERT_EQ(A.Num(), 3);
	EXPECT_EQ(Contents(A(2)), (std::vector<INT>{3, 4}));
	EXPECT_NE(A(2).GetData(), B(1).GetData());
	EXPECT_EQ(B.Num(), 2);

	// Appending an array to itself, by either operator, does nothing: the count stays at 3 and
	// does not double.
	A + A;
	A += A;
	EXPECT_EQ(A.Num(), 3);
	A += B;
	EXPECT_EQ(A.Num(), 5);
	EXPECT_EQ(Contents(A(4)), (std::vector<INT>{3, 4}));
}

/*-----------------------------------------------------------------------------
    Placement construction.
-----------------------------------------------------------------------------*/

TEST(ArrayPlacement, AppendsAfterTheLastWithoutReallocating)
{
	TArray<INT> A = MakeInts({7, 9});
	INT* Before = A.GetData();
	INT* Slot = new (A) INT(11);
	EXPECT_EQ(Slot, Before + 2);
	EXPECT_EQ(A.GetData(), Before);

	// Default construction leaves the slot's bytes: here those of the element
	// removed just before (the block is kept).
	A.Remove(2);
	A.Remove(1);
	EXPECT_EQ(A.GetData(), Before);
	// Without parentheses an INT is not initialised, so the 9 left by the removed element shows
	// through.
	new (A) INT;
	EXPECT_EQ(A(1), 9);
	// Empty parentheses do initialise, so the old 11 in this slot becomes 0.
	new (A) INT();
	EXPECT_EQ(A(2), 0);
}

TEST(ArrayPlacement, InsertAtIndex)
{
	TArray<INT> A = MakeInts({1, 2, 3});
	new (A, 0) INT(0);
	// The index refers to the array as the previous insert left it, {0, 1, 2, 3}, so the 9 lands
	// between 1 and 2.
	new (A, 2) INT(9);
	EXPECT_EQ(Contents(A), (std::vector<INT>{0, 1, 9, 2, 3}));
}

// Placement new takes the slot before the constructor runs. When the constructor throws, the
// language calls the matching placement delete, which has to give the slot back, or the array
// would later destroy an element that was never built.
TEST_F(ArrayCounting, ThrowingConstructorLeavesNoSlot)
{
	TArray<FTracked> A;
	new (A) FTracked(1);
	FTracked::ThrowAtCopy = 1;
	EXPECT_THROW(new (A) FTracked(A(0)), FFatalError);
	EXPECT_EQ(A.Num(), 1);
	// Clears Copies so that the next copy is number 1 again. It also clears ThrowAtCopy, which
	// must therefore be set after it.
	FTracked::Reset();
	FTracked::ThrowAtCopy = 1;
	EXPECT_THROW(new (A, 0) FTracked(A(0)), FFatalError);
	EXPECT_EQ(A.Num(), 1);
	EXPECT_TRUE(A(0).Intact());
}

TEST_F(ArrayCounting, EmptiedArrayDestroysPlacedElements)
{
	TArray<FTracked> A;
	new (A) FTracked(1);
	new (A) FTracked(2);
	A.Empty();
	EXPECT_EQ(FTracked::Destroyed, (std::vector<INT>{1, 2}));
	EXPECT_EQ(A.GetData(), nullptr);
}

/*-----------------------------------------------------------------------------
    Construction, copying, emptying, destruction.
-----------------------------------------------------------------------------*/

TEST_F(ArrayCounting, CopiesAllocateExactlyTheSourceCount)
{
	TArray<FTracked> Source;
	// A reserve of 40 for three elements tells a copy sized by count from one sized by capacity.
	Source.Empty(40);
	for (INT i = 0; i < 3; i++)
		new (Source) FTracked(i);
	const INT Before = Counting.Reallocs;
	TArray<FTracked> Copy(Source);
	// One allocation for the block (plus one per element's own payload).
	EXPECT_EQ(Copy.Num(), 3);
	EXPECT_EQ(Copy.Max(), 3);
	EXPECT_EQ(Counting.Sizes[Before], 3 * sizeof(FTracked));
	for (INT i = 0; i < 3; i++)
		EXPECT_TRUE(Copy(i).Id == i && Copy(i).Intact());

	TArray<INT> Ints;
	Ints.Empty(40);
	Ints.Add(3);
	TArray<INT> IntCopy(Ints);
	EXPECT_EQ(IntCopy.Max(), 3);

	const TArray<FTracked> EmptySource;
	const INT BeforeEmpty = Counting.Reallocs;
	TArray<FTracked> EmptyCopy(EmptySource);
	EXPECT_EQ(EmptyCopy.GetData(), nullptr);
	EXPECT_EQ(EmptyCopy.Max(), 0);
	// Copying an empty array still makes one allocator request, of size zero, and ends with no
	// block.
	EXPECT_EQ(Counting.Sizes[BeforeEmpty], 0u);
}

TEST_F(ArrayCounting, SelfAssignmentChangesNothing)
{
	TArray<FTracked> A;
	new (A) FTracked(1);
	FTracked* Before = A.GetData();
	const INT Reallocs = Counting.Reallocs;
	TArray<FTracked>& Same = A;
	// Assignment destroys the target's elements before copying, so without a check for the same
	// array the source would be gone by the time it was read.
	A = Same;
	EXPECT_EQ(A.GetData(), Before);
	EXPECT_EQ(Counting.Reallocs, Reallocs);
	EXPECT_TRUE(FTracked::Destroyed.empty());
	EXPECT_EQ(FTracked::Copies, 0);
}

TEST_F(ArrayCounting, AssignmentDestroysFirstThenCopiesExactly)
{
	TArray<FTracked> Target;
	Target.Empty(150);
	for (INT i = 100; i < 200; i++)
		new (Target) FTracked(i);
	TArray<FTracked> Source;
	new (Source) FTracked(1);
	new (Source) FTracked(2);
	FTracked::Reset();

	Target = Source;
	std::vector<INT> Expected;
	for (INT i = 100; i < 200; i++)
		Expected.push_back(i);
	// Exactly the hundred old elements, in index order. A temporary copy of the source would have
	// added its own entries here.
	EXPECT_EQ(FTracked::Destroyed, Expected);
	EXPECT_EQ(Target.Num(), 2);
	// The old capacity of 150 is not kept: assignment sizes the block to the source's count.
	EXPECT_EQ(Target.Max(), 2);
	EXPECT_EQ(FTracked::Copies, 2);
	EXPECT_TRUE(Target(0).Id == 1 && Target(1).Id == 2 && Target(1).Intact());

	TArray<INT> Ints;
	Ints.Empty(150);
	Ints.Add(100);
	Ints = MakeInts({5, 6});
	EXPECT_EQ(Ints.Max(), 2);
	EXPECT_EQ(Contents(Ints), (std::vector<INT>{5, 6}));

	const TArray<FTracked> Nothing;
	Target = Nothing;
	EXPECT_EQ(Target.GetData(), nullptr);
	EXPECT_EQ(Target.Max(), 0);
}

TEST_F(ArrayCounting, EmptyWithSlack)
{
	TArray<FTracked> A;
	new (A) FTracked(1);
	new (A) FTracked(2);
	A.Empty();
	EXPECT_EQ(A.GetData(), nullptr);
	EXPECT_EQ(FTracked::Live, 0);

	TArray<INT> B;
	B.Empty(10);
	EXPECT_EQ(B.Num(), 0);
	EXPECT_EQ(B.Max(), 10);
	INT* Block = B.GetData();
	const INT Reallocs = Counting.Reallocs;
	// Ten appends fill the reserve exactly, so the block neither moves nor passes through the
	// allocator.
	for (INT i = 0; i < 10; i++)
		B.AddItem(i);
	EXPECT_EQ(B.GetData(), Block);
	EXPECT_EQ(Counting.Reallocs, Reallocs);

	// The same slack again still passes through the allocator.
	B.Empty(10);
	EXPECT_EQ(Counting.Reallocs, Reallocs + 1);
	EXPECT_EQ(Counting.Sizes.back(), 10 * sizeof(INT));
}

TEST_F(ArrayCounting, DestructionFreesAReservedBlock)
{
	{
		TArray<INT> A;
		A.Empty(8);
		EXPECT_EQ(Counting.Frees, 0);
	}
	// No element was ever added, so the destructor must decide by the block and not by the count.
	EXPECT_EQ(Counting.Frees, 1);
}

TEST_F(ArrayCounting, PointerArraysLeaveTheirTargetsAlone)
{
	FTracked Target(7);
	{
		TArray<FTracked*> A;
		A.AddItem(&Target);
		A.AddItem(&Target);
		TArray<FTracked*> B(A);
		A.Empty();
	}
	// Neither Empty nor the destructors of the two arrays may delete what the pointers refer to;
	// Target is a local and dies at the end of the test.
	EXPECT_TRUE(FTracked::Destroyed.empty());
	EXPECT_TRUE(Target.Intact());
}

TEST_F(ArrayCounting, FailedCopyReleasesEverything)
{
	TArray<FTracked> Source;
	for (INT i = 0; i < 5; i++)
		new (Source) FTracked(i);
	FTracked::Reset();
	FTracked::ThrowAtCopy = 3;
	EXPECT_THROW({ TArray<FTracked> Copy(Source); }, FFatalError);
	// The two finished copies were destroyed; the sanitizer build checks the
	// block and their payloads were freed.
	EXPECT_EQ(FTracked::Destroyed, (std::vector<INT>{0, 1}));
	// Just the five source elements remain. The third copy threw before it was counted, and its
	// destructor did not run, so id 2 is missing from the list above.
	EXPECT_EQ(FTracked::Live, 5);
}

TEST(ArrayLifetime, SizedConstruction)
{
	TArray<INT> A(5);
	EXPECT_EQ(A.Num(), 5);
	// Sized construction takes exactly the count asked for, without the growth slack.
	EXPECT_EQ(A.Max(), 5);
	for (INT i = 0; i < 5; i++)
		A(i) = i;
	TArray<INT> None(0);
	EXPECT_EQ(None.GetData(), nullptr);
}

TEST(ArrayLifetime, ByteAndCharacterArraysCopyAlike)
{
	TArray<BYTE> Bytes;
	TArray<TCHAR> Chars;
	for (INT i = 0; i < 50; i++)
	{
		// The largest value is 49 * 3 = 147, which fits in a BYTE, so no value wraps.
		Bytes.AddItem(static_cast<BYTE>(i * 3));
		Chars.AddItem(static_cast<TCHAR>(i * 3));
	}
	const TArray<BYTE> ByteCopy(Bytes);
	const TArray<TCHAR> CharCopy(Chars);
	ASSERT_EQ(ByteCopy.Num(), CharCopy.Num());
	for (INT i = 0; i < ByteCopy.Num(); i++)
		EXPECT_EQ(ByteCopy(i), CharCopy(i));
}

TEST(ArrayLifetime, NoInitKeepsWhatTheMemoryHolds)
{
	alignas(TArray<INT>) BYTE Storage[sizeof(TArray<INT>)];
	// All-zero bytes are a valid empty array, and TArrayNoInit relies on its storage holding such
	// a state or an earlier array's.
	appMemzero(Storage, sizeof(Storage));
	{
		auto* Zeroed = new (Storage) TArrayNoInit<INT>;
		EXPECT_EQ(Zeroed->Num(), 0);
		EXPECT_EQ(Zeroed->GetData(), nullptr);
		Zeroed->AddItem(4);
		Zeroed->AddItem(5);
	}
	// The same memory, constructed again without initialisation: the
	// elements are still there, and the destructor releases them.
	auto* Again = new (Storage) TArrayNoInit<INT>;
	EXPECT_EQ(Contents(*Again), (std::vector<INT>{4, 5}));
	TArrayNoInit<INT> Copy(*Again);
	Copy.AddItem(6);
	EXPECT_EQ(Again->Num(), 2);
	// Objects placed in Storage are not destroyed automatically. This one call releases the block
	// that Zeroed allocated and Again took over; calling it for both would free it twice.
	Again->~TArrayNoInit<INT>();
}

TEST(ArrayLifetime, RecursiveElementType)
{
	FNode Root;
	// Runs no FNode constructor: zero bytes already give Value 0 and an empty Children array.
	Root.Children.AddZeroed(2);
	Root.Children(0).Value = 1;
	new (Root.Children(1).Children) FNode();
	// Copying the root copies its children and, through their own arrays, the grandchild placed
	// above.
	FNode Copy(Root);
	EXPECT_EQ(Copy.Children.Num(), 2);
	EXPECT_EQ(Copy.Children(1).Children.Num(), 1);
}
