// The level-of-detail mesh: the data vertex meshes and skeletal meshes share
// in a package (packed positions, wedges, faces, materials with their
// collapse tables, placement, level-of-detail and impostor settings), and
// the instance base that holds an instance's mesh, actor and status word.
#pragma once

#include "ZrMesh.h"

// Data version of the level-of-detail part that this engine writes.
enum
{
	LODMESH_INTERNAL_VERSION = 4,
};

class ULodMesh : public UMesh
{
	DECLARE_CLASS(ULodMesh, UMesh, 0x40, Engine)
public:
	INT InternalVersion;
	INT ModelVerts;
	TArray<FMeshVert> Verts;
	TArray<UMaterial*> Textures;
	FVector Scale;
	FVector Origin;
	FRotator RotOrigin;
	TArray<_WORD> FaceLevel;
	TArray<FMeshFace> Faces;
	TArray<_WORD> WedgeCollapse;
	TArray<FMeshWedge> Wedges;
	TArray<FMeshMaterial> Materials;
	FLOAT LODRadius;
	FLOAT LODDivisor;
	INT LODMinVerts;
	FLOAT LODReservedA;
	FLOAT LODDepthOffset;
	FLOAT LODReservedB;
	INT ImpostorPresent;
	UMaterial* ImpostorMaterial;
	FVector ImpostorScale;
	FRotator ImpostorRotation;
	FVector ImpostorOffset;
	BYTE ImpostorBytes[4];
	INT ImpostorInts[3];
	FLOAT TesselationFactor;

	ULodMesh() {}

	// UObject: the level-of-detail part (saved as the current version).
	void Serialize(FArchive& Ar) override;

	// UMesh.
	UClass* MeshGetInstanceClass() override;

	// Virtual operations, in their slot order. A mesh without a data key
	// answers 0 and always validates.
	virtual DWORD CreateAuthenticationKey(INT /*Salt*/) { return 0; }
	virtual INT ValidateAuthenticationKey() { return 1; }
	virtual INT MemFootprint(INT /*bRenderDataOnly*/) { return 0; }
};

class ULodMeshInstance : public UMeshInstance
{
	DECLARE_CLASS(ULodMeshInstance, UMeshInstance, CLASS_Transient, Engine)
public:
	UMesh* Mesh;
	AActor* Actor;
	INT Status;
	QWORD LastGTicks;
	FLOAT LastAnimFrame;
	INT bForceWireframe;
	INT bSkipMeshOrigin;
	INT bPhysicsPose;

	ULodMeshInstance() {}

	// UObject: only the primitive part travels.
	void Serialize(FArchive& Ar) override;

	// UMeshInstance.
	AActor* GetActor() override { return Actor; }
	void SetActor(AActor* InActor) override { Actor = InActor; }
	UMesh* GetMesh() override { return Mesh; }
	void SetMesh(UMesh* InMesh) override { Mesh = InMesh; }
	INT GetStatus() override { return Status; }
	void SetStatus(INT InStatus) override { Status = InStatus; }

	// Fills ResultVerts (one position every Stride bytes) with the world
	// positions of the current pose; LODRequest in: wanted count, out:
	// delivered. Nothing here.
	virtual void GetMeshVerts(AActor* /*Owner*/, FVector* /*ResultVerts*/, INT /*Stride*/, INT& /*LODRequest*/) {}
};

/*-----------------------------------------------------------------------------
    The load check of the level-of-detail tables, shared by the loaders and
    PackageDump.
-----------------------------------------------------------------------------*/

struct FLodMeshFacts
{
	// Frames stored in Verts (1 for a skeletal mesh's legacy points).
	INT ModelVerts;
	INT NumVerts;
	const TArray<_WORD>* FaceLevel;
	const TArray<FMeshFace>* Faces;
	const TArray<_WORD>* WedgeCollapse;
	const TArray<FMeshWedge>* Wedges;
	INT NumMaterials;
};
// Empty when the tables hang together, else the fault: face wedges and
// material slots in range, wedge vertices below ModelVerts, FaceLevel empty
// or one per face, WedgeCollapse empty or one per wedge with targets in
// range, at most 65,536 wedges (sections hold 16-bit indices).
FString appCheckLodMeshTables(const FLodMeshFacts& Facts);

/*-----------------------------------------------------------------------------
    Member tables: every field is written by the mesh's own Serialize.
-----------------------------------------------------------------------------*/

#define ZR_ULODMESH_MEMBERS(M)                                                                                         \
	M(NATIVE, INT, InternalVersion, 1, DWORD(CPF_Native) | CPF_Transient, "")                                          \
	M(NATIVE, INT, ModelVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(NATIVE, TArray<FMeshVert>, Verts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                      \
	M(NATIVE, TArray<UMaterial*>, Textures, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, FVector, Scale, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(NATIVE, FVector, Origin, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(NATIVE, FRotator, RotOrigin, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, TArray<_WORD>, FaceLevel, 1, DWORD(CPF_Native) | CPF_Transient, "")                                      \
	M(NATIVE, TArray<FMeshFace>, Faces, 1, DWORD(CPF_Native) | CPF_Transient, "")                                      \
	M(NATIVE, TArray<_WORD>, WedgeCollapse, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, TArray<FMeshWedge>, Wedges, 1, DWORD(CPF_Native) | CPF_Transient, "")                                    \
	M(NATIVE, TArray<FMeshMaterial>, Materials, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(NATIVE, FLOAT, LODRadius, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NATIVE, FLOAT, LODDivisor, 1, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(NATIVE, INT, LODMinVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                              \
	M(NATIVE, FLOAT, LODReservedA, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, FLOAT, LODDepthOffset, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	M(NATIVE, FLOAT, LODReservedB, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, INT, ImpostorPresent, 1, DWORD(CPF_Native) | CPF_Transient, "")                                          \
	M(NATIVE, UMaterial*, ImpostorMaterial, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, FVector, ImpostorScale, 1, DWORD(CPF_Native) | CPF_Transient, "")                                        \
	M(NATIVE, FRotator, ImpostorRotation, 1, DWORD(CPF_Native) | CPF_Transient, "")                                    \
	M(NATIVE, FVector, ImpostorOffset, 1, DWORD(CPF_Native) | CPF_Transient, "")                                       \
	M(NATIVE, BYTE, ImpostorBytes, 4, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, INT, ImpostorInts, 3, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(NATIVE, FLOAT, TesselationFactor, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(ULodMesh, ZR_ULODMESH_MEMBERS, ZR_NO_EVENTS)

#define ZR_ULODMESHINSTANCE_MEMBERS(M)                                                                                 \
	M(NATIVE, UMesh*, Mesh, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                  \
	M(NATIVE, AActor*, Actor, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(NATIVE, INT, Status, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                   \
	M(NATIVE, QWORD, LastGTicks, 1, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(NATIVE, FLOAT, LastAnimFrame, 1, DWORD(CPF_Native) | CPF_Transient, "")                                          \
	M(NATIVE, INT, bForceWireframe, 1, DWORD(CPF_Native) | CPF_Transient, "")                                          \
	M(NATIVE, INT, bSkipMeshOrigin, 1, DWORD(CPF_Native) | CPF_Transient, "")                                          \
	M(NATIVE, INT, bPhysicsPose, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(ULodMeshInstance, ZR_ULODMESHINSTANCE_MEMBERS, ZR_NO_EVENTS)
