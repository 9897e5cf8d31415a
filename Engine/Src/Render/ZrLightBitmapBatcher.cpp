// The light-bitmap batcher: fills the lighting build's visibility bitmaps,
// on the device when a lighting viewport renders into a target, else by
// tracing lines against the level.
#include "ZrActor.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrLightMap.h"
#include "ZrLightMapSceneNode.h"
#include "ZrNet.h"
#include "ZrRenderResource.h"
#include "ZrTraceFlags.h"

#include <algorithm>

FColor FLightBitmapBatcher::FrameBuffer[FLightBitmapBatcher::AREA_SIZE * FLightBitmapBatcher::AREA_SIZE];

namespace
{
// What blocks a light: pawns, movers, the level, other actors and world
// geometry, as far as they cast shadows.
constexpr DWORD LIGHT_TRACE_FLAGS =
    TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitOthers | TRACE_HitWorldGeometry | TRACE_ShadowCasters;
// The lighting viewport's render mode: lit.
constexpr BYTE LIGHTING_VIEW_RENDER_MODE = 6;
// How far a sunlight's lines reach toward the sun.
constexpr FLOAT SUNLIGHT_TRACE_DISTANCE = 65536.f;

void SetBit(FLightBitmap& B, INT X, INT Y, UBOOL bOn)
{
	BYTE& Byte = B.Bits(Y * B.Stride + (X >> 3));
	const BYTE Mask = BYTE(1 << (X & 7));
	Byte = bOn ? BYTE(Byte | Mask) : BYTE(Byte & ~Mask);
}
} // namespace

void appTraceLightBitmap(UModel* Model, ULevel* Level, INT LightMapIndex, INT BitmapIndex)
{
	guard(appTraceLightBitmap);
	FLightMap& L = Model->LightMaps(LightMapIndex);
	FLightBitmap& B = L.Bitmaps(BitmapIndex);
	AActor* Light = static_cast<AActor*>(B.LightActor);
	if (!Light || !Model->Surfs.IsValidIndex(L.SurfaceIndex))
		return;
	const FBspSurf& Surf = Model->Surfs(L.SurfaceIndex);
	const FVector N = Surf.Plane;
	ALevelInfo* Info = Level->GetLevelInfo();
	const UBOOL bSun = Light->LightEffect == LE_Sunlight;
	const FVector SunTravel = Light->Rotation.Vector();
	FLOAT Side;
	if (bSun)
		Side = (SunTravel | N) < 0.f ? 1.f : -1.f;
	else
		Side = (N | Light->Location) - Surf.Plane.W > 0.f ? 1.f : -1.f;
	for (INT j = 0; j < B.SizeY; j++)
		for (INT k = 0; k < B.SizeX; k++)
		{
			const FVector Centre =
			    L.Origin + L.XAxis * (B.MinX + k + 0.5f) + L.YAxis * (B.MinY + j + 0.5f) + N * (0.5f * Side);
			UBOOL bLit;
			FCheckResult Hit;
			if (bSun)
			{
				bLit = Level->SingleLineCheck(Hit, Light, Centre - SunTravel * SUNLIGHT_TRACE_DISTANCE, Centre,
				                              LIGHT_TRACE_FLAGS);
				// A sky backdrop lets the sun through.
				if (!bLit && Hit.Actor == Info && Model->Nodes.IsValidIndex(Hit.Item) &&
				    Model->Surfs.IsValidIndex(Model->Nodes(Hit.Item).SurfaceIndex) &&
				    (Model->Surfs(Model->Nodes(Hit.Item).SurfaceIndex).PolyFlags & 0x80))
					bLit = 1;
				bLit = bLit && Model->PointRegion(Info, Centre).ZoneNumber != 0;
			}
			else
				bLit = Level->SingleLineCheck(Hit, Light, Light->Location, Centre, LIGHT_TRACE_FLAGS);
			SetBit(B, k, j, bLit);
		}
	unguard;
}

FLightBitmapBatcher::~FLightBitmapBatcher()
{
	if (OwnedViewport && !GIsCriticalError)
		CloseLightingViewport();
	delete Layout;
	delete Target;
}

void FLightBitmapBatcher::OpenLightingViewport()
{
	guard(FLightBitmapBatcher::OpenLightingViewport);
	UClient* Client = Level && Level->Engine ? Level->Engine->Client : nullptr;
	if (!Client || OwnedViewport)
		return;
	// The device of the client's first viewport that has one. There is one
	// window (SDL's), so the lighting viewport opens none of its own: it
	// shares that device and draws only into its area's render target.
	URenderDevice* Device = nullptr;
	for (INT i = 0; i < Client->Viewports.Num() && !Device; i++)
		if (Client->Viewports(i) && Client->Viewports(i)->RenDev)
			Device = Client->Viewports(i)->RenDev;
	if (!Device)
		return;
	UViewport* Lighting = Client->NewViewport(FName(TEXT("LightingViewport")));
	if (!Lighting)
		return;
	// Its view actor: lit, with the show flag 0x800 on and 0x4 off.
	APlayerController* View =
	    ConstructObject<APlayerController>(APlayerController::StaticClass(), UObject::GetTransientPackage());
	View->XLevel = Level;
	View->Level = Level->GetLevelInfo();
	View->RendMap = LIGHTING_VIEW_RENDER_MODE;
	View->ShowFlags = (DWORD(SHOW_PlayerDefault) | SHOW_PlayerCtrl) & ~0x4u;
	View->AddToRoot();
	Lighting->Actor = View;
	Lighting->RenDev = Device;
	Lighting->SizeX = AREA_SIZE;
	Lighting->SizeY = AREA_SIZE;
	ViewActor = View;
	OwnedViewport = Viewport = Lighting;
	// Cleared once as it starts (the shared window's frame is redrawn by
	// the next one, so it is not presented).
	if (Lighting->Lock())
	{
		Lighting->FrameInterface->Clear(1, FColor(0, 0, 0, 0), 1, 1.f, 1, 0);
		Lighting->Unlock();
	}
	unguard;
}

void FLightBitmapBatcher::CloseLightingViewport()
{
	guard(FLightBitmapBatcher::CloseLightingViewport);
	if (RI)
		Flush();
	if (OwnedViewport)
	{
		// The device stays with the viewport it belongs to.
		OwnedViewport->RenDev = nullptr;
		OwnedViewport->Actor = nullptr;
		appNetDestroyObject(OwnedViewport);
	}
	OwnedViewport = Viewport = nullptr;
	// The view actor was never spawned: the collector takes it.
	if (ViewActor)
		ViewActor->RemoveFromRoot();
	ViewActor = nullptr;
	unguard;
}

UBOOL FLightBitmapBatcher::BeginArea()
{
	guard(FLightBitmapBatcher::BeginArea);
	// The viewport is locked once per area; a device that does not let
	// itself be locked within 5 seconds leaves the rest of the build to
	// the tracer.
	const DOUBLE GiveUp = appSeconds() + 5.0;
	UBOOL bLocked = Viewport->Lock();
	while (!bLocked && appSeconds() < GiveUp)
	{
		appSleep(0.1f);
		bLocked = Viewport->Lock();
	}
	if (!bLocked || !Viewport->FrameInterface)
	{
		GLog->Logf(NAME_Warning, TEXT("Light bitmaps: the lighting viewport did not lock; tracing instead"));
		Viewport = nullptr;
		return 0;
	}
	RI = Viewport->FrameInterface;
	if (!Target)
		Target = new FAuxRenderTarget(AREA_SIZE, AREA_SIZE, TEXF_RGBA8);
	// Only a target that was bound is read back: drawing on the screen
	// would read nothing.
	if (!RI->SetRenderTarget(Target))
	{
		GLog->Logf(NAME_Warning, TEXT("Light bitmaps: the device draws into no target; tracing instead"));
		Viewport->Unlock();
		RI = nullptr;
		Viewport = nullptr;
		return 0;
	}
	return 1;
	unguard;
}

void FLightBitmapBatcher::AddBitmap(INT LightMapIndex, INT BitmapIndex)
{
	guard(FLightBitmapBatcher::AddBitmap);
	FLightMap& L = Model->LightMaps(LightMapIndex);
	FLightBitmap& B = L.Bitmaps(BitmapIndex);
	AActor* Light = static_cast<AActor*>(B.LightActor);
	if (!Viewport || !Light || !Model->Surfs.IsValidIndex(L.SurfaceIndex))
	{
		appTraceLightBitmap(Model, Level, LightMapIndex, BitmapIndex);
		return;
	}
	if (!Layout)
		Layout = new FSurfaceLayout(AREA_SIZE, AREA_SIZE);
	if (!Layout->AddSurface(&B.OffsetX, &B.OffsetY, B.SizeX, B.SizeY))
	{
		Flush();
		Layout = new FSurfaceLayout(AREA_SIZE, AREA_SIZE);
		if (!Layout->AddSurface(&B.OffsetX, &B.OffsetY, B.SizeX, B.SizeY))
			appFailAssert("Layout->AddSurface(&LightBitmap->OffsetX,&LightBitmap->OffsetY,LightBitmap->SizeX,LightBitmap->SizeY)",
			              "ZrModelLight", __LINE__);
	}
	if (!RI && (!Viewport || !BeginArea()))
	{
		appTraceLightBitmap(Model, Level, LightMapIndex, BitmapIndex);
		return;
	}
	FBspSurf& Surf = Model->Surfs(L.SurfaceIndex);
	const UBOOL bSun = Light->LightEffect == LE_Sunlight;
	FPointLightMapSceneNode* Point = nullptr;
	FDirectionalLightMapSceneNode* Sun = nullptr;
	alignas(FPointLightMapSceneNode) BYTE PointSpace[sizeof(FPointLightMapSceneNode)];
	alignas(FDirectionalLightMapSceneNode) BYTE SunSpace[sizeof(FDirectionalLightMapSceneNode)];
	FLightMapSceneNode* Node;
	if (bSun)
		Node = Sun = new (SunSpace) FDirectionalLightMapSceneNode(Viewport, Light, Surf, &L);
	else
		Node = Point = new (PointSpace) FPointLightMapSceneNode(Viewport, Light, Surf, &L, B.MinX, B.MinY, B.MaxX, B.MaxY);
	if (!Node->bUsable)
	{
		// No view to render from: the tracer fills it.
		Node->~FLightMapSceneNode();
		appTraceLightBitmap(Model, Level, LightMapIndex, BitmapIndex);
		return;
	}
	RI->PushState();
	RI->SetViewport(B.OffsetX, B.OffsetY, B.SizeX, B.SizeY);
	// A sunlight sees through sky backdrops.
	TArray<INT> Hidden;
	if (bSun)
		for (INT s = 0; s < Model->Surfs.Num(); s++)
			if ((Model->Surfs(s).PolyFlags & 0x80) && !(Model->Surfs(s).PolyFlags & 0x1))
			{
				Model->Surfs(s).PolyFlags |= 0x1;
				Hidden.AddItem(s);
			}
	try
	{
		Node->Render(RI);
	}
	catch (...)
	{
		for (INT s : Hidden)
			Model->Surfs(s).PolyFlags &= ~0x1u;
		Node->~FLightMapSceneNode();
		RI->PopState();
		throw;
	}
	for (INT s : Hidden)
		Model->Surfs(s).PolyFlags &= ~0x1u;
	Node->~FLightMapSceneNode();
	RI->PopState();
	Bitmaps.AddItem({LightMapIndex, BitmapIndex});
	(void)Point;
	(void)Sun;
	unguard;
}

void FLightBitmapBatcher::Flush()
{
	guard(FLightBitmapBatcher::Flush);
	delete Layout;
	Layout = nullptr;
	if (!RI)
	{
		Bitmaps.Empty();
		return;
	}
	Viewport->Unlock();
	RI = nullptr;
	appMemzero(FrameBuffer, sizeof(FrameBuffer));
	Viewport->RenDev->ReadPixels(Viewport, FrameBuffer, 0);
	ReadBack(Level ? Level->GetLevelInfo() : nullptr);
	unguard;
}

void FLightBitmapBatcher::ReadBack(ALevelInfo* DefaultZone)
{
	guard(FLightBitmapBatcher::ReadBack);
	for (const FLightBitmapRef& Ref : Bitmaps)
	{
		if (!Model->LightMaps.IsValidIndex(Ref.LightMapIndex) ||
		    !Model->LightMaps(Ref.LightMapIndex).Bitmaps.IsValidIndex(Ref.BitmapIndex))
			continue;
		FLightMap& L = Model->LightMaps(Ref.LightMapIndex);
		FLightBitmap& B = L.Bitmaps(Ref.BitmapIndex);
		AActor* Light = static_cast<AActor*>(B.LightActor);
		const UBOOL bSun = Light && Light->LightEffect == LE_Sunlight;
		const FVector Base = L.Origin + L.XAxis * FLOAT(B.MinX) + L.YAxis * FLOAT(B.MinY);
		for (INT j = 0; j < B.SizeY; j++)
			for (INT k = 0; k < B.SizeX; k++)
			{
				const INT X = B.OffsetX + k, Y = B.OffsetY + j;
				const FColor P = X >= 0 && X < AREA_SIZE && Y >= 0 && Y < AREA_SIZE ? FrameBuffer[Y * AREA_SIZE + X]
				                                                                   : FColor(0, 0, 0, 0);
				UBOOL bLit = P.R == 255 && P.G == 255 && P.B == 255;
				// A sunlit texel outside every zone stays dark.
				if (bLit && bSun)
					bLit = DefaultZone &&
					       Model->PointRegion(DefaultZone, Base + L.XAxis * FLOAT(k) + L.YAxis * FLOAT(j)).ZoneNumber != 0;
				SetBit(B, k, j, bLit);
			}
	}
	Bitmaps.Empty();
	unguard;
}
