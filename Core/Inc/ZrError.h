// The fatal-error road and the error history.
//
// A failed assertion (appFailAssert) or a fatal report (GError->Logf,
// appErrorf) goes to the fatal-error device, which logs the text under
// "Critical" (always: no filter applies, and before the log file exists it
// goes to standard error), shuts the object system down after the error,
// keeps the text in GErrorHist and never returns: while GIsGuarded is set it
// throws FFatalError to the launcher's handler (appHandleFatal), otherwise it
// prints the history at once and ends the process with status 1.
//
// Loaders throw FLoadError (appThrowf, GThrow) and catch it themselves.
#pragma once

#include "CoreTypes.h"
#include "ZrFormat.h"
#include "ZrOutputDevice.h"

enum
{
	ERROR_HIST_SIZE = 4096
};

// The text of the fatal error. Preloaded with a generic text, overwritten by
// the first fatal report.
extern TCHAR GErrorHist[ERROR_HIST_SIZE];
// Set by the first fatal report and never cleared.
extern UBOOL GIsCriticalError;
// Set while the launcher's guarded body runs: fatal reports unwind.
extern UBOOL GIsGuarded;
// The main loop runs; cleared by the fatal handler.
extern UBOOL GIsRunning;

// Called (when set) after the first fatal report and again by the handler;
// the object system shuts itself down after an error, once.
extern void (*GShutdownAfterErrorHook)();
// The heading put after the message when the error unwinds; "History" until
// localisation replaces it.
extern const TCHAR* (*GErrorHistoryHeading)();
// Ends the process after a fatal report outside the guarded body: logs
// "appRequestExit(%i)" and exits with Code.
extern void (*GFatalRequestExit)(INT Code);

/*-----------------------------------------------------------------------------
    Exception payloads.
-----------------------------------------------------------------------------*/

// A load error: carries its own copy of the text (cut to 4095 characters).
struct FLoadError
{
	TCHAR Text[4096];
	explicit FLoadError(const TCHAR* InText);
	const TCHAR* operator*() const { return Text; }
};

/*-----------------------------------------------------------------------------
    The fatal-error device.
-----------------------------------------------------------------------------*/

class FOutputDeviceAnsiError : public FOutputDeviceError
{
public:
	// Length of the history up to and including the blank lines after the
	// message, and the event name of the report.
	INT ErrorPos = 0;
	EName ErrorType = NAME_None;

	FOutputDeviceAnsiError() = default;
	void Serialize(const TCHAR* Msg, EName Event) override;
	void HandleError() override;
	// The low byte of every character to standard output, no line end.
	void LocalPrint(const TCHAR* Str);
};

// The launcher's catch-all handler: GError's HandleError (prints the history
// and "\n\nExiting due to error\n"). The caller then shuts down and returns 1.
void appHandleFatal();

// Runs Body with GIsGuarded set; returns 0 when it returns normally, or 1
// after appHandleFatal when anything unwinds out of it.
template <typename F> INT appRunGuarded(F&& Body)
{
	try
	{
		GIsGuarded = 1;
		Body();
		GIsGuarded = 0;
		return 0;
	}
	catch (...)
	{
		GIsGuarded = 0;
		appHandleFatal();
		return 1;
	}
}

/*-----------------------------------------------------------------------------
    Reports.
-----------------------------------------------------------------------------*/

// A fatal report through GError. Does not return; should a replaced error
// device return, the process ends with status 1 all the same.
ZR_NORETURN void appErrorfArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args);
template <typename... A> ZR_NORETURN inline void appErrorf(TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	appErrorfArgs(NAME_Log, Fmt.Text(), Pack.View());
}
template <typename... A> ZR_NORETURN inline void appErrorf(EName Event, TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	appErrorfArgs(Event, Fmt.Text(), Pack.View());
}

// Faults of outside data (a package, a packet, an ini line, script): the
// code that meets one warns and takes a safe fallback instead of ending the
// process. appFirstFault answers 1 for the first report of a site (its
// text's address) and a key (the object concerned, or null) and 0 after
// that; it keeps at most 8192 pairs, later new pairs answer 0.
UBOOL appFirstFault(const void* Site, const void* Key);
void appFaultfArgs(const void* Key, const TCHAR* Fmt, const FFormatArgs& Args);
// One warning (GLog, under Warning) per site and key.
template <typename... A> inline void appFaultf(const void* Key, TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	appFaultfArgs(Key, Fmt.Text(), Pack.View());
}

// Throws the formatted text (at most 4095 characters) as an FLoadError.
ZR_NORETURN void appThrowfArgs(const TCHAR* Fmt, const FFormatArgs& Args);
template <typename... A> ZR_NORETURN inline void appThrowf(TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	appThrowfArgs(Fmt.Text(), Pack.View());
}

// Adds one entry to the history while an error unwinds: sets
// GIsCriticalError, appends " <- " (from the second call on) and the text to
// GErrorHist, and logs the text under "Critical".
void appUnwindfArgs(const TCHAR* Fmt, const FFormatArgs& Args);
template <typename... A> inline void appUnwindf(TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	appUnwindfArgs(Fmt.Text(), Pack.View());
}

// Editor load errors: the list stays empty in this program; EdLoadErrorf
// does nothing.
struct FEdLoadError
{
	INT Type = 0;
	FString Desc;
};
ZR_DECLARE_RELOCATABLE(FEdLoadError)
extern TArray<FEdLoadError> GEdLoadErrors;
template <typename... A> inline void EdLoadErrorf(INT /*Type*/, TFmt<A...> /*Fmt*/, const A&... /*Args*/) {}
void EdClearLoadErrors();
