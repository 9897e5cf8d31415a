// Spawning and destroying N actors in a level against constructing and
// destroying N objects of the same class with the object system alone.
// Destroying searches the actor list, so its cost grows with the list.
#include "BenchSupport.h"
#include "Engine.h"

namespace
{
// Both benchmarks share one level and package, built on the first call to LevelSpawnState and kept
// for the life of the process. Each iteration makes all N objects, then destroys them in the same
// order, so the whole set exists before the first one goes. What destruction leaves behind is
// cleared with the clock paused.
struct FLevelSpawnBench
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;

	FLevelSpawnBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		GIsScriptable = 1;
		Pkg = UObject::CreatePackage(nullptr, TEXT("LevelSpawnBench"));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		// A plain C++ pointer does not keep an object from garbage collection; the root set does.
		Level->AddToRoot();
		Level->GetLevelInfo()->bPlayBegun = 1;
	}
};

FLevelSpawnBench& LevelSpawnState()
{
	static FLevelSpawnBench* B = new FLevelSpawnBench();
	return *B;
}

void BM_LevelSpawnDestroy(benchmark::State& State)
{
	FLevelSpawnBench& B = LevelSpawnState();
	const INT Count = static_cast<INT>(State.range(0));
	std::vector<AActor*> Spawned(Count);
	for (auto _ : State)
	{
		for (INT i = 0; i < Count; i++)
			Spawned[i] = B.Level->SpawnActor(AActor::StaticClass());
		for (INT i = 0; i < Count; i++)
			B.Level->DestroyActor(Spawned[i]);
		// One pause per iteration, not per actor, spreads the timer's own cost over all Count
		// actors.
		State.PauseTiming();
		B.Level->CleanupDestroyed(1);
		B.Level->CompactActors();
		State.ResumeTiming();
	}
	// An item is one spawn and destroy pair: 10 iterations at 100 actors report 1,000.
	State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_LevelSpawnDestroy)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);

void BM_ConstructConditionalDestroy(benchmark::State& State)
{
	FLevelSpawnBench& B = LevelSpawnState();
	const INT Count = static_cast<INT>(State.range(0));
	std::vector<UObject*> Made(Count);
	for (auto _ : State)
	{
		for (INT i = 0; i < Count; i++)
			Made[i] = ConstructObject<AActor>(AActor::StaticClass(), B.Pkg);
		for (INT i = 0; i < Count; i++)
			Made[i]->ConditionalDestroy();
		// ConditionalDestroy leaves the C++ object allocated, so the memory is freed here,
		// untimed.
		State.PauseTiming();
		for (INT i = 0; i < Count; i++)
			delete Made[i];
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_ConstructConditionalDestroy)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
} // namespace
