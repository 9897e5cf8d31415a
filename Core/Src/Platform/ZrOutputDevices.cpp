// The output devices: the name filter and formatting of FOutputDevice, the
// log file, the console feedback context, and the small devices.
#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrError.h"
#include "ZrLogHook.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrStartup.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

// Routes log text from callers to the log file, the console and an optional hook. Until devices
// are installed, the global pointers refer to stand-by objects, and early messages that would be
// discarded go to standard error instead. The file device opens its file on the first line written
// and holds one recursive lock through writing, flushing and closing. The console context
// decorates headings and warnings, prints them, then passes the same text to GLog and AuxOut. File
// access, naming and time stamps go through a table of function pointers, so they can be replaced
// without touching the devices.
UBOOL GSysCreated = 0;
UBOOL GIsSlowTask = 0;

/*-----------------------------------------------------------------------------
    FOutputDevice.
-----------------------------------------------------------------------------*/

UBOOL FOutputDevice::PassesFilter(EName Event)
{
	if (FName::IsSuppressed(Event))
		return 0;
	// Until GSysCreated is set, only Log and Init events pass; afterwards suppression alone
	// decides.
	return GSysCreated || Event == NAME_Log || Event == NAME_Init;
}

void FOutputDevice::Log(EName Event, const TCHAR* Str)
{
	if (PassesFilter(Event))
		Serialize(Str ? Str : TEXT(""), Event);
}

void FOutputDevice::Log(const TCHAR* Str)
{
	if (!FName::IsSuppressed(NAME_Log))
		Serialize(Str ? Str : TEXT(""), NAME_Log);
}

void FOutputDevice::LogfArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args)
{
	// Filtering comes before formatting, so a rejected message costs no formatting work.
	if (!PassesFilter(Event))
		return;
	TCHAR Buf[LOGF_BUFFER_SIZE];
	wvsnprintf(Buf, LOGF_BUFFER_SIZE, Fmt, Args);
	Serialize(Buf, Event);
}

void FOutputDevice::LogfArgs(const TCHAR* Fmt, const FFormatArgs& Args)
{
	if (FName::IsSuppressed(NAME_Log))
		return;
	TCHAR Buf[LOGF_BUFFER_SIZE];
	wvsnprintf(Buf, LOGF_BUFFER_SIZE, Fmt, Args);
	Serialize(Buf, NAME_Log);
}

/*-----------------------------------------------------------------------------
    The small devices.
-----------------------------------------------------------------------------*/

namespace
{
// Discards everything: GNull, and GLog before start-up.
class FNullOutError final : public FOutputDevice
{
public:
	void Serialize(const TCHAR*, EName) override {}
};

// Turns a text into a load error: the package saver's file writers report
// through it.
class FThrowOut final : public FOutputDevice
{
public:
	void Serialize(const TCHAR* V, EName) override { throw FLoadError(V); }
};

FNullOutError NullOutError;
FNullOutError LogOutError;
FThrowOut ThrowOut;
// GError before start-up. Unlike a device that ignores reports, it takes the
// same road as the installed one: a fatal report never returns.
FOutputDeviceAnsiError ErrorOutError;
} // namespace

FOutputDevice* GLog = &LogOutError;
FOutputDevice* GNull = &NullOutError;
FOutputDevice* GThrow = &ThrowOut;
FOutputDeviceError* GError = &ErrorOutError;
FFeedbackContext* GWarn = nullptr;
FOutputDevice* GLogHook = nullptr;

FOutputDevice* appLogStandby()
{
	return &LogOutError;
}
FOutputDeviceError* appErrorStandby()
{
	return &ErrorOutError;
}

/*-----------------------------------------------------------------------------
    Installing the devices and the early hooks.
-----------------------------------------------------------------------------*/

namespace
{
EName EventFromText(const TCHAR* Event)
{
	if (!Event || !*Event)
		return NAME_Log;
	if (FName::GetInitialized())
	{
		// The lookup only finds names and adds none, so unknown event text falls back to NAME_Log.
		const FName N(Event, FNAME_FindOnly);
		return N == NAME_None ? NAME_Log : static_cast<EName>(N.GetIndex());
	}
	// Before the name table is initialised, only the hardcoded names can be matched.
	const EName N = FName::FindHardcoded(Event);
	return N == NAME_None ? NAME_Log : N;
}

void EarlyLogToGLog(const TCHAR* Event, const TCHAR* Text)
{
	// LogOutError discards its input, so while it is still GLog the text goes to standard error.
	if (GLog == &LogOutError)
		appEarlyLogToStderr(Event, Text);
	else
		GLog->Log(EventFromText(Event), Text);
}

void MallocErrorToGError(const TCHAR* Format, const TCHAR* Operation)
{
	TCHAR Buf[1024];
	appFormatChecked(Buf, ARRAY_COUNT(Buf), Format, Operation);
	GError->Log(Buf);
}

void MallocLogToGLog(const TCHAR* Event, const TCHAR* Text)
{
	GLog->Log(EventFromText(Event), Text);
}
} // namespace

// A null argument keeps the device already in place. The hooks are set after the pointers, because
// they forward to GLog and GError.
void appInstallOutputDevices(FOutputDevice* Log, FOutputDeviceError* Error, FFeedbackContext* Warn)
{
	guard(appInstallOutputDevices);
	if (Log)
		GLog = Log;
	if (Error)
		GError = Error;
	if (Warn)
		GWarn = Warn;
	GMallocErrorHook = MallocErrorToGError;
	GMallocLogHook = MallocLogToGLog;
	GEarlyLogFunc = EarlyLogToGLog;
	unguard;
}

/*-----------------------------------------------------------------------------
    The log file's writer. A stand-in for the file manager's writer: a file
    opened with mode 0600, close-on-exec, written without buffering.
-----------------------------------------------------------------------------*/

namespace
{
class FLogWriterStdio final : public FLogWriter
{
public:
	// The crash report writes to the open log's descriptor.
	explicit FLogWriterStdio(FILE* InFile) : File(InFile) { appSetCrashLogFd(fileno(File)); }
	~FLogWriterStdio() override
	{
		// The descriptor is withdrawn before fclose, since the system may hand the same number to
		// another file once it is closed.
		appClearCrashLogFd(fileno(File));
		fclose(File);
	}
	void Serialize(const void* Data, INT Length) override
	{
		// Zero and negative lengths are dropped here; a negative one would turn into a huge
		// size_t.
		if (Length > 0)
			fwrite(Data, 1, static_cast<size_t>(Length), File);
	}
	void Flush() override { fflush(File); }

private:
	FILE* File;
};

FLogWriter* CreateStdioLogWriter(const TCHAR* Filename, UBOOL Append)
{
	ANSICHAR Name[1024];
	appToAnsi(Filename, Name, ARRAY_COUNT(Name));
	const int Flags = O_WRONLY | O_CREAT | O_CLOEXEC | (Append ? O_APPEND : O_TRUNC);
	int Fd;
	// A signal can interrupt open before it finishes, so EINTR means try again, not failure.
	do
		Fd = open(Name, Flags, 0600);
	while (Fd < 0 && errno == EINTR);
	if (Fd < 0)
		return nullptr;
	FILE* File = fdopen(Fd, Append ? "a" : "w");
	if (!File)
	{
		// A failed fdopen does not take over the descriptor, so it must be closed here.
		close(Fd);
		return nullptr;
	}
	// Without buffering each fwrite reaches the system at once, so lines already written don't
	// depend on a later flush or an orderly exit.
	setvbuf(File, nullptr, _IONBF, 0);
	return new FLogWriterStdio(File);
}

// The program's name without folder and extension ("Korrin").
void ProgramName(TCHAR* Buf, INT Count)
{
	char Path[1024];
	const ssize_t Len = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
	if (Len <= 0)
	{
		appStrncpy(Buf, TEXT("Korrin"), Count);
		return;
	}
	// readlink adds no terminator; the read was limited to one byte less than the buffer to leave
	// room for this one.
	Path[Len] = 0;
	char* Base = Path;
	for (char* P = Path; *P; P++)
		if (*P == '/')
			Base = P + 1;
	// Cuts at the first dot after the first character: "Korrin.bin.x86" becomes "Korrin", while a
	// leading dot is kept.
	for (char* P = Base + 1; *P; P++)
		if (*P == '.')
		{
			*P = 0;
			break;
		}
	appFromAnsi(Base, Buf, Count);
}

// One lock around the log file: the resolve and audio threads log too.
// Never destroyed, so that a device torn down at process end can still take it.
std::recursive_mutex& LogLock()
{
	static std::recursive_mutex* Lock = new std::recursive_mutex;
	return *Lock;
}
} // namespace

namespace
{
UBOOL StandInFileExists(const TCHAR* Filename)
{
	ANSICHAR Name[1024];
	appToAnsi(Filename, Name, ARRAY_COUNT(Name));
	return access(Name, F_OK) == 0;
}

const TCHAR* StandInCommandLine()
{
	return TEXT("");
}

void StandInComputerName(TCHAR* Buf, INT Count)
{
	char Host[256] = {};
	if (gethostname(Host, sizeof(Host) - 1) != 0)
		Host[0] = 0;
	appFromAnsi(Host, Buf, Count);
}

void StandInTimestamp(TCHAR* Buf, INT Count)
{
	const time_t Now = time(nullptr);
	struct tm Local;
	char Text[64];
	if (!localtime_r(&Now, &Local) || !asctime_r(&Local, Text))
		Text[0] = 0;
	// asctime_r ends its text with a newline, which would split the log line that carries the
	// stamp.
	for (char* P = Text; *P; P++)
		if (*P == '\n')
		{
			*P = 0;
			break;
		}
	appFromAnsi(Text, Buf, Count);
}
} // namespace

FLogFileServices GLogFileServices = {
    CreateStdioLogWriter, StandInFileExists, StandInCommandLine, StandInComputerName, ProgramName, StandInTimestamp,
};

// Picks the name in a fixed order: a non-empty LOG= or ABSLOG= value, then a free soak name if
// SOAKING is given, then the package name with ".log".
void FOutputDeviceFile::ChooseFilename(TCHAR* Out, INT Count)
{
	guard(FOutputDeviceFile::ChooseFilename);
	if (Count < 1)
		return;
	Out[0] = 0;
	const TCHAR* CmdLine = GLogFileServices.CommandLine ? GLogFileServices.CommandLine() : nullptr;
	if (!CmdLine)
		CmdLine = TEXT("");
	if ((Parse(CmdLine, TEXT("LOG="), Out, Count) || Parse(CmdLine, TEXT("ABSLOG="), Out, Count)) && Out[0])
		return;
	TCHAR Package[256] = {};
	if (GLogFileServices.PackageName)
		GLogFileServices.PackageName(Package, ARRAY_COUNT(Package));
	if (ParseParam(CmdLine, TEXT("SOAKING")) && GLogFileServices.ComputerName && GLogFileServices.FileExists)
	{
		TCHAR Computer[256] = {};
		GLogFileServices.ComputerName(Computer, ARRAY_COUNT(Computer));
		for (TCHAR* C = Computer; *C; C++)
			if (*C >= 'a' && *C <= 'z')
				*C -= 'a' - 'A';
		// Tries _SOAK_0000 up to _SOAK_9998 and takes the first that doesn't exist; if all are
		// taken, the package name below is used.
		for (INT i = 0; i < 9999; i++)
		{
			appFormatTo(Out, Count, TEXT("%s_SOAK_%04d.log"), Computer, i);
			if (!GLogFileServices.FileExists(Out))
				return;
		}
	}
	appFormatTo(Out, Count, TEXT("%s.log"), Package);
	unguard;
}

/*-----------------------------------------------------------------------------
    FOutputDeviceFile.
-----------------------------------------------------------------------------*/

namespace
{
void LogTimestamp(TCHAR* Buf, INT Count)
{
	Buf[0] = 0;
	if (GLogFileServices.Timestamp)
		GLogFileServices.Timestamp(Buf, Count);
}
} // namespace

FOutputDeviceFile::FOutputDeviceFile(const TCHAR* InFilename)
{
	if (InFilename)
		appStrncpy(Filename, InFilename, ARRAY_COUNT(Filename));
}

FOutputDeviceFile::~FOutputDeviceFile()
{
	TearDown();
}

void FOutputDeviceFile::SetFilename(const TCHAR* InFilename)
{
	std::lock_guard<std::recursive_mutex> Lock(LogLock());
	appStrncpy(Filename, InFilename ? InFilename : TEXT(""), ARRAY_COUNT(Filename));
}

void FOutputDeviceFile::TearDown()
{
	std::lock_guard<std::recursive_mutex> Lock(LogLock());
	if (LogAr)
	{
		TCHAR Stamp[64];
		LogTimestamp(Stamp, ARRAY_COUNT(Stamp));
		// Must run while LogAr is still set, so that the closing line lands in this file. Logging
		// takes the lock again on the same thread, which is why the mutex is recursive.
		Logf(NAME_Log, TEXT("Log file closed, %s"), Stamp);
		delete LogAr;
		// With LogAr null and Dead unset, a later line opens the file again.
		LogAr = nullptr;
	}
}

void FOutputDeviceFile::Flush()
{
	std::lock_guard<std::recursive_mutex> Lock(LogLock());
	if (LogAr)
		LogAr->Flush();
}

void FOutputDeviceFile::Open()
{
	if (!Filename[0])
		ChooseFilename(Filename, ARRAY_COUNT(Filename));
	// Opened doubles as the append flag: 0 on the first open truncates the file, 1 on a reopen
	// keeps the earlier lines.
	LogAr = GLogFileServices.CreateWriter ? GLogFileServices.CreateWriter(Filename, Opened) : nullptr;
	if (!LogAr)
	{
		// Stops every later line from retrying the open. Write still forwards to GLogHook.
		Dead = 1;
		return;
	}
	Opened = 1;
	if (GUnicodeOS)
	{
		const TCHAR Bom = 0xFEFF;
		LogAr->Serialize(&Bom, sizeof(Bom));
	}
	TCHAR Stamp[64];
	LogTimestamp(Stamp, ARRAY_COUNT(Stamp));
	// Goes back through Write, which finds LogAr set and so doesn't call Open again. This line
	// therefore precedes the one that caused the opening.
	Logf(NAME_Log, TEXT("Log file open, %s"), Stamp);
}

void FOutputDeviceFile::Serialize(const TCHAR* Data, EName Event)
{
	std::lock_guard<std::recursive_mutex> Lock(LogLock());
	// Shared by all file devices and guarded by the lock. A nested call during a critical write
	// skips the try block, and whatever it throws is caught by the outer call.
	static UBOOL Entry = 0;
	if (GIsCriticalError && !Entry)
	{
		// While a fatal error unwinds nothing thrown here may get out.
		Entry = 1;
		try
		{
			Write(Data, Event);
		}
		catch (...)
		{
		}
		Entry = 0;
		return;
	}
	Write(Data, Event);
}

void FOutputDeviceFile::Write(const TCHAR* Data, EName Event)
{
	if (!Data)
		Data = TEXT("");
	// Fatal lines are never suppressed.
	if (Event != NAME_Critical && FName::IsSuppressed(Event))
		return;
	if (!LogAr && !Dead)
		Open();
	// Title events are kept out of the file but still reach the hook below.
	if (LogAr && Event != NAME_Title)
	{
		const TCHAR* EventText = FName::SafeString(Event);
		if (GUnicodeOS)
		{
			// Lengths are in bytes and leave out the terminator, so no zero characters end up in
			// the file.
			LogAr->Serialize(EventText, appStrlen(EventText) * INT(sizeof(TCHAR)));
			LogAr->Serialize(TEXT(": "), 2 * INT(sizeof(TCHAR)));
			LogAr->Serialize(Data, appStrlen(Data) * INT(sizeof(TCHAR)));
			LogAr->Serialize(TEXT("\n"), INT(sizeof(TCHAR)));
		}
		else
		{
			TCHAR Line[1024];
			const INT Len = appFormatTo(Line, ARRAY_COUNT(Line), TEXT("%s: %s%s"), EventText, Data, TEXT("\n"));
			ANSICHAR Bytes[1024];
			// Narrows to one byte per character: 0x00E9 stays E9, while 0x20AC doesn't fit and
			// becomes 7F.
			for (INT i = 0; i < Len; i++)
				Bytes[i] = static_cast<ANSICHAR>(Line[i] < 256 ? Line[i] : 0x7F);
			LogAr->Serialize(Bytes, Len);
		}
	}
	// The hook gets the bare text without the event prefix. The comparison with this prevents
	// endless recursion when the device is its own hook.
	if (GLogHook && GLogHook != this)
		GLogHook->Serialize(Data, Event);
}

/*-----------------------------------------------------------------------------
    FFeedbackContextAnsi.
-----------------------------------------------------------------------------*/

namespace
{
UBOOL AlwaysYes()
{
	return 1;
}
} // namespace

UBOOL (*GFeedbackAutoYes)() = AlwaysYes;

void appWriteLowBytes(const TCHAR* Str, FILE* F)
{
	if (!Str)
		return;
	char Buf[256];
	INT N = 0;
	for (; *Str; Str++)
	{
		Buf[N++] = static_cast<char>(static_cast<BYTE>(*Str));
		// A full buffer is written out and refilled, so text of any length passes through 256
		// bytes.
		if (N == ARRAY_COUNT(Buf))
		{
			fwrite(Buf, 1, N, F);
			N = 0;
		}
	}
	if (N)
		fwrite(Buf, 1, N, F);
}

void FFeedbackContextAnsi::LocalPrint(const TCHAR* Str)
{
	appWriteLowBytes(Str, stdout);
}

void FFeedbackContextAnsi::Serialize(const TCHAR* V, EName Event)
{
	guard(FFeedbackContextAnsi::Serialize);
	if (!V)
		V = TEXT("");
	if (Event == NAME_Title)
		return;
	TCHAR Line[1024] = {};
	const TCHAR* Out = V;
	if (Event == NAME_Heading)
	{
		const INT Len = appStrlen(V);
		// Pads headings to 70 columns with the odd dash on the right: 11 characters leave 59,
		// split into 29 and 30. Text of 70 or more gets none.
		const INT Pad = Len < 70 ? 70 - Len : 0;
		const INT Left = Pad / 2, Right = Pad - Left;
		INT Pos = 0;
		for (INT i = 0; i < Left; i++)
			Line[Pos++] = '-';
		appStrncpy(Line + Pos, V, ARRAY_COUNT(Line) - Pos);
		Pos = appStrlen(Line);
		// The bound keeps the last element free for the terminator.
		for (INT i = 0; i < Right && Pos < INT(ARRAY_COUNT(Line)) - 1; i++)
			Line[Pos++] = '-';
		Line[Pos] = 0;
		Out = Line;
	}
	else if (Event == NAME_SubHeading)
	{
		appFormatTo(Line, ARRAY_COUNT(Line), TEXT("%s..."), V);
		Out = Line;
	}
	else if (Event == NAME_Warning || Event == NAME_ExecWarning || Event == NAME_ScriptWarning || Event == NAME_Error)
	{
		// Without a context object the text is printed unchanged, but the counters below still
		// rise.
		if (Context)
		{
			const FString ContextText = Context->GetContext();
			appFormatTo(Line, ARRAY_COUNT(Line), TEXT("%s : %s, %s"), *ContextText, FName::SafeString(Event), V);
			Out = Line;
		}
		if (Event == NAME_Error)
			ErrorCount++;
		else
			WarningCount++;
	}
	else if (Event == NAME_Progress)
	{
		LocalPrint(V);
		// The carriage return lets the next output overwrite this line. Progress returns early, so
		// it never reaches GLog or AuxOut.
		LocalPrint(TEXT("\r"));
		fflush(stdout);
		return;
	}
	LocalPrint(Out);
	LocalPrint(TEXT("\n"));
	// Calls Serialize directly, so the PassesFilter test in Log is not applied. The self check
	// avoids recursion when this context is GLog.
	if (GLog && GLog != this)
		GLog->Serialize(Out, Event);
	if (AuxOut)
		AuxOut->Serialize(Out, Event);
	fflush(stdout);
	unguard;
}

UBOOL FFeedbackContextAnsi::YesNo(const TCHAR* Question)
{
	guard(FFeedbackContextAnsi::YesNo);
	// A null hook counts as yes, so the prompt appears only when an installed hook returns 0.
	if (!GFeedbackAutoYes || GFeedbackAutoYes())
		return 1;
	LocalPrint(Question);
	LocalPrint(TEXT(" (Y/N): "));
	fflush(stdout);
	char Answer[256];
	// End of input or a read error counts as no.
	if (!fgets(Answer, sizeof(Answer), stdin))
		return 0;
	return Answer[0] == 'Y' || Answer[0] == 'y';
	unguard;
}

void FFeedbackContextAnsi::BeginSlowTask(const TCHAR*, UBOOL)
{
	// Slow tasks nest: after two begins and one end the count is 1 and GIsSlowTask stays set.
	SlowTaskCount++;
	GIsSlowTask = SlowTaskCount > 0;
}

void FFeedbackContextAnsi::EndSlowTask()
{
	check(SlowTaskCount > 0);
	SlowTaskCount--;
	GIsSlowTask = SlowTaskCount > 0;
}

UBOOL FFeedbackContextAnsi::StatusUpdate(INT, INT, const TCHAR*)
{
	return 1;
}
