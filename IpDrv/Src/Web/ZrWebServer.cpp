// The web server's shared state.
#include "ZrWebServer.h"

FString WebRootRealPath;
