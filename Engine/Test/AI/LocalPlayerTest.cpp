// Local players: the player controller's input and PlayerTick, the
// holder's fire buttons, and the sight trigger's first local player.
#include "AI/AITestSupport.h"
#include "Object/HeadlessClient.h"

using namespace ZrAITest;

// A viewport that records its input reads instead of reading devices.
class UAiViewport : public UViewport
{
	DECLARE_CLASS(UAiViewport, UViewport, CLASS_Transient, EngineTest)
public:
	std::vector<FLOAT> Reads;
	UAiViewport() {}
	void ReadInput(FLOAT DeltaSeconds) override { Reads.push_back(DeltaSeconds); }
};
IMPLEMENT_CLASS(UAiViewport)

namespace
{
class LocalPlayer : public FAITest
{
protected:
	UClient* Client = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	}
	// A local player's controller (its player a recording viewport).
	APlayerController* Local(APawn* Pawn, UAiViewport** OutViewport = nullptr)
	{
		APlayerController* PC = MakeController<APlayerController>(Pawn, AC->Player);
		UAiViewport* V = ConstructObject<UAiViewport>(UAiViewport::StaticClass(), Client);
		PC->Player = V;
		if (OutViewport)
			*OutViewport = V;
		return PC;
	}
};
} // namespace

TEST_F(LocalPlayer, InputAndPlayerTick)
{
	UAiViewport* V = nullptr;
	APlayerController* PC = Local(nullptr, &V);
	ASSERT_TRUE(PC->LocalPlayerController());
	// No input object yet: InitInputSystem, no reads, no PlayerTick.
	PC->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Count("InitInputSystem"), 1);
	EXPECT_EQ(Count("PlayerTick"), 0);
	EXPECT_TRUE(V->Reads.empty());

	PC->PlayerInput = ConstructObject<UPlayerInput>(UPlayerInput::StaticClass(), PC);
	PC->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Count("InitInputSystem"), 1);
	ASSERT_EQ(Count("PlayerTick"), 1);
	EXPECT_FLOAT_EQ(Find("PlayerTick")->Value, 0.05f);
	ASSERT_EQ(V->Reads.size(), 2u);
	EXPECT_FLOAT_EQ(V->Reads[0], 0.05f);
	EXPECT_FLOAT_EQ(V->Reads[1], -1.f);

	// A network client's local player (Role 3) reads input but its physics
	// is not run here.
	PC->Role = ROLE_AutonomousProxy;
	PC->Physics = PHYS_Projectile;
	PC->Velocity = FVector(100, 0, 0);
	const FVector Before = PC->Location;
	PC->Tick(0.05f, LEVELTICK_All);
	EXPECT_EQ(Count("PlayerTick"), 2);
	EXPECT_EQ(FVector(PC->Location), Before);
}

TEST_F(LocalPlayer, FireButtonsFollowTheClassDefaultSwap)
{
	for (INT Swap = 0; Swap < 2; Swap++)
	{
		GAiEvents.clear();
		APawn* Holder = MakePawn(FVector(0, 0, 0));
		APlayerController* PC = Local(Holder);
		UClass* Class = Swap ? AC->SwapWeapon : AC->Weapon;
		AWeapon* Gun = MakeWeapon(Class, Holder);
		ASSERT_NE(Gun, nullptr);
		Gun->SwapFireButtons = Swap ? 0 : 1; // the instance's value is not used
		Gun->ClientState = 4;
		PC->FireButton = 1;
		Gun->TickAuthoritative(0.01f);
		INT Started = -1;
		for (const FAiEvent& E : GAiEvents)
			if (E.Name == "ClientStartFire")
				Started = E.Number;
		EXPECT_EQ(Started, Swap ? 1 : 0);
		// The firing mode stops when the button is let go.
		Gun->WeaponFires[Swap ? 1 : 0]->bModeFiring = 1;
		PC->FireButton = 0;
		Gun->TickAuthoritative(0.01f);
		EXPECT_EQ(Count("ClientStopFire"), 1);

		// A wrong state is logged and mended; another state without a timer
		// gets one.
		Gun->ClientState = 1;
		Gun->TickAuthoritative(0.01f);
		EXPECT_EQ(Gun->ClientState, 4);
		EXPECT_TRUE(Log->Has("Log: " + Narrow(Gun->GetName()) + " ClientState was WRONG! (1)"));
		Gun->ClientState = 2;
		Gun->TimerInterval = 0.f;
		Gun->TickAuthoritative(0.01f);
		EXPECT_FLOAT_EQ(Gun->TimerInterval, 0.3f);
		EXPECT_TRUE(Log->Has("Log: " + Narrow(Gun->GetName()) + " no timer running with clientstate 2"));
		// No sync for a weapon that asks for none.
		Gun->ClientState = 0;
		Gun->bNoClientFireSync = 1;
		Gun->TickAuthoritative(0.01f);
		EXPECT_EQ(Gun->ClientState, 0);
		Holder->Weapon = nullptr;
	}
}

TEST_F(LocalPlayer, SightTriggerTriesTheFirstLocalPlayerInRange)
{
	ALineOfSightTrigger* T =
	    static_cast<ALineOfSightTrigger*>(Level->SpawnActor(AC->Trigger, NAME_None, FVector(0, 0, 0)));
	AActor* Watched = PlaceActor(FVector(300, 0, 0), 0);
	T->bSightCheckEnabled = 1;
	T->WatchedActor = Watched;
	T->SightDistance = 500.f;
	T->MinViewDot = 0.5f;
	T->LastSightCheckTime = 100.f;
	Watched->LastDrawnTime = 100.f;

	// List order: Near, Second, Far (each new controller goes first).
	APlayerController* Far = Local(MakePawn(FVector(-450, 300, 0))); // 541 units away
	APlayerController* Second = Local(MakePawn(FVector(0, -200, 0)));
	APawn* NearPawn = MakePawn(FVector(0, 200, 0));
	APlayerController* Near = Local(NearPawn);
	Far->Rotation = FRotator(0, 0, 0);
	Second->Rotation = FRotator(0, 0, 0); // would see it

	// The first player in range looks away: the second is not tried.
	Near->Rotation = FRotator(0, 32768, 0);
	T->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("PlayerSeesMe"), 0);

	// Looking at it: seen.
	const FVector Dir = (Watched->Location - NearPawn->Location).SafeNormal();
	Near->Rotation = Dir.Rotation();
	T->TickAuthoritative(0.01f);
	ASSERT_EQ(Count("PlayerSeesMe"), 1);
	EXPECT_EQ(Find("PlayerSeesMe")->Other, Near);

	// Exactly on the cone's edge: not seen.
	T->MinViewDot = Dir | Near->Rotation.Vector();
	T->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("PlayerSeesMe"), 1);

	// Suspended: nothing; the check time still moves on.
	T->MinViewDot = 0.5f;
	T->bSightCheckSuspended = 1;
	SetTime(101.f);
	T->TickAuthoritative(0.01f);
	EXPECT_EQ(Count("PlayerSeesMe"), 1);
	EXPECT_EQ(T->LastSightCheckTime, 101.f);
}

TEST_F(LocalPlayer, SightTriggerSendsOnlyForADrawnWatchedActor)
{
	ALineOfSightTrigger* T =
	    static_cast<ALineOfSightTrigger*>(Level->SpawnActor(AC->Trigger, NAME_None, FVector(0, 0, 0)));
	AActor* Watched = PlaceActor(FVector(200, 0, 0), 0);
	T->bSightCheckEnabled = 1;
	T->WatchedActor = Watched;
	T->SightDistance = 1000.f;
	T->MinViewDot = 0.5f;
	// A local player beside the trigger looking straight at the actor.
	APlayerController* PC = Local(MakePawn(FVector(0, 100, 0)));
	PC->Rotation = (Watched->Location - FVector(0, 100, 0)).Rotation();
	// (Drawn time, last check time, sent): drawn since the last check (not
	// below it) sends, drawn before it does not.
	const struct
	{
		FLOAT Drawn, LastCheck;
		INT Sent;
	} Cases[] = {{100.f, 50.f, 1}, {100.f, 100.f, 1}, {0.f, 50.f, 0}, {99.f, 100.f, 0}};
	INT Expected = 0;
	for (const auto& Case : Cases)
	{
		Watched->LastDrawnTime = Case.Drawn;
		T->LastSightCheckTime = Case.LastCheck;
		T->TickAuthoritative(0.01f);
		Expected += Case.Sent;
		EXPECT_EQ(Count("PlayerSeesMe"), Expected) << Case.Drawn << " after " << Case.LastCheck;
		EXPECT_EQ(T->LastSightCheckTime, 100.f);
	}
	ASSERT_NE(Find("PlayerSeesMe"), nullptr);
	EXPECT_EQ(Find("PlayerSeesMe")->Other, PC);
}
