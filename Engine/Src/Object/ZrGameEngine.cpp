// The game engine object and the records registered beside it.
#include "Engine.h"

BYTE GMD5[16] = {};

UGameEngine::UGameEngine() : LastURL(TEXT(""))
{
}

// Init, Browse and the tick rate: ZrGameEngineBrowse.cpp; LoadMap:
// ZrGameEngineMap.cpp.

void UGameEngine::Serialize(FArchive& Ar)
{
	guard(UGameEngine::Serialize);
	UEngine::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&GLevel) << *reinterpret_cast<UObject**>(&GEntry)
	   << *reinterpret_cast<UObject**>(&GPendingLevel);
	unguard;
}

void UGameEngine::Destroy()
{
	guard(UGameEngine::Destroy);
	if (GPendingLevel)
		CancelPending();
	GLevel = nullptr;
	GLog->Log(NAME_Exit, TEXT("Game engine shut down"));
	if (KGData)
	{
		KGData->bShutdown = 1;
		KTermGameKarma();
	}
	UEngine::Destroy();
	unguard;
}

INT UGameEngine::ChallengeResponse(INT Challenge)
{
	guard(UGameEngine::ChallengeResponse);
	INT Constant = 0x4B6F7272;
	if (GConfig)
		GConfig->GetInt(TEXT("Engine.GameEngine"), TEXT("ChallengeConstant"), Constant);
	// Unsigned arithmetic: the mix wraps on purpose.
	DWORD X = DWORD(Challenge) ^ DWORD(Constant);
	X *= 0x9E3779B1u;
	X ^= X >> 15;
	X *= 0x85EBCA77u;
	X ^= X >> 13;
	return INT(X);
	unguard;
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
	// A walk of references (the collector's marking pass among them) finds
	// none here: the listed references are temporary and never keep
	// anything, so they are cleared before the objects they name can be
	// purged. (The purge itself comes after the marking pass, so waiting
	// for it left the references pointing at freed objects.)
	if (!Ar.IsLoading() && !Ar.IsSaving())
		ClearReferences();
	unguard;
}
