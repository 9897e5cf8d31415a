// The registry enumeration served from the cache (game types, mutators,
// weapons, vehicles, crosshairs, announcers by meta-class name), and the
// content cache Engine asks through FContentCache.
#include "ZrGameNatives.h"

namespace
{
// The order is a contract with GServedMetaClasses: FindServed casts a table index straight to this
// enum, and FServedRecords uses the enum to index the table. A new kind needs a row at the same
// position, before CIK_None.
enum ECacheIntKind
{
	CIK_Crosshair,
	CIK_Game,
	CIK_Mutator,
	CIK_Weapon,
	CIK_Vehicle,
	CIK_Announcer,
	CIK_None
};

const struct
{
	const TCHAR* MetaClass;
	const TCHAR* Kind;
} GServedMetaClasses[] = {
    {TEXT("Engine.Crosshair"), TEXT("Crosshair")}, {TEXT("Engine.GameInfo"), TEXT("Game")},
    {TEXT("Engine.Mutator"), TEXT("Mutator")},     {TEXT("Engine.Weapon"), TEXT("Weapon")},
    {TEXT("Engine.Vehicle"), TEXT("Vehicle")},     {TEXT("ZarnakGame.AnnouncerVoice"), TEXT("Announcer")},
};

// Linear match on the full meta-class name. "Engine.Weapon" sits at index 3, which is CIK_Weapon;
// a name that is not in the table gives CIK_None.
ECacheIntKind FindServed(const FString& MetaClass)
{
	for (INT i = 0; i < INT(ARRAY_COUNT(GServedMetaClasses)); i++)
		if (MetaClass == GServedMetaClasses[i].MetaClass)
			return ECacheIntKind(i);
	return CIK_None;
}

// The records of a served kind: their count, and each one's name and
// description (false: no description, crosshairs).
class FServedRecords
{
public:
	FServedRecords(ECacheIntKind InKind) : Kind(InKind)
	{
		UCacheManager* Cache = UCacheManager::GetDefaultCache();
		// Records stays null for CIK_None, which has no table row, and when there is no cache.
		// Num() then reports 0, so callers that keep the index below Num() never reach At with a
		// null array.
		Records = Cache && Kind != CIK_None ? Cache->GetRecords(GServedMetaClasses[Kind].Kind) : nullptr;
	}
	INT Num() const { return Records ? Records->Num() : 0; }
	FString Name(INT i) const
	{
		switch (Kind)
		{
		case CIK_Crosshair:
		{
			// A crosshair is identified by its texture's path rather than by a class name. A
			// record without a texture still yields the text "None", so the indexes stay aligned
			// with the records.
			const UTexture* T = At<FCrosshairRecord>(i).CrosshairTexture;
			return T ? T->GetPathName() : FString(TEXT("None"));
		}
		case CIK_Game:
			return At<FGameRecord>(i).ClassName;
		case CIK_Mutator:
			return At<FMutatorRecord>(i).ClassName;
		case CIK_Weapon:
			return At<FWeaponRecord>(i).ClassName;
		case CIK_Vehicle:
			return At<FVehicleRecord>(i).ClassName;
		default:
			return At<FAnnouncerRecord>(i).ClassName;
		}
	}
	// Out is written only when 1 is returned.
	UBOOL Description(INT i, FString& Out) const
	{
		switch (Kind)
		{
		case CIK_Crosshair:
			return 0;
		case CIK_Game:
		{
			const FGameRecord& G = At<FGameRecord>(i);
			// Joins the game's fields with bars and leaves the third field empty: acronym TDM,
			// name Team Arena, map list X.Maps and a team game give "TDM|Team Arena||X.Maps|1".
			Out = FString::Printf(TEXT("%s|%s||%s|%i"), *G.GameAcronym, *G.GameName, *G.MapListClassName,
			                      G.TeamGame ? 1 : 0);
			return 1;
		}
		case CIK_Mutator:
			Out = At<FMutatorRecord>(i).Description;
			return 1;
		case CIK_Weapon:
			Out = At<FWeaponRecord>(i).Description;
			return 1;
		case CIK_Vehicle:
			Out = At<FVehicleRecord>(i).Description;
			return 1;
		default:
			Out = At<FAnnouncerRecord>(i).FriendlyName;
			return 1;
		}
	}

private:
	template <class TRecord> const TRecord& At(INT i) const
	{
		// The array is untyped, so TRecord must be the record type that belongs to Kind; a wrong
		// type would step through memory with the wrong stride. The index is not checked here.
		return static_cast<const TRecord*>(Records->GetData())[i];
	}
	ECacheIntKind Kind;
	FArray* Records;
};

// The cache as Engine sees it: the class default object's records.
class FCacheManagerContent : public FContentCache
{
public:
	void GetGameTypes(TArray<FCachedGameType>& Out) override
	{
		UCacheManager* Cache = UCacheManager::GetDefaultCache();
		FArray* Records = Cache ? Cache->GetRecords(TEXT("Game")) : nullptr;
		// Game types are mandatory: a missing cache or record array stops here, whereas
		// GetMapNames simply returns with nothing added.
		check(Records);
		const TArray<FGameRecord>& Games = *static_cast<TArray<FGameRecord>*>(Records);
		for (INT i = 0; i < Games.Num(); i++)
		{
			FCachedGameType G;
			G.ClassName = Games(i).ClassName;
			G.MapPrefix = Games(i).MapPrefix;
			Out.AddItem(G);
		}
	}
	void GetMapNames(TArray<FString>& Names, TArray<FString>& Acronyms) override
	{
		UCacheManager* Cache = UCacheManager::GetDefaultCache();
		FArray* Records = Cache ? Cache->GetRecords(TEXT("Map")) : nullptr;
		if (!Records)
			return;
		const TArray<FMapRecord>& Maps = *static_cast<TArray<FMapRecord>*>(Records);
		for (INT i = 0; i < Maps.Num(); i++)
		{
			// Both arrays grow together, so a map's name and acronym share an index as long as the
			// caller passes arrays of equal length.
			Names.AddItem(Maps(i).MapName);
			Acronyms.AddItem(Maps(i).Acronym);
		}
	}
	UBOOL CacheInt(FString& Name, const FString& MetaClass, INT Index) override
	{
		// The leading :: selects the global function. Without it, lookup would find this member
		// again and recurse without end.
		return ::CacheInt(Name, MetaClass, Index);
	}
	UBOOL CacheInt(FString& Name, FString& Description, const FString& MetaClass, INT Index) override
	{
		return ::CacheInt(Name, Description, MetaClass, Index);
	}
	UBOOL CacheInt(TArray<FString>& Names, const FString& MetaClass) override { return ::CacheInt(Names, MetaClass); }
	UBOOL CacheInt(TArray<FString>& Names, TArray<FString>& Descriptions, const FString& MetaClass) override
	{
		return ::CacheInt(Names, Descriptions, MetaClass);
	}
};
} // namespace

UBOOL CacheInt(FString& Name, const FString& MetaClass, INT Index)
{
	FString Unused;
	return CacheInt(Name, Unused, MetaClass, Index);
}

UBOOL CacheInt(FString& Name, FString& Description, const FString& MetaClass, INT Index)
{
	// Name and Description are written only after the kind and the index have been accepted, so a
	// caller can count up from 0 until the call returns 0.
	guard(CacheInt);
	const ECacheIntKind Kind = FindServed(MetaClass);
	if (Kind == CIK_None)
		return 0;
	const FServedRecords Records(Kind);
	if (Index < 0 || Index >= Records.Num())
		return 0;
	Name = Records.Name(Index);
	FString Desc;
	// For crosshairs there is no description, and the caller's Description keeps its earlier
	// content.
	if (Records.Description(Index, Desc))
		Description = Desc;
	return 1;
	unguard;
}

UBOOL CacheInt(TArray<FString>& Names, const FString& MetaClass)
{
	TArray<FString> Unused;
	return CacheInt(Names, Unused, MetaClass);
}

UBOOL CacheInt(TArray<FString>& Names, TArray<FString>& Descriptions, const FString& MetaClass)
{
	const ECacheIntKind Kind = FindServed(MetaClass);
	if (Kind == CIK_None)
		return 0;
	// A served kind with no records still returns 1 with nothing appended; 0 means only that the
	// meta class is not served.
	const FServedRecords Records(Kind);
	for (INT i = 0; i < Records.Num(); i++)
	{
		Names.AddItem(Records.Name(i));
		FString Desc;
		// Crosshairs add no description, so Descriptions can end up shorter than Names and must
		// not be indexed by name position without a check.
		if (Records.Description(i, Desc))
			Descriptions.AddItem(Desc);
	}
	return 1;
}

FContentCache& appCacheManagerContent()
{
	// Built on the first call and shared by later ones. It holds no records itself; its methods
	// ask the default cache each time.
	static FCacheManagerContent Content;
	return Content;
}
