// Stand-ins for the animation and rigid-body steps that the actor tick and
// the physics call, under their own names (see ZrStandInsAnim.h and
// ZrStandInsRigidBody.h): the animation steps count their calls in
// GTickStandIns, the rigid-body step sets its stepped flag, and the
// rigid-body modes do nothing. The real code replaces these bodies; the
// callers stay as they are.
#include "ZrActor.h"
#include "ZrStandInsAnim.h"
#include "ZrStandInsRigidBody.h"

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
