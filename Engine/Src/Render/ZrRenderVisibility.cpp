// What one level view sees: the BSP walked front to back from the eye,
// subtrees culled by zone masks and the view volumes of the zones reached,
// zone portals opened into new view volumes, anti-portals taken away, and
// the visible nodes, actors and child views filed into the render state.
#include "Engine.h"
#include "ZrConvexVolume.h"
#include "ZrPhysicsHelpers.h"
#include "ZrCoronas.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrSceneNodeKinds.h"

#include <algorithm>
#include <cmath>

// Decides what one view draws. SetupVisibility gives the starting zone a view volume, then
// TraverseVisibility walks the BSP near side first, filing nodes and leaf actors into lists that
// the level pass draws afterwards. The walk feeds itself: a portal node adds view volumes and an
// active zone, and the subtrees behind it are then tested against them, so front-to-back order is
// essential. Volumes, list entries and copied light lists live in GSceneMem and end with the view,
// while child views come from the heap and are deleted by the level pass. CurrentVisibilityTag
// marks proxies already dealt with in this view.
INT CurrentVisibilityTag = 0;
// Scales eye distances before they are compared with an actor's CullDistance, so a narrow field of
// view keeps actors visible from farther away. RenderLevel sets it for each view before the walk.
FLOAT CullDistanceFOVBias = 1.f;

namespace
{
FVector SphereCentre(const FSphere& S)
{
	return FVector(S.X, S.Y, S.Z);
}

// Whether a zone sees a proxy's box.
UBOOL ZoneSeesBox(FRenderState* State, INT Zone, FDynamicActor* Proxy)
{
	if (Zone < 0 || Zone >= MAX_VIEW_ZONES)
		return 0;
	return State->ZoneInfos[Zone].Visible(Proxy->BoundingBox);
}

UBOOL IsAntiPortalProxy(FDynamicActor* Proxy)
{
	return Proxy->Actor && Proxy->Actor->DrawType == DT_AntiPortal && Cast<UConvexVolume>(Proxy->Actor->AntiPortal);
}

void PushVolume(TArray<FConvexVolume*>& List, FConvexVolume* Volume)
{
	if (Volume)
		List.AddItem(Volume);
}

// The world-space polygon of a surface's brush, reversed when the eye is
// behind the node; false when the brush or its polygon does not resolve.
UBOOL BrushPolygon(FRenderState* State, const FBspSurf& Surf, UBOOL bFront, FPoly& Out)
{
	ABrush* Brush = Cast<ABrush>(Surf.Actor);
	UModel* BrushModel = Brush ? Brush->Brush : nullptr;
	if (!BrushModel || !BrushModel->Polys || !BrushModel->Polys->Element.IsValidIndex(Surf.BrushPolyIndex))
		return 0;
	// Works on a copy, so the brush keeps its local-space polygon. The vertex count is checked
	// before the loop because it indexes the polygon's fixed vertex array.
	Out = BrushModel->Polys->Element(Surf.BrushPolyIndex);
	if (Out.NumVertices < 3 || Out.NumVertices > FPoly::MAX_VERTICES)
		return 0;
	FDynamicActor* Proxy = Brush->GetActorRenderData();
	const FMatrix M = Proxy ? Proxy->LocalToWorld : FMatrix::Identity;
	for (INT v = 0; v < Out.NumVertices; v++)
		Out.Vertices[v] = M.TransformFVector(Out.Vertices[v]);
	Out.Normal = M.TransformNormal(Out.Normal).SafeNormal();
	// ExtrudePolygon takes its plane directions from the winding and the normal, so both must be
	// turned to suit the side the eye is on.
	if (!bFront)
		Out.Reverse();
	(void)State;
	return 1;
}

// Twice the area of a convex polygon of any winding.
FLOAT PolyArea(const FPoly& P)
{
	FVector Sum(0, 0, 0);
	// Sums the cross products of a triangle fan around vertex 0. A 4 by 3 rectangle gives 12 + 12
	// = 24, twice its area of 12; OpenPortal only compares such sums with each other, so the
	// factor cancels.
	for (INT v = 2; v < P.NumVertices; v++)
		Sum += (P.Vertices[v - 1] - P.Vertices[0]) ^ (P.Vertices[v] - P.Vertices[0]);
	return Sum.Size();
}

// A copy of the first Count entries in scene memory, with a null after
// them; null when there are none.
template <typename T> T** CopyTerminated(T** Items, INT Count)
{
	if (Count <= 0)
		return nullptr;
	// The walk reuses and overwrites the arrays passed in, so whatever is kept until drawing needs
	// its own copy. The extra slot holds the closing null.
	T** Copy = New<T*>(GSceneMem, Count + 1);
	for (INT i = 0; i < Count; i++)
		Copy[i] = Items[i];
	Copy[Count] = nullptr;
	return Copy;
}

FSortedItem* NewSortedItem(UBOOL bIsNode, INT iNode, FDynamicLight** Lights, INT NumLights,
                           FProjectorRenderInfo** Projectors, INT NumProjectors, FDynamicActor* Actor)
{
	FSortedItem* Item = New<FSortedItem>(GSceneMem);
	Item->bIsNode = bIsNode;
	Item->iNode = iNode;
	Item->Lights = CopyTerminated(Lights, NumLights);
	Item->NumLights = Item->Lights ? NumLights : 0;
	Item->Projectors = CopyTerminated(Projectors, NumProjectors);
	Item->NumProjectors = Item->Projectors ? NumProjectors : 0;
	Item->Actor = Actor;
	Item->Next = nullptr;
	return Item;
}

// Puts a translucent actor into the far-to-near list: before the first
// actor no farther than it, or the first node whose plane parts it from
// the eye.
void InsertSortedActor(FRenderState* State, FDynamicActor* Proxy)
{
	const FVector Eye = State->SceneNode->ViewLocation;
	const FVector C = SphereCentre(Proxy->BoundingSphere);
	// Squared distances order the same way as true ones and save the root.
	const FLOAT D = (C - Eye).SizeSquared();
	FSortedItem** Link = &State->SortedItems;
	for (; *Link; Link = &(*Link)->Next)
	{
		FSortedItem* Item = *Link;
		if (!Item->bIsNode)
		{
			const FLOAT Other = (SphereCentre(Item->Actor->BoundingSphere) - Eye).SizeSquared();
			if (Other <= D)
				break;
		}
		else
		{
			const FPlane& P = State->Model->Nodes(Item->iNode).Plane;
			// Opposite signs mean the node's plane lies between the eye and the actor, so the
			// actor has to be drawn before the node. With the eye at +50 and the actor at -20 the
			// product is -1000 and the search stops here; at +50 and +20 it goes on toward nearer
			// items. A zero, with either one on the plane, stops it too.
			if (P.PlaneDot(C) * P.PlaneDot(Eye) <= 0.f)
				break;
		}
	}
	FSortedItem* Item = NewSortedItem(0, -1, nullptr, 0, nullptr, 0, Proxy);
	Item->Next = *Link;
	*Link = Item;
}

void FileVisibleActor(FRenderState* State, FDynamicActor* Proxy)
{
	if (Proxy->bRequiresSorting)
		InsertSortedActor(State, Proxy);
	else
		appScenePush(State->VisibleActors, Proxy);
}

// The corona of an actor seen from the leaf's zone: a corona light the
// eye is within reach of (or one without a radius), seen at its place.
void TestCorona(FRenderState* State, INT Zone, FDynamicActor* Proxy)
{
	AActor* A = Proxy->Actor;
	if (!State->Client || !State->Client->Coronas || !A || !A->bCorona)
		return;
	const FLOAT Reach = A->WorldLightRadius();
	// The reach test is skipped for LightRadius 0, which would otherwise reject every eye position
	// not covered by the computed reach.
	if ((State->SceneNode->ViewLocation - A->Location).SizeSquared() > Reach * Reach && A->LightRadius != 0.f)
		return;
	// The box has no size: the light's own position must be seen, not the bounds of its actor.
	if (Zone < 0 || Zone >= MAX_VIEW_ZONES || !State->ZoneInfos[Zone].Visible(FBox(A->Location, A->Location)) ||
	    appCulledByDistance(State, Proxy))
		return;
	GCoronaRender.AddVisibleLight(A);
}

// A proxy passes in a zone: the zone sees its box, it is within its cull
// distance; while precaching everything counts.
UBOOL ProxyVisible(FRenderState* State, INT Zone, FDynamicActor* Proxy)
{
	if (ZoneSeesBox(State, Zone, Proxy) && !appCulledByDistance(State, Proxy))
		return 1;
	return State->PrecacheStage != 0;
}

// Zones[1] lies on the front side of the node's plane and Zones[0] on the back, so this gives the
// zone on the eye's side. A view from zone 0 keeps everything in record 0, the only one
// SetupVisibility fills for it outside precaching.
INT ViewerZone(FRenderState* State, const FBspNode& Node, UBOOL bFront)
{
	return State->SceneNode->ViewZone == 0 ? 0 : Node.Zones[bFront ? 1 : 0];
}

// Lets several surfaces share one child view. With MirrorSurface -1 the zone alone decides;
// otherwise the child must also be the mirror view of that surface. New children are pushed at the
// head, so the match nearest the tail is the oldest.
FLevelSceneNode* FindChild(FRenderState* State, INT Zone, INT MirrorSurface)
{
	// Of several, the one nearest the list's tail.
	FLevelSceneNode* Found = nullptr;
	for (TSceneLink<FLevelSceneNode*>* L = State->ChildSceneNodes; L; L = L->Next)
	{
		FLevelSceneNode* Child = L->Element;
		if (Child->ViewZone != Zone)
			continue;
		if (MirrorSurface >= 0)
		{
			FMirrorSceneNode* Mirror = static_cast<FMirrorSceneNode*>(Child->GetMirrorSceneNode());
			if (!Mirror || Mirror->MirrorSurface != MirrorSurface)
				continue;
		}
		Found = Child;
	}
	return Found;
}

// Views at depth 0, 1 and 2 may open children, which bounds mirrors facing mirrors. A
// NextStencilBit of 0 also refuses, as a child could then get no mask of its own.
UBOOL CanMakeChild(FRenderState* State)
{
	return State->SceneNode->RecursionDepth < 3 && State->SceneNode->Viewport &&
	       State->SceneNode->Viewport->NextStencilBit != 0;
}

// A portal into a warp zone shows the zone linked to it through a child
// view (asking the warp zone to link itself first when it is not).
void WarpPortal(FRenderState* State, AWarpZoneInfo* Warp, DWORD& StencilBit)
{
	if (!Warp->LinkedWarpZone || !Warp->bLinked)
	{
		Warp->bLinked = 0;
		appSendActorEvent(Warp, ENGINE_Generate, nullptr, 0);
	}
	// The link is tested again because the event above may or may not have set it up. On this
	// return StencilBit keeps the caller's value, 0, and the portal gets no stencil entry.
	if (!Warp->LinkedWarpZone || !Warp->bLinked || !CanMakeChild(State))
		return;
	FLevelSceneNode* Child = FindChild(State, Warp->DestinationZone, -1);
	if (!Child)
	{
		Child = new FWarpZoneSceneNode(State->SceneNode, Warp);
		appScenePush(State->ChildSceneNodes, Child);
	}
	StencilBit = DWORD(Child->StencilMask);
}

// Adds a node to the list of its section and stencil bit in Lists.
void AddStencilNode(FRenderState* State, TSceneLink<FBspStencilDrawList*>*& Lists, INT iNode, DWORD StencilBit)
{
	const INT iSection = State->Model->Nodes(iNode).SectionIndex;
	if (!State->Model->Sections.IsValidIndex(iSection))
		return;
	FBspStencilDrawList* List = nullptr;
	for (TSceneLink<FBspStencilDrawList*>* L = Lists; L && !List; L = L->Next)
		if (L->Element->StencilMask == StencilBit && L->Element->iSection == iSection)
			List = L->Element;
	if (!List)
	{
		List = new (GSceneMem) FBspStencilDrawList;
		List->Init(State->Model, iSection);
		List->StencilMask = StencilBit;
		appScenePush(Lists, List);
	}
	List->AddNode(iNode);
}

// The draw lists of a visible node: its section's list, or the sorted
// list for a translucent material, and the stencil list of a child view.
void FileNode(FRenderState* State, INT iNode, const FBspSurf& Surf, INT Zone, DWORD StencilBit,
              FDynamicLight** Lights, INT NumLights, FProjectorRenderInfo** Projectors, INT NumProjectors)
{
	const FBspNode& Node = State->Model->Nodes(iNode);
	FLevelSceneNode* SceneNode = State->SceneNode;
	if (Zone == SceneNode->ExcludedZone || !State->Model->Sections.IsValidIndex(Node.SectionIndex) ||
	    !(State->ShowFlags & 0x2000000))
		return;
	const INT iSection = Node.SectionIndex;
	// This comes before the invisible-mirror return below: such a surface still has to mark where
	// its child view shows, though it draws nothing itself.
	if (StencilBit)
		AddStencilNode(State, State->StencilDrawLists, iNode, StencilBit);
	if ((Surf.PolyFlags & PF_Mirrored) == PF_Mirrored && (Surf.PolyFlags & PF_Invisible))
		return;
	UMaterial* Material = Cast<UMaterial>(Surf.Material);
	if (!Material || !Material->RequiresSorting())
	{
		FBspDrawList*& List = State->SectionDrawLists[iSection];
		if (!List)
		{
			List = new (GSceneMem) FBspDrawList;
			List->Init(State->Model, iSection);
			// A section enters UsedSections only when its list is created, so it is drawn once
			// however many of its nodes are visible.
			appScenePush(State->UsedSections, iSection);
		}
		List->AddNode(iNode, Lights, NumLights, Projectors, NumProjectors, SceneNode);
	}
	else
	{
		FSortedItem* Item = NewSortedItem(1, iNode, Lights, NumLights, Projectors, NumProjectors, nullptr);
		// Nodes arrive front to back, so putting each one at the head leaves the farthest first.
		// InsertSortedActor relies on that order.
		Item->Next = State->SortedItems;
		State->SortedItems = Item;
	}
}

// An ordinary zone portal: the far zone sees what the near zone's view
// volumes see through the polygon, less what its anti-portals hide.
void OpenPortal(FRenderState* State, const FPoly& Poly, INT NearZone, INT FarZone, FLOAT EyeDistance)
{
	FLevelSceneNode* SceneNode = State->SceneNode;
	AZoneInfo* FarActor = SceneNode->GetZoneActor(FarZone);
	AZoneInfo* ViewActor = SceneNode->GetZoneActor(SceneNode->ViewZone);
	if ((FarActor && FarActor->bBlockPortals) || (ViewActor && ViewActor->bBlockPortals))
		return;
	if (ViewActor && FarActor && ViewActor->ExcludedZones.FindItemIndex(FarActor) != INDEX_NONE)
		return;
	if (NearZone < 0 || NearZone >= MAX_VIEW_ZONES || FarZone < 0 || FarZone >= MAX_VIEW_ZONES)
		return;
	FZoneInfo& Near = State->ZoneInfos[NearZone];
	FZoneInfo& Far = State->ZoneInfos[FarZone];
	// Measures how much of the portal each occluder covers. If one covers all of it, the far zone
	// stays closed; one that covers a part is handed on, since it can hide things beyond the
	// portal as well. Of an area sum of 24, a hidden 24 returns and a hidden 10 passes the
	// occluder on.
	const FLOAT Area = PolyArea(Poly);
	for (INT i = 0; i < Near.OcclusionVolumes.Num(); i++)
	{
		const FPoly Hidden = Near.OcclusionVolumes(i)->ClipPolygon(Poly);
		const FLOAT HiddenArea = Hidden.NumVertices >= 3 ? PolyArea(Hidden) : 0.f;
		if (HiddenArea >= Area)
			return;
		if (HiddenArea > 0.f)
			Far.OcclusionVolumes.AddItem(Near.OcclusionVolumes(i));
	}
	for (INT i = 0; i < Near.ViewVolumes.Num(); i++)
	{
		// With the eye within one unit of the portal's plane, side planes through the eye and the
		// polygon's edges nearly coincide with that plane and bound nothing useful. The far zone
		// then takes over the near volumes whole.
		if (std::fabs(EyeDistance) > 1.f)
		{
			const FPoly Seen = Near.ViewVolumes(i)->ClipPolygon(Poly);
			if (Seen.NumVertices)
				PushVolume(Far.ViewVolumes, ExtrudePolygon(State, Seen, 1));
		}
		else
			Far.ViewVolumes.AddItem(Near.ViewVolumes(i));
	}
	// A zone may be reached through several portals. Each adds its view volumes above, but the
	// zone is listed once. BuildAntiPortals has to follow the volumes, because it tests
	// anti-portals for visibility in this very zone.
	if (!(State->ActiveZoneMask & (QWORD(1) << FarZone)))
	{
		appScenePush(State->ActiveZones, FarZone);
		State->ActiveZoneMask |= QWORD(1) << FarZone;
		if (!GIsEditor)
			BuildAntiPortals(State, FarZone);
	}
}

void SetSurfaceDone(FRenderState* State, INT iSurf)
{
	// One bit per surface: surface 13 is byte 13 >> 3 = 1, bit 13 & 7 = 5. The BSP can split a
	// surface into many nodes, while its portal or anti-portal is built from the whole brush
	// polygon and needs handling only once.
	State->SurfaceDone[iSurf >> 3] |= BYTE(1 << (iSurf & 7));
}
UBOOL IsSurfaceDone(FRenderState* State, INT iSurf)
{
	return (State->SurfaceDone[iSurf >> 3] >> (iSurf & 7)) & 1;
}

// One node and its coplanar chain, in chain order (a loop: a long chain
// never deepens the stack).
void ProcessNode(FRenderState* State, INT iNode, FDynamicLight** Lights, INT NumLights,
                 FProjectorRenderInfo** Projectors, INT NumProjectors)
{
	UModel* Model = State->Model;
	FLevelSceneNode* SceneNode = State->SceneNode;
	const DWORD Show = State->ShowFlags;
	// The step limit ends the loop even if the chain links back to itself, as no valid chain is
	// longer than the node count.
	for (INT Steps = 0; Model->Nodes.IsValidIndex(iNode) && Steps <= Model->Nodes.Num(); Steps++)
	{
		const FBspNode& Node = Model->Nodes(iNode);
		const INT Next = Node.Children[2];
		const FLOAT EyeDistance = Node.Plane.PlaneDot(SceneNode->ViewLocation);
		const UBOOL bFront = EyeDistance > 0.f;
		if (!Model->Surfs.IsValidIndex(Node.SurfaceIndex))
		{
			iNode = Next;
			continue;
		}
		const FBspSurf& Surf = Model->Surfs(Node.SurfaceIndex);
		const DWORD Flags = Surf.PolyFlags;
		// Back faces are dropped early, except two-sided ones and portals, which lead both ways. A
		// view from zone 0 keeps them all.
		if (!bFront && !(Flags & (PF_TwoSided | PF_Portal)) && SceneNode->ViewZone != 0)
		{
			iNode = Next;
			continue;
		}
		const INT Z = ViewerZone(State, Node, bFront);
		if (!State->ZoneInfos[Z].Visible(Node.SphereBound))
		{
			iNode = Next;
			continue;
		}
		DWORD StencilBit = 0;
		UBOOL bDraw = 1;
		const UBOOL bSpecialsOn = !GIsEditor || (Show & 0x800);
		if (Flags & PF_FakeBackdrop)
		{
			bDraw = !(Flags & PF_Invisible);
			if ((Show & 0x4) && CanMakeChild(State))
			{
				AZoneInfo* ZoneActor = SceneNode->GetZoneActor(Node.Zones[bFront ? 1 : 0]);
				ASkyZoneInfo* Sky = ZoneActor ? ZoneActor->SkyZone : nullptr;
				AZoneInfo* ViewActor = SceneNode->GetZoneActor(SceneNode->ViewZone);
				if (Sky && !(ViewActor && ViewActor->bBlockPortals))
				{
					const INT SkyZone = Sky->Region.ZoneNumber;
					if (SceneNode->Level && SceneNode->Level->GetLevelInfo())
						Sky->LastDrawnTime = SceneNode->Level->GetLevelInfo()->TimeSeconds;
					FLevelSceneNode* Child = FindChild(State, SkyZone, -1);
					if (!Child)
					{
						Child = new FSkySceneNode(SceneNode, SkyZone);
						appScenePush(State->ChildSceneNodes, Child);
					}
					State->SkyStencilMask = DWORD(Child->StencilMask);
					// Without stencil the sky view fills the whole view
					// first; the backdrop keeps what lies behind it hidden by
					// its depth alone.
					if (!State->bStencil && Node.Zones[bFront ? 1 : 0] != SceneNode->ExcludedZone)
						AddStencilNode(State, State->DepthOnlyDrawLists, iNode, State->SkyStencilMask);
					// The backdrop itself is not filed, which leaves its place to the sky view.
					// When no sky view can be had, control falls out of this branch and the
					// surface is drawn as an ordinary one unless it is invisible.
					iNode = Next;
					continue;
				}
			}
		}
		else if ((Flags & PF_Mirrored) && bSpecialsOn)
		{
			if (CanMakeChild(State))
			{
				FLevelSceneNode* Child = FindChild(State, Z, Node.SurfaceIndex);
				if (!Child)
				{
					Child = new FMirrorSceneNode(SceneNode, Node.Plane, Z, Node.SurfaceIndex);
					appScenePush(State->ChildSceneNodes, Child);
				}
				// When no child can be made StencilBit stays 0, and a visible mirror surface is
				// still filed with its own material.
				StencilBit = DWORD(Child->StencilMask);
			}
		}
		else if ((Flags & PF_Portal) && SceneNode->ViewZone != 0 && bSpecialsOn)
		{
			const INT FarZone = Node.Zones[bFront ? 0 : 1];
			AZoneInfo* FarActor = SceneNode->GetZoneActor(FarZone);
			FPoly Poly;
			// A node with the same zone on both sides separates nothing, so it opens no portal.
			if (!IsSurfaceDone(State, Node.SurfaceIndex) && Node.Zones[0] != Node.Zones[1] &&
			    BrushPolygon(State, Surf, bFront, Poly))
			{
				AWarpZoneInfo* Warp = Cast<AWarpZoneInfo>(FarActor);
				if (!Warp)
					OpenPortal(State, Poly, Z, FarZone, EyeDistance);
				else
					WarpPortal(State, Warp, StencilBit);
			}
			SetSurfaceDone(State, Node.SurfaceIndex);
			bDraw = !(Flags & PF_Invisible);
		}
		else if ((Flags & PF_AntiPortal) && bSpecialsOn)
		{
			FPoly Poly;
			if (!IsSurfaceDone(State, Node.SurfaceIndex) && BrushPolygon(State, Surf, bFront, Poly))
				PushVolume(State->ZoneInfos[Z].OcclusionVolumes, ExtrudePolygon(State, Poly, 0));
			SetSurfaceDone(State, Node.SurfaceIndex);
			bDraw = !(Flags & PF_Invisible);
		}
		else if ((Flags & PF_Invisible) && (Show & 0x800))
			bDraw = 0;
		if (bDraw)
			FileNode(State, iNode, Surf, Z, StencilBit, Lights, NumLights, Projectors, NumProjectors);
		iNode = Next;
	}
}

void ProcessLeaf(FRenderState* State, INT iLeaf)
{
	FLevelSceneNode* SceneNode = State->SceneNode;
	UModel* Model = State->Model;
	if (!Model->Leaves.IsValidIndex(iLeaf))
		return;
	const INT LeafZone = SceneNode->ViewZone != 0 ? Model->Leaves(iLeaf).Zone : 0;
	if (LeafZone == SceneNode->ExcludedZone || LeafZone < 0 || LeafZone >= MAX_VIEW_ZONES)
		return;
	ULevel* Level = State->Level;
	if (!GIsEditor && Level && Level->LeafRenderInfos.IsValidIndex(iLeaf))
	{
		TArray<AActor*>& Statics = Level->LeafRenderInfos(iLeaf).StaticActors;
		for (INT i = 0; i < Statics.Num();)
		{
			AActor* A = Statics(i);
			// FilterActor runs once for a static actor and the answer is cached: 0 is undecided, 1
			// kept, 2 rejected. Rejected actors leave the leaf's list for good, so later views do
			// not meet them there.
			if (A && A->StaticFilterState == 0)
				A->StaticFilterState = SceneNode->FilterActor(A) ? 1 : 2;
			if (!A || A->StaticFilterState == 2)
			{
				// The one that takes its place is examined next.
				Statics(i) = Statics(Statics.Num() - 1);
				Statics.Remove(Statics.Num() - 1);
				continue;
			}
			FDynamicActor* Proxy = A->GetActorRenderData();
			// An actor can stand in several leaves, and the tag keeps it from being filed twice.
			// It is set only on success, so an actor hidden from this leaf's zone gets another
			// chance from a leaf in a different zone.
			if (Proxy && Proxy->VisibilityTag != CurrentVisibilityTag && ProxyVisible(State, LeafZone, Proxy))
			{
				FileVisibleActor(State, Proxy);
				TestCorona(State, LeafZone, Proxy);
				Proxy->VisibilityTag = CurrentVisibilityTag;
			}
			i++;
		}
	}
	const UBOOL bOccluders = (State->ShowFlags & 0x800) != 0;
	for (TSceneLink<FDynamicActor*>* L = State->LeafActors ? State->LeafActors[iLeaf] : nullptr; L; L = L->Next)
	{
		FDynamicActor* Proxy = L->Element;
		if (Proxy->VisibilityTag == CurrentVisibilityTag)
			continue;
		if (GIsEditor && bOccluders && IsAntiPortalProxy(Proxy))
		{
			if (ZoneSeesBox(State, LeafZone, Proxy) && !appCulledByDistance(State, Proxy))
			{
				// One volume is shared by the zones the anti-portal stands in. LastZone drops
				// repeats only between neighbouring leaves: zones 3, 3, 5 give two pushes.
				FConvexVolume* Volume = ExtrudeAntiPortal(SceneNode->ViewLocation, Proxy);
				INT LastZone = -1;
				for (INT Leaf : Proxy->Actor->RenderLeaves)
				{
					if (!Model->Leaves.IsValidIndex(Leaf))
						continue;
					const INT Zone = Model->Leaves(Leaf).Zone;
					if (Zone != LastZone && Zone >= 0 && Zone < MAX_VIEW_ZONES)
						PushVolume(State->ZoneInfos[Zone].OcclusionVolumes, Volume);
					LastZone = Zone;
				}
				Proxy->VisibilityTag = CurrentVisibilityTag;
			}
			continue;
		}
		if (bOccluders && Proxy->Actor && Proxy->Actor->DrawType == DT_AntiPortal)
			continue;
		if (ProxyVisible(State, LeafZone, Proxy))
		{
			FileVisibleActor(State, Proxy);
			TestCorona(State, LeafZone, Proxy);
			Proxy->VisibilityTag = CurrentVisibilityTag;
		}
	}
}

// One entry of the walk's explicit stack.
struct FTraversalEntry
{
	// Null for the root; stepping up from there ends the walk.
	FTraversalEntry* Parent;
	INT iNode;
	UBOOL Outside;
	// The far fields are filled on an entry's first turn and read on its second, once bNearDone is
	// set. -1 means there is no such child or leaf.
	INT iFarChild;
	UBOOL FarOutside;
	INT iFarLeaf;
	UBOOL bNearDone;
	FProjectorRenderInfo** Projectors;
	FDynamicLight** Lights;
	INT NumLights, NumProjectors;
};

FTraversalEntry* NewEntry(FTraversalEntry* Parent, INT iNode, UBOOL Outside, FDynamicLight** Lights, INT NumLights,
                          FProjectorRenderInfo** Projectors, INT NumProjectors)
{
	FTraversalEntry* E = New<FTraversalEntry>(GSceneMem);
	E->Parent = Parent;
	E->iNode = iNode;
	E->Outside = Outside;
	E->iFarChild = E->iFarLeaf = -1;
	E->FarOutside = 0;
	E->bNearDone = 0;
	// The lists are copied because the caller's arrays are refilled at the next node. Their size
	// is fixed by the counts passed in, which is enough: the entry later keeps only subsets of
	// them. At least one slot is allocated even for an empty list.
	E->Lights = New<FDynamicLight*>(GSceneMem, std::max(NumLights, 1));
	E->Projectors = New<FProjectorRenderInfo*>(GSceneMem, std::max(NumProjectors, 1));
	for (INT i = 0; i < NumLights; i++)
		E->Lights[i] = Lights[i];
	for (INT i = 0; i < NumProjectors; i++)
		E->Projectors[i] = Projectors[i];
	E->NumLights = NumLights;
	E->NumProjectors = NumProjectors;
	return E;
}

UBOOL NodeBoundVisible(FRenderState* State, const FBspNode& Node)
{
	UModel* Model = State->Model;
	// A node without a bound cannot be rejected, so it counts as visible.
	if (!Model->Bounds.IsValidIndex(Node.RenderBoundIndex))
		return 1;
	const FBox& Bound = Model->Bounds(Node.RenderBoundIndex);
	if (State->SceneNode->ViewZone == 0)
		return State->ZoneInfos[0].Visible(Bound);
	// It is enough that one active zone found under the node sees the bound. The set of active
	// zones grows during the walk, so the answer is right only for the moment the node is reached.
	for (TSceneLink<INT>* Z = State->ActiveZones; Z; Z = Z->Next)
		if ((Node.ZoneMask & (QWORD(1) << Z->Element)) && State->ZoneInfos[Z->Element].Visible(Bound))
			return 1;
	return 0;
}

void StoreLeafLists(FRenderState* State, INT iLeaf, FDynamicLight** Lights, INT NumLights,
                    FProjectorRenderInfo** Projectors, INT NumProjectors)
{
	if (!State->Model->Leaves.IsValidIndex(iLeaf))
		return;
	State->LeafLights[iLeaf] = CopyTerminated(Lights, NumLights);
	State->LeafProjectors[iLeaf] = CopyTerminated(Projectors, NumProjectors);
}
} // namespace

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

FLOAT appCullDistanceFOVBias(FLOAT FieldOfView)
{
	// The factor is pi / 360, which turns degrees into half the angle in radians. 45 gives
	// tan(22.5 degrees), about 0.414; 90 is held to 85 and gives about 0.916. A value that is not
	// finite also counts as 85.
	const FLOAT F = std::isfinite(FieldOfView) ? std::clamp(FieldOfView, 10.f, 85.f) : 85.f;
	return FLOAT(std::tan(DOUBLE(F) * 0.008726646259971648));
}

FLOAT BoxDistanceSqr(FDynamicActor* Proxy, const FVector& P)
{
	const FBox& B = Proxy->BoundingBox;
	// Adds up the squared gap on each axis, so a point inside the box gives 0. For a box from 0 to
	// 10 on each axis and P = (13, 5, -4) the sum is 9 + 0 + 16 = 25.
	FLOAT D = 0.f;
	for (INT a = 0; a < 3; a++)
	{
		const FLOAT V = P[a], Lo = B.Min[a], Hi = B.Max[a];
		if (V < Lo)
			D += (Lo - V) * (Lo - V);
		else if (V > Hi)
			D += (V - Hi) * (V - Hi);
	}
	return D;
}

UBOOL appCulledByDistance(FRenderState* State, FDynamicActor* Proxy)
{
	if (State->PrecacheStage == 1 || !Proxy->Actor)
		return 0;
	const FLOAT C = Proxy->Actor->CullDistance;
	// A CullDistance of 0 or less means no limit. With 1000 and a bias of 0.414, a box 3000 away
	// counts as about 1242 and is culled, while one 2000 away counts as 828 and stays. Both sides
	// are squared, which avoids a root.
	return C > 0.f &&
	       C * C < BoxDistanceSqr(Proxy, State->SceneNode->ViewLocation) * CullDistanceFOVBias * CullDistanceFOVBias;
}

// Builds the region an anti-portal hides from V. Faces turned toward V supply the near planes, and
// the outline seen from V supplies side planes that pass through V. Without a convex mesh the
// volume comes back with no planes.
FConvexVolume* ExtrudeAntiPortal(FVector V, FDynamicActor* Proxy)
{
	FConvexVolume* Volume = new (GSceneMem) FConvexVolume;
	UConvexVolume* Mesh = Proxy && Proxy->Actor ? Cast<UConvexVolume>(Proxy->Actor->AntiPortal) : nullptr;
	if (!Mesh)
		return Volume;
	const FMatrix& M = Proxy->LocalToWorld;
	const FLOAT Det = M.Determinant();
	// The inverse transpose keeps normals perpendicular to their faces under uneven scaling, where
	// the plain matrix would tilt them.
	const FMatrix Cofactor = M.Inverse().Transposed();
	const INT NumFaces = Mesh->Faces.Num();
	FLOAT* Side = New<FLOAT>(GSceneMem, std::max(NumFaces, 1));
	for (INT f = 0; f < NumFaces; f++)
	{
		const FPlane& P = Mesh->Faces(f).Plane;
		FVector N = Cofactor.TransformNormal(FVector(P));
		// A normal too short to trust becomes zero. Its plane then gives Side 0, so the face adds
		// no plane and its edges never count as outline.
		N = N.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : N.SafeNormal();
		if (Det < 0.f)
			N = -N;
		const FVector OnPlane = M.TransformFVector(FVector(P) * P.W);
		const FPlane World(N, N | OnPlane);
		Side[f] = World.PlaneDot(V);
		if (Side[f] > 0.f && Volume->NumPlanes < CV_MaxPlanes)
			Volume->AddPlane(World);
	}
	for (INT e = 0; e < Mesh->Edges.Num() && Volume->NumPlanes < CV_MaxPlanes; e++)
	{
		const FConvexVolumeEdge& E = Mesh->Edges(e);
		const INT F0 = E.Values[0], F1 = E.Values[1];
		// An edge naming a face or vertex that is not there counts as none.
		if (F0 < 0 || F0 >= NumFaces || F1 < 0 || F1 >= NumFaces)
			continue;
		if (!Mesh->Faces(F0).Vertices.IsValidIndex(E.Values[2]) || !Mesh->Faces(F1).Vertices.IsValidIndex(E.Values[3]))
			continue;
		// An edge is on the outline when one of its faces looks at V and the other looks away:
		// sides 4 and -2 give -8 and pass, 4 and 2 give 8 and do not. Written as a negation, the
		// test also skips a side that is not a number.
		if (!(Side[F0] * Side[F1] < 0.f))
			continue;
		const FVector P0 = M.TransformFVector(Mesh->Faces(F0).Vertices(E.Values[2]));
		const FVector P1 = M.TransformFVector(Mesh->Faces(F1).Vertices(E.Values[3]));
		// Starting from the end recorded with the facing face fixes the direction of the edge.
		// Swapping A and B would reverse the cross product and turn the side plane around.
		const FVector A = Side[F0] > 0.f ? P0 : P1;
		const FVector B = Side[F0] > 0.f ? P1 : P0;
		const FVector N = ((A - V) ^ (B - V)).SafeNormal();
		Volume->AddPlane(FPlane(N, V | N));
	}
	return Volume;
}

// Builds the volume seen from the eye through a polygon: the polygon's own plane and one plane
// through the eye for each edge. A quad gives 1 + 4 = 5 planes, or 6 with the fog plane. Fewer
// than three vertices give a volume without planes.
FConvexVolume* ExtrudePolygon(FRenderState* State, const FPoly& Poly, INT bFogPlane)
{
	FConvexVolume* Volume = new (GSceneMem) FConvexVolume;
	if (Poly.NumVertices < 3)
		return Volume;
	FLevelSceneNode* SceneNode = State->SceneNode;
	const FVector E = SceneNode->ViewLocation;
	Volume->AddPlane(FPlane(Poly.Normal, Poly.Vertices[0] | Poly.Normal));
	// Stops at 31 planes, so the fog plane is at most the 32nd; edges past that are left
	// unbounded.
	for (INT i = 0; i < Poly.NumVertices && Volume->NumPlanes <= 30; i++)
	{
		const FVector& A = Poly.Vertices[i];
		const FVector& B = Poly.Vertices[(i + 1) % Poly.NumVertices];
		const FVector N = ((A - E) ^ (B - E)).SafeNormal();
		Volume->AddPlane(FPlane(N, E | N));
	}
	if (bFogPlane)
	{
		AZoneInfo* Zone = SceneNode->GetZoneActor(SceneNode->ViewZone);
		if (Zone && Zone->bHasDistanceFog && (State->ShowFlags & 0x80000))
		{
			const FVector D = (SceneNode->Deproject(FPlane(0, 0, 0, NEAR_CLIPPING_PLANE)) - E).SafeNormal();
			// Puts a plane DistanceFogEnd units from the eye along D, using the fog of the view's
			// zone, not of the zone beyond the portal. With E = (100, 0, 0), D = (1, 0, 0) and an
			// end of 5000, its W is 5100.
			Volume->AddPlane(FPlane(D, D | (E + D * Zone->DistanceFogEnd)));
		}
	}
	return Volume;
}

// Turns the anti-portals listed for a zone into occlusion volumes. The zone must already have its
// view volumes, because an anti-portal it cannot see adds nothing.
void BuildAntiPortals(FRenderState* State, INT Zone)
{
	ULevel* Level = State->Level;
	if (State->PrecacheStage || !Level || !Level->ZoneRenderInfos.IsValidIndex(Zone) || Zone >= MAX_VIEW_ZONES)
		return;
	TArray<AActor*>& List = Level->ZoneRenderInfos(Zone).AntiPortals;
	for (INT i = 0; i < List.Num(); i++)
	{
		FDynamicActor* Proxy = List(i) ? List(i)->GetActorRenderData() : nullptr;
		if (!Proxy || Proxy->VisibilityTag == CurrentVisibilityTag)
			continue;
		if (State->ZoneInfos[Zone].Visible(Proxy->BoundingBox) && !appCulledByDistance(State, Proxy))
		{
			PushVolume(State->ZoneInfos[Zone].OcclusionVolumes,
			           ExtrudeAntiPortal(State->SceneNode->ViewLocation, Proxy));
			if (State->ShowFlags & 0x800000)
				appScenePush(State->VisibleActors, Proxy);
		}
		// Set whether or not it was seen, so each anti-portal is examined once per view and
		// ProcessLeaf passes over it too.
		Proxy->VisibilityTag = CurrentVisibilityTag;
	}
}

void SetupVisibility(FRenderState* State)
{
	FLevelSceneNode* SceneNode = State->SceneNode;
	UModel* Model = State->Model;
	if (State->PrecacheStage)
	{
		// Precaching opens all zones from the start instead of waiting for portals. Five zones
		// give the mask (1 << 5) - 1 = 31; a shift by 64 is undefined, hence the separate case for
		// a full set.
		const INT NumZones = std::clamp(Model ? Model->NumZones : 1, 1, INT(MAX_VIEW_ZONES));
		for (INT z = 1; z < NumZones; z++)
			appScenePush(State->ActiveZones, z);
		// All 64 bits when every zone is in use.
		State->ActiveZoneMask = NumZones >= 64 ? ~QWORD(0) : (QWORD(1) << NumZones) - 1;
		for (INT z = 0; z < NumZones; z++)
			State->ZoneInfos[z].ViewVolumes.AddItem(new (GSceneMem) FConvexVolume);
	}
	else
	{
		// Only the eye's zone is open at first, with the view frustum as its volume. The other
		// zones become active when the walk meets a portal into them.
		const INT Zone = std::clamp(SceneNode->ViewZone, 0, INT(MAX_VIEW_ZONES) - 1);
		FConvexVolume* Frustum = new (GSceneMem) FConvexVolume(SceneNode->GetViewFrustum());
		State->ZoneInfos[Zone].ViewVolumes.AddItem(Frustum);
		appScenePush(State->ActiveZones, Zone);
		State->ActiveZoneMask = QWORD(1) << Zone;
	}
	// Comes last, since BuildAntiPortals tests against the view volumes added above.
	if (!GIsEditor)
		BuildAntiPortals(State, std::clamp(SceneNode->ViewZone, 0, INT(MAX_VIEW_ZONES) - 1));
}

void TraverseVisibility(FRenderState* State)
{
	guard(TraverseVisibility);
	const DWORD Start = appCycles();
	FLevelSceneNode* SceneNode = State->SceneNode;
	UModel* Model = State->Model;
	// Anti-portals among the actors outside every zone.
	if (State->ShowFlags & 0x800)
		for (TSceneLink<FDynamicActor*>* L = State->OutsideActors; L; L = L->Next)
		{
			FDynamicActor* Proxy = L->Element;
			if (!IsAntiPortalProxy(Proxy))
				continue;
			// These occluders must be in place before the walk begins, as nodes and actors are
			// tested against zone 0 as soon as they are met. The ones found here are remembered,
			// so the last loop does not draw them as actors.
			if (State->ZoneInfos[0].Visible(Proxy->BoundingBox) && !appCulledByDistance(State, Proxy))
			{
				PushVolume(State->ZoneInfos[0].OcclusionVolumes, ExtrudeAntiPortal(SceneNode->ViewLocation, Proxy));
				appScenePush(State->ActiveAntiPortals, Proxy);
			}
		}
	const UBOOL bWalk = Model && Model->Nodes.Num() && !(GIsEditor && SceneNode->Viewport && SceneNode->Viewport->IsWire());
	if (bWalk)
	{
		// The root entry starts with all of the view's lights and projectors, and each plane on
		// the way down thins the lists.
		FTraversalEntry* Entry = NewEntry(nullptr, 0, Model->RootOutside, State->DynamicLights,
		                                  State->NumDynamicLights, State->DynamicProjectors, State->NumDynamicProjectors);
		FDynamicLight* FrontLights[MAX_VIEW_LIGHTS];
		FDynamicLight* BackLights[MAX_VIEW_LIGHTS];
		FProjectorRenderInfo* FrontProjectors[MAX_VIEW_PROJECTORS];
		FProjectorRenderInfo* BackProjectors[MAX_VIEW_PROJECTORS];
		// Each node is entered at most once per walk.
		INT Budget = 2 * Model->Nodes.Num() + 2;
		// A node takes two turns, one to test it and start its near side and one to file it and go
		// to its far side. 100 nodes therefore get 202 turns, and damaged child links cannot keep
		// the loop running.
		while (Entry && Budget-- > 0)
		{
			if (!Model->Nodes.IsValidIndex(Entry->iNode))
			{
				Entry = Entry->Parent;
				continue;
			}
			const FBspNode& Node = Model->Nodes(Entry->iNode);
			if (!Entry->bNearDone)
			{
				GStats.AddDword(GEngineStats.STATS_Visibility_MaskTests, 1);
				// ActiveZoneMask is read afresh for each node, so a subtree behind a portal passes
				// here if that portal was opened earlier in the same walk.
				if (!(Node.ZoneMask & State->ActiveZoneMask) && SceneNode->ViewZone != 0)
				{
					GStats.AddDword(GEngineStats.STATS_Visibility_MaskRejects, 1);
					Entry = Entry->Parent;
					continue;
				}
				if (Model->Bounds.IsValidIndex(Node.RenderBoundIndex))
				{
					GStats.AddDword(GEngineStats.STATS_Visibility_BoxTests, 1);
					if (!NodeBoundVisible(State, Node))
					{
						GStats.AddDword(GEngineStats.STATS_Visibility_BoxRejects, 1);
						Entry = Entry->Parent;
						continue;
					}
				}
				// Lights and projectors by side; a light on the plane goes
				// both ways.
				INT NumFrontLights = 0, NumBackLights = 0, NumFrontProj = 0, NumBackProj = 0;
				for (INT i = 0; i < Entry->NumLights; i++)
				{
					FDynamicLight* Light = Entry->Lights[i];
					const UBOOL bSun = Light->Actor && Light->Actor->LightEffect == LE_Sunlight;
					const FLOAT D = Node.Plane.PlaneDot(Light->Position), R = Light->Radius;
					// A light at distance 5 with radius 20 reaches both sides; one at 30 goes to
					// the front only. Sunlight goes both ways whatever its position.
					if ((bSun || D > -R) && NumFrontLights < MAX_VIEW_LIGHTS)
						FrontLights[NumFrontLights++] = Light;
					if ((bSun || D < R) && NumBackLights < MAX_VIEW_LIGHTS)
						BackLights[NumBackLights++] = Light;
				}
				for (INT i = 0; i < Entry->NumProjectors; i++)
				{
					FProjectorRenderInfo* P = Entry->Projectors[i];
					const FVector& E = P->VolumeExtent;
					const FLOAT D = Node.Plane.PlaneDot(P->VolumeCenter);
					// The half size of the projector's box along the plane normal. For the normal
					// (0.6, 0.8, 0) and the extent (10, 5, 2) it is 6 + 4 + 0 = 10, so a centre at
					// 12 is in front only and one at -4 is on both sides.
					const FLOAT R = std::fabs(Node.Plane.X * E.X) + std::fabs(Node.Plane.Y * E.Y) +
					                std::fabs(Node.Plane.Z * E.Z);
					if (D > -R && NumFrontProj < MAX_VIEW_PROJECTORS)
						FrontProjectors[NumFrontProj++] = P;
					if (D < R && NumBackProj < MAX_VIEW_PROJECTORS)
						BackProjectors[NumBackProj++] = P;
				}
				const UBOOL bNearFront = Node.Plane.PlaneDot(SceneNode->ViewLocation) > 0.f;
				const UBOOL bSolidForming = Node.NumVertices > 0 && !(Node.NodeFlags & NF_NotSolidMask);
				const UBOOL FrontOutside = Entry->Outside || bSolidForming;
				const UBOOL BackOutside = Entry->Outside && !bSolidForming;
				// Index 1 is the front side in Children and Leaves, as it is in Zones. An eye
				// exactly on the plane counts as behind it, the same choice ProcessNode makes.
				const INT Far = bNearFront ? 0 : 1, Near = 1 - Far;
				Entry->bNearDone = 1;
				Entry->iFarChild = Node.Children[Far];
				Entry->iFarLeaf = Node.Leaves[Far];
				Entry->FarOutside = Far == 1 ? FrontOutside : BackOutside;
				FDynamicLight** NearLights = bNearFront ? FrontLights : BackLights;
				const INT NumNearLights = bNearFront ? NumFrontLights : NumBackLights;
				FProjectorRenderInfo** NearProj = bNearFront ? FrontProjectors : BackProjectors;
				const INT NumNearProj = bNearFront ? NumFrontProj : NumBackProj;
				// The entry keeps the far side's lists.
				FDynamicLight** FarLights = bNearFront ? BackLights : FrontLights;
				Entry->NumLights = bNearFront ? NumBackLights : NumFrontLights;
				for (INT i = 0; i < Entry->NumLights; i++)
					Entry->Lights[i] = FarLights[i];
				FProjectorRenderInfo** FarProj = bNearFront ? BackProjectors : FrontProjectors;
				Entry->NumProjectors = bNearFront ? NumBackProj : NumFrontProj;
				for (INT i = 0; i < Entry->NumProjectors; i++)
					Entry->Projectors[i] = FarProj[i];
				const INT NearChild = Node.Children[Near];
				// A near child becomes the current entry and returns here through Parent. After a
				// near leaf, or nothing, the same entry simply takes its second turn.
				if (NearChild != -1)
					Entry = NewEntry(Entry, NearChild, Near == 1 ? FrontOutside : BackOutside, NearLights, NumNearLights,
					                 NearProj, NumNearProj);
				else if (Node.Leaves[Near] != -1)
				{
					StoreLeafLists(State, Node.Leaves[Near], NearLights, NumNearLights, NearProj, NumNearProj);
					ProcessLeaf(State, Node.Leaves[Near]);
				}
				continue;
			}
			// The node is filed between its near and far sides, so portals on it open before the
			// far side is tested. The lists now hold the far side's share, which still includes
			// every light and projector touching the plane, as those went both ways.
			ProcessNode(State, Entry->iNode, Entry->Lights, Entry->NumLights, Entry->Projectors, Entry->NumProjectors);
			if (Entry->iFarChild != -1)
			{
				// The entry is reused for the far child, since nothing of this node is needed any
				// more. The stack then grows only along near sides.
				Entry->iNode = Entry->iFarChild;
				Entry->Outside = Entry->FarOutside;
				Entry->bNearDone = 0;
				continue;
			}
			if (Entry->iFarLeaf != -1)
			{
				StoreLeafLists(State, Entry->iFarLeaf, Entry->Lights, Entry->NumLights, Entry->Projectors,
				               Entry->NumProjectors);
				ProcessLeaf(State, Entry->iFarLeaf);
			}
			Entry = Entry->Parent;
		}
	}
	// The actors outside every zone.
	for (TSceneLink<FDynamicActor*>* L = State->OutsideActors; L; L = L->Next)
	{
		FDynamicActor* Proxy = L->Element;
		UBOOL bActiveAntiPortal = 0;
		for (TSceneLink<FDynamicActor*>* A = State->ActiveAntiPortals; A && !bActiveAntiPortal; A = A->Next)
			bActiveAntiPortal = A->Element == Proxy;
		if (bActiveAntiPortal)
			continue;
		// These actors belong to no zone, so record 0 alone decides. Precaching takes them all.
		if (State->PrecacheStage ||
		    (State->ZoneInfos[0].Visible(Proxy->BoundingBox) && !appCulledByDistance(State, Proxy)))
			appScenePush(State->VisibleActors, Proxy);
	}
	GStats.AddDword(GEngineStats.STATS_Visibility_Traverse, appCyclesSince(Start));
	unguard;
}
