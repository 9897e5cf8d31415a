// The BSP model: the level's static world geometry and every brush's
// geometry, one tree of nodes with their surfaces, point and vector pools,
// collision hulls, leaves and zones.
//
// Loading checks the whole model before it is used (ValidateModel): every
// index is in range or -1 where allowed, each node is reached exactly once
// from node 0, hull runs end in time and are followed by their box, and zone
// numbers fit. A model that fails is a load error for its package. Every
// walk over the tree is iterative, bounded by the validated node count.
#pragma once

struct FProjectorRenderInfo;
struct FStaticProjectorInfo;

#include "Core.h"
#include "ZrBspRecords.h"
#include "ZrFPoly.h"
#include "ZrPrimitive.h"

class ABrush;
class UModel;
class URenderDevice;
class FRenderInterface;
class FLevelSceneNode;
struct FDynamicActor;

/*-----------------------------------------------------------------------------
    Versions, sizes and flags.
-----------------------------------------------------------------------------*/

enum
{
	VER_BSP_NODE_SPHERE = 70,
	VER_BSP_NODE_SECOND_SPHERE_LAST = 122,
	VER_BSP_SURF_PANS_LAST = 77,
	VER_BSP_SURF_PLANE = 87,
	VER_BSP_SURF_OLD_INDEX_LAST = 100,
	VER_BSP_NODE_SECTION = 101,
	VER_BSP_NODE_LIGHTMAP_INDEX = 108,
	VER_MODEL_SECTIONS = 105,
	VER_MODEL_LIGHTMAPS_KEPT = 107,
	VER_MODEL_LIGHTMAP_TEXTURES = 110,
	VER_LIGHTMAP_BITMAPS = 107,
	VER_LIGHTMAP_LEVEL = 110,

	// A hull run holds at most this many node references.
	MAX_HULL_REFS = 64,
	// The zone table always has this many entries.
	FBSPNODE_MAX_ZONES = 64,
	// A hull reference whose plane is used turned around.
	HULL_FLIP_BIT = 0x40000000,
	// The largest light map on a side.
	LIGHTMAP_MAX_SIZE = 256,
	// A render section holds at most this many vertices (16-bit indices).
	BSP_SECTION_MAX_VERTICES = 65534,

	ARCHIVE_MIN_SIZE_FBspNode = 16 + 8 + 1 + 7 + 3 + 8,
	ARCHIVE_MIN_SIZE_FBspSurf = 1 + 4 + 4 + 1 + 1,
	ARCHIVE_MIN_SIZE_FLightMap = 7 + 100,
	ARCHIVE_MIN_SIZE_FLightMapIndex = 4 + 12 + 2,
};

// Node flags.
enum EBspNodeFlags : BYTE
{
	NF_NonSolid = 0x01,
	NF_Transient = 0x20,
	NF_SphereFront = 0x40,
	NF_SphereBack = 0x80,
	// What loading keeps.
	NF_StoredMask = 0x1F,
	// What the solidity tests look at.
	NF_NotSolidMask = NF_NonSolid | NF_Transient,
};

/*-----------------------------------------------------------------------------
    Records.
-----------------------------------------------------------------------------*/

// A node of the tree.
struct FBspNode
{
	// A point P is in front when Plane.PlaneDot(P) >= 0.
	FPlane Plane;
	QWORD ZoneMask;
	INT VertexPoolIndex;
	INT SurfaceIndex;
	// [0] back child, [1] front child, [2] next coplanar node; -1 none.
	INT Children[3];
	FSphere SphereBound;
	INT CollisionBoundIndex;
	INT RenderBoundIndex;
	// Zone behind ([0]) and in front ([1]).
	BYTE Zones[2];
	BYTE NumVertices;
	BYTE NodeFlags;
	// Leaf behind and in front where that child is -1; -1 none.
	INT Leaves[2];
	INT SectionIndex;
	INT SectionVertexIndex;
	INT LightMapIndex;
	// Static projectors attached to the node, each holding one reference
	// of its projection; never stored in a package.
	TArray<FStaticProjectorInfo*> Projectors;

	FBspNode();
	friend FArchive& operator<<(FArchive& Ar, FBspNode& N);
};
ZR_DECLARE_RELOCATABLE(FBspNode)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FBspNode, ARCHIVE_MIN_SIZE_FBspNode)

// A surface: material, flags and texture mapping of a run of nodes.
struct FBspSurf
{
	// A UMaterial, or null.
	UObject* Material;
	DWORD PolyFlags;
	INT BasePointIndex;
	INT NormalIndex;
	INT TextureUIndex;
	INT TextureVIndex;
	INT BrushPolyIndex;
	// The owning brush (an ABrush), or null.
	UObject* Actor;
	// The nodes whose SurfaceIndex is this surface; rebuilt by PostLoad.
	TArray<INT> Nodes;
	FPlane Plane;
	FLOAT LightMapScale;

	FBspSurf();
	friend FArchive& operator<<(FArchive& Ar, FBspSurf& S);
};
ZR_DECLARE_RELOCATABLE(FBspSurf)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FBspSurf, ARCHIVE_MIN_SIZE_FBspSurf)

// One zone of the zone table.
struct FZoneProperties
{
	// The zone's info actor (an AZoneInfo), or null.
	UObject* ZoneActor;
	FLOAT LastRenderTime;
	QWORD Connectivity;
	QWORD Visibility;
};

// Polygon flags the renderer reads.
enum ERenderPolyFlags : DWORD
{
	PF_Invisible = 0x00000001,
	PF_FakeBackdrop = 0x00000080,
	PF_TwoSided = 0x00000100,
	PF_Portal = 0x04000000,
	PF_AntiPortal = 0x08000000,
	PF_Mirrored = 0x20000000,
	// The flags that split render sections.
	PF_SectionFlags = 0x02400100,
};

// A surface's light map, as the model stores it. To the render device a
// light map is a texture that only ever reaches it as a child of its page:
// no cache id of its own, one RGBA8 mip of SizeX x SizeY, clamped.
struct FLightMap : public FTexture
{
	// The level (a ULevel); stored from version 110.
	UObject* Level;
	INT TextureIndex;
	INT SurfaceIndex;
	INT ZoneIndex;
	INT OffsetX, OffsetY;
	INT SizeX, SizeY;
	INT Revision;
	FMatrix WorldToLightMap;
	FVector Origin;
	FVector XAxis, YAxis;
	TArray<FLightBitmap> Bitmaps;
	// Not stored.
	TArray<UObject*> DynamicLights;

	FLightMap();
	FLightMap(const FLightMap& Other) = default;
	FLightMap& operator=(const FLightMap& Other) = default;
	virtual ~FLightMap() = default;
	friend FArchive& operator<<(FArchive& Ar, FLightMap& L);

	// FTexture.
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return SizeX; }
	INT GetHeight() override { return SizeY; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override;
	INT GetUClamp() override { return 1; }
	INT GetVClamp() override { return 1; }
	UObject* GetUTexture() override { return nullptr; }
	void* GetRawTextureData(INT /*MipIndex*/) override { return nullptr; }
	// The texels: black until the lights are gathered into them.
	void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL Flag) override;
	void UnloadRawTextureData(INT /*MipIndex*/) override {}
};
ZR_DECLARE_RELOCATABLE(FLightMap)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FLightMap, ARCHIVE_MIN_SIZE_FLightMap)

// The light-map record of packages older than version 105; read only to be
// skipped.
struct FLightMapIndex
{
	friend FArchive& operator<<(FArchive& Ar, FLightMapIndex& L);
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FLightMapIndex, ARCHIVE_MIN_SIZE_FLightMapIndex)

// The answer of PointRegion (Zone, LeafIndex, ZoneNumber), declared with
// the actor classes that hold one.
struct FPointRegion;

/*-----------------------------------------------------------------------------
    UModel.
-----------------------------------------------------------------------------*/

class UModel : public UPrimitive
{
	DECLARE_CLASS(UModel, UPrimitive, 0, Engine)

public:
	UPolys* Polys;
	TTransArray<FBspNode> Nodes;
	TTransArray<FVert> Verts;
	TTransArray<FVector> Vectors;
	TTransArray<FVector> Points;
	TTransArray<FBspSurf> Surfs;
	TArray<FBox> Bounds;
	TArray<INT> LeafHulls;
	TArray<FLeaf> Leaves;
	// Light actors (AActor); a leaf's list is a run ended by null.
	TArray<UObject*> Lights;
	TArray<FBspSection> Sections;
	TArray<FLightMapTexture> LightMapTextures;
	TArray<FLightMap> LightMaps;
	// Transient list of light maps to rebuild; never stored.
	TArray<INT> DirtyLightMaps;
	UBOOL RootOutside;
	// Stored and loaded; nothing reads it.
	INT Linked;
	INT SharedSideCount;
	INT NumZones;
	FZoneProperties Zones[FBSPNODE_MAX_ZONES];

	UModel();

	// UObject.
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;
	void Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr) override;

	// UPrimitive.
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	              DWORD ExtraNodeFlags, DWORD TraceFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	INT UseCylinderCollision(const AActor* Owner) override;
	// The lighting build (Engine/Src/Render/): light maps for every lit
	// surface and zone, and one visibility bitmap per light reaching each;
	// ChangedOnly adds bitmaps only for lights whose settings changed.
	void Illuminate(AActor* Owner, INT ChangedOnly) override;
	// Light maps are kept as they are.
	void CompressLightmaps();
	FVector GetEncroachExtent(AActor* Owner) override;
	FVector GetEncroachCenter(AActor* Owner) override;

	// The checks with an explicit local-to-world matrix (null: the model's
	// own space), as the owner's LocalToWorld gives it. The primitive
	// interface above calls these.
	INT PointCheckMatrix(FCheckResult& Result, AActor* Owner, const FMatrix* LocalToWorld, FVector Location,
	                     FVector Extent, DWORD ExtraNodeFlags);
	INT LineCheckMatrix(FCheckResult& Result, AActor* Owner, const FMatrix* LocalToWorld, FVector End,
	                    FVector Start, FVector Extent, DWORD ExtraNodeFlags, DWORD TraceFlags,
	                    UBOOL bOwnerUnscaled = 0);

	// Maintenance.
	void EmptyModel(INT EmptySurfInfo, INT EmptyPolys);
	void BuildBound();
	// Moves Polys by -PrePivot then +Location, neither rotating nor
	// scaling: what transforming by an owning brush does with the brush's
	// pre-pivot and location.
	void TransformPolys(const FVector& PrePivot, const FVector& Location);
	// Records Polys for undo, then moves them by the owning brush's
	// pre-pivot and location (TransformPolys). The owner is required.
	void Transform(ABrush* Owner);
	void ShrinkModel();
	using UObject::Modify;
	void Modify(INT DoTransArrays = 0);
	FBspSurf& ModifySurf(INT Index, INT UpdateMaster);
	void ModifyAllSurfs(INT UpdateMaster);
	void ModifySelectedSurfs(INT UpdateMaster);
	INT PotentiallyVisible(INT, INT) { return 1; }
	TArray<INT> BoxLeaves(FBox Box);

	// Queries.
	INT FastLineCheck(FVector End, FVector Start);
	FPointRegion PointRegion(UObject* Zone, FVector Location) const;
	FLOAT FindNearestVertex(const FVector& SourcePoint, FVector& DestPoint, FLOAT MinRadius, INT& pVertex) const;
	void PrecomputeSphereFilter(const FPlane& Sphere);
	INT ConvexVolumeMultiCheck(FBox& Box, FPlane* Planes, INT NumPlanes, FVector Normal, TArray<INT>& Result);
	// Projects a projection onto node iNode: drops the node's lapsed static
	// projections, then clips the node's polygon against Frustum (six
	// planes, or none) and keeps what remains (ZrModelProjectors.cpp).
	void AttachProjector(INT iNode, FProjectorRenderInfo* RenderInfo, FPlane* Frustum);
	// Releases every static projection of every node.
	void ReleaseProjectors();

	// Checks the model's structure; false with the first fault in Error.
	UBOOL ValidateModel(FString& Error) const;
	// The light maps' part of it: sizes of 1..256 inside their 512 x 512
	// page, surfaces, zones and pages in range, bitmaps whose rows hold
	// their width and whose rectangles lie in their map, pages listing
	// existing maps.
	UBOOL ValidateLightMaps(FString& Error) const;
	// After loading: precomputed page texels that could never stand in for
	// their page (appIsUsableStaticLightMap) are dropped, with one warning.
	void DropUnusableStaticLightMaps();

	// Render data: one section per material, section flags and light-map
	// page, of at most 65534 vertices, holding whole nodes' polygons.
	void BuildRenderData();
	// Drops the sections (the device, when given, forgets their streams)
	// and every node's place in them.
	void ClearRenderData(URenderDevice* RenDev);
	// Draws a brush's model as coloured lines, with markers on its
	// vertices when it is selected (Engine/Src/Render/).
	void Render(FDynamicActor* Owner, FLevelSceneNode* SceneNode, FRenderInterface* RI);
};

// The model's data, written natively by Serialize (so never saved as
// properties); script sees the plain arrays.
#define ZR_UMODEL_MEMBERS(M)                                                                                           \
	M(OBJECT, UPolys*, Polys, 1, DWORD(CPF_Native) | CPF_Transient, "Polys")                                           \
	M(NATIVE, TTransArray<FBspNode>, Nodes, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, TTransArray<FVert>, Verts, 1, DWORD(CPF_Native) | CPF_Transient, "")                                     \
	M(NATIVE, TTransArray<FVector>, Vectors, 1, DWORD(CPF_Native) | CPF_Transient, "")                                 \
	M(NATIVE, TTransArray<FVector>, Points, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, TTransArray<FBspSurf>, Surfs, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(ARRAY, TArray<FBox>, Bounds, 1, DWORD(CPF_Native) | CPF_Transient, "struct:Box")                                 \
	M(ARRAY, TArray<INT>, LeafHulls, 1, DWORD(CPF_Native) | CPF_Transient, "int")                                      \
	M(NATIVE, TArray<FLeaf>, Leaves, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	M(ARRAY, TArray<UObject*>, Lights, 1, DWORD(CPF_Native) | CPF_Transient, "object:Actor")                           \
	M(NATIVE, TArray<FBspSection>, Sections, 1, DWORD(CPF_Native) | CPF_Transient, "")                                 \
	M(NATIVE, TArray<FLightMapTexture>, LightMapTextures, 1, DWORD(CPF_Native) | CPF_Transient, "")                    \
	M(NATIVE, TArray<FLightMap>, LightMaps, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(ARRAY, TArray<INT>, DirtyLightMaps, 1, DWORD(CPF_Native) | CPF_Transient, "int")                                 \
	M(INT, UBOOL, RootOutside, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(INT, INT, Linked, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                      \
	M(INT, INT, SharedSideCount, 1, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(INT, INT, NumZones, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                    \
	M(NATIVE, FZoneProperties, Zones, FBSPNODE_MAX_ZONES, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UModel, ZR_UMODEL_MEMBERS, ZR_NO_EVENTS)

// The node stack shared by the tree walks that use it (BoxLeaves).
extern TArray<INT> GNodeCache;
