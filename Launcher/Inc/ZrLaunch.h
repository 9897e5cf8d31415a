// The launcher: the program's entry, its command line, the matchmaking kit,
// the splash and engine creation. The native catalogue and registration
// are the Registration library's (ZrNativeRegistration.h).
#pragma once

#include "Engine.h"
#include "ZrNativeRegistration.h"

/*-----------------------------------------------------------------------------
    Command line.
-----------------------------------------------------------------------------*/

enum
{
	LAUNCHER_CMDLINE_CHARS = 1024
};

// Joins the arguments after the program's path with single blanks (no
// quoting). The text is cut, never overflowed, at Count - 1 characters.
void appBuildLauncherCmdLine(INT ArgC, ANSICHAR** ArgV, TCHAR* Out, INT Count);
// Appends Text after a blank (none when Out is empty), cut to Count - 1.
void appAppendCmdLine(TCHAR* Out, INT Count, const TCHAR* Text);

/*-----------------------------------------------------------------------------
    Matchmaking kit.

    The kit's operations as function pointers, so that a build with the kit
    (or a test) can put its own in. Without the kit nothing waits and the
    notifications do nothing.
-----------------------------------------------------------------------------*/

struct FGameRangerKit
{
	INT (*CheckFileForCmd)();
	void (*GetWaitingCmd)();
	INT (*IsHostCmd)();
	INT (*IsJoinCmd)();
	const ANSICHAR* (*GetJoinAddressStr)();
	DWORD (*GetPortNumber)();
	void (*HostReady)();
	void (*HostClosed)();
};
extern FGameRangerKit GGameRanger;
// The kit's stand-in: no command, notifications do nothing.
FGameRangerKit appNoGameRangerKit();
extern UBOOL GameRangerClientsWaiting;

// A join address the kit hands over is used only when it is a host name
// (letters, digits, '-' and '.', labels of 1 to 63 characters not starting
// or ending with '-', at most 253 characters) or a dotted IPv4 address, and
// the port is 1 to 65535.
UBOOL appIsValidJoinAddress(const ANSICHAR* Address, DWORD Port);
// Asks the kit for a waiting command and appends what it asks for.
void appApplyGameRangerCmd(TCHAR* CmdLine, INT Count);
// Called by the game engine once a map has loaded.
void AlertGameRangerHostReady();

/*-----------------------------------------------------------------------------
    Launcher.
-----------------------------------------------------------------------------*/

// Whether the launcher makes the executable's folder the working directory
// (tests that run the launcher in-process turn it off).
extern UBOOL GLauncherSetsWorkingDir;
// Called (when set) right after the native class registration: tests
// register classes of their own there.
extern void (*GLauncherAfterRegistration)();

// The program: returns the exit status (0, or 1 after a fatal error).
INT LauncherMain(INT ArgC, ANSICHAR** ArgV);
// Shows the splash bitmap when a display exists; silently skipped otherwise.
void InitSplash(const TCHAR* Filename);
// Creates and initialises the engine; null after a one-shot switch
// ("consolecommand=", "testrendev=").
UEngine* InitEngine();
// Whether the splash is shown for this launcher command line.
UBOOL appWantsSplash(const TCHAR* LauncherCmdLine);
// Whether a command line runs the dedicated server: the switch "-SERVER",
// or "SERVER" as its first word ("Korrin SERVER TestMap").
UBOOL appIsServerCommandLine(const TCHAR* CmdLine);
// The splash bitmap's path for the package.
FString appSplashPath(const TCHAR* LauncherCmdLine, const TCHAR* Package);

/*-----------------------------------------------------------------------------
    The command-line tools ("zrc", a link to the program).
-----------------------------------------------------------------------------*/

// Whether the program was started under the tools' name: the last part of
// its path is "zrc".
UBOOL appIsToolProgramName(const ANSICHAR* Argv0);
// The name "zrc" knows each registered commandlet by: its class name
// without "Commandlet", in lower case ("server", "qmodunpack", ...).
TArray<FString> appCommandletNames();
// The commandlet class a first word names: a registered commandlet's name
// in any case, or "Package.Class" loaded as a commandlet class; null when
// there is none.
UClass* appFindCommandletClass(const TCHAR* Word);
// Runs the commandlet the tool's command line names with the rest of the
// line and returns its result; "help" lists the commandlets (0), an unknown
// or missing name lists them too (1).
INT appRunCommandlet(const TCHAR* CmdLine);
