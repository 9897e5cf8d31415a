// The candidate list, the graph search and the route cache on hand-made
// networks.
#include "RouteTestSupport.h"

#include <string>

using namespace ZrRouteTest;

namespace
{
// Tests the sorted candidate list on its own, then runs breadthPathTo over networks linked by
// hand, and last turns finished searches into routes with SetRouteCache. A search test links its
// nodes with Spec, calls Clear on the start node and then searches, so that nothing of an earlier
// run counts. SetRouteCache follows the back links a search leaves, so it has to come after one.
// The two weight functions report through globals, which the tests that read them set first.
class RouteGraphTest : public FRouteTest
{
};

// What the weight functions below saw.
std::vector<ANavigationPoint*> GTaken;
INT GPositiveAt = -1;

// Logs the node, then leaves the verdict to FindEndPoint, so the search runs as it would with
// FindEndPoint alone while its order becomes visible.
FLOAT RecordEndPoint(ANavigationPoint* Node, APawn* Seeker, FLOAT Best)
{
	GTaken.push_back(Node);
	return FindEndPoint(Node, Seeker, Best);
}
// Below 1 always: 0 until the GPositiveAt-th node, 0.5 from there.
FLOAT CountingWeight(ANavigationPoint* Node, APawn*, FLOAT)
{
	GTaken.push_back(Node);
	// The node was pushed first, so the count includes it: with GPositiveAt 1 the very first node
	// already gives 0.5. A negative GPositiveAt keeps the weight at 0.
	return GPositiveAt >= 0 && INT(GTaken.size()) >= GPositiveAt ? 0.5f : 0.f;
}
} // namespace

TEST(SortedPathList, InsertionOrderCapacityAndKeys)
{
	FSortedPathList L;
	// Made-up, distinct addresses: they are compared but not dereferenced here, so addPath must
	// order by key alone and not read the nodes.
	std::vector<APathNode*> Fake(40);
	for (INT i = 0; i < 40; i++)
		Fake[i] = reinterpret_cast<APathNode*>(std::intptr_t(0x1000 + 16 * i));
	// 32 entries with keys 10, 20, ... 320.
	for (INT i = 0; i < 32; i++)
		L.addPath(Fake[i], (i + 1) * 10);
	ASSERT_EQ(L.numPoints, 32);
	for (INT i = 0; i < 32; i++)
		EXPECT_EQ(L.Dist[i], (i + 1) * 10);
	// A 33rd farther than all is dropped; one closer than all pushes the
	// farthest out.
	L.addPath(Fake[32], 1000);
	EXPECT_EQ(L.numPoints, 32);
	EXPECT_EQ(L.Dist[31], 320);
	L.addPath(Fake[33], 5);
	EXPECT_EQ(L.numPoints, 32);
	EXPECT_EQ(L.Path[0], Fake[33]);
	// The list is now 5, 10, 20, ... 310; the 320 fell off the end.
	EXPECT_EQ(L.Dist[31], 310);
	// An equal key: the later entry goes first (every probe position).
	INT Extra = 34;
	// The list stays full, so these four push out 310, 300, 290 and 280 in turn. That is why 270
	// still fits at the end: its two entries become the last ones.
	for (INT Key : {5, 150, 250, 270})
	{
		APathNode* New = Fake[Extra++];
		L.addPath(New, Key);
		INT At = -1;
		for (INT i = 0; i < L.numPoints; i++)
			if (L.Path[i] == New)
			{
				At = i;
				break;
			}
		ASSERT_GE(At, 0) << Key;
		EXPECT_EQ(L.Dist[At], Key);
		// Strictly smaller, not just ordered: an equal key in front would mean the new entry went
		// behind an older one.
		EXPECT_TRUE(At == 0 || L.Dist[At - 1] < Key) << Key;
	}
	for (INT i = 1; i < L.numPoints; i++)
		EXPECT_LE(L.Dist[i - 1], L.Dist[i]);

	// Small lists: equal keys, later first.
	FSortedPathList S;
	S.addPath(Fake[0], 7);
	S.addPath(Fake[1], 7);
	S.addPath(Fake[2], 3);
	ASSERT_EQ(S.numPoints, 3);
	EXPECT_EQ(S.Path[0], Fake[2]);
	EXPECT_EQ(S.Path[1], Fake[1]);
	EXPECT_EQ(S.Path[2], Fake[0]);

	// Halves round up. A distance too large for an INT, or not a number, becomes MAXINT and so
	// sorts as the farthest instead of going through an undefined conversion.
	EXPECT_EQ(appPathListKey(2.4f), 2);
	EXPECT_EQ(appPathListKey(2.5f), 3);
	EXPECT_EQ(appPathListKey(1e12f), MAXINT);
	EXPECT_EQ(appPathListKey(std::nanf("")), MAXINT);
}

TEST_F(RouteGraphTest, FindEndPointStopsAtTheCheapestEndPoint)
{
	APathNode* S = Node(FVector(0, 0, -200));
	APathNode* A = Node(FVector(100, 0, -200));
	APathNode* C = Node(FVector(0, 100, -200));
	APathNode* D = Node(FVector(0, 200, -200));
	APathNode* Far = Node(FVector(0, 300, -200));
	Spec(S, A, 100);
	Spec(S, C, 30);
	Spec(C, D, 30);
	Spec(D, Far, 10);
	// Transient marks go on before Clear; the tests that set bEndPoint itself do so after Clear.
	// Keep that order when adding cases.
	A->bTransientEndPoint = 1;
	D->bTransientEndPoint = 1;
	MakePawn(FVector(0, 0, -200));
	Clear(S);
	GTaken.clear();
	FLOAT Weight = 0.f;
	ANavigationPoint* Best = Pawn->breadthPathTo(&RecordEndPoint, S, REACH_Walk | REACH_Forced, &Weight, 0);
	EXPECT_EQ(Best, D);
	// The weight is not the path's length. The length, 30 + 30 = 60, is left in the end's
	// visitedWeight.
	EXPECT_EQ(Weight, 2.f);
	EXPECT_EQ(D->visitedWeight, 60);
	// S, C, then D ends the search: A (100) and Far are never taken.
	ASSERT_EQ(GTaken.size(), 3u);
	EXPECT_EQ(GTaken[1], C);
	// S links straight to A, but a link alone does not mark a node as visited.
	EXPECT_FALSE(A->bVisited);
}

TEST_F(RouteGraphTest, WeightsBelowOneExpand201NodesThen52AtATime)
{
	const INT Count = 400;
	APathNode* Prev = nullptr;
	// Each node links only to the next one, so there is a single way through and GTaken counts the
	// expansions exactly.
	APathNode* First = nullptr;
	for (INT i = 0; i < Count; i++)
	{
		APathNode* N = Node(FVector(FLOAT(i % 20) * 40.f - 400.f, FLOAT(i / 20) * 40.f - 400.f, -200.f));
		if (Prev)
			Spec(Prev, N, 10);
		else
			First = N;
		Prev = N;
	}
	MakePawn(FVector(0, 0, -200));
	const struct
	{
		// With 230 the test at node 202 still sees a best weight of 0 and goes on. Nodes 230 to
		// 253 are positive without ending anything; the test at 202 + 52 = 254 does.
		INT PositiveAt;
		size_t Taken;
	} Cases[] = {
	    {1, 202},   // positive at once: the first test (202nd node) stops
	    {230, 254}, // positive after the first test: the next, 52 later
	    {-1, 400},  // never positive: the list runs dry
	};
	for (const auto& C : Cases)
	{
		Clear(First);
		GTaken.clear();
		GPositiveAt = C.PositiveAt;
		FLOAT Weight = 0.f;
		Pawn->breadthPathTo(&CountingWeight, First, REACH_Walk | REACH_Forced, &Weight, 0);
		EXPECT_EQ(GTaken.size(), C.Taken) << C.PositiveAt;
	}
	GPositiveAt = -1;
}

TEST_F(RouteGraphTest, SpecCosts)
{
	MakePawn(FVector(0, 0, -200));
	// A spec counts as a crouching one when it is lower than the class default's height, so the
	// default object is pinned to 40: a spec height of 36 is below it, 100 is not. The object is
	// shared by the class, hence the restore at the end.
	APawn* Defaults = static_cast<APawn*>(APawn::StaticClass()->GetDefaultObject());
	const FLOAT SavedHeight = Defaults->CollisionHeight;
	Defaults->CollisionHeight = 40.f;
	Pawn->bCanCrouch = 1;
	struct FCase
	{
		const char* Name;
		INT SpecHeight;
		UBOOL bForced;
		UBOOL bPrepare;
		INT Distance;
		INT EndCost;
		FLOAT WalkFraction;
		UBOOL bCrouched;
		INT Expected;
	};
	// Being crouched already changes nothing in the price. A forced move into a preparing node
	// leaves out the end's cost of 500, while any other forced move pays it. The huge row adds up
	// to 4,000,000,000, beyond 32 bits, so the sum needs a wider type before the clamp.
	const FCase Cases[] = {
	    {"plain", 100, 0, 0, 100, 25, 0.5f, 0, 125},
	    {"crouch", 36, 0, 0, 100, 25, 0.5f, 0, 245},        // 1.1 / 0.5 x 100 + 25
	    {"crouch, crouched", 36, 0, 0, 100, 25, 0.5f, 1, 245},
	    {"crouch, fraction 0", 36, 0, 0, 100, 0, 0.f, 0, 110}, // counts 1.1
	    {"forced into a preparing node", 100, 1, 1, 100, 500, 0.5f, 0, 100},
	    {"forced, no preparation", 100, 1, 0, 100, 500, 0.5f, 0, 600},
	    {"zero cost", 100, 0, 0, 0, 0, 0.5f, 0, 1},
	    {"negative", 100, 0, 0, -50, 0, 0.5f, 0, 1},
	    // Clamped to 10,000,000: no cheaper than an unreached node.
	    {"huge", 100, 0, 0, 2000000000, 2000000000, 0.5f, 0, -1},
	    {"just below the clamp", 100, 0, 0, 9999999, 0, 0.5f, 0, 9999999},
	};
	for (const FCase& C : Cases)
	{
		for (ANavigationPoint* N : Nodes)
			N->PathList.Empty();
		APathNode* S = Node(FVector(0, 0, -200));
		APathNode* E = Node(FVector(100, 0, -200));
		UReachSpec* Sp = Spec(S, E, C.Distance, REACH_Walk, 72, C.SpecHeight);
		Sp->bForced = C.bForced;
		E->bPrepareForcedMove = C.bPrepare;
		E->ExtraCost = C.EndCost;
		E->bTransientEndPoint = 1;
		Pawn->WalkingSpeedFraction = C.WalkFraction;
		Pawn->bIsCrouched = C.bCrouched;
		Clear(S);
		Log->Clear();
		FLOAT Weight = 0.f;
		EXPECT_EQ(Pawn->breadthPathTo(&FindEndPoint, S, REACH_Walk | REACH_Forced, &Weight, 0),
		          C.Expected < 0 ? nullptr : E)
		    << C.Name;
		// 10000000 is also the value of a node not reached yet, so in the huge case it shows that
		// the link never improved the end.
		EXPECT_EQ(E->visitedWeight, C.Expected < 0 ? 10000000 : C.Expected) << C.Name;
		// Both rows that end at 1 have no end cost, so the raw sum in the message equals the
		// distance: 0 or -50.
		if (C.Expected == 1)
		{
			EXPECT_TRUE(Log->Has("Log: WARNING - negative weight " + std::to_string(C.Distance) + " from " +
			                     Narrow(S->GetName()) + " to " + Narrow(E->GetName())))
			    << C.Name;
		}
	}
	Defaults->CollisionHeight = SavedHeight;
}

TEST_F(RouteGraphTest, AdmissionFilter)
{
	MakePawn(FVector(0, 0, -200));
	struct FCase
	{
		const char* Name;
		INT Radius, Height, Flags, Landing;
		UBOOL bForced, bBlocked;
		UBOOL bAdmitted;
	};
	// The size limits are inclusive: 20 by 40 passes, one unit less in radius or height does not.
	// Forcing the spec lifts the landing limit for the same 1300.
	const FCase Cases[] = {
	    {"fits", 20, 40, REACH_Walk, 0, 0, 0, 1},
	    {"narrow", 19, 40, REACH_Walk, 0, 0, 0, 0},
	    {"low", 20, 39, REACH_Walk, 0, 0, 0, 0},
	    {"fly", 20, 40, REACH_Fly, 0, 0, 0, 0},
	    {"hard landing", 20, 40, REACH_Walk, 1300, 0, 0, 0},
	    {"hard landing, forced", 20, 40, REACH_Walk, 1300, 1, 0, 1},
	    {"blocked end", 20, 40, REACH_Walk, 0, 0, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		for (ANavigationPoint* N : Nodes)
			N->PathList.Empty();
		APathNode* S = Node(FVector(0, 0, -200));
		APathNode* E = Node(FVector(100, 0, -200));
		UReachSpec* Sp = Spec(S, E, 100, C.Flags, C.Radius, C.Height);
		Sp->MaxLandingVelocity = C.Landing;
		Sp->bForced = C.bForced;
		E->bBlocked = C.bBlocked;
		E->bTransientEndPoint = 1;
		Clear(S);
		FLOAT Weight = 0.f;
		ANavigationPoint* Best = Pawn->breadthPathTo(&FindEndPoint, S, REACH_Walk | REACH_Forced, &Weight, 0);
		// E is the one marked end and a single link leads to it, so any other result means the
		// link was refused.
		EXPECT_EQ(Best == E, C.bAdmitted) << C.Name;
	}
}

TEST_F(RouteGraphTest, EqualCostsKeepTheWalksOrder)
{
	MakePawn(FVector(0, 0, -200));
	const struct
	{
		// Links are added in index order, and ties depend on that order because the walk starts
		// from the node inserted last. Going forward it stops before an equal cost, going back it
		// stops behind one.
		INT Costs[3];
		INT Order[3]; // indices of the three ends in the order taken
	} Cases[] = {
	    // A (20), B (10) walks back to after S, C (20) walks forward from B
	    // and goes before A.
	    {{20, 10, 20}, {1, 2, 0}},
	    // A (10), B (20), C (10) walks back from B and goes after A.
	    {{10, 20, 10}, {0, 2, 1}},
	};
	for (const auto& C : Cases)
	{
		for (ANavigationPoint* N : Nodes)
			N->PathList.Empty();
		APathNode* S = Node(FVector(0, 0, -200));
		APathNode* Ends[3];
		for (INT i = 0; i < 3; i++)
		{
			Ends[i] = Node(FVector(100, FLOAT(i) * 50.f, -200));
			Spec(S, Ends[i], C.Costs[i]);
		}
		Clear(S);
		GTaken.clear();
		FLOAT Weight = 0.f;
		Pawn->breadthPathTo(&RecordEndPoint, S, REACH_Walk | REACH_Forced, &Weight, 0);
		// No end is marked, so the search runs until the list is empty: the start and the three
		// ends.
		ASSERT_EQ(GTaken.size(), 4u);
		for (INT i = 0; i < 3; i++)
			EXPECT_EQ(GTaken[i + 1], Ends[C.Order[i]]) << i;
	}
}

TEST_F(RouteGraphTest, RouteCacheFromTheBackLinks)
{
	MakePawn(FVector(0, 0, -200));
	// A chain of 20 nodes, 100 apart.
	std::vector<APathNode*> Chain;
	for (INT i = 0; i < 20; i++)
	{
		// The 100 is the links' length. The nodes themselves stand 45 apart, from -450 to 405, and
		// the route's distance follows the links.
		Chain.push_back(Node(FVector(-450.f + 45.f * i, 0, -200)));
		if (i)
			Spec(Chain[i - 1], Chain[i], 100);
	}
	Chain.back()->bTransientEndPoint = 1;
	Clear(Chain[0]);
	FLOAT Weight = 0.f;
	ASSERT_EQ(Pawn->breadthPathTo(&FindEndPoint, Chain[0], REACH_Walk | REACH_Forced, &Weight, 0), Chain.back());

	// StartDist 0: the pawn stands at its anchor, the route starts after
	// it; 16 hops kept; the distance adds EndDist.
	EXPECT_TRUE(Ctrl->SetRouteCache(Chain.back(), 0.f, 7.f));
	EXPECT_EQ(Ctrl->RouteGoal, Chain.back());
	// 19 links x 100 + 0 + 7. The goal is the 19th hop, past the 16 cached ones, so only RouteGoal
	// names it.
	EXPECT_FLOAT_EQ(Ctrl->RouteDistance, 1907.f);
	for (INT i = 0; i < 16; i++)
		EXPECT_EQ(Ctrl->RouteCache[i], Chain[i + 1]) << i;
	EXPECT_FLOAT_EQ(Pawn->NextPathRadius, 72.f);

	// A one-node route keeps the anchor.
	Clear(Chain[5]);
	Chain[5]->bEndPoint = 1;
	EXPECT_TRUE(Ctrl->SetRouteCache(Chain[5], 0.f, 0.f));
	EXPECT_EQ(Ctrl->RouteCache[0], Chain[5]);
	// The entry left from the long route is cleared.
	EXPECT_EQ(Ctrl->RouteCache[1], nullptr);

	// No end: only RouteGoal changes.
	Ctrl->RouteCache[0] = Chain[3];
	EXPECT_TRUE(Ctrl->SetRouteCache(nullptr, 0.f, 0.f));
	EXPECT_EQ(Ctrl->RouteGoal, nullptr);
	EXPECT_EQ(Ctrl->RouteCache[0], Chain[3]);
}

TEST_F(RouteGraphTest, RoutesOver600StepsFail)
{
	MakePawn(FVector(0, 0, -200));
	const struct
	{
		INT Length;
		UBOOL bRoute;
	} Cases[] = {{601, 1}, {602, 0}, {700, 0}};
	for (const auto& C : Cases)
	{
		Nodes.clear();
		// The level's list is dropped together with Nodes, so the chain of the case before is not
		// part of this network.
		Info->NavigationPointList = nullptr;
		std::vector<APathNode*> Chain;
		for (INT i = 0; i < C.Length; i++)
		{
			Chain.push_back(Node(FVector(FLOAT(i % 30) * 30.f - 450.f, FLOAT(i / 30) * 30.f - 450.f, -200)));
			if (i)
				Spec(Chain[i - 1], Chain[i], 10);
		}
		Clear(Chain[0]);
		Log->Clear();
		Chain.back()->bEndPoint = 1;
		FLOAT Weight = 0.f;
		// The search finds the end at 700 nodes too; the limit on steps belongs to SetRouteCache.
		ASSERT_EQ(Pawn->breadthPathTo(&FindEndPoint, Chain[0], REACH_Walk | REACH_Forced, &Weight, 0), Chain.back());
		EXPECT_EQ(Ctrl->SetRouteCache(Chain.back(), 0.f, 0.f), C.bRoute) << C.Length;
		EXPECT_EQ(Ctrl->RouteGoal, C.bRoute ? Chain.back() : nullptr) << C.Length;
		INT PrevLines = 0;
		for (const std::string& L : Log->Lines)
			if (L.rfind("Log: prev ", 0) == 0)
				PrevLines++;
		// Steps 501 to 600 log one line each. 601 nodes make 600 steps and 100 lines; longer
		// chains stay at 100 because the walk gives up there.
		EXPECT_EQ(PrevLines, C.Length - 1 - 500 < 100 ? C.Length - 1 - 500 : 100) << C.Length;
	}
}
