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
	UVertMeshInstance() {}

	// UPrimitive: the mesh's stored bounds (the mesh asks its instance, so
	// the instance must not ask the mesh back).
	FBox GetRenderBoundingBox(const AActor*) override { return Mesh ? Mesh->BoundingBox : FBox(0); }
	FSphere GetRenderBoundingSphere(const AActor*) override { return Mesh ? Mesh->BoundingSphere : FSphere(0); }
};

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

ZR_MEMBER_TABLE(UVertMeshInstance, ZR_NO_MEMBERS, ZR_NO_EVENTS)
