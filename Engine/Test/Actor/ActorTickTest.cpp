// Actor ticking (dormancy, roles, timers, life span, overlay), state code
// and latent actions (Sleep, state changes, runaway and bad code), and the
// Spawn, Destroy and SetTimer natives, all through real level ticks.
#include "Level/TickTestSupport.h"

#include <limits>

using namespace ZrTickTest;

namespace
{
// Adds nothing to FTickTest but the suite name. The tests share one pattern: spawn a script actor,
// set its fields, call Take() to drop what is already logged, tick the level, then compare the
// events the next Take() hands back.
class ActorTick : public FTickTest
{
};
} // namespace

/*-----------------------------------------------------------------------------
    The actor tick.
-----------------------------------------------------------------------------*/

TEST_F(ActorTick, Dormancy)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		FLOAT SinceDrawn;
		BYTE NetMode;
		// Physics decides whether the time since drawing matters: the rotating actor goes dormant
		// at 5.1 s, while the falling one still ticks after 60 s.
		BYTE Physics;
		UBOOL bTicks;
	};
	const FCase Cases[] = {
	    {"drawn 4.9 s ago", 4.9f, NM_Standalone, PHYS_Rotating, 1},
	    {"drawn 5.1 s ago", 5.1f, NM_Standalone, PHYS_Rotating, 0},
	    {"never on a dedicated server", 0.f, NM_DedicatedServer, PHYS_None, 0},
	    {"a moving actor is never dormant", 60.f, NM_Standalone, PHYS_Falling, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(C.Actor.Class);
		A->bTickOnlyWhenSeen = 1;
		A->Physics = Case.Physics;
		Info->NetMode = Case.NetMode;
		// Fixes the clock so that the ages come out exactly enough: for 4.9 s the actor was last
		// drawn at 95.2 and is seen at 100.1. The rows sit 0.1 s either side of 5 s, far more than
		// FLOAT rounding near 100.
		Level->LevelTime = 100.0;
		// The level time the actor sees is the one after this tick's step.
		A->LastDrawnTime = 100.1f - Case.SinceDrawn;
		// Drops whatever spawning logged, so the count below covers this one tick.
		Take();
		Tick();
		EXPECT_EQ(Count(Take(), "A Tick"), Case.bTicks ? 1 : 0);
		// Info is shared by the cases, so the dedicated server mode must not outlast its own row.
		Info->NetMode = NM_Standalone;
		// Events are counted by text and not by actor, so a survivor of this class could add its
		// own "A Tick" to the next case.
		Level->DestroyActor(A);
	}
}

TEST_F(ActorTick, RoleOneProjectileGetsOnlyPhysics)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	A->Role = ROLE_DumbProxy;
	A->Physics = PHYS_Projectile;
	// Shorter than a tick, so the timer would be due at once if the timer code were reached. The
	// empty log and the counter still at 0 then show that it was not.
	A->TimerInterval = 0.05f;
	Take();
	Tick();
	EXPECT_TRUE(Take().empty());
	EXPECT_EQ(GTickStandIns.PerformPhysics, 1);
	EXPECT_EQ(A->TimerCounter, 0.f);
}

// A timer sends at most one event a tick however many intervals have passed, and keeps the
// remainder. With 0.1 s and a step of 0.35 s, three intervals fit, one event is sent and 0.05 s
// stays in the counter.
TEST_F(ActorTick, Timers)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		FLOAT Interval;
		UBOOL bRepeats;
		FLOAT Step;
		// The non-repeating row needs two ticks: the first fires and sets the interval to 0, the
		// second must neither fire nor count, so the counter is still 0.05 and not 0.4.
		INT Ticks;
		INT Timers;
		FLOAT Counter;
		FLOAT IntervalAfter;
	};
	// In the tiny interval row 0.35 / 1e-38 is about 3.5e37, far beyond an INT, so the count is
	// capped. Taking that many intervals off is lost in rounding and the counter stays at 0.35. An
	// infinite interval is set to 0 before anything is counted.
	const FCase Cases[] = {
	    {"0.1 s at 0.35 s fires once a tick", 0.1f, 1, 0.35f, 1, 1, 0.05f, 0.1f},
	    {"a non-repeating timer stops", 0.1f, 0, 0.35f, 2, 1, 0.05f, 0.f},
	    {"not yet due", 1.f, 1, 0.3f, 3, 0, 0.9f, 1.f},
	    {"a tiny interval saturates the count", 1e-38f, 1, 0.35f, 1, 1, 0.35f, 1e-38f},
	    {"an interval that is not finite is off", std::numeric_limits<FLOAT>::infinity(), 1, 0.1f, 1, 0, 0.f, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(C.Actor.Class);
		A->TimerInterval = Case.Interval;
		A->bTimerRepeats = Case.bRepeats;
		A->TimerCounter = 0.f;
		Take();
		for (INT i = 0; i < Case.Ticks; i++)
			Tick(Case.Step);
		EXPECT_EQ(Count(Take(), "A Timer"), Case.Timers);
		// The remainder comes from FLOAT subtraction and needs a tolerance. The interval is either
		// left alone or set to 0, so it is compared exactly.
		EXPECT_NEAR(A->TimerCounter, Case.Counter, 1e-5f);
		EXPECT_EQ(A->TimerInterval, Case.IntervalAfter);
		Level->DestroyActor(A);
	}
}

// Death comes at a small threshold above zero. The life of 0.10015 leaves 0.00015 after the first
// tick, just over 0.0001, so the actor survives; the second tick takes it below and destroys it,
// with a single Destroyed event.
TEST_F(ActorTick, LifeSpan)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	// 0.00005 above the threshold after this tick's step.
	A->RemainingLife = 0.1f + 0.0001f + 0.00005f;
	Take();
	Tick(0.1f);
	EXPECT_FALSE(A->bDeleteMe);
	Tick(0.1f);
	EXPECT_TRUE(A->bDeleteMe);
	EXPECT_EQ(Count(Take(), "A Destroyed"), 1);
}

TEST_F(ActorTick, LifeSpanFadesFromTheClassDefault)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* Default = DefaultsOf<AActor>(C.Second.Class);
	// The class default object outlives this test, so its life is saved here and put back at the
	// end; otherwise later actors of the class would start from the changed value.
	const FLOAT SavedLife = Default->RemainingLife;
	struct FCase
	{
		const char* Name;
		FLOAT DefaultLife;
		FLOAT Brightness;
	};
	const FCase Cases[] = {
	    {"half the default life left halves the brightness", 2.f, 64.f},
	    {"a default of 0 gives no fade", 0.f, 128.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Default->RemainingLife = Case.DefaultLife;
		AActor* A = Spawn(C.Second.Class);
		A->bFadeWithLifeSpan = 1;
		A->LightBrightness = 128.f;
		A->ScaleGlow = 1.f;
		// Set after spawning, so the actor's own life differs from the class default that the fade
		// is measured against.
		A->RemainingLife = 1.1f;
		Tick(0.1f);
		EXPECT_NEAR(A->RemainingLife, 1.f, 1e-5f);
		// 1.1f - 0.1f rounds to exactly 1, so an exact compare holds: 1 / 2 of 128 is 64. With a
		// default of 0 there is nothing to divide by and the brightness stays 128.
		EXPECT_EQ(A->LightBrightness, Case.Brightness);
		Tick(0.1f);
		// With 0.9 s left the glow is 0.9 in both rows, so unlike the brightness it does not
		// depend on the class default.
		EXPECT_NEAR(A->ScaleGlow, 0.9f, 1e-5f);
		Level->DestroyActor(A);
	}
	Default->RemainingLife = SavedLife;
}

TEST_F(ActorTick, OverlayCountsUpFromMinusTwo)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	A->OverlayMaterial = reinterpret_cast<UMaterial*>(Info);
	A->OverlayTimer = -2.f;
	// Seven ticks take the countdown from -2 to -0.25 and the material must stay; the eighth
	// reaches 0 and clears it together with both timers. Steps of 0.25 are exact in binary, which
	// allows the exact compare.
	for (INT i = 1; i < 8; i++)
	{
		Tick(0.25f);
		EXPECT_EQ(A->OverlayCountdown, -2.f + 0.25f * FLOAT(i));
		EXPECT_NE(A->OverlayMaterial, nullptr);
	}
	Tick(0.25f);
	EXPECT_EQ(A->OverlayMaterial, nullptr);
	EXPECT_EQ(A->OverlayTimer, 0.f);
	EXPECT_EQ(A->SeenOverlayTimer, 0.f);
}

TEST_F(ActorTick, OverlayKeepsTheReplicatedTimeWithinASecond)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	A->OverlayMaterial = reinterpret_cast<UMaterial*>(Info);
	// The countdown falls 0.4, 0.8 and then 1.2 behind this value, so the third tick is the first
	// with a gap of more than one second.
	A->OverlayTimer = 3.f;
	for (INT i = 0; i < 3; i++)
		Tick(0.4f);
	// 1.2 s counted: more than a second off, so the timer follows.
	EXPECT_NEAR(A->OverlayTimer, 1.8f, 1e-5f);
	EXPECT_EQ(A->SeenOverlayTimer, A->OverlayTimer);
}

TEST_F(ActorTick, ViewportsOnlyTicksOnlyPlayerControlledActors)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	A->TimerInterval = 0.05f;
	Take();
	Tick(0.1f, LEVELTICK_ViewportsOnly);
	EXPECT_TRUE(Take().empty());
	// The actor is still marked, with the opposite of the parity read after the tick, although it
	// got no event and its timer did not move.
	EXPECT_EQ(UBOOL(A->bTicked), !Level->TickParity);
	EXPECT_EQ(A->TimerCounter, 0.f);
}

/*-----------------------------------------------------------------------------
    State code and latent actions.
-----------------------------------------------------------------------------*/

TEST_F(ActorTick, SleepResumes)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		FLOAT Seconds;
		// Even a sleep of zero or less ends the current tick's state code, so the earliest wake is
		// 1.
		INT WokeInTick; // ticks after the one that called Sleep
	};
	const FCase Cases[] = {
	    {"0.3 s at 0.1 s", 0.3f, 3},
	    {"zero", 0.f, 1},
	    {"negative", -1.f, 1},
	    {"not a number counts as 0", std::numeric_limits<FLOAT>::quiet_NaN(), 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(C.Actor.Class);
		Var<FLOAT>(A, C.Actor.SleepTime) = Case.Seconds;
		Start(A, TEXT("Sleeping"));
		// Start only enters the state. Its code runs inside the tick, so "A Start" has to show up
		// after this point.
		Take();
		Tick(0.1f);
		EXPECT_EQ(Count(Take(), "A Start"), 1);
		INT Woke = -1;
		// Stops at the first wake. Five ticks are enough for the longest row, and a sleep that
		// never ends leaves -1, which matches no row.
		for (INT i = 1; i <= 5 && Woke < 0; i++)
		{
			Tick(0.1f);
			if (Count(Take(), "A Woke"))
				Woke = i;
		}
		EXPECT_EQ(Woke, Case.WokeInTick);
		Level->DestroyActor(A);
	}
}

TEST_F(ActorTick, GotoStateCancelsASleep)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	Var<FLOAT>(A, C.Actor.SleepTime) = 10.f;
	Start(A, TEXT("Sleeping"));
	Tick();
	// Proves that the sleep is pending; without it the zero checked after the state change would
	// mean nothing.
	ASSERT_NE(A->GetStateFrame()->LatentAction, 0);
	Start(A, TEXT("Other"));
	// The state change itself clears the latent action, before another tick runs.
	EXPECT_EQ(A->GetStateFrame()->LatentAction, 0);
	Take();
	Tick();
	// The order counts too: the Tick event comes before the state code of the same tick.
	EXPECT_EQ(Take(), (std::vector<std::string>{"A Tick", "A Other"}));
}

// Each state logs its name and goes to the next. The change from Chain4 to Chain5 is the fifth,
// and there the tick stops running state code; the new state is kept and its code starts in the
// next tick.
TEST_F(ActorTick, FiveStateChangesInATickContinueNextTick)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	Start(A, TEXT("Chain0"));
	Take();
	Tick();
	EXPECT_EQ(Take(), (std::vector<std::string>{"A Tick", "A Chain0", "A Chain1", "A Chain2", "A Chain3",
	                                            "A Chain4"}));
	Tick();
	EXPECT_EQ(Take(), (std::vector<std::string>{"A Tick", "A Chain5"}));
}

TEST_F(ActorTick, RunawayStateCodeIsAbandoned)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	Start(A, TEXT("Looping"));
	Log->Clear();
	Tick();
	EXPECT_TRUE(A->bBadStateCode);
	// With no code pointer left, the loop cannot be entered again on the next tick.
	EXPECT_EQ(A->GetStateFrame()->Code, nullptr);
	EXPECT_EQ(Count(Log->Script, "A Recover"), 1);
	UBOOL Found = 0;
	// Log->Lines holds the engine's messages, apart from the script events in Log->Script. Finding
	// the prefix at position 0 makes this a starts-with test.
	for (const std::string& L : Log->Lines)
		Found |= L.rfind("Critical: ", 0) == 0 && L.find("Infinite loop in state code") != std::string::npos;
	EXPECT_TRUE(Found);
}

TEST_F(ActorTick, BadTokenSetsTheFlagAndStopsStateCode)
{
	FTickClasses& C = FTickClasses::Get();
	AActor* A = Spawn(C.Actor.Class);
	Var<FLOAT>(A, C.Actor.SleepTime) = 0.f;
	Start(A, TEXT("Sleeping"));
	FStateFrame* SF = A->GetStateFrame();
	BYTE Token[2] = {0x15, 0};
	BYTE* Saved = SF->Code;
	// The code pointer stands just past the token, as it does once the token has been read. The
	// message must therefore name the byte before it, printed in hex as 15.
	SF->Code = Token + 1;
	Log->Clear();
	A->ExecutingBadStateCode(*SF);
	// Token is a local array, so the real position has to be back before the level ticks this
	// actor.
	SF->Code = Saved;
	EXPECT_TRUE(A->bBadStateCode);
	EXPECT_TRUE(Log->Has("Critical: Unknown code token 15 - attempt to recover by setting bBadStateCode for actors"));
	// While the flag is set no statement runs.
	Take();
	Tick();
	EXPECT_EQ(Take(), (std::vector<std::string>{"A Tick"}));
	// The flag alone held the state code back. Once it is cleared, execution goes on from the
	// restored position and logs "A Start".
	A->bBadStateCode = 0;
	Tick();
	EXPECT_EQ(Count(Take(), "A Start"), 1);
}

/*-----------------------------------------------------------------------------
    Spawn, Destroy, SetTimer.
-----------------------------------------------------------------------------*/

TEST_F(ActorTick, SetTimerNative)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		FLOAT Rate;
		UBOOL bLoop;
		FLOAT Step;
		std::vector<INT> Fires; // timers in each tick, the setting tick first
		FLOAT IntervalAfter;
	};
	// The tick that calls SetTimer already counts its own step. A rate of 1 s at 0.4 s builds up
	// 0.4, 0.8 and 1.2, which fires in the third tick and not the fourth.
	const FCase Cases[] = {
	    {"1 s at 0.4 s fires in the third tick once", 1.f, 0, 0.4f, {0, 0, 1, 0, 0}, 0.f},
	    {"0.1 s looping at 0.35 s fires once a tick", 0.1f, 1, 0.35f, {1, 1, 1}, 0.1f},
	    {"a rate of 0 is off", 0.f, 1, 0.4f, {0, 0}, 0.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(C.Actor.Class);
		Var<FLOAT>(A, C.Actor.TimerRate) = Case.Rate;
		UBoolProperty* Loop = static_cast<UBoolProperty*>(C.Actor.bLoop);
		// A script bool is one bit of a DWORD, so true is written as the property's mask and not
		// as 1. The assignment replaces the whole word, including other flags packed in it.
		Var<DWORD>(A, Loop) = Case.bLoop ? Loop->BitMask : 0;
		Start(A, TEXT("Timing"));
		Take();
		std::vector<INT> Fires;
		for (size_t i = 0; i < Case.Fires.size(); i++)
		{
			Tick(Case.Step);
			Fires.push_back(Count(Take(), "A Timer"));
		}
		EXPECT_EQ(Fires, Case.Fires);
		EXPECT_EQ(A->TimerInterval, Case.IntervalAfter);
		Level->DestroyActor(A);
	}
}

TEST_F(ActorTick, SpawnNative)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		const TCHAR* State;
		const TCHAR* Tag;
		const TCHAR* ExpectedTag;
	};
	// The new actor takes place, rotation and instigator from its spawner but gets no owner. Its
	// tag is the class name unless a tag other than None is passed.
	const FCase Cases[] = {
	    {"only the class", TEXT("Spawning"), TEXT("None"), TEXT("TkSecond")},
	    {"a tag", TEXT("SpawningTagged"), TEXT("Helper"), TEXT("Helper")},
	    {"the tag None keeps the class name", TEXT("SpawningTagged"), TEXT("None"), TEXT("TkSecond")},
	};
	APawn* Instigator = static_cast<APawn*>(Spawn(C.Pawn.Class));
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(C.Actor.Class);
		A->Location = FVector(10, 20, 30);
		A->Rotation = FRotator(100, 200, 300);
		A->Instigator = Instigator;
		Var<UClass*>(A, C.Actor.SpawnClass) = C.Second.Class;
		Var<FName>(A, C.Actor.SpawnTag) = FName(Case.Tag);
		Start(A, Case.State);
		Tick();
		AActor* New = Var<AActor*>(A, C.Actor.Spawned);
		ASSERT_NE(New, nullptr);
		EXPECT_EQ(New->GetClass(), C.Second.Class);
		EXPECT_EQ(New->Location, FVector(10, 20, 30));
		EXPECT_EQ(New->Rotation, FRotator(100, 200, 300));
		EXPECT_EQ(New->Instigator, Instigator);
		EXPECT_EQ(New->Owner, nullptr);
		EXPECT_EQ(New->Tag, FName(Case.ExpectedTag));
		Level->DestroyActor(New);
		Level->DestroyActor(A);
	}
	// No class: none, and nothing logged.
	AActor* A = Spawn(C.Actor.Class);
	// A non-null start value, so that the null found later must have been written by the native.
	Var<AActor*>(A, C.Actor.Spawned) = A;
	Var<UClass*>(A, C.Actor.SpawnClass) = nullptr;
	Start(A, TEXT("Spawning"));
	Log->Clear();
	Tick();
	EXPECT_EQ(Var<AActor*>(A, C.Actor.Spawned), nullptr);
	for (const std::string& L : Log->Lines)
		EXPECT_EQ(L.find("Warning"), std::string::npos) << L;
}

TEST_F(ActorTick, DestroyNative)
{
	FTickClasses& C = FTickClasses::Get();
	struct FCase
	{
		const char* Name;
		UBOOL bStatic;
		UBOOL bResult;
	};
	const FCase Cases[] = {
	    {"a plain actor is destroyed", 0, 1},
	    {"a static actor answers false", 1, 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(C.Actor.Class);
		A->bStatic = Case.bStatic;
		Start(A, TEXT("Destroying"));
		Tick();
		// The script's result is a masked bit, so both sides are reduced to true or false before
		// they are compared. The destroyed actor is only marked with bDeleteMe here and its
		// variables can still be read.
		EXPECT_EQ(Var<DWORD>(A, C.Actor.bDestroyed) != 0, Case.bResult != 0);
		EXPECT_EQ(UBOOL(A->bDeleteMe), Case.bResult);
		// A static actor refuses destruction, so the flag must go before the cleanup can remove
		// it.
		A->bStatic = 0;
		Level->DestroyActor(A);
	}
}
