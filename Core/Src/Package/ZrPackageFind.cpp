// Finding package files on the search paths and in the download cache, and
// reading the summaries of candidate files.
#include "ZrPackageFind.h"

#include "ZrConfigCache.h"
#include "ZrConfigCacheIni.h"
#include "ZrFileManager.h"
#include "ZrChar.h"
#include "ZrLocalize.h"
#include "ZrOutputDevice.h"
#include "ZrPlatform.h"

#include <time.h>

FPackageSearchPaths GPackageSearchPaths;

/*-----------------------------------------------------------------------------
    Search settings.
-----------------------------------------------------------------------------*/

void FPackageSearchPaths::Empty()
{
	Paths.Empty();
	CachePath.Empty();
	CacheExt.Empty();
	PurgeCacheDays = 0;
	SavePath.Empty();
	CacheRecordPath.Empty();
	MusicPath.Empty();
	SpeechPath.Empty();
}

UBOOL appLoadPackageSearchPaths(FPackageSearchPaths& Out, const TCHAR* Filename)
{
	guard(appLoadPackageSearchPaths);
	static const TCHAR* const Section = TEXT("Core.System");
	Out.Empty();
	if (!GConfig)
		return 0;
	FConfigSection* Settings = GConfig->GetSectionPrivate(Section, 0, 1, Filename);
	if (!Settings)
		return 0;
	// Every "Paths" entry, in the order of the file.
	const auto& Pairs = Settings->GetPairs();
	for (INT i = 0; i < Pairs.Num(); i++)
		if (Pairs(i).Key == TEXT("Paths"))
			Out.Paths.AddItem(Pairs(i).Value);
	GConfig->GetString(Section, TEXT("CachePath"), Out.CachePath, Filename);
	GConfig->GetString(Section, TEXT("CacheExt"), Out.CacheExt, Filename);
	GConfig->GetInt(Section, TEXT("PurgeCacheDays"), Out.PurgeCacheDays, Filename);
	GConfig->GetString(Section, TEXT("SavePath"), Out.SavePath, Filename);
	GConfig->GetString(Section, TEXT("CacheRecordPath"), Out.CacheRecordPath, Filename);
	GConfig->GetString(Section, TEXT("MusicPath"), Out.MusicPath, Filename);
	GConfig->GetString(Section, TEXT("SpeechPath"), Out.SpeechPath, Filename);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Summary readers.
-----------------------------------------------------------------------------*/

EPackageSummaryResult appReadPackageFileSummary(const TCHAR* Filename, FPackageFileSummary& Summary)
{
	guard(appReadPackageFileSummary);
	if (!Filename)
		return PACKAGESUMMARY_NoFile;
	// A short or damaged file must not end the program: read errors go to
	// the null device and show up as the archive's error flag.
	FArchive* Reader = GFileManager->CreateFileReader(Filename, 0, GNull);
	if (!Reader)
		return PACKAGESUMMARY_NoFile;
	EPackageSummaryResult Result = PACKAGESUMMARY_NotPackage;
	try
	{
		*Reader << Summary;
		if (!Reader->IsError() && Summary.HasPackageTag())
			Result = PACKAGESUMMARY_Package;
		delete Reader;
	}
	catch (...)
	{
		delete Reader;
		throw;
	}
	return Result;
	unguard;
}

UBOOL CheckPotentialFileGuid(const TCHAR* Filename, const FGuid* Guid)
{
	guard(CheckPotentialFileGuid);
	if (!Guid || !Filename)
		return 1;
	// A compiled script package keeps its name whatever its GUID.
	const INT Len = appStrlen(Filename);
	if (Len >= 2 && Filename[Len - 2] == '.' && appToUpper(Filename[Len - 1]) == 'Q')
		return 1;
	FPackageFileSummary Summary;
	if (appReadPackageFileSummary(Filename, Summary) != PACKAGESUMMARY_Package)
		return 1;
	if (Summary.PackageFlags & PACKAGE_FLAG_IGNORE_GUID)
		return 1;
	return Summary.Guid == *Guid;
	unguard;
}

UBOOL appCheckPackageFileGUID(const TCHAR* Filename, const FGuid* Guid)
{
	guard(appCheckPackageFileGUID);
	if (!Guid)
		return 0;
	FPackageFileSummary Summary;
	return appReadPackageFileSummary(Filename, Summary) == PACKAGESUMMARY_Package && Summary.Guid == *Guid;
	unguard;
}

DWORD appGetPackageFileFlags(const TCHAR* Filename)
{
	guard(appGetPackageFileFlags);
	FPackageFileSummary Summary;
	if (appReadPackageFileSummary(Filename, Summary) != PACKAGESUMMARY_Package)
		return 0;
	return Summary.PackageFlags;
	unguard;
}

/*-----------------------------------------------------------------------------
    appFindPackageFile.
-----------------------------------------------------------------------------*/

UBOOL appIsBarePackageName(const TCHAR* Name)
{
	if (!Name || !Name[0])
		return 0;
	if (appStrcmp(Name, TEXT(".")) == 0 || appStrcmp(Name, TEXT("..")) == 0)
		return 0;
	for (const TCHAR* P = Name; *P; P++)
		if (*P == '/' || *P == '\\' || *P == ':' || *P < 0x20 || *P == 0x7F)
			return 0;
	return 1;
}

FString appPackageCacheName(const FGuid& Guid, INT GenerationLevel)
{
	guard(appPackageCacheName);
	FString Result = Guid.String();
	if (GenerationLevel > 0)
		Result += *FString::Printf(TEXT("-%i"), GenerationLevel);
	return Result;
	unguard;
}

namespace
{
// One place to look: the directory (ending in its separator), the
// extension with its dot (may be empty), the base name of the file there,
// and whether it is the download cache.
struct FSearchPlace
{
	FString Dir;
	FString Ext;
	FString Base;
	UBOOL bCache = 0;
};
} // namespace
ZR_DECLARE_RELOCATABLE(FSearchPlace)

namespace
{
UBOOL EndsWithNoCase(const FString& S, const FString& Tail)
{
	return S.Len() >= Tail.Len() && appStricmp(*S + S.Len() - Tail.Len(), *Tail) == 0;
}

// The places to look, in order: every search path, then (with a GUID) the
// download cache.
void GatherPlaces(TArray<FSearchPlace>& Places, const TCHAR* Name, const FGuid* Guid, INT GenerationLevel)
{
	const FPackageSearchPaths& Settings = GPackageSearchPaths;
	for (INT i = 0; i < Settings.Paths.Num(); i++)
	{
		const FString& Entry = Settings.Paths(i);
		FSearchPlace Place;
		const INT Star = Entry.InStr(TEXT("*"));
		if (Star >= 0)
		{
			Place.Dir = Entry.Left(Star);
			Place.Ext = Entry.Mid(Star + 1);
		}
		else
			Place.Dir = Entry;
		Place.Base = Name;
		Places.AddItem(Place);
	}
	if (Guid)
	{
		FSearchPlace Place;
		Place.Dir = Settings.CachePath + TEXT("/");
		Place.Ext = Settings.CacheExt;
		Place.Base = appPackageCacheName(*Guid, GenerationLevel);
		Place.bCache = 1;
		Places.AddItem(Place);
	}
}

// The state of one search: the output buffer and the last candidate tried.
struct FPackageSearch
{
	const FGuid* Guid;
	TCHAR* Out;
	INT OutCount;

	void Remember(const FString& Candidate) const { appStrncpy(Out, *Candidate, OutCount); }

	// The candidate exists and, where the file can tell, carries the GUID.
	// A path that does not fit the output buffer is never accepted.
	UBOOL Accept(const FString& Candidate) const
	{
		Remember(Candidate);
		if (Candidate.Len() >= OutCount)
			return 0;
		return GFileManager->FileSize(*Candidate) >= 0 && CheckPotentialFileGuid(*Candidate, Guid);
	}
};

// Keeps a cached download from being purged for its age. Only the time is
// set: the file is never created, so a cache file that lies outside the
// per-user directory is not shadowed by an empty copy there.
void TouchCacheFile(const FString& Path)
{
	GFileManager->SetGlobalTime(*Path);
}
} // namespace

UBOOL appFindPackageFile(const TCHAR* In, const FGuid* Guid, TCHAR* Out, INT OutCount, INT GenerationLevel,
                         DWORD FindFlags)
{
	guard(appFindPackageFile);
	if (!Out || OutCount <= 0)
		return 0;
	Out[0] = 0;
	if (!In || !In[0])
		return 0;
	// A longer name would be cut into another package's name.
	const INT NameLen = appStrlen(In);
	if (NameLen > MAX_PACKAGE_NAME_CHARS)
		return 0;
	const FString Name(In);

	// A dynamic library is never a package.
	if (EndsWithNoCase(Name, FString(TEXT(".so"))))
		return 0;

	const UBOOL bUntrusted = (FindFlags & FINDPACKAGE_Untrusted) != 0;
	if (bUntrusted && !appIsBarePackageName(*Name))
		return 0;

	const FPackageSearch Search{Guid, Out, OutCount};

	// A file name from a trusted caller is tried as a path first.
	if (!bUntrusted && Name.InStr(TEXT(".")) >= 0)
	{
		if (Search.Accept(Name))
			return 1;
	}

	TArray<FSearchPlace> Places;
	GatherPlaces(Places, *Name, Guid, GenerationLevel);

	const TCHAR* Language = appGetLanguage();
	const UBOOL bLanguagePass = appStricmp(Language, TEXT("int")) != 0;

	// Exact names.
	for (INT i = 0; i < Places.Num(); i++)
	{
		const FSearchPlace& Place = Places(i);
		for (INT Pass = bLanguagePass ? 0 : 1; Pass < 2; Pass++)
		{
			FString Candidate = Place.Dir + Place.Base;
			if (!(Place.Ext.Len() == 0 || (Candidate.Len() > Place.Ext.Len() && EndsWithNoCase(Candidate, Place.Ext))))
			{
				Candidate += TEXT(".");
				if (Pass == 0)
				{
					Candidate += Language;
					Candidate += TEXT("_");
				}
				Candidate += Place.Ext.Mid(1);
			}
			if (Search.Accept(Candidate))
			{
				if (Place.bCache)
					TouchCacheFile(Candidate);
				return 1;
			}
		}
	}

	// Names that differ only in case (the first acceptable match wins).
	for (INT i = 0; i < Places.Num(); i++)
	{
		const FSearchPlace& Place = Places(i);
		const FString WithExt = Place.Base + Place.Ext;
		const TArray<FString> Files = GFileManager->FindFiles(*(Place.Dir + TEXT("*") + Place.Ext), 1, 0);
		for (INT j = 0; j < Files.Num(); j++)
		{
			const FString& Listed = Files(j);
			if (Listed != Place.Base && Listed != WithExt)
				continue;
			const FString Candidate = Place.Dir + Listed;
			if (Search.Accept(Candidate))
			{
				GLog->Logf(TEXT("Case-insensitive search: %s -> %s"), *Name, *Candidate);
				if (Place.bCache)
					TouchCacheFile(Candidate);
				return 1;
			}
		}
	}
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Download cache purge.
-----------------------------------------------------------------------------*/

namespace
{
// The cache folder without trailing separators; false (and a warning) when
// it is empty or the root of the file system, where a purge would reach
// everything.
UBOOL CacheFolder(const FString& CachePath, FString& Out)
{
	Out = CachePath;
	while (Out.Len() > 0 && (Out[Out.Len() - 1] == '/' || Out[Out.Len() - 1] == '\\'))
		Out = Out.Left(Out.Len() - 1);
	UBOOL Root = CachePath.Len() > 0 && (CachePath[0] == '/' || CachePath[0] == '\\');
	// "/", "/.", "/../.." and the like are the root too.
	for (INT i = 0; Root && i < Out.Len(); i++)
		Root = Out[i] == '/' || Out[i] == '\\' || Out[i] == '.';
	if (Out.Len() == 0 || Root)
	{
		GLog->Logf(NAME_Warning, TEXT("Cache path \"%s\" refused: the cache is not cleaned"), *CachePath);
		return 0;
	}
	return 1;
}

// Whole days since the file was changed, as the file manager finds it (its
// per-user copy first); GetFileAgeDays when the manager cannot tell.
INT CacheFileAgeDays(const TCHAR* Path)
{
	DWORD Hour = 0, Min = 0, Sec = 0, Day = 0, Month = 0, Year = 0;
	if (!GFileManager->GetFileLastModTime(Path, Hour, Min, Sec, Day, Month, Year))
		return GetFileAgeDays(Path);
	struct tm Local = {};
	Local.tm_year = INT(Year) - 1900;
	Local.tm_mon = INT(Month) - 1;
	Local.tm_mday = INT(Day);
	Local.tm_hour = INT(Hour);
	Local.tm_min = INT(Min);
	Local.tm_sec = INT(Sec);
	Local.tm_isdst = -1;
	const time_t When = mktime(&Local);
	if (When == time_t(-1))
		return 0;
	const SQWORD Age = SQWORD(time(nullptr)) - SQWORD(When);
	return Age > 0 ? INT(Age / 86400) : 0;
}
} // namespace

void appCleanFileCache(const FPackageSearchPaths& Settings)
{
	guard(appCleanFileCache);
	guard(DeleteTemps);
	FString Folder;
	if (!CacheFolder(Settings.CachePath, Folder))
		return;
	const TArray<FString> Temps = GFileManager->FindFiles(*FString::Printf(TEXT("%s/*.tmp"), *Folder), 1, 0);
	for (INT i = 0; i < Temps.Num(); i++)
	{
		if (!appIsBarePackageName(*Temps(i)))
			continue;
		const FString Path = FString::Printf(TEXT("%s/%s"), *Folder, *Temps(i));
		GLog->Logf(TEXT("Deleting temporary file: %s"), *Path);
		GFileManager->Delete(*Path);
	}

	guard(DeleteExpired);
	const FString& Ext = Settings.CacheExt;
	if (Settings.PurgeCacheDays <= 0)
		return;
	if (Ext.Len() == 0 || Ext.InStr(TEXT("*")) != INDEX_NONE || Ext.InStr(TEXT("?")) != INDEX_NONE ||
	    Ext.InStr(TEXT("/")) != INDEX_NONE || Ext.InStr(TEXT("\\")) != INDEX_NONE)
	{
		GLog->Logf(NAME_Warning, TEXT("Cache extension \"%s\" refused: outdated files are not purged"), *Ext);
		return;
	}
	const TArray<FString> Files = GFileManager->FindFiles(*FString::Printf(TEXT("%s/*%s"), *Folder, *Ext), 1, 0);
	for (INT i = 0; i < Files.Num(); i++)
	{
		const FString& Name = Files(i);
		// Only names that end with the extension itself, whatever the
		// wildcard matching of the file manager allows.
		if (!appIsBarePackageName(*Name) || Name.Len() <= Ext.Len() || appStrcmp(*Name.Right(Ext.Len()), *Ext) != 0)
			continue;
		const FString Path = FString::Printf(TEXT("%s/%s"), *Folder, *Name);
		const INT Age = CacheFileAgeDays(*Path);
		if (Age > Settings.PurgeCacheDays)
		{
			GLog->Logf(TEXT("Purging outdated file from cache: %s (%i days old)"), *Path, Age);
			GFileManager->Delete(*Path);
		}
	}
	unguard;
	unguard;
	unguard;
}

void appCleanFileCache()
{
	appCleanFileCache(GPackageSearchPaths);
}

UBOOL appForgetCachedPackage(const TCHAR* Filename, const FPackageSearchPaths& Settings)
{
	guard(appForgetCachedPackage);
	FString Folder;
	const FString& Ext = Settings.CacheExt;
	if (!Filename || Ext.Len() == 0 || !CacheFolder(Settings.CachePath, Folder))
		return 0;
	const FString Path(Filename);
	const FString Prefix = Folder + TEXT("/");
	if (Path.Len() <= Prefix.Len() + Ext.Len() || appStrncmp(*Path, *Prefix, Prefix.Len()) != 0)
		return 0;
	const FString Name = Path.Mid(Prefix.Len());
	if (!appIsBarePackageName(*Name) || appStrcmp(*Name.Right(Ext.Len()), *Ext) != 0)
		return 0;
	GLog->Logf(TEXT("Removing a refused package from the cache: %s"), *Path);
	GFileManager->Delete(*Path);
	const FString Key = Name.Left(Name.Len() - Ext.Len());
	const FString IndexFile = Prefix + TEXT("cache.ini");
	FConfigFile Index;
	Index.Read(*IndexFile);
	FConfigSection* Section = Index.FindSection(TEXT("Cache"));
	if (Section && Section->Remove(*Key) > 0)
	{
		Index.Dirty = 1;
		Index.Write(*IndexFile);
	}
	return 1;
	unguard;
}

UBOOL appForgetCachedPackage(const TCHAR* Filename)
{
	return appForgetCachedPackage(Filename, GPackageSearchPaths);
}
