// The notify objects of animation sequences: effects spawned, attached and
// destroyed, sounds, script calls and events, cinematic sub-actions.
#include "ZrActor.h"
#include "ZrAudio.h"
#include "ZrEngine.h"
#include "ZrLevel.h"
#include "ZrParticleSystem.h"
#include "ZrRotatorAxes.h"
#include "ZrSceneManager.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>

// Carries out what an animation asks of the actor playing it, through one Notify override per kind
// of action. Each takes the owner, checks what it needs and returns quietly when something is
// missing; the level is reached through the owner's XLevel. The effect and destroy notifies work
// as a pair: one hands the owner to the spawn and writes Tag, the other later looks for actors
// with that owner and tag. The script calls and the scene sub-action do nothing in the editor,
// while effects and sounds also run there and are logged.
IMPLEMENT_CLASS(UAnimNotify_Effect)
IMPLEMENT_CLASS(UAnimNotify_DestroyEffect)
IMPLEMENT_CLASS(UAnimNotify_Sound)
IMPLEMENT_CLASS(UAnimNotify_Scripted)
IMPLEMENT_CLASS(UAnimNotify_MatSubAction)

// A function with parameters gets a zero-filled block of its size, so that
// it never reads past what it was handed.
void UAnimNotify_Script::Notify(UMeshInstance* /*Instance*/, AActor* Owner)
{
	guard(UAnimNotify_Script::Notify);
	if (NotifyName == NAME_None || GIsEditor || !Owner)
		return;
	// The function is looked up on the owner, and an owner without it is passed over in silence,
	// so one animation can serve different actor classes.
	UFunction* F = Owner->FindFunction(NotifyName);
	if (!F)
		return;
	TArray<BYTE> Parms;
	// Two sizes describe the function and the larger wins: 8 and 20 give a block of 20 zero bytes.
	Parms.AddZeroed(std::max(INT(F->ParmsSize), F->GetPropertiesSize()));
	Owner->ProcessEvent(F, Parms.Num() ? Parms.GetData() : nullptr);
	unguard;
}

// Picks a place and rotation, spawns the effect there, then dresses it with tag and scale and, if
// asked, attaches it to the bone.
void UAnimNotify_Effect::Notify(UMeshInstance* Instance, AActor* Owner)
{
	guard(UAnimNotify_Effect::Notify);
	if (!EffectClass || !Owner || !Owner->XLevel)
		return;
	if (GIsEditor)
		GLog->Logf(TEXT("UAnimNotify_Effect: spawning %s"), EffectClass->GetName());
	// The owner's own place and rotation stand when a bone is named but there is no skeletal
	// instance, or when the effect will be attached and gets relative values afterwards.
	FVector Location = Owner->Location;
	FRotator Rotation = Owner->Rotation;
	USkeletalMeshInstance* Skel = Instance ? Instance->GetUSkeletalMeshInstance() : nullptr;
	if (Bone == NAME_None)
	{
		// The offset is given in the owner's axes and turned into world axes: for an owner at yaw
		// 90 degrees, an offset of (10, 0, 0) lands 10 units along world Y.
		const FCoords OwnerFrame = GMath.UnitCoords / Owner->Rotation;
		Location = Owner->Location + OffsetLocation.TransformVectorBy(OwnerFrame.Transpose());
		Rotation = (GMath.UnitCoords / OffsetRotation / Owner->Rotation).OrthoRotation();
	}
	else if (Skel && !bAttach)
	{
		// A bone name that isn't found falls back to bone 0 instead of passing on a negative
		// index.
		const FCoords BoneFrame = Skel->GetBoneCoords(DWORD(std::max(Skel->MatchRefBone(Bone), 0)));
		const FCoords ToWorld = BoneFrame.Inverse();
		Location = BoneFrame.Origin + OffsetLocation.TransformVectorBy(ToWorld);
		Rotation = ((GMath.UnitCoords / OffsetRotation) * ToWorld).OrthoRotation();
	}
	AActor* Spawned = Owner->XLevel->SpawnActor(EffectClass, NAME_None, Location, Rotation, nullptr, GIsEditor, 0,
	                                            Owner, nullptr);
	if (!Spawned)
		return;
	// Without a tag of its own the notify leaves the one the spawned actor already has.
	if (Tag != NAME_None)
		Spawned->Tag = Tag;
	Spawned->DrawScale = DrawScale;
	Spawned->DrawScale3D = DrawScale3D;
	if (bAttach && Skel && Bone != NAME_None)
	{
		Owner->AttachToBone(Spawned, Bone);
		// Written after AttachToBone, so these offsets replace what attaching left in the two
		// fields.
		Spawned->RelativeLocation = OffsetLocation;
		Spawned->RelativeRotation = OffsetRotation;
	}
	if (GIsEditor)
		EditorLastEffect = Spawned;
	unguard;
}

// With bExpireParticles an emitter lets its particles die out; everything
// else tagged is destroyed.
void UAnimNotify_DestroyEffect::Notify(UMeshInstance* /*Instance*/, AActor* Owner)
{
	guard(UAnimNotify_DestroyEffect::Notify);
	if (DestroyTag == NAME_None || !Owner || !Owner->XLevel)
		return;
	ULevel* Level = Owner->XLevel;
	// Walks backwards because destroying an actor can shorten the list under the loop.
	for (INT i = Level->Actors.Num() - 1; i >= 0; i--)
	{
		// One destruction may take further actors with it. If a list of 10 drops to 6 at index 9,
		// then indices 8, 7 and 6 no longer exist and are skipped.
		if (i >= Level->Actors.Num())
			continue;
		AActor* A = Level->Actors(i);
		// Owner and tag must both match, so equally tagged effects of other actors stay.
		if (!A || A->Owner != Owner || A->Tag != DestroyTag)
			continue;
		AEmitter* Emitter = Cast<AEmitter>(A);
		if (bExpireParticles && Emitter)
			Emitter->Kill();
		else
			Level->DestroyActor(A);
	}
	unguard;
}

void UAnimNotify_Sound::Notify(UMeshInstance* /*Instance*/, AActor* Owner)
{
	guard(UAnimNotify_Sound::Notify);
	if (GIsEditor && Sound)
		GLog->Logf(TEXT("UAnimNotify_Sound: playing %s"), Sound->GetName());
	// Each link up to the audio device may be absent. The editor's log line comes before this test
	// and so appears even without a device.
	if (!Sound || !Owner || !Owner->XLevel || !Owner->XLevel->Engine || !Owner->XLevel->Engine->AudioDevice)
		return;
	// A radius of 0 stands for the engine's default radius.
	const FLOAT R = Radius ? FLOAT(Radius) : GAudioDefaultRadius;
	Owner->XLevel->Engine->AudioDevice->PlaySound(Owner, 0, Sound, Owner->GetRootLocation(), Volume, R, 1.0f, 128,
	                                              0.0f);
	unguard;
}

// Calls the function named Notify on this object, with the owner as its parameter, whereas
// UAnimNotify_Script calls a function on the owner itself.
void UAnimNotify_Scripted::Notify(UMeshInstance* /*Instance*/, AActor* Owner)
{
	guard(UAnimNotify_Scripted::Notify);
	if (GIsEditor)
		return;
	if (UFunction* F = FindFunctionChecked(FName(TEXT("Notify"))))
	{
		UAnimNotify_ScriptedEvents::Notify_Parms Parms{Owner};
		appCallEvent(this, F, &Parms);
	}
	unguard;
}

// The sub-action joins the running scene once; a scene of no length has
// no place for it.
void UAnimNotify_MatSubAction::Notify(UMeshInstance* /*Instance*/, AActor* Owner)
{
	guard(UAnimNotify_MatSubAction::Notify);
	if (GIsEditor || !SubAction || !Owner || !Owner->XLevel)
		return;
	ASceneManager* Scene = nullptr;
	ULevel* Level = Owner->XLevel;
	// The first playing scene in the actor list wins; the loop ends as soon as it is found.
	for (INT i = 0; i < Level->Actors.Num() && !Scene; i++)
	{
		ASceneManager* S = Cast<ASceneManager>(Level->Actors(i));
		if (S && !S->bDeleteMe && S->bPlaying)
			Scene = S;
	}
	if (!Scene)
	{
		GLog->Logf(NAME_Log, TEXT("AnimNotify_MatSubAction %s: unable to find current SceneManager"), GetName());
		return;
	}
	const FLOAT Total = Scene->TotalTime;
	// Written as a negated test so that a NaN length is refused along with zero and negative ones,
	// before the divisions below.
	if (!(Total > 0.f))
	{
		GLog->Logf(NAME_Log, TEXT("AnimNotify_MatSubAction %s: scene %s has no length"), GetName(), Scene->GetName());
		return;
	}
	if (Scene->SceneSubActions.FindItemIndex(SubAction) == INDEX_NONE)
		Scene->SceneSubActions.AddItem(SubAction);
	// Times become fractions of the scene. With a length of 20, 5 elapsed and a duration of 2, the
	// span is 0.25 to 0.35. This runs on each notify, so a sub-action already in the list starts
	// over from the current time.
	SubAction->StartPct = Scene->ElapsedTime / Total;
	SubAction->EndPct = (Scene->ElapsedTime + SubAction->Duration) / Total;
	SubAction->SpanPct = SubAction->EndPct - SubAction->StartPct;
	SubAction->Status = SASTATUS_Running;
	unguard;
}
