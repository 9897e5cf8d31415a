// Signal handlers, alternate signal stacks and the crash report.
//
// Everything a handler touches is async-signal-safe: lock-free atomics,
// write(2), getpid and _exit, and the guard stack's fixed storage, which the
// crash report reads without allocating. Requests that need the log or the
// allocator are left in a flag that the main loop takes through
// appPollExitSignals().
#include "ZrStartup.h"

#include "ZrChar.h"
#include "ZrError.h"
#include "ZrOutputDevice.h"
#include "ZrPlatform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

INT mainPID = 0;

namespace
{
static_assert(std::atomic<int>::is_always_lock_free, "signal flags must be lock-free");
static_assert(std::atomic<bool>::is_always_lock_free, "signal flags must be lock-free");

// Received signals: exit signals (SIGHUP, SIGQUIT, SIGTERM) and critical
// ones (the rest, a second Ctrl-C included).
std::atomic<int> SignalExit{0};
std::atomic<int> SignalCritical{0};
// Set once the crash report has begun.
std::atomic<bool> AlreadyAborting{false};
// Set by the first Ctrl-C.
std::atomic<bool> InterruptSeen{false};
// The signal whose exit request waits for appPollExitSignals (0: none).
std::atomic<int> PendingExitSignal{0};
// Where the crash report's log lines go.
std::atomic<int> CrashLogFd{-1};
// The descriptor whose status flags go back on the way out (-1: none), and
// those flags.
std::atomic<int> KeptFlagsFd{-1};
std::atomic<int> KeptFlags{0};

/*-----------------------------------------------------------------------------
    Output that is safe inside a handler.
-----------------------------------------------------------------------------*/

void WriteAll(int Fd, const char* Data, size_t Len)
{
	while (Len > 0)
	{
		const ssize_t Done = write(Fd, Data, Len);
		if (Done < 0 && errno == EINTR)
			continue;
		if (Done <= 0)
			return;
		Data += Done;
		Len -= size_t(Done);
	}
}

// Buffers 8-bit text and writes it to a descriptor, as 8-bit bytes or as
// 2-byte little-endian characters (the log file's form under GUnicodeOS).
class FSignalWriter
{
public:
	FSignalWriter(int InFd, bool bInWide) : Fd(InFd), bWide(bInWide) {}
	~FSignalWriter() { Flush(); }
	void Put(const char* S)
	{
		for (; S && *S; S++)
		{
			Add(*S);
			if (bWide)
				Add(0);
		}
	}
	void Flush()
	{
		WriteAll(Fd, Buf, Used);
		Used = 0;
	}

private:
	void Add(char C)
	{
		if (Used == sizeof(Buf))
			Flush();
		Buf[Used++] = C;
	}
	int Fd;
	bool bWide;
	size_t Used = 0;
	char Buf[512];
};

void WriteLine(int Fd, const char* Text)
{
	FSignalWriter Out(Fd, false);
	Out.Put(Text);
	Out.Put("\n");
}

// This thread's guard stack, innermost first, joined with " <- ".
void PutBackTrace(FSignalWriter& Out)
{
	INT N = ZrGuardBlock::GuardIndex;
	if (N > ZrGuardBlock::MaxTexts - 1)
		N = ZrGuardBlock::MaxTexts - 1;
	if (N <= 0)
	{
		Out.Put("(no backtrace available.)");
		return;
	}
	for (INT i = N; i >= 1; i--)
	{
		if (i != N)
			Out.Put(" <- ");
		Out.Put(ZrGuardBlock::GuardTexts[i]);
	}
}

/*-----------------------------------------------------------------------------
    Handlers.
-----------------------------------------------------------------------------*/

const char* SignalText(int Sig, bool& bExitKind)
{
	bExitKind = false;
	switch (Sig)
	{
	case SIGHUP:
		bExitKind = true;
		return "Signal: SIGHUP [hangup]";
	case SIGQUIT:
		bExitKind = true;
		return "Signal: SIGQUIT [quit]";
	case SIGTERM:
		bExitKind = true;
		return "Signal: SIGTERM [terminate]";
	case SIGINT:
		return "Signal: SIGINT [interrupt]";
	case SIGILL:
		return "Signal: SIGILL [illegal instruction]";
	case SIGTRAP:
		return "Signal: SIGTRAP [trap]";
	case SIGABRT:
		return "Signal: SIGIOT [iot trap]";
	case SIGFPE:
		return "Signal: SIGFPE [floating point exception]";
	case SIGBUS:
		return "Signal: SIGBUS [bus error]";
	case SIGSEGV:
		return "Signal: SIGSEGV [segmentation fault]";
	default:
		return "Signal: unknown";
	}
}

// Writes the crash report once (a crash while it is written only ends the
// process) and ends the process with status 1.
ZR_NORETURN void CrashReport(const char* Text)
{
	if (!AlreadyAborting.exchange(true))
	{
		{
			FSignalWriter Out(STDOUT_FILENO, false);
			Out.Put(Text);
			Out.Put("\nAborting.\n\n");
			Out.Put("\nCrash information will be saved to your logfile.\n");
			Out.Put("Zarnak Call Stack: ");
			PutBackTrace(Out);
			Out.Put("\n");
		}
		const int LogFd = CrashLogFd.load();
		if (LogFd >= 0)
		{
			FSignalWriter Log(LogFd, GUnicodeOS != 0);
			Log.Put("Log: ");
			Log.Put(Text);
			Log.Put("\nLog: Zarnak Call Stack: ");
			PutBackTrace(Log);
			Log.Put("\n");
		}
	}
	appRestoreDescriptorFlags();
	_exit(1);
}

void HandleSignal(int Sig)
{
	const int SavedErrno = errno;
	bool bExitKind;
	const char* Text = SignalText(Sig, bExitKind);
	const int Exits = bExitKind ? SignalExit.fetch_add(1) + 1 : SignalExit.load();
	const int Criticals = bExitKind ? SignalCritical.load() : SignalCritical.fetch_add(1) + 1;
	if (Criticals > 0 || Exits > 1)
		CrashReport(Text);
	// The first exit signal: the main loop ends normally.
	WriteLine(STDOUT_FILENO, Text);
	WriteLine(STDOUT_FILENO, "Requesting Exit.");
	PendingExitSignal.store(Sig);
	errno = SavedErrno;
}

void HandleInterrupt(int Sig)
{
	const int SavedErrno = errno;
	if (Sig != SIGINT)
		return;
	// A child that still shares the handler ignores the terminal's Ctrl-C.
	if (getpid() != mainPID)
		return;
	if (InterruptSeen.exchange(true))
		HandleSignal(SIGINT); // the second Ctrl-C aborts
	if (__atomic_load_n(&GIsRunning, __ATOMIC_RELAXED))
		PendingExitSignal.store(SIGINT);
	else
	{
		WriteLine(STDOUT_FILENO, "CTRL-C before main loop ... forcing exit.");
		_exit(42);
	}
	errno = SavedErrno;
}

/*-----------------------------------------------------------------------------
    Alternate stacks.
-----------------------------------------------------------------------------*/

// This thread's alternate stack, with an inaccessible page below it. Freed
// when the thread ends, unless something else has replaced it meanwhile.
struct FAltStack
{
	char* Mem = nullptr;
	size_t Size = 0;
	size_t Guard = 0;
	~FAltStack()
	{
		if (!Mem)
			return;
		stack_t Current;
		if (sigaltstack(nullptr, &Current) == 0 && Current.ss_sp == Mem + Guard)
		{
			stack_t Off = {};
			Off.ss_flags = SS_DISABLE;
			sigaltstack(&Off, nullptr);
			munmap(Mem, Size + Guard);
		}
		// Still in use elsewhere: left mapped rather than freed under it.
	}
};
thread_local FAltStack ThreadAltStack;

enum
{
	ALT_STACK_SIZE = 256 * 1024
};
} // namespace

void appInitThreadAltStack()
{
	guard(appInitThreadAltStack);
	if (ThreadAltStack.Mem)
		return;
	// A stack the thread already has (a sanitizer's runtime sets one up) is
	// kept when it is large enough for the handlers.
	stack_t Current;
	if (sigaltstack(nullptr, &Current) == 0 && !(Current.ss_flags & SS_DISABLE) && Current.ss_size >= 32 * 1024)
		return;
	const long PageSize = sysconf(_SC_PAGESIZE);
	const size_t Guard = PageSize > 0 ? size_t(PageSize) : 4096;
	const size_t Size = ALT_STACK_SIZE;
	void* Mem = mmap(nullptr, Size + Guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (Mem == MAP_FAILED)
		return;
	mprotect(Mem, Guard, PROT_NONE);
	stack_t Stack = {};
	Stack.ss_sp = static_cast<char*>(Mem) + Guard;
	Stack.ss_size = Size;
	Stack.ss_flags = 0;
	if (sigaltstack(&Stack, nullptr) != 0)
	{
		munmap(Mem, Size + Guard);
		return;
	}
	ThreadAltStack.Mem = static_cast<char*>(Mem);
	ThreadAltStack.Size = Size;
	ThreadAltStack.Guard = Guard;
	unguard;
}

void appBlockExitSignals()
{
	guard(appBlockExitSignals);
	sigset_t Set;
	sigemptyset(&Set);
	sigaddset(&Set, SIGHUP);
	sigaddset(&Set, SIGINT);
	sigaddset(&Set, SIGQUIT);
	sigaddset(&Set, SIGTERM);
	pthread_sigmask(SIG_BLOCK, &Set, nullptr);
	unguard;
}

void appInstallSignalHandlers()
{
	guard(appInstallSignalHandlers);
	if (!mainPID)
		mainPID = INT(getpid());
	appInitThreadAltStack();

	// While one handler runs the exit signals wait: a report that has begun
	// is not cut short by a further Ctrl-C or SIGTERM.
	sigset_t Mask;
	sigemptyset(&Mask);
	sigaddset(&Mask, SIGHUP);
	sigaddset(&Mask, SIGINT);
	sigaddset(&Mask, SIGQUIT);
	sigaddset(&Mask, SIGTERM);

	auto Install = [&](int Sig, void (*Handler)(int), int ExtraFlags)
	{
		struct sigaction Action = {};
		Action.sa_handler = Handler;
		Action.sa_mask = Mask;
		Action.sa_flags = SA_ONSTACK | SA_RESTART | ExtraFlags;
		sigaction(Sig, &Action, nullptr);
	};
	// SIGSEGV and SIGILL go back to the default action after one delivery.
	Install(SIGSEGV, HandleSignal, SA_RESETHAND);
	Install(SIGILL, HandleSignal, SA_RESETHAND);
	for (int Sig : {SIGHUP, SIGQUIT, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGTERM})
		Install(Sig, HandleSignal, 0);
	Install(SIGINT, HandleInterrupt, 0);

	struct sigaction Ignore = {};
	Ignore.sa_handler = SIG_IGN;
	sigemptyset(&Ignore.sa_mask);
	sigaction(SIGPIPE, &Ignore, nullptr);
	unguard;
}

void appSetCrashLogFd(int Fd)
{
	CrashLogFd.store(Fd >= 0 ? Fd : -1);
}

int appGetCrashLogFd()
{
	return CrashLogFd.load();
}

UBOOL appKeepDescriptorFlags(int Fd)
{
	const int Flags = Fd >= 0 ? fcntl(Fd, F_GETFL, 0) : -1;
	if (Flags == -1)
		return 0;
	static const bool bRegistered = std::atexit([] { appRestoreDescriptorFlags(); }) == 0;
	(void)bRegistered;
	KeptFlagsFd.store(-1);
	KeptFlags.store(Flags);
	KeptFlagsFd.store(Fd);
	return 1;
}

void appRestoreDescriptorFlags()
{
	const int Fd = KeptFlagsFd.exchange(-1);
	if (Fd >= 0)
		fcntl(Fd, F_SETFL, KeptFlags.load());
}

void appClearCrashLogFd(int Fd)
{
	int Expected = Fd;
	CrashLogFd.compare_exchange_strong(Expected, -1);
}

UBOOL appPollExitSignals()
{
	guard(appPollExitSignals);
	const int Sig = PendingExitSignal.exchange(0);
	if (Sig == SIGINT)
		GLog->Log(TEXT("CTRL-C has been pressed.\n"));
	if (Sig)
		appRequestExit(0);
	return GIsRequestingExit;
	unguard;
}
