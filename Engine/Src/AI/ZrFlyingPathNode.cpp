// Flying path nodes in path building: the node's cylinder grows to fill
// the open air or water around it, and the node links to its neighbours by
// geometry alone: to another flying node where the cylinders overlap (the
// half-chord of the two circles as the width), to an ordinary node inside
// or below its cylinder both ways.
#include "ZrPathBuilder.h"
#include "ZrPawnNavHelpers.h"

#include <cmath>

namespace
{
// The largest cylinder a flying node starts from (the world's half-size).
const FLOAT FlyingStart = 262144.f;
// The smallest size a search step refines.
const FLOAT FlyingStep = 2.f;
// Overlaps below this give two flying nodes no spec.
const FLOAT FlyingMinOverlap = 29.f;
// The sizes tried for an ordinary node below a flying node's cylinder:
// (radius, height).
const FLOAT BelowSizes[][2] = {{260.f, 120.f}, {120.f, 120.f}, {72.f, 100.f}, {48.f, 80.f}, {26.f, 44.f}};

// Scales Value by the hit time when the line from Start to End hits.
void ScaleByHit(AActor* Node, FLOAT& Value, const FVector& Start, const FVector& End)
{
	FCheckResult Hit(1.f);
	Node->XLevel->SingleLineCheck(Hit, Node, End, Start, TRACE_ReachWorld, FVector(0, 0, 0));
	if (Hit.Actor)
		Value *= Hit.Time;
}

inline UBOOL Encroaches(AActor* Node, const FVector& Extent)
{
	FCheckResult Hit(1.f);
	return Node->XLevel->EncroachingWorldGeometry(Hit, Node->Location, Extent, 0, Node->Level);
}

// Whether a check from Start to End hits nothing or only Goal.
inline UBOOL OpenTo(AActor* Source, AActor* Goal, const FVector& End, const FVector& Start, const FVector& Extent)
{
	FCheckResult Hit(1.f);
	Source->XLevel->SingleLineCheck(Hit, Source, End, Start, TRACE_ReachWorldAny, Extent);
	return !Hit.Actor || Hit.Actor == Goal;
}

inline UBOOL InWater(const AActor* A)
{
	return A->PhysicsVolume && A->PhysicsVolume->bWaterVolume;
}
} // namespace

void AFlyingPathNode::InitForPathFinding()
{
	guard(AFlyingPathNode::InitForPathFinding);
	if (!XLevel)
		return;
	FLOAT H = FlyingStart;
	SetCollisionSize(H, H);
	ScaleByHit(this, H, Location, Location - FVector(0, 0, H));
	ScaleByHit(this, H, Location, Location + FVector(0, 0, H));
	const FLOAT Hv = H;
	FLOAT R = Hv;
	const FVector Axes[] = {FVector(-1, 0, 0), FVector(1, 0, 0), FVector(0, -1, 0), FVector(0, 1, 0)};
	for (const FVector& Axis : Axes)
		ScaleByHit(this, R, Location, Location + Axis * R);

	// The largest cube that fits, by halving steps.
	FVector E(R, R, R);
	FVector S(R / 2.f, R / 2.f, R / 2.f);
	while (S.X > FlyingStep)
	{
		if (!Encroaches(this, E))
		{
			if (E.X < R)
				E += S;
			else
				S.X = 0.f;
		}
		else
			E -= S;
		S *= 0.5f;
	}
	const FLOAT r = E.X - S.X - FlyingStep;
	if (!(r >= FlyingStep))
	{
		SetCollisionSize(FlyingStep, FlyingStep);
		return;
	}
	FLOAT Height = r;
	if (!Encroaches(this, FVector(r, r, r + 4.f)))
	{
		FLOAT Z = Hv;
		FLOAT T = Hv / 2.f;
		while (T > FlyingStep)
		{
			if (!Encroaches(this, FVector(r, r, Z)))
			{
				if (Z < Hv)
					Z += T;
				else
					T = 0.f;
			}
			else
				Z -= T;
			T *= 0.5f;
		}
		Height = Z;
	}
	// Then as wide as fits, from four to six times the cube.
	FVector W(4.f * r, 4.f * r, Height);
	FVector WS(W.X / 2.f, W.X / 2.f, 0.f);
	while (WS.X > FlyingStep)
	{
		if (!Encroaches(this, W))
		{
			if (W.X < 6.f * r)
				W += WS;
			else
				WS.X = 0.f;
		}
		else
			W -= WS;
		WS *= 0.5f;
	}
	SetCollisionSize(W.X, Height);
	unguard;
}

void AFlyingPathNode::addReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	guard(AFlyingPathNode::addReachSpecs);
	bPathsChanged = bPathsChanged || !bOnlyChanged;
	if (!XLevel)
		return;
	UReachSpec* S = NewSpec();
	if (Region.ZoneNumber == 0)
		appMapCheck(MAPCHECK_Error, this, TEXT("Navigation point imbedded in level geometry"));
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		ANavigationPoint* C = XLevel->Actors(i) ? Cast<ANavigationPoint>(XLevel->Actors(i)) : nullptr;
		if (!C || C->bDeleteMe)
			continue;
		const UBOOL bFlying = C->IsA(AFlyingPathNode::StaticClass());
		if ((C->bNoIntermediatePaths && !bFlying) || C->bNoAutoPathsIn || C->bPathsOutOnly || C == this ||
		    (!bPathsChanged && !C->bPathsChanged))
			continue;
		INT P = 0;
		if (AddDesignerPath(C, S, Scout, P) || bNoAutomaticPaths || P == 1)
			continue;

		const FLOAT D = (C->Location - Location).Size2D();
		FLOAT R = -1.f, H = -1.f;
		if (D < C->CollisionRadius + CollisionRadius && OpenTo(this, C, C->Location, Location, FVector(0, 0, 0)))
		{
			if (!bFlying && D < CollisionRadius)
			{
				if (appFabs(C->Location.Z - Location.Z) < CollisionHeight)
				{
					R = 0.75f * CollisionRadius;
					H = 0.75f * CollisionHeight;
				}
				else if (C->Location.Z < Location.Z)
				{
					const FVector P0(C->Location.X, C->Location.Y, Location.Z - CollisionHeight + 2.f);
					for (const auto& Size : BelowSizes)
						if (OpenTo(C, C, P0, C->Location, FVector(Size[0], Size[0], 1.f)))
						{
							R = Size[0];
							H = Size[1];
							break;
						}
				}
			}
			else if (bFlying)
			{
				H = CollisionHeight + C->CollisionHeight - appFabs(C->Location.Z - Location.Z);
				// Nodes on one vertical axis have no chord to measure.
				if (H >= FlyingMinOverlap && D > 0.f)
				{
					const FLOAT r1 = CollisionRadius, r2 = C->CollisionRadius;
					const FLOAT x = D / 2.f - (r2 * r2 - r1 * r1) / (2.f * D);
					const FLOAT Square = r1 * r1 - x * x;
					if (Square > 0.f && std::isfinite(Square))
					{
						R = appSqrt(Square);
						GLog->Logf(TEXT("Radius from %s to %s is %f"), GetName(), C->GetName(), R);
					}
				}
			}
		}
		if (!(R > 0.f))
			continue;
		const UBOOL bWaterHere = InWater(this), bWaterThere = InWater(C);
		S->Init();
		S->Start = this;
		S->End = C;
		S->Distance = appTrunc((C->Location - Location).Size());
		S->CollisionRadius = appTrunc(R);
		S->CollisionHeight = appTrunc(H);
		S->ReachFlags = bWaterHere && bWaterThere ? REACH_Swim
		                : bWaterHere != bWaterThere ? (REACH_Fly | REACH_Swim)
		                                            : REACH_Fly;
		PathList.AddItem(S);
		if (!bFlying && !C->bNoAutomaticPaths)
		{
			UReachSpec* Back = NewSpec();
			Back->Start = C;
			Back->End = this;
			Back->Distance = S->Distance;
			Back->CollisionRadius = S->CollisionRadius;
			Back->CollisionHeight = S->CollisionHeight;
			Back->ReachFlags = S->ReachFlags;
			C->PathList.AddItem(Back);
		}
		GLog->Logf(TEXT("***********added new spec from %s to %s size %f %f"), GetName(), C->GetName(), R, H);
		S = NewSpec();
	}
	unguard;
}
