// The rigid-body layer as the actor code sees it. This build has no rigid
// bodies for actors: the operations keep only their bookkeeping duties and
// otherwise do nothing.
#pragma once

#include "Core.h"

class AActor;
class ULevel;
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
// Steps the level's rigid-body world by DeltaSeconds (stand-in until the
// rigid-body world lands: sets the stepped flag of the global data and
// counts the step).
void KTickLevelKarma(ULevel* Level, FLOAT DeltaSeconds);
// Rigid-body console commands: none, so every command is someone else's.
UBOOL KExecCommand(const TCHAR* Cmd, FOutputDevice* Ar);
