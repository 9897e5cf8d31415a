// Controller ticking: the sight timers, the delayed warning, the monitored
// pawn, dormancy and the idle kick of remote players.
#include "AI/AITestSupport.h"

using namespace ZrAITest;

namespace
{
class ControllerTick : public FAITest
{
protected:
	APawn* BotPawn = nullptr;
	AController* Bot = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		BotPawn = MakePawn(FVector(-300, 0, 0));
		Bot = MakeController(BotPawn);
	}
	// A remote player's controller on the server with a replication info.
	APlayerController* RemotePlayer(AGameInfo*& Game)
	{
		Game = static_cast<AGameInfo*>(Level->SpawnActor(AC->Game));
		Info->Game = Game;
		APlayerController* PC = MakeController<APlayerController>(nullptr, AC->Player);
		PC->RemoteRole = ROLE_AutonomousProxy;
		PC->PlayerReplicationInfo =
		    static_cast<APlayerReplicationInfo*>(Level->SpawnActor(APlayerReplicationInfo::StaticClass()));
		PC->bJoinedPlayer = 1;
		return PC;
	}
};
} // namespace

TEST_F(ControllerTick, SightCounters)
{
	// An AI controller checks its enemy when due and waits 0.05-0.15 s.
	Bot->SightCounter = -0.1f;
	Bot->Tick(0.05f, LEVELTICK_All);
	EXPECT_GE(Bot->SightCounter, 0.05f - 0.05f - 1e-6f);
	EXPECT_LT(Bot->SightCounter, 0.15f - 0.05f);

	// A player controller's counter only cycles by 0.2 s.
	APlayerController* PC = MakeController<APlayerController>(nullptr, AC->Player);
	PC->SightCounter = -0.1f;
	PC->Tick(0.05f, LEVELTICK_All);
	EXPECT_NEAR(PC->SightCounter, 0.05f, 1e-6f);

	// A client copy runs no sight check; neither does a viewports-only tick.
	Bot->Role = ROLE_SimulatedProxy;
	Bot->SightCounter = -0.1f;
	Bot->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Bot->SightCounter, -0.1f);
	Bot->Role = ROLE_Authority;
	Bot->Tick(0.05f, LEVELTICK_ViewportsOnly);
	EXPECT_EQ(Bot->SightCounter, -0.1f);
	Bot->bTickOnlyWhenSeen = 1;
	Bot->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Bot->SightCounter, -0.1f);
	EXPECT_EQ(UBOOL(Bot->bTicked), Level->TickParity);
}

TEST_F(ControllerTick, ShowSelfRunsFromTheTick)
{
	APawn* PlayerPawn = MakePawn(FVector(200, 0, 0));
	AController* Stand = MakeController(PlayerPawn);
	Stand->bIsPlayer = 1;
	BotPawn->SightRadius = 10000.f; // near enough never to be skipped
	Bot->SightCounter = -1.f;
	Stand->SightCounter = 1.f;
	Stand->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("SeePlayer", Bot), 1);
	// A pawn not seen by others shows nothing.
	PlayerPawn->bNotSeenByOthers = 1;
	Stand->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("SeePlayer", Bot), 1);
}

TEST_F(ControllerTick, DormantPawnsSleepOnlyStandalone)
{
	BotPawn->bTickOnlyWhenSeen = 1;
	BotPawn->Physics = PHYS_None;
	BotPawn->LastDrawnTime = 90.f;
	Bot->SightCounter = -0.1f;
	Info->NetMode = NM_Standalone;
	Bot->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Bot->SightCounter, -0.1f);
	Info->NetMode = NM_DedicatedServer;
	Bot->Tick(0.05f, LEVELTICK_All);
	EXPECT_NE(Bot->SightCounter, -0.1f);
}

TEST_F(ControllerTick, DelayedWarningWaitsPastItsTime)
{
	AActor* Threat = PlaceActor(FVector(0, 0, 0), 0);
	Bot->WarningActor = Threat;
	Bot->WarningTime = 100.f; // the level time
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("DelayedWarning"), 0);
	SetTime(100.01f);
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("DelayedWarning"), 1);
	EXPECT_EQ(Bot->WarningActor, nullptr);
	// A destroyed warning actor drops the warning without an event.
	Bot->WarningActor = Threat;
	Threat->bDeleteMe = 1;
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("DelayedWarning"), 1);
	EXPECT_EQ(Bot->WarningActor, Threat);
	Threat->bDeleteMe = 0;
}

TEST_F(ControllerTick, MonitoredPawn)
{
	APawn* Watched = MakePawn(FVector(-200, 0, 0));
	MakeController(Watched);
	Bot->MonitoredPawn = Watched;
	Bot->MonitorOrigin = Watched->Location;
	Bot->MonitorRadiusSquared = 200.f * 200.f;
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("MonitoredPawnAlert"), 0);
	// Moved more than half the radius from where the watch began.
	Watched->Location = FVector(-200, 120, 0);
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("MonitoredPawnAlert"), 1);
	// In the same vehicle: no alert while it has a controller.
	Watched->Base = BotPawn;
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("MonitoredPawnAlert"), 1);
	Watched->Controller = nullptr;
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(Count("MonitoredPawnAlert"), 2);
	Watched->Base = nullptr;
}

TEST_F(ControllerTick, ThePawnTurnsOnlyWithRotateToDesired)
{
	AActor* Target = PlaceActor(FVector(-300, 300, 0), 0);
	Bot->Focus = Target;
	BotPawn->Rotation = FRotator(0, 1000, 0);
	BotPawn->DesiredRotation = FRotator(0, 0, 0);
	BotPawn->bRotateToDesired = 0;
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_EQ(BotPawn->DesiredRotation.Yaw, 0);
	EXPECT_EQ(Bot->Rotation.Yaw, 1000);
	BotPawn->bRotateToDesired = 1;
	Bot->Tick(0.01f, LEVELTICK_All);
	EXPECT_NEAR(BotPawn->DesiredRotation.Yaw, 16384, 1);
}

TEST_F(ControllerTick, IdleKick)
{
	AGameInfo* Game = nullptr;
	APlayerController* PC = RemotePlayer(Game);
	Game->IdleKickTime = 60.f;
	PC->LastActivityTime = 100.f;

	SetTime(149.f);
	PC->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Count("KickWarning"), 0);
	SetTime(150.5f);
	PC->Tick(0.1f, LEVELTICK_All);
	PC->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Count("KickWarning"), 2);
	EXPECT_EQ(Count("KickIdler"), 0);
	SetTime(160.5f);
	PC->Tick(0.1f, LEVELTICK_All);
	ASSERT_EQ(Count("KickIdler", Game), 1);
	EXPECT_EQ(Find("KickIdler")->Other, PC);
	EXPECT_FLOAT_EQ(PC->LastActivityTime, 160.5f - 57.f);

	// With a pawn, unjoined, or while paused, nobody is idle.
	struct
	{
		const char* What;
		std::function<void(UBOOL)> Set;
	} Holds[] = {
	    {"pawn", [&](UBOOL b) { PC->Pawn = b ? MakePawn(FVector(0, 0, 0)) : nullptr; }},
	    {"not joined", [&](UBOOL b) { PC->bJoinedPlayer = !b; }},
	    {"paused", [&](UBOOL b) { Info->Pauser = b ? PC->PlayerReplicationInfo : nullptr; }},
	    {"hold", [&](UBOOL b) { Game->bIdleHoldScript = b; }},
	    {"out of lives", [&](UBOOL b) { PC->PlayerReplicationInfo->bOutOfLives = b; }},
	};
	for (auto& Hold : Holds)
	{
		PC->LastActivityTime = 0.f;
		SetTime(200.f);
		Hold.Set(1);
		PC->Tick(0.1f, LEVELTICK_All);
		EXPECT_EQ(PC->LastActivityTime, 200.f) << Hold.What;
		Hold.Set(0);
	}
	// Without a replication info there is no idle check.
	PC->PlayerReplicationInfo = nullptr;
	PC->LastActivityTime = 0.f;
	PC->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(PC->LastActivityTime, 0.f);
}

TEST_F(ControllerTick, PendingAdjustmentIsSent)
{
	AGameInfo* Game = nullptr;
	APlayerController* PC = RemotePlayer(Game);
	PC->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Count("SendClientAdjustment"), 0);
	PC->PendingAdjustmentTime = 1.f;
	PC->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(Count("SendClientAdjustment"), 1);
	EXPECT_NEAR(PC->FogTransitionTime, 0.2f, 1e-6f);
}
