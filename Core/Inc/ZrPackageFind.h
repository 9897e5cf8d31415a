// Finding package files: a package is named without directory or extension
// ("Engine", a map's name) and is looked for on the search paths of the
// system settings, or, for a package a server announced by GUID, in the
// download cache under the name of its GUID. Three companions read only
// the summary at the start of a file to learn its GUID or flags.
//
// A file that cannot be read as a summary (too short, damaged counts, a
// truncated download) is "not a package": none of these ends the program.
#pragma once

#include "CoreTypes.h"
#include "ZrGuid.h"
#include "ZrPackageSummary.h"
#include "ZrString.h"
#include "ZrTemplate.h"

/*-----------------------------------------------------------------------------
    Search settings.

    The system settings of section "Core.System" of the main ini file that
    the lookup and the download cache use. GPackageSearchPaths is filled by
    appLoadPackageSearchPaths (from GConfig) and read by every lookup, so
    whoever owns the system settings can fill it instead.
-----------------------------------------------------------------------------*/

struct FPackageSearchPaths
{
	// Search patterns in ini order, each a directory, "*" and an extension
	// ("../System/*.q"): the text before the "*" is the directory, the text
	// after it the extension.
	TArray<FString> Paths;
	// The download cache directory (no trailing "/") and the extension of
	// cached files, with its dot.
	FString CachePath;
	FString CacheExt;
	// Age in days beyond which cached downloads are purged; 0 never.
	INT PurgeCacheDays = 0;
	FString SavePath;
	FString CacheRecordPath;
	FString MusicPath;
	FString SpeechPath;

	void Empty();
};

extern FPackageSearchPaths GPackageSearchPaths;

// Fills Out from section "Core.System" of an ini file through GConfig (a
// null file name is the main ini): every "Paths" entry in order, and the
// single settings. Missing keys leave empty values; without GConfig Out is
// only emptied. False when the section is missing.
UBOOL appLoadPackageSearchPaths(FPackageSearchPaths& Out = GPackageSearchPaths, const TCHAR* Filename = nullptr);

/*-----------------------------------------------------------------------------
    Summary readers.
-----------------------------------------------------------------------------*/

enum EPackageSummaryResult
{
	PACKAGESUMMARY_NoFile = 0,     // the file cannot be opened
	PACKAGESUMMARY_NotPackage = 1, // no package tag, or a damaged summary
	PACKAGESUMMARY_Package = 2,    // a whole summary with the package tag
};

// Opens the file through GFileManager (no read flags, errors not reported)
// and reads its summary into Summary.
EPackageSummaryResult appReadPackageFileSummary(const TCHAR* Filename, FPackageFileSummary& Summary);

// False only when the file is a package, not a compiled script package
// (".q" in any case), whose summary has the flag 0x20 clear and shows
// another GUID than the one given. No GUID, a missing file or a file that
// is not a package gives true.
UBOOL CheckPotentialFileGuid(const TCHAR* Filename, const FGuid* Guid);
// True when the file opens, is a package and carries exactly that GUID.
UBOOL appCheckPackageFileGUID(const TCHAR* Filename, const FGuid* Guid);
// The package flags of the file's summary; 0 when it cannot be opened or is
// not a package.
DWORD appGetPackageFileFlags(const TCHAR* Filename);

/*-----------------------------------------------------------------------------
    appFindPackageFile.
-----------------------------------------------------------------------------*/

enum
{
	// Longest package name or file name looked up, in characters.
	MAX_PACKAGE_NAME_CHARS = 199,
	// The package flag that makes CheckPotentialFileGuid ignore the GUID.
	PACKAGE_FLAG_IGNORE_GUID = 0x20,
};

enum EFindPackageFlags
{
	// The name came from a peer, a package or script: it must be a bare
	// name (appIsBarePackageName) and is looked for only on the search
	// paths and in the download cache, never used as a path.
	FINDPACKAGE_Untrusted = 0x01,
};

// A name without any directory part: not empty, no "/", "\\" or ":", no
// control characters, not "." or "..".
UBOOL appIsBarePackageName(const TCHAR* Name);

// The file name of a cached download without directory or extension: the
// GUID's four words as upper-case hexadecimal and, for a generation level
// above 0, "-" and the level.
FString appPackageCacheName(const FGuid& Guid, INT GenerationLevel);

// Finds the file of a package (or, from trusted callers, a file name with a
// "." tried as a path first) that exists and, where it can tell, carries
// the GUID (may be null). Order: each search path, then (with a GUID) the
// download cache; when the language is not "int", a path's language
// variant "Name.<lang>_<ext>" is tried before "Name.<ext>". When no exact
// name exists, the directories are listed and names are compared without
// regard to case (logged as "Case-insensitive search: %s -> %s"). A file
// found in the download cache gets its modification time updated.
//
// Out receives the path (OutCount characters, terminator included); a path
// that does not fit is never accepted. On failure Out holds the last
// candidate tried, cut to fit. Names longer than MAX_PACKAGE_NAME_CHARS
// and names ending in ".so" are refused.
UBOOL appFindPackageFile(const TCHAR* In, const FGuid* Guid, TCHAR* Out, INT OutCount, INT GenerationLevel = 0,
                         DWORD FindFlags = 0);
// appFindPackageFile for a name from a peer, a package or script.
inline UBOOL appFindUntrustedPackageFile(const TCHAR* In, const FGuid* Guid, TCHAR* Out, INT OutCount,
                                         INT GenerationLevel = 0)
{
	return appFindPackageFile(In, Guid, Out, OutCount, GenerationLevel, FINDPACKAGE_Untrusted);
}

/*-----------------------------------------------------------------------------
    Download cache purge.
-----------------------------------------------------------------------------*/

// Cleans the download cache once at start-up, through GFileManager: every
// "*.tmp" file in the cache folder (an unfinished download) is deleted, and
// when PurgeCacheDays is above 0 so is every file with the cache extension
// whose age in whole days is above it. A cache path that is empty or the
// root of the file system is refused, as is an extension that is empty or
// holds a wildcard or a separator (the purge step is then left out);
// nothing outside the cache folder and no directory is ever deleted.
void appCleanFileCache(const FPackageSearchPaths& Settings);
// The same with GPackageSearchPaths (the system settings).
void appCleanFileCache();

// Forgets a downloaded package that can never load (its script code was
// refused): when Filename is a file of the cache folder with the cache
// extension, the file is deleted and its record leaves the "Cache" section
// of the folder's cache.ini (read fresh from disk and replaced whole).
// Anything else is left alone; true when a cache file was removed.
UBOOL appForgetCachedPackage(const TCHAR* Filename, const FPackageSearchPaths& Settings);
// The same with GPackageSearchPaths (the system settings).
UBOOL appForgetCachedPackage(const TCHAR* Filename);
