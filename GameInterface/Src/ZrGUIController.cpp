// What components call on the controller: pointer movement, interface
// sounds and the designer's selection.
#include "ZrGameInterface.h"

#include <cmath>

void (*GGUISoundObserver)(UGUIController* Controller, BYTE SoundKind) = nullptr;

UViewport* UGUIController::GetViewport()
{
	return Cast<UViewport>(OwnerViewport);
}

UBOOL UGUIController::HasMouseMoved(FLOAT Distance)
{
	const FLOAT D = std::fabs(Distance);
	return std::fabs(MouseX - LastMouseX) > D || std::fabs(MouseY - LastMouseY) > D;
}

void UGUIController::PlayComponentSound(BYTE SoundKind)
{
	guard(UGUIController::PlayComponentSound);
	if (GGUISoundObserver)
		GGUISoundObserver(this, SoundKind);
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
