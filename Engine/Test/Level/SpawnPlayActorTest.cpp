// Spawning a player into the level: the game's Login makes the controller,
// which gets its player and roles; a refusal comes back with the game's
// error; an option text too long for its buffer is refused. The game and
// controller are script classes made here.
#include "LevelTestSupport.h"
#include "NetTestKit.h"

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
