// Pawn steering: the move timer, arrival, turning, the serpentine and one
// tick of steering toward a point, in the zoned box room.
#include "NavTestSupport.h"

using namespace ZrNavTest;

namespace
{
class SteeringTest : public FNavTest
{
};
} // namespace

TEST_F(SteeringTest, MoveTimerTable)
{
	APawn* P = MakePawn(0, 0);
	struct
	{
		FLOAT GroundSpeed, SpeedFraction, WalkFraction;
		UBOOL bWalking, bPreparing;
		FLOAT Expected;
	} Cases[] = {
	    {600.f, 1.f, 0.5f, 0, 0, 0.5f + 2.f * 300.f / 360.f},
	    {600.f, 1.f, 0.25f, 1, 0, 0.5f + 4.f * 300.f / 360.f},
	    {600.f, 0.f, 0.25f, 1, 0, 0.5f},
	    {600.f, 0.f, 0.25f, 1, 1, 2.5f},
	    // Hostile values: no divisor, no walking fraction.
	    {0.f, 1.f, 0.5f, 0, 0, 0.5f},
	    {600.f, 1.f, 0.f, 1, 0, 0.5f + 2.f * 300.f / 360.f},
	};
	AActor* Mover = PlaceActor(FVector(0, 300, 0), 0);
	for (const auto& C : Cases)
	{
		P->GroundSpeed = C.GroundSpeed;
		P->DesiredSpeedFraction = C.SpeedFraction;
		P->WalkingSpeedFraction = C.WalkFraction;
		P->bIsWalking = C.bWalking;
		P->Controller->bPreparingMove = C.bPreparing;
		P->Controller->PendingMover = C.bPreparing ? Mover : nullptr;
		P->setMoveTimer(FVector(300, 0, 0));
		EXPECT_NEAR(P->Controller->MoveTimer, C.Expected, 1e-3f) << C.GroundSpeed << " " << C.WalkFraction;
	}
}

TEST_F(SteeringTest, RotationAndPitchLimits)
{
	APawn* P = MakePawn(0, 0);
	struct
	{
		INT Yaw, Desired;
		bool bReached;
	} Yaws[] = {{65000, 100, true}, {10000, 100, false}, {2050, 100, true}, {2100, 100, false}, {65536 + 300, 100, true}};
	for (const auto& C : Yaws)
	{
		P->Rotation.Yaw = C.Yaw;
		P->DesiredRotation.Yaw = C.Desired;
		EXPECT_EQ(!!P->ReachedDesiredRotation(), C.bReached) << C.Yaw;
	}
	// Facing 45 degrees up and down inside a forbidden band 2000..60000.
	P->Physics = PHYS_Flying;
	P->PitchUpLimit = 2000;
	P->PitchDownLimit = 60000;
	P->rotateToward(nullptr, P->Location + FVector(100, 0, 100));
	EXPECT_EQ(P->DesiredRotation.Pitch, 2000);
	EXPECT_EQ(P->ViewPitch, 2000 / 256);
	P->rotateToward(nullptr, P->Location + FVector(100, 0, -100));
	EXPECT_EQ(P->DesiredRotation.Pitch, 60000);
	// Pitches outside the band stay.
	P->PitchUpLimit = 18000;
	P->PitchDownLimit = 49000;
	P->rotateToward(nullptr, P->Location + FVector(100, 0, 100));
	EXPECT_NEAR(P->DesiredRotation.Pitch, 8192, 1);
	EXPECT_EQ(P->DesiredRotation.Yaw, 0);
	// A walker keeps a level body but looks up.
	P->Physics = PHYS_Walking;
	P->rotateToward(nullptr, P->Location + FVector(0, 100, 100));
	EXPECT_EQ(P->DesiredRotation.Pitch, 0);
	EXPECT_NEAR(P->DesiredRotation.Yaw, 16384, 1);
	EXPECT_NEAR(P->ViewPitch, 8192 / 256, 1);
}

TEST_F(SteeringTest, ArrivalCases)
{
	APawn* P = MakePawn(0, 0, 25.f, 44.f);
	// Beside a point 50 above, within the radius: arrived.
	EXPECT_TRUE(P->moveToward(P->Location + FVector(20, 0, 50), nullptr));
	// A point within the cylinder; one beyond the radius.
	EXPECT_TRUE(P->ReachedDestination(FVector(10, 10, 30), nullptr));
	EXPECT_FALSE(P->ReachedDestination(FVector(30, 0, 0), nullptr));
	// A navigation node reached sets the anchor.
	APathNode* N = Node(P->Location + FVector(20, 0, 0));
	EXPECT_TRUE(P->ReachedDestination(N->Location - P->Location, N));
	EXPECT_TRUE(P->moveToward(N->Location, N));
	EXPECT_EQ(P->Anchor, N);
	EXPECT_EQ(P->LastAnchor, N);
	// A gliding flyer arrives once it would pass the point within about
	// one and a half ticks.
	P->Physics = PHYS_Flying;
	P->bCanStrafe = 0;
	P->Rotation = FRotator(0, 0, 0);
	P->Velocity = FVector(1000, 0, 0);
	P->SmoothedPhysicsTime = 0.1f;
	const FVector Ahead = P->Location + FVector(100, 0, 0);
	EXPECT_FALSE(P->ReachedDestination(Ahead - P->Location, nullptr));
	EXPECT_TRUE(P->moveToward(Ahead, nullptr));
	EXPECT_TRUE(P->bSlowingForArrival);
	// Without a controller nothing arrives.
	AController* C = P->Controller;
	P->Controller = nullptr;
	EXPECT_FALSE(P->moveToward(P->Location, nullptr));
	P->Controller = C;
}

TEST_F(SteeringTest, SerpentineAndMissedJump)
{
	APawn* P = MakePawn(0, 0);
	APathNode* A = Node(FVector(-300, 0, P->Location.Z));
	APathNode* B = Node(FVector(300, 0, P->Location.Z));
	P->Controller->CurrentPath = Spec(A, B);
	P->Controller->CurrentPathDir = FVector(1, 0, 0);
	P->SerpentineDir = FVector(0, 1, 0);
	P->SerpentineDist = 40.f;
	P->ClearSerpentine();
	EXPECT_EQ(P->SerpentineDist, 0.f);
	EXPECT_EQ(P->SerpentineTime, 999.f);
	EXPECT_EQ(P->SerpentineDir, FVector(0, 1, 0));
	appRandInit(7);
	for (INT Tactical = 0; Tactical < 2; Tactical++)
	{
		P->Controller->bTacticalMovement = Tactical;
		for (INT i = 0; i < 50; i++)
		{
			P->StartNewSerpentine(FVector(1, 0, 0), A->Location);
			EXPECT_NEAR(P->SerpentineDir.Size(), 1.f, 1e-4f);
			EXPECT_EQ(P->SerpentineDir.X, 0.f);
			EXPECT_GE(P->SerpentineDist, 0.f);
			EXPECT_LE(P->SerpentineDist, 72.f - 22.f + 1e-3f);
		}
	}
	// A path of no width: no division by zero.
	P->Controller->CurrentPath->CollisionRadius = 0;
	P->StartNewSerpentine(FVector(1, 0, 0), A->Location);
	EXPECT_TRUE(FiniteVector(P->SerpentineDir) && std::isfinite(P->SerpentineDist));

	// Falling in weak gravity with the destination far above: a missed jump.
	Volume->Gravity = FVector(0, 0, -500);
	P->Physics = PHYS_Falling;
	P->Velocity = FVector(100, 0, -10);
	P->Controller->MoveTimer = 5.f;
	EXPECT_FALSE(P->moveToward(P->Location + FVector(100, 0, 200), nullptr));
	EXPECT_EQ(P->Controller->MoveTimer, -1.f);
	EXPECT_EQ(CountLogged("Controller NotifyMissedJump"), 1);
	// Normal gravity: no steering at all.
	Volume->Gravity = FVector(0, 0, NormalGravity);
	P->Controller->MoveTimer = 5.f;
	EXPECT_FALSE(P->moveToward(P->Location + FVector(100, 0, 200), nullptr));
	EXPECT_EQ(P->Controller->MoveTimer, 5.f);
}

TEST_F(SteeringTest, MoveTowardEachTickReachesAPoint)
{
	APawn* P = MakePawn(-300, -100);
	const FVector Dest(250, 150, P->Location.Z);
	UBOOL bArrived = 0;
	for (INT i = 0; i < 200 && !bArrived; i++)
	{
		bArrived = P->moveToward(Dest, nullptr);
		if (!bArrived)
			P->performPhysics(0.05f);
	}
	EXPECT_TRUE(bArrived);
	EXPECT_LT((P->Location - Dest).Size2D(), 30.f);
	EXPECT_TRUE(P->Acceleration.IsZero());
}
