// Float-to-integer conversions. A bare cast of a non-finite or out-of-range
// float is undefined behaviour, so every conversion in the engine goes
// through these helpers: NaN and values below the INT range give
// -2147483648, values above it give 2147483647.
#pragma once

#include "CoreTypes.h"

#include <cmath>

namespace ZrFloatDetail
{
// Conversion of a value that is already integral (or NaN/infinite).
template <typename T> inline INT ClampToInt(T F)
{
	if (!(F >= T(-2147483648.0)))
		return INT(-2147483647 - 1); // below range, or NaN
	if (F >= T(2147483648.0))
		return INT(2147483647);
	return static_cast<INT>(F);
}
} // namespace ZrFloatDetail

// Toward zero.
inline INT appTrunc(FLOAT F)
{
	return ZrFloatDetail::ClampToInt(F);
}
inline INT appTrunc(DOUBLE F)
{
	return ZrFloatDetail::ClampToInt(F);
}

// Toward minus infinity.
inline INT appFloor(FLOAT F)
{
	return ZrFloatDetail::ClampToInt(std::floor(F));
}
inline INT appFloor(DOUBLE F)
{
	return ZrFloatDetail::ClampToInt(std::floor(F));
}

// Toward plus infinity.
inline INT appCeil(FLOAT F)
{
	return ZrFloatDetail::ClampToInt(std::ceil(F));
}
inline INT appCeil(DOUBLE F)
{
	return ZrFloatDetail::ClampToInt(std::ceil(F));
}

// To the nearest integer, halves to the even neighbour (the processor's
// default rounding), independent of the current rounding mode.
template <typename T> inline T appRoundEvenValue(T F)
{
	const T Lower = std::floor(F);
	const T Diff = F - Lower; // exact for every finite float
	if (Diff > T(0.5))
		return Lower + T(1);
	if (Diff < T(0.5))
		return Lower;
	return std::fmod(Lower, T(2)) == T(0) ? Lower : Lower + T(1);
}
inline INT appRound(FLOAT F)
{
	return ZrFloatDetail::ClampToInt(appRoundEvenValue(F));
}
inline INT appRound(DOUBLE F)
{
	return ZrFloatDetail::ClampToInt(appRoundEvenValue(F));
}

// A byte takes the low 8 bits of the truncated value.
inline BYTE appTruncByte(FLOAT F)
{
	return static_cast<BYTE>(static_cast<DWORD>(appTrunc(F)) & 0xff);
}
