// Memory routines through which the engine reaches the C library's.
#pragma once

#include "CoreTypes.h"

inline void* appMemmove(void* Dest, const void* Src, SIZE_T Count)
{
	return Count ? memmove(Dest, Src, Count) : Dest;
}
inline void* appMemcpy(void* Dest, const void* Src, SIZE_T Count)
{
	return Count ? memcpy(Dest, Src, Count) : Dest;
}
inline void* appMemset(void* Dest, INT Char, SIZE_T Count)
{
	return Count ? memset(Dest, Char, Count) : Dest;
}
inline void appMemzero(void* Dest, SIZE_T Count)
{
	if (Count)
		memset(Dest, 0, Count);
}
inline INT appMemcmp(const void* A, const void* B, SIZE_T Count)
{
	return Count ? memcmp(A, B, Count) : 0;
}
// True when all Count bytes are zero (true for a count of 0 or less).
inline UBOOL appMemIsZero(const void* Data, INT Count)
{
	const BYTE* B = static_cast<const BYTE*>(Data);
	for (INT i = 0; i < Count; i++)
		if (B[i])
			return 0;
	return 1;
}

// Unaligned reads and writes of packed records and operands.
template <typename T> inline T appReadUnaligned(const void* Src)
{
	T Value;
	memcpy(&Value, Src, sizeof(T));
	return Value;
}
template <typename T> inline void appWriteUnaligned(void* Dest, const T& Value)
{
	memcpy(Dest, &Value, sizeof(T));
}
