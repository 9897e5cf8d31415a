// The pending connection's part of the game engine's tick: the pending
// level ticks; a failure is reported and ends it; once the server has
// welcomed the client and every package is here, the server's map loads,
// the client reports its packages when the server asked, and joins.
#include "Engine.h"

UBOOL GHeadlessClient = 0;

void UGameEngine::TickPending(FLOAT DeltaSeconds)
{
	guard(UGameEngine::TickPending);
	if (!GPendingLevel)
		return;
	GPendingLevel->Tick(DeltaSeconds);
	if (GPendingLevel->Error.Len())
	{
		GLog->Log(NAME_Debug, TEXT("SetProgress TickPending PendingFailed"));
		SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass),
		            LocalizeError(TEXT("ConnectionFailed"), TEXT("Engine")), *GPendingLevel->Error, -1.f);
		// "Pending" is a localised format of the address and the reason; any
		// other form is shown as it stands.
		TCHAR Line[2048];
		const FString Where = GPendingLevel->URL.String(0, 1);
		appFormatChecked(Line, ARRAY_COUNT(Line), LocalizeError(TEXT("Pending"), TEXT("Engine")), *Where,
		                 *GPendingLevel->Error);
		GLog->Log(NAME_Log, Line);
		appNetDestroyObject(GPendingLevel);
		GPendingLevel = nullptr;
		return;
	}
	if (!GPendingLevel->bWelcomed || GPendingLevel->PendingFiles > 0 || GPendingLevel->bJoinSent)
		return;

	FString Error;
	const FURL PendingURL = GPendingLevel->URL;
	ULevel* Loaded = LoadMap(PendingURL, GPendingLevel, nullptr, Error);
	if (Error.Len())
	{
		GLog->Logf(NAME_Debug, TEXT("SetProgress TickPending AttemptLoadPending '%s'"), *Error);
		SetProgress(*FString::Printf(TEXT("menu:%s"), *DisconnectMenuClass),
		            LocalizeError(TEXT("ConnectionFailed"), TEXT("Engine")), *Error, -1.f);
	}
	else if (!Loaded && !Client)
		GLog->Logf(TEXT("The server's map %s could not be loaded"), *PendingURL.Map);
	else if (Loaded && GPendingLevel && !GPendingLevel->bLone)
	{
		CollectGarbage(RF_Native | RF_KeepUnreferenced);
		UNetConnection* Connection =
		    GLevel && GLevel->NetDriver ? GLevel->NetDriver->ServerConnection : nullptr;
		// The report goes when the server's CHALLENGE asked for it.
		if (Connection && Connection->bServerChecksPackages)
			AdjustNetConnection(GLevel);
		if (GLevel && GLevel->GetLevelInfo())
			GLevel->GetLevelInfo()->LevelAction = 3;
		if (GEntry && GEntry->GetLevelInfo())
			GEntry->GetLevelInfo()->LevelAction = 3;
		if (Client)
			Client->Tick();
		// The loaded level took the driver over; the join goes on it.
		if (Connection)
		{
			GPendingLevel->bJoinSent = 1;
			Connection->Logf(TEXT("JOIN"));
			Connection->FlushNet();
		}
		GPendingLevel->NetDriver = nullptr;
		GPendingLevel->DemoRecDriver = nullptr;
	}
	if (GPendingLevel)
	{
		appNetDestroyObject(GPendingLevel);
		GPendingLevel = nullptr;
	}
	unguard;
}
