// The generated map AIFixture in a fresh process (loading Engine.q binds the
// script sides for the rest of the process): its network as the game loads
// it, and every walking spec walked by a pawn of the smallest path size
// from the spec's start.
#include "NavTestSupport.h"

#include "ChildTests.h"

#include <stdlib.h>
#include <string>
#include <unistd.h>

using namespace ZrNavTest;

namespace
{
std::string SystemDir()
{
	return std::string(ZR_GAME_DIR) + "/System";
}

// The game's view of its packages: a real file manager in the System
// folder, the package search path there, client and server.
struct FFixtureLoad
{
	FFileManagerLinux FileManager;
	bool Start()
	{
		const char* Dir = getenv("ZR_BASE_DIR");
		if (!Dir)
			return false;
		ZrActorTest::StartObjects();
		appInitEngineNames();
		GIsClient = GIsServer = 1;
		static FCriticalSection HostLock;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
		if (chdir(Dir) != 0)
			return false;
		FileManager.SetHomeDir(TEXT(""));
		FileManager.Init(0);
		GFileManager = &FileManager;
		GPackageSearchPaths.Paths.Empty();
		GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
		return true;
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
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/AIFixture.krv");
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	ULevel* Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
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
