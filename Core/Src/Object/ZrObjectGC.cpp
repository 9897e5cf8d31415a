// Garbage collection: marking from the root set, the purge of what stays
// unreached, and the reference test built on the marking.
#include "ZrObjectGC.h"
#include "ZrArraySerialize.h"
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrMem.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrScriptCore.h"

INT GGarbageRefCount = 0;

/*-----------------------------------------------------------------------------
    FArchiveTagUsed.
-----------------------------------------------------------------------------*/

void FArchiveTagUsed::MarkEverythingUnreached()
{
	guard(FArchiveTagUsed::MarkEverythingUnreached);
	for (UObject* Obj : UObject::GObjObjects)
		if (Obj)
			Obj->SetFlags(RF_Unreached | RF_TraceRefs);
	for (INT i = 0; i < FName::GetMaxNames(); i++)
		if (FNameEntry* Entry = FName::GetEntry(i))
			Entry->Flags |= RF_Unreached;
	unguard;
}

FArchiveTagUsed::FArchiveTagUsed() : Referencer(nullptr), PendingNum(0), Following(0)
{
	guard(FArchiveTagUsed::FArchiveTagUsed);
	GGarbageRefCount = 0;
	MarkEverythingUnreached();
	// Each object enters the work list at most once: room for all of them
	// up front keeps the marking itself free of allocations.
	Pending.Empty(UObject::GObjObjects.Num());
	unguard;
}

FArchive& FArchiveTagUsed::operator<<(FName& Name)
{
	if (FNameEntry* Entry = FName::GetEntry(Name.GetIndex()))
		Entry->Flags &= ~RF_Unreached;
	return *this;
}

FArchive& FArchiveTagUsed::operator<<(UObject*& Ref)
{
	guardSlow(FArchiveTagUsed << Obj);
	GGarbageRefCount++;
	// Owners may keep references at any alignment: raw bytes only.
	UObject* Obj = appReadUnaligned<UObject*>(&Ref);
	if (!Obj)
		return *this;
	if (Obj->GetFlags() & RF_DropRefs)
	{
		appWriteUnaligned<UObject*>(&Ref, nullptr);
		return *this;
	}
	if (!(Obj->GetFlags() & RF_Unreached))
		return *this;
	Obj->ClearFlags(RF_Unreached | RF_SerializeRouted);
	if (Obj->GetFlags() & RF_TraceRefs)
	{
		if (PendingNum < Pending.Num())
			Pending(PendingNum) = Obj;
		else
			Pending.AddItem(Obj);
		PendingNum++;
		if (!Following)
			FollowPending();
	}
	return *this;
	unguardSlow;
}

void FArchiveTagUsed::FollowPending()
{
	guard(FArchiveTagUsed::FollowPending);
	// Leaves the archive usable should a Serialize throw.
	struct FFollowScope
	{
		FArchiveTagUsed& Ar;
		UObject* SavedReferencer;
		explicit FFollowScope(FArchiveTagUsed& InAr) : Ar(InAr), SavedReferencer(InAr.Referencer) { Ar.Following = 1; }
		~FFollowScope()
		{
			Ar.Following = 0;
			Ar.PendingNum = 0;
			Ar.Referencer = SavedReferencer;
		}
	} Scope(*this);

	while (PendingNum > 0)
	{
		UObject* Obj = Pending(--PendingNum);
		const INT First = PendingNum;
		Referencer = Obj;
		Obj->ClearFlags(RF_SerializeRouted);
		Obj->Serialize(*this);
		if (!(Obj->GetFlags() & RF_SerializeRouted))
			GError->Logf(TEXT("%s failed to route Serialize"), *Obj->GetFullName());
		// What this object reached is taken from the top of the list: put it
		// in the order it was presented.
		for (INT Lo = First, Hi = PendingNum - 1; Lo < Hi; Lo++, Hi--)
		{
			UObject* Swap = Pending(Lo);
			Pending(Lo) = Pending(Hi);
			Pending(Hi) = Swap;
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Collection.

    Native objects are never freed by a collection, so they are always
    marked from as well, whatever the caller's keep flags: a native object
    left unreached would otherwise keep pointers to whatever the purge
    freed beneath it (its package, its defaults' references).
-----------------------------------------------------------------------------*/

void UObject::SerializeRootSet(FArchive& Ar, DWORD KeepFlags, DWORD RequiredFlags)
{
	guard(UObject::SerializeRootSet);
	Ar << GObjRoot;
	for (INT i = 0; i < GObjObjects.Num(); i++)
	{
		UObject* Obj = GObjObjects(i);
		if (Obj && (Obj->GetFlags() & KeepFlags) && (Obj->GetFlags() & RequiredFlags) == RequiredFlags)
		{
			// A copy: a dropped reference must not empty the table's slot.
			UObject* Copy = Obj;
			Ar << Copy;
		}
	}
	unguard;
}

void UObject::CollectGarbage(DWORD KeepFlags)
{
	guard(UObject::CollectGarbage);
	GLog->Log(NAME_Log, TEXT("Collecting garbage"));
	{
		FArchiveTagUsed TagUsedAr;
		SerializeRootSet(TagUsedAr, KeepFlags | RF_Native, RF_TraceRefs);
	}
	PurgeGarbage();
	unguard;
}

void UObject::PurgeGarbage()
{
	guard(UObject::PurgeGarbage);
	if (GNoGC)
	{
		GLog->Log(NAME_Log, TEXT("Not purging garbage"));
		return;
	}
	GLog->Log(NAME_Log, TEXT("Purging garbage"));
	if (GDebugger)
		GDebugger->NotifyGC();
	GIsGarbageCollecting = 1;

	// Every garbage object is destroyed before any is deleted, so a Destroy
	// may still look at other garbage. The table may grow meanwhile: its
	// size is read again at every step.
	INT CountBefore = 0, CountPurged = 0;
	// At exit the classes go first, while every property their defaults
	// chain in (their own and those of the classes above them, which may
	// come from packages loaded later) can still destroy its value.
	if (GExitPurge)
		for (INT i = 0; i < GObjObjects.Num(); i++)
		{
			UObject* Obj = GObjObjects(i);
			if (Obj && (Obj->GetFlags() & RF_Unreached) && Obj->IsA(UClass::StaticClass()))
				Obj->ConditionalDestroy();
		}
	for (INT i = 0; i < GObjObjects.Num(); i++)
	{
		UObject* Obj = GObjObjects(i);
		if (!Obj)
			continue;
		CountBefore++;
		if ((Obj->GetFlags() & RF_Unreached) && (!(Obj->GetFlags() & RF_Native) || GExitPurge))
		{
			Obj->ConditionalDestroy();
			CountPurged++;
		}
	}
	// Native objects are never deleted, not even at exit.
	for (INT i = 0; i < GObjObjects.Num(); i++)
	{
		UObject* Obj = GObjObjects(i);
		if (Obj && (Obj->GetFlags() & RF_Unreached) && !(Obj->GetFlags() & RF_Native))
			delete Obj;
	}
	GIsGarbageCollecting = 0;

	// Names that no reached object presented go too; native names stay.
	for (INT i = 0; i < FName::GetMaxNames(); i++)
	{
		const FNameEntry* Entry = FName::GetEntry(i);
		if (Entry && (Entry->Flags & (RF_Native | RF_Unreached)) == RF_Unreached)
			FName::DeleteEntry(i);
	}
	GLog->Logf(NAME_Log, TEXT("Garbage: objects: %i->%i; refs: %i"), CountBefore, CountBefore - CountPurged,
	           GGarbageRefCount);
	unguard;
}

/*-----------------------------------------------------------------------------
    Reference tests.
-----------------------------------------------------------------------------*/

UBOOL UObject::IsReferenced(UObject*& Res, DWORD KeepFlags, UBOOL IgnoreReference)
{
	guard(UObject::IsReferenced);
	UObject* Obj = Res;
	if (!Obj)
		return 0;
	if (IgnoreReference)
		Res = nullptr;
	FArchiveTagUsed TagUsedAr;
	// Reaching the object itself is the question: its own references do not
	// keep anything.
	Obj->ClearFlags(RF_TraceRefs);
	SerializeRootSet(TagUsedAr, KeepFlags | RF_Native, RF_TraceRefs);
	Res = Obj;
	return (Obj->GetFlags() & RF_Unreached) == 0;
	unguard;
}

UBOOL UObject::AttemptDelete(UObject*& Res, DWORD KeepFlags, UBOOL IgnoreReference)
{
	guard(UObject::AttemptDelete);
	if (!Res || (Res->GetFlags() & RF_Native) || IsReferenced(Res, KeepFlags, IgnoreReference))
		return 0;
	PurgeGarbage();
	// The object is gone unless purging is switched off: leave no dangling
	// pointer behind.
	if (!GNoGC)
		Res = nullptr;
	return 1;
	unguard;
}
