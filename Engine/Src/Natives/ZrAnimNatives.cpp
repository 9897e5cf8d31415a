// The actor's animation and bone natives: playing, looping, tweening,
// stopping and querying sequences on channels, linking animation sets and
// meshes, bones in the world, the closest named bone, root motion, channel
// blends and notifies, and the bone controllers; the pawn's direction and
// twist natives. None keeps state: each goes to the actor's mesh instance.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrSkeletalMesh.h"

#include <cmath>

namespace
{
// The instance the actor holds after asking its mesh (none without one).
UMeshInstance* HeldInstance(AActor* A)
{
	if (!A->Mesh)
		return nullptr;
	// The call is made for its effect on the actor: what counts is the instance the actor holds
	// afterwards, read on the next line. This can differ from what GivenInstance returns for an
	// actor being destroyed.
	A->Mesh->MeshGetInstance(A);
	return appActorMeshInstance(A);
}

// The instance the mesh hands out (the shared one for an actor being
// destroyed).
UMeshInstance* GivenInstance(AActor* A)
{
	return A->Mesh ? A->Mesh->MeshGetInstance(A) : nullptr;
}

// The skeletal instance of an actor showing a skeletal mesh.
USkeletalMeshInstance* SkelHeld(AActor* A)
{
	if (!appMeshIsSkeletal(A->Mesh))
		return nullptr;
	UMeshInstance* I = HeldInstance(A);
	return I ? I->GetUSkeletalMeshInstance() : nullptr;
}
USkeletalMeshInstance* SkelGiven(AActor* A)
{
	if (!appMeshIsSkeletal(A->Mesh))
		return nullptr;
	UMeshInstance* I = GivenInstance(A);
	return I ? I->GetUSkeletalMeshInstance() : nullptr;
}

// T must be the exact type of the script's return value, because a whole T is written at Result.
// Callers name T for that reason: one deduced from a bool expression would not fill a UBOOL.
template <class T> void Put(void* Result, const T& V)
{
	*static_cast<T*>(Result) = V;
}
} // namespace

// Whether two skeletal meshes have the same skeleton shape: as many bones,
// each with the same parent (names and poses are not compared).
UBOOL MeshIsCompatible(UMesh* A, UMesh* B)
{
	// Bones are compared by index, so the same tree listed in another order does not match: the
	// parents 0, 0, 1 and 0, 0, 0 differ at bone 2. A null or non-skeletal mesh matches nothing.
	USkeletalMesh* SA = A ? A->GetUSkeletalMesh() : nullptr;
	USkeletalMesh* SB = B ? B->GetUSkeletalMesh() : nullptr;
	if (!SA || !SB || SA->RefSkeleton.Num() != SB->RefSkeleton.Num())
		return 0;
	for (INT i = 0; i < SA->RefSkeleton.Num(); i++)
		if (SA->RefSkeleton(i).ParentIndex != SB->RefSkeleton(i).ParentIndex)
			return 0;
	return 1;
}

/*-----------------------------------------------------------------------------
    Playing and querying.
-----------------------------------------------------------------------------*/

namespace
{
// An argument that script leaves out does not touch its variable, so callers must set the defaults
// before calling: rate 1, tween 0 and channel 0. The steps follow the order of the script's
// parameters.
void ReadPlay(FFrame& Stack, FName& Sequence, FLOAT& Rate, FLOAT& Tween, INT& Channel)
{
	Stack.Step(Stack.Object, &Sequence);
	Stack.Step(Stack.Object, &Rate);
	Stack.Step(Stack.Object, &Tween);
	Stack.Step(Stack.Object, &Channel);
	Stack.Finish();
}
} // namespace

void AActor::execPlayAnim(FFrame& Stack, void* Result)
{
	FName Sequence = NAME_None;
	FLOAT Rate = 1.f, Tween = 0.f;
	INT Channel = 0;
	ReadPlay(Stack, Sequence, Rate, Tween, Channel);
	Put<UBOOL>(Result, PlayAnim(Channel, Sequence, Rate, Tween, 0) ? 1 : 0);
}

void AActor::execLoopAnim(FFrame& Stack, void* Result)
{
	FName Sequence = NAME_None;
	FLOAT Rate = 1.f, Tween = 0.f;
	INT Channel = 0;
	ReadPlay(Stack, Sequence, Rate, Tween, Channel);
	Put<UBOOL>(Result, PlayAnim(Channel, Sequence, Rate, Tween, 1) ? 1 : 0);
}

void AActor::execTweenAnim(FFrame& Stack, void* Result)
{
	P_GET_NAME(Sequence);
	P_GET_FLOAT(Time);
	P_GET_INT_OPTX(Channel, 0);
	P_FINISH;
	// A tween is a PlayAnim call with rate 0 and no loop, where Time goes in as the tween time.
	Put<UBOOL>(Result, PlayAnim(Channel, Sequence, 0.f, Time, 0) ? 1 : 0);
}

void AActor::execIsAnimating(FFrame& Stack, void* Result)
{
	P_GET_INT_OPTX(Channel, 0);
	P_FINISH;
	Put<UBOOL>(Result, IsAnimating(Channel));
}

void AActor::execStopAnimating(FFrame& Stack, void* /*Result*/)
{
	P_GET_UBOOL_OPTX(bClearAll, 0);
	P_FINISH;
	UMeshInstance* I = HeldInstance(this);
	if (!I)
		return;
	// bClearAll reaches skeletal instances; the call for other kinds takes no argument, so the
	// flag has no effect there.
	if (USkeletalMeshInstance* S = I->GetUSkeletalMeshInstance())
		S->StopAnimating(bClearAll);
	else
		I->StopAnimating();
}

void AActor::execAnimStopLooping(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT_OPTX(Channel, 0);
	P_FINISH;
	if (UMeshInstance* I = HeldInstance(this))
		I->AnimStopLooping(Channel);
}

void AActor::execFreezeAnimAt(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(Time);
	P_GET_INT_OPTX(Channel, 0);
	P_FINISH;
	if (UMeshInstance* I = HeldInstance(this))
		I->FreezeAnimAt(Time, Channel);
}

void AActor::execSetAnimFrame(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(Time);
	P_GET_INT_OPTX(Channel, 0);
	P_GET_INT_OPTX(UnitFlag, 0);
	P_FINISH;
	if (UMeshInstance* I = HeldInstance(this))
		I->SetAnimFrame(Channel, Time, UnitFlag);
}

void AActor::execIsTweening(FFrame& Stack, void* Result)
{
	P_GET_INT(Channel);
	P_FINISH;
	UMeshInstance* I = HeldInstance(this);
	Put<UBOOL>(Result, I && I->IsAnimTweening(Channel) ? 1 : 0);
}

void AActor::execHasAnim(FFrame& Stack, void* Result)
{
	P_GET_NAME(Sequence);
	P_FINISH;
	if (!Mesh)
	{
		Stack.Logf(TEXT("HasAnim: No mesh"));
		Put<UBOOL>(Result, 0);
		return;
	}
	UMeshInstance* I = HeldInstance(this);
	Put<UBOOL>(Result, I && I->GetAnimNamed(Sequence) ? 1 : 0);
}

void AActor::execGetMeshName(FFrame& Stack, void* Result)
{
	P_FINISH;
	Put<FString>(Result, Mesh ? FString(Mesh->GetName()) : FString());
}

void AActor::execGetAnimParams(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Channel);
	ZR_P_GET_REF(FName, OutSeq, NAME_None);
	P_GET_FLOAT_REF(OutFrame);
	P_GET_FLOAT_REF(OutRate);
	P_FINISH;
	*OutSeq = NAME_None;
	*OutFrame = 0.f;
	*OutRate = 0.f;
	// The outputs were reset above, so an actor without an instance reports None, 0 and 0 instead
	// of leaving old values in the script's variables.
	if (UMeshInstance* I = HeldInstance(this))
	{
		*OutSeq = I->GetActiveAnimSequence(Channel);
		*OutFrame = I->GetActiveAnimFrame(Channel);
		*OutRate = I->GetActiveAnimRate(Channel);
	}
}

void AActor::execAnimIsInGroup(FFrame& Stack, void* Result)
{
	P_GET_INT(Channel);
	P_GET_NAME(Group);
	P_FINISH;
	UBOOL bIn = 0;
	if (UMeshInstance* I = HeldInstance(this))
	{
		// The group is tested on a sequence, not on a channel, so the channel's active sequence is
		// first looked up by name. A channel without one counts as being in no group.
		const FName Seq = I->GetActiveAnimSequence(Channel);
		void* Anim = Seq != NAME_None ? I->GetAnimNamed(Seq) : nullptr;
		bIn = Anim && I->AnimIsInGroup(Anim, Group);
	}
	Put<UBOOL>(Result, bIn);
}

void AActor::execLinkSkelAnim(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UMeshAnimation, Anim);
	P_GET_OBJECT(USkeletalMesh, ForMesh);
	P_FINISH;
	if (USkeletalMeshInstance* I = SkelGiven(this))
		I->SetSkelAnim(Cast<UMeshAnimation>(Anim), Cast<USkeletalMesh>(ForMesh));
}

void AActor::execLinkMesh(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UMesh, NewMesh);
	P_GET_UBOOL_OPTX(bKeepAnim, 0);
	P_FINISH;
	LinkMesh(Cast<UMesh>(NewMesh), bKeepAnim);
}

void AActor::LinkMesh(UMesh* NewMesh, UBOOL bKeepAnim)
{
	guard(AActor::LinkMesh);
	if (NewMesh == Mesh)
		return;
	if (appMeshIsSkeletal(NewMesh) && Mesh)
	{
		UMeshInstance* I = GivenInstance(this);
		USkeletalMeshInstance* S = I ? I->GetUSkeletalMeshInstance() : nullptr;
		// An initialized ragdoll keeps its old mesh unless the new skeleton has the same parents
		// bone for bone. The refusal is silent; a caller can tell by Mesh being unchanged.
		if (Physics == PHYS_KarmaRagDoll && S && S->bRagdollInitialized && !MeshIsCompatible(Mesh, NewMesh))
			return;
		// This has to come before Mesh is assigned. GivenInstance asks the actor's current mesh,
		// so afterwards it would ask the new mesh and not the old one, whose instance is to be
		// carried over.
		if (bKeepAnim)
			if (UMeshInstance* Again = GivenInstance(this))
				Again->SetMesh(NewMesh);
	}
	Mesh = NewMesh;
	bRepDirty = 1;
	// A pawn whose head scale is not 1 gets its scale sent again. The event follows the change of
	// Mesh so that its handler finds the new mesh.
	if (APawn* P = Cast<APawn>(this))
		if (P->HeadScale != 1.f)
		{
			APawnEvents::SetHeadScale_Parms Parms{P->HeadScale};
			appSendActorEvent(P, ENGINE_SetHeadScale, &Parms, 0);
		}
	unguard;
}

/*-----------------------------------------------------------------------------
    Bones.
-----------------------------------------------------------------------------*/

void AActor::execBoneRefresh(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	if (USkeletalMeshInstance* I = SkelGiven(this))
		I->ForceBoneRefresh();
	else
		GLog->Logf(NAME_Log, TEXT("Actor %s has no valid skeletal mesh yet !!!"), GetName());
}

void AActor::execGetBoneCoords(FFrame& Stack, void* Result)
{
	P_GET_NAME(BoneName);
	P_FINISH;
	FCoords C = GMath.UnitCoords;
	if (!bDeleteMe && Mesh)
	{
		// An unknown bone name gives the coordinates of bone 0: the negative index is raised to 0
		// before the cast, which would otherwise turn -1 into 4294967295. execGetBoneRotation
		// treats the same case differently, with a log line and a zero rotation.
		if (USkeletalMeshInstance* I = SkelHeld(this))
			C = I->GetBoneCoords(DWORD(std::max(I->MatchRefBone(BoneName), 0)));
		else if (!appMeshIsSkeletal(Mesh))
		{
			FMatrix M;
			UMeshInstance* I = GivenInstance(this);
			if (I && I->GetAttachMatrix(BoneName, M))
			{
				// Row 3 of the matrix is the position, while the axes are taken from its columns,
				// not its rows. For a quarter turn with M[0][1] = 1 and M[1][0] = -1, XAxis
				// becomes (0, -1, 0) and YAxis (1, 0, 0). Copying rows instead would give the
				// inverse rotation.
				C.Origin = FVector(M.M[3][0], M.M[3][1], M.M[3][2]);
				C.XAxis = FVector(M.M[0][0], M.M[1][0], M.M[2][0]);
				C.YAxis = FVector(M.M[0][1], M.M[1][1], M.M[2][1]);
				C.ZAxis = FVector(M.M[0][2], M.M[1][2], M.M[2][2]);
			}
		}
	}
	Put<FCoords>(Result, C);
}

void AActor::execGetBoneRotation(FFrame& Stack, void* Result)
{
	P_GET_NAME(BoneName);
	P_GET_INT_OPTX(Space, 0);
	P_FINISH;
	FRotator R(0, 0, 0);
	if (USkeletalMeshInstance* I = SkelHeld(this))
	{
		const INT Bone = I->MatchRefBone(BoneName);
		if (Bone < 0)
			GLog->Logf(NAME_Log, TEXT("Warning: Invalid bone index (%i) for GetBoneRotation."), Bone);
		else
			R = I->GetBoneRotation(DWORD(Bone), Space);
	}
	Put<FRotator>(Result, R);
}

// The alias search keeps squared distances and chooses; what it writes
// through the distance is the square root of the chosen one (nothing when
// none qualifies).
void AActor::execGetClosestBone(FFrame& Stack, void* Result)
{
	FVector Loc(0, 0, 0), Dir(0, 0, 0);
	Stack.Step(Stack.Object, &Loc);
	Stack.Step(Stack.Object, &Dir);
	P_GET_FLOAT_REF(OutDist);
	P_GET_NAME_OPTX(BiasBone, NAME_None);
	FLOAT BiasDistance = 0.f;
	Stack.Step(Stack.Object, &BiasDistance);
	P_FINISH;
	Put<FName>(Result, GetClosestBone(Loc, Dir, *OutDist, BiasBone, BiasDistance));
}

FName AActor::GetClosestBone(FVector Loc, FVector Dir, FLOAT& OutDistance, FName BiasBone, FLOAT BiasDistance)
{
	guard(AActor::GetClosestBone);
	FLOAT* OutDist = &OutDistance;
	FName Chosen = NAME_None;
	const FLOAT BiasSq = BiasDistance * BiasDistance;
	const UBOOL bRay = (Dir | Dir) > 0.f;
	// Taking W from P | Dir leaves T = (P - Loc) | Dir, the distance along the ray, provided Dir
	// has length 1. With Loc (10, 0, 0), Dir (1, 0, 0) and a bone at (15, 3, 4), W is 10 and T is
	// 5; the nearest point of the ray is (15, 0, 0), so S is 9 + 16 = 25. A bone behind the start,
	// with T at or below 0, is measured from Loc itself.
	const FLOAT W = Loc | Dir;
	USkeletalMeshInstance* I = appMeshIsSkeletal(Mesh) ? SkelGiven(this) : nullptr;
	if (I)
	{
		USkeletalMesh* Skel = I->GetSkelMesh();
		// The frame is brought up before the matrix and BoneSpaces are read. The range test in the
		// loop still covers an instance whose BoneSpaces is empty.
		I->ForceGetFrame();
		const FMatrix M = I->MeshToWorld();
		// This is a squared distance, so a bone about 1000 units away or farther is not chosen
		// unless the bias below picks it.
		FLOAT Best = 999999.9f;
		UBOOL bFound = 0;
		for (INT a = 0; a < Skel->AttachAliases.Num(); a++)
		{
			const FName Alias = Skel->AttachAliases(a);
			const INT Bone = I->MatchRefBone(Alias);
			if (!I->BoneSpaces.Num() || Bone < 0 || Bone >= I->BoneSpaces.Num())
				continue;
			UBOOL bHidden = 0;
			// A bone counts as hidden when it or an ancestor is scaled to 0. For the chain 7, 3,
			// 1, 0, a zero scale on bone 3 hides bone 7. The walk stops before bone 0, so a zero
			// scale there hides nothing. Each step must go to a lower index; a parent at or above
			// b ends the walk, which keeps a malformed skeleton from looping forever.
			for (INT b = Bone; b > 0 && b < Skel->RefSkeleton.Num() && !bHidden;)
			{
				for (INT s = 0; s < I->BoneScalers.Num(); s++)
					if (I->BoneScalers(s).Bone == b && I->BoneScalers(s).ScaleUniform == 0.f)
						bHidden = 1;
				const INT Parent = Skel->RefSkeleton(b).ParentIndex;
				if (Parent >= b)
					break;
				b = Parent;
			}
			if (bHidden)
				continue;
			const FVector P = M.TransformFVector(I->BoneSpaces(Bone).Origin);
			FLOAT S;
			const FLOAT T = bRay ? (P | Dir) - W : 0.f;
			if (bRay && T > 0.f)
				S = (P - (Loc + Dir * T)).SizeSquared();
			else
				S = (P - Loc).SizeSquared();
			if (S < Best)
			{
				Best = S;
				Chosen = Alias;
				bFound = 1;
			}
			// The bias bone wins as soon as it lies within BiasDistance, even if a closer bone was
			// seen, and the search ends there. With BiasDistance 50, BiasSq is 2500: the bias bone
			// at S = 2400 replaces one at S = 100. Outside that range it competes like the others.
			if (BiasBone != NAME_None && BiasBone == Alias && S <= BiasSq)
			{
				Chosen = BiasBone;
				Best = S;
				bFound = 1;
				break;
			}
		}
		if (bFound)
			*OutDist = appSqrt(Best);
	}
	else if (UMeshInstance* Other = GivenInstance(this))
	{
		// On this path distances are plain, not squared, so the limit is 99999.9 units. Dir and
		// the bias play no part: attachment points are compared by their distance from Loc alone.
		FLOAT Best = 99999.9f;
		for (INT i = 0; i < Other->GetAttachCount(); i++)
		{
			FName Name = NAME_None;
			FMatrix Mat;
			if (!Other->GetAttachIdx(i, Name, Mat))
				continue;
			const FVector P(Mat.M[3][0], Mat.M[3][1], Mat.M[3][2]);
			const FLOAT D = (P - Loc).SizeSquared() == 0.f ? 0.f : (P - Loc).Size();
			if (D < Best)
			{
				Best = D;
				Chosen = Name;
				*OutDist = D;
			}
		}
	}
	return Chosen;
	unguard;
}

void AActor::execGetRootLocation(FFrame& Stack, void* Result)
{
	P_FINISH;
	// Without a skeletal instance the answer is the zero vector, which script cannot tell from a
	// root at the origin. The three natives after this one answer with zero in the same way.
	USkeletalMeshInstance* I = SkelHeld(this);
	Put<FVector>(Result, I ? I->GetRootLocation() : FVector(0, 0, 0));
}

void AActor::execGetRootRotation(FFrame& Stack, void* Result)
{
	P_FINISH;
	USkeletalMeshInstance* I = SkelHeld(this);
	Put<FRotator>(Result, I ? I->GetRootRotation() : FRotator(0, 0, 0));
}

void AActor::execGetRootLocationDelta(FFrame& Stack, void* Result)
{
	P_FINISH;
	USkeletalMeshInstance* I = SkelHeld(this);
	Put<FVector>(Result, I ? I->GetRootLocationDelta() : FVector(0, 0, 0));
}

void AActor::execGetRootRotationDelta(FFrame& Stack, void* Result)
{
	P_FINISH;
	USkeletalMeshInstance* I = SkelHeld(this);
	Put<FRotator>(Result, I ? I->GetRootRotationDelta() : FRotator(0, 0, 0));
}

void AActor::execLockRootMotion(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT_OPTX(Mode, 1);
	P_FINISH;
	if (USkeletalMeshInstance* I = SkelHeld(this))
		I->LockRootMotion(Mode);
}

void AActor::execAnimBlendParams(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Stage);
	P_GET_FLOAT(BlendAlpha);
	P_GET_FLOAT(InTime);
	P_GET_FLOAT(OutTime);
	P_GET_NAME_OPTX(BoneName, NAME_None);
	P_GET_UBOOL_OPTX(bGlobalPose, 0);
	P_FINISH;
	if (UMeshInstance* I = HeldInstance(this))
		I->SetBlendParams(Stage, BlendAlpha, InTime, OutTime, BoneName, bGlobalPose);
}

void AActor::execAnimBlendToAlpha(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Stage);
	P_GET_FLOAT(Target);
	P_GET_FLOAT(Time);
	P_FINISH;
	if (USkeletalMeshInstance* I = SkelHeld(this))
		I->BlendToAlpha(Stage, Target, Time);
}

void AActor::execGetNotifyChannel(FFrame& Stack, void* Result)
{
	P_FINISH;
	USkeletalMeshInstance* I = SkelGiven(this);
	Put<INT>(Result, I ? I->NotifyChannel : 0);
}

void AActor::execEnableChannelNotify(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Channel);
	P_GET_INT(Switch);
	P_FINISH;
	if (USkeletalMeshInstance* I = SkelGiven(this))
		I->EnableChannelNotify(Channel, Switch);
}

void AActor::execSetBoneScale(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Slot);
	// A scale left out means 1, which is normal size. The variable must hold it before Step, which
	// leaves it alone when the argument is missing.
	FLOAT Scale = 1.f;
	Stack.Step(Stack.Object, &Scale);
	P_GET_NAME_OPTX(BoneName, NAME_None);
	P_FINISH;
	if (UMeshInstance* I = GivenInstance(this))
		I->SetBoneScale(Slot, Scale, BoneName);
}

void AActor::execSetBoneLocation(FFrame& Stack, void* /*Result*/)
{
	P_GET_NAME(BoneName);
	FVector Offset(0, 0, 0);
	Stack.Step(Stack.Object, &Offset);
	FLOAT Alpha = 1.f;
	Stack.Step(Stack.Object, &Alpha);
	P_FINISH;
	if (UMeshInstance* I = GivenInstance(this))
		I->SetBoneLocation(BoneName, Offset, Alpha);
}

void AActor::execSetBoneRotation(FFrame& Stack, void* /*Result*/)
{
	P_GET_NAME(BoneName);
	FRotator Rotation(0, 0, 0);
	Stack.Step(Stack.Object, &Rotation);
	P_GET_INT_OPTX(Space, 0);
	FLOAT Alpha = 1.f;
	Stack.Step(Stack.Object, &Alpha);
	P_FINISH;
	if (UMeshInstance* I = GivenInstance(this))
		I->SetBoneRotation(BoneName, Rotation, Space, Alpha);
}

void AActor::execSetBoneDirection(FFrame& Stack, void* /*Result*/)
{
	P_GET_NAME(BoneName);
	FRotator Rotation(0, 0, 0);
	Stack.Step(Stack.Object, &Rotation);
	FVector Offset(0, 0, 0);
	Stack.Step(Stack.Object, &Offset);
	FLOAT Alpha = 1.f;
	Stack.Step(Stack.Object, &Alpha);
	// Space comes after Alpha here but before it in execSetBoneRotation. Each order follows its
	// own script declaration; swapping the reads would store a float's bits in an integer.
	P_GET_INT_OPTX(Space, 0);
	P_FINISH;
	if (USkeletalMeshInstance* I = SkelGiven(this))
		I->SetBoneDirection(BoneName, Rotation, Offset, Alpha, Space);
}
