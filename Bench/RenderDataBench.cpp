// Render data: refreshing falling actors whose bounds stay inside their
// leaf box (the leaves kept) against the same refresh with the leaf box
// dropped every step (the BSP walked each time); and building the render
// sections of the generated FixtureRoom map's model against copying its
// vertex pool into 40-byte vertices.
#include "EngineBenchSupport.h"
#include "BspKit.h"
#include "Engine.h"

namespace
{
struct FRenderDataBench
{
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	// The generated FixtureRoom's model.
	UModel* Fixture = nullptr;
	std::vector<AActor*> Actors;

	FRenderDataBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		GIsScriptable = 1;
		// The room first: loading the game's packages replaces the built-in
		// classes' defaults, the engine's among them, which the falling
		// actors' level must point at.
#ifdef ZR_GAME_DIR
		if (ULevel* Room = ZrBench::LoadFixtureRoom())
			Fixture = Room->Model;
#endif
		Pkg = UObject::CreatePackage(nullptr, TEXT("RenderDataBench"));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		FString Error;
		Level->Model = appBspKitBuild(BSPKIT_Room, Pkg, Error);
		UEngine* Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		Engine->CylinderPrimitive = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), Pkg);
		Level->Engine = Engine;
		for (INT i = 0; i < 10000; i++)
		{
			AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None,
			                              FVector(FLOAT(i % 100) * 8.f - 400.f, FLOAT(i / 100) * 8.f - 400.f, 200.f));
			A->DrawScale = 1.f;
			A->DrawScale3D = FVector(1, 1, 1);
			A->CollisionRadius = A->CollisionHeight = 10.f;
			A->Physics = PHYS_Falling;
			Actors.push_back(A);
		}
	}
	// One step: every actor falls 10 units (back up after 40 steps) and
	// refreshes; with bDrop its leaf box is dropped first.
	void Step(INT StepIndex, UBOOL bDrop)
	{
		const FLOAT Dz = StepIndex % 40 == 39 ? 390.f : -10.f;
		for (AActor* A : Actors)
		{
			A->Location.Z += Dz;
			A->ClearRenderData();
			if (bDrop && A->ActorRenderData)
				A->ActorRenderData->LeafBox = FBox(0);
			A->GetActorRenderData();
		}
	}
};

FRenderDataBench& RenderDataState()
{
	static FRenderDataBench* B = new FRenderDataBench();
	return *B;
}

void BM_RenderDataFallingKeepsLeaves(benchmark::State& State)
{
	FRenderDataBench& B = RenderDataState();
	INT Step = 0;
	for (auto _ : State)
		B.Step(Step++, 0);
	State.SetItemsProcessed(State.iterations() * int64_t(B.Actors.size()));
}
BENCHMARK(BM_RenderDataFallingKeepsLeaves)->Apply(ZrBench::Compared);

void BM_RenderDataFallingFindsLeaves(benchmark::State& State)
{
	FRenderDataBench& B = RenderDataState();
	INT Step = 0;
	for (auto _ : State)
		B.Step(Step++, 1);
	State.SetItemsProcessed(State.iterations() * int64_t(B.Actors.size()));
}
BENCHMARK(BM_RenderDataFallingFindsLeaves)->Apply(ZrBench::Compared);

void BM_ModelBuildRenderData(benchmark::State& State)
{
	UModel* M = RenderDataState().Fixture;
	if (!M)
	{
		State.SkipWithError("FixtureRoom did not load");
		return;
	}
	for (auto _ : State)
	{
		M->BuildRenderData();
		benchmark::DoNotOptimize(M->Sections.GetData());
	}
	State.SetItemsProcessed(State.iterations() * M->Verts.Num());
}
BENCHMARK(BM_ModelBuildRenderData)->Apply(ZrBench::Compared);

void BM_ModelCopyVertexPool(benchmark::State& State)
{
	UModel* M = RenderDataState().Fixture;
	if (!M)
	{
		State.SkipWithError("FixtureRoom did not load");
		return;
	}
	TArray<FBspVertex> Out;
	for (auto _ : State)
	{
		Out.Empty(M->Verts.Num());
		for (INT n = 0; n < M->Nodes.Num(); n++)
		{
			const FBspNode& Node = M->Nodes(n);
			for (INT v = 0; v < Node.NumVertices; v++)
			{
				FBspVertex V{};
				V.Position = M->Points(M->Verts(Node.VertexPoolIndex + v).PointIndex);
				V.Normal = Node.Plane;
				Out.AddItem(V);
			}
		}
		benchmark::DoNotOptimize(Out.GetData());
	}
	State.SetItemsProcessed(State.iterations() * M->Verts.Num());
}
BENCHMARK(BM_ModelCopyVertexPool)->Apply(ZrBench::Compared);

} // namespace
