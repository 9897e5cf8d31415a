// The bookkeeping of one cache build: detected, unregistered and posted
// items, and the registry's weapon, game-type and mutator classes.
#include "ZrCacheFiles.h"

// Keeps what stands before the first dot: "Arena.Rifle" gives "Arena", a name without a dot comes
// back whole, and null gives an empty text.
FString appCachePackageName(const TCHAR* Item)
{
	const FString Text(Item ? Item : TEXT(""));
	const INT Dot = Text.InStr(TEXT("."));
	return Dot >= 0 ? Text.Left(Dot) : Text;
}

FCacheTracker::FCacheTracker()
{
	guard(FCacheTracker::FCacheTracker);
	// These positions are the RegType numbers that GetDescription takes: the writers pass 0 for
	// weapons, 1 for game types and 2 for mutators.
	RegMetaClasses[0] = AWeapon::StaticClass();
	RegMetaClasses[1] = AGameInfo::StaticClass();
	RegMetaClasses[2] = AMutator::StaticClass();
	const TCHAR* const Names[NUM_REG_TYPES] = {TEXT("Weapon"), TEXT("GameType"), TEXT("Mutator")};
	for (INT i = 0; i < NUM_REG_TYPES; i++)
		appStrncpy(RegTypeNames[i], Names[i], REG_TYPE_NAME_CHARS);
	// Must come last, since it reads both the meta classes and the type names filled in above.
	InitRegObjects();
	unguard;
}

void FCacheTracker::InitRegObjects()
{
	guard(FCacheTracker::InitRegObjects);
	for (INT t = 0; t < NUM_REG_TYPES; t++)
	{
		// Emptied first, so a second call replaces the list instead of doubling it.
		// UnregisteredItems is not cleared, but FoundUnregistered drops repeated pairs.
		RegObjects[t].Empty();
		UObject::GetRegistryObjects(RegObjects[t], UClass::StaticClass(), RegMetaClasses[t], 0);
		for (INT i = 0; i < RegObjects[t].Num(); i++)
			FoundUnregistered(RegTypeNames[t], *appCachePackageName(*RegObjects[t](i).Name));
	}
	unguard;
}

UBOOL FCacheTracker::IsValidMap(const TCHAR* MapFile) const
{
	// A map needs a hyphen somewhere in its name and must not start with "Krv" in any letter case:
	// "DM-Deck" passes, "krv-Deck" and "Entry" do not.
	return MapFile && appStrstr(MapFile, TEXT("-")) && appStrnicmp(MapFile, TEXT("Krv"), 3) != 0;
}

UBOOL FCacheTracker::FoundUnregistered(const TCHAR* ItemType, const TCHAR* Name)
{
	guard(FCacheTracker::FoundUnregistered);
	check(ItemType);
	check(Name);
	const TArray<TMultiMap<FString, FString>::TPair>& Pairs = UnregisteredItems.GetPairs();
	// Keeps each type and name pair unique. The same package may still be listed under several
	// types. The result is 1 whether or not a pair was added.
	for (INT i = 0; i < Pairs.Num(); i++)
		if (Pairs(i).Key == ItemType && Pairs(i).Value == Name)
			return 1;
	UnregisteredItems.Add(ItemType, Name);
	return 1;
	unguard;
}

UBOOL FCacheTracker::FoundUnregistered(const TCHAR* ItemType, const TArray<FString>& Items)
{
	for (INT i = 0; i < Items.Num(); i++)
		FoundUnregistered(ItemType, *appCachePackageName(*Items(i)));
	return 1;
}

UBOOL FCacheTracker::FoundUnregistered(const FString& ItemType, const TArray<FString>& Items)
{
	return FoundUnregistered(*ItemType, Items);
}

UBOOL FCacheTracker::DetectedPackage(const TCHAR* Name)
{
	check(Name);
	if (WasDetected(Name))
		return 0;
	// The array keeps the order of detection and the map answers lookups, so both must be updated
	// together.
	DetectedPackages.AddItem(FString(Name));
	DetectedSet.Set(Name, 1);
	return 1;
}

UBOOL FCacheTracker::WasDetected(const TCHAR* Name) const
{
	return Name && DetectedSet.Find(FString(Name)) != nullptr;
}

UBOOL FCacheTracker::IsUnregistered(const TCHAR* Name) const
{
	check(Name);
	const TArray<TMultiMap<FString, FString>::TPair>& Pairs = UnregisteredItems.GetPairs();
	// Matches under whichever type the name was listed. Names are stored as package names, so a
	// dotted class path has to be shortened before the call.
	for (INT i = 0; i < Pairs.Num(); i++)
		if (Pairs(i).Value == Name)
			return 1;
	return 0;
}

UBOOL FCacheTracker::RegisterCacheItem(const FString& Item)
{
	guard(FCacheTracker::RegisterCacheItem);
	const FString Package = appCachePackageName(*Item);
	// The result tells whether the package was detected, not whether a pair was removed below.
	const UBOOL bDetected = WasDetected(*Package);
	for (TMultiMap<FString, FString>::TIterator It(UnregisteredItems); It; ++It)
		if (It.Value() == Package)
		{
			It.RemoveCurrent();
			// One call removes at most one pair, so a package listed under two types keeps the
			// other.
			break;
		}
	return bDetected;
	unguard;
}

void FCacheTracker::GetNewItems(const TCHAR* ItemType, TArray<FString>& Out, UBOOL bRemove)
{
	guard(FCacheTracker::GetNewItems);
	if (ItemType)
	{
		UnregisteredItems.MultiFind(FString(ItemType), Out);
		if (bRemove)
			UnregisteredItems.MultiRemove(FString(ItemType));
		return;
	}
	// With a null type, names are gathered across the types. What Out already holds counts as
	// seen, so a package listed under both Weapon and Mutator is added once.
	TMap<FString, INT> Held;
	for (INT i = 0; i < Out.Num(); i++)
		Held.Set(*Out(i), 1);
	for (TMultiMap<FString, FString>::TIterator It(UnregisteredItems); It; ++It)
	{
		if (!Held.Find(It.Value()))
		{
			Held.Set(*It.Value(), 1);
			Out.AddItem(It.Value());
		}
		// Removal also covers names skipped as duplicates, so the whole list is empty afterwards.
		if (bRemove)
			It.RemoveCurrent();
	}
	unguard;
}

UBOOL FCacheTracker::PostNewCache(const TCHAR* Kind, const TCHAR* Entry)
{
	// Null arguments are stored as empty text. Repeated entries are not filtered here.
	PostedCache.Add(Kind ? Kind : TEXT(""), Entry ? Entry : TEXT(""));
	return 1;
}

void FCacheTracker::GetPostedCache(const TCHAR* Kind, TArray<FString>& Out) const
{
	if (Kind)
	{
		PostedCache.MultiFind(FString(Kind), Out);
		return;
	}
	// A null kind returns the entries of every kind, duplicates included.
	const TArray<TMultiMap<FString, FString>::TPair>& Pairs = PostedCache.GetPairs();
	for (INT i = 0; i < Pairs.Num(); i++)
		Out.AddItem(Pairs(i).Value);
}

const FString* FCacheTracker::GetDescription(INT RegType, const TCHAR* ObjectName) const
{
	if (RegType < 0 || RegType >= NUM_REG_TYPES || !ObjectName)
		return nullptr;
	// The pointer refers into RegObjects and becomes stale once InitRegObjects refills that array,
	// so callers should copy the text.
	for (INT i = 0; i < RegObjects[RegType].Num(); i++)
		if (RegObjects[RegType](i).Name == ObjectName)
			return &RegObjects[RegType](i).Description;
	return nullptr;
}
