// The generated test game and sample maps of the install tree: the classes
// of TestGame.q and the actors of Entry, TestMap and BoxRoom as the game
// loads them (in a fresh process: loading Engine.q binds the script sides
// for the rest of the process).
#include "Object/BasePackagesSupport.h"

using namespace ZrBaseTest;

namespace
{
ULevel* LoadMap(const char* Name)
{
	const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/") + appFromAnsi(Name) + TEXT(".krv");
	try
	{
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning | LF_Throw);
		return Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
	}
	catch (FLoadError& E)
	{
		ADD_FAILURE() << Name << ": " << Narrow(*E);
		return nullptr;
	}
}

// The first actor of the level whose class is named Class.
AActor* FindActor(ULevel* Level, const TCHAR* Class)
{
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (Level->Actors(i) && appStricmp(Level->Actors(i)->GetClass()->GetName(), Class) == 0)
			return Level->Actors(i);
	return nullptr;
}

INT CountActors(ULevel* Level, const TCHAR* Class)
{
	INT Count = 0;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		Count += Level->Actors(i) && appStricmp(Level->Actors(i)->GetClass()->GetName(), Class) == 0;
	return Count;
}
} // namespace

TEST(TestContentChild, MapsAndClassesLoad)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	UObject* Game = UObject::LoadPackage(nullptr, TEXT("TestGame"), LF_NoWarning);
	ASSERT_NE(Game, nullptr);

	// The classes and what the engine reads of them.
	struct
	{
		const TCHAR* Name;
		UClass* Super;
	} Classes[] = {{TEXT("TestGame"), AGameInfo::StaticClass()},
	               {TEXT("TestActor"), AActor::StaticClass()},
	               {TEXT("TestStaticActor"), AActor::StaticClass()},
	               {TEXT("TestHighDetailActor"), AActor::StaticClass()},
	               {TEXT("TestVolume"), APhysicsVolume::StaticClass()},
	               {TEXT("TestZoneInfo"), AZoneInfo::StaticClass()},
	               {TEXT("TestZoneActor"), AActor::StaticClass()},
	               {TEXT("TestPawn"), APawn::StaticClass()},
	               {TEXT("TestController"), AController::StaticClass()},
	               {TEXT("TestServerActor"), AActor::StaticClass()},
	               {TEXT("TestTimerActor"), AActor::StaticClass()},
	               {TEXT("TestStateActor"), AActor::StaticClass()},
	               {TEXT("TestPlayerController"), APlayerController::StaticClass()}};
	for (const auto& C : Classes)
	{
		UClass* Class = FindObject<UClass>(Game, C.Name);
		ASSERT_NE(Class, nullptr) << Narrow(C.Name);
		EXPECT_TRUE(Class->IsChildOf(C.Super)) << Narrow(C.Name);
	}
	// The login functions of the test game.
	for (const TCHAR* F : {TEXT("PreLogin"), TEXT("Login"), TEXT("PostLogin"), TEXT("AcceptInventory")})
		EXPECT_NE(FindField<UFunction>(FindObject<UClass>(Game, TEXT("TestGame")), F), nullptr) << Narrow(F);
	auto Defaults = [&](const TCHAR* Name) { return reinterpret_cast<AActor*>(FindObject<UClass>(Game, Name)->GetDefaults()); };
	EXPECT_TRUE(Defaults(TEXT("TestStaticActor"))->bStatic);
	EXPECT_TRUE(Defaults(TEXT("TestHighDetailActor"))->bHighDetailOnly);
	EXPECT_EQ(reinterpret_cast<APhysicsVolume*>(Defaults(TEXT("TestVolume")))->Priority, 5);
	EXPECT_EQ(Defaults(TEXT("TestTimerActor"))->TimerInterval, 1.f);
	EXPECT_TRUE(Defaults(TEXT("TestTimerActor"))->bTimerRepeats);
	UClass* Server = FindObject<UClass>(Game, TEXT("TestServerActor"));
	for (const TCHAR* Config : {TEXT("Foo"), TEXT("Bar")})
	{
		UProperty* P = FindField<UProperty>(Server, Config);
		ASSERT_NE(P, nullptr) << Narrow(Config);
		EXPECT_TRUE(P->PropertyFlags & CPF_Config) << Narrow(Config);
	}
	EXPECT_NE(FindField<UState>(FindObject<UClass>(Game, TEXT("TestStateActor")), TEXT("Waiting")), nullptr);
	EXPECT_NE(FindField<UFunction>(FindObject<UClass>(Game, TEXT("TestGame")), TEXT("InitGame")), nullptr);

	// Entry: the level info, no builder brush (the game leaves it out), a
	// player start.
	ULevel* Entry = LoadMap("Entry");
	ASSERT_NE(Entry, nullptr);
	ASSERT_GE(Entry->Actors.Num(), 3);
	EXPECT_TRUE(Entry->Actors(0)->IsA(ALevelInfo::StaticClass()));
	EXPECT_EQ(Entry->Actors(1), nullptr);
	EXPECT_EQ(CountActors(Entry, TEXT("PlayerStart")), 1);

	// TestMap: the zoned room with its zone info, the test game as default
	// game type, one of each logging actor.
	ULevel* Map = LoadMap("TestMap");
	ASSERT_NE(Map, nullptr);
	ALevelInfo* Info = Map->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	EXPECT_EQ(Narrow(*Info->DefaultGameType), "TestGame.TestGame");
	EXPECT_FALSE(Info->bPlayBegun) << "a new map has not begun play";
	ASSERT_NE(Map->Model, nullptr);
	ASSERT_NE(Map->Model->Zones[1].ZoneActor, nullptr);
	EXPECT_STREQ(Narrow(Map->Model->Zones[1].ZoneActor->GetClass()->GetName()).c_str(), "TestZoneInfo");
	for (const TCHAR* Class : {TEXT("PlayerStart"), TEXT("TestActor"), TEXT("TestTimerActor"), TEXT("TestStateActor"),
	                           TEXT("TestStaticActor")})
		EXPECT_EQ(CountActors(Map, Class), 1) << Narrow(Class);

	// BoxRoom: the volume with its box brush, actors inside and outside it,
	// the attached pair.
	ULevel* Box = LoadMap("BoxRoom");
	ASSERT_NE(Box, nullptr);
	APhysicsVolume* Volume = static_cast<APhysicsVolume*>(FindActor(Box, TEXT("TestVolume")));
	ASSERT_NE(Volume, nullptr);
	ASSERT_NE(Volume->Brush, nullptr);
	EXPECT_EQ(Volume->Priority, 5);
	EXPECT_EQ(CountActors(Box, TEXT("TestZoneActor")), 2);
	AActor* Child = nullptr;
	for (INT i = 0; i < Box->Actors.Num(); i++)
		if (Box->Actors(i) && Box->Actors(i)->Base)
			Child = Box->Actors(i);
	ASSERT_NE(Child, nullptr);
	EXPECT_STREQ(Narrow(Child->Base->GetClass()->GetName()).c_str(), "TestActor");
	EXPECT_EQ(Child->Base->AttachedActors.FindItemIndex(Child), 0);
	EndChild();
}

TEST(TestContent, MapsAndClassesLoad)
{
	EXPECT_EQ(RunChild("TestContentChild.MapsAndClassesLoad", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
