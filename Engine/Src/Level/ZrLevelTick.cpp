// The level tick: demo and network receive, the collision structure, the
// time step and the level clock, the actor passes (full or paused), the
// network and demo send, the release of the tick's scratch memory and the
// clean-up of destroyed actors; with the pause test and the client's check
// of its server connection.
#include "ZrActorChannel.h"
#include "ZrActorEvents.h"
#include "ZrDemoRecDriver.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrGameEngine.h"
#include "ZrLevelPrivate.h"
#include "ZrNet.h"
#include "ZrKarma.h"
#include "ZrStats.h"
#include <utility>

namespace
{
// The smallest and the largest step a level advances by.
constexpr FLOAT LEVEL_MIN_STEP = 0.0005f;
constexpr FLOAT LEVEL_MAX_STEP = 0.4f;

// Adds the cycles since Start, less the cost of reading the clock, to a
// game statistic.
void AddStatCycles(INT Index, DWORD Start)
{
	GStats.AddDword(Index, appCyclesSince(Start));
}

// The engine as a game engine, or null.
UGameEngine* AsGameEngine(UEngine* Engine)
{
	return Engine && Engine->IsA(UGameEngine::StaticClass()) ? static_cast<UGameEngine*>(Engine) : nullptr;
}

// The first viewport of the engine's client, or null.
UViewport* FirstViewport(UEngine* Engine)
{
	if (!Engine || !Engine->Client || Engine->Client->Viewports.Num() == 0)
		return nullptr;
	return Engine->Client->Viewports(0);
}

// The paused pass's treatment of a local player's controller: it reads its
// input, which script sees, but does not tick; its input axes read 0.
void AbsorbLocalPlayer(APlayerController* PC, FLOAT DeltaSeconds, UBOOL TickParity)
{
	PC->Player->ReadInput(DeltaSeconds);
	if (PC->PlayerInput)
	{
		UPlayerInputEvents::PlayerInput_Parms Parms{DeltaSeconds};
		appSendActorEvent(PC->PlayerInput, ENGINE_PlayerInput, &Parms, 0);
	}
	PC->CachedViewActor = nullptr;
	for (TFieldIterator<UFloatProperty> It(PC->GetClass()); It; ++It)
		if (It->PropertyFlags & CPF_Input)
			for (INT i = 0; i < It->ArrayDim; i++)
				*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(PC) + It->Offset + i * sizeof(FLOAT)) = 0.f;
	PC->bTicked = TickParity;
}
} // namespace

/*-----------------------------------------------------------------------------
    The level tick.
-----------------------------------------------------------------------------*/

void ULevel::Tick(ELevelTick TickType, FLOAT DeltaSeconds)
{
	guard(ULevel::Tick);
	const DOUBLE TickStart = appSeconds();
	ALevelInfo* Info = GetLevelInfo();
	FMemStackMark MemMark(GMem);
	FMemStackMark EngineMemMark(GEngineMem);
	GInitRunaway();
	bInTick = 1;

	// Demo receive: the demo clock (which may replace the step with the
	// recorded frame time), then the recorded packets.
	UBOOL bRecordDemoNow = 0;
	UBOOL bDemoFrameLate = 0;
	{
		guard(UpdateDemo);
		UDemoRecDriver* Demo = Cast<UDemoRecDriver>(DemoRecDriver);
		if (DemoRecDriver && !IsPaused())
		{
			const FLOAT Dilation = Info ? Info->TimeDilation : 1.f;
			if (Demo)
			{
				bRecordDemoNow = Demo->UpdateDemoTime(&DeltaSeconds, Dilation * 0.90909088f);
				bDemoFrameLate = Demo->bFrameLate;
			}
			if (DemoRecDriver)
				DemoRecDriver->TickDispatch(DeltaSeconds);
			if (DemoRecDriver && DemoRecDriver->ServerConnection)
				TickDemoPlayback(DeltaSeconds);
		}
		unguard;
	}

	// Network receive.
	{
		guard(UpdatePreNet);
		if (NetDriver)
		{
			NetDriver->TickDispatch(DeltaSeconds);
			if (NetDriver && NetDriver->ServerConnection)
				TickNetClient(DeltaSeconds);
		}
		unguard;
	}

	{
		guard(UpdateCollision);
		if (CollisionHash)
			CollisionHash->Tick();
		unguard;
	}

	// The time step and the level clock.
	{
		guard(UpdateTime);
		if (!GUseFixedTimeStep && Info)
			DeltaSeconds *= appCheckTickFloat(Info, TEXT("TimeDilation"), Info->TimeDilation, 1.f);
		// Written so that a step that is not a number becomes the smallest.
		if (!(DeltaSeconds >= LEVEL_MIN_STEP))
			DeltaSeconds = LEVEL_MIN_STEP;
		else if (DeltaSeconds >= LEVEL_MAX_STEP)
			DeltaSeconds = LEVEL_MAX_STEP;
		if (!IsPaused())
			LevelTime += DeltaSeconds;
		if (Info)
		{
			Info->TimeSeconds = FLOAT(LevelTime);
			UpdateTime(Info);
			if (Info->bPlayersOnly)
				TickType = LEVELTICK_ViewportsOnly;
		}
		unguard;
	}

	// The actor passes.
	const DWORD ActorStart = appCycles();
	const UBOOL bPaused = IsPaused();
	UNetConnection* ServerConnection = NetDriver ? NetDriver->ServerConnection : nullptr;
	const UBOOL bClientWaiting = ServerConnection && ServerConnection->State != USOCK_Open;
	if (TickType != LEVELTICK_TimeOnly && !bPaused && !bClientWaiting)
	{
		guard(TickAllActors);
		SpawnedDuringTick = nullptr;
		KTickLevelKarma(this, DeltaSeconds);

		// The index loop re-reads the count, so actors appended during the
		// pass are ticked in it too.
		INT Updated = 1;
		for (INT i = FirstDynamicActor; i < Actors.Num(); i++)
		{
			AActor* Actor = Actors(i);
			if (Actor && !Actor->bDeleteMe)
				Updated += Actor->Tick(DeltaSeconds, TickType);
		}
		// Actors that waited for their owners, and actors spawned while
		// waiting ones ticked; a sweep that ticks nobody ends it.
		while (SpawnedDuringTick && Updated)
		{
			FActorLink* Link = SpawnedDuringTick;
			SpawnedDuringTick = nullptr;
			Updated = 0;
			for (; Link; Link = Link->Next)
			{
				AActor* Actor = Link->Actor;
				if (Actor && UBOOL(Actor->bTicked) != TickParity && !Actor->bDeleteMe)
					Updated += Actor->Tick(DeltaSeconds, TickType);
			}
		}
		if (KGData)
			KGData->bSteppedThisTick = 0;
		unguard;
	}
	else if (bPaused)
	{
		guard(AbsorbedPaused);
		SpawnedDuringTick = nullptr;
		for (INT i = FirstDynamicActor; i < Actors.Num(); i++)
		{
			AActor* Actor = Actors(i);
			if (!Actor)
				continue;
			APlayerController* PC = Actor->GetAPlayerController();
			if (PC && PC->Player && PC->Player->IsA(UViewport::StaticClass()))
				AbsorbLocalPlayer(PC, DeltaSeconds, TickParity);
			else if (Actor->bTickWhilePaused && !Actor->bDeleteMe)
				Actor->Tick(DeltaSeconds, TickType);
			else
				Actor->bTicked = TickParity;
		}
		while (SpawnedDuringTick)
		{
			FActorLink* Link = SpawnedDuringTick;
			SpawnedDuringTick = nullptr;
			INT Updated = 0;
			for (; Link; Link = Link->Next)
			{
				AActor* Actor = Link->Actor;
				if (!Actor || UBOOL(Actor->bTicked) == TickParity || Actor->bDeleteMe)
					continue;
				if (Actor->bTickWhilePaused)
					Updated += Actor->Tick(DeltaSeconds, TickType);
				else
					Actor->bTicked = TickParity;
			}
			if (!Updated)
				break;
		}
		unguard;
	}
	AddStatCycles(GEngineStats.STATS_Game_Actor, ActorStart);

	{
		guard(UpdateClient);
		// The client's interactions tick with the interaction master. A
		// demo that has fallen behind real time skips drawing the level in
		// the next frame: only the first viewport's render-level word is
		// cleared, never its canvas's other fields; the game engine sets it
		// again at its next tick.
		if (Engine && Engine->Client)
		{
			UClient* Client = Engine->Client;
			if (Client->InteractionMaster)
				Client->InteractionMaster->MasterProcessTick(DeltaSeconds);
			if (bDemoFrameLate && DemoRecDriver && Client->Viewports.Num() && Client->Viewports(0) &&
			    Client->Viewports(0)->Canvas)
				Client->Viewports(0)->Canvas->bRenderWorld = 0;
		}
		unguard;
	}

	{
		guard(UpdateNetServer);
		if (NetDriver)
		{
			if (!NetDriver->ServerConnection)
				TickNetServer(DeltaSeconds);
			NetDriver->TickFlush();
		}
		unguard;
	}

	{
		guard(UpdatePostDemoRec);
		if (DemoRecDriver)
		{
			if (!DemoRecDriver->ServerConnection && bRecordDemoNow)
				TickDemoRecord(DeltaSeconds);
			DemoRecDriver->TickFlush();
		}
		unguard;
	}

	bInTick = 0;
	TickParity = TickParity == 0 ? 1 : 0;
	// The deferred-actor links go with the marks.
	SpawnedDuringTick = nullptr;
	EngineMemMark.Pop();
	MemMark.Pop();

	{
		guard(CleanupDestroyed);
		const DWORD CleanupStart = appCycles();
		UGameEngine* GameEngine = AsGameEngine(Engine);
		CleanupDestroyed(GameEngine && (!GameEngine->GLevel || GameEngine->GLevel == GameEngine->GEntry));
		AddStatCycles(GEngineStats.STATS_Game_CleanupDestroyed, CleanupStart);
		unguard;
	}
	// A server's load report counts the whole tick.
	if (NetDriver && !NetDriver->ServerConnection)
	{
		INT Live = 0;
		for (INT i = 0; i < Actors.Num(); i++)
			Live += Actors(i) != nullptr;
		NetDriver->NoteServerTick((appSeconds() - TickStart) * 1000.0, Live);
	}
	unguard;
}

UBOOL ULevel::IsPaused()
{
	ALevelInfo* Info = GetLevelInfo();
	return Info && Info->Pauser && LevelTime >= DOUBLE(Info->PauseDelay);
}

/*-----------------------------------------------------------------------------
    The client's connection, the server pass and demos.
-----------------------------------------------------------------------------*/

void ULevel::TickNetClient(FLOAT /*DeltaSeconds*/)
{
	guard(ULevel::TickNetClient);
	const DWORD Start = appCycles();
	UNetConnection* Connection = NetDriver ? NetDriver->ServerConnection : nullptr;
	if (Connection && Connection->State == USOCK_Closed)
	{
		UGameEngine* GameEngine = AsGameEngine(Engine);
		UViewport* Viewport = FirstViewport(Engine);
		if (GameEngine && !GameEngine->GPendingLevel && Viewport && Viewport->GUIController)
		{
			const TCHAR* Lost = LocalizeError("ConnectLost", TEXT("Engine"));
			if (!GameEngine->GUIActive(GameEngine->Client))
			{
				GLog->Log(NAME_Debug, TEXT("SetProgress closed socket"));
				GameEngine->SetProgress(*FString::Printf(TEXT("menu:%s"), *GameEngine->DisconnectMenuClass), Lost,
				                        TEXT(""), -1.f);
			}
			else
				GameEngine->SetProgress(TEXT(""), Lost, TEXT(""), -1.f);
		}
		// A client without viewports (the headless probe) has nowhere to
		// travel: its owner sees the closed connection.
		if (Engine && Engine->Client && Engine->Client->Viewports.Num())
			Engine->SetClientTravel(Engine->Client->Viewports(0), TEXT("?closed"), 0, TRAVEL_Absolute);
	}
	AddStatCycles(GEngineStats.STATS_Game_Net, Start);
	unguard;
}

INT ULevel::TickDemoRecord(FLOAT /*DeltaSeconds*/)
{
	guard(ULevel::TickDemoRecord);
	UNetConnection* Connection =
	    DemoRecDriver && DemoRecDriver->ClientConnections.Num() ? DemoRecDriver->ClientConnections(0) : nullptr;
	if (!Connection || Connection->State != USOCK_Open)
		return 1;
	ALevelInfo* Info = GetLevelInfo();
	const UBOOL bClientRecording = Info && Info->NetMode == NM_Client;
	const INT First = FirstNetRelevantActor < 0 ? 0 : FirstNetRelevantActor;
	for (INT i = First; i < Actors.Num(); i++)
	{
		AActor* Actor = Actors(i);
		if (!Actor || Actor->bDeleteMe)
			continue;
		if (!((bClientRecording && Actor->bTearOff) || Actor->RemoteRole != ROLE_None ||
		      (bClientRecording && Actor->Role != ROLE_None && Actor->Role != ROLE_Authority)))
			continue;
		if (Actor->bOneShotChannel && Connection->SentTemporaries.FindItemIndex(Actor) != INDEX_NONE)
			continue;
		AActor* Defaults = static_cast<AActor*>(Actor->GetClass()->GetDefaultObject());
		check(Defaults);
		if (!Actor->bStatic && Defaults->bStatic)
			continue;
		UActorChannel** Found = Connection->ActorChannels.Find(Actor);
		UActorChannel* Channel = Found ? *Found : nullptr;
		if (!Channel)
		{
			if (!Connection->PackageMap || Connection->PackageMap->ObjectToIndex(Actor->GetClass()) == INDEX_NONE)
				continue;
			Channel = Cast<UActorChannel>(Connection->CreateChannel(CHTYPE_Actor, 1));
			// Every channel index may be taken: the actor waits.
			if (!Channel)
				continue;
			Channel->SetChannelActor(Actor);
		}
		check(!Channel->Closing);
		if (!Channel->IsNetReady(0))
			continue;
		Actor->bRepToDemo = 1;
		Actor->bRepDirty = 1;
		Actor->bRepToClientDemo = bClientRecording ? 1 : 0;
		const UBOOL bLentRole =
		    bClientRecording && Actor->bTearOff && Actor->RemoteRole == ROLE_None && Actor->Role == ROLE_Authority;
		if (bLentRole)
			Actor->RemoteRole = ROLE_SimulatedProxy;
		else if (bClientRecording)
			std::swap(Actor->Role, Actor->RemoteRole);
		Channel->ReplicateActor();
		if (bLentRole)
			Actor->RemoteRole = ROLE_None;
		else if (bClientRecording)
			std::swap(Actor->Role, Actor->RemoteRole);
		Actor->bRepToDemo = 0;
		Actor->bRepToClientDemo = 0;
	}
	return 1;
	unguard;
}

INT ULevel::TickDemoPlayback(FLOAT /*DeltaSeconds*/)
{
	guard(ULevel::TickDemoPlayback);
	ALevelInfo* Info = GetLevelInfo();
	UNetConnection* Connection = DemoRecDriver ? DemoRecDriver->ServerConnection : nullptr;
	if (!Info || !Connection)
		return 1;
	if (Info->LevelAction == 3 && Connection->State != USOCK_Pending)
	{
		Info->LevelAction = 0;
		if (Engine)
			Engine->SetProgress(TEXT(""), TEXT(""), TEXT(""), 0.f);
	}
	UDemoRecDriver* Demo = Cast<UDemoRecDriver>(DemoRecDriver);
	if (Connection->State == USOCK_Closed && !(Demo && Demo->bLoopDemo))
	{
		// Without a viewport (a dedicated server playing a demo back, or
		// a test) there is nowhere to travel: the demo just stops.
		if (!Engine || !Engine->Client || !Engine->Client->Viewports.Num())
			return 1;
		check(Engine && Engine->Client && Engine->Client->Viewports.Num());
		Engine->SetClientTravel(Engine->Client->Viewports(0), TEXT("?entry"), 0, TRAVEL_Absolute);
	}
	return 1;
	unguard;
}
