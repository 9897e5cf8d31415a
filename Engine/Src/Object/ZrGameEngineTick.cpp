// The game engine's frame: the object system, the block cache, the current
// level, the entry level and a local player's own level, with the tick
// times; server and client travel; the maximum tick rate and the client
// travel request.
#include "Engine.h"

#include <cmath>

INT GMaxTickRateLanPlay = -1;

namespace
{
// Rate clamped to Lo..Hi.
INT ClampRate(INT Rate, INT Lo, INT Hi)
{
	return Rate < Lo ? Lo : (Rate > Hi ? Hi : Rate);
}

// Cycles since Start, less the cost of reading the clock.
INT CyclesSince(DWORD Start)
{
	return INT(appCyclesSince(Start));
}

// A finite value clamped to Lo..Hi; anything else is Lo.
FLOAT ClampDetailSetting(FLOAT V, FLOAT Lo, FLOAT Hi)
{
	return !std::isfinite(V) || V < Lo ? Lo : (V > Hi ? Hi : V);
}

// A frame slower than the client's minimum frame rate makes the level shed
// detail (more of it 5 frames a second below), and meshes lose detail by a
// smoothed factor that grows with the frame's time.
void UpdateDetailUnderLoad(ALevelInfo* Info, UClient* Client, FLOAT DeltaSeconds)
{
	const FLOAT Rate = ClampDetailSetting(Client->MinDesiredFrameRate, 1.f, 100.f);
	const FLOAT AggressiveRate = ClampDetailSetting(Client->MinDesiredFrameRate - 5.f, 1.f, 100.f);
	Info->bDropDetail = DeltaSeconds > 1.f / Rate && !GUseFixedTimeStep;
	Info->bAggressiveDetail = DeltaSeconds > 1.f / AggressiveRate && !GUseFixedTimeStep;
	if (Info->bDropDetail)
	{
		const FLOAT Target =
		    ClampDetailSetting(Client->AnimMeshDynamicLOD * (DeltaSeconds * Rate - 1.f) + 1.f, 1.f, 3.f);
		const FLOAT Old = std::isfinite(Info->MeshLODFactor) ? Info->MeshLODFactor : 1.f;
		Info->MeshLODFactor = 0.5f * (Old + Target);
	}
	else
		Info->MeshLODFactor = 1.f;
}

// The entry level's own tick while another level is current: its clock and
// the actors that ask to tick there.
void TickEntryLevel(ULevel* Entry, FLOAT DeltaSeconds)
{
	ALevelInfo* Info = Entry->GetLevelInfo();
	FLOAT Step = DeltaSeconds;
	if (!GUseFixedTimeStep && Info)
		Step *= appCheckTickFloat(Info, TEXT("TimeDilation"), Info->TimeDilation, 1.f);
	Entry->LevelTime += Step;
	if (Info)
		Info->TimeSeconds = FLOAT(Entry->LevelTime);
	for (INT i = Entry->FirstDynamicActor; i < Entry->Actors.Num(); i++)
	{
		AActor* Actor = Entry->Actors(i);
		if (Actor && !Actor->bDeleteMe && Actor->ShouldTickInEntry())
			Actor->Tick(Step, LEVELTICK_All);
	}
}
} // namespace

void UGameEngine::Tick(FLOAT DeltaSeconds)
{
	guard(UGameEngine::Tick);
	const DWORD TickStart = appCycles();
	if (DeltaSeconds < 0.f)
		appErrorf(TEXT("Negative delta time!"));

	if (Client && Client->Viewports.Num() == 0)
	{
		GLog->Log(TEXT("All Windows Closed"));
		appRequestExit(0);
		return;
	}

	// The one window draws the level; the mouse is let go while the game
	// is paused (or script shows the cursor) and caught again after.
	static UBOOL WasPaused = 0;
	UBOOL Paused = 0;
	if (Client && Client->Viewports.Num() == 1)
	{
		UViewport* Viewport = Client->Viewports(0);
		if (Viewport->Canvas)
			Viewport->Canvas->bRenderWorld = 1;
		if (GLevel && !Viewport->IsFullscreen())
		{
			Paused = GLevel->IsPaused() || Viewport->bWindowsMouseAvailable;
			if (Paused && !WasPaused)
				Viewport->SetMouseCapture(0, 0, 0);
			else if (!Paused && WasPaused && Client->CaptureMouse)
				Viewport->SetMouseCapture(1, 1, 1);
		}
	}
	WasPaused = Paused;

	UObject::StaticTick();
	GCache.Tick();

	// The level part.
	const DWORD LevelStart = appCycles();
	if (GLevel && Client)
		if (ALevelInfo* Info = GLevel->GetLevelInfo())
			UpdateDetailUnderLoad(Info, Client, DeltaSeconds);
	if (GLevel)
		GLevel->Tick(LEVELTICK_All, DeltaSeconds);
	if (GEntry && GEntry != GLevel)
		TickEntryLevel(GEntry, DeltaSeconds);
	if (Client && Client->Viewports.Num())
	{
		APlayerController* PC = Client->Viewports(0)->Actor;
		ULevel* PlayerLevel = PC ? PC->XLevel : nullptr;
		if (PlayerLevel && PlayerLevel != GLevel)
			PlayerLevel->Tick(LEVELTICK_All, DeltaSeconds);
	}
	LevelTickCycles = CyclesSince(LevelStart);

	// A server travel asked for by script: after its countdown the players'
	// pawns and inventory (when asked) go along to the next map.
	ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
	if (Info && Info->ServerTravelURL.Len())
	{
		if (GLevel->DemoRecDriver && GLevel->DemoRecDriver->ServerConnection)
		{
			Exec(TEXT("Disconnect"), *GLog);
			return;
		}
		Info->ServerTravelCountdown -= DeltaSeconds;
		if (!(Info->ServerTravelCountdown > 0.f))
		{
			FTravelPairs TravelInfo, TravelAddresses;
			if (appStricmp(*Info->ServerTravelURL, TEXT("?RESTART")) == 0)
			{
				TravelInfo = GLevel->TravelMap;
				TravelAddresses = GLevel->TravelAddresses;
			}
			else if (Info->bServerTravelItems)
				appExportServerTravel(GLevel, TravelInfo, TravelAddresses);
			FString Masked;
			appMaskPasswords(*Info->ServerTravelURL, Masked);
			GLog->Logf(TEXT("Server switch level: %s"), *Masked);
			const FString NextURL = Info->ServerTravelURL;
			Info->ServerTravelURL = TEXT("");
			FString Error;
			Browse(FURL(&LastURL, *NextURL, TRAVEL_Relative), &TravelInfo, Error, &TravelAddresses);
			TickCycles = CyclesSince(TickStart);
			GTicks++;
			return;
		}
	}

	// A local player's travel request.
	if (Client && Client->Viewports.Num() && Client->Viewports(0)->PendingTravelURL.Len())
	{
		UViewport* Viewport = Client->Viewports(0);
		if (Info && Info->NetMode != NM_Client && Info->Game)
			appSendActorEvent(Info->Game, ENGINE_GameEnding, nullptr, 0);
		FTravelPairs TravelInfo;
		if (GLevel && appStricmp(*Viewport->PendingTravelURL, TEXT("?RESTART")) == 0)
			TravelInfo = GLevel->TravelMap;
		else if (Viewport->bPendingTravelItems)
		{
			APlayerController* PC = Viewport->Actor;
			APlayerReplicationInfo* PRI = PC ? PC->PlayerReplicationInfo : nullptr;
			const FString Name = PRI ? FString(PRI->PlayerName) : FString();
			GLog->Logf(TEXT("Export travel for: %s"), *Name);
			if (PC && PC->Pawn)
				TravelInfo.Set(*Name, *appExportTravelChain(PC->Pawn));
		}
		const FURL TravelURL = appClientTravelURL(LastURL, *Viewport->PendingTravelURL,
		                                          ETravelType(Viewport->PendingTravelType));
		FString Error;
		// A map that does not load leaves the player where they were, and
		// the disconnect menu says why.
		if (!Browse(TravelURL, &TravelInfo, Error) && Error.Len() && TravelURL.IsLocalInternal())
			SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass),
			            *appGameEngineError(TEXT("FailedBrowse"), *TravelURL.Map, *Error), TEXT(""), -1.f);
		Viewport->PendingTravelURL = TEXT("");
		TickCycles = CyclesSince(TickStart);
		GTicks++;
		return;
	}

	// A connection being made.
	if (GPendingLevel)
		TickPending(DeltaSeconds);

	// The client's own tick, which repaints its viewports.
	ClientTickCycles = 0;
	if (Client)
	{
		const DWORD ClientStart = appCycles();
		Client->Tick();
		ClientTickCycles = CyclesSince(ClientStart);
	}
	TickCycles = CyclesSince(TickStart);
	GTicks++;
	unguard;
}

FURL appClientTravelURL(const FURL& LastURL, const TCHAR* Text, ETravelType Type)
{
	guard(appClientTravelURL);
	if (Type == TRAVEL_Absolute)
		return FURL(&LastURL, Text, Type);
	// The last server's passwords are not handed to another host.
	const FURL Named(nullptr, Text, TRAVEL_Absolute);
	if (Named.Host.Len() && appStricmp(*Named.Host, *LastURL.Host) != 0)
	{
		const FURL Base = appWithoutPasswords(LastURL);
		return FURL(&Base, Text, Type);
	}
	return FURL(&LastURL, Text, Type);
	unguard;
}

FLOAT UGameEngine::GetMaxTickRate()
{
	guard(UGameEngine::GetMaxTickRate);
	if (GMaxTickRateLanPlay < 0)
		GMaxTickRateLanPlay = ParseParam(appCmdLine(), TEXT("lanplay")) ? 1 : 0;
	UNetDriver* NetDriver = GLevel ? GLevel->NetDriver : nullptr;
	UNetDriver* DemoDriver = GLevel ? GLevel->DemoRecDriver : nullptr;
	if (DemoDriver && !DemoDriver->ServerConnection && NetDriver && !GIsClient)
	{
		const INT Rate = GMaxTickRateLanPlay ? DemoDriver->LanServerMaxTickRate : DemoDriver->NetServerMaxTickRate;
		return FLOAT(ClampRate(Rate, 20, 60));
	}
	if (NetDriver && !GIsClient)
	{
		const INT Rate = GMaxTickRateLanPlay ? NetDriver->LanServerMaxTickRate : NetDriver->NetServerMaxTickRate;
		return FLOAT(ClampRate(Rate, 10, 120));
	}
	if (NetDriver && NetDriver->ServerConnection)
	{
		UNetConnection* Connection = NetDriver->ServerConnection;
		ALevelInfo* Info = GLevel->GetLevelInfo();
		// The size comes from the level's data: a size that is not a
		// positive number counts as one byte.
		FLOAT Size = Info ? Info->MoveRepSize : 1.f;
		if (!(Size > 0.f) || !std::isfinite(Size))
			Size = 1.f;
		const FLOAT Rate = FLOAT(Connection->NetSpeed - Connection->ReservedBandwidth) / Size;
		if (!(Rate >= 10.f))
			return 10.f;
		return Rate > 90.f ? 90.f : Rate;
	}
	return 0.f;
	unguard;
}

void UGameEngine::SetClientTravel(UPlayer* Player, const TCHAR* NextURL, UBOOL bItems, ETravelType TravelType)
{
	guard(UGameEngine::SetClientTravel);
	if (!Player || !Player->IsA(UViewport::StaticClass()))
	{
		// Only a local player travels this way; anything else is refused.
		GLog->Logf(NAME_Error, TEXT("Cast of %s to Viewport failed"), Player ? *Player->GetFullName() : TEXT("None"));
		return;
	}
	UViewport* Viewport = static_cast<UViewport*>(Player);
	Viewport->PendingTravelURL = NextURL ? NextURL : TEXT("");
	Viewport->bPendingTravelItems = bItems;
	Viewport->PendingTravelType = TravelType;
	if (LastURL.HasOption(TEXT("Listen")))
		LastURL.RemoveOption(TEXT("Listen"));
	unguard;
}
