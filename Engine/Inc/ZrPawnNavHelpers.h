// Helpers shared by the pawn's steering, test steps, jump simulation and
// reachability tests.
#pragma once

#include "ZrPhysicsHelpers.h"

// Trace flags of the reachability tests: movers, level geometry and world
// geometry; the second form stops at the first hit.
enum
{
	TRACE_ReachWorld = TRACE_HitMovers | TRACE_HitLevel | TRACE_HitWorldGeometry,
	TRACE_ReachWorldAny = TRACE_ReachWorld | TRACE_AnyHit,
};

// One move of a test step: a test move that ignores pawns, with Hit started
// afresh.
inline UBOOL appPawnTestMove(APawn* P, const FVector& Delta, FCheckResult& Hit)
{
	Hit = FCheckResult(1.f);
	return P->XLevel->MoveActor(P, Delta, P->Rotation, Hit, 1, 1, 0, 0);
}

// Puts the pawn back at Where without a room check (test move).
inline void appPawnSnapBack(APawn* P, const FVector& Where)
{
	P->XLevel->FarMoveActor(P, Where, 1, 1);
}

// Places the pawn at or near Where where it fits (test move); false when
// it fits nowhere there.
inline UBOOL appPawnFitMove(APawn* P, const FVector& Where)
{
	return P->XLevel->FarMoveActor(P, Where, 1, 0);
}

// Whether the actor's physics volume is a ladder volume.
inline ALadderVolume* appLadderVolumeOf(const AActor* A)
{
	return A && A->PhysicsVolume ? Cast<ALadderVolume>(A->PhysicsVolume) : nullptr;
}

// The gravity of the class defaults of the actor's physics volume class
// (0 without a volume).
inline FLOAT appDefaultGravityZ(const AActor* A)
{
	if (!A->PhysicsVolume)
		return 0.f;
	const APhysicsVolume* D = static_cast<const APhysicsVolume*>(A->PhysicsVolume->GetClass()->GetDefaultObject());
	return D ? D->Gravity.Z : A->PhysicsVolume->Gravity.Z;
}
