// Stored records of terrain sectors and decoration layers.
//
// Stored field by field as the skeletal records are (ZrSkeletalRecords.h).
// Colours are stored R, G, B, A as in a colour array. The terrain code adds
// behaviour to these same types.
#pragma once

#include "Core.h"
#include "ZrRenderResource.h"

class UObject;

// Bytes of the fixed-size stored forms.
enum
{
	ARCHIVE_SIZE_FTerrainVertex = 36,
	ARCHIVE_SIZE_FTerrainNormalPair = 24,
	ARCHIVE_SIZE_FSelectedTerrainVertex = 20,
	ARCHIVE_SIZE_FDecoInfo = 56,
};

// Vertex of a terrain sector's vertex stream.
struct FTerrainVertex
{
	FVector Position;
	FVector Normal;
	FColor Color = FColor(0, 0, 0, 0);
	FLOAT U = 0.f;
	FLOAT V = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FTerrainVertex& V)
	{
		return Ar << V.Position << V.Normal << V.Color << V.U << V.V;
	}
};
static_assert(6 * sizeof(FLOAT) + ARCHIVE_SIZE_FColor + 2 * sizeof(FLOAT) == ARCHIVE_SIZE_FTerrainVertex);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FTerrainVertex, ARCHIVE_SIZE_FTerrainVertex)

// Vertex stream shared by sectors: position, normal, colour and heightmap
// coordinates, 36 bytes a vertex. Stored: Vertices, Revision; the cache id
// is never stored, so a loaded stream keeps the fresh id it was built with.
struct FTerrainVertexStream : public FVertexStream
{
	TArray<FTerrainVertex> Vertices;
	QWORD CacheId;
	INT Revision = 0;

	FTerrainVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	FTerrainVertexStream(const FTerrainVertexStream& Other) = default;
	FTerrainVertexStream& operator=(const FTerrainVertexStream& Other) = default;
	virtual ~FTerrainVertexStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return ARCHIVE_SIZE_FTerrainVertex; }
	INT GetSize() override { return Vertices.Num() * ARCHIVE_SIZE_FTerrainVertex; }
	// Position, normal, diffuse colour, first UV set; returns 4.
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	// The address of vertex FirstVertex (null past the end).
	void GetRawStreamData(void** Dest, INT FirstVertex) override;

	friend FArchive& operator<<(FArchive& Ar, FTerrainVertexStream& S) { return Ar << S.Vertices << S.Revision; }
};
ZR_DECLARE_RELOCATABLE(FTerrainVertexStream)

// A light that affects a sector: the light actor (held as its object) and
// one visibility bit per sector vertex.
struct FTerrainSectorLightInfo
{
	UObject* LightActor = nullptr;
	TArray<BYTE> VisibilityBits;

	friend FArchive& operator<<(FArchive& Ar, FTerrainSectorLightInfo& L)
	{
		return Ar << L.LightActor << L.VisibilityBits;
	}
};
ZR_DECLARE_RELOCATABLE(FTerrainSectorLightInfo)

struct FTerrainNormalPair
{
	FVector Normal1;
	FVector Normal2;

	friend FArchive& operator<<(FArchive& Ar, FTerrainNormalPair& P) { return Ar << P.Normal1 << P.Normal2; }
};
static_assert(6 * sizeof(FLOAT) == ARCHIVE_SIZE_FTerrainNormalPair);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FTerrainNormalPair, ARCHIVE_SIZE_FTerrainNormalPair)

// Vertex chosen by the editing tools. Stored X, Y, Weight, OldHeight, Delta.
struct FSelectedTerrainVertex
{
	INT X = 0;
	INT Y = 0;
	INT OldHeight = 0;
	FLOAT Weight = 0.f;
	FLOAT Delta = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FSelectedTerrainVertex& V)
	{
		return Ar << V.X << V.Y << V.Weight << V.OldHeight << V.Delta;
	}
};
static_assert(3 * sizeof(INT) + 2 * sizeof(FLOAT) == ARCHIVE_SIZE_FSelectedTerrainVertex);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FSelectedTerrainVertex, ARCHIVE_SIZE_FSelectedTerrainVertex)

// A set of layers drawn together. CombinedWeightMap is a texture, held as
// its object.
struct FTerrainRenderCombination
{
	TArray<INT> Layers;
	BYTE RenderMethod = 0;
	UObject* CombinedWeightMap = nullptr;

	friend FArchive& operator<<(FArchive& Ar, FTerrainRenderCombination& C)
	{
		return Ar << C.Layers << C.RenderMethod << C.CombinedWeightMap;
	}
};
ZR_DECLARE_RELOCATABLE(FTerrainRenderCombination)

// One placed decoration (56 bytes stored). The three floats after Scale
// are per-frame drawing state, stored like a vector. The sort key the
// draw uses is 64 bits: the index in the low half, the last truncated
// distance above it, so that far decorations and large sectors keep their
// order. The file keeps the 32-bit key of the stored form: the low 16 bits
// of the index, and of the distance above them. A sector's decorations are
// made again whenever it is built (after every load too), so nothing reads
// the narrower key back for long.
struct FDecoInfo
{
	FVector Location;
	FRotator Rotation;
	FVector Scale;
	FLOAT FrameFade = 0.f;
	FLOAT Distance = 0.f;
	FLOAT Reserved = 0.f;
	FColor Color = FColor(0, 0, 0, 0);
	SQWORD SortKey = 0;

	// The stored 32-bit key of a sort key, and back.
	static DWORD StoredKeyOf(SQWORD Key) { return (QWORD(Key) & 0xFFFFu) | ((QWORD(Key) >> 32 & 0xFFFFu) << 16); }
	static SQWORD SortKeyOf(DWORD Stored) { return SQWORD(QWORD(Stored >> 16) << 32 | (Stored & 0xFFFFu)); }

	friend FArchive& operator<<(FArchive& Ar, FDecoInfo& D)
	{
		Ar << D.Location << D.Rotation.Pitch << D.Rotation.Yaw << D.Rotation.Roll << D.Scale;
		Ar << D.FrameFade << D.Distance << D.Reserved << D.Color;
		DWORD Stored = StoredKeyOf(D.SortKey);
		Ar << Stored;
		if (Ar.IsLoading())
			D.SortKey = SortKeyOf(Stored);
		return Ar;
	}
};
static_assert(12 * sizeof(FLOAT) + ARCHIVE_SIZE_FColor + sizeof(DWORD) == ARCHIVE_SIZE_FDecoInfo);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FDecoInfo, ARCHIVE_SIZE_FDecoInfo)

// The decorations of one layer over one sector.
struct FDecoSectorInfo
{
	TArray<FDecoInfo> Decorations;
	FVector Location;
	FLOAT Radius = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FDecoSectorInfo& S) { return Ar << S.Decorations << S.Location << S.Radius; }
};
ZR_DECLARE_RELOCATABLE(FDecoSectorInfo)

// One decoration layer: stored as its sector array alone.
struct FDecorationLayerData
{
	TArray<FDecoSectorInfo> Sectors;

	friend FArchive& operator<<(FArchive& Ar, FDecorationLayerData& L) { return Ar << L.Sectors; }
};
ZR_DECLARE_RELOCATABLE(FDecorationLayerData)

// A render pass of a sector, seen only by archives that neither load nor
// save. Reserved is not stored.
struct FTerrainSectorRenderPass
{
	INT Reserved = 0;
	INT RenderCombinationNum = -1;
	TArray<_WORD> Indices;
	INT NumTriangles = 0;
	INT NumIndices = 0;
	DWORD MinIndex = 0;
	DWORD MaxIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FTerrainSectorRenderPass& P)
	{
		return Ar << P.RenderCombinationNum << P.Indices << P.NumTriangles << P.NumIndices << P.MinIndex << P.MaxIndex;
	}
};
ZR_DECLARE_RELOCATABLE(FTerrainSectorRenderPass)
