// Identity of render resources: the 64-bit cache id the render device keys
// its uploaded copies by, and the type bytes that end every id.
//
// A resource takes its id when it is constructed: the current value of the
// global counter GMakeCacheIDIndex shifted left by 8 bits, plus its type
// byte; the counter then advances by one. Ids are never stored in package
// files, except the light-map composite texture's own id.
#pragma once

#include "CoreTypes.h"

// Type bytes of cache ids.
enum ECacheIDType : BYTE
{
	CID_Texture = 0xE0,
	CID_VertexStream = 0xE1,
	CID_IndexBuffer = 0xE2,
};

// The counter every new render resource draws its id from.
extern QWORD GMakeCacheIDIndex;

// A fresh cache id of the given type; advances the counter.
inline QWORD MakeCacheID(ECacheIDType Type)
{
	const QWORD Id = (GMakeCacheIDIndex << 8) + static_cast<QWORD>(Type);
	GMakeCacheIDIndex++;
	return Id;
}
