// Travel: the game engine's start-up from its command line, browsing to a
// URL, and the tick rate of a dedicated server.
#include "Engine.h"

void UGameEngine::Init()
{
	guard(UGameEngine::Init);
	check(sizeof(*this) == GetClass()->GetPropertiesSize());
	UEngine::Init();
	GLevel = nullptr;
	appCleanFileCache();
	if (GIsClient && !GHeadlessClient)
	{
		// The client half (viewport manager, render device, entry level,
		// viewport, menus, audio) comes with the window layer; until then
		// only the dedicated server runs.
		appErrorf(TEXT("This program has no client yet: start the dedicated server with \"Korrin SERVER <map>\" (for "
		               "example \"Korrin SERVER TestMap\")"));
	}
	FString Error;
	if (!LoadMD5Database(Error))
		appErrorf(TEXT("%s"), *Error);
	DefaultMD5();
	bCheatProtection = !ParseParam(appCmdLine(), TEXT("nocheat"));
	if (!bCheatProtection)
		GWarn->Log(TEXT("Cheat protection disabled"));

	FURL DefaultURL;
	DefaultURL.LoadURLConfig(TEXT("DefaultPlayer"), TEXT("User"));

	// The start text: the first token, or the one after "SERVER"; the local
	// map when there is none or it is a switch.
	TCHAR Parm[4096] = {};
	const TCHAR* Tmp = appCmdLine();
	if (!ParseToken(Tmp, Parm, ARRAY_COUNT(Parm), 0) ||
	    (appStricmp(Parm, TEXT("SERVER")) == 0 && !ParseToken(Tmp, Parm, ARRAY_COUNT(Parm), 0)) || Parm[0] == '-')
		appStrncpy(Parm, *FURL::DefaultLocalMap, ARRAY_COUNT(Parm));

	FURL URL(&DefaultURL, Parm, TRAVEL_Partial);
	if (!URL.bValid)
		appErrorf(TEXT("%s"), *appGameEngineError(TEXT("InvalidUrl"), Parm));
	UBOOL Good = Browse(URL, nullptr, Error);
	if (!Good && !Error.Len() && appStricmp(Parm, *FURL::DefaultNetBrowseMap) != 0)
		Good = Browse(FURL(&DefaultURL, *FURL::DefaultNetBrowseMap, TRAVEL_Partial), nullptr, Error);
	if (!Good)
		appErrorf(TEXT("%s"), *appGameEngineError(TEXT("FailedBrowse"), Parm, *Error));
	GLog->Log(NAME_Init, TEXT("Game engine initialized"));
	unguard;
}

UBOOL UGameEngine::Browse(FURL URL, const TMap<FString, FString>* TravelInfo, FString& Error)
{
	guard(UGameEngine::Browse);
	Error = TEXT("");
	// A link file names the server to travel to instead; followed once.
	const INT Link = URL.Map.InStr(TEXT(".zarnak"));
	if (Link >= 0 && Link == URL.Map.Len() - 7)
	{
		GLog->Logf(TEXT("Link: %s"), *URL.Map);
		FString NewUrlString;
		if (!GConfig->GetString(TEXT("Link"), TEXT("Server"), NewUrlString, *URL.Map))
		{
			Error = appGameEngineError(TEXT("InvalidLink"), *URL.Map);
			return 0;
		}
		URL = FURL(nullptr, *NewUrlString, TRAVEL_Absolute);
	}
	GLog->Logf(TEXT("Browse: %s"), *URL.String(0, 1));
	if (!URL.bValid)
	{
		Error = appGameEngineError(TEXT("InvalidUrl"), *URL.String(0, 1));
		return 0;
	}
	if (URL.HasOption(TEXT("failed")) || URL.HasOption(TEXT("disconnect")) || URL.HasOption(TEXT("closed")) ||
	    URL.HasOption(TEXT("entry")))
	{
		for (const TCHAR* Key : {TEXT("SpectatorOnly="), TEXT("Listen"), TEXT("LAN")})
			LastURL.RemoveOption(Key);
		for (const TCHAR* Key : {TEXT("SpectatorOnly="), TEXT("Listen"), TEXT("LAN")})
			URL.RemoveOption(Key);
		GLog->Log(NAME_Log, *appGameEngineError(TEXT("AbortToEntry")));
		if (GLevel && GLevel != GEntry)
		{
			GLevel->SetActorCollision(0, 1);
			ResetLoaders(GLevel->GetOuter(), 1, 0);
		}
		NotifyLevelChange();
		GLevel = GEntry;
		// A client's entry level, its viewports and menus come with the
		// window layer; a dedicated server has no entry level.
		if (GLevel && GLevel->GetLevelInfo())
			GLevel->GetLevelInfo()->LevelAction = 0;
		return 1;
	}
	if (URL.HasOption(TEXT("pop")))
	{
		if (!GLevel || !GLevel->GetLevelInfo() || GLevel->GetLevelInfo()->HubStackLevel < 1)
			return 0;
		const FString Portal = URL.Portal;
		const FString Hub =
		    FString::Printf(TEXT("%s/Game%i.qsa"), *GSys->SavePath, GLevel->GetLevelInfo()->HubStackLevel - 1);
		URL = FURL(&URL, *Hub, TRAVEL_Partial);
		URL.Portal = Portal;
	}
	else if (URL.HasOption(TEXT("restart")))
		URL = LastURL;
	// (Saved games, "load=", come with saving.)
	if (URL.IsLocalInternal())
	{
		ULevel* Loaded = LoadMap(URL, nullptr, TravelInfo, Error);
		if (Loaded && GIsServer)
			ServerUpdateMD5();
		return Loaded != nullptr;
	}
	if (URL.IsInternal() && GIsClient)
	{
		// A server: the pending level connects, later ticks finish the
		// login and load the server's map.
		if (GPendingLevel)
			CancelPending();
		GPendingLevel = UNetPendingLevel::Create(this, URL);
		if (!GPendingLevel->NetDriver)
		{
			GLog->Log(NAME_Debug, TEXT("SetProgress Browse Network error"));
			SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass), TEXT("Networking Failed"),
			            *GPendingLevel->Error, -1.f);
			// Without a viewport the reason goes to the log.
			if (!Client)
				GLog->Logf(TEXT("Networking Failed: %s"), *GPendingLevel->Error);
			appNetDestroyObject(GPendingLevel);
			GPendingLevel = nullptr;
		}
		return 0;
	}
	if (!URL.IsInternal())
	{
		FString LaunchError;
		appLaunchURL(*URL.String(), TEXT(""), LaunchError);
		return 0;
	}
	Error = appGameEngineError(TEXT("ServerOpen"));
	return 0;
	unguard;
}

