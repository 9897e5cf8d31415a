// Skeletal pose evaluation: track sampling, channel poses, the blended pose
// with its bone controllers, the owner's copy, mesh-to-world, root motion
// and the bone queries.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrMeshMatrices.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>

// Bone directors in EvaluatePose read the axes of this result as the rows of a rotation, so a
// change of convention here would turn their bones the wrong way.
FCoords appRotatorFrame(const FRotator& R)
{
	return GMath.UnitCoords / R;
}

namespace
{
// A 3x3 matrix whose rows are a coordinate system's axes.
struct FAxes
{
	// Bone spaces keep the transpose of this layout, which is why the callers transpose at some
	// points before they multiply.
	FVector R[3];
	static FAxes Of(const FCoords& C) { return {{C.XAxis, C.YAxis, C.ZAxis}}; }
	FAxes Transposed() const
	{
		return {{FVector(R[0].X, R[1].X, R[2].X), FVector(R[0].Y, R[1].Y, R[2].Y), FVector(R[0].Z, R[1].Z, R[2].Z)}};
	}
	// Row i of the product is row i of the left matrix taken through the right one, so with row
	// vectors the left rotation acts first. If the left row 0 is (0, 1, 0), the result's row 0 is
	// B.R[1].
	FAxes operator*(const FAxes& B) const
	{
		FAxes Out;
		for (INT i = 0; i < 3; i++)
			Out.R[i] = B.R[0] * R[i].X + B.R[1] * R[i].Y + B.R[2] * R[i].Z;
		return Out;
	}
	void Into(FCoords& C) const
	{
		C.XAxis = R[0];
		C.YAxis = R[1];
		C.ZAxis = R[2];
	}
};

FVector SafeNormalVector(const FVector& V)
{
	// Vectors shorter than about 0.0001 come back unchanged, which avoids a division by zero, so
	// the result can be zero and need not be of unit length. (3, 4, 0) has S = 25 and becomes
	// (0.6, 0.8, 0).
	const FLOAT S = V.SizeSquared();
	return S < 1e-8f ? V : V * (1.f / appSqrt(S));
}

// A key of one bone collected for the blend.
struct FTwitch
{
	// Rotation and Offset are relative to the parent bone, like the cached pose they are blended
	// into.
	FQuat Rotation;
	FVector Offset;
	INT Bone;
	// Channel 0 overwrites the pose; a key of a higher channel is blended with that channel's
	// ramped weight.
	INT Channel;
};
// A mesh-space orientation a channel gives its start bone.
struct FBend
{
	// Taken from SetupChannelPose, so it is the bone's place when the whole skeleton follows that
	// channel alone.
	FCoords Coords;
	INT Bone;
	INT Channel;
	INT Kind; // 0 global-pose stage, 1 tween
	// Read for tweens only, where it holds the channel's TweenAlpha; the other kind uses the
	// ramped weight by itself.
	FLOAT Weight;
};

// A channel's weight with its fade-in ramp.
FLOAT RampedAlpha(const MeshAnimChannel& C)
{
	// BlendInTime is measured in the same unit as AnimFrame, not in seconds. With BlendAlpha 0.8
	// and BlendInTime 0.25, frame 0.1 gives 0.8 * 0.1 / 0.25 = 0.32. A channel with a ramp weighs
	// nothing while its frame is negative, that is, while it tweens.
	FLOAT A = C.BlendAlpha;
	if (C.BlendInTime > 0.f)
	{
		if (C.AnimFrame < 0.f)
			A = 0.f;
		else if (C.AnimFrame < C.BlendInTime)
			A = C.BlendAlpha * C.AnimFrame / C.BlendInTime;
	}
	return A;
}

const AnalogTrack* TrackOf(const MotionChunk* Chunk, INT Track)
{
	// A null result covers a missing chunk, an unmapped bone (a negative index) and an index past
	// the tracks; the callers treat all three as "this bone has no key".
	return Chunk && Track >= 0 && Track < Chunk->Tracks.Num() ? &Chunk->Tracks(Track) : nullptr;
}

void RefLocal(const USkeletalMesh& Mesh, INT Bone, FQuat& Q, FVector& P)
{
	Q = Mesh.RefSkeleton(Bone).Orientation;
	P = Mesh.RefSkeleton(Bone).Position;
}

// The processor time of a scope, added to an engine counter.
struct FCycleScope
{
	INT Index;
	DWORD Start;
	explicit FCycleScope(INT InIndex) : Index(InIndex), Start(appCycles()) {}
	// Counting in the destructor covers each way out of the scope, early returns included.
	~FCycleScope() { GStats.AddDword(Index, appCycles() - Start); }
};

struct FFlagScope
{
	INT& Flag;
	explicit FFlagScope(INT& InFlag) : Flag(InFlag) { Flag = 1; }
	// The flag is cleared, not restored to an earlier value, so two of these must not nest on one
	// flag. GetFrame tests the flag before it makes the scope.
	~FFlagScope() { Flag = 0; }
};
} // namespace

/*-----------------------------------------------------------------------------
    Sampling.
-----------------------------------------------------------------------------*/

void GetTrackRotPos(const MotionChunk* Chunk, INT Track, FLOAT Time, FQuat& Rotation, FVector& Position)
{
	// Finds the key k at or before Time and its follower n, then blends between them by the
	// fraction w. Time is in the units of KeyTimes, not a 0..1 frame.
	const AnalogTrack* T = TrackOf(Chunk, Track);
	if (!T || !T->KeyTimes.Num() || !T->KeyRotations.Num())
	{
		Rotation = FQuat(0, 0, 0, 1);
		Position = FVector(0, 0, 0);
		return;
	}
	const TArray<FLOAT>& Times = T->KeyTimes;
	const INT N = Times.Num();
	INT k = 0;
	if (N <= 1)
		k = 0;
	else if (N <= 30)
	{
		// Starts from the last key, which stands if no later key exceeds Time. With key times 0,
		// 10, 20 and Time 12, the first later key is i = 2, so k = 1.
		k = N - 1;
		for (INT i = 1; i < N; i++)
			if (Time < Times(i))
			{
				k = i - 1;
				break;
			}
	}
	else if (Time < Times(1))
		k = 0;
	else if (Time >= Times(N - 1))
		k = N - 1;
	else
	{
		// Long tracks are searched from the middle with a step that halves down to 1 and then
		// stays there. With 101 keys d starts at 50 and the moves are 25, 12, 6, 3, 1, 1 and so
		// on, until Times(d) <= Time < Times(d + 1).
		INT d = (N - 1) / 2, Step = d;
		UBOOL bFound = 0;
		// The round limit makes the loop end even if the key times are not in order; the position
		// reached by then is used.
		for (INT Round = 0; Round < 32 && !bFound; Round++)
		{
			if (Step > 1)
				Step /= 2;
			// Must come before the tests below, which read Times(d + 1).
			if (d >= N - 1)
			{
				k = N - 1;
				bFound = 1;
			}
			else if (Time < Times(d))
				d = std::max(d - Step, 0);
			else if (Time < Times(d + 1))
			{
				k = d;
				bFound = 1;
			}
			else
				d = std::min(d + Step, N - 1);
		}
		if (!bFound)
			k = d;
	}
	// The loader guarantees one rotation per key time; sampling stays inside
	// whatever it is given.
	k = std::min(k, T->KeyRotations.Num() - 1);
	// The last key is followed by key 0, so a looping animation closes smoothly. In a track with
	// one key n equals k and nothing is blended.
	const INT n = k + 1 < std::min(N, T->KeyRotations.Num()) ? k + 1 : 0;
	FLOAT w = 0.f;
	if (n != k)
	{
		// From the last key the span runs to the end of the track. With TrackTime 30, a last key
		// at 28 and Time 29, the span is 2 and w is 0.5. A span near zero goes straight to the
		// next key instead of dividing by it.
		const FLOAT Span = n > k ? std::fabs(Times(n) - Times(k)) : Chunk->TrackTime - Times(k);
		w = Span > 0.0001f ? (Time - Times(k)) / Span : 1.f;
	}
	if (n == k || w == 0.f)
		Rotation = T->KeyRotations(k);
	else
		FastSlerpNormQuat(&T->KeyRotations(k), &T->KeyRotations(n), w, &Rotation);
	const TArray<FVector>& Pos = T->KeyPositions;
	// A single position holds for the whole track, so a track may have many rotations and one
	// position.
	if (Pos.Num() > 1)
	{
		// Both indices are clamped because there may be fewer positions than key times.
		const INT pk = std::min(k, Pos.Num() - 1), pn = std::min(n, Pos.Num() - 1);
		Position = (n == k || w == 0.f) ? Pos(pk) : Pos(pk) + (Pos(pn) - Pos(pk)) * w;
	}
	else
		Position = Pos.Num() ? Pos(0) : FVector(0, 0, 0);
}

void SetupChannelPose(USkeletalMesh& Mesh, FCoords& BoneCoords, INT Bone, TArray<FQuat>& Rotations,
                      TArray<FVector>& Positions, const MotionChunk* Chunk, MeshAnimLinkup* Linkup, FLOAT Time,
                      USkeletalMeshInstance* /*Instance*/)
{
	// Without a linkup Num is 0: both arrays come back empty and BoneCoords is the unit system.
	const INT Num = std::min(Linkup ? Linkup->BoneMap.Num() : 0, Mesh.RefSkeleton.Num());
	Rotations.Empty(Num);
	Positions.Empty(Num);
	Rotations.AddZeroed(Num);
	Positions.AddZeroed(Num);
	TArray<FCoords> Temp;
	Temp.AddZeroed(Num);
	for (INT i = 0; i < Num; i++)
	{
		// Bones without a track take the reference pose, so the chain of parents down to the
		// requested bone has no gaps.
		if (TrackOf(Chunk, Linkup->BoneMap(i)))
			GetTrackRotPos(Chunk, Linkup->BoneMap(i), Time, Rotations(i), Positions(i));
		else
			RefLocal(Mesh, i, Rotations(i), Positions(i));
		FQuatToFCoordsFast(Rotations(i), Positions(i), Temp(i));
	}
	// Relies on parents being stored before their children: Temp(parent) is already in mesh space
	// when a child is reached. Only Temp changes here; the returned rotations and positions stay
	// relative to the parent.
	for (INT i = 1; i < Num; i++)
		Temp(i) = Temp(i).ApplyPivot(Temp(Mesh.RefSkeleton(i).ParentIndex));
	BoneCoords = Bone >= 0 && Bone < Num ? Temp(Bone) : GMath.UnitCoords;
}

/*-----------------------------------------------------------------------------
    Mesh to world.
-----------------------------------------------------------------------------*/

FCoords USkeletalMeshInstance::BuildMeshCoords(UBOOL bAddOrigin) const
{
	// Builds the transform that takes mesh-space points to the world. It must agree with
	// MeshToWorld, which writes the same factors in the opposite order.
	USkeletalMesh* Skel = GetSkelMesh();
	if (!Actor || !Skel)
		return GMath.UnitCoords;
	FCoords C = GMath.UnitCoords;
	// Physics places the actor itself, so the pivot, the mesh's own rotation and its origin are
	// left out here and in MeshToWorld.
	if (bPhysicsPose)
		C = C * Actor->Location * Actor->Rotation;
	else
		C = C * (Actor->Location + Actor->PrePivot) * Actor->Rotation * Skel->RotOrigin;
	const FVector S(Skel->Scale.X * Actor->DrawScale * Actor->DrawScale3D.X,
	                Skel->Scale.Y * Actor->DrawScale * Actor->DrawScale3D.Y,
	                Skel->Scale.Z * Actor->DrawScale * Actor->DrawScale3D.Z);
	C *= FScale(S, 0.f, SHEER_None);
	// A point has the coordinate system's origin subtracted when it is transformed, so adding the
	// mesh origin here moves mesh points by its negative. GetFrame asks for this shift; root
	// motion does not.
	if (bAddOrigin && !bPhysicsPose)
		C.Origin += Skel->Origin;
	return C;
}

FMatrix USkeletalMeshInstance::MeshToWorld()
{
	guard(USkeletalMeshInstance::MeshToWorld);
	USkeletalMesh* Skel = GetSkelMesh();
	if (!Actor || !Skel)
		return FMatrix::Identity;
	// The pivot is written to the mesh, not to this instance, so BuildMeshCoords and other
	// instances of the same mesh read it afterwards too.
	if (AInventory* Item = Cast<AInventory>(Actor))
		if (Item->bUseViewPivot)
			Skel->RotOrigin = Item->ViewPivot;
	const FVector S(Actor->DrawScale3D.X * Actor->DrawScale * Skel->Scale.X,
	                Actor->DrawScale3D.Y * Actor->DrawScale * Skel->Scale.Y,
	                Actor->DrawScale3D.Z * Actor->DrawScale * Skel->Scale.Z);
	// Matrices act on row vectors, so they apply from left to right: scale, mesh rotation, actor
	// rotation, translation.
	FMatrix M = appMeshScaleMatrix(S);
	if (bPhysicsPose)
		M = M * appMeshRotationMatrix(Actor->Rotation) * appMeshTranslationMatrix(Actor->Location);
	else
		M = M * appMeshRotationMatrix(Skel->RotOrigin) * appMeshRotationMatrix(Actor->Rotation) *
		    appMeshTranslationMatrix(Actor->Location + Actor->PrePivot);
	// Put in front of the product, so the shift happens in unscaled mesh units before anything
	// else.
	if (!bPhysicsPose && !bSkipMeshOrigin)
		M = appMeshTranslationMatrix(-Skel->Origin) * M;
	return M;
	unguard;
}

/*-----------------------------------------------------------------------------
    The pose.
-----------------------------------------------------------------------------*/

FCoords appWorldPoseToMeshSpace(const FCoords& World, const FMatrix& MeshToWorld)
{
	// The mesh-to-world rows are the mesh axes in world space, each scaled
	// by the mesh's scale on that axis (scale, then rotation, then the
	// translation in the last row).
	FVector Axis[3], Scale;
	for (INT j = 0; j < 3; j++)
	{
		const FVector Row(MeshToWorld.M[j][0], MeshToWorld.M[j][1], MeshToWorld.M[j][2]);
		const FLOAT Length = Row.Size();
		// A row that has collapsed to zero gets scale 1 and the default axis, so a mesh flattened
		// on one axis does not cause a division by zero.
		Scale[j] = Length > 1e-6f ? Length : 1.f;
		Axis[j] = Length > 1e-6f ? Row / Length : FVector(j == 0, j == 1, j == 2);
	}
	const FVector Offset = World.Origin - FVector(MeshToWorld.M[3][0], MeshToWorld.M[3][1], MeshToWorld.M[3][2]);
	FCoords Out(FVector(0, 0, 0));
	// The dot product measures the offset along the mesh axis in world units and the division
	// returns it to mesh units: 10 world units along an axis scaled by 2 become 5.
	for (INT j = 0; j < 3; j++)
		Out.Origin[j] = (Offset | Axis[j]) / Scale[j];
	// The bone's axes (rows of its rotation in the world) seen from the
	// mesh's axes, stored the way bone spaces keep them.
	const FVector* Bone[3] = {&World.XAxis, &World.YAxis, &World.ZAxis};
	FVector* Dest[3] = {&Out.XAxis, &Out.YAxis, &Out.ZAxis};
	// Component i of stored axis j is bone axis i seen along mesh axis j, the transpose of a
	// matrix with the bone's axes as rows. The mesh scale stays out because Axis has unit length.
	for (INT j = 0; j < 3; j++)
		for (INT i = 0; i < 3; i++)
			(*Dest[j])[i] = *Bone[i] | Axis[j];
	return Out;
}

void USkeletalMeshInstance::ForceBoneRefresh()
{
	if (!Actor)
		return;
	// GetFrame wants a variable for the LOD request; its value is not used here.
	INT LOD = 0;
	GetFrame(Actor, nullptr, nullptr, 0, LOD, GETFRAME_Bones);
}

void USkeletalMeshInstance::ForceGetFrame()
{
	// Older than this tick, or built earlier in this tick before the
	// animation moved on (a timer reading the hand after the update).
	const UBOOL bMoved = Channels.Num() && Channels(0).AnimFrame != LastAnimFrame;
	if (Actor && (!BoneSpaces.Num() || GTicks > LastGTicks || bMoved))
		ForceBoneRefresh();
}

void USkeletalMeshInstance::GetFrame(AActor* Owner, FLevelSceneNode* SceneNode, FVector* Verts, INT Size,
                                     INT& LODRequest, DWORD Mode)
{
	guard(USkeletalMeshInstance::GetFrame);
	USkeletalMesh* Skel = GetSkelMesh();
	// An owner's copy that comes back here keeps the last pose.
	if (!Skel || InGetFrame)
		return;
	// Set for the whole evaluation, including the call into the owner's instance, so a chain of
	// owners that leads back here stops at the test above.
	FFlagScope Busy(InGetFrame);
	FCycleScope Cycles(GEngineStats.STATS_Mesh_Pose);
	const INT NumBones = Skel->RefSkeleton.Num();
	ValidateAnimChannel(0);

	// The pose source: the owner when it drives the animation.
	const UBOOL bOwnerCopy = Owner && Owner->bOwnerDrivesAnim && Owner->Owner;
	AActor* Source = bOwnerCopy ? Owner->Owner : Owner;
	// A source without a skeletal mesh falls back to this mesh.
	USkeletalMesh* SourceMesh = Source && appMeshIsSkeletal(Source->Mesh) ? Source->Mesh->GetUSkeletalMesh() : Skel;
	USkeletalMeshInstance* SourceInst =
	    bOwnerCopy ? SourceMesh->MeshGetInstance(Source)->GetUSkeletalMeshInstance() : this;
	if (!SourceInst)
		return;
	// An instance without channels reads as -1 here and in the stamp below, so the two still
	// compare equal.
	const FLOAT SourceFrame = SourceInst->Channels.Num() ? SourceInst->Channels(0).AnimFrame : -1.f;
	// Has to be worked out before the stamps below are written: when the source is this instance,
	// they would make a stale pose look fresh.
	UBOOL bFresh = SourceInst->LastGTicks == GTicks && SourceInst->LastAnimFrame == SourceFrame;
	if (bOwnerCopy && !bFresh)
		SourceInst->GetFrame(Source, nullptr, Verts, Size, LODRequest, Mode);
	// A root-only request leaves the stamps alone, because it evaluates no pose and a later bone
	// query in the same tick must still do so.
	if (Mode != GETFRAME_RootOnly)
	{
		LastAnimFrame = SourceInst->Channels.Num() ? SourceInst->Channels(0).AnimFrame : -1.f;
		LastGTicks = GTicks;
	}
	// A changed bone count, as after a change of mesh, makes the old pose useless as a start for
	// tweens. Clearing LastTweenFrame restarts them, and clearing bCachedPoseValid sends negative
	// frames to plain sampling at time 0 for this evaluation.
	if (!CachedOrientations.Num() || CachedOrientations.Num() != NumBones || CachedPositions.Num() != NumBones)
	{
		CachedOrientations.Empty(NumBones);
		CachedPositions.Empty(NumBones);
		CachedOrientations.AddZeroed(NumBones);
		CachedPositions.AddZeroed(NumBones);
		for (INT c = 0; c < Channels.Num(); c++)
			Channels(c).LastTweenFrame = 0.f;
		bCachedPoseValid = 0;
		bFresh = 0;
	}
	if (BoneSpaces.Num() != NumBones)
	{
		BoneSpaces.Empty(NumBones);
		BoneSpaces.AddZeroed(NumBones);
		bFresh = 0;
	}
	// Refreshed before the pose, because the bone directions in EvaluatePose read it.
	MeshCoords = BuildMeshCoords(1);
	// Built once and kept on the mesh for all its instances: reference bones are chained into mesh
	// space, then inverted. ComputeSkinVerts uses these to take a skin point from the reference
	// pose into its bone.
	if (!Skel->RefBasesInverse.Num())
	{
		TArray<FCoords> Ref;
		Ref.AddZeroed(NumBones);
		for (INT b = 0; b < NumBones; b++)
		{
			FQuatToFCoordsFast(Skel->RefSkeleton(b).Orientation, Skel->RefSkeleton(b).Position, Ref(b));
			if (b > 0)
				Ref(b) = Ref(b).ApplyPivot(Ref(Skel->RefSkeleton(b).ParentIndex));
		}
		Skel->RefBasesInverse.Empty(NumBones);
		for (INT b = 0; b < NumBones; b++)
			Skel->RefBasesInverse.AddItem(Ref(b).PivotInverse());
	}

	// The owner's copy: bones matched by name.
	if (bOwnerCopy && SourceInst != this && SourceInst->BoneSpaces.Num())
	{
		// The linkup is reused only if it is the single one, points to the owner's mesh and has no
		// animation; otherwise the map of bone names is made anew.
		if (AnimLinkups.Num() != 1 || AnimLinkups(0).LinkedMesh != SourceMesh || AnimLinkups(0).Anim)
		{
			ClearSkelAnims();
			MeshAnimLinkup* Link = new (AnimLinkups) MeshAnimLinkup();
			Link->LinkedMesh = SourceMesh;
			LinkMeshBonesToMesh(Skel, SourceMesh, *Link);
		}
		const TArray<INT>& Map = AnimLinkups(0).BoneMap;
		for (INT b = 0; b < NumBones; b++)
		{
			// A bone with no counterpart in the owner gets the unit system, not its reference
			// pose.
			const INT From = b < Map.Num() ? Map(b) : INDEX_NONE;
			BoneSpaces(b) =
			    From >= 0 && From < SourceInst->BoneSpaces.Num() ? SourceInst->BoneSpaces(From) : GMath.UnitCoords;
		}
		// An owner's copy ends here, so this instance's own channels, scalers and directors have
		// no effect on it.
		return;
	}

	ActualizeAnimLinkups();
	// A pose already evaluated in this tick at this frame stands; the
	// view's outputs are made again.
	const UBOOL bEvaluate = !bFresh || GIsEditor;
	// Root sampling reads the cached pose of the last evaluation and does not evaluate a new one.
	if (Mode == GETFRAME_RootOnly)
	{
		if (bEvaluate)
			SampleRoot();
		return;
	}
	if (bEvaluate)
		EvaluatePose(*Skel);
	DrawPoseDebug(Owner, Source, SceneNode, *Skel);
	unguard;
}

void USkeletalMeshInstance::EvaluatePose(USkeletalMesh& SkelMesh)
{
	guard(USkeletalMeshInstance::EvaluatePose);
	// Works in four stages: collect each channel's keys, blend them in order into the cached
	// parent-relative pose, write that to BoneSpaces with the local adjustments, then walk down
	// the skeleton to turn BoneSpaces into mesh space. The cached pose outlives the call, as
	// tweens start from it.
	USkeletalMesh* Skel = &SkelMesh;
	const INT NumBones = Skel->RefSkeleton.Num();
	CurrentSkelAnim(0);
	// 0 means no channel touched the bone, 1 that it was set in this evaluation, 2 that it keeps
	// the previous pose.
	TArray<BYTE> Marks;
	Marks.AddZeroed(NumBones);
	TArray<FTwitch> Twitches;
	TArray<FBend> Bends;
	// Marks the bones a channel drives: its StartBone and everything below it.
	TArray<BYTE> Mask;
	Mask.AddZeroed(NumBones);
	TArray<FQuat> PoseRot;
	TArray<FVector> PosePos;
	for (INT c = 0; c < Channels.Num(); c++)
	{
		MeshAnimChannel& C = Channels(c);
		// Channel 0 is the base and counts in full whatever its BlendAlpha says.
		const FLOAT Weight = c == 0 ? 1.f : C.BlendAlpha;
		MeshAnimLinkup* Link = ChannelLinkup(c);
		if (!(Weight > 0.f) || !Link || !Link->BoneMap.Num())
			continue;
		UMeshAnimation* Anim = Link->Anim;
		FMeshAnimSeq* Seq = Anim ? Anim->GetAnimSeq(C.AnimSequence) : nullptr;
		const MotionChunk* Chunk = Anim ? Anim->GetMovement(C.AnimSequence) : nullptr;
		// AnimFrame runs from 0 to 1 over the sequence: frame 0.25 of a track time of 40 samples
		// at 10.
		const FLOAT T = Seq && Chunk ? std::clamp(C.AnimFrame, 0.f, 1.f) * Chunk->TrackTime : 0.f;
		const INT Mapped = std::min(Link->BoneMap.Num(), NumBones);
		// One pass is enough because a parent precedes its children. If StartBone is 2 and bone 3
		// hangs from 2 and bone 4 from 1, the mask takes 2 and 3 but not 4.
		for (INT b = 0; b < NumBones; b++)
			Mask(b) = b == C.StartBone || (b > 0 && Mask(Skel->RefSkeleton(b).ParentIndex) &&
			                               Skel->RefSkeleton(b).ParentIndex < b);
		// A negative frame means a tween from the previous final pose to the sequence's first key,
		// ending when the frame reaches 0. It needs a cached pose to start from.
		if (C.AnimFrame < 0.f && bCachedPoseValid)
		{
			// With no sequence to tween to, the mark keeps the bones from falling back to the
			// reference pose below.
			if (!Seq)
			{
				for (INT b = 0; b < NumBones; b++)
					Marks(b) = 2;
				continue;
			}
			// S is the share of the remaining way covered since the last evaluation. Going from
			// -0.5 to -0.4 gives 1 - 0.8 = 0.2, then from -0.4 to -0.1 gives 0.75. Applied to the
			// pose each time, this leaves 0.8 * 0.25 = 0.2 of the way, which matches 0.1 / 0.5.
			FLOAT S = C.LastTweenFrame != 0.f ? 1.f - C.AnimFrame / C.LastTweenFrame : -1.f;
			// A new sequence, a first tween or a frame that moved further from 0 starts over. The
			// negated range test also catches a NaN.
			if (C.TweenSequence != C.AnimSequence || !(S >= 0.f && S <= 1.f))
			{
				// The tween is taken to start one frame before the sequence: 20 frames give -0.05.
				// S = 0 holds the pose still for this evaluation.
				C.LastTweenFrame = Seq->NumFrames > 0 ? -1.f / FLOAT(Seq->NumFrames) : -1.f;
				S = 0.f;
				C.TweenSequence = C.AnimSequence;
				C.TweenAlpha = 0.f;
			}
			else
			{
				C.LastTweenFrame = C.AnimFrame;
				// TweenAlpha gathers the steps into the share of the whole tween done so far. The
				// steps 0.2 and 0.75 give 0.2, then 0.2 + 0.8 * 0.75 = 0.8.
				C.TweenAlpha += (1.f - C.TweenAlpha) * S;
			}
			UBOOL bPoseMade = 0;
			FCoords StartCoords = GMath.UnitCoords;
			for (INT b = 0; b < Mapped; b++)
			{
				const AnalogTrack* Track = Mask(b) ? TrackOf(Chunk, Link->BoneMap(b)) : nullptr;
				if (!Track || !Track->KeyRotations.Num() || !Track->KeyPositions.Num())
					continue;
				// The start bone of a global-pose channel is turned later, once its parent is in
				// mesh space. Bone 0 is excluded because the walk that applies bends begins at
				// bone 1.
				if (C.bGlobalPose && b == C.StartBone && b > 0)
				{
					if (!bPoseMade)
						SetupChannelPose(*Skel, StartCoords, b, PoseRot, PosePos, Chunk, Link, 0.f, this);
					bPoseMade = 1;
					Bends.AddItem(FBend{StartCoords, b, c, 1, C.TweenAlpha});
					continue;
				}
				FTwitch W;
				// Starts from the cached pose, which already contains the earlier steps of the
				// tween, so S must be the share of the remaining way and not of the whole.
				FastSlerpNormQuat(&CachedOrientations(b), &Track->KeyRotations(0), S, &W.Rotation);
				W.Offset = CachedPositions(b) + (Track->KeyPositions(0) - CachedPositions(b)) * S;
				W.Bone = b;
				W.Channel = c;
				Twitches.AddItem(W);
			}
			continue;
		}
		if (!Chunk || !Chunk->Tracks.Num())
			continue;
		FCoords StartCoords = GMath.UnitCoords;
		if (C.bGlobalPose)
			SetupChannelPose(*Skel, StartCoords, C.StartBone, PoseRot, PosePos, Chunk, Link, T, this);
		for (INT b = 0; b < Mapped; b++)
		{
			if (!Mask(b) || !TrackOf(Chunk, Link->BoneMap(b)))
				continue;
			if (C.bGlobalPose && b == C.StartBone && b > 0)
			{
				// The descendants still get ordinary parent-relative keys below, so they follow
				// the start bone once it is turned.
				Bends.AddItem(FBend{StartCoords, b, c, 0, 0.f});
				continue;
			}
			FTwitch W;
			// SetupChannelPose has already sampled these bones at the same time T.
			if (C.bGlobalPose && b < PoseRot.Num())
			{
				W.Rotation = PoseRot(b);
				W.Offset = PosePos(b);
			}
			else
				GetTrackRotPos(Chunk, Link->BoneMap(b), T, W.Rotation, W.Offset);
			W.Bone = b;
			W.Channel = c;
			Twitches.AddItem(W);
		}
	}

	// The keys, in list order, over the previous final pose.
	for (INT i = 0; i < Twitches.Num(); i++)
	{
		// The list was filled channel by channel, so a higher channel is laid over the result of
		// the lower ones.
		const FTwitch& W = Twitches(i);
		const INT b = W.Bone;
		if (W.Channel == 0)
		{
			CachedOrientations(b) = W.Rotation;
			CachedPositions(b) = W.Offset;
			Marks(b) = 1;
			continue;
		}
		const FLOAT A = RampedAlpha(Channels(W.Channel));
		// A partial blend needs a base made in this evaluation. Without the reset, a bone that
		// only this channel drives would blend over its own last result and creep to the full key
		// within a few frames, whatever the weight.
		if ((A < 1.f && Marks(b) != 1) || bForceRefPose)
		{
			RefLocal(*Skel, b, CachedOrientations(b), CachedPositions(b));
			Marks(b) = 1;
		}
		if (!(A > 0.f))
			continue;
		if (A >= 1.f)
		{
			CachedOrientations(b) = W.Rotation;
			CachedPositions(b) = W.Offset;
		}
		else
		{
			FQuat Blended;
			FastSlerpNormQuat(&CachedOrientations(b), &W.Rotation, A, &Blended);
			CachedOrientations(b) = Blended;
			CachedPositions(b) = CachedPositions(b) + (W.Offset - CachedPositions(b)) * A;
		}
		Marks(b) = 1;
	}
	const UBOOL bFlags = KPhysBoneFlags.Num() > 0;
	for (INT b = 0; b < NumBones; b++)
	{
		// Bones no channel keyed go back to the reference pose, and bForceRefPose sends every bone
		// there, which discards the keys blended above. Bones flagged for physics get an identity;
		// when part poses are in use, PartPose replaces their BoneSpaces entry below.
		if (!Marks(b) || bForceRefPose)
		{
			if (bFlags && b < KPhysBoneFlags.Num() && KPhysBoneFlags(b))
			{
				CachedOrientations(b) = FQuat(0, 0, 0, 1);
				CachedPositions(b) = FVector(0, 0, 0);
			}
			else
				RefLocal(*Skel, b, CachedOrientations(b), CachedPositions(b));
		}
		// From here to the walk down the skeleton, BoneSpaces is relative to the parent.
		FQuatToFCoordsFast(CachedOrientations(b), CachedPositions(b), BoneSpaces(b));
	}
	// Pins the root's position only; its rotation still plays. The cached position is left as
	// animated, so SampleRoot can still measure the motion that is held back here.
	if (RootLockMode && NumBones)
		BoneSpaces(0).Origin = LockedRootLocal.Origin;
	// From now on a negative frame can tween from this pose.
	bCachedPoseValid = 1;

	// Scalers and directors in the bones' own frames.
	for (INT i = 0; i < BoneScalers.Num(); i++)
	{
		const MeshBoneScaler& S = BoneScalers(i);
		if (S.Bone < 0 || S.Bone >= NumBones)
			continue;
		// Adjusts BoneSpaces and not the cached pose, so the scale does not pile up from one
		// evaluation to the next. The bone's own origin is not scaled.
		BoneSpaces(S.Bone).XAxis *= S.ScaleUniform;
		BoneSpaces(S.Bone).YAxis *= S.ScaleUniform;
		BoneSpaces(S.Bone).ZAxis *= S.ScaleUniform;
	}
	for (INT i = 0; i < BoneDirectors.Num(); i++)
	{
		const MeshBoneDirector& D = BoneDirectors(i);
		if (D.Bone < 0 || D.Bone >= NumBones)
			continue;
		FCoords& L = BoneSpaces(D.Bone);
		// Alpha scales the angles themselves: a yaw of 16384 (90 degrees) at alpha 0.5 turns by
		// 8192 (45 degrees). The transpose brings the rotation into the layout BoneSpaces uses.
		if (D.RotationAlpha > 0.f)
			(FAxes::Of(appRotatorFrame(D.Rotation * D.RotationAlpha)).Transposed() * FAxes::Of(L)).Into(L);
		if (D.TranslationAlpha > 0.f)
			L.Origin += D.Translation * D.TranslationAlpha;
	}

	// A ragdoll's simulated bones take the world pose of their parts,
	// brought into mesh space through the mesh-to-world transform.
	const UBOOL bPartPoses = bFlags && KPhysBonePoses.Num() == NumBones && KSkelModels.Num() > 0;
	FMatrix PartToMesh = FMatrix::Identity;
	if (bPartPoses)
		PartToMesh = MeshToWorld();
	const auto PartPose = [&](INT b) -> UBOOL
	{
		if (!bPartPoses || b >= KPhysBoneFlags.Num() || !KPhysBoneFlags(b))
			return 0;
		BoneSpaces(b) = appWorldPoseToMeshSpace(KPhysBonePoses(b), PartToMesh);
		return 1;
	};
	// The root has no parent to be joined to, so it is already in mesh space and the walk below
	// can begin at bone 1.
	if (NumBones)
		PartPose(0);

	// Down the skeleton: parents first, so a stage or direction on a bone
	// carries its descendants.
	for (INT b = 1; b < NumBones; b++)
	{
		const INT Parent = Skel->RefSkeleton(b).ParentIndex;
		// A part's pose is already in mesh space; joining it to the parent would move it twice.
		// Such a bone also skips the bends and directions below.
		if (PartPose(b))
			continue;
		// The parent holds its final mesh-space pose at this point, with its own bends and
		// directions applied.
		BoneSpaces(b) = BoneSpaces(b).ApplyPivot(BoneSpaces(Parent));
		for (INT i = 0; i < Bends.Num(); i++)
		{
			const FBend& B = Bends(i);
			if (B.Bone != b)
				continue;
			const FLOAT Ramp = RampedAlpha(Channels(B.Channel));
			const FLOAT W = B.Kind == 0 ? Ramp : B.Weight * Ramp;
			if (!(W > 0.f))
				continue;
			const FQuat From = FCoordsQuaternion(BoneSpaces(b)), To = FCoordsQuaternion(B.Coords);
			FQuat Q;
			FastSlerpNormQuat(&From, &To, W, &Q);
			// Only the orientation is blended. The origin stays where the parent puts it, so the
			// bone does not come loose from the skeleton.
			const FVector Origin = BoneSpaces(b).Origin;
			BoneSpaces(b) = FQuaternionCoords(Q);
			BoneSpaces(b).Origin = Origin;
			// The local rotation relative to the parent, for later tweens.
			FCoords Local(FVector(0, 0, 0));
			(FAxes::Of(BoneSpaces(b)).Transposed() * FAxes::Of(BoneSpaces(Parent))).Into(Local);
			// The tween code starts from CachedOrientations, so the turned bone is stored there
			// again relative to its parent. Without this, a later tween would begin from the
			// orientation before the bend.
			FQuat LQ = FCoordsQuaternion(Local);
			LQ.Normalize();
			CachedOrientations(b) = LQ;
		}
		for (INT i = 0; i < BoneDirections.Num(); i++)
		{
			const MeshBoneDirector& D = BoneDirections(i);
			if (D.Bone != b)
				continue;
			FCoords& G = BoneSpaces(b);
			if (D.RotationAlpha > 0.f)
			{
				const FAxes R = FAxes::Of(appRotatorFrame(D.Rotation * D.RotationAlpha));
				// Space 0 turns the bone relative to the pose it already has. Any other value
				// replaces its orientation with one built from the rotation and the mesh's own
				// axes.
				if (D.Space == 0)
					(R * FAxes::Of(G)).Into(G);
				else
				{
					// MeshCoords carries the draw scale, so the rows are normalized to keep that
					// scale out of the bone.
					FAxes N = (R * FAxes::Of(MeshCoords)).Transposed();
					for (INT k = 0; k < 3; k++)
						N.R[k] = SafeNormalVector(N.R[k]);
					N.Into(G);
				}
			}
			if (D.TranslationAlpha > 0.f)
				G.Origin += D.Translation.TransformVectorBy(MeshCoords.Inverse()) * D.TranslationAlpha;
		}
	}
	unguard;
}

void DrawStatText(UCanvas* Canvas, FColor Color, INT X, const TCHAR* Text)
{
	// Prints one line at X and leaves the pen below it for the next call.
	if (!Canvas || !Text)
		return;
	FString Line(Text);
	if (Line.Len() > 4095)
		Line = Line.Left(4095);
	Canvas->PenColor = Color;
	Canvas->PenX = FLOAT(X);
	Canvas->WrappedPrintText(Canvas->StockSmallFont, 1.f, 1.f, 0, *Line);
	Canvas->PenY -= 4.f;
}

void USkeletalMeshInstance::DrawPoseDebug(AActor* Owner, AActor* Source, FLevelSceneNode* SceneNode,
                                          USkeletalMesh& Skel)
{
	UViewport* Viewport = appSceneNodeViewport(SceneNode);
	if (!Viewport)
		return;
	const INT NumBones = std::min(Skel.RefSkeleton.Num(), BoneSpaces.Num());
	if (Viewport->bDebugBones)
	{
		// These lists are refilled only while the viewport shows bones; the pivots are in mesh
		// space.
		DebugPivots.Empty(NumBones);
		DebugParents.Empty(NumBones);
		for (INT b = 0; b < NumBones; b++)
		{
			DebugPivots.AddItem(BoneSpaces(b).Origin);
			DebugParents.AddItem(Skel.RefSkeleton(b).ParentIndex);
		}
	}
	UCanvas* Canvas = Viewport->Canvas;
	AActor* Viewer = Viewport->Actor;
	UEngine* Engine = Viewer && Viewer->XLevel ? Viewer->XLevel->Engine : nullptr;
	if (!Canvas || !Engine || !Engine->StatAnim || !Channels.Num())
		return;
	const FColor White(255, 255, 255, 255);
	const TCHAR* SourceName = Source ? Source->GetName() : TEXT("None");
	Canvas->PenY += 6.f;
	// The text is formatted first and passed as an argument, so a percent sign inside a name is
	// not read as a format.
	DrawStat(Canvas, White, 4, TEXT("%s"),
	            *FString::Printf(TEXT(" Animation - mesh:%s actor:%s  instance:%s channels:"), Skel.GetName(),
	                             SourceName, GetName()));
	Canvas->PenY += 3.f;
	if (Owner && Owner->bOwnerDrivesAnim)
	{
		DrawStat(Canvas, White, 4, TEXT(" AnimByOwner: %s"), Owner->Owner ? Owner->Owner->GetName() : TEXT("None"));
		Canvas->PenY += 3.f;
	}
	for (INT c = 0; c < Channels.Num(); c++)
	{
		const MeshAnimChannel& C = Channels(c);
		if (C.AnimSequence == NAME_None)
			continue;
		const INT Frames = appTrunc(AnimGetFrameCount(GetAnimNamed(C.AnimSequence)));
		DrawStat(Canvas, White, 4, TEXT(" Anim: [%s]"),
		            *FString::Printf(TEXT("[%i] (%s) Seq:{%s} animframe: %4.2f frames: %i tweening %i alpha %f rate %f"),
		                             c, SourceName, *C.AnimSequence, C.AnimFrame, Frames, IsAnimTweening(c),
		                             C.BlendAlpha, C.AnimRate));
	}
}

/*-----------------------------------------------------------------------------
    Root motion.
-----------------------------------------------------------------------------*/

void USkeletalMeshInstance::SampleRoot()
{
	// Turns the cached root key into world space through RootMotionCoords. LockRootMotion fixed
	// that frame, so the samples do not include movement the actor has made since.
	if (!CachedOrientations.Num() || !CachedPositions.Num())
		return;
	RootLocalCoords = FQuaternionCoords(CachedOrientations(0));
	RootLocalCoords.Origin = CachedPositions(0);
	RootWorldCoords = RootLocalCoords * RootMotionCoords;
	RootLocation = RootWorldCoords.Origin;
	RootRotation = RootWorldCoords.OrthoRotation();
	bRootMotionDirty = 0;
}

void USkeletalMeshInstance::TakeRootSample()
{
	if (!Actor)
		return;
	// Nothing evaluated the pose in the last tick or this one (a server
	// draws nothing): evaluate it now, or root motion would never see the
	// animation move the root.
	if (LastGTicks + 1 < GTicks || !CachedOrientations.Num())
	{
		ForceGetFrame();
		// Called directly because the evaluation above runs in a mode that does not sample the
		// root.
		SampleRoot();
		return;
	}
	INT LOD = 0;
	GetFrame(Actor, nullptr, nullptr, 0, LOD, GETFRAME_RootOnly);
}

INT USkeletalMeshInstance::LockRootMotion(INT Mode)
{
	guard(USkeletalMeshInstance::LockRootMotion);
	// The mode is kept even when there is no actor and 0 is returned. Mode 0 releases the root in
	// EvaluatePose.
	RootLockMode = Mode;
	bRootMotionDirty = 1;
	if (!Actor)
		return 0;
	// Has to be set before the sample, which uses it to bring the root into the world.
	RootMotionCoords = BuildMeshCoords(0);
	TakeRootSample();
	PrevRootLocation = RootLocation;
	LockedRootLocal = RootLocalCoords;
	LockedRootWorld = RootWorldCoords;
	PrevRootRotation = RootRotation;
	if (bRootMotionDirty)
		TakeRootSample();
	// The first delta after a lock is therefore measured from the actor's location, not from the
	// sampled root.
	PrevRootLocation = Actor->Location;
	// EvaluatePose holds the root bone at the origin of this local frame while the lock is on.
	LockedRootLocal = RootLocalCoords;
	LockedRootWorld = RootWorldCoords;
	return 1;
	unguard;
}

FVector USkeletalMeshInstance::GetRootLocationDelta()
{
	if (bRootMotionDirty)
		TakeRootSample();
	// Reading the delta consumes it. If the root moved from 10 to 14 the first call returns 4, and
	// a second call without a new sample returns 0.
	const FVector Delta = RootLocation - PrevRootLocation;
	PrevRootLocation = RootLocation;
	return Delta;
}

FRotator USkeletalMeshInstance::GetRootRotationDelta()
{
	if (bRootMotionDirty)
		TakeRootSample();
	return FRotator(0, 0, 0);
}

FVector USkeletalMeshInstance::GetRootLocation()
{
	if (bRootMotionDirty && Actor)
		TakeRootSample();
	return RootLocation;
}

FRotator USkeletalMeshInstance::GetRootRotation()
{
	if (bRootMotionDirty && Actor)
		TakeRootSample();
	return RootRotation;
}

/*-----------------------------------------------------------------------------
    Bone queries.
-----------------------------------------------------------------------------*/

FCoords USkeletalMeshInstance::GetBoneCoords(DWORD Bone)
{
	guard(USkeletalMeshInstance::GetBoneCoords);
	ForceGetFrame();
	// Bone is unsigned, so a -1 passed by a caller becomes a huge index and gets the unit system.
	if (!BoneSpaces.Num() || Bone >= DWORD(BoneSpaces.Num()))
		return GMath.UnitCoords;
	const FMatrix B = BoneSpaces(INT(Bone)).Matrix();
	const FMatrix W = MeshToWorld();
	const FMatrix BW = B * W;
	// The origin takes the full mesh-to-world transform, while the axes are normalized below so
	// that the draw scale does not show in them.
	FCoords Out(W.TransformFVector(BoneSpaces(INT(Bone)).Origin));
	Out.XAxis = SafeNormalVector(FVector(BW.M[0][0], BW.M[0][1], BW.M[0][2]));
	Out.YAxis = SafeNormalVector(FVector(BW.M[1][0], BW.M[1][1], BW.M[1][2]));
	Out.ZAxis = SafeNormalVector(FVector(BW.M[2][0], BW.M[2][1], BW.M[2][2]));
	return Out;
	unguard;
}

FRotator USkeletalMeshInstance::GetBoneRotation(DWORD Bone, INT /*Space*/)
{
	guard(USkeletalMeshInstance::GetBoneRotation);
	ForceGetFrame();
	if (Bone >= DWORD(BoneSpaces.Num()))
		return FRotator(0, 0, 0);
	// The bone's rotation is followed by the mesh's, both transposed from the stored layout into
	// rows, which gives the rotation in the world.
	FCoords C(FVector(0, 0, 0));
	(FAxes::Of(BoneSpaces(INT(Bone))).Transposed() * FAxes::Of(MeshCoords).Transposed()).Into(C);
	return C.OrthoRotation();
	unguard;
}

FRotator USkeletalMeshInstance::GetBoneRotation(FName BoneName, INT Space)
{
	const INT Bone = MatchRefBone(BoneName);
	if (Bone < 0)
	{
		GLog->Logf(TEXT("GetBoneRotation: Bone [%s] not found in skeleton."), *BoneName);
		return FRotator(0, 0, 0);
	}
	return GetBoneRotation(DWORD(Bone), Space);
}

FCoords USkeletalMeshInstance::GetTagCoords(FName Tag)
{
	// Accepts attachment aliases only, so a plain bone name gets the unit system. It uses the pose
	// as it stands, without a refresh, and leaves out the alias's stored offset.
	USkeletalMesh* Skel = GetSkelMesh();
	const INT Alias = Skel ? Skel->AttachAliases.FindItemIndex(Tag) : INDEX_NONE;
	if (Alias == INDEX_NONE || Alias >= Skel->AttachBoneNames.Num())
		return GMath.UnitCoords;
	const INT Bone = MatchRefBone(Skel->AttachBoneNames(Alias));
	if (Bone < 0 || Bone >= BoneSpaces.Num())
		return GMath.UnitCoords;
	return BoneSpaces(Bone) * MeshCoords;
}

UMaterial* USkeletalMeshInstance::GetMaterial(INT Index, AActor* Owner)
{
	guard(USkeletalMeshInstance::GetMaterial);
	ULodMesh* Lod = Cast<ULodMesh>(Mesh);
	const INT Count = Lod ? Lod->Textures.Num() : 0;
	if (Owner)
		if (UMaterial* Skin = Owner->GetSkin(Index))
			return Skin;
	// Index 0 is held back here so that the owner's first skin comes before the mesh's first
	// texture. With three mesh textures, index 5 ends at the owner's Skins(0) if there is one,
	// otherwise at Textures(0).
	if (Index > 0 && Index < Count)
		return Lod->Textures(Index);
	if (Owner && Owner->Skins.Num())
		return Owner->Skins(0);
	if (Index < 0)
		return nullptr;
	if (Index < Count)
		return Lod->Textures(Index);
	return Count ? Lod->Textures(0) : nullptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    Skinning.
-----------------------------------------------------------------------------*/

namespace
{
// A bone's skinning matrix: rows and origin.
struct FSkinMatrix
{
	FVector Row[3];
	FVector Origin;
	FVector Point(const FVector& P) const { return FVector(Row[0] | P, Row[1] | P, Row[2] | P) + Origin; }
	// Leaves out the origin, since a normal is a direction and must not be moved.
	FVector Normal(const FVector& N) const { return FVector(Row[0] | N, Row[1] | N, Row[2] | N); }
};

// A bone's skinning transform: from the reference pose's mesh space to
// the bone's place in the pose.
FSkinMatrix MakeSkinMatrix(const FCoords& C, const FCoords& R)
{
	FSkinMatrix M;
	const FVector* Axes[3] = {&C.XAxis, &C.YAxis, &C.ZAxis};
	// Combines two steps into one matrix: R takes a point into the bone, C takes it back out to
	// the posed place. If the pose equals the reference pose, the two cancel and the skin stays
	// where it was modelled.
	for (INT i = 0; i < 3; i++)
		M.Row[i] = R.XAxis * Axes[i]->X + R.YAxis * Axes[i]->Y + R.ZAxis * Axes[i]->Z;
	M.Origin = C.Origin + FVector(C.XAxis | R.Origin, C.YAxis | R.Origin, C.ZAxis | R.Origin);
	return M;
}

FLOAT WordFloat(DWORD W)
{
	// Copies the bits of the word without converting its value, as the stream keeps texture
	// coordinates in DWORDs.
	FLOAT F;
	appMemcpy(&F, &W, sizeof(F));
	return F;
}

FVector UnpackNormal(const FMeshNorm& N)
{
	// A stored 511 is zero, 1022 becomes 511 and 0 becomes -511. The result is not of unit length,
	// and skinning does not normalize it.
	return FVector(FLOAT(INT(N.X) - 511), FLOAT(INT(N.Y) - 511), FLOAT(INT(N.Z) - 511));
}
} // namespace

// Record by record as the stream says; the walk also stops after
// NumDynWedges records and at the end of the stream, the skin points or the
// cache, whatever the stream claims (the loader refuses such streams, a
// model built in memory may still hold one).
void ComputeSkinVerts(USkeletalMesh* Mesh, USkeletalMeshInstance* Instance, void* Dest, INT /*Stride*/,
                      INT& /*NumVerts*/)
{
	guard(ComputeSkinVerts);
	// Dest must have room for NumDynWedges vertices of the current LOD. The pose is used as it
	// stands, so the caller has to run GetFrame first.
	if (!Mesh || !Instance || Instance->CurrentLodLevel < 0 || Instance->CurrentLodLevel >= Mesh->LODModels.Num())
		return;
	FStaticLODModel& Model = Mesh->LODModels(Instance->CurrentLodLevel);
	FCycleScope Cycles(GEngineStats.STATS_Mesh_Skin);
	const INT NumMatrices = std::min(Instance->BoneSpaces.Num(), Mesh->RefBasesInverse.Num());
	TArray<FSkinMatrix> Matrices;
	Matrices.AddZeroed(NumMatrices);
	for (INT b = 0; b < NumMatrices; b++)
		Matrices(b) = MakeSkinMatrix(Instance->BoneSpaces(b), Mesh->RefBasesInverse(b));
	// Six floats for each shared point: its position, then its normal.
	const INT CacheFloats = Model.NumSharedPoints * 6;
	TArray<FLOAT> Cache;
	Cache.AddZeroed(CacheFloats);
	INT CacheCursor = 0, Point = 0;
	const TArray<DWORD>& S = Model.SkinningData;
	FAnimMeshVertex* Out = static_cast<FAnimMeshVertex*>(Dest);
	auto Bone = [&](DWORD Word) -> const FSkinMatrix* {
		// The low 12 bits hold the bone index times 6, so a value of 18 means bone 3. A bone
		// without a matrix gives null and its influence is skipped.
		const INT b = INT((Word & 0xFFF) / 6);
		return b < NumMatrices ? &Matrices(b) : nullptr;
	};
	auto Append = [&](const FAnimMeshVertex& V) {
		if (CacheCursor + 6 > CacheFloats)
			return;
		const FLOAT F[6] = {V.Position.X, V.Position.Y, V.Position.Z, V.Normal.X, V.Normal.Y, V.Normal.Z};
		for (INT k = 0; k < 6; k++)
			Cache(CacheCursor++) = F[k];
	};
	INT Pos = 0;
	for (INT Record = 0; Record < Model.NumDynWedges && Pos < S.Num() && S(Pos) != 0xFFFFFFFF; Record++)
	{
		const DWORD Header = S(Pos);
		// The top four bits select the record: 0xF repeats a cached vertex, anything else skins
		// the next skin point.
		const DWORD Kind = Header >> 28;
		FAnimMeshVertex& V = Out[Record];
		if (Kind == 0xF)
		{
			if (Pos + 3 > S.Num())
				break;
			// The offset counts floats, so 12 is the third vertex appended. A repeat can only
			// refer to a vertex stored earlier in the stream.
			const INT Offset = INT(Header & 0x0FFFFFFF);
			if (Offset + 6 <= CacheFloats)
			{
				V.Position = FVector(Cache(Offset), Cache(Offset + 1), Cache(Offset + 2));
				V.Normal = FVector(Cache(Offset + 3), Cache(Offset + 4), Cache(Offset + 5));
			}
			// A repeat shares position and normal but has its own texture coordinates, which is
			// why such wedges are separate records.
			V.U = WordFloat(S(Pos + 1));
			V.V = WordFloat(S(Pos + 2));
			Pos += 3;
			continue;
		}
		// The low three bits count the influences after the first, and the next bit asks for the
		// result to be cached. Kind 9 therefore means two influence words and two texture
		// coordinates, four words in all, and a cached vertex.
		const INT Extra = INT(Kind & 7);
		if (Pos + Extra + 3 > S.Num() || Point >= Model.SkinPoints.Num())
			break;
		const FSkinPoint& P = Model.SkinPoints(Point++);
		const FVector N = UnpackNormal(P.Normal);
		if (Extra == 0)
		{
			if (const FSkinMatrix* M = Bone(Header))
			{
				V.Position = M->Point(P.Point);
				V.Normal = M->Normal(N);
			}
		}
		else
		{
			V.Position = FVector(0, 0, 0);
			V.Normal = FVector(0, 0, 0);
			for (INT k = 0; k <= Extra; k++)
			{
				const DWORD Word = S(Pos + k);
				// The divisor is 0x0FFFF000, so a word with its weight bits full and bone bits
				// zero weighs exactly 1. The 12 bone bits are not masked off, but they add less
				// than 0.00002.
				const FLOAT Weight = FLOAT(Word & 0x0FFFFFFF) / 268431360.f;
				if (const FSkinMatrix* M = Bone(Word))
				{
					V.Position += M->Point(P.Point) * Weight;
					V.Normal += M->Normal(N) * Weight;
				}
			}
		}
		V.U = WordFloat(S(Pos + Extra + 1));
		V.V = WordFloat(S(Pos + Extra + 2));
		// Appended only once the vertex is finished, and in stream order, since the offsets of
		// later repeats depend on that order.
		if (Kind & 8)
			Append(V);
		Pos += Extra + 3;
	}
	if (!Instance->bShowInfluences)
		return;
	// The influence display: per skin point its skinned place and normal,
	// how many influences name it and the bone of the first.
	const INT NumPoints = Model.SkinPoints.Num();
	// The counts are rebuilt only when the number of points changes; the places and normals are
	// updated each time.
	if (Instance->DebugInfluences.Num() != NumPoints)
	{
		Model.Influences.Load();
		Model.Wedges.Load();
		Instance->DebugInfluences.Empty(NumPoints);
		Instance->DebugInfluences.AddZeroed(NumPoints);
		for (INT p = 0; p < NumPoints; p++)
			Instance->DebugInfluences(p).FirstBone = -1;
		for (INT i = 0; i < Model.Influences.Num(); i++)
		{
			const INT p = Model.Influences(i).VertexIndex;
			if (p >= NumPoints)
				continue;
			FVisNormal& D = Instance->DebugInfluences(p);
			if (!D.NumInfluences)
				D.FirstBone = Model.Influences(i).BoneIndex;
			D.NumInfluences++;
		}
	}
	// Walks the stream again to pair records with skin points: j moves on for a skinned record and
	// stays put for a repeat.
	INT j = 0;
	Pos = 0;
	for (INT Record = 0; Record < Model.NumDynWedges && Pos < S.Num() && S(Pos) != 0xFFFFFFFF; Record++)
	{
		const DWORD Header = S(Pos);
		if ((Header >> 28) == 0xF)
			Pos += 3;
		else
		{
			if (j < NumPoints)
			{
				Instance->DebugInfluences(j).Origin = Out[Record].Position;
				Instance->DebugInfluences(j).Normal = Out[Record].Normal;
			}
			j++;
			Pos += 3 + INT((Header >> 28) & 7);
		}
	}
	unguard;
}

FMatrix appSkinBoneMatrix(const FCoords& Pose, const FCoords& RefInverse)
{
	const FSkinMatrix S = MakeSkinMatrix(Pose, RefInverse);
	FMatrix M = FMatrix::Identity;
	// The skinning rows become columns, because FMatrix multiplies row vectors and keeps the
	// translation in its last row.
	for (INT i = 0; i < 3; i++)
		for (INT j = 0; j < 3; j++)
			M.M[i][j] = (&S.Row[j].X)[i];
	M.M[3][0] = S.Origin.X;
	M.M[3][1] = S.Origin.Y;
	M.M[3][2] = S.Origin.Z;
	return M;
}

void USkeletalMeshInstance::MeshSkinVertsCallback(void* Dest)
{
	// Skins at the current LOD level, so Dest must hold as many vertices as ActiveVertStreamSize
	// returns.
	INT Dummy = 0;
	ComputeSkinVerts(GetSkelMesh(), this, Dest, 0, Dummy);
}

INT USkeletalMeshInstance::ActiveVertStreamSize()
{
	USkeletalMesh* Skel = GetSkelMesh();
	if (!Skel || CurrentLodLevel < 0 || CurrentLodLevel >= Skel->LODModels.Num())
		return 0;
	// A number of vertices, not bytes.
	return Skel->LODModels(CurrentLodLevel).NumDynWedges;
}

/*-----------------------------------------------------------------------------
    Vertex and joint queries.
-----------------------------------------------------------------------------*/

void USkeletalMeshInstance::GetMeshVerts(AActor* Owner, FVector* ResultVerts, INT Stride, INT& Count)
{
	guard(USkeletalMeshInstance::GetMeshVerts);
	USkeletalMesh* Skel = GetSkelMesh();
	if (!Skel || !Skel->LODModels.Num())
	{
		Count = 0;
		GLog->Logf(TEXT("Error - no prepared LOD model data available to extract vertices from."));
		return;
	}
	const INT N = Skel->LODModels(0).NumDynWedges;
	if (N <= 0)
		return;
	TArray<FAnimMeshVertex> Buffer;
	Buffer.AddZeroed(N);
	INT LOD = 0;
	GetFrame(Owner, nullptr, nullptr, 0, LOD, GETFRAME_Verts);
	// Count comes in as the room in ResultVerts and goes out as the number of vertices written.
	Count = std::min(N, Count);
	// The request is for the most detailed model whatever was drawn last, and the instance stays
	// at level 0 afterwards.
	CurrentLodLevel = 0;
	INT Dummy = 0;
	ComputeSkinVerts(Skel, this, Buffer.GetData(), 32, Dummy);
	// Stride is in bytes, so the positions can be written into larger vertex structures.
	for (INT i = 0; i < Count; i++)
		*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(ResultVerts) + SQWORD(i) * Stride) = Buffer(i).Position;
	unguard;
}

INT USkeletalMeshInstance::GetMeshVertsAndNormals(AActor* Owner, TArray<FVector>* Out)
{
	guard(USkeletalMeshInstance::GetMeshVertsAndNormals);
	USkeletalMesh* Skel = GetSkelMesh();
	if (!Out || !Skel || CurrentLodLevel < 0 || CurrentLodLevel >= Skel->LODModels.Num())
		return 0;
	INT LOD = 0;
	GetFrame(Owner, nullptr, nullptr, 0, LOD, GETFRAME_Verts);
	FStaticLODModel& Model = Skel->LODModels(CurrentLodLevel);
	TArray<FAnimMeshVertex> Buffer;
	Buffer.AddZeroed(std::max(Model.NumDynWedges, 0));
	INT Dummy = 0;
	ComputeSkinVerts(Skel, this, Buffer.GetData(), 32, Dummy);
	Out->Empty();
	// Two vectors, position and normal, for each skin point.
	const INT Max = 2 * Model.SkinPoints.Num();
	const TArray<DWORD>& S = Model.SkinningData;
	INT Pos = 0, Written = 0;
	for (INT Record = 0; Record < Buffer.Num() && Pos < S.Num() && Out->Num() + 2 <= Max; Record++)
	{
		const DWORD W = S(Pos);
		if (W == 0xFFFFFFFF)
			break;
		// Top four bits of 0xF mark a repeat of a cached vertex. Skipping it gives each skin point
		// one pair even where several wedges share it.
		if (W > 0xEFFFFFFF)
		{
			Pos += 3;
			continue;
		}
		Out->AddItem(Buffer(Record).Position);
		Out->AddItem(Buffer(Record).Normal);
		Written++;
		Pos += 3 + INT((W >> 28) & 7);
	}
	// Counts pairs, so it is half the number of vectors in Out.
	return Written;
	unguard;
}

void USkeletalMeshInstance::GetMeshJointsAndNormals(AActor* Owner, TArray<FVector>* Out, INT /*Flag*/)
{
	guard(USkeletalMeshInstance::GetMeshJointsAndNormals);
	USkeletalMesh* Skel = GetSkelMesh();
	if (!Out)
		return;
	if (!Skel || !Skel->LODModels.Num())
	{
		Out->Empty();
		GLog->Logf(TEXT("Error - no prepared LOD model data available to extract joint positions from."));
		return;
	}
	INT LOD = 0;
	GetFrame(Owner, nullptr, nullptr, 0, LOD, GETFRAME_Verts);
	const INT n = std::min(BoneSpaces.Num(), Skel->RefSkeleton.Num());
	// The root is left out unless it is the only bone.
	for (INT b = n > 1 ? 1 : 0; b < n; b++)
	{
		const INT Parent = Skel->RefSkeleton(b).ParentIndex;
		Out->AddItem(BoneSpaces(b).Origin);
		// Points from the joint towards its parent; a joint without a usable parent gets (1, 0,
		// 0).
		Out->AddItem(Parent == b || Parent < 0 || Parent >= n
		                 ? FVector(1, 0, 0)
		                 : SafeNormalVector(BoneSpaces(Parent).Origin - BoneSpaces(b).Origin));
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    The mesh's bone lookups and attachments.
-----------------------------------------------------------------------------*/

INT USkeletalMesh::MatchRefBone(FName BoneName)
{
	guard(USkeletalMesh::MatchRefBone);
	if (BoneName == NAME_None)
		return INDEX_NONE;
	// An alias is tried first and so wins over a bone of the same name. It is resolved once: the
	// name it yields is not looked up as an alias again.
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
	// The three attachment arrays share one index, so a new alias is added to all of them, and an
	// existing one is overwritten only while their lengths agree.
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
	// Compares the name as given, without resolving aliases. The pointer leads into the array and
	// is good only until the array is changed.
	for (INT i = 0; i < BoneCollisionSpheres.Num(); i++)
		if (BoneCollisionSpheres(i).BoneName == BoneName)
			return &BoneCollisionSpheres(i);
	return nullptr;
}

INT USkeletalMesh::SetAttachmentLocation(AActor* Owner, AActor* Attached)
{
	guard(USkeletalMesh::SetAttachmentLocation);
	// AttachmentBone may hold an alias or a plain bone name; a plain name has no stored offset.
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
		// The attached actor keeps its old location and rotation in this case.
		return 0;
	}
	FCoords Frame = Offset.ApplyPivot(Inst->BoneSpaces(Bone));
	const FVector R = Attached->RelativeLocation;
	// RelativeLocation is given in the attachment's frame. Each dot product yields one mesh-space
	// component, because the stored axes are the transpose of the frame's own.
	Frame.Origin += FVector(R | Frame.XAxis, R | Frame.YAxis, R | Frame.ZAxis);
	const FCoords RotFrame = GMath.UnitCoords / Attached->RelativeRotation;
	ULevel* Level = Attached->bCollideActors ? Attached->XLevel : nullptr;
	// The hash files an actor by where it stands, so it has to be taken out before the location
	// changes and put back after; otherwise the removal would look in the wrong place. Actors that
	// do not collide skip both steps.
	if (Level && Level->CollisionHash)
		Level->CollisionHash->RemoveActor(Attached);
	Attached->Location = Frame.Origin.TransformPointBy(Inst->MeshCoords);
	Attached->Rotation = ((Frame * RotFrame).Transpose() * Inst->MeshCoords).OrthoRotation();
	if (Level && Level->CollisionHash)
		Level->CollisionHash->AddActor(Attached);
	return 1;
	unguard;
}
