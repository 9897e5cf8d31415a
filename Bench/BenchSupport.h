// What every benchmark needs before it runs, whatever ran before it in the
// same process: the name table, the object system with the Core classes,
// and a real file manager in place of the stand-by one. Each benchmark
// calls ZrBench::StartObjects() first; repeated calls do nothing.
#pragma once

#include "ZrFileManagerLinux.h"
#include "ZrOutputDevice.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

#include <cstring>
#include <initializer_list>

namespace ZrBench
{
// A feedback context whose reports go nowhere while a tool's pass is timed
// (slow tasks, statuses and map-check entries included).
class FQuietWarn : public FFeedbackContext
{
public:
	void Serialize(const TCHAR*, EName) override {}
	UBOOL YesNo(const TCHAR*) override { return 1; }
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdate(INT, INT, const TCHAR*) override { return 1; }
	void SetContext(FContextSupplier*) override {}
};

inline void StartObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	if (GFileManager == appFileManagerStandby())
	{
		static FFileManagerLinux Files;
		Files.Init(0);
		GFileManager = &Files;
	}
}

// The operand code of a native call as compiled script passes it: one float
// constant per argument, then the end of the parameters.
inline TArray<BYTE> FloatOperands(std::initializer_list<FLOAT> Args)
{
	TArray<BYTE> B;
	for (FLOAT V : Args)
	{
		B.AddItem(EX_FloatConst);
		BYTE Raw[4];
		std::memcpy(Raw, &V, 4);
		for (BYTE R : Raw)
			B.AddItem(R);
	}
	B.AddItem(EX_EndFunctionParms);
	return B;
}
} // namespace ZrBench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace ZrBench
{
// Count bytes of a fixed pseudo-random sequence (the same in every run).
inline std::vector<BYTE> SeededBytes(SIZE_T Count)
{
	std::vector<BYTE> Bytes(Count);
	DWORD Seed = 1;
	for (BYTE& B : Bytes)
	{
		Seed = Seed * 1664525u + 1013904223u;
		B = static_cast<BYTE>(Seed >> 24);
	}
	return Bytes;
}

// Total spread over State's iterations, 0 before any ran: a counter of how
// much each pass did.
inline double PerIteration(const benchmark::State& State, double Total)
{
	return State.iterations() ? Total / double(State.iterations()) : 0.0;
}

// For side-by-side comparisons (the engine's containers against the
// standard library's): five repetitions, reported as their mean, median and
// minimum; the minimum is the figure to compare, since it is the run the
// rest of the machine disturbed least.
inline void Compared(benchmark::internal::Benchmark* B)
{
	B->Repetitions(5)
	    ->ComputeStatistics("min", [](const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); })
	    ->ReportAggregatesOnly(true);
}
} // namespace ZrBench

#include <chrono>
#include <utility>

namespace ZrBench
{
// A side-by-side comparison inside one benchmark: the engine's pass and the
// standard library's pass over the same data run in alternation, their
// order swapped every iteration, so that both meet the same state of a
// shared machine (load, cache contention, clock speed) instead of two
// stretches of time seconds apart. Each sample times Batch passes of one
// side on the monotonic clock; the fastest sample of each side over the
// whole run is kept, which drops samples that a context switch or another
// process's burst landed in. Reported counters: engine_ns and std_ns (the
// fastest pass per item) and ratio (engine over standard). Register such a
// benchmark with Paired: five short repetitions, whose median ratio is the
// figure to compare (a repetition that spent its whole run beside a busy
// hyperthread sibling moves one side more than the other; the median drops
// it whichever way it goes).
// The alternation itself: each sample times Batch passes of one side,
// the order swapped every iteration; returns the fastest sample of each
// side in seconds (engine, then the other).
template <class FEngine, class FStd>
std::pair<double, double> PairedBestSamples(benchmark::State& State, INT Batch, FEngine&& Engine, FStd&& Std)
{
	using FClock = std::chrono::steady_clock;
	double BestEngine = 1e30, BestStd = 1e30;
	auto Sample = [Batch](auto& Pass) {
		const FClock::time_point T0 = FClock::now();
		for (INT i = 0; i < Batch; i++)
			Pass();
		return std::chrono::duration<double>(FClock::now() - T0).count();
	};
	bool EngineFirst = true;
	for (auto _ : State)
	{
		if (EngineFirst)
		{
			BestEngine = std::min(BestEngine, Sample(Engine));
			BestStd = std::min(BestStd, Sample(Std));
		}
		else
		{
			BestStd = std::min(BestStd, Sample(Std));
			BestEngine = std::min(BestEngine, Sample(Engine));
		}
		EngineFirst = !EngineFirst;
	}
	return {BestEngine, BestStd};
}

template <class FEngine, class FStd>
void PairedPasses(benchmark::State& State, INT Items, FEngine&& Engine, FStd&& Std)
{
	// Samples of about 16,000 items: long enough for the clock, short
	// enough to fit between context switches.
	const INT Batch = Items >= 16384 ? 1 : 16384 / Items;
	const std::pair<double, double> Best = PairedBestSamples(State, Batch, Engine, Std);
	const double PerItem = 1e9 / (double(Batch) * Items);
	State.counters["engine_ns"] = Best.first * PerItem;
	State.counters["std_ns"] = Best.second * PerItem;
	State.counters["ratio"] = Best.first / Best.second;
	State.SetItemsProcessed(State.iterations() * Batch * Items * 2);
}
} // namespace ZrBench

namespace ZrBench
{
// Registration of a PairedPasses benchmark.
inline void Paired(benchmark::internal::Benchmark* B)
{
	B->MinTime(0.2)->Repetitions(5)->ReportAggregatesOnly(true);
}
} // namespace ZrBench
