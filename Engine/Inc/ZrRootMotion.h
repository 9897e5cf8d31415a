// What the root-motion physics asks of an actor's skeletal animation. Until
// skeletal meshes exist no actor has one; a source installed here (tests
// install a stand-in) answers for the actor's mesh.
#pragma once

#include "Core.h"

class AActor;

class FRootMotionSource
{
public:
	virtual ~FRootMotionSource() {}
	// Whether the actor's Mesh is a skeletal mesh.
	virtual UBOOL IsSkeletalMesh(AActor* Actor) = 0;
	// The mesh's MeshGetInstance for the actor; whether the actor's
	// MeshInstance is then a skeletal mesh instance.
	virtual UBOOL MeshGetInstance(AActor* Actor) = 0;
	// How far the root bone moved since it was last asked.
	virtual FVector GetRootLocationDelta(AActor* Actor) = 0;
	// The instance's root-motion lock: 0 released, 1 root motion, 2 root
	// motion without collision.
	virtual void LockRootMotion(AActor* Actor, INT Mode) = 0;
};

// The installed source; null: no actor has a skeletal mesh.
extern FRootMotionSource* GRootMotionSource;
