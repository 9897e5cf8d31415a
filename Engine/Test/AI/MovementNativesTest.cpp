// The AI's movement natives that wrap pawn tests: reachability with its
// failure cache, jumps and falls, the pawn's arrival test, the ledge check
// of a latent MoveToward, and pickups joining the navigation network.
#include "AI/AITestSupport.h"

#include "ZrLevel.h"

using namespace ZrAITest;

namespace
{
class MovementNatives : public FAITest
{
protected:
	APawn* BotPawn = nullptr;
	AController* Bot = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		BotPawn = MakePawn(FVector(0, 0, StandZ));
		ASSERT_NE(BotPawn, nullptr);
		Walker(BotPawn);
		Bot = MakeController(BotPawn);
	}
	// Movement abilities of a walking pawn.
	static void Walker(APawn* P)
	{
		P->GroundSpeed = 440.f;
		P->AirSpeed = 440.f;
		P->AccelRate = 2048.f;
		P->JumpZ = 420.f;
		P->MaxFallSpeed = 1200.f;
		P->WalkingSpeedFraction = 0.5f;
		P->DesiredSpeedFraction = 1.f;
		P->MaxDesiredSpeedFraction = 1.f;
		P->bCanWalk = 1;
		P->Physics = PHYS_Walking;
		P->bIgnoreOutOfWorld = 1;
		P->AnchorFailedTime = -1.f;
	}
	// Calls the native Row on Obj; Args writes its parameters.
	template <class T> T Call(UObject* Obj, const TCHAR* Row, const std::function<void(FScriptAssembler&)>& Args)
	{
		T Result{};
		CallNative(this, Obj, Row, Args, &Result);
		return Result;
	}
	UBOOL Logs(const std::string& Part) const
	{
		for (const std::string& L : Log->Lines)
			if (L.find(Part) != std::string::npos)
				return 1;
		return 0;
	}
	ANavigationPoint* Node(const FVector& Where)
	{
		ANavigationPoint* N = Place<ANavigationPoint>(APathNode::StaticClass(), Where, 0, 20.f, 40.f);
		EXPECT_NE(N, nullptr);
		if (!N)
			return nullptr;
		N->NextNavigationPoint = Info->NavigationPointList;
		Info->NavigationPointList = N;
		return N;
	}
	APickup* Pickup(const FVector& Where, FLOAT Desire = 1.f)
	{
		APickup* K = Place<APickup>(APickup::StaticClass(), Where, WF_CollideActors, 10.f, 10.f);
		EXPECT_NE(K, nullptr);
		if (K)
			K->MaxDesireability = Desire;
		return K;
	}
};
} // namespace

TEST_F(MovementNatives, ReachTestsWithoutPawnOrGoalWarn)
{
	AController* Lone = MakeController(nullptr);
	ASSERT_NE(Lone, nullptr);
	Log->Clear();
	EXPECT_FALSE(Call<UBOOL>(Lone, TEXT("intAControllerexecactorReachable"),
	                         [&](FScriptAssembler& A) { A.ObjectConst(BotPawn); }));
	EXPECT_TRUE(Logs(std::string("Warning: No pawn or goal for ActorReachable by ") + Narrow(Lone->GetName()) + " in "));
	Log->Clear();
	EXPECT_FALSE(Call<UBOOL>(Bot, TEXT("intAControllerexecactorReachable"), [](FScriptAssembler& A) { A.NoObject(); }));
	EXPECT_TRUE(Logs("Warning: No pawn or goal for ActorReachable by "));
	Log->Clear();
	EXPECT_FALSE(Call<UBOOL>(Lone, TEXT("intAControllerexecpointReachable"),
	                         [](FScriptAssembler& A) { A.VectorConst(0.f, 0.f, StandZ); }));
	EXPECT_TRUE(Logs("Warning: No pawn for pointReachable by "));
	// The other pawn natives answer nothing without a pawn.
	EXPECT_FALSE(Call<UBOOL>(Lone, TEXT("intAControllerexecPickWallAdjust"),
	                         [](FScriptAssembler& A) { A.VectorConst(1.f, 0.f, 0.f); }));
	const FVector Jump = Call<FVector>(Lone, TEXT("intAControllerexecEAdjustJump"),
	                                   [](FScriptAssembler& A) { A.FloatConst(10.f).FloatConst(300.f); });
	EXPECT_EQ(Jump, FVector(0, 0, 0));
}

TEST_F(MovementNatives, AFailedReachIsRememberedForOneSpotAndTime)
{
	AActor* Near = PlaceActor(FVector(5.f, 0.f, StandZ), 0, 10.f, 10.f);
	AActor* Far = PlaceActor(FVector(100000.f, 0.f, StandZ), 0, 10.f, 10.f);
	ASSERT_TRUE(Near && Far);
	auto Reach = [&](AActor* Goal)
	{ return Call<UBOOL>(Bot, TEXT("intAControllerexecactorReachable"), [&](FScriptAssembler& A) { A.ObjectConst(Goal); }); };
	EXPECT_TRUE(Reach(Near));
	EXPECT_EQ(Bot->LastReachFailTarget, nullptr);
	EXPECT_FALSE(Reach(Far));
	EXPECT_EQ(Bot->LastReachFailTarget, Far);
	EXPECT_EQ(Bot->LastReachFailTime, Info->TimeSeconds);
	EXPECT_EQ(FVector(Bot->LastReachFailLocation), FVector(BotPawn->Location));

	// A cached failure answers without a test: shown with a goal the test
	// would reach.
	Bot->LastReachFailTarget = Near;
	EXPECT_FALSE(Reach(Near));
	// Another level time, or any move, tests again.
	SetTime(Info->TimeSeconds + 0.05f);
	EXPECT_TRUE(Reach(Near));
	Bot->LastReachFailTime = Info->TimeSeconds;
	BotPawn->Location.X += 0.01f;
	EXPECT_TRUE(Reach(Near));
}

TEST_F(MovementNatives, JumpFallAndArrivalWrapThePawn)
{
	Bot->Destination = FVector(300.f, 0.f, StandZ);
	const FVector Jump = Call<FVector>(Bot, TEXT("intAControllerexecEAdjustJump"),
	                                   [](FScriptAssembler& A) { A.FloatConst(100.f).FloatConst(300.f); });
	EXPECT_EQ(Jump, BotPawn->SuggestJumpVelocity(FVector(300.f, 0.f, StandZ), 300.f, 100.f));
	// Both parameters left out: zero.
	const FVector Plain =
	    Call<FVector>(Bot, TEXT("intAControllerexecEAdjustJump"), [](FScriptAssembler& A) { A.Nothing().Nothing(); });
	EXPECT_EQ(Plain, BotPawn->SuggestJumpVelocity(FVector(300.f, 0.f, StandZ), 0.f, 0.f));

	const FVector Dest(400.f, 0.f, StandZ - 30.f);
	const FVector Start(0.f, 0.f, StandZ);
	const FVector Fall = Call<FVector>(BotPawn, TEXT("intAActorexecSuggestFallVelocity"),
	                                   [&](FScriptAssembler& A)
	                                   {
		                                   A.VectorConst(Dest.X, Dest.Y, Dest.Z).VectorConst(Start.X, Start.Y, Start.Z);
		                                   A.FloatConst(200.f).FloatConst(350.f);
	                                   });
	EXPECT_EQ(Fall, BotPawn->SuggestFallVelocity(Dest, Start, 350.f, 0.f, 200.f, 350.f));

	AActor* Near = PlaceActor(FVector(5.f, 0.f, StandZ), 0, 10.f, 10.f);
	AActor* Far = PlaceActor(FVector(300.f, 0.f, StandZ), 0, 10.f, 10.f);
	auto Reached = [&](AActor* Goal)
	{
		return Call<UBOOL>(BotPawn, TEXT("intAPawnexecReachedDestination"),
		                   [&](FScriptAssembler& A)
		                   {
			                   if (Goal)
				                   A.ObjectConst(Goal);
			                   else
				                   A.NoObject();
		                   });
	};
	EXPECT_TRUE(Reached(Near));
	EXPECT_FALSE(Reached(Far));
	EXPECT_FALSE(Reached(nullptr));
}

TEST_F(MovementNatives, LedgeCheckDuringMoveToward)
{
	ANavigationPoint* A = Node(FVector(-200.f, 0.f, StandZ));
	ANavigationPoint* B = Node(FVector(200.f, 0.f, StandZ));
	ASSERT_TRUE(A && B);
	UReachSpec* Spec = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Pkg);
	Spec->Start = A;
	Spec->End = B;
	BotPawn->bCanJump = 1;
	BotPawn->bCanFly = 0;
	Bot->MoveTarget = B;
	Bot->CurrentPath = Spec;
	Bot->CurrentPathDir = FVector(1.f, 0.f, 0.f);
	// Not in MoveToward's latent wait: the plain rule.
	EXPECT_TRUE(Bot->WantsLedgeCheck());
	if (!Bot->GetStateFrame())
		Bot->InitExecution();
	FStateFrame* SF = Bot->GetStateFrame();
	ASSERT_NE(SF, nullptr);
	SF->LatentAction = 503;
	// On the path line (squared offset below half the radius): no check.
	BotPawn->Location = FVector(0.f, 3.f, StandZ);
	EXPECT_FALSE(Bot->WantsLedgeCheck());
	// Off the line: the fall toward the target decides (a launch that
	// needs less than a jump's speed upward: no check).
	BotPawn->Location = FVector(0.f, 50.f, StandZ);
	for (FLOAT Height : {0.f, 400.f})
	{
		B->Location = FVector(200.f, 50.f, StandZ + Height);
		const FVector Fall = BotPawn->SuggestFallVelocity(B->Location, BotPawn->Location, BotPawn->GroundSpeed, 0.f,
		                                                  2.f * BotPawn->JumpZ, BotPawn->GroundSpeed);
		EXPECT_EQ(Bot->WantsLedgeCheck(), Fall.Z < BotPawn->JumpZ ? 0 : 1) << Height;
	}
	// Under gravity a target far above needs more than a jump.
	if (APhysicsVolume* Volume = BotPawn->PhysicsVolume)
	{
		const FLOAT SavedG = Volume->Gravity.Z;
		Volume->Gravity.Z = -950.f;
		EXPECT_TRUE(Bot->WantsLedgeCheck());
		Volume->Gravity.Z = SavedG;
	}
	// A falling target is not jumped to; a flyer never checks.
	B->Location = FVector(200.f, 50.f, StandZ + 400.f);
	B->Physics = PHYS_Falling;
	EXPECT_TRUE(Bot->WantsLedgeCheck());
	BotPawn->bCanFly = 1;
	EXPECT_FALSE(Bot->WantsLedgeCheck());
	B->Physics = PHYS_None;
	SF->LatentAction = 0;
}

TEST_F(MovementNatives, PickupsFindTheirRuntimeMarker)
{
	APickup* K = Pickup(FVector(0.f, 0.f, StandZ + 50.f));
	ASSERT_NE(K, nullptr);
	// Nobody to search with: unmarked, and an old marker lets go.
	ANavigationPoint* Old = Node(FVector(300.f, 300.f, StandZ));
	K->RuntimeMarker = Old;
	Old->InventoryCache = K;
	auto Add = [&](APickup* P) { Call<INT>(P, TEXT("intAPickupexecAddToNavigation"), [](FScriptAssembler&) {}); };
	Add(K);
	EXPECT_EQ(K->RuntimeMarker, nullptr);
	EXPECT_EQ(Old->InventoryCache, nullptr);

	// A flying player searches (straight-line reach).
	Bot->bIsPlayer = 1;
	BotPawn->bCanFly = 1;
	BotPawn->Physics = PHYS_Flying;
	BotPawn->Location = FVector(-300.f, -300.f, StandZ + 100.f);
	// The nearest point lies 99 below the pickup: never its marker; the one
	// 120 above it may be.
	ANavigationPoint* Below = Node(FVector(0.f, 0.f, StandZ + 50.f - 99.f));
	ANavigationPoint* Above = Node(FVector(0.f, 0.f, StandZ + 50.f + 120.f));
	ASSERT_TRUE(Below && Above);
	Add(K);
	EXPECT_EQ(K->RuntimeMarker, Above);
	EXPECT_EQ(Above->InventoryCache, K);
	EXPECT_NEAR(Above->InventoryDist, 120.f, 0.01f);
	EXPECT_EQ(Below->InventoryCache, nullptr);

	// A more desirable pickup keeps its point.
	APickup* Better = Pickup(FVector(40.f, 0.f, StandZ + 50.f), 5.f);
	ASSERT_NE(Better, nullptr);
	Add(Better);
	EXPECT_NE(Better->RuntimeMarker, nullptr);
	EXPECT_EQ(Above->InventoryCache, Better);
	Add(K);
	EXPECT_NE(K->RuntimeMarker, Above);
	EXPECT_EQ(Above->InventoryCache, Better);

	// Leaving clears the point's cache only while it points back.
	Call<INT>(Better, TEXT("intAPickupexecRemoveFromNavigation"), [](FScriptAssembler&) {});
	EXPECT_EQ(Above->InventoryCache, nullptr);
	EXPECT_EQ(Better->RuntimeMarker, Above);
}
