// Zones and volumes on a level made of the BSP kit's zoned room and a box
// brush volume.
#include "LevelTestSupport.h"

using namespace ZrLevelTest;

namespace
{
// Checks which zone and physics volume an actor belongs to, and which script events tell of a
// change. The classes built here log their events under a short word, the fixture puts a zone info
// and a box-shaped volume into a room, and a test then spawns or moves an actor and compares the
// log with the expected order. SetZone takes two switches: the first updates without events, the
// second refreshes even when the zone is the same. Tests write Location directly, so an actor's
// zone and volume stay as they were until SetZone or SetVolumes runs.
struct FZoneClasses
{
	UClass* Info = nullptr;
	UClass* Zone = nullptr;
	UClass* Volume = nullptr;
	UClass* Actor = nullptr;
	UClass* Pawn = nullptr;
	UClass* Controller = nullptr;

	static FZoneClasses& Get()
	{
		// Built on first use and kept for the whole process. The tests share these classes, so a
		// class default changed by one test has to be put back.
		static FZoneClasses* C = nullptr;
		if (!C)
		{
			C = new FZoneClasses();
			C->Build();
		}
		return *C;
	}

private:
	void Build()
	{
		UClass* A = AActor::StaticClass();
		UClass* PV = APhysicsVolume::StaticClass();
		Info = MakeLoggingClass(TEXT("LvZoneLevelInfo"), ALevelInfo::StaticClass(), TEXT("Info"),
		                        {{TEXT("ActorLeaving"), A, 0}, {TEXT("ActorEntered"), A, 0}});
		Zone = MakeLoggingClass(TEXT("LvZoneInfo"), AZoneInfo::StaticClass(), TEXT("Zone"),
		                        {{TEXT("ActorLeaving"), A, 0}, {TEXT("ActorEntered"), A, 0}});
		Volume = MakeLoggingClass(TEXT("LvVolume"), PV, TEXT("Volume"),
		                          {{TEXT("ActorEnteredVolume"), A, 0},
		                           {TEXT("ActorLeavingVolume"), A, 0},
		                           {TEXT("PawnEnteredVolume"), APawn::StaticClass(), 0},
		                           {TEXT("PawnLeavingVolume"), APawn::StaticClass(), 0}});
		Actor =
		    MakeLoggingClass(TEXT("LvZoneActor"), A, TEXT("Actor"),
		                     {{TEXT("ZoneChange"), AZoneInfo::StaticClass(), 0}, {TEXT("PhysicsVolumeChange"), PV, 0}});
		Pawn = MakeLoggingClass(TEXT("LvPawn"), APawn::StaticClass(), TEXT("Pawn"),
		                        {{TEXT("ZoneChange"), AZoneInfo::StaticClass(), 0},
		                         {TEXT("PhysicsVolumeChange"), PV, 0},
		                         {TEXT("HeadVolumeChange"), PV, 0}});
		// The controller's two notifications are the ones with a 1 in the third field. The answer
		// to the head notification, chosen with SetAnswer, decides whether the pawn hears of the
		// change itself.
		Controller =
		    MakeLoggingClass(TEXT("LvController"), AController::StaticClass(), TEXT("Controller"),
		                     {{TEXT("NotifyPhysicsVolumeChange"), PV, 1}, {TEXT("NotifyHeadVolumeChange"), PV, 1}});
	}
};

// Inside the room and the box brush.
const FVector InBox(100, 50, -20);
// Inside the room, outside the box.
const FVector InRoom(-300, 0, 0);
// Below the box: a pawn here with eyes 60 up has its head in the box.
const FVector BelowBox(100, 50, -100);

class FLevelZonesTest : public ZrBspTest::FBspFixture
{
protected:
	UBOOL SavedScriptable = 0, SavedClient = 0;
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	AZoneInfo* Zone = nullptr;
	APhysicsVolume* Volume = nullptr;
	UModel* BoxModel = nullptr;
	static INT Counter;

	void SetUp() override
	{
		FBspFixture::SetUp();
		ZrActorTest::StartObjects();
		appInitEngineNames();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		FZoneClasses& C = FZoneClasses::Get();
		// The counter gives each test a package name of its own, so its objects do not meet those
		// of an earlier test under the same name.
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelZonesTest%i"), Counter++));
		FString Error;
		UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
		ASSERT_NE(Room, nullptr) << ZrBspTest::N(Error);
		BoxModel = appBspKitBuild(BSPKIT_Box, Pkg, Error);
		ASSERT_NE(BoxModel, nullptr) << ZrBspTest::N(Error);

		// The level by hand, so that its level info can log.
		Level = static_cast<ULevel*>(UObject::StaticConstructObject(ULevel::StaticClass(), Pkg));
		// The root keeps garbage collection away from the level while a test runs; TearDown takes
		// it off again.
		Level->AddToRoot();
		Level->Model = Room;
		Info = static_cast<ALevelInfo*>(Level->SpawnActor(C.Info));
		ASSERT_NE(Info, nullptr);
		ABrush* Builder = Level->SpawnBrush();
		Builder->Brush = static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Pkg));
		Info->bPlayBegun = 1;
		// Has to come before SpawnVolume, which files its volume in the level's CollisionHash.
		Level->SetActorCollision(1);

		Zone = static_cast<AZoneInfo*>(Level->SpawnActor(C.Zone));
		// Ties zone 1 of the room to the logging zone info; the tests expect this zone and this
		// number for points inside the room.
		Room->Zones[1].ZoneActor = Zone;
		Volume = SpawnVolume();
	}
	void TearDown() override
	{
		// A failed assertion ends SetUp early, possibly before there is a level.
		if (Level)
			Level->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
		FBspFixture::TearDown();
	}

	// The brush, scales and collision flags are set after the spawn, so the volume is filed in the
	// collision hash by hand once they hold. All volumes made here share one box and differ at
	// most in priority.
	APhysicsVolume* SpawnVolume(INT Priority = 5)
	{
		APhysicsVolume* V = static_cast<APhysicsVolume*>(Level->SpawnActor(FZoneClasses::Get().Volume));
		V->Brush = BoxModel;
		V->Priority = Priority;
		V->DrawScale = 1.f;
		V->DrawScale3D = FVector(1, 1, 1);
		V->MainScale = GMath.UnitScale;
		V->PostScale = GMath.UnitScale;
		V->bCollideActors = 1;
		// Point checks find what blocks extent checks (an actor's script
		// default).
		V->bBlockExtentChecks = 1;
		Level->CollisionHash->AddActor(V);
		return V;
	}
	AActor* SpawnAt(UClass* Class, const FVector& Where) { return Level->SpawnActor(Class, NAME_None, Where); }
};
INT FLevelZonesTest::Counter = 0;
} // namespace

TEST_F(FLevelZonesTest, VolumeEncompassesThePointsOfItsBrush)
{
	EXPECT_TRUE(Volume->Encompasses(InBox));
	EXPECT_FALSE(Volume->Encompasses(InRoom));
	EXPECT_FALSE(Volume->Encompasses(BelowBox));
	Volume->Location = FVector(-400, 0, 0);
	EXPECT_TRUE(Volume->Encompasses(InBox + FVector(-400, 0, 0))) << "the brush moves with its volume";
	Volume->Location = FVector(0, 0, 0);
	// The brush is taken away for one question and put back.
	UModel* Saved = Volume->Brush;
	Volume->Brush = nullptr;
	EXPECT_FALSE(Volume->Encompasses(InBox)) << "no brush, nothing inside";
	Volume->Brush = Saved;
}

TEST_F(FLevelZonesTest, SpawnInsideAZoneAndVolumeSendsTheEventsInOrder)
{
	// The log is opened before the spawn because the spawn's own events are tested here. The other
	// tests that read a log open it after spawning, to leave those events out.
	FLevelLog Log;
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InBox);
	ASSERT_NE(A, nullptr);
	// A new actor starts in the level info's zone, so it leaves that one first. The zone change is
	// complete before the volume change begins, and the actor hears of each change before the new
	// zone or volume does.
	const std::vector<std::string> Expected = {"Info ActorLeaving", "Actor ZoneChange", "Zone ActorEntered",
	                                           "Actor PhysicsVolumeChange", "Volume ActorEnteredVolume"};
	EXPECT_EQ(Log.Script, Expected);
	EXPECT_EQ(A->Region.Zone, Zone);
	EXPECT_EQ(A->Region.ZoneNumber, 1);
	EXPECT_NE(A->Region.LeafIndex, INDEX_NONE);
	EXPECT_EQ(A->PhysicsVolume, Volume);
}

TEST_F(FLevelZonesTest, MovingOutOfTheVolumeKeepsTheZone)
{
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InBox);
	A->Location = InRoom;
	FLevelLog Log;
	A->SetZone(0, 0);
	// On the way out the old volume is told first and the actor second. There is no zone event,
	// since both points lie in the same zone.
	const std::vector<std::string> Expected = {"Volume ActorLeavingVolume", "Actor PhysicsVolumeChange"};
	EXPECT_EQ(Log.Script, Expected);
	EXPECT_EQ(A->PhysicsVolume, Info->PhysicsVolume);
	EXPECT_EQ(A->Region.Zone, Zone);
}

TEST_F(FLevelZonesTest, ForcedRefreshStartsFromTheLevelInfosZone)
{
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InRoom);
	FLevelLog Log;
	// The actor already is in Zone, yet the forced call sends the events as if it had just come
	// from the level info.
	A->SetZone(0, 1);
	const std::vector<std::string> Expected = {"Info ActorLeaving", "Actor ZoneChange", "Zone ActorEntered"};
	EXPECT_EQ(Log.Script, Expected);
}

TEST_F(FLevelZonesTest, TestModeUpdatesWithoutEvents)
{
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, FVector(0, 0, 1000));
	EXPECT_EQ(A->Region.Zone, Info) << "outside the room: the default zone";
	A->Location = InBox;
	FLevelLog Log;
	A->SetZone(1, 0);
	EXPECT_TRUE(Log.Script.empty());
	EXPECT_EQ(A->Region.Zone, Zone);
	EXPECT_EQ(A->PhysicsVolume, Volume);
}

TEST_F(FLevelZonesTest, SameZoneTakesTheNewLeafWithoutEvents)
{
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InRoom);
	const INT Leaf = A->Region.LeafIndex;
	// Two wrong values are planted while the zone itself stays right: SetZone has to correct the
	// leaf and the number, and has no change of zone to announce.
	A->Region.LeafIndex = 12345;
	A->Region.ZoneNumber = 7;
	FLevelLog Log;
	A->SetZone(0, 0);
	EXPECT_TRUE(Log.Script.empty());
	EXPECT_EQ(A->Region.LeafIndex, Leaf);
	EXPECT_EQ(A->Region.ZoneNumber, 1);
}

TEST_F(FLevelZonesTest, DestroyedActorsKeepTheirZone)
{
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InRoom);
	// With bDeleteMe set even a forced SetZone leaves the actor alone, although its new location
	// lies in the volume. The flag is cleared again after the call.
	A->bDeleteMe = 1;
	A->Location = InBox;
	FLevelLog Log;
	A->SetZone(0, 1);
	A->bDeleteMe = 0;
	EXPECT_TRUE(Log.Script.empty());
	EXPECT_NE(A->PhysicsVolume, Volume);
}

TEST_F(FLevelZonesTest, VolumesAreTheirOwnPhysicsVolumeAndTheLevelInfoTheDefaultZone)
{
	Volume->SetZone(0, 1);
	EXPECT_EQ(Volume->PhysicsVolume, Volume);
	// A wrong zone is planted; the level info goes back to being its own zone, with no leaf.
	Info->Region.Zone = Zone;
	Info->SetZone(0, 0);
	EXPECT_EQ(Info->Region.Zone, Info);
	EXPECT_EQ(Info->Region.LeafIndex, INDEX_NONE);
}

TEST_F(FLevelZonesTest, HeadVolumeChangeIsSuppressedByTheControllersTrueAnswer)
{
	FZoneClasses& C = FZoneClasses::Get();
	// Set in the class defaults so that the pawn has it when it is spawned: its location is at
	// -100 and its eyes at -40, inside the box, while the pawn itself counts as outside. The
	// default goes back to 0 right after the spawn because other tests use the class.
	DefaultsOf<APawn>(C.Pawn)->BaseEyeHeight = 60;
	APawn* P = static_cast<APawn*>(SpawnAt(C.Pawn, BelowBox));
	DefaultsOf<APawn>(C.Pawn)->BaseEyeHeight = 0;
	ASSERT_NE(P, nullptr);
	EXPECT_EQ(P->HeadVolume, Volume);
	EXPECT_EQ(P->PhysicsVolume, Info->PhysicsVolume);

	AController* Ctrl = static_cast<AController*>(Level->SpawnActor(C.Controller));
	P->Controller = Ctrl;
	struct FCase
	{
		UBOOL Answer;
		std::vector<std::string> Expected;
	};
	const FCase Cases[] = {
	    {1, {"Controller NotifyHeadVolumeChange"}},
	    {0, {"Controller NotifyHeadVolumeChange", "Pawn HeadVolumeChange"}},
	};
	for (const FCase& Case : Cases)
	{
		SetAnswer(Ctrl, Case.Answer);
		// Cleared so that each case sees a change of head volume. The answer decides only about
		// the pawn's event; HeadVolume is updated in both cases.
		P->HeadVolume = nullptr;
		FLevelLog Log;
		P->SetZone(0, 0);
		EXPECT_EQ(Log.Script, Case.Expected);
		EXPECT_EQ(P->HeadVolume, Volume);
	}
}

TEST_F(FLevelZonesTest, PawnWithoutAVolumeTellsOnlyItsController)
{
	FZoneClasses& C = FZoneClasses::Get();
	APawn* P = static_cast<APawn*>(SpawnAt(C.Pawn, InRoom));
	AController* Ctrl = static_cast<AController*>(Level->SpawnActor(C.Controller));
	P->Controller = Ctrl;
	// With no volume to leave, neither a leaving event nor the pawn's own PhysicsVolumeChange is
	// sent.
	P->PhysicsVolume = nullptr;
	P->Location = InBox;
	// The head volume is set to what SetZone will find, so that no head event gets into the log.
	P->HeadVolume = Volume;
	FLevelLog Log;
	P->SetZone(0, 0);
	const std::vector<std::string> Expected = {"Controller NotifyPhysicsVolumeChange", "Volume PawnEnteredVolume"};
	EXPECT_EQ(Log.Script, Expected);
	EXPECT_EQ(P->PhysicsVolume, Volume);

	P->Location = InRoom;
	P->HeadVolume = Info->PhysicsVolume;
	Log.Clear();
	P->SetZone(0, 0);
	// Here the pawn hears of the change before its controller does; for the head volume the
	// controller is asked first.
	const std::vector<std::string> Leaving = {"Volume PawnLeavingVolume", "Pawn PhysicsVolumeChange",
	                                          "Controller NotifyPhysicsVolumeChange"};
	EXPECT_EQ(Log.Script, Leaving);
}

TEST_F(FLevelZonesTest, FirstOfTwoEqualVolumesWins)
{
	APhysicsVolume* Second = SpawnVolume(5);
	// The octree lists hits in reverse order of discovery: of two volumes in
	// one node, the one filed later comes first.
	EXPECT_EQ(Info->GetPhysicsVolume(InBox, nullptr, 0), Second) << "point check order";
	APhysicsVolume* Higher = SpawnVolume(6);
	EXPECT_EQ(Info->GetPhysicsVolume(InBox, nullptr, 0), Higher);
	Level->CollisionHash->RemoveActor(Higher);

	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InBox);
	// Spawning in the box may already have filled the list, and the order of the two entries is
	// what is tested. With the last argument 1 the volume is looked up among those the actor
	// touches.
	A->TouchingActors.Empty();
	A->TouchingActors.AddItem(Second);
	A->TouchingActors.AddItem(Volume);
	EXPECT_EQ(Info->GetPhysicsVolume(InBox, A, 1), Second) << "touching order";
	EXPECT_EQ(Info->GetPhysicsVolume(InRoom, A, 1), Info->PhysicsVolume) << "touching but not containing";
}

TEST_F(FLevelZonesTest, WithoutCollisionTheDefaultVolumeApplies)
{
	// InBox lies in the volume, but without actor collision there is nothing to find it with, so
	// the default volume is the answer.
	Level->SetActorCollision(0);
	EXPECT_EQ(Info->GetPhysicsVolume(InBox, nullptr, 0), Info->PhysicsVolume);
}

TEST_F(FLevelZonesTest, SetVolumesAddsMutualTouchesEachTime)
{
	AActor* A = SpawnAt(FZoneClasses::Get().Actor, InBox);
	A->bCollideActors = 1;
	A->TouchingActors.Empty();
	Volume->TouchingActors.Empty();
	A->PhysicsVolume = Info->PhysicsVolume;
	A->SetVolumes();
	EXPECT_EQ(A->PhysicsVolume, Volume);
	EXPECT_EQ(A->TouchingActors.Num(), 1);
	EXPECT_EQ(Volume->TouchingActors.FindItemIndex(A), 0);
	// A caller that wants single entries has to empty the lists before it calls again.
	A->SetVolumes();
	EXPECT_EQ(A->TouchingActors.Num(), 2) << "no test for an existing entry";

	// A non-colliding actor only takes the physics volume.
	AActor* B = SpawnAt(FZoneClasses::Get().Actor, InBox);
	B->TouchingActors.Empty();
	B->PhysicsVolume = Info->PhysicsVolume;
	TArray<AVolume*> List;
	List.AddItem(Volume);
	B->SetVolumes(List);
	EXPECT_EQ(B->PhysicsVolume, Volume);
	EXPECT_EQ(B->TouchingActors.Num(), 0);
}

TEST_F(FLevelZonesTest, DistanceFogLevelOfDetail)
{
	Zone->DistanceFogEnd = 3000;
	Zone->DistanceFogEndMin = 1000;
	Info->DistanceFogEnd = 5000;
	Info->DistanceFogEndMin = 0;
	// Stores the fog ends as the unscaled values that later updates start from.
	Info->InitDistanceFogLOD();
	EXPECT_EQ(Zone->UnscaledDistanceFogEnd, 3000);
	const UBOOL SavedClient = GIsClient, SavedEditor = GIsEditor, SavedZRC = GIsZRC;
	GIsClient = 1;
	GIsEditor = 0;
	GIsZRC = 0;
	struct FCase
	{
		BYTE NetMode;
		FLOAT Expected;
	};
	// With a factor of 0.5 the fog end lands halfway between the minimum 1000 and the unscaled
	// 3000, at 2000. Both server modes keep 3000.
	for (const FCase& Case : {FCase{NM_DedicatedServer, 3000}, FCase{NM_ListenServer, 3000}, FCase{NM_Standalone, 2000},
	                          FCase{NM_Client, 2000}})
	{
		// Put back before each case, so that a 2000 left by one mode cannot pass for the result of
		// the next.
		Zone->DistanceFogEnd = 3000;
		Info->NetMode = Case.NetMode;
		Info->UpdateDistanceFogLOD(0.5f);
		EXPECT_FLOAT_EQ(Zone->DistanceFogEnd, Case.Expected) << int(Case.NetMode);
		EXPECT_FLOAT_EQ(Info->DistanceFogEnd, 5000) << "no minimum: the unscaled end";
	}
	GIsZRC = 1;
	Zone->DistanceFogEnd = 3000;
	Info->UpdateDistanceFogLOD(0.5f);
	EXPECT_FLOAT_EQ(Zone->DistanceFogEnd, 3000) << "not in a commandlet";
	// These flags are global to the process and would reach the tests that follow.
	GIsClient = SavedClient;
	GIsEditor = SavedEditor;
	GIsZRC = SavedZRC;
	Info->NetMode = 0;
}
