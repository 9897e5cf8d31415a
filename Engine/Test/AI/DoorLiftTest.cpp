// Doors and lifts in the navigation network: a door's mover chain as its
// level geometry, the path builder's door passes (PrePath and PostPath
// around a measured move, the mover chain gathered by tag and group, the
// door flag on every spec through it), the editor's base finding of door
// nodes and lift centres, and reachability through a closed and an opened
// door.
#include "NavTestSupport.h"
#include "ZrMover.h"

using namespace ZrNavTest;

namespace
{
class DoorLiftTest : public FNavTest
{
protected:
	// A cylinder mover standing on the floor at (X, Y).
	AMover* CylinderMover(FLOAT X, FLOAT Y, FLOAT Radius, FLOAT Height, FName Tag = NAME_None)
	{
		AMover* M = Place<AMover>(AMover::StaticClass(), FVector(X, Y, FloorZ + Height), WF_Solid, Radius, Height);
		if (M)
		{
			M->Spawned();
			M->Tag = Tag;
		}
		return M;
	}
	// Links Movers into Door's chain, the first as its head.
	static void Chain(ADoor* Door, std::initializer_list<AMover*> Movers)
	{
		AMover* Prev = nullptr;
		for (AMover* M : Movers)
		{
			if (Prev)
				Prev->NextDoorMover = M;
			else
				Door->MyDoor = M;
			M->DoorLeader = Door->MyDoor;
			M->NextDoorMover = nullptr;
			Prev = M;
		}
	}
};
} // namespace

TEST_F(DoorLiftTest, DoorGeometryIsItsWholeMoverChain)
{
	ADoor* Door = Node<ADoor>(FVector(0, 0, FloorZ + 80.f));
	AMover* First = CylinderMover(-100, 0, 20, 40);
	AMover* Second = CylinderMover(100, 0, 20, 40);
	AMover* Other = CylinderMover(300, 0, 20, 40);
	AActor* Plain = PlaceActor(FVector(-300, 0, FloorZ + 40), WF_Solid);
	Chain(Door, {First, Second});
	EXPECT_EQ(Door->AssociatedLevelGeometry(), static_cast<AActor*>(First));
	EXPECT_TRUE(Door->HasAssociatedLevelGeometry(First));
	EXPECT_TRUE(Door->HasAssociatedLevelGeometry(Second)) << "the chain's later movers belong too";
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(Other));
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(Plain));
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(nullptr));
	EXPECT_TRUE(Door->IsIdentifiedAs(First->GetFName()));

	// A chain that loops back, or one that runs through a mover outside it,
	// ends.
	Second->NextDoorMover = First;
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(Other));
	Second->NextDoorMover = Second;
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(Other));
	EXPECT_TRUE(Door->HasAssociatedLevelGeometry(Second));

	// Map data that puts a plain actor where the mover belongs: no mover.
	Door->MyDoor = reinterpret_cast<AMover*>(Plain);
	EXPECT_EQ(Door->AssociatedLevelGeometry(), nullptr);
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(Plain));
	Door->MyDoor = nullptr;
	EXPECT_EQ(Door->AssociatedLevelGeometry(), nullptr);
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(First));
}

TEST_F(DoorLiftTest, PrePathOpensTheDoorForTheScoutAndPostPathClosesIt)
{
	ADoor* Door = Node<ADoor>(FVector(0, 0, FloorZ + 80.f));
	AMover* Leaf = CylinderMover(-100, 0, 20, 40);
	AMover* Passive = CylinderMover(100, 0, 20, 40);
	Passive->SetCollision(1, 0);
	Chain(Door, {Leaf, Passive});
	Door->PrePath();
	EXPECT_FALSE(Leaf->bCollideActors);
	EXPECT_TRUE(Leaf->bBlockActors);
	EXPECT_TRUE(Passive->bCollideActors) << "a mover that blocks nothing keeps its collision";
	EXPECT_TRUE(Door->bTempNoCollide);
	Door->PostPath();
	EXPECT_TRUE(Leaf->bCollideActors);
	EXPECT_TRUE(Passive->bCollideActors);
	EXPECT_TRUE(Door->bTempNoCollide) << "the flag stays";

	// A door whose movers block nothing leaves the flag clear and PostPath
	// alone.
	ADoor* Open = Node<ADoor>(FVector(0, 200, FloorZ + 80.f));
	Chain(Open, {Passive});
	Open->PrePath();
	EXPECT_FALSE(Open->bTempNoCollide);
	Passive->SetCollision(0, 0);
	Open->PostPath();
	EXPECT_FALSE(Passive->bCollideActors);
}

TEST_F(DoorLiftTest, InitForPathFindingGathersTheMoversByTagAndGroup)
{
	ADoor* Door = Node<ADoor>(FVector(0, 0, FloorZ + 80.f));
	Door->DoorTag = FName(TEXT("Gate"));
	AMover* A = CylinderMover(-200, 0, 20, 40, FName(TEXT("Gate")));
	AMover* B = CylinderMover(-100, 0, 20, 40, FName(TEXT("Other")));
	AMover* C = CylinderMover(100, 0, 20, 40, FName(TEXT("Gate")));
	AMover* D = CylinderMover(200, 0, 20, 40, FName(TEXT("Far")));
	A->DoorGroup = FName(TEXT("Pair"));
	B->DoorGroup = FName(TEXT("Pair"));
	D->DoorGroup = FName(TEXT("Else"));
	Door->InitForPathFinding();
	ASSERT_EQ(Door->MyDoor, A);
	EXPECT_EQ(A->DoorLeader, A);
	// Each later mover goes right after the first.
	EXPECT_EQ(A->NextDoorMover, C);
	EXPECT_EQ(C->NextDoorMover, B);
	EXPECT_EQ(B->NextDoorMover, nullptr);
	EXPECT_EQ(B->DoorLeader, A);
	EXPECT_EQ(C->DoorLeader, A);
	for (AMover* M : {A, B, C})
		EXPECT_EQ(M->MoverMarker, Door);
	EXPECT_EQ(D->MoverMarker, nullptr);
	EXPECT_TRUE(Door->HasAssociatedLevelGeometry(B));
	EXPECT_FALSE(Door->HasAssociatedLevelGeometry(D));

	// No tag: nothing happens; a tag no mover has leaves no door.
	ADoor* Untagged = Node<ADoor>(FVector(0, 200, FloorZ + 80.f));
	Untagged->MyDoor = D;
	Untagged->InitForPathFinding();
	EXPECT_EQ(Untagged->MyDoor, D);
	Untagged->DoorTag = FName(TEXT("Nowhere"));
	Untagged->InitForPathFinding();
	EXPECT_EQ(Untagged->MyDoor, nullptr);
}

TEST_F(DoorLiftTest, PostaddReachSpecsMarksEveryPathThroughTheDoor)
{
	APathNode* West = Node(FVector(-300, 0, FloorZ + 80.f));
	ADoor* Door = Node<ADoor>(FVector(0, 0, FloorZ + 80.f));
	APathNode* East = Node(FVector(300, 0, FloorZ + 80.f));
	APathNode* North = Node(FVector(0, 300, FloorZ + 80.f));
	Info->NavigationPointList = West;
	West->NextNavigationPoint = Door;
	Door->NextNavigationPoint = East;
	East->NextNavigationPoint = North;
	UReachSpec* In = Spec(West, Door);
	UReachSpec* Out = Spec(Door, East);
	UReachSpec* Back = Spec(East, Door, REACH_Walk | REACH_Jump);
	UReachSpec* Around = Spec(West, North);
	Door->PostaddReachSpecs(nullptr);
	EXPECT_EQ(In->ReachFlags, REACH_Walk | REACH_Door);
	EXPECT_EQ(Out->ReachFlags, REACH_Walk | REACH_Door);
	EXPECT_EQ(Back->ReachFlags, REACH_Walk | REACH_Jump | REACH_Door);
	EXPECT_EQ(Around->ReachFlags, REACH_Walk);
	// A list that loops is walked once.
	North->NextNavigationPoint = West;
	Door->PostaddReachSpecs(nullptr);
	EXPECT_EQ(In->ReachFlags, REACH_Walk | REACH_Door);
	North->NextNavigationPoint = nullptr;
}

TEST_F(DoorLiftTest, DoorNodeIsNotBasedOnItsOwnMover)
{
	// A platform mover under a door node and under a plain node; as world
	// geometry, so that the base trace takes them.
	AMover* Platform = CylinderMover(0, 0, 60, 10);
	AMover* OtherPlatform = CylinderMover(200, 0, 60, 10);
	Platform->bWorldGeometry = OtherPlatform->bWorldGeometry = 1;
	ADoor* Door = Node<ADoor>(FVector(0, 0, FloorZ + 20.f + 80.f));
	APathNode* Plain = Node(FVector(200, 0, FloorZ + 20.f + 80.f));
	Chain(Door, {Platform});
	GIsEditor = 1;
	Door->FindBase();
	Plain->FindBase();
	GIsEditor = 0;
	EXPECT_EQ(Plain->Base, OtherPlatform) << (Plain->Base ? Narrow(Plain->Base->GetClass()->GetName()) : "none") << " "
	                                      << Plain->Location.Z << " " << OtherPlatform->Location.Z << " "
	                                      << OtherPlatform->bCollideActors;
	ASSERT_NE(Door->Base, nullptr);
	EXPECT_NE(Door->Base, Platform);
	EXPECT_LT(Door->Location.Z, Plain->Location.Z - 15.f) << "settled onto the floor through its mover";
	EXPECT_TRUE(Platform->bCollideActors) << "the mover's collision is back";
	// In the game nothing happens.
	Door->SetBase(nullptr, FVector(0, 0, 1), 0);
	Door->FindBase();
	EXPECT_EQ(Door->Base, nullptr);
}

TEST_F(DoorLiftTest, LiftCentreRidesTheMoverOfItsTag)
{
	AMover* Lift = CylinderMover(0, 0, 60, 10, FName(TEXT("Lift")));
	ALiftCenter* Centre = Node<ALiftCenter>(FVector(0, 0, FloorZ + 20.f + 80.f));
	Centre->LiftTag = FName(TEXT("Lift"));
	// In the game nothing happens.
	Centre->FindBase();
	EXPECT_EQ(Centre->LiftMover, nullptr);
	EXPECT_EQ(Centre->Base, nullptr);
	GIsEditor = 1;
	Centre->FindBase();
	EXPECT_EQ(Centre->LiftMover, Lift);
	EXPECT_EQ(Lift->MoverMarker, Centre);
	EXPECT_EQ(Centre->Base, Lift);
	EXPECT_EQ(Centre->CenterOffset, Centre->Location - Lift->Location);
	EXPECT_EQ(Centre->Location.Z, FloorZ + 100.f) << "no floor is looked for";

	// A second mover of the tag: reported, the first stays the lift.
	AMover* Second = CylinderMover(300, 0, 60, 10, FName(TEXT("Lift")));
	Centre->FindBase();
	EXPECT_EQ(Centre->LiftMover, Lift);
	EXPECT_EQ(Second->MoverMarker, nullptr);
	// No tag: nothing.
	ALiftCenter* Untagged = Node<ALiftCenter>(FVector(-300, 0, FloorZ + 100.f));
	Untagged->FindBase();
	EXPECT_EQ(Untagged->LiftMover, nullptr);
	GIsEditor = 0;
}

TEST_F(DoorLiftTest, ClosedDoorBlocksTheWalkAndPrePathOpensIt)
{
	APawn* P = MakePawn(-250, 0);
	ADoor* Door = Node<ADoor>(FVector(0, 150, FloorZ + 80.f));
	// A door leaf standing in the way (the walk of a pawn that can neither
	// jump nor fly ends at the first obstacle).
	AMover* Leaf = CylinderMover(0, 0, 60, 150);
	ASSERT_NE(Leaf, nullptr);
	Chain(Door, {Leaf});
	APathNode* Beyond = Node(FVector(250, 0, FloorZ + 80.f));
	const FVector Start = P->Location;
	EXPECT_EQ(P->actorReachable(Beyond, 1, 1), 0) << "the closed door";
	EXPECT_EQ(P->Location, Start);
	Door->PrePath();
	const INT Open = P->actorReachable(Beyond, 1, 1);
	EXPECT_NE(Open, 0) << "the door's mover no longer blocks";
	EXPECT_EQ(Open & REACH_Walk, REACH_Walk);
	EXPECT_EQ(P->Location, Start);
	Door->PostPath();
	EXPECT_EQ(P->actorReachable(Beyond, 1, 1), 0) << "closed again";
}
