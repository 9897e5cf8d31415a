// The list natives of actors: the installed classes of one kind, the
// download cache's entries and the install of one, the maps and skins
// after or before a given one, the cached maps of a game type and the map
// of the last URL. The content cache is reached through its registered
// interface; without one the registry and the files answer.
#include "ZrActor.h"
#include "ZrConfigCacheIni.h"
#include "ZrContentCache.h"
#include "ZrContentLists.h"
#include "ZrDownload.h"
#include "ZrGameEngine.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrPackageFind.h"
#include "ZrPackageSummary.h"
#include "ZrRegistry.h"
#include "ZrURL.h"

/*-----------------------------------------------------------------------------
    Class lists.
-----------------------------------------------------------------------------*/

namespace
{
// The registry's classes of the meta class named, or false when no loaded
// class has that name (one warning per name: script may name anything).
UBOOL RegistryClassesOf(const FString& MetaClass, TArray<FRegistryObjectInfo>& Out)
{
	UClass* Meta = FindObject<UClass>(ANY_PACKAGE, *MetaClass);
	if (!Meta)
	{
		// The list lives as long as the process and gains one entry per unknown name, so a script
		// that keeps asking for the same missing class logs one line.
		static TArray<FString> Warned;
		if (Warned.FindItemIndex(MetaClass) == INDEX_NONE)
		{
			Warned.AddItem(MetaClass);
			GLog->Logf(NAME_Warning, TEXT("No meta class %s for the class list"), *appNetLogText(*MetaClass));
		}
		return 0;
	}
	UObject::GetRegistryObjects(Out, UClass::StaticClass(), Meta, 0);
	return 1;
}
} // namespace

// The content cache is asked first; the registry answers when there is no cache or the cache
// returns false. The registry path builds the whole list to fetch one name, so a caller that
// counts Index up rebuilds it at each step. An unknown meta class and an Index outside the list
// both give an empty string.
FString appGetNextInt(const FString& MetaClass, INT Index)
{
	guard(appGetNextInt);
	FString Name;
	if (FContentCache* Cache = appContentCache())
		if (Cache->CacheInt(Name, MetaClass, Index))
			return Name;
	TArray<FRegistryObjectInfo> List;
	if (RegistryClassesOf(MetaClass, List) && Index >= 0 && Index < List.Num())
		return List(Index).Name;
	return FString();
	unguard;
}

// Names is emptied before either source is asked, so the caller's old entries are gone even when
// the meta class is unknown. When the registry answers, its order is kept, and entry i matches
// what appGetNextInt takes from the same list for Index i.
void appGetAllInt(const FString& MetaClass, TArray<FString>& Names)
{
	guard(appGetAllInt);
	Names.Empty();
	if (FContentCache* Cache = appContentCache())
		if (Cache->CacheInt(Names, MetaClass))
			return;
	TArray<FRegistryObjectInfo> List;
	if (RegistryClassesOf(MetaClass, List))
		for (INT i = 0; i < List.Num(); i++)
			Names.AddItem(List(i).Name);
	unguard;
}

void appGetNextIntDesc(const FString& MetaClass, INT Index, FString& Name, FString& Description)
{
	guard(appGetNextIntDesc);
	Name.Empty();
	Description.Empty();
	if (FContentCache* Cache = appContentCache())
		if (Cache->CacheInt(Name, Description, MetaClass, Index))
			return;
	TArray<FRegistryObjectInfo> List;
	if (RegistryClassesOf(MetaClass, List) && Index >= 0 && Index < List.Num())
	{
		Name = List(Index).Name;
		Description = List(Index).Description;
	}
	unguard;
}

void appGetAllIntDesc(const FString& MetaClass, TArray<FString>& Names, TArray<FString>& Descriptions)
{
	guard(appGetAllIntDesc);
	if (FContentCache* Cache = appContentCache())
		if (Cache->CacheInt(Names, Descriptions, MetaClass))
			return;
	TArray<FRegistryObjectInfo> List;
	if (RegistryClassesOf(MetaClass, List))
		for (INT i = 0; i < List.Num(); i++)
		{
			// A class without a description still adds its empty text; leaving it out would pair
			// the later names with the wrong descriptions.
			Names.AddItem(List(i).Name);
			Descriptions.AddItem(List(i).Description);
		}
	unguard;
}

/*-----------------------------------------------------------------------------
    The download cache's entries.
-----------------------------------------------------------------------------*/

namespace
{
// Callers append "/" and a file name, so trailing separators are cut: "../Cache//" becomes
// "../Cache". The length test leaves a lone "/" as it is and keeps an empty path from being
// indexed at -1.
FString CacheIndexFolder()
{
	FString Folder = GPackageSearchPaths.CachePath;
	while (Folder.Len() > 1 && (Folder[Folder.Len() - 1] == '/' || Folder[Folder.Len() - 1] == '\\'))
		Folder = Folder.Left(Folder.Len() - 1);
	return Folder;
}

// The text after the last of "/", "\" and ":".
FString LastPathPart(const FString& Name)
{
	INT Start = 0;
	for (INT i = 0; i < Name.Len(); i++)
		if (Name[i] == '/' || Name[i] == '\\' || Name[i] == ':')
			Start = i + 1;
	return Name.Mid(Start);
}

INT HexDigit(TCHAR C)
{
	if (C >= '0' && C <= '9')
		return C - '0';
	if (C >= 'A' && C <= 'F')
		return C - 'A' + 10;
	if (C >= 'a' && C <= 'f')
		return C - 'a' + 10;
	return -1;
}

// A cache key: 32 hexadecimal digits of the GUID and, optionally, "-" and
// the generation in decimal.
UBOOL ParseCacheKey(const FString& Key, FGuid& Guid, INT& Generation)
{
	// Guid and Generation are meaningful when this returns 1. Guid is already written when the
	// suffix is checked, so 32 good digits followed by "x" fail with Guid changed.
	if (Key.Len() < 32)
		return 0;
	DWORD Parts[4] = {};
	for (INT i = 0; i < 32; i++)
	{
		const INT D = HexDigit(Key[i]);
		if (D < 0)
			return 0;
		// Eight digits fill one part, the first of them ending up highest: a key that starts with
		// "0000001F" gives Parts[0] = 31, and digit 8 begins Parts[1].
		Parts[i / 8] = (Parts[i / 8] << 4) | DWORD(D);
	}
	Guid.A = Parts[0], Guid.B = Parts[1], Guid.C = Parts[2], Guid.D = Parts[3];
	Generation = 0;
	if (Key.Len() == 32)
		return 1;
	// A bare "-" is refused. The limit of 42 characters leaves 42 - 33 = 9 digits, so the largest
	// generation read is 999999999, which fits an INT.
	if (Key[32] != '-' || Key.Len() == 33 || Key.Len() > 42)
		return 0;
	SQWORD Value = 0;
	for (INT i = 33; i < Key.Len(); i++)
	{
		if (Key[i] < '0' || Key[i] > '9')
			return 0;
		Value = Value * 10 + (Key[i] - '0');
	}
	if (Value > 0x7FFFFFFF)
		return 0;
	Generation = INT(Value);
	return 1;
}

// The directory part of a search path ("../Maps/*.krv" gives "../Maps/").
FString SearchPathFolder(const FString& Path)
{
	INT End = 0;
	for (INT i = 0; i < Path.Len(); i++)
		if (Path[i] == '/' || Path[i] == '\\' || Path[i] == ':')
			End = i + 1;
	return Path.Left(End);
}

UBOOL EndsWithNoCase(const FString& Text, const FString& End)
{
	return Text.Len() >= End.Len() && appStricmp(*Text.Right(End.Len()), *End) == 0;
}
} // namespace

// Index counts the entries that have a file name, not the lines of the section: with the values
// "A.krv", empty and "B.krv", Index 1 gives the third entry. The index file is read again on each
// call, so positions can shift while a caller walks the list if an entry is installed in between.
// On 0 both outputs are empty.
UBOOL appGetCacheEntry(INT Index, FString& Key, FString& FileName)
{
	guard(appGetCacheEntry);
	Key.Empty();
	FileName.Empty();
	FConfigFile Index_;
	Index_.Read(*FString::Printf(TEXT("%s/cache.ini"), *CacheIndexFolder()));
	FConfigSection* Section = Index_.FindSection(TEXT("Cache"));
	if (!Section || Index < 0)
		return 0;
	INT Count = 0;
	for (FConfigSection::TIterator It(*Section); It; ++It)
	{
		if (!It.Value().Len())
			continue;
		if (Count++ == Index)
		{
			Key = It.Key();
			FileName = It.Value();
			return 1;
		}
	}
	return 0;
	unguard;
}

// Installs one cached package under a real file name. Nothing in the cache or on the search paths
// changes until the copy near the end: before it, the key must be in the index, the name must be a
// plain file name with a known extension, no file of that name may exist on the search paths, and
// the package must match its key.
UBOOL appMoveCacheEntry(const FString& Key, const FString& InNewName)
{
	guard(appMoveCacheEntry);
	const FString Folder = CacheIndexFolder();
	const FString IndexFile = FString::Printf(TEXT("%s/cache.ini"), *Folder);
	FConfigFile Index;
	Index.Read(*IndexFile);
	FConfigSection* Section = Index.FindSection(TEXT("Cache"));
	const FString* Recorded = Section ? Section->FindValue(*Key) : nullptr;
	if (!Recorded)
		return 0;
	const FString Name = LastPathPart(InNewName.Len() ? InNewName : *Recorded);
	const INT Dot = Name.InStr(TEXT("."), 1);
	if (Dot < 0)
	{
		GLog->Logf(TEXT("MoveCacheEntry: No extension: %s"), *appNetLogText(*Name));
		return 0;
	}
	// Only a plain file name is installed.
	if (!appIsBarePackageName(*Name) || Name.InStr(TEXT("..")) >= 0 || Dot == 0)
	{
		GLog->Logf(NAME_Warning, TEXT("MoveCacheEntry: refused file name %s"), *appNetLogText(*Name));
		return 0;
	}
	const FString Ext = FString(TEXT(".")) + Name.Mid(Dot + 1);
	const FString* Path = nullptr;
	for (INT i = 0; i < GPackageSearchPaths.Paths.Num() && !Path; i++)
		if (EndsWithNoCase(GPackageSearchPaths.Paths(i), Ext))
			Path = &GPackageSearchPaths.Paths(i);
	if (!Path)
		return 0;
	// A package of that name anywhere on the search paths stays the one
	// that loads: the cached file would shadow it or be shadowed.
	for (INT i = 0; i < GPackageSearchPaths.Paths.Num(); i++)
		if (GFileManager->FileSize(*(SearchPathFolder(GPackageSearchPaths.Paths(i)) + Name)) >= 0)
		{
			GLog->Logf(NAME_Warning, TEXT("MoveCacheEntry: %s is installed already"), *appNetLogText(*Name));
			return 0;
		}
	const FString Source = Folder + TEXT("/") + Key + GPackageSearchPaths.CacheExt;
	const FString Dest = SearchPathFolder(*Path) + Name;
	// The cached file must be the package its key names.
	FGuid Guid;
	INT Generation = 0;
	FPackageFileSummary Summary;
	// The tests stop at the first failure. Key is part of the Source path, so its form is checked
	// before the file is read, and the GUIDs are compared once both are filled in. A key without a
	// generation accepts any number of generations in the summary; one ending in "-3" needs
	// exactly three.
	if (!ParseCacheKey(Key, Guid, Generation) ||
	    appReadPackageFileSummary(*Source, Summary) != PACKAGESUMMARY_Package || !(Summary.Guid == Guid) ||
	    (Generation > 0 && Summary.Generations.Num() != Generation))
	{
		GLog->Logf(NAME_Warning, TEXT("MoveCacheEntry: %s is not the package of its key"), *appNetLogText(*Key));
		return 0;
	}
	GLog->Logf(TEXT("MoveCacheEntry: %s -> %s"), *Source, *appNetLogText(*Dest));
	// Copied to a temporary name beside the destination, then renamed: a
	// failed copy leaves nothing under the package's name.
	const FString Temp = Dest + TEXT(".tmp");
	// The move runs only after a successful copy, and a failure of either removes the temporary
	// file. The source is deleted after both, so a failed install can be tried again.
	if (GFileManager->Copy(*Temp, *Source, 1, 0) != COPY_OK || !GFileManager->Move(*Dest, *Temp, 0, 0))
	{
		GFileManager->Delete(*Temp);
		return 0;
	}
	GFileManager->Delete(*Source);
	appWriteCacheIndexEntry(*Folder, *Key, TEXT(""));
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Maps and skins.
-----------------------------------------------------------------------------*/

FString appGetURLMap(UEngine* Engine, UBOOL bOptions)
{
	guard(appGetURLMap);
	// The cast gives null for a missing engine and for one of another kind, so both get an empty
	// string.
	UGameEngine* Game = Cast<UGameEngine>(Engine);
	if (!Game)
		return FString();
	FString Result = Game->LastURL.Map;
	if (bOptions)
		Result += Game->LastURL.OptionString(1);
	return Result;
	unguard;
}

// Steps through the registry's textures whose names start with Prefix, ignoring case. Direction -1
// asks for the entry before Current, 0 for Current itself and other values for the one after it.
// With skins A, B and C, going forward from C wraps to A, going back from A gives empty texts, and
// a Current that is not in the list gives C, the last match.
void appGetNextSkin(const FString& Prefix, const FString& Current, INT Direction, FString& Name,
                    FString& Description)
{
	guard(appGetNextSkin);
	Name.Empty();
	Description.Empty();
	UClass* Texture = FindObject<UClass>(ANY_PACKAGE, TEXT("Texture"));
	if (!Texture)
		return;
	TArray<FRegistryObjectInfo> List;
	UObject::GetRegistryObjects(List, Texture, nullptr, 0);
	INT First = INDEX_NONE, Previous = INDEX_NONE, Answer = INDEX_NONE;
	UBOOL bFound = 0, bDone = 0;
	for (INT i = 0; i < List.Num() && !bDone; i++)
	{
		const FString& Entry = List(i).Name;
		if (Prefix.Len() && appStrnicmp(*Entry, *Prefix, Prefix.Len()) != 0)
			continue;
		if (bFound)
		{
			Answer = i;
			break;
		}
		if (First == INDEX_NONE)
			First = i;
		if (appStricmp(*Entry, *Current) == 0)
		{
			if (Direction == -1)
			{
				Answer = Previous;
				bDone = 1;
				continue;
			}
			if (Direction == 0)
			{
				Answer = i;
				bDone = 1;
				continue;
			}
			bFound = 1;
		}
		Previous = i;
	}
	if (!bDone && Answer == INDEX_NONE)
		Answer = bFound && First != INDEX_NONE ? First : Previous;
	if (Answer != INDEX_NONE)
	{
		Name = List(Answer).Name;
		Description = List(Answer).Description;
	}
	unguard;
}

FString appGetMapName(const FString& Prefix, const FString& MapName, INT Direction)
{
	guard(appGetMapName);
	if (FContentCache* Cache = appContentCache())
	{
		TArray<FString> Names, Acronyms;
		Cache->GetMapNames(Names, Acronyms);
		for (INT i = 0; i < Names.Num(); i++)
			if (appStricmp(*Names(i), *MapName) == 0)
				return Names(i);
	}
	// The prefix becomes part of a file pattern: it may not leave the
	// search path's folder.
	if (Prefix.InStr(TEXT("/")) >= 0 || Prefix.InStr(TEXT("\\")) >= 0 || Prefix.InStr(TEXT(":")) >= 0 ||
	    Prefix.InStr(TEXT("..")) >= 0)
		return FString();
	const FString Pattern = FString(TEXT("*.")) + FString(FURL::DefaultMapExt);
	TArray<FString> Maps;
	for (INT i = 0; i < GPackageSearchPaths.Paths.Num(); i++)
	{
		const FString& Path = GPackageSearchPaths.Paths(i);
		const INT At = Path.InStr(*Pattern);
		if (At < 0)
			continue;
		const TArray<FString> Found = GFileManager->FindFiles(*(Path.Left(At) + Prefix + Pattern), 1, 0);
		for (INT j = 0; j < Found.Num(); j++)
		{
			// A map found in two folders is listed once, under the spelling met first; a second
			// entry would make a step forward land on the same map again.
			UBOOL bHave = 0;
			for (INT k = 0; k < Maps.Num() && !bHave; k++)
				bHave = appStricmp(*Maps(k), *Found(j)) == 0;
			if (!bHave)
				Maps.AddItem(Found(j));
		}
	}
	for (INT i = 0; i < Maps.Num(); i++)
	{
		const INT Slash = Maps(i).InStr(TEXT("\\"), 1);
		if (Slash >= 0)
			Maps(i) = Maps(i).Mid(Slash + 1);
	}
	for (INT i = 0; i < Maps.Num(); i++)
		if (appStrcmp(*Maps(i), *MapName) == 0)
		{
			// A step of any size past an end lands on the far end.
			const SQWORD To = SQWORD(i) + Direction;
			// With five maps, one step forward from index 4 gives 5 and so index 0, while three
			// steps back from index 1 give -2 and so index 4. The sum is 64 bits wide, so an
			// extreme Direction cannot overflow it.
			return Maps(To < 0 ? Maps.Num() - 1 : To >= Maps.Num() ? 0 : INT(To));
		}
	return Maps.Num() ? Maps(0) : FString();
	unguard;
}

// An empty Acronym takes all the cache's maps. Names and acronyms are paired by index, and the
// bound on i leaves out a map without an acronym instead of reading past the end. Without a
// content cache the list is empty.
void appLoadMapList(const FString& Acronym, TArray<FString>& Maps)
{
	guard(appLoadMapList);
	Maps.Empty();
	FContentCache* Cache = appContentCache();
	if (!Cache)
		return;
	TArray<FString> Names, Acronyms;
	Cache->GetMapNames(Names, Acronyms);
	for (INT i = 0; i < Names.Num(); i++)
		if (!Acronym.Len() || (i < Acronyms.Num() && appStricmp(*Acronyms(i), *Acronym) == 0))
			Maps.AddItem(Names(i));
	unguard;
}

/*-----------------------------------------------------------------------------
    The natives.
-----------------------------------------------------------------------------*/

namespace
{
// A context that is not an actor, or an actor without a level, gives null, which appGetURLMap
// turns into an empty string.
UEngine* URLMapEngine(UObject* Context)
{
	AActor* Actor = Cast<AActor>(Context);
	return Actor && Actor->XLevel ? Actor->XLevel->Engine : nullptr;
}
} // namespace

// The macros read the arguments in the order script passes them, so their order must match the
// script declaration, and P_FINISH must follow the last one. The natives below keep the same
// pattern and leave the work to the functions above.
void appNativeGetNextInt(UObject* /*Context*/, FFrame& Stack, void* Result)
{
	P_GET_STR(MetaClass);
	P_GET_INT(Index);
	P_FINISH;
	*static_cast<FString*>(Result) = appGetNextInt(MetaClass, Index);
}

void appNativeGetAllInt(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(MetaClass);
	ZR_P_GET_REF(TArray<FString>, Names, TArray<FString>());
	P_FINISH;
	appGetAllInt(MetaClass, *Names);
}

void appNativeGetNextIntDesc(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(MetaClass);
	P_GET_INT(Index);
	ZR_P_GET_REF(FString, Name, FString());
	ZR_P_GET_REF(FString, Description, FString());
	P_FINISH;
	appGetNextIntDesc(MetaClass, Index, *Name, *Description);
}

void appNativeGetAllIntDesc(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(MetaClass);
	ZR_P_GET_REF(TArray<FString>, Names, TArray<FString>());
	ZR_P_GET_REF(TArray<FString>, Descriptions, TArray<FString>());
	P_FINISH;
	appGetAllIntDesc(MetaClass, *Names, *Descriptions);
}

void appNativeGetCacheEntry(UObject* /*Context*/, FFrame& Stack, void* Result)
{
	P_GET_INT(Index);
	ZR_P_GET_REF(FString, Key, FString());
	ZR_P_GET_REF(FString, FileName, FString());
	P_FINISH;
	*static_cast<UBOOL*>(Result) = appGetCacheEntry(Index, *Key, *FileName);
}

void appNativeMoveCacheEntry(UObject* /*Context*/, FFrame& Stack, void* Result)
{
	P_GET_STR(Key);
	P_GET_STR_OPTX(NewName, TEXT(""));
	P_FINISH;
	*static_cast<UBOOL*>(Result) = appMoveCacheEntry(Key, NewName);
}

void appNativeGetURLMap(UObject* Context, FFrame& Stack, void* Result)
{
	P_GET_UBOOL_OPTX(bOptions, 0);
	P_FINISH;
	*static_cast<FString*>(Result) = appGetURLMap(URLMapEngine(Context), bOptions);
}

void appNativeGetNextSkin(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Prefix);
	P_GET_STR(Current);
	P_GET_INT(Direction);
	ZR_P_GET_REF(FString, SkinName, FString());
	ZR_P_GET_REF(FString, SkinDesc, FString());
	P_FINISH;
	appGetNextSkin(Prefix, Current, Direction, *SkinName, *SkinDesc);
}

void appNativeGetMapName(UObject* /*Context*/, FFrame& Stack, void* Result)
{
	P_GET_STR(Prefix);
	P_GET_STR(MapName);
	P_GET_INT(Direction);
	P_FINISH;
	*static_cast<FString*>(Result) = appGetMapName(Prefix, MapName, Direction);
}

void appNativeLoadMapList(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Acronym);
	ZR_P_GET_REF(TArray<FString>, Maps, TArray<FString>());
	P_FINISH;
	appLoadMapList(Acronym, *Maps);
}
