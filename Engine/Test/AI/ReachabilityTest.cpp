// Pawn reachability in the zoned box room: the shortcuts (distance,
// arrival, the anchor's specs, markers, melee), the simulations across a
// pit and into water, the ladder answer, and that every test puts the pawn
// back and sends script nothing.
#include "NavTestSupport.h"

using namespace ZrNavTest;

namespace
{
class ReachabilityTest : public FNavTest
{
protected:
	// Two platforms 100 high with a pit from X0 to X1 between them.
	void Pit(FLOAT X0, FLOAT X1)
	{
		Step(-500.f, X0, -500.f, 500.f, FloorZ + 100.f);
		Step(X1, 500.f, -500.f, 500.f, FloorZ + 100.f);
	}
};
} // namespace

TEST_F(ReachabilityTest, DistanceRules)
{
	APawn* P = MakePawn(-450, 0);
	// Horizontal distance alone counts for points.
	EXPECT_EQ(P->pointReachable(P->Location + FVector(1300, 0, 0), 1), 0);
	EXPECT_NE(P->pointReachable(P->Location + FVector(850, 0, 0), 0), 0);
	GIsEditor = 1;
	EXPECT_EQ(P->pointReachable(P->Location + FVector(1300, 0, 0), 1), 0) << "outside the room: walks into the wall";
	GIsEditor = 0;
	// An actor counts in three dimensions.
	AActor* Far = PlaceActor(FVector(450, 0, 240), 0, 10.f, 10.f);
	Level->FarMoveActor(P, FVector(-450, -450, P->Location.Z), 1, 1);
	EXPECT_GT((Far->Location - P->Location).Size2D(), 1000.f);
	EXPECT_EQ(P->actorReachable(Far, 1, 0), 0);
}

TEST_F(ReachabilityTest, AnchorShortcuts)
{
	APawn* P = MakePawn(0, 0);
	APathNode* Here = Node(FVector(0, 0, Standing(FloorZ, 80.f)));
	APathNode* There = Node(FVector(200, 0, Standing(FloorZ, 80.f)));
	// Standing on a node: reachable at once, and it becomes the anchor.
	EXPECT_EQ(P->actorReachable(Here, 0, 0), 1);
	EXPECT_EQ(P->Anchor, Here);
	// A valid anchor without a spec to the goal: unreachable although in
	// plain view; the simulation finds it when asked to skip the anchor.
	EXPECT_TRUE(P->ValidAnchor());
	EXPECT_EQ(P->actorReachable(There, 0, 0), 0);
	EXPECT_EQ(P->actorReachable(There, 0, 1), REACH_Walk);
	// A spec that admits the pawn; one that asks for flight does not.
	UReachSpec* S = Spec(Here, There);
	EXPECT_EQ(P->actorReachable(There, 0, 0), 1);
	S->ReachFlags = REACH_Fly;
	EXPECT_EQ(P->actorReachable(There, 0, 0), 0);
	S->ReachFlags = REACH_Walk;
	S->CollisionRadius = 10;
	EXPECT_EQ(P->actorReachable(There, 0, 0), 0) << "too narrow";
	S->CollisionRadius = 72;
	// A pickup is tested through its marker.
	APickup* Item = Place<APickup>(APickup::StaticClass(), FVector(-200, 0, Standing(FloorZ, 20.f)), 0, 20.f, 20.f);
	AInventorySpot* Spot = Node<AInventorySpot>(Item->Location);
	Item->MyMarker = Spot;
	EXPECT_EQ(P->actorReachable(Item, 0, 0), 0);
	Spec(Here, Spot);
	EXPECT_EQ(P->actorReachable(Item, 0, 0), 1);
	// A blocked anchor is no anchor.
	Here->bBlocked = 1;
	EXPECT_FALSE(P->ValidAnchor());
}

TEST_F(ReachabilityTest, GoalActorCases)
{
	APawn* P = MakePawn(-200, 0);
	// A goal pawn within melee reach: no simulation.
	APawn* Other = MakePawn(-200 + 22 + 22 + 20, 0);
	EXPECT_EQ(P->actorReachable(Other, 1, 0), 1);
	// A falling goal with no floor within 400 below it.
	AActor* High = PlaceActor(FVector(100, 0, 200), 0, 10.f, 10.f);
	High->Physics = PHYS_Falling;
	EXPECT_EQ(P->actorReachable(High, 1, 0), 0);
	AActor* Low = PlaceActor(FVector(100, 0, FloorZ + 200.f), 0, 10.f, 10.f);
	Low->Physics = PHYS_Falling;
	EXPECT_NE(P->actorReachable(Low, 1, 0), 0);
	// A flying goal is for flyers only.
	Low->Physics = PHYS_Flying;
	EXPECT_EQ(P->actorReachable(Low, 1, 0), 0);
	// Deleted or missing goals.
	EXPECT_EQ(P->actorReachable(nullptr, 1, 0), 0);
}

TEST_F(ReachabilityTest, AcrossAPit)
{
	// A jumper walks in steps of 128, falls into the pit and jumps across.
	Pit(-100.f, 100.f);
	const FVector Dest(200, 0, Standing(FloorZ + 100.f));
	APawn* Jumper = MakePawn(-150, 0, 22.f, 44.f, FloorZ + 100.f);
	Jumper->bJumpCapable = 1;
	EXPECT_EQ(Jumper->pointReachable(Dest, 1), REACH_Walk | REACH_Jump);
	// The same pawn without the jump: a first fall with a step of 22 ends it.
	Jumper->bJumpCapable = 0;
	EXPECT_EQ(Jumper->pointReachable(Dest, 1), 0);
}

TEST_F(ReachabilityTest, WideWalkerCrossesInShortSteps)
{
	struct
	{
		FLOAT Gap, StartX;
		INT Result;
	} Cases[] = {
	    // Steps of 40 from -80: -40, 0 (over the gap), then 35: across.
	    {45.f, -80.f, REACH_Walk},
	    // From -115: -75, -35 (over the gap), then 0: still over it.
	    {80.f, -115.f, 0},
	};
	for (const auto& C : Cases)
	{
		AActor* L = Step(-500.f, -C.Gap, -500.f, 500.f, FloorZ + 100.f);
		AActor* R = Step(C.Gap, 500.f, -500.f, 500.f, FloorZ + 100.f);
		APawn* P = MakePawn(C.StartX, 0, 40.f, 44.f, FloorZ + 100.f);
		const FVector Start = P->Location;
		EXPECT_EQ(P->pointReachable(FVector(200, 0, Start.Z), 1), C.Result) << C.Gap;
		EXPECT_EQ(P->Location, Start);
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
		Level->DestroyActor(L);
		Level->DestroyActor(R);
	}
}

TEST_F(ReachabilityTest, IntoWaterAndLadders)
{
	Water(100.f, 500.f, -500.f, 500.f, FloorZ, -150.f);
	APawn* P = MakePawn(-200, 0);
	const FVector Dest(250, 0, P->Location.Z);
	P->bCanSwim = 1;
	EXPECT_EQ(P->pointReachable(Dest, 1), REACH_Walk | REACH_Swim);
	P->bCanSwim = 0;
	EXPECT_EQ(P->pointReachable(Dest, 1), 0);

	// On a ladder with a goal pawn on the same ladder: at once, no move.
	ALadderVolume* Ladder = Place<ALadderVolume>(ALadderVolume::StaticClass(), FVector(0, 0, 0), 0, 0.f, 0.f);
	Ladder->ClimbDirection = FVector(0, 0, 1);
	APawn* Climber = MakePawn(-400, 300);
	Climber->Physics = PHYS_Ladder;
	Climber->OnLadder = Ladder;
	P->OnLadder = Ladder;
	P->PhysicsVolume = Ladder;
	const FVector Start = P->Location;
	EXPECT_EQ(P->Reachable(Climber->Location, Climber), REACH_Ladder);
	EXPECT_EQ(P->Location, Start);
	// The ladder node is reached along the climbing direction only by a
	// pawn on a ladder.
	ALadder* Rung = Node<ALadder>(P->Location + FVector(0, 0, 30));
	Rung->MyLadder = Ladder;
	EXPECT_TRUE(Rung->ReachedBy(P, P->Location));
	EXPECT_FALSE(Rung->ReachedBy(P, P->Location + FVector(0, 0, 100)));
	EXPECT_EQ(P->Reachable(Rung->Location, Rung), REACH_Ladder);
	P->OnLadder = nullptr;
	EXPECT_FALSE(Rung->ReachedBy(P, Rung->Location));
	P->PhysicsVolume = Volume;
}

TEST_F(ReachabilityTest, VehicleTriggerUsesThePawnsOwnPlace)
{
	APawn* P = MakePawn(0, 0);
	ASVehicleTrigger* T = Place<ASVehicleTrigger>(ASVehicleTrigger::StaticClass(), P->Location + FVector(30, 0, 40),
	                                              0, 40.f, 40.f);
	EXPECT_TRUE(T->ReachedBy(P, FVector(5000, 0, 0)));
	T->CollisionRadius = 30.f;
	EXPECT_FALSE(T->ReachedBy(P, P->Location)) << "strictly inside";
	T->CollisionRadius = 40.f;
	T->Location.Z = P->Location.Z + 41.f;
	EXPECT_FALSE(T->ReachedBy(P, P->Location));
}

TEST_F(ReachabilityTest, SeededPairsLeaveThePawnAsItWas)
{
	Pit(-100.f, 60.f);
	Water(200.f, 500.f, -500.f, 0.f, FloorZ + 100.f, FloorZ + 160.f);
	Step(-400.f, -300.f, 200.f, 300.f, FloorZ + 130.f);
	APawn* P = MakePawn(-300, 0, 22.f, 44.f, FloorZ + 100.f);
	P->bCanCrouch = 1;
	P->CrouchHeight = 30.f;
	P->bCanSwim = 1;
	P->Velocity = FVector(12, -3, 0);
	DWORD Seed = 12345;
	auto Next = [&Seed](FLOAT Lo, FLOAT Hi)
	{
		Seed = Seed * 1664525u + 1013904223u;
		return Lo + (Hi - Lo) * FLOAT(Seed >> 8) / FLOAT(1u << 24);
	};
	Log->Clear();
	INT Reached = 0;
	for (INT i = 0; i < 500; i++)
	{
		const FVector From(Next(-480, 480), Next(-480, 480), Next(FloorZ + 160.f, FloorZ + 200.f));
		if (!Level->FarMoveActor(P, From, 1, 0))
			continue;
		P->Physics = (i % 7 == 0) ? PHYS_Flying : PHYS_Walking;
		P->bJumpCapable = i % 2;
		P->bCanFly = (i % 7 == 0);
		const FVector Start = P->Location;
		const FLOAT Height = P->CollisionHeight;
		const FVector To(Next(-480, 480), Next(-480, 480), Next(FloorZ + 50.f, FloorZ + 250.f));
		if (P->pointReachable(To, i % 3 == 0))
			Reached++;
		ASSERT_EQ(P->Location, Start) << i;
		ASSERT_EQ(P->Velocity, FVector(12, -3, 0)) << i;
		ASSERT_EQ(P->CollisionHeight, Height) << i;
		ASSERT_FALSE(P->bIsCrouched) << i;
	}
	EXPECT_GT(Reached, 20);
	EXPECT_TRUE(Log->Script.empty()) << Log->Script.front();
}
