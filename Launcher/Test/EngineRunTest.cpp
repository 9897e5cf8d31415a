// The real game engine run in this process on the build's install tree, as
// a dedicated server with the stand-in network driver: the level's clock
// and timers over 100 fixed ticks, browsing from a loaded level, and a
// driver that will not listen. Each run is a death-test child; what it saw
// is read back from its log.
#include "ProgramRun.h"
#include "ZrLaunch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrProgramRun;

/*-----------------------------------------------------------------------------
    The engine and driver the runs use.
-----------------------------------------------------------------------------*/

// The game engine with a scripted first tick: the scenario named by
// ZR_ENGINE_SCENARIO runs in place of the main loop's first frame, logs
// what it found under "Scenario:" and asks the program to exit. It adds no
// members, so its layout is the game engine's.
class ULauncherScenarioEngine : public UGameEngine
{
	DECLARE_CLASS(ULauncherScenarioEngine, UGameEngine, CLASS_Transient, Engine)

public:
	ULauncherScenarioEngine() {}
	void Tick(FLOAT DeltaSeconds) override;

private:
	void Report(const TCHAR* What, UBOOL Result, const FString& Error)
	{
		GLog->Logf(TEXT("Scenario: %s result=%i error=[%s] level=%s"), What, INT(Result), *Error,
		           GLevel ? GLevel->GetOuter()->GetName() : TEXT("None"));
	}
};
IMPLEMENT_CLASS(ULauncherScenarioEngine)

void ULauncherScenarioEngine::Tick(FLOAT DeltaSeconds)
{
	const char* Scenario = getenv("ZR_ENGINE_SCENARIO");
	if (!Scenario || GIsRequestingExit)
	{
		UGameEngine::Tick(DeltaSeconds);
		return;
	}
	const std::string Which = Scenario;
	unsetenv("ZR_ENGINE_SCENARIO");
	if (Which == "tick" || Which == "dilation")
	{
		ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
		if (!Info)
		{
			GLog->Log(TEXT("Scenario: no level"));
			appRequestExit(0);
			return;
		}
		GLog->Logf(TEXT("Scenario: start level=%i info=%i"), INT(GLevel->LevelTime == 0.0),
		           INT(Info->TimeSeconds == 0.f));
		if (Which == "dilation")
			Info->TimeDilation = 2.f;
		for (INT i = 0; i < 100; i++)
			UGameEngine::Tick(0.05f);
		// 100 float steps of 0.05 summed in double; the level info's clock
		// is the same sum in float.
		const UBOOL LevelExact = GLevel->LevelTime == (Which == "tick" ? 5.000000074505806 : 10.000000149011612);
		const UBOOL InfoExact = Info->TimeSeconds == (Which == "tick" ? 5.f : 10.f);
		GLog->Logf(TEXT("Scenario: level time exact=%i info time exact=%i"), INT(LevelExact), INT(InfoExact));
	}
	else if (Which == "browse")
	{
		FString Error;
		// A dedicated server loads no entry level.
		GLog->Logf(TEXT("Scenario: no entry level=%i"), INT(GEntry == nullptr));
		// A step back with no hub files: nothing happens.
		UBOOL Result = Browse(FURL(nullptr, TEXT("?pop"), TRAVEL_Absolute), nullptr, Error);
		Report(TEXT("pop"), Result, Error);
		// A server's address on a machine without a client.
		Result = Browse(FURL(nullptr, TEXT("127.0.0.1/TestMap"), TRAVEL_Absolute), nullptr, Error);
		Report(TEXT("server"), Result, Error);
		// An address that is not valid.
		Result = Browse(FURL(nullptr, TEXT("file:TestMap"), TRAVEL_Absolute), nullptr, Error);
		Report(TEXT("invalid"), Result, Error);
		// A map that does not exist: the loaded level stays.
		Result = Browse(FURL(nullptr, TEXT("NoSuchMap"), TRAVEL_Absolute), nullptr, Error);
		Report(TEXT("missing"), Result, Error);
		// The last level again.
		Result = Browse(FURL(nullptr, TEXT("?restart"), TRAVEL_Absolute), nullptr, Error);
		Report(TEXT("restart"), Result, Error);
		// The entry level, which a dedicated server does not have.
		Result = Browse(FURL(nullptr, TEXT("?entry"), TRAVEL_Absolute), nullptr, Error);
		Report(TEXT("entry"), Result, Error);
	}
	appRequestExit(0);
}

// A driver that will not listen.
class ULauncherRefusingDriver : public UStandInNetDriver
{
	DECLARE_CLASS(ULauncherRefusingDriver, UStandInNetDriver, CLASS_Transient, Engine)
public:
	ULauncherRefusingDriver() {}
	UBOOL InitListen(FNetworkNotify* /*InNotify*/, FURL& /*ListenURL*/, FString& Error) override
	{
		Error = TEXT("the test's driver has no port");
		return 0;
	}
};
IMPLEMENT_CLASS(ULauncherRefusingDriver)

namespace
{
void RegisterScenarioClasses()
{
	ULauncherScenarioEngine::StaticClass();
	ULauncherRefusingDriver::StaticClass();
}

// Runs the launcher in this process in the build's install tree with
// Root's home (a death-test child).
int RunInstalled(const std::string& Root, std::vector<const char*> Args)
{
	setenv("HOME", (Root + "/home").c_str(), 1);
	setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
	unsetenv("DISPLAY");
	if (chdir(ZR_SYSTEM_DIR) != 0)
		return 91;
	GLauncherSetsWorkingDir = 0;
	GLauncherAfterRegistration = &RegisterScenarioClasses;
	if (!FName::GetInitialized())
		FName::StaticInit();
	Args.insert(Args.begin(), "LauncherTests");
	return LauncherMain(INT(Args.size()), const_cast<ANSICHAR**>(Args.data()));
}

class EngineRunTest : public ::testing::Test
{
protected:
	// A death-test child runs the test again from the start: it takes the
	// parent's folder from the environment.
	void SetUp() override
	{
		if (const char* Inherited = getenv("ZR_ENGINE_RUN_ROOT"))
			Root = Inherited;
		else
		{
			Root = MakeTempDir();
			ASSERT_FALSE(Root.empty());
			setenv("ZR_ENGINE_RUN_ROOT", Root.c_str(), 1);
			bOwner = true;
		}
	}
	void TearDown() override
	{
		if (!bOwner)
			return;
		unsetenv("ZR_ENGINE_RUN_ROOT");
		if (Root.rfind("/tmp/zrlaunch", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
	// The user's ini: this test's engine class and the given driver.
	void WriteIni(const char* Driver)
	{
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "GameEngine", "Engine.LauncherScenarioEngine"},
		                                          {"Engine.Engine", "NetworkDevice", Driver}}));
		unlink(LogPath().c_str());
	}
	std::string LogPath() const { return ZrKorrin::UserDir(Root) + "Korrin.log"; }
	// The log's lines that contain Text.
	std::vector<std::string> Lines(const std::string& Text) const
	{
		std::vector<std::string> Found;
		std::istringstream In(ReadFile(LogPath()));
		for (std::string L; std::getline(In, L);)
			if (L.find(Text) != std::string::npos)
				Found.push_back(L);
		return Found;
	}
	// The timer actor's lines ("Timer 1", "Timer 2", ...).
	int TimerLines() const
	{
		int Count = 0;
		for (const std::string& L : Lines("Timer "))
		{
			const size_t At = L.rfind("Timer ");
			Count += L.find("TestSleepActor") == std::string::npos && At + 6 < L.size() &&
			         L.find_first_not_of("0123456789", At + 6) == std::string::npos;
		}
		return Count;
	}
	std::string Root;
	bool bOwner = false;
};
} // namespace

// 100 ticks of 0.05 s after TestMap loads: five timer lines (the timer
// actor's interval is 1 s); the level's clock sums the float steps in
// double, the level info's in float. With the level info's dilation set to
// 2 after the load (BeginPlay has reset it to 1), ten.
TEST_F(EngineRunTest, HundredTicksOfTestMapFireTheTimer)
{
	struct
	{
		const char* Scenario;
		int Timers;
	} Cases[] = {{"tick", 5}, {"dilation", 10}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Scenario);
		WriteIni("Engine.StandInNetDriver");
		EXPECT_EXIT(
		    {
			    setenv("ZR_ENGINE_SCENARIO", C.Scenario, 1);
			    exit(RunInstalled(Root, {"SERVER", "TestMap", "-log"}));
		    },
		    ::testing::ExitedWithCode(0), "");
		const std::string Log = ReadFile(LogPath());
		EXPECT_NE(Log.find("Bringing Level TestMap.MyLevel up for play"), std::string::npos) << Log;
		EXPECT_NE(Log.find("Scenario: start level=1 info=1"), std::string::npos) << Log;
		EXPECT_EQ(TimerLines(), C.Timers) << Log;
		EXPECT_NE(Log.find("Scenario: level time exact=1 info time exact=1"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	}
}

// Browsing from the loaded TestMap on a dedicated server: a hub step with
// no hub files, a server's address, an address that is not valid and a
// missing map change nothing; "restart" loads TestMap again; "entry" leaves
// no level (a dedicated server has no entry level) and answers 1.
TEST_F(EngineRunTest, BrowseFromALoadedLevel)
{
	WriteIni("Engine.StandInNetDriver");
	EXPECT_EXIT(
	    {
		    setenv("ZR_ENGINE_SCENARIO", "browse", 1);
		    exit(RunInstalled(Root, {"SERVER", "TestMap", "-log"}));
	    },
	    ::testing::ExitedWithCode(0), "");
	const std::string Log = ReadFile(LogPath());
	const char* InOrder[] = {
	    "Scenario: no entry level=1",
	    "Scenario: pop result=0 error=[] level=TestMap",
	    "Scenario: server result=0 error=[Servers cannot open network addresses] level=TestMap",
	    "Scenario: invalid result=0 error=[That address is not valid: ",
	    "Scenario: missing result=0 error=[",
	    "?restart",
	    "LoadMap: TestMap",
	    "Scenario: restart result=1 error=[] level=TestMap",
	    "Lost the way: returning to the start map",
	    "Scenario: entry result=1 error=[] level=None",
	};
	size_t At = Log.find("Scenario: no entry");
	for (const char* Line : InOrder)
	{
		const size_t Found = Log.find(Line, At);
		EXPECT_NE(Found, std::string::npos) << Line << "\n" << Log;
		if (Found != std::string::npos)
			At = Found;
	}
	const std::vector<std::string> Missing = Lines("Scenario: missing");
	ASSERT_EQ(Missing.size(), 1u) << Log;
	EXPECT_NE(Missing[0].find("level=TestMap"), std::string::npos) << Missing[0];
	EXPECT_EQ(Missing[0].find("error=[]"), std::string::npos) << "a failed load says why: " << Missing[0];
	// The abort's line is the localised text as it stands: no placeholder.
	EXPECT_EQ(Log.find("%s"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
}

// A dedicated server whose driver will not listen ends with the
// "ServerListen" text holding the driver's reason.
TEST_F(EngineRunTest, AServerThatCannotListenIsFatal)
{
	WriteIni("Engine.LauncherRefusingDriver");
	EXPECT_EXIT(exit(RunInstalled(Root, {"SERVER", "TestMap", "-log"})), ::testing::ExitedWithCode(1), "");
	const std::string Log = ReadFile(LogPath());
	EXPECT_NE(Log.find("Failed to listen: the test's driver has no port"), std::string::npos) << Log;
	EXPECT_NE(Log.find("Critical: This dedicated server could not listen: the test's driver has no port"),
	          std::string::npos)
	    << Log;
	EXPECT_EQ(Log.find("Game engine initialized"), std::string::npos) << Log;
}
