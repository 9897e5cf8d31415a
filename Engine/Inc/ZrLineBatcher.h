// Coloured 3-D lines drawn in one line-list call: the batcher is a dynamic
// vertex stream of the pending lines, with shapes (boxes, circles,
// spheres, cylinders, arrows, convex volumes) made of lines.
#pragma once

#include "Core.h"
#include "ZrRenderDevice.h"
#include "ZrSceneVisibility.h"

class FSceneNode;

// A line vertex: its position and its colour in the order the device
// reads.
struct FLineVertex
{
	FVector Position;
	FColor Color;
};

class FLineBatcher : public FVertexStream
{
public:
	TArray<FLineVertex> Vertices;
	QWORD CacheId;
	// Non-zero: the lines are depth-tested.
	INT ZTest;
	FRenderInterface* RenderInterface;

	FLineBatcher(FRenderInterface* InRI, INT InZTest = 1);
	// Draws what is pending.
	virtual ~FLineBatcher();
	FLineBatcher(const FLineBatcher&) = delete;
	FLineBatcher& operator=(const FLineBatcher&) = delete;

	// FVertexStream: revision 1, 16 bytes a vertex, position and colour.
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return sizeof(FLineVertex); }
	INT GetSize() override { return Vertices.Num() * INT(sizeof(FLineVertex)); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT FirstVertex) override;

	// Draws the pending lines in the caller's transform and empties them;
	// no call at all when there are none.
	void Flush(DWORD Unused = 0);
	void DrawLine(const FVector& Start, const FVector& End, FColor Color);
	// A square of about one pixel around Point.
	void DrawPoint(FSceneNode* SceneNode, const FVector& Point, FColor Color);
	void DrawBox(const FBox& Box, FColor Color);
	void DrawCircle(const FVector& Base, const FVector& X, const FVector& Y, FColor Color, FLOAT Radius, INT Sides);
	void DrawSphere(const FVector& Center, FColor Color, FLOAT Radius, INT Sides);
	void DrawCylinder(FRenderInterface* Unused, const FVector& Base, const FVector& X, const FVector& Y,
	                  const FVector& Z, FColor Color, FLOAT Radius, FLOAT HalfHeight, INT Sides);
	void DrawDirectionalArrow(const FVector& Location, const FRotator& Rotation, FColor Color, FLOAT Size);
	void DrawConvexVolume(FConvexVolume Volume, FColor Color);
};

// Side counts of circles, spheres and cylinders come from script: at most
// this many (a sphere draws about 2 N^2 lines).
enum
{
	LINE_MAX_SIDES = 256
};
