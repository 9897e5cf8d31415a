// The guard stack's storage and the early fatal-error path.
#include "CoreTypes.h"

#include <cstdio>
#include <cstdlib>

thread_local INT ZrGuardBlock::GuardIndex = 0;
thread_local const ANSICHAR* ZrGuardBlock::GuardTexts[ZrGuardBlock::MaxTexts];

// Until the output devices exist, a failed assertion goes straight to the
// terminal and ends the process with status 1.
void appFailAssert(const ANSICHAR* Expr, const ANSICHAR* File, INT Line)
{
	fprintf(stderr, "Assertion failed: %s [File:%s] [Line: %i]\n", Expr, File, Line);
	fputs("\n\nExiting due to error\n", stderr);
	fflush(nullptr);
	_Exit(1);
}
