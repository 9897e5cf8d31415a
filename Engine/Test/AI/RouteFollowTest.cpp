// Wall adjustment, fears and the AI controller's answers, with blocking
// actors as walls in the box room (pawn on the floor at Z -216).
#include "RouteTestSupport.h"

using namespace ZrRouteTest;

namespace
{
class RouteFollowTest : public FRouteTest
{
protected:
	void SetUp() override
	{
		FRouteTest::SetUp();
		MakePawn(FVector(0, 0, StandZ));
		Ctrl->Destination = FVector(300, 0, StandZ);
		Ctrl->bAdjusting = 0;
	}
	// A blocking actor (a wall, a pillar) standing on the floor, TopZ its
	// top above the floor.
	AActor* Block(const FVector& XY, FLOAT Radius, FLOAT BottomAboveFloor, FLOAT TopAboveFloor,
	              UBOOL bWorld = 0)
	{
		const FLOAT Floor = StandZ - 40.f;
		const FLOAT Half = 0.5f * (TopAboveFloor - BottomAboveFloor);
		return PlaceActor(FVector(XY.X, XY.Y, Floor + BottomAboveFloor + Half),
		                  DWORD(WF_Solid) | (bWorld ? DWORD(WF_WorldGeometry) : 0u), Radius, Half);
	}
	void SetLatent(INT Action)
	{
		if (!Ctrl->GetStateFrame())
			Ctrl->InitExecution();
		Ctrl->GetStateFrame()->LatentAction = Action;
	}
};
} // namespace

TEST_F(RouteFollowTest, PillarGivesASideStep)
{
	AActor* Pillar = Block(FVector(60, 0, 0), 20.f, 0.f, 400.f);
	Pawn->bCanJump = 0;
	ASSERT_TRUE(Pawn->PickWallAdjust(FVector(-1, 0, 0), Pillar));
	EXPECT_TRUE(Ctrl->bAdjusting);
	// The line to the destination hits the pillar: the step is one radius
	// longer (1.5 x 20 + 16 + 20), to the right of the way (Dir.Y, -Dir.X).
	EXPECT_NEAR(Ctrl->AdjustLocation.X, 0.f, 0.01f);
	EXPECT_NEAR(Ctrl->AdjustLocation.Y, -66.f, 0.01f);
	EXPECT_NEAR(Ctrl->AdjustLocation.Z, StandZ, 0.01f);
	EXPECT_EQ(Pawn->Physics, PHYS_Walking);
}

TEST_F(RouteFollowTest, LowWallGivesAJumpUnlessThePawnCannotJump)
{
	AActor* Wall = Block(FVector(60, 0, 0), 30.f, 0.f, 30.f);
	const struct
	{
		UBOOL bCanJump;
		UBOOL bJumps;
	} Cases[] = {{1, 1}, {0, 0}};
	for (const auto& C : Cases)
	{
		Pawn->setPhysics(PHYS_Walking);
		Pawn->Velocity = FVector(0, 0, 0);
		Pawn->bCanJump = C.bCanJump;
		Pawn->bNoWallAdjustJump = 0;
		Ctrl->bJumpOverWall = Ctrl->bNotifyApex = Ctrl->bAdjusting = 0;
		ASSERT_TRUE(Pawn->PickWallAdjust(FVector(-1, 0, 0), Wall)) << C.bCanJump;
		if (C.bJumps)
		{
			EXPECT_EQ(Pawn->Physics, PHYS_Falling);
			EXPECT_NEAR(Pawn->Velocity.X, 440.f, 0.01f);
			EXPECT_NEAR(Pawn->Velocity.Y, 0.f, 0.01f);
			EXPECT_NEAR(Pawn->Velocity.Z, 420.f, 0.01f);
			EXPECT_NEAR(Pawn->Acceleration.X, 2048.f, 0.01f);
			EXPECT_TRUE(Pawn->bNoWallAdjustJump);
			EXPECT_TRUE(Ctrl->bJumpOverWall);
			EXPECT_TRUE(Ctrl->bNotifyApex);
			EXPECT_FALSE(Ctrl->bAdjusting);
		}
		else
		{
			EXPECT_EQ(Pawn->Physics, PHYS_Walking);
			EXPECT_TRUE(Ctrl->bAdjusting);
			EXPECT_FALSE(Ctrl->bJumpOverWall);
		}
	}
}

TEST_F(RouteFollowTest, DoubleJumperUnderACeiling)
{
	// The ceiling 100 above the pawn's top: the up probe stops at 100/128,
	// the forward probe runs 100 up; a ledge in its way makes the retry at
	// 64 decide.
	Block(FVector(0, 0, 0), 200.f, 80.f + 100.f, 80.f + 140.f, 1);
	AActor* Wall = Block(FVector(60, 0, 0), 30.f, 0.f, 30.f);
	Pawn->bCanJump = 1;
	Pawn->bCanDoubleJump = 1;
	const struct
	{
		const char* Name;
		UBOOL bLedge;      // something 100 up ahead, clear at 64
		UBOOL bLowLedge;   // something at 64 up ahead too
		UBOOL bJumps;
	} Cases[] = {{"clear at 100", 0, 0, 1}, {"retry at 64", 1, 0, 1}, {"both blocked", 1, 1, 0}};
	AActor* Ledge = nullptr;
	AActor* LowLedge = nullptr;
	for (const auto& C : Cases)
	{
		if (C.bLedge && !Ledge)
			Ledge = Block(FVector(50, 0, 0), 20.f, 64.f + 80.f + 6.f, 64.f + 80.f + 30.f);
		if (C.bLowLedge && !LowLedge)
			LowLedge = Block(FVector(50, 0, 0), 20.f, 64.f + 50.f, 64.f + 70.f);
		Pawn->setPhysics(PHYS_Walking);
		Pawn->Velocity = FVector(0, 0, 0);
		Ctrl->bAdjusting = 0;
		Pawn->PickWallAdjust(FVector(-1, 0, 0), Wall);
		EXPECT_EQ(Pawn->Physics == PHYS_Falling, C.bJumps) << C.Name;
	}
}

TEST_F(RouteFollowTest, DestinationInsideThePawnGivesNothing)
{
	AActor* Wall = Block(FVector(60, 0, 0), 30.f, 0.f, 30.f);
	Ctrl->Destination = FVector(5, 0, StandZ + 10.f);
	EXPECT_FALSE(Pawn->PickWallAdjust(FVector(-1, 0, 0), Wall));
	Pawn->setPhysics(PHYS_Falling);
	Ctrl->Destination = FVector(300, 0, StandZ);
	EXPECT_FALSE(Pawn->PickWallAdjust(FVector(-1, 0, 0), Wall));
	EXPECT_FALSE(Ctrl->bAdjusting);
}

TEST_F(RouteFollowTest, FlyerStepsUpOverAWall)
{
	AActor* Wall = Block(FVector(60, 0, 0), 30.f, 0.f, 100.f);
	Pawn->setPhysics(PHYS_Flying);
	Ctrl->Destination = FVector(300, 0, StandZ + 100.f);
	ASSERT_TRUE(Pawn->PickWallAdjust(FVector(-1, 0, 0), Wall));
	EXPECT_TRUE(Ctrl->bAdjusting);
	// Destination above and the line blocked: up by two heights.
	EXPECT_NEAR(Ctrl->AdjustLocation.Z, StandZ + 80.f, 0.01f);
}

TEST_F(RouteFollowTest, AdjustFromWallNeedsTheFlagAndAMove)
{
	AActor* Pillar = Block(FVector(60, 0, 0), 20.f, 0.f, 400.f);
	Pawn->bCanJump = 0;
	const struct
	{
		UBOOL bEnabled;
		INT Latent;
		UBOOL bAdjusting;
		UBOOL bAdjusts;
		FLOAT Timer;
	} Cases[] = {
	    {0, 503, 0, 0, 5.f},  // flag clear
	    {1, 509, 0, 0, 5.f},  // during FinishRotation
	    {1, 503, 0, 1, 5.f},  // picks a side step
	    {1, 501, 0, 1, 5.f},
	    {1, 503, 1, 0, -1.f}, // already adjusting: the move ends
	};
	for (const auto& C : Cases)
	{
		Ctrl->bWallAdjustEnabled = C.bEnabled;
		SetLatent(C.Latent);
		Ctrl->bAdjusting = C.bAdjusting;
		Ctrl->MoveTimer = 5.f;
		Ctrl->AdjustLocation = FVector(0, 0, 0);
		Pawn->SerpentineDir = FVector(1, 0, 0);
		Ctrl->AdjustFromWall(FVector(-1, 0, 0), Pillar);
		EXPECT_EQ(Ctrl->MoveTimer, C.Timer) << C.Latent;
		EXPECT_EQ(Ctrl->AdjustLocation.Y != 0.f, C.bAdjusts) << C.Latent;
		if (C.bAdjusts)
		{
			EXPECT_EQ(Pawn->SerpentineDir.X, -1.f);
		}
	}
}

TEST_F(RouteFollowTest, FearsSteerOutOfAvoidSpots)
{
	AActor* SpotA = PlaceActor(FVector(10, 30, StandZ), 0, 40.f, 40.f);
	AActor* SpotB = PlaceActor(FVector(-10, 30, StandZ), 0, 20.f, 40.f);
	AActor* Away = PlaceActor(FVector(500, 500, StandZ), 0, 20.f, 40.f);
	// Two spots: pushed by (Location - spot) / radius, summed; heading
	// across the push.
	Ctrl->AvoidSpots[0] = SpotA;
	Ctrl->AvoidSpots[1] = SpotB;
	Pawn->Acceleration = FVector(1000, 0, 0);
	Ctrl->CheckFears();
	FVector Fear = FVector(-10, -30, 0) / 40.f + FVector(10, -30, 0) / 20.f;
	Fear = Fear.SafeNormal();
	const FVector Want = (FVector(1, 0, 0) + Fear).SafeNormal() * 1000.f;
	EXPECT_NEAR(Pawn->Acceleration.X, Want.X, 0.01f);
	EXPECT_NEAR(Pawn->Acceleration.Y, Want.Y, 0.01f);
	EXPECT_EQ(Ctrl->AvoidSpots[0], SpotA);

	// Heading straight into a spot: a sidestep to (Dir.Y, -Dir.X).
	Ctrl->AvoidSpots[1] = nullptr;
	SpotA->Location = FVector(0, 30, StandZ);
	Pawn->Acceleration = FVector(0, 500, 0);
	Ctrl->CheckFears();
	const FVector Side = (FVector(0, 1, 0) + FVector(1, 0, 0) * 2.f).SafeNormal() * 500.f;
	EXPECT_NEAR(Pawn->Acceleration.X, Side.X, 0.01f);
	EXPECT_NEAR(Pawn->Acceleration.Y, Side.Y, 0.01f);

	// Moving away already: unchanged. A spot the pawn has left, or a spot
	// without a size, is dropped or counts one unit wide.
	Pawn->Acceleration = FVector(0, -500, 0);
	Ctrl->CheckFears();
	EXPECT_EQ(Pawn->Acceleration, FVector(0, -500, 0));
	Ctrl->AvoidSpots[0] = Away;
	Ctrl->CheckFears();
	EXPECT_EQ(Ctrl->AvoidSpots[0], nullptr);
	AActor* Tiny = PlaceActor(FVector(0, 10, StandZ), 0, 0.f, 40.f);
	Ctrl->AvoidSpots[0] = Tiny;
	Pawn->Acceleration = FVector(300, 0, 0);
	Ctrl->CheckFears();
	EXPECT_TRUE(std::isfinite(Pawn->Acceleration.X) && std::isfinite(Pawn->Acceleration.Y));
	EXPECT_NEAR(Pawn->Acceleration.Size(), 300.f, 0.01f);
}

TEST_F(RouteFollowTest, AcceptNearbyPathAndAdjustLocation)
{
	AActor* Falling = PlaceActor(FVector(100, 0, StandZ), 0);
	Falling->Physics = PHYS_Falling;
	AActor* Standing = PlaceActor(FVector(100, 50, StandZ), 0);
	APawn* Other = Place<APawn>(APawn::StaticClass(), FVector(-100, 0, StandZ), 0);
	EXPECT_TRUE(Ctrl->AcceptNearbyPath(Other));
	EXPECT_TRUE(Ctrl->AcceptNearbyPath(Falling));
	EXPECT_FALSE(Ctrl->AcceptNearbyPath(Standing));
	EXPECT_FALSE(Ctrl->AcceptNearbyPath(nullptr));
	AController* Plain = static_cast<AController*>(Level->SpawnActor(AController::StaticClass()));
	EXPECT_FALSE(Plain->AcceptNearbyPath(Other));
	Plain->SetAdjustLocation(FVector(1, 2, 3));
	EXPECT_FALSE(Plain->bAdjusting);
	Ctrl->SetAdjustLocation(FVector(1, 2, 3));
	EXPECT_TRUE(Ctrl->bAdjusting);
	EXPECT_EQ(Ctrl->AdjustLocation, FVector(1, 2, 3));
}
