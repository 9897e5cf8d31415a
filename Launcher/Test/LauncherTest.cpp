// The launcher's pieces, and whole runs: in-process with an engine class of
// the tests' own (in a child process, since a run starts and ends the core),
// and end to end with the real program on the build's install tree.
#include "TestSupport.h"
#include "ZrLaunch.h"

#include "KorrinProcess.h"
#include "MissingEngineIni.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using ZrTest::Narrow;
} // namespace
using namespace ZrProgramRun;

/*-----------------------------------------------------------------------------
    Command line.
-----------------------------------------------------------------------------*/

TEST(LauncherCmdLine, JoinsArgumentsWithSingleBlanks)
{
	struct
	{
		std::vector<const char*> Args;
		const char* Expected;
	} Cases[] = {
	    {{"Korrin"}, ""},
	    {{"Korrin", "x", "y z"}, "x y z"},
	    {{"Korrin", "-SERVER", "DM-Test?Game=X"}, "-SERVER DM-Test?Game=X"},
	    {{"Korrin", "a", "", "b"}, "a  b"},
	};
	for (auto& C : Cases)
	{
		TCHAR Out[LAUNCHER_CMDLINE_CHARS];
		appBuildLauncherCmdLine(INT(C.Args.size()), const_cast<ANSICHAR**>(C.Args.data()), Out, ARRAY_COUNT(Out));
		EXPECT_EQ(Narrow(Out), C.Expected);
	}
}

TEST(LauncherCmdLine, LongArgumentListsAreCut)
{
	std::string Long(3000, 'a');
	const char* Args[] = {"Korrin", Long.c_str(), "-LOG"};
	TCHAR Out[LAUNCHER_CMDLINE_CHARS + 8];
	for (TCHAR& C : Out)
		C = 'Z';
	appBuildLauncherCmdLine(3, const_cast<ANSICHAR**>(Args), Out, LAUNCHER_CMDLINE_CHARS);
	EXPECT_EQ(appStrlen(Out), LAUNCHER_CMDLINE_CHARS - 1);
	// Nothing beyond the buffer was touched.
	EXPECT_EQ(Out[LAUNCHER_CMDLINE_CHARS], 'Z');
	TCHAR Small[8] = TEXT("abcdef");
	appAppendCmdLine(Small, ARRAY_COUNT(Small), TEXT("XYZ"));
	EXPECT_EQ(Narrow(Small), "abcdef ");
}

/*-----------------------------------------------------------------------------
    Matchmaking kit.
-----------------------------------------------------------------------------*/

namespace
{
INT GKitHost = 0, GKitJoin = 0;
const char* GKitAddress = "";
DWORD GKitPort = 0;
FGameRangerKit TestKit()
{
	FGameRangerKit Kit = appNoGameRangerKit();
	Kit.CheckFileForCmd = [] { return INT(1); };
	Kit.IsHostCmd = [] { return GKitHost; };
	Kit.IsJoinCmd = [] { return GKitJoin; };
	Kit.GetJoinAddressStr = [] { return static_cast<const ANSICHAR*>(GKitAddress); };
	Kit.GetPortNumber = [] { return GKitPort; };
	return Kit;
}
} // namespace

TEST(LauncherGameRanger, WithoutTheKitNothingIsAppended)
{
	TCHAR CmdLine[64] = TEXT("-LOG");
	GGameRanger = appNoGameRangerKit();
	appApplyGameRangerCmd(CmdLine, ARRAY_COUNT(CmdLine));
	EXPECT_EQ(Narrow(CmdLine), "-LOG");
	EXPECT_FALSE(GameRangerClientsWaiting);
}

TEST(LauncherGameRanger, HostAndJoinCommands)
{
	GGameRanger = TestKit();
	TCHAR CmdLine[LAUNCHER_CMDLINE_CHARS] = {};
	GKitHost = 1;
	appApplyGameRangerCmd(CmdLine, ARRAY_COUNT(CmdLine));
	EXPECT_EQ(Narrow(CmdLine), "-MainMenu=RIraradede.KrvMultiplayerHostPage");
	EXPECT_TRUE(GameRangerClientsWaiting);
	GameRangerClientsWaiting = 0;
	GKitHost = 0;

	struct
	{
		const char* Start;
		const char* Address;
		DWORD Port;
		const char* Expected;
	} Cases[] = {
	    {"", "192.168.1.20", 7777, "192.168.1.20:7777"},
	    {"-LOG", "game.example.org", 7777, "-LOG game.example.org:7777"},
	    {"-LOG", "host -EXEC=evil.txt", 7777, "-LOG"},
	    {"-LOG", "evil?Game=X", 7777, "-LOG"},
	    {"-LOG", "10.0.0.1", 0, "-LOG"},
	    {"-LOG", "10.0.0.1", 70000, "-LOG"},
	    {"-LOG", "300.1.1.1", 7777, "-LOG"},
	    {"-LOG", "-bad.example", 7777, "-LOG"},
	    {"-LOG", "", 7777, "-LOG"},
	};
	GKitJoin = 1;
	for (auto& C : Cases)
	{
		TCHAR Buf[LAUNCHER_CMDLINE_CHARS] = {};
		appFromAnsi(C.Start, Buf, ARRAY_COUNT(Buf));
		GKitAddress = C.Address;
		GKitPort = C.Port;
		appApplyGameRangerCmd(Buf, ARRAY_COUNT(Buf));
		EXPECT_EQ(Narrow(Buf), C.Expected) << C.Address;
	}
	GKitJoin = 0;
	GGameRanger = appNoGameRangerKit();
}

TEST(LauncherSplash, SwitchesThatSuppressIt)
{
	struct
	{
		const TCHAR* CmdLine;
		bool Splash;
	} Cases[] = {
	    {TEXT(""), true},
	    {TEXT("DM-Map"), true},
	    {TEXT("-LOG"), false},
	    {TEXT("-LOG=other.log"), false},
	    {TEXT("-server"), false},
	    {TEXT("-SERVER"), false},
	    {TEXT("SERVER TestMap"), false},
	    {TEXT("TestMap SERVER"), true},
	    {TEXT("-nosplash"), false},
	    {TEXT("testrendev=OpenGLDrv.OpenGLRenderDevice"), false},
	    {TEXT("-TESTRENDEV=x"), false},
	};
	for (auto& C : Cases)
		EXPECT_EQ(bool(appWantsSplash(C.CmdLine)), C.Splash) << Narrow(C.CmdLine);
}

/*-----------------------------------------------------------------------------
    In-process runs with a test engine.
-----------------------------------------------------------------------------*/

class ULauncherTestEngine : public UGameEngine
{
	DECLARE_CLASS(ULauncherTestEngine, UGameEngine, CLASS_Transient, Engine)

public:
	INT Ticks;
	ULauncherTestEngine() {}
	void Init() override
	{
		// The launcher writes its marker before creating the engine.
		if (GFileManager->FileSize(TEXT("Running.ini")) < 0)
			_exit(31);
	}
	void Tick(FLOAT DeltaSeconds) override
	{
		if (GFileManager->FileSize(TEXT("Running.ini")) < 0)
			_exit(32);
		if (getenv("ZR_EXPECT_STEP") && DeltaSeconds != FLOAT(1.0 / atof(getenv("ZR_EXPECT_STEP"))))
			_exit(33);
		if (getenv("ZR_EXPECT_SERVER") && GIsClient)
			_exit(34);
		if (++Ticks >= 5)
			appRequestExit(0);
	}
};
IMPLEMENT_CLASS(ULauncherTestEngine)

namespace
{
// Runs the launcher in this process on a fresh install and home, with the
// test engine as the game engine. Called inside a death-test child.
int RunLauncher(const std::string& Root, std::vector<const char*> Args)
{
	const std::string System = Root + "/install/System";
	if (system(("mkdir -p '" + System + "' && cp '" ZR_SYSTEM_DIR "/DefUser.ini' '" + System + "/'").c_str()) != 0)
		return 90;
	std::ofstream Ini(System + "/Default.ini");
	Ini << "[Engine.Engine]\nGameEngine=Engine.LauncherTestEngine\n";
	Ini.close();
	setenv("HOME", (Root + "/home").c_str(), 1);
	setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
	if (chdir(System.c_str()) != 0)
		return 91;
	GLauncherSetsWorkingDir = 0;
	// The test engine's class exists before the launcher looks it up.
	if (!FName::GetInitialized())
		FName::StaticInit();
	Args.insert(Args.begin(), "LauncherTests");
	return LauncherMain(INT(Args.size()), const_cast<ANSICHAR**>(Args.data()));
}

class LauncherRunTest : public ::testing::Test
{
protected:
	// A death-test child runs the test again from the start: it takes the
	// parent's folder from the environment.
	void SetUp() override
	{
		if (const char* Inherited = getenv("ZR_LAUNCH_TEST_ROOT"))
			Root = Inherited;
		else
		{
			Root = MakeTempDir();
			setenv("ZR_LAUNCH_TEST_ROOT", Root.c_str(), 1);
			bOwner = true;
		}
	}
	void TearDown() override
	{
		if (!bOwner)
			return;
		unsetenv("ZR_LAUNCH_TEST_ROOT");
		(void)system(("rm -rf '" + Root + "'").c_str());
	}
	bool bOwner = false;
	std::string User() const { return Root + "/xdg/zarnak-korrin/System/"; }
	// Writes the user's main ini as the installed Default.ini less Line.
	bool WriteIniWithout(const std::string& Line) const
	{
		std::string Ini = ReadFile(ZR_SYSTEM_DIR "/Default.ini");
		const size_t At = Ini.find(Line);
		if (At == std::string::npos || system(("mkdir -p '" + User() + "'").c_str()) != 0)
			return false;
		Ini.erase(At, Line.size());
		std::ofstream Out(User() + "Korrin.ini", std::ios::trunc);
		Out << Ini;
		return bool(Out);
	}
	std::string Root;
};
} // namespace

// The object system starts inside the launcher: the test engine's class is
// registered right after the launcher's own registration.
static void RegisterTestEngineAfterStart()
{
	ULauncherTestEngine::StaticClass();
}

TEST_F(LauncherRunTest, RunsFramesAndExitsCleanly)
{
	EXPECT_EXIT(
	    {
		    GLauncherAfterRegistration = &RegisterTestEngineAfterStart;
		    exit(RunLauncher(Root, {"-nosplash"}));
	    },
	    ::testing::ExitedWithCode(0), "");
	EXPECT_FALSE(Exists(User() + "Running.ini"));
	EXPECT_TRUE(Exists(User() + "Korrin.ini"));
	const std::string Log = ReadFile(User() + "Korrin.log");
	EXPECT_NE(Log.find("Startup time: "), std::string::npos);
	EXPECT_NE(Log.find("Preparing to exit."), std::string::npos);
}

TEST_F(LauncherRunTest, ServerRunsWithoutTheClientFlag)
{
	EXPECT_EXIT(
	    {
		    GLauncherAfterRegistration = &RegisterTestEngineAfterStart;
		    setenv("ZR_EXPECT_SERVER", "1", 1);
		    exit(RunLauncher(Root, {"-SERVER"}));
	    },
	    ::testing::ExitedWithCode(0), "");
}

TEST_F(LauncherRunTest, FixedFpsStepsExactly)
{
	EXPECT_EXIT(
	    {
		    GLauncherAfterRegistration = &RegisterTestEngineAfterStart;
		    setenv("ZR_EXPECT_STEP", "60", 1);
		    exit(RunLauncher(Root, {"-nosplash", "FIXEDFPS=60"}));
	    },
	    ::testing::ExitedWithCode(0), "");
}

// A class that is not a render device, or none at all, is refused: the
// test writes its ini key and "Detected.ini", detects nothing and makes no
// engine.
TEST_F(LauncherRunTest, RenderDeviceTestWritesDetectedIniAndCreatesNoEngine)
{
	for (const char* Device : {"Engine.GameEngine", "NoSuchDrv.NoSuchRenderDevice"})
	{
		SCOPED_TRACE(Device);
		ASSERT_EQ(system(("rm -rf '" + Root + "/xdg'").c_str()), 0);
		const std::string Switch = std::string("testrendev=") + Device;
		EXPECT_EXIT(
		    {
			    GLauncherAfterRegistration = &RegisterTestEngineAfterStart;
			    exit(RunLauncher(Root, {Switch.c_str()}));
		    },
		    ::testing::ExitedWithCode(0), "");
		EXPECT_TRUE(Exists(User() + "Detected.ini"));
		EXPECT_FALSE(Exists(User() + "Running.ini"));
		const std::string Ini = ReadFile(User() + "Korrin.ini");
		EXPECT_NE(Ini.find(std::string("[") + Device + "]"), std::string::npos);
		EXPECT_NE(Ini.find("DescFlags=2"), std::string::npos);
		const std::string Log = ReadFile(User() + "Korrin.log");
		EXPECT_NE(Log.find(std::string("Detecting ") + Device), std::string::npos);
		EXPECT_EQ(Log.find("Successfully detected"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("Startup time"), std::string::npos);
	}
}

TEST_F(LauncherRunTest, IniOverridesOfTheSwitches)
{
	EXPECT_EXIT(
	    {
		    GLauncherAfterRegistration = &RegisterTestEngineAfterStart;
		    exit(RunLauncher(Root, {"-nosplash", "-SOFTWARE", "-1600x1200", "-640x480"}));
	    },
	    ::testing::ExitedWithCode(0), "");
	const std::string Ini = ReadFile(User() + "Korrin.ini");
	EXPECT_NE(Ini.find("RenderDevice=OpenGLDrv.OpenGLRenderDevice"), std::string::npos);
	EXPECT_NE(Ini.find("NoDynamicLights=True"), std::string::npos);
	EXPECT_NE(Ini.find("FullscreenViewportX=1600"), std::string::npos);
	EXPECT_NE(Ini.find("FullscreenViewportY=1200"), std::string::npos);
	EXPECT_NE(ReadFile(User() + "User.ini").find("bPlayerShadows=False"), std::string::npos);
}

TEST_F(LauncherRunTest, NoIniKeepsTheFilesOnDiskUnchanged)
{
	EXPECT_EXIT(
	    {
		    GLauncherAfterRegistration = &RegisterTestEngineAfterStart;
		    exit(RunLauncher(Root, {"-nosplash", "-SOFTWARE", "-NOINI"}));
	    },
	    ::testing::ExitedWithCode(0), "");
	EXPECT_EQ(ReadFile(User() + "Korrin.ini").find("NoDynamicLights"), std::string::npos);
}

/*-----------------------------------------------------------------------------
    End to end: the real program on the build's install tree.
-----------------------------------------------------------------------------*/

// The real program on the install tree, headless: the game engine class is
// loaded with its script side from Engine.q, initialises and idles until it
// is asked to end.
TEST_F(LauncherRunTest, ProgramLoadsTheGameEngineFromTheInstallTree)
{
	const pid_t Pid = SpawnKorrin(Root, {"-SERVER"});
	ASSERT_GT(Pid, 0);
	std::string Log;
	for (int i = 0; i < 300 && Log.find("Zarnak engine initialized") == std::string::npos; i++)
	{
		usleep(100000);
		Log = ReadFile(User() + "Korrin.log");
	}
	kill(Pid, SIGTERM);
	int Status = 0;
	ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
	Log = ReadFile(User() + "Korrin.log");
	EXPECT_NE(Log.find("Init: Zarnak engine initialized"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_TRUE(WIFEXITED(Status)) << Status;
}

// The dedicated server on the generated map: it loads TestMap, spawns the
// configured server actor with its settings, starts play and listens with
// the UDP driver (on a port of its own), then runs until a TERM ends it
// cleanly.
TEST_F(LauncherRunTest, DedicatedServerComesUpOnTheTestMap)
{
	const int Port = ZrKorrin::ServerPort(0);
	ASSERT_GT(Port, 0);
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"URL", "Port", std::to_string(Port)}}));
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "TestMap", "-log"});
	ASSERT_GT(Pid, 0);
	std::string Log;
	for (int i = 0; i < 300 && Log.find("Game engine initialized") == std::string::npos &&
	                Log.find("Critical: ") == std::string::npos;
	     i++)
	{
		usleep(100000);
		Log = ReadFile(User() + "Korrin.log");
	}
	// The running server: its timer actor's lines, one a second at 20 ticks
	// a second; the sleeping actor's state code and the actor it spawns,
	// whose life ends half a second later.
	const auto Started = std::chrono::steady_clock::now();
	Log = WaitForLog(User() + "Korrin.log", "Timer 2");
	const double Waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
	kill(Pid, SIGTERM);
	int Status = 0;
	ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
	Log = ReadFile(User() + "Korrin.log");
	const char* InOrder[] = {"Browse: TestMap",
	                         "LoadMap: TestMap",
	                         "Game class is 'TestGame'",
	                         "Spawning: TestGame.TestServerActor",
	                         "Bringing Level TestMap.MyLevel up for play (",
	                         "TestGame InitGame ",
	                         "TestActor PreBeginPlay",
	                         "TestActor BeginPlay",
	                         "TestActor PostBeginPlay",
	                         "Foo=7 Bar=hello",
	                         "TestActor PostNetBeginPlay",
	                         "TestActor SetInitialState",
	                         "Game engine initialized",
	                         "TestSleepActor Spawned",
	                         "Timer 1",
	                         "Timer 2",
	                         "Game engine shut down"};
	size_t At = 0;
	for (const char* Line : InOrder)
	{
		const size_t Found = Log.find(Line, At);
		EXPECT_NE(Found, std::string::npos) << Line << "\n" << Log;
		if (Found != std::string::npos)
			At = Found;
	}
	// The first timer is due a second after play begins: the server does
	// not run its ticks faster than the clock.
	EXPECT_GT(Waited, 1.0) << Log;
	EXPECT_EQ(Log.find("Timer 0"), std::string::npos) << Log;
	EXPECT_LT(Log.find("TestSleepActor Start"), Log.find("TestSleepActor Spawned")) << Log;
	EXPECT_GT(Log.find("TestLifeSpanActor Destroyed"), Log.find("TestSleepActor Spawned")) << Log;
	EXPECT_NE(Log.find("TestLifeSpanActor Destroyed"), std::string::npos) << Log;
	EXPECT_NE(Log.find("TestSleepActor Timer"), std::string::npos) << "its timer does not repeat\n" << Log;
	EXPECT_EQ(Log.find("TestSleepActor Timer"), Log.rfind("TestSleepActor Timer")) << Log;
	EXPECT_NE(Log.find("TestStateActor PreBeginPlay"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("TestStateActor BeginPlay"), std::string::npos) << "its state ignores BeginPlay\n" << Log;
	EXPECT_NE(Log.find("TestStateActor PostBeginPlay"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	// Engine.q's classes, the content cache's and the manifest among them,
	// loaded onto their native layouts.
	EXPECT_EQ(Log.find("differs from the native"), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 0);
	EXPECT_FALSE(Exists(User() + "Running.ini"));
}

// The dedicated server on the navigation fixture: the map's own bot jumps
// the pit (it lands on the far platform) and walks its route node by node
// to its goal (that each node follows a built spec from the last the
// fixture's own tests check in process). The player stand-in then walks out from behind the west
// platform: the bot sees it (it becomes its enemy), hears its noise of
// loudness 1, and loses sight of it once it is back behind the platform.
// A TERM then ends the server cleanly.
TEST_F(LauncherRunTest, BotWalksItsRouteOnTheAIFixture)
{
	const int Port = ZrKorrin::ServerPort(0);
	ASSERT_GT(Port, 0);
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"URL", "Port", std::to_string(Port)}}));
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "AIFixture", "-log"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(User() + "Korrin.log", "EnemyNotVisible", 120);
	kill(Pid, SIGTERM);
	int Status = 0;
	ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
	Log = ReadFile(User() + "Korrin.log");
	// The stand-in's pawn is the map's second FixturePawn.
	const char* InOrder[] = {"LoadMap: AIFixture",
	                         "Game engine initialized",
	                         "node PathNode7",
	                         "landed",
	                         "node ",
	                         "reached goal",
	                         "SeePlayer AIFixture.FixturePawn1",
	                         "HearNoise 1.00 AIFixture.FixturePawn1",
	                         "EnemyNotVisible",
	                         "Game engine shut down"};
	size_t At = 0;
	for (const char* Line : InOrder)
	{
		const size_t Found = Log.find(Line, At);
		EXPECT_NE(Found, std::string::npos) << Line << "\n" << Log;
		if (Found != std::string::npos)
			At = Found;
	}
	EXPECT_EQ(Log.find("no route"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 0);
}

// The dedicated server on the decoration fixture: the volume scatters
// exactly three crates and two to four pillars, each inside the volume's box
// (X -300..300, Y -200..200) standing on the floor (Z -256; the decorations
// have no collision height), the pillars scaled within 0.5..2, the crates
// left at 1.
TEST_F(LauncherRunTest, VolumeScattersItsDecorationsOnTheDecoFixture)
{
	const int Port = ZrKorrin::ServerPort(0);
	ASSERT_GT(Port, 0);
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"URL", "Port", std::to_string(Port)}}));
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "DecoFixture", "-log"});
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(User() + "Korrin.log", "Deco ", 60);
	sleep(1);
	kill(Pid, SIGTERM);
	int Status = 0;
	ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
	Log = ReadFile(User() + "Korrin.log");
	INT Crates = 0, Pillars = 0;
	for (size_t At = Log.find("Deco "); At != std::string::npos; At = Log.find("Deco ", At + 1))
	{
		const std::string Line = Log.substr(At, Log.find('\n', At) - At);
		char Mesh[128] = {};
		float X = 0, Y = 0, Z = 0, Scale = 0;
		ASSERT_EQ(sscanf(Line.c_str(), "Deco %127s at %f,%f,%f scale %f", Mesh, &X, &Y, &Z, &Scale), 5) << Line;
		const std::string Name(Mesh);
		EXPECT_GE(X, -300.f) << Line;
		EXPECT_LE(X, 300.f) << Line;
		EXPECT_GE(Y, -200.f) << Line;
		EXPECT_LE(Y, 200.f) << Line;
		EXPECT_NEAR(Z, -256.f, 1.f) << Line;
		if (Name == "FixtureMeshes.Crate")
		{
			Crates++;
			EXPECT_FLOAT_EQ(Scale, 1.f) << Line;
		}
		else
		{
			EXPECT_EQ(Name, "FixtureMeshes.Pillar") << Line;
			Pillars++;
			EXPECT_GE(Scale, 0.5f) << Line;
			EXPECT_LE(Scale, 2.f) << Line;
		}
	}
	EXPECT_EQ(Crates, 3) << Log;
	EXPECT_GE(Pillars, 2) << Log;
	EXPECT_LE(Pillars, 4) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 0);
}

// Without a client the plain program stops at once and says how to start
// the dedicated server.
TEST_F(LauncherRunTest, ProgramWithoutClientNamesTheServerCommand)
{
	const FProgramRun Run = RunKorrin(Root, "");
	EXPECT_EQ(Run.Status, 1);
	EXPECT_NE(Run.Stdout.find("Korrin SERVER"), std::string::npos) << Run.Stdout;
}

TEST_F(LauncherRunTest, ProgramWithoutEngineClassEndsThroughTheFatalPath)
{
	ASSERT_TRUE(WriteMissingEngineIni(User()));
	const FProgramRun Run = RunKorrin(Root, "");
	EXPECT_EQ(Run.Status, 1);
	EXPECT_NE(Run.Stdout.find("MissingTestEngine"), std::string::npos) << Run.Stdout;
	ASSERT_GE(Run.Stdout.size(), 23u);
	EXPECT_EQ(Run.Stdout.substr(Run.Stdout.size() - 23), "\n\nExiting due to error\n");
	// A failed start leaves its marker behind.
	EXPECT_TRUE(Exists(User() + "Running.ini"));
	const std::string Log = ReadFile(User() + "Korrin.log");
	EXPECT_NE(Log.find("Critical: "), std::string::npos);
	EXPECT_NE(Log.find("Exiting."), std::string::npos);
}

// Without a display the OpenGL device cannot start: the test logs why,
// detects nothing, writes "Detected.ini" and ends with status 0, no engine.
TEST_F(LauncherRunTest, ProgramRenderDeviceTestWithoutADisplayDetectsNothing)
{
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	const FProgramRun Run = RunKorrin(Root, "testrendev=OpenGLDrv.OpenGLRenderDevice");
	unsetenv("SDL_VIDEODRIVER");
	EXPECT_EQ(Run.Status, 0) << Run.Stdout;
	EXPECT_EQ(Run.Stdout.find("Exiting due to error"), std::string::npos) << Run.Stdout;
	EXPECT_TRUE(Exists(User() + "Detected.ini"));
	EXPECT_FALSE(Exists(User() + "Running.ini"));
	const std::string Log = ReadFile(User() + "Korrin.log");
	EXPECT_NE(Log.find("Detecting OpenGLDrv.OpenGLRenderDevice"), std::string::npos) << Log;
	EXPECT_TRUE(Log.find("OpenGLDrv: no GL library") != std::string::npos ||
	            Log.find("OpenGLDrv: missing GL entry points") != std::string::npos)
	    << Log;
	EXPECT_EQ(Log.find("Critical"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Successfully detected"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Startup time"), std::string::npos) << Log;
}

// "consolecommand=" runs its value through the core command handler and
// ends without an engine; the answer goes to the log.
TEST_F(LauncherRunTest, ProgramRunsAConsoleCommandAndLogsItsOutput)
{
	const FProgramRun Run = RunKorrin(Root, "'consolecommand=\"OBJ LIST\"'");
	EXPECT_EQ(Run.Status, 0) << Run.Stdout;
	const std::string Log = ReadFile(User() + "Korrin.log");
	EXPECT_NE(Log.find("Executing console command OBJ LIST"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Can't use consolecommand"), std::string::npos) << Log;
	// OBJ LIST's table: its heading and the class of the system object.
	EXPECT_NE(Log.find("Objects:"), std::string::npos) << Log;
	EXPECT_NE(Log.find("System"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Startup time"), std::string::npos) << Log;
	EXPECT_FALSE(Exists(User() + "Running.ini"));
}

// A client makes its client and render device, loads the entry level, browses
// to the start map, sets up its GUI controller and console, logs the local
// player in and runs until SIGTERM ends it with status 0. It needs no X
// server: SDL's dummy video driver (the program's environment names no
// display) and the null render device, chosen by the switch or by the ini.
TEST_F(LauncherRunTest, ProgramClientLoadsEntryAndBrowsesToTheStartMap)
{
	const struct
	{
		const char* Name;
		std::vector<std::string> Args;
		bool DeviceInIni;
	} Cases[] = {
	    {"-NULLRENDER", {"-NULLRENDER", "-log", "EXEC=Snap.txt"}, false},
	    {"RenderDevice in the ini", {"-log", "EXEC=Snap.txt"}, true},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_EQ(system(("rm -rf '" + Root + "/xdg'").c_str()), 0);
		std::vector<ZrKorrin::FIniSetting> Settings = ZrKorrin::TestStartSettings();
		if (C.DeviceInIni)
			Settings.push_back({"Engine.Engine", "RenderDevice", "NullDrv.NullRenderDevice"});
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, Settings));
		// A start-up command file takes a screenshot: the null device draws
		// nothing, so the picture is black, of the window's size.
		ASSERT_EQ(system(("mkdir -p '" + User() + "'").c_str()), 0);
		{
			std::ofstream Out(User() + "Snap.txt");
			Out << "shot Black\n";
		}
		const pid_t Pid = ZrKorrin::Spawn(Root, C.Args);
		ASSERT_GT(Pid, 0);
		WaitForLog(User() + "Korrin.log", "Game engine initialized", 60);
		const std::string Log = WaitForLog(User() + "Korrin.log", "Execing Snap.txt", 10);
		usleep(300000);
		const int Status = StopKorrin(Pid);
		const std::string Shot = ReadFile(Root + "/xdg/zarnak-korrin/ScreenShots/Black.bmp");
		ASSERT_GE(Shot.size(), 54u + 640u * 480u * 3u) << Log;
		int32_t Width = 0, Height = 0;
		memcpy(&Width, Shot.data() + 18, 4);
		memcpy(&Height, Shot.data() + 22, 4);
		EXPECT_EQ(Width, 640);
		EXPECT_EQ(Height < 0 ? -Height : Height, 480);
		EXPECT_EQ(Shot.find_first_not_of('\0', 54), std::string::npos) << "the picture is not black";
		ASSERT_TRUE(WIFEXITED(Status)) << Status << Log;
		EXPECT_EQ(WEXITSTATUS(Status), 0) << Log;
		EXPECT_NE(Log.find("SDLClient initialized."), std::string::npos) << Log;
		EXPECT_NE(Log.find("Browse: TestMap"), std::string::npos) << Log;
		EXPECT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
		EXPECT_NE(Log.find("TestGUIController InitializeController"), std::string::npos) << Log;
		EXPECT_NE(Log.find("TestPlayerController InitInputSystem"), std::string::npos) << Log;
		// The controller makes its input object when its viewport arrives: it
		// is asked once per level it plays in, not once a frame.
		auto Lines = [&](const std::string& What) {
			size_t N = 0;
			for (size_t At = Log.find(What); At != std::string::npos; At = Log.find(What, At + 1))
				N++;
			return N;
		};
		EXPECT_LE(Lines("TestPlayerController InitInputSystem"), Lines("LoadMap: ")) << Log;
		EXPECT_EQ(Log.find("Could not spawn a GUI Controller!"), std::string::npos) << Log;
		EXPECT_EQ(Log.find("This program has no client"), std::string::npos) << Log;
		// The entry level is loaded before the start map.
		const size_t Entry = Log.find("LoadMap: Entry");
		ASSERT_NE(Entry, std::string::npos) << Log;
		EXPECT_LT(Entry, Log.find("Browse: TestMap"));
		// Both name the null device's class in its package.
		EXPECT_EQ(Log.find("NullRenderDevice' failed"), std::string::npos) << Log;
	}
}

// Without a console class in the ini the client stops with the console's
// error text.
TEST_F(LauncherRunTest, ProgramClientWithoutConsoleEndsWithItsError)
{
	ASSERT_TRUE(WriteIniWithout("Console=TestGame.TestConsole\n"));
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	const FProgramRun Run = RunKorrin(Root, "-NULLRENDER");
	unsetenv("SDL_VIDEODRIVER");
	EXPECT_EQ(Run.Status, 1) << Run.Stdout;
	EXPECT_NE(Run.Stdout.find("Error creating console!"), std::string::npos) << Run.Stdout;
}

// A client whose entry map cannot be found ends with "FailedBrowse".
TEST_F(LauncherRunTest, ProgramClientWithoutEntryMapEndsWithFailedBrowse)
{
	ASSERT_TRUE(WriteIniWithout("Paths=../Maps/*.krv\n"));
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	const FProgramRun Run = RunKorrin(Root, "-NULLRENDER");
	unsetenv("SDL_VIDEODRIVER");
	EXPECT_EQ(Run.Status, 1) << Run.Stdout;
	EXPECT_NE(Run.Stdout.find("Could not go to Entry: "), std::string::npos) << Run.Stdout;
}
