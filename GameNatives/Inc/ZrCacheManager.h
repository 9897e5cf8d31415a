// The cache manager: the catalogue of installed content of seven kinds as
// arrays of content records, the standard content of each product edition,
// and the cache-file manager and tracker it builds with. The one instance
// that matters is the class's default object ("Engine.CacheManager").
#pragma once

#include "ZrCacheFiles.h"
#include "ZrCacheRecords.h"

#define ZR_UCACHEMANAGER_MEMBERS(M)                                                                                    \
	M(ARRAY, TArrayNoInit<FStandard>, DefaultContent, 1, 0, "struct:Standard")                                         \
	M(ARRAY, TArrayNoInit<FMutatorRecord>, MutatorRecords, 1, CPF_Transient, "struct:MutatorRecord")                   \
	M(ARRAY, TArrayNoInit<FMapRecord>, MapRecords, 1, CPF_Transient, "struct:MapRecord")                               \
	M(ARRAY, TArrayNoInit<FWeaponRecord>, WeaponRecords, 1, CPF_Transient, "struct:WeaponRecord")                      \
	M(ARRAY, TArrayNoInit<FVehicleRecord>, VehicleRecords, 1, CPF_Transient, "struct:VehicleRecord")                   \
	M(ARRAY, TArrayNoInit<FCrosshairRecord>, CrosshairRecords, 1, CPF_Transient, "struct:CrosshairRecord")             \
	M(ARRAY, TArrayNoInit<FGameRecord>, GameRecords, 1, CPF_Transient, "struct:GameRecord")                            \
	M(ARRAY, TArrayNoInit<FAnnouncerRecord>, AnnouncerRecords, 1, CPF_Transient, "struct:AnnouncerRecord")             \
	M(POINTER, FCacheFileManager*, FileManager, 1, CPF_Native | CPF_Transient, "")                                     \
	M(POINTER, FCacheTracker*, Tracker, 1, CPF_Native | CPF_Transient, "")

class UCacheManager : public UObject
{
	DECLARE_CLASS(UCacheManager, UObject, 0, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_UCACHEMANAGER_MEMBERS)

	UCacheManager() {}
	void Destroy() override;

	// For a kind, the number of its records; for null or a name that is no
	// kind, 1 when any array holds a record.
	INT Initialized(const TCHAR* Kind) const;
	FCacheTracker* CreateTracker() const { return new FCacheTracker; }
	FCacheFileManager* CreateFileManager(DWORD Flags) const { return new FCacheFileManager(Flags); }
	UBOOL IsDefaultMap(const TCHAR* MapName) const;
	UBOOL IsDefaultPackage(const TCHAR* PackageName) const;
	UBOOL RemoveCacheEntry(const TCHAR* Line) const;

	// The readers: each takes the body of one cache line, appends a record
	// and answers false when it rejects the line.
	UBOOL ParseMap(const TCHAR* Body);
	UBOOL ParseGame(const TCHAR* Body);
	UBOOL ParseMutator(const TCHAR* Body);
	UBOOL ParseWeapon(const TCHAR* Body);
	UBOOL ParseVehicle(const TCHAR* Body);
	UBOOL ParseCrosshair(const TCHAR* Body);
	UBOOL ParseAnnouncer(const TCHAR* Body);

	// Releases the records, the tracker and the file manager (which writes
	// its changed files). The object system never destroys the class's
	// default object, so the exit path runs this on it once.
	void ReleaseCache();
	static void ReleaseDefaultCache();
	// The class's default object, the cache every native user shares.
	static UCacheManager* GetDefaultCache();

	// Building: the first request for a kind builds it (null: every kind,
	// while the whole catalogue is empty).
	void InitCacheManager(DWORD Flags);
	void InitCache(const TCHAR* Kind);
	void ScanDirectories(FCacheTracker* InTracker);
	void ParseCacheFiles(const TCHAR* Kind);
	void SaveNewPackages(FCacheTracker* InTracker, FCacheFileManager* InFileManager, const TCHAR* Kind,
	                     const FString* CacheFileName);
	void IntegrateNewPackages(const TCHAR* Kind);
	// Leaves out of Packages those whose classes a loaded cache file
	// names already.
	void DropDescribedPackages(TArray<FString>& Packages) const;
	// The record array of the kind after building it (null and "Game": the
	// game records); null for a name that is no kind.
	FArray* GetRecords(const TCHAR* Kind);

	// The export of content no cache file describes yet: each line goes to
	// the cache file and to Lines.
	void ExportCacheMaps(const FString& MapFile, const FString& CacheFile, TArray<FString>& Lines) const;
	void ExportCacheMaps(const TArray<FString>& MapFiles, const FString& CacheFile, TArray<FString>& Lines) const;
	void ExportCachePackages(const FString& PackageFile, const FString& CacheFile, TArray<FString>& Lines) const;
	void ExportCachePackages(const TArray<FString>& PackageFiles, const FString& CacheFile,
	                         TArray<FString>& Lines) const;

	// The writers: the cache line of a map's summary or of a content class
	// (false for null, a class of no kind, or a naming value that would
	// break its entry key).
	UBOOL CreateMapEntry(const ULevelSummary* Summary, FString& Entry) const;
	UBOOL CreatePackageEntry(UClass* Class, FString& Entry) const;
	UBOOL CreatePackageEntry(const AGameInfo* Game, FString& Entry) const;
	UBOOL CreatePackageEntry(const AMutator* Mutator, FString& Entry) const;
	UBOOL CreatePackageEntry(const AWeapon* Weapon, FString& Entry) const;
	UBOOL CreatePackageEntry(const UCrosshairPack* Pack, FString& Entry) const;
	UBOOL CreatePackageEntry(const AVehicle* Vehicle, FString& Entry) const;
	UBOOL CreatePackageEntry(const AAnnouncerVoice* Voice, FString& Entry) const;

	// What the script natives do, in native form.
	void FillMapList(TArray<FMapRecord>& Out, const FString& Filter);
	FGameRecord FindGameRecord(const FString& ClassName);
	FMapRecord FindMapRecord(const FString& MapName);
	UBOOL IsEditionContent(INT Edition, const FString& Name) const;
	// Standard content of any edition from the third on (this product's).
	UBOOL IsOwnEditionContent(const FString& Name) const;
	static void GetTeamSymbols(TArray<FString>& Out, UBOOL bNoSinglePlayer);

	void execInitCache(FFrame& Stack, void* Result);
	void execGetGameTypeList(FFrame& Stack, void* Result);
	void execGetMutatorList(FFrame& Stack, void* Result);
	void execGetMapList(FFrame& Stack, void* Result);
	void execGetWeaponList(FFrame& Stack, void* Result);
	void execGetVehicleList(FFrame& Stack, void* Result);
	void execGetCrosshairList(FFrame& Stack, void* Result);
	void execGetAnnouncerList(FFrame& Stack, void* Result);
	void execGetGameRecord(FFrame& Stack, void* Result);
	void execGetMapRecord(FFrame& Stack, void* Result);
	void execIsVeltContent(FFrame& Stack, void* Result);
	void execIsXqContent(FFrame& Stack, void* Result);
	void execIsKeshContent(FFrame& Stack, void* Result);
	void execIsDefaultContent(FFrame& Stack, void* Result);
	void execGetTeamSymbolList(FFrame& Stack, void* Result);

private:
	// Hands the naming value to the tracker; false when the tracker refuses.
	UBOOL RegisterItem(const FString& Item) const;
};
ZR_MEMBER_TABLE(UCacheManager, ZR_UCACHEMANAGER_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Reading cache-record lines.
-----------------------------------------------------------------------------*/

enum
{
	MAX_CACHE_VALUE_CHARS = 4095, // a string value
	MAX_CACHE_TEXTURE_CHARS = 63, // a crosshair texture path
};

// Where the value of Key ("MapName=") begins in Body: its first occurrence,
// ignoring case, not preceded by a letter or digit; null when absent.
const TCHAR* appCacheFindKey(const TCHAR* Body, const TCHAR* Key);
// The value of Key, quoted or bare, cut at MaxChars; false (Value
// untouched) when the key is absent.
UBOOL appCacheReadString(const TCHAR* Body, const TCHAR* Key, FString& Value, INT MaxChars = MAX_CACHE_VALUE_CHARS);
// The decimal number after Key; false (Value untouched) when absent.
UBOOL appCacheReadInt(const TCHAR* Body, const TCHAR* Key, INT& Value);
// The text a localisation reference Package.Section.Key names, in the
// current language; empty for fewer than three pieces, a missing entry or
// a package piece that is not a bare name.
FString appCacheLocalize(const FString& Reference);
// The localised value of Key, else the value of FallbackKey.
FString appCacheLocalized(const TCHAR* Body, const TCHAR* Key, const TCHAR* FallbackKey);
// What a package search path entry lists: maps (its mask holds the map
// extension), script packages (it ends with "*.q") or neither.
enum ECachePathKind
{
	CPK_Other,
	CPK_Maps,
	CPK_Packages
};
ECachePathKind appCachePathKind(const FString& Entry);
// The map extension with its dot (".krv" when none is configured).
FString appCacheMapExtension();

// A line's value without one leading "(" and one trailing ")".
FString appCacheStripBraces(const FString& Value);

// The registry enumeration served from the cache by meta-class name
// ("Engine.GameInfo", ...): false when the name is not served or, for the
// single forms, the index is outside the records.
UBOOL CacheInt(FString& Name, const FString& MetaClass, INT Index);
UBOOL CacheInt(FString& Name, FString& Description, const FString& MetaClass, INT Index);
UBOOL CacheInt(TArray<FString>& Names, const FString& MetaClass);
UBOOL CacheInt(TArray<FString>& Names, TArray<FString>& Descriptions, const FString& MetaClass);

// The native lookup of the cache manager's script natives.
void* appFindEngineCacheManagerNative(const TCHAR* Name);
void RegisterCacheManagerNatives();
