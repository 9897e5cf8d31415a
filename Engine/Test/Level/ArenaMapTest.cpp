// The generated arena through the real loader (in a fresh process): its
// game type is ArenaGame, a test game; 64 player starts stand where the
// layout puts them, a pickup in every room, four doors; the rooms see each
// other only down their corridors: walls block every other line.
#include "LevelTestSupport.h"
#include "Object/BasePackagesSupport.h"

#include "ArenaLayout.h"

#include <algorithm>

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

// The arena's game in play: a player who logs in gets a pawn at the first
// player start, owned by its controller; the spots of its moves walk the
// pawn there (its velocity the step it took over a tenth of a second) as
// far as a wall lets it; the same spot again, or a wall, stands it still
// (a standing pawn with a velocity would move the view point of its
// player's relevancy back and forth); when the player's
// controller goes (its connection closed), its pawn goes with it.
TEST(ArenaMapChild, APlayersPawnWalksToItsSpotsAndLeavesWithIt)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	for (const TCHAR* P : {TEXT("Core"), TEXT("Engine"), TEXT("TestGame")})
		ASSERT_NE(UObject::LoadPackage(nullptr, P, LF_NoWarning), nullptr) << Narrow(P);
	const FString Game = FString(appFromAnsi(ZR_GAME_DIR));
	UObject* Pkg = UObject::LoadPackage(nullptr, *(Game + TEXT("/Maps/ArenaMap.krv")), LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	ULevel* Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
	UClass* GameClass = FindObject<UClass>(Pkg, TEXT("ArenaGame"));
	UClass* PCClass = FindObject<UClass>(Pkg, TEXT("ArenaPlayerController"));
	UClass* PawnClass = FindObject<UClass>(Pkg, TEXT("ArenaPawn"));
	ASSERT_TRUE(Level && GameClass && PCClass && PawnClass);
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->TimeSeconds = 10.f;
	GIsScriptable = 1;
	appInitEngineNames();
	Info->bPlayBegun = 1;
	ZrLevelTest::FLevelLog Log;
	auto Spawn = [&](UClass* Class)
	{ return Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1); };
	AGameInfo* TheGame = static_cast<AGameInfo*>(Spawn(GameClass));
	APlayerController* PC = static_cast<APlayerController*>(Spawn(PCClass));
	ASSERT_TRUE(TheGame && PC);
	AGameInfoEvents::PostLogin_Parms Login{PC};
	TheGame->ProcessEvent(TheGame->FindFunctionChecked(ENGINE_PostLogin), &Login);
	APawn* Pawn = PC->Pawn;
	ASSERT_NE(Pawn, nullptr);
	EXPECT_TRUE(Pawn->IsA(PawnClass));
	EXPECT_EQ(Pawn->Owner, PC);
	EXPECT_EQ(Pawn->Controller, PC);
	const FVector Start = appArenaPlayerStart(0);
	EXPECT_LT((Pawn->Location - Start).Size(), 1.f);

	// Its client's spots, as the server's ServerMoveTo hands them on.
	UFunction* Take = PC->FindFunctionChecked(FName(TEXT("TakeSpot")));
	auto TakeSpot = [&](const FVector& Spot)
	{
		TArray<BYTE> Parms;
		Parms.AddZeroed(Take->ParmsSize > INT(sizeof(FVector)) ? Take->ParmsSize : INT(sizeof(FVector)));
		appMemcpy(Parms.GetData(), &Spot, sizeof(FVector));
		PC->ProcessEvent(Take, Parms.GetData());
	};
	TakeSpot(Start + FVector(40, 0, 0));
	EXPECT_LT((Pawn->Location - (Start + FVector(40, 0, 0))).Size(), 1.f);
	EXPECT_LT((Pawn->Velocity - FVector(400, 0, 0)).Size(), 1.f);
	TakeSpot(Pawn->Location);
	EXPECT_LT((Pawn->Location - (Start + FVector(40, 0, 0))).Size(), 1.f);
	EXPECT_EQ(Pawn->Velocity, FVector(0, 0, 0)) << "the same spot again: it stands";
	// Towards the room's west wall and past it: the wall stops the pawn.
	const FVector Room = appArenaRoomCentre(0, 0);
	TakeSpot(FVector(Room.X - ARENA_ROOM_HALF - 300.f, Pawn->Location.Y, Pawn->Location.Z));
	EXPECT_GT(Pawn->Location.X, Room.X - ARENA_ROOM_HALF) << "walked into the wall";
	EXPECT_LT(Pawn->Location.X, Start.X) << "the wall is farther than where it stood";
	// The same spot again: the wall stops it at once, so it stands.
	const FVector AtWall = Pawn->Location;
	TakeSpot(FVector(Room.X - ARENA_ROOM_HALF - 300.f, AtWall.Y, AtWall.Z));
	EXPECT_LT((Pawn->Location - AtWall).Size(), 2.1f);
	EXPECT_LT(Pawn->Velocity.Size(), 21.f) << "a pawn the wall holds stands";

	// The player leaves: the controller goes and takes its pawn along.
	EXPECT_TRUE(Level->DestroyActor(PC));
	EXPECT_TRUE(PC->bDeleteMe);
	EXPECT_TRUE(Pawn->bDeleteMe);
	EXPECT_NE(std::find(Log.Script.begin(), Log.Script.end(), "TestPlayerController Destroyed"), Log.Script.end());
	EndChild();
}

TEST(ArenaMap, APlayersPawnWalksToItsSpotsAndLeavesWithIt)
{
	EXPECT_EQ(RunChild("ArenaMapChild.APlayersPawnWalksToItsSpotsAndLeavesWithIt", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}
