// A listening level's answers to its net driver (accepting connections and
// channels, files) and the welcome that ends a login, on the in-memory test
// transport.
#include "LevelTestSupport.h"
#include "NetTestKit.h"

#include <gtest/gtest.h>

using namespace ZrLevelTest;
using namespace ZrNetTest;

namespace
{
class FLevelNetTest : public testing::Test
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		EnsureNetObjects();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelNetTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
	}
	void TearDown() override
	{
		Level->NetDriver = nullptr;
		Level->RemoveFromRoot();
	}
	bool Has(const FLevelLog& Log, const std::string& Line)
	{
		for (const std::string& L : Log.Lines)
			if (L == Line)
				return true;
		return false;
	}
};
INT FLevelNetTest::Counter = 0;
} // namespace

TEST_F(FLevelNetTest, ServerAcceptsConnectionsAndClientRefuses)
{
	FTestPair P;
	{
		Level->NetDriver = P.ServerDriver;
		FLevelLog Log;
		EXPECT_EQ(Level->NotifyAcceptingConnection(), ACCEPTC_Accept);
		EXPECT_TRUE(Has(Log, "DevNet: NotifyAcceptingConnection: Server " + Narrow(Level->GetName()) + " accept"));
		Level->NotifyAcceptedConnection(P.ServerSide);
		const std::string Open = "NetComeGo: Open " + Narrow(Level->GetName()) + " ";
		bool Found = false;
		for (const std::string& L : Log.Lines)
			Found = Found || (L.rfind(Open, 0) == 0 && L.find(Narrow(*P.ServerSide->LowLevelGetRemoteAddress())) != std::string::npos);
		EXPECT_TRUE(Found);
		EXPECT_TRUE(Level->NotifySendingFile(P.ServerSide, FGuid()));
		EXPECT_TRUE(Has(Log, "DevNet: Client requested file: Allowed"));
	}
	{
		Level->NetDriver = P.ClientDriver;
		FLevelLog Log;
		EXPECT_EQ(Level->NotifyAcceptingConnection(), ACCEPTC_Reject);
		EXPECT_TRUE(Has(Log, "DevNet: NotifyAcceptingConnection: Client refused"));
		EXPECT_FALSE(Level->NotifySendingFile(P.ClientSide, FGuid()));
		EXPECT_TRUE(Has(Log, "DevNet: Server requested file: Refused"));
	}
}

TEST_F(FLevelNetTest, ChannelAcceptance)
{
	FTestPair P;
	struct
	{
		bool Server;
		INT Type;
		INT Index;
		bool Accepted;
		const char* Line; // the tail of the logged line, null for none
	} const Cases[] = {
	    {true, CHTYPE_Control, 0, true, "NotifyAcceptingChannel Control 0 server "},
	    {true, CHTYPE_Control, 3, false, "NotifyAcceptingChannel 1 3 server "},
	    {true, CHTYPE_File, 5, true, "NotifyAcceptingChannel File 5 server "},
	    {true, CHTYPE_Voice, 6, false, "NotifyAcceptingChannel 4 6 server "},
	    {true, CHTYPE_Actor, 7, false, "NotifyAcceptingChannel 2 7 server "},
	    {false, CHTYPE_Actor, 7, true, nullptr},
	    {false, CHTYPE_Voice, 8, true, nullptr},
	    {false, CHTYPE_File, 9, false, "Client refusing unwanted channel of type 3"},
	    {false, CHTYPE_Control, 10, false, "Client refusing unwanted channel of type 1"},
	};
	for (const auto& C : Cases)
	{
		Level->NetDriver = C.Server ? static_cast<UNetDriver*>(P.ServerDriver) : P.ClientDriver;
		UControlChannel* Channel = ConstructObject<UControlChannel>(UControlChannel::StaticClass());
		Channel->Connection = C.Server ? static_cast<UNetConnection*>(P.ServerSide) : P.ClientSide;
		Channel->ChType = C.Type;
		Channel->ChIndex = C.Index;
		FLevelLog Log;
		EXPECT_EQ(bool(Level->NotifyAcceptingChannel(Channel)), C.Accepted) << C.Type << " " << C.Index;
		if (C.Line)
		{
			bool Found = false;
			for (const std::string& L : Log.Lines)
				Found = Found || L.rfind(std::string("DevNet: ") + C.Line, 0) == 0;
			EXPECT_TRUE(Found) << C.Line;
		}
		Channel->Connection = nullptr;
		appNetDestroyObject(Channel);
	}
}

TEST_F(FLevelNetTest, WelcomeSendsOneUsesLinePerPackageThenWelcome)
{
	FTestPair P;
	Level->NetDriver = P.ServerDriver;
	// Two packages of the master map, in order.
	UPackageMap* Master = P.ServerDriver->MasterMap;
	Master->List.Empty();
	FPackageInfo A, B;
	A.Package = UObject::CreatePackage(nullptr, TEXT("WelcomeFirst"));
	A.Guid = FGuid(0x1, 0xAB, 0xC0FFEE, 0xDEADBEEF);
	A.PackageFlags = 1;
	A.FileSize = 1234;
	A.LocalGeneration = 2;
	A.FileName = TEXT("../Maps/Sub\\Dir:WelcomeFirst.krv");
	B.Package = UObject::CreatePackage(nullptr, TEXT("WelcomeSecond"));
	B.LocalGeneration = 1;
	Master->List.AddItem(A);
	Master->List.AddItem(B);

	// The client end's control channel is open once a line went through.
	P.ClientSide->Logf(TEXT("HELLO"));
	for (int i = 0; i < 5 && P.ServerNotify.Texts.Num() == 0; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ServerNotify.Texts.Num(), 1);
	ASSERT_TRUE(P.ServerSide->Channels[0]);
	P.ClientNotify.Texts.Empty();
	Level->WelcomePlayer(P.ServerSide, TEXT("EXTRA=1"));
	for (int i = 0; i < 5; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ClientNotify.Texts.Num(), 3);
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(0)),
	          "USES GUID=00000001000000AB00C0FFEEDEADBEEF PKG=WelcomeFirst FLAGS=1 SIZE=1234 GEN=2 FNAME=WelcomeFirst.krv");
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(1)),
	          "USES GUID=00000000000000000000000000000000 PKG=WelcomeSecond FLAGS=0 SIZE=0 GEN=1 FNAME=");
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(2)), "WELCOME LEVEL=" + Narrow(Pkg->GetName()) + " GAME= LONE=0 EXTRA=1");
	EXPECT_EQ(P.ServerSide->PackageMap->List.Num(), 2);
	P.ServerSide->PackageMap->List.Empty();
	Master->List.Empty();
}

namespace
{
// A download class as the welcome sees one: its defaults give the
// parameters and the compression flag.
class ULevelNetTestDownload : public UObject
{
	DECLARE_CLASS(ULevelNetTestDownload, UObject, CLASS_Transient, Engine)
public:
	FStringNoInit DownloadParams;
	UBOOL UseCompression;
	ULevelNetTestDownload() {}
	void StaticConstructor()
	{
		appDeclareNativeProperty<UStrProperty>(this, &DownloadParams, TEXT("DownloadParams"), 0);
		appDeclareNativeProperty<UBoolProperty>(this, &UseCompression, TEXT("UseCompression"), 0);
		DownloadParams = TEXT("http://redirect.invalid/files");
		UseCompression = 1;
	}
};
} // namespace
IMPLEMENT_CLASS(ULevelNetTestDownload)

// After the USES lines, one DLMGR line per configured download manager
// whose class loads and has parameters; unknown classes, classes that are
// not download classes and empty parameters send nothing.
TEST_F(FLevelNetTest, WelcomeAnnouncesTheDownloadManagers)
{
	ULevelNetTestDownload::StaticClass();
	FTestPair P;
	Level->NetDriver = P.ServerDriver;
	P.ServerDriver->MasterMap->List.Empty();
	P.ServerDriver->DownloadManagers.Empty();
	for (const TCHAR* Name : {TEXT("Engine.LevelNetTestNoSuchDownload"), TEXT("Engine.Level"),
	                          TEXT("Engine.LevelNetTestDownload")})
		new (P.ServerDriver->DownloadManagers) FString(Name);
	P.ClientSide->Logf(TEXT("HELLO"));
	for (int i = 0; i < 5 && P.ServerNotify.Texts.Num() == 0; i++)
		P.Tick(0.1f);
	ASSERT_TRUE(P.ServerSide->Channels[0]);
	P.ClientNotify.Texts.Empty();
	Level->WelcomePlayer(P.ServerSide);
	for (int i = 0; i < 5; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ClientNotify.Texts.Num(), 2);
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(0)),
	          "DLMGR CLASS=Engine.LevelNetTestDownload PARAMS=http://redirect.invalid/files COMPRESSION=1");
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(1)), "WELCOME LEVEL=" + Narrow(Pkg->GetName()) + " GAME= LONE=0");
	// A lone-player level says so.
	Level->GetLevelInfo()->bLonePlayer = 1;
	P.ClientNotify.Texts.Empty();
	Level->WelcomePlayer(P.ServerSide);
	for (int i = 0; i < 5; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ClientNotify.Texts.Num(), 2);
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(1)), "WELCOME LEVEL=" + Narrow(Pkg->GetName()) + " GAME= LONE=1");
	Level->GetLevelInfo()->bLonePlayer = 0;

	// Without parameters the manager is not announced.
	ULevelNetTestDownload* Defaults =
	    static_cast<ULevelNetTestDownload*>(ULevelNetTestDownload::StaticClass()->GetDefaultObject());
	const FString Saved = Defaults->DownloadParams;
	Defaults->DownloadParams = FString();
	P.ClientNotify.Texts.Empty();
	Level->WelcomePlayer(P.ServerSide);
	for (int i = 0; i < 5; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ClientNotify.Texts.Num(), 1);
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(0)).rfind("WELCOME ", 0), 0u);
	Defaults->DownloadParams = Saved;
	P.ServerDriver->DownloadManagers.Empty();
}

// A map's default game type from its file name: the first game record whose
// prefix, followed by "-", starts the name (without case); a level info
// whose game type names a loaded class keeps it.
TEST_F(FLevelNetTest, DefaultGameTypeFromTheMapPrefix)
{
	// The cache's game types, as a registered content cache answers them.
	struct FTableCache : FContentCache
	{
		TArray<FCachedGameType> Games;
		void GetGameTypes(TArray<FCachedGameType>& Out) override { Out = Games; }
		void GetMapNames(TArray<FString>&, TArray<FString>&) override {}
		UBOOL CacheInt(FString&, const FString&, INT) override { return 0; }
		UBOOL CacheInt(FString&, FString&, const FString&, INT) override { return 0; }
		UBOOL CacheInt(TArray<FString>&, const FString&) override { return 0; }
		UBOOL CacheInt(TArray<FString>&, TArray<FString>&, const FString&) override { return 0; }
	} Cache;
	FCachedGameType AB, Long;
	AB.ClassName = TEXT("ABGame.ABGame");
	AB.MapPrefix = TEXT("AB");
	Long.ClassName = TEXT("ABXGame.Game");
	Long.MapPrefix = TEXT("ABXY");
	Cache.Games.AddItem(Long);
	Cache.Games.AddItem(AB);
	struct
	{
		const TCHAR* Map;
		const char* Expected;
	} Cases[] = {
	    {TEXT("AB-Sample"), "ABGame.ABGame"}, {TEXT("ABX-Sample"), ""},  {TEXT("ab-sample"), "ABGame.ABGame"},
	    {TEXT("ABXY-Map"), "ABXGame.Game"},   {TEXT("AB"), ""},          {TEXT("-AB"), ""},
	    {TEXT("Sample"), ""},
	};
	FContentCache* const Saved = appSetContentCache(nullptr);
	EXPECT_EQ(Narrow(*GetDefaultGameType(TEXT("AB-Sample"))), "");
	appSetContentCache(&Cache);
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(*GetDefaultGameType(C.Map)), C.Expected) << Narrow(C.Map);

	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	// Other level infos in memory go first when they have no loaded game:
	// give them one, so that this level's is the one set.
	TArray<ALevelInfo*> Others;
	TArray<FString> OtherTypes;
	for (TObjectIterator<ALevelInfo> It; It; ++It)
		if (*It != Info)
		{
			Others.AddItem(*It);
			OtherTypes.AddItem(It->DefaultGameType);
			It->DefaultGameType = TEXT("Engine.GameInfo");
		}
	{
		Info->DefaultGameType = TEXT("");
		FLevelLog Log;
		Level->CheckDefaultGameType(TEXT("../Maps/AB-Sample.krv"));
		EXPECT_EQ(Narrow(*Info->DefaultGameType), "ABGame.ABGame");
		EXPECT_TRUE(Has(Log, "Log: Set default game type to ABGame.ABGame"));
	}
	{
		Info->DefaultGameType = TEXT("Engine.GameInfo");
		Level->CheckDefaultGameType(TEXT("C:\\Maps\\AB-Sample.krv"));
		EXPECT_EQ(Narrow(*Info->DefaultGameType), "Engine.GameInfo");
		Info->DefaultGameType = TEXT("NotLoaded.Game");
		Level->CheckDefaultGameType(TEXT("C:\\Maps\\AB-Sample.krv"));
		EXPECT_EQ(Narrow(*Info->DefaultGameType), "ABGame.ABGame");
		Info->DefaultGameType = TEXT("NotLoaded.Game");
		Level->CheckDefaultGameType(TEXT("Maps/Other-Sample.krv"));
		EXPECT_EQ(Narrow(*Info->DefaultGameType), "NotLoaded.Game");
	}
	for (INT i = 0; i < Others.Num(); i++)
		Others(i)->DefaultGameType = OtherTypes(i);
	appSetContentCache(Saved);
}

namespace
{
// An engine that takes one command.
class UPlayerRouteEngine : public UEngine
{
	DECLARE_CLASS(UPlayerRouteEngine, UEngine, CLASS_Transient, Engine)
public:
	UPlayerRouteEngine() {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override { return appStricmp(Cmd, TEXT("ROUTETEST")) == 0; }
	// Never initialised: nothing of the engine's globals to shut down.
	void Destroy() override { USubsystem::Destroy(); }
};
} // namespace
IMPLEMENT_CLASS(UPlayerRouteEngine)

// A player's command reaches the engine of its controller's level when
// nothing before it takes the command; without a controller nothing is
// asked.
TEST_F(FLevelNetTest, PlayerCommandsReachTheLevelsEngine)
{
	UPlayerRouteEngine* E =
	    ConstructObject<UPlayerRouteEngine>(UPlayerRouteEngine::StaticClass(), UObject::GetTransientPackage());
	UEngine* SavedEngine = Level->Engine;
	Level->Engine = E;
	APlayerController* PC = Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass()));
	ASSERT_NE(PC, nullptr);
	UPlayer* Player = ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
	EXPECT_FALSE(Player->Exec(TEXT("ROUTETEST"), *GLog));
	Player->Actor = PC;
	EXPECT_TRUE(Player->Exec(TEXT("ROUTETEST"), *GLog));
	EXPECT_FALSE(Player->Exec(TEXT("NOSUCHROUTE"), *GLog));
	Level->Engine = nullptr;
	EXPECT_FALSE(Player->Exec(TEXT("ROUTETEST"), *GLog));
	Player->Actor = nullptr;
	Level->Engine = SavedEngine;
	Level->DestroyActor(PC);
	Player->ConditionalDestroy();
	E->ConditionalDestroy();
}

// The level's own commands: the collision queries' debug switches, as a
// table; a player's command reaches the level first.
TEST_F(FLevelNetTest, LevelCommandsSetTheDebugSwitches)
{
	FStringOutputDevice Out;
	struct
	{
		const TCHAR* Cmd;
		UBOOL Handled;
		UBOOL Line, Extent, Point, Slow;
		FLOAT SlowTime;
	} Cases[] = {
	    {TEXT("SHOWLINECHECK"), 1, 1, 0, 0, 0, 0.f},
	    {TEXT("showextentlinecheck"), 1, 1, 1, 0, 0, 0.f},
	    {TEXT("SHOWPOINTCHECK"), 1, 1, 1, 1, 0, 0.f},
	    {TEXT("SHOWLINECHECK"), 1, 0, 1, 1, 0, 0.f},
	    {TEXT("SHOWSLOWOVERLAP TIME=5"), 1, 0, 1, 1, 1, 5.f},
	    {TEXT("SHOWSLOWOVERLAP"), 1, 0, 1, 1, 0, 0.f},
	    {TEXT("SHOWSLOWOVERLAP TIME=2.5"), 1, 0, 1, 1, 1, 2.5f},
	    {TEXT("SHOWSLOWOVERLAP TIME=nan"), 1, 0, 1, 1, 0, 0.f},
	    // A word that only starts like a command is not that command.
	    {TEXT("SHOWLINECHECKS"), 0, 0, 1, 1, 0, 0.f},
	    {TEXT("NOSUCHCOMMAND"), 0, 0, 1, 1, 0, 0.f},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(Level->Exec(C.Cmd, Out), C.Handled) << Narrow(C.Cmd);
		EXPECT_EQ(Level->bShowLineChecks, C.Line) << Narrow(C.Cmd);
		EXPECT_EQ(Level->bShowExtentLineChecks, C.Extent) << Narrow(C.Cmd);
		EXPECT_EQ(Level->bShowPointChecks, C.Point) << Narrow(C.Cmd);
		EXPECT_EQ(Level->bCheckSlowOverlaps, C.Slow) << Narrow(C.Cmd);
		EXPECT_EQ(Level->SlowOverlapTime, C.SlowTime) << Narrow(C.Cmd);
	}
	APlayerController* PC = Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass()));
	ASSERT_NE(PC, nullptr);
	UPlayer* Player = ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
	Player->Actor = PC;
	EXPECT_TRUE(Player->Exec(TEXT("SHOWPOINTCHECK"), Out));
	EXPECT_FALSE(Level->bShowPointChecks);
	Player->Actor = nullptr;
	Level->bShowExtentLineChecks = 0;
	Level->DestroyActor(PC);
	Player->ConditionalDestroy();
}

// Destroying a level closes its driver through the driver's own Destroy:
// the driver's connections are closed and deleted with it, so none is left
// holding a pointer to a freed driver for the exit purge to find.
TEST_F(FLevelNetTest, DestroyedLevelClosesItsDriversConnections)
{
	struct
	{
		const char* Name;
		UBOOL bServer;
	} Cases[] = {{"client driver", 0}, {"server driver", 1}};
	for (const auto& T : Cases)
	{
		FTestWire Wire;
		FTestNotify Notify;
		UTestNetConnection* Connection = nullptr;
		UTestNetDriver* Driver = MakeLoneDriver(Wire, &Notify, T.bServer, Connection);
		const INT DriverIndex = Driver->GetIndex();
		const INT ConnectionIndex = Connection->GetIndex();
		ULevel* Doomed = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Doomed->NetDriver = Driver;
		FLevelLog Log;
		ZrLevelTest::DestroyLevelLikeTheCollector(Doomed);
		EXPECT_EQ(UObject::GetIndexedObject(DriverIndex), nullptr) << T.Name;
		EXPECT_EQ(UObject::GetIndexedObject(ConnectionIndex), nullptr) << T.Name;
		bool Closed = false;
		for (const std::string& L : Log.Lines)
			Closed = Closed || L.find("Close ") != std::string::npos;
		EXPECT_TRUE(Closed) << T.Name;
	}
}
