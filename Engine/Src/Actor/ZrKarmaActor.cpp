// The rigid-body layer of actors in a build without rigid bodies.
#include "ZrActorLinks.h"
#include "ZrStandInsRigidBody.h"

KGDataRecord* KGData = nullptr;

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

void KTermStaticMeshCollision(UStaticMesh* /*StaticMesh*/) {}

UBOOL KModelWorldBox(FKarmaModel* /*Model*/, FBox& /*OutBox*/)
{
	return 0;
}

void KTermGameKarma()
{
	guard(KTermGameKarma);
	if (KGData && KGData->bShutdown)
	{
		delete KGData;
		KGData = nullptr;
	}
	unguard;
}
