// The actor channel's receiving side: a client creates the actor named by
// the opening bunch, applies the property values that follow and runs the
// calls the server sent; a server accepts the calls a client may make and
// refuses property values.
//
// Everything here comes from the peer. A bunch that names an element past a
// property's array, a byte past its enumeration, a field or function the
// class cannot find, or an actor that cannot be made breaks the channel on a
// client (it ignores everything after) and closes the connection on a
// server. Values read only to be dropped are destroyed before their scratch
// memory is released.
#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrNetParms.h"
#include "ZrURL.h"

namespace
{
// Draw types run from none (0) to the fluid surface (12).
enum : INT
{
	DRAW_TYPE_COUNT = 13,
};

// The number of values a byte property may hold: its enumeration's count,
// or for the actor's role, physics and draw-type bytes (which carry no
// enumeration) the engine's own ranges; 256 for any other byte.
INT ByteValueCount(UProperty* Property)
{
	UByteProperty* Byte = Cast<UByteProperty>(Property);
	if (!Byte)
		return 256;
	if (Byte->Enum && Byte->Enum->Names.Num() > 0)
		return Byte->Enum->Names.Num();
	if (Property->GetOwnerClass() != AActor::StaticClass())
		return 256;
	const FName Name = Property->GetFName();
	if (Name == FName(TEXT("Role")) || Name == FName(TEXT("RemoteRole")))
		return ROLE_Authority + 1;
	if (Name == FName(TEXT("Physics")))
		return PHYS_MAX + 1;
	if (Name == FName(TEXT("DrawType")))
		return DRAW_TYPE_COUNT;
	return 256;
}

// Destroys the values of the properties of Function that need it and lie
// inside its parameter block.
void DestroyParms(UFunction* Function, BYTE* Parms)
{
	for (UProperty* P = Function->ConstructorLink; P; P = P->ConstructorLinkNext)
		if (P->Offset < Function->ParmsSize)
			P->DestroyValue(Parms + P->Offset);
}
} // namespace

UBOOL appEvaluateRepCondition(AActor* Actor, UClass* OwnerClass, INT RepOffset)
{
	guard(appEvaluateRepCondition);
	if (!Actor || !OwnerClass || RepOffset < 0 || RepOffset >= OwnerClass->Script.Num())
		return 0;
	FFrame Frame(Actor, OwnerClass, RepOffset, nullptr);
	UBOOL Result = 0;
	Frame.Step(Actor, &Result);
	return Result != 0;
	unguard;
}

UFunction* appTopFunction(UFunction* Function)
{
	// A chain of super functions is short; the bound keeps a damaged one
	// from looping.
	for (INT i = 0; Function && Function->GetSuperFunction() && i < 256; i++)
		Function = Function->GetSuperFunction();
	return Function;
}

void UActorChannel::BreakChannel(const TCHAR* Why)
{
	guard(UActorChannel::BreakChannel);
	UNetDriver* Driver = Connection ? Connection->Driver : nullptr;
	if (Driver && !Driver->ServerConnection)
		Connection->CloseCorrupt(Why);
	else
		ZR_NET_TRACE(TEXT("Actor channel %i broken: %s"), ChIndex, Why);
	bBroken = 1;
	unguard;
}

UBOOL UActorChannel::ReceiveOpening(FInBunch& Bunch, UBOOL& bSpawned)
{
	guard(UActorChannel::ReceiveOpening);
	if (!Bunch.bOpen)
	{
		GLog->Logf(NAME_Warning, TEXT("New actor channel received non-open packet: %i/%i/%i"), INT(Bunch.bOpen),
		           INT(Bunch.bClose), INT(Bunch.bReliable));
		BreakChannel(TEXT("non-open first bunch"));
		return 0;
	}
	UObject* Object = nullptr;
	Bunch << Object;
	AActor* NewActor = Cast<AActor>(Object);
	if (!NewActor)
	{
		UClass* Class = Cast<UClass>(Object);
		if (!Class || !Class->IsChildOf(AActor::StaticClass()) || Bunch.IsError())
		{
			GLog->Logf(NAME_Warning, TEXT("Received invalid actor class '%s'"),
			           Object ? *appNetLogText(Object->GetName(), 64) : TEXT(""));
			BreakChannel(TEXT("invalid actor class"));
			return 0;
		}
		FVector Location(0, 0, 0);
		SerializeCompressedLocation(Bunch, Location);
		FRotator Rotation(0, 0, 0);
		AActor* Defaults = reinterpret_cast<AActor*>(Class->GetDefaults());
		if (Class->Defaults.Num() >= INT(sizeof(AActor)) && Defaults->bRotationInOpenBunch)
			SerializeCompRotator(Bunch, Rotation);
		// A level is needed to spawn in; a class that cannot be spawned
		// (abstract, refused by the level) breaks the channel.
		if (Level && !(Class->ClassFlags & CLASS_Abstract))
			NewActor = Level->SpawnActor(Class, NAME_None, Location, Rotation, nullptr, 1, 1, nullptr, nullptr, 1);
		if (!NewActor)
		{
			GLog->Logf(NAME_Warning, TEXT("Received actor class '%s' could not be spawned"),
			           *appNetLogText(Class->GetName(), 64));
			BreakChannel(TEXT("spawn failed"));
			return 0;
		}
		if (NewActor->bDeleteMe)
			GLog->Logf(TEXT("Client received and deleted instantly %s"), NewActor->GetName());
		bSpawned = 1;
	}
	else if (NewActor->bDeleteMe || (Connection->ActorChannels.Find(NewActor) != nullptr))
	{
		// An actor that is going away or already has its channel here.
		GLog->Logf(NAME_Warning, TEXT("Received invalid actor class '%s'"), *appNetLogText(NewActor->GetName(), 64));
		BreakChannel(TEXT("actor unusable"));
		return 0;
	}
	GLog->Logf(NAME_DevNetTraffic, TEXT("      Spawn %s:"), *NewActor->GetFullName());
	SetChannelActor(NewActor);
	return 1;
	unguard;
}

void UActorChannel::ReceivedBunch(FInBunch& Bunch)
{
	guard(UActorChannel::ReceivedBunch);
	check(!Closing);
	if (bBroken || bTornOff)
		return;
	UNetDriver* Driver = Connection->Driver;
	UPackageMap* Map = Connection->PackageMap;
	const UBOOL bClient = Driver && Driver->ServerConnection;
	if (!Map)
	{
		BreakChannel(TEXT("no package map"));
		return;
	}

	// 2. The actor.
	UBOOL bSpawned = 0;
	if (Actor)
		GLog->Logf(NAME_DevNetTraffic, TEXT("      Actor %s:"), *Actor->GetFullName());
	else if (!ReceiveOpening(Bunch, bSpawned))
		return;
	// The opening data may have destroyed the actor again.
	if (!Actor || Closing)
		return;

	// 3.
	FClassNetCache* ClassCache = Map->GetClassNetCache(ActorClass);
	if (!ClassCache)
	{
		BreakChannel(TEXT("class without a net cache"));
		return;
	}

	// 4. Ownership.
	Actor->bNetOwner = 0;
	{
		APlayerController* Top = Actor->GetTopPlayerController();
		UPlayer* Player = Top ? Top->Player : nullptr;
		if (bClient)
			Actor->bNetOwner = Player && Player->IsA(UViewport::StaticClass());
		else
			Actor->bNetOwner = Player == Connection;
	}

	// 5.
	auto ReadField = [&]() -> FFieldNetCache* {
		const INT Index = INT(Bunch.ReadInt(DWORD(ClassCache->GetMaxIndex())));
		if (Bunch.IsError())
			return nullptr;
		return ClassCache->GetFromIndex(Index);
	};
	FFieldNetCache* Field = ReadField();
	AActor* const Target = Actor;
	FMemStackMark Mark(GMem);

	// 6. Passes of properties, each closed by at most one call.
	if (Field || bSpawned)
	{
		UBOOL bBeginPlaySent = 0;
		for (;;)
		{
			if (!Actor || Actor != Target || Closing)
				return;
			const UBOOL bBracket = Field && Actor->Role != ROLE_Authority;
			if (bBracket)
				Actor->PreNetReceive();
			UProperty* P = Field ? Cast<UProperty>(Field->Field) : nullptr;
			UBOOL bBad = 0;
			while (P)
			{
				BYTE Element = 0;
				if (P->ArrayDim > 1)
					Bunch << Element;
				if (Element >= P->ArrayDim || P->ElementSize <= 0)
				{
					GLog->Logf(NAME_DevNetTraffic, TEXT("Received element %i of %s in %s"), INT(Element), P->GetName(),
					           *Actor->GetFullName());
					bBad = 1;
					break;
				}
				BYTE* Dest = reinterpret_cast<BYTE*>(Actor) + P->Offset + Element * P->ElementSize;
				BYTE* Shadow = LastSent.Num() >= P->Offset + P->GetSize()
				                   ? LastSent.GetData() + P->Offset + Element * P->ElementSize
				                   : nullptr;
				UBOOL bDrop = 0;
				if (!bClient)
				{
					GNull->Logf(TEXT("Server received unwanted property value %s in %s"), P->GetName(),
					            *Actor->GetFullName());
					bDrop = 1;
				}
				const INT RepIndex = INT(P->RepIndex) + Element;
				if (!bDrop && RepIndex >= 0 && RepIndex < Retirements.Num())
				{
					FPropertyRetirement& Retire = Retirements(RepIndex);
					if (Bunch.PacketId < Retire.InPacketId)
					{
						GNull->Logf(NAME_DevNetTraffic, TEXT("Received out-of-date %s"), P->GetName());
						bDrop = 1;
					}
					else
						Retire.InPacketId = Bunch.PacketId;
				}
				// Every value goes through scratch first: a dropped value
				// is destroyed there, a byte past its range is refused.
				BYTE* Scratch = New<BYTE>(GMem, P->ElementSize, 16);
				appMemzero(Scratch, P->ElementSize);
				P->NetSerializeItem(Bunch, Map, Scratch);
				const INT ByteCount = ByteValueCount(P);
				if (!Bunch.IsError() && ByteCount < 256 && Scratch[0] >= ByteCount)
				{
					GLog->Logf(NAME_DevNetTraffic, TEXT("Received value %i of %s in %s"), INT(Scratch[0]), P->GetName(),
					           *Actor->GetFullName());
					bBad = 1;
				}
				if (bDrop || bBad || Bunch.IsError())
				{
					if (P->PropertyFlags & CPF_NeedCtorLink)
						P->DestroyValue(Scratch);
				}
				else
				{
					Connection->InPropertyUpdates++;
					P->CopySingleValue(Dest, Scratch);
					if (Shadow)
						P->CopySingleValue(Shadow, Scratch);
					if (P->PropertyFlags & CPF_NeedCtorLink)
						P->DestroyValue(Scratch);
				}
				if (bBad)
					break;
				GLog->Logf(NAME_DevNetTraffic, TEXT("         %s"), P->GetName());
				Field = ReadField();
				P = Field ? Cast<UProperty>(Field->Field) : nullptr;
			}
			if (bBad)
			{
				// Close the bracket so the actor is filed again, then give up.
				if (bBracket && Actor == Target)
					Actor->PostNetReceive();
				BreakChannel(TEXT("bad property value"));
				return;
			}
			// c.
			if (Actor && Actor == Target && Actor->Role != ROLE_Authority)
			{
				if (bBracket)
					Actor->PostNetReceive();
				if (bSpawned && !bBeginPlaySent)
				{
					bBeginPlaySent = 1;
					appSendActorEvent(Actor, ENGINE_PostNetBeginPlay, nullptr, 0);
				}
			}
			if (!Actor || Actor != Target || Closing)
				return;
			// d.
			if (!Field)
				break;
			// e.
			UFunction* Function = Cast<UFunction>(Field->Field);
			if (!Function)
			{
				// f.
				GNull->Logf(TEXT("Invalid replicated field %i in %s"), Field->NetIndex, *Actor->GetFullName());
				return;
			}
			if (!ReceiveCall(Bunch, Function))
				return;
			if (!Actor || Actor != Target || Closing)
				return;
			Field = ReadField();
		}
	}

	// 9. Tear-off.
	if (Actor->bTearOff && Actor->Level && Actor->Level->NetMode == NM_Client)
	{
		Actor->Role = ROLE_Authority;
		Actor->RemoteRole = ROLE_None;
		bTornOff = 1;
		Connection->ActorChannels.Remove(Actor);
		AActor* Left = Actor;
		Actor = nullptr;
		appSendActorEvent(Left, ENGINE_TornOff, nullptr, 0);
		return;
	}

	// 10. The client's own controller has arrived.
	if (bClient && Connection == Driver->ServerConnection && Connection->State == USOCK_Pending && Actor->bNetOwner)
		if (APlayerController* PC = Actor->GetAPlayerController())
			Connection->HandleClientPlayer(PC);
	unguard;
}

// A travel the server asks of a client's controller stays within the game:
// an address of another protocol (a web page) would make the client leave
// the game for a browser. The local console and menus still travel there.
static UBOOL IsRefusedServerTravel(AActor* Actor, UFunction* Function, BYTE* Parms)
{
	static const FName ClientTravelName(TEXT("ClientTravel"));
	if (Function->GetFName() != ClientTravelName || !Actor->IsA(APlayerController::StaticClass()))
		return 0;
	for (TFieldIterator<UProperty> It(Function); It && (It->PropertyFlags & CPF_Parm); ++It)
	{
		if (!It->IsA(UStrProperty::StaticClass()))
			continue;
		const FString& Address = *reinterpret_cast<FString*>(Parms + It->Offset);
		const FURL Parsed(nullptr, *Address, TRAVEL_Absolute);
		if (!Parsed.bValid || Parsed.IsInternal())
			return 0;
		GLog->Logf(NAME_Warning, TEXT("ClientTravel from the server refused: %s is not an address of this game"),
		           *appNetLogText(*Address));
		return 1;
	}
	return 0;
}

UBOOL UActorChannel::ReceiveCall(FInBunch& Bunch, UFunction* Received)
{
	guard(UActorChannel::ReceiveCall);
	UNetDriver* Driver = Connection->Driver;
	UPackageMap* Map = Connection->PackageMap;
	const UBOOL bClient = Driver && Driver->ServerConnection;
	// The actor class's own version runs.
	UFunction* Function = Actor->FindFunction(Received->GetFName());
	if (!Function)
	{
		GLog->Logf(NAME_DevNetTraffic, TEXT("Received unknown function %s in %s"), Received->GetName(),
		           *Actor->GetFullName());
		BreakChannel(TEXT("unknown function"));
		return 0;
	}
	UBOOL bAccept = 1;
	// A server takes only so many calls a second from one client; the
	// parameters of a dropped call are still read past.
	const UBOOL bInBudget = bClient || !Driver || Driver->TakeClientCall(Connection);
	if (!bInBudget)
		bAccept = 0;
	else if (!bClient)
	{
		bAccept = 0;
		if (Actor->bNetOwner)
		{
			UFunction* Top = appTopFunction(Function);
			const BYTE Role = Actor->Role;
			Actor->Role = Actor->RemoteRole;
			Actor->RemoteRole = Role;
			bAccept = appEvaluateRepCondition(Actor, Top->GetOwnerClass(), Top->RepOffset);
			Actor->RemoteRole = Actor->Role;
			Actor->Role = Role;
		}
		if (!bAccept)
			GLog->Logf(NAME_DevNetTraffic, TEXT("Received unwanted function %s in %s"), Function->GetName(),
			           *Actor->GetFullName());
	}
	if (bInBudget)
		GLog->Logf(NAME_DevNetTraffic, TEXT("      Received RPC: %s"), Function->GetName());

	// The parameters as the sender wrote them: its topmost declaration's.
	UFunction* Declared = appTopFunction(Function);
	const INT Size = Function->ParmsSize > 0 ? Function->ParmsSize : 0;
	BYTE* Parms = New<BYTE>(GMem, Size > 0 ? Size : 1, 16);
	appMemzero(Parms, Size > 0 ? Size : 1);
	appForEachNetParm(Declared, Map, Parms, Size,
	                  [&](UProperty* P, BYTE* Value)
	                  {
		                  if (Cast<UBoolProperty>(P) || Bunch.ReadBit())
			                  P->NetSerializeItem(Bunch, Map, Value);
	                  });
	if (bAccept && !Bunch.IsError() && bClient && IsRefusedServerTravel(Actor, Function, Parms))
		bAccept = 0;
	if (bAccept && !Bunch.IsError())
	{
		Connection->InCalls++;
		Actor->bNetReceivedCall = 1;
		Actor->ProcessEvent(Function, Parms);
	}
	DestroyParms(Function, Parms);
	return 1;
	unguard;
}
