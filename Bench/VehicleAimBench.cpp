// A human driver's aim pass: the vehicle's aim trace from the camera
// through three pawns that stop aim traces but that the weapon cannot
// reach (three traces, each from the last hit with that pawn as the
// source, toward one end point) beside the same three SingleLineChecks
// made directly.
#include "BspKit.h"
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "ZrVehicleMode.h"

#include <benchmark/benchmark.h>

namespace
{
struct FVehicleAimBench
{
	ULevel* Level = nullptr;
	ASKVVehicle* Car = nullptr;
	APawn* Pawns[3] = {};
	bool Ready = false;
};

FVehicleAimBench& VehicleAimBench()
{
	static FVehicleAimBench B;
	if (B.Ready)
		return B;
	ZrBench::StartEngineObjects();
	RegisterVehicleModeClasses();
	B.Level = ZrBench::NewRootedLevel(TEXT("VehicleAimBench"));
	FString Error;
	B.Level->Model = appBspKitBuild(BSPKIT_Room, B.Level->GetOuter(), Error);
	B.Level->GetLevelInfo()->bPlayBegun = 1;
	B.Level->SetActorCollision(1);
	auto Spawn = [&](UClass* Class, const FVector& At)
	{ return B.Level->SpawnActor(Class, NAME_None, At, FRotator(0, 0, 0), nullptr, 1); };
	B.Car = static_cast<ASKVVehicle*>(Spawn(ASKVVehicle::StaticClass(), FVector(-400.f, 0.f, -200.f)));
	for (INT i = 0; i < 3; i++)
	{
		APawn* P = static_cast<APawn*>(Spawn(APawn::StaticClass(), FVector(-300.f + 150.f * i, 0.f, -200.f)));
		if (P->bCollideActors)
			B.Level->CollisionHash->RemoveActor(P);
		P->CollisionRadius = 20.f;
		P->CollisionHeight = 40.f;
		P->bCollideActors = 1;
		P->bBlockActors = 0;
		P->bBlockLineTraces = 1;
		P->bStopsAimTrace = 1;
		B.Level->CollisionHash->AddActor(P);
		B.Pawns[i] = P;
	}
	B.Ready = B.Level->Model && B.Car;
	return B;
}

// Counts the hits offered; the weapon never reaches them.
UBOOL BenchAcceptAim(void* Context, const FVector&)
{
	++*static_cast<SQWORD*>(Context);
	return 0;
}

void BM_VehicleDriverAimPass(benchmark::State& State)
{
	FVehicleAimBench& B = VehicleAimBench();
	if (!B.Ready)
	{
		State.SkipWithError("no room");
		return;
	}
	const FVector L = B.Car->Location - FVector(100.f, 0.f, 0.f);
	FVector Sum(0, 0, 0);
	SQWORD Offered = 0;
	for (auto _ : State)
	{
		UBOOL bAccepted = 0;
		Sum += B.Car->TraceDriverAim(L, FRotator(0, 0, 0), 600.f, &BenchAcceptAim, &Offered, bAccepted);
	}
	benchmark::DoNotOptimize(Sum);
	State.counters["hits"] = ZrBench::PerIteration(State, double(Offered));
}
BENCHMARK(BM_VehicleDriverAimPass);

void BM_VehicleThreeSingleLineChecks(benchmark::State& State)
{
	FVehicleAimBench& B = VehicleAimBench();
	if (!B.Ready)
	{
		State.SkipWithError("no room");
		return;
	}
	const FVector S0 = B.Car->Location, E = S0 + FVector(600.f, 0.f, 0.f);
	FLOAT Sum = 0.f;
	SQWORD Hits = 0;
	for (auto _ : State)
	{
		FVector T = S0;
		AActor* Source = B.Car;
		for (INT i = 0; i < 3; i++)
		{
			FCheckResult Hit(1.f);
			B.Level->SingleLineCheck(Hit, Source, E, T, 0xbf);
			T = Hit.Actor ? Hit.Location : E;
			Source = Hit.Actor ? Hit.Actor : Source;
			Sum += Hit.Time;
			Hits += Hit.Actor != nullptr;
		}
	}
	benchmark::DoNotOptimize(Sum);
	State.counters["hits"] = ZrBench::PerIteration(State, double(Hits));
}
BENCHMARK(BM_VehicleThreeSingleLineChecks);
} // namespace
