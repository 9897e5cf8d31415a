// The game engine's progress display and pending connections, through a
// headless client: progress texts and commands, loading-screen frames, the
// connecting text, the menu test and abandoning a pending level.
#include "HeadlessClient.h"
#include "IniTestSupport.h"
#include "Level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ZrHeadless;

namespace
{
// Calls recorded by the headless client, one text per call. Two lists are compared whole, so a
// missing, extra or reordered call fails a case just as a wrong text does.
typedef std::vector<std::string> FLines;

// Stands for a demo driver: only its presence is tested, it is never used.
alignas(8) BYTE GDemoDriverStandIn[16];
// The pointer is not null, and that is the whole of its use. A test that hands it to a pending
// level has to take it out again before that level is destroyed.
UNetDriver* DemoDriverStandIn()
{
	return reinterpret_cast<UNetDriver*>(GDemoDriverStandIn);
}

// Gives every test its own headless client, engine and viewport. The cases inside one test share
// that setup, so a loop that changes it has to put it back before the next case.
class FProgressTest : public testing::Test
{
protected:
	FHeadlessSetup* S = nullptr;
	void SetUp() override
	{
		S = new FHeadlessSetup();
		// SetProgress falls back on the time in the class default object when it is given none it
		// can use. The cases that expect "SetProgressTime 8.00" rest on this value.
		static_cast<APlayerController*>(ProgressProbeClass()->GetDefaultObject())->ProgressTimeOut = 8.f;
	}
	void TearDown() override { delete S; }

	// Protocol and host are overwritten after the URL is parsed, so the address is the same
	// whatever defaults the parsing fills in. The caller stores the result in GPendingLevel, and
	// CancelPending destroys it.
	UPendingLevel* MakePending(UClass* Class, const TCHAR* Map)
	{
		UPendingLevel* P = static_cast<UPendingLevel*>(UObject::StaticConstructObject(Class));
		P->URL = FURL(nullptr, Map, TRAVEL_Absolute);
		P->URL.Protocol = TEXT("korrin");
		P->URL.Host = TEXT("example.net");
		return P;
	}
	// Active and idle controllers differ in bInputEnabled alone, so a different answer from
	// GUIActive can come from nothing else.
	UBaseGUIController* MakeGUI(UBOOL Active)
	{
		UBaseGUIController* G =
		    ConstructObject<UBaseGUIController>(UBaseGUIController::StaticClass(), UObject::GetTransientPackage());
		G->bInputEnabled = Active ? 1 : 0;
		return G;
	}
};
} // namespace

/*-----------------------------------------------------------------------------
    SetProgress.
-----------------------------------------------------------------------------*/

TEST_F(FProgressTest, SetProgressSendsMessagesOrACommand)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Cmd;
		// Negative and not-a-number both ask for the class default. Zero is a real time: 0 gives
		// "SetProgressTime 0.00", while -1 gives 8.00. With a command the time is not passed on at
		// all.
		FLOAT Seconds;
		FLines Expected;
	};
	const FCase Cases[] = {
	    {"empty command, negative time: white lines, the class default time",
	     TEXT(""),
	     -1.f,
	     {"SetProgressMessage 0 'First' 255,255,255,255", "SetProgressMessage 1 'Second' 255,255,255,255",
	      "SetProgressTime 8.00"}},
	    {"empty command, a time given",
	     TEXT(""),
	     3.5f,
	     {"SetProgressMessage 0 'First' 255,255,255,255", "SetProgressMessage 1 'Second' 255,255,255,255",
	      "SetProgressTime 3.50"}},
	    {"zero seconds is a time",
	     TEXT(""),
	     0.f,
	     {"SetProgressMessage 0 'First' 255,255,255,255", "SetProgressMessage 1 'Second' 255,255,255,255",
	      "SetProgressTime 0.00"}},
	    {"a time that is not a number takes the default",
	     TEXT(""),
	     std::nanf(""),
	     {"SetProgressMessage 0 'First' 255,255,255,255", "SetProgressMessage 1 'Second' 255,255,255,255",
	      "SetProgressTime 8.00"}},
	    {"null command counts as empty",
	     nullptr,
	     2.f,
	     {"SetProgressMessage 0 'First' 255,255,255,255", "SetProgressMessage 1 'Second' 255,255,255,255",
	      "SetProgressTime 2.00"}},
	    {"a command goes alone, no time",
	     TEXT("menu:Pkg.Menu"),
	     5.f,
	     {"ProgressCommand 'menu:Pkg.Menu' 'First' 'Second'"}},
	    {"a blank is a command", TEXT(" "), -1.f, {"ProgressCommand ' ' 'First' 'Second'"}},
	};
	for (const FCase& C : Cases)
	{
		// Setting up the client and the previous case may have left lines behind, and the
		// comparison below is exact.
		Log().clear();
		S->Engine->SetProgress(C.Cmd, TEXT("First"), TEXT("Second"), C.Seconds);
		EXPECT_EQ(Log(), C.Expected) << C.Name;
	}
}

// Each case cuts one link of the chain from engine to client, first viewport and player
// controller. SetProgress has to stop at the gap without a crash and without sending anything.
TEST_F(FProgressTest, SetProgressWithoutARecipientDoesNothing)
{
	struct FCase
	{
		const char* Name;
		std::function<void(FHeadlessSetup&)> Break;
	};
	const FCase Cases[] = {
	    {"no client", [](FHeadlessSetup& X) { X.Engine->Client = nullptr; }},
	    {"no viewport", [](FHeadlessSetup& X) { X.Client->Viewports.Empty(); }},
	    {"a null first viewport", [](FHeadlessSetup& X) { X.Client->Viewports(0) = nullptr; }},
	    {"no player controller", [](FHeadlessSetup& X) { X.Viewport->Actor = nullptr; }},
	};
	for (const FCase& C : Cases)
	{
		// A setup of its own for each case, so that a link cut in one case is whole again in the
		// next.
		FHeadlessSetup Local;
		C.Break(Local);
		Local.Engine->SetProgress(TEXT(""), TEXT("A"), TEXT("B"), -1.f);
		// The message form and the command form are both tried before the one check, since both
		// need the same recipient.
		Local.Engine->SetProgress(TEXT("cmd"), TEXT("A"), TEXT("B"), -1.f);
		EXPECT_EQ(Log(), FLines{}) << C.Name;
		// Two of the cases empty the list or put a null in it. It is made whole again before Local
		// is destroyed at the end of the loop body.
		Local.Client->Viewports.Empty();
		Local.Client->Viewports.AddItem(Local.Viewport);
	}
}

/*-----------------------------------------------------------------------------
    PaintProgress.
-----------------------------------------------------------------------------*/

// The loading screen before a map loads, in the old level: the team
// screen for a standalone profile game in progress that asks for it on a
// viewport above 600 x 400, else the loading vignette; none for a "Menu"
// map; a vignette class that does not load: a warning and a frame without
// one. The vignette is told the map and the game class, draws once and
// goes; without "SaveGame=" the profile's game ends.
TEST_F(FProgressTest, TheLoadingScreenChoosesItsVignette)
{
	// Counts the runs of this test within one process, so that a repeated run gets a package name
	// of its own, not the one that held the earlier level.
	static INT Count = 0;
	UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LoadingScreenLevel%i"), Count++));
	ULevel* Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
	// The root flag keeps a garbage collection from taking the level while the test still uses it.
	// RemoveFromRoot at the end is its counterpart.
	Level->AddToRoot();
	Level->Engine = S->Engine;
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	Info->NetMode = NM_Standalone;
	AGameInfo* Game = ConstructObject<AGameInfo>(AGameInfo::StaticClass(), Pkg);
	UGameProfile* Profile = ConstructObject<UGameProfile>(UGameProfile::StaticClass(), Pkg);
	Info->Game = Game;
	S->Engine->GLevel = Level;
	// The engine settings name their vignette classes by path, so the probes are handed over as
	// text and have to be found again by that text.
	const std::string Loading = Narrow(VignetteProbeClass()->GetPathName());
	const std::string Team = Narrow(TeamScreenProbeClass()->GetPathName());
	S->Engine->LoadingClass = appFromAnsi(Loading.c_str());
	S->Engine->TeamScreenClass = appFromAnsi(Team.c_str());
	const std::string Canvas = Narrow(S->Canvas->GetName());
	const struct
	{
		const char* Name;
		const char* URL;
		bool bProfile;
		INT SizeX, SizeY;
		// Null keeps the probe class. A value replaces it for this one case, and the case then
		// also expects the warning.
		const char* LoadingClass;
		FLines Expected;
		// Checked only in cases with a profile. It stays 1 when the URL has "SaveGame=" and
		// becomes 0 when it does not, whichever vignette is drawn.
		UBOOL bInProgressAfter;
	} Cases[] = {
	    {"the loading vignette with the game class",
	     "ArenaMap?Game=Engine.GameInfo",
	     false,
	     640,
	     480,
	     nullptr,
	     {"VignetteProbe Init ArenaMap GameInfo", "DrawVignette " + Canvas + " 1.00"},
	     0},
	    {"the team screen", "ArenaMap?TeamScreen=TRUE?SaveGame=S1", true, 640, 480, nullptr,
	     {"TeamScreenProbe Init ArenaMap none", "DrawVignette " + Canvas + " 1.00"}, 1},
	    {"too small for the team screen", "ArenaMap?TeamScreen=TRUE?SaveGame=S1", true, 600, 400, nullptr,
	     {"VignetteProbe Init ArenaMap none", "DrawVignette " + Canvas + " 1.00"}, 1},
	    {"no saved game ends the profile's game", "ArenaMap?TeamScreen=TRUE", true, 640, 480, nullptr,
	     {"VignetteProbe Init ArenaMap none", "DrawVignette " + Canvas + " 1.00"}, 0},
	    {"a menu map", "MenuFixture", false, 640, 480, nullptr, {}, 0},
	    {"a class that does not load", "ArenaMap", false, 640, 480, "NoSuchPackage.NoVignette", {}, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Game->CurrentGameProfile = C.bProfile ? Profile : nullptr;
		// A case without "SaveGame=" clears this flag, so it is set afresh; otherwise the next
		// case would not start with a game in progress.
		Profile->bInProgress = 1;
		S->Viewport->SizeX = C.SizeX;
		S->Viewport->SizeY = C.SizeY;
		if (C.LoadingClass)
			S->Engine->LoadingClass = appFromAnsi(C.LoadingClass);
		// Actors spawned by the call are looked for from this index on, which leaves the level's
		// own actors out of the check.
		const INT ActorsBefore = Level->Actors.Num();
		Log().clear();
		std::vector<std::string> Logged;
		{
			// The log capture lives only for this block. Its lines are copied out before it ends,
			// and the checks below work on the copy.
			ZrLevelTest::FLevelLog GLogLines;
			S->Engine->PaintLoadingScreen(FURL(nullptr, appFromAnsi(C.URL), TRAVEL_Absolute));
			Logged = GLogLines.Lines;
		}
		bool bWarned = false;
		// rfind with position 0 can match only at the start of the line, so this is a prefix test.
		for (const std::string& L : Logged)
			bWarned = bWarned || L.rfind("Warning: Loading screen: vignette class", 0) == 0;
		EXPECT_EQ(bWarned, C.LoadingClass != nullptr);
		// The frame around the vignette is logged as well, and PaintProgressDrawsOneFrame covers
		// it. Here the vignette's own lines are picked out, so an empty expectation means no
		// vignette, not an empty log.
		FLines Vignette;
		for (const std::string& L : Log())
			if (L.find("Init ") != std::string::npos || L.rfind("DrawVignette", 0) == 0)
				Vignette.push_back(L);
		EXPECT_EQ(Vignette, C.Expected);
		if (C.bProfile)
		{
			EXPECT_EQ(UBOOL(Profile->bInProgress), C.bInProgressAfter);
		}
		// A vignette that is gone may leave an empty slot or an actor marked for deletion; both
		// count.
		for (INT i = ActorsBefore; i < Level->Actors.Num(); i++)
			EXPECT_TRUE(!Level->Actors(i) || Level->Actors(i)->bDeleteMe) << "the vignette goes";
		EXPECT_EQ(Info->LevelAction, 0);
		// Undoes the class that does not load, so the order of the cases does not matter.
		S->Engine->LoadingClass = appFromAnsi(Loading.c_str());
	}
	// The links between engine, level and game are cut before the level loses its root flag, so
	// none of them is left pointing at an object that may be collected.
	S->Engine->GLevel = nullptr;
	Level->Engine = nullptr;
	Info->Game = nullptr;
	Level->RemoveFromRoot();
}

namespace
{
// An audio device with nothing of its own: the scheduler's queue shows what
// binding it to a viewport drops.
class UProgressTestAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UProgressTestAudio, UAudioSubsystem, CLASS_Transient, EngineTest)
public:
	UProgressTestAudio() {}
};
} // namespace
IMPLEMENT_CLASS(UProgressTestAudio)

// The loading screen's frame binds the audio device again to the viewport
// it serves: what the old level asked to play is dropped, a stream stays.
// A quiet load shows no screen and leaves the device alone.
TEST_F(FProgressTest, TheLoadingScreenBindsTheAudioDeviceAgain)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("LoadingScreenAudioLevel"));
	ULevel* Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
	Level->AddToRoot();
	Level->Engine = S->Engine;
	Level->GetLevelInfo()->bPlayBegun = 1;
	S->Engine->GLevel = Level;
	S->Engine->LoadingClass = TEXT("");
	UProgressTestAudio* Audio =
	    ConstructObject<UProgressTestAudio>(UProgressTestAudio::StaticClass(), UObject::GetTransientPackage());
	// The device serves this viewport from the start. The shown case therefore proves that binding
	// it to the same viewport again still empties the queue of ordinary sounds.
	Audio->Viewport = S->Viewport;
	S->Engine->AudioDevice = Audio;
	USound* Sound = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
	for (UBOOL bQuiet : {1, 0})
	{
		SCOPED_TRACE(bQuiet ? "quiet" : "shown");
		// Each round starts from an empty queue, so the counts below come from the two sounds
		// queued here and not from what the round before left.
		Audio->FreeQueue();
		Audio->PlaySound(nullptr, 2, Sound, FVector(0, 0, 0), 1.f, 100.f, 1.f, 0, 0.f);
		// The stream is queued second. It is the last entry when both sounds stay and the sole
		// entry when the first is dropped, so one check at the end of the queue serves both
		// rounds.
		Audio->PlaySound(nullptr, 1, Sound, FVector(0, 0, 0), 1.f, 100.f, 1.f, SOUND_Stream, 0.f);
		S->Engine->PaintLoadingScreen(
		    FURL(nullptr, bQuiet ? TEXT("ArenaMap?quiet") : TEXT("ArenaMap"), TRAVEL_Absolute));
		EXPECT_EQ(Audio->GetViewport(), S->Viewport);
		// Two entries after the quiet load, one after the shown one. This has to be an ASSERT:
		// with an empty queue the next line would index entry -1.
		ASSERT_EQ(Audio->Queue.Num(), bQuiet ? 2 : 1);
		EXPECT_TRUE(Audio->Queue(Audio->Queue.Num() - 1)->Flags & SOUND_Stream);
	}
	// Engine and device let go of each other and of the viewport before the device is destroyed,
	// so the engine keeps no pointer to a dead object.
	S->Engine->AudioDevice = nullptr;
	Audio->Viewport = nullptr;
	appNetDestroyObject(Audio);
	S->Engine->GLevel = nullptr;
	Level->Engine = nullptr;
	Level->RemoveFromRoot();
}

// With a vignette the order is lock, update, clear, draw, flush, unlock, present. The clear leaves
// colour alone, which keeps the last frame visible beneath. A failed lock is not unlocked, but a
// lock that succeeds without lending a render interface is, and neither is presented.
TEST_F(FProgressTest, PaintProgressDrawsOneFrame)
{
	AVignetteProbe* Vignette = static_cast<AVignetteProbe*>(
	    UObject::StaticConstructObject(VignetteProbeClass(), UObject::GetTransientPackage()));
	// One vignette serves all the cases, so it is initialised once, before the log is cleared for
	// the first of them.
	Vignette->ScriptInit(S->LevelInfo);
	const std::string Canvas = Narrow(S->Canvas->GetName());
	const std::string Viewport = Narrow(S->Viewport->GetName());
	struct FCase
	{
		const char* Name;
		// Spoils one part of the shared setup; the end of the loop mends all of them, whichever
		// was touched.
		std::function<void(FHeadlessSetup&)> Prepare;
		AVignette* Vignette;
		FLines Expected;
	};
	const FCase Cases[] = {
	    // Draw locks and unlocks the viewport itself: no lock around it.
	    {"without a vignette: the game's own frame",
	     [](FHeadlessSetup& X) { X.Viewport->PendingFrame = 1; },
	     nullptr,
	     {"Draw " + Viewport + " blit=1 hit=0", "Present"}},
	    {"without a vignette, a frame Draw did not make is not presented",
	     [](FHeadlessSetup& X) { X.Viewport->PendingFrame = 0; },
	     nullptr,
	     {"Draw " + Viewport + " blit=1 hit=0"}},
	    {"with a vignette: only its drawing, over the last frame",
	     [](FHeadlessSetup&) {},
	     Vignette,
	     {"Lock", "Update", "Clear color=0 depth=1:1.00 stencil=1:0", "DrawVignette " + Canvas + " 0.25", "Flush",
	      "Unlock", "Present"}},
	    {"no batcher: nothing to flush",
	     [](FHeadlessSetup& X) { X.Canvas->Batcher = nullptr; },
	     Vignette,
	     {"Lock", "Update", "Clear color=0 depth=1:1.00 stencil=1:0", "DrawVignette " + Canvas + " 0.25", "Unlock",
	      "Present"}},
	    {"a failed lock stops", [](FHeadlessSetup& X) { X.Viewport->LockAnswer = 0; }, Vignette, {"Lock"}},
	    {"a lock without a render interface is undone",
	     [](FHeadlessSetup& X) { X.Viewport->LentInterface = nullptr; },
	     Vignette,
	     {"Lock", "Unlock"}},
	    {"no canvas", [](FHeadlessSetup& X) { X.Viewport->Canvas = nullptr; }, Vignette, {}},
	    {"no render device", [](FHeadlessSetup& X) { X.Viewport->RenDev = nullptr; }, Vignette, {}},
	    {"no viewport", [](FHeadlessSetup& X) { X.Client->Viewports.Empty(); }, Vignette, {}},
	    {"no client", [](FHeadlessSetup& X) { X.Engine->Client = nullptr; }, nullptr, {}},
	};
	for (const FCase& C : Cases)
	{
		// Kept aside because the "no render device" case sets the viewport's pointer to null. The
		// other parts are put back from members of the setup.
		URenderDevice* Device = S->Viewport->RenDev;
		C.Prepare(*S);
		Log().clear();
		// The second argument reaches the vignette unchanged: 0.25 here is the "0.25" in the
		// DrawVignette lines, where the loading screen gives 1.00.
		S->Engine->PaintProgress(C.Vignette, 0.25f);
		EXPECT_EQ(Log(), C.Expected) << C.Name;
		// Put the setup back for the next case.
		S->Engine->Client = S->Client;
		// Emptying first makes this right after any case: the list ends with exactly one viewport
		// whether the case had cleared it or not.
		S->Client->Viewports.Empty();
		S->Client->Viewports.AddItem(S->Viewport);
		S->Viewport->Canvas = S->Canvas;
		S->Viewport->RenDev = Device;
		S->Viewport->LockAnswer = 1;
		S->Viewport->LentInterface = &S->RI;
		S->Canvas->Batcher = &S->Batcher;
		S->Viewport->PendingFrame = 0;
	}
}

/*-----------------------------------------------------------------------------
    GUIActive.
-----------------------------------------------------------------------------*/

TEST_F(FProgressTest, GUIActiveLooksAtTheFirstViewportsController)
{
	// A second client whose viewport has an active controller. It is the client passed in for one
	// case, and in the last case its viewport stands second in the engine's client, where its
	// active controller must not count.
	UHeadlessClient* Other =
	    ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UHeadlessViewport* OtherViewport = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), Other);
	Other->Viewports.AddItem(OtherViewport);
	OtherViewport->GUIController = MakeGUI(1);
	struct FCase
	{
		const char* Name;
		std::function<void(FHeadlessSetup&)> Prepare;
		// Null makes GUIActive ask the engine's own client; any other client is asked in its
		// place.
		UClient* Given;
		bool Expected;
	};
	UBaseGUIController* Active = MakeGUI(1);
	UBaseGUIController* Idle = MakeGUI(0);
	const FCase Cases[] = {
	    {"no GUI controller", [](FHeadlessSetup&) {}, nullptr, false},
	    {"an active controller", [&](FHeadlessSetup& X) { X.Viewport->GUIController = Active; }, nullptr, true},
	    {"a controller whose flag is clear", [&](FHeadlessSetup& X) { X.Viewport->GUIController = Idle; }, nullptr,
	     false},
	    {"a client without viewports",
	     [&](FHeadlessSetup& X)
	     {
		     X.Viewport->GUIController = Active;
		     X.Client->Viewports.Empty();
	     },
	     nullptr, false},
	    {"no client at all", [&](FHeadlessSetup& X) { X.Engine->Client = nullptr; }, nullptr, false},
	    {"the given client counts, not the engine's", [&](FHeadlessSetup& X) { X.Viewport->GUIController = Idle; },
	     Other, true},
	    {"only the first viewport counts",
	     [&](FHeadlessSetup& X)
	     {
		     X.Viewport->GUIController = Idle;
		     X.Client->Viewports.AddItem(OtherViewport);
	     },
	     nullptr, false},
	};
	for (const FCase& C : Cases)
	{
		C.Prepare(*S);
		EXPECT_EQ(S->Engine->GUIActive(C.Given) != 0, C.Expected) << C.Name;
		// Cases clear the client, empty the viewport list or add to it, so all three links are
		// reset, and the controller is taken off for the "no GUI controller" state.
		S->Engine->Client = S->Client;
		S->Client->Viewports.Empty();
		S->Client->Viewports.AddItem(S->Viewport);
		S->Viewport->GUIController = nullptr;
	}
}

/*-----------------------------------------------------------------------------
    UpdateConnectingMessage and the engine's frame.
-----------------------------------------------------------------------------*/

TEST_F(FProgressTest, ConnectingMessageOnlyWhenTheLastTextExpired)
{
	struct FCase
	{
		const char* Name;
		UClass* Pending; // null: none
		// Compared with the level time of 5 set below. 4 is past, so the text is shown; 6 is still
		// ahead; 5 equals the time and does not count as expired.
		FLOAT TimeOut;
		UBOOL GUI;
		FLines Expected;
	};
	// This fixture writes no Engine.int, and the key names themselves are expected as the texts.
	// FConnectingTextTest covers the localised ones.
	const FLines Connecting = {"SetProgressMessage 0 'ConnectingText' 255,255,255,255",
	                           "SetProgressMessage 1 'ConnectingURL' 255,255,255,255", "SetProgressTime 60.00"};
	const FCase Cases[] = {
	    {"expired: the connecting text, for 60 seconds", UNetPendingLevel::StaticClass(), 4.f, 0, Connecting},
	    {"not yet expired", UNetPendingLevel::StaticClass(), 6.f, 0, {}},
	    {"expiring exactly now is not earlier", UNetPendingLevel::StaticClass(), 5.f, 0, {}},
	    {"a menu is up", UNetPendingLevel::StaticClass(), 4.f, 1, {}},
	    {"no pending level", nullptr, 4.f, 0, {}},
	    {"a demo being set up: an empty line and its map",
	     UDemoPlayPendingLevel::StaticClass(),
	     4.f,
	     0,
	     {"SetProgressMessage 0 '' 255,255,255,255", "SetProgressMessage 1 'DemoMap' 255,255,255,255",
	      "SetProgressTime 60.00"}},
	};
	S->LevelInfo->TimeSeconds = 5.f;
	for (const FCase& C : Cases)
	{
		// Without a class nothing is created, and GPendingLevel is null already because the round
		// before ended in CancelPending.
		if (C.Pending)
		{
			S->Engine->GPendingLevel = MakePending(C.Pending, TEXT("DemoMap"));
			// A demo level counts as being set up once it has a driver; the network levels go
			// without one.
			if (C.Pending == UDemoPlayPendingLevel::StaticClass())
				S->Engine->GPendingLevel->DemoRecDriver = DemoDriverStandIn();
		}
		S->Controller->ProgressTimeOut = C.TimeOut;
		S->Viewport->GUIController = C.GUI ? MakeGUI(1) : nullptr;
		Log().clear();
		S->Engine->UpdateConnectingMessage();
		EXPECT_EQ(Log(), C.Expected) << C.Name;
		if (S->Engine->GPendingLevel)
			S->Engine->GPendingLevel->DemoRecDriver = nullptr;
		S->Engine->CancelPending();
	}
	S->Viewport->GUIController = nullptr;
}

TEST_F(FProgressTest, TheGameFrameKeepsTheConnectingTextUp)
{
	// The game engine's own Draw (not the headless one) puts the text up.
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->Client = S->Client;
	Engine->GPendingLevel = MakePending(UNetPendingLevel::StaticClass(), TEXT("Map"));
	S->LevelInfo->TimeSeconds = 5.f;
	S->Controller->ProgressTimeOut = 1.f;
	Log().clear();
	// GIsRunning is global and would carry over into later tests, so it is set for the one Draw
	// call and put back at once.
	const UBOOL SavedRunning = GIsRunning;
	GIsRunning = 1;
	Engine->Draw(S->Viewport, 1, nullptr, nullptr);
	GIsRunning = SavedRunning;
	INT ProgressLines = 0;
	// The prefix fits both SetProgressMessage and SetProgressTime. Two messages and one time make
	// 3; other lines that Draw logs are not counted.
	for (const std::string& L : Log())
		ProgressLines += L.rfind("SetProgress", 0) == 0;
	EXPECT_EQ(ProgressLines, 3);
	Engine->CancelPending();
	// The client belongs to the fixture, which deletes its setup after the test. This engine
	// object lives on until it is collected and must not keep the pointer.
	Engine->Client = nullptr;
}

// The localised texts come from Engine.int; its "ConnectingURL" is a format
// that is used only when it takes exactly the three texts.
class FConnectingTextTest : public FIniTempHomeTest
{
protected:
	FHeadlessSetup* S = nullptr;
	// Owned by the fixture and replaced for each format. GConfig points at it only while a format
	// is being tried.
	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	UBOOL SavedStarted = 0;
	// The file names are global character arrays, so their contents are copied out and back;
	// saving a pointer would keep nothing.
	TCHAR SavedIni[INI_NAME_CHARS];
	TCHAR SavedUserIni[INI_NAME_CHARS];

	void SetUp() override
	{
		// The base class goes first because the files written below need its temporary
		// directories. TearDown runs in the opposite order.
		FIniTempHomeTest::SetUp();
		S = new FHeadlessSetup();
		SavedConfig = GConfig;
		SavedStarted = GIsStarted;
		appStrcpy(SavedIni, GIni);
		appStrcpy(SavedUserIni, GUserIni);
		appStrcpy(GIni, TEXT("Korrin.ini"));
		appStrcpy(GUserIni, TEXT("User.ini"));
		WriteInstalled("Default.ini", "[URL]\nPort=7777\n");
		WriteInstalled("DefUser.ini", "[DefaultPlayer]\nName=Player\n");
	}
	void TearDown() override
	{
		// GConfig goes back to the saved cache before Cache is deleted, so the global does not
		// point at freed memory.
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		appStrcpy(GIni, SavedIni);
		appStrcpy(GUserIni, SavedUserIni);
		delete Cache;
		delete S;
		FIniTempHomeTest::TearDown();
	}
	// The second line shown for a pending connection to korrin://example.net/Map
	// under this "ConnectingURL".
	std::string SecondLine(const std::string& Format)
	{
		WriteInstalled("Engine.int", "[Progress]\nConnectingText=Connecting now\nConnectingURL=" + Format + "\n");
		// A cache made anew reads the Engine.int just written, not values loaded for an earlier
		// format. GConfig no longer points at the old one, since each call restores it before
		// returning.
		delete Cache;
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		GIsStarted = 1;
		UPendingLevel* P = static_cast<UPendingLevel*>(UObject::StaticConstructObject(UNetPendingLevel::StaticClass()));
		P->URL.Protocol = TEXT("korrin");
		P->URL.Host = TEXT("example.net");
		P->URL.Map = TEXT("Map");
		S->Engine->GPendingLevel = P;
		S->LevelInfo->TimeSeconds = 5.f;
		// The last text ran out at 1 and the level time is 5, so UpdateConnectingMessage has to
		// put up a new one.
		S->Controller->ProgressTimeOut = 1.f;
		Log().clear();
		S->Engine->UpdateConnectingMessage();
		S->Engine->CancelPending();
		GIsStarted = SavedStarted;
		GConfig = SavedConfig;
		// Tests the shape before Log()[1] is read. On any mismatch the returned text equals no
		// expected value, so the case fails and shows the first line that came.
		if (Log().size() != 3 || Log()[0] != "SetProgressMessage 0 'Connecting now' 255,255,255,255")
			return "<unexpected: " + (Log().empty() ? std::string() : Log()[0]) + ">";
		const std::string& L = Log()[1];
		const std::string Head = "SetProgressMessage 1 '", Tail = "' 255,255,255,255";
		return L.substr(Head.size(), L.size() - Head.size() - Tail.size());
	}
};

TEST_F(FConnectingTextTest, ConnectingURLIsUsedOnlyWithExactlyThreeTexts)
{
	// Longer than the 255 characters that are shown, so the cut can be seen both with and without
	// formatting.
	const std::string Long(300, 'x');
	struct FCase
	{
		std::string Format;
		std::string Expected;
	};
	// Both the number and the kind of conversions count: "%i %s %s" has three but one is not a
	// text, so it is shown as written. "%%" becomes "%" only in a format that is used.
	const FCase Cases[] = {
	    {"%s://%s/%s", "korrin://example.net/Map"},
	    {"To %s at %s (%s) 100%%", "To korrin at example.net (Map) 100%"},
	    {"%s and %s", "%s and %s"},
	    {"%s%s%s%s", "%s%s%s%s"},
	    {"%i %s %s", "%i %s %s"},
	    {"%d%d%d", "%d%d%d"},
	    {"No conversions", "No conversions"},
	    {"", ""},
	    // At most 255 characters, formatted or not.
	    {Long + "%s%s%s", std::string(255, 'x')},
	    {Long, std::string(255, 'x')},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(SecondLine(C.Format), C.Expected) << C.Format;
}

// A failed connect is logged through Engine.int's "Pending", a format that
// is used only when it takes exactly the two texts (the address and the
// reason); any other form is logged as it stands.
TEST_F(FConnectingTextTest, PendingIsUsedOnlyWithExactlyTwoTexts)
{
	struct FCase
	{
		std::string Format;
		std::string Expected; // <where> stands for the pending address
	};
	// Two conversions are not enough if one is not "%s": "%i %s", "%s %d" and "%n%s" are logged
	// unchanged. Used as formats, they would read the text pointers as something else.
	const FCase Cases[] = {
	    {"The connection to %s failed: %s", "The connection to <where> failed: Boom"},
	    {"%s: %s (100%%)", "<where>: Boom (100%)"},
	    {"%s failed", "%s failed"},
	    {"%s %s %s", "%s %s %s"},
	    {"%i %s", "%i %s"},
	    {"%s %d", "%s %d"},
	    {"%n%s", "%n%s"},
	    {"No conversions", "No conversions"},
	};
	// Hides the FLines typedef inside this test. It is an output device that keeps every line sent
	// to it, whatever its name category.
	struct FLines : FOutputDevice
	{
		std::vector<std::string> Lines;
		void Serialize(const TCHAR* V, EName) override { Lines.push_back(Narrow(V)); }
	};
	for (const FCase& C : Cases)
	{
		WriteInstalled("Engine.int", "[Errors]\nConnectionFailed=Failed\nPending=" + C.Format + "\n");
		delete Cache;
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		GIsStarted = 1;
		UPendingLevel* P = static_cast<UPendingLevel*>(UObject::StaticConstructObject(UNetPendingLevel::StaticClass()));
		P->URL.Protocol = TEXT("korrin");
		P->URL.Host = TEXT("example.net");
		P->URL.Map = TEXT("Map");
		// An error text on the pending level is what makes the next TickPending treat the
		// connection as failed.
		P->Error = TEXT("Boom");
		// Taken before the tick, which removes the pending level; P must not be read after that.
		const std::string Where = Narrow(*P->URL.String(0, 1));
		S->Engine->GPendingLevel = P;
		FLines Log;
		FOutputDevice* Saved = GLog;
		const UBOOL SavedSys = GSysCreated;
		// The device is a local object, so the global log is switched to it for the one tick and
		// switched back before the checks.
		GLog = &Log;
		GSysCreated = 1;
		S->Engine->TickPending(0.05f);
		GLog = Saved;
		GSysCreated = SavedSys;
		GIsStarted = SavedStarted;
		GConfig = SavedConfig;
		EXPECT_EQ(S->Engine->GPendingLevel, nullptr);
		std::string Expected = C.Expected;
		// Formats that are logged as they stand contain no address, so finding no mark is normal.
		// The 7 below is the length of "<where>".
		const size_t At = Expected.find("<where>");
		if (At != std::string::npos)
			Expected.replace(At, 7, Where);
		// The tick may log other lines too, so one exact match anywhere is enough.
		bool Found = false;
		for (const std::string& L : Log.Lines)
			Found = Found || L == Expected;
		EXPECT_TRUE(Found) << C.Format << " -> expected '" << Expected << "'";
	}
}

/*-----------------------------------------------------------------------------
    CancelPending.
-----------------------------------------------------------------------------*/

TEST_F(FProgressTest, CancelPendingDeletesThePendingLevelAtOnce)
{
	// Nothing pending: nothing happens.
	S->Engine->CancelPending();
	EXPECT_EQ(S->Engine->GPendingLevel, nullptr);
	struct FCase
	{
		const char* Name;
		UClass* Class;
	};
	const FCase Cases[] = {
	    {"a connection that never opened", UNetPendingLevel::StaticClass()},
	    {"a demo being set up", UDemoPlayPendingLevel::StaticClass()},
	};
	for (const FCase& C : Cases)
	{
		UPendingLevel* P = MakePending(C.Class, TEXT("Map"));
		// Read while the object still exists; after CancelPending the pointer serves for
		// comparison alone.
		const INT Index = P->GetIndex();
		S->Engine->GPendingLevel = P;
		Log().clear();
		S->Engine->CancelPending();
		EXPECT_EQ(S->Engine->GPendingLevel, nullptr) << C.Name;
		// Shows that the level is destroyed at once and not left for a later collection. The slot
		// may be empty or hold another object, so it is compared with the old address and nothing
		// is read through it.
		EXPECT_NE(UObject::GetIndexedObject(Index), static_cast<UObject*>(P)) << C.Name;
		// Cancelling is silent: it sends no progress text and no command.
		EXPECT_EQ(Log(), FLines{}) << C.Name;
	}
}

// "failed" with no connection being set up puts up the disconnect menu with
// the failed-connection text.
TEST_F(FProgressTest, BrowseFailedShowsTheDisconnectMenu)
{
	UGameEngine* E = S->Engine;
	ULevel* const SavedLevel = E->GLevel;
	ULevel* const SavedEntry = E->GEntry;
	const FString SavedMenu = E->DisconnectMenuClass;
	// With neither a current nor an entry level, Browse has only the failure to deal with. The old
	// values are put back at the end, before the fixture deletes the setup.
	E->GLevel = E->GEntry = nullptr;
	E->DisconnectMenuClass = TEXT("Pkg.Disconnect");
	Log().clear();
	FString Error;
	// Showing the menu counts as success, so the result is true although the URL reports a
	// failure.
	EXPECT_TRUE(E->Browse(FURL(nullptr, TEXT("?failed"), TRAVEL_Absolute), nullptr, Error));
	// The text is looked up the same way the engine names its errors, so the test does not depend
	// on the wording in use. The second text of the command is empty.
	const std::string Expected =
	    "ProgressCommand 'menu:Pkg.Disconnect' '" + Narrow(*appGameEngineError(TEXT("ConnectionFailed"))) + "' ''";
	// Collects the whole log for the failure message, since the search below only tells whether
	// the line was there.
	std::string All;
	bool Found = false;
	for (const std::string& L : Log())
	{
		All += L + "\n";
		Found = Found || L == Expected;
	}
	EXPECT_TRUE(Found) << Expected << "\n" << All;
	E->GLevel = SavedLevel;
	E->GEntry = SavedEntry;
	E->DisconnectMenuClass = SavedMenu;
}
