// Perception in an open arena: 32 AI controllers with pawns spread over a
// 4096-unit square and one player stand-in in the middle. Per tick, every
// bot looks (ShowSelf of the stand-in to the 32 looking bots, and each bot's
// CheckEnemyVisible of the stand-in), and the stand-in's noise is offered
// to the 32 listeners (CheckNoiseHearing), who hear it in their zone or in
// line of sight. Beside them, plain loops of the same work: the zero-extent
// line checks from each bot's eye to the stand-in, and each listener's
// distance test with its zone test or its line check. Items are bots:
// nanoseconds per bot are 1e9 / items per second.
#include "EngineBenchSupport.h"
#include "Engine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr INT BOTS = 32;

struct FArena
{
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	std::vector<AController*> Bots;
	AController* Stand = nullptr;
	APawn* StandPawn = nullptr;
};

APawn* ArenaPawn(ULevel* Level, const FVector& Where)
{
	APawn* P = static_cast<APawn*>(Level->SpawnActor(APawn::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
	P->Visibility = 128;
	P->SightRadius = 5000.f;
	P->PeripheralVision = -1.f;
	P->HearingThreshold = 4000.f;
	P->bHearSameZone = 1;
	P->SelfNoiseScale = 1.f;
	P->BaseEyeHeight = 30.f;
	P->CollisionRadius = 25.f;
	P->CollisionHeight = 44.f;
	P->Health = 100;
	return P;
}

AController* ArenaController(FArena& A, APawn* P)
{
	AController* C = static_cast<AController*>(
	    A.Level->SpawnActor(AAIController::StaticClass(), NAME_None, P->Location, FRotator(0, 0, 0), nullptr, 1));
	C->Pawn = P;
	P->Controller = C;
	C->NextController = A.Info->ControllerList;
	A.Info->ControllerList = C;
	return C;
}

FArena& Arena()
{
	static FArena* A = nullptr;
	if (A)
		return *A;
	ZrBench::StartEngineObjects();
	A = new FArena();
	A->Level = ZrBench::NewRootedLevel(TEXT("PerceptionBench"));
	A->Info = A->Level->GetLevelInfo();
	A->Info->bPlayBegun = 1;
	A->Info->NetMode = NM_DedicatedServer;
	A->Level->SetActorCollision(1);
	std::mt19937 Rng(99u);
	auto U = [&](FLOAT Lo, FLOAT Hi) { return Lo + (Hi - Lo) * FLOAT(Rng() & 0xFFFFFF) / FLOAT(0x1000000); };
	A->StandPawn = ArenaPawn(A->Level, FVector(0, 0, 0));
	A->Stand = ArenaController(*A, A->StandPawn);
	A->Stand->bIsPlayer = 1;
	A->StandPawn->Instigator = A->StandPawn;
	for (INT i = 0; i < BOTS; i++)
	{
		AController* C = ArenaController(*A, ArenaPawn(A->Level, FVector(U(-2048, 2048), U(-2048, 2048), 0)));
		C->Enemy = A->StandPawn;
		A->Bots.push_back(C);
	}
	return *A;
}

// Every bot looks at the stand-in and checks its enemy.
void BM_PerceptionSight(benchmark::State& State)
{
	FArena& A = Arena();
	for (auto _ : State)
	{
		for (AController* C : A.Bots)
			C->SightCounter = -1.f;
		A.Stand->ShowSelf();
		for (AController* C : A.Bots)
			C->CheckEnemyVisible();
	}
	State.SetItemsProcessed(State.iterations() * BOTS);
}
BENCHMARK(BM_PerceptionSight);

// How the listeners hear: in their zone (no trace) or in line of sight
// (one line check from the eye to the noise each).
void SetHearing(FArena& A, UBOOL bInLineOfSight)
{
	for (AController* C : A.Bots)
	{
		C->Pawn->bHearSameZone = !bInLineOfSight;
		C->Pawn->bHearInLineOfSight = bInLineOfSight;
	}
}

// The stand-in's noise offered to 32 listeners (merging defeated by time).
void RunHearing(benchmark::State& State, UBOOL bInLineOfSight)
{
	FArena& A = Arena();
	SetHearing(A, bInLineOfSight);
	// The clock starts over (with the remembered noises) at every run and
	// every 100,000 noises, so that its float reading stays exact to well
	// under the merging window.
	DOUBLE Now = 10.0;
	auto Restart = [&]
	{
		Now = 10.0;
		A.StandPawn->Noise1Time = A.StandPawn->Noise2Time = -1000.f;
	};
	Restart();
	for (auto _ : State)
	{
		Now += 1.0;
		if (Now > 100000.0)
			Restart();
		A.Level->LevelTime = Now;
		A.Info->TimeSeconds = FLOAT(Now);
		A.StandPawn->CheckNoiseHearing(1.f);
	}
	SetHearing(A, 0);
	State.SetItemsProcessed(State.iterations() * BOTS);
}
void BM_PerceptionHearing(benchmark::State& State)
{
	RunHearing(State, 0);
}
BENCHMARK(BM_PerceptionHearing);
void BM_PerceptionHearingInSight(benchmark::State& State)
{
	RunHearing(State, 1);
}
BENCHMARK(BM_PerceptionHearingInSight);

// The hearing work in a plain loop: each listener's distance test against
// its threshold and, for line-of-sight hearing, the line check from its
// eye to the noise.
void RunPlainHearing(benchmark::State& State, bool bTrace)
{
	FArena& A = Arena();
	const FVector Noise = A.StandPawn->Location;
	for (auto _ : State)
		for (AController* C : A.Bots)
		{
			APawn* P = C->Pawn;
			const FLOAT Perceived = P->HearingThreshold * P->HearingThreshold * (P->Alertness + 1.f);
			UBOOL bHeard = Perceived >= (P->Location - Noise).SizeSquared();
			if (bHeard && bTrace)
			{
				FCheckResult Hit(1.f);
				bHeard = A.Level->SingleLineCheck(Hit, C, Noise, P->Location + FVector(0, 0, P->BaseEyeHeight),
				                                  TRACE_HitLevel);
			}
			else if (bHeard)
				bHeard = P->Region.Zone == A.StandPawn->Region.Zone;
			benchmark::DoNotOptimize(bHeard);
		}
	State.SetItemsProcessed(State.iterations() * BOTS);
}
void BM_PerceptionPlainHearing(benchmark::State& State)
{
	RunPlainHearing(State, false);
}
BENCHMARK(BM_PerceptionPlainHearing);
void BM_PerceptionPlainHearingTraces(benchmark::State& State)
{
	RunPlainHearing(State, true);
}
BENCHMARK(BM_PerceptionPlainHearingTraces);

// The same line checks in a plain loop: from each bot's eye to the
// stand-in, twice (the look and the enemy check).
void BM_PerceptionPlainTraces(benchmark::State& State)
{
	FArena& A = Arena();
	for (auto _ : State)
		for (INT Pass = 0; Pass < 2; Pass++)
			for (AController* C : A.Bots)
			{
				FCheckResult Hit(1.f);
				A.Level->SingleLineCheck(Hit, C, A.StandPawn->Location,
				                         C->Pawn->Location + FVector(0, 0, C->Pawn->BaseEyeHeight),
				                         TRACE_World | TRACE_AnyHit);
				benchmark::DoNotOptimize(Hit.Time);
			}
	State.SetItemsProcessed(State.iterations() * BOTS);
}
BENCHMARK(BM_PerceptionPlainTraces);
} // namespace
