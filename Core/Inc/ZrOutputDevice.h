// Output devices: every text the program reports (log lines, warnings,
// progress, fatal errors, console output) goes to an object with one virtual
// operation taking a text and an event name.
//
//   GLog    the log file (a device that ignores everything until start-up
//           installs the file device)
//   GWarn   the console feedback context, echoing to GLog (null until
//           start-up)
//   GError  the fatal-error device (ZrError.h)
//   GNull   discards
//   GThrow  throws the text as an FLoadError
//   GLogHook an optional second log device (null)
//
// A log line is the event name, ": " and the text. Lines under an event name
// whose entry carries RF_Suppress are dropped; until the system object
// exists (GSysCreated) only "Log" and "Init" lines pass the named forms.
#pragma once

#include "CoreTypes.h"
#include "ZrFormat.h"
#include "ZrName.h"
#include "ZrString.h"

#include <cstdio>

/*-----------------------------------------------------------------------------
    FOutputDevice.
-----------------------------------------------------------------------------*/

// The size of the buffer Logf formats into; longer texts are cut.
enum
{
	LOGF_BUFFER_SIZE = 4096
};

// Writes the low byte of every character of Str to a stdio stream.
void appWriteLowBytes(const TCHAR* Str, FILE* F);

class FOutputDevice
{
public:
	virtual void Serialize(const TCHAR* V, EName Event) = 0;
	virtual void Flush() {}

	// Named forms: dropped when Event is suppressed, or before the system
	// object exists unless Event is "Log" or "Init".
	void Log(EName Event, const TCHAR* Str);
	void Log(EName Event, const FString& S) { Log(Event, *S); }
	template <typename... A> void Logf(EName Event, TFmt<A...> Fmt, const A&... Args)
	{
		const TFormatArgPack<A...> Pack(Args...);
		LogfArgs(Event, Fmt.Text(), Pack.View());
	}
	// Plain forms: event "Log"; dropped only when "Log" is suppressed.
	void Log(const TCHAR* Str);
	void Log(const FString& S) { Log(*S); }
	template <typename... A> void Logf(TFmt<A...> Fmt, const A&... Args)
	{
		const TFormatArgPack<A...> Pack(Args...);
		LogfArgs(Fmt.Text(), Pack.View());
	}

	// The formatted forms' bodies. The format is trusted text.
	void LogfArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args);
	void LogfArgs(const TCHAR* Fmt, const FFormatArgs& Args);

	// The name filter of the named forms.
	static UBOOL PassesFilter(EName Event);

protected:
	// Devices are static objects or members; nothing deletes one through
	// this base.
	~FOutputDevice() = default;
};

// Set once the system object exists; until then only "Log" and "Init" lines
// pass the named forms' filter.
extern UBOOL GSysCreated;

/*-----------------------------------------------------------------------------
    FOutputDeviceError: the fatal-error device interface.

    A fatal report is never filtered: Log and Logf go straight to Serialize,
    whatever is suppressed and however early. The installed device does not
    return from Serialize (ZrError.h).
-----------------------------------------------------------------------------*/

class FOutputDeviceError : public FOutputDevice
{
public:
	virtual void HandleError() = 0;

	void Log(EName Event, const TCHAR* Str) { Serialize(Str, Event); }
	void Log(const TCHAR* Str) { Serialize(Str, NAME_Log); }
	void Log(EName Event, const FString& S) { Serialize(*S, Event); }
	void Log(const FString& S) { Serialize(*S, NAME_Log); }
	template <typename... A> void Logf(EName Event, TFmt<A...> Fmt, const A&... Args)
	{
		const TFormatArgPack<A...> Pack(Args...);
		ErrorfArgs(Event, Fmt.Text(), Pack.View());
	}
	template <typename... A> void Logf(TFmt<A...> Fmt, const A&... Args)
	{
		const TFormatArgPack<A...> Pack(Args...);
		ErrorfArgs(NAME_Log, Fmt.Text(), Pack.View());
	}
	void ErrorfArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args);

protected:
	~FOutputDeviceError() = default;
};

/*-----------------------------------------------------------------------------
    FFeedbackContext: the console's questions, progress and warnings.
-----------------------------------------------------------------------------*/

// Supplies the text put in front of warnings and errors (for example the
// object being loaded).
class FContextSupplier
{
public:
	virtual FString GetContext() = 0;

protected:
	~FContextSupplier() = default;
};

class FFeedbackContext : public FOutputDevice
{
public:
	// Asks a yes/no question (already formatted); true for yes.
	virtual UBOOL YesNo(const TCHAR* Question) = 0;
	virtual void BeginSlowTask(const TCHAR* Task, UBOOL StatusWindow) = 0;
	virtual void EndSlowTask() = 0;
	// Reports progress; false asks the task to stop.
	virtual UBOOL StatusUpdate(INT Numerator, INT Denominator, const TCHAR* Text) = 0;
	virtual void SetContext(FContextSupplier* InSupplier) = 0;
	virtual void MapCheck_Show() {}
	virtual void MapCheck_ShowConditionally() {}
	virtual void MapCheck_Hide() {}
	virtual void MapCheck_Clear() {}
	virtual void MapCheck_Add(INT /*InType*/, void* /*InActor*/, const TCHAR* /*InMessage*/) {}

	template <typename... A> UBOOL YesNof(TFmt<A...> Fmt, const A&... Args)
	{
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatTo(Buf, LOGF_BUFFER_SIZE, Fmt, Args...);
		return YesNo(Buf);
	}
	template <typename... A> UBOOL StatusUpdatef(INT Numerator, INT Denominator, TFmt<A...> Fmt, const A&... Args)
	{
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatTo(Buf, LOGF_BUFFER_SIZE, Fmt, Args...);
		return StatusUpdate(Numerator, Denominator, Buf);
	}

protected:
	~FFeedbackContext() = default;
};

/*-----------------------------------------------------------------------------
    Globals.
-----------------------------------------------------------------------------*/

extern FOutputDevice* GLog;
extern FOutputDevice* GNull;
extern FOutputDevice* GThrow;
extern FOutputDeviceError* GError;
extern FFeedbackContext* GWarn;
extern FOutputDevice* GLogHook;
// Set while a slow task runs (BeginSlowTask/EndSlowTask).
extern UBOOL GIsSlowTask;

// The stand-by devices GLog and GError point at before start-up.
FOutputDevice* appLogStandby();
FOutputDeviceError* appErrorStandby();

// Installs the start-up devices (any may be null to keep the current one)
// and wires the allocator's and the text library's early hooks to them.
void appInstallOutputDevices(FOutputDevice* Log, FOutputDeviceError* Error, FFeedbackContext* Warn);

// Where warnings go: GWarn, or GLog while there is none.
inline FOutputDevice& appWarnDevice()
{
	return GWarn ? *static_cast<FOutputDevice*>(GWarn) : *GLog;
}

// Shorthands: debugf logs on GLog, warnf on GWarn (GLog while there is none).
template <typename... A> inline void debugf(TFmt<A...> Fmt, const A&... Args)
{
	GLog->Logf(Fmt, Args...);
}
template <typename... A> inline void debugf(EName Event, TFmt<A...> Fmt, const A&... Args)
{
	GLog->Logf(Event, Fmt, Args...);
}
template <typename... A> inline void warnf(TFmt<A...> Fmt, const A&... Args)
{
	appWarnDevice().Logf(NAME_Warning, Fmt, Args...);
}

/*-----------------------------------------------------------------------------
    The log file device.
-----------------------------------------------------------------------------*/

// Where the log file's bytes go. The stand-in writes a file through stdio;
// the file manager replaces the factory with its own writer.
class FLogWriter
{
public:
	virtual ~FLogWriter() = default;
	virtual void Serialize(const void* Data, INT Length) = 0;
	virtual void Flush() = 0;
};

// What the log file device takes from the file manager and the platform
// layer. The defaults are small stand-ins (stdio files with mode 0600 and
// close-on-exec, the local time, the host and program names, an empty
// command line); the file manager and core start-up replace them.
struct FLogFileServices
{
	// Opens Filename for writing, replacing it or appending; null on failure.
	FLogWriter* (*CreateWriter)(const TCHAR* Filename, UBOOL Append);
	// True when a file of that name exists.
	UBOOL (*FileExists)(const TCHAR* Filename);
	// The core command line ("LOG=", "ABSLOG=", "SOAKING").
	const TCHAR* (*CommandLine)();
	// The computer's and the program's names, and the local time in the C
	// library's asctime form without its line end.
	void (*ComputerName)(TCHAR* Buf, INT Count);
	void (*PackageName)(TCHAR* Buf, INT Count);
	void (*Timestamp)(TCHAR* Buf, INT Count);
};
extern FLogFileServices GLogFileServices;

class FOutputDeviceFile final : public FOutputDevice
{
public:
	// An empty or null name is chosen when the file first opens (see
	// ChooseFilename).
	explicit FOutputDeviceFile(const TCHAR* InFilename = nullptr);
	~FOutputDeviceFile();
	FOutputDeviceFile(const FOutputDeviceFile&) = delete;
	FOutputDeviceFile& operator=(const FOutputDeviceFile&) = delete;

	void Serialize(const TCHAR* Data, EName Event) override;
	void Flush() override;

	// Logs "Log file closed, %s" and closes the file; the next line opens
	// it again, appending.
	void TearDown();
	// Takes effect when the file is next opened.
	void SetFilename(const TCHAR* InFilename);
	const TCHAR* GetFilename() const { return Filename; }
	UBOOL IsOpen() const { return LogAr != nullptr; }
	UBOOL IsDead() const { return Dead; }
	// The name a log without one takes: the value of "LOG=" on the command
	// line, else of "ABSLOG=", else with "SOAKING" the first free
	// "%s_SOAK_%04d.log" (the computer name upper-cased a-z, 0000 to 9998),
	// else the program's name plus ".log".
	static void ChooseFilename(TCHAR* Out, INT Count);

private:
	void Write(const TCHAR* Data, EName Event);
	void Open();

	FLogWriter* LogAr = nullptr;
	TCHAR Filename[1024] = {};
	UBOOL Opened = 0;
	UBOOL Dead = 0;
};

/*-----------------------------------------------------------------------------
    The console feedback context.
-----------------------------------------------------------------------------*/

class FFeedbackContextAnsi : public FFeedbackContext
{
public:
	INT ErrorCount = 0;
	INT SlowTaskCount = 0;
	INT WarningCount = 0;
	FContextSupplier* Context = nullptr;
	FOutputDevice* AuxOut = nullptr;

	FFeedbackContextAnsi() = default;

	void Serialize(const TCHAR* V, EName Event) override;
	UBOOL YesNo(const TCHAR* Question) override;
	void BeginSlowTask(const TCHAR* Task, UBOOL StatusWindow) override;
	void EndSlowTask() override;
	UBOOL StatusUpdate(INT Numerator, INT Denominator, const TCHAR* Text) override;
	void SetContext(FContextSupplier* InSupplier) override { Context = InSupplier; }
	// The low byte of every character to standard output, no line end.
	void LocalPrint(const TCHAR* Str);
};

// Decides whether YesNof answers yes without asking: true when the program
// is neither a client nor the editor, or the command line says "auto".
// Until those flags exist the default always answers yes.
extern UBOOL (*GFeedbackAutoYes)();

// Collects text into itself (no event names, no line ends).
class FStringOutputDevice : public FString, public FOutputDevice
{
public:
	FStringOutputDevice(const TCHAR* InStr = TEXT("")) : FString(InStr) {}
	void Serialize(const TCHAR* V, EName) override { *this += V ? V : TEXT(""); }
};
