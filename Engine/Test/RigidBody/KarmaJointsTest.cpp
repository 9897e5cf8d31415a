// Constraints: a door on a hinge swings about its axis and stays on it, a
// hinge's limits hold, a ball joint keeps two bodies together, a constraint
// whose body comes later joins then, and the console switches draw the
// bodies and joints as lines.
#include "RigidBody/RigidBodyTestSupport.h"

#include <cmath>

using namespace ZrRigidTest;

namespace
{
class KarmaJoints : public FRigidTest
{
protected:
	// A door panel (8 x 96 x 96) whose hinge stands at its -Y edge, on the
	// world.
	AKActor* Door = nullptr;
	AKHinge* Hinge = nullptr;
	void MakeDoor(UBOOL bLimited = 0, FLOAT Low = 0.f, FLOAT High = 0.f)
	{
		Door = Place<AKActor>(AKActor::StaticClass(), FVector(0, 0, Floor + 60.f), WF_CollideActors, 4.f, 48.f);
		Door->bBlockKarma = 1;
		UKarmaParams* P = Params(5.f);
		P->BoxExtent = FVector(4.f, 48.f, 48.f);
		Door->KParams = P;
		Door->Physics = PHYS_Karma;
		Hinge = Place<AKHinge>(AKHinge::StaticClass(), FVector(0, -50, Floor + 60.f), 0);
		Hinge->JointActor1 = Door;
		Hinge->bLimited = bLimited;
		Hinge->LowAngle = Low;
		Hinge->HighAngle = High;
		Hinge->Physics = PHYS_Karma;
		// The hinge first: it waits for the door's body.
		KInitActorKarma(Hinge);
		EXPECT_EQ(Hinge->JointData, nullptr);
		KInitActorKarma(Door);
	}
};
} // namespace

TEST_F(KarmaJoints, ADoorSwingsOnItsHinge)
{
	MakeDoor();
	Run(1);
	EXPECT_NE(Hinge->JointData, nullptr);
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 1);
	// A push on its free edge, along +X.
	Door->KAddImpulse(FVector(300.f, 0, 0), FVector(0, 40, Floor + 60.f));
	Run(50);
	// It turned about the vertical hinge axis: its yaw changed, it stayed
	// level and the hinge stayed where it was.
	EXPECT_GT(std::fabs(Hinge->CurrentAngle), 10.f);
	EXPECT_NEAR(Door->Rotation.Pitch & 0xFFFF, 0, 200);
	EXPECT_NEAR((Door->Location - FVector(0, -50, Floor + 60.f)).Size2D(), 50.f, 2.f);
	EXPECT_NEAR(Door->Location.Z, Floor + 60.f, 2.f);
}

TEST_F(KarmaJoints, AHingesLimitsHold)
{
	MakeDoor(1, -20.f, 20.f);
	Run(1);
	Door->KAddImpulse(FVector(2000.f, 0, 0), FVector(0, 40, Floor + 60.f));
	Run(60);
	EXPECT_LE(std::fabs(Hinge->CurrentAngle), 22.f);
	// Limits out of order are refused: the hinge swings freely.
	AKHinge* Bad = Place<AKHinge>(AKHinge::StaticClass(), FVector(200, 0, 0), 0);
	AKActor* Other = Body(FVector(200, 40, 0));
	Bad->JointActor1 = Other;
	Bad->bLimited = 1;
	Bad->LowAngle = 30.f;
	Bad->HighAngle = -30.f;
	Bad->Physics = PHYS_Karma;
	KInitActorKarma(Bad);
	EXPECT_TRUE(Warned("not in order"));
}

TEST_F(KarmaJoints, ABallJointKeepsTwoBodiesTogether)
{
	AKActor* A = Body(FVector(0, 0, 0));
	AKActor* B = Body(FVector(40, 0, 0));
	AKBSJoint* J = Place<AKBSJoint>(AKBSJoint::StaticClass(), FVector(20, 0, 0), 0);
	J->JointActor1 = A;
	J->JointActor2 = B;
	J->Physics = PHYS_Karma;
	KInitActorKarma(J);
	Run(150);
	// Both fell to the floor, still 40 apart.
	EXPECT_NEAR((A->Location - B->Location).Size(), 40.f, 3.f);
	EXPECT_LT(A->Location.Z, Floor + 40.f);
	// Ending the constraint lets them go.
	KTermConstraintKarma(J);
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 0);
	EXPECT_EQ(J->JointData, nullptr);
}

TEST_F(KarmaJoints, ConstraintsThatJoinNothingAreDropped)
{
	AKConstraint* C = Place<AKConstraint>(AKConstraint::StaticClass(), FVector(0, 0, 0), 0);
	C->Physics = PHYS_Karma;
	KInitActorKarma(C);
	EXPECT_TRUE(Warned("joins no actor"));
	AKActor* A = Body(FVector(0, 0, 0));
	AKConeLimit* Self = Place<AKConeLimit>(AKConeLimit::StaticClass(), FVector(0, 0, 0), 0);
	Self->JointActor1 = Self->JointActor2 = A;
	Self->Physics = PHYS_Karma;
	KInitActorKarma(Self);
	EXPECT_TRUE(Warned("to itself"));
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 0);
	Run(2);
}

TEST_F(KarmaJoints, AConeLimitAndAWheelJoinTheirBodies)
{
	AKActor* A = Body(FVector(0, 0, 100));
	AKConeLimit* Cone = Place<AKConeLimit>(AKConeLimit::StaticClass(), FVector(0, 0, 140), 0);
	Cone->JointActor1 = A;
	Cone->HalfAngle = 30.f;
	Cone->Physics = PHYS_Karma;
	KInitActorKarma(Cone);
	AKActor* Car = Body(FVector(200, 0, 0), 32.f, 8.f);
	AKActor* Wheel = Body(FVector(200, 40, 0), 8.f, 8.f);
	AKCarWheelJoint* W = Place<AKCarWheelJoint>(AKCarWheelJoint::StaticClass(), FVector(200, 40, 0), 0);
	W->JointActor1 = Car;
	W->JointActor2 = Wheel;
	W->SuspensionStiffness = 500.f;
	W->SuspensionDamping = 20.f;
	W->Physics = PHYS_Karma;
	KInitActorKarma(W);
	// The ball and its limit, and the wheel.
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 3);
	Run(100);
	// The hanging body stays under its anchor, within the cone.
	EXPECT_LT(A->Location.Z, 140.f);
	EXPECT_NEAR((A->Location - FVector(0, 0, 140)).Size(), 40.f, 4.f);
	KTermActorKarma(Cone);
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 1);
	Level->DestroyActor(Wheel);
	EXPECT_EQ(KLevelWorldStats(Level).Joints, 0);
	Run(5);
}

TEST_F(KarmaJoints, TheConsoleSwitchesDrawBodiesAndJointsAsLines)
{
	const UBOOL bMadeBatcher = GTempLineBatcher == nullptr;
	if (bMadeBatcher)
		GTempLineBatcher = new FTempLineBatcher();
	GTempLineBatcher->EmptyFrame();
	// Debug lines are queued only where a client will draw them.
	const UBOOL SavedIsClient = GIsClient;
	GIsClient = 1;
	MakeDoor();
	Run(1);
	EXPECT_EQ(GTempLineBatcher->LineStart.Num(), 0);
	FStringOutputDevice Out;
	EXPECT_TRUE(KExecCommand(TEXT("KDRAW COLLISION"), &Out));
	EXPECT_TRUE(KGData->DebugDrawFlags & KDRAW_Collision);
	Run(1);
	// The door's twelve edges.
	EXPECT_EQ(GTempLineBatcher->LineStart.Num(), 12);
	GTempLineBatcher->EmptyFrame();
	EXPECT_TRUE(KExecCommand(TEXT("KDRAW JOINTS"), &Out));
	Run(1);
	// The edges, the hinge's cross and its two axes.
	EXPECT_EQ(GTempLineBatcher->LineStart.Num(), 12 + 3 + 2);
	// The hinge's axis line runs up from the hinge.
	UBOOL bAxis = 0;
	for (INT i = 0; i < GTempLineBatcher->LineStart.Num(); i++)
		bAxis |= GTempLineBatcher->LineStart(i) == Hinge->Location &&
		         GTempLineBatcher->LineEnd(i) == Hinge->Location + FVector(0, 0, 32.f);
	EXPECT_TRUE(bAxis);
	// Switched off again, nothing is drawn; other commands are not ours.
	EXPECT_TRUE(KExecCommand(TEXT("KDRAW COLLISION"), &Out));
	EXPECT_TRUE(KExecCommand(TEXT("KDRAW JOINTS"), &Out));
	EXPECT_EQ(KGData->DebugDrawFlags, 0u);
	EXPECT_TRUE(KExecCommand(TEXT("KDRAW WHEEL"), &Out));
	EXPECT_EQ(KGData->DebugDrawFlags, DWORD(KDRAW_Wheel));
	EXPECT_FALSE(KExecCommand(TEXT("KSTEP"), &Out));
	GTempLineBatcher->EmptyFrame();
	GIsClient = SavedIsClient;
	if (bMadeBatcher)
	{
		delete GTempLineBatcher;
		GTempLineBatcher = nullptr;
	}
}
