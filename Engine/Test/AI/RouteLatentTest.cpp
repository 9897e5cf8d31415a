// The latent moves: their set-up, their polls and how they end.
#include "RouteTestSupport.h"

using namespace ZrRouteTest;

namespace
{
// Starts the controller's latent moves, polls them by hand and checks how they end. The running
// action is a number in the controller's state frame: 501 for StartMoveTo, 503 for
// StartMoveToward, 509 for the rotation wait and 0 once nothing runs. The set-up therefore makes
// sure the frame exists before a move starts. Most tests only poll, so the pawn stays where it is;
// the last one also runs its physics.
class RouteLatentTest : public FRouteTest
{
protected:
	void SetUp() override
	{
		FRouteTest::SetUp();
		MakePawn(FVector(0, 0, StandZ));
		if (!Ctrl->GetStateFrame())
			Ctrl->InitExecution();
		Pawn->setPhysics(PHYS_Walking);
	}
	INT Latent() const { return Ctrl->GetLatentAction(); }
};
} // namespace

TEST_F(RouteLatentTest, MoveToSetsUpTheMoveAndTheFocalPoint)
{
	Ctrl->FocalPoint = FVector(7, 7, 7);
	// Leftovers that differ from what the start must leave (0, 0 and 1), so a forgotten reset
	// shows.
	Pawn->ArrivalOffset = 5.f;
	Pawn->NextPathRadius = 50.f;
	Pawn->DesiredSpeedFraction = 0.25f;
	Ctrl->StartMoveTo(FVector(300, 0, StandZ), nullptr, 0);
	EXPECT_EQ(Latent(), 501);
	EXPECT_EQ(Ctrl->Destination, FVector(300, 0, StandZ));
	EXPECT_EQ(Ctrl->FocalPoint, FVector(300, 0, StandZ));
	EXPECT_EQ(Ctrl->MoveTarget, nullptr);
	EXPECT_EQ(Ctrl->AdjustLocation, Ctrl->Destination);
	EXPECT_EQ(Pawn->ArrivalOffset, 0.f);
	EXPECT_EQ(Pawn->NextPathRadius, 0.f);
	EXPECT_EQ(Pawn->DesiredSpeedFraction, 1.f);
	EXPECT_GT(Ctrl->MoveTimer, 0.f);

	// With a focus actor the focal point stays.
	AActor* Focus = PlaceActor(FVector(0, 200, StandZ), 0);
	Ctrl->FocalPoint = FVector(7, 7, 7);
	Ctrl->StartMoveTo(FVector(-300, 0, StandZ), Focus, 0);
	EXPECT_EQ(Ctrl->Focus, Focus);
	EXPECT_EQ(Ctrl->FocalPoint, FVector(7, 7, 7));

	// No pawn: no move starts.
	Ctrl->GetStateFrame()->LatentAction = 0;
	Ctrl->Pawn = nullptr;
	Ctrl->StartMoveTo(FVector(300, 0, StandZ), nullptr, 0);
	EXPECT_EQ(Latent(), 0);
	Ctrl->Pawn = Pawn;
}

TEST_F(RouteLatentTest, MoveTowardAPawnHasAFixedTimer)
{
	// Two distances, one expected time: for a pawn as target the timer does not grow with the way.
	for (const FLOAT Distance : {100.f, 450.f})
	{
		APawn* Target = Place<APawn>(APawn::StaticClass(), FVector(Distance, 0, StandZ), 0);
		Ctrl->StartMoveToward(Target, Target, 0.f, 0, 0);
		EXPECT_EQ(Ctrl->MoveTimer, 1.2f) << Distance;
		EXPECT_EQ(Latent(), 503);
		EXPECT_EQ(Ctrl->MoveTarget, Target);
		EXPECT_EQ(Ctrl->Destination, Target->Location);
	}
	// No target: nothing starts.
	Ctrl->GetStateFrame()->LatentAction = 0;
	Ctrl->StartMoveToward(nullptr, nullptr, 0.f, 0, 0);
	EXPECT_EQ(Latent(), 0);
}

TEST_F(RouteLatentTest, OffsetOverrideReplacesTheRandomOffset)
{
	APathNode* N = Node(FVector(300, 0, StandZ));
	const struct
	{
		// 0 means no override, and a negative value is taken as it is. Without an override r from
		// 0 to 1 gives 0.7 x 80 = 56 up to 80.
		FLOAT Override;
		FLOAT Low, High;
	} Cases[] = {{0.f, 56.f, 80.f}, {25.f, 25.f, 25.f}, {-10.f, -10.f, -10.f}};
	for (const auto& C : Cases)
	{
		// The next path is 100 wide: the offset is (0.7 + 0.3 r) x (100 - 20).
		Pawn->NextPathRadius = 100.f;
		// The start uses up NextPathRadius and leaves 0, so it has to be set again for each case.
		Ctrl->StartMoveToward(N, N, C.Override, 0, 0);
		EXPECT_GE(Pawn->ArrivalOffset, C.Low) << C.Override;
		EXPECT_LE(Pawn->ArrivalOffset, C.High) << C.Override;
		EXPECT_EQ(Pawn->NextPathRadius, 0.f);
	}
	// The route's goal gets no offset.
	Ctrl->RouteGoal = N;
	Pawn->NextPathRadius = 100.f;
	Ctrl->StartMoveToward(N, N, 0.f, 0, 0);
	EXPECT_EQ(Pawn->ArrivalOffset, 0.f);
}

TEST_F(RouteLatentTest, PreparingMoveNeverSteers)
{
	APathNode* N = Node(FVector(300, 0, StandZ));
	Ctrl->bPreparingMove = 1;
	Pawn->Acceleration = FVector(0, 0, 0);
	Ctrl->StartMoveToward(N, N, 0.f, 0, 0);
	for (INT i = 0; i < 20; i++)
	{
		Ctrl->PollMoveToward();
		ASSERT_EQ(Latent(), 503) << i;
	}
	EXPECT_EQ(Pawn->Acceleration, FVector(0, 0, 0));
	// A timer below zero ends the move at the next poll, and the ending must not push the pawn
	// either.
	Ctrl->MoveTimer = -0.1f;
	Ctrl->PollMoveToward();
	EXPECT_EQ(Latent(), 0);
	EXPECT_EQ(Pawn->Acceleration, FVector(0, 0, 0));
}

TEST_F(RouteLatentTest, StandingOverTheSpotTimesOut)
{
	// The pawn on a platform (not world geometry), the node 95 below it.
	PlaceActor(FVector(0, 0, -256.f + 30.f), WF_Solid, 60.f, 30.f);
	// The platform's top is at -196, so the pawn's centre is at -156 and the node at -251.
	// Sideways they are only 5 apart, yet the height keeps it from counting as an arrival.
	Pawn->Location = FVector(0, 0, -256.f + 60.f + 40.f);
	APathNode* N = Node(FVector(5, 0, Pawn->Location.Z - 95.f));
	Pawn->SmoothedPhysicsTime = 0.1f;
	Ctrl->StartMoveToward(N, N, 0.f, 0, 0);
	const FLOAT Timer = Ctrl->MoveTimer;
	ASSERT_GT(Timer, 0.f);
	INT Polls = 0;
	while (Latent() == 503 && Polls < 1000)
	{
		Ctrl->PollMoveToward();
		Polls++;
	}
	EXPECT_EQ(Latent(), 0);
	EXPECT_LT(Ctrl->MoveTimer, 0.f);
	// Each poll takes 0.1 off the timer, and the move ends below zero, not at it: a timer of 2
	// would need 20 polls to reach zero and one more to pass it. The margin absorbs float
	// rounding.
	EXPECT_NEAR(FLOAT(Polls), Timer / 0.1f + 1.f, 1.5f);
}

TEST_F(RouteLatentTest, FinishRotationEndsWhenTheRotationIsReached)
{
	Pawn->Rotation = FRotator(0, 0, 0);
	// 1500 of the 65536 units in a turn is about 8 degrees. The first poll accepts that with
	// Rotation still at 0, so reached means within a tolerance.
	Pawn->DesiredRotation = FRotator(0, 1500, 0);
	// A frame whose code is the end of the parameters.
	BYTE Code[2] = {EX_EndFunctionParms, EX_Nothing};
	FFrame Stack(Ctrl);
	Stack.Code = Code;
	Ctrl->execFinishRotation(Stack, nullptr);
	EXPECT_EQ(Latent(), 509);
	Ctrl->execPollFinishRotation(Stack, nullptr);
	EXPECT_EQ(Latent(), 0);
	// Without a pawn it ends too.
	Ctrl->GetStateFrame()->LatentAction = 509;
	Ctrl->Pawn = nullptr;
	Ctrl->execPollFinishRotation(Stack, nullptr);
	EXPECT_EQ(Latent(), 0);
	Ctrl->Pawn = Pawn;
}

TEST_F(RouteLatentTest, BlockedMoveToEndsByItsTimer)
{
	PlaceActor(FVector(100, 0, -256.f + 100.f), WF_Solid | WF_WorldGeometry, 40.f, 100.f);
	Ctrl->StartMoveTo(FVector(300, 0, StandZ), nullptr, 0);
	ASSERT_EQ(Latent(), 501);
	INT Ticks = 0;
	while (Latent() == 501 && Ticks < 2000)
	{
		// The poll only steers; the pawn moves here, so both are needed in each tick.
		Pawn->performPhysics(0.05f);
		Ctrl->PollMoveTo();
		Ticks++;
	}
	EXPECT_EQ(Latent(), 0);
	EXPECT_LT(Ctrl->MoveTimer, 0.f);
	// Still short of the block's centre, so the move ended without an arrival.
	EXPECT_LT(Pawn->Location.X, 100.f);
}
