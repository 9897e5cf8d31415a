// The explicit stack of the kDOP tree's walks: a fixed block on the
// caller's stack, spilling into a heap array only for unusually deep trees.
#pragma once

#include "Core.h"

#include <type_traits>

template <typename T, INT InlineCount = 64> class TkDOPWalkStack
{
	static_assert(std::is_trivially_copyable_v<T>);

public:
	UBOOL IsEmpty() const { return Count == 0; }
	void Push(const T& Item)
	{
		if (Count < InlineCount)
			Inline[Count] = Item;
		else
		{
			const INT Index = Count - InlineCount;
			if (Index == Spill.Num())
				Spill.AddItem(Item);
			else
				Spill(Index) = Item;
		}
		Count++;
	}
	T Pop()
	{
		Count--;
		return Count < InlineCount ? Inline[Count] : Spill(Count - InlineCount);
	}

private:
	T Inline[InlineCount];
	TArray<T> Spill;
	INT Count = 0;
};
