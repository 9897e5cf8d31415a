// The game engine's progress display: progress texts and commands for the
// first viewport's player controller, loading-screen frames, the connecting
// text, and abandoning a connection still being set up.
#include "Engine.h"

namespace
{
// The first entry of the client's viewports, when it is a viewport.
UViewport* FirstViewportOf(UClient* Client)
{
	if (!Client || Client->Viewports.Num() == 0)
		return nullptr;
	return Cast<UViewport>(Client->Viewports(0));
}

// The longest progress line the connecting text puts up.
enum : INT
{
	MaxProgressLine = 255,
};
} // namespace

void UGameEngine::SetProgress(const TCHAR* Cmd, const TCHAR* Msg1, const TCHAR* Msg2, FLOAT Seconds)
{
	guard(UGameEngine::SetProgress);
	UViewport* Viewport = FirstViewportOf(Client);
	APlayerController* PC = Viewport ? Viewport->Actor : nullptr;
	if (!PC)
		return;
	// A time that is not a number counts as none given.
	if (!(Seconds >= 0.f))
	{
		APlayerController* Defaults = static_cast<APlayerController*>(PC->GetClass()->GetDefaultObject());
		Seconds = Defaults ? Defaults->ProgressTimeOut : 0.f;
	}
	if (!Cmd || !*Cmd)
	{
		const FColor White(255, 255, 255, 255);
		APlayerControllerEvents::SetProgressMessage_Parms First{0, Msg1 ? Msg1 : TEXT(""), White};
		appSendActorEvent(PC, ENGINE_SetProgressMessage, &First, 0);
		APlayerControllerEvents::SetProgressMessage_Parms Second{1, Msg2 ? Msg2 : TEXT(""), White};
		appSendActorEvent(PC, ENGINE_SetProgressMessage, &Second, 0);
		APlayerControllerEvents::SetProgressTime_Parms Time{Seconds};
		appSendActorEvent(PC, ENGINE_SetProgressTime, &Time, 0);
	}
	else
	{
		APlayerControllerEvents::ProgressCommand_Parms Parms{Cmd, Msg1 ? Msg1 : TEXT(""), Msg2 ? Msg2 : TEXT("")};
		appSendActorEvent(PC, ENGINE_ProgressCommand, &Parms, 0);
	}
	unguard;
}

void UGameEngine::PaintProgress(AVignette* Vignette, FLOAT Progress)
{
	guard(UGameEngine::PaintProgress);
	UViewport* Viewport = FirstViewportOf(Client);
	if (!Viewport || !Viewport->Canvas || !Viewport->RenDev)
		return;
	// The game's own frame: Draw locks, clears, draws, flushes and unlocks
	// the viewport itself. Locking around it would start a second frame on
	// the same render interface inside the first, and the outer unlock would
	// pop a state the inner one had already popped.
	if (!Vignette)
	{
		Draw(Viewport, 1, nullptr, nullptr);
		if (Viewport->PendingFrame)
			Viewport->Present();
		return;
	}
	if (!Viewport->Lock(nullptr, nullptr))
		return;
	// A viewport that locked without a render interface cannot be drawn.
	FRenderInterface* RI = Viewport->FrameInterface;
	if (!RI)
	{
		Viewport->Unlock();
		return;
	}
	UCanvas* Canvas = Viewport->Canvas;
	Canvas->Update();
	// Depth and stencil only: the vignette draws over the previous frame.
	RI->Clear(0, FColor(0, 0, 0, 0), 1, 1.f, 1, 0);
	AVignetteEvents::DrawVignette_Parms Parms{Canvas, Progress};
	appSendActorEvent(Vignette, ENGINE_DrawVignette, &Parms, 0);
	if (Canvas->Batcher)
		Canvas->Batcher->Flush();
	Viewport->Unlock();
	Viewport->Present();
	unguard;
}

void UGameEngine::UpdateConnectingMessage()
{
	guard(UGameEngine::UpdateConnectingMessage);
	if (!GPendingLevel)
		return;
	UViewport* Viewport = FirstViewportOf(Client);
	APlayerController* PC = Viewport ? Viewport->Actor : nullptr;
	if (!PC || !PC->Level || !(PC->ProgressTimeOut < PC->Level->TimeSeconds))
		return;

	FString Msg1, Msg2;
	if (GPendingLevel->DemoRecDriver)
		Msg2 = GPendingLevel->URL.Map.Left(MaxProgressLine);
	else
	{
		Msg1 = FString(LocalizeProgress(TEXT("ConnectingText"), TEXT("Engine"))).Left(MaxProgressLine);
		// The localised format takes protocol, host and map; any other form
		// is shown as it stands.
		TCHAR Line[MaxProgressLine + 1];
		appFormatChecked(Line, MaxProgressLine + 1, LocalizeProgress(TEXT("ConnectingURL"), TEXT("Engine")),
		                 *GPendingLevel->URL.Protocol, *GPendingLevel->URL.Host, *GPendingLevel->URL.Map);
		Msg2 = Line;
	}
	if (!GUIActive(nullptr))
		SetProgress(TEXT(""), *Msg1, *Msg2, 60.f);
	unguard;
}

UBOOL UGameEngine::GUIActive(UClient* InClient) const
{
	guard(UGameEngine::GUIActive);
	UViewport* Viewport = FirstViewportOf(InClient ? InClient : Client);
	return Viewport && Viewport->GUIController && Viewport->GUIController->bInputEnabled;
	unguard;
}

void UGameEngine::CancelPending()
{
	guard(UGameEngine::CancelPending);
	if (!GPendingLevel)
		return;
	// Tell the server at once that the client has left.
	if (GPendingLevel->NetDriver)
		appCloseServerControlChannel(GPendingLevel->NetDriver);
	// Destroyed through its own Destroy first, which closes its driver.
	appNetDestroyObject(GPendingLevel);
	GPendingLevel = nullptr;
	unguard;
}
