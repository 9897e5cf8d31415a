// Animation sets: the stored layout and its load check, queries by name,
// sorting and moving sequences, conforming bones, and bone matching with
// meshes.
#include "Engine.h"
#include "SkeletalTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZrMeshTest;
using namespace ZrSkelTest;

namespace
{
// Checks animation sets built in memory, where a sequence and its motion chunk are paired by index
// alone, so sorting, moving and looking up must keep the two arrays in step. NewSet gives each
// sequence a different length and key count, and the tests use those numbers to tell which chunk
// ended up where. Conforming and bone matching pair bones by name, and the storage test saves
// damaged sets and expects the load to refuse them with an exact message.
class MeshAnimation : public FMeshTest
{
};

// A set over the named bones with one chunk per sequence; track t of chunk
// c holds c + 1 keys.
UMeshAnimation* NewSet(std::initializer_list<const TCHAR*> Bones, std::initializer_list<const TCHAR*> Seqs,
                       const TCHAR* Name = nullptr)
{
	UMeshAnimation* A = NewObject<UMeshAnimation>(Name);
	for (const TCHAR* B : Bones)
	{
		FNamedBone* Bone = new (A->RefBones) FNamedBone();
		Bone->Name = FName(B);
	}
	INT c = 0;
	for (const TCHAR* S : Seqs)
	{
		FMeshAnimSeq* Seq = new (A->AnimSeqs) FMeshAnimSeq();
		Seq->Name = FName(S);
		Seq->NumFrames = c + 1;
		MotionChunk* Chunk = new (A->MotionChunks) MotionChunk();
		// Frame count and track time are both the sequence's original place plus one, so they
		// still identify it after a reorder: the third sequence carries 3 wherever it goes.
		Chunk->TrackTime = FLOAT(c + 1);
		for (INT t = 0; t < A->RefBones.Num(); t++)
		{
			AnalogTrack* T = new (Chunk->Tracks) AnalogTrack();
			for (INT k = 0; k <= c; k++)
			{
				T->KeyRotations.AddItem(FQuat(0, 0, 0, 1));
				// The position encodes track and key: the first key of track 1 is (1, 0, 0), which
				// the storage test looks for after loading.
				T->KeyPositions.AddItem(FVector(FLOAT(t), FLOAT(k), 0));
				T->KeyTimes.AddItem(FLOAT(k));
			}
		}
		c++;
	}
	return A;
}

std::vector<std::string> SeqNames(UMeshAnimation* A)
{
	std::vector<std::string> Out;
	for (INT i = 0; i < A->AnimSeqs.Num(); i++)
		Out.push_back(appToAnsi(*A->AnimSeqs(i).Name));
	return Out;
}
} // namespace

TEST_F(MeshAnimation, SortingAndMovingKeepChunksWithTheirSequences)
{
	UMeshAnimation* One = NewSet({TEXT("Root")}, {TEXT("walk")});
	One->SortSequencesByName();
	EXPECT_EQ(SeqNames(One), std::vector<std::string>({"walk"}));
	UMeshAnimation* A = NewSet({TEXT("Root")}, {TEXT("walk"), TEXT("Idle"), TEXT("attack")});
	// Names sort without regard to case; by character code "Idle" would come before "attack". The
	// chunks built with times 1, 2, 3 must end up as 3, 2, 1.
	A->SortSequencesByName();
	EXPECT_EQ(SeqNames(A), std::vector<std::string>({"attack", "Idle", "walk"}));
	EXPECT_EQ(A->MotionChunks(0).TrackTime, 3.f);
	EXPECT_EQ(A->MotionChunks(2).TrackTime, 1.f);
	UMeshAnimation* B = NewSet({TEXT("Root")}, {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d"), TEXT("e")});
	// These three calls together leave the order as built: a target two places on, the same place,
	// and a target one past the last index 4.
	B->MoveSequenceByIndex(2, 4);
	B->MoveSequenceByIndex(2, 2);
	B->MoveSequenceByIndex(4, 5);
	EXPECT_EQ(SeqNames(B), std::vector<std::string>({"a", "b", "c", "d", "e"}));
	B->MoveSequenceByIndex(2, 3);
	EXPECT_EQ(SeqNames(B), std::vector<std::string>({"a", "b", "d", "c", "e"}));
	// The chunk now at index 2 is that of "d", built fourth.
	EXPECT_EQ(B->MotionChunks(2).TrackTime, 4.f);
	EXPECT_EQ(B->GetMovement(FName(TEXT("c")))->TrackTime, 3.f);
	// The lookup ignores case: "D" finds "d".
	EXPECT_EQ(B->GetAnimSeq(FName(TEXT("D")))->NumFrames, 4);
	EXPECT_EQ(B->GetMovement(FName(TEXT("zz"))), nullptr);
	// A sequence whose chunk is missing has no movement.
	B->MotionChunks.Remove(4);
	EXPECT_EQ(B->GetMovement(FName(TEXT("e"))), nullptr);
	// Footprints: 40 per track, 16 + 12 + 4 per key and 4.
	EXPECT_EQ(B->SequenceMemFootprint(FName(TEXT("a"))), 40 + 32 + 4);
	// The sequence "e" is still listed, but without a chunk its footprint is 0.
	EXPECT_EQ(B->SequenceMemFootprint(FName(TEXT("e"))), 0);
}

TEST_F(MeshAnimation, ConformingToATemplate)
{
	UMeshAnimation* A = NewSet({TEXT("Root"), TEXT("Arm")}, {TEXT("Wave"), TEXT("Rest")});
	UMeshAnimation* Same = NewSet({TEXT("Root"), TEXT("Arm")}, {});
	{
		ZrTest::FLogCapture Log;
		// The template has the same bones in the same order, so nothing is conformed or logged,
		// and no mesh is needed.
		A->ConformBones(Same, nullptr);
		EXPECT_FALSE(Log.HasPrefix("Log: Conformed"));
	}
	ASSERT_EQ(A->MotionChunks(1).Tracks.Num(), 2);
	USkeletalMesh* Mesh = NewStrip(1, 3);
	// The set has no track for "Hand"; the mesh bone of that name supplies the position for the
	// new one.
	Mesh->RefSkeleton(2).Name = FName(TEXT("Hand"));
	Mesh->RefSkeleton(2).Position = FVector(7, 8, 9);
	UMeshAnimation* Wider = NewSet({TEXT("Root"), TEXT("Arm"), TEXT("Hand")}, {});
	ZrTest::FLogCapture Log;
	A->ConformBones(Wider, Mesh);
	EXPECT_TRUE(Log.Has("Log: Conformed 2 animation sequence(s). Original bone count: 2 conformed to 3 bones."));
	ASSERT_EQ(A->RefBones.Num(), 3);
	for (INT c = 0; c < 2; c++)
	{
		const MotionChunk& C = A->MotionChunks(c);
		ASSERT_EQ(C.Tracks.Num(), 3);
		// Existing tracks keep their keys (1 in chunk 0, 2 in chunk 1), while the added track
		// holds a single key at the mesh's reference position.
		EXPECT_EQ(C.Tracks(1).KeyTimes.Num(), c + 1);
		ASSERT_EQ(C.Tracks(2).KeyTimes.Num(), 1);
		EXPECT_EQ(C.Tracks(2).KeyPositions(0), FVector(7, 8, 9));
		EXPECT_EQ(C.BoneIndices.Num(), 3);
		EXPECT_EQ(C.BoneIndices(2), 2);
	}
}

TEST_F(MeshAnimation, BoneMatching)
{
	USkeletalMesh* Mesh = NewStrip(1, 3, TEXT("Body"));
	UMeshAnimation* None = NewSet({TEXT("Tail"), TEXT("Fin")}, {TEXT("Swim")}, TEXT("Fishy"));
	TArray<INT> Map;
	{
		ZrTest::FLogCapture Log;
		EXPECT_EQ(LinkAnimBonesToMesh(Mesh, None, Map), 0);
		EXPECT_TRUE(Log.Has("Log: Warning: Unable to match any animation tracks from [Fishy] to skeletal mesh [Body]."));
	}
	// Even with no match the map gets an entry per mesh bone.
	ASSERT_EQ(Map.Num(), 3);
	for (INT i = 0; i < 3; i++)
		EXPECT_EQ(Map(i), INDEX_NONE);
	UMeshAnimation* Some = NewSet({TEXT("bone2"), TEXT("BONE0")}, {TEXT("Swim")});
	EXPECT_EQ(LinkAnimBonesToMesh(Mesh, Some, Map), 2);
	// The map is indexed by mesh bone and holds the set's bone index. The set lists bone2 first
	// and BONE0 second, so mesh bone 0 maps to 1 and bone 2 to 0.
	EXPECT_EQ(Map(0), 1);
	EXPECT_EQ(Map(1), INDEX_NONE);
	EXPECT_EQ(Map(2), 0);
	MeshAnimLinkup Link;
	Link.Anim = Some;
	// The second mesh has one bone fewer, so the last bone of the first finds no partner.
	EXPECT_EQ(LinkMeshBonesToMesh(Mesh, NewStrip(1, 2), Link), 2);
	EXPECT_EQ(Link.BoneMap(2), INDEX_NONE);
	TArray<MeshAnimLinkup> Links;
	Links.AddItem(Link);
	EXPECT_EQ(FindLinkedAnimIndex(Links, Some), 0);
	EXPECT_EQ(FindLinkedAnimIndex(Links, None), INDEX_NONE);
}

TEST_F(MeshAnimation, StoredSetsAndDamagedMotion)
{
	UMeshAnimation* A = NewSet({TEXT("Root"), TEXT("Arm")}, {TEXT("Wave")});
	FMeshAnimNotify* N = new (A->AnimSeqs(0).Notifys) FMeshAnimNotify();
	N->Function = FName(TEXT("FootStep"));
	UMeshAnimation* Back = NewObject<UMeshAnimation>();
	ASSERT_EQ(LoadObject(SaveObject(A), Back), "");
	ASSERT_EQ(Back->MotionChunks.Num(), 1);
	EXPECT_EQ(Back->MotionChunks(0).Tracks(1).KeyPositions(0), FVector(1, 0, 0));
	// Post-load turned the name into a script notify.
	EXPECT_NE(Cast<UAnimNotify_Script>(Back->AnimSeqs(0).Notifys(0).NotifyObject), nullptr);
	struct FCase
	{
		const char* Name;
		// Applied to a fresh set of three sequences before it is saved, so that the load meets the
		// damage. Chunk c has c + 1 keys per track: one rotation popped from chunk 1 leaves 1 for
		// 2 key times.
		std::function<void(UMeshAnimation*)> Damage;
		const char* Error;
	} Cases[] = {
	    {"tracks per bone", [](UMeshAnimation* S) { S->MotionChunks(0).Tracks.Pop(); }, "chunk 0: 1 tracks for 2 bones"},
	    {"no keys", [](UMeshAnimation* S) { S->MotionChunks(1).Tracks(0) = AnalogTrack(); }, "chunk 1 track 0: no keys"},
	    {"rotations", [](UMeshAnimation* S) { S->MotionChunks(1).Tracks(1).KeyRotations.Pop(); },
	     "chunk 1 track 1: 1 rotations for 2 key times"},
	    {"positions", [](UMeshAnimation* S) { S->MotionChunks(2).Tracks(0).KeyPositions.Pop(); },
	     "chunk 2 track 0: 2 positions for 3 key times"},
	    {"chunks", [](UMeshAnimation* S) { S->AnimSeqs.Pop(); }, "3 motion chunks for 2 sequences"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UMeshAnimation* Source = NewSet({TEXT("Root"), TEXT("Arm")}, {TEXT("a"), TEXT("b"), TEXT("c")});
		C.Damage(Source);
		UMeshAnimation* M = NewObject<UMeshAnimation>(TEXT("BadSet"));
		const std::string Error = LoadObject(SaveObject(Source), M);
		// The message must name the object being loaded, not the one that was saved.
		EXPECT_NE(Error.find("BadSet"), std::string::npos) << Error;
		EXPECT_NE(Error.find(C.Error), std::string::npos) << Error;
	}
	// One position for all key times is a held position.
	UMeshAnimation* Held = NewSet({TEXT("Root")}, {TEXT("a"), TEXT("b")});
	// Leaves one position for two key times, which loads; two positions for three, as in the case
	// above, do not.
	Held->MotionChunks(1).Tracks(0).KeyPositions.Pop();
	EXPECT_EQ(LoadObject(SaveObject(Held), NewObject<UMeshAnimation>()), "");
}
