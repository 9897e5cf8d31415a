// The engine's in-place sort of a plain run of elements, and appQsort, the
// same algorithm over untyped elements.
#pragma once

#include "CoreTypes.h"
#include "ZrTemplate.h"

#include <type_traits>

/*-----------------------------------------------------------------------------
    Sort.

    Sort(First, Num) puts Num elements starting at First into ascending order
    of the element type's comparison. The comparison yields a value above
    zero when A sorts after B, below zero when A sorts before B, zero when
    they are equal (an integer or a float; only the sign is used).

    The comparison is found through TSortCompare<T>::Order, which by default
    calls a Compare(A, B) overload found by argument-dependent lookup (for
    records and pointers to classes, declare Compare next to the type). For
    element types without an associated namespace (integers, floats) either
    specialise TSortCompare or pass the comparison to Sort(First, Num, Cmp).

    The algorithm, whose order of equal elements is visible to callers and
    must not change:
    - runs of 8 or fewer elements are sorted by selection: the first of
      several equal maxima moves to the end, so the sort is not stable;
    - longer runs take the middle element (index Num / 2) as pivot, moved to
      the front, and are partitioned by two scans that stop at elements
      strictly greater (from the left) or strictly less (from the right)
      than the pivot; elements equal to the pivot may end between the parts;
    - the larger part is pushed on a local stack of 32 ranges and the smaller
      one is processed at once, so the stack never holds more than
      log2(Num) + 1 ranges, whatever the comparison returns. Nothing recurses
      and nothing is allocated. A comparison that is not a consistent order
      leaves some permutation of the elements, but every step shrinks a range
      and the scans never leave the run.

    Pathological inputs can make the partitioning quadratic in time (never in
    stack). The order it gives is part of the engine's behaviour, so it is
    kept.

    Elements are exchanged by value (a copy and two assignments). Trivially
    copyable elements and elements declared ZR_DECLARE_RELOCATABLE exchange
    their bytes, which gives the same contents without copying what they own.
-----------------------------------------------------------------------------*/

template <typename T> struct TSortCompare
{
	static auto Order(T& A, T& B) { return Compare(A, B); }
};

namespace ZrSortPrivate
{
template <typename T> inline void Exchange(T& A, T& B)
{
	if constexpr (std::is_trivially_copyable_v<T>)
	{
		T Temp = A;
		A = B;
		B = Temp;
	}
	else if constexpr (TIsBitwiseRelocatable<T>::Value)
	{
		if (&A == &B)
			return;
		alignas(T) BYTE Temp[sizeof(T)];
		memcpy(Temp, static_cast<void*>(&A), sizeof(T));
		memcpy(static_cast<void*>(&A), static_cast<const void*>(&B), sizeof(T));
		memcpy(static_cast<void*>(&B), Temp, sizeof(T));
	}
	else
	{
		if (&A == &B)
			return;
		T Temp(A);
		A = B;
		B = Temp;
	}
}
} // namespace ZrSortPrivate

template <typename T, typename CompareT> void Sort(T* First, INT Num, CompareT&& Cmp)
{
	using ZrSortPrivate::Exchange;
	if (Num < 2)
		return;
	struct FRange
	{
		T* Min;
		T* Max;
	};
	FRange Stack[32];
	INT Depth = 0;
	Stack[Depth++] = FRange{First, First + (Num - 1)};
	while (Depth > 0)
	{
		--Depth;
		T* Min = Stack[Depth].Min;
		T* Max = Stack[Depth].Max;
		for (;;)
		{
			const SQWORD Count = Max - Min + 1;
			if (Count <= 8)
			{
				// Selection: the first greatest element goes to the end.
				while (Max > Min)
				{
					T* Kept = Min;
					for (T* Item = Min + 1; Item <= Max; Item++)
						if (Cmp(*Item, *Kept) > 0)
							Kept = Item;
					Exchange(*Kept, *Max);
					Max--;
				}
				break;
			}

			// The middle element is the pivot, kept at Min.
			Exchange(Min[Count / 2], *Min);
			T* I = Min;
			T* J = Max + 1;
			for (;;)
			{
				while (++I <= Max && Cmp(*I, *Min) <= 0)
				{
				}
				while (--J > Min && Cmp(*J, *Min) >= 0)
				{
				}
				if (I > J)
					break;
				Exchange(*I, *J);
			}
			Exchange(*Min, *J);

			// Left part [Min, J - 1], right part [I, Max]. Push the larger
			// one, carry on with the smaller.
			const SQWORD LeftNum = J - Min;
			const SQWORD RightNum = Max - I + 1;
			if (LeftNum < RightNum)
			{
				if (RightNum >= 2)
					Stack[Depth++] = FRange{I, Max};
				if (LeftNum >= 2)
				{
					Max = J - 1;
					continue;
				}
			}
			else
			{
				if (LeftNum >= 2)
					Stack[Depth++] = FRange{Min, J - 1};
				if (RightNum >= 2)
				{
					Min = I;
					continue;
				}
			}
			break;
		}
	}
}

template <typename T> void Sort(T* First, INT Num)
{
	Sort(First, Num, [](T& A, T& B) { return TSortCompare<T>::Order(A, B); });
}

/*-----------------------------------------------------------------------------
    appQsort.

    The C library's calling form (base, count, element size, comparison of
    two untyped pointers), sorted with exactly the algorithm of Sort above,
    so the order of equal keys is the same on every machine and the same as
    Sort gives for the same comparison. Elements are exchanged as bytes. A
    count below 2 or a size of 0 or less does nothing.
-----------------------------------------------------------------------------*/

typedef INT (*QSORT_COMPARE)(const void* A, const void* B);

void appQsort(void* Base, INT Num, INT Size, QSORT_COMPARE Compare);
