// The cache-record files (".qcl") and the bookkeeping of one cache build.
//
// FCacheFileManager owns every cache-record file of the cache-record
// directory (the CacheRecordPath setting, "../System/*.qcl" when empty):
// it loads them, hands out the lines of one record kind, adds, replaces
// and removes lines, and writes every changed file back, sorted, when it
// is closed or destroyed. Each file is an FCacheFile: its lines plus its
// name and state. Relative names go through the file manager, so reads
// look in the per-user System folder first and every write lands there.
//
// FCacheTracker remembers, for one build, which packages and maps exist
// (detected), which have had no cache record read yet (unregistered, by
// item type) and which cache entries were newly written (posted, by record
// kind), and holds the registry's weapon, game-type and mutator classes.
#pragma once

#include "Engine.h"

// Flags of a cache-file manager, copied into every file record.
enum ECacheFileFlags : DWORD
{
	CFF_Append = 1,            // load a file's lines when its record is made
	CFF_OverwriteReadOnly = 2, // a read-only file is written and deleted like any other
	CFF_NoCreate = 4,          // never create a file that does not exist
	CFF_Verbose = 8,           // log every line loaded, added, replaced or removed
};

// Cache files larger than this contribute no lines.
enum
{
	MAX_CACHE_FILE_BYTES = 16 * 1024 * 1024
};

class FCacheFileManager
{
public:
	class FCacheFile : public TArray<FString>
	{
	public:
		UBOOL bChanged;
		FString FileName;
		DWORD Flags;
		const FCacheFileManager* Owner;

		FCacheFile(const TCHAR* InFileName, DWORD InFlags, const FCacheFileManager* InOwner);
		// Saves the file (SaveData).
		virtual ~FCacheFile() noexcept(false);
		FCacheFile(const FCacheFile&) = delete;
		FCacheFile& operator=(const FCacheFile&) = delete;

		void LoadData();
		void SaveData();
		void Close() { SaveData(); }
		const TCHAR* GetFileName() const { return *FileName; }
		// The owner's directory followed by the file name; empty (false)
		// when there is no directory.
		FString GetFullFileName() const;
		UBOOL GetFullFileName(FString& Out) const;
		// Appends the lines of Kind (null: every kind); unless duplicates
		// are allowed, a line whose entry key Out holds already is skipped.
		void GetLines(TArray<FString>& Out, const TCHAR* Kind, UBOOL bAllowDuplicates) const;
		// The same with the entry keys of Out kept in Seen (case-folded).
		void GetLines(TArray<FString>& Out, const TCHAR* Kind, UBOOL bAllowDuplicates, TMap<FString, INT>& Seen) const;
		// Adds the line, or replaces the line of its entry key (false).
		UBOOL AddItem(const FString& Line);
		UBOOL UpdateItem(const TCHAR* Line);
		UBOOL RemoveItem(const TCHAR* Line);
		// The file's text: its lines joined by LF; false when it has none.
		UBOOL CreateString(FString& Out) const;
	};

	DWORD Flags;
	TArray<FString> CacheFileNames;
	TArray<FCacheFile> CacheFiles;

	// Off at program start; record parsing turns it on, so files saved after
	// it hold their lines in descending order.
	static UBOOL bReverseSort;

	explicit FCacheFileManager(DWORD InFlags) : Flags(InFlags) {}
	~FCacheFileManager() noexcept(false);
	FCacheFileManager(const FCacheFileManager&) = delete;
	FCacheFileManager& operator=(const FCacheFileManager&) = delete;

	void Init() { LoadCacheFiles(); }
	INT Initialized() const { return CacheFiles.Num(); }
	INT LoadCacheFiles();
	// The directory and pattern of CacheRecordPath; false when the setting
	// has no "*." or names a folder outside the install and per-user roots.
	UBOOL GetCacheDirectory(FString& Directory, FString* Pattern = nullptr) const;
	FCacheFile* FindCacheFile(const TCHAR* FileName);
	INT GetCacheLines(TArray<FString>& Out, const TCHAR* Kind, UBOOL bAllowDuplicates);
	// FileName must be a bare name; anything else is refused (false).
	UBOOL AddCacheEntry(const TCHAR* FileName, const TCHAR* Kind, const TCHAR* Entry);
	UBOOL RemoveCacheEntry(const TCHAR* Line);
	UBOOL DeleteCacheFile(FCacheFile* File);
	void Close();

private:
	void DestroyFiles();
};
typedef FCacheFileManager::FCacheFile FCacheFile;
ZR_DECLARE_RELOCATABLE(FCacheFileManager::FCacheFile)

// The cache file of a package or map: the name up to its first ".", then
// the cache extension.
void CreateCacheFileName(const FString& Name, FString& Out);

// The kind of a line (its text before the first "="), and its entry key
// (before the first ","; false when it has no comma).
FString appCacheLineKind(const TCHAR* Line);
UBOOL appCacheEntryKey(const TCHAR* Line, FString& Key);

class FCacheTracker
{
public:
	enum
	{
		NUM_REG_TYPES = 3,
		REG_TYPE_NAME_CHARS = 10
	};

	TMultiMap<FString, FString> UnregisteredItems;
	TMultiMap<FString, FString> PostedCache;
	TArray<FString> DetectedPackages;
	TArray<FRegistryObjectInfo> RegObjects[NUM_REG_TYPES];
	UClass* RegMetaClasses[NUM_REG_TYPES];
	TCHAR RegTypeNames[NUM_REG_TYPES][REG_TYPE_NAME_CHARS];

	FCacheTracker();
	FCacheTracker(const FCacheTracker&) = delete;
	FCacheTracker& operator=(const FCacheTracker&) = delete;

	INT Initialized() const { return DetectedPackages.Num(); }
	void InitRegObjects();
	UBOOL IsValidPackage(const TCHAR*) const { return 1; }
	UBOOL IsValidMap(const TCHAR* MapFile) const;
	UBOOL FoundUnregistered(const TCHAR* ItemType, const TCHAR* Name);
	UBOOL FoundUnregistered(const TCHAR* ItemType, const TArray<FString>& Items);
	UBOOL FoundUnregistered(const FString& ItemType, const TArray<FString>& Items);
	UBOOL DetectedPackage(const TCHAR* Name);
	UBOOL WasDetected(const TCHAR* Name) const;
	UBOOL IsUnregistered(const TCHAR* Name) const;
	UBOOL RegisterCacheItem(const FString& Item);
	void GetNewItems(const TCHAR* ItemType, TArray<FString>& Out, UBOOL bRemove);
	UBOOL PostNewCache(const TCHAR* Kind, const TCHAR* Entry);
	void GetPostedCache(const TCHAR* Kind, TArray<FString>& Out) const;
	const FString* GetDescription(INT RegType, const TCHAR* ObjectName) const;

private:
	// DetectedPackages as a case-folded set, so that a build of thousands
	// of maps asks in constant time.
	TMap<FString, INT> DetectedSet;
};

// The package of an item text: its text before the first ".".
FString appCachePackageName(const TCHAR* Item);
