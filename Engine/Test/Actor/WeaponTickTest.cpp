// The weapon tick (requests on the authority), the fire mode's tick and
// the line-of-sight trigger.
#include "AI/AITestSupport.h"

using namespace ZrAITest;

namespace
{
class WeaponTick : public FAITest
{
protected:
	APawn* Holder = nullptr;
	AController* Owner = nullptr;
	AWeapon* Gun = nullptr;
	UWeaponFire* Modes[2] = {};

	void SetUp() override
	{
		FAITest::SetUp();
		Holder = MakePawn(FVector(0, 0, 0));
		Owner = MakeController(Holder);
		Gun = MakeWeapon(AC->Weapon, Holder, Modes);
	}
	INT ModeCount(const char* Name, INT Mode) const { return Count(Name, Modes[Mode]); }
	INT CountMode(const char* Name, INT Mode) const
	{
		INT N = 0;
		for (const FAiEvent& E : GAiEvents)
			if (E.Name == Name && E.Number == Mode)
				N++;
		return N;
	}
};
} // namespace

TEST_F(WeaponTick, StartRequestsWaitForTheLeadTime)
{
	UWeaponFire* M = Modes[1];
	M->bStartRequested = 1;
	M->bStopRequested = 1;
	M->NextShotTime = 10.5f;
	M->StartLeadTime = 0.25f;
	SetTime(10.f);
	Gun->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("ServerStartFire"), 0);
	EXPECT_EQ(Count("StopFire"), 0);
	EXPECT_TRUE(M->bStopRequested);
	SetTime(10.25f);
	Gun->TickAuthoritative(0.01f);
	EXPECT_EQ(CountMode("ServerStartFire", 1), 1);
	EXPECT_EQ(Count("StopFire"), 0);
	EXPECT_TRUE(M->bStartRequested) << "script clears the request";
	EXPECT_TRUE(M->bStopRequested);
	M->bStartRequested = 0;
	Gun->TickAuthoritative(0.01f);
	EXPECT_EQ(CountMode("StopFire", 1), 1);
	EXPECT_FALSE(M->bStopRequested);
	EXPECT_GE(Count("WeaponTick", Gun), 3);
}

TEST_F(WeaponTick, AWeaponNotHeldOnlyTicksAsAnActor)
{
	Holder->Weapon = nullptr;
	Gun->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("WeaponTick"), 0);
	EXPECT_EQ(Count("ModeTick"), 0);
	Holder->Weapon = Gun;
	Holder->bSuspendWeaponTick = 1;
	Gun->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("WeaponTick"), 0);
	Holder->bSuspendWeaponTick = 0;
	Gun->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("WeaponTick"), 1);
	EXPECT_EQ(Count("ModeTick"), 2);
}

TEST_F(WeaponTick, FireModes)
{
	UWeaponFire* M = Modes[0];
	SetTime(20.f);
	M->NextShotTime = 19.f;

	// Full automatic: fires every tick while held and past the shot time.
	M->bModeFiring = 1;
	for (INT i = 0; i < 3; i++)
		M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 3);
	M->NextShotTime = 21.f;
	M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 3);

	// One shot per press: once while held; the release re-arms it and
	// starts a hold.
	GAiEvents.clear();
	M->NextShotTime = 19.f;
	M->bOneShotPerPress = 1;
	M->ModeTick(0.1f);
	M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 1);
	EXPECT_TRUE(M->bAwaitingRelease);
	M->bModeFiring = 0;
	M->HeldTime = 0.f;
	M->ModeTick(0.1f);
	EXPECT_FALSE(M->bAwaitingRelease);
	EXPECT_EQ(ModeCount("ModeHoldFire", 0), 1);
	EXPECT_FLOAT_EQ(M->HeldTime, 0.1f);
	M->bModeFiring = 1;
	M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 2);

	// HoldLimit 0 never forces a shot; a positive one does.
	GAiEvents.clear();
	M->bModeFiring = 0;
	M->bOneShotPerPress = 0;
	M->bAwaitingRelease = 0;
	M->HeldTime = 1000.f;
	M->HoldLimit = 0.f;
	M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 0);
	M->HoldLimit = 1.f;
	M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 1);

	// The override fires while awaiting release and is cleared each tick.
	GAiEvents.clear();
	M->HoldLimit = 0.f;
	M->bModeFiring = 1;
	M->bAwaitingRelease = 1;
	M->bFireOverride = 1;
	M->ModeTick(0.1f);
	EXPECT_EQ(ModeCount("ModeDoFire", 0), 1);
	EXPECT_FALSE(M->bFireOverride);
}

TEST_F(WeaponTick, ABehindTimerCatchesUpOneIntervalPerTick)
{
	UWeaponFire* M = Modes[0];
	SetTime(50.f);
	M->ModeTimerInterval = 0.5f;
	M->ModeTimerDue = 48.8f;
	M->bModeTimerRepeats = 1;
	INT Ticks = 0;
	while (M->ModeTimerDue < 50.f && Ticks < 10)
	{
		M->ModeTick(0.01f);
		Ticks++;
	}
	EXPECT_EQ(Ticks, 3);
	EXPECT_EQ(ModeCount("Timer", 0), 3);
	M->ModeTick(0.01f);
	EXPECT_EQ(ModeCount("Timer", 0), 3);
	// A timer that does not repeat stops after its event.
	M->bModeTimerRepeats = 0;
	M->ModeTimerDue = 40.f;
	M->ModeTick(0.01f);
	EXPECT_EQ(M->ModeTimerInterval, 0.f);
	EXPECT_EQ(ModeCount("Timer", 0), 4);
}

TEST_F(WeaponTick, SightTriggerNeedsADrawnWatchedActor)
{
	// (No local player exists in this process: the controller list has
	// only remote or AI controllers, so nothing is seen.)
	ALineOfSightTrigger* T =
	    static_cast<ALineOfSightTrigger*>(Level->SpawnActor(AC->Trigger, NAME_None, FVector(0, 0, 0)));
	AActor* Watched = PlaceActor(FVector(200, 0, 0), 0);
	T->bSightCheckEnabled = 1;
	T->WatchedActor = Watched;
	T->SightDistance = 1000.f;
	T->MinViewDot = 0.5f;
	Watched->LastDrawnTime = 0.f;
	T->LastSightCheckTime = 50.f;
	T->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("PlayerSeesMe"), 0);
	EXPECT_EQ(T->LastSightCheckTime, 100.f);
	Watched->LastDrawnTime = 100.f;
	T->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("PlayerSeesMe"), 0);
}
