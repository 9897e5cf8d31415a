// Control-channel operations the engine asks of a network driver.
#include "ZrEngineShells.h"

UBOOL appCloseServerControlChannel(UNetDriver* Driver)
{
	guard(appCloseServerControlChannel);
	// No network driver class is linked into this build yet, so no driver
	// has a server connection to close.
	(void)Driver;
	return 0;
	unguard;
}
