// The generated test game and sample maps of the install tree: the classes
// of TestGame.q and the actors of Entry, TestMap and BoxRoom as the game
// loads them (in a fresh process: loading Engine.q binds the script sides
// for the rest of the process).
#include "LevelTestSupport.h"
#include "Object/BasePackagesSupport.h"
#include "Object/HeadlessClient.h"

#include <algorithm>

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

// The actor slots stored in the level "MyLevel" of the package file at
// Path, read by PackageDump on its own: "Class Name" for each actor, "" for
// an empty slot. The level's data after its properties starts with the
// slot count twice, then one object reference per slot.
bool DumpSlots(const std::string& Path, std::vector<std::string>& Slots, std::string& Error)
{
	std::vector<BYTE> Bytes = ReadBytes(Path);
	FPackageDump Dump;
	if (Bytes.empty() || !Dump.Read(Bytes.data(), INT(Bytes.size())))
	{
		Error = Path + ": " + Narrow(*Dump.Error);
		return false;
	}
	for (INT i = 0; i < Dump.Exports.Num(); i++)
	{
		const FDumpExport& E = Dump.Exports(i);
		if (Narrow(*Dump.ExportClassName(i)) != "Level" || Narrow(*Dump.NameText(E.ObjectName)) != "MyLevel")
			continue;
		FBufferReader Reader(Bytes.data() + E.SerialOffset + E.SerialSize - E.TrailingBytes, E.TrailingBytes);
		INT Count = 0, Second = 0;
		Reader << Count << Second;
		if (Reader.IsError() || Count != Second || Count < 0 || Count > E.TrailingBytes)
		{
			Error = "bad slot count";
			return false;
		}
		Slots.clear();
		for (INT Slot = 0; Slot < Count; Slot++)
		{
			INT Ref = 0;
			Reader << AR_INDEX(Ref);
			if (Reader.IsError() || Ref < 0 || Ref > Dump.Exports.Num())
			{
				Error = "bad reference in slot " + std::to_string(Slot);
				return false;
			}
			Slots.push_back(Ref ? Narrow(*Dump.ExportClassName(Ref - 1)) + " " +
			                          Narrow(*Dump.NameText(Dump.Exports(Ref - 1).ObjectName))
			                    : std::string());
		}
		return true;
	}
	Error = "no level";
	return false;
}

// The slots of a loaded level in the form of DumpSlots.
std::vector<std::string> LevelSlots(ULevel* Level)
{
	std::vector<std::string> Slots;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		Slots.push_back(Level->Actors(i) ? Narrow(Level->Actors(i)->GetClass()->GetName()) + " " +
		                                       Narrow(Level->Actors(i)->GetName())
		                                 : std::string());
	return Slots;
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
	               {TEXT("TestPlayerController"), APlayerController::StaticClass()},
	               {TEXT("TestMutator"), AMutator::StaticClass()},
	               {TEXT("TestCrosshairs"), UCrosshairPack::StaticClass()},
	               {TEXT("TestCacheLister"), AActor::StaticClass()}};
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

	// The content cache's natives are declared for script in Engine.q; this
	// program does not link the cache, so they load unbound (a call skips
	// its arguments) instead of failing the package.
	UClass* Cache = FindObject<UClass>(FindObject<UPackage>(nullptr, TEXT("Engine")), TEXT("CacheManager"));
	ASSERT_NE(Cache, nullptr);
	EXPECT_FALSE(Cache->GetFlags() & RF_Native);
	for (const TCHAR* F : {TEXT("GetMapList"), TEXT("GetGameTypeList"), TEXT("GetMapRecord"), TEXT("InitCache")})
	{
		UFunction* Native = FindField<UFunction>(Cache, F);
		ASSERT_NE(Native, nullptr) << Narrow(F);
		EXPECT_EQ(Native->FunctionFlags & (FUNC_Native | FUNC_Static), DWORD(FUNC_Native | FUNC_Static)) << Narrow(F);
		EXPECT_EQ(Native->Func, nullptr) << Narrow(F);
	}
	// The crosshair pack's two generated crosshairs.
	const TArray<FCrosshairItem>& Crosshairs =
	    reinterpret_cast<UCrosshairPack*>(FindObject<UClass>(Game, TEXT("TestCrosshairs"))->GetDefaults())->Crosshairs;
	ASSERT_EQ(Crosshairs.Num(), 2);
	EXPECT_EQ(Crosshairs(1).FriendlyName, FString(TEXT("Ring")));
	ASSERT_NE(Crosshairs(1).CrosshairTexture, nullptr);
	EXPECT_EQ(Crosshairs(1).CrosshairTexture->GetPathName(), FString(TEXT("TestGame.CrosshairRing")));

	// Entry: the level info, no builder brush (the game leaves it out), a
	// player start; the test game logs in the player of a client waiting
	// for a server.
	ULevel* Entry = LoadMap("Entry");
	ASSERT_NE(Entry, nullptr);
	ASSERT_GE(Entry->Actors.Num(), 3);
	EXPECT_TRUE(Entry->Actors(0)->IsA(ALevelInfo::StaticClass()));
	EXPECT_EQ(Narrow(*Entry->GetLevelInfo()->DefaultGameType), "TestGame.TestGame");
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

// A map in a fresh process (ZR_MAP_FILE) holds its actors slot for slot,
// empty slots included, as PackageDump reads them from the file, and its
// attached pair; with ZR_SAVE_TO set the level is saved there again.
TEST(TestContentChild, MapMatchesItsDump)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	const char* File = ChildEnv("ZR_MAP_FILE");
	ASSERT_NE(File, nullptr);
	std::vector<std::string> Dumped;
	std::string Error;
	ASSERT_TRUE(DumpSlots(File, Dumped, Error)) << Error;
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("TestGame"), LF_NoWarning), nullptr);
	UObject* Pkg = nullptr;
	try
	{
		Pkg = UObject::LoadPackage(nullptr, *FString(appFromAnsi(File)), LF_NoWarning | LF_Throw);
	}
	catch (FLoadError& E)
	{
		FAIL() << Narrow(*E);
	}
	ASSERT_NE(Pkg, nullptr);
	ULevel* Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
	ASSERT_NE(Level, nullptr);
	const std::vector<std::string> Loaded = LevelSlots(Level);
	// Slot 1 holds the builder brush in a map as the builder saves it; the
	// game leaves it out (it is marked for neither client nor server).
	ASSERT_EQ(Loaded.size(), Dumped.size());
	ASSERT_GE(Loaded.size(), 2u);
	EXPECT_EQ(Loaded[1], "") << "no builder brush in a game map";
	EXPECT_TRUE(Dumped[1] == "" || Dumped[1].rfind("Brush ", 0) == 0) << Dumped[1];
	for (size_t i = 0; i < Loaded.size(); i++)
	{
		if (i != 1)
		{
			EXPECT_EQ(Loaded[i], Dumped[i]) << "slot " << i;
		}
	}

	// The attached pair.
	INT Attached = 0;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (!A || !A->Base)
			continue;
		Attached++;
		EXPECT_STREQ(Narrow(A->GetClass()->GetName()).c_str(), "TestActor");
		EXPECT_STREQ(Narrow(A->Base->GetClass()->GetName()).c_str(), "TestActor");
		EXPECT_EQ(A->Base->AttachedActors.FindItemIndex(A), 0);
		EXPECT_EQ(A->Base->Base, nullptr);
	}
	EXPECT_EQ(Attached, 1);

	if (const char* SaveTo = ChildEnv("ZR_SAVE_TO"))
	{
		EXPECT_TRUE(UObject::SavePackage(Level->GetOuter(), Level, 0, *FString(appFromAnsi(SaveTo)), GWarn));
	}
	EndChild();
}

// BoxRoom.krv as the content builder wrote it, loaded in a fresh process and
// saved again; the saved file, loaded in another fresh process, keeps the
// same slots, and PackageDump reads the same slots from both files.
TEST(TestContent, BoxRoomRoundTripKeepsItsSlots)
{
	char Template[] = "/tmp/zrboxroomXXXXXX";
	ASSERT_NE(mkdtemp(Template), nullptr);
	const std::string Dir = Template;
	const std::string Original = std::string(ZR_GAME_DIR) + "/Maps/BoxRoom.krv";
	const std::string Saved = Dir + "/BoxRoom.krv";
	EXPECT_EQ(RunChild("TestContentChild.MapMatchesItsDump",
	                   {{"ZR_BASE_DIR", SystemDir()}, {"ZR_MAP_FILE", Original}, {"ZR_SAVE_TO", Saved}}),
	          ChildPassed);
	EXPECT_EQ(RunChild("TestContentChild.MapMatchesItsDump", {{"ZR_BASE_DIR", SystemDir()}, {"ZR_MAP_FILE", Saved}}),
	          ChildPassed);
	std::vector<std::string> Before, After;
	std::string Error;
	ASSERT_TRUE(DumpSlots(Original, Before, Error)) << Error;
	ASSERT_TRUE(DumpSlots(Saved, After, Error)) << Error;
	// The same slots, but for the builder brush, which the game left out:
	// its slot is saved empty and stays empty.
	ASSERT_EQ(Before.size(), After.size());
	ASSERT_GE(Before.size(), 2u);
	EXPECT_EQ(Before[1].rfind("Brush ", 0), 0u) << Before[1];
	EXPECT_EQ(After[1], "");
	Before[1].clear();
	EXPECT_EQ(Before, After);
	(void)system(("rm -rf '" + Dir + "'").c_str());
}

namespace
{
AActor* SpawnPlaced(ULevel* Level, UClass* Class, const FVector& Where)
{
	return Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1);
}

bool LoggedByScript(const ZrLevelTest::FLevelLog& Log, const std::string& Line)
{
	return std::find(Log.Script.begin(), Log.Script.end(), Line) != Log.Script.end();
}

// Core, Engine and the test game, loaded as the game loads them: the test
// game's package, or null.
UObject* LoadTestGamePackages()
{
	if (!UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning) ||
	    !UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning))
		return nullptr;
	return UObject::LoadPackage(nullptr, TEXT("TestGame"), LF_NoWarning);
}
} // namespace

// The test game's weapon, fire mode and sight trigger log their events;
// its PostLogin sets up the idle kick when TestIdleKickTime is above 0.

TEST(TestWeaponContentChild, FixturesLogAndTheIdleKickIsSet)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	UObject* Game = LoadTestGamePackages();
	ASSERT_NE(Game, nullptr);
	UClass* WeaponClass = FindObject<UClass>(Game, TEXT("TestWeapon"));
	UClass* FireClass = FindObject<UClass>(Game, TEXT("TestWeaponFire"));
	UClass* TriggerClass = FindObject<UClass>(Game, TEXT("TestSightTrigger"));
	UClass* GameClass = FindObject<UClass>(Game, TEXT("TestGame"));
	UClass* PCClass = FindObject<UClass>(Game, TEXT("TestPlayerController"));
	UClass* CtrlClass = FindObject<UClass>(Game, TEXT("TestController"));
	ASSERT_TRUE(WeaponClass && FireClass && TriggerClass && GameClass && PCClass && CtrlClass);
	EXPECT_TRUE(WeaponClass->IsChildOf(AWeapon::StaticClass()));
	EXPECT_TRUE(FireClass->IsChildOf(UWeaponFire::StaticClass()));
	EXPECT_TRUE(TriggerClass->IsChildOf(ALineOfSightTrigger::StaticClass()));
	EXPECT_EQ(reinterpret_cast<UWeaponFire*>(FireClass->GetDefaults())->ModeTimerInterval, 0.25f);
	const ALineOfSightTrigger* TriggerDefaults = reinterpret_cast<ALineOfSightTrigger*>(TriggerClass->GetDefaults());
	EXPECT_TRUE(TriggerDefaults->bSightCheckEnabled);
	EXPECT_EQ(TriggerDefaults->SightDistance, 2000.f);
	EXPECT_EQ(TriggerDefaults->MinViewDot, 0.7f);
	UProperty* KickAfter = FindField<UProperty>(GameClass, TEXT("TestIdleKickTime"));
	ASSERT_NE(KickAfter, nullptr);
	EXPECT_TRUE(KickAfter->PropertyFlags & CPF_Config);

	ULevel* Map = LoadMap("TestMap");
	ASSERT_NE(Map, nullptr);
	ALevelInfo* Info = Map->GetLevelInfo();
	Info->TimeSeconds = 10.f;
	// Script runs, and actors take events once play has begun.
	GIsScriptable = 1;
	appInitEngineNames();
	Info->bPlayBegun = 1;
	ZrLevelTest::FLevelLog Log;

	// A held weapon with two fire modes: requests on the authority, shots,
	// holds and the timer log.
	APawn* Holder = static_cast<APawn*>(SpawnPlaced(Map, APawn::StaticClass(), FVector(-128, -128, 0)));
	AController* Owner = static_cast<AController*>(SpawnPlaced(Map, CtrlClass, FVector(-128, -128, 0)));
	AWeapon* Gun = static_cast<AWeapon*>(SpawnPlaced(Map, WeaponClass, FVector(-128, -128, 0)));
	ASSERT_TRUE(Holder && Owner && Gun);
	Holder->Controller = Owner;
	Owner->Pawn = Holder;
	Holder->Weapon = Gun;
	Gun->Instigator = Holder;
	UWeaponFire* Modes[2];
	for (INT i = 0; i < 2; i++)
	{
		Modes[i] = ConstructObject<UWeaponFire>(FireClass, Gun);
		Modes[i]->OwnerWeapon = Gun;
		Modes[i]->FiringPawn = Holder;
		Modes[i]->ModeLevel = Info;
		Gun->WeaponFires[i] = Modes[i];
	}
	Modes[0]->bStartRequested = 1;
	Modes[0]->NextShotTime = 9.f;
	Modes[1]->bModeFiring = 1;
	Gun->TickAuthoritative(0.05f);
	EXPECT_TRUE(LoggedByScript(Log, "TestWeapon ServerStartFire 0"));
	EXPECT_TRUE(LoggedByScript(Log, "TestWeaponFire ModeDoFire"));
	EXPECT_TRUE(LoggedByScript(Log, "TestWeaponFire Timer"));
	Modes[0]->bStartRequested = 0;
	Modes[0]->bStopRequested = 1;
	Modes[0]->bOneShotPerPress = 1;
	Gun->TickAuthoritative(0.05f);
	EXPECT_TRUE(LoggedByScript(Log, "TestWeapon StopFire 0"));
	EXPECT_TRUE(LoggedByScript(Log, "TestWeaponFire ModeHoldFire"));

	// The sight trigger's event.
	AActor* Trigger = SpawnPlaced(Map, TriggerClass, FVector(128, 128, 0));
	APlayerController* PC = static_cast<APlayerController*>(SpawnPlaced(Map, PCClass, FVector(128, -128, 0)));
	ASSERT_TRUE(Trigger && PC);
	// The player is in the level's controller list (so sounds and sight
	// find it) from its start until it is destroyed.
	auto Listed = [Info](AController* C)
	{
		INT Steps = 0;
		for (AController* It = Info->ControllerList; It && Steps < 1000; It = It->NextController, Steps++)
			if (It == C)
				return true;
		return false;
	};
	EXPECT_TRUE(Listed(PC));
	ALineOfSightTriggerEvents::PlayerSeesMe_Parms Seen{PC};
	Trigger->ProcessEvent(Trigger->FindFunctionChecked(ENGINE_PlayerSeesMe), &Seen);
	EXPECT_TRUE(LoggedByScript(Log, "TestSightTrigger PlayerSeesMe"));

	// PostLogin: without TestIdleKickTime nothing changes; with it the game
	// kicks after that time and the new player counts as joined, idle from
	// now, with a replication info.
	AGameInfo* TheGame = static_cast<AGameInfo*>(SpawnPlaced(Map, GameClass, FVector(0, 0, 0)));
	ASSERT_NE(TheGame, nullptr);
	AGameInfoEvents::PostLogin_Parms Login{PC};
	TheGame->ProcessEvent(TheGame->FindFunctionChecked(ENGINE_PostLogin), &Login);
	EXPECT_TRUE(LoggedByScript(Log, "TestGame PostLogin"));
	EXPECT_EQ(TheGame->IdleKickTime, 0.f);
	EXPECT_EQ(PC->PlayerReplicationInfo, nullptr);
	EXPECT_FALSE(PC->bJoinedPlayer);
	*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(TheGame) + KickAfter->Offset) = 12.f;
	Info->TimeSeconds = 42.5f;
	TheGame->ProcessEvent(TheGame->FindFunctionChecked(ENGINE_PostLogin), &Login);
	EXPECT_EQ(TheGame->IdleKickTime, 12.f);
	ASSERT_NE(PC->PlayerReplicationInfo, nullptr);
	EXPECT_EQ(PC->PlayerReplicationInfo->Owner, PC);
	EXPECT_TRUE(PC->bJoinedPlayer);
	EXPECT_EQ(PC->LastActivityTime, 42.5f);
	PC->ProcessEvent(PC->FindFunctionChecked(ENGINE_KickWarning), nullptr);
	EXPECT_TRUE(LoggedByScript(Log, "TestPlayerController KickWarning"));
	// KickIdler destroys the player: this one has no connection, so it goes
	// at once (a remote player's connection would close instead).
	AGameInfoEvents::KickIdler_Parms Kick{PC};
	TheGame->ProcessEvent(TheGame->FindFunctionChecked(ENGINE_KickIdler), &Kick);
	EXPECT_TRUE(LoggedByScript(Log, "TestGame KickIdler"));
	EXPECT_TRUE(LoggedByScript(Log, "TestPlayerController Destroyed"));
	EXPECT_TRUE(PC->bDeleteMe);
	EXPECT_FALSE(Listed(PC));
	EndChild();
}

TEST(TestWeaponContent, FixturesLogAndTheIdleKickIsSet)
{
	EXPECT_EQ(RunChild("TestWeaponContentChild.FixturesLogAndTheIdleKickIsSet", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

// A local player's viewport that counts its input reads instead of reading
// devices.
class UContentTestViewport : public UViewport
{
	DECLARE_CLASS(UContentTestViewport, UViewport, CLASS_Transient, EngineTest)
public:
	INT Reads = 0;
	UContentTestViewport() {}
	void ReadInput(FLOAT) override { Reads++; }
};
IMPLEMENT_CLASS(UContentTestViewport)

// The test game's player controller makes its input object when its
// viewport arrives, so it is asked once, reads input every tick, and keeps
// one HUD however long the client runs.
TEST(TestPlayerControllerContentChild, OneInputObjectAndOneHUD)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	UObject* Game = LoadTestGamePackages();
	ASSERT_NE(Game, nullptr);
	UClass* PCClass = FindObject<UClass>(Game, TEXT("TestPlayerController"));
	ASSERT_NE(PCClass, nullptr);
	ULevel* Map = LoadMap("TestMap");
	ASSERT_NE(Map, nullptr);
	GIsScriptable = 1;
	appInitEngineNames();
	Map->GetLevelInfo()->bPlayBegun = 1;
	ZrLevelTest::FLevelLog Log;

	APlayerController* PC = static_cast<APlayerController*>(SpawnPlaced(Map, PCClass, FVector(128, -128, 0)));
	ASSERT_NE(PC, nullptr);
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UContentTestViewport* Viewport = ConstructObject<UContentTestViewport>(UContentTestViewport::StaticClass(), Client);
	PC->SetPlayer(Viewport);
	const INT Ticks = 200;
	for (INT i = 0; i < Ticks; i++)
		PC->Tick(0.05f, LEVELTICK_All);

	EXPECT_EQ(std::count(Log.Script.begin(), Log.Script.end(), "TestPlayerController InitInputSystem"), 1);
	ASSERT_NE(PC->PlayerInput, nullptr);
	EXPECT_TRUE(PC->PlayerInput->IsA(UPlayerInput::StaticClass()));
	EXPECT_EQ(PC->PlayerInput->GetOuter(), PC);
	EXPECT_EQ(CountActors(Map, TEXT("TestHUD")), 1);
	ASSERT_NE(PC->HUDActor, nullptr);
	EXPECT_STREQ(Narrow(PC->HUDActor->GetClass()->GetName()).c_str(), "TestHUD");
	// Input is read twice a tick (the frame, then the scaling pass).
	EXPECT_EQ(Viewport->Reads, 2 * Ticks);
	EndChild();
}

TEST(TestPlayerControllerContent, OneInputObjectAndOneHUD)
{
	EXPECT_EQ(RunChild("TestPlayerControllerContentChild.OneInputObjectAndOneHUD", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}
