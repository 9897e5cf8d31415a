// FColor: an 8-bit-per-channel colour.
//
// A colour is defined by its bytes in memory, B, G, R, A (the order in which
// a block of 32-bit BGRA pixels reads into an array of colours), never by a
// 32-bit word whose meaning would depend on the host. Archives store the
// channels as R, G, B, A. Vertex colours are built by appPackVertexColor and
// by nothing else.
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrMem.h"

struct alignas(4) FColor
{
	BYTE B, G, R, A;

	// Trivial, so a colour in a freshly zeroed slot is black and transparent.
	FColor() = default;
	constexpr FColor(BYTE InR, BYTE InG, BYTE InB, BYTE InA = 255) : B(InB), G(InG), R(InR), A(InA) {}

	constexpr bool operator==(const FColor& C) const { return B == C.B && G == C.G && R == C.R && A == C.A; }
	constexpr bool operator!=(const FColor& C) const { return !(*this == C); }

	// Stored order R, G, B, A, one byte each.
	friend FArchive& operator<<(FArchive& Ar, FColor& C) { return Ar << C.R << C.G << C.B << C.A; }
};
static_assert(sizeof(FColor) == 4 && alignof(FColor) == 4, "FColor is four bytes, aligned to four");

// The 32-bit vertex colour of C: a word whose bytes in memory are B, G, R, A,
// as vertex streams and the render device expect.
inline DWORD appPackVertexColor(const FColor& C)
{
	DWORD Word;
	appMemcpy(&Word, &C, sizeof(Word));
	return Word;
}
