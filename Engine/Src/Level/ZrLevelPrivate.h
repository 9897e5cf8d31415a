// The level code's links to the net drivers, viewports, projectors, the
// audio device and the actor's base and touch services (ZrLevelLinks.cpp).
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

// A new BSP model in Outer; with an owner brush, the model becomes its
// Brush and the brush's position, rotation and scales are reset.
UModel* appNewModel(UObject* Outer, FName Name, ABrush* Owner, UBOOL RootOutside);

// Deletes a driver the level owns (null does nothing).
void appLevelDeleteDriver(UNetDriver* Driver);
// Whether the driver has a server connection (a client, or a demo that
// plays back); false for none.
UBOOL appLevelDriverHasServerConnection(UNetDriver* Driver);
// Tells a driver an actor was destroyed, so that it closes its channels.
void appLevelDriverActorDestroyed(UNetDriver* Driver, AActor* Actor);
// The view show-flags word of a player controller's viewport (0 without).
DWORD appLevelViewShowFlags(APlayerController* Controller);
// Drops the level's reference to a projector record.
void appLevelReleaseProjector(FProjectorRenderInfo* Info);
// Whether a viewport of the engine's client uses the actor as its view
// actor; with bDetach, such a viewport lets go of it.
UBOOL appLevelViewportUses(UEngine* Engine, AActor* Actor, UBOOL bDetach);
// A player controller whose player is a network connection: asks the
// connection to close (the controller goes when its connection closes).
// False when the controller's player is not a connection.
UBOOL appLevelCloseRemotePlayer(APlayerController* Controller);
// Tells the engine's audio device (when there is one) that an actor is
// going, so that no sound keeps a pointer to it.
void appLevelAudioNoteDestroy(UEngine* Engine, AActor* Actor);
// Makes the data of every sound in memory resident (a freshly loaded map).
void appLevelLoadSounds();

// The base and touch services: SetBase(NewBase) with the floor (0, 0, 1)
// and notification, and EndTouch(Other, bNoNotifySelf) on Actor.
void appLevelSetBase(AActor* Actor, AActor* NewBase);
void appLevelEndTouch(AActor* Actor, AActor* Other, UBOOL bNoNotifySelf);
