// Platform start-up and exit: signals (through a real child process),
// the relaunch, the exit-time message, password masking and the open-file
// limit.
#include "Core.h"
#include "TestSupport.h"
#include "ZrStartup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks how a whole process reacts to signals, crashes and a relaunch by running a separate child
// program, then tests the start-up helpers directly inside the test process. FChild starts the
// child with its standard output on a pipe, and SignalChildTest supplies a fresh directory for its
// log. Tests that send a signal first read the output until a token shows the child has reached
// the wanted state, then signal it, collect the exit status and compare output and log. In-process
// tests that change GIsRequestingExit or the crash log descriptor put the old value back at the
// end.
extern char** environ;

using ZrTest::FLogCapture;
using ZrTest::Narrow;

namespace
{
/*-----------------------------------------------------------------------------
    The child program.
-----------------------------------------------------------------------------*/

std::string TempDir()
{
	const char* Base = getenv("TMPDIR");
	std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/zrsignal.XXXXXX";
	// mkdtemp writes the final name over the XXXXXX in place, so it needs a writable, terminated
	// copy of the pattern. On failure the function returns an empty string, which SetUp turns into
	// a fatal failure.
	std::vector<char> Buf(Pattern.begin(), Pattern.end());
	Buf.push_back(0);
	const char* Dir = mkdtemp(Buf.data());
	return Dir ? std::string(Dir) : std::string();
}

using ZrTest::ReadFile;

// A running ZrSignalChild with its standard output on a pipe.
class FChild
{
public:
	// A failed pipe or spawn is not reported here: it leaves Out at -1 or Pid at 0, and Started()
	// then returns false.
	FChild(const char* Mode, const std::string& InLog, const char* Extra = nullptr) : LogName(InLog)
	{
		int Pipe[2];
		if (pipe(Pipe) != 0)
			return;
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		// The order matters: the write end must become standard output before the original
		// descriptors are closed in the child.
		posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
		posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
		std::vector<char*> Argv;
		Argv.push_back(const_cast<char*>(ZR_SIGNAL_CHILD));
		Argv.push_back(const_cast<char*>(Mode));
		Argv.push_back(const_cast<char*>(LogName.c_str()));
		if (Extra)
			Argv.push_back(const_cast<char*>(Extra));
		Argv.push_back(nullptr);
		// The value of Pid is unspecified after a failed spawn, so it is reset to 0 to keep the
		// destructor from killing an unrelated process.
		if (posix_spawn(&Pid, ZR_SIGNAL_CHILD, &Actions, nullptr, Argv.data(), environ) != 0)
			Pid = 0;
		posix_spawn_file_actions_destroy(&Actions);
		// The parent must give up its own copy of the write end. While it stayed open, read()
		// would never report the end of the stream and Finish() would hang.
		close(Pipe[1]);
		Out = Pipe[0];
	}
	// An ASSERT can leave a test while the child still runs, so it is killed and reaped here. Once
	// Finish() has reaped it, the process id may belong to another process and must not be
	// signalled.
	~FChild()
	{
		if (Pid > 0 && !Reaped)
		{
			kill(Pid, SIGKILL);
			int Status;
			waitpid(Pid, &Status, 0);
		}
		if (Out >= 0)
			close(Out);
	}
	bool Started() const { return Pid > 0 && Out >= 0; }

	// Reads standard output until Token has appeared (true) or the child
	// closed it (false).
	bool ReadUntil(const std::string& Token)
	{
		// The search covers all output so far, so a token split over two reads is still found, and
		// one that arrived earlier returns true without reading.
		while (Output.find(Token) == std::string::npos)
			if (!ReadMore())
				return false;
		return true;
	}
	// Reads everything up to the end and waits for the child: the exit
	// status, or 1000 + the signal when a signal ended it.
	int Finish()
	{
		// The pipe is drained before waiting: a child blocked on a full pipe would never exit.
		while (ReadMore())
		{
		}
		int Status = 0;
		while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR)
		{
		}
		Reaped = true;
		// Exit codes stay within 0 to 255, so the offset keeps the two results apart: exit(1)
		// gives 1, while death by SIGSEGV (11) gives 1011.
		if (WIFEXITED(Status))
			return WEXITSTATUS(Status);
		return WIFSIGNALED(Status) ? 1000 + WTERMSIG(Status) : -1;
	}
	// Call this only after Started() returned true: with Pid at 0, kill would signal the test's
	// own process group.
	void Signal(int Sig) { kill(Pid, Sig); }
	std::string Log() const { return ReadFile(LogName); }

	std::string Output;

private:
	bool ReadMore()
	{
		char Buf[4096];
		ssize_t Got;
		do
			Got = read(Out, Buf, sizeof(Buf));
		while (Got < 0 && errno == EINTR);
		// Zero is the end of the stream and a negative value is an error other than EINTR, which
		// was retried above. Both end the reading.
		if (Got <= 0)
			return false;
		Output.append(Buf, size_t(Got));
		return true;
	}
	std::string LogName;
	pid_t Pid = 0;
	// 0 is a valid descriptor, so -1 marks the missing pipe.
	int Out = -1;
	bool Reaped = false;
};

class SignalChildTest : public testing::Test
{
protected:
	void SetUp() override
	{
		Dir = TempDir();
		ASSERT_FALSE(Dir.empty());
	}
	void TearDown() override
	{
		// rmdir removes only an empty directory, so the files go first. The .args file comes from
		// the relaunch test alone; unlink simply fails for a name that does not exist.
		for (const char* Name : {"/child.log", "/child.log.args"})
			unlink((Dir + Name).c_str());
		rmdir(Dir.c_str());
	}
	std::string LogName() const { return Dir + "/child.log"; }
	std::string Dir;
};

using ZrTest::Contains;

/*-----------------------------------------------------------------------------
    Exit signals.
-----------------------------------------------------------------------------*/

struct FExitSignalCase
{
	int Signal;
	// The line without its newline, so that each test can append the line that must follow
	// directly.
	const char* Text;
};

// One exit signal is a polite request: the main loop ends, the normal exit path runs to its last
// log line, and the status is 0 with no call stack.
TEST_F(SignalChildTest, FirstExitSignalEndsTheMainLoopInOrder)
{
	const FExitSignalCase Cases[] = {
	    {SIGTERM, "Signal: SIGTERM [terminate]"},
	    {SIGHUP, "Signal: SIGHUP [hangup]"},
	    {SIGQUIT, "Signal: SIGQUIT [quit]"},
	};
	for (const FExitSignalCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Text);
		FChild Child("mainloop", LogName());
		ASSERT_TRUE(Child.Started());
		// Without this wait the signal could arrive during start-up and test a different state.
		ASSERT_TRUE(Child.ReadUntil("READY\n"));
		Child.Signal(Case.Signal);
		EXPECT_EQ(Child.Finish(), 0);
		EXPECT_TRUE(Contains(Child.Output, std::string(Case.Text) + "\nRequesting Exit.\n")) << Child.Output;
		const std::string Log = Child.Log();
		EXPECT_TRUE(Contains(Log, "Log: appRequestExit(0)\n")) << Log;
		EXPECT_TRUE(Contains(Log, "Log: Main loop ended by request\n")) << Log;
		EXPECT_TRUE(Contains(Log, "Log: Child exits in order\n")) << Log;
		EXPECT_FALSE(Contains(Log, "Zarnak Call Stack")) << Log;
	}
}

TEST_F(SignalChildTest, SecondExitSignalAbortsWithTheCallStack)
{
	FChild Child("hold", LogName());
	ASSERT_TRUE(Child.Started());
	ASSERT_TRUE(Child.ReadUntil("READY\n"));
	Child.Signal(SIGTERM);
	// Pending signals of the same kind are merged, not queued. Waiting until the first one has
	// been acted on makes sure the second counts as a second.
	ASSERT_TRUE(Child.ReadUntil("EXITREQ\n"));
	Child.Signal(SIGTERM);
	EXPECT_EQ(Child.Finish(), 1);
	EXPECT_TRUE(Contains(Child.Output, "Signal: SIGTERM [terminate]\nAborting.\n\n"
	                                   "\nCrash information will be saved to your logfile.\n"))
	    << Child.Output;
	EXPECT_TRUE(Contains(Child.Output, "SlowShutdown <- MainLoop <- ChildMain\n")) << Child.Output;
	const std::string Log = Child.Log();
	EXPECT_TRUE(Contains(Log, "Log: Signal: SIGTERM [terminate]\n")) << Log;
	// The innermost guarded function comes first; the sleep may or may not
	// be on the stack when the signal arrives.
	const size_t Stack = Log.find("Log: Zarnak Call Stack: ");
	// This must be fatal, because substr(npos) below would throw.
	ASSERT_NE(Stack, std::string::npos) << Log;
	EXPECT_TRUE(Contains(Log.substr(Stack), "SlowShutdown <- MainLoop <- ChildMain\n")) << Log;
	// The exit path did not run.
	EXPECT_FALSE(Contains(Log, "Child exits in order")) << Log;
}

// Before the main loop nothing can honour an exit request, so the process ends at once. Status 42
// differs from the orderly 0 and the abort's 1.
TEST_F(SignalChildTest, CtrlCBeforeTheMainLoopExitsWith42)
{
	FChild Child("preloop", LogName());
	ASSERT_TRUE(Child.Started());
	ASSERT_TRUE(Child.ReadUntil("READY\n"));
	Child.Signal(SIGINT);
	EXPECT_EQ(Child.Finish(), 42);
	EXPECT_TRUE(Contains(Child.Output, "CTRL-C before main loop ... forcing exit.\n")) << Child.Output;
	EXPECT_FALSE(Contains(Child.Log(), "Zarnak Call Stack"));
}

// The first SIGINT acts like an exit request and ends with status 0; a second one during the
// shutdown takes the abort path with status 1 and a call stack.
TEST_F(SignalChildTest, CtrlCInTheMainLoopRequestsExitAndASecondAborts)
{
	{
		FChild Child("mainloop", LogName());
		ASSERT_TRUE(Child.Started());
		ASSERT_TRUE(Child.ReadUntil("READY\n"));
		Child.Signal(SIGINT);
		EXPECT_EQ(Child.Finish(), 0);
		const std::string Log = Child.Log();
		EXPECT_TRUE(Contains(Log, "Log: CTRL-C has been pressed.\n")) << Log;
		EXPECT_TRUE(Contains(Log, "Log: appRequestExit(0)\n")) << Log;
	}
	{
		FChild Child("hold", LogName());
		ASSERT_TRUE(Child.Started());
		ASSERT_TRUE(Child.ReadUntil("READY\n"));
		Child.Signal(SIGINT);
		ASSERT_TRUE(Child.ReadUntil("EXITREQ\n"));
		Child.Signal(SIGINT);
		EXPECT_EQ(Child.Finish(), 1);
		EXPECT_TRUE(Contains(Child.Output, "Signal: SIGINT [interrupt]\nAborting.\n")) << Child.Output;
		EXPECT_TRUE(Contains(Child.Log(), "Log: Zarnak Call Stack: "));
	}
}

/*-----------------------------------------------------------------------------
    Crash signals.
-----------------------------------------------------------------------------*/

TEST_F(SignalChildTest, NullWriteLeavesTheCallStackInTheLog)
{
	// No token is awaited and no signal is sent, as the child crashes by itself. Status 1 shows
	// that the handler ended the process; the default action would make Finish() return 1011.
	FChild Child("segv", LogName());
	ASSERT_TRUE(Child.Started());
	EXPECT_EQ(Child.Finish(), 1);
	EXPECT_TRUE(Contains(Child.Output, "Signal: SIGSEGV [segmentation fault]\nAborting.\n")) << Child.Output;
	const std::string Log = Child.Log();
	EXPECT_TRUE(Contains(Log, "Log: Signal: SIGSEGV [segmentation fault]\n")) << Log;
	EXPECT_TRUE(Contains(Log, "Log: Zarnak Call Stack: CrashingFunction <- ChildMain\n")) << Log;
	EXPECT_FALSE(Contains(Log, "Child exits in order")) << Log;
}

// An overflowed stack has no room for the handler's frame. Without an alternate stack the kernel
// would end the process before anything was reported.
TEST_F(SignalChildTest, StackOverflowIsReportedFromTheAlternateStack)
{
	FChild Child("overflow", LogName());
	ASSERT_TRUE(Child.Started());
	EXPECT_EQ(Child.Finish(), 1);
	// Failure messages are cut short here and below because the call stack line can hold thousands
	// of names.
	EXPECT_TRUE(Contains(Child.Output, "Signal: SIGSEGV [segmentation fault]\nAborting.\n"))
	    << Child.Output.substr(0, 400);
	const std::string Log = Child.Log();
	const size_t Stack = Log.find("Log: Zarnak Call Stack: Recurse <- Recurse <- ");
	ASSERT_NE(Stack, std::string::npos) << Log.substr(0, 2000);
	// The guard stack holds 8191 names; the outermost ones end the line.
	EXPECT_TRUE(Contains(Log.substr(Stack), "Recurse <- ChildMain\n"));
}

TEST_F(SignalChildTest, CrashSignalsAbortOnce)
{
	// SIGABRT and SIGIOT are two names for one signal number, hence the SIGIOT text for SIGABRT.
	const FExitSignalCase Cases[] = {
	    {SIGBUS, "Signal: SIGBUS [bus error]"},
	    {SIGILL, "Signal: SIGILL [illegal instruction]"},
	    {SIGFPE, "Signal: SIGFPE [floating point exception]"},
	    {SIGABRT, "Signal: SIGIOT [iot trap]"},
	    {SIGTRAP, "Signal: SIGTRAP [trap]"},
	};
	for (const FExitSignalCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Text);
		FChild Child("mainloop", LogName());
		ASSERT_TRUE(Child.Started());
		ASSERT_TRUE(Child.ReadUntil("READY\n"));
		Child.Signal(Case.Signal);
		EXPECT_EQ(Child.Finish(), 1);
		EXPECT_TRUE(Contains(Child.Output, std::string(Case.Text) + "\nAborting.\n")) << Child.Output;
		const std::string Log = Child.Log();
		// The second search starts one character later, so it finds only a repeated report. All
		// rounds share one log name, so this also relies on each child starting its log afresh.
		const size_t First = Log.find("Zarnak Call Stack");
		ASSERT_NE(First, std::string::npos) << Log;
		EXPECT_EQ(Log.find("Zarnak Call Stack", First + 1), std::string::npos) << Log;
		EXPECT_TRUE(Contains(Log.substr(First), "MainLoop <- ChildMain\n")) << Log;
	}
}

/*-----------------------------------------------------------------------------
    Relaunch.
-----------------------------------------------------------------------------*/

TEST_F(SignalChildTest, RelaunchStartsTheProgramWithoutAShell)
{
	// The command line reaches the child as one argument and must come out as five words: quotes
	// group and vanish, while ; and ? stay plain characters. The password is masked in the log but
	// handed over unchanged to the new process.
	const std::string Args = "relaunched " + LogName() + " 'two words' \"a;b\" x?Password=secret";
	FChild Child("relaunch", LogName(), Args.c_str());
	ASSERT_TRUE(Child.Started());
	EXPECT_EQ(Child.Finish(), 0);
	const std::string Log = Child.Log();
	EXPECT_TRUE(Contains(Log, "Log: Relaunching: ")) << Log;
	EXPECT_TRUE(Contains(Log, "x?PASSWORD=XXXXX")) << Log;
	EXPECT_FALSE(Contains(Log, "secret")) << Log;

	// The new process is not our child: wait for its file to appear.
	const std::string ArgsFile = LogName() + ".args";
	struct stat St;
	// Polls every 10 ms, 6000 times at most, so for about 60 seconds. After a timeout the
	// comparison below fails.
	for (int i = 0; i < 6000 && stat(ArgsFile.c_str(), &St) != 0; i++)
		usleep(10000);
	EXPECT_EQ(ReadFile(ArgsFile), "relaunched\n" + LogName() + "\ntwo words\na;b\nx?Password=secret\n");
}

/*-----------------------------------------------------------------------------
    In-process checks.
-----------------------------------------------------------------------------*/

TEST(Startup, MaskPasswords)
{
	// Only the exact options ?Password= and ?AdminPassword= match, in any letter case, and the
	// name comes out in capitals. The value ends at the next ? or space, even inside quotes, and
	// an empty value is masked too.
	const struct
	{
		const char16_t* In;
		const char16_t* Out;
	} Cases[] = {
	    {u"", u""},
	    {u"DM-Foo?Game=X", u"DM-Foo?Game=X"},
	    {u"DM-Foo?Password=abc", u"DM-Foo?PASSWORD=XXXXX"},
	    {u"DM-Foo?password=abc?Name=Me", u"DM-Foo?PASSWORD=XXXXX?Name=Me"},
	    {u"DM-Foo?AdminPassword=root?Password=p", u"DM-Foo?ADMINPASSWORD=XXXXX?PASSWORD=XXXXX"},
	    {u"DM-Foo?ADMINPASSWORD=root -log", u"DM-Foo?ADMINPASSWORD=XXXXX -log"},
	    {u"server \"DM-Foo?Password=a b\"", u"server \"DM-Foo?PASSWORD=XXXXX b\""},
	    {u"DM-Foo?Password=", u"DM-Foo?PASSWORD=XXXXX"},
	    {u"DM-Foo?Passwords=abc", u"DM-Foo?Passwords=abc"},
	    {u"DM-Foo?MyPassword=abc", u"DM-Foo?MyPassword=abc"},
	    {u"Password=abc", u"Password=abc"},
	    {u"?Password", u"?Password"},
	    {u"a?Password=1?Password=2", u"a?PASSWORD=XXXXX?PASSWORD=XXXXX"},
	};
	for (const auto& Case : Cases)
	{
		// The old content shows that the result is replaced even for empty or null input.
		FString Out(TEXT("stale"));
		appMaskPasswords(Case.In, Out);
		EXPECT_EQ(Narrow(*Out), Narrow(Case.Out)) << Narrow(Case.In);
	}
	FString Out(TEXT("stale"));
	appMaskPasswords(nullptr, Out);
	EXPECT_EQ(Out.Len(), 0);
}

TEST(Startup, SplitRelaunchWords)
{
	// Quotes may start inside a word and join its parts, the other kind of quote is plain text
	// within them, and an unclosed quote runs to the end. An empty pair gives one empty word,
	// whereas blanks alone give none.
	const struct
	{
		const char16_t* In;
		std::vector<std::string> Words;
	} Cases[] = {
	    {u"", {}},
	    {u"   ", {}},
	    {u"server DM-Foo", {"server", "DM-Foo"}},
	    {u"  a   b  ", {"a", "b"}},
	    {u"'two words' x", {"two words", "x"}},
	    {u"\"two words\" x", {"two words", "x"}},
	    {u"pre\"quoted part\"post", {"prequoted partpost"}},
	    {u"'it\"s' \"it's\"", {"it\"s", "it's"}},
	    {u"a 'unclosed quote runs", {"a", "unclosed quote runs"}},
	    {u"''", {""}},
	};
	for (const auto& Case : Cases)
	{
		TCHAR Out[256];
		const INT N = appSplitRelaunchWords(Case.In, Out, ARRAY_COUNT(Out));
		ASSERT_EQ(N, INT(Case.Words.size())) << Narrow(Case.In);
		// The words lie back to back, each with its own terminator, so the next one starts at
		// length plus one.
		const TCHAR* W = Out;
		for (const std::string& Expected : Case.Words)
		{
			EXPECT_EQ(Narrow(W), Expected) << Narrow(Case.In);
			W += appStrlen(W) + 1;
		}
	}
	// The terminator counts: "abc" needs exactly 4 characters and fits, "abcd" needs 5 and gives
	// -1.
	TCHAR Small[4];
	EXPECT_EQ(appSplitRelaunchWords(TEXT("abcd"), Small, ARRAY_COUNT(Small)), -1);
	EXPECT_EQ(appSplitRelaunchWords(TEXT("abc"), Small, ARRAY_COUNT(Small)), 1);
}

TEST(Startup, RelaunchAddressValidation)
{
	// Blanks, control characters, quotes and non-ASCII characters are refused, so an address stays
	// a single word when it is put into a command line.
	const struct
	{
		const char16_t* Address;
		bool Valid;
	} Cases[] = {
	    {u"DM-Foo?Game=X", true}, {u"127.0.0.1:7777", true}, {u"", false},        {u"DM-Foo ?Game=X", false},
	    {u"DM-Foo\t", false},     {u"DM-Foo\n-cmd", false},  {u"DM-\x7f", false}, {u"DM-\"Foo\"", false},
	    {u"DM-'Foo'", false},     {u"DM-\x263a", false},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(appIsRelaunchAddress(Case.Address) != 0, Case.Valid) << Narrow(Case.Address);
	EXPECT_FALSE(appIsRelaunchAddress(nullptr));
	// The 7 characters are the "server " prefix placed before the address, so the longest address
	// still fits the limit for the whole command.
	const std::u16string Longest(MAX_RELAUNCH_CHARS - 7, u'a');
	EXPECT_TRUE(appIsRelaunchAddress(Longest.c_str()));
	EXPECT_FALSE(appIsRelaunchAddress((Longest + u"a").c_str()));
}

TEST(Startup, RelaunchRequestIsValidatedAndMasked)
{
	FLogCapture Capture;
	const UBOOL SavedExit = GIsRequestingExit;
	// The space would turn the rest of the address into a separate argument, so the request is
	// refused and nothing becomes pending.
	EXPECT_FALSE(appRelaunchServerOnExit(TEXT("DM-Foo -Password=x")));
	EXPECT_EQ(appPendingRelaunch(), nullptr);
	EXPECT_FALSE(appSetRelaunchOnExit(TEXT("")));
	EXPECT_FALSE(appSetRelaunchOnExit(TEXT("server\nx")));
	const std::u16string TooLong(MAX_RELAUNCH_CHARS + 1, u'a');
	EXPECT_FALSE(appSetRelaunchOnExit(TooLong.c_str()));
	std::u16string TooMany;
	// Exactly MAX_RELAUNCH_ARGS words are already refused.
	for (INT i = 0; i < MAX_RELAUNCH_ARGS; i++)
		TooMany += u"a ";
	EXPECT_FALSE(appSetRelaunchOnExit(TooMany.c_str()));
	EXPECT_EQ(appPendingRelaunch(), nullptr);

	// Cleared first, so that the check below proves the accepted request itself asks for the exit.
	GIsRequestingExit = 0;
	EXPECT_TRUE(appRelaunchServerOnExit(TEXT("DM-Foo?AdminPassword=root")));
	ASSERT_NE(appPendingRelaunch(), nullptr);
	// The pending command keeps the real password, which the new process needs; only the log line
	// is masked.
	EXPECT_EQ(Narrow(appPendingRelaunch()), "server DM-Foo?AdminPassword=root");
	EXPECT_TRUE(GIsRequestingExit);
	EXPECT_TRUE(Capture.Has("Log: Relaunch on exit: server DM-Foo?ADMINPASSWORD=XXXXX"));
	for (const std::string& Line : Capture.NarrowLines())
		EXPECT_FALSE(Contains(Line, "root")) << Line;
	// A request left pending would outlive this test.
	appCancelRelaunch();
	EXPECT_EQ(appPendingRelaunch(), nullptr);
	GIsRequestingExit = SavedExit;
}

TEST(Startup, MsgfIsShownAtExit)
{
	FLogCapture Capture;
	const UBOOL SavedExit = GIsRequestingExit;
	GIsRequestingExit = 0;
	EXPECT_EQ(appMsgf(0, TEXT("Disk %s is full (%i)"), TEXT("C"), 3), 1u);
	EXPECT_TRUE(Capture.Has("Log: appMsgf: Disk C is full (3)"));
	EXPECT_TRUE(GIsRequestingExit);
	ASSERT_NE(appPendingAlert(), nullptr);
	// A later message replaces the earlier one.
	appMsgf(0, TEXT("Second"));
	EXPECT_EQ(Narrow(appPendingAlert()), "Second");

	testing::internal::CaptureStdout();
	appShowAlertOnExit();
	appShowAlertOnExit(); // consumed once
	// A single copy of the text proves that the second call printed nothing.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nMacOS Alert Box: Second\n\n\n");
	EXPECT_EQ(appPendingAlert(), nullptr);
	EXPECT_TRUE(Capture.Has("Log: MacOS Alert Box: Second"));
	GIsRequestingExit = SavedExit;
}

TEST(Startup, NewFileLimits)
{
	const QWORD Inf = QWORD(RLIM_INFINITY);
	const struct
	{
		// The soft limit is raised to at least 1024 and never lowered. The hard limit changes only
		// when it is below the wanted soft one, and then becomes unlimited: 256/4096 gives
		// 1024/4096, but 256/512 gives 1024/unlimited.
		QWORD Soft, Hard;
		bool Change;
		QWORD NewSoft, NewHard;
	} Cases[] = {
	    {256, Inf, true, 1024, Inf},   {1024, Inf, false, 1024, Inf}, {4096, 4096, false, 4096, 4096},
	    {256, 4096, true, 1024, 4096}, {256, 512, true, 1024, Inf},   {2048, 512, true, 2048, Inf},
	    {1023, 1023, true, 1024, Inf},
	};
	for (const auto& Case : Cases)
	{
		// Starting from zero shows that both results are filled in even when no change is needed.
		QWORD NewSoft = 0, NewHard = 0;
		EXPECT_EQ(appNewFileLimits(Case.Soft, Case.Hard, NewSoft, NewHard) != 0, Case.Change)
		    << Case.Soft << " " << Case.Hard;
		EXPECT_EQ(NewSoft, Case.NewSoft);
		EXPECT_EQ(NewHard, Case.NewHard);
	}
}

TEST(Startup, PollWithoutSignalKeepsTheRequest)
{
	const UBOOL SavedExit = GIsRequestingExit;
	GIsRequestingExit = 0;
	// Polling reports the current request and must neither raise nor clear it when no signal has
	// arrived.
	EXPECT_FALSE(appPollExitSignals());
	GIsRequestingExit = 1;
	EXPECT_TRUE(appPollExitSignals());
	GIsRequestingExit = SavedExit;
}

TEST(Startup, WorkerThreadSignalSetUp)
{
	// The alternate stack and the signal mask belong to one thread, so a worker is used and the
	// test's own thread stays as it was. The results are read only after the join.
	bool bHasStack = false;
	bool bBlocked = false;
	std::thread Worker(
	    [&]
	    {
		    appInitThreadAltStack();
		    appInitThreadAltStack(); // a second call keeps the first stack
		    stack_t Current;
		    // With a null first argument sigaltstack only queries the current stack.
		    bHasStack =
		        sigaltstack(nullptr, &Current) == 0 && !(Current.ss_flags & SS_DISABLE) && Current.ss_size >= 32 * 1024;
		    appBlockExitSignals();
		    sigset_t Mask;
		    // With a null set the call changes nothing and just returns the mask.
		    pthread_sigmask(SIG_BLOCK, nullptr, &Mask);
		    // SIGSEGV must stay unblocked, because a fault is delivered to the thread that caused
		    // it and its handler has to run there.
		    bBlocked = sigismember(&Mask, SIGTERM) && sigismember(&Mask, SIGINT) && sigismember(&Mask, SIGHUP) &&
		               sigismember(&Mask, SIGQUIT) && !sigismember(&Mask, SIGSEGV);
	    });
	Worker.join();
	EXPECT_TRUE(bHasStack);
	EXPECT_TRUE(bBlocked);
}

TEST(Startup, CrashLogDescriptorRegistration)
{
	const int Saved = appGetCrashLogFd();
	// 7 and 8 serve as plain numbers; the test does not open or write to them. Clearing works only
	// for the registered descriptor, and -1 means none is registered.
	appSetCrashLogFd(7);
	appClearCrashLogFd(8); // not ours: stays
	EXPECT_EQ(appGetCrashLogFd(), 7);
	appClearCrashLogFd(7);
	EXPECT_EQ(appGetCrashLogFd(), -1);
	appSetCrashLogFd(Saved);
}
} // namespace
