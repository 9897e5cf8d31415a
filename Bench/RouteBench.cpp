// findPathToward on generated grids (1k, 10k, 100k nodes; 4-neighbour specs
// 100 long) for a near goal, a far goal within 600 hops and an unreachable
// one, beside a binary-heap Dijkstra and an A* over the same specs. The
// engine's times include the clearing of the whole network; the others
// reset their own arrays.
#include "BenchSupport.h"
#include "Engine.h"

#include <cmath>
#include <map>
#include <queue>
#include <unordered_map>
#include <vector>

namespace
{
// Node (x, y) sits at Nodes[y * Side + x], and one extra node follows the square as Isolated.
// Index is the inverse of Nodes, so HeapSearch can keep its state in flat arrays instead of on the
// nodes.
struct FRouteGrid
{
	INT Side = 0;
	std::vector<ANavigationPoint*> Nodes;
	ANavigationPoint* Isolated = nullptr;
	std::unordered_map<ANavigationPoint*, INT> Index;
};

// One level and one pawn serve every grid size, so a benchmark has to select its grid before
// timing: NavigationPointList for the engine's search and PlacePawn for the start.
struct FRouteBench
{
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	APawn* Pawn = nullptr;
	std::map<INT, FRouteGrid> Grids;

	FRouteBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		GIsScriptable = 1;
		Pkg = UObject::CreatePackage(nullptr, TEXT("RouteBench"));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		Level->GetLevelInfo()->bPlayBegun = 1;
		Level->GetLevelInfo()->TimeSeconds = 1.f;
	}

	// Builds a grid on the first request for its side and returns the kept one afterwards, so the
	// three benchmarks search the same nodes and specs. Callers may hold the reference, since
	// adding to a std::map does not move its other elements.
	FRouteGrid& Grid(INT Side)
	{
		auto It = Grids.find(Side);
		if (It != Grids.end())
			return It->second;
		FRouteGrid& G = Grids[Side];
		G.Side = Side;
		ALevelInfo* Info = Level->GetLevelInfo();
		ANavigationPoint* Last = nullptr;
		// The extra pass, i == Side * Side, lands at x = 0, y = Side, one row past the square. For
		// side 32 that is node 1024 at (0, 3200).
		for (INT i = 0; i < Side * Side + 1; i++)
		{
			const FVector Where(FLOAT(i % Side) * 100.f, FLOAT(i / Side) * 100.f, 0.f);
			ANavigationPoint* N = static_cast<ANavigationPoint*>(
			    Level->SpawnActor(APathNode::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
			N->Location = Where;
			N->CollisionRadius = 20.f;
			N->CollisionHeight = 40.f;
			N->MaxPathSize = FVector(200, 200, 200);
			N->NextNavigationPoint = nullptr;
			// Chains this grid's nodes only, Isolated last, so the list starting at Nodes[0]
			// covers this grid and no other.
			if (Last)
				Last->NextNavigationPoint = N;
			Last = N;
			G.Index[N] = INT(G.Nodes.size());
			G.Nodes.push_back(N);
			if (i == Side * Side)
				G.Isolated = N;
		}
		// A spec runs one way, so each neighbouring pair needs two calls. Distance equals the 100
		// unit spacing, and the spec's 72 by 100 size exceeds the pawn's 20 by 40.
		auto Link = [&](ANavigationPoint* A, ANavigationPoint* B) {
			UReachSpec* S = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Pkg);
			S->Start = A;
			S->End = B;
			S->Distance = 100;
			S->ReachFlags = REACH_Walk;
			S->CollisionRadius = 72;
			S->CollisionHeight = 100;
			A->PathList.AddItem(S);
		};
		// Linking only right and down reaches each pair once. Isolated, at index Side * Side, is
		// never touched and so gets no specs.
		for (INT y = 0; y < Side; y++)
			for (INT x = 0; x < Side; x++)
			{
				ANavigationPoint* N = G.Nodes[y * Side + x];
				if (x + 1 < Side)
				{
					Link(N, G.Nodes[y * Side + x + 1]);
					Link(G.Nodes[y * Side + x + 1], N);
				}
				if (y + 1 < Side)
				{
					Link(N, G.Nodes[(y + 1) * Side + x]);
					Link(G.Nodes[(y + 1) * Side + x], N);
				}
			}
		(void)Info;
		return G;
	}

	// The pawn standing on Start, with a controller.
	void PlacePawn(ANavigationPoint* Start)
	{
		if (!Pawn)
		{
			Pawn = static_cast<APawn*>(
			    Level->SpawnActor(APawn::StaticClass(), NAME_None, Start->Location, FRotator(0, 0, 0), nullptr, 1));
			AController* C = static_cast<AController*>(Level->SpawnActor(AAIController::StaticClass()));
			Pawn->Controller = C;
			C->Pawn = Pawn;
			Pawn->CollisionRadius = 20.f;
			Pawn->CollisionHeight = 40.f;
			Pawn->bCanWalk = 1;
			Pawn->WalkingSpeedFraction = 0.5f;
			Pawn->MaxFallSpeed = 1200.f;
		}
		// Runs on every call, because the pawn is shared and may still stand on another grid's
		// node.
		Pawn->Location = Start->Location;
		Pawn->Anchor = Start;
		Pawn->AnchorFailedTime = -1.f;
	}
};

FRouteBench& RouteState()
{
	// Created on first use and never deleted, so no engine object is torn down during static
	// destruction.
	static FRouteBench* B = new FRouteBench();
	return *B;
}

// The goal of a case: 0 near (3 hops), 1 far (within 600 hops), 2
// unreachable.
ANavigationPoint* GoalOf(FRouteGrid& G, INT Case)
{
	if (Case == 2)
		return G.Isolated;
	if (Case == 0)
		return G.Nodes[3];
	// The far corner is 2 * (Side - 1) hops away, capped at 550. Side 32 gives 62 hops and node
	// (31, 31); side 317 would give 632, so 550 is used, with X = 316 and Y = 234.
	const INT Hops = 2 * (G.Side - 1) < 550 ? 2 * (G.Side - 1) : 550;
	const INT X = Hops < G.Side - 1 ? Hops : G.Side - 1;
	const INT Y = Hops - X;
	return G.Nodes[Y * G.Side + X];
}

INT SideOf(INT Nodes)
{
	// Sides whose squares come close to the asked count: 32 gives 1024 nodes, 317 gives 100489.
	// Any count other than 1000 or 10000 selects 317.
	return Nodes == 1000 ? 32 : (Nodes == 10000 ? 100 : 317);
}

void BM_RouteFindPathToward(benchmark::State& State)
{
	FRouteBench& B = RouteState();
	FRouteGrid& G = B.Grid(SideOf(INT(State.range(0))));
	// Must be set before the search, as another grid's chain may be installed from an earlier
	// case.
	B.Level->GetLevelInfo()->NavigationPointList = G.Nodes[0];
	ANavigationPoint* Goal = GoalOf(G, INT(State.range(1)));
	B.PlacePawn(G.Nodes[0]);
	FLOAT W = 0.f;
	for (auto _ : State)
	{
		W = B.Pawn->findPathToward(Goal, Goal->Location, nullptr, 0.f, 0);
		benchmark::DoNotOptimize(W);
	}
	// Judged from the last call's weight alone; zero or less counts as not found.
	State.counters["found"] = W > 0.f ? 1 : 0;
}

// A binary-heap Dijkstra, or an A* with the straight-line distance, over
// the grid's specs.
SQWORD HeapSearch(FRouteGrid& G, ANavigationPoint* Start, ANavigationPoint* Goal, UBOOL bAStar)
{
	const size_t Count = G.Nodes.size();
	// Static so that repeated searches reuse the memory; assign still resets every entry, and that
	// reset is part of the measured time.
	static std::vector<SQWORD> Dist;
	static std::vector<BYTE> Done;
	Dist.assign(Count, SQWORD(1) << 40);
	Done.assign(Count, 0);
	auto Found = G.Index.find(Goal);
	if (Found == G.Index.end())
		return -1;
	const INT GoalIndex = Found->second;
	using FEntry = std::pair<SQWORD, INT>;
	// std::greater puts the smallest key on top. Equal keys are taken in order of node index.
	std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
	const INT StartIndex = G.Index[Start];
	Dist[StartIndex] = 0;
	Open.push(FEntry(0, StartIndex));
	while (!Open.empty())
	{
		const INT N = Open.top().second;
		Open.pop();
		// A shorter route pushes a second entry instead of changing the first, so outdated entries
		// surface later and are dropped here.
		if (Done[N])
			continue;
		Done[N] = 1;
		if (N == GoalIndex)
			return Dist[N];
		for (UReachSpec* S : G.Nodes[N]->PathList)
		{
			// S->End must belong to this grid: operator[] would add a missing node with index 0.
			const INT E = G.Index[S->End];
			const SQWORD D = Dist[N] + S->Distance;
			if (D < Dist[E])
			{
				Dist[E] = D;
				// Each hop costs 100 and covers 100 units, so the straight line never exceeds the
				// remaining cost and A* still returns the shortest distance.
				const SQWORD H = bAStar ? SQWORD((S->End->Location - Goal->Location).Size()) : 0;
				Open.push(FEntry(D + H, E));
			}
		}
	}
	return -1;
}

void BM_RouteHeapDijkstra(benchmark::State& State)
{
	FRouteBench& B = RouteState();
	FRouteGrid& G = B.Grid(SideOf(INT(State.range(0))));
	ANavigationPoint* Goal = GoalOf(G, INT(State.range(1)));
	for (auto _ : State)
		benchmark::DoNotOptimize(HeapSearch(G, G.Nodes[0], Goal, 0));
}

void BM_RouteAStar(benchmark::State& State)
{
	FRouteBench& B = RouteState();
	FRouteGrid& G = B.Grid(SideOf(INT(State.range(0))));
	ANavigationPoint* Goal = GoalOf(G, INT(State.range(1)));
	for (auto _ : State)
		benchmark::DoNotOptimize(HeapSearch(G, G.Nodes[0], Goal, 1));
}

void RouteArgs(benchmark::internal::Benchmark* B)
{
	// Nodes becomes range(0) and Case range(1), giving nine runs per benchmark.
	for (INT Nodes : {1000, 10000, 100000})
		for (INT Case : {0, 1, 2})
			B->Args({Nodes, Case});
	B->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_RouteFindPathToward)->Apply(RouteArgs);
BENCHMARK(BM_RouteHeapDijkstra)->Apply(RouteArgs);
BENCHMARK(BM_RouteAStar)->Apply(RouteArgs);
} // namespace
