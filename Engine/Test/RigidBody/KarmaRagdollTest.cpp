// Ragdolls on ODE: the generated figure's parts, joints and flags, the
// skeleton following its parts, the level's buffers (live ragdolls, the
// oldest frozen to make room), the end by physics mode and by destruction,
// zero-extent traces against the parts, lifters, and refused values.
#include "RigidBodyTestSupport.h"

#include "ContentBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace ZrRigidTest;

namespace
{
const FLOAT RagdollNaN = std::numeric_limits<FLOAT>::quiet_NaN();

class KarmaRagdoll : public FRigidTest
{
protected:
	USkeletalMesh* Figure = nullptr;

	void SetUp() override
	{
		FRigidTest::SetUp();
		FString Error;
		Figure = appBuildFigureMesh(Pkg, TEXT("RagdollFigure"), Error);
		ASSERT_NE(Figure, nullptr) << appToAnsi(*Error);
	}
	void Buffers(INT Count, UBOOL bNoRigidBodies = 0)
	{
		KTermLevelRagdollBuffers(Level);
		Info->RagdollBuffers = Count;
		Info->bNoRigidBodies = bNoRigidBodies;
		KInitLevelRagdollBuffers(Level);
	}
	AActor* NewFigure(const FVector& Where, FLOAT Mass = 60.f)
	{
		AActor* A = Place(AActor::StaticClass(), Where, WF_CollideActors | WF_LineTraces, 20.f, 40.f);
		A->DrawType = DT_Mesh;
		A->Mesh = Figure;
		A->KParams = Params(Mass, 0.8f, UKarmaParamsSkel::StaticClass());
		return A;
	}
	static USkeletalMeshInstance* Inst(AActor* A)
	{
		return A->Mesh->MeshGetInstance(A)->GetUSkeletalMeshInstance();
	}
	void RunRagdolls(INT Ticks, FLOAT Delta = 0.02f)
	{
		for (INT t = 0; t < Ticks; t++)
		{
			KTickLevelKarma(Level, Delta);
			for (INT i = 0; i < Level->Actors.Num(); i++)
				if (AActor* A = Level->Actors(i))
					if (A->Physics == PHYS_KarmaRagDoll && !A->bDeleteMe)
						A->physKarmaRagDoll(Delta);
		}
	}
	FVector BoneAt(AActor* A, const TCHAR* Bone)
	{
		USkeletalMeshInstance* I = Inst(A);
		return I->GetBoneCoords(DWORD(I->MatchRefBone(FName(Bone)))).Origin;
	}
};

TEST_F(KarmaRagdoll, TheFigureGetsAPartPerBoneJoinedToItsParentAndPoseKept)
{
	Buffers(3);
	EXPECT_EQ(Level->TriListData.Num(), 3);
	AActor* A = NewFigure(FVector(0, 0, Floor + 2.f));
	const FVector HeadBefore = BoneAt(A, TEXT("Head"));
	const FVector ShinBefore = BoneAt(A, TEXT("LeftShin"));
	A->setPhysics(PHYS_KarmaRagDoll);
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_EQ(I->KSkelModels.Num(), 11);
	EXPECT_EQ(I->KSkelJoints.Num(), 10);
	EXPECT_TRUE(I->bRagdollInitialized);
	EXPECT_TRUE(I->bPhysicsPose);
	EXPECT_TRUE(I->bForceRefPose);
	ASSERT_EQ(I->KPhysBoneFlags.Num(), 11);
	for (INT b = 0; b < 11; b++)
		EXPECT_EQ(I->KPhysBoneFlags(b), 1) << b;
	EXPECT_EQ(I->KPhysRootIndex, 0);
	EXPECT_EQ(I->KPhysLastIndex, 10);
	EXPECT_EQ(I->KLastTraceHit, -1);
	EXPECT_TRUE(I->bKRagdollBoxLive);
	EXPECT_FALSE(I->bKRagdollBoxFrozen);
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 11);
	EXPECT_EQ(Level->Ragdolls.Num(), 1);
	EXPECT_NEAR(KGetSkelMass(A), 60.f, 1e-3f);
	// The first bone's part answers for the actor.
	EXPECT_EQ(A->getKModel(), I->KSkelModels(0));
	EXPECT_TRUE(A->KIsAwake());
	// The skeleton starts where it stood: the parts hold its pose.
	EXPECT_LT((BoneAt(A, TEXT("Head")) - HeadBefore).Size(), 0.05f);
	EXPECT_LT((BoneAt(A, TEXT("LeftShin")) - ShinBefore).Size(), 0.05f);
	// The ragdoll's box bounds the figure.
	const FBox Box = I->KRagdollBox;
	EXPECT_TRUE(Box.IsValid);
	EXPECT_LE(Box.Min.Z, Floor + 4.f);
	EXPECT_GE(Box.Max.Z, HeadBefore.Z + 8.f);

	// A push at the head: it falls over onto the floor, every bone above
	// it, and the actor follows the pelvis.
	A->KAddImpulse(FVector(800.f, 0, 0), FVector(0, 0, 0), FName(TEXT("Head")));
	RunRagdolls(150);
	const INT NumBones = Figure->RefSkeleton.Num();
	for (INT b = 0; b < NumBones; b++)
	{
		const FVector P = I->GetBoneCoords(DWORD(b)).Origin;
		EXPECT_GT(P.Z, Floor - 1.f) << b;
		EXPECT_LT(P.Z, Floor + 24.f) << b;
	}
	EXPECT_LT((A->Location - BoneAt(A, TEXT("Pelvis"))).Size(), 0.5f);
	// Each bone is turned as its part is.
	for (INT b = 0; b < NumBones; b++)
	{
		const FCoords Bone = I->GetBoneCoords(DWORD(b));
		const FCoords& Part = I->KPhysBonePoses(b);
		EXPECT_GT(Bone.XAxis | Part.XAxis, 0.999f) << b;
		EXPECT_GT(Bone.YAxis | Part.YAxis, 0.999f) << b;
		EXPECT_GT(Bone.ZAxis | Part.ZAxis, 0.999f) << b;
	}
	// Each limb stays within its cone of where it started (a little
	// beyond it while the stop pushes back).
	FLOAT Widest = 0.f;
	for (INT j = 0; j < I->KSkelJoints.Num(); j++)
	{
		EXPECT_LT(KRagdollJointSwing(I, j), 52.f) << j;
		Widest = std::max(Widest, KRagdollJointSwing(I, j));
	}
	// The fall bends some limb to its stop.
	EXPECT_GT(Widest, 30.f);

	// Leaving the mode ends all of it.
	A->setPhysics(PHYS_None);
	EXPECT_EQ(I->KSkelModels.Num(), 0);
	EXPECT_EQ(I->KSkelJoints.Num(), 0);
	EXPECT_EQ(I->KPhysBoneFlags.Num(), 0);
	EXPECT_FALSE(I->bRagdollInitialized);
	EXPECT_FALSE(I->bPhysicsPose);
	EXPECT_FALSE(I->bForceRefPose);
	EXPECT_EQ(A->getKModel(), nullptr);
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 0);
	EXPECT_EQ(Level->Ragdolls.Num(), 0);
	EXPECT_TRUE(KIsRagdollAvailable(Level));
}

TEST_F(KarmaRagdoll, BuffersBoundTheLiveRagdollsAndTheOldestFreezesForANewOne)
{
	// Buffers as the map asks, none without rigid bodies, each prepared.
	for (const auto& [Count, bOff, Expect] : {std::tuple{3, 0, 3}, {0, 0, 0}, {2, 1, 0}, {2, 0, 2}})
	{
		Buffers(Count, bOff);
		EXPECT_EQ(Level->TriListData.Num(), Expect) << Count << " " << bOff;
		for (void* P : Level->TriListData)
			EXPECT_EQ(static_cast<KarmaTriListData*>(P)->Holder, nullptr);
	}
	Info->bNoRigidBodies = 0;
	Buffers(1);
	AActor* First = NewFigure(FVector(-100, 0, Floor + 2.f));
	AActor* Second = NewFigure(FVector(100, 0, Floor + 2.f));
	First->setPhysics(PHYS_KarmaRagDoll);
	EXPECT_FALSE(KIsRagdollAvailable(Level));
	Second->setPhysics(PHYS_KarmaRagDoll);
	EXPECT_EQ(Inst(Second)->KSkelModels.Num(), 0);
	EXPECT_TRUE(Warned("no free ragdoll buffer"));
	Second->setPhysics(PHYS_None);

	// Room for it: the oldest stops for good where it is, its pose kept.
	RunRagdolls(20);
	const FVector HeadFrozen = BoneAt(First, TEXT("Head"));
	KMakeRagdollAvailable(Level);
	EXPECT_TRUE(KIsRagdollAvailable(Level));
	USkeletalMeshInstance* F = Inst(First);
	EXPECT_TRUE(F->bKRagdollBoxFrozen);
	EXPECT_FALSE(F->bKRagdollBoxLive);
	EXPECT_TRUE(F->bPhysicsPose);
	EXPECT_FALSE(First->KIsAwake());
	Second->setPhysics(PHYS_KarmaRagDoll);
	EXPECT_EQ(Inst(Second)->KSkelModels.Num(), 11);
	EXPECT_EQ(Level->Ragdolls.Num(), 1);
	EXPECT_EQ(Level->Ragdolls(0), Second);
	RunRagdolls(50);
	EXPECT_LT((BoneAt(First, TEXT("Head")) - HeadFrozen).Size(), 0.01f);
	EXPECT_TRUE(Figure->GetCollisionBoundingBox(First).IsValid);

	// A destroyed actor takes its parts and joints at once.
	const INT Before = KLevelWorldStats(Level).Bodies;
	EXPECT_EQ(Before, 22);
	Level->DestroyActor(Second);
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 11);
	EXPECT_EQ(Level->Ragdolls.Num(), 0);
	EXPECT_TRUE(KIsRagdollAvailable(Level));
	First->setPhysics(PHYS_None);
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 0);
}

TEST_F(KarmaRagdoll, ZeroExtentTracesHitTheParts)
{
	// Without boxes or spheres a zero-extent trace meets the parts; one
	// with an extent the cylinder.
	Figure->BoneCollisionBoxes.Empty();
	Figure->BoneCollisionBoxModels.Empty();
	Figure->BoneCollisionSpheres.Empty();
	Buffers(1);
	AActor* A = NewFigure(FVector(0, 0, Floor + 2.f));
	A->setPhysics(PHYS_KarmaRagDoll);
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_EQ(I->KSkelModels.Num(), 11);
	const FVector Head = BoneAt(A, TEXT("Head"));
	FCheckResult Hit(1.f);
	EXPECT_EQ(Figure->LineCheck(Hit, A, Head + FVector(100, 0, 4), Head + FVector(-100, 0, 4), FVector(0, 0, 0), 0, 0),
	          0);
	EXPECT_EQ(Hit.Item, I->KLastTraceHit);
	EXPECT_EQ(Hit.Item, I->MatchRefBone(FName(TEXT("Head"))));
	EXPECT_EQ(Hit.Actor, A);
	EXPECT_NEAR(Hit.Location.X, -4.5f, 0.1f);
	EXPECT_NEAR(Hit.Time, (100.f - 4.5f) / 200.f, 1e-3f);
	// A miss clears the last hit.
	FCheckResult Miss(1.f);
	EXPECT_EQ(Figure->LineCheck(Miss, A, Head + FVector(100, 0, 60), Head + FVector(-100, 0, 60), FVector(0, 0, 0),
	                            0, 0),
	          1);
	EXPECT_EQ(I->KLastTraceHit, -1);
	EXPECT_EQ(Figure->UseCylinderCollision(A), 0);

	// The instance's end (its Destroy) takes the parts and the buffer; the
	// actor's later end finds nothing left.
	KTermSkeletonKarma(I);
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 0);
	EXPECT_EQ(A->getKModel(), nullptr);
	EXPECT_EQ(Level->Ragdolls.Num(), 0);
	EXPECT_TRUE(KIsRagdollAvailable(Level));
	FCheckResult After(1.f);
	EXPECT_EQ(Figure->LineCheck(After, A, Head + FVector(100, 0, 4), Head + FVector(-100, 0, 4), FVector(0, 0, 0), 0,
	                            0),
	          1);
	A->setPhysics(PHYS_None);
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 0);
}

TEST_F(KarmaRagdoll, AFrozenRagdollMovedByScriptOrItsBaseTakesItsPartsAlong)
{
	Figure->BoneCollisionBoxes.Empty();
	Figure->BoneCollisionBoxModels.Empty();
	Figure->BoneCollisionSpheres.Empty();
	Buffers(1);
	AActor* A = NewFigure(FVector(0, -100, Floor + 2.f));
	A->setPhysics(PHYS_KarmaRagDoll);
	USkeletalMeshInstance* I = Inst(A);
	ASSERT_EQ(I->KSkelModels.Num(), 11);
	KFreezeRagdoll(A);
	ASSERT_TRUE(I->bKRagdollBoxFrozen);
	// Filed by the ragdoll's box, as its first step's move would.
	Level->CollisionHash->RemoveActor(A);
	Level->CollisionHash->AddActor(A);
	AActor* Base = PlaceActor(FVector(0, -160, Floor + 40.f), 0);
	ASSERT_NE(Base, nullptr);

	// Whether a zero-extent trace across At (along X) meets the ragdoll.
	const auto Blocks = [&](const FVector& At)
	{
		FCheckResult Hit(1.f);
		return !Level->SingleLineCheck(Hit, nullptr, At + FVector(60, 0, 0), At - FVector(60, 0, 0), TRACE_Actors) &&
		       Hit.Actor == A;
	};
	// Quarter turns: a yaw takes X to Y, a pitch takes X up to Z.
	using FTurnFn = FVector (*)(const FVector&);
	const FTurnFn Still = [](const FVector& V) { return V; };
	const FTurnFn Yaw = [](const FVector& V) { return FVector(-V.Y, V.X, V.Z); };
	const FTurnFn Pitch = [](const FVector& V) { return FVector(-V.Z, V.Y, V.X); };
	enum EMover
	{
		BY_Move,     // script's Move: a swept move
		BY_Turn,     // script's SetRotation: a swept turn
		BY_Teleport, // script's SetLocation
		BY_Base,     // its base moves and turns
	};
	struct
	{
		EMover By;
		const char* How;
		FRotator Turn;  // about the pivot
		FTurnFn Turned; // what the turn does to an offset from the pivot
		FVector Offset; // then moved by this
	} Cases[] = {
	    {BY_Move, "Move", FRotator(0, 0, 0), Still, FVector(0, 200, 0)},
	    {BY_Turn, "SetRotation", FRotator(16384, 0, 0), Pitch, FVector(0, 0, 0)},
	    {BY_Teleport, "SetLocation", FRotator(0, 0, 0), Still, FVector(150, -100, 0)},
	    {BY_Base, "its base", FRotator(0, 16384, 0), Yaw, FVector(0, 100, 0)},
	};
	for (const auto& Case : Cases)
	{
		const FVector HeadBone = BoneAt(A, TEXT("Head"));
		const FVector Head = HeadBone + FVector(0, 0, 4);
		ASSERT_TRUE(Blocks(Head)) << Case.How;
		const FVector From = A->Location;
		const FRotator Before = A->Rotation;
		// The ragdoll turns about its own place, or about its base's.
		FVector Pivot = From;
		FCheckResult Hit(1.f);
		switch (Case.By)
		{
		case BY_Move:
			Level->MoveActor(A, Case.Offset, A->Rotation, Hit);
			break;
		case BY_Turn:
			Level->MoveActor(A, FVector(0, 0, 0), A->Rotation + Case.Turn, Hit);
			break;
		case BY_Teleport:
			Level->FarMoveActor(A, From + Case.Offset);
			break;
		case BY_Base:
			A->SetBase(Base, FVector(0, 0, 1), 1);
			ASSERT_EQ(A->Base, Base);
			Pivot = Base->Location;
			Level->MoveActor(Base, Case.Offset, Base->Rotation + Case.Turn, Hit);
			break;
		}
		const auto Moved = [&](const FVector& P) { return Pivot + Case.Turned(P - Pivot) + Case.Offset; };
		EXPECT_LT((A->Location - Moved(From)).Size(), 0.1f) << Case.How;
		EXPECT_EQ(A->Rotation, Before + Case.Turn) << Case.How;
		// The head's part blocks at its new place, not at its old one, and
		// the ragdoll's box and its bones went along.
		const FVector Expect = Moved(Head);
		EXPECT_TRUE(Blocks(Expect)) << Case.How;
		EXPECT_FALSE(Blocks(Head)) << Case.How;
		EXPECT_TRUE(I->KRagdollBox.IsInside(Expect)) << Case.How;
		EXPECT_FALSE(I->KRagdollBox.IsInside(Head)) << Case.How;
		EXPECT_LT((BoneAt(A, TEXT("Head")) - Moved(HeadBone)).Size(), 0.1f) << Case.How;
		EXPECT_TRUE(I->bKRagdollBoxFrozen) << Case.How;
		EXPECT_FALSE(A->KIsAwake()) << Case.How;
	}
}

TEST_F(KarmaRagdoll, LiftersAndVelocitiesAreCheckedAndTheHeadRisesHighest)
{
	Buffers(1);
	AActor* A = NewFigure(FVector(0, 0, Floor + 2.f));
	// Nothing without a ragdoll.
	EXPECT_FALSE(KSetSkelVel(A, FVector(10, 0, 0), FVector(0, 0, 0), 0));
	EXPECT_FALSE(KAddBoneLifter(A, FName(TEXT("Head")), 40.f, 3000.f));
	EXPECT_EQ(KGetSkelMass(A), 0.f);
	A->setPhysics(PHYS_KarmaRagDoll);
	USkeletalMeshInstance* I = Inst(A);
	for (const FVector& Bad : {FVector(RagdollNaN, 0, 0), FVector(0, 0, std::numeric_limits<FLOAT>::infinity()),
	                           FVector(1e9f, 0, 0)})
		EXPECT_FALSE(KSetSkelVel(A, Bad, FVector(0, 0, 0), 0));
	EXPECT_FALSE(KSetSkelVel(A, FVector(0, 0, 0), FVector(RagdollNaN, 0, 0), 1));
	EXPECT_EQ(CountWarned("ragdoll velocity"), 1);
	EXPECT_FALSE(KAddBoneLifter(A, FName(TEXT("Head")), RagdollNaN, 3000.f));
	EXPECT_FALSE(KAddBoneLifter(A, FName(TEXT("Head")), 40.f, -1.f));
	EXPECT_FALSE(KAddBoneLifter(A, FName(TEXT("NoSuchBone")), 40.f, 3000.f));
	EXPECT_EQ(I->KBoneLifters.Num(), 0);
	// A lifter per bone: a second on the same bone replaces the first.
	EXPECT_TRUE(KAddBoneLifter(A, FName(TEXT("Head")), 10.f, 100.f));
	EXPECT_TRUE(KAddBoneLifter(A, FName(TEXT("Head")), 40.f, 3000.f));
	ASSERT_EQ(I->KBoneLifters.Num(), 1);
	EXPECT_EQ(I->KBoneLifters(0).LiftSpeed, 40.f);
	EXPECT_TRUE(KSetSkelVel(A, FVector(50, 0, 0), FVector(0, 0, 0), 0));
	RunRagdolls(100);
	const FVector Head = BoneAt(A, TEXT("Head"));
	for (INT b = 0; b < Figure->RefSkeleton.Num(); b++)
		if (b != I->MatchRefBone(FName(TEXT("Head"))))
		{
			EXPECT_LT(I->GetBoneCoords(DWORD(b)).Origin.Z, Head.Z) << b;
		}
	KRemoveLifterFromBone(A, FName(TEXT("Head")));
	EXPECT_EQ(I->KBoneLifters.Num(), 0);
	EXPECT_TRUE(KAddBoneLifter(A, FName(TEXT("Spine")), 40.f, 3000.f));
	KRemoveAllBoneLifters(A);
	EXPECT_EQ(I->KBoneLifters.Num(), 0);
}
} // namespace
