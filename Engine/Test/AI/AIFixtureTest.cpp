// The generated map AIFixture in a fresh process (loading Engine.q binds the
// script sides for the rest of the process): the network the path builder
// made of the designer's nodes as the game loads it (the designer's edges
// built, directly or through builder nodes), every walking spec walked by a
// pawn of the smallest path size from the spec's start, and the map's own
// bot walking its route to the goal through the level's ticks.
#include "NavTestSupport.h"
#include "RouteTestSupport.h"
#include "ZrNavigation.h"

#include "ChildTests.h"

#include <algorithm>
#include <functional>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZrNavTest;

namespace
{
std::string SystemDir()
{
	std::string Dir(ZR_GAME_DIR);
	Dir += "/System";
	return Dir;
}

// The game's packages loaded with AIFixture on top.
struct FFixtureLoad : FGameFolderLoad
{
	// Core, Engine and the map; the map's level or null.
	ULevel* LoadMap()
	{
		if (!Start() || !UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning) ||
		    !UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning))
			return nullptr;
		const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/AIFixture.krv");
		struct FLoadLines : public FOutputDevice
		{
			std::string Text;
			void Serialize(const TCHAR* V, EName) override { Text += Narrow(V) + "\n"; }
		} Lines;
		FOutputDevice* SavedLog = GLog;
		const UBOOL SavedSys = GSysCreated;
		GLog = &Lines;
		GSysCreated = 1;
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, 0);
		GLog = SavedLog;
		GSysCreated = SavedSys;
		if (!Pkg)
			ADD_FAILURE() << Lines.Text;
		return Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
	}
};

// The first actor of the level whose class has the script name Name.
AActor* FindFixtureActor(ULevel* Level, const TCHAR* Name)
{
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			if (appStrcmp(A->GetClass()->GetName(), Name) == 0)
				return A;
	return nullptr;
}

// The script lines logged while it lives.
using FFixtureScriptLog = FScriptLogLines;

// The level's navigation points in list order (at most Limit).
std::vector<ANavigationPoint*> FixtureNodes(ALevelInfo* Info, INT Limit = 1000)
{
	std::vector<ANavigationPoint*> Out;
	for (ANavigationPoint* N = Info->NavigationPointList; N && INT(Out.size()) < Limit; N = N->NextNavigationPoint)
		Out.push_back(N);
	return Out;
}

// The spec of N toward Dir: the one whose end lies most nearly that way.
UReachSpec* SpecToward(ANavigationPoint* N, const FVector& Dir)
{
	UReachSpec* Best = nullptr;
	FLOAT BestDot = -2.f;
	for (UReachSpec* S : N->PathList)
		if (S && S->End)
		{
			const FLOAT Dot = (S->End->Location - N->Location).SafeNormal() | Dir.SafeNormal();
			if (Dot > BestDot)
			{
				BestDot = Dot;
				Best = S;
			}
		}
	return Best;
}

// The designer's edge from From to To as the builder made it: a spec with
// exactly Flags, or a chain of specs through builder-made nodes only, none
// needing a flag outside Flags, that together carry Flags' jump, swim and
// ladder bits. Empty when there is one, else what was found.
std::string BuiltEdge(ANavigationPoint* From, ANavigationPoint* To, INT Flags)
{
	if (UReachSpec* S = From->GetReachSpecTo(To))
		return S->ReachFlags == Flags ? std::string()
		                              : "the spec has flags " + std::to_string(S->ReachFlags);
	struct FStep
	{
		ANavigationPoint* Node;
		INT Carried;
		INT Depth;
	};
	const INT Special = Flags & ~REACH_Walk;
	std::vector<FStep> Open = {{From, 0, 0}};
	std::vector<ANavigationPoint*> Seen = {From};
	for (size_t i = 0; i < Open.size(); i++)
	{
		const FStep Step = Open[i];
		for (UReachSpec* S : Step.Node->PathList)
		{
			if (!S || !S->End || (S->ReachFlags & ~Flags) || (S->ReachFlags & REACH_Proscribed))
				continue;
			const INT Carried = Step.Carried | S->ReachFlags;
			if (S->End == To && Step.Depth > 0 && (Carried & Special) == Special)
				return std::string();
			if (!S->End->bAutoBuilt || Step.Depth >= 8 ||
			    std::find(Seen.begin(), Seen.end(), S->End) != Seen.end())
				continue;
			Seen.push_back(S->End);
			Open.push_back({S->End, Carried, Step.Depth + 1});
		}
	}
	return "no spec and no chain through builder nodes";
}

// The map ready for play with its bot and the bot's pawn found (zones and
// volumes set, as the start of play leaves them); the bot is not started.
struct FFixturePlay
{
	FFixtureLoad Load;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	AAIController* Bot = nullptr;
	APawn* Pawn = nullptr;
	// The inventory spot and its pickup.
	AInventorySpot* Spot = nullptr;
	APickup* Item = nullptr;
	UBOOL Start()
	{
		Level = Load.LoadMap();
		if (!Level)
			return 0;
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		if (!GEngineMem.GetDefaultChunkSize())
			GEngineMem.Init(65536);
		GInitRunaway();
		GIsScriptable = 1;
		Info = Level->GetLevelInfo();
		Info->bPlayBegun = 1;
		Info->TimeDilation = 1.f;
		Level->SetActorCollision(1);
		Info->GetDefaultPhysicsVolume()->Gravity = FVector(0, 0, NormalGravity);
		Bot = Cast<AAIController>(FindFixtureActor(Level, TEXT("FixtureBot")));
		Pawn = Bot ? Bot->Pawn : nullptr;
		if (!Pawn)
			return 0;
		Pawn->SetZone(0, 1);
		Pawn->SetVolumes();
		// The pickup and the spot the path builder gave it.
		Item = Cast<APickup>(FindFixtureActor(Level, TEXT("FixturePickup")));
		Spot = Item && Item->MyMarker ? Cast<AInventorySpot>(Item->MyMarker) : nullptr;
		return Spot && Spot->MarkedItem == Item;
	}
	ANavigationPoint* Node(const TCHAR* Name) const
	{
		INT Count = 0;
		for (ANavigationPoint* N = Info->NavigationPointList; N && Count < 100; N = N->NextNavigationPoint, Count++)
			if (appStrcmp(N->GetName(), Name) == 0)
				return N;
		ADD_FAILURE() << "no node " << Narrow(Name);
		return nullptr;
	}
	// A script property of Obj by name.
	template <class T> T& Prop(UObject* Obj, const TCHAR* Name) const
	{
		UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
		EXPECT_NE(P, nullptr) << Narrow(Name);
		static T Dummy{};
		return P ? *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset) : Dummy;
	}
	// The pawn standing at Node with Node as its anchor.
	void StandAt(ANavigationPoint* N)
	{
		ASSERT_TRUE(Level->FarMoveActor(Pawn, N->Location, 0, 1)) << Narrow(N->GetName());
		FCheckResult Hit;
		Level->MoveActor(Pawn, FVector(0, 0, -20.f), Pawn->Rotation, Hit, 1, 1);
		Pawn->Anchor = N;
		// No failed search at this level time (both start at 0).
		Pawn->AnchorFailedTime = -1.f;
	}
	// Calls a controller native of the bot with the parameters Args writes.
	template <class T>
	T Call(void (AController::*Exec)(FFrame&, void*), const std::function<void(FScriptAssembler&)>& Args)
	{
		return ZrRouteTest::CallNative<T>(static_cast<AController*>(Bot), Exec, Args);
	}
	// Every node's search fields as the map keeps them, and no route.
	void ClearRoute()
	{
		Bot->RouteGoal = nullptr;
		Bot->RouteDistance = 0.f;
		for (INT i = 0; i < 16; i++)
			Bot->RouteCache[i] = nullptr;
	}
};
} // namespace

TEST(AIFixture, WalkSpecsAreWalkable)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.WalkSpecsAreWalkable", {{"ZR_BASE_DIR", SystemDir()}}), ZrChildPassed);
}

TEST(AIFixtureChild, WalkSpecsAreWalkable)
{
	FFixtureLoad Load;
	ULevel* Level = Load.LoadMap();
	ASSERT_NE(Level, nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	EXPECT_TRUE(Info->bPathsRebuilt);
	EXPECT_TRUE(Info->bHasPathNodes);
	GIsScriptable = 1;
	Info->bPlayBegun = 1;
	Level->SetActorCollision(1);
	APhysicsVolume* Default = Info->GetDefaultPhysicsVolume();
	Default->Gravity = FVector(0, 0, NormalGravity);

	// The list from the level info reaches every navigation point of the
	// level once, with its specs sorted and starting at the node; the load
	// check drops nothing.
	INT Nodes = 0, Walks = 0, Placed = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N && Nodes < 1000; N = N->NextNavigationPoint, Nodes++)
	{
		for (INT i = 0; i < N->PathList.Num(); i++)
		{
			UReachSpec* S = N->PathList(i);
			ASSERT_NE(S, nullptr);
			EXPECT_EQ(S->Start, N);
			ASSERT_NE(S->End, nullptr);
			EXPECT_GT(S->Distance, 0);
			if (i > 0)
			{
				EXPECT_LE(N->PathList(i - 1)->Distance, S->Distance);
			}
		}
	}
	for (INT i = 0; i < Level->Actors.Num(); i++)
		Placed += Level->Actors(i) && Level->Actors(i)->IsA(ANavigationPoint::StaticClass());
	EXPECT_EQ(Nodes, Placed);
	EXPECT_GT(Nodes, 15) << "the builder added path nodes";
	auto SpecCount = [&]()
	{
		INT Count = 0;
		for (ANavigationPoint* N : FixtureNodes(Info))
			Count += N->PathList.Num();
		return Count;
	};
	const INT Specs = SpecCount();
	EXPECT_EQ(appCheckNavigationNetwork(Level), Nodes);
	EXPECT_EQ(SpecCount(), Specs);

	// The pawn class's standing height is the height its arrival measures
	// against.
	DefaultsOf<APawn>(APawn::StaticClass())->CollisionHeight = 44.f;
	DefaultsOf<APawn>(APawn::StaticClass())->CollisionRadius = 26.f;
	APawn* P = static_cast<APawn*>(Level->SpawnActor(APawn::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(P, nullptr);
	SetShape(P, WF_Solid, 26.f, 44.f);
	P->bCollideWorld = 1;
	P->bCanWalk = P->bCanSwim = P->bJumpCapable = 1;
	P->bCanCrouch = 0;
	P->Physics = PHYS_Walking;
	// The jump and the fall the builder's scout measured with.
	P->JumpZ = 340.f;
	P->MaxFallSpeed = 2500.f;
	// The map's own pawns (the bot's on the west platform, the player
	// stand-in's) are out of the way.
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			if (appStrcmp(A->GetClass()->GetName(), TEXT("FixturePawn")) == 0)
				A->SetCollision(0, 0);
	for (ANavigationPoint* N = Info->NavigationPointList; N; N = N->NextNavigationPoint)
		for (INT i = 0; i < N->PathList.Num(); i++)
		{
			UReachSpec* S = N->PathList(i);
			// Ladder nodes are reached only on the ladder, which needs the
			// volume bookkeeping of a running level. The plain walks between
			// the designer's nodes are walked again; the builder's own nodes
			// and the drops off the platforms are measured by its scout,
			// whose steps this pawn does not repeat exactly.
			if (S->ReachFlags != REACH_Walk || S->End->IsA(ALadder::StaticClass()) || N->bAutoBuilt ||
			    S->End->bAutoBuilt)
				continue;
			ASSERT_TRUE(Level->FarMoveActor(P, N->Location, 0, 1)) << Narrow(N->GetName());
			FCheckResult Hit;
			Level->MoveActor(P, FVector(0, 0, -20.f), P->Rotation, Hit, 1, 1);
			P->Anchor = nullptr;
			const INT R = P->actorReachable(S->End, 1, 1);
			EXPECT_NE(R, 0) << Narrow(N->GetName()) << " to " << Narrow(S->End->GetName());
			EXPECT_EQ(R & ~S->ReachFlags, 0) << Narrow(N->GetName()) << " to " << Narrow(S->End->GetName());
			Walks++;
		}
	EXPECT_GE(Walks, 5);
	ZrEndChild();
}

// The designer's edges (the network the fixture once wrote by hand): each
// is built, directly or through builder nodes. Out of the pool the scout
// climbs and walks, which the reach test reports as a walk alone.
TEST(AIFixture, DesignersEdgesAreBuilt)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.DesignersEdgesAreBuilt", {{"ZR_BASE_DIR", SystemDir()}}), ZrChildPassed);
}

TEST(AIFixtureChild, DesignersEdgesAreBuilt)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	const TCHAR* Spot = F.Spot->GetName();
	const struct
	{
		const TCHAR* From;
		const TCHAR* To;
		INT Flags;
		UBOOL bBothWays;
	} Edges[] = {
	    // The corridor and the east wall.
	    {TEXT("PathNode0"), TEXT("PathNode1"), REACH_Walk, 1},
	    {TEXT("PathNode1"), TEXT("PathNode2"), REACH_Walk, 1},
	    {TEXT("PathNode2"), TEXT("PathNode3"), REACH_Walk, 1},
	    {TEXT("PathNode3"), TEXT("PathNode4"), REACH_Walk, 1},
	    {TEXT("PathNode4"), TEXT("PathNode5"), REACH_Walk, 1},
	    // Across the pit, and off the east platform into the corridor.
	    {TEXT("PathNode6"), TEXT("PathNode7"), REACH_Walk | REACH_Jump, 0},
	    {TEXT("PathNode7"), TEXT("PathNode3"), REACH_Walk | REACH_Jump, 0},
	    // Into the pool and out of it.
	    {TEXT("PathNode5"), TEXT("PathNode8"), REACH_Walk | REACH_Swim, 0},
	    {TEXT("PathNode8"), TEXT("PathNode5"), REACH_Walk, 0},
	    // The spot, the goal corner, the hall and the ladder's foot.
	    {TEXT("PathNode5"), Spot, REACH_Walk, 1},
	    {Spot, TEXT("PathNode9"), REACH_Walk, 1},
	    {TEXT("PathNode9"), TEXT("PathNode10"), REACH_Walk, 1},
	    {TEXT("PathNode10"), TEXT("Ladder0"), REACH_Walk, 1},
	    // Up and down the ladder.
	    {TEXT("Ladder0"), TEXT("Ladder1"), REACH_Ladder, 1},
	};
	for (const auto& E : Edges)
		for (INT Way = 0; Way < (E.bBothWays ? 2 : 1); Way++)
		{
			ANavigationPoint* From = F.Node(Way ? E.To : E.From);
			ANavigationPoint* To = F.Node(Way ? E.From : E.To);
			ASSERT_TRUE(From && To);
			EXPECT_EQ(BuiltEdge(From, To, E.Flags), "") << Narrow(From->GetName()) << " to " << Narrow(To->GetName());
		}
	// The jump has no way back.
	for (UReachSpec* S : F.Node(TEXT("PathNode7"))->PathList)
		EXPECT_TRUE(!S || S->End != F.Node(TEXT("PathNode6")));
	ZrEndChild();
}

// The map's bot, started as play begins from the start of the south
// corridor, walks its route node by node over the level's ticks (up the
// step and along the walls) and arrives at its goal.
TEST(AIFixture, BotWalksItsRouteToTheGoal)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.BotWalksItsRouteToTheGoal", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, BotWalksItsRouteToTheGoal)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	ULevel* Level = F.Level;
	AController* Bot = F.Bot;
	EXPECT_EQ(Bot->Pawn->Controller, Bot);
	ANavigationPoint* Goal = F.Prop<ANavigationPoint*>(Bot, TEXT("Goal"));
	ASSERT_NE(Goal, nullptr);
	ASSERT_NE(Bot->Pawn->PhysicsVolume, nullptr);
	ANavigationPoint* Start = F.Node(TEXT("PathNode0"));
	ASSERT_NE(Start, nullptr);
	F.StandAt(Start);
	FFixtureScriptLog Log;
	// What the level's start of play sends the bot.
	Bot->ProcessEvent(Bot->FindFunctionChecked(FName(TEXT("PostBeginPlay"))), nullptr);
	INT Ticks = 0;
	for (; Ticks < 1200 && !Log.Has("reached goal") && !Log.Has("no route"); Ticks++)
		Level->Tick(LEVELTICK_All, 0.05f);
	std::string All;
	for (const std::string& L : Log.Lines)
		All += L + "\n";
	// Every node it heads for is the end of a built spec from the last.
	ASSERT_FALSE(Log.Lines.empty());
	EXPECT_EQ(Log.Lines.back(), "reached goal") << All;
	ANavigationPoint* Last = Start;
	for (size_t i = 0; i + 1 < Log.Lines.size(); i++)
	{
		ASSERT_EQ(Log.Lines[i].rfind("node ", 0), 0u) << All;
		ANavigationPoint* Next = F.Node(appFromAnsi(Log.Lines[i].substr(5).c_str()));
		ASSERT_NE(Next, nullptr);
		EXPECT_NE(Last->GetReachSpecTo(Next), nullptr) << Narrow(Last->GetName()) << " to " << Log.Lines[i];
		Last = Next;
	}
	EXPECT_EQ(Last, Goal) << All;
	EXPECT_EQ(Bot->Pawn->Anchor, Goal);
	EXPECT_LT((Bot->Pawn->Location - Goal->Location).Size2D(), 60.f);
	ZrEndChild();
}

// The stored bases are what the editor's FindBase finds again: with the
// editor flag set every node keeps its stored base (the level's world
// model, the step or a platform, none in the pool, high on the ladder and
// over the pickup) and moves at most the one unit FindBase settles it by.
TEST(AIFixture, FindBaseKeepsEachStoredBase)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.FindBaseKeepsEachStoredBase", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, FindBaseKeepsEachStoredBase)
{
	FFixtureLoad Load;
	ULevel* Level = Load.LoadMap();
	ASSERT_NE(Level, nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	Level->SetActorCollision(1);
	if (AActor* BotPawn = FindFixtureActor(Level, TEXT("FixturePawn")))
		BotPawn->SetCollision(0, 0);
	INT Based = 0, Unbased = 0, Nodes = 0;
	GIsEditor = 1;
	for (ANavigationPoint* N = Info->NavigationPointList; N && Nodes < 100; N = N->NextNavigationPoint, Nodes++)
	{
		AActor* Stored = N->Base;
		const FVector Where = N->Location;
		N->FindBase();
		EXPECT_EQ(N->Base, Stored) << Narrow(N->GetName());
		EXPECT_LE((N->Location - Where).Size(), 1.5f) << Narrow(N->GetName());
		(Stored ? Based : Unbased)++;
	}
	GIsEditor = 0;
	// Unbased: the node in the pool, the one high on the ladder and the
	// inventory spots over the pickup and over the pickup base.
	EXPECT_EQ(Unbased, 4);
	EXPECT_EQ(Based + Unbased, Nodes);
	ZrEndChild();
}

/*-----------------------------------------------------------------------------
    The path natives with the fixture's own script: the bot's Desireability
    and SuperDesireability, and the pickup that sleeps.
-----------------------------------------------------------------------------*/

TEST(AIFixture, InventorySearchFollowsTheScriptsAnswers)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.InventorySearchFollowsTheScriptsAnswers", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, InventorySearchFollowsTheScriptsAnswers)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	AInventorySpot* Spot = F.Spot;
	APickup* Item = F.Item;
	EXPECT_EQ(Narrow(Item->GetClass()->GetName()), "FixturePickup");
	ANavigationPoint* Start = F.Node(TEXT("PathNode0"));
	ANavigationPoint* Mid = F.Node(TEXT("PathNode3"));
	FLOAT& Desire = F.Prop<FLOAT>(F.Bot, TEXT("PickupDesire"));
	INT& Asked = F.Prop<INT>(F.Bot, TEXT("DesireAsked"));
	FLOAT& MinWeight = F.Prop<FLOAT>(F.Bot, TEXT("Skill"));
	UProperty* MinWeightProp = FindField<UProperty>(F.Bot->GetClass(), TEXT("Skill"));
	ASSERT_NE(MinWeightProp, nullptr);
	auto Search = [&]() -> AActor*
	{
		F.StandAt(Start);
		F.ClearRoute();
		MinWeight = 0.f;
		return F.Call<AActor*>(&AController::execFindBestInventoryPath,
		                       [&](FScriptAssembler& A) { A.InstanceVar(MinWeightProp); });
	};

	// Desirability 0 (the class default): nothing is worth the way.
	Asked = 0;
	EXPECT_EQ(Search(), nullptr);
	EXPECT_EQ(MinWeight, 0.f);
	EXPECT_EQ(Asked, 1);

	// Below 1: the spot is the best, rated by its distance, and the search
	// goes on past it (the goal corner beyond it is visited).
	Desire = 0.5f;
	AActor* Next = Search();
	// The first hop of the route: a node the start has a spec to.
	ANavigationPoint* First = Cast<ANavigationPoint>(Next);
	ASSERT_NE(First, nullptr);
	EXPECT_NE(Start->GetReachSpecTo(First), nullptr);
	EXPECT_EQ(F.Bot->RouteGoal, Spot);
	const FLOAT Dist = FLOAT(Spot->visitedWeight);
	EXPECT_GT(Dist, 1000.f);
	EXPECT_FLOAT_EQ(MinWeight, 0.5f / Dist);
	// The search went on past the spot: a node beyond it was reached.
	auto Reached = [&](FLOAT Beyond)
	{
		INT Count = 0;
		for (ANavigationPoint* N : FixtureNodes(F.Info))
			Count += N->visitedWeight < 10000000 && FLOAT(N->visitedWeight) > Beyond;
		return Count;
	};
	const INT BeyondSpot = Reached(Dist);
	EXPECT_GT(BeyondSpot, 0);

	// 1 or more: the search ends at the spot with weight 2.
	Desire = 1.f;
	EXPECT_EQ(Search(), First);
	EXPECT_EQ(F.Bot->RouteGoal, Spot);
	EXPECT_EQ(MinWeight, 2.f);
	EXPECT_LE(Reached(Dist), BeyondSpot);

	// A node's cached pickup worth 1 ends the search there, before the spot.
	Mid->InventoryCache = Item;
	Mid->InventoryDist = 100.f;
	Asked = 0;
	AActor* ToMid = Search();
	EXPECT_NE(Start->GetReachSpecTo(Cast<ANavigationPoint>(ToMid)), nullptr);
	EXPECT_EQ(F.Bot->RouteGoal, Mid);
	EXPECT_EQ(MinWeight, 2.f);
	EXPECT_EQ(Asked, 1);
	EXPECT_EQ(Spot->visitedWeight, 10000000);
	Mid->InventoryCache = nullptr;

	// The anchor's cached pickup within reach: taken at once, no search, no
	// question to script, MinWeight untouched.
	F.StandAt(Spot);
	Spot->InventoryCache = Item;
	F.ClearRoute();
	MinWeight = 0.25f;
	Asked = 0;
	Next = F.Call<AActor*>(&AController::execFindBestInventoryPath,
	                       [&](FScriptAssembler& A) { A.InstanceVar(MinWeightProp); });
	EXPECT_EQ(Next, Item);
	EXPECT_EQ(F.Bot->RouteGoal, nullptr);
	EXPECT_EQ(MinWeight, 0.25f);
	EXPECT_EQ(Asked, 0);
	Spot->InventoryCache = nullptr;

	// The sleeping pickup: its state "Sleeping" disables Touch and sleeps
	// RespawnTime (4 s), which is its LatentTime.
	Desire = 0.5f;
	const FLOAT Awake = [&]()
	{
		Search();
		return MinWeight;
	}();
	// What script's GotoState('Sleeping') does: the state, then its Begin.
	Item->GotoState(FName(TEXT("Sleeping")));
	Item->GotoLabel(FName(TEXT("Begin")));
	Item->ProcessState(0.f);
	ASSERT_NE(Item->GetStateFrame(), nullptr);
	EXPECT_FALSE(ZrProbeAllows(Item, FName(TEXT("Touch"))));
	EXPECT_FLOAT_EQ(Item->LatentFloat, 4.f);
	const struct
	{
		UBOOL bPredictable;
		FLOAT WaitLimit;
		UBOOL bRated;
	} Cases[] = {{0, 10.f, 0}, {1, 4.f, 0}, {1, 3.f, 0}, {1, 4.5f, 1}, {1, 60.f, 1}};
	for (const auto& C : Cases)
	{
		Item->bRespawnPredictable = C.bPredictable;
		F.Bot->RespawnWaitLimit = C.WaitLimit;
		Asked = 0;
		AActor* R = Search();
		if (C.bRated)
		{
			// As if GroundSpeed x the time left farther away.
			EXPECT_EQ(R, First) << C.WaitLimit;
			EXPECT_FLOAT_EQ(MinWeight, 0.5f / (0.5f / Awake + F.Pawn->GroundSpeed * 4.f)) << C.WaitLimit;
			EXPECT_EQ(Asked, 1);
		}
		else
		{
			EXPECT_EQ(R, nullptr) << C.bPredictable << " " << C.WaitLimit;
			EXPECT_EQ(MinWeight, 0.f);
			EXPECT_EQ(Asked, 0);
		}
	}
	// Awake again once the time is up.
	Item->ProcessState(4.5f);
	Item->ProcessState(0.f);
	EXPECT_TRUE(ZrProbeAllows(Item, FName(TEXT("Touch"))));
	Item->bRespawnPredictable = 0;
	EXPECT_EQ(Search(), First);
	EXPECT_FLOAT_EQ(MinWeight, Awake);
	ZrEndChild();
}

TEST(AIFixture, SuperPickupAndNearestClassFollowTheScript)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.SuperPickupAndNearestClassFollowTheScript", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, SuperPickupAndNearestClassFollowTheScript)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	AInventorySpot* Spot = F.Spot;
	APickup* Item = F.Item;
	ANavigationPoint* Start = F.Node(TEXT("PathNode0"));
	FLOAT& Super = F.Prop<FLOAT>(F.Bot, TEXT("SuperDesire"));
	Spot->bSuperPickup = 1;
	auto Super_ = [&](FLOAT MaxDist) -> AActor*
	{
		F.StandAt(Start);
		F.ClearRoute();
		return F.Call<AActor*>(&AController::execFindBestSuperPickup,
		                       [MaxDist](FScriptAssembler& A) { A.FloatConst(MaxDist); });
	};
	// Not wanted (0): none, no search.
	Super = 0.f;
	EXPECT_EQ(Super_(1e6f), nullptr);
	EXPECT_EQ(F.Bot->RouteGoal, nullptr);
	// Wanted: the route's first hop within MaxDist; beyond it none, though
	// the route was found.
	Super = 1.f;
	AActor* First = Super_(1e6f);
	ASSERT_NE(First, nullptr);
	EXPECT_NE(Start->GetReachSpecTo(Cast<ANavigationPoint>(First)), nullptr);
	EXPECT_EQ(F.Bot->RouteGoal, Spot);
	const FLOAT Route = F.Bot->RouteDistance;
	EXPECT_GT(Route, 1000.f);
	EXPECT_EQ(Super_(Route - 1.f), nullptr);
	EXPECT_EQ(F.Bot->RouteGoal, Spot);
	EXPECT_EQ(F.Bot->RouteCache[0], First);
	EXPECT_EQ(Super_(Route), First);
	// Asleep: skipped, so nothing qualifies.
	Item->GotoState(FName(TEXT("Sleeping")));
	EXPECT_EQ(Super_(1e6f), nullptr);
	EXPECT_EQ(F.Bot->RouteGoal, nullptr);
	Item->GotoState(FName(TEXT("Pickup")));
	EXPECT_EQ(Super_(1e6f), First);

	// The nearest node of a class takes that class only: every node is a
	// subclass of NavigationPoint, so none; the ladder class marks both
	// ladder nodes and the route ends at the nearer, its foot; the nearer
	// inventory spot is the pickup base's in the corridor.
	AInventorySpot* BaseSpot = nullptr;
	INT Listed = 0;
	for (ANavigationPoint* N = F.Info->NavigationPointList; N && Listed < 100; N = N->NextNavigationPoint, Listed++)
		if (AInventorySpot* S = Cast<AInventorySpot>(N))
			if (S->MarkedPickupBase)
				BaseSpot = S;
	ASSERT_NE(BaseSpot, nullptr);
	const struct
	{
		UClass* Class;
		const TCHAR* Goal;
	} Nearest[] = {{ANavigationPoint::StaticClass(), nullptr},
	               {AInventorySpot::StaticClass(), BaseSpot->GetName()},
	               {ALadder::StaticClass(), TEXT("Ladder0")},
	               {APathNode::StaticClass(), TEXT("PathNode0")}};
	for (const auto& C : Nearest)
	{
		F.StandAt(Start);
		F.ClearRoute();
		UClass* GoalClass = C.Class;
		AActor* R = F.Call<AActor*>(&AController::execFindPathTowardNearest,
		                            [GoalClass](FScriptAssembler& A) { A.ObjectConst(GoalClass).False(); });
		if (!C.Goal)
		{
			EXPECT_EQ(R, nullptr);
			EXPECT_EQ(F.Bot->RouteGoal, nullptr);
			continue;
		}
		EXPECT_EQ(F.Bot->RouteGoal, F.Node(C.Goal)) << Narrow(C.Goal);
		if (appStrcmp(C.Goal, TEXT("PathNode0")) != 0)
		{
			EXPECT_EQ(R, F.Bot->RouteCache[0]) << Narrow(C.Goal);
			EXPECT_NE(Start->GetReachSpecTo(Cast<ANavigationPoint>(R)), nullptr) << Narrow(C.Goal);
		}
	}
	ZrEndChild();
}

// CanMakePathTo on the fixture's own specs: a walk straight on passes; a
// jump, a ladder, a swim ahead, a node off the line do not.
TEST(AIFixture, CanMakePathToOnlyAlongWalks)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.CanMakePathToOnlyAlongWalks", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, CanMakePathToOnlyAlongWalks)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	// The cases are picked from the built specs by direction: along the
	// east wall northward from its south corner, twice straight on; the
	// jump; the ladder; a walk whose next spec swims into the pool; and a
	// corner (the corridor's east end, then north).
	ANavigationPoint* Corner = F.Node(TEXT("PathNode3"));
	ANavigationPoint* Pool = F.Node(TEXT("PathNode8"));
	ASSERT_TRUE(Corner && Pool);
	UReachSpec* North = SpecToward(Corner, FVector(0, 1, 0));
	ASSERT_NE(North, nullptr);
	UReachSpec* NorthAgain = SpecToward(North->End, FVector(0, 1, 0));
	ASSERT_NE(NorthAgain, nullptr);
	UReachSpec* West = SpecToward(Corner, FVector(-1, 0, 0));
	ASSERT_NE(West, nullptr);
	// A node with a walking spec into the pool that swims, and a walk to it.
	UReachSpec* IntoPool = nullptr;
	UReachSpec* ToIt = nullptr;
	for (ANavigationPoint* N : FixtureNodes(F.Info))
		for (UReachSpec* S : N->PathList)
			if (!IntoPool && S && S->End == Pool && (S->ReachFlags & REACH_Swim))
				for (ANavigationPoint* M : FixtureNodes(F.Info))
					if (UReachSpec* W = M->GetReachSpecTo(N))
						if (!ToIt && W->ReachFlags == REACH_Walk)
						{
							IntoPool = S;
							ToIt = W;
						}
	ASSERT_NE(ToIt, nullptr);
	const struct
	{
		ANavigationPoint* At;
		ANavigationPoint* PathTo;
		ANavigationPoint* Target;
		UBOOL bExpected;
		const char* What;
	} Cases[] = {
	    {Corner, North->End, NorthAgain->End, 1, "straight on along the east wall"},
	    {F.Node(TEXT("PathNode6")), F.Node(TEXT("PathNode7")), F.Node(TEXT("PathNode3")), 0, "the path is the jump"},
	    {F.Node(TEXT("Ladder0")), F.Node(TEXT("Ladder1")), F.Node(TEXT("Ladder0")), 0, "the path is the ladder"},
	    {ToIt->Start, ToIt->End, Pool, 0, "the next spec swims"},
	    {West->End, Corner, NorthAgain->Start, 0, "a corner: off the line"},
	};
	for (const auto& C : Cases)
	{
		ANavigationPoint* At = C.At;
		ANavigationPoint* To = C.PathTo;
		ANavigationPoint* Target = C.Target;
		ASSERT_TRUE(At && To && Target) << C.What;
		F.StandAt(At);
		F.Bot->CurrentPath = At->GetReachSpecTo(To);
		ASSERT_NE(F.Bot->CurrentPath, nullptr) << C.What;
		const UBOOL bOk = F.Call<UBOOL>(&AController::execCanMakePathTo,
		                                 [Target](FScriptAssembler& A) { A.ObjectConst(Target); });
		EXPECT_EQ(bOk, C.bExpected) << C.What << ": " << Narrow(At->GetName()) << " -> " << Narrow(To->GetName())
		                            << ", " << Narrow(Target->GetName());
	}
	ZrEndChild();
}

/*-----------------------------------------------------------------------------
    The map's own play: the bot jumps the pit and walks to its goal; the
    player stand-in then walks out from behind the west platform into the
    bot's view, makes its noises, and goes back.
-----------------------------------------------------------------------------*/

TEST(AIFixture, BotJumpsTheGapThenSeesAndHearsTheStandIn)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.BotJumpsTheGapThenSeesAndHearsTheStandIn",
	                         {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, BotJumpsTheGapThenSeesAndHearsTheStandIn)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	AAIController* Stand = Cast<AAIController>(FindFixtureActor(F.Level, TEXT("FixturePlayer")));
	ASSERT_NE(Stand, nullptr);
	APawn* Player = Stand->Pawn;
	ASSERT_NE(Player, nullptr);
	EXPECT_NE(Player, F.Pawn);
	EXPECT_TRUE(Stand->bIsPlayer);
	EXPECT_FALSE(F.Bot->bIsPlayer);
	EXPECT_EQ(Player->Instigator, Player);
	EXPECT_EQ(Player->SelfNoiseScale, 1.f);
	Player->SetZone(0, 1);
	Player->SetVolumes();
	// Sight and hearing are possible: the listener's defaults.
	EXPECT_EQ(F.Pawn->Visibility, 128);
	EXPECT_EQ(F.Pawn->SightRadius, 2000.f);
	EXPECT_EQ(F.Pawn->HearingThreshold, 1000.f);
	EXPECT_TRUE(F.Pawn->bHearSameZone);
	EXPECT_TRUE(F.Pawn->bRotateToDesired);
	// The bot starts on the west platform's node.
	ANavigationPoint* West = F.Node(TEXT("PathNode6"));
	ASSERT_NE(West, nullptr);
	EXPECT_LT((F.Pawn->Location - West->Location).Size2D(), 1.f);

	// What the level's start of play sends the two controllers: both list
	// themselves, then start their states.
	EXPECT_EQ(F.Info->ControllerList, nullptr);
	FFixtureScriptLog Log;
	for (AController* C : {static_cast<AController*>(F.Bot), static_cast<AController*>(Stand)})
		C->ProcessEvent(C->FindFunctionChecked(FName(TEXT("PreBeginPlay"))), nullptr);
	EXPECT_EQ(F.Info->ControllerList, Stand);
	EXPECT_EQ(Stand->NextController, F.Bot);
	EXPECT_EQ(F.Bot->NextController, nullptr);
	for (AController* C : {static_cast<AController*>(F.Bot), static_cast<AController*>(Stand)})
		C->ProcessEvent(C->FindFunctionChecked(FName(TEXT("PostBeginPlay"))), nullptr);

	FVector Landed(0, 0, 0);
	UBOOL bLanded = 0;
	INT Ticks = 0;
	for (; Ticks < 1200 && !Log.Has("EnemyNotVisible") && !Log.Has("no route"); Ticks++)
	{
		F.Level->Tick(LEVELTICK_All, 0.05f);
		if (!bLanded && Log.Has("landed"))
		{
			bLanded = 1;
			Landed = F.Pawn->Location;
		}
	}
	const std::string All = Log.All();
	const std::string PlayerName = Narrow(*Player->GetPathName());
	const std::vector<std::string> InOrder = {"node PathNode7",
	                                          "landed",
	                                          "reached goal",
	                                          "SeePlayer " + PlayerName,
	                                          "HearNoise 1.00 " + PlayerName,
	                                          "EnemyNotVisible"};
	size_t At = 0;
	for (const std::string& Line : InOrder)
	{
		size_t i = At;
		while (i < Log.Lines.size() && Log.Lines[i] != Line)
			i++;
		EXPECT_LT(i, Log.Lines.size()) << Line << "\n" << All;
		if (i < Log.Lines.size())
			At = i;
	}
	// Each node it heads for follows a built spec from the last.
	ANavigationPoint* Last = West;
	for (const std::string& Line : Log.Lines)
	{
		if (Line == "reached goal")
			break;
		if (Line.rfind("node ", 0) != 0)
			continue;
		ANavigationPoint* Next = F.Node(appFromAnsi(Line.substr(5).c_str()));
		ASSERT_NE(Next, nullptr) << Line;
		EXPECT_NE(Last->GetReachSpecTo(Next), nullptr) << Narrow(Last->GetName()) << " to " << Line << "\n" << All;
		Last = Next;
	}
	// Landed on the east platform, across the gap.
	EXPECT_TRUE(bLanded) << All;
	EXPECT_GT(Landed.X, 50.f) << All;
	EXPECT_LT(Landed.X, 350.f) << All;
	EXPECT_GT(Landed.Z, -156.f) << All;
	// Seen once as a new enemy, lost once; nothing seen before the goal.
	INT Seen = 0, Lost = 0;
	for (const std::string& L : Log.Lines)
	{
		Seen += L.rfind("SeePlayer", 0) == 0;
		Lost += L == "EnemyNotVisible";
	}
	EXPECT_EQ(Seen, 1) << All;
	EXPECT_EQ(Lost, 1) << All;
	EXPECT_EQ(F.Bot->Enemy, nullptr);
	ZrEndChild();
}

/*-----------------------------------------------------------------------------
    Reachability on the fixture: the anchor's shortcuts and the simulated
    walks across the pit and into the pool, for the map's own pawn.
-----------------------------------------------------------------------------*/

TEST(AIFixture, ReachabilityOnTheFixture)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.ReachabilityOnTheFixture", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, ReachabilityOnTheFixture)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	APawn* P = F.Pawn;
	P->Velocity = FVector(0, 0, 0);

	// Standing on a node: reachable at once, and it becomes the anchor.
	ANavigationPoint* Start = F.Node(TEXT("PathNode0"));
	ASSERT_NE(Start, nullptr);
	F.StandAt(Start);
	P->Anchor = nullptr;
	EXPECT_EQ(P->actorReachable(Start, 0, 0), 1);
	EXPECT_EQ(P->Anchor, Start);

	// From a valid anchor: only what its specs admit (a pickup through its
	// marker); skipping the anchor check simulates the walk instead.
	// The node beside the spot (with a spec to it) and the corner's first
	// spec come from the built network.
	ANavigationPoint* Corner = F.Node(TEXT("PathNode3"));
	ASSERT_TRUE(Corner && Corner->PathList.Num() > 0);
	ANavigationPoint* BySpot = nullptr;
	for (ANavigationPoint* N : FixtureNodes(F.Info))
		if (!BySpot && N != F.Spot && N->GetReachSpecTo(F.Spot))
			BySpot = N;
	ASSERT_NE(BySpot, nullptr);
	const struct
	{
		ANavigationPoint* At;
		AActor* Goal;
		UBOOL bNoAnchorCheck;
		INT Expected;
	} AnchorCases[] = {
	    {Corner, Corner->PathList(0)->End, 0, 1},         // a spec of the anchor
	    {Corner, F.Node(TEXT("PathNode4")), 0, 0},          // in plain view, no spec
	    {Corner, F.Node(TEXT("PathNode4")), 1, REACH_Walk}, // walked
	    {BySpot, F.Item, 0, 1},                             // the spot has a spec from here
	    {Corner, F.Item, 0, 0},                             // no spec to the spot
	};
	for (const auto& C : AnchorCases)
	{
		ANavigationPoint* At = C.At;
		AActor* Goal = C.Goal;
		ASSERT_TRUE(At && Goal);
		F.StandAt(At);
		ASSERT_TRUE(P->ValidAnchor()) << Narrow(At->GetName());
		const FVector Where = P->Location;
		EXPECT_EQ(P->actorReachable(Goal, 0, C.bNoAnchorCheck), C.Expected)
		    << Narrow(At->GetName()) << " to " << Narrow(Goal->GetName()) << (C.bNoAnchorCheck ? " simulated" : "");
		EXPECT_EQ(P->Location, Where);
		EXPECT_EQ(P->Anchor, At);
	}

	// Simulated moves along the fixture's jump and swim specs. The jumper
	// walks in steps of 128: from the west platform's node its second step
	// already stands on the east platform across the 100-unit gap, so the
	// walk alone gets there; 56 units further west its second step ends
	// over the gap, falls, and the jump carries it across. A pawn without
	// the jump walks in steps of its radius (26): its first fall ends the
	// test. Into the pool only swimming.
	const struct
	{
		const TCHAR* At;
		FLOAT ShiftX; // the start west or east of the node
		const TCHAR* Goal;
		UBOOL bCanSwim, bJumpCapable;
		INT Expected;
	} MoveCases[] = {
	    {TEXT("PathNode6"), 0.f, TEXT("PathNode7"), 1, 1, REACH_Walk},
	    {TEXT("PathNode6"), -56.f, TEXT("PathNode7"), 1, 1, REACH_Walk | REACH_Jump},
	    {TEXT("PathNode6"), -56.f, TEXT("PathNode7"), 1, 0, 0},
	    {TEXT("PathNode6"), 0.f, TEXT("PathNode7"), 1, 0, 0},
	    {TEXT("PathNode5"), 0.f, TEXT("PathNode8"), 1, 1, REACH_Walk | REACH_Swim},
	    {TEXT("PathNode5"), 0.f, TEXT("PathNode8"), 0, 1, 0},
	};
	for (const auto& C : MoveCases)
	{
		ANavigationPoint* At = F.Node(C.At);
		ANavigationPoint* Goal = F.Node(C.Goal);
		ASSERT_TRUE(At && Goal);
		F.StandAt(At);
		if (C.ShiftX != 0.f)
		{
			FCheckResult Hit;
			ASSERT_TRUE(F.Level->MoveActor(P, FVector(C.ShiftX, 0, 0), P->Rotation, Hit, 1, 1));
			ASSERT_EQ(Hit.Time, 1.f);
		}
		P->Anchor = nullptr;
		P->bCanSwim = C.bCanSwim;
		P->bJumpCapable = C.bJumpCapable;
		const FVector Where = P->Location;
		const BYTE Physics = P->Physics;
		EXPECT_EQ(P->actorReachable(Goal, 1, 1), C.Expected) << Narrow(C.At) << " " << C.ShiftX << " to "
		                                                      << Narrow(C.Goal) << " swim " << C.bCanSwim << " jump "
		                                                      << C.bJumpCapable;
		EXPECT_EQ(P->Location, Where);
		EXPECT_EQ(P->Velocity, FVector(0, 0, 0));
		EXPECT_EQ(P->Physics, Physics);
	}
	ZrEndChild();
}

// The pickup base on the corridor's floor got an inventory spot while the
// paths were built: listed among the navigation points, naming the base
// as the base it marks, and the base's MyMarker names the spot.
TEST(AIFixture, PickupBaseIsMarked)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.PickupBaseIsMarked", {{"ZR_BASE_DIR", SystemDir()}}), ZrChildPassed);
}

TEST(AIFixtureChild, PickupBaseIsMarked)
{
	FFixturePlay F;
	ASSERT_TRUE(F.Start());
	AActor* Base = nullptr;
	for (INT i = 0; i < F.Level->Actors.Num() && !Base; i++)
		if (AActor* A = F.Level->Actors(i))
			if (appStricmp(A->GetClass()->GetName(), TEXT("xPickUpBase")) == 0)
				Base = A;
	ASSERT_NE(Base, nullptr);
	AInventorySpot* Marked = nullptr;
	INT Count = 0;
	for (ANavigationPoint* N = F.Info->NavigationPointList; N && Count < 100; N = N->NextNavigationPoint, Count++)
		if (AInventorySpot* Spot = Cast<AInventorySpot>(N))
			if (Spot->MarkedPickupBase == Base)
				Marked = Spot;
	ASSERT_NE(Marked, nullptr);
	EXPECT_EQ(F.Prop<AActor*>(Base, TEXT("MyMarker")), Marked);
	EXPECT_EQ(Marked->MarkedItem, nullptr);
	ZrEndChild();
}
