// Building the catalogue: the first request for a kind scans the content
// folders, parses the cache files' lines of the kind, exports lines for
// content no file describes yet and reads those back.
#include "ZrGameNatives.h"

namespace
{
// The kinds in their integration order, with the key that names a record.
struct FCacheKind
{
	// Compared without case, both with the kind a caller asks for and with the text before '=' in
	// a cache line.
	const TCHAR* Name;
	// Takes the value without its outer brackets. ParseCacheFiles removes a line for which this
	// returns 0.
	UBOOL (UCacheManager::*Reader)(const TCHAR*);
	// IntegrateNewPackages compares this key's value with the records already held.
	const TCHAR* NamingKey;
};
// A new kind needs more than a row here: IntegrateNewPackages treats a reader it does not test for
// as the announcers', and GetRecords has its own table of arrays.
const FCacheKind GCacheKinds[] = {
    {TEXT("Map"), &UCacheManager::ParseMap, TEXT("MapName=")},
    {TEXT("Game"), &UCacheManager::ParseGame, TEXT("ClassName=")},
    {TEXT("Weapon"), &UCacheManager::ParseWeapon, TEXT("ClassName=")},
    {TEXT("Mutator"), &UCacheManager::ParseMutator, TEXT("ClassName=")},
    {TEXT("Crosshair"), &UCacheManager::ParseCrosshair, TEXT("FriendlyName=")},
    {TEXT("Vehicle"), &UCacheManager::ParseVehicle, TEXT("ClassName=")},
    {TEXT("Announcer"), &UCacheManager::ParseAnnouncer, TEXT("ClassName=")},
};

const FCacheKind* FindKind(const TCHAR* Name)
{
	for (const FCacheKind& K : GCacheKinds)
		if (Name && appStricmp(Name, K.Name) == 0)
			return &K;
	return nullptr;
}

// Whether an array of records holds one whose naming field is Name.
template <class TRecord> UBOOL HoldsName(const TArray<TRecord>& Records, FString TRecord::*Field, const FString& Name)
{
	for (INT i = 0; i < Records.Num(); i++)
		if (Records(i).*Field == Name)
			return 1;
	return 0;
}

FString BaseName(const FString& File)
{
	const INT Dot = File.InStr(TEXT("."));
	return Dot >= 0 ? File.Left(Dot) : File;
}

DOUBLE Milliseconds(DOUBLE Since)
{
	return (appSeconds() - Since) * 1000.0;
}
} // namespace

FString appCacheMapExtension()
{
	// The dot is added here because the configured extension is joined without one.
	return FURL::DefaultMapExt.Len() ? FString(TEXT(".")) + *FURL::DefaultMapExt : FString(TEXT(".krv"));
}

ECachePathKind appCachePathKind(const FString& Entry)
{
	if (Entry.InStr(*appCacheMapExtension()) >= 0)
		return CPK_Maps;
	if (Entry.Len() >= 3 && appStrcmp(*Entry + Entry.Len() - 3, TEXT("*.q")) == 0)
		return CPK_Packages;
	return CPK_Other;
}

FString appCacheStripBraces(const FString& Value)
{
	// At most one bracket goes from each end, and each end is tested by itself: "((A))" gives
	// "(A)", and "(A" gives "A". A lone "(" becomes empty, which the second length test allows
	// for.
	FString Out = Value;
	if (Out.Len() && Out[0] == '(')
		Out = Out.Mid(1);
	if (Out.Len() && Out[Out.Len() - 1] == ')')
		Out = Out.Left(Out.Len() - 1);
	return Out;
}

UCacheManager* UCacheManager::GetDefaultCache()
{
	// The class keeps its default object as raw bytes. The size test stops the cast when they are
	// too few to hold a manager.
	UClass* Class = StaticClass();
	return Class->Defaults.Num() >= INT(sizeof(UCacheManager))
	           ? reinterpret_cast<UCacheManager*>(Class->Defaults.GetData())
	           : nullptr;
}

void UCacheManager::InitCacheManager(DWORD Flags)
{
	guard(UCacheManager::InitCacheManager);
	// A manager whose class a package gave another layout keeps no cache:
	// the native code knows only its own.
	if (INT(sizeof(UCacheManager)) != GetClass()->GetPropertiesSize())
	{
		static const TCHAR Site[] = TEXT("cache manager layout");
		if (appFirstFault(Site, this))
			GLog->Logf(NAME_Error, TEXT("%s: its class holds %i bytes of properties, not %i; the cache stays empty"),
			           *GetFullName(), GetClass()->GetPropertiesSize(), INT(sizeof(UCacheManager)));
		delete FileManager;
		delete Tracker;
		// Cleared pointers make InitCache stop at its second test, before it scans or parses.
		FileManager = nullptr;
		Tracker = nullptr;
		return;
	}
	// The manager owns what it held before.
	delete FileManager;
	delete Tracker;
	FileManager = CreateFileManager(Flags);
	Tracker = CreateTracker();
	FileManager->Init();
	unguard;
}

void UCacheManager::InitCache(const TCHAR* Kind)
{
	// The order matters: the scan registers what exists, parsing takes described content off the
	// tracker, saving exports what is left as new, and integration reads those exported lines into
	// records. Saving before parsing would export described content again.
	guard(UCacheManager::InitCache);
	if (Initialized(Kind))
		return;
	DOUBLE Start = appSeconds();
	if (!Tracker || !FileManager)
		InitCacheManager(CFF_Append);
	GLog->Logf(NAME_RecordCache, TEXT("Initialization of Tracker & FileManager took %f ms"), Milliseconds(Start));
	if (!Tracker || !FileManager)
		return;
	Start = appSeconds();
	// The folders are scanned once per tracker; a later build of another kind works from the same
	// findings.
	if (!Tracker->Initialized())
		ScanDirectories(Tracker);
	GLog->Logf(NAME_RecordCache, TEXT("ScanDirectories took %f ms"), Milliseconds(Start));
	Start = appSeconds();
	ParseCacheFiles(Kind);
	GLog->Logf(NAME_RecordCache, TEXT("Parsing took %f ms"), Milliseconds(Start));
	Start = appSeconds();
	SaveNewPackages(Tracker, FileManager, Kind, nullptr);
	GLog->Logf(NAME_RecordCache, TEXT("Saving took %f ms"), Milliseconds(Start));
	IntegrateNewPackages(Kind);
	unguard;
}

void UCacheManager::ScanDirectories(FCacheTracker* InTracker)
{
	guard(UCacheManager::ScanDirectories);
	if (!Tracker || !InTracker || !GSys)
		return;
	for (INT p = 0; p < GSys->Paths.Num(); p++)
	{
		const FString& Entry = GSys->Paths(p);
		const ECachePathKind PathKind = appCachePathKind(Entry);
		const UBOOL bMaps = PathKind == CPK_Maps;
		const UBOOL bPackages = PathKind == CPK_Packages;
		if (!bMaps && !bPackages)
			continue;
		const TArray<FString> Files = GFileManager->FindFiles(*Entry, 1, 0);
		for (INT i = Files.Num() - 1; i >= 0; i--)
		{
			const FString Name = BaseName(Files(i));
			if (bMaps && InTracker->IsValidMap(*Files(i)))
			{
				// A map is noted twice, as an item of type "Map" that SaveNewPackages can ask for
				// and as a detected package; a package file is just detected.
				InTracker->FoundUnregistered(TEXT("Map"), *Name);
				InTracker->DetectedPackage(*Name);
			}
			else if (bPackages && InTracker->IsValidPackage(*Files(i)))
				InTracker->DetectedPackage(*Name);
		}
	}
	unguard;
}

void UCacheManager::ParseCacheFiles(const TCHAR* Kind)
{
	guard(UCacheManager::ParseCacheFiles);
	TArray<FString> Lines;
	FileManager->GetCacheLines(Lines, Kind, 0);
	FCacheFileManager::bReverseSort = 1;
	// The negated comparison sorts downwards and the loop below runs from the end, so lines are
	// read in ascending order: B, A, C is sorted to C, B, A and read as A, B, C.
	if (Lines.Num())
		Sort(Lines.GetData(), Lines.Num(), [](const FString& A, const FString& B) { return -appStrcmp(*A, *B); });
	for (INT i = Lines.Num() - 1; i >= 0; i--)
	{
		const FString& Line = Lines(i);
		const INT Eq = Line.InStr(TEXT("="));
		if (Eq < 0)
			continue;
		const FCacheKind* K = FindKind(*Line.Left(Eq));
		const FString Value = appCacheStripBraces(Line.Mid(Eq + 1));
		// A line of an unknown kind, or one its reader refuses, is removed from the cache; a line
		// without '=' is merely skipped.
		if (!K || !(this->*K->Reader)(*Value))
			RemoveCacheEntry(*Line);
	}
	unguard;
}

void UCacheManager::DropDescribedPackages(TArray<FString>& Packages) const
{
	guard(UCacheManager::DropDescribedPackages);
	if (!Packages.Num() || !FileManager)
		return;
	TArray<FString> Lines, Described;
	// No kind is given, because a package described by a line of another kind counts as described
	// too: a weapon line naming a class in Foo also takes Foo off a list of new mutator packages.
	FileManager->GetCacheLines(Lines, nullptr, 1);
	for (INT i = 0; i < Lines.Num(); i++)
	{
		// Map lines name no class (a title may hold any text).
		FString ClassName;
		if (appStrnicmp(*Lines(i), TEXT("Map="), 4) == 0 ||
		    !appCacheReadString(*Lines(i), TEXT("ClassName="), ClassName))
			continue;
		const FString Package = appCachePackageName(*ClassName);
		if (Package.Len() && Described.FindItemIndex(Package) == INDEX_NONE)
			Described.AddItem(Package);
	}
	// Running downwards keeps Remove from shifting entries that are still to be tested.
	for (INT i = Packages.Num() - 1; i >= 0; i--)
		if (Described.FindItemIndex(Packages(i)) != INDEX_NONE)
			Packages.Remove(i);
	unguard;
}

void UCacheManager::SaveNewPackages(FCacheTracker* InTracker, FCacheFileManager* InFileManager, const TCHAR* Kind,
                                    const FString* CacheFileName)
{
	guard(UCacheManager::SaveNewPackages);
	if (!InTracker || !InFileManager)
		return;
	// A manager without its own tracker or file manager adopts the one passed in. InitCacheManager
	// later deletes it, so the caller must not delete it as well.
	if (!Tracker)
		Tracker = InTracker;
	if (!FileManager)
		FileManager = InFileManager;
	TArray<FString> Maps, Packages;
	if (!Kind)
	{
		Tracker->GetNewItems(TEXT("Map"), Maps, 1);
		Tracker->GetNewItems(nullptr, Packages, 0);
	}
	else if (appStricmp(Kind, TEXT("Map")) == 0)
		Tracker->GetNewItems(TEXT("Map"), Maps, 1);
	else
	{
		// Game types are registered under the item type "GameType".
		Tracker->GetNewItems(appStricmp(Kind, TEXT("Game")) == 0 ? TEXT("GameType") : Kind, Packages, 0);
		// A package the loaded files describe already is not new: a build of
		// one kind reads only that kind's lines, and each record takes only
		// one of its package's registry items off the tracker, so a package
		// registered under several item types would otherwise be loaded and
		// exported again by every process.
		DropDescribedPackages(Packages);
	}
	TArray<FString> Lines;
	const FString Standard(TEXT("CacheRecords.qcl"));
	FString File;
	// Without a given file name, each map that is not a default one gets a cache file named after
	// it, and the default maps left over share CacheRecords.qcl. With a given name, everything
	// goes to that file and nothing is left over.
	for (INT i = Maps.Num() - 1; i >= 0; i--)
		if (CacheFileName || !IsDefaultMap(*Maps(i)))
		{
			CreateCacheFileName(CacheFileName ? *CacheFileName : Maps(i), File);
			ExportCacheMaps(Maps(i), File, Lines);
			Maps.Remove(i);
		}
	if (Maps.Num())
		ExportCacheMaps(Maps, Standard, Lines);
	// The index moves on just when an entry stays, since Remove brings the next one into the same
	// place.
	for (INT i = 0; i < Packages.Num();)
		if (CacheFileName || !IsDefaultPackage(*Packages(i)))
		{
			CreateCacheFileName(CacheFileName ? *CacheFileName : Packages(i), File);
			ExportCachePackages(Packages(i), File, Lines);
			Packages.Remove(i);
		}
		else
			i++;
	if (Packages.Num())
		ExportCachePackages(Packages, Standard, Lines);
	for (INT i = 0; i < Lines.Num(); i++)
	{
		const INT Eq = Lines(i).InStr(TEXT("="));
		// Exported lines are posted, not parsed, here: "Map=(MapName=X)" is posted as kind "Map"
		// with the value "MapName=X", the form the readers take.
		if (Eq >= 0)
			Tracker->PostNewCache(*Lines(i).Left(Eq), *appCacheStripBraces(Lines(i).Mid(Eq + 1)));
	}
	// Closed after the last export, as the calls above may still write through it.
	InFileManager->Close();
	unguard;
}

void UCacheManager::IntegrateNewPackages(const TCHAR* Kind)
{
	guard(UCacheManager::IntegrateNewPackages);
	if (!Tracker)
		return;
	for (const FCacheKind& K : GCacheKinds)
	{
		// A null kind integrates all kinds, in table order.
		if (Kind && appStricmp(Kind, K.Name) != 0)
			continue;
		TArray<FString> Entries;
		Tracker->GetPostedCache(K.Name, Entries);
		// Each posted entry is read once: later builds of other kinds do
		// not read it again.
		Tracker->PostedCache.MultiRemove(FString(K.Name));
		for (INT i = 0; i < Entries.Num(); i++)
		{
			FString Name;
			appCacheReadString(*Entries(i), K.NamingKey, Name);
			// Content that already has a record under this name is not added a second time. The
			// test is made anew for each entry, so it also sees records that earlier entries of
			// this loop have added.
			UBOOL bHeld = 0;
			if (K.Reader == &UCacheManager::ParseMap)
				bHeld = HoldsName(MapRecords, &FMapRecord::MapName, Name);
			else if (K.Reader == &UCacheManager::ParseGame)
				bHeld = HoldsName(GameRecords, &FGameRecord::ClassName, Name);
			else if (K.Reader == &UCacheManager::ParseWeapon)
				bHeld = HoldsName(WeaponRecords, &FWeaponRecord::ClassName, Name);
			else if (K.Reader == &UCacheManager::ParseMutator)
				bHeld = HoldsName(MutatorRecords, &FMutatorRecord::ClassName, Name);
			else if (K.Reader == &UCacheManager::ParseCrosshair)
				bHeld = HoldsName(CrosshairRecords, &FCrosshairRecord::FriendlyName, Name);
			else if (K.Reader == &UCacheManager::ParseVehicle)
				bHeld = HoldsName(VehicleRecords, &FVehicleRecord::ClassName, Name);
			else
				bHeld = HoldsName(AnnouncerRecords, &FAnnouncerRecord::ClassName, Name);
			if (!bHeld)
				(this->*K.Reader)(*Entries(i));
		}
	}
	unguard;
}

FArray* UCacheManager::GetRecords(const TCHAR* Kind)
{
	guard(UCacheManager::GetRecords);
	// The first request for a kind pays for its build here; later ones return from InitCache at
	// once.
	InitCache(Kind);
	// A null kind builds with no kind given but returns the game records; an unknown kind ends in
	// null. The pointer leads to the manager's own array without its element type, so the caller
	// must know which record it holds.
	if (!Kind || appStricmp(Kind, TEXT("Game")) == 0)
		return &GameRecords;
	const struct
	{
		const TCHAR* Name;
		FArray* Records;
	} Arrays[] = {{TEXT("Mutator"), &MutatorRecords}, {TEXT("Map"), &MapRecords},
	              {TEXT("Weapon"), &WeaponRecords},   {TEXT("Crosshair"), &CrosshairRecords},
	              {TEXT("Vehicle"), &VehicleRecords}, {TEXT("Announcer"), &AnnouncerRecords}};
	for (const auto& A : Arrays)
		if (appStricmp(Kind, A.Name) == 0)
			return A.Records;
	return nullptr;
	unguard;
}
