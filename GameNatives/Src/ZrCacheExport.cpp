// The export: cache lines for maps and packages no cache file describes
// yet. A map costs the load of its summary, whose file is released at
// once; a package is loaded whole and every content class in it writes its
// line.
#include "ZrGameNatives.h"

namespace
{
// The name without a trailing extension Ext (ignoring case).
FString WithoutExtension(const FString& Name, const TCHAR* Ext)
{
	const INT Len = appStrlen(Ext);
	return Name.Len() >= Len && appStricmp(*Name + Name.Len() - Len, Ext) == 0 ? Name.Left(Name.Len() - Len) : Name;
}

// Splits an entry at its line feeds.
void SplitLines(const FString& Entry, TArray<FString>& Out)
{
	INT Start = 0;
	for (INT i = 0; i <= Entry.Len(); i++)
		if (i == Entry.Len() || Entry[i] == '\n')
		{
			Out.AddItem(Entry.Mid(Start, i - Start));
			Start = i + 1;
		}
}
} // namespace

void UCacheManager::ExportCacheMaps(const FString& MapFile, const FString& CacheFile, TArray<FString>& Lines) const
{
	guard(UCacheManager::ExportCacheMaps);
	if (!FileManager || !Tracker)
		return;
	const FString Map = WithoutExtension(MapFile, TEXT(".krv"));
	// A map name comes from a folder listing or a command line: a bare name.
	if (!Tracker->IsValidMap(*Map) || !appIsBarePackageName(*Map))
		return;
	appWarnDevice().Logf(NAME_Progress, TEXT("Exporting %s..."), *Map);
	ULevelSummary* Summary = Cast<ULevelSummary>(UObject::StaticLoadObject(
	    ULevelSummary::StaticClass(), nullptr, *(Map + TEXT(".LevelSummary")), nullptr, LF_NoWarning, nullptr));
	if (!Summary)
	{
		appWarnDevice().Logf(NAME_Warning, TEXT("Error loading %s !"), *MapFile);
		return;
	}
	FString Entry;
	if (!CreateMapEntry(Summary, Entry))
		return;
	FString Name;
	appCacheReadString(*appCacheStripBraces(Entry.Mid(Entry.InStr(TEXT("=")) + 1)), TEXT("MapName="), Name);
	appWarnDevice().Logf(TEXT("Exporting %s.....Successful!"), *Name);
	UObject::ResetLoaders(Summary->GetOuter(), 0, 1);
	FileManager->AddCacheEntry(*CacheFile, nullptr, *Entry);
	Lines.AddItem(Entry);
	unguard;
}

void UCacheManager::ExportCacheMaps(const TArray<FString>& MapFiles, const FString& CacheFile,
                                    TArray<FString>& Lines) const
{
	for (INT i = 0; i < MapFiles.Num(); i++)
		ExportCacheMaps(MapFiles(i), CacheFile, Lines);
}

void UCacheManager::ExportCachePackages(const FString& PackageFile, const FString& CacheFile,
                                        TArray<FString>& Lines) const
{
	guard(UCacheManager::ExportCachePackages);
	if (!FileManager || !Tracker)
		return;
	const FString Name = WithoutExtension(PackageFile, TEXT(".q"));
	appWarnDevice().Logf(NAME_Progress, TEXT("Loading %s..."), *Name);
	UObject* Package = appIsBarePackageName(*Name) ? UObject::LoadPackage(nullptr, *Name, LF_NoWarning) : nullptr;
	if (!Package)
	{
		appWarnDevice().Logf(NAME_Warning, TEXT("Error loading %s !!!"), *Name);
		return;
	}
	// The classes of that package only, in object-table order.
	TArray<UClass*> Classes;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || !Obj->IsA(UClass::StaticClass()))
			continue;
		for (UObject* Outer = Obj->GetOuter(); Outer; Outer = Outer->GetOuter())
			if (Outer == Package)
			{
				Classes.AddItem(static_cast<UClass*>(Obj));
				break;
			}
	}
	for (INT c = 0; c < Classes.Num(); c++)
	{
		FString Entry;
		if (!CreatePackageEntry(Classes(c), Entry))
			continue;
		TArray<FString> Split;
		SplitLines(Entry, Split);
		for (INT i = 0; i < Split.Num(); i++)
			Lines.AddItem(Split(i));
		for (INT i = 0; i < Split.Num(); i++)
			FileManager->AddCacheEntry(*CacheFile, nullptr, *Split(i));
	}
	unguard;
}

void UCacheManager::ExportCachePackages(const TArray<FString>& PackageFiles, const FString& CacheFile,
                                        TArray<FString>& Lines) const
{
	for (INT i = 0; i < PackageFiles.Num(); i++)
		ExportCachePackages(PackageFiles(i), CacheFile, Lines);
}
