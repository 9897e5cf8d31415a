/*
 * Checks the platform layer from the outside with GoogleTest: clocks, dates, random numbers, child
 * processes, clipboard, names, directories, path case, the module table, web addresses and machine
 * facts. Many tests walk a table of inputs and expected results; others compare an answer with
 * what the C library, the file system or /proc says. Much of the state involved belongs to the
 * whole process, such as the environment, the working folder, signal settings, random seeds and
 * GIsRequestingExit, so tests that change it have to put it back or set it anew. FEnvGuard,
 * FTempDir and FCpuInfoGuard do that in their destructors, which also run when a failed ASSERT
 * leaves the test early. Programs are started through appCreateProc and collected through
 * appWaitForProc or appGetProcReturnCode, mostly by way of RunAndWait.
 */
#include "ZrChar.h"
#include "ZrLogHook.h"
#include "ZrPlatform.h"
#include "ZrThreads.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ZrTest::FLogCapture;

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Sets environment variables for one test and puts the old values back.
class FEnvGuard
{
public:
	// A null Value removes the variable. Each call saves the value it replaces, so one guard may
	// set the same name repeatedly, as the time zone test does in its loop.
	void Set(const char* Name, const char* Value)
	{
		Remember(Name);
		if (Value)
			setenv(Name, Value, 1);
		else
			unsetenv(Name);
	}
	~FEnvGuard()
	{
		// Undoing newest first matters when a name was set twice: after TZ goes from its old value
		// to UTC0 and then EST5, the saved list is old, UTC0, and only the reverse walk ends on
		// the old value.
		for (auto It = Saved.rbegin(); It != Saved.rend(); ++It)
		{
			if (It->bSet)
				setenv(It->Name.c_str(), It->Value.c_str(), 1);
			else
				unsetenv(It->Name.c_str());
		}
		// The C library keeps its own copy of the time zone, so putting TZ back is not enough
		// until tzset reads it again.
		tzset();
	}

private:
	struct FSaved
	{
		std::string Name, Value;
		// Tells a variable that was unset from one that was set to an empty string, since Value is
		// empty in both cases.
		bool bSet;
	};
	void Remember(const char* Name)
	{
		const char* Old = getenv(Name);
		// The old value is copied into a string here because the memory getenv points to may
		// change with the setenv that follows.
		Saved.push_back({Name, Old ? Old : "", Old != nullptr});
	}
	std::vector<FSaved> Saved;
};

// A temporary folder, removed with its contents.
struct FTempDir
{
	fs::path Path;
	FTempDir()
	{
		// mkdtemp overwrites the six X characters in place, so it needs a writable string and not
		// a literal.
		std::string Pattern = (fs::temp_directory_path() / "zrplatXXXXXX").string();
		Path = mkdtemp(Pattern.data());
	}
	~FTempDir()
	{
		// Passing an error code selects the form of remove_all that reports failure without
		// throwing, as an exception leaving a destructor would end the program.
		std::error_code Ec;
		fs::remove_all(Path, Ec);
	}
	// Returns a temporary string, so a c_str() taken from it is valid only until the end of the
	// full expression that uses it.
	std::string operator/(const char* Name) const { return (Path / Name).string(); }
};

using ZrTest::Narrow;
using ZrTest::Wide;

// Starts a program, blocks until it ends and returns its exit code. It uses EXPECT and not ASSERT
// because ASSERT can only leave a function that returns void; the -1 stays visible if the wait
// stores no code.
INT RunAndWait(const TCHAR* Command, const TCHAR* Parms)
{
	void* Handle = appCreateProc(Command, Parms);
	EXPECT_NE(Handle, nullptr) << Narrow(Command) << " " << Narrow(Parms);
	INT Code = -1;
	EXPECT_TRUE(appWaitForProc(Handle, &Code));
	return Code;
}

using ZrTest::ReadFile;
} // namespace

/*-----------------------------------------------------------------------------
    Time base.
-----------------------------------------------------------------------------*/

TEST(Platform, SecondsStartNearTwoToTheTwentyFourAndNeverGoBack)
{
	EXPECT_EQ(GSecondsPerCycle, 1e-9);
	timespec Mono;
	clock_gettime(CLOCK_MONOTONIC, &Mono);
	// The expected clock is the monotonic time plus 16777216, which is 2 to the power of 24. The
	// tolerance of one second covers the delay between the two readings.
	const DOUBLE Expected = DOUBLE(Mono.tv_sec) + DOUBLE(Mono.tv_nsec) * 1e-9 + 16777216.0;
	DOUBLE Last = appSeconds();
	EXPECT_GE(Last, 16777216.0);
	EXPECT_NEAR(Last, Expected, 1.0);
	for (INT i = 0; i < 10000; i++)
	{
		const DOUBLE Now = appSeconds();
		ASSERT_GE(Now, Last);
		Last = Now;
	}
	// The cycles are the low 32 bits of the time base: their wrapped
	// difference to it is tiny.
	const DWORD Cycles = appCycles();
	const QWORD Base = appTimeBase();
	// Unsigned subtraction works modulo 2^32, so the distance stays right even if the low 32 bits
	// wrap between the two readings. The limit is one second in nanosecond cycles.
	EXPECT_LT(DWORD(Base) - Cycles, 1000000000u);
}

// A measurement counts its span less the clock's own cost, never below 0,
// across the wrap of the 32-bit count too.
TEST(Platform, CycleSpansSaturateAtZero)
{
	const struct
	{
		// The pairs imply a cost of 12 cycles: 13 elapsed counts as 1 and 1000 as 988, while 5 and
		// 12 both give 0 instead of wrapping to a huge number.
		DWORD Elapsed, Counted;
	} Cases[] = {{0, 0}, {5, 0}, {12, 0}, {13, 1}, {1000, 988}};
	// The second start lies 16 below the wrap. With 1000 elapsed the end value is 984, and the
	// span must still come out as 988 after the cost is taken off.
	for (const DWORD Start : {DWORD(1000), DWORD(0xFFFFFFF0u)})
		for (const auto& C : Cases)
		{
			EXPECT_EQ(appCyclesSpan(Start, Start + C.Elapsed), C.Counted) << Start << " + " << C.Elapsed;
		}
	// A span just read from the clock is never a wrapped four seconds.
	EXPECT_LT(appCyclesSince(appCycles()), 1000000000u);
}

// The script timing's clock counts in the time base's unit, whichever
// counter it reads: a span across a 20 ms sleep agrees with the time base's
// within a few per cent (the span read between two readings of the time
// base lies inside theirs).
TEST(Platform, ScriptCyclesCountInTheTimeBaseUnit)
{
	// The rounds are not retries: each of the three has to hold.
	for (int Try = 0; Try < 3; Try++)
	{
		const QWORD Base0 = appTimeBase();
		const DWORD Script0 = appScriptCycles();
		appSleep(0.02f);
		// The subtraction is done in 32 bits, which bears one wrap of the counter because a 20 ms
		// span is far shorter than the 4.29 seconds that 2^32 nanoseconds last.
		const DWORD Script = appScriptCycles() - Script0;
		const QWORD Base = appTimeBase() - Base0;
		EXPECT_GE(Base, 20000000ull);
		EXPECT_LE(DOUBLE(Script), DOUBLE(Base) * 1.02) << GTimeBasePerStamp;
		EXPECT_GE(DOUBLE(Script), 20000000.0 * 0.98) << GTimeBasePerStamp;
	}
	EXPECT_LT(appScriptCyclesSince(appScriptCycles()), 1000000000u);
}

TEST(Platform, SecondsSlowStartsAtZeroAndGrows)
{
	// Exactly 0.0 is expected of this first call, so the test relies on nothing earlier in the
	// process having started this clock. The later calls are only required not to go back.
	EXPECT_EQ(appSecondsSlow(), 0.0);
	const DOUBLE A = appSecondsSlow();
	const DOUBLE B = appSecondsSlow();
	EXPECT_GE(A, 0.0);
	EXPECT_GE(B, A);
}

TEST(Platform, SleepRefusesBadDurations)
{
	// Zero, negative and non-finite durations only yield: each returns at
	// once (a day's sleep, the cut for huge values, would hang the test).
	const FLOAT Bad[] = {0.f, -1.f, -86400.f * 30, NAN, -NAN, INFINITY, -INFINITY};
	for (FLOAT S : Bad)
	{
		const QWORD Start = appTimeBase();
		appSleep(S);
		// A quarter of a second leaves room for a busy machine and is still far below any real
		// sleep that a misread duration would cause.
		EXPECT_LT(appTimeBase() - Start, 250000000ull) << S;
	}
	// A real duration is slept, at least that long.
	for (FLOAT S : {0.0005f, 0.03f})
	{
		const QWORD Start = appTimeBase();
		appSleep(S);
		EXPECT_GE(appTimeBase() - Start, QWORD(DOUBLE(S) * 1e9)) << S;
	}
}

TEST(Platform, DebuggerIsTheTracerOfTheProcess)
{
	struct FCase
	{
		const char* Status;
		INT Pid;
	};
	// The field name counts only at the start of a line, so a process that is itself named
	// TracerPid: gives 0. A missing field, an empty text and a value that is no number give 0 as
	// well.
	const FCase Cases[] = {
	    {"Name:\tKorrin\nState:\tR (running)\nTracerPid:\t0\nUid:\t0\n", 0},
	    {"Name:\tKorrin\nTracerPid:\t4711\nUid:\t0\n", 4711},
	    {"TracerPid: 12", 12},
	    {"Name:\tTracerPid:\t9\n", 0},
	    {"Name:\tKorrin\n", 0},
	    {"", 0},
	    {"TracerPid:\tx\n", 0},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(appTracerPidFromStatus(C.Status), C.Pid) << C.Status;
	EXPECT_EQ(appTracerPidFromStatus(nullptr), 0);

	// Untraced (unless someone debugs the tests): the break does nothing.
	if (appIsDebuggerPresent())
		GTEST_SKIP() << "a debugger traces the tests";
	// Reaching the next statement is the check: an unhandled SIGTRAP would end the whole test
	// program.
	appDebugBreak();

	// A child traced by this process sees its tracer, and its break stops it
	// with SIGTRAP for the tracer to see.
	const pid_t Child = fork();
	ASSERT_GE(Child, 0);
	if (Child == 0)
	{
		// The child leaves through _exit so that it neither flushes output buffers copied from the
		// parent nor runs its exit handlers. Codes 3 and 4 tell which step failed; they show up in
		// the raw status below as 768 and 1024.
		if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
			_exit(3);
		if (!appIsDebuggerPresent())
			_exit(4);
		appDebugBreak();
		_exit(0);
	}
	int Status = 0;
	// A traced child's stop is reported by waitpid even without WUNTRACED, so this returns at the
	// break and not at the exit.
	ASSERT_EQ(waitpid(Child, &Status, 0), Child);
	ASSERT_TRUE(WIFSTOPPED(Status)) << "child ended with " << Status;
	EXPECT_EQ(WSTOPSIG(Status), SIGTRAP);
	// Let it go on without the signal.
	ASSERT_EQ(ptrace(PTRACE_CONT, Child, nullptr, nullptr), 0);
	// The second wait collects the real end. Code 0 shows that the child ran on past its break.
	ASSERT_EQ(waitpid(Child, &Status, 0), Child);
	ASSERT_TRUE(WIFEXITED(Status));
	EXPECT_EQ(WEXITSTATUS(Status), 0);
}

/*-----------------------------------------------------------------------------
    Dates.
-----------------------------------------------------------------------------*/

TEST(Platform, GMTOffsetKeepsHalfHours)
{
	struct FCase
	{
		const char* TZ;
		DOUBLE Hours;
		const char* Text;
	};
	// POSIX zone strings count hours west of Greenwich as positive, so IST-5:30 means 5.5 hours
	// ahead. The text has one decimal, which turns 5.75 into +5.8, and zero carries no sign.
	const FCase Cases[] = {
	    {"UTC0", 0.0, "0.0"},       {"IST-5:30", 5.5, "+5.5"}, {"EST5", -5.0, "-5.0"},
	    {"NPT-5:45", 5.75, "+5.8"}, {"NST3:30", -3.5, "-3.5"},
	};
	FEnvGuard Env;
	for (const FCase& C : Cases)
	{
		Env.Set("TZ", C.TZ);
		tzset();
		EXPECT_DOUBLE_EQ(appGetGMTOffset(), C.Hours) << C.TZ;
		EXPECT_EQ(Narrow(*appGetGMTRef()), C.Text) << C.TZ;
	}
}

TEST(Platform, TimestampHasTheFixedLayout)
{
	FEnvGuard Env;
	Env.Set("TZ", "UTC0");
	tzset();
	const std::string T = Narrow(appTimestamp());
	// The 24 characters are laid out like "Wed Jun 30 21:49:08 1993": the checks below pin the
	// blanks at 3, 7 and 19 and the colons at 13 and 16.
	ASSERT_EQ(T.size(), 24u) << T;
	const std::string Day = T.substr(0, 3);
	const std::string Days = "SunMonTueWedThuFriSat";
	EXPECT_NE(Days.find(Day), std::string::npos) << T;
	EXPECT_EQ(T[3], ' ');
	EXPECT_EQ(T[7], ' ');
	EXPECT_EQ(T[13], ':');
	EXPECT_EQ(T[16], ':');
	EXPECT_EQ(T[19], ' ');

	INT Year, Month, DayOfWeek, DayOfMonth, Hour, Min, Sec, MSec;
	appSystemTime(Year, Month, DayOfWeek, DayOfMonth, Hour, Min, Sec, MSec);
	EXPECT_GE(Year, 2020);
	// Months count from 1, unlike tm_mon in the C library, while days of the week count from 0.
	// Seconds may reach 60 to allow for a leap second.
	EXPECT_TRUE(Month >= 1 && Month <= 12);
	EXPECT_TRUE(DayOfWeek >= 0 && DayOfWeek <= 6);
	EXPECT_TRUE(DayOfMonth >= 1 && DayOfMonth <= 31);
	EXPECT_TRUE(Hour >= 0 && Hour <= 23);
	EXPECT_TRUE(Min >= 0 && Min <= 59);
	EXPECT_TRUE(Sec >= 0 && Sec <= 60);
	EXPECT_TRUE(MSec >= 0 && MSec <= 999);
}

TEST(Platform, FileAgeInWholeDays)
{
	FTempDir Dir;
	const std::string File = Dir / "old.txt";
	std::ofstream(File) << "x";
	timeval Times[2];
	gettimeofday(&Times[0], nullptr);
	// 47 hours is 1.96 days, so the expected age of 1 shows that the part day is dropped and not
	// rounded up.
	Times[0].tv_sec -= 47 * 3600;
	Times[1] = Times[0];
	ASSERT_EQ(utimes(File.c_str(), Times), 0);
	EXPECT_EQ(GetFileAgeDays(Wide(File).c_str()), 1);
	EXPECT_EQ(appGetTime(Wide(File).c_str()), SQWORD(Times[0].tv_sec));
	// A missing file gives 0 for both the age and the time, so an age of 0 does not tell a caller
	// that the file exists.
	EXPECT_EQ(GetFileAgeDays(Wide(Dir / "missing").c_str()), 0);
	EXPECT_EQ(appGetTime(Wide(Dir / "missing").c_str()), 0);
}

/*-----------------------------------------------------------------------------
    Random numbers.
-----------------------------------------------------------------------------*/

TEST(Platform, RandIsSeedableAndPortable)
{
	// The sequence the GNU C library gives for these seeds.
	appRandInit(1);
	EXPECT_EQ(appRand(), 1804289383);
	EXPECT_EQ(appRand(), 846930886);
	EXPECT_EQ(appRand(), 1681692777);
	appRandInit(0); // 0 counts as 1
	EXPECT_EQ(appRand(), 1804289383);

	appRandInit(12345);
	std::vector<INT> First;
	for (INT i = 0; i < 1000; i++)
	{
		First.push_back(appRand());
		ASSERT_GE(First.back(), 0);
	}
	// The same seed has to replay the same thousand values, which also shows that no hidden state
	// survives a new seeding.
	appRandInit(12345);
	for (INT i = 0; i < 1000; i++)
		ASSERT_EQ(appRand(), First[i]);
	for (INT i = 0; i < 1000; i++)
	{
		const FLOAT F = appFrand();
		// The upper bound is included here, whereas the appSRand test below demands a value
		// strictly less than 1.
		ASSERT_TRUE(F >= 0.f && F <= 1.f);
	}
}

TEST(Platform, SRandIsItsOwnStream)
{
	appSRandInit(0);
	// 8388608 is 2^23, so the remainder keeps the low 23 bits: 1663851 here, which divided by 2^23
	// gives about 0.1983. A remainder is always smaller than the divisor, so the result stays
	// below 1.
	EXPECT_FLOAT_EQ(appSRand(), FLOAT(907633515u % 8388608u) / 8388608.f);
	appSRandInit(0);
	const FLOAT A = appSRand();
	appRandInit(5); // the general stream does not disturb it
	appRand();
	const FLOAT B = appSRand();
	// Replaying from the same seed without touching the general stream must give A and then B
	// again. Had appRandInit or appRand moved this stream, B would differ.
	appSRandInit(0);
	EXPECT_EQ(appSRand(), A);
	EXPECT_EQ(appSRand(), B);
	for (INT i = 0; i < 10000; i++)
	{
		const FLOAT F = appSRand();
		ASSERT_TRUE(F >= 0.f && F < 1.f);
	}
}

/*-----------------------------------------------------------------------------
    Child processes.
-----------------------------------------------------------------------------*/

TEST(Platform, CreateProcReportsTheExitCode)
{
	struct FCase
	{
		const TCHAR* Command;
		const TCHAR* Parms;
		INT Code;
	};
	// A child killed by a signal reports 128 plus the signal number, as shells do, so SIGTERM
	// gives 143. The $$ is expanded by the started sh itself.
	const FCase Cases[] = {
	    {TEXT("/bin/sh"), TEXT("-c \"exit 7\""), 7},
	    {TEXT("/bin/sh"), TEXT("-c \"exit 0\""), 0},
	    {TEXT("sh"), TEXT("  -c   \"exit 3\"  "), 3}, // found in PATH
	    {TEXT("/bin/sh"), TEXT("-c \"kill -TERM $$\""), 128 + SIGTERM},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(RunAndWait(C.Command, C.Parms), C.Code) << Narrow(C.Parms);
}

TEST(Platform, ParametersNeverReachAShell)
{
	FTempDir Dir;
	// If any shell read the parameters, its touch would create this file, so its absence is the
	// evidence.
	const std::u16string Victim = Wide(Dir / "x");
	const std::u16string Cases[] = {
	    u"; touch " + Victim,        u"-c \"exit 0\" ; touch " + Victim,
	    u"$(touch " + Victim + u")", u"`touch " + Victim + u"`",
	    u"&& touch " + Victim,       u"| touch " + Victim,
	};
	for (const std::u16string& Parms : Cases)
	{
		// The case that begins with -c runs sh on purpose: the quoted script is just "exit 0", and
		// the words after it become positional arguments. The other cases go to true, which
		// succeeds whatever arguments it gets.
		const TCHAR* Command = Parms[0] == u'-' ? TEXT("/bin/sh") : TEXT("/bin/true");
		EXPECT_EQ(RunAndWait(Command, Parms.c_str()), 0) << Narrow(Parms.c_str());
		EXPECT_FALSE(fs::exists(Dir / "x")) << Narrow(Parms.c_str());
	}
}

TEST(Platform, ParametersSplitAtBlanksWithQuotes)
{
	struct FCase
	{
		const TCHAR* Parms;
		std::vector<std::string> Words;
	};
	// Quotes only switch blank splitting off and on, so they can open in the middle of a word: x"y
	// z"w is the single word xy zw. A pair with nothing inside still makes an empty word, an
	// unclosed quote runs to the end, and an apostrophe is an ordinary character.
	const FCase Cases[] = {
	    {TEXT(""), {}},
	    {TEXT("   "), {}},
	    {TEXT("a b"), {"a", "b"}},
	    {TEXT("  a \t  b  "), {"a", "b"}},
	    {TEXT("\"a b\" c"), {"a b", "c"}},
	    {TEXT("x\"y z\"w"), {"xy zw"}},
	    {TEXT("\"unclosed word"), {"unclosed word"}},
	    {TEXT("\"\""), {""}},
	    {TEXT("; touch x"), {";", "touch", "x"}},
	    {TEXT("it's"), {"it's"}},
	};
	for (const FCase& C : Cases)
	{
		TCHAR Out[256];
		const INT N = appSplitProcParms(C.Parms, Out, 256);
		ASSERT_EQ(N, INT(C.Words.size())) << Narrow(C.Parms);
		const TCHAR* W = Out;
		for (INT i = 0; i < N; i++)
		{
			EXPECT_EQ(Narrow(W), C.Words[i]) << Narrow(C.Parms);
			// The words lie one after another in the buffer, each with its own terminator, so the
			// next one starts one past the end of this one.
			W += appStrlen(W) + 1;
		}
	}
	TCHAR Small[4];
	// The buffer size includes the terminator: abcd needs five characters and is refused with -1,
	// while abc fills the four exactly.
	EXPECT_EQ(appSplitProcParms(TEXT("abcd"), Small, 4), -1);
	EXPECT_EQ(appSplitProcParms(TEXT("abc"), Small, 4), 1);
}

TEST(Platform, ArgumentsArriveAsWords)
{
	FTempDir Dir;
	const std::string Script = Dir / "args.sh";
	// The script writes each argument in its own brackets, so the output shows where one word ends
	// and the next begins. Its output path comes from the environment the child inherits.
	std::ofstream(Script) << "#!/bin/sh\nfor A in \"$@\"; do printf '[%s]' \"$A\"; done > \"$ZR_ARGS_OUT\"\n";
	// A file made by ofstream is not executable, and without this the start would fail.
	chmod(Script.c_str(), 0700);
	FEnvGuard Env;
	Env.Set("ZR_ARGS_OUT", (Dir / "out").c_str());
	EXPECT_EQ(RunAndWait(Wide(Script).c_str(), TEXT("one \"two words\" ;three $HOME")), 0);
	// The semicolon stays part of its word and $HOME is not expanded, because nothing between the
	// caller and the script interprets them.
	EXPECT_EQ(ReadFile(Dir / "out"), "[one][two words][;three][$HOME]");
}

TEST(Platform, ChildStartsWithDefaultSignalsAndAnEmptyMask)
{
	// Inherited, an ignored SIGPIPE or a blocked SIGUSR1 would let the
	// shell survive its own kill.
	struct sigaction Ignore, OldPipe;
	memset(&Ignore, 0, sizeof(Ignore));
	// Ignored signals and the blocked mask both pass through exec, so the child is clean only if
	// the start resets them.
	Ignore.sa_handler = SIG_IGN;
	sigaction(SIGPIPE, &Ignore, &OldPipe);
	sigset_t Block, OldMask;
	sigemptyset(&Block);
	sigaddset(&Block, SIGUSR1);
	pthread_sigmask(SIG_BLOCK, &Block, &OldMask);

	// If the signal did not kill the shell it would go on to "exit 0", so a code of 0 means the
	// setting leaked in. The results are checked only after this process has its own signal
	// settings back.
	const INT PipeCode = RunAndWait(TEXT("/bin/sh"), TEXT("-c \"kill -PIPE $$; exit 0\""));
	const INT UsrCode = RunAndWait(TEXT("/bin/sh"), TEXT("-c \"kill -USR1 $$; exit 0\""));

	pthread_sigmask(SIG_SETMASK, &OldMask, nullptr);
	sigaction(SIGPIPE, &OldPipe, nullptr);
	EXPECT_EQ(PipeCode, 128 + SIGPIPE);
	EXPECT_EQ(UsrCode, 128 + SIGUSR1);
}

TEST(Platform, ProcReturnCodeIsReportedOnce)
{
	// exec replaces the shell with sleep in the same process, so the kill below hits the sleeping
	// program and leaves no orphan behind.
	void* Handle = appCreateProc(TEXT("/bin/sh"), TEXT("-c \"exec sleep 30\""));
	ASSERT_NE(Handle, nullptr);
	INT Code = -1;
	EXPECT_FALSE(appGetProcReturnCode(Handle, &Code)); // still running
	// The handle is the process id stored in a pointer, not the address of an object.
	kill(pid_t(reinterpret_cast<PTRINT>(Handle)), SIGKILL);
	EXPECT_TRUE(appWaitForProc(Handle, &Code));
	EXPECT_EQ(Code, 128 + SIGKILL);
	// The wait above has already collected the code, so a later query finds nothing and returns
	// false. A caller must keep the code it gets the first time.
	EXPECT_FALSE(appGetProcReturnCode(Handle, &Code));

	void* Quick = appCreateProc(TEXT("/bin/sh"), TEXT("-c \"exit 5\""));
	ASSERT_NE(Quick, nullptr);
	// The query does not block: it returns false while the child runs, and the loop ends on the
	// one call that delivers the code.
	while (!appGetProcReturnCode(Quick, &Code))
		appSleep(0.001f);
	EXPECT_EQ(Code, 5);
	EXPECT_FALSE(appGetProcReturnCode(Quick, &Code));
}

TEST(Platform, FailedStartIsAnErrorNotAHandle)
{
	FTempDir Dir;
	const std::string NotExecutable = Dir / "plain.txt";
	// The file exists but has no execute permission, which must fail at the start and not later as
	// an exit code.
	std::ofstream(NotExecutable) << "x";
	EXPECT_EQ(appCreateProc(TEXT("/nonexistent/program"), TEXT("a")), nullptr);
	EXPECT_EQ(appCreateProc(TEXT("zr-no-such-program-in-path"), TEXT("")), nullptr);
	EXPECT_EQ(appCreateProc(Wide(NotExecutable).c_str(), nullptr), nullptr);
	EXPECT_EQ(appCreateProc(TEXT(""), TEXT("")), nullptr);
	EXPECT_EQ(appCreateProc(nullptr, TEXT("")), nullptr);
	// The command itself is valid, so the length of the parameters is what makes this start fail.
	const std::u16string Long(2000, u'a');
	EXPECT_EQ(appCreateProc(TEXT("/bin/true"), Long.c_str()), nullptr);
	INT Code = 0;
	EXPECT_FALSE(appGetProcReturnCode(nullptr, &Code));
}

/*-----------------------------------------------------------------------------
    Clipboard.
-----------------------------------------------------------------------------*/

TEST(Platform, ClipboardIsKeptInTheProcess)
{
	appClipboardCopy(TEXT("Hello \x263A"));
	EXPECT_EQ(appStrcmp(*appClipboardPaste(), TEXT("Hello \x263A")), 0);
	const std::u16string Long(5000, u'z');
	appClipboardCopy(Long.c_str());
	// The full length must come back, so the clipboard may not cut the text to a fixed buffer.
	EXPECT_EQ(appClipboardPaste().Len(), 5000);
	appClipboardCopy(TEXT(""));
	EXPECT_EQ(appClipboardPaste().Len(), 0);
	// Copying null empties the clipboard, and appClipboardText then gives an empty string and not
	// a null pointer.
	appClipboardCopy(nullptr);
	EXPECT_EQ(appStrcmp(appClipboardText(), TEXT("")), 0);
}

/*-----------------------------------------------------------------------------
    Names.
-----------------------------------------------------------------------------*/

TEST(Platform, MachineAndUserNames)
{
	char Host[256] = {0};
	// One byte is held back because gethostname need not terminate a name it had to cut; the
	// zeroed last byte then ends the string.
	ASSERT_EQ(gethostname(Host, sizeof(Host) - 1), 0);
	EXPECT_EQ(Narrow(appComputerName()), Host);

	// A process whose user has no entry in the user database (a container
	// started with a bare numeric id) and no login terminal has no name.
	const std::string User = Narrow(appUserName());
	char Login[512] = {0};
	const passwd* Entry = getpwuid(geteuid());
	// The expected order is the login name, then the database entry of the effective user, then an
	// empty name.
	if (getlogin_r(Login, sizeof(Login)) == 0 && Login[0])
		EXPECT_EQ(User, Login);
	else if (Entry && Entry->pw_name)
		EXPECT_EQ(User, Entry->pw_name);
	else
		EXPECT_TRUE(User.empty());

	char Cwd[PATH_MAX];
	ASSERT_NE(getcwd(Cwd, sizeof(Cwd)), nullptr);
	std::string Expected = Cwd;
	// The base directory ends in exactly one slash, also when the working folder is the root and
	// already ends in one.
	if (Expected.back() != '/')
		Expected += '/';
	EXPECT_EQ(Narrow(appBaseDir()), Expected);
}

TEST(Platform, LocalAddressIsLookedUpOnce)
{
	FCriticalSection Lock;
	// The global points at a local lock, so it has to be cleared before this function returns. The
	// death test below also depends on it being null.
	gethostbyname_mutex = &Lock;
	const DWORD First = appGetLocalIP();
	EXPECT_EQ(appGetLocalIP(), First);
	EXPECT_EQ(Lock.GetLockCount(), 0);
	gethostbyname_mutex = nullptr;
}

TEST(PlatformDeathTest, LocalAddressNeedsTheLookupLock)
{
	// EXPECT_EXIT runs the call in a separate process, which must end with code 1 and print a
	// message matching the pattern, so the test program itself goes on.
	EXPECT_EXIT(appGetLocalIP(), testing::ExitedWithCode(1), "gethostbyname_mutex != NULL");
}

TEST(Platform, ExecutableFolderHoldsTheTestProgram)
{
	char Dir[PATH_MAX];
	ASSERT_TRUE(appExecutableDir(Dir, sizeof(Dir), nullptr));
	char Exe[PATH_MAX];
	ASSERT_NE(realpath("/proc/self/exe", Exe), nullptr);
	const std::string D = Dir;
	EXPECT_EQ(D.back(), '/');
	// Searching backwards from position 0 can match only at the front, which makes this a "starts
	// with" test. The next check finds no further slash, so the folder is the direct parent of the
	// program.
	EXPECT_EQ(std::string(Exe).rfind(D, 0), 0u);
	EXPECT_EQ(std::string(Exe).find('/', D.size()), std::string::npos);

	char Tiny[4];
	// A buffer that is too small makes the call fail instead of giving a shortened path.
	EXPECT_FALSE(appExecutableDir(Tiny, sizeof(Tiny), nullptr));
}

/*-----------------------------------------------------------------------------
    Per-user directory.
-----------------------------------------------------------------------------*/

TEST(Platform, UserDirectoryRules)
{
	FTempDir Tmp;
	const std::string Home = Tmp / "home";
	fs::create_directories(Home);
	const std::string Xdg = Tmp / "xdg";
	const std::string XdgSlash = Xdg + "/";
	const std::string BlockedFile = Tmp / "file";
	std::ofstream(BlockedFile) << "x";

	struct FCase
	{
		const char* Name;
		const char* XdgValue; // nullptr: unset
		// A trailing slash here also means that the directory must exist afterwards. The case
		// below a plain file cannot be created, so its path is expected without the slash and the
		// mode checks are skipped.
		std::string Expected;
	};
	const std::string Tail = "/zarnak-korrin/System";
	const FCase Cases[] = {
	    {"absolute XDG_DATA_HOME", Xdg.c_str(), Xdg + Tail + "/"},
	    {"XDG_DATA_HOME with a trailing slash", XdgSlash.c_str(), Xdg + Tail + "/"},
	    {"unset XDG_DATA_HOME", nullptr, Home + "/.local/share" + Tail + "/"},
	    {"empty XDG_DATA_HOME", "", Home + "/.local/share" + Tail + "/"},
	    {"relative XDG_DATA_HOME", "relative/data", Home + "/.local/share" + Tail + "/"},
	    {"XDG_DATA_HOME below a plain file", BlockedFile.c_str(), BlockedFile + Tail},
	};
	for (const FCase& C : Cases)
	{
		// The guard lives inside the loop, so each case starts from the original environment.
		FEnvGuard Env;
		Env.Set("HOME", Home.c_str());
		Env.Set("XDG_DATA_HOME", C.XdgValue);
		TCHAR Out[1024];
		appCalcUserDir(Out, 1024, 0);
		EXPECT_EQ(Narrow(Out), C.Expected) << C.Name;
		if (C.Expected.back() == '/')
		{
			struct stat St;
			ASSERT_EQ(stat(C.Expected.c_str(), &St), 0) << C.Name;
			EXPECT_EQ(St.st_mode & 0777, 0700u) << C.Name;
			// Eight is the length of "/System/", so Parent is the product folder above it. Both
			// levels must be open to their owner only.
			const std::string Parent = C.Expected.substr(0, C.Expected.size() - 8);
			ASSERT_EQ(stat(Parent.c_str(), &St), 0) << C.Name;
			EXPECT_EQ(St.st_mode & 0777, 0700u) << Parent;
		}
	}
	// A relative value must be ignored altogether, not used to create a folder below the working
	// directory.
	EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));

	// nohomedir: the installation.
	TCHAR Out[1024];
	appCalcUserDir(Out, 1024, 1);
	EXPECT_EQ(appStrcmp(Out, appBaseDir()), 0);

	// A path that does not fit gives no per-user directory.
	{
		FEnvGuard Env;
		// The 1101 characters exceed the 1024 of the output, so the result must be an empty string
		// and not a cut path.
		const std::string LongXdg = "/" + std::string(1100, 'a');
		Env.Set("XDG_DATA_HOME", LongXdg.c_str());
		appCalcUserDir(Out, 1024, 0);
		EXPECT_EQ(Out[0], 0);
	}
}

TEST(Platform, UserDataHomeFallsBackToTheUserDatabase)
{
	FEnvGuard Env;
	// XDG_DATA_HOME takes precedence, so it has to be unset for the value of HOME to matter at
	// all.
	Env.Set("XDG_DATA_HOME", nullptr);
	char Out[PATH_MAX];
	const char* DatabaseHome = nullptr;
	if (passwd* Entry = getpwuid(getuid()))
		DatabaseHome = Entry->pw_dir;
	struct FCase
	{
		const char* HomeValue;
	};
	// Unset, empty and relative values of HOME are all passed over in favour of the user database.
	// If the database has no absolute path either, the call must return false.
	const FCase Cases[] = {{nullptr}, {""}, {"relative/home"}};
	for (const FCase& C : Cases)
	{
		Env.Set("HOME", C.HomeValue);
		const UBOOL bFound = appUserDataHome(Out, sizeof(Out));
		if (DatabaseHome && DatabaseHome[0] == '/')
		{
			ASSERT_TRUE(bFound);
			std::string Expected = DatabaseHome;
			Expected += "/.local/share";
			EXPECT_EQ(std::string(Out), Expected);
		}
		else
			EXPECT_FALSE(bFound);
	}
}

/*-----------------------------------------------------------------------------
    Path case resolution.
-----------------------------------------------------------------------------*/

TEST(Platform, UnixPathFindsTheCaseOnDisk)
{
	FTempDir Tmp;
	fs::create_directories(Tmp.Path / "Maps" / "Sub");
	std::ofstream((Tmp.Path / "Maps" / "Sub" / "DM-Test.KRV").string()) << "x";
	const std::string Root = Tmp.Path.string();

	struct FCase
	{
		std::string In, Out;
	};
	// Each part is matched against the disk in turn. In the third case maps becomes Maps, but from
	// the missing folder nothere onwards the text stays as given, with only the separators made
	// uniform.
	const FCase Cases[] = {
	    {Root + "\\maps\\sub\\dm-test.krv", Root + "/Maps/Sub/DM-Test.KRV"},
	    {Root + "/MAPS/Sub/DM-TEST.krv", Root + "/Maps/Sub/DM-Test.KRV"},
	    {Root + "/maps/nothere/dm-test.krv", Root + "/Maps/nothere/dm-test.krv"},
	    {Root + "/Maps/Sub/DM-Test.KRV", Root + "/Maps/Sub/DM-Test.KRV"},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(std::string(appUnixPath(C.In.c_str())), C.Out) << C.In;

	// Relative, from inside the folder.
	char Cwd[PATH_MAX];
	ASSERT_NE(getcwd(Cwd, sizeof(Cwd)), nullptr);
	ASSERT_EQ(chdir(Root.c_str()), 0);
	// The result is copied into a string and the working folder put back before anything is
	// checked, so a wrong result cannot leave later tests in a folder that is about to be deleted.
	const std::string Relative = appUnixPath("maps\\SUB\\dm-test.krv");
	ASSERT_EQ(chdir(Cwd), 0);
	EXPECT_EQ(Relative, "Maps/Sub/DM-Test.KRV");
	EXPECT_EQ(std::string(appUnixPath(nullptr)), "");
}

TEST(Platform, AlternateFileCase)
{
	FTempDir Tmp;
	std::ofstream((Tmp.Path / "b.txt").string()) << "x";
	std::ofstream((Tmp.Path / "B.TXT").string()) << "x";
	std::ofstream((Tmp.Path / "Only.Txt").string()) << "x";

	struct FCase
	{
		const char* Name;
		UBOOL bFound;
		const char* Result;
	};
	// Both b.txt and B.TXT match the first name, and B.TXT wins because capital letters sort
	// before small ones. The star is an ordinary character here, not a wildcard.
	const FCase Cases[] = {
	    {"b.Txt", 1, "B.TXT"}, // the lowest matching name wins
	    {"ONLY.TXT", 1, "Only.Txt"}, {"only*", 0, "only*"}, {"missing", 0, "missing"}, {"", 0, ""},
	};
	for (const FCase& C : Cases)
	{
		std::string Path = Tmp / C.Name;
		if (!*C.Name)
			Path += "/";
		// The function writes the name it found into the caller's buffer, so it gets a writable,
		// terminated copy. A change of case does not alter the length.
		std::vector<char> Buffer(Path.begin(), Path.end());
		Buffer.push_back(0);
		EXPECT_EQ(find_alternate_filecase(Buffer.data()), C.bFound) << C.Name;
		EXPECT_EQ(fs::path(Buffer.data()).filename().string(), C.Result) << C.Name;
	}
}

/*-----------------------------------------------------------------------------
    Built-in modules.
-----------------------------------------------------------------------------*/

namespace
{
INT GExportedValue = 42;
void* TestModuleLookup(const ANSICHAR* Symbol)
{
	// Knows a single symbol and answers null for anything else, so the test can tell a table
	// lookup from a search of the whole process.
	return strcmp(Symbol, "autoclassZrTest") == 0 ? &GExportedValue : nullptr;
}
} // namespace

TEST(Platform, ModulesComeFromTheCompiledInTable)
{
	// This has to come before the registration, which nothing in this test takes back.
	EXPECT_EQ(appGetDllHandle(TEXT("ZrTestModule.so")), nullptr);
	appRegisterStaticModule(TEXT("ZrTestModule"), TestModuleLookup);
	// The folder, with either kind of slash, the letter case and whatever follows the first dot do
	// not count when a name is compared with the registered one.
	const TCHAR* Found[] = {TEXT("ZrTestModule"), TEXT("ZrTestModule.so"), TEXT("../System/zrtestmodule.dylib"),
	                        TEXT("C:\\Game\\System\\ZrTestModule.dll"), TEXT("ZrTestModule.so.1")};
	for (const TCHAR* Name : Found)
	{
		void* Handle = appGetDllHandle(Name);
		ASSERT_NE(Handle, nullptr) << Narrow(Name);
		EXPECT_EQ(appGetDllExport(Handle, TEXT("autoclassZrTest")), &GExportedValue);
		// system is a real C library function, so null shows that symbols are not looked up in the
		// running program.
		EXPECT_EQ(appGetDllExport(Handle, TEXT("system")), nullptr);
		appFreeDllHandle(Handle);
	}
	// Libraries that may well exist on disk are refused because they are not in the table, and a
	// name one letter short shows that a partial match is not enough.
	const TCHAR* Missing[] = {TEXT("/usr/lib/libc.so.6"), TEXT("libm.so"), TEXT("ZrTestModul.so"), TEXT("")};
	for (const TCHAR* Name : Missing)
		EXPECT_EQ(appGetDllHandle(Name), nullptr) << Narrow(Name);
	INT NotAHandle = 0;
	// A pointer that did not come from appGetDllHandle must be recognised as such and give null.
	EXPECT_EQ(appGetDllExport(&NotAHandle, TEXT("autoclassZrTest")), nullptr);
}

TEST(PlatformDeathTest, DllHandleNeedsAName)
{
	EXPECT_EXIT(appGetDllHandle(nullptr), testing::ExitedWithCode(1), "Filename");
	const std::u16string Long(1000, u'a');
	// The parentheses are escaped because the expected message is a regular expression. A length
	// of 1000 is the first one refused.
	EXPECT_EXIT(appGetDllHandle(Long.c_str()), testing::ExitedWithCode(1), "appStrlen\\(Filename\\) < 1000");
}

/*-----------------------------------------------------------------------------
    Web addresses.
-----------------------------------------------------------------------------*/

TEST(Platform, OnlyWebAddressesAreOpened)
{
	struct FCase
	{
		const TCHAR* URL;
		UBOOL bOk;
	};
	// The scheme is compared without regard to case and something must follow it. Blanks and line
	// breaks are refused, while characters such as ? and ; are allowed.
	const FCase Cases[] = {
	    {TEXT("http://example.org/"), 1},
	    {TEXT("HTTPS://example.org/a?b=c;d"), 1},
	    {TEXT("https://"), 0},
	    {TEXT("file:///etc/passwd"), 0},
	    {TEXT("javascript:alert(1)"), 0},
	    {TEXT("--help"), 0},
	    {TEXT("http://a b"), 0},
	    {TEXT("http://a\nb"), 0},
	    {TEXT("ftp://example.org/"), 0},
	    {TEXT(""), 0},
	    {nullptr, 0},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(appIsWebAddress(C.URL), C.bOk) << Narrow(C.URL);

	// Cleared first so that the check below proves that a refused address does not ask the program
	// to exit. It only sets the error text and leaves nothing pending.
	GIsRequestingExit = 0;
	FString Error;
	appLaunchURL(TEXT("file:///etc/passwd"), TEXT(""), Error);
	EXPECT_GT(Error.Len(), 0);
	EXPECT_EQ(appPendingLaunchURL(), nullptr);
	EXPECT_FALSE(GIsRequestingExit);
	EXPECT_EQ(appLaunchPendingURL(), nullptr);

	appLaunchURL(GProductWebSite, TEXT(""), Error);
	ASSERT_NE(appPendingLaunchURL(), nullptr);
	// The product's web site is replaced by its store page before it becomes pending.
	EXPECT_EQ(appStrcmp(appPendingLaunchURL(), GProductStorePage), 0);
	EXPECT_TRUE(GIsRequestingExit);
	// An accepted address asks the program to exit, and the flag is global, so it is reset for the
	// tests that follow.
	GIsRequestingExit = 0;
}

TEST(Platform, PendingAddressGoesToXdgOpenAsOneArgument)
{
	FTempDir Dir;
	const std::string Fake = Dir / "xdg-open";
	std::ofstream(Fake) << "#!/bin/sh\necho \"$#\" > \"$ZR_URL_OUT\"\nprintf '%s' \"$1\" >> \"$ZR_URL_OUT\"\n";
	chmod(Fake.c_str(), 0700);
	FEnvGuard Env;
	const char* OldPath = getenv("PATH");
	// The temporary folder comes first in PATH, so its xdg-open is found before an installed one.
	// The old entries stay because the script and other programs still need them.
	Env.Set("PATH", (Dir.Path.string() + ":" + (OldPath ? OldPath : "/usr/bin:/bin")).c_str());
	Env.Set("ZR_URL_OUT", (Dir / "out").c_str());

	// The address holds characters a shell would act on: the semicolon, the ampersand and $(id).
	// They must arrive unchanged.
	const std::u16string URL = u"https://example.org/?q=1;touch%20" + Wide(Dir / "x") + u"&$(id)";
	FString Error;
	appLaunchURL(URL.c_str(), TEXT(""), Error);
	GIsRequestingExit = 0;
	// Launching takes the pending address: it returns a process handle that has to be waited for,
	// and afterwards nothing is pending.
	void* Handle = appLaunchPendingURL();
	ASSERT_NE(Handle, nullptr);
	INT Code = -1;
	EXPECT_TRUE(appWaitForProc(Handle, &Code));
	EXPECT_EQ(Code, 0);
	EXPECT_EQ(ReadFile(Dir / "out"), "1\n" + Narrow(URL.c_str()));
	EXPECT_EQ(appPendingLaunchURL(), nullptr);
	EXPECT_FALSE(fs::exists(Dir / "x"));
}

/*-----------------------------------------------------------------------------
    Machine facts.
-----------------------------------------------------------------------------*/

TEST(Platform, CpuInfoParsing)
{
	struct FCase
	{
		const char* Text;
		const char* Name;
		DOUBLE MHz;
	};
	// The first model name and the first speed win, so the second processor's values are ignored.
	// Missing fields give Unknown CPU and 0.0, and neither a blank after the colon nor a final
	// line break is required.
	const FCase Cases[] = {
	    {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\ncpu MHz\t\t: "
	     "2199.998\n"
	     "processor\t: 1\nmodel name\t: Other\ncpu MHz\t\t: 1000.000\n",
	     "Intel(R) Xeon(R) CPU @ 2.20GHz", 2199.998},
	    {"processor\t: 0\nBogoMIPS\t: 48.00\nCPU part\t: 0xd0c\n", "Unknown CPU", 0.0},
	    {"", "Unknown CPU", 0.0},
	    {"model name:NoBlank", "NoBlank", 0.0},
	    {"cpu MHz : 3000\nmodel name : Last line without newline", "Last line without newline", 3000.0},
	};
	for (const FCase& C : Cases)
	{
		char Name[64];
		// Starts at -1 so that an expected 0.0 proves the parser wrote it.
		DOUBLE MHz = -1.0;
		appParseCpuInfo(C.Text, Name, sizeof(Name), MHz);
		EXPECT_STREQ(Name, C.Name);
		EXPECT_NEAR(MHz, C.MHz, 1e-9);
	}
	char Tiny[8];
	DOUBLE MHz;
	appParseCpuInfo("model name\t: A very long processor name\n", Tiny, sizeof(Tiny), MHz);
	// Eight bytes hold seven characters and the terminator, so the name is cut after "A very ".
	EXPECT_STREQ(Tiny, "A very ");
}

namespace
{
// What GMachineCPU holds for a processor name, its own speed and an override.
std::string ExpectedMachineCPU(const std::string& Name, DOUBLE MHz, DOUBLE OverrideMHz)
{
	// Adding 0.5 before rounding down rounds to the nearest whole number: 1999.6 becomes 2000.1
	// and then 2000.
	std::string Result = Name + " @ " + std::to_string(appFloor(MHz + 0.5)) + " MHz";
	if (OverrideMHz > 0.0)
		Result += " @ " + std::to_string(appFloor(OverrideMHz + 0.5)) + " MHz";
	return Result;
}

// Points the facts at another cpuinfo text for one test.
struct FCpuInfoGuard
{
	~FCpuInfoGuard() { appSetCpuInfoPath(nullptr); }
};
} // namespace

TEST(Platform, FactsAreLoggedAndTheClockIsNotRescaled)
{
	FLogCapture Log;
	appDetectPlatformFacts(1000.0);
	// The override of 1000 MHz changes only what is reported. One cycle stays one nanosecond,
	// because the clocks do not count processor cycles.
	EXPECT_EQ(GSecondsPerCycle, 1e-9);
	EXPECT_TRUE(Log.HasPrefix("Init: OS Type=Linux "));
	EXPECT_TRUE(Log.HasPrefix("Init: CPU Type="));
	EXPECT_TRUE(Log.Has("Init: This CPU's vector unit is not used: this build runs portable code."));
	EXPECT_TRUE(Log.HasPrefix("Init: Physical RAM: "));
	EXPECT_TRUE(Log.HasPrefix("Init: CPU Speed="));
	EXPECT_TRUE(Log.Has("Init: CPU Speed Overridden=1000.000000 MHz"));
	EXPECT_GT(GPhysicalMemory, 0u);
	EXPECT_EQ(Narrow(GMachineOS).rfind("Linux ", 0), 0u);

	// This machine's name, whatever it holds (" @ 2.20GHz" included): the
	// speeds follow it.
	std::string Text;
	{
		std::ifstream In("/proc/cpuinfo");
		Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}
	char Name[200];
	DOUBLE ParsedMHz = 0.0;
	// The expected name comes from the same parser and file the detection is held against, so the
	// test works on any machine.
	appParseCpuInfo(Text.c_str(), Name, sizeof(Name), ParsedMHz);
	EXPECT_TRUE(Log.Has(("Init: CPU Type=" + std::string(Name)).c_str()));
	EXPECT_EQ(Narrow(GMachineCPU), ExpectedMachineCPU(Name, GCPUSpeedMHz, 1000.0));

	// Without this the override line from the first run would still be in the capture and fail the
	// check below.
	Log.Clear();
	appDetectPlatformFacts(0.0);
	EXPECT_FALSE(Log.HasPrefix("Init: CPU Speed Overridden"));
	EXPECT_EQ(Narrow(GMachineCPU), ExpectedMachineCPU(Name, GCPUSpeedMHz, 0.0));
}

TEST(Platform, ProcessorNamesWithTheSpeedSeparatorAreKept)
{
	FTempDir Dir;
	// Declared after Dir and so destroyed before it: the replaced path is dropped while the folder
	// still exists.
	FCpuInfoGuard Guard;
	struct FCase
	{
		const char* Text;
		const char* Expected;
		DOUBLE OverrideMHz;
	};
	// The names contain the same " @ " that separates the speeds, so the text must be built by
	// appending and never by cutting at a separator. Only an override above zero adds a second
	// speed.
	const FCase Cases[] = {
	    {"model name\t: Sample Processor @ 2.00GHz\ncpu MHz\t\t: 1999.6\n", "Sample Processor @ 2.00GHz @ 2000 MHz",
	     0.0},
	    {"model name\t: Sample Processor @ 2.00GHz\ncpu MHz\t\t: 1999.6\n",
	     "Sample Processor @ 2.00GHz @ 2000 MHz @ 1000 MHz", 1000.0},
	    {"model name\t: A @ B @ C\ncpu MHz\t\t: 500\n", "A @ B @ C @ 500 MHz", 0.0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Expected);
		const fs::path File = Dir.Path / "cpuinfo";
		// The temporary stream closes at the end of this statement, so the text is on disk before
		// the detection reads it.
		std::ofstream(File) << C.Text;
		appSetCpuInfoPath(File.c_str());
		FLogCapture Log;
		appDetectPlatformFacts(C.OverrideMHz);
		EXPECT_EQ(Narrow(GMachineCPU), C.Expected);
		EXPECT_EQ(GSecondsPerCycle, 1e-9);
	}
}
