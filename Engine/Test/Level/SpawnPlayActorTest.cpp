// Spawning a player into the level: the game's Login makes the controller,
// which gets its player and roles; a refusal comes back with the game's
// error; an option text too long for its buffer is refused. The game and
// controller are script classes made here.
#include "LevelTestSupport.h"
#include "NetTestKit.h"
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

using namespace ZrLevelTest;
using namespace ZrNetTest;

namespace
{
// A game whose Login spawns a SpawnTestController (or refuses with
// "Refused by the test game" when its bAnswer is set) and whose PostLogin
// logs.
UClass* TestGameClass()
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, TEXT("SpawnTestGame")))
		return Existing;
	UClass* ControllerClass = MakeLoggingClass(TEXT("SpawnTestController"), APlayerController::StaticClass(),
	                                           TEXT("SpawnTestController"),
	                                           {{TEXT("TravelPreAccept"), nullptr, 0}, {TEXT("TravelPostAccept"), nullptr, 0}});
	FScriptClassBuilder B(TEXT("LevelTestScripts"), TEXT("SpawnTestGame"), AGameInfo::StaticClass());
	UProperty* Refuse = B.AddProperty(TEXT("bAnswer"), FSkType::Bool());
	UProperty* Ready = B.AddProperty(TEXT("ReadyController"), FSkType::Object(APlayerController::StaticClass()));
	UFunction* F = B.AddFunction(TEXT("Login"));
	B.AddParm(F, TEXT("Portal"), FSkType::String());
	UProperty* Options = B.AddParm(F, TEXT("Options"), FSkType::String());
	UProperty* Err = B.AddParm(F, TEXT("Error"), FSkType::String(), SK_CPF_OutParm);
	B.AddReturn(F, FSkType::Object(APlayerController::StaticClass()));
	FScriptAssembler A;
	FSkLabel Spawn = A.NewLabel();
	A.Native(231).Native(112).StringConst(TEXT("SpawnTestGame Login ")).LocalVar(Options).EndParms();
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.JumpIfNot(Spawn).BoolVar(EX_InstanceVariable, Refuse);
	A.Token(EX_Let).LocalVar(Err).StringConst(TEXT("Refused by the test game"));
	A.Token(EX_Return).NoObject();
	A.Bind(Spawn);
	// A controller the test made ready (with a pawn) is handed out first.
	FSkLabel Fresh = A.NewLabel();
	A.JumpIfNot(Fresh).Native(119).InstanceVar(Ready).NoObject().EndParms();
	// (The login then adds an actor, as a spawned controller would.)
	A.Native(278).ObjectConst(AActor::StaticClass()).Nothing().Nothing().Nothing().Nothing().EndParms();
	A.Token(EX_Return).InstanceVar(Ready);
	A.Bind(Fresh);
	A.Token(EX_Return).Native(278).ObjectConst(ControllerClass).Nothing().Nothing().Nothing().Nothing().EndParms();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	UFunction* Post = B.AddFunction(TEXT("PostLogin"));
	B.AddParm(Post, TEXT("NewPlayer"), FSkType::Object(APlayerController::StaticClass()));
	FScriptAssembler PA;
	PA.Native(231).StringConst(TEXT("SpawnTestGame PostLogin")).NameConst(FName(TEXT("ScriptLog"))).EndParms();
	PA.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Post, PA);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

class FSpawnPlayActorTest : public testing::Test
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	AGameInfo* Game = nullptr;
	UBOOL SavedScriptable = 0;
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		appInitEngineNames();
		EnsureNetObjects();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("SpawnPlayActorTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		Level->GetLevelInfo()->bPlayBegun = 1;
		Level->GetLevelInfo()->DetailMode = 1;
		Game = Cast<AGameInfo>(Level->SpawnActor(TestGameClass()));
		ASSERT_NE(Game, nullptr);
		Level->GetLevelInfo()->Game = Game;
	}
	void TearDown() override
	{
		Level->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
	}
};
INT FSpawnPlayActorTest::Counter = 0;
} // namespace

TEST_F(FSpawnPlayActorTest, LoginMakesTheControllerOfTheConnection)
{
	FTestPair P;
	FLevelLog Log;
	FString Error = TEXT("old");
	const FURL URL(nullptr, TEXT("Map?Name=Probe?Team=1#Portal"), TRAVEL_Absolute);
	APlayerController* PC = Level->SpawnPlayActor(P.ServerSide, ROLE_AutonomousProxy, URL, Error);
	ASSERT_NE(PC, nullptr);
	EXPECT_EQ(Error.Len(), 0);
	EXPECT_EQ(PC->GetClass()->GetName(), FString(TEXT("SpawnTestController")));
	EXPECT_EQ(PC->Player, P.ServerSide);
	EXPECT_EQ(P.ServerSide->Actor, PC);
	EXPECT_EQ(PC->Role, ROLE_Authority);
	EXPECT_EQ(PC->RemoteRole, ROLE_AutonomousProxy);
	// The player's view: the game's show flags and render mode.
	EXPECT_EQ(PC->ShowFlags, 0x334CC80Cu);
	EXPECT_EQ(PC->RendMap, 5);
	// The options, each after "?"; no pawn, so no travel events.
	ASSERT_EQ(Log.Script.size(), 2u);
	EXPECT_EQ(Log.Script[0], "SpawnTestGame Login ?Name=Probe?Team=1");
	EXPECT_EQ(Log.Script[1], "SpawnTestGame PostLogin");
	P.ServerSide->Actor = nullptr;
}

TEST_F(FSpawnPlayActorTest, RefusalAndLongOptions)
{
	FTestPair P;
	SetAnswer(Game, 1);
	{
		FLevelLog Log;
		FString Error;
		EXPECT_EQ(Level->SpawnPlayActor(P.ServerSide, ROLE_AutonomousProxy, FURL(nullptr, TEXT("Map?Name=X"), TRAVEL_Absolute),
		                                Error),
		          nullptr);
		EXPECT_EQ(Narrow(*Error), "Refused by the test game");
		EXPECT_TRUE(Log.Has("Warning: Login failed: Refused by the test game"));
	}
	SetAnswer(Game, 0);
	// Options over the 1024-character buffer are refused, not cut.
	FURL Long(nullptr, TEXT("Map"), TRAVEL_Absolute);
	Long.AddOption(*(FString(TEXT("Name=")) + FString(std::string(1100, 'a').c_str())));
	FLevelLog Log;
	FString Error;
	EXPECT_EQ(Level->SpawnPlayActor(P.ServerSide, ROLE_AutonomousProxy, Long, Error), nullptr);
	EXPECT_NE(Error.Len(), 0);
	EXPECT_TRUE(Log.Script.empty());
	// Just below the limit the login goes through.
	FURL Fits(nullptr, TEXT("Map"), TRAVEL_Absolute);
	Fits.AddOption(*(FString(TEXT("Name=")) + FString(std::string(1017, 'a').c_str())));
	APlayerController* PC = Level->SpawnPlayActor(P.ServerSide, ROLE_AutonomousProxy, Fits, Error);
	EXPECT_NE(PC, nullptr);
	P.ServerSide->Actor = nullptr;
}

// Travel data: a player arriving with a pawn gets the actors it carried,
// once, and only from the address the data was recorded for.
TEST_F(FSpawnPlayActorTest, TravellingActorsComeBackOnce)
{
	// The travelling class comes through the loader, which reads script
	// classes from package files only: a native class stands in here.
	UClass* ItemClass = AActor::StaticClass();
	UProperty* Ready = FindField<UProperty>(Game->GetClass(), TEXT("ReadyController"));
	ASSERT_NE(Ready, nullptr);
	UClass* ControllerClass = FindObject<UClass>(ANY_PACKAGE, TEXT("SpawnTestController"));
	const FString Text = TEXT("CLASS=Engine.Actor NAME=Item1\n{\n  Unknown=5\n}\nCLASS=Engine.NoSuchClass NAME=Item2\n{\n}\n");
	// 0: a remote player from the recorded host; 1: from another host; 2: a
	// local player of the same name as a remote player's entry (a listen
	// server's "Ann"), who gets nothing of it; 3: a local player's own entry
	// (recorded without an address).
	for (int Case = 0; Case < 4; Case++)
	{
		SCOPED_TRACE(Case);
		FTestPair P;
		APlayerController* PC =
		    Cast<APlayerController>(Level->SpawnActor(ControllerClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		APawn* Pawn = Cast<APawn>(Level->SpawnActor(APawn::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		ASSERT_NE(PC, nullptr);
		ASSERT_NE(Pawn, nullptr);
		PC->Pawn = Pawn;
		*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Game) + Ready->Offset) = PC;
		Level->TravelMap.Set(TEXT("Probe"), *Text);
		if (Case != 3)
			Level->TravelAddresses.Set(TEXT("Probe"), Case == 0 || Case == 2 ? *P.ServerSide->LowLevelGetRemoteAddress()
			                                                                 : TEXT("10.9.8.7:1"));
		FLevelLog Log;
		FString Error;
		UPlayer* Local = Case < 2 ? nullptr : ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
		UPlayer* Joining = Case < 2 ? static_cast<UPlayer*>(P.ServerSide) : Local;
		EXPECT_EQ(Level->SpawnPlayActor(Joining, ROLE_AutonomousProxy,
		                                FURL(nullptr, TEXT("Map?Name=Probe"), TRAVEL_Absolute), Error),
		          PC);
		AActor* Item = nullptr;
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (Level->Actors(i) && Level->Actors(i)->GetClass() == ItemClass && !Level->Actors(i)->bDeleteMe &&
			    Level->Actors(i)->Owner == Pawn)
				Item = Level->Actors(i);
		std::string All;
		for (const std::string& L : Log.Lines)
			All += L + "\n";
		if (Case == 0)
		{
			ASSERT_NE(Item, nullptr) << All;
			EXPECT_EQ(Item->Owner, Pawn);
			EXPECT_EQ(Level->TravelMap.Find(TEXT("Probe")), nullptr);
			const std::vector<std::string> Expected = {"SpawnTestGame Login ?Name=Probe", "SpawnTestGame PostLogin",
			                                           "SpawnTestController TravelPreAccept",
			                                           "SpawnTestController TravelPostAccept"};
			EXPECT_EQ(Log.Script, Expected);
			EXPECT_TRUE(Log.Has("Log: SpawnPlayActor: Spawned travelling actor")) << All;
			EXPECT_TRUE(Log.Has("Log: SpawnPlayActor: Cannot accept travelling class 'Engine.NoSuchClass'")) << All;
			Level->DestroyActor(Item);
		}
		else if (Case == 3)
		{
			ASSERT_NE(Item, nullptr) << All;
			EXPECT_EQ(Level->TravelMap.Find(TEXT("Probe")), nullptr);
			Level->DestroyActor(Item);
		}
		else
		{
			EXPECT_EQ(Item, nullptr);
			EXPECT_NE(Level->TravelMap.Find(TEXT("Probe")), nullptr);
			Level->TravelMap.Empty();
			Level->TravelAddresses.Empty();
		}
		*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Game) + Ready->Offset) = nullptr;
		P.ServerSide->Actor = nullptr;
		if (Local)
			Local->Actor = nullptr;
		PC->Player = nullptr;
	}
}

// The client's viewports across a change of level: every viewport gets a
// player of its own from the level's game, the old players (and their
// pawns) leave their level, and an abort to the entry level opens the main
// menu only where the GUI is not up already.
namespace
{
// A GUI controller whose OpenMenu logs its three texts.
UClass* MatchTestGUIClass()
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, TEXT("MatchTestGUI")))
		return Existing;
	FScriptClassBuilder B(TEXT("LevelTestScripts"), TEXT("MatchTestGUI"), UBaseGUIController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("OpenMenu"));
	UProperty* Menu = B.AddParm(F, TEXT("MenuClass"), FSkType::String());
	UProperty* Param1 = B.AddParm(F, TEXT("Param1"), FSkType::String());
	UProperty* Param2 = B.AddParm(F, TEXT("Param2"), FSkType::String());
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	// Log("OpenMenu " $ MenuClass $ " " $ Param1 $ " " $ Param2)
	A.Native(231).Native(112).Native(112).Native(112).Native(112);
	A.Native(112).StringConst(TEXT("OpenMenu ")).LocalVar(Menu).EndParms();
	A.StringConst(TEXT(" ")).EndParms().LocalVar(Param1).EndParms();
	A.StringConst(TEXT(" ")).EndParms().LocalVar(Param2).EndParms();
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

class FViewportMatchTest : public FSpawnPlayActorTest
{
protected:
	UGameEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UViewport* Viewports[2] = {};

	void SetUp() override
	{
		FSpawnPlayActorTest::SetUp();
		UObject* Transient = UObject::GetTransientPackage();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), Transient);
		Engine->Client = Client;
		Engine->AddToRoot();
		Client->AddToRoot();
		for (UViewport*& V : Viewports)
			V = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		ASSERT_EQ(Client->Viewports.Num(), 2);
	}
	void TearDown() override
	{
		Engine->DissociateViewports();
		for (UViewport* V : Viewports)
			V->GUIController = nullptr;
		Engine->GLevel = Engine->GEntry = nullptr;
		Engine->Client = nullptr;
		Engine->RemoveFromRoot();
		Client->RemoveFromRoot();
		FSpawnPlayActorTest::TearDown();
	}
	UBaseGUIController* NewGUI(UBOOL InputEnabled)
	{
		UBaseGUIController* GUI =
		    ConstructObject<UBaseGUIController>(MatchTestGUIClass(), UObject::GetTransientPackage());
		GUI->bInputEnabled = InputEnabled;
		return GUI;
	}
};
} // namespace

TEST_F(FViewportMatchTest, EveryViewportGetsAPlayerAndTheOldOnesLeave)
{
	APlayerController* First[2] = {};
	{
		FLevelLog Log;
		Engine->MatchViewportsToActors(Client, Level, FURL(nullptr, TEXT("Map?Name=Probe"), TRAVEL_Absolute), FString());
		for (int i = 0; i < 2; i++)
		{
			First[i] = Viewports[i]->Actor;
			ASSERT_NE(First[i], nullptr) << i;
			EXPECT_EQ(First[i]->GetClass()->GetName(), FString(TEXT("SpawnTestController")));
			EXPECT_EQ(First[i]->Player, Viewports[i]);
			EXPECT_EQ(First[i]->XLevel, Level);
			EXPECT_EQ(First[i]->Role, ROLE_Authority);
			EXPECT_EQ(First[i]->RemoteRole, ROLE_SimulatedProxy);
			EXPECT_TRUE(Log.Has("Log: Spawning new actor for Viewport " + Narrow(Viewports[i]->GetName())));
		}
		EXPECT_NE(First[0], First[1]);
		const std::vector<std::string> Expected = {"SpawnTestGame Login ?Name=Probe", "SpawnTestGame PostLogin",
		                                           "SpawnTestGame Login ?Name=Probe", "SpawnTestGame PostLogin"};
		EXPECT_EQ(Log.Script, Expected);
	}
	// The first player has a pawn: both leave the level with it.
	APawn* Pawn = Cast<APawn>(Level->SpawnActor(APawn::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	ASSERT_NE(Pawn, nullptr);
	First[0]->Pawn = Pawn;
	Engine->DissociateViewports();
	for (int i = 0; i < 2; i++)
	{
		EXPECT_EQ(Viewports[i]->Actor, nullptr) << i;
		EXPECT_EQ(First[i]->Player, nullptr) << i;
		EXPECT_TRUE(First[i]->bDeleteMe) << i;
	}
	EXPECT_TRUE(Pawn->bDeleteMe);
	// A viewport without a player, or a player outside any level, is passed over.
	Engine->DissociateViewports();
	// The next level gives new players.
	Engine->MatchViewportsToActors(Client, Level, FURL(nullptr, TEXT("Map"), TRAVEL_Absolute), FString());
	for (int i = 0; i < 2; i++)
	{
		ASSERT_NE(Viewports[i]->Actor, nullptr);
		EXPECT_NE(Viewports[i]->Actor, First[i]);
		EXPECT_FALSE(Viewports[i]->Actor->bDeleteMe);
	}
	// Nothing to do without a client or a level.
	Engine->MatchViewportsToActors(nullptr, Level, FURL(nullptr, TEXT("Map"), TRAVEL_Absolute), FString());
	Engine->MatchViewportsToActors(Client, nullptr, FURL(nullptr, TEXT("Map"), TRAVEL_Absolute), FString());
}

// "?closed" aborts to the entry level: no pending level ("GP=FALSE"), a new
// player for each viewport in the entry level, and the main menu on the
// viewport whose GUI is not taking input (a viewport without a GUI, or
// with its GUI up, opens nothing).
TEST_F(FViewportMatchTest, AbortToEntryMatchesInTheEntryLevelAndOpensTheMenu)
{
	Engine->GLevel = Engine->GEntry = Level;
	Engine->MainMenuClass = TEXT("MatchMenus.MainMenu");
	Viewports[0]->GUIController = NewGUI(0);
	Viewports[1]->GUIController = NewGUI(1);
	FLevelLog Log;
	FString Error;
	EXPECT_TRUE(Engine->Browse(FURL(nullptr, TEXT("?closed"), TRAVEL_Absolute), nullptr, Error));
	EXPECT_EQ(Error.Len(), 0);
	std::string All;
	for (const std::string& L : Log.Lines)
		All += L + "\n";
	EXPECT_TRUE(Log.Has("Log: GP=FALSE")) << All;
	for (UViewport* V : Viewports)
	{
		ASSERT_NE(V->Actor, nullptr) << All;
		EXPECT_EQ(V->Actor->XLevel, Level);
		EXPECT_TRUE(Log.Has("Log: Spawning new actor for Viewport " + Narrow(V->GetName()))) << All;
	}
	const std::vector<std::string> Expected = {"SpawnTestGame Login ?closed", "SpawnTestGame PostLogin",
	                                           "OpenMenu MatchMenus.MainMenu ?closed MatchingViewport",
	                                           "SpawnTestGame Login ?closed", "SpawnTestGame PostLogin"};
	EXPECT_EQ(Log.Script, Expected) << All;
	EXPECT_TRUE(Log.Has("Log: MatchViewportsToActors: MatchMenus.MainMenu")) << All;
	EXPECT_EQ(Engine->GLevel, Level);
}

// The menu an abort to the entry level opens: the profile menu while the
// entry game's profile is in progress, else the main menu; none for
// "?closed" while a connection is pending.
TEST_F(FViewportMatchTest, AbortToEntryOpensTheProfileMenuOfAGameInProgress)
{
	Engine->GLevel = Engine->GEntry = Level;
	Engine->MainMenuClass = TEXT("MatchMenus.MainMenu");
	Engine->ProfileMenuClass = TEXT("MatchMenus.ProfileMenu");
	Viewports[0]->GUIController = NewGUI(0);
	UGameProfile* Profile = ConstructObject<UGameProfile>(UGameProfile::StaticClass(), UObject::GetTransientPackage());
	const struct
	{
		const char* Name;
		bool bProfile;
		UBOOL bInProgress;
		bool bPending;
		const char* Menu;
	} Cases[] = {
	    {"no profile", false, 0, false, "MatchMenus.MainMenu"},
	    {"a profile not in progress", true, 0, false, "MatchMenus.MainMenu"},
	    {"a profile in progress", true, 1, false, "MatchMenus.ProfileMenu"},
	    {"closed while a connection is pending", true, 1, true, ""},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Game->CurrentGameProfile = Case.bProfile ? Profile : nullptr;
		Profile->bInProgress = Case.bInProgress;
		UPendingLevel* Pending =
		    Case.bPending ? static_cast<UPendingLevel*>(UObject::StaticConstructObject(UNetPendingLevel::StaticClass()))
		                  : nullptr;
		Engine->GPendingLevel = Pending;
		FLevelLog Log;
		FString Error;
		EXPECT_TRUE(Engine->Browse(FURL(nullptr, TEXT("?closed"), TRAVEL_Absolute), nullptr, Error));
		bool bOpened = false;
		for (const std::string& L : Log.Lines)
			bOpened = bOpened || L.rfind("Log: MatchViewportsToActors: ", 0) == 0;
		if (*Case.Menu)
			EXPECT_TRUE(Log.Has(std::string("Log: MatchViewportsToActors: ") + Case.Menu));
		else
			EXPECT_FALSE(bOpened) << "no menu";
		Engine->GPendingLevel = nullptr;
	}
	Game->CurrentGameProfile = nullptr;
}

// A refused local login is logged. Outside the entry level the viewport
// travels back to it ("?failed", whose abort opens the failure menu);
// when the entry level itself refuses, the viewport stays without a
// player and the program goes on.
TEST_F(FViewportMatchTest, ARefusedLoginGoesBackToTheEntryLevel)
{
	SetAnswer(Game, 1);
	for (int Case = 0; Case < 2; Case++)
	{
		SCOPED_TRACE(Case ? "in the entry level" : "in a map");
		Engine->GEntry = Case ? Level : nullptr;
		if (!Case)
		{
			static INT Count = 0;
			UPackage* EntryPkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("MatchEntry%i"), Count++));
			Engine->GEntry = ULevel::CreateLevel(EntryPkg, NAME_None, nullptr, 1);
		}
		for (UViewport* V : Viewports)
			V->PendingTravelURL = TEXT("");
		FLevelLog Log;
		Engine->MatchViewportsToActors(Client, Level, FURL(nullptr, TEXT("Map"), TRAVEL_Absolute), FString());
		for (UViewport* V : Viewports)
		{
			EXPECT_EQ(V->Actor, nullptr);
			EXPECT_TRUE(Log.Has("Error: Login of Viewport " + Narrow(V->GetName()) +
			                    " refused: Refused by the test game"));
			EXPECT_EQ(Narrow(*V->PendingTravelURL), Case ? "" : "?failed");
		}
	}
	Engine->GEntry = nullptr;
	SetAnswer(Game, 0);
}
