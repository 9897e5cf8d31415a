// Values from packages, script and peers that ODE would end the process on
// are refused before it sees them, with one warning per actor and field, and
// the world steps on; the bounds of a step hold with many bodies.
#include "RigidBody/RigidBodyTestSupport.h"
#include "TestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace ZrRigidTest;

namespace
{
class KarmaChecks : public FRigidTest
{
};

using ZrTest::Inf;
using ZrTest::NaN;

struct FBadValue
{
	const char* Name;
	// Puts the bad value in before (Params) or after (Actor) the body is made.
	std::function<void(UKarmaParams*)> Params;
	std::function<void(AKActor*, FRigidTest*)> Actor;
	const char* Warning;
};
} // namespace

TEST_F(KarmaChecks, BadValuesAreRefusedOnceAndTheWorldStepsOn)
{
	const FBadValue Cases[] = {
	    {"negative mass", [](UKarmaParams* P) { P->Mass = -5.f; }, nullptr, "refused a mass"},
	    {"zero mass", [](UKarmaParams* P) { P->Mass = 0.f; }, nullptr, "refused a mass"},
	    {"NaN mass", [](UKarmaParams* P) { P->Mass = NaN; }, nullptr, "refused a mass"},
	    {"damping above 1", [](UKarmaParams* P) { P->LinearDamping = 7.f; }, nullptr, "refused a damping"},
	    {"NaN friction", [](UKarmaParams* P) { P->Friction = NaN; }, nullptr, "refused a friction"},
	    {"restitution 3", [](UKarmaParams* P) { P->Restitution = 3.f; }, nullptr, "refused a restitution"},
	    {"NaN force", nullptr,
	     [](AKActor* A, FRigidTest*) { A->KAddForces(FVector(NaN, 0, 0), FVector(0, 0, 0)); }, "refused a force"},
	    {"infinite torque", nullptr,
	     [](AKActor* A, FRigidTest*) { A->KAddForces(FVector(0, 0, 0), FVector(0, Inf, 0)); }, "refused a torque"},
	    {"NaN impulse", nullptr,
	     [](AKActor* A, FRigidTest*) { A->KAddImpulse(FVector(0, 0, NaN), FVector(0, 0, 0)); },
	     "refused an impulse"},
	    {"zero quaternion", nullptr,
	     [](AKActor* A, FRigidTest*)
	     {
		     FKRigidBodyState S;
		     A->KGetRigidBodyState(&S);
		     S.Quaternion = FQuat(0, 0, 0, 0);
		     EXPECT_FALSE(KUpdateRigidBodyState(A, S));
	     },
	     "quaternion is zero"},
	    {"NaN state", nullptr,
	     [](AKActor* A, FRigidTest*)
	     {
		     FKRigidBodyState S;
		     A->KGetRigidBodyState(&S);
		     S.LinVel = FVector(0, NaN, 0);
		     EXPECT_FALSE(KUpdateRigidBodyState(A, S));
	     },
	     "refused a state"},
	};
	INT X = -400;
	for (const FBadValue& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Log->Clear();
		UKarmaParams* P = Params();
		if (Case.Params)
			Case.Params(P);
		AKActor* A = Body(FVector(FLOAT(X), 0, Floor + 40.f), 16.f, 16.f, P);
		X += 70;
		ASSERT_NE(A->getKModel(), nullptr);
		// Twice: the second time warns no more.
		for (INT i = 0; i < 2; i++)
		{
			if (Case.Actor)
				Case.Actor(A, this);
			Run(5);
		}
		EXPECT_EQ(CountWarned(Case.Warning), 1);
		FKRigidBodyState S;
		A->KGetRigidBodyState(&S);
		EXPECT_TRUE(std::isfinite(S.Position.Z) && std::isfinite(S.LinVel.Z));
	}
	// Every body fell and rests on the floor with what it was given instead.
	Run(150);
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AKActor* A = Cast<AKActor>(Level->Actors(i)))
		{
			EXPECT_NEAR(A->Location.Z, Floor + 16.f, 1.5f) << Narrow(A->GetName());
		}
}

TEST_F(KarmaChecks, StepsThatAreNotPositiveOrFiniteAreRefused)
{
	AKActor* A = Body(FVector(0, 0, 0));
	const FVector Start = A->Location;
	for (const FLOAT Step : {0.f, -0.01f, NaN, Inf, 5.f})
	{
		KWorldStepSafeTime(Level, Step);
		A->physKarma(0.01f);
	}
	EXPECT_EQ(A->Location, Start);
	EXPECT_EQ(KLevelWorldStats(Level).TotalSteps, 0);
	EXPECT_EQ(CountWarned("refused a step"), 1);
	// The tick ignores them as well, and a good step moves the body.
	KTickLevelKarma(Level, NaN);
	KTickLevelKarma(Level, -1.f);
	EXPECT_EQ(KLevelWorldStats(Level).TotalSteps, 0);
	KWorldStepSafeTime(Level, 0.01f);
	A->physKarma(0.01f);
	EXPECT_LT(A->Location.Z, Start.Z);
}

TEST_F(KarmaChecks, InertiaMustBePositiveDefinite)
{
	struct FInertia
	{
		const char* Name;
		FLOAT I[6];
		UBOOL bGood;
	} Cases[] = {
	    {"diagonal", {0.2f, 0, 0, 0.2f, 0, 0.2f}, 1},
	    {"zero row", {0.f, 0, 0, 0.2f, 0, 0.2f}, 0},
	    {"negative", {-0.2f, 0, 0, 0.2f, 0, 0.2f}, 0},
	    {"singular", {1.f, 1.f, 0, 1.f, 0, 1.f}, 0},
	    {"NaN", {0.2f, NaN, 0, 0.2f, 0, 0.2f}, 0},
	};
	for (const FInertia& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Log->Clear();
		UKarmaParamsRBFull* P = static_cast<UKarmaParamsRBFull*>(Params(10.f, 0.6f, UKarmaParamsRBFull::StaticClass()));
		for (INT i = 0; i < 6; i++)
			P->InertiaTensor[i] = Case.I[i];
		AKActor* A = Body(FVector(0, 0, 0), 16.f, 16.f, P);
		ASSERT_NE(A->getKModel(), nullptr);
		EXPECT_EQ(Warned("refused an inertia"), !Case.bGood);
		Run(2);
		KTermActorKarma(A);
	}
}

TEST_F(KarmaChecks, ManyBodiesStayWithinTheBounds)
{
	// 200 crates in a 20 x 10 grid, two layers; the level takes 150 bodies
	// and a sub-step 300 contacts, a tick at most 4 sub-steps.
	KGData->MaxBodies = 150;
	KGData->MaxContacts = 300;
	KGData->MaxSubSteps = 4;
	INT Made = 0;
	for (INT i = 0; i < 200; i++)
	{
		const FVector Where(-450.f + (i % 20) * 45.f, -200.f + ((i / 20) % 5) * 45.f, Floor + 20.f + (i / 100) * 40.f);
		AKActor* A = Body(Where, 16.f, 16.f);
		Made += A->getKModel() != nullptr;
	}
	EXPECT_EQ(Made, 150);
	EXPECT_EQ(CountWarned("at most 150 bodies"), 1);
	for (INT t = 0; t < 20; t++)
	{
		// A long frame: the tick takes 4 sub-steps and drops the rest.
		Run(1, 0.2f);
		const FKarmaWorldStats S = KLevelWorldStats(Level);
		EXPECT_LE(S.SubSteps, 4);
		EXPECT_LE(S.Contacts, 300);
	}
	// The dropped time is the developer log's, once.
	EXPECT_EQ(CountWarned("exceeds 4 steps"), 0);
	INT Dropped = 0;
	for (const std::string& L : Log->Lines)
		Dropped += L.rfind("DevKarma: ", 0) == 0 && L.find("exceeds 4 steps; the rest is dropped") != std::string::npos;
	EXPECT_EQ(Dropped, 1);
	EXPECT_EQ(CountWarned("more than 300 contacts"), 1);
}
