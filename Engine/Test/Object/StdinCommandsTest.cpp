// A dedicated server's console on standard input: lines assembled across
// reads, run through the engine's Exec, and the reads themselves on a real
// pipe.
#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "ZrMainLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <errno.h>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// An engine that records the lines it is given.
class UStdinProbeEngine : public UEngine
{
	DECLARE_CLASS(UStdinProbeEngine, UEngine, CLASS_Transient, EngineTest)
public:
	UStdinProbeEngine() {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override
	{
		Lines().push_back(ZrTest::Narrow(Cmd));
		return 1;
	}
	static std::vector<std::string>& Lines()
	{
		static std::vector<std::string> L;
		return L;
	}
};
IMPLEMENT_CLASS(UStdinProbeEngine)

// A dedicated server's engine whose first tick ends the process, in one of
// the ways a running server can end.
class UStdinEndingEngine : public UEngine
{
	DECLARE_CLASS(UStdinEndingEngine, UEngine, CLASS_Transient, EngineTest)
public:
	enum EEnding
	{
		END_FatalError,
		END_ForcedExit,
		END_Crash,
	};
	static EEnding& Ending()
	{
		static EEnding E = END_FatalError;
		return E;
	}
	UStdinEndingEngine() {}
	void Tick(FLOAT) override
	{
		switch (Ending())
		{
		case END_FatalError:
			appErrorf(TEXT("A fatal error in the tick"));
		case END_ForcedExit:
			appRequestExit(1);
			break;
		case END_Crash:
			raise(SIGSEGV);
			break;
		}
	}
};
IMPLEMENT_CLASS(UStdinEndingEngine)

namespace
{
typedef std::vector<std::string> FLines;

// The log while it lives, with Warning lines let through as in a running
// program.
struct FStdinLog
{
	UBOOL SavedSysCreated = GSysCreated;
	ZrTest::FLogCapture Capture;
	FStdinLog() { GSysCreated = 1; }
	~FStdinLog() { GSysCreated = SavedSysCreated; }
	bool Holds(const std::string& Text) const
	{
		for (const std::string& L : Capture.NarrowLines())
			if (L.find(Text) != std::string::npos)
				return true;
		return false;
	}
};

UStdinProbeEngine* ProbeEngine()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	static UStdinProbeEngine* Engine = [] {
		UStdinProbeEngine* E =
		    ConstructObject<UStdinProbeEngine>(UStdinProbeEngine::StaticClass(), UObject::GetTransientPackage());
		E->AddToRoot();
		return E;
	}();
	UStdinProbeEngine::Lines().clear();
	return Engine;
}
} // namespace

// The reads of one case, and the lines that ran after each read.
TEST(StdinCommands, LinesAreAssembledAcrossReads)
{
	struct FCase
	{
		const char* Name;
		std::vector<std::string> Reads;
		std::vector<FLines> After;
	} Cases[] = {
	    {"carriage return and line feed run once", {"NAMECOUNT\r\n"}, {{"NAMECOUNT"}}},
	    {"a line split over reads runs when it ends", {"GETMAX", "TICK", "RATE\n"}, {{}, {}, {"GETMAXTICKRATE"}}},
	    {"two lines in one read run in order", {"SAY a\nSAY b\n"}, {{"SAY a", "SAY b"}}},
	    {"the unfinished rest waits", {"SAY a\nSAY b", "c\r"}, {{"SAY a"}, {"SAY a", "SAY bc"}}},
	    {"blank lines run nothing", {"\n\r\n\r", "\n"}, {{}, {}}},
	    {"bytes above 127 are 8-bit characters", {"SAY \xe9t\xe9\n"}, {{"SAY \xe9t\xe9"}}},
	    {"a zero byte is passed over", {std::string("SA\0Y x\n", 7)}, {{"SAY x"}}},
	};
	for (const FCase& C : Cases)
	{
		UStdinProbeEngine* Engine = ProbeEngine();
		FStdinCommands Reader;
		for (size_t i = 0; i < C.Reads.size(); i++)
		{
			Reader.Feed(C.Reads[i].data(), INT(C.Reads[i].size()), Engine);
			EXPECT_EQ(UStdinProbeEngine::Lines(), C.After[i]) << C.Name << " read " << i;
		}
	}
}

// A line that never ends is dropped once it passes the limit, with a
// warning at its end; the next line runs.
TEST(StdinCommands, AnOverlongLineIsDropped)
{
	UStdinProbeEngine* Engine = ProbeEngine();
	FStdinCommands Reader;
	const std::string Chunk(100, 'x');
	for (int i = 0; i < 50; i++)
		Reader.Feed(Chunk.data(), INT(Chunk.size()), Engine);
	FStdinLog Log;
	Reader.Feed("\nSAY ok\n", 8, Engine);
	EXPECT_EQ(UStdinProbeEngine::Lines(), FLines{"SAY ok"});
	EXPECT_TRUE(Log.Holds("A console line longer than 4096 characters was dropped"));
}

// On a pipe: nothing waiting does not block, lines run, the end of the
// input runs nothing, and the descriptor is back to blocking afterwards.
TEST(StdinCommands, ReadsAPipeWithoutBlocking)
{
	UStdinProbeEngine* Engine = ProbeEngine();
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	{
		FStdinLog Log;
		FStdinCommands Reader;
		ASSERT_TRUE(Reader.Open(Pipe[0]));
		EXPECT_TRUE(Log.Holds("ServerReadsStdin: Setting stdin non-blocking."));
		EXPECT_TRUE(fcntl(Pipe[0], F_GETFL) & O_NONBLOCK);
		Reader.Poll(Engine);
		EXPECT_TRUE(UStdinProbeEngine::Lines().empty());
		EXPECT_TRUE(Reader.IsReading());
		ASSERT_EQ(write(Pipe[1], "NAMECOUNT\nGETMAX", 16), 16);
		Reader.Poll(Engine);
		EXPECT_EQ(UStdinProbeEngine::Lines(), FLines{"NAMECOUNT"});
		ASSERT_EQ(write(Pipe[1], "TICKRATE\n", 9), 9);
		close(Pipe[1]);
		Reader.Poll(Engine);
		Reader.Poll(Engine);
		EXPECT_EQ(UStdinProbeEngine::Lines(), (FLines{"NAMECOUNT", "GETMAXTICKRATE"}));
		EXPECT_TRUE(Reader.IsReading());
	}
	EXPECT_FALSE(fcntl(Pipe[0], F_GETFL) & O_NONBLOCK);
	close(Pipe[0]);
}

// A read error other than "nothing waiting" stops reading for the rest of
// the run, with its error number.
TEST(StdinCommands, AReadErrorStopsReading)
{
	UStdinProbeEngine* Engine = ProbeEngine();
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	FStdinLog Log;
	{
		// The write end cannot be read.
		FStdinCommands Reader;
		ASSERT_TRUE(Reader.Open(Pipe[1]));
		Reader.Poll(Engine);
		EXPECT_FALSE(Reader.IsReading());
		EXPECT_TRUE(Log.Holds("read(stdin) failed! errno=" + std::to_string(EBADF)));
		Reader.Poll(Engine);
	}
	EXPECT_TRUE(UStdinProbeEngine::Lines().empty());
	// A descriptor whose flags cannot be read is not read (no message).
	FStdinCommands Closed;
	EXPECT_FALSE(Closed.Open(-1));
	EXPECT_FALSE(Closed.IsReading());
	close(Pipe[0]);
	close(Pipe[1]);
}

// However a dedicated server ends (a fatal error that unwinds out of the
// main loop to the launcher's handler, a forced exit, a crash), its
// standard input is blocking again: the flag belongs to the open file,
// which the shell shares. The server runs in a child whose standard input
// is a pipe this process keeps.
TEST(StdinCommands, BlockingComesBackOnEveryWayOut)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	const struct
	{
		const char* Name;
		UStdinEndingEngine::EEnding Ending;
	} Cases[] = {{"fatal error", UStdinEndingEngine::END_FatalError},
	             {"forced exit", UStdinEndingEngine::END_ForcedExit},
	             {"crash", UStdinEndingEngine::END_Crash}};
	for (const auto& C : Cases)
	{
		int Pipe[2];
		ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
		UStdinEndingEngine* Engine =
		    ConstructObject<UStdinEndingEngine>(UStdinEndingEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->ServerReadsStdin = 1;
		UStdinEndingEngine::Ending() = C.Ending;
		fflush(nullptr);
		const pid_t Child = fork();
		ASSERT_GE(Child, 0);
		if (Child == 0)
		{
			dup2(Pipe[0], 0);
			GIsClient = 0;
			GIsRequestingExit = 0;
			if (C.Ending == UStdinEndingEngine::END_Crash)
				appInstallSignalHandlers();
			try
			{
				MainLoop(Engine);
			}
			catch (...)
			{
				// The launcher's handler reports the error, then the
				// process ends with status 1.
				exit(1);
			}
			_exit(7);
		}
		int Status = 0;
		ASSERT_EQ(waitpid(Child, &Status, 0), Child) << C.Name;
		ASSERT_TRUE(WIFEXITED(Status)) << C.Name;
		EXPECT_NE(WEXITSTATUS(Status), 7) << C.Name;
		EXPECT_FALSE(fcntl(Pipe[0], F_GETFL) & O_NONBLOCK) << C.Name;
		close(Pipe[0]);
		close(Pipe[1]);
	}
}
