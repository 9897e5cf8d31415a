// Travelling actors: the travel text of one actor and of a pawn with its
// inventory, what a server travel exports of its players, the server
// travel's countdown in the engine's tick and the ignored connections
// meanwhile, and a client travel's export.
#include "EngineTestSupport.h"
#include "Level/LevelTestSupport.h"
#include "NetTestKit.h"
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ZrLevelTest;
using namespace ZrNetTest;

// A game engine that records the travel map of every Browse and loads
// nothing.
class UTravelRecordingEngine : public UGameEngine
{
	DECLARE_CLASS(UTravelRecordingEngine, UGameEngine, CLASS_Transient, EngineTest)
public:
	std::vector<std::pair<std::string, FTravelPairs>> Browsed;
	UTravelRecordingEngine() {}
	UBOOL Browse(FURL URL, const TMap<FString, FString>* TravelInfo, FString& Error,
	             const TMap<FString, FString>* /*TravelAddresses*/) override
	{
		Browsed.emplace_back(ZrTest::Narrow(*URL.Map), TravelInfo ? *TravelInfo : FTravelPairs());
		Error = TEXT("recorded");
		return 0;
	}
};
IMPLEMENT_CLASS(UTravelRecordingEngine)

namespace
{
// A travelling item: Charge, Slots[3], Friend (an actor) and Note travel;
// Untravelled does not. Friend's default is set by the test.
UClass* TravelItemClass()
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, TEXT("TravelTestItem")))
		return Existing;
	FScriptClassBuilder B(TEXT("LevelTestScripts"), TEXT("TravelTestItem"), AInventory::StaticClass());
	B.AddProperty(TEXT("Charge"), FSkType::Int(), CPF_Travel);
	B.AddProperty(TEXT("Slots"), FSkType::Int(), CPF_Travel, 3);
	B.AddProperty(TEXT("Friend"), FSkType::Object(AActor::StaticClass()), CPF_Travel);
	B.AddProperty(TEXT("Note"), FSkType::String(), CPF_Travel);
	B.AddProperty(TEXT("Untravelled"), FSkType::Int());
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	reinterpret_cast<AActor*>(B.GetClass()->GetDefaults())->bTravel = 1;
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

// A pawn that travels, with a travelling Vigour.
UClass* TravelPawnClass()
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, TEXT("TravelTestPawn")))
		return Existing;
	FScriptClassBuilder B(TEXT("LevelTestScripts"), TEXT("TravelTestPawn"), APawn::StaticClass());
	B.AddProperty(TEXT("Vigour"), FSkType::Int(), CPF_Travel);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	reinterpret_cast<AActor*>(B.GetClass()->GetDefaults())->bTravel = 1;
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

using ZrEngineTest::Field;

std::string Text(const FString& S)
{
	return Narrow(*S);
}

class FTravelTest : public testing::Test
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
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
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("TravelTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
	}
	void TearDown() override
	{
		Level->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
	}
	AActor* Spawn(UClass* Class, const TCHAR* Name = nullptr)
	{
		AActor* A = Level->SpawnActor(Class, Name ? FName(Name) : NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0),
		                              nullptr, 1);
		EXPECT_NE(A, nullptr);
		return A;
	}
	FString Export(AActor* Actor)
	{
		FStringOutputDevice Out;
		ExportTravel(Out, Actor);
		return Out;
	}
	// A player controller of Player with a travelling pawn carrying Items
	// and a replication info named Name (none when Name is null).
	APlayerController* Player(UPlayer* InPlayer, const TCHAR* Name, INT Items)
	{
		APlayerController* PC = Cast<APlayerController>(Spawn(APlayerController::StaticClass()));
		APawn* Pawn = Cast<APawn>(Spawn(TravelPawnClass()));
		PC->Player = InPlayer;
		PC->Pawn = Pawn;
		AActor* Last = Pawn;
		for (INT i = 0; i < Items; i++)
		{
			AActor* Item = Spawn(TravelItemClass());
			Field<INT>(Item, TEXT("Charge")) = 10 + i;
			Last->Inventory = static_cast<AInventory*>(Item);
			Last = Item;
		}
		if (Name)
		{
			PC->PlayerReplicationInfo = Cast<APlayerReplicationInfo>(Spawn(APlayerReplicationInfo::StaticClass()));
			PC->PlayerReplicationInfo->PlayerName = Name;
		}
		return PC;
	}
};
INT FTravelTest::Counter = 0;
} // namespace

TEST_F(FTravelTest, TheTravelTextOfOneActor)
{
	UClass* Class = TravelItemClass();
	AActor* Other = Spawn(Class, TEXT("OtherItem"));
	// Friend's default names an actor, so that an empty Friend differs.
	UObject*& DefaultFriend = *reinterpret_cast<UObject**>(Class->GetDefaults() +
	                                                       FindField<UProperty>(Class, TEXT("Friend"))->Offset);
	struct FCase
	{
		const char* Name;
		void (*Change)(AActor* A, AActor* Other);
		UBOOL bFriendDefault;
		std::string Lines; // between "{" and "}"
	};
	const FCase Cases[] = {
	    {"at its defaults", [](AActor*, AActor*) {}, 0, ""},
	    {"not travelling properties", [](AActor* A, AActor*) { Field<INT>(A, TEXT("Untravelled")) = 3; }, 0, ""},
	    {"one int", [](AActor* A, AActor*) { Field<INT>(A, TEXT("Charge")) = 7; }, 0, "Charge=7\r\n"},
	    {"an element of an array", [](AActor* A, AActor*) { Field<INT>(A, TEXT("Slots"), 2) = 4; }, 0,
	     "Slots[2]=4\r\n"},
	    {"an actor by its name", [](AActor* A, AActor* O) { Field<AActor*>(A, TEXT("Friend")) = O; }, 0, "Friend=OtherItem\r\n"},
	    {"an empty actor reference", [](AActor* A, AActor*) { Field<AActor*>(A, TEXT("Friend")) = nullptr; }, 1,
	     "Friend=None\r\nNone\r\n"},
	    {"a text with a line break", [](AActor* A, AActor*) { Field<FString>(A, TEXT("Note")) = TEXT("x\r\n}\r\nClass=Evil"); },
	     0, ""},
	    {"a plain text", [](AActor* A, AActor*) { Field<FString>(A, TEXT("Note")) = TEXT("Ready"); }, 0,
	     "Note=Ready\r\n"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		DefaultFriend = C.bFriendDefault ? Other : nullptr;
		AActor* A = Spawn(Class, TEXT("Item"));
		C.Change(A, Other);
		FLevelLog Log;
		const std::string Got = Text(Export(A));
		const std::string Header = "Class=LevelTestScripts.TravelTestItem Name=" + Text(A->GetName()) + "\r\n{\r\n";
		if (C.Lines.rfind("Friend=OtherItem", 0) == 0)
		{
			// The reference's own export follows on a line of its own.
			EXPECT_EQ(Got.rfind(Header + C.Lines, 0), 0u) << Got;
			EXPECT_EQ(std::count(Got.begin(), Got.end(), '\n'), 5) << Got;
		}
		else
			EXPECT_EQ(Got, Header + C.Lines + "}\r\n");
		EXPECT_EQ(Log.Has("Warning: Travelling " + Text(A->GetName()) + ": Note holds a line break and stays behind"),
		          std::string(C.Name) == "a text with a line break");
		EXPECT_TRUE(Log.Has("Log: Exporting travelling actor of class LevelTestScripts.TravelTestItem"));
		Level->DestroyActor(A);
		Level->CleanupDestroyed(1);
	}
	DefaultFriend = nullptr;
	// An actor that does not travel writes nothing, not even its header.
	AActor* Plain = Spawn(AActor::StaticClass());
	FLevelLog Log;
	EXPECT_EQ(Text(Export(Plain)), "");
	EXPECT_TRUE(Log.Has("Log: Exporting travelling actor of class Engine.Actor"));
}

TEST_F(FTravelTest, APawnTravelsWithItsInventoryInChainOrder)
{
	APlayerController* PC = Player(nullptr, nullptr, 2);
	APawn* Pawn = PC->Pawn;
	Field<INT>(Pawn, TEXT("Vigour")) = 3;
	AActor* First = Pawn->Inventory;
	AActor* Second = First->Inventory;
	const std::string Expected = "Class=LevelTestScripts.TravelTestPawn Name=" + Text(Pawn->GetName()) +
	                             "\r\n{\r\nVigour=3\r\n}\r\n" + "Class=LevelTestScripts.TravelTestItem Name=" +
	                             Text(First->GetName()) + "\r\n{\r\nCharge=10\r\n}\r\n" +
	                             "Class=LevelTestScripts.TravelTestItem Name=" + Text(Second->GetName()) +
	                             "\r\n{\r\nCharge=11\r\n}\r\n";
	EXPECT_EQ(Text(appExportTravelChain(Pawn)), Expected);
	// A chain that loops back is walked once.
	Second->Inventory = static_cast<AInventory*>(First);
	const std::string Looped = Text(appExportTravelChain(Pawn));
	EXPECT_LT(Looped.size(), 2000u * Expected.size());
	Second->Inventory = nullptr;
	EXPECT_EQ(Text(appExportTravelChain(nullptr)), "");
}

// The server travel's export: every player with a player object, a pawn
// and a replication info, by name; a remote player's address without its
// port; the level's earlier travel data kept.
TEST_F(FTravelTest, AServerTravelExportsEachNamedPlayer)
{
	FTestPair P;
	Level->TravelMap.Set(TEXT("Earlier"), TEXT("kept"));
	APlayerController* Remote = Player(P.ServerSide, TEXT("Probe"), 1);
	APlayerController* Nameless = Player(P.ServerSide, nullptr, 1);
	APlayerController* NoPawn = Player(P.ServerSide, TEXT("Walker"), 0);
	Level->DestroyActor(NoPawn->Pawn);
	NoPawn->Pawn = nullptr;
	APlayerController* NoPlayer = Player(nullptr, TEXT("Ghost"), 1);
	FTravelPairs Travel, Addresses;
	FLevelLog Log;
	appExportServerTravel(Level, Travel, Addresses);
	ASSERT_NE(Travel.Find(TEXT("Probe")), nullptr);
	EXPECT_EQ(Text(*Travel.Find(TEXT("Probe"))), Text(appExportTravelChain(Remote->Pawn)));
	ASSERT_NE(Travel.Find(TEXT("Earlier")), nullptr);
	EXPECT_EQ(Travel.Find(TEXT("Walker")), nullptr);
	EXPECT_EQ(Travel.Find(TEXT("Ghost")), nullptr);
	EXPECT_EQ(Travel.Num(), 2);
	const FString Address = P.ServerSide->LowLevelGetRemoteAddress();
	ASSERT_NE(Address.InStr(TEXT(":")), -1) << Text(Address);
	ASSERT_NE(Addresses.Find(TEXT("Probe")), nullptr);
	EXPECT_EQ(Text(*Addresses.Find(TEXT("Probe"))), Text(Address.Left(Address.InStr(TEXT(":"), 1))));
	EXPECT_TRUE(Log.Has("Log: Server travel: " + Text(Nameless->GetName()) +
	                    " has no replication info, its items stay behind"));
	(void)NoPlayer;
	P.ServerSide->Actor = nullptr;
	for (APlayerController* PC : {Remote, Nameless, NoPawn})
		PC->Player = nullptr;
}

// Unclaimed entries go on with every server travel, held to the newest 256
// (the player's own entry made the newest each time).
TEST_F(FTravelTest, UnclaimedTravelEntriesAreCappedOldestFirst)
{
	FTestPair P;
	Level->TravelMap.Set(TEXT("Gone"), TEXT("kept"));
	APlayerController* Remote = Player(P.ServerSide, TEXT("Probe"), 1);
	for (INT Round = 0; Round < 3; Round++)
	{
		FTravelPairs Travel, Addresses;
		appExportServerTravel(Level, Travel, Addresses);
		ASSERT_NE(Travel.Find(TEXT("Gone")), nullptr) << Round;
		EXPECT_NE(Travel.Find(TEXT("Probe")), nullptr) << Round;
		EXPECT_EQ(Travel.Num(), 2) << Round;
		Level->TravelMap = Travel;
		Level->TravelAddresses = Addresses;
	}
	Level->TravelMap.Empty();
	for (INT i = 0; i < 300; i++)
		Level->TravelMap.Set(*FString::Printf(TEXT("Name%03i"), i), TEXT("x"));
	FTravelPairs Travel, Addresses;
	FLevelLog Log;
	appExportServerTravel(Level, Travel, Addresses);
	EXPECT_EQ(Travel.Num(), 256);
	// 300 names and the player's: the 45 oldest go, the player stays.
	EXPECT_EQ(Travel.Find(TEXT("Name044")), nullptr);
	EXPECT_NE(Travel.Find(TEXT("Name045")), nullptr);
	EXPECT_NE(Travel.Find(TEXT("Name299")), nullptr);
	EXPECT_NE(Travel.Find(TEXT("Probe")), nullptr);
	EXPECT_TRUE(Log.Has("Log: Server travel: 45 unclaimed travel entries dropped, the newest 256 kept"));
	Level->TravelMap.Empty();
	Level->TravelAddresses.Empty();
	P.ServerSide->Actor = nullptr;
	Remote->Player = nullptr;
}

// The travel data of a remote player is handed back when it comes from the
// recorded host, whatever its port now.
TEST(TravelAddress, PortsAreNotCompared)
{
	const struct
	{
		const char* In;
		const char* Out;
	} Cases[] = {{"127.0.0.1:7777", "127.0.0.1"}, {"127.0.0.2", "127.0.0.2"}, {"", ""}, {"a:b:1", "a:b"}};
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(*appAddressWithoutPort(FString(C.In))), C.Out) << C.In;
}

// While a server travel is pending the level ignores new clients (no
// answer, so that they retry); otherwise it accepts them.
TEST_F(FTravelTest, ConnectionsAreIgnoredDuringAServerTravel)
{
	FTestPair P;
	Level->NetDriver = P.ServerDriver;
	FLevelLog Log;
	EXPECT_EQ(Level->NotifyAcceptingConnection(), ACCEPTC_Accept);
	Level->GetLevelInfo()->ServerTravelURL = TEXT("NextMap");
	EXPECT_EQ(Level->NotifyAcceptingConnection(), ACCEPTC_Ignore);
	EXPECT_TRUE(Log.Has("DevNet: NotifyAcceptingConnection: Server " + Text(Level->GetName()) + " refused"));
	Level->GetLevelInfo()->ServerTravelURL = TEXT("");
	Level->NetDriver = nullptr;
}

// The engine's tick carries out a server travel: a positive countdown only
// counts; "?RESTART" exports nothing; otherwise the players' items go
// along when asked.
TEST_F(FTravelTest, TheTickCountsDownThenTravels)
{
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->AddToRoot();
	Engine->GLevel = Level;
	Level->Engine = Engine;
	ALevelInfo* Info = Level->GetLevelInfo();
	APlayerController* PC = Player(nullptr, TEXT("Probe"), 1);
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	PC->Player = Viewport;
	struct FCase
	{
		const char* Name;
		const TCHAR* URL;
		UBOOL bItems;
		UBOOL bExports;
	};
	const FCase Cases[] = {
	    {"with items", TEXT("NoSuchTravelMap"), 1, 1},
	    {"without items", TEXT("NoSuchTravelMap"), 0, 0},
	    {"a restart", TEXT("?RESTART"), 1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Engine->GLevel = Level;
		Info->ServerTravelURL = C.URL;
		Info->bServerTravelItems = C.bItems;
		Info->ServerTravelCountdown = 1.f;
		Viewport->PendingTravelURL = TEXT("Elsewhere");
		{
			FLevelLog Log;
			Engine->Tick(0.4f);
			EXPECT_FLOAT_EQ(Info->ServerTravelCountdown, 0.6f);
			EXPECT_EQ(Text(Info->ServerTravelURL), Narrow(C.URL));
			for (const std::string& L : Log.Lines)
				EXPECT_EQ(L.find("Server switch level"), std::string::npos) << L;
		}
		FLevelLog Log;
		Engine->Tick(0.7f);
		EXPECT_EQ(Info->ServerTravelURL.Len(), 0);
		EXPECT_TRUE(Log.Has("Log: Server switch level: " + Narrow(C.URL)));
		EXPECT_EQ(Log.Has("Log: Exporting travelling actor of class LevelTestScripts.TravelTestPawn"), C.bExports);
		// A local player's own travel gives way to the server's.
		EXPECT_EQ(Viewport->PendingTravelURL.Len() == 0, C.bExports);
	}
	PC->Player = nullptr;
	Engine->GLevel = nullptr;
	Level->Engine = nullptr;
	Engine->RemoveFromRoot();
}

// A local player's own travel: with items its pawn's chain goes under its
// name; with items and no pawn, and without items, the map is empty.
TEST_F(FTravelTest, AClientTravelCarriesItsPawnsItems)
{
	UTravelRecordingEngine* Engine =
	    ConstructObject<UTravelRecordingEngine>(UTravelRecordingEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->AddToRoot();
	Engine->GLevel = Level;
	Level->Engine = Engine;
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), Client);
	Engine->Client = Client;
	Client->Viewports.AddItem(Viewport);
	struct FCase
	{
		const char* Name;
		UBOOL bPawn;
		UBOOL bItems;
		UBOOL bCarried;
	};
	const FCase Cases[] = {
	    {"a pawn with items", 1, 1, 1},
	    {"items and no pawn", 0, 1, 0},
	    {"a pawn, no items asked", 1, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		APlayerController* PC = Player(Viewport, TEXT("Probe"), 2);
		if (!C.bPawn)
		{
			for (AActor* Item = PC->Pawn->Inventory; Item;)
			{
				AActor* Next = Item->Inventory;
				Level->DestroyActor(Item);
				Item = Next;
			}
			Level->DestroyActor(PC->Pawn);
			PC->Pawn = nullptr;
		}
		const FString Chain = appExportTravelChain(PC->Pawn);
		Viewport->Actor = PC;
		Viewport->PendingTravelURL = TEXT("TravelTarget");
		Viewport->PendingTravelType = TRAVEL_Absolute;
		Viewport->bPendingTravelItems = C.bItems;
		Engine->Browsed.clear();
		FLevelLog Log;
		Engine->Tick(0.1f);
		ASSERT_EQ(Engine->Browsed.size(), 1u);
		EXPECT_EQ(Engine->Browsed[0].first, "TravelTarget");
		const FTravelPairs& Map = Engine->Browsed[0].second;
		EXPECT_EQ(Log.Has("Log: Export travel for: Probe"), bool(C.bItems));
		if (C.bCarried)
		{
			ASSERT_EQ(Map.Num(), 1);
			ASSERT_NE(Map.Find(TEXT("Probe")), nullptr);
			EXPECT_EQ(Text(*Map.Find(TEXT("Probe"))), Text(Chain));
			EXPECT_NE(Text(Chain).find("TravelTestItem"), std::string::npos);
		}
		else
			EXPECT_EQ(Map.Num(), 0);
		EXPECT_EQ(Viewport->PendingTravelURL.Len(), 0);
		Viewport->Actor = nullptr;
		PC->Player = nullptr;
	}
	Client->Viewports.Empty();
	Engine->Client = nullptr;
	Engine->GLevel = nullptr;
	Level->Engine = nullptr;
	Engine->RemoveFromRoot();
}
