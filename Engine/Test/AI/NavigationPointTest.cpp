// The navigation network's node operations on hand-made nodes and specs in
// the box room (floor at Z -256).
#include "WorldTestSupport.h"

#include <cmath>

using namespace ZrWorldTest;

namespace
{
class NavigationPointTest : public FWorldTest
{
protected:
	UBOOL SavedEditor = 0;
	void SetUp() override
	{
		FWorldTest::SetUp();
		SavedEditor = GIsEditor;
	}
	void TearDown() override
	{
		GIsEditor = SavedEditor;
		FWorldTest::TearDown();
	}
	template <class T = APathNode> T* Node(const FVector& Where, UClass* Class = nullptr)
	{
		T* N = Place<T>(Class ? Class : T::StaticClass(), Where, 0, 20.f, 40.f);
		if (N)
		{
			N->BaseDist[0] = N->BaseDist[1] = 1e30f;
			N->visitedWeight = 0;
		}
		return N;
	}
	UReachSpec* Spec(ANavigationPoint* Start, ANavigationPoint* End, INT Distance, INT Flags = 1)
	{
		UReachSpec* S = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Pkg);
		S->Start = Start;
		S->End = End;
		S->Distance = Distance;
		S->ReachFlags = Flags;
		S->CollisionRadius = 72;
		S->CollisionHeight = 100;
		Start->PathList.AddItem(S);
		return S;
	}
};
} // namespace

TEST_F(NavigationPointTest, ClearForPathFindingAndSpecLookup)
{
	APathNode* A = Node(FVector(0, 0, 0));
	APathNode* B = Node(FVector(100, 0, 0));
	A->TransientCost = 500;
	A->ExtraCost = 100;
	A->FearCost = 0;
	A->bTransientEndPoint = 1;
	A->bVisited = 1;
	A->nextOrdered = B;
	A->previousPath = B;
	A->ClearForPathFinding();
	EXPECT_EQ(A->Cost, 600);
	EXPECT_EQ(A->TransientCost, 0);
	EXPECT_EQ(A->visitedWeight, 10000000);
	EXPECT_TRUE(A->bEndPoint);
	EXPECT_FALSE(A->bTransientEndPoint);
	EXPECT_FALSE(A->bVisited);
	EXPECT_EQ(A->nextOrdered, nullptr);
	EXPECT_EQ(A->previousPath, nullptr);
	// A second clear consumes the end point.
	A->ClearForPathFinding();
	EXPECT_FALSE(A->bEndPoint);
	EXPECT_EQ(A->Cost, 100);

	UReachSpec* First = Spec(A, B, 100);
	Spec(A, B, 50);
	EXPECT_EQ(A->GetReachSpecTo(B), First);
	EXPECT_EQ(B->GetReachSpecTo(A), nullptr);
}

TEST_F(NavigationPointTest, CanReachTable)
{
	APathNode* A = Node(FVector(0, 0, 0));
	APathNode* B = Node(FVector(100, 0, 0));
	APathNode* C = Node(FVector(200, 0, 0));
	APathNode* Zero = Node(FVector(300, 0, 0));
	Spec(A, Zero, 0);  // reported and skipped
	Spec(A, B, 100);
	Spec(B, C, 100);
	Spec(C, A, 100, 0x80); // proscribed: never followed
	auto Reset = [&]() {
		for (APathNode* N : {A, B, C, Zero})
		{
			N->visitedWeight = 0;
			N->bKnownToReach = 0;
		}
	};
	Reset();
	EXPECT_TRUE(A->CanReach(C, 500.f, 0));
	EXPECT_TRUE(A->bKnownToReach);
	EXPECT_TRUE(Log->Has(std::string("Log: ") + Narrow(A->GetName()) + " negative or zero distance to " +
	                     Narrow(Zero->GetName()) + "!"));
	Reset();
	EXPECT_FALSE(A->CanReach(C, 100.f, 0)); // nothing left for B's spec
	Reset();
	EXPECT_FALSE(C->CanReach(A, 1000.f, 0)); // only a proscribed way back
	Reset();
	EXPECT_FALSE(A->CanReach(B, 1.f, 0)); // MaxDist <= 1
	EXPECT_TRUE(B->CanReach(B, 0.5f, 0)); // the node itself
	// Re-entry without a larger budget answers at once.
	Reset();
	B->visitedWeight = 400;
	EXPECT_FALSE(B->CanReach(C, 400.f, 0));
	// A node known to reach answers with the mark.
	A->bKnownToReach = 1;
	A->visitedWeight = 1000000;
	EXPECT_TRUE(A->CanReach(C, 0.f, 1));
	EXPECT_FALSE(A->CanReach(C, 0.f, 0));
	// Hostile budgets.
	Reset();
	EXPECT_FALSE(A->CanReach(C, std::nanf(""), 0));
	Reset();
	EXPECT_TRUE(A->CanReach(C, INFINITY, 0));
}

TEST_F(NavigationPointTest, SetBaseDistanceSpreadsShortestDistances)
{
	// A diamond with a long and a short way to D, a loop back and a
	// proscribed shortcut.
	APathNode* A = Node(FVector(0, 0, 0));
	APathNode* B = Node(FVector(100, 0, 0));
	APathNode* C = Node(FVector(0, 100, 0));
	APathNode* D = Node(FVector(100, 100, 0));
	Spec(A, B, 100);
	Spec(A, C, 10);
	Spec(B, D, 5);
	Spec(C, D, 200);
	Spec(D, A, 1);
	Spec(A, D, 1, 0x80);
	A->SetBaseDistance(0, 0.f);
	EXPECT_EQ(A->BaseDist[0], 0.f);
	EXPECT_EQ(B->BaseDist[0], 100.f);
	EXPECT_EQ(C->BaseDist[0], 10.f);
	EXPECT_EQ(D->BaseDist[0], 105.f);
	EXPECT_EQ(D->BaseDist[1], 1e30f); // the other base untouched
	// An equal distance changes nothing.
	B->BaseDist[0] = 100.f;
	D->BaseDist[0] = 999.f;
	B->SetBaseDistance(0, 100.f);
	EXPECT_EQ(D->BaseDist[0], 999.f);
	// An index outside 0..1 is ignored with a warning.
	C->SetBaseDistance(7, 0.f);
	C->SetBaseDistance(-1, 0.f);
	EXPECT_EQ(C->BaseDist[0], 10.f);
	// A long chain is walked without recursion.
	std::vector<APathNode*> Chain;
	for (INT i = 0; i < 3000; i++)
	{
		Chain.push_back(Node(FVector(-400 + (i % 40) * 20, -400 + (i / 40) * 10, 0)));
		if (i)
			Spec(Chain[i - 1], Chain[i], 2);
	}
	Chain[0]->SetBaseDistance(1, 0.f);
	EXPECT_EQ(Chain.back()->BaseDist[1], 2.f * 2999);
}

TEST_F(NavigationPointTest, ArrivalAndIdentification)
{
	AFlyingPathNode* Fly = Node<AFlyingPathNode>(FVector(0, 0, 0));
	APawn* P = Place<APawn>(APawn::StaticClass(), FVector(-300, 0, 0), 0);
	P->bCanFly = 1;
	const struct
	{
		const char* Name;
		FVector At;
		UBOOL Expected;
	} Cases[] = {
	    {"centre", FVector(0, 0, 0), 1},
	    {"exactly on the radius", FVector(20, 0, 0), 0},
	    {"just inside the radius", FVector(19.9f, 0, 0), 1},
	    {"exactly at the height", FVector(0, 0, 40), 1},
	    {"above the height", FVector(0, 0, 40.1f), 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Fly->ReachedBy(P, C.At), C.Expected);
		EXPECT_EQ(Fly->BigAnchor(P, C.At), C.Expected);
	}
	P->bCanFly = 0;
	EXPECT_FALSE(Fly->ReachedBy(P, FVector(0, 0, 0)));
	EXPECT_FALSE(Fly->ShouldBeBased());
	EXPECT_TRUE(Fly->NoReachDistance());
	GIsEditor = 1;
	EXPECT_FALSE(Fly->NoReachDistance());
	GIsEditor = 0;

	ATeleporter* Tele = Node<ATeleporter>(FVector(100, 0, 0));
	Tele->bCollideActors = 0;
	EXPECT_FALSE(Tele->ReachedBy(P, FVector(100, 0, 0)));
	EXPECT_FALSE(Tele->NoReachDistance());
	Tele->bCollideActors = 1;
	EXPECT_TRUE(Tele->ReachedBy(P, FVector(9000, 0, 0)));
	EXPECT_TRUE(Tele->NoReachDistance());
	Tele->bCollideActors = 0;

	// A plain node is based unless told otherwise.
	APathNode* Plain = Node(FVector(200, 0, 0));
	EXPECT_TRUE(Plain->ShouldBeBased());
	Plain->bNotBased = 1;
	EXPECT_FALSE(Plain->ShouldBeBased());
	EXPECT_FALSE(Plain->ReachedBy(P, Plain->Location));
	EXPECT_FALSE(Plain->NoReachDistance());

	// Names: the node's own, and what a marker stands for.
	AInventorySpot* Spot = Node<AInventorySpot>(FVector(300, 0, 0));
	AActor* PickupBase = PlaceActor(FVector(300, 50, 0), 0);
	EXPECT_TRUE(Spot->IsIdentifiedAs(Spot->GetFName()));
	EXPECT_FALSE(Spot->IsIdentifiedAs(PickupBase->GetFName()));
	Spot->MarkedPickupBase = PickupBase;
	EXPECT_TRUE(Spot->IsIdentifiedAs(PickupBase->GetFName()));
	EXPECT_EQ(Spot->GetAInventorySpot(), Spot);
	EXPECT_EQ(Plain->GetAInventorySpot(), nullptr);

	// Level geometry of plain actors.
	AActor* Wall = PlaceActor(FVector(0, 300, 0), WF_WorldGeometry);
	EXPECT_EQ(Wall->AssociatedLevelGeometry(), Wall);
	EXPECT_TRUE(Wall->HasAssociatedLevelGeometry(Wall));
	EXPECT_FALSE(Wall->HasAssociatedLevelGeometry(Plain));
	EXPECT_EQ(Plain->AssociatedLevelGeometry(), nullptr);
}

TEST_F(NavigationPointTest, EditorHooks)
{
	APathNode* N = Node(FVector(0, 0, 0));
	Info->bPathsRebuilt = 1;
	N->bPathsChanged = 0;
	N->Spawned();
	EXPECT_FALSE(Info->bPathsRebuilt);
	EXPECT_TRUE(N->bPathsChanged);
	Info->bPathsRebuilt = 1;
	N->bPathsChanged = 0;
	N->PostEditMove();
	EXPECT_FALSE(Info->bPathsRebuilt);
	EXPECT_TRUE(N->bPathsChanged);

	// FindBase does nothing in the game; in the editor a node in no zone
	// (the box room has none) is left without a base.
	N->SetBase(Info, FVector(0, 0, 1), 1);
	N->FindBase();
	EXPECT_EQ(N->Base, Info);
	GIsEditor = 1;
	N->FindBase();
	GIsEditor = 0;
	EXPECT_EQ(N->Location, FVector(0, 0, 0));
	EXPECT_EQ(N->Base, nullptr);

	// Destroy: in the game the specs into the node stay; in the editor they
	// are pruned and dropped.
	APathNode* From = Node(FVector(100, 0, 0));
	APathNode* To = Node(FVector(200, 0, 0));
	UReachSpec* Kept = Spec(From, To, 100);
	Level->DestroyActor(To);
	EXPECT_EQ(From->PathList.Num(), 1);
	EXPECT_EQ(Kept->End, To);
}
