// A small program the signal tests start and signal: it brings the platform
// layer up with a log file, then plays one part of a run.
//
//   ZrSignalChild <mode> <log file> [extra]
//
//   mainloop   runs a main loop until an exit signal asks it to end, then
//              shuts down in order (status 0)
//   hold       like mainloop, but keeps running after the exit request, so
//              that a second exit signal finds it
//   preloop    waits before the main loop starts (a Ctrl-C gives 42)
//   segv       writes through a null pointer inside a guarded function
//   overflow   recurses until the stack runs out
//   relaunch   asks for a relaunch with the extra text and exits; the new
//              process runs in mode "relaunched"
//   relaunched writes its arguments, one a line, to the log file's name
//              plus ".args" (through a temporary file and a rename)
//
// "READY" on standard output tells the test that the handlers are in place.
#include "Core.h"
#include "ZrStartup.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
void Ready()
{
	fputs("READY\n", stdout);
	fflush(stdout);
}

// Polls the exit request the way the main loop does.
void MainLoop(UBOOL bHold)
{
	guard(MainLoop);
	GIsRunning = 1;
	Ready();
	while (!appPollExitSignals())
		appSleep(0.005f);
	GLog->Log(TEXT("Main loop ended by request"));
	if (bHold)
	{
		guard(SlowShutdown);
		fputs("EXITREQ\n", stdout);
		fflush(stdout);
		for (;;)
			appSleep(0.005f);
		unguard;
	}
	GIsRunning = 0;
	unguard;
}

void WaitBeforeMainLoop()
{
	guard(WaitBeforeMainLoop);
	Ready();
	for (;;)
		appSleep(0.005f);
	unguard;
}

__attribute__((no_sanitize("address", "undefined"))) ZR_NOINLINE void WriteThrough(volatile INT* P)
{
	*P = 1;
}

void CrashingFunction()
{
	guard(CrashingFunction);
	Ready();
	volatile INT* Null = nullptr;
	WriteThrough(Null);
	unguard;
}

volatile INT RecurseLimit = MAXINT;

ZR_NOINLINE INT Recurse(INT Depth)
{
	guard(Recurse);
	if (Depth >= RecurseLimit)
		return 0;
	volatile BYTE Frame[256];
	Frame[Depth & 255] = BYTE(Depth);
	return Recurse(Depth + 1) + Frame[(Depth + 1) & 255];
	unguard;
}

int Relaunched(int argc, char** argv)
{
	std::string Name = std::string(argv[2]) + ".args";
	std::string Temp = Name + ".tmp";
	FILE* F = fopen(Temp.c_str(), "w");
	if (!F)
		return 3;
	for (int i = 1; i < argc; i++)
		fprintf(F, "%s\n", argv[i]);
	fclose(F);
	return rename(Temp.c_str(), Name.c_str()) == 0 ? 0 : 3;
}
} // namespace

int main(int argc, char** argv)
{
	if (argc < 3)
	{
		fputs("usage: ZrSignalChild <mode> <log file> [extra]\n", stderr);
		return 2;
	}
	const char* Mode = argv[1];
	if (strcmp(Mode, "relaunched") == 0)
		return Relaunched(argc, argv);

	appInstallDefaultMalloc();
	FName::StaticInit();
	appPlatformPreInit();
	TCHAR LogName[1024];
	appFromAnsi(argv[2], LogName, ARRAY_COUNT(LogName));
	FOutputDeviceFile* Log = new FOutputDeviceFile(LogName);
	appInstallOutputDevices(Log, nullptr, nullptr);
	GLog->Log(TEXT("Child started"));
	appPlatformInit(TEXT(""));

	int Status = 0;
	{
		guard(ChildMain);
		if (strcmp(Mode, "mainloop") == 0 || strcmp(Mode, "hold") == 0)
			MainLoop(strcmp(Mode, "hold") == 0);
		else if (strcmp(Mode, "preloop") == 0)
			WaitBeforeMainLoop();
		else if (strcmp(Mode, "segv") == 0)
			CrashingFunction();
		else if (strcmp(Mode, "overflow") == 0)
		{
			Ready();
			Status = Recurse(0);
		}
		else if (strcmp(Mode, "relaunch") == 0)
		{
			TCHAR Parms[1024];
			appFromAnsi(argc > 3 ? argv[3] : "", Parms, ARRAY_COUNT(Parms));
			if (!appSetRelaunchOnExit(Parms))
				Status = 4;
		}
		else
			Status = 2;
		unguard;
	}

	appPlatformPreExit();
	appPlatformExit();
	GLog->Log(TEXT("Child exits in order"));
	GLog = appLogStandby();
	delete Log;
	FName::StaticExit();
	return Status;
}
