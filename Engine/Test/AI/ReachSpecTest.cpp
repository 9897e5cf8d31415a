// Reach specs measured by the scout in the zoned box room (floor at Z
// -256): the size ladder under a low ceiling and in the open, the doubled
// distance of a swim, a blocked sight line; and the value operations:
// comparisons, joining, colours, the bot-only test.
#include "PathTestSupport.h"

using namespace ZrNavTest;

namespace
{
// Measure sends the scout through the level for a real result, while Value fills the fields by
// hand, so the operator tests need no nodes or geometry.
class ReachSpecTest : public FPathTest
{
protected:
	// Returns the spec even when defineFor fails, so a test can look at what a failed measurement
	// leaves behind. The outcome itself goes out through bOk, which may be null.
	UReachSpec* Measure(ANavigationPoint* From, ANavigationPoint* To, AScout* Scout, UBOOL* bOk = nullptr)
	{
		UReachSpec* S = appNewReachSpec(Pkg);
		const UBOOL bResult = S->defineFor(From, To, Scout);
		if (bOk)
			*bOk = bResult;
		return S;
	}
	// Leaves Start and End alone. Distance defaults to 100 so that two values differ just in the
	// fields a case names.
	static UReachSpec* Value(INT Radius, INT Height, INT Flags, INT Landing, INT Distance = 100)
	{
		UReachSpec* S = appNewReachSpec(UObject::GetTransientPackage());
		S->CollisionRadius = Radius;
		S->CollisionHeight = Height;
		S->ReachFlags = Flags;
		S->MaxLandingVelocity = Landing;
		S->Distance = Distance;
		return S;
	}
};
} // namespace

TEST_F(ReachSpecTest, SizeLadderFindsTheLargestPawnThatGetsThrough)
{
	AScout* Scout = MakeScout();
	ASSERT_NE(Scout, nullptr);
	// In the open: every size passes.
	APathNode* A = FloorNode(-200, -240, FloorZ, 40.f, 25.f);
	APathNode* B = FloorNode(200, -240, FloorZ, 40.f, 25.f);
	UBOOL bOk = 0;
	UReachSpec* Open = Measure(A, B, Scout, &bOk);
	ASSERT_TRUE(bOk);
	EXPECT_EQ(Open->Start, A);
	EXPECT_EQ(Open->End, B);
	// The size is that of the pawn that fits, not of the nodes, which are 40 by 25 here.
	EXPECT_EQ(Open->CollisionRadius, 260);
	EXPECT_EQ(Open->CollisionHeight, 120);
	EXPECT_EQ(Open->ReachFlags, REACH_Walk);
	EXPECT_EQ(Open->Distance, 400);
	EXPECT_EQ(Open->MaxLandingVelocity, 0);

	// Under a ceiling 64 above the floor only the smallest size (58 tall)
	// walks through.
	Block(BoxPlanes(-60.f, 60.f, 250.f, 512.f, FloorZ + 64.f, 256.f));
	// This pair stands at Y 400, under the block that spans Y 250 to 512. The first pair, at Y
	// -240, was outside it and was measured before the block existed.
	APathNode* C = FloorNode(-200, 400, FloorZ, 40.f, 25.f);
	APathNode* D = FloorNode(200, 400, FloorZ, 40.f, 25.f);
	UReachSpec* Low = Measure(C, D, Scout, &bOk);
	ASSERT_TRUE(bOk);
	EXPECT_EQ(Low->CollisionRadius, 26);
	// Collision heights are half heights: 29 makes a pawn 58 tall, which passes under 64, while 44
	// would make 88 and hit the ceiling.
	EXPECT_EQ(Low->CollisionHeight, 29);
	EXPECT_EQ(Low->ReachFlags, REACH_Walk);
	// The scout keeps the walker's abilities and the last size tried.
	EXPECT_TRUE(Scout->bCanSwim && Scout->bJumpCapable && Scout->bCanClimbLadders && !Scout->bCanFly);
	EXPECT_EQ(Scout->JumpZ, 340.f);
	EXPECT_EQ(Scout->MaxFallSpeed, 2500.f);
	// The spec above holds 29 but the scout ends at 44, so the measured size has to be read from
	// the spec and not from the scout.
	EXPECT_EQ(Scout->CollisionHeight, 44.f);
}

TEST_F(ReachSpecTest, SwimmingDoublesTheDistance)
{
	Water(-400.f, 400.f, -400.f, 400.f, FloorZ, FloorZ + 400.f);
	AScout* Scout = MakeScout();
	ASSERT_NE(Scout, nullptr);
	APathNode* A = Node(FVector(-150, 0, -100));
	APathNode* B = Node(FVector(150, 0, -100));
	A->SetVolumes();
	B->SetVolumes();
	// Proves that both the water and the volume lookup work before measuring; otherwise a wrong
	// distance below could just mean a dry node.
	ASSERT_TRUE(A->PhysicsVolume && A->PhysicsVolume->bWaterVolume);
	UBOOL bOk = 0;
	UReachSpec* S = Measure(A, B, Scout, &bOk);
	ASSERT_TRUE(bOk);
	EXPECT_TRUE(S->ReachFlags & REACH_Swim) << S->ReachFlags;
	// The nodes are 300 apart along X, and swimming counts that twice: 2 * 300 = 600.
	EXPECT_EQ(S->Distance, 600);
}

TEST_F(ReachSpecTest, BlockedSightOrNoRoomFails)
{
	AScout* Scout = MakeScout();
	// A wall from floor to ceiling between the nodes.
	Block(BoxPlanes(-10.f, 10.f, -512.f, 512.f, FloorZ, 256.f));
	APathNode* A = FloorNode(-200, 0);
	APathNode* B = FloorNode(200, 0);
	// Starts at 1 so that the check for false shows that defineFor really reported a failure.
	UBOOL bOk = 1;
	UReachSpec* S = Measure(A, B, Scout, &bOk);
	EXPECT_FALSE(bOk);
	EXPECT_EQ(S->Start, A) << "the ends stay set for the caller to reset";
	EXPECT_EQ(S->End, B);
	EXPECT_EQ(S->ReachFlags, 0);
	S->Init();
	EXPECT_EQ(S->Start, nullptr);
	EXPECT_EQ(S->End, nullptr);
	// Not a scout: nothing is measured.
	APawn* P = MakePawn(0, -300);
	// Both nodes are on the same side of the wall, at X -200 and -100 against its face at -10, so
	// the wall cannot be what stops this measurement.
	APathNode* C = FloorNode(-200, -300);
	APathNode* D = FloorNode(-100, -300);
	EXPECT_FALSE(S->defineFor(C, D, P));
}

TEST_F(ReachSpecTest, ComparisonsJoinsColoursAndBotOnlyPaths)
{
	struct FLess
	{
		const char* What;
		INT R1, H1, F1, L1;
		INT R2, H2, F2, L2;
		bool bLessEq;
	};
	// Less or equal means no harder to use: the left spec must be at least as wide and as tall,
	// need no flag the right one lacks, and land no harder than the right one's limit. The limit
	// counts as 1200 when it is lower, which is why 1100 passes against 0 and 1300 does not.
	const FLess Less[] = {
	    {"landing 1100 against 0: the limit is raised to 1200", 72, 100, REACH_Walk, 1100, 72, 100, REACH_Walk, 0, true},
	    {"landing 1300 against 0", 72, 100, REACH_Walk, 1300, 72, 100, REACH_Walk, 0, false},
	    {"landing 1300 against 1300", 72, 100, REACH_Walk, 1300, 72, 100, REACH_Walk, 1300, true},
	    {"narrower", 48, 100, REACH_Walk, 0, 72, 100, REACH_Walk, 0, false},
	    {"wider and taller", 120, 120, REACH_Walk, 0, 72, 100, REACH_Walk, 0, true},
	    {"lower", 72, 80, REACH_Walk, 0, 72, 100, REACH_Walk, 0, false},
	    {"a flag the other lacks", 72, 100, REACH_Walk | REACH_Jump, 0, 72, 100, REACH_Walk, 0, false},
	    {"a subset of the flags", 72, 100, REACH_Walk, 0, 72, 100, REACH_Walk | REACH_Jump, 0, true},
	};
	for (const FLess& C : Less)
	{
		SCOPED_TRACE(C.What);
		EXPECT_EQ(bool(*Value(C.R1, C.H1, C.F1, C.L1) <= *Value(C.R2, C.H2, C.F2, C.L2)), C.bLessEq);
	}
	struct FSame
	{
		INT L1, L2;
		bool bEqual;
	};
	// Equality asks just on which side of 1200 the landings lie: 0 and 1200 are both within it,
	// 1300 and 5000 both beyond it, but 1200 and 1201 fall on different sides.
	const FSame Same[] = {{0, 1200, true}, {1200, 1201, false}, {1300, 5000, true}};
	for (const FSame& C : Same)
		EXPECT_EQ(bool(*Value(72, 100, REACH_Walk, C.L1) == *Value(72, 100, REACH_Walk, C.L2)), C.bEqual)
		    << C.L1 << " " << C.L2;
	// Distance counts exactly in equality: 100 and 101 differ although all else matches.
	EXPECT_FALSE(*Value(72, 100, REACH_Walk, 0, 100) == *Value(72, 100, REACH_Walk, 0, 101));

	// Joining: the narrower, lower, all flags, the sum, the harder landing.
	UReachSpec* A = Value(72, 120, REACH_Walk, 300, 250);
	UReachSpec* B = Value(120, 80, REACH_Jump, 900, 400);
	A->Start = A->End = nullptr;
	UReachSpec* Sum = *A + *B;
	ASSERT_NE(Sum, nullptr);
	EXPECT_NE(Sum, A);
	EXPECT_EQ(Sum->GetOuter(), A->GetOuter());
	// Each field is joined by itself, so the result can match neither operand: radius 72 comes
	// from A, height 80 from B, distance is 250 + 400 = 650 and landing is the larger of 300 and
	// 900.
	EXPECT_EQ(Sum->CollisionRadius, 72);
	EXPECT_EQ(Sum->CollisionHeight, 80);
	EXPECT_EQ(Sum->ReachFlags, REACH_Walk | REACH_Jump);
	EXPECT_EQ(Sum->Distance, 650);
	EXPECT_EQ(Sum->MaxLandingVelocity, 900);
	EXPECT_EQ(Sum->Start, nullptr);
	EXPECT_EQ(Sum->bPruned, 0);
	EXPECT_FALSE(Sum->bForced);
	// A plain INT sum of MAXINT and 5 would overflow, and a wrapped negative distance would make
	// the longest path look like the shortest.
	EXPECT_EQ((*Value(1, 1, 0, 0, MAXINT) + *Value(1, 1, 0, 0, 5))->Distance, MAXINT) << "the sum saturates";

	struct FColour
	{
		const char* What;
		INT R, H, Flags;
		FPlane Colour;
	};
	// Several rows fit more than one rule, so they pin down which rule wins: forced beats ladder,
	// proscribed beats walk, and fly only beats the widest size. The last row is as large as the
	// fly-only one, but with walking added it gets the blue of a narrow path.
	const FColour Colours[] = {
	    {"forced ladder", 72, 100, REACH_Forced | REACH_Ladder, FPlane(1, 1, 0, 0)},
	    {"proscribed", 72, 100, REACH_Proscribed | REACH_Walk, FPlane(1, 0, 0, 0)},
	    {"fly only", 260, 120, REACH_Fly, FPlane(1, 0.5f, 0, 0)},
	    {"special", 72, 100, REACH_Walk | REACH_Special, FPlane(1, 0, 1, 0)},
	    {"ladder", 72, 100, REACH_Ladder, FPlane(1, 0.5f, 1, 0)},
	    {"widest", 260, 80, REACH_Walk, FPlane(1, 1, 1, 0)},
	    {"wide", 120, 44, REACH_Walk, FPlane(0.5f, 1, 0.5f, 0)},
	    {"standard", 72, 80, REACH_Walk, FPlane(0, 1, 0, 0)},
	    {"narrow", 48, 80, REACH_Walk, FPlane(0, 0, 1, 0)},
	    {"wide walking flier", 260, 120, REACH_Walk | REACH_Fly, FPlane(0, 0, 1, 0)},
	};
	for (const FColour& C : Colours)
	{
		SCOPED_TRACE(C.What);
		const FPlane P = Value(C.R, C.H, C.Flags, 0)->PathColor();
		EXPECT_EQ(P.X, C.Colour.X);
		EXPECT_EQ(P.Y, C.Colour.Y);
		EXPECT_EQ(P.Z, C.Colour.Z);
		EXPECT_EQ(P.W, 0.f);
	}
	// The limit is strict: radius 47 is for bots only, 48 is not.
	EXPECT_TRUE(Value(47, 100, REACH_Walk, 0)->BotOnlyPath());
	EXPECT_FALSE(Value(48, 100, REACH_Walk, 0)->BotOnlyPath());
}
