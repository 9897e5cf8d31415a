// Bases and attachment: SetBase with its events and refusals, the relative
// position and rotation, rigid attachment, bones and joined actors.
#include "ActorEventLog.h"
#include "PropertyCompoundSupport.h"
#include "ActorTestSupport.h"

#include <cstdlib>

using namespace ZrActorTest;

namespace
{
// Spawns actors whose script events are recorded, changes their bases through SetBase,
// AttachToBone or DestroyActor, and checks three things together: the Base pointer, the base's
// AttachedActors list and the events sent. Probe and PawnProbe make the recording actors, and Log
// finds the record they share, so the order of events can be compared across actors. Tests that
// need a state SetBase would refuse or alter write Base directly. Where a value must stay
// untouched, it is first set to something a fresh measurement would not produce.
class FActorBaseTest : public FActorTest
{
protected:
	AActor* Probe() { return Spawn<AActor>(FActorEventLog::Get(AActor::StaticClass()).Class); }
	APawn* PawnProbe() { return Spawn<APawn>(FActorEventLog::Get(APawn::StaticClass()).Class); }
	// A probe's class is a recording subclass, so its superclass is the key its log was made
	// under. This works for actors from Probe and PawnProbe; a plainly spawned actor would look up
	// the log of the wrong class.
	const FActorEventLog& Log(UObject* Obj) { return FActorEventLog::Get(Obj->GetClass()->GetSuperClass()); }
};

// Compares element by element, so a failure names the row and column that differ.
void ExpectMatrixNear(const FMatrix& A, const FMatrix& B, FLOAT Tolerance, const char* What)
{
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			EXPECT_NEAR(A.M[i][j], B.M[i][j], Tolerance) << What << " [" << i << "][" << j << "]";
}
} // namespace

/*-----------------------------------------------------------------------------
    SetBase: events and lists.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, SetBaseAttachesDetachesAndNotifiesInOrder)
{
	AActor* OldBase = Probe();
	AActor* NewBase = Probe();
	AActor* A = Probe();
	// The log belongs to the class and not to one actor, so this reference also answers for both
	// bases, and At gives positions that can be compared between them.
	const FActorEventLog& L = Log(A);
	OldBase->Location = FVector(10, 0, 0);
	NewBase->Location = FVector(100, 200, 300);
	A->Location = FVector(110, 220, 330);

	A->SetBase(OldBase, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->Base, OldBase);
	ASSERT_EQ(OldBase->AttachedActors.Num(), 1);
	EXPECT_EQ(L.Count(OldBase, NAME_Attach), 1);
	EXPECT_EQ(L.Other(OldBase, NAME_Attach), A);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 1);

	// Moving straight from one base to another must do both halves: leave the old list and join
	// the new one. The offset is measured again from the new base, (110, 220, 330) - (100, 200,
	// 300) = (10, 20, 30).
	A->SetBase(NewBase, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->Base, NewBase);
	EXPECT_EQ(OldBase->AttachedActors.Num(), 0);
	ASSERT_EQ(NewBase->AttachedActors.Num(), 1);
	EXPECT_EQ(NewBase->AttachedActors(0), A);
	EXPECT_EQ(L.Count(OldBase, NAME_Detach), 1);
	EXPECT_EQ(L.Other(OldBase, NAME_Detach), A);
	EXPECT_EQ(L.Count(NewBase, NAME_Attach), 1);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 2);
	// The old base hears first, then the new one, then the actor.
	EXPECT_LT(L.At(OldBase, NAME_Detach), L.At(NewBase, NAME_Attach));
	EXPECT_LT(L.At(NewBase, NAME_Attach), L.At(A, NAME_BaseChange));
	// Relative location in world axes.
	EXPECT_EQ(A->RelativeLocation, FVector(10, 20, 30));

	// Losing the base counts as a change too, so the third BaseChange comes even though there is
	// no new base to send an Attach to.
	A->SetBase(nullptr, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->Base, nullptr);
	EXPECT_EQ(NewBase->AttachedActors.Num(), 0);
	EXPECT_EQ(L.Count(NewBase, NAME_Detach), 1);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 3);
	// Nothing to measure against: the relative location stays.
	EXPECT_EQ(A->RelativeLocation, FVector(10, 20, 30));
}

TEST_F(FActorBaseTest, NotifyFlagZeroSendsNoBaseChange)
{
	AActor* OldBase = Probe();
	AActor* NewBase = Probe();
	AActor* A = Probe();
	const FActorEventLog& L = Log(A);
	// The last argument silences just the actor's own BaseChange; the old and new bases still hear
	// Detach and Attach.
	A->SetBase(OldBase, FVector(0, 0, 1), 0);
	A->SetBase(NewBase, FVector(0, 0, 1), 0);
	EXPECT_EQ(L.Count(OldBase, NAME_Attach), 1);
	EXPECT_EQ(L.Count(OldBase, NAME_Detach), 1);
	EXPECT_EQ(L.Count(NewBase, NAME_Attach), 1);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 0);
}

TEST_F(FActorBaseTest, SameBaseSendsNothingButStillClearsTheBone)
{
	AActor* B = Probe();
	AActor* A = Probe();
	const FActorEventLog& L = Log(A);
	A->Location = FVector(5, 5, 5);
	A->SetBase(B, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->RelativeLocation, FVector(5, 5, 5));
	// Moved before the repeated call, so a new measurement would show as (50, 50, 50) instead of
	// the old (5, 5, 5).
	A->Location = FVector(50, 50, 50);
	A->SetBase(B, FVector(0, 0, 1), 1);
	EXPECT_EQ(L.Count(B, NAME_Attach), 1);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 1);
	EXPECT_EQ(B->AttachedActors.Num(), 1);
	EXPECT_EQ(A->RelativeLocation, FVector(5, 5, 5)) << "kept";

	// No base to no base: no events, but the bone goes (not on a client).
	struct FCase
	{
		const char* Name;
		BYTE NetMode;
		bool BoneKept;
	} Cases[] = {{"standalone", 0, false}, {"listen server", 2, false}, {"client", 3, true}};
	for (const FCase& C : Cases)
	{
		// A new actor per case starts with no recorded events and no bone left from the case
		// before.
		AActor* Lone = Probe();
		Info->NetMode = C.NetMode;
		Lone->AttachmentBone = FName(TEXT("Hand"));
		Lone->SetBase(nullptr, FVector(0, 0, 1), 1);
		// Put back at once, so the checks and the next spawn do not run in the case's net mode.
		Info->NetMode = 0;
		EXPECT_EQ(L.Count(Lone, NAME_BaseChange), 0) << C.Name;
		EXPECT_EQ(Lone->AttachmentBone == FName(TEXT("Hand")), C.BoneKept) << C.Name;
	}
}

TEST_F(FActorBaseTest, WorldGeometryBaseKeepsNoListAndClearsTheBone)
{
	AActor* World = Probe();
	World->bWorldGeometry = 1;
	World->Location = FVector(1000, 0, 0);
	AActor* A = Probe();
	const FActorEventLog& L = Log(A);
	A->Location = FVector(1, 2, 3);
	// Marker values: measuring against the base at X 1000 would give (-999, 2, 3), and taking the
	// rigid matrix would replace the identity set below.
	A->RelativeLocation = FVector(7, 7, 7);
	A->RelativeRotation = FRotator(1, 2, 3);
	A->AttachmentBone = FName(TEXT("Spine"));
	A->bRigidAttach = 1;
	A->HardAttachMatrix = FMatrix::Identity;

	A->SetBase(World, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->Base, World);
	EXPECT_EQ(World->AttachedActors.Num(), 0);
	EXPECT_EQ(L.Count(World, NAME_Attach), 0);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 1);
	EXPECT_EQ(A->RelativeLocation, FVector(7, 7, 7));
	EXPECT_EQ(A->RelativeRotation, FRotator(1, 2, 3));
	EXPECT_EQ(A->HardAttachMatrix, FMatrix::Identity);
	EXPECT_EQ(A->AttachmentBone, FName(NAME_None));

	// Leaving world geometry sends no Detach either.
	A->SetBase(nullptr, FVector(0, 0, 1), 1);
	EXPECT_EQ(L.Count(World, NAME_Detach), 0);
	EXPECT_EQ(L.Count(A, NAME_BaseChange), 2);

	// On a client the replicated bone name stays.
	Info->NetMode = 3;
	// The earlier SetBase calls cleared the bone, so it has to be set again before the client case
	// can show that it stays.
	A->AttachmentBone = FName(TEXT("Spine"));
	A->SetBase(World, FVector(0, 0, 1), 1);
	Info->NetMode = 0;
	EXPECT_EQ(A->AttachmentBone, FName(TEXT("Spine")));
}

/*-----------------------------------------------------------------------------
    Loops of bases.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, LoopsAreRefusedWithoutChange)
{
	struct FCase
	{
		const char* Name;
		INT ChainLength; // actors under the one being based, each on the next
	} Cases[] = {{"itself", 0}, {"two actors", 1}, {"three actors", 2}, {"long chain", 50}};
	for (const FCase& C : Cases)
	{
		// With chain length 0 the actor is asked to ride on itself. With length 1 it is asked to
		// ride on an actor that already rides on it, and longer chains put more actors between the
		// two.
		AActor* A = Probe();
		const FActorEventLog& L = Log(A);
		// Chain[0] is based on A, Chain[i] on Chain[i-1].
		TArray<AActor*> Chain;
		AActor* Below = A;
		for (INT i = 0; i < C.ChainLength; i++)
		{
			AActor* Next = Probe();
			Next->SetBase(Below, FVector(0, 0, 1), 1);
			Chain.AddItem(Next);
			Below = Next;
		}
		AActor* Top = C.ChainLength ? Chain(C.ChainLength - 1) : A;
		// A real base beforehand lets the test tell a refusal that keeps the base from one that
		// drops it to null.
		AActor* Old = Probe();
		A->SetBase(Old, FVector(0, 0, 1), 1);
		// Set after the accepted SetBase, which would have cleared it, and before the refused one,
		// which must not.
		A->AttachmentBone = FName(TEXT("Kept"));
		// The accepted move onto Old has already sent a BaseChange, so the refusal is checked
		// against this count and not against zero.
		const INT BaseChanges = L.Count(A, NAME_BaseChange);

		A->SetBase(Top, FVector(0, 0, 1), 1);
		EXPECT_EQ(A->Base, Old) << C.Name;
		EXPECT_EQ(L.Count(Old, NAME_Detach), 0) << C.Name;
		EXPECT_EQ(L.Count(Top, NAME_Attach), 0) << C.Name;
		EXPECT_EQ(L.Count(A, NAME_BaseChange), BaseChanges) << C.Name;
		EXPECT_EQ(A->AttachmentBone, FName(TEXT("Kept"))) << C.Name << ": the bone is left as it was";
		EXPECT_FALSE(A->CanBeBasedOn(Top)) << C.Name;
	}
}

TEST_F(FActorBaseTest, BaseWalksAreBounded)
{
	// A chain longer than any walk follows is refused as a base, and the
	// joined test stops at the bound.
	TArray<AActor*> Chain;
	// The loop makes MAX_BASE_CHAIN + 2 actors, so the last one stands MAX_BASE_CHAIN + 1 links
	// above the first. Base is written directly, so no check can turn down a link while the chain
	// is built.
	for (INT i = 0; i <= MAX_BASE_CHAIN + 1; i++)
	{
		AActor* A = Spawn<AActor>();
		if (i)
			A->Base = Chain(i - 1);
		Chain.AddItem(A);
	}
	AActor* Newcomer = Spawn<AActor>();
	EXPECT_FALSE(Newcomer->CanBeBasedOn(Chain.Last()));
	EXPECT_TRUE(Newcomer->CanBeBasedOn(Chain(10)));
	// Chain(0) really is at the bottom of this chain, but it lies past the bound, so the answer is
	// false. Ten links up, the same question is answered true.
	EXPECT_FALSE(Chain.Last()->IsJoinedTo(Chain(0)));
	EXPECT_TRUE(Chain(10)->IsJoinedTo(Chain(0)));

	// A loop made behind SetBase's back (as damaged data could) ends every
	// walk.
	AActor* X = Spawn<AActor>();
	AActor* Y = Spawn<AActor>();
	X->Base = Y;
	Y->Base = X;
	// Z is outside the loop, so a walk from X meets neither Z nor a null base and ends only
	// because it is bounded.
	AActor* Z = Spawn<AActor>();
	EXPECT_FALSE(Z->CanBeBasedOn(X));
	EXPECT_FALSE(X->IsJoinedTo(Z));
}

TEST_F(FActorBaseTest, PostLoadBreaksALoadedLoopOfBases)
{
	AActor* A = Spawn<AActor>();
	AActor* B = Spawn<AActor>();
	AActor* C = Spawn<AActor>();
	// As a damaged package could hold them.
	A->Base = B;
	B->Base = C;
	C->Base = A;
	// The lists match the bases, as SetBase would have left them, so the test can see that both
	// sides of the broken link are cleaned up.
	B->AttachedActors.AddItem(A);
	C->AttachedActors.AddItem(B);
	A->AttachedActors.AddItem(C);
	// The order of these calls decides which link goes. A is asked first, finds itself again
	// through B and C, and drops its base and its entry in B's list. B and C then see a chain that
	// ends at A, so they keep theirs.
	A->PostLoad();
	B->PostLoad();
	C->PostLoad();
	EXPECT_EQ(A->Base, nullptr);
	EXPECT_EQ(B->Base, C);
	EXPECT_EQ(C->Base, A);
	EXPECT_EQ(B->AttachedActors.Num(), 0);
	EXPECT_EQ(C->AttachedActors.Num(), 1);
	EXPECT_EQ(A->AttachedActors.Num(), 1);
	// A base of itself, too.
	AActor* D = Spawn<AActor>();
	D->Base = D;
	// Here the actor is its own base and its own rider, so the entry to remove sits in the list of
	// the very actor being loaded.
	D->AttachedActors.AddItem(D);
	D->PostLoad();
	EXPECT_EQ(D->Base, nullptr);
	EXPECT_EQ(D->AttachedActors.Num(), 0);
}

/*-----------------------------------------------------------------------------
    Relative rotation and rigid attachment.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, RelativeRotationComposesInsideTheBase)
{
	struct FCase
	{
		const char* Name;
		FRotator BaseRotation;
		FRotator Rotation;
		FRotator Expected;
		INT Tolerance;
	} Cases[] = {
	    // The sine table and the truncation to whole units lose a unit.
	    {"unrotated base", FRotator(0, 0, 0), FRotator(1000, 2000, 3000), FRotator(999, 1999, 2999), 0},
	    {"same rotation", FRotator(0, 16384, 0), FRotator(0, 16384, 0), FRotator(0, 0, 0), 2},
	    {"yawed base", FRotator(0, 16384, 0), FRotator(0, 17384, 0), FRotator(0, 1000, 0), 2},
	    {"pitched actor on yawed base", FRotator(0, 8192, 0), FRotator(2000, 8192, 0), FRotator(2000, 0, 0), 2},
	};
	for (const FCase& C : Cases)
	{
		AActor* B = Spawn<AActor>();
		AActor* A = Spawn<AActor>();
		B->Rotation = C.BaseRotation;
		A->Rotation = C.Rotation;
		A->SetBase(B, FVector(0, 0, 1), 1);
		const FRotator R = A->RelativeRotation;
		// The difference is wrapped before it is measured, since a full turn is 65536 units: an
		// angle of 65535 against an expected 0 counts as one unit off, not 65535.
		EXPECT_LE(std::abs(FRotator::NormalizeAxis(R.Pitch - C.Expected.Pitch)), C.Tolerance) << C.Name;
		EXPECT_LE(std::abs(FRotator::NormalizeAxis(R.Yaw - C.Expected.Yaw)), C.Tolerance) << C.Name;
		EXPECT_LE(std::abs(FRotator::NormalizeAxis(R.Roll - C.Expected.Roll)), C.Tolerance) << C.Name;
	}
}

TEST_F(FActorBaseTest, RelativeRotationIsKeptOnBonesAndWorldGeometry)
{
	AActor* B = Spawn<AActor>();
	AActor* A = Spawn<AActor>();
	A->Rotation = FRotator(100, 200, 300);
	A->RelativeRotation = FRotator(1, 1, 1);
	// One obstacle at a time is put in place and then removed, with (1, 1, 1) as the marker that
	// must survive. The last call has none left and must measure.
	A->UpdateRelativeRotation();
	EXPECT_EQ(A->RelativeRotation, FRotator(1, 1, 1)) << "no base";
	// Written directly because SetBase would measure the rotation itself and clear the bone.
	A->Base = B;
	A->AttachmentBone = FName(TEXT("Hand"));
	A->UpdateRelativeRotation();
	EXPECT_EQ(A->RelativeRotation, FRotator(1, 1, 1)) << "bone";
	// The bone goes before the next case, so that world geometry alone is what stops the update.
	A->AttachmentBone = NAME_None;
	B->bWorldGeometry = 1;
	A->UpdateRelativeRotation();
	EXPECT_EQ(A->RelativeRotation, FRotator(1, 1, 1)) << "world geometry";
	B->bWorldGeometry = 0;
	A->UpdateRelativeRotation();
	EXPECT_NEAR(A->RelativeRotation.Pitch, 100, 1) << "plain base";
	EXPECT_NEAR(A->RelativeRotation.Yaw, 200, 1) << "plain base";
	EXPECT_NEAR(A->RelativeRotation.Roll, 300, 1) << "plain base";
}

TEST_F(FActorBaseTest, RigidAttachmentTakesTheMatrixWhateverTheRole)
{
	struct FCase
	{
		const char* Name;
		BYTE Role;
		bool Measures;
	} Cases[] = {{"authority", 4, true}, {"simulated proxy", 2, false}, {"none", 0, false}};
	for (const FCase& C : Cases)
	{
		AActor* B = Spawn<AActor>();
		AActor* A = Spawn<AActor>();
		B->Location = FVector(100, -50, 20);
		B->Rotation = FRotator(0, 16384, 0);
		A->Location = FVector(130, -40, 60);
		A->Rotation = FRotator(0, 20000, 4000);
		A->bRigidAttach = 1;
		A->Role = C.Role;
		// Marker for the roles that do not measure; the authority must overwrite it with the real
		// offset.
		A->RelativeLocation = FVector(1, 2, 3);
		// Asked before SetBase, because this answer decides whether the relative location is
		// measured there. The rigid matrix is taken for all three roles.
		EXPECT_EQ(!!A->ShouldUpdateRelativeLocation(), C.Measures) << C.Name;
		A->SetBase(B, FVector(0, 0, 1), 1);
		// Placing the actor at HardAttachMatrix * M(base) gives it back.
		ExpectMatrixNear(A->HardAttachMatrix * appActorRigidMatrix(B), appActorRigidMatrix(A), 1e-3f, C.Name);
		// The offset is (130, -40, 60) - (100, -50, 20) = (30, 10, 40), in world axes even though
		// the base is turned a quarter turn.
		if (C.Measures)
			EXPECT_EQ(A->RelativeLocation, FVector(30, 10, 40)) << C.Name;
		else
			EXPECT_EQ(A->RelativeLocation, FVector(1, 2, 3)) << C.Name << ": keeps the replicated value";
	}
	// Without rigid attachment the matrix is not taken.
	AActor* B = Spawn<AActor>();
	AActor* A = Spawn<AActor>();
	// If the matrix were taken here, the offset of 5 on X would show up in it and it would no
	// longer be the identity.
	A->HardAttachMatrix = FMatrix::Identity;
	A->Location = FVector(5, 0, 0);
	A->SetBase(B, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->HardAttachMatrix, FMatrix::Identity);
}

TEST_F(FActorBaseTest, RigidInverseUndoesTheTransform)
{
	AActor* A = Spawn<AActor>();
	A->Location = FVector(12, -340, 56);
	A->Rotation = FRotator(3000, -12000, 700);
	// The actor is both turned and moved, so the inverse must turn the offset back as well as
	// negate it. Negating the offset alone would leave a translation in both products.
	const FMatrix M = appActorRigidMatrix(A);
	ExpectMatrixNear(M * appRigidInverse(M), FMatrix::Identity, 1e-4f, "M * M^-1");
	ExpectMatrixNear(appRigidInverse(M) * M, FMatrix::Identity, 1e-4f, "M^-1 * M");
}

TEST_F(FActorBaseTest, OnlyDrawIfAttachedKeepsTheRelativeValues)
{
	AActor* B = Spawn<AActor>();
	AActor* A = Spawn<AActor>();
	// This flag has to win over bRigidAttach, which is set as well so that the matrix would be
	// taken if the flag did not prevent it. The location (9, 9, 9) and yaw 5000 would show up in
	// the same way.
	A->bOnlyDrawIfAttached = 1;
	A->bRigidAttach = 1;
	A->Location = FVector(9, 9, 9);
	A->Rotation = FRotator(0, 5000, 0);
	A->RelativeLocation = FVector(1, 2, 3);
	A->RelativeRotation = FRotator(4, 5, 6);
	A->HardAttachMatrix = FMatrix::Identity;
	A->SetBase(B, FVector(0, 0, 1), 1);
	EXPECT_EQ(A->RelativeLocation, FVector(1, 2, 3));
	EXPECT_EQ(A->RelativeRotation, FRotator(4, 5, 6));
	EXPECT_EQ(A->HardAttachMatrix, FMatrix::Identity);
	EXPECT_EQ(B->AttachedActors.Num(), 1) << "still attached";
}

/*-----------------------------------------------------------------------------
    Pawns.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, PawnKeepsTheFloorAndMeasuresWhileDriving)
{
	APawn* P = PawnProbe();
	AActor* B = Probe();
	// The second argument is the floor normal, which the pawn stores in Floor.
	P->SetBase(B, FVector(0, 0.6f, 0.8f), 1);
	EXPECT_EQ(P->Floor, FVector(0, 0.6f, 0.8f));
	EXPECT_EQ(Log(P).Count(P, NAME_BaseChange), 1);
	// The floor is kept even when the base is refused.
	P->SetBase(P, FVector(1, 0, 0), 1);
	EXPECT_EQ(P->Base, B);
	EXPECT_EQ(P->Floor, FVector(1, 0, 0));

	// Rigid attachment without authority normally keeps the replicated offset. A driven vehicle
	// overrides that, so the pawn measures its own offset again.
	P->bRigidAttach = 1;
	P->Role = 2;
	EXPECT_FALSE(P->ShouldUpdateRelativeLocation());
	P->DrivenVehicle = Spawn<AVehicle>();
	EXPECT_TRUE(P->ShouldUpdateRelativeLocation());
}

/*-----------------------------------------------------------------------------
    Joined actors.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, JoinedActorsFollowTheBaseChainAndTheGroup)
{
	AActor* Root = Spawn<AActor>();
	AActor* Middle = Spawn<AActor>();
	AActor* Leaf = Spawn<AActor>();
	AActor* Stranger = Spawn<AActor>();
	Middle->SetBase(Root, FVector(0, 0, 1), 1);
	Leaf->SetBase(Middle, FVector(0, 0, 1), 1);
	struct FCase
	{
		const char* Name;
		AActor* A;
		AActor* B;
		bool Joined;
	} Cases[] = {
	    {"itself", Leaf, Leaf, true},           {"leaf on root", Leaf, Root, true},
	    {"leaf on middle", Leaf, Middle, true}, {"root not on leaf", Root, Leaf, false},
	    {"stranger", Leaf, Stranger, false},    {"none", Leaf, nullptr, false},
	};
	// The question has a direction: the walk goes down from the caller through its bases, so the
	// leaf is joined to the root but the root is not joined to the leaf.
	for (const FCase& C : Cases)
		EXPECT_EQ(!!C.A->IsJoinedTo(C.B), C.Joined) << C.Name;

	// A shared group other than None joins in both directions, also from
	// an actor further down the chain.
	Stranger->JoinGroup = FName(TEXT("Crew"));
	// No actor in the leaf's chain has a group yet. Once the root gets the same one, the leaf
	// finds it two steps down.
	EXPECT_FALSE(Leaf->IsJoinedTo(Stranger));
	Root->JoinGroup = FName(TEXT("Crew"));
	EXPECT_TRUE(Leaf->IsJoinedTo(Stranger));
	EXPECT_TRUE(Stranger->IsJoinedTo(Root));
	EXPECT_FALSE(Stranger->IsJoinedTo(Leaf)) << "only the caller's chain is walked";
	Root->JoinGroup = NAME_None;
	Stranger->JoinGroup = NAME_None;
	EXPECT_FALSE(Stranger->IsJoinedTo(Root)) << "None joins nothing";
}

/*-----------------------------------------------------------------------------
    Bones.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, BoneAttachmentNeedsAMeshAndAValidActor)
{
	// Made before the first call, so the later comparison of the whole text also proves that the
	// refusals without a mesh logged nothing.
	ZrPropTest::FCaptureLog Capture;
	AActor* Holder = Probe();
	AActor* Weapon = Probe();
	const FActorEventLog& L = Log(Weapon);
	const FName Hand(TEXT("Hand"));

	EXPECT_FALSE(Holder->AttachToBone(Weapon, Hand)) << "no mesh";
	EXPECT_FALSE(Holder->DetachFromBone(Weapon)) << "no mesh";
	EXPECT_EQ(Capture.Text.Len(), 0);

	// Any object stands for a mesh that is not skeletal: its bone index is
	// never tested.
	Holder->Mesh = reinterpret_cast<UMesh*>(Spawn<AActor>());
	Weapon->Location = FVector(3, 3, 3);
	// Differs from the location (3, 3, 3), so a measured offset would be noticed.
	Weapon->RelativeLocation = FVector(8, 8, 8);
	EXPECT_TRUE(Holder->AttachToBone(Weapon, Hand));
	EXPECT_EQ(Weapon->Base, Holder);
	EXPECT_EQ(Weapon->AttachmentBone, Hand);
	EXPECT_EQ(Weapon->RelativeLocation, FVector(8, 8, 8)) << "a bone attachment takes no relative position";
	EXPECT_EQ(L.Count(Holder, NAME_Attach), 1);
	EXPECT_EQ(L.Count(Weapon, NAME_BaseChange), 1);

	// The null attachment: the mesh answers -1 for every bone.
	EXPECT_FALSE(Holder->AttachToBone(nullptr, Hand));
	// The complete line is compared, so the bone name, the holder's name and the line end are all
	// part of what must stay the same.
	const FString Expected = FString(TEXT("AttachToBone: No bone named [Hand] found in actor ")) + Holder->GetName() +
	                         TEXT("'s skeleton.\n");
	EXPECT_EQ(Narrow(*Capture.Text), Narrow(*Expected));

	EXPECT_FALSE(Holder->DetachFromBone(nullptr));
	EXPECT_TRUE(Holder->DetachFromBone(Weapon));
	EXPECT_EQ(Weapon->Base, nullptr);
	EXPECT_EQ(Weapon->AttachmentBone, FName(NAME_None));
	EXPECT_EQ(L.Count(Holder, NAME_Detach), 1);

	// Detaching does not compare the attachment's base with the holder.
	AActor* Elsewhere = Probe();
	// Weapon now rides on another actor, yet Holder can still detach it, and the Detach event goes
	// to the base it really had.
	Weapon->SetBase(Elsewhere, FVector(0, 0, 1), 1);
	EXPECT_TRUE(Holder->DetachFromBone(Weapon));
	EXPECT_EQ(Weapon->Base, nullptr);
	EXPECT_EQ(L.Count(Elsewhere, NAME_Detach), 1);
	// The pointer was never a real mesh, so it is taken away before anything after the test can
	// use it as one.
	Holder->Mesh = nullptr;
}

/*-----------------------------------------------------------------------------
    Destroying detaches and untouches.
-----------------------------------------------------------------------------*/

TEST_F(FActorBaseTest, DestroyingDetachesAttachedActorsAndEndsTouchesOnBothSides)
{
	ULevel* Level = ULevel::CreateLevel(UObject::GetTransientPackage(), FName(TEXT("BaseDestroyLevel")), nullptr, 1);
	ASSERT_NE(Level, nullptr);
	Level->GetLevelInfo()->bPlayBegun = 1;
	UClass* ProbeClass = FActorEventLog::Get(AActor::StaticClass()).Class;
	const FActorEventLog& L = FActorEventLog::Get(AActor::StaticClass());
	// EXPECT is used because ASSERT returns without a value and cannot stand in a lambda that
	// returns one. The ASSERT_TRUE after the spawns stops the test on a null.
	auto SpawnProbe = [&]
	{
		AActor* A = Level->SpawnActor(ProbeClass);
		EXPECT_NE(A, nullptr);
		return A;
	};

	AActor* Doomed = SpawnProbe();
	AActor* Below = SpawnProbe();
	AActor* Riders[3] = {SpawnProbe(), SpawnProbe(), SpawnProbe()};
	AActor* Toucher = SpawnProbe();
	AActor* OneSided = SpawnProbe();
	ASSERT_TRUE(Doomed && Below && Riders[0] && Riders[1] && Riders[2] && Toucher && OneSided);
	Doomed->SetBase(Below, FVector(0, 0, 1), 1);
	for (AActor* R : Riders)
		R->SetBase(Doomed, FVector(0, 0, 1), 1);
	// Recorded on both sides, unlike the entry added by hand below, so the toucher has something
	// to end and is sent UnTouch.
	Doomed->BeginTouch(Toucher);
	// A touch only the destroyed actor remembers is left alone.
	Doomed->TouchingActors.AddItem(OneSided);
	// Taken after the riders were based, so that only the change caused by the destruction is
	// counted. The three riders had the same calls, so one count serves for all of them.
	const INT RiderBaseChanges = L.Count(Riders[0], NAME_BaseChange);

	// The destroyed actor is marked with bDeleteMe and its object can still be read, which the
	// checks below rely on.
	EXPECT_TRUE(Level->DestroyActor(Doomed));
	EXPECT_TRUE(Doomed->bDeleteMe);
	// Off its own base, with the base told.
	EXPECT_EQ(Doomed->Base, nullptr);
	EXPECT_EQ(Below->AttachedActors.Num(), 0);
	EXPECT_EQ(L.Count(Below, NAME_Detach), 1);
	// All three riders detached, each told through SetBase.
	EXPECT_EQ(Doomed->AttachedActors.Num(), 0);
	// One Detach for each rider, sent to the actor while it is being destroyed.
	EXPECT_EQ(L.Count(Doomed, NAME_Detach), 3);
	for (AActor* R : Riders)
	{
		EXPECT_EQ(R->Base, nullptr);
		EXPECT_EQ(L.Count(R, NAME_BaseChange), RiderBaseChanges + 1);
	}
	// The touch ends on both sides; the destroyed actor is not told.
	EXPECT_EQ(Toucher->TouchingActors.Num(), 0);
	EXPECT_EQ(L.Count(Toucher, NAME_UnTouch), 1);
	EXPECT_EQ(L.Other(Toucher, NAME_UnTouch), Doomed);
	EXPECT_EQ(L.Count(Doomed, NAME_UnTouch), 0);
	EXPECT_EQ(L.Count(OneSided, NAME_UnTouch), 0);

	// Destroying again answers true and changes nothing.
	EXPECT_TRUE(Level->DestroyActor(Doomed));
	// Still the single Detach from the first call: the second one finds the actor already marked
	// and does not tell the old base again.
	EXPECT_EQ(L.Count(Below, NAME_Detach), 1);
}
