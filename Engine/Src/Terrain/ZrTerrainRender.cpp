// Drawing a terrain for one view: the sector passes become render things,
// sorted so that equal state follows equal state and merged into batches
// over one dynamic index buffer, each drawn with the shared terrain
// material and up to eight lights; then the static and moving projections,
// the editor's layer outline and tool feedback. The wireframe view and the
// software device's single texture replace the layers.
#include "ZrTerrainRender.h"
#include "ZrTerrainPrivate.h"
#include "ZrTerrainTools.h"

#include "ZrCanvasUtil.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrLineBatcher.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrProjector.h"
#include "ZrProjectorBatch.h"
#include "ZrRotatorAxes.h"
#include "ZrRenderDevice.h"
#include "ZrSceneNode.h"
#include "ZrSceneVisibility.h"
#include "ZrShader.h"
#include "ZrTexture.h"

#include <algorithm>

/*-----------------------------------------------------------------------------
    Streams, buffers, order.
-----------------------------------------------------------------------------*/

INT FTerrainVertexStream::GetComponents(FVertexComponent* Components)
{
	// The order and types must follow FTerrainVertex in memory, since GetStreamData copies
	// vertices as raw bytes: 12 for position, 12 for normal, 4 for colour and 8 for the texture
	// coordinates, 36 in all.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
	Components[2] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 4;
}

void FTerrainVertexStream::GetStreamData(void* Dest)
{
	// The copy below advances by ARCHIVE_SIZE_FTerrainVertex per vertex, so padding in the struct
	// would shift each vertex after the first. The assertion stops the build instead.
	static_assert(sizeof(FTerrainVertex) == ARCHIVE_SIZE_FTerrainVertex);
	if (Vertices.Num())
		appMemcpy(Dest, Vertices.GetData(), SIZE_T(Vertices.Num()) * ARCHIVE_SIZE_FTerrainVertex);
}

// Hands out a pointer into Vertices itself, which holds only until that array is resized. An index
// out of range, including index 0 of an empty stream, gives null.
void FTerrainVertexStream::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = Vertices.IsValidIndex(FirstVertex) ? &Vertices(FirstVertex) : nullptr;
}

// Size in bytes at 2 per index, and it has to equal what GetContents writes. Two passes of 6 and
// 12 indices give 12 + 24 = 36.
INT FTerrainIndexBuffer::GetSize()
{
	INT Size = 0;
	for (INT i = 0; i < NumRenderThings; i++)
		Size += 2 * RenderThings[i]->RenderPass->Indices.Num();
	return Size;
}

// Joins the passes' lists in batch order and copies the indices unchanged. They are not rebased,
// so the passes of one batch must share a vertex stream; Render's merge test sees to that.
void FTerrainIndexBuffer::GetContents(void* Data)
{
	_WORD* Out = static_cast<_WORD*>(Data);
	for (INT i = 0; i < NumRenderThings; i++)
	{
		const TArray<_WORD>& In = RenderThings[i]->RenderPass->Indices;
		if (In.Num())
			appMemcpy(Out, In.GetData(), SIZE_T(In.Num()) * sizeof(_WORD));
		Out += In.Num();
	}
}

// NumIndices is clamped to the indices that exist, and GetContents applies the same clamp, so the
// size and the bytes written agree. With NumIndices 12 but 6 stored indices, both work with 6, or
// 12 bytes.
INT FTerrainWireframeIndexBuffer::GetSize()
{
	return 2 * std::clamp(RenderPass->NumIndices, 0, RenderPass->Indices.Num());
}

void FTerrainWireframeIndexBuffer::GetContents(void* Data)
{
	const INT N = std::clamp(RenderPass->NumIndices, 0, RenderPass->Indices.Num());
	if (N)
		appMemcpy(Data, RenderPass->Indices.GetData(), SIZE_T(N) * sizeof(_WORD));
}

AActor* HTerrain::GetActor()
{
	return Terrain;
}

// Builds an outcode: bit i is set when the point lies on or behind plane i, so 0 means strictly
// inside all six. A triangle whose three codes share a bit lies wholly outside that plane and can
// be dropped. Codes 1, 2 and 4 share none, so such a triangle is kept even if it misses the
// volume.
INT CheckVertexForProjector(const FVector& Point, const FPlane* Planes)
{
	INT Code = 0;
	for (INT i = 0; i < 6; i++)
		if (Planes[i].PlaneDot(Point) <= 0.f)
			Code |= 1 << i;
	return Code;
}

// Sort order for render things, negative when A goes first. The stream comes first because only
// things of one stream can merge. Priority comes next, so within a stream the base passes are
// drawn before the passes laid over them.
INT Compare(FTerrainRenderThing& A, FTerrainRenderThing& B)
{
	if (A.VertexStream != B.VertexStream)
		return A.VertexStream > B.VertexStream ? 1 : -1;
	if (A.Priority != B.Priority)
		return A.Priority - B.Priority;
	// The operands are swapped to put more layers first: 4 layers against 2 gives 2 - 4 = -2, so
	// the 4-layer thing leads.
	if (A.NumLayers != B.NumLayers)
		return B.NumLayers - A.NumLayers;
	// Equal combinations become neighbours here, which the merge loop in Render needs because it
	// looks only at the next thing.
	const INT CA = A.RenderPass->RenderCombinationNum, CB = B.RenderPass->RenderCombinationNum;
	if (CA != CB)
		return CA > CB ? 1 : -1;
	// Nearer sectors go first. The difference is truncated, so distances less than one unit apart
	// count as equal.
	return appTrunc(A.Distance - B.Distance);
}

// Worst case for the inclusive rectangle: two triangles of three 2-byte indices make 12 bytes a
// quad. Columns 2 to 4 of a single row are 3 quads, or 36 bytes. GetContents may write less, as it
// leaves out hidden quads and rejected triangles.
INT FDynamicTerrainProjector::GetSize()
{
	return (MaxX - MinX + 1) * (MaxY - MinY + 1) * 12;
}

// Besides writing the indices, this sets NumTriangles and widens MinIndex and MaxIndex. Render
// therefore reads these three only after it has handed the projector to SetDynamicIndexBuffer.
void FDynamicTerrainProjector::GetContents(void* Data)
{
	_WORD* Out = static_cast<_WORD*>(Data);
	NumTriangles = 0;
	UTerrainSector* S = Sector;
	const INT MapX = Info->MapSizeX;
	for (INT y = MinY; y <= MaxY; y++)
		for (INT x = MinX; x <= MaxX; x++)
		{
			// The rectangle counts quads within the sector, while visibility, turning and Vertices
			// work in map coordinates.
			const INT X = S->OffsetX + x, Y = S->OffsetY + y;
			if (!Info->QuadVisible(X, Y))
				continue;
			// The codes are stored as c00, c10, c01, c11, so a corner's slot is its x step plus
			// twice its y step. Computing them once per quad serves both triangles.
			const INT Codes[4] = {CheckVertexForProjector(Info->Vertices(X + Y * MapX), RenderInfo->VolumePlanes),
			                      CheckVertexForProjector(Info->Vertices(X + 1 + Y * MapX), RenderInfo->VolumePlanes),
			                      CheckVertexForProjector(Info->Vertices(X + (Y + 1) * MapX), RenderInfo->VolumePlanes),
			                      CheckVertexForProjector(Info->Vertices(X + 1 + (Y + 1) * MapX),
			                                              RenderInfo->VolumePlanes)};
			const UBOOL bTurned = Info->QuadTurned(X, Y);
			for (INT t = 0; t < 2; t++)
			{
				_WORD Tri[3];
				// Taking the indices from the same method as the sector's own passes keeps the
				// projection on the same vertices and the same diagonal as the ground below it.
				S->TriangleIndices(x, y, t, bTurned, Tri);
				// The corner of each index: (index - offset) by row.
				INT Code = 0x3F;
				for (_WORD I : Tri)
				{
					// Turns a stream index back into a corner of this quad. With 16 quads a row
					// there are 17 vertices; for quad (3, 2) a local index of 55 gives 55 % 17 - 3
					// = 1 and 55 / 17 - 2 = 1, so slot 3, the far corner.
					const INT Local = I - S->VertexOffset;
					const INT cx = Local % (S->QuadsX + 1) - x, cy = Local / (S->QuadsX + 1) - y;
					Code &= Codes[cx + 2 * cy];
				}
				if (Code)
					continue;
				for (_WORD I : Tri)
				{
					*Out++ = I;
					MinIndex = std::min<INT>(MinIndex, I);
					MaxIndex = std::max<INT>(MaxIndex, I);
				}
				NumTriangles++;
			}
		}
}

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

UBOOL ATerrainInfo::IsHiddenInEditor() const
{
	return bEditorHidden || bEditorHiddenGroup;
}

namespace
{
// Goes with the calls that switch lighting off. The lit terrain passes hand over a sphere of
// radius -1 instead.
const FSphere ZeroSphere(FVector(0, 0, 0), 0.f);

// The shared wireframe pairs and the pass material, kept by the temporary
// objects.
struct FTerrainDrawStatics
{
	UConstantColor* WireframeColor = nullptr;
	UShader* WireframeShader = nullptr;
	UConstantColor* HighlightColor = nullptr;
	UShader* HighlightShader = nullptr;
	// One material serves all batches of all terrains, so Render must set again whatever differs
	// between batches before each draw.
	UTerrainMaterial* TerrainMaterial = nullptr;
};
FTerrainDrawStatics GTerrainDraw;

// Color and Shader are references to the cached pointers, so the objects obtained here are kept
// for later calls. The links and the colour are written on each call, which lets a changed engine
// colour show at the next draw.
UShader* WireShader(UConstantColor*& Color, UShader*& Shader, const TCHAR* ColorName, const TCHAR* ShaderName,
                    FColor Value)
{
	appSharedTempObject(Color, ColorName);
	appSharedTempObject(Shader, ShaderName);
	Shader->Diffuse = Color;
	Shader->Wireframe = 1;
	Color->Color = Value;
	return Shader;
}

FColor TerrainWireColorOf(ATerrainInfo* T)
{
	UEngine* Engine = T->XLevel ? T->XLevel->Engine : nullptr;
	return Engine ? Engine->TerrainWireColor : FColor(255, 255, 255, 255);
}

// Null for a null sector, or for one whose StreamIndex is still -1 because GenerateTriangles has
// not given it a vertex range. The result points into VertexStreams and must not be kept while
// that array can grow.
FTerrainVertexStream* StreamOf(ATerrainInfo* T, UTerrainSector* S)
{
	return S && T->VertexStreams.IsValidIndex(S->StreamIndex) ? &T->VertexStreams(S->StreamIndex) : nullptr;
}

// The light lies inside the sector's box grown by its radius (bounds in).
UBOOL LightReaches(const FDynamicLight* L, const FBox& Box)
{
	const FVector& P = L->Position;
	const FLOAT R = L->Radius;
	return P.X >= Box.Min.X - R && P.X <= Box.Max.X + R && P.Y >= Box.Min.Y - R && P.Y <= Box.Max.Y + R &&
	       P.Z >= Box.Min.Z - R && P.Z <= Box.Max.Z + R;
}

// Draws every visible sector's complete list with Material.
void DrawAllTriangles(ATerrainInfo* T, FRenderInterface* RI, FVisibilityInterface* Visibility, UMaterial* Material)
{
	for (UTerrainSector* S : T->Sectors)
	{
		FTerrainVertexStream* Stream = StreamOf(T, S);
		// Without a visibility interface nothing is culled. Sectors with no visible quads have a
		// count of 0 and are skipped, which matters because their index bounds are then still at
		// their inverted starting values.
		if (!Stream || (Visibility && !Visibility->Visible(S->BoundingBox)) || S->AllTrianglesCount <= 0)
			continue;
		FVertexStream* Streams[1] = {Stream};
		RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
		RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
		RI->SetMaterial(Material, nullptr, nullptr, nullptr);
		RI->SetIndexBuffer(&S->AllTrianglesIndexBuffer, 0);
		RI->DrawPrimitive(PT_TriangleList, 0, S->AllTrianglesCount, INT(S->AllTrianglesMinIndex),
		                  INT(S->AllTrianglesMaxIndex));
	}
}

// A sector's static projections: lapsed records go, the rest join the
// frame's projector batches.
void BatchSectorProjectors(UTerrainSector* S, DOUBLE Now, UBOOL bDrawable)
{
	for (INT i = 0; i < S->Projectors.Num();)
	{
		FStaticProjectorInfo* I = S->Projectors(i).ProjectorInfo;
		FProjectorRenderInfo* R = I ? I->RenderInfo : nullptr;
		if (!R || !R->Keep(Now, bDrawable))
		{
			// The entry leaves the list before its record is released, so the list never holds a
			// released record. The index stays put because the next entry has moved into this
			// place.
			S->Projectors.Remove(i);
			if (I)
				I->Release();
			continue;
		}
		// Advancing before the size test matters: a record too small to draw stays listed, and its
		// continue would otherwise repeat the same entry forever.
		i++;
		if (I->Vertices.Num() < 3 || I->Indices.Num() < 3)
			continue;
		FProjectorRenderBatch* Batch = appFindProjectorBatch(R, I->Material, I->TwoSided, I->Vertices.Num());
		// The primitive comes from the scene's memory stack and is not freed here. Nothing is
		// drawn at this point; the record is only queued in the batch for its render info,
		// material and sidedness.
		Batch->Add(appNewInSceneMem<FStaticProjectorPrimitive>(GSceneMem, I));
	}
}
} // namespace

/*-----------------------------------------------------------------------------
    Render.
-----------------------------------------------------------------------------*/

void ATerrainInfo::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI, FVisibilityInterface* Visibility,
                          FDynamicLight** Lights, INT NumLights, FProjectorRenderInfo** Projectors, INT NumProjectors)
{
	guard(ATerrainInfo::Render);
	// These early returns come before PushState and PushHit, so they leave nothing to undo. A
	// return added further down would have to restore both, and the memory mark as well.
	if (!HeightMap || !RI || !SceneNode)
		return;
	if (GIsEditor && IsHiddenInEditor())
		return;
	// This must run before HasUsableData, which judges the data as it stands after any computing
	// that was put off at load time.
	CheckComputeDataOnLoad();
	if (!HasUsableData())
		return;
	RI->PushState();
	// Sector vertices are already in world space, so no further transform may apply.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	UViewport* Viewport = SceneNode->Viewport;
	const UBOOL bHits = Viewport && Viewport->bHitTestFrame;
	HTerrain Hit(this);
	// What is drawn until the matching PopHit counts as this terrain for hit testing. Hit is
	// pushed as raw bytes with its full size.
	if (bHits)
		Viewport->PushHit(reinterpret_cast<BYTE*>(&Hit), sizeof(Hit));
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	// Without a viewer the mode is 5 and the show flags are 0, which gives the normal layered
	// drawing but no projections, since their flag is then clear.
	const INT Mode = Viewer ? Facts.RendMap : 5;
	const DWORD ShowFlags = Viewer ? Facts.ShowFlags : 0;
	URenderDevice* ViewDevice = Viewport ? Viewport->RenDev : nullptr;

	if (Mode == 1)
	{
		UShader* Wire = WireShader(GTerrainDraw.WireframeColor, GTerrainDraw.WireframeShader,
		                           TEXT("TerrainWireframeColor"), TEXT("TerrainWireframeShader"),
		                           TerrainWireColorOf(this));
		DrawAllTriangles(this, RI, Visibility, Wire);
	}
	else if (LowQualityTexture && ViewDevice && ViewDevice->LowQualityTerrain)
		DrawAllTriangles(this, RI, Visibility, LowQualityTexture);
	else
	{
		// The lists below are taken from GMem and are given back together by Mark.Pop, so no
		// pointer to them may outlive this block.
		FMemStackMark Mark(GMem);
		// 10. Visible sectors.
		TArray<INT> VisibleSectors;
		// An upper limit for the number of render things. Passes with an invalid combination are
		// counted here but dropped later, so the array may end up partly unused.
		INT NumPasses = 0;
		for (INT i = 0; i < Sectors.Num(); i++)
		{
			UTerrainSector* S = Sectors(i);
			if (!S || !StreamOf(this, S) || (Visibility && !Visibility->Visible(S->BoundingBox)))
				continue;
			VisibleSectors.AddItem(i);
			GStats.AddDword(GEngineStats.STATS_Terrain_Sectors, 1);
			if (GIsEditor)
				S->StaticLight(0);
			NumPasses += S->RenderPasses.Num();
		}
		// 11. Moving projectors, listed per sector.
		const INT NumSectors = std::max(SectorCountX, 0) * std::max(SectorCountY, 0);
		// One list head per sector, with the same index as Sectors (X + Y * SectorCountX). The
		// minimum of 1 avoids an allocation of no elements.
		FDynamicTerrainProjector** Heads = NewZeroed<FDynamicTerrainProjector*>(GMem, std::max(NumSectors, 1));
		const INT S = EffectiveSectorSize();
		for (INT p = 0; p < NumProjectors; p++)
		{
			FProjectorRenderInfo* Info = Projectors ? Projectors[p] : nullptr;
			// A projector destroyed while listed leaves its info behind.
			if (!Info || !Info->Projector)
				continue;
			const FBox& World = Info->Projector->VolumeBox;
			// The heightmap-space box selects sectors and quads, while the world box is kept for
			// the height test. Flooring keeps negative positions apart from the first quad: -0.5
			// becomes -1, where truncation would give 0.
			const FBox B = World.TransformBy(ToHeightmap);
			const INT x0 = appFloor(B.Min.X), y0 = appFloor(B.Min.Y), x1 = appFloor(B.Max.X), y1 = appFloor(B.Max.Y);
			appForProjectorSectors(x0, y0, x1, y1, S, SectorCountX, SectorCountY, S, S,
			                       [&](const FProjectorSectorSpan& Span) {
				                       const INT Index = Span.SectorX + Span.SectorY * SectorCountX;
				                       UTerrainSector* Sector = Sectors.IsValidIndex(Index) ? Sectors(Index) : nullptr;
				                       // The quad rectangle ignores height, so the box test drops
				                       // projectors that pass wholly above or below the sector.
				                       if (!Sector || !Sector->BoundingBox.Intersect(World) || Sector->QuadsX <= 0 ||
				                           Sector->QuadsY <= 0)
					                       return;
				                       auto Keep = [](INT V, INT Hi) { return std::clamp(V, 0, Hi); };
				                       const INT SX = Span.SectorX * S, SY = Span.SectorY * S;
				                       // The map rectangle is made local to the sector and clamped
				                       // to its quads. With S = 16, the second sector and x from
				                       // 10 to 20, the local range -6 to 4 becomes 0 to 4. Each
				                       // new entry becomes the head and links to the old one, so a
				                       // sector's projectors are drawn last listed first.
				                       Heads[Index] = new (GMem) FDynamicTerrainProjector(
				                           this, Sector, Info, Keep(x0 - SX, Sector->QuadsX - 1),
				                           Keep(y0 - SY, Sector->QuadsY - 1), Keep(x1 - SX, Sector->QuadsX - 1),
				                           Keep(y1 - SY, Sector->QuadsY - 1), Heads[Index]);
			                       });
		}
		// 12. Render things.
		FTerrainRenderThing* Things = new (GMem, MEM_Zeroed, std::max(NumPasses, 1)) FTerrainRenderThing;
		INT NumThings = 0;
		for (INT i : VisibleSectors)
		{
			UTerrainSector* Sector = Sectors(i);
			const FLOAT D = (Sector->Location - SceneNode->ViewLocation).Size();
			// Unused slots must be null, because merging compares all slots. The slots fill in the
			// order of Lights, not by distance, so lights beyond the limit are dropped even when
			// they are nearer.
			FDynamicLight* SectorLights[TERRAIN_MAX_LIGHTS] = {};
			INT Taken = 0;
			for (INT l = 0; l < NumLights && Taken < TERRAIN_MAX_LIGHTS; l++)
			{
				FDynamicLight* L = Lights ? Lights[l] : nullptr;
				if (L && (L->Dynamic || L->Changed) && LightReaches(L, Sector->BoundingBox))
					SectorLights[Taken++] = L;
			}
			for (INT p = 0; p < Sector->RenderPasses.Num() && NumThings < NumPasses; p++)
			{
				FTerrainSectorRenderPass& Pass = Sector->RenderPasses(p);
				// The batch loop below looks up the combination without a check and relies on this
				// test.
				if (!RenderCombinations.IsValidIndex(Pass.RenderCombinationNum))
					continue;
				const FTerrainRenderCombination& C = RenderCombinations(Pass.RenderCombinationNum);
				FTerrainRenderThing& Thing = Things[NumThings++];
				// Alpha map passes are laid one over another, so each keeps its position: three of
				// them get 0, 1 and 2. Later weight map passes all get 1, which leaves the sort
				// free to group them by layer count and combination.
				Thing.Priority = p == 0 ? 0 : (C.RenderMethod == RM_AlphaMap ? p : 1);
				Thing.NumLayers = C.Layers.Num();
				// Points into the sector's own pass array, so RenderPasses must not change until
				// the batches are drawn.
				Thing.RenderPass = &Pass;
				Thing.VertexStream = StreamOf(this, Sector);
				Thing.Distance = D;
				for (INT k = 0; k < TERRAIN_MAX_LIGHTS; k++)
					Thing.Lights[k] = SectorLights[k];
			}
		}
		// 13.
		Sort(Things, NumThings);
		// 14. Batches.
		URenderDevice* Device = XLevel && XLevel->Engine ? XLevel->Engine->RenderDevice : ViewDevice;
		FRenderCaps* Caps = Device ? Device->GetRenderCaps() : nullptr;
		const UBOOL bMerge = Caps && Caps->MergeTerrainBatches;
		// One array is reused by each batch in turn, and it is large enough for the case where all
		// things merge into one.
		FTerrainRenderThing** Batch = New<FTerrainRenderThing*>(GMem, std::max(NumThings, 1));
		for (INT i = 0; i < NumThings;)
		{
			FTerrainRenderThing& First = Things[i];
			FTerrainIndexBuffer Buffer;
			Buffer.RenderThings = Batch;
			Batch[0] = &First;
			Buffer.NumRenderThings = 1;
			INT MinIndex = std::min<INT>(2147483647, INT(First.RenderPass->MinIndex));
			INT MaxIndex = std::max<INT>(0, INT(First.RenderPass->MaxIndex));
			INT NumTriangles = First.RenderPass->NumTriangles;
			i++;
			// Extends the batch while the next thing would need the same state. Lights are
			// compared slot by slot, so the same lights in another order end the batch. Without
			// the device's merge capability each thing gets its own draw call.
			while (bMerge && i < NumThings)
			{
				FTerrainRenderThing& Next = Things[i];
				if (Next.Priority != First.Priority || Next.VertexStream != First.VertexStream ||
				    Next.RenderPass->RenderCombinationNum != First.RenderPass->RenderCombinationNum ||
				    !std::equal(Next.Lights, Next.Lights + TERRAIN_MAX_LIGHTS, First.Lights))
					break;
				Batch[Buffer.NumRenderThings++] = &Next;
				MinIndex = std::min<INT>(MinIndex, INT(Next.RenderPass->MinIndex));
				MaxIndex = std::max<INT>(MaxIndex, INT(Next.RenderPass->MaxIndex));
				NumTriangles += Next.RenderPass->NumTriangles;
				i++;
			}
			FVertexStream* Streams[1] = {First.VertexStream};
			RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
			// Base is where this upload begins in the shared dynamic buffer, so it belongs to the
			// draw call below and not to any later upload.
			const INT Base = RI->SetDynamicIndexBuffer(&Buffer, 0);
			UTerrainMaterial* M = appSharedTempObject(GTerrainDraw.TerrainMaterial, TEXT("TerrainPassMaterial"));
			M->UseFallback = 0;
			M->FirstPass = First.Priority == 0;
			const FTerrainRenderCombination& C = RenderCombinations(First.RenderPass->RenderCombinationNum);
			M->RenderMethod = BYTE(C.RenderMethod);
			// The shared material still has the previous batch's layers. Its count is made exact,
			// so going from 4 layers to 2 removes the last two rather than leaving them to be
			// drawn.
			if (M->Layers.Num() < C.Layers.Num())
				M->Layers.AddZeroed(C.Layers.Num() - M->Layers.Num());
			else if (M->Layers.Num() > C.Layers.Num())
				M->Layers.Remove(C.Layers.Num(), M->Layers.Num() - C.Layers.Num());
			for (INT k = 0; k < C.Layers.Num(); k++)
			{
				const INT L = C.Layers(k);
				if (L < 0 || L >= TERRAIN_MAX_LAYERS)
					continue;
				FTerrainLayerSlot& Slot = Layers[L];
				FTerrainMaterialLayer& Out = M->Layers(k);
				Out.Texture = Slot.Material;
				// The mask depends on the method: each layer's own weight map or alpha map, or one
				// combined texture that only the first layer carries while the others get null.
				if (C.RenderMethod == RM_WeightMap)
					Out.AlphaWeight = Slot.WeightMap;
				else if (C.RenderMethod == RM_CombinedWeightMap)
					Out.AlphaWeight = k == 0 ? Cast<UTexture>(C.CombinedWeightMap) : nullptr;
				else if (C.RenderMethod == RM_AlphaMap)
					Out.AlphaWeight = Slot.AlphaMap;
				Out.TextureMatrix = Slot.TextureMatrix;
			}
			const UBOOL G = !GIsPixomatic;
			if (Mode == 6)
				RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
			else
				RI->EnableLighting(G, 1, 1, nullptr, Mode == 7, FSphere(FVector(0, 0, 0), -1.f));
			RI->SetMaterial(M, nullptr, nullptr, nullptr);
			// Empty slots are passed as well, so that each slot is set anew for this batch.
			if (!GIsPixomatic)
				for (INT k = 0; k < TERRAIN_MAX_LIGHTS; k++)
					RI->SetLight(k, First.Lights[k], 1.f);
			RI->DrawPrimitive(PT_TriangleList, Base, NumTriangles, MinIndex, MaxIndex);
			GStats.AddDword(GEngineStats.STATS_Terrain_Triangles, NumTriangles);
			GStats.AddDword(GEngineStats.STATS_Terrain_DrawPrimitives, 1);
		}
		// 15. Projections.
		if (!(Viewport && Viewport->IsWire()) && (ShowFlags & 0x20000000))
		{
			UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
			const UBOOL bDrawable = appProjectorsDrawable(Client, ViewDevice);
			const DOUBLE Now = Level ? DOUBLE(Level->TimeSeconds) : 0.0;
			// Static projections are only queued into the frame's projector batches here, while
			// moving ones are drawn at once, with one draw call for each projector and sector.
			for (INT i : VisibleSectors)
			{
				UTerrainSector* Sector = Sectors(i);
				if (Sector->Projectors.Num())
				{
					FStatTimer Timer(GEngineStats.STATS_Projector_Render);
					RI->PushState();
					BatchSectorProjectors(Sector, Now, bDrawable);
					RI->PopState();
				}
				if (Heads[i])
				{
					FStatTimer Timer(GEngineStats.STATS_Projector_Render);
					RI->PushState();
					for (FDynamicTerrainProjector* P = Heads[i]; P; P = P->Next)
					{
						RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
						RI->SetMaterial(P->RenderInfo->GetMaterial(SceneNode, nullptr), nullptr, nullptr, nullptr);
						FVertexStream* Streams[1] = {StreamOf(this, Sector)};
						RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
						const INT Base = RI->SetDynamicIndexBuffer(P, 0);
						// This count is known only once the index buffer has been filled. A
						// projector whose volume misses all triangles of its rectangle leaves 0,
						// and there is nothing to draw.
						if (P->NumTriangles)
						{
							RI->DrawPrimitive(PT_TriangleList, Base, P->NumTriangles, P->MinIndex, P->MaxIndex);
							GStats.AddDword(GEngineStats.STATS_Projector_Projectors, 1);
							GStats.AddDword(GEngineStats.STATS_Projector_Triangles, P->NumTriangles);
						}
					}
					RI->PopState();
				}
			}
		}
		// 16. The editor's layer outline.
		if (GIsEditor && ShowLayerMask)
		{
			UShader* Wire = WireShader(GTerrainDraw.HighlightColor, GTerrainDraw.HighlightShader,
			                           TEXT("TerrainHighlightColor"), TEXT("TerrainHighlightShader"),
			                           TerrainWireColorOf(this));
			RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
			RI->SetMaterial(Wire, nullptr, nullptr, nullptr);
			for (INT i : VisibleSectors)
			{
				UTerrainSector* Sector = Sectors(i);
				FVertexStream* Streams[1] = {StreamOf(this, Sector)};
				RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
				for (FTerrainSectorRenderPass& Pass : Sector->RenderPasses)
				{
					if (!RenderCombinations.IsValidIndex(Pass.RenderCombinationNum))
						continue;
					UBOOL bShown = 0;
					// Layer L is shown when bit L of the mask is set: a mask of 5 outlines passes
					// that use layer 0 or 2. The limit of 32 keeps the shift within the width of
					// the mask.
					for (INT L : RenderCombinations(Pass.RenderCombinationNum).Layers)
						bShown |= L >= 0 && L < 32 && (ShowLayerMask & (1 << L)) != 0;
					if (!bShown)
						continue;
					FTerrainWireframeIndexBuffer Outline(&Pass);
					const INT Base = RI->SetDynamicIndexBuffer(&Outline, 0);
					RI->DrawPrimitive(PT_TriangleList, Base, Pass.NumTriangles, INT(Pass.MinIndex),
					                  INT(Pass.MaxIndex));
				}
			}
		}
		Mark.Pop();
	}
	// Popped before the overlays are drawn, so markers and circles do not count as hits on the
	// terrain.
	if (bHits)
		Viewport->PopHit(0);
	RI->PopState();
	if (GIsEditor)
		RenderEditorOverlays(SceneNode, RI);
	unguard;
}

/*-----------------------------------------------------------------------------
    The editor's tool feedback.
-----------------------------------------------------------------------------*/

INT appTerrainCircleSegments(INT Radius)
{
	// One segment per 24 units of radius, between 8 and 32: radius 100 gives 8, 480 gives 20 and
	// 2000 gives 32. The lower limit also keeps the caller's division by this number valid.
	return std::clamp(Radius / 24, 8, 32);
}

namespace
{
const FColor MarkerColor(255, 0, 0, 255);
const FColor InnerCircleColor(255, 255, 0, 255);
const FColor OuterCircleColor(160, 160, 0, 255);

// A marker whose top is at Q: a 32-unit line down and the white circle
// sprite.
void DrawMarker(FLevelSceneNode* SceneNode, FRenderInterface* RI, const FVector& Q, FColor Color)
{
	{
		// The inner scope ends the line batcher before the canvas below begins to draw with the
		// same interface.
		FLineBatcher Lines(RI, 1);
		Lines.DrawLine(Q, Q - FVector(0, 0, 32), Color);
	}
	UTexture* Sprite = GTerrainTools.WhiteCircle;
	if (!Sprite || !SceneNode->RenderTarget)
		return;
	FCanvasUtil Canvas(SceneNode->RenderTarget, RI);
	const FPlane P = SceneNode->Project(Q);
	const FVector S = Canvas.ProjectedToCanvas(P);
	// Half the sprite's size goes to each side of the projected point, so the marker keeps its
	// size on screen at any distance: a 32-texel sprite reaches 16 each way.
	const INT W = Sprite->USize / 2, H = Sprite->VSize / 2;
	Canvas.DrawTile(S.X - W, S.Y - H, S.X + W, S.Y + H, 0, 0, FLOAT(Sprite->UClamp), FLOAT(Sprite->VClamp), S.Z, Sprite,
	                Color);
}

// Clamps a heightmap position into the map.
INT ClampToMap(INT V, INT Size)
{
	// The inner max keeps the upper bound from dropping below 0 for an empty map, as std::clamp
	// needs its bounds in order.
	return std::clamp(V, 0, std::max(Size - 1, 0));
}
} // namespace

// Finds each point of the circle by a vertical trace against the terrain, so the outline follows
// the ground. A trace that hits nothing repeats the previous point, or Center for the first, which
// keeps one point per step.
void DrawCircleOnTerrainX(FRenderInterface* RI, ATerrainInfo* Terrain, FVector Center, INT Radius, FColor Color)
{
	guard(DrawCircleOnTerrainX);
	const INT N = appTerrainCircleSegments(Radius);
	// A full turn is 65536 rotation units. With 20 segments the step is 3276 and the steps add up
	// to 65520; the closing line back to the first point takes up the remaining 16.
	const INT Step = 65536 / N;
	TArray<FVector> Points;
	for (INT i = 0; i < N; i++)
	{
		FVector AX, AY, AZ;
		appRotatorAxes(FRotator(0, i * Step, 0), AX, AY, AZ);
		FVector Q = Center + AX * FLOAT(Radius);
		Q.Z = 131072.f;
		const FVector Top(Q.X, Q.Y, 655360.f), Bottom(Q.X, Q.Y, -393216.f);
		FCheckResult Hit;
		// Inverted terrain is traced with the two ends exchanged, so that its surface is met from
		// the opposite side. A result of 0 means a hit.
		const INT Clear = Terrain->bInverted ? Terrain->LineCheck(Hit, Top, Bottom, FVector(0, 0, 0), 0, 1)
		                                     : Terrain->LineCheck(Hit, Bottom, Top, FVector(0, 0, 0), 0, 1);
		Points.AddItem(Clear == 0 ? Hit.Location : (i == 0 ? Center : Points(i - 1)));
	}
	FLineBatcher Lines(RI, 0);
	for (INT i = 0; i < N; i++)
		Lines.DrawLine(Points(i), Points((i + 1) % N), Color);
	Lines.Flush();
	unguard;
}

// Draws the circle and its mirror images: axis 1 mirrors X, axis 2 mirrors Y, and axis 3 adds both
// of these and the diagonal one, four circles in all.
void DrawCircleOnTerrain(FRenderInterface* RI, ATerrainInfo* Terrain, FVector& Center, INT Radius, FColor Color)
{
	guard(DrawCircleOnTerrain);
	DrawCircleOnTerrainX(RI, Terrain, Center, Radius, Color);
	const INT Axis = GTerrainTools.GetMirrorAxis();
	if (Axis < 1 || Axis > 3 || !Terrain->HeightMap)
		return;
	// Mirroring is done in heightmap space, where the map's size gives the opposite position: on a
	// map 256 wide, 100 becomes 156. The point then returns to world space for drawing.
	const FVector H = Center.TransformPointBy(Terrain->ToHeightmap);
	const FVector Mw =
	    FVector(Terrain->HeightMap->USize - H.X, Terrain->HeightMap->VSize - H.Y, H.Z).TransformPointBy(Terrain->ToWorld);
	if (Axis == 1 || Axis == 3)
		DrawCircleOnTerrainX(RI, Terrain, FVector(Mw.X, Center.Y, Center.Z), Radius, Color);
	if (Axis == 2 || Axis == 3)
		DrawCircleOnTerrainX(RI, Terrain, FVector(Center.X, Mw.Y, Center.Z), Radius, Color);
	if (Axis == 3)
		DrawCircleOnTerrainX(RI, Terrain, FVector(Mw.X, Mw.Y, Center.Z), Radius, Color);
	unguard;
}

// Follows the stored vertices from quad to quad, so the line lies on the ground and the Z of both
// ends does not set its height. It handles lines along one map axis; with differing X it stays in
// the row of the smaller Y.
void DrawSegmentedLine(FRenderInterface* RI, ATerrainInfo* Terrain, FVector Start, FVector End, FColor Color)
{
	guard(DrawSegmentedLine);
	const INT MX = Terrain->MapSizeX, MY = Terrain->MapSizeY;
	if (MX <= 0 || MY <= 0 || Terrain->Vertices.Num() < MX * MY)
		return;
	const FVector A = Start.TransformPointBy(Terrain->ToHeightmap), B = End.TransformPointBy(Terrain->ToHeightmap);
	const FLOAT X0 = std::min(A.X, B.X), X1 = std::max(A.X, B.X), Y0 = std::min(A.Y, B.Y), Y1 = std::max(A.Y, B.Y);
	auto V = [&](INT i, INT j) { return Terrain->Vertices(ClampToMap(i, MX) + ClampToMap(j, MY) * MX); };
	FLineBatcher Lines(RI, 0);
	if (X0 == X1)
	{
		const INT x = appTrunc(X0);
		const INT Last = std::min(appTrunc(Y1), MY - 1);
		// From 2.3 to 5.8 this runs y from 3 to 5 and draws 2-3, 3-4 and 4-5. Starting at 1 or
		// later keeps y - 1 on the map, and Last stops at the final row.
		for (INT y = std::max(appTrunc(Y0) + 1, 1); y <= Last; y++)
			Lines.DrawLine(V(x, y - 1), V(x, y), Color);
	}
	else
	{
		const INT y = appTrunc(Y0);
		const INT Last = std::min(appTrunc(X1), MX - 1);
		for (INT x = std::max(appTrunc(X0) + 1, 1); x <= Last; x++)
			Lines.DrawLine(V(x - 1, y), V(x, y), Color);
	}
	Lines.Flush();
	unguard;
}

void ATerrainInfo::RenderEditorOverlays(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(ATerrainInfo::RenderEditorOverlays);
	FTerrainTools& Tools = GTerrainTools;
	UTerrainBrush* B = Tools.CurrentBrush;
	if (!GIsEditor || Tools.EditorMode != EM_TerrainEdit || !B)
		return;
	const UBOOL bCurrent = Tools.CurrentTerrain == this;
	FVector M(0, 0, 0);
	if (bCurrent && B->ShowMarker)
	{
		// M stays at the origin when this is not the current terrain or the marker is off. The
		// selection below still compares its vertices with it.
		M = Tools.PointerLocation + FVector(0, 0, 32);
		DrawMarker(SceneNode, RI, M, MarkerColor);
	}
	if (B->ShowVertices)
		for (const FSelectedTerrainVertex& S : SelectedVertices)
		{
			// X and Y are tested separately because an X past the row's end would otherwise give a
			// valid index into the next row. This skips selected vertices that are no longer on
			// the map.
			if (S.X < 0 || S.Y < 0 || S.X >= MapSizeX || S.Y >= MapSizeY ||
			    !Vertices.IsValidIndex(S.X + S.Y * MapSizeX))
				continue;
			const FVector P = Vertices(S.X + S.Y * MapSizeX);
			// Weight shows as brightness: 0.5 gives a grey of 127. A vertex directly under the
			// pointer marker turns red instead, with green and blue at 64 for the same weight.
			const BYTE C = BYTE(appTrunc(S.Weight * 255.f));
			const BYTE Red = BYTE(appTrunc(S.Weight * 128.f));
			const FColor K = P.X == M.X && P.Y == M.Y ? FColor(255, Red, Red, 255) : FColor(C, C, C, 255);
			DrawMarker(SceneNode, RI, P + FVector(0, 0, 32), K);
		}
	// Selected vertices are shown on any terrain, but the circles and the rectangle only on the
	// one being edited, so this return must come after the selection.
	if (!bCurrent)
		return;
	if (B->ShowCircles)
	{
		FVector Center = SceneNode->Viewport ? SceneNode->Viewport->TerrainPoint : FVector(0, 0, 0);
		if (B->ShowInnerCircle)
			DrawCircleOnTerrain(RI, this, Center, Tools.GetInnerRadius(), InnerCircleColor);
		DrawCircleOnTerrain(RI, this, Center, Tools.GetOuterRadius(), OuterCircleColor);
	}
	if (B->ShowRect)
	{
		const FBox R = B->GetRect();
		// Each side runs along one axis, as DrawSegmentedLine requires. Z is 0 because the heights
		// come from the terrain's vertices.
		DrawSegmentedLine(RI, this, FVector(R.Min.X, R.Min.Y, 0), FVector(R.Min.X, R.Max.Y, 0), OuterCircleColor);
		DrawSegmentedLine(RI, this, FVector(R.Min.X, R.Max.Y, 0), FVector(R.Max.X, R.Max.Y, 0), OuterCircleColor);
		DrawSegmentedLine(RI, this, FVector(R.Max.X, R.Max.Y, 0), FVector(R.Max.X, R.Min.Y, 0), OuterCircleColor);
		DrawSegmentedLine(RI, this, FVector(R.Max.X, R.Min.Y, 0), FVector(R.Min.X, R.Min.Y, 0), OuterCircleColor);
	}
	unguard;
}
