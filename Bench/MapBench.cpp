// TMap against std::unordered_map doing the same work in the same binary:
// finds of present keys and adds into a fresh map, with INT and FString keys.
#include "BenchSupport.h"
#include "ZrMap.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// The same case-folded hash and case-insensitive equality the map uses, so
// that both containers do equal work per key.
struct FStringHasher
{
	size_t operator()(const FString& S) const { return appStrihash(*S); }
};
struct FStringEqual
{
	bool operator()(const FString& A, const FString& B) const { return A == B; }
};

std::vector<FString> MakeKeys(INT N)
{
	std::vector<FString> Keys;
	Keys.reserve(N);
	for (INT i = 0; i < N; i++)
		Keys.push_back(FString::Printf(TEXT("Section%i.Key"), i * 7919));
	return Keys;
}

void BM_MapIntFind_TMap(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	TMap<INT, INT> Map;
	for (INT i = 0; i < N; i++)
		Map.Add(i * 7919, i);
	for (auto _ : State)
	{
		INT Sum = 0;
		for (INT i = 0; i < N; i++)
			Sum += *Map.Find(i * 7919);
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_MapIntFind_Std(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	std::unordered_map<INT, INT> Map;
	for (INT i = 0; i < N; i++)
		Map.emplace(i * 7919, i);
	for (auto _ : State)
	{
		INT Sum = 0;
		for (INT i = 0; i < N; i++)
			Sum += Map.find(i * 7919)->second;
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * N);
}

void BM_MapIntAdd_TMap(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		TMap<INT, INT> Map;
		for (INT i = 0; i < N; i++)
			Map.Add(i * 7919, i);
		benchmark::DoNotOptimize(Map.GetPairs().GetData());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_MapIntAdd_Std(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	for (auto _ : State)
	{
		std::unordered_map<INT, INT> Map;
		for (INT i = 0; i < N; i++)
			Map.emplace(i * 7919, i);
		benchmark::DoNotOptimize(&Map);
	}
	State.SetItemsProcessed(State.iterations() * N);
}

void BM_MapStringFind_TMap(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	const std::vector<FString> Keys = MakeKeys(N);
	TMap<FString, INT> Map;
	for (INT i = 0; i < N; i++)
		Map.Add(*Keys[i], i);
	for (auto _ : State)
	{
		INT Sum = 0;
		for (INT i = 0; i < N; i++)
			Sum += *Map.Find(Keys[i]);
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_MapStringFind_Std(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	const std::vector<FString> Keys = MakeKeys(N);
	std::unordered_map<FString, INT, FStringHasher, FStringEqual> Map;
	for (INT i = 0; i < N; i++)
		Map.emplace(Keys[i], i);
	for (auto _ : State)
	{
		INT Sum = 0;
		for (INT i = 0; i < N; i++)
			Sum += Map.find(Keys[i])->second;
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * N);
}

void BM_MapStringAdd_TMap(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	const std::vector<FString> Keys = MakeKeys(N);
	for (auto _ : State)
	{
		TMap<FString, INT> Map;
		for (INT i = 0; i < N; i++)
			Map.Add(*Keys[i], i);
		benchmark::DoNotOptimize(Map.GetPairs().GetData());
	}
	State.SetItemsProcessed(State.iterations() * N);
}
void BM_MapStringAdd_Std(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	const std::vector<FString> Keys = MakeKeys(N);
	for (auto _ : State)
	{
		std::unordered_map<FString, INT, FStringHasher, FStringEqual> Map;
		for (INT i = 0; i < N; i++)
			Map.emplace(*Keys[i], i);
		benchmark::DoNotOptimize(&Map);
	}
	State.SetItemsProcessed(State.iterations() * N);
}
} // namespace

BENCHMARK(BM_MapIntFind_TMap)->Arg(64)->Arg(4096)->Arg(65536)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapIntFind_Std)->Arg(64)->Arg(4096)->Arg(65536)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapIntAdd_TMap)->Arg(64)->Arg(4096)->Arg(65536)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapIntAdd_Std)->Arg(64)->Arg(4096)->Arg(65536)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapStringFind_TMap)->Arg(64)->Arg(4096)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapStringFind_Std)->Arg(64)->Arg(4096)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapStringAdd_TMap)->Arg(64)->Arg(4096)->Apply(ZrBench::Compared);
BENCHMARK(BM_MapStringAdd_Std)->Arg(64)->Arg(4096)->Apply(ZrBench::Compared);
