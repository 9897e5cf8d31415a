// The level code's links to subsystems that are not in this build yet (net
// drivers, the scene renderer, audio, the rigid-body world, viewports).
// Each answers what the level may safely assume until its subsystem lands;
// they live in ZrLevelLinks.cpp.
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
// Builds a loaded model's render data.
void appLevelBuildModelRenderData(UModel* Model);
// Drops the level's reference to a projector record.
void appLevelReleaseProjector(FProjectorRenderInfo* Info);
// Removes the level's rigid-body state and clears its references.
void appLevelTermKarma(ULevel* Level);
// Resets the corona renderer (it forgets every actor).
void appLevelResetCoronas();
// The corona renderer forgets destroyed actors.
void appLevelCoronasForgetDestroyed();
// Loads the data of every sound in memory.
void appLevelLoadSounds();
// Tells the engine's audio device an actor is gone.
void appLevelAudioNoteDestroy(UEngine* Engine, AActor* Actor);
// Whether a viewport of the engine's client uses the actor as its view
// actor; with bDetach, such a viewport lets go of it.
UBOOL appLevelViewportUses(UEngine* Engine, AActor* Actor, UBOOL bDetach);
// A player controller whose player is a network connection: asks the
// connection to close (the controller goes when its connection closes).
// False when the controller's player is not a connection.
UBOOL appLevelCloseRemotePlayer(APlayerController* Controller);

// The base and touch services: SetBase(NewBase) with the floor (0, 0, 1)
// and notification, and EndTouch(Other, bNoNotifySelf) on Actor.
void appLevelSetBase(AActor* Actor, AActor* NewBase);
void appLevelEndTouch(AActor* Actor, AActor* Other, UBOOL bNoNotifySelf);
// Whether the actor blocks paths (navigation; false until it lands).
UBOOL appActorBlocksPaths(AActor* Actor);
// Whether the actor's mesh is a skeletal mesh (false until meshes land).
UBOOL appActorMeshIsSkeletal(AActor* Actor);
