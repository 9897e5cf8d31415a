// Scene nodes: the base node's view transforms and projection, the level
// node's fields, the camera node's matrices and the player node's frame.
#include "ZrProjectorBatch.h"
#include "ZrProjector.h"
#include "ZrSceneNode.h"
#include "Engine.h"
#include "ZrSceneNodeKinds.h"
#include "ZrLineMaterial.h"
#include "ZrRenderLevel.h"

#include <algorithm>
#include <cmath>

// Builds the matrices that take world points to the screen and draws one view of a level with its
// fog, stencil area, HUD and post effects. Camera nodes fill the view and projection matrices from
// eye, rotation and field of view; sky, mirror and warp nodes place a transform in front of their
// parent's view. Both then need UpdateDerived, which combines the matrices that Project, Deproject
// and the culling sign read. Rendering runs from the player or camera node into the shared level
// pass. Fog blending keeps its state on the player controller from one frame to the next.
FLOAT FAR_CLIPPING_PLANE = 65536.0f;

// The stack is built on the first call and shared by all callers, so it does not depend on the
// order in which globals are constructed.
FSceneMemStack& appSceneMem()
{
	static FSceneMemStack Stack;
	return Stack;
}

/*-----------------------------------------------------------------------------
    FSceneNode.
-----------------------------------------------------------------------------*/

UViewport* appSceneNodeViewport(FLevelSceneNode* Node)
{
	return Node ? Node->Viewport : nullptr;
}

// A root node has no parent and depth 0. The identity matrices are placeholders that hold until a
// derived node sets the view and projection and calls UpdateDerived.
FSceneNode::FSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget)
    : Viewport(InViewport), RenderTarget(InRenderTarget), Parent(nullptr), RecursionDepth(0),
      WorldToView(FMatrix::Identity), ViewToWorld(FMatrix::Identity), ViewToScreen(FMatrix::Identity),
      ScreenToView(FMatrix::Identity), WorldToScreen(FMatrix::Identity), ScreenToWorld(FMatrix::Identity),
      ViewLocation(0, 0, 0), PixelStepX(0, 0, 0), PixelStepY(0, 0, 0), Determinant(1.f)
{
}

// The child starts with the parent's view unchanged, one level deeper. InParent is read at once
// and must not be null.
FSceneNode::FSceneNode(FSceneNode* InParent)
    : Viewport(InParent->Viewport), RenderTarget(InParent->RenderTarget), Parent(InParent),
      RecursionDepth(InParent->RecursionDepth + 1), WorldToView(InParent->WorldToView),
      ViewToWorld(InParent->ViewToWorld), ViewToScreen(InParent->ViewToScreen), ScreenToView(InParent->ScreenToView),
      WorldToScreen(InParent->WorldToScreen), ScreenToWorld(InParent->ScreenToWorld),
      ViewLocation(InParent->ViewLocation), PixelStepX(InParent->PixelStepX), PixelStepY(InParent->PixelStepY),
      Determinant(InParent->WorldToScreen.Determinant())
{
}

// Divides by W but returns W itself undivided, because Deproject needs it to undo the division. In
// a perspective view W is the depth in front of the eye, so a point in the eye's own plane (W 0)
// has no projection.
FPlane FSceneNode::Project(const FVector& P) const
{
	const FPlane S = WorldToScreen.TransformFPlane(FPlane(P.X, P.Y, P.Z, 1.f));
	const FLOAT R = 1.f / S.W;
	return FPlane(S.X * R, S.Y * R, S.Z * R, S.W);
}

// Multiplies W back in before the inverse transform: (0.5, 0, Z, 200) becomes (100, 0, 200 Z,
// 200). There is no division afterwards, so Z and W must belong together, as Z 0 does with W equal
// to the near plane distance in perspective.
FVector FSceneNode::Deproject(const FPlane& S) const
{
	const FPlane W = ScreenToWorld.TransformFPlane(FPlane(S.X * S.W, S.Y * S.W, S.Z * S.W, S.W));
	return FVector(W.X, W.Y, W.Z);
}

// Must run after each change to WorldToView, ViewToWorld, ViewToScreen or ScreenToView; the
// products and pixel steps below are otherwise stale.
void FSceneNode::UpdateDerived()
{
	// Vectors multiply from the left, so the view transform stands first here and the inverse pair
	// below is in reverse order.
	WorldToScreen = WorldToView * ViewToScreen;
	ScreenToWorld = ScreenToView * ViewToWorld;
	// A negative sign means the view mirrors the world. FActorSceneNode::Render multiplies it by
	// the proxy's own sign to choose the cull mode.
	Determinant = WorldToScreen.Determinant();
	// The size drawn to: the render target's (a view of a render target
	// without a viewport has pixels too), else the viewport's.
	const INT W = RenderTarget ? RenderTarget->GetWidth() : Viewport ? Viewport->SizeX : 0;
	const INT H = RenderTarget ? RenderTarget->GetHeight() : Viewport ? Viewport->SizeY : 0;
	// The screen spans 2 units, from -1 to 1, so at 800 pixels one pixel is 0.0025. A zero size
	// gives a zero step instead of a division by zero.
	const FLOAT SX = W > 0 ? 2.f / FLOAT(W) : 0.f;
	const FLOAT SY = H > 0 ? 2.f / FLOAT(H) : 0.f;
	// Row 0 of ScreenToWorld is the world movement for one screen unit in X at W 1. In perspective
	// the step for a pixel at depth D is therefore D times this vector.
	PixelStepX = FVector(ScreenToWorld.M[0][0], ScreenToWorld.M[0][1], ScreenToWorld.M[0][2]) * SX;
	PixelStepY = FVector(ScreenToWorld.M[1][0], ScreenToWorld.M[1][1], ScreenToWorld.M[1][2]) * SY;
}

/*-----------------------------------------------------------------------------
    FLevelSceneNode.
-----------------------------------------------------------------------------*/

FLevelSceneNode::FLevelSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget)
    : FSceneNode(InViewport, InRenderTarget), Level(nullptr), Model(nullptr), ViewActor(nullptr), ViewZone(-1),
      ExcludedZone(-1), StencilMask(0)
{
	// Without a viewport or its actor, Level and Model stay null, and the later methods test for
	// that.
	if (InViewport && InViewport->Actor)
		Level = InViewport->Actor->XLevel;
	Model = Level ? Level->Model : nullptr;
	// An empty section list is the sign that the model's render data was not built yet, so the
	// first view of a level pays for building it.
	if (Model && !Model->Sections.Num())
		Model->BuildRenderData();
	if (Level && !Level->bRenderDataBuilt)
		Level->BuildRenderData();
}

namespace
{
// The black full-viewport tile that marks a child view's stencil bit.
void DrawStencilTile(FLevelSceneNode* Node, FRenderInterface* RI)
{
	// One material serves all calls, so its settings are written again each time before the tile
	// is drawn.
	static FRenderSolidMaterial Black(FColor(0, 0, 0, 255));
	UFinalBlend* StencilFinalBlend = Black.Get(TEXT("StencilFinalBlend"));
	StencilFinalBlend->FrameBufferBlending = 7;
	StencilFinalBlend->ZWrite = 1;
	StencilFinalBlend->ZTest = 0;
	FCanvasUtil Canvas(Node->RenderTarget, RI);
	Canvas.DrawTile(0, 0, FLOAT(Node->Viewport->SizeX), FLOAT(Node->Viewport->SizeY), 0, 0, 0, 0, 1.f,
	                StencilFinalBlend, FColor(0, 0, 0, 255));
	// Submits the tile while the stencil state set by the caller is still in force.
	Canvas.Flush();
}
} // namespace

// A zone without an actor of its own falls back to the level info. The starting ViewZone of -1
// takes that path too, so null is returned just when no level info is found.
AZoneInfo* FLevelSceneNode::GetZoneActor(INT Zone) const
{
	AZoneInfo* Result = nullptr;
	// The index is held against both the fixed array size and the number of zones in use.
	if (Model && Zone >= 0 && Zone < FBSPNODE_MAX_ZONES && Zone < Model->NumZones)
		Result = Cast<AZoneInfo>(Model->Zones[Zone].ZoneActor);
	if (!Result && Level)
		Result = Level->GetLevelInfo();
	return Result;
}

// A view with a zero mask, such as a root view or a child that got no bit, never uses stencil. In
// the editor the device's own flag is not consulted.
UBOOL FLevelSceneNode::UsesStencil() const
{
	return StencilMask && Viewport && (GIsEditor || (Viewport->RenDev && Viewport->RenDev->UseStencil));
}

namespace
{
// The distance fog of a view: what SetDistanceFog takes.
struct FViewFog
{
	UBOOL bEnable = 0;
	FLOAT Start = 0.f, End = 0.f;
	FColor Color = FColor(0, 0, 0, 0);
};

// A of 0 gives From and 1 gives To. Nothing is clamped here, so ZoneFog replaces an A above 1
// before it calls this.
FLOAT FogLerp(FLOAT From, FLOAT To, FLOAT A)
{
	return From + A * (To - From);
}

// The fog of the view zone; a root view of a player blends it from the
// last zone's over the zone's blend time.
FViewFog ZoneFog(FLevelSceneNode* Node, APlayerController* Viewer, DWORD Show)
{
	FViewFog Fog;
	AZoneInfo* Z = Node->GetZoneActor(Node->ViewZone);
	const UBOOL bZoneFog = Z && Z->bHasDistanceFog;
	// Child views and views without a player skip the blend, so drawing a sky or mirror cannot
	// disturb the player's fog state.
	if (!Node->Parent && Viewer && (Show & (0x800 | 0x4000)))
	{
		// The viewer has entered another zone, so the blend restarts from the Last values.
		if (Viewer->LastFogZone != Node->ViewZone)
		{
			// A last start at the far plane means there was no fog to blend from. Taking the new
			// colour at once lets the fog close in without passing through an old colour.
			if (bZoneFog && Viewer->LastFogStart == FAR_CLIPPING_PLANE)
				Viewer->LastFogColor = Z->DistanceFogColor;
			// A previous zone of 0 gets a huge elapsed time, which ends the blend at once: 1000000
			// over a blend time of 2 is far above 1. Other zone changes start from 0.
			Viewer->FogTransitionTime = Viewer->LastFogZone == 0 ? 1000000.f : 0.f;
			Viewer->LastFogZone = Node->ViewZone;
		}
		FLOAT A = 1.f;
		if (Z && Z->DistanceFogBlendTime != 0.f)
			A = Viewer->FogTransitionTime / Z->DistanceFogBlendTime;
		// When the new zone has no fog, the old colour is kept and the distances move out to the
		// far plane. A start of 1000 is at 1000 + 0.5 * 64536 = 33268 halfway through.
		FColor TargetColor = Viewer->LastFogColor;
		FLOAT TargetStart = FAR_CLIPPING_PLANE, TargetEnd = FAR_CLIPPING_PLANE;
		if (bZoneFog)
			TargetColor = Z->DistanceFogColor, TargetStart = Z->DistanceFogStart, TargetEnd = Z->DistanceFogEnd;
		// A blend time that is not a number ends the blend at once.
		if (!(A <= 1.f) || Node->ViewZone == 0)
		{
			// The finished blend becomes the base for the next zone change.
			Viewer->LastFogStart = TargetStart;
			Viewer->LastFogEnd = TargetEnd;
			Viewer->LastFogColor = TargetColor;
			A = 1.f;
			Viewer->FogTransitionTime = 1000000.f;
		}
		Fog.Start = FogLerp(Viewer->LastFogStart, TargetStart, A);
		Fog.End = FogLerp(Viewer->LastFogEnd, TargetEnd, A);
		const FColor& L = Viewer->LastFogColor;
		// With A between 0 and 1 each channel stays between two byte values, so the cast does not
		// wrap.
		Fog.Color = FColor(BYTE(appTrunc(FogLerp(L.R, TargetColor.R, A))), BYTE(appTrunc(FogLerp(L.G, TargetColor.G, A))),
		                   BYTE(appTrunc(FogLerp(L.B, TargetColor.B, A))), 255);
		// GetViewFrustum reads this so that its far plane does not cut into fog that is still
		// blending.
		Viewer->CurrentFogEnd = Fog.End;
		// Fog stays on while A is below 1 even in a zone without fog, so that the old fog can
		// recede instead of vanishing.
		Fog.bEnable = (bZoneFog || A < 1.f) && (Show & 0x80000);
		return Fog;
	}
	Fog.bEnable = bZoneFog && (Show & 0x80000);
	if (Z)
		Fog.Start = Z->DistanceFogStart, Fog.End = Z->DistanceFogEnd, Fog.Color = Z->DistanceFogColor;
	return Fog;
}

// A fogged physics volume around the viewer takes precedence over the zone. The viewer's zone
// blend state is left untouched while it does.
FViewFog ViewFog(FLevelSceneNode* Node, APlayerController* Viewer, DWORD Show)
{
	if (!Node->Parent && Viewer)
	{
		// For a pawn the volume around its head replaces the one around its body, even when the
		// head volume is null, so fog follows the eye through a water surface.
		APhysicsVolume* V = nullptr;
		if (AActor* Target = Viewer->GetViewTarget())
			V = Target->PhysicsVolume;
		if (APawn* P = Viewer->ViewTarget ? Viewer->ViewTarget->GetAPawn() : nullptr)
			V = P->HeadVolume;
		if (V && V->bDistanceFog)
		{
			FViewFog Fog;
			// Volume fog goes by this global and the wireframe test; the show flag that gates zone
			// fog is not looked at.
			Fog.bEnable = GEdShowFogInViewports && !(Node->Viewport && Node->Viewport->IsWire());
			Fog.Start = V->DistanceFogStart;
			Fog.End = V->DistanceFogEnd;
			Fog.Color = V->DistanceFogColor;
			return Fog;
		}
	}
	return ZoneFog(Node, Viewer, Show);
}
} // namespace

UBOOL GEdShowFogInViewports = 1;

// The outer push and pop keep this view's stencil and fog settings from reaching the caller's
// drawing.
void FLevelSceneNode::Render(FRenderInterface* RI)
{
	guard(FLevelSceneNode::Render);
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	const DWORD ShowFlags = Viewer ? Facts.ShowFlags : 0;
	// 1.
	RI->PushState();
	// 2. The stencil bit of this view's portal area (a device without
	// stencil draws children first and clears the depth instead).
	const UBOOL bStencil = UsesStencil();
	if (bStencil)
	{
		// Comparing a single bit for not-equal passes pixels where that bit is still clear: with
		// mask 4, a stencil of 0 passes and 4 fails. In mode 8 the last argument lets the passing
		// pixels be counted for appDrawDepthComplexity.
		RI->SetStencilOp(CF_NotEqual, StencilMask, StencilMask, SO_Keep, SO_Keep, SO_Increment,
		                 Viewer && Facts.RendMap == 8 ? 0xF : 0);
		DrawStencilTile(this, RI);
	}
	// 3.
	const FViewFog Fog = ViewFog(this, Viewer, ShowFlags);
	// Set even when fog is off, so that a view does not inherit the fog of the one drawn before
	// it.
	RI->SetDistanceFog(Fog.bEnable, Fog.Start, Fog.End, Fog.Color);
	// 4, 5 (the rigid-body constraints come with the rigid-body debug view).
	// A viewport without pixels draws no level.
	if (Viewport && Viewport->SizeX > 0 && Viewport->SizeY > 0)
		RenderLevel(this, RI);
	// 6.
	if (bStencil)
		DrawStencilTile(this, RI);
	// 7. The frame's debug lines go with the view that has no parent: a
	// child view (a sky zone's, a mirror's, a warp zone's) drawn first
	// would draw them in its own space and empty the queue before the
	// player's view.
	if (GTempLineBatcher && !Parent)
	{
		// The debug lines get this view's own transforms, rather than whatever RenderLevel last
		// set.
		RI->PushState();
		RI->SetTransform(TT_WorldToCamera, WorldToView);
		RI->SetTransform(TT_CameraToScreen, ViewToScreen);
		GTempLineBatcher->Render(RI, 1);
		RI->PopState();
	}
	// 8. The HUD's world-space overlays (a HUD without the event: a warned
	// no-op).
	if (Viewer && Viewer->HUDActor && !Viewer->HUDActor->bDeleteMe)
		appSendActorEvent(Viewer->HUDActor, ENGINE_WorldSpaceOverlays, nullptr, 0);
	// 9, 10.
	if (GStatGraph)
		GStatGraph->Render(Viewport, RI);
	RI->PopState();
	unguard;
}

// The planes come in the order left, bottom, right, top and, for a perspective view that is not
// wireframe, far. Normals point outward, so a point inside lies on the negative side of each plane
// that is not degenerate.
FConvexVolume FLevelSceneNode::GetViewFrustum()
{
	guard(FLevelSceneNode::GetViewFrustum);
	FConvexVolume Volume;
	const FVector Eye = ViewLocation;
	// The middle of the near plane lies inside all four sides. It serves both to orient their
	// normals and to give the view direction.
	const FVector Centre = Deproject(FPlane(0, 0, 0, NEAR_CLIPPING_PLANE));
	const INT RendMap = Viewport && Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).RendMap : 0;
	// A plane through three points whose normal faces away from Inside;
	// a degenerate one gets a zero normal.
	auto Side = [&](const FVector& A, const FVector& B, const FVector& C, const FVector& Inside)
	{
		FVector N = (B - A) ^ (C - A);
		if (N.SizeSquared() < 1e-8f)
		{
			// A zero plane is added rather than skipped, so the later planes keep their positions
			// in the volume.
			Volume.AddPlane(FPlane(0, 0, 0, 0));
			return;
		}
		N = N.SafeNormal();
		// With A at the origin, N (1, 0, 0) and Inside at (5, 0, 0), the dot product is 5, so N is
		// turned to (-1, 0, 0) and Inside measures -5.
		if ((N | (Inside - A)) > 0.f)
			N = -N;
		Volume.AddPlane(FPlane(N, N | A));
	};
	if (RendMap == 13 || RendMap == 14 || RendMap == 15)
	{
		// An orthographic projection leaves W at 1 everywhere, so the corners deproject with W 1
		// and the sides come out parallel instead of meeting at the eye.
		auto Corner = [&](FLOAT X, FLOAT Y, FLOAT Z) { return Deproject(FPlane(X, Y, Z, 1.f)); };
		const FVector Mid = Corner(0, 0, 0);
		Side(Corner(-1, -1, -1), Corner(-1, 1, -1), Corner(-1, -1, 1), Mid);
		Side(Corner(-1, -1, -1), Corner(1, -1, -1), Corner(-1, -1, 1), Mid);
		Side(Corner(1, -1, -1), Corner(1, 1, -1), Corner(1, -1, 1), Mid);
		Side(Corner(-1, 1, -1), Corner(1, 1, -1), Corner(-1, 1, 1), Mid);
		// Orthographic views get no far plane.
		return Volume;
	}
	// Z 0 with W at the near distance is a point on the near plane. Two such corners and the eye
	// fix each side plane.
	auto Near = [&](FLOAT X, FLOAT Y) { return Deproject(FPlane(X, Y, 0, NEAR_CLIPPING_PLANE)); };
	// Left, bottom, right, top.
	Side(Eye, Near(-1, -1), Near(-1, 1), Centre);
	Side(Eye, Near(-1, -1), Near(1, -1), Centre);
	Side(Eye, Near(1, -1), Near(1, 1), Centre);
	Side(Eye, Near(-1, 1), Near(1, 1), Centre);
	if (!(Viewport && Viewport->IsWire()))
	{
		// Nothing is visible beyond full fog, so the far plane can move in to the fog's end. The
		// larger of the zone's end and the blended end is used: 4000 and 20000 give 20000 while
		// old fog is still receding.
		FLOAT Far = FAR_CLIPPING_PLANE;
		AZoneInfo* Zone = GetZoneActor(ViewZone);
		APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
		const DWORD ShowFlags = Viewer ? appPlayerViewFacts(Viewer).ShowFlags : 0;
		if (Zone && Zone->bHasDistanceFog && (ShowFlags & 0x80000))
			Far = std::max(Zone->DistanceFogEnd, Viewer ? Viewer->CurrentFogEnd : 0.f);
		const FVector D = (Centre - Eye).SafeNormal();
		// The plane faces along the view. An eye at X 100 looking down +X with Far 4000 gives W
		// 4100.
		Volume.AddPlane(FPlane(D, D | (Eye + D * Far)));
	}
	return Volume;
	unguard;
}

// Also accepts a null projector, because a projection record can outlive its projector and still
// be drawn from what it copied.
UBOOL FLevelSceneNode::FilterProjector(AActor* P)
{
	guard(FLevelSceneNode::FilterProjector);
	if (!P)
		return 1;
	if (Viewport && Viewport->IsWire())
		return 0;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	if (P->bOwnerNoSee || P->bOnlyOwnerSee)
	{
		// Ownership is judged against ViewActor, which appInitChildSceneNode sets to null for
		// child views.
		const UBOOL bOwned = P->IsOwnedBy(ViewActor);
		if (bOwned && P->bOwnerNoSee && !(Viewer && Viewer->bShowOwnerHidden))
			return 0;
		if (!bOwned && P->bOnlyOwnerSee)
			return 0;
	}
	const FLOAT S = Viewer ? Viewer->CullDistanceScale : 1.f;
	// Squares are compared to avoid a square root. The scale stretches the distance: at scale 2 a
	// CullDistance of 1000 culls beyond 500. A CullDistance of 0 means no limit.
	if (P->CullDistance > 0.f && (P->Location - ViewLocation).SizeSquared() * S * S > P->CullDistance * P->CullDistance)
		return 0;
	// Without level info the detail counts as 0, so actors marked for high or super high detail
	// are dropped.
	const BYTE Detail = P->Level ? P->Level->DetailMode : 0;
	if ((P->bHighDetailOnly && Detail == 0) || (P->bSuperHighDetailOnly && Detail != 2))
		return 0;
	return 1;
	unguard;
}

// The order of the tests matters, since some of them accept the actor at once and so pass over all
// the tests below them.
UBOOL FLevelSceneNode::FilterActor(AActor* A)
{
	guard(FLevelSceneNode::FilterActor);
	if (!A)
		return 0;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	// Without a viewer no flag is set, so just brushes without a static mesh get past the first
	// two tests.
	const DWORD Show = Viewer ? appPlayerViewFacts(Viewer).ShowFlags : 0;
	// The show flags first: actors (brushes always), static meshes,
	// collision volumes.
	if (!(Show & 0x8) && !A->IsA(ABrush::StaticClass()))
		return 0;
	if (!(Show & 0x8000) && A->StaticMesh)
		return 0;
	// Accepts before the detail, hidden and ownership tests, so a blocking volume shows under this
	// flag even when it is hidden.
	if ((Show & 0x80000000) && A->IsA(ABlockingVolume::StaticClass()))
		return 1;
	if (!GIsEditor)
	{
		const BYTE Detail = A->Level ? A->Level->DetailMode : 0;
		if ((A->bHighDetailOnly && Detail == 0) || (A->bSuperHighDetailOnly && Detail != 2))
			return 0;
		if (GIsPixomatic && (A->bHighDetailOnly || A->bSuperHighDetailOnly))
			return 0;
		// Stands before the bHidden test so that hidden volumes can be shown for inspection.
		if ((Show & 0x800000) && A->Brush && A->IsAVolume())
			return 1;
		if (A->bHidden || (A->bOnlyDrawIfAttached && !A->Base))
			return 0;
		// Ownership: the cheap flags before the owner-chain walk.
		if (A->bOwnerNoSee || A->bOnlyOwnerSee)
		{
			const UBOOL bOwned = A->IsOwnedBy(ViewActor);
			if (bOwned && A->bOwnerNoSee && !(Viewer && Viewer->bShowOwnerHidden))
				return 0;
			if (!bOwned && A->bOnlyOwnerSee)
				return 0;
		}
	}
	else
	{
		// The editor ignores bHidden and the ownership flags; volumes and antiportals depend on
		// the show flag, and bEditorHidden is tested instead.
		if ((A->Brush && A->IsAVolume()) || A->IsA(AAntiPortalActor::StaticClass()))
			if (!(Show & 0x800000))
				return 0;
		if (A->IsAMover() && A->StaticMesh && !(Show & 0x400))
			return 0;
		if (A->bEditorHidden)
			return 0;
	}
	// An actor on a bone of a skeletal base is drawn by its base.
	if (A->Base && A->AttachmentBone != NAME_None && A->Base->Mesh && appMeshIsSkeletal(A->Base->Mesh))
		return 0;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    FCameraSceneNode.
-----------------------------------------------------------------------------*/

namespace
{
// Angles are rotator units, 65536 to a full turn, looked up in the engine's sine table.
FLOAT TableSin(INT A)
{
	return GMath.SinTab(A);
}
FLOAT TableCos(INT A)
{
	// The cosine is the sine of a quarter turn less the angle: A of 0 looks up 16384, whose sine
	// is 1.
	return GMath.SinTab(16384 - A);
}
UBOOL IsOrtho(INT RendMap)
{
	return RendMap == 13 || RendMap == 14 || RendMap == 15;
}
} // namespace

namespace
{
// The three turns that undo a rotation, in the order the camera applies
// them (yaw, then pitch, then roll).
void SceneInverseRotationParts(const FRotator& R, FMatrix& Yaw, FMatrix& Pitch, FMatrix& Roll)
{
	// The sines take negated angles, which is what makes these turns the inverse ones. At yaw
	// 16384 CY is 0 and SY_ is -1, so the facing direction (0, 1, 0) turns to (1, 0, 0).
	const FLOAT CY = TableCos(R.Yaw), SY_ = TableSin(-R.Yaw);
	const FLOAT CP = TableCos(R.Pitch), SP = TableSin(-R.Pitch);
	const FLOAT CR = TableCos(R.Roll), SR = TableSin(-R.Roll);
	Yaw = FMatrix(FPlane(CY, SY_, 0, 0), FPlane(-SY_, CY, 0, 0), FPlane(0, 0, 1, 0), FPlane(0, 0, 0, 1));
	Pitch = FMatrix(FPlane(CP, 0, SP, 0), FPlane(0, 1, 0, 0), FPlane(-SP, 0, CP, 0), FPlane(0, 0, 0, 1));
	Roll = FMatrix(FPlane(1, 0, 0, 0), FPlane(0, CR, -SR, 0), FPlane(0, SR, CR, 0), FPlane(0, 0, 0, 1));
}

FMatrix SceneTranslation(const FVector& V)
{
	FMatrix M = FMatrix::Identity;
	// Translation sits in the last row because vectors multiply from the left.
	M.M[3][0] = V.X, M.M[3][1] = V.Y, M.M[3][2] = V.Z;
	return M;
}
} // namespace

// Takes the eye as arguments rather than from a node, so FActorSceneNode::Render can also build a
// view for a fixed location. SX and SY are scaled into the view's x and y axes.
FMatrix appCameraWorldToView(const FVector& O, const FRotator& R, INT RendMap, FLOAT SX, FLOAT SY)
{
	FMatrix T = FMatrix::Identity;
	if (IsOrtho(RendMap))
	{
		// Each row is a world axis; columns are view x, view y, depth.
		FMatrix M;
		// Only the nonzero cells are written below, so this relies on FMatrix being constructed as
		// all zeros.
		M.M[3][3] = 1.f;
		if (RendMap == 13)
		{
			// Looks down the Z axis with world Y running down the view. With unit scales and O at
			// (100, 50, 0), the point (110, 50, 20) becomes (10, 0, -20).
			M.M[0][0] = SX, M.M[1][1] = -SY, M.M[2][2] = -1.f;
			// Depth gets no offset in any of the three modes; the projection in UpdateMatrices
			// centres its depth range on the world origin instead.
			M.M[3][0] = -SX * O.X, M.M[3][1] = SY * O.Y;
		}
		else if (RendMap == 14)
		{
			M.M[0][0] = SX, M.M[2][1] = SY, M.M[1][2] = -1.f;
			M.M[3][0] = -SX * O.X, M.M[3][1] = -SY * O.Z;
		}
		else
		{
			M.M[1][0] = SX, M.M[2][1] = SY, M.M[0][2] = 1.f;
			M.M[3][0] = -SX * O.Y, M.M[3][1] = -SY * O.Z;
		}
		return M;
	}
	// The eye must move to the origin before the turns, because they rotate about the origin.
	T.M[3][0] = -O.X, T.M[3][1] = -O.Y, T.M[3][2] = -O.Z;
	FMatrix Yaw, Pitch, Roll;
	SceneInverseRotationParts(R, Yaw, Pitch, Roll);
	// Swaps axes from X forward, Y right, Z up to x right, y up, z depth: (10, 0, 0) straight
	// ahead becomes (0, 0, 10).
	const FMatrix Basis(FPlane(0, 0, 1, 0), FPlane(SX, 0, 0, 0), FPlane(0, SY, 0, 0), FPlane(0, 0, 0, 1));
	return T * Yaw * Pitch * Roll * Basis;
}

FCameraSceneNode::FCameraSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget, AActor* InViewActor,
                                   const FVector& InLocation, const FRotator& InRotation, FLOAT InFOV)
    : FLevelSceneNode(InViewport, InRenderTarget), ViewRotation(InRotation), FieldOfView(InFOV)
{
	ViewActor = InViewActor;
	// Set ahead of the zone lookup and UpdateMatrices, which both read it.
	ViewLocation = InLocation;
	// The zone the eye is in.
	ViewZone = Model && Level ? Model->PointRegion(Level->GetLevelInfo(), ViewLocation).ZoneNumber : 0;
	UpdateMatrices();
}

// Rebuilds all the matrices from the location, rotation, field of view and the viewport's axis
// scales. It must be called again when one of these changes, as the cinematic view does.
void FCameraSceneNode::UpdateMatrices()
{
	guard(FCameraSceneNode::UpdateMatrices);
	const INT RendMap = Viewport && Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).RendMap : 0;
	const FLOAT SX = Viewport ? Viewport->ViewAxisScaleX : 1.f;
	const FLOAT SY = Viewport ? Viewport->ViewAxisScaleY : 1.f;
	const FLOAT W = RenderTarget ? FLOAT(RenderTarget->GetWidth()) : 1.f;
	const FLOAT H = RenderTarget ? FLOAT(RenderTarget->GetHeight()) : 1.f;
	WorldToView = appCameraWorldToView(ViewLocation, ViewRotation, RendMap, SX, SY);
	ViewToWorld = WorldToView.Inverse();
	ViewToScreen = FMatrix();
	if (IsOrtho(RendMap))
	{
		// World units per pixel. A zoom of 12000 on an 800 pixel viewport gives 1. The pointers
		// need no test, because RendMap is nonzero here only if both exist.
		const FLOAT Zoom = appPlayerViewFacts(Viewport->Actor).OrthoZoom / (FLOAT(Viewport->SizeX) * 15.0f);
		// Half the target's width in world units maps to 1: at zoom 1 and 800 pixels a point 400
		// units from the centre lands on the edge.
		ViewToScreen.M[0][0] = 1.f / (Zoom * W * 0.5f);
		ViewToScreen.M[1][1] = 1.f / (Zoom * H * 0.5f);
		// With the 0.5 below, depths from -262144 to 262144 map to 0 through 1, so geometry behind
		// the eye position is kept as well.
		ViewToScreen.M[2][2] = 1.f / 524288.f;
		ViewToScreen.M[3][2] = 0.5f;
		ViewToScreen.M[3][3] = 1.f;
	}
	else
	{
		// A field of view outside 1..179 (or not a number) would make an
		// infinite projection.
		const FLOAT FOV = std::isfinite(FieldOfView) ? std::clamp(FieldOfView, 1.f, 179.f) : 90.f;
		// The constant is pi / 360, which halves the angle and turns it to radians. A field of
		// view of 90 gives tan 45 degrees, which is 1.
		const FLOAT T = FLOAT(std::tan(DOUBLE(FOV) * 0.008726646));
		const FLOAT N = NEAR_CLIPPING_PLANE, F = FAR_CLIPPING_PLANE;
		ViewToScreen.M[0][0] = 1.f / T;
		// The field of view is horizontal; the aspect ratio widens the vertical scale, to 1.333 at
		// 800 by 600 and 90 degrees.
		ViewToScreen.M[1][1] = (W / H) / T;
		// Together with the -N * F / (F - N) below, a depth of N maps to 0 and F to 1 after the
		// division by W.
		ViewToScreen.M[2][2] = F / (F - N);
		// Copies the view depth into W, which makes the later division a perspective one.
		ViewToScreen.M[2][3] = 1.f;
		ViewToScreen.M[3][2] = -N * F / (F - N);
	}
	ScreenToView = ViewToScreen.Inverse();
	UpdateDerived();
	unguard;
}

namespace
{
// The clear of a camera view: always in a wireframe game view, else only
// when the canvas does not draw the level.
void ClearView(UViewport* Viewport, FRenderInterface* RI)
{
	const UBOOL RenderLevel = Viewport->Canvas && Viewport->Canvas->bRenderWorld;
	if ((!GIsEditor && Viewport->IsWire()) || !RenderLevel)
		RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.0f, 1, 0);
}

void CountingStencil(FRenderInterface* RI)
{
	// Each passing pixel adds one to its stencil value, and the 0xF limits the count to the low
	// four bits.
	RI->SetStencilOp(CF_Always, 0, 0, SO_Keep, SO_Keep, SO_Increment, 0xF);
}

// A tile over the viewport's pixels (X1, Y1)-(X2, Y2) in one material.
void ViewTile(UViewport* Viewport, FRenderInterface* RI, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT Z,
              UMaterial* Material, FColor Color)
{
	FCanvasUtil Canvas(&Viewport->BackBufferTarget, RI);
	Canvas.DrawTile(X1, Y1, X2, Y2, 0, 0, 0, 0, Z, Material, Color);
	// The tile must go out before the caller changes the stencil test for its next tile.
	Canvas.Flush();
}
} // namespace

FColor appDepthComplexityColor(INT Layers)
{
	// Red climbs in steps of 64, from 0 at no layers to 192 at three, over full green.
	if (Layers <= 3)
		return FColor(BYTE(64 * Layers), 255, 0, 255);
	// Green falls by 21 for each layer. Four layers give 59 - 84 = -25, which masks to 231, and
	// fifteen give -256, which masks to 0.
	return FColor(255, BYTE((59 - 21 * Layers) & 0xFF), 0, 255);
}

// Paints each pixel by its stencil count and adds a colour key down the right edge. It reads the
// counts that CountingStencil gathered, so it has to run after the drawing being measured.
void appDrawDepthComplexity(UViewport* Viewport, FRenderInterface* RI)
{
	guard(appDrawDepthComplexity);
	static FRenderSolidMaterial White;
	UFinalBlend* Blend = White.Get(TEXT("DepthComplexityBlend"));
	Blend->ZTest = 0;
	const FLOAT W = FLOAT(Viewport->SizeX), H = FLOAT(Viewport->SizeY), Band = H / 16.f;
	for (INT i = 0; i < 16; i++)
	{
		const FColor C = appDepthComplexityColor(i);
		// The mask compares just the low four bits. At i 0 that is a count of 1, and at i 15 the
		// sum carries out of them, so the pass matches a count of 0.
		RI->SetStencilOp(CF_Equal, DWORD(i + 1) | 0xFFFFFFF0u, 0xF, SO_Keep, SO_Keep, SO_Keep, 0);
		ViewTile(Viewport, RI, 0, 0, W - 32.f, H, 0, Blend, C);
		// The key is drawn whatever the stencil holds, one band for each colour from the top; at
		// 768 pixels a band is 48 high.
		RI->SetStencilOp(CF_Always, 0, 0, SO_Keep, SO_Keep, SO_Keep, 0);
		ViewTile(Viewport, RI, W - 32.f, FLOAT(i) * Band, W, FLOAT(i + 1) * Band, 0, Blend, C);
	}
	unguard;
}

FColor appScreenFlashColor(const FVector& FlashScale, const FVector& FlashFog, UBOOL& bDraw)
{
	// A value that is not finite becomes 0. For the scale that means full cover, for the fog
	// colour it means black.
	auto Unit = [](FLOAT V) { return std::isfinite(V) ? std::clamp(V, 0.f, 1.f) : 0.f; };
	const FLOAT S = Unit(FlashScale.X);
	// A scale of 1 or more needs no tile. Below it the rest becomes alpha: 0.75 leaves 0.25 * 255
	// = 63.75, floored to 63.
	bDraw = S < 1.f;
	auto Byte = [](FLOAT V) { return BYTE(std::clamp(appFloor(V * 255.f), 0, 255)); };
	return FColor(Byte(Unit(FlashFog.X)), Byte(Unit(FlashFog.Y)), Byte(Unit(FlashFog.Z)), Byte(1.f - S));
}

void FCameraSceneNode::Render(FRenderInterface* RI)
{
	guard(FCameraSceneNode::Render);
	const INT RendMap = appPlayerViewFacts(Viewport->Actor).RendMap;
	RI->PushState();
	// Counting starts before the level is drawn, and the counts are shown after it within the same
	// pushed state.
	if (RendMap == 8)
		CountingStencil(RI);
	ClearView(Viewport, RI);
	FLevelSceneNode::Render(RI);
	if (RendMap == 8)
		appDrawDepthComplexity(Viewport, RI);
	UpdateVertexPools(Viewport);
	if (Viewport->Canvas && Viewport->Canvas->Batcher)
		Viewport->Canvas->Batcher->Flush();
	RI->PopState();
	unguard;
}

/*-----------------------------------------------------------------------------
    FPlayerSceneNode.
-----------------------------------------------------------------------------*/

void FPlayerSceneNode::Render(FRenderInterface* RI)
{
	// Draws a whole player frame: interactions before the scene, the level, the flash, the HUD,
	// interactions after it and statistics. Batched canvas work is flushed between the stages, so
	// each draws under its own state and in this order.
	guard(FPlayerSceneNode::Render);
	check(Viewport);
	const INT RendMap = Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).RendMap : 0;
	// If the viewport's outer is not a client, there is no HUD band, no interaction master and no
	// screen flash.
	UClient* Client = Cast<UClient>(Viewport->GetOuter());
	const FLOAT ScaleHUDX = Client ? Client->ScaleHUDX : 0.f;
	const UBOOL HUDBand = ScaleHUDX > 0.f && ScaleHUDX < 1.f;
	// 1, 2.
	RI->PushState();
	if (RendMap == 8)
		CountingStencil(RI);
	ClearView(Viewport, RI);
	// 3.
	if (Viewport->Canvas)
	{
		Viewport->Canvas->Update();
		if (Viewport->Canvas->Batcher)
			Viewport->Canvas->Batcher->Flush();
	}
	// 4.
	UInteractionMaster* Master = Client ? Client->InteractionMaster : nullptr;
	UCanvas* Canvas = Viewport->Canvas;
	if (Master && Canvas)
	{
		const DWORD Start = appCycles();
		Master->MasterProcessPreRender(Canvas);
		GStats.AddDword(GEngineStats.STATS_Game_InteractionPre, appCyclesSince(Start));
	}
	// 5. The level view.
	if (Canvas && Canvas->bRenderWorld)
	{
		check(Viewport->Actor);
		// A letterbox band of the cinematic ratio (one not above 0 or not a
		// number leaves the view whole).
		const FLOAT Ratio = Viewport->CinematicsRatio;
		const UBOOL bCinematic = Viewport->bRenderCinematics && std::isfinite(Ratio) && Ratio > 0.f;
		const FLOAT H = FLOAT(Viewport->SizeY);
		if (bCinematic)
		{
			// The level will cover just the band, so the bars above and below are blacked out
			// first.
			RI->Clear(1, FColor(0, 0, 0, 255), 0, 1.f, 0, 0);
			// Stretching the view's y axis by the ratio cancels the squash of the shorter
			// viewport. The matrices must be rebuilt, as they have the scale baked in.
			Viewport->ViewAxisScaleY = Ratio;
			UpdateMatrices();
			// With H 600 and a ratio of 1.25 the band is 480 high and starts at 60.
			RI->SetViewport(0, appTrunc((H - H / Ratio) * 0.5f), Viewport->SizeX, appTrunc(H / Ratio));
		}
		// The player's camera effects around the scene.
		const INT NumEffects = appCameraEffectsPre(Viewport->Actor, Viewport, RI);
		// Calls the level pass directly; the camera node's Render would clear and draw the depth
		// complexity on its own.
		FLevelSceneNode::Render(RI);
		if (Canvas->Batcher)
			Canvas->Batcher->Flush();
		appCameraEffectsPost(Viewport->Actor, Viewport, RI, NumEffects);
		if (bCinematic)
		{
			// Scale, matrices and viewport all return to the full view before the controller's
			// PostRender, the flash and the HUD use them.
			Viewport->ViewAxisScaleY = 1.f;
			UpdateMatrices();
			RI->SetViewport(0, 0, Viewport->SizeX, Viewport->SizeY);
		}
		if (APlayerController* Viewer = Viewport->Actor)
		{
			Viewer->PostRender(this);
			if (Canvas->Batcher)
				Canvas->Batcher->Flush();
		}
		// The screen flash.
		const FPlayerViewFacts Facts = appPlayerViewFacts(Viewport->Actor);
		const UBOOL bFlashes = Client && Client->ScreenFlashes;
		UBOOL bDraw = 0;
		// With flashes off, a scale of 1 and no fog are passed, which leaves bDraw at 0.
		const FColor Flash = appScreenFlashColor(bFlashes ? Facts.FlashScale : FVector(1, 1, 1),
		                                         bFlashes ? Facts.FlashFog : FVector(0, 0, 0), bDraw);
		if (bDraw)
		{
			static FRenderSolidMaterial White;
			UFinalBlend* Blend = White.Get(TEXT("ScreenFlashBlend"));
			Blend->FrameBufferBlending = 2;
			Blend->ZWrite = 0;
			ViewTile(Viewport, RI, 0, 0, FLOAT(Viewport->SizeX), FLOAT(Viewport->SizeY), 0, Blend, Flash);
		}
	}
	// 6.
	RI->PixoSetHint(2);
	// 7.
	if (HUDBand)
		RI->SetViewport(appTrunc(Viewport->SizeX * ScaleHUDX), 0, appTrunc(Viewport->SizeX * ScaleHUDX),
		                Viewport->SizeY);
	// 8.
	APlayerController* PC = Viewport->Actor;
	if (PC && Canvas && (appPlayerViewFacts(PC).ShowFlags & 0x8))
	{
		const DWORD Start = appCycles();
		// The flag is up just around the HUD's drawing and comes down below whether or not a HUD
		// was there.
		GUglyHackFlags |= 2;
		if (AHUD* HUD = PC->HUDActor)
		{
			if (!HUD->bDeleteMe)
			{
				AHUDEvents::PostRender_Parms Parms{Canvas};
				appSendActorEvent(HUD, ENGINE_PostRender, &Parms, 0);
				// Flushed here so that the HUD's batched tiles are drawn before the band viewport
				// is undone.
				if (Canvas->Batcher)
					Canvas->Batcher->Flush();
			}
		}
		GUglyHackFlags &= ~2u;
		GStats.AddDword(GEngineStats.STATS_Game_HUDPostRender, appCyclesSince(Start));
	}
	// 9.
	if (HUDBand)
		RI->SetViewport(0, 0, Viewport->SizeX, Viewport->SizeY);
	// 10.
	if (Master && Canvas)
	{
		const DWORD Start = appCycles();
		Master->MasterProcessPostRender(Canvas);
		GStats.AddDword(GEngineStats.STATS_Game_InteractionPost, appCyclesSince(Start));
	}
	// 11, 12. The statistics page, in green, measured into its own counter.
	if (Viewport->Canvas)
	{
		Viewport->Canvas->PenColor = FColor(0, 255, 0, 255);
		const DWORD Start = appCycles();
		GStats.Render(Viewport, Level ? Level->Engine : nullptr);
		GStats.AddDword(GEngineStats.STATS_Frame_StatsRender, appCyclesSince(Start));
	}
	// 12, 13.
	if (RendMap == 8)
		appDrawDepthComplexity(Viewport, RI);
	UpdateVertexPools(Viewport);
	if (Viewport->Canvas && Viewport->Canvas->Batcher)
		Viewport->Canvas->Batcher->Flush();
	RI->PopState();
	unguard;
}

/*-----------------------------------------------------------------------------
    Child level nodes: sky, mirror, warp zone.
-----------------------------------------------------------------------------*/

void appInitChildSceneNode(FLevelSceneNode& Child, FLevelSceneNode* Parent, INT Zone, const FMatrix& Transform)
{
	guard(appInitChildSceneNode);
	// The child was constructed as a root node from a viewport and target, so its parent and depth
	// are filled in here.
	Child.Parent = Parent;
	Child.RecursionDepth = Parent->RecursionDepth + 1;
	Child.Level = Parent->Level;
	Child.Model = Parent->Model;
	Child.ViewActor = nullptr;
	Child.ViewZone = Zone;
	Child.ExcludedZone = -1;
	Child.StencilMask = 0;
	// One stencil bit per child; after the eighth there is none left.
	if (UViewport* Viewport = Child.Viewport)
	{
		Child.StencilMask = Viewport->NextStencilBit;
		// Bits run 1, 2, 4 up to 128. Shifting 128 leaves 0 in the byte, and UsesStencil is then
		// false for later children.
		Viewport->NextStencilBit = BYTE(Viewport->NextStencilBit << 1);
	}
	// Transform takes the child's world to the parent's, after which the parent's own view
	// applies. The inverse product therefore runs the other way round.
	const FMatrix Inverse = Transform.Inverse();
	Child.WorldToView = Transform * Parent->WorldToView;
	Child.ViewToWorld = Parent->ViewToWorld * Inverse;
	Child.ViewToScreen = Parent->ViewToScreen;
	Child.ScreenToView = Parent->ScreenToView;
	Child.UpdateDerived();
	// The parent's eye seen from the child's side, so distance tests there measure from the right
	// place.
	Child.ViewLocation = Inverse.TransformFVector(Parent->ViewLocation);
	unguard;
}

namespace
{
// The transform of a sky view: the sky zone's zone actor (the level info
// when the zone has none) is the eye, turned back by its rotation, moved to
// the parent's eye.
FMatrix SkyTransform(FLevelSceneNode* Parent, INT Zone)
{
	AActor* Z = nullptr;
	if (Parent->Model && Zone >= 0 && Zone < FBSPNODE_MAX_ZONES)
		Z = Cast<AActor>(Parent->Model->Zones[Zone].ZoneActor);
	if (!Z && Parent->Level)
		Z = Parent->Level->GetLevelInfo();
	if (!Z)
		return FMatrix::Identity;
	FMatrix Yaw, Pitch, Roll;
	SceneInverseRotationParts(Z->Rotation, Yaw, Pitch, Roll);
	// Takes the sky actor's position to the origin and on to the parent's eye. The parent's
	// rotation still applies through its WorldToView, so the sky turns with the player but does
	// not shift as the player moves.
	return SceneTranslation(-Z->Location) * Yaw * Pitch * Roll * SceneTranslation(Parent->ViewLocation);
}
} // namespace

FSkySceneNode::FSkySceneNode(FLevelSceneNode* InParent, INT InZone)
    : FLevelSceneNode(InParent->Viewport, InParent->RenderTarget)
{
	appInitChildSceneNode(*this, InParent, InZone, SkyTransform(InParent, InZone));
}

// Reflects a point P to P - 2 (P.N - W) N. For the plane Z = 10 a point at Z 4 goes to -4 + 20 =
// 16. The normal must have unit length. The reflection reverses the sign of the view's
// Determinant.
FMatrix MirrorMatrix(const FPlane& P)
{
	const FLOAT N[3] = {P.X, P.Y, P.Z};
	FMatrix M;
	for (INT i = 0; i < 3; i++)
		for (INT j = 0; j < 3; j++)
			M.M[i][j] = (i == j ? 1.f : 0.f) - 2.f * N[i] * N[j];
	for (INT j = 0; j < 3; j++)
		M.M[3][j] = 2.f * P.W * N[j];
	M.M[3][3] = 1.f;
	return M;
}

FMirrorSceneNode::FMirrorSceneNode(FLevelSceneNode* InParent, const FPlane& MirrorPlane, INT InZone, INT InSurface)
    : FLevelSceneNode(InParent->Viewport, InParent->RenderTarget), MirrorSurface(InSurface)
{
	appInitChildSceneNode(*this, InParent, InZone, MirrorMatrix(MirrorPlane));
}

// Takes world points into the frame of C: the columns are its axes, and the last row moves Origin
// to 0.
FMatrix appCoordsMatrix(const FCoords& C)
{
	return FMatrix(FPlane(C.XAxis.X, C.YAxis.X, C.ZAxis.X, 0), FPlane(C.XAxis.Y, C.YAxis.Y, C.ZAxis.Y, 0),
	               FPlane(C.XAxis.Z, C.YAxis.Z, C.ZAxis.Z, 0),
	               FPlane(-(C.Origin | C.XAxis), -(C.Origin | C.YAxis), -(C.Origin | C.ZAxis), 1));
}

FWarpZoneSceneNode::FWarpZoneSceneNode(FLevelSceneNode* InParent, AWarpZoneInfo* WarpZone)
    : FLevelSceneNode(InParent->Viewport, InParent->RenderTarget)
{
	AWarpZoneInfo* Other = WarpZone->LinkedWarpZone;
	// A warp zone without a linked partner has no view to show, so the caller must have checked
	// the link.
	check(Other);
	const INT ToZone = Other->Region.ZoneNumber;
	appInitChildSceneNode(*this, InParent, ToZone,
	                      appCoordsMatrix(Other->WarpCoords) * appCoordsMatrix(WarpZone->WarpCoords.Transpose()));
	// Has to follow appInitChildSceneNode, which resets ExcludedZone to -1.
	ExcludedZone = ToZone;
}

/*-----------------------------------------------------------------------------
    FActorSceneNode.
-----------------------------------------------------------------------------*/

FActorSceneNode::FActorSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget, AActor* InDrawnActor,
                                 AActor* InViewActor, const FVector& InLocation, const FRotator& InRotation,
                                 FLOAT InFOV)
    : FCameraSceneNode(InViewport, InRenderTarget, InViewActor, InLocation, InRotation, InFOV), DrawnActor(InDrawnActor)
{
}

// Draws a single actor with the lights and projections that reach it. FilterActor is not
// consulted, so a hidden actor is drawn as well.
void FActorSceneNode::Render(FRenderInterface* RI)
{
	guard(FActorSceneNode::Render);
	// 1.
	FMemStackMark Mark(GSceneMem);
	RI->PushState();
	// 2. A fixed-visibility viewer keeps the view it had when it was fixed.
	const FPlayerViewFacts Facts =
	    Viewport && Viewport->Actor ? appPlayerViewFacts(Viewport->Actor) : FPlayerViewFacts();
	FMatrix View = WorldToView;
	if (Viewport && Viewport->Actor && Facts.bFixedVisibility)
		View = appCameraWorldToView(Facts.FixedLocation, Facts.FixedRotation, Facts.RendMap, Viewport->ViewAxisScaleX,
		                            Viewport->ViewAxisScaleY);
	RI->SetTransform(TT_WorldToCamera, View);
	RI->SetTransform(TT_CameraToScreen, ViewToScreen);
	// 3.
	FDynamicActor* Proxy = DrawnActor ? DrawnActor->GetActorRenderData() : nullptr;
	if (Proxy)
	{
		// 4. Lights from the leaves the actor touches, in the lit modes.
		TList<FDynamicLight*>* Lights = nullptr;
		const INT Mode = Facts.RendMap;
		APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
		const UBOOL bLitMode = appGathersLights(Viewer, Mode);
		UModel* LevelModel = DrawnActor->XLevel ? DrawnActor->XLevel->Model : nullptr;
		if (bLitMode)
		{
			// A new tag makes every light count as not yet seen without touching the lights, so
			// one listed in several leaves is taken once.
			GConsideredTag++;
			FDynamicLight* Candidates[MAX_VIEW_LIGHTS];
			INT NumCandidates = 0;
			const FSphere& Sphere = Proxy->BoundingSphere;
			const UBOOL bStaticallyLit =
			    DrawnActor->DrawType == DT_StaticMesh && DrawnActor->bStatic && !DrawnActor->bLightChanged;
			for (INT Leaf : DrawnActor->RenderLeaves)
			{
				// A stale leaf index is skipped, and a negative LightList means the leaf has no
				// lights.
				if (!LevelModel || !LevelModel->Leaves.IsValidIndex(Leaf) || LevelModel->Leaves(Leaf).LightList < 0)
					continue;
				// LightList is the start of a run in Lights that ends at a null entry. The loop
				// also stops when the fixed candidate array is full.
				for (INT i = LevelModel->Leaves(Leaf).LightList;
				     i < LevelModel->Lights.Num() && LevelModel->Lights(i) && NumCandidates < MAX_VIEW_LIGHTS; i++)
				{
					AActor* LightActor = Cast<AActor>(LevelModel->Lights(i));
					FDynamicLight* Light = LightActor ? LightActor->GetLightRenderData() : nullptr;
					// A statically lit mesh takes just dynamic lights. The double negation
					// compares the two special-lit flags as truth values: they must agree.
					if (!Light || (bStaticallyLit && !Light->Dynamic) ||
					    !LightActor->bSpecialLit != !DrawnActor->bSpecialLit || Light->ConsideredTag == GConsideredTag)
						continue;
					// Sunlight has no range. Other lights must touch the bounding sphere: with
					// radius 500 and a sphere of 50, a light 540 away is kept and one 560 away is
					// dropped.
					if (LightActor->LightEffect != LE_Sunlight &&
					    (Light->Position - FVector(Sphere.X, Sphere.Y, Sphere.Z)).Size() > Light->Radius + Sphere.W)
						continue;
					Light->ConsideredTag = GConsideredTag;
					Candidates[NumCandidates++] = Light;
				}
			}
			if (NumCandidates)
				Lights = GetRelevantLights(this, Proxy, Sphere, Candidates, NumCandidates);
		}
		// 5. The level's dynamic projections that reach the actor; lapsed
		// ones leave the level's list. A record whose projector went still
		// draws from what it copied.
		TList<FProjectorRenderInfo*>* Projectors = nullptr;
		ULevel* ProjectorLevel = DrawnActor->XLevel;
		if (DrawnActor->bAcceptsProjectors && ProjectorLevel)
		{
			ALevelInfo* Info = ProjectorLevel->GetLevelInfo();
			const DOUBLE Now = Info ? DOUBLE(Info->TimeSeconds) : 0.0;
			UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
			const UBOOL bDrawable = appProjectorsDrawable(Client, Viewport ? Viewport->RenDev : nullptr);
			TArray<FProjectorRenderInfo*>& Infos = ProjectorLevel->ProjectorInfos;
			// The index advances only past kept records, because a removal puts an unexamined
			// record into the same slot.
			for (INT i = 0; i < Infos.Num();)
			{
				FProjectorRenderInfo* R = Infos(i);
				if (!R || !R->Keep(Now, bDrawable))
				{
					// The last record fills the gap, so removal is cheap but the list's order is
					// not kept.
					Infos(i) = Infos(Infos.Num() - 1);
					Infos.Remove(Infos.Num() - 1);
					// The list holds a reference to each record, which is given up once the record
					// is out of it.
					if (R)
						R->RemoveReference();
					continue;
				}
				i++;
				if (FilterProjector(R->Projector) &&
				    appProjectorReachesActor(R, DrawnActor, Proxy->BoundingBox, Projectors))
					appListPush(Projectors, R);
			}
		}
		// 6.
		RI->SetCullMode(Proxy->Determinant * Determinant < 0.f ? CM_CCW : CM_CW);
		// 7.
		Proxy->Render(this, Lights, Projectors, RI);
	}
	// 8.
	RI->PopState();
	// Gives back what was taken from GSceneMem since the mark, so it has to wait until the proxy
	// has been drawn.
	Mark.Pop();
	unguard;
}
