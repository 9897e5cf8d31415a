// The generated arena through the real loader (in a fresh process): its
// game type is ArenaGame, a test game; 64 player starts stand where the
// layout puts them, a pickup in every room, four doors; the rooms see each
// other only down their corridors: walls block every other line.
#include "LevelTestSupport.h"
#include "Object/BasePackagesSupport.h"

#include "ArenaLayout.h"

using namespace ZrBaseTest;

namespace
{
INT CountOf(ULevel* Level, UClass* Class)
{
	INT N = 0;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		N += Level->Actors(i) && Level->Actors(i)->IsA(Class);
	return N;
}
} // namespace

TEST(ArenaMapChild, LoadsAsTheLayoutSays)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	const FString Game = FString(appFromAnsi(ZR_GAME_DIR));
	for (const TCHAR* P : {TEXT("Core"), TEXT("Engine"), TEXT("TestGame")})
		ASSERT_NE(UObject::LoadPackage(nullptr, P, LF_NoWarning), nullptr) << Narrow(P);
	UObject* Pkg = nullptr;
	try
	{
		Pkg = UObject::LoadPackage(nullptr, *(Game + TEXT("/Maps/ArenaMap.krv")), LF_NoWarning | LF_Throw);
	}
	catch (FLoadError& E)
	{
		FAIL() << Narrow(*E);
	}
	ASSERT_NE(Pkg, nullptr);
	ULevel* Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
	ASSERT_NE(Level, nullptr);
	ASSERT_NE(Level->Model, nullptr);
	EXPECT_EQ(Narrow(*Level->GetLevelInfo()->DefaultGameType), "ArenaMap.ArenaGame");
	UClass* GameClass = FindObject<UClass>(Pkg, TEXT("ArenaGame"));
	ASSERT_NE(GameClass, nullptr);
	EXPECT_EQ(Narrow(*GameClass->GetSuperClass()->GetPathName()), "TestGame.TestGame");
	EXPECT_NE(FindField<UFunction>(GameClass, TEXT("PostLogin")), nullptr);

	// The starts, in list order, where the layout puts them.
	INT Start = 0;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (Level->Actors(i) && Level->Actors(i)->IsA(APlayerStart::StaticClass()))
		{
			const FVector At = appArenaPlayerStart(Start++);
			EXPECT_LT((Level->Actors(i)->Location - At).Size(), 0.01f) << Start;
		}
	EXPECT_EQ(Start, ARENA_PLAYER_STARTS);
	UClass* Pickup = FindObject<UClass>(Pkg, TEXT("ArenaPickup"));
	ASSERT_NE(Pickup, nullptr);
	EXPECT_EQ(CountOf(Level, Pickup), ARENA_GRID * ARENA_GRID);
	EXPECT_EQ(CountOf(Level, AMover::StaticClass()), ARENA_DOORS);

	// Lines at standing height: down a corridor clear; between rooms that
	// share no corridor, and above a corridor's roof, blocked.
	UModel* M = Level->Model;
	const FVector Low(0, 0, ARENA_START_Z), High(0, 0, 0.5f * (ARENA_CORRIDOR_TOP_Z + ARENA_CEILING_Z));
	const FVector A = appArenaRoomCentre(1, 1), East = appArenaRoomCentre(2, 1), North = appArenaRoomCentre(1, 2);
	const FVector Diagonal = appArenaRoomCentre(2, 2), Far = appArenaRoomCentre(3, 1);
	EXPECT_NE(M->FastLineCheck(East + Low, A + Low), 0);
	EXPECT_NE(M->FastLineCheck(North + Low, A + Low), 0);
	EXPECT_NE(M->FastLineCheck(Far + Low, A + Low), 0) << "a row of corridors is one straight line";
	EXPECT_EQ(M->FastLineCheck(Diagonal + Low, A + Low), 0);
	EXPECT_EQ(M->FastLineCheck(East + High, A + High), 0);
	EXPECT_EQ(M->FastLineCheck(appArenaPlayerStart(3) + FVector(0, 500, 0), appArenaPlayerStart(3)), 0);
	EndChild();
}

TEST(ArenaMap, LoadsAsTheLayoutSays)
{
	EXPECT_EQ(RunChild("ArenaMapChild.LoadsAsTheLayoutSays", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
