// The per-actor tests that every actor collision structure applies the same
// way: the filing box, the candidate rules of line checks and the box
// overlap. The octree and the plain list share them, so that the list
// answers exactly what the octree answers.
#pragma once

#include "ZrActor.h"
#include "ZrCollisionHash.h"

namespace ZrCollision
{
inline UBOOL IsFinite(FLOAT F)
{
	return F == F && F - F == 0.f;
}
inline UBOOL IsFinite(const FVector& V)
{
	return IsFinite(V.X) && IsFinite(V.Y) && IsFinite(V.Z);
}

// Sets the actor's OctreeBox (its collision box grown by 4.2 on every
// side), OctreeBoxCenter and OctreeBoxExtent. False, with the warning
// "Outside World", when the box is wholly outside the world cube on some
// axis, not finite or not valid: the actor is then not filed.
UBOOL SetFilingBox(AActor* Actor);

// Whether an actor is the source of a line check or on the source's owner
// chain (bounded: a chain longer than MAX_OWNER_CHAIN stops with a
// warning).
UBOOL IsOnSourceOwnerChain(AActor* Actor, AActor* Source);

// The candidate rules of line checks before the box test: the blocking
// flag of the check's kind, the source and its owner chain, ShouldTrace.
inline UBOOL IsLineCandidate(AActor* Actor, AActor* Source, DWORD TraceFlags, UBOOL bZeroExtent)
{
	if (bZeroExtent ? !Actor->bBlockLineTraces : !Actor->bBlockExtentChecks)
		return 0;
	if (IsOnSourceOwnerChain(Actor, Source))
		return 0;
	return Actor->ShouldTrace(Source, TraceFlags);
}

// Closed-interval overlap of two boxes on all three axes.
inline UBOOL BoxesOverlap(const FBox& A, const FBox& B)
{
	return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z &&
	       B.Min.Z <= A.Max.Z;
}

// Whether the actor is filed in single-node mode (no level, or play has
// begun).
UBOOL FilesInSingleNode(AActor* Actor);
} // namespace ZrCollision
