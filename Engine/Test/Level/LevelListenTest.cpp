// A level becomes a server: Listen's refusals (a driver already there, a
// level not loaded from a package, a driver that will not listen) and a
// successful listen with the stand-in driver.
#include "LevelTestSupport.h"
#include "ZrConfigCacheIni.h"

using namespace ZrLevelTest;

// A driver that refuses to listen (in the package Engine, where the level
// finds its device class by name).
class URefusingNetDriver : public UStandInNetDriver
{
	DECLARE_CLASS(URefusingNetDriver, UStandInNetDriver, CLASS_Transient, Engine)
public:
	URefusingNetDriver() {}
	UBOOL InitListen(FNetworkNotify* /*InNotify*/, FURL& /*ListenURL*/, FString& Error) override
	{
		Error = TEXT("no port for the test");
		return 0;
	}
};
IMPLEMENT_CLASS(URefusingNetDriver)

namespace
{
class FLevelListenTest : public ZrBspTest::FBspFixture
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Source = nullptr;
	FConfigCache* SavedConfig = nullptr;
	FConfigCacheIni* Cache = nullptr;
	TCHAR SavedIni[1024] = {};
	UBOOL SavedNaming = 0;
	static INT Counter;

	void SetUp() override
	{
		FBspFixture::SetUp();
		ZrActorTest::StartObjects();
		appInitEngineNames();
		URefusingNetDriver::StaticClass();
		SavedNaming = GTransientNaming;
		GTransientNaming = 1;
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("ListenSource%i"), Counter));
		Source = ULevel::CreateLevel(Pkg, FName(TEXT("MyLevel")), nullptr, 1);
		Source->AddToRoot();
		SavedConfig = GConfig;
		appStrcpy(SavedIni, GIni);
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		appStrcpy(GIni, SavedIni);
		delete Cache;
		Source->RemoveFromRoot();
		GTransientNaming = SavedNaming;
		FBspFixture::TearDown();
	}

	// The main ini names Device as the network device.
	void UseDevice(const char* Device)
	{
		const std::string Text = std::string("[Engine.Engine]\nNetworkDevice=") + Device + "\n";
		TArray<BYTE> Bytes;
		for (char C : Text)
			Bytes.AddItem(BYTE(C));
		const FString Path = Dir.Save(("Listen" + std::to_string(Counter) + ".ini").c_str(), Bytes);
		delete Cache;
		Cache = new FConfigCacheIni();
		Cache->Init(*Path, *Path, 0);
		GConfig = Cache;
		appStrcpy(GIni, *Path);
	}

	// The source level saved and loaded back: a level with a loader.
	ULevel* Loaded()
	{
		FString Error;
		const std::string Name = "ListenLevel" + std::to_string(Counter++) + ".krv";
		UObject* Package = SaveAndLoad(Pkg, Name.c_str(), 127, Error);
		EXPECT_NE(Package, nullptr) << ZrBspTest::N(Error);
		return Package ? FindObject<ULevel>(Package, TEXT("MyLevel")) : nullptr;
	}
};
INT FLevelListenTest::Counter = 0;
} // namespace

TEST_F(FLevelListenTest, RefusalsAndTheStandInDriver)
{
	UseDevice("Engine.StandInNetDriver");
	FString Error;

	// Not loaded from a package.
	EXPECT_FALSE(Source->Listen(Error));
	EXPECT_EQ(Error, appGameEngineError(TEXT("NetListen")));
	EXPECT_EQ(Source->NetDriver, nullptr);

	ULevel* Level = Loaded();
	ASSERT_NE(Level, nullptr);
	ASSERT_NE(Level->GetLinker(), nullptr);
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	Info->NetMode = NM_Standalone;
	FLevelLog Log;
	ASSERT_TRUE(Level->Listen(Error)) << ZrBspTest::N(Error);
	ASSERT_NE(Level->NetDriver, nullptr);
	EXPECT_TRUE(Level->NetDriver->IsA(UStandInNetDriver::StaticClass()));
	EXPECT_EQ(Info->NetMode, NM_DedicatedServer) << "no client: a dedicated server";
	EXPECT_EQ(Info->ServerTravelCountdown, Level->NetDriver->ServerTravelPause);

	// A second listen finds the driver there.
	UNetDriver* Driver = Level->NetDriver;
	EXPECT_FALSE(Level->Listen(Error));
	EXPECT_EQ(Error, appGameEngineError(TEXT("NetAlready")));
	EXPECT_EQ(Level->NetDriver, Driver);
	Level->NetDriver = nullptr;
	appNetDestroyObject(Driver);
}

TEST_F(FLevelListenTest, ADriverThatRefusesLeavesNoDriver)
{
	UseDevice("Engine.RefusingNetDriver");
	ULevel* Level = Loaded();
	ASSERT_NE(Level, nullptr);
	FLevelLog Log;
	FString Error;
	EXPECT_FALSE(Level->Listen(Error));
	EXPECT_EQ(ZrBspTest::N(Error), "no port for the test");
	EXPECT_EQ(Level->NetDriver, nullptr);
	EXPECT_TRUE(Log.Has("Log: Failed to listen: no port for the test"));
}
