// Navigation markers of path building: the scout finding a floor under a
// spot, and the mover's door node. Nothing here runs in the game; the path
// builder calls AddMyMarker on every actor and ClearMarker when it
// undefines the paths.
#include "ZrPawnNavHelpers.h"
#include "ZrEngineNames.h"
#include "ZrMover.h"

namespace
{
// A floor the scout may stand on.
const FLOAT ScoutWalkableZ = 0.7f;
// How far each attempt looks down, and how many attempts find a floor.
const FLOAT ScoutProbeDown = 100.f;
const INT ScoutMaxAttempts = 10;
// Height above a marked actor's bottom where the scout stands when it found
// no floor of its own.
const FLOAT ScoutMarkerLift = 26.f;

// Puts the scout near X: on the floor below X's location, or, when there is
// none close enough, 26 above X's bottom without a room check.
void PlaceScoutNear(AScout* Scout, AActor* X)
{
	if (!Scout->findStart(X->Location) || appFabs(Scout->Location.Z - X->Location.Z) > Scout->CollisionHeight)
		Scout->XLevel->FarMoveActor(
		    Scout, FVector(X->Location.X, X->Location.Y, X->Location.Z + ScoutMarkerLift - X->CollisionHeight), 1, 1);
}
} // namespace

/*-----------------------------------------------------------------------------
    The scout.
-----------------------------------------------------------------------------*/

UBOOL AScout::findStart(FVector Start)
{
	guard(AScout::findStart);
	if (!XLevel || !appPawnFitMove(this, Start))
		return 0;
	FCheckResult Hit(1.f);
	const FVector Down(0, 0, -ScoutProbeDown);
	for (INT Attempt = 0; Attempt < ScoutMaxAttempts; Attempt++)
	{
		appPawnTestMove(this, Down, Hit);
		if (Hit.Time >= 1.f)
			continue;
		if (Hit.Normal.Z >= ScoutWalkableZ)
			return 1;
		// A slope too steep to stand on: slide down along it, and into the
		// crease when a second wall stops the slide.
		const FVector OldNormal = Hit.Normal;
		FVector Slide = (Down - Hit.Normal * (Down | Hit.Normal)) * (1.f - Hit.Time);
		if ((Slide | Down) < 0.f)
			continue;
		appPawnTestMove(this, Slide, Hit);
		if (Hit.Time >= 1.f)
			continue;
		if (Hit.Normal.Z >= ScoutWalkableZ)
			return 1;
		TwoWallAdjust(FVector(0, 0, -1), Slide, Hit.Normal, OldNormal, Hit.Time);
		appPawnTestMove(this, Slide, Hit);
		if (Hit.Time < 1.f && Hit.Normal.Z >= ScoutWalkableZ)
			return 1;
	}
	GLog->Logf(NAME_DevPath, TEXT("No valid start found"));
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    The mover's door node.
-----------------------------------------------------------------------------*/

INT AMover::AddMyMarker(AActor* S)
{
	guard(AMover::AddMyMarker);
	AScout* Scout = Cast<AScout>(S);
	if (!bWantsDoorMarker || !Scout || !XLevel || Scout->XLevel != XLevel)
		return 0;
	PlaceScoutNear(Scout, this);
	// A door node that cannot be placed is not counted and not linked.
	AAutoDoor* Door = Cast<AAutoDoor>(
	    XLevel->SpawnActor(AAutoDoor::StaticClass(), NAME_None, Scout->Location, FRotator(0, 0, 0)));
	if (!Door)
		return 0;
	MoverMarker = Door;
	Door->MyDoor = this;
	Door->DoorTag = Tag;
	return 1;
	unguard;
}

void AMover::ClearMarker()
{
	MoverMarker = nullptr;
}

UBOOL AMover::ShouldTrace(AActor* /*SourceActor*/, DWORD TraceFlags)
{
	return (TraceFlags & TRACE_HitMovers) != 0;
}
