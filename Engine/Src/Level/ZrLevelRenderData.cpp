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
// An actor the level batches: static, shown, a static mesh with no
// projector on it (a second-UV material, which keeps an actor out too,
// comes with the static meshes' drawing).
UBOOL IsBatchable(AActor* A)
{
	return A && A->bStatic && !A->bHidden && A->DrawType == DT_StaticMesh && A->StaticMesh &&
	       !A->StaticProjectors.Num();
}

// The material a section draws with: the actor's skin, else the mesh's,
// else the default material.
UMaterial* SectionMaterial(AActor* A, INT Section, UMaterial* MeshMaterial)
{
	if (UMaterial* Skin = A->GetSkin(Section))
		return Skin;
	return MeshMaterial ? MeshMaterial : UMaterial::GetDefaultMaterial();
}

// One section of a static mesh as level batching sees it: its material,
// the range of vertices it uses and its triangle count. False past the
// last section.
UBOOL StaticMeshBatchSection(UStaticMesh* StaticMesh, INT Index, UMaterial*& Material, INT& MinVertex,
                             INT& MaxVertex, INT& Triangles)
{
	Material = nullptr;
	MinVertex = MaxVertex = Triangles = 0;
	if (!StaticMesh || Index < 0 || Index >= StaticMesh->Sections.Num())
		return 0;
	const FStaticMeshSection& Section = StaticMesh->Sections(Index);
	if (Index < StaticMesh->Materials.Num())
		Material = StaticMesh->Materials(Index).Material;
	MinVertex = Section.MinVertexIndex;
	MaxVertex = Section.MaxVertexIndex;
	Triangles = Section.NumTriangles;
	return 1;
}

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
	// 1. The terrain lists come with the terrain.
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
		// is left after 8 MB.
		if (!GIsPixomatic && Engine && Engine->VideoMemorySize && bSwitch && GIsClient)
		{
			QWORD VertexBytes = 0, IndexBytes = 0;
			for (INT i = 0; i < Actors.Num(); i++)
			{
				AActor* A = Actors(i);
				if (!IsBatchable(A))
					continue;
				UMaterial* Mat = nullptr;
				INT MinVertex = 0, MaxVertex = 0, Triangles = 0;
				for (INT s = 0; StaticMeshBatchSection(A->StaticMesh, s, Mat, MinVertex, MaxVertex, Triangles); s++)
				{
					UMaterial* Material = SectionMaterial(A, s, Mat);
					VertexBytes += QWORD(std::max(MaxVertex - MinVertex + 1, 0)) *
					               QWORD(appBatchVertexSize(Material ? Material->RequiredUVStreams() : 0));
					IndexBytes += QWORD(std::max(Triangles, 0)) * 6;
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
			for (INT i = 0; i < Actors.Num(); i++)
			{
				AActor* A = Actors(i);
				if (!IsBatchable(A))
					continue;
				A->SectionBatchSlots.Empty();
				UMaterial* Mat = nullptr;
				INT MinVertex = 0, MaxVertex = 0, Triangles = 0;
				for (INT s = 0; StaticMeshBatchSection(A->StaticMesh, s, Mat, MinVertex, MaxVertex, Triangles); s++)
				{
					UMaterial* Material = SectionMaterial(A, s, Mat);
					INT Batch = INDEX_NONE;
					for (INT b = 0; b < MeshBatches.Num() && Batch == INDEX_NONE; b++)
					{
						const FStaticMeshBatch& M = MeshBatches(b);
						if (M.Material == Material && (!M.bSorted || !A->bDisableSorting) &&
						    M.VertexBytes <= BATCH_MAX_VERTEX_BYTES)
							Batch = b;
					}
					if (Batch == INDEX_NONE)
					{
						Batch = MeshBatches.AddZeroed();
						MeshBatches(Batch).Material = Material;
						MeshBatches(Batch).bSorted = !A->bDisableSorting && Material && Material->RequiresSorting();
					}
					// The batch's geometry comes with the static meshes'
					// batch streams; until then a section joins none.
					A->SectionBatchSlots.AddItem(FBatchReference{Batch, INDEX_NONE});
				}
			}
			QWORD VertexBytes = 0, IndexBytes = 0;
			for (const FStaticMeshBatch& M : MeshBatches)
			{
				VertexBytes += QWORD(std::max(M.VertexBytes, 0));
				IndexBytes += QWORD(std::max(M.IndexBytes, 0));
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
