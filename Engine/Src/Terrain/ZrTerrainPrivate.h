// Helpers shared by the terrain sources.
#pragma once

#include "ZrTerrain.h"

namespace ZrTerrain
{
// The top mip's data when it holds the whole texture, else null.
BYTE* TopMip(UTexture* Texture);
// Bit Bit of a bitmap (0 outside it).
UBOOL BitOf(const TArray<DWORD>& Bitmap, INT Bit);
// Words of a bitmap with one bit per vertex: ceil(X * Y / 32).
INT BitmapWords(INT MapSizeX, INT MapSizeY);
// A fresh RGBA8 work texture of the terrain's level (weights, packed
// weights).
UTexture* NewWorkTexture(ATerrainInfo* Terrain, INT USize, INT VSize);
// (B - A) x (C - A) made unit length, zero when tiny.
inline FVector TriangleNormal(const FVector& A, const FVector& B, const FVector& C)
{
	const FVector N = (B - A) ^ (C - A);
	const FLOAT S = N.SizeSquared();
	return S < 1e-8f ? FVector(0, 0, 0) : N * (1.f / appSqrt(S));
}
} // namespace ZrTerrain
