// Stored records of BSP models, their static lighting and convex volumes.
//
// A BSP model keeps its geometry (vertex references, leaves, render sections
// and their vertex streams) and its light maps as arrays of these records;
// convex volumes keep their faces and edges the same way. Each record has
// exactly one archive form, written field by field with the package version
// deciding which fields exist. Fields a stored form lacks are zero after
// loading (the array loader zero-fills new elements, and the serialisers
// clear them when loading into an existing record).
//
// Render resources held by these records never store their cache id; the
// light-map composite texture is the one exception.
#pragma once

#include "Core.h"
#include "ZrArraySerialize.h"
#include "ZrLazyArray.h"
#include "ZrRenderDevice.h"
#include "ZrRenderIdentity.h"

class UObject;

/*-----------------------------------------------------------------------------
    Package versions and stored sizes.
-----------------------------------------------------------------------------*/

enum
{
	// A BSP vertex stores its normal from this version on.
	VER_BSP_VERTEX_NORMAL = 109,
	// A BSP section's light-map texture index is kept from this version on;
	// older data stores a value that means nothing and loads as -1.
	VER_BSP_SECTION_LIGHTMAP_TEXTURE = 107,
	// A light bitmap stores its row stride from this version on ...
	VER_LIGHT_BITMAP_STRIDE = 91,
	// ... and its texel rectangle from this one.
	VER_LIGHT_BITMAP_RECT = 107,
	// A light-map texture stores its precomputed static texture from here on.
	VER_LIGHTMAP_STATIC_TEXTURE = 116,
};

// Bytes the stored forms take in a package file (object references and
// array counts at their smallest, one byte).
enum
{
	ARCHIVE_SIZE_FBspVertexOld = 28,
	ARCHIVE_SIZE_FBspVertex = 40,
	ARCHIVE_MIN_SIZE_FVert = 2,
	ARCHIVE_MIN_SIZE_FLeaf = 3 + 8,
	ARCHIVE_MIN_SIZE_FBspVertexStream = 1 + 4,
	ARCHIVE_MIN_SIZE_FBspSection = 1 + 4 + 1 + 4 + 4 + 4,
	ARCHIVE_MIN_SIZE_FLightBitmap = 1 + 1 + 4 + 4,
	ARCHIVE_MIN_SIZE_FLightMapTexture = 1 + 1 + 8 + 4,
	ARCHIVE_MIN_SIZE_FConvexVolumeFace = 16 + 1,
	ARCHIVE_SIZE_FConvexVolumeEdge = 16,
};

// The width in texels of a light-map composite texture.
enum
{
	LIGHTMAP_TEXTURE_WIDTH = 512
};

/*-----------------------------------------------------------------------------
    FVert: a vertex reference of a BSP node. Two compact indices.
-----------------------------------------------------------------------------*/

struct FVert
{
	// The vertex's point in the model's Points.
	INT PointIndex;
	// A second index stored with the vertex.
	INT SideLink;

	friend FArchive& operator<<(FArchive& Ar, FVert& V) { return Ar << AR_INDEX(V.PointIndex) << AR_INDEX(V.SideLink); }
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FVert, ARCHIVE_MIN_SIZE_FVert)

/*-----------------------------------------------------------------------------
    FLeaf: a BSP leaf. Three compact indices, then a 64-bit mask.
-----------------------------------------------------------------------------*/

struct FLeaf
{
	// The leaf's zone number.
	INT Zone;
	// Start of the leaf's run of light actors, or -1.
	INT LightList;
	// A second run start of the same form.
	INT SecondList;
	QWORD Mask;

	friend FArchive& operator<<(FArchive& Ar, FLeaf& L)
	{
		return Ar << AR_INDEX(L.Zone) << AR_INDEX(L.LightList) << AR_INDEX(L.SecondList) << L.Mask;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FLeaf, ARCHIVE_MIN_SIZE_FLeaf)

/*-----------------------------------------------------------------------------
    FBspVertex: a vertex of a BSP render section.

    Stored: Position, U, V, LightU, LightV, then Normal from version
    109 on (28 bytes before, 40 from then). Older data loads a zero normal.
-----------------------------------------------------------------------------*/

struct FBspVertex
{
	FVector Position;
	FVector Normal;
	FLOAT U, V;
	FLOAT LightU, LightV;

	friend FArchive& operator<<(FArchive& Ar, FBspVertex& V);
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FBspVertex, ARCHIVE_SIZE_FBspVertexOld)
static_assert(sizeof(FBspVertex) == ARCHIVE_SIZE_FBspVertex, "a BSP vertex is its stream's 40 bytes");

/*-----------------------------------------------------------------------------
    FBspVertexStream: the vertices of BSP geometry, a render resource.

    Built with no vertices, a fresh vertex-stream cache id and revision 0.
    Stored: Vertices, Revision (never the cache id). 40 bytes a vertex:
    position, normal, texture and light-map coordinates.
-----------------------------------------------------------------------------*/

struct FBspVertexStream : public FVertexStream
{
	TArray<FBspVertex> Vertices;
	QWORD CacheId;
	INT Revision;

	FBspVertexStream() : Vertices(), CacheId(MakeCacheID(CID_VertexStream)), Revision(0) {}
	FBspVertexStream(const FBspVertexStream& Other) = default;
	FBspVertexStream& operator=(const FBspVertexStream& Other) = default;
	virtual ~FBspVertexStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return ARCHIVE_SIZE_FBspVertex; }
	INT GetSize() override { return Vertices.Num() * ARCHIVE_SIZE_FBspVertex; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	// The address of vertex FirstVertex (null past the end).
	void GetRawStreamData(void** Dest, INT FirstVertex) override;

	friend FArchive& operator<<(FArchive& Ar, FBspVertexStream& S);
};
ZR_DECLARE_RELOCATABLE(FBspVertexStream)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FBspVertexStream, ARCHIVE_MIN_SIZE_FBspVertexStream)

/*-----------------------------------------------------------------------------
    FBspSection: a render section of BSP surfaces that share a material.

    The section begins with its vertex stream, so a pointer to the section
    is a pointer to the stream. Built like a stream, with no nodes, no
    material, no flags and no light-map texture (-1).

    Stored: the stream's Vertices and Revision, Material, NumNodes,
    PolyFlags, LightMapTexture; loading data older than version 107 reads
    the index and sets it to -1.
-----------------------------------------------------------------------------*/

struct FBspSection
{
	FBspVertexStream Stream;
	// How many nodes of the model have their polygons in the section.
	INT NumNodes;
	// The material of the section's surfaces (a UMaterial).
	UObject* Material;
	// The surfaces' polygon flags that sections are split by.
	DWORD PolyFlags;
	// Index into the model's light-map textures, -1 for none.
	INT LightMapTexture;

	FBspSection() : Stream(), NumNodes(0), Material(nullptr), PolyFlags(0), LightMapTexture(INDEX_NONE) {}

	friend FArchive& operator<<(FArchive& Ar, FBspSection& S);
};
ZR_DECLARE_RELOCATABLE(FBspSection)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FBspSection, ARCHIVE_MIN_SIZE_FBspSection)

/*-----------------------------------------------------------------------------
    FLightBitmap: one light's shadow bitmap on a surface.

    Stored: LightActor, Bits (one block), SizeX, SizeY, then Stride from
    version 91, then MinX, MinY, MaxX, MaxY from version 107. OffsetX and
    OffsetY are never stored. Fields the data lacks load as zero.
-----------------------------------------------------------------------------*/

struct FLightBitmap
{
	// The light (an AActor).
	UObject* LightActor;
	// SizeY rows of Stride bytes; bit x of a row is bit (x mod 8) of byte x/8.
	TArray<BYTE> Bits;
	INT SizeX, SizeY;
	// The inclusive texel rectangle inside the light map.
	INT MinX, MinY, MaxX, MaxY;
	// Position in the light-map batcher's area.
	INT OffsetX, OffsetY;
	// Bytes per row of Bits.
	INT Stride;

	FLightBitmap()
	    : LightActor(nullptr), Bits(), SizeX(0), SizeY(0), MinX(0), MinY(0), MaxX(0), MaxY(0), OffsetX(0), OffsetY(0),
	      Stride(0)
	{
	}

	friend FArchive& operator<<(FArchive& Ar, FLightBitmap& B);
};
ZR_DECLARE_RELOCATABLE(FLightBitmap)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FLightBitmap, ARCHIVE_MIN_SIZE_FLightBitmap)

/*-----------------------------------------------------------------------------
    FStaticLightMapTexture: the precomputed texels of a light-map page.

    Two mip levels of texel data, each loaded on demand. A texture render
    resource: built with a fresh texture cache id and revision 0. Its
    cache id is never stored; its owner stores the rest.
-----------------------------------------------------------------------------*/

struct FStaticLightMapTexture : public FTexture
{
	TLazyArray<BYTE> Data[2];
	// An ETextureFormat.
	BYTE Format;
	// Size of mip 0.
	INT Width, Height;
	QWORD CacheId;
	INT Revision;
	// Set once a mip of the wrong size has been refused (one warning).
	UBOOL bMipWarned;

	FStaticLightMapTexture()
	    : Data(), Format(0), Width(0), Height(0), CacheId(MakeCacheID(CID_Texture)), Revision(0), bMipWarned(0)
	{
	}
	FStaticLightMapTexture(const FStaticLightMapTexture& Other) = default;
	FStaticLightMapTexture& operator=(const FStaticLightMapTexture& Other) = default;
	virtual ~FStaticLightMapTexture() = default;

	// The device's view: its own id, two mips of its format, wrapped.
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return Width; }
	INT GetHeight() override { return Height; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 2; }
	INT GetFormat() override { return Format; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	UObject* GetUTexture() override { return nullptr; }
	// Mip 0 or 1's texels, loaded on demand; null for any other mip and for
	// a mip that does not hold exactly its size's bytes (one warning).
	void* GetRawTextureData(INT MipIndex) override;
	// Copies a mip's texels row by row when DestFormat is its format and
	// the mip holds its size's bytes.
	void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL Flag) override;
	void UnloadRawTextureData(INT MipIndex) override;
	// Whether mip 0 or 1 (loaded here) holds exactly the bytes its format
	// and size give.
	UBOOL MipHoldsItsSize(INT MipIndex);

private:
	// MipHoldsItsSize, with the one warning when it does not.
	UBOOL CheckMip(INT MipIndex);
};

// Whether a page's precomputed texels may stand in for it: a 512 x 512
// page of RGBA8 or a block format, each of its two mips (loaded here)
// exactly that format's byte count at its size. Every generated page
// stores an empty one.
UBOOL appIsUsableStaticLightMap(FStaticLightMapTexture& Static);

/*-----------------------------------------------------------------------------
    FLightMapTexture: a composite texture holding a model's light maps.

    Stored: Level, LightMaps, CacheId, Revision, then from version 116 the
    static texture's two mip arrays (lazy form), Format, Width, Height and
    Revision. The composite's own CacheId is stored; loading reads it and
    takes a fresh id instead (the stored one was drawn from the writing
    process's counter and may name another resource here). The static
    texture's id is never stored. Older data leaves the mip arrays empty
    and unattached.

    The lazy mip arrays register with the archive that loads them by
    address: an attached element must not move until its data is loaded or
    the archive is gone.
-----------------------------------------------------------------------------*/

struct FLightMapTexture : public FCompositeTexture
{
	// The level (a ULevel).
	UObject* Level;
	// The light maps that are this texture's children.
	TArray<INT> LightMaps;
	FStaticLightMapTexture StaticTexture;
	QWORD CacheId;
	INT Revision;

	FLightMapTexture() : Level(nullptr), LightMaps(), StaticTexture(), CacheId(MakeCacheID(CID_Texture)), Revision(0) {}
	FLightMapTexture(const FLightMapTexture& Other) = default;
	FLightMapTexture& operator=(const FLightMapTexture& Other) = default;
	virtual ~FLightMapTexture() = default;

	// The device's view: a 512 x 512 page of RGBA8, one mip, wrapped.
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return LIGHTMAP_TEXTURE_WIDTH; }
	INT GetHeight() override { return LIGHTMAP_TEXTURE_WIDTH; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override;
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	INT GetNumChildren() override { return LightMaps.Num(); }
	// Child i's light map at its place in the page (null when the level's
	// model has no such light map).
	FTexture* GetChild(INT ChildIndex, INT* OutChildX, INT* OutChildY) override;

	friend FArchive& operator<<(FArchive& Ar, FLightMapTexture& T);
};
ZR_DECLARE_RELOCATABLE(FLightMapTexture)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FLightMapTexture, ARCHIVE_MIN_SIZE_FLightMapTexture)

/*-----------------------------------------------------------------------------
    Convex volumes.
-----------------------------------------------------------------------------*/

// One face: its plane (the inside is behind it) and its polygon in local
// space.
struct FConvexVolumeFace
{
	FPlane Plane;
	TArray<FVector> Vertices;

	friend FArchive& operator<<(FArchive& Ar, FConvexVolumeFace& F) { return Ar << F.Plane << F.Vertices; }
};
ZR_DECLARE_RELOCATABLE(FConvexVolumeFace)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FConvexVolumeFace, ARCHIVE_MIN_SIZE_FConvexVolumeFace)

// One edge: four 32-bit values, stored in order.
struct FConvexVolumeEdge
{
	INT Values[4];

	friend FArchive& operator<<(FArchive& Ar, FConvexVolumeEdge& E)
	{
		return Ar << E.Values[0] << E.Values[1] << E.Values[2] << E.Values[3];
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FConvexVolumeEdge, ARCHIVE_SIZE_FConvexVolumeEdge)
