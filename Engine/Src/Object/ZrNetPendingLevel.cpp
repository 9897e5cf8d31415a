// The pending level: a client's connection to a server while it is set up.
// It plays the client's side of the login on the control channel, builds
// the connection's package list from the server's USES lines, finds the
// packages missing here and fetches them, and tells the engine when the
// map may be loaded.
#include "Engine.h"
#include "ZrLoginRules.h"

namespace
{
// The most USES and DLMGR lines one login may bring.
enum : INT
{
	MAX_NET_PACKAGES = 1024,
	MAX_DOWNLOAD_MANAGERS = 8,
};

// The download classes a server may name in DLMGR.
const TCHAR* const GAllowedDownloadClasses[] = {TEXT("Engine.ChannelDownload"), TEXT("IpDrv.HTTPDownload")};

UBOOL IsAllowedDownloadClass(const TCHAR* Name)
{
	for (const TCHAR* Allowed : GAllowedDownloadClasses)
		if (appStricmp(Name, Allowed) == 0)
			return 1;
	return 0;
}

// The first viewport of the engine's client, or null.
UViewport* FirstViewport(UEngine* Engine)
{
	if (!Engine || !Engine->Client || Engine->Client->Viewports.Num() == 0)
		return nullptr;
	return Cast<UViewport>(Engine->Client->Viewports(0));
}

// "menu:" and the game engine's connection-failure menu.
FString FailureMenu(UEngine* Engine)
{
	UGameEngine* GameEngine = Cast<UGameEngine>(Engine);
	return FString::Printf(TEXT("menu:%s"), GameEngine ? *GameEngine->DisconnectMenuClass : TEXT(""));
}

// A localised error of the Engine package with one or two texts filled
// in; a text that asks for other conversions is shown as it stands.
FString EngineErrorText(const TCHAR* Key, const TCHAR* A, const TCHAR* B = nullptr)
{
	TCHAR Text[1024];
	if (B)
		appFormatChecked(Text, ARRAY_COUNT(Text), LocalizeError(Key, TEXT("Engine")), A, B);
	else
		appFormatChecked(Text, ARRAY_COUNT(Text), LocalizeError(Key, TEXT("Engine")), A);
	return FString(Text);
}

// The last option of URL that begins with Prefix (any case) is removed.
void RemoveLastOptionWithPrefix(FURL& URL, const TCHAR* Prefix)
{
	const INT Len = appStrlen(Prefix);
	for (INT i = URL.Op.Num() - 1; i >= 0; i--)
		if (appStrnicmp(*URL.Op(i), Prefix, Len) == 0)
		{
			URL.Op.Remove(i);
			return;
		}
}
} // namespace

UBOOL appIsBareNetName(const TCHAR* Name)
{
	if (!Name || !*Name)
		return 0;
	for (const TCHAR* P = Name; *P; P++)
		if (!((*P >= 'a' && *P <= 'z') || (*P >= 'A' && *P <= 'Z') || (*P >= '0' && *P <= '9') || *P == '_' ||
		      *P == '-'))
			return 0;
	return 1;
}

UBOOL appIsNetPackageFileName(const TCHAR* Name)
{
	// As long as the PKG= value a USES line may give.
	enum : INT
	{
		MAX_NET_FILE_BASE_CHARS = 63,
	};
	static const TCHAR* const Extensions[] = {TEXT(".q"),   TEXT(".krv"), TEXT(".qtx"), TEXT(".qsx"),
	                                          TEXT(".qkx"), TEXT(".qax"), TEXT(".qmx")};
	if (!Name)
		return 0;
	const TCHAR* Dot = appStrchr(Name, '.');
	if (!Dot || appStrchr(Dot + 1, '.'))
		return 0;
	// The base is a package name: no longer than the USES line's PKG= may
	// be (a longer one names no package this client could load).
	const FString Base(INT(Dot - Name), Name);
	if (Base.Len() > MAX_NET_FILE_BASE_CHARS || !appIsBareNetName(*Base))
		return 0;
	for (const TCHAR* Ext : Extensions)
		if (appStricmp(Dot, Ext) == 0)
			return 1;
	return 0;
}

UBOOL appParseUsesLine(const TCHAR* Str, FPackageInfo& Info)
{
	guard(appParseUsesLine);
	TCHAR PackageName[64] = {};
	FString FileName;
	Parse(Str, TEXT("GUID="), Info.Guid);
	Parse(Str, TEXT("GEN="), Info.RemoteGeneration);
	Parse(Str, TEXT("SIZE="), Info.FileSize);
	Info.DownloadSize = Info.FileSize;
	Parse(Str, TEXT("FLAGS="), Info.PackageFlags);
	Parse(Str, TEXT("PKG="), PackageName, ARRAY_COUNT(PackageName));
	Parse(Str, TEXT("FNAME="), FileName);
	if (!appIsBareNetName(PackageName) || (FileName.Len() && !appIsNetPackageFileName(*FileName)) ||
	    Info.RemoteGeneration < 0 || Info.FileSize < 0)
		return 0;
	Info.FileName = FileName;
	Info.Package = UObject::CreatePackage(nullptr, PackageName);
	return 1;
	unguard;
}

const TCHAR* appUpgradeReasonKey(INT MinVer)
{
	return MinVer < ENGINE_NEGOTIATION_VERSION + 1 ? TEXT("ServerOutdated") : TEXT("ClientOutdated");
}

UBOOL appIsPasswordOption(const TCHAR* Option)
{
	if (!Option)
		return 0;
	const TCHAR* Equals = appStrchr(Option, '=');
	const INT KeyLen = Equals ? INT(Equals - Option) : appStrlen(Option);
	return KeyLen >= 8 && appStrnicmp(Option + KeyLen - 8, TEXT("PASSWORD"), 8) == 0;
}

/*-----------------------------------------------------------------------------
    UPendingLevel.
-----------------------------------------------------------------------------*/

UPendingLevel::UPendingLevel(UEngine* InEngine, const FURL& InURL) : ULevelBase(InEngine, InURL)
{
	Error = TEXT("");
}

UBOOL UPendingLevel::TrySkipFile()
{
	guard(UPendingLevel::TrySkipFile);
	UNetConnection* Connection = NetDriver ? NetDriver->ServerConnection : nullptr;
	UDownload* Download = Connection ? Cast<UDownload>(Connection->Download) : nullptr;
	return Download ? Download->TrySkipFile() : 0;
	unguard;
}

void UPendingLevel::NotifyReceivedFile(UNetConnection* Connection, INT PackageIndex, const TCHAR* InError,
                                       UBOOL Skipped, INT Attempt)
{
	guard(UPendingLevel::NotifyReceivedFile);
	if (!Connection || !Connection->PackageMap || PackageIndex < 0 ||
	    PackageIndex >= Connection->PackageMap->List.Num())
		return;
	FPackageInfo& Info = Connection->PackageMap->List(PackageIndex);
	if (!InError || !*InError)
	{
		if (!(Info.PackageFlags & PKG_Need))
			return;
		Info.PackageFlags &= ~PKG_Need;
		PendingFiles--;
		if (Skipped)
			Connection->PackageMap->List.Remove(PackageIndex);
		ReceiveNextFile(Connection, 0);
		return;
	}
	Attempt++;
	if (Attempt < Connection->DownloadInfo.Num())
		ReceiveNextFile(Connection, Attempt);
	else if (!Error.Len())
		Error = EngineErrorText(TEXT("DownloadFailed"), Info.Package->GetName(), InError);
	unguard;
}

/*-----------------------------------------------------------------------------
    UNetPendingLevel.
-----------------------------------------------------------------------------*/

UNetPendingLevel* UNetPendingLevel::Create(UEngine* InEngine, const FURL& InURL)
{
	guard(UNetPendingLevel::Create);
	UObject* Mem = StaticAllocateObject(StaticClass(), GetTransientPackage(), NAME_None, 0);
	check(Mem);
	return ::new (Mem) UNetPendingLevel(InEngine, InURL);
	unguard;
}

UNetPendingLevel::UNetPendingLevel(UEngine* InEngine, const FURL& InURL) : UPendingLevel(InEngine, InURL)
{
	guard(UNetPendingLevel::UNetPendingLevel);
	NetDriver = nullptr;
	UClass* DriverClass = StaticLoadClass(UNetDriver::StaticClass(), nullptr, TEXT("ini:Engine.Engine.NetworkDevice"),
	                                      nullptr, LF_Fatal, nullptr);
	NetDriver = ConstructObject<UNetDriver>(DriverClass, GetTransientPackage());
	FString ConnectError;
	if (NetDriver->InitConnect(this, URL, ConnectError))
	{
		UNetConnection* Connection = NetDriver->ServerConnection;
		Connection->Logf(TEXT("HELLO REVISION=0 MINVER=%i VER=%i"), INT(ENGINE_MIN_NET_VERSION),
		                 INT(ENGINE_NEGOTIATION_VERSION));
		Connection->FlushNet();
	}
	else
	{
		Error = ConnectError;
		appNetDestroyObject(NetDriver);
		NetDriver = nullptr;
	}
	unguard;
}

void UNetPendingLevel::Tick(FLOAT DeltaSeconds)
{
	guard(UNetPendingLevel::Tick);
	UNetConnection* Connection = NetDriver ? NetDriver->ServerConnection : nullptr;
	if (!Connection)
	{
		if (!Error.Len())
			Error = LocalizeError(TEXT("ConnectionFailed"), TEXT("Engine"));
		return;
	}
	if (Connection->State == USOCK_Closed)
	{
		if (!Error.Len())
			Error = LocalizeError(TEXT("ConnectionFailed"), TEXT("Engine"));
		return;
	}
	NetDriver->TickDispatch(DeltaSeconds);
	if (NetDriver && NetDriver->ServerConnection)
		NetDriver->TickFlush();

	FinishDownload(NetDriver ? NetDriver->ServerConnection : nullptr);
	unguard;
}

void UNetPendingLevel::SendJoin()
{
	guard(UNetPendingLevel::SendJoin);
	bJoinSent = 1;
	if (NetDriver && NetDriver->ServerConnection)
	{
		NetDriver->ServerConnection->Logf(TEXT("JOIN"));
		NetDriver->ServerConnection->FlushNet();
	}
	unguard;
}

void UPendingLevel::FinishDownload(UNetConnection* Connection)
{
	guard(UPendingLevel::FinishDownload);
	UDownload* Download = Connection ? Cast<UDownload>(Connection->Download) : nullptr;
	if (!Download || !Download->bFinished)
		return;
	const INT Index = Download->PackageIndex;
	const INT Attempt = Download->ManagerAttempt;
	const FString DownloadError = Download->Error;
	const UBOOL Skipped = Download->bSkipped;
	Connection->Download = nullptr;
	appNetDestroyObject(Download);
	NotifyReceivedFile(Connection, Index, *DownloadError, Skipped, Attempt);
	unguard;
}

void UPendingLevel::ReceiveNextFile(UNetConnection* Connection, INT Attempt)
{
	guard(UPendingLevel::ReceiveNextFile);
	if (!Connection || !Connection->PackageMap)
		return;
	INT Index = INDEX_NONE;
	for (INT i = 0; i < Connection->PackageMap->List.Num() && Index == INDEX_NONE; i++)
		if (Connection->PackageMap->List(i).PackageFlags & PKG_Need)
			Index = i;
	if (Connection->Download)
	{
		UObject* Old = Connection->Download;
		Connection->Download = nullptr;
		appNetDestroyObject(Old);
	}
	if (Index == INDEX_NONE)
		return;
	// A demo fetches only from the redirect servers the client names: no
	// server answers a channel download.
	const UBOOL bDemo = IsA(UDemoPlayPendingLevel::StaticClass());
	if (Connection->DownloadInfo.Num() == 0 && !bDemo)
	{
		FDownloadInfo& Info = Connection->DownloadInfo(Connection->DownloadInfo.AddZeroed());
		Info.Class = UChannelDownload::StaticClass();
		Info.ClassName = TEXT("Engine.ChannelDownload");
		Info.Params = TEXT("");
		Info.Compression = 0;
	}
	if (bDemo && Attempt == 0 && Connection->DownloadInfo.Num() == 0)
	{
		NotifyReceivedFile(Connection, Index, LocalizeError(TEXT("NoDownloads"), TEXT("Engine")), 0, Attempt);
		return;
	}
	if (Attempt < 0 || Attempt >= Connection->DownloadInfo.Num())
		return;
	FDownloadInfo& Manager = Connection->DownloadInfo(Attempt);
	UClass* Class = Manager.Class;
	if (!Class)
		Class = StaticLoadClass(UDownload::StaticClass(), nullptr, *Manager.ClassName, nullptr, LF_Quiet | LF_NoWarning,
		                        nullptr);
	// A manager whose class is missing here (or cannot be made) fails,
	// and the next one is tried.
	if (!Class || (Class->ClassFlags & CLASS_Abstract) || !Class->IsChildOf(UDownload::StaticClass()))
	{
		NotifyReceivedFile(Connection, Index, LocalizeError(TEXT("NoDownloads"), TEXT("Engine")), 0, Attempt);
		return;
	}
	UDownload* Download = ConstructObject<UDownload>(Class, GetTransientPackage());
	Connection->Download = Download;
	Download->ReceiveFile(Connection, Index, *Manager.Params, Manager.Compression, Attempt);
	unguard;
}

UBOOL UNetPendingLevel::NotifySendingFile(UNetConnection* /*Connection*/, FGuid /*GUID*/)
{
	GLog->Logf(NAME_DevNet, TEXT("%s"), LocalizeError(TEXT("RequestDenied"), TEXT("Engine")));
	return 0;
}

void UNetPendingLevel::NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text)
{
	guard(UNetPendingLevel::NotifyReceivedText);
	// Only the server connection speaks to a pending level.
	if (!NetDriver || Connection != NetDriver->ServerConnection || !Text)
		return;
	// A connect ended by a refused line reads nothing more (the rest of the
	// packet may still hold the server's WELCOME).
	if (Connection->State == USOCK_Closed)
		return;
	GLog->Logf(NAME_DevNet, TEXT("PendingLevel received: %s"), *appNetLogText(Text));
	UViewport* Viewport = FirstViewport(Engine);
	const TCHAR* Str = Text;

	if (ParseCommand(&Str, TEXT("UPGRADE")))
	{
		INT MinVer = 0, Ver = 0;
		Parse(Str, TEXT("MINVER="), MinVer);
		Parse(Str, TEXT("VER="), Ver);
		const TCHAR* Key = appUpgradeReasonKey(MinVer);
		const UBOOL bServerOld = appStricmp(Key, TEXT("ServerOutdated")) == 0;
		GLog->Log(NAME_Debug, bServerOld ? TEXT("SetProgress Downgrade") : TEXT("SetProgress Upgrade"));
		const TCHAR* Why = LocalizeError(Key, TEXT("Engine"));
		if (Engine)
			Engine->SetProgress(*FailureMenu(Engine), LocalizeError(TEXT("ConnectionFailed"), TEXT("Engine")), Why,
			                    -1.f);
		// Without a viewport nobody sees the progress display: the connect
		// ends with the reason instead.
		if (!Viewport && !Error.Len())
			Error = Why;
		return;
	}
	if (ParseCommand(&Str, TEXT("FAILCODE")))
	{
		GLog->Logf(NAME_Warning, TEXT("FailCode %s"), *appNetLogText(Str));
		UInteractionMaster* Master = Engine && Engine->Client ? Engine->Client->InteractionMaster : nullptr;
		UInteraction* Console = Viewport && Master ? Master->ConsoleInteraction : nullptr;
		if (Console)
		{
			// Every password option goes (the game's and the
			// administrator's), whatever its case.
			FURL Copy = URL;
			for (INT i = Copy.Op.Num() - 1; i >= 0; i--)
				if (appIsPasswordOption(*Copy.Op(i)))
					Copy.Op.Remove(i);
			UConsoleEvents::ConnectFailure_Parms Parms{FString(Str), Copy.String()};
			appSendActorEvent(Console, ENGINE_ConnectFailure, &Parms, 0);
		}
		else if (!Error.Len())
			Error = FString::Printf(TEXT("FAILCODE %s"), *appNetLogText(Str));
		return;
	}
	if (ParseCommand(&Str, TEXT("USES")))
	{
		if (Connection->PackageMap->List.Num() >= MAX_NET_PACKAGES)
		{
			Error = EngineErrorText(TEXT("BadServerLine"), *appNetLogText(Text, 80));
			Connection->State = USOCK_Closed;
			return;
		}
		// Names from a server become file names here: bare names only.
		FPackageInfo Info;
		if (!appParseUsesLine(Str, Info))
		{
			Error = EngineErrorText(TEXT("BadServerLine"), *appNetLogText(Text, 80));
			Connection->State = USOCK_Closed;
			return;
		}
		Connection->PackageMap->List.AddItem(Info);
		return;
	}
	if (ParseCommand(&Str, TEXT("USERFLAG")))
	{
		Connection->UserFlags = appAtoi(Str);
		return;
	}
	if (ParseCommand(&Str, TEXT("CHALLENGE")))
	{
		Parse(Str, TEXT("VER="), Connection->NegotiatedVersion);
		Parse(Str, TEXT("CHALLENGE="), Connection->Challenge);
		INT Sec = 1;
		Parse(Str, TEXT("SEC="), Sec);
		Connection->bServerChecksPackages = Sec ? 1 : 0;
		INT Key = 0;
		if (Parse(Str, TEXT("GZ="), Key))
			Connection->PackageCheckKey = BYTE(Key);

		FURL LoginURL = URL;
		LoginURL.Host = TEXT("");
		RemoveLastOptionWithPrefix(LoginURL, TEXT("game="));
		Connection->Logf(TEXT("NETSPEED %i"), Connection->NetSpeed);
		Connection->Logf(TEXT("LOGIN RESPONSE=%i URL=%s"),
		                 Engine ? Engine->ChallengeResponse(Connection->Challenge) : 0, *LoginURL.String());
		Connection->FlushNet();
		return;
	}
	if (ParseCommand(&Str, TEXT("DLMGR")))
	{
		FString ClassName, Params;
		UBOOL Compression = 0;
		Parse(Str, TEXT("CLASS="), ClassName);
		Parse(Str, TEXT("PARAMS="), Params);
		ParseUBOOL(Str, TEXT("COMPRESSION="), Compression);
		if (Connection->DownloadInfo.Num() >= MAX_DOWNLOAD_MANAGERS || !IsAllowedDownloadClass(*ClassName))
		{
			GLog->Logf(NAME_DevNet, TEXT("Download manager not used: %s"), *appNetLogText(*ClassName, 80));
			return;
		}
		UClass* Class =
		    StaticLoadClass(UDownload::StaticClass(), nullptr, *ClassName, nullptr, LF_Quiet | LF_NoWarning, nullptr);
		if (!Class)
			return;
		FDownloadInfo& Info = Connection->DownloadInfo(Connection->DownloadInfo.AddZeroed());
		Info.Class = Class;
		Info.ClassName = ClassName;
		Info.Params = Params;
		Info.Compression = Compression;
		return;
	}
	if (ParseCommand(&Str, TEXT("WELCOME")))
	{
		GLog->Logf(NAME_DevNet, TEXT("Welcomed by server: %s"), *appNetLogText(Text));
		FString LevelName, GameName;
		Parse(Str, TEXT("LEVEL="), LevelName);
		if (!appIsBareNetName(*LevelName))
		{
			Error = EngineErrorText(TEXT("BadServerLine"), *appNetLogText(Text, 80));
			Connection->State = USOCK_Closed;
			return;
		}
		URL.Map = LevelName;
		ParseUBOOL(Str, TEXT("LONE="), bLone);
		Parse(Str, TEXT("CHALLENGE="), Connection->Challenge);
		Parse(Str, TEXT("GAME="), GameName);
		URL.AddOption(*FString::Printf(TEXT("GAME=%s"), *GameName));

		for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
		{
			FPackageInfo& Info = Connection->PackageMap->List(i);
			TCHAR Found[256];
			if (appFindUntrustedPackageFile(Info.Package->GetName(), &Info.Guid, Found, ARRAY_COUNT(Found),
			                                Info.RemoteGeneration))
				continue;
			PendingFiles++;
			Info.PackageFlags |= PKG_Need;
			if (!NetDriver->AllowDownloads || !(Info.PackageFlags & PKG_Downloadable) ||
			    (Info.PackageFlags & PKG_Official))
			{
				Error = EngineErrorText(TEXT("DownloadNotAllowed"), Info.Package->GetName());
				Connection->State = USOCK_Closed;
				return;
			}
		}
		ReceiveNextFile(Connection, 0);
		bWelcomed = 1;
		return;
	}
	unguard;
}
