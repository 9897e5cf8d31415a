// Math: the program's square root (accuracy and speed against the C
// library's), vector and matrix throughput, the box tests.
#include "ZrMath.h"
#include "ZrMathQuat.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <vector>

namespace
{
// Times scalar roots and vector, matrix, quaternion and line-box routines under Google Benchmark,
// and measures how far appSqrt strays from the true root. The array-based runs build their inputs
// with MakeFloats, directly or through MakeVectors, before the timed loop, so generation is not
// timed and paired runs see identical data. Results pass through DoNotOptimize so that the
// compiler cannot drop the work. The accuracy run instead makes a single sweep and reports
// counters rather than a rate.
enum
{
	NumValues = 4096
};

// A fixed spread of inputs (no random generator: the figures must repeat).
std::vector<FLOAT> MakeFloats(FLOAT Lo, FLOAT Hi)
{
	std::vector<FLOAT> Values(NumValues);
	DWORD State = 12345;
	for (FLOAT& V : Values)
	{
		// The unsigned product wraps modulo 2^32, which is the generator's modulus. From 12345 the
		// first state is 87628868.
		State = State * 1664525u + 1013904223u;
		// The top 24 bits convert to FLOAT exactly, and 1/16777216 scales them to 0 up to just
		// under 1. The first state gives 342300, or about 0.0204, so the range 0 to 1e6 starts
		// near 20403. Hi itself can appear only through rounding.
		V = Lo + (Hi - Lo) * FLOAT(State >> 8) * (1.f / 16777216.f);
	}
	return Values;
}

// Each component reads the same 4096 floats in a different order. The strides 7 and 13 are odd, so
// they share no factor with 4096 and each index formula visits every element once; i = 0 takes
// elements 0, 1 and 5. An even NumValues keeps 7 and 13 usable only while it is not a multiple of
// either.
std::vector<FVector> MakeVectors()
{
	const std::vector<FLOAT> F = MakeFloats(-1000.f, 1000.f);
	std::vector<FVector> Values(NumValues);
	for (INT i = 0; i < NumValues; i++)
		Values[i] = FVector(F[i], F[(i * 7 + 1) % NumValues], F[(i * 13 + 5) % NumValues]);
	return Values;
}

// Distance in units of the last place between two positive floats.
DOUBLE UlpDistance(FLOAT A, DOUBLE Exact)
{
	// The unit is the gap from the nearest float up to the next one, while the error is taken from
	// the unrounded double. A correctly rounded result therefore scores up to about 0.5 instead of
	// 0: for the root of 2 it is about 0.2.
	const FLOAT Rounded = FLOAT(Exact);
	const DOUBLE Ulp = DOUBLE(std::nextafter(Rounded, std::numeric_limits<FLOAT>::infinity())) - DOUBLE(Rounded);
	return std::fabs(DOUBLE(A) - Exact) / Ulp;
}
} // namespace

// Accuracy over every 64th float from the smallest denormal to the largest
// finite value (about 33 million arguments), reported as counters.
static void BM_MathSqrtAccuracy(benchmark::State& State)
{
	DOUBLE MaxRel = 0.0, SumRel = 0.0, MaxUlps = 0.0;
	QWORD Count = 0, Exact = 0;
	for (auto _ : State)
	{
		// Cleared on each pass so that the counters describe one sweep, however many iterations
		// run.
		MaxRel = SumRel = MaxUlps = 0.0;
		Count = Exact = 0;
		// Positive floats sort in the order of their bit patterns, and 0x7f800000 is infinity, so
		// the sweep stays finite. Starting at 1 leaves out zero, which keeps the division by
		// Reference defined. The step of 64 gives 33423360 arguments.
		for (DWORD Bits = 1; Bits < 0x7f800000u; Bits += 64)
		{
			const FLOAT X = std::bit_cast<FLOAT>(Bits);
			const FLOAT Mine = appSqrt(X);
			// The root is taken in double, where even the smallest FLOAT denormal is a normal
			// number, so the reference error is negligible beside a FLOAT's.
			const DOUBLE Reference = std::sqrt(DOUBLE(X));
			const DOUBLE Rel = std::fabs(DOUBLE(Mine) - Reference) / Reference;
			MaxRel = Rel > MaxRel ? Rel : MaxRel;
			SumRel += Rel;
			const DOUBLE Ulps = UlpDistance(Mine, Reference);
			MaxUlps = Ulps > MaxUlps ? Ulps : MaxUlps;
			// Adds 1 when the result equals the FLOAT overload of std::sqrt bit for value, which
			// is the correctly rounded root under IEEE arithmetic.
			Exact += Mine == std::sqrt(X);
			Count++;
		}
	}
	State.counters["MaxRelErr"] = MaxRel;
	State.counters["MeanRelErr"] = SumRel / DOUBLE(Count);
	State.counters["MaxUlps"] = MaxUlps;
	State.counters["CorrectlyRounded%"] = 100.0 * DOUBLE(Exact) / DOUBLE(Count);
	State.counters["Args"] = DOUBLE(Count);
}
// One iteration is enough because the sweep is deterministic and a repeat would give the same
// counters.
BENCHMARK(BM_MathSqrtAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_MathSqrt(benchmark::State& State)
{
	const std::vector<FLOAT> In = MakeFloats(0.f, 1e6f);
	for (auto _ : State)
		for (FLOAT X : In)
			benchmark::DoNotOptimize(appSqrt(X));
	// Counting every element makes the reported rate one per root, not one per pass over the
	// array.
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathSqrt);

static void BM_MathStdSqrt(benchmark::State& State)
{
	const std::vector<FLOAT> In = MakeFloats(0.f, 1e6f);
	for (auto _ : State)
		for (FLOAT X : In)
			benchmark::DoNotOptimize(std::sqrt(X));
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathStdSqrt);

static void BM_MathInvSqrt(benchmark::State& State)
{
	// The lower bound keeps zero out of the reciprocal; BM_MathStdInvSqrt must use the same range
	// to stay comparable.
	const std::vector<FLOAT> In = MakeFloats(1e-3f, 1e6f);
	for (auto _ : State)
		for (FLOAT X : In)
			benchmark::DoNotOptimize(appInvSqrt(X));
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathInvSqrt);

static void BM_MathStdInvSqrt(benchmark::State& State)
{
	const std::vector<FLOAT> In = MakeFloats(1e-3f, 1e6f);
	for (auto _ : State)
		for (FLOAT X : In)
			benchmark::DoNotOptimize(1.f / std::sqrt(X));
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathStdInvSqrt);

static void BM_MathVectorSafeNormal(benchmark::State& State)
{
	const std::vector<FVector> In = MakeVectors();
	for (auto _ : State)
		for (const FVector& V : In)
			benchmark::DoNotOptimize(V.SafeNormal());
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathVectorSafeNormal);

static void BM_MathVectorCrossDot(benchmark::State& State)
{
	const std::vector<FVector> In = MakeVectors();
	for (auto _ : State)
	{
		FLOAT Sum = 0.f;
		// Each vector is paired with the one before it, so the loop starts at 1 and a pass handles
		// 4095 items. Sum carries every result to the single DoNotOptimize after the loop.
		for (INT i = 1; i < NumValues; i++)
			Sum += (In[i] ^ In[i - 1]) | In[i];
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * (NumValues - 1));
}
BENCHMARK(BM_MathVectorCrossDot);

static void BM_MathVectorTransformPoint(benchmark::State& State)
{
	const std::vector<FVector> In = MakeVectors();
	const FCoords C = FCoords(FVector(10, 20, 30)) / FRotator(1000, 2000, 3000);
	// Allocated before timing so that the loop measures the transforms and their stores, not the
	// allocator.
	std::vector<FVector> Out(NumValues);
	for (auto _ : State)
	{
		for (INT i = 0; i < NumValues; i++)
			Out[i] = In[i].TransformPointBy(C);
		benchmark::DoNotOptimize(Out.data());
	}
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathVectorTransformPoint);

static void BM_MathVectorRotation(benchmark::State& State)
{
	const std::vector<FVector> In = MakeVectors();
	for (auto _ : State)
		for (const FVector& V : In)
			benchmark::DoNotOptimize(V.Rotation());
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathVectorRotation);

static void BM_MathMatrixTransformFVector(benchmark::State& State)
{
	const std::vector<FVector> In = MakeVectors();
	// The same origin and rotation as in BM_MathVectorTransformPoint, turned into a matrix once,
	// so the two runs can be compared.
	const FMatrix M = (FCoords(FVector(10, 20, 30)) / FRotator(1000, 2000, 3000)).Matrix();
	std::vector<FVector> Out(NumValues);
	for (auto _ : State)
	{
		for (INT i = 0; i < NumValues; i++)
			Out[i] = M.TransformFVector(In[i]);
		benchmark::DoNotOptimize(Out.data());
	}
	State.SetItemsProcessed(State.iterations() * NumValues);
}
BENCHMARK(BM_MathMatrixTransformFVector);

static void BM_MathMatrixMultiply(benchmark::State& State)
{
	FMatrix A = (FCoords(FVector(1, 2, 3)) / FRotator(100, 200, 300)).Matrix();
	const FMatrix B = (FCoords(FVector(0, 0, 0)) / FRotator(0, 0, 0)).Matrix();
	for (auto _ : State)
	{
		// Makes the compiler assume that A may have changed, so it cannot compute the product once
		// and move it out of the loop. A is left non-const for this.
		benchmark::DoNotOptimize(A);
		FMatrix R = A * B;
		benchmark::DoNotOptimize(R);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MathMatrixMultiply);

static void BM_MathMatrixInverse(benchmark::State& State)
{
	FMatrix A = (FCoords(FVector(1, 2, 3)) / FRotator(100, 200, 300)).Matrix();
	for (auto _ : State)
	{
		// As in the multiply run, this forces a fresh inverse on each iteration.
		benchmark::DoNotOptimize(A);
		FMatrix R = A.Inverse();
		benchmark::DoNotOptimize(R);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MathMatrixInverse);

static void BM_MathLineBoxIntersection(benchmark::State& State)
{
	const std::vector<FVector> In = MakeVectors();
	const FBox Box(FVector(-100, -100, -100), FVector(100, 100, 100));
	for (auto _ : State)
	{
		INT Hits = 0;
		for (INT i = 1; i < NumValues; i++)
		{
			// The direction and its reciprocals are worked out inside the timed loop, so their
			// three divisions are part of the figure.
			const FVector Dir = In[i] - In[i - 1];
			const FVector OneOver(1.f / Dir.X, 1.f / Dir.Y, 1.f / Dir.Z);
			Hits += FLineBoxIntersection(Box, In[i - 1], In[i], Dir, OneOver);
		}
		benchmark::DoNotOptimize(Hits);
	}
	State.SetItemsProcessed(State.iterations() * (NumValues - 1));
}
BENCHMARK(BM_MathLineBoxIntersection);

static void BM_MathSlerpQuat(benchmark::State& State)
{
	const FQuat A = FQuatFromAxisAndAngle(FVector(0, 0, 1), 0.3f);
	const FQuat B = FQuatFromAxisAndAngle(FVector(1, 1, 0), 1.2f);
	FLOAT Alpha = 0.f;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(SlerpQuat(A, B, Alpha));
		// Sweeps the blend factor from 0 towards 1 in about a thousand steps and then restarts, so
		// the time averages over the whole arc rather than one position.
		Alpha = Alpha < 1.f ? Alpha + 0.001f : 0.f;
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MathSlerpQuat);
