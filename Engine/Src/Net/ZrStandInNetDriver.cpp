// The stand-in network device: listening needs no socket.
#include "Engine.h"

IMPLEMENT_CLASS(UStandInNetDriver)

UBOOL UStandInNetDriver::InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error)
{
	guard(UStandInNetDriver::InitListen);
	return UNetDriver::InitListen(InNotify, ListenURL, Error);
	unguard;
}

UBOOL UStandInNetDriver::InitConnect(FNetworkNotify* /*InNotify*/, FURL& /*ConnectURL*/, FString& Error)
{
	Error = TEXT("The stand-in network device cannot connect");
	return 0;
}
