// The main loop, driven by a small engine of the tests' own.
#include "Engine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

// An engine that records its time steps and asks for the exit after a set
// number of ticks.
class UMainLoopTestEngine : public UEngine
{
	DECLARE_CLASS(UMainLoopTestEngine, UEngine, CLASS_Transient, Engine)

public:
	enum
	{
		// Bounds both arrays below. Ticks may run past it, as in the benchmark tests where
		// StopAfter is 1000; later steps are counted but not stored.
		MAX_STEPS = 512
	};
	INT Ticks;
	INT StopAfter;
	FLOAT MaxTickRate;
	FLOAT Steps[MAX_STEPS];
	DOUBLE TickTimes[MAX_STEPS];

	// Sets no field. The tests rely on a fresh object starting with Ticks at zero, since most of
	// them compare the count without clearing it first.
	UMainLoopTestEngine() {}
	void Tick(FLOAT DeltaSeconds) override
	{
		if (Ticks < MAX_STEPS)
		{
			Steps[Ticks] = DeltaSeconds;
			TickTimes[Ticks] = appSeconds();
		}
		// Counts before comparing, so StopAfter = 5 asks for the exit during the fifth tick and
		// leaves Ticks at 5.
		if (++Ticks >= StopAfter)
			appRequestExit(0);
	}
	FLOAT GetMaxTickRate() override { return MaxTickRate; }
};
IMPLEMENT_CLASS(UMainLoopTestEngine)

namespace
{
// Safe to repeat before each test: names and the object system start only once, names first, and
// the core classes are registered before StaticInit. The engine classes are registered on every
// call.
void EnsureEngineObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
	RegisterEngineClasses();
}

void SetCmdLine(const TCHAR* Text)
{
	appStrncpy(GCmdLine, Text, CMDLINE_CHARS);
}

using ZrTest::ReadFile;

// Every file below Root whose name starts with Prefix.
std::vector<std::string> FindUnder(const std::string& Root, const std::string& Prefix)
{
	std::vector<std::string> Out;
	// Root and Prefix stand inside single quotes, so neither may contain one. The sort gives a
	// fixed order, and a missing directory gives an empty list because find's error output is
	// dropped.
	const std::string Cmd = "find '" + Root + "' -type f -name '" + Prefix + "*' 2>/dev/null | sort";
	if (FILE* P = popen(Cmd.c_str(), "r"))
	{
		char Line[2048];
		while (fgets(Line, sizeof(Line), P))
		{
			std::string S(Line);
			// fgets keeps the line end, which would otherwise become part of the path handed to
			// ReadFile.
			while (!S.empty() && (S.back() == '\n' || S.back() == '\r'))
				S.pop_back();
			Out.push_back(S);
		}
		pclose(P);
	}
	return Out;
}

int CountLines(const std::string& Text)
{
	int N = 0;
	// Counts line ends, not lines: "a\r\nb" gives 1, so a last line without its newline is not
	// counted.
	for (char C : Text)
		N += C == '\n';
	return N;
}

// Gives each test its own directory tree, home, working directory and file manager, and resets the
// loop's globals, which outlive a single test.
class MainLoopTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EnsureEngineObjects();
		// mkdtemp writes the final name into this array, so it must be writable and not a string
		// literal.
		char Template[] = "/tmp/zrloopXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Root = Template;
		const std::string System = Root + "/install/System";
		ASSERT_EQ(system(("mkdir -p '" + System + "' '" + Root + "/home'").c_str()), 0);
		// Copied into strings because setenv may invalidate what getenv returned. An unset
		// variable is kept as an empty string.
		OldHome = getenv("HOME") ? getenv("HOME") : "";
		OldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
		setenv("HOME", (Root + "/home").c_str(), 1);
		setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
		char Cwd[1024];
		ASSERT_NE(getcwd(Cwd, sizeof(Cwd)), nullptr);
		OldCwd = Cwd;
		ASSERT_EQ(chdir(System.c_str()), 0);
		// Comes after the home variables and the working directory are changed, so that paths
		// taken from them lie below Root.
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;

		// A finished loop leaves the exit request set, and a loop started with it set would not
		// tick at all.
		GIsRequestingExit = 0;
		GIsRunning = 0;
		GIsBenchmarking = 0;
		GUseFixedTimeStep = 0;
		GFixedTimeStep = 0.f;
		GCurrentTime = 0.0;
		SetCmdLine(TEXT(""));
		Engine = ConstructObject<UMainLoopTestEngine>(UMainLoopTestEngine::StaticClass());
		ASSERT_NE(Engine, nullptr);
		Engine->StopAfter = 5;
	}
	void TearDown() override
	{
		// googletest runs TearDown even when an ASSERT ended SetUp early, and Engine is still null
		// then.
		if (Engine)
			Engine->ConditionalDestroy();
		GIsRequestingExit = 0;
		GIsRunning = 0;
		GIsBenchmarking = 0;
		GUseFixedTimeStep = 0;
		SetCmdLine(TEXT(""));
		GFileManager = OldManager;
		// Leaves the temporary tree before it is deleted below.
		if (chdir(OldCwd.c_str()) != 0)
			ADD_FAILURE() << "cannot return to " << OldCwd;
		setenv("HOME", OldHome.c_str(), 1);
		setenv("XDG_DATA_HOME", OldXdg.c_str(), 1);
		if (OldXdg.empty())
			unsetenv("XDG_DATA_HOME");
		(void)system(("rm -rf '" + Root + "'").c_str());
	}

	UMainLoopTestEngine* Engine = nullptr;
	std::string Root, OldCwd, OldHome, OldXdg;
	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
};
} // namespace

TEST_F(MainLoopTest, RunsUntilTheEngineAsksForTheExit)
{
	MainLoop(Engine);
	EXPECT_EQ(Engine->Ticks, 5);
	EXPECT_FALSE(GIsRunning);
	EXPECT_TRUE(GIsRequestingExit);
}

TEST_F(MainLoopTest, DoesNotRunWhenAnExitIsAlreadyRequested)
{
	GIsRequestingExit = 1;
	MainLoop(Engine);
	EXPECT_EQ(Engine->Ticks, 0);
}

TEST_F(MainLoopTest, RealStepsFollowTheClock)
{
	// Taken before the loop so that the game time is bracketed by two clock readings, one on each
	// side of the run.
	const DOUBLE Start = appSeconds();
	MainLoop(Engine);
	ASSERT_EQ(Engine->Ticks, 5);
	for (INT i = 0; i < 5; i++)
	{
		EXPECT_GE(Engine->Steps[i], 0.f);
		EXPECT_LT(Engine->Steps[i], 10.f);
	}
	// Without the fixed step the game time is the clock.
	EXPECT_GE(GCurrentTime, Start);
	EXPECT_LE(GCurrentTime, appSeconds());
}

TEST_F(MainLoopTest, FixedStepIsExactWhateverTheFramesTake)
{
	GUseFixedTimeStep = 1;
	GFixedTimeStep = 1.f / 60.f;
	GCurrentTime = 100.0;
	Engine->StopAfter = 20;
	// A limit is ignored with the fixed step: no sleeping.
	Engine->MaxTickRate = 1.f;
	MainLoop(Engine);
	ASSERT_EQ(Engine->Ticks, 20);
	DOUBLE Expected = 100.0;
	for (INT i = 0; i < 20; i++)
	{
		EXPECT_EQ(Engine->Steps[i], 1.f / 60.f) << i;
		// Adds the float step to a double one frame at a time, because the comparison below is
		// exact; 100 + 20 / 60 computed at once could differ in the last bits.
		Expected += 1.f / 60.f;
	}
	EXPECT_EQ(GCurrentTime, Expected);
	// At one frame per second the 19 gaps would take about 19 seconds, so staying under 5 shows
	// that the limit was not applied.
	EXPECT_LT(Engine->TickTimes[19] - Engine->TickTimes[0], 5.0);
}

TEST_F(MainLoopTest, MaxTickRateHoldsFramesToTheLimit)
{
	Engine->MaxTickRate = 60.f;
	Engine->StopAfter = 7;
	MainLoop(Engine);
	ASSERT_EQ(Engine->Ticks, 7);
	// Six frames of about 16.7 ms each; checked loosely.
	const DOUBLE PerFrame = (Engine->TickTimes[6] - Engine->TickTimes[0]) / 6.0;
	EXPECT_GT(PerFrame, 0.014);
	EXPECT_LT(PerFrame, 0.5);
}

TEST_F(MainLoopTest, FrameStatisticsAreWrittenAndScriptCyclesReset)
{
	GEngineStats.Init();
	ASSERT_GE(GEngineStats.STATS_Game_Script, 0);
	// Calls RunLoop directly instead of MainLoop so that the statistics can be read between two
	// single frames.
	CMainLoop Loop(Engine, 0);
	GScriptCycles = 1234;
	Loop.RunLoop();
	EXPECT_EQ(GStats.GetDword(GEngineStats.STATS_Game_Script), 1234u);
	EXPECT_EQ(GScriptCycles, 0u);
	Loop.RunLoop();
	// The next frame's Clear moved it to the previous values.
	EXPECT_EQ(GStats.GetDwordPrevious(GEngineStats.STATS_Game_Script), 1234u);
	EXPECT_EQ(GStats.GetDword(GEngineStats.STATS_Game_Script), 0u);
}

TEST_F(MainLoopTest, UnregisteredCountersAreSafe)
{
	FEngineStats Saved = GEngineStats;
	// A default-made FEngineStats holds no registered counters. The inner block also ends the loop
	// object before the saved set returns.
	GEngineStats = FEngineStats();
	{
		CMainLoop Loop(Engine, 1);
		GScriptCycles = 7;
		Loop.RunLoop();
		EXPECT_EQ(GScriptCycles, 0u);
	}
	GEngineStats = Saved;
	EXPECT_FALSE(GIsRunning);
}

TEST_F(MainLoopTest, BenchmarkWritesItsFilesAndOneLogLinePerRun)
{
	GEngineStats.Init();
	GIsBenchmarking = 1;
	GUseFixedTimeStep = 1;
	GFixedTimeStep = 1.f / 30.f;
	SetCmdLine(TEXT("-BENCHMARK SECONDS=2"));
	// High enough that the benchmark ends the run: 2 seconds at 30 steps each give the limit of 60
	// frames.
	Engine->StopAfter = 1000;
	MainLoop(Engine);
	// L = 60: the run ends in the frame in which the count becomes 62.
	EXPECT_EQ(Engine->Ticks, 62);

	const std::vector<std::string> Csv = FindUnder(Root, "stats-");
	ASSERT_EQ(Csv.size(), 1u);
	EXPECT_NE(Csv[0].find("/Benchmark/CSVs/"), std::string::npos) << Csv[0];
	// Seven header lines, the names line and one value line per later frame.
	const std::string CsvText = ReadFile(Csv[0]);
	// 7 header lines, 1 names line and 61 value lines for the frames after the first make 69.
	EXPECT_EQ(CountLines(CsvText), 7 + 62);
	EXPECT_NE(CsvText.find("SECONDS=2"), std::string::npos);

	std::vector<std::string> Log = FindUnder(Root, "benchmark.log");
	ASSERT_EQ(Log.size(), 1u);
	std::string LogText = ReadFile(Log[0]);
	EXPECT_EQ(CountLines(LogText), 1);
	EXPECT_NE(LogText.find("fps -- Score = "), std::string::npos);
	EXPECT_EQ(FindUnder(Root, "avgfps-").size(), 1u);
	const std::vector<std::string> Low = FindUnder(Root, "lowframerate.log");
	ASSERT_EQ(Low.size(), 1u);
	// No viewport: the map is "Unknown".
	EXPECT_EQ(ReadFile(Low[0]).rfind("Unknown\r\n", 0), 0u);

	// A second run adds a second line.
	GIsRequestingExit = 0;
	Engine->Ticks = 0;
	// Needs the exit request cleared above, or it would return without a tick. The log is read
	// again from the same path because the second run appends to it.
	MainLoop(Engine);
	LogText = ReadFile(Log[0]);
	EXPECT_EQ(CountLines(LogText), 2);
}

TEST_F(MainLoopTest, BenchmarkWithoutSecondsCollectsNothing)
{
	static const TCHAR* const CmdLines[] = {TEXT("-BENCHMARK"), TEXT("-BENCHMARK SECONDS=0"),
	                                        TEXT("-BENCHMARK SECONDS=-5")};
	for (const TCHAR* CmdLine : CmdLines)
	{
		// The run before leaves the exit request set, so each case sets its whole state again. A
		// missing, zero or negative SECONDS all act as a limit of 0.
		GIsBenchmarking = 1;
		GUseFixedTimeStep = 1;
		GFixedTimeStep = 1.f / 30.f;
		GIsRequestingExit = 0;
		SetCmdLine(CmdLine);
		Engine->Ticks = 0;
		Engine->StopAfter = 1000;
		MainLoop(Engine);
		// The first frame counts 1, the second finds it over the limit of 0.
		EXPECT_EQ(Engine->Ticks, 2);
		EXPECT_TRUE(FindUnder(Root, "stats-").empty());
		EXPECT_TRUE(FindUnder(Root, "benchmark.log").empty());
	}
}

TEST(MainLoopDeathTest, NullEngineIsFatal)
{
	// The call runs in a child process, which must exit with code 1 and print "Engine" to its
	// error output. No fixture is needed, as the loop gets no engine.
	EXPECT_EXIT(MainLoop(nullptr), ::testing::ExitedWithCode(1), "Engine");
}
