// The allocator over the C library's heap.
#pragma once

#include "ZrMalloc.h"

#include <cstdlib>

/*-----------------------------------------------------------------------------
    FMallocAnsi.

    A thin layer over malloc, realloc and free: no tracking, no statistics,
    no alignment beyond the C library's. Exhausted memory is fatal: a null
    block from Malloc fails the assertion on "Ptr", and a failed Realloc to a
    size above 0 is reported as out of memory, so no caller ever holds a null
    block it asked to grow.
-----------------------------------------------------------------------------*/

class FMallocAnsi : public FMalloc
{
public:
	constexpr FMallocAnsi() = default;

	void* Malloc(SIZE_T Count, const TCHAR* Tag) override
	{
		guard(FMallocAnsi::Malloc);
		(void)Tag;
		void* Ptr = malloc(Count);
		if (ZR_UNLIKELY(!Ptr))
		{
			// A request of 0 bytes may legitimately give null.
			if (Count)
				appFailAssert("Ptr", "../../Core/Inc/FMallocAnsi", __LINE__);
		}
		return Ptr;
		unguard;
	}
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override
	{
		guard(FMallocAnsi::Realloc);
		if (!Count)
		{
			free(Original);
			return nullptr;
		}
		void* Ptr = Original ? realloc(Original, Count) : malloc(Count);
		if (ZR_UNLIKELY(!Ptr))
			appOutOfMemory(Count, Tag);
		return Ptr;
		unguard;
	}
	void Free(void* Original) override
	{
		guard(FMallocAnsi::Free);
		free(Original);
		unguard;
	}
	void DumpAllocs() override;
	void HeapCheck() override {}
	void Init() override {}
	void Exit() override {}
};
