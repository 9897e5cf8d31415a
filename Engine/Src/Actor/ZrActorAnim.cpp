// The actor's animation hooks: advancing its mesh instance and placing the
// actors attached to its bones, playing on a channel, the end of a
// sequence, the root bone's location, whether a channel plays, the play of
// a replicated animation, and the animation waits of state code.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>

namespace
{
// An attached actor that follows a bone of its base.
UBOOL FollowsBone(AActor* A)
{
	return A && !A->bDeleteMe && A->AttachmentBone != NAME_None;
}
} // namespace

void AActor::UpdateAnimation(FLOAT DeltaSeconds)
{
	guard(AActor::UpdateAnimation);
	if (!Mesh)
		return;
	// The instance may delete itself inside its update (replaced while
	// busy): nothing reads it afterwards.
	Mesh->MeshGetInstance(this)->UpdateAnimation(DeltaSeconds);
	if (!bAnimateAttachments || !Mesh || !appMeshIsSkeletal(Mesh))
		return;
	UBOOL bAny = 0;
	for (INT i = 0; i < AttachedActors.Num() && !bAny; i++)
		bAny = FollowsBone(AttachedActors(i));
	if (!bAny)
		return;
	USkeletalMeshInstance* Inst = Mesh->MeshGetInstance(this)->GetUSkeletalMeshInstance();
	USkeletalMesh* Skel = Mesh->GetUSkeletalMesh();
	if (!Inst || !Skel)
		return;
	Inst->ForceGetFrame();
	for (INT i = 0; i < AttachedActors.Num(); i++)
		if (FollowsBone(AttachedActors(i)))
			Skel->SetAttachmentLocation(this, AttachedActors(i));
	unguard;
}

UBOOL AActor::PlayAnim(INT Channel, FName Sequence, FLOAT PlayRate, FLOAT TweenTime, INT bLoop)
{
	guard(AActor::PlayAnim);
	if (!Mesh)
	{
		if (!bHidden)
			GLog->Logf(TEXT("%s playanim with no mesh!"), GetName());
		return 0;
	}
	return Mesh->MeshGetInstance(this)->PlayAnim(Channel, Sequence, PlayRate, TweenTime, bLoop);
	unguard;
}

void AActor::NotifyAnimEnd(INT Channel)
{
	AActorEvents::AnimEnd_Parms Parms{Channel};
	appSendActorEvent(this, ENGINE_AnimEnd, &Parms, 1);
}

FVector AActor::GetRootLocation()
{
	guard(AActor::GetRootLocation);
	if (DrawType == DT_Mesh && Mesh && appMeshIsSkeletal(Mesh))
		if (USkeletalMeshInstance* Inst = Mesh->MeshGetInstance(this)->GetUSkeletalMeshInstance())
			return Inst->GetBoneCoords(0).Origin;
	return Location;
	unguard;
}

UBOOL AActor::IsAnimating(INT Channel)
{
	if (DrawType != DT_Mesh || !Mesh)
		return 0;
	return Mesh->MeshGetInstance(this)->IsAnimating(Channel) != 0;
}

// A tween byte of 0 would give an infinite tween time, which never leaves
// the tween: it plays untweened. A negative replicated frame is stored as
// 0, so a copy never holds below 0 at tween rate 0.
void AActor::PlayReplicatedAnim()
{
	guard(AActor::PlayReplicatedAnim);
	if (SimAnim.AnimSequence == NAME_None || !Mesh)
		return;
	UMeshInstance* Inst = Mesh->MeshGetInstance(this);
	const FLOAT Rate = FLOAT(INT(SimAnim.AnimRate) - 124) * 0.032258064f;
	// The server's one-shot ended (rate 0) while the copy still plays it
	// (it started a little later, from a frame packed a little short): the
	// copy ends it now, at the server's last frame, and hears AnimEnd as the
	// server did. Left to reach its own end it would race whatever the
	// server plays next, which replaces the one-shot unended.
	const UBOOL bEndsOneShot = Rate == 0.f && !SimAnim.bAnimLoop &&
	                           Inst->GetActiveAnimSequence(0) == SimAnim.AnimSequence && !Inst->IsAnimLooping(0) &&
	                           Inst->GetActiveAnimRate(0) > 0.f && Inst->IsAnimating(0);
	const FLOAT TweenTime = SimAnim.TweenRate ? 4.0f / FLOAT(SimAnim.TweenRate) : 0.f;
	Inst->PlayAnim(0, SimAnim.AnimSequence, Rate, TweenTime, SimAnim.bAnimLoop ? 1 : 0);
	const FLOAT Frame = FLOAT(INT(SimAnim.AnimFrame) - 127) * 0.007874016f;
	Inst->SetAnimFrame(0, std::max(Frame, 0.f), 0);
	// (Unless script silenced the channel's ends.)
	USkeletalMeshInstance* Skeletal = Inst->GetUSkeletalMeshInstance();
	if (bEndsOneShot && !(Skeletal && Skeletal->Channels.Num() && Skeletal->Channels(0).bNotifyDisabled))
		NotifyAnimEnd(0);
	unguard;
}

void appLockRootMotion(AActor* Actor, INT Mode)
{
	if (Actor && appMeshIsSkeletal(Actor->Mesh))
		if (USkeletalMeshInstance* I = Actor->Mesh->MeshGetInstance(Actor)->GetUSkeletalMeshInstance())
			I->LockRootMotion(Mode);
}

UBOOL appGetMeshJointsAndNormals(AActor* Owner, TArray<FVector>* Out)
{
	if (!Owner || !Out || !appMeshIsSkeletal(Owner->Mesh))
		return 0;
	USkeletalMeshInstance* I = Owner->Mesh->MeshGetInstance(Owner)->GetUSkeletalMeshInstance();
	if (!I)
		return 0;
	I->GetMeshJointsAndNormals(Owner, Out, 0);
	return Out->Num() > 0;
}
