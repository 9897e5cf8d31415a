// Platform start-up and exit, signal handling, the exit-time message box,
// the relaunch of the program, and password masking for log lines.
//
// Start-up runs in two steps: appPlatformPreInit before the ini files and
// the object system exist, appPlatformInit once the object system runs.
// At the end of the run appPlatformExit shows a pending message, opens a
// pending web address and starts a pending relaunch.
//
// Signals. The handlers do only what is safe inside a signal handler: they
// write their texts with write(2), set atomic flags and end the process
// with _exit. The first SIGHUP, SIGQUIT or SIGTERM, and a Ctrl-C while the
// main loop runs, only set a flag: the main loop calls appPollExitSignals(),
// which logs the request and sets GIsRequestingExit. A Ctrl-C before the
// main loop ends the process with status 42. A second exit signal, a second
// Ctrl-C or a crash signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT,
// SIGTRAP) runs on the thread's alternate stack, writes its texts and the
// guard back-trace to standard output and to the log file's descriptor, and
// ends the process with status 1. It does not run the exit path and does
// not write ini files: nothing of that can be done safely from a crashed
// state. SIGPIPE is ignored; there is no SIGCHLD handler (whoever starts a
// child reaps it by its id).
#pragma once

#include "CoreTypes.h"
#include "ZrFormat.h"
#include "ZrString.h"

/*-----------------------------------------------------------------------------
    Platform globals.
-----------------------------------------------------------------------------*/

// 9 once appPlatformPreInit has run; 3 once appPlatformInit has run.
extern INT GRunningOS;
extern INT GRunningCPU;
// The process id of the main process (set by appPlatformPreInit).
extern INT mainPID;

// Creates the system object GSys and applies its list of suppressed log
// names; filled in by the object system, called by appPlatformInit when set.
extern void (*GPlatformCreateSystemHook)();

/*-----------------------------------------------------------------------------
    Start-up and exit.
-----------------------------------------------------------------------------*/

// Keeps the process in the "C" locale and selects the 2-byte text mode
// (unixDetectUNICODE); sets GRunningOS and mainPID.
void appPlatformPreInit();
// Creates GSys (through GPlatformCreateSystemHook), seeds the engine's
// random stream with the time, logs the machine's facts (CmdLine's
// "CPUSPEED=" adds a second clock figure), installs the signal handlers
// and this thread's alternate signal stack, and raises the open-file limit.
void appPlatformInit(const TCHAR* CmdLine);
// Nothing to do.
void appPlatformPreExit();
// Shows the pending message, opens the pending web address and starts the
// pending relaunch. When the relaunch cannot be started the process ends
// with status 42.
void appPlatformExit();

/*-----------------------------------------------------------------------------
    Message box.

    This platform has no dialog: the message is logged ("appMsgf: %s"), kept
    until exit, where it is printed on the terminal and logged, and the main
    loop is asked to end. Returns 1. The type is ignored.
-----------------------------------------------------------------------------*/

UBOOL appMsgfArgs(INT Type, const TCHAR* Fmt, const FFormatArgs& Args);
template <typename... A> inline UBOOL appMsgf(INT Type, TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	return appMsgfArgs(Type, Fmt.Text(), Pack.View());
}
// The message waiting for exit, or NULL.
const TCHAR* appPendingAlert();
// Prints and logs the pending message (if any) and clears it.
void appShowAlertOnExit();

/*-----------------------------------------------------------------------------
    Relaunch.

    At exit the program starts itself again (the executable from
    /proc/self/exe, never through a shell) with the pending parameters,
    split into words: blanks separate words, double or single quotes group
    words and are removed, and a quote without a partner runs to the end.
-----------------------------------------------------------------------------*/

enum
{
	MAX_RELAUNCH_CHARS = 1023, // characters of a relaunch parameter text
	MAX_RELAUNCH_ARGS = 64,    // words, the program included
};

// Remembers a parameter text for the relaunch at exit and asks the main
// loop to end. Refused (false, nothing changes) when it is empty, longer
// than MAX_RELAUNCH_CHARS, has control characters or too many words.
UBOOL appSetRelaunchOnExit(const TCHAR* Parms);
// True for a start address usable for the relaunch: 1 to
// MAX_RELAUNCH_CHARS - 7 characters, none of them blank, control, quote
// or above 0xFF.
UBOOL appIsRelaunchAddress(const TCHAR* Address);
// Relaunches as a dedicated server at the address ("server <Address>").
UBOOL appRelaunchServerOnExit(const TCHAR* Address);
// The pending parameter text, or NULL.
const TCHAR* appPendingRelaunch();
// Forgets the pending relaunch.
void appCancelRelaunch();
// Splits a relaunch parameter text into words as described above. Words are
// written one after the other, each terminated, into Out (OutCount
// characters); returns the number of words, or -1 when they do not fit.
INT appSplitRelaunchWords(const TCHAR* Parms, TCHAR* Out, INT OutCount);

/*-----------------------------------------------------------------------------
    Password masking.
-----------------------------------------------------------------------------*/

// Copies In to Out with the value of every "?Password=" and
// "?AdminPassword=" option (keys compared without regard to case) replaced:
// "?PASSWORD=XXXXX" and "?ADMINPASSWORD=XXXXX". A value runs to the next
// '?', blank, quote or the end of the text. Everything else is unchanged.
void appMaskPasswords(const TCHAR* In, FString& Out);

/*-----------------------------------------------------------------------------
    Open-file limit.
-----------------------------------------------------------------------------*/

// The limits to ask for given the current ones (RLIM_INFINITY for
// unlimited): a soft limit below 1024 becomes 1024, a hard limit below 1024
// becomes unlimited. False when both are at least 1024 (nothing to change).
UBOOL appNewFileLimits(QWORD Soft, QWORD Hard, QWORD& NewSoft, QWORD& NewHard);
// Reads and, where needed, raises the process's open-file limit, logging
// under "Init".
void appRaiseFileLimit();

/*-----------------------------------------------------------------------------
    Signals.
-----------------------------------------------------------------------------*/

// Installs the handlers and this thread's alternate stack. Called by
// appPlatformInit; calling it again does no harm.
void appInstallSignalHandlers();
// Gives the calling thread an alternate signal stack, so that a crash from
// a stack overflow can still be reported. Every thread calls it once at its
// start (appPlatformInit does it for the main thread); the stack is freed
// when the thread ends.
void appInitThreadAltStack();
// Blocks the exit signals (SIGHUP, SIGINT, SIGQUIT, SIGTERM) in the calling
// thread, so that they reach the main thread. Worker threads call it at
// their start.
void appBlockExitSignals();
// The descriptor the crash report writes its log lines to (-1 for none).
// The log file registers its descriptor while it is open. Written in the
// log's text form: 2-byte when GUnicodeOS is set, else 8-bit.
void appSetCrashLogFd(int Fd);
int appGetCrashLogFd();
// Clears the registration only when it still is Fd.
void appClearCrashLogFd(int Fd);
// Keeps the status flags that descriptor Fd has now, to be put back on
// every way out of the process: appRestoreDescriptorFlags, exit() and the
// return from main (an exit handler), and the crash report before its
// _exit. One descriptor at a time (a later call replaces the earlier);
// false when Fd's flags cannot be read.
UBOOL appKeepDescriptorFlags(int Fd);
// Puts the kept flags back now and forgets them (nothing when none are
// kept). Async-signal-safe.
void appRestoreDescriptorFlags();
// Takes an exit request left by a signal handler: logs it and asks the
// main loop to end (appRequestExit(0)). The main loop calls it every frame.
// Returns GIsRequestingExit.
UBOOL appPollExitSignals();
