// Stand-ins skeletal animation (Engine/Src/Anim/) replaces. Besides these
// functions: AActor::UpdateAnimation and APawn::UpdateMovementAnimation
// (Physics/ZrPhysicsStandIns.cpp) only count their calls in GTickStandIns,
// and the root-motion physics asks GRootMotionSource (ZrRootMotion.h),
// which nothing installs outside tests.
#pragma once

#include "ZrActor.h"

// The index of a bone in the reference skeleton of the actor's mesh
// instance, -1 when it has none of that name; bSkeletal tells whether the
// mesh is a skeletal mesh (other meshes answer -1 for every name).
INT appActorMeshBoneIndex(AActor* Actor, FName BoneName, UBOOL& bSkeletal);

// The joints of Owner's skeletal mesh instance for particles: Out gets two
// vectors per joint (its location, then the unit direction to its parent);
// answers nonzero when it produced data (none yet: 0, Out untouched).
UBOOL appGetMeshJointsAndNormals(AActor* Owner, TArray<FVector>* Out);
