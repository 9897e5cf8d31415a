// Reference tracing and listing: who references an object, the route from
// the root set to it, reference maps, package dependencies, memory counts
// and the class tree. Every walk learns an object's references by running
// its Serialize into an in-memory archive.
#include "ZrObjectRefs.h"

#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrNativeArgs.h"
#include "ZrNativeCatalogue.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrScriptCore.h"

namespace
{
// Keeps every non-null reference an object presents, in order, duplicates
// included.
class FArchiveCollectRefs : public FArchive
{
public:
	explicit FArchiveCollectRefs(TArray<UObject*>& InOut) : Out(InOut) {}
	FArchive& operator<<(UObject*& Obj) override
	{
		if (Obj)
			Out.AddItem(Obj);
		return *this;
	}
	using FArchive::operator<<;

private:
	TArray<UObject*>& Out;
};

// Sets or clears a flag on every live object.
void FlagAllObjects(DWORD Flag, UBOOL Set)
{
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		if (UObject* Obj = UObject::GetIndexedObject(i))
		{
			if (Set)
				Obj->SetFlags(Flag);
			else
				Obj->ClearFlags(Flag);
		}
}
} // namespace

/*-----------------------------------------------------------------------------
    Memory count.
-----------------------------------------------------------------------------*/

FArchiveCountMem::FArchiveCountMem(UObject* Src)
{
	guard(FArchiveCountMem::FArchiveCountMem);
	if (Src)
		Src->Serialize(*this);
	unguard;
}

/*-----------------------------------------------------------------------------
    Referencers.
-----------------------------------------------------------------------------*/

void UObject::GetReferencers(UObject* Target, TArray<UObject*>& Result)
{
	guard(UObject::GetReferencers);
	Result.Empty();
	if (!Target)
		return;
	for (INT i = 0; i < GObjObjects.Num(); i++)
	{
		UObject* Obj = GObjObjects(i);
		if (!Obj)
			continue;
		FArchiveFindCulprit Ar(Target);
		Obj->Serialize(Ar);
		if (Ar.Hits > 0)
			Result.AddItem(Obj);
	}
	unguard;
}

void UObject::execGetReferencers(FFrame& Stack, void*)
{
	guard(UObject::execGetReferencers);
	UObject* Target = ZrNativeArgs::Get<UObject*>(Stack);
	ZrNativeArgs::TOut<TArray<UObject*>> Out(Stack);
	P_FINISH;
	TArray<UObject*> Found;
	GetReferencers(Target, Found);
	Out.Set(Found);
	unguard;
}

namespace
{
const FObjectNativeEntry GReferenceEntries[] = {
    {TEXT("intUObjectexecGetReferencers"), ZR_NATIVE(UObject, execGetReferencers), -1, -1},
};
} // namespace

const FObjectNativeEntry* ZrReferenceNatives(INT& Count)
{
	Count = ARRAY_COUNT(GReferenceEntries);
	return GReferenceEntries;
}

/*-----------------------------------------------------------------------------
    Route walk.
-----------------------------------------------------------------------------*/

FArchiveTraceRoute::FArchiveTraceRoute(TMap<UObject*, FTraceRouteRecord>& InRecords) : Records(InRecords)
{
	guard(FArchiveTraceRoute::FArchiveTraceRoute);
	FlagAllObjects(RF_ExportTag, 1);
	UObject::SerializeRootSet(*this, RF_Native, 0);
	FlagAllObjects(RF_ExportTag, 0);
	unguard;
}

UBOOL FArchiveTraceRoute::Arrive(UObject* Obj)
{
	const FTraceRouteRecord* Record = Records.Find(Obj);
	if (!Record || Hops < Record->Hops)
		Records.Set(Obj, FTraceRouteRecord(Hops, Referencer));
	if (!(Obj->GetFlags() & RF_ExportTag))
		return 0;
	Obj->ClearFlags(RF_ExportTag);
	return 1;
}

FArchive& FArchiveTraceRoute::operator<<(UObject*& Obj)
{
	guard(FArchiveTraceRoute::operator<<);
	if (Obj && Arrive(Obj))
		Walk(Obj);
	return *this;
	unguard;
}

// Follows the references of First and, depth-first, of everything that
// arrives for the first time below it. Each followed object's references
// are taken in the order its Serialize presents them and handled one by
// one, descending into a first arrival before the next reference, which is
// the order a walk recursing through Serialize would give.
void FArchiveTraceRoute::Walk(UObject* First)
{
	guard(FArchiveTraceRoute::Walk);
	struct FWalkFrame
	{
		UObject* Object;
		INT Start; // its references in Pending: Start..End-1
		INT End;
		INT Next;
	};
	TArray<FWalkFrame> Frames;
	TArray<UObject*> Pending;
	UObject* const OuterReferencer = Referencer;
	auto Enter = [&](UObject* Obj)
	{
		FWalkFrame F;
		F.Object = Obj;
		F.Start = Pending.Num();
		FArchiveCollectRefs Collect(Pending);
		Obj->Serialize(Collect);
		F.End = Pending.Num();
		F.Next = F.Start;
		Frames.AddItem(F);
		Hops++;
		Referencer = Obj;
	};
	Enter(First);
	while (Frames.Num())
	{
		FWalkFrame& Top = Frames.Last();
		if (Top.Next < Top.End)
		{
			UObject* Ref = Pending(Top.Next++);
			if (Arrive(Ref))
				Enter(Ref);
			continue;
		}
		Pending.Remove(Top.Start, Pending.Num() - Top.Start);
		Frames.Remove(Frames.Num() - 1);
		Hops--;
		Referencer = Frames.Num() ? Frames.Last().Object : OuterReferencer;
	}
	unguard;
}

TArray<UObject*> FArchiveTraceRoute::FindShortestRootPath(UObject* Object)
{
	guard(FArchiveTraceRoute::FindShortestRootPath);
	TMap<UObject*, FTraceRouteRecord> Records;
	FArchiveTraceRoute Walk(Records);
	TArray<UObject*> Reversed;
	const FTraceRouteRecord* Record = Object ? Records.Find(Object) : nullptr;
	if (Record)
	{
		Reversed.AddItem(Object);
		// Hop counts fall strictly along the chain; the bound only guards
		// against a damaged record map.
		while (Record && Record->Hops != 0 && Reversed.Num() <= Records.Num())
		{
			UObject* Referencer = Record->Referencer;
			if (!Referencer)
				break;
			Reversed.AddItem(Referencer);
			Record = Records.Find(Referencer);
		}
	}
	TArray<UObject*> Route;
	for (INT i = Reversed.Num() - 1; i >= 0; i--)
		Route.AddItem(Reversed(i));
	return Route;
	unguard;
}

void UObject::GetShortestRoute(UObject* Target, TArray<UObject*>& Route)
{
	guard(UObject::GetShortestRoute);
	if (Target)
		Route = FArchiveTraceRoute::FindShortestRootPath(Target);
	unguard;
}

/*-----------------------------------------------------------------------------
    Package dependencies and reference lists.
-----------------------------------------------------------------------------*/

FArchive& FArchiveShowReferences::operator<<(UObject*& Obj)
{
	guard(FArchiveShowReferences::operator<<);
	if (Obj && Obj->GetOuter() != Package && Excluded.FindItemIndex(Obj->GetOuter()) == INDEX_NONE)
	{
		if (!HeaderWritten)
		{
			Out.Logf(TEXT("   %s references:"), *GetFullNameSafe(Referencer));
			HeaderWritten = 1;
		}
		Out.Logf(TEXT("      %s"), *Obj->GetFullName());
	}
	return *this;
	unguard;
}

FArchive& FArchiveListRefs::operator<<(UObject*& Obj)
{
	if (Obj && Obj != UClass::StaticClass())
		Found.AddUniqueItem(Obj);
	return *this;
}

INT GListReferencesDepth = 0;

namespace
{
UBOOL IsPropertyObject(const UObject* Obj)
{
	return Obj->GetClass() && (Obj->GetClass()->ClassFlags & CLASS_IsAUProperty);
}
} // namespace

// Walks the map with an explicit stack of the objects being listed; the
// lines and their order are those of a walk that recurses into each
// referenced object in turn.
void ListReferences(FOutputDevice& Ar, UObject* Object, TArray<UObject*>& Visited, FString& Prefix, INT& MaxDepth)
{
	guard(ListReferences);
	struct FListFrame
	{
		UObject* Object;
		INT Start; // its distinct references in Pending: Start..End-1
		INT End;
		INT Next;
		UBOOL Explore;
	};
	TArray<FListFrame> Frames;
	TArray<UObject*> Pending;

	// Lists one object; true when it has references (a frame was pushed and
	// its header printed).
	auto Enter = [&](UObject* Obj) -> UBOOL
	{
		GListReferencesDepth++;
		FArchiveListRefs Refs(Obj);
		Obj->Serialize(Refs);
		if (Refs.Found.Num() == 0)
		{
			GListReferencesDepth--;
			return 0;
		}
		Visited.AddUniqueItem(Obj);
		Ar.Logf(TEXT("%s%s references:"), *Prefix, *Obj->GetFullName());
		Prefix += TEXT("  ");
		for (INT i = 0; i < Refs.Found.Num(); i++)
		{
			UObject* R = Refs.Found(i);
			if (R != Obj && R->IsA(UClass::StaticClass()) && R != Obj->GetClass())
				Ar.Logf(TEXT("%s%s"), *Prefix, *R->GetFullName());
		}
		FListFrame F;
		F.Object = Obj;
		F.Start = Pending.Num();
		for (INT i = 0; i < Refs.Found.Num(); i++)
			Pending.AddItem(Refs.Found(i));
		F.End = Pending.Num();
		F.Next = F.Start;
		F.Explore = MaxDepth == -1 || GListReferencesDepth < MaxDepth;
		Frames.AddItem(F);
		return 1;
	};

	if (!Object)
		return;
	Enter(Object);
	while (Frames.Num())
	{
		FListFrame& Top = Frames.Last();
		if (Top.Explore && Top.Next < Top.End)
		{
			UObject* R = Pending(Top.Next++);
			UObject* Owner = Top.Object;
			if (R != Owner && !IsPropertyObject(R) && R != Owner->GetClass() && Visited.FindItemIndex(R) == INDEX_NONE)
				Enter(R);
			continue;
		}
		Pending.Remove(Top.Start, Pending.Num() - Top.Start);
		Frames.Remove(Frames.Num() - 1);
		const INT Keep = Prefix.Len() >= 2 ? Prefix.Len() - 2 : 0;
		Prefix = Prefix.Left(Keep);
		GListReferencesDepth--;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Class tree and memory listing order.
-----------------------------------------------------------------------------*/

void ShowClasses(UClass* Class, FOutputDevice& Ar, INT Indent)
{
	guard(ShowClasses);
	if (!Class)
		return;
	Ar.Logf(TEXT("%s%s"), appSpc(Indent), Class->GetName());
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && Obj->IsA(UClass::StaticClass()) && static_cast<UClass*>(Obj)->GetSuperClass() == Class)
			ShowClasses(static_cast<UClass*>(Obj), Ar, Indent + 2);
	}
	unguard;
}

INT CompareItems(const void* A, const void* B)
{
	return static_cast<INT>(static_cast<const FItem*>(B)->MaxBytes - static_cast<const FItem*>(A)->MaxBytes);
}

INT CompareSubItems(const void* A, const void* B)
{
	return static_cast<INT>(static_cast<const FSubItem*>(B)->MaxBytes - static_cast<const FSubItem*>(A)->MaxBytes);
}
