// The spring mesh: an actor showing a copy of its static mesh whose
// vertices move in and out along their rest normals, joined by springs
// along the mesh's edges, pulled back to rest, damped, and disturbed by
// touching actors, script pokes (ProcPling) and random kicks. A palettised
// softness map (UV2Material) can stiffen or pin parts of the surface.
//
// The simulation runs only while the actor was drawn within the last
// second (the renderer stamps LastDrawnTime): a dedicated server never
// moves it.
#pragma once

#include "Core.h"
#include "ZrActor.h"
#include "ZrStaticMesh.h"

class UStaticMeshInstance;
class FLevelSceneNode;
class FRenderInterface;
struct FDynamicLight;
template <class T> class TList;

// A drawn vertex, as the vertex stream hands it to the device (36 bytes).
struct FProcMeshVertex
{
	FVector Position;
	FVector Normal;
	FColor Color;
	FLOAT U, V;
};
static_assert(sizeof(FProcMeshVertex) == 36, "the spring mesh's vertex stream has a stride of 36");

struct FProcVertData
{
	FLOAT Offset;
	FLOAT Velocity;
	// 1 / (1 + links); exactly -1 marks a pinned vertex.
	FLOAT LinkWeight;
	FLOAT Softness;
	FVector RestPosition;
	FVector RestNormal;
};

struct FProcMeshFace
{
	_WORD Index[3];
};

struct FProcMeshLink
{
	_WORD A, B;
	FLOAT Weight;
};

struct FProcMeshShared
{
	_WORD First, Second;
};

struct FProcMeshData
{
	TArray<FProcVertData> Verts;
	TArray<FProcMeshFace> Faces;
	TArray<FProcMeshLink> Links;
	TArray<FProcMeshShared> Shared;
	UStaticMesh* BuiltMesh = nullptr;
	INT BuiltRigidEdges = 0;
};

typedef TArray<FProcMeshVertex> FProcMeshVertexArray;

// The fields the native code reads, with the script properties between
// them: bProcMeshReserved is the first flag of the word whose second flag is
// bRigidEdges.
#define ZR_AXPROCMESH_MEMBERS(M)                                                                                       \
	M(NATIVE, FProcMeshVertexArray, ProcVerts, 1, DWORD(CPF_Native) | CPF_Transient, "")                               \
	M(FLOAT, FLOAT, Damping, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, MinOffset, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, MaxOffset, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, PushScale, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, MoveScale, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, RestoreForce, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, KickFraction, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, KickSpeed1, 1, CPF_Edit, "")                                                                       \
	M(FLOAT, FLOAT, KickSpeed2, 1, CPF_Edit, "")                                                                       \
	M(FLOAT, FLOAT, KickInterval1, 1, CPF_Edit, "")                                                                    \
	M(FLOAT, FLOAT, KickInterval2, 1, CPF_Edit, "")                                                                    \
	M(FLOAT, FLOAT, KickCountdown, 1, CPF_Transient, "")                                                               \
	M(BYTE, BYTE, FreezeMotion, 1, CPF_Edit, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bProcMeshReserved, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bRigidEdges, 1, CPF_Edit, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(POINTER, FProcMeshData*, MeshData, 1, DWORD(CPF_Native) | CPF_Transient, "")                                     \
	M(FLOAT, FLOAT, MaxTouchImpulse, 1, CPF_Edit, "")

class AxProcMesh : public AActor
{
	DECLARE_CLASS(AxProcMesh, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AXPROCMESH_MEMBERS)

	AxProcMesh() {}

	// UObject.
	void PostLoad() override;
	void Destroy() override;
	void PostEditChange() override;
	// AActor.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void Spawned() override;

	// Builds the simulation data from the static mesh, unless it was built
	// from the same mesh with the same rigid-edge setting.
	void CalcMeshData();
	// Pokes the surface at a world position (script: ProcPling).
	void ProcPling(const FVector& Position, FLOAT Strength, FLOAT Radius, FVector& HitLocation, FVector& HitNormal);
	void execProcPling(FFrame& Stack, void* Result);

	// The simulation step alone (no actor tick); true when it ran.
	UBOOL TickSprings(FLOAT DeltaTime);
	// Draws the deformed copy of the static mesh (ZrProcMeshRender.cpp):
	// only with a Texture, vertices, and the static mesh the data was built
	// from; the first skin (else Texture) over every section, dynamic
	// lights up to MaxLights.
	void Render(FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights, FRenderInterface* RI);

private:
	void FreeMeshData();
	void RecomputeNormals();
};
ZR_MEMBER_TABLE(AxProcMesh, ZR_AXPROCMESH_MEMBERS, ZR_NO_EVENTS)

// The one vertex stream every spring mesh draws from: its owner's
// ProcVerts, 36 bytes each (position, normal, colour, one UV pair). Each
// draw makes its actor the owner and raises the revision, so the device
// takes the vertices afresh.
class FProcVertStream : public FVertexStream
{
public:
	QWORD CacheId;
	INT Revision = 0;
	AxProcMesh* Owner = nullptr;

	FProcVertStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return INT(sizeof(FProcMeshVertex)); }
	INT GetSize() override { return Owner ? Owner->ProcVerts.Num() * INT(sizeof(FProcMeshVertex)) : 0; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT /*FirstVertex*/) override { *Dest = nullptr; }
};
extern FProcVertStream procVertStream;

// Rebakes the instance's colour stream from its steady lights.
void CalculateLighting(UStaticMesh* Mesh, UStaticMeshInstance* Instance, AActor* Actor);
// Appends the link {A, B} unless it or {B, A} exists; true when appended.
UBOOL AddUniqueLink(TArray<FProcMeshLink>& Links, _WORD A, _WORD B, FLOAT Weight);
// Faces that have A and B as consecutive corners, in either direction.
INT CountEdges(TArray<FProcMeshFace>& Faces, _WORD A, _WORD B);

// The spring mesh's natives, found by name ("intAxProcMeshexecProcPling").
void* appFindEngineProcMeshNative(const TCHAR* Name);
