// What every benchmark needs before it runs, whatever ran before it in the
// same process: the name table, the object system with the Core classes,
// and a real file manager in place of the stand-by one. Each benchmark
// calls ZrBench::StartObjects() first; repeated calls do nothing.
#pragma once

#include "ZrFileManagerLinux.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObject.h"

namespace ZrBench
{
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
} // namespace ZrBench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace ZrBench
{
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
