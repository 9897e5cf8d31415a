// appQsort: the engine's sort over untyped elements.
#include "ZrSort.h"

#include "ZrMem.h"

namespace
{
// Exchanges two distinct elements of Size bytes.
inline void ExchangeBytes(BYTE* A, BYTE* B, SIZE_T Size)
{
	if (A == B)
		return;
	BYTE Temp[64];
	while (Size)
	{
		const SIZE_T Piece = Size < sizeof(Temp) ? Size : sizeof(Temp);
		memcpy(Temp, A, Piece);
		memcpy(A, B, Piece);
		memcpy(B, Temp, Piece);
		A += Piece;
		B += Piece;
		Size -= Piece;
	}
}
} // namespace

// Step for step the algorithm of Sort<T>, with element pointers advanced by
// the element size.
void appQsort(void* Base, INT Num, INT InSize, QSORT_COMPARE Compare)
{
	guard(appQsort);
	if (Num < 2 || InSize <= 0 || !Base || !Compare)
		return;
	const SQWORD Size = static_cast<SQWORD>(InSize);
	struct FRange
	{
		BYTE* Min;
		BYTE* Max;
	};
	// The larger part of each split is stacked and the smaller one is worked on at once. The range
	// in hand therefore at least halves with each entry pushed, and 32 entries are enough for any
	// INT count.
	FRange Stack[32];
	INT Depth = 0;
	BYTE* First = static_cast<BYTE*>(Base);
	Stack[Depth++] = FRange{First, First + static_cast<SQWORD>(Num - 1) * Size};
	while (Depth > 0)
	{
		--Depth;
		BYTE* Min = Stack[Depth].Min;
		BYTE* Max = Stack[Depth].Max;
		for (;;)
		{
			const SQWORD Count = (Max - Min) / Size + 1;
			if (Count <= 8)
			{
				// A short range is finished by selection: the largest element goes to Max, then
				// Max moves down one. Equal elements may change their order.
				while (Max > Min)
				{
					BYTE* Kept = Min;
					for (BYTE* Item = Min + Size; Item <= Max; Item += Size)
						if (Compare(Item, Kept) > 0)
							Kept = Item;
					ExchangeBytes(Kept, Max, Size);
					Max -= Size;
				}
				break;
			}

			// The middle element becomes the pivot and waits at Min, so with 9 elements index 4 is
			// used. The scans below compare against Min, which must not move until they have
			// crossed.
			ExchangeBytes(Min + (Count / 2) * Size, Min, Size);
			BYTE* I = Min;
			BYTE* J = Max + Size;
			for (;;)
			{
				while ((I += Size) <= Max && Compare(I, Min) <= 0)
				{
				}
				while ((J -= Size) > Min && Compare(J, Min) >= 0)
				{
				}
				if (I > J)
					break;
				ExchangeBytes(I, J, Size);
			}
			// Puts the pivot in its final place, outside both remaining ranges.
			ExchangeBytes(Min, J, Size);

			const SQWORD LeftNum = (J - Min) / Size;
			const SQWORD RightNum = (Max - I) / Size + 1;
			if (LeftNum < RightNum)
			{
				if (RightNum >= 2)
					Stack[Depth++] = FRange{I, Max};
				if (LeftNum >= 2)
				{
					Max = J - Size;
					continue;
				}
			}
			else
			{
				if (LeftNum >= 2)
					Stack[Depth++] = FRange{Min, J - Size};
				if (RightNum >= 2)
				{
					Min = I;
					continue;
				}
			}
			break;
		}
	}
	unguard;
}
