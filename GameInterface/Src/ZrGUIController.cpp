// The controller's interface sounds and its settings lookups: styles and
// menu fonts by key.
#include "ZrGUIPrivate.h"

#include <cmath>

// When set, this is called for each request before the lookup, including kinds that have no sound
// and requests made while muted.
void (*GGUISoundObserver)(UGUIController* Controller, BYTE SoundKind) = nullptr;

void UGUIController::PlayComponentSound(BYTE SoundKind)
{
	guard(UGUIController::PlayComponentSound);
	if (GGUISoundObserver)
		GGUISoundObserver(this, SoundKind);
	// The sound kind is the index. Kind 0 is silent, and kind 7 is the hover sound that
	// LookUnderCursor asks for.
	USound* const Kinds[] = {nullptr,    SoundKind1, SoundKind2, SoundKind3,
	                         SoundKind4, SoundKind5, SoundKind6, HoverSound};
	if (SoundKind < ARRAY_COUNT(Kinds) && Kinds[SoundKind])
		PlayInterfaceSound(Kinds[SoundKind]);
	unguard;
}

void UGUIController::PlayInterfaceSound(USound* Sound)
{
	guard(UGUIController::PlayInterfaceSound);
	if (!Sound || bMuteSounds)
		return;
	// Each link may be null, for instance with no level loaded; the chain then ends in a null
	// device and nothing is played.
	APlayerController* Player = OwnerViewport ? OwnerViewport->Actor : nullptr;
	ULevel* Level = Player ? Player->XLevel : nullptr;
	UEngine* Engine = Level ? Level->Engine : nullptr;
	UAudioSubsystem* Audio = Engine ? Engine->AudioDevice : nullptr;
	// Slot 3 with the no-override bit: a sound still playing is not cut off
	// by the next one.
	if (Audio)
		Audio->PlaySound(nullptr, 7, Sound, FVector(0, 0, 0), 1.f, 4096.f, 1.f, 0x10, 0.f);
	unguard;
}

// FontSize is written only when one of the two alternative keys matches. A match on the main key,
// or no match, leaves the caller's value in place.
UGUIStyles* UGUIController::FindStyle(const FString& Key, BYTE& FontSize)
{
	guard(UGUIController::FindStyle);
	if (!Key.Len() || !StyleList.Num())
		return nullptr;
	for (INT i = 0; i < StyleList.Num(); i++)
	{
		UGUIStyles* S = StyleList(i);
		if (!S)
			continue;
		// Keys are compared without regard to case, and the first style in the list that matches
		// by any of its three keys wins.
		if (appStricmp(*S->KeyText, *Key) == 0)
			return S;
		if (appStricmp(*S->AltKeyTexts[0], *Key) == 0)
		{
			FontSize = 0;
			return S;
		}
		if (appStricmp(*S->AltKeyTexts[1], *Key) == 0)
		{
			FontSize = 2;
			return S;
		}
	}
	GLog->Logf(TEXT("Unknown style requested %s"), *Key);
	return nullptr;
	unguard;
}

UGUIFont* UGUIController::FindMenuFont(const FString& Key)
{
	for (INT i = 0; i < FontList.Num(); i++)
		if (FontList(i) && appStricmp(*FontList(i)->KeyText, *Key) == 0)
			return FontList(i);
	return nullptr;
}

// This goes through the script event, not straight to FindStyle, so a script override takes part.
// FontSize travels both ways: copied in, then read back from the parameters.
UGUIStyles* UGUIController::CallGetStyle(const FString& Key, BYTE& FontSize)
{
	UGUIControllerEvents::GetStyle_Parms Parms{Key, FontSize, nullptr};
	appGUIEvent(this, RIRARADEDE_GetStyle, &Parms);
	FontSize = Parms.FontSize;
	return Parms.ReturnValue;
}

UGUIFont* UGUIController::CallGetMenuFont(const FString& Key)
{
	UGUIControllerEvents::GetMenuFont_Parms Parms{Key, nullptr};
	appGUIEvent(this, RIRARADEDE_GetMenuFont, &Parms);
	return Parms.ReturnValue;
}

void UGUIController::execGetStyle(FFrame& Stack, void* Result)
{
	P_GET_STR(StyleName);
	ZR_P_GET_REF(BYTE, FontSize, 0);
	P_FINISH;
	*static_cast<UGUIStyles**>(Result) = FindStyle(StyleName, *FontSize);
}

void UGUIController::execGetMenuFont(FFrame& Stack, void* Result)
{
	P_GET_STR(FontName);
	P_FINISH;
	*static_cast<UGUIFont**>(Result) = FindMenuFont(FontName);
}
