// The internet package "IpDrv": the socket layer and the UDP net driver.
#pragma once

#include "ZrHTTPDownload.h"
#include "ZrSockets.h"
#include "ZrTcpNetDriver.h"
#include "ZrWebServer.h"
