// Stand-ins for the physics, animation and rigid-body steps that the actor
// tick calls, under their own names, until those subsystems land: each
// counts its calls in GTickStandIns (setPhysics also sets the mode, the
// rigid-body step sets its stepped flag). The real code replaces these
// bodies; the callers stay as they are.
#include "ZrActor.h"
#include "ZrKarmaActor.h"
#include "ZrTempLineBatcher.h"

FTickStandInCalls GTickStandIns;

void AActor::performPhysics(FLOAT DeltaSeconds)
{
	GTickStandIns.PerformPhysics++;
	GTickStandIns.LastPhysicsDelta = DeltaSeconds;
}

void AActor::setPhysics(BYTE NewPhysics, AActor* /*NewFloor*/, FVector /*NewFloorV*/)
{
	GTickStandIns.SetPhysics++;
	Physics = NewPhysics;
}

void AActor::moveSmooth(FVector /*Delta*/)
{
	GTickStandIns.MoveSmooth++;
}

void AActor::UpdateAnimation(FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.UpdateAnimation++;
}

void APawn::UpdateMovementAnimation(FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.UpdateMovementAnimation++;
}

void KTickLevelKarma(ULevel* /*Level*/, FLOAT /*DeltaSeconds*/)
{
	GTickStandIns.KarmaSteps++;
	if (KGData)
		KGData->bSteppedThisTick = 1;
}
