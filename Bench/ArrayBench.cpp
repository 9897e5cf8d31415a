// TArray against std::vector doing the same work in the same binary.
#include "BenchSupport.h"
#include "ZrTemplate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Single appends into a fresh array, N elements.
void BM_TArrayAppend(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		// Constructed inside the loop, so each pass pays for growing from empty and for freeing
		// the block at the end.
		TArray<INT> A;
		for (INT i = 0; i < N; i++)
			A.AddItem(i);
		benchmark::DoNotOptimize(A.GetData());
		// Forces the element writes out to memory; without it the compiler could drop stores that
		// nobody reads.
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_VectorAppend(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		std::vector<INT> V;
		for (INT i = 0; i < N; i++)
			V.push_back(i);
		benchmark::DoNotOptimize(V.data());
		benchmark::ClobberMemory();
	}
	State.SetItemsProcessed(State.iterations() * N);
}

// Placement construction of a non-trivial element (a nested array).
void BM_TArrayAppendNested(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		TArray<TArray<INT>> A;
		// Placement new on the array adds one slot and constructs the element in it. The inner
		// arrays stay empty, so what is timed is the growth of the outer one.
		for (INT i = 0; i < N; i++)
			new (A) TArray<INT>();
		benchmark::DoNotOptimize(A.GetData());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_VectorAppendNested(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		std::vector<std::vector<INT>> V;
		// Whenever the vector outgrows its block, the inner vectors already there are moved to the
		// new one, not copied.
		for (INT i = 0; i < N; i++)
			V.emplace_back();
		benchmark::DoNotOptimize(V.data());
	}
	State.SetItemsProcessed(State.iterations() * N);
}

// Removing from the front until empty.
void BM_TArrayRemoveFront(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		// Filling is kept out of the timing. Pausing and resuming has a cost of its own in each
		// pass, which weighs most at the smallest N.
		State.PauseTiming();
		TArray<INT> A(N);
		for (INT i = 0; i < N; i++)
			A(i) = i;
		State.ResumeTiming();
		// Each removal at index 0 shifts the remaining elements down, so emptying N elements takes
		// N * (N - 1) / 2 moves: 499,500 for N = 1000.
		while (A.Num())
			A.Remove(0);
		benchmark::DoNotOptimize(A.GetData());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_VectorRemoveFront(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		State.PauseTiming();
		std::vector<INT> V(N);
		for (INT i = 0; i < N; i++)
			V[i] = i;
		State.ResumeTiming();
		// The same quadratic shifting; erase never gives back capacity, so no allocation happens
		// in this loop.
		while (!V.empty())
			V.erase(V.begin());
		benchmark::DoNotOptimize(V.data());
	}
	State.SetItemsProcessed(State.iterations() * N);
}

// Copies of an array of N integers.
void BM_TArrayCopy(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	TArray<INT> Source;
	for (INT i = 0; i < N; i++)
		Source.AddItem(i);
	for (auto _ : State)
	{
		// The source is built once outside the loop; a pass covers allocating, copying and freeing
		// the copy.
		TArray<INT> Copy(Source);
		benchmark::DoNotOptimize(Copy.GetData());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_VectorCopy(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	std::vector<INT> Source;
	for (INT i = 0; i < N; i++)
		Source.push_back(i);
	for (auto _ : State)
	{
		// Integers are trivially copyable, so the library can copy them as one block.
		std::vector<INT> Copy(Source);
		benchmark::DoNotOptimize(Copy.data());
	}
	State.SetItemsProcessed(State.iterations() * N);
}

// Copies of an array of N small nested arrays (element-by-element copies).
void BM_TArrayCopyNested(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	TArray<TArray<INT>> Source;
	for (INT i = 0; i < N; i++)
	{
		// The reference holds only until the next append to Source, which may move the elements;
		// the inner array is therefore filled before the loop goes round.
		TArray<INT>& Inner = *new (Source) TArray<INT>();
		for (INT j = 0; j < 4; j++)
			Inner.AddItem(j);
	}
	for (auto _ : State)
	{
		TArray<TArray<INT>> Copy(Source);
		benchmark::DoNotOptimize(Copy.GetData());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_VectorCopyNested(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	// Holds the same contents as the TArray side: N inner vectors of 0, 1, 2, 3.
	std::vector<std::vector<INT>> Source(N, std::vector<INT>{0, 1, 2, 3});
	for (auto _ : State)
	{
		// Each inner vector needs its own block, so a copy with N = 1000 makes 1,001 allocations.
		std::vector<std::vector<INT>> Copy(Source);
		benchmark::DoNotOptimize(Copy.data());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
} // namespace

BENCHMARK(BM_TArrayAppend)->Arg(16)->Arg(1000)->Arg(100000)->Apply(ZrBench::Compared);
BENCHMARK(BM_VectorAppend)->Arg(16)->Arg(1000)->Arg(100000)->Apply(ZrBench::Compared);
BENCHMARK(BM_TArrayAppendNested)->Arg(1000)->Apply(ZrBench::Compared);
BENCHMARK(BM_VectorAppendNested)->Arg(1000)->Apply(ZrBench::Compared);
// Sizes stop at 10,000 here because the work grows with the square: that size already means
// 49,995,000 moves per pass.
BENCHMARK(BM_TArrayRemoveFront)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
BENCHMARK(BM_VectorRemoveFront)->Arg(100)->Arg(1000)->Arg(10000)->Apply(ZrBench::Compared);
BENCHMARK(BM_TArrayCopy)->Arg(16)->Arg(1000)->Arg(100000)->Apply(ZrBench::Compared);
BENCHMARK(BM_VectorCopy)->Arg(16)->Arg(1000)->Arg(100000)->Apply(ZrBench::Compared);
BENCHMARK(BM_TArrayCopyNested)->Arg(1000)->Apply(ZrBench::Compared);
BENCHMARK(BM_VectorCopyNested)->Arg(1000)->Apply(ZrBench::Compared);
