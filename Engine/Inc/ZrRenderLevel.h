// Drawing a level view: the BSP node lists (each visible section's nodes,
// the nodes a dynamic light touches, the nodes that write a child view's
// stencil bit), the record one RenderLevel call fills while it walks the
// BSP from the eye, and the pass that draws it. Everything a call makes
// lives in GSceneMem under the call's mark.
#pragma once

#include "Core.h"
#include "ZrHitProxy.h"
#include "ZrRenderDevice.h"
#include "ZrSceneVisibility.h"

class UModel;
class ULevel;
class UClient;
class FLevelSceneNode;
class FPoly;
struct FDynamicActor;
struct FDynamicLight;
struct FProjectorRenderInfo;
struct FStaticMeshBatchList;
class AActor;
class APlayerController;
class UTexture;
class UFinalBlend;

// A link of a list in scene memory; a push goes to the head.
template <typename T> struct TSceneLink
{
	T Element;
	TSceneLink* Next;
};
// Pushes Element at the head of List (the link from GSceneMem).
template <typename T> void appScenePush(TSceneLink<T>*& List, const T& Element);

// The lists of lights and projectors handed to the renderers of actors: a
// link in GSceneMem, newest first.
template <class T> class TList
{
public:
	T Element;
	TList* Next;
};
// Pushes Element at the head of List (the link from GSceneMem).
template <typename T> void appListPush(TList<T>*& List, const T& Element);

/*-----------------------------------------------------------------------------
    BSP node lists.
-----------------------------------------------------------------------------*/

// The nodes of one section, in the order added; room for the section's
// node count.
struct FBspNodeList
{
	UModel* Model = nullptr;
	INT iSection = -1;
	INT NumNodes = 0;
	INT NumTriangles = 0;
	INT* Nodes = nullptr;

	// Appends a node with render data (nothing for one without).
	void AddNode(INT iNode);
	// Sets the list up for a section of Model with its Nodes in GSceneMem.
	void Init(UModel* InModel, INT InSection);
};

// The nodes of a section one dynamic light touches, drawn additively over
// the section with the light's fall-off.
struct FBspLightDrawList : public FBspNodeList
{
	FDynamicLight* Light = nullptr;
	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI);
};

// Nodes drawn while writing the stencil bits of a child view.
struct FBspStencilDrawList : public FBspNodeList
{
	DWORD StencilMask = 0;
	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI);
	// The nodes into the depth buffer alone (the colour stays): what a
	// device without stencil does with a child view's portal surfaces.
	void RenderDepthOnly(FLevelSceneNode* SceneNode, FRenderInterface* RI);
};

// A visible section's nodes with the lights that touch them.
struct FBspDrawList : public FBspNodeList
{
	TSceneLink<FBspLightDrawList*>* LightLists = nullptr;

	// A visible node with the dynamic lights and projectors found for it.
	void AddNode(INT iNode, FDynamicLight** Lights, INT NumLights, FProjectorRenderInfo** Projectors, INT NumProjectors,
	             FLevelSceneNode* SceneNode);
	// The projector part of AddNode: the node's static records (lapsed ones
	// released, the rest batched) and the moving projectors clipped to it.
	void AddNodeProjectors(INT iNode, FProjectorRenderInfo** Projectors, INT NumProjectors, FLevelSceneNode* SceneNode);
	// Draws the nodes in one call (one by one while hit testing and in the
	// zone and polygon views), then the light lists.
	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI);
};

// The triangles of a node list: a fan around each node's first vertex.
class FBspIndexBuffer : public FIndexBuffer
{
public:
	FBspNodeList* NodeList;
	QWORD CacheId;
	_WORD MinIndex;
	_WORD MaxIndex;

	explicit FBspIndexBuffer(FBspNodeList* InList);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return NodeList->NumTriangles * 6; }
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

// The hit proxy of a BSP surface.
class HBspSurf : public HHitProxy
{
public:
	INT iSurf;
	explicit HBspSurf(INT InSurf) : iSurf(InSurf) {}
	const TCHAR* GetName() const override { return TEXT("HBspSurf"); }
	UBOOL IsA(const TCHAR* Name) const override
	{
		return appStricmp(Name, TEXT("HBspSurf")) == 0 || HHitProxy::IsA(Name);
	}
};

// The unindexed triangles of a light list: position, the light's colour,
// the material's coordinates and the fall-off coordinates (32 bytes).
class FBspLightVertexStream : public FVertexStream
{
public:
	QWORD CacheId;
	FBspLightDrawList* List;
	FDynamicLight* Light;

	explicit FBspLightVertexStream(FBspLightDrawList* InList);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return 32; }
	INT GetSize() override { return List->NumTriangles * 96; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT) override { *Dest = nullptr; }
};

// The light pass's 64 x 64 fall-off textures: linear (rgb half, alpha the
// fall-off) and quadratic.
class FBspAttenuationTexture : public FTexture
{
public:
	QWORD CacheId;
	INT Size;
	UBOOL bQuadratic;

	explicit FBspAttenuationTexture(UBOOL bInQuadratic);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetWidth() override { return Size; }
	INT GetHeight() override { return Size; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override { return 5; }
	INT GetUClamp() override { return 1; }
	INT GetVClamp() override { return 1; }
	void* GetRawTextureData(INT) override { return nullptr; }
	void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL Flag) override;
	void UnloadRawTextureData(INT) override {}
	UObject* GetUTexture() override { return nullptr; }
};
class FBspLinearLightAttenuationTexture : public FBspAttenuationTexture
{
public:
	FBspLinearLightAttenuationTexture() : FBspAttenuationTexture(0) {}
};
class FBspQuadraticLightAttenuationTexture : public FBspAttenuationTexture
{
public:
	FBspQuadraticLightAttenuationTexture() : FBspAttenuationTexture(1) {}
};

/*-----------------------------------------------------------------------------
    The record of one RenderLevel call.
-----------------------------------------------------------------------------*/

enum
{
	MAX_VIEW_LIGHTS = 256,
	MAX_VIEW_PROJECTORS = 256,
	MAX_VIEW_ZONES = 64,
};

// A translucent node or actor of the back-to-front list.
struct FSortedItem
{
	UBOOL bIsNode;
	INT iNode;
	FDynamicLight** Lights;
	INT NumLights;
	FProjectorRenderInfo** Projectors;
	INT NumProjectors;
	FDynamicActor* Actor;
	FSortedItem* Next;
};

struct FRenderState
{
	FLevelSceneNode* SceneNode = nullptr;
	FRenderInterface* RenderInterface = nullptr;
	ULevel* Level = nullptr;
	UModel* Model = nullptr;
	UClient* Client = nullptr;
	TSceneLink<FDynamicActor*>** LeafActors = nullptr;
	TSceneLink<FDynamicActor*>* OutsideActors = nullptr;
	FZoneInfo ZoneInfos[MAX_VIEW_ZONES];
	TSceneLink<INT>* ActiveZones = nullptr;
	QWORD ActiveZoneMask = 0;
	BYTE* SurfaceDone = nullptr;
	TSceneLink<FLevelSceneNode*>* ChildSceneNodes = nullptr;
	FDynamicLight*** LeafLights = nullptr;
	FProjectorRenderInfo*** LeafProjectors = nullptr;
	TSceneLink<FDynamicActor*>* VisibleActors = nullptr;
	FSortedItem* SortedItems = nullptr;
	FBspDrawList** SectionDrawLists = nullptr;
	TSceneLink<INT>* UsedSections = nullptr;
	TSceneLink<FBspStencilDrawList*>* StencilDrawLists = nullptr;
	DWORD SkyStencilMask = 0;
	// This call's dynamic lights and projectors (the root's, copied).
	FDynamicLight* DynamicLights[MAX_VIEW_LIGHTS];
	INT NumDynamicLights = 0;
	FProjectorRenderInfo* DynamicProjectors[MAX_VIEW_PROJECTORS];
	INT NumDynamicProjectors = 0;
	// The viewport's show flags and precache stage for this call.
	DWORD ShowFlags = 0;
	INT PrecacheStage = 0;
	// Whether child views keep to their stencil bits; without, the sky
	// backdrops a sky view shows through are drawn into the depth only.
	UBOOL bStencil = 0;
	TSceneLink<FBspStencilDrawList*>* DepthOnlyDrawLists = nullptr;
	// Anti-portals of OutsideActors that occlude (not drawn as actors).
	TSceneLink<FDynamicActor*>* ActiveAntiPortals = nullptr;
	// The frame's visible batched static-mesh sections.
	FStaticMeshBatchList* StaticMeshBatchList = nullptr;
};

// The root call's record and gathered lights and projectors while it runs.
extern FRenderState* RootRenderState;
extern FDynamicLight** RootDynamicLights;
extern INT RootNumDynamicLights;
extern FProjectorRenderInfo** RootDynamicProjectors;
extern INT RootNumDynamicProjectors;
// Increased once per RenderLevel call; a proxy of this tag was handled.
extern INT CurrentVisibilityTag;
// The tangent of half the clamped field of view.
extern FLOAT CullDistanceFOVBias;

// Whether the viewer's render mode gathers lights (5, 7, 8, 30, and 16
// with a render option).
UBOOL appGathersLights(APlayerController* Viewer, INT Mode);

// Draws one level view (FLevelSceneNode::Render calls it).
void RenderLevel(FLevelSceneNode* SceneNode, FRenderInterface* RI);

// The visibility traversal's pieces (ZrRenderVisibility.cpp).
// Fills the view volumes of the view zone (all zones while precaching).
void SetupVisibility(FRenderState* State);
// The anti-portals of OutsideActors, the BSP walk and OutsideActors'
// visible proxies.
void TraverseVisibility(FRenderState* State);
void BuildAntiPortals(FRenderState* State, INT Zone);
FConvexVolume* ExtrudeAntiPortal(FVector ViewLocation, FDynamicActor* Proxy);
FConvexVolume* ExtrudePolygon(FRenderState* State, const FPoly& Poly, INT bFogPlane);
// Squared distance from Point to the proxy's bounding box (0 inside).
FLOAT BoxDistanceSqr(FDynamicActor* Proxy, const FVector& Point);
// Whether a proxy is beyond its actor's cull distance.
UBOOL appCulledByDistance(FRenderState* State, FDynamicActor* Proxy);
// The tangent of half a field of view clamped to 10..85 degrees (one not
// finite counts as 85).
FLOAT appCullDistanceFOVBias(FLOAT FieldOfView);

/*-----------------------------------------------------------------------------
    Actors.
-----------------------------------------------------------------------------*/

// Gathers the lights that reach the proxy's actor through its leaves and
// draws it, or notes its batched sections.
void RenderActor(FRenderState* State, FDynamicActor* Proxy);

// The four corners of a camera-facing quad: position, colour, U V (24
// bytes a vertex); a fresh cache id each.
class FSpriteVertexStream : public FVertexStream
{
public:
	struct FSpriteVertex
	{
		FVector Position;
		DWORD Color;
		FLOAT U, V;
	};
	FSpriteVertex Vertices[4];
	QWORD CacheId;

	FSpriteVertexStream();
	// The quad Centre - A1 - A2 (0, 0), + A1 - A2 (1, 0), + A1 + A2 (1, 1),
	// - A1 + A2 (0, 1) in one colour.
	void SetQuad(const FVector& Centre, const FVector& A1, const FVector& A2, FColor Color);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return INT(sizeof(FSpriteVertex)); }
	INT GetSize() override { return INT(sizeof(Vertices)); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT FirstVertex) override;
};
static_assert(sizeof(FSpriteVertexStream::FSpriteVertex) == 24, "a sprite vertex is 24 bytes");

// The shared final blend a sprite of the texture draws with in the style.
UFinalBlend* appSpriteMaterial(UTexture* Texture, BYTE Style);
// A camera-facing square of the actor's texture, U size times the draw
// scales across.
void DrawSprite(AActor* Actor, FLevelSceneNode* SceneNode, FRenderInterface* RI);
