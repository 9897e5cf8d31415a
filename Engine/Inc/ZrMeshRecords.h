// Stored records of vertex-animated meshes, static meshes, their collision
// data and the rigid-body collision shapes of static meshes.
//
// Stored field by field as the skeletal records are (ZrSkeletalRecords.h);
// fields that are not stored start at zero or at the default given. The mesh
// code adds behaviour to these same types.
#pragma once

#include "Core.h"
#include "ZrRenderResource.h"
#include "ZrSkeletalRecords.h"

class UObject;
class UMaterial;
struct FkDOPLineCollisionCheck;
struct FkDOPBoxCollisionCheck;
struct FkDOPPointCollisionCheck;

// Bytes of the fixed-size stored forms.
enum
{
	ARCHIVE_SIZE_FLODMeshSection = 18,
	ARCHIVE_SIZE_FMeshVert = 4,
	ARCHIVE_SIZE_FMeshTri = 38,
	ARCHIVE_SIZE_FMeshMaterial = 8,
	ARCHIVE_SIZE_FStaticMeshUV = 8,
	ARCHIVE_SIZE_FkDOPNode = 32,
	ARCHIVE_SIZE_FkDOPCollisionTriangle = 8,
	ARCHIVE_SIZE_FMatrix = 64,
	ARCHIVE_SIZE_FKSphereElem = 68,
	ARCHIVE_SIZE_FKBoxElem = 76,
	ARCHIVE_SIZE_FKCylinderElem = 72,
	// The fewest bytes of the records with compact indices (each index at
	// least one byte).
	ARCHIVE_MIN_SIZE_FStaticMeshCollisionTriangle = 68,
	ARCHIVE_MIN_SIZE_FStaticMeshCollisionNode = 29,
};

// The matrix's sixteen floats in memory order.
inline FArchive& operator<<(FArchive& Ar, FMatrix& M)
{
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			Ar << M.M[i][j];
	return Ar;
}
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMatrix, ARCHIVE_SIZE_FMatrix)

/*-----------------------------------------------------------------------------
    Level-of-detail mesh records.
-----------------------------------------------------------------------------*/

// A vertex stream of FAnimMeshVertex (a fresh vertex-stream cache id when
// built, revision 0): position, normal and one texture coordinate, 32 bytes
// a vertex. In partial mode the device sees only the first PartialSize
// vertices.
struct FAnimMeshVertexStream : public FVertexStream
{
	TArray<FAnimMeshVertex> Vertices;
	QWORD CacheId;
	INT Revision = 0;
	INT bPartial = 0;
	INT PartialSize = 0;

	FAnimMeshVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	FAnimMeshVertexStream(const FAnimMeshVertexStream&) = default;
	FAnimMeshVertexStream& operator=(const FAnimMeshVertexStream&) = default;
	virtual ~FAnimMeshVertexStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return 32; }
	INT GetSize() override { return GetPartialSize() * 32; }
	INT GetComponents(FVertexComponent* Components) override
	{
		Components[0] = FVertexComponent(CT_Float3, FVF_Position);
		Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
		Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
		return 3;
	}
	void GetStreamData(void* Dest) override
	{
		if (const INT N = GetPartialSize())
			appMemcpy(Dest, &Vertices(0), N * 32);
	}
	void GetRawStreamData(void** Dest, INT FirstVertex) override { *Dest = Vertices.GetData() + FirstVertex; }

	INT GetPartialSize() const { return bPartial && PartialSize < Vertices.Num() ? PartialSize : Vertices.Num(); }
	void SetPartialSize(INT Size)
	{
		bPartial = Size >= 0;
		PartialSize = Size < 0 ? 0 : Size < Vertices.Num() ? Size : Vertices.Num();
	}
};
static_assert(sizeof(FAnimMeshVertex) == 32, "render vertices are 32 bytes");
ZR_DECLARE_RELOCATABLE(FAnimMeshVertexStream)

// Draw section of a level-of-detail mesh. A package file holds the nine
// 16-bit values alone (18 bytes); archives that are not persistent also see
// the stream's vertices and revision and the index buffer.
struct FLODMeshSection
{
	_WORD MaterialIndex = 0;
	_WORD FirstIndex = 0;
	_WORD MinIndex = 0;
	_WORD MaxIndex = 0;
	_WORD Reserved[3] = {};
	_WORD FirstFace = 0;
	_WORD NumFaces = 0;
	FAnimMeshVertexStream SectionStream;
	FRawIndexBuffer SectionIndexBuffer;

	friend FArchive& operator<<(FArchive& Ar, FLODMeshSection& S)
	{
		guard(FLODMeshSection <<);
		Ar << S.MaterialIndex << S.FirstIndex << S.MinIndex << S.MaxIndex;
		Ar << S.Reserved[0] << S.Reserved[1] << S.Reserved[2] << S.FirstFace << S.NumFaces;
		if (!Ar.IsPersistent())
			Ar << S.SectionStream.Vertices << S.SectionStream.Revision << S.SectionIndexBuffer;
		return Ar;
		unguard;
	}
};
ZR_DECLARE_RELOCATABLE(FLODMeshSection)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FLODMeshSection, ARCHIVE_SIZE_FLODMeshSection)

// Packed vertex position: signed X (11 bits), Y (11 bits), Z (10 bits).
// Stored as one 32-bit value, X in bits 0-10, Y in 11-21, Z in 22-31, each
// two's complement in its width; built arithmetically, so independent of
// the bit-field layout. Loading sign-extends each field.
struct FMeshVert
{
	INT X : 11 = 0;
	INT Y : 11 = 0;
	INT Z : 10 = 0;

	FMeshVert() = default;
	FMeshVert(INT InX, INT InY, INT InZ) { Unpack(PackComponents(InX, InY, InZ)); }

	static DWORD PackComponents(INT InX, INT InY, INT InZ)
	{
		return (DWORD(InX) & 0x7FF) | ((DWORD(InY) & 0x7FF) << 11) | ((DWORD(InZ) & 0x3FF) << 22);
	}
	// The value of the low Bits bits of V as a two's-complement number.
	static INT SignExtend(DWORD V, INT Bits)
	{
		const DWORD Sign = 1u << (Bits - 1);
		const DWORD Field = V & ((Sign << 1) - 1);
		return INT(Field ^ Sign) - INT(Sign);
	}
	DWORD Pack() const { return PackComponents(X, Y, Z); }
	void Unpack(DWORD V)
	{
		X = SignExtend(V, 11);
		Y = SignExtend(V >> 11, 11);
		Z = SignExtend(V >> 22, 10);
	}

	friend FArchive& operator<<(FArchive& Ar, FMeshVert& MV)
	{
		DWORD V = MV.Pack();
		Ar << V;
		if (Ar.IsLoading())
			MV.Unpack(V);
		return Ar;
	}
};
static_assert(sizeof(FMeshVert) == ARCHIVE_SIZE_FMeshVert, "a packed vertex is one 32-bit word");
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMeshVert, ARCHIVE_SIZE_FMeshVert)

// Triangle of the older level-of-detail mesh layout.
struct FMeshTri
{
	_WORD iVertex[3] = {};
	FLOAT Tex[6] = {};
	DWORD PolyFlags = 0;
	INT TextureIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FMeshTri& T)
	{
		Ar << T.iVertex[0] << T.iVertex[1] << T.iVertex[2];
		for (FLOAT& F : T.Tex)
			Ar << F;
		return Ar << T.PolyFlags << T.TextureIndex;
	}
};
static_assert(sizeof(FMeshTri::iVertex) + sizeof(FMeshTri::Tex) + sizeof(DWORD) + sizeof(INT) == ARCHIVE_SIZE_FMeshTri);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMeshTri, ARCHIVE_SIZE_FMeshTri)

struct FMeshMaterial
{
	DWORD PolyFlags = 0;
	INT TextureIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FMeshMaterial& M) { return Ar << M.PolyFlags << M.TextureIndex; }
};
static_assert(sizeof(DWORD) + sizeof(INT) == ARCHIVE_SIZE_FMeshMaterial);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMeshMaterial, ARCHIVE_SIZE_FMeshMaterial)

/*-----------------------------------------------------------------------------
    Static mesh records.
-----------------------------------------------------------------------------*/

struct FStaticMeshUV
{
	FLOAT U = 0.f;
	FLOAT V = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FStaticMeshUV& UV) { return Ar << UV.U << UV.V; }
};
static_assert(2 * sizeof(FLOAT) == ARCHIVE_SIZE_FStaticMeshUV);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FStaticMeshUV, ARCHIVE_SIZE_FStaticMeshUV)

// One texture-coordinate channel of a static mesh (a vertex stream: two
// floats as texture coordinate set UVChannel, stride 8).
// Stored: UVs, UVChannel, Revision; the cache id never.
struct FStaticMeshUVStream : public FVertexStream
{
	TArray<FStaticMeshUV> UVs;
	INT UVChannel = 0;
	QWORD CacheId;
	INT Revision = 0;

	FStaticMeshUVStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	FStaticMeshUVStream(const FStaticMeshUVStream&) = default;
	FStaticMeshUVStream& operator=(const FStaticMeshUVStream&) = default;
	virtual ~FStaticMeshUVStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return INT(sizeof(FStaticMeshUV)); }
	INT GetSize() override { return UVs.Num() * INT(sizeof(FStaticMeshUV)); }
	INT GetComponents(FVertexComponent* Components) override
	{
		Components[0] = FVertexComponent(CT_Float2, FVF_TexCoord0 + UVChannel);
		return 1;
	}
	void GetStreamData(void* Dest) override
	{
		if (UVs.Num())
			appMemcpy(Dest, UVs.GetData(), SIZE_T(UVs.Num()) * sizeof(FStaticMeshUV));
	}
	void GetRawStreamData(void** Dest, INT FirstVertex) override
	{
		*Dest = UVs.IsValidIndex(FirstVertex) ? &UVs(FirstVertex) : nullptr;
	}

	friend FArchive& operator<<(FArchive& Ar, FStaticMeshUVStream& S) { return Ar << S.UVs << S.UVChannel << S.Revision; }
};
ZR_DECLARE_RELOCATABLE(FStaticMeshUVStream)

// A light that affects a static-mesh actor. LightActor is an actor
// reference, held as its object.
struct FStaticMeshLightInfo
{
	UObject* LightActor = nullptr;
	TArray<BYTE> VisibilityBits;
	INT Applied = 0;

	friend FArchive& operator<<(FArchive& Ar, FStaticMeshLightInfo& L)
	{
		return Ar << L.LightActor << L.VisibilityBits << L.Applied;
	}
};
ZR_DECLARE_RELOCATABLE(FStaticMeshLightInfo)

// Source triangle of a static mesh. Its stored form (which depends on the
// package version) belongs to the static mesh; a lazy array of them steps
// over LAZY_STORED_SIZE_FStaticMeshTriangle bytes per triangle in the old
// form.
struct FStaticMeshTriangle
{
	FVector Vertices[3];
	FStaticMeshUV UVs[3][8];
	FColor Colors[3] = {};
	INT MaterialIndex = 0;
	DWORD SmoothingMask = 0;
	INT NumUVs = 0;
	UObject* LegacyMaterial = nullptr;
	DWORD LegacyPolyFlags = 0;
};

// A welded render vertex of a static mesh: its position, then its normal.
// (The stored form depends on the package version and belongs to the
// static mesh.)
struct FStaticMeshVertex
{
	FVector Position;
	FVector Normal;
};

// A material slot of a static mesh. BuiltEnableCollision is the value the
// collision data was last built with.
struct FStaticMeshMaterial
{
	UMaterial* Material = nullptr;
	UBOOL EnableCollision = 1;
	UBOOL BuiltEnableCollision = 1;
};

/*-----------------------------------------------------------------------------
    Static mesh collision records.
-----------------------------------------------------------------------------*/

// Node of a kDOP collision tree. Stored (32 bytes): BoundMin, BoundMax,
// IsLeaf, then the two 16-bit fields. A new node has empty bounds (minimum
// at the largest finite float, maximum at its negative) and both 16-bit
// fields 0xFFFF.
struct FkDOPNode
{
	UBOOL IsLeaf = 0;
	FLOAT BoundMin[3] = {MAX_FLT_FINITE, MAX_FLT_FINITE, MAX_FLT_FINITE};
	FLOAT BoundMax[3] = {-MAX_FLT_FINITE, -MAX_FLT_FINITE, -MAX_FLT_FINITE};
	// Leaf: its triangle count; inner node: its first child.
	_WORD CountOrFirstChild = 0xFFFF;
	// Leaf: its first triangle; inner node: its second child.
	_WORD StartOrSecondChild = 0xFFFF;

	static constexpr FLOAT MAX_FLT_FINITE = 3.4028235e38f;

	// One triangle against a kDOP tree check (ZrKDop.h), given the three
	// vertex positions and the material slot: 1 when it is the best hit so
	// far (the check record updated), else 0.
	static INT LineCheckTriangle(FkDOPLineCollisionCheck& Check, const FVector& V1, const FVector& V2,
	                             const FVector& V3, INT MaterialIndex);
	static INT BoxCheckTriangle(FkDOPBoxCollisionCheck& Check, const FVector& V1, const FVector& V2,
	                            const FVector& V3, INT MaterialIndex);
	static INT PointCheckTriangle(FkDOPPointCollisionCheck& Check, const FVector& V1, const FVector& V2,
	                              const FVector& V3, INT MaterialIndex);

	friend FArchive& operator<<(FArchive& Ar, FkDOPNode& N)
	{
		for (FLOAT& F : N.BoundMin)
			Ar << F;
		for (FLOAT& F : N.BoundMax)
			Ar << F;
		return Ar << N.IsLeaf << N.CountOrFirstChild << N.StartOrSecondChild;
	}
};
static_assert(6 * sizeof(FLOAT) + sizeof(UBOOL) + 2 * sizeof(_WORD) == ARCHIVE_SIZE_FkDOPNode);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FkDOPNode, ARCHIVE_SIZE_FkDOPNode)

struct FkDOPCollisionTriangle
{
	_WORD Vertex1 = 0;
	_WORD Vertex2 = 0;
	_WORD Vertex3 = 0;
	_WORD MaterialIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FkDOPCollisionTriangle& T)
	{
		return Ar << T.Vertex1 << T.Vertex2 << T.Vertex3 << T.MaterialIndex;
	}
};
static_assert(4 * sizeof(_WORD) == ARCHIVE_SIZE_FkDOPCollisionTriangle);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FkDOPCollisionTriangle, ARCHIVE_SIZE_FkDOPCollisionTriangle)

// Older collision triangle: sixteen floats, then four indices as compact
// indices; Reserved is not stored.
struct FStaticMeshCollisionTriangle
{
	FLOAT Values[16] = {};
	INT Indices[4] = {};
	INT Reserved = 0;

	friend FArchive& operator<<(FArchive& Ar, FStaticMeshCollisionTriangle& T)
	{
		for (FLOAT& F : T.Values)
			Ar << F;
		for (INT& I : T.Indices)
			Ar << AR_INDEX(I);
		return Ar;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FStaticMeshCollisionTriangle, ARCHIVE_MIN_SIZE_FStaticMeshCollisionTriangle)

// Older collision node: four compact indices, six floats, a byte.
struct FStaticMeshCollisionNode
{
	INT Indices[4] = {};
	FLOAT Bounds[6] = {};
	BYTE Flag = 0;

	friend FArchive& operator<<(FArchive& Ar, FStaticMeshCollisionNode& N)
	{
		for (INT& I : N.Indices)
			Ar << AR_INDEX(I);
		for (FLOAT& F : N.Bounds)
			Ar << F;
		return Ar << N.Flag;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FStaticMeshCollisionNode, ARCHIVE_MIN_SIZE_FStaticMeshCollisionNode)

/*-----------------------------------------------------------------------------
    Rigid-body collision shapes: a transform (sixteen floats in memory
    order), then the shape's own values.
-----------------------------------------------------------------------------*/

struct FKSphereElem
{
	FMatrix TM;
	FLOAT Radius = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FKSphereElem& E) { return Ar << E.TM << E.Radius; }
};
static_assert(ARCHIVE_SIZE_FMatrix + sizeof(FLOAT) == ARCHIVE_SIZE_FKSphereElem);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FKSphereElem, ARCHIVE_SIZE_FKSphereElem)

struct FKBoxElem
{
	FMatrix TM;
	FLOAT X = 0.f;
	FLOAT Y = 0.f;
	FLOAT Z = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FKBoxElem& E) { return Ar << E.TM << E.X << E.Y << E.Z; }
};
static_assert(ARCHIVE_SIZE_FMatrix + 3 * sizeof(FLOAT) == ARCHIVE_SIZE_FKBoxElem);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FKBoxElem, ARCHIVE_SIZE_FKBoxElem)

struct FKCylinderElem
{
	FMatrix TM;
	FLOAT Radius = 0.f;
	FLOAT Height = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FKCylinderElem& E) { return Ar << E.TM << E.Radius << E.Height; }
};
static_assert(ARCHIVE_SIZE_FMatrix + 2 * sizeof(FLOAT) == ARCHIVE_SIZE_FKCylinderElem);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FKCylinderElem, ARCHIVE_SIZE_FKCylinderElem)

// Convex shape: the transform and its vertices; PlaneData is not stored.
struct FKConvexElem
{
	FMatrix TM;
	TArray<FVector> VertexData;
	TArray<FPlane> PlaneData;

	friend FArchive& operator<<(FArchive& Ar, FKConvexElem& E) { return Ar << E.TM << E.VertexData; }
};
ZR_DECLARE_RELOCATABLE(FKConvexElem)
