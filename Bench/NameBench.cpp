// The name table: lookups of existing texts (hard-coded and added), lookups
// of absent texts, adding new names, and the hash-chain lengths of the 330
// hard-coded names alone and with 10,000 generated ones.
#include "ZrName.h"
#include "ZrString.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
enum
{
	GENERATED_NAMES = 10000
};

// Object-like names as packages and levels make them.
FString GeneratedText(INT i)
{
	static const TCHAR* const Prefixes[] = {TEXT("Pawn"),  TEXT("Light"),      TEXT("PlayerStart"), TEXT("Texture_"),
	                                        TEXT("Sound"), TEXT("StaticMesh"), TEXT("Emitter"),     TEXT("Brush")};
	return FString::Printf(TEXT("%s%i"), Prefixes[i % ARRAY_COUNT(Prefixes)], i);
}

// The table with the hard-coded names and the generated ones; the texts of
// both, for lookups.
struct FNameSetup
{
	std::vector<FString> Hardcoded;
	std::vector<FString> Generated;

	FNameSetup()
	{
		if (!FName::GetInitialized())
			FName::StaticInit();
		for (INT i = 0; i < MAX_HARDCODED_NAME_INDEX; i++)
			if (const FNameEntry* E = FName::GetEntry(i))
				Hardcoded.push_back(FString(E->Name));
		for (INT i = 0; i < GENERATED_NAMES; i++)
		{
			Generated.push_back(GeneratedText(i));
			FName(*Generated.back());
		}
	}
};

FNameSetup& Setup()
{
	static FNameSetup S;
	return S;
}

struct FChainStats
{
	INT Names = 0;
	INT UsedBins = 0;
	INT MaxChain = 0;
};

FChainStats ChainStats(const std::vector<const std::vector<FString>*>& Sets)
{
	std::vector<INT> Bins(FName::HASH_COUNT, 0);
	FChainStats S;
	for (const std::vector<FString>* Set : Sets)
		for (const FString& T : *Set)
		{
			INT& Len = Bins[FName::HashText(*T)];
			S.UsedBins += Len == 0;
			Len++;
			S.Names++;
			if (Len > S.MaxChain)
				S.MaxChain = Len;
		}
	return S;
}

void BM_NameFindHardcoded(benchmark::State& State)
{
	const std::vector<FString>& Texts = Setup().Hardcoded;
	for (auto _ : State)
	{
		INT Sum = 0;
		for (const FString& T : Texts)
			Sum += FName(*T, FNAME_FindOnly).GetIndex();
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * static_cast<INT>(Texts.size()));
}

void BM_NameFindAdded(benchmark::State& State)
{
	const std::vector<FString>& Texts = Setup().Generated;
	for (auto _ : State)
	{
		INT Sum = 0;
		for (const FString& T : Texts)
			Sum += FName(*T).GetIndex();
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * static_cast<INT>(Texts.size()));
}

void BM_NameFindAbsent(benchmark::State& State)
{
	Setup();
	std::vector<FString> Texts;
	for (INT i = 0; i < 1000; i++)
		Texts.push_back(FString::Printf(TEXT("NotAName%i"), i));
	for (auto _ : State)
	{
		INT Sum = 0;
		for (const FString& T : Texts)
			Sum += FName(*T, FNAME_FindOnly).GetIndex();
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * static_cast<INT>(Texts.size()));
}

// Adds 1000 new names per iteration; they are deleted again outside the
// timing, so later iterations reuse the freed indices as the table would
// after garbage collection.
void BM_NameAddNew(benchmark::State& State)
{
	Setup();
	std::vector<FString> Texts;
	for (INT i = 0; i < 1000; i++)
		Texts.push_back(FString::Printf(TEXT("FreshName%i"), i));
	std::vector<INT> Made(Texts.size());
	for (auto _ : State)
	{
		for (size_t i = 0; i < Texts.size(); i++)
			Made[i] = FName(*Texts[i]).GetIndex();
		State.PauseTiming();
		for (INT Index : Made)
			FName::DeleteEntry(Index);
		State.ResumeTiming();
	}
	State.SetItemsProcessed(State.iterations() * static_cast<INT>(Texts.size()));
}

void BM_NameHashChains(benchmark::State& State)
{
	FNameSetup& S = Setup();
	FChainStats Hard, All;
	for (auto _ : State)
	{
		Hard = ChainStats({&S.Hardcoded});
		All = ChainStats({&S.Hardcoded, &S.Generated});
		benchmark::DoNotOptimize(All);
	}
	State.counters["HardNames"] = Hard.Names;
	State.counters["HardBins"] = Hard.UsedBins;
	State.counters["HardMaxChain"] = Hard.MaxChain;
	State.counters["HardAvgChain"] = static_cast<double>(Hard.Names) / Hard.UsedBins;
	State.counters["AllNames"] = All.Names;
	State.counters["AllBins"] = All.UsedBins;
	State.counters["AllMaxChain"] = All.MaxChain;
	State.counters["AllAvgChain"] = static_cast<double>(All.Names) / All.UsedBins;
}
} // namespace

BENCHMARK(BM_NameFindHardcoded);
BENCHMARK(BM_NameFindAdded);
BENCHMARK(BM_NameFindAbsent);
BENCHMARK(BM_NameAddNew);
BENCHMARK(BM_NameHashChains)->Iterations(1);
