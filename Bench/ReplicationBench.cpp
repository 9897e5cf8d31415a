// Replication on the in-memory test transport with the box room and the
// generated Engine.q and TestGame loaded:
//   bits per update: one moving non-pawn actor (RemoteRole 1, only Location
//     changing) replicated by its actor channel, reported as bunch bits and
//     datagram bits (packet number, terminator and padding added) beside
//     the floor: an unreliable bunch header of 25 bits, the field's index
//     below the class's index limit and the packed vector;
//   the server pass: 32 connections and 1,000 relevant actors, 0, 10 or
//     100 % of them moved each pass, per connection, beside a plain loop
//     comparing the same property blocks with what each channel last sent;
//   the client receiving one update of a moving replicated actor (Location
//     and Counter, bunch to PostNetReceive), beside a loop reading the same
//     bits with a bit reader;
//   a replicated call's round trip: the server's ClientPing to the client,
//     whose ServerPing comes back and runs on the server.
// The server's actors and the client's copies live side by side in the one
// level, which switches its net mode and driver for each side.
#include "EngineBenchSupport.h"
#include "NetTestKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#ifdef ZR_GAME_DIR
namespace
{
using namespace ZrNetTest;

// The box room with a server connection and a client connection joined by
// one wire, both with the packages mapped. Made once per process.
class FRepBenchWorld
{
public:
	FTestClock Clock;
	FTestPair* Pair = nullptr;
	ULevel* Level = nullptr;
	UObject* Game = nullptr;
	UNetConnection* Client = nullptr;
	UNetConnection* Server = nullptr;
	APlayerController* PC = nullptr; // the server's controller of the client
	bool bReady = false;
	const char* Failure = "the game packages did not load";

	FRepBenchWorld()
	{
		// Both sides live here: exports marked for either one load.
		GIsClient = GIsServer = 1;
		if (!ZrBench::LoadInstalledGamePackages())
			return;
		Failure = "the box room did not load";
		EnsureNetObjects();
		Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		UObject* Pkg = UObject::LoadPackage(nullptr, TEXT("BoxRoom"), 0);
		if (!Pkg)
			return;
		Failure = "the box room has no level";
		Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
		if (!Level)
			return;
		Level->AddToRoot();
		Pair = new FTestPair();
		Client = Pair->ClientSide;
		Server = Pair->ServerSide;
		Pair->ClientDriver->Notify = Level;
		Pair->ServerDriver->Notify = Level;
		Pair->ServerDriver->RelevantTimeout = 5.f;
		MapPackages(Client);
		MapPackages(Server);
		Level->GetLevelInfo()->bPlayBegun = 1;
		Level->GetLevelInfo()->RemoteRole = ROLE_None;
		AsServer();
		Failure = "no TestPlayerController was spawned";
		PC = Cast<APlayerController>(Level->SpawnActor(Class(TEXT("TestPlayerController"))));
		if (!PC)
			return;
		PC->RemoteRole = ROLE_None;
		PC->Player = Server;
		Server->Actor = PC;
		Pair->ServerDriver->Time = 100.0;
		bReady = true;
	}
	void MapPackages(UNetConnection* C)
	{
		UObject::BeginLoad();
		C->PackageMap->AddLinker(Level->GetLinker());
		for (const TCHAR* Name : {TEXT("Engine"), TEXT("TestGame")})
			C->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, Name, LF_NoWarning, nullptr, nullptr));
		UObject::EndLoad();
		C->PackageMap->Compute();
	}
	void AsClient()
	{
		Level->NetDriver = Pair->ClientDriver;
		Level->GetLevelInfo()->NetMode = NM_Client;
	}
	void AsServer()
	{
		Level->NetDriver = Pair->ServerDriver;
		Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
	}
	UClass* Class(const TCHAR* Name) { return FindObject<UClass>(Game, Name); }
	AActor* Spawn(const TCHAR* ClassName, FVector Where)
	{
		return Level->SpawnActor(Class(ClassName), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1);
	}
};

FRepBenchWorld* ReplicationWorld()
{
	static FRepBenchWorld* W = new FRepBenchWorld();
	if (!W->bReady)
		fprintf(stderr, "ReplicationBench: %s\n", W->Failure);
	return W->bReady ? W : nullptr;
}

// A deterministic walk of small steps inside +-1000 (no C library rand).
struct FWalk
{
	DWORD Seed = 12345u;
	FLOAT Next()
	{
		Seed = Seed * 1664525u + 1013904223u;
		return FLOAT(INT(Seed >> 16) % 2001 - 1000);
	}
};

/*-----------------------------------------------------------------------------
    Bits per update.
-----------------------------------------------------------------------------*/

void BM_RepBitsPerUpdate(benchmark::State& State)
{
	FRepBenchWorld* W = ReplicationWorld();
	if (!W)
	{
		State.SkipWithError("the box room or the packages did not load");
		return;
	}
	ZrBench::FSilentLog Silent;
	W->AsServer();
	AActor* A = W->Spawn(TEXT("TestActor"), FVector(0, 0, 0));
	A->RemoteRole = ROLE_DumbProxy;
	A->bSendMovement = 1;
	UActorChannel* Ch = Cast<UActorChannel>(W->Server->CreateChannel(CHTYPE_Actor, 1));
	Ch->SetChannelActor(A);
	Ch->ReplicateActor(); // the opening bunch
	W->Server->FlushNet();
	FTestWire& Wire = W->Pair->Wire;
	Wire.Queue.clear();
	Wire.bRecordSent = 1;
	Wire.Sent.clear();

	UProperty* LocationProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	FClassNetCache* Cache = W->Server->PackageMap->GetClassNetCache(A->GetClass());
	const INT IndexBits = INT(std::ceil(std::log2(DOUBLE(Cache->GetMaxIndex()))));
	INT HeaderBits = 0; // the packet number's
	for (DWORD M = 1; M < DWORD(MAX_PACKET_NUMBER); M <<= 1)
		HeaderBits++;
	FWalk Walk;
	DOUBLE BunchBits = 0, DatagramBits = 0, FloorBits = 0;
	INT Updates = 0;
	for (auto _ : State)
	{
		A->Location = FVector(Walk.Next(), Walk.Next(), Walk.Next() * 0.1f);
		Ch->bChannelDirty = 1;
		W->Pair->ServerDriver->Time += 0.1;
		const INT Before = W->Server->Out.GetNumBits();
		Ch->ReplicateActor();
		const INT After = W->Server->Out.GetNumBits();
		W->Server->FlushNet();
		State.PauseTiming();
		// Bits of the bunch: what the packet grew by, less the packet
		// number the first bunch of a packet brings.
		BunchBits += After - (Before ? Before : HeaderBits);
		if (!Wire.Sent.empty())
			DatagramBits += 8.0 * DOUBLE(Wire.Sent.back().Data.size());
		FBitWriter Packed(256);
		FVector L = A->Location;
		LocationProp->NetSerializeItem(Packed, W->Server->PackageMap, &L);
		FloorBits += 25 + IndexBits + Packed.GetNumBits();
		Updates++;
		Wire.Sent.clear();
		Wire.Queue.clear();
		State.ResumeTiming();
	}
	Ch->Close();
	W->Server->FlushNet();
	Wire.Queue.clear();
	Wire.bRecordSent = 0;
	W->Level->DestroyActor(A);
	const DOUBLE N = Updates ? Updates : 1;
	State.counters["bunch_bits"] = BunchBits / N;
	State.counters["datagram_bits"] = DatagramBits / N;
	State.counters["floor_bits"] = FloorBits / N;
	State.counters["datagram_ratio"] = FloorBits > 0 ? DatagramBits / FloorBits : 0;
}
BENCHMARK(BM_RepBitsPerUpdate)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    The server pass.
-----------------------------------------------------------------------------*/

constexpr INT PASS_CONNECTIONS = 32;
constexpr INT PASS_ACTORS = 1000;

// 31 more clients (made once) beside the world's, 1,000 relevant actors.
struct FPassSetup
{
	std::vector<UNetConnection*> Connections;
	std::vector<AActor*> Actors;
	bool bReady = false;

	explicit FPassSetup(FRepBenchWorld* W)
	{
		W->AsServer();
		Connections.push_back(W->Server);
		for (INT i = 1; i < PASS_CONNECTIONS; i++)
		{
			UTestNetDriver* Driver = nullptr;
			UTestNetConnection* ClientSide = nullptr;
			UNetConnection* C = W->Pair->AddClient(Driver, ClientSide);
			W->MapPackages(C);
			APlayerController* PC = Cast<APlayerController>(W->Level->SpawnActor(W->PC->GetClass()));
			if (!PC)
				return;
			PC->RemoteRole = ROLE_None;
			PC->Player = C;
			C->Actor = PC;
			Connections.push_back(C);
		}
		for (INT i = 0; i < PASS_ACTORS; i++)
		{
			AActor* A =
			    W->Spawn(TEXT("TestActor"), FVector(FLOAT(i % 40) * 10.f - 200.f, FLOAT(i / 40) * 10.f - 120.f, 0));
			if (!A)
				return;
			A->RemoteRole = ROLE_DumbProxy;
			A->bSendMovement = 1;
			A->bRelevantToAll = 1;
			A->NetUpdateRate = 100.f;
			A->NetPriority = 1.f;
			Actors.push_back(A);
		}
		bReady = true;
	}
};

FPassSetup* PassSetup(FRepBenchWorld* W)
{
	static FPassSetup* S = new FPassSetup(W);
	return S->bReady ? S : nullptr;
}

// One pass a tenth of a second on, every connection heard from and with
// room; Dirty of every 100 actors moved first.
void MoveSome(FPassSetup* S, INT DirtyPercent, INT Round)
{
	for (INT i = 0; i < PASS_ACTORS; i++)
		if ((i * 37 + Round) % 100 < DirtyPercent)
		{
			S->Actors[i]->Location.Z += (Round & 1) ? 1.f : -1.f;
			S->Actors[i]->bRepDirty = 1;
		}
}

// The world and the pass set-up on the server side, or null (the benchmark
// then skips).
FPassSetup* ReadyPass(benchmark::State& State, FRepBenchWorld*& W)
{
	W = ReplicationWorld();
	FPassSetup* S = W ? PassSetup(W) : nullptr;
	if (!S)
		State.SkipWithError("the pass set-up failed");
	else
		W->AsServer();
	return S;
}

void RunPass(FRepBenchWorld* W, FPassSetup* S, INT DirtyPercent, INT Round)
{
	MoveSome(S, DirtyPercent, Round);
	W->Level->LevelTime += 0.1;
	W->Pair->ServerDriver->Time += 0.1;
	for (UNetConnection* C : S->Connections)
	{
		C->LastReceiveTime = W->Pair->ServerDriver->Time;
		C->FlushNet();
		C->QueuedBytes = -100000000;
	}
	W->Level->TickNetServer(0.1f);
	W->Pair->Wire.Queue.clear();
}

void BM_RepServerPass(benchmark::State& State)
{
	FRepBenchWorld* W = nullptr;
	FPassSetup* S = ReadyPass(State, W);
	if (!S)
		return;
	ZrBench::FSilentLog Silent;
	const INT Dirty = INT(State.range(0));
	INT Round = 0;
	RunPass(W, S, 100, Round++); // channels open
	RunPass(W, S, 100, Round++);
	DOUBLE Seconds = 0;
	for (auto _ : State)
	{
		const DOUBLE T0 = appSeconds();
		RunPass(W, S, Dirty, Round++);
		Seconds += appSeconds() - T0;
	}
	State.counters["per_connection_us"] =
	    Seconds * 1e6 / (DOUBLE(State.iterations() ? State.iterations() : 1) * PASS_CONNECTIONS);
}
BENCHMARK(BM_RepServerPass)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The same property blocks compared plainly: every replicated property of
// every actor against what each connection's channel last sent.
void BM_RepServerPassBaseline(benchmark::State& State)
{
	FRepBenchWorld* W = nullptr;
	FPassSetup* S = ReadyPass(State, W);
	if (!S)
		return;
	ZrBench::FSilentLog Silent;
	RunPass(W, S, 100, 0);
	std::vector<std::vector<const BYTE*>> Sent(S->Connections.size());
	for (size_t c = 0; c < S->Connections.size(); c++)
		for (AActor* A : S->Actors)
		{
			UActorChannel** Ch = S->Connections[c]->ActorChannels.Find(A);
			Sent[c].push_back(Ch && (*Ch)->LastSent.Num() ? (*Ch)->LastSent.GetData() : A->GetClass()->GetDefaults());
		}
	const INT Dirty = INT(State.range(0));
	INT Round = 0;
	DOUBLE Seconds = 0;
	for (auto _ : State)
	{
		const DOUBLE T0 = appSeconds();
		MoveSome(S, Dirty, Round++);
		INT Differ = 0;
		for (size_t c = 0; c < S->Connections.size(); c++)
			for (INT i = 0; i < PASS_ACTORS; i++)
			{
				const BYTE* Actor = reinterpret_cast<const BYTE*>(S->Actors[i]);
				const BYTE* Last = Sent[c][i];
				UClass* Class = S->Actors[i]->GetClass();
				for (INT r = 0; r < Class->ClassReps.Num(); r++)
				{
					const FRepRecord& Rec = Class->ClassReps(r);
					const INT Offset = Rec.Property->Offset + Rec.Index * Rec.Property->ElementSize;
					Differ += appMemcmp(Actor + Offset, Last + Offset, Rec.Property->ElementSize) != 0;
				}
			}
		benchmark::DoNotOptimize(Differ);
		Seconds += appSeconds() - T0;
	}
	State.counters["per_connection_us"] =
	    Seconds * 1e6 / (DOUBLE(State.iterations() ? State.iterations() : 1) * PASS_CONNECTIONS);
}
BENCHMARK(BM_RepServerPassBaseline)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    The client receiving.
-----------------------------------------------------------------------------*/

// One update of TestNetActor as a server writes it: Location, then Counter.
struct FUpdateBits
{
	FBitWriter W{4096};
	INT LocationIndex = 0, CounterIndex = 0, MaxIndex = 0;
	UProperty* LocationProp = nullptr;
	UProperty* CounterProp = nullptr;

	FUpdateBits(UNetConnection* C, UClass* Class, FVector Location, INT Counter)
	{
		FClassNetCache* Cache = C->PackageMap->GetClassNetCache(Class);
		LocationProp = FindField<UProperty>(Class, TEXT("Location"));
		CounterProp = FindField<UProperty>(Class, TEXT("Counter"));
		MaxIndex = Cache->GetMaxIndex();
		LocationIndex = Cache->GetFromField(LocationProp)->NetIndex;
		CounterIndex = Cache->GetFromField(CounterProp)->NetIndex;
		W.WriteInt(DWORD(LocationIndex), DWORD(MaxIndex));
		LocationProp->NetSerializeItem(W, C->PackageMap, &Location);
		W.WriteInt(DWORD(CounterIndex), DWORD(MaxIndex));
		CounterProp->NetSerializeItem(W, C->PackageMap, &Counter);
	}
};

UActorChannel* OpenClientCopy(FRepBenchWorld* W, UClass* Class, INT ChIndex)
{
	W->AsClient();
	FBitWriter Open(1024);
	UObject* Cls = Class;
	W->Client->PackageMap->SerializeObject(Open, UObject::StaticClass(), Cls);
	FVector Where(10, 20, 30);
	SerializeCompressedLocation(Open, Where);
	UActorChannel* Ch = Cast<UActorChannel>(W->Client->CreateChannel(CHTYPE_Actor, 0, ChIndex));
	FInBunch B(W->Client);
	FBitReader R(Open.GetData(), Open.GetNumBits());
	B.SetData(R, Open.GetNumBits());
	B.bOpen = 1;
	B.bReliable = 1;
	B.PacketId = 1;
	B.ChIndex = ChIndex;
	Ch->OpenAcked = 1;
	Ch->OpenPacketId = 1;
	Ch->ReceivedBunch(B);
	return Ch;
}

// TestNetActor in the world, or null (the benchmark then skips).
UClass* NetActorClass(benchmark::State& State, FRepBenchWorld*& W)
{
	W = ReplicationWorld();
	UClass* Class = W ? W->Class(TEXT("TestNetActor")) : nullptr;
	if (!Class)
		State.SkipWithError("the box room or TestNetActor did not load");
	return Class;
}

void BM_RepClientReceive(benchmark::State& State)
{
	FRepBenchWorld* W = nullptr;
	UClass* Class = NetActorClass(State, W);
	if (!Class)
		return;
	ZrBench::FSilentLog Silent;
	// The benchmark runs more than once; a closed channel's index stays
	// taken until its close is acknowledged, so each run takes a new one.
	static INT NextIndex = 900;
	NextIndex = NextIndex < 1020 ? NextIndex + 1 : 901;
	UActorChannel* Ch = OpenClientCopy(W, Class, NextIndex);
	if (!Ch || !Ch->Actor)
	{
		State.SkipWithError("the client copy was not spawned");
		return;
	}
	// Two updates taken in turn, so that every one moves the copy.
	FUpdateBits Updates[2] = {FUpdateBits(W->Client, Class, FVector(100, 0, 0), 1),
	                          FUpdateBits(W->Client, Class, FVector(108, 0, 0), 2)};
	INT Packet = 2;
	for (auto _ : State)
	{
		FUpdateBits& U = Updates[Packet & 1];
		FInBunch B(W->Client);
		FBitReader R(U.W.GetData(), U.W.GetNumBits());
		B.SetData(R, U.W.GetNumBits());
		B.PacketId = Packet++;
		B.ChIndex = Ch->ChIndex;
		Ch->ReceivedBunch(B);
	}
	if (Ch->bBroken || !Ch->Actor)
		State.SkipWithError("the channel broke");
	AActor* Copy = Ch->Actor;
	Ch->Close();
	W->Client->FlushNet();
	W->Pair->Wire.Queue.clear();
	if (Copy)
		W->Level->DestroyActor(Copy);
}
BENCHMARK(BM_RepClientReceive)->Unit(benchmark::kMicrosecond);

// The same bits read into a scratch block with a bit reader.
void BM_RepClientReceiveBaseline(benchmark::State& State)
{
	FRepBenchWorld* W = nullptr;
	UClass* Class = NetActorClass(State, W);
	if (!Class)
		return;
	FUpdateBits U(W->Client, Class, FVector(108, 0, 0), 2);
	for (auto _ : State)
	{
		FBitReader R(U.W.GetData(), U.W.GetNumBits());
		FVector Location;
		INT Counter = 0;
		DWORD Index = R.ReadInt(DWORD(U.MaxIndex));
		U.LocationProp->NetSerializeItem(R, W->Client->PackageMap, &Location);
		Index += R.ReadInt(DWORD(U.MaxIndex));
		U.CounterProp->NetSerializeItem(R, W->Client->PackageMap, &Counter);
		benchmark::DoNotOptimize(Location);
		benchmark::DoNotOptimize(Counter);
		benchmark::DoNotOptimize(Index);
	}
}
BENCHMARK(BM_RepClientReceiveBaseline)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    A replicated call's round trip.
-----------------------------------------------------------------------------*/

// Counts the lines the two calls log where they run: "ClientPing %i" on
// the client's copy, "ServerPing %i" on the server's actor.
class FPingCounter : public FOutputDevice
{
public:
	INT ClientPings = 0;
	INT ServerPings = 0;
	void Serialize(const TCHAR* V, EName) override
	{
		if (appStrncmp(V, TEXT("ClientPing "), 11) == 0)
			ClientPings++;
		else if (appStrncmp(V, TEXT("ServerPing "), 11) == 0)
			ServerPings++;
	}
};

void BM_RepCallRoundTrip(benchmark::State& State)
{
	// A pair of connections of its own: the other benchmarks feed their
	// connections bunches by hand and drop their packets, which leaves
	// reliable data that is never acknowledged on the shared pair.
	static FRepBenchWorld* Own = new FRepBenchWorld();
	FRepBenchWorld* W = Own->bReady ? Own : nullptr;
	UClass* Class = W ? W->Class(TEXT("TestNetActor")) : nullptr;
	if (!Class)
	{
		State.SkipWithError("the box room or TestNetActor did not load");
		return;
	}
	// Named lines (the script log among them) pass to the log only once a
	// system object exists; the benchmark has none, so it lets them pass
	// while it counts. The traffic lines stay suppressed, as a shipped log
	// configuration has them: the script's own line is part of the call.
	FPingCounter Pings;
	FOutputDevice* SavedLog = GLog;
	GLog = &Pings;
	const UBOOL SavedSysCreated = GSysCreated;
	GSysCreated = 1;
	const FName Traffic[] = {FName(NAME_DevNetTraffic), FName(NAME_DevNet)};
	UBOOL SavedSuppressed[2];
	for (INT i = 0; i < 2; i++)
	{
		SavedSuppressed[i] = FName::IsSuppressed(EName(Traffic[i].GetIndex()));
		Traffic[i].SetFlags(RF_Suppress);
	}
	auto RestoreLog = [&]
	{
		GLog = SavedLog;
		GSysCreated = SavedSysCreated;
		for (INT i = 0; i < 2; i++)
			if (!SavedSuppressed[i])
				Traffic[i].ClearFlags(RF_Suppress);
	};
	FTestWire& Wire = W->Pair->Wire;
	Wire.Queue.clear();
	W->AsServer();
	AActor* A = W->Spawn(TEXT("TestNetActor"), FVector(0, 0, 0));
	A->SetOwner(W->PC);
	UFunction* ClientPing = A->FindFunctionChecked(FName(TEXT("ClientPing")));
	UFunction* ServerPing = A->FindFunctionChecked(FName(TEXT("ServerPing")));
	INT Parms[4] = {1, 0, 0, 0};
	// The first call opens the channel; the client spawns its copy.
	A->ProcessEvent(ClientPing, Parms);
	W->Server->FlushNet();
	W->AsClient();
	Wire.Deliver();
	UActorChannel** Found = W->Server->ActorChannels.Find(A);
	UChannel* ClientChannel = Found ? W->Client->Channels[(*Found)->ChIndex] : nullptr;
	AActor* Copy = ClientChannel ? Cast<UActorChannel>(ClientChannel)->Actor : nullptr;
	W->Client->FlushNet();
	W->AsServer();
	Wire.Deliver();
	if (!Copy)
	{
		RestoreLog();
		State.SkipWithError("the client did not get its copy");
		return;
	}
	// Only the timed calls are counted.
	Pings.ClientPings = Pings.ServerPings = 0;
	INT Calls = 0;
	for (auto _ : State)
	{
		Parms[0] = ++Calls;
		W->AsServer();
		A->ProcessEvent(ClientPing, Parms);
		W->Server->FlushNet();
		W->AsClient();
		Wire.Deliver();
		Copy->ProcessEvent(ServerPing, Parms);
		W->Client->FlushNet();
		W->AsServer();
		Wire.Deliver();
	}
	W->AsServer();
	W->Level->DestroyActor(A);
	W->Server->FlushNet();
	W->AsClient();
	Wire.Deliver();
	W->AsServer();
	Wire.Queue.clear();
	RestoreLog();
	// A figure is worth something only when every call ran on its far side.
	State.counters["client_pings"] = Pings.ClientPings;
	State.counters["server_pings"] = Pings.ServerPings;
	if (Pings.ClientPings != Calls || Pings.ServerPings != Calls)
	{
		char Text[160];
		snprintf(Text, sizeof(Text), "%i round trips, but ClientPing ran %i times and ServerPing %i times", Calls,
		         Pings.ClientPings, Pings.ServerPings);
		State.SkipWithError(Text);
	}
}
BENCHMARK(BM_RepCallRoundTrip)->Unit(benchmark::kMicrosecond);
} // namespace
#endif
