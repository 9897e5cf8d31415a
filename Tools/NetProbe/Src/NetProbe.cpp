// NetProbe: a headless client (see NetProbe.h). The join mode runs the
// engine's own connect path; the script mode speaks control lines over the
// UDP driver directly.
#include "NetProbe.h"
#include "ZrFileManagerLinux.h"
#include "ZrLoginRules.h"
#include "ZrNativeRegistration.h"
#include "UdpRelay.h"

#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace
{
// Seconds the probe waits for a join, and stays after it to see whether the
// server keeps the connection.
const DOUBLE JoinTimeout = 30.0;
const DOUBLE JoinLinger = 1.5;
// Seconds the probe waits beyond its linger for the server to acknowledge
// what it sent reliably.
const DOUBLE AckWait = 10.0;
// Seconds the script mode waits after each line.
const FLOAT LineWait = 0.5f;
const FLOAT TickStep = 0.02f;
// Seconds between the calls of --call.
const DOUBLE CallInterval = 0.2;
// The calls of ServerMoveTo the join mode makes after its controller arrived.
INT GCalls = 0;
// Seconds the join mode stays after joining (--linger, at most 600).
DOUBLE GLinger = JoinLinger;
// Lines the join mode sends on the control channel once joined (--send).
std::vector<std::string> GAfterJoin;
enum : INT
{
	MAX_AFTER_JOIN_LINES = 16,
	// The most times one script line may be repeated (%TIMES=N%), and the
	// seconds a repeated line may take to go out.
	MAX_LINE_TIMES = 100000,
};
const DOUBLE TimesTimeout = 60.0;

// The relay of -relay=RULES between the probe and the server (join mode),
// started before the engine; armed (its cut clock started) once joined.
ZrTest::FUdpRelay* GRelay = nullptr;

// Starts the relay towards the address's host and port (127.0.0.0/8 only)
// and puts the relay's own port into the address.
bool StartRelay(const std::string& Spec, std::string& Address, std::string& Error)
{
	ZrTest::FRelayRules Rules;
	if (!ZrTest::FRelayRules::Parse(Spec, Rules, Error))
		return false;
	const size_t HostEnd = Address.find_first_of("?/#");
	const std::string HostPort = Address.substr(0, HostEnd);
	const std::string Rest = HostEnd == std::string::npos ? std::string() : Address.substr(HostEnd);
	const size_t Colon = HostPort.find(':');
	const std::string Host = HostPort.substr(0, Colon);
	const int Port = Colon == std::string::npos ? 7777 : atoi(HostPort.c_str() + Colon + 1);
	in_addr Addr;
	if (inet_pton(AF_INET, Host.c_str(), &Addr) != 1)
	{
		Error = "the relay needs a numeric address: " + Host;
		return false;
	}
	static ZrTest::FUdpRelay Relay;
	if (!Relay.Start(Rules, ntohl(Addr.s_addr), Port, Error))
		return false;
	GRelay = &Relay;
	Address = "127.0.0.1:" + std::to_string(Relay.Port()) + Rest;
	printf("NetProbe: relay on port %i towards %s:%i (%s)\n", Relay.Port(), Host.c_str(), Port,
	       Rules.Describe().c_str());
	fflush(stdout);
	return true;
}

void ReportRelay()
{
	if (!GRelay)
		return;
	const ZrTest::FUdpRelay::FStats S = GRelay->Stats();
	printf("NetProbe: relay received %llu, sent %llu, dropped %llu, duplicated %llu, reordered %llu\n",
	       static_cast<unsigned long long>(S.Received), static_cast<unsigned long long>(S.Sent),
	       static_cast<unsigned long long>(S.Dropped), static_cast<unsigned long long>(S.Duplicated),
	       static_cast<unsigned long long>(S.Reordered));
	fflush(stdout);
	GRelay->Stop();
}

std::string Narrow(const TCHAR* S)
{
	std::string Out;
	for (; S && *S; S++)
		Out += char(*S & 0xff);
	return Out;
}

// The log file, with every line also on standard output.
class FProbeLog : public FOutputDevice
{
public:
	FOutputDeviceFile File;
	void Serialize(const TCHAR* V, EName Event) override
	{
		File.Serialize(V, Event);
		printf("%s\n", Narrow(V).c_str());
		fflush(stdout);
	}
	void Flush() override { File.Flush(); }
};

// The script mode's end of the connection: prints every line the server
// sends and keeps the last challenge.
class FProbeNotify : public FNetworkNotify
{
public:
	INT Challenge = 0;
	// The GUID of the first package the server listed.
	FString FirstGuid;
	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Reject; }
	void NotifyAcceptedConnection(UNetConnection*) override {}
	UBOOL NotifyAcceptingChannel(UChannel*) override { return 0; }
	ULevel* NotifyGetLevel() override { return nullptr; }
	void NotifyReceivedText(UNetConnection*, const TCHAR* Text) override
	{
		printf("RECV %s\n", Narrow(*appNetLogText(Text, 1024)).c_str());
		fflush(stdout);
		const TCHAR* Str = Text;
		if (ParseCommand(&Str, TEXT("CHALLENGE")))
			Parse(Str, TEXT("CHALLENGE="), Challenge);
		else if (ParseCommand(&Str, TEXT("USES")))
		{
			FGuid Guid;
			if (!FirstGuid.Len() && Parse(Str, TEXT("GUID="), Guid))
				FirstGuid = Guid.String();
		}
		else if (ParseCommand(&Str, TEXT("UPGRADE")))
		{
			// What a client would report: the same rule and text as the
			// engine's pending level.
			INT MinVer = 0;
			Parse(Str, TEXT("MINVER="), MinVer);
			printf("NetProbe: %s\n", Narrow(LocalizeError(appUpgradeReasonKey(MinVer), TEXT("Engine"))).c_str());
			fflush(stdout);
		}
	}
	void NotifyReceivedFile(UNetConnection*, INT, const TCHAR*, UBOOL, INT) override {}
	UBOOL NotifySendingFile(UNetConnection*, FGuid) override { return 0; }
	void NotifyProgress(const TCHAR*, const TCHAR*, const TCHAR*, FLOAT) override {}
};

// The tampering mode: the first entry's digest loses its last digit.
void TamperDigest(TArray<FString>& Entries)
{
	if (Entries.Num() == 0 || Entries(0).Len() == 0)
		return;
	FString& E = Entries(0);
	const TCHAR Last = (*E)[E.Len() - 1];
	E = E.Left(E.Len() - 1) + (Last == '0' ? TEXT("1") : TEXT("0"));
	printf("NetProbe: digest of %s altered\n", Narrow(*E.Left(32)).c_str());
}

// Reliable bunches the connection has sent that the server has not yet
// acknowledged.
INT UnackedReliable(UNetConnection* Connection)
{
	INT Count = 0;
	for (INT i = 0; i < Connection->OpenChannels.Num(); i++)
		if (UChannel* Channel = Connection->OpenChannels(i))
			for (FOutBunch* Out = Channel->OutRec; Out; Out = Out->Next)
				Count += Out->ReceivedAck ? 0 : 1;
	return Count;
}

void StartEngineObjects()
{
	appRegisterNatives();
	GIsServer = 1;
	GIsClient = 1;
	GIsEditor = 0;
	GIsScriptable = 1;
	GLazyLoad = 0;
	// The probe always speaks UDP.
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("NetworkDevice"), TEXT("IpDrv.TcpNetDriver"));
}

INT RunJoin()
{
	GHeadlessClient = 1;
	if (ParseParam(appCmdLine(), TEXT("tamperdigest")))
		GDigestEntriesHook = &TamperDigest;
	UClass* EngineClass = UObject::StaticLoadClass(UGameEngine::StaticClass(), nullptr,
	                                               TEXT("ini:Engine.Engine.GameEngine"), nullptr, LF_Fatal, nullptr);
	UGameEngine* Engine = ConstructObject<UGameEngine>(EngineClass, UObject::GetTransientPackage());
	Engine->Init();
	GIsRunning = 1;
	const DOUBLE Start = appSeconds();
	DOUBLE JoinedAt = 0.0;
	DOUBLE NextCall = 0.0;
	INT CallsMade = 0;
	INT Result = -1;
	while (Result < 0)
	{
		Engine->Tick(TickStep);
		appSleep(TickStep);
		const DOUBLE Now = appSeconds();
		UNetDriver* Driver = Engine->GLevel ? Engine->GLevel->NetDriver : nullptr;
		UNetConnection* Connection = Driver ? Driver->ServerConnection : nullptr;
		if (!Engine->GPendingLevel && Connection)
		{
			if (JoinedAt == 0.0)
			{
				JoinedAt = Now;
				if (GRelay)
					GRelay->Arm();
				// The lines to send once joined; %PKGGUID% is the GUID of
				// the server's first package.
				const FString First = Connection->PackageMap && Connection->PackageMap->List.Num()
				                          ? Connection->PackageMap->List(0).Guid.String()
				                          : FString();
				for (const std::string& L : GAfterJoin)
				{
					const FString Text = FString(appFromAnsi(L.c_str())).Replace(TEXT("%PKGGUID%"), *First);
					printf("SEND %s\n", Narrow(*Text).c_str());
					Connection->Logf(TEXT("%s"), *Text);
				}
				if (!GAfterJoin.empty())
					Connection->FlushNet();
			}
			// The calls start once the server's controller for this
			// connection has arrived; the linger counts from the last.
			APlayerController* Controller = Cast<APlayerController>(Connection->Actor);
			if (CallsMade < GCalls && Controller && Now >= NextCall)
			{
				if (UFunction* Function = Controller->FindFunction(FName(TEXT("ServerMoveTo"))))
				{
					printf("NetProbe: call %i of ServerMoveTo\n", CallsMade + 1);
					BYTE Parms[64] = {};
					FVector Where(FLOAT(CallsMade + 1) * 16.f, 0.f, 0.f);
					appMemcpy(Parms, &Where, sizeof(Where));
					if (Function->ParmsSize <= INT(sizeof(Parms)))
						Controller->ProcessEvent(Function, Parms);
				}
				else
					printf("NetProbe: %s has no ServerMoveTo\n", Narrow(Controller->GetName()).c_str());
				CallsMade++;
				NextCall = Now + CallInterval;
				JoinedAt = Now;
			}
			if (Connection->State == USOCK_Closed)
			{
				printf("NetProbe: the server closed the connection after JOIN\n");
				Result = 1;
			}
			else if (Now - JoinedAt > GLinger && CallsMade >= GCalls)
			{
				// What the probe sent reliably reaches the server before it
				// leaves (on a lossy link that takes resends), for at most
				// AckWait seconds more.
				const INT Unacked = UnackedReliable(Connection);
				if (Unacked == 0 || Now - JoinedAt > GLinger + AckWait)
				{
					if (Unacked)
						printf("NetProbe: %i reliable bunches still unacknowledged\n", Unacked);
					printf("NetProbe: joined %s\n", Narrow(Engine->GLevel->GetOuter()->GetName()).c_str());
					Result = 0;
				}
			}
		}
		else if (!Engine->GPendingLevel)
		{
			printf("NetProbe: the connect failed\n");
			Result = 1;
		}
		else if (Now - Start > JoinTimeout)
		{
			printf("NetProbe: no answer in %i seconds\n", INT(JoinTimeout));
			Result = 2;
		}
	}
	fflush(stdout);
	GIsRunning = 0;
	return Result;
}

INT RunScript(const TCHAR* Address, const std::vector<FString>& Lines)
{
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	UClass* DriverClass = UObject::StaticLoadClass(UNetDriver::StaticClass(), nullptr, TEXT("IpDrv.TcpNetDriver"),
	                                               nullptr, LF_Fatal, nullptr);
	UNetDriver* Driver = ConstructObject<UNetDriver>(DriverClass, UObject::GetTransientPackage());
	FProbeNotify Notify;
	FURL URL(nullptr, Address, TRAVEL_Absolute);
	FString Error;
	if (!URL.bValid || !Driver->InitConnect(&Notify, URL, Error))
	{
		printf("NetProbe: cannot connect: %s\n", Narrow(*Error).c_str());
		return 1;
	}
	auto Pump = [&](FLOAT Seconds)
	{
		for (FLOAT T = 0.f; T < Seconds; T += TickStep)
		{
			Driver->TickDispatch(TickStep);
			if (!Driver->ServerConnection || Driver->ServerConnection->State == USOCK_Closed)
				return;
			Driver->TickFlush();
			appSleep(TickStep);
		}
	};
	for (const FString& Line : Lines)
	{
		UNetConnection* Connection = Driver->ServerConnection;
		if (!Connection || Connection->State == USOCK_Closed)
			break;
		FString Text = Line;
		// "%TIMES=N% line": the line N times, as fast as the channel
		// takes them.
		INT Times = 1;
		if (Text.Left(7) == TEXT("%TIMES="))
		{
			const INT End = Text.Mid(7).InStr(TEXT("%"));
			Times = End > 0 ? appAtoi(*Text.Mid(7, End)) : 0;
			Times = Times < 1 ? 1 : Times > MAX_LINE_TIMES ? INT(MAX_LINE_TIMES) : Times;
			Text = End > 0 ? Text.Mid(8 + End) : FString();
			while (Text.Len() && (*Text)[0] == ' ')
				Text = Text.Mid(1);
		}
		Text =
		    Text.Replace(TEXT("%RESPONSE%"), *FString::Printf(TEXT("%i"), Engine->ChallengeResponse(Notify.Challenge)));
		Text = Text.Replace(TEXT("%PKGGUID%"), *Notify.FirstGuid);
		if (Times == 1)
			printf("SEND %s\n", Narrow(*Text).c_str());
		else
			printf("SEND %i times: %s\n", Times, Narrow(*Text).c_str());
		fflush(stdout);
		const DOUBLE Start = appSeconds();
		INT Sent = 0;
		for (; Sent < Times && appSeconds() - Start < TimesTimeout; Sent++)
		{
			// Wait while the control channel's reliable buffer is full.
			while (Connection->State != USOCK_Closed && Connection->Channels[0] &&
			       !Connection->Channels[0]->IsNetReady(0) && appSeconds() - Start < TimesTimeout)
			{
				Driver->TickDispatch(TickStep);
				if (!Driver->ServerConnection || Driver->ServerConnection->State == USOCK_Closed)
					break;
				Driver->TickFlush();
				appSleep(TickStep / 4);
			}
			if (!Driver->ServerConnection || Connection->State == USOCK_Closed)
				break;
			Connection->Logf(TEXT("%s"), *Text);
		}
		if (Times > 1)
			printf("SENT %i\n", Sent);
		if (Driver->ServerConnection && Connection->State != USOCK_Closed)
			Connection->FlushNet();
		Pump(LineWait);
	}
	Pump(LineWait);
	const UBOOL Closed = !Driver->ServerConnection || Driver->ServerConnection->State == USOCK_Closed;
	printf("STATE %s\n", Closed ? "CLOSED" : "OPEN");
	fflush(stdout);
	return 0;
}
} // namespace

INT NetProbeMain(INT ArgC, ANSICHAR** ArgV)
{
	if (ArgC < 3 || (strcmp(ArgV[1], "join") != 0 && strcmp(ArgV[1], "script") != 0))
	{
		fprintf(stderr,
		        "usage: NetProbe join \"<address>[?options]\" [--call N] [--linger S] [--send LINE]... "
		        "[-relay=RULES] [switches]\n"
		        "       NetProbe script \"<address>\" line... [-- switches]\n");
		return 64;
	}
	static FMallocAnsi Malloc;
	static FProbeLog Log;
	static FOutputDeviceAnsiError Error;
	static FFeedbackContextAnsi Warn;
	static FFileManagerLinux FileManager;
	appArgv0(ArgV[0]);

	// Nothing may allocate before the engine's allocator is in place: the
	// command line is built in a fixed buffer.
	const bool Join = strcmp(ArgV[1], "join") == 0;
	std::string Words = Join ? ArgV[2] : "";
	std::vector<std::string> Lines;
	INT i = 3;
	if (!Join)
		for (; i < ArgC && strcmp(ArgV[i], "--") != 0; i++)
			Lines.push_back(ArgV[i]);
	if (!Join && i < ArgC)
		i++;
	bool HasLog = false;
	std::string Relay;
	for (; i < ArgC; i++)
	{
		if (Join && strcmp(ArgV[i], "--call") == 0 && i + 1 < ArgC)
		{
			GCalls = atoi(ArgV[++i]);
			GCalls = GCalls < 0 ? 0 : GCalls > 1000 ? 1000 : GCalls;
			continue;
		}
		if (Join && strcmp(ArgV[i], "--send") == 0 && i + 1 < ArgC)
		{
			if (GAfterJoin.size() < MAX_AFTER_JOIN_LINES)
				GAfterJoin.push_back(ArgV[i + 1]);
			i++;
			continue;
		}
		if (Join && strcmp(ArgV[i], "--linger") == 0 && i + 1 < ArgC)
		{
			const double Seconds = atof(ArgV[++i]);
			GLinger = Seconds >= 0.0 && Seconds <= 600.0 ? Seconds : JoinLinger;
			continue;
		}
		if (Join && strncmp(ArgV[i], "-relay=", 7) == 0)
		{
			Relay = ArgV[i] + 7;
			continue;
		}
		if (!Words.empty())
			Words += " ";
		Words += ArgV[i];
		HasLog = HasLog || strncmp(ArgV[i], "LOG=", 4) == 0;
	}
	if (!HasLog)
		Words += " LOG=NetProbe.log";
	if (!Relay.empty())
	{
		// The address is the first word: the relay's port replaces the
		// server's.
		std::string Address = ArgV[2];
		std::string Error;
		if (!StartRelay(Relay, Address, Error))
		{
			fprintf(stderr, "NetProbe: %s\n", Error.c_str());
			return 64;
		}
		Words = Address + Words.substr(strlen(ArgV[2]));
	}
	static TCHAR CmdLine[4096];
	appFromAnsi(Words.c_str(), CmdLine, ARRAY_COUNT(CmdLine));

	GIsStarted = 1;
	GModule = "NetProbe";
	appStrncpy(GPackage, TEXT("NetProbe"), ARRAY_COUNT(GPackage));
	GIsClient = 1;
	INT Result = 1;
	const INT Guarded = appRunGuarded(
	    [&]()
	    {
		    appInit(TEXT("NetProbe"), CmdLine, &Malloc, &Log, &Error, &Warn, &FileManager, &FConfigCacheIni::Factory,
		            1);
		    StartEngineObjects();
		    {
			    std::vector<FString> Texts;
			    for (const std::string& L : Lines)
				    Texts.push_back(FString(appFromAnsi(L.c_str())));
			    Result = Join ? RunJoin() : RunScript(appFromAnsi(ArgV[2]), Texts);
		    }
		    appPreExit();
	    });
	GIsGuarded = 0;
	ReportRelay();
	appExit();
	GIsStarted = 0;
	return Guarded ? Guarded : Result;
}
