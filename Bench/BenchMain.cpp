// Benchmark entry point: installs the engine's allocator like start-up does,
// and keeps freed memory mapped so that container benchmarks measure the
// containers rather than the kernel's page faults.
#include "ZrMalloc.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// Large blocks come from the heap (not a fresh mapping each time) and the
// heap is not handed back to the system; a first large block touches the
// pages once before any timing.
void KeepMemoryMapped()
{
	mallopt(M_MMAP_THRESHOLD, 512 << 20);
	mallopt(M_TRIM_THRESHOLD, 1 << 30);
	const size_t Size = size_t(64) << 20;
	if (void* Block = malloc(Size))
	{
		memset(Block, 1, Size);
		benchmark::DoNotOptimize(Block);
		free(Block);
	}
}
} // namespace

int main(int argc, char** argv)
{
	KeepMemoryMapped();
	appInstallDefaultMalloc();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
