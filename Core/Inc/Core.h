// Convenience header: all of Core's public interface, for other modules and
// tools. Core's own sources include only what they use.
#pragma once

#include "CoreTypes.h"
#include "ZrMem.h"
#include "ZrLogHook.h"
#include "ZrChar.h"
#include "ZrFormat.h"
#include "FMalloc.h"
#include "FMallocAnsi.h"
#include "ZrTemplate.h"
#include "ZrSort.h"
#include "ZrChecksum.h"
#include "ZrFloat.h"
#include "ZrMath.h"
#include "ZrMathQuat.h"
#include "ZrInterpCurve.h"
