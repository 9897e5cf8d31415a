// Demo recording on the box room with the generated Engine.q and TestGame
// loaded: the cost of one recorded frame of a dedicated server (the demo
// clock's frame marker, the record step over the level's actors with one
// moving replicated actor, the flush of the packet into a demo file on
// disk) against the plain bunch write of the same actor's update on the
// in-memory test transport (its channel's ReplicateActor and the flush of
// the datagram).
#include "EngineBenchSupport.h"
#include "NetTestKit.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#ifdef ZR_GAME_DIR
namespace
{
using namespace ZrNetTest;

class FDemoBenchWorld
{
public:
	FTestClock Clock;
	FTestPair* Pair = nullptr;
	ULevel* Level = nullptr;
	UObject* Game = nullptr;
	std::string Dir;
	bool bReady = false;

	FDemoBenchWorld()
	{
		GIsClient = GIsServer = 1;
		if (!ZrBench::LoadInstalledGamePackages())
			return;
		EnsureNetObjects();
		Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		UObject* Pkg = UObject::LoadPackage(nullptr, TEXT("BoxRoom"), 0);
		Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
		if (!Level)
			return;
		Level->AddToRoot();
		Pair = new FTestPair();
		Pair->ServerDriver->Notify = Level;
		Pair->ClientDriver->Notify = Level;
		UObject::BeginLoad();
		for (UPackageMap* Map :
		     {Pair->ServerDriver->MasterMap, static_cast<UPackageMap*>(Pair->ServerSide->PackageMap)})
		{
			Map->AddLinker(Level->GetLinker());
			for (const TCHAR* Name : {TEXT("Engine"), TEXT("TestGame")})
				Map->AddLinker(UObject::GetPackageLinker(nullptr, Name, LF_NoWarning, nullptr, nullptr));
		}
		UObject::EndLoad();
		Pair->ServerDriver->MasterMap->Compute();
		Pair->ServerSide->PackageMap->Compute();
		Level->GetLevelInfo()->bPlayBegun = 1;
		char Template[] = "/tmp/zrdemobenchXXXXXX";
		if (!mkdtemp(Template))
			return;
		Dir = Template;
		bReady = true;
	}
	void AsServer()
	{
		Level->NetDriver = Pair->ServerDriver;
		Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
	}
	AActor* SpawnMover()
	{
		AActor* A = Level->SpawnActor(FindObject<UClass>(Game, TEXT("TestActor")), NAME_None, FVector(0, 0, 0),
		                              FRotator(0, 0, 0), nullptr, 1);
		if (A)
		{
			A->RemoteRole = ROLE_DumbProxy;
			A->bSendMovement = 1;
		}
		return A;
	}
};

FDemoBenchWorld* DemoWorld()
{
	static FDemoBenchWorld* W = new FDemoBenchWorld();
	return W->bReady ? W : nullptr;
}

struct FWalk
{
	DWORD Seed = 12345u;
	FLOAT Next()
	{
		Seed = Seed * 1664525u + 1013904223u;
		return FLOAT(INT(Seed >> 16) % 2001 - 1000);
	}
};

void BM_DemoRecordFrame(benchmark::State& State)
{
	FDemoBenchWorld* W = DemoWorld();
	if (!W)
	{
		State.SkipWithError("the box room or the packages did not load");
		return;
	}
	ZrBench::FSilentLog Silent;
	W->AsServer();
	AActor* A = W->SpawnMover();
	UDemoRecDriver* Rec = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
	FURL U;
	U.Map = FString(appFromAnsi((W->Dir + "/Bench.demox").c_str()));
	FString Error;
	if (!A || !Rec->InitListen(W->Level, U, Error))
	{
		State.SkipWithError("the recording did not start");
		return;
	}
	W->Level->DemoRecDriver = Rec;
	FWalk Walk;
	for (auto _ : State)
	{
		A->Location = FVector(Walk.Next(), Walk.Next(), Walk.Next() * 0.1f);
		FLOAT Dt = 0.05f;
		FTestClock::Now += Dt;
		Rec->UpdateDemoTime(&Dt, 1.f);
		Rec->TickDispatch(Dt);
		W->Level->TickDemoRecord(Dt);
		Rec->TickFlush();
	}
	const INT Bytes = Rec->DemoArchive ? Rec->DemoArchive->Tell() : 0;
	W->Level->DemoRecDriver = nullptr;
	appNetDestroyObject(Rec);
	W->Level->DestroyActor(A);
	State.counters["file_bytes_per_frame"] = State.iterations() ? DOUBLE(Bytes) / DOUBLE(State.iterations()) : 0;
}
BENCHMARK(BM_DemoRecordFrame)->Unit(benchmark::kMicrosecond);

void BM_DemoPlainBunchWrite(benchmark::State& State)
{
	FDemoBenchWorld* W = DemoWorld();
	if (!W)
	{
		State.SkipWithError("the box room or the packages did not load");
		return;
	}
	ZrBench::FSilentLog Silent;
	W->AsServer();
	AActor* A = W->SpawnMover();
	UNetConnection* Server = W->Pair->ServerSide;
	UActorChannel* Ch = A ? Cast<UActorChannel>(Server->CreateChannel(CHTYPE_Actor, 1)) : nullptr;
	if (!Ch)
	{
		State.SkipWithError("no channel");
		return;
	}
	Ch->SetChannelActor(A);
	Ch->ReplicateActor();
	Server->FlushNet();
	FTestWire& Wire = W->Pair->Wire;
	Wire.Queue.clear();
	FWalk Walk;
	for (auto _ : State)
	{
		A->Location = FVector(Walk.Next(), Walk.Next(), Walk.Next() * 0.1f);
		Ch->bChannelDirty = 1;
		W->Pair->ServerDriver->Time += 0.05;
		Ch->ReplicateActor();
		Server->FlushNet();
		// The datagram leaves the wire as the file takes the record.
		Wire.Queue.clear();
	}
	Ch->Close();
	Server->FlushNet();
	Wire.Queue.clear();
	W->Level->DestroyActor(A);
}
BENCHMARK(BM_DemoPlainBunchWrite)->Unit(benchmark::kMicrosecond);
} // namespace
#endif
