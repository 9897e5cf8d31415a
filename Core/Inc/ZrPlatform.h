// Platform services on Linux: the time base, sleeping, random numbers,
// child processes, the clipboard, names of the machine and the user, the
// base and per-user directories, path case resolution, built-in modules,
// web addresses and the machine's facts.
#pragma once

#include "CoreTypes.h"
#include "ZrString.h"

#include <time.h>

/*-----------------------------------------------------------------------------
    Time base.

    The time base is CLOCK_MONOTONIC in nanoseconds; GSecondsPerCycle is
    1e-9 and is never rescaled (a CPUSPEED= override only changes what the
    log and GMachineCPU report). The low 32 bits of the time base are the
    "cycles" of the statistics counters: they wrap every 4.29 seconds and are
    for differences and display only.
-----------------------------------------------------------------------------*/

extern DOUBLE GSecondsPerCycle;

inline QWORD appTimeBase()
{
	timespec Now;
	clock_gettime(CLOCK_MONOTONIC, &Now);
	return QWORD(Now.tv_sec) * 1000000000ull + QWORD(Now.tv_nsec);
}
inline DWORD appCycles()
{
	return DWORD(appTimeBase());
}
// The cycles a measurement from Start to End counts: the span less the
// CYCLES_CLOCK_COST its own two clock readings are credited with, never
// below 0 (a span shorter than that cost would wrap to over four seconds).
enum : DWORD
{
	CYCLES_CLOCK_COST = 12,
};
inline DWORD appCyclesSpan(DWORD Start, DWORD End)
{
	const DWORD Span = End - Start;
	return Span > CYCLES_CLOCK_COST ? Span - CYCLES_CLOCK_COST : 0;
}
// The same from Start to now.
inline DWORD appCyclesSince(DWORD Start)
{
	return appCyclesSpan(Start, appCycles());
}
// The script timing's clock (GScriptCycles and the script function
// counters), in the time base's unit: where the kernel keeps its own clock
// on the processor's time-stamp counter, that counter scaled by
// GTimeBasePerStamp (measured once at start-up), a reading costing a
// fraction of a clock call; elsewhere the time base itself.
extern DOUBLE GTimeBasePerStamp;
inline DWORD appScriptCycles()
{
#if defined(__x86_64__)
	if (GTimeBasePerStamp > 0.0)
		return DWORD(QWORD(DOUBLE(__builtin_ia32_rdtsc()) * GTimeBasePerStamp));
#endif
	return appCycles();
}
inline DWORD appScriptCyclesSince(DWORD Start)
{
	return appCyclesSpan(Start, appScriptCycles());
}
// Seconds on the engine's clock: starts near 2^24 so that the fraction of
// a second keeps the same precision throughout a run.
inline DOUBLE appSeconds()
{
	return DOUBLE(appTimeBase()) * GSecondsPerCycle + 16777216.0;
}
// Wall-clock seconds accumulated between calls; the first call gives 0.
DOUBLE appSecondsSlow();

// Sleeps for the given seconds; zero, negative or non-finite values only
// yield, values above a day are cut to a day.
void appSleep(FLOAT Seconds);

/*-----------------------------------------------------------------------------
    Dates.
-----------------------------------------------------------------------------*/

// Local time as "Wed Jun 30 21:49:08 1993" (C locale), in a rotating buffer.
const TCHAR* appTimestamp();
// Local time: year, month 1-12, day of week 0-6 from Sunday, day 1-31,
// hour, minute, second, millisecond.
void appSystemTime(INT& Year, INT& Month, INT& DayOfWeek, INT& Day, INT& Hour, INT& Min, INT& Sec, INT& MSec);
// The local offset from UTC in hours, with its fraction (5.5 for India).
DOUBLE appGetGMTOffset();
// The offset as text: "+%1.1f" when positive, "%1.1f" otherwise.
FString appGetGMTRef();
// A file's last modification in seconds since 1970, 0 when it is missing.
SQWORD appGetTime(const TCHAR* Filename);
// Whole days since a file's last modification, 0 when it cannot be examined.
INT GetFileAgeDays(const TCHAR* Filename);

/*-----------------------------------------------------------------------------
    Random numbers.

    appRand is the engine's one general stream (what other modules know as
    `rand`): 0 to 2^31 - 1, the same sequence for the same seed on every
    machine. appSRand is a separate stream with its own formula.
-----------------------------------------------------------------------------*/

enum
{
	ZR_RAND_MAX = 0x7fffffff
};
void appRandInit(DWORD Seed);
INT appRand();
// appRand() / ZR_RAND_MAX: 0 to 1 inclusive.
FLOAT appFrand();

void appSRandInit(INT Seed);
// The next value of the separate stream: [0, 1) in steps of 2^-23.
FLOAT appSRand();

// The quick generator: one 32-bit seed, advanced by
// seed * 196314165 + 907633515 (mod 2^32) before each draw. Tests seed it
// by assigning qRandSeed.
extern DWORD qRandSeed;
// (seed >> 16) / 65535: 0 to 1 inclusive.
FLOAT appQRandFraction();
// (seed >> 17) mod Count, unsigned; 0 when Count is 0.
DWORD appQRandIndex(DWORD Count);

/*-----------------------------------------------------------------------------
    Program end.
-----------------------------------------------------------------------------*/

// Set when the main loop is asked to end.
extern UBOOL GIsRequestingExit;
// With Force the process ends at once with status 1; otherwise the main
// loop ends at its next check.
void appRequestExit(UBOOL Force);

/*-----------------------------------------------------------------------------
    Debugger.
-----------------------------------------------------------------------------*/

// True while a debugger traces the process (the TracerPid of
// /proc/self/status is not 0).
UBOOL appIsDebuggerPresent();
// Stops in the debugger with SIGTRAP; does nothing when no debugger is
// attached (the trap would end the program as a crash).
void appDebugBreak();
// The TracerPid field of a /proc/<pid>/status text; 0 when it is missing.
INT appTracerPidFromStatus(const ANSICHAR* Status);

/*-----------------------------------------------------------------------------
    Child processes.

    No shell is involved: the program is started with an argument vector
    made from the parameters (split at blanks, double quotes group words and
    are removed), default signal dispositions and an empty signal mask. The
    handle is the child's process id; the caller reaps it through
    appGetProcReturnCode. A child that cannot be started gives NULL.
-----------------------------------------------------------------------------*/

void* appCreateProc(const TCHAR* Command, const TCHAR* Parms);
// 1 and the child's exit code once it has ended (128 + the signal number
// when a signal ended it); 0 while it runs and after it has been reported.
UBOOL appGetProcReturnCode(void* ProcHandle, INT* ReturnCode);
// Blocks until the child ends; same results as appGetProcReturnCode.
UBOOL appWaitForProc(void* ProcHandle, INT* ReturnCode);
// Splits a parameter text the way appCreateProc does. Words are written
// one after the other, each terminated, into Out (OutCount characters);
// returns the number of words, or -1 when they do not fit.
INT appSplitProcParms(const TCHAR* Parms, TCHAR* Out, INT OutCount);
// Splits Parms into words at any of Blanks; a stretch between two equal
// characters of Quotes is part of a word. Words are written one after the
// other, each terminated; returns the word count, or -1 when Out is too small.
INT appSplitWords(const TCHAR* Parms, TCHAR* Out, INT OutCount, const TCHAR* Blanks, const TCHAR* Quotes);

/*-----------------------------------------------------------------------------
    Clipboard: kept in the process; the system clipboard is not used.
-----------------------------------------------------------------------------*/

void appClipboardCopy(const TCHAR* Str);
FString appClipboardPaste();
// The clipboard text itself (never null), valid until the next copy.
const TCHAR* appClipboardText();

/*-----------------------------------------------------------------------------
    Names and paths.
-----------------------------------------------------------------------------*/

// The working directory with a trailing "/"; computed on the first call.
const TCHAR* appBaseDir();
// The host name; computed on the first call.
const TCHAR* appComputerName();
// The login name (the user database when there is no terminal); computed
// on the first call.
const TCHAR* appUserName();
// The local IPv4 address in network byte order, looked up once under
// gethostbyname_mutex; 0 when it cannot be found.
DWORD appGetLocalIP();

// Makes the executable's folder (from /proc/self/exe, else from Argv0) the
// working directory; leaves it unchanged when that fails.
void appArgv0(const ANSICHAR* Argv0);
// The executable's folder with a trailing '/', 8-bit; false when unknown.
UBOOL appExecutableDir(ANSICHAR* Out, INT OutCount, const ANSICHAR* Argv0);

// The per-user directory: ${XDG_DATA_HOME:-$HOME/.local/share}/zarnak-korrin/System/
// (a relative XDG_DATA_HOME or HOME is ignored; without HOME the user
// database gives the home directory). Missing directories along the way
// are created with mode 0700. The text ends with "/" only when the
// directory exists. With bNoHomeDir it is appBaseDir(). Writes at most
// OutCount - 1 characters; an empty result means no per-user directory.
void appCalcUserDir(TCHAR* Out, INT OutCount, UBOOL bNoHomeDir);
// The folder the per-user directory goes under: an absolute XDG_DATA_HOME,
// else the home folder plus "/.local/share"; without trailing slashes.
// Creates nothing. False when there is no home folder.
UBOOL appUserDataHome(ANSICHAR* Out, INT OutCount);

// Resolves a path written with '\\' or in the wrong case against the disk:
// backslashes become '/', each component is replaced by a directory entry
// matching it without regard to case. Returns a static buffer (1024 bytes,
// overwritten by every call) corrected as far as possible.
ANSICHAR* appUnixPath(const ANSICHAR* Path);
// Replaces the last component of Path (in place) by the directory entry
// that matches it without regard to case; the lowest such name by byte
// order wins. Fails for components containing '*'.
UBOOL find_alternate_filecase(ANSICHAR* Path);

/*-----------------------------------------------------------------------------
    Built-in modules.

    Nothing is loaded by name: a module's code is linked into the program
    and registered here with a function that finds its exports.
-----------------------------------------------------------------------------*/

typedef void* (*FStaticModuleLookup)(const ANSICHAR* Symbol);
// Registers a module by its base name without extension (for example
// "OpenGLDrv"); a second registration of a name replaces the first.
void appRegisterStaticModule(const TCHAR* Name, FStaticModuleLookup Lookup);
// The handle of the registered module named by the file name's base name
// (cut at its first '.'); NULL when there is none.
void* appGetDllHandle(const TCHAR* Filename);
void appFreeDllHandle(void* DllHandle);
void* appGetDllExport(void* DllHandle, const TCHAR* ProcName);

/*-----------------------------------------------------------------------------
    Web addresses.
-----------------------------------------------------------------------------*/

// The product's own web site, and the page opened in its place.
extern const TCHAR* GProductWebSite;
extern const TCHAR* GProductStorePage;

// True for an http or https address without blanks or control characters.
UBOOL appIsWebAddress(const TCHAR* URL);
// Remembers an http or https address to open as the program ends and asks
// the main loop to end. Anything else is refused: Error receives a message
// and nothing happens.
void appLaunchURL(const TCHAR* URL, const TCHAR* Parms, FString& Error);
// The pending address, or NULL.
const TCHAR* appPendingLaunchURL();
// Opens the pending address with xdg-open (the address as one argument)
// and clears it; returns the child's handle, NULL when nothing was started.
void* appLaunchPendingURL();

/*-----------------------------------------------------------------------------
    Machine facts.
-----------------------------------------------------------------------------*/

extern TCHAR GMachineOS[256];
extern TCHAR GMachineCPU[256];
extern UBOOL GIsAltivec;
extern QWORD GPhysicalMemory;
extern DOUBLE GCPUSpeedMHz;

// Fills the facts from uname, /proc/cpuinfo and sysconf and logs them under
// "Init". CpuSpeedOverrideMHz (from CPUSPEED=, 0 for none) only adds a
// second speed to GMachineCPU and a log line.
void appDetectPlatformFacts(DOUBLE CpuSpeedOverrideMHz);
// Reads the processor's name and clock (MHz) from a cpuinfo text; the name
// is "Unknown CPU" and the clock 0 when they are missing.
void appParseCpuInfo(const ANSICHAR* Text, ANSICHAR* Name, INT NameCount, DOUBLE& MHz);
// The file appDetectPlatformFacts reads the processor's facts from
// ("/proc/cpuinfo"; NULL or empty restores it).
void appSetCpuInfoPath(const ANSICHAR* Path);
