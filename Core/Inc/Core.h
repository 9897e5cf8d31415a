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
#include "ZrFloat.h"
#include "ZrMath.h"
#include "ZrMathQuat.h"
#include "ZrInterpCurve.h"
#include "ZrString.h"
#include "ZrArchive.h"
#include "ZrColor.h"
#include "ZrArraySerialize.h"
#include "ZrLazyArray.h"
#include "ZrTransArray.h"
#include "ZrParse.h"
