// Convex volumes, zone visibility and the order of an actor's light
// influences.
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <xmmintrin.h>

// Tests spheres and boxes against volumes bounded by planes, and decides from those tests whether
// a zone sees a shape. Normals point outward, so a positive distance to a plane lies outside it.
// An answer is a set of bits: inside alone, outside alone, or both when the shape straddles a
// plane. The zone tests at the end ask view volumes for the inside bit, then look for an occluder
// whose answer lacks the outside bit.
INT FConvexVolume::SphereCheck(const FSphere& Sphere) const
{
	INT Result = CV_Inside;
	for (INT i = 0; i < NumPlanes && i < CV_MaxPlanes; i++)
	{
		const FPlane& P = BoundingPlanes[i];
		const FLOAT D = P.X * Sphere.X + P.Y * Sphere.Y + P.Z * Sphere.Z - P.W;
		// With radius 10, a distance of -20 leaves the result alone, -5 adds the outside bit, and
		// 15 returns outside alone, dropping the inside bit.
		if (D > -Sphere.W)
		{
			Result |= CV_Outside;
			if (D > Sphere.W)
				return CV_Outside;
		}
	}
	return Result;
}

INT FConvexVolume::BoxCheck(const FVector& Origin, const FVector& Extent) const
{
	if (GIsAltivec)
		return BoxCheck_altivec(Origin, Extent);
	INT Result = CV_Inside;
	for (INT i = 0; i < NumPlanes && i < CV_MaxPlanes; i++)
	{
		const FPlane& P = BoundingPlanes[i];
		// The box's reach along the normal: extent (1, 2, 3) against normal (0, 0, 1) gives 3. It
		// plays the part of the sphere's radius.
		const FLOAT PushOut = FLOAT(std::fabs(DOUBLE(Extent.X) * P.X) + std::fabs(DOUBLE(Extent.Y) * P.Y) +
		                            std::fabs(DOUBLE(Extent.Z) * P.Z));
		const FLOAT D = P.X * Origin.X + P.Y * Origin.Y + P.Z * Origin.Z - P.W;
		if (D > -PushOut)
			Result |= CV_Outside;
		if (D > PushOut)
			return CV_Outside;
	}
	return Result;
}


INT FConvexVolume::BoxCheck_altivec(const FVector& Origin, const FVector& Extent) const
{
	const INT Num = std::clamp(NumPlanes, 0, INT(CV_MaxPlanes));
	// The remainder goes first so that the rest divides by four. Six planes give 0 and 1 singly,
	// then 2 to 5 as one group.
	const INT Single = Num % 4;
	INT Result = CV_Inside;
	// The planes before the groups of four, one by one (single precision).
	for (INT i = 0; i < Single; i++)
	{
		const FPlane& P = BoundingPlanes[i];
		const FLOAT PushOut = std::fabs(Extent.X * P.X) + std::fabs(Extent.Y * P.Y) + std::fabs(Extent.Z * P.Z);
		const FLOAT D = P.X * Origin.X + P.Y * Origin.Y + P.Z * Origin.Z - P.W;
		if (D > -PushOut)
			Result |= CV_Outside;
		if (D > PushOut)
			return CV_Outside;
	}
	const __m128 SignMask = _mm_set1_ps(-0.f);
	const __m128 Ox = _mm_set1_ps(Origin.X), Oy = _mm_set1_ps(Origin.Y), Oz = _mm_set1_ps(Origin.Z);
	const __m128 Ex = _mm_set1_ps(std::fabs(Extent.X)), Ey = _mm_set1_ps(std::fabs(Extent.Y)),
	             Ez = _mm_set1_ps(std::fabs(Extent.Z));
	for (INT i = Single; i < Num; i += 4)
	{
		// The four planes transposed: their X, Y, Z and W in four lanes.
		__m128 X = _mm_loadu_ps(&BoundingPlanes[i].X);
		__m128 Y = _mm_loadu_ps(&BoundingPlanes[i + 1].X);
		__m128 Z = _mm_loadu_ps(&BoundingPlanes[i + 2].X);
		__m128 W = _mm_loadu_ps(&BoundingPlanes[i + 3].X);
		_MM_TRANSPOSE4_PS(X, Y, Z, W);
		// Multiplies and adds apart (no fused form): the same rounding on
		// every processor.
		const __m128 D = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(X, Ox), _mm_mul_ps(Y, Oy)), _mm_mul_ps(Z, Oz)), W);
		const __m128 PushOut = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_andnot_ps(SignMask, X), Ex),
		                                             _mm_mul_ps(_mm_andnot_ps(SignMask, Y), Ey)),
		                                  _mm_mul_ps(_mm_andnot_ps(SignMask, Z), Ez));
		// Flipping the sign bits negates PushOut. One lane over the limit is enough, as one plane
		// is in the scalar loop.
		if (_mm_movemask_ps(_mm_cmpgt_ps(D, _mm_xor_ps(PushOut, SignMask))))
			Result |= CV_Outside;
		if (_mm_movemask_ps(_mm_cmpgt_ps(D, PushOut)))
			return CV_Outside;
	}
	return Result;
}

FPoly FConvexVolume::ClipPolygon(FPoly Polygon) const
{
	for (INT i = 0; i < NumPlanes && i < CV_MaxPlanes && Polygon.NumVertices; i++)
	{
		const FPlane& P = BoundingPlanes[i];
		// The negated normal makes Split keep the inner side. Normal times W is a point on the
		// plane for unit normals: (0, 0, 1) with W 5 gives (0, 0, 5).
		if (!Polygon.Split(-FVector(P), FVector(P) * P.W, 1))
			Polygon.NumVertices = 0;
	}
	return Polygon;
}

UBOOL FConvexVolume::AddPlane(const FPlane& Plane)
{
	// A full volume is left unchanged and the caller gets 0.
	if (NumPlanes < 0 || NumPlanes >= CV_MaxPlanes)
		return 0;
	BoundingPlanes[NumPlanes++] = Plane;
	return 1;
}

namespace
{
// The zone test for any shape: Check gives a volume's answer for it.
template <typename CheckT>
UBOOL ZoneSeesShape(const TArray<FConvexVolume*>& Views, const TArray<FConvexVolume*>& Occluders, CheckT&& Check)
{
	for (INT i = 0; i < Views.Num(); i++)
	{
		// The first view volume that the shape touches settles the answer. Occluders do not depend
		// on the view, so trying later views could not change it. Without such a view the result
		// is 0.
		if (!Views(i) || !(Check(*Views(i)) & CV_Inside))
			continue;
		for (INT j = 0; j < Occluders.Num(); j++)
			if (Occluders(j) && !(Check(*Occluders(j)) & CV_Outside))
				return 0;
		return 1;
	}
	return 0;
}
} // namespace

UBOOL FZoneInfo::Visible(const FBox& Box)
{
	// Centre and half size: 0 to 10 on an axis becomes 5 and 5.
	const FVector Origin = (Box.Min + Box.Max) * 0.5f;
	const FVector Extent = Box.Max - Origin;
	return ZoneSeesShape(ViewVolumes, OcclusionVolumes,
	                     [&](const FConvexVolume& V) { return V.BoxCheck(Origin, Extent); });
}

UBOOL FZoneInfo::Visible(const FSphere& Sphere)
{
	return ZoneSeesShape(ViewVolumes, OcclusionVolumes, [&](const FConvexVolume& V) { return V.SphereCheck(Sphere); });
}
