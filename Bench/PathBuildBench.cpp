// Path building on generated grids of path nodes in the BSP kit's zoned
// room (8 x 8 = 64 and 16 x 16 = 256 nodes over the floor): definePaths
// (markers, bases, the scout's measurement of every pair within 1200 units,
// pruning) beside the bare actorReachable calls of a walker between the same
// pairs, once each. The ratio is what the size ladder, the placements and
// the pruning add to the plain reachability tests. Also a far-goal route
// search over the 256-node grid, and the bounded walk of the navigation
// list against a plain one.
#include "EngineBenchSupport.h"
#include "BspKit.h"
#include "Engine.h"
#include "ZrNavigation.h"

#include <benchmark/benchmark.h>

namespace
{
const FLOAT PathBenchFloor = -256.f;

struct FPathGrid
{
	ULevel* Level = nullptr;
	TArray<ANavigationPoint*> Nodes;
	AScout* Scout = nullptr;
};

FPathGrid& PathGrid(INT Side)
{
	static FPathGrid* Grids[2] = {};
	FPathGrid*& G = Grids[Side == 8 ? 0 : 1];
	if (G)
		return *G;
	ZrBench::StartEngineObjects();
	GTransientNaming = 1;
	G = new FPathGrid();
	G->Level = ZrBench::NewRootedLevel(*FString::Printf(TEXT("PathBench%i"), Side));
	UPackage* Pkg = static_cast<UPackage*>(G->Level->GetOuter());
	FString Error;
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	check(Room);
	G->Level->Model = Room;
	ALevelInfo* Info = G->Level->GetLevelInfo();
	Info->bWorldGeometry = 1;
	AZoneInfo* Zone = static_cast<AZoneInfo*>(
	    G->Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	Room->Zones[1].ZoneActor = Zone;
	Info->GetDefaultPhysicsVolume()->Gravity = FVector(0, 0, -950.f);
	G->Level->SetActorCollision(1);
	AScout* D = static_cast<AScout*>(AScout::StaticClass()->GetDefaultObject());
	D->CollisionRadius = 72.f;
	D->CollisionHeight = 80.f;
	const FLOAT Span = 880.f, Step = Span / FLOAT(Side - 1);
	for (INT y = 0; y < Side; y++)
		for (INT x = 0; x < Side; x++)
		{
			ANavigationPoint* N = static_cast<ANavigationPoint*>(G->Level->SpawnActor(
			    APathNode::StaticClass(), NAME_None,
			    FVector(-Span / 2.f + x * Step, -Span / 2.f + y * Step, PathBenchFloor + 50.f), FRotator(0, 0, 0),
			    nullptr, 1));
			N->SetCollisionSize(20.f, 50.f);
			G->Nodes.AddItem(N);
		}
	return *G;
}

void DefinePaths(benchmark::State& State, INT Side)
{
	FPathGrid& G = PathGrid(Side);
	const UBOOL SavedEditor = GIsEditor;
	GIsEditor = 1;
	ZrBench::FQuietWarn Quiet;
	FFeedbackContext* SavedWarn = GWarn;
	GWarn = &Quiet;
	INT Specs = 0;
	for (auto _ : State)
	{
		FPathBuilder Builder;
		Builder.definePaths(G.Level);
		Specs = 0;
		for (ANavigationPoint* N : G.Nodes)
			Specs += N->PathList.Num();
	}
	GWarn = SavedWarn;
	GIsEditor = SavedEditor;
	State.counters["specs"] = Specs;
	State.SetItemsProcessed(State.iterations() * G.Nodes.Num());
}

// The same pairs asked of a walker's actorReachable once each.
void BareReachable(benchmark::State& State, INT Side)
{
	FPathGrid& G = PathGrid(Side);
	const UBOOL SavedEditor = GIsEditor;
	GIsEditor = 1;
	FPathBuilder Builder;
	Builder.Level = G.Level;
	Builder.getScout();
	AScout* Scout = Builder.Scout;
	Scout->InitForPathing();
	Scout->SetCollisionSize(26.f, 44.f);
	INT Reached = 0;
	for (auto _ : State)
	{
		Reached = 0;
		for (ANavigationPoint* A : G.Nodes)
		{
			G.Level->FarMoveActor(Scout, A->Location, 0, 0);
			const FVector From = Scout->Location;
			for (ANavigationPoint* B : G.Nodes)
				if (A != B && (A->Location - B->Location).SizeSquared() <= 1440000.f)
				{
					G.Level->FarMoveActor(Scout, From, 0, 1);
					Reached += Scout->actorReachable(B, 1, 1) != 0;
				}
		}
	}
	Builder.DestroyScout();
	GIsEditor = SavedEditor;
	State.counters["reached"] = Reached;
	State.SetItemsProcessed(State.iterations() * G.Nodes.Num());
}

void BM_PathDefineGrid64(benchmark::State& State) { DefinePaths(State, 8); }
void BM_PathBareReachableGrid64(benchmark::State& State) { BareReachable(State, 8); }
void BM_PathDefineGrid256(benchmark::State& State) { DefinePaths(State, 16); }
void BM_PathBareReachableGrid256(benchmark::State& State) { BareReachable(State, 16); }
BENCHMARK(BM_PathDefineGrid64)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathBareReachableGrid64)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathDefineGrid256)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathBareReachableGrid256)->Iterations(1)->Unit(benchmark::kMillisecond);

// The list of the 256-node grid, linked in spawn order.
ALevelInfo* ListedGrid()
{
	FPathGrid& G = PathGrid(16);
	ALevelInfo* Info = G.Level->GetLevelInfo();
	Info->NavigationPointList = nullptr;
	for (INT i = G.Nodes.Num() - 1; i >= 0; i--)
	{
		G.Nodes(i)->NextNavigationPoint = Info->NavigationPointList;
		Info->NavigationPointList = G.Nodes(i);
	}
	return Info;
}

// The bounded walk of the list (every search's clearing pass) against the
// plain loop it replaced.
void BM_PathListBoundedWalk(benchmark::State& State)
{
	ALevelInfo* Info = ListedGrid();
	for (auto _ : State)
		appNavigationWalk(Info,
		                  [](ANavigationPoint* N)
		                  {
			                  N->ClearForPathFinding();
			                  return 0;
		                  });
	State.SetItemsProcessed(State.iterations() * 256);
}
BENCHMARK(BM_PathListBoundedWalk)->Apply(ZrBench::Compared);

void BM_PathListPlainWalk(benchmark::State& State)
{
	ALevelInfo* Info = ListedGrid();
	for (auto _ : State)
		for (ANavigationPoint* N = Info->NavigationPointList; N; N = N->NextNavigationPoint)
			N->ClearForPathFinding();
	State.SetItemsProcessed(State.iterations() * 256);
}
BENCHMARK(BM_PathListPlainWalk)->Apply(ZrBench::Compared);
} // namespace
