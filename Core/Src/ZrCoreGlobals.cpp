// Core start-up state.
#include "ZrCoreGlobals.h"

UBOOL GIsStarted = 0;
TCHAR GCmdLine[CMD_LINE_CHARS] = {0};

const TCHAR* appCmdLine()
{
	return GCmdLine;
}
