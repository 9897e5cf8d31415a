// The login dialogue of a running level: the server's side of a client's
// login on the control channel (HELLO, LOGIN, the package-digest report,
// JOIN and the lines around them), and the two failure lines a server may
// still send a client that has joined.
//
// The order of a login is enforced: HELLO, then LOGIN, then (after the
// welcome) HAVE, SKIP, KOLT and REPEAT, then JOIN, then OPENVOICE. A LOGIN
// or JOIN out of that order closes the connection; the other lines out of
// order are ignored with one log line.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineShells.h"
#include "ZrGameEngine.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrDownload.h"
#include "ZrAudio.h"

#include <sys/random.h>

namespace
{
enum : INT
{
	// The longest request URL a LOGIN may carry (a 1024-character buffer).
	LOGIN_URL_CHARS = 1024,
	// A digest report: at most this many packages, this many characters a
	// line, and the characters of one package's entry.
	MAX_DIGEST_PACKAGES = 1024,
	MAX_DIGEST_LINE = 120,
	MIN_DIGEST_LINE = 50,
	DIGEST_ENTRY_CHARS = 64,
	// The shortest statistics login a game that keeps statistics takes.
	MIN_STATS_USERNAME = 4,
	MIN_STATS_PASSWORD = 12,
};

// Whether the level's game keeps player statistics (and so wants
// statistics logins): its configurable bPlayerStats.
UBOOL PlayerStatsOf(ULevel* Level)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	AGameInfo* Game = Info ? Info->Game : nullptr;
	return Game && Game->bPlayerStats;
}

// A fresh 32-bit challenge from the system's random source.
INT NewChallenge()
{
	DWORD Value = 0;
	if (getrandom(&Value, sizeof(Value), 0) != INT(sizeof(Value)))
		Value = DWORD(appRand()) ^ (DWORD(appRand()) << 16);
	return INT(Value);
}

// A key of the package-digest report: 1 to 127.
BYTE NewDigestKey()
{
	return BYTE(1 + (QWORD(appRand()) * 127) / 2147483648ULL);
}

// The codecs the server allows: the LAN list of the voice replication
// info's class defaults under "LANPLAY", else its internet list.
INT AllowedVoiceCodecs()
{
	static const UBOOL LanPlay = ParseParam(appCmdLine(), TEXT("LANPLAY"));
	AVoiceChatReplicationInfo* Defaults =
	    static_cast<AVoiceChatReplicationInfo*>(AVoiceChatReplicationInfo::StaticClass()->GetDefaultObject());
	if (!Defaults)
		return 0;
	const TArray<FString>& List = LanPlay ? Defaults->LANCodecs : Defaults->InternetCodecs;
	INT Allowed = 0;
	for (INT i = 0; i < List.Num(); i++)
	{
		if (appStricmp(*List(i), TEXT("CODEC_48NB")) == 0)
			Allowed |= CODEC_48NB;
		else if (appStricmp(*List(i), TEXT("CODEC_96WB")) == 0)
			Allowed |= CODEC_96WB;
	}
	return Allowed;
}

// OPENVOICE n: the client's voice channel and talker slot. The codec is n
// within the allowed codecs when that leaves codec 1 or 2, else codec 1. A
// player without an id makes no talker; a 65th talker is refused.
void OpenVoice(ULevel* Level, UNetConnection* Connection, const TCHAR* Str)
{
	guard(OpenVoice);
	AVoiceChatReplicationInfo* Defaults =
	    static_cast<AVoiceChatReplicationInfo*>(AVoiceChatReplicationInfo::StaticClass()->GetDefaultObject());
	while (*Str == ' ')
		Str++;
	if (!Defaults || !Defaults->bEnableVoiceChat || !*Str)
		return;
	const INT Asked = appAtoi(Str);
	const INT Masked = Asked & AllowedVoiceCodecs();
	const INT Codec = Masked == CODEC_48NB || Masked == CODEC_96WB ? Masked : CODEC_48NB;
	APlayerController* Player = Connection->Actor;
	if (!Player || !Player->PlayerReplicationInfo)
		return;
	const INT PlayerID = Player->PlayerReplicationInfo->PlayerID;
	GLog->Logf(NAME_DevNet, TEXT("OPENVOICE for PlayerID: %i with codec: %i"), PlayerID, Codec);
	UNetDriver* Driver = Level->NetDriver;
	if (Connection->VoiceChannel || !Driver)
		return;
	if (PlayerID == 0)
	{
		GLog->Logf(NAME_DevNet, TEXT("OPENVOICE: a player without an id gets no voice channel"));
		return;
	}
	INT Slot = 0;
	while (Slot < VOICE_MAX_CHATTERS && Driver->VoiceInfos[Slot])
		Slot++;
	if (Slot >= VOICE_MAX_CHATTERS)
	{
		GLog->Logf(NAME_DevNet, TEXT("OPENVOICE: all %i talker slots are taken; PlayerID %i gets no voice channel"),
		           INT(VOICE_MAX_CHATTERS), PlayerID);
		return;
	}
	UVoiceChannel* Channel = Cast<UVoiceChannel>(Connection->CreateChannel(CHTYPE_Voice, 1));
	if (!Channel)
		return;
	const UGameEngine* GameEngine = Cast<UGameEngine>(Level->Engine);
	const DWORD Flags = GameEngine && GameEngine->bVoiceActivation ? DWORD(VOICE_AllowActivation) : DWORD(0);
	FVoiceInfo* Info = FVoiceInfo::Make(Codec, PlayerID, UAudioSubsystem::CodecPacketSize[CODEC_TO_INDEX(Codec)],
	                                    Flags, BYTE(Slot));
	Driver->VoiceInfos[Slot] = Info;
	Channel->VoiceIndex = BYTE(Slot);
	if (!Channel->SendStatusPacket(Info, VOICEPACKET_ServerIndex))
		Channel->Close();
	unguard;
}

// A received line for the log: passwords masked (URL options and the
// PASSWORD= value of AUTH), control characters escaped, cut.
FString LoginLogText(const TCHAR* Text)
{
	FString Masked;
	const TCHAR* Run = Text;
	for (const TCHAR* P = Text; *P; P++)
	{
		const UBOOL AtWord = P == Text || *(P - 1) == ' ' || *(P - 1) == '\t';
		if (AtWord && appStrnicmp(P, TEXT("PASSWORD="), 9) == 0)
		{
			Masked += FString(INT(P - Run), Run);
			Masked += TEXT("PASSWORD=XXXXX");
			P += 9;
			while (*P && *P != ' ' && *P != '\t')
				P++;
			Run = P;
			if (!*P)
				break;
		}
	}
	Masked += Run;
	return appNetLogText(*Masked);
}

// Ends a login: the reply (when given) leaves at once, then the connection
// closes.
void CloseLogin(UNetConnection* Connection)
{
	Connection->FlushNet();
	Connection->State = USOCK_Closed;
}

UGameEngine* GameEngineOf(UEngine* Engine)
{
	return Cast<UGameEngine>(Engine);
}

// The request URL read again as an absolute URL.
FURL RequestURL(UNetConnection* Connection)
{
	return FURL(nullptr, *Connection->LoginURL, TRAVEL_Absolute);
}

// Whether the server checks this client's packages: cheat protection on
// and the client is not only watching.
UBOOL ChecksPackages(UEngine* Engine, UNetConnection* Connection)
{
	UGameEngine* GameEngine = GameEngineOf(Engine);
	if (!GameEngine || !GameEngine->bCheatProtection)
		return 0;
	return RequestURL(Connection).GetOption(TEXT("SpectatorOnly="), TEXT("")).Len() == 0;
}

// An incomplete or impossible digest report: the client is told, and the
// connection closes.
void RefuseReport(UNetConnection* Connection, const TCHAR* Why)
{
	GLog->Logf(NAME_DevNet, TEXT("Client %s: package report refused (%s)"), *Connection->LowLevelGetRemoteAddress(),
	           Why);
	Connection->Logf(TEXT("BRAWL SPOOF"));
	CloseLogin(Connection);
}

// A line that may come only at one stage of the login came at another.
void IgnoreOutOfOrder(UNetConnection* Connection, const TCHAR* Keyword)
{
	GLog->Logf(NAME_DevNet, TEXT("Client %s: %s out of order ignored"), *Connection->LowLevelGetRemoteAddress(),
	           Keyword);
}

void CloseOutOfOrder(UNetConnection* Connection, const TCHAR* Keyword)
{
	GLog->Logf(NAME_DevNet, TEXT("Client %s: %s out of order, connection closed"),
	           *Connection->LowLevelGetRemoteAddress(), Keyword);
	CloseLogin(Connection);
}

// The first viewport of the engine's client, or null.
UViewport* FirstViewportOf(UEngine* Engine)
{
	if (!Engine || !Engine->Client || Engine->Client->Viewports.Num() == 0)
		return nullptr;
	return Cast<UViewport>(Engine->Client->Viewports(0));
}
} // namespace

void ULevel::NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text)
{
	guard(ULevel::NotifyReceivedText);
	if (!Connection || !Text)
		return;
	const TCHAR* Str = Text;
	if (ParseCommand(&Str, TEXT("USERFLAG")))
	{
		Connection->UserFlags = appAtoi(Str);
		return;
	}
	if (NetDriver && NetDriver->ServerConnection)
	{
		// The client side: the failure lines of a server.
		GLog->Logf(NAME_DevNet, TEXT("Level client received: %s"), *LoginLogText(Text));
		UGameEngine* GameEngine = GameEngineOf(Engine);
		const FString Menu =
		    FString::Printf(TEXT("menu:%s"), GameEngine ? *GameEngine->DisconnectMenuClass : TEXT(""));
		UViewport* Viewport = FirstViewportOf(Engine);
		if (ParseCommand(&Str, TEXT("FAILURE")))
		{
			GWarn->Logf(TEXT("#### ULEVEL NotifyReceivedText Failure %s"), *appNetLogText(Str));
			GLog->Logf(NAME_Debug, TEXT("SetProgress NotifyLevelReceived %s"), *appNetLogText(Str));
			if (Engine)
				Engine->SetProgress(*Menu, LocalizeError(TEXT("ConnectionFailed"), TEXT("Engine")), TEXT(""), -1.f);
			// Without a viewport there is nowhere to travel: the connection
			// ends instead.
			if (Viewport && Engine)
				Engine->SetClientTravel(Viewport, TEXT("?failed"), 0, TRAVEL_Absolute);
			else
				Connection->State = USOCK_Closed;
		}
		else if (ParseCommand(&Str, TEXT("BRAWL")))
		{
			FString Reason = TEXT("Unknown");
			if (appStricmp(Str, TEXT("SPOOF")) == 0)
				Reason = TEXT("Spoof Attempt");
			else
				for (INT i = 0; i < UObject::GetLoaderCount(); i++)
				{
					ULinkerLoad* Linker = UObject::GetLoader(i);
					const FGuid& G = Linker->Summary.Guid;
					const FString Guid = FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D);
					if (appStricmp(Str, *Guid) == 0)
						Reason = Linker->Filename;
				}
			GLog->Log(NAME_Debug, TEXT("SetProgress relevancy"));
			if (Engine)
				Engine->SetProgress(*Menu, LocalizeProgress(TEXT("CorruptConnect"), TEXT("Engine")), *Reason, -1.f);
			if (!Viewport)
				GLog->Logf(TEXT("%s: %s"), LocalizeProgress(TEXT("CorruptConnect"), TEXT("Engine")), *Reason);
			if (Viewport && Engine)
				Engine->SetClientTravel(Viewport, TEXT("?failed"), 0, TRAVEL_Absolute);
			else
				Connection->State = USOCK_Closed;
		}
		return;
	}

	// The server side. A login this level has ended reads nothing more:
	// the rest of the packet that was refused (a JOIN after the package
	// report, say) must not go on to spawn a player.
	if (Connection->State == USOCK_Closed)
		return;
	GLog->Logf(NAME_DevNet, TEXT("Level server received: %s"), *LoginLogText(Text));
	UGameEngine* GameEngine = GameEngineOf(Engine);
	if (ParseCommand(&Str, TEXT("HELLO")))
	{
		if (Connection->LoginStage > LOGIN_Challenged)
		{
			IgnoreOutOfOrder(Connection, TEXT("HELLO"));
			return;
		}
		INT MinVer = 219, Ver = 219;
		Parse(Str, TEXT("MINVER="), MinVer);
		Parse(Str, TEXT("VER="), Ver);
		if (Ver < ENGINE_MIN_NET_VERSION || MinVer > ENGINE_NEGOTIATION_VERSION)
		{
			Connection->Logf(TEXT("UPGRADE MINVER=%i VER=%i"), INT(ENGINE_MIN_NET_VERSION),
			                 INT(ENGINE_NEGOTIATION_VERSION));
			CloseLogin(Connection);
			return;
		}
		Connection->NegotiatedVersion = Ver < ENGINE_NEGOTIATION_VERSION ? Ver : INT(ENGINE_NEGOTIATION_VERSION);
		Connection->Challenge = NewChallenge();
		Connection->PackageCheckKey = NewDigestKey();
		Connection->LoginStage = LOGIN_Challenged;
		const INT Stats = PlayerStatsOf(this) ? 1 : 0;
		Connection->Logf(TEXT("CHALLENGE VER=%i CHALLENGE=%i STATS=%i SEC=%i GZ=%i"), Connection->NegotiatedVersion,
		                 Connection->Challenge, Stats, GameEngine && GameEngine->bCheatProtection ? 1 : 0,
		                 INT(Connection->PackageCheckKey));
		Connection->FlushNet();
		return;
	}
	if (ParseCommand(&Str, TEXT("AUTH")))
	{
		Parse(Str, TEXT("USERNAME="), Connection->StatsUsername);
		Parse(Str, TEXT("PASSWORD="), Connection->StatsPassword);
		return;
	}
	if (ParseCommand(&Str, TEXT("NETSPEED")))
	{
		const INT Rate = appAtoi(Str);
		const INT Max = NetDriver ? NetDriver->MaxClientRate : Rate;
		Connection->NetSpeed = Rate < 1800 ? 1800 : (Rate < Max ? Rate : Max);
		GLog->Logf(NAME_DevNet, TEXT("Client netspeed is %i"), Connection->NetSpeed);
		return;
	}
	if (ParseCommand(&Str, TEXT("HAVE")))
	{
		if (Connection->LoginStage != LOGIN_Welcomed)
			return IgnoreOutOfOrder(Connection, TEXT("HAVE"));
		FGuid Guid;
		Parse(Str, TEXT("GUID="), Guid);
		INT Gen = 0;
		Parse(Str, TEXT("GEN="), Gen);
		if (Gen < 0)
		{
			GLog->Logf(NAME_DevNet, TEXT("Client %s: HAVE with generation %i, connection closed"),
			           *Connection->LowLevelGetRemoteAddress(), Gen);
			CloseLogin(Connection);
			return;
		}
		for (INT i = 0; Connection->PackageMap && i < Connection->PackageMap->List.Num(); i++)
			if (Connection->PackageMap->List(i).Guid == Guid)
				Connection->PackageMap->List(i).RemoteGeneration = Gen;
		return;
	}
	if (ParseCommand(&Str, TEXT("SKIP")))
	{
		if (Connection->LoginStage != LOGIN_Welcomed)
			return IgnoreOutOfOrder(Connection, TEXT("SKIP"));
		FGuid Guid;
		Parse(Str, TEXT("GUID="), Guid);
		if (!Connection->PackageMap)
			return;
		for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
		{
			FPackageInfo& Info = Connection->PackageMap->List(i);
			if (Info.Guid != Guid)
				continue;
			if (!(Info.PackageFlags & PKG_ClientOptional))
			{
				GLog->Logf(NAME_DevNet, TEXT("Client %s: SKIP of required package '%s' ignored"),
				           *Connection->LowLevelGetRemoteAddress(), *Info.FileName);
				return;
			}
			GLog->Logf(NAME_DevNet, TEXT("User skipped download of '%s'"), *Info.FileName);
			Connection->PackageMap->List.Remove(i);
			return;
		}
		return;
	}
	if (ParseCommand(&Str, TEXT("LOGIN")))
	{
		if (Connection->LoginStage != LOGIN_Challenged)
			return CloseOutOfOrder(Connection, TEXT("LOGIN"));
		INT Response = 0;
		if (!Parse(Str, TEXT("RESPONSE="), Response) || !Engine ||
		    Response != Engine->ChallengeResponse(Connection->Challenge))
		{
			GLog->Logf(NAME_DevNet, TEXT("Client %s failed CHALLENGE."), *Connection->LowLevelGetRemoteAddress());
			Connection->Logf(TEXT("FAILCODE CHALLENGE"));
			CloseLogin(Connection);
			return;
		}
		Connection->bChallengePassed = 1;
		TCHAR Request[LOGIN_URL_CHARS] = {};
		Parse(Str, TEXT("URL="), Request, ARRAY_COUNT(Request));
		Connection->LoginURL = Request;
		GLog->Logf(NAME_DevNet, TEXT("Login request: %s"), *appNetLogText(Request, LOGIN_URL_CHARS));
		const TCHAR* Options = appStrchr(Request, '?');
		FString Error, FailCode;
		ALevelInfo* Info = GetLevelInfo();
		AGameInfo* Game = Info ? Info->Game : nullptr;
		// A game that keeps player statistics wants a statistics login
		// (AUTH) first; the game itself is not asked.
		if (PlayerStatsOf(this) &&
		    (Connection->StatsUsername.Len() < MIN_STATS_USERNAME || Connection->StatsPassword.Len() < MIN_STATS_PASSWORD))
			FailCode = TEXT("NEEDSTATS");
		if (Game && !FailCode.Len())
		{
			FString Address = Connection->LowLevelGetRemoteAddress();
			// The player's identity for the game: the address it comes
			// from, without the port.
			const INT Colon = Address.InStr(TEXT(":"));
			const FString PlayerID = Colon >= 0 ? Address.Left(Colon) : Address;
			AGameInfoEvents::PreLogin_Parms Parms{Options ? FString(Options) : FString(), Address, PlayerID, Error,
			                                      FailCode};
			appSendActorEvent(Game, ENGINE_PreLogin, &Parms, 0);
			Error = Parms.Error;
			FailCode = Parms.FailCode;
		}
		if (!Error.Len() && !FailCode.Len())
		{
			Connection->LoginStage = LOGIN_Welcomed;
			WelcomePlayer(Connection);
			return;
		}
		GLog->Logf(NAME_DevNet, TEXT("PreLogin failure: (%s) (%s)"), *appNetLogText(*FailCode),
		           *appNetLogText(*Error));
		if (FailCode.Len())
			Connection->Logf(TEXT("FAILCODE %s %s"), *FailCode, *Error);
		CloseLogin(Connection);
		return;
	}
	if (ParseCommand(&Str, TEXT("JOIN")))
	{
		if (Connection->Actor)
			return IgnoreOutOfOrder(Connection, TEXT("JOIN"));
		if (Connection->LoginStage != LOGIN_Welcomed)
			return CloseOutOfOrder(Connection, TEXT("JOIN"));
		FURL Request = RequestURL(Connection);
		if (ChecksPackages(Engine, Connection) &&
		    (Connection->DigestLinesExpected == 0 || Connection->DigestLinesExpected != Connection->DigestLinesReceived))
		{
			Connection->Logf(TEXT("BRAWL SPOOF"));
			CloseLogin(Connection);
			return;
		}
		if (Connection->PackageMap)
			Connection->PackageMap->Compute();
		GLog->Logf(NAME_DevNet, TEXT("Join request: %s"), *appNetLogText(*Connection->LoginURL, LOGIN_URL_CHARS));
		FString Error;
		APlayerController* Player = SpawnPlayActor(Connection, ROLE_AutonomousProxy, Request, Error);
		if (!Player)
		{
			GLog->Logf(NAME_DevNet, TEXT("Join failure: %s"), *appNetLogText(*Error));
			Connection->Logf(TEXT("FAILCODE LOGIN %s"), *Error);
			CloseLogin(Connection);
			return;
		}
		Connection->LoginStage = LOGIN_Joined;
		APlayerReplicationInfo* PRI = Player->PlayerReplicationInfo;
		GLog->Logf(NAME_DevNet, TEXT("Join succeeded: %s"),
		           PRI ? *appNetLogText(*PRI->PlayerName) : *appNetLogText(*Request.GetOption(TEXT("Name="), TEXT(""))));
		return;
	}
	if (ParseCommand(&Str, TEXT("BADBOY")))
	{
		GLog->Logf(TEXT("[POSSIBLE CHEAT] %s"), *appNetLogText(Str));
		return;
	}
	if (ParseCommand(&Str, TEXT("KOLT")))
	{
		if (Connection->LoginStage != LOGIN_Welcomed)
			return IgnoreOutOfOrder(Connection, TEXT("KOLT"));
		INT Lines = 0, Packages = 0;
		Parse(Str, TEXT("PKT="), Lines);
		Parse(Str, TEXT("PKG="), Packages);
		Connection->DigestLines.Empty();
		Connection->DigestLinesReceived = 0;
		Connection->DigestLinesExpected = 0;
		Connection->DigestPackageCount = 0;
		// The lines the characters of Packages entries need at the shortest
		// line length; a report beyond that is not an honest one.
		const INT MaxLines =
		    Packages > 0 && Packages <= MAX_DIGEST_PACKAGES
		        ? (Packages * DIGEST_ENTRY_CHARS + MIN_DIGEST_LINE - 1) / MIN_DIGEST_LINE
		        : 0;
		if (Packages <= 0 || Packages > MAX_DIGEST_PACKAGES || Lines <= 0 || Lines > MaxLines)
		{
			if (ChecksPackages(Engine, Connection))
				RefuseReport(Connection, TEXT("KOLT"));
			return;
		}
		Connection->DigestLinesExpected = Lines;
		Connection->DigestPackageCount = Packages;
		return;
	}
	if (ParseCommand(&Str, TEXT("REPEAT")))
	{
		if (Connection->LoginStage != LOGIN_Welcomed)
			return IgnoreOutOfOrder(Connection, TEXT("REPEAT"));
		if (!ChecksPackages(Engine, Connection))
			return;
		if (Connection->DigestLinesReceived >= Connection->DigestLinesExpected || appStrlen(Str) > MAX_DIGEST_LINE)
		{
			RefuseReport(Connection, TEXT("REPEAT"));
			return;
		}
		Connection->DigestLines.AddItem(FString(Str));
		Connection->DigestLinesReceived++;
		if (Connection->DigestLinesReceived < Connection->DigestLinesExpected)
			return;
		INT Total = 0;
		for (INT i = 0; i < Connection->DigestLines.Num(); i++)
			Total += Connection->DigestLines(i).Len();
		if (Total != Connection->DigestPackageCount * DIGEST_ENTRY_CHARS)
		{
			RefuseReport(Connection, TEXT("length"));
			return;
		}
		const FString Failed = GameEngine ? GameEngine->InitNewNetConnection(Connection->DigestLines,
		                                                                      Connection->DigestPackageCount,
		                                                                      Connection->PackageCheckKey)
		                                  : FString();
		Connection->DigestLines.Empty();
		if (!Failed.Len())
			return;
		const FURL Request = RequestURL(Connection);
		const FString Guid = Failed.Left(32);
		const FString Digest = Failed.Right(32);
		GLog->Logf(TEXT("[INVALID PACKAGE] Name   : %s (%s)"),
		           *appNetLogText(*Request.GetOption(TEXT("NAME="), TEXT(""))), *Connection->LowLevelGetRemoteAddress());
		GLog->Logf(TEXT("[INVALID PACKAGE] GUID   : %s"), *appNetLogText(*Guid));
		GLog->Logf(TEXT("[INVALID PACKAGE] MD5    : %s"), *appNetLogText(*Digest));
		GLog->Logf(TEXT("[INVALID PACKAGE] Ver.   : %i"), Connection->NegotiatedVersion);
		Connection->Logf(TEXT("BRAWL %s"), *Guid);
		CloseLogin(Connection);
		return;
	}
	if (ParseCommand(&Str, TEXT("OPENVOICE")))
	{
		if (Connection->LoginStage != LOGIN_Joined)
			return IgnoreOutOfOrder(Connection, TEXT("OPENVOICE"));
		OpenVoice(this, Connection, Str);
		return;
	}
	unguard;
}
