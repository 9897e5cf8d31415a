// Navigation markers of path building: the scout finding a floor under a
// spot, and the markers of pickups, movers, AI scripts, warp zones, vehicle
// factories and ladder volumes. Nothing here runs in the game; the path
// builder calls AddMyMarker on every actor and ClearMarker when it
// undefines the paths. A marker that cannot be spawned links nothing and
// counts nothing.
#include "ZrPathBuilder.h"
#include "ZrPawnNavHelpers.h"
#include "ZrEngineNames.h"
#include "ZrMover.h"
#include "ZrModel.h"
#include "ZrFPoly.h"

#include <cmath>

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
// How far a ladder volume's checks look along its climbing direction, and
// how far FindTop climbs per step.
const FLOAT LadderProbe = 10000.f;
const FLOAT LadderClimbStep = 500.f;
// FindTop's bounds: steps, and the world cube's half-size.
const INT LadderMaxSteps = 1100;
const FLOAT WorldHalfSize = 262144.f;

// The scout of the marked actor's level, or null (then no marker).
inline AScout* MarkerScout(AActor* Marked, AActor* S)
{
	AScout* Scout = Cast<AScout>(S);
	return Scout && !Scout->bDeleteMe && Marked->XLevel && Scout->XLevel == Marked->XLevel ? Scout : nullptr;
}

// Spawns a marker of the named class at the scout's location.
template <class T> T* SpawnMarker(AActor* Marked, const TCHAR* ClassName, const FVector& Where)
{
	UClass* Class = appFindPathClass(ClassName);
	if (!Class || !Class->IsChildOf(T::StaticClass()))
		return nullptr;
	return static_cast<T*>(Marked->XLevel->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0)));
}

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
	AAutoDoor* Door = SpawnMarker<AAutoDoor>(this, TEXT("AutoDoor"), Scout->Location);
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

/*-----------------------------------------------------------------------------
    Navigation points, pickups, AI scripts, warp zones, vehicle factories.
-----------------------------------------------------------------------------*/

INT ANavigationPoint::AddMyMarker(AActor* /*S*/)
{
	return 1;
}

INT APathNode::AddMyMarker(AActor* /*S*/)
{
	if (Level)
		Level->bHasPathNodes = 1;
	return 1;
}

INT APickup::AddMyMarker(AActor* S)
{
	guard(APickup::AddMyMarker);
	AScout* Scout = MarkerScout(this, S);
	if (!Scout)
		return 0;
	PlaceScoutNear(Scout, this);
	AInventorySpot* Spot = SpawnMarker<AInventorySpot>(this, TEXT("InventorySpot"), Scout->Location);
	if (!Spot)
		return 0;
	MyMarker = Spot;
	Spot->MarkedItem = this;
	return 1;
	unguard;
}

void APickup::ClearMarker()
{
	MyMarker = nullptr;
}

INT AAIScript::AddMyMarker(AActor* S)
{
	guard(AAIScript::AddMyMarker);
	AScout* Scout = MarkerScout(this, S);
	if (!bNeedsMarker || !Scout)
		return 0;
	PlaceScoutNear(Scout, this);
	AAIMarker* Marker = SpawnMarker<AAIMarker>(this, TEXT("AIMarker"), Scout->Location);
	if (!Marker)
		return 0;
	MyMarker = Marker;
	Marker->MarkedScript = this;
	return 1;
	unguard;
}

void AAIScript::ClearMarker()
{
	MyMarker = nullptr;
}

INT AWarpZoneInfo::AddMyMarker(AActor* S)
{
	guard(AWarpZoneInfo::AddMyMarker);
	AScout* Scout = MarkerScout(this, S);
	if (!Scout)
		return 0;
	auto InThisZone = [&]() { return Scout->findStart(Location) && Scout->Region.Zone == this; };
	if (!InThisZone())
	{
		Scout->SetCollisionSize(26.f, Scout->CollisionHeight);
		if (!InThisZone())
			XLevel->FarMoveActor(Scout, Location, 1, 1);
		Scout->SetCollisionSize(48.f, Scout->CollisionHeight);
	}
	AWarpZoneMarker* Marker = SpawnMarker<AWarpZoneMarker>(this, TEXT("WarpZoneMarker"), Scout->Location);
	if (!Marker)
		return 0;
	Marker->MarkedWarpZone = this;
	return 1;
	unguard;
}

INT ASVehicleFactory::AddMyMarker(AActor* S)
{
	guard(ASVehicleFactory::AddMyMarker);
	AScout* Scout = MarkerScout(this, S);
	if (!Scout)
		return 0;
	const UBOOL bOldBlockActors = bBlockActors;
	SetCollision(bCollideActors, 0);
	PlaceScoutNear(Scout, this);
	GLog->Logf(TEXT("Add marker for %s at %f %f %f vs. %f %f %f"), GetName(), Location.X, Location.Y, Location.Z,
	           Scout->Location.X, Scout->Location.Y, Scout->Location.Z);
	ANavigationPoint* Marker = SpawnMarker<ANavigationPoint>(this, TEXT("NavigationPoint"), Scout->Location);
	if (Marker)
		Marker->ExtraCost = 2000;
	SetCollision(bCollideActors, bOldBlockActors);
	return Marker ? 1 : 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Ladder volumes.
-----------------------------------------------------------------------------*/

FVector ALadderVolume::FindCenter()
{
	guard(ALadderVolume::FindCenter);
	FVector Sum(0, 0, 0);
	INT Count = 0;
	if (Brush && Brush->Polys)
		for (INT i = 0; i < Brush->Polys->Element.Num(); i++)
		{
			const FPoly& P = Brush->Polys->Element(i);
			if (P.NumVertices <= 0)
				continue;
			FVector Mean(0, 0, 0);
			const INT N = P.NumVertices < FPoly::MAX_VERTICES ? P.NumVertices : FPoly::MAX_VERTICES;
			for (INT v = 0; v < N; v++)
				Mean += P.Vertices[v];
			Sum += Mean / FLOAT(N);
			Count++;
		}
	return Count ? Sum / FLOAT(Count) : Sum;
	unguard;
}

FVector ALadderVolume::FindTop(FVector Start, UBOOL* bFound)
{
	guard(ALadderVolume::FindTop);
	if (bFound)
		*bFound = 0;
	// Climb while the volume holds the point: a bounded number of steps,
	// never out of the world.
	const FVector Step = ClimbDirection * LadderClimbStep;
	for (INT i = 0; i < LadderMaxSteps && Encompasses(Start); i++)
	{
		Start += Step;
		if (appFabs(Start.X) > WorldHalfSize || appFabs(Start.Y) > WorldHalfSize || appFabs(Start.Z) > WorldHalfSize)
			return Start;
	}
	if (!Brush)
		return Start;
	FCheckResult Hit(1.f);
	if (Brush->LineCheck(Hit, this, Start - ClimbDirection * LadderProbe, Start, FVector(0, 0, 0), 0, 0) == 0)
	{
		if (bFound)
			*bFound = 1;
		return Hit.Location;
	}
	return Start;
	unguard;
}

INT ALadderVolume::AddMyMarker(AActor* S)
{
	guard(ALadderVolume::AddMyMarker);
	AScout* Scout = MarkerScout(this, S);
	if (!bAutoLadderMarkers || !Brush || !Scout)
		return 0;
	// A climbing direction that is no direction places nothing.
	const FLOAT Length = ClimbDirection.Size();
	if (!std::isfinite(Length) || !appPhysicsFinite(ClimbDirection) || Length < 0.5f)
		return 0;
	const FVector Center = LocalToWorld().TransformFVector(FindCenter());
	FCheckResult Hit(1.f);
	XLevel->SingleLineCheck(Hit, this, Center - ClimbDirection * LadderProbe, Center, TRACE_ReachWorld,
	                        FVector(0, 0, 0));
	if (Hit.Time == 1.f)
		return 0;
	UBOOL bTop = 0;
	const FVector Top = FindTop(Center + ClimbDirection * LadderClimbStep, &bTop);
	if (!bTop)
		return 0;
	UClass* LadderClass = appFindPathClass(TEXT("AutoLadder"));
	const AAutoLadder* D =
	    LadderClass && LadderClass->IsChildOf(AAutoLadder::StaticClass())
	        ? static_cast<const AAutoLadder*>(LadderClass->GetDefaultObject())
	        : nullptr;
	if (!D)
		return 0;
	AAutoLadder* Foot = SpawnMarker<AAutoLadder>(this, TEXT("AutoLadder"), Hit.Location + ClimbDirection * D->CollisionHeight);
	AAutoLadder* High = SpawnMarker<AAutoLadder>(this, TEXT("AutoLadder"), Top - ClimbDirection * 5.f);
	return (Foot ? 1 : 0) + (High ? 1 : 0);
	unguard;
}
