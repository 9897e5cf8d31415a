// The game engine object and the records registered beside it.
#include "Engine.h"

UGameEngine::UGameEngine() : LastURL(TEXT(""))
{
}

/*-----------------------------------------------------------------------------
    UPackageCheckInfo.
-----------------------------------------------------------------------------*/

void UPackageCheckInfo::Serialize(FArchive& Ar)
{
	guard(UPackageCheckInfo::Serialize);
	UObject::Serialize(Ar);
	if (Ar.IsLoading())
	{
		Ar << PackageID << AllowedIDs;
		if (Ar.Ver() >= 121)
			Ar << Native << RevisionLevel;
		else
			Native = RevisionLevel = 0;
	}
	else if (Ar.IsSaving())
	{
		Ar << PackageID << AllowedIDs << Native << RevisionLevel;
	}
	unguard;
}

UBOOL UPackageCheckInfo::VerifyID(FString ID)
{
	guard(UPackageCheckInfo::VerifyID);
	for (INT i = 0; i < AllowedIDs.Num(); i++)
		if (AllowedIDs(i) == ID)
			return 1;
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    UGlobalTempObjects.
-----------------------------------------------------------------------------*/

UGlobalTempObjects* GGlobalTempObjects = nullptr;

void UGlobalTempObjects::AddGlobalObject(UObject** Ref)
{
	guard(UGlobalTempObjects::AddGlobalObject);
	if (Ref)
		GlobalObjectRefs.AddItem(Ref);
	unguard;
}

void UGlobalTempObjects::ClearReferences()
{
	guard(UGlobalTempObjects::ClearReferences);
	for (INT i = 0; i < GlobalObjectRefs.Num(); i++)
		*GlobalObjectRefs(i) = nullptr;
	GlobalObjectRefs.Empty();
	unguard;
}

void UGlobalTempObjects::Serialize(FArchive& Ar)
{
	guard(UGlobalTempObjects::Serialize);
	UObject::Serialize(Ar);
	// A collection is about to decide what lives: the listed references are
	// temporary and never keep anything.
	if (!Ar.IsLoading() && !Ar.IsSaving() && GIsGarbageCollecting)
		ClearReferences();
	unguard;
}
