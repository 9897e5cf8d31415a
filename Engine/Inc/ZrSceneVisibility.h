// What the scene renderer asks of a region: convex volumes bounded by
// planes (the view frustum, the view through a portal, the occlusion behind
// an anti-portal), and each zone's visibility for one frame: the volumes it
// is seen through and the volumes of the occluders in front of it.
#pragma once

#include "Core.h"
#include "ZrFPoly.h"

// The answer of the sphere and box checks: bit 1 some part inside, bit 2
// some part outside.
enum : INT
{
	CV_Inside = 1,
	CV_Outside = 2,
	CV_MaxPlanes = 32,
};

// A convex region: a point P is inside when Plane.PlaneDot(P) <= 0 for every
// plane in use (normals point out). A volume without planes holds
// everything.

struct FConvexVolume
{
	FPlane BoundingPlanes[CV_MaxPlanes];
	INT NumPlanes = 0;

	// 1 wholly inside, 3 crossing, 2 wholly outside one plane (a shape near
	// an edge may be reported as crossing).
	INT SphereCheck(const FSphere& Sphere) const;
	// The box centred at Origin with half-sizes Extent along the axes.
	INT BoxCheck(const FVector& Origin, const FVector& Extent) const;
	// The same answer four planes at a time on the vector unit (the planes
	// before the groups one by one); BoxCheck uses it while GIsAltivec is
	// set.
	INT BoxCheck_altivec(const FVector& Origin, const FVector& Extent) const;
	// The part of the polygon inside every plane (no vertices when none); a
	// polygon of more than 13 vertices is only tested, never cut.
	FPoly ClipPolygon(FPoly Polygon) const;
	// Adds a plane; false once the volume holds CV_MaxPlanes.
	UBOOL AddPlane(const FPlane& Plane);
};

// Whether a primitive can be seen this frame.
class FVisibilityInterface
{
public:
	virtual ~FVisibilityInterface() noexcept(false) {}
	virtual UBOOL Visible(const FBox& Box) = 0;
	virtual UBOOL Visible(const FSphere& Sphere) = 0;
};

// One zone's visibility this frame. The volumes are not owned (they live in
// the frame's scene memory).
class FZoneInfo : public FVisibilityInterface
{
public:
	TArray<FConvexVolume*> ViewVolumes;
	TArray<FConvexVolume*> OcclusionVolumes;

	// Seen through some view volume and poking out of every occluder; a
	// zone with no view volume sees nothing.
	UBOOL Visible(const FBox& Box) override;
	UBOOL Visible(const FSphere& Sphere) override;
};
