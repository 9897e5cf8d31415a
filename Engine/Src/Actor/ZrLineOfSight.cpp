// A controller's line of sight to an actor, from its view target's eyes:
// the direct trace, the head trace and the side test around the target's
// cylinder. Seeing the enemy records where and when.
#include "ZrRouteSearchPrivate.h"

namespace
{
// Whether a world trace from Start to End reaches Other (nothing hit, or
// Other first).
UBOOL Reaches(AController* C, const FVector& Start, const FVector& End, AActor* Other)
{
	FCheckResult Hit(1.f);
	C->XLevel->SingleLineCheck(Hit, C, End, Start, ROUTE_TRACE_World);
	return !Hit.Actor || Hit.Actor == Other;
}

// Whether distance fog hides Other from the view target (Extra beyond the
// fog's end).
UBOOL Fogged(AActor* ViewTarget, AActor* Other, FLOAT Extra)
{
	AZoneInfo* Zone = ViewTarget->Region.Zone;
	if (!Zone || !Zone->bHasDistanceFog)
		return 0;
	const FLOAT Limit = Zone->DistanceFogEnd + Extra + Other->CollisionRadius;
	return (ViewTarget->Location - Other->Location).SizeSquared() > Limit * Limit;
}
} // namespace

UBOOL AController::LineOfSightTo(AActor* Other, INT bAlternate)
{
	guard(AController::LineOfSightTo);
	if (!Other || !XLevel)
		return 0;
	AActor* ViewTarget = GetViewTarget();
	if (!ViewTarget)
		return 0;
	FVector ViewPoint = ViewTarget->Location;
	if (ViewTarget == Pawn)
		ViewPoint.Z += Pawn->BaseEyeHeight;

	FLOAT DistSq = (ViewTarget->Location - Other->Location).SizeSquared();
	if (Other == Enemy)
	{
		if (Fogged(ViewTarget, Other, 1000.f))
			return 0;
		UBOOL bSeen = Reaches(this, ViewPoint, Other->Location, Other);
		if (!bSeen)
			bSeen = Reaches(this, ViewPoint, Other->Location + FVector(0, 0, Enemy->BaseEyeHeight), Other);
		if (bSeen)
		{
			EnemySeenTime = Level ? Level->TimeSeconds : 0.f;
			AActor* Seer = GetViewTarget();
			EnemySeenFromLocation = Seer ? Seer->Location : Location;
			EnemySeenLocation = Enemy->Location;
			bEnemySightingValid = 1;
			return 1;
		}
		if (!(DistSq > 0.f) || Other->CollisionRadius * Other->CollisionRadius / DistSq < 0.0001f)
			return 0;
	}
	else
	{
		if (Fogged(ViewTarget, Other, 500.f))
			return 0;
		if (Reaches(this, ViewPoint, Other->Location, Other))
			return 1;
		if (DistSq > 64000000.f)
			return 0;
		if (DistSq > 4000000.f && !(bIsPlayer && Other->GetAPawn()))
			return 0;
		if (!(bAlternate && bAlternateSightTest) &&
		    Reaches(this, ViewPoint, Other->Location + FVector(0, 0, 0.8f * Other->CollisionHeight), Other))
			return 1;
		if (bAlternate && !bAlternateSightTest)
			return 0;
		if (!(DistSq > 0.f) || Other->CollisionRadius * Other->CollisionRadius / DistSq < 0.00015f)
			return 0;
	}

	// The side test: the four corners of the target's box around its
	// cylinder, less the ones farthest from and nearest to the world
	// origin.
	const FLOAT R = Other->CollisionRadius;
	const FVector L = Other->Location;
	const FVector Points[4] = {FVector(L.X - R, L.Y + R, L.Z), FVector(L.X + R, L.Y + R, L.Z),
	                           FVector(L.X - R, L.Y - R, L.Z), FVector(L.X + R, L.Y - R, L.Z)};
	INT Largest = 0;
	INT Smallest = 0;
	FLOAT MaxSq = Points[0].SizeSquared();
	FLOAT MinSq = MaxSq;
	for (INT i = 1; i < 4; i++)
	{
		const FLOAT Sq = Points[i].SizeSquared();
		if (Sq > MaxSq)
		{
			MaxSq = Sq;
			Largest = i;
		}
		else if (Sq < MinSq)
		{
			MinSq = Sq;
			Smallest = i;
		}
	}
	for (INT i = 0; i < 3; i++)
		if (i != Largest && i != Smallest && Reaches(this, ViewPoint, Points[i], Other))
			return 1;
	return 0;
	unguard;
}

void AController::execLineOfSightTo(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Other);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = LineOfSightTo(Other, 0);
}
