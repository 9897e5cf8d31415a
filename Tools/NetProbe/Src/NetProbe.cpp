// NetProbe: a headless client (see NetProbe.h). The join mode runs the
// engine's own connect path; the script mode speaks control lines over the
// UDP driver directly.
#include "NetProbe.h"
#include "ZrFileManagerLinux.h"
#include "ZrLoginRules.h"
#include "ZrNativeRegistration.h"
#include "UdpRelay.h"
#include "ZrNetRelevance.h"
#include "ZrTcpNetDriver.h"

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
// --moves N FACTOR (join mode): N calls of ServerTimedMove, MoveInterval
// apart, once the controller has arrived; each claims FACTOR times the time
// that passed since the last one on the probe's clock (the first
// MoveInterval x FACTOR), so that a loaded probe's late calls claim no
// more than they should.
INT GTimedMoves = 0;
FLOAT GMoveFactor = 1.f;
const DOUBLE MoveInterval = 0.1;
// --flood-calls S: seconds of ServerMoveTo calls as fast as the link takes
// them, after a quiet part of FloodQuiet seconds once the controller has
// arrived; at most FloodCallsPerTick calls a tick. --flood-until FILE ends
// the flood earlier, on the first tick that finds FILE.
DOUBLE GFloodSeconds = 0.0;
std::string GFloodUntil;

// Whether the file a test makes to end a phase (--flood-until,
// --still-until) is there.
UBOOL SignalFileAppeared(const std::string& Path)
{
	return !Path.empty() && GFileManager->FileSize(appFromAnsi(Path.c_str())) >= 0;
}
const DOUBLE FloodQuiet = 3.0;
const INT FloodCallsPerTick = 64;
// Seconds the join mode stays after joining (--linger, at most 600).
DOUBLE GLinger = JoinLinger;
// --talk N (join mode): once its own talker record has arrived, the probe
// sends N voice packets of that record's size, TalkInterval apart.
INT GTalk = 0;
const DOUBLE TalkInterval = 0.02;

// What the join mode prints of voice chat: each talker record as it
// arrives (128 its own, 129 another talker) and goes (130), and at the end
// the packets received from each talker.
struct FVoiceWatch
{
	INT Seen[VOICE_MAX_CHATTERS] = {};
	INT PlayerOf[VOICE_MAX_CHATTERS] = {};
	INT Sent = 0;
	DOUBLE NextTalk = 0.0;
	UVoiceChannel* Channel = nullptr;

	void Tick(UNetConnection* Connection, DOUBLE Now)
	{
		UNetDriver* Driver = Connection->Driver;
		UVoiceChannel* Voice = Connection->VoiceChannel;
		if (Voice)
			Channel = Voice;
		for (INT i = 0; i < VOICE_MAX_CHATTERS; i++)
		{
			FVoiceInfo* Info = Driver->VoiceInfos[i];
			if (Info && !Seen[i])
			{
				const INT Type = Voice && Voice->VoiceIndex == i ? VOICEPACKET_ServerIndex : VOICEPACKET_NewTalker;
				printf("NetProbe: voice %i index %i player %i codec %i size %i flags %u\n", Type, i, Info->PlayerID,
				       Info->Codec, Info->PacketSize, Info->VoiceFlags);
				Seen[i] = 1;
				PlayerOf[i] = Info->PlayerID;
			}
			else if (!Info && Seen[i])
			{
				printf("NetProbe: voice %i index %i player %i\n", INT(VOICEPACKET_TalkerLeft), i, PlayerOf[i]);
				Seen[i] = 0;
			}
		}
		FVoiceInfo* Own = Voice && Voice->VoiceIndex < VOICE_MAX_CHATTERS ? Driver->VoiceInfos[Voice->VoiceIndex] : nullptr;
		if (Own && Own->PacketData && Sent < GTalk && Now >= NextTalk)
		{
			appMemset(Own->PacketData, 0x40 + (Sent & 0x3f), Own->PacketSize);
			Voice->SendVoicePacket(Own);
			Connection->FlushNet();
			if (++Sent == GTalk)
				printf("NetProbe: talk sent %i packets\n", Sent);
			NextTalk = Now + TalkInterval;
		}
		fflush(stdout);
	}
	UBOOL Talking() const { return Sent < GTalk; }
	void Report()
	{
		if (!Channel)
			return;
		for (INT i = 0; i < VOICE_MAX_CHATTERS; i++)
			if (PlayerOf[i] && Channel->ReceivedPackets[i])
				printf("NetProbe: voice packets from player %i: %i\n", PlayerOf[i], Channel->ReceivedPackets[i]);
		fflush(stdout);
	}
};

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

// --watch CLASS (join mode, up to MAX_WATCH classes): every --watch-every
// seconds (0.1 by default, 0.02 to 10) one line for each actor of the
// client's level whose class is CLASS or lies below it and that the server
// replicates to it (an open actor channel):
// "NetProbe: watch <Tag> at X,Y,Z rot P,Y,R clock H:M:S.MS time T actor
// <Name>", then " <Field> <value>" for each --watch-field (up to
// MAX_WATCH) the actor has, the value as the property's text. The clock is
// the level's (the machine's wall clock at the tick, milliseconds as an
// integer), the one script reads from the level, so the lines compare by
// time with what a server on the same machine logs; T is the level's
// TimeSeconds, which keeps pace with the clock.
struct FActorWatch
{
	std::vector<std::string> Classes, Fields;
	DOUBLE Every = 0.1;
	DOUBLE Next = 0.0;

	void Tick(ULevel* Level, UNetConnection* Connection, DOUBLE Now)
	{
		ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
		if (Classes.empty() || !Info || !Connection || Now < Next)
			return;
		Next = Now + Every;
		for (INT i = 0; i < Level->Actors.Num(); i++)
		{
			AActor* A = Level->Actors(i);
			if (!A || A->bDeleteMe || !Watched(A) || !Connection->ActorChannels.Find(A))
				continue;
			std::string Line = "NetProbe: watch " + Narrow(*A->Tag) + " at " +
			                   Narrow(*FString::Printf(
			                       TEXT("%.2f,%.2f,%.2f rot %i,%i,%i clock %i:%i:%i.%i time %.3f actor %s"), A->Location.X,
			                       A->Location.Y, A->Location.Z, A->Rotation.Pitch, A->Rotation.Yaw, A->Rotation.Roll,
			                       Info->Hour, Info->Minute, Info->Second, Info->Millisecond, Info->TimeSeconds,
			                       A->GetName()));
			for (const std::string& F : Fields)
			{
				UProperty* P = FindField<UProperty>(A->GetClass(), appFromAnsi(F.c_str()));
				if (!P)
					continue;
				FString Value;
				P->ExportTextItem(Value, reinterpret_cast<BYTE*>(A) + P->Offset, nullptr, 0);
				Line += " " + F + " " + Narrow(*Value);
			}
			printf("%s\n", Line.c_str());
		}
		fflush(stdout);
	}
	UBOOL Watched(AActor* A) const
	{
		for (const std::string& C : Classes)
			if (A->IsAByName(appFromAnsi(C.c_str())))
				return 1;
		return 0;
	}
};
FActorWatch GWatch;
enum : INT
{
	MAX_WATCH = 16,
};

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

// The join mode's level step: the time the last round of its loop took
// (the sleep and the work), so that the level simulates as much time as
// passes on the clock it reads and prints; a fixed step would let the
// copies of moving actors fall behind on a busy machine. Kept to
// 0.001..0.4 s.
FLOAT ProbeLevelStep(DOUBLE& Last)
{
	const DOUBLE Now = appSeconds();
	const DOUBLE Step = Now - Last;
	Last = Now;
	return FLOAT(Step < 0.001 ? 0.001 : (Step > 0.4 ? 0.4 : Step));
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
	DOUBLE NextMove = 0.0, LastMove = 0.0;
	INT MovesMade = 0;
	// The call flood: when the controller arrived (0: not yet), the calls
	// made, and whether it is over.
	DOUBLE ControllerAt = 0.0;
	INT FloodCalls = 0;
	UBOOL bFloodDone = GFloodSeconds <= 0.0;
	FVoiceWatch Voice;
	INT Result = -1;
	DOUBLE LastTick = appSeconds();
	while (Result < 0)
	{
		Engine->Tick(ProbeLevelStep(LastTick));
		appSleep(TickStep);
		const DOUBLE Now = appSeconds();
		if (appPollExitSignals())
		{
			printf("NetProbe: stopped by a signal\n");
			Result = 3;
			break;
		}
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
			Voice.Tick(Connection, Now);
			GWatch.Tick(Engine->GLevel, Connection, Now);
			if (Voice.Talking() && Voice.Sent > 0)
				JoinedAt = Now;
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
			// The timed moves: each claims the factor times the time since
			// the last.
			if (MovesMade < GTimedMoves && Controller && Now >= NextMove)
			{
				UFunction* Function = Controller->FindFunction(FName(TEXT("ServerTimedMove")));
				if (Function && Function->ParmsSize <= 64)
				{
					BYTE Parms[64] = {};
					const DOUBLE Passed = MovesMade ? Now - LastMove : MoveInterval;
					const FLOAT Claimed = FLOAT(Passed) * GMoveFactor;
					appMemcpy(Parms, &Claimed, sizeof(Claimed));
					printf("NetProbe: move %i claims %.3f s\n", MovesMade + 1, Claimed);
					Controller->ProcessEvent(Function, Parms);
				}
				else
					printf("NetProbe: %s has no ServerTimedMove\n", Narrow(Controller->GetName()).c_str());
				MovesMade++;
				LastMove = Now;
				NextMove = Now + MoveInterval;
				JoinedAt = Now;
				fflush(stdout);
			}
			// The call flood: as many calls as the actor channel's reliable
			// buffer and the connection's rate take, each moving to
			// (0, 0, -k), so the server's log tells them from --call's.
			if (!bFloodDone && Controller)
			{
				if (ControllerAt == 0.0)
					ControllerAt = Now;
				UFunction* Function = Controller->FindFunction(FName(TEXT("ServerMoveTo")));
				UActorChannel** Found = Connection->ActorChannels.Find(Controller);
				UActorChannel* Channel = Found ? *Found : nullptr;
				if (!Function || Function->ParmsSize > 64)
					bFloodDone = 1;
				else if (Now - ControllerAt >= FloodQuiet + GFloodSeconds ||
				         (FloodCalls > 0 && SignalFileAppeared(GFloodUntil)))
				{
					printf("NetProbe: flood of calls ends: %i calls in %.2f s\n", FloodCalls,
					       Now - ControllerAt - FloodQuiet);
					bFloodDone = 1;
				}
				else if (Now - ControllerAt >= FloodQuiet)
				{
					if (FloodCalls == 0)
						printf("NetProbe: flood of calls begins\n");
					for (INT k = 0; k < FloodCallsPerTick && Channel && Channel->NumOutRec < RELIABLE_BUFFER / 2 &&
					                Connection->IsNetReady(0);
					     k++)
					{
						BYTE Parms[64] = {};
						FVector Where(0.f, 0.f, -FLOAT(++FloodCalls));
						appMemcpy(Parms, &Where, sizeof(Where));
						Controller->ProcessEvent(Function, Parms);
					}
				}
				fflush(stdout);
				JoinedAt = Now;
			}
			if (Connection->State == USOCK_Closed)
			{
				printf("NetProbe: the server closed the connection after JOIN\n");
				Result = 1;
			}
			else if (Now - JoinedAt > GLinger && CallsMade >= GCalls && MovesMade >= GTimedMoves && bFloodDone)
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
	Voice.Report();
	fflush(stdout);
	GIsRunning = 0;
	return Result;
}


/*-----------------------------------------------------------------------------
    The swarm mode: many client connections from one process.
-----------------------------------------------------------------------------*/

// Swarm switches: the seconds it runs once every client has joined, the
// moves a second each client sends, every how many clients one goes
// through the relay (0: none), and the churn: so many clients leave (and
// as many new ones join) so many seconds into the run.
DOUBLE GSwarmSeconds = 30.0;
DOUBLE GSwarmMoveRate = 10.0;
INT GSwarmRelayEvery = 0;
INT GSwarmChurn = 0;
DOUBLE GSwarmChurnAt = 10.0;
// The last seconds of the run in which the clients stand still (each move
// sends the spot it stands on).
DOUBLE GSwarmStill = 0.0;
// --still-until: once its seconds are over, a run whose players stand
// still goes on until this file appears (one who watches the server makes
// it when the server's answer has settled), at most so many seconds more.
std::string GSwarmStillUntil;
DOUBLE GSwarmStillBound = 0.0;
enum : INT
{
	MAX_SWARM = 128,
	// Clients that share one source address (the server admits five new
	// connections per address and minute).
	SWARM_PER_ADDRESS = 4,
};
const DOUBLE SwarmJoinTimeout = 60.0;

// One client of the swarm. The first joins through the engine (its level
// is the map every client's actors are spawned into); the others through
// pending levels of their own, whose drivers the swarm then ticks itself.
struct FSwarmClient
{
	INT Index = 0;
	DWORD Address = 0;
	UBOOL bRelayed = 0;
	UNetPendingLevel* Pending = nullptr;
	UNetDriver* Driver = nullptr;
	UBOOL bJoined = 0, bLeft = 0, bClosed = 0, bFailed = 0;
	DOUBLE StartedAt = 0.0, JoinedAt = 0.0, NextMove = 0.0;
	INT Moves = 0;
	// The property updates it had received when the run's seconds were
	// over (a run may go on after them, --still-until).
	INT UpdatesInRun = -1;
	// The walk: the spot of the last move, round its home (where its pawn
	// first stood, else the origin) once it has one.
	FVector Spot = FVector(0, 0, 0), Home = FVector(0, 0, 0);
	UBOOL bHome = 0, bPawnHome = 0;
	QWORD Rand = 0;
	UNetConnection* Connection() const { return Driver ? Driver->ServerConnection : nullptr; }
};

QWORD SwarmNext(QWORD& R)
{
	R ^= R << 13;
	R ^= R >> 7;
	R ^= R << 17;
	return R;
}

std::string DottedHost(DWORD A)
{
	return std::to_string(A >> 24) + "." + std::to_string((A >> 16) & 255) + "." + std::to_string((A >> 8) & 255) +
	       "." + std::to_string(A & 255);
}

// Sends the lines the engine sends once the map is loaded (HAVE, the
// package report the server asked for) and JOIN, and gives the driver to
// the level: the client's actors are spawned there.
UBOOL SwarmActivate(FSwarmClient& C, ULevel* Level)
{
	UNetDriver* Driver = C.Pending->NetDriver;
	UNetConnection* Connection = Driver ? Driver->ServerConnection : nullptr;
	if (!Connection || !Connection->PackageMap)
		return 0;
	try
	{
		UObject::BeginLoad();
		for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
		{
			FPackageInfo& Info = Connection->PackageMap->List(i);
			Info.Linker = UObject::GetPackageLinker(Info.Package, nullptr,
			                                        LF_SkipVerify | LF_VerifyOnly | LF_Throw | LF_NoWarning, nullptr,
			                                        &Info.Guid, Info.RemoteGeneration);
		}
		UObject::EndLoad();
	}
	catch (FLoadError& E)
	{
		UObject::EndLoad();
		printf("NetProbe: swarm client %i: %s\n", C.Index, Narrow(*E).c_str());
		return 0;
	}
	Connection->PackageMap->Compute();
	for (INT i = 0; i < Connection->PackageMap->List.Num(); i++)
	{
		const FPackageInfo& Info = Connection->PackageMap->List(i);
		if (Info.LocalGeneration != Info.RemoteGeneration)
			Connection->Logf(TEXT("HAVE GUID=%08X%08X%08X%08X GEN=%i"), Info.Guid.A, Info.Guid.B, Info.Guid.C,
			                 Info.Guid.D, Info.LocalGeneration);
	}
	if (Connection->bServerChecksPackages)
	{
		const TArray<FString> Entries = appLoadedCodePackageDigests();
		const TArray<FString> Lines =
		    appDigestReportLines(Entries, Connection->PackageCheckKey, 50 + INT(appRand() % 70));
		Connection->Logf(TEXT("KOLT PKT=%i PKG=%i"), Lines.Num(), Entries.Num());
		for (INT i = 0; i < Lines.Num(); i++)
			Connection->Logf(TEXT("REPEAT %s"), *Lines(i));
	}
	Driver->Notify = Level;
	C.Pending->NetDriver = nullptr;
	C.Pending->bJoinSent = 1;
	Connection->Logf(TEXT("JOIN"));
	Connection->FlushNet();
	C.Pending->RemoveFromRoot();
	appNetDestroyObject(C.Pending);
	C.Pending = nullptr;
	C.Driver = Driver;
	C.Driver->AddToRoot();
	return 1;
}

// How far a client's walk strays from its home: round its pawn's first
// spot, or round the origin when it has no pawn.
const FLOAT SwarmPawnWalk = 256.f, SwarmWalk = 1024.f;
// How long a client without a pawn waits for one before it walks round the
// origin.
const DOUBLE SwarmPawnWait = 2.0;

// One move of a joined client along its seeded walk: ServerMoveTo on its
// own connection (the level's driver is the first client's). A client
// that stands still sends the spot it stands on again.
void SwarmMove(FSwarmClient& C, DOUBLE Now, UBOOL bStill)
{
	UNetConnection* Connection = C.Connection();
	APlayerController* Controller = Connection ? Cast<APlayerController>(Connection->Actor) : nullptr;
	if (!Controller || Now < C.NextMove || GSwarmMoveRate <= 0.0)
		return;
	// Home: where its pawn first stood (also when the pawn comes only after
	// the client began to walk round the origin).
	APawn* Pawn = Controller->Pawn && !Controller->Pawn->bDeleteMe ? Controller->Pawn : nullptr;
	if (!C.bPawnHome && Pawn)
	{
		C.Home = C.Spot = Pawn->Location;
		C.bHome = C.bPawnHome = 1;
		// The walk from a spot is the same whichever client stands there.
		C.Rand = 0x9E3779B97F4A7C15ull * QWORD(1 + (INT(C.Home.X) & 0xFFFF) * 65536 + (INT(C.Home.Y) & 0xFFFF));
	}
	else if (!C.bHome)
	{
		if (Now - C.JoinedAt < SwarmPawnWait)
			return;
		C.bHome = 1;
		C.Home = C.Spot = FVector(0, 0, 0);
	}
	C.NextMove = Now + 1.0 / GSwarmMoveRate;
	UFunction* Function = Controller->FindFunction(FName(TEXT("ServerMoveTo")));
	if (!Function || Function->ParmsSize > 64)
		return;
	const FLOAT Reach = C.bPawnHome ? SwarmPawnWalk : SwarmWalk;
	auto Step = [&](FLOAT V, FLOAT Centre)
	{
		const FLOAT Next = V + FLOAT(INT(SwarmNext(C.Rand) % 129) - 64);
		return Next < Centre - Reach ? Centre - Reach : Next > Centre + Reach ? Centre + Reach : Next;
	};
	if (!bStill)
		C.Spot = FVector(Step(C.Spot.X, C.Home.X), Step(C.Spot.Y, C.Home.Y), C.Spot.Z);
	BYTE Parms[64] = {};
	appMemcpy(Parms, &C.Spot, sizeof(C.Spot));
	InternalProcessRemoteFunction(Controller, Connection, Function, Parms, nullptr, 0);
	C.Moves++;
}

// Whether a run whose seconds are over goes on, Over seconds after them:
// with --still-until, until its file appears or the bound is reached.
UBOOL SwarmGoesOn(DOUBLE Over)
{
	if (GSwarmStillUntil.empty() || GSwarmStill <= 0.0)
		return 0;
	if (SignalFileAppeared(GSwarmStillUntil))
	{
		printf("NetProbe: swarm: %s appeared %.1f s after the run's seconds\n", GSwarmStillUntil.c_str(), Over);
		return 0;
	}
	if (Over < GSwarmStillBound)
		return 1;
	printf("NetProbe: swarm: %s did not appear in %.0f s more\n", GSwarmStillUntil.c_str(), GSwarmStillBound);
	return 0;
}

void SwarmFigures(const std::vector<FSwarmClient>& Clients, INT& Joined, INT& ActorsMin, INT& ActorsMax,
                  long& Updates, long& Calls, DOUBLE& RttMax)
{
	Joined = 0;
	ActorsMin = ActorsMax = 0;
	Updates = Calls = 0;
	RttMax = 0.0;
	for (const FSwarmClient& C : Clients)
	{
		UNetConnection* Connection = C.Connection();
		if (!C.bJoined || C.bLeft || !Connection)
			continue;
		const INT Actors = Connection->ActorChannels.Num();
		ActorsMin = Joined == 0 || Actors < ActorsMin ? Actors : ActorsMin;
		ActorsMax = Joined == 0 || Actors > ActorsMax ? Actors : ActorsMax;
		Updates += Connection->InPropertyUpdates;
		Calls += Connection->InCalls;
		RttMax = DOUBLE(Connection->AvgLag) * 1000.0 > RttMax ? DOUBLE(Connection->AvgLag) * 1000.0 : RttMax;
		Joined++;
	}
}

INT RunSwarm(const std::string& Address, INT Count, const std::string& RelaySpec)
{
	GHeadlessClient = 1;
	Count = Count < 1 ? 1 : Count > MAX_SWARM ? INT(MAX_SWARM) : Count;
	// The relay's address for the clients that go through it.
	std::string RelayAddress;
	if (GSwarmRelayEvery > 0 && !RelaySpec.empty())
	{
		RelayAddress = Address;
		std::string Error;
		if (!StartRelay(RelaySpec, RelayAddress, Error))
		{
			printf("NetProbe: %s\n", Error.c_str());
			return 64;
		}
	}
	std::vector<FSwarmClient> Clients;
	auto AddClient = [&]()
	{
		FSwarmClient C;
		C.Index = INT(Clients.size());
		// 127.0.<2 + n / 250>.<1 + n % 250>, four clients an address.
		const INT Slot = C.Index / SWARM_PER_ADDRESS;
		C.Address = (127u << 24) | (DWORD(2 + Slot / 250) << 8) | DWORD(1 + Slot % 250);
		C.bRelayed = GSwarmRelayEvery > 0 && !RelayAddress.empty() && C.Index % GSwarmRelayEvery == 1 % GSwarmRelayEvery;
		C.Rand = 0x9E3779B97F4A7C15ull * QWORD(C.Index + 1);
		Clients.push_back(C);
		return INT(Clients.size()) - 1;
	};
	for (INT i = 0; i < Count; i++)
		AddClient();

	// The first client: the engine's own connect from the command line.
	GTcpClientBindAddress = Clients[0].Address;
	UClass* EngineClass = UObject::StaticLoadClass(UGameEngine::StaticClass(), nullptr,
	                                               TEXT("ini:Engine.Engine.GameEngine"), nullptr, LF_Fatal, nullptr);
	UGameEngine* Engine = ConstructObject<UGameEngine>(EngineClass, UObject::GetTransientPackage());
	Engine->Init();
	GIsRunning = 1;
	const DOUBLE Start = appSeconds();
	Clients[0].StartedAt = Start;
	DOUBLE AllJoinedAt = 0.0, NextLine = Start + 1.0;
	UBOOL bChurned = 0, bStillSaid = 0, bSecondsOver = 0;
	INT Result = -1;
	auto Connect = [&](FSwarmClient& C, DOUBLE Now)
	{
		const std::string Base = C.bRelayed ? RelayAddress : Address;
		const size_t Options = Base.find('?');
		const std::string Host = Options == std::string::npos ? Base : Base.substr(0, Options);
		const std::string Url = Host + "?Name=Swarm" + std::to_string(C.Index) +
		                        (Options == std::string::npos ? std::string() : "?" + Base.substr(Options + 1));
		GTcpClientBindAddress = C.Address;
		FURL URL(nullptr, appFromAnsi(Url.c_str()), TRAVEL_Absolute);
		C.Pending = UNetPendingLevel::Create(Engine, URL);
		C.Pending->AddToRoot();
		C.StartedAt = Now;
		GTcpClientBindAddress = 0;
	};
	while (Result < 0)
	{
		const DOUBLE Now = appSeconds();
		if (appPollExitSignals())
		{
			printf("NetProbe: swarm stopped by a signal\n");
			Result = 3;
			break;
		}
		// The drivers the swarm ticks itself: receive before the level's
		// tick (which ticks the first client's), send after it.
		for (FSwarmClient& C : Clients)
		{
			if (C.Pending && C.Pending->NetDriver)
				C.Pending->Tick(TickStep);
			if (C.Driver && !C.bLeft && C.Index != 0)
				C.Driver->TickDispatch(TickStep);
		}
		Engine->Tick(TickStep);
		for (FSwarmClient& C : Clients)
			if (C.Driver && !C.bLeft && C.Index != 0)
				C.Driver->TickFlush();
		appSleep(TickStep);

		ULevel* Level = Engine->GLevel;
		UNetDriver* Main = Level ? Level->NetDriver : nullptr;
		// The first client has joined when its map is in and the engine
		// owns no pending level; then the others start.
		FSwarmClient& First = Clients[0];
		if (!First.bJoined && !Engine->GPendingLevel && Main && Main->ServerConnection)
		{
			First.bJoined = 1;
			First.JoinedAt = Now;
			First.Driver = Main;
			for (FSwarmClient& C : Clients)
				if (C.Index != 0)
					Connect(C, Now);
		}
		else if (!First.bJoined && !Engine->GPendingLevel)
		{
			printf("NetProbe: swarm: the first client's connect failed\n");
			Result = 1;
			break;
		}
		for (FSwarmClient& C : Clients)
		{
			if (C.Pending)
			{
				if (C.Pending->Error.Len() || !C.Pending->NetDriver)
				{
					printf("NetProbe: swarm client %i failed: %s\n", C.Index, Narrow(*C.Pending->Error).c_str());
					C.bFailed = 1;
					C.Pending->RemoveFromRoot();
					appNetDestroyObject(C.Pending);
					C.Pending = nullptr;
				}
				else if (C.Pending->bWelcomed && C.Pending->PendingFiles == 0 && Level)
				{
					if (SwarmActivate(C, Level))
					{
						C.bJoined = 1;
						C.JoinedAt = Now;
					}
					else
						C.bFailed = 1;
				}
				else if (Now - C.StartedAt > SwarmJoinTimeout)
				{
					printf("NetProbe: swarm client %i: no join in %i seconds\n", C.Index, INT(SwarmJoinTimeout));
					C.bFailed = 1;
				}
			}
			UNetConnection* Connection = C.Connection();
			if (C.bJoined && !C.bLeft && !C.bClosed && Connection && Connection->State == USOCK_Closed)
			{
				printf("NetProbe: swarm client %i: the server closed the connection\n", C.Index);
				C.bClosed = 1;
			}
			// The clients walk once every client has joined (so every walk
			// takes as many steps in a run of the same length) and stand
			// still before and in the run's last seconds.
			const UBOOL bStill =
			    !AllJoinedAt || (GSwarmStill > 0.0 && Now - AllJoinedAt >= GSwarmSeconds - GSwarmStill);
			if (C.bJoined && !C.bLeft && !C.bClosed)
				SwarmMove(C, Now, bStill);
		}
		if (AllJoinedAt && !bStillSaid && GSwarmStill > 0.0 && Now - AllJoinedAt >= GSwarmSeconds - GSwarmStill)
		{
			bStillSaid = 1;
			printf("NetProbe: swarm %.0f s: the players stand still\n", Now - Start);
			fflush(stdout);
		}
		INT Joined = 0, ActorsMin = 0, ActorsMax = 0;
		long Updates = 0, Calls = 0;
		DOUBLE Rtt = 0.0;
		SwarmFigures(Clients, Joined, ActorsMin, ActorsMax, Updates, Calls, Rtt);
		INT Waiting = 0, Failed = 0;
		for (const FSwarmClient& C : Clients)
		{
			Waiting += !C.bJoined && !C.bFailed ? 1 : 0;
			Failed += C.bFailed || C.bClosed ? 1 : 0;
		}
		if (!AllJoinedAt && Waiting == 0)
		{
			AllJoinedAt = Now;
			printf("NetProbe: swarm: %i of %zu joined in %.1f s\n", Joined, Clients.size(), Now - Start);
		}
		// The churn: the first clients after the first leave, as many new
		// ones join.
		if (AllJoinedAt && !bChurned && GSwarmChurn > 0 && Now - AllJoinedAt >= GSwarmChurnAt)
		{
			bChurned = 1;
			INT Gone = 0;
			for (FSwarmClient& C : Clients)
				if (C.Index != 0 && C.bJoined && !C.bLeft && Gone < GSwarmChurn)
				{
					appCloseServerControlChannel(C.Driver);
					C.Driver->RemoveFromRoot();
					appNetDestroyObject(C.Driver);
					C.Driver = nullptr;
					C.bLeft = 1;
					Gone++;
				}
			for (INT i = 0; i < Gone && INT(Clients.size()) < MAX_SWARM; i++)
				Connect(Clients[size_t(AddClient())], Now);
			printf("NetProbe: swarm: %i clients left, %i new ones connect\n", Gone, Gone);
		}
		if (Now >= NextLine)
		{
			NextLine += 1.0;
			printf("NetProbe: swarm %.0f s: %i joined, %i waiting, %i failed; actors %i to %i; %ld property updates, "
			       "%ld calls received; round trip up to %.0f ms\n",
			       Now - Start, Joined, Waiting, Failed, ActorsMin, ActorsMax, Updates, Calls, Rtt);
			fflush(stdout);
		}
		if (AllJoinedAt && !bSecondsOver && Now - AllJoinedAt >= GSwarmSeconds)
		{
			bSecondsOver = 1;
			for (FSwarmClient& C : Clients)
				if (UNetConnection* Connection = !C.bLeft ? C.Connection() : nullptr)
					C.UpdatesInRun = Connection->InPropertyUpdates;
		}
		if (bSecondsOver && !SwarmGoesOn(Now - AllJoinedAt - GSwarmSeconds))
			Result = Failed ? 1 : 0;
		else if (!AllJoinedAt && Now - Start > SwarmJoinTimeout + 10.0)
			Result = 2;
	}
	// The final table.
	printf("NetProbe: swarm client, address, relayed, joined after s, actors, property updates, calls, round trip "
	       "ms, moves, state, pawns, property updates in the run's seconds\n");
	for (const FSwarmClient& C : Clients)
	{
		UNetConnection* Connection = C.Connection();
		printf("NetProbe: swarm %i %s %i %.2f %i %i %i %.0f %i %s %i %i\n", C.Index, DottedHost(C.Address).c_str(),
		       C.bRelayed ? 1 : 0, C.bJoined ? C.JoinedAt - C.StartedAt : -1.0,
		       Connection ? Connection->ActorChannels.Num() : 0, Connection ? Connection->InPropertyUpdates : 0,
		       Connection ? Connection->InCalls : 0, Connection ? DOUBLE(Connection->AvgLag) * 1000.0 : 0.0, C.Moves,
		       C.bLeft ? "left" : C.bClosed ? "closed" : C.bFailed ? "failed" : C.bJoined ? "joined" : "waiting",
		       appPawnChannels(Connection), C.bLeft ? -1 : C.UpdatesInRun);
	}
	fflush(stdout);
	// The swarm's own drivers go before the engine's level.
	for (FSwarmClient& C : Clients)
	{
		if (C.Pending)
		{
			C.Pending->RemoveFromRoot();
			appNetDestroyObject(C.Pending);
			C.Pending = nullptr;
		}
		if (C.Driver && C.Index != 0 && !C.bLeft)
		{
			appCloseServerControlChannel(C.Driver);
			C.Driver->RemoveFromRoot();
			appNetDestroyObject(C.Driver);
		}
		C.Driver = nullptr;
	}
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
	if (ArgC < 3 ||
	    (strcmp(ArgV[1], "join") != 0 && strcmp(ArgV[1], "script") != 0 && strcmp(ArgV[1], "swarm") != 0) ||
	    (strcmp(ArgV[1], "swarm") == 0 && ArgC < 4))
	{
		fprintf(stderr, "usage: NetProbe join \"<address>[?options]\" [--call N] [--moves N FACTOR] [--flood-calls S] "
		                "[--flood-until FILE] [--linger S] [--talk N] [--send LINE]... "
		                "[--watch CLASS]... [--watch-field NAME]... [--watch-every S] "
		                "[-relay=RULES] [switches]\n"
		                "       NetProbe script \"<address>\" line... [-- switches]\n"
		                "       NetProbe swarm \"<address>\" N [--seconds S] [--moves R] [--still S] "
		                "[--still-until FILE S] [--relay-every K -relay=RULES] [--churn M AT] [switches]\n");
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
	const bool Swarm = strcmp(ArgV[1], "swarm") == 0;
	const bool Join = strcmp(ArgV[1], "join") == 0 || Swarm;
	std::string Words = Join ? ArgV[2] : "";
	std::vector<std::string> Lines;
	INT i = Swarm ? 4 : 3;
	const INT SwarmCount = Swarm ? atoi(ArgV[3]) : 0;
	// The first client of a swarm has its name too.
	if (Swarm)
		Words += "?Name=Swarm0";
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
		if (Swarm && strcmp(ArgV[i], "--seconds") == 0 && i + 1 < ArgC)
		{
			const double Seconds = atof(ArgV[++i]);
			GSwarmSeconds = Seconds > 0.0 && Seconds <= 3600.0 ? Seconds : GSwarmSeconds;
			continue;
		}
		if (!Swarm && Join && strcmp(ArgV[i], "--moves") == 0 && i + 2 < ArgC)
		{
			const INT Moves = atoi(ArgV[++i]);
			const double Factor = atof(ArgV[++i]);
			GTimedMoves = Moves < 0 ? 0 : Moves > 1000 ? 1000 : Moves;
			GMoveFactor = Factor >= 0.0 && Factor <= 100.0 ? FLOAT(Factor) : 1.f;
			continue;
		}
		if (Swarm && strcmp(ArgV[i], "--moves") == 0 && i + 1 < ArgC)
		{
			const double Rate = atof(ArgV[++i]);
			GSwarmMoveRate = Rate >= 0.0 && Rate <= 100.0 ? Rate : GSwarmMoveRate;
			continue;
		}
		if (Swarm && strcmp(ArgV[i], "--still") == 0 && i + 1 < ArgC)
		{
			const DOUBLE Still = atof(ArgV[++i]);
			GSwarmStill = Still >= 0.0 && Still <= 3600.0 ? Still : 0.0;
			continue;
		}
		if (Swarm && strcmp(ArgV[i], "--still-until") == 0 && i + 2 < ArgC)
		{
			GSwarmStillUntil = ArgV[++i];
			const DOUBLE Bound = atof(ArgV[++i]);
			GSwarmStillBound = Bound >= 0.0 && Bound <= 3600.0 ? Bound : 0.0;
			continue;
		}
		if (Swarm && strcmp(ArgV[i], "--relay-every") == 0 && i + 1 < ArgC)
		{
			const int Every = atoi(ArgV[++i]);
			GSwarmRelayEvery = Every >= 0 && Every <= MAX_SWARM ? Every : 0;
			continue;
		}
		if (Swarm && strcmp(ArgV[i], "--churn") == 0 && i + 2 < ArgC)
		{
			const int Churn = atoi(ArgV[++i]);
			const double At = atof(ArgV[++i]);
			GSwarmChurn = Churn >= 0 && Churn <= MAX_SWARM ? Churn : 0;
			GSwarmChurnAt = At >= 0.0 && At <= 3600.0 ? At : GSwarmChurnAt;
			continue;
		}
		if (Join && strcmp(ArgV[i], "--flood-calls") == 0 && i + 1 < ArgC)
		{
			const double Seconds = atof(ArgV[++i]);
			GFloodSeconds = Seconds > 0.0 && Seconds <= 60.0 ? Seconds : 0.0;
			continue;
		}
		if (Join && strcmp(ArgV[i], "--flood-until") == 0 && i + 1 < ArgC)
		{
			GFloodUntil = ArgV[++i];
			continue;
		}
		if (Join && strcmp(ArgV[i], "--send") == 0 && i + 1 < ArgC)
		{
			if (GAfterJoin.size() < MAX_AFTER_JOIN_LINES)
				GAfterJoin.push_back(ArgV[i + 1]);
			i++;
			continue;
		}
		if (Join && strcmp(ArgV[i], "--talk") == 0 && i + 1 < ArgC)
		{
			const int Count = atoi(ArgV[++i]);
			GTalk = Count > 0 && Count <= 100000 ? Count : 0;
			continue;
		}
		if (!Swarm && Join && (strcmp(ArgV[i], "--watch") == 0 || strcmp(ArgV[i], "--watch-field") == 0) &&
		    i + 1 < ArgC)
		{
			std::vector<std::string>& List = ArgV[i][7] ? GWatch.Fields : GWatch.Classes;
			if (List.size() < MAX_WATCH && ArgV[i + 1][0])
				List.push_back(ArgV[i + 1]);
			i++;
			continue;
		}
		if (!Swarm && Join && strcmp(ArgV[i], "--watch-every") == 0 && i + 1 < ArgC)
		{
			const double Seconds = atof(ArgV[++i]);
			GWatch.Every = Seconds >= 0.02 && Seconds <= 10.0 ? Seconds : GWatch.Every;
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
	if (!Relay.empty() && !Swarm)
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
			    Result = Swarm  ? RunSwarm(ArgV[2], SwarmCount, Relay)
			             : Join ? RunJoin()
			                    : RunScript(appFromAnsi(ArgV[2]), Texts);
		    }
		    appPreExit();
	    });
	GIsGuarded = 0;
	ReportRelay();
	appExit();
	GIsStarted = 0;
	return Guarded ? Guarded : Result;
}
