// Platform services on Linux: program end, child processes, the clipboard,
// names, directories, path case resolution, built-in modules, web addresses
// and the machine's facts.
#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrFloat.h"
#include "ZrFormat.h"
#include "ZrLogHook.h"
#include "ZrMem.h"
#include "ZrOutputDevice.h"
#include "ZrPlatform.h"
#include "ZrStartup.h"
#include "ZrThreads.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives the engine its services from Linux: ending the program, starting and reaping children,
// user folders, path case repair, a table of built-in modules and facts about the machine. Many
// results are worked out once and kept in static storage, so the first call decides them. Child
// processes all start through SpawnArgv, and their process ids travel as opaque handles to the
// reaping calls. Opening a web address is a request in two steps: appLaunchURL stores it and asks
// for a normal exit, then appLaunchPendingURL starts the opener.
extern char** environ;

/*-----------------------------------------------------------------------------
    Program end.
-----------------------------------------------------------------------------*/

UBOOL GIsRequestingExit = 0;

// With Force the process ends here through exit with status 1, so atexit handlers still run.
// Without it only the flag is set, and the caller goes on running until the main loop sees it.
void appRequestExit(UBOOL Force)
{
	guard(appForceExit);
	GLog->Logf(NAME_Log, TEXT("appRequestExit(%i)"), Force);
	if (Force)
		exit(1);
	GIsRequestingExit = 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Debugger.
-----------------------------------------------------------------------------*/

INT appTracerPidFromStatus(const ANSICHAR* Status)
{
	if (!Status)
		return 0;
	for (const ANSICHAR* Line = Status; *Line;)
	{
		// Matches only at the start of a line. "TracerPid:\t1234" gives 1234, and the kernel
		// writes 0 when no process is tracing this one.
		if (strncmp(Line, "TracerPid:", 10) == 0)
		{
			const ANSICHAR* P = Line + 10;
			while (*P == ' ' || *P == '\t')
				P++;
			INT Pid = 0;
			// The bound stops the number at nine digits, so the multiplication cannot overflow an
			// INT.
			while (*P >= '0' && *P <= '9' && Pid < 100000000)
				Pid = Pid * 10 + (*P++ - '0');
			return Pid;
		}
		const ANSICHAR* Next = strchr(Line, '\n');
		if (!Next)
			break;
		Line = Next + 1;
	}
	return 0;
}

// A status file that cannot be opened counts as no debugger.
UBOOL appIsDebuggerPresent()
{
	// Read in one go: the file is small and made up at each read.
	const int Fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
	if (Fd < 0)
		return 0;
	ANSICHAR Text[8192];
	size_t Len = 0;
	for (;;)
	{
		const ssize_t Got = read(Fd, Text + Len, sizeof(Text) - 1 - Len);
		if (Got < 0 && errno == EINTR)
			continue;
		if (Got <= 0)
			break;
		Len += size_t(Got);
		if (Len == sizeof(Text) - 1)
			break;
	}
	close(Fd);
	Text[Len] = 0;
	return appTracerPidFromStatus(Text) != 0;
}

void appDebugBreak()
{
	guard(appDebugBreak);
	// Without a debugger the trap would end the program as a crash.
	if (appIsDebuggerPresent())
		raise(SIGTRAP);
	unguard;
}

/*-----------------------------------------------------------------------------
    Child processes.
-----------------------------------------------------------------------------*/

enum
{
	MAX_PROC_LINE = 1024, // characters of command, blank and parameters
	MAX_PROC_ARGS = 256,
};

// Writes the words back to back into Out, each with its own terminator, and returns their number,
// or -1 when Out is too small. Quotes group but are dropped, and they may sit inside a word: with
// a blank and the double quote as separators, -a "b c"d gives the two words -a and b cd. An empty
// pair of quotes yields an empty word, and an unclosed quote runs to the end of the text.
INT appSplitWords(const TCHAR* Parms, TCHAR* Out, INT OutCount, const TCHAR* Blanks, const TCHAR* Quotes)
{
	guard(appSplitWords);
	INT Words = 0;
	INT Used = 0;
	const TCHAR* P = Parms ? Parms : TEXT("");
	// The test for zero comes first so that the terminator can never pass for a blank and carry
	// the scan beyond the text.
	const auto IsBlank = [Blanks](TCHAR C) { return C && appStrchr(Blanks, C) != nullptr; };
	for (;;)
	{
		while (IsBlank(*P))
			P++;
		if (!*P)
			break;
		// One word: runs of plain characters and quoted stretches up to a blank.
		while (*P && !IsBlank(*P))
		{
			if (appStrchr(Quotes, *P))
			{
				const TCHAR Quote = *P++;
				for (; *P && *P != Quote; P++)
				{
					if (Used >= OutCount)
						return -1;
					Out[Used++] = *P;
				}
				if (*P == Quote)
					P++;
			}
			else
			{
				if (Used >= OutCount)
					return -1;
				Out[Used++] = *P++;
			}
		}
		if (Used >= OutCount)
			return -1;
		Out[Used++] = 0;
		Words++;
	}
	return Words;
	unguard;
}

INT appSplitProcParms(const TCHAR* Parms, TCHAR* Out, INT OutCount)
{
	return appSplitWords(Parms, Out, OutCount, TEXT(" \t"), TEXT("\""));
}

// Starts Argv[0] (searched in PATH when it has no '/') with the argument
// vector, default signal dispositions and an empty signal mask. Returns the
// process id, or 0 when it could not be started.
static pid_t SpawnArgv(ANSICHAR* const* Argv)
{
	guard(SpawnArgv);
	posix_spawnattr_t Attr;
	if (posix_spawnattr_init(&Attr) != 0)
		return 0;
	sigset_t All, None;
	sigfillset(&All);
	sigemptyset(&None);
	// Ignored signals stay ignored across an exec, so without this a child would inherit the
	// SIGPIPE setting made by appInstallSignalHandlers.
	posix_spawnattr_setsigdefault(&Attr, &All);
	posix_spawnattr_setsigmask(&Attr, &None);
	// The two sets above have no effect unless their flags are given here.
	posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
	pid_t Pid = 0;
	const int Result = posix_spawnp(&Pid, Argv[0], nullptr, &Attr, Argv, environ);
	posix_spawnattr_destroy(&Attr);
	// posix_spawnp returns the error number itself, which is why strerror gets Result and not
	// errno.
	if (Result != 0)
	{
		GLog->Logf(NAME_Log, TEXT("Create Proc failed: %s (%s)"), appFromAnsi(Argv[0]), appFromAnsi(strerror(Result)));
		return 0;
	}
	return Pid;
	unguard;
}

void* appCreateProc(const TCHAR* Command, const TCHAR* Parms)
{
	guard(appCreateProc);
	if (!Parms)
		Parms = TEXT("");
	// Only the log line uses the masked text; the child receives Parms unchanged.
	FString Masked;
	appMaskPasswords(Parms, Masked);
	GLog->Logf(NAME_Log, TEXT("Create Proc: %s %s"), Command, *Masked);
	if (!Command || !*Command)
		return nullptr;
	if (appStrlen(Command) + 1 + appStrlen(Parms) > MAX_PROC_LINE)
	{
		GLog->Logf(NAME_Log, TEXT("Create Proc: command line too long"));
		return nullptr;
	}

	// Words are parted by at least one blank, so each terminator takes the place of a blank or of
	// the final zero, and the split text never needs more room than Parms itself.
	TCHAR Words[MAX_PROC_LINE + 1];
	const INT NumWords = appSplitProcParms(Parms, Words, ARRAY_COUNT(Words));
	// The two extra slots are the command in front and the null pointer that ends the vector,
	// which leaves room for 254 words.
	if (NumWords < 0 || NumWords + 2 > MAX_PROC_ARGS)
		return nullptr;

	// 8-bit copies of the command and every word, back to back.
	ANSICHAR Narrow[2 * (MAX_PROC_LINE + 2)];
	ANSICHAR* Argv[MAX_PROC_ARGS];
	INT Used = 0;
	INT Argc = 0;
	Argv[Argc++] = Narrow;
	appToAnsi(Command, Narrow, MAX_PROC_LINE + 1);
	Used = INT(strlen(Narrow)) + 1;
	const TCHAR* W = Words;
	for (INT i = 0; i < NumWords; i++)
	{
		const INT Len = appStrlen(W);
		Argv[Argc++] = Narrow + Used;
		appToAnsi(W, Narrow + Used, Len + 1);
		Used += Len + 1;
		W += Len + 1;
	}
	Argv[Argc] = nullptr;

	// The handle is the process id itself, not a pointer to anything. The child stays a zombie
	// after it ends until appGetProcReturnCode or appWaitForProc collects it.
	const pid_t Pid = SpawnArgv(Argv);
	return Pid > 0 ? reinterpret_cast<void*>(PTRINT(Pid)) : nullptr;
	unguard;
}

// Returns 1 only when this call collected the child. With WNOHANG a child that still runs gives 0,
// and so does one collected before, since its status can be fetched just once.
static UBOOL ReapProc(void* ProcHandle, INT* ReturnCode, int Options)
{
	const pid_t Pid = pid_t(reinterpret_cast<PTRINT>(ProcHandle));
	// waitpid reads zero and negative ids as groups of children, so a null handle must not reach
	// it.
	if (Pid <= 0)
		return 0;
	int Status = 0;
	pid_t Result;
	do
		Result = waitpid(Pid, &Status, Options);
	while (Result < 0 && errno == EINTR);
	if (Result != Pid)
		return 0;
	// A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL, number
	// 9, gives 137.
	INT Code = 0;
	if (WIFEXITED(Status))
		Code = WEXITSTATUS(Status);
	else if (WIFSIGNALED(Status))
		Code = 128 + WTERMSIG(Status);
	if (ReturnCode)
		*ReturnCode = Code;
	return 1;
}

UBOOL appGetProcReturnCode(void* ProcHandle, INT* ReturnCode)
{
	guard(appGetProcReturnCode);
	return ReapProc(ProcHandle, ReturnCode, WNOHANG);
	unguard;
}

// Blocks until the child ends, unlike appGetProcReturnCode, which only looks.
UBOOL appWaitForProc(void* ProcHandle, INT* ReturnCode)
{
	guard(appWaitForProc);
	return ReapProc(ProcHandle, ReturnCode, 0);
	unguard;
}

/*-----------------------------------------------------------------------------
    Clipboard.
-----------------------------------------------------------------------------*/

static TCHAR* ClipboardText = nullptr;

void appClipboardCopy(const TCHAR* Str)
{
	guard(appClipboardCopy);
	// The old text is freed last, because Str may be the pointer that appClipboardText handed out.
	// Null or empty input just clears the clipboard.
	TCHAR* Old = ClipboardText;
	ClipboardText = nullptr;
	if (Str && *Str)
	{
		const INT Len = appStrlen(Str);
		ClipboardText = static_cast<TCHAR*>(appMalloc(SIZE_T(Len + 1) * sizeof(TCHAR), TEXT("Clipboard")));
		appMemcpy(ClipboardText, Str, SIZE_T(Len + 1) * sizeof(TCHAR));
	}
	if (Old)
		appFree(Old);
	unguard;
}

// The pointer stays valid only until the next appClipboardCopy; appClipboardPaste gives a copy
// instead.
const TCHAR* appClipboardText()
{
	return ClipboardText ? ClipboardText : TEXT("");
}

FString appClipboardPaste()
{
	guard(appClipboardPaste);
	return FString(appClipboardText());
	unguard;
}

/*-----------------------------------------------------------------------------
    Names.
-----------------------------------------------------------------------------*/

const TCHAR* appBaseDir()
{
	guard(appBaseDir);
	// Fixed at the first call from the working directory of that moment. appArgv0 has to change
	// the directory before then, or its change will not show here.
	static TCHAR BaseDir[1024] = {0};
	if (!BaseDir[0])
	{
		ANSICHAR Cwd[1024];
		if (!getcwd(Cwd, sizeof(Cwd)))
			strcpy(Cwd, ".");
		// The limit of 1022 keeps room in BaseDir for the added slash.
		appFromAnsi(Cwd, BaseDir, 1022);
		const INT Len = appStrlen(BaseDir);
		if (Len == 0 || BaseDir[Len - 1] != '/')
			appStrcat(BaseDir, TEXT("/"));
	}
	return BaseDir;
	unguard;
}

const TCHAR* appComputerName()
{
	guard(appComputerName);
	static TCHAR Result[256] = {0};
	// A failed lookup is remembered too and leaves the name empty for the rest of the run.
	static UBOOL bDone = 0;
	if (!bDone)
	{
		ANSICHAR Name[256] = {0};
		if (gethostname(Name, sizeof(Name) - 1) != 0)
			Name[0] = 0;
		Name[sizeof(Name) - 1] = 0;
		appFromAnsi(Name, Result, ARRAY_COUNT(Result));
		bDone = 1;
	}
	return Result;
	unguard;
}

// The process's entry in the user database: its name or its home folder.
static UBOOL UserDatabaseEntry(uid_t Uid, UBOOL bHome, ANSICHAR* Out, INT OutCount)
{
	passwd Entry;
	passwd* Found = nullptr;
	ANSICHAR Buffer[16384];
	// A user without an entry is reported as success with Found left null, hence both tests. The
	// strings in Entry point into Buffer, so the value is copied out before returning.
	if (getpwuid_r(Uid, &Entry, Buffer, sizeof(Buffer), &Found) != 0 || !Found)
		return 0;
	const ANSICHAR* Value = bHome ? Found->pw_dir : Found->pw_name;
	if (!Value || INT(strlen(Value)) >= OutCount)
		return 0;
	strcpy(Out, Value);
	return 1;
}

const TCHAR* appUserName()
{
	guard(appUserName);
	static TCHAR Result[512] = {0};
	static UBOOL bDone = 0;
	if (!bDone)
	{
		ANSICHAR Name[512] = {0};
		// Without a terminal there is no login name: ask the user database.
		if (getlogin_r(Name, sizeof(Name)) != 0 || !Name[0])
			if (!UserDatabaseEntry(geteuid(), 0, Name, sizeof(Name)))
				Name[0] = 0;
		appFromAnsi(Name, Result, ARRAY_COUNT(Result));
		bDone = 1;
	}
	return Result;
	unguard;
}

// Returns the first IPv4 address of this host's own name, in network byte order, or 0 when there
// is none. gethostbyname_mutex must have been created before the first call.
DWORD appGetLocalIP()
{
	static DWORD LocalIP = 0;
	static UBOOL bLookedUp = 0;
	check(gethostbyname_mutex != NULL);
	FScopeCriticalSection Lock(gethostbyname_mutex);
	if (bLookedUp)
		return LocalIP;
	// Set before the lookup, so a failure is not tried again and later calls return 0 at once.
	bLookedUp = 1;
	ANSICHAR Host[256] = {0};
	if (gethostname(Host, sizeof(Host) - 1) != 0)
		return LocalIP;
	addrinfo Hints;
	appMemzero(&Hints, sizeof(Hints));
	Hints.ai_family = AF_INET;
	addrinfo* Found = nullptr;
	if (getaddrinfo(Host, nullptr, &Hints, &Found) == 0 && Found)
	{
		for (addrinfo* A = Found; A; A = A->ai_next)
			if (A->ai_family == AF_INET && A->ai_addr && A->ai_addrlen >= sizeof(sockaddr_in))
			{
				LocalIP = reinterpret_cast<const sockaddr_in*>(A->ai_addr)->sin_addr.s_addr;
				break;
			}
	}
	if (Found)
		freeaddrinfo(Found);
	return LocalIP;
}

/*-----------------------------------------------------------------------------
    Directories.
-----------------------------------------------------------------------------*/

UBOOL appExecutableDir(ANSICHAR* Out, INT OutCount, const ANSICHAR* Argv0)
{
	guard(appExecutableDir);
	ANSICHAR Path[PATH_MAX + 1];
	const ssize_t Len = readlink("/proc/self/exe", Path, PATH_MAX);
	// readlink writes no terminator; asking for PATH_MAX bytes leaves one free for it.
	if (Len > 0)
		Path[Len] = 0;
	else
	{
		ANSICHAR Resolved[PATH_MAX + 1];
		// A name without a slash was found through PATH, and realpath would wrongly resolve it
		// against the working directory.
		if (!Argv0 || !strchr(Argv0, '/') || !realpath(Argv0, Resolved))
			return 0;
		strcpy(Path, Resolved);
	}
	ANSICHAR* Slash = strrchr(Path, '/');
	if (!Slash)
		return 0;
	// Keeps the last slash and drops the program name, so "/opt/app/run" becomes "/opt/app/".
	Slash[1] = 0;
	if (INT(strlen(Path)) >= OutCount)
		return 0;
	strcpy(Out, Path);
	return 1;
	unguard;
}

// Makes the program's folder the working directory. When the folder cannot be found the directory
// silently stays as it is.
void appArgv0(const ANSICHAR* Argv0)
{
	ANSICHAR Dir[PATH_MAX + 1];
	if (appExecutableDir(Dir, sizeof(Dir), Argv0))
		if (chdir(Dir) != 0)
			GLog->Logf(NAME_Init, TEXT("Could not change to the program's folder %s"), appFromAnsi(Dir));
}

// Creates every missing directory along an absolute path with mode 0700;
// directories that exist keep their mode.
static void MakeDirectories(ANSICHAR* Path)
{
	// Starts after the leading slash, as cutting there would leave an empty path.
	for (ANSICHAR* P = Path + 1; *P; P++)
		if (*P == '/')
		{
			*P = 0;
			// The result is ignored because most parents normally exist already; appCalcUserDir
			// checks the finished path with stat.
			mkdir(Path, 0700);
			*P = '/';
		}
	mkdir(Path, 0700);
}

UBOOL appUserDataHome(ANSICHAR* Out, INT OutCount)
{
	guard(appUserDataHome);
	if (!Out || OutCount < 2)
		return 0;
	Out[0] = 0;
	const ANSICHAR* Xdg = getenv("XDG_DATA_HOME");
	// A relative or oversized value is passed over, and the search goes on with HOME and then the
	// user database.
	if (Xdg && Xdg[0] == '/' && INT(strlen(Xdg)) < OutCount)
		strcpy(Out, Xdg);
	else
	{
		ANSICHAR Home[PATH_MAX];
		const ANSICHAR* Env = getenv("HOME");
		if (Env && Env[0] == '/' && strlen(Env) < sizeof(Home))
			strcpy(Home, Env);
		else if (!UserDatabaseEntry(getuid(), 1, Home, sizeof(Home)) || Home[0] != '/')
			return 0;
		// snprintf returns the length it needed, so a result of OutCount or more means the path
		// was cut. Out is then emptied rather than left with half a path.
		if (snprintf(Out, SIZE_T(OutCount), "%s/.local/share", Home) >= OutCount)
			return (Out[0] = 0);
	}
	// Trailing slashes would double up ("/" itself becomes empty, so that
	// the per-user directory is "/zarnak-korrin/System").
	INT Len = INT(strlen(Out));
	while (Len > 0 && Out[Len - 1] == '/')
		Out[--Len] = 0;
	return 1;
	unguard;
}

// An empty Out is a valid answer and means that files go to the installation. With bNoHomeDir the
// base directory is returned and nothing is created.
void appCalcUserDir(TCHAR* Out, INT OutCount, UBOOL bNoHomeDir)
{
	guard(appCalcUserDir);
	if (!Out || OutCount < 1)
		return;
	Out[0] = 0;
	if (bNoHomeDir)
	{
		appStrncpy(Out, appBaseDir(), OutCount);
		return;
	}
	ANSICHAR Path[PATH_MAX + 64];
	if (!appUserDataHome(Path, PATH_MAX))
	{
		GLog->Logf(NAME_Init, TEXT("No home directory: files are written to the installation"));
		return;
	}
	const INT Len = INT(strlen(Path));
	const ANSICHAR* Tail = "/zarnak-korrin/System";
	const INT Limit = OutCount < 1024 ? OutCount : 1024;
	// The extra 1 is for the slash added below, and the comparison leaves a place for the
	// terminator. The tail has 21 characters, so under a limit of 1024 the home part may have at
	// most 1001.
	if (Len + INT(strlen(Tail)) + 1 >= Limit)
	{
		GLog->Logf(NAME_Init, TEXT("Home directory path too long: files are written to the installation"));
		return;
	}
	strcpy(Path + Len, Tail);
	MakeDirectories(Path);
	struct stat St;
	if (stat(Path, &St) == 0 && S_ISDIR(St.st_mode))
		strcat(Path, "/");
	appFromAnsi(Path, Out, OutCount);
	unguard;
}

/*-----------------------------------------------------------------------------
    Path case resolution.
-----------------------------------------------------------------------------*/

UBOOL find_alternate_filecase(ANSICHAR* Path)
{
	guard(find_alternate_filecase);
	if (!Path)
		return 0;
	// Only the last component is corrected, in place; the folders before it must already be
	// spelled as on disk. appUnixPath therefore works from left to right.
	ANSICHAR* Slash = strrchr(Path, '/');
	ANSICHAR* Component = Slash ? Slash + 1 : Path;
	if (!*Component || strchr(Component, '*'))
		return 0;
	ANSICHAR Dir[1024];
	if (!Slash)
		strcpy(Dir, ".");
	else if (Slash == Path)
		strcpy(Dir, "/");
	else
	{
		const SIZE_T DirLen = SIZE_T(Slash - Path);
		if (DirLen >= sizeof(Dir))
			return 0;
		appMemcpy(Dir, Path, DirLen);
		Dir[DirLen] = 0;
	}
	DIR* D = opendir(Dir);
	if (!D)
		return 0;
	const SIZE_T CompLen = strlen(Component);
	ANSICHAR Best[256] = {0};
	UBOOL bFound = 0;
	while (dirent* Entry = readdir(D))
	{
		// Equal length is required because the name found is copied over the component within the
		// caller's buffer.
		if (strlen(Entry->d_name) != CompLen || ZrWide::stricmp(Entry->d_name, Component) != 0)
			continue;
		// Listings come in the file system's order: take the lowest name.
		if (!bFound || strcmp(Entry->d_name, Best) < 0)
		{
			const SIZE_T N = CompLen < sizeof(Best) - 1 ? CompLen : sizeof(Best) - 1;
			memcpy(Best, Entry->d_name, N);
			Best[N] = 0;
			bFound = 1;
		}
	}
	closedir(D);
	if (bFound)
		appMemcpy(Component, Best, CompLen);
	return bFound;
	unguard;
}

ANSICHAR* appUnixPath(const ANSICHAR* Path)
{
	guard(appUnixPath);
	// One buffer serves all calls, so a result must be used or copied before the next call.
	static ANSICHAR UnixPath[1024];
	UnixPath[0] = 0;
	if (!Path)
		return UnixPath;
	strncpy(UnixPath, Path, sizeof(UnixPath) - 1);
	UnixPath[sizeof(UnixPath) - 1] = 0;
	for (ANSICHAR* P = UnixPath; *P; P++)
		if (*P == '\\')
			*P = '/';
	// A path that exists as written wins over other spellings and saves reading any directories.
	if (access(UnixPath, F_OK) == 0)
		return UnixPath;
	ANSICHAR* P = UnixPath;
	if (*P == '/')
		P++;
	// Cuts the path after each component in turn, corrects that component and puts the slash back.
	// The next lookup then opens a folder whose name is already right.
	while (*P)
	{
		ANSICHAR* Slash = strchr(P, '/');
		if (Slash)
			*Slash = 0;
		const UBOOL bOk = access(UnixPath, F_OK) == 0 || find_alternate_filecase(UnixPath);
		if (Slash)
			*Slash = '/';
		// Stops at the first component without a match and leaves the rest as given. A file yet to
		// be created still gets its folders corrected: with "/data/maps" on disk, "/data/MAPS/new"
		// becomes "/data/maps/new".
		if (!bOk || !Slash)
			break;
		P = Slash + 1;
	}
	return UnixPath;
	unguard;
}

/*-----------------------------------------------------------------------------
    Built-in modules.
-----------------------------------------------------------------------------*/

namespace
{
// One built-in module. The address of its table entry serves as the module handle.
struct FStaticModule
{
	TCHAR Name[64];
	FStaticModuleLookup Lookup;
};
enum
{
	MAX_STATIC_MODULES = 64
};
// Entries are never moved or removed, which keeps every handle given out valid for the whole run.
FStaticModule GStaticModules[MAX_STATIC_MODULES];
INT GNumStaticModules = 0;
} // namespace

void appRegisterStaticModule(const TCHAR* Name, FStaticModuleLookup Lookup)
{
	guard(appRegisterStaticModule);
	check(Name);
	check(appStrlen(Name) < 64);
	for (INT i = 0; i < GNumStaticModules; i++)
		if (appStricmp(GStaticModules[i].Name, Name) == 0)
		{
			// Registering a name again, in any case, replaces the lookup but keeps the entry, so
			// existing handles see the new one.
			GStaticModules[i].Lookup = Lookup;
			return;
		}
	check(GNumStaticModules < MAX_STATIC_MODULES);
	FStaticModule& M = GStaticModules[GNumStaticModules++];
	appStrcpy(M.Name, Name);
	M.Lookup = Lookup;
	unguard;
}

void* appGetDllHandle(const TCHAR* Filename)
{
	guard(appGetDllHandle);
	check(Filename);
	check(appStrlen(Filename) < 1000);
	// Modules are known by bare name: folders are dropped and the rest is cut at the first dot, so
	// "System/Core.so" finds "Core".
	const TCHAR* Base = Filename;
	for (const TCHAR* P = Filename; *P; P++)
		if (*P == '/' || *P == '\\')
			Base = P + 1;
	TCHAR Name[1024];
	appStrcpy(Name, Base);
	if (TCHAR* Dot = appStrchr(Name, '.'))
		*Dot = 0;
	for (INT i = 0; i < GNumStaticModules; i++)
		if (appStricmp(GStaticModules[i].Name, Name) == 0)
			return &GStaticModules[i];
	return nullptr;
	unguard;
}

// Compares addresses instead of casting, so a pointer that is not a table entry gives null and is
// never read through.
static FStaticModule* ModuleFromHandle(void* DllHandle)
{
	for (INT i = 0; i < GNumStaticModules; i++)
		if (DllHandle == &GStaticModules[i])
			return &GStaticModules[i];
	return nullptr;
}

void appFreeDllHandle(void* DllHandle)
{
	guard(appFreeDllHandle);
	// Nothing is unloaded; the entry stays registered and its handle keeps working.
	check(DllHandle);
	unguard;
}

void* appGetDllExport(void* DllHandle, const TCHAR* ProcName)
{
	guard(appGetDllExport);
	check(DllHandle);
	check(ProcName);
	FStaticModule* Module = ModuleFromHandle(DllHandle);
	// An unknown handle, a module without a lookup and a missing symbol all end in the same log
	// line and a null result.
	void* Result = Module && Module->Lookup ? Module->Lookup(appToAnsi(ProcName)) : nullptr;
	if (!Result)
		GLog->Logf(NAME_Log, TEXT("dlerror: %s: undefined symbol: %s"),
		           Module ? Module->Name : TEXT("(unknown module)"), ProcName);
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    Web addresses.
-----------------------------------------------------------------------------*/

const TCHAR* GProductWebSite = TEXT("https://zarnak-korrin.example.org/");
const TCHAR* GProductStorePage = TEXT("https://zarnak-korrin.example.org/store/");
// Owned here and allocated with appMalloc. It is freed when a later request replaces it or when
// appLaunchPendingURL takes it.
static TCHAR* GLaunchURLOnExit = nullptr;

UBOOL appIsWebAddress(const TCHAR* URL)
{
	if (!URL)
		return 0;
	INT Prefix;
	if (appStrnicmp(URL, TEXT("http://"), 7) == 0)
		Prefix = 7;
	else if (appStrnicmp(URL, TEXT("https://"), 8) == 0)
		Prefix = 8;
	else
		return 0;
	if (!URL[Prefix])
		return 0;
	// Refuses blanks, control characters and anything beyond 8 bits, so the address survives the
	// narrow copy made at launch.
	for (const TCHAR* P = URL; *P; P++)
		if (*P <= 0x20 || *P == 0x7F || *P > 0xFF)
			return 0;
	// The limit matches the 1024-byte buffer in appLaunchPendingURL, terminator included.
	return appStrlen(URL) < 1024;
}

void appLaunchURL(const TCHAR* URL, const TCHAR* /*Parms*/, FString& Error)
{
	guard(appLaunchURL);
	if (!appIsWebAddress(URL))
	{
		GLog->Logf(NAME_Log, TEXT("Refusing to open address: %s"), URL ? URL : TEXT(""));
		Error = TEXT("Only http and https addresses can be opened");
		return;
	}
	if (appStricmp(URL, GProductWebSite) == 0)
		URL = GProductStorePage;
	const INT Len = appStrlen(URL);
	// The copy is made before the old address is freed, since URL may be the pointer returned by
	// appPendingLaunchURL.
	TCHAR* Copy = static_cast<TCHAR*>(appMalloc(SIZE_T(Len + 1) * sizeof(TCHAR), TEXT("new")));
	appMemcpy(Copy, URL, SIZE_T(Len + 1) * sizeof(TCHAR));
	if (GLaunchURLOnExit)
		appFree(GLaunchURLOnExit);
	GLaunchURLOnExit = Copy;
	appRequestExit(0);
	unguard;
}

const TCHAR* appPendingLaunchURL()
{
	return GLaunchURLOnExit;
}

// Takes the stored address, so a second call returns null. The result is a process handle like
// that of appCreateProc.
void* appLaunchPendingURL()
{
	guard(appLaunchPendingURL);
	TCHAR* URL = GLaunchURLOnExit;
	GLaunchURLOnExit = nullptr;
	if (!URL)
		return nullptr;
	void* Handle = nullptr;
	if (appIsWebAddress(URL))
	{
		ANSICHAR Narrow[1024];
		appToAnsi(URL, Narrow, sizeof(Narrow));
		// The address is passed as a single argument with no shell between, so characters such as
		// & keep their plain meaning.
		ANSICHAR Program[] = "xdg-open";
		ANSICHAR* Argv[] = {Program, Narrow, nullptr};
		GLog->Logf(NAME_Log, TEXT("Opening address: %s"), URL);
		const pid_t Pid = SpawnArgv(Argv);
		if (Pid > 0)
			Handle = reinterpret_cast<void*>(PTRINT(Pid));
	}
	appFree(URL);
	return Handle;
	unguard;
}

/*-----------------------------------------------------------------------------
    Machine facts.
-----------------------------------------------------------------------------*/

TCHAR GMachineOS[256] = {0};
TCHAR GMachineCPU[256] = {0};
UBOOL GIsAltivec = 0;
QWORD GPhysicalMemory = 0;
// Stays 0 when neither source in appDetectPlatformFacts gives a speed.
DOUBLE GCPUSpeedMHz = 0.0;

// Where the processor's facts are read from; tests give a file of their own.
static ANSICHAR GCpuInfoPath[1024] = "/proc/cpuinfo";

void appSetCpuInfoPath(const ANSICHAR* Path)
{
	const ANSICHAR* Use = Path && Path[0] ? Path : "/proc/cpuinfo";
	snprintf(GCpuInfoPath, sizeof(GCpuInfoPath), "%s", Use);
}

// Reads a decimal number ("1234.567") without the locale.
static DOUBLE ParseDecimal(const ANSICHAR* S)
{
	// Stops at the first character that does not fit, so "2400.5 x" gives 2400.5 and text without
	// leading digits gives 0.
	DOUBLE Value = 0.0;
	while (*S == ' ' || *S == '\t')
		S++;
	for (; *S >= '0' && *S <= '9'; S++)
		Value = Value * 10.0 + (*S - '0');
	if (*S == '.')
	{
		DOUBLE Scale = 0.1;
		for (S++; *S >= '0' && *S <= '9'; S++, Scale *= 0.1)
			Value += (*S - '0') * Scale;
	}
	return Value;
}

// Takes the first model name and the first nonzero speed, because the text repeats its block for
// each processor. Name is cut to fit NameCount and falls back to "Unknown CPU".
void appParseCpuInfo(const ANSICHAR* Text, ANSICHAR* Name, INT NameCount, DOUBLE& MHz)
{
	guard(appParseCpuInfo);
	MHz = 0.0;
	UBOOL bName = 0;
	if (Name && NameCount > 0)
		Name[0] = 0;
	for (const ANSICHAR* Line = Text; Line && *Line;)
	{
		const ANSICHAR* End = strchr(Line, '\n');
		const INT LineLen = End ? INT(End - Line) : INT(strlen(Line));
		const ANSICHAR* Colon = static_cast<const ANSICHAR*>(memchr(Line, ':', SIZE_T(LineLen)));
		if (Colon)
		{
			// Keys are padded before the colon, so the padding is trimmed before the exact length
			// test: "cpu MHz\t\t: 2400" leaves a key of 7 characters.
			INT KeyLen = INT(Colon - Line);
			while (KeyLen > 0 && (Line[KeyLen - 1] == ' ' || Line[KeyLen - 1] == '\t'))
				KeyLen--;
			const ANSICHAR* Value = Colon + 1;
			while (Value < Line + LineLen && (*Value == ' ' || *Value == '\t'))
				Value++;
			const INT ValueLen = INT(Line + LineLen - Value);
			if (!bName && KeyLen == 10 && strncmp(Line, "model name", 10) == 0 && ValueLen > 0 && Name && NameCount > 1)
			{
				const INT N = ValueLen < NameCount - 1 ? ValueLen : NameCount - 1;
				appMemcpy(Name, Value, SIZE_T(N));
				Name[N] = 0;
				bName = 1;
			}
			else if (MHz == 0.0 && KeyLen == 7 && strncmp(Line, "cpu MHz", 7) == 0)
			{
				ANSICHAR Number[64];
				const INT N = ValueLen < 63 ? ValueLen : 63;
				appMemcpy(Number, Value, SIZE_T(N));
				Number[N] = 0;
				MHz = ParseDecimal(Number);
			}
		}
		Line = End ? End + 1 : nullptr;
	}
	if (!bName && Name && NameCount > 0)
		strncpy(Name, "Unknown CPU", SIZE_T(NameCount - 1)), Name[NameCount - 1] = 0;
	unguard;
}

// Reads a small text file from /proc or /sys into Out (terminated).
static UBOOL ReadSmallFile(const ANSICHAR* Path, ANSICHAR* Out, INT OutCount)
{
	const int Fd = open(Path, O_RDONLY | O_CLOEXEC);
	if (Fd < 0)
		return 0;
	INT Used = 0;
	// Reads until the end, since one read may return only part of the file. Longer files are cut
	// at OutCount - 1 bytes.
	while (Used < OutCount - 1)
	{
		const ssize_t Got = read(Fd, Out + Used, SIZE_T(OutCount - 1 - Used));
		if (Got < 0 && errno == EINTR)
			continue;
		if (Got <= 0)
			break;
		Used += INT(Got);
	}
	close(Fd);
	Out[Used] = 0;
	return Used > 0;
}

static void AppendSpeed(DOUBLE MHz)
{
	TCHAR Suffix[64];
	// Adding 0.5 before the floor rounds to the nearest whole number: 2399.6 becomes 2400.
	appSnprintf(Suffix, ARRAY_COUNT(Suffix), TEXT(" @ %d MHz"), appFloor(MHz + 0.5));
	appStrncat(GMachineCPU, Suffix, ARRAY_COUNT(GMachineCPU));
}

void appDetectPlatformFacts(DOUBLE CpuSpeedOverrideMHz)
{
	guard(appDetectPlatformFacts);
	// Operating system.
	utsname Uts;
	if (uname(&Uts) == 0)
	{
		ANSICHAR OS[256];
		snprintf(OS, sizeof(OS), "%s %s", Uts.sysname, Uts.release);
		appFromAnsi(OS, GMachineOS, ARRAY_COUNT(GMachineOS));
	}
	else
		appStrcpy(GMachineOS, TEXT("Linux"));
	GLog->Logf(NAME_Init, TEXT("OS Type=%s"), GMachineOS);

	// Processor.
	{
		guard(UnixDetectCPU);
		static ANSICHAR CpuInfo[65536];
		ANSICHAR Name[200];
		DOUBLE MHz = 0.0;
		if (ReadSmallFile(GCpuInfoPath, CpuInfo, sizeof(CpuInfo)))
			appParseCpuInfo(CpuInfo, Name, sizeof(Name), MHz);
		else
			strcpy(Name, "Unknown CPU");
		if (MHz <= 0.0)
		{
			// This file counts in kHz, so 3600000 becomes 3600 MHz.
			ANSICHAR Khz[64];
			if (ReadSmallFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", Khz, sizeof(Khz)))
				MHz = ParseDecimal(Khz) / 1000.0;
		}
		GCPUSpeedMHz = MHz;
		appFromAnsi(Name, GMachineCPU, ARRAY_COUNT(GMachineCPU));
		GLog->Logf(NAME_Init, TEXT("CPU Type=%s"), GMachineCPU);
		GIsAltivec = 0;
		// No PowerPC vector unit here; the build uses no vector code paths of
		// its own (the compiler's baseline instructions only).
		GLog->Logf(NAME_Init, TEXT("This CPU's vector unit is not used: this build runs portable code."));
		unguard;
	}

	// Memory.
	const long Pages = sysconf(_SC_PHYS_PAGES);
	const long PageSize = sysconf(_SC_PAGESIZE);
	if (Pages > 0 && PageSize > 0)
	{
		// Both factors are widened first so that the product is formed in 64 bits.
		GPhysicalMemory = QWORD(Pages) * QWORD(PageSize);
		GLog->Logf(NAME_Init, TEXT("Physical RAM: %I64u bytes (%I64u megabytes)"), GPhysicalMemory,
		           GPhysicalMemory >> 20);
	}
	else
	{
		GPhysicalMemory = 0;
		GLog->Logf(NAME_Init, TEXT("Physical RAM size failure: err=%d"), errno);
	}

	// Clock speed: reported only; the time base is never rescaled.
	{
		guard(CheckCpuSpeed);
		GLog->Logf(NAME_Init, TEXT("CPU Speed=%f MHz"), GCPUSpeedMHz);
		AppendSpeed(GCPUSpeedMHz);
		// An override is added after the detected speed in GMachineCPU, so the text then shows
		// both. GCPUSpeedMHz keeps the detected value.
		if (CpuSpeedOverrideMHz > 0.0 && std::isfinite(CpuSpeedOverrideMHz))
		{
			GLog->Logf(NAME_Init, TEXT("CPU Speed Overridden=%f MHz"), CpuSpeedOverrideMHz);
			AppendSpeed(CpuSpeedOverrideMHz);
		}
		unguard;
	}
	unguard;
}
