// The map checks of 10,000 path nodes (a grid showing one static mesh, every
// fifth pair at one spot) under the one-spot index, against a loop that
// only visits the same actors; and the sorted index buffer of a batch
// element of 4,096 triangles against the batch's unsorted copy of it.
#include "BenchSupport.h"
#include "Engine.h"
#include "MeshKit.h"
#include "ZrPathBuilder.h"
#include "ZrStaticMeshBatch.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Counts the reports and keeps nothing.
class FMapCheckBenchWarn final : public ZrBench::FQuietWarn
{
public:
	INT Reports = 0;
	void MapCheck_Add(INT, void*, const TCHAR*) override { Reports++; }
};

// Holds the scenes for all four benchmarks. Both are built together, so a run filtered to one
// benchmark still pays for the 10,000 spawns and the grid mesh, though outside the timed loops.
struct FMapCheckBench
{
	ULevel* Level = nullptr;
	std::vector<AActor*> Actors;
	// The sorted batch: one actor of a 64 x 32 grid of quads.
	ULevel* BatchLevel = nullptr;
	AActor* GridActor = nullptr;
	INT Element = 0;

	FMapCheckBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		GIsScriptable = 1;
		// A zero chunk size is taken to mean an arena was not yet initialised, so one already set
		// up in this process is left as it is.
		if (!GSceneMem.GetDefaultChunkSize())
			GSceneMem.Init(65536);
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("MapCheckBench"));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		// Rooting keeps the level from garbage collection, which does not see this struct's plain
		// pointers.
		Level->AddToRoot();
		FString Error;
		UStaticMesh* Crate =
		    appMeshKitBuild(UObject::GetTransientPackage(), TEXT("MapCheckBenchCrate"), appMeshKitCrate(), 2, Error);
		for (INT i = 0; i < 10000; i++)
		{
			// Actors 2k and 2k+1 share X and Y, with 100 pairs to a row and 50 rows. The odd one
			// sits 8 units higher unless i % 10 is 1: actors 0 and 1 are both at (0, 0, 0), while
			// 2 is at (64, 0, 0) and 3 at (64, 0, 8). That gives 1,000 coincident pairs.
			AActor* A = Level->SpawnActor(APathNode::StaticClass(), NAME_None,
			                              FVector(FLOAT((i / 2) % 100) * 64.f, FLOAT(i / 200) * 64.f,
			                                      (i % 10 == 1) ? 0.f : FLOAT(i % 2) * 8.f),
			                              FRotator(0, 0, 0), nullptr, 1);
			A->DrawType = DT_StaticMesh;
			A->StaticMesh = Crate;
			A->Mass = 100.f;
			Actors.push_back(A);
		}

		TArray<FStaticMeshTriangle> Quads;
		for (INT y = 0; y < 32; y++)
			for (INT x = 0; x < 64; x++)
			{
				// Each quad is flat at its own height from 0 to 4, so neighbours mostly do not
				// join: x=1, y=0 gives 7 % 5 = 2, beside 0 at x=0.
				const FVector P(x * 8.f, y * 8.f, FLOAT((x * 7 + y * 3) % 5)), B(P.X + 8, P.Y, P.Z), C(P.X + 8, P.Y + 8, P.Z),
				    D(P.X, P.Y + 8, P.Z);
				Quads.AddItem(appMeshKitTriangle(P, C, B));
				Quads.AddItem(appMeshKitTriangle(P, D, C));
			}
		UStaticMesh* Grid = appMeshKitBuild(UObject::GetTransientPackage(), TEXT("MapCheckBenchGrid"), Quads, 1, Error);
		BatchLevel = ULevel::CreateLevel(UObject::CreatePackage(nullptr, TEXT("MapCheckBenchBatch")), NAME_None,
		                                 nullptr, 1);
		BatchLevel->AddToRoot();
		// This actor is constructed directly, not spawned, so the fields the batch setup relies on
		// are filled in by hand first.
		GridActor =
		    static_cast<AActor*>(UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
		GridActor->DrawType = DT_StaticMesh;
		GridActor->StaticMesh = Grid;
		GridActor->DrawScale = 1.f;
		GridActor->DrawScale3D = FVector(1, 1, 1);
		GridActor->bStatic = 1;
		GridActor->GetActorRenderData();
		// Placement new puts the batch into the level's array as its first entry, which the index
		// benchmarks fetch as MeshBatches(0).
		FStaticMeshBatch* Batch =
		    new (BatchLevel->MeshBatches) FStaticMeshBatch(appStaticMeshSectionMaterial(GridActor, 0), 0);
		Element = Batch->AddElement(GridActor, 0);
		Batch->LinkParts();
	}
	static FMapCheckBench& Get()
	{
		// Built on the first call and never deleted, so no destructor touches engine objects at
		// exit. Callers fetch it before their timed loop.
		static FMapCheckBench* B = new FMapCheckBench();
		return *B;
	}
};

void BM_MapCheck10kActors(benchmark::State& State)
{
	FMapCheckBench& B = FMapCheckBench::Get();
	FMapCheckBenchWarn Warn;
	FFeedbackContext* Saved = GWarn;
	GWarn = &Warn;
	for (auto _ : State)
	{
		// Constructed inside the loop, so the cost of setting up and tearing down the pass counts
		// in every iteration.
		FMapCheckPass Pass(B.Level);
		for (AActor* A : B.Actors)
			A->CheckForErrors();
	}
	// Must be restored before Warn goes out of scope, or GWarn would point at a dead stack object.
	GWarn = Saved;
	// Warn counts across all iterations, so dividing gives the reports of one pass.
	State.counters["reports"] = FLOAT(Warn.Reports) / FLOAT(State.iterations());
	State.SetItemsProcessed(State.iterations() * INT(B.Actors.size()));
}
BENCHMARK(BM_MapCheck10kActors)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

void BM_MapCheckVisitOnly10kActors(benchmark::State& State)
{
	FMapCheckBench& B = FMapCheckBench::Get();
	for (auto _ : State)
	{
		FLOAT Sum = 0.f;
		for (AActor* A : B.Actors)
			Sum += A->Location.X + (A->StaticMesh ? 1.f : 0.f);
		// Consuming the sum keeps the compiler from dropping the loop.
		benchmark::DoNotOptimize(Sum);
	}
	State.SetItemsProcessed(State.iterations() * INT(B.Actors.size()));
}
BENCHMARK(BM_MapCheckVisitOnly10kActors)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

void BM_SortedBatchIndices4096(benchmark::State& State)
{
	FMapCheckBench& B = FMapCheckBench::Get();
	FStaticMeshBatch& Batch = B.BatchLevel->MeshBatches(0);
	INT Elements[1] = {B.Element};
	FSortedStaticMeshBatchIndexBuffer Sorted(&Batch, Elements, 1, FVector(-300, 120, 50));
	// GetSize is in bytes and the indices are 16-bit, hence the halving.
	std::vector<_WORD> Out(size_t(Sorted.GetSize() / 2));
	FMemStackMark Mark(GSceneMem);
	for (auto _ : State)
	{
		Sorted.GetContents(Out.data());
		benchmark::DoNotOptimize(Out.data());
	}
	// Items are triangles here and in the unsorted benchmark, so their rates compare directly.
	State.SetItemsProcessed(State.iterations() * 4096);
}
BENCHMARK(BM_SortedBatchIndices4096)->Apply(ZrBench::Compared);

void BM_UnsortedBatchIndices4096(benchmark::State& State)
{
	FMapCheckBench& B = FMapCheckBench::Get();
	FStaticMeshBatch& Batch = B.BatchLevel->MeshBatches(0);
	std::vector<_WORD> Out(size_t(Batch.Indices.GetSize() / 2));
	for (auto _ : State)
	{
		Batch.Indices.GetContents(Out.data());
		benchmark::DoNotOptimize(Out.data());
	}
	State.SetItemsProcessed(State.iterations() * 4096);
}
BENCHMARK(BM_UnsortedBatchIndices4096)->Apply(ZrBench::Compared);
} // namespace
