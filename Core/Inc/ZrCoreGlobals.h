// Core start-up state read across the system.
#pragma once

#include "CoreTypes.h"

// 1 from the launcher's start until after the final shutdown.
extern UBOOL GIsStarted;
