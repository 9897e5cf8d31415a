// Drawing one static-mesh actor: lighting set-up, the wireframe view, the
// sections of level batches the actor is drawn from when it cannot use the
// batch list, its own streams otherwise, sorted translucent sections, the
// second-UV-set override and the debug displays.
#include "ZrStaticMeshRender.h"
#include "Engine.h"
#include "ZrProjectorBatch.h"
#include "ZrRenderLevel.h"
#include "ZrRenderSolidMaterial.h"
#include "ZrStaticMeshBatch.h"

#include <algorithm>
#include <cmath>

namespace
{
// The shared objects of the second-UV-set override and of wireframes.
UTexModifier* GUV2MapModifier = nullptr;
UCombiner* GUV2Combiner = nullptr;
UFinalBlend* GUV2FinalBlend = nullptr;
UShader* GUV2Shader = nullptr;
FRenderSolidMaterial GStaticMeshWireMaterial;

// Each object is made on the first call that finds its pointer null and then reused, so only
// settings that stay the same for every actor are made here. CalcMaterialOverride calls this
// before it touches the objects and fills in the rest each time.
void MakeUV2Objects()
{
	if (!GUV2MapModifier)
	{
		appSharedTempObject(GUV2MapModifier, TEXT("StaticMeshUV2MapModifier"));
		GUV2MapModifier->TexCoordSource = 1;
	}
	if (!GUV2Combiner)
	{
		appSharedTempObject(GUV2Combiner, TEXT("StaticMeshUV2Combiner"));
		GUV2Combiner->CombineOperation = 2;
	}
	if (!GUV2FinalBlend)
	{
		appSharedTempObject(GUV2FinalBlend, TEXT("StaticMeshUV2FinalBlend"));
		GUV2FinalBlend->FrameBufferBlending = 2;
		GUV2FinalBlend->ZWrite = 1;
		GUV2FinalBlend->ZTest = 1;
		GUV2FinalBlend->AlphaTest = 1;
	}
	if (!GUV2Shader)
		appSharedTempObject(GUV2Shader, TEXT("StaticMeshUV2Shader"));
}

// Null comes back as soon as a link from scene node to viewport to client is missing, so callers
// test one result and fall back: no upload report, or white wire and hull colours.
UClient* ViewClient(FLevelSceneNode* SceneNode)
{
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	return Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
}

// Upload sizes are reported only when the client asks for it.
void ReportUpload(FLevelSceneNode* SceneNode, const TCHAR* What, AActor* Actor, UStaticMesh* Mesh, INT Size)
{
	UClient* Client = ViewClient(SceneNode);
	if (Size && Client && Client->ReportDynamicUploads)
		GLog->Logf(TEXT("Uploading %s: Actor=[%s] StaticMesh=[%s], Size=[%i]"), What, *Actor->GetPathName(),
		           *Mesh->GetPathName(), Size);
}

// The baked lighting the actor is drawn with: its instance when the colour
// count matches the mesh's vertices (and, in the editor, every light info
// holds a full set of bits; a light that changed between static and
// dynamic relights the instance), else none.
UStaticMeshInstance* FindBakedLighting(AActor* Actor, UStaticMesh* Mesh, FDynamicActor* Proxy)
{
	UStaticMeshInstance* Instance = Actor->MeshLightingInstance;
	const INT NumVertices = Mesh->VertexStream.Vertices.Num();
	// Baked colours are matched to vertices by position in the array, so an instance with another
	// count, say after the mesh was rebuilt, can't be used.
	if (!Instance || Instance->ColorStream.Colors.Num() != NumVertices)
		return nullptr;
	if (!GIsEditor)
		return Instance;
	// The bits are packed eight to a byte and rounded up: 10 vertices need (10 + 7) / 8 = 2 bytes.
	// One light info of the wrong size rejects the whole instance.
	for (const FStaticMeshLightInfo& Info : Instance->LightInfos)
		if (Info.VisibilityBits.Num() != (NumVertices + 7) / 8)
			return nullptr;
	for (INT i = 0; i < Instance->LightInfos.Num();)
	{
		FStaticMeshLightInfo& Info = Instance->LightInfos(i);
		AActor* Light = Cast<AActor>(Info.LightActor);
		if (!Light || Light->bDeleteMe)
		{
			// The removal moves the next entry into place i, so the loop goes round without
			// stepping; stepping here would pass over that entry.
			Instance->LightInfos.Remove(i);
			continue;
		}
		FDynamicLight* Data = Light->GetLightRenderData();
		const UBOOL bDynamic = !Data || Data->Dynamic;
		if (!bDynamic != !Info.Applied)
		{
			CalculateStaticMeshLighting(Mesh, Instance, Proxy);
			break;
		}
		i++;
	}
	return Instance;
}

// Whether a light is applied at draw time: every light without baked
// lighting, only dynamic ones with it.
UBOOL LightCounts(FDynamicLight* Light, UStaticMeshInstance* Baked)
{
	return Light && (!Baked || Light->Dynamic);
}

// One slot per section is required, because DrawBatchedSections looks slots up by section number.
// A mesh without sections, or a slot array of another length, sends the actor down the route of
// its own streams. A slot may still point nowhere; that is tested per section while drawing.
UBOOL HasBatchSlots(AActor* Actor, UStaticMesh* Mesh)
{
	return Mesh->Sections.Num() > 0 && Actor->SectionBatchSlots.Num() == Mesh->Sections.Num();
}

// The projections drawn over the actor's own triangles this frame.
struct FMeshProjections
{
	FLevelSceneNode* SceneNode = nullptr;
	AActor* Actor = nullptr;
	TList<FProjectorRenderInfo*>* Listed = nullptr;
	// Read once per actor in RenderStaticMesh, so every section and both projection lists judge
	// lapsing by the same moment.
	FProjectionClock Clock;
};

// Calls Draw for each projection to draw: first those the projector base
// holds (lapsed ones are released and leave its list), then the frame's
// list of the leaves the actor touches. A lapsed listed record is passed
// over: the level's list holds its reference and drops it itself. A
// projector that spares its owner skips it.
template <class F> void ForEachMeshProjection(const FMeshProjections& P, UBOOL bHeld, UBOOL bListed, F&& Draw)
{
	if (bHeld)
	{
		AActor* Base = P.Actor->GetProjectorBase();
		// The list is pruned before the loop, so the records that remain are drawn without a
		// further test. The owner test below applies to the frame's list only.
		appKeepProjectorInfos(Base->Projectors, P.Clock.Now, P.Clock.bDrawable);
		for (INT i = 0; i < Base->Projectors.Num(); i++)
			Draw(Base->Projectors(i));
	}
	if (bListed)
		for (TList<FProjectorRenderInfo*>* L = P.Listed; L; L = L->Next)
		{
			FProjectorRenderInfo* R = L->Element;
			if (!R || !R->Keep(P.Clock.Now, P.Clock.bDrawable))
				continue;
			if (R->Projector && R->Projector->bSkipOwner && R->Projector->Owner == P.Actor)
				continue;
			Draw(R);
		}
}

// A projection draws unlit over what lies beneath.
void DisableProjectionLighting(FRenderInterface* RI)
{
	RI->EnableLighting(0, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
}

// Called once per projection and section, so one projector over three sections adds three to the
// projector count.
void CountProjection(INT Triangles)
{
	GStats.AddDword(GEngineStats.STATS_Projector_Projectors, 1);
	GStats.AddDword(GEngineStats.STATS_Projector_Triangles, DWORD(Triangles));
}

// The projections over every section of the mesh's own streams (bound):
// the held ones, then separately timed the frame's list.
void DrawOwnProjections(const FMeshProjections& P, UStaticMesh* Mesh, FRenderInterface* RI)
{
	// Part 0 draws the held projections and part 1 the listed ones, each inside its own timer and
	// state pair. The vertex streams are those DrawOwnGeometry left bound, so this must follow it
	// directly.
	for (INT Part = 0; Part < 2; Part++)
	{
		FStatTimer Timer(GEngineStats.STATS_Projector_Render);
		RI->PushState();
		// A sorted section may have left a dynamic index buffer bound, while DrawSection takes its
		// ranges from the mesh's own one.
		RI->SetIndexBuffer(&Mesh->IndexBuffer, 0);
		ForEachMeshProjection(P, Part == 0, Part == 1, [&](FProjectorRenderInfo* R) {
			for (INT i = 0; i < Mesh->Sections.Num(); i++)
			{
				if (!Mesh->Sections(i).NumPrimitives)
					continue;
				DisableProjectionLighting(RI);
				DrawSection(Mesh, i, R->GetMaterial(P.SceneNode, appStaticMeshSectionMaterial(P.Actor, i)), RI);
				CountProjection(Mesh->Sections(i).NumPrimitives);
			}
		});
		RI->PopState();
	}
}

void DrawWireframe(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, UStaticMesh* Mesh, FRenderInterface* RI,
                   DWORD ShowFlags)
{
	AActor* Actor = Proxy->Actor;
	UClient* Client = ViewClient(SceneNode);
	UEngine* Engine = Client ? Client->Engine : nullptr;
	// Movers get a colour of their own so they stand out from fixed meshes; without a client or
	// engine the wire is white. Full brightness is kept for a selected actor under the same show
	// flag that tints it in the solid views.
	const FColor Wire = Engine ? (Actor->IsAMover() ? Engine->MoverWireColor : Engine->StaticMeshWireColor)
	                           : FColor(255, 255, 255, 255);
	appDrawStaticMeshWire(RI, Mesh, Proxy->LocalToWorld, Proxy->BoundingSphere, Wire,
	                      Actor->bSelected && (ShowFlags & 0x20000));
	for (const FStaticMeshSection& S : Mesh->Sections)
		GStats.AddDword(GEngineStats.STATS_StaticMesh_Triangles, S.NumTriangles);
}

// The sections of level batches, drawn one by one (an actor whose batches
// the frame's batch list cannot take).
void DrawBatchedSections(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, UStaticMesh* Mesh, FRenderInterface* RI,
                         const FMeshProjections* Projections)
{
	AActor* Actor = Proxy->Actor;
	ULevel* Level = SceneNode->Level;
	if (!Level)
		return;
	TArray<FStaticMeshBatch>& Batches = Level->MeshBatches;
	// The batches hold world-space vertices.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	// The actor's own matrix is not in use here, so only a mirrored view can turn the winding
	// round. A mirrored actor is dealt with below, when its sorted indices are written.
	RI->SetCullMode(SceneNode->Determinant < 0.f ? CM_CCW : CM_CW);
	// Sorting reads positions from the mesh's own vertex stream, which is in local space, so the
	// eye is taken there too, although the batch is drawn in world space.
	const FVector LocalEye = Proxy->WorldToLocal.TransformFVector(SceneNode->ViewLocation);
	// Unsorted sections go first and sorted ones second, so that translucent triangles blend over
	// the solid ones. If sections 0 and 2 are sorted and 1 is not, the order is 1, 0, 2. Triangles
	// are sorted within a section, not across sections.
	for (INT Pass = 0; Pass < 2; Pass++)
		for (INT i = 0; i < Mesh->Sections.Num(); i++)
		{
			const FBatchReference& Slot = Actor->SectionBatchSlots(i);
			// A section whose slot names no existing batch or element is left out; the other
			// sections are still drawn.
			if (Slot.ElementIndex < 0 || !Batches.IsValidIndex(Slot.BatchIndex) ||
			    !Batches(Slot.BatchIndex).Elements.IsValidIndex(Slot.ElementIndex))
				continue;
			FStaticMeshBatch& Batch = Batches(Slot.BatchIndex);
			const FStaticMeshBatch::FBatchElement& E = Batch.Elements(Slot.ElementIndex);
			UMaterial* Material = appStaticMeshSectionMaterial(Actor, i);
			const UBOOL bSorted = appStaticMeshSectionSorted(Proxy, SceneNode->ViewLocation, Material);
			RI->SetMaterial(CalcMaterialOverride(Actor, Material), nullptr, nullptr, nullptr);
			FVertexStream* Streams[1] = {&Batch.Vertices};
			// The streams are bound while the argument is evaluated, before ReportUpload decides
			// whether to log. The call must therefore stay even where no report is wanted.
			ReportUpload(SceneNode, TEXT("Batched StaticMesh"), Actor, Mesh,
			             RI->SetVertexStreams(VS_FixedFunction, Streams, 1));
			if (!E.NumPrimitives || (!bSorted && Pass == 1) || (bSorted && Pass == 0))
				continue;
			INT First = E.FirstIndex, Count = E.NumPrimitives;
			if (!bSorted)
			{
				GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedUnsortedSections, 1);
				GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedUnsortedTriangles, E.NumPrimitives);
				RI->SetIndexBuffer(&Batch.Indices, 0);
			}
			else
			{
				GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedSortedSections, 1);
				GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedSortedTriangles, E.NumPrimitives);
				// The indices are rebuilt from the mesh, so they are moved to where the section
				// starts in the batch, E.MinVertexIndex. They are also turned round for a mirrored
				// actor, whose world-space vertices have reversed the winding.
				FSortedIndexBuffer Sorted(Mesh, i, LocalEye, E.MinVertexIndex, Proxy->Determinant < 0.f);
				Count = Sorted.NumPrimitives();
				if (!Count)
					continue;
				// The sorted indices live in a dynamic buffer, so the start comes from the
				// renderer and no longer from the element. The projections below reuse the same
				// First and Count and so cover exactly the triangles just drawn.
				First = RI->SetDynamicIndexBuffer(&Sorted, 0);
			}
			GStats.AddDword(GEngineStats.STATS_StaticMesh_Triangles, E.NumPrimitives);
			RI->DrawPrimitive(PT_TriangleList, First, Count, E.MinVertexIndex, E.MaxVertexIndex);
			// The projections over the same range, with the section's own
			// material beneath them.
			if (!Projections)
				continue;
			FStatTimer Timer(GEngineStats.STATS_Projector_Render);
			// The projections change lighting and material. The state pair keeps that from the
			// sections still to come, which rely on the lighting RenderStaticMesh set up once for
			// the whole actor.
			RI->PushState();
			ForEachMeshProjection(*Projections, 1, 1, [&](FProjectorRenderInfo* R) {
				DisableProjectionLighting(RI);
				RI->SetMaterial(R->GetMaterial(SceneNode, Material), nullptr, nullptr, nullptr);
				RI->DrawPrimitive(PT_TriangleList, First, Count, E.MinVertexIndex, E.MaxVertexIndex);
				CountProjection(E.NumPrimitives);
			});
			RI->PopState();
		}
}

// The mesh's own streams and sections.
void DrawOwnGeometry(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, UStaticMesh* Mesh, UStaticMeshInstance* Baked,
                     FRenderInterface* RI)
{
	AActor* Actor = Proxy->Actor;
	RI->SetTransform(TT_LocalToWorld, Proxy->LocalToWorld);
	// Bit n asks for UV stream n. An override material needs bit 1, since the shared modifier
	// reads texture coordinates from source 1; the sections' materials add their own needs.
	BYTE Mask = Actor->UV2Material ? 2 : 0;
	for (INT i = 0; i < Mesh->Sections.Num(); i++)
		if (UMaterial* Material = appStaticMeshSectionMaterial(Actor, i))
			Mask |= Material->RequiredUVStreams();
	// Room for the positions, the colour or alpha stream, the baked colours and the largest number
	// of UV streams; the loop below stops at that same limit.
	FVertexStream* Streams[3 + STATICMESH_MAX_UV_STREAMS];
	INT NumStreams = 0;
	Streams[NumStreams++] = &Mesh->VertexStream;
	Streams[NumStreams++] = Mesh->UseVertexColor ? &Mesh->ColorStream : &Mesh->AlphaStream;
	if (Baked)
		Streams[NumStreams++] = &Baked->ColorStream;
	// The shifted mask is nonzero while stream i or a higher one is wanted, so lower streams are
	// bound even if unused and the numbering has no gaps. A mask of 2 binds streams 0 and 1; a
	// mask of 1 binds stream 0 alone.
	for (INT i = 0; i < Mesh->UVStreams.Num() && i < STATICMESH_MAX_UV_STREAMS; i++)
		if (Mask >> i)
			Streams[NumStreams++] = &Mesh->UVStreams(i);
	ReportUpload(SceneNode, TEXT("StaticMesh"), Actor, Mesh,
	             RI->SetVertexStreams(VS_FixedFunction, Streams, NumStreams));
	// Bound once for all of pass 0. DrawSortedSection replaces it with a dynamic buffer, which
	// does no harm because pass 1 draws nothing from the mesh's own indices. Mixing the passes
	// would break the unsorted sections.
	RI->SetIndexBuffer(&Mesh->IndexBuffer, 0);
	for (INT Pass = 0; Pass < 2; Pass++)
		for (INT i = 0; i < Mesh->Sections.Num(); i++)
		{
			UMaterial* Material = appStaticMeshSectionMaterial(Actor, i);
			const UBOOL bSorted = appStaticMeshSectionSorted(Proxy, SceneNode->ViewLocation, Material);
			if (Pass == 0 && !bSorted)
				DrawSection(Mesh, i, CalcMaterialOverride(Actor, Material), RI);
			else if (Pass == 1 && bSorted)
				DrawSortedSection(SceneNode, Proxy, Mesh, i, CalcMaterialOverride(Actor, Material), RI);
		}
}

void DrawNormals(FDynamicActor* Proxy, UStaticMesh* Mesh, FRenderInterface* RI)
{
	// Set again because the batched route leaves the identity matrix behind. The lines are 8 units
	// long in mesh space, so the actor's scale stretches them as well.
	RI->SetTransform(TT_LocalToWorld, Proxy->LocalToWorld);
	FLineBatcher Lines(RI, 1);
	for (const FStaticMeshVertex& V : Mesh->VertexStream.Vertices)
		Lines.DrawLine(V.Position, V.Position + V.Normal * 8.f, FColor(255, 255, 0, 255));
}

// The simple collision hull's polygons, one line batch per line.
void DrawCollisionHull(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, UStaticMesh* Mesh, FRenderInterface* RI)
{
	UModel* Hull = Mesh->CollisionHull;
	UClient* Client = ViewClient(SceneNode);
	const FColor Color = Client && Client->Engine ? Client->Engine->CollisionHullColor : FColor(255, 255, 255, 255);
	RI->SetTransform(TT_LocalToWorld, Proxy->LocalToWorld);
	for (const FBspNode& Node : Hull->Nodes)
	{
		// Fetches corner k of the node through the vertex pool and then the point table. It
		// returns 0 if either index is out of range, and the loop below then gives up the rest of
		// that polygon.
		auto Point = [&](INT k, FVector& Out)
		{
			const INT v = Node.VertexPoolIndex + k;
			if (!Hull->Verts.IsValidIndex(v) || !Hull->Points.IsValidIndex(Hull->Verts(v).PointIndex))
				return 0;
			Out = Hull->Points(Hull->Verts(v).PointIndex);
			return 1;
		};
		// The modulo closes the outline: three corners give the edges 0-1, 1-2 and 2-0. A node
		// without vertices never enters the loop, so there is no division by zero.
		for (INT k = 0; k < Node.NumVertices; k++)
		{
			FVector A, B;
			if (!Point(k, A) || !Point((k + 1) % Node.NumVertices, B))
				break;
			FLineBatcher Line(RI, 1);
			Line.DrawLine(A, B, Color);
		}
	}
}
} // namespace

UBOOL appActorPendingDestroy(const AActor* Actor)
{
	return Actor->bDeleteMe || Actor->bBeingDestroyed;
}

// The distance runs from the eye to the centre of the actor's bounds, so sections with the same
// material get the same answer. Beyond the limit a translucent section is drawn unsorted, in pass
// 0. Both passes ask again with the same arguments, which puts each section in exactly one of
// them.
UBOOL appStaticMeshSectionSorted(FDynamicActor* Proxy, const FVector& ViewOrigin, UMaterial* Material)
{
	return Material && Material->RequiresSorting() &&
	       (ViewOrigin - Proxy->BoundingSphere).SizeSquared() < STATICMESH_SORT_DISTANCE_SQUARED;
}

/*-----------------------------------------------------------------------------
    RenderStaticMesh.
-----------------------------------------------------------------------------*/

void RenderStaticMesh(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                      TList<FProjectorRenderInfo*>* Projectors, FRenderInterface* RI)
{
	guard(RenderStaticMesh);
	AActor* Actor = Proxy ? Proxy->Actor : nullptr;
	UStaticMesh* Mesh = Actor ? Actor->StaticMesh : nullptr;
	// 1.
	if (!Mesh || !Mesh->VertexStream.Vertices.Num())
		return;
	const DWORD StartCycles = appCycles();
	UViewport* Viewport = SceneNode->Viewport;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	const INT Mode = Facts.RendMap;
	// Without a viewer the flags are zero, which turns off the selection tint, the projections and
	// the hull display together.
	const DWORD ShowFlags = Viewer ? Facts.ShowFlags : 0;
	const UBOOL bWire = Viewport && Viewport->IsWire();
	const UBOOL bLightingOnly = Mode == 7;
	const UBOOL bBatched = HasBatchSlots(Actor, Mesh);
	UStaticMeshInstance* Baked = nullptr;

	// 2.
	if (Actor->bSelected && (ShowFlags & 0x20000))
	{
		// A selected actor gets flat green ambient light and none of the listed lights. Baked
		// stays null on this path, so DrawOwnGeometry binds no baked colours either.
		RI->EnableLighting(1, 1, 0, nullptr, bLightingOnly, Proxy->BoundingSphere);
		RI->SetAmbientLight(FColor(102, 255, 102, 255));
	}
	else if (Viewer && Mode == 34)
	{
	}
	else
	{
		// Another actor may stand in for the question whether this one is unlit; with none named,
		// the actor answers for itself. Baked lighting and the light list are still taken for the
		// drawn actor.
		AActor* LightingActor = Actor->GetAmbientLightingActor();
		if (!LightingActor)
			LightingActor = Actor;
		if (LightingActor->bUnlit || !Viewer || !appGathersLights(Viewer, Mode))
		{
			// Full white ambient with no lights shows the materials at their own brightness.
			RI->EnableLighting(1, 1, 0, nullptr, bLightingOnly, Proxy->BoundingSphere);
			RI->SetAmbientLight(FColor(255, 255, 255, 255));
		}
		else if (!bWire)
		{
			// Skipped for wireframes, since appDrawStaticMeshWire sets its own lighting. The
			// result decides which lights are applied below, so it has to be known before the list
			// is walked.
			Baked = FindBakedLighting(Actor, Mesh, Proxy);
			// A copy, because the radius may be overwritten on the next lines while the proxy's
			// own sphere is still needed for the sorting distance.
			FSphere LitSphere = Proxy->BoundingSphere;
			if (Actor->bSpecialLit && !Actor->bShadowTraced)
				LitSphere.W = -1.f;
			if (bBatched)
			{
				// The batched route switches this lighting argument on only if at least one light
				// will really be set, and the scan stops at the first such light. The other route
				// always passes 1 and takes the proxy's ambient colour instead of black.
				UBOOL bDynamic = 0;
				for (TList<FDynamicLight*>* L = Lights; L && !bDynamic; L = L->Next)
					bDynamic = LightCounts(L->Element, Baked);
				RI->EnableLighting(bDynamic, 1, 1, nullptr, bLightingOnly, LitSphere);
				RI->SetAmbientLight(FColor(0, 0, 0, 255));
			}
			else
			{
				RI->EnableLighting(1, 1, 1, nullptr, bLightingOnly, LitSphere);
				RI->SetAmbientLight(Proxy->AmbientColor);
			}
			// The slot number moves on only for lights that count, so the slots have no gaps. With
			// baked lighting and a list of static, dynamic, dynamic, the last two go to slots 0
			// and 1.
			INT Slot = 0;
			for (TList<FDynamicLight*>* L = Lights; L; L = L->Next)
				if (LightCounts(L->Element, Baked))
					RI->SetLight(Slot++, L->Element, 1.f);
		}
	}

	// Projections are drawn in lit and unlit views alike, not in wireframes.
	FMeshProjections Projections;
	Projections.SceneNode = SceneNode;
	Projections.Actor = Actor;
	Projections.Listed = Projectors;
	Projections.Clock = appProjectionClock(Actor, SceneNode);
	const UBOOL bProjections = !bWire && (ShowFlags & 0x20000000);
	if (bWire)
		// 3.
		DrawWireframe(Proxy, SceneNode, Mesh, RI, ShowFlags);
	else if (bBatched)
		// 4.
		DrawBatchedSections(Proxy, SceneNode, Mesh, RI, bProjections ? &Projections : nullptr);
	else
	{
		// 5.
		DrawOwnGeometry(Proxy, SceneNode, Mesh, Baked, RI);
		// Needs the vertex streams DrawOwnGeometry has just bound. The batched route instead draws
		// its projections section by section, as each section may lie in a different batch.
		if (bProjections)
			DrawOwnProjections(Projections, Mesh, RI);
	}
	// 6.
	if (bProjections && Actor->StaticProjectors.Num())
		appBatchStaticProjectors(Actor->StaticProjectors, Projections.Clock);

	// 7.
	if (Viewport && Viewport->bDebugNormals)
		DrawNormals(Proxy, Mesh, RI);
	// 8. Rigid-body collision models draw once the rigid-body layer has
	// debug drawing for static meshes.
	// 9.
	if ((ShowFlags & 0x80000000u) && Mesh->CollisionHull &&
	    (Mesh->UseSimpleBoxCollision || Mesh->UseSimpleLineCollision || Mesh->UseSimpleKarmaCollision))
		DrawCollisionHull(Proxy, SceneNode, Mesh, RI);
	// 10.
	const DWORD Cycles = appCycles() - StartCycles;
	// Both counters receive the same span, which covers the whole call from lighting to debug
	// displays. Actors turned away at the top add nothing.
	GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedRender, Cycles);
	GStats.AddDword(GEngineStats.STATS_StaticMesh_TrianglesCycles, Cycles);
	unguard;
}

/*-----------------------------------------------------------------------------
    Sections.
-----------------------------------------------------------------------------*/

void DrawSection(UStaticMesh* Mesh, INT SectionIndex, UMaterial* Material, FRenderInterface* RI)
{
	guard(DrawSection);
	// The caller must have bound the mesh's vertex streams and index buffer; only the material is
	// set here. DrawOwnProjections comes through here too, so projected sections add to these
	// counters as well.
	const FStaticMeshSection& S = Mesh->Sections(SectionIndex);
	if (S.NumPrimitives)
	{
		RI->SetMaterial(Material, nullptr, nullptr, nullptr);
		RI->DrawPrimitive(S.bStrip ? PT_TriangleStrip : PT_TriangleList, S.FirstIndex, S.NumPrimitives,
		                  S.MinVertexIndex, S.MaxVertexIndex);
	}
	GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedUnsortedSections, 1);
	GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedUnsortedTriangles, S.NumTriangles);
	GStats.AddDword(GEngineStats.STATS_StaticMesh_Triangles, S.NumTriangles);
	unguard;
}

void DrawSortedSection(FLevelSceneNode* SceneNode, FDynamicActor* Proxy, UStaticMesh* Mesh, INT SectionIndex,
                       UMaterial* Material, FRenderInterface* RI)
{
	guard(DrawSortedSection);
	const FStaticMeshSection& S = Mesh->Sections(SectionIndex);
	if (!S.NumPrimitives)
		return;
	RI->SetMaterial(Material, nullptr, nullptr, nullptr);
	const DWORD StartCycles = appCycles();
	// The mesh's own vertices are bound, so the base is the section's own first vertex and the
	// indices come out unchanged. No flip is asked for, because a mirrored actor still has its
	// mirror in the local-to-world matrix.
	FSortedIndexBuffer Sorted(Mesh, SectionIndex, Proxy->WorldToLocal.TransformFVector(SceneNode->ViewLocation),
	                          S.MinVertexIndex, 0);
	const INT Count = Sorted.NumPrimitives();
	// An empty buffer is never handed to the renderer; the draw below is skipped on the same
	// count.
	const INT First = Count ? RI->SetDynamicIndexBuffer(&Sorted, 0) : 0;
	GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedSortedSections, 1);
	GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedSortedTriangles, S.NumTriangles);
	GStats.AddDword(GEngineStats.STATS_StaticMesh_Triangles, S.NumTriangles);
	// The timed span covers counting the triangles and handing over the sorted buffer, but not the
	// draw.
	GStats.AddDword(GEngineStats.STATS_StaticMesh_UnbatchedSort, appCycles() - StartCycles);
	// The sorted buffer holds a triangle list, strips included.
	if (Count)
		RI->DrawPrimitive(PT_TriangleList, First, Count, S.MinVertexIndex, S.MaxVertexIndex);
	unguard;
}

/*-----------------------------------------------------------------------------
    Sorted sections.
-----------------------------------------------------------------------------*/

void appStaticMeshSectionTriangles(UStaticMesh* Mesh, INT SectionIndex, TArray<_WORD>& Out)
{
	// Emptied first, so a null mesh or a bad section number gives an empty list and not the
	// previous contents.
	Out.Empty();
	if (!Mesh || !Mesh->Sections.IsValidIndex(SectionIndex))
		return;
	const FStaticMeshSection& S = Mesh->Sections(SectionIndex);
	const TArray<_WORD>& Indices = Mesh->IndexBuffer.Indices;
	if (!S.bStrip)
	{
		for (INT t = 0; t < S.NumTriangles; t++)
		{
			// Whole triangles only: the first one that would run past the end of the index buffer
			// ends the list. NumPrimitives works out the same limit by arithmetic, and the two
			// must agree.
			const INT At = S.FirstIndex + 3 * t;
			if (At + 3 > Indices.Num())
				break;
			for (INT c = 0; c < 3; c++)
				Out.AddItem(Indices(At + c));
		}
		return;
	}
	// A strip: triangle k is (k, k+1, k+2), every odd one turned round.
	for (INT k = 0; k < S.NumPrimitives; k++)
	{
		const INT At = S.FirstIndex + k;
		if (At + 3 > Indices.Num())
			break;
		const _WORD A = Indices(At), B = Indices(At + 1), C = Indices(At + 2);
		// Triangles with a repeated corner have no area and merely join pieces of a strip. They
		// are dropped, but k still counts them, so the winding of the later ones stays right.
		if (A == B || B == C || A == C)
			continue;
		Out.AddItem(A);
		// The indices 0, 1, 2, 3 give (0, 1, 2) for k = 0 and, with the last two swapped, (1, 3,
		// 2) for k = 1, so both face the same way.
		Out.AddItem(k & 1 ? C : B);
		Out.AddItem(k & 1 ? B : C);
	}
}

FSortedIndexBuffer::FSortedIndexBuffer(UStaticMesh* InMesh, INT InSection, const FVector& InViewOrigin, _WORD InBase,
                                       UBOOL InFlip)
    : StaticMesh(InMesh), SectionIndex(InSection), ViewOrigin(InViewOrigin), BaseVertexIndex(InBase), bFlip(InFlip)
{
}

// Must equal the number of triangles GetContents writes, since callers draw by it. With 10
// triangles from index 30 in a buffer of 54, (54 - 30) / 3 = 8 are left and 8 is returned; a start
// past the end gives 0. A strip has to be expanded, as its joins can't be known beforehand.
INT FSortedIndexBuffer::NumPrimitives()
{
	if (!StaticMesh || !StaticMesh->Sections.IsValidIndex(SectionIndex))
		return 0;
	const FStaticMeshSection& S = StaticMesh->Sections(SectionIndex);
	if (!S.bStrip)
		return std::max(0, std::min<INT>(S.NumTriangles, (StaticMesh->IndexBuffer.Indices.Num() - S.FirstIndex) / 3));
	TArray<_WORD> Triangles;
	appStaticMeshSectionTriangles(StaticMesh, SectionIndex, Triangles);
	return Triangles.Num() / 3;
}

namespace
{
// One triangle's depth key: nine times the squared distance from its
// centroid to the eye, kept in 64 bits.
struct FSectionTriangleSortInfo
{
	// Leaving out the division by three keeps the order, as every key carries the same factor.
	SQWORD SortKey;
	INT Indices[3];
};
} // namespace

// Out must have room for three 16-bit indices per triangle counted by NumPrimitives. The triangles
// are expanded, keyed, sorted and then written; the scratch array lives on the scene memory stack
// and goes when the mark is popped.
void FSortedIndexBuffer::GetContents(void* Out)
{
	guard(FSortedIndexBuffer::GetContents);
	const INT Num = NumPrimitives();
	if (!Num)
		return;
	const FStaticMeshSection& S = StaticMesh->Sections(SectionIndex);
	const TArray<FStaticMeshVertex>& Vertices = StaticMesh->VertexStream.Vertices;
	FMemStackMark Mark(GSceneMem);
	TArray<_WORD> Triangles;
	appStaticMeshSectionTriangles(StaticMesh, SectionIndex, Triangles);
	FSectionTriangleSortInfo* Infos = New<FSectionTriangleSortInfo>(GSceneMem, Num);
	// The difference wraps at 16 bits and so also works downwards. Moving from first vertex 100 to
	// base 40 gives 65476, and index 105 becomes 65581, which wraps to 45.
	const _WORD Shift = _WORD(BaseVertexIndex - S.MinVertexIndex);
	for (INT t = 0; t < Num; t++)
	{
		// Starting from minus three times the eye and adding three corners leaves three times the
		// centroid's offset. With the eye at x = 10 and the centroid at x = 2 the sum is 6 - 30 =
		// -24, and its square 576 is 9 times 64.
		DOUBLE Sum[3] = {-3.0 * ViewOrigin.X, -3.0 * ViewOrigin.Y, -3.0 * ViewOrigin.Z};
		for (INT c = 0; c < 3; c++)
		{
			const _WORD Index = Triangles(3 * t + c);
			Infos[t].Indices[c] = _WORD(Index + Shift);
			if (Index < Vertices.Num())
			{
				const FVector& P = Vertices(Index).Position;
				Sum[0] += P.X, Sum[1] += P.Y, Sum[2] += P.Z;
			}
		}
		const DOUBLE D = Sum[0] * Sum[0] + Sum[1] * Sum[1] + Sum[2] * Sum[2];
		// The cap lies just under the largest signed 64-bit value, so the conversion can't
		// overflow. A key that is not finite becomes 0 and sorts as nearest, which also keeps NaN
		// out of the comparison.
		Infos[t].SortKey = std::isfinite(D) ? SQWORD(std::min(D, 9.0e18)) : 0;
	}
	// Farthest first.
	::Sort(Infos, Num,
	       [](const FSectionTriangleSortInfo& A, const FSectionTriangleSortInfo& B) {
		       return A.SortKey > B.SortKey ? -1 : A.SortKey < B.SortKey ? 1 : 0;
	       });
	_WORD* Dest = static_cast<_WORD*>(Out);
	for (INT t = 0; t < Num; t++)
		for (INT c = 0; c < 3; c++)
			*Dest++ = _WORD(Infos[t].Indices[bFlip ? 2 - c : c]);
	Mark.Pop();
	unguard;
}

/*-----------------------------------------------------------------------------
    CalcMaterialOverride.
-----------------------------------------------------------------------------*/

UMaterial* CalcMaterialOverride(AActor* Actor, UMaterial* Material)
{
	guard(CalcMaterialOverride);
	// 1.
	if (!Actor || !Actor->UV2Material)
		return Material;
	// 2.
	if (UFinalBlend* Blend = Cast<UFinalBlend>(Material))
		if (Cast<UCombiner>(Blend->Material) && Blend->FrameBufferBlending == 0)
			return Material;
	// 3.
	MakeUV2Objects();
	// The shared objects are rewritten on every call, so a returned override holds only until the
	// next one. Callers hand it to the renderer at once, section by section.
	GUV2MapModifier->Material = Actor->UV2Material;
	GUV2Combiner->Material1 = Material;
	GUV2Combiner->Material2 = GUV2MapModifier;
	GUV2Combiner->Mask = nullptr;
	GUV2Combiner->Modulate2X = 1;
	// A UV2Blend of 2 shows the second-UV material in place of the base one; other values combine
	// the two.
	UMaterial* Candidate = GUV2MapModifier;
	if (Actor->UV2Blend != 2)
	{
		GUV2Combiner->CombineOperation = 2;
		GUV2Combiner->Modulate2X = 1;
		Candidate = GUV2Combiner;
	}
	// 4.
	UShader* Shader = Cast<UShader>(Material);
	if (Shader && !Cast<UShader>(Actor->UV2Material))
	{
		if (Shader->Diffuse && Shader->Opacity == Shader->Diffuse && !Shader->Specular)
		{
			// One is added before rounding down, and the result is held within a byte: 127 gives
			// 128, while 255 would give 256 and stays at 255.
			GUV2FinalBlend->AlphaRef = BYTE(std::clamp(appFloor(Actor->UV2AlphaRef + 1.f), 0, 255));
			GUV2FinalBlend->TwoSided = Shader->TwoSided;
			GUV2FinalBlend->Material = GUV2Combiner;
			// The combiner takes the shader's diffuse input, not the shader itself, because the
			// final blend now does the alpha test and carries the two-sided setting.
			GUV2Combiner->Material1 = Shader->Diffuse;
			return GUV2FinalBlend;
		}
		// The fields are all copied anew, so nothing of the shader handled before shows through.
		// Only the diffuse input is then replaced, which keeps opacity, specular and
		// self-illumination as the section's shader has them.
		GUV2Shader->Diffuse = Shader->Diffuse;
		GUV2Shader->Opacity = Shader->Opacity;
		GUV2Shader->Specular = Shader->Specular;
		GUV2Shader->SpecularityMask = Shader->SpecularityMask;
		GUV2Shader->SelfIllumination = Shader->SelfIllumination;
		GUV2Shader->SelfIlluminationMask = Shader->SelfIlluminationMask;
		GUV2Shader->Detail = Shader->Detail;
		GUV2Shader->OutputBlending = Shader->OutputBlending;
		GUV2Shader->TwoSided = Shader->TwoSided;
		GUV2Shader->Wireframe = Shader->Wireframe;
		GUV2Shader->ModulateLighting2X = Shader->ModulateLighting2X;
		GUV2Shader->ModulateSpecular2X = Shader->ModulateSpecular2X;
		if (Actor->UV2Blend == 2)
			GUV2Shader->Diffuse = GUV2MapModifier;
		else
		{
			GUV2Combiner->Material1 = Shader->Diffuse;
			GUV2Shader->Diffuse = GUV2Combiner;
		}
		return GUV2Shader;
	}
	// 5.
	if (UCombiner* Combiner = Cast<UCombiner>(Material))
		GUV2Combiner->Material1 = Combiner->Material2;
	return Candidate;
	unguard;
}

FColor appHalfWireColor(FColor C)
{
	// The fraction is cut off, so 255 becomes 127 and 1 becomes 0. Alpha is halved along with the
	// colours.
	auto Half = [](BYTE B) { return BYTE(INT(B / 255.f * 0.5f * 255.f)); };
	return FColor(Half(C.R), Half(C.G), Half(C.B), Half(C.A));
}

void appDrawStaticMeshWire(FRenderInterface* RI, UStaticMesh* Mesh, const FMatrix& LocalToWorld, const FSphere& Bounds,
                           FColor Wire, UBOOL bFull)
{
	guard(appDrawStaticMeshWire);
	if (!RI || !Mesh || !Mesh->WireIndexBuffer.Indices.Num() || !Mesh->VertexStream.Vertices.Num())
		return;
	RI->SetTransform(TT_LocalToWorld, LocalToWorld);
	RI->EnableLighting(1, 0, 0, nullptr, 0, Bounds);
	// The wire's colour comes from the ambient light, so this has to be set before the draw;
	// unselected meshes show at half strength.
	RI->SetAmbientLight(bFull ? Wire : appHalfWireColor(Wire));
	RI->SetMaterial(GStaticMeshWireMaterial.Get(TEXT("StaticMeshLineMaterial")), nullptr, nullptr, nullptr);
	FVertexStream* Streams[1] = {&Mesh->VertexStream};
	RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
	RI->SetIndexBuffer(&Mesh->WireIndexBuffer, 0);
	// Two indices make a line, so the primitive count is half the index count.
	RI->DrawPrimitive(PT_LineList, 0, Mesh->WireIndexBuffer.Indices.Num() / 2, 0,
	                  Mesh->VertexStream.Vertices.Num() - 1);
	unguard;
}
