// The fatal-error road: assertions, fatal reports, the error history, the
// launcher's handler, load errors and the guard back-trace.
#include "ZrError.h"
#include "ZrChar.h"
#include "ZrLogHook.h"

#include <cstdio>
#include <cstdlib>

// Turns an assertion or fatal report into one recorded history, then unwinds or ends the process.
// With FOutputDeviceAnsiError in place, a first report is logged, stored in GErrorHist and
// followed by the shutdown hook. When GIsGuarded is set, FFatalError is then thrown,
// appUnwindfArgs can append to the same history, and appHandleFatal has the device print it.
// Without a guard, the history is printed at once and the process exits. Load errors go another
// way: a thrown FLoadError leaves the critical flag alone.
TCHAR GErrorHist[ERROR_HIST_SIZE] = TEXT("General protection fault!\r\n\r\nHistory: ");
UBOOL GIsCriticalError = 0;
UBOOL GIsGuarded = 0;
UBOOL GIsRunning = 0;

namespace
{
const TCHAR* DefaultHistoryHeading()
{
	return TEXT("History");
}

void DefaultRequestExit(INT Code)
{
	GLog->Logf(TEXT("appRequestExit(%i)"), Code);
	GLog->Flush();
	// exit runs the registered exit handlers, so the log and the C streams are flushed before any
	// of them can go wrong.
	fflush(nullptr);
	exit(Code);
}

// A fatal line always reaches the log: past every filter, and to standard
// error while the stand-by log is in place.
void LogCritical(const TCHAR* Text)
{
	// Whatever the log throws is swallowed here; otherwise a broken log would stop the history
	// from being stored and printed.
	try
	{
		if (GLog == appLogStandby() || !GLog)
			appEarlyLogToStderr(TEXT("Critical"), Text);
		else
			GLog->Serialize(Text, NAME_Critical);
	}
	catch (...)
	{
	}
}

// An unguarded error runs the hook twice, once from Serialize and once from HandleError, so a hook
// must stand a second call. A fatal error raised inside it while guarded arrives as FFatalError
// and ends in the catch.
void CallShutdownAfterError()
{
	try
	{
		if (GShutdownAfterErrorHook)
			GShutdownAfterErrorHook();
	}
	catch (...)
	{
	}
}

// After a device that was expected not to return has returned.
ZR_NORETURN void FatalFallback()
{
	if (GIsGuarded)
		throw FFatalError{};
	fputs("\n\nExiting due to error\n", stdout);
	// _Exit runs no exit handlers or static destructors and need not flush streams, hence the
	// flush by hand.
	fflush(nullptr);
	_Exit(1);
}
} // namespace

void (*GShutdownAfterErrorHook)() = nullptr;
const TCHAR* (*GErrorHistoryHeading)() = DefaultHistoryHeading;
void (*GFatalRequestExit)(INT Code) = DefaultRequestExit;

FLoadError::FLoadError(const TCHAR* InText)
{
	appStrncpy(Text, InText ? InText : TEXT(""), ARRAY_COUNT(Text));
}

/*-----------------------------------------------------------------------------
    The fatal-error device.
-----------------------------------------------------------------------------*/

namespace
{
// Set while HandleError runs, and once it has printed the history.
UBOOL GHandlingError = 0;
UBOOL GHistoryPrinted = 0;
} // namespace

void FOutputDeviceAnsiError::Serialize(const TCHAR* Msg, EName Event)
{
	if (!Msg)
		Msg = TEXT("");
	if (GIsCriticalError)
	{
		// A report inside a report: logged only; the history keeps the first.
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatTo(Buf, LOGF_BUFFER_SIZE, TEXT("Error reentered: %s"), Msg);
		LogCritical(Buf);
		// Covers a first error that was guarded, and so only recorded, when a second one strikes
		// outside the guard: the first history is printed before the exit.
		if (!GIsGuarded && !GHandlingError && !GHistoryPrinted)
			HandleError();
	}
	else
	{
		GIsCriticalError = 1;
		ErrorType = Event;
		LogCritical(Msg);
		// The history is taken before the object system shuts down, so that
		// an error during the shutdown cannot lose it.
		appStrncpy(GErrorHist, Msg, ERROR_HIST_SIZE);
		appStrncat(GErrorHist, TEXT("\r\n\r\n"), ERROR_HIST_SIZE);
		// Marks where the message ends and the history begins. For the message "abc" this is 3 + 4
		// = 7, and HandleError cuts there for a friendly error.
		ErrorPos = appStrlen(GErrorHist);
		if (GIsGuarded)
		{
			const TCHAR* Heading = GErrorHistoryHeading ? GErrorHistoryHeading() : nullptr;
			appStrncat(GErrorHist, Heading ? Heading : TEXT("History"), ERROR_HIST_SIZE);
			appStrncat(GErrorHist, TEXT(": "), ERROR_HIST_SIZE);
		}
		CallShutdownAfterError();
		if (!GIsGuarded)
			HandleError();
	}
	// HandleError clears GIsGuarded, so after it has run this throw is skipped and the exit below
	// is taken.
	if (GIsGuarded)
		throw FFatalError{};
	if (GFatalRequestExit)
		GFatalRequestExit(1);
	FatalFallback();
}

// Prints the stored history and runs the shutdown hook. GHandlingError stops it from entering
// itself when the hook raises another error.
void FOutputDeviceAnsiError::HandleError()
{
	if (GHandlingError)
		return;
	GHandlingError = 1;
	GLogHook = nullptr;
	GIsCriticalError = 1;
	// Cleared before the hook runs, so that an error in the hook exits through GFatalRequestExit
	// and does not throw.
	GIsGuarded = 0;
	GIsRunning = 0;
	// The history reaches the terminal first: nothing the shutdown does can
	// keep it from being printed.
	try
	{
		// A friendly error shows the user the message without the call history; the range test
		// guards against an ErrorPos that was not set by a report.
		if (ErrorType == NAME_FriendlyError && ErrorPos >= 0 && ErrorPos < ERROR_HIST_SIZE)
			GErrorHist[ErrorPos] = 0;
		else
			GErrorHist[ERROR_HIST_SIZE - 1] = 0;
		LocalPrint(GErrorHist);
		LocalPrint(TEXT("\n\nExiting due to error\n"));
		fflush(stdout);
	}
	catch (...)
	{
	}
	GHistoryPrinted = 1;
	CallShutdownAfterError();
	try
	{
		if (GLog)
			GLog->Flush();
	}
	catch (...)
	{
	}
	GHandlingError = 0;
}

void FOutputDeviceAnsiError::LocalPrint(const TCHAR* Str)
{
	appWriteLowBytes(Str, stdout);
}

void FOutputDeviceError::ErrorfArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args)
{
	TCHAR Buf[LOGF_BUFFER_SIZE];
	wvsnprintf(Buf, LOGF_BUFFER_SIZE, Fmt, Args);
	Serialize(Buf, Event);
}

// Second half of a guarded error: Serialize has only recorded and thrown, so the printing is still
// to be done once the unwinding is over.
void appHandleFatal()
{
	if (GError)
		GError->HandleError();
}

/*-----------------------------------------------------------------------------
    Reports.
-----------------------------------------------------------------------------*/

void appFailAssert(const ANSICHAR* Expr, const ANSICHAR* File, INT Line)
{
	TCHAR WideExpr[1024], WideFile[1024];
	appFromAnsi(Expr ? Expr : "", WideExpr, ARRAY_COUNT(WideExpr));
	appFromAnsi(File ? File : "", WideFile, ARRAY_COUNT(WideFile));
	GError->Logf(TEXT("Assertion failed: %s [File:%s] [Line: %i]"), WideExpr, WideFile, Line);
	// Keeps the promise not to return even if the installed GError device comes back.
	FatalFallback();
}

void appErrorfArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args)
{
	GError->ErrorfArgs(Event, Fmt, Args);
	FatalFallback();
}

// True only the first time a Site and Key pair is seen. Pairs are compared by address, not by
// content. Site must not be null, since a null Site marks a free slot.
UBOOL appFirstFault(const void* Site, const void* Key)
{
	// An open-addressed table of twice the pairs it may keep.
	struct FPair
	{
		const void* Site;
		const void* Key;
	};
	static FPair Seen[16384];
	static INT NumSeen = 0;
	const QWORD Hash = (QWORD(reinterpret_cast<uintptr_t>(Site)) * 0x9E3779B97F4A7C15ull) ^
	                   (QWORD(reinterpret_cast<uintptr_t>(Key)) * 0xC2B2AE3D27D4EB4Full);
	// The top 24 bits of the hash choose the first slot; a collision moves on to the next,
	// wrapping at 16384.
	for (DWORD i = DWORD(Hash >> 40), Probes = 0; Probes < ARRAY_COUNT(Seen); i++, Probes++)
	{
		FPair& P = Seen[i % ARRAY_COUNT(Seen)];
		if (!P.Site)
		{
			// Half full, at 8192 pairs, the table takes no more: known pairs still end the probe
			// early, and new ones count as already seen, so their warnings stay silent.
			if (NumSeen >= INT(ARRAY_COUNT(Seen) / 2))
				return 0;
			P = {Site, Key};
			NumSeen++;
			return 1;
		}
		if (P.Site == Site && P.Key == Key)
			return 0;
	}
	return 0;
}

void appFaultfArgs(const void* Key, const TCHAR* Fmt, const FFormatArgs& Args)
{
	// The address of the format string stands for the place of the report, so one format warns
	// once per Key.
	if (appFirstFault(Fmt, Key))
		GLog->LogfArgs(NAME_Warning, Fmt, Args);
}

void appThrowfArgs(const TCHAR* Fmt, const FFormatArgs& Args)
{
	TCHAR Buf[4096];
	wvsnprintf(Buf, ARRAY_COUNT(Buf), Fmt, Args);
	throw FLoadError(Buf);
}

// Adds one guard's text as the error unwinds, innermost first. After "Draw" and then "Tick" the
// history ends in "Draw <- Tick"; only the first call in the process adds no arrow.
void appUnwindfArgs(const TCHAR* Fmt, const FFormatArgs& Args)
{
	static INT Count = 0;
	GIsCriticalError = 1;
	TCHAR Buf[LOGF_BUFFER_SIZE];
	wvsnprintf(Buf, LOGF_BUFFER_SIZE, Fmt, Args);
	if (Count++)
		appStrncat(GErrorHist, TEXT(" <- "), ERROR_HIST_SIZE);
	appStrncat(GErrorHist, Buf, ERROR_HIST_SIZE);
	LogCritical(Buf);
}

/*-----------------------------------------------------------------------------
    Back-trace.
-----------------------------------------------------------------------------*/

void ZrGuardBlock::GetBackTrace(TCHAR* Result, INT Count)
{
	if (!Result || Count < 1)
		return;
	// Texts are read from index 1 up to the clamped depth, so calls nested deeper than the table
	// are left out of the trace.
	INT N = GuardIndex;
	if (N > MaxTexts - 1)
		N = MaxTexts - 1;
	if (N <= 0)
	{
		appStrncpy(Result, TEXT("(no backtrace available.)"), Count);
		return;
	}
	INT Pos = 0;
	auto Put = [&](const ANSICHAR* S)
	{
		for (; S && *S && Pos < Count - 1; S++)
			Result[Pos++] = static_cast<BYTE>(*S);
	};
	// Runs from the innermost guard outwards and keeps one place for the terminator. Texts "Main",
	// "Tick", "Draw" give "Draw <- Tick <- Main"; with a Count of 8 the result is cut to "Draw
	// <-".
	for (INT i = N; i >= 1 && Pos < Count - 1; i--)
	{
		if (i != N)
			Put(" <- ");
		Put(GuardTexts[i]);
	}
	Result[Pos] = 0;
}

void ZrGuardBlock::GetBackTrace(FString& Result)
{
	INT N = GuardIndex;
	if (N > MaxTexts - 1)
		N = MaxTexts - 1;
	if (N <= 0)
	{
		Result = TEXT("(no backtrace available.)");
		return;
	}
	// Built apart and moved into Result at the end. Unlike the buffer form, the whole trace is not
	// cut, only a single name longer than the Name buffer.
	FString Trace;
	TCHAR Name[1024];
	for (INT i = N; i >= 1; i--)
	{
		if (i != N)
			Trace += TEXT(" <- ");
		appFromAnsi(GuardTexts[i] ? GuardTexts[i] : "", Name, ARRAY_COUNT(Name));
		Trace += Name;
	}
	Result = static_cast<FString&&>(Trace);
}

TArray<FEdLoadError> GEdLoadErrors;

void EdClearLoadErrors()
{
	GEdLoadErrors.Empty();
}
