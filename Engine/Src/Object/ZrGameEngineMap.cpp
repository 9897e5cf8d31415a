// Map loading: LoadMap's phases, from verifying the map's packages to
// remembering the URL, and the zone distance table.
#include "Engine.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrNavigation.h"

namespace
{
// A localised error of package Package filled with up to two texts; the
// texts fill it only when its conversions ask for exactly them, otherwise
// it stands as it is (the key itself when it has no text).
FString LocalizedError(const TCHAR* Key, const TCHAR* Package, const TCHAR* A = nullptr, const TCHAR* B = nullptr)
{
	const TCHAR* Format = LocalizeError(Key, Package);
	if (!*Format)
		Format = Key;
	TCHAR Text[2048];
	if (B)
		appFormatChecked(Text, ARRAY_COUNT(Text), Format, A, B);
	else if (A)
		appFormatChecked(Text, ARRAY_COUNT(Text), Format, A);
	else
		appFormatChecked(Text, ARRAY_COUNT(Text), Format);
	return FString(Text);
}

// The option of URL that begins with Prefix (ignoring case), searching from
// the last; INDEX_NONE when there is none.
INT LastOptionWithPrefix(const FURL& URL, const TCHAR* Prefix)
{
	for (INT i = URL.Op.Num() - 1; i >= 0; i--)
		if (appStrPrefix(*URL.Op(i), Prefix) == 0)
			return i;
	return INDEX_NONE;
}

// Whether a URL's text names the entry map (options and extension cut off).
UBOOL NamesEntryMap(const FString& Text)
{
	FString Name = Text;
	const INT Q = Name.InStr(TEXT("?"));
	if (Q >= 0)
		Name = Name.Left(Q);
	const INT Dot = Name.InStr(TEXT("."));
	if (Dot >= 0)
		Name = Name.Left(Dot);
	return appStricmp(*Name, TEXT("entry")) == 0 || appStricmp(*Name, TEXT("KorrinLogo")) == 0;
}
} // namespace

void (*GHostReadyNotice)() = nullptr;

FString appGameEngineError(const TCHAR* Key, const TCHAR* A, const TCHAR* B)
{
	return LocalizedError(Key, TEXT("Engine"), A, B);
}

void appComputeZoneDistances(const QWORD Connectivity[64], BYTE Distance[64][64])
{
	guard(appComputeZoneDistances);
	QWORD V[64], N[64];
	for (INT i = 0; i < 64; i++)
	{
		V[i] = Connectivity[i];
		for (INT j = 0; j < 64; j++)
			Distance[i][j] = i == j ? 0 : 255;
	}
	for (INT k = 1; k < 64; k++)
	{
		for (INT i = 0; i < 64; i++)
			for (INT j = 0; j < 64; j++)
				if (Distance[i][j] > k && (V[i] & (QWORD(1) << j)))
					Distance[i][j] = BYTE(k);
		for (INT i = 0; i < 64; i++)
		{
			N[i] = 0;
			for (INT j = 0; j < 64; j++)
				if (V[i] & (QWORD(1) << j))
					N[i] |= V[j];
		}
		for (INT i = 0; i < 64; i++)
			V[i] = N[i];
	}
	unguard;
}

INT appHubStackDepth(const FURL& URL, INT OldDepth, INT StoredDepth)
{
	if (URL.HasOption(TEXT("load")))
		return StoredDepth;
	if (URL.HasOption(TEXT("push")))
		return OldDepth + 1;
	if (URL.HasOption(TEXT("pop")))
		return OldDepth - 1 < 0 ? 0 : OldDepth - 1;
	if (URL.HasOption(TEXT("peer")))
		return OldDepth;
	return 0;
}

// Why a class cannot be the level's game (null when it can): a game class
// that spawns (not abstract, neither static nor no-delete, its defaults
// loaded).
static const TCHAR* WhyNotAGame(UClass* Class)
{
	guard(WhyNotAGame);
	if (!Class->IsChildOf(AGameInfo::StaticClass()))
		return TEXT("it is no game class");
	if (Class->ClassFlags & CLASS_Abstract)
		return TEXT("it is abstract");
	if (Class->Defaults.Num() != Class->GetPropertiesSize())
		return TEXT("its defaults did not load");
	const AActor* Defaults = reinterpret_cast<const AActor*>(Class->GetDefaults());
	if (Defaults->bStatic || Defaults->bNoDelete)
		return TEXT("its actors are static or no-delete");
	return nullptr;
	unguard;
}

// Spawns the level's game from the choices from First on, each in turn
// until one is a game that lasts through its spawning: the URL's game
// class, the map's default game type, the plain game class in the entry
// level, the configured default game, the plain game class. A class that
// cannot be loaded, cannot be the game or destroys itself as it spawns
// gives a warning and the next choice is tried. Gives the choice made.
static INT ChooseGame(ULevel* Level, const FString& GameClassName, UBOOL bClient, INT First)
{
	guard(ChooseGame);
	ALevelInfo* Info = Level->GetLevelInfo();
	const TCHAR* DefaultGameKey =
	    bClient ? TEXT("ini:Engine.Engine.DefaultGame") : TEXT("ini:Engine.Engine.DefaultServerGame");
	for (INT Choice = First; Choice < 5; Choice++)
	{
		UClass* GameClass = nullptr;
		if (Choice == 0 && GameClassName.Len())
			GameClass = UObject::StaticLoadClass(AGameInfo::StaticClass(), nullptr, *GameClassName, nullptr, 0, nullptr);
		else if (Choice == 1 && Info->DefaultGameType.Len())
			GameClass =
			    UObject::StaticLoadClass(AGameInfo::StaticClass(), nullptr, *Info->DefaultGameType, nullptr, 0, nullptr);
		else if (Choice == 2 && appStricmp(Level->GetOuter()->GetName(), TEXT("Entry")) == 0)
			GameClass = AGameInfo::StaticClass();
		else if (Choice == 3)
			GameClass = UObject::StaticLoadClass(AGameInfo::StaticClass(), nullptr, DefaultGameKey, nullptr, 0, nullptr);
		else if (Choice == 4)
			GameClass = AGameInfo::StaticClass();
		if (!GameClass)
			continue;
		const TCHAR* Why = WhyNotAGame(GameClass);
		if (Why && GameClass != AGameInfo::StaticClass())
		{
			GLog->Logf(NAME_Warning, TEXT("Game class %s cannot be the game: %s; the next choice is tried"),
			           *GameClass->GetPathName(), Why);
			continue;
		}
		GLog->Logf(TEXT("Game class is '%s'"), GameClass->GetName());
		Info->Game = Cast<AGameInfo>(Level->SpawnActor(GameClass));
		if (Info->Game && !Info->Game->bDeleteMe)
			return Choice;
		Info->Game = nullptr;
		GLog->Logf(NAME_Warning, TEXT("Game class %s did not last through its start-up; the next choice is tried"),
		           *GameClass->GetPathName());
	}
	return -1;
	unguard;
}

UBOOL appGameClassName(const FURL& URL, FString& Options, FString& GameClass)
{
	Options = TEXT("");
	GameClass = TEXT("");
	UBOOL Found = 0;
	for (INT i = 0; i < URL.Op.Num(); i++)
	{
		// The options text keeps at most 1023 characters.
		FString Next = Options + TEXT("?") + URL.Op(i);
		Options = Next.Len() > 1023 ? Next.Left(1023) : Next;
		TCHAR Name[256];
		if (Parse(*URL.Op(i), TEXT("GAME="), Name, ARRAY_COUNT(Name)))
		{
			GameClass = Name;
			Found = 1;
		}
	}
	return Found;
}

void (*GLoadMapPhaseHook)(const TCHAR* Phase, DOUBLE Seconds) = nullptr;

namespace
{
// Times one phase of LoadMap for the hook, when one is set.
struct FLoadMapPhaseTimer
{
	const TCHAR* Name;
	DOUBLE Start;
	explicit FLoadMapPhaseTimer(const TCHAR* InName) : Name(InName), Start(GLoadMapPhaseHook ? appSeconds() : 0.0) {}
	~FLoadMapPhaseTimer()
	{
		if (GLoadMapPhaseHook)
			GLoadMapPhaseHook(Name, appSeconds() - Start);
	}
};
} // namespace

// A phase of LoadMap: its guard name, and its time for the hook.
#define LOADMAP_PHASE(Name)                                                                                            \
	guard(Name);                                                                                                       \
	const FLoadMapPhaseTimer PhaseTimer(TEXT(#Name))

void UGameEngine::PaintLoadingScreen(const FURL& URL)
{
	guard(UGameEngine::PaintLoadingScreen);
	UViewport* First = appFirstViewport(this);
	if (!Client || !First || !GLevel || URL.HasOption(TEXT("quiet")))
		return;
	ALevelInfo* Info = GLevel->GetLevelInfo();
	Info->LevelAction = 1;
	Info->Pauser = nullptr;
	const FString GameName = URL.GetOption(TEXT("Game="), TEXT(""));
	const FString TeamScreen = URL.GetOption(TEXT("TeamScreen="), TEXT("False"));
	const FString SaveGame = URL.GetOption(TEXT("SaveGame="), TEXT(""));
	UGameProfile* Profile = Info->Game ? Info->Game->CurrentGameProfile : nullptr;
	// A map loaded without a saved game ends the profile's game.
	if (!SaveGame.Len() && Profile)
		Profile->bInProgress = 0;
	FString VignetteName;
	if (Info->NetMode == NM_Standalone && First->SizeX > 600 && First->SizeY > 400 && Profile &&
	    Profile->bInProgress && appStricmp(*TeamScreen, TEXT("true")) == 0)
		VignetteName = *TeamScreenClass;
	else if (appStrnicmp(*URL.Map, TEXT("Menu"), 4) != 0)
		VignetteName = *LoadingClass;
	// A vignette class that does not load, or an actor of it that
	// is no vignette, leaves the frame without one (a warning; an
	// empty name means none).
	UClass* VignetteClass = nullptr;
	if (VignetteName.Len())
	{
		// A class in memory already (a package made in memory has no file
		// to load it from) is the one a load would give.
		VignetteClass = Cast<UClass>(UObject::StaticFindObject(UClass::StaticClass(), nullptr, *VignetteName));
		if (VignetteClass && !VignetteClass->IsChildOf(AVignette::StaticClass()))
			VignetteClass = nullptr;
		if (!VignetteClass)
			VignetteClass = UObject::StaticLoadClass(AVignette::StaticClass(), nullptr, *VignetteName, nullptr,
			                                         LF_NoWarning | LF_Quiet, nullptr);
		if (!VignetteClass)
			GLog->Logf(NAME_Warning, TEXT("Loading screen: vignette class '%s' cannot be loaded"),
			           *VignetteName);
	}
	AVignette* Vignette = nullptr;
	if (VignetteClass)
	{
		AActor* Spawned = GLevel->SpawnActor(VignetteClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
		Vignette = Cast<AVignette>(Spawned);
		if (Spawned && !Vignette)
		{
			GLog->Logf(NAME_Warning, TEXT("Loading screen: %s is no vignette"), *Spawned->GetFullName());
			GLevel->DestroyActor(Spawned);
		}
	}
	if (Vignette)
	{
		Vignette->MapName = URL.Map;
		if (GameName.Len())
			Vignette->LoadingGameClass = Cast<UClass>(UObject::StaticLoadObject(
			    UClass::StaticClass(), nullptr, *GameName, nullptr, LF_NoWarning | LF_Quiet, nullptr));
		appSendActorEvent(Vignette, ENGINE_Init, nullptr, 0);
	}
	PaintProgress(Vignette, 1.f);
	if (Vignette && !Vignette->bDeleteMe)
		GLevel->DestroyActor(Vignette);
	// Bound again to the viewport it serves: what the old level plays stops.
	if (AudioDevice)
		AudioDevice->SetViewport(AudioDevice->GetViewport());
	Info->LevelAction = 0;
	unguard;
}

void UGameEngine::CollectOldLevel()
{
	guard(UGameEngine::CollectOldLevel);
	Flush(0);
	// The audio device serves no view while the old level goes: nothing of
	// it plays on, and every actor the collection frees is noted to it.
	UViewport* Heard = AudioDevice ? AudioDevice->GetViewport() : nullptr;
	if (AudioDevice)
		AudioDevice->SetViewport(nullptr);
	// Actors of the new level's package that are not in its list (left
	// over from its saving) go, and every reference to them with them.
	if (GLevel)
	{
		for (TObjectIterator<AActor> It; It; ++It)
			if (It->IsIn(GLevel->GetOuter()))
				It->SetFlags(RF_DropRefs);
		for (INT i = 0; i < GLevel->Actors.Num(); i++)
			if (GLevel->Actors(i))
				GLevel->Actors(i)->ClearFlags(RF_DropRefs);
	}
	CollectGarbage(RF_Native);
	if (AudioDevice && Heard && Client && Client->Viewports.FindItemIndex(Heard) != INDEX_NONE)
		AudioDevice->SetViewport(Heard);
	unguard;
}

void appRemoveCubemapReferences()
{
	guard(appRemoveCubemapReferences);
	auto IsCubemap = [](UMaterial* M) { return M && M->IsA(UCubemap::StaticClass()); };
	for (TObjectIterator<UModifier> It; It; ++It)
		if (IsCubemap(It->Material))
			It->Material = nullptr;
	for (TObjectIterator<UCombiner> It; It; ++It)
	{
		if (IsCubemap(It->Material1))
		{
			It->Material1 = It->Material2;
			It->Material2 = nullptr;
		}
		if (IsCubemap(It->Material2))
			It->Material2 = nullptr;
	}
	for (TObjectIterator<UShader> It; It; ++It)
		for (UMaterial** Slot : {&It->Diffuse, &It->Opacity, &It->Specular, &It->SpecularityMask, &It->SelfIllumination,
		                         &It->SelfIlluminationMask, &It->Detail})
			if (IsCubemap(*Slot))
				*Slot = nullptr;
	unguard;
}

ULevel* UGameEngine::LoadMap(const FURL& URL, UPendingLevel* Pending, const TMap<FString, FString>* TravelInfo,
                             FString& Error, const TMap<FString, FString>* TravelAddresses)
{
	guard(UGameEngine::LoadMap);
	if (GEntry)
		GEntry->CleanupDestroyed(1);
	Error = TEXT("");
	GLog->Logf(NAME_Init, TEXT("LoadMap: %s"), *URL.String(0, 1));
	GInitRunaway();
	if (GHostReadyNotice && !NamesEntryMap(URL.String(0, 1)))
		GHostReadyNotice();
	const INT OldHubStackLevel = GLevel && GLevel->GetLevelInfo() ? GLevel->GetLevelInfo()->HubStackLevel : 0;

	UObject* MapParent = nullptr;
	{
		LOADMAP_PHASE(VerifyPackages);
		// A server's map: every package of the connection's list must be
		// here with the server's GUID; the map lives in the first one. (A
		// demo's list comes from its recording, on the demo driver.)
		UNetDriver* PendingDriver = Pending ? Pending->GetDriver() : nullptr;
		UPackageMap* PendingMap =
		    PendingDriver && PendingDriver->ServerConnection ? PendingDriver->ServerConnection->PackageMap : nullptr;
		UObject::BeginLoad();
		try
		{
			if (PendingMap)
			{
				for (INT i = 0; i < PendingMap->List.Num(); i++)
				{
					FPackageInfo& Info = PendingMap->List(i);
					Info.Linker =
					    GetPackageLinker(Info.Package, nullptr, LF_SkipVerify | LF_VerifyOnly | LF_Throw | LF_NoWarning,
					                     nullptr, &Info.Guid, Info.RemoteGeneration);
				}
				for (INT i = 0; i < PendingMap->List.Num(); i++)
					VerifyLinker(PendingMap->List(i).Linker);
				if (PendingMap->List.Num())
					MapParent = PendingMap->List(0).Package;
			}
			LoadObject<ULevel>(MapParent, TEXT("MyLevel"), *URL.Map, LF_Throw | LF_NoWarning | LF_VerifyOnly, nullptr);
			UObject::EndLoad();
		}
		catch (FLoadError& E)
		{
			UObject::EndLoad();
			Error = *E;
			const FString Failed = LocalizedError(TEXT("UrlFailed"), TEXT("Core"));
			if (Pending && Pending->NetDriver && Pending->NetDriver->ServerConnection)
			{
				GLog->Logf(NAME_Debug, TEXT("SetProgress LoadMap Had error while connected '%s'"), *Error);
				SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass), *Failed, *Error, -1.f);
				Error = TEXT("");
			}
			else if (GLevel && GLevel == GEntry)
			{
				GLog->Logf(NAME_Debug, TEXT("SetProgress LoadMap Had error '%s'"), *Error);
				SetProgress(*FString::Printf(TEXT("menu:%s"), *MainMenuClass), *Failed, *Error, -1.f);
			}
			else
				SetProgress(TEXT(""), *Failed, *Error, -1.f);
			// What the failed verification opened of the server's first
			// package goes, so that a later attempt reads it afresh.
			if (PendingMap)
				for (INT i = 0; i < PendingMap->List.Num(); i++)
					if (PendingMap->List(i).Package)
					{
						UObject::ResetLoaders(PendingMap->List(i).Package, 0, 1);
						break;
					}
			return nullptr;
		}
		unguard;
	}

	{
		LOADMAP_PHASE(LoadingScreen);
		PaintLoadingScreen(URL);
		unguard;
	}

	{
		LOADMAP_PHASE(NotifyLevelChange);
		if (GLevel)
			NotifyLevelChange();
		unguard;
	}

	{
		LOADMAP_PHASE(DissociateViewports);
		DissociateViewports();
		unguard;
	}

	{
		LOADMAP_PHASE(ExitLevel);
		if (GLevel)
		{
			GLevel->SetActorCollision(0, 1);
			UObject::ResetLoaders(GLevel->GetOuter(), 1, 0);
			if (GLevel->NetDriver)
			{
				appNetDestroyObject(GLevel->NetDriver);
				GLevel->NetDriver = nullptr;
			}
			if (GLevel->DemoRecDriver)
			{
				appNetDestroyObject(GLevel->DemoRecDriver);
				GLevel->DemoRecDriver = nullptr;
			}
			if (URL.HasOption(TEXT("push")))
			{
				GLevel->CleanupDestroyed(1);
				const FString Save = appHubFilename(OldHubStackLevel);
				// A failed save is reported; the load goes on, and a later
				// "pop" finds no file.
				if (!appSaveLevelWithoutPasswords(GLevel, *Save))
					GLog->Logf(NAME_Error, TEXT("Could not save the hub level %s"), *Save);
			}
			if (!GIsEditor)
				for (INT i = 0; i < GLevel->Actors.Num(); i++)
					if (GLevel->Actors(i))
						KTermActorKarma(GLevel->Actors(i));
			GLevel = nullptr;
		}
		unguard;
	}

	{
		LOADMAP_PHASE(LoadLevel);
		GLevel = LoadObject<ULevel>(MapParent, TEXT("MyLevel"), *URL.Map, LF_Fatal, nullptr);
		unguard;
	}

	{
		LOADMAP_PHASE(VerifyClasses);
		VerifyClasses();
		unguard;
	}
	check(GLevel);
	ALevelInfo* Info = GLevel->GetLevelInfo();
	check(Info);
	Info->ComputerName = appComputerName();

	{
		LOADMAP_PHASE(ProcessHubStack);
		Info->HubStackLevel = appHubStackDepth(URL, OldHubStackLevel, Info->HubStackLevel);
		unguard;
	}

	{
		LOADMAP_PHASE(ActivatePending);
		// A lone-player server's connection ends with the load.
		if (Pending && Pending->bLone)
			Pending = nullptr;
		if (Pending)
		{
			check(Pending == GPendingLevel);
			UNetConnection* Connection = Pending->NetDriver ? Pending->NetDriver->ServerConnection : nullptr;
			if (Connection && Connection->PackageMap)
			{
				Connection->PackageMap->Compute();
				for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
				{
					const FPackageInfo& Info = Connection->PackageMap->List(i);
					if (Info.LocalGeneration != Info.RemoteGeneration)
						Connection->Logf(TEXT("HAVE GUID=%08X%08X%08X%08X GEN=%i"), Info.Guid.A, Info.Guid.B,
						                 Info.Guid.C, Info.Guid.D, Info.LocalGeneration);
				}
			}
			// A demo's package list, built from its recorded lines.
			UNetConnection* DemoConnection =
			    Pending->DemoRecDriver ? Pending->DemoRecDriver->ServerConnection : nullptr;
			if (DemoConnection && DemoConnection->PackageMap)
				DemoConnection->PackageMap->Compute();
			GLevel->NetDriver = Pending->NetDriver;
			if (GLevel->NetDriver)
				GLevel->NetDriver->Notify = GLevel;
			GLevel->DemoRecDriver = Pending->DemoRecDriver;
			if (GLevel->DemoRecDriver)
				GLevel->DemoRecDriver->Notify = GLevel;
			// The level owns the drivers now: nothing deletes them twice.
			Pending->NetDriver = nullptr;
			Pending->DemoRecDriver = nullptr;
			Info->NetMode = NM_Client;
			GLog->Logf(TEXT("NetMode now NM_Client"));
		}
		else
			check(!GLevel->NetDriver);
		unguard;
	}

	{
		LOADMAP_PHASE(InitLevel);
		if (LastOptionWithPrefix(URL, TEXT("load")) == INDEX_NONE)
			GLevel->URL = URL;
		Info->EngineVersion = FString::Printf(TEXT("%i"), 3183);
		Info->MinNetVersion = FString::Printf(TEXT("%i"), 3140);
		GLevel->Engine = this;
		if (TravelInfo)
			GLevel->TravelMap = *TravelInfo;
		if (TravelAddresses)
			GLevel->TravelAddresses = *TravelAddresses;
		unguard;
	}
	if (RenderDevice && !RenderDevice->SupportsCubemaps)
		appRemoveCubemapReferences();

	{
		LOADMAP_PHASE(Cleanup);
		if (appStricmp(GLevel->GetOuter()->GetName(), TEXT("Entry")) != 0)
			CollectOldLevel();
		GLevel->SetActorCollision(1, 0);
		appCheckNavigationNetwork(GLevel);
		unguard;
	}

	{
		LOADMAP_PHASE(SetupZoneTable);
		QWORD Masks[64] = {};
		if (GLevel->Model)
			for (INT i = 0; i < 64; i++)
				Masks[i] = GLevel->Model->Zones[i].Connectivity;
		appComputeZoneDistances(Masks, GLevel->ZoneDistance);
		GLevel->UpdateTime(Info);
		unguard;
	}

	{
		LOADMAP_PHASE(InitGameInfo);
		FString Options, GameClassName;
		// The choice that made the game (-1: none was made here).
		INT GameChoice = -1;
		appGameClassName(URL, Options, GameClassName);
		if (GLevel->IsServer() && !Info->Game)
		{
			// A map that names no game type (or one not loaded) takes the
			// cached game type of its name's prefix, unless the URL names one.
			if (!GameClassName.Len() &&
			    !(Info->DefaultGameType.Len() && StaticFindObject(UClass::StaticClass(),
			                                                      reinterpret_cast<UObject*>(ANY_PACKAGE),
			                                                      *Info->DefaultGameType)))
				GLevel->CheckDefaultGameType(*URL.Map);
			GameChoice = ChooseGame(GLevel, GameClassName, Client != nullptr, 0);
			// The plain game class is the engine's own.
			check(Info->Game != nullptr);
		}

		{
			LOADMAP_PHASE(Listen);
			// A dedicated server listens; a client without viewports (the
			// headless probe) does not.
			if ((!Client && !GHeadlessClient) || URL.HasOption(TEXT("Listen")))
			{
				{
					guard(CancelPendingForListen);
					if (GPendingLevel)
					{
						check(!Pending);
						appNetDestroyObject(GPendingLevel);
						GPendingLevel = nullptr;
					}
					unguard;
				}
				FString ListenError;
				if (!GLevel->Listen(ListenError))
					appErrorf(TEXT("%s"), *LocalizedError(TEXT("ServerListen"), TEXT("Engine"), *ListenError));
			}
			Info->DetailMode = appLoadMapDetailMode(Client);
			if (GStatGraph)
				GStatGraph->Reset();
			unguard;
		}

		{
			LOADMAP_PHASE(BeginPlay);
			appBeginPlayLevel(this, GLevel, Options);
			// A game that destroyed itself in its start-up events gives way
			// to the next choice, started now.
			while (GameChoice >= 0 && GameChoice < 4 && (!Info->Game || Info->Game->bDeleteMe))
			{
				GLog->Logf(NAME_Warning, TEXT("Game class %s did not last through its start-up; the next choice is tried"),
				           Info->Game ? *Info->Game->GetClass()->GetPathName() : TEXT("of the game"));
				Info->Game = nullptr;
				GameChoice = ChooseGame(GLevel, GameClassName, Client != nullptr, GameChoice + 1);
				check(Info->Game != nullptr);
				AGameInfoEvents::InitGame_Parms Parms;
				Parms.Options = Options;
				Parms.Error = TEXT("");
				appSendActorEvent(Info->Game, FName(TEXT("InitGame")), &Parms, 0);
				appSendActorEvent(Info->Game, FName(TEXT("SetGrammar")), nullptr, 0);
			}
			unguard;
		}
		unguard;
	}

	{
		LOADMAP_PHASE(Rearrange);
		appRearrangeActors(GLevel);
		ResetProfilingData();
		unguard;
	}

	{
		LOADMAP_PHASE(ClientInit);
		if (Client)
		{
			MatchViewportsToActors(Client, GLevel->IsServer() ? GLevel : GEntry, URL, FString());
			if (AudioDevice)
				AudioDevice->SetViewport(AudioDevice->GetViewport());
			for (INT i = 0; i < Client->Viewports.Num(); i++)
			{
				UViewport* Viewport = Client->Viewports(i);
				if (Viewport && Viewport->Input)
					Viewport->Input->ResetInput();
				if (Viewport && Viewport->RenDev)
					Viewport->RenDev->Flush(Viewport);
			}
		}
		GLevel->DetailChange(Info->DetailMode);
		unguard;
	}

	{
		LOADMAP_PHASE(RememberURL);
		LastURL = URL;
		const INT Menu = LastOptionWithPrefix(LastURL, TEXT("Menu="));
		if (Menu != INDEX_NONE)
			LastURL.Op.Remove(Menu);
		if (GIsClient)
		{
			if (!URL.HasOption(TEXT("NoSaveDefPlayer")))
				for (const TCHAR* Key : {TEXT("Name"), TEXT("Team"), TEXT("Character"), TEXT("Class"), TEXT("Skin"),
				                         TEXT("Face"), TEXT("Voice"), TEXT("OverrideClass")})
					URL.SaveURLConfig(TEXT("DefaultPlayer"), Key, TEXT("User"));
			if (URL.HasOption(TEXT("ResetDefPlayer")))
				LastURL.LoadURLConfig(TEXT("DefaultPlayer"), TEXT("User"));
		}
		GLevel->LoadSounds();
		// The ragdoll buffers: the count from map data is kept to 0..64.
		if (Info->RagdollBuffers < 0 || Info->RagdollBuffers > 64)
		{
			GLog->Logf(NAME_Warning, TEXT("Ragdoll buffer count %i kept to 0..64"), Info->RagdollBuffers);
			Info->RagdollBuffers = Info->RagdollBuffers < 0 ? 0 : 64;
		}
		KInitLevelRagdollBuffers(GLevel);
		unguard;
	}
	return GLevel;
	unguard;
}
