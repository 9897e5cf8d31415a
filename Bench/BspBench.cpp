// BSP checks on the kit's room against the brute-force oracle over the same
// polygons, in the same binary: zero-extent lines, swept boxes and points,
// and the fast line check.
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

// Runs Check(start, end) over the room's segments and reports checks per
// second.
template <typename F> void RunChecks(benchmark::State& State, F&& Check)
{
	FRoom& R = Room();
	size_t i = 0;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Check(R, R.Starts[i & 1023], R.Ends[i & 1023]));
		i++;
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_BspLineZeroExtent(benchmark::State& State)
{
	RunChecks(State,
	          [](FRoom& R, const FVector& S, const FVector& E)
	          {
		          FCheckResult Hit;
		          return R.Model->LineCheck(Hit, nullptr, E, S, FVector(0, 0, 0), 0, 0);
	          });
}
BENCHMARK(BM_BspLineZeroExtent);

// The fast line check (clear or not, no hit): what network relevancy asks
// twice per pawn and viewer.
void BM_BspFastLine(benchmark::State& State)
{
	RunChecks(State, [](FRoom& R, const FVector& S, const FVector& E) { return R.Model->FastLineCheck(E, S); });
}
BENCHMARK(BM_BspFastLine);

void BM_OracleLineZeroExtent(benchmark::State& State)
{
	RunChecks(State,
	          [](FRoom& R, const FVector& S, const FVector& E)
	          {
		          FLOAT T, Margin, Edge;
		          INT Face;
		          return R.Body->Solid(S, Margin) || R.Body->FirstHit(S, E, T, Face, Edge);
	          });
}
BENCHMARK(BM_OracleLineZeroExtent);

void BM_BspLineSweptBox(benchmark::State& State)
{
	RunChecks(State,
	          [](FRoom& R, const FVector& S, const FVector& E)
	          {
		          FCheckResult Hit;
		          return R.Model->LineCheck(Hit, nullptr, E, S, PawnExtent, 0, 0);
	          });
}
BENCHMARK(BM_BspLineSweptBox);

void BM_OracleLineSweptBox(benchmark::State& State)
{
	RunChecks(State,
	          [](FRoom& R, const FVector& S, const FVector& E)
	          {
		          FLOAT T, Margin;
		          return R.Body->SweptHit(S, E, PawnExtent, T, Margin);
	          });
}
BENCHMARK(BM_OracleLineSweptBox);

void BM_BspPoint(benchmark::State& State)
{
	RunChecks(State,
	          [](FRoom& R, const FVector& S, const FVector&)
	          {
		          FCheckResult Hit;
		          return R.Model->PointCheck(Hit, nullptr, S, FVector(0, 0, 0), 0);
	          });
}
BENCHMARK(BM_BspPoint);

void BM_OraclePoint(benchmark::State& State)
{
	RunChecks(State,
	          [](FRoom& R, const FVector& S, const FVector&)
	          {
		          FLOAT Margin;
		          return R.Body->Solid(S, Margin);
	          });
}
BENCHMARK(BM_OraclePoint);
} // namespace
