// The memory cache: fetches that hit, and creation with eviction once the
// cache is full.
#include "ZrCache.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
typedef FMemCache::FCacheItem FItem;

// A cache of Bytes filled with Count unlocked blocks of Bytes / Count bytes,
// ids 1 to Count.
std::unique_ptr<FMemCache> FilledCache(INT Bytes, INT Count)
{
	auto Cache = std::make_unique<FMemCache>();
	Cache->Init(Bytes, 4096);
	for (INT i = 1; i <= Count; i++)
	{
		FItem* Item = nullptr;
		Cache->Create(QWORD(i), Item, Bytes / Count, 8);
		Item->Unlock();
	}
	Cache->Tick();
	return Cache;
}

// The same block asked for again and again (the most-recently-used path).
void BM_MemCacheGetHitMru(benchmark::State& State)
{
	auto Cache = FilledCache(4 << 20, 1024);
	FItem* Item = nullptr;
	for (auto _ : State)
	{
		BYTE* Data = Cache->Get(77, Item, 8);
		benchmark::DoNotOptimize(Data);
		Item->Unlock();
	}
	State.SetItemsProcessed(State.iterations());
	Cache->Exit(1);
}

// Blocks asked for in turn, each a hash-chain lookup; range(0) blocks cached.
void BM_MemCacheGetHitHash(benchmark::State& State)
{
	const INT Count = INT(State.range(0));
	auto Cache = FilledCache(4 << 20, Count);
	FItem* Item = nullptr;
	QWORD Id = 1;
	for (auto _ : State)
	{
		BYTE* Data = Cache->Get(Id, Item, 8);
		benchmark::DoNotOptimize(Data);
		Item->Unlock();
		Id = Id == QWORD(Count) ? 1 : Id + 1;
	}
	State.SetItemsProcessed(State.iterations());
	Cache->Exit(1);
}

// A miss: the hash chain of an id that is not cached.
void BM_MemCacheGetMiss(benchmark::State& State)
{
	auto Cache = FilledCache(4 << 20, 1024);
	FItem* Item = nullptr;
	QWORD Id = 100000;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Cache->Get(Id++, Item, 8));
	}
	State.SetItemsProcessed(State.iterations());
	Cache->Exit(1);
}

// A full cache of range(0) blocks: every create evicts (the whole item list
// is walked once), one tick every 64 creates.
void BM_MemCacheCreateEvictChurn(benchmark::State& State)
{
	const INT Count = INT(State.range(0));
	const INT Bytes = 4 << 20;
	auto Cache = FilledCache(Bytes, Count);
	QWORD Id = QWORD(Count) + 1;
	INT Sizes[4] = {Bytes / Count, Bytes / Count / 2, Bytes / Count * 3 / 2, Bytes / Count / 4};
	for (auto _ : State)
	{
		FItem* Item = nullptr;
		BYTE* Data = Cache->Create(Id, Item, Sizes[Id & 3], 8);
		benchmark::DoNotOptimize(Data);
		Item->Unlock();
		if ((++Id & 63) == 0)
			Cache->Tick();
	}
	State.SetItemsProcessed(State.iterations());
	Cache->Exit(1);
}

// One tick over range(0) cached blocks.
void BM_MemCacheTick(benchmark::State& State)
{
	auto Cache = FilledCache(4 << 20, INT(State.range(0)));
	for (auto _ : State)
		Cache->Tick();
	State.SetItemsProcessed(State.iterations() * State.range(0));
	Cache->Exit(1);
}
} // namespace

BENCHMARK(BM_MemCacheGetHitMru);
BENCHMARK(BM_MemCacheGetHitHash)->Arg(64)->Arg(1024)->Arg(4000);
BENCHMARK(BM_MemCacheGetMiss);
BENCHMARK(BM_MemCacheCreateEvictChurn)->Arg(64)->Arg(1024)->Arg(4000);
BENCHMARK(BM_MemCacheTick)->Arg(1024)->Arg(4000);
