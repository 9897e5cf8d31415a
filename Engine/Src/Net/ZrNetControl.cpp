// Control-channel operations the engine asks of a network driver.
#include "ZrEngineShells.h"
#include "ZrNet.h"

UBOOL appCloseServerControlChannel(UNetDriver* Driver)
{
	guard(appCloseServerControlChannel);
	// The server learns that the client left: close channel 0 of the server
	// connection and send it at once.
	UNetConnection* Connection = Driver ? Driver->ServerConnection : nullptr;
	UChannel* Control = Connection ? Connection->Channels[0] : nullptr;
	if (!Control)
		return 0;
	Control->Close();
	Connection->FlushNet();
	return 1;
	unguard;
}
