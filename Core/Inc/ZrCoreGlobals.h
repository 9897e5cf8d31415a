// Core start-up state read across the system: the started flag and the
// core command line.
#pragma once

#include "CoreTypes.h"

// 1 from the launcher's start until after the final shutdown.
extern UBOOL GIsStarted;

enum
{
	CMD_LINE_CHARS = 4096
};
// The core command line (filled at start-up, or from a "COMMAND=" file).
extern TCHAR GCmdLine[CMD_LINE_CHARS];
const TCHAR* appCmdLine();
