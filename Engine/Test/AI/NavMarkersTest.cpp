// Navigation markers in the zoned box room (floor at Z -256): what each
// actor kind answers with and without a scout, the links to the markers,
// the vehicle factory's collision, and the ladder volume's two nodes with
// the centre and top they are placed from (also for climbing directions
// that are no direction).
#include "PathTestSupport.h"
#include "ZrMover.h"

#include <cmath>
#include <limits>

using namespace ZrNavTest;

namespace
{
// Builds ladder volumes and gathers the ladder nodes made for them, so the tests can check what
// AddMyMarker returns and leaves in the level. Its return value is a count: 0 for nothing, 1 for a
// single marker, 2 for a ladder volume's pair. The tests place actors in the shared Level, call
// AddMyMarker, then follow the actor's link or scan Level->Actors for the marker.
class NavMarkersTest : public FPathTest
{
protected:
	// A ladder volume against the west wall from the floor up to Top.
	ALadderVolume* LadderVolume(FLOAT Top)
	{
		ALadderVolume* V = Place<ALadderVolume>(ALadderVolume::StaticClass(), FVector(0, 0, 0),
		                                        WF_CollideActors | WF_ExtentChecks, 0.f, 0.f);
		V->bBlockActors = 0;
		// The volume stands at the origin, so these plane limits are also world coordinates. With
		// Top = FloorZ + 250 the box is centred at X -456, Z FloorZ + 125, the values the ladder
		// test expects.
		Block(BoxPlanes(-512.f, -400.f, 380.f, 512.f, FloorZ, Top), V);
		V->ClimbDirection = FVector(0, 0, 1);
		V->bAutoLadderMarkers = 1;
		return V;
	}
	// Returns the live nodes in actor list order, passing over empty slots and actors marked
	// deleted. The ladder test relies on that order: the foot node comes first, the top node
	// second.
	TArray<AAutoLadder*> AutoLadders()
	{
		TArray<AAutoLadder*> Out;
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (Level->Actors(i) && !Level->Actors(i)->bDeleteMe && Level->Actors(i)->IsA(AAutoLadder::StaticClass()))
				Out.AddItem(static_cast<AAutoLadder*>(Level->Actors(i)));
		return Out;
	}
};
} // namespace

TEST_F(NavMarkersTest, EachKindAnswersItsCount)
{
	AScout* Scout = MakeScout(FVector(0, 0, -100));
	APawn* NotScout = MakePawn(200, 200);
	APickup* Item = Place<APickup>(APickup::StaticClass(), FVector(-300, -300, FloorZ + 20.f), 0, 20.f, 20.f);
	AMover* Door = Place<AMover>(AMover::StaticClass(), FVector(300, -300, FloorZ + 40.f), WF_Solid, 30.f, 40.f);
	// Wanted from the start, so the mover's 0 in the table comes from the pawn not being a scout
	// and not from this flag.
	Door->bWantsDoorMarker = 1;
	Door->Tag = FName(TEXT("DoorTag"));
	AAIScript* Script = Place<AAIScript>(AAIScript::StaticClass(), FVector(-300, 300, FloorZ + 40.f), 0, 20.f, 40.f);
	ASVehicleFactory* Factory =
	    Place<ASVehicleFactory>(ASVehicleFactory::StaticClass(), FVector(300, 300, FloorZ + 40.f), WF_Solid, 40.f, 40.f);
	ALadderVolume* Ladder = LadderVolume(FloorZ + 250.f);
	APathNode* Node = FloorNode(0, -300);
	APlayerStart* Start = FloorNode<APlayerStart>(0, 300);
	AVehicle* Vehicle = Place<AVehicle>(AVehicle::StaticClass(), FVector(0, 100, FloorZ + 50.f), 0, 20.f, 20.f);

	struct FCase
	{
		const char* What;
		AActor* A;
		// The count expected for an ordinary pawn: 1 for the two actors that are navigation points
		// themselves, 0 for those that would need a separate marker placed.
		INT WithPawn;
	};
	const FCase Cases[] = {{"pickup", Item, 0},   {"mover", Door, 0},      {"AI script", Script, 0},
	                       {"factory", Factory, 0}, {"ladder", Ladder, 0}, {"path node", Node, 1},
	                       {"player start", Start, 1}, {"vehicle", Vehicle, 0}};
	Script->bNeedsMarker = 1;
	// Cleared before the loop, so the check after it proves that the calls set the flag.
	Info->bHasPathNodes = 0;
	for (const FCase& C : Cases)
		EXPECT_EQ(C.A->AddMyMarker(NotScout), C.WithPawn) << C.What;
	EXPECT_TRUE(Info->bHasPathNodes) << "a path node says the level has some";
	EXPECT_EQ(Item->MyMarker, nullptr);

	// With the scout: each places and links its marker.
	EXPECT_EQ(Item->AddMyMarker(Scout), 1);
	// Cast gives null for another class, so the assert below catches a marker of the wrong kind as
	// well as a missing one.
	AInventorySpot* Spot = Item->MyMarker ? Cast<AInventorySpot>(Item->MyMarker) : nullptr;
	ASSERT_NE(Spot, nullptr);
	EXPECT_EQ(Spot->MarkedItem, Item);
	EXPECT_NEAR(Spot->Location.X, Item->Location.X, 1.f);
	EXPECT_NEAR(Spot->Location.Y, Item->Location.Y, 1.f);
	Item->ClearMarker();
	EXPECT_EQ(Item->MyMarker, nullptr);

	EXPECT_EQ(Door->AddMyMarker(Scout), 1);
	AAutoDoor* DoorNode = Door->MoverMarker ? Cast<AAutoDoor>(Door->MoverMarker) : nullptr;
	ASSERT_NE(DoorNode, nullptr);
	EXPECT_EQ(DoorNode->MyDoor, Door);
	EXPECT_EQ(DoorNode->DoorTag, Door->Tag);
	// The same scout got 1 from this door above, so the 0 below is down to the flag alone.
	Door->bWantsDoorMarker = 0;
	Door->ClearMarker();
	EXPECT_EQ(Door->AddMyMarker(Scout), 0) << "no door node wanted";

	Script->bNeedsMarker = 0;
	EXPECT_EQ(Script->AddMyMarker(Scout), 0);
	Script->bNeedsMarker = 1;
	EXPECT_EQ(Script->AddMyMarker(Scout), 1);
	ASSERT_NE(Script->MyMarker, nullptr);
	EXPECT_EQ(Script->MyMarker->MarkedScript, Script);
	Script->ClearMarker();
	EXPECT_EQ(Script->MyMarker, nullptr);

	const UBOOL bBlocked = Factory->bBlockActors;
	// The marker is looked for among the actors appended from this index on, so the count must be
	// taken before AddMyMarker.
	const INT Before = Level->Actors.Num();
	EXPECT_EQ(Factory->AddMyMarker(Scout), 1);
	EXPECT_EQ(Factory->bBlockActors, bBlocked) << "the factory keeps its collision";
	ANavigationPoint* FactoryMarker = nullptr;
	// The class is compared exactly, because IsA would also accept subclasses of ANavigationPoint.
	for (INT i = Before; i < Level->Actors.Num(); i++)
		if (Level->Actors(i) && Level->Actors(i)->GetClass() == ANavigationPoint::StaticClass())
			FactoryMarker = static_cast<ANavigationPoint*>(Level->Actors(i));
	ASSERT_NE(FactoryMarker, nullptr);
	EXPECT_EQ(FactoryMarker->ExtraCost, 2000);
}

TEST_F(NavMarkersTest, WarpZoneMarkerStandsForItsZone)
{
	AScout* Scout = MakeScout(FVector(0, 0, -100));
	AWarpZoneInfo* Warp = Place<AWarpZoneInfo>(AWarpZoneInfo::StaticClass(), FVector(100, 100, FloorZ + 60.f), 0, 0.f, 0.f);
	EXPECT_EQ(Warp->AddMyMarker(Scout), 1);
	AWarpZoneMarker* Marker = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (Level->Actors(i) && Level->Actors(i)->IsA(AWarpZoneMarker::StaticClass()))
			Marker = static_cast<AWarpZoneMarker*>(Level->Actors(i));
	ASSERT_NE(Marker, nullptr);
	EXPECT_EQ(Marker->MarkedWarpZone, Warp);
	EXPECT_TRUE(Marker->IsIdentifiedAs(Warp->GetFName()));
	EXPECT_EQ(Scout->CollisionRadius, 48.f) << "the scout leaves with radius 48 after a zone it was not in";
}

TEST_F(NavMarkersTest, LadderVolumePlacesAFootAndATopNode)
{
	AScout* Scout = MakeScout(FVector(0, 0, -100));
	AAutoLadder* D = DefaultsOf<AAutoLadder>(AAutoLadder::StaticClass());
	const FLOAT SavedHeight = D->CollisionHeight;
	// Set on the class defaults before any node is spawned, since the foot node's height depends
	// on it: -256 + 40 = -216. The top node is expected at -256 + 250 - 5 = -11. The defaults are
	// shared by the whole class, hence the saved value.
	D->CollisionHeight = 40.f;
	ALadderVolume* V = LadderVolume(FloorZ + 250.f);
	// FindCenter answers in the volume's own space, so the result is transformed before it is
	// compared with world coordinates or passed to FindTop.
	const FVector Center = V->LocalToWorld().TransformFVector(V->FindCenter());
	EXPECT_NEAR(Center.X, -456.f, 1e-3f);
	EXPECT_NEAR(Center.Z, FloorZ + 125.f, 1e-3f);
	EXPECT_EQ(V->AddMyMarker(Scout), 2);
	TArray<AAutoLadder*> Nodes = AutoLadders();
	ASSERT_EQ(Nodes.Num(), 2);
	EXPECT_NEAR(Nodes(0)->Location.Z, FloorZ + 40.f, 0.5f) << "one AutoLadder half-height above the floor";
	EXPECT_NEAR(Nodes(1)->Location.Z, FloorZ + 250.f - 5.f, 0.5f) << "5 below the top";
	EXPECT_NEAR(Nodes(1)->Location.X, Center.X, 1e-3f);
	EXPECT_FALSE(appClassIsPlaceable(AAutoLadder::StaticClass()));
	EXPECT_TRUE(appClassIsPlaceable(ALadder::StaticClass()));

	// Directions that are no direction: no nodes, at once.
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	// A zero vector, one too short to give a direction, and one that is not a number.
	for (const FVector& Dir : {FVector(0, 0, 0), FVector(0, 0, 1e-6f), FVector(0, 0, NaN)})
	{
		V->ClimbDirection = Dir;
		EXPECT_EQ(V->AddMyMarker(Scout), 0);
		// Starts true, so the not-a-number case passes only if FindTop itself writes false.
		UBOOL bFound = 1;
		const FVector Top = V->FindTop(Center, &bFound);
		// A top that is not a place is never reported as found; a direction
		// that is not a number finds no top at all.
		EXPECT_TRUE(FiniteVector(Top) || !bFound);
		// Only a NaN differs from itself, so this picks out the third direction.
		if (Dir.Z != Dir.Z)
		{
			EXPECT_FALSE(bFound);
		}
	}
	// Still the two nodes from the first call: the refused directions neither added nor removed
	// any.
	EXPECT_EQ(AutoLadders().Num(), 2);
	D->CollisionHeight = SavedHeight;
}

TEST_F(NavMarkersTest, FindTopClimbsOutOfTheVolumeFirst)
{
	// A tall volume: its top 1200 above its centre.
	ALadderVolume* V = Place<ALadderVolume>(ALadderVolume::StaticClass(), FVector(0, 0, 0),
	                                        WF_CollideActors | WF_ExtentChecks, 0.f, 0.f);
	V->bBlockActors = 0;
	Block(BoxPlanes(-100.f, 100.f, -100.f, 100.f, -1200.f, 1200.f), V);
	V->ClimbDirection = FVector(0, 0, 1);
	// These two points confirm the brush before the searches: 1000 lies below the top face at
	// 1200, 1500 above it.
	EXPECT_TRUE(V->Encompasses(FVector(0, 0, 1000.f)));
	EXPECT_FALSE(V->Encompasses(FVector(0, 0, 1500.f)));
	UBOOL bFound = 0;
	// Starts inside the brush, 700 below its top face, and must still return that face.
	const FVector Top = V->FindTop(FVector(0, 0, 500.f), &bFound);
	EXPECT_TRUE(bFound);
	EXPECT_NEAR(Top.Z, 1200.f, 0.5f);
	// From outside above the volume straight away.
	EXPECT_NEAR(V->FindTop(FVector(0, 0, 2000.f), &bFound).Z, 1200.f, 0.5f);
	// Beside it the brush is never met.
	V->FindTop(FVector(500, 0, 2000.f), &bFound);
	// X 500 is 400 past the brush's side at 100, so a vertical search misses it. The test does not
	// reset bFound between searches, so FindTop has to write false on a miss.
	EXPECT_FALSE(bFound);
}
