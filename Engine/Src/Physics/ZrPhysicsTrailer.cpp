// Placing without simulated motion: trailers glued to their owners, and
// root motion, where the skeletal animation's root bone moves the actor.
#include "ZrPhysicsHelpers.h"
#include "ZrSkeletalMesh.h"


// A placement without sweep: no test, no encroachment check.
static void PlaceAt(AActor* Actor, const FVector& Where)
{
	Actor->XLevel->FarMoveActor(Actor, Where, 0, 1, 0);
}

void AActor::physTrailer(FLOAT /*DeltaTime*/)
{
	guard(AActor::physTrailer);
	if (!Owner || Base || !XLevel)
		return;
	if (DrawType == DT_Sprite)
	{
		if (bTrailerPrePivot)
			PlaceAt(this, Owner->Location + PrePivot);
		else if (bTrailerSameRotation)
			PlaceAt(this, Owner->Location - Owner->Rotation.Vector() * Mass);
		else
			PlaceAt(this, Owner->Location);
		return;
	}
	PlaceAt(this, Owner->Location);
	if (bTrailerAllowRotation || bDeleteMe || !Owner)
		return;
	FRotator NewRotation(16384, 0, 0);
	if (bTrailerSameRotation)
		NewRotation = Owner->Rotation;
	else if (!Owner->Velocity.IsNearlyZero())
		NewRotation = (-Owner->Velocity).Rotation();
	FCheckResult Hit(1.f);
	XLevel->MoveActor(this, FVector(0, 0, 0), NewRotation, Hit);
	unguard;
}

void AActor::physRootMotion(FLOAT DeltaTime)
{
	guard(AActor::physRootMotion);
	USkeletalMeshInstance* Skel =
	    appMeshIsSkeletal(Mesh) ? Mesh->MeshGetInstance(this)->GetUSkeletalMeshInstance() : nullptr;
	if (!XLevel || !Skel)
	{
		Acceleration = FVector(0, 0, 0);
		Velocity = FVector(0, 0, 0);
		return;
	}
	const FVector OldLocation = Location;
	const FVector Delta = Skel->GetRootLocationDelta();
	if (Physics == PHYS_RootMotion)
	{
		const UBOOL bSavedCollideWorld = bCollideWorld;
		bCollideWorld = 0;
		PlaceAt(this, Location + Delta);
		bCollideWorld = bSavedCollideWorld;
		if (!bTeleportMoved && appPhysicsTimeStepOk(DeltaTime))
			Velocity = (Location - OldLocation) / DeltaTime;
	}
	else if (Physics == PHYS_RootMotionNoCollision)
	{
		const UBOOL bSavedCollideWorld = bCollideWorld;
		// Out of the collision structure before the flags go, so that it
		// never holds an actor that does not collide (no untouch events).
		if (bCollideActors && XLevel->CollisionHash)
			XLevel->CollisionHash->RemoveActor(this);
		bCollideActors = 0;
		bCollideWorld = 0;
		bBlockActors = 0;
		PlaceAt(this, Location + Delta);
		Velocity = FVector(0, 0, 0);
		bCollideWorld = bSavedCollideWorld;
	}
	unguard;
}
