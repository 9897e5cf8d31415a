// The mods beside the program's folders: each folder in ".." whose
// "korvomod.ini" names a [MOD] ModTitle, the values of its description
// and its logo from its own Textures folder; and UGUI's Profile, which
// forwards to the controller. The description is read afresh every call.
#include "ZrGUIPrivate.h"

#include "ZrConfigCacheIni.h"
#include "ZrPackageFind.h"

namespace
{
// Left and Right joined by one "/" (none added after a trailing "/").
FString ModPathJoin(const FString& Left, const FString& Right)
{
	if (Left.Len() && (*Left)[Left.Len() - 1] == '/')
		return Left + Right;
	return Left + TEXT("/") + Right;
}

// A folder or package name from script or a description: bare, without
// wildcards.
UBOOL ModIsBareName(const FString& Name)
{
	return appIsBarePackageName(*Name) && Name.InStr(TEXT("*")) < 0 && Name.InStr(TEXT("?")) < 0;
}

// The mod's description path, or empty for a folder name that is not bare.
FString ModDescriptionPath(const FString& ModDir)
{
	return ModIsBareName(ModDir) ? ModPathJoin(ModPathJoin(TEXT(".."), ModDir), TEXT("korvomod.ini")) : FString();
}

// The value of Key in the [MOD] section of the description (any case), or
// false when the file is missing or empty, or the section or key is not
// there.
UBOOL ModReadValue(const FString& Path, const TCHAR* Key, FString& Value)
{
	if (!Path.Len() || !GFileManager || GFileManager->FileSize(*Path) <= 0)
		return 0;
	FConfigFile File;
	File.Read(*Path);
	FConfigSection* Section = File.FindSection(TEXT("MOD"));
	const FString* Found = Section ? Section->FindValue(Key) : nullptr;
	if (!Found)
		return 0;
	Value = *Found;
	return 1;
}
} // namespace

void appGUIGetModList(TArray<FString>& ModDirs, TArray<FString>& ModTitles)
{
	guard(appGUIGetModList);
	if (!GFileManager)
		return;
	// Listing compares case-sensitively and "*.*" would ask for a dot:
	// every folder.
	const TArray<FString> Dirs = GFileManager->FindFiles(*ModPathJoin(TEXT(".."), TEXT("*")), 0, 1);
	for (INT i = 0; i < Dirs.Num(); i++)
	{
		FString Title;
		if (!ModReadValue(ModDescriptionPath(Dirs(i)), TEXT("ModTitle"), Title))
			continue;
		ModDirs.AddItem(Dirs(i));
		ModTitles.AddItem(Title);
	}
	unguard;
}

FString appGUIGetModValue(const FString& ModDir, const FString& ModKey)
{
	guard(appGUIGetModValue);
	FString Value;
	if (!ModReadValue(ModDescriptionPath(ModDir), *ModKey, Value))
		return FString();
	return Value;
	unguard;
}

UMaterial* appGUIGetModLogo(const FString& ModDir)
{
	guard(appGUIGetModLogo);
	FString Logo;
	if (!ModReadValue(ModDescriptionPath(ModDir), TEXT("ModLogo"), Logo))
		return nullptr;
	const INT Dot = Logo.InStr(TEXT("."));
	const FString Package = Dot >= 0 ? Logo.Left(Dot) : FString();
	if (!ModIsBareName(Package))
		return nullptr;
	const FString File =
	    ModPathJoin(ModPathJoin(ModPathJoin(TEXT(".."), ModDir), TEXT("Textures")), Package) + TEXT(".qtx");
	if (GFileManager->FileSize(*File) <= 0)
		return nullptr;
	UObject* Obj = UObject::StaticLoadObject(UMaterial::StaticClass(), nullptr, *Logo, *File, LF_NoWarning, nullptr);
	return Cast<UMaterial>(Obj);
	unguard;
}

/*-----------------------------------------------------------------------------
    UGUI's natives.
-----------------------------------------------------------------------------*/

void UGUI::execGetModList(FFrame& Stack, void*)
{
	ZR_P_GET_REF(TArray<FString>, ModDirs, TArray<FString>());
	ZR_P_GET_REF(TArray<FString>, ModTitles, TArray<FString>());
	P_FINISH;
	appGUIGetModList(*ModDirs, *ModTitles);
}

void UGUI::execGetModValue(FFrame& Stack, void* Result)
{
	P_GET_STR(ModDir);
	P_GET_STR(ModKey);
	P_FINISH;
	*static_cast<FString*>(Result) = appGUIGetModValue(ModDir, ModKey);
}

void UGUI::execGetModLogo(FFrame& Stack, void* Result)
{
	P_GET_STR(ModDir);
	P_FINISH;
	*static_cast<UMaterial**>(Result) = appGUIGetModLogo(ModDir);
}

void UGUI::execProfile(FFrame& Stack, void*)
{
	P_GET_STR(ProfileName);
	P_FINISH;
	if (Controller)
		Controller->Profile(ProfileName);
}
