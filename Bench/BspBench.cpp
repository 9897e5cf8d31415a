// BSP checks on the kit's room against the brute-force oracle over the same
// polygons, in the same binary: zero-extent lines, swept boxes and points.
// The counters give checks per second.
#include "BspKit.h"
#include "BspOracle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct FRoom
{
	UModel* Model = nullptr;
	ZrBspOracle::FBody* Body = nullptr;
	std::vector<FVector> Starts, Ends;

	FRoom()
	{
		if (!FName::GetInitialized())
			FName::StaticInit();
		if (!UObject::GetInitialized())
		{
			RegisterCoreClasses();
			UObject::StaticInit();
		}
		RegisterEngineClasses();
		FString Error;
		Model = appBspKitBuild(BSPKIT_Room, UObject::CreatePackage(nullptr, TEXT("BspBench")), Error);
		check(Model);
		Body = new ZrBspOracle::FBody(*Model, 1, appBspKitShapePlanes(BSPKIT_Room), FMatrix::Identity);
		ZrBspOracle::FRandom Rand(7);
		const FBox Region(FVector(-600, -600, -300), FVector(600, 600, 300));
		for (INT i = 0; i < 1024; i++)
		{
			Starts.push_back(Rand.InBox(Region));
			Ends.push_back(Rand.InBox(Region));
		}
	}
};
FRoom& Room()
{
	static FRoom R;
	return R;
}
const FVector PawnExtent(25, 25, 44);

void BM_BspLineZeroExtent(benchmark::State& State)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		FCheckResult Hit;
		benchmark::DoNotOptimize(R.Model->LineCheck(Hit, nullptr, R.Ends[i & 1023], R.Starts[i & 1023],
		                                            FVector(0, 0, 0), 0, 0));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BspLineZeroExtent);

void BM_OracleLineZeroExtent(benchmark::State& State)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		FLOAT T, Margin, Edge;
		INT Face;
		const bool Solid = R.Body->Solid(R.Starts[i & 1023], Margin);
		benchmark::DoNotOptimize(Solid || R.Body->FirstHit(R.Starts[i & 1023], R.Ends[i & 1023], T, Face, Edge));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OracleLineZeroExtent);

void BM_BspLineSweptBox(benchmark::State& State)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		FCheckResult Hit;
		benchmark::DoNotOptimize(
		    R.Model->LineCheck(Hit, nullptr, R.Ends[i & 1023], R.Starts[i & 1023], PawnExtent, 0, 0));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BspLineSweptBox);

void BM_OracleLineSweptBox(benchmark::State& State)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		FLOAT T, Margin;
		benchmark::DoNotOptimize(R.Body->SweptHit(R.Starts[i & 1023], R.Ends[i & 1023], PawnExtent, T, Margin));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OracleLineSweptBox);

void BM_BspPoint(benchmark::State& State)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		FCheckResult Hit;
		benchmark::DoNotOptimize(R.Model->PointCheck(Hit, nullptr, R.Starts[i & 1023], FVector(0, 0, 0), 0));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BspPoint);

void BM_OraclePoint(benchmark::State& State)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		FLOAT Margin;
		benchmark::DoNotOptimize(R.Body->Solid(R.Starts[i & 1023], Margin));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OraclePoint);
} // namespace
