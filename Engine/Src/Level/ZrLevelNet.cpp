// A listening level's answers to its net driver, and the welcome that ends
// a client's login.
#include "ZrActor.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrNet.h"

EAcceptConnection ULevel::NotifyAcceptingConnection()
{
	guard(ULevel::NotifyAcceptingConnection);
	check(NetDriver);
	if (NetDriver->ServerConnection)
	{
		GLog->Logf(NAME_DevNet, TEXT("NotifyAcceptingConnection: Client refused"));
		return ACCEPTC_Reject;
	}
	// A server about to change maps ignores new clients: they retry after
	// the change.
	ALevelInfo* Info = GetLevelInfo();
	if (Info && Info->ServerTravelURL.Len())
	{
		GLog->Logf(NAME_DevNet, TEXT("NotifyAcceptingConnection: Server %s refused"), GetName());
		return ACCEPTC_Ignore;
	}
	GLog->Logf(NAME_DevNet, TEXT("NotifyAcceptingConnection: Server %s accept"), GetName());
	return ACCEPTC_Accept;
	unguard;
}

void ULevel::NotifyAcceptedConnection(UNetConnection* Connection)
{
	guard(ULevel::NotifyAcceptedConnection);
	check(NetDriver);
	check(!NetDriver->ServerConnection);
	GLog->Logf(NAME_NetComeGo, TEXT("Open %s %s %s"), GetName(), appTimestamp(),
	           *Connection->LowLevelGetRemoteAddress());
	unguard;
}

UBOOL ULevel::NotifyAcceptingChannel(UChannel* Channel)
{
	guard(ULevel::NotifyAcceptingChannel);
	check(Channel);
	check(Channel->Connection);
	check(Channel->Connection->Driver);
	UNetDriver* Driver = Channel->Connection->Driver;
	if (Driver->ServerConnection)
	{
		// A client takes the actors and voices the server sends.
		if (Channel->ChType == CHTYPE_Actor || Channel->ChType == CHTYPE_Voice)
			return 1;
		GLog->Logf(NAME_DevNet, TEXT("Client refusing unwanted channel of type %i"), Channel->ChType);
		return 0;
	}
	if (Channel->ChType == CHTYPE_Control && Channel->ChIndex == 0)
	{
		GLog->Logf(NAME_DevNet, TEXT("NotifyAcceptingChannel Control %i server %s: Accepted"), Channel->ChIndex,
		           *GetFullName());
		return 1;
	}
	if (Channel->ChType == CHTYPE_File)
	{
		GLog->Logf(NAME_DevNet, TEXT("NotifyAcceptingChannel File %i server %s: Accepted"), Channel->ChIndex,
		           *GetFullName());
		return 1;
	}
	GLog->Logf(NAME_DevNet, TEXT("NotifyAcceptingChannel %i %i server %s: Refused"), Channel->ChType, Channel->ChIndex,
	           *GetFullName());
	return 0;
	unguard;
}

UBOOL ULevel::NotifySendingFile(UNetConnection* /*Connection*/, FGuid /*GUID*/)
{
	guard(ULevel::NotifySendingFile);
	if (NetDriver && NetDriver->ServerConnection)
	{
		GLog->Logf(NAME_DevNet, TEXT("Server requested file: Refused"));
		return 0;
	}
	GLog->Logf(NAME_DevNet, TEXT("Client requested file: Allowed"));
	return 1;
	unguard;
}

void ULevel::NotifyReceivedFile(UNetConnection* /*Connection*/, INT /*PackageIndex*/, const TCHAR* /*Error*/,
                                UBOOL /*Skipped*/, INT /*Attempt*/)
{
	// A running level never asks for files. A peer can send one anyway, so
	// this is a warning, not the end of the program.
	GLog->Logf(NAME_Warning, TEXT("Level received unexpected file"));
}

void ULevel::WelcomePlayer(UNetConnection* Connection, const TCHAR* Optional)
{
	guard(ULevel::WelcomePlayer);
	check(Connection);
	// The connection's own driver: the net driver, or the demo driver of a
	// recording (which a standalone game has without a net driver).
	UNetDriver* Driver = Connection->Driver ? Connection->Driver : NetDriver;
	check(Driver);
	if (Connection->PackageMap && Driver->MasterMap)
		Connection->PackageMap->Copy(Driver->MasterMap);
	Connection->SendPackageMap(this);

	const TCHAR* LevelName = GetOuter() ? GetOuter()->GetName() : GetName();
	ALevelInfo* Info = appLevelInfo(this);
	const FString GameName = Info && Info->Game ? Info->Game->GetClass()->GetPathName() : FString();
	const INT Lone = Info && Info->bLonePlayer ? 1 : 0;
	if (Optional && *Optional)
		Connection->Logf(TEXT("WELCOME LEVEL=%s GAME=%s LONE=%i %s"), LevelName, *GameName, Lone, Optional);
	else
		Connection->Logf(TEXT("WELCOME LEVEL=%s GAME=%s LONE=%i"), LevelName, *GameName, Lone);
	Connection->FlushNet();
	unguard;
}
