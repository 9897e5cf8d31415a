// Drawing static meshes: 200 unlit crates through RenderStaticMesh over the
// ignoring render interface against the 400 plain DrawPrimitive calls of
// their two sections on the same streams; and the sorted index buffer of a
// 10,000-triangle section against a plain copy of its indices. The counters
// give crates and sorts per second.
#include "BenchSupport.h"
#include "MeshKit.h"
#include "ZrSceneNode.h"
#include "ZrStaticMeshRender.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The scene shared by the four benchmarks. It is built once, on the first Get(), which each
// benchmark calls before its timing loop, so neither the mesh builds nor the actor setup is timed.
struct FDrawBench
{
	UStaticMesh* Crate = nullptr;
	UStaticMesh* Grid = nullptr;
	std::vector<AActor*> Crates;
	FIgnoringRenderInterface RI;

	FDrawBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		FString Error;
		Crate = appMeshKitBuild(UObject::GetTransientPackage(), TEXT("BenchCrate"), appMeshKitCrate(), 2, Error);
		// A 100 x 50 grid of quads: 10,000 triangles in one section.
		TArray<FStaticMeshTriangle> Quads;
		for (INT y = 0; y < 50; y++)
			for (INT x = 0; x < 100; x++)
			{
				const FVector A(x * 8.f, y * 8.f, 0), B(A.X + 8, A.Y, 0), C(A.X + 8, A.Y + 8, 0), D(A.X, A.Y + 8, 0);
				// Both triangles of a quad share the diagonal A to C and wind the same way, so the
				// grid faces one side throughout.
				Quads.AddItem(appMeshKitTriangle(A, C, B));
				Quads.AddItem(appMeshKitTriangle(A, D, C));
			}
		Grid = appMeshKitBuild(UObject::GetTransientPackage(), TEXT("BenchGrid"), Quads, 1, Error);
		for (INT i = 0; i < 200; i++)
		{
			AActor* A = static_cast<AActor*>(
			    UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
			A->DrawType = DT_StaticMesh;
			A->StaticMesh = Crate;
			A->bUnlit = 1;
			A->DrawScale = 1.f;
			A->DrawScale3D = FVector(1, 1, 1);
			// Twenty crates to a row, 100 units apart: crate 45 lands in column 5 of row 2, at
			// (500, 200, 0).
			A->Location = FVector(FLOAT(i % 20) * 100.f, FLOAT(i / 20) * 100.f, 0.f);
			// Called once location and scale are set. Both crate benchmarks read ActorRenderData
			// directly in their loops and rely on it being filled here.
			A->GetActorRenderData();
			Crates.push_back(A);
		}
	}
	static FDrawBench& Get()
	{
		static FDrawBench B;
		return B;
	}
};

void BM_StaticMeshRender200Crates(benchmark::State& State)
{
	FDrawBench& B = FDrawBench::Get();
	FLevelSceneNode Node(nullptr, nullptr);
	// One iteration draws all 200 crates, hence the factor of 200 in the counter.
	for (auto _ : State)
		for (AActor* A : B.Crates)
			RenderStaticMesh(A->ActorRenderData, &Node, nullptr, nullptr, &B.RI);
	State.counters["crates/s"] = benchmark::Counter(FLOAT(State.iterations()) * 200.f, benchmark::Counter::kIsRate);
}

void BM_StaticMeshRawDrawPrimitive400(benchmark::State& State)
{
	FDrawBench& B = FDrawBench::Get();
	UStaticMesh* M = B.Crate;
	for (auto _ : State)
		for (AActor* A : B.Crates)
		{
			FVertexStream* Streams[3] = {&M->VertexStream, &M->ColorStream, &M->UVStreams(0)};
			// Transform, streams and index buffer are set once per crate; the material and the
			// draw call repeat for each section.
			B.RI.SetTransform(TT_LocalToWorld, A->ActorRenderData->LocalToWorld);
			B.RI.SetVertexStreams(VS_FixedFunction, Streams, 3);
			B.RI.SetIndexBuffer(&M->IndexBuffer, 0);
			for (const FStaticMeshSection& S : M->Sections)
			{
				B.RI.SetMaterial(nullptr, nullptr, nullptr, nullptr);
				B.RI.DrawPrimitive(PT_TriangleList, S.FirstIndex, S.NumPrimitives, S.MinVertexIndex, S.MaxVertexIndex);
			}
		}
	State.counters["crates/s"] = benchmark::Counter(FLOAT(State.iterations()) * 200.f, benchmark::Counter::kIsRate);
}

void BM_StaticMeshSortedIndices10k(benchmark::State& State)
{
	FDrawBench& B = FDrawBench::Get();
	// Built once outside the loop, so the timing covers GetContents alone, always for the same
	// viewpoint and section.
	FSortedIndexBuffer Sorted(B.Grid, 0, FVector(-300, 120, 50), B.Grid->Sections(0).MinVertexIndex, 0);
	// GetSize counts bytes and an index takes two, so half of it is the number of indices to make
	// room for.
	std::vector<_WORD> Out(size_t(Sorted.GetSize() / 2));
	for (auto _ : State)
	{
		Sorted.GetContents(Out.data());
		benchmark::DoNotOptimize(Out.data());
	}
	State.counters["sorts/s"] = benchmark::Counter(FLOAT(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_StaticMeshPlainIndexCopy10k(benchmark::State& State)
{
	FDrawBench& B = FDrawBench::Get();
	// Allocated before the loop, so the timing holds the copy and no allocation.
	std::vector<_WORD> Out(size_t(B.Grid->IndexBuffer.Indices.Num()));
	for (auto _ : State)
	{
		B.Grid->IndexBuffer.GetContents(Out.data());
		benchmark::DoNotOptimize(Out.data());
	}
	// Shares its counter name with the sorted run so that the two rates line up; here one count is
	// one plain copy.
	State.counters["sorts/s"] = benchmark::Counter(FLOAT(State.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_StaticMeshRender200Crates);
BENCHMARK(BM_StaticMeshRawDrawPrimitive400);
BENCHMARK(BM_StaticMeshSortedIndices10k);
BENCHMARK(BM_StaticMeshPlainIndexCopy10k);
