// Skeletal pose evaluation: track sampling, channel poses, the blended pose
// with its bone controllers, the owner's copy, mesh-to-world, root motion
// and the bone queries.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrSkeletalMesh.h"

FCoords appRotatorFrame(const FRotator& R)
{
	return GMath.UnitCoords / R;
}

void USkeletalMeshInstance::GetFrame(AActor*, FLevelSceneNode*, FVector*, INT, INT&, DWORD) {}
FMatrix USkeletalMeshInstance::MeshToWorld() { return FMatrix::Identity; }
UMaterial* USkeletalMeshInstance::GetMaterial(INT, AActor*) { return nullptr; }
void USkeletalMeshInstance::GetMeshVerts(AActor*, FVector*, INT, INT& Count) { Count = 0; }
void USkeletalMeshInstance::ForceBoneRefresh() {}
void USkeletalMeshInstance::ForceGetFrame() {}
void USkeletalMeshInstance::MeshSkinVertsCallback(void*) {}
INT USkeletalMeshInstance::ActiveVertStreamSize() { return 0; }
INT USkeletalMeshInstance::LockRootMotion(INT Mode) { RootLockMode = Mode; return Actor != nullptr; }
FVector USkeletalMeshInstance::GetRootLocationDelta() { return FVector(0, 0, 0); }
FRotator USkeletalMeshInstance::GetRootRotationDelta() { return FRotator(0, 0, 0); }
FVector USkeletalMeshInstance::GetRootLocation() { return RootLocation; }
FRotator USkeletalMeshInstance::GetRootRotation() { return RootRotation; }
FCoords USkeletalMeshInstance::GetBoneCoords(DWORD) { return GMath.UnitCoords; }
FRotator USkeletalMeshInstance::GetBoneRotation(DWORD, INT) { return FRotator(0, 0, 0); }
FRotator USkeletalMeshInstance::GetBoneRotation(FName, INT) { return FRotator(0, 0, 0); }
FCoords USkeletalMeshInstance::GetTagCoords(FName) { return GMath.UnitCoords; }
INT USkeletalMeshInstance::GetMeshVertsAndNormals(AActor*, TArray<FVector>*) { return 0; }
void USkeletalMeshInstance::GetMeshJointsAndNormals(AActor*, TArray<FVector>*, INT) {}
void USkeletalMeshInstance::SampleRoot() {}
FCoords USkeletalMeshInstance::BuildMeshCoords(UBOOL) const { return GMath.UnitCoords; }

/*-----------------------------------------------------------------------------
    The mesh's bone lookups and attachments.
-----------------------------------------------------------------------------*/

INT USkeletalMesh::MatchRefBone(FName BoneName)
{
	guard(USkeletalMesh::MatchRefBone);
	if (BoneName == NAME_None)
		return INDEX_NONE;
	for (INT i = 0; i < AttachAliases.Num() && i < AttachBoneNames.Num(); i++)
		if (AttachAliases(i) == BoneName)
		{
			BoneName = AttachBoneNames(i);
			break;
		}
	for (INT i = 0; i < RefSkeleton.Num(); i++)
		if (RefSkeleton(i).Name == BoneName)
			return i;
	return INDEX_NONE;
	unguard;
}

INT USkeletalMesh::SetAttachAlias(FName Alias, FName BoneName, FCoords& Offset)
{
	guard(USkeletalMesh::SetAttachAlias);
	if (Alias == NAME_None || BoneName == NAME_None)
		return 0;
	const INT Found = AttachAliases.FindItemIndex(Alias);
	if (Found == INDEX_NONE)
	{
		AttachAliases.AddItem(Alias);
		AttachBoneNames.AddItem(BoneName);
		AttachCoords.AddItem(Offset);
	}
	else if (AttachAliases.Num() == AttachBoneNames.Num() && AttachAliases.Num() == AttachCoords.Num())
	{
		AttachBoneNames(Found) = BoneName;
		AttachCoords(Found) = Offset;
	}
	return 1;
	unguard;
}

FSkelBoneSphere* USkeletalMesh::FindBoneCollisionSphere(FName BoneName)
{
	for (INT i = 0; i < BoneCollisionSpheres.Num(); i++)
		if (BoneCollisionSpheres(i).BoneName == BoneName)
			return &BoneCollisionSpheres(i);
	return nullptr;
}

INT USkeletalMesh::SetAttachmentLocation(AActor* Owner, AActor* Attached)
{
	guard(USkeletalMesh::SetAttachmentLocation);
	const INT Alias = AttachAliases.FindItemIndex(Attached->AttachmentBone);
	const UBOOL bAlias = Alias != INDEX_NONE && Alias < AttachBoneNames.Num() && Alias < AttachCoords.Num();
	const FName BoneName = bAlias ? AttachBoneNames(Alias) : Attached->AttachmentBone;
	const FCoords Offset = bAlias ? AttachCoords(Alias) : GMath.UnitCoords;
	INT Bone = INDEX_NONE;
	for (INT i = 0; i < RefSkeleton.Num() && Bone == INDEX_NONE; i++)
		if (RefSkeleton(i).Name == BoneName)
			Bone = i;
	USkeletalMeshInstance* Inst =
	    Bone != INDEX_NONE ? MeshGetInstance(Owner)->GetUSkeletalMeshInstance() : nullptr;
	if (!Inst || Bone >= Inst->BoneSpaces.Num())
	{
		GLog->Logf(TEXT("%s Attachment not found for bone %s to Attach %s "), GetName(), *Attached->AttachmentBone,
		           Attached->GetName());
		return 0;
	}
	FCoords Frame = Offset.ApplyPivot(Inst->BoneSpaces(Bone));
	const FVector R = Attached->RelativeLocation;
	Frame.Origin += FVector(R | Frame.XAxis, R | Frame.YAxis, R | Frame.ZAxis);
	const FCoords RotFrame = GMath.UnitCoords / Attached->RelativeRotation;
	ULevel* Level = Attached->bCollideActors ? Attached->XLevel : nullptr;
	if (Level && Level->CollisionHash)
		Level->CollisionHash->RemoveActor(Attached);
	Attached->Location = Frame.Origin.TransformPointBy(Inst->MeshCoords);
	Attached->Rotation = ((Frame * RotFrame).Transpose() * Inst->MeshCoords).OrthoRotation();
	if (Level && Level->CollisionHash)
		Level->CollisionHash->AddActor(Attached);
	return 1;
	unguard;
}
