// The raw index buffer: the part of the render resources that stored records
// embed (index buffers inside mesh, terrain and BSP records). Cache ids come
// from ZrRenderIdentity.h.
#pragma once

#include "Core.h"
#include "ZrRenderIdentity.h"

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

	FRawIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}

	friend FArchive& operator<<(FArchive& Ar, FRawIndexBuffer& I) { return Ar << I.Indices << I.Revision; }
};
ZR_DECLARE_RELOCATABLE(FRawIndexBuffer)
