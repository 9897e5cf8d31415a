// Bodies in the box room: they fall under the zone's gravity onto the BSP
// floor and come to rest there (stacked, a ball on a ramp brush), follow
// their state from script, hover on a repulsor, leave with their actor, and
// are put to sleep when they leave the world.
#include "RigidBody/RigidBodyTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace ZrRigidTest;

namespace
{
class KarmaBody : public FRigidTest
{
};
} // namespace

TEST_F(KarmaBody, PoseConversionsKeepTheRotation)
{
	// The body's forward axis is the actor's, for turns about every axis.
	for (const FRotator R : {FRotator(0, 0, 0), FRotator(0, 16384, 0), FRotator(4000, -9000, 2000),
	                         FRotator(-8000, 30000, -12000)})
	{
		AKActor* A = Place<AKActor>(AKActor::StaticClass(), FVector(0, 0, 0), WF_CollideActors, 16.f, 16.f);
		A->Rotation = R;
		A->KParams = Params();
		A->Physics = PHYS_Karma;
		KInitActorKarma(A);
		ASSERT_NE(A->getKModel(), nullptr);
		FKRigidBodyState S;
		A->KGetRigidBodyState(&S);
		const FVector Forward = FQuatRotateVector(S.Quaternion, FVector(1, 0, 0));
		EXPECT_NEAR((Forward - R.Vector()).Size(), 0.f, 1e-3f) << R.Pitch << " " << R.Yaw << " " << R.Roll;
		A->physKarma(0.01f);
		EXPECT_NEAR((A->Rotation.Vector() - R.Vector()).Size(), 0.f, 1e-3f);
		KTermActorKarma(A);
		EXPECT_EQ(A->getKModel(), nullptr);
	}
	// The unit conversions toward the kit and back.
	float M[3];
	KU2MEPosition(M, FVector(50, -100, 25));
	EXPECT_FLOAT_EQ(M[0], 1.f);
	EXPECT_FLOAT_EQ(M[1], -2.f);
	EXPECT_FLOAT_EQ(M[2], 0.5f);
	FVector U;
	KME2UPosition(&U, M);
	EXPECT_EQ(U, FVector(50, -100, 25));
}

TEST_F(KarmaBody, CratesFallAndComeToRestStacked)
{
	// Three crates of 32 x 32 x 32 above each other, a little apart: they
	// end at the floor, on the first and on the second.
	AKActor* Crates[3];
	for (INT i = 0; i < 3; i++)
	{
		Crates[i] = Body(FVector(0, 0, Floor + 40.f + i * 40.f));
		ASSERT_NE(Crates[i], nullptr);
		EXPECT_TRUE(Crates[i]->KIsAwake());
	}
	Run(200);
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_NEAR(Crates[i]->Location.Z, Floor + 16.f + 32.f * i, 1.f) << i;
		EXPECT_NEAR(Crates[i]->Location.X, 0.f, 1.f) << i;
		EXPECT_FALSE(Crates[i]->KIsAwake()) << i;
		EXPECT_EQ(Crates[i]->Velocity, FVector(0, 0, 0));
		UKarmaParams* P = static_cast<UKarmaParams*>(Crates[i]->KParams);
		EXPECT_EQ(P->bContactingLevel, i == 0 ? 1u : 0u) << i;
	}
	// The bottom crate's contact region is its lower face.
	KGoodbyeActorAffectedPairs(Crates[1]);
	Crates[0]->KWake();
	EXPECT_TRUE(Crates[0]->KIsAwake());
	Run(1);
	UKarmaParams* P = static_cast<UKarmaParams*>(Crates[0]->KParams);
	P->CalcContactRegion();
	EXPECT_NEAR(P->ContactRegionNormal.Z, 1.f, 1e-3f);
	EXPECT_NEAR(P->ContactRegionCenter.Z, Floor, 1.f);
	EXPECT_NEAR(P->ContactRegionRadius, 16.f * appSqrt(2.f), 1.f);
	EXPECT_GT(P->ContactRegionNormalForce, 0.f);
}

TEST_F(KarmaBody, ImpactVectorIsTheTicksLargestLevelImpulse)
{
	// A 10 kg crate dropped 200 units: nothing while it falls, the landing's
	// impulse (about its momentum, m v) straight up, then at rest the
	// weight's impulse of one sub-step.
	AKActor* Crate = Body(FVector(0, 0, Floor + 16.f + 200.f), 16.f, 16.f, Params(10.f));
	ASSERT_NE(Crate, nullptr);
	UKarmaParams* P = static_cast<UKarmaParams*>(Crate->KParams);
	Run(5);
	EXPECT_EQ(P->ImpactVector, FVector(0, 0, 0));
	FLOAT Largest = 0.f;
	FVector AtLargest(0, 0, 0);
	for (INT t = 0; t < 60; t++)
	{
		Run(1);
		if (P->ImpactVector.Size() > Largest)
		{
			Largest = P->ImpactVector.Size();
			AtLargest = P->ImpactVector;
		}
	}
	const FLOAT Momentum = 10.f * appSqrt(2.f * 950.f * 200.f);
	EXPECT_GT(Largest, 0.3f * Momentum);
	EXPECT_LT(Largest, 2.f * Momentum);
	EXPECT_NEAR(AtLargest.X, 0.f, 0.05f * Largest);
	EXPECT_NEAR(AtLargest.Y, 0.f, 0.05f * Largest);
	EXPECT_GT(AtLargest.Z, 0.f);
	Crate->KWake();
	Run(3);
	const FLOAT Step = KGData->SubStepSeconds;
	EXPECT_NEAR(P->ImpactVector.Z, 10.f * 950.f * Step, 0.3f * 10.f * 950.f * Step);
}

TEST_F(KarmaBody, ABallRollsDownARampBrushAndStopsAtTheWall)
{
	// A ramp falling toward +X at 1 in 3 from X -400 to X -30 (a lip of
	// 10): its top would meet the floor at X 0.
	const FLOAT NX = 1.f / appSqrt(10.f), NZ = 3.f / appSqrt(10.f);
	TArray<FPlane> Ramp;
	Ramp.AddItem(FPlane(NX, 0.f, NZ, NZ * Floor));
	Ramp.AddItem(FPlane(-1, 0, 0, 400.f));
	Ramp.AddItem(FPlane(1, 0, 0, -30.f));
	Ramp.AddItem(FPlane(0, 1, 0, 100.f));
	Ramp.AddItem(FPlane(0, -1, 0, 100.f));
	Ramp.AddItem(FPlane(0, 0, -1, -Floor));
	Block(Ramp);
	UKarmaParams* P = Params(5.f, 1.f);
	P->bSphereShape = 1;
	P->AngularDamping = 0.005f;
	AKActor* Ball = Body(FVector(-300, 0, Floor + 100.f + 80.f), 16.f, 16.f, P);
	ASSERT_NE(Ball, nullptr);
	FLOAT MaxX = -1e9f;
	for (INT i = 0; i < 40; i++)
	{
		Run(25);
		MaxX = std::max(MaxX, Ball->Location.X);
	}
	// It rolled off the ramp toward +X and rests against the east wall
	// (X 512), on the floor.
	EXPECT_GT(MaxX, 400.f);
	EXPECT_NEAR(Ball->Location.Z, Floor + 16.f, 2.f);
	EXPECT_GT(Ball->Location.X, 512.f - 16.f - 80.f);
	EXPECT_LE(Ball->Location.X, 512.f - 16.f + 1.f);
}

TEST_F(KarmaBody, TheStateFromScriptIsApproachedAndChecked)
{
	AKActor* A = Body(FVector(0, 0, 0));
	ASSERT_NE(A, nullptr);
	FKRigidBodyState S;
	A->KGetRigidBodyState(&S);
	EXPECT_EQ(S.Position, FVector(0, 0, 0));
	EXPECT_EQ(S.Quaternion, FQuat(0, 0, 0, 1));
	S.Position = FVector(40, 0, 0);
	S.LinVel = FVector(0, 0, 0);
	ASSERT_TRUE(KUpdateRigidBodyState(A, S));
	// Half way on the first tick, there when close enough.
	Run(1);
	EXPECT_GT(A->Location.X, 15.f);
	EXPECT_LT(A->Location.X, 35.f);
	for (INT i = 0; i < 10; i++)
		Run(1);
	EXPECT_NEAR(A->Location.X, 40.f, 2.f);

	// Without a body: a zero state with the unit quaternion.
	AActor* Plain = PlaceActor(FVector(100, 0, 0), 0);
	FKRigidBodyState None;
	None.Quaternion = FQuat(1, 2, 3, 4);
	Plain->KGetRigidBodyState(&None);
	EXPECT_EQ(None.Quaternion, FQuat(0, 0, 0, 1));
	EXPECT_FALSE(Plain->KIsAwake());
	EXPECT_FALSE(KUpdateRigidBodyState(Plain, S));
}

TEST_F(KarmaBody, ARepulsorHoldsItsBodyClearOfTheFloor)
{
	AKRepulsor* R = Place<AKRepulsor>(AKRepulsor::StaticClass(), FVector(0, 0, 0), 0);
	R->bRepulsorActive = 1;
	R->ProbeDirection = FVector(0, 0, -1);
	R->Reach = 60.f;
	R->Stiffness = 600.f;
	R->Damping = 80.f;
	UKarmaParams* P = Params(10.f);
	P->AngularDamping = 0.5f;
	P->Repulsors.AddItem(R);
	AKActor* A = Body(FVector(0, 0, Floor + 80.f), 16.f, 16.f, P);
	ASSERT_NE(A, nullptr);
	Run(250);
	// Spring: compression m g / k = 10 * 19 / 600 m = 15.8 units.
	EXPECT_NEAR(A->Location.Z, Floor + 60.f - 15.8f, 3.f);
	EXPECT_GT(A->Location.Z - 16.f, Floor + 10.f);
	EXPECT_TRUE(R->bRepulsorInContact);
	// A repulsor switched off lets the body down.
	R->bRepulsorActive = 0;
	A->KWake();
	Run(100);
	EXPECT_NEAR(A->Location.Z, Floor + 16.f, 1.f);
}

TEST_F(KarmaBody, ADestroyedActorTakesItsBodyAndJointsAlong)
{
	AKActor* A = Body(FVector(0, 0, 0));
	AKActor* B = Body(FVector(64, 0, 0));
	AKBSJoint* J = Place<AKBSJoint>(AKBSJoint::StaticClass(), FVector(32, 0, 0), 0);
	J->JointActor1 = A;
	J->JointActor2 = B;
	J->Physics = PHYS_Karma;
	KInitActorKarma(J);
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 1);
	EXPECT_NE(J->JointData, nullptr);
	Run(2);
	EXPECT_TRUE(Level->DestroyActor(A));
	EXPECT_EQ(KLevelWorldStats(Level).Bodies, 1);
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 0);
	EXPECT_EQ(J->JointData, nullptr);
	// The destroyed actor's memory goes; the other body steps on. (Without
	// the script classes nothing tells the collector that B holds its
	// parameters.)
	B->KParams->AddToRoot();
	Level->CleanupDestroyed(1);
	UObject::CollectGarbage(RF_Native);
	Run(20);
	EXPECT_NE(B->getKModel(), nullptr);
	B->KParams->RemoveFromRoot();
}

TEST_F(KarmaBody, ABodyThatLeavesTheWorldSleepsForGood)
{
	AKActor* A = Body(FVector(0, 0, 0));
	ASSERT_NE(A, nullptr);
	// Flung far faster than any body may go.
	FKRigidBodyState S;
	A->KGetRigidBodyState(&S);
	S.LinVel = FVector(0, 0, 99000.f);
	ASSERT_TRUE(KUpdateRigidBodyState(A, S));
	Run(1);
	EXPECT_FALSE(A->KIsAwake());
	A->KWake();
	EXPECT_FALSE(A->KIsAwake());
	EXPECT_EQ(A->Velocity, FVector(0, 0, 0));
}
