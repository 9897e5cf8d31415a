// The level tick: the time step and the level clock, the actor passes
// (full, paused, none), the deferred sweeps of actors that wait for their
// owners, and the network driver's dispatch and flush.
#include "NetTestKit.h"
#include "TickTestSupport.h"

using namespace ZrTickTest;

namespace
{
// Runs a small level through Tick and compares its clock, its parity bits and the lines the actors
// log with expected ones. The log is emptied with Take before a tick and read with Take after it,
// so that lines from the setup stay out of the result. An actor handled by a tick ends with
// bTicked opposite to the level's TickParity, which shows that the pass reached it even when it
// logged nothing.
class LevelTick : public FTickTest
{
};
} // namespace

// The step is multiplied by the dilation and then held between 0.0005 and 0.4: 0.25 s at dilation
// 2 gives 0.5 and so 0.4, while 0.1 s gives 0.2. A fixed step skips the multiplication but not the
// limits, and a step that is not a number ends at the lower one.
TEST_F(LevelTick, TimeStepIsScaledAndClamped)
{
	struct FCase
	{
		const char* Name;
		FLOAT Step;
		FLOAT Dilation;
		UBOOL bFixed;
		FLOAT Advance;
	};
	const FCase Cases[] = {
	    {"zero step", 0.f, 1.f, 0, 0.0005f},
	    {"ten seconds", 10.f, 1.f, 0, 0.4f},
	    {"dilation 2 with 0.25 s", 0.25f, 2.f, 0, 0.4f},
	    {"dilation 2 with 0.1 s", 0.1f, 2.f, 0, 0.2f},
	    {"fixed step ignores dilation", 0.1f, 2.f, 1, 0.1f},
	    {"fixed step still clamped", 1.f, 1.f, 1, 0.4f},
	    {"non-finite dilation counts as 1", 0.1f, std::numeric_limits<FLOAT>::quiet_NaN(), 0, 0.1f},
	    {"step not a number", std::numeric_limits<FLOAT>::quiet_NaN(), 1.f, 0, 0.0005f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Info->TimeDilation = C.Dilation;
		GUseFixedTimeStep = C.bFixed;
		// The cases share one level whose clock keeps running, so each measures its own advance.
		const DOUBLE Before = Level->LevelTime;
		Tick(C.Step);
		EXPECT_NEAR(Level->LevelTime - Before, C.Advance, 1e-6);
		EXPECT_EQ(Info->TimeSeconds, FLOAT(Level->LevelTime));
	}
}

TEST_F(LevelTick, LevelTimeSumsFloatStepsInDouble)
{
	for (INT i = 0; i < 100; i++)
		Tick(0.05f);
	// 0.05f is really about 0.05000000074506; a hundred of them make 5.0000000745, which the
	// double keeps and the float copy rounds to 5.
	EXPECT_DOUBLE_EQ(Level->LevelTime, 5.000000074505806);
	EXPECT_EQ(Info->TimeSeconds, 5.f);
}

TEST_F(LevelTick, PausedLevelTicksOnlyActorsThatTickWhilePaused)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* Plain = Spawn(C.Actor.Class);
	AActor* Awake = Spawn(C.Second.Class);
	Awake->bTickWhilePaused = 1;
	Info->Pauser = reinterpret_cast<APlayerReplicationInfo*>(Spawn(C.Third.Class));
	Info->PauseDelay = 0.f;
	Level->LevelTime = 3.0;
	Take();
	Tick();
	const auto Lines = Take();
	EXPECT_EQ(Count(Lines, "A Tick"), 0);
	EXPECT_EQ(Count(Lines, "B Tick"), 1);
	// The clock stands still but is written; the unticked actor is handled.
	EXPECT_DOUBLE_EQ(Level->LevelTime, 3.0);
	EXPECT_EQ(Info->TimeSeconds, 3.f);
	EXPECT_NE(UBOOL(Plain->bTicked), Level->TickParity);
	EXPECT_TRUE(Level->IsPaused());
	// A pause that starts later leaves the level running until then.
	Info->PauseDelay = 10.f;
	EXPECT_FALSE(Level->IsPaused());
	Info->Pauser = nullptr;
}

TEST_F(LevelTick, TimeOnlyTicksNoActorButDispatchesAndFlushesTheDriver)
{
	FTickClasses& C = FTickClasses::Get();
	Spawn(C.Actor.Class);
	ZrNetTest::FTestPair Pair;
	Level->NetDriver = Pair.ServerDriver;
	const DOUBLE DriverTime = Pair.ServerDriver->Time;
	const DOUBLE ConnTick = Pair.ServerSide->LastTickTime;
	Take();
	Tick(0.1f, LEVELTICK_TimeOnly);
	// Detached while Pair still exists, so that no later tick reaches its driver through the
	// level.
	Level->NetDriver = nullptr;
	EXPECT_EQ(Count(Take(), "A Tick"), 0);
	EXPECT_GT(Pair.ServerDriver->Time, DriverTime);
	EXPECT_NE(Pair.ServerSide->LastTickTime, ConnTick);
}

TEST_F(LevelTick, ActorSpawnedDuringThePassTicksOnce)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* Spawner = Spawn(C.Actor.Class);
	Var<UClass*>(Spawner, C.Actor.SpawnClass) = C.Second.Class;
	Start(Spawner, TEXT("Spawning"));
	Take();
	Tick();
	AActor* Child = Var<AActor*>(Spawner, C.Actor.Spawned);
	ASSERT_NE(Child, nullptr);
	EXPECT_EQ(Count(Take(), "B Tick"), 1);
	EXPECT_EQ(UBOOL(Child->bTicked), !Level->TickParity);
}

// The spawn order is C, B, A. In the first case C waits for B and B for A, which gives A, B, C;
// with a static A, B ticks at once, A follows and the deferred C comes last.
TEST_F(LevelTick, OwnerOrder)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		UBOOL bOwnerStatic;
		UBOOL bOwnerElsewhere; // the owner lives in a level that never ticks
		std::vector<std::string> Expected;
	};
	const FCase Cases[] = {
	    {"owner placed after its children defers them", 0, 0, {"A Tick", "B Tick", "C Tick"}},
	    {"a static owner does not defer", 1, 0, {"B Tick", "A Tick", "C Tick"}},
	    {"owners that never tick leave their children unticked", 0, 1, {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		ULevel* OwnerLevel = Case.bOwnerElsewhere ? NewLevel() : Level;
		// Children first: grandchild C, child B, then the owner A.
		AActor* GrandChild = Spawn(C.Third.Class);
		AActor* Child = Spawn(C.Second.Class);
		AActor* Owner = Spawn(C.Actor.Class, nullptr, OwnerLevel);
		Child->SetOwner(Owner);
		GrandChild->SetOwner(Child);
		Owner->bStatic = Case.bOwnerStatic;
		// Gives the owner the mark of an actor the coming tick has not handled yet. An owner in
		// another level keeps that mark, so its children wait in vain.
		Owner->bTicked = !Level->TickParity;
		Take();
		Tick();
		std::vector<std::string> Lines = Take();
		EXPECT_EQ(Lines, Case.Expected);
		Owner->bStatic = 0;
		Level->DestroyActor(GrandChild);
		Level->DestroyActor(Child);
		OwnerLevel->DestroyActor(Owner);
		Take();
	}
}

// The pawn is spawned first and still ticks second: it waits for its Controller as a child waits
// for its owner.
TEST_F(LevelTick, PawnTicksAfterItsController)
{
	FTickClasses& C = FTickClasses::Get();
	APawn* Pawn = static_cast<APawn*>(Spawn(C.Pawn.Class));
	AController* Controller = static_cast<AController*>(Spawn(C.Controller.Class));
	Pawn->Controller = Controller;
	Take();
	Tick();
	EXPECT_EQ(Take(), (std::vector<std::string>{"K Tick", "P Tick"}));
}
