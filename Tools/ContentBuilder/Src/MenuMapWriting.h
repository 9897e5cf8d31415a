// What the GUI fixtures share: their pages' solid textures, styles and
// placed controls, a HUD that opens a saved page through the player's GUI
// controller on its first frame, and the map around it (the kit's room, a
// player class that spawns that HUD, a game that logs its players in).
#pragma once

#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ZrGameInterface.h"

#include <functional>
#include <vector>

// A Size x Size RGBA8 texture Name in Pkg of the one colour RGB, Alpha.
UTexture* appMenuSolid(UPackage* Pkg, const TCHAR* Name, const unsigned char* RGB, INT Size = 8, BYTE Alpha = 255);

// A style keyed Name: one stretched solid image of RGB ("<Name>Image") and
// back colour RGB for every state, its text in TextRGB in Font, Inset
// pixels in on every side.
UGUIStyles* appMenuSolidStyle(UPackage* Pkg, const TCHAR* Name, UGUIFont* Font, const unsigned char* RGB,
                              const unsigned char* TextRGB, INT Inset = 2);

// A control of Class in Pkg at the pixel rectangle R (a layout's FRect),
// visible and taking input, drawn in Style (and keyed by it).
template <class T, class FRectT>
T* appMenuControl(UPackage* Pkg, UClass* Class, const TCHAR* Name, const FRectT& R, UGUIStyles* Style)
{
	T* C = static_cast<T*>(UObject::StaticConstructObject(Class, Pkg, FName(Name), RF_Public));
	C->bPixelDims = 1;
	C->bAcceptsInput = 1;
	C->bVisible = 1;
	C->WinLeft = R.L;
	C->WinTop = R.T;
	C->WinWidth = R.W;
	C->WinHeight = R.H;
	C->Style = Style;
	if (Style)
		C->StyleKey = Style->KeyText;
	return C;
}

// The field Name of an object's class, written natively.
template <class T> T& appMenuField(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	check(P);
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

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
// places the map's actors in its level. The room shows its looks unshaded,
// or lit by a light at each of Lights when there are any.
struct FMenuMapParts
{
	const TCHAR* Map;
	const TCHAR* Prefix;
	std::function<UBOOL(UPackage* Pkg, FString& Error)> MakeHUD;
	std::function<UBOOL(ULevel* Level, FString& Error)> Furnish;
	std::vector<FVector> Lights = {};
};
UBOOL appWriteMenuMap(const FContentContext& Context, const FMenuMapParts& Parts);
