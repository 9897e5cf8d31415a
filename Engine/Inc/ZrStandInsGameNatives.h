// Stand-ins the content cache of the module GameNatives replaces.
#pragma once

#include "ZrLevel.h"

// The cache manager's records of Kind ("Game"); null for an unknown kind.
// The game records start empty and tests fill them (appCacheGameRecords).
TArray<FStandInGameRecord>* appCacheGetRecords(const TCHAR* Kind);
TArray<FStandInGameRecord>& appCacheGameRecords();
