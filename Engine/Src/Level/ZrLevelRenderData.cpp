// The level's render data: the zones' ambient colours, the static actors of
// every BSP leaf, the per-zone records (anti-portals) and the static-mesh
// batches, built once for a loaded level when it is first drawn.
#include <algorithm>
#include "ZrActorRecords.h"
#include "ZrColorHSV.h"
#include "ZrEngine.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrModel.h"
#include "ZrStaticMesh.h"

namespace
{
DWORD ClampBytes(QWORD Bytes)
{
	return Bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(Bytes);
}
} // namespace

void ULevel::BuildRenderData()
{
	guard(ULevel::BuildRenderData);
	if (!Model)
		return;
	// 1. The zones' terrain lists.
	UpdateTerrainArrays();
	// 2. Zone ambients.
	const INT NumZones = std::clamp(Model->NumZones, 1, INT(FBSPNODE_MAX_ZONES));
	for (INT z = 0; z < NumZones; z++)
	{
		AZoneInfo* Zone = Model->Zones[z].ZoneActor ? Cast<AZoneInfo>(Model->Zones[z].ZoneActor) : nullptr;
		if (!Zone)
			Zone = GetLevelInfo();
		if (!Zone)
			continue;
		const FPlane C = FGetHSV(Zone->AmbientHue, Zone->AmbientSaturation, Zone->AmbientBrightness);
		Zone->AmbientVector = FVector(C.X, C.Y, C.Z);
	}
	if (!GIsEditor)
	{
		// 4, 6. The leaf and zone records, the zones' first: refreshing a
		// static anti-portal files it into them.
		LeafRenderInfos.Empty();
		LeafRenderInfos.AddZeroed(Model->Leaves.Num());
		ZoneRenderInfos.Empty();
		ZoneRenderInfos.AddZeroed(NumZones);
		// 5. Every static actor in the leaves of its box.
		for (INT i = 0; i < Actors.Num(); i++)
		{
			AActor* A = Actors(i);
			if (!A || !A->bStatic)
				continue;
			A->GetActorRenderData();
			for (INT Leaf : A->RenderLeaves)
				if (LeafRenderInfos.IsValidIndex(Leaf))
					LeafRenderInfos(Leaf).StaticActors.AddItem(A);
		}
		// 7.
		bBatchingEnabled = 1;
		const UBOOL bSwitch = Engine && Engine->UseStaticMeshBatching;
		// 8. The video-memory budget: the batches may take half of what
		// is left after 8 MB (a client's only, never the command-line
		// tool's).
		if (!GIsPixomatic && Engine && Engine->VideoMemorySize && bSwitch && !GIsZRC && GIsClient)
		{
			QWORD VertexBytes = 0, IndexBytes = 0;
			for (INT i = 0; i < Actors.Num(); i++)
			{
				AActor* A = Actors(i);
				if (!appIsBatchableActor(A))
					continue;
				for (INT s = 0; s < A->StaticMesh->Sections.Num(); s++)
				{
					const FStaticMeshSection& Section = A->StaticMesh->Sections(s);
					UMaterial* Material = appStaticMeshSectionMaterial(A, s);
					VertexBytes += QWORD(Section.MaxVertexIndex - Section.MinVertexIndex + 1) *
					               QWORD(appBatchVertexSize(Material ? Material->RequiredUVStreams() : 0));
					IndexBytes += QWORD(Section.NumTriangles) * 6;
				}
			}
			const QWORD Megabytes = (VertexBytes + IndexBytes) / 1048576;
			const INT Video = Engine->VideoMemorySize;
			if (Megabytes > QWORD(std::max((Video - 8) / 2, 0)))
			{
				GLog->Logf(TEXT("Disabled static mesh batching for %s as it would've consumed %i out of %i MByte of "
				                "video memory"),
				           GetName(), INT(std::min<QWORD>(Megabytes, 0x7FFFFFFF)), Video);
				bBatchingEnabled = 0;
			}
		}
		// 9. The batches: each section joins the first batch of its
		// material that has room and does not sort when the actor must not.
		if (bSwitch && bBatchingEnabled)
		{
			MeshBatches.Empty();
			for (INT i = 0; i < Actors.Num(); i++)
			{
				AActor* A = Actors(i);
				if (!A)
					continue;
				A->SectionBatchSlots.Empty();
				if (!appIsBatchableActor(A))
					continue;
				for (INT s = 0; s < A->StaticMesh->Sections.Num(); s++)
				{
					const FStaticMeshSection& Section = A->StaticMesh->Sections(s);
					const INT NumVertices = Section.MaxVertexIndex - Section.MinVertexIndex + 1;
					UMaterial* Material = appStaticMeshSectionMaterial(A, s);
					INT Batch = INDEX_NONE;
					for (INT b = 0; b < MeshBatches.Num() && Batch == INDEX_NONE; b++)
					{
						const FStaticMeshBatch& M = MeshBatches(b);
						if (M.Material == Material && (!M.Sorted || !A->bDisableSorting) &&
						    M.Vertices.Size <= BATCH_MAX_VERTEX_BYTES && M.HasRoomFor(NumVertices))
							Batch = b;
					}
					if (Batch == INDEX_NONE)
					{
						Batch = MeshBatches.Num();
						new (MeshBatches) FStaticMeshBatch(Material, A->bDisableSorting);
					}
					A->SectionBatchSlots.AddItem(FBatchReference{Batch, MeshBatches(Batch).AddElement(A, s)});
				}
			}
			// The batches stopped moving: their parts may point at them.
			QWORD VertexBytes = 0, IndexBytes = 0;
			for (FStaticMeshBatch& M : MeshBatches)
			{
				M.LinkParts();
				VertexBytes += QWORD(std::max(M.Vertices.Size, 0));
				IndexBytes += QWORD(std::max(M.Indices.Size, 0));
			}
			GLog->Logf(TEXT("Static mesh batches: %u vertex bytes, %u index bytes"), ClampBytes(VertexBytes),
			           ClampBytes(IndexBytes));
		}
	}
	// 10.
	bRenderDataBuilt = 1;
	unguard;
}

void ULevel::ResetStaticFilterState(AActor* Actor)
{
	guard(ULevel::ResetStaticFilterState);
	if (GIsEditor || !bRenderDataBuilt || !Actor || !Actor->bStatic)
		return;
	Actor->StaticFilterState = 0;
	Actor->GetActorRenderData();
	for (INT Leaf : Actor->RenderLeaves)
	{
		if (!LeafRenderInfos.IsValidIndex(Leaf))
			continue;
		TArray<AActor*>& List = LeafRenderInfos(Leaf).StaticActors;
		if (List.FindItemIndex(Actor) == INDEX_NONE)
			List.AddItem(Actor);
	}
	unguard;
}
