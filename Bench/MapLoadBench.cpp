// Map loading: UGameEngine::LoadMap of the generated BenchMap100, BenchMap1k
// and BenchMap10k (that many TestActors in the kit's room) on a headless
// server engine, reporting the time of each named phase per iteration
// (nested phases, Listen and BeginPlay, are inside InitGameInfo's time),
// against PackageDump reading the same file. Each iteration leaves the
// previous copy of the map (its ExitLevel phase) and loads it again.
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "PackageDump.h"
#include "ZrPackageFind.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unistd.h>

#ifdef ZR_GAME_DIR
namespace
{
std::map<std::string, DOUBLE>& PhaseTimes()
{
	static std::map<std::string, DOUBLE> Times;
	return Times;
}

void RecordPhase(const TCHAR* Phase, DOUBLE Seconds)
{
	std::string Name;
	for (const TCHAR* C = Phase; *C; C++)
		Name += char(*C & 0x7f);
	PhaseTimes()[Name] += Seconds;
}

// The engine with Core, Engine and TestGame loaded from the install tree;
// null when they could not be loaded.
UGameEngine* StartEngine()
{
	return ZrBench::StartHeadlessServerEngine();
}

const TCHAR* MapName(INT Actors)
{
	return Actors == 100 ? TEXT("BenchMap100") : Actors == 1000 ? TEXT("BenchMap1k") : TEXT("BenchMap10k");
}

void BM_LoadMap(benchmark::State& State)
{
	UGameEngine* Engine = StartEngine();
	if (!Engine)
	{
		State.SkipWithError("the install tree's packages did not load");
		return;
	}
	const INT Actors = static_cast<INT>(State.range(0));
	ZrBench::FNullOutput Null;
	FOutputDevice* SavedLog = GLog;
	GLog = &Null;
	PhaseTimes().clear();
	GLoadMapPhaseHook = &RecordPhase;
	DOUBLE Total = 0;
	for (auto _ : State)
	{
		FString Error;
		const DOUBLE T0 = appSeconds();
		ULevel* Level = Engine->LoadMap(FURL(nullptr, MapName(Actors), TRAVEL_Absolute), nullptr, nullptr, Error);
		Total += appSeconds() - T0;
		if (!Level)
		{
			State.SkipWithError("LoadMap failed");
			break;
		}
	}
	GLoadMapPhaseHook = nullptr;
	GLog = SavedLog;
	const DOUBLE N = static_cast<DOUBLE>(State.iterations() ? State.iterations() : 1);
	State.counters["total_ms"] = Total * 1e3 / N;
	for (const auto& Phase : PhaseTimes())
		State.counters[Phase.first + "_ms"] = Phase.second * 1e3 / N;
}
BENCHMARK(BM_LoadMap)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadMapPackageDump(benchmark::State& State)
{
	ZrBench::StartObjects();
	const INT Actors = static_cast<INT>(State.range(0));
	const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/") + MapName(Actors) + TEXT(".krv");
	DOUBLE Total = 0;
	for (auto _ : State)
	{
		const DOUBLE T0 = appSeconds();
		FPackageDump Dump;
		if (!Dump.ReadFile(*Path))
		{
			State.SkipWithError("PackageDump could not read the map");
			break;
		}
		benchmark::DoNotOptimize(Dump);
		Total += appSeconds() - T0;
	}
	State.counters["total_ms"] = Total * 1e3 / static_cast<DOUBLE>(State.iterations() ? State.iterations() : 1);
}
BENCHMARK(BM_LoadMapPackageDump)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
#endif
