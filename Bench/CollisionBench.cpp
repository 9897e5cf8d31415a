// The collision octree against the plain list and the hash grid in one binary: zero-extent
// line checks, swept-box checks and re-filing one actor per move (a remove
// and an add), on seeded scenes of 100, 1,000 and 10,000 cylinders spread
// over a 16384-unit square. The counters give checks (or moves) per second.
#include "BenchSupport.h"

#include "Engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
struct FScene
{
	std::vector<AActor*> Actors;
	std::vector<FVector> Starts, Ends;
	std::unique_ptr<FCollisionHashBase> Hash;
};

// The structures a scene can be filed in.
enum EHashKind
{
	HK_List,
	HK_Octree,
	HK_Grid,
};
INT KindOf(FCollisionHashBase* H)
{
	return dynamic_cast<FCollisionOctree*>(H) ? HK_Octree : dynamic_cast<FCollisionHash*>(H) ? HK_Grid : HK_List;
}

// A scene of Count actors filed in the octree, the list or the grid.
FScene& Scene(INT Count, INT Kind)
{
	static std::vector<std::unique_ptr<FScene>> Scenes;
	for (auto& S : Scenes)
		if (INT(S->Actors.size()) == Count && KindOf(S->Hash.get()) == Kind)
			return *S;
	ZrBench::StartObjects();
	RegisterEngineClasses();
	auto S = std::make_unique<FScene>();
	std::mt19937 Rng(1234u);
	auto U = [&](FLOAT Lo, FLOAT Hi) { return Lo + (Hi - Lo) * FLOAT(Rng() & 0xFFFFFF) / FLOAT(0x1000000); };
	S->Hash.reset(Kind == HK_Octree ? static_cast<FCollisionHashBase*>(new FCollisionOctree())
	              : Kind == HK_Grid ? static_cast<FCollisionHashBase*>(new FCollisionHash())
	                                : static_cast<FCollisionHashBase*>(new FBruteForceCollisionHash()));
	for (INT i = 0; i < Count; i++)
	{
		AActor* A = static_cast<AActor*>(
		    UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
		A->AddToRoot();
		A->bCollideActors = A->bBlockActors = A->bBlockLineTraces = A->bBlockExtentChecks = 1;
		A->CollisionRadius = U(10, 60);
		A->CollisionHeight = U(20, 80);
		A->Location = FVector(U(-8192, 8192), U(-8192, 8192), U(-1024, 1024));
		S->Hash->AddActor(A);
		S->Actors.push_back(A);
	}
	for (INT i = 0; i < 1024; i++)
	{
		const FVector Start(U(-8192, 8192), U(-8192, 8192), U(-1024, 1024));
		S->Starts.push_back(Start);
		// Segments of up to 2048 units, the length of a long weapon trace.
		S->Ends.push_back(Start + FVector(U(-2048, 2048), U(-2048, 2048), U(-512, 512)));
	}
	Scenes.push_back(std::move(S));
	return *Scenes.back();
}

void LineChecks(benchmark::State& State, INT Kind, const FVector& Extent)
{
	FScene& S = Scene(INT(State.range(0)), Kind);
	size_t i = 0;
	INT Hits = 0;
	for (auto _ : State)
	{
		FMemStackMark Mark(GMem);
		FCheckResult* H = S.Hash->ActorLineCheck(GMem, S.Ends[i & 1023], S.Starts[i & 1023], Extent,
		                                         TRACE_AllColliding, 0, nullptr);
		Hits += H != nullptr;
		benchmark::DoNotOptimize(H);
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
	benchmark::DoNotOptimize(Hits);
}

void BM_CollisionLineOctree(benchmark::State& State)
{
	LineChecks(State, HK_Octree, FVector(0, 0, 0));
}
void BM_CollisionLineList(benchmark::State& State)
{
	LineChecks(State, HK_List, FVector(0, 0, 0));
}
void BM_CollisionBoxOctree(benchmark::State& State)
{
	LineChecks(State, HK_Octree, FVector(25, 25, 44));
}
void BM_CollisionBoxList(benchmark::State& State)
{
	LineChecks(State, HK_List, FVector(25, 25, 44));
}

// One move: take the actor out, move it a little, file it again.
void Refile(benchmark::State& State, INT Kind)
{
	FScene& S = Scene(INT(State.range(0)), Kind);
	size_t i = 0;
	for (auto _ : State)
	{
		AActor* A = S.Actors[i % S.Actors.size()];
		S.Hash->RemoveActor(A);
		A->Location.X += (i & 1) ? 8.f : -8.f;
		S.Hash->AddActor(A);
		i++;
	}
	State.counters["moves/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
void BM_CollisionMoveOctree(benchmark::State& State)
{
	Refile(State, HK_Octree);
}
void BM_CollisionMoveList(benchmark::State& State)
{
	Refile(State, HK_List);
}
void BM_CollisionLineGrid(benchmark::State& State)
{
	LineChecks(State, HK_Grid, FVector(0, 0, 0));
}
void BM_CollisionBoxGrid(benchmark::State& State)
{
	LineChecks(State, HK_Grid, FVector(25, 25, 44));
}
void BM_CollisionMoveGrid(benchmark::State& State)
{
	Refile(State, HK_Grid);
}
} // namespace

BENCHMARK(BM_CollisionLineGrid)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionBoxGrid)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionMoveGrid)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionLineOctree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionLineList)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionBoxOctree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionBoxList)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionMoveOctree)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollisionMoveList)->Arg(100)->Arg(1000)->Arg(10000);
