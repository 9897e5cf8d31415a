// Defining paths per navigation point type in the zoned box room (floor at
// Z -256): the generic rule's limits (closeness, distance, one-way nodes),
// the designer's forced and proscribed paths, the jump destinations' table,
// the jump pad's launch, a lift exit's keyframe, a ladder's jump down, the
// ladder nodes joining their volume and clearing a node's network.
#include "PathTestSupport.h"
#include "ZrMover.h"

using namespace ZrNavTest;

namespace
{
// Checks the specs and warnings that path building leaves behind. SetUp makes one scout, and the
// tests place nodes, set their designer fields and then call addReachSpecs(Scout, 0) on one node
// at a time. They read the outcome from that node's PathList and from the messages gathered in
// Checks. A second argument of 1 limits the build to changed nodes. The scout is shared by the
// builds of a test, so two tests also check that its JumpZ is 340 again after a jump was worked
// out.
class PathDefineTest : public FPathTest
{
protected:
	AScout* Scout = nullptr;
	void SetUp() override
	{
		FPathTest::SetUp();
		Scout = MakeScout();
		ASSERT_NE(Scout, nullptr);
	}
	// Counts the specs instead of looking one up: GetReachSpecTo hands back a single spec, so a
	// duplicate to the same end would not show there. Null entries in the list are skipped.
	static INT CountTo(ANavigationPoint* From, ANavigationPoint* To)
	{
		INT N = 0;
		for (UReachSpec* S : From->PathList)
			N += S && S->End == To;
		return N;
	}
};
} // namespace

// A result of 0 lets a path be tested and anything else refuses it. The pairs sit on or just past
// a limit, so a change between "less" and "less or equal" shows up.
TEST_F(PathDefineTest, ProscribedPathToLimits)
{
	// Automatic paths reach 1200 units; the comparison is on squares.
	APathNode* N = FloorNode(-600, 0);
	APathNode* At = FloorNode(600, 0);
	// From N this is 1200.5 units, half a unit past the limit, while At is exactly 1200 away and
	// still allowed.
	APathNode* Past = FloorNode(600.5f, 0);
	EXPECT_EQ(N->ProscribedPathTo(At), 0);
	EXPECT_EQ(N->ProscribedPathTo(Past), 1);
	// A flying node has no limit; road nodes use their own between them.
	AFlyingPathNode* F = FloorNode<AFlyingPathNode>(-600, 100);
	EXPECT_EQ(F->ProscribedPathTo(Past), 0);
	ARoadPathNode* R1 = FloorNode<ARoadPathNode>(-600, 200);
	ARoadPathNode* R2 = FloorNode<ARoadPathNode>(1000, 200);
	// Equal to the distance between R1 and R2 (-600 to 1000), so the road limit includes its own
	// value too. Past is about 1217 units from R1: inside the road limit but over the plain 1200,
	// which shows which of the two applies.
	R1->MaxRoadDist = 1600.f;
	EXPECT_EQ(R1->ProscribedPathTo(R2), 0);
	EXPECT_EQ(R1->ProscribedPathTo(Past), 1) << "a plain node keeps the plain limit";

	// One way, facing +X: nothing behind or exactly beside.
	APathNode* O = FloorNode(0, -300);
	O->bOneWayPath = 1;
	O->Rotation = FRotator(0, 0, 0);
	APathNode* Ahead = FloorNode(200, -300);
	// Exactly at a right angle to the facing, so the dot product of facing and direction is 0;
	// that counts as not ahead.
	APathNode* Beside = FloorNode(0, -100);
	APathNode* Behind = FloorNode(-200, -300);
	EXPECT_EQ(O->ProscribedPathTo(Ahead), 0);
	EXPECT_EQ(O->ProscribedPathTo(Beside), 1);
	EXPECT_EQ(O->ProscribedPathTo(Behind), 1);

	// Named in ProscribedPaths: proscribed, also through what a marker
	// stands for.
	O->ProscribedPaths[2] = Ahead->GetFName();
	// Ahead gave 0 before its name was entered, so the 2 comes from the name alone. The refusals
	// by rule in this test give 1.
	EXPECT_EQ(O->ProscribedPathTo(Ahead), 2);
	// Ladder nodes of one volume get no tested path between them.
	ALadder* L1 = FloorNode<ALadder>(300, 300);
	ALadder* L2 = FloorNode<ALadder>(300, 400);
	ALadderVolume* V = Place<ALadderVolume>(ALadderVolume::StaticClass(), FVector(0, 0, 0), 0, 0.f, 0.f);
	// The nodes are 100 units apart, well within the distance limit, so the shared volume alone
	// makes the difference. Taking one of them out of it below brings the result back to 0.
	L1->MyLadder = L2->MyLadder = V;
	EXPECT_EQ(L1->ProscribedPathTo(L2), 1);
	L2->MyLadder = nullptr;
	EXPECT_EQ(L1->ProscribedPathTo(L2), 0);
}

TEST_F(PathDefineTest, CloseNodesAreWarnedAbout)
{
	struct FCase
	{
		FLOAT Apart;
		INT Warnings;
	};
	// The warning stops at 8 units: 7 is too close, 8 itself is not.
	const FCase Cases[] = {{7.f, 1}, {8.f, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Apart);
		Checks->Entries.clear();
		APathNode* A = FloorNode(-300, 0);
		APathNode* B = FloorNode(-300 + C.Apart, 0);
		A->addReachSpecs(Scout, 0);
		EXPECT_EQ(Checks->Count("May be too close to other navigation points", A), C.Warnings) << Checks->All();
		// Not placeable: no warning however close.
		AInventorySpot* Spot = FloorNode<AInventorySpot>(300, 0);
		// 6 and 7 units from the spot, distances at which two plain path nodes would be warned
		// about.
		APathNode* D = FloorNode(300 + C.Apart - 1.f, 0);
		Checks->Entries.clear();
		D->addReachSpecs(Scout, 0);
		EXPECT_EQ(Checks->Count("May be too close to other navigation points", D), 0);
		// The next case places its nodes at the same coordinates; leftovers would stand on top of
		// them and add warnings of their own.
		Level->DestroyActor(A);
		Level->DestroyActor(B);
		Level->DestroyActor(Spot);
		Level->DestroyActor(D);
	}
}

TEST_F(PathDefineTest, ForcedAndProscribedPaths)
{
	APathNode* N = FloorNode(-300, 0);
	APathNode* Both = FloorNode(-100, 0);
	APathNode* Large = FloorNode(100, 200);
	APathNode* Plain = FloorNode(300, -200);
	Large->bLargeForcedPaths = 1;
	// Both is named in the two lists at once, and the ban wins: it gets one proscribed spec and no
	// forced one.
	N->ProscribedPaths[0] = Both->GetFName();
	N->ForcedPaths[0] = Both->GetFName();
	N->ForcedPaths[1] = Large->GetFName();
	// Slot 2 stays empty on purpose: a gap must not end the reading of the list.
	N->ForcedPaths[3] = Plain->GetFName();
	// Without automatic paths the list holds just what the designer named, which makes the count
	// of 3 exact.
	N->bNoAutomaticPaths = 1;
	N->addReachSpecs(Scout, 0);
	ASSERT_EQ(N->PathList.Num(), 3);
	UReachSpec* ToBoth = N->GetReachSpecTo(Both);
	ASSERT_NE(ToBoth, nullptr);
	EXPECT_EQ(CountTo(N, Both), 1) << "only the proscribed spec";
	EXPECT_EQ(ToBoth->ReachFlags, REACH_Proscribed);
	EXPECT_EQ(ToBoth->Distance, 0);
	UReachSpec* ToLarge = N->GetReachSpecTo(Large);
	ASSERT_NE(ToLarge, nullptr);
	// The larger size comes from bLargeForcedPaths on the end node, not on N, where the path
	// starts. Plain lacks the flag and gets 72 by 100 below.
	EXPECT_EQ(ToLarge->CollisionRadius, 260);
	EXPECT_EQ(ToLarge->CollisionHeight, 120);
	EXPECT_EQ(ToLarge->ReachFlags, REACH_Forced);
	EXPECT_TRUE(ToLarge->bForced);
	EXPECT_EQ(ToLarge->Distance, appTrunc((Large->Location - N->Location).Size()));
	UReachSpec* ToPlain = N->GetReachSpecTo(Plain);
	ASSERT_NE(ToPlain, nullptr);
	EXPECT_EQ(ToPlain->CollisionRadius, 72);
	EXPECT_EQ(ToPlain->CollisionHeight, 100);
	// Sorted by distance, the proscribed spec (0) first.
	EXPECT_EQ(N->PathList(0), ToBoth);
	// By position the order is Both (0), Large (about 447 units away), then Plain (about 632),
	// although Large and Plain are both farther than Both really is.
	for (INT i = 1; i < N->PathList.Num(); i++)
		EXPECT_LE(N->PathList(i - 1)->Distance, N->PathList(i)->Distance);
	for (UReachSpec* S : N->PathList)
		EXPECT_EQ(S->GetOuter(), Level->GetOuter()) << "specs belong to the level's package";
}

TEST_F(PathDefineTest, GenericRuleTestsEveryOtherNodeAndSkipsUnchangedPairs)
{
	APathNode* A = FloorNode(-300, 0);
	APathNode* B = FloorNode(0, 0);
	APathNode* C = FloorNode(300, 0);
	APathNode* In = FloorNode(0, 300);
	// Refuses automatic paths that end here; In is otherwise as near to A as C is, or nearer.
	In->bNoAutoPathsIn = 1;
	A->addReachSpecs(Scout, 0);
	EXPECT_TRUE(A->bPathsChanged);
	EXPECT_NE(A->GetReachSpecTo(B), nullptr);
	EXPECT_NE(A->GetReachSpecTo(C), nullptr);
	EXPECT_EQ(A->GetReachSpecTo(In), nullptr);
	ASSERT_EQ(A->PathList(0)->End, B) << "the nearer first";
	EXPECT_EQ(A->PathList(0)->ReachFlags, REACH_Walk);
	// Only changed: two unchanged nodes keep their specs and get none.
	A->bPathsChanged = B->bPathsChanged = C->bPathsChanged = In->bPathsChanged = 0;
	// The full build above marked A as changed, so the flags of all four had to be reset first: a
	// pair is skipped when neither of its nodes has changed.
	const INT Before = A->PathList.Num();
	A->addReachSpecs(Scout, 1);
	EXPECT_EQ(A->PathList.Num(), Before);
	A->ClearPaths();
	EXPECT_EQ(A->PathList.Num(), 0);
	// Clearing also takes the node out of the chain of navigation points, not just its specs.
	EXPECT_EQ(A->NextNavigationPoint, nullptr);
}

TEST_F(PathDefineTest, JumpDestinationKeepsEightJumps)
{
	// Has room for eight jumps; nine nodes force a path to it, so the last one meets a full table.
	AJumpDest* J = FloorNode<AJumpDest>(0, 300);
	std::vector<APathNode*> From;
	for (INT i = 0; i < 9; i++)
	{
		APathNode* N = FloorNode(-400 + 100 * i, -300);
		N->ForcedPaths[0] = J->GetFName();
		N->bNoAutomaticPaths = 1;
		From.push_back(N);
	}
	// The order of these calls decides the slots: node i fills JumpPaths[i], which the loop below
	// relies on.
	for (APathNode* N : From)
		N->addReachSpecs(Scout, 0);
	EXPECT_EQ(J->NumJumpPaths, 8);
	EXPECT_EQ(Checks->Count("More than 8 paths to this JumpDest!", J), 1);
	for (INT i = 0; i < 8; i++)
	{
		EXPECT_EQ(J->JumpPaths[i], From[i]->PathList(0));
		EXPECT_TRUE(FiniteVector(J->JumpVelocity[i]));
		EXPECT_GT(J->JumpVelocity[i].Z, 0.f);
		EXPECT_EQ(J->JumpGravityZ[i], NormalGravity);
	}
	// The ninth is still a forced path, without a jump.
	ASSERT_EQ(From[8]->PathList.Num(), 1);
	EXPECT_EQ(From[8]->PathList(0)->ReachFlags, REACH_Forced);
	// Working out a jump may change the scout's JumpZ, and later builds use the same scout, so it
	// must be back at its starting value.
	EXPECT_EQ(Scout->JumpZ, 340.f);
	// A jump down lands at the falling speed of the drop.
	AJumpDest* Low = FloorNode<AJumpDest>(-300, 300);
	APathNode* High = FloorNode(-300, 100, FloorZ + 200.f);
	UReachSpec* Down = appNewReachSpec(Pkg);
	Down->Start = High;
	Down->End = Low;
	// Called directly on a spec made by hand, so the landing speed is checked without a build
	// around it.
	Low->SetupForcedPath(Scout, Down);
	const FLOAT Drop = High->Location.Z - Low->Location.Z;
	// Falling speed is gravity times the square root of 2 * drop / gravity. For a drop of 200 at
	// 950 that is 950 * 0.649, cut to 616. The minus sign cancels that of NormalGravity, which
	// points down.
	EXPECT_EQ(Down->MaxLandingVelocity, appTrunc(950.f * appSqrt(2.f * -Drop / NormalGravity)));
	J->ClearPaths();
	EXPECT_EQ(J->NumJumpPaths, 0);
}

TEST_F(PathDefineTest, JumpPadLaunchesTowardItsShortestPath)
{
	AJumpPad* Pad = FloorNode<AJumpPad>(-200, 0);
	APathNode* Target = FloorNode(200, 0);
	Pad->ForcedPaths[0] = Target->GetFName();
	Pad->bNoAutomaticPaths = 1;
	// A factor of 1 leaves the flight time as the bare formula.
	Pad->LaunchTimeFactor = 1.f;
	Pad->addReachSpecs(Scout, 0);
	EXPECT_EQ(Pad->LaunchTarget, Target);
	// Level: the time comes from the distance.
	const FLOAT T = 0.00125f * 400.f;
	// T is 0.5 seconds for 400 units, so the pad throws at 800 along X. The upward speed is half
	// of gravity times T, which brings the pawn back to its starting height just as the time runs
	// out.
	EXPECT_FLOAT_EQ(Pad->LaunchVelocity.X, 400.f / T);
	EXPECT_FLOAT_EQ(Pad->LaunchVelocity.Z, -NormalGravity * T / 2.f);
	EXPECT_EQ(Scout->JumpZ, 340.f);

	// No path: reported, the default launch.
	AJumpPad* Lone = FloorNode<AJumpPad>(0, 300);
	Lone->bNoAutomaticPaths = 1;
	Lone->addReachSpecs(Scout, 0);
	EXPECT_EQ(Checks->Count("No forced destination for this jumppad!", Lone), 1);
	EXPECT_EQ(Lone->LaunchVelocity, FVector(0, 0, 1020.f));

	// The flight time: from the height when there is one, from the distance
	// on level ground or without gravity, never zero or not a number.
	EXPECT_FLOAT_EQ(appJumpPadFlightTime(1.f, FVector(0, 0, 95.f), -950.f), 2.5f * appSqrt(0.1f));
	// Without gravity the height cannot give a time, so the full 3D length is used, about 411
	// units here and not the 400 along the ground.
	EXPECT_FLOAT_EQ(appJumpPadFlightTime(1.f, FVector(400, 0, 95.f), 0.f), 0.00125f * FVector(400, 0, 95).Size());
	EXPECT_EQ(appJumpPadFlightTime(1.f, FVector(0, 0, 0), -950.f), 1.f);
	EXPECT_EQ(appJumpPadFlightTime(1.f, FVector(0, 0, 0), 0.f), 1.f);
	const FLOAT NaN = std::nanf("");
	EXPECT_TRUE(std::isfinite(appJumpPadFlightTime(NaN, FVector(0, 0, 100.f), -950.f)));
	// Kept for the end, since the launches checked above count on NormalGravity.
	Volume->Gravity = FVector(0, 0, 0);
	Pad->addReachSpecs(Scout, 0);
	EXPECT_TRUE(FiniteVector(Pad->LaunchVelocity)) << "under zero gravity";
}

TEST_F(PathDefineTest, LiftExitKeyFrames)
{
	// The mover's centre is 10 above the floor and its half height is 10, so its top is at FloorZ
	// + 20; the lift centre stands 50 above that.
	AMover* Lift = Place<AMover>(AMover::StaticClass(), FVector(0, 0, FloorZ + 10.f), WF_Solid, 60.f, 10.f);
	Lift->Tag = FName(TEXT("Lift"));
	Lift->KeyCount = 2;
	Lift->KeyPosition[0] = FVector(0, 0, 0);
	Lift->KeyPosition[1] = FVector(0, 0, 300.f);
	Lift->InitialState = FName(TEXT("StandOpenTimed"));
	ALiftCenter* Centre = Node<ALiftCenter>(FVector(0, 0, FloorZ + 20.f + 50.f));
	Centre->CollisionRadius = 40.f;
	Centre->LiftTag = Lift->Tag;
	ALiftExit* Designer = FloorNode<ALiftExit>(200, 0);
	Designer->LiftTag = Lift->Tag;
	// Beyond the lift's two keys, so a search through them could not have come up with it.
	Designer->PreferredKeyFrame = 3;
	ALiftExit* Found = FloorNode<ALiftExit>(-200, 0);
	Found->LiftTag = Lift->Tag;
	// 255 stands for no preference and has the key searched for. The 9 set below is a stale value
	// that the search must replace.
	Found->PreferredKeyFrame = 255;
	Found->ExitKeyFrame = 9;
	Centre->addReachSpecs(Scout, 0);
	EXPECT_EQ(Centre->LiftMover, Lift);
	EXPECT_EQ(Designer->ExitKeyFrame, 3) << "the designer's keyframe stays";
	// At key 0 the lift's top is 20 above the floor the exit stands on, at key 1 it is 320 above.
	EXPECT_EQ(Found->ExitKeyFrame, 0) << "the key at the exit's height";
	EXPECT_EQ(Found->LiftMover, Lift);
	UReachSpec* Out = Centre->GetReachSpecTo(Designer);
	ASSERT_NE(Out, nullptr);
	EXPECT_EQ(Out->ReachFlags, REACH_Special);
	// A fixed cost, not a measured one: the exit is only some 200 units away.
	EXPECT_EQ(Out->Distance, 500);
	ASSERT_NE(Designer->GetReachSpecTo(Centre), nullptr);
	EXPECT_EQ(Checks->Count("No LiftExits for this LiftCenter"), 0);
	ALiftCenter* Lonely = Node<ALiftCenter>(FVector(300, 300, FloorZ + 50.f));
	Lonely->LiftTag = FName(TEXT("Nothing"));
	Lonely->addReachSpecs(Scout, 0);
	EXPECT_EQ(Checks->Count("No LiftExits for this LiftCenter", Lonely), 1);
	EXPECT_EQ(Checks->Count("No Lift found for this LiftCenter", Lonely), 1);
}

TEST_F(PathDefineTest, LadderNodesJoinTheirVolumeAndDropJumpsBelowTheirFoot)
{
	ALadderVolume* V = Place<ALadderVolume>(ALadderVolume::StaticClass(), FVector(0, 0, 0),
	                                        WF_CollideActors | WF_ExtentChecks, 0.f, 0.f);
	V->bBlockActors = 0;
	Block(BoxPlanes(-512.f, -400.f, 380.f, 512.f, FloorZ, FloorZ + 250.f), V);
	V->ClimbDirection = FVector(0, 0, 1);
	// Foot and Top lie inside the block given to the volume above (X -512 to -400, Y 380 to 512);
	// Outside does not.
	ALadder* Foot = FloorNode<ALadder>(-450, 450);
	ALadder* Top = FloorNode<ALadder>(-450, 450, FloorZ + 180.f);
	ALadder* Outside = FloorNode<ALadder>(0, 0);
	Foot->InitForPathFinding();
	Top->InitForPathFinding();
	Outside->InitForPathFinding();
	EXPECT_EQ(Foot->MyLadder, V);
	EXPECT_EQ(Top->MyLadder, V);
	// Each node goes in at the head of the list, so the one set up last comes first.
	EXPECT_EQ(V->LadderList, Top);
	EXPECT_EQ(Top->NextLadder, Foot);
	EXPECT_EQ(Checks->Count("Ladder is not in a LadderVolume", Outside), 1);

	// Jumps down from the top: to a point below its bottom pruned, to one at
	// its bottom kept.
	APathNode* Below = FloorNode(-300, 450);
	APathNode* Level2 = FloorNode(-300, 300, FloorZ + 180.f - 50.f);
	// Puts ready-made jump specs on the top node before its build, so the pruning has known
	// candidates.
	auto Jump = [&](ANavigationPoint* To)
	{
		UReachSpec* S = appNewReachSpec(Pkg);
		S->Start = Top;
		S->End = To;
		S->ReachFlags = REACH_Walk | REACH_Jump;
		S->Distance = 200;
		Top->PathList.AddItem(S);
		return S;
	};
	// The bottom of the top node: its Z less its height.
	Level2->Location.Z = Top->Location.Z - Top->CollisionHeight;
	UReachSpec* ToBelow = Jump(Below);
	UReachSpec* ToLevel = Jump(Level2);
	Top->bNoAutomaticPaths = 1;
	Top->addReachSpecs(Scout, 0);
	// Pruned specs stay in existence and are just marked. A jump to exactly the bottom's height is
	// kept, so the comparison is a strict "below".
	EXPECT_EQ(ToBelow->bPruned, 1);
	EXPECT_EQ(ToLevel->bPruned, 0);
	UReachSpec* Climb = Top->GetReachSpecTo(Foot);
	ASSERT_NE(Climb, nullptr);
	EXPECT_EQ(Climb->ReachFlags, REACH_Ladder);
	EXPECT_EQ(Climb->CollisionRadius, 72);
	EXPECT_EQ(Climb->Distance, appTrunc((Foot->Location - Top->Location).Size()));
	Top->ClearPaths();
	// Clearing one ladder node empties the volume's whole list, although Foot was still in it.
	EXPECT_EQ(V->LadderList, nullptr);
	EXPECT_EQ(Top->MyLadder, nullptr);
	EXPECT_EQ(Top->NextLadder, nullptr);
}

TEST_F(PathDefineTest, TeleportersLinkToTheirDestination)
{
	ATeleporter* From = FloorNode<ATeleporter>(-300, 0);
	ATeleporter* To = FloorNode<ATeleporter>(300, 0);
	To->Tag = FName(TEXT("Arrival"));
	// Written in another case than the tag, as the match must ignore case.
	From->Destination = TEXT("aRRIVAL");
	From->bNoAutomaticPaths = 1;
	From->addReachSpecs(Scout, 0);
	UReachSpec* S = From->GetReachSpecTo(To);
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->ReachFlags, REACH_Special);
	EXPECT_EQ(S->CollisionRadius, 120);
	// A fixed cost again: the two teleporters are 600 units apart.
	EXPECT_EQ(S->Distance, 100);
}

TEST_F(PathDefineTest, PlayerStartMustFitAWalker)
{
	APlayerStart* Good = FloorNode<APlayerStart>(-300, 0);
	Good->bNoAutomaticPaths = 1;
	Good->addReachSpecs(Scout, 0);
	EXPECT_EQ(Checks->Count("PlayerStart is not useable"), 0);
	// A start inside a block: nowhere to fit.
	Step(100.f, 400.f, -200.f, 200.f, FloorZ + 300.f);
	// In the middle of the block, which spans X 100 to 400 and rises 300 above the floor.
	APlayerStart* Buried = FloorNode<APlayerStart>(250, 0);
	Buried->bNoAutomaticPaths = 1;
	Buried->addReachSpecs(Scout, 0);
	EXPECT_EQ(Checks->Count("PlayerStart is not useable", Buried), 1);
	EXPECT_EQ(Checks->Count("Navigation point imbedded in level geometry", Buried), 0)
	    << "the room's zone holds it: " << Checks->All();
}
