// The collision hash grid: cells at the world's edges, the query rules that
// differ from the octree's (single results, discovery order, the walk of a
// zero-length segment, no overlap answers) and hostile input. The seeded
// scenes on which grid, octree and plain list find the same actors are the
// octree test's (CollisionOctreeTest.cpp).
#include "WorldTestSupport.h"

#include <limits>
#include <set>

using namespace ZrWorldTest;

namespace
{
class FCollisionHashGridTest : public FWorldTest
{
protected:
	AActor* Loose(const FVector& Where, FLOAT R, FLOAT H, DWORD Flags = WF_Solid, UClass* Class = nullptr)
	{
		AActor* A = ZrActorTest::Make<AActor>(Class ? Class : AActor::StaticClass());
		SetShape(A, Flags, R, H);
		A->Location = Where;
		A->Rotation = FRotator(0, 0, 0);
		return A;
	}
};
} // namespace

TEST_F(FCollisionHashGridTest, CellsClampAtTheWorldsEdges)
{
	const struct
	{
		DOUBLE At;
		INT Cell;
	} Cases[] = {{-262272.0 - 1.0, 0},  {-262272.0, 0},      {-1e30, 0},          {0.0, 1024},
	             {-128.0, 1024},        {127.9, 1024},       {128.0, 1025},       {3932032.0, 16383},
	             {3931775.0, 16382},    {1e30, 16383},       {-262144.0, 0},      {-262016.0, 1}};
	for (const auto& C : Cases)
		EXPECT_EQ(FCollisionHash::CellOf(C.At), C.Cell) << C.At;
	EXPECT_EQ(FCollisionHash::CellOf(std::numeric_limits<DOUBLE>::quiet_NaN()), 0);
	EXPECT_FLOAT_EQ(FCollisionHash::DistanceToHashPlane(1024, 0.f, 0.f, 256.f), 256000.f);
	EXPECT_FLOAT_EQ(FCollisionHash::DistanceToHashPlane(1024, 1.f, 0.f, 256.f), 128.f);
	EXPECT_FLOAT_EQ(FCollisionHash::DistanceToHashPlane(1024, -1.f, 0.f, 256.f), 128.f);
	// The tables are permutations.
	FCollisionHash Grid;
	for (const INT* Table : {FCollisionHash::HashX, FCollisionHash::HashY, FCollisionHash::HashZ})
	{
		std::set<INT> Seen(Table, Table + HASH_CELLS);
		EXPECT_EQ(Seen.size(), size_t(HASH_CELLS));
		EXPECT_EQ(*Seen.begin(), 0);
		EXPECT_EQ(*Seen.rbegin(), HASH_CELLS - 1);
	}
}

TEST_F(FCollisionHashGridTest, QueryRules)
{
	FCollisionHash Grid;
	std::vector<AActor*> Row;
	for (INT i = 0; i < 4; i++)
	{
		Row.push_back(Loose(FVector(FLOAT(i) * 300.f, 0, 0), 40, 40));
		Grid.AddActor(Row.back());
	}
	FMemStackMark Mark(GMem);
	// A point check over all four: single-result gives exactly one.
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(450, 0, 0), FVector(600, 50, 50), TRACE_AllColliding, 0, 0)), 4);
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(450, 0, 0), FVector(600, 50, 50), TRACE_AllColliding, 0, 1)), 1);
	// Encroachment lists first found first: a long box over the row.
	AActor* Long = Loose(FVector(-5000, 0, 0), 200, 40);
	Long->bCollideActors = 1;
	FCheckResult* E = Grid.ActorEncroachmentCheck(GMem, Long, FVector(450, 0, 0), FRotator(0, 0, 0), TRACE_AllColliding, 0);
	ASSERT_EQ(CountHits(E), 2);
	EXPECT_EQ(Long->Location, FVector(-5000, 0, 0));
	// The row's cells are walked X outermost: the lower X found first.
	EXPECT_LT(E->Actor->Location.X, E->Next->Actor->Location.X);
	EXPECT_EQ(Grid.ActorEncroachmentCheck(GMem, nullptr, FVector(0, 0, 0), FRotator(0, 0, 0), 0, 0), nullptr);
	// A zero-length segment tests its start cell only: only the actor
	// there is examined.
	Grid.ActorLineCheck(GMem, FVector(300, 0, 0), FVector(300, 0, 0), FVector(0, 0, 0), TRACE_AllColliding, 0, nullptr);
	EXPECT_EQ(Row[1]->CollisionTag, FCollisionHash::CollisionTag);
	EXPECT_NE(Row[0]->CollisionTag, FCollisionHash::CollisionTag);
	EXPECT_NE(Row[2]->CollisionTag, FCollisionHash::CollisionTag);
	// A line along the row hits all four; the nearest only the first.
	EXPECT_EQ(CountHits(Grid.ActorLineCheck(GMem, FVector(1200, 0, 0), FVector(-200, 0, 0), FVector(0, 0, 0),
	                                        TRACE_AllColliding, 0, nullptr)),
	          4);
	FCheckResult* Near = Grid.ActorLineCheck(GMem, FVector(1200, 0, 0), FVector(-200, 0, 0), FVector(0, 0, 0),
	                                         TRACE_AllColliding | TRACE_NearestOnly, 0, nullptr);
	ASSERT_EQ(CountHits(Near), 1);
	EXPECT_EQ(Near->Actor, Row[0]);
	// Radius by box centre; no overlap answers.
	EXPECT_EQ(CountHits(Grid.ActorRadiusCheck(GMem, FVector(300, 0, 0), 301.f, 0)), 3);
	FBox Box(FVector(-10000, -10000, -10000), FVector(10000, 10000, 10000));
	EXPECT_EQ(Grid.ActorOverlapCheck(GMem, nullptr, &Box, 0), nullptr);
	// Input that is not finite finds nothing.
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	EXPECT_EQ(Grid.ActorPointCheck(GMem, FVector(NaN, 0, 0), FVector(1, 1, 1), TRACE_AllColliding, 0, 0), nullptr);
	EXPECT_EQ(Grid.ActorLineCheck(GMem, FVector(0, 0, 0), FVector(NaN, 0, 0), FVector(0, 0, 0), TRACE_AllColliding, 0,
	                              nullptr),
	          nullptr);
	EXPECT_EQ(Grid.ActorRadiusCheck(GMem, FVector(0, 0, 0), NaN, 0), nullptr);
	Mark.Pop();
	for (AActor* A : Row)
		Grid.RemoveActor(A);
	EXPECT_EQ(CountHits(Grid.ActorRadiusCheck(GMem, FVector(300, 0, 0), 5000.f, 0)), 0);
}

TEST_F(FCollisionHashGridTest, HugeMovedAndTwiceFiledActors)
{
	FCollisionHash Grid;
	// A collision size of 262144 covers billions of cells: one list.
	AActor* Huge = Loose(FVector(0, 0, 0), 262144.f, 262144.f);
	Grid.AddActor(Huge);
	EXPECT_EQ(Grid.GetLargeActors().Num(), 1);
	FMemStackMark Mark(GMem);
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(1000, 1000, 0), FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 1);
	EXPECT_EQ(CountHits(Grid.ActorLineCheck(GMem, FVector(200000, 0, 0), FVector(300000, 0, 0), FVector(0, 0, 0),
	                                        TRACE_AllColliding, 0, nullptr)),
	          1);
	Grid.RemoveActor(Huge);
	EXPECT_EQ(Grid.GetLargeActors().Num(), 0);
	// Filed twice: found once, one removal takes both.
	AActor* A = Loose(FVector(0, 0, 0), 40, 40);
	Grid.AddActor(A);
	Grid.AddActor(A);
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(0, 0, 0), FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 1);
	Grid.RemoveActor(A);
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(0, 0, 0), FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 0);
	// Moved without being taken out first: a warning naming the actor, and
	// no link left behind for it. Taken out where it was filed: no warning.
	const std::string Moved = "Warning: " + Narrow(*A->GetFullName()) + " moved without proper hashing";
	Grid.AddActor(A);
	Log->Clear();
	Grid.RemoveActor(A);
	EXPECT_FALSE(Log->Has(Moved)) << ::testing::PrintToString(Log->Lines);
	Grid.AddActor(A);
	A->Location = FVector(5000, 0, 0);
	Grid.RemoveActor(A);
	EXPECT_TRUE(Log->Has(Moved)) << ::testing::PrintToString(Log->Lines);
	A->Location = FVector(0, 0, 0);
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(0, 0, 0), FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 0);
	// A query over a vast box tests the filed actors one by one.
	Grid.AddActor(A);
	EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, FVector(0, 0, 0), FVector(1e6f, 1e6f, 1e6f), TRACE_AllColliding, 0, 0)), 1);
	Grid.RemoveActor(A);
	Mark.Pop();
}

// Cell keys are 32 bits that wrap: the highest cells make keys a signed
// computation would overflow on (the checks are constant expressions, so an
// overflowing key does not compile), and actors that high are filed, found
// and taken out again.
TEST_F(FCollisionHashGridTest, ActorsFarUpAndFarOutAreFiledAndFound)
{
	static_assert(FCollisionHash::KeyOf(0, 0, 2047) == 2146435072);
	static_assert(FCollisionHash::KeyOf(0, 0, 2048) == INT(0x80000000u));
	static_assert(FCollisionHash::KeyOf(HASH_CELLS - 1, HASH_CELLS - 1, HASH_CELLS - 1) ==
	              INT(DWORD((QWORD(HASH_CELLS - 1) * (1 + 1024 + 1048576)) & 0xFFFFFFFFu)));
	static_assert(FCollisionHash::KeyOf(1024, 0, 0) == FCollisionHash::KeyOf(0, 1, 0));

	FCollisionHash Grid;
	const FVector Places[] = {FVector(0, 0, 262000.f), FVector(0, 0, 300000.f), FVector(-1e6f, 2e6f, 3.5e6f),
	                          FVector(4e6f, 4e6f, 4e6f), FVector(0, 0, 1e9f)};
	FMemStackMark Mark(GMem);
	for (const FVector& At : Places)
	{
		AActor* A = Loose(At, 40, 40);
		Grid.AddActor(A);
		EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, At, FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 1)
		    << At.X << " " << At.Y << " " << At.Z;
		EXPECT_EQ(CountHits(Grid.ActorLineCheck(GMem, At + FVector(0, 0, 100), At - FVector(0, 0, 100),
		                                        FVector(0, 0, 0), TRACE_AllColliding, 0, nullptr)),
		          1)
		    << At.Z;
		Grid.RemoveActor(A);
		EXPECT_EQ(CountHits(Grid.ActorPointCheck(GMem, At, FVector(1, 1, 1), TRACE_AllColliding, 0, 0)), 0) << At.Z;
	}
	Mark.Pop();
}
