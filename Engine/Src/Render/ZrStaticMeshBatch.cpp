// Static-mesh batches: building their elements, filling their world-space
// streams and indices for the device, and drawing the frame's visible
// sections of each, the sorted ones back to front.
#include <algorithm>
#include "Engine.h"
#include "ZrProjectorBatch.h"
#include "ZrRenderLevel.h"
#include "ZrStaticMeshBatch.h"

// Merges sections of static-mesh actors that share a material into common vertex and index buffers
// and draws only the visible ones. AddElement merely reserves ranges by growing the Size of both
// buffers; GetStreamData and GetContents write the bytes later, walking Elements in the same
// order, so the reserved ranges and the written data have to agree. During a frame
// RenderBatchedStaticMesh notes an actor's visible elements in the frame's list, which lives in
// GSceneMem. Render then draws the unsorted batches, after them the sorted ones, and resets the
// list.
INT appUVStreamCount(BYTE Mask)
{
	INT Count = 0;
	// The highest set bit decides, so gaps count as channels: mask 5 (bits 0 and 2) gives 3, and
	// mask 0 gives 0.
	for (INT k = 0; k < 8; k++)
		if (Mask & (1 << k))
			Count = k + 1;
	return Count;
}

// The actor's own skin wins, then the mesh's material for the section, then the default material.
// A section outside the mesh's list simply falls through to the default.
UMaterial* appStaticMeshSectionMaterial(AActor* Actor, INT Section)
{
	if (UMaterial* Skin = Actor->GetSkin(Section))
		return Skin;
	UStaticMesh* Mesh = Actor->StaticMesh;
	if (Mesh && Section >= 0 && Section < Mesh->Materials.Num() && Mesh->Materials(Section).Material)
		return Mesh->Materials(Section).Material;
	return UMaterial::GetDefaultMaterial();
}

UBOOL appIsBatchableActor(AActor* A)
{
	// Batched vertices are stored in world space and drawn with an identity transform, so an actor
	// that moved would leave its triangles behind; hence the bStatic test.
	if (!A || !A->bStatic || A->bHidden || A->DrawType != DT_StaticMesh || !A->StaticMesh ||
	    A->StaticProjectors.Num())
		return 0;
	UStaticMesh* Mesh = A->StaticMesh;
	for (INT s = 0; s < Mesh->Sections.Num(); s++)
	{
		// Strips and materials of more UV channels than a stream holds
		// draw on their own.
		if (Mesh->Sections(s).bStrip)
			return 0;
		UMaterial* Material = appStaticMeshSectionMaterial(A, s);
		if (Material && appUVStreamCount(Material->RequiredUVStreams()) > BATCH_MAX_UV_CHANNELS)
			return 0;
		// An inverted vertex range would make AddElement reserve no bytes, or a negative number of
		// them.
		if (Mesh->Sections(s).MaxVertexIndex < Mesh->Sections(s).MinVertexIndex)
			return 0;
	}
	return 1;
}

/*-----------------------------------------------------------------------------
    The batch and its parts.
-----------------------------------------------------------------------------*/

FStaticMeshBatchVertexStream::FStaticMeshBatchVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}

FStaticMeshBatchVertexStream::FStaticMeshBatchVertexStream(UMaterial* Material)
    : CacheId(MakeCacheID(CID_VertexStream))
{
	// Position, normal and colour take 12 + 12 + 4 = 28 bytes and each UV pair 8 more, so two
	// channels give a stride of 44. No material means no UVs.
	NumUVs = Material ? appUVStreamCount(Material->RequiredUVStreams()) : 0;
	Stride = 28 + 8 * NumUVs;
}

INT FStaticMeshBatchVertexStream::GetComponents(FVertexComponent* Components)
{
	// With normals on, the order here must match what GetStreamData writes: position at byte 0,
	// normal at 12, colour at 24, UV pairs from 28.
	INT N = 0;
	Components[N++] = FVertexComponent(CT_Float3, FVF_Position);
	if (HasNormals)
		Components[N++] = FVertexComponent(CT_Float3, FVF_Normal);
	Components[N++] = FVertexComponent(CT_Color, FVF_Diffuse);
	for (INT n = 0; n < NumUVs && N < MAX_VERTEX_COMPONENTS; n++)
		Components[N++] = FVertexComponent(CT_Float2, FVF_TexCoord0 + n);
	return N;
}

namespace
{
FColor AddColors(FColor A, FColor B)
{
	// The sum is made in INT and capped, because a BYTE would wrap: 200 + 100 gives 255, not 44.
	auto Sum = [](BYTE X, BYTE Y) { return BYTE(std::min(INT(X) + INT(Y), 255)); };
	return FColor(Sum(A.R, B.R), Sum(A.G, B.G), Sum(A.B, B.B), Sum(A.A, B.A));
}

// A static-mesh instance whose colours can be used for the mesh: one per
// vertex and a visibility bitmap of the right size for every light.
UBOOL InstanceColorsValid(UStaticMesh* Mesh, UStaticMeshInstance* Instance)
{
	if (!Instance || Instance->ColorStream.Colors.Num() != Mesh->VertexStream.Vertices.Num())
		return 0;
	// One bit per vertex, rounded up to whole bytes: 9 vertices need 2.
	const INT Bytes = (Mesh->VertexStream.Vertices.Num() + 7) / 8;
	for (INT l = 0; l < Instance->LightInfos.Num(); l++)
		if (Instance->LightInfos(l).VisibilityBits.Num() != Bytes)
			return 0;
	return 1;
}
} // namespace

// Writes the vertices in Elements order, as AddElement reserved them, so vertex k of a section's
// range lands at the element's MinVertexIndex + k.
void FStaticMeshBatchVertexStream::GetStreamData(void* Dest)
{
	guard(FStaticMeshBatchVertexStream::GetStreamData);
	BYTE* Out = static_cast<BYTE*>(Dest);
	for (const FStaticMeshBatch::FBatchElement& E : Batch->Elements)
	{
		AActor* A = E.Actor;
		UStaticMesh* Mesh = A->StaticMesh;
		FDynamicActor* Proxy = A->GetActorRenderData();
		const FStaticMeshSection& S = Mesh->Sections(E.SectionIndex);
		// An unlit actor gets a fixed grey and its instance colours are not touched. Otherwise
		// usable instance colours are added to the proxy's base colour, and without them the base
		// colour stands alone.
		const UBOOL bOverride = A->bUnlit;
		const FColor Override(127, 127, 127, 255);
		UStaticMeshInstance* Instance = A->MeshLightingInstance;
		const UBOOL bInstance = !bOverride && InstanceColorsValid(Mesh, Instance);
		if (bInstance)
			CalculateLighting(Mesh, Instance, A);
		const INT UVs = std::min(Mesh->UVStreams.Num(), NumUVs);
		const FMatrix& M = Proxy->LocalToWorld;
		// Both ends are inclusive, which is why AddElement reserves Max - Min + 1 vertices.
		for (INT v = S.MinVertexIndex; v <= S.MaxVertexIndex; v++)
		{
			const FStaticMeshVertex& Vertex = Mesh->VertexStream.Vertices(v);
			const FVector P = M.TransformFVector(Vertex.Position);
			const FVector N = M.TransformNormal(Vertex.Normal);
			const FColor C = bOverride   ? Override
			                 : bInstance ? AddColors(Instance->ColorStream.Colors(v), Proxy->BaseColor)
			                             : Proxy->BaseColor;
			FLOAT* F = reinterpret_cast<FLOAT*>(Out);
			F[0] = P.X, F[1] = P.Y, F[2] = P.Z;
			F[3] = N.X, F[4] = N.Y, F[5] = N.Z;
			const DWORD Packed = appPackVertexColor(C);
			appMemcpy(Out + 24, &Packed, 4);
			FLOAT* UV = reinterpret_cast<FLOAT*>(Out + 28);
			for (INT n = 0; n < NumUVs; n++)
			{
				// The stride follows the material, not the mesh, so a channel the mesh lacks, or
				// one too short for this vertex, is still written, as zeros.
				const UBOOL bHas = n < UVs && v < Mesh->UVStreams(n).UVs.Num();
				UV[2 * n] = bHas ? Mesh->UVStreams(n).UVs(v).U : 0.f;
				UV[2 * n + 1] = bHas ? Mesh->UVStreams(n).UVs(v).V : 0.f;
			}
			Out += Stride;
		}
	}
	unguard;
}

FStaticMeshBatchIndexBuffer::FStaticMeshBatchIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}

namespace
{
// Writes the element's triangles rebased onto Base; a mirrored actor's
// triangles in reverse order of their corners.
_WORD* WriteElementIndices(_WORD* Out, const FStaticMeshBatch::FBatchElement& E, INT Base)
{
	AActor* A = E.Actor;
	UStaticMesh* Mesh = A->StaticMesh;
	const FStaticMeshSection& S = Mesh->Sections(E.SectionIndex);
	// A mirroring transform turns the winding of its triangles round. Swapping the outer corners
	// turns it back, so that one cull mode fits the whole batch.
	const UBOOL bMirrored = A->GetActorRenderData()->Determinant < 0.f;
	const TArray<_WORD>& Indices = Mesh->IndexBuffer.Indices;
	for (INT t = 0; t < E.NumPrimitives; t++)
	{
		_WORD Tri[3];
		for (INT c = 0; c < 3; c++)
		{
			const INT I = S.FirstIndex + t * 3 + c;
			// A position past the index list reads as the section's first vertex. With a section
			// starting at vertex 100 and Base 40, mesh index 103 becomes 43 and such a missing
			// index becomes 40.
			const INT Index = I < Indices.Num() ? Indices(I) : S.MinVertexIndex;
			Tri[c] = _WORD(Index - S.MinVertexIndex + Base);
		}
		if (bMirrored)
			std::swap(Tri[0], Tri[2]);
		*Out++ = Tri[0];
		*Out++ = Tri[1];
		*Out++ = Tri[2];
	}
	return Out;
}
} // namespace

void FStaticMeshBatchIndexBuffer::GetContents(void* Data)
{
	guard(FStaticMeshBatchIndexBuffer::GetContents);
	_WORD* Out = static_cast<_WORD*>(Data);
	// MinVertexIndex is the element's place in the batch's vertex stream, so the indices address
	// that stream directly and the draw calls need no vertex offset.
	for (const FStaticMeshBatch::FBatchElement& E : Batch->Elements)
		Out = WriteElementIndices(Out, E, E.MinVertexIndex);
	unguard;
}

// The material fixes the vertex stride here for the life of the batch. A null material gives an
// unsorted batch without UV channels.
FStaticMeshBatch::FStaticMeshBatch(UMaterial* InMaterial, UBOOL NoSorting)
    : Material(InMaterial), Sorted(!NoSorting && InMaterial && InMaterial->RequiresSorting()), Vertices(InMaterial)
{
}

UBOOL FStaticMeshBatch::HasRoomFor(INT NumVertices) const
{
	// Size counts bytes, so Size / Stride is the number of vertices already reserved. The limit
	// has to be asked about before AddElement, which does not test it and stores vertex positions
	// as 16-bit values.
	return Vertices.Size / Vertices.Stride + NumVertices <= BATCH_MAX_VERTICES;
}

// Returns the new element's index, or -1 for a section without triangles. RenderBatchedStaticMesh
// skips slots with a negative element index, so -1 can be stored as it is.
INT FStaticMeshBatch::AddElement(AActor* Actor, INT SectionIndex)
{
	guard(FStaticMeshBatch::AddElement);
	const FStaticMeshSection& S = Actor->StaticMesh->Sections(SectionIndex);
	// Strip sections keep their actor out of batching (appIsBatchableActor).
	check(!S.bStrip);
	if (!S.NumTriangles)
		return -1;
	const INT Index = Elements.AddZeroed();
	FBatchElement& E = Elements(Index);
	E.Actor = Actor;
	E.SectionIndex = SectionIndex;
	// The start positions are taken from the sizes before these grow below; growing first would
	// point the element past its own data. An index is 2 bytes, so after 10 triangles Size is 60
	// and FirstIndex 30.
	E.FirstIndex = Indices.Size / 2;
	E.NumPrimitives = S.NumTriangles;
	E.MinVertexIndex = _WORD(Vertices.Size / Vertices.Stride);
	// The last vertex is inclusive too: a section over vertices 100 to 149 placed at 40 covers 40
	// to 89 and reserves 50 vertices.
	E.MaxVertexIndex = _WORD(E.MinVertexIndex + (S.MaxVertexIndex - S.MinVertexIndex));
	Indices.Size += 6 * S.NumTriangles;
	Vertices.Size += (S.MaxVertexIndex - S.MinVertexIndex + 1) * Vertices.Stride;
	return Index;
	unguard;
}

/*-----------------------------------------------------------------------------
    The sorted index buffer.
-----------------------------------------------------------------------------*/

FSortedStaticMeshBatchIndexBuffer::FSortedStaticMeshBatchIndexBuffer(FStaticMeshBatch* InBatch, INT* InElements,
                                                                     INT InNumElements, const FVector& InViewLocation)
    : Batch(InBatch), Elements(InElements), NumElements(InNumElements), ViewLocation(InViewLocation),
      CacheId(MakeCacheID(CID_IndexBuffer)), Size(0)
{
	// Only the listed elements count, so the buffer is sized for what this view draws and not for
	// the whole batch.
	for (INT i = 0; i < NumElements; i++)
		Size += 6 * Batch->Elements(Elements[i]).NumPrimitives;
}

void FSortedStaticMeshBatchIndexBuffer::GetContents(void* Data)
{
	guard(FSortedStaticMeshBatchIndexBuffer::GetContents);
	const DWORD StartCycles = appCycles();
	// The elements stay in their drawn order (each draw call names its own
	// range); within an element near the viewer the triangles go far to
	// near, keyed by the squared distance of three times their centroid
	// from three times the viewer (no division, no square root).
	_WORD* Out = static_cast<_WORD*>(Data);
	for (INT i = 0; i < NumElements; i++)
	{
		const FStaticMeshBatch::FBatchElement& E = Batch->Elements(Elements[i]);
		AActor* Actor = E.Actor;
		FDynamicActor* RenderData = Actor->GetActorRenderData();
		UStaticMesh* Mesh = Actor->StaticMesh;
		const FStaticMeshSection& S = Mesh->Sections(E.SectionIndex);
		const TArray<_WORD>& Indices = Mesh->IndexBuffer.Indices;
		const TArray<FStaticMeshVertex>& Vertices = Mesh->VertexStream.Vertices;
		// The difference may wrap, and adding it in 16 bits wraps back: from section minimum 100
		// to element minimum 40 it is 65476, and 103 + 65476 ends as 43.
		const _WORD Rebase = _WORD(E.MinVertexIndex - S.MinVertexIndex);
		const UBOOL bMirrored = RenderData->Determinant < 0.f;
		// The section's own index of corner c of triangle t (its minimum
		// for an index past the list, as the batch's own buffer reads it).
		auto Corner = [&](INT t, INT c) -> _WORD
		{
			const INT I = S.FirstIndex + t * 3 + c;
			return I < Indices.Num() ? Indices(I) : S.MinVertexIndex;
		};
		auto Emit = [&](_WORD I0, _WORD I1, _WORD I2)
		{
			*Out++ = bMirrored ? I2 : I0;
			*Out++ = I1;
			*Out++ = bMirrored ? I0 : I2;
		};
		// 67108864 is 8192 squared. The distance is taken to the centre of the bounding sphere,
		// without its radius.
		if ((ViewLocation - RenderData->BoundingSphere).SizeSquared() < 67108864.f)
		{
			// Bringing the viewer into the mesh's local space costs one transform per element
			// instead of one per vertex.
			const FVector L = RenderData->WorldToLocal.TransformFVector(ViewLocation);
			// The mark gives the sort records back after each element, so scratch memory does not
			// pile up over a long list.
			FMemStackMark Mark(GSceneMem);
			const INT Num = E.NumPrimitives;
			FTriangleSortInfo* Infos = New<FTriangleSortInfo>(GSceneMem, std::max(Num, 1));
			for (INT t = 0; t < Num; t++)
			{
				// Starting at minus three viewers and adding the corners gives three times the
				// offset from viewer to centroid. With the viewer at the origin and corners at x =
				// 1, 2 and 3, the sum is 6 and the key 36.
				FVector Sum = L * -3.f;
				for (INT c = 0; c < 3; c++)
				{
					const _WORD Index = Corner(t, c);
					if (Index < Vertices.Num())
						Sum += Vertices(Index).Position;
					Infos[t].Indices[c] = _WORD(Index + Rebase);
				}
				// Keys are whole numbers, so nearly equal distances can tie; the comparison then
				// returns 0.
				Infos[t].SortKey = appTrunc(Sum.SizeSquared());
			}
			::Sort(Infos, Num, [](const FTriangleSortInfo& A, const FTriangleSortInfo& B)
			       { return A.SortKey > B.SortKey ? -1 : A.SortKey < B.SortKey ? 1 : 0; });
			for (INT t = 0; t < Num; t++)
				Emit(Infos[t].Indices[0], Infos[t].Indices[1], Infos[t].Indices[2]);
			Mark.Pop();
		}
		else
		{
			// Far elements keep the section's own triangle order, but rebasing and the mirrored
			// swap still apply.
			for (INT t = 0; t < E.NumPrimitives; t++)
				Emit(_WORD(Corner(t, 0) + Rebase), _WORD(Corner(t, 1) + Rebase), _WORD(Corner(t, 2) + Rebase));
		}
	}
	GStats.AddDword(GEngineStats.STATS_StaticMesh_BatchedSort, appCyclesSince(StartCycles));
	unguard;
}

/*-----------------------------------------------------------------------------
    The frame's list.
-----------------------------------------------------------------------------*/

FStaticMeshBatchList* FStaticMeshBatchList::Create(ULevel* Level)
{
	FStaticMeshBatchList* List = new (GSceneMem) FStaticMeshBatchList;
	List->Level = Level;
	// The arrays are sized here and indexed by batch number, so MeshBatches must not grow between
	// Create and Render. At least one entry is allocated even for a null level.
	const INT Num = std::max(Level ? Level->MeshBatches.Num() : 0, 1);
	List->Batches = New<INT>(GSceneMem, Num);
	// Zeroed because a null entry marks a batch with nothing visible yet. NumBatchElements needs
	// no clearing: its entry is set when the batch's array is made.
	List->BatchElements = NewZeroed<INT*>(GSceneMem, Num);
	List->NumBatchElements = New<INT>(GSceneMem, Num);
	return List;
}

void RenderBatchedStaticMesh(AActor* Actor, FStaticMeshBatchList* List, FLevelSceneNode* SceneNode)
{
	guard(RenderBatchedStaticMesh);
	if (!Actor->StaticMesh)
		return;
	// 1.
	const INT NumSections = Actor->StaticMesh->Sections.Num();
	// Slots are used only when there is exactly one per section; with any other count the actor
	// adds nothing to the batches here.
	const UBOOL bSlots = List && List->Level && NumSections && Actor->SectionBatchSlots.Num() == NumSections;
	for (INT i = 0; bSlots && i < NumSections; i++)
	{
		const FBatchReference& Slot = Actor->SectionBatchSlots(i);
		TArray<FStaticMeshBatch>& Batches = List->Level->MeshBatches;
		// Skips sections that got no element and slots that no longer fit the level's batches.
		if (Slot.ElementIndex < 0 || !Batches.IsValidIndex(Slot.BatchIndex) ||
		    Slot.ElementIndex >= Batches(Slot.BatchIndex).Elements.Num())
			continue;
		const INT b = Slot.BatchIndex;
		// The first visible element of a batch allocates room for all its elements and enters the
		// batch in Batches, once, however many sections follow.
		if (!List->BatchElements[b])
		{
			List->BatchElements[b] = New<INT>(GSceneMem, std::max(Batches(b).Elements.Num(), 1));
			List->NumBatchElements[b] = 0;
			List->Batches[List->NumBatches++] = b;
		}
		// Repeated elements are not filtered out; the count test only keeps them from running past
		// the array.
		if (List->NumBatchElements[b] < Batches(b).Elements.Num())
			List->BatchElements[b][List->NumBatchElements[b]++] = Slot.ElementIndex;
	}
	// 2. Projections made once onto the mesh.
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	if (Viewer && !Viewport->IsWire() && (appPlayerViewFacts(Viewer).ShowFlags & 0x20000000))
	{
		// The projectors come from the projector base, while the clock is taken for the actor
		// itself.
		AActor* Base = Actor->GetProjectorBase();
		if (Base->StaticProjectors.Num())
			appBatchStaticProjectors(Base->StaticProjectors, appProjectionClock(Actor, SceneNode));
	}
	unguard;
}

void FStaticMeshBatchList::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(FStaticMeshBatchList::Render);
	const DWORD StartCycles = appCycles();
	// 2.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	// Mirrored actors already had their triangles turned round when the indices were written, so
	// only a mirrored view changes the cull mode.
	RI->SetCullMode(SceneNode->Determinant < 0.f ? CM_CCW : CM_CW);
	if (!Level)
		return;
	// 3.
	UViewport* Viewport = SceneNode->Viewport;
	UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	const UBOOL bLogUploads = Client && Client->ReportDynamicUploads;
	// 4.
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const INT Mode = Viewer ? appPlayerViewFacts(Viewer).RendMap : 5;
	const UBOOL bStaticLighting = appGathersLights(Viewer, Mode);
	const UBOOL bLightingOnly = Mode == 7;
	TArray<FStaticMeshBatch>& All = Level->MeshBatches;
	// The list is walked twice so that sorted batches are drawn over finished unsorted ones.
	for (INT Pass = 0; Pass < 2; Pass++)
	{
		const UBOOL bSortedPass = Pass == 1;
		for (INT i = 0; i < NumBatches; i++)
		{
			const INT b = Batches[i];
			if (!All.IsValidIndex(b) || !BatchElements[b])
				continue;
			FStaticMeshBatch& Batch = All(b);
			// The negations reduce both flags to 0 or 1, so the test compares truth and not the
			// stored values.
			if (!Batch.Sorted != !bSortedPass)
				continue;
			RI->EnableLighting(0, bStaticLighting, 1, nullptr, bLightingOnly, FSphere(FVector(0, 0, 0), 0.f));
			RI->SetMaterial(Batch.Material, nullptr, nullptr, nullptr);
			FVertexStream* Streams[1] = {&Batch.Vertices};
			const INT Uploaded = RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
			if (Uploaded && bLogUploads)
			{
				// The index logged is the position in this frame's list, not the batch's number in
				// MeshBatches.
				if (bSortedPass)
					GLog->Logf(TEXT("Uploading Sorted Batch: Index=[%u] Size=[%u]"), DWORD(i), DWORD(Uploaded));
				else
					GLog->Logf(TEXT("Uploading Unsorted Batch: Index=[%u] Size=[%u]"), DWORD(i), DWORD(Uploaded));
			}
			const INT* Visible = BatchElements[b];
			const INT NumVisible = NumBatchElements[b];
			if (!bSortedPass)
			{
				// This buffer holds all elements of the batch, visible or not, so each draw picks
				// its range through FirstIndex.
				RI->SetIndexBuffer(&Batch.Indices, 0);
				for (INT e = 0; e < NumVisible; e++)
				{
					const FStaticMeshBatch::FBatchElement& E = Batch.Elements(Visible[e]);
					RI->DrawPrimitive(PT_TriangleList, E.FirstIndex, E.NumPrimitives, E.MinVertexIndex, E.MaxVertexIndex);
					GStats.AddDword(GEngineStats.STATS_StaticMesh_BatchedUnsortedSections, 1);
					GStats.AddDword(GEngineStats.STATS_StaticMesh_BatchedUnsortedTriangles, E.NumPrimitives);
					GStats.AddDword(GEngineStats.STATS_StaticMesh_Triangles, E.NumPrimitives);
				}
			}
			else
			{
				// Holds the visible elements only, packed in the order of Visible. The draw loop
				// below must walk the same order, and FirstIndex does not apply to this buffer.
				FSortedStaticMeshBatchIndexBuffer Sorted(&Batch, const_cast<INT*>(Visible), NumVisible,
				                                         SceneNode->ViewLocation);
				INT Base = RI->SetDynamicIndexBuffer(&Sorted, 0);
				for (INT e = 0; e < NumVisible; e++)
				{
					const FStaticMeshBatch::FBatchElement& E = Batch.Elements(Visible[e]);
					RI->DrawPrimitive(PT_TriangleList, Base, E.NumPrimitives, E.MinVertexIndex, E.MaxVertexIndex);
					// Base counts indices: starting from 0, an element of 10 triangles puts the
					// next one at 30.
					Base += 3 * E.NumPrimitives;
					GStats.AddDword(GEngineStats.STATS_StaticMesh_BatchedSortedSections, 1);
					GStats.AddDword(GEngineStats.STATS_StaticMesh_BatchedSortedTriangles, E.NumPrimitives);
					GStats.AddDword(GEngineStats.STATS_StaticMesh_Triangles, E.NumPrimitives);
				}
			}
			GStats.AddDword(GEngineStats.STATS_StaticMesh_Batches, 1);
		}
	}
	// 7.
	NumBatches = 0;
	// Clearing the pointers lets the next recorded element allocate afresh. The arrays themselves
	// belong to GSceneMem and are not freed here.
	for (INT b = 0; b < All.Num(); b++)
		BatchElements[b] = nullptr;
	GStats.AddDword(GEngineStats.STATS_StaticMesh_BatchedRender, appCyclesSince(StartCycles));
	unguard;
}
