// Core start-up state.
#include "ZrCoreGlobals.h"

UBOOL GIsStarted = 0;
