// The interface through which a net driver reports to its owner: the level
// of a server, or the pending level of a client that is connecting.
#pragma once

#include "Core.h"

class ULevel;
class UNetConnection;
class UChannel;

// Answers of NotifyAcceptingConnection.
enum EAcceptConnection
{
	ACCEPTC_Reject = 0,
	ACCEPTC_Accept = 1,
	ACCEPTC_Ignore = 2,
};

class FNetworkNotify
{
public:
	virtual ~FNetworkNotify() noexcept(false) {}
	// Whether a new client may connect now.
	virtual EAcceptConnection NotifyAcceptingConnection() = 0;
	// A client's connection was accepted.
	virtual void NotifyAcceptedConnection(UNetConnection* Connection) = 0;
	// Whether a channel the peer opened is accepted.
	virtual UBOOL NotifyAcceptingChannel(UChannel* Channel) = 0;
	// The level the driver serves (null for a pending level).
	virtual ULevel* NotifyGetLevel() = 0;
	// One control-channel text line arrived.
	virtual void NotifyReceivedText(UNetConnection* Connection, const TCHAR* Text) = 0;
	// Whether the requested package may be sent.
	virtual UBOOL NotifySendingFile(UNetConnection* Connection, FGuid GUID) = 0;
	// A download finished (Error empty when it succeeded); Attempt counts
	// the connection's download methods from 0.
	virtual void NotifyReceivedFile(UNetConnection* Connection, INT PackageIndex, const TCHAR* Error, UBOOL Skipped,
	                                INT Attempt) = 0;
	// Progress texts for the display.
	virtual void NotifyProgress(const TCHAR* CmdStr, const TCHAR* Str1, const TCHAR* Str2, FLOAT Seconds) = 0;
};
