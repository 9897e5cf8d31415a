// What the GUI fixtures' maps share: a HUD that opens a saved page through
// the player's GUI controller on its first frame, and the map around it
// (the kit's room, a player class that spawns that HUD, a game that logs
// its players in).
#pragma once

#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"

#include <functional>

// Code run on every frame of the HUD's PostRender after the page is open
// (B the HUD's builder, F its PostRender, whose parameter is "Canvas");
// false with Error when it could not be written.
using FMenuHUDFrame = std::function<UBOOL(FScriptClassBuilder& B, UFunction* F, FScriptAssembler& A, FString& Error)>;

// A HUD class ClassName (derived from Super) in Pkg whose PostRender opens
// PagePath ("MenuGame.<page>") through the player's GUI controller once
// (when the player has one) and logs OpenedLine, then runs Frame on every
// frame (when given). Null with Error when it could not be made.
UClass* appMakeMenuHUD(UPackage* Pkg, const TCHAR* ClassName, UClass* Super, const TCHAR* PagePath,
                       const TCHAR* OpenedLine, const FMenuHUDFrame& Frame, FString& Error);

// A menu fixture's map "Maps/<Map>.krv": the kit's room (zoned) played
// with <Prefix>Game (after TestGame), whose players are <Prefix>Player,
// which spawn the HUD <Prefix>HUD. MakeHUD makes that HUD (and whatever
// else the map's package holds) in the map's package; Furnish, when given,
// places the map's actors in its level.
struct FMenuMapParts
{
	const TCHAR* Map;
	const TCHAR* Prefix;
	std::function<UBOOL(UPackage* Pkg, FString& Error)> MakeHUD;
	std::function<UBOOL(ULevel* Level, FString& Error)> Furnish;
};
UBOOL appWriteMenuMap(const FContentContext& Context, const FMenuMapParts& Parts);
