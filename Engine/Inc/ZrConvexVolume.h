// Convex volumes: a primitive bounded by planes, kept in its owner's local
// space. Line checks clip the segment against the faces in world space;
// point checks and encroachment are the base primitive's (the owner's
// cylinder). Its face and edge records are in ZrBspRecords.h.
#pragma once

#include "ZrBspRecords.h"
#include "ZrPrimitive.h"

// The state of one clipping of a line by the faces: the open interval
// (T0, T1) of the segment still inside, and the normal of the face that
// last narrowed T0.
struct FClippedLine
{
	FVector Start;
	FVector End;
	FVector Extent;
	FVector HitNormal;
	FLOAT T0;
	FLOAT T1;
	INT bHit;
};

class UConvexVolume : public UPrimitive
{
	DECLARE_CLASS(UConvexVolume, UPrimitive, 0, Engine)

public:
	TArray<FConvexVolumeFace> Faces;
	TArray<FConvexVolumeEdge> Edges;
	// The box around the volume in local space.
	FBox VolumeBox;

	UConvexVolume() {}

	// UObject.
	void Serialize(FArchive& Ar) override;

	// UPrimitive. Every check against the volume is a line check: the
	// extent is not used. Without an owner there is no transform: no hit.
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent, DWORD ExtraNodeFlags,
	              DWORD TraceFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	// VolumeBox in world space; VolumeBox itself without an owner.
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;

	// Narrows the line's interval by one world-space plane; 0 when the line
	// can no longer touch the volume.
	static INT ClipWithPlane(const FPlane& Plane, FClippedLine& Line);

	// The volume's own stored fields (faces, edges, box), after the
	// primitive's.
	void SerializeShape(FArchive& Ar);
};
