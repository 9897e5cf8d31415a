// Jump and fall velocities, the simulated flight of a jump, and the test
// steps of a pawn, in the zoned box room (floor at Z -256).
#include "NavTestSupport.h"

using namespace ZrNavTest;

namespace
{
class JumpAndTestMoveTest : public FNavTest
{
};

void ExpectVector(const FVector& A, const FVector& B, FLOAT Tolerance, const char* What)
{
	EXPECT_NEAR(A.X, B.X, Tolerance) << What;
	EXPECT_NEAR(A.Y, B.Y, Tolerance) << What;
	EXPECT_NEAR(A.Z, B.Z, Tolerance) << What;
}
} // namespace

TEST_F(JumpAndTestMoveTest, SuggestedVelocities)
{
	APawn* P = MakePawn(0, 0);
	const FVector S = P->Location;
	// Straight above: no horizontal distance.
	ExpectVector(P->SuggestFallVelocity(S + FVector(0, 0, 100), S, 400, 0, 420, 600), FVector(0, 0, 420), 1e-3f,
	             "fall, straight up");
	ExpectVector(P->SuggestJumpVelocity(S + FVector(0, 0, -100), 400, 500), FVector(0, 0, 500), 1e-3f,
	             "jump, straight down");
	// Far below under normal gravity: BaseZ and the capped speed.
	ExpectVector(P->SuggestFallVelocity(S + FVector(300, 0, -1000), S, 400, 0, 420, 600), FVector(600, 0, 0), 1e-2f,
	             "fall, far below");
	const DOUBLE T = std::sqrt(4.0 * 475.0 * 1000.0) / 950.0;
	ExpectVector(P->SuggestJumpVelocity(S + FVector(300, 0, -1000), 400, 0), FVector(FLOAT(300.0 / T), 0, 0), 0.05f,
	             "jump, far below");
	// More than BaseZ + JumpZ: capped, horizontal speed scaled down.
	const FLOAT VZ = 500.f / 0.25f + 475.f * 0.25f + 50.f;
	ExpectVector(P->SuggestFallVelocity(S + FVector(0, 100, 500), S, 400, 0, 420, 600),
	             FVector(0, 400.f * 420.f / VZ, 420.f), 0.05f, "fall, too high");
	// A pawn that cannot run jumps straight up.
	P->GroundSpeed = 0.f;
	ExpectVector(P->SuggestJumpVelocity(S + FVector(300, 0, 0), 400, 10), FVector(0, 0, 420), 1e-3f, "no speed");
	P->GroundSpeed = 440.f;
	// Without downward gravity both are horizontal.
	Volume->Gravity = FVector(0, 0, 100);
	ExpectVector(P->SuggestFallVelocity(S + FVector(300, 0, -50), S, 400, 0, 420, 600), FVector(400, 0, 0), 1e-3f,
	             "fall, upward gravity");
	ExpectVector(P->SuggestJumpVelocity(S + FVector(0, -300, 50), 400, 0), FVector(0, -440, 0), 1e-3f,
	             "jump, upward gravity");
	Volume->Gravity = FVector(0, 0, 0);
	ExpectVector(P->SuggestJumpVelocity(S + FVector(0, 300, 50), 400, 0), FVector(0, 440, 0), 1e-3f, "no gravity");
}

TEST_F(JumpAndTestMoveTest, JumpLandingCases)
{
	APawn* P = MakePawn(-200, 0);
	const FVector Start = P->Location;
	// A plain jump lands elsewhere; without the move the pawn is put back.
	EXPECT_TRUE(P->jumpLanding(FVector(300, 0, 300), 0));
	EXPECT_EQ(P->Location, Start);
	EXPECT_TRUE(P->jumpLanding(FVector(300, 0, 300), 1));
	EXPECT_GT(P->Location.X, Start.X + 100.f);
	EXPECT_NEAR(P->Location.Z, Start.Z, 6.f);
	Level->FarMoveActor(P, Start, 1, 1);
	// Too hard a landing: put back, no movement.
	P->MaxFallSpeed = 100.f;
	EXPECT_FALSE(P->jumpLanding(FVector(300, 0, 300), 1));
	EXPECT_EQ(P->Location, Start);
	P->MaxFallSpeed = 1200.f;
	// Never landing within 36 steps: put back.
	Volume->Gravity = FVector(0, 0, 0);
	EXPECT_FALSE(P->jumpLanding(FVector(0, 0, 0), 1));
	EXPECT_EQ(P->Location, Start);
	Volume->Gravity = FVector(0, 0, NormalGravity);
	// A scout remembers the hardest landing.
	AScout* Scout = Place<AScout>(AScout::StaticClass(), FVector(200, 0, 0), WF_Solid, 22.f, 44.f);
	Scout->PhysicsVolume = Volume;
	Scout->MaxFallSpeed = 5000.f;
	EXPECT_TRUE(Scout->jumpLanding(FVector(0, 0, 0), 0));
	EXPECT_GT(Scout->MaxLandingVelocity, 500.f);
}

TEST_F(JumpAndTestMoveTest, WalkingStepsOverWallsAndHoles)
{
	// (The room's box checks stop up to 4 units short, so a walker stands
	// up to 6 units above the floor: the wall it must not step over is 45
	// rather than 40 here.)
	struct
	{
		FLOAT Wall;
		INT Result;
	} Walls[] = {{30.f, STEP_Moved}, {45.f, STEP_Stopped}};
	for (const auto& C : Walls)
	{
		AActor* W = Step(40.f, 300.f, -300.f, 300.f, FloorZ + C.Wall);
		APawn* P = MakePawn(40.f - 22.f - 1.f, 0);
		const FVector Start = P->Location;
		FCheckResult Hit;
		EXPECT_EQ(P->walkMove(FVector(100, 0, 0), Hit, nullptr, 4.1f), C.Result) << C.Wall;
		if (C.Result == STEP_Moved)
		{
			EXPECT_GT(P->Location.Z, Start.Z + C.Wall - 8.f) << C.Wall;
		}
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
		Level->DestroyActor(W);
	}
	// Holes: off a platform 30 or 50 high.
	struct
	{
		FLOAT Height;
		INT Result;
	} Holes[] = {{30.f, STEP_Moved}, {50.f, STEP_Fell}};
	for (const auto& C : Holes)
	{
		AActor* W = Step(-400.f, 0.f, -300.f, 300.f, FloorZ + C.Height);
		APawn* P = MakePawn(-30.f, 0, 22.f, 44.f, FloorZ + C.Height);
		const FLOAT Z = P->Location.Z;
		FCheckResult Hit;
		EXPECT_EQ(P->walkMove(FVector(100, 0, 0), Hit, nullptr, 4.1f), C.Result) << C.Height;
		EXPECT_NEAR(P->Location.X, 70.f, 0.5f) << C.Height;
		if (C.Result == STEP_Fell)
		{
			EXPECT_NEAR(P->Location.Z, Z, 0.5f) << "left at the end of the horizontal move";
		}
		Level->DestroyActor(P->Controller);
		Level->DestroyActor(P);
		Level->DestroyActor(W);
	}
}

TEST_F(JumpAndTestMoveTest, GoalCodesAndUpwardGravity)
{
	APawn* P = MakePawn(-200, 0);
	const FVector Start = P->Location;
	struct
	{
		UClass* Class;
		INT Result;
	} Goals[] = {{APickup::StaticClass(), STEP_ReachedGoal}, {APathNode::StaticClass(), STEP_Stopped}};
	for (const auto& C : Goals)
	{
		AActor* Goal = Place(C.Class, FVector(-100, 0, Start.Z), WF_Solid, 20.f, 40.f);
		FCheckResult Hit;
		EXPECT_EQ(P->walkMove(FVector(200, 0, 0), Hit, Goal, 4.1f), C.Result);
		EXPECT_EQ(P->flyMove(FVector(200, 0, 0), Goal, 4.1f), C.Result);
		Level->FarMoveActor(P, Start, 1, 1);
		Level->DestroyActor(Goal);
	}
	// Under the ceiling (Z 256): with upward gravity the ceiling is the
	// floor the step stands on; with normal gravity the step falls.
	Level->FarMoveActor(P, FVector(0, 0, 256.f - 46.f), 1, 1);
	const FVector High = P->Location;
	FCheckResult Hit;
	Volume->Gravity = FVector(0, 0, 500);
	EXPECT_EQ(P->walkMove(FVector(50, 0, 0), Hit, nullptr, 4.1f), STEP_Moved);
	Level->FarMoveActor(P, High, 1, 1);
	Volume->Gravity = FVector(0, 0, NormalGravity);
	EXPECT_EQ(P->walkMove(FVector(50, 0, 0), Hit, nullptr, 4.1f), STEP_Fell);
}

TEST_F(JumpAndTestMoveTest, RampsAndJumpUp)
{
	// A 45-degree ramp rising along +X from X 40 (normal Z 0.707), and a
	// steeper one (normal Z 0.6) along -X from X -40.
	TArray<FPlane> Ramp;
	Ramp.AddItem(FPlane(FVector(-1, 0, 1).SafeNormal(), (FVector(-1, 0, 1).SafeNormal() | FVector(40, 0, FloorZ))));
	Ramp.AddItem(FPlane(1, 0, 0, 300));
	Ramp.AddItem(FPlane(0, 0, 1, FloorZ + 100.f));
	Ramp.AddItem(FPlane(0, 1, 0, 300));
	Ramp.AddItem(FPlane(0, -1, 0, 300));
	Ramp.AddItem(FPlane(0, 0, -1, -FloorZ));
	Block(Ramp);
	const FVector SteepN = FVector(0.8f, 0, 0.6f);
	TArray<FPlane> Steep;
	Steep.AddItem(FPlane(SteepN, SteepN | FVector(-40, 0, FloorZ)));
	Steep.AddItem(FPlane(-1, 0, 0, 300));
	Steep.AddItem(FPlane(0, 0, 1, FloorZ + 100.f));
	Steep.AddItem(FPlane(0, 1, 0, 300));
	Steep.AddItem(FPlane(0, -1, 0, 300));
	Steep.AddItem(FPlane(0, 0, -1, -FloorZ));
	Block(Steep);
	APawn* P = MakePawn(0, 0);
	const FVector Start = P->Location;
	FCheckResult Hit;
	EXPECT_EQ(P->walkMove(FVector(100, 0, 0), Hit, nullptr, 4.1f), STEP_Moved);
	EXPECT_GT(P->Location.Z, Start.Z + 20.f);
	Level->FarMoveActor(P, Start, 1, 1);
	EXPECT_EQ(P->walkMove(FVector(-100, 0, 0), Hit, nullptr, 4.1f), STEP_Stopped);
	EXPECT_NEAR(P->Location.Z, Start.Z, 1.f) << "stopped where it was before the step-up";

	// A ledge of 50: a walking step is stopped, the jump up climbs it.
	AActor* Ledge = Step(-400.f, 400.f, 100.f, 400.f, FloorZ + 50.f);
	Level->FarMoveActor(P, FVector(-300, 100.f - 23.f, Start.Z), 1, 1);
	const FVector Low = P->Location;
	EXPECT_EQ(P->walkMove(FVector(0, 100, 0), Hit, nullptr, 4.1f), STEP_Stopped);
	Level->FarMoveActor(P, Low, 1, 1);
	EXPECT_EQ(P->FindJumpUp(FVector(0, 100, 0)), STEP_Moved);
	EXPECT_GT(P->Location.Z, Low.Z + 40.f);
	// A ledge of 80 is too high even for the jump: the step after the rise
	// only drops back, which is no progress.
	Level->DestroyActor(Ledge);
	Step(-400.f, 400.f, 100.f, 400.f, FloorZ + 80.f);
	Level->FarMoveActor(P, Low, 1, 1);
	EXPECT_EQ(P->FindJumpUp(FVector(0, 100, 0)), STEP_Stopped);
	EXPECT_NEAR(P->Location.X, Low.X, 0.5f);
	EXPECT_NEAR(P->Location.Y, Low.Y, 4.1f);
}

TEST_F(JumpAndTestMoveTest, SwimmingStepEndsOnTheWaterLine)
{
	Water(-400, 400, -400, 400, FloorZ, -100);
	APawn* P = MakePawn(0, 0);
	Level->FarMoveActor(P, FVector(0, 0, -160), 1, 1);
	ASSERT_TRUE(P->PhysicsVolume && P->PhysicsVolume->bWaterVolume) << "test moves keep the volume";
	EXPECT_EQ(P->swimMove(FVector(0, 0, 200), nullptr, 4.1f), STEP_Stopped);
	EXPECT_NEAR(P->Location.Z, -100.f, 1.f);
	// A swimming step that stays in the water moves.
	Level->FarMoveActor(P, FVector(0, 0, -160), 1, 1);
	EXPECT_EQ(P->swimMove(FVector(100, 0, 0), nullptr, 4.1f), STEP_Moved);
	// A test move out of the water changes the volume back.
	FCheckResult Hit;
	Level->MoveActor(P, FVector(0, 0, 150), P->Rotation, Hit, 1, 1);
	EXPECT_EQ(P->PhysicsVolume, Volume);
}
