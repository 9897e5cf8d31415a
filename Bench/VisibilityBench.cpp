// The box check of convex volumes, scalar against the four-plane form, on
// view frustums (five planes) and portal volumes (nine) with seeded boxes
// around them: the visibility walk's most frequent question.
#include "BenchSupport.h"
#include "Engine.h"

#include <vector>

namespace
{
struct FBoxCase
{
	FVector Origin, Extent;
};

struct FBoxBench
{
	std::vector<FConvexVolume> Volumes;
	std::vector<FBoxCase> Boxes;

	explicit FBoxBench(INT Planes)
	{
		DWORD Seed = 777;
		auto Next = [&Seed]()
		{
			Seed = Seed * 1103515245u + 12345u;
			return FLOAT((Seed >> 8) & 0xFFFF) / 65535.f * 2.f - 1.f;
		};
		for (INT v = 0; v < 64; v++)
		{
			FConvexVolume V;
			for (INT p = 0; p < Planes; p++)
			{
				FVector N = FVector(Next(), Next(), Next()).SafeNormal();
				if (N.IsZero())
					N = FVector(1, 0, 0);
				V.AddPlane(FPlane(N, 200.f + Next() * 100.f));
			}
			Volumes.push_back(V);
		}
		for (INT b = 0; b < 4096; b++)
			Boxes.push_back({FVector(Next() * 400.f, Next() * 400.f, Next() * 400.f),
			                 FVector(20.f + Next() * 10.f, 20.f + Next() * 10.f, 20.f + Next() * 10.f)});
	}
};

template <bool bVector> void BM_BoxCheck(benchmark::State& State)
{
	FBoxBench Bench(INT(State.range(0)));
	INT Sum = 0;
	size_t i = 0;
	for (auto _ : State)
	{
		const FConvexVolume& V = Bench.Volumes[i & 63];
		const FBoxCase& B = Bench.Boxes[i & 4095];
		Sum += bVector ? V.BoxCheck_altivec(B.Origin, B.Extent) : V.BoxCheck(B.Origin, B.Extent);
		i++;
	}
	benchmark::DoNotOptimize(Sum);
}
} // namespace

BENCHMARK_TEMPLATE(BM_BoxCheck, false)->Arg(5)->Arg(9)->Arg(32);
BENCHMARK_TEMPLATE(BM_BoxCheck, true)->Arg(5)->Arg(9)->Arg(32);
