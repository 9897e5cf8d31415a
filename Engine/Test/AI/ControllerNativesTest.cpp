// The controller natives that need no route search: ledges, air steering,
// the landing wait and the controller list.
#include "AI/AITestSupport.h"

using namespace ZrAITest;

namespace
{
// Runs controller natives on one bot and its pawn in the box room, then checks the fields they
// leave behind. The base set-up must come first, since making the bot needs the recording classes
// and the level info. Natives reached by row name go through Call, which passes no arguments and
// takes no result; the others are called directly.
class ControllerNatives : public FAITest
{
protected:
	APawn* BotPawn = nullptr;
	AController* Bot = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		BotPawn = MakePawn(FVector(0, 0, 0));
		Bot = MakeController(BotPawn);
	}
	void Call(AController* C, const TCHAR* Row) { CallNative(this, C, Row, [](FScriptAssembler&) {}, nullptr); }
	INT ListLength() const
	{
		INT N = 0;
		// The cap of 100 ends the walk if the list loops, so the test fails on the count instead
		// of hanging.
		for (AController* C = Info->ControllerList; C && N < 100; C = C->NextController)
			N++;
		return N;
	}
};
} // namespace

TEST_F(ControllerNatives, StopAtLedgeBothWays)
{
	BotPawn->bCanJump = 1;
	BotPawn->bStopAtLedges = 0;
	Bot->MoveTimer = 2.f;
	EXPECT_FALSE(Bot->StopAtLedge());
	EXPECT_EQ(Bot->MoveTimer, 2.f);
	BotPawn->bStopAtLedges = 1;
	EXPECT_TRUE(Bot->StopAtLedge());
	EXPECT_EQ(Bot->MoveTimer, -1.f);
}

TEST_F(ControllerNatives, WaitForLandingWhileWalkingReturnsAtOnce)
{
	BotPawn->Physics = PHYS_Walking;
	// Zeroed so that the 4 checked below can only come from the call.
	Bot->LatentFloat = 0.f;
	Call(Bot, TEXT("intAControllerexecWaitForLanding"));
	EXPECT_EQ(Bot->LatentFloat, 4.f);
	const FStateFrame* SF = Bot->GetStateFrame();
	EXPECT_TRUE(!SF || SF->LatentAction == 0);
}

TEST_F(ControllerNatives, TheControllerListStaysFinite)
{
	// New controllers go in at the head, so the list starts as Other, Bot and adding Bot must move
	// it from the tail.
	AController* Other = MakeController(MakePawn(FVector(100, 0, 0)));
	ASSERT_EQ(ListLength(), 2);
	// Adding a listed controller moves it to the head; no loop.
	Call(Bot, TEXT("intAControllerexecAddController"));
	Call(Bot, TEXT("intAControllerexecAddController"));
	EXPECT_EQ(Info->ControllerList, Bot);
	EXPECT_EQ(ListLength(), 2);
	// Removing twice changes nothing the second time.
	Call(Other, TEXT("intAControllerexecRemoveController"));
	EXPECT_EQ(ListLength(), 1);
	Call(Other, TEXT("intAControllerexecRemoveController"));
	EXPECT_EQ(ListLength(), 1);
	EXPECT_EQ(Info->ControllerList, Bot);
	Call(Bot, TEXT("intAControllerexecRemoveController"));
	EXPECT_EQ(Info->ControllerList, nullptr);
}

TEST_F(ControllerNatives, AirSteeringNeedsSkill)
{
	AAIController* AI = static_cast<AAIController*>(Bot);
	BotPawn->AirSteeringVelocity = FVector(10, 0, 5);
	BotPawn->AccelRate = 100.f;
	BotPawn->Velocity = FVector(0, 0, 10);
	AI->bAirSteering = 1;
	AI->Skill = 1.f;
	AI->AirSteering(0.1f);
	EXPECT_EQ(FVector(BotPawn->AirSteeringVelocity), FVector(0, 0, 0));
	// Set again because the low-skill call cleared it.
	BotPawn->AirSteeringVelocity = FVector(10, 0, 5);
	AI->Skill = 3.f;
	AI->AirSteering(0.1f);
	EXPECT_EQ(FVector(BotPawn->Acceleration), FVector(-1000, 0, 0));
}
