// Static meshes: the mesh's own line checks (owner transform, tree and
// pull-back) against the loop over every triangle on 5,000 triangles, and
// the build of a 10,000-triangle grid with its spatial hash against a build
// whose welding scans every vertex, as a plain loop kept here. The counters
// give checks and builds per second.
#include "BenchSupport.h"
#include "KDopOracle.h"
#include "MeshKit.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct FMeshSoup
{
	UStaticMesh* Mesh = nullptr;
	AActor* Owner = nullptr;
	ZrKDopOracle::FMeshHolder Holder;
	std::vector<FVector> Starts, Ends;

	FMeshSoup()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		ZrBspOracle::FRandom Rand(42);
		const FBox Region(FVector(-1700, -1700, -1700), FVector(1700, 1700, 1700));
		TArray<FStaticMeshTriangle> Soup;
		for (INT i = 0; i < 5000; i++)
		{
			const FVector P = Rand.InBox(Region);
			Soup.AddItem(appMeshKitTriangle(P, P + Rand.InCube(-100, 100), P + Rand.InCube(-100, 100)));
		}
		FString Error;
		Mesh = appMeshKitBuild(UObject::GetTransientPackage(), TEXT("BenchSoup"), Soup, 1, Error);
		Owner =
		    static_cast<AActor*>(UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
		Owner->DrawScale = 1.f;
		Owner->DrawScale3D = FVector(1, 1, 1);
		Holder.Vertices = Mesh->VertexStream.Vertices;
		Holder.Materials = Mesh->Materials;
		Holder.Tree = Mesh->kDOPTree;
		for (INT i = 0; i < 1024; i++)
		{
			const FVector S = Rand.InBox(Region);
			Starts.push_back(S);
			Ends.push_back(S + Rand.InCube(-230, 230));
		}
	}
};

FMeshSoup& Soup()
{
	static FMeshSoup S;
	return S;
}

void BM_StaticMeshLineCheck(benchmark::State& State)
{
	FMeshSoup& S = Soup();
	size_t i = 0;
	INT Hits = 0;
	for (auto _ : State)
	{
		FCheckResult R;
		Hits += S.Mesh->LineCheck(R, S.Owner, S.Ends[i & 1023], S.Starts[i & 1023], FVector(0, 0, 0), 0, 0) == 0;
		i++;
	}
	benchmark::DoNotOptimize(Hits);
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_StaticMeshLineEveryTriangle(benchmark::State& State)
{
	FMeshSoup& S = Soup();
	size_t i = 0;
	INT Hits = 0;
	for (auto _ : State)
	{
		FCheckResult R;
		FkDOPLineCollisionCheck Check(R, S.Owner, S.Holder.Mesh(), S.Starts[i & 1023], S.Ends[i & 1023]);
		Hits += ZrKDopOracle::BruteLineCheck(S.Holder, Check);
		i++;
	}
	benchmark::DoNotOptimize(Hits);
	State.counters["checks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

// A 50 x 100 grid of quads (10,000 triangles, 5,151 welded vertices), one
// smoothing group.
TArray<FStaticMeshTriangle> Grid()
{
	TArray<FStaticMeshTriangle> T;
	for (INT y = 0; y < 100; y++)
		for (INT x = 0; x < 50; x++)
		{
			const FVector A(x * 8.f, y * 8.f, 0), B = A + FVector(8, 0, 0), C = A + FVector(8, 8, 0),
			                                      D = A + FVector(0, 8, 0);
			T.AddItem(appMeshKitTriangle(A, C, B, 0, 1));
			T.AddItem(appMeshKitTriangle(A, D, C, 0, 1));
		}
	return T;
}

void BM_StaticMeshBuild(benchmark::State& State)
{
	ZrBench::StartObjects();
	RegisterEngineClasses();
	const TArray<FStaticMeshTriangle> Triangles = Grid();
	FString Error;
	UStaticMesh* Mesh = appMeshKitBuild(UObject::GetTransientPackage(), TEXT("BenchGrid"), Triangles, 1, Error);
	for (auto _ : State)
		benchmark::DoNotOptimize(Mesh->Build());
	State.counters["vertices"] = double(Mesh->VertexStream.Vertices.Num());
	State.counters["builds/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

// The welding of the build as a scan over every vertex per corner (the
// normals taken as given, so only the welding differs from the build).
void BM_StaticMeshWeldLinearScan(benchmark::State& State)
{
	ZrBench::StartObjects();
	RegisterEngineClasses();
	const TArray<FStaticMeshTriangle> Triangles = Grid();
	FString Error;
	UStaticMesh* Mesh = appMeshKitBuild(UObject::GetTransientPackage(), TEXT("BenchScan"), Triangles, 1, Error);
	for (auto _ : State)
	{
		Mesh->VertexStream.Vertices.Empty();
		Mesh->ColorStream.Colors.Empty();
		Mesh->AlphaStream.Colors.Empty();
		for (INT u = 0; u < Mesh->UVStreams.Num(); u++)
			Mesh->UVStreams(u).UVs.Empty();
		INT Sum = 0;
		for (INT t = 0; t < Triangles.Num(); t++)
			for (INT c = 0; c < 3; c++)
			{
				FStaticMeshUV UVs[8];
				for (INT u = 0; u < 8; u++)
					UVs[u] = Triangles(t).UVs[c][u];
				Sum += FindVertexIndex(Mesh, Triangles(t).Vertices[c], FVector(0, 0, 1), Triangles(t).Colors[c], UVs,
				                       Triangles(t).NumUVs, 0);
			}
		benchmark::DoNotOptimize(Sum);
	}
	State.counters["vertices"] = double(Mesh->VertexStream.Vertices.Num());
	State.counters["builds/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StaticMeshLineCheck);
BENCHMARK(BM_StaticMeshLineEveryTriangle);
BENCHMARK(BM_StaticMeshBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticMeshWeldLinearScan)->Unit(benchmark::kMillisecond);
} // namespace
