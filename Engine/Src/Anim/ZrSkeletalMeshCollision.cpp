// A skeletal mesh as its actor's collision primitive: the actor's cylinder
// by default, the bone boxes posed on the animated skeleton when the mesh
// has any, a collision mesh for traces that ask for it; the posed box of
// the bones' boxes and spheres.
#include "ZrActor.h"
#include "ZrKarma.h"
#include "ZrModel.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cstring>

namespace
{
// The owner's skeletal instance, null for none.
USkeletalMeshInstance* SkelInstanceOf(USkeletalMesh* Mesh, const AActor* Owner)
{
	UMeshInstance* I = Owner ? Mesh->MeshGetInstance(Owner) : nullptr;
	return I ? I->GetUSkeletalMeshInstance() : nullptr;
}

void EvaluatePose(USkeletalMeshInstance* I, AActor* Owner)
{
	INT LOD = 0;
	I->GetFrame(Owner, nullptr, nullptr, 0, LOD, GETFRAME_Bones);
}

UBOOL ZeroExtent(const FVector& Extent)
{
	return Extent.X == 0.f && Extent.Y == 0.f && Extent.Z == 0.f;
}

// Runs Check with the owner placed at the box's bone (its origin, its
// orthogonal rotation, no pre-pivot) and a fresh result; the owner is put
// back afterwards. False when the box's bone is not found (such a box
// takes no part).
template <class F>
UBOOL AtBoxBone(USkeletalMeshInstance* I, AActor* Owner, FName BoneName, FCheckResult& Hit, const F& Check, INT& Out)
{
	const INT Bone = I->MatchRefBone(BoneName);
	if (Bone < 0)
		return 0;
	const FCoords B = I->GetBoneCoords(DWORD(Bone));
	const FVector SavedLocation = Owner->Location, SavedPrePivot = Owner->PrePivot;
	const FRotator SavedRotation = Owner->Rotation;
	Owner->Location = B.Origin;
	Owner->Rotation = B.OrthoRotation();
	Owner->PrePivot = FVector(0, 0, 0);
	Hit = FCheckResult();
	Hit.Time = 0.f;
	Out = Check(Hit);
	Owner->Location = SavedLocation;
	Owner->Rotation = SavedRotation;
	Owner->PrePivot = SavedPrePivot;
	return 1;
}

UBOOL BoxApplies(const FSkelBoneBox& Box, const FVector& Extent)
{
	return ZeroExtent(Extent) ? Box.BlockZeroExtent : Box.BlockNonZeroExtent;
}
} // namespace

INT USkeletalMesh::UseCylinderCollision(const AActor* Owner)
{
	if (Owner && Owner->Physics == PHYS_KarmaRagDoll)
		return 0;
	return (Owner && Owner->bUseCylinderCollision) || (!BoneCollisionSpheres.Num() && !BoneCollisionBoxes.Num());
}

INT USkeletalMesh::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                             DWORD ExtraNodeFlags, DWORD TraceFlags)
{
	guard(USkeletalMesh::LineCheck);
	if (UseCylinderCollision(Owner))
		return UPrimitive::LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	if (CollisionMesh && (ExtraNodeFlags & 0x100) && Owner)
	{
		const FVector Saved = Owner->DrawScale3D;
		Owner->DrawScale3D = Owner->DrawScale3D * Scale;
		const INT Clear = CollisionMesh->LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags);
		Owner->DrawScale3D = Saved;
		return Clear;
	}
	USkeletalMeshInstance* I = SkelInstanceOf(this, Owner);
	if (I && (BoneCollisionSpheres.Num() || BoneCollisionBoxes.Num()))
	{
		Result.Time = 1.f;
		EvaluatePose(I, Owner);
		if (BoneCollisionBoxModels.Num() != BoneCollisionBoxes.Num())
		{
			GLog->Logf(TEXT("BoneCollisionBoxModels/BoneCollisionBoxes Number Mismatch."));
			return 1;
		}
		for (INT i = 0; i < BoneCollisionBoxes.Num(); i++)
		{
			UModel* Model = BoneCollisionBoxModels(i);
			if (!Model || !BoxApplies(BoneCollisionBoxes(i), Extent))
				continue;
			FCheckResult Hit;
			INT Clear = 1;
			const UBOOL bPlaced = AtBoxBone(I, Owner, BoneCollisionBoxes(i).BoneName, Hit,
			                                [&](FCheckResult& H)
			                                { return Model->LineCheck(H, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags); },
			                                Clear);
			if (bPlaced && Clear == 0 && Hit.Time < Result.Time)
				Result = Hit;
		}
		return Result.Time < 1.f ? 0 : 1;
	}
	if (ZeroExtent(Extent) && Owner && Owner->Physics == PHYS_KarmaRagDoll)
	{
		// The ragdoll's parts, in metres: the nearest hit counts.
		if (!I)
			return 1;
		float S[3], E[3];
		KU2MEPosition(S, Start);
		KU2MEPosition(E, End);
		INT Best = -1;
		McdLineSegIntersectResult BestHit{};
		for (INT i = 0; i < I->KSkelModels.Num(); i++)
		{
			FKarmaModel* Part = I->KSkelModels(i);
			if (!Part)
				continue;
			McdModelUpdate(Part);
			McdLineSegIntersectFn Fn = McdGeometryGetLineSegIntersectFnPtr(Part);
			McdLineSegIntersectResult Hit{};
			if (Fn && Fn(Part, S, E, &Hit) && (Best < 0 || Hit.Distance < BestHit.Distance))
			{
				Best = i;
				BestHit = Hit;
			}
		}
		I->KLastTraceHit = Best;
		if (Best < 0)
			return 1;
		const FLOAT Length = FVector(E[0] - S[0], E[1] - S[1], E[2] - S[2]).Size();
		KME2UPosition(&Result.Location, BestHit.Position);
		Result.Normal = FVector(BestHit.Normal[0], BestHit.Normal[1], BestHit.Normal[2]);
		Result.Primitive = this;
		Result.Actor = Owner;
		Result.Item = Best;
		Result.Time = Length > 0.f ? std::clamp(BestHit.Distance / Length, 0.f, 1.f) : 0.f;
		return 0;
	}
	return UPrimitive::LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags);
	unguard;
}

INT USkeletalMesh::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
                              DWORD ExtraNodeFlags)
{
	guard(USkeletalMesh::PointCheck);
	if (Owner && Owner->bUseCylinderCollision)
		return UPrimitive::PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags);
	USkeletalMeshInstance* I = SkelInstanceOf(this, Owner);
	if (!I || (!BoneCollisionSpheres.Num() && !BoneCollisionBoxes.Num()))
		return UPrimitive::PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags);
	Result.Time = 1.f;
	EvaluatePose(I, Owner);
	if (BoneCollisionBoxModels.Num() != BoneCollisionBoxes.Num())
	{
		GLog->Logf(TEXT("BoneCollisionBoxModels/BoneCollisionBoxes Number Mismatch."));
		return 1;
	}
	for (INT i = 0; i < BoneCollisionBoxes.Num(); i++)
	{
		UModel* Model = BoneCollisionBoxModels(i);
		if (!Model || !BoxApplies(BoneCollisionBoxes(i), Extent))
			continue;
		FCheckResult Hit;
		INT Clear = 1;
		if (AtBoxBone(I, Owner, BoneCollisionBoxes(i).BoneName, Hit,
		              [&](FCheckResult& H) { return Model->PointCheck(H, Owner, Location, Extent, ExtraNodeFlags); },
		              Clear) &&
		    Clear == 0)
		{
			Result = Hit;
			return 0;
		}
	}
	return 1;
	unguard;
}

FBox USkeletalMesh::GetCollisionBoundingBox(const AActor* Owner) const
{
	guard(USkeletalMesh::GetCollisionBoundingBox);
	USkeletalMesh* Self = const_cast<USkeletalMesh*>(this);
	// An owner that collides as its cylinder (a ragdoll never does) is
	// bounded by it: the bones' box would leave out parts of the cylinder
	// its checks hit.
	if (Owner && Owner->bUseCylinderCollision && Owner->Physics != PHYS_KarmaRagDoll)
		return UPrimitive::GetCollisionBoundingBox(Owner);
	if (USkeletalMeshInstance* I = SkelInstanceOf(Self, Owner))
	{
		if (BoneCollisionSpheres.Num() || BoneCollisionBoxes.Num())
			return Self->CalcPrimBox(I);
		// The ragdoll's box: held by a frozen ragdoll (brought to where its
		// actor is now), or kept around the live parts.
		if (I->KRagdollBox.IsValid && (I->bKRagdollBoxFrozen || (I->KSkelModels.Num() && I->bKRagdollBoxLive)))
		{
			if (I->bKRagdollBoxFrozen && I->KSkelModels.Num())
				McdModelUpdate(I->KSkelModels(0));
			return I->KRagdollBox;
		}
	}
	return UPrimitive::GetCollisionBoundingBox(Owner);
	unguard;
}

FBox USkeletalMesh::CalcPrimBox(USkeletalMeshInstance* I)
{
	guard(USkeletalMesh::CalcPrimBox);
	FBox Box(0);
	if (!I)
		return Box;
	EvaluatePose(I, I->Actor);
	for (INT i = 0; i < BoneCollisionBoxes.Num() && i < BoneCollisionBoxModels.Num(); i++)
	{
		const INT Bone = I->MatchRefBone(BoneCollisionBoxes(i).BoneName);
		if (Bone < 0 || !BoneCollisionBoxModels(i))
			continue;
		const FCoords Inverse = I->GetBoneCoords(DWORD(Bone)).Inverse();
		Box += BoneCollisionBoxModels(i)->BoundingBox.TransformBy(Inverse);
	}
	for (INT i = 0; i < BoneCollisionSpheres.Num(); i++)
	{
		const FSkelBoneSphere& S = BoneCollisionSpheres(i);
		const INT Bone = I->MatchRefBone(S.BoneName);
		if (Bone < 0)
			continue;
		const FVector Centre = S.Center.TransformPointBy(I->GetBoneCoords(DWORD(Bone)).Inverse());
		const FVector R(S.Radius, S.Radius, S.Radius);
		Box += FBox(Centre - R, Centre + R);
	}
	return Box;
	unguard;
}
