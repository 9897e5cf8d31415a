// A small program the core start-up tests run in a temporary installation:
// it starts the core the way the launcher does, logs a few lines, and shuts
// down again.
//
//   ZrCoreBoot [command line words...]
//
// The words are joined with blanks into the command line. Besides the
// core's own switches it understands:
//   -bootdevnet   logs a "DevNet" line (to test the suppression list)
//   -bootsetini   changes a value in the user ini (to test that changed
//                 files are written at exit)
//   -bootexec=X   runs X as a console command on GSys (blanks as '+')
//
// Exit status: 0 after a normal run, 1 after a fatal error.
#include "Core.h"

#include <cstdio>
#include <string>

namespace
{
FMallocAnsi Malloc;
FOutputDeviceAnsiError Error;
FFeedbackContextAnsi Warn;
FFileManagerLinux FileManager;

void Run(const TCHAR* CmdLine, FOutputDeviceFile* Log)
{
	guard(CoreBootMain);
	appInit(TEXT("Korrin"), CmdLine, &Malloc, Log, &Error, &Warn, &FileManager, &FConfigCacheIni::Factory, 1);
	GLog->Log(TEXT("CoreBoot: started"));
	if (ParseParam(appCmdLine(), TEXT("bootdevnet")))
		GLog->Log(NAME_DevNet, TEXT("CoreBoot: a DevNet line"));
	if (ParseParam(appCmdLine(), TEXT("bootsetini")))
		GConfig->SetString(TEXT("CoreBoot"), TEXT("Touched"), TEXT("1"), TEXT("User"));
	TCHAR Command[256];
	if (Parse(appCmdLine(), TEXT("bootexec="), Command, ARRAY_COUNT(Command)))
	{
		for (TCHAR* C = Command; *C; C++)
			if (*C == '+')
				*C = ' ';
		if (!GSys || !GSys->Exec(Command, *GLog))
			GLog->Logf(TEXT("CoreBoot: command not handled: %s"), Command);
	}
	GLog->Logf(TEXT("CoreBoot: search paths %i"), GPackageSearchPaths.Paths.Num());
	appPreExit();
	unguard;
}
} // namespace

int main(int argc, char** argv)
{
	// The command line, joined with single blanks.
	std::string Joined;
	for (int i = 1; i < argc; i++)
	{
		if (i > 1)
			Joined += ' ';
		Joined += argv[i];
	}
	static TCHAR CmdLine[CMDLINE_CHARS];
	appFromAnsi(Joined.c_str(), CmdLine, ARRAY_COUNT(CmdLine));

	GIsStarted = 1;
	FOutputDeviceFile* Log = new FOutputDeviceFile();
	const INT Status = appRunGuarded([&] { Run(CmdLine, Log); });
	appExit();
	GIsStarted = 0;
	GLog->Logf(TEXT("CoreBoot: exit status %i"), Status);
	GLog = appLogStandby();
	delete Log;
	return Status;
}
