// The game engine's frame: the level and entry ticks, the tick count, the
// fatal negative step, the maximum tick rate and the client travel request.
#include "Level/TickTestSupport.h"
#include "NetTestKit.h"
#include "Object/HeadlessClient.h"

#include <limits>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

using namespace ZrTickTest;

namespace
{
class GameEngineTick : public FTickTest
{
protected:
	UGameEngine* Engine = nullptr;
	UBOOL SavedClient = 0;
	INT SavedLanPlay = -1;

	void SetUp() override
	{
		FTickTest::SetUp();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		Engine->GLevel = Level;
		SavedClient = GIsClient;
		SavedLanPlay = GMaxTickRateLanPlay;
	}
	void TearDown() override
	{
		Level->NetDriver = nullptr;
		Level->DemoRecDriver = nullptr;
		Engine->GLevel = Engine->GEntry = nullptr;
		Engine->RemoveFromRoot();
		GIsClient = SavedClient;
		GMaxTickRateLanPlay = SavedLanPlay;
		FTickTest::TearDown();
	}
};
} // namespace

TEST_F(GameEngineTick, TicksTheLevelAndCountsTicks)
{
	FTickClasses& C = FTickClasses::Get();
	Spawn(C.Actor.Class);
	const QWORD Ticks = GTicks;
	Take();
	for (INT i = 0; i < 100; i++)
		Engine->Tick(0.05f);
	EXPECT_EQ(GTicks, Ticks + 100);
	EXPECT_DOUBLE_EQ(Level->LevelTime, 5.000000074505806);
	EXPECT_EQ(Info->TimeSeconds, 5.f);
	EXPECT_EQ(Count(Take(), "A Tick"), 100);
}

TEST_F(GameEngineTick, EntryLevelRunsItsClockWithItsDilation)
{
	ULevel* Entry = NewLevel();
	Entry->GetLevelInfo()->TimeDilation = 2.f;
	Engine->GEntry = Entry;
	Engine->Tick(0.25f);
	// Not clamped: the entry level's actors tick only when they ask to.
	EXPECT_DOUBLE_EQ(Entry->LevelTime, 0.5);
	EXPECT_EQ(Entry->GetLevelInfo()->TimeSeconds, 0.5f);
	GUseFixedTimeStep = 1;
	Engine->Tick(0.25f);
	EXPECT_DOUBLE_EQ(Entry->LevelTime, 0.75);
}

TEST_F(GameEngineTick, NegativeStepIsFatal)
{
	// The error device reports on the standard error once the test's log
	// capture is gone.
	EXPECT_EXIT(
	    {
		    LogHolder.reset();
		    Engine->Tick(-0.01f);
	    },
	    testing::ExitedWithCode(1), "Negative delta time!");
}

TEST_F(GameEngineTick, MaxTickRate)
{
	ZrNetTest::FTestPair Pair;
	UTestNetDriver* Demo = ConstructObject<UTestNetDriver>(UTestNetDriver::StaticClass(), UObject::GetTransientPackage());
	struct FCase
	{
		const char* Name;
		UBOOL bDrawing;
		UBOOL bLanPlay;
		UBOOL bClient; // the level's driver is the client's
		UBOOL bDemo;
		INT NetRate;
		INT LanRate;
		INT NetSpeed;
		FLOAT MoveRepSize;
		FLOAT Expected;
	};
	const FCase Cases[] = {
	    {"dedicated server, 200", 0, 0, 0, 0, 200, 30, 0, 0.f, 120.f},
	    {"dedicated server, 5", 0, 0, 0, 0, 5, 30, 0, 0.f, 10.f},
	    {"dedicated server, lanplay", 0, 1, 0, 0, 200, 30, 0, 0.f, 30.f},
	    {"recording dedicated server", 0, 0, 0, 1, 200, 30, 0, 0.f, 60.f},
	    {"recording dedicated server, 5", 0, 0, 0, 1, 5, 30, 0, 0.f, 20.f},
	    {"drawing listen server", 1, 0, 0, 0, 200, 30, 0, 0.f, 0.f},
	    {"client, 10000 over 100", 1, 0, 1, 0, 0, 0, 10000, 100.f, 90.f},
	    {"client, 500 over 100", 1, 0, 1, 0, 0, 0, 500, 100.f, 10.f},
	    {"client, 5000 over 100", 1, 0, 1, 0, 0, 0, 5000, 100.f, 50.f},
	    {"client, a size of 0 counts as 1", 1, 0, 1, 0, 0, 0, 50, 0.f, 50.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		GIsClient = Case.bDrawing;
		GMaxTickRateLanPlay = Case.bLanPlay;
		UNetDriver* Driver = Case.bClient ? Pair.ClientDriver : Pair.ServerDriver;
		Driver->NetServerMaxTickRate = Case.NetRate;
		Driver->LanServerMaxTickRate = Case.LanRate;
		Demo->NetServerMaxTickRate = Case.NetRate;
		Demo->LanServerMaxTickRate = Case.LanRate;
		Pair.ClientSide->NetSpeed = Case.NetSpeed;
		Pair.ClientSide->ReservedBandwidth = 0;
		Info->MoveRepSize = Case.MoveRepSize;
		Level->NetDriver = Driver;
		Level->DemoRecDriver = Case.bDemo ? Demo : nullptr;
		EXPECT_EQ(Engine->GetMaxTickRate(), Case.Expected);
	}
	Level->NetDriver = nullptr;
	Level->DemoRecDriver = nullptr;
	// Without a driver there is no limit.
	EXPECT_EQ(Engine->GetMaxTickRate(), 0.f);
}

TEST_F(GameEngineTick, ClientTravelIsRecordedInTheViewport)
{
	// A viewport lives within a client.
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Engine->LastURL = FURL(nullptr, TEXT("TestMap?Listen?Name=Player"), TRAVEL_Absolute);
	ASSERT_TRUE(Engine->LastURL.HasOption(TEXT("Listen")));
	Engine->SetClientTravel(Viewport, TEXT("?closed"), 1, TRAVEL_Relative);
	EXPECT_EQ(Viewport->PendingTravelURL, FString(TEXT("?closed")));
	EXPECT_TRUE(Viewport->bPendingTravelItems);
	EXPECT_EQ(Viewport->PendingTravelType, INT(TRAVEL_Relative));
	EXPECT_FALSE(Engine->LastURL.HasOption(TEXT("Listen")));
	EXPECT_EQ(Engine->LastURL.GetOption(TEXT("Name="), TEXT("")), FString(TEXT("Player")));

	// A player that is not a viewport (a network connection's) does not
	// travel this way: refused with an error line, the engine goes on.
	UPlayer* Remote = ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
	ZrTest::FLogCapture Log;
	Engine->SetClientTravel(Remote, TEXT("Elsewhere"), 0, TRAVEL_Absolute);
	Engine->SetClientTravel(nullptr, TEXT("Elsewhere"), 0, TRAVEL_Absolute);
	EXPECT_TRUE(Log.HasPrefix("Error: Cast of Player ")) << Log.NarrowLines().size();
	EXPECT_EQ(Viewport->PendingTravelURL, FString(TEXT("?closed")));
	appNetDestroyObject(Remote);
}

// An address of another protocol typed at the local console leaves the game
// for the system's opener (here a fake one that writes what it was given).
TEST_F(GameEngineTick, AWebAddressTypedAtTheConsoleReachesTheOpener)
{
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Engine->Client = Client;
	FStringOutputDevice Out;
	EXPECT_TRUE(Engine->Exec(TEXT("OPEN http://127.0.0.1/x"), Out));
	EXPECT_EQ(Viewport->PendingTravelURL, FString(TEXT("http://127.0.0.1/x")));
	const UBOOL SavedExit = GIsRequestingExit;
	GIsRequestingExit = 0;
	Engine->Tick(0.05f);
	EXPECT_EQ(Viewport->PendingTravelURL.Len(), 0);
	ASSERT_NE(appPendingLaunchURL(), nullptr);
	EXPECT_EQ(FString(appPendingLaunchURL()), FString(TEXT("http://127.0.0.1/x")));
	EXPECT_TRUE(GIsRequestingExit);
	GIsRequestingExit = SavedExit;

	// The opener that runs at exit: a fake one on the path.
	char Dir[] = "/tmp/zropenerXXXXXX";
	ASSERT_NE(mkdtemp(Dir), nullptr);
	const std::string Fake = std::string(Dir) + "/xdg-open", OutFile = std::string(Dir) + "/out";
	{
		FILE* F = fopen(Fake.c_str(), "w");
		ASSERT_NE(F, nullptr);
		fputs("#!/bin/sh\nprintf '%s' \"$1\" > \"$ZR_URL_OUT\"\n", F);
		fclose(F);
	}
	chmod(Fake.c_str(), 0700);
	const std::string OldPath = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
	setenv("PATH", (std::string(Dir) + ":" + OldPath).c_str(), 1);
	setenv("ZR_URL_OUT", OutFile.c_str(), 1);
	void* Handle = appLaunchPendingURL();
	setenv("PATH", OldPath.c_str(), 1);
	unsetenv("ZR_URL_OUT");
	ASSERT_NE(Handle, nullptr);
	INT Code = -1;
	EXPECT_TRUE(appWaitForProc(Handle, &Code));
	std::string Opened;
	if (FILE* F = fopen(OutFile.c_str(), "r"))
	{
		char Buf[256] = {};
		Opened = fgets(Buf, sizeof(Buf), F) ? Buf : "";
		fclose(F);
	}
	EXPECT_EQ(Opened, "http://127.0.0.1/x");
	(void)system((std::string("rm -rf '") + Dir + "'").c_str());
	Engine->Client = nullptr;
}

// A controller that a viewport still views through is destroyed: the
// clean-up makes the viewport let go of it rather than keep a pointer to
// the deleted actor.
TEST_F(GameEngineTick, DestroyedViewControllerIsLetGoByItsViewport)
{
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	UViewport* Other = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Engine->Client = Client;
	UEngine* SavedEngine = Level->Engine;
	Level->Engine = Engine;
	APlayerController* PC = static_cast<APlayerController*>(Spawn(APlayerController::StaticClass()));
	APlayerController* Kept = static_cast<APlayerController*>(Spawn(APlayerController::StaticClass()));
	ASSERT_NE(PC, nullptr);
	ASSERT_NE(Kept, nullptr);
	Viewport->Actor = Viewport->ScriptController = PC;
	Other->Actor = Other->ScriptController = Kept;
	EXPECT_TRUE(Level->DestroyActor(PC));
	EXPECT_EQ(Viewport->Actor, PC) << "let go when the actor is deleted";
	Level->CleanupDestroyed(1);
	EXPECT_EQ(Viewport->Actor, nullptr);
	EXPECT_EQ(Viewport->ScriptController, nullptr);
	EXPECT_EQ(Other->Actor, Kept);
	EXPECT_EQ(Other->ScriptController, Kept);
	Other->Actor = Other->ScriptController = nullptr;
	Level->Engine = SavedEngine;
	Engine->Client = nullptr;
}

// A client with one window: each tick sets its canvas's render-level flag
// and ticks the client, timing it; without a client that time is 0.
TEST_F(GameEngineTick, OneWindowDrawsTheLevelAndTheClientTickIsTimed)
{
	Engine->ClientTickCycles = 123;
	Engine->Tick(0.05f);
	EXPECT_EQ(Engine->ClientTickCycles, 0) << "no client";

	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	ASSERT_NE(Viewport->Canvas, nullptr);
	Engine->Client = Client;
	Viewport->Canvas->bRenderWorld = 0;
	Engine->Tick(0.05f);
	EXPECT_TRUE(Viewport->Canvas->bRenderWorld);
	EXPECT_GE(Engine->ClientTickCycles, 0);
	EXPECT_LE(Engine->ClientTickCycles, Engine->TickCycles);

	// Two windows: the flags are left as they are.
	UViewport* Second = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->Canvas->bRenderWorld = 0;
	Second->Canvas->bRenderWorld = 0;
	Engine->Tick(0.05f);
	EXPECT_FALSE(Viewport->Canvas->bRenderWorld);
	EXPECT_FALSE(Second->Canvas->bRenderWorld);
	Engine->Client = nullptr;
}

// With a client, a frame slower than the minimum frame rate makes the level
// shed detail (more of it 5 frames a second below) and meshes lose detail
// by a smoothed factor; settings that are not numbers count as the lowest.
TEST_F(GameEngineTick, SlowFramesShedDetail)
{
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Engine->Client = Client;
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const struct
	{
		FLOAT MinRate, MeshLOD, Step;
		UBOOL Fixed;
		FLOAT OldFactor;
		UBOOL Drop, Aggressive;
		FLOAT Factor;
	} Cases[] = {
	    {35.f, 2.f, 0.02f, 0, 1.f, 0, 0, 1.f},
	    {35.f, 2.f, 0.03f, 0, 1.f, 1, 0, 1.05f},
	    {35.f, 2.f, 0.05f, 0, 1.f, 1, 1, 1.75f},
	    {35.f, 2.f, 0.05f, 0, 2.f, 1, 1, 2.25f},
	    {35.f, 2.f, 0.5f, 0, 1.f, 1, 1, 2.f},
	    {35.f, 2.f, 0.5f, 1, 2.f, 0, 0, 1.f},
	    {0.f, 2.f, 0.5f, 0, 1.f, 0, 0, 1.f},
	    {300.f, 0.f, 0.011f, 0, 1.f, 1, 1, 1.f},
	    {NaN, 2.f, 0.5f, 0, 1.f, 0, 0, 1.f},
	    {35.f, NaN, 0.05f, 0, NaN, 1, 1, 1.f},
	};
	const UBOOL SavedFixed = GUseFixedTimeStep;
	for (const auto& C : Cases)
	{
		Client->MinDesiredFrameRate = C.MinRate;
		Client->AnimMeshDynamicLOD = C.MeshLOD;
		GUseFixedTimeStep = C.Fixed;
		Info->MeshLODFactor = C.OldFactor;
		Info->bDropDetail = !C.Drop;
		Info->bAggressiveDetail = !C.Aggressive;
		Engine->Tick(C.Step);
		EXPECT_EQ(UBOOL(Info->bDropDetail), C.Drop) << C.MinRate << " fps, step " << C.Step;
		EXPECT_EQ(UBOOL(Info->bAggressiveDetail), C.Aggressive) << C.MinRate << " fps, step " << C.Step;
		EXPECT_NEAR(Info->MeshLODFactor, C.Factor, 1e-4f) << C.MinRate << " fps, step " << C.Step;
	}
	GUseFixedTimeStep = SavedFixed;
	// Without a client the flags are left alone.
	Engine->Client = nullptr;
	Info->bDropDetail = 1;
	Info->MeshLODFactor = 2.f;
	Engine->Tick(0.5f);
	EXPECT_TRUE(Info->bDropDetail);
	EXPECT_EQ(Info->MeshLODFactor, 2.f);
}

// A client whose last window has closed asks the program to end and ticks
// nothing.
TEST_F(GameEngineTick, AClientWithoutWindowsRequestsExit)
{
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	Engine->Client = Client;
	const UBOOL SavedExit = GIsRequestingExit;
	GIsRequestingExit = 0;
	const QWORD Ticks = GTicks;
	Engine->Tick(0.05f);
	EXPECT_TRUE(GIsRequestingExit);
	GIsRequestingExit = SavedExit;
	EXPECT_TRUE(Log->Has("Log: All Windows Closed"));
	EXPECT_EQ(Level->LevelTime, 0.0);
	EXPECT_EQ(GTicks, Ticks);
	Engine->Client = nullptr;
}
