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
			EXPECT_LT(I->GetBoneCoords(DWORD(b)).Origin.Z, Head.Z) << b;
	KRemoveLifterFromBone(A, FName(TEXT("Head")));
	EXPECT_EQ(I->KBoneLifters.Num(), 0);
	EXPECT_TRUE(KAddBoneLifter(A, FName(TEXT("Spine")), 40.f, 3000.f));
	KRemoveAllBoneLifters(A);
	EXPECT_EQ(I->KBoneLifters.Num(), 0);
}
} // namespace
