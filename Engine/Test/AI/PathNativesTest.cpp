// The path-finding natives, called with their parameters assembled as
// script code.
#include "RouteTestSupport.h"

#include "ChildTests.h"

#include <functional>

using namespace ZrRouteTest;

namespace
{
typedef void (AController::*FControllerExec)(FFrame&, void*);

class PathNativesTest : public FRouteTest
{
protected:
	void SetUp() override
	{
		FRouteTest::SetUp();
		MakePawn(FVector(0, 0, StandZ));
	}
	// Calls Exec on the controller with the parameters Args writes.
	template <class T> T Call(FControllerExec Exec, const std::function<void(FScriptAssembler&)>& Args)
	{
		return CallNative<T>(static_cast<AController*>(Ctrl), Exec, Args);
	}
	// Whether a logged line starts with Prefix.
	UBOOL Logs(const std::string& Prefix) const
	{
		for (const std::string& L : Log->Lines)
			if (L.rfind(Prefix, 0) == 0)
				return 1;
		return 0;
	}
	// A small network: A (the anchor, where the pawn stands) - B - C - D.
	ANavigationPoint* Chain[4] = {};
	void MakeChain(UClass* LastClass = nullptr)
	{
		for (INT i = 0; i < 4; i++)
			Chain[i] = Node<ANavigationPoint>(FVector(FLOAT(i) * 100.f, 0, StandZ),
			                                  i == 3 && LastClass ? LastClass : APathNode::StaticClass());
		for (INT i = 0; i < 3; i++)
			Link(Chain[i], Chain[i + 1], 100);
		Pawn->Anchor = Chain[0];
		Pawn->Location = Chain[0]->Location;
	}
};
} // namespace

TEST_F(PathNativesTest, FindPathTowardNearestTakesTheExactClassOnly)
{
	MakeChain(AInventorySpot::StaticClass());
	// No point of the class (a subclass instance is no goal): none, no
	// search.
	Ctrl->RouteGoal = nullptr;
	AActor* R = Call<AActor*>(&AController::execFindPathTowardNearest,
	                          [](FScriptAssembler& A) { A.ObjectConst(ASmallNavigationPoint::StaticClass()).False(); });
	EXPECT_EQ(R, nullptr);
	EXPECT_EQ(Ctrl->RouteGoal, nullptr);
	R = Call<AActor*>(&AController::execFindPathTowardNearest,
	                  [](FScriptAssembler& A) { A.ObjectConst(AInventorySpot::StaticClass()).False(); });
	EXPECT_EQ(R, Chain[1]);
	EXPECT_EQ(Ctrl->RouteGoal, Chain[3]);
	// No class: the warning, none.
	Log->Clear();
	R = Call<AActor*>(&AController::execFindPathTowardNearest, [](FScriptAssembler& A) { A.NoObject().False(); });
	EXPECT_EQ(R, nullptr);
	EXPECT_TRUE(Logs("DevPath: Warning: No goal for FindPathTowardNearest by " + Narrow(Ctrl->GetName()) + " in "));
}

TEST_F(PathNativesTest, FindPathTowardAndToAPoint)
{
	MakeChain();
	AActor* R = Call<AActor*>(&AController::execFindPathToward,
	                          [this](FScriptAssembler& A) { A.ObjectConst(Chain[2]).False(); });
	EXPECT_EQ(R, Chain[1]);
	EXPECT_EQ(Ctrl->RouteGoal, Chain[2]);
	EXPECT_EQ(Ctrl->LastRouteSearchTime, Info->TimeSeconds);
	Log->Clear();
	R = Call<AActor*>(&AController::execFindPathToward, [](FScriptAssembler& A) { A.NoObject().False(); });
	EXPECT_EQ(R, nullptr);
	EXPECT_TRUE(Logs("DevPath: Warning: No goal for FindPathToward by " + Narrow(Ctrl->GetName()) + " in "));
	// Without a pawn: the FindPath warning.
	Ctrl->Pawn = nullptr;
	Log->Clear();
	R = Call<AActor*>(&AController::execFindPathToward,
	                  [this](FScriptAssembler& A) { A.ObjectConst(Chain[2]).False(); });
	EXPECT_EQ(R, nullptr);
	EXPECT_TRUE(Logs("DevPath: Warning: No pawn for FindPath by " + Narrow(Ctrl->GetName()) + " in "));
	Ctrl->Pawn = Pawn;
}

TEST_F(PathNativesTest, BestSuperPickupBeyondMaxDistIsNone)
{
	MakeChain(AInventorySpot::StaticClass());
	AInventorySpot* Spot = static_cast<AInventorySpot*>(Chain[3]);
	APickup* Item = Place<APickup>(APickup::StaticClass(), Spot->Location, 0);
	Spot->MarkedItem = Item;
	Spot->bSuperPickup = 1;
	// The native class has no SuperDesireability script: it answers 0, so
	// no spot qualifies and nothing is searched.
	Ctrl->RouteGoal = nullptr;
	AActor* R = Call<AActor*>(&AController::execFindBestSuperPickup, [](FScriptAssembler& A) { A.FloatConst(1e6f); });
	EXPECT_EQ(R, nullptr);
	EXPECT_EQ(Ctrl->RouteGoal, nullptr);
}

TEST_F(PathNativesTest, CachedPickupIsTakenWithoutASearch)
{
	MakeChain();
	APickup* Item = Place<APickup>(APickup::StaticClass(), Chain[0]->Location + FVector(30, 0, 0), 0);
	Chain[0]->InventoryCache = Item;
	Ctrl->RouteGoal = nullptr;
	// MinWeight is an out parameter: a property of nothing here, left as is.
	AActor* R = Call<AActor*>(&AController::execFindBestInventoryPath, [](FScriptAssembler& A) { A.FloatConst(0.3f); });
	EXPECT_EQ(R, Item);
	EXPECT_EQ(Ctrl->RouteGoal, nullptr);
	// A deleted cached pickup is dropped and the search runs.
	Item->bDeleteMe = 1;
	R = Call<AActor*>(&AController::execFindBestInventoryPath, [](FScriptAssembler& A) { A.FloatConst(0.f); });
	EXPECT_EQ(Chain[0]->InventoryCache, nullptr);
	Item->bDeleteMe = 0;
}

TEST_F(PathNativesTest, CanMakePathToNeedsPlainWalking)
{
	MakeChain();
	// The pawn moves along A -> B; C is B's neighbour straight ahead.
	ANavigationPoint* Side = Node(FVector(100, 300, StandZ));
	Spec(Chain[1], Side, 300);
	const INT Flags[] = {REACH_Walk, REACH_Walk | REACH_Jump, REACH_Walk | REACH_Ladder, REACH_Walk | REACH_Door,
	                     REACH_Walk | REACH_Special};
	for (const INT F : Flags)
	{
		Ctrl->CurrentPath = Chain[0]->GetReachSpecTo(Chain[1]);
		Ctrl->CurrentPath->ReachFlags = F;
		const UBOOL bOk = Call<UBOOL>(&AController::execCanMakePathTo,
		                               [this](FScriptAssembler& A) { A.ObjectConst(Chain[2]); });
		EXPECT_EQ(bOk, F == REACH_Walk) << F;
	}
	// The next spec needing more than walking, or a node off the line.
	Ctrl->CurrentPath->ReachFlags = REACH_Walk;
	Chain[1]->GetReachSpecTo(Chain[2])->ReachFlags = REACH_Walk | REACH_Jump;
	EXPECT_FALSE(Call<UBOOL>(&AController::execCanMakePathTo, [this](FScriptAssembler& A) { A.ObjectConst(Chain[2]); }));
	EXPECT_FALSE(Call<UBOOL>(&AController::execCanMakePathTo, [Side](FScriptAssembler& A) { A.ObjectConst(Side); }));
	EXPECT_FALSE(Call<UBOOL>(&AController::execCanMakePathTo, [](FScriptAssembler& A) { A.NoObject(); }));
}

TEST_F(PathNativesTest, LatentExecutionAndLadders)
{
	if (!Ctrl->GetStateFrame())
		Ctrl->InitExecution();
	Ctrl->GetStateFrame()->LatentAction = 503;
	EXPECT_TRUE(Call<UBOOL>(&AController::execInLatentExecution, [](FScriptAssembler& A) { A.IntConst(503); }));
	EXPECT_FALSE(Call<UBOOL>(&AController::execInLatentExecution, [](FScriptAssembler& A) { A.IntConst(501); }));

	// A ladder the pawn is not on yet: the move ends, the anchor stays.
	ALadder* Ladder = Place<ALadder>(ALadder::StaticClass(), FVector(300, 0, StandZ), WF_CollideActors, 20.f, 40.f);
	Ctrl->MoveTarget = Ladder;
	Pawn->Anchor = nullptr;
	Call<INT>(&AController::execEndClimbLadder, [](FScriptAssembler&) {});
	EXPECT_EQ(Ctrl->GetLatentAction(), 0);
	EXPECT_EQ(Pawn->Anchor, nullptr);
	// On the ladder: it becomes the anchor.
	Ctrl->GetStateFrame()->LatentAction = 503;
	Level->FarMoveActor(Pawn, Ladder->Location + FVector(10, 0, 0), 0, 1);
	Call<INT>(&AController::execEndClimbLadder, [](FScriptAssembler&) {});
	EXPECT_EQ(Ctrl->GetLatentAction(), 0);
	EXPECT_EQ(Pawn->Anchor, Ladder);
	// Not moving toward: nothing happens.
	Ctrl->GetStateFrame()->LatentAction = 501;
	Call<INT>(&AController::execEndClimbLadder, [](FScriptAssembler&) {});
	EXPECT_EQ(Ctrl->GetLatentAction(), 501);
}

TEST_F(PathNativesTest, BlockedByVehicle)
{
	APickup* Item = Place<APickup>(APickup::StaticClass(), FVector(200, 0, StandZ), WF_CollideActors);
	AVehicle* Car = Place<AVehicle>(AVehicle::StaticClass(), FVector(200, 0, StandZ), WF_CollideActors);
	Item->TouchingActors.AddItem(Car);
	EXPECT_FALSE(Item->BlockedByVehicle()); // no game
	AGameInfo* Game = static_cast<AGameInfo*>(Level->SpawnActor(AGameInfo::StaticClass()));
	Info->Game = Game;
	EXPECT_FALSE(Item->BlockedByVehicle());
	Game->bVehiclesBlockPickups = 1;
	EXPECT_TRUE(Item->BlockedByVehicle());
	Item->TouchingActors.Empty();
	Item->TouchingActors.AddItem(Pawn);
	EXPECT_FALSE(Item->BlockedByVehicle());
	Item->TouchingActors.Empty();
	Info->Game = nullptr;
}

// A list that loops (script may set NextNavigationPoint): every native that
// walks it returns, and the loop is warned about once. In a fresh process
// under a time limit, so that a walk that does not end fails the test
// instead of hanging the run.
namespace
{
class PathNativesLoopChild : public PathNativesTest
{
};
} // namespace

TEST(PathNativesLoop, EveryNativeReturnsOnALoopingList)
{
	EXPECT_EQ(ZrRunChildTest("PathNativesLoopChild.EveryNativeReturns", {}), ZrChildPassed);
}

TEST_F(PathNativesLoopChild, EveryNativeReturns)
{
	alarm(60);
	MakeChain(AInventorySpot::StaticClass());
	static_cast<AInventorySpot*>(Chain[3])->bSuperPickup = 1;
	Chain[3]->NextNavigationPoint = Chain[1];
	// A goal the network does not reach, so that searches go through it all.
	ANavigationPoint* Far = Node<ANavigationPoint>(FVector(400, 300, StandZ));
	Far->NextNavigationPoint = Chain[2];
	Chain[3]->NextNavigationPoint = Far;
	Call<AActor*>(&AController::execFindPathToward, [&](FScriptAssembler& A) { A.ObjectConst(Far).False(); });
	Call<AActor*>(&AController::execFindPathToward, [&](FScriptAssembler& A) { A.ObjectConst(Chain[3]).False(); });
	Call<AActor*>(&AController::execFindPathTowardNearest,
	              [](FScriptAssembler& A) { A.ObjectConst(AInventorySpot::StaticClass()).False(); });
	Call<AActor*>(&AController::execFindBestSuperPickup, [](FScriptAssembler& A) { A.FloatConst(1e6f); });
	Pawn->Anchor = nullptr;
	Call<AActor*>(&AController::execFindPathToward, [&](FScriptAssembler& A) { A.ObjectConst(Far).False(); });
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.find("navigation point list of") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
	ZrEndChild();
}
