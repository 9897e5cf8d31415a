// The demo driver: recording a level's replication into a demo file and
// playing it back through an ordinary client connection, the demo clock,
// and the demo file's readers.
#include "ZrDemoRecDriver.h"
#include "Engine.h"

#include <cmath>

// Writes a level's replication to a demo file through a connection that stores packets instead of
// sending them, and plays such a file back by handing the stored packets to a client connection.
// The file is a header followed by records, each with a frame time, a frame number, a byte count
// and that many packet bytes. While recording, UpdateDemoTime opens a frame and LowLevelSend adds
// the packets sent in it. In playback, UpdateDemoTime advances the frame and takes the step from
// the file, and TickDispatch feeds the records due by then. Both directions share DemoArchive,
// DemoFrame and FrameDelta, so the clock must run before the packets of a tick.
IMPLEMENT_CLASS(UDemoRecDriver)
IMPLEMENT_CLASS(UDemoRecConnection)

/*-----------------------------------------------------------------------------
    The demo file.
-----------------------------------------------------------------------------*/

const BYTE GDemoSignature[DEMO_SIGNATURE_BYTES] = {'K', 'O', 'R', 'R', 'I', 'N', ' ', 'D', 'E',
                                                   'M', 'O', ' ', 'F', 'I', 'L', 'E', 0x1A};

// Writer and reader both take the sum from here, so a change to the signature bytes makes the
// reader refuse files written before it.
INT appDemoSignatureSum()
{
	INT Sum = 0;
	for (INT i = 0; i < DEMO_SIGNATURE_BYTES; i++)
		Sum += GDemoSignature[i];
	return Sum;
}

// The order and types of the fields are the file format: appReadDemoHeader reads them in this same
// sequence, so a change here needs the same change there.
void appWriteDemoHeader(FArchive& Ar, FDemoHeader& Header)
{
	guard(appWriteDemoHeader);
	// Serialize takes a writable pointer, so the constant table is copied first.
	BYTE Signature[DEMO_SIGNATURE_BYTES];
	appMemcpy(Signature, GDemoSignature, DEMO_SIGNATURE_BYTES);
	Ar.Serialize(Signature, DEMO_SIGNATURE_BYTES);
	INT Sum = appDemoSignatureSum();
	Ar << Sum;
	Ar << Header.Map << Header.GameClass << Header.GoalScore << Header.TimeLimit << Header.ClientRecording;
	Ar << Header.ServerName << Header.TimeStamp;
	INT Count = Header.Packages.Num();
	Ar << Count;
	for (INT i = 0; i < Count; i++)
	{
		FDemoPackage& P = Header.Packages(i);
		Ar << P.Name << P.Guid.A << P.Guid.B << P.Guid.C << P.Guid.D << P.Generation;
	}
	unguard;
}

namespace
{
// A header string: read within the file, refused when it is too long.
UBOOL ReadHeaderString(FArchive& Ar, FString& Out)
{
	Ar << Out;
	return !Ar.IsError() && Out.Len() < MAX_DEMO_HEADER_STRING;
}
} // namespace

// Returns 1 with the archive standing at the first record. On 0, Error holds the reason and Header
// may be partly filled, so callers must not use it.
UBOOL appReadDemoHeader(FArchive& Ar, FDemoHeader& Header, FString& Error)
{
	guard(appReadDemoHeader);
	const TCHAR* Incompatible = TEXT("Incompatible Demo file (probably an earlier version)");
	const TCHAR* Damaged = TEXT("Damaged demo file header");
	Header = FDemoHeader();
	// The signature bytes are skipped, not compared; the sum stored after them decides whether the
	// file is accepted.
	Ar.Seek(DEMO_SIGNATURE_BYTES);
	INT Sum = 0;
	Ar << Sum;
	if (Ar.IsError() || Sum != appDemoSignatureSum())
	{
		Error = Incompatible;
		return 0;
	}
	if (!ReadHeaderString(Ar, Header.Map) || !ReadHeaderString(Ar, Header.GameClass))
	{
		Error = Damaged;
		return 0;
	}
	Ar << Header.GoalScore << Header.TimeLimit << Header.ClientRecording;
	if (!ReadHeaderString(Ar, Header.ServerName) || !ReadHeaderString(Ar, Header.TimeStamp))
	{
		Error = Damaged;
		return 0;
	}
	INT Count = 0;
	Ar << Count;
	// Each package takes at least 21 bytes: a count above what is left is
	// damage, whatever the file claims.
	const SQWORD Left = Ar.BytesLeft();
	// The 21 bytes are at least 1 for the name, 16 for the four Guid parts and 4 for the
	// generation, so 10 packages need 210 bytes left. The product is taken in 64 bits so that it
	// can't overflow, and a negative Left skips this test.
	if (Ar.IsError() || Count < 0 || Count > MAX_DEMO_PACKAGES || (Left >= 0 && SQWORD(Count) * 21 > Left))
	{
		Error = Damaged;
		return 0;
	}
	for (INT i = 0; i < Count; i++)
	{
		FDemoPackage P;
		if (!ReadHeaderString(Ar, P.Name))
		{
			Error = Damaged;
			return 0;
		}
		Ar << P.Guid.A << P.Guid.B << P.Guid.C << P.Guid.D << P.Generation;
		if (Ar.IsError())
		{
			Error = Damaged;
			return 0;
		}
		Header.Packages.AddItem(P);
	}
	return 1;
	unguard;
}

// DEMOREAD_End comes only at a record boundary; a record cut off in its head or its packet is
// DEMOREAD_Damaged. Packet is emptied first, so a record with a count of 0 returns DEMOREAD_Record
// with an empty packet. Head keeps the values read even when they are refused, and TickDispatch
// uses them to decide when to report the damage.
EDemoRead appReadDemoRecord(FArchive& Ar, FDemoRecordHead& Head, TArray<BYTE>& Packet, FString* Why)
{
	guard(appReadDemoRecord);
	Packet.Empty();
	if (Ar.AtEnd())
		return DEMOREAD_End;
	Ar << Head.FrameTime << Head.Frame << Head.Count;
	auto Damage = [&](const TCHAR* Text)
	{
		if (Why)
			*Why = Text;
		return DEMOREAD_Damaged;
	};
	if (Ar.IsError())
		return Damage(TEXT("Demo record cut short"));
	// UpdateDemoTime applies the same limits when it looks ahead at a frame time; keep the two
	// tests alike.
	if (!std::isfinite(Head.FrameTime) || Head.FrameTime < 0.f || Head.FrameTime > 3600.f)
		return Damage(TEXT("Demo record with a bad frame time"));
	if (Head.Frame < 0)
		return Damage(TEXT("Demo record with a bad frame number"));
	if (Head.Count < 0 || Head.Count > MAX_DEMO_PACKET)
		return Damage(TEXT("Demo record with a bad byte count"));
	// The count is held against the rest of the file before Packet grows, so a false count
	// allocates nothing.
	const SQWORD Left = Ar.BytesLeft();
	if (Left >= 0 && Head.Count > Left)
		return Damage(TEXT("Failed to read demo file packet"));
	if (Head.Count)
	{
		Packet.Add(Head.Count);
		Ar.Serialize(Packet.GetData(), Head.Count);
		if (Ar.IsError())
			return Damage(TEXT("Failed to read demo file packet"));
	}
	return DEMOREAD_Record;
	unguard;
}

// Accepts a bare file name only: "match1" becomes "../Demos/match1.demox", while "a/b", "c:x" and
// ".." are refused. A refused name leaves OutPath as it was.
UBOOL appDemoFilePath(const TCHAR* Name, FString& OutPath)
{
	guard(appDemoFilePath);
	if (!Name || !*Name || appStrlen(Name) > 128 || Name[0] == '.')
		return 0;
	for (const TCHAR* C = Name; *C; C++)
		if (*C == '/' || *C == '\\' || *C == ':' || *C < 32 || *C == 127)
			return 0;
	OutPath = FString::Printf(TEXT("../Demos/%s.demox"), Name);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    UDemoRecConnection.
-----------------------------------------------------------------------------*/

void UDemoRecConnection::InitDemo(UNetDriver* InDriver, const FURL& InURL)
{
	guard(UDemoRecConnection::InitDemo);
	InitBase(InDriver, InURL);
	// A file has no peer that could acknowledge a packet.
	bNoAcks = 1;
	// Counted in bytes: FlushNet sizes the playback writer as 512 * 8 = 4096 bits.
	MaxPacket = 512;
	NetSpeed = 1000000;
	unguard;
}

// Appends one record with the 12-byte head that appReadDemoRecord expects, then the packet. It
// carries the time and number of the frame that UpdateDemoTime opened last, so several packets of
// one frame share both. Without an open recording the packet is dropped silently.
void UDemoRecConnection::LowLevelSend(void* Data, INT Count)
{
	guard(UDemoRecConnection::LowLevelSend);
	UDemoRecDriver* Demo = GetDriver();
	if (!Demo || !Demo->IsRecording() || !Demo->DemoArchive || Count < 0)
		return;
	FArchive& Ar = *Demo->DemoArchive;
	Ar << Demo->FrameDelta << Demo->DemoFrame << Count;
	Ar.Serialize(Data, Count);
	unguard;
}

void UDemoRecConnection::FlushNet()
{
	guard(UDemoRecConnection::FlushNet);
	// The fresh writer in playback starts again at bit 0. If the old one were kept, it would fill
	// up at its 4096 bits and each later write would only set its error flag.
	UDemoRecDriver* Demo = GetDriver();
	if (Demo && Demo->IsRecording())
		UNetConnection::FlushNet();
	else
	{
		// Playback: nothing the client would say goes anywhere.
		Out = FBitWriter(MaxPacket * 8);
	}
	unguard;
}

void UDemoRecConnection::HandleClientPlayer(APlayerController* Controller)
{
	guard(UDemoRecConnection::HandleClientPlayer);
	// The actor channel treats every actor of a demo connection as owned
	// by its player (the driver is a demo driver), which is the flag's
	// whole use.
	UNetConnection::HandleClientPlayer(Controller);
	unguard;
}

/*-----------------------------------------------------------------------------
    UDemoRecDriver: set-up.
-----------------------------------------------------------------------------*/

UDemoRecDriver::UDemoRecDriver()
{
	// The demo connection never times out: its packets come when the
	// file says so, and a paused demo is not a lost peer.
	ConnectionTimeout = 1e9f;
	InitialConnectTimeout = 1e9f;
	if (GConfig)
		GConfig->GetString(TEXT("Engine.DemoRecDriver"), TEXT("DemoSpectatorClass"), DemoSpectatorClass);
}

void UDemoRecDriver::Destroy()
{
	guard(UDemoRecDriver::Destroy);
	// The file is closed before the base class tears down. LowLevelSend tests DemoArchive, so a
	// packet flushed after this point is dropped instead of going to a deleted archive.
	LowLevelDestroy();
	UNetDriver::Destroy();
	unguard;
}

void UDemoRecDriver::LowLevelDestroy()
{
	guard(UDemoRecDriver::LowLevelDestroy);
	if (DemoArchive)
	{
		GLog->Log(TEXT("Closing down demo driver."));
		delete DemoArchive;
		// Cleared so that a second call does nothing and the tests of DemoArchive elsewhere see
		// that the file is closed.
		DemoArchive = nullptr;
	}
	unguard;
}

UBOOL UDemoRecDriver::InitBase(UBOOL /*bConnect*/, FNetworkNotify* /*InNotify*/, FURL& URL, FString& /*Error*/)
{
	// The path of the demo file travels in the map field of the URL.
	DemoPath = URL.Map;
	Time = 0.0;
	bDemoEnded = 0;
	DemoFrame = 0;
	return 1;
}

// For callers that can't go on without a level, as it asserts. Code that can do without one asks
// Notify directly and tests for null.
ULevel* UDemoRecDriver::GetLevel()
{
	guard(UDemoRecDriver::GetLevel);
	ULevel* Level = Notify ? Notify->NotifyGetLevel() : nullptr;
	check(Level && "Notify->NotifyGetLevel()");
	return Level;
	unguard;
}

UBOOL UDemoRecDriver::InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error)
{
	guard(UDemoRecDriver::InitListen);
	if (!UNetDriver::InitListen(InNotify, ListenURL, Error) || !InitBase(0, InNotify, ListenURL, Error))
		return 0;
	ULevel* Level = InNotify ? InNotify->NotifyGetLevel() : nullptr;
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info)
	{
		Error = TEXT("No LevelInfo!!");
		return 0;
	}
	UDemoRecConnection* Connection = ConstructObject<UDemoRecConnection>(UDemoRecConnection::StaticClass());
	Connection->InitDemo(this, ListenURL);
	Connection->State = USOCK_Open;
	Connection->InitOut();

	DemoArchive = GFileManager->CreateFileWriter(*DemoPath);
	ClientConnections.AddItem(Connection);
	if (!DemoArchive)
	{
		Error = FString::Printf(TEXT("Couldn't open demo file %s for writing"), *DemoPath);
		return 0;
	}

	// The package list: a client's from its server, a server's its own.
	const UBOOL bClient = Info->NetMode == NM_Client;
	// Null on a server. The list built below must be complete before the header is filled, as
	// Head.Packages is copied from MasterMap.
	UNetConnection* ServerLink = Level->NetDriver ? Level->NetDriver->ServerConnection : nullptr;
	UGameEngine* GameEngine = Cast<UGameEngine>(Level->Engine);
	if (bClient && ServerLink && ServerLink->PackageMap)
		MasterMap->CopyLinkers(ServerLink->PackageMap);
	else if (!bClient && GameEngine)
		GameEngine->BuildServerMasterMap(this, Level);
	else if (Level->NetDriver && Level->NetDriver->MasterMap)
		MasterMap->CopyLinkers(Level->NetDriver->MasterMap);

	FDemoHeader Head;
	Head.Map = Level->URL.Map;
	// The first one in the actor list is used. Without one the goal score and time limit are 0,
	// and the game class is known only if Info->Game is set.
	AGameReplicationInfo* GRI = nullptr;
	for (INT i = 0; i < Level->Actors.Num() && !GRI; i++)
		GRI = Cast<AGameReplicationInfo>(Level->Actors(i));
	if (Info->Game)
		Head.GameClass = Info->Game->GetClass()->GetPathName();
	else if (GRI)
		Head.GameClass = GRI->GameClass;
	Head.GoalScore = GRI ? GRI->GoalScore : 0;
	Head.TimeLimit = GRI ? GRI->TimeLimit : 0;
	Head.ClientRecording = bClient ? 1 : 0;
	if (Info->NetMode == NM_DedicatedServer)
		Head.ServerName = GRI ? (GRI->ShortName.Len() ? GRI->ShortName : GRI->ServerName) : FString();
	else
		Head.ServerName = Level->URL.GetOption(TEXT("Name="), TEXT(""));
	Head.TimeStamp = appTimestamp();
	for (INT i = 0; i < MasterMap->List.Num(); i++)
	{
		const FPackageInfo& P = MasterMap->List(i);
		FDemoPackage D;
		D.Name = P.Package ? P.Package->GetName() : TEXT("");
		D.Guid = P.Guid;
		D.Generation = P.RemoteGeneration;
		Head.Packages.AddItem(D);
	}
	// The header must be in the file before the control channel and the welcome below, since any
	// packet they send is written straight behind it as a record.
	appWriteDemoHeader(*DemoArchive, Head);

	Connection->CreateChannel(CHTYPE_Control, 1, 0);
	const TCHAR* Kind = bClient                          ? TEXT("NETCLIENTDEMO")
	                    : Info->NetMode == NM_Standalone ? TEXT("CLIENTDEMO")
	                                                     : TEXT("SERVERDEMO");
	// This matches the pace of UpdateDemoTime, which records every tick on a dedicated server and
	// is held to NetServerMaxTickRate elsewhere.
	const FLOAT Rate = Info->NetMode == NM_DedicatedServer && Level->Engine ? Level->Engine->GetMaxTickRate()
	                                                                        : FLOAT(NetServerMaxTickRate);
	// Rounds to the nearest whole rate: 29.97 + 0.5 = 30.47, which gives TICKRATE=30.
	const FString Welcome = FString::Printf(TEXT("%s TICKRATE=%d"), Kind, appFloor(Rate + 0.5f));
	Level->WelcomePlayer(Connection, *Welcome);

	if (bClient)
	{
		if (ServerLink && ServerLink->Actor)
			appSendActorEvent(ServerLink->Actor, ENGINE_StartClientDemoRec, nullptr, 0);
	}
	else
		SpawnDemoRecSpectator(Connection);
	LastRecordTime = appSeconds();
	return 1;
	unguard;
}

UBOOL UDemoRecDriver::InitConnect(FNetworkNotify* InNotify, FURL& ConnectURL, FString& Error)
{
	guard(UDemoRecDriver::InitConnect);
	if (!UNetDriver::InitConnect(InNotify, ConnectURL, Error) || !InitBase(1, InNotify, ConnectURL, Error))
		return 0;
	UDemoRecConnection* Connection = ConstructObject<UDemoRecConnection>(UDemoRecConnection::StaticClass());
	Connection->InitDemo(this, ConnectURL);
	// Playback starts as pending. In that state TickDispatch feeds one record per call and
	// UpdateDemoTime neither waits nor changes the step.
	Connection->State = USOCK_Pending;
	ServerConnection = Connection;

	DemoArchive = GFileManager->CreateFileReader(*DemoPath);
	if (!DemoArchive)
	{
		Error = FString::Printf(TEXT("Couldn't open demo file %s for reading"), *DemoPath);
		return 0;
	}
	if (!appReadDemoHeader(*DemoArchive, Header, Error))
	{
		delete DemoArchive;
		DemoArchive = nullptr;
		return 0;
	}
	// Kept whole, with its options, so that EndPlayback can start a looped demo again in the same
	// way.
	PlaybackURL = ConnectURL;
	bTimeDemo = ConnectURL.HasOption(TEXT("timedemo"));
	bLoopDemo = ConnectURL.HasOption(TEXT("loop"));
	LastFrameRealTime = appSeconds();
	return 1;
	unguard;
}

void UDemoRecDriver::SpawnDemoRecSpectator(UNetConnection* /*Connection*/)
{
	guard(UDemoRecDriver::SpawnDemoRecSpectator);
	// Without a configured spectator the recording goes on without one: a
	// class name from the ini must not end a server.
	if (!DemoSpectatorClass.Len())
		return;
	UClass* Class =
	    StaticLoadClass(AActor::StaticClass(), nullptr, *DemoSpectatorClass, nullptr, LF_NoWarning | LF_Quiet, nullptr);
	ULevel* Level = GetLevel();
	AActor* Spawned = Class ? Level->SpawnActor(Class) : nullptr;
	// The configured class only has to be an actor, so the result may not be a player controller;
	// such an actor is destroyed again below.
	APlayerController* Spectator = Spawned ? Spawned->GetAPlayerController() : nullptr;
	if (!Spectator)
	{
		GLog->Logf(NAME_Warning, TEXT("Demo spectator %s could not be spawned"), *DemoSpectatorClass);
		if (Spawned)
			Level->DestroyActor(Spawned);
		return;
	}
	// Takes the first player start in the actor list. Without one the spectator stays where it was
	// spawned.
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (APlayerStart* Start = Cast<APlayerStart>(Level->Actors(i)))
		{
			Spectator->Location = Start->Location;
			Spectator->Rotation = Start->Rotation;
			break;
		}
	unguard;
}

/*-----------------------------------------------------------------------------
    The demo clock and playback.
-----------------------------------------------------------------------------*/

UBOOL UDemoRecDriver::UpdateDemoTime(FLOAT* DeltaTime, FLOAT TimeDilation)
{
	// Returns 1 only when a frame to record was opened. Playback returns 0 and hands its result
	// back through DeltaTime.
	guard(UDemoRecDriver::UpdateDemoTime);
	bFrameLate = 0;
	const DOUBLE Now = GNetSeconds();
	if (IsRecording())
	{
		// Ticks that are skipped still add their time. With a limit of 20 per second and ticks of
		// 0.02 s, the ticks at 0.02 and 0.04 are skipped and the one at 0.06 records a FrameDelta
		// of 0.06, so the demo keeps the full time.
		PendingDelta += *DeltaTime;
		ULevel* Level = Notify ? Notify->NotifyGetLevel() : nullptr;
		ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
		const UBOOL bDedicated = Info && Info->NetMode == NM_DedicatedServer;
		if (!bDedicated && NetServerMaxTickRate > 0 && FLOAT(Now - LastRecordTime) < 1.f / FLOAT(NetServerMaxTickRate))
			return 0;
		DemoFrame++;
		FrameDelta = PendingDelta;
		PendingDelta = 0.f;
		LastRecordTime = Now;
		if (DemoArchive)
		{
			// An empty record opens every frame, even one without packets. Playback needs it for
			// the frame time, and TickDispatch relies on frame numbers that rise by no more than
			// one.
			INT Zero = 0;
			*DemoArchive << FrameDelta << DemoFrame << Zero;
		}
		return 1;
	}

	// After a long stall at most one second is caught up, and a clock that stepped back is
	// levelled below, so the due time is never based on a moment in the future.
	if (LastFrameRealTime < Now - 1.0)
		LastFrameRealTime = Now - 1.0;
	if (LastFrameRealTime > Now)
		LastFrameRealTime = Now;
	DemoFrame++;
	ULevel* Level = Notify ? Notify->NotifyGetLevel() : nullptr;
	if (Level && Level->GetLevelInfo() && Level->bPrecached && PlaybackStartFrame == 0)
	{
		// DemoFrame was raised just above, so the mark isn't 0, the value that stands for not
		// started, and it is set only once.
		PlaybackStartFrame = DemoFrame;
		PlaybackStartTime = Now;
	}
	UNetConnection* Connection = ServerConnection;
	if (Connection && Connection->State == USOCK_Open && DemoArchive && !DemoArchive->AtEnd() &&
	    !DemoArchive->IsError())
	{
		FLOAT FrameTime = 0.f;
		INT Frame = 0;
		// Looks ahead at the next record and goes back, because TickDispatch has to read the same
		// record from its start.
		const INT Pos = DemoArchive->Tell();
		*DemoArchive << FrameTime << Frame;
		DemoArchive->Seek(Pos);
		// A damaged time is left for the feeding to report; the clock
		// keeps the tick's own step.
		if (!DemoArchive->IsError() && std::isfinite(FrameTime) && FrameTime >= 0.f && FrameTime <= 3600.f)
		{
			if (!bTimeDemo)
			{
				// With a frame time of 0.055 and a dilation of 1, the frame is due 0.055 / 1.1 =
				// 0.05 s after the last one. A time demo skips the wait but still takes the step
				// from the file.
				const FLOAT Divisor = TimeDilation * 1.1f;
				const DOUBLE Due = LastFrameRealTime + (Divisor > 0.f ? FrameTime / Divisor : 0.f);
				if (GNetSeconds() > Due)
					bFrameLate = 1;
				else
				{
					// The wait is bounded by the frame time (at most a
					// second after the clamp above) whatever the file says.
					const DOUBLE RealLimit = appSeconds() + 1.1;
					while (GNetSeconds() < Due && appSeconds() < RealLimit)
						;
				}
			}
			*DeltaTime = FrameTime;
		}
	}
	FrameDelta = *DeltaTime;
	LastFrameRealTime = GNetSeconds();
	return 0;
	unguard;
}

// Feeds every record up to DemoFrame and puts the first later one back. With DemoFrame at 7 and
// records for frames 7, 7 and 8, both of frame 7 are used and that of frame 8 waits for the next
// tick.
void UDemoRecDriver::TickDispatch(FLOAT DeltaTime)
{
	guard(UDemoRecDriver::TickDispatch);
	UNetDriver::TickDispatch(DeltaTime);
	UNetConnection* Connection = ServerConnection;
	if (!Connection || (Connection->State != USOCK_Pending && Connection->State != USOCK_Open))
		return;
	TArray<BYTE> Packet;
	// Every record holds at least 12 bytes: the loop ends with the file.
	for (;;)
	{
		if (!DemoArchive || DemoArchive->AtEnd() || DemoArchive->IsError())
		{
			EndPlayback(nullptr);
			return;
		}
		const INT Pos = DemoArchive->Tell();
		FDemoRecordHead Head;
		FString Why;
		const EDemoRead Read = appReadDemoRecord(*DemoArchive, Head, Packet, &Why);
		if (Read == DEMOREAD_End)
		{
			EndPlayback(nullptr);
			return;
		}
		// A recording opens each frame with a record, so after frame 7 only 7 or 8 can follow; 9
		// gives a difference of 2 and ends the demo. The fields of Head count only if the archive
		// reported no error.
		const UBOOL bFrameJump = !DemoArchive->IsError() && Head.Frame >= 0 && Head.Frame - LastRecordFrame > 1;
		if (Read == DEMOREAD_Damaged || bFrameJump)
		{
			// A record of a later frame is pushed back before its packet is
			// looked at; damage ends the demo as its end would.
			if (!bFrameJump && Head.Frame > DemoFrame && Head.Count >= 0 && !DemoArchive->IsError())
			{
				DemoArchive->Seek(Pos);
				return;
			}
			GLog->Logf(NAME_DevNet, TEXT("Failed to read demo file packet"));
			EndPlayback(bFrameJump ? TEXT("Demo record with a bad frame number") : *Why);
			return;
		}
		if (Head.Frame > DemoFrame)
		{
			DemoArchive->Seek(Pos);
			return;
		}
		LastRecordFrame = Head.Frame;
		if (Packet.Num())
			Connection->ReceivedRawPacket(Packet.GetData(), Packet.Num());
		// The packet may have closed the connection (a damaged packet).
		if (ServerConnection != Connection || Connection->State == USOCK_Closed)
		{
			// Reported only if this connection is still the driver's and the demo hasn't already
			// ended while the packet was handled.
			if (ServerConnection == Connection && !bDemoEnded)
				EndPlayback(TEXT("Damaged demo packet"));
			return;
		}
		if (Connection->State == USOCK_Pending)
		{
			// While pending, the clock follows the file instead of the ticks, so that frames run
			// on from the last record fed once the connection opens.
			DemoFrame = Head.Frame;
			return;
		}
	}
	unguard;
}

// Why is null at the normal end of the file and names the damage otherwise. Without a connection
// nothing happens.
void UDemoRecDriver::EndPlayback(const TCHAR* Why)
{
	guard(UDemoRecDriver::EndPlayback);
	UNetConnection* Connection = ServerConnection;
	if (!Connection)
		return;
	// With the state closed, later calls of TickDispatch return before they reach the file.
	Connection->State = USOCK_Closed;
	bDemoEnded = 1;
	if (Why)
		ReadError = Why;
	// A demo that ends before its level finished precaching never marked
	// its start: it played no measured frames.
	const FLOAT Seconds = PlaybackStartFrame ? FLOAT(GNetSeconds() - PlaybackStartTime) : 0.f;
	// A start at frame 31 and an end at frame 631 give 600 frames; over 20 seconds a time demo
	// reports 30 fps.
	const INT Frames = PlaybackStartFrame ? DemoFrame - PlaybackStartFrame : 0;
	if (bTimeDemo)
	{
		const FLOAT FPS = Seconds > 0.f ? Frames / Seconds : 0.f;
		EndMessage = FString::Printf(TEXT("Demo %s ended: %d frames in %lf seconds (%.3f fps)"), *DemoPath, Frames,
		                             DOUBLE(Seconds), DOUBLE(FPS));
		GLog->Log(*EndMessage);
		if (ParseParam(appCmdLine(), TEXT("EXITAFTERDEMO")))
		{
			WriteTimeDemoResults(FPS);
			GIsRequestingExit = 1;
		}
	}
	else
		EndMessage =
		    FString::Printf(TEXT("Demo %s ended: %d frames in %f seconds"), *DemoPath, Frames, DOUBLE(Seconds));
	if (Why)
		GLog->Logf(NAME_Warning, TEXT("Demo %s ended early: %s"), *DemoPath, Why);
	if (Connection->Actor)
	{
		APlayerControllerEvents::ClientMessage_Parms Parms{EndMessage, NAME_None};
		appSendActorEvent(Connection->Actor, ENGINE_ClientMessage, &Parms, 0);
	}
	if (bLoopDemo)
	{
		ULevel* Level = Notify ? Notify->NotifyGetLevel() : nullptr;
		if (Level)
		{
			// Exec declines commands once bDemoEnded is set. Otherwise this driver would answer
			// its own DEMOPLAY by saying that playback is still active.
			const FString Again = FString::Printf(TEXT("DEMOPLAY %s"), *PlaybackURL.String());
			bDemoEnded = 1;
			Level->Exec(*Again, *GLog);
		}
	}
	unguard;
}

void UDemoRecDriver::WriteTimeDemoResults(FLOAT FPS)
{
	guard(UDemoRecDriver::WriteTimeDemoResults);
	const INT R = appRand();
	const FString Line = FString::Printf(TEXT("%f fps         rand[%i]\r\n"), DOUBLE(FPS), R);
	// Must come before the writes, since its constructor makes the folders. The one object also
	// gives the result file and the copied log the same time stamp.
	const FBenchmarkFiles Files;
	FBenchmarkFiles::AppendTo(TEXT("benchmark.log"), Line);
	appSaveStringToFile(Files.Header + Line, *Files.Stamped(TEXT("Results"), TEXT("avgfps"), TEXT("log")));
	FBenchmarkFiles::WriteDummy(FPS);
	Files.CopyLog();
	unguard;
}

// Returns 1 for a command it has handled. While a demo is active it claims DEMOREC and DEMOPLAY as
// well, and only reports the running demo.
UBOOL UDemoRecDriver::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UDemoRecDriver::Exec);
	if (bDemoEnded)
		return 0;
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("DEMOREC")) || ParseCommand(&Str, TEXT("DEMOPLAY")))
	{
		if (ServerConnection)
			Ar.Logf(TEXT("Demo playback currently active: %s"), *DemoPath);
		else
			Ar.Logf(TEXT("Demo recording currently active: %s"), *DemoPath);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("STOPDEMO")))
	{
		// Cleared first, so that a stopped demo isn't started again by the loop option.
		bLoopDemo = 0;
		Ar.Logf(TEXT("Demo %s stopped at frame %d"), *DemoPath, DemoFrame);
		if (ServerConnection)
			ServerConnection->State = USOCK_Closed;
		else
		{
			// The level's pointer is cleared before the driver is destroyed, and only if it points
			// to this driver. No member may be used after appNetDestroyObject, which is why the
			// message is logged earlier.
			ULevel* Level = Notify ? Notify->NotifyGetLevel() : nullptr;
			if (Level && Level->DemoRecDriver == this)
				Level->DemoRecDriver = nullptr;
			appNetDestroyObject(this);
		}
		return 1;
	}
	return 0;
	unguard;
}
