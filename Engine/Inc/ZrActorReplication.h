// The comparisons of native replication conditions, shared by the engine's
// classes and by game modules that give their classes conditions of their
// own: one evaluation of one actor for one channel compares the actor's
// current values with the same places of the channel's last-sent block and
// appends the rep index (the property's RepIndex plus the element) of each
// property to send.
#pragma once

#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrNet.h"

// The property Name declared by Class, for a replication condition. A
// package may declare the class without it: then the class's native
// replication is refused (its CLASS_NativeReplication flag cleared, one
// warning while the flag was set) and the answer is null.
UProperty* appFindRepProperty(UClass* Class, const TCHAR* Name);
// How many lookups of appFindRepProperty found nothing, for the run.
INT appRepPropertyMisses();

struct FRepList
{
	AActor* Actor;
	BYTE* Recent;
	UPackageMap* Map;
	UActorChannel* Channel;
	INT* Ptr;

	INT* Start;
	INT Misses;

	// A property that was not found reads as zeros (a fresh block each
	// time) and is never listed.
	static BYTE* Nothing()
	{
		alignas(16) static BYTE Blocks[4][64];
		static INT Next = 0;
		BYTE* B = Blocks[Next++ & 3];
		appMemzero(B, sizeof(Blocks[0]));
		return B;
	}
	BYTE* Cur(UProperty* P, INT E = 0) const
	{
		return P ? reinterpret_cast<BYTE*>(Actor) + P->Offset + E * P->ElementSize : Nothing();
	}
	BYTE* Old(UProperty* P, INT E = 0) const { return P ? Recent + P->Offset + E * P->ElementSize : Nothing(); }
	void Add(UProperty* P, INT E = 0)
	{
		if (P)
			*Ptr++ = INT(P->RepIndex) + E;
	}
	// The end of the list: what this evaluation appended, unless it met a
	// missing property.
	INT* End() const { return appRepPropertyMisses() != Misses ? Start : Ptr; }

	// By value (ints, bytes), floats and each vector component by bit
	// pattern (0 and -0 differ).
	UBOOL DiffBytes(UProperty* P, INT Size, INT E = 0) const
	{
		return P && appMemcmp(Cur(P, E), Old(P, E), Size) != 0;
	}
	// A bool by its own bit of the bit field.
	UBOOL DiffBool(UProperty* P) const
	{
		if (!P)
			return 0;
		const BITFIELD Mask = static_cast<UBoolProperty*>(P)->BitMask;
		BITFIELD A, B;
		appMemcpy(&A, Cur(P), sizeof(A));
		appMemcpy(&B, Old(P), sizeof(B));
		return ((A ^ B) & Mask) != 0;
	}
	// An object the connection cannot refer to yet keeps the channel dirty
	// and counts as changed while the last-sent value is not null.
	UBOOL DiffObject(UProperty* P, INT E = 0) const
	{
		UObject* A = *reinterpret_cast<UObject**>(Cur(P, E));
		UObject* B = *reinterpret_cast<UObject**>(Old(P, E));
		if (!Map || Map->CanSerializeObject(A))
			return A != B;
		if (Channel)
			Channel->bKeepDirty = 1;
		return B != nullptr;
	}
	// Texts compared without regard to letter case.
	UBOOL DiffString(UProperty* P) const
	{
		const FString* A = reinterpret_cast<const FString*>(Cur(P));
		const FString* B = reinterpret_cast<const FString*>(Old(P));
		return appStricmp(**A, **B) != 0;
	}

	void Rep32(UProperty* P, INT E = 0)
	{
		if (DiffBytes(P, 4, E))
			Add(P, E);
	}
	void RepByte(UProperty* P, INT E = 0)
	{
		if (DiffBytes(P, 1, E))
			Add(P, E);
	}
	void RepVec(UProperty* P)
	{
		if (DiffBytes(P, 12))
			Add(P);
	}
	void RepBool(UProperty* P)
	{
		if (DiffBool(P))
			Add(P);
	}
	void RepObj(UProperty* P, INT E = 0)
	{
		if (DiffObject(P, E))
			Add(P, E);
	}
	void RepStr(UProperty* P)
	{
		if (DiffString(P))
			Add(P);
	}
};

// The list of one evaluation, appending at Ptr.
inline FRepList appMakeRepList(AActor* Actor, BYTE* Recent, INT* Ptr, UPackageMap* Map, UActorChannel* Channel)
{
	return FRepList{Actor, Recent, Map, Channel, Ptr, Ptr, appRepPropertyMisses()};
}
