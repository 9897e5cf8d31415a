// A client's own player controller arrives: the connection to the server
// binds it to the first viewport and opens. A client without viewports (a
// headless probe) makes the controller its autonomous proxy and opens all
// the same; no viewport takes it, so it gets no player input.
#include "ZrActor.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrInput.h"
#include "ZrLevel.h"
#include "ZrNet.h"

void UNetConnection::HandleClientPlayer(APlayerController* Controller)
{
	guard(UNetConnection::HandleClientPlayer);
	check(Controller);
	ULevel* Level = Controller->XLevel;
	UEngine* Engine = Level ? Level->Engine : nullptr;
	UClient* Client = Engine ? Engine->Client : nullptr;
	UViewport* Viewport = Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
	if (Viewport)
	{
		if (Viewport->Actor)
			Viewport->Actor->Player = nullptr;
		Viewport->NetSpeed = NetSpeed;
	}
	{
		guard(InitialPlayerPawn);
		Controller->Role = ROLE_AutonomousProxy;
		Controller->ShowFlags = SHOW_PlayerDefault;
		Controller->RendMap = RMODE_PlayerDefault;
		if (Viewport)
		{
			Controller->SetPlayer(Viewport);
			GLog->Logf(TEXT("%s setplayer %s"), Controller->GetName(), Viewport->GetName());
			if (Viewport->Input)
				Viewport->Input->ResetInput();
			Engine->Flush(1);
		}
		else
			GLog->Logf(TEXT("%s setplayer %s"), Controller->GetName(), GetName());
		if (Level->GetLevelInfo())
			Level->GetLevelInfo()->LevelAction = 0;
		unguard;
	}
	Logf(TEXT("OPENVOICE %i"), URL.HasOption(TEXT("LAN")) ? 2 : 1);
	if (State != USOCK_Pending)
		return;
	Actor = Controller;
	State = USOCK_Open;
	unguard;
}
