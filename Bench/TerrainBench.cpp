// Terrain and fluid surfaces: zero-extent line checks on a 256 x 256
// terrain beside a brute-force test of every triangle on the same 10,000
// segments, and one step of a 255 x 255 fluid surface beside a bare
// stencil loop doing the same arithmetic on plain arrays.
#include "EngineBenchSupport.h"
#include "ZrActorRecords.h"
#include "ZrTerrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr INT TerrainSize = 256;
// Not a power of two, so the loops wrap their index with a remainder and not with a mask.
constexpr INT Segments = 10000;

// A 16-bit height: waves of at most 600 around 32767 on a ramp of 10 per column. The values stay
// between 32167 and 35917, so they fit two bytes without wrapping.
INT Height(INT X, INT Y)
{
	return 32767 + INT(600.0 * std::sin(X * 0.09) * std::cos(Y * 0.07)) + 10 * X;
}

// The terrain and the segments that both line check benchmarks walk in the same order. The
// lighting benchmarks reuse the same terrain through LitTerrain().
struct FTerrainScene
{
	ATerrainInfo* Terrain = nullptr;
	std::vector<FVector> Starts, Ends;

	FTerrainScene()
	{
		ZrBench::StartEngineObjects();
		UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("TerrainBench"));
		Terrain = ConstructObject<ATerrainInfo>(ATerrainInfo::StaticClass(), Pkg);
		UTexture* H = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		H->Format = TEXF_G16;
		H->Init(TerrainSize, TerrainSize);
		BYTE* D = H->Mips(0).DataArray.GetData();
		for (INT y = 0; y < TerrainSize; y++)
			for (INT x = 0; x < TerrainSize; x++)
			{
				const INT V = Height(x, y);
				// Two bytes per sample, low byte first: 32767 is stored as 0xFF, 0x7F.
				D[2 * (x + y * TerrainSize)] = BYTE(V);
				D[2 * (x + y * TerrainSize) + 1] = BYTE(V >> 8);
			}
		Terrain->HeightMap = H;
		Terrain->HeightMapScale = FVector(32, 32, 64);
		Terrain->SectorSize = 16;
		// The height map, its scale and the sector size must be set before this point, since the
		// sectors, coordinates and vertices are worked out from them.
		Terrain->SetupSectors();
		Terrain->CalcCoords();
		Terrain->Update(0.f);
		// Segments over the terrain: half fall steeply (traces of walking
		// and shooting down), half cross it at a shallow angle.
		std::mt19937 Rand(84);
		std::uniform_real_distribution<float> U(-1.f, 1.f);
		// Half the side of the terrain in world units: 256 * 32 / 2 = 4096. Start points spread
		// over -4096 to 4096 on both axes.
		const FLOAT Half = TerrainSize * 32.f * 0.5f;
		for (INT i = 0; i < Segments; i++)
		{
			const FVector S(U(Rand) * Half, U(Rand) * Half, 800.f + 400.f * U(Rand));
			Starts.push_back(S);
			// Odd segments drop 2000 units and drift at most 300 sideways; even ones end at any
			// point of the area, at height -600.
			Ends.push_back(i & 1 ? S + FVector(U(Rand) * 300.f, U(Rand) * 300.f, -2000.f)
			                     : FVector(U(Rand) * Half, U(Rand) * Half, -600.f));
		}
	}
};

FTerrainScene& Scene()
{
	static FTerrainScene S;
	return S;
}

// The nearest front-facing hit of every triangle of the terrain (time, or
// 2 for none): the brute-force answer.
FLOAT BruteForce(const ATerrainInfo* T, const FVector& Start, const FVector& End)
{
	// Left unnormalised, so the times below are fractions of the segment, 0 at Start and 1 at End.
	const FVector Dir = End - Start;
	// Accepted times end at 1, so 2 can't be mistaken for a hit and any hit replaces it.
	FLOAT Best = 2.f;
	auto Tri = [&](const FVector& A, const FVector& B, const FVector& C)
	{
		const FVector E1 = B - A, E2 = C - A;
		// Drops triangles facing away from the segment or parallel to it. Det below is the
		// negative of this product, so past this test it is above zero and the divisions are
		// defined.
		if (((E1 ^ E2) | Dir) >= 0.f)
			return;
		const FVector P = Dir ^ E2;
		const FLOAT Det = E1 | P;
		const FVector S = Start - A;
		// Uu and Vv weigh corners B and C, and the point is inside when neither is negative and
		// their sum is at most 1. For A (0,0,0), B (1,0,0), C (0,1,0), a start of (0.25, 0.25, 1)
		// and Dir (0, 0, -2), Det is 2, Uu and Vv are 0.25 and Tt is 0.5.
		const FLOAT Uu = (S | P) / Det;
		const FVector Q = S ^ E1;
		const FLOAT Vv = (Dir | Q) / Det;
		const FLOAT Tt = (E2 | Q) / Det;
		if (Uu >= 0.f && Vv >= 0.f && Uu + Vv <= 1.f && Tt >= 0.f && Tt <= 1.f && Tt < Best)
			Best = Tt;
	};
	const INT N = T->MapSizeX;
	// Stops one short of the last row and column, because each quad also reads the vertices of the
	// next ones.
	for (INT y = 0; y < N - 1; y++)
		for (INT x = 0; x < N - 1; x++)
		{
			const INT q = x + y * N;
			const FVector &A = T->Vertices(q), &B = T->Vertices(q + 1), &C = T->Vertices(q + 1 + N),
			              &D = T->Vertices(q + N);
			// Both halves share the diagonal A to C and wind the same way, so the facing test
			// treats them alike.
			Tri(A, B, C);
			Tri(A, C, D);
		}
	return Best;
}

void BM_TerrainLineCheck(benchmark::State& State)
{
	FTerrainScene& S = Scene();
	size_t i = 0;
	for (auto _ : State)
	{
		FCheckResult Hit;
		const INT k = INT(i++ % Segments);
		// LineCheck takes the end before the start, the reverse of BruteForce.
		benchmark::DoNotOptimize(S.Terrain->LineCheck(Hit, S.Ends[k], S.Starts[k], FVector(0, 0, 0), 0, 0));
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerrainLineCheck)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TerrainLineCheckBruteForce(benchmark::State& State)
{
	FTerrainScene& S = Scene();
	size_t i = 0;
	for (auto _ : State)
	{
		const INT k = INT(i++ % Segments);
		benchmark::DoNotOptimize(BruteForce(S.Terrain, S.Starts[k], S.Ends[k]));
	}
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerrainLineCheckBruteForce)->Repetitions(3)->ReportAggregatesOnly(true);

/*-----------------------------------------------------------------------------
    Fluid.
-----------------------------------------------------------------------------*/

constexpr INT FluidSize = 255;

struct FFluidScene
{
	AFluidSurfaceInfo* Fluid = nullptr;

	FFluidScene()
	{
		ZrBench::StartEngineObjects();
		UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FluidBench"));
		Fluid = ConstructObject<AFluidSurfaceInfo>(AFluidSurfaceInfo::StaticClass(), Pkg);
		// Size, spacing and wave settings are filled in before Init(), and the surface is
		// disturbed only after it.
		Fluid->ColumnCount = Fluid->RowCount = FluidSize;
		Fluid->VertexSpacing = 10.f;
		Fluid->WaveSpeed = 40.f;
		Fluid->WaveDamping = 0.5f;
		Fluid->StepsPerSecond = 50.f;
		Fluid->AlphaLimit = 255;
		Fluid->AlphaPerHeight = 10.f;
		Fluid->DrawScale = 1.f;
		Fluid->DrawScale3D = FVector(1, 1, 1);
		Fluid->Init();
		for (INT i = 0; i < 64; i++)
			Fluid->PlingVertex(1 + (i * 37) % (FluidSize - 2), 1 + (i * 53) % (FluidSize - 2), 100.f);
	}
};

FFluidScene& Fluid()
{
	static FFluidScene S;
	return S;
}

void BM_FluidStep(benchmark::State& State)
{
	AFluidSurfaceInfo* F = Fluid().Fluid;
	for (auto _ : State)
		F->UpdateSimulation(0.02f);
	State.counters["vertices/s"] =
	    benchmark::Counter(double(State.iterations()) * FluidSize * FluidSize, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FluidStep)->Repetitions(3)->ReportAggregatesOnly(true);

// The same step on bare arrays: square neighbours, the same arithmetic, no
// clamps, no disturbances.
void BM_FluidBareStencil(benchmark::State& State)
{
	const INT W = FluidSize;
	// Two height buffers take turns: one holds the current step, the other the step before it,
	// which is overwritten with the next. Border cells are never written and stay 0.
	std::vector<FLOAT> A(W * W, 0.f), B(W * W, 0.f);
	std::vector<BYTE> Alphas(W * W, 0);
	// The same 64 cells that FFluidScene disturbs, placed in B because B is read first.
	for (INT i = 0; i < 64; i++)
		B[(1 + (i * 37) % (W - 2)) + (1 + (i * 53) % (W - 2)) * W] = 2.f;
	// The fluid scene's settings worked out in advance: spacing squared is 100, wave speed times
	// step squared is 0.64, and damping leaves a factor of 0.99.
	const FLOAT Dt = 0.02f, S2 = 100.f, C2 = (40.f * Dt) * (40.f * Dt), Damp = 1.f - 0.5f * Dt;
	bool Flip = false;
	for (auto _ : State)
	{
		std::vector<FLOAT>& Read = Flip ? A : B;
		std::vector<FLOAT>& Write = Flip ? B : A;
		for (INT y = 1; y < W - 1; y++)
			for (INT x = 1; x < W - 1; x++)
			{
				const INT i = x + y * W;
				const FLOAT Lap = (Read[i - 1] + Read[i + 1] + Read[i - W] + Read[i + W] - 4.f * Read[i]) / S2;
				// Write[i] still holds the height of the previous step here, so it must be read
				// before the store below. A lone cell of height 2 with zero neighbours and no
				// earlier height gives Lap -0.08 and a new height of about 3.91.
				const FLOAT New = (C2 * Lap + 2.f * Read[i] - Write[i]) * Damp;
				Write[i] = New;
				const INT Alpha = appTrunc(New * 10.f);
				// Clamped before narrowing, since a bare cast to BYTE would wrap: height 3.91
				// gives 39, a negative height 0, and heights from 25.5 up 255.
				Alphas[i] = BYTE(Alpha < 0 ? 0 : Alpha > 255 ? 255 : Alpha);
			}
		// The buffer just written becomes the one read in the next iteration.
		Flip = !Flip;
		benchmark::DoNotOptimize(Write.data());
	}
	// Counts the whole grid, border included, as BM_FluidStep does, so the two rates compare
	// directly.
	State.counters["vertices/s"] =
	    benchmark::Counter(double(State.iterations()) * FluidSize * FluidSize, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FluidBareStencil)->Repetitions(3)->ReportAggregatesOnly(true);
} // namespace

/*-----------------------------------------------------------------------------
    Static lighting of a 256 x 256 terrain from stored light records: eight
    point lights, each marking every vertex of every sector, rebuilt by
    StaticLight, beside a bare loop of the same SampleIntensity calls.
-----------------------------------------------------------------------------*/

namespace
{
// Adds light records to the terrain of Scene(), which it borrows and does not copy. Scene() also
// runs the engine start-up that the ConstructObject calls here need.
struct FLitTerrain
{
	ATerrainInfo* Terrain = nullptr;
	std::vector<AActor*> Lights;

	FLitTerrain()
	{
		ATerrainInfo* T = Scene().Terrain;
		UPackage* Pkg = Cast<UPackage>(T->GetOuter());
		for (INT i = 0; i < 8; i++)
		{
			AActor* L = ConstructObject<AActor>(AActor::StaticClass(), Pkg);
			L->LightType = 1;
			L->LightBrightness = 64;
			L->LightSaturation = 255;
			L->LightRadius = 255;
			// Four columns by two rows centred on the origin, 2000 above it: light 0 stands at
			// (-3000, -1500) and light 7 at (3000, 1500).
			L->Location = FVector((i % 4 - 1.5f) * 2000.f, (i / 4 - 0.5f) * 3000.f, 2000.f);
			// The vector below is plain C++ and unseen by the garbage collector, so the lights are
			// rooted to stay alive.
			L->AddToRoot();
			Lights.push_back(L);
		}
		for (UTerrainSector* S : T->Sectors)
		{
			// Removes any earlier records, so exactly the eight lights count for each sector.
			S->StaticLightRecords.Empty();
			// One bit per vertex, rounded up to whole bytes. A sector of 16 x 16 quads has 17 * 17
			// = 289 vertices and needs 37 bytes, the last 7 bits being spare.
			const INT Bytes = ((S->QuadsX + 1) * (S->QuadsY + 1) + 7) / 8;
			for (AActor* L : Lights)
			{
				FTerrainSectorLightInfo* R = new (S->StaticLightRecords) FTerrainSectorLightInfo();
				R->LightActor = L;
				for (INT b = 0; b < Bytes; b++)
					R->VisibilityBits.AddItem(0xFF);
			}
		}
		Terrain = T;
	}
};

FLitTerrain& LitTerrain()
{
	static FLitTerrain L;
	return L;
}

void BM_TerrainStaticLight256(benchmark::State& State)
{
	ATerrainInfo* T = LitTerrain().Terrain;
	// One iteration relights the whole terrain, sector by sector, from the stored records.
	for (auto _ : State)
		for (UTerrainSector* S : T->Sectors)
			S->StaticLight(1);
	State.counters["vertices"] = FLOAT(T->VertexStreams.Num() ? T->MapSizeX * T->MapSizeY : 0);
}
BENCHMARK(BM_TerrainStaticLight256)->Unit(benchmark::kMillisecond);

// The same SampleIntensity calls over the same stream vertices, summed.
void BM_TerrainSampleIntensityLoop256(benchmark::State& State)
{
	FLitTerrain& L = LitTerrain();
	ATerrainInfo* T = L.Terrain;
	// Fetched before the timing loop, so looking up the render data is not part of the
	// measurement. The pointers are borrowed from the light actors.
	std::vector<FDynamicLight*> Records;
	for (AActor* A : L.Lights)
		Records.push_back(A->GetLightRenderData());
	for (auto _ : State)
	{
		FLOAT Sum = 0.f;
		for (UTerrainSector* S : T->Sectors)
		{
			const FTerrainVertexStream& Stream = T->VertexStreams(S->StreamIndex);
			// Quads plus one each way, the same vertex count that sized the visibility bits. The
			// sector's vertices lie in one run of the stream from VertexOffset.
			const INT N = (S->QuadsX + 1) * (S->QuadsY + 1);
			for (FDynamicLight* R : Records)
				for (INT k = 0; k < N; k++)
				{
					const FTerrainVertex& V = Stream.Vertices(S->VertexOffset + k);
					Sum += R->SampleIntensity(V.Position, V.Normal);
				}
		}
		// Uses the sum, so that the sampling can't be optimised away.
		benchmark::DoNotOptimize(Sum);
	}
}
BENCHMARK(BM_TerrainSampleIntensityLoop256)->Unit(benchmark::kMillisecond);
} // namespace
