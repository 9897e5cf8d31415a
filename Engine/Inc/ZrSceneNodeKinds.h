// The scene nodes besides the level, camera and player nodes: a camera view
// of one actor alone, and the child level nodes the level renderer makes
// where its walk meets a portal (the sky zone, a mirror, a warp zone). Each
// answers its own kind query with itself.
#pragma once

#include "ZrSceneNode.h"

// Turns Child (built with its parent's viewport and render target) into a
// child seen through a portal of Parent: Transform carries points of the
// space seen through the portal into the parent's world. The child takes
// the viewport's next stencil bit (none after the eighth).
void appInitChildSceneNode(FLevelSceneNode& Child, FLevelSceneNode* Parent, INT Zone, const FMatrix& Transform);

// A camera view of one actor alone, without the level around it.
class FActorSceneNode : public FCameraSceneNode
{
public:
	AActor* DrawnActor;

	FActorSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget, AActor* InDrawnActor, AActor* InViewActor,
	                const FVector& InLocation, const FRotator& InRotation, FLOAT InFOV);
	void Render(FRenderInterface* RI) override;
	FActorSceneNode* GetActorSceneNode() override { return this; }
};

// The sky zone seen through the sky surfaces of the parent: the eye sits at
// the sky zone's zone actor (the level info when the zone has none), turned
// by its rotation, looking the parent's way.
class FSkySceneNode : public FLevelSceneNode
{
public:
	FSkySceneNode(FLevelSceneNode* InParent, INT InZone);
	FSkySceneNode* GetSkySceneNode() override { return this; }
};

// The reflection about a plane (N, W) with a unit normal: X goes to
// X - 2 (N.X - W) N. Its own inverse; its determinant is -1.
FMatrix MirrorMatrix(const FPlane& Plane);

// The level reflected about the plane of a mirror surface.
class FMirrorSceneNode : public FLevelSceneNode
{
public:
	INT MirrorSurface;

	FMirrorSceneNode(FLevelSceneNode* InParent, const FPlane& MirrorPlane, INT InZone, INT InSurface);
	FMirrorSceneNode* GetMirrorSceneNode() override { return this; }
};

// The zone linked to a warp zone, as if it lay behind the warp zone's
// portal: a point of the linked warp zone's zone goes into that zone's
// warp frame and out of the warp zone's frame into the warp zone. The
// linked zone is the view's and is not drawn in it. The warp zone must be
// linked.
class FWarpZoneSceneNode : public FLevelSceneNode
{
public:
	FWarpZoneSceneNode(FLevelSceneNode* InParent, AWarpZoneInfo* WarpZone);
	FWarpZoneSceneNode* GetWarpZoneSceneNode() override { return this; }
};

// The matrix of a coordinate system: a world point P goes to
// ((P - O).X, (P - O).Y, (P - O).Z).
FMatrix appCoordsMatrix(const FCoords& Coords);
