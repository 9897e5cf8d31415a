// An actor's lights: GetRelevantLights for 1,000 proxies of 32 candidate
// lights each with their caches warm, against ranking the same candidates
// from scratch every time (CalcSortKey on each, then a sort).
#include "EngineBenchSupport.h"

#include "ZrActorLighting.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <algorithm>
#include <vector>

namespace
{
// LightsState builds one fixed scene of lights and actors on first use, and both benchmarks read
// it. The warm one looks up every actor once before timing, then times the same lookups and a walk
// of each returned list. The other rewrites the sort keys held in the shared light records for
// each actor in turn, so a key holds only until the next actor is ranked.
struct FLightsBench
{
	std::vector<AActor*> Lights;
	std::vector<FDynamicLight*> Records;
	std::vector<AActor*> Actors;

	FLightsBench()
	{
		ZrBench::StartEngineObjects();
		// The cache is global to the process, so it may already be set up by the time this runs.
		if (!GCache.IsInitialized())
			GCache.Init(32 * 1024 * 1024, 8192);
		DWORD Seed = 4242;
		auto Next = [&Seed]()
		{
			// The product wraps at 32 bits, and the middle 16 bits become a value from 0 to 1
			// inclusive. From 4242 the first draw is 65466 / 65535, about 0.999, so the first
			// light's brightness is near 191.9.
			Seed = Seed * 1103515245u + 12345u;
			return FLOAT((Seed >> 8) & 0xFFFF) / 65535.f;
		};
		UObject* Outer = UObject::GetTransientPackage();
		for (INT l = 0; l < 32; l++)
		{
			AActor* L = ConstructObject<AActor>(AActor::StaticClass(), Outer);
			L->AddToRoot();
			L->LightType = LT_Steady;
			L->LightBrightness = 64.f + 128.f * Next();
			L->LightRadius = 20.f + 20.f * Next();
			L->Location = FVector(Next() * 2000.f, Next() * 2000.f, Next() * 400.f);
			Lights.push_back(L);
			Records.push_back(L->GetLightRenderData());
		}
		for (INT a = 0; a < 1000; a++)
		{
			AActor* A = ConstructObject<AActor>(AActor::StaticClass(), Outer);
			A->AddToRoot();
			A->MaxLights = 8;
			A->Location = FVector(Next() * 2000.f, Next() * 2000.f, Next() * 400.f);
			// The benchmarks read ActorRenderData directly, so it has to be created here first.
			FDynamicActor* Proxy = A->GetActorRenderData();
			Proxy->BoundingSphere = FSphere(A->Location, 32.f);
			Actors.push_back(A);
		}
	}
};

FLightsBench& LightsState()
{
	static FLightsBench* B = new FLightsBench;
	return *B;
}

void BM_GetRelevantLightsWarm(benchmark::State& State)
{
	FLightsBench& B = LightsState();
	for (AActor* A : B.Actors) // warm every cache
	{
		FMemStackMark Mark(GSceneMem);
		GetRelevantLights(nullptr, A->ActorRenderData, A->ActorRenderData->BoundingSphere, B.Records.data(), 32);
	}
	INT Sum = 0;
	for (auto _ : State)
		for (AActor* A : B.Actors)
		{
			// Declared before the list and scoped to one actor, so the mark outlives the walk and
			// scene memory does not build up over the actors.
			FMemStackMark Mark(GSceneMem);
			for (TList<FDynamicLight*>* L = GetRelevantLights(nullptr, A->ActorRenderData,
			                                                  A->ActorRenderData->BoundingSphere, B.Records.data(), 32);
			     L; L = L->Next)
				Sum++;
		}
	benchmark::DoNotOptimize(Sum);
	// An item is one actor's whole lookup, not one light.
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_GetRelevantLightsWarm)->Unit(benchmark::kMicrosecond);

void BM_SortKeysAndSort(benchmark::State& State)
{
	FLightsBench& B = LightsState();
	std::vector<FDynamicLight*> Sorted(32);
	INT Sum = 0;
	for (auto _ : State)
		for (AActor* A : B.Actors)
		{
			for (INT l = 0; l < 32; l++)
			{
				// The key depends on this actor's sphere, so all 32 are recomputed before sorting.
				CalcSortKey(B.Records[l], A->ActorRenderData->BoundingSphere);
				Sorted[l] = B.Records[l];
			}
			std::sort(Sorted.begin(), Sorted.end(),
			          [](const FDynamicLight* X, const FDynamicLight* Y) { return X->SortKey > Y->SortKey; });
			// Reading the top key gives the sort a result that is used; it adds at most 1 per
			// actor.
			Sum += Sorted[0]->SortKey > 0;
		}
	benchmark::DoNotOptimize(Sum);
	State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_SortKeysAndSort)->Unit(benchmark::kMicrosecond);
} // namespace
