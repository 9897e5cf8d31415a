// The vertex mesh instance's animation: one channel that plays, loops and
// tweens a sequence of the mesh, advanced with notifies and end-of-animation
// events, and the queries of the mesh-instance interface.
#include "ZrActor.h"
#include "ZrVertMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps one animation position, AnimFrame: negative while tweening in, then a fraction of the
// sequence in which 1 is a full cycle. PlayAnim picks the sequence, the starting position and the
// rates. UpdateAnimation then moves the position by the elapsed time, stops at notifies and at the
// end to call out, and passes the resulting state to the actor for replication. The void pointers
// exchanged by the query methods are FMeshAnimSeq entries inside the mesh's AnimSeqs array, so
// they must not be kept across a change of that array.
UBOOL VertFinite(FLOAT V)
{
	return std::isfinite(V);
}

// Whether the instance's actor still animates this instance (the query may
// replace the instance; a replaced one stops).
UBOOL VertActorAnimates(UVertMeshInstance* I)
{
	return I->Actor && I->Actor->IsAnimating(0) && !(I->Status & MESHSTATUS_Replaced);
}

// Negative rates are multiplied by this speed; a missing or motionless actor gives 0, and the
// callers' lower bounds then set the pace.
FLOAT VertActorSpeed(const AActor* A)
{
	return A ? A->Velocity.Size() : 0.f;
}
} // namespace

UVertMesh* UVertMeshInstance::GetVertMesh() const
{
	return Mesh && Mesh->IsA(UVertMesh::StaticClass()) ? static_cast<UVertMesh*>(Mesh) : nullptr;
}

// The search is linear, and the first of two equal names wins. Null covers a missing mesh, a mesh
// of another type and an unknown name alike.
FMeshAnimSeq* UVertMeshInstance::GetAnimSeq(FName Name)
{
	UVertMesh* M = GetVertMesh();
	if (!M || Name == NAME_None)
		return nullptr;
	for (INT i = 0; i < M->AnimSeqs.Num(); i++)
		if (M->AnimSeqs(i).Name == Name)
			return &M->AnimSeqs(i);
	return nullptr;
}

void UVertMeshInstance::Serialize(FArchive& Ar)
{
	guard(UVertMeshInstance::Serialize);
	Super::Serialize(Ar);
	// The cached pose and tween state can be rebuilt by GetFrame, so persistent archives skip
	// them. Other archives still see CachedMesh as an object reference.
	if (!Ar.IsPersistent())
	{
		Ar << CachedVerts << CachedNormals << LastTweenFrame << TweenSequence;
		Ar << *reinterpret_cast<UObject**>(&CachedMesh) << TweenAlpha;
	}
	unguard;
}

INT UVertMeshInstance::GetAnimCount()
{
	UVertMesh* M = GetVertMesh();
	return M ? M->AnimSeqs.Num() : 0;
}

void* UVertMeshInstance::GetAnimIndexed(INT Index)
{
	UVertMesh* M = GetVertMesh();
	return M && Index >= 0 && Index < M->AnimSeqs.Num() ? &M->AnimSeqs(Index) : nullptr;
}

void* UVertMeshInstance::GetAnimNamed(FName Sequence)
{
	return GetAnimSeq(Sequence);
}

FName UVertMeshInstance::AnimGetName(void* Anim)
{
	return Anim ? static_cast<FMeshAnimSeq*>(Anim)->Name : FName(NAME_None);
}

FName UVertMeshInstance::AnimGetGroup(void* Anim)
{
	const FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(Anim);
	return S && S->Groups.Num() ? S->Groups(0) : FName(NAME_None);
}

INT UVertMeshInstance::AnimIsInGroup(void* Anim, FName Group)
{
	const FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(Anim);
	if (!S)
		return 0;
	for (INT i = 0; i < S->Groups.Num(); i++)
		if (S->Groups(i) == Group)
			return 1;
	return 0;
}

FLOAT UVertMeshInstance::AnimGetFrameCount(void* Anim)
{
	return Anim ? FLOAT(static_cast<FMeshAnimSeq*>(Anim)->NumFrames) : 0.f;
}

FLOAT UVertMeshInstance::AnimGetRate(void* Anim)
{
	return Anim ? static_cast<FMeshAnimSeq*>(Anim)->Rate : 0.f;
}

INT UVertMeshInstance::AnimGetNotifyCount(void* Anim)
{
	return Anim ? static_cast<FMeshAnimSeq*>(Anim)->Notifys.Num() : 0;
}

FLOAT UVertMeshInstance::AnimGetNotifyTime(void* Anim, INT Index)
{
	const FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(Anim);
	return S && Index >= 0 && Index < S->Notifys.Num() ? S->Notifys(Index).Time : 0.f;
}

const TCHAR* UVertMeshInstance::AnimGetNotifyText(void* Anim, INT Index)
{
	const FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(Anim);
	return S && Index >= 0 && Index < S->Notifys.Num() ? *S->Notifys(Index).Function : TEXT("");
}

UAnimNotify* UVertMeshInstance::AnimGetNotifyObject(void* Anim, INT Index)
{
	const FMeshAnimSeq* S = static_cast<FMeshAnimSeq*>(Anim);
	return S && Index >= 0 && Index < S->Notifys.Num() ? Cast<UAnimNotify>(S->Notifys(Index).NotifyObject) : nullptr;
}

INT UVertMeshInstance::IsAnimating(INT Channel)
{
	if (!Actor || Channel != 0)
		return 0;
	// A negative frame means a tween is running, so TweenRate decides; from 0 on AnimRate does. A
	// finished one-shot has AnimRate 0 and therefore counts as not animating.
	return AnimSequence != NAME_None && (AnimFrame < 0.f ? TweenRate : AnimRate) != 0.f;
}

INT UVertMeshInstance::StopAnimating()
{
	if (!Actor)
		return 0;
	AnimRate = 0.f;
	AnimSequence = NAME_None;
	AnimFrame = 0.f;
	return 1;
}

INT UVertMeshInstance::IsAnimLooping(INT)
{
	return bAnimLoop;
}

INT UVertMeshInstance::IsAnimPastLastFrame(INT)
{
	return AnimFrame >= LastFrame;
}

// The current cycle is not cut short: UpdateAnimation ends it as a one-shot once the position
// reaches LastFrame.
INT UVertMeshInstance::AnimStopLooping(INT)
{
	bAnimLoop = 0;
	return 1;
}

FName UVertMeshInstance::GetActiveAnimSequence(INT Channel)
{
	return Channel == 0 ? AnimSequence : FName(NAME_None);
}

FLOAT UVertMeshInstance::GetActiveAnimRate(INT Channel)
{
	return Channel == 0 ? AnimRate : 0.f;
}

FLOAT UVertMeshInstance::GetActiveAnimFrame(INT Channel)
{
	return Channel == 0 ? AnimFrame : 0.f;
}

void UVertMeshInstance::SetAnimFrame(INT, FLOAT Frame, INT UnitFlag)
{
	// A frame number needs a sequence of at least two frames; otherwise the
	// value is kept as given (as skeletal instances do).
	const FMeshAnimSeq* S = UnitFlag ? GetAnimSeq(AnimSequence) : nullptr;
	AnimFrame = S && S->NumFrames >= 2 ? Frame / FLOAT(S->NumFrames - 1) : Frame;
}

// Sets the pose without touching the rates or the loop flag, so a rate left by an earlier play
// keeps moving the frame. The name is not checked here.
INT UVertMeshInstance::AnimForcePose(FName Sequence, FLOAT Frame, FLOAT, INT Channel)
{
	if (Channel != 0)
	{
		GLog->Logf(TEXT("Invalid active channel: [%i] for MeshInstance [%s]"), Channel, GetName());
		return 0;
	}
	AnimSequence = Sequence;
	AnimFrame = Frame;
	return 1;
}

INT UVertMeshInstance::PlayAnim(INT, FName Sequence, FLOAT PlayRate, FLOAT TweenTime, INT Loop)
{
	guard(UVertMeshInstance::PlayAnim);
	FMeshAnimSeq* Seq = GetAnimSeq(Sequence);
	// A sequence without frames counts as none (nothing could play it).
	if (!Seq || Seq->NumFrames < 1)
	{
		GLog->Logf(TEXT("PlayAnim: Sequence '%s' not found for mesh '%s'"), *Sequence,
		           Mesh ? Mesh->GetName() : TEXT("None"));
		return 0;
	}
	if (!Actor || !VertFinite(PlayRate))
		return 0;
	if (!VertFinite(TweenTime))
		TweenTime = 0.f;
	const FLOAT N = FLOAT(Seq->NumFrames);
	const FLOAT SeqRate = Seq->Rate;
	if (!Loop)
	{
		if (PlayRate < 0.f)
			return 0;
		if (PlayRate == 0.f)
		{
			// A tween into the sequence only.
			AnimSequence = Sequence;
			bAnimLoop = 0;
			LastFrame = 0.f;
			bAnimNotify = 0;
			AnimRate = 0.f;
			OldAnimRate = 0.f;
			// The tween covers 1/N of the sequence in TweenTime seconds. With N = 10 and 0.2
			// seconds it starts at -0.1 and moves 0.5 per second. A tiny time can overflow the
			// rate, which then counts as no tween.
			const FLOAT Rate = TweenTime > 0.f ? 1.f / (TweenTime * N) : 0.f;
			if (TweenTime > 0.f && VertFinite(Rate))
			{
				TweenRate = Rate;
				AnimFrame = -1.f / N;
			}
			else
			{
				AnimFrame = 0.f;
				TweenRate = 0.f;
			}
			return 1;
		}
		// With no current sequence there is no pose to tween from, so a one-shot starts at once.
		if (AnimSequence == NAME_None)
			TweenTime = 0.f;
	}
	else if (AnimSequence == Sequence && bAnimLoop && Actor->IsAnimating(0))
	{
		// The same loop is already running: a repeated call changes its speed but keeps its
		// position, so calling this every tick does not restart it.
		AnimRate = OldAnimRate = PlayRate * SeqRate / N;
		return 1;
	}
	AnimSequence = Sequence;
	// The last frame's own position: 0.9 for 10 frames. From there to 1 a loop blends back into
	// its first frame.
	LastFrame = 1.f - 1.f / N;
	// Converts frames per second to cycles per second: 30 frames per second over 10 frames gives
	// 3.
	AnimRate = PlayRate * SeqRate / N;
	bAnimNotify = Seq->Notifys.Num() != 0;
	bAnimLoop = Loop != 0;
	if (Seq->NumFrames == 1)
	{
		// One frame: a tween to it, never playing.
		LastFrame = 0.f;
		bAnimNotify = 0;
		TweenRate = TweenTime > 0.f ? 1.f / TweenTime : 10.f;
		AnimRate = 0.f;
		AnimFrame = -1.f / N;
		OldAnimRate = 0.f;
		return 1;
	}
	const FLOAT Rate = TweenTime > 0.f ? 1.f / (TweenTime * N) : 0.f;
	if (TweenTime > 0.f && VertFinite(Rate))
	{
		AnimFrame = -1.f / N;
		TweenRate = Rate;
	}
	else if (TweenTime == -1.f)
	{
		// At the previous play's speed.
		AnimFrame = -1.f / N;
		// OldAnimRate still holds the previous play's rate here. Without one, the tween takes
		// 0.025 seconds: for N = 10 the rate is 4 over a distance of 0.1.
		if (OldAnimRate > 0.f)
			TweenRate = OldAnimRate;
		else if (OldAnimRate < 0.f)
			TweenRate = std::max(0.5f * AnimRate, -OldAnimRate * VertActorSpeed(Actor));
		else
			TweenRate = 1.f / (0.025f * N);
	}
	else
	{
		TweenRate = 0.f;
		AnimFrame = Loop ? 0.0001f : 0.001f;
	}
	// Stored after the tween branch, which needs the previous value.
	OldAnimRate = AnimRate;
	return 1;
	unguard;
}

INT UVertMeshInstance::UpdateAnimation(FLOAT DeltaSeconds)
{
	guard(UVertMeshInstance::UpdateAnimation);
	if (!VertFinite(DeltaSeconds))
		DeltaSeconds = 0.f;
	SetStatus(MESHSTATUS_Updating);
	// Each pass runs up to one event and carries the unused time into the next. The condition is
	// tested again because an event may stop the animation or replace the instance. At most four
	// passes run per call.
	for (INT Pass = 0; Pass < 4 && DeltaSeconds > 0.f && VertActorAnimates(this); Pass++)
	{
		const FLOAT OldFrame = AnimFrame;
		if (AnimFrame < 0.f)
		{
			AnimFrame += TweenRate * DeltaSeconds;
			if (AnimFrame < 0.f)
				break;
			// The tween ended within the step: the time left after it.
			DeltaSeconds = AnimFrame > OldFrame ? DeltaSeconds * AnimFrame / (AnimFrame - OldFrame) : 0.f;
			AnimFrame = 0.f;
			if (AnimRate == 0.f)
				Actor->NotifyAnimEnd(0);
			continue;
		}
		// A negative rate follows the actor's speed: -0.002 at speed 400 gives 0.8 per second,
		// while at speed 100 the minimum of 0.3 applies.
		AnimFrame += (AnimRate >= 0.f ? AnimRate : std::max(0.3f, -AnimRate * VertActorSpeed(Actor))) * DeltaSeconds;
		if (bAnimNotify && Actor->Mesh)
			if (FMeshAnimSeq* S = GetAnimSeq(AnimSequence))
			{
				INT Best = INDEX_NONE;
				FLOAT BestDist = 100000.f;
				for (INT n = 0; n < S->Notifys.Num(); n++)
				{
					const FLOAT Time = S->Notifys(n).Time;
					// Finds the earliest notify passed in this step. The strict lower bound keeps
					// one just delivered from firing again on the next pass.
					if (OldFrame < Time && Time <= AnimFrame && Time - OldFrame < BestDist)
					{
						Best = n;
						BestDist = Time - OldFrame;
					}
				}
				if (Best >= 0)
				{
					const FLOAT Time = S->Notifys(Best).Time;
					UAnimNotify* Object = Cast<UAnimNotify>(S->Notifys(Best).NotifyObject);
					DeltaSeconds = AnimFrame > OldFrame ? DeltaSeconds * (AnimFrame - Time) / (AnimFrame - OldFrame) : 0.f;
					// The position goes back to the notify before the call, so the handler sees
					// the frame it belongs to and may start another sequence without being
					// overwritten.
					AnimFrame = Time;
					if (Object)
						Object->Notify(this, Actor);
					continue;
				}
			}
		if (AnimFrame < LastFrame)
			break;
		if (bAnimLoop)
		{
			if (AnimFrame < 1.f)
				DeltaSeconds = 0.f;
			else
			{
				DeltaSeconds = DeltaSeconds * (AnimFrame - 1.f) / (AnimFrame - OldFrame);
				AnimFrame = 0.f;
			}
			// Sent on the pass that crosses LastFrame, not again when the same cycle later wraps
			// at 1.
			if (OldFrame < LastFrame)
				Actor->NotifyAnimEnd(0);
		}
		else
		{
			DeltaSeconds = AnimFrame > OldFrame ? DeltaSeconds * (AnimFrame - LastFrame) / (AnimFrame - OldFrame) : 0.f;
			AnimFrame = LastFrame;
			// The stopped state is set before the event, so a PlayAnim made from the handler
			// survives.
			AnimRate = 0.f;
			Actor->NotifyAnimEnd(0);
		}
	}
	if (Actor)
		Actor->ReplicateAnim(0, AnimSequence, AnimRate, AnimFrame, TweenRate, LastFrame, bAnimLoop);
	if (Status & MESHSTATUS_Replaced)
	{
		// An event replaced this instance while it was updating, so it was kept alive until now.
		// No member may be used after the delete, and callers must not use the pointer either.
		ConditionalDestroy();
		delete this;
		return 1;
	}
	SetStatus(MESHSTATUS_Idle);
	return 1;
	unguard;
}
