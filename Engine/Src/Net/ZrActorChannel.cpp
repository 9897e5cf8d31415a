// The actor channel's state and its sending side: binding an actor,
// building one bunch per replication, re-sending lost unreliable data, and
// closing; the compressed location and rotator of the opening bunch.
#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrStats.h"

#include <cmath>

IMPLEMENT_CLASS(UActorChannel)

/*-----------------------------------------------------------------------------
    Opening-bunch encodings.
-----------------------------------------------------------------------------*/

namespace
{
enum : INT
{
	MAX_LOCATION_BITS = 20,
};

// A coordinate rounded to the nearest integer; not finite gives 0, values
// past the 32-bit range are clamped.
INT RoundCoordinate(FLOAT Value)
{
	if (!std::isfinite(Value))
		return 0;
	return appFloor(Value + 0.5f);
}

// The number of significant bits of a magnitude.
DWORD SignificantBits(QWORD Magnitude)
{
	DWORD Bits = 0;
	while (Magnitude)
	{
		Bits++;
		Magnitude >>= 1;
	}
	return Bits;
}
} // namespace

void SerializeCompressedLocation(FArchive& Ar, FVector& Location)
{
	guard(SerializeCompressedLocation);
	if (Ar.IsLoading())
	{
		DWORD BitsMinusOne = 0;
		Ar.SerializeInt(BitsMinusOne, MAX_LOCATION_BITS);
		const DWORD Bits = BitsMinusOne + 1;
		const DWORD Bias = 1u << Bits;
		const DWORD Max = 1u << (Bits + 1);
		DWORD X = 0, Y = 0, Z = 0;
		Ar.SerializeInt(X, Max);
		Ar.SerializeInt(Y, Max);
		Ar.SerializeInt(Z, Max);
		Location = FVector(FLOAT(INT(X) - INT(Bias)), FLOAT(INT(Y) - INT(Bias)), FLOAT(INT(Z) - INT(Bias)));
		return;
	}
	const INT V[3] = {RoundCoordinate(Location.X), RoundCoordinate(Location.Y), RoundCoordinate(Location.Z)};
	QWORD Largest = 0;
	for (INT Value : V)
	{
		const QWORD Magnitude = Value < 0 ? QWORD(-SQWORD(Value)) : QWORD(Value);
		if (Magnitude > Largest)
			Largest = Magnitude;
	}
	DWORD Bits = SignificantBits(Largest);
	Bits = Bits < 1 ? 1 : Bits > DWORD(MAX_LOCATION_BITS) ? DWORD(MAX_LOCATION_BITS) : Bits;
	DWORD BitsMinusOne = Bits - 1;
	Ar.SerializeInt(BitsMinusOne, MAX_LOCATION_BITS);
	const DWORD Bias = 1u << Bits;
	const DWORD Max = 1u << (Bits + 1);
	for (INT Value : V)
	{
		// Magnitudes of 2^Bits or more do not fit: the bounded writer cuts
		// them (unsigned arithmetic, so a wrap is defined).
		DWORD Biased = DWORD(Value) + Bias;
		Ar.SerializeInt(Biased, Max);
	}
	unguard;
}

void SerializeCompRotator(FArchive& Ar, FRotator& Rotation)
{
	guard(SerializeCompRotator);
	INT* Components[3] = {&Rotation.Pitch, &Rotation.Yaw, &Rotation.Roll};
	for (INT* Component : Components)
	{
		BYTE High = BYTE((DWORD(*Component) >> 8) & 0xFF);
		BYTE bNonZero = High != 0;
		Ar.SerializeBits(&bNonZero, 1);
		if (bNonZero)
			Ar << High;
		if (Ar.IsLoading())
			*Component = bNonZero ? INT(High) << 8 : 0;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Life cycle.
-----------------------------------------------------------------------------*/

void UActorChannel::StaticConstructor()
{
	guard(UActorChannel::StaticConstructor);
	ChannelClasses[CHTYPE_Actor] = GetClass();
	ChType = CHTYPE_Actor;
	unguard;
}

void UActorChannel::Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally)
{
	guard(UActorChannel::Init);
	UChannel::Init(InConnection, InChIndex, InOpenedLocally);
	UNetDriver* Driver = Connection->Driver;
	Level = Driver && Driver->Notify ? Driver->Notify->NotifyGetLevel() : nullptr;
	LastRelevantTime = Driver ? Driver->Time : 0.0;
	LastSendTime = Driver ? Driver->Time - Driver->SpawnPrioritySeconds : 0.0;
	LastFullSendTime = -1.0;
	bSpawnAckSeen = 0;
	bChannelDirty = 0;
	bKeepDirty = 0;
	bStillInitial = 0;
	unguard;
}

void UActorChannel::SetChannelActor(AActor* InActor)
{
	guard(UActorChannel::SetChannelActor);
	check(!Closing);
	check(Actor == nullptr);
	check(InActor);
	Actor = InActor;
	ActorClass = Actor->GetClass();
	FClassNetCache* ClassCache = Connection->PackageMap ? Connection->PackageMap->GetClassNetCache(ActorClass) : nullptr;
	Connection->ActorChannels.Set(Actor, this);
	if (ClassCache)
		ConditionState.AddZeroed(ClassCache->ConditionCount);

	// The last-sent block starts as the class defaults, except that
	// configurable values start cleared, so that those differing from zero
	// are always sent once.
	const INT DefaultsSize = ActorClass->Defaults.Num();
	if (!Actor->bOneShotChannel && DefaultsSize >= INT(sizeof(UObject)))
	{
		LastSent.Empty();
		LastSent.AddZeroed(DefaultsSize);
		UObject::InitProperties(LastSent.GetData(), DefaultsSize, ActorClass, nullptr, 0);
		for (UProperty* P = ActorClass->ConfigLink; P; P = P->ConfigLinkNext)
		{
			if (P->Offset < 0 || P->Offset + P->GetSize() > DefaultsSize)
				continue;
			BYTE* Value = LastSent.GetData() + P->Offset;
			if (UBoolProperty* Bool = Cast<UBoolProperty>(P))
			{
				BITFIELD Word;
				appMemcpy(&Word, Value, sizeof(Word));
				Word &= ~Bool->BitMask;
				appMemcpy(Value, &Word, sizeof(Word));
				continue;
			}
			if (P->PropertyFlags & CPF_NeedCtorLink)
				for (INT i = 0; i < P->ArrayDim; i++)
					P->DestroyValue(Value + i * P->ElementSize);
			appMemzero(Value, P->GetSize());
		}
	}

	Retirements.Empty();
	Retirements.AddZeroed(ActorClass->ClassReps.Num());
	for (INT i = 0; i < Retirements.Num(); i++)
	{
		Retirements(i).InPacketId = INDEX_NONE;
		Retirements(i).OutPacketId = INDEX_NONE;
		Retirements(i).bReliable = 0;
	}
	unguard;
}

void UActorChannel::SetClosingFlag()
{
	guard(UActorChannel::SetClosingFlag);
	if (Actor && Connection)
		Connection->ActorChannels.Remove(Actor);
	UChannel::SetClosingFlag();
	unguard;
}

void UActorChannel::Close()
{
	guard(UActorChannel::Close);
	UChannel::Close();
	// A channel that could not send its closing bunch (its connection is
	// gone) leaves the map here.
	if (Actor && Connection)
		Connection->ActorChannels.Remove(Actor);
	Actor = nullptr;
	unguard;
}

void UActorChannel::Tick()
{
	UChannel::Tick();
}

void UActorChannel::Destroy()
{
	guard(UActorChannel::Destroy);
	if (!Connection)
	{
		UChannel::Destroy();
		return;
	}
	if (RouteDestroy())
		return;
	check(Connection->Channels[ChIndex] == this);
	SetClosingFlag();
	if (LastSent.Num() && ActorClass)
		UObject::ExitProperties(LastSent.GetData(), ActorClass);
	LastSent.Empty();

	UNetDriver* Driver = Connection->Driver;
	if (Driver && !Driver->ServerConnection)
	{
		// A one-shot actor whose only bunch was never acknowledged may be
		// sent again.
		if (Actor && !OpenAcked)
			Connection->SentTemporaries.RemoveItem(Actor);
	}
	else if (Actor)
	{
		// The client's copy: a torn-off actor stays as a local actor;
		// anything else (but a one-shot actor) goes with its channel.
		if (Actor->bTearOff)
		{
			Actor->Role = ROLE_Authority;
			Actor->RemoteRole = ROLE_None;
		}
		else if (!Actor->bOneShotChannel && Level)
			Level->DestroyActor(Actor, 1);
	}
	UChannel::Destroy();
	unguard;
}

FString UActorChannel::Describe()
{
	guard(UActorChannel::Describe);
	if (Closing || !Actor)
		return FString(TEXT("Actor=None ")) + UChannel::Describe();
	return FString::Printf(TEXT("Actor=%s (Role=%i RemoteRole=%i) "), *Actor->GetFullName(), INT(Actor->Role),
	                       INT(Actor->RemoteRole)) +
	       UChannel::Describe();
	unguard;
}

UBOOL UActorChannel::CanMergeBunch(const FOutBunch& Bunch) const
{
	const FOutBunch& Last = Connection->LastOut;
	return Last.ChIndex != ChIndex || !Last.bReliable == !Bunch.bReliable;
}

void UActorChannel::ReceivedNak(INT NakPacketId)
{
	guard(UActorChannel::ReceivedNak);
	UChannel::ReceivedNak(NakPacketId);
	if (ActorClass)
	{
		for (INT i = Retirements.Num() - 1; i >= 0; i--)
			if (Retirements(i).OutPacketId == NakPacketId && !Retirements(i).bReliable)
				DirtyReps.AddUniqueItem(i);
		bChannelDirty = 1;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Sending.
-----------------------------------------------------------------------------*/

namespace
{
// The result of a script replication condition: the bytecode the owner
// class keeps at the property's condition offset, run on the actor. An
// offset outside the owner's script is false.
UBOOL EvaluateScriptCondition(AActor* Actor, UProperty* Property)
{
	UProperty* Owner = Property->RepOwner ? Property->RepOwner : Property;
	return appEvaluateRepCondition(Actor, Owner->GetOwnerClass(), Owner->RepOffset);
}

UBOOL HoldsObject(UProperty* Property)
{
	return Cast<UObjectProperty>(Property) != nullptr;
}
} // namespace

void UActorChannel::ReplicateActor()
{
	guard(UActorChannel::ReplicateActor);
	check(Actor);
	check(!Closing);
	UNetDriver* Driver = Connection->Driver;
	UPackageMap* Map = Connection->PackageMap;
	check(Map);

	// 1.
	FOutBunch Bunch(this, 0);
	if (Bunch.IsError())
		return;
	FMemStackMark Mark(GMem);

	// 2. First-update state.
	if (OpenPacketId == INDEX_NONE)
	{
		Actor->bRepInitial = 1;
		Bunch.bClose = Actor->bOneShotChannel;
		Bunch.bReliable = !Actor->bOneShotChannel;
	}
	else
	{
		Actor->bRepInitial = 0;
		if (!bSpawnAckSeen && OpenAcked)
		{
			bSpawnAckSeen = 1;
			for (INT i = Retirements.Num() - 1; i >= 0; i--)
				if (Retirements(i).OutPacketId != INDEX_NONE && !Retirements(i).bReliable)
					DirtyReps.AddUniqueItem(i);
		}
	}

	// 3.
	FClassNetCache* ClassCache = Map->GetClassNetCache(ActorClass);
	check(ClassCache);

	// 4. Ownership.
	Actor->bNetOwner = 0;
	APlayerController* Top = Actor->GetTopPlayerController();
	UPlayer* Player = Top ? Top->Player : nullptr;
	if (Driver->IsDemoDriver())
		Actor->bNetOwner = 1;
	else if (Driver->ServerConnection)
		Actor->bNetOwner = Player && Player->IsA(UViewport::StaticClass());
	else
		Actor->bNetOwner = Player == Connection;
	Actor->bRepOwnerEffects = Actor->bNetOwner && Top && Top->bReceiveOwnEffects;

	// 5. Opening data.
	if (Actor->bRepInitial && OpenedLocally)
	{
		if (Actor->bStatic || Actor->bNoDelete)
		{
			UObject* Obj = Actor;
			Bunch << Obj;
		}
		else
		{
			UObject* Cls = ActorClass;
			Bunch << Cls;
			FVector Location = Actor->Location;
			SerializeCompressedLocation(Bunch, Location);
			const INT LocationOffset = INT(reinterpret_cast<BYTE*>(&Actor->Location) - reinterpret_cast<BYTE*>(Actor));
			const INT RotationOffset = INT(reinterpret_cast<BYTE*>(&Actor->Rotation) - reinterpret_cast<BYTE*>(Actor));
			if (LastSent.Num() >= RotationOffset + INT(sizeof(FRotator)))
				appMemcpy(LastSent.GetData() + LocationOffset, &Actor->Location, sizeof(FVector));
			if (Actor->bRotationInOpenBunch)
			{
				FRotator Rotation = Actor->Rotation;
				SerializeCompRotator(Bunch, Rotation);
				if (LastSent.Num() >= RotationOffset + INT(sizeof(FRotator)))
					appMemcpy(LastSent.GetData() + RotationOffset, &Actor->Rotation, sizeof(FRotator));
			}
		}
	}

	// 6. An autonomous proxy this connection does not own goes out as a
	// simulated proxy, for this call only.
	const BYTE SavedRemoteRole = Actor->RemoteRole;
	if (Actor->RemoteRole == ROLE_AutonomousProxy &&
	    ((Actor->Instigator && !Actor->Instigator->bNetOwner && !Actor->bNetOwner) ||
	     (Driver->IsDemoDriver() && !Actor->bNetOwner)))
		Actor->RemoteRole = ROLE_SimulatedProxy;

	// 7. Dirtiness.
	Actor->bRepDirty = bChannelDirty || Actor->bRepInitial || Actor->bRepToDemo;
	Actor->bRepInitial = Actor->bRepInitial || bStillInitial;
	bStillInitial = 0;
	bKeepDirty = 0;
	for (INT i = 0; i < ConditionState.Num(); i++)
		ConditionState(i) = 0;

	// 8. The rep indices to send. Native conditions may list a property
	// twice, so the list has room for two entries per rep index, then the
	// re-sends.
	const INT RepCount = ActorClass->ClassReps.Num();
	const INT Room = 2 * RepCount + DirtyReps.Num() + 16;
	INT* Reps = New<INT>(GMem, Room);
	BYTE* Recent = LastSent.Num() ? LastSent.GetData() : ActorClass->GetDefaults();
	INT* End = Actor->GetOptimizedRepList(Recent, Retirements.GetData(), Reps, Map, this);
	check(End >= Reps && End - Reps <= 2 * RepCount + 16);
	if (Actor->bRepDirty)
	{
		if (Actor->DelayScriptReplication(FLOAT(LastFullSendTime)))
			bKeepDirty = 1;
		else
		{
			for (INT f = 0; f < ClassCache->ScriptRepFields.Num(); f++)
			{
				FFieldNetCache* Field = ClassCache->ScriptRepFields(f);
				UProperty* P = Cast<UProperty>(Field->Field);
				if (!P)
					continue;
				const INT Slot = Field->ConditionSlot;
				const UBOOL bSlot = Slot >= 0 && Slot < ConditionState.Num();
				if (bSlot && ConditionState(Slot) == 2)
					continue;
				for (INT e = 0; e < P->ArrayDim; e++)
				{
					BYTE* Cur = reinterpret_cast<BYTE*>(Actor) + P->Offset + e * P->ElementSize;
					BYTE* Old = Recent + P->Offset + e * P->ElementSize;
					if (HoldsObject(P) && !Map->CanSerializeObject(*reinterpret_cast<UObject**>(Cur)))
					{
						Old = nullptr;
						bKeepDirty = 1;
					}
					if (P->Identical(Cur, Old))
						continue;
					BYTE State = bSlot ? ConditionState(Slot) : 0;
					if (!(State & 2))
					{
						State = BYTE(EvaluateScriptCondition(Actor, P) + 2);
						if (bSlot)
							ConditionState(Slot) = State;
					}
					if (State & 1)
					{
						if (End - Reps >= Room)
							break;
						*End++ = INT(P->RepIndex) + e;
					}
				}
			}
		}
	}
	check(!Bunch.IsError());
	for (INT i = DirtyReps.Num() - 1; i >= 0 && End - Reps < Room; i--)
	{
		UBOOL bListed = 0;
		for (INT* It = Reps; It < End && !bListed; It++)
			bListed = *It == DirtyReps(i);
		if (!bListed)
			*End++ = DirtyReps(i);
	}

	// 9. Write the properties in list order.
	// The role properties as the driver found them once (a lookup by name
	// here cost more than the rest of a small update); a driver made before
	// the actor class had them finds them at its first replication.
	UProperty* RoleProp = Driver->RoleProperty;
	UProperty* RemoteRoleProp = Driver->RemoteRoleProperty;
	if (!RoleProp || !RemoteRoleProp)
	{
		RoleProp = Driver->RoleProperty = FindField<UProperty>(AActor::StaticClass(), TEXT("Role"));
		RemoteRoleProp = Driver->RemoteRoleProperty = FindField<UProperty>(AActor::StaticClass(), TEXT("RemoteRole"));
	}
	// What was written and what could not be mapped, on the memory stack
	// like the list (no heap allocation per bunch).
	const INT Listed = INT(End - Reps);
	INT* Written = New<INT>(GMem, Listed + 1);
	INT* Unmapped = New<INT>(GMem, Listed + 1);
	INT WrittenCount = 0, UnmappedCount = 0;
	UBOOL bFilled = 0;
	for (INT* It = Reps; It < End; It++)
	{
		const INT RepIndex = *It;
		if (RepIndex < 0 || RepIndex >= RepCount)
			continue;
		const FRepRecord& Rec = ActorClass->ClassReps(RepIndex);
		UProperty* P = Rec.Property;
		UProperty* Wire = P == RoleProp ? RemoteRoleProp : P == RemoteRoleProp ? RoleProp : P;
		FFieldNetCache* Field = Wire ? ClassCache->GetFromField(Wire) : nullptr;
		if (!Field)
			continue;
		const FBitWriterMark Before(Bunch);
		Bunch.WriteInt(DWORD(Field->NetIndex), DWORD(ClassCache->GetMaxIndex()));
		if (P->ArrayDim != 1)
		{
			BYTE Element = BYTE(Rec.Index);
			Bunch << Element;
		}
		BYTE* Value = reinterpret_cast<BYTE*>(Actor) + P->Offset + Rec.Index * P->ElementSize;
		const UBOOL bMapped = P->NetSerializeItem(Bunch, Map, Value);
		if (Bunch.IsError())
		{
			Before.Pop(Bunch);
			bFilled = 1;
			break;
		}
		if (LastSent.Num())
		{
			if (!bMapped)
				Unmapped[UnmappedCount++] = RepIndex;
			else
				P->CopySingleValue(LastSent.GetData() + P->Offset + Rec.Index * P->ElementSize, Value);
		}
		Written[WrittenCount++] = RepIndex;
		GStats.AddDword(GEngineStats.STATS_Game_Reps, 1);
	}

	// 10. Send.
	if (Bunch.GetNumBits())
	{
		const INT PacketId = SendBunch(&Bunch, CanMergeBunch(Bunch));
		for (INT i = 0; i < WrittenCount; i++)
		{
			if (DirtyReps.Num())
				DirtyReps.RemoveItem(Written[i]);
			Retirements(Written[i]).OutPacketId = PacketId;
			Retirements(Written[i]).bReliable = Bunch.bReliable;
		}
		if (Actor->bOneShotChannel)
			Connection->SentTemporaries.AddItem(Actor);
	}
	// 11. What could not be mapped goes again.
	for (INT i = 0; i < UnmappedCount; i++)
		DirtyReps.AddUniqueItem(Unmapped[i]);
	// 12.
	if (!bFilled)
		LastSendTime = Driver->Time;
	else
		GNull->Logf(TEXT("Filled packet up before finishing %s still initial %d"), Actor->GetName(), bStillInitial);
	// 13.
	bStillInitial = Actor->bRepInitial && (bFilled || (bKeepDirty && !Actor->bOneShotChannel));
	bChannelDirty = bKeepDirty || bFilled;
	// 14.
	Actor->bNetOwner = 0;
	Actor->bRepDirty = 0;
	Actor->bRepOwnerEffects = 0;
	Actor->RemoteRole = SavedRemoteRole;
	unguard;
}
