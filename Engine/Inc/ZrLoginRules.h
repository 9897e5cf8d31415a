// Rules of the client's side of the login that tools share with the
// pending level: how a server's UPGRADE reads, and which URL options carry
// passwords.
#pragma once

#include "CoreTypes.h"

// The Engine [Errors] key of a server's UPGRADE line with this MINVER:
// "ServerOutdated" when this client's version is above what the server
// takes as its least, else "ClientOutdated".
const TCHAR* appUpgradeReasonKey(INT MinVer);
// Whether a URL option (its key, any case) carries a password: any key
// that ends in "PASSWORD" (Password=, AdminPassword=, ...).
UBOOL appIsPasswordOption(const TCHAR* Option);
