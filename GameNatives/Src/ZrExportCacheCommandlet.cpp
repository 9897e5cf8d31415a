// The tool "exportcache": finds the named maps and script packages on the
// package search paths and has the cache manager write their cache lines.
#include "ZrGameNatives.h"

// Turns file patterns into two name lists, maps and others, by searching the folders of the
// package search paths, then lets the default cache manager object write cache lines for them.
// Tokens are read first and acted on afterwards, so options may stand before or after the
// patterns. The work runs through a tracker and a file manager made for this run, which replace
// the default object's own pair until the end. With -Verify the cache lines are then compared with
// the configured default content. Each early refusal returns 1; a run that reaches the end returns
// 0.
IMPLEMENT_CLASS(UExportCacheCommandlet)

namespace
{
const TCHAR* const ExportCacheUsage =
    TEXT("Only .q and .krv supported! Usage: zrc exportcache [-a][-y][-v] <file.ext> [file.ext file.ext ...]");

// The first value of a cache line: after its first "=", after the next
// "=", up to the next ","; without its quotes. False without separators.
UBOOL FirstValue(const FString& Line, FString& Out)
{
	// For A=(B="x",C=y) the first cut leaves (B="x",C=y), the second leaves "x",C=y), the comma
	// cut leaves "x" in quotes, and the value returned is x. Out is written only on success.
	const INT First = Line.InStr(TEXT("="));
	if (First < 0)
		return 0;
	const FString Rest = Line.Mid(First + 1);
	const INT Second = Rest.InStr(TEXT("="));
	if (Second < 0)
		return 0;
	FString Value = Rest.Mid(Second + 1);
	const INT Comma = Value.InStr(TEXT(","));
	if (Comma < 0)
		return 0;
	Value = Value.Left(Comma);
	if (Value.Len() && Value[0] == '"')
		Value = Value.Mid(1, Value.Len() - 2);
	Out = Value;
	return 1;
}

// Removes the last element equal to Item (ignoring case).
void RemoveLast(TArray<FString>& List, const FString& Item)
{
	// One call takes away one match at most, so repeated names are paired off one by one: from A,
	// B, A the item A leaves A, B.
	for (INT i = List.Num() - 1; i >= 0; i--)
		if (List(i) == Item)
		{
			List.Remove(i);
			return;
		}
}

void DefaultItems(const UCacheManager* Cache, TArray<FString>& Out)
{
	// Emptied first because Main fills the same array a second time after the first comparison has
	// used it up.
	Out.Empty();
	for (INT e = 0; e < Cache->DefaultContent.Num(); e++)
	{
		for (INT i = 0; i < Cache->DefaultContent(e).Maps.Num(); i++)
			Out.AddItem(Cache->DefaultContent(e).Maps(i));
		for (INT i = 0; i < Cache->DefaultContent(e).Packages.Num(); i++)
			Out.AddItem(Cache->DefaultContent(e).Packages(i));
	}
}
} // namespace

void UExportCacheCommandlet::StaticConstructor()
{
	appApplyCommandletToolFlags(this, TEXT("UExportCacheCommandlet"));
}

INT UExportCacheCommandlet::Main(const TCHAR* Parms)
{
	guard(UExportCacheCommandlet::Main);
	// Script can reach this through execMain: its exit request must not end
	// a running game.
	for (TObjectIterator<UGameEngine> It; It; ++It)
	{
		// The loop is only an existence test: its body returns for the first engine found, before
		// a global is changed.
		GLog->Logf(NAME_Warning, TEXT("exportcache does not run inside a running game"));
		return 1;
	}
	GIsRequestingExit = 1;
	GUglyHackFlags |= 0x40;
	if (!Parms || !*Parms)
	{
		appWarnDevice().Log(TEXT("Use \"zrc help\" for help"));
		return 1;
	}
	DWORD Flags = 0;
	UBOOL bVerify = 0;
	FString OutFile;
	TArray<FString> Maps, Others;
	const FString MapExt = appCacheMapExtension();
	FString Token;
	while (ParseToken(Parms, Token, 0))
	{
		// Options are compared as whole words without regard to case, so -v and -Verify stay
		// apart. A token ending in .qcl names the output file, and the last one given wins; its
		// length test keeps the pointer to the last four characters inside the text.
		const TCHAR* T = *Token;
		if (!appStricmp(T, TEXT("-a")) || !appStricmp(T, TEXT("-Append")))
			Flags |= CFF_Append;
		else if (!appStricmp(T, TEXT("-y")) || !appStricmp(T, TEXT("-Yes")))
			Flags |= CFF_OverwriteReadOnly;
		else if (!appStricmp(T, TEXT("-nocreate")))
			Flags |= CFF_NoCreate;
		else if (!appStricmp(T, TEXT("-v")) || !appStricmp(T, TEXT("-Verbose")))
			Flags |= CFF_Verbose;
		else if (!appStricmp(T, TEXT("-Verify")))
			bVerify = 1;
		else if (Token.Len() >= 4 && !appStricmp(T + Token.Len() - 4, TEXT(".qcl")))
			OutFile = Token;
		else
		{
			// What is neither an option nor an output name must hold one of these texts somewhere,
			// so a mistyped option such as -foo stops the run with the usage line.
			if (Token.InStr(*MapExt) < 0 && Token.InStr(TEXT(".q")) < 0 && Token.InStr(TEXT(".*")) < 0)
			{
				GLog->Logf(NAME_Error, TEXT("%s"), ExportCacheUsage);
				return 1;
			}
			// A pattern names files of the search folders, never a path.
			if (!appIsBarePackageName(*Token) || Token.InStr(TEXT("..")) >= 0)
			{
				GLog->Logf(NAME_Error, TEXT("%s"), ExportCacheUsage);
				return 1;
			}
			for (INT p = 0; GSys && p < GSys->Paths.Num(); p++)
			{
				const FString& Entry = GSys->Paths(p);
				FString Search = Entry;
				const INT Star = Entry.InStr(TEXT("*."));
				if (Token != TEXT("*.*") && Star >= 0)
					Search = Entry.Left(Star) + Token;
				// The kind comes from the search path entry and not from the typed extension; it
				// decides which of the two lists receives the files.
				const ECachePathKind PathKind = appCachePathKind(Entry);
				if (PathKind == CPK_Other)
					continue;
				const UBOOL bMaps = PathKind == CPK_Maps;
				const TArray<FString> Found = GFileManager->FindFiles(*Search, 1, 0);
				for (INT i = 0; i < Found.Num(); i++)
					(bMaps ? Maps : Others).AddItem(Found(i));
			}
		}
	}
	// Options alone, patterns without a match and a null GSys all end here, before the cache
	// manager is loaded.
	if (!Maps.Num() && !Others.Num())
	{
		appWarnDevice().Log(TEXT("No valid packages found!"));
		return 1;
	}
	FString CacheFile;
	if (OutFile.Len())
	{
		if (!appIsBarePackageName(*OutFile))
		{
			GLog->Logf(NAME_Error, TEXT("%s"), ExportCacheUsage);
			return 1;
		}
		CreateCacheFileName(OutFile, CacheFile);
		// The question is asked only for a read-only file without -y. Without GWarn nobody can
		// answer, which counts as a refusal.
		if (GFileManager->IsReadOnly(*CacheFile) && !(Flags & CFF_OverwriteReadOnly) &&
		    !(GWarn &&
		      GWarn->YesNof(TEXT("%s"),
		                    *FString::Printf(TEXT("%s %s"), LocalizeQuery(TEXT("OverwriteReadOnly")), *CacheFile))))
		{
			GLog->Logf(NAME_Error, TEXT("Could not write %s: Read Only"), *CacheFile);
			return 1;
		}
	}
	UClass* Class = UObject::StaticLoadClass(UCacheManager::StaticClass(), nullptr, TEXT("Engine.CacheManager"),
	                                         nullptr, LF_NoWarning, nullptr);
	// The static_cast checks nothing at run time, so the class test has to come before it. A
	// failed load gives null and ends in the error below.
	UCacheManager* Cache = Class && Class->IsChildOf(UCacheManager::StaticClass())
	                           ? static_cast<UCacheManager*>(Class->GetDefaultObject())
	                           : nullptr;
	if (!Cache)
	{
		GLog->Logf(NAME_Error, TEXT("Cache"));
		return 1;
	}
	// Both objects belong to this function, which deletes them at the end.
	FCacheTracker* Tracker = Cache->CreateTracker();
	FCacheFileManager* Files = Cache->CreateFileManager(Flags);
	Tracker->FoundUnregistered(TEXT("Map"), Maps);
	Tracker->FoundUnregistered(TEXT("Other"), Others);
	Files->Init();
	// The default object keeps its own tracker and files: the export runs
	// through the ones made here.
	FCacheTracker* const KeptTracker = Cache->Tracker;
	FCacheFileManager* const KeptFiles = Cache->FileManager;
	Cache->Tracker = Tracker;
	Cache->FileManager = Files;
	// Without a .qcl token the last argument is null, as CacheFile was never filled.
	Cache->SaveNewPackages(Tracker, Files, nullptr, OutFile.Len() ? &CacheFile : nullptr);
	if (bVerify)
	{
		// Two subtractions give the report. With defaults A, B and cache values B, C, the first
		// leaves A as obsolete and the second leaves C as missing. If the lines can't be fetched
		// nothing is reported, and the result is still 0.
		TArray<FString> Defaults, Lines, Values;
		DefaultItems(Cache, Defaults);
		if (Files->GetCacheLines(Lines, nullptr, 0))
		{
			for (INT i = 0; i < Lines.Num(); i++)
			{
				FString Value;
				if (FirstValue(Lines(i), Value))
					Values.AddItem(Value);
			}
			for (INT i = 0; i < Values.Num(); i++)
				RemoveLast(Defaults, Values(i));
			if (!Defaults.Num())
				appWarnDevice().Log(TEXT("***********   No obsolete default items found   ***********"));
			else
			{
				appWarnDevice().Log(TEXT("***********   Obsolete default items found   ***********"));
				for (INT i = 0; i < Defaults.Num(); i++)
					appWarnDevice().Logf(TEXT("  %i) %s"), i, *Defaults(i));
			}
			// The first subtraction removed entries from Defaults, so the full list is needed
			// again.
			DefaultItems(Cache, Defaults);
			for (INT i = 0; i < Defaults.Num(); i++)
				RemoveLast(Values, Defaults(i));
			if (Values.Num())
			{
				appWarnDevice().Log(TEXT("***********   Missing Items   ***********"));
				for (INT i = 0; i < Values.Num(); i++)
					appWarnDevice().Logf(TEXT("  %i) %s"), i, *Values(i));
			}
		}
	}
	// The kept pointers go back before the deletes, or the default object would be left pointing
	// at freed objects.
	Cache->Tracker = KeptTracker;
	Cache->FileManager = KeptFiles;
	delete Tracker;
	delete Files;
	return 0;
	unguard;
}
