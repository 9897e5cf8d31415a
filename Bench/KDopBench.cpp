// kDOP tree checks against the loop over every triangle with the same
// triangle tests (the tests' oracle), on seeded soups of 1,000 and 10,000
// triangles: zero-extent lines and swept boxes. The argument is the
// triangle count; the counters give checks per second.
#include "BenchSupport.h"
#include "KDopOracle.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using ZrKDopOracle::FMeshHolder;

struct FSoup
{
	FMeshHolder Holder;
	std::vector<FVector> Starts, Ends;

	explicit FSoup(INT Count)
	{
		ZrBench::StartObjects();
		// The same density of triangles per volume at both sizes.
		const FLOAT Half = 1000.f * std::cbrt(FLOAT(Count) / 1000.f);
		const FBox Region(FVector(-Half, -Half, -Half), FVector(Half, Half, Half));
		ZrKDopOracle::MakeSoup(Holder, 42, Count, Region, 100.f);
		ZrBspOracle::FRandom Rand(7);
		for (INT i = 0; i < 1024; i++)
		{
			// Segments of about 400 units, the length of a typical trace.
			const FVector S = Rand.InBox(Region);
			Starts.push_back(S);
			Ends.push_back(S + Rand.InCube(-230, 230));
		}
	}
};

FSoup& Soup(INT Count)
{
	static FSoup Small(1000), Large(10000);
	return Count == 1000 ? Small : Large;
}

const FVector BoxExtent(25, 25, 44);

template <typename F> void RunChecks(benchmark::State& State, F&& Check)
{
	FSoup& S = Soup(INT(State.range(0)));
	size_t i = 0;
	INT Hits = 0;
	for (auto _ : State)
	{
		Hits += Check(S.Holder, S.Starts[i & 1023], S.Ends[i & 1023]);
		i++;
	}
	benchmark::DoNotOptimize(Hits);
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

// A zero-extent line (no extent given) or a swept box, through the tree or
// the loop over every triangle.
template <bool bTree> void LineChecks(benchmark::State& State)
{
	RunChecks(State,
	          [](const FMeshHolder& H, const FVector& S, const FVector& E)
	          {
		          FCheckResult R;
		          FkDOPLineCollisionCheck Check(R, nullptr, H.Mesh(), S, E);
		          return bTree ? H.Tree.LineCheck(Check) : ZrKDopOracle::BruteLineCheck(H, Check);
	          });
}
template <bool bTree> void BoxChecks(benchmark::State& State)
{
	RunChecks(State,
	          [](const FMeshHolder& H, const FVector& S, const FVector& E)
	          {
		          FCheckResult R;
		          FkDOPBoxCollisionCheck Check(R, nullptr, H.Mesh(), S, E, BoxExtent);
		          return bTree ? H.Tree.BoxCheck(Check) : ZrKDopOracle::BruteBoxCheck(H, Check);
	          });
}
void BM_KDopLine(benchmark::State& State)
{
	LineChecks<true>(State);
}
void BM_KDopLineEveryTriangle(benchmark::State& State)
{
	LineChecks<false>(State);
}
void BM_KDopBox(benchmark::State& State)
{
	BoxChecks<true>(State);
}
void BM_KDopBoxEveryTriangle(benchmark::State& State)
{
	BoxChecks<false>(State);
}
BENCHMARK(BM_KDopLine)->Arg(1000)->Arg(10000);
BENCHMARK(BM_KDopLineEveryTriangle)->Arg(1000)->Arg(10000);
BENCHMARK(BM_KDopBox)->Arg(1000)->Arg(10000);
BENCHMARK(BM_KDopBoxEveryTriangle)->Arg(1000)->Arg(10000);
} // namespace
