#include "ZrSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A record with a key and an identity, to see where equal keys end up.
struct FKeyed
{
	INT Key;
	INT Id;
};
INT Compare(const FKeyed& A, const FKeyed& B)
{
	return A.Key < B.Key ? -1 : A.Key > B.Key ? 1 : 0;
}
INT KeyedQsortCompare(const void* A, const void* B)
{
	return Compare(*static_cast<const FKeyed*>(A), *static_cast<const FKeyed*>(B));
}

// A comparison that takes non-const references, and one on pointers.
struct FMutableCompared
{
	INT Value;
};
INT Compare(FMutableCompared& A, FMutableCompared& B)
{
	return A.Value - B.Value;
}
struct FPointee
{
	FLOAT Priority;
};
FLOAT Compare(FPointee* A, FPointee* B)
{
	return B->Priority - A->Priority; // descending
}

// An element that owns memory: exchanged by copy and assignment.
struct FOwning
{
	INT Key;
	TArray<INT> Payload;
};
INT Compare(const FOwning& A, const FOwning& B)
{
	return A.Key - B.Key;
}
// The same, declared safe to move as bytes.
struct FRelocatable
{
	INT Key;
	TArray<INT> Payload;
};
INT Compare(const FRelocatable& A, const FRelocatable& B)
{
	return A.Key - B.Key;
}

INT IntSortOrder = 1;
INT IntCompare(INT A, INT B)
{
	return (A < B ? -1 : A > B ? 1 : 0) * IntSortOrder;
}

struct FRandom
{
	DWORD Seed;
	DWORD Next()
	{
		Seed = Seed * 1664525u + 1013904223u;
		return Seed >> 1;
	}
};

std::vector<INT> Ids(const std::vector<FKeyed>& V)
{
	std::vector<INT> Out;
	for (const FKeyed& E : V)
		Out.push_back(E.Id);
	return Out;
}

std::vector<FKeyed> Keyed(std::initializer_list<INT> Keys)
{
	std::vector<FKeyed> Out;
	for (INT Key : Keys)
		Out.push_back(FKeyed{Key, static_cast<INT>(Out.size())});
	return Out;
}

// A million elements in optimised builds; fewer where every access is slow.
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
constexpr INT LargeCount = 200000;
#else
constexpr INT LargeCount = 1000000;
#endif
} // namespace

ZR_DECLARE_RELOCATABLE(FRelocatable)

TEST(Sort, CountsBelowTwoTouchNothing)
{
	INT Calls = 0;
	FKeyed One[1] = {{5, 0}};
	for (INT Num : {-3, 0, 1})
		Sort(One, Num, [&](FKeyed&, FKeyed&) { return ++Calls; });
	Sort(static_cast<FKeyed*>(nullptr), 0);
	EXPECT_EQ(Calls, 0);
	EXPECT_EQ(One[0].Key, 5);
}

TEST(Sort, EqualPairIsExchanged)
{
	std::vector<FKeyed> V = Keyed({7, 7});
	Sort(V.data(), 2);
	EXPECT_EQ(Ids(V), (std::vector<INT>{1, 0}));
}

TEST(Sort, SelectionMovesFirstOfEqualMaximaToTheEnd)
{
	// [2a 1b 2c]: 2a is kept (2c is not strictly greater) and goes last;
	// then [2c 1b]: 2c goes last.
	std::vector<FKeyed> V = Keyed({2, 1, 2});
	Sort(V.data(), 3);
	EXPECT_EQ(Ids(V), (std::vector<INT>{1, 2, 0}));
}

TEST(Sort, EightElementsTakeSelectionAloneWithTwentyEightComparisons)
{
	std::vector<FKeyed> V = Keyed({5, 3, 8, 1, 9, 2, 7, 4});
	INT Calls = 0;
	Sort(V.data(), 8, [&](FKeyed& A, FKeyed& B) { return ++Calls, Compare(A, B); });
	EXPECT_EQ(Calls, 28);
	EXPECT_EQ(Ids(V), (std::vector<INT>{3, 5, 1, 7, 0, 6, 2, 4}));
}

TEST(Sort, NineElementsPartitionAroundTheMiddleElement)
{
	std::vector<FKeyed> V = Keyed({5, 3, 8, 1, 9, 2, 7, 4, 6});
	std::vector<INT> Pivots;
	Sort(V.data(), 9, [&](FKeyed& A, FKeyed& B) { return Pivots.push_back(B.Id), Compare(A, B); });
	// The first pass compares everything against element 4 (key 9).
	ASSERT_GE(Pivots.size(), 8u);
	for (INT i = 0; i < 8; i++)
		EXPECT_EQ(Pivots[i], 4) << i;
	for (INT i = 0; i < 9; i++)
		EXPECT_EQ(V[i].Key, i + 1);
}

TEST(Sort, AllEqualRunFinishesInOnePartitionPass)
{
	std::vector<FKeyed> V = Keyed({0, 0, 0, 0, 0, 0, 0, 0, 0});
	INT Calls = 0;
	Sort(V.data(), 9, [&](FKeyed& A, FKeyed& B) { return ++Calls, Compare(A, B); });
	// i runs past the end (8 comparisons), j back to the pivot (8); only the
	// pivot's exchange with the first element moves anything.
	EXPECT_EQ(Calls, 16);
	EXPECT_EQ(Ids(V), (std::vector<INT>{4, 1, 2, 3, 0, 5, 6, 7, 8}));
}

TEST(Sort, QsortGivesTheSameOrderOfEqualKeys)
{
	FRandom Random{12345};
	for (INT Num = 0; Num < 200; Num += 1 + Num / 10)
		for (INT Range : {1, 3, 50})
		{
			std::vector<FKeyed> V;
			for (INT i = 0; i < Num; i++)
				V.push_back(FKeyed{static_cast<INT>(Random.Next() % Range), i});
			std::vector<FKeyed> W = V;
			Sort(V.data(), Num);
			appQsort(W.data(), Num, sizeof(FKeyed), KeyedQsortCompare);
			ASSERT_EQ(Ids(V), Ids(W)) << Num << " " << Range;
			for (INT i = 1; i < Num; i++)
				ASSERT_LE(V[i - 1].Key, V[i].Key);
		}
	std::vector<FKeyed> Large;
	for (INT i = 0; i < 20000; i++)
		Large.push_back(FKeyed{static_cast<INT>(Random.Next() % 100), i});
	std::vector<FKeyed> LargeQ = Large;
	Sort(Large.data(), static_cast<INT>(Large.size()));
	appQsort(LargeQ.data(), static_cast<INT>(LargeQ.size()), sizeof(FKeyed), KeyedQsortCompare);
	EXPECT_EQ(Ids(Large), Ids(LargeQ));
}

TEST(Sort, QsortHandlesOddElementSizesAndRefusesBadArguments)
{
	// 3-byte elements keyed by their first byte, and 100-byte elements.
	struct FOdd
	{
		BYTE Key, A, B;
	};
	static_assert(sizeof(FOdd) == 3);
	std::vector<FOdd> V;
	FRandom Random{9};
	for (INT i = 0; i < 500; i++)
		V.push_back(FOdd{static_cast<BYTE>(Random.Next()), static_cast<BYTE>(i), static_cast<BYTE>(i >> 8)});
	appQsort(V.data(), 500, 3,
	         [](const void* A, const void* B)
	         { return INT(*static_cast<const BYTE*>(A)) - INT(*static_cast<const BYTE*>(B)); });
	for (INT i = 1; i < 500; i++)
		ASSERT_LE(V[i - 1].Key, V[i].Key);

	struct FBig
	{
		INT Key;
		BYTE Pad[96];
	};
	std::vector<FBig> Big(300);
	for (INT i = 0; i < 300; i++)
	{
		Big[i].Key = static_cast<INT>(Random.Next() % 1000);
		memset(Big[i].Pad, Big[i].Key & 0xFF, sizeof(Big[i].Pad));
	}
	appQsort(Big.data(), 300, sizeof(FBig),
	         [](const void* A, const void* B)
	         { return static_cast<const FBig*>(A)->Key - static_cast<const FBig*>(B)->Key; });
	for (INT i = 0; i < 300; i++)
	{
		if (i)
		{
			ASSERT_LE(Big[i - 1].Key, Big[i].Key);
		}
		ASSERT_EQ(Big[i].Pad[95], Big[i].Key & 0xFF);
	}

	INT Data[3] = {3, 2, 1};
	appQsort(Data, 3, 0, KeyedQsortCompare);
	appQsort(Data, 3, -4, KeyedQsortCompare);
	appQsort(nullptr, 3, 4, KeyedQsortCompare);
	appQsort(Data, 3, 4, nullptr);
	EXPECT_EQ(Data[0], 3);
}

TEST(Sort, LargeRunsOfEveryShape)
{
	FRandom Random{42};
	std::vector<INT> Base(LargeCount);
	for (INT& X : Base)
		X = static_cast<INT>(Random.Next());
	std::vector<INT> Sorted = Base;
	std::sort(Sorted.begin(), Sorted.end());
	std::vector<INT> Reversed(Sorted.rbegin(), Sorted.rend());

	// Runs with many repeated keys partition badly (a range whose pivot is
	// its largest key loses only the pivot's trailing equals per pass), so
	// they are tested at a smaller count.
	constexpr INT DupCount = 20000;
	std::vector<INT> OrganPipe(DupCount);
	for (INT i = 0; i < DupCount; i++)
		OrganPipe[i] = i < DupCount / 2 ? i : DupCount - i;
	std::vector<INT> FewKeys(DupCount);
	for (INT& X : FewKeys)
		X = static_cast<INT>(Random.Next() % 4);

	std::vector<INT> SortedOrganPipe = OrganPipe, SortedFewKeys = FewKeys;
	std::sort(SortedOrganPipe.begin(), SortedOrganPipe.end());
	std::sort(SortedFewKeys.begin(), SortedFewKeys.end());

	struct FShape
	{
		const char* Name;
		std::vector<INT> Input;
		const std::vector<INT>* Expected; // null: already in order
	} Shapes[] = {
	    {"random", Base, &Sorted},
	    {"sorted", Sorted, nullptr},
	    {"reversed", Reversed, &Sorted},
	    {"equal", std::vector<INT>(LargeCount, 7), nullptr},
	    {"organ pipe", OrganPipe, &SortedOrganPipe},
	    {"few keys", FewKeys, &SortedFewKeys},
	};
	for (FShape& Shape : Shapes)
	{
		const std::vector<INT> Expected = Shape.Expected ? *Shape.Expected : Shape.Input;
		Sort(Shape.Input.data(), static_cast<INT>(Shape.Input.size()), IntCompare);
		EXPECT_EQ(Shape.Input, Expected) << Shape.Name;
	}
}

TEST(Sort, SortOrderGlobalGivesDescendingOrderWithTheSameCode)
{
	std::vector<INT> V = {4, -7, 19, 0, 3, 3, 12, -1, 8, 5, 2};
	IntSortOrder = -1;
	Sort(V.data(), static_cast<INT>(V.size()), IntCompare);
	IntSortOrder = 1;
	EXPECT_TRUE(std::is_sorted(V.begin(), V.end(), std::greater<INT>()));
}

TEST(Sort, FindsCompareByOverloadForRecordsAndPointers)
{
	std::vector<FMutableCompared> M;
	for (INT i = 0; i < 30; i++)
		M.push_back(FMutableCompared{(i * 17) % 30});
	Sort(M.data(), 30);
	for (INT i = 0; i < 30; i++)
		EXPECT_EQ(M[i].Value, i);

	FPointee Items[12];
	std::vector<FPointee*> P;
	for (INT i = 0; i < 12; i++)
	{
		Items[i].Priority = static_cast<FLOAT>((i * 5) % 12) * 0.5f;
		P.push_back(&Items[i]);
	}
	Sort(P.data(), 12);
	for (INT i = 1; i < 12; i++)
		EXPECT_GE(P[i - 1]->Priority, P[i]->Priority);
}

TEST(Sort, ElementsThatOwnMemoryKeepTheirContents)
{
	auto Check = [](auto Tag)
	{
		using T = decltype(Tag);
		std::vector<T> V(200);
		FRandom Random{3};
		for (T& E : V)
		{
			E.Key = static_cast<INT>(Random.Next() % 50);
			for (INT i = 0; i < 3; i++)
				E.Payload.AddItem(E.Key * 10 + i);
		}
		Sort(V.data(), 200);
		for (INT i = 0; i < 200; i++)
		{
			if (i)
			{
				ASSERT_LE(V[i - 1].Key, V[i].Key);
			}
			ASSERT_EQ(V[i].Payload.Num(), 3);
			ASSERT_EQ(V[i].Payload(2), V[i].Key * 10 + 2);
		}
	};
	Check(FOwning{});
	Check(FRelocatable{});
}

TEST(Sort, InconsistentComparisonsEndWithAPermutation)
{
	// A comparison that answers at random, and float keys with NaNs.
	FRandom Random{77};
	std::vector<INT> V(5000);
	for (INT i = 0; i < 5000; i++)
		V[i] = i;
	Sort(V.data(), 5000, [&](INT, INT) { return static_cast<INT>(Random.Next() % 3) - 1; });
	std::vector<INT> S = V;
	std::sort(S.begin(), S.end());
	for (INT i = 0; i < 5000; i++)
		ASSERT_EQ(S[i], i);

	std::vector<FLOAT> F(3000);
	for (INT i = 0; i < 3000; i++)
		F[i] = i % 7 == 0 ? std::numeric_limits<FLOAT>::quiet_NaN() : static_cast<FLOAT>(Random.Next() % 100);
	Sort(F.data(), 3000, [](FLOAT A, FLOAT B) { return A - B; });
	EXPECT_EQ(std::count_if(F.begin(), F.end(), [](FLOAT X) { return std::isnan(X); }), 429);
}

TEST(Sort, AdversarialInputStaysWithinTheStack)
{
	// McIlroy's adversary: values are decided lazily so that every pivot is
	// nearly the smallest of its range. The result is a concrete input on
	// which the middle-pivot partitioning is quadratic.
	constexpr INT Num = 3000;
	std::vector<INT> Value(Num, Num); // Num means "not yet decided"
	INT Solid = 0, Candidate = 0;
	std::vector<INT> Index(Num);
	for (INT i = 0; i < Num; i++)
		Index[i] = i;
	auto Adversary = [&](INT A, INT B)
	{
		if (Value[A] == Num && Value[B] == Num)
			Value[A == Candidate ? A : B] = Solid++;
		if (Value[A] == Num)
			Candidate = A;
		else if (Value[B] == Num)
			Candidate = B;
		return Value[A] - Value[B];
	};
	Sort(Index.data(), Num, Adversary);
	for (INT& V : Value)
		if (V == Num)
			V = Solid++;

	std::vector<INT> Input = Value;
	INT Calls = 0;
	Sort(Input.data(), Num, [&](INT A, INT B) { return ++Calls, A - B; });
	for (INT i = 0; i < Num; i++)
		ASSERT_EQ(Input[i], i);
	EXPECT_GT(Calls, Num * 20); // well beyond n log n: the input is a bad case
}
