// Stored records of skeletal meshes, their level-of-detail models, mesh
// instances and animations.
//
// Each record is stored field by field (integers and floats little-endian,
// names through the archive's name operator, object references through its
// object operator, arrays as a compact count and their elements). Fields a
// record does not store, and fields an older package version lacks, start at
// zero (or the default given below) and are never left undefined. The
// skeletal-mesh code adds behaviour to these same types.
#pragma once

#include "Core.h"
#include "ZrRenderResource.h"

class UObject;

// Package versions from which fields are stored.
enum
{
	// FMeshAnimNotify::NotifyObject.
	VER_MESH_ANIM_NOTIFY_OBJECT = 112,
	// The bone collision shapes' BlockFlag.
	VER_BONE_COLLISION_BLOCK_FLAG = 124,
	// The bone collision shapes' BlockZeroExtent and BlockNonZeroExtent.
	VER_BONE_COLLISION_BLOCK_EXTENT = 125,
};

// Bytes of the fixed-size stored forms (names excluded: a name is a compact
// index whose size depends on the archive).
enum
{
	ARCHIVE_SIZE_FMeshNorm = 4,
	ARCHIVE_SIZE_FMeshBoneAfterName = 56,
	ARCHIVE_SIZE_VBoneInfluence = 4,
	ARCHIVE_SIZE_VertInfIndex = 16,
	ARCHIVE_SIZE_FVertInfluence = 8,
	ARCHIVE_SIZE_FMeshWedge = 10,
	ARCHIVE_SIZE_VTriangle = 12,
	ARCHIVE_SIZE_FMeshFace = 8,
	ARCHIVE_SIZE_FAnimMeshVertex = 32,
	ARCHIVE_SIZE_FSkinPoint = 16,
	ARCHIVE_SIZE_FSkelMeshSection = 18,
	ARCHIVE_SIZE_FSkinVertex = 64,
};

/*-----------------------------------------------------------------------------
    FMeshNorm: a packed normal, three unsigned 10-bit components.

    Stored as one 32-bit value: X in bits 0-9, Y in 10-19, Z in 20-29, bits
    30 and 31 written as 0. The stored value is built arithmetically, so it
    does not depend on how the compiler lays the bit-fields out. Loading sets
    the three components and leaves the two spare bits as they were.
-----------------------------------------------------------------------------*/

struct FMeshNorm
{
	BITFIELD X : 10 = 0;
	BITFIELD Y : 10 = 0;
	BITFIELD Z : 10 = 0;
	BITFIELD Spare : 2 = 0;

	FMeshNorm() = default;
	FMeshNorm(DWORD InX, DWORD InY, DWORD InZ) : X(InX & 0x3FF), Y(InY & 0x3FF), Z(InZ & 0x3FF) {}

	// The stored 32-bit form.
	DWORD Pack() const { return DWORD(X) | (DWORD(Y) << 10) | (DWORD(Z) << 20); }
	void Unpack(DWORD V)
	{
		X = V & 0x3FF;
		Y = (V >> 10) & 0x3FF;
		Z = (V >> 20) & 0x3FF;
	}

	friend FArchive& operator<<(FArchive& Ar, FMeshNorm& N)
	{
		DWORD V = N.Pack();
		Ar << V;
		if (Ar.IsLoading())
			N.Unpack(V);
		return Ar;
	}
};
static_assert(sizeof(FMeshNorm) == ARCHIVE_SIZE_FMeshNorm, "a packed normal is one 32-bit word");
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMeshNorm, ARCHIVE_SIZE_FMeshNorm)

/*-----------------------------------------------------------------------------
    Skeletons.
-----------------------------------------------------------------------------*/

// Bone of a skeletal mesh's reference skeleton. Stored: Name, Flags, the
// eleven pose floats, then ChildCount before ParentIndex (the reverse of
// memory); Reserved is not stored.
struct FMeshBone
{
	FName Name;
	DWORD Flags = 0;
	// The bone's pose relative to its parent: eleven floats.
	FQuat Orientation{0.f, 0.f, 0.f, 0.f};
	FVector Position;
	FLOAT Length = 0.f;
	FLOAT XSize = 0.f;
	FLOAT YSize = 0.f;
	FLOAT ZSize = 0.f;
	INT ParentIndex = 0;
	INT ChildCount = 0;
	INT Reserved = 0;

	friend FArchive& operator<<(FArchive& Ar, FMeshBone& B)
	{
		Ar << B.Name << B.Flags;
		Ar << B.Orientation << B.Position << B.Length << B.XSize << B.YSize << B.ZSize;
		return Ar << B.ChildCount << B.ParentIndex;
	}
};
static_assert(sizeof(DWORD) + 11 * sizeof(FLOAT) + 2 * sizeof(INT) == ARCHIVE_SIZE_FMeshBoneAfterName);

// Bone of an animation's skeleton.
struct FNamedBone
{
	FName Name;
	DWORD Flags = 0;
	INT ParentIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FNamedBone& B) { return Ar << B.Name << B.Flags << B.ParentIndex; }
};

/*-----------------------------------------------------------------------------
    Animation keys.
-----------------------------------------------------------------------------*/

// The keys of one animated bone.
struct AnalogTrack
{
	DWORD Flags = 0;
	TArray<FQuat> KeyRotations;
	TArray<FVector> KeyPositions;
	TArray<FLOAT> KeyTimes;

	friend FArchive& operator<<(FArchive& Ar, AnalogTrack& T)
	{
		return Ar << T.Flags << T.KeyRotations << T.KeyPositions << T.KeyTimes;
	}
};
ZR_DECLARE_RELOCATABLE(AnalogTrack)

// The compressed keys of one animation sequence. The root track's fields
// are stored in place, not as an array element.
struct MotionChunk
{
	FVector RootSpeed;
	FLOAT TrackTime = 0.f;
	INT StartBone = 0;
	DWORD Flags = 0;
	TArray<INT> BoneIndices;
	TArray<AnalogTrack> Tracks;
	AnalogTrack RootTrack;

	friend FArchive& operator<<(FArchive& Ar, MotionChunk& C)
	{
		guard(MotionChunk <<);
		Ar << C.RootSpeed << C.TrackTime << C.StartBone << C.Flags << C.BoneIndices << C.Tracks;
		return Ar << C.RootTrack;
		unguard;
	}
};
ZR_DECLARE_RELOCATABLE(MotionChunk)

// Event at a time of an animation sequence. NotifyObject is stored from
// version 112; older data leaves it as it was (null in a new element).
struct FMeshAnimNotify
{
	FLOAT Time = 0.f;
	FName Function;
	UObject* NotifyObject = nullptr;

	friend FArchive& operator<<(FArchive& Ar, FMeshAnimNotify& N)
	{
		Ar << N.Time << N.Function;
		if (Ar.Ver() >= VER_MESH_ANIM_NOTIFY_OBJECT)
			Ar << N.NotifyObject;
		return Ar;
	}
};

/*-----------------------------------------------------------------------------
    Weights and wedges.
-----------------------------------------------------------------------------*/

// Legacy weights grouped by influence count.
struct VWeightIndex
{
	TArray<_WORD> PointIndices;
	INT FirstInfluence = 0;

	friend FArchive& operator<<(FArchive& Ar, VWeightIndex& W) { return Ar << W.PointIndices << W.FirstInfluence; }
};
ZR_DECLARE_RELOCATABLE(VWeightIndex)

struct VBoneInfluence
{
	_WORD BoneWeight = 0;
	_WORD BoneIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, VBoneInfluence& I) { return Ar << I.BoneWeight << I.BoneIndex; }
};
static_assert(2 * sizeof(_WORD) == ARCHIVE_SIZE_VBoneInfluence);
ZR_DECLARE_ARCHIVE_MIN_SIZE(VBoneInfluence, ARCHIVE_SIZE_VBoneInfluence)

struct VertInfIndex
{
	_WORD Values[8] = {};

	friend FArchive& operator<<(FArchive& Ar, VertInfIndex& I)
	{
		for (_WORD& V : I.Values)
			Ar << V;
		return Ar;
	}
};
static_assert(sizeof(VertInfIndex::Values) == ARCHIVE_SIZE_VertInfIndex);
ZR_DECLARE_ARCHIVE_MIN_SIZE(VertInfIndex, ARCHIVE_SIZE_VertInfIndex)

// Skin weight.
struct FVertInfluence
{
	FLOAT Weight = 0.f;
	_WORD VertexIndex = 0;
	_WORD BoneIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FVertInfluence& I)
	{
		return Ar << I.Weight << I.VertexIndex << I.BoneIndex;
	}
};
static_assert(sizeof(FLOAT) + 2 * sizeof(_WORD) == ARCHIVE_SIZE_FVertInfluence);
static_assert(ARCHIVE_SIZE_FVertInfluence == TLazyStoredSize<FVertInfluence>::Value, "the old lazy form steps over the stored size");
ZR_DECLARE_ARCHIVE_MIN_SIZE(FVertInfluence, ARCHIVE_SIZE_FVertInfluence)

// Texture-mapped corner of a face: 10 bytes in a file, 12 in memory.
struct FMeshWedge
{
	_WORD VertexIndex = 0;
	FLOAT U = 0.f;
	FLOAT V = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FMeshWedge& W) { return Ar << W.VertexIndex << W.U << W.V; }
};
static_assert(sizeof(_WORD) + 2 * sizeof(FLOAT) == ARCHIVE_SIZE_FMeshWedge);
static_assert(ARCHIVE_SIZE_FMeshWedge == TLazyStoredSize<FMeshWedge>::Value, "the old lazy form steps over the stored size");
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMeshWedge, ARCHIVE_SIZE_FMeshWedge)

// Source triangle.
struct VTriangle
{
	_WORD WedgeIndex[3] = {};
	BYTE MatIndex = 0;
	BYTE AuxMatIndex = 0;
	DWORD SmoothingGroups = 0;

	friend FArchive& operator<<(FArchive& Ar, VTriangle& T)
	{
		return Ar << T.WedgeIndex[0] << T.WedgeIndex[1] << T.WedgeIndex[2] << T.MatIndex << T.AuxMatIndex
		          << T.SmoothingGroups;
	}
};
static_assert(sizeof(VTriangle::WedgeIndex) + 2 * sizeof(BYTE) + sizeof(DWORD) == ARCHIVE_SIZE_VTriangle);
static_assert(ARCHIVE_SIZE_VTriangle == TLazyStoredSize<VTriangle>::Value, "the old lazy form steps over the stored size");
ZR_DECLARE_ARCHIVE_MIN_SIZE(VTriangle, ARCHIVE_SIZE_VTriangle)

// Render face: three wedge indices and a material index.
struct FMeshFace
{
	_WORD iWedge[3] = {};
	_WORD MaterialIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FMeshFace& F)
	{
		return Ar << F.iWedge[0] << F.iWedge[1] << F.iWedge[2] << F.MaterialIndex;
	}
};
static_assert(sizeof(FMeshFace::iWedge) + sizeof(_WORD) == ARCHIVE_SIZE_FMeshFace);
static_assert(ARCHIVE_SIZE_FMeshFace == TLazyStoredSize<FMeshFace>::Value, "the old lazy form steps over the stored size");
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMeshFace, ARCHIVE_SIZE_FMeshFace)

/*-----------------------------------------------------------------------------
    Vertices and sections.
-----------------------------------------------------------------------------*/

// Vertex of a vertex-animated section or a rigid skeletal section.
struct FAnimMeshVertex
{
	FVector Position;
	FVector Normal;
	FLOAT U = 0.f;
	FLOAT V = 0.f;

	friend FArchive& operator<<(FArchive& Ar, FAnimMeshVertex& V) { return Ar << V.Position << V.Normal << V.U << V.V; }
};
static_assert(8 * sizeof(FLOAT) == ARCHIVE_SIZE_FAnimMeshVertex);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FAnimMeshVertex, ARCHIVE_SIZE_FAnimMeshVertex)

// Skinned vertex: the point's three floats, then the packed normal.
struct FSkinPoint
{
	FVector Point;
	FMeshNorm Normal;

	friend FArchive& operator<<(FArchive& Ar, FSkinPoint& P) { return Ar << P.Point << P.Normal; }
};
static_assert(3 * sizeof(FLOAT) + ARCHIVE_SIZE_FMeshNorm == ARCHIVE_SIZE_FSkinPoint);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FSkinPoint, ARCHIVE_SIZE_FSkinPoint)

// Draw section of a skeletal LOD model: ten 16-bit values, of which the
// sixth (MemoryOnly) is not stored.
struct FSkelMeshSection
{
	_WORD MaterialIndex = 0;
	_WORD FirstIndex = 0;
	_WORD MinIndex = 0;
	_WORD MaxIndex = 0;
	_WORD RangeCount = 0;
	_WORD MemoryOnly = 0;
	_WORD BoneIndex = 0;
	_WORD Reserved = 0;
	_WORD FirstFace = 0;
	_WORD NumFaces = 0;

	friend FArchive& operator<<(FArchive& Ar, FSkelMeshSection& S)
	{
		return Ar << S.MaterialIndex << S.FirstIndex << S.MinIndex << S.MaxIndex << S.RangeCount << S.BoneIndex
		          << S.Reserved << S.FirstFace << S.NumFaces;
	}
};
static_assert(9 * sizeof(_WORD) == ARCHIVE_SIZE_FSkelMeshSection);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FSkelMeshSection, ARCHIVE_SIZE_FSkelMeshSection)

// Vertex of the skin vertex buffer: sixteen floats.
struct FSkinVertex
{
	FLOAT Values[16] = {};

	friend FArchive& operator<<(FArchive& Ar, FSkinVertex& V)
	{
		for (FLOAT& F : V.Values)
			Ar << F;
		return Ar;
	}
};
static_assert(sizeof(FSkinVertex::Values) == ARCHIVE_SIZE_FSkinVertex);
ZR_DECLARE_ARCHIVE_MIN_SIZE(FSkinVertex, ARCHIVE_SIZE_FSkinVertex)

/*-----------------------------------------------------------------------------
    FStaticLODModel: one level of detail of a skeletal mesh.
-----------------------------------------------------------------------------*/

// The skin vertex stream: a LOD model's own (its rigid vertices, plain mode)
// or an instance's, whose data in callback mode is the instance's skinning
// written straight into the device's buffer. A render resource: it gets a
// fresh vertex-stream cache id when built. Its two object references are
// seen only by archives that are not persistent; the cache id never.
struct FSkinVertexStream : public FVertexStream
{
	UObject* ReservedObject = nullptr;
	// The USkeletalMeshInstance whose skinning the callback mode delivers.
	UObject* SkinInstance = nullptr;
	QWORD CacheId;
	INT Revision = 0;
	INT Reserved = 0;
	INT bStreamCallback = 0;
	TArray<FAnimMeshVertex> Vertices;

	FSkinVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	FSkinVertexStream(const FSkinVertexStream&) = default;
	FSkinVertexStream& operator=(const FSkinVertexStream&) = default;
	virtual ~FSkinVertexStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return 32; }
	// Callback mode: the instance's active vertex count; else Vertices'.
	INT GetSize() override;
	INT GetComponents(FVertexComponent* Components) override
	{
		Components[0] = FVertexComponent(CT_Float3, FVF_Position);
		Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
		Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
		return 3;
	}
	// Callback mode: the instance's skinning into Dest; else Vertices.
	void GetStreamData(void* Dest) override;
	// Null in callback mode (nothing is resident).
	void GetRawStreamData(void** Dest, INT FirstVertex) override
	{
		*Dest = bStreamCallback ? nullptr : Vertices.GetData() + FirstVertex;
	}
};
ZR_DECLARE_RELOCATABLE(FSkinVertexStream)

// A package file holds 21 items per model; archives that are not persistent
// (memory counting, reference walks) also see the skin stream's two object
// references after the second index buffer and RuntimeIndices at the end.
struct FStaticLODModel
{
	TArray<DWORD> SkinningData;
	TArray<FSkinPoint> SkinPoints;
	INT NumDynWedges = 0;
	TArray<FSkelMeshSection> SmoothSections;
	TArray<FSkelMeshSection> RigidSections;
	FRawIndexBuffer SmoothIndexBuffer;
	FRawIndexBuffer RigidIndexBuffer;
	FSkinVertexStream SkinStream;
	TArray<_WORD> RuntimeIndices;
	TLazyArray<FVertInfluence> Influences;
	TLazyArray<FMeshWedge> Wedges;
	TLazyArray<FMeshFace> Faces;
	TLazyArray<FVector> Points;
	FLOAT DisplayFactor = 0.f;
	FLOAT LODHysteresis = 0.f;
	INT NumSharedPoints = 0;
	INT MaxInfluences = 0;
	INT Reserved1 = 0;
	INT Reserved2 = 0;

	friend FArchive& operator<<(FArchive& Ar, FStaticLODModel& M);
};
ZR_DECLARE_RELOCATABLE(FStaticLODModel)

/*-----------------------------------------------------------------------------
    Bone collision shapes.

    The three block flags are stored from the versions above, BlockNonZero-
    Extent before BlockZeroExtent. An archive of an older version, loading or
    saving, sets the flags it does not carry to 1 in memory.
-----------------------------------------------------------------------------*/

namespace ZrSkeletalRecords
{
inline void SerializeBlockFlags(FArchive& Ar, UBOOL& BlockFlag, UBOOL& BlockZeroExtent, UBOOL& BlockNonZeroExtent)
{
	if (Ar.Ver() >= VER_BONE_COLLISION_BLOCK_FLAG)
		Ar << BlockFlag;
	else
		BlockFlag = 1;
	if (Ar.Ver() >= VER_BONE_COLLISION_BLOCK_EXTENT)
		Ar << BlockNonZeroExtent << BlockZeroExtent;
	else
		BlockZeroExtent = BlockNonZeroExtent = 1;
}
} // namespace ZrSkeletalRecords

struct FSkelBoneSphere
{
	FName BoneName;
	FVector Center;
	FLOAT Radius = 0.f;
	UBOOL BlockFlag = 1;
	UBOOL BlockZeroExtent = 1;
	UBOOL BlockNonZeroExtent = 1;

	friend FArchive& operator<<(FArchive& Ar, FSkelBoneSphere& S)
	{
		Ar << S.BoneName << S.Center << S.Radius;
		ZrSkeletalRecords::SerializeBlockFlags(Ar, S.BlockFlag, S.BlockZeroExtent, S.BlockNonZeroExtent);
		return Ar;
	}
};

struct FSkelBoneBox
{
	FName BoneName;
	FVector Offset;
	FVector Radii;
	UBOOL BlockFlag = 1;
	UBOOL BlockZeroExtent = 1;
	UBOOL BlockNonZeroExtent = 1;

	friend FArchive& operator<<(FArchive& Ar, FSkelBoneBox& B)
	{
		Ar << B.BoneName << B.Offset << B.Radii;
		ZrSkeletalRecords::SerializeBlockFlags(Ar, B.BlockFlag, B.BlockZeroExtent, B.BlockNonZeroExtent);
		return Ar;
	}
};

/*-----------------------------------------------------------------------------
    Mesh-instance bone controls.
-----------------------------------------------------------------------------*/

// Bone scaling: a bone index (-1 for an empty slot), its name, the uniform
// scale and twelve further floats.
struct MeshBoneScaler
{
	INT Bone = 0;
	FName BoneName;
	FLOAT ScaleUniform = 0.f;
	FLOAT Extra[12] = {};

	friend FArchive& operator<<(FArchive& Ar, MeshBoneScaler& S)
	{
		Ar << S.Bone << S.BoneName << S.ScaleUniform;
		for (FLOAT& F : S.Extra)
			Ar << F;
		return Ar;
	}
};

// Bone direction: stored in declaration order without Space.
struct MeshBoneDirector
{
	INT Bone = 0;
	FName BoneName;
	FRotator Rotation;
	FVector Translation;
	INT Space = 0;
	FLOAT RotationAlpha = 0.f;
	FLOAT TranslationAlpha = 0.f;

	friend FArchive& operator<<(FArchive& Ar, MeshBoneDirector& D)
	{
		Ar << D.Bone << D.BoneName << D.Rotation.Pitch << D.Rotation.Yaw << D.Rotation.Roll << D.Translation;
		return Ar << D.RotationAlpha << D.TranslationAlpha;
	}
};
