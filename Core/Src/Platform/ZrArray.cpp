// The out-of-line parts of the dynamic array: growth and reallocation.
#include "ZrTemplate.h"

BYTE* FArray::ReallocBlock(BYTE* Data, INT Max, INT ElementSize)
{
	guard(FArray::Realloc);
	checkTemplate(Max >= 0 && ElementSize >= 0, "ArrayMax>=0");
	const SIZE_T Bytes = static_cast<SIZE_T>(Max) * static_cast<SIZE_T>(ElementSize);
	BYTE* Result = static_cast<BYTE*>(GMalloc->Realloc(Data, Bytes, TEXT("FArray")));
	// A null block for a request above 0 is never kept.
	if (ZR_UNLIKELY(!Result && Bytes))
		appOutOfMemory(Bytes, TEXT("FArray"));
	return Result;
	unguard;
}

void FArray::Realloc(INT ElementSize)
{
	Data = ReallocBlock(Data, ArrayMax, ElementSize);
}

FArray::FBlock FArray::GrowBlock(BYTE* Data, SQWORD NewNum, INT Count, INT ElementSize)
{
	checkTemplate(Count >= 0, "Count>=0");
	// A count that does not fit in 32 bits can never be held.
	if (NewNum > MAXINT)
		appOutOfMemory(static_cast<SIZE_T>(NewNum) * static_cast<SIZE_T>(ElementSize), TEXT("FArray"));
	SQWORD NewMax = NewNum + 3 * NewNum / 8 + 32;
	if (NewMax > MAXINT)
		NewMax = MAXINT;
	const INT Max = static_cast<INT>(NewMax);
	return FBlock{ReallocBlock(Data, Max, ElementSize), Max};
}
