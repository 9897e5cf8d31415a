// The out-of-line parts of the dynamic array: growth and reallocation.
#include "ZrTemplate.h"

void FArray::Realloc(INT ElementSize)
{
	guard(FArray::Realloc);
	checkTemplate(ArrayMax >= 0 && ElementSize >= 0, "ArrayMax>=0");
	const SIZE_T Bytes = static_cast<SIZE_T>(ArrayMax) * static_cast<SIZE_T>(ElementSize);
	Data = static_cast<BYTE*>(GMalloc->Realloc(Data, Bytes, TEXT("FArray")));
	// A null block for a request above 0 is never kept.
	if (ZR_UNLIKELY(!Data && Bytes))
		appOutOfMemory(Bytes, TEXT("FArray"));
	unguard;
}

void FArray::GrowTo(SQWORD NewNum, INT Count, INT ElementSize)
{
	checkTemplate(Count >= 0, "Count>=0");
	// A count that does not fit in 32 bits can never be held.
	if (NewNum > MAXINT)
		appOutOfMemory(static_cast<SIZE_T>(NewNum) * static_cast<SIZE_T>(ElementSize), TEXT("FArray"));
	ArrayNum = static_cast<INT>(NewNum);
	if (ArrayNum > ArrayMax)
	{
		SQWORD NewMax = NewNum + 3 * NewNum / 8 + 32;
		if (NewMax > MAXINT)
			NewMax = MAXINT;
		ArrayMax = static_cast<INT>(NewMax);
		Realloc(ElementSize);
	}
}
