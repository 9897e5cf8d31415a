// The writers: one cache line from a map's summary or from a content class's
// defaults. Display texts are written as localisation references with the
// text at hand as fallback. Values are escaped so that the readers take
// back exactly what was written: inside quotes a backslash and a double
// quote get a backslash before them, control characters become blanks,
// and a bare value that holds a blank, a comma or a quote is quoted.
#include "ZrGameNatives.h"

namespace
{
// The text with control characters turned into blanks.
FString Blanked(const FString& Text)
{
	FString Out;
	// Replaces one character with one blank, so the length is kept. Line breaks must go because a
	// cache entry is a single line.
	for (INT i = 0; i < Text.Len(); i++)
		Out += FString::Chr(Text[i] < 32 || Text[i] == 127 ? TCHAR(' ') : Text[i]);
	return Out;
}

// The inside of a quoted value.
FString Escaped(const FString& Text)
{
	const FString Plain = Blanked(Text);
	FString Out;
	for (INT i = 0; i < Plain.Len(); i++)
	{
		// Backslashes are escaped as well as quotes; otherwise a text ending in a backslash would
		// swallow the closing quote. The text a"b\c becomes a\"b\\c.
		if (Plain[i] == '\\' || Plain[i] == '"')
			Out += TEXT("\\");
		Out += FString::Chr(Plain[i]);
	}
	return Out;
}

// A value written bare unless it holds what ends a bare value.
FString Bare(const FString& Text)
{
	// Blanking comes before the scan, so a tab turns into a blank and forces quotes. DM stays DM,
	// while Team Arena becomes "Team Arena". A backslash alone does not cause quoting and is then
	// written unescaped.
	const FString Plain = Blanked(Text);
	for (INT i = 0; i < Plain.Len(); i++)
		if (Plain[i] == ' ' || Plain[i] == ',' || Plain[i] == '"')
			return FString(TEXT("\"")) + Escaped(Plain) + TEXT("\"");
	return Plain;
}

// The naming value of a line starts its entry key: it may hold no comma,
// no quote and no line end.
UBOOL IsNamingValue(const FString& Name, const TCHAR* Kind)
{
	// The name is refused rather than escaped, because altering it would alter the key. The
	// writers test it before building any text.
	for (INT i = 0; i < Name.Len(); i++)
		if (Name[i] == ',' || Name[i] == '"' || Name[i] < 32)
		{
			appWarnDevice().Logf(NAME_Warning, TEXT("Not exporting %s %s: its name breaks the cache line"), Kind,
			                     *Name);
			return 0;
		}
	return 1;
}

FString PathOf(const UObject* Object)
{
	// A missing object is written as the word None, so the field never lacks a value.
	return Object ? Object->GetPathName() : FString(TEXT("None"));
}

// The class's own name (without its package).
FString ClassNameOf(const UObject* Object)
{
	// Object must not be null; the writers have checked it before they get here.
	return FString(Object->GetClass()->GetName());
}

// The registry description of a class path, when the tracker has one.
FString RegistryDescription(const FCacheTracker* Tracker, INT RegType, const FString& Path)
{
	// No tracker and no matching class both give an empty text, which callers take as the sign to
	// use the class's own defaults. The text is copied, so it does not depend on the tracker's
	// array.
	const FString* D = Tracker ? Tracker->GetDescription(RegType, *Path) : nullptr;
	return D ? *D : FString();
}

void LogExported(const TCHAR* Kind, const FString& What)
{
	appWarnDevice().Logf(TEXT("%s exported successfully: %s"), Kind, *What);
}
} // namespace

UBOOL UCacheManager::CreateMapEntry(const ULevelSummary* Summary, FString& Entry) const
{
	guard(UCacheManager::CreateMapEntry);
	// The map takes its name from the summary's outer object, so a summary without one cannot be
	// exported. Entry is assigned only at the end and keeps its old content on failure.
	if (!Summary || !Summary->GetOuter())
		return 0;
	const FString Map = Summary->GetOuter()->GetName();
	if (!IsNamingValue(Map, TEXT("map")))
		return 0;
	// The acronym is the part before the first hyphen: "DM-Deck" gives "DM". A map without a
	// hyphen gets an empty Acronym field.
	const INT Hyphen = Map.InStr(TEXT("-"));
	const FString Acronym = Hyphen >= 0 ? Map.Left(Hyphen) : FString();
	FString Out = FString::Printf(TEXT("Map=(MapName=\"%s\",Acronym=%s,PlayerCountMin=%i,PlayerCountMax=%i"),
	                              *Escaped(Map), *Bare(Acronym), Summary->PlayerCountMin, Summary->PlayerCountMax);
	// "Untitled" counts as no title. In that case no FriendlyName reference is written, and the
	// map name serves as FallbackName.
	const UBOOL bTitle = Summary->Title.Len() && Summary->Title != TEXT("Untitled");
	if (bTitle)
		Out += FString::Printf(TEXT(",FriendlyName=%s.LevelSummary.Title"), *Map);
	if (Summary->TextName.Len())
		Out += FString::Printf(TEXT(",TextName=%s"), *Bare(Summary->TextName));
	if (Summary->Author.Len() && Summary->Author != TEXT("Anonymous"))
		Out += FString::Printf(TEXT(",Author=\"%s\""), *Escaped(Summary->Author));
	if (Summary->Screenshot)
		Out += FString::Printf(TEXT(",ScreenShot=%s"), *Bare(PathOf(Summary->Screenshot)));
	if (Summary->ExtraInfo.Len())
		Out += FString::Printf(TEXT(",ExtraInfo=%s"), *Bare(Summary->ExtraInfo));
	// Description holds a reference built from the map name, while FallbackDesc carries the text
	// itself, escaped because it may hold quotes.
	if (Summary->Description.Len())
		Out += FString::Printf(TEXT(",Description=%s.LevelSummary.Description,FallbackDesc=\"%s\""), *Map,
		                       *Escaped(Summary->Description));
	// Written for every map and placed last, as it also closes the parenthesis opened by "Map=(".
	Out += FString::Printf(TEXT(",FallbackName=\"%s\")"), *Escaped(bTitle ? FString(*Summary->Title) : Map));
	Entry = Out;
	return 1;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(UClass* Class, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!Class)
		return 0;
	// The order must match the switch below, where k picks the cast. A kind added or moved here
	// needs the same change there.
	UClass* const Kinds[] = {AMutator::StaticClass(),       AGameInfo::StaticClass(), AWeapon::StaticClass(),
	                         UCrosshairPack::StaticClass(), AVehicle::StaticClass(),  AAnnouncerVoice::StaticClass()};
	// Abstract classes are turned away before the construction below, as are those marked
	// CLASS_CacheExempt.
	if (Class->ClassFlags & (CLASS_Abstract | CLASS_CacheExempt))
		return 0;
	for (INT k = 0; k < INT(ARRAY_COUNT(Kinds)); k++)
	{
		// The base class itself is skipped; only its descendants are exported. For a subclass of
		// AWeapon the loop stops at k = 2.
		if (Class == Kinds[k] || !Class->IsChildOf(Kinds[k]))
			continue;
		// An instance is built so that the typed writers can read the class's default values
		// through ordinary members. It goes into the transient package because it is needed only
		// for this call.
		UObject* Object =
		    UObject::StaticConstructObject(Class, UObject::GetTransientPackage(), NAME_None, 0, nullptr, GError);
		if (!Object)
			return 0;
		switch (k)
		{
		case 0:
			// The cast selects the overload for the kind. IsChildOf has already shown that the
			// object is of that type.
			return CreatePackageEntry(static_cast<const AMutator*>(Object), Entry);
		case 1:
			return CreatePackageEntry(static_cast<const AGameInfo*>(Object), Entry);
		case 2:
			return CreatePackageEntry(static_cast<const AWeapon*>(Object), Entry);
		case 3:
			return CreatePackageEntry(static_cast<const UCrosshairPack*>(Object), Entry);
		case 4:
			return CreatePackageEntry(static_cast<const AVehicle*>(Object), Entry);
		default:
			return CreatePackageEntry(static_cast<const AAnnouncerVoice*>(Object), Entry);
		}
	}
	// The class belongs to none of the exported kinds.
	return 0;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(const AGameInfo* G, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!G)
		return 0;
	const FString P = G->GetClass()->GetPathName();
	if (!IsNamingValue(P, TEXT("game type")))
		return 0;
	// ClassName comes first as the naming value. GameName is a reference to the class's localised
	// text, not the text itself.
	FString Out =
	    FString::Printf(TEXT("Game=(ClassName=%s,GameName=%s.GameName,TeamGame=%i"), *P, *P, G->bTeamGame ? 1 : 0);
	if (G->GameAcronym.Len() && G->GameAcronym != TEXT("???"))
		Out += FString::Printf(TEXT(",GameAcronym=%s"), *Bare(G->GameAcronym));
	const struct
	{
		const TCHAR* Key;
		const FString& Value;
	} Items[] = {{TEXT("MapPrefix"), G->MapPrefix},
	             {TEXT("Screenshot"), G->Screenshot},
	             {TEXT("MapListClassName"), G->MapListClassName},
	             {TEXT("HUDMenu"), G->HUDMenu},
	             {TEXT("RulesMenu"), G->RulesMenu}};
	// Optional fields follow the table's order, and empty ones are left out entirely rather than
	// written with no value.
	for (const auto& I : Items)
		if (I.Value.Len())
			Out += FString::Printf(TEXT(",%s=%s"), I.Key, *Bare(I.Value));
	Out += FString::Printf(TEXT(",Description=%s.Description"), *P);
	// The fallback name: the second field of the registry description, else
	// the game's own name, else the class name.
	FString Name;
	// A registry description shuts out the game's own name: if it has text but fewer than two
	// bars, Name stays empty and the class name is used, not GameName.
	const FString D = RegistryDescription(Tracker, 1, P);
	if (D.Len())
	{
		const INT First = D.InStr(TEXT("|"));
		// Second counts from just after the first bar, which makes it the length of the field. For
		// "TDM|Team Arena||X.Maps|1", First is 3, Second is 10, and Mid(4, 10) gives "Team Arena".
		const INT Second = First >= 0 ? D.Mid(First + 1).InStr(TEXT("|")) : -1;
		if (Second >= 0)
			Name = D.Mid(First + 1, Second);
	}
	else if (G->GameName.Len())
		Name = G->GameName;
	if (!Name.Len())
		Name = ClassNameOf(G);
	// Only the name is taken from the registry here; the description comes from the class, or
	// repeats the name when the class has none.
	const FString Desc = G->Description.Len() ? FString(*G->Description) : Name;
	Out += FString::Printf(TEXT(",FallbackName=\"%s\",FallbackDesc=\"%s\")"), *Escaped(Name), *Escaped(Desc));
	Entry = Out;
	LogExported(TEXT("Game"), P);
	return 1;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(const AMutator* M, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!M)
		return 0;
	const FString P = M->GetClass()->GetPathName();
	if (!IsNamingValue(P, TEXT("mutator")))
		return 0;
	FString Out = FString::Printf(TEXT("Mutator=(ClassName=%s"), *P);
	if (M->ConfigMenuClassName.Len())
		Out += FString::Printf(TEXT(",ConfigMenuClassName=%s"), *Bare(M->ConfigMenuClassName));
	if (M->GroupName.Len())
		Out += FString::Printf(TEXT(",GroupName=%s"), *Bare(M->GroupName));
	if (M->IconMaterialName.Len())
		Out += FString::Printf(TEXT(",IconMaterialName=%s"), *Bare(M->IconMaterialName));
	// Both references are written even if the class's texts are empty; the fallbacks below then
	// supply something to show.
	Out += FString::Printf(TEXT(",FriendlyName=%s.FriendlyName,Description=%s.Description"), *P, *P);
	const FString Name = M->FriendlyName.Len() ? FString(*M->FriendlyName) : ClassNameOf(M);
	// The registry text wins over the mutator's own description, and the name stands in when both
	// are empty. The 2 is the tracker's index for mutators.
	FString Desc = RegistryDescription(Tracker, 2, P);
	if (!Desc.Len())
		Desc = M->Description.Len() ? FString(*M->Description) : Name;
	Out += FString::Printf(TEXT(",FallbackName=\"%s\",FallbackDesc=\"%s\")"), *Escaped(Name), *Escaped(Desc));
	Entry = Out;
	LogExported(TEXT("Mutator"), P);
	return 1;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(const AWeapon* W, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!W)
		return 0;
	const FString P = W->GetClass()->GetPathName();
	if (!IsNamingValue(P, TEXT("weapon")))
		return 0;
	FString Out = FString::Printf(TEXT("Weapon=(ClassName=%s"), *P);
	// Pickup and attachment are written as paths, and only when the weapon has them.
	if (W->PickupClass)
		Out += FString::Printf(TEXT(",PickupClassName=%s"), *Bare(PathOf(W->PickupClass)));
	if (W->AttachmentClass)
		Out += FString::Printf(TEXT(",AttachmentClassName=%s"), *Bare(PathOf(W->AttachmentClass)));
	// Unlike a mutator, a weapon gets a reference only for a text it really has.
	if (W->ItemName.Len())
		Out += FString::Printf(TEXT(",FriendlyName=%s.ItemName"), *P);
	if (W->Description.Len())
		Out += FString::Printf(TEXT(",Description=%s.Description"), *P);
	const FString Name = W->ItemName.Len() ? FString(*W->ItemName) : ClassNameOf(W);
	// Same order as for mutators: registry text, own description, then name. The 0 is the
	// tracker's index for weapons.
	FString Desc = RegistryDescription(Tracker, 0, P);
	if (!Desc.Len())
		Desc = W->Description.Len() ? FString(*W->Description) : Name;
	Out += FString::Printf(TEXT(",FallbackName=\"%s\",FallbackDesc=\"%s\")"), *Escaped(Name), *Escaped(Desc));
	Entry = Out;
	LogExported(TEXT("Weapon"), P);
	return 1;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(const AVehicle* V, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!V)
		return 0;
	const FString P = V->GetClass()->GetPathName();
	if (!IsNamingValue(P, TEXT("vehicle")))
		return 0;
	FString Out = FString::Printf(TEXT("Vehicle=(ClassName=%s"), *P);
	if (V->VehicleNameString.Len())
		Out += FString::Printf(TEXT(",FriendlyName=%s.VehicleNameString"), *P);
	if (V->VehicleDescription.Len())
		Out += FString::Printf(TEXT(",Description=%s.VehicleDescription"), *P);
	// The tracker keeps no registry list for vehicles, so the defaults are the only source. An
	// unnamed vehicle falls back to its full class path, not the short class name used for
	// weapons.
	const FString Name = V->VehicleNameString.Len() ? FString(*V->VehicleNameString) : P;
	const FString Desc = V->VehicleDescription.Len() ? FString(*V->VehicleDescription) : Name;
	Out += FString::Printf(TEXT(",FallbackName=\"%s\",FallbackDesc=\"%s\")"), *Escaped(Name), *Escaped(Desc));
	Entry = Out;
	LogExported(TEXT("Vehicle"), P);
	return 1;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(const AAnnouncerVoice* A, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!A)
		return 0;
	const FString P = A->GetClass()->GetPathName();
	if (!IsNamingValue(P, TEXT("announcer")))
		return 0;
	// PackageName is written even when empty, while FallbackPackage appears only if set.
	FString Out = FString::Printf(TEXT("Announcer=(ClassName=%s,PackageName=%s"), *P, *Bare(A->PackageName));
	if (A->FallbackPackage.Len())
		Out += FString::Printf(TEXT(",FallbackPackage=%s"), *Bare(A->FallbackPackage));
	Out += FString::Printf(TEXT(",EnglishOnly=%i"), A->bEnglishOnly ? 1 : 0);
	if (A->AnnouncerName.Len())
		Out += FString::Printf(TEXT(",FriendlyName=%s.AnnouncerName"), *P);
	// Announcers carry no description, so the line ends with the name, or with the class path if
	// there is none.
	Out += FString::Printf(TEXT(",FallbackName=\"%s\")"),
	                       *Escaped(A->AnnouncerName.Len() ? FString(*A->AnnouncerName) : P));
	Entry = Out;
	LogExported(TEXT("Announcer"), P);
	return 1;
	unguard;
}

UBOOL UCacheManager::CreatePackageEntry(const UCrosshairPack* Pack, FString& Entry) const
{
	guard(UCacheManager::CreatePackageEntry);
	if (!Pack)
		return 0;
	const FString P = Pack->GetClass()->GetPathName();
	if (!IsNamingValue(P, TEXT("crosshair pack")))
		return 0;
	// One pack yields several cache lines in a single Entry. A pack with no usable crosshairs
	// still returns 1, with Entry empty, so callers must allow for an empty text.
	FString Out;
	for (INT i = 0; i < Pack->Crosshairs.Num(); i++)
	{
		const FCrosshairItem& Item = Pack->Crosshairs(i);
		// The crosshair's name starts its entry key.
		if (!IsNamingValue(Item.FriendlyName, TEXT("crosshair")))
			continue;
		// Tests the text rather than the index, so a skipped first crosshair leaves no empty line
		// at the start, and there is no line break after the last one.
		if (Out.Len())
			Out += TEXT("\n");
		// The friendly name comes first because it names the entry; ClassName is the pack's class,
		// so the crosshairs of one pack share it.
		Out += FString::Printf(TEXT("Crosshair=(FriendlyName=\"%s\",CrosshairTexture=%s,ClassName=%s)"),
		                       *Escaped(Item.FriendlyName), *Bare(PathOf(Item.CrosshairTexture)), *P);
		LogExported(TEXT("Crosshair"), Item.FriendlyName);
	}
	Entry = Out;
	return 1;
	unguard;
}
