// The demo playback pending level: the demo driver reads the recording,
// whose control lines arrive here as a server's would; the package list is
// built from the recorded USES lines and checked at WELCOME; the recorded
// packets flow while the map is not loaded yet. Nothing is ever sent.
#include "Engine.h"
#include "ZrDemoRecDriver.h"

namespace
{
// The most USES lines a recording may hold.
constexpr INT MAX_DEMO_USES = 1024;
} // namespace

UDemoPlayPendingLevel* UDemoPlayPendingLevel::Create(UEngine* InEngine, const FURL& InURL)
{
	guard(UDemoPlayPendingLevel::Create);
	UObject* Mem = StaticAllocateObject(StaticClass(), GetTransientPackage(), NAME_None, 0);
	check(Mem);
	return ::new (Mem) UDemoPlayPendingLevel(InEngine, InURL);
	unguard;
}

UDemoPlayPendingLevel::UDemoPlayPendingLevel(UEngine* InEngine, const FURL& InURL) : UPendingLevel(InEngine, InURL)
{
	guard(UDemoPlayPendingLevel::UDemoPlayPendingLevel);
	NetDriver = nullptr;
	// Without a driver class the playback command reports the error.
	FString Why;
	UClass* DriverClass =
	    appLoadOptionalClass(UDemoRecDriver::StaticClass(), TEXT("ini:Engine.Engine.DemoRecordingDevice"), Why);
	if (!DriverClass)
	{
		Error = Why;
		return;
	}
	DemoRecDriver = ConstructObject<UNetDriver>(DriverClass, GetTransientPackage());
	FString ConnectError;
	if (!DemoRecDriver->InitConnect(this, URL, ConnectError))
	{
		Error = ConnectError;
		appNetDestroyObject(DemoRecDriver);
		DemoRecDriver = nullptr;
	}
	unguard;
}

void UDemoPlayPendingLevel::Tick(FLOAT DeltaSeconds)
{
	guard(UDemoPlayPendingLevel::Tick);
	UDemoRecDriver* Demo = Cast<UDemoRecDriver>(DemoRecDriver);
	UNetConnection* Connection = Demo ? Demo->ServerConnection : nullptr;
	check(Demo && Connection);
	// A demo that ended before its map could load (a damaged or cut-short
	// file) ends the pending level with the reason.
	if (Connection->State == USOCK_Closed)
	{
		if (!Error.Len())
			Error = Demo->ReadError.Len() ? Demo->ReadError : FString(TEXT("The demo ended before its map loaded"));
		return;
	}
	// Downloads from redirect servers run while the demo stands still.
	if (UDownload* Download = Cast<UDownload>(Connection->Download))
	{
		if (!Download->bFinished)
			Download->Tick();
		FinishDownload(Connection);
		if (Error.Len())
			return;
	}
	if (PendingFiles == 0)
	{
		Demo->UpdateDemoTime(&DeltaSeconds, 1.f);
		Demo->TickDispatch(DeltaSeconds);
		if (DemoRecDriver)
			DemoRecDriver->TickFlush();
	}
	unguard;
}

void UDemoPlayPendingLevel::NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text)
{
	guard(UDemoPlayPendingLevel::NotifyReceivedText);
	if (!DemoRecDriver || Connection != DemoRecDriver->ServerConnection || !Text || Connection->State == USOCK_Closed)
		return;
	GLog->Logf(TEXT("DemoPlayPendingLevel received: %s"), *appNetLogText(Text));
	const TCHAR* Str = Text;
	if (ParseCommand(&Str, TEXT("USES")))
	{
		if (Connection->PackageMap->List.Num() >= MAX_DEMO_USES)
		{
			Error = TEXT("Damaged demo: too many packages");
			Connection->State = USOCK_Closed;
			return;
		}
		// A recording names packages: bare names only, like a server's.
		FPackageInfo Info;
		if (!appParseUsesLine(Str, Info))
		{
			Error = FString::Printf(TEXT("Damaged demo: bad package line %s"), *appNetLogText(Text, 80));
			Connection->State = USOCK_Closed;
			return;
		}
		Connection->PackageMap->List.AddItem(Info);
		return;
	}
	if (ParseCommand(&Str, TEXT("WELCOME")))
	{
		// The map to load is the recorded level's package.
		FString LevelName;
		Parse(Str, TEXT("LEVEL="), LevelName);
		if (!appIsBareNetName(*LevelName))
		{
			Error = FString::Printf(TEXT("Damaged demo: bad welcome line %s"), *appNetLogText(Text, 80));
			Connection->State = USOCK_Closed;
			return;
		}
		UBOOL bFailed = 0;
		for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
		{
			FPackageInfo& Info = Connection->PackageMap->List(i);
			TCHAR Found[256];
			if (appFindUntrustedPackageFile(Info.Package->GetName(), &Info.Guid, Found, ARRAY_COUNT(Found),
			                                Info.RemoteGeneration))
				continue;
			PendingFiles++;
			Info.PackageFlags |= PKG_Need;
			// A downloadable package that is not one of the game's own may
			// come from a redirect server the client names; any other
			// missing package ends the playback.
			UNetDriver* Driver = DemoRecDriver;
			if (Driver->ClientRedirectURLs.Num() > 0 && Driver->AllowDownloads &&
			    (Info.PackageFlags & PKG_Downloadable) && !(Info.PackageFlags & PKG_Official))
				continue;
			TCHAR Line[512];
			appFormatChecked(Line, ARRAY_COUNT(Line), LocalizeError(TEXT("DemoFileMissing"), TEXT("Engine")),
			                 Info.Package->GetName());
			UViewport* Viewport =
			    Engine && Engine->Client && Engine->Client->Viewports.Num() ? Engine->Client->Viewports(0) : nullptr;
			if (Viewport && Viewport->Actor)
			{
				APlayerControllerEvents::ClientMessage_Parms Parms{FString(Line), NAME_None};
				appSendActorEvent(Viewport->Actor, ENGINE_ClientMessage, &Parms, 0);
			}
			Error = Line;
			Connection->State = USOCK_Closed;
			bFailed = 1;
		}
		if (bFailed)
			return;
		URL.Map = LevelName;
		ReceiveNextFile(Connection, 0);
		if (DemoRecDriver)
			DemoRecDriver->Time = 0.0;
		bWelcomed = 1;
		return;
	}
	unguard;
}
