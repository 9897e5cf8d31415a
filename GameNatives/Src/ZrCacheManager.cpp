// The cache manager object: its small operations and the seven readers
// that turn the body of a cache-record line into a record.
#include "ZrGameNatives.h"

// Holds the parsed cache records, one array per kind, and turns the body of a line into a record
// of its kind. Each reader starts from a zeroed record, fills it by key, tests what that kind
// requires and appends it, returning 0 for a line it refuses. The readers of named items ask the
// tracker through RegisterItem before they go on. ReleaseCache empties the arrays and deletes the
// tracker and the file manager, which saves changed files as it goes.
IMPLEMENT_CLASS(UCacheManager)

namespace
{
// Appends the record and gives it its index.
template <class TRecord> void AppendRecord(TArray<TRecord>& Records, TRecord& Record)
{
	// Taken before the add, so the index is the position the record is about to get, 0 for the
	// first. Refused lines never come here and leave no gaps.
	Record.ListIndex = Records.Num();
	Records.AddItem(Record);
}

void LogNoKey(const TCHAR* Kind, const FString& Name, const TCHAR* Key)
{
	GLog->Logf(NAME_RecordCache, TEXT("Not adding %sRecord %s to cache because it has no '%s'"), Kind, *Name, Key);
}
} // namespace

// For a known kind, compared without case, this returns its record count. A null or unknown kind
// gives 1 when at least one array holds records and 0 when all are empty.
INT UCacheManager::Initialized(const TCHAR* Kind) const
{
	const struct
	{
		const TCHAR* Name;
		INT Count;
	} Kinds[] = {{TEXT("Map"), MapRecords.Num()},
	             {TEXT("Game"), GameRecords.Num()},
	             {TEXT("Weapon"), WeaponRecords.Num()},
	             {TEXT("Mutator"), MutatorRecords.Num()},
	             {TEXT("Crosshair"), CrosshairRecords.Num()},
	             {TEXT("Vehicle"), VehicleRecords.Num()},
	             {TEXT("Announcer"), AnnouncerRecords.Num()}};
	INT Any = 0;
	for (const auto& K : Kinds)
	{
		if (Kind && appStricmp(Kind, K.Name) == 0)
			return K.Count;
		Any = Any || K.Count;
	}
	return Any ? 1 : 0;
}

UBOOL UCacheManager::IsDefaultMap(const TCHAR* MapName) const
{
	// Maps are compared by their whole name, in every edition's list.
	for (INT e = 0; e < DefaultContent.Num(); e++)
		for (INT i = 0; i < DefaultContent(e).Maps.Num(); i++)
			if (DefaultContent(e).Maps(i) == MapName)
				return 1;
	return 0;
}

UBOOL UCacheManager::IsDefaultPackage(const TCHAR* PackageName) const
{
	const TCHAR* Name = PackageName ? PackageName : TEXT("");
	const INT Len = appStrlen(Name);
	for (INT e = 0; e < DefaultContent.Num(); e++)
		for (INT i = 0; i < DefaultContent(e).Packages.Num(); i++)
		{
			// The name only has to be the start of the entry: "Arena" (Len 5) matches the entry
			// "Arena.ArenaGame", because just five characters are compared.
			const FString& Entry = DefaultContent(e).Packages(i);
			// An entry shorter than the name is compared whole.
			if (Entry.Len() >= Len ? appStrnicmp(*Entry, Name, Len) == 0 : appStricmp(*Entry, Name) == 0)
				return 1;
		}
	return 0;
}

UBOOL UCacheManager::RemoveCacheEntry(const TCHAR* Line) const
{
	return FileManager && FileManager->RemoveCacheEntry(Line);
}

UBOOL UCacheManager::RegisterItem(const FString& Item) const
{
	// Without a tracker every item is accepted; otherwise the tracker's answer decides, and the
	// readers drop the line on 0.
	return !Tracker || Tracker->RegisterCacheItem(Item);
}

void UCacheManager::ReleaseCache()
{
	guard(UCacheManager::ReleaseCache);
	MapRecords.Empty();
	MutatorRecords.Empty();
	WeaponRecords.Empty();
	CrosshairRecords.Empty();
	GameRecords.Empty();
	VehicleRecords.Empty();
	AnnouncerRecords.Empty();
	delete Tracker;
	Tracker = nullptr;
	// Writes the changed cache files.
	FCacheFileManager* Files = FileManager;
	// The member is cleared before the delete, since deleting the file manager writes files. A
	// second ReleaseCache then finds null pointers and empty arrays and has nothing left to do.
	FileManager = nullptr;
	delete Files;
	unguard;
}

void UCacheManager::Destroy()
{
	guard(UCacheManager::Destroy);
	ReleaseCache();
	Super::Destroy();
	unguard;
}

void UCacheManager::ReleaseDefaultCache()
{
	guard(UCacheManager::ReleaseDefaultCache);
	UClass* Class = *StaticClassSlot();
	// The defaults are a plain byte array, read here as a manager object. The size test makes sure
	// that a whole object is there before the cast; the class itself may be null.
	if (Class && Class->Defaults.Num() >= INT(sizeof(UCacheManager)))
		reinterpret_cast<UCacheManager*>(Class->Defaults.GetData())->ReleaseCache();
	unguard;
}

/*-----------------------------------------------------------------------------
    Readers.
-----------------------------------------------------------------------------*/

UBOOL UCacheManager::ParseMap(const TCHAR* Body)
{
	guard(UCacheManager::ParseMap);
	// The zeroed record gives optional keys their defaults: a missing PlayerCountMin stays 0 and a
	// missing Author stays empty.
	FMapRecord R{};
	if (!appCacheReadString(Body, TEXT("MapName="), R.MapName) || !RegisterItem(R.MapName))
		return 0;
	appCacheReadString(Body, TEXT("Acronym="), R.Acronym);
	appCacheReadString(Body, TEXT("Author="), R.Author);
	appCacheReadInt(Body, TEXT("PlayerCountMin="), R.PlayerCountMin);
	appCacheReadInt(Body, TEXT("PlayerCountMax="), R.PlayerCountMax);
	appCacheReadString(Body, TEXT("TextName="), R.TextName);
	appCacheReadString(Body, TEXT("Screenshot="), R.Screenshot);
	appCacheReadString(Body, TEXT("ExtraInfo="), R.ExtraInfo);
	if (!R.Acronym.Len())
	{
		LogNoKey(TEXT("Map"), R.MapName, TEXT("Acronym"));
		return 0;
	}
	// This acronym is refused although it is not empty, with a log line of its own.
	if (R.Acronym == TEXT("Krv"))
	{
		GLog->Logf(NAME_RecordCache, TEXT("Not adding %s to cache because it has an invalid acronym: '%s'"), *R.MapName,
		           *R.Acronym);
		return 0;
	}
	// The localised text is preferred; the fallback key supplies the plain text stored in the
	// line.
	R.FriendlyName = appCacheLocalized(Body, TEXT("FriendlyName="), TEXT("FallbackName="));
	R.Description = appCacheLocalized(Body, TEXT("Description="), TEXT("FallbackDesc="));
	AppendRecord(MapRecords, R);
	return 1;
	unguard;
}

UBOOL UCacheManager::ParseGame(const TCHAR* Body)
{
	guard(UCacheManager::ParseGame);
	FGameRecord R{};
	// The result is not tested here, so a line without ClassName goes to RegisterItem with an
	// empty name. ParseMap and ParseMutator refuse such a line outright.
	appCacheReadString(Body, TEXT("ClassName="), R.ClassName);
	if (!RegisterItem(R.ClassName))
		return 0;
	appCacheReadString(Body, TEXT("GameAcronym="), R.GameAcronym);
	appCacheReadString(Body, TEXT("MapListClassName="), R.MapListClassName);
	appCacheReadString(Body, TEXT("MapPrefix="), R.MapPrefix);
	appCacheReadString(Body, TEXT("TextName="), R.TextName);
	appCacheReadString(Body, TEXT("Screenshot="), R.Screenshot);
	appCacheReadString(Body, TEXT("HUDMenu="), R.HUDMenu);
	appCacheReadString(Body, TEXT("RulesMenu="), R.RulesMenu);
	// 3 stands for a class in none of the first three editions. The inner break leaves only the
	// package loop; the outer loop then stops because ContentGroup is no longer 3. A class listed
	// in editions 1 and 2 therefore gets 1.
	R.ContentGroup = 3;
	for (INT e = 0; e < 3 && e < DefaultContent.Num() && R.ContentGroup == 3; e++)
		for (INT i = 0; i < DefaultContent(e).Packages.Num(); i++)
			if (DefaultContent(e).Packages(i) == R.ClassName)
			{
				R.ContentGroup = BYTE(e);
				break;
			}
	INT TeamGame = 0;
	// Only the lowest bit is kept, so 1 and 3 both store 1, while 2 stores 0. Without the key the
	// zero from R{} stands.
	if (appCacheReadInt(Body, TEXT("TeamGame="), TeamGame))
		R.TeamGame = TeamGame & 1;
	if (!R.GameAcronym.Len() || R.GameAcronym == TEXT("???"))
	{
		LogNoKey(TEXT("GameType"), R.ClassName, TEXT("GameAcronym"));
		return 0;
	}
	if (!R.MapListClassName.Len())
	{
		LogNoKey(TEXT("GameType"), R.ClassName, TEXT("MapListClassName"));
		return 0;
	}
	R.GameName = appCacheLocalized(Body, TEXT("GameName="), TEXT("FallbackName="));
	R.Description = appCacheLocalized(Body, TEXT("Description="), TEXT("FallbackDesc="));
	AppendRecord(GameRecords, R);
	return 1;
	unguard;
}

UBOOL UCacheManager::ParseMutator(const TCHAR* Body)
{
	guard(UCacheManager::ParseMutator);
	FMutatorRecord R{};
	if (!appCacheReadString(Body, TEXT("ClassName="), R.ClassName) || !RegisterItem(R.ClassName))
		return 0;
	appCacheReadString(Body, TEXT("IconMaterialName="), R.IconMaterialName);
	appCacheReadString(Body, TEXT("ConfigMenuClassName="), R.ConfigMenuClassName);
	appCacheReadString(Body, TEXT("GroupName="), R.GroupName);
	R.FriendlyName = appCacheLocalized(Body, TEXT("FriendlyName="), TEXT("FallbackName="));
	R.Description = appCacheLocalized(Body, TEXT("Description="), TEXT("FallbackDesc="));
	AppendRecord(MutatorRecords, R);
	return 1;
	unguard;
}

UBOOL UCacheManager::ParseWeapon(const TCHAR* Body)
{
	guard(UCacheManager::ParseWeapon);
	FWeaponRecord R{};
	appCacheReadString(Body, TEXT("ClassName="), R.ClassName);
	if (!RegisterItem(R.ClassName))
		return 0;
	appCacheReadString(Body, TEXT("PickupClassName="), R.PickupClassName);
	appCacheReadString(Body, TEXT("AttachmentClassName="), R.AttachmentClassName);
	R.FriendlyName = appCacheLocalized(Body, TEXT("FriendlyName="), TEXT("FallbackName="));
	R.Description = appCacheLocalized(Body, TEXT("Description="), TEXT("FallbackDesc="));
	AppendRecord(WeaponRecords, R);
	return 1;
	unguard;
}

UBOOL UCacheManager::ParseVehicle(const TCHAR* Body)
{
	guard(UCacheManager::ParseVehicle);
	FVehicleRecord R{};
	appCacheReadString(Body, TEXT("ClassName="), R.ClassName);
	if (!RegisterItem(R.ClassName))
		return 0;
	R.FriendlyName = appCacheLocalized(Body, TEXT("FriendlyName="), TEXT("FallbackName="));
	R.Description = appCacheLocalized(Body, TEXT("Description="), TEXT("FallbackDesc="));
	AppendRecord(VehicleRecords, R);
	return 1;
	unguard;
}

UBOOL UCacheManager::ParseCrosshair(const TCHAR* Body)
{
	guard(UCacheManager::ParseCrosshair);
	FCrosshairRecord R{};
	FString Path;
	// Unlike the other kinds, the name is used as written, without localisation, and must not be
	// empty. A texture path longer than MAX_CACHE_TEXTURE_CHARS is cut to that length, not
	// refused.
	if (!appCacheReadString(Body, TEXT("FriendlyName="), R.FriendlyName) || !R.FriendlyName.Len() ||
	    !appCacheReadString(Body, TEXT("CrosshairTexture="), Path, MAX_CACHE_TEXTURE_CHARS))
		return 0;
	// The texture's package comes from a cache file: only a bare name is
	// looked up.
	UTexture* Texture = nullptr;
	if (appIsBareNetName(*appCachePackageName(*Path)))
		Texture =
		    Cast<UTexture>(UObject::StaticLoadObject(UTexture::StaticClass(), nullptr, *Path, nullptr, 0, nullptr));
	// A crosshair needs its texture loaded at once, because the record keeps the object and not
	// its path. Path is also logged when the package name was refused and no load was tried.
	if (!Texture)
	{
		GLog->Logf(NAME_RecordCache, TEXT("Removing cache entry for %s: Package wasn't found!"), *Path);
		return 0;
	}
	R.CrosshairTexture = Texture;
	AppendRecord(CrosshairRecords, R);
	return 1;
	unguard;
}

UBOOL UCacheManager::ParseAnnouncer(const TCHAR* Body)
{
	guard(UCacheManager::ParseAnnouncer);
	FAnnouncerRecord R{};
	appCacheReadString(Body, TEXT("ClassName="), R.ClassName);
	if (!RegisterItem(R.ClassName))
		return 0;
	R.FriendlyName = appCacheLocalized(Body, TEXT("FriendlyName="), TEXT("FallbackName="));
	appCacheReadString(Body, TEXT("PackageName="), R.PackageName);
	appCacheReadString(Body, TEXT("FallbackPackage="), R.FallbackPackage);
	// A line without the key counts as English only, because appCacheReadInt leaves the 1 in
	// place.
	INT EnglishOnly = 1;
	appCacheReadInt(Body, TEXT("EnglishOnly="), EnglishOnly);
	// In another language the line is accepted with 1, but no record is added. Callers cannot take
	// a return of 1 as proof of a new announcer.
	if (EnglishOnly == 1 && appStricmp(UObject::GetLanguage(), TEXT("int")) != 0)
		return 1;
	AppendRecord(AnnouncerRecords, R);
	return 1;
	unguard;
}
