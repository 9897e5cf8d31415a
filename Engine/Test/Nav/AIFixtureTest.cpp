// The generated map AIFixture in a fresh process (loading Engine.q binds the
// script sides for the rest of the process): its network as the game loads
// it, every walking spec walked by a pawn of the smallest path size from
// the spec's start, and the map's own bot walking its route to the goal
// through the level's ticks.
#include "NavTestSupport.h"

#include "ChildTests.h"

#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZrNavTest;

namespace
{
std::string SystemDir()
{
	return std::string(ZR_GAME_DIR) + "/System";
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

	// The list from the level info reaches every node once, with its specs
	// sorted and starting at the node.
	INT Nodes = 0, Walks = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N && Nodes < 100; N = N->NextNavigationPoint, Nodes++)
	{
		EXPECT_EQ(N->MaxPathSize, FVector(260, 0, 120));
		for (INT i = 0; i < N->PathList.Num(); i++)
		{
			UReachSpec* S = N->PathList(i);
			ASSERT_NE(S, nullptr);
			EXPECT_EQ(S->Start, N);
			ASSERT_NE(S->End, nullptr);
			EXPECT_LT(S->Distance, 848);
			if (i > 0)
			{
				EXPECT_LE(N->PathList(i - 1)->Distance, S->Distance);
			}
		}
	}
	EXPECT_EQ(Nodes, 14);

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
	P->MaxFallSpeed = 1200.f;
	// The map's own bot pawn stands at the start node: out of the way.
	if (AActor* BotPawn = FindFixtureActor(Level, TEXT("FixturePawn")))
		BotPawn->SetCollision(0, 0);
	for (ANavigationPoint* N = Info->NavigationPointList; N; N = N->NextNavigationPoint)
		for (INT i = 0; i < N->PathList.Num(); i++)
		{
			UReachSpec* S = N->PathList(i);
			// Ladder nodes are reached only on the ladder, which needs the
			// volume bookkeeping of a running level.
			if (!(S->ReachFlags & REACH_Walk) || (S->ReachFlags & REACH_Ladder) || S->End->IsA(ALadder::StaticClass()))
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
	EXPECT_GE(Walks, 19);
	ZrEndChild();
}

// The map's bot, started as play begins, walks its route node by node over
// the level's ticks and arrives at its goal.
TEST(AIFixture, BotWalksItsRouteToTheGoal)
{
	EXPECT_EQ(ZrRunChildTest("AIFixtureChild.BotWalksItsRouteToTheGoal", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(AIFixtureChild, BotWalksItsRouteToTheGoal)
{
	FFixtureLoad Load;
	ULevel* Level = Load.LoadMap();
	ASSERT_NE(Level, nullptr);
	if (!GMem.GetDefaultChunkSize())
		GMem.Init(65536);
	if (!GEngineMem.GetDefaultChunkSize())
		GEngineMem.Init(65536);
	GInitRunaway();
	GIsScriptable = 1;
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	Info->TimeDilation = 1.f;
	Level->SetActorCollision(1);
	Info->GetDefaultPhysicsVolume()->Gravity = FVector(0, 0, NormalGravity);
	AController* Bot = Cast<AController>(FindFixtureActor(Level, TEXT("FixtureBot")));
	ASSERT_NE(Bot, nullptr);
	ASSERT_NE(Bot->Pawn, nullptr);
	EXPECT_EQ(Bot->Pawn->Controller, Bot);
	UProperty* GoalProp = FindField<UProperty>(Bot->GetClass(), TEXT("Goal"));
	ASSERT_NE(GoalProp, nullptr);
	ANavigationPoint* Goal = *reinterpret_cast<ANavigationPoint**>(reinterpret_cast<BYTE*>(Bot) + GoalProp->Offset);
	ASSERT_NE(Goal, nullptr);

	// What the level's start of play gives the pawn: its zone and volumes.
	Bot->Pawn->SetZone(0, 1);
	Bot->Pawn->SetVolumes();
	ASSERT_NE(Bot->Pawn->PhysicsVolume, nullptr);
	FFixtureScriptLog Log;
	// What the level's start of play sends the bot.
	Bot->ProcessEvent(Bot->FindFunctionChecked(FName(TEXT("PostBeginPlay"))), nullptr);
	INT Ticks = 0;
	for (; Ticks < 1200 && !Log.Has("reached goal") && !Log.Has("no route"); Ticks++)
		Level->Tick(LEVELTICK_All, 0.05f);
	std::string All;
	for (const std::string& L : Log.Lines)
		All += L + "\n";
	const std::vector<std::string> Expected = {"node PathNode1", "node PathNode2", "node PathNode3",
	                                           "node PathNode4", "node PathNode5", "node InventorySpot0",
	                                           "node PathNode9", "reached goal"};
	EXPECT_EQ(Log.Lines, Expected) << All;
	EXPECT_EQ(Bot->Pawn->Anchor, Goal);
	EXPECT_LT((Bot->Pawn->Location - Goal->Location).Size2D(), 60.f);
	ZrEndChild();
}

// The hand-made bases are what the editor's FindBase finds: with the editor
// flag set every node keeps its stored base (the level's world model, the
// step or a platform, none in the pool and high on the ladder) and moves at
// most the one unit FindBase settles it by.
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
	EXPECT_EQ(Nodes, 14);
	EXPECT_EQ(Unbased, 2);
	EXPECT_EQ(Based, 12);
	ZrEndChild();
}
