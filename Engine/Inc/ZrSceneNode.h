// Scene nodes: the views a frame is drawn as. The base node keeps where it
// draws and how world space maps to the screen; the level node (its fields
// only until the level renderer lands), the camera node that builds the
// view matrices from an eye, and the player node that draws a player's
// whole frame. GSceneMem is the per-pass memory of the renderer.
#pragma once

#include "Core.h"
#include "ZrMemStack.h"
#include "ZrSceneVisibility.h"

class UViewport;
class FRenderTarget;
class FRenderInterface;
class ULevel;
class UModel;
class AActor;
class AZoneInfo;
class AProjector;
class FLevelSceneNode;
class FCameraSceneNode;

class FSceneNode
{
public:
	UViewport* Viewport;
	FRenderTarget* RenderTarget;
	FSceneNode* Parent;
	INT RecursionDepth;
	FMatrix WorldToView;
	FMatrix ViewToWorld;
	FMatrix ViewToScreen;
	FMatrix ScreenToView;
	FMatrix WorldToScreen;
	FMatrix ScreenToWorld;
	FVector ViewLocation;
	FVector PixelStepX;
	FVector PixelStepY;
	FLOAT Determinant;

	// A root node.
	FSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget);
	// A child seen through its parent: the parent's view until the derived
	// constructor replaces it.
	explicit FSceneNode(FSceneNode* InParent);
	virtual ~FSceneNode() {}

	virtual FSceneNode* GetLodSceneNode() { return this; }
	virtual void Render(FRenderInterface* RI) = 0;
	virtual FLevelSceneNode* GetLevelSceneNode() { return nullptr; }
	virtual FCameraSceneNode* GetCameraSceneNode() { return nullptr; }
	virtual FSceneNode* GetActorSceneNode() { return nullptr; }
	virtual FSceneNode* GetSkySceneNode() { return nullptr; }
	virtual FSceneNode* GetMirrorSceneNode() { return nullptr; }
	virtual FSceneNode* GetWarpZoneSceneNode() { return nullptr; }

	// World point to screen (x, y, z divided by w; w as it is).
	FPlane Project(const FVector& Point) const;
	// Screen point back to world.
	FVector Deproject(const FPlane& Screen) const;

	// Recomputes the products, the determinant and the pixel steps from
	// WorldToView, ViewToScreen and their inverses.
	void UpdateDerived();
};

// A view of a level. The level renderer gives it its drawing; until then
// it holds its fields and draws only what ends every level view: the
// statistics graph.
class FLevelSceneNode : public FSceneNode
{
public:
	ULevel* Level;
	UModel* Model;
	AActor* ViewActor;
	INT ViewZone;
	INT ExcludedZone;
	INT StencilMask;

	FLevelSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget);
	void Render(FRenderInterface* RI) override;
	// The zone actor of a zone: the model's entry, else the level info.
	AZoneInfo* GetZoneActor(INT Zone) const;
	// Whether this view limits itself to its stencil bit (a mask, and the
	// editor or a device that uses stencil).
	UBOOL UsesStencil() const;
	FLevelSceneNode* GetLevelSceneNode() override { return this; }

	// The visible region: four side planes through the eye and the corners
	// of the near rectangle, and a far plane (at the zone's fog end when the
	// view shows fog); four sides only for an orthographic view. Normals
	// face out, mirrored views included.
	virtual FConvexVolume GetViewFrustum();
	// Whether an actor is drawn in this view (show flags, detail, hidden,
	// ownership).
	virtual UBOOL FilterActor(AActor* Actor);
	// Whether an actor attached to a drawn actor is drawn with it.
	virtual UBOOL FilterAttachment(AActor* /*Actor*/) { return 1; }
	// Whether a projector is drawn in this view (none: yes).
	virtual UBOOL FilterProjector(AActor* Projector);
};

// The view of a real eye: the view actor, eye location, rotation and field
// of view give every view matrix.
class FCameraSceneNode : public FLevelSceneNode
{
public:
	FRotator ViewRotation;
	FLOAT FieldOfView;

	FCameraSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget, AActor* InViewActor,
	                 const FVector& InLocation, const FRotator& InRotation, FLOAT InFOV);
	void Render(FRenderInterface* RI) override;
	FCameraSceneNode* GetCameraSceneNode() override { return this; }
	// Rebuilds the view matrices from the fields and the viewport's axis
	// scales.
	virtual void UpdateMatrices();
};

// A player's whole frame: the 3-D view, the HUD, interactions, statistics.
class FPlayerSceneNode : public FCameraSceneNode
{
public:
	using FCameraSceneNode::FCameraSceneNode;
	void Render(FRenderInterface* RI) override;
};

// The world-to-view transform a camera at Location and Rotation uses in
// render mode RendMap (13, 14 and 15 are the orthographic views), with the
// view-axis scales.
FMatrix appCameraWorldToView(const FVector& Location, const FRotator& Rotation, INT RendMap, FLOAT ScaleX,
                             FLOAT ScaleY);

// The renderer's per-pass memory: a memory stack of 32768-byte chunks.
class FSceneMemStack : public FMemStack
{
public:
	FSceneMemStack() { Init(32768); }
	// Chunks still held go back to the shared free list.
	~FSceneMemStack()
	{
		if (GetTopChunk())
			FreeChunks(nullptr);
	}
};
FSceneMemStack& appSceneMem();
#define GSceneMem (appSceneMem())

// The depth-complexity view's colour of a pixel drawn Layers + 1 times.
FColor appDepthComplexityColor(INT Layers);
// Its overlay: each count's pixels in its colour, and the legend band.
void appDrawDepthComplexity(UViewport* Viewport, FRenderInterface* RI);
// The full-view tile of a screen flash: scale and fog clamped to 0..1, the
// fog's colour at alpha 1 - scale.X; bDraw when the scale's X is below 1.
FColor appScreenFlashColor(const FVector& FlashScale, const FVector& FlashFog, UBOOL& bDraw);

// Whether editor views show distance fog (on by default).
extern UBOOL GEdShowFogInViewports;

// The far clipping distance of perspective views.
extern FLOAT FAR_CLIPPING_PLANE;
