// Heightmap terrain: the terrain actor with its layer slots, decoration
// layers and derived data, its sectors and its collision primitive.
//
// A terrain's shape is a 16-bit heightmap texture scaled into the world;
// the actor's location is the heightmap's centre at height 32767. The
// derived data (world vertices, face normals, sectors with their vertex
// ranges and pass lists, layer weights, dominant materials) is computed on
// first use after loading (CheckComputeDataOnLoad) and rebuilt by region
// after edits (Update). Terrain has no tick; the level asks it for line and
// point hits through its zone's terrain list.
//
// Saved counts are checked when loaded (ValidateLoadedData): a terrain whose
// map size, vertex, normal or sector counts disagree, or whose scale is not
// finite and non-zero, is refused: it collides with nothing and draws
// nothing, with one warning.
#pragma once

#include "Core.h"
#include "ZrActor.h"
#include "ZrPrimitive.h"
#include "ZrTerrainRecords.h"
#include "ZrActorRecords.h"

class UTexture;
class UMaterial;
class UStaticMesh;
class UTerrainSector;
class UTerrainPrimitive;
class FRenderInterface;
class FLevelSceneNode;
class AProjector;
struct FProjectorRenderInfo;
struct FDynamicLight;
class FVisibilityInterface;

typedef TNoInit<FCoords> FCoordsNoInit;

enum
{
	// Layer slots of a terrain.
	TERRAIN_MAX_LAYERS = 32,
	// Largest side of a heightmap a loaded terrain accepts.
	TERRAIN_MAX_MAP_SIZE = 1024,
	// Sector sizes (quads per side) in use.
	TERRAIN_MIN_SECTOR_SIZE = 2,
	TERRAIN_MAX_SECTOR_SIZE = 64,
	// Vertices a shared vertex stream holds at most.
	TERRAIN_MAX_STREAM_VERTICES = 65534,
	// Decoration placement limits: tries a quad, decorations a layer and
	// sector.
	TERRAIN_MAX_TRIES_PER_QUAD = 64,
	TERRAIN_MAX_DECORATIONS = 65536,
	// Decoration layers a terrain places and draws; later ones are left out.
	TERRAIN_MAX_DECO_LAYERS = 16,
	// Tries one layer makes over the whole terrain (its quads times its
	// tries a quad); a layer that asks for more makes fewer tries a quad.
	TERRAIN_MAX_DECO_TRIES = 1 << 22,
	// Decorations a terrain holds over all its layers: each sector's fixed
	// share is this over the sector count, taken by its layers in order.
	TERRAIN_MAX_TERRAIN_DECORATIONS = 1 << 18,
	// Package versions of the terrain's stored form.
	VER_TERRAIN_LEGACY_HEIGHTS = 75,
	VER_TERRAIN_OBSOLETE_RECORDS_LAST = 81,
	VER_TERRAIN_OBSOLETE_PLANES = 82,
	VER_TERRAIN_NATIVE_VISIBILITY_FIRST = 86,
	VER_TERRAIN_NATIVE_VISIBILITY_LAST = 87,
	VER_TERRAIN_DECO_LIGHTING = 114,
	VER_TERRAIN_DECO_HEADING = 118,
	VER_TERRAIN_VERTEX_COLORS = 117,
	VER_SECTOR_OLD_BOUNDS = 93,
	VER_SECTOR_OLD_SPHERE3 = 61,
	VER_SECTOR_OLD_REFERENCE = 88,
	VER_SECTOR_POINT_BOX = 116,
};

// ETerrainRenderMethod (RM_WeightMap, RM_CombinedWeightMap, RM_AlphaMap) is
// declared with the terrain material (ZrShader.h).

/*-----------------------------------------------------------------------------
    Layer slots and decoration layers.
-----------------------------------------------------------------------------*/

// LayerUserValue1, LayerUserValue2: script-side layer values no native code
// reads, kept for the layout.
#define ZR_FTERRAINLAYER_MEMBERS(M)                                                                                    \
	M(OBJECT, UMaterial*, Material, 1, CPF_Edit, "Material")                                                           \
	M(OBJECT, UTexture*, AlphaMap, 1, CPF_Edit, "Texture")                                                             \
	M(FLOAT, FLOAT, TexScaleU, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, TexScaleV, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, TexPanU, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, TexPanV, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, ProjectionPlane, 1, CPF_Edit, "")                                                                    \
	M(FLOAT, FLOAT, TexRotation, 1, CPF_Edit, "")                                                                      \
	M(STRUCT, FRotatorNoInit, ProjectionRotation, 1, CPF_Edit, "Rotator")                                              \
	M(STRUCT, FMatrixNoInit, TextureMatrix, 1, CPF_Transient, "Matrix")                                                \
	M(FLOAT, FLOAT, LayerUserValue1, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, LayerUserValue2, 1, CPF_Edit, "")                                                                  \
	M(OBJECT, UTexture*, WeightMap, 1, CPF_Transient, "Texture")

// One of the 32 layer slots. In use when both Material and AlphaMap are set.
struct FTerrainLayerSlot
{
	ZR_DECLARE_MEMBERS(ZR_FTERRAINLAYER_MEMBERS)
	UBOOL InUse() const { return Material && AlphaMap; }
};
ZR_DECLARE_RELOCATABLE(FTerrainLayerSlot)
ZR_STRUCT_TABLE(FTerrainLayerSlot, ZR_FTERRAINLAYER_MEMBERS)

#define ZR_FDECORANGE_MEMBERS(M)                                                                                       \
	M(FLOAT, FLOAT, Min, 1, CPF_Edit, "")                                                                              \
	M(FLOAT, FLOAT, Max, 1, CPF_Edit, "")

struct FDecoRange
{
	ZR_DECLARE_MEMBERS(ZR_FDECORANGE_MEMBERS)
};
ZR_STRUCT_TABLE(FDecoRange, ZR_FDECORANGE_MEMBERS)

#define ZR_FDECORATIONLAYER_MEMBERS(M)                                                                                 \
	M(INT, INT, LayerEnabled, 1, CPF_Edit, "")                                                                         \
	M(OBJECT, UTexture*, ScaleMap, 1, CPF_Edit, "Texture")                                                             \
	M(OBJECT, UTexture*, DensityMap, 1, CPF_Edit, "Texture")                                                           \
	M(OBJECT, UTexture*, ColorMap, 1, CPF_Edit, "Texture")                                                             \
	M(OBJECT, UStaticMesh*, StaticMesh, 1, CPF_Edit, "StaticMesh")                                                     \
	M(STRUCT, FDecoRange, ScaleRangeX, 1, CPF_Edit, "DecoRange")                                                       \
	M(STRUCT, FDecoRange, ScaleRangeY, 1, CPF_Edit, "DecoRange")                                                       \
	M(STRUCT, FDecoRange, ScaleRangeZ, 1, CPF_Edit, "DecoRange")                                                       \
	M(STRUCT, FDecoRange, FadeDistanceRange, 1, CPF_Edit, "DecoRange")                                                 \
	M(STRUCT, FDecoRange, DensityScaleRange, 1, CPF_Edit, "DecoRange")                                                 \
	M(INT, INT, TriesPerQuad, 1, CPF_Edit, "")                                                                         \
	M(INT, INT, Seed, 1, CPF_Edit, "")                                                                                 \
	M(INT, INT, FollowSlope, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, SortMode, 1, CPF_Edit, "")                                                                           \
	M(INT, INT, PlaceOnHiddenQuads, 1, CPF_Edit, "")                                                                   \
	M(INT, INT, LitDirectional, 1, CPF_Edit, "")                                                                       \
	M(INT, INT, DisregardTerrainLighting, 1, CPF_Edit, "")                                                             \
	M(INT, INT, RandomHeading, 1, CPF_Edit, "")

// A decoration layer: static meshes scattered by a density map.
struct FDecorationLayer
{
	ZR_DECLARE_MEMBERS(ZR_FDECORATIONLAYER_MEMBERS)
};
ZR_DECLARE_RELOCATABLE(FDecorationLayer)
ZR_STRUCT_TABLE(FDecorationLayer, ZR_FDECORATIONLAYER_MEMBERS)

typedef TArray<FDecorationLayerData> FDecorationLayerDataArray;
typedef TArray<FTerrainNormalPair> FTerrainNormalPairArray;
typedef TArray<FSelectedTerrainVertex> FSelectedTerrainVertexArray;
typedef TArray<FTerrainRenderCombination> FTerrainRenderCombinationArray;
typedef TArray<FTerrainVertexStream> FTerrainVertexStreamArray;
typedef TArray<FColor> FTerrainColorArray;
typedef TArray<_WORD> FTerrainWordArray;

/*-----------------------------------------------------------------------------
    The terrain actor.
-----------------------------------------------------------------------------*/

// SectorSize .. bInverted and the two bitmaps are script properties, saved
// as tagged properties; the native rows are written by Serialize or rebuilt.
#define ZR_ATERRAININFO_MEMBERS(M)                                                                                     \
	M(INT, INT, SectorSize, 1, CPF_Edit, "")                                                                           \
	M(OBJECT, UTexture*, HeightMap, 1, CPF_Edit, "Texture")                                                            \
	M(OBJECT, UTexture*, VertexLightMap, 1, CPF_Edit, "Texture")                                                       \
	M(STRUCT, FVectorNoInit, HeightMapScale, 1, CPF_Edit, "Vector")                                                    \
	M(STRUCT, FTerrainLayerSlot, Layers, TERRAIN_MAX_LAYERS, CPF_Edit, "TerrainLayerSlot")                                 \
	M(ARRAY, TArrayNoInit<FDecorationLayer>, DecoLayers, 1, CPF_Edit, "struct:DecorationLayer")                        \
	M(FLOAT, FLOAT, DecoNormalOffset, 1, CPF_Edit, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInverted, 1, CPF_Edit, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, bComputeDataOnLoad, 1, DWORD(CPF_Native) | CPF_Transient, "")                                        \
	M(NATIVE, FDecorationLayerDataArray, DecoLayerData, 1, DWORD(CPF_Native) | CPF_Transient, "")                      \
	M(ARRAY, TArrayNoInit<UTerrainSector*>, Sectors, 1, DWORD(CPF_Native) | CPF_Transient, "object:TerrainSector")     \
	M(ARRAY, TArrayNoInit<FVector>, Vertices, 1, DWORD(CPF_Native) | CPF_Transient, "struct:Vector")                   \
	M(INT, INT, MapSizeX, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                    \
	M(INT, INT, MapSizeY, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                    \
	M(INT, INT, SectorCountX, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(INT, INT, SectorCountY, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(OBJECT, UTerrainPrimitive*, Primitive, 1, DWORD(CPF_Native) | CPF_Transient, "TerrainPrimitive")                 \
	M(NATIVE, FTerrainNormalPairArray, QuadNormals, 1, DWORD(CPF_Native) | CPF_Transient, "")                          \
	M(NATIVE, FCoordsNoInit, ToWorld, 1, DWORD(CPF_Native) | CPF_Transient, "")                                        \
	M(NATIVE, FCoordsNoInit, ToHeightmap, 1, DWORD(CPF_Native) | CPF_Transient, "")                                    \
	M(NATIVE, FSelectedTerrainVertexArray, SelectedVertices, 1, DWORD(CPF_Native) | CPF_Transient, "")                 \
	M(INT, INT, ShowLayerMask, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(ARRAY, TArrayNoInit<DWORD>, QuadVisibilityBitmap, 1, 0, "int")                                                   \
	M(ARRAY, TArrayNoInit<DWORD>, EdgeTurnBitmap, 1, 0, "int")                                                         \
	M(ARRAY, TArrayNoInit<UMaterial*>, DomMaterialBitmap, 1, DWORD(CPF_Native) | CPF_Transient, "object:Material")     \
	M(NATIVE, FTerrainRenderCombinationArray, RenderCombinations, 1, DWORD(CPF_Native) | CPF_Transient, "")            \
	M(NATIVE, FTerrainVertexStreamArray, VertexStreams, 1, DWORD(CPF_Native) | CPF_Transient, "")                      \
	M(NATIVE, FTerrainColorArray, VertexColors, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(OBJECT, UMaterial*, LowQualityTexture, 1, DWORD(CPF_Native) | CPF_Transient, "Material")                         \
	M(OBJECT, UTexture*, LoadedHeightMap, 1, DWORD(CPF_Native) | CPF_Transient, "Texture")                             \
	M(NATIVE, FTerrainWordArray, LegacyHeights, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(INT, INT, bRefused, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                  \
	M(INT, INT, bAlphaMapWarned, 1, DWORD(CPF_Native) | CPF_Transient, "")                                            \
	M(INT, INT, bLightWarned, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(INT, INT, DecorationWarnings, 1, DWORD(CPF_Native) | CPF_Transient, "")

class ATerrainInfo : public AInfo
{
	DECLARE_CLASS(ATerrainInfo, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ATERRAININFO_MEMBERS)

	ATerrainInfo();
	void CheckForErrors() override;

	// UObject.
	void PostLoad() override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	void PostEditChange() override;
	// AActor.
	UPrimitive* GetPrimitive() override;

	// Set-up.
	void CheckComputeDataOnLoad();
	void CalcCoords();
	void SetupSectors();
	void PrecomputeLayerWeights();
	INT GetRenderCombinationNum(const TArray<INT>& LayerIndices, INT RenderMethod);
	void CombineLayerWeights();
	void CalcLayerTexCoords();
	void ConvertHeightmapFormat();
	// The sector size in use: SectorSize kept to 2..64.
	INT EffectiveSectorSize() const;
	// Layers in use (counting stops at the first slot without Material or
	// AlphaMap).
	INT NumLayersInUse() const;
	// The dominant layer of quad (X, Y), or -1 without layers.
	INT DominantLayer(INT X, INT Y);
	// Builds DomMaterialBitmap from the layers.
	void BuildDominantMaterials();
	// Checks the saved counts after loading; false (with one warning, and
	// the terrain refused) when they disagree.
	UBOOL ValidateLoadedData();
	// Whether the terrain has usable data: a heightmap, vertices, and not
	// refused.
	UBOOL HasUsableData() const;

	// Access and updates.
	_WORD GetHeightmap(INT X, INT Y);
	void SetHeightmap(INT X, INT Y, _WORD Height);
	BYTE GetLayerAlpha(INT X, INT Y, INT Layer, UTexture* Texture);
	void SetLayerAlpha(FLOAT X, FLOAT Y, INT Layer, BYTE Alpha, UTexture* Texture);
	FColor GetTextureColor(INT X, INT Y, UTexture* Texture);
	void SetTextureColor(INT X, INT Y, UTexture* Texture, FColor& Color);
	void Update(FLOAT Time, INT StartX = 0, INT StartY = 0, INT EndX = 0, INT EndY = 0, INT UpdateLighting = 0);
	void UpdateVertices(FLOAT Time, INT StartX, INT StartY, INT EndX, INT EndY);
	void UpdateTriangles(INT StartX, INT StartY, INT EndX, INT EndY, INT UpdateLighting, INT bUpdatePasses);
	FVector GetVertexNormal(INT X, INT Y);
	void PokeTerrain(const FVector& WorldLocation, INT Radius, INT Depth);
	void execPokeTerrain(FFrame& Stack, void* Result);

	// Bits of the quad bitmaps (false outside them).
	UBOOL QuadVisible(INT X, INT Y) const;
	UBOOL QuadTurned(INT X, INT Y) const;

	// Collision.
	INT LineCheck(FCheckResult& Result, const FVector& End, const FVector& Start, const FVector& Extent,
	              DWORD TraceFlags, UBOOL bIncludeHidden);
	INT PointCheck(FCheckResult& Result, const FVector& Location, const FVector& Extent, UBOOL bIncludeHidden);
	UBOOL LineCheckWithQuad(INT QuadX, INT QuadY, FCheckResult& Result, const FVector& End, const FVector& Start,
	                        const FVector& Extent, DWORD TraceFlags, UBOOL bIncludeHidden);

	// Lighting (ZrTerrainLighting.cpp): blurs the vertex colours, or takes
	// them from VertexLightMap. A light map of the wrong format or size
	// warns once per terrain and changes nothing.
	void SmoothColors();
	// Decorations (ZrTerrainDecorations.cpp): regrows every layer's
	// decorations over one sector, seeded by the layer's Seed plus the
	// sector index. At most TERRAIN_MAX_TRIES_PER_QUAD tries a quad, fewer
	// when the layer's tries over the terrain would pass
	// TERRAIN_MAX_DECO_TRIES; at most TERRAIN_MAX_DECORATIONS a layer and
	// sector, and the sector's share of TERRAIN_MAX_TERRAIN_DECORATIONS
	// over its layers; only the first TERRAIN_MAX_DECO_LAYERS layers. Each
	// cap warns once a layer (DecorationWarnings bit L; bit 31 the layer
	// count). A dedicated server places nothing. Placement data that
	// disagrees with DecoLayers or Sectors is emptied and regrown.
	void UpdateDecorations(INT SectorIndex);
	// Whether the editor hides the terrain (either editor-hidden flag).
	UBOOL IsHiddenInEditor() const;

	// Drawing (ZrTerrainRender.cpp). Visibility may be null (every sector
	// visible); Lights and Projectors may be empty. Projector infos whose
	// projector has gone are skipped.
	void Render(FLevelSceneNode* SceneNode, FRenderInterface* RI, FVisibilityInterface* Visibility,
	            FDynamicLight** Lights, INT NumLights, FProjectorRenderInfo** Projectors, INT NumProjectors);
	// Visibility must not be null.
	void RenderDecorations(FLevelSceneNode* SceneNode, FRenderInterface* RI, FVisibilityInterface* Visibility);
	// The editor's tool feedback, drawn at the end of Render in the editor's
	// terrain mode.
	void RenderEditorOverlays(FLevelSceneNode* SceneNode, FRenderInterface* RI);

	// Vertex selection of the editor (ZrTerrainSelection.cpp). Every entry
	// lies inside the heightmap: mirrored vertices past the edge are
	// skipped, boxes are clamped to the map.
	UBOOL GetClosestVertex(const FVector& Location, FVector* OutPosition, INT* OutX, INT* OutY);
	UBOOL SelectVertexX(INT X, INT Y);
	UBOOL SelectVertex(FVector Location);
	void SelectVerticesInBox(const FBox& Box);
	void SoftSelect(FLOAT InnerRadius, FLOAT OuterRadius);
	void SoftDeselect();
	void MoveVertices(FLOAT Delta);
	void ResetMove();
	FBox GetSelectedVerticesBounds();
	void UpdateFromSelectedVertices();
};
ZR_MEMBER_TABLE(ATerrainInfo, ZR_ATERRAININFO_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Sectors.
-----------------------------------------------------------------------------*/

// A static projection onto part of a sector: a rectangle of sector quads.
// Seen only by archives that neither load nor save; a loading archive gets
// its error flag (nothing to point the record at).
struct FTerrainStaticProjectorInfo
{
	FStaticProjectorInfo* ProjectorInfo = nullptr;
	INT MinX = 0;
	INT MinY = 0;
	INT MaxX = 0;
	INT MaxY = 0;

	friend FArchive& operator<<(FArchive& Ar, FTerrainStaticProjectorInfo& P);
};
ZR_DECLARE_RELOCATABLE(FTerrainStaticProjectorInfo)

typedef TArray<FTerrainSectorRenderPass> FTerrainSectorRenderPassArray;
typedef TArray<FTerrainSectorLightInfo> FTerrainSectorLightInfoArray;
typedef TArray<FTerrainStaticProjectorInfo> FTerrainStaticProjectorInfoArray;

#define ZR_UTERRAINSECTOR_MEMBERS(M)                                                                                   \
	M(NATIVE, FTerrainSectorRenderPassArray, RenderPasses, 1, DWORD(CPF_Native) | CPF_Transient, "")                   \
	M(NATIVE, FTerrainSectorLightInfoArray, StaticLightRecords, 1, DWORD(CPF_Native) | CPF_Transient, "")              \
	M(OBJECT, ATerrainInfo*, Info, 1, DWORD(CPF_Native) | CPF_Transient, "TerrainInfo")                                \
	M(STRUCT, FBoxNoInit, BoundingBox, 1, DWORD(CPF_Native) | CPF_Transient, "Box")                                    \
	M(INT, INT, QuadsX, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                      \
	M(INT, INT, QuadsY, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                      \
	M(INT, INT, OffsetX, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                     \
	M(INT, INT, OffsetY, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                     \
	M(STRUCT, FVectorNoInit, Location, 1, DWORD(CPF_Native) | CPF_Transient, "Vector")                                 \
	M(FLOAT, FLOAT, Radius, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                  \
	M(NATIVE, FTerrainStaticProjectorInfoArray, Projectors, 1, DWORD(CPF_Native) | CPF_Transient, "")                  \
	M(INT, INT, StreamIndex, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                 \
	M(NATIVE, _WORD, VertexOffset, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(NATIVE, FRawIndexBuffer, AllTrianglesIndexBuffer, 1, DWORD(CPF_Native) | CPF_Transient, "")                      \
	M(INT, INT, AllTrianglesCount, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(INT, INT, AllTrianglesIndexCount, 1, DWORD(CPF_Native) | CPF_Transient, "")                                      \
	M(INT, DWORD, AllTrianglesMinIndex, 1, DWORD(CPF_Native) | CPF_Transient, "")                                      \
	M(INT, DWORD, AllTrianglesMaxIndex, 1, DWORD(CPF_Native) | CPF_Transient, "")

class UTerrainSector : public UObject
{
	DECLARE_CLASS(UTerrainSector, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTERRAINSECTOR_MEMBERS)

	UTerrainSector() {}
	// Sets up a fresh sector: its terrain and quad rectangle, no stream.
	void Init(ATerrainInfo* InInfo, INT InOffsetX, INT InOffsetY, INT InQuadsX, INT InQuadsY);

	// UObject.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	void GenerateTriangles(INT bUpdatePasses);
	UBOOL IsSectorAll(INT Layer, BYTE Value);
	UBOOL IsTriangleAll(INT Layer, INT QuadX, INT QuadY, INT Triangle, INT bTurned, BYTE Value);
	UBOOL PassShouldRenderTriangle(INT Pass, INT QuadX, INT QuadY, INT Triangle, INT bTurned);
	// Static lighting: zone ambient plus each stored light's contribution
	// on the vertices its record marks. Unless bForce is set, only when a
	// record's light is dynamic or has been edited.
	void StaticLight(INT bForce);

	// The stream indices of triangle T (0 or 1) of sector quad (X, Y).
	void TriangleIndices(INT X, INT Y, INT T, UBOOL bTurned, _WORD Out[3]) const;
	// Keeps a static projection of the sector quads MinX..MaxX,
	// MinY..MaxY (sector-local, clamped by the caller): the quads' corners
	// with their attenuation and the triangles the projector's volume
	// touches; none touched, nothing is kept. Lapsed projections of the
	// sector go first.
	void AttachProjector(AProjector* Projector, FProjectorRenderInfo* RenderInfo, INT MinX, INT MinY, INT MaxX,
	                     INT MaxY);
};
ZR_MEMBER_TABLE(UTerrainSector, ZR_UTERRAINSECTOR_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    The collision primitive.
-----------------------------------------------------------------------------*/

#define ZR_UTERRAINPRIMITIVE_MEMBERS(M)                                                                                \
	M(OBJECT, ATerrainInfo*, Info, 1, DWORD(CPF_Native) | CPF_Transient, "TerrainInfo")

class UTerrainPrimitive : public UPrimitive
{
	DECLARE_CLASS(UTerrainPrimitive, UPrimitive, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTERRAINPRIMITIVE_MEMBERS)

	UTerrainPrimitive() {}

	void Serialize(FArchive& Ar) override;
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	              DWORD ExtraNodeFlags, DWORD TraceFlags) override;
	void Illuminate(AActor* Owner, INT bDynamic) override;
	using UPrimitive::GetRenderBoundingBox;
	// A valid box of zero size at Owner's location.
	FBox GetRenderBoundingBox(const AActor* Owner, INT);
};
ZR_MEMBER_TABLE(UTerrainPrimitive, ZR_UTERRAINPRIMITIVE_MEMBERS, ZR_NO_EVENTS)

// The sector-rejection step of a zero-extent line check: true when the
// sector holding quad (QuadX, QuadY) is not rejected by its box. A quad
// outside every sector is never rejected.
UBOOL SectorRejectFailed(ATerrainInfo* Info, BYTE* Cache, const FVector& Start, const FVector& End,
                         const FVector& Direction, const FVector& OneOverDirection, INT QuadX, INT QuadY);

// The terrain's natives, found by name ("intATerrainInfoexecPokeTerrain").
void* appFindEngineTerrainInfoNative(const TCHAR* Name);

#define ZR_TERRAIN_STRUCT_TABLES(X)                                                                                    \
	X(FTerrainLayerSlot, ATerrainInfo)                                                                                 \
	X(FDecoRange, ATerrainInfo)                                                                                        \
	X(FDecorationLayer, ATerrainInfo)
#define ZR_TERRAIN_CLASS_TABLES(X)                                                                                     \
	X(ATerrainInfo, AInfo)                                                                                             \
	X(UTerrainSector, UObject)                                                                                         \
	X(UTerrainPrimitive, UPrimitive)
#define ZR_TERRAIN_CLASSES(X)                                                                                          \
	X(ATerrainInfo)                                                                                                    \
	X(UTerrainSector)                                                                                                  \
	X(UTerrainPrimitive)
