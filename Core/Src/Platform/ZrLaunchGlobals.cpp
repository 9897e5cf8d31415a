// The program's run mode and frame clock.
#include "ZrLaunchGlobals.h"

#include "ZrChar.h"

// Holds start-up defaults for the run mode and frame clock, and widens the module name on request.
UBOOL GIsClient = 0;
UBOOL GIsServer = 0;
UBOOL GIsBenchmarking = 0;
UBOOL GIsRecordingMovie = 0;

UBOOL GUseFixedTimeStep = 0;
FLOAT GFixedTimeStep = 0.f;
DOUBLE GCurrentTime = 0.0;
FLOAT GDeltaTime = 0.f;
DWORD GScriptCycles = 0;
QWORD GBaseCycles = 0;
QWORD GTicks = 0;
DOUBLE GTempDouble = 0.0;

FExec* GExec = nullptr;

const ANSICHAR* GModule = "Korrin";
TCHAR GMachineVideo[256] = TEXT("Unknown");

const TCHAR* appPackage()
{
	// Each call rewrites this one buffer, so earlier returned pointers see the new text.
	static TCHAR Result[64];
	appFromAnsi(GModule ? GModule : "", Result, ARRAY_COUNT(Result));
	return Result;
}
