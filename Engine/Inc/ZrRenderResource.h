// Render-resource identity and the raw index buffer: the parts of the render
// resources that stored records embed (vertex streams and index buffers
// inside mesh, terrain and BSP records).
//
// Every render resource gets a 64-bit cache id when it is constructed: the
// global counter GMakeCacheIDIndex shifted left by 8 bits plus a type byte,
// after which the counter advances by one. Cache ids are never stored in
// files; a loaded resource keeps the id it was built with.
#pragma once

#include "Core.h"

// The cache-id counter, shared by every kind of render resource.
extern QWORD GMakeCacheIDIndex;

// The type byte in the low 8 bits of a cache id.
enum ECacheIDType
{
	CID_RenderTexture = 0xE0,
	CID_RenderVertices = 0xE1,
	CID_RenderIndices = 0xE2,
};

// A fresh cache id of the given type: the counter's value before it advances.
inline QWORD MakeCacheID(ECacheIDType Type)
{
	const QWORD Id = (GMakeCacheIDIndex << 8) + static_cast<QWORD>(Type);
	GMakeCacheIDIndex++;
	return Id;
}

/*-----------------------------------------------------------------------------
    FRawIndexBuffer: 16-bit indices with a cache id and a revision.

    Archive form: the index array, then the revision (signed 32-bit); the
    cache id is never stored.
-----------------------------------------------------------------------------*/

struct FRawIndexBuffer
{
	TArray<_WORD> Indices;
	QWORD CacheId;
	INT Revision = 0;

	FRawIndexBuffer() : CacheId(MakeCacheID(CID_RenderIndices)) {}

	friend FArchive& operator<<(FArchive& Ar, FRawIndexBuffer& I) { return Ar << I.Indices << I.Revision; }
};
ZR_DECLARE_RELOCATABLE(FRawIndexBuffer)
