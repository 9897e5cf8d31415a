// Skeletal meshes and animation sets: the skinned-mesh resource with its
// reference skeleton, raw reference mesh and drawable level-of-detail
// models; the animation set with its bones, keyed motion and sequences; the
// bone matching between them; and the tools that build level-of-detail
// models from the raw data.
#pragma once

#include "ZrVertMesh.h"

class UModel;
class UCombiner;
class UFinalBlend;
class UTexture;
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

	// UPrimitive: the actor's cylinder, or the bone boxes posed on the
	// owner's skeleton, or the collision mesh for traces that ask for it
	// (extra node flag 0x100); a box whose bone is not found takes no part.
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	              DWORD ExtraNodeFlags, DWORD TraceFlags) override;
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	INT UseCylinderCollision(const AActor* Owner) override;
	// UPrimitive: the render bounds are the owner's instance's (the mesh's
	// own box and sphere, whatever the pose), not the owner's cylinder.
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;
	// The posed box of the bone boxes' models and the spheres.
	FBox CalcPrimBox(USkeletalMeshInstance* Instance);

	// UMesh.
	UClass* MeshGetInstanceClass() override;
	USkeletalMesh* GetUSkeletalMesh() override { return this; }

	// ULodMesh: the mesh data key (salt -1 asks for the plain checksum).
	DWORD CreateAuthenticationKey(INT Salt) override;
	INT ValidateAuthenticationKey() override;
	INT MemFootprint(INT bRenderDataOnly) override;

	// Places Attached on the bone (or alias) its AttachmentBone names, as
	// the bone stands in Owner's current pose; 0 when the bone is unknown.
	INT SetAttachmentLocation(AActor* Owner, AActor* Attached);
	// None: -1; an alias stands for its bone; the first reference bone of
	// the name, or -1.
	INT MatchRefBone(FName BoneName);
	// Adds or replaces an attachment alias (0 when either name is None).
	INT SetAttachAlias(FName Alias, FName BoneName, FCoords& Offset);
	// The first collision sphere of the bone, null when none.
	FSkelBoneSphere* FindBoneCollisionSphere(FName BoneName);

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

/*-----------------------------------------------------------------------------
    Skeletal mesh instances: channels, pose, root motion, skinning.
-----------------------------------------------------------------------------*/

// One animation channel (all zero when made). Channel 0 is the base: it
// plays on the whole skeleton with full weight; the others blend over it
// from their start bone down.
struct MeshAnimChannel
{
	FName ReservedName;
	INT LinkupIndex = 0;
	FName AnimSequence;
	FLOAT AnimRate = 0.f;
	FLOAT AnimFrame = 0.f;
	FLOAT LastFrame = 0.f;
	FLOAT TweenRate = 0.f;
	FLOAT OldAnimRate = 0.f;
	FLOAT BaseRate = 0.f;
	FLOAT ReservedFloat[2] = {};
	INT ReservedFlag = 0;
	INT bAnimLoop = 0;
	INT bAnimNotify = 0;
	INT bBlending = 0;
	INT ReservedInt[2] = {};
	INT bNotifyDisabled = 0;
	INT bGlobalPose = 0;
	FLOAT BlendAlpha = 0.f;
	FLOAT BlendInTime = 0.f;
	FLOAT BlendOutTime = 0.f;
	FLOAT BlendTimeLeft = 0.f;
	FLOAT BlendTarget = 0.f;
	FLOAT TweenAlpha = 0.f;
	INT StartBone = 0;
	FLOAT LastTweenFrame = 0.f;
	FName TweenSequence;

	// Every field in order, BlendTarget before BlendTimeLeft.
	friend FArchive& operator<<(FArchive& Ar, MeshAnimChannel& C);
};

// Channel indices and scaler slots run 0..256; director lists hold at most
// 256 entries.
enum
{
	SKELANIM_MAX_CHANNEL = 256,
	SKELANIM_MAX_SCALER = 256,
	SKELANIM_MAX_DIRECTORS = 256,
};

// GetFrame modes: 2 a full evaluation of the bones (refreshes), 3 the root
// bone only (root-motion samples); 1 the vertex queries' full evaluation.
enum
{
	GETFRAME_Verts = 1,
	GETFRAME_Bones = 2,
	GETFRAME_RootOnly = 3,
};

// An influence display record of the skinning.
struct FVisNormal
{
	FVector Origin;
	INT NumInfluences = 0;
	FVector Normal;
	INT FirstBone = -1;
};

// A bone lifter of a ragdoll: its bone's part is pushed up toward LiftSpeed
// (world units per second) with at most MaxForce (newtons).
struct FKBoneLifter
{
	INT Bone = -1;
	FLOAT LiftSpeed = 0.f;
	FLOAT MaxForce = 0.f;
};

struct FKarmaModel;

class USkeletalMeshInstance : public ULodMeshInstance
{
	DECLARE_CLASS(USkeletalMeshInstance, ULodMeshInstance, CLASS_Transient, Engine)
public:
	FSkinVertexStream SmoothSkinStream;
	TArray<MeshAnimLinkup> AnimLinkups;
	TArray<FCoords> BoneSpaces;
	FCoords MeshCoords;
	INT CurrentLodLevel;
	FLOAT LodFactor;
	TArray<MeshAnimChannel> Channels;
	TArray<MeshBoneScaler> BoneScalers;
	TArray<MeshBoneDirector> BoneDirectors;
	TArray<MeshBoneDirector> BoneDirections;
	INT NotifyChannel;
	INT AnimEndChannel;
	TArray<FQuat> CachedOrientations;
	TArray<FVector> CachedPositions;
	TArray<INT> ReservedInts;
	INT bCachedPoseValid;
	TArray<FVector> DebugPivots;
	TArray<INT> DebugParents;
	TArray<FVisNormal> DebugInfluences;
	INT ForcedLodLevel;
	INT bForceRefPose;
	INT bShowInfluences;
	// Root motion.
	INT RootLockMode;
	FVector RootLocation;
	FRotator RootRotation;
	FVector PrevRootLocation;
	FRotator PrevRootRotation;
	FCoords RootMotionCoords;
	INT bRootMotionDirty;
	FCoords LockedRootLocal;
	FCoords LockedRootWorld;
	FCoords RootLocalCoords;
	FCoords RootWorldCoords;
	// The rigid-body layer's: whether the skeleton's ragdoll is live, and a
	// flag per bone that it simulates (such bones take the identity pose).
	INT bRagdollInitialized;
	TArray<BYTE> KPhysBoneFlags;
	// The ragdoll's part models (one per simulated bone, in bone order),
	// the joints between them, the bone lifters, the bones of the first and
	// last part, the part the last ragdoll trace hit (-1 for none), each
	// flagged bone's world pose as its part holds it, and the ragdoll's box:
	// held by a frozen ragdoll (bKRagdollBoxFrozen) or kept around the live
	// parts (bKRagdollBoxLive). All owned by the rigid-body layer.
	TArray<FKarmaModel*> KSkelModels;
	TArray<void*> KSkelJoints;
	TArray<FKBoneLifter> KBoneLifters;
	INT KPhysRootIndex;
	INT KPhysLastIndex;
	INT KLastTraceHit;
	TArray<FCoords> KPhysBonePoses;
	FBox KRagdollBox;
	INT bKRagdollBoxFrozen;
	INT bKRagdollBoxLive;

	USkeletalMeshInstance() {}

	// UObject. Archives that are not persistent see the channels,
	// controllers, level and cached pose; packages nothing beyond the base.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// UPrimitive: the mesh's own bounds, whatever the pose.
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;

	// UMeshInstance.
	USkeletalMeshInstance* GetUSkeletalMeshInstance() override { return this; }
	void SetMesh(UMesh* InMesh) override;
	INT UpdateAnimation(FLOAT DeltaSeconds) override;
	INT PlayAnim(INT Channel, FName Sequence, FLOAT PlayRate, FLOAT TweenTime, INT Loop) override;
	INT GetAnimCount() override;
	void* GetAnimIndexed(INT Index) override;
	void* GetAnimNamed(FName Sequence) override;
	FName AnimGetName(void* Anim) override;
	FName AnimGetGroup(void* Anim) override;
	INT AnimIsInGroup(void* Anim, FName Group) override;
	FLOAT AnimGetFrameCount(void* Anim) override;
	FLOAT AnimGetRate(void* Anim) override;
	INT AnimGetNotifyCount(void* Anim) override;
	FLOAT AnimGetNotifyTime(void* Anim, INT Index) override;
	const TCHAR* AnimGetNotifyText(void* Anim, INT Index) override;
	UAnimNotify* AnimGetNotifyObject(void* Anim, INT Index) override;
	INT IsAnimating(INT Channel) override;
	INT StopAnimating() override { return StopAnimating(0); }
	INT FreezeAnimAt(FLOAT Time, INT Channel) override;
	INT IsAnimTweening(INT Channel) override;
	INT IsAnimLooping(INT Channel) override;
	INT IsAnimPastLastFrame(INT Channel) override;
	INT AnimStopLooping(INT Channel) override;
	FName GetActiveAnimSequence(INT Channel) override;
	FLOAT GetActiveAnimRate(INT Channel) override;
	FLOAT GetActiveAnimFrame(INT Channel) override;
	INT SetBlendParams(INT Channel, FLOAT BlendAlpha, FLOAT BlendInTime, FLOAT BlendOutTime, FName StartBoneName,
	                   INT bGlobalPose) override;
	INT SetBoneLocation(FName BoneName, FVector Translation, FLOAT Alpha) override;
	INT SetBoneRotation(FName BoneName, FRotator Rotation, INT Space, FLOAT Alpha) override;
	INT SetBoneScale(INT Slot, FLOAT Scale, FName BoneName) override;
	// None: -1; an alias stands for its bone; the first reference bone of
	// the name, or -1.
	INT MatchRefBone(FName BoneName) override;
	void SetAnimFrame(INT Channel, FLOAT Frame, INT bInFrames) override;
	INT AnimForcePose(FName Sequence, FLOAT Frame, FLOAT Delta, INT Channel) override;
	UMaterial* GetMaterial(INT Index, AActor* Owner) override;
	void GetFrame(AActor* Owner, FLevelSceneNode* SceneNode, FVector* ResultVerts, INT Stride, INT& LODRequest,
	              DWORD Mode) override;
	FMatrix MeshToWorld() override;
	void SetScale(FVector Scale) override;
	// The mesh's bounds from its raw points, grown for animation: each box
	// side doubled away from the centre (the bottom by a tenth), the sphere
	// by 1.4.
	void MeshBuildBounds() override;

	// ULodMeshInstance: skinned positions of level 0.
	void GetMeshVerts(AActor* Owner, FVector* ResultVerts, INT Stride, INT& Count) override;
	// Draws the actor's mesh for a view: the level of detail (or the
	// impostor), lighting, the skinned smooth sections through a vertex
	// pool, the rigid ones one bone transform each, overlays and projectors
	// on every section, then the debug displays the view asks for.
	void Render(FDynamicActor* ActorInfo, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	            TList<FProjectorRenderInfo*>* Projectors, FRenderInterface* RI) override;

	// Added slots.
	virtual void ActualizeAnimLinkups();
	virtual UMeshAnimation* FindAnimObjectForSequence(FName Sequence);
	virtual void ForceBoneRefresh();
	virtual UMeshAnimation* CurrentSkelAnim(INT Channel);
	virtual void MeshSkinVertsCallback(void* Dest);
	virtual INT ActiveVertStreamSize();

	// Channels.
	INT ValidateAnimChannel(INT Channel);
	INT GetAnimChannelCount() const { return Channels.Num(); }
	void CopyAnimation(INT Source, INT Dest);
	INT StopAnimating(INT bClearAllButBase);
	void SetAnimRate(INT Channel, FLOAT Rate);
	void ForceAnimRate(INT Channel, FLOAT Rate);
	void SetAnimSequence(INT Channel, FName Sequence);
	FName GetAnimSequence(INT Channel) { return GetActiveAnimSequence(Channel); }
	FLOAT GetAnimFrame(INT Channel) { return GetActiveAnimFrame(Channel); }
	FLOAT GetAnimRateOnChannel(INT Channel);
	void SetBlendAlpha(INT Channel, FLOAT Alpha);
	FLOAT GetBlendAlpha(INT Channel);
	void UpdateBlendAlpha(INT Channel, FLOAT Target, FLOAT Step);
	void BlendToAlpha(INT Channel, FLOAT Target, FLOAT Time);
	INT EnableChannelNotify(INT Channel, INT bEnable);
	INT SetBoneDirection(FName BoneName, FRotator Rotation, FVector Translation, FLOAT Alpha, INT Space);

	// Animation sets.
	INT SetSkelAnim(UMeshAnimation* Anim, USkeletalMesh* ForMesh);
	void ClearSkelAnims();

	// The pose when it is older than this tick or than channel 0's frame.
	void ForceGetFrame();

	// Root motion.
	INT LockRootMotion(INT Mode);
	FVector GetRootLocationDelta();
	FRotator GetRootRotationDelta();
	FVector GetRootLocation();
	FRotator GetRootRotation();

	// Bone queries (world space).
	FCoords GetBoneCoords(DWORD Bone);
	FRotator GetBoneRotation(DWORD Bone, INT Space);
	FRotator GetBoneRotation(FName BoneName, INT Space);
	FCoords GetTagCoords(FName Tag);
	INT GetMeshVertsAndNormals(AActor* Owner, TArray<FVector>* Out);
	void GetMeshJointsAndNormals(AActor* Owner, TArray<FVector>* Out, INT Flag);

	// The skeletal mesh of the instance, null for another kind.
	USkeletalMesh* GetSkelMesh() const;
	// Whether the channel exists.
	UBOOL ChannelInRange(INT Channel) const { return Channel >= 0 && Channel < Channels.Num(); }
	// The linkup a channel's index names, null outside the list.
	MeshAnimLinkup* ChannelLinkup(INT Channel);

private:
	// The sequence record of a channel, null when its set lacks it.
	FMeshAnimSeq* ChannelSequence(INT Channel);
	// Reports a sequence end on the channel (unless its notifies are off).
	void ReportAnimEnd(INT Channel);
	// Fires a notify record of the channel's sequence.
	void FireNotify(INT Channel, UObject* NotifyObject);
	// The root sample of a root-motion query.
	void SampleRoot();
	// A root sample through GetFrame (a full evaluation first when nothing
	// evaluated the pose in the last tick or this one).
	void TakeRootSample();
	// The mesh-to-world system: with or without the mesh origin.
	FCoords BuildMeshCoords(UBOOL bAddOrigin) const;
	// The full evaluation of the channels, controllers and composition
	// into BoneSpaces.
	void EvaluatePose(USkeletalMesh& Skel);
	// What a view asks of an evaluation: the skeleton display's pivots and
	// the animation statistics text.
	void DrawPoseDebug(AActor* Owner, AActor* Source, FLevelSceneNode* SceneNode, USkeletalMesh& Skel);

public:
	// Set while GetFrame runs: an owner's copy that comes back here keeps
	// the last pose.
	INT InGetFrame;
};

// A world pose of a bone (as GetBoneCoords gives it) in the mesh space of
// the given mesh-to-world transform, the way BoneSpaces keeps it.
FCoords appWorldPoseToMeshSpace(const FCoords& World, const FMatrix& MeshToWorld);

// Drawing skeletal meshes.
//
// The level the automatic choice takes for LodFactor from Current: the first
// level whose display factor is below it (the last when none); a coarser one
// only once the current level's factor exceeds LodFactor by its hysteresis.
INT appSkeletalLodLevel(const USkeletalMesh* Mesh, INT Current, FLOAT LodFactor);
// The level-of-detail factor of a draw: target width Width (at least 820
// counts), depth W of the reference point, the viewer's distance factor, the
// detail bias, the actor's largest DrawScale3D component, DrawScale and LOD
// scale. A divisor that is not positive or a factor that is not finite
// gives full detail (a factor above every level's).
FLOAT appSkeletalLodFactor(const USkeletalMesh* Mesh, FLOAT Width, FLOAT W, FLOAT ViewerFactor, FLOAT Bias,
                           FLOAT MaxDrawScale3D, FLOAT DrawScale, FLOAT LodScale);
// 1.0 without an actor, level or level info; else by the level info's
// detail mode 0..3: 1.22, 1.0, 0.72, 0.33 (others 1.0).
FLOAT DetermineGlobalDetailBias(AActor* Actor);
// The colour a collision primitive is drawn in by what it blocks.
FColor CalcCollisionPrimRenderColor(INT bBlockKarma, INT bBlockZeroExtent, INT bBlockNonZeroExtent);
// The first texture down final blends' materials, shaders' diffuse and
// combiners' second material; null when the chain ends elsewhere.
UTexture* GetTextureFromMaterial(UMaterial* Material);
// The first combiner down final blends and shaders; null past a texture.
UCombiner* GetCombinerFromMaterial(UMaterial* Material);
// A shared final blend with Material's blending, depth and alpha settings
// when Material is a final blend, else null (valid until the next call).
UFinalBlend* CopyFinalBlendFromMaterial(UMaterial* Material);
// The material a section is drawn with under an actor's overlay (or its
// detail overlay): the section's material, the overlay itself, or a shared
// final blend (valid until the next call).
UMaterial* ApplyOverlayMaterial(UMaterial* Material, UMaterial* Overlay, UMaterial* DetailOverlay);

// The four-vertex stream of an impostor: position, normal, colour, UV.
struct FLitSpriteVertex
{
	FVector Position;
	FVector Normal;
	FColor Color;
	FLOAT U, V;
};
static_assert(sizeof(FLitSpriteVertex) == 36, "impostor vertices are 36 bytes");
class FLitSpriteVertexStream : public FVertexStream
{
public:
	FLitSpriteVertex Vertices[4];
	QWORD CacheId;

	FLitSpriteVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return sizeof(FLitSpriteVertex); }
	INT GetSize() override { return 4 * sizeof(FLitSpriteVertex); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override { appMemcpy(Dest, Vertices, sizeof(Vertices)); }
	void GetRawStreamData(void** Dest, INT FirstVertex) override { *Dest = &Vertices[FirstVertex]; }
};
// Draws the actor's impostor: one quad from the mesh's impostor settings,
// the actor's draw scales and Texture size and the view's axes (Location is
// not used: the actor's own is). Without a Texture nothing is drawn.
void DrawSkelImpostor(FDynamicActor* ActorInfo, FVector* Location, FLevelSceneNode* SceneNode, FRenderInterface* RI,
                      TList<FDynamicLight*>* Lights);
// The quad DrawSkelImpostor draws, without drawing it: false when there is
// no Texture to size it.
UBOOL appSkelImpostorQuad(AActor* Actor, const FVector& RightView, const FVector& UpView, FLitSpriteVertex (&Out)[4]);

// A bone's 4x4 skinning transform (row vectors) from its pose and inverse
// reference system.
FMatrix appSkinBoneMatrix(const FCoords& Pose, const FCoords& RefInverse);

// Links the mesh's default animation when the instance has none linked.
void VerifyAnimationPresent(USkeletalMeshInstance* Instance);

// Samples one track of a chunk at Time (in the chunk's track time).
void GetTrackRotPos(const MotionChunk* Chunk, INT Track, FLOAT Time, FQuat& Rotation, FVector& Position);
// One local key per bone of the linkup's bone map at Time into Rotations
// and Positions, and bone Bone's mesh-space system of that pose.
void SetupChannelPose(USkeletalMesh& Mesh, FCoords& BoneCoords, INT Bone, TArray<FQuat>& Rotations,
                      TArray<FVector>& Positions, const MotionChunk* Chunk, MeshAnimLinkup* Linkup, FLOAT Time,
                      USkeletalMeshInstance* Instance);
// Writes one 32-byte vertex per record of the instance's current level's
// skinning stream at Dest (the caller provides NumDynWedges x 32 bytes).
void ComputeSkinVerts(USkeletalMesh* Mesh, USkeletalMeshInstance* Instance, void* Dest, INT Stride, INT& NumVerts);
// The frame matrix of a rotator (rows X, Y, Z) as a coordinate system.
FCoords appRotatorFrame(const FRotator& R);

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

#define ZR_USKELETALMESHINSTANCE_MEMBERS(M) \
	M(NATIVE, FSkinVertexStream, SmoothSkinStream, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<MeshAnimLinkup>, AnimLinkups, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FCoords>, BoneSpaces, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FCoords, MeshCoords, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, CurrentLodLevel, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FLOAT, LodFactor, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<MeshAnimChannel>, Channels, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<MeshBoneScaler>, BoneScalers, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<MeshBoneDirector>, BoneDirectors, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<MeshBoneDirector>, BoneDirections, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, NotifyChannel, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, AnimEndChannel, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FQuat>, CachedOrientations, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FVector>, CachedPositions, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<INT>, ReservedInts, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bCachedPoseValid, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FVector>, DebugPivots, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<INT>, DebugParents, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FVisNormal>, DebugInfluences, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, ForcedLodLevel, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bForceRefPose, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bShowInfluences, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, RootLockMode, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FVector, RootLocation, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FRotator, RootRotation, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FVector, PrevRootLocation, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FRotator, PrevRootRotation, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FCoords, RootMotionCoords, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bRootMotionDirty, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FCoords, LockedRootLocal, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FCoords, LockedRootWorld, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FCoords, RootLocalCoords, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FCoords, RootWorldCoords, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bRagdollInitialized, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<BYTE>, KPhysBoneFlags, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FKarmaModel*>, KSkelModels, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<void*>, KSkelJoints, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FKBoneLifter>, KBoneLifters, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, KPhysRootIndex, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, KPhysLastIndex, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, KLastTraceHit, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, TArray<FCoords>, KPhysBonePoses, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, FBox, KRagdollBox, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bKRagdollBoxFrozen, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, bKRagdollBoxLive, 1, DWORD(CPF_Native) | CPF_Transient, "") \
	M(NATIVE, INT, InGetFrame, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(USkeletalMeshInstance, ZR_USKELETALMESHINSTANCE_MEMBERS, ZR_NO_EVENTS)

ZR_MEMBER_TABLE(UAnimation, ZR_NO_MEMBERS, ZR_NO_EVENTS)
