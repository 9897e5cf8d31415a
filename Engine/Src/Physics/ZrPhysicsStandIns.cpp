// Stand-ins for the animation and rigid-body steps that the actor tick and
// the physics call, under their own names, until those subsystems land:
// the animation steps count their calls in GTickStandIns, the rigid-body
// step sets its stepped flag, and the rigid-body modes do nothing (they
// join the inert rigid-body layer). The real code replaces these bodies;
// the callers stay as they are.
#include "ZrActor.h"
#include "ZrKarmaActor.h"
#include "ZrTempLineBatcher.h"

FTickStandInCalls GTickStandIns;

void AActor::UpdateAnimation(FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.UpdateAnimation++;
}

void APawn::UpdateMovementAnimation(FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.UpdateMovementAnimation++;
}

void AActor::physKarma(FLOAT /*DeltaTime*/) {}

void AActor::physKarmaRagDoll(FLOAT /*DeltaTime*/) {}

void KTickLevelKarma(ULevel* /*Level*/, FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.KarmaSteps++;
	if (KGData)
		KGData->bSteppedThisTick = 1;
}
