// The input form of the kDOP fuzz target, shared with its seed program.
//
// Byte 0: bit 0 picks the mode (0: load a stored tree, 1: build one).
// Bytes 1-2: the vertex count (little-endian, taken modulo 4097).
// Bytes 3-4: the seed of the vertex positions (inside +-1000 on each axis).
// The rest: in load mode the tree's stored form (nodes, then triangles); in
// build mode eight bytes per triangle (three vertex indices taken modulo the
// vertex count, a material slot), at most 8192 triangles.
#pragma once

#include "Engine.h"

#include <stdint.h>

namespace ZrFuzzKDop
{
enum
{
	HEADER_SIZE = 5,
	MAX_VERTICES = 4096,
	MAX_TRIANGLES = 8192,
};

inline void MakeVertices(INT Count, DWORD Seed, TArray<FStaticMeshVertex>& Out)
{
	Out.Empty(Count);
	uint64_t State = Seed * 0x9E3779B97F4A7C15ull + 1;
	auto Next = [&]
	{
		State ^= State << 13;
		State ^= State >> 7;
		State ^= State << 17;
		return FLOAT(INT(State >> 40) % 2001 - 1000);
	};
	for (INT i = 0; i < Count; i++)
	{
		FStaticMeshVertex V;
		V.Position.X = Next();
		V.Position.Y = Next();
		V.Position.Z = Next();
		V.Normal = FVector(0, 0, 1);
		Out.AddItem(V);
	}
}

inline void WriteHeader(TArray<BYTE>& Out, BYTE Mode, INT NumVertices, DWORD Seed)
{
	const BYTE Header[HEADER_SIZE] = {Mode, BYTE(NumVertices & 0xFF), BYTE(NumVertices >> 8), BYTE(Seed & 0xFF),
	                                  BYTE(Seed >> 8)};
	for (BYTE B : Header)
		Out.AddItem(B);
}
} // namespace ZrFuzzKDop
