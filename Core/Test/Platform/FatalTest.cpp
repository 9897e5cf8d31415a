/*
 * Exercises guard-block back-traces, load errors and the way a fatal error ends the process. The
 * trace and load-error tests run in the test process itself. The fatal tests run in death-test
 * children: StartChild points standard output at a file and installs the log and error devices,
 * the child then fails on purpose, and the parent reads what was left in the shared folder. The
 * exit status carries the child's own checks back, so a body that tests a condition ends with a
 * different code when it does not hold.
 */
#include "TestSupport.h"
#include "ZrError.h"
#include "ZrMalloc.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using ZrTest::ReadFile;
using ZrTest::TextOrEmpty;

/*-----------------------------------------------------------------------------
    Back-traces.
-----------------------------------------------------------------------------*/

std::u16string Trace()
{
	TCHAR Buf[1024];
	ZrGuardBlock::GetBackTrace(Buf, ARRAY_COUNT(Buf));
	return TextOrEmpty(Buf);
}

std::u16string FuncC()
{
	guard(C);
	// The trace is taken while the block is still open, so C is part of its own result.
	return Trace();
	unguard;
}
std::u16string FuncB()
{
	guard(B);
	return FuncC();
	unguard;
}
std::u16string FuncA()
{
	guard(A);
	return FuncB();
	unguard;
}

// Deep(N) has N + 1 guards open when the innermost call takes the trace, so 9000 gives 9001.
std::u16string Deep(INT N)
{
	guard(Deep);
	if (N == 0)
	{
		// The longest expected text is 8191 names and 8190 separators of four characters each,
		// 65524 in total, so this buffer does not cut it.
		std::vector<TCHAR> Buf(100000);
		ZrGuardBlock::GetBackTrace(Buf.data(), INT(Buf.size()));
		return TextOrEmpty(Buf.data());
	}
	return Deep(N - 1);
	unguard;
}
} // namespace

TEST(BackTrace, EmptyStack)
{
	// A guard left open by an earlier test would show up in the trace, so the test stops here if
	// the index is not zero.
	ASSERT_EQ(ZrGuardBlock::GuardIndex, 0);
	EXPECT_EQ(Trace(), u"(no backtrace available.)");
	// The old text shows that the FString form replaces what it is given and does not append.
	FString S(TEXT("old"));
	ZrGuardBlock::GetBackTrace(S);
	EXPECT_EQ(TextOrEmpty(*S), u"(no backtrace available.)");
}

TEST(BackTrace, InnermostFirst)
{
	EXPECT_EQ(FuncA(), u"C <- B <- A");
	{
		guard(Outer);
		EXPECT_EQ(FuncA(), u"C <- B <- A <- Outer");
		FString S;
		// FuncA has returned and its three entries are popped, which leaves the block opened here.
		ZrGuardBlock::GetBackTrace(S);
		EXPECT_EQ(TextOrEmpty(*S), u"Outer");
		unguard;
	}
	// A short buffer cuts the text.
	guard(B);
	guard(A);
	TCHAR Small[7];
	ZrGuardBlock::GetBackTrace(Small, ARRAY_COUNT(Small));
	EXPECT_EQ(TextOrEmpty(Small), u"A <- B");
	unguard;
	unguard;
}

TEST(BackTrace, DeepStackStartsAtTheLastRecordedSlot)
{
	const std::u16string T = Deep(9000);
	// Slots 1 to 8191: 8191 names, 8190 separators.
	size_t Separators = 0;
	for (size_t Pos = T.find(u" <- "); Pos != std::u16string::npos; Pos = T.find(u" <- ", Pos + 1))
		Separators++;
	EXPECT_EQ(Separators, 8190u);
	EXPECT_EQ(T.substr(0, 12), u"Deep <- Deep");
	// More guards were opened than the trace has slots for, yet the pushes and pops still balance.
	EXPECT_EQ(ZrGuardBlock::GuardIndex, 0);
}

TEST(BackTrace, EachThreadHasItsOwnStack)
{
	guard(MainThread);
	std::u16string Other;
	// A shared stack would add MainThread to the end of this thread's trace.
	std::thread T([&] { Other = FuncA(); });
	T.join();
	EXPECT_EQ(Other, u"C <- B <- A");
	EXPECT_EQ(Trace(), u"MainThread");
	unguard;
}

/*-----------------------------------------------------------------------------
    Load errors.
-----------------------------------------------------------------------------*/

TEST(LoadError, ThrowfCarriesItsOwnText)
{
	try
	{
		appThrowf(TEXT("Bad package %s (%i)"), TEXT("Foo"), 3);
	}
	catch (const FLoadError& First)
	{
		EXPECT_EQ(TextOrEmpty(*First), u"Bad package Foo (3)");
		// A second error thrown while the first is held leaves it intact.
		try
		{
			appThrowf(TEXT("Another"));
		}
		catch (const FLoadError& Second)
		{
			EXPECT_EQ(TextOrEmpty(*Second), u"Another");
		}
		EXPECT_EQ(TextOrEmpty(*First), u"Bad package Foo (3)");
	}
	// 5000 characters go in and 4095 come out: long text is cut, and the error is still thrown.
	const std::u16string Long(5000, u'z');
	try
	{
		appThrowf(TEXT("%s"), Long.c_str());
	}
	catch (const FLoadError& E)
	{
		EXPECT_EQ(TextOrEmpty(*E).size(), 4095u);
	}
}

/*-----------------------------------------------------------------------------
    The fatal road, in child processes.
-----------------------------------------------------------------------------*/

namespace
{
// The folder a fatal test shares with its child: the parent makes it and
// hands it on through the environment; the child re-runs the test and finds it.
class FatalRoad : public testing::Test
{
protected:
	// The variable decides the role. If it is set, this is a child that uses the given folder and
	// leaves Parent false; if not, this process makes the folder and owns it.
	void SetUp() override
	{
		if (const char* D = getenv("ZR_FATAL_TEST_DIR"))
			Dir = D;
		else
		{
			char Template[] = "/tmp/zrfatalXXXXXX";
			ASSERT_NE(mkdtemp(Template), nullptr);
			Dir = Template;
			setenv("ZR_FATAL_TEST_DIR", Template, 1);
			Parent = true;
		}
	}
	// Only the owner cleans up, as a child would delete the output before the parent reads it. The
	// files go first because rmdir needs an empty folder, and clearing the variable lets the next
	// test make a folder of its own.
	void TearDown() override
	{
		if (!Parent)
			return;
		unlink((Dir + "/Test.log").c_str());
		unlink((Dir + "/out.txt").c_str());
		rmdir(Dir.c_str());
		unsetenv("ZR_FATAL_TEST_DIR");
	}
	std::string Out() { return ReadFile(Dir + "/out.txt"); }
	std::string LogText() { return ReadFile(Dir + "/Test.log"); }

	std::string Dir;
	bool Parent = false;
};

// In the child: standard output to out.txt, the log file and the fatal
// device installed as start-up does.
void StartChild(const std::string& Dir)
{
	// Truncating matters when a test starts two children in one folder: the second must not leave
	// text of the first behind.
	const int Fd = open((Dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	// Descriptor 1 now leads to the file, while standard error stays with the death test for its
	// pattern.
	dup2(Fd, 1);
	if (!FName::GetInitialized())
		FName::StaticInit();
	TCHAR Name[1024];
	appFromAnsi((Dir + "/Test.log").c_str(), Name, 1024);
	// Static, because the installed pointers are used until the process ends, long after this
	// function has returned.
	static FOutputDeviceFile Log(Name);
	static FOutputDeviceAnsiError Error;
	appInstallOutputDevices(&Log, &Error, nullptr);
	GSysCreated = 1;
}

void GuardedC()
{
	guard(GuardedC);
	check(1 == 2);
	// Reached only if a failed check returns; the tests look for this word to show that it did
	// not.
	puts("REACHED");
	unguard;
}
void GuardedB()
{
	guard(GuardedB);
	GuardedC();
	unguard;
}
void GuardedA()
{
	guard(GuardedA);
	GuardedB();
	unguard;
}

// The path and the line number are left open, so moving or editing this file does not break the
// patterns.
const char* AssertText = "Assertion failed: 1 == 2 \\[File:.*FatalTest\\.cpp\\] \\[Line: [0-9]+\\]";

using ZrTest::Contains;
} // namespace

TEST_F(FatalRoad, UnguardedCheckPrintsTheHistoryAndExits)
{
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    GuardedA();
	    },
	    testing::ExitedWithCode(1), "");
	const std::string O = Out();
	// regex_match must cover the whole output, so a stray line fails too. There is no "History:"
	// here because the call was not run through appRunGuarded.
	EXPECT_TRUE(std::regex_match(O, std::regex(std::string(AssertText) + "\r\n\r\n\n\nExiting due to error\n"))) << O;
	const std::string L = LogText();
	// Searching backwards from position 0 can match only at the very start, so this is a prefix
	// test.
	EXPECT_EQ(L.rfind("Log: Log file open, ", 0), 0u) << L;
	EXPECT_TRUE(std::regex_search(L, std::regex(std::string("\nCritical: ") + AssertText + "\n"))) << L;
	EXPECT_TRUE(Contains(L, "\nLog: appRequestExit(1)\n")) << L;
	EXPECT_FALSE(Contains(O + L, "REACHED"));
}

TEST_F(FatalRoad, GuardedCheckUnwindsToTheHandler)
{
	// The child passes on the code from appRunGuarded, which must be 1, only if the guard index is
	// back to 0, the guarded flag is clear and the critical flag is set. Otherwise it ends with 5
	// and the expected status fails.
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    const INT Code = appRunGuarded([] { GuardedA(); });
		    // Every guarded frame popped its entry on the way out.
		    exit(ZrGuardBlock::GuardIndex == 0 && !GIsGuarded && GIsCriticalError ? Code : 5);
	    },
	    testing::ExitedWithCode(1), "");
	const std::string O = Out();
	// The same failure under appRunGuarded prints "History: " where the unguarded run has nothing.
	EXPECT_TRUE(
	    std::regex_match(O, std::regex(std::string(AssertText) + "\r\n\r\nHistory: \n\nExiting due to error\n")))
	    << O;
	EXPECT_TRUE(std::regex_search(LogText(), std::regex(std::string("\nCritical: ") + AssertText + "\n")));
}

TEST_F(FatalRoad, ReportsPassEveryFilter)
{
	// "Log" and "Critical" suppressed and no system object yet: the report
	// still reaches the log and the terminal, and does not return.
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    GSysCreated = 0;
		    FName(NAME_Log).SetFlags(RF_Suppress);
		    FName(NAME_Critical).SetFlags(RF_Suppress);
		    exit(appRunGuarded(
		        []
		        {
			        GError->Logf(NAME_FriendlyError, TEXT("Friendly %s"), TEXT("words"));
			        puts("REACHED");
		        }));
	    },
	    testing::ExitedWithCode(1), "");
	// A friendly error prints the message and its blank lines only.
	EXPECT_EQ(Out(), "Friendly words\r\n\r\n\n\nExiting due to error\n");
	// The exact match also shows that the opening line and the exit request, which other tests
	// find in the log, are held back here while the report gets through.
	EXPECT_EQ(LogText(), "Critical: Friendly words\n");
}

TEST_F(FatalRoad, SecondReportIsReentered)
{
	// The hook runs while the first error is being handled and raises a second one. The terminal
	// must still show just the first, and the log gets both, the second marked as reentered.
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    GShutdownAfterErrorHook = [] { GError->Logf(TEXT("second %i"), 2); };
		    exit(appRunGuarded([] { appErrorf(TEXT("first")); }));
	    },
	    testing::ExitedWithCode(1), "");
	EXPECT_EQ(Out(), "first\r\n\r\nHistory: \n\nExiting due to error\n");
	const std::string L = LogText();
	EXPECT_TRUE(Contains(L, "\nCritical: first\n")) << L;
	EXPECT_TRUE(Contains(L, "\nCritical: Error reentered: second 2\n")) << L;
}

TEST_F(FatalRoad, ReentryDuringShutdownStillPrintsTheFirstError)
{
	// Here the failing check is met inside appErrorf itself, with no guarded run to unwind to. The
	// process must still end with status 1 and not loop through the hook.
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    GShutdownAfterErrorHook = [] { check(0 == 1); };
		    appErrorf(TEXT("first %i"), 1);
	    },
	    testing::ExitedWithCode(1), "");
	EXPECT_EQ(Out(), "first 1\r\n\r\n\n\nExiting due to error\n");
	EXPECT_TRUE(Contains(LogText(), "\nCritical: Error reentered: Assertion failed: 0 == 1"));
}

TEST_F(FatalRoad, UnwindfJoinsTheHistory)
{
	// Success is status 0 in this child and 3 if the joined text or the critical flag is wrong.
	// The history is emptied first so that the comparison sees these two entries alone.
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    GErrorHist[0] = 0;
		    appUnwindf(TEXT("First %i"), 1);
		    appUnwindf(TEXT("Second"));
		    exit(TextOrEmpty(GErrorHist) == u"First 1 <- Second" && GIsCriticalError ? 0 : 3);
	    },
	    testing::ExitedWithCode(0), "");
	const std::string L = LogText();
	EXPECT_TRUE(Contains(L, "\nCritical: First 1\nCritical: Second\n")) << L;
}

TEST_F(FatalRoad, StrayExceptionPrintsTheGeneralHistory)
{
	// An exception that nothing inside the guarded call catches is reported in general words; its
	// own text, "escaped", does not reach the terminal.
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    exit(appRunGuarded([] { throw FLoadError(TEXT("escaped")); }));
	    },
	    testing::ExitedWithCode(1), "");
	EXPECT_EQ(Out(), "General protection fault!\r\n\r\nHistory: \n\nExiting due to error\n");
}

TEST_F(FatalRoad, AllocatorReportsThroughTheErrorDevice)
{
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    MallocError.Malloc(16, TEXT("Test"));
	    },
	    testing::ExitedWithCode(1), "");
	// This has to be read before the next child starts, since StartChild empties out.txt.
	EXPECT_EQ(Out(), "Called appMalloc before memory init\r\n\r\n\n\nExiting due to error\n");
	EXPECT_EXIT(
	    {
		    StartChild(Dir);
		    appOutOfMemory(1234, TEXT("Grow"));
	    },
	    testing::ExitedWithCode(1), "");
	EXPECT_TRUE(
	    Contains(LogText(), "\nCritical: Out of memory: ran out of virtual memory allocating 1234 bytes (Grow)\n"));
}

// The child joins standard output to standard error so that one pattern can see both parts.
TEST(FatalStandby, ReportBeforeStartUpGoesToStandardError)
{
	// No devices installed: the line goes to standard error, the history to
	// standard output, and the process ends with status 1.
	EXPECT_EXIT(
	    {
		    dup2(2, 1);
		    appErrorf(TEXT("early %s"), TEXT("failure"));
	    },
	    testing::ExitedWithCode(1), "Critical: early failure\n.*early failure\r\n\r\n\n\nExiting due to error\n");
}
