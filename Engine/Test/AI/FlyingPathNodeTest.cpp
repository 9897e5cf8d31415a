// Flying path nodes in the zoned box room (interior -512..512 each way
// across, Z -256..256): the cylinder sized to the open space, and the links
// by geometry: the overlap two flying nodes need, the half-chord as width,
// an ordinary node inside or below the cylinder, water against air, and
// nodes on one vertical axis.
#include "PathTestSupport.h"

#include <cmath>

using namespace ZrNavTest;

namespace
{
class FlyingPathNodeTest : public FPathTest
{
protected:
	AFlyingPathNode* Flyer(const FVector& Where, FLOAT R, FLOAT H)
	{
		AFlyingPathNode* F = Node<AFlyingPathNode>(Where);
		F->SetZone(1, 1);
		F->SetVolumes();
		F->CollisionRadius = R;
		F->CollisionHeight = H;
		return F;
	}
};
} // namespace

TEST_F(FlyingPathNodeTest, CylinderFillsTheOpenSpace)
{
	// Next to a wall: 2 x 2.
	AFlyingPathNode* Tight = Node<AFlyingPathNode>(FVector(511.f, 0, 0));
	Tight->InitForPathFinding();
	EXPECT_EQ(Tight->CollisionRadius, 2.f);
	EXPECT_EQ(Tight->CollisionHeight, 2.f);
	// In the middle of the room: the height reaches floor and ceiling, the
	// radius between four and six times the cube's, within the room.
	AFlyingPathNode* Open = Node<AFlyingPathNode>(FVector(0, 0, 0));
	Open->InitForPathFinding();
	EXPECT_GT(Open->CollisionHeight, 200.f);
	EXPECT_LE(Open->CollisionHeight, 256.f);
	EXPECT_GT(Open->CollisionRadius, 2.f);
	EXPECT_LE(Open->CollisionRadius, 512.f) << "no wider than the room";
	EXPECT_TRUE(std::isfinite(Open->CollisionRadius));
}

TEST_F(FlyingPathNodeTest, TwoFlyingNodesNeedAnOverlapOf29)
{
	struct FCase
	{
		FLOAT Apart;
		bool bSpec;
	};
	// Heights 100 each: the overlap is 200 less the vertical distance.
	const FCase Cases[] = {{172.f, false}, {171.f, true}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Apart);
		AFlyingPathNode* F = Flyer(FVector(-50, 0, -100), 200.f, 100.f);
		AFlyingPathNode* G = Flyer(FVector(50, 0, -100 + C.Apart), 200.f, 100.f);
		F->addReachSpecs(nullptr, 0);
		UReachSpec* S = F->GetReachSpecTo(G);
		ASSERT_EQ(S != nullptr, C.bSpec);
		if (S)
		{
			// The half-chord of two circles of radius 200 with centres 100
			// apart.
			EXPECT_EQ(S->CollisionRadius, appTrunc(appSqrt(200.f * 200.f - 50.f * 50.f)));
			EXPECT_EQ(S->CollisionHeight, 29);
			EXPECT_EQ(S->ReachFlags, REACH_Fly);
			EXPECT_EQ(S->Distance, appTrunc((G->Location - F->Location).Size()));
			EXPECT_EQ(G->GetReachSpecTo(F), nullptr) << "between flying nodes each links itself";
		}
		Level->DestroyActor(F);
		Level->DestroyActor(G);
	}
	// One vertical axis: no chord, no spec, nothing that is not a number.
	AFlyingPathNode* F = Flyer(FVector(0, 0, -100), 200.f, 100.f);
	AFlyingPathNode* G = Flyer(FVector(0, 0, 0), 200.f, 100.f);
	F->addReachSpecs(nullptr, 0);
	EXPECT_EQ(F->GetReachSpecTo(G), nullptr);
	for (UReachSpec* S : F->PathList)
		EXPECT_GE(S->CollisionRadius, 0);
}

TEST_F(FlyingPathNodeTest, OrdinaryNodeInsideOrBelowTheCylinder)
{
	AFlyingPathNode* F = Flyer(FVector(0, 0, 0), 200.f, 100.f);
	APathNode* Inside = Node(FVector(50, 0, -50));
	F->addReachSpecs(nullptr, 0);
	UReachSpec* Out = F->GetReachSpecTo(Inside);
	UReachSpec* Back = Inside->GetReachSpecTo(F);
	ASSERT_NE(Out, nullptr);
	ASSERT_NE(Back, nullptr);
	EXPECT_EQ(Out->CollisionRadius, 150);
	EXPECT_EQ(Out->CollisionHeight, 75);
	EXPECT_EQ(Back->CollisionRadius, 150);
	EXPECT_EQ(Back->CollisionHeight, 75);
	EXPECT_EQ(Back->Start, Inside);
	EXPECT_EQ(Back->End, F);
}

TEST_F(FlyingPathNodeTest, AShaftOf100FitsTheSize48By80)
{
	// A slab from 150 to 200 above the floor with a 100-wide hole.
	const FLOAT Z0 = FloorZ + 150.f, Z1 = FloorZ + 200.f;
	Block(BoxPlanes(-512.f, -50.f, -512.f, 512.f, Z0, Z1));
	Block(BoxPlanes(50.f, 512.f, -512.f, 512.f, Z0, Z1));
	Block(BoxPlanes(-50.f, 50.f, -512.f, -50.f, Z0, Z1));
	Block(BoxPlanes(-50.f, 50.f, 50.f, 512.f, Z0, Z1));
	APathNode* Below = FloorNode(0, 0);
	AFlyingPathNode* F = Flyer(FVector(0, 0, FloorZ + 400.f), 200.f, 100.f);
	F->addReachSpecs(nullptr, 0);
	UReachSpec* S = F->GetReachSpecTo(Below);
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->CollisionRadius, 48);
	EXPECT_EQ(S->CollisionHeight, 80);
	ASSERT_NE(Below->GetReachSpecTo(F), nullptr);
	// A node above the cylinder gets nothing.
	APathNode* Above = Node(FVector(0, 0, FloorZ + 505.f));
	AFlyingPathNode* Low = Flyer(FVector(0, 0, FloorZ + 250.f), 200.f, 20.f);
	Low->addReachSpecs(nullptr, 0);
	EXPECT_EQ(Low->GetReachSpecTo(Above), nullptr);
}

TEST_F(FlyingPathNodeTest, WaterAgainstAirNeedsBoth)
{
	Water(-512.f, 0.f, -512.f, 512.f, FloorZ, 256.f);
	AFlyingPathNode* Wet = Flyer(FVector(-100, 0, 0), 200.f, 100.f);
	AFlyingPathNode* Dry = Flyer(FVector(100, 0, 0), 200.f, 100.f);
	AFlyingPathNode* AlsoWet = Flyer(FVector(-150, 100, 0), 200.f, 100.f);
	ASSERT_TRUE(Wet->PhysicsVolume && Wet->PhysicsVolume->bWaterVolume);
	ASSERT_FALSE(Dry->PhysicsVolume && Dry->PhysicsVolume->bWaterVolume);
	Wet->addReachSpecs(nullptr, 0);
	UReachSpec* ToDry = Wet->GetReachSpecTo(Dry);
	UReachSpec* ToWet = Wet->GetReachSpecTo(AlsoWet);
	ASSERT_NE(ToDry, nullptr);
	ASSERT_NE(ToWet, nullptr);
	EXPECT_EQ(ToDry->ReachFlags, REACH_Fly | REACH_Swim);
	EXPECT_EQ(ToWet->ReachFlags, REACH_Swim);
}
