// The memory cache's time base, until the platform layer's appCycles and
// GSecondsPerCycle take its place: CLOCK_MONOTONIC in nanoseconds, kept as a
// wrapping 32-bit count (so one interval may last at most 4.29 s).
#pragma once

#include "CoreTypes.h"

#include <time.h>

namespace ZrCacheClock
{
static inline DWORD Cycles()
{
	timespec Now;
	clock_gettime(CLOCK_MONOTONIC, &Now);
	return DWORD(QWORD(Now.tv_sec) * 1000000000ull + QWORD(Now.tv_nsec));
}
static constexpr DOUBLE SecondsPerCycle = 1e-9;
} // namespace ZrCacheClock
