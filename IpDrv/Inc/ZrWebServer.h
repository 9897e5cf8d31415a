// The web server's state shared by its natives. Only the root folder is
// here: the web request and response natives are not built (their rows in
// the native catalogue have no function, so a package declaring them does
// not bind).
#pragma once

#include "Core.h"

// The real path of the folder the web server serves, as the file system
// names it; empty until a web server sets it.
extern FString WebRootRealPath;
