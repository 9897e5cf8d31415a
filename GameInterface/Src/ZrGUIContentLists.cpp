// The menus' content lists: maps of the content cache (with their
// description texts), the weapons the registry announces, the music and
// demo folders' files, and the profiles along the "*.qvx" search paths.
// None of them sorts: each list keeps its source's order.
#include "ZrGUIPrivate.h"

#include "ZrCacheManager.h"
#include "ZrPackageFind.h"
#include "ZrRegistry.h"
#include "ZrVAzar.h"

namespace
{
// Whether Name ends in Suffix, letters a to z in either case.
UBOOL ContentListEndsWith(const FString& Name, const TCHAR* Suffix)
{
	const INT N = Name.Len(), S = appStrlen(Suffix);
	if (N < S)
		return 0;
	const TCHAR* Tail = *Name + (N - S);
	for (INT i = 0; i < S; i++)
	{
		TCHAR A = Tail[i], B = Suffix[i];
		if (A >= 'A' && A <= 'Z')
			A = TCHAR(A - 'A' + 'a');
		if (B >= 'A' && B <= 'Z')
			B = TCHAR(B - 'A' + 'a');
		if (A != B)
			return 0;
	}
	return 1;
}

// The names of the files (not folders) that match the pattern.
void ContentListFiles(const TCHAR* Pattern, TArray<FString>& Out)
{
	Out.Empty();
	if (!GFileManager)
		return;
	const TArray<FString> Found = GFileManager->FindFiles(Pattern, 1, 0);
	for (INT i = 0; i < Found.Num(); i++)
		Out.AddItem(Found(i));
}
} // namespace

void appGUIGetMapList(const FString& Prefix, UGUIList* TargetList, UBOOL bDecoText)
{
	guard(appGUIGetMapList);
	if (!TargetList)
		return;
	UCacheManager* Cache = UCacheManager::GetDefaultCache();
	const TArray<FMapRecord>* Maps =
	    Cache ? reinterpret_cast<const TArray<FMapRecord>*>(Cache->GetRecords(TEXT("Map"))) : nullptr;
	TargetList->Elements.Empty();
	for (INT i = 0; Maps && i < Maps->Num(); i++)
	{
		const FMapRecord& Record = (*Maps)(i);
		if (Prefix.Len() && appStricmp(*Record.Acronym, *Prefix) != 0)
			continue;
		const FString MapName = Record.MapName, TextName = Record.TextName;
		UObject* Text = bDecoText ? UxUtil::LoadDecoText(TextName, DECO_MAX_COLUMNS) : nullptr;
		FGUIListElem& Elem = TargetList->Elements(TargetList->Elements.AddZeroed(1));
		Elem.Text = MapName;
		Elem.ExtraObject = Text;
	}
	TargetList->ItemCount = TargetList->Elements.Num();
	unguard;
}

void appGUIGetWeaponList(TArray<UClass*>& WeaponClass, TArray<FString>& WeaponDesc)
{
	guard(appGUIGetWeaponList);
	WeaponClass.Empty();
	WeaponDesc.Empty();
	TArray<FRegistryObjectInfo> Entries;
	UObject::GetRegistryObjects(Entries, UClass::StaticClass(), AWeapon::StaticClass(), 0);
	for (INT i = 0; i < Entries.Num(); i++)
	{
		UClass* Class = Cast<UClass>(UObject::StaticLoadObject(UClass::StaticClass(), nullptr, *Entries(i).Name,
		                                                       nullptr, LF_NoWarning | LF_Quiet, nullptr));
		// A class that is no weapon, or whose defaults do not hold its
		// properties, has no weapon default object to read.
		if (!Class || !Class->IsChildOf(AWeapon::StaticClass()) || Class->Defaults.Num() < INT(sizeof(AWeapon)) ||
		    Class->Defaults.Num() != Class->GetPropertiesSize())
			continue;
		if (static_cast<AWeapon*>(Class->GetDefaultObject())->bMenuExcluded)
			continue;
		WeaponClass.AddItem(Class);
		WeaponDesc.AddItem(Entries(i).Description);
	}
	unguard;
}

void appGUIGetOGGList(TArray<FString>& OGGFiles)
{
	guard(appGUIGetOGGList);
	// Listing compares case-sensitively: every file, then the extension in
	// any case.
	TArray<FString> All;
	ContentListFiles(TEXT("..\\Music\\*"), All);
	OGGFiles.Empty();
	for (INT i = 0; i < All.Num(); i++)
		if (ContentListEndsWith(All(i), TEXT(".ogg")))
			OGGFiles.AddItem(All(i));
	unguard;
}

void appGUIGetDEMList(TArray<FString>& DemoFiles)
{
	guard(appGUIGetDEMList);
	ContentListFiles(TEXT("..\\Demos\\*.demox"), DemoFiles);
	unguard;
}

void appGUIGetProfileList(const FString& Prefix, TArray<FString>& ProfileList)
{
	guard(appGUIGetProfileList);
	ProfileList.Empty();
	// The prefix becomes part of a path: a bare name or nothing.
	if (!GSys || !GFileManager || (Prefix.Len() && !appIsBarePackageName(*Prefix)) || Prefix.InStr(TEXT("*")) >= 0 ||
	    Prefix.InStr(TEXT("?")) >= 0)
		return;
	for (INT p = 0; p < GSys->Paths.Num(); p++)
	{
		const FString& Path = GSys->Paths(p);
		const INT At = Path.InStr(TEXT("*.qvx"));
		if (At < 0)
			continue;
		const FString Pattern = Path.Left(At) + Prefix + TEXT("*.qvx");
		const TArray<FString> Found = GFileManager->FindFiles(*Pattern, 1, 0);
		for (INT i = 0; i < Found.Num(); i++)
			ProfileList.AddItem(Found(i).Len() > 4 ? Found(i).Left(Found(i).Len() - 4) : FString());
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    The controller's natives.
-----------------------------------------------------------------------------*/

void UGUIController::execGetMapList(FFrame& Stack, void*)
{
	P_GET_STR(Prefix);
	P_GET_OBJECT(UGUIList, TargetList);
	P_GET_UBOOL(bDecoText);
	P_FINISH;
	appGUIGetMapList(Prefix, TargetList, bDecoText);
}

void UGUIController::execGetWeaponList(FFrame& Stack, void*)
{
	ZR_P_GET_REF(TArray<UClass*>, WeaponClass, TArray<UClass*>());
	ZR_P_GET_REF(TArray<FString>, WeaponDesc, TArray<FString>());
	P_FINISH;
	appGUIGetWeaponList(*WeaponClass, *WeaponDesc);
}

void UGUIController::execGetOGGList(FFrame& Stack, void*)
{
	ZR_P_GET_REF(TArray<FString>, OGGFiles, TArray<FString>());
	P_FINISH;
	appGUIGetOGGList(*OGGFiles);
}

void UGUIController::execGetDEMList(FFrame& Stack, void*)
{
	ZR_P_GET_REF(TArray<FString>, DemoFiles, TArray<FString>());
	P_FINISH;
	appGUIGetDEMList(*DemoFiles);
}

void UGUIController::execGetProfileList(FFrame& Stack, void*)
{
	P_GET_STR(Prefix);
	ZR_P_GET_REF(TArray<FString>, ProfileList, TArray<FString>());
	P_FINISH;
	appGUIGetProfileList(Prefix, *ProfileList);
}
