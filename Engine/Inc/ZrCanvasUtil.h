// 2-D batching and vertex pools.
//
// FCanvasUtil collects screen-space primitives of one primitive type and one
// material into a dynamic vertex stream and draws them with one call when
// the type or the material changes, when flushed, and when destroyed.
// Coordinates are pixels of the render target.
//
// FVertexPool is a device-side buffer of a fixed size lent, one frame at a
// time, to a stream that needs that much room; pools nobody used for 1000
// frames are freed.
#pragma once

#include "ZrRenderDevice.h"

class UMaterial;
class UFont;
class UViewport;
class UFinalBlend;

// One vertex of the batcher: position in pixels (and depth), the colour in
// the order the device reads it (appDeviceOrderColor: the batcher's stream
// is dynamic, which the device takes as it stands), texture coordinates.
struct FCanvasVertex
{
	FLOAT X, Y, Z;
	DWORD Color;
	FLOAT U, V;
};
static_assert(sizeof(FCanvasVertex) == 24, "a canvas vertex is 24 bytes");

class FCanvasUtil : public FVertexStream
{
public:
	EPrimitiveType CurrentType;
	UMaterial* CurrentMaterial;
	INT NumPrimitives;
	FRenderInterface* RenderInterface;
	FMatrix CanvasToScreen;
	FMatrix ScreenToCanvas;
	TArray<FCanvasVertex> Vertices;
	QWORD CacheId;

	// A batcher without a target or interface (identity transforms; a flush
	// draws nothing). Derived test batchers use it.
	FCanvasUtil();
	// Builds the pixel-to-clip transform from the target's size.
	FCanvasUtil(FRenderTarget* RenderTarget, FRenderInterface* InRenderInterface);
	// Flushes, then frees the vertices.
	virtual ~FCanvasUtil();
	FCanvasUtil(const FCanvasUtil&) = delete;
	FCanvasUtil& operator=(const FCanvasUtil&) = delete;

	// The transform from pixels of a Width x Height target to clip space
	// (and its inverse), as the constructor makes it.
	void SetSize(INT Width, INT Height);
	static FMatrix MakeScreenToCanvas(INT Width, INT Height);
	// A point a scene node projected (-1..1, its W the depth) as the
	// target's pixel (X, Y) and its depth Z: CanvasToScreen's way
	// (ScreenToCanvas goes from pixels to -1..1).
	FVector ProjectedToCanvas(const FPlane& Projected) const
	{
		return CanvasToScreen.TransformFVector(FVector(Projected.X, Projected.Y, Projected.Z));
	}

	// FVertexStream.
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return INT(sizeof(FCanvasVertex)); }
	INT GetSize() override { return Vertices.Num() * INT(sizeof(FCanvasVertex)); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT FirstVertex) override;

	// Flushes when the type or the material differs from the pending ones,
	// then adopts both.
	void BeginPrimitive(EPrimitiveType Type, UMaterial* Material);
	// Draws the pending primitives, if any.
	virtual void Flush();
	// One textured rectangle (texels; divided by the material's size).
	void DrawTile(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT U1, FLOAT V1, FLOAT U2, FLOAT V2, FLOAT Z,
	              UMaterial* Material, FColor Color);
	// One line at depth 0.
	void DrawLine(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FColor Color);
	// The outline of a rectangle: four lines.
	void DrawPoint(FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT Z, FColor Color);
	// One tile per glyph; '&' marks a hot key ("&&" is one ampersand).
	// Returns the width drawn in pixels.
	INT DrawString(INT X, INT Y, const TCHAR* Text, UFont* Font, FColor Color);

private:
	void AddVertex(FLOAT X, FLOAT Y, FLOAT Z, FLOAT U, FLOAT V, DWORD Color);
};

/*-----------------------------------------------------------------------------
    Vertex pools.
-----------------------------------------------------------------------------*/

class FVertexPool : public FVertexStream
{
public:
	QWORD CacheId;
	INT Size;
	INT RevisionOffset;
	INT Revision;
	FVertexStream* Client;
	FVertexPool* Next;
	INT FramesLeft;

	explicit FVertexPool(INT InSize);
	// Destroys the rest of the chain after this pool.
	virtual ~FVertexPool();
	FVertexPool(const FVertexPool&) = delete;
	FVertexPool& operator=(const FVertexPool&) = delete;

	// Binds a stream (raising the revision offset past the last revision
	// reported), or unbinds with null.
	void SetClient(FVertexStream* InClient);

	QWORD GetCacheId() override { return CacheId; }
	// The client's revision plus the offset (a client is required).
	INT GetRevision() override;
	INT GetStride() override;
	INT GetSize() override { return Size; }
	UBOOL HintDynamic() override { return 1; }
	UBOOL UseNPatches() override { return 1; }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT FirstVertex) override;
};

// Every pool, most recent first.
extern FVertexPool* VertexPools;

// A pool big enough for the stream: the one bound to it already, else the
// unbound pool of least slack (nearest the head among equals), else a new
// pool of exactly the stream's size at the head of the list.
FVertexPool* GetVertexPool(FVertexStream* Stream);
// End of a drawn view: unbinds every pool, counts its life down and frees
// (and drops from the viewport's device) the pools whose life ran out.
void UpdateVertexPools(UViewport* Viewport);
// Frees every pool (engine exit, tests).
void appFreeVertexPools();
