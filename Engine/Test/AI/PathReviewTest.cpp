// Path review, pruning and the builder's passes in the zoned box room
// (floor at Z -256): long paths, the detour limit of pruning, unreachable
// nodes, symmetry, the player start count, merging two builder nodes,
// intermediate nodes, and a whole build and its removal.
#include "PathTestSupport.h"

using namespace ZrNavTest;

namespace
{
class PathReviewTest : public FPathTest
{
protected:
	// Lists the nodes in Info's navigation point list, in this order.
	void List(std::initializer_list<ANavigationPoint*> Nodes)
	{
		ANavigationPoint* Prev = nullptr;
		for (ANavigationPoint* N : Nodes)
		{
			if (Prev)
				Prev->NextNavigationPoint = N;
			else
				Info->NavigationPointList = N;
			N->NextNavigationPoint = nullptr;
			Prev = N;
		}
	}
	UReachSpec* Path(ANavigationPoint* A, ANavigationPoint* B, INT Distance, INT Flags = REACH_Walk)
	{
		UReachSpec* S = Spec(A, B, Flags);
		S->Distance = Distance;
		return S;
	}
	INT CountAutoBuilt()
	{
		INT N = 0;
		for (INT i = 0; i < Level->Actors.Num(); i++)
		{
			ANavigationPoint* Nav = Level->Actors(i) ? Cast<ANavigationPoint>(Level->Actors(i)) : nullptr;
			N += Nav && !Nav->bDeleteMe && Nav->bAutoBuilt;
		}
		return N;
	}
};
} // namespace

TEST_F(PathReviewTest, LongPathsAreReported)
{
	struct FCase
	{
		INT Distance;
		FLOAT EndZ;
		INT Warnings;
	};
	// 1000 is never long; 1001 is when no short path leads round; a height
	// of 500 or more excuses any length.
	const FCase Cases[] = {{1000, 0.f, 0}, {1001, 0.f, 1}, {5000, 499.f, 1}, {5000, 500.f, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Distance);
		Checks->Entries.clear();
		APathNode* N = Node(FVector(-400, 0, 0));
		APathNode* E = Node(FVector(400, 0, C.EndZ));
		List({N, E});
		Path(N, E, C.Distance);
		N->ReviewPath(nullptr);
		EXPECT_EQ(Checks->Count(std::string("Path to ") + ZrTest::Narrow(E->GetName()) +
		                            " is very long - add a pathnode in between.",
		                        N),
		          C.Warnings)
		    << Checks->All();
		Level->DestroyActor(N);
		Level->DestroyActor(E);
	}
	// A short first step that reaches the end within its budget serves.
	APathNode* N = Node(FVector(-400, 0, 0));
	APathNode* M = Node(FVector(0, 0, 0));
	APathNode* E = Node(FVector(400, 0, 0));
	List({N, M, E});
	Path(N, E, 1100);
	Path(N, M, 500);
	Path(M, E, 600);
	Checks->Entries.clear();
	N->ReviewPath(nullptr);
	EXPECT_EQ(Checks->CountKind(MAPCHECK_Warning), 0) << Checks->All();
}

TEST_F(PathReviewTest, DetourOfExactlyTheLimitDoesNotPrune)
{
	struct FCase
	{
		INT Second;
		bool bPruned;
	};
	// The straight path is 1000; the detour 600 + Second.
	const FCase Cases[] = {{600, false}, {599, true}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Second);
		APathNode* A = Node(FVector(-400, 0, 0));
		APathNode* B = Node(FVector(0, 100, 0));
		APathNode* E = Node(FVector(400, 0, 0));
		UReachSpec* Straight = Path(A, E, 1000);
		Path(A, B, 600);
		Path(B, E, C.Second);
		const INT Pruned = A->PrunePaths();
		EXPECT_EQ(Pruned, C.bPruned ? 1 : 0);
		EXPECT_EQ(A->GetReachSpecTo(E) != nullptr, !C.bPruned);
		if (!C.bPruned)
		{
			EXPECT_EQ(A->GetReachSpecTo(E), Straight);
		}
		Level->DestroyActor(A);
		Level->DestroyActor(B);
		Level->DestroyActor(E);
	}
	// A detour that needs more, is narrower or passes a node that never
	// prunes keeps the straight path.
	APathNode* A = Node(FVector(-400, 0, 0));
	APathNode* B = Node(FVector(0, 100, 0));
	APathNode* E = Node(FVector(400, 0, 0));
	Path(A, E, 1000);
	Path(A, B, 500);
	UReachSpec* Hard = Path(B, E, 500, REACH_Walk | REACH_Jump);
	EXPECT_EQ(A->PrunePaths(), 0);
	Hard->ReachFlags = REACH_Walk;
	B->bNeverPruneThrough = 1;
	EXPECT_EQ(A->PrunePaths(), 0);
	B->bNeverPruneThrough = 0;
	EXPECT_EQ(A->PrunePaths(), 1);
	EXPECT_EQ(A->PathList.Num(), 1);
}

TEST_F(PathReviewTest, TenNodesThatCannotReachGiveNineErrors)
{
	APathNode* Goal = Node(FVector(0, 0, 0));
	Goal->bMustBeReachable = 1;
	std::vector<ANavigationPoint*> Others;
	for (INT i = 0; i < 10; i++)
		Others.push_back(Node(FVector(-450 + 100 * i, -300, 0)));
	Info->NavigationPointList = Goal;
	ANavigationPoint* Prev = Goal;
	for (ANavigationPoint* N : Others)
	{
		Prev->NextNavigationPoint = N;
		Prev = N;
	}
	Goal->ReviewPath(nullptr);
	const std::string Text = "Cannot reach " + ZrTest::Narrow(Goal->GetName()) + " from this node!";
	EXPECT_EQ(Checks->Count(Text), 9);
	for (INT i = 0; i < 9; i++)
		EXPECT_EQ(Checks->Count(Text, Others[i]), 1) << i;
	EXPECT_EQ(Checks->Count(Text, Others[9]), 0);
	// Reachable from all: nothing.
	Checks->Entries.clear();
	for (ANavigationPoint* N : Others)
		Path(N, Goal, appTrunc((Goal->Location - N->Location).Size()));
	Goal->ReviewPath(nullptr);
	EXPECT_EQ(Checks->Count(Text), 0);
}

TEST_F(PathReviewTest, SymmetryAndJumpDestinations)
{
	APathNode* A = Node(FVector(-200, 0, 0));
	APathNode* B = Node(FVector(200, 0, 0));
	List({A, B});
	Path(A, B, 400);
	Path(B, A, 400);
	A->ReviewPath(nullptr);
	EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();
	// One way only: the way back is missing.
	B->PathList.Empty();
	A->ReviewPath(nullptr);
	EXPECT_EQ(Checks->Count("Should be JumpDest for " + ZrTest::Narrow(B->GetName()) + "!", A), 1) << Checks->All();

	AJumpDest* J = Node<AJumpDest>(FVector(0, 300, 0));
	List({A, B, J});
	Checks->Entries.clear();
	J->ReviewPath(nullptr);
	EXPECT_EQ(Checks->Count("JumpDest has no forced paths to it.", J), 1);
	Checks->Entries.clear();
	Path(A, J, 360, REACH_Forced);
	J->ReviewPath(nullptr);
	EXPECT_EQ(Checks->Count("JumpDest has no forced paths to it."), 0);
}

TEST_F(PathReviewTest, PlayerStartCount)
{
	struct FCase
	{
		INT Starts;
		INT Entries;
	};
	const FCase Cases[] = {{15, 1}, {16, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Starts);
		std::vector<ANavigationPoint*> Starts;
		Info->NavigationPointList = nullptr;
		for (INT i = 0; i < C.Starts; i++)
		{
			APlayerStart* S = FloorNode<APlayerStart>(-450 + 60 * i, 0);
			S->NextNavigationPoint = Info->NavigationPointList;
			Info->NavigationPointList = S;
			Starts.push_back(S);
		}
		MakeScout();
		FPathBuilder Builder;
		Builder.ReviewPaths(Level);
		EXPECT_EQ(Checks->Count("Only 15 PlayerStarts in this level", Info->NavigationPointList), C.Entries)
		    << Checks->All();
		EXPECT_EQ(Checks->Count("Only 16 PlayerStarts in this level"), 0);
		EXPECT_EQ(Checks->OpenTasks, 0);
		for (ANavigationPoint* S : Starts)
			Level->DestroyActor(S);
	}
	// No list: one entry and nothing else.
	Info->NavigationPointList = nullptr;
	FPathBuilder Builder;
	Builder.ReviewPaths(Level);
	ASSERT_EQ(Checks->Entries.size(), 1u);
	EXPECT_EQ(Checks->Entries[0].Kind, MAPCHECK_Error);
	EXPECT_EQ(Checks->Entries[0].Text, "No navigation point list. Paths define needed.");
	EXPECT_EQ(Checks->Entries[0].Actor, Info);
}

TEST_F(PathReviewTest, TwoBuilderNodesMergeAtTheirMidpoint)
{
	FPathBuilder Builder;
	Builder.Level = Level;
	Builder.Scout = MakeScout(FVector(0, 0, -100), 72.f, 80.f);
	APathNode* A = FloorNode(-50, 0, FloorZ, 40.f, 80.f);
	APathNode* B = FloorNode(50, 0, FloorZ, 40.f, 80.f);
	APathNode* Neighbour = FloorNode(0, 300, FloorZ, 40.f, 80.f);
	A->bAutoBuilt = B->bAutoBuilt = 1;
	Builder.MergePaths();
	const UBOOL bAKept = !A->bDeleteMe;
	EXPECT_NE(bAKept, !B->bDeleteMe) << "one of the two stays";
	APathNode* Kept = bAKept ? A : B;
	EXPECT_NEAR(Kept->Location.X, 0.f, 1e-3f) << "at the midpoint";
	EXPECT_FALSE(Neighbour->bDeleteMe) << "the designer's node stays";

	// A builder node merged into a designer's node: the builder's goes and
	// the designer's stays where it is.
	APathNode* Placed = FloorNode(300, -300, FloorZ, 40.f, 80.f);
	APathNode* Auto = FloorNode(380, -300, FloorZ, 40.f, 80.f);
	Auto->bAutoBuilt = 1;
	const FVector Where = Placed->Location;
	Builder.MergePaths();
	EXPECT_TRUE(Auto->bDeleteMe);
	EXPECT_FALSE(Placed->bDeleteMe);
	EXPECT_EQ(Placed->Location, Where);
}

TEST_F(PathReviewTest, IntermediateNodeBetweenADistantPair)
{
	FPathBuilder Builder;
	Builder.Level = Level;
	Builder.Scout = MakeScout(FVector(0, 0, -100), 72.f, 80.f);
	APathNode* A = FloorNode(-450, 0, FloorZ, 40.f, 80.f);
	APathNode* B = FloorNode(450, 0, FloorZ, 40.f, 80.f);
	Builder.IntermediatePaths();
	// A node at the midpoint of the pair (the scout's spot there: raised to
	// suit a pawn 80 high, the scout is that high already).
	auto AutoNear = [&](FLOAT X, FLOAT Y)
	{
		INT N = 0;
		for (INT i = 0; i < Level->Actors.Num(); i++)
		{
			ANavigationPoint* Nav = Level->Actors(i) ? Cast<ANavigationPoint>(Level->Actors(i)) : nullptr;
			N += Nav && !Nav->bDeleteMe && Nav->bAutoBuilt && FVector(Nav->Location.X - X, Nav->Location.Y - Y, 0).Size() < 30.f;
		}
		return N;
	};
	EXPECT_EQ(CountAutoBuilt(), 1);
	EXPECT_EQ(AutoNear(0, 0), 1) << "a node between them";
	// With a node on the way whose detour is short enough: nothing at the
	// pair's midpoint (the shorter pairs it makes get their own).
	EXPECT_EQ(Builder.removePaths(Level), 1);
	APathNode* C = FloorNode(0, 100, FloorZ, 40.f, 80.f);
	Builder.IntermediatePaths();
	EXPECT_EQ(AutoNear(0, 0), 0);
	EXPECT_EQ(AutoNear(-225, 50), 1);
	EXPECT_FALSE(A->bDeleteMe || B->bDeleteMe || C->bDeleteMe);
}

TEST_F(PathReviewTest, BuildAndRemove)
{
	DefaultsOf<AScout>(AScout::StaticClass())->CollisionRadius = 72.f;
	DefaultsOf<AScout>(AScout::StaticClass())->CollisionHeight = 80.f;
	APlayerStart* Start = FloorNode<APlayerStart>(-300, -300, FloorZ, 40.f, 80.f);
	APathNode* Far = FloorNode(300, 300, FloorZ, 40.f, 80.f);
	FPathBuilder Builder;
	const INT Built = Builder.buildPaths(Level);
	EXPECT_EQ(Built, CountAutoBuilt());
	EXPECT_TRUE(Info->bPathsRebuilt);
	EXPECT_EQ(Checks->OpenTasks, 0);
	EXPECT_EQ(Builder.Scout, nullptr) << "the scout is gone after the build";
	for (INT i = 0; i < Level->Actors.Num(); i++)
		EXPECT_FALSE(Level->Actors(i) && !Level->Actors(i)->bDeleteMe && Level->Actors(i)->IsA(AScout::StaticClass()));
	// Every listed node's specs lead to listed nodes, sorted by distance.
	INT Listed = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N; N = N->NextNavigationPoint)
	{
		Listed++;
		for (INT i = 1; i < N->PathList.Num(); i++)
			EXPECT_LE(N->PathList(i - 1)->Distance, N->PathList(i)->Distance);
	}
	EXPECT_EQ(Listed, 2 + Built);
	EXPECT_NE(Start->PathList.Num() + Far->PathList.Num(), 0);
	EXPECT_EQ(Builder.removePaths(Level), Built);
	EXPECT_FALSE(Info->bPathsRebuilt);
	EXPECT_EQ(CountAutoBuilt(), 0);
	// Undefining keeps the placed nodes and drops their specs.
	Builder.undefinePaths(Level);
	EXPECT_FALSE(Start->bDeleteMe || Far->bDeleteMe);
	EXPECT_EQ(Start->PathList.Num(), 0);
	EXPECT_EQ(Info->NavigationPointList, nullptr);
}
