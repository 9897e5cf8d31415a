// The BSP node lists: a visible section's nodes drawn with one indexed call,
// the additive pass of each dynamic light over the nodes it touches, and
// the stencil pass of a child view's portal surfaces.
#include "Engine.h"
#include "ZrLineMaterial.h"
#include "ZrProjectorBatch.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrShader.h"

#include <algorithm>
#include <cmath>

// Gathers the visible BSP nodes of a section into lists in scene memory and draws them. Init must
// precede AddNode, since it allocates the node array. Adding a node to an FBspDrawList also files
// it under each dynamic light that touches it and hands projector pieces to their batches. At
// render time the node numbers become indices into the section's vertex stream, and the light
// lists then draw over the result inside the same pushed state. Stencil lists reuse the same node
// and index code with materials of their own.
template <typename T> void appScenePush(TSceneLink<T>*& List, const T& Element)
{
	TSceneLink<T>* Link = New<TSceneLink<T>>(GSceneMem);
	Link->Element = Element;
	Link->Next = List;
	List = Link;
}
// The template bodies live in this source file, so other files can link only against the element
// types listed here. A new element type needs its own line.
template void appScenePush(TSceneLink<INT>*&, const INT&);
template void appScenePush(TSceneLink<FDynamicActor*>*&, FDynamicActor* const&);
template void appScenePush(TSceneLink<FLevelSceneNode*>*&, FLevelSceneNode* const&);
template void appScenePush(TSceneLink<FBspStencilDrawList*>*&, FBspStencilDrawList* const&);
template void appScenePush(TSceneLink<FBspLightDrawList*>*&, FBspLightDrawList* const&);

// Inserts at the head, so a list is walked in the reverse of the order in which it was filled.
template <typename T> void appListPush(TList<T>*& List, const T& Element)
{
	TList<T>* Link = New<TList<T>>(GSceneMem);
	Link->Element = Element;
	Link->Next = List;
	List = Link;
}
template void appListPush(TList<FDynamicLight*>*&, FDynamicLight* const&);
template void appListPush(TList<FProjectorRenderInfo*>*&, FProjectorRenderInfo* const&);
template void appListPush(TList<FProjectorRenderBatch*>*&, FProjectorRenderBatch* const&);

namespace
{
const FSphere ZeroSphere(FVector(0, 0, 0), 0.f);

INT ViewRendMap(FLevelSceneNode* SceneNode)
{
	return SceneNode->Viewport && SceneNode->Viewport->Actor ? appPlayerViewFacts(SceneNode->Viewport->Actor).RendMap
	                                                         : 0;
}

// Modes 5, 7, 8 and 30 draw lighting; 16 when the render option asks.
UBOOL IsLitView(FLevelSceneNode* SceneNode)
{
	APlayerController* Viewer = SceneNode->Viewport ? SceneNode->Viewport->Actor : nullptr;
	if (!Viewer)
		return 0;
	const INT Mode = appPlayerViewFacts(Viewer).RendMap;
	return Mode == 5 || Mode == 7 || Mode == 8 || Mode == 30 || (Mode == 16 && Viewer->RendOption);
}

UBOOL IsHitTesting(FLevelSceneNode* SceneNode)
{
	return SceneNode->Viewport && SceneNode->Viewport->bHitTestFrame;
}

// Gives null for a missing model or an index out of range, and callers must test for it. The
// pointer goes into the Sections array itself, so it does not survive a resize.
FBspSection* SectionOf(const FBspNodeList& List)
{
	return List.Model && List.Model->Sections.IsValidIndex(List.iSection) ? &List.Model->Sections(List.iSection)
	                                                                         : nullptr;
}

// A colour channel: the value times 255, rounded down, in 0..255.
BYTE ColorByte(FLOAT Value)
{
	// 0.5 gives 127 and 1.2 is held at 255. The clamp comes before the cast, which would otherwise
	// wrap the value.
	return BYTE(std::clamp(appFloor(Value * 255.f), 0, 255));
}

void CountStat(INT Index, INT Value)
{
	GStats.AddDword(Index, DWORD(Value));
}

} // namespace

/*-----------------------------------------------------------------------------
    Node lists.
-----------------------------------------------------------------------------*/

void FBspNodeList::Init(UModel* InModel, INT InSection)
{
	Model = InModel;
	iSection = InSection;
	NumNodes = NumTriangles = 0;
	// SectionOf reads Model and iSection, so both have to be set first. Room is taken for the
	// whole section at once because the array is never grown.
	FBspSection* Section = SectionOf(*this);
	const INT Room = Section ? std::max(Section->NumNodes, 0) : 0;
	Nodes = New<INT>(GSceneMem, std::max(Room, 1));
}

void FBspNodeList::AddNode(INT iNode)
{
	if (!Model || !Model->Nodes.IsValidIndex(iNode))
		return;
	const FBspNode& Node = Model->Nodes(iNode);
	// A first vertex of -1 means the node has no place in the section's stream, and fewer than
	// three vertices make no triangle. Later code relies on neither getting into a list.
	if (Node.SectionVertexIndex == -1 || Node.NumVertices < 3)
		return;
	// Room for the section's node count: a node listed twice is a fault of
	// the caller, never an overrun.
	FBspSection* Section = SectionOf(*this);
	if (!Section || NumNodes >= std::max(Section->NumNodes, 1))
		return;
	Nodes[NumNodes++] = iNode;
	// A fan of N vertices has N - 2 triangles, so 5 vertices count as 3. The draws take their size
	// from this sum, which must agree with what GetContents writes.
	NumTriangles += Node.NumVertices - 2;
}

// The range starts inverted so that the first node sets both ends. It is worked out while
// GetContents runs, so MinIndex and MaxIndex mean nothing until the buffer has been filled.
FBspIndexBuffer::FBspIndexBuffer(FBspNodeList* InList)
    : NodeList(InList), CacheId(MakeCacheID(CID_IndexBuffer)), MinIndex(0x7FFF), MaxIndex(0)
{
}

void FBspIndexBuffer::GetContents(void* Data)
{
	_WORD* Dest = static_cast<_WORD*>(Data);
	for (INT i = 0; i < NodeList->NumNodes; i++)
	{
		const FBspNode& Node = NodeList->Model->Nodes(NodeList->Nodes[i]);
		const INT N = Node.NumVertices;
		const _WORD F = _WORD(Node.SectionVertexIndex);
		// Writes each node as a fan with the later vertex first. A node of 5 vertices starting at
		// 10 gives 10,12,11, then 10,13,12, then 10,14,13, and widens the range to 10..14.
		for (INT j = 2; j < N; j++)
		{
			*Dest++ = F;
			*Dest++ = _WORD(F + j);
			*Dest++ = _WORD(F + j - 1);
		}
		if (N)
		{
			MinIndex = std::min(MinIndex, F);
			MaxIndex = std::max(MaxIndex, _WORD(F + N - 1));
		}
	}
}

/*-----------------------------------------------------------------------------
    FBspDrawList.
-----------------------------------------------------------------------------*/

void FBspDrawList::AddNode(INT iNode, FDynamicLight** Lights, INT NumLights, FProjectorRenderInfo** Projectors,
                           INT NumProjectors, FLevelSceneNode* SceneNode)
{
	guard(FBspDrawList::AddNode);
	FBspNodeList::AddNode(iNode);
	FBspSection* Section = SectionOf(*this);
	if (!Section || !Model->Nodes.IsValidIndex(iNode))
		return;
	const FBspNode& Node = Model->Nodes(iNode);
	// Dynamic lights, on lit sections with a light map.
	if (!(Section->PolyFlags & 0x400000) && Section->LightMapTexture != -1)
	{
		const FBspSurf* Surf = Model->Surfs.IsValidIndex(Node.SurfaceIndex) ? &Model->Surfs(Node.SurfaceIndex) : nullptr;
		for (INT i = 0; i < NumLights; i++)
		{
			FDynamicLight* Light = Lights[i];
			// Lights not marked Dynamic get no additive pass here.
			if (!Light || !Light->Dynamic)
				continue;
			UBOOL bTouches = 0;
			if (Light->Actor && Light->Actor->LightEffect == LE_Sunlight)
			{
				// Positive when the light travels against the plane's normal and so strikes the
				// front: normal (0,0,1) with direction (0,0,-1) gives 1. A hit from behind counts
				// just for two-sided surfaces, and edge-on light never does.
				const FLOAT F = -(Light->Direction | FVector(Node.Plane));
				bTouches = F > 0.f || (F < 0.f && Surf && (Surf->PolyFlags & PF_TwoSided));
			}
			else
			{
				const FVector C(Node.SphereBound.X, Node.SphereBound.Y, Node.SphereBound.Z);
				// Two spheres touch when their centres are no further apart than the sum of their
				// radii. Comparing squares saves the root: radii 300 and 100 reach 400, so a
				// distance of 350 touches.
				const FLOAT Reach = Light->Radius + Node.SphereBound.W;
				bTouches = (Light->Position - C).SizeSquared() <= Reach * Reach;
			}
			if (!bTouches)
				continue;
			FBspLightDrawList* List = nullptr;
			// Each light has one list per section, found by pointer; it is created at the first
			// node the light touches, so a light that touches none costs no pass.
			for (TSceneLink<FBspLightDrawList*>* L = LightLists; L && !List; L = L->Next)
				if (L->Element->Light == Light)
					List = L->Element;
			if (!List)
			{
				List = new (GSceneMem) FBspLightDrawList;
				List->Init(Model, iSection);
				List->Light = Light;
				appScenePush(LightLists, List);
			}
			// The qualified name picks the plain node insertion, with its own checks on the vertex
			// count and on room.
			List->FBspNodeList::AddNode(iNode);
		}
	}
	AddNodeProjectors(iNode, Projectors, NumProjectors, SceneNode);
	unguard;
}

void FBspDrawList::AddNodeProjectors(INT iNode, FProjectorRenderInfo** Projectors, INT NumProjectors,
                                     FLevelSceneNode* SceneNode)
{
	guard(FBspDrawList::AddNodeProjectors);
	// Neither the section nor the node index is tested here. AddNode has already done so, and any
	// other caller must do the same.
	FBspSection* Section = SectionOf(*this);
	FBspNode& Node = Model->Nodes(iNode);
	const UBOOL bUnlit = (Section->PolyFlags & 0x400000) != 0;
	// The level time of the viewer's level.
	FLOAT Time = 0.f;
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	AActor* Target = Viewport && Viewport->Actor ? Viewport->Actor->GetViewTarget() : nullptr;
	if (Target && Target->Level)
		Time = Target->Level->TimeSeconds;
	else if (SceneNode && SceneNode->Level && SceneNode->Level->GetLevelInfo())
		Time = SceneNode->Level->GetLevelInfo()->TimeSeconds;
	const DOUBLE Now = DOUBLE(Time);
	UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	const UBOOL bDrawable = appProjectorsDrawable(Client, Viewport ? Viewport->RenDev : nullptr);

	// The node's static records: lapsed ones go, the rest are batched.
	appKeepStaticProjectors(Node.Projectors, Now, bDrawable);
	for (FStaticProjectorInfo* Info : Node.Projectors)
	{
		FProjectorRenderInfo* R = Info->RenderInfo;
		// An unlit section takes only projectors flagged for it; the moving projectors below
		// follow the same rule.
		if ((bUnlit && !(R->RenderFlags & PRI_IncludeUnlit)) || Info->Vertices.Num() < 3)
			continue;
		FProjectorRenderBatch* Batch = appFindProjectorBatch(R, Info->Material, Info->TwoSided, Info->Vertices.Num());
		Batch->Add(appNewInSceneMem<FStaticBspProjectorPrimitive>(GSceneMem, Info));
	}

	// Moving projectors, clipped against the node now.
	UMaterial* SectionMaterial = Cast<UMaterial>(Section->Material);
	for (INT p = 0; p < NumProjectors; p++)
	{
		FProjectorRenderInfo* R = Projectors[p];
		if (!R || (bUnlit && !(R->RenderFlags & PRI_IncludeUnlit)))
			continue;
		// Keeps the loop below within Poly's fixed vertex array and within Model->Verts. A node
		// that fails is skipped whole, not cut short.
		if (Node.NumVertices < 3 || Node.NumVertices > FPoly::MAX_VERTICES || Node.VertexPoolIndex < 0 ||
		    Node.VertexPoolIndex + Node.NumVertices > Model->Verts.Num())
			continue;
		FPoly Poly;
		Poly.NumVertices = Node.NumVertices;
		Poly.Normal = Node.Plane;
		UBOOL bValid = 1;
		for (INT k = 0; k < Node.NumVertices && bValid; k++)
		{
			const INT iPoint = Model->Verts(Node.VertexPoolIndex + k).PointIndex;
			bValid = Model->Points.IsValidIndex(iPoint);
			if (bValid)
				Poly.Vertices[k] = Model->Points(iPoint);
		}
		if (!bValid)
			continue;
		for (INT i = 0; i < 6 && Poly.NumVertices; i++)
		{
			const FPlane& Plane = R->VolumePlanes[i];
			// The normal times W is a point on the plane: (0,0,1) with W 64 gives (0,0,64). A
			// false result means nothing was left, and zeroing the count ends the loop.
			if (!Poly.Split(Plane, FVector(Plane) * Plane.W, 1))
				Poly.NumVertices = 0;
		}
		// A piece of fewer than three vertices draws nothing.
		if (Poly.NumVertices < 3)
			continue;
		INT TwoSided = 0;
		UMaterial* Base = appProjectorBaseMaterial(R, SectionMaterial, TwoSided);
		FProjectorRenderBatch* Batch = appFindProjectorBatch(R, Base, TwoSided, Poly.NumVertices);
		FDynamicBspProjectorPrimitive* Prim = appNewInSceneMem<FDynamicBspProjectorPrimitive>(GSceneMem);
		Prim->NumVertices = Poly.NumVertices;
		// Three indices for each of the N - 2 fan triangles, so a clipped piece of 5 corners has
		// 9.
		Prim->NumIndices = 3 * Poly.NumVertices - 6;
		Prim->BaseMaterial = Base;
		Prim->RenderInfo = R;
		Prim->Normal = Node.Plane;
		Prim->Vertices = New<FVector>(GSceneMem, Poly.NumVertices);
		// Copied back to front, which reverses the winding of the node's stored points: a quad's
		// 0,1,2,3 becomes 3,2,1,0.
		for (INT k = 0; k < Poly.NumVertices; k++)
			Prim->Vertices[k] = Poly.Vertices[Poly.NumVertices - 1 - k];
		Batch->Add(Prim);
	}
	unguard;
}

void FBspDrawList::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(FBspDrawList::Render);
	FStatTimer Timer(GEngineStats.STATS_BSP_Render);
	FBspSection* Section = SectionOf(*this);
	if (NumTriangles >= 1 && Section)
	{
		static UShader* BspWireframeShader = nullptr;
		static UShader* BspZoneShader = nullptr;
		static FRenderSolidMaterial Selection(FColor(10, 5, 60, 255));
		RI->PushState();
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		const INT Mode = ViewRendMap(SceneNode);
		const UBOOL bLit = IsLitView(SceneNode);
		const UBOOL bUnlit = (Section->PolyFlags & 0x400000) != 0;
		const UBOOL bHits = IsHitTesting(SceneNode);
		FBaseTexture* LightMap = nullptr;
		// Without a lit view, a section that takes light and a valid page, LightMap stays null and
		// the section is drawn without one.
		if (bLit && !bUnlit && Section->LightMapTexture >= 0 &&
		    Section->LightMapTexture < Model->LightMapTextures.Num())
		{
			// With compressed light maps the page's precomputed texels
			// stand in for it while they are of its revision.
			FLightMapTexture& Page = Model->LightMapTextures(Section->LightMapTexture);
			URenderDevice* RenDev = SceneNode->Viewport ? SceneNode->Viewport->RenDev : nullptr;
			LightMap = &Page;
			if (RenDev && RenDev->UseCompressedLightmaps && Page.Revision == Page.StaticTexture.Revision &&
			    appIsUsableStaticLightMap(Page.StaticTexture))
				LightMap = &Page.StaticTexture;
		}
		// Hit testing needs a draw call for each node, so that each can carry its own hit record.
		UBOOL bOneByOne = bHits;
		UBOOL bZoneView = 0;
		if (SceneNode->Viewport && SceneNode->Viewport->IsWire())
		{
			appSharedTempObject(BspWireframeShader, TEXT("BspWireframeShader"));
			BspWireframeShader->Wireframe = 1;
			RI->SetMaterial(BspWireframeShader, nullptr, nullptr, nullptr);
		}
		else if (Mode >= 2 && Mode <= 4)
		{
			appSharedTempObject(BspZoneShader, TEXT("BspZoneShader"));
			RI->EnableLighting(1, 0, 0, nullptr, 0, ZeroSphere);
			RI->SetMaterial(BspZoneShader, nullptr, nullptr, nullptr);
			bOneByOne = bZoneView = 1;
		}
		else
		{
			RI->EnableLighting(0, 0, 1, LightMap, Mode == 7, ZeroSphere);
			RI->SetMaterial(Cast<UMaterial>(Section->Material), nullptr, nullptr, nullptr);
		}
		FVertexStream* Streams[1] = {&Section->Stream};
		RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
		FBspIndexBuffer Indices(this);
		// Kept as a statement of its own ahead of the draws, because they read the index range
		// that filling the buffer works out.
		const INT FirstIndex = RI->SetDynamicIndexBuffer(&Indices, 0);
		if (Section->PolyFlags & PF_TwoSided)
			RI->SetCullMode(CM_None);
		if (!bOneByOne)
			RI->DrawPrimitive(PT_TriangleList, FirstIndex, NumTriangles, Indices.MinIndex, Indices.MaxIndex);
		else
		{
			INT Offset = 0;
			for (INT i = 0; i < NumNodes; i++)
			{
				const INT iNode = Nodes[i];
				const FBspNode& Node = Model->Nodes(iNode);
				if (bZoneView)
				{
					FVector C(1, 1, 1);
					// Turns a number into a repeatable colour: 2 gives 134, 182 and 142 out of
					// 256, or about 0.52, 0.71 and 0.55. Equal numbers look the same in each
					// frame.
					auto Shade = [](INT V)
					{ return FVector(FLOAT((V * 67) % 256) / 256.f, FLOAT((V * 1371) % 256) / 256.f,
					                 FLOAT((V * 1991) % 256) / 256.f); };
					if (Mode == 3)
						C = Shade(Section->Material ? INT(Section->Material->GetIndex()) : 0);
					else if (Mode == 2 && Model->NumZones > 0)
					{
						const FBspSurf* Surf =
						    Model->Surfs.IsValidIndex(Node.SurfaceIndex) ? &Model->Surfs(Node.SurfaceIndex) : nullptr;
						const FLOAT Side = Surf ? Surf->Plane.PlaneDot(SceneNode->ViewLocation) : 0.f;
						// The node borders two zones, and the one on the viewer's side of the
						// surface plane is shown. Without a surface Side is 0 and Zones[1] is
						// taken; zone 0 leaves the colour white.
						const INT Zone = Side >= 0.f ? Node.Zones[1] : Node.Zones[0];
						if (Zone)
							C = Shade(Zone);
						// Varies the brightness between 0.5 and 0.9375 so that nodes of one zone
						// can be told apart: node 11 gets 3 / 16 + 0.5 = 0.6875.
						C *= FLOAT(iNode % 8) / 16.f + 0.5f;
					}
					RI->SetAmbientLight(FColor(ColorByte(C.X), ColorByte(C.Y), ColorByte(C.Z), 0));
				}
				HBspSurf Hit(Node.SurfaceIndex);
				if (bHits)
					SceneNode->Viewport->PushHit(reinterpret_cast<BYTE*>(&Hit), sizeof(Hit));
				RI->DrawPrimitive(PT_TriangleList, FirstIndex + Offset, Node.NumVertices - 2, Indices.MinIndex,
				                  Indices.MaxIndex);
				if (bHits)
					SceneNode->Viewport->PopHit(0);
				// Steps over exactly the indices GetContents wrote for this node, so both must
				// walk Nodes in the same order. AddNode admits no node under three vertices, so
				// the step is at least 3.
				Offset += 3 * Node.NumVertices - 6;
			}
		}
		if (!bHits)
		{
			// Has to run before PopState: the light pass sets neither a transform nor a cull mode
			// and takes both from this state.
			if (bLit && !bUnlit)
				for (TSceneLink<FBspLightDrawList*>* L = LightLists; L; L = L->Next)
					L->Element->Render(SceneNode, RI);
			APlayerController* Viewer = SceneNode->Viewport ? SceneNode->Viewport->Actor : nullptr;
			if ((Section->PolyFlags & 0x2000000) && Viewer && (appPlayerViewFacts(Viewer).ShowFlags & 0x20000))
			{
				UFinalBlend* Blend = Selection.Get(TEXT("BspSelectionFinalBlend"));
				Blend->FrameBufferBlending = 6;
				Blend->ZWrite = 0;
				RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
				RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
				// Reuses the section's stream and indices, relying on each light list's PushState
				// and PopState pair to have put them back.
				RI->DrawPrimitive(PT_TriangleList, FirstIndex, NumTriangles, Indices.MinIndex, Indices.MaxIndex);
			}
		}
		RI->PopState();
	}
	CountStat(GEngineStats.STATS_BSP_Sections, 1);
	CountStat(GEngineStats.STATS_BSP_Nodes, NumNodes);
	CountStat(GEngineStats.STATS_BSP_Triangles, NumTriangles);
	unguard;
}

/*-----------------------------------------------------------------------------
    The light pass.
-----------------------------------------------------------------------------*/

FBspAttenuationTexture::FBspAttenuationTexture(UBOOL bInQuadratic)
    : CacheId(MakeCacheID(CID_Texture)), Size(64), bQuadratic(bInQuadratic)
{
}

void FBspAttenuationTexture::GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL /*Flag*/)
{
	check(DestFormat == 5);
	check(DestStride == Size * 4);
	check(MipIndex == 0);
	const FLOAT C = FLOAT(Size - 1) / 2.f;
	// With Size 64 the centre is 31.5 and the radius 30.5. The outermost texels are at least 31.5
	// from the centre, so the border stays black and the light ends inside the texture.
	const FLOAT Rt = FLOAT(Size - 2) - C;
	BYTE* Out = static_cast<BYTE*>(Dest);
	for (INT y = 0; y < Size; y++)
		for (INT x = 0; x < Size; x++, Out += 4)
		{
			const FLOAT DX = FLOAT(x) - C, DY = FLOAT(y) - C;
			const FLOAT R2 = DX * DX + DY * DY;
			Out[0] = Out[1] = Out[2] = Out[3] = 0;
			if (!bQuadratic)
			{
				const FLOAT R = std::sqrt(R2);
				if (R >= Rt)
					continue;
				// Halfway out T is 0.5, which gives a colour of 63 and an alpha of 127: the colour
				// channels carry half the strength of alpha.
				const FLOAT T = R / Rt;
				Out[0] = Out[1] = Out[2] = ColorByte((1.f - T) / 2.f);
				Out[3] = ColorByte(1.f - T);
			}
			else
			{
				if (R2 >= Rt * Rt)
					continue;
				// Here the four channels share one value, 127 halfway out and 0 from the radius
				// on.
				Out[0] = Out[1] = Out[2] = Out[3] = ColorByte(1.f - std::sqrt(R2 / (Rt * Rt)));
			}
		}
}

FBspLightVertexStream::FBspLightVertexStream(FBspLightDrawList* InList)
    : CacheId(MakeCacheID(CID_VertexStream)), List(InList), Light(InList->Light)
{
}

INT FBspLightVertexStream::GetComponents(FVertexComponent* Components)
{
	// Position 12 bytes, colour 4 and two coordinate pairs of 8 each make 32. Put in GetStreamData
	// writes this layout by hand, so the two must change together.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0 + 1);
	return 4;
}

void FBspLightVertexStream::GetStreamData(void* Dest)
{
	BYTE* Out = static_cast<BYTE*>(Dest);
	FBspSection* Section = SectionOf(*List);
	if (!Section)
		return;
	const FVector L = Light->Position;
	const FLOAT R = Light->Radius;
	const INT Effect = Light->Actor ? Light->Actor->LightEffect : 0;
	for (INT i = 0; i < List->NumNodes; i++)
	{
		const FBspNode& Node = List->Model->Nodes(List->Nodes[i]);
		const FVector N(Node.Plane);
		const FLOAT D = (N | L) - Node.Plane.W;
		// The square of the radius of the circle in which the light's sphere cuts the node's
		// plane. A radius of 5 at a distance of 3 gives 16, hence a circle of radius 4.
		const FLOAT Cut = R * R - D * D;
		// No real circle (or none at all): the fall-off coordinates are
		// the texture's middle, where the colour is black anyway.
		const FLOAT Rc = Cut > 0.f && std::isfinite(Cut) ? std::sqrt(Cut) : 0.f;
		FLOAT B = 0.f;
		if (R > 0.f)
		{
			// Dims the whole node by the light's distance from its plane. With radius 5 and
			// distance 3, effect 21 gives the root of 0.64, or 0.8, and the others the root of
			// 0.4, about 0.63. Past the radius the radicand is negative and B stays 0.
			const FLOAT Radicand = Effect == 21 ? 1.f - D * D / (R * R) : 1.f - std::fabs(D) / R;
			B = Radicand > 0.f ? std::sqrt(Radicand) : 0.f;
		}
		BYTE Color[4];
		const FColor Lit = appDeviceOrderColor(
		    FColor(ColorByte(Light->Color.X * B), ColorByte(Light->Color.Y * B), ColorByte(Light->Color.Z * B), 255));
		appMemcpy(Color, &Lit, sizeof(Color));
		FVector A1, A2;
		N.FindBestAxisVectors(A1, A2);
		const INT F = Node.SectionVertexIndex;
		auto Put = [&](INT Index)
		{
			// An index outside the stream falls back to the first vertex instead of being skipped,
			// so the number of vertices written still matches NumTriangles.
			const FBspVertex& V = Section->Stream.Vertices.IsValidIndex(Index) ? Section->Stream.Vertices(Index)
			                                                                   : Section->Stream.Vertices(0);
			FLOAT U1 = 0.5f, V1 = 0.5f;
			if (Rc > 0.f)
			{
				// Maps the circle onto the texture: the point nearest the light gets 0.5, and the
				// rim gets 0 or 1. With a circle of radius 4, a vertex 8 units along A1 gets 1.5
				// and lies off the texture.
				U1 = ((V.Position - L) | A1) / Rc * 0.5f + 0.5f;
				V1 = ((V.Position - L) | A2) / Rc * 0.5f + 0.5f;
			}
			const FLOAT Coords[4] = {V.U, V.V, U1, V1};
			appMemcpy(Out, &V.Position, 12);
			appMemcpy(Out + 12, Color, 4);
			appMemcpy(Out + 16, Coords, 16);
			Out += 32;
		};
		for (INT j = 2; j < Node.NumVertices; j++)
		{
			// The same corner order as GetContents, so these triangles coincide with those of the
			// base draw and face the same way. Corners are repeated because the draw uses no index
			// buffer.
			Put(F);
			Put(F + j);
			Put(F + j - 1);
		}
	}
}

void FBspLightDrawList::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(FBspLightDrawList::Render);
	static FBspLinearLightAttenuationTexture LinearAttenuationTexture;
	static FBspQuadraticLightAttenuationTexture QuadraticAttenuationTexture;
	static UFinalBlend* DynamicLightFinalBlend = nullptr;
	static UCombiner* OpacityCombiner = nullptr;
	static FRenderSolidMaterial White;
	FStatTimer Timer(GEngineStats.STATS_BSP_DynamicLighting);
	FBspSection* Section = SectionOf(*this);
	// -1 stands for no light or no actor. It fails the effect test below, which therefore ends
	// before Light->Radius is read through a null pointer.
	const INT Effect = Light && Light->Actor ? Light->Actor->LightEffect : -1;
	// A light of no radius lights nothing.
	if (NumTriangles >= 1 && Section && (Effect == 0 || Effect == 13 || Effect == 21) && Light->Radius > 0.f)
	{
		RI->PushState();
		appSharedTempObject(DynamicLightFinalBlend, TEXT("DynamicLightFinalBlend"));
		UFinalBlend* Blend = DynamicLightFinalBlend;
		// The blend object is shared by all light lists, so these fields are reset on each call.
		// Otherwise the alpha test of a masked section would carry over to the next one.
		Blend->ZWrite = 0;
		Blend->AlphaTest = 0;
		Blend->AlphaRef = 0;
		if (ViewRendMap(SceneNode) == 7)
		{
			// This view mode puts plain white in place of the section's material, so what shows is
			// the light by itself.
			Blend->FrameBufferBlending = 4;
			Blend->Material = White.GetProxy(TEXT("WhiteTextureMaterial"));
		}
		else
		{
			UMaterial* M = Cast<UMaterial>(Section->Material);
			UMaterial* Diffuse = M;
			UMaterial* Opacity = nullptr;
			BYTE Mode = 4;
			if (UShader* S = Cast<UShader>(M))
			{
				// Takes the first of the three that is set, so a shader with no diffuse still has
				// something for the light to act on.
				Diffuse = S->Diffuse ? S->Diffuse : S->SelfIllumination ? S->SelfIllumination : S->Specular;
				if (S->Opacity)
					Mode = 6, Opacity = S->Opacity;
				// Comes after the opacity test because it overrides the mode chosen there. Opacity
				// stays set, so the combiner below may still be used.
				if (S->OutputBlending == 1)
					Mode = 4;
			}
			else if (UTexture* T = Cast<UTexture>(M))
			{
				// A texture is its own opacity here, so Opacity equals Diffuse and no combiner is
				// needed.
				if (T->bAlphaTexture)
					Mode = 6, Opacity = T;
				else if (T->bMasked)
					Blend->AlphaTest = 1, Blend->AlphaRef = 127, Opacity = T;
			}
			else if (UFinalBlend* F = Cast<UFinalBlend>(M))
			{
				Diffuse = F->Material;
				if (F->FrameBufferBlending == 2)
					Mode = 6, Opacity = Diffuse;
				Blend->AlphaTest = F->AlphaTest;
				Blend->AlphaRef = F->AlphaRef;
			}
			else if (!M)
				Diffuse = UMaterial::GetDefaultMaterial();
			Blend->FrameBufferBlending = Mode;
			Blend->Material = Diffuse;
			// The combiner is needed when the mask comes from a different material than the
			// colour; otherwise Diffuse goes into the blend directly.
			if (Opacity && Opacity != Diffuse)
			{
				appSharedTempObject(OpacityCombiner, TEXT("OpacityCombiner"));
				OpacityCombiner->Material1 = Diffuse;
				OpacityCombiner->Mask = Opacity;
				OpacityCombiner->CombineOperation = 0;
				OpacityCombiner->AlphaOperation = 0;
				Blend->Material = OpacityCombiner;
			}
		}
		FBaseTexture* Falloff = Effect == 21 ? static_cast<FBaseTexture*>(&LinearAttenuationTexture)
		                                     : static_cast<FBaseTexture*>(&QuadraticAttenuationTexture);
		RI->EnableLighting(0, 1, 1, Falloff, 0, ZeroSphere);
		RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
		FBspLightVertexStream Stream(this);
		const INT FirstVertex = RI->SetDynamicStream(VS_FixedFunction, &Stream);
		// The stream already holds three full vertices for each triangle, so the index buffer is
		// cleared and the draw is given no index range.
		RI->SetIndexBuffer(nullptr, 0);
		RI->DrawPrimitive(PT_TriangleList, FirstVertex, NumTriangles, -1, -1);
		RI->PopState();
	}
	CountStat(GEngineStats.STATS_BSP_DynamicLights, 1);
	CountStat(GEngineStats.STATS_BSP_Nodes, NumNodes);
	CountStat(GEngineStats.STATS_BSP_Triangles, NumTriangles);
	unguard;
}

/*-----------------------------------------------------------------------------
    The stencil pass.
-----------------------------------------------------------------------------*/

void FBspStencilDrawList::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(FBspStencilDrawList::Render);
	static FRenderSolidMaterial Grey(FColor(128, 128, 128, 255));
	FStatTimer Timer(GEngineStats.STATS_Stencil_Render);
	FBspSection* Section = SectionOf(*this);
	if (NumTriangles > 0 && Section)
	{
		RI->PushState();
		UFinalBlend* Blend = Grey.Get(TEXT("StencilFinalBlend"));
		Blend->FrameBufferBlending = 0;
		Blend->ZWrite = 1;
		Blend->TwoSided = 1;
		RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
		RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
		// A scene node with a mask of its own is tested on those bits. Without one, the test
		// covers the bits outside this list's StencilMask. In both cases StencilMask is passed
		// last.
		const DWORD K = DWORD(SceneNode->StencilMask);
		if (K)
			RI->SetStencilOp(CF_NotEqual, K, K, SO_Keep, SO_Keep, SO_Replace, StencilMask);
		else
		{
			DWORD M = ~StencilMask;
			// With StencilMask 0x10, M is 0xFFFFFFEF; this view mode also leaves out the low four
			// bits, making it 0xFFFFFFE0.
			if (ViewRendMap(SceneNode) == 8)
				M &= ~0xFu;
			RI->SetStencilOp(CF_Equal, M, M, SO_Keep, SO_Keep, SO_Replace, StencilMask);
		}
		FVertexStream* Streams[1] = {&Section->Stream};
		// No transform is set in this pass, unlike in RenderDepthOnly, so LocalToWorld must
		// already suit the section's vertices when it is called.
		RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
		FBspIndexBuffer Indices(this);
		const INT FirstIndex = RI->SetDynamicIndexBuffer(&Indices, 0);
		RI->DrawPrimitive(PT_TriangleList, FirstIndex, NumTriangles, Indices.MinIndex, Indices.MaxIndex);
		RI->PopState();
	}
	CountStat(GEngineStats.STATS_Stencil_Nodes, NumNodes);
	CountStat(GEngineStats.STATS_Stencil_Triangles, NumTriangles);
	unguard;
}

void FBspStencilDrawList::RenderDepthOnly(FLevelSceneNode* /*SceneNode*/, FRenderInterface* RI)
{
	guard(FBspStencilDrawList::RenderDepthOnly);
	static FRenderSolidMaterial Black(FColor(0, 0, 0, 255));
	FBspSection* Section = SectionOf(*this);
	// Returns before PushState, so an empty list leaves the state stack balanced.
	if (NumTriangles <= 0 || !Section)
		return;
	RI->PushState();
	UFinalBlend* Blend = Black.Get(TEXT("DepthOnlyFinalBlend"));
	Blend->FrameBufferBlending = 7;
	// Depth is both tested and written, so surfaces hidden behind nearer ones leave the buffer
	// unchanged. Unlike the stencil pass, this one draws front faces alone.
	Blend->ZWrite = 1;
	Blend->ZTest = 1;
	Blend->TwoSided = 0;
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	RI->EnableLighting(0, 0, 0, nullptr, 0, ZeroSphere);
	RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
	FVertexStream* Streams[1] = {&Section->Stream};
	RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
	FBspIndexBuffer Indices(this);
	const INT FirstIndex = RI->SetDynamicIndexBuffer(&Indices, 0);
	RI->DrawPrimitive(PT_TriangleList, FirstIndex, NumTriangles, Indices.MinIndex, Indices.MaxIndex);
	RI->PopState();
	unguard;
}
