// Animation sets: package form and load check, queries by sequence name,
// memory figures, editing (conforming, root adjustment, sorting, moving)
// and the bone matching between sets and meshes.
#include "ZrSkeletalMesh.h"

// Keeps a set of animation sequences and the bone tracks that move them. AnimSeqs and MotionChunks
// run in parallel: chunk i holds the motion of sequence i, and there may be fewer chunks than
// sequences but not more. Within a chunk, track t belongs to RefBones(t). Loading checks these
// rules, and the editing methods keep them by changing the arrays together. The free functions at
// the end match mesh bones to tracks or to another mesh's bones by name.
IMPLEMENT_CLASS(UMeshAnimation)

FString appCheckMeshAnimation(const TArray<FNamedBone>& RefBones, const TArray<MotionChunk>& Chunks,
                              const TArray<FMeshAnimSeq>& Seqs)
{
	// Returns an empty string for sound data, otherwise a text about the first fault met.
	// Serialize turns that text into a failed load.
	guard(appCheckMeshAnimation);
	// Fewer chunks than sequences is allowed, which is why the lookups by name test the chunk
	// index as well.
	if (Chunks.Num() > Seqs.Num())
		return FString::Printf(TEXT("%i motion chunks for %i sequences"), Chunks.Num(), Seqs.Num());
	for (INT c = 0; c < Chunks.Num(); c++)
	{
		const MotionChunk& C = Chunks(c);
		if (C.Tracks.Num() != RefBones.Num())
			return FString::Printf(TEXT("chunk %i: %i tracks for %i bones"), c, C.Tracks.Num(), RefBones.Num());
		for (INT t = 0; t < C.Tracks.Num(); t++)
		{
			const AnalogTrack& T = C.Tracks(t);
			const INT Keys = T.KeyTimes.Num();
			if (!Keys)
				return FString::Printf(TEXT("chunk %i track %i: no keys"), c, t);
			if (T.KeyRotations.Num() != Keys)
				return FString::Printf(TEXT("chunk %i track %i: %i rotations for %i key times"), c, t,
				                       T.KeyRotations.Num(), Keys);
			// Positions may be stored once for a bone that doesn't move: 30 key times need 30
			// rotations, but either 1 or 30 positions.
			if (T.KeyPositions.Num() != 1 && T.KeyPositions.Num() != Keys)
				return FString::Printf(TEXT("chunk %i track %i: %i positions for %i key times"), c, t,
				                       T.KeyPositions.Num(), Keys);
		}
	}
	return FString();
	unguard;
}

void UMeshAnimation::Serialize(FArchive& Ar)
{
	guard(UMeshAnimation::Serialize);
	Super::Serialize(Ar);
	// The order of these four is the stored form; changing it would make existing packages
	// unreadable.
	Ar << AnimVersion << RefBones << MotionChunks << AnimSeqs;
	// After an archive error the arrays may be half filled, so the check is left out then.
	if (Ar.IsLoading() && !Ar.IsError())
	{
		const FString Fault = appCheckMeshAnimation(RefBones, MotionChunks, AnimSeqs);
		if (Fault.Len())
			appThrowf(TEXT("%s: %s"), *GetFullName(), *Fault);
	}
	unguard;
}

void UMeshAnimation::PostLoad()
{
	guard(UMeshAnimation::PostLoad);
	Super::PostLoad();
	for (INT i = 0; i < AnimSeqs.Num(); i++)
		AnimSeqs(i).UpdateOldNotifies(GetOuter());
	unguard;
}

void UMeshAnimation::Destroy()
{
	guard(UMeshAnimation::Destroy);
	delete DigestInfo;
	// DigestInfo belongs to this object. Clearing the pointer keeps a later use or a second delete
	// off the freed block.
	DigestInfo = nullptr;
	Super::Destroy();
	unguard;
}

// The first sequence of that name is returned, or null. The pointer leads into AnimSeqs and goes
// stale when that array is changed.
FMeshAnimSeq* UMeshAnimation::GetAnimSeq(FName SeqName)
{
	for (INT i = 0; i < AnimSeqs.Num(); i++)
		if (AnimSeqs(i).Name == SeqName)
			return &AnimSeqs(i);
	return nullptr;
}

void UMeshAnimation::InitForDigestion()
{
	if (!DigestInfo)
		DigestInfo = new FMeshAnimDigest();
}

MotionChunk* UMeshAnimation::GetMovement(FName SeqName)
{
	// The search stops at the first name match, even when that sequence has no chunk and the
	// answer is null.
	for (INT i = 0; i < AnimSeqs.Num(); i++)
		if (AnimSeqs(i).Name == SeqName)
			return MotionChunks.IsValidIndex(i) ? &MotionChunks(i) : nullptr;
	return nullptr;
}

namespace
{
// The index of the last sequence named SeqName that has a chunk, or -1.
INT LastSequenceWithChunk(const TArray<FMeshAnimSeq>& Seqs, const TArray<MotionChunk>& Chunks, FName SeqName)
{
	// Searches from the end, whereas GetMovement searches from the start. With the same name at
	// indices 2 and 5, this finds 5 and GetMovement uses chunk 2.
	for (INT i = Seqs.Num() - 1; i >= 0; i--)
		if (Seqs(i).Name == SeqName)
			return i < Chunks.Num() ? i : INDEX_NONE;
	return INDEX_NONE;
}
} // namespace

// Shifts and turns the keys of track 0 alone; the other tracks are untouched. Returns 1 once a
// chunk is found, even one without tracks, and 0 when there is none.
INT UMeshAnimation::AdjustMovement(FName SeqName, FCoords Adjust)
{
	guard(UMeshAnimation::AdjustMovement);
	const INT Index = LastSequenceWithChunk(AnimSeqs, MotionChunks, SeqName);
	if (Index == INDEX_NONE)
		return 0;
	MotionChunk& Chunk = MotionChunks(Index);
	if (!Chunk.Tracks.Num())
		return 1;
	AnalogTrack& Track = Chunk.Tracks(0);
	const UBOOL bMove = !Adjust.Origin.IsZero();
	// Keys beyond the shorter lists are left alone.
	for (INT k = 0; k < Track.KeyTimes.Num(); k++)
	{
		// A track with 30 key times but one stored position has that position moved once, at k =
		// 0.
		if (bMove && k < Track.KeyPositions.Num())
			Track.KeyPositions(k) += Adjust.Origin;
		// Keys with W of 0 are left as they are; that includes the all-zero rotations ConformBones
		// writes for bones it can't fill.
		if (k < Track.KeyRotations.Num() && Track.KeyRotations(k).W != 0.f)
		{
			const FCoords Key = FQuaternionCoords(Track.KeyRotations(k));
			FCoords Turned(E_NoInit);
			Turned.Origin = Key.Origin - Adjust.Origin;
			// The dot products express the key's axes in the axes of Adjust, which turns the key
			// into that frame.
			Turned.XAxis = FVector(Key.XAxis | Adjust.XAxis, Key.XAxis | Adjust.YAxis, Key.XAxis | Adjust.ZAxis);
			Turned.YAxis = FVector(Key.YAxis | Adjust.XAxis, Key.YAxis | Adjust.YAxis, Key.YAxis | Adjust.ZAxis);
			Turned.ZAxis = FVector(Key.ZAxis | Adjust.XAxis, Key.ZAxis | Adjust.YAxis, Key.ZAxis | Adjust.ZAxis);
			Track.KeyRotations(k) = FCoordsQuaternion(Turned);
		}
	}
	return 1;
	unguard;
}

// Rebuilds the chunks so that their tracks follow the template's bones in number and order. A map
// is made by name first, and if the set already has that form nothing is changed.
void UMeshAnimation::ConformBones(UMeshAnimation* Template, USkeletalMesh* Mesh)
{
	guard(UMeshAnimation::ConformBones);
	if (!Template)
		return;
	const INT NewBones = Template->RefBones.Num();
	TArray<INT> Map;
	INT Matches = 0;
	UBOOL bOutOfShape = NewBones != RefBones.Num();
	for (INT i = 0; i < NewBones; i++)
	{
		INT Found = INDEX_NONE;
		// The loop runs on after a match, so among equally named bones the last one is taken.
		for (INT j = 0; j < RefBones.Num(); j++)
			if (RefBones(j).Name == Template->RefBones(i).Name)
				Found = j;
		Map.AddItem(Found);
		if (Found != INDEX_NONE)
		{
			Matches++;
			if (Found != i)
				bOutOfShape = 1;
		}
	}
	// Catches a bone replaced by another while the count stays the same. With bones A, B, D
	// against a template of A, B, C, the counts agree and A and B are in place, but 2 matches are
	// not 3.
	if (Matches != RefBones.Num())
		bOutOfShape = 1;
	if (!bOutOfShape)
		return;
	UMeshInstance* RefInstance = Mesh ? Mesh->MeshGetInstance(nullptr) : nullptr;
	TArray<MotionChunk> NewChunks;
	for (INT c = 0; c < MotionChunks.Num(); c++)
	{
		const MotionChunk& Old = MotionChunks(c);
		MotionChunk* New = new (NewChunks) MotionChunk();
		New->RootSpeed = Old.RootSpeed;
		New->TrackTime = Old.TrackTime;
		New->StartBone = Old.StartBone;
		New->Flags = Old.Flags;
		for (INT i = 0; i < NewBones; i++)
		{
			AnalogTrack* T = new (New->Tracks) AnalogTrack();
			const INT From = Map(i);
			if (From != INDEX_NONE && Old.Tracks.IsValidIndex(From))
			{
				T->KeyRotations = Old.Tracks(From).KeyRotations;
				T->KeyPositions = Old.Tracks(From).KeyPositions;
				T->KeyTimes = Old.Tracks(From).KeyTimes;
				continue;
			}
			// A template bone without an old track gets one key at time 0, which satisfies the
			// load check. It holds the mesh's reference pose when the bone is found above index 0,
			// otherwise zeros.
			FQuat Rotation(0.f, 0.f, 0.f, 0.f);
			FVector Position(0.f, 0.f, 0.f);
			const INT MeshBone = RefInstance ? RefInstance->MatchRefBone(Template->RefBones(i).Name) : INDEX_NONE;
			if (MeshBone > 0 && Mesh->RefSkeleton.IsValidIndex(MeshBone))
			{
				Rotation = Mesh->RefSkeleton(MeshBone).Orientation;
				Position = Mesh->RefSkeleton(MeshBone).Position;
			}
			T->KeyRotations.AddItem(Rotation);
			T->KeyPositions.AddItem(Position);
			T->KeyTimes.AddItem(0.f);
		}
	}
	// Noted before RefBones is replaced, because the log line below reports the old count.
	const INT OldBones = RefBones.Num();
	RefBones = Template->RefBones;
	MotionChunks = NewChunks;
	for (INT c = 0; c < MotionChunks.Num(); c++)
	{
		// The tracks now stand in template order, so each chunk's bone list becomes simply 0, 1, 2
		// and so on.
		MotionChunks(c).BoneIndices.Empty();
		for (INT i = 0; i < NewBones; i++)
			MotionChunks(c).BoneIndices.AddItem(i);
	}
	GLog->Logf(TEXT("Conformed %i animation sequence(s). Original bone count: %i conformed to %i bones."),
	           MotionChunks.Num(), OldBones, NewBones);
	unguard;
}

INT CalculateMemFootprint(const MotionChunk& Chunk, INT /*Unused*/)
{
	INT Bytes = 0;
	for (INT t = 0; t < Chunk.Tracks.Num(); t++)
	{
		const AnalogTrack& T = Chunk.Tracks(t);
		// A rotation counts as four floats, a position as three and a key time as one. A track
		// with 10 rotations, 1 position and 10 times comes to 40 + 160 + 12 + 40 + 4 = 256 bytes.
		Bytes += 40 + 16 * T.KeyRotations.Num() + 12 * T.KeyPositions.Num() + 4 * T.KeyTimes.Num() + 4;
	}
	const AnalogTrack& R = Chunk.RootTrack;
	return Bytes + 16 * R.KeyRotations.Num() + 12 * R.KeyPositions.Num() + 4 * R.KeyTimes.Num();
}

INT UMeshAnimation::MemFootprint()
{
	INT Bytes = 0;
	for (INT c = 0; c < MotionChunks.Num(); c++)
		Bytes += CalculateMemFootprint(MotionChunks(c));
	return Bytes;
}

INT UMeshAnimation::SequenceMemFootprint(FName SeqName)
{
	const INT Index = LastSequenceWithChunk(AnimSeqs, MotionChunks, SeqName);
	return Index == INDEX_NONE ? 0 : CalculateMemFootprint(MotionChunks(Index));
}

namespace
{
// Case doesn't count in the comparison, and the result is brought down to -1, 0 or 1.
INT CompareSequenceName(const void* A, const void* B)
{
	const INT D = appStricmp(*static_cast<const SortSeqTag*>(A)->Name, *static_cast<const SortSeqTag*>(B)->Name);
	return D > 0 ? 1 : D < 0 ? -1 : 0;
}
} // namespace

void UMeshAnimation::SortSequencesByName()
{
	guard(UMeshAnimation::SortSequencesByName);
	// With unequal counts some sequence has no chunk to move along with it, so the set is left
	// unsorted.
	if (AnimSeqs.Num() < 2 || MotionChunks.Num() != AnimSeqs.Num())
		return;
	TArray<SortSeqTag> Tags;
	for (INT i = 0; i < AnimSeqs.Num(); i++)
	{
		SortSeqTag* Tag = new (Tags) SortSeqTag();
		Tag->Name = AnimSeqs(i).Name;
		Tag->Index = i;
	}
	// Small tags are sorted instead of the sequences, and their indices then drive both copies.
	// Walk, Idle, Run give the indices 1, 2, 0, and taking both arrays in that order keeps chunk i
	// with sequence i.
	appQsort(Tags.GetData(), Tags.Num(), sizeof(SortSeqTag), &CompareSequenceName);
	TArray<FMeshAnimSeq> Seqs;
	TArray<MotionChunk> Chunks;
	for (INT i = 0; i < Tags.Num(); i++)
	{
		Seqs.AddItem(AnimSeqs(Tags(i).Index));
		Chunks.AddItem(MotionChunks(Tags(i).Index));
	}
	AnimSeqs = Seqs;
	MotionChunks = Chunks;
	unguard;
}

// Swaps two neighbours, in either direction. From 3 to 4 works, while 3 to 5 does nothing, as do
// bad indices or unequal array sizes.
void UMeshAnimation::MoveSequenceByIndex(INT From, INT To)
{
	guard(UMeshAnimation::MoveSequenceByIndex);
	if (From == To || !AnimSeqs.IsValidIndex(From) || !AnimSeqs.IsValidIndex(To) ||
	    MotionChunks.Num() != AnimSeqs.Num() || (From - To != 1 && To - From != 1))
		return;
	const MotionChunk Chunk = MotionChunks(From);
	MotionChunks(From) = MotionChunks(To);
	MotionChunks(To) = Chunk;
	const FMeshAnimSeq Seq = AnimSeqs(From);
	AnimSeqs(From) = AnimSeqs(To);
	AnimSeqs(To) = Seq;
	unguard;
}

/*-----------------------------------------------------------------------------
    Bone matching.
-----------------------------------------------------------------------------*/

namespace
{
// Entry i of Map: the index of the first of Count names (Name(j)) that is
// mesh bone i's name, or -1. The count matched.
template <typename FNameOf> INT MatchBones(USkeletalMesh* Mesh, INT Count, FNameOf Name, TArray<INT>& Map)
{
	Map.Empty();
	INT Matched = 0;
	for (INT i = 0; i < Mesh->RefSkeleton.Num(); i++)
	{
		INT Found = INDEX_NONE;
		for (INT j = 0; j < Count && Found == INDEX_NONE; j++)
			if (Name(j) == Mesh->RefSkeleton(i).Name)
				Found = j;
		Map.AddItem(Found);
		Matched += Found != INDEX_NONE;
	}
	return Matched;
}
} // namespace

// After the call BoneMap(i) is the track for mesh bone i, or -1 where the set has none. Both
// objects must exist, as they are used unchecked; having no match at all is logged but isn't an
// error.
INT LinkAnimBonesToMesh(USkeletalMesh* Mesh, UMeshAnimation* Anim, TArray<INT>& BoneMap)
{
	guard(LinkAnimBonesToMesh);
	const INT Matched =
	    MatchBones(Mesh, Anim->RefBones.Num(), [&](INT j) { return Anim->RefBones(j).Name; }, BoneMap);
	if (!Matched)
		GLog->Logf(TEXT("Warning: Unable to match any animation tracks from [%s] to skeletal mesh [%s]."),
		           Anim->GetName(), Mesh->GetName());
	return Matched;
	unguard;
}

// The map runs from Mesh to Other: entry i, for bone i of Mesh, is an index into Other's skeleton.
INT LinkMeshBonesToMesh(USkeletalMesh* Mesh, USkeletalMesh* Other, MeshAnimLinkup& Link)
{
	guard(LinkMeshBonesToMesh);
	const INT Matched =
	    MatchBones(Mesh, Other->RefSkeleton.Num(), [&](INT j) { return Other->RefSkeleton(j).Name; }, Link.BoneMap);
	if (!Matched)
		GLog->Logf(TEXT("Warning: Unable to match any reference pose bones from mesh [%s] to mesh [%s]."),
		           Mesh->GetName(), Other->GetName());
	return Matched;
	unguard;
}

INT FindLinkedAnimIndex(const TArray<MeshAnimLinkup>& Links, UMeshAnimation* Anim)
{
	for (INT i = 0; i < Links.Num(); i++)
		if (Links(i).Anim == Anim)
			return i;
	return INDEX_NONE;
}
