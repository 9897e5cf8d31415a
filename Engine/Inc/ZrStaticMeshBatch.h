// Static-mesh batching: the sections of static, visible static-mesh actors
// moved into world space once and joined, material by material, into one
// vertex stream and index buffer per batch, which the device caches; each
// frame only the visible sections are noted and drawn, one call each.
#pragma once

#include "Core.h"
#include "ZrRenderDevice.h"

class AActor;
class ULevel;
class UMaterial;
class FLevelSceneNode;
struct FStaticMeshBatch;

enum
{
	// A batch takes no more sections once its vertex data pass this.
	BATCH_MAX_VERTEX_BYTES = 0x7FFFF,
	// Vertex ranges and indices are 16-bit: a batch holds at most this many.
	BATCH_MAX_VERTICES = 65536,
	// A stream declaration holds eight components: position, normal,
	// colour and at most five UV channels.
	BATCH_MAX_UV_CHANNELS = 5,
};

// How many UV channels a material's mask of required streams asks for:
// one more than its highest set bit (0 for none, 8 with bit 7).
INT appUVStreamCount(BYTE Mask);
// Bytes per vertex of a batch's stream for such a mask.
inline INT appBatchVertexSize(BYTE Mask)
{
	return 8 * appUVStreamCount(Mask) + 28;
}

// The world-space vertices of a batch: position, normal, colour, then
// NumUVs pairs of coordinates.
class FStaticMeshBatchVertexStream : public FVertexStream
{
public:
	FStaticMeshBatch* Batch = nullptr;
	QWORD CacheId;
	INT Size = 0;
	INT NumUVs = 0;
	INT Stride = 28;
	INT HasNormals = 1;

	FStaticMeshBatchVertexStream();
	explicit FStaticMeshBatchVertexStream(UMaterial* Material);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return Stride; }
	INT GetSize() override { return Size; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT /*FirstVertex*/) override { *Dest = nullptr; }
};

// The indices of a batch, each element's rebased onto its vertex range.
class FStaticMeshBatchIndexBuffer : public FIndexBuffer
{
public:
	FStaticMeshBatch* Batch = nullptr;
	QWORD CacheId;
	INT Size = 0;

	FStaticMeshBatchIndexBuffer();
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Size; }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

struct FStaticMeshBatch
{
	// One section of one actor in the batch.
	struct FBatchElement
	{
		AActor* Actor;
		INT SectionIndex;
		INT FirstIndex;
		INT NumPrimitives;
		_WORD MinVertexIndex;
		_WORD MaxVertexIndex;
	};

	UMaterial* Material = nullptr;
	UBOOL Sorted = 0;
	TArray<FBatchElement> Elements;
	FStaticMeshBatchVertexStream Vertices;
	FStaticMeshBatchIndexBuffer Indices;

	FStaticMeshBatch() {}
	// Sorted when sorting is allowed and the material requires it.
	FStaticMeshBatch(UMaterial* InMaterial, UBOOL NoSorting);
	// Appends a section of the actor's static mesh; its element number, or
	// -1 when the section has no triangles.
	INT AddElement(AActor* Actor, INT SectionIndex);
	// Whether a section of Vertices vertices still fits (16-bit ranges).
	UBOOL HasRoomFor(INT NumVertices) const;
	// Points the stream and the index buffer at this batch (after the
	// level's batch array stops moving).
	void LinkParts()
	{
		Vertices.Batch = this;
		Indices.Batch = this;
	}
};
ZR_DECLARE_RELOCATABLE(FStaticMeshBatch)

// Whether the level may batch the actor: static, shown, a static mesh of
// triangle lists only, no projector on it, and materials of at most five
// UV channels.
UBOOL appIsBatchableActor(AActor* Actor);
// The material a section draws with: the actor's skin, else the mesh's,
// else the default material.
UMaterial* appStaticMeshSectionMaterial(AActor* Actor, INT Section);

// One triangle of a sorted batch: its depth key (larger is farther) and
// its corners, rebased into the batch's vertex stream.
struct FTriangleSortInfo
{
	INT SortKey;
	_WORD Indices[3];
};

// The indices of the visible elements of a sorted batch, made afresh each
// frame: an element nearer than 8192 units has its triangles back to front
// from the eye, a farther one keeps its mesh's order; a mirrored actor's
// triangles are wound the other way round.
class FSortedStaticMeshBatchIndexBuffer : public FIndexBuffer
{
public:
	FStaticMeshBatch* Batch;
	INT* Elements;
	INT NumElements;
	FVector ViewLocation;
	QWORD CacheId;
	INT Size;

	FSortedStaticMeshBatchIndexBuffer(FStaticMeshBatch* InBatch, INT* InElements, INT InNumElements,
	                                  const FVector& InViewLocation);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Size; }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

// The frame's notes of visible batched sections (in GSceneMem).
struct FStaticMeshBatchList
{
	ULevel* Level = nullptr;
	INT* Batches = nullptr;
	INT** BatchElements = nullptr;
	INT* NumBatchElements = nullptr;
	INT NumBatches = 0;

	// The list of a level's batches, every note empty.
	static FStaticMeshBatchList* Create(ULevel* Level);
	// Draws the noted sections, then forgets the notes.
	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI);
};

// Notes the actor's batched sections as visible this frame; nothing for an
// actor without a slot for every section. With a view whose projectors
// show (and which is no wireframe), the static projections of the actor's
// projector base join the frame's projector batches.
void RenderBatchedStaticMesh(AActor* Actor, FStaticMeshBatchList* List, FLevelSceneNode* SceneNode = nullptr);
