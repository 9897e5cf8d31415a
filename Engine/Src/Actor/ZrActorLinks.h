// The actor code's links to the level, the collision structure and brush
// models. The links to subsystems not in this build yet are declared in the
// ZrStandIns*.h headers; their bodies sit in ZrActorLinks.cpp too.
#pragma once

#include "ZrActor.h"

// Whether the level lists the actor among its rigid-body contact
// generators (false without a level).
UBOOL appLevelGeneratesContactsFor(ULevel* Level, AActor* Actor);
// Takes the actor out of the level's contact generators.
void appLevelStopContactsFor(ULevel* Level, AActor* Actor);
// Takes the actor out of the level's collision hash; false when the level
// has no hash.
UBOOL appLevelRemoveFromCollision(ULevel* Level, AActor* Actor);
// Files the actor in the level's collision hash, when the level has one.
void appLevelAddToCollision(ULevel* Level, AActor* Actor);
// The engine's default cylinder primitive, reached through the level's
// engine; null without one.
UPrimitive* appDefaultCylinderPrimitive(ULevel* Level);
// The primitive of a brush model.
UPrimitive* appModelPrimitive(UModel* Model);
// Marks a brush actor's model and its polygons transactional.
void appMarkBrushTransactional(AActor* Actor);
// Rebuilds a brush model's bounds.
void appBuildModelBound(UModel* Model);
// Tells the live audio device that the actor goes (its sources and talker
// entries let go of it).
void appActorAudioNoteDestroy(AActor* Actor);
// A zone's ambient colour vector from its hue, saturation and brightness.
FVector appZoneAmbientVector(BYTE Hue, BYTE Saturation, BYTE Brightness);
