// The small native render resources: index buffers and the colour stream
// that stored records embed (index buffers inside mesh, terrain and BSP
// records), the one-texel solid-colour texture and the off-screen render
// target. Cache ids come from ZrRenderIdentity.h.
#pragma once

#include "Core.h"
#include "ZrRenderDevice.h"
#include "ZrRenderIdentity.h"

/*-----------------------------------------------------------------------------
    FRawIndexBuffer: 16-bit indices with a cache id and a revision.

    Archive form: the index array, then the revision (signed 32-bit); the
    cache id is never stored.
-----------------------------------------------------------------------------*/

struct FRawIndexBuffer : public FIndexBuffer
{
	TArray<_WORD> Indices;
	QWORD CacheId;
	INT Revision = 0;

	FRawIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}
	FRawIndexBuffer(const FRawIndexBuffer& Other) = default;
	FRawIndexBuffer& operator=(const FRawIndexBuffer& Other) = default;
	virtual ~FRawIndexBuffer() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetSize() override { return Indices.Num() * INT(sizeof(_WORD)); }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return sizeof(_WORD); }
	// Turns the triangle list into one strip (degenerate triangles join
	// the pieces) and answers its triangle count, indices - 2 (0 when
	// empty). Raises the revision.
	virtual INT Stripify();
	// Reorders the triangle list for the vertex cache (same triangles,
	// windings kept). Raises the revision.
	virtual void CacheOptimize();

	friend FArchive& operator<<(FArchive& Ar, FRawIndexBuffer& I) { return Ar << I.Indices << I.Revision; }
};
ZR_DECLARE_RELOCATABLE(FRawIndexBuffer)

// 32-bit indices; archive form as FRawIndexBuffer's.
struct FRaw32BitIndexBuffer : public FIndexBuffer
{
	TArray<DWORD> Indices;
	QWORD CacheId;
	INT Revision = 0;

	FRaw32BitIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}
	FRaw32BitIndexBuffer(const FRaw32BitIndexBuffer& Other) = default;
	FRaw32BitIndexBuffer& operator=(const FRaw32BitIndexBuffer& Other) = default;
	virtual ~FRaw32BitIndexBuffer() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetSize() override { return Indices.Num() * INT(sizeof(DWORD)); }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return sizeof(DWORD); }

	friend FArchive& operator<<(FArchive& Ar, FRaw32BitIndexBuffer& I) { return Ar << I.Indices << I.Revision; }
};
ZR_DECLARE_RELOCATABLE(FRaw32BitIndexBuffer)

// Vertex colours: one diffuse-colour component, stride 4. Archive form:
// the colours, then the revision.
struct FRawColorStream : public FVertexStream
{
	TArray<FColor> Colors;
	QWORD CacheId;
	INT Revision = 0;

	FRawColorStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	FRawColorStream(const FRawColorStream& Other) = default;
	FRawColorStream& operator=(const FRawColorStream& Other) = default;
	virtual ~FRawColorStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return sizeof(FColor); }
	INT GetSize() override { return Colors.Num() * INT(sizeof(FColor)); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	// The address of colour FirstVertex (null past the end).
	void GetRawStreamData(void** Dest, INT FirstVertex) override;

	friend FArchive& operator<<(FArchive& Ar, FRawColorStream& S) { return Ar << S.Colors << S.Revision; }
};
ZR_DECLARE_RELOCATABLE(FRawColorStream)

// A 1x1 texture of one colour (TEXF_RGBA8, revision 1).
class FSolidColorTexture : public FTexture
{
public:
	FColor Color;
	INT Revision = 1;
	QWORD CacheId;

	explicit FSolidColorTexture(FColor InColor) : Color(InColor), CacheId(MakeCacheID(CID_Texture)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return 1; }
	INT GetHeight() override { return 1; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override;
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	void* GetRawTextureData(INT /*MipIndex*/) override { return &Color; }
	// Mip 0 in TEXF_RGBA8 only (fatal otherwise): the colour word.
	void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL Flag) override;
	void UnloadRawTextureData(INT /*MipIndex*/) override {}
	UObject* GetUTexture() override { return nullptr; }
};

// An off-screen target of a size and format; first mip 0, one mip.
class FAuxRenderTarget : public FRenderTarget
{
public:
	QWORD CacheId;
	INT Revision = 1;
	INT Width, Height, Format;

	FAuxRenderTarget(INT InWidth, INT InHeight, INT InFormat)
	    : CacheId(MakeCacheID(CID_Texture)), Width(InWidth), Height(InHeight), Format(InFormat)
	{
	}
	// Asks the render device (when there is one) to drop its surface.
	virtual ~FAuxRenderTarget();
	FAuxRenderTarget(const FAuxRenderTarget&) = delete;
	FAuxRenderTarget& operator=(const FAuxRenderTarget&) = delete;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return Width; }
	INT GetHeight() override { return Height; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override { return Format; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
};

// The render device that FAuxRenderTarget asks to drop its surface; the
// client installs it (null: nothing is asked).
extern URenderDevice* (*GAuxRenderTargetDevice)();
