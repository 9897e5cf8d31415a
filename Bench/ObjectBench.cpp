// Object construction: unnamed objects of one class in a package (unique
// names TestObj0, TestObj1, ... probed per object) and transient objects
// named after their class (made and freed in bulk, and one freed and one
// made at a time with many alive), plus lookups by dotted name.
#include "BenchSupport.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"

#include <benchmark/benchmark.h>

namespace
{
class UBenchObj : public UObject
{
	DECLARE_CLASS(UBenchObj, UObject, 0, CoreBench)
public:
	INT Payload[4];
	UBenchObj() {}
};

// Constructs N unnamed objects in a fresh package per iteration and frees
// them again, so the table does not grow across iterations.
void BM_ConstructUniqueNamed(benchmark::State& State)
{
	ZrBench::StartObjects();
	const INT N = static_cast<INT>(State.range(0));
	static INT Round = 0;
	TArray<UObject*> Made;
	for (auto _ : State)
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("BenchPkg%i"), Round++));
		for (INT i = 0; i < N; i++)
			Made.AddItem(ConstructObject<UBenchObj>(UBenchObj::StaticClass(), Pkg));
		State.PauseTiming();
		for (UObject* Obj : Made)
			delete Obj;
		Made.Empty();
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * N);
}
BENCHMARK(BM_ConstructUniqueNamed)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ConstructTransient(benchmark::State& State)
{
	ZrBench::StartObjects();
	const INT N = static_cast<INT>(State.range(0));
	TArray<UObject*> Made;
	for (auto _ : State)
	{
		for (INT i = 0; i < N; i++)
			Made.AddItem(ConstructObject<UBenchObj>(UBenchObj::StaticClass()));
		State.PauseTiming();
		// Newest first: each unhash finds its object at the head of the
		// shared chain.
		for (INT i = Made.Num() - 1; i >= 0; i--)
			delete Made(i);
		Made.Empty();
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * N);
}
BENCHMARK(BM_ConstructTransient)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// N transient objects of one class alive (all in one hash bin, as the
// actor channels of a server are); each iteration frees the oldest and
// makes a new one, as channels close and open.
void BM_TransientChurn(benchmark::State& State)
{
	ZrBench::StartObjects();
	const INT N = static_cast<INT>(State.range(0));
	TArray<UObject*> Alive;
	for (INT i = 0; i < N; i++)
		Alive.AddItem(ConstructObject<UBenchObj>(UBenchObj::StaticClass()));
	INT Oldest = 0;
	for (auto _ : State)
	{
		delete Alive(Oldest);
		Alive(Oldest) = ConstructObject<UBenchObj>(UBenchObj::StaticClass());
		Oldest = (Oldest + 1) % N;
	}
	for (INT i = 0; i < N; i++)
	{
		// Newest first, each found at its chain's head.
		const INT At = (Oldest + N - 1 - i) % N;
		delete Alive(At);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TransientChurn)->Arg(100)->Arg(1000)->Arg(10000);

void BM_FindDottedName(benchmark::State& State)
{
	ZrBench::StartObjects();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FindPkg"));
	for (INT i = 0; i < 10000; i++)
		ConstructObject<UBenchObj>(UBenchObj::StaticClass(), Pkg);
	INT i = 0;
	for (auto _ : State)
	{
		const FString Name = FString::Printf(TEXT("FindPkg.BenchObj%i"), (i++ * 7919) % 10000);
		benchmark::DoNotOptimize(FindObject<UBenchObj>(nullptr, *Name));
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FindDottedName);
} // namespace

IMPLEMENT_CLASS(UBenchObj)
