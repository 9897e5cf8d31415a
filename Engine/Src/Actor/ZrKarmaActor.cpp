// The rigid-body layer of actors in a build without rigid bodies.
#include "ZrKarmaActor.h"
#include "ZrActorLinks.h"

void KInitActorKarma(AActor* /*Actor*/) {}

void KTermActorKarma(AActor* Actor)
{
	if (Actor)
		appLevelStopContactsFor(Actor->XLevel, Actor);
}

void KTermActorDynamics(AActor* /*Actor*/) {}

void KTermConstraintKarma(AActor* /*Constraint*/) {}

void KGoodbyeActorAffectedPairs(AActor* /*Actor*/) {}

UBOOL KIsAwake(AActor* /*Actor*/)
{
	return 0;
}

UBOOL KExecCommand(const TCHAR* /*Cmd*/, FOutputDevice* /*Ar*/)
{
	return 0;
}
