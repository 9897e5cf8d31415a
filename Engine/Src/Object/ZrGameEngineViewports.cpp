// The client's viewports and their player actors across a change of level:
// the old actors go before the level does, each viewport gets a new one in
// the next level (or the entry level), and the menu opens where none is up.
#include "Engine.h"

void UGameEngine::MatchViewportsToActors(UClient* InClient, ULevel* Level, const FURL& URL, const FString& MenuClass)
{
	guard(UGameEngine::MatchViewportsToActors);
	if (!InClient || !Level)
		return;
	for (INT i = 0; i < InClient->Viewports.Num(); i++)
	{
		UViewport* Viewport = InClient->Viewports(i);
		if (!Viewport)
			continue;
		GLog->Logf(NAME_Log, TEXT("Spawning new actor for Viewport %s"), Viewport->GetName());
		FString Error;
		if (!Level->SpawnPlayActor(Viewport, ROLE_SimulatedProxy, URL, Error))
		{
			// A game may refuse a local player (a saved game's, a map's):
			// the player goes back to the entry level, or, when the entry
			// level refused, stays there with the failure menu.
			GLog->Logf(NAME_Error, TEXT("Login of Viewport %s refused: %s"), Viewport->GetName(), *Error);
			if (GEntry && Level != GEntry)
				SetClientTravel(Viewport, TEXT("?failed"), 0, TRAVEL_Absolute);
			else
				SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass),
				            *appGameEngineError(TEXT("ConnectionFailed")), *Error, -1.f);
			continue;
		}
		UBaseGUIController* GUI = Viewport->GUIController;
		if (!MenuClass.Len() || !GUI || GUI->bInputEnabled)
			continue;
		GLog->Logf(NAME_Log, TEXT("MatchViewportsToActors: %s"), *MenuClass);
		UFunction* OpenMenu = GUI->FindFunctionChecked(ENGINE_OpenMenu);
		UBaseGUIControllerEvents::OpenMenu_Parms Parms;
		Parms.MenuClass = MenuClass;
		Parms.Param1 = URL.OptionString();
		Parms.Param2 = TEXT("MatchingViewport");
		Parms.ReturnValue = 0;
		// A controller whose OpenMenu takes other parameters is not called
		// with these.
		if (!appCallEvent(GUI, OpenMenu, &Parms))
			continue;
		// A name from an ini line or the command line that is no page:
		// the level shows without a menu.
		if (!Parms.ReturnValue)
			GLog->Logf(NAME_Warning, TEXT("Menu \"%s\" could not be opened; none is shown"), *MenuClass);
	}
	unguard;
}

void UGameEngine::DissociateViewports()
{
	guard(UGameEngine::DissociateViewports);
	for (INT i = 0; Client && i < Client->Viewports.Num(); i++)
	{
		UViewport* Viewport = Client->Viewports(i);
		APlayerController* Controller = Viewport ? Viewport->Actor : nullptr;
		if (!Controller)
			continue;
		Controller->Player = nullptr;
		Viewport->Actor = nullptr;
		if (ULevel* Level = Controller->XLevel)
		{
			if (Controller->Pawn)
				Level->DestroyActor(Controller->Pawn);
			Level->DestroyActor(Controller);
		}
	}
	unguard;
}
