// Skeletal meshes and animation sets: the skinned-mesh resource with its
// reference skeleton, raw reference mesh and drawable level-of-detail
// models; the animation set with its bones, keyed motion and sequences; the
// bone matching between them; and the tools that build level-of-detail
// models from the raw data.
#pragma once

#include "ZrVertMesh.h"

class UModel;
class UMeshAnimation;
class USkeletalMesh;

/*-----------------------------------------------------------------------------
    Animation sets.
-----------------------------------------------------------------------------*/

// Sort record of SortSequencesByName.
struct SortSeqTag
{
	FName Name;
	INT Index = 0;
};

// The digestion record of an animation set (made on request; never saved).
struct FMeshAnimDigest
{
	TArray<INT> First;
	TArray<INT> Second;
	TArray<INT> Third;
	FLOAT Scale = 1.f;
};

class UMeshAnimation : public UObject
{
	DECLARE_CLASS(UMeshAnimation, UObject, 0x40, Engine)
public:
	INT AnimVersion;
	TArray<FNamedBone> RefBones;
	TArray<MotionChunk> MotionChunks;
	TArray<FMeshAnimSeq> AnimSeqs;
	FMeshAnimDigest* DigestInfo;

	UMeshAnimation() {}

	// UObject. Serialize refuses motion that sampling could not read
	// (appCheckMeshAnimation); PostLoad turns name-only notifies into
	// objects.
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;

	// Virtual operations, in their slot order.
	virtual FMeshAnimSeq* GetAnimSeq(FName SeqName);
	virtual void InitForDigestion();
	// The chunk of the first sequence of that name; null when there is
	// none or the chunk list is shorter.
	virtual MotionChunk* GetMovement(FName SeqName);
	virtual INT AdjustMovement(FName SeqName, FCoords Adjust);
	virtual void ConformBones(UMeshAnimation* Template, USkeletalMesh* Mesh);
	virtual INT MemFootprint();
	virtual INT SequenceMemFootprint(FName SeqName);
	virtual void SortSequencesByName();
	virtual void MoveSequenceByIndex(INT From, INT To);
};

// Bytes of a chunk's keys (the argument is not used).
INT CalculateMemFootprint(const MotionChunk& Chunk, INT Unused = 0);

// The load check of an animation set, shared by the loader and PackageDump:
// one track per bone in every chunk, every track with keys, one rotation
// per key time and one position or one per key time, a chunk per sequence
// at most. Empty when sound.
FString appCheckMeshAnimation(const TArray<FNamedBone>& RefBones, const TArray<MotionChunk>& Chunks,
                              const TArray<FMeshAnimSeq>& Seqs);

// An animation set linked to a skeletal mesh instance.
struct MeshAnimLinkup
{
	UMeshAnimation* Anim = nullptr;
	USkeletalMesh* LinkedMesh = nullptr;
	INT Spare = 0;
	TArray<INT> BoneMap;
};
ZR_DECLARE_RELOCATABLE(MeshAnimLinkup)

// Entry i: the index of the set's first bone named as mesh bone i, or -1.
// The count matched (0 with a warning when none).
INT LinkAnimBonesToMesh(USkeletalMesh* Mesh, UMeshAnimation* Anim, TArray<INT>& BoneMap);
// The same from Mesh's bones to Other's into the link's bone map.
INT LinkMeshBonesToMesh(USkeletalMesh* Mesh, USkeletalMesh* Other, MeshAnimLinkup& Link);
// The first link whose set is Anim, -1 when none.
INT FindLinkedAnimIndex(const TArray<MeshAnimLinkup>& Links, UMeshAnimation* Anim);

/*-----------------------------------------------------------------------------
    Skeletal meshes.
-----------------------------------------------------------------------------*/

enum
{
	// Bones the skinning stream can address (bone x 6 in 12 bits).
	SKELETAL_MAX_BONES = 683,
	// Levels GenerateLodModel and InsertLodModel accept (0..8).
	SKELETAL_MAX_LOD_INDEX = 8,
	// Influences per point a level may keep.
	SKELETAL_MAX_INFLUENCES = 7,
	// The key's multiplier: larger than any 15-bit random part.
	SKELETAL_AUTH_MULTIPLIER = 0x8000,
};

// Package versions from which a skeletal mesh stores its later fields.
enum
{
	VER_SKELETAL_AUTH_KEY = 120,
	VER_SKELETAL_COLLISION = 122,
	VER_SKELETAL_COLLISION_MESH = 127,
};

class USkeletalMesh : public ULodMesh
{
	DECLARE_CLASS(USkeletalMesh, ULodMesh, 0x40, Engine)
public:
	DWORD AuthKey;
	TLazyArray<FVector> RawPoints;
	TLazyArray<FMeshNorm> RawNormals;
	TLazyArray<FMeshWedge> RawWedges;
	TLazyArray<VTriangle> RawTriangles;
	TLazyArray<FVertInfluence> RawInfluences;
	TLazyArray<_WORD> RawCollapseWedges;
	TLazyArray<_WORD> RawFaceLevels;
	TArray<FMeshBone> RefSkeleton;
	INT SkeletalDepth;
	TArray<FStaticLODModel> LODModels;
	TArray<FVector> LegacyPoints;
	TArray<VWeightIndex> WeightIndices;
	TArray<VBoneInfluence> BoneInfluences;
	UMeshAnimation* DefaultAnimation;
	USkeletalMesh* DefaultAnimationMesh;
	FVertMeshLOD LegacyLODs[VERTMESH_LOD_LEVELS];
	TArray<FCoords> RefBasesInverse;
	TArray<VertInfIndex> VertInfIndices;
	TArray<FName> AttachAliases;
	TArray<FName> AttachBoneNames;
	TArray<FCoords> AttachCoords;
	TArray<FSkelBoneSphere> BoneCollisionSpheres;
	TArray<FSkelBoneBox> BoneCollisionBoxes;
	TArray<UModel*> BoneCollisionBoxModels;
	UPrimitive* CollisionMesh;
	// The mesh's rigid-body properties (owned by the mesh).
	UObject* KarmaProps;

	USkeletalMesh() {}

	// UObject.
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;

	// UMesh.
	UClass* MeshGetInstanceClass() override;
	USkeletalMesh* GetUSkeletalMesh() override { return this; }

	// ULodMesh: the mesh data key (salt -1 asks for the plain checksum).
	DWORD CreateAuthenticationKey(INT Salt) override;
	INT ValidateAuthenticationKey() override;
	INT MemFootprint(INT bRenderDataOnly) override;

	// Logs the bone matches against Other; with bReplace takes Other's
	// skeleton. Returns 1.
	INT ConformSkeletonTo(USkeletalMesh* Other, INT bReplace);

	// Loads every raw lazy array.
	void LoadRawData();
	// Rebuilds the raw arrays of a mesh stored in the old layout.
	void ReconstructRawMesh();

	// The level-of-detail tools.
	void GenerateLodModel(INT LodIndex, FLOAT ReductionFactor, FLOAT DisplayFactor, INT MaxInfluences,
	                      INT bCoherenceSort);
	void InsertLodModel(INT LodIndex, USkeletalMesh* Source, FLOAT Unused1, INT Unused2);
	void ExtractRigidParts(INT LodIndex, INT MinIndices, INT MaxParts, INT Mode);
	void CalculateNormals(TArray<FVector>& Normals, INT bAddPoints);
	void FlipFaces();
	INT LODFootprint(INT LodIndex, INT bRenderDataOnly);
	void NormalizeInfluences(INT) {}
	INT RenderPreProcess() { return 1; }
};

// The instance part this build has: the linked animation sets.
class USkeletalMeshInstance : public ULodMeshInstance
{
	DECLARE_CLASS(USkeletalMeshInstance, ULodMeshInstance, CLASS_Transient, Engine)
public:
	TArray<MeshAnimLinkup> AnimLinkups;

	USkeletalMeshInstance() {}

	// UMeshInstance.
	USkeletalMeshInstance* GetUSkeletalMeshInstance() override { return this; }
	// None: -1; an alias stands for its bone; the first reference bone of
	// the name, or -1.
	INT MatchRefBone(FName BoneName) override;
	// The mesh's bounds from its raw points, grown for animation: each box
	// side doubled away from the centre (the bottom by a tenth), the sphere
	// by 1.4.
	void MeshBuildBounds() override;
};

// Placeholder class of the Engine package: stores nothing at all.
class UAnimation : public UObject
{
	DECLARE_CLASS(UAnimation, UObject, 0x40, Engine)
public:
	UAnimation() {}
	void Serialize(FArchive&) override {}
};

/*-----------------------------------------------------------------------------
    The level-of-detail tools on one level.
-----------------------------------------------------------------------------*/

// Copies of a level's influences, wedges, faces and points.
struct TTempModel
{
	TArray<FVertInfluence> Influences;
	TArray<FMeshWedge> Wedges;
	TArray<FMeshFace> Faces;
	TArray<FVector> Points;

	explicit TTempModel(FStaticLODModel& Model);
	void CopyInto(FStaticLODModel& Model);
};

void FinalizeLodModel(FStaticLODModel* Model, USkeletalMesh* Mesh, INT bCoherenceSort);
void LODModelErase(FStaticLODModel* Model);
void CreateSkinningStream(FStaticLODModel* Model, USkeletalMesh* Mesh);
void CoherenceFaceSort(FStaticLODModel* Model);
void ModelDataReSort(FStaticLODModel* Model);
void RecalculateSmoothNormals(FStaticLODModel* Model);
void RecalculateLODNormals(FStaticLODModel* Model, TArray<FVector>& Normals);
INT CompareBoneWeight(const FVertInfluence* A, const FVertInfluence* B);
// The packed form of a unit normal (each component floor(511 c + 511.5)).
FMeshNorm appPackSkinNormal(const FVector& N);

/*-----------------------------------------------------------------------------
    The load check of a skeletal mesh, shared by the loader and PackageDump.
-----------------------------------------------------------------------------*/

struct FSkeletalMeshFacts
{
	const TArray<FMeshBone>* RefSkeleton;
	INT NumAttachAliases, NumAttachBoneNames, NumAttachCoords;
	INT NumBoxes, NumBoxModels;
	const TArray<FVector>* RawPoints;
	const TArray<FMeshWedge>* RawWedges;
	const TArray<VTriangle>* RawTriangles;
	const TArray<FVertInfluence>* RawInfluences;
	const TArray<_WORD>* RawCollapseWedges;
	const TArray<_WORD>* RawFaceLevels;
	const TArray<FStaticLODModel>* LODModels;
};
// The skeleton, the attachment and box tables and the stored levels (what a
// package holds outside the lazy raw arrays): empty when sound.
FString appCheckSkeletalMeshTables(const FSkeletalMeshFacts& Facts);
// The raw reference mesh: indices in range, finite weights, collapse and
// level tables empty or one per wedge and triangle.
FString appCheckSkeletalRawData(const FSkeletalMeshFacts& Facts);
// One stored level against a skeleton of NumBones bones: index buffers and
// sections inside their arrays, MaxInfluences 1..7, and a skinning stream
// that ends at 0xFFFFFFFF after exactly NumDynWedges records, using exactly
// every skin point, naming bones in range, caching at most NumSharedPoints
// results and copying only cached ones.
FString appCheckStaticLODModel(const FStaticLODModel& Model, INT NumBones);

/*-----------------------------------------------------------------------------
    Member tables.
-----------------------------------------------------------------------------*/

#define ZR_UMESHANIMATION_MEMBERS(M)                                                                                   \
	M(NATIVE, INT, AnimVersion, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NATIVE, TArray<FNamedBone>, RefBones, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, TArray<MotionChunk>, MotionChunks, 1, DWORD(CPF_Native) | CPF_Transient, "")                             \
	M(NATIVE, TArray<FMeshAnimSeq>, AnimSeqs, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, FMeshAnimDigest*, DigestInfo, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UMeshAnimation, ZR_UMESHANIMATION_MEMBERS, ZR_NO_EVENTS)

#define ZR_USKELETALMESH_MEMBERS(M)                                                                                    \
	M(NATIVE, DWORD, AuthKey, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(NATIVE, TLazyArray<FVector>, RawPoints, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, TLazyArray<FMeshNorm>, RawNormals, 1, DWORD(CPF_Native) | CPF_Transient, "")                             \
	M(NATIVE, TLazyArray<FMeshWedge>, RawWedges, 1, DWORD(CPF_Native) | CPF_Transient, "")                             \
	M(NATIVE, TLazyArray<VTriangle>, RawTriangles, 1, DWORD(CPF_Native) | CPF_Transient, "")                           \
	M(NATIVE, TLazyArray<FVertInfluence>, RawInfluences, 1, DWORD(CPF_Native) | CPF_Transient, "")                     \
	M(NATIVE, TLazyArray<_WORD>, RawCollapseWedges, 1, DWORD(CPF_Native) | CPF_Transient, "")                          \
	M(NATIVE, TLazyArray<_WORD>, RawFaceLevels, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(NATIVE, TArray<FMeshBone>, RefSkeleton, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, INT, SkeletalDepth, 1, DWORD(CPF_Native) | CPF_Transient, "")                                            \
	M(NATIVE, TArray<FStaticLODModel>, LODModels, 1, DWORD(CPF_Native) | CPF_Transient, "")                            \
	M(NATIVE, TArray<FVector>, LegacyPoints, 1, DWORD(CPF_Native) | CPF_Transient, "")                                 \
	M(NATIVE, TArray<VWeightIndex>, WeightIndices, 1, DWORD(CPF_Native) | CPF_Transient, "")                           \
	M(NATIVE, TArray<VBoneInfluence>, BoneInfluences, 1, DWORD(CPF_Native) | CPF_Transient, "")                        \
	M(NATIVE, UMeshAnimation*, DefaultAnimation, 1, DWORD(CPF_Native) | CPF_Transient, "")                             \
	M(NATIVE, USkeletalMesh*, DefaultAnimationMesh, 1, DWORD(CPF_Native) | CPF_Transient, "")                          \
	M(NATIVE, FVertMeshLOD, LegacyLODs, VERTMESH_LOD_LEVELS, DWORD(CPF_Native) | CPF_Transient, "")                    \
	M(NATIVE, TArray<FCoords>, RefBasesInverse, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(NATIVE, TArray<VertInfIndex>, VertInfIndices, 1, DWORD(CPF_Native) | CPF_Transient, "")                          \
	M(NATIVE, TArray<FName>, AttachAliases, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, TArray<FName>, AttachBoneNames, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, TArray<FCoords>, AttachCoords, 1, DWORD(CPF_Native) | CPF_Transient, "")                                 \
	M(NATIVE, TArray<FSkelBoneSphere>, BoneCollisionSpheres, 1, DWORD(CPF_Native) | CPF_Transient, "")                 \
	M(NATIVE, TArray<FSkelBoneBox>, BoneCollisionBoxes, 1, DWORD(CPF_Native) | CPF_Transient, "")                      \
	M(NATIVE, TArray<UModel*>, BoneCollisionBoxModels, 1, DWORD(CPF_Native) | CPF_Transient, "")                       \
	M(NATIVE, UPrimitive*, CollisionMesh, 1, DWORD(CPF_Native) | CPF_Transient, "")                                    \
	M(NATIVE, UObject*, KarmaProps, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(USkeletalMesh, ZR_USKELETALMESH_MEMBERS, ZR_NO_EVENTS)

#define ZR_USKELETALMESHINSTANCE_MEMBERS(M)                                                                            \
	M(NATIVE, TArray<MeshAnimLinkup>, AnimLinkups, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(USkeletalMeshInstance, ZR_USKELETALMESHINSTANCE_MEMBERS, ZR_NO_EVENTS)

ZR_MEMBER_TABLE(UAnimation, ZR_NO_MEMBERS, ZR_NO_EVENTS)
