// TMap against std::unordered_map doing the same work in the same binary:
// finds of present keys and adds into a fresh map, with INT and FString keys.
// Each benchmark runs both containers in alternation and reports their
// fastest passes and the ratio (see ZrBench::PairedPasses).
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

// Finds of every present key.
void BM_MapIntFind(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	TMap<INT, INT> Map;
	std::unordered_map<INT, INT> Std;
	for (INT i = 0; i < N; i++)
	{
		Map.Add(i * 7919, i);
		Std.emplace(i * 7919, i);
	}
	ZrBench::PairedPasses(
	    State, N,
	    [&] {
		    INT Sum = 0;
		    for (INT i = 0; i < N; i++)
			    Sum += *Map.Find(i * 7919);
		    benchmark::DoNotOptimize(Sum);
	    },
	    [&] {
		    INT Sum = 0;
		    for (INT i = 0; i < N; i++)
			    Sum += Std.find(i * 7919)->second;
		    benchmark::DoNotOptimize(Sum);
	    });
}

// Adds into a fresh map, which is then freed.
void BM_MapIntAdd(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	ZrBench::PairedPasses(
	    State, N,
	    [&] {
		    TMap<INT, INT> Map;
		    for (INT i = 0; i < N; i++)
			    Map.Add(i * 7919, i);
		    benchmark::DoNotOptimize(Map.GetPairs().GetData());
	    },
	    [&] {
		    std::unordered_map<INT, INT> Std;
		    for (INT i = 0; i < N; i++)
			    Std.emplace(i * 7919, i);
		    benchmark::DoNotOptimize(&Std);
	    });
}

void BM_MapStringFind(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	const std::vector<FString> Keys = MakeKeys(N);
	TMap<FString, INT> Map;
	std::unordered_map<FString, INT, FStringHasher, FStringEqual> Std;
	for (INT i = 0; i < N; i++)
	{
		Map.Add(*Keys[i], i);
		Std.emplace(Keys[i], i);
	}
	ZrBench::PairedPasses(
	    State, N,
	    [&] {
		    INT Sum = 0;
		    for (INT i = 0; i < N; i++)
			    Sum += *Map.Find(Keys[i]);
		    benchmark::DoNotOptimize(Sum);
	    },
	    [&] {
		    INT Sum = 0;
		    for (INT i = 0; i < N; i++)
			    Sum += Std.find(Keys[i])->second;
		    benchmark::DoNotOptimize(Sum);
	    });
}

void BM_MapStringAdd(benchmark::State& State)
{
	const INT N = static_cast<INT>(State.range(0));
	const std::vector<FString> Keys = MakeKeys(N);
	ZrBench::PairedPasses(
	    State, N,
	    [&] {
		    TMap<FString, INT> Map;
		    for (INT i = 0; i < N; i++)
			    Map.Add(*Keys[i], i);
		    benchmark::DoNotOptimize(Map.GetPairs().GetData());
	    },
	    [&] {
		    std::unordered_map<FString, INT, FStringHasher, FStringEqual> Std;
		    for (INT i = 0; i < N; i++)
			    Std.emplace(*Keys[i], i);
		    benchmark::DoNotOptimize(&Std);
	    });
}
} // namespace

BENCHMARK(BM_MapIntFind)->Arg(64)->Arg(4096)->Arg(65536)->Apply(ZrBench::Paired);
BENCHMARK(BM_MapIntAdd)->Arg(64)->Arg(4096)->Arg(65536)->Apply(ZrBench::Paired);
BENCHMARK(BM_MapStringFind)->Arg(64)->Arg(4096)->Apply(ZrBench::Paired);
BENCHMARK(BM_MapStringAdd)->Arg(64)->Arg(4096)->Apply(ZrBench::Paired);
