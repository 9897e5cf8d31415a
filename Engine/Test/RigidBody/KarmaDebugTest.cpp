// The rigid-body map checks: a constraint that joins nothing or one actor to
// itself is an error, a joined actor without a body a warning, and a body
// without usable parameters is reported; a sound body and constraint say
// nothing.
#include "RigidBody/RigidBodyTestSupport.h"

#include <string>
#include <vector>

using namespace ZrRigidTest;

namespace
{
// The map-check reports, as "<severity> <text>".
class FMapCheckLog : public FFeedbackContext
{
public:
	// In order of arrival. Reports pile up until a test clears them.
	std::vector<std::string> Reports;
	void Serialize(const TCHAR*, EName) override {}
	UBOOL YesNo(const TCHAR*) override { return 0; }
	void BeginSlowTask(const TCHAR*, UBOOL) override {}
	void EndSlowTask() override {}
	UBOOL StatusUpdate(INT, INT, const TCHAR*) override { return 1; }
	void SetContext(FContextSupplier*) override {}
	void MapCheck_Add(INT Type, void*, const TCHAR* Message) override
	{
		// Type goes in front as a number, so a test can match severity and text in one string:
		// type 0 with "X : constraint joins no actor" becomes "0 X : constraint joins no actor".
		Reports.push_back(std::to_string(Type) + " " + Narrow(Message));
	}
};

// Puts Checks in the place of GWarn for the length of a test, so that what the map checks report
// can be read back.
class KarmaMapCheck : public FRigidTest
{
protected:
	FMapCheckLog Checks;
	FFeedbackContext* SavedWarn = nullptr;
	void SetUp() override
	{
		FRigidTest::SetUp();
		SavedWarn = GWarn;
		GWarn = &Checks;
	}
	void TearDown() override
	{
		// Restored before the base tears down, and before Checks goes with the fixture, so GWarn
		// is not left pointing at a destroyed member.
		GWarn = SavedWarn;
		FRigidTest::TearDown();
	}
	bool Reported(const std::string& Part) const
	{
		// Matches any part of any report so far and removes nothing, so an old report can satisfy
		// a later question unless the texts differ or the list was cleared.
		for (const std::string& R : Checks.Reports)
			if (R.find(Part) != std::string::npos)
				return true;
		return false;
	}
};
} // namespace

TEST_F(KarmaMapCheck, ConstraintsAndBodiesAreChecked)
{
	AKActor* Good = Body(FVector(0, 0, 0));
	AKHinge* Fine = Place<AKHinge>(AKHinge::StaticClass(), FVector(0, 0, 0), 0);
	Fine->JointActor1 = Good;
	Fine->Mass = 100.f;
	Fine->CheckForErrors();
	KCheckActor(Good);
	// The streamed front() is evaluated only when the expectation fails, and then the list has at
	// least one entry.
	EXPECT_TRUE(Checks.Reports.empty()) << Checks.Reports.front();

	AKConstraint* None = Place<AKConstraint>(AKConstraint::StaticClass(), FVector(0, 0, 0), 0);
	None->CheckForErrors();
	EXPECT_TRUE(Reported("0 " + Narrow(None->GetName()) + " : constraint joins no actor"));
	AKConstraint* Self = Place<AKConstraint>(AKConstraint::StaticClass(), FVector(0, 0, 0), 0);
	Self->JointActor1 = Self->JointActor2 = Good;
	Self->CheckForErrors();
	EXPECT_TRUE(Reported("0 " + Narrow(Self->GetName()) + " : constraint joins an actor to itself"));
	AActor* Plain = PlaceActor(FVector(100, 0, 0), 0);
	AKBSJoint* ToPlain = Place<AKBSJoint>(AKBSJoint::StaticClass(), FVector(0, 0, 0), 0);
	ToPlain->JointActor1 = Good;
	ToPlain->JointActor2 = Plain;
	ToPlain->CheckForErrors();
	EXPECT_TRUE(Reported("1 " + Narrow(ToPlain->GetName()) + " : joined actor " + Narrow(Plain->GetName()) +
	                     " is not a rigid body"));

	// Starts the body checks with an empty list, so the constraint reports above cannot answer for
	// them.
	Checks.Reports.clear();
	// One actor carries two independent faults, a negative mass and a radius of 0.1, and a single
	// check must report both: the first does not hide the second.
	UKarmaParams* Heavy = Params(-1.f);
	AKActor* Bad = Place<AKActor>(AKActor::StaticClass(), FVector(0, 0, 0), 0, 0.1f, 16.f);
	Bad->KParams = Heavy;
	Bad->Physics = PHYS_Karma;
	KCheckActor(Bad);
	EXPECT_TRUE(Reported("0 " + Narrow(Bad->GetName()) + " : rigid body with a mass that is not usable"));
	EXPECT_TRUE(Reported("1 " + Narrow(Bad->GetName()) + " : rigid body with a tiny collision radius"));
	Bad->KParams = nullptr;
	KCheckActor(Bad);
	EXPECT_TRUE(Reported("rigid body without rigid-body parameters"));
	// An actor stands where the parameters belong: the pointer is not null, so the check has to
	// look at the object's class.
	Bad->KParams = Plain;
	KCheckActor(Bad);
	EXPECT_TRUE(Reported("KParams is not a rigid-body parameters object"));
	Bad->KParams = nullptr;
}
