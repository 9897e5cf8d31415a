// The level render pass: one call per level view (and again for each sky,
// mirror and warp-zone view the walk opens). The root call gathers the
// frame's actors, dynamic lights and projectors; every call sets up its
// zones, walks the BSP, and draws child views, opaque sections and actors,
// stencil portals and the far-to-near translucent list.
#include "ZrProjector.h"
#include "Engine.h"
#include "ZrCanvasUtil.h"
#include "ZrCoronas.h"
#include "ZrLineMaterial.h"
#include "ZrRenderLevel.h"
#include "ZrProjectorBatch.h"
#include "ZrSceneNode.h"
#include "ZrSceneNodeKinds.h"
#include "ZrStaticMeshBatch.h"

#include <algorithm>
#include <memory>

FRenderState* RootRenderState = nullptr;
FDynamicLight** RootDynamicLights = nullptr;
INT RootNumDynamicLights = 0;
FProjectorRenderInfo** RootDynamicProjectors = nullptr;
INT RootNumDynamicProjectors = 0;

UBOOL appGathersLights(APlayerController* Viewer, INT Mode)
{
	return Viewer && (Mode == 5 || Mode == 7 || Mode == 8 || Mode == 30 || (Mode == 16 && Viewer->RendOption));
}

namespace
{

void GatherRoot(FRenderState* State, APlayerController* Viewer, INT Mode)
{
	FLevelSceneNode* SceneNode = State->SceneNode;
	ULevel* Level = State->Level;
	UModel* Model = State->Model;
	const INT NumLeaves = Model ? Model->Leaves.Num() : 0;
	State->OutsideActors = nullptr;
	State->LeafActors = NewZeroed<TSceneLink<FDynamicActor*>*>(GSceneMem, std::max(NumLeaves, 1));
	const UBOOL bLights = appGathersLights(Viewer, Mode);
	if (Level)
	{
		const INT First = GIsEditor ? 2 : std::max(Level->FirstDynamicActor, 0);
		for (INT i = First; i < Level->Actors.Num(); i++)
		{
			AActor* A = Level->Actors(i);
			if (!A || A->bDeleteMe)
				continue;
			if (SceneNode->FilterActor(A))
			{
				FDynamicActor* Proxy = A->GetActorRenderData();
				if (Proxy && SceneNode->ViewZone != 0 && A->RenderLeaves.Num())
				{
					for (INT Leaf : A->RenderLeaves)
						if (Leaf >= 0 && Leaf < NumLeaves)
							appScenePush(State->LeafActors[Leaf], Proxy);
				}
				else if (Proxy && SceneNode->ViewZone == 0)
					appScenePush(State->OutsideActors, Proxy);
			}
			if (bLights && A->LightType)
			{
				FDynamicLight* Light = A->GetLightRenderData();
				if (!Light)
					continue;
				if (!SceneNode->Parent && (A->bDynamicLight || A->bLightChanged || A->bDeleteMe || Light->Dynamic ||
				                           Light->Changed))
					Light->Update();
				if ((Light->Dynamic || Light->Changed) && State->NumDynamicLights < MAX_VIEW_LIGHTS &&
				    !(State->Client && State->Client->NoDynamicLights))
					State->DynamicLights[State->NumDynamicLights++] = Light;
			}
		}
		// Projector records, with their keep rule.
		const DOUBLE Now = Level->GetLevelInfo() ? DOUBLE(Level->GetLevelInfo()->TimeSeconds) : 0.0;
		URenderDevice* RenDev = SceneNode->Viewport ? SceneNode->Viewport->RenDev : nullptr;
		const UBOOL bDrawable = appProjectorsDrawable(State->Client, RenDev);
		TArray<FProjectorRenderInfo*>& Infos = Level->ProjectorInfos;
		for (INT i = 0; i < Infos.Num() && State->NumDynamicProjectors < MAX_VIEW_PROJECTORS;)
		{
			FProjectorRenderInfo* Info = Infos(i);
			if (!Info || !Info->Keep(Now, bDrawable))
			{
				if (Info)
					Info->RemoveReference();
				Infos(i) = Infos(Infos.Num() - 1);
				Infos.Remove(Infos.Num() - 1);
				continue;
			}
			if (SceneNode->FilterProjector(Info->Projector))
				State->DynamicProjectors[State->NumDynamicProjectors++] = Info;
			i++;
		}
	}
	// Light maps that dynamic lights changed last frame are clean again.
	if (!SceneNode->Parent && bLights && Model)
	{
		for (INT Index : Model->DirtyLightMaps)
			if (Model->LightMaps.IsValidIndex(Index))
			{
				FLightMap& Map = Model->LightMaps(Index);
				Map.DynamicLights.Empty();
				Map.Revision++;
				if (Model->LightMapTextures.IsValidIndex(Map.TextureIndex))
					Model->LightMapTextures(Map.TextureIndex).Revision++;
			}
		Model->DirtyLightMaps.Empty();
	}
	RootRenderState = State;
	RootDynamicLights = State->DynamicLights;
	RootNumDynamicLights = State->NumDynamicLights;
	RootDynamicProjectors = State->DynamicProjectors;
	RootNumDynamicProjectors = State->NumDynamicProjectors;
}

// Renders each child view of the list in order and deletes it.
void RenderChildren(FRenderState* State, FRenderInterface* RI)
{
	// The list is newest first; children draw in the order they were made.
	TArray<FLevelSceneNode*> Children;
	for (TSceneLink<FLevelSceneNode*>* L = State->ChildSceneNodes; L; L = L->Next)
		Children.Insert(0, 1), Children(0) = L->Element;
	State->ChildSceneNodes = nullptr;
	for (FLevelSceneNode* Child : Children)
	{
		Child->Render(RI);
		delete Child;
	}
}

// The terrains of the drawn zones (every zone in a view without one),
// each with its zone's visibility, or their decorations.
void RenderTerrains(FRenderState* State, FRenderInterface* RI, UBOOL bDecorations)
{
	FLevelSceneNode* SceneNode = State->SceneNode;
	UModel* Model = State->Model;
	if (!Model)
		return;
	const DWORD StartCycles = appCycles();
	const BYTE Detail = State->Level && State->Level->GetLevelInfo() ? State->Level->GetLevelInfo()->DetailMode : 0;
	if (bDecorations)
		RI->PushState();
	const INT NumZones = std::min(Model->NumZones, INT(MAX_VIEW_ZONES));
	for (INT z = 0; z < NumZones; z++)
	{
		AZoneInfo* Zone = SceneNode->GetZoneActor(z);
		if (!Zone || !Zone->bTerrainZone || z == SceneNode->ExcludedZone)
			continue;
		if (SceneNode->ViewZone != 0 && !(State->ActiveZoneMask & (QWORD(1) << z)))
			continue;
		// The zone's visibility (zone 0's in a view outside every zone).
		FZoneInfo* Visibility = &State->ZoneInfos[SceneNode->ViewZone != 0 ? z : 0];
		for (ATerrainInfo* Terrain : Zone->Terrains)
		{
			if (!Terrain)
				continue;
			const UBOOL bInverted = Terrain->bInverted;
			if (bDecorations)
			{
				if (bInverted)
					RI->SetCullMode(SceneNode->Determinant >= 0.f ? CM_CCW : CM_CW);
				Terrain->RenderDecorations(SceneNode, RI, Visibility);
				if (bInverted)
					RI->SetCullMode(SceneNode->Determinant < 0.f ? CM_CCW : CM_CW);
				continue;
			}
			if ((Terrain->bHighDetailOnly && Detail == 0) || (Terrain->bSuperHighDetailOnly && Detail != 2))
				continue;
			RI->PushState();
			if (bInverted)
				RI->SetCullMode(SceneNode->Determinant >= 0.f ? CM_CCW : CM_CW);
			Terrain->Render(SceneNode, RI, Visibility, State->DynamicLights, State->NumDynamicLights,
			                State->DynamicProjectors, State->NumDynamicProjectors);
			RI->PopState();
		}
	}
	if (bDecorations)
		RI->PopState();
	GStats.AddDword(bDecorations ? GEngineStats.STATS_DecoLayer_Render : GEngineStats.STATS_Terrain_Render,
	                appCyclesSince(StartCycles));
}

void DrawSkyStencil(FRenderState* State, FRenderInterface* RI)
{
	static FRenderSolidMaterial Black(FColor(0, 0, 0, 255));
	FLevelSceneNode* SceneNode = State->SceneNode;
	const DWORD Start = appCycles();
	RI->PushState();
	UFinalBlend* Blend = Black.Get(TEXT("SkyStencilFinalBlend"));
	Blend->FrameBufferBlending = 7;
	Blend->ZWrite = 0;
	Blend->TwoSided = 1;
	RI->SetStencilOp(CF_Always, ~State->SkyStencilMask, 0xFFFFFFFF, SO_Keep, SO_Keep, SO_Replace,
	                 State->SkyStencilMask);
	FCanvasUtil Canvas(SceneNode->RenderTarget, RI);
	Canvas.DrawTile(0, 0, FLOAT(SceneNode->Viewport->SizeX), FLOAT(SceneNode->Viewport->SizeY), 0, 0, 0, 0, 1.f, Blend,
	                FColor(0, 0, 0, 255));
	Canvas.Flush();
	RI->PopState();
	GStats.AddDword(GEngineStats.STATS_Stencil_Render, appCyclesSince(Start));
}
} // namespace

void RenderLevel(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(RenderLevel);
	// 1.
	const DWORD StartCycles = appCycles();
	const SQWORD StartBytes = GSceneMem.GetByteCount();
	std::unique_ptr<FRenderState> Owned(new FRenderState);
	FRenderState* State = Owned.get();
	// The root globals end with the root call, also when it ends early.
	struct FRootReset
	{
		FRenderState* State;
		~FRootReset()
		{
			if (RootRenderState == State)
				RootRenderState = nullptr;
		}
	} RootReset{State};
	State->SceneNode = SceneNode;
	State->RenderInterface = RI;
	State->Level = SceneNode->Level;
	State->Model = SceneNode->Model;
	UViewport* Viewport = SceneNode->Viewport;
	State->Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	State->ShowFlags = Viewer ? Facts.ShowFlags : 0;
	const INT Mode = Viewer ? Facts.RendMap : 0;
	ULevel* Level = State->Level;
	UModel* Model = State->Model;
	// 2. A wrapped tag starts again at 1 with every record cleared.
	if (++CurrentVisibilityTag == 0)
	{
		CurrentVisibilityTag = 1;
		if (Level)
			for (INT i = 0; i < Level->Actors.Num(); i++)
				if (AActor* A = Level->Actors(i))
					if (A->ActorRenderData)
						A->ActorRenderData->VisibilityTag = 0;
	}
	// 3.
	CullDistanceFOVBias = appCullDistanceFOVBias(Facts.FovAngle);
	if (Viewer)
		Viewer->CullBias = CullDistanceFOVBias;
	// 4.
	if (!SceneNode->Parent)
		GCoronaRender.ClearVisibleLights();
	// 5. The batches of an outer view wait while this one draws its own.
	FMemStackMark Mark(GSceneMem);
	TList<FProjectorRenderBatch*>* const OuterBatches = GProjectorBatchList;
	GProjectorBatchList = nullptr;
	// 6.
	// A fixed view is culled from the fixed place and drawn through the
	// real camera's transform, which the frame stored.
	RI->SetTransform(TT_WorldToCamera,
	                 Facts.bFixedVisibility && Viewport ? Facts.FixedWorldToCamera : SceneNode->WorldToView);
	RI->SetTransform(TT_CameraToScreen, SceneNode->ViewToScreen);
	RI->SetCullMode(SceneNode->Determinant < 0.f ? CM_CCW : CM_CW);
	// 7, 8.
	const UBOOL bRoot = RootRenderState == nullptr;
	if (!bRoot)
	{
		State->LeafActors = RootRenderState->LeafActors;
		State->OutsideActors = RootRenderState->OutsideActors;
		State->NumDynamicLights = std::min(RootNumDynamicLights, INT(MAX_VIEW_LIGHTS));
		for (INT i = 0; i < State->NumDynamicLights; i++)
			State->DynamicLights[i] = RootDynamicLights[i];
		State->NumDynamicProjectors = std::min(RootNumDynamicProjectors, INT(MAX_VIEW_PROJECTORS));
		for (INT i = 0; i < State->NumDynamicProjectors; i++)
			State->DynamicProjectors[i] = RootDynamicProjectors[i];
	}
	else
		GatherRoot(State, Viewer, Mode);
	// 9.
	const INT NumLeaves = Model ? Model->Leaves.Num() : 0;
	const INT NumSurfs = Model ? Model->Surfs.Num() : 0;
	const INT NumSections = Model ? Model->Sections.Num() : 0;
	State->LeafLights = NewZeroed<FDynamicLight**>(GSceneMem, std::max(NumLeaves, 1));
	State->LeafProjectors = NewZeroed<FProjectorRenderInfo**>(GSceneMem, std::max(NumLeaves, 1));
	State->SurfaceDone = NewZeroed<BYTE>(GSceneMem, std::max((NumSurfs + 7) / 8, 1));
	State->SectionDrawLists = NewZeroed<FBspDrawList*>(GSceneMem, std::max(NumSections, 1));
	State->StaticMeshBatchList = FStaticMeshBatchList::Create(Level);
	State->bStencil = GIsEditor || (Viewport && Viewport->RenDev && Viewport->RenDev->UseStencil);
	// 10. Nothing is drawn from a model-less level but its actors.
	if (Model)
		SetupVisibility(State);
	// 11.
	if (!GIsEditor && !SceneNode->Parent)
	{
		if (SceneNode->ViewZone == 0)
			RI->Clear(1, FColor(0, 0, 0, 0), 0, 1.f, 0, 0);
		AZoneInfo* Zone = SceneNode->GetZoneActor(SceneNode->ViewZone);
		if (Zone && Zone->bHasDistanceFog && Zone->bClearToFogColor)
			RI->Clear(1, Zone->DistanceFogColor, 0, 1.f, 0, 0);
	}
	// 12.
	GStats.AddDword(GEngineStats.STATS_Visibility_Setup, appCyclesSince(StartCycles));
	// 13.
	if (Model)
		TraverseVisibility(State);
	const UBOOL bStencil = State->bStencil;
	const UBOOL bHits = Viewport && Viewport->bHitTestFrame;
	// 14. Without stencil the children fill the view first; the depth
	// clear puts this view's geometry in front of theirs.
	if (!GIsEditor && !bStencil && State->ChildSceneNodes)
	{
		RenderChildren(State, RI);
		RI->Clear(0, FColor(0, 0, 0, 0), 1, 1.f, 0, 0);
	}
	// Without stencil, the portal surfaces of child views hide what lies
	// behind them by their depth alone.
	if (!bStencil)
	{
		for (TSceneLink<FBspStencilDrawList*>* L = State->DepthOnlyDrawLists; L; L = L->Next)
			L->Element->RenderDepthOnly(SceneNode, RI);
		for (TSceneLink<FBspStencilDrawList*>* L = State->StencilDrawLists; L; L = L->Next)
			L->Element->RenderDepthOnly(SceneNode, RI);
	}
	// 15.
	if (State->ShowFlags & 0x40000)
		RenderTerrains(State, RI, 0);
	// 16. The opaque pass.
	RI->PushState();
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	for (TSceneLink<INT>* S = State->UsedSections; S; S = S->Next)
		if (FBspDrawList* List = State->SectionDrawLists[S->Element])
			List->Render(SceneNode, RI);
	for (TSceneLink<FDynamicActor*>* A = State->VisibleActors; A; A = A->Next)
		RenderActor(State, A->Element);
	State->StaticMeshBatchList->Render(SceneNode, RI);
	if (!bHits)
		appRenderProjectorBatches(SceneNode, RI);
	GProjectorBatchList = nullptr;
	RI->PopState();
	// 17.
	if (bStencil)
	{
		for (TSceneLink<FBspStencilDrawList*>* L = State->StencilDrawLists; L; L = L->Next)
			L->Element->Render(SceneNode, RI);
		if (State->SkyStencilMask)
			DrawSkyStencil(State, RI);
		RenderChildren(State, RI);
	}
	// 18. Far to near; deferred particles wait for the decorations.
	TArray<FDynamicActor*> Deferred;
	for (FSortedItem* Item = State->SortedItems; Item; Item = Item->Next)
	{
		if (Item->bIsNode)
		{
			const FBspNode& Node = Model->Nodes(Item->iNode);
			if (!Model->Sections.IsValidIndex(Node.SectionIndex))
				continue;
			FBspDrawList One;
			One.Init(Model, Node.SectionIndex);
			One.AddNode(Item->iNode, Item->Lights, Item->NumLights, Item->Projectors, Item->NumProjectors, SceneNode);
			RI->PushState();
			RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
			One.Render(SceneNode, RI);
			RI->PopState();
		}
		else
		{
			AActor* A = Item->Actor->Actor;
			if (A && (A->DrawType == DT_Particle || A->Style == 6) && A->bDeferRendering)
				Deferred.AddItem(Item->Actor);
			else
			{
				RenderActor(State, Item->Actor);
				if (State->StaticMeshBatchList->NumBatches)
					State->StaticMeshBatchList->Render(SceneNode, RI);
			}
		}
		if (!bHits && GProjectorBatchList)
			appRenderProjectorBatches(SceneNode, RI);
		GProjectorBatchList = nullptr;
	}
	(void)bHits;
	// 19.
	if (State->Client && State->Client->DecoLayers && (State->ShowFlags & 0x40000))
		RenderTerrains(State, RI, 1);
	// 20.
	for (FDynamicActor* Proxy : Deferred)
		RenderActor(State, Proxy);
	// 21.
	if (!SceneNode->Parent && (State->ShowFlags & 0x400000))
	{
		RI->PushState();
		GCoronaRender.RenderCoronas(SceneNode, RI);
		RI->PopState();
	}
	// 23.
	GStats.AddDword(GEngineStats.STATS_Visibility_ScratchBytes, DWORD(std::max<SQWORD>(GSceneMem.GetByteCount() - StartBytes, 0)));
	// 24. Children never drawn (a view without them) are freed too.
	for (TSceneLink<FLevelSceneNode*>* L = State->ChildSceneNodes; L; L = L->Next)
		delete L->Element;
	// The list never outlives the scene memory it is in.
	GProjectorBatchList = OuterBatches;
	Mark.Pop();
	unguard;
}
