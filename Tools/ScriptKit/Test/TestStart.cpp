#include "ZrTestMain.h"

// The object system starts once per test process.
void ZrTestStartProcess()
{
	ZrTestStartObjectSystem();
}
