// CRC-32 and MD5 throughput against zlib's CRC-32, and Sort against
// std::sort.
#include "ZrChecksum.h"
#include "ZrSort.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace
{
// Times the kit's checksums and sorts beside library counterparts on the same input. The checksum
// benchmarks prepare their data once, outside the loop, and report bytes per second. The sort
// benchmarks draw equal integers from MakeInts and restore the unsorted order before each timed
// sort, reporting elements per second.
void BM_MemCrc(benchmark::State& State)
{
	const std::vector<BYTE> Data = ZrBench::SeededBytes(static_cast<SIZE_T>(State.range(0)));
	for (auto _ : State)
		benchmark::DoNotOptimize(appMemCrc(Data.data(), static_cast<INT>(Data.size()), 0));
	State.SetBytesProcessed(State.iterations() * State.range(0));
}
void BM_ZlibCrc32(benchmark::State& State)
{
	const std::vector<BYTE> Data = ZrBench::SeededBytes(static_cast<SIZE_T>(State.range(0)));
	for (auto _ : State)
		benchmark::DoNotOptimize(crc32(0L, Data.data(), static_cast<uInt>(Data.size())));
	State.SetBytesProcessed(State.iterations() * State.range(0));
}
void BM_StrCrc(benchmark::State& State)
{
	// One element more than the requested length leaves room for the terminator, which the byte
	// count leaves out. The count takes two bytes per character, so 16 characters are reported as
	// 32 bytes.
	std::vector<TCHAR> Text(static_cast<SIZE_T>(State.range(0)) + 1, 'a');
	Text.back() = 0;
	for (auto _ : State)
		benchmark::DoNotOptimize(appStrCrcCaps(Text.data()));
	State.SetBytesProcessed(State.iterations() * State.range(0) * 2);
}
void BM_MD5(benchmark::State& State)
{
	const std::vector<BYTE> Data = ZrBench::SeededBytes(static_cast<SIZE_T>(State.range(0)));
	for (auto _ : State)
	{
		// A digest is finished in each iteration, so the context has to start afresh and the rate
		// includes setup and finalization, which weigh most at 64 bytes.
		FMD5Context Context;
		appMD5Init(&Context);
		appMD5Update(&Context, Data.data(), static_cast<DWORD>(Data.size()));
		BYTE Digest[16];
		appMD5Final(Digest, &Context);
		benchmark::DoNotOptimize(Digest);
	}
	State.SetBytesProcessed(State.iterations() * State.range(0));
}

std::vector<INT> MakeInts(INT Count)
{
	std::vector<INT> Ints(static_cast<SIZE_T>(Count));
	// The fixed seed gives the same sequence on each call, so the three sorts get identical input
	// for a given size.
	DWORD Seed = 7;
	for (INT& X : Ints)
	{
		Seed = Seed * 1664525u + 1013904223u;
		// The shift clears the top bit, so the values are never negative. The first step turns 7
		// into 1025555898 and stores 512777949.
		X = static_cast<INT>(Seed >> 1);
	}
	return Ints;
}
INT IntCompare(INT A, INT B)
{
	// Comparing instead of subtracting keeps the sign right where a difference would overflow INT.
	return A < B ? -1 : A > B ? 1 : 0;
}

void BM_SortInts(benchmark::State& State)
{
	const std::vector<INT> Source = MakeInts(static_cast<INT>(State.range(0)));
	std::vector<INT> Work;
	for (auto _ : State)
	{
		State.PauseTiming();
		// The sort works in place, so without a fresh copy later iterations would time input that
		// is already sorted. The copy falls in the paused stretch.
		Work = Source;
		State.ResumeTiming();
		Sort(Work.data(), static_cast<INT>(Work.size()), IntCompare);
		benchmark::DoNotOptimize(Work.data());
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
void BM_StdSortInts(benchmark::State& State)
{
	const std::vector<INT> Source = MakeInts(static_cast<INT>(State.range(0)));
	std::vector<INT> Work;
	for (auto _ : State)
	{
		State.PauseTiming();
		Work = Source;
		State.ResumeTiming();
		std::sort(Work.begin(), Work.end());
		benchmark::DoNotOptimize(Work.data());
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
void BM_QsortInts(benchmark::State& State)
{
	const std::vector<INT> Source = MakeInts(static_cast<INT>(State.range(0)));
	std::vector<INT> Work;
	for (auto _ : State)
	{
		State.PauseTiming();
		Work = Source;
		State.ResumeTiming();
		// appQsort hands over untyped element pointers, so the lambda casts them and applies the
		// same ordering as BM_SortInts.
		appQsort(Work.data(), static_cast<INT>(Work.size()), sizeof(INT), [](const void* A, const void* B) {
			return IntCompare(*static_cast<const INT*>(A), *static_cast<const INT*>(B));
		});
		benchmark::DoNotOptimize(Work.data());
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
} // namespace

BENCHMARK(BM_MemCrc)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_StrCrc)->Arg(16)->Arg(1024);
BENCHMARK(BM_MD5)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_SortInts)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_StdSortInts)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_QsortInts)->Arg(100)->Arg(10000)->Arg(1000000);
