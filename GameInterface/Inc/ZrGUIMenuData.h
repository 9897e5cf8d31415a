// The menus' data: the content lists (maps of the content cache, weapons
// of the registry, music files, demos, profiles), the mods beside the
// program's folders, a recorded demo's header and the community map list
// file, in native form; the controller's and UGUI's natives read their
// parameters and call these.
//
// Every name that comes from script and becomes part of a path (a profile
// prefix, a mod folder, a logo's package, a demo's file name) must be a
// bare name: no separator, no ":", not "." or ".."; anything else finds
// nothing.
#pragma once

#include "ZrGUI.h"

class UGUIList;

/*-----------------------------------------------------------------------------
    The community map list.
-----------------------------------------------------------------------------*/

#define ZR_FEBRELMMAP_MEMBERS(M)                                                                                       \
	M(INT, INT, MapNumber, 1, 0, "")                                                                                   \
	M(STR, FString, MapHeader, 1, 0, "")                                                                               \
	M(STR, FString, MapBody, 1, 0, "")                                                                                 \
	M(STR, FString, MapURL, 1, 0, "")

struct FeBrelmMap
{
	ZR_DECLARE_MEMBERS(ZR_FEBRELMMAP_MEMBERS)
	FeBrelmMap() : MapNumber(0) {}
};
ZR_STRUCT_TABLE(FeBrelmMap, ZR_FEBRELMMAP_MEMBERS)
ZR_DECLARE_RELOCATABLE(FeBrelmMap)

// The list file, in the per-user System folder.
#define GUI_BRELM_FILE TEXT("..\\System\\brelmmaps.dat")

// The entries of the list file, in order; a missing file is an empty list,
// an entry cut short ends the list (the entries before it stay).
void appGUIReadBrelmList(TArray<FeBrelmMap>& Maps);
// Replaces the list file with the entries (a whole-file save); false when
// it cannot be written, which nothing reports.
UBOOL appGUISaveBrelmList(const TArray<FeBrelmMap>& Maps);

/*-----------------------------------------------------------------------------
    A recorded demo's header.
-----------------------------------------------------------------------------*/

// The header fields in the menus' terms.
struct FGUIDemoInfo
{
	FString MapName;
	FString GameType;
	INT ScoreLimit = 0;
	INT TimeLimit = 0;
	INT ClientSide = 0;
	FString RecordedBy;
	FString Timestamp;
	FString ReqPackages;
};

// Reads the header of "..\Demos\<DemoName>". True: every field but
// ReqPackages overwritten, and the packages the header names that are not
// installed appended to ReqPackages (", " between them). False: only
// MapName changes, to the reason ("No demo name specified for
// GetDemoHeader() !", "Could not load <path>", "Demo <name> is not a valid
// Demo").
UBOOL appGUIGetDemoHeader(const FString& DemoName, FGUIDemoInfo& Info);

/*-----------------------------------------------------------------------------
    Content lists.
-----------------------------------------------------------------------------*/

// The maps of the content cache whose acronym is Prefix (any case; all
// maps for an empty Prefix) into the list, in cache order, each with its
// description text object when bDecoText.
void appGUIGetMapList(const FString& Prefix, UGUIList* TargetList, UBOOL bDecoText);
// The registry's weapon classes that load and are not excluded from the
// menu, with their descriptions, index-aligned.
void appGUIGetWeaponList(TArray<UClass*>& WeaponClass, TArray<FString>& WeaponDesc);
// The music folder's files ending in ".ogg" (any case).
void appGUIGetOGGList(TArray<FString>& OGGFiles);
// The demo folder's files matching "*.demox".
void appGUIGetDEMList(TArray<FString>& DemoFiles);
// The names (without ".qvx") of the profiles beginning with Prefix along
// every "*.qvx" search path.
void appGUIGetProfileList(const FString& Prefix, TArray<FString>& ProfileList);

/*-----------------------------------------------------------------------------
    Mods.
-----------------------------------------------------------------------------*/

// Appends each folder in ".." whose "korvomod.ini" has a [MOD] ModTitle.
void appGUIGetModList(TArray<FString>& ModDirs, TArray<FString>& ModTitles);
// The value of a key of the mod's [MOD] section, or empty.
FString appGUIGetModValue(const FString& ModDir, const FString& ModKey);
// The mod's logo material from its own Textures folder, or none.
UMaterial* appGUIGetModLogo(const FString& ModDir);
