// Projector batches: the primitives of static records and of moving
// projectors clipped per node, the 32-entry block chain, the composite
// stream and index buffer over a batch, and drawing a batch in one call.
#include "Engine.h"
#include "ZrProjector.h"
#include "ZrProjectorBatch.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <cstring>

// Collects projector geometry into batches that share projected material, surface material,
// blending and two-sidedness, so that each batch goes out in one indexed draw. Static records
// become primitives in appBatchStaticProjectors, which asks appFindProjectorBatch for a batch and
// adds the primitive to it. Adding keeps running byte totals, and Render sizes the vertex stream
// and index buffer from them. Both buffers walk the same block chain in the same order, which is
// what makes the indices match the vertices. The list points at batches in GSceneMem, so
// appRenderProjectorBatches empties it once they are drawn.
TList<FProjectorRenderBatch*>* GProjectorBatchList = nullptr;

/*-----------------------------------------------------------------------------
    Vertices.
-----------------------------------------------------------------------------*/

void appWriteProjectorVertex(BYTE* Dest, INT Stride, const FVector& Position, FLOAT Intensity,
                             const FProjectorRenderInfo* Info, FLOAT BaseU, FLOAT BaseV)
{
	FVector UVW = Info->ProjectionTransform.TransformFVector(Position);
	// An orthographic projection is not divided by its depth.
	if (!(Info->RenderFlags & PRI_Perspective))
		UVW.Z = 1.f;
	// The clamp comes before the narrowing: 0.5 gives 127.5 and is cut to 127, while 1.2 gives
	// 306, which would wrap to 50 in a byte if it were not held at 255.
	const BYTE I = BYTE(appTrunc(ZrMathDetail::FClamp(Intensity * 255.f, 0.f, 255.f)));
	// Position takes bytes 0 to 11, colour 12 to 15, the projected coordinate 16 to 27 and the
	// base coordinate 28 to 35. FCompositeVertexStream::GetComponents declares the same order, so
	// the two must change together.
	std::memcpy(Dest, &Position, 12);
	const BYTE Colour[4] = {I, I, I, I};
	std::memcpy(Dest + 12, Colour, 4);
	std::memcpy(Dest + 16, &UVW, 12);
	// With the shorter stride these 8 bytes would land in the next vertex.
	if (Stride >= PROJECTOR_BASE_VERTEX_SIZE)
	{
		const FLOAT Base[2] = {BaseU, BaseV};
		std::memcpy(Dest + 28, Base, 8);
	}
}

// The counts are taken now and feed the batch totals, but the record itself is held by pointer and
// read again at draw time. It must stay alive and keep its size until then.
FStaticProjectorPrimitive::FStaticProjectorPrimitive(FStaticProjectorInfo* InInfo) : Info(InInfo)
{
	NumVertices = Info->Vertices.Num();
	NumIndices = Info->Indices.Num();
}

void FStaticProjectorPrimitive::GetIndices(_WORD* Dest, _WORD BaseVertexIndex)
{
	// Record indices count from the primitive's own first vertex, so index 2 with a base of 100
	// becomes 102.
	for (INT i = 0; i < Info->Indices.Num(); i++)
		Dest[i] = _WORD(Info->Indices(i) + BaseVertexIndex);
}

void FStaticProjectorPrimitive::GetVertices(BYTE* Dest)
{
	const FProjectorRenderInfo* R = Info->RenderInfo;
	// Must agree with the batch's Stride, by which GetStreamData steps. It does because the same
	// Material is passed to appFindProjectorBatch.
	const INT Stride = Info->Material ? PROJECTOR_BASE_VERTEX_SIZE : PROJECTOR_VERTEX_SIZE;
	const FLOAT Fade = R->TimeFade();
	// Base coordinates are used only when there is one per vertex; otherwise zeros are written.
	const UBOOL bUVs = Info->Material && Info->UVs.Num() == Info->Vertices.Num();
	for (INT i = 0; i < Info->Vertices.Num(); i++, Dest += Stride)
	{
		const FStaticProjectorVertex& V = Info->Vertices(i);
		appWriteProjectorVertex(Dest, Stride, V.Position, V.Attenuation * Fade, R, bUVs ? Info->UVs(i).U : 0.f,
		                        bUVs ? Info->UVs(i).V : 0.f);
	}
}

FStaticBspProjectorPrimitive::FStaticBspProjectorPrimitive(FStaticProjectorInfo* InInfo)
    : FStaticProjectorPrimitive(InInfo)
{
	// Replaces the record's index count, since GetIndices writes a fan here: 5 vertices make 3
	// triangles, or 9 indices. At least 3 vertices are needed for a positive count.
	NumIndices = 3 * NumVertices - 6;
}

namespace
{
// A fan around the first vertex: (B, B + i - 1, B + i) for i = 2 .. N - 1.
void WriteProjectorFan(_WORD* Dest, INT N, _WORD B)
{
	// With N = 5 and B = 10 this writes (10, 11, 12), (10, 12, 13) and (10, 13, 14), the 3 * N - 6
	// indices that were counted.
	for (INT i = 2; i < N; i++)
	{
		*Dest++ = B;
		*Dest++ = _WORD(B + i - 1);
		*Dest++ = _WORD(B + i);
	}
}
} // namespace

void FStaticBspProjectorPrimitive::GetIndices(_WORD* Dest, _WORD BaseVertexIndex)
{
	WriteProjectorFan(Dest, Info->Vertices.Num(), BaseVertexIndex);
}

void FDynamicBspProjectorPrimitive::GetIndices(_WORD* Dest, _WORD BaseVertexIndex)
{
	WriteProjectorFan(Dest, NumVertices, BaseVertexIndex);
}

void FDynamicBspProjectorPrimitive::GetVertices(BYTE* Dest)
{
	// Everything comes from the record: its projector may have gone.
	const FProjectorRenderInfo* R = RenderInfo;
	const INT Stride = BaseMaterial ? PROJECTOR_BASE_VERTEX_SIZE : PROJECTOR_VERTEX_SIZE;
	const FLOAT Fade = R->TimeFade();
	// Light fades with the angle between the surface and the reversed projection direction,
	// reaching zero for surfaces turned away. PRI_BackFaces leaves this factor out, so those
	// surfaces are lit as well.
	const FLOAT Facing = (R->RenderFlags & PRI_BackFaces) ? 1.f : std::max(0.f, FLOAT(Normal | -R->Direction));
	for (INT i = 0; i < NumVertices; i++, Dest += Stride)
		appWriteProjectorVertex(Dest, Stride, Vertices[i], Facing * R->Gradient(Vertices[i]) * Fade, R);
}

/*-----------------------------------------------------------------------------
    Batches.
-----------------------------------------------------------------------------*/

template <class T> void FRenderBatch<T>::AddPrimitive(T* Primitive)
{
	// The fill of the last block is derived from the total. With 32 entries, the 33rd primitive
	// finds 32 - 0 equal to the block size and opens a block whose FirstIndex is 32.
	if (!LastBlock || NumPrimitives - LastBlock->FirstIndex == PROJECTOR_BLOCK_SIZE)
	{
		FBlock* Block = NewZeroed<FBlock>(GSceneMem, 1);
		Block->Next = nullptr;
		if (LastBlock)
		{
			Block->FirstIndex = LastBlock->FirstIndex + PROJECTOR_BLOCK_SIZE;
			LastBlock->Next = Block;
		}
		else
		{
			Block->FirstIndex = 0;
			FirstBlock = Block;
		}
		LastBlock = Block;
	}
	LastBlock->Primitives[NumPrimitives - LastBlock->FirstIndex] = Primitive;
	NumPrimitives++;
}
template struct FRenderBatch<FProjectorRenderPrimitive>;

// The primitive's counts must be final before this call, because the totals decide how much buffer
// space its later writes get. An index takes 2 bytes.
void FProjectorRenderBatch::Add(FProjectorRenderPrimitive* Primitive)
{
	AddPrimitive(Primitive);
	VertexBytes += Primitive->NumVertices * Stride;
	IndexBytes += Primitive->NumIndices * 2;
}

INT FCompositeVertexStream::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[2] = FVertexComponent(CT_Float3, FVF_TexCoord0);
	if (!Batch->SurfaceMaterial)
		return 3;
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0 + 1);
	return 4;
}

void FCompositeVertexStream::GetStreamData(void* Dest)
{
	BYTE* Out = static_cast<BYTE*>(Dest);
	Batch->ForEach([&](FProjectorRenderPrimitive* P) {
		P->GetVertices(Out);
		Out += P->NumVertices * Stride;
	});
}

void FCompositeIndexBuffer::GetContents(void* Data)
{
	// Two primitives of 4 and 6 vertices get the bases 0 and 4, and a third would start at 10. The
	// 65536 vertex limit in appFindProjectorBatch keeps these sums within 16 bits.
	_WORD* Out = static_cast<_WORD*>(Data);
	_WORD Base = 0;
	Batch->ForEach([&](FProjectorRenderPrimitive* P) {
		P->GetIndices(Out, Base);
		Out += P->NumIndices;
		Base = _WORD(Base + P->NumVertices);
	});
}

void FProjectorRenderBatch::Render(FSceneNode* /*SceneNode*/, FRenderInterface* RI)
{
	guard(FProjectorRenderBatch::Render);
	static UProjectorMaterial* ProjectorMaterial = nullptr;
	if (!ProjectorMaterial)
		appSharedTempObject(ProjectorMaterial, TEXT("ProjectorBatchMaterial"))->bPrecomputedCoords = 1;
	// One material object serves all batches, so every field that differs between them is set
	// again on each call.
	ProjectorMaterial->ProjectedMaterial = ProjectedMaterial;
	ProjectorMaterial->SurfaceMaterial = SurfaceMaterial;
	ProjectorMaterial->BaseMaterialBlend = BYTE(BaseMaterialBlend & 0xFF);
	ProjectorMaterial->FrameBufferBlend = BYTE(FrameBufferBlend & 0xFF);
	ProjectorMaterial->bPrecomputedCoords = 1;
	ProjectorMaterial->bSurfaceTwoSided = bSurfaceTwoSided & 1;
	RI->PushState();
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(ProjectorMaterial, nullptr, nullptr, nullptr);
	// The projected triangles lie on surfaces that are drawn in their own right, so they need a
	// bias to win the depth test.
	RI->SetZBias(1);
	FCompositeVertexStream Stream(this, VertexBytes, Stride);
	FCompositeIndexBuffer Indices(this, IndexBytes);
	// The stream goes first because the index buffer call needs the base vertex it returns.
	const INT BaseVertexIndex = RI->SetDynamicStream(VS_FixedFunction, &Stream);
	const INT FirstIndex = RI->SetDynamicIndexBuffer(&Indices, BaseVertexIndex);
	// Three 2-byte indices make a triangle, so 36 index bytes are 6 triangles. The last argument
	// is the highest vertex used: 280 bytes at a stride of 28 are 10 vertices, giving 9.
	RI->DrawPrimitive(PT_TriangleList, FirstIndex, IndexBytes / 6, 0, VertexBytes / Stride - 1);
	GStats.AddDword(GEngineStats.STATS_Projector_Projectors, DWORD(NumPrimitives));
	GStats.AddDword(GEngineStats.STATS_Projector_Triangles, DWORD(IndexBytes / 6));
	RI->PopState();
	unguard;
}

FProjectorRenderBatch* appFindProjectorBatch(FProjectorRenderInfo* Info, UMaterial* SurfaceMaterial, INT TwoSided,
                                             INT NumVertices)
{
	guard(appFindProjectorBatch);
	FProjectorRenderBatch* Found = nullptr;
	for (TList<FProjectorRenderBatch*>* L = GProjectorBatchList; L; L = L->Next)
	{
		FProjectorRenderBatch* B = L->Element;
		// The byte limit tests what the batch already holds, so the last primitive may carry it
		// past the limit. The vertex limit counts the newcomer: 65000 + 600 exceeds 65536 and
		// opens a new batch. When several batches match, the last one in the list is taken.
		if (B->ProjectedMaterial == Info->Material && B->FrameBufferBlend == Info->FrameBufferBlend &&
		    B->BaseMaterialBlend == Info->BaseMaterialBlend && B->SurfaceMaterial == SurfaceMaterial &&
		    B->bSurfaceTwoSided == TwoSided && B->VertexBytes <= PROJECTOR_BATCH_MAX_BYTES &&
		    B->VertexBytes / B->Stride + NumVertices <= 65536)
			Found = B;
	}
	if (Found)
		return Found;
	FProjectorRenderBatch* B = appNewInSceneMem<FProjectorRenderBatch>(GSceneMem);
	B->ProjectedMaterial = Info->Material;
	B->FrameBufferBlend = Info->FrameBufferBlend;
	B->BaseMaterialBlend = Info->BaseMaterialBlend;
	B->SurfaceMaterial = SurfaceMaterial;
	B->bSurfaceTwoSided = TwoSided;
	// Stride can be fixed for the batch's lifetime because only primitives with the same
	// SurfaceMaterial are matched to it.
	B->Stride = SurfaceMaterial ? PROJECTOR_BASE_VERTEX_SIZE : PROJECTOR_VERTEX_SIZE;
	appListPush(GProjectorBatchList, B);
	return B;
	unguard;
}

void appRenderProjectorBatches(FSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(appRenderProjectorBatches);
	// An empty batch is passed over, as its highest vertex would come out as -1.
	for (TList<FProjectorRenderBatch*>* L = GProjectorBatchList; L; L = L->Next)
		if (L->Element->NumPrimitives)
			L->Element->Render(SceneNode, RI);
	GProjectorBatchList = nullptr;
	unguard;
}

FProjectionClock appProjectionClock(AActor* Actor, FSceneNode* SceneNode)
{
	FProjectionClock Clock;
	if (Actor && Actor->Level)
		Clock.Now = DOUBLE(Actor->Level->TimeSeconds);
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	Clock.bDrawable = appProjectorsDrawable(Client, Viewport ? Viewport->RenDev : nullptr);
	return Clock;
}

void appBatchStaticProjectors(TArray<FStaticProjectorInfo*>& Records, const FProjectionClock& Clock)
{
	guard(appBatchStaticProjectors);
	appKeepStaticProjectors(Records, Clock.Now, Clock.bDrawable);
	for (FStaticProjectorInfo* Record : Records)
	{
		// Fewer than three vertices or indices make no triangle, and skipping here avoids opening
		// a batch for nothing.
		if (Record->Vertices.Num() < 3 || Record->Indices.Num() < 3)
			continue;
		FProjectorRenderBatch* Batch =
		    appFindProjectorBatch(Record->RenderInfo, Record->Material, Record->TwoSided, Record->Vertices.Num());
		Batch->Add(appNewInSceneMem<FStaticProjectorPrimitive>(GSceneMem, Record));
	}
	unguard;
}

// Picks the surface material that must take part in the projection, or null when the surface can
// be ignored. With a BaseMaterialBlend of 0 only materials with some form of transparency qualify;
// any other value keeps M and leaves TwoSided at 0.
UMaterial* appProjectorBaseMaterial(const FProjectorRenderInfo* Info, UMaterial* M, INT& TwoSided)
{
	TwoSided = 0;
	if (!M)
		return nullptr;
	if (Info->BaseMaterialBlend != 0)
		return M;
	if (UTexture* Tex = Cast<UTexture>(M))
		return (Tex->bMasked || Tex->bAlphaTexture) ? M : nullptr;
	if (UShader* Shader = Cast<UShader>(M))
	{
		// Set even when the shader has no Opacity and null is returned.
		TwoSided = Shader->TwoSided ? 1 : 0;
		return Shader->Opacity ? M : nullptr;
	}
	if (UFinalBlend* Blend = Cast<UFinalBlend>(M))
		if (Blend->FrameBufferBlending == 2)
		{
			TwoSided = Blend->TwoSided ? 1 : 0;
			return M;
		}
	return nullptr;
}

UBOOL appProjectorReachesActor(FProjectorRenderInfo* Info, AActor* Actor, const FBox& Box,
                               TList<FProjectorRenderInfo*>* Already)
{
	if (!Info || !Actor)
		return 0;
	// A projector already in the list is refused, so it is not attached twice.
	for (TList<FProjectorRenderInfo*>* L = Already; L; L = L->Next)
		if (L->Element == Info)
			return 0;
	if ((Actor->Mesh && !Info->bAttachActors) || (Actor->StaticMesh && !Info->bAttachStaticMeshes))
		return 0;
	const FVector C = (Box.Min + Box.Max) * 0.5f, E = (Box.Max - Box.Min) * 0.5f;
	// The right side is the box's reach along the plane normal. For a normal of (1, 0, 0) and a
	// half width of 10, a centre at -8 still straddles the plane and is kept, while one at -12 is
	// rejected. A box outside the volume but not wholly behind any single plane still passes.
	for (const FPlane& Plane : Info->VolumePlanes)
		if (Plane.PlaneDot(C) < -(appFabs(Plane.X * E.X) + appFabs(Plane.Y * E.Y) + appFabs(Plane.Z * E.Z)))
			return 0;
	return 1;
}
