// Platform start-up and exit on Linux: the two start-up steps, the message
// kept for exit, the relaunch of the program, the open-file limit and the
// masking of passwords in logged command lines. The signal handlers are in
// ZrSignals.cpp.
#include "ZrStartup.h"

#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrError.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrPlatform.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

// Brings the process up, keeps what has to wait until it ends, and carries that out on the way
// out. An alert text or a relaunch command line goes into one of two heap-allocated slots, and
// storing it also requests an exit. appPlatformExit then shows the alert, launches a pending URL
// and starts the program again, in that order. Relaunch text is split by the same function when it
// is stored and when it is used, so both steps count the same words. The slot keeps the real
// passwords, while the log gets a masked copy.
extern char** environ;

INT GRunningOS = 0;
INT GRunningCPU = 0;
void (*GPlatformCreateSystemHook)() = nullptr;

namespace
{
// Pending exit actions, allocated from GMalloc; NULL when nothing waits.
TCHAR* GAlertOnExit = nullptr;
TCHAR* GSpawnOnExit = nullptr;

TCHAR* CopyText(const TCHAR* Text)
{
	const INT Len = appStrlen(Text);
	TCHAR* Copy = static_cast<TCHAR*>(appMalloc(SIZE_T(Len + 1) * sizeof(TCHAR), TEXT("new")));
	appMemcpy(Copy, Text, SIZE_T(Len + 1) * sizeof(TCHAR));
	return Copy;
}

// Takes ownership of NewText and frees what the slot held. The slot is changed before the free, so
// it never points at released memory; passing null just empties it.
void Replace(TCHAR*& Slot, TCHAR* NewText)
{
	TCHAR* Old = Slot;
	Slot = NewText;
	if (Old)
		appFree(Old);
}
} // namespace

/*-----------------------------------------------------------------------------
    Start-up and exit.
-----------------------------------------------------------------------------*/

void appPlatformPreInit()
{
	unixDetectUNICODE();
	GRunningOS = 9;
	mainPID = INT(getpid());
}

void appPlatformInit(const TCHAR* CmdLine)
{
	guard(appPlatformInit);
	if (GPlatformCreateSystemHook)
		GPlatformCreateSystemHook();

	appRandInit(DWORD(time(nullptr)));

	// Machine facts; CPUSPEED= only adds a second clock figure, the time
	// base (CLOCK_MONOTONIC) needs no measuring.
	DOUBLE SpeedOverride = 0.0;
	FLOAT Speed = 0.f;
	// Zero, negative, infinite and NaN speeds are dropped, which leaves SpeedOverride at 0.0 as if
	// the option were absent.
	if (CmdLine && Parse(CmdLine, TEXT("CPUSPEED="), Speed) && std::isfinite(Speed) && Speed > 0.f)
		SpeedOverride = Speed;
	appDetectPlatformFacts(SpeedOverride);
	GRunningCPU = 3;
	GLog->Logf(NAME_Init, TEXT("Time base: CLOCK_MONOTONIC, %f ns per cycle"), GSecondsPerCycle * 1e9);

	appInstallSignalHandlers();
	appRaiseFileLimit();
	unguard;
}

void appPlatformPreExit() {}

namespace
{
// Starts the program itself with the pending parameters. Ends the process
// with status 42 when it cannot be started.
void RelaunchNow()
{
	guard(RelaunchNow);
	// Ownership moves from the slot to this function, which frees the text once the masked copy
	// and the split words exist.
	TCHAR* Parms = GSpawnOnExit;
	GSpawnOnExit = nullptr;

	FString Masked;
	appMaskPasswords(Parms, Masked);

	ANSICHAR Exe[1024];
	// readlink writes no terminator, so one byte is held back for the zero added at Exe[ExeLen]
	// below.
	const ssize_t ExeLen = readlink("/proc/self/exe", Exe, sizeof(Exe) - 1);
	TCHAR Words[MAX_RELAUNCH_CHARS + 1];
	const INT NumWords = appSplitRelaunchWords(Parms, Words, ARRAY_COUNT(Words));
	appFree(Parms);

	// Reported when no spawn is attempted: ENOENT without a program path, EINVAL when the words do
	// not fit. Otherwise the posix calls overwrite it, as they return their error code instead of
	// setting errno.
	int Error = ExeLen > 0 ? EINVAL : ENOENT;
	if (ExeLen > 0 && NumWords >= 0 && NumWords < MAX_RELAUNCH_ARGS)
	{
		Exe[ExeLen] = 0;
		GLog->Logf(TEXT("Relaunching: %s %s"), appFromAnsi(Exe), *Masked);

		// 8-bit copies of the words, back to back.
		ANSICHAR Narrow[MAX_RELAUNCH_CHARS + 1];
		// Room for the program path, up to MAX_RELAUNCH_ARGS - 1 words and the closing null that
		// posix_spawn needs.
		ANSICHAR* Argv[MAX_RELAUNCH_ARGS + 1];
		INT Argc = 0;
		INT Used = 0;
		Argv[Argc++] = Exe;
		const TCHAR* W = Words;
		for (INT i = 0; i < NumWords; i++)
		{
			const INT Len = appStrlen(W);
			Argv[Argc++] = Narrow + Used;
			// Each word takes its length plus a terminator, in Narrow as in Words, so Used follows
			// W: after "server" and "host" both have advanced 7 + 5 = 12 characters.
			appToAnsi(W, Narrow + Used, Len + 1);
			Used += Len + 1;
			W += Len + 1;
		}
		Argv[Argc] = nullptr;

		posix_spawnattr_t Attr;
		Error = posix_spawnattr_init(&Attr);
		if (Error == 0)
		{
			sigset_t All, None;
			sigfillset(&All);
			sigemptyset(&None);
			// Ignored and blocked signals are inherited by a new program, so all are put back to
			// their default action and unblocked. The flags below are needed for either setting to
			// take effect.
			posix_spawnattr_setsigdefault(&Attr, &All);
			posix_spawnattr_setsigmask(&Attr, &None);
			posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
			pid_t Pid = 0;
			Error = posix_spawn(&Pid, Exe, nullptr, &Attr, Argv, environ);
			posix_spawnattr_destroy(&Attr);
			if (Error == 0)
				return; // the rest of the exit path runs; the new process is on its own
		}
	}

	fprintf(stderr, "execv() failed.\nerrno (%d) [%s].\n Command line:\n  ", Error, strerror(Error));
	fprintf(stderr, "%s %s", ExeLen > 0 ? Exe : "", appToAnsi(*Masked));
	fprintf(stderr, "\n\n");
	fflush(stderr);
	GLog->Flush();
	_exit(42);
	unguard;
}
} // namespace

void appPlatformExit()
{
	guard(appPlatformExit);
	appShowAlertOnExit();
	{
		guard(LaunchURLOnExit);
		appLaunchPendingURL();
		unguard;
	}
	// Comes last because a failed relaunch ends the process at once with _exit, and nothing after
	// it would run.
	if (GSpawnOnExit)
		RelaunchNow();
	unguard;
}

/*-----------------------------------------------------------------------------
    Message box.
-----------------------------------------------------------------------------*/

UBOOL appMsgfArgs(INT /*Type*/, const TCHAR* Fmt, const FFormatArgs& Args)
{
	guard(appMsgf);
	TCHAR Text[4096] = {};
	wvsnprintf(Text, ARRAY_COUNT(Text), Fmt ? Fmt : TEXT(""), Args);
	GLog->Logf(TEXT("appMsgf: %s"), Text);
	Replace(GAlertOnExit, CopyText(Text));
	appRequestExit(0);
	return 1;
	unguard;
}

// The text still belongs to the slot; the pointer is good until the alert is replaced or shown.
// Null means none is pending.
const TCHAR* appPendingAlert()
{
	return GAlertOnExit;
}

void appShowAlertOnExit()
{
	guard(ShowAlertDialogOnExit);
	if (!GAlertOnExit)
		return;
	GLog->Logf(TEXT("MacOS Alert Box: %s"), GAlertOnExit);
	fprintf(stdout, "\n\nMacOS Alert Box: %s\n\n\n", appToAnsi(GAlertOnExit));
	fflush(stdout);
	Replace(GAlertOnExit, nullptr);
	unguard;
}

/*-----------------------------------------------------------------------------
    Relaunch.
-----------------------------------------------------------------------------*/

INT appSplitRelaunchWords(const TCHAR* Parms, TCHAR* Out, INT OutCount)
{
	return appSplitWords(Parms, Out, OutCount, TEXT(" "), TEXT("\"'"));
}

// Stores a copy of Parms and requests the exit. A refusal returns 0, requests no exit and leaves
// an earlier pending relaunch in place.
UBOOL appSetRelaunchOnExit(const TCHAR* Parms)
{
	guard(appSetRelaunchOnExit);
	if (!Parms || !*Parms)
		return 0;
	const INT Len = appStrlen(Parms);
	if (Len > MAX_RELAUNCH_CHARS)
		return 0;
	for (const TCHAR* P = Parms; *P; P++)
		if (*P < 0x20 || *P == 0x7F)
			return 0;
	TCHAR Words[MAX_RELAUNCH_CHARS + 1];
	const INT NumWords = appSplitRelaunchWords(Parms, Words, ARRAY_COUNT(Words));
	// At least one word is required, and the upper bound matches the one RelaunchNow tests before
	// it fills its argument array.
	if (NumWords < 1 || NumWords >= MAX_RELAUNCH_ARGS)
		return 0;
	FString Masked;
	appMaskPasswords(Parms, Masked);
	GLog->Logf(TEXT("Relaunch on exit: %s"), *Masked);
	Replace(GSpawnOnExit, CopyText(Parms));
	appRequestExit(0);
	return 1;
	unguard;
}

UBOOL appIsRelaunchAddress(const TCHAR* Address)
{
	if (!Address || !*Address)
		return 0;
	INT Len = 0;
	for (const TCHAR* P = Address; *P; P++, Len++)
		if (*P <= 0x20 || *P == 0x7F || *P > 0xFF || *P == '"' || *P == '\'')
			return 0;
	// The 7 is the length of "server ", which is put in front, so the whole line stays within
	// MAX_RELAUNCH_CHARS.
	return Len <= MAX_RELAUNCH_CHARS - 7;
}

UBOOL appRelaunchServerOnExit(const TCHAR* Address)
{
	guard(appRelaunchServerOnExit);
	if (!appIsRelaunchAddress(Address))
	{
		FString Masked;
		appMaskPasswords(Address, Masked);
		GLog->Logf(TEXT("Relaunch refused: %s"), *Masked);
		return 0;
	}
	FString Parms(TEXT("server "));
	Parms += Address;
	return appSetRelaunchOnExit(*Parms);
	unguard;
}

// Returns the stored text unmasked, passwords included, and still owned by the slot.
const TCHAR* appPendingRelaunch()
{
	return GSpawnOnExit;
}

// Drops the stored command line but does not withdraw the exit request made along with it.
void appCancelRelaunch()
{
	guard(appCancelRelaunch);
	Replace(GSpawnOnExit, nullptr);
	unguard;
}

/*-----------------------------------------------------------------------------
    Password masking.
-----------------------------------------------------------------------------*/

void appMaskPasswords(const TCHAR* In, FString& Out)
{
	guard(appMaskPasswords);
	static const struct
	{
		const TCHAR* Key; // after the '?', with the '='
		INT KeyLen;
		const TCHAR* Mask;
	} Keys[] = {
	    // The longer key first: "?AdminPassword=" is not a "?Password=".
	    {TEXT("AdminPassword="), 14, TEXT("?ADMINPASSWORD=XXXXX")},
	    {TEXT("Password="), 9, TEXT("?PASSWORD=XXXXX")},
	};
	FString Result;
	if (!In)
	{
		Out = Result;
		return;
	}
	const TCHAR* Run = In; // start of the text not yet copied
	const TCHAR* P = In;
	while (*P)
	{
		if (*P == '?')
		{
			const TCHAR* Mask = nullptr;
			INT KeyLen = 0;
			for (const auto& K : Keys)
				if (appStrnicmp(P + 1, K.Key, K.KeyLen) == 0)
				{
					Mask = K.Mask;
					KeyLen = K.KeyLen;
					break;
				}
			if (Mask)
			{
				if (P > Run)
					Result += FString(INT(P - Run), Run);
				Result += Mask;
				// Steps over the '?' and the key, then over the value up to a delimiter.
				// "host?Password=abc?Name=x" becomes "host?PASSWORD=XXXXX?Name=x": P moves 10
				// characters to "abc" and stops at the next '?', which the loop then tests as a
				// possible key itself.
				P += 1 + KeyLen;
				while (*P && *P != '?' && *P != ' ' && *P != '\t' && *P != '"' && *P != '\'')
					P++;
				Run = P;
				continue;
			}
		}
		P++;
	}
	if (P > Run)
		Result += FString(INT(P - Run), Run);
	// Assigned after the last read of In, so In may point into Out's own text.
	Out = Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    Open-file limit.
-----------------------------------------------------------------------------*/

UBOOL appNewFileLimits(QWORD Soft, QWORD Hard, QWORD& NewSoft, QWORD& NewHard)
{
	// Both outputs are set even when 0 is returned for no change. Soft 256 with hard 4096 gives
	// 1024 and 4096; 512 for both gives 1024 and no hard limit.
	NewSoft = Soft;
	NewHard = Hard;
	if (Soft >= 1024 && Hard >= 1024)
		return 0;
	if (Soft < 1024)
		NewSoft = 1024;
	if (Hard < 1024)
		NewHard = QWORD(RLIM_INFINITY);
	return 1;
}

void appRaiseFileLimit()
{
	guard(appRaiseFileLimit);
	// The log lines show the low 32 bits of the limits.
	auto Low = [](QWORD V) { return INT(DWORD(V)); };
	rlimit Limit;
	// If the limits cannot be read, these values count as sufficient and the function returns
	// without changing anything.
	QWORD Soft = 1024, Hard = QWORD(RLIM_INFINITY);
	if (getrlimit(RLIMIT_NOFILE, &Limit) == 0)
	{
		Soft = Limit.rlim_cur;
		Hard = Limit.rlim_max;
		GLog->Logf(NAME_Init, TEXT("File handle limit is soft=(%d), hard=(%d)."), Low(Soft), Low(Hard));
	}
	QWORD NewSoft, NewHard;
	if (!appNewFileLimits(Soft, Hard, NewSoft, NewHard))
		return;
	Limit.rlim_cur = rlim_t(NewSoft);
	Limit.rlim_max = rlim_t(NewHard);
	if (setrlimit(RLIMIT_NOFILE, &Limit) != 0)
	{
		GLog->Logf(NAME_Init, TEXT("failed to set open file limit to %d, %d."), Low(NewSoft), Low(NewHard));
		// Raising a hard limit needs privilege, so the second try keeps the soft value and asks
		// for a hard limit of 1024.
		NewHard = 1024;
		Limit.rlim_max = rlim_t(NewHard);
		if (setrlimit(RLIMIT_NOFILE, &Limit) != 0)
		{
			GLog->Logf(NAME_Init, TEXT("failed to set open file limit to %d, %d."), Low(NewSoft), Low(NewHard));
			return;
		}
	}
	// Read back so that the log shows what the system now reports; an unlimited value appears as
	// -1.
	if (getrlimit(RLIMIT_NOFILE, &Limit) == 0)
		GLog->Logf(NAME_Init, TEXT("Changed file handle limit to soft=(%d), hard=(%d)."), Low(Limit.rlim_cur),
		           Low(Limit.rlim_max));
	unguard;
}
