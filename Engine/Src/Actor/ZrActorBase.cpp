// Bases and attachment: setting an actor's base, its position and
// orientation relative to the base, rigid attachment, bones and joined
// actors.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrActorLinks.h"
#include "ZrRotatorAxes.h"
#include "ZrSkeletalMesh.h"

namespace
{
UBOOL IsNetClient(const AActor* Actor)
{
	return Actor->Level && Actor->Level->NetMode == NM_Client;
}

// A base that keeps a list of its attached actors and hears of them.
UBOOL KeepsAttachments(const AActor* Base)
{
	// An actor can still have world geometry as its Base, but then it gets no list entry, no
	// Attach or Detach event and no relative placement.
	return Base && !Base->bWorldGeometry;
}
} // namespace

/*-----------------------------------------------------------------------------
    Rigid transforms.
-----------------------------------------------------------------------------*/

FMatrix appActorRigidMatrix(const AActor* Actor)
{
	// The rows hold the world axes and then the location, without any draw scale, so the local
	// point (1, 0, 0) lands at Location plus the X axis.
	FVector X, Y, Z;
	appRotatorAxes(Actor->Rotation, X, Y, Z);
	const FVector& L = Actor->Location;
	return FMatrix(FPlane(X.X, X.Y, X.Z, 0.f), FPlane(Y.X, Y.Y, Y.Z, 0.f), FPlane(Z.X, Z.Y, Z.Z, 0.f),
	               FPlane(L.X, L.Y, L.Z, 1.f));
}

// Undoes what UpdateRelativeRotation does: Q's axes are read as base-frame coordinates and carried
// out to the world. A base yawed 90 degrees with Q yawed 30 gives a yaw of 120.
FRotator appAfterBaseRotation(const FRotator& BaseRotation, const FRotator& Q)
{
	FVector XB, YB, ZB, QX, QY, QZ;
	appRotatorAxes(BaseRotation, XB, YB, ZB);
	appRotatorAxes(Q, QX, QY, QZ);
	auto Carry = [&](const FVector& V) { return XB * V.X + YB * V.Y + ZB * V.Z; };
	return FCoords(FVector(0, 0, 0), Carry(QX), Carry(QY), Carry(QZ)).OrthoRotation();
}

// Valid only while the upper 3x3 is orthonormal, since it is transposed rather than inverted; a
// scaled matrix would come out wrong. With unrotated axes and a location of (10, 0, 0), the
// translation row becomes (-10, 0, 0).
FMatrix appRigidInverse(const FMatrix& M)
{
	FMatrix Result(E_NoInit);
	for (INT i = 0; i < 3; i++)
	{
		for (INT j = 0; j < 3; j++)
			Result.M[i][j] = M.M[j][i];
		Result.M[i][3] = 0.f;
	}
	// The translation row: minus the location, carried into the frame.
	for (INT j = 0; j < 3; j++)
		Result.M[3][j] = -(M.M[3][0] * M.M[j][0] + M.M[3][1] * M.M[j][1] + M.M[3][2] * M.M[j][2]);
	Result.M[3][3] = 1.f;
	return Result;
}

/*-----------------------------------------------------------------------------
    Setting the base.
-----------------------------------------------------------------------------*/

UBOOL AActor::CanBeBasedOn(const AActor* NewBase) const
{
	// A null NewBase passes, so a base can always be cleared. The link limit also ends the walk
	// when the chain loops without passing through this actor.
	INT Links = 0;
	for (const AActor* A = NewBase; A; A = A->Base)
	{
		if (A == this || ++Links > MAX_BASE_CHAIN)
			return 0;
	}
	return 1;
}

void AActor::SetBase(AActor* NewBase, FVector /*NewFloor*/, INT bNotifyActor)
{
	guard(AActor::SetBase);
	// A base that would close a loop is ignored without a message.
	if (!CanBeBasedOn(NewBase))
		return;

	// Setting the same base again sends no events and leaves the relative values as they were.
	if (NewBase != Base)
	{
		if (AActor* OldBase = Base; KeepsAttachments(OldBase))
		{
			// The list entry goes before Detach is sent, while Base still points at the old base.
			OldBase->AttachedActors.RemoveItem(this);
			AActorEvents::Detach_Parms Parms{this};
			appSendActorEvent(OldBase, NAME_Detach, &Parms, 1);
		}

		// Must precede the relative update, because UpdateRelativeRotation reads Base.
		Base = NewBase;

		if (KeepsAttachments(NewBase) && AttachmentBone == NAME_None && !bOnlyDrawIfAttached)
		{
			if (ShouldUpdateRelativeLocation())
			{
				// The offset stays in world axes, unlike RelativeRotation: a base at X 100 and an
				// actor at X 130 give (30, 0, 0) however the base is turned.
				RelativeLocation = Location - NewBase->Location;
				UpdateRelativeRotation();
			}
			if (bRigidAttach)
				HardAttachMatrix = appActorRigidMatrix(this) * appRigidInverse(appActorRigidMatrix(NewBase));
		}

		if (KeepsAttachments(NewBase))
		{
			NewBase->AttachedActors.AddItem(this);
			AActorEvents::Attach_Parms Parms{this};
			appSendActorEvent(NewBase, NAME_Attach, &Parms, 1);
		}

		// Sent last, when the link and both lists are already up to date.
		if (bNotifyActor)
			appSendActorEvent(this, NAME_BaseChange, nullptr, 1);
	}

	// Clients keep the replicated bone name.
	if (!KeepsAttachments(Base) && !IsNetClient(this))
		AttachmentBone = NAME_None;
	unguard;
}

void APawn::SetBase(AActor* NewBase, FVector NewFloor, INT bNotifyActor)
{
	guard(APawn::SetBase);
	// Stored even if the base is unchanged or refused, since AActor::SetBase ignores the floor.
	Floor = NewFloor;
	AActor::SetBase(NewBase, NewFloor, bNotifyActor);
	unguard;
}

/*-----------------------------------------------------------------------------
    Relative position and orientation.
-----------------------------------------------------------------------------*/

UBOOL AActor::ShouldUpdateRelativeLocation()
{
	// Without authority, a rigidly attached actor keeps the relative values it already has.
	return !bRigidAttach || Role == ROLE_Authority;
}

UBOOL APawn::ShouldUpdateRelativeLocation()
{
	return AActor::ShouldUpdateRelativeLocation() || DrivenVehicle != nullptr;
}

void AActor::UpdateRelativeRotation()
{
	guard(AActor::UpdateRelativeRotation);
	if (!KeepsAttachments(Base) || AttachmentBone != NAME_None)
		return;
	// The actor's axes expressed in the base's frame: the base's rotation
	// undone (its axes are orthonormal, so the inverse is the transpose).
	FVector BX, BY, BZ, X, Y, Z;
	appRotatorAxes(Base->Rotation, BX, BY, BZ);
	appRotatorAxes(Rotation, X, Y, Z);
	auto IntoBase = [&](const FVector& A) { return FVector(A | BX, A | BY, A | BZ); };
	RelativeRotation = FCoords(FVector(0, 0, 0), IntoBase(X), IntoBase(Y), IntoBase(Z)).OrthoRotation();
	unguard;
}

/*-----------------------------------------------------------------------------
    Joined actors.
-----------------------------------------------------------------------------*/

UBOOL AActor::IsJoinedTo(const AActor* Other) const
{
	INT Links = 0;
	// The walk only goes up: an actor is joined to itself and its bases, but a base is not joined
	// to what rides on it unless their groups match.
	for (const AActor* A = this; A && Links <= MAX_BASE_CHAIN; A = A->Base, Links++)
	{
		if (A == Other)
			return 1;
		// Without the NAME_None test, all ungrouped actors would count as joined.
		if (Other && A->JoinGroup != NAME_None && A->JoinGroup == Other->JoinGroup)
			return 1;
	}
	return 0;
}

/*-----------------------------------------------------------------------------
    Bones.
-----------------------------------------------------------------------------*/

UBOOL AActor::AttachToBone(AActor* Attachment, FName BoneName)
{
	guard(AActor::AttachToBone);
	if (!Mesh)
		return 0;
	UBOOL bSkeletal = 0;
	const INT BoneIndex = appActorMeshBoneIndex(this, BoneName, bSkeletal);
	const UBOOL bValid = Attachment && Attachment->IsValid();
	// A mesh that is not skeletal accepts any bone name.
	if (bValid && (!bSkeletal || BoneIndex >= 0))
	{
		// Set before SetBase, which then skips the relative placement meant for actors without a
		// bone.
		Attachment->AttachmentBone = BoneName;
		Attachment->SetBase(this, FVector(0, 0, 1), 1);
		return 1;
	}
	if (BoneIndex == INDEX_NONE)
		GLog->Logf(TEXT("AttachToBone: No bone named [%s] found in actor %s's skeleton."), *BoneName, GetName());
	else
		GLog->Logf(TEXT("AttachToBone: Tried to attach invalid actor to bone %s of actor %s ."), *BoneName, GetName());
	return 0;
	unguard;
}

UBOOL AActor::DetachFromBone(AActor* Attachment)
{
	guard(AActor::DetachFromBone);
	if (!Mesh || !Attachment)
		return 0;
	Attachment->SetBase(nullptr, FVector(0, 0, 1), 1);
	// Needed on network clients, where SetBase leaves the bone name alone.
	Attachment->AttachmentBone = NAME_None;
	return 1;
	unguard;
}
