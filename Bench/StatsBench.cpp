// The statistics store: the per-frame Clear with the full engine table,
// counter updates (unchecked and checked), the moving average of the
// on-screen page, the benchmark line, and registering the engine table.
#include "ZrEngineStats.h"
#include "ZrStats.h"

#include <benchmark/benchmark.h>

namespace
{
// A store holding the engine's 124 counters.
struct FEngineStore
{
	FStats Stats;
	FEngineStats Table;
	FEngineStore() { Table.Init(Stats); }
};

// The frame's reset: two block copies and two block fills.
void BM_StatsClearEngineTable(benchmark::State& State)
{
	FEngineStore Store;
	for (auto _ : State)
	{
		Store.Stats.Clear();
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsClearEngineTable);

// A frame's worth of measuring: 124 counters, one add each, then the reset.
void BM_StatsFrameOfAddsAndClear(benchmark::State& State)
{
	FEngineStore Store;
	const FEngineStats::FCounterInfo* Counters = FEngineStats::Counters();
	INT Indices[ENGINE_STATS_COUNT];
	for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
		Indices[i] = Store.Table.*Counters[i].Field;
	DWORD Amount = 1;
	for (auto _ : State)
	{
		for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
			Store.Stats.DwordValues(Indices[i]) += Amount;
		Store.Stats.Clear();
		benchmark::ClobberMemory();
		Amount++;
	}
	State.SetItemsProcessed(State.iterations() * ENGINE_STATS_COUNT);
}
BENCHMARK(BM_StatsFrameOfAddsAndClear);

// One update through the table: the unchecked add of measuring code.
void BM_StatsAddUnchecked(benchmark::State& State)
{
	FEngineStore Store;
	DWORD Amount = 1;
	for (auto _ : State)
	{
		Store.Stats.DwordValues(Store.Table.STATS_BSP_Triangles) += Amount++;
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsAddUnchecked);

// The checked add that drops unset indices.
void BM_StatsAddChecked(benchmark::State& State)
{
	FEngineStore Store;
	DWORD Amount = 1;
	for (auto _ : State)
	{
		Store.Stats.AddDword(Store.Table.STATS_BSP_Triangles, Amount++);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsAddChecked);

// A lookup of a finished frame's value, checked.
void BM_StatsReadPrevious(benchmark::State& State)
{
	FEngineStore Store;
	Store.Stats.DwordValues(Store.Table.STATS_Game_Script) = 77;
	Store.Stats.Clear();
	for (auto _ : State)
		benchmark::DoNotOptimize(Store.Stats.GetDwordPrevious(Store.Table.STATS_Game_Script));
}
BENCHMARK(BM_StatsReadPrevious);

// A time measured in place around an empty stretch (two time-base reads).
void BM_StatsClockInPlace(benchmark::State& State)
{
	FEngineStore Store;
	const INT Index = Store.Table.STATS_Game_Actor;
	for (auto _ : State)
	{
		Store.Stats.DwordValues(Index) -= appCycles();
		Store.Stats.DwordValues(Index) += appCycles() - 12;
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsClockInPlace);

// The page's seven mesh averages over 40 frames.
void BM_StatsMovingAverageSeven(benchmark::State& State)
{
	FEngineStore Store;
	const INT Mesh[] = {Store.Table.STATS_Mesh_Skin, Store.Table.STATS_Mesh_Result, Store.Table.STATS_Mesh_LOD,
	                    Store.Table.STATS_Mesh_Skel, Store.Table.STATS_Mesh_Pose,   Store.Table.STATS_Mesh_Rigid,
	                    Store.Table.STATS_Mesh_Draw};
	DWORD Value = 1;
	for (auto _ : State)
		for (INT Index : Mesh)
		{
			Store.Stats.DwordValues(Index) = Value++;
			Store.Stats.CalcMovingAverage(Index, 40);
		}
}
BENCHMARK(BM_StatsMovingAverageSeven);

// One values line of the benchmark file with the engine table.
void BM_StatsUpdateStringValues(benchmark::State& State)
{
	FEngineStore Store;
	for (auto _ : State)
	{
		FString Line;
		benchmark::DoNotOptimize(Store.Stats.UpdateString(Line, 0));
	}
}
BENCHMARK(BM_StatsUpdateStringValues);

// Registering the whole engine table into a fresh store.
void BM_StatsRegisterEngineTable(benchmark::State& State)
{
	for (auto _ : State)
	{
		FEngineStore Store;
		benchmark::DoNotOptimize(Store.Table.STATS_Net_ControlTime);
	}
}
BENCHMARK(BM_StatsRegisterEngineTable);

// Restoring the table from a store that already holds the counters.
void BM_StatsRestoreEngineTable(benchmark::State& State)
{
	FEngineStore Store;
	for (auto _ : State)
	{
		FEngineStats Table;
		Table.Init(Store.Stats);
		benchmark::DoNotOptimize(Table.STATS_Net_ControlTime);
	}
}
BENCHMARK(BM_StatsRestoreEngineTable);
} // namespace
