// Integer arithmetic with a defined result for every operand: the script
// language's wrapping arithmetic, shifts and division.
#pragma once

#include "CoreTypes.h"

// Wrapping sum, difference, product and negation (modulo 2^32).
inline INT appWrapAdd(INT A, INT B)
{
	return static_cast<INT>(static_cast<DWORD>(A) + static_cast<DWORD>(B));
}
inline INT appWrapSub(INT A, INT B)
{
	return static_cast<INT>(static_cast<DWORD>(A) - static_cast<DWORD>(B));
}
inline INT appWrapMul(INT A, INT B)
{
	return static_cast<INT>(static_cast<DWORD>(A) * static_cast<DWORD>(B));
}
inline INT appWrapNeg(INT A)
{
	return static_cast<INT>(0u - static_cast<DWORD>(A));
}

// Shifts: the count is taken modulo 64; from 32 up every bit is shifted out
// (0, or -1 for an arithmetic right shift of a negative value).
inline INT appScriptShl(INT A, INT B)
{
	const INT N = B & 63;
	return N >= 32 ? 0 : static_cast<INT>(static_cast<DWORD>(A) << N);
}
inline INT appScriptShr(INT A, INT B)
{
	const INT N = B & 63;
	if (N >= 32)
		return A < 0 ? -1 : 0;
	return A >> N; // arithmetic on every supported compiler (C++20)
}
inline INT appScriptUShr(INT A, INT B)
{
	const INT N = B & 63;
	return N >= 32 ? 0 : static_cast<INT>(static_cast<DWORD>(A) >> N);
}

// Truncating division: a zero divisor gives 0, and the most negative int
// divided by -1 gives itself (the wrapped quotient).
inline INT appScriptDiv(INT A, INT B)
{
	if (B == 0)
		return 0;
	if (B == -1)
		return appWrapNeg(A);
	return A / B;
}
