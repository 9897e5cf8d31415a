// Stand-ins for the animation steps that the actor tick and the physics
// call, under their own names (see ZrStandInsAnim.h): they count their
// calls in GTickStandIns. The real code replaces these bodies; the callers
// stay as they are.
#include "ZrActor.h"
#include "ZrStandInsAnim.h"

FTickStandInCalls GTickStandIns;

void APawn::UpdateMovementAnimation(FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.UpdateMovementAnimation++;
}
