// Stand-ins the rigid bodies (Engine/Src/RigidBody/, on ODE) replace: the
// rigid-body layer as the actor code, the level and the engine see it. The
// operations keep only their bookkeeping duties and otherwise do nothing.
// Besides these functions, AActor::physKarma and AActor::physKarmaRagDoll
// (Physics/ZrPhysicsStandIns.cpp) do nothing.
#pragma once

#include "Core.h"

class AActor;
class ULevel;
class UStaticMesh;
struct FBox;
class FOutputDevice;
struct FKarmaModel;

// Whether the actor is a rigid-body constraint (a script class of that
// name: constraints are not native in this build).
UBOOL appIsKarmaConstraint(const AActor* Actor);
// Creates the actor's rigid-body state: nothing to create here.
void KInitActorKarma(AActor* Actor);
// Ends the actor's rigid-body state: takes the actor out of its level's
// contact generators, so that destroying it never trips over them.
void KTermActorKarma(AActor* Actor);
// Ends the actor's dynamics: nothing to end here.
void KTermActorDynamics(AActor* Actor);
// Ends a rigid-body constraint's state: nothing to end here.
void KTermConstraintKarma(AActor* Constraint);
// Removes the actor's collision pairs: there are none.
void KGoodbyeActorAffectedPairs(AActor* Actor);
// Whether the actor's body is awake: never.
UBOOL KIsAwake(AActor* Actor);
// Steps the level's rigid-body world by DeltaSeconds: sets the stepped
// flag of the global data and counts the step in GTickStandIns.
void KTickLevelKarma(ULevel* Level, FLOAT DeltaSeconds);
// Rigid-body console commands: none, so every command is someone else's.
UBOOL KExecCommand(const TCHAR* Cmd, FOutputDevice* Ar);
// Releases the rigid-body collision geometry cached on a static mesh:
// none is ever made here.
void KTermStaticMeshCollision(UStaticMesh* StaticMesh);
// The world box of a rigid-body model, in engine units: there are no
// models here, so never (0).
UBOOL KModelWorldBox(FKarmaModel* Model, FBox& OutBox);
// Removes the level's rigid-body state and clears its references.
void appLevelTermKarma(ULevel* Level);

// The rigid-body layer's global data: only its shutdown flag and the
// level step's flag.
struct KGDataRecord
{
	UBOOL bShutdown = 0;
	// Set by the level's rigid-body step, cleared after the actor pass.
	UBOOL bSteppedThisTick = 0;
};
extern KGDataRecord* KGData;
// Frees KGData once its shutdown flag is set (no collision geometry exists
// here).
void KTermGameKarma();
