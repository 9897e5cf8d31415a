// A static mesh as a collision primitive: the owner's cylinder, the simple
// hull or the exact triangles of the kDOP tree, and the collision bounds.
#include "ZrStaticMesh.h"

#include "ZrActor.h"
#include "ZrEngineStats.h"
#include "ZrModel.h"
#include "ZrKarma.h"
#include "ZrStats.h"

namespace
{
UBOOL IsZeroExtent(const FVector& Extent)
{
	return Extent.X == 0.f && Extent.Y == 0.f && Extent.Z == 0.f;
}

FLOAT ClampTo(FLOAT X, FLOAT Lo, FLOAT Hi)
{
	return X < Lo ? Lo : X < Hi ? X : Hi;
}

// Adds the cycles spent to the static-mesh collision statistic on every
// way out.
struct FCollisionCycles
{
	DWORD Start;
	FCollisionCycles() : Start(appCycles()) {}
	// The unsigned difference stays right even if the cycle counter wraps once between the two
	// readings.
	~FCollisionCycles() { GStats.AddDword(GEngineStats.STATS_Collision_StaticMesh, appCycles() - Start); }
};
} // namespace

// Pulls a hit back by a tenth of the trace, held between 0.1 and 4 units, so the reported spot
// stays short of the surface. For a length of 100 the step is 0.04 (4 units), so time 0.5 becomes
// 0.46; for a length of 10 it is 0.1 (1 unit). The negated test also catches a NaN length.
FLOAT appStaticMeshPullBack(FLOAT Time, FLOAT Length)
{
	if (!(Length > 0.f))
		return ClampTo(Time, 0.f, 1.f);
	return ClampTo(Time - ClampTo(0.1f, 0.1f / Length, 4.f / Length), 0.f, 1.f);
}

// Expects Result.Time to hold the check's raw hit time, measured from the same Start and End. The
// time is pulled back first and the location derived from it, so the two agree.
void UStaticMesh::ReportLineHit(FCheckResult& Result, AActor* Owner, const FkDOPLineCollisionCheck& Check,
                                const FVector& Start, const FVector& End)
{
	Result.Normal = Check.GetHitNormal();
	Result.Actor = Owner;
	Result.Primitive = this;
	const FVector D = End - Start;
	Result.Time = appStaticMeshPullBack(Result.Time, D.Size());
	Result.Location = Start + D * Result.Time;
}

// Returns 0 on a hit and 1 when nothing was hit; note that End comes before Start. Tries the
// cylinder, then the simple hull, then the triangles.
INT UStaticMesh::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                           DWORD ExtraNodeFlags, DWORD TraceFlags)
{
	guard(UStaticMesh::LineCheck);
	FCollisionCycles Cycles;
	// Shadow-caster traces skip both the cylinder and the hull, so they go to the triangles
	// themselves.
	const UBOOL bExact = (TraceFlags & TRACE_ShadowCasters) != 0;
	if (Owner && Owner->bUseCylinderCollision && !bExact)
		return UPrimitive::LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	const UBOOL bZeroExtent = IsZeroExtent(Extent);
	// Point traces and box traces have a switch each for using the hull.
	if (CollisionHull && !bExact && (bZeroExtent ? UseSimpleLineCollision : UseSimpleBoxCollision))
		return CollisionHull->LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	if (!kDOPTree.Nodes.Num())
		return 1;
	Result.Time = 1.f;
	const FkDOPCollisionMesh Mesh = CollisionMesh();
	if (bZeroExtent)
	{
		FkDOPLineCollisionCheck Check(Result, Owner, Mesh, Start, End);
		if (!kDOPTree.LineCheck(Check))
			return 1;
		ReportLineHit(Result, Owner, Check, Start, End);
		return 0;
	}
	UBOOL bStartedInside = 0;
	{
		FkDOPBoxCollisionCheck Check(Result, Owner, Mesh, Start, End, Extent);
		if (kDOPTree.BoxCheck(Check))
		{
			ReportLineHit(Result, Owner, Check, Start, End);
			return 0;
		}
		// Copied out because Check ends with this block, while the retry depends on it.
		bStartedInside = Check.bStartedInside;
	}
	if (!bStartedInside)
		return 1;
	// The box touched a triangle where it started: try again from a little
	// way back along the trace.
	const FVector D = End - Start;
	// A trace of almost no length has no direction; U is then zero and the retry starts from the
	// same place.
	const FVector U = D.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : D.SafeNormal();
	const FVector PulledStart = Start - U * 5.f;
	// The first check shares Result, so the time is set back to the full trace before the second
	// one.
	Result.Time = 1.f;
	FkDOPBoxCollisionCheck Retry(Result, Owner, Mesh, PulledStart, End, Extent);
	// If the retry hits nothing, the contact at the start is not reported and the trace counts as
	// free.
	if (!kDOPTree.BoxCheck(Retry))
	{
		Result.Time = 1.f;
		return 1;
	}
	// The time is a fraction of the longer, pulled-back trace: a trace of 100 is retried over 105,
	// and PulledStart must be passed for the location to fit.
	ReportLineHit(Result, Owner, Retry, PulledStart, End);
	return 0;
	unguard;
}

INT UStaticMesh::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent, DWORD ExtraNodeFlags)
{
	guard(UStaticMesh::PointCheck);
	FCollisionCycles Cycles;
	if (Owner && Owner->bUseCylinderCollision)
		return UPrimitive::PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags);
	if (CollisionHull && UseSimpleBoxCollision)
		return CollisionHull->PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags);
	if (!kDOPTree.Nodes.Num())
		return 1;
	FkDOPPointCollisionCheck Check(Result, Owner, CollisionMesh(), Location, Extent);
	if (!kDOPTree.PointCheck(Check))
		return 1;
	Result.Normal = Check.GetHitNormal().SafeNormal();
	// Moves the checked point out along the hit normal by the penetration depth. This is done in
	// the mesh's local space, before the result goes to world space.
	const FVector LocalHit = Check.GetLocalLocation() + Check.LocalHitNormal * Check.BestPenetration;
	Result.Location = Check.LocalToWorld.TransformFVector(LocalHit);
	Result.Actor = Owner;
	Result.Primitive = this;
	return 0;
	unguard;
}

FBox UStaticMesh::GetCollisionBoundingBox(const AActor* Owner) const
{
	guard(UStaticMesh::GetCollisionBoundingBox);
	if (!Owner)
		return BoundingBox;
	FBox Box;
	if (Owner->bUseCylinderCollision)
		Box = UPrimitive::GetCollisionBoundingBox(Owner);
	else
	{
		// An invalid box is passed on untransformed so that it stays marked invalid.
		Box = BoundingBox.IsValid ? BoundingBox.TransformBy(Owner->LocalToWorld()) : BoundingBox;
		if (CollisionHull)
		{
			const FBox Hull = CollisionHull->GetCollisionBoundingBox(Owner);
			if (Box.IsValid && Hull.IsValid)
				Box += Hull;
			else
				Box = Hull;
		}
	}
	// Only owners that block Karma have their physics body added to the box; its corners are
	// converted to engine units before they are merged.
	FKarmaModel* Model = Owner->bBlockKarma ? Owner->getKModel() : nullptr;
	if (Model)
	{
		float Min[3], Max[3];
		McdModelGetAABB(Model, Min, Max);
		FVector BodyMin, BodyMax;
		KME2UPosition(&BodyMin, Min);
		KME2UPosition(&BodyMax, Max);
		const FBox BodyBox(BodyMin, BodyMax);
		if (Box.IsValid)
			Box += BodyBox;
		else
			Box = BodyBox;
	}
	return Box;
	unguard;
}

INT UStaticMesh::UseCylinderCollision(const AActor* Owner)
{
	return Owner && Owner->bUseCylinderCollision ? 1 : 0;
}
