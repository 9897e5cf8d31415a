// A player's console commands visit the receivers around its controller in
// a fixed order: the level, the game, the HUD, the two command helpers, the
// controller, its input object, the pawn with its weapon and selected item,
// the engine and the local interactions. Each receiver here records that it
// was asked (and by which executor) and takes one word of its own.
#include "LevelTestSupport.h"
#include "NetTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ZrLevelTest;

namespace
{
// Sends console commands through UPlayer::Exec and checks who is asked, in which order and where
// the routing stops. The macro makes a receiver class that hands each command to PlayerExecRecord,
// which notes the question in GPlayerExecTrace and accepts just the command that carries its own
// word. The test links one receiver of each kind to a player, leaves some out in turn, and
// compares the trace with an order worked out from those present. The trace is global, so it has
// to be reset before each command.
struct FPlayerExecTrace
{
	std::vector<std::string> Asked;
	std::vector<UObject*> Executors;
};
FPlayerExecTrace GPlayerExecTrace;

// Records the receiver's name and answers whether the command is its word.
UBOOL PlayerExecRecord(const char* Name, const TCHAR* Cmd, UObject* Executor)
{
	// The question is recorded before it is answered, so a receiver that refuses shows in the
	// trace too. Both lists grow together, so one index names a receiver and its executor. The
	// pawn, for example, takes ROUTEPAWN and refuses everything else.
	GPlayerExecTrace.Asked.push_back(Name);
	GPlayerExecTrace.Executors.push_back(Executor);
	return Narrow(Cmd) == std::string("ROUTE") + Name;
}
} // namespace

// The override replaces the script lookup of the base class, so a receiver reacts to its own word
// and to none of the base's commands.
#define ZR_PLAYER_EXEC_RECEIVER(Class, Super, Word)                                                                    \
	class Class : public Super                                                                                         \
	{                                                                                                                  \
		DECLARE_CLASS(Class, Super, CLASS_Transient, Engine)                                                           \
	public:                                                                                                            \
		Class() {}                                                                                                     \
		UBOOL ScriptConsoleExec(const TCHAR* Cmd, FOutputDevice&, UObject* Executor) override                          \
		{                                                                                                              \
			return PlayerExecRecord(Word, Cmd, Executor);                                                              \
		}                                                                                                              \
	};                                                                                                                 \
	IMPLEMENT_CLASS(Class)

ZR_PLAYER_EXEC_RECEIVER(APlayerExecGame, AGameInfo, "GAME")
ZR_PLAYER_EXEC_RECEIVER(APlayerExecHUD, AHUD, "HUD")
ZR_PLAYER_EXEC_RECEIVER(UPlayerExecCheats, UCheatManager, "CHEATS")
ZR_PLAYER_EXEC_RECEIVER(UPlayerExecAdmin, UAdminBase, "ADMIN")
ZR_PLAYER_EXEC_RECEIVER(APlayerExecController, APlayerController, "CONTROLLER")
ZR_PLAYER_EXEC_RECEIVER(UPlayerExecInput, UPlayerInput, "INPUT")
ZR_PLAYER_EXEC_RECEIVER(APlayerExecPawn, APawn, "PAWN")
ZR_PLAYER_EXEC_RECEIVER(APlayerExecWeapon, AWeapon, "WEAPON")
ZR_PLAYER_EXEC_RECEIVER(APlayerExecItem, AInventory, "ITEM")
ZR_PLAYER_EXEC_RECEIVER(UPlayerExecInteraction, UInteraction, "INTERACTION")

// An engine that records like the script receivers.
class UPlayerExecEngine : public UEngine
{
	DECLARE_CLASS(UPlayerExecEngine, UEngine, CLASS_Transient, Engine)
public:
	UPlayerExecEngine() {}
	// The engine is asked through Exec, which passes no executor, so a null is recorded to keep
	// the two lists in step; the executor check leaves this entry out.
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override { return PlayerExecRecord("ENGINE", Cmd, nullptr); }
	// Never initialised: nothing of the engine's globals to shut down.
	void Destroy() override { USubsystem::Destroy(); }
};
IMPLEMENT_CLASS(UPlayerExecEngine)

namespace
{
class FPlayerExecTest : public testing::Test
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		ZrNetTest::EnsureNetObjects();
		// A fresh package name for each test keeps the levels of earlier tests out of the way.
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("PlayerExecTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
	}
	void TearDown() override { Level->RemoveFromRoot(); }
};
INT FPlayerExecTest::Counter = 0;
} // namespace

TEST_F(FPlayerExecTest, CommandsVisitTheReceiversInOrder)
{
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	UObject* Transient = UObject::GetTransientPackage();
	UPlayerExecEngine* Engine = ConstructObject<UPlayerExecEngine>(UPlayerExecEngine::StaticClass(), Transient);
	UEngine* SavedEngine = Level->Engine;
	Level->Engine = Engine;
	AGameInfo* SavedGame = Info->Game;
	Info->Game = Cast<AGameInfo>(Level->SpawnActor(APlayerExecGame::StaticClass()));
	APlayerController* PC = Cast<APlayerController>(Level->SpawnActor(APlayerExecController::StaticClass()));
	APawn* Pawn = Cast<APawn>(Level->SpawnActor(APlayerExecPawn::StaticClass()));
	AHUD* HUD = Cast<AHUD>(Level->SpawnActor(APlayerExecHUD::StaticClass()));
	AWeapon* Weapon = Cast<AWeapon>(Level->SpawnActor(APlayerExecWeapon::StaticClass()));
	AInventory* Item = Cast<AInventory>(Level->SpawnActor(APlayerExecItem::StaticClass()));
	ASSERT_TRUE(Info->Game && PC && Pawn && HUD && Weapon && Item);
	UCheatManager* Cheats = ConstructObject<UCheatManager>(UPlayerExecCheats::StaticClass(), Transient);
	UAdminBase* Admin = ConstructObject<UAdminBase>(UPlayerExecAdmin::StaticClass(), Transient);
	UPlayerInput* Input = ConstructObject<UPlayerInput>(UPlayerExecInput::StaticClass(), Transient);
	UInteraction* Interaction = ConstructObject<UInteraction>(UPlayerExecInteraction::StaticClass(), Transient);
	UPlayer* Player = ConstructObject<UPlayer>(UPlayer::StaticClass(), Transient);
	// The transient package does not keep its objects alive, so they are rooted until the end of
	// the test.
	UObject* Keep[] = {Engine, Cheats, Admin, Input, Interaction, Player};
	for (UObject* O : Keep)
		O->AddToRoot();

	PC->HUDActor = HUD;
	PC->CheatManager = Cheats;
	PC->AdminManager = Admin;
	PC->PlayerInput = Input;
	// The empty entry comes first, so the routing has to step over it to reach the real
	// interaction.
	Player->LocalInteractions.AddItem(nullptr);
	Player->LocalInteractions.AddItem(Interaction);
	Player->Actor = PC;

	const std::vector<std::string> All = {"GAME",  "HUD",  "CHEATS", "ADMIN",  "CONTROLLER", "INPUT",
	                                      "PAWN",  "WEAPON", "ITEM", "ENGINE", "INTERACTION"};
	// What the routing asks before the command's own receiver: every word
	// of the order up to and including it.
	auto Upto = [&](const std::vector<std::string>& Order, const std::string& Word) {
		std::vector<std::string> Out;
		for (const std::string& W : Order)
		{
			Out.push_back(W);
			if (W == Word)
				break;
		}
		return Out;
	};
	// In the case without a pawn the weapon and the item are still set on the pawn, but the
	// controller no longer leads there, so neither may be asked.
	struct
	{
		const char* Name;
		UBOOL bPawn, bWeapon, bItem, bHUD;
	} Setups[] = {
	    {"everything", 1, 1, 1, 1},
	    {"no pawn", 0, 1, 1, 1},
	    {"pawn without weapon", 1, 0, 1, 1},
	    {"pawn without item", 1, 1, 0, 1},
	    {"no HUD", 1, 1, 1, 0},
	};
	FStringOutputDevice Out;
	for (const auto& S : Setups)
	{
		SCOPED_TRACE(S.Name);
		PC->Pawn = S.bPawn ? Pawn : nullptr;
		Pawn->Weapon = S.bWeapon ? Weapon : nullptr;
		Pawn->SelectedItem = S.bItem ? Item : nullptr;
		PC->HUDActor = S.bHUD ? HUD : nullptr;
		std::vector<std::string> Order;
		// Drops the receivers this setup cannot reach. Without a pawn, for example, GAME, HUD,
		// CHEATS, ADMIN, CONTROLLER, INPUT, ENGINE and INTERACTION remain.
		for (const std::string& W : All)
			if ((W != "PAWN" && W != "WEAPON" && W != "ITEM") || S.bPawn)
				if ((W != "WEAPON" || S.bWeapon) && (W != "ITEM" || S.bItem) && (W != "HUD" || S.bHUD))
					Order.push_back(W);
		// The words of absent receivers are sent as well. ROUTEHUD without a HUD has to pass
		// everybody in the order and come back refused, while ROUTECHEATS with everything present
		// stops after GAME, HUD and CHEATS.
		for (const std::string& W : All)
		{
			SCOPED_TRACE(W);
			GPlayerExecTrace = FPlayerExecTrace();
			const UBOOL Present = std::find(Order.begin(), Order.end(), W) != Order.end();
			const FString Cmd(("ROUTE" + W).c_str());
			EXPECT_EQ(Player->Exec(*Cmd, Out), Present);
			EXPECT_EQ(GPlayerExecTrace.Asked, Present ? Upto(Order, W) : Order);
			// The script receivers get the controller's pawn as executor.
			for (size_t i = 0; i < GPlayerExecTrace.Asked.size(); i++)
			{
				if (GPlayerExecTrace.Asked[i] != "ENGINE")
				{
					// Without a pawn the executor is null, not the controller.
					EXPECT_EQ(GPlayerExecTrace.Executors[i], S.bPawn ? Pawn : nullptr) << GPlayerExecTrace.Asked[i];
				}
			}
		}
	}

	// A command the level takes reaches nobody else.
	GPlayerExecTrace = FPlayerExecTrace();
	EXPECT_TRUE(Player->Exec(TEXT("SHOWPOINTCHECK"), Out));
	EXPECT_TRUE(GPlayerExecTrace.Asked.empty());
	// Asked directly, the level accepts the same command, which shows that it was the level that
	// took it above.
	EXPECT_TRUE(Level->Exec(TEXT("SHOWPOINTCHECK"), Out));
	// Without a controller nobody is asked.
	Player->Actor = nullptr;
	GPlayerExecTrace = FPlayerExecTrace();
	EXPECT_FALSE(Player->Exec(TEXT("ROUTEINTERACTION"), Out));
	EXPECT_TRUE(GPlayerExecTrace.Asked.empty());

	// The links are cut before the objects go, so that nothing destroyed below is still referred
	// to by the controller or the pawn.
	PC->Pawn = nullptr;
	PC->HUDActor = nullptr;
	PC->CheatManager = nullptr;
	PC->AdminManager = nullptr;
	PC->PlayerInput = nullptr;
	Pawn->Weapon = nullptr;
	Pawn->SelectedItem = nullptr;
	AActor* Game = Info->Game;
	Info->Game = SavedGame;
	Level->Engine = SavedEngine;
	for (AActor* A : {static_cast<AActor*>(PC), static_cast<AActor*>(Pawn), static_cast<AActor*>(HUD),
	                  static_cast<AActor*>(Weapon), static_cast<AActor*>(Item), Game})
		Level->DestroyActor(A);
	for (UObject* O : Keep)
	{
		O->RemoveFromRoot();
		// Destroyed at once rather than left to a later collection. For the engine this runs the
		// short Destroy above.
		O->ConditionalDestroy();
	}
}
