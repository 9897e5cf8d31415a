// The actor code's links to the level, the collision structure, meshes,
// brush models and the renderer. Each link does what its owner's class
// offers; until a class is in this build its link is a safe default.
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
// The primitives of meshes, static meshes and brush models.
UPrimitive* appMeshPrimitive(UMesh* Mesh);
UPrimitive* appStaticMeshPrimitive(UStaticMesh* StaticMesh);
UPrimitive* appModelPrimitive(UModel* Model);
// Marks a brush actor's model and its polygons transactional.
void appMarkBrushTransactional(AActor* Actor);
// Rebuilds a brush model's bounds.
void appBuildModelBound(UModel* Model);
// The index of a bone in the reference skeleton of the actor's mesh
// instance, -1 when it has none of that name; bSkeletal tells whether the
// mesh is a skeletal mesh (other meshes answer -1 for every name).
INT appActorMeshBoneIndex(AActor* Actor, FName BoneName, UBOOL& bSkeletal);
// Marks the actor's cached render records stale.
void appClearActorRenderData(AActor* Actor);
// A zone's ambient colour vector from its hue, saturation and brightness.
FVector appZoneAmbientVector(BYTE Hue, BYTE Saturation, BYTE Brightness);
