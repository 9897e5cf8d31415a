// Garbage collection time against object count and references per object:
// a live graph (every node kept by a keep flag: a full marking with nothing
// to free) and a dead graph (no root reaches it: every node destroyed and
// deleted).
#include "BenchSupport.h"
#include "ZrArraySerialize.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObjBas.h"
#include "ZrObject.h"

#include <benchmark/benchmark.h>

namespace
{
class UGcBenchNode : public UObject
{
	DECLARE_CLASS(UGcBenchNode, UObject, 0, CoreBench)
public:
	TArray<UObject*> Refs;
	UGcBenchNode() {}
	void Serialize(FArchive& Ar) override
	{
		Super::Serialize(Ar);
		Ar << Refs;
	}
};

void StartObjectSystem()
{
	ZrBench::StartObjects();
}

// N nodes in one package, each with R references to pseudo-random nodes
// (the same graph every time).
TArray<UGcBenchNode*> BuildGraph(INT N, INT R, DWORD Flags)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("GcBench"));
	TArray<UGcBenchNode*> Nodes;
	for (INT i = 0; i < N; i++)
		Nodes.AddItem(ConstructObject<UGcBenchNode>(UGcBenchNode::StaticClass(), Pkg, NAME_None, Flags));
	DWORD Seed = 12345;
	for (UGcBenchNode* Node : Nodes)
		for (INT j = 0; j < R; j++)
		{
			Seed = Seed * 1664525u + 1013904223u;
			Node->Refs.AddItem(Nodes(static_cast<INT>((Seed >> 8) % static_cast<DWORD>(N))));
		}
	return Nodes;
}

void BM_CollectLiveGraph(benchmark::State& State)
{
	StartObjectSystem();
	const INT N = static_cast<INT>(State.range(0));
	const INT R = static_cast<INT>(State.range(1));
	TArray<UGcBenchNode*> Nodes = BuildGraph(N, R, RF_KeepUnreferenced);
	for (auto _ : State)
		UObject::CollectGarbage(RF_Native | RF_KeepUnreferenced);
	State.counters["refs"] = GGarbageRefCount;
	State.SetItemsProcessed(State.iterations() * N);
	for (UGcBenchNode* Node : Nodes)
		Node->ClearFlags(RF_KeepUnreferenced);
	UObject::CollectGarbage(RF_Native);
}

void BM_CollectDeadGraph(benchmark::State& State)
{
	StartObjectSystem();
	const INT N = static_cast<INT>(State.range(0));
	const INT R = static_cast<INT>(State.range(1));
	for (auto _ : State)
	{
		State.PauseTiming();
		BuildGraph(N, R, 0);
		State.ResumeTiming();
		UObject::CollectGarbage(RF_Native);
	}
	State.SetItemsProcessed(State.iterations() * N);
}

void GraphSizes(benchmark::internal::Benchmark* B)
{
	for (INT N : {1000, 10000, 100000})
		for (INT R : {0, 4, 16})
			B->Args({N, R});
}
} // namespace

IMPLEMENT_CLASS(UGcBenchNode)

BENCHMARK(BM_CollectLiveGraph)->Apply(GraphSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectDeadGraph)->Apply(GraphSizes)->Unit(benchmark::kMillisecond);
