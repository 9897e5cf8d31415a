// Convex volumes, zone visibility and the order of an actor's light
// influences.
#include "Engine.h"

#include <cmath>

INT FConvexVolume::SphereCheck(const FSphere& Sphere) const
{
	INT Result = CV_Inside;
	for (INT i = 0; i < NumPlanes && i < CV_MaxPlanes; i++)
	{
		const FPlane& P = BoundingPlanes[i];
		const FLOAT D = P.X * Sphere.X + P.Y * Sphere.Y + P.Z * Sphere.Z - P.W;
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
	INT Result = CV_Inside;
	for (INT i = 0; i < NumPlanes && i < CV_MaxPlanes; i++)
	{
		const FPlane& P = BoundingPlanes[i];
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

UBOOL FConvexVolume::AddPlane(const FPlane& Plane)
{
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
	const FVector Origin = (Box.Min + Box.Max) * 0.5f;
	const FVector Extent = Box.Max - Origin;
	return ZoneSeesShape(ViewVolumes, OcclusionVolumes,
	                     [&](const FConvexVolume& V) { return V.BoxCheck(Origin, Extent); });
}

UBOOL FZoneInfo::Visible(const FSphere& Sphere)
{
	return ZoneSeesShape(ViewVolumes, OcclusionVolumes, [&](const FConvexVolume& V) { return V.SphereCheck(Sphere); });
}

INT Compare(const FActorLightCache::FActorLightInfluence& A, const FActorLightCache::FActorLightInfluence& B)
{
	const FDynamicLight* LA = A.Light ? A.Light->LightRenderData : nullptr;
	const FDynamicLight* LB = B.Light ? B.Light->LightRenderData : nullptr;
	// A light without render data sorts last.
	const INT KA = LA ? LA->SortKey : -0x7fffffff - 1, KB = LB ? LB->SortKey : -0x7fffffff - 1;
	return KB > KA ? 1 : KB < KA ? -1 : 0;
}
