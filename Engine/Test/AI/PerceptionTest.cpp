// Sight and hearing of controllers: SeePawn's limits, LineOfSightTo's
// traces, ShowSelf and CheckEnemyVisible, noise merging and CanHear, the
// target pickers and the pawn natives of view, visibility and noise.
#include "AI/AITestSupport.h"

using namespace ZrAITest;

namespace
{
class Perception : public FAITest
{
protected:
	APawn* Looker = nullptr;
	AController* Bot = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		Looker = MakePawn(FVector(-400, 0, 0));
		Bot = MakeController(Looker);
	}
};

} // namespace

TEST_F(Perception, VisibilityScalesTheSightRadius)
{
	// (Visibility, distance, seen) with a sight radius of 1000.
	const struct
	{
		BYTE Visibility;
		FLOAT Distance;
		UBOOL bSeen;
	} Cases[] = {
	    {128, 700.f, 1}, {255, 700.f, 1}, {64, 450.f, 1}, {64, 550.f, 0}, {0, 100.f, 0}, {1, 100.f, 0}, {1, 5.f, 1},
	};
	for (const auto& Case : Cases)
	{
		APawn* Other = MakePawn(FVector(-400.f + Case.Distance, 0, 0));
		Other->Visibility = Case.Visibility;
		EXPECT_EQ(Bot->SeePawn(Other, 0), Case.bSeen) << INT(Case.Visibility) << " at " << Case.Distance;
		Level->DestroyActor(Other);
	}
}

TEST_F(Perception, TheEnemyIsSeenWithoutRadiusOrConeOnlyFogLimits)
{
	APawn* Other = MakePawn(FVector(400, 0, 0));
	Other->Visibility = 0;
	Looker->SightRadius = 10.f;
	Looker->PeripheralVision = 0.99f;
	Bot->Rotation = FRotator(0, 32768, 0); // looking away
	EXPECT_FALSE(Bot->SeePawn(Other, 0));
	Bot->Enemy = Other;
	EXPECT_TRUE(Bot->SeePawn(Other, 0));
	EXPECT_TRUE(Bot->bEnemySightingValid);
	EXPECT_EQ(Bot->EnemySeenTime, 100.f);
	EXPECT_EQ(FVector(Bot->EnemySeenLocation), FVector(400, 0, 0));

	// Fog ends 100 units out: the enemy counts to 100 + 1000 + radius, others
	// to 100 + 500 + radius (measured from the view target, 800 away).
	Info->bHasDistanceFog = 1;
	Info->DistanceFogEnd = 100.f;
	EXPECT_TRUE(Bot->LineOfSightTo(Other, 0));
	Info->DistanceFogEnd = -300.f; // enemy limit 720 < 800
	EXPECT_FALSE(Bot->LineOfSightTo(Other, 0));
	Bot->Enemy = nullptr;
	Info->DistanceFogEnd = 250.f; // other limit 770 < 800
	EXPECT_FALSE(Bot->LineOfSightTo(Other, 0));
	Info->DistanceFogEnd = 300.f; // 820
	EXPECT_TRUE(Bot->LineOfSightTo(Other, 0));
}

TEST_F(Perception, TheViewConeUsesTheControllersRotation)
{
	APawn* Other = MakePawn(FVector(200, 0, 0));
	Looker->PeripheralVision = 0.5f;
	Bot->Rotation = FRotator(0, 0, 0);
	Looker->Rotation = FRotator(0, 32768, 0);
	EXPECT_TRUE(Bot->SeePawn(Other, 0));
	EXPECT_EQ(Bot->SightStimulus, 1.f);
	Bot->Rotation = FRotator(0, 16384, 0);
	EXPECT_FALSE(Bot->SeePawn(Other, 0));
	EXPECT_LT(Bot->SightStimulus, 0.5f);
}

TEST_F(Perception, AlternateSightTriesTheHeadOnlyAndSkipsTheSideTest)
{
	// The centre and the head are behind a post; the side points are not.
	APawn* Other = MakePawn(FVector(300, 0, 0), 40.f, 40.f);
	Looker->BaseEyeHeight = 0.f;
	Wall(FVector(-50, 0, 0), 10.f, 60.f);
	Bot->bAlternateSightTest = 0;
	EXPECT_FALSE(Bot->LineOfSightTo(Other, 1)) << "head blocked, no side test";
	EXPECT_TRUE(Bot->LineOfSightTo(Other, 0)) << "the side test sees past the post";
	Bot->bAlternateSightTest = 1;
	EXPECT_TRUE(Bot->LineOfSightTo(Other, 1)) << "the side test instead of the head";

	// SeePawn flips the alternate test on every look at a non-enemy.
	const UBOOL Before = Bot->bAlternateSightTest;
	Bot->SeePawn(Other, 0);
	EXPECT_NE(UBOOL(Bot->bAlternateSightTest), Before);
}

TEST_F(Perception, ShowSelfOffersPlayersToLookingControllers)
{
	APawn* PlayerPawn = MakePawn(FVector(100, 0, 0));
	AController* Stand = MakeController(PlayerPawn);
	Stand->bIsPlayer = 1;
	Looker->PeripheralVision = -1.f;
	// Far pawns are noticed on some looks only; within a tenth of the sight
	// radius on every one.
	Looker->SightRadius = 10000.f;

	Bot->SightCounter = 1.f; // not looking
	Stand->ShowSelf();
	EXPECT_EQ(Count("SeePlayer"), 0);
	Bot->SightCounter = -0.01f;
	Stand->ShowSelf();
	ASSERT_EQ(Count("SeePlayer", Bot), 1);
	EXPECT_EQ(Find("SeePlayer")->Other, PlayerPawn);

	// Two monsters do not see each other; a player sees a monster.
	GAiEvents.clear();
	Stand->bIsPlayer = 0;
	Stand->ShowSelf();
	EXPECT_EQ(Count("SeeMonster"), 0);
	Bot->bIsPlayer = 1;
	Stand->ShowSelf();
	EXPECT_EQ(Count("SeeMonster", Bot), 1);
}

TEST_F(Perception, CheckEnemyVisibleRaisesEnemyNotVisibleBehindAWall)
{
	APawn* Other = MakePawn(FVector(300, 0, 0));
	Bot->Enemy = Other;
	Bot->CheckEnemyVisible();
	EXPECT_EQ(Count("EnemyNotVisible"), 0);
	Wall(FVector(0, 0, 0), 60.f, 200.f);
	Bot->CheckEnemyVisible();
	EXPECT_EQ(Count("EnemyNotVisible"), 1);
	// A pending-kill enemy is still traced.
	Other->bDeleteMe = 1;
	Bot->CheckEnemyVisible();
	EXPECT_EQ(Count("EnemyNotVisible"), 2);
	Other->bDeleteMe = 0;
}

namespace
{
// The object table slot of an object, for the stale-reference case.
struct FIndexPoke : public UObject
{
	static INT UObject::*Slot() { return &FIndexPoke::Index; }
};
} // namespace

TEST_F(Perception, AnEnemyThatFailsTheSlotCheckCountsAsNone)
{
	APawn* Other = MakePawn(FVector(300, 0, 0));
	Wall(FVector(0, 0, 0), 60.f, 200.f);
	Bot->Enemy = Other;
	Bot->CheckEnemyVisible();
	ASSERT_EQ(Count("EnemyNotVisible"), 1) << "a valid enemy behind the wall";
	auto Warnings = [&]
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			if (L.rfind("Warning: ", 0) == 0 && L.find("Enemy is not a valid object") != std::string::npos)
				N++;
		return N;
	};
	// Its slot index out of the table, then naming another object's slot.
	const INT Saved = Other->*FIndexPoke::Slot();
	for (INT Index : {-1, Bot->GetIndex()})
	{
		Other->*FIndexPoke::Slot() = Index;
		Bot->CheckEnemyVisible();
		Bot->CheckEnemyVisible();
		Other->*FIndexPoke::Slot() = Saved;
		EXPECT_EQ(Count("EnemyNotVisible"), 1) << Index << ": counts as no enemy";
	}
	EXPECT_EQ(Warnings(), 1);
	EXPECT_EQ(Bot->Enemy, Other) << "the reference itself is left alone";
}

TEST_F(Perception, NoisesCloseInTimeAndPlaceMerge)
{
	APawn* Maker = MakePawn(FVector(300, 0, 0));
	AController* Stand = MakeController(Maker);
	Stand->bIsPlayer = 1;
	Maker->Instigator = Maker;

	Maker->CheckNoiseHearing(1.f);
	EXPECT_EQ(Count("HearNoise", Bot), 1);
	EXPECT_EQ(Maker->Noise1Time, 100.f);

	// 0.1 s later, 40 units away, as loud: dropped.
	SetTime(100.1f);
	Maker->Location = FVector(300, 40, 0);
	Maker->CheckNoiseHearing(1.f);
	EXPECT_EQ(Count("HearNoise", Bot), 1);
	// 60 units away: offered.
	Maker->Location = FVector(300, 60, 0);
	Maker->CheckNoiseHearing(1.f);
	ASSERT_EQ(Count("HearNoise", Bot), 2);
	EXPECT_FLOAT_EQ(GAiEvents.back().Value, 1.f);
	EXPECT_EQ(GAiEvents.back().Other, Maker);
	// Remembered in the second slot (the first is not stale yet).
	EXPECT_FLOAT_EQ(Maker->Noise2Time, 100.1f);

	// A noise of a non-player reaches only controllers with its tag.
	GAiEvents.clear();
	Stand->bIsPlayer = 0;
	SetTime(110.f);
	Maker->CheckNoiseHearing(1.f);
	EXPECT_EQ(Count("HearNoise"), 0);
	Bot->Tag = Maker->Tag;
	SetTime(120.f);
	Maker->CheckNoiseHearing(1.f);
	EXPECT_EQ(Count("HearNoise", Bot), 1);
}

TEST_F(Perception, HearingRangeAndZones)
{
	APawn* Maker = MakePawn(FVector(0, 0, 0));
	MakeController(Maker);
	Maker->Instigator = Maker;
	Looker->Location = FVector(-500, 0, 0);
	// Loudness 1, threshold 1000, alertness 0, same zone.
	Maker->Location = FVector(499, 0, 0);
	EXPECT_TRUE(Bot->CanHear(Maker->Location, 1.f, Maker));
	Maker->Location = FVector(501, 0, 0);
	EXPECT_FALSE(Bot->CanHear(Maker->Location, 1.f, Maker));
	Maker->Location = FVector(0, 0, 0);
	Bot->bDeaf = 1;
	EXPECT_FALSE(Bot->CanHear(Maker->Location, 1.f, Maker));
	Bot->bDeaf = 0;

	// Adjacent zones through the model's connectivity masks, zones 32-63
	// as the others; numbers past the table are not connected.
	UModel* Model = Level->Model;
	const INT SavedZones = Model->NumZones;
	Model->NumZones = 64;
	Looker->bHearSameZone = 0;
	Looker->bHearAdjacentZones = 1;
	Looker->bHearInLineOfSight = 0;
	Looker->Region.Zone = Info;
	Maker->Region.Zone = static_cast<AZoneInfo*>(Place(AZoneInfo::StaticClass(), FVector(0, 0, 0), 0));
	for (INT Zone : {3, 40, 63})
	{
		Looker->Region.ZoneNumber = 5;
		Maker->Region.ZoneNumber = BYTE(Zone);
		Model->Zones[5].Connectivity = 0;
		EXPECT_FALSE(Bot->CanHear(Maker->Location, 1.f, Maker)) << Zone;
		Model->Zones[5].Connectivity = QWORD(1) << Zone;
		EXPECT_TRUE(Bot->CanHear(Maker->Location, 1.f, Maker)) << Zone;
	}
	Model->Zones[5].Connectivity = ~QWORD(0);
	Maker->Region.ZoneNumber = 200;
	EXPECT_FALSE(Bot->CanHear(Maker->Location, 1.f, Maker));
	Looker->Region.ZoneNumber = 70;
	Maker->Region.ZoneNumber = 5;
	EXPECT_FALSE(Bot->CanHear(Maker->Location, 1.f, Maker));
	// A model of 8 zones: a zone number of 8 or more (either end) is not
	// connected, whatever the masks hold.
	Model->NumZones = 8;
	const struct
	{
		BYTE Mine, Theirs;
		UBOOL bHeard;
	} Small[] = {{5, 6, 1}, {5, 7, 1}, {5, 8, 0}, {5, 40, 0}, {8, 5, 0}, {40, 5, 0}};
	for (const auto& Case : Small)
	{
		Model->Zones[Case.Mine].Connectivity = ~QWORD(0);
		Looker->Region.ZoneNumber = Case.Mine;
		Maker->Region.ZoneNumber = Case.Theirs;
		EXPECT_EQ(Bot->CanHear(Maker->Location, 1.f, Maker), Case.bHeard)
		    << INT(Case.Mine) << " hearing " << INT(Case.Theirs);
		Model->Zones[Case.Mine].Connectivity = 0;
	}
	Model->NumZones = SavedZones;

	// In line of sight: heard when nothing of the level is in between.
	Looker->bHearAdjacentZones = 0;
	Looker->bHearInLineOfSight = 1;
	EXPECT_TRUE(Bot->CanHear(Maker->Location, 1.f, Maker));
}

TEST_F(Perception, PickTargetNeedsARange)
{
	APawn* Target = MakePawn(FVector(300, 0, 0));
	MakeController(Target);
	FLOAT BestAim = 0.9f, BestDist = 0.f;
	EXPECT_EQ(Bot->PickTarget(BestAim, BestDist, FVector(1, 0, 0), Looker->Location, 0.f), nullptr);
	EXPECT_EQ(Bot->PickTarget(BestAim, BestDist, FVector(1, 0, 0), Looker->Location, 2000.f), Target);
	EXPECT_FLOAT_EQ(BestAim, 1.f);
	EXPECT_FLOAT_EQ(BestDist, 700.f);
	// A dead pawn is no target.
	Target->Health = 0;
	BestAim = 0.9f;
	EXPECT_EQ(Bot->PickTarget(BestAim, BestDist, FVector(1, 0, 0), Looker->Location, 2000.f), nullptr);
}

TEST_F(Perception, PawnNatives)
{
	// SetViewPitch keeps the upper byte of the 16-bit pitch.
	for (const auto& [Pitch, Expected] : {std::pair{-1, 255}, {70000, 17}, {256, 1}, {0, 0}})
	{
		const INT Arg = Pitch;
		CallNative(this, Looker, TEXT("intAPawnexecSetViewPitch"), [&](FScriptAssembler& A) { A.IntConst(Arg); },
		           nullptr);
		EXPECT_EQ(INT(Looker->ViewPitch), Expected) << Pitch;
	}

	// MakeNoise: the instigator's own noise scales by SelfNoiseScale, a
	// nearly invisible instigator by 0.3.
	APawn* Maker = MakePawn(FVector(300, 0, 0));
	MakeController(Maker)->bIsPlayer = 1;
	Maker->Instigator = Maker;
	Maker->SelfNoiseScale = 0.5f;
	CallNative(this, Maker, TEXT("intAActorexecMakeNoise"), [](FScriptAssembler& A) { A.FloatConst(1.f); }, nullptr);
	EXPECT_FLOAT_EQ(Maker->Noise1Loudness, 0.5f);
	ASSERT_EQ(Count("HearNoise", Bot), 1);
	EXPECT_FLOAT_EQ(GAiEvents.back().Value, 0.5f);
	SetTime(105.f);
	Maker->Visibility = 1;
	CallNative(this, Maker, TEXT("intAActorexecMakeNoise"), [](FScriptAssembler& A) { A.FloatConst(1.f); }, nullptr);
	EXPECT_FLOAT_EQ(Maker->Noise1Loudness, 0.15f);
	// A client makes no noise.
	SetTime(110.f);
	Info->NetMode = NM_Client;
	CallNative(this, Maker, TEXT("intAActorexecMakeNoise"), [](FScriptAssembler& A) { A.FloatConst(1.f); }, nullptr);
	EXPECT_EQ(Maker->Noise1Time, 105.f);
}

TEST_F(Perception, TestCanSeeMeComparesTheSquaredCosine)
{
	APlayerController* Viewer = MakeController<APlayerController>(Looker, AC->Player);
	Looker->BaseEyeHeight = 0.f;
	Viewer->Rotation = FRotator(0, 0, 0);
	// Radius 25, 500 units straight ahead and straight behind: both pass.
	AActor* Ahead = PlaceActor(FVector(100, 0, 0), WF_Solid, 25.f, 40.f);
	EXPECT_TRUE(Ahead->TestCanSeeMe(Viewer));
	Viewer->Rotation = FRotator(0, 32768, 0);
	EXPECT_TRUE(Ahead->TestCanSeeMe(Viewer));
	// Sideways fails the cone, unless the viewer has no cone.
	Viewer->Rotation = FRotator(0, 16384, 0);
	EXPECT_FALSE(Ahead->TestCanSeeMe(Viewer));
	Viewer->bNoViewCone = 1;
	EXPECT_TRUE(Ahead->TestCanSeeMe(Viewer));
	// The view target itself is always seen; no viewer sees nothing.
	EXPECT_TRUE(Looker->TestCanSeeMe(Viewer));
	EXPECT_FALSE(Ahead->TestCanSeeMe(nullptr));

	// A server asks every controller; the render time is not used.
	UBOOL bSeen = 0;
	Ahead->LastDrawnTime = 0.f;
	CallNative(this, Ahead, TEXT("intAActorexecPlayerCanSeeMe"), [](FScriptAssembler&) {}, &bSeen);
	EXPECT_TRUE(bSeen);
	Info->NetMode = NM_Standalone;
	CallNative(this, Ahead, TEXT("intAActorexecPlayerCanSeeMe"), [](FScriptAssembler&) {}, &bSeen);
	EXPECT_FALSE(bSeen);
	Ahead->LastDrawnTime = 99.5f;
	CallNative(this, Ahead, TEXT("intAActorexecPlayerCanSeeMe"), [](FScriptAssembler&) {}, &bSeen);
	EXPECT_TRUE(bSeen);
}

TEST_F(Perception, ALoopingControllerListEnds)
{
	APawn* Other = MakePawn(FVector(100, 0, 0));
	AController* Stand = MakeController(Other);
	Stand->bIsPlayer = 1;
	Looker->SightRadius = 10000.f;
	Bot->SightCounter = -1.f;
	// The list loops: Stand -> Bot -> Stand ...
	Bot->NextController = Stand;
	Stand->ShowSelf();
	// The walk ends after as many links as the level has actors.
	EXPECT_GE(Count("SeePlayer", Bot), 1);
	EXPECT_LE(Count("SeePlayer", Bot), Level->Actors.Num() + 1);
	Bot->NextController = nullptr;
}

TEST_F(Perception, SightDistanceLimitsWithTheCentreBlocked)
{
	// An open level (a model without nodes): the centre line is blocked by
	// a post just short of the target, the head line passes over it.
	UModel* Room = Level->Model;
	Level->Model = ConstructObject<UModel>(UModel::StaticClass(), Level->GetOuter());
	Looker->Location = FVector(0, 0, 0);
	Looker->BaseEyeHeight = 0.f;
	const struct
	{
		FLOAT Distance;
		UBOOL bPlayer;
		UBOOL bPawn;
		UBOOL bSeen;
	} Cases[] = {
	    {1900.f, 0, 1, 1}, {2100.f, 0, 1, 0}, {2100.f, 1, 1, 1}, {7900.f, 1, 1, 1},
	    {8100.f, 1, 1, 0}, {1900.f, 1, 0, 1}, {2100.f, 1, 0, 0},
	};
	for (const auto& Case : Cases)
	{
		Bot->bIsPlayer = Case.bPlayer;
		const FVector At(Case.Distance, 0, 0);
		AActor* Other = Case.bPawn ? static_cast<AActor*>(MakePawn(At)) : PlaceActor(At, WF_Solid);
		AActor* Post = Wall(At - FVector(100, 0, 0), 10.f, 10.f);
		EXPECT_EQ(Bot->LineOfSightTo(Other, 0), Case.bSeen)
		    << Case.Distance << (Case.bPlayer ? " player" : " bot") << (Case.bPawn ? " pawn" : " actor");
		Level->DestroyActor(Post);
		Level->DestroyActor(Other);
	}
	Level->Model = Room;
}

// The side test traces only the points that are neither the farthest nor
// the nearest from the world origin, and never the fourth (P3). With the
// target north-east of the origin P1 is the farthest, P2 the nearest and
// P3 ties with P0: only P0 is traced, so a clear line to P3 does not count.
// South-east of it P3 is the farthest and P0 the nearest: P1 and P2 are
// both traced. The centre and the head are behind a post every time.
TEST_F(Perception, TheSideTestTracesOnlyTheMiddlePoints)
{
	UModel* Room = Level->Model;
	Level->Model = ConstructObject<UModel>(UModel::StaticClass(), Level->GetOuter());
	Looker->Location = FVector(0, 0, 0);
	Looker->BaseEyeHeight = 0.f;
	const FLOAT R = 40.f;
	const struct
	{
		FLOAT Y;                // the target at (600, Y, 0)
		FLOAT CornerX, CornerY; // a corner whose line a second post blocks (none: 0, 0)
		UBOOL bSeen;
	} Cases[] = {
	    {600.f, 0.f, 0.f, 1},               // P0 is clear
	    {600.f, 600.f - R, 600.f + R, 0},   // P0 blocked; P3's line is clear but not traced
	    {-600.f, 0.f, 0.f, 1},              // P1 and P2 clear
	    {-600.f, 600.f + R, -600.f + R, 1}, // P1 blocked, P2 still seen
	};
	for (const auto& Case : Cases)
	{
		APawn* Other = MakePawn(FVector(600.f, Case.Y, 0), R, 40.f);
		AActor* Post = Wall(FVector(300.f, Case.Y * 0.5f, 0), 10.f, 60.f);
		AActor* Second = nullptr;
		if (Case.CornerX != 0.f)
			Second = Wall(FVector(Case.CornerX, Case.CornerY, 0) * 0.5f, 8.f, 60.f);
		Bot->bAlternateSightTest = 0;
		EXPECT_EQ(Bot->LineOfSightTo(Other, 0), Case.bSeen) << Case.Y << " " << Case.CornerX;
		if (Second)
			Level->DestroyActor(Second);
		Level->DestroyActor(Post);
		Level->DestroyActor(Other);
	}
	Level->Model = Room;
}

// The sight natives are found by name; CanSee and LineOfSightTo answer
// through them, WaitToSeeEnemy turns to the enemy only when there is one,
// and PickAnyTarget takes actors that are targets but never pawns, within
// 2000 units.
TEST_F(Perception, TheSightNativesAreFoundByName)
{
	for (const TCHAR* Row : {TEXT("intAControllerexecCanSee"), TEXT("intAControllerexecLineOfSightTo"),
	                         TEXT("intAAIControllerexecWaitToSeeEnemy"), TEXT("intAControllerexecPickTarget"),
	                         TEXT("intAControllerexecPickAnyTarget")})
		EXPECT_NE(appFindEnginePerceptionNative(Row), nullptr) << Narrow(Row);
	APawn* Other = MakePawn(FVector(300, 0, 0));
	UBOOL Seen = 0;
	CallNative(this, Bot, TEXT("intAControllerexecCanSee"), [&](FScriptAssembler& A) { A.ObjectConst(Other); }, &Seen);
	EXPECT_TRUE(Seen);
	Seen = 0;
	CallNative(this, Bot, TEXT("intAControllerexecLineOfSightTo"), [&](FScriptAssembler& A) { A.ObjectConst(Other); },
	           &Seen);
	EXPECT_TRUE(Seen);
	Wall(FVector(-50, 0, 0), 30.f, 60.f);
	CallNative(this, Bot, TEXT("intAControllerexecLineOfSightTo"), [&](FScriptAssembler& A) { A.ObjectConst(Other); },
	           &Seen);
	EXPECT_FALSE(Seen);

	// Three ignored values; without an enemy nothing changes.
	ASSERT_TRUE(Bot->IsA(AAIController::StaticClass()));
	auto Wait = [&]()
	{
		CallNative(this, Bot, TEXT("intAAIControllerexecWaitToSeeEnemy"),
		           [](FScriptAssembler& A) { A.IntConst(7).Nothing().Nothing(); }, nullptr);
	};
	Bot->Focus = nullptr;
	Bot->Enemy = nullptr;
	Wait();
	EXPECT_EQ(Bot->Focus, nullptr);
	Bot->Enemy = Other;
	Wait();
	EXPECT_EQ(Bot->Focus, Other);
	Bot->Enemy = nullptr;

	// PickAnyTarget: a target actor ahead, not the pawn beside it, nothing
	// past 2000 units.
	AActor* Near = PlaceActor(FVector(-400, 300, 0), WF_Solid);
	Near->bProjTarget = 1;
	APawn* Between = MakePawn(FVector(-400, 150, 0));
	ASSERT_TRUE(Between->bProjTarget);
	AActor* Far = PlaceActor(FVector(-400, -2100, 0), WF_Solid);
	Far->bProjTarget = 1;
	FLOAT BestAim = 0.5f, BestDist = 0.f;
	EXPECT_EQ(Bot->PickAnyTarget(BestAim, BestDist, FVector(0, 1, 0), Looker->Location), Near);
	EXPECT_FLOAT_EQ(BestDist, 300.f);
	BestAim = 0.5f;
	EXPECT_EQ(Bot->PickAnyTarget(BestAim, BestDist, FVector(0, -1, 0), Looker->Location), nullptr);
}
