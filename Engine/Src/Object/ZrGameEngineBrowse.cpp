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
	// 5. The client and the render device (a headless client has neither).
	if (GIsClient && !GHeadlessClient)
	{
		UClass* ClientClass = StaticLoadClass(UClient::StaticClass(), nullptr, TEXT("ini:Engine.Engine.ViewportManager"),
		                                      nullptr, LF_Fatal, nullptr);
		Client = ConstructObject<UClient>(ClientClass, UObject::GetTransientPackage());
		Client->Init(this);
		UClass* DeviceClass = StaticLoadClass(URenderDevice::StaticClass(), nullptr,
		                                      TEXT("ini:Engine.Engine.RenderDevice"), nullptr, LF_Fatal, nullptr);
		RenderDevice = ConstructObject<URenderDevice>(DeviceClass, UObject::GetTransientPackage());
		RenderDevice->Init();
	}
	// 6. The game's rigid-body data.
	KInitGameKarma();
	FString Error;
	if (!LoadMD5Database(Error))
		appErrorf(TEXT("%s"), *Error);
	DefaultMD5();
	bCheatProtection = !ParseParam(appCmdLine(), TEXT("nocheat"));
	if (!bCheatProtection)
		GWarn->Log(TEXT("Cheat protection disabled"));

	// 10. The entry level, which a client keeps for the whole run.
	if (Client)
	{
		if (!LoadMap(FURL(nullptr, TEXT("Entry"), TRAVEL_Absolute), nullptr, nullptr, Error))
			appErrorf(TEXT("%s"), *appGameEngineError(TEXT("FailedBrowse"), TEXT("Entry"), *Error));
		GEntry = GLevel;
		GLevel = nullptr;
	}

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
	if (Client)
		InitLocalPlayer(URL);
	GLog->Log(NAME_Init, TEXT("Game engine initialized"));
	unguard;
}

namespace
{
// The interaction master's AddInteraction: the new interaction, or null.
UInteraction* AddInteraction(UInteractionMaster* Master, const TCHAR* ClassName, UPlayer* AttachTo)
{
	UInteractionMasterEvents::AddInteraction_Parms Parms;
	Parms.InteractionName = ClassName;
	Parms.AttachTo = AttachTo;
	Parms.ReturnValue = nullptr;
	appSendActorEvent(Master, ENGINE_AddInteraction, &Parms, 0);
	return Parms.ReturnValue;
}

// Whether Obj is of the script class Name or one below it (the console has
// no native class).
UBOOL IsAScriptClass(UObject* Obj, const TCHAR* Name)
{
	for (UClass* C = Obj ? Obj->GetClass() : nullptr; C; C = C->GetSuperClass())
		if (appStricmp(C->GetName(), Name) == 0)
			return 1;
	return 0;
}
} // namespace

void UGameEngine::InitLocalPlayer(const FURL& URL)
{
	guard(UGameEngine::InitLocalPlayer);
	// 1, 2.
	UInput::StaticInitInput();
	UClass* MasterClass = StaticLoadClass(UInteractionMaster::StaticClass(), nullptr, TEXT("engine.InteractionMaster"),
	                                      nullptr, LF_Fatal, nullptr);
	UInteractionMaster* Master = ConstructObject<UInteractionMaster>(MasterClass, UObject::GetTransientPackage());
	Client->InteractionMaster = Master;
	Master->Client = Client;
	Master->DisplayCopyright();
	// 3.
	UViewport* Viewport = Client->NewViewport(NAME_None);
	if (!Viewport)
		appErrorf(TEXT("The client made no viewport"));
	// 4.
	UInteraction* GUI = AddInteraction(Master, TEXT("ini:Engine.Engine.GUIController"), nullptr);
	if (!GUI)
		appErrorf(TEXT("Could not spawn a GUI Controller!"));
	GUI->OwnerViewport = Viewport;
	if (UBaseGUIController* Controller = Cast<UBaseGUIController>(GUI))
	{
		appSendActorEvent(Controller, ENGINE_InitializeController, nullptr, 0);
		Viewport->GUIController = Controller;
		Master->MenuController = Controller;
	}
	// 5.
	UInteraction* Console = AddInteraction(Master, TEXT("ini:Engine.Engine.Console"), nullptr);
	if (!Console)
		appErrorf(TEXT("Error creating console! Please check the Console line of the [Engine.Engine] section of the "
		               "Korrin.ini file."));
	Master->ConsoleInteraction = Console;
	Console->OwnerViewport = Viewport;
	Viewport->Console = Console;
	// 6.
	if (!AddInteraction(Master, TEXT("ini:Engine.Engine.StreamPlayer"), Viewport))
		GLog->Log(TEXT("Error creating music player! Please check the StreamPlayer line of the [Engine.Engine] "
		               "section of the Korrin.ini file."));
	// 7.
	if (IsAScriptClass(Console, TEXT("Console")))
		appSendActorEvent(Console, ENGINE_ViewportInitialized, nullptr, 0);
	// 8.
	FString MenuClass;
	if (Parse(appCmdLine(), TEXT("-MainMenu="), MenuClass) && MenuClass.Len() <= 1024)
		MainMenuClass = MenuClass;
	// 9.
	InitAudio();
	if (AudioDevice)
		AudioDevice->SetViewport(Viewport);
	// 10. The local player logs in to the level the start URL reached.
	if (!Viewport->Actor)
	{
		const FString Error = appSpawnLocalPlayer(GLevel, Viewport, URL);
		if (!Viewport->Actor)
			appErrorf(TEXT("%s"), *Error);
	}
	// 11, 12.
	Viewport->Input->Init(Viewport);
	Viewport->OpenWindow(0, 0, -1, -1, -1, -1);
	// 13.
	if (GLevel && Viewport->RenDev)
		GLevel->DetailChange(Viewport->RenDev->SuperHighDetailActors ? 2 : Viewport->RenDev->HighDetailActors ? 1 : 0);
	// 14. The GUI controller opens the menus the level asks for.
	if (GIsClient && Viewport->GUIController)
		appSendActorEvent(Viewport->GUIController, ENGINE_AutoLoadMenus, nullptr, 0);
	unguard;
}

UBOOL UGameEngine::Browse(FURL URL, const TMap<FString, FString>* TravelInfo, FString& Error,
                          const TMap<FString, FString>* TravelAddresses)
{
	guard(UGameEngine::Browse);
	Error = TEXT("");
	// A link file names the server to travel to instead; followed once.
	const INT Link = URL.Map.InStr(TEXT(".zarnak"));
	if (Link >= 0 && Link == URL.Map.Len() - 7)
	{
		GLog->Logf(TEXT("Link: %s"), *URL.Map);
		FString NewUrlString;
		// The name comes from any URL (a server's travel too) and is read as
		// an ini file: only a bare name in the System folder (the per-user
		// one first). It is read as it stands, not through the configuration
		// cache, which would take it for a name without an extension.
		if (appIsLinkFileName(*URL.Map))
		{
			FConfigFile LinkFile;
			LinkFile.Read(*URL.Map);
			const FConfigSection* Section = LinkFile.FindSection(TEXT("Link"));
			if (const FString* Value = Section ? Section->FindValue(TEXT("Server")) : nullptr)
				NewUrlString = *Value;
		}
		if (!NewUrlString.Len())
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
		// A dedicated server has no entry level.
		if (GLevel)
		{
			if (GLevel->GetLevelInfo())
				GLevel->GetLevelInfo()->LevelAction = 0;
			GLog->Log(GPendingLevel ? TEXT("GP=TRUE") : TEXT("GP=FALSE"));
			// The profile menu while the entry game's profile is in
			// progress, else the main menu; none when a closed connection
			// gives way to a pending one.
			ALevelInfo* EntryInfo = GLevel->GetLevelInfo();
			UGameProfile* Profile = EntryInfo && EntryInfo->Game ? EntryInfo->Game->CurrentGameProfile : nullptr;
			FString Menu;
			if (!(URL.HasOption(TEXT("closed")) && GPendingLevel))
				Menu = Profile && Profile->bInProgress ? FString(*ProfileMenuClass) : FString(*MainMenuClass);
			MatchViewportsToActors(Client, GLevel, URL, Menu);
			// Bound again to the viewport it serves: the old level's
			// sounds stop.
			if (AudioDevice && Client && Client->Viewports.Num())
				AudioDevice->SetViewport(Client->Viewports(0));
		}
		if (URL.HasOption(TEXT("failed")) && !GPendingLevel)
		{
			GLog->Log(NAME_Debug, TEXT("SetProgress Browse URL has failed"));
			SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass), *appGameEngineError(TEXT("ConnectionFailed")),
			            TEXT(""), -1.f);
		}
		return 1;
	}
	if (URL.HasOption(TEXT("pop")))
	{
		if (!GLevel || !GLevel->GetLevelInfo() || GLevel->GetLevelInfo()->HubStackLevel < 1)
			return 0;
		const FString Portal = URL.Portal;
		const FString Hub = appUrlFilePath(appHubFilename(GLevel->GetLevelInfo()->HubStackLevel - 1));
		URL = FURL(&URL, *Hub, TRAVEL_Partial);
		URL.Portal = Portal;
	}
	else if (URL.HasOption(TEXT("restart")))
		URL = LastURL;
	else
	{
		INT LoadOption = INDEX_NONE;
		for (INT i = 0; i < URL.Op.Num() && LoadOption == INDEX_NONE; i++)
			if (appStrnicmp(*URL.Op(i), TEXT("load="), 5) == 0)
				LoadOption = i;
		if (LoadOption != INDEX_NONE)
			return LoadSavedGame(appAtoi(*URL.Op(LoadOption) + 5));
	}
	if (URL.IsLocalInternal())
	{
		ULevel* Loaded = LoadMap(URL, nullptr, TravelInfo, Error, TravelAddresses);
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

UBOOL UGameEngine::LoadSavedGame(INT Slot)
{
	guard(UGameEngine::LoadSavedGame);
	const FURL SaveURL(&LastURL, *(appUrlFilePath(appSaveGameFilename(Slot)) + TEXT("?load")), TRAVEL_Partial);
	FString LoadError;
	ULevel* Loaded = LoadMap(SaveURL, nullptr, nullptr, LoadError);
	if (!Loaded)
		return 0;
	// The hub stack kept with the saved game becomes the working one. The
	// depth is the saved file's: the copies stop at the first slot file
	// that is missing, and a copy that fails leaves no working file behind,
	// so that a later "pop" fails instead of opening another game's level.
	const INT Depth = Loaded->GetLevelInfo() ? Loaded->GetLevelInfo()->HubStackLevel : 0;
	for (INT i = 0; i < Depth; i++)
	{
		const FString From = appSavedHubFilename(Slot, i), To = appHubFilename(i);
		if (GFileManager->FileSize(*From) < 0)
		{
			GLog->Logf(NAME_Warning, TEXT("Saved game %i has no hub file %i (%s)"), Slot, i, *From);
			GFileManager->Delete(*To);
			break;
		}
		if (GFileManager->Copy(*To, *From, 1) != COPY_OK)
		{
			GLog->Logf(NAME_Warning, TEXT("Could not restore the hub file %s from %s"), *To, *From);
			GFileManager->Delete(*To);
		}
	}
	// Working hub files above the depth belong to another game.
	for (INT i = Depth > 0 ? Depth : 0; i >= 0 && GFileManager->FileSize(*appHubFilename(i)) > 0; i++)
		GFileManager->Delete(*appHubFilename(i));
	LastURL = Loaded->URL;
	appRemoveLastOption(LastURL, TEXT("Menu="));
	return 1;
	unguard;
}

UBOOL appRemoveLastOption(FURL& URL, const TCHAR* Prefix)
{
	const INT Len = appStrlen(Prefix);
	for (INT i = URL.Op.Num() - 1; i >= 0; i--)
		if (appStrnicmp(*URL.Op(i), Prefix, Len) == 0)
		{
			URL.Op.Remove(i);
			return 1;
		}
	return 0;
}

UBOOL appIsLinkFileName(const TCHAR* Name)
{
	const INT Len = Name ? appStrlen(Name) : 0;
	if (Len <= 7 || appStrcmp(Name + Len - 7, TEXT(".zarnak")) != 0)
		return 0;
	return !appStrchr(Name, '/') && !appStrchr(Name, '\\') && !appStrstr(Name, TEXT("..")) && !appStrchr(Name, ':');
}

namespace
{
// The save folder; the shipped setting's before the system object exists.
FString SaveFolder()
{
	return GSys ? GSys->SavePath : FString(TEXT("../Save"));
}
} // namespace

FString appUrlFilePath(const FString& Path)
{
	FString Result = Path;
	for (INT i = 0; i < Result.Len(); i++)
		if (Result[i] == '/')
			Result[i] = '\\';
	return Result;
}

FString appSaveGameFilename(INT Slot)
{
	return FString::Printf(TEXT("%s/Save%i.qsa"), *SaveFolder(), Slot);
}

FString appSavedHubFilename(INT Slot, INT Hub)
{
	return FString::Printf(TEXT("%s/Save%i-%i.qsa"), *SaveFolder(), Slot, Hub);
}

FString appHubFilename(INT Hub)
{
	return FString::Printf(TEXT("%s/Game%i.qsa"), *SaveFolder(), Hub);
}

FString appSpawnLocalPlayer(ULevel* Level, UViewport* Viewport, const FURL& URL)
{
	guard(appSpawnLocalPlayer);
	if (!Level || !Viewport)
		return TEXT("No level or viewport for the local player");
	if (Viewport->Actor)
		return FString();
	FString Error;
	if (!Level->SpawnPlayActor(Viewport, ROLE_SimulatedProxy, URL, Error))
		return Error.Len() ? Error : FString::Printf(TEXT("Could not log the local player in to %s"), *Level->GetPathName());
	return FString();
	unguard;
}
