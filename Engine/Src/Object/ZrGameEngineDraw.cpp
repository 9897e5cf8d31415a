// The game engine's frame: the view from script, the previous frame's
// present, precaching after a device flush, the player's scene node, and a
// queued screenshot.
#include "Engine.h"

UBOOL QueueScreenShot = 0;

namespace
{
// Adds the cycles since Start (less the read's own cost) to a counter.
void CloseCounter(INT Counter, DWORD Start)
{
	GStats.AddDword(Counter, appCyclesSince(Start));
}

// Writes the frame's pixels as "Shot.bmp".
void TakeScreenshot(UViewport* Viewport)
{
	appSaveViewportBitmap(Viewport, TEXT("Shot"));
}

// The level whose frames show the intro: no 3-D scene, nothing presented.
const TCHAR* const INTRO_LEVEL_PATH = TEXT("krv-intro.mylevel");

// Uploads the streams and index buffer of each static mesh script listed
// (those with vertices) and lists their materials for the texture pass;
// empties the mesh list.
void UploadPrecacheStaticMeshes(FRenderInterface* RI, ALevelInfo* Info)
{
	for (INT i = 0; i < Info->PrecacheStaticMeshes.Num(); i++)
	{
		UStaticMesh* Mesh = Info->PrecacheStaticMeshes(i);
		if (!Mesh || !Mesh->VertexStream.Vertices.Num())
			continue;
		TArray<FVertexStream*> Streams;
		Streams.AddItem(&Mesh->VertexStream);
		if (Mesh->UseVertexColor ? Mesh->ColorStream.Colors.Num() > 0 : Mesh->AlphaStream.Colors.Num() > 0)
			Streams.AddItem(Mesh->UseVertexColor ? &Mesh->ColorStream : &Mesh->AlphaStream);
		for (INT UV = 0; UV < Mesh->UVStreams.Num(); UV++)
			Streams.AddItem(&Mesh->UVStreams(UV));
		RI->SetVertexStreams(VS_FixedFunction, &Streams(0), Streams.Num());
		RI->SetIndexBuffer(&Mesh->IndexBuffer, 0);
		for (INT m = 0; m < Mesh->Materials.Num(); m++)
			Info->PrecacheMaterials.AddItem(Mesh->Materials(m).Material);
	}
	Info->PrecacheStaticMeshes.Empty();
}

// Sets each material script listed (and the meshes added), so that the
// device uploads its textures; empties the list.
void UploadPrecacheMaterials(FRenderInterface* RI, ALevelInfo* Info)
{
	for (INT i = 0; i < Info->PrecacheMaterials.Num(); i++)
		if (UMaterial* Material = Info->PrecacheMaterials(i))
			RI->SetMaterial(Material, nullptr, nullptr, nullptr);
	Info->PrecacheMaterials.Empty();
}
} // namespace

void UGameEngine::Draw(UViewport* Viewport, UBOOL Blit, BYTE* HitData, INT* HitSize)
{
	guard(UGameEngine::Draw);
	static UBOOL LastbNoPresent = 0;
	// 1.
	if (!GIsRunning || !Viewport)
		return;
	// 2.
	const DWORD Start = appCycles();
	APlayerController* Controller = Viewport->Actor;
	URenderDevice* Device = Viewport->RenDev;
	if (!Controller || !Device)
	{
		CloseCounter(GEngineStats.STATS_Frame_Render, Start);
		return;
	}
	// 3.
	APlayerControllerEvents::PlayerCalcView_Parms View{Controller, Controller->Location, Controller->Rotation};
	appSendActorEvent(Controller, ENGINE_PlayerCalcView, &View, 0);
	if (!View.ViewActor)
	{
		GLog->Logf(TEXT("Warning: NULL CameraActor returned from PlayerCalcView for %s"), *Controller->GetPathName());
		View.ViewActor = Controller;
	}
	// 4.
	if (Controller->XLevel != GLevel)
	{
		CloseCounter(GEngineStats.STATS_Frame_Render, Start);
		return;
	}
	// 5.
	UpdateConnectingMessage();
	// 6.
	const UBOOL IntroFrame = Device->SupportsIntroMovies && Controller->XLevel &&
	                         appStricmp(*Controller->XLevel->GetPathName(), INTRO_LEVEL_PATH) == 0;
	// 7.
	ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
	const BYTE SavedAction = Info ? Info->LevelAction : 0;
	if (Device->PrecacheRequested && Info)
		Info->LevelAction = 4;
	// 8.
	const FPlayerViewFacts Facts = appPlayerViewFacts(Controller);
	const UBOOL NoPresent = IntroFrame || LastbNoPresent;
	LastbNoPresent = Viewport->Canvas && !Viewport->Canvas->bRenderWorld && Facts.bDemoOwner;
	// 9.
	if (!NoPresent && Viewport->PendingFrame && !Device->PrecacheRequested)
		Viewport->Present();

	if (Device->PrecacheRequested)
	{
		// Precaching: two passes that upload what the level uses.
		GLog->Logf(TEXT("Precaching: %s"), Info ? *Info->GetPathName() : TEXT("None"));
		Device->PrecacheRequested = 0;
		if (Info)
		{
			ALevelInfoEvents::FillPrecacheMaterialsArray_Parms Materials{1};
			appSendActorEvent(Info, FName(TEXT("FillPrecacheMaterialsArray")), &Materials, 0);
			ALevelInfoEvents::FillPrecacheStaticMeshesArray_Parms Meshes{1};
			appSendActorEvent(Info, FName(TEXT("FillPrecacheStaticMeshesArray")), &Meshes, 0);
		}
		Viewport->bRenderingFrame = 1;
		for (INT Pass = 0; Pass < 2; Pass++)
		{
			const DWORD PassStart = appCycles();
			if (Viewport->Lock(HitData, HitSize))
			{
				FPlayerSceneNode Node(Viewport, &Viewport->BackBufferTarget, View.ViewActor, View.CameraLocation,
				                      View.CameraRotation, Facts.FovAngle);
				Viewport->LodSceneNode = &Node;
				Viewport->FrameInterface->SetPrecacheMode(Pass == 0 ? PRECACHE_VertexBuffers : PRECACHE_All);
				if (!IntroFrame)
					Node.Render(Viewport->FrameInterface);
				if (Info && Pass == 0)
					UploadPrecacheStaticMeshes(Viewport->FrameInterface, Info);
				else if (Info)
					UploadPrecacheMaterials(Viewport->FrameInterface, Info);
				Viewport->LodSceneNode = nullptr;
				Viewport->Unlock();
			}
			const DOUBLE Seconds = DOUBLE(DWORD(appCycles() - PassStart)) * GSecondsPerCycle;
			if (Pass == 0)
				GLog->Logf(TEXT("Finished precaching geometry in %5.3f seconds"), Seconds);
			else
				GLog->Logf(TEXT("Finished precaching textures in %5.3f seconds"), Seconds);
		}
		Viewport->PendingFrame = 0;
		Viewport->bRenderingFrame = 0;
		if (GLevel)
			GLevel->bPrecached = 1;
	}
	else if (Viewport->Lock(HitData, HitSize))
	{
		FRenderInterface* RI = Viewport->FrameInterface;
		FVector Location = View.CameraLocation;
		FRotator Rotation = View.CameraRotation;
		// 12. The real camera's transform is kept while the view is fixed;
		// the view stands at the fixed place.
		if (Facts.bFixedVisibility)
		{
			Controller->FixedWorldToCamera = appCameraWorldToView(Location, Rotation, Facts.RendMap,
			                                                      Viewport->ViewAxisScaleX, Viewport->ViewAxisScaleY);
			Location = Facts.FixedLocation;
			Rotation = Facts.FixedRotation;
			RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.0f, 1, 0);
		}
		// 13.
		FPlayerSceneNode Node(Viewport, &Viewport->BackBufferTarget, View.ViewActor, Location, Rotation,
		                      Facts.FovAngle);
		Viewport->LodSceneNode = &Node;
		// 14.
		RI->Clear(0, FColor(0, 0, 0, 0), 1, 1.0f, 1, Facts.RendMap == 8 ? 0xFFFFFFF0u : 0xFFFFFFFFu);
		// 15. The audio subsystem hears from the frame's view, or from the
		// controller's own listener place when it has one.
		if (AudioDevice)
		{
			const DWORD AudioStart = appCycles();
			if (Facts.bUseSeparateListener)
			{
				FPlayerSceneNode Ear(Viewport, &Viewport->BackBufferTarget, View.ViewActor, Facts.ListenerLocation,
				                     Facts.ListenerRotation, Facts.FovAngle);
				AudioDevice->Update(&Ear);
			}
			else
				AudioDevice->Update(&Node);
			CloseCounter(GEngineStats.STATS_Game_Audio, AudioStart);
		}
		// 16.
		if (!IntroFrame)
			Node.Render(RI);
		if (Viewport->Canvas && Viewport->Canvas->Batcher)
			Viewport->Canvas->Batcher->Flush();
		// 17.
		Viewport->bRenderingFrame = 1;
		if (Info)
		{
			UploadPrecacheStaticMeshes(RI, Info);
			UploadPrecacheMaterials(RI, Info);
		}
		// 18.
		Viewport->LodSceneNode = nullptr;
		Viewport->bRenderingFrame = 0;
		Viewport->Unlock();
		Viewport->PendingFrame = Blit != 0;
	}
	// 19.
	if (Info)
		Info->LevelAction = SavedAction;
	CloseCounter(GEngineStats.STATS_Frame_Render, Start);
	if (QueueScreenShot)
	{
		TakeScreenshot(Viewport);
		QueueScreenShot = 0;
	}
	unguard;
}
