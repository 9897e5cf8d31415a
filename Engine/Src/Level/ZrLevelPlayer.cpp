// Spawning a player into the level: the game's Login makes the player's
// controller, the controller gets its player, then the actors the player
// carried from its last map are spawned again from the level's travel data
// and accepted by script.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrNet.h"

// One accepted travelling actor: the actor, its name on the last map, its
// property lines.
struct FAcceptedActor
{
	AActor* Actor;
	FString TravelName;
	TArray<FString> Lines;
};
ZR_DECLARE_RELOCATABLE(FAcceptedActor)

namespace
{
enum : INT
{
	// The option text of a login, with its terminator.
	LOGIN_OPTIONS_CHARS = 1024,
	// A travelling actor's class path or name.
	TRAVEL_VALUE_CHARS = 256,
};


// Reads one line of Text from Pos (without its line break); false at the
// end.
UBOOL NextLine(const FString& Text, INT& Pos, FString& Line)
{
	if (Pos >= Text.Len())
		return 0;
	INT End = Pos;
	while (End < Text.Len() && (*Text)[End] != '\n' && (*Text)[End] != '\r')
		End++;
	Line = Text.Mid(Pos, End - Pos);
	Pos = End;
	if (Pos < Text.Len() && (*Text)[Pos] == '\r')
		Pos++;
	if (Pos < Text.Len() && (*Text)[Pos] == '\n')
		Pos++;
	return 1;
}

// Applies one property line ("  Name[Index]=Value") to an accepted actor.
void ApplyTravelLine(const TArray<FAcceptedActor>& Accepted, AActor* Actor, const FString& Line)
{
	const TCHAR* P = *Line;
	while (*P == ' ' || *P == '\t')
		P++;
	FString Name;
	while ((*P >= 'a' && *P <= 'z') || (*P >= 'A' && *P <= 'Z') || (*P >= '0' && *P <= '9') || *P == '_')
	{
		const TCHAR One[2] = {*P++, 0};
		Name += One;
	}
	INT Index = 0;
	if (*P == '[')
	{
		P++;
		if (*P < '0' || *P > '9')
			return;
		QWORD Value = 0;
		while (*P >= '0' && *P <= '9' && Value < 0x7fffffff)
			Value = Value * 10 + QWORD(*P++ - '0');
		if (*P != ']' || Value > 0x7fffffff)
			return;
		P++;
		Index = INT(Value);
	}
	if (*P != '=' || !Name.Len())
		return;
	const TCHAR* Value = P + 1;
	for (TFieldIterator<UProperty> It(Actor->GetClass()); It; ++It)
	{
		UProperty* Prop = *It;
		if (!(Prop->PropertyFlags & CPF_Travel) || appStricmp(Prop->GetName(), *Name) != 0 || Prop->ArrayDim <= Index)
			continue;
		BYTE* Data = reinterpret_cast<BYTE*>(Actor) + Prop->Offset + Index * Prop->ElementSize;
		UObjectProperty* ObjProp = Cast<UObjectProperty>(Prop);
		if (ObjProp && ObjProp->PropertyClass && ObjProp->PropertyClass->IsChildOf(AActor::StaticClass()))
		{
			for (INT i = 0; i < Accepted.Num(); i++)
				if (appStricmp(*Accepted(i).TravelName, Value) == 0)
				{
					*reinterpret_cast<UObject**>(Data) = Accepted(i).Actor;
					break;
				}
		}
		else
			Prop->ImportText(Value, Data, 0);
	}
}
} // namespace

FString appAddressWithoutPort(const FString& Address)
{
	const INT Colon = Address.InStr(TEXT(":"), 1);
	return Colon >= 0 ? Address.Left(Colon) : Address;
}

APlayerController* ULevel::SpawnPlayActor(UPlayer* Player, BYTE RemoteRole, const FURL& InURL, FString& Error)
{
	guard(ULevel::SpawnPlayActor);
	Error = TEXT("");
	UNetConnection* Connection = Cast<UNetConnection>(Player);
	UPackageMap* PackageMap = Connection ? Connection->PackageMap : nullptr;

	FString Options;
	for (INT i = 0; i < InURL.Op.Num(); i++)
	{
		Options += TEXT("?");
		Options += InURL.Op(i);
	}
	// The options travel in a buffer of fixed size: a longer text is
	// refused rather than cut.
	if (Options.Len() >= LOGIN_OPTIONS_CHARS)
	{
		Error = TEXT("Login options too long");
		GLog->Logf(NAME_Warning, TEXT("Login failed: %s"), *Error);
		return nullptr;
	}

	const INT SavedActors = Actors.Num();
	ALevelInfo* Info = GetLevelInfo();
	AGameInfo* Game = Info ? Info->Game : nullptr;
	APlayerController* Controller = nullptr;
	if (Game)
	{
		AGameInfoEvents::Login_Parms Parms{InURL.Portal, Options, FString(), nullptr};
		appSendActorEvent(Game, ENGINE_Login, &Parms, 0);
		Error = Parms.Error;
		Controller = Parms.ReturnValue;
	}
	if (!Controller)
	{
		GLog->Logf(NAME_Warning, TEXT("Login failed: %s"), *Error);
		return nullptr;
	}

	Controller->SetPlayer(Player);
	Controller->ShowFlags = SHOW_PlayerDefault;
	Controller->RendMap = RMODE_PlayerDefault;
	Controller->Role = ROLE_Authority;
	Controller->RemoteRole = RemoteRole;
	{
		AGameInfoEvents::PostLogin_Parms Parms{Controller};
		appSendActorEvent(Game, ENGINE_PostLogin, &Parms, 0);
	}
	APawn* Pawn = Controller->Pawn;
	if (!Pawn)
		return Controller;
	appSendActorEvent(Controller, ENGINE_TravelPreAccept, nullptr, 0);
	appSendActorEvent(Pawn, ENGINE_TravelPreAccept, nullptr, 0);

	// The travel data of this player, taken once. A remote player's data is
	// used only when it was recorded for the address it comes from.
	FString Travel;
	if (Actors.Num() != SavedActors)
	{
		const FString Name = InURL.GetOption(TEXT("NAME="), *FURL::DefaultName);
		if (const FString* Found = TravelMap.Find(Name))
		{
			const FString* Address = TravelAddresses.Find(Name);
			// Ports are not compared: a client that rejoins after a
			// server travel comes from a new one. A local player takes
			// only an entry recorded without an address: a remote player
			// of the same name keeps his.
			if (Connection ? (Address && appAddressWithoutPort(*Address) ==
			                                 appAddressWithoutPort(Connection->LowLevelGetRemoteAddress()))
			               : !Address)
			{
				Travel = *Found;
				TravelMap.Remove(*Name);
				TravelAddresses.Remove(*Name);
			}
		}
		else if (Info && Info->NetMode == NM_Standalone && !Connection)
		{
			for (TMap<FString, FString>::TIterator It(TravelMap); It; ++It)
			{
				Travel = It.Value();
				const FString Key = It.Key();
				TravelMap.Remove(*Key);
				break;
			}
		}
	}

	TArray<FAcceptedActor> Accepted;
	INT Pos = 0;
	FString Header;
	while (NextLine(Travel, Pos, Header))
	{
		TCHAR ClassName[TRAVEL_VALUE_CHARS], ActorName[TRAVEL_VALUE_CHARS];
		if (!Parse(*Header, TEXT("CLASS="), ClassName, ARRAY_COUNT(ClassName)) ||
		    !Parse(*Header, TEXT("NAME="), ActorName, ARRAY_COUNT(ActorName)))
			break;
		GLog->Logf(TEXT("Incoming travelling actor of class %s"), ClassName);
		UClass* Class = StaticLoadClass(AActor::StaticClass(), nullptr, ClassName, nullptr,
		                                LF_AllowNative | LF_NoWarning, PackageMap);
		AActor* Actor = nullptr;
		if (!Class)
			GLog->Logf(NAME_Log, TEXT("SpawnPlayActor: Cannot accept travelling class '%s'"), ClassName);
		else if (Class->IsChildOf(APawn::StaticClass()))
			Actor = Pawn;
		else
		{
			Actor = SpawnActor(Class, NAME_None, Pawn->Location, Pawn->Rotation, nullptr, 1, 0, Pawn);
			if (!Actor)
				GLog->Logf(TEXT("SpawnPlayActor: Failed to spawn travelling class '%s'"), ClassName);
			else
				GLog->Logf(TEXT("SpawnPlayActor: Spawned travelling actor"));
		}
		FAcceptedActor* Record = nullptr;
		if (Actor)
		{
			Record = new (Accepted) FAcceptedActor;
			Record->Actor = Actor;
			Record->TravelName = ActorName;
		}
		// The opening line, then the property lines up to the closing one.
		FString Line;
		NextLine(Travel, Pos, Line);
		while (NextLine(Travel, Pos, Line) && Line != TEXT("}"))
			if (Record)
				Record->Lines.AddItem(Line);
	}
	for (INT r = 0; r < Accepted.Num(); r++)
		for (INT l = 0; l < Accepted(r).Lines.Num(); l++)
			ApplyTravelLine(Accepted, Accepted(r).Actor, Accepted(r).Lines(l));
	for (INT r = Accepted.Num() - 1; r >= 0; r--)
		appSendActorEvent(Accepted(r).Actor, ENGINE_TravelPreAccept, nullptr, 0);
	{
		AGameInfoEvents::AcceptInventory_Parms Parms{Pawn};
		appSendActorEvent(Game, ENGINE_AcceptInventory, &Parms, 0);
	}
	for (INT r = Accepted.Num() - 1; r >= 0; r--)
		appSendActorEvent(Accepted(r).Actor, ENGINE_TravelPostAccept, nullptr, 0);
	appSendActorEvent(Controller, ENGINE_TravelPostAccept, nullptr, 0);
	return Controller;
	unguard;
}
