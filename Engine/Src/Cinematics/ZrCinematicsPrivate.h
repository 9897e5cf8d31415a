// What the cinematics sources share among themselves.
#pragma once

#include "ZrSceneManager.h"

// Seconds from content as the time line counts them: a negative or
// non-finite value counts as 0, with one warning per object.
FLOAT appSceneSeconds(UObject* Owner, FLOAT Seconds);

// The edit hooks' step: prepares the path of the matinee tools' selected
// scene, when there is one.
void appPrepareSelectedScenePath();

// A fraction raised to at least 0.0001 and then lowered to at most 100; a
// value that is not a number comes out as 0.0001.
inline FLOAT appClampScenePct(FLOAT Pct)
{
	const FLOAT Raised = Pct >= 0.0001f ? Pct : 0.0001f;
	return Raised <= 100.f ? Raised : 100.f;
}
