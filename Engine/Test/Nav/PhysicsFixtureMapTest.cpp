// The generated map PhysicsFixture in a fresh process: as the game loads it,
// its two pawns fall onto the floor and its lift rises to its upper key
// when the level ticks.
#include "NavTestSupport.h"

#include "ChildTests.h"

#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ZrNavTest;

TEST(PhysicsFixtureMap, PawnsLandAndTheLiftRises)
{
	EXPECT_EQ(ZrRunChildTest("PhysicsFixtureMapChild.PawnsLandAndTheLiftRises",
	                         {{"ZR_BASE_DIR", std::string(ZR_GAME_DIR) + "/System"}}),
	          ZrChildPassed);
}

TEST(PhysicsFixtureMapChild, PawnsLandAndTheLiftRises)
{
	FGameFolderLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/PhysicsFixture.krv");
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	ULevel* Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
	ASSERT_NE(Level, nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	GIsScriptable = 1;
	Info->bPlayBegun = 1;
	Level->SetActorCollision(1);
	std::vector<APawn*> Pawns;
	AMover* Lift = nullptr;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
		{
			if (APawn* P = A->GetAPawn())
				Pawns.push_back(P);
			if (AMover* M = A->GetAMover())
				Lift = M;
		}
	ASSERT_EQ(Pawns.size(), 2u);
	ASSERT_NE(Lift, nullptr);
	// As play begins: the pawns in the level's default volume, each with
	// its controller.
	for (APawn* P : Pawns)
	{
		ASSERT_NE(P->Controller, nullptr);
		EXPECT_TRUE(P->bCanMove);
		P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
		P->SetVolumes();
	}
	EXPECT_EQ(Info->GetDefaultPhysicsVolume()->Gravity.Z, -950.f) << "the physics volume class default";
	// Two and a half seconds: the lift's move takes two.
	for (INT i = 0; i < 50; i++)
		Level->Tick(LEVELTICK_All, 0.05f);
	for (APawn* P : Pawns)
	{
		EXPECT_EQ(P->Physics, PHYS_Walking);
		EXPECT_NEAR(P->Location.Z, -256.f + 44.f, 6.f);
	}
	EXPECT_NEAR(Lift->Location.Z, -248.f + 256.f, 0.01f);
	EXPECT_FALSE(Lift->bInterpolating);
	ZrEndChild();
}
