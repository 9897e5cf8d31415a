// Test steps: the pawn is pushed through the world with test moves in large
// steps, coping with low obstacles the way its physics mode would, and each
// step says whether it made progress, fell or ran into its goal.
#include "ZrPawnNavHelpers.h"

namespace
{
// The step height of the test steps and the reach of the floor test.
const FLOAT TestStepHeight = 35.f;
const FLOAT TestFloorReach = 37.f;
const FLOAT TestWalkableZ = 0.7f;

inline UBOOL BumpedGoal(const FCheckResult& Hit, AActor* GoalActor)
{
	return GoalActor && Hit.Actor == GoalActor;
}

// The end of a flying or swimming step whose first move left Hit: when
// blocked, up by the step height (whatever the gravity) and on by the rest;
// then progress against the threshold.
INT FinishFloatingStep(APawn* P, const FVector& Start, const FVector& Delta, FCheckResult& Hit, AActor* GoalActor,
                       FLOAT Threshold)
{
	if (Hit.Time < 1.f)
	{
		const FVector Rest = Delta * (1.f - Hit.Time);
		appPawnTestMove(P, FVector(0, 0, TestStepHeight), Hit);
		appPawnTestMove(P, Rest, Hit);
		if (BumpedGoal(Hit, GoalActor))
			return P->HitGoal(GoalActor);
	}
	return (P->Location - Start).SizeSquared() >= Threshold * Threshold ? STEP_Moved : STEP_Stopped;
}
} // namespace

INT APawn::HitGoal(AActor* GoalActor)
{
	return (GoalActor && GoalActor->IsA(ANavigationPoint::StaticClass())) ? STEP_Stopped : STEP_ReachedGoal;
}

INT APawn::walkMove(FVector Delta, FCheckResult& Hit, AActor* GoalActor, FLOAT Threshold)
{
	guard(APawn::walkMove);
	const FVector Start = Location;
	Delta.Z = 0.f;
	// Floors are walkable against gravity: under upward gravity the floor
	// is above, its normal pointing down.
	const FVector Down = appPhysicsGravDir(this);

	appPawnTestMove(this, Delta, Hit);
	if (BumpedGoal(Hit, GoalActor))
		return HitGoal(GoalActor);
	const FVector AfterMove = Location;
	if (Hit.Time < 1.f)
	{
		const FVector Rest = Delta * (1.f - Hit.Time);
		appPawnTestMove(this, -Down * TestStepHeight, Hit);
		appPawnTestMove(this, Rest, Hit);
		if (BumpedGoal(Hit, GoalActor))
			return HitGoal(GoalActor);
		appPawnTestMove(this, Down * TestStepHeight, Hit);
		if (Hit.Time < 1.f && (Hit.Normal | -Down) < TestWalkableZ)
		{
			appPawnSnapBack(this, AfterMove);
			return STEP_Stopped;
		}
	}

	// The floor test.
	const FVector Before = Location;
	appPawnTestMove(this, Down * TestFloorReach, Hit);
	if (Hit.Time == 1.f || (Hit.Normal | -Down) < TestWalkableZ)
	{
		appPawnSnapBack(this, Before);
		return STEP_Fell;
	}
	if (BumpedGoal(Hit, GoalActor))
		return HitGoal(GoalActor);

	return (Location - Start).SizeSquared() >= Threshold * Threshold ? STEP_Moved : STEP_Stopped;
	unguard;
}

INT APawn::flyMove(FVector Delta, AActor* GoalActor, FLOAT Threshold)
{
	guard(APawn::flyMove);
	const FVector Start = Location;
	FCheckResult Hit(1.f);
	appPawnTestMove(this, Delta, Hit);
	if (BumpedGoal(Hit, GoalActor))
		return HitGoal(GoalActor);
	return FinishFloatingStep(this, Start, Delta, Hit, GoalActor, Threshold);
	unguard;
}

INT APawn::swimMove(FVector Delta, AActor* GoalActor, FLOAT Threshold)
{
	guard(APawn::swimMove);
	const FVector Start = Location;
	FCheckResult Hit(1.f);
	appPawnTestMove(this, Delta, Hit);
	if (BumpedGoal(Hit, GoalActor))
		return HitGoal(GoalActor);
	if (!appPhysicsInWater(this))
	{
		// Left the water: end on the water line.
		const FVector WaterLine = findWaterLine(Start, Location);
		if (WaterLine != Location)
			appPawnTestMove(this, WaterLine - Location, Hit);
		return STEP_Stopped;
	}
	return FinishFloatingStep(this, Start, Delta, Hit, GoalActor, Threshold);
	unguard;
}
