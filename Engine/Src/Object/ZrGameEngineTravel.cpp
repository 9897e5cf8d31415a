// Travelling actors: the travel text of one actor, of a pawn with its
// inventory, and what a server travel carries of every player to the next
// level (the travel texts by player name and, for remote players, the
// address each was recorded for).
#include "Engine.h"

namespace
{
enum : INT
{
	// The longest value one property line carries.
	MaxTravelValue = 1024,
	// Inventory chains are walked no further than this (a chain from
	// script could loop).
	MaxInventoryChain = 1024,
};

// A value as a property line carries it: at most MaxTravelValue characters.
FString TravelValue(const FString& Value)
{
	return Value.Len() > MaxTravelValue ? Value.Left(MaxTravelValue) : Value;
}

// Whether Text holds a line break: as a value it would start a line of its
// own, which the reader takes for a header or the closing line.
UBOOL HoldsLineBreak(const FString& Text)
{
	for (INT i = 0; i < Text.Len(); i++)
		if ((*Text)[i] == '\r' || (*Text)[i] == '\n')
			return 1;
	return 0;
}
} // namespace

void ExportTravel(FOutputDevice& Out, AActor* Actor)
{
	guard(ExportTravel);
	check(Actor);
	UClass* Class = Actor->GetClass();
	GLog->Logf(TEXT("Exporting travelling actor of class %s"), *Class->GetPathName());
	if (!Actor->bTravel)
		return;
	Out.Logf(TEXT("Class=%s Name=%s\r\n{\r\n"), *Class->GetPathName(), Actor->GetName());
	const BYTE* Defaults = Class->GetDefaults();
	for (TFieldIterator<UProperty> It(Class); It; ++It)
	{
		UProperty* Prop = *It;
		if (!(Prop->PropertyFlags & CPF_Travel))
			continue;
		for (INT Index = 0; Index < Prop->ArrayDim; Index++)
		{
			FString Value;
			if (!Prop->ExportText(Index, Value, reinterpret_cast<const BYTE*>(Actor), Defaults, 0))
				continue;
			Value = TravelValue(Value);
			FString Line = Prop->GetName();
			if (Prop->ArrayDim > 1)
				Line += FString::Printf(TEXT("[%i]"), Index);
			UObjectProperty* ObjProp = Cast<UObjectProperty>(Prop);
			if (ObjProp && ObjProp->PropertyClass && ObjProp->PropertyClass->IsChildOf(AActor::StaticClass()))
			{
				const UObject* Ref =
				    *reinterpret_cast<UObject* const*>(reinterpret_cast<const BYTE*>(Actor) + Prop->Offset +
				                                       Index * Prop->ElementSize);
				Line += FString::Printf(TEXT("=%s\r\n"), Ref ? Ref->GetName() : TEXT("None"));
			}
			else
				Line += TEXT("=");
			if (HoldsLineBreak(Value))
			{
				GLog->Logf(NAME_Warning, TEXT("Travelling %s: %s holds a line break and stays behind"),
				           Actor->GetName(), Prop->GetName());
				continue;
			}
			Out.Logf(TEXT("%s%s\r\n"), *Line, *Value);
		}
	}
	Out.Log(TEXT("}\r\n"));
	unguard;
}

FString appExportTravelChain(APawn* Pawn)
{
	guard(appExportTravelChain);
	FStringOutputDevice Text;
	if (!Pawn)
		return Text;
	ExportTravel(Text, Pawn);
	INT Count = 0;
	for (AActor* Item = Pawn->Inventory; Item && Count < MaxInventoryChain; Item = Item->Inventory, Count++)
	{
		if (Item == Pawn)
			break;
		ExportTravel(Text, Item);
	}
	return Text;
	unguard;
}

// Entries not claimed go on with every server travel (a player who left
// may come back), so the map is held to the newest TRAVEL_MAP_MAX entries.
enum : INT
{
	TRAVEL_MAP_MAX = 256,
};
static void CapTravelMap(FTravelPairs& TravelInfo, FTravelPairs& TravelAddresses)
{
	INT Dropped = 0;
	while (TravelInfo.Num() > TRAVEL_MAP_MAX)
	{
		const FString Oldest = TravelInfo.GetPairs()(0).Key;
		TravelInfo.Remove(*Oldest);
		TravelAddresses.Remove(*Oldest);
		Dropped++;
	}
	if (Dropped)
		GLog->Logf(TEXT("Server travel: %i unclaimed travel entries dropped, the newest %i kept"), Dropped,
		           INT(TRAVEL_MAP_MAX));
}

void appExportServerTravel(ULevel* Level, FTravelPairs& TravelInfo, FTravelPairs& TravelAddresses)
{
	guard(appExportServerTravel);
	TravelInfo = Level->TravelMap;
	TravelAddresses = Level->TravelAddresses;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		APlayerController* PC = Cast<APlayerController>(Level->Actors(i));
		if (!PC || PC->bDeleteMe || !PC->Player || !PC->Pawn)
			continue;
		APlayerReplicationInfo* PRI = PC->PlayerReplicationInfo;
		if (!PRI)
		{
			// Travel data is kept by player name: without one it would be
			// handed to whoever logs in first.
			GLog->Logf(TEXT("Server travel: %s has no replication info, its items stay behind"), PC->GetName());
			continue;
		}
		// Made the newest entry: the cap drops the oldest first.
		TravelInfo.Remove(*PRI->PlayerName);
		TravelInfo.Set(*PRI->PlayerName, *appExportTravelChain(PC->Pawn));
		if (UNetConnection* Connection = Cast<UNetConnection>(PC->Player))
			TravelAddresses.Set(*PRI->PlayerName, *appAddressWithoutPort(Connection->LowLevelGetRemoteAddress()));
		else
			TravelAddresses.Remove(*PRI->PlayerName);
		if (UViewport* Viewport = Cast<UViewport>(PC->Player))
			Viewport->PendingTravelURL = TEXT("");
	}
	CapTravelMap(TravelInfo, TravelAddresses);
	unguard;
}
