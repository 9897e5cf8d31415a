// Benchmark entry point: installs the engine's allocator like start-up does.
#include "FMalloc.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
	appInstallDefaultMalloc();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
