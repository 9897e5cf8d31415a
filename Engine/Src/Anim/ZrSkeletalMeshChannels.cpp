// Skeletal mesh instances: the animation channels (play, advance, blend,
// query), the linked animation sets, the bone controllers script sets, and
// the instance's archive form.
//
// Notifies and sequence ends run script in the middle of UpdateAnimation.
// Script may add channels (moving the array), clear the linkups or give the
// actor another mesh: the advance works by channel index and reads the
// channel again after every call out.
#include "ZrActor.h"
#include "ZrKarma.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// An actor that reports the channel animating: drawn as a mesh, with a
// mesh, and this instance playing the channel.
UBOOL ActorAnimates(AActor* Actor, USkeletalMeshInstance* Inst, INT Channel)
{
	return Actor && Actor->DrawType == DT_Mesh && Actor->Mesh && Inst->IsAnimating(Channel);
}

FLOAT ActorSpeed(AActor* Actor)
{
	return Actor ? Actor->Velocity.Size() : 0.f;
}

UBOOL IsFinite(FLOAT V)
{
	// A NaN or infinite value fails here. Callers need that because ordinary comparisons let some
	// of these through, and one stored in AnimFrame would stay there in every later sum.
	return std::isfinite(V);
}
} // namespace

FArchive& operator<<(FArchive& Ar, MeshAnimChannel& C)
{
	// The same operator reads and writes, so this order is the stored layout of a channel. Moving,
	// adding or dropping a field shifts everything after it for data written earlier.
	Ar << C.ReservedName << C.LinkupIndex << C.AnimSequence << C.AnimRate << C.AnimFrame << C.LastFrame << C.TweenRate
	   << C.OldAnimRate << C.BaseRate << C.ReservedFloat[0] << C.ReservedFloat[1] << C.ReservedFlag << C.bAnimLoop
	   << C.bAnimNotify << C.bBlending << C.ReservedInt[0] << C.ReservedInt[1] << C.bNotifyDisabled << C.bGlobalPose
	   << C.BlendAlpha << C.BlendInTime << C.BlendOutTime << C.BlendTarget << C.BlendTimeLeft << C.TweenAlpha
	   << C.StartBone << C.LastTweenFrame << C.TweenSequence;
	return Ar;
}

/*-----------------------------------------------------------------------------
    Life cycle.
-----------------------------------------------------------------------------*/

void USkeletalMeshInstance::Serialize(FArchive& Ar)
{
	guard(USkeletalMeshInstance::Serialize);
	Super::Serialize(Ar);
	// Channels, bone controllers and cached poses are run-time state, so persistent archives get
	// nothing from this block. The order of the two lists is again the layout.
	if (!Ar.IsPersistent())
	{
		Ar << Channels << BoneScalers << BoneDirectors << CurrentLodLevel << CachedOrientations << CachedPositions;
		Ar << ReservedInts << DebugPivots << DebugParents << BoneSpaces;
	}
	// Reference walks (garbage collection among them) see the linked sets
	// and meshes: a set linked only through LinkSkelAnim lives as long as
	// the instance uses it. Transfers never carry them.
	if (!Ar.IsLoading() && !Ar.IsSaving())
		for (INT i = 0; i < AnimLinkups.Num(); i++)
			Ar << *reinterpret_cast<UObject**>(&AnimLinkups(i).Anim)
			   << *reinterpret_cast<UObject**>(&AnimLinkups(i).LinkedMesh);
	unguard;
}

void USkeletalMeshInstance::Destroy()
{
	guard(USkeletalMeshInstance::Destroy);
	// The physics side is torn down first, while the instance's own members are still intact for
	// it to use.
	KTermSkeletonKarma(this);
	Super::Destroy();
	unguard;
}

USkeletalMesh* USkeletalMeshInstance::GetSkelMesh() const
{
	return Mesh ? Mesh->GetUSkeletalMesh() : nullptr;
}

FBox USkeletalMeshInstance::GetRenderBoundingBox(const AActor* /*Owner*/)
{
	// This is the mesh's stored box, so neither the owner nor the current pose changes it.
	return Mesh ? Mesh->BoundingBox : FBox(0);
}

FBox USkeletalMesh::GetRenderBoundingBox(const AActor* Owner)
{
	return MeshGetInstance(Owner)->GetRenderBoundingBox(Owner);
}

FSphere USkeletalMesh::GetRenderBoundingSphere(const AActor* Owner)
{
	return MeshGetInstance(Owner)->GetRenderBoundingSphere(Owner);
}

FSphere USkeletalMeshInstance::GetRenderBoundingSphere(const AActor* /*Owner*/)
{
	return Mesh ? Mesh->BoundingSphere : FSphere(0);
}

void USkeletalMeshInstance::SetMesh(UMesh* InMesh)
{
	guard(USkeletalMeshInstance::SetMesh);
	// Mesh is assigned before ActualizeAnimLinkups runs, since that compares each linkup with the
	// mesh it finds here. The arrays emptied below hold poses or bone indices of the old skeleton.
	// Channels and linked sets stay, so a sequence can go on playing on the new mesh.
	Mesh = InMesh;
	CachedOrientations.Empty();
	CachedPositions.Empty();
	BoneSpaces.Empty();
	BoneScalers.Empty();
	BoneDirectors.Empty();
	BoneDirections.Empty();
	ActualizeAnimLinkups();
	unguard;
}

void USkeletalMeshInstance::SetScale(FVector NewScale)
{
	guard(USkeletalMeshInstance::SetScale);
	ULodMesh* Lod = Cast<ULodMesh>(Mesh);
	if (!Lod)
		return;
	// The scale is written to the mesh itself, so it applies to all instances that share the mesh.
	Lod->Scale = NewScale;
	// Absolute values let a mirrored axis count by its size. With a sphere radius of 100 and a
	// scale of (1, -2, 1), Largest is 2 and LODRadius becomes 7.8125.
	const FLOAT Largest = std::max(std::max(std::fabs(NewScale.X), std::fabs(NewScale.Y)), std::fabs(NewScale.Z));
	Lod->LODRadius = Lod->BoundingSphere.W * Largest * 0.0390625f;
	unguard;
}

/*-----------------------------------------------------------------------------
    Animation sets.
-----------------------------------------------------------------------------*/

void VerifyAnimationPresent(USkeletalMeshInstance* Instance)
{
	// The mesh's default set is linked lazily, and only while nothing else is linked. A set that
	// script links first therefore keeps the default out.
	if (!Instance || Instance->AnimLinkups.Num())
		return;
	USkeletalMesh* Skel = Instance->GetSkelMesh();
	if (Skel && Skel->DefaultAnimation)
		Instance->SetSkelAnim(Skel->DefaultAnimation, Skel->DefaultAnimationMesh);
}

// Links a set once, however often it is passed, and leaves building the bone map to
// ActualizeAnimLinkups. A null set is accepted and changes nothing; the result is 1 in all cases.
INT USkeletalMeshInstance::SetSkelAnim(UMeshAnimation* Anim, USkeletalMesh* ForMesh)
{
	guard(USkeletalMeshInstance::SetSkelAnim);
	if (!Anim)
		return 1;
	if (FindLinkedAnimIndex(AnimLinkups, Anim) < 0)
	{
		MeshAnimLinkup* Link = new (AnimLinkups) MeshAnimLinkup();
		Link->Anim = Anim;
		Link->LinkedMesh = ForMesh;
	}
	ActualizeAnimLinkups();
	return 1;
	unguard;
}

void USkeletalMeshInstance::ActualizeAnimLinkups()
{
	guard(USkeletalMeshInstance::ActualizeAnimLinkups);
	USkeletalMesh* Skel = GetSkelMesh();
	for (INT i = 0; i < AnimLinkups.Num(); i++)
	{
		MeshAnimLinkup& Link = AnimLinkups(i);
		// LinkedMesh records the mesh a linkup was last matched to, so the map is rebuilt only
		// when the mesh differs. With no mesh the map is emptied and LinkedMesh becomes null,
		// which makes the next real mesh trigger a rebuild.
		if (Link.Anim && Link.LinkedMesh != Skel)
		{
			if (Skel)
				LinkAnimBonesToMesh(Skel, Link.Anim, Link.BoneMap);
			else
				Link.BoneMap.Empty();
			Link.LinkedMesh = Skel;
		}
	}
	unguard;
}

void USkeletalMeshInstance::ClearSkelAnims()
{
	// Channels keep their LinkupIndex after this. ChannelLinkup checks the range and returns null
	// while the list is empty, which stops UpdateAnimation from advancing them. The next call to
	// VerifyAnimationPresent may link the default set again.
	for (INT i = 0; i < AnimLinkups.Num(); i++)
		AnimLinkups(i).BoneMap.Empty();
	AnimLinkups.Empty();
}

MeshAnimLinkup* USkeletalMeshInstance::ChannelLinkup(INT Channel)
{
	if (!ChannelInRange(Channel))
		return nullptr;
	const INT L = Channels(Channel).LinkupIndex;
	// The pointer leads into the AnimLinkups array, so it must not be kept across anything that
	// links or clears sets.
	return L >= 0 && L < AnimLinkups.Num() ? &AnimLinkups(L) : nullptr;
}

UMeshAnimation* USkeletalMeshInstance::CurrentSkelAnim(INT Channel)
{
	VerifyAnimationPresent(this);
	if (MeshAnimLinkup* Link = ChannelLinkup(Channel))
		if (Link->Anim)
			return Link->Anim;
	USkeletalMesh* Skel = GetSkelMesh();
	return Skel ? Skel->DefaultAnimation : nullptr;
}

UMeshAnimation* USkeletalMeshInstance::FindAnimObjectForSequence(FName Sequence)
{
	guard(USkeletalMeshInstance::FindAnimObjectForSequence);
	VerifyAnimationPresent(this);
	// Sets are searched in the order they were linked, so the first one holding the name wins.
	// GetAnimNamed walks in the same order, and PlayAnim relies on both settling on the same set.
	for (INT i = 0; i < AnimLinkups.Num(); i++)
		if (AnimLinkups(i).Anim && AnimLinkups(i).Anim->GetAnimSeq(Sequence))
			return AnimLinkups(i).Anim;
	return nullptr;
	unguard;
}

FMeshAnimSeq* USkeletalMeshInstance::ChannelSequence(INT Channel)
{
	// Unlike GetAnimNamed, this looks only in the set the channel was started from, so a sequence
	// of the same name in another set is not picked up.
	MeshAnimLinkup* Link = ChannelLinkup(Channel);
	return Link && Link->Anim ? Link->Anim->GetAnimSeq(Channels(Channel).AnimSequence) : nullptr;
}

/*-----------------------------------------------------------------------------
    Sequence handles.
-----------------------------------------------------------------------------*/

void* USkeletalMeshInstance::GetAnimNamed(FName Sequence)
{
	guard(USkeletalMeshInstance::GetAnimNamed);
	VerifyAnimationPresent(this);
	// The handle is a plain pointer to a sequence inside a linked set. It goes stale once that
	// set's sequence array changes.
	for (INT i = 0; i < AnimLinkups.Num(); i++)
		if (AnimLinkups(i).Anim)
			if (FMeshAnimSeq* Seq = AnimLinkups(i).Anim->GetAnimSeq(Sequence))
				return Seq;
	return nullptr;
	unguard;
}

void* USkeletalMeshInstance::GetAnimIndexed(INT Index)
{
	VerifyAnimationPresent(this);
	// Index counts within the set channel 0 currently uses, or the mesh's default set when that
	// channel has no linkup.
	UMeshAnimation* Anim = CurrentSkelAnim(0);
	if (!Anim || Index < 0 || Index >= Anim->AnimSeqs.Num())
		return nullptr;
	return &Anim->AnimSeqs(Index);
}

INT USkeletalMeshInstance::GetAnimCount()
{
	VerifyAnimationPresent(this);
	INT Count = 0;
	for (INT i = 0; i < AnimLinkups.Num(); i++)
		if (AnimLinkups(i).Anim)
			Count += AnimLinkups(i).Anim->AnimSeqs.Num();
	// A sequence name held by two sets is counted twice.
	return Count;
}

namespace
{
FMeshAnimSeq* Seq(void* Anim)
{
	// The cast checks nothing: the handle must come from GetAnimNamed or GetAnimIndexed.
	return static_cast<FMeshAnimSeq*>(Anim);
}
UBOOL NotifyIndexOk(void* Anim, INT Index)
{
	// Anim is tested before it is dereferenced, which lets the notify accessors take a null handle
	// or a bad index and return a neutral value.
	return Anim && Index >= 0 && Index < Seq(Anim)->Notifys.Num();
}
} // namespace

FName USkeletalMeshInstance::AnimGetName(void* Anim)
{
	return Anim ? Seq(Anim)->Name : FName(NAME_None);
}
FName USkeletalMeshInstance::AnimGetGroup(void* Anim)
{
	// Only the first group is reported; AnimIsInGroup searches the whole list.
	return Anim && Seq(Anim)->Groups.Num() ? Seq(Anim)->Groups(0) : FName(NAME_None);
}
INT USkeletalMeshInstance::AnimIsInGroup(void* Anim, FName Group)
{
	return Anim && Seq(Anim)->Groups.FindItemIndex(Group) != INDEX_NONE;
}
FLOAT USkeletalMeshInstance::AnimGetFrameCount(void* Anim)
{
	return Anim ? FLOAT(Seq(Anim)->NumFrames) : 0.f;
}
FLOAT USkeletalMeshInstance::AnimGetRate(void* Anim)
{
	return Anim ? Seq(Anim)->Rate : 0.f;
}
INT USkeletalMeshInstance::AnimGetNotifyCount(void* Anim)
{
	return Anim ? Seq(Anim)->Notifys.Num() : 0;
}
FLOAT USkeletalMeshInstance::AnimGetNotifyTime(void* Anim, INT Index)
{
	return NotifyIndexOk(Anim, Index) ? Seq(Anim)->Notifys(Index).Time : 0.f;
}
const TCHAR* USkeletalMeshInstance::AnimGetNotifyText(void* Anim, INT Index)
{
	return NotifyIndexOk(Anim, Index) ? *Seq(Anim)->Notifys(Index).Function : TEXT("");
}
UAnimNotify* USkeletalMeshInstance::AnimGetNotifyObject(void* Anim, INT Index)
{
	return NotifyIndexOk(Anim, Index) ? Cast<UAnimNotify>(Seq(Anim)->Notifys(Index).NotifyObject) : nullptr;
}

/*-----------------------------------------------------------------------------
    Channel management.
-----------------------------------------------------------------------------*/

INT USkeletalMeshInstance::ValidateAnimChannel(INT Channel)
{
	// The unsigned compare rejects negative channels too, since -1 becomes 4294967295.
	// SKELANIM_MAX_CHANNEL itself is still a valid index.
	if (DWORD(Channel) > DWORD(SKELANIM_MAX_CHANNEL))
		return 0;
	if (Channel >= Channels.Num())
	{
		// Growing can move the array, so references to channels taken before this call are invalid
		// after it. A zeroed channel has both rates at zero and so does not animate, and its
		// LinkupIndex of 0 names the first linked set.
		while (Channels.Num() <= Channel)
			Channels.AddZeroed(1);
		Channels.Shrink();
	}
	return 1;
}

void USkeletalMeshInstance::CopyAnimation(INT Source, INT Dest)
{
	if (!ChannelInRange(Source) || !ValidateAnimChannel(Dest))
		return;
	// Both channels are fetched after ValidateAnimChannel, which may have moved the array. Dest
	// keeps its own start bone, blend in and out times, global pose flag and notify switch.
	const MeshAnimChannel S = Channels(Source);
	MeshAnimChannel& D = Channels(Dest);
	D.AnimSequence = S.AnimSequence;
	D.LinkupIndex = S.LinkupIndex;
	D.AnimRate = S.AnimRate;
	D.BaseRate = S.BaseRate;
	D.AnimFrame = S.AnimFrame;
	D.BlendAlpha = S.BlendAlpha;
	D.LastFrame = S.LastFrame;
	D.bAnimNotify = S.bAnimNotify;
	D.ReservedFlag = S.ReservedFlag;
	D.bAnimLoop = S.bAnimLoop;
	D.TweenRate = S.TweenRate;
	D.OldAnimRate = S.OldAnimRate;
	D.bBlending = S.bBlending;
	D.BlendTarget = S.BlendTarget;
	D.BlendTimeLeft = S.BlendTimeLeft;
}

INT USkeletalMeshInstance::StopAnimating(INT bClearAllButBase)
{
	for (INT i = 0; i < Channels.Num(); i++)
	{
		// Both rates must go to zero, because IsAnimating looks at TweenRate during a tween and at
		// AnimRate otherwise.
		Channels(i).AnimRate = 0.f;
		Channels(i).TweenRate = 0.f;
	}
	if (bClearAllButBase)
	{
		BoneDirectors.Empty();
		BoneDirections.Empty();
		// Starts at 1 so that the base channel keeps its sequence and holds its last pose. Bone
		// scalers are kept as well.
		for (INT i = 1; i < Channels.Num(); i++)
		{
			Channels(i).BlendAlpha = 0.f;
			Channels(i).AnimSequence = NAME_None;
		}
	}
	return 1;
}

INT USkeletalMeshInstance::FreezeAnimAt(FLOAT Time, INT Channel)
{
	if (!ChannelInRange(Channel))
		return 0;
	// Time is given in frames and divided by the frame count: 15 in a sequence of 30 freezes at
	// 0.5. When the sequence is not found the count is 0, and Time is taken as a fraction already.
	const FLOAT Frames = AnimGetFrameCount(GetAnimNamed(Channels(Channel).AnimSequence));
	if (Frames > 0.0001f)
		Time /= Frames;
	MeshAnimChannel& C = Channels(Channel);
	C.AnimFrame = std::clamp(Time, 0.f, 1.f);
	C.AnimRate = 0.f;
	C.TweenRate = 0.f;
	return 1;
}

INT USkeletalMeshInstance::AnimStopLooping(INT Channel)
{
	if (!ChannelInRange(Channel))
		return 0;
	// The sequence is not cut off. UpdateAnimation takes its one-shot branch from now on, plays to
	// LastFrame and stops there.
	Channels(Channel).bAnimLoop = 0;
	Channels(Channel).ReservedFlag = 0;
	return 1;
}

void USkeletalMeshInstance::SetAnimRate(INT Channel, FLOAT Rate)
{
	// Rate is a multiple of the sequence's own speed. With 60 frames at 30 per second BaseRate is
	// 0.5, so a Rate of 2 advances 1.0, the whole sequence, per second.
	if (ChannelInRange(Channel))
		Channels(Channel).AnimRate = Rate * Channels(Channel).BaseRate;
}

void USkeletalMeshInstance::ForceAnimRate(INT Channel, FLOAT Rate)
{
	// The rate is stored raw, in fractions of the sequence per second. A negative one makes
	// UpdateAnimation scale it by the actor's speed.
	if (ChannelInRange(Channel))
		Channels(Channel).AnimRate = Rate;
}

// With bInFrames the frame counts key frames; a sequence of fewer than two
// frames keeps the value as given (there is no span to divide by).
void USkeletalMeshInstance::SetAnimFrame(INT Channel, FLOAT Frame, INT bInFrames)
{
	if (!ChannelInRange(Channel))
		return;
	if (bInFrames)
	{
		const FLOAT Frames = AnimGetFrameCount(GetAnimNamed(Channels(Channel).AnimSequence));
		// Frame 10 of 21 gives 10 / 20 = 0.5, so the last frame, 20, maps to 1.
		if (Frames >= 2.f)
			Frame /= Frames - 1.f;
	}
	Channels(Channel).AnimFrame = Frame;
}

void USkeletalMeshInstance::SetAnimSequence(INT Channel, FName Sequence)
{
	if (!ChannelInRange(Channel))
		return;
	FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(GetAnimNamed(Sequence));
	Channels(Channel).AnimSequence = Sequence;
	// BaseRate is 0 for an unknown or empty sequence, and SetAnimRate then yields 0 whatever rate
	// it is given. The channel's frame, current rate and linkup are left as they were.
	Channels(Channel).BaseRate = S && S->NumFrames > 0 ? S->Rate / FLOAT(S->NumFrames) : 0.f;
}

FLOAT USkeletalMeshInstance::GetAnimRateOnChannel(INT Channel)
{
	// This query can grow the channel array, so do not hold a channel reference across it.
	if (!ValidateAnimChannel(Channel))
		return 30.f;
	const FLOAT Rate = AnimGetRate(GetAnimNamed(Channels(Channel).AnimSequence));
	return Rate != 0.f ? Rate : 30.f;
}

INT USkeletalMeshInstance::AnimForcePose(FName Sequence, FLOAT Frame, FLOAT Delta, INT Channel)
{
	guard(USkeletalMeshInstance::AnimForcePose);
	if (!ValidateAnimChannel(Channel))
		return 0;
	UMeshAnimation* Anim = FindAnimObjectForSequence(Sequence);
	FMeshAnimSeq* S = Anim ? Anim->GetAnimSeq(Sequence) : nullptr;
	if (!S)
		return 0;
	// The notifies the move of Delta ending at Frame crosses. Objects are
	// collected first: a notify's script may change the set.
	TArray<UObject*> Fire;
	for (INT i = 0; i < S->Notifys.Num(); i++)
	{
		const FLOAT T = S->Notifys(i).Time;
		UBOOL bFire = 0;
		// Going forward, the range is open at the start and closed at Frame. With Frame 0.5 and
		// Delta 0.2 it fires times above 0.3 up to 0.5. The second test handles a wrap: with Frame
		// 0.1 and Delta 0.3 the move began at 0.8 of the previous pass, so times above 0.8 fire
		// too.
		if (Delta > 0.f)
			bFire = (Frame - Delta < T && T <= Frame) || T > Frame - Delta + 1.f;
		else if (Delta < 0.f)
			bFire = Frame <= T && T < Frame - Delta;
		if (bFire && S->Notifys(i).NotifyObject)
			Fire.AddItem(S->Notifys(i).NotifyObject);
	}
	for (INT i = 0; i < Fire.Num(); i++)
		FireNotify(Channel, Fire(i));
	// The notifies may have run script that changed the channels, so the channel is validated
	// again and fetched only now. The linkup index is looked up after them for the same reason.
	if (!ValidateAnimChannel(Channel))
		return 0;
	MeshAnimChannel& C = Channels(Channel);
	C.LinkupIndex = FindLinkedAnimIndex(AnimLinkups, Anim);
	C.AnimFrame = Frame;
	C.AnimSequence = Sequence;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Queries.
-----------------------------------------------------------------------------*/

INT USkeletalMeshInstance::IsAnimating(INT Channel)
{
	if (!ChannelInRange(Channel))
		return 0;
	const MeshAnimChannel& C = Channels(Channel);
	// The sign of AnimFrame tells the phase: below 0 the channel is tweening towards the first
	// frame at TweenRate, and from 0 on it is a fraction of the sequence advanced by AnimRate.
	const FLOAT Active = C.AnimFrame < 0.f ? C.TweenRate : C.AnimRate;
	return C.AnimSequence != NAME_None && Active != 0.f;
}

INT USkeletalMeshInstance::IsAnimTweening(INT Channel)
{
	return ChannelInRange(Channel) && Channels(Channel).AnimFrame < 0.f && IsAnimating(Channel);
}

INT USkeletalMeshInstance::IsAnimLooping(INT Channel)
{
	return ChannelInRange(Channel) && Channels(Channel).bAnimLoop;
}

INT USkeletalMeshInstance::IsAnimPastLastFrame(INT Channel)
{
	return ChannelInRange(Channel) && Channels(Channel).LastFrame <= Channels(Channel).AnimFrame;
}

FName USkeletalMeshInstance::GetActiveAnimSequence(INT Channel)
{
	return ChannelInRange(Channel) ? Channels(Channel).AnimSequence : FName(NAME_None);
}

FLOAT USkeletalMeshInstance::GetActiveAnimRate(INT Channel)
{
	return ChannelInRange(Channel) ? Channels(Channel).AnimRate : 0.f;
}

FLOAT USkeletalMeshInstance::GetActiveAnimFrame(INT Channel)
{
	return ChannelInRange(Channel) ? Channels(Channel).AnimFrame : 0.f;
}

/*-----------------------------------------------------------------------------
    Blending.
-----------------------------------------------------------------------------*/

// BlendAlpha is stored as given (not clamped): the native hands it on.
INT USkeletalMeshInstance::SetBlendParams(INT Channel, FLOAT BlendAlpha, FLOAT BlendInTime, FLOAT BlendOutTime,
                                          FName StartBoneName, INT bGlobalPose)
{
	guard(USkeletalMeshInstance::SetBlendParams);
	if (!ValidateAnimChannel(Channel))
		return 0;
	// Channel 0 is the base the other channels blend over, so it takes no blend parameters.
	if (Channel == 0)
	{
		GLog->Logf(TEXT("Warning: attempt to set blending parameters for base stage in meshinstance [%s]"), GetName());
		return 0;
	}
	const INT Bone = MatchRefBone(StartBoneName);
	MeshAnimChannel& C = Channels(Channel);
	// An unknown or missing start bone falls back to bone 0.
	C.StartBone = Bone >= 0 ? Bone : 0;
	// Ends any blend begun by BlendToAlpha, which would otherwise pull the new alpha away on the
	// next update.
	C.bBlending = 0;
	C.BlendAlpha = BlendAlpha;
	C.bGlobalPose = bGlobalPose != 0;
	C.BlendInTime = std::min(BlendInTime, 1.f);
	C.BlendOutTime = std::min(BlendOutTime, 1.f);
	return 1;
	unguard;
}

void USkeletalMeshInstance::SetBlendAlpha(INT Channel, FLOAT Alpha)
{
	if (ChannelInRange(Channel))
		Channels(Channel).BlendAlpha = std::clamp(Alpha, 0.f, 1.f);
}

FLOAT USkeletalMeshInstance::GetBlendAlpha(INT Channel)
{
	return ChannelInRange(Channel) ? Channels(Channel).BlendAlpha : 0.f;
}

void USkeletalMeshInstance::UpdateBlendAlpha(INT Channel, FLOAT Target, FLOAT Step)
{
	if (!ChannelInRange(Channel))
		return;
	FLOAT& A = Channels(Channel).BlendAlpha;
	// Snapping once the gap is within Step keeps the alpha from swinging around Target. With
	// Target 1 and Step 0.25, 0.5 goes to 0.75 and 0.9 goes straight to 1.
	if (std::fabs(Target - A) <= Step)
		A = Target;
	else
		A += Target > A ? Step : -Step;
}

void USkeletalMeshInstance::BlendToAlpha(INT Channel, FLOAT Target, FLOAT Time)
{
	if (!ChannelInRange(Channel))
		return;
	MeshAnimChannel& C = Channels(Channel);
	// This only records the request; UpdateAnimation moves the alpha. A Time of 0 or less reaches
	// Target in the first update with a positive delta.
	C.bBlending = 1;
	C.BlendTarget = Target;
	C.BlendTimeLeft = Time;
}

INT USkeletalMeshInstance::EnableChannelNotify(INT Channel, INT bEnable)
{
	if (!ValidateAnimChannel(Channel))
		return 0;
	// The flag is stored inverted so that a zeroed channel starts with its notifies on.
	Channels(Channel).bNotifyDisabled = bEnable == 0;
	return 1;
}

/*-----------------------------------------------------------------------------
    Bone controllers.
-----------------------------------------------------------------------------*/

INT USkeletalMeshInstance::MatchRefBone(FName BoneName)
{
	USkeletalMesh* Skel = GetSkelMesh();
	return Skel ? Skel->MatchRefBone(BoneName) : INDEX_NONE;
}

INT USkeletalMeshInstance::SetBoneScale(INT Slot, FLOAT Scale, FName BoneName)
{
	guard(USkeletalMeshInstance::SetBoneScale);
	if (DWORD(Slot) > DWORD(SKELANIM_MAX_SCALER))
		return 0;
	while (BoneScalers.Num() <= Slot)
	{
		MeshBoneScaler* S = new (BoneScalers) MeshBoneScaler();
		// Slots created on the way to the requested one must be marked unused, because a zero
		// would name bone 0.
		S->Bone = INDEX_NONE;
	}
	MeshBoneScaler& S = BoneScalers(Slot);
	// A scale of 1 or an empty bone name releases the slot. A name the mesh does not know leaves
	// the slot's earlier setting in place.
	if (Scale != 1.f && BoneName != NAME_None)
	{
		const INT Bone = MatchRefBone(BoneName);
		if (Bone >= 0)
		{
			S.Bone = Bone;
			S.BoneName = BoneName;
			S.ScaleUniform = Scale;
		}
	}
	else
	{
		S.Bone = INDEX_NONE;
		S.BoneName = NAME_None;
	}
	return 1;
	unguard;
}

namespace
{
// The director of the bone in the list, or a new one (Bone, BoneName set,
// the rest zero); null when the list is full or the bone unknown.
MeshBoneDirector* FindDirector(TArray<MeshBoneDirector>& List, INT Bone, FName BoneName)
{
	if (List.Num() > SKELANIM_MAX_DIRECTORS - 1 || Bone < 0)
		return nullptr;
	// Entries are matched by name, so SetBoneRotation and SetBoneLocation on one bone fill in the
	// two halves of the same director.
	for (INT i = 0; i < List.Num(); i++)
		if (List(i).BoneName == BoneName)
			return &List(i);
	MeshBoneDirector* D = new (List) MeshBoneDirector();
	D->Bone = Bone;
	D->BoneName = BoneName;
	return D;
}
} // namespace

INT USkeletalMeshInstance::SetBoneRotation(FName BoneName, FRotator Rotation, INT Space, FLOAT Alpha)
{
	MeshBoneDirector* D = FindDirector(BoneDirectors, MatchRefBone(BoneName), BoneName);
	if (!D)
		return 0;
	D->Rotation = Rotation;
	D->Space = Space;
	D->RotationAlpha = Alpha;
	return 1;
}

INT USkeletalMeshInstance::SetBoneLocation(FName BoneName, FVector Translation, FLOAT Alpha)
{
	MeshBoneDirector* D = FindDirector(BoneDirectors, MatchRefBone(BoneName), BoneName);
	if (!D)
		return 0;
	D->Translation = Translation;
	D->TranslationAlpha = Alpha;
	return 1;
}

INT USkeletalMeshInstance::SetBoneDirection(FName BoneName, FRotator Rotation, FVector Translation, FLOAT Alpha,
                                            INT Space)
{
	// Directions live in their own list, so a bone can have an entry here and another in
	// BoneDirectors.
	MeshBoneDirector* D = FindDirector(BoneDirections, MatchRefBone(BoneName), BoneName);
	if (!D)
		return 0;
	D->Rotation = Rotation;
	D->Translation = Translation;
	D->Space = Space;
	D->RotationAlpha = Alpha;
	D->TranslationAlpha = Alpha;
	return 1;
}

/*-----------------------------------------------------------------------------
    Starting a sequence.
-----------------------------------------------------------------------------*/

INT USkeletalMeshInstance::PlayAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT TweenTime, INT bLoop)
{
	guard(USkeletalMeshInstance::PlayAnim);
	if (Channel < 0 || !ValidateAnimChannel(Channel))
	{
		GLog->Logf(TEXT("Invalid active channel: [%i] for MeshInstance [%s]"), Channel, GetName());
		return 0;
	}
	FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(GetAnimNamed(Sequence));
	if (!S)
	{
		GLog->Logf(TEXT("PlayAnim: Sequence '%s' not found for mesh '%s'"), *Sequence,
		           Mesh ? Mesh->GetName() : TEXT("None"));
		return 0;
	}
	if (!Actor)
		return 0;
	UMeshAnimation* Anim = FindAnimObjectForSequence(Sequence);
	if (!Anim)
	{
		GLog->Logf(TEXT("No animation object found which contains sequence [%s]"), *Sequence);
		return 0;
	}
	MeshAnimChannel& C = Channels(Channel);
	C.LinkupIndex = FindLinkedAnimIndex(AnimLinkups, Anim);
	const INT N = S->NumFrames;
	const FLOAT R = S->Rate;
	// A rate that is not a number cannot be played.
	if (N <= 0 || !IsFinite(Rate))
		return 0;
	const FLOAT FN = FLOAT(N);
	// A one-shot refuses a negative rate, while a loop accepts it: there it means a rate tied to
	// the actor's speed.
	if (!bLoop && Rate < 0.f)
		return 0;
	if (!bLoop && Rate == 0.f)
	{
		// A tween to the first frame.
		C.AnimSequence = Sequence;
		C.bAnimLoop = C.bAnimNotify = C.ReservedFlag = 0;
		C.LastFrame = 0.f;
		C.AnimRate = C.OldAnimRate = 0.f;
		C.BaseRate = R / FN;
		// The tween starts at -1/FN, so this rate reaches 0 after TweenTime. With 10 frames and
		// 0.2 seconds it starts at -0.1 and moves 0.5 per second.
		const FLOAT Tween = TweenTime > 0.f ? 1.f / (TweenTime * FN) : 0.f;
		if (TweenTime > 0.f && IsFinite(Tween) && Tween > 0.f)
		{
			C.AnimFrame = -1.f / FN;
			C.TweenRate = Tween;
		}
		else
		{
			C.AnimFrame = 0.f;
			C.TweenRate = 0.f;
		}
		return 1;
	}
	// Script may ask for the same loop again and again; restarting it each time would hold the
	// pose near the first frame.
	if (bLoop && C.AnimSequence == Sequence && C.bAnimLoop && ActorAnimates(Actor, this, Channel))
	{
		// Already looping it: only the speed changes.
		C.ReservedFlag = 0;
		C.BaseRate = R / FN;
		C.AnimRate = C.OldAnimRate = Rate * R / FN;
		return 1;
	}
	// A channel without a sequence has no pose to tween from, so a one-shot starts at once. This
	// also overrides a TweenTime of -1.
	if (!bLoop && C.AnimSequence == NAME_None)
		TweenTime = 0.f;
	const FLOAT StartFrame = bLoop ? 0.0001f : 0.001f;
	C.AnimSequence = Sequence;
	C.BaseRate = R / FN;
	// The fraction at which the last key frame sits: 0.9 for 10 frames. A loop uses the stretch
	// from there to 1 to return to the first frame.
	C.LastFrame = 1.f - 1.f / FN;
	C.AnimRate = Rate * R / FN;
	C.bAnimNotify = S->Notifys.Num() > 0;
	C.bAnimLoop = bLoop ? 1 : 0;
	C.ReservedFlag = 0;
	// A sequence of one frame has no span to play, so it is only tweened to, in 0.1 seconds if no
	// usable time is given. The zero AnimRate makes UpdateAnimation report the end when the tween
	// arrives.
	if (C.LastFrame == 0.f)
	{
		C.bAnimNotify = 0;
		C.AnimRate = 0.f;
		C.AnimFrame = -1.f / FN;
		const FLOAT Tween = TweenTime > 0.f ? 1.f / TweenTime : 10.f;
		C.TweenRate = IsFinite(Tween) && Tween > 0.f ? Tween : 10.f;
	}
	else if (TweenTime > 0.f && IsFinite(1.f / (TweenTime * FN)) && 1.f / (TweenTime * FN) > 0.f)
	{
		C.AnimFrame = -1.f / FN;
		C.TweenRate = 1.f / (TweenTime * FN);
	}
	else if (TweenTime == -1.f)
	{
		C.AnimFrame = -1.f / FN;
		// OldAnimRate still belongs to the previous play here. A positive one sets the tween's
		// pace, and zero gives a tween of 0.025 seconds: with 10 frames, 0.1 at a rate of 4. A
		// negative one follows the actor's speed, with half the new rate as the floor.
		if (C.OldAnimRate > 0.f)
			C.TweenRate = C.OldAnimRate;
		else if (C.OldAnimRate == 0.f)
			C.TweenRate = 1.f / (0.025f * FN);
		else
			C.TweenRate = std::max(0.5f * C.AnimRate, ActorSpeed(Actor) * -C.OldAnimRate);
	}
	else
	{
		C.TweenRate = 0.f;
		C.AnimFrame = StartFrame;
	}
	// Must stay after the tween choice above, which reads the previous play's value.
	C.OldAnimRate = C.AnimRate;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Advancing.
-----------------------------------------------------------------------------*/

void USkeletalMeshInstance::ReportAnimEnd(INT Channel)
{
	// The channel is recorded even when its notifies are off. NotifyAnimEnd can run script, so
	// callers must fetch their channel again afterwards.
	AnimEndChannel = Channel;
	if (ChannelInRange(Channel) && !Channels(Channel).bNotifyDisabled && Actor)
		Actor->NotifyAnimEnd(Channel);
}

void USkeletalMeshInstance::FireNotify(INT Channel, UObject* NotifyObject)
{
	NotifyChannel = Channel;
	if (UAnimNotify* N = Cast<UAnimNotify>(NotifyObject))
		N->Notify(this, Actor);
}

INT USkeletalMeshInstance::UpdateAnimation(FLOAT DeltaSeconds)
{
	guard(USkeletalMeshInstance::UpdateAnimation);
	// A delta that is not a number would spread into the frames and alphas; as zero it advances
	// nothing.
	if (!IsFinite(DeltaSeconds))
		DeltaSeconds = 0.f;
	if (Actor && Actor->bOwnerDrivesAnim && Actor->Owner && appMeshIsSkeletal(Actor->Owner->Mesh))
	{
		// The owner drives the pose (GetFrame copies it).
		if (Status & MESHSTATUS_Replaced)
		{
			ConditionalDestroy();
			delete this;
		}
		return 1;
	}
	SetStatus(MESHSTATUS_Updating);
	bRootMotionDirty = 1;
	for (INT i = 0; i < Channels.Num(); i++)
	{
		{
			MeshAnimChannel& C = Channels(i);
			if (C.bBlending && C.LinkupIndex >= 0 && DeltaSeconds > 0.f)
			{
				// F is the share of the remaining time, which makes the blend linear. From 0 to 1
				// over 0.5 seconds in steps of 0.1, F is 0.2 and then 0.25, giving alphas of 0.2
				// and 0.4.
				const FLOAT F = C.BlendTimeLeft > 0.f ? std::min(DeltaSeconds / C.BlendTimeLeft, 1.f) : 1.f;
				C.BlendAlpha += (C.BlendTarget - C.BlendAlpha) * F;
				C.BlendTimeLeft = std::max(C.BlendTimeLeft - DeltaSeconds, 0.f);
				if (C.BlendTimeLeft <= 0.f)
					C.bBlending = 0;
			}
		}
		FLOAT T = DeltaSeconds;
		// T is the time still to spend. A step runs up to one event (tween end, notify, loop or
		// end) and hands the rest to the next. Four steps bound the work per channel, and time
		// left after them is dropped.
		for (INT Step = 0; Step < 4; Step++)
		{
			// Everything is tested again on each step, since the event before it may have run
			// script that removed the channel, its set or the actor's mesh.
			if (i >= Channels.Num() || !ChannelLinkup(i) || T <= 0.f || !ActorAnimates(Actor, this, i))
				break;
			MeshAnimChannel* C = &Channels(i);
			const FLOAT F0 = C->AnimFrame;
			if (F0 < 0.f)
			{
				const FLOAT F = F0 + C->TweenRate * T;
				if (F < 0.f)
				{
					C->AnimFrame = F;
					break;
				}
				// Keeps the time beyond the end of the tween. From -0.1 at 0.5 per second, a T of
				// 0.5 reaches 0.15, so 0.5 * 0.15 / 0.25 = 0.3 seconds go to the sequence.
				T = F > F0 ? T * F / (F - F0) : 0.f;
				C->AnimFrame = 0.f;
				if (C->AnimRate == 0.f)
					ReportAnimEnd(i);
				continue;
			}
			// A negative rate follows the actor: -0.01 at a speed of 200 gives 2.0, and an actor
			// at rest still plays at 0.3.
			const FLOAT Rate = C->AnimRate < 0.f ? std::max(ActorSpeed(Actor) * -C->AnimRate, 0.3f) : C->AnimRate;
			const FLOAT F = F0 + Rate * T;
			C->AnimFrame = F;
			if (C->bAnimNotify && Actor->Mesh && !C->bNotifyDisabled)
			{
				if (FMeshAnimSeq* S = ChannelSequence(i))
				{
					INT Best = INDEX_NONE;
					for (INT n = 0; n < S->Notifys.Num(); n++)
					{
						const FLOAT Time = S->Notifys(n).Time;
						// Picks the earliest notify after F0 and up to F. The open start keeps the
						// one just fired from firing again, since the next step begins exactly on
						// its time.
						if (F0 < Time && Time <= F && (Best < 0 || Time < S->Notifys(Best).Time))
							Best = n;
					}
					if (Best >= 0)
					{
						const FLOAT Time = S->Notifys(Best).Time;
						UObject* Object = S->Notifys(Best).NotifyObject;
						// Moving from 0.2 to 0.6 in 0.4 seconds with a notify at 0.5 leaves 0.1
						// seconds. The frame is set to the notify's time before the call, so
						// script sees the pose it belongs to.
						T = T * (F - Time) / (F - F0);
						C->AnimFrame = Time;
						NotifyChannel = i;
						if (Object)
							FireNotify(i, Object);
						continue;
					}
				}
			}
			if (C->AnimFrame < C->LastFrame)
				break;
			if (C->bAnimLoop)
			{
				if (C->AnimFrame >= 1.f)
				{
					// Time past 1 carries into the next pass: from 0.8 to 1.2 in 0.4 seconds
					// leaves 0.2. Short of 1 the step has used all its time.
					T = F > F0 ? T * (C->AnimFrame - 1.f) / (C->AnimFrame - F0) : 0.f;
					C->AnimFrame = 0.f;
				}
				else
					T = 0.f;
				// Reports when the last key frame is crossed, not at the wrap. The steps between
				// LastFrame and 1 start at or past it and stay silent.
				if (F0 < C->LastFrame)
					ReportAnimEnd(i);
			}
			else
			{
				const FLOAT Last = C->LastFrame;
				// Read before AnimRate is cleared below, or it would come out false.
				const UBOOL bReport = C->AnimRate > 0.f && !C->bNotifyDisabled;
				C->AnimFrame = Last;
				AnimEndChannel = i;
				// The time left is not lost: if AnimEnd starts another sequence on this channel,
				// the next step advances it by this much. Otherwise the zero rate ends the loop.
				T = F > F0 ? T * (F - Last) / (F - F0) : 0.f;
				// The rate stops before script hears of the end, so a play
				// started from AnimEnd stands.
				C->AnimRate = 0.f;
				if (bReport)
					ReportAnimEnd(i);
			}
		}
		if (i == 0 && Channels.Num() && Actor)
		{
			const MeshAnimChannel& C = Channels(0);
			// Only the base channel is replicated, after its steps and any script they ran. The
			// rate goes out as a multiple of BaseRate, the form PlayAnim takes, and as 0 when
			// there is no base rate.
			Actor->ReplicateAnim(0, C.AnimSequence, C.BaseRate > 0.f ? C.AnimRate / C.BaseRate : 0.f, C.AnimFrame,
			                     C.TweenRate, C.LastFrame, C.bAnimLoop);
		}
	}
	// Deletion waits until here because the loop above uses the instance after each call out. No
	// member may be touched once it is deleted, hence the immediate return.
	if (Status & MESHSTATUS_Replaced)
	{
		ConditionalDestroy();
		delete this;
		return 1;
	}
	SetStatus(MESHSTATUS_Idle);
	return 1;
	unguard;
}
