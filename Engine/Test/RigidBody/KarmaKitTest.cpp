// The kit's contact groups as a wheeled vehicle uses them: a group holds a
// body off the ground while enabled and lets it fall while disabled, reports
// the force it applied, grips along the directions its contact type says,
// carries the body with the surface's velocity, refuses values that are not
// finite, and lets go of a body that ends. And the models' poses in the
// kit's form.
#include "RigidBody/RigidBodyTestSupport.h"

#include "ZrKarmaKit.h"

#include <cmath>
#include <limits>

using namespace ZrRigidTest;

namespace
{
const FLOAT Height = Floor + 200.f;

class KarmaKit : public FRigidTest
{
protected:
	// A crate high above the floor and a group of four contacts under its
	// corners, between it and the world, enabled.
	AKActor* Crate = nullptr;
	MdtContactGroupID Group = nullptr;

	void Hold(MdtContactType Type, MeReal Primary, MeReal Secondary, const MeReal Velocity[3] = nullptr)
	{
		Crate = Body(FVector(0, 0, Height));
		ASSERT_NE(Crate, nullptr);
		McdModelID Model = Crate->getKModel();
		ASSERT_NE(McdModelGetBody(Model), nullptr);
		Group = MdtContactGroupCreate(static_cast<FKarmaWorld*>(Level->KWorld));
		ASSERT_NE(Group, nullptr);
		MdtConstraintID C = MdtContactGroupQuaConstraint(Group);
		MdtConstraintSetBodies(C, McdModelGetBody(Model), nullptr);
		EXPECT_FALSE(MdtConstraintIsEnabled(C));
		MdtConstraintEnable(C);
		for (INT i = 0; i < 4; i++)
		{
			MdtContactID Contact = MdtContactGroupCreateContact(Group);
			ASSERT_NE(Contact, nullptr);
			Made[i] = Contact;
			const FVector At(i & 1 ? 16.f : -16.f, i & 2 ? 16.f : -16.f, Height - 16.f);
			MdtContactSetPosition(Contact, At.X * K_U2MEScale, At.Y * K_U2MEScale, At.Z * K_U2MEScale);
			MdtContactSetNormal(Contact, 0, 0, 1);
			MdtContactSetPenetration(Contact, 0);
			MdtContactSetDirection(Contact, 1, 0, 0);
			if (Velocity)
				MdtContactSetWorldVelocity(Contact, Velocity[0], Velocity[1], Velocity[2]);
			MdtContactParamsID P = MdtContactGetParams(Contact);
			MdtContactParamsSetType(P, Type);
			MdtContactParamsSetFrictionModel(P, MdtFrictionModelBox);
			MdtContactParamsSetPrimaryFriction(P, Primary);
			MdtContactParamsSetSecondaryFriction(P, Secondary);
			MdtContactParamsSetSoftness(P, 1e-4f);
		}
		EXPECT_EQ(MdtContactGroupGetCount(Group), 4);
	}
	// The contacts in the order made.
	MdtContactID Made[4] = {};
	// Runs Ticks ticks, pushing the crate by Force (newtons) before each;
	// the contacts stay under its corners (as a wheel's probe keeps its
	// contact under the wheel).
	void Push(INT Ticks, const FVector& Force)
	{
		for (INT t = 0; t < Ticks; t++)
		{
			for (INT i = 0; i < 4; i++)
			{
				const FVector At = Crate->Location + FVector(i & 1 ? 16.f : -16.f, i & 2 ? 16.f : -16.f, -16.f);
				MdtContactSetPosition(Made[i], At.X * K_U2MEScale, At.Y * K_U2MEScale, At.Z * K_U2MEScale);
			}
			Crate->KWake();
			Crate->KAddForces(Force, FVector(0, 0, 0));
			Run(1);
		}
	}
};
} // namespace

TEST_F(KarmaKit, AGroupHoldsABodyWhileEnabledAndReportsItsForce)
{
	Hold(MdtContactTypeFriction2D, 1000.f, 1000.f);
	MdtConstraintID C = MdtContactGroupQuaConstraint(Group);
	MeVector3 Force;
	MdtConstraintGetForce(C, 0, Force);
	EXPECT_EQ(Force[2], 0.f);
	Run(50);
	EXPECT_NEAR(Crate->Location.Z, Height, 1.f);
	// The body's weight: 10 kg under 19 metres per second squared (kept
	// while the body sleeps).
	EXPECT_FALSE(Crate->KIsAwake());
	MdtConstraintGetForce(C, 0, Force);
	EXPECT_NEAR(Force[2], 190.f, 20.f);
	EXPECT_NEAR(Force[0], 0.f, 1.f);

	// Disabled, the group lets the body fall and applies nothing; enabled
	// again it holds it with the same contacts.
	MdtConstraintDisable(C);
	Crate->KWake();
	Run(10);
	EXPECT_LT(Crate->Location.Z, Height - 10.f);
	MdtConstraintGetForce(C, 0, Force);
	EXPECT_EQ(Force[2], 0.f);
	const FLOAT Fallen = Crate->Location.Z;
	// The contacts follow the body down (the wheels' probes would).
	for (INT i = 0; i < 4; i++)
		MdtContactSetPosition(Made[i], i & 1 ? 0.32f : -0.32f, i & 2 ? 0.32f : -0.32f,
		                      (Fallen - 16.f) * K_U2MEScale);
	MdtConstraintEnable(C);
	Crate->KWake();
	Run(50);
	EXPECT_NEAR(Crate->Location.Z, Fallen, 2.f);
	EXPECT_EQ(MdtContactGroupGetCount(Group), 4);
	// Contacts go one by one; the group goes with the level.
	MdtContactGroupDestroyContact(Group, MdtContactGroupGetFirstContact(Group));
	EXPECT_EQ(MdtContactGroupGetCount(Group), 3);
}

TEST_F(KarmaKit, TheContactTypeSaysWhichWaysItGrips)
{
	// Pushed along the primary direction (X) or across it (Y) with 100 N
	// for a second: a contact grips (friction 1000 N) along the directions
	// its type names and lets the body slide along the others.
	const struct
	{
		MdtContactType Type;
		FVector Push;
		UBOOL bSlides;
	} Cases[] = {
	    {MdtContactTypeFrictionZero, FVector(100, 0, 0), 1}, {MdtContactTypeFrictionZero, FVector(0, 100, 0), 1},
	    {MdtContactTypeFriction1D, FVector(100, 0, 0), 0},   {MdtContactTypeFriction1D, FVector(0, 100, 0), 1},
	    {MdtContactTypeFriction2D, FVector(100, 0, 0), 0},   {MdtContactTypeFriction2D, FVector(0, 100, 0), 0},
	};
	for (const auto& Case : Cases)
	{
		Hold(Case.Type, 1000.f, 1000.f);
		Push(50, Case.Push);
		const FLOAT Moved = FVector(Crate->Location.X, Crate->Location.Y, 0).Size();
		if (Case.bSlides)
			EXPECT_GT(Moved, 50.f) << Case.Type << " " << Case.Push.X;
		else
			EXPECT_LT(Moved, 2.f) << Case.Type << " " << Case.Push.X;
		EXPECT_NEAR(Crate->Location.Z, Height, 2.f) << Case.Type;
		MdtContactGroupDestroy(Group);
		KTermActorKarma(Crate);
		Level->DestroyActor(Crate);
	}
}

TEST_F(KarmaKit, TheSurfaceVelocityCarriesTheBody)
{
	// A platform moving east at 1 metre per second under a gripping
	// contact: the body goes with it, about 50 units in a second.
	const MeReal East[3] = {1.f, 0.f, 0.f};
	Hold(MdtContactTypeFriction2D, 1000.f, 1000.f, East);
	Push(50, FVector(0, 0, 0));
	EXPECT_NEAR(Crate->Location.X, 50.f, 8.f);
	EXPECT_NEAR(Crate->Location.Y, 0.f, 2.f);
}

TEST_F(KarmaKit, ValuesThatAreNotFiniteAreRefusedOnce)
{
	Hold(MdtContactTypeFriction2D, 1000.f, 1000.f);
	const MeReal NaN = std::numeric_limits<MeReal>::quiet_NaN();
	const MeReal Inf = std::numeric_limits<MeReal>::infinity();
	MdtContactID Contact = MdtContactGroupGetFirstContact(Group);
	EXPECT_EQ(Contact, Made[0]);
	for (INT Round = 0; Round < 2; Round++)
	{
		MdtContactSetPosition(Contact, NaN, 0, 0);
		MdtContactSetNormal(Contact, 0, 0, 0);
		MdtContactSetNormal(Contact, Inf, 0, 0);
		MdtContactSetPenetration(Contact, NaN);
		MdtContactSetDirection(Contact, 0, NaN, 0);
		MdtContactSetWorldVelocity(Contact, 0, 0, Inf);
		MdtContactParamsSetPrimaryFriction(MdtContactGetParams(Contact), NaN);
		MdtContactParamsSetRestitution(MdtContactGetParams(Made[1]), 2.f);
		MdtBodyAddForceAtPosition(McdModelGetBody(Crate->getKModel()), NaN, 0, 0, 0, 0, 0);
		MdtBodyAddTorque(McdModelGetBody(Crate->getKModel()), 0, Inf, 0);
	}
	// The old values stay: the crate is held where it was, unturned.
	EXPECT_EQ(MdtContactGetParams(Contact)->PrimaryFriction, 1000.f);
	EXPECT_EQ(MdtContactGetParams(Made[1])->Restitution, 0.f);
	EXPECT_EQ(CountWarned("contact position"), 1);
	EXPECT_EQ(CountWarned("contact normal"), 1);
	EXPECT_EQ(CountWarned("contact penetration"), 1);
	EXPECT_EQ(CountWarned("contact direction"), 1);
	EXPECT_EQ(CountWarned("contact velocity"), 1);
	EXPECT_EQ(CountWarned("a friction"), 1);
	EXPECT_EQ(CountWarned("a restitution"), 1);
	EXPECT_EQ(CountWarned("a force or its position"), 1);
	EXPECT_EQ(CountWarned("a torque"), 1);
	Run(20);
	EXPECT_NEAR(Crate->Location.Z, Height, 1.f);
	EXPECT_NEAR(Crate->Location.X, 0.f, 1.f);
	EXPECT_EQ(Crate->Rotation, FRotator(0, 0, 0));
}

TEST_F(KarmaKit, AGroupLetsGoOfABodyThatEnds)
{
	Hold(MdtContactTypeFriction2D, 1000.f, 1000.f);
	Run(5);
	MdtConstraintID C = MdtContactGroupQuaConstraint(Group);
	KTermActorKarma(Crate);
	EXPECT_FALSE(MdtConstraintIsEnabled(C));
	// The world steps on with the group (and its contacts) still there.
	Run(5);
	MeVector3 Force;
	MdtConstraintGetForce(C, 0, Force);
	EXPECT_EQ(Force[2], 0.f);
	EXPECT_EQ(MdtContactGroupGetCount(Group), 4);
	// Bodies of another world, or one body twice, are refused.
	AKActor* Other = Body(FVector(100, 0, Height));
	MdtConstraintSetBodies(C, McdModelGetBody(Other->getKModel()), McdModelGetBody(Other->getKModel()));
	EXPECT_TRUE(Warned("one body twice"));
	MdtConstraintEnable(C);
	Run(10);
	EXPECT_LT(Other->Location.Z, Height - 10.f);
}

TEST_F(KarmaKit, AModelsTransformHoldsItsAxesInRowsAndItsPlaceInMetres)
{
	AKActor* A = Place<AKActor>(AKActor::StaticClass(), FVector(100, -50, 25), WF_CollideActors, 16.f, 16.f);
	A->Rotation = FRotator(0, 16384, 0);
	A->KParams = Params();
	A->Physics = PHYS_Karma;
	KInitActorKarma(A);
	McdModelID M = A->getKModel();
	ASSERT_NE(M, nullptr);
	EXPECT_EQ(McdModelGetGeometry(M), M);
	EXPECT_EQ(McdModelGetSpace(M), Level->KWorld);
	MeMatrix4* T = McdModelGetTransformPtr(M);
	ASSERT_NE(T, nullptr);
	// Turned a quarter to the left: its X axis is the world's Y, its Y
	// axis the world's -X.
	EXPECT_NEAR((*T)[0][1], 1.f, 1e-4f);
	EXPECT_NEAR((*T)[1][0], -1.f, 1e-4f);
	EXPECT_NEAR((*T)[2][2], 1.f, 1e-4f);
	EXPECT_NEAR((*T)[3][0], 2.f, 1e-5f);
	EXPECT_NEAR((*T)[3][1], -1.f, 1e-5f);
	EXPECT_NEAR((*T)[3][2], 0.5f, 1e-5f);
	MeVector3 V = {3, 0, 4};
	EXPECT_FLOAT_EQ(MeVector3Normalize(V), 5.f);
	EXPECT_FLOAT_EQ(V[2], 0.8f);
	MeVector3 Point = {2, -1, 0.5f}, Velocity;
	MdtBodyGetVelocityAtPoint(McdModelGetBody(M), Point, Velocity);
	EXPECT_EQ(Velocity[0], 0.f);
}
