// Convex volumes: line checks by clipping against the faces.
#include "ZrConvexVolume.h"

#include "ZrActor.h"
#include "ZrBspMath.h"

IMPLEMENT_CLASS(UConvexVolume)

using ZrBsp::SafeUnit;

/*-----------------------------------------------------------------------------
    Loading and saving.
-----------------------------------------------------------------------------*/

void UConvexVolume::Serialize(FArchive& Ar)
{
	guard(UConvexVolume::Serialize);
	Super::Serialize(Ar);
	SerializeShape(Ar);
	unguard;
}

void UConvexVolume::SerializeShape(FArchive& Ar)
{
	guard(UConvexVolume::SerializeShape);
	// The array loaders bound every count by the bytes left and leave an
	// array empty (with the archive's error set) when its data is damaged.
	Ar << Faces << Edges << VolumeBox;
	unguard;
}

/*-----------------------------------------------------------------------------
    Clipping.
-----------------------------------------------------------------------------*/

INT UConvexVolume::ClipWithPlane(const FPlane& Plane, FClippedLine& Line)
{
	const FLOAT DS = Plane.PlaneDot(Line.Start);
	const FLOAT DE = Plane.PlaneDot(Line.End);
	const FLOAT P =
	    appFabs(Plane.X * Line.Extent.X) + appFabs(Plane.Y * Line.Extent.Y) + appFabs(Plane.Z * Line.Extent.Z);
	if (DS - DE > 0.00001f)
	{
		// Entering the plane's back.
		const FLOAT T = (P - DS) / (DE - DS);
		if (T > Line.T0)
		{
			Line.T0 = T;
			Line.HitNormal = Plane;
			Line.bHit = 1;
		}
	}
	else if (DS - DE < -0.00001f)
	{
		// Leaving it.
		const FLOAT T = (P - DS) / (DE - DS);
		if (T < Line.T1)
			Line.T1 = T;
	}
	else if (DS > P && DE > P)
	{
		// Parallel and wholly in front.
		return 0;
	}
	return Line.T1 > Line.T0 && Line.T1 > 0.f;
}

/*-----------------------------------------------------------------------------
    Checks.
-----------------------------------------------------------------------------*/

INT UConvexVolume::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector /*Extent*/,
                             DWORD /*ExtraNodeFlags*/, DWORD /*TraceFlags*/)
{
	guard(UConvexVolume::LineCheck);
	// The faces are in the owner's space: without an owner nothing can be
	// hit. Non-finite input hits nothing either.
	if (!Owner || !ZrBsp::IsFinite(Start) || !ZrBsp::IsFinite(End))
		return 1;

	FClippedLine Line;
	Line.Start = Start;
	Line.End = End;
	Line.Extent = FVector(0, 0, 0);
	Line.HitNormal = FVector(0, 0, 0);
	Line.T0 = -1.f;
	Line.T1 = 1.f;
	Line.bHit = 0;

	// A segment that misses the local box misses the volume.
	const FMatrix WorldToLocal = Owner->WorldToLocal();
	const FVector LocalStart = WorldToLocal.TransformFVector(Start);
	const FVector LocalEnd = WorldToLocal.TransformFVector(End);
	const FVector Dir = LocalEnd - LocalStart;
	// A zero component is never divided by: the box test reads the
	// reciprocal only where the direction moves towards the box.
	const FVector OneOverDir(Dir.X != 0.f ? 1.f / Dir.X : 0.f, Dir.Y != 0.f ? 1.f / Dir.Y : 0.f,
	                         Dir.Z != 0.f ? 1.f / Dir.Z : 0.f);
	if (!FLineBoxIntersection(VolumeBox, LocalStart, LocalEnd, Dir, OneOverDir))
		return 1;

	const FMatrix LocalToWorld = Owner->LocalToWorld();
	const ZrBsp::FWorldXform Xform(&LocalToWorld);
	for (const FConvexVolumeFace& Face : Faces)
		if (!ClipWithPlane(Xform.Plane(Face.Plane), Line))
			return 1;

	// The line meets the volume where it last enters a face. An entry
	// before the start (the clipping counts from -1) means the line starts
	// inside: it crosses no entering face, so there is no hit.
	if (!Line.bHit || Line.T0 < 0.f)
		return 1;

	Result.Actor = Owner;
	Result.Primitive = this;
	// Pulled back a tenth of the segment, at least 0.1 and at most 1 unit.
	const FLOAT Length = (End - Start).Size();
	const FLOAT PullBack = ZrBsp::Clamp(0.1f, 0.1f / Length, 1.f / Length);
	Result.Time = ZrBsp::Clamp(Line.T0 - PullBack, 0.f, 1.f);
	Result.Location = Start + (End - Start) * Result.Time;
	Result.Normal = SafeUnit(Line.HitNormal);
	return 0;
	unguard;
}

FBox UConvexVolume::GetRenderBoundingBox(const AActor* /*Owner*/)
{
	return VolumeBox;
}

FBox UConvexVolume::GetCollisionBoundingBox(const AActor* Owner) const
{
	guard(UConvexVolume::GetCollisionBoundingBox);
	if (!Owner)
		return VolumeBox;
	return VolumeBox.TransformBy(Owner->LocalToWorld());
	unguard;
}
