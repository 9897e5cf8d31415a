// The net driver base (clock, connections, configuration, SOCKETS) and the
// package map of a connection.
#include "Engine.h"

IMPLEMENT_CLASS(UNetDriver)
IMPLEMENT_CLASS(UPackageMapLevel)

/*-----------------------------------------------------------------------------
    UNetDriver.
-----------------------------------------------------------------------------*/

UNetDriver::UNetDriver() : ClientConnections()
{
	guard(UNetDriver::UNetDriver);
	Time = 0.0;
	ServerConnection = nullptr;
	Notify = nullptr;
	// The actor class's role properties, which the actor channel swaps on
	// the wire; a build without the actor script side leaves them unset.
	RoleProperty = RemoteRoleProperty = nullptr;
	if (UClass* ActorClass = FindObject<UClass>(reinterpret_cast<UObject*>(ANY_PACKAGE), TEXT("Actor")))
	{
		RoleProperty = Cast<UProperty>(ActorClass->FindObjectField(FName(TEXT("Role"))));
		RemoteRoleProperty = Cast<UProperty>(ActorClass->FindObjectField(FName(TEXT("RemoteRole"))));
	}
	MasterMap = ConstructObject<UPackageMap>(UPackageMap::StaticClass(), UObject::GetTransientPackage());
	for (INT i = 0; i < 64; i++)
	{
		VoiceInfos[i] = nullptr;
		for (INT j = 0; j < 64; j++)
			VoiceAckMap[i][j] = USOCK_Closed;
	}
	unguard;
}

void UNetDriver::StaticConstructor()
{
	guard(UNetDriver::StaticConstructor);
	MaxClientRate = 15000;
	MaxInternetClientRate = 10000;
	MaxClientCallsPerSecond = NET_DEFAULT_CALLS_PER_SECOND;
	LoadReportPeriod = 10.f;
	appDeclareConfigMembers(this);
	unguard;
}

UBOOL UNetDriver::InitConnect(FNetworkNotify* InNotify, FURL& /*ConnectURL*/, FString& /*Error*/)
{
	Notify = InNotify;
	return 1;
}

UBOOL UNetDriver::InitListen(FNetworkNotify* InNotify, FURL& /*ListenURL*/, FString& /*Error*/)
{
	Notify = InNotify;
	return 1;
}

void UNetDriver::TickDispatch(FLOAT DeltaTime)
{
	guard(UNetDriver::TickDispatch);
	// A step that is not a number, or negative, does not move the clock.
	if (DeltaTime > 0.f && DeltaTime < 1e30f)
		Time += DeltaTime;
	SendCycles = RecvCycles = 0;
	if (!ServerConnection)
		for (INT i = ClientConnections.Num() - 1; i >= 0; i--)
			if (i < ClientConnections.Num() && ClientConnections(i)->State == USOCK_Closed)
			{
				UNetConnection* Closed = ClientConnections(i);
				appNetDestroyObject(Closed);
				if (i < ClientConnections.Num() && ClientConnections(i) == Closed)
					ClientConnections.Remove(i);
			}
	unguard;
}

void UNetDriver::TickFlush()
{
	guard(UNetDriver::TickFlush);
	if (ServerConnection)
		ServerConnection->Tick();
	for (INT i = 0; i < ClientConnections.Num(); i++)
		ClientConnections(i)->Tick();
	unguard;
}

void UNetDriver::NotifyActorDestroyed(AActor* Actor)
{
	guard(UNetDriver::NotifyActorDestroyed);
	// Every connection closes the actor's channel and forgets it as a
	// one-shot actor.
	for (INT i = ClientConnections.Num() - 1; i >= 0; i--)
	{
		UNetConnection* Connection = ClientConnections(i);
		if (UActorChannel** Channel = Connection->ActorChannels.Find(Actor))
			if (*Channel)
				(*Channel)->Close();
		Connection->SentTemporaries.RemoveItem(Actor);
	}
	unguard;
}

UBOOL UNetDriver::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UNetDriver::Exec);
	if (ParseCommand(&Cmd, TEXT("SOCKETS")))
	{
		Ar.Logf(TEXT("Connections:"));
		auto Describe = [&Ar](UNetConnection* Connection)
		{
			for (INT i = 0; i < Connection->OpenChannels.Num(); i++)
			{
				UChannel* Channel = Connection->OpenChannels(i);
				Ar.Logf(TEXT("      Channel %i: %s"), Channel->ChIndex, *Channel->Describe());
			}
		};
		if (ServerConnection)
		{
			Ar.Logf(TEXT("   Server %s"), *ServerConnection->LowLevelDescribe());
			Describe(ServerConnection);
		}
		for (INT i = 0; i < ClientConnections.Num(); i++)
		{
			Ar.Logf(TEXT("   Client %s"), *ClientConnections(i)->LowLevelDescribe());
			Describe(ClientConnections(i));
		}
		return 1;
	}
	if (ParseCommand(&Cmd, TEXT("NETLOAD")))
	{
		Ar.Log(*LoadLine(LoadFigures()));
		return 1;
	}
	return 0;
	unguard;
}

void UNetDriver::Destroy()
{
	guard(UNetDriver::Destroy);
	{
		guard(DestroyServerConnection);
		if (ServerConnection)
		{
			UNetConnection* Connection = ServerConnection;
			appNetDestroyObject(Connection);
			ServerConnection = nullptr;
		}
		unguard;
	}
	{
		guard(DestroyClientConnections);
		while (ClientConnections.Num())
		{
			UNetConnection* Connection = ClientConnections(0);
			appNetDestroyObject(Connection);
			if (ClientConnections.Num() && ClientConnections(0) == Connection)
				ClientConnections.Remove(0);
		}
		unguard;
	}
	// The talkers left after the connections went (a client's records of
	// other talkers have no channel of their own).
	for (INT i = 0; i < VOICE_MAX_CHATTERS; i++)
	{
		FVoiceInfo::Free(VoiceInfos[i]);
		VoiceInfos[i] = nullptr;
	}
	LowLevelDestroy();
	appNetDestroyObject(MasterMap);
	MasterMap = nullptr;
	USubsystem::Destroy();
	unguard;
}

void UNetDriver::Serialize(FArchive& Ar)
{
	guard(UNetDriver::Serialize);
	USubsystem::Serialize(Ar);
	for (INT i = 0; i < ClientConnections.Num(); i++)
		Ar << *reinterpret_cast<UObject**>(&ClientConnections(i));
	Ar << *reinterpret_cast<UObject**>(&ServerConnection) << *reinterpret_cast<UObject**>(&MasterMap)
	   << *reinterpret_cast<UObject**>(&RoleProperty) << *reinterpret_cast<UObject**>(&RemoteRoleProperty);
	// Every talker's voice sound stays while its record does.
	if (!Ar.IsLoading() && !Ar.IsSaving())
		for (INT i = 0; i < VOICE_MAX_CHATTERS; i++)
			if (VoiceInfos[i])
				Ar << *reinterpret_cast<UObject**>(&VoiceInfos[i]->VoiceSound);
	unguard;
}

/*-----------------------------------------------------------------------------
    UPackageMapLevel.
-----------------------------------------------------------------------------*/

namespace
{
// The connection's actor channel for Actor, or null.
UChannel* FindActorChannel(UNetConnection* Connection, UObject* Actor)
{
	if (!Connection)
		return nullptr;
	for (INT i = 0; i < Connection->OpenChannels.Num(); i++)
	{
		UChannel* Channel = Connection->OpenChannels(i);
		if (Channel && Channel->ChType == CHTYPE_Actor && appNetChannelActor(Channel) == Actor)
			return Channel;
	}
	return nullptr;
}
} // namespace

UBOOL UPackageMapLevel::CanSerializeObject(UObject* Obj)
{
	guard(UPackageMapLevel::CanSerializeObject);
	return !appNetIsRuntimeActor(Obj) || FindActorChannel(Connection, Obj) != nullptr;
	unguard;
}

UBOOL UPackageMapLevel::SerializeObject(FArchive& Ar, UClass* Class, UObject*& Obj)
{
	guard(UPackageMapLevel::SerializeObject);
	if (Ar.IsLoading())
	{
		Obj = nullptr;
		BYTE bChannel = 0;
		Ar.SerializeBits(&bChannel, 1);
		if (bChannel)
		{
			DWORD Index = 0;
			Ar.SerializeInt(Index, MAX_CHANNELS);
			if (Index > 0 && Index < DWORD(MAX_CHANNELS) && !Ar.IsError() && Connection)
			{
				UChannel* Channel = Connection->Channels[Index];
				if (Channel && Channel->ChType == CHTYPE_Actor && !Channel->Closing)
					Obj = appNetChannelActor(Channel);
			}
		}
		else
		{
			DWORD Index = 0;
			Ar.SerializeInt(Index, DWORD(MaxObjectIndex));
			// A server takes from its clients only objects it has loaded
			// (anything else reads as None): a client must not make it load
			// whatever its packages hold. A client loads what its server
			// names (the classes of the actors it spawns).
			const UBOOL bServer = Connection && Connection->Driver && !Connection->Driver->ServerConnection;
			if (!Ar.IsError())
				Obj = IndexToObject(INT(Index), !bServer);
		}
		if (Obj && Class && !Obj->IsA(Class))
		{
			if (!Connection || Connection->AllowPeerLog())
				GLog->Logf(TEXT("Forged object: got %s, expecting %s"), *appNetLogText(*Obj->GetFullName()),
				           *Class->GetFullName());
			Obj = nullptr;
		}
		return 1;
	}

	if (appNetIsRuntimeActor(Obj))
	{
		UChannel* Channel = FindActorChannel(Connection, Obj);
		BYTE Bit = 1;
		Ar.SerializeBits(&Bit, 1);
		DWORD Index = Channel ? DWORD(Channel->ChIndex) : 0;
		Ar.SerializeInt(Index, MAX_CHANNELS);
		return Channel && Channel->OpenAcked;
	}
	const INT Index = Obj ? ObjectToIndex(Obj) : INDEX_NONE;
	if (Index != INDEX_NONE)
	{
		BYTE Bit = 0;
		Ar.SerializeBits(&Bit, 1);
		DWORD Value = DWORD(Index);
		Ar.SerializeInt(Value, DWORD(MaxObjectIndex));
		return 1;
	}
	BYTE Bit = 1;
	Ar.SerializeBits(&Bit, 1);
	DWORD Zero = 0;
	Ar.SerializeInt(Zero, MAX_CHANNELS);
	return 1;
	unguard;
}
