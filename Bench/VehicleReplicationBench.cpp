// The vehicle mode's replication lists: 64 net-dirty wheeled craft (charging
// jump allowed, stunts tracked, a changed state) evaluated for 8
// connections each, one of them the owner, against the base vehicle lists
// alone on the same craft, blocks and channels. The generated Skirvane.q is
// loaded over the registered classes for the property rep indices.
#include "BenchSupport.h"
#include "Engine.h"
#include "EngineBenchSupport.h"
#include "ZrVehicleMode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const INT VRepBenchCraft = 64;
const INT VRepBenchConnections = 8;

struct FVRepBench
{
	ALevelInfo* Info = nullptr;
	std::vector<ASKVWheeledCraft*> Craft;
	// One last-sent block and one channel per craft and connection.
	std::vector<TArray<BYTE>> Recent;
	std::vector<UActorChannel*> Channels;
	UPackageMap* Map = nullptr;
	bool Ready = false;
};

FVRepBench& VRepBench()
{
	static FVRepBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	GIsClient = GIsServer = 1;
	ZrBench::StartEngineObjects();
	RegisterVehicleModeClasses();
	if (!ZrBench::LoadInstalledGamePackages() || !UObject::LoadPackage(nullptr, TEXT("Skirvane"), LF_NoWarning))
		return B;
	UClass* Class = ASKVWheeledCraft::StaticClass();
	B.Info = static_cast<ALevelInfo*>(
	    UObject::StaticConstructObject(ALevelInfo::StaticClass(), UObject::GetTransientPackage()));
	B.Info->AddToRoot();
	for (INT i = 0; i < VRepBenchCraft; i++)
	{
		ASKVWheeledCraft* C =
		    static_cast<ASKVWheeledCraft*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage()));
		C->AddToRoot();
		C->Level = B.Info;
		C->Role = ROLE_Authority;
		C->RemoteRole = ROLE_SimulatedProxy;
		C->bRepDirty = 1;
		C->bAllowChargingJump = 1;
		C->bTrackDaredevil = 1;
		B.Craft.push_back(C);
		for (INT c = 0; c < VRepBenchConnections; c++)
		{
			B.Recent.emplace_back();
			TArray<BYTE>& R = B.Recent.back();
			R.AddZeroed(Class->Defaults.Num());
			UObject::InitProperties(R.GetData(), R.Num(), Class, reinterpret_cast<BYTE*>(C), R.Num());
			UActorChannel* Ch = ConstructObject<UActorChannel>(UActorChannel::StaticClass());
			Ch->AddToRoot();
			B.Channels.push_back(Ch);
		}
		// What changed since the blocks were taken.
		C->CarState.ServerGas = BYTE(i);
		C->JumpChargeTime += 1.f;
		C->ExplosionCount++;
		C->Location = FVector(FLOAT(i), 0, 0);
	}
	B.Ready = true;
	return B;
}

template <class FList> void VRepBenchPass(FVRepBench& B, INT& Listed, FList&& List)
{
	INT Out[1024];
	for (INT i = 0; i < VRepBenchCraft; i++)
	{
		ASKVWheeledCraft* C = B.Craft[i];
		for (INT c = 0; c < VRepBenchConnections; c++)
		{
			const INT k = i * VRepBenchConnections + c;
			UActorChannel* Ch = B.Channels[k];
			Ch->LastFullSendTime = -1.0;
			C->bNetOwner = c == 0;
			Listed += INT(List(C, B.Recent[k].GetData(), Out, Ch) - Out);
		}
	}
}

void BM_VehicleRepListsPaired(benchmark::State& State)
{
	FVRepBench& B = VRepBench();
	if (!B.Ready)
	{
		State.SkipWithError("Skirvane.q did not load");
		return;
	}
	INT Own = 0, Base = 0;
	ZrBench::PairedPasses(
	    State, VRepBenchCraft * VRepBenchConnections,
	    [&]
	    {
		    VRepBenchPass(B, Own,
		                  [&](ASKVWheeledCraft* C, BYTE* Recent, INT* Out, UActorChannel* Ch)
		                  { return C->GetOptimizedRepList(Recent, nullptr, Out, B.Map, Ch); });
	    },
	    [&]
	    {
		    VRepBenchPass(B, Base,
		                  [&](ASKVWheeledCraft* C, BYTE* Recent, INT* Out, UActorChannel* Ch)
		                  { return C->AVehicle::GetOptimizedRepList(Recent, nullptr, Out, B.Map, Ch); });
	    });
	benchmark::DoNotOptimize(Own);
	benchmark::DoNotOptimize(Base);
}
BENCHMARK(BM_VehicleRepListsPaired)->Apply(ZrBench::Paired);
} // namespace
