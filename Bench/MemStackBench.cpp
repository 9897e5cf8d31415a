// The memory stack against malloc/free doing the same work: N scratch
// blocks taken, used once and all released, as a frame's temporaries are.
#include "ZrMemStack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// Block sizes cycle through a small table of typical scratch requests.
const INT Sizes[] = {16, 48, 24, 200, 64, 1024, 32, 96};
const INT SizeCount = ARRAY_COUNT(Sizes);

FMemStack& BenchStack()
{
	static FMemStack Mem;
	static bool Ready = false;
	if (!Ready)
	{
		Mem.Init(65536);
		Ready = true;
	}
	return Mem;
}

// One mark, N pushes, one pop. At 4096 pushes (about 0.8 MB) a frame spans
// a dozen chunks, which after the first frame all come from the free list.
// Second argument 0: the mark is taken on an empty stack, so every pop hands
// the first chunk back to the free list and the next push takes it again;
// 1: the stack keeps a chunk below the mark, so small cycles never leave it.
void BM_MemStackPushPop(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	FMemStack& Mem = BenchStack();
	FMemStackMark Base(Mem);
	if (State.range(1))
		Mem.PushBytes(8, 8);
	for (auto _ : State)
	{
		FMemStackMark Mark(Mem);
		for (INT i = 0; i < N; i++)
		{
			BYTE* P = Mem.PushBytes(Sizes[i % SizeCount], 8);
			P[0] = BYTE(i);
			benchmark::DoNotOptimize(P);
		}
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_MemStackMallocFree(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	std::vector<BYTE*> Blocks(N);
	for (auto _ : State)
	{
		for (INT i = 0; i < N; i++)
		{
			BYTE* P = static_cast<BYTE*>(malloc(Sizes[i % SizeCount]));
			P[0] = BYTE(i);
			benchmark::DoNotOptimize(P);
			Blocks[i] = P;
		}
		for (INT i = 0; i < N; i++)
			free(Blocks[i]);
	}
	State.SetItemsProcessed(State.iterations() * N);
}

// Nested marks: a short push/pop cycle inside each of N outer pushes.
void BM_MemStackNestedMarks(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	FMemStack& Mem = BenchStack();
	FMemStackMark Base(Mem);
	Mem.PushBytes(8, 8);
	for (auto _ : State)
	{
		FMemStackMark Outer(Mem);
		for (INT i = 0; i < N; i++)
		{
			benchmark::DoNotOptimize(Mem.PushBytes(64, 16));
			FMemStackMark Inner(Mem);
			benchmark::DoNotOptimize(New<INT>(Mem, 8));
		}
	}
	State.SetItemsProcessed(State.iterations() * N);
}

} // namespace

BENCHMARK(BM_MemStackPushPop)->ArgsProduct({{1, 16, 256, 4096}, {0, 1}});
BENCHMARK(BM_MemStackMallocFree)->Arg(1)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_MemStackNestedMarks)->Arg(16)->Arg(256);
