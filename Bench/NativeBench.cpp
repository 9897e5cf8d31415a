// Float math natives per second: each call steps its float constant
// operands, finishes its parameter list and writes the result, as compiled
// script calls it.
#include "BenchSupport.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrName.h"
#include "ZrObject.h"
#include "ZrScriptCore.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
void EnsureStarted()
{
	// RunNative calls this before it indexes GNatives, so the natives are registered by the time
	// the table is read.
	ZrBench::StartObjects();
	RegisterCoreNatives();
}

// Args is encoded into script bytes once, before timing starts, and every iteration replays those
// same bytes through the native at index Number.
void RunNative(benchmark::State& State, INT Number, std::initializer_list<FLOAT> Args)
{
	EnsureStarted();
	TArray<BYTE> Code = ZrBench::FloatOperands(Args);
	UObject* Obj = UObject::GetTransientPackage();
	FFrame Stack(Obj);
	const Native Func = GNatives[Number];
	FLOAT Result = 0.f;
	for (auto _ : State)
	{
		// The native moves Stack.Code past its operands as it reads them, so the pointer goes back
		// to the start before each call; otherwise the second call would read beyond the array.
		Stack.Code = Code.GetData();
		Func(Obj, Stack, &Result);
		benchmark::DoNotOptimize(Result);
	}
	State.SetItemsProcessed(State.iterations());
}

void BM_NativeAddFloat(benchmark::State& S)
{
	RunNative(S, 174, {1.5f, 2.25f});
}
void BM_NativeMultiplyFloat(benchmark::State& S)
{
	RunNative(S, 171, {1.5f, 2.25f});
}
void BM_NativeSin(benchmark::State& S)
{
	RunNative(S, 187, {0.75f});
}
void BM_NativeSqrt(benchmark::State& S)
{
	RunNative(S, 193, {2.f});
}
void BM_NativeAtan(benchmark::State& S)
{
	RunNative(S, 190, {1.f, 2.f});
}
void BM_NativeFClamp(benchmark::State& S)
{
	// 0.5 already lies between 0 and 1, so neither bound replaces it.
	RunNative(S, 246, {0.5f, 0.f, 1.f});
}
void BM_NativeLerp(benchmark::State& S)
{
	RunNative(S, 247, {0.5f, 0.f, 10.f});
}
void BM_NativeRound(benchmark::State& S)
{
	RunNative(S, 257, {-2.5f});
}
void BM_NativeFRand(benchmark::State& S)
{
	// With no operands, the call only has its parameter list to finish.
	RunNative(S, 195, {});
}
BENCHMARK(BM_NativeAddFloat);
BENCHMARK(BM_NativeMultiplyFloat);
BENCHMARK(BM_NativeSin);
BENCHMARK(BM_NativeSqrt);
BENCHMARK(BM_NativeAtan);
BENCHMARK(BM_NativeFClamp);
BENCHMARK(BM_NativeLerp);
BENCHMARK(BM_NativeRound);
BENCHMARK(BM_NativeFRand);
} // namespace
