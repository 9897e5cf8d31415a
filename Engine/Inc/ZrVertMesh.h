// The vertex-animated mesh: complete positions and normals per frame, its
// sequences and per-frame bounds, one render vertex per wedge shared by all
// instances, and the material sections the renderer draws.
#pragma once

#include "ZrLodMesh.h"

// A level-of-detail entry of the run-time render data (only entry 0 is used
// by vertex meshes).
struct FVertMeshLOD
{
	FLOAT DisplayFactor = 0.f;
	FRawIndexBuffer IndexBuffer;
	TArray<FLODMeshSection> Sections;

	friend FArchive& operator<<(FArchive& Ar, FVertMeshLOD& L) { return Ar << L.DisplayFactor << L.IndexBuffer << L.Sections; }
};
ZR_DECLARE_RELOCATABLE(FVertMeshLOD)

enum
{
	VERTMESH_LOD_LEVELS = 4,
};

class UVertMesh : public ULodMesh
{
	DECLARE_CLASS(UVertMesh, ULodMesh, 0, Engine)
public:
	TArray<FMeshVert> StoredVerts;
	TArray<FMeshNorm> Normals;
	TArray<FLOAT> StoredFloats;
	TArray<FMeshAnimSeq> AnimSeqs;
	TArray<FBox> FrameBoxes;
	TArray<FSphere> FrameSpheres;
	INT FrameVerts;
	INT AnimFrames;
	FAnimMeshVertexStream VertexStream;
	FVertMeshLOD LODLevels[VERTMESH_LOD_LEVELS];

	UVertMesh() {}

	// UObject. Serialize refuses tables that do not hang together
	// (appCheckVertMesh); PostLoad turns name-only notifies into objects.
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;

	// UPrimitive: the bounds of Owner's instance.
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;

	// UMesh.
	UClass* MeshGetInstanceClass() override;

	// Builds the render vertices (one per wedge) and the material sections
	// of entry 0 once: 1 when it did, 0 when the sections already exist.
	INT RenderPreProcess();
};

class UVertMeshInstance : public ULodMeshInstance
{
	DECLARE_CLASS(UVertMeshInstance, ULodMeshInstance, 0, Engine)
public:
	TArray<FVector> CachedVerts;
	TArray<FVector> CachedNormals;
	FLOAT LastTweenFrame;
	FName TweenSequence;
	INT CachedLODVerts;
	UMesh* CachedMesh;
	FLOAT TweenAlpha;
	// The one channel: its sequence (None when stopped), rate in sequence
	// lengths per second (negative: scaled by the actor's speed), position
	// 0..1 (negative while tweening in), last frame's position, tween
	// speed, the previous play's rate, looping and notify flags.
	FName AnimSequence;
	FLOAT AnimRate;
	FLOAT AnimFrame;
	FLOAT LastFrame;
	FLOAT TweenRate;
	FLOAT OldAnimRate;
	INT bAnimLoop;
	INT bAnimNotify;

	UVertMeshInstance() {}

	// UObject: archives that are not persistent see the pose caches; the
	// animation state never travels.
	void Serialize(FArchive& Ar) override;

	// UPrimitive: bounds in mesh space (the mesh asks its instance, so the
	// instance never asks the mesh back). While playing, the boxes of the
	// two frames around the position; else the mesh's.
	FBox GetRenderBoundingBox(const AActor*) override;
	FSphere GetRenderBoundingSphere(const AActor*) override;

	// UMeshInstance: the one channel (0; other channels answer as idle).
	INT UpdateAnimation(FLOAT DeltaSeconds) override;
	INT PlayAnim(INT Channel, FName Sequence, FLOAT PlayRate, FLOAT TweenTime, INT Loop) override;
	INT GetAnimCount() override;
	// Null outside 0 .. count - 1.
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
	INT StopAnimating() override;
	INT IsAnimLooping(INT Channel) override;
	INT IsAnimPastLastFrame(INT Channel) override;
	INT AnimStopLooping(INT Channel) override;
	FName GetActiveAnimSequence(INT Channel) override;
	FLOAT GetActiveAnimRate(INT Channel) override;
	FLOAT GetActiveAnimFrame(INT Channel) override;
	// In frames (UnitFlag set) a fraction of the sequence's frames less
	// one; without a sequence of at least two frames the value is kept.
	void SetAnimFrame(INT Channel, FLOAT Frame, INT UnitFlag) override;
	INT AnimForcePose(FName Sequence, FLOAT Frame, FLOAT Delta, INT Channel) override;
	UMaterial* GetMaterial(INT Index, AActor* Owner) override;
	// The pose of the current position (or the tween towards the
	// sequence's first frame): TaskFlag 1 writes positions, else every
	// wedge's position and normal (a 32-byte render vertex's first 24).
	void GetFrame(AActor* Owner, FLevelSceneNode* SceneNode, FVector* ResultVerts, INT Stride, INT& LODRequest,
	              DWORD TaskFlag) override;
	FMatrix MeshToWorld() override;
	// Changes the mesh's Scale (shared by all its instances) and LODRadius.
	void SetScale(FVector Scale) override;
	void MeshBuildBounds() override;
	// Draws the actor's mesh: placed (or facing the viewer), at the view's
	// level of detail, lit as the view asks, one draw per section of the
	// faces kept; the bounds with REND BOUND. Not drawn: a hidden mesh, no
	// sections, or no Texture on the actor, its zone or its level.
	void Render(FDynamicActor* ActorInfo, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	            TList<FProjectorRenderInfo*>* Projectors, FRenderInterface* RI) override;

	// ULodMeshInstance: world positions of the pose.
	void GetMeshVerts(AActor* Owner, FVector* ResultVerts, INT Stride, INT& LODRequest) override;

	// The first sequence of the name, null when none.
	FMeshAnimSeq* GetAnimSeq(FName Name);
	// The vertex mesh of the instance, null for another kind.
	UVertMesh* GetVertMesh() const;

private:
	// The current sequence when it lies inside the mesh's frames.
	FMeshAnimSeq* GetFrameSeq();
	// The STAT ANIM lines of an evaluation for a view.
	void DrawAnimStats(AActor* Owner, FLevelSceneNode* SceneNode);
};

// The mesh's placement for an actor (MeshToWorld's composition).
FMatrix appVertMeshPlacement(const UVertMesh* Mesh, const AActor* Actor, UBOOL bPhysicsPose);

// The vertex meshes' statistics lines: as DrawStat.
void VertDrawStatText(UCanvas* Canvas, FColor Color, INT X, const TCHAR* Text);
template <class... A> void VertDrawStat(UCanvas* Canvas, FColor Color, INT X, TFmt<A...> Format, const A&... Args)
{
	VertDrawStatText(Canvas, Color, X, *FString::Printf(Format, Args...));
}

// The vertex count of a draw at view depth Depth: viewport Width in pixels,
// the viewer's field of view, the level's mesh detail factor, the actor's
// DrawScale, largest |DrawScale3D| component and LOD bias. A divisor that
// is not positive or a ratio that is not finite gives full detail.
INT appVertMeshLodVerts(const UVertMesh* Mesh, FLOAT Depth, FLOAT Width, FLOAT Fov, FLOAT Level, FLOAT DrawScale,
                        FLOAT MaxDrawScale3D, FLOAT LodBias);

// The index list of a draw with LODVerts vertices kept: each section of
// entry 0 appends its faces whose FaceLevel is at most LODVerts, wedges in
// reversed order, a wedge of a dropped vertex replaced through
// WedgeCollapse. A face with a wedge that does not resolve is left out.
// SectionFaces gets the faces appended per section.
void appVertMeshLodIndices(const UVertMesh* Mesh, INT LODVerts, TArray<_WORD>& Indices, TArray<INT>& SectionFaces);

// Rows: the sideways axis, the up axis, the direction from Location towards
// ViewOrigin, then Location (an axis shorter than 1e-4 is zero).
FMatrix appVertMeshFacingMatrix(const FVector& Location, const FVector& ViewOrigin);

// What the load check knows of a vertex mesh beyond its level-of-detail
// tables.
struct FVertMeshFacts
{
	FLodMeshFacts Lod;
	INT AnimFrames;
	INT NumNormals;
	INT NumFrameBoxes;
	INT NumFrameSpheres;
	const TArray<FMeshAnimSeq>* AnimSeqs;
};
// The load check of a vertex mesh, shared by the loader and PackageDump:
// empty when sound, else the fault. Beyond the level-of-detail tables:
// Verts and Normals hold ModelVerts x AnimFrames entries, one box and one
// sphere per frame, every sequence inside the frames.
FString appCheckVertMesh(const FVertMeshFacts& Facts);

#define ZR_UVERTMESH_MEMBERS(M)                                                                                        \
	M(NATIVE, TArray<FMeshVert>, StoredVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, TArray<FMeshNorm>, Normals, 1, DWORD(CPF_Native) | CPF_Transient, "")                                    \
	M(NATIVE, TArray<FLOAT>, StoredFloats, 1, DWORD(CPF_Native) | CPF_Transient, "")                                   \
	M(NATIVE, TArray<FMeshAnimSeq>, AnimSeqs, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, TArray<FBox>, FrameBoxes, 1, DWORD(CPF_Native) | CPF_Transient, "")                                      \
	M(NATIVE, TArray<FSphere>, FrameSpheres, 1, DWORD(CPF_Native) | CPF_Transient, "")                                 \
	M(NATIVE, INT, FrameVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(NATIVE, INT, AnimFrames, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(NATIVE, FAnimMeshVertexStream, VertexStream, 1, DWORD(CPF_Native) | CPF_Transient, "")                           \
	M(NATIVE, FVertMeshLOD, LODLevels, VERTMESH_LOD_LEVELS, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UVertMesh, ZR_UVERTMESH_MEMBERS, ZR_NO_EVENTS)

#define ZR_UVERTMESHINSTANCE_MEMBERS(M)                                                                                \
	M(NATIVE, TArray<FVector>, CachedVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, TArray<FVector>, CachedNormals, 1, DWORD(CPF_Native) | CPF_Transient, "")                                \
	M(NATIVE, FLOAT, LastTweenFrame, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	M(NATIVE, FName, TweenSequence, 1, DWORD(CPF_Native) | CPF_Transient, "")                                          \
	M(NATIVE, INT, CachedLODVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, UMesh*, CachedMesh, 1, DWORD(CPF_Native) | CPF_Transient, "")                                            \
	M(NATIVE, FLOAT, TweenAlpha, 1, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(NATIVE, FName, AnimSequence, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, FLOAT, AnimRate, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(NATIVE, FLOAT, AnimFrame, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NATIVE, FLOAT, LastFrame, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NATIVE, FLOAT, TweenRate, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NATIVE, FLOAT, OldAnimRate, 1, DWORD(CPF_Native) | CPF_Transient, "")                                            \
	M(NATIVE, INT, bAnimLoop, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(NATIVE, INT, bAnimNotify, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UVertMeshInstance, ZR_UVERTMESHINSTANCE_MEMBERS, ZR_NO_EVENTS)
