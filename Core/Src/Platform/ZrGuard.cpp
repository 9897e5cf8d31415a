// The guard stack's storage. The fatal-error road is in ZrError.cpp.
#include "CoreTypes.h"

constinit thread_local INT ZrGuardBlock::GuardIndex = 0;
constinit thread_local const ANSICHAR* ZrGuardBlock::GuardTexts[ZrGuardBlock::MaxTexts] = {};
