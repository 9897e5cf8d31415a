// The particle step of 4,096 live particles (motion, colour and size over
// life) beside a plain semi-implicit Euler loop over 4,096 vectors, and the
// same step with collision in the BSP kit's room beside 4,096 bare
// SingleLineChecks of the same kind of segments. The counters give
// particles (or checks) per second.
#include "BspKit.h"
#include "EngineBenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const INT BenchParticles = 4096;
const FLOAT BenchStep = 1.f / 60.f;

struct FParticleBench
{
	ULevel* Level = nullptr;
	AEmitter* Actor = nullptr;
	UParticleEmitter* Plain = nullptr;
	UParticleEmitter* Colliding = nullptr;
	std::vector<FVector> Starts, Ends;

	// An emitter of the bench's particles, all live, respawning forever.
	UParticleEmitter* Make(UBOOL bCollide)
	{
		UParticleEmitter* E = ConstructObject<UParticleEmitter>(UParticleEmitter::StaticClass(),
		                                                        UObject::GetTransientPackage());
		E->AddToRoot();
		E->MaxParticles = BenchParticles;
		E->LifetimeRange = FRange(1.f, 3.f);
		E->ColorTintRange = FRangeVector(1.f);
		E->InitialSizeRange = FRangeVector(FRange(2.f, 6.f), FRange(2.f, 6.f), FRange(2.f, 6.f));
		E->InitialVelocityRange = FRangeVector(FRange(-300.f, 300.f), FRange(-300.f, 300.f), FRange(0.f, 400.f));
		E->SpawnBoxRange = FRangeVector(FRange(-200.f, 200.f), FRange(-200.f, 200.f), FRange(-50.f, 50.f));
		E->Acceleration = FVector(0, 0, -950.f);
		E->BounceDampingRange = FRangeVector(0.6f);
		E->CollisionLimitRange = FRange(100.f);
		E->LowDetailShare = 1.f;
		E->Opacity = 1.f;
		E->bRespawn = 1;
		E->bCollide = bCollide;
		E->bColorOverLife = 1;
		FParticleColorScale C[2];
		C[0].LifeFraction = 0.5f;
		C[0].Color = FColor(255, 128, 0, 255);
		C[1].LifeFraction = 1.f;
		C[1].Color = FColor(40, 40, 40, 0);
		E->ColorOverLife.AddItem(C[0]);
		E->ColorOverLife.AddItem(C[1]);
		E->bSizeOverLife = 1;
		FParticleTimeScale S[2];
		S[0].LifeFraction = 0.3f;
		S[0].SizeFactor = 2.f;
		S[1].LifeFraction = 1.f;
		S[1].SizeFactor = 4.f;
		E->SizeOverLife.AddItem(S[0]);
		E->SizeOverLife.AddItem(S[1]);
		E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
		Actor->Emitters.AddItem(E);
		E->Initialize(BenchParticles);
		E->Owner = Actor;
		// Every slot live from the start.
		E->QueuedSpawns = BenchParticles;
		E->UpdateParticles(BenchStep);
		check(E->UpdateParticles(BenchStep) == BenchParticles);
		return E;
	}

	FParticleBench()
	{
		ZrBench::StartEngineObjects();
		Level = ZrBench::NewRootedLevel(TEXT("ParticleBench"));
		FString Error;
		Level->Model = appBspKitBuild(BSPKIT_RoomUnzoned, Level->GetOuter(), Error);
		check(Level->Model);
		ALevelInfo* Info = static_cast<ALevelInfo*>(Level->SpawnActor(ALevelInfo::StaticClass()));
		Info->bPlayBegun = 1;
		Info->bWorldGeometry = 1;
		Level->SetActorCollision(1);
		Actor = static_cast<AEmitter*>(Level->SpawnActor(AEmitter::StaticClass(), NAME_None, FVector(0, 0, 0)));
		Actor->LastLocation = Actor->Location;
		appRandInit(1234);
		Plain = Make(0);
		Colliding = Make(1);
		// The traces a colliding step makes: each particle's move of one
		// step, pulled from the colliding emitter's particles.
		for (INT i = 0; i < BenchParticles; i++)
		{
			const FParticle& P = Colliding->Particles(i);
			Starts.push_back(P.Location);
			Ends.push_back(P.Location + (P.Velocity + FVector(0, 0, -950.f) * BenchStep) * BenchStep);
		}
	}
};
FParticleBench& ParticleState()
{
	static FParticleBench B;
	return B;
}

void BM_ParticleUpdate(benchmark::State& State)
{
	FParticleBench& B = ParticleState();
	for (auto _ : State)
		benchmark::DoNotOptimize(B.Plain->UpdateParticles(BenchStep));
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * BenchParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleUpdate);

// The motion alone: velocity then position, the way the step moves.
void BM_ParticleEulerBaseline(benchmark::State& State)
{
	std::vector<FVector> X(BenchParticles), V(BenchParticles);
	for (INT i = 0; i < BenchParticles; i++)
	{
		X[i] = FVector(FLOAT(i), 0, 0);
		V[i] = FVector(0, FLOAT(i % 17), 100.f);
	}
	const FVector A(0, 0, -950.f);
	for (auto _ : State)
	{
		for (INT i = 0; i < BenchParticles; i++)
		{
			V[i] += A * BenchStep;
			X[i] += V[i] * BenchStep;
		}
		benchmark::DoNotOptimize(X.data());
		benchmark::ClobberMemory();
	}
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * BenchParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleEulerBaseline);

void BM_ParticleUpdateCollide(benchmark::State& State)
{
	FParticleBench& B = ParticleState();
	for (auto _ : State)
		benchmark::DoNotOptimize(B.Colliding->UpdateParticles(BenchStep));
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * BenchParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleUpdateCollide);

// The traces alone: 4,096 zero-extent SingleLineChecks with the particles'
// flags.
void BM_ParticleLineChecks(benchmark::State& State)
{
	FParticleBench& B = ParticleState();
	INT Hits = 0;
	for (auto _ : State)
	{
		for (INT i = 0; i < BenchParticles; i++)
		{
			FCheckResult Hit(1.f);
			Hits += !B.Level->SingleLineCheck(Hit, B.Actor, B.Ends[i], B.Starts[i], 0x84, FVector(0, 0, 0));
		}
		benchmark::DoNotOptimize(Hits);
	}
	State.counters["checks/s"] =
	    benchmark::Counter(double(State.iterations()) * BenchParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParticleLineChecks);
} // namespace
