// The lists menus and game rules ask for through the actor natives: the
// installed classes of one kind (the content cache first, then the
// localisation registry), the download cache's entries and the install of
// one of them, the maps and skins after or before a given one, the cached
// maps of a game type, and the map of the game's last URL.
#pragma once

#include "Core.h"

class UEngine;
class UObject;
struct FFrame;

// The class at Index among those of the meta class (a package-qualified
// class name such as "Engine.Mutator"), or the empty string.
FString appGetNextInt(const FString& MetaClass, INT Index);
// Every class of the meta class (Names is emptied first).
void appGetAllInt(const FString& MetaClass, TArray<FString>& Names);
// The class at Index and its description (both empty past the end).
void appGetNextIntDesc(const FString& MetaClass, INT Index, FString& Name, FString& Description);
// Appends every class of the meta class and its description (the cache's
// crosshairs append names only).
void appGetAllIntDesc(const FString& MetaClass, TArray<FString>& Names, TArray<FString>& Descriptions);

// The Index-th entry of the download cache's index that still names a file
// (its key and the package's own file name); false past the end.
UBOOL appGetCacheEntry(INT Index, FString& Key, FString& FileName);
// Installs the cached package of Key under NewName (empty: its recorded
// name) in the per-user folder of the search path for its extension, and
// clears the entry's file name in the index. Only a plain name with a
// search path's extension is installed, never over a package of that name
// on any search path, and only when the cached file is a package whose
// GUID and generation match the key; the file is copied to a temporary
// name and renamed.
UBOOL appMoveCacheEntry(const FString& Key, const FString& NewName);

// The map of the game engine's last URL, with its options (but the
// player's name, class, character and team) when bOptions is set; empty
// for an engine that is not the game engine.
FString appGetURLMap(UEngine* Engine, UBOOL bOptions);
// The skin (a declared texture with no meta class) after (Direction 1),
// before (-1) or at (0) Current among those whose names begin with Prefix;
// both strings empty when there is none.
void appGetNextSkin(const FString& Prefix, const FString& Current, INT Direction, FString& Name,
                    FString& Description);
// A cached map's own spelling of MapName; else the map file Direction
// steps from MapName among the files on the search paths that begin with
// Prefix (an overshoot lands on the far end), or the first of them. A
// prefix that holds a separator or ".." gives the empty string.
FString appGetMapName(const FString& Prefix, const FString& MapName, INT Direction);
// The cached maps whose acronym is Acronym (every cached map for an empty
// one), in the cache's order.
void appLoadMapList(const FString& Acronym, TArray<FString>& Maps);

// The script natives over these (bound by name, GetURLMap 547,
// GetNextSkin 545, GetMapName 539; LoadMapList is the game info's).
#define ZR_CONTENT_LIST_NATIVE(Name) void appNative##Name(UObject* Context, FFrame& Stack, void* Result);
ZR_CONTENT_LIST_NATIVE(GetNextInt)
ZR_CONTENT_LIST_NATIVE(GetAllInt)
ZR_CONTENT_LIST_NATIVE(GetNextIntDesc)
ZR_CONTENT_LIST_NATIVE(GetAllIntDesc)
ZR_CONTENT_LIST_NATIVE(GetCacheEntry)
ZR_CONTENT_LIST_NATIVE(MoveCacheEntry)
ZR_CONTENT_LIST_NATIVE(GetURLMap)
ZR_CONTENT_LIST_NATIVE(GetNextSkin)
ZR_CONTENT_LIST_NATIVE(GetMapName)
ZR_CONTENT_LIST_NATIVE(LoadMapList)
#undef ZR_CONTENT_LIST_NATIVE
