// Drawing terrain: the render things a frame's sector passes become, the
// index buffers that present them to the device, the per-frame dynamic
// projector buffers, the terrain's hit proxy, and the editor's
// ground-following lines.
#pragma once

#include "ZrHitProxy.h"
#include "ZrTerrain.h"

/*-----------------------------------------------------------------------------
    Render things and their order.
-----------------------------------------------------------------------------*/

enum
{
	TERRAIN_MAX_LIGHTS = 8,
};

// One sector pass ready to draw.
struct FTerrainRenderThing
{
	INT Priority = 0;
	INT NumLayers = 0;
	FTerrainSectorRenderPass* RenderPass = nullptr;
	FTerrainVertexStream* VertexStream = nullptr;
	FLOAT Distance = 0.f;
	FDynamicLight* Lights[TERRAIN_MAX_LIGHTS] = {};
};

// Negative when A draws first: stream order, priority, richer
// combinations first, combination number, near before far (whole units).
INT Compare(FTerrainRenderThing& A, FTerrainRenderThing& B);

// Bit i set when Point is on or behind plane i of the six.
INT CheckVertexForProjector(const FVector& Point, const FPlane* Planes);

/*-----------------------------------------------------------------------------
    Index buffers.
-----------------------------------------------------------------------------*/

// The index lists of a batch's passes, one after another.
class FTerrainIndexBuffer : public FIndexBuffer
{
public:
	FTerrainRenderThing** RenderThings = nullptr;
	INT NumRenderThings = 0;
	QWORD CacheId;

	FTerrainIndexBuffer() : CacheId(MakeCacheID(CID_IndexBuffer)) {}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override;
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

// One pass's index list, for the editor's layer outline.
class FTerrainWireframeIndexBuffer : public FIndexBuffer
{
public:
	FTerrainSectorRenderPass* RenderPass;
	QWORD CacheId;

	explicit FTerrainWireframeIndexBuffer(FTerrainSectorRenderPass* InPass)
	    : RenderPass(InPass), CacheId(MakeCacheID(CID_IndexBuffer))
	{
	}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override;
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

// A moving projector over one sector for one frame: the sector's
// triangles inside the frustum, indexing the sector's own stream.
class FDynamicTerrainProjector : public FIndexBuffer
{
public:
	ATerrainInfo* Info;
	UTerrainSector* Sector;
	FProjectorRenderInfo* RenderInfo;
	FDynamicTerrainProjector* Next;
	INT MinX, MinY, MaxX, MaxY;
	INT NumTriangles = 0;
	INT MinIndex = 65535;
	INT MaxIndex = 0;

	FDynamicTerrainProjector(ATerrainInfo* InInfo, UTerrainSector* InSector, FProjectorRenderInfo* InRenderInfo,
	                         INT InMinX, INT InMinY, INT InMaxX, INT InMaxY, FDynamicTerrainProjector* InNext)
	    : Info(InInfo), Sector(InSector), RenderInfo(InRenderInfo), Next(InNext), MinX(InMinX), MinY(InMinY),
	      MaxX(InMaxX), MaxY(InMaxY)
	{
	}
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	// Room for two triangles a quad of the rectangle.
	INT GetSize() override;
	void GetContents(void* Data) override;
	INT GetIndexSize() override { return 2; }
};

/*-----------------------------------------------------------------------------
    The hit proxy.
-----------------------------------------------------------------------------*/

class HTerrain : public HHitProxy
{
public:
	ATerrainInfo* Terrain;

	explicit HTerrain(ATerrainInfo* InTerrain) : Terrain(InTerrain) {}
	const TCHAR* GetName() const override { return TEXT("HTerrain"); }
	UBOOL IsA(const TCHAR* Name) const override
	{
		return appStricmp(Name, TEXT("HTerrain")) == 0 || HHitProxy::IsA(Name);
	}
	AActor* GetActor() override;
};

/*-----------------------------------------------------------------------------
    Editor lines that follow the ground.
-----------------------------------------------------------------------------*/

// The circle and its mirrored copies by the tools' effective mirror axis.
void DrawCircleOnTerrain(FRenderInterface* RI, ATerrainInfo* Terrain, FVector& Center, INT Radius, FColor Color);
// One circle of 8 to 32 segments dropped onto the terrain.
void DrawCircleOnTerrainX(FRenderInterface* RI, ATerrainInfo* Terrain, FVector Center, INT Radius, FColor Color);
// An axis-aligned run along the terrain's vertices (kept inside the map).
void DrawSegmentedLine(FRenderInterface* RI, ATerrainInfo* Terrain, FVector Start, FVector End, FColor Color);
// The segment count of a circle of Radius.
INT appTerrainCircleSegments(INT Radius);
