// Scene nodes: the base node's view transforms and projection, the level
// node's fields, the camera node's matrices and the player node's frame.
#include "ZrSceneNode.h"
#include "Engine.h"
#include "ZrSceneNodeKinds.h"
#include "ZrStandInsRender.h"

FLOAT FAR_CLIPPING_PLANE = 65536.0f;

FSceneMemStack& appSceneMem()
{
	static FSceneMemStack Stack;
	return Stack;
}

/*-----------------------------------------------------------------------------
    FSceneNode.
-----------------------------------------------------------------------------*/

FSceneNode::FSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget)
    : Viewport(InViewport), RenderTarget(InRenderTarget), Parent(nullptr), RecursionDepth(0),
      WorldToView(FMatrix::Identity), ViewToWorld(FMatrix::Identity), ViewToScreen(FMatrix::Identity),
      ScreenToView(FMatrix::Identity), WorldToScreen(FMatrix::Identity), ScreenToWorld(FMatrix::Identity),
      ViewLocation(0, 0, 0), PixelStepX(0, 0, 0), PixelStepY(0, 0, 0), Determinant(1.f)
{
}

FSceneNode::FSceneNode(FSceneNode* InParent)
    : Viewport(InParent->Viewport), RenderTarget(InParent->RenderTarget), Parent(InParent),
      RecursionDepth(InParent->RecursionDepth + 1), WorldToView(InParent->WorldToView),
      ViewToWorld(InParent->ViewToWorld), ViewToScreen(InParent->ViewToScreen), ScreenToView(InParent->ScreenToView),
      WorldToScreen(InParent->WorldToScreen), ScreenToWorld(InParent->ScreenToWorld),
      ViewLocation(InParent->ViewLocation), PixelStepX(InParent->PixelStepX), PixelStepY(InParent->PixelStepY),
      Determinant(InParent->WorldToScreen.Determinant())
{
}

FPlane FSceneNode::Project(const FVector& P) const
{
	const FPlane S = WorldToScreen.TransformFPlane(FPlane(P.X, P.Y, P.Z, 1.f));
	const FLOAT R = 1.f / S.W;
	return FPlane(S.X * R, S.Y * R, S.Z * R, S.W);
}

FVector FSceneNode::Deproject(const FPlane& S) const
{
	const FPlane W = ScreenToWorld.TransformFPlane(FPlane(S.X * S.W, S.Y * S.W, S.Z * S.W, S.W));
	return FVector(W.X, W.Y, W.Z);
}

void FSceneNode::UpdateDerived()
{
	WorldToScreen = WorldToView * ViewToScreen;
	ScreenToWorld = ScreenToView * ViewToWorld;
	Determinant = WorldToScreen.Determinant();
	const INT W = Viewport ? Viewport->SizeX : 0;
	const INT H = Viewport ? Viewport->SizeY : 0;
	const FLOAT SX = W > 0 ? 2.f / FLOAT(W) : 0.f;
	const FLOAT SY = H > 0 ? 2.f / FLOAT(H) : 0.f;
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
	if (InViewport && InViewport->Actor)
		Level = InViewport->Actor->XLevel;
	Model = Level ? Level->Model : nullptr;
	if (Model && !Model->Sections.Num())
		Model->BuildRenderData();
	if (Level && !Level->bRenderDataBuilt)
		Level->BuildRenderData();
}

void FLevelSceneNode::Render(FRenderInterface* RI)
{
	guard(FLevelSceneNode::Render);
	if (GStatGraph)
		GStatGraph->Render(Viewport, RI);
	unguard;
}

/*-----------------------------------------------------------------------------
    FCameraSceneNode.
-----------------------------------------------------------------------------*/

namespace
{
FLOAT TableSin(INT A)
{
	return GMath.SinTab(A);
}
FLOAT TableCos(INT A)
{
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
	M.M[3][0] = V.X, M.M[3][1] = V.Y, M.M[3][2] = V.Z;
	return M;
}
} // namespace

FMatrix appCameraWorldToView(const FVector& O, const FRotator& R, INT RendMap, FLOAT SX, FLOAT SY)
{
	FMatrix T = FMatrix::Identity;
	if (IsOrtho(RendMap))
	{
		// Each row is a world axis; columns are view x, view y, depth.
		FMatrix M;
		M.M[3][3] = 1.f;
		if (RendMap == 13)
		{
			M.M[0][0] = SX, M.M[1][1] = -SY, M.M[2][2] = -1.f;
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
	T.M[3][0] = -O.X, T.M[3][1] = -O.Y, T.M[3][2] = -O.Z;
	FMatrix Yaw, Pitch, Roll;
	SceneInverseRotationParts(R, Yaw, Pitch, Roll);
	const FMatrix Basis(FPlane(0, 0, 1, 0), FPlane(SX, 0, 0, 0), FPlane(0, SY, 0, 0), FPlane(0, 0, 0, 1));
	return T * Yaw * Pitch * Roll * Basis;
}

FCameraSceneNode::FCameraSceneNode(UViewport* InViewport, FRenderTarget* InRenderTarget, AActor* InViewActor,
                                   const FVector& InLocation, const FRotator& InRotation, FLOAT InFOV)
    : FLevelSceneNode(InViewport, InRenderTarget), ViewRotation(InRotation), FieldOfView(InFOV)
{
	ViewActor = InViewActor;
	ViewLocation = InLocation;
	// The eye's zone comes with the BSP's point regions for levels; a view
	// outside every zone until then.
	ViewZone = 0;
	UpdateMatrices();
}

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
		const FLOAT Zoom = appPlayerViewFacts(Viewport->Actor).OrthoZoom / (FLOAT(Viewport->SizeX) * 15.0f);
		ViewToScreen.M[0][0] = 1.f / (Zoom * W * 0.5f);
		ViewToScreen.M[1][1] = 1.f / (Zoom * H * 0.5f);
		ViewToScreen.M[2][2] = 1.f / 524288.f;
		ViewToScreen.M[3][2] = 0.5f;
		ViewToScreen.M[3][3] = 1.f;
	}
	else
	{
		const FLOAT T = FLOAT(std::tan(DOUBLE(FieldOfView) * 0.008726646));
		const FLOAT N = NEAR_CLIPPING_PLANE, F = FAR_CLIPPING_PLANE;
		ViewToScreen.M[0][0] = 1.f / T;
		ViewToScreen.M[1][1] = (W / H) / T;
		ViewToScreen.M[2][2] = F / (F - N);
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
	RI->SetStencilOp(CF_Always, 0, 0, SO_Keep, SO_Keep, SO_Increment, 0xF);
}
} // namespace

void FCameraSceneNode::Render(FRenderInterface* RI)
{
	guard(FCameraSceneNode::Render);
	const INT RendMap = appPlayerViewFacts(Viewport->Actor).RendMap;
	RI->PushState();
	if (RendMap == 8)
		CountingStencil(RI);
	ClearView(Viewport, RI);
	FLevelSceneNode::Render(RI);
	// The depth-complexity overlay, the vertex pools and the canvas's tile
	// batch come with the canvas and the level renderer.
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
	guard(FPlayerSceneNode::Render);
	check(Viewport);
	const INT RendMap = Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).RendMap : 0;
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
		GStats.AddDword(GEngineStats.STATS_Game_InteractionPre, appCycles() - Start - 12);
	}
	// 5. The level view; until the level renderer lands it draws the
	// statistics graph alone.
	FLevelSceneNode::Render(RI);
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
		GUglyHackFlags |= 2;
		if (AHUD* HUD = PC->HUDActor)
		{
			if (!HUD->bDeleteMe)
			{
				UCanvas* Parms = Canvas;
				appSendActorEvent(HUD, ENGINE_PostRender, &Parms, 0);
				if (Canvas->Batcher)
					Canvas->Batcher->Flush();
			}
		}
		GUglyHackFlags &= ~2u;
		GStats.AddDword(GEngineStats.STATS_Game_HUDPostRender, appCycles() - Start - 12);
	}
	// 9.
	if (HUDBand)
		RI->SetViewport(0, 0, Viewport->SizeX, Viewport->SizeY);
	// 10.
	if (Master && Canvas)
	{
		const DWORD Start = appCycles();
		Master->MasterProcessPostRender(Canvas);
		GStats.AddDword(GEngineStats.STATS_Game_InteractionPost, appCycles() - Start - 12);
	}
	// 11, 12. The statistics page, in green, measured into its own counter.
	if (Viewport->Canvas)
	{
		Viewport->Canvas->PenColor = FColor(0, 255, 0, 255);
		const DWORD Start = appCycles();
		GStats.Render(Viewport, Level ? Level->Engine : nullptr);
		GStats.AddDword(GEngineStats.STATS_Frame_StatsRender, appCycles() - Start - 12);
	}
	// 13.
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
		Viewport->NextStencilBit = BYTE(Viewport->NextStencilBit << 1);
	}
	const FMatrix Inverse = Transform.Inverse();
	Child.WorldToView = Transform * Parent->WorldToView;
	Child.ViewToWorld = Parent->ViewToWorld * Inverse;
	Child.ViewToScreen = Parent->ViewToScreen;
	Child.ScreenToView = Parent->ScreenToView;
	Child.UpdateDerived();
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
	return SceneTranslation(-Z->Location) * Yaw * Pitch * Roll * SceneTranslation(Parent->ViewLocation);
}
} // namespace

FSkySceneNode::FSkySceneNode(FLevelSceneNode* InParent, INT InZone)
    : FLevelSceneNode(InParent->Viewport, InParent->RenderTarget)
{
	appInitChildSceneNode(*this, InParent, InZone, SkyTransform(InParent, InZone));
}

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

FMatrix appCoordsMatrix(const FCoords& C)
{
	return FMatrix(FPlane(C.XAxis.X, C.YAxis.X, C.ZAxis.X, 0), FPlane(C.XAxis.Y, C.YAxis.Y, C.ZAxis.Y, 0),
	               FPlane(C.XAxis.Z, C.YAxis.Z, C.ZAxis.Z, 0),
	               FPlane(-(C.Origin | C.XAxis), -(C.Origin | C.YAxis), -(C.Origin | C.ZAxis), 1));
}

FWarpZoneSceneNode::FWarpZoneSceneNode(FLevelSceneNode* InParent, const FCoords& From, const FCoords& To, INT ToZone)
    : FLevelSceneNode(InParent->Viewport, InParent->RenderTarget)
{
	appInitChildSceneNode(*this, InParent, ToZone, appCoordsMatrix(To) * appCoordsMatrix(From.Transpose()));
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

void FActorSceneNode::Render(FRenderInterface* RI)
{
	guard(FActorSceneNode::Render);
	FMemStackMark Mark(GSceneMem);
	RI->PushState();
	// A fixed-visibility viewer keeps the view it had when it was fixed.
	const FPlayerViewFacts Facts =
	    Viewport && Viewport->Actor ? appPlayerViewFacts(Viewport->Actor) : FPlayerViewFacts();
	FMatrix View = WorldToView;
	if (Viewport && Viewport->Actor && Facts.bFixedVisibility)
		View = appCameraWorldToView(Facts.FixedLocation, Facts.FixedRotation, Facts.RendMap, Viewport->ViewAxisScaleX,
		                            Viewport->ViewAxisScaleY);
	RI->SetTransform(TT_WorldToCamera, View);
	RI->SetTransform(TT_CameraToScreen, ViewToScreen);
	// The actor's render data with its lights and projectors, and its cull
	// mode, come with actor rendering.
	RI->PopState();
	Mark.Pop();
	unguard;
}
