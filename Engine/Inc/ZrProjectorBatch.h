// Projector batches: the pieces of projections a frame draws (static
// records of BSP nodes and meshes, moving projectors clipped per node),
// collected by material set-up into batches in scene memory and drawn with
// one dynamic vertex stream, one index buffer and one call each
// (Engine/Src/Render/Projector/ZrProjectorBatch.cpp).
#pragma once

#include "ZrActorRecords.h"
#include "ZrRenderDevice.h"

#include <new>
#include <utility>

class AActor;
class FSceneNode;
class FRenderInterface;
class UMaterial;
template <class T> class TList;

// One piece of a projection: writes its vertices (28 bytes each, 36 with
// the surface's texture coordinates) and its 16-bit indices.
class FProjectorRenderPrimitive
{
public:
	INT NumIndices = 0;
	INT NumVertices = 0;

	virtual void GetIndices(_WORD* Dest, _WORD BaseVertexIndex) = 0;
	virtual void GetVertices(BYTE* Dest) = 0;
};

// The vertex every projector primitive writes: world position, the
// intensity in all four colour bytes, the projector coordinates and (with a
// surface material) the surface's own coordinates.
struct FProjectorVertex
{
	FVector Position;
	BYTE Intensity[4];
	FLOAT U, V, W;
	FLOAT BaseU, BaseV;
};
enum
{
	PROJECTOR_VERTEX_SIZE = 28,
	PROJECTOR_BASE_VERTEX_SIZE = 36,
	// A batch stops taking primitives past this many vertex bytes.
	PROJECTOR_BATCH_MAX_BYTES = 99999,
	PROJECTOR_BLOCK_SIZE = 32,
};

// Writes one projector vertex at Dest (Stride 28 or 36).
void appWriteProjectorVertex(BYTE* Dest, INT Stride, const FVector& Position, FLOAT Intensity,
                             const FProjectorRenderInfo* Info, FLOAT BaseU = 0.f, FLOAT BaseV = 0.f);

// A static record drawn as it is; the record's triangles (a mesh section)
// or, for a BSP record, a fan.
class FStaticProjectorPrimitive : public FProjectorRenderPrimitive
{
public:
	FStaticProjectorInfo* Info = nullptr;
	explicit FStaticProjectorPrimitive(FStaticProjectorInfo* InInfo);
	void GetIndices(_WORD* Dest, _WORD BaseVertexIndex) override;
	void GetVertices(BYTE* Dest) override;
};
class FStaticBspProjectorPrimitive : public FStaticProjectorPrimitive
{
public:
	explicit FStaticBspProjectorPrimitive(FStaticProjectorInfo* InInfo);
	void GetIndices(_WORD* Dest, _WORD BaseVertexIndex) override;
};
// A moving projector clipped against one BSP node this frame.
class FDynamicBspProjectorPrimitive final : public FProjectorRenderPrimitive
{
public:
	UMaterial* BaseMaterial = nullptr;
	FProjectorRenderInfo* RenderInfo = nullptr;
	// The clipped polygon, reversed, in scene memory.
	FVector* Vertices = nullptr;
	FVector Normal = FVector(0, 0, 1);

	void GetIndices(_WORD* Dest, _WORD BaseVertexIndex) override;
	void GetVertices(BYTE* Dest) override;
};

// Primitives in a chain of 32-entry blocks in scene memory.
template <class T> struct FRenderBatch
{
	struct FBlock
	{
		INT FirstIndex;
		T* Primitives[PROJECTOR_BLOCK_SIZE];
		FBlock* Next;
	};
	FBlock* FirstBlock = nullptr;
	FBlock* LastBlock = nullptr;
	INT NumPrimitives = 0;

	void AddPrimitive(T* Primitive);
	template <class F> void ForEach(F&& Visit) const
	{
		for (FBlock* B = FirstBlock; B; B = B->Next)
			for (INT i = 0; i < PROJECTOR_BLOCK_SIZE && B->FirstIndex + i < NumPrimitives; i++)
				Visit(B->Primitives[i]);
	}
};

class FProjectorRenderBatch : public FRenderBatch<FProjectorRenderPrimitive>
{
public:
	UMaterial* SurfaceMaterial = nullptr;
	UMaterial* ProjectedMaterial = nullptr;
	INT BaseMaterialBlend = 0;
	INT FrameBufferBlend = 0;
	INT bSurfaceTwoSided = 0;
	INT Stride = PROJECTOR_VERTEX_SIZE;
	INT VertexBytes = 0;
	INT IndexBytes = 0;

	// Appends a primitive and counts its bytes.
	void Add(FProjectorRenderPrimitive* Primitive);
	// Draws the batch with one dynamic stream, index buffer and call.
	void Render(FSceneNode* SceneNode, FRenderInterface* RI);
};

// The concatenated vertices and indices of a batch's primitives.
class FCompositeVertexStream : public FVertexStream
{
public:
	FProjectorRenderBatch* Batch;
	INT Size;
	INT Stride;
	FCompositeVertexStream(FProjectorRenderBatch* InBatch, INT InSize, INT InStride)
	    : Batch(InBatch), Size(InSize), Stride(InStride)
	{
	}
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return Stride; }
	INT GetSize() override { return Size; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT /*FirstVertex*/) override { *Dest = nullptr; }
};
class FCompositeIndexBuffer : public FIndexBuffer
{
public:
	FProjectorRenderBatch* Batch;
	INT Size;
	FCompositeIndexBuffer(FProjectorRenderBatch* InBatch, INT InSize) : Batch(InBatch), Size(InSize) {}
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Size; }
	INT GetIndexSize() override { return 2; }
	void GetContents(void* Data) override;
};

// The frame's batches, newest first, in scene memory.
extern TList<FProjectorRenderBatch*>* GProjectorBatchList;

// The batch a piece of NumVertices vertices of Info over SurfaceMaterial
// joins: the oldest one with the same set-up that has room (the vertex
// bytes limit, and 16-bit indices), else a new one pushed at the head.
FProjectorRenderBatch* appFindProjectorBatch(FProjectorRenderInfo* Info, UMaterial* SurfaceMaterial, INT TwoSided,
                                             INT NumVertices);
// Draws every batch of the frame and empties the list.
void appRenderProjectorBatches(FSceneNode* SceneNode, FRenderInterface* RI);

// What the keep rule of the projections onto one actor reads: the level
// time of the actor's level and whether the view's client and device draw
// projections at all.
struct FProjectionClock
{
	DOUBLE Now = 0.0;
	UBOOL bDrawable = 0;
};
FProjectionClock appProjectionClock(AActor* Actor, FSceneNode* SceneNode);
// The static records of a mesh actor into the frame's batches: lapsed ones
// are released and leave Records, the rest join a batch each as one
// primitive (records of fewer than three vertices draw nothing).
void appBatchStaticProjectors(TArray<FStaticProjectorInfo*>& Records, const FProjectionClock& Clock);

// The surface material a projection onto a surface of material M keeps
// (masked textures, shaders with an opacity, alpha-blended final blends, or
// any material when the projection blends with it), and its two-sidedness.
UMaterial* appProjectorBaseMaterial(const FProjectorRenderInfo* Info, UMaterial* M, INT& TwoSided);

// Whether the projection of Info reaches the actor with world box Box: its
// projector projects onto actors of its kind (meshes with bAttachActors,
// static meshes with bAttachStaticMeshes), the box is not wholly outside
// one of the volume planes, and Already does not hold it yet.
UBOOL appProjectorReachesActor(FProjectorRenderInfo* Info, AActor* Actor, const FBox& Box,
                               TList<FProjectorRenderInfo*>* Already);

// An object of T made in Mem (scene memory): it is never destroyed, the
// memory goes with the frame.
template <class T, class... A> T* appNewInSceneMem(FMemStack& Mem, A&&... Args)
{
	return new (Mem.PushBytes(sizeof(T), alignof(T))) T(std::forward<A>(Args)...);
}
