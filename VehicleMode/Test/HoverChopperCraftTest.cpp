// The hover and chopper craft on the real rigid-body world: their force
// models read back from the bodies (the force and torque a body gathered
// for its next solve), the shared heading control, the hover craft's
// repulsor filter, and the network state from a server copy to a client.
#include "CraftTestSupport.h"

#include "ZrActorEvents.h"
#include "ZrKarma.h"
#include "ZrVehicleMode.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ZrRigidTest;
using namespace ZrCraftTest;

namespace
{
const FLOAT HCPi = FLOAT(PI);
const FLOAT HCNaN = std::numeric_limits<FLOAT>::quiet_NaN();
// Filled by execHCRecord and read by HCEventCount. It is one list for the whole process, so it
// holds no hint of which craft raised an event, and the fixture has to clear it before each test.
std::vector<std::string> GHCEvents;

// Runs as a script native: it has to read its arguments just as the bytecode in HCHoverClass lays
// them out, one name constant and then the end of the parameters.
void execHCRecord(UObject*, FFrame& Stack, void*)
{
	P_GET_NAME(Name);
	P_FINISH;
	GHCEvents.push_back(ZrTest::Narrow(*Name));
}

// The hover craft as its script would be for these tests: the driver's
// change of parameters records itself.
UClass* HCHoverClass()
{
	// Built on the first call and shared by the later ones, so the class and its native slot are
	// set up once for the whole process rather than once per test.
	static UClass* C = nullptr;
	if (C)
		return C;
	static const INT RecordSlot = CraftFreeNativeSlot(&execHCRecord);
	FScriptClassBuilder B(TEXT("HoverCraftTestScripts"), TEXT("TestHoverCraft"), ASKVHoverCraft::StaticClass());
	UFunction* F = B.AddFunction(TEXT("SVehicleUpdateParams"));
	FScriptAssembler A;
	// The script body passes its own function name to the recorder and returns nothing. A raised
	// update therefore appears in GHCEvents as "SVehicleUpdateParams", the text that HCEventCount
	// is asked for.
	A.Native(RecordSlot).NameConst(FName(TEXT("SVehicleUpdateParams"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish()) << ZrTest::Narrow(*B.GetError());
	C = B.GetClass();
	// The static pointer above is not a reference the garbage collector can see; rooting the class
	// keeps it alive for later tests.
	C->AddToRoot();
	return C;
}

// Counts exact matches since the last SetUp. The total keeps growing within a test, so callers
// that loop over cases must expect running sums.
INT HCEventCount(const char* Name)
{
	INT N = 0;
	for (const std::string& E : GHCEvents)
		N += E == Name;
	return N;
}

// Builds tuned craft on the real world and measures single force updates. The helpers that return
// a craft report failure with EXPECT and a null result, since ASSERT needs a void function, so
// each test has to check the pointer itself.
class HoverChopperCraft : public FCraftTest
{
protected:
	void SetUp() override
	{
		FCraftTest::SetUp();
		GHCEvents.clear();
	}
	void TearDown() override
	{
		// Reaches through the pointers in Made, so it comes before the base class's TearDown. A
		// test that calls Body directly has to add its craft to Made to be covered here.
		for (ASKVVehicle* V : Made)
			V->DebugInfo.Empty();
		Made.clear();
		FCraftTest::TearDown();
	}

	// The expected numbers in the tests are worked out from these values. Pitch torque is 30 times
	// the thrust, cut off at 20: thrust 0.5 gives 15 and thrust 1 gives 20. Turn torque is 400 *
	// error / pi, cut off at 50, so it saturates at an error of pi / 8, about 0.39 rad. Changing a
	// value here means reworking those cases.
	template <class T>
	void Tune(T* V)
	{
		V->MaxThrustForce = 100.f;
		V->ForwardDamping = 2.f;
		V->MaxStrafeForce = 60.f;
		V->LateralDamping = 3.f;
		V->TurnTorqueFactor = 400.f;
		V->TurnTorqueMax = 50.f;
		V->YawDamping = 5.f;
		V->MaxYawRate = 2.f;
		V->PitchTorqueFactor = 30.f;
		V->PitchTorqueMax = 20.f;
		V->PitchDamping = 4.f;
		V->RollTorqueTurnFactor = 40.f;
		V->RollTorqueStrafeFactor = 25.f;
		V->RollTorqueMax = 30.f;
		V->RollDamping = 6.f;
	}
	ASKVHoverCraft* Hover(FVector Where = FVector(0, 0, Floor + 100.f))
	{
		ASKVHoverCraft* V = Body<ASKVHoverCraft>(Where, 48.f, 16.f, Params(10.f), HCHoverClass());
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		Made.push_back(V);
		Tune(V);
		// A sleeping body takes no force from an update, so the craft is handed out awake.
		V->KWake();
		return V;
	}
	ASKVChopperCraft* Chopper(FVector Where = FVector(0, 0, Floor + 100.f))
	{
		ASKVChopperCraft* V = Body<ASKVChopperCraft>(Where, 48.f, 16.f, Params(10.f));
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		Made.push_back(V);
		Tune(V);
		V->MaxRiseForce = 500.f;
		V->UpDamping = 7.f;
		V->TurbulenceMagnitude = 10.f;
		// So long an interval keeps the turbulence from being redrawn, which lets a test set
		// TurbulenceForce and TurbulenceTorque by hand and find them unchanged. Tests of the
		// redraw shorten it.
		V->TurbulenceInterval = 1e9f;
		// An undriven chopper is only pushed down; the rest of its force model needs this flag,
		// though no controller.
		V->bDriving = 1;
		V->KWake();
		return V;
	}
	// Links controller and craft in both directions, as the hover craft gives no force without a
	// controller. The craft serves as its own driver, because the tests need only some pawn in
	// that field.
	AController* Drive(AVehicle* V)
	{
		AController* C = static_cast<AController*>(
		    Level->SpawnActor(AAIController::StaticClass(), NAME_None, V->Location, FRotator(0, 0, 0), nullptr, 1));
		EXPECT_NE(C, nullptr);
		V->Controller = C;
		V->Driver = V;
		if (C)
			C->Pawn = V;
		return C;
	}
	// One force update on the real body: what it gathered for its solve.
	template <class T>
	void Update(T* V, FVector& Force, FVector& Torque, FLOAT Dt = 0.02f)
	{
		// The body keeps gathering until the world is solved, and tests call this repeatedly
		// without a solve. Taking the difference leaves the share of this one update; the plain
		// reading would also hold the forces of the earlier cases.
		FVector F0, T0;
		KGetGatheredForce(V, F0, T0);
		V->UpdateVehicle(Dt);
		KGetGatheredForce(V, Force, Torque);
		Force -= F0;
		Torque -= T0;
	}

	// Holds the craft whose DebugInfo TearDown empties.
	std::vector<ASKVVehicle*> Made;
};
} // namespace

/*-----------------------------------------------------------------------------
    Hover craft: force model and heading.
-----------------------------------------------------------------------------*/

TEST_F(HoverChopperCraft, HoverThrustAndStrafeTradeAgainstTheirDamping)
{
	ASKVHoverCraft* V = Hover();
	ASSERT_NE(V, nullptr);
	Drive(V);
	// Damping fades as the input grows: it is scaled by one minus the size of the input. Half
	// thrust at speed 50 gives 100 * 0.5 = 50 forward and 2 * 50 * 0.5 = 50 back, so nothing
	// remains. Without strafe, a sideways speed of 10 gives -3 * 10 = -30; at full strafe only the
	// push of -60 is left.
	const struct
	{
		const char* What;
		FLOAT Thrust, Strafe;
		FVector Velocity;
		FLOAT Fx, Fy, PitchTorque;
	} Cases[] = {
	    // Forward is +X, right +Y; strafe pushes along -Y.
	    {"full thrust: no forward damping", 1.f, 0.f, FVector(50, 0, 0), 100.f, 0.f, 20.f},
	    {"no thrust: all of it", 0.f, 0.f, FVector(50, 0, 0), -100.f, 0.f, 0.f},
	    {"half thrust: half of each", 0.5f, 0.f, FVector(50, 0, 0), 50.f - 50.f, 0.f, 15.f},
	    {"reverse thrust", -1.f, 0.f, FVector(50, 0, 0), -100.f, 0.f, -20.f},
	    {"full strafe: no lateral damping", 0.f, 1.f, FVector(0, 10, 0), 0.f, -60.f, 0.f},
	    {"no strafe: lateral damping", 0.f, 0.f, FVector(0, 10, 0), 0.f, -30.f, 0.f},
	    {"vertical speed is not damped", 0.f, 0.f, FVector(0, 0, 80), 0.f, 0.f, 0.f},
	};
	for (const auto& C : Cases)
	{
		V->OutputThrust = C.Thrust;
		V->OutputStrafe = C.Strafe;
		V->Velocity = C.Velocity;
		FVector F, T;
		Update(V, F, T);
		EXPECT_NEAR(F.X, C.Fx, 1e-3f) << C.What;
		EXPECT_NEAR(F.Y, C.Fy, 1e-3f) << C.What;
		EXPECT_NEAR(F.Z, 0.f, 1e-3f) << C.What;
		EXPECT_NEAR(T.Y, C.PitchTorque, 1e-3f) << C.What;
		// The speed is taken from the forward axis alone and without its sign, so the cases that
		// move only sideways or upward expect 0.
		EXPECT_NEAR(V->ScaledForwardSpeed, std::fabs(C.Velocity.X * 0.025568182f), 1e-4f) << C.What;
	}
	// No controller, or a sleeping body: no force and no speed.
	V->Controller = nullptr;
	// A stale value that is not zero, so the check below shows that the update wrote 0 and did not
	// merely leave the field alone.
	V->ScaledForwardSpeed = 7.f;
	FVector F, T;
	Update(V, F, T);
	EXPECT_EQ(F, FVector(0, 0, 0));
	EXPECT_EQ(V->ScaledForwardSpeed, 0.f);
}

TEST_F(HoverChopperCraft, HoverTurnsTowardAnAimBehindAtTheLimitedRate)
{
	ASKVHoverCraft* V = Hover();
	ASSERT_NE(V, nullptr);
	Drive(V);
	V->OutputThrust = V->OutputStrafe = 0.f;
	V->Velocity = FVector(0, 0, 0);
	V->AimPitch = 0;
	// Rotations count 65536 units to a full turn. At exactly half a turn either direction is as
	// short, so the checks below compare magnitudes and accept a turn to either side.
	V->AimYaw = 32768; // straight behind
	const FLOAT Dt = 0.02f;
	FLOAT Last = 0.f;
	for (INT i = 0; i < 20; i++)
	{
		FVector F, T;
		Update(V, F, T, Dt);
		ASSERT_TRUE(V->bHeadingInitialized);
		// One step may move the target by 0.02 * 2 = 0.04 rad; the factor 1.0001 leaves room for
		// rounding. The next check requires steady growth, so a target that switched sides from
		// one update to the next would fail.
		EXPECT_LE(std::fabs(V->TargetHeading - Last), Dt * V->MaxYawRate * 1.0001f) << i;
		EXPECT_GT(std::fabs(V->TargetHeading), std::fabs(Last)) << i;
		EXPECT_LE(std::fabs(T.Z), V->TurnTorqueMax * 1.0001f) << i;
		EXPECT_LE(std::fabs(T.X), V->RollTorqueMax * 1.0001f) << i;
		Last = V->TargetHeading;
	}
	// After 20 steps the error is 0.8 rad: 400 * 0.8 / pi is past the limit.
	FVector F, T;
	// The world is never stepped in this test, so the body does not turn and the whole target
	// heading remains as error.
	Update(V, F, T, Dt);
	EXPECT_NEAR(std::fabs(T.Z), V->TurnTorqueMax, 1e-3f);
}

TEST_F(HoverChopperCraft, HeadingControlMendsContentAndStateThatIsNotFinite)
{
	ASKVHoverCraft* V = Hover();
	ASSERT_NE(V, nullptr);
	Drive(V);
	V->Velocity = FVector(0, 0, 0);
	V->AimPitch = 0;
	V->AimYaw = 8192; // 45 degrees left of the craft's heading 0
	const FLOAT Dt = 0.02f, Inf = std::numeric_limits<FLOAT>::infinity();
	// The rate of 0 in the two wrapping rows stops the turn, so the result is the reduced heading
	// alone: 6 pi + 0.5 loses three turns and leaves 0.5. In the last row a full step of 0.04
	// would pass the aim, which is only 0.01 away, so it ends on pi / 4. In the first row the
	// target of 2 has to be ignored, as the heading is not initialized yet.
	const struct
	{
		const char* What;
		UBOOL bInitialized;
		FLOAT Target, Rate;
		FLOAT After;
	} Cases[] = {
	    {"first update: from the craft's heading", 0, 2.f, 2.f, Dt * 2.f},
	    {"a NaN heading restarts from the craft's", 1, HCNaN, 2.f, Dt * 2.f},
	    {"an infinite heading restarts too", 1, Inf, 2.f, Dt * 2.f},
	    {"a huge heading is reduced by whole turns", 1, 1e30f, 0.f, std::remainder(1e30f, 2.f * HCPi)},
	    {"three turns and a bit: the bit", 1, 6.f * HCPi + 0.5f, 0.f, std::remainder(6.f * HCPi + 0.5f, 2.f * HCPi)},
	    {"a NaN rate gives no turn", 1, 0.3f, HCNaN, 0.3f},
	    {"an infinite rate gives no turn", 1, 0.3f, Inf, 0.3f},
	    {"a negative rate gives no turn", 1, 0.3f, -2.f, 0.3f},
	    {"the step stops at the aim", 1, HCPi / 4.f - 0.01f, 2.f, HCPi / 4.f},
	};
	for (const auto& C : Cases)
	{
		// All three fields are written again for each row, because the update before has moved the
		// target and marked the heading as initialized.
		V->bHeadingInitialized = C.bInitialized;
		V->TargetHeading = C.Target;
		V->MaxYawRate = C.Rate;
		FVector F, T;
		Update(V, F, T, Dt);
		EXPECT_NEAR(V->TargetHeading, C.After, 1e-4f) << C.What;
		EXPECT_GE(V->TargetHeading, -HCPi) << C.What;
		EXPECT_LE(V->TargetHeading, HCPi) << C.What;
		EXPECT_TRUE(std::isfinite(T.X) && std::isfinite(T.Y) && std::isfinite(T.Z)) << C.What;
	}
	EXPECT_FALSE(Warned("not finite"));
}

TEST_F(HoverChopperCraft, CraftPointingStraightUpStaysFinite)
{
	ASKVHoverCraft* H = Hover();
	ASKVChopperCraft* C = Chopper(FVector(300, 0, Floor + 100.f));
	ASSERT_TRUE(H && C);
	Drive(H);
	Drive(C);
	for (INT Pitch : {16384, -16384})
	{
		for (ASKVVehicle* V : {static_cast<ASKVVehicle*>(H), static_cast<ASKVVehicle*>(C)})
		{
			// A pitch of 16384 is a quarter turn. The forward direction then has almost no
			// horizontal part, so a heading taken from it could end in a division by nearly zero.
			V->Rotation = FRotator(Pitch, 1000, 0);
			V->Velocity = FVector(10, 20, 30);
			V->AimPitch = Pitch;
			V->AimYaw = 1000;
		}
		H->OutputThrust = C->OutputThrust = 1.f;
		FVector F, T;
		Update(H, F, T);
		EXPECT_TRUE(std::isfinite(F.Size()) && std::isfinite(T.Size())) << Pitch;
		EXPECT_TRUE(std::isfinite(H->TargetHeading)) << Pitch;
		Update(C, F, T);
		EXPECT_TRUE(std::isfinite(F.Size()) && std::isfinite(T.Size())) << Pitch;
		EXPECT_TRUE(std::isfinite(C->TargetHeading)) << Pitch;
	}
	EXPECT_FALSE(Warned("not finite"));
	// The heading of a direction too short to normalise stays in range.
	EXPECT_TRUE(std::isfinite(appCraftHeading(appCraftHorizontal(FVector(1e-5f, -1e-5f, 1.f)))));
	// The direction need not have unit length: X = -1.5 still gives pi. The sign of Y decides the
	// side, so -Y gives a negative heading.
	EXPECT_NEAR(appCraftHeading(FVector(-1.5f, 0.f, 0.f)), HCPi, 1e-6f);
	EXPECT_NEAR(appCraftHeading(FVector(0.f, -1.f, 0.f)), -HCPi / 2.f, 1e-6f);
}

/*-----------------------------------------------------------------------------
    Hover craft: repulsors.
-----------------------------------------------------------------------------*/

TEST_F(HoverChopperCraft, RepulsorsPassEnemiesOnFootAndChopperCraft)
{
	ASKVHoverCraft* V = Hover();
	ASSERT_NE(V, nullptr);
	// Team numbers in the cases are relative to this: index 0 is a team-mate, index 1 an enemy.
	V->Team = 0;
	auto Spawn = [&](UClass* Class) { return Level->SpawnActor(Class, NAME_None, FVector(0, 200, Floor + 60.f)); };
	// A negative TeamIndex leaves the replication info without a team, which is a different case
	// from a pawn that has no replication info at all.
	auto OnFoot = [&](INT TeamIndex) -> AActor*
	{
		APawn* P = static_cast<APawn*>(Spawn(APawn::StaticClass()));
		if (!P)
			return nullptr;
		P->PlayerReplicationInfo = static_cast<APlayerReplicationInfo*>(Spawn(APlayerReplicationInfo::StaticClass()));
		if (P->PlayerReplicationInfo && TeamIndex >= 0)
		{
			P->PlayerReplicationInfo->Team = static_cast<ATeamInfo*>(Spawn(ATeamInfo::StaticClass()));
			if (P->PlayerReplicationInfo->Team)
				P->PlayerReplicationInfo->Team->TeamIndex = TeamIndex;
		}
		return P;
	};
	const struct
	{
		const char* What;
		AActor* Other;
		UBOOL bHit;
	} Cases[] = {
	    {"an enemy on foot", OnFoot(1), 0},
	    {"a team-mate on foot", OnFoot(0), 1},
	    {"a pawn without a team", OnFoot(-1), 1},
	    {"a pawn without a replication info", Spawn(APawn::StaticClass()), 1},
	    {"a tread craft", Spawn(ASKVTreadCraft::StaticClass()), 1},
	    {"a wheeled craft", Spawn(ASKVWheeledCraft::StaticClass()), 1},
	    {"another hover craft", Spawn(ASKVHoverCraft::StaticClass()), 1},
	    {"a chopper craft", Spawn(ASKVChopperCraft::StaticClass()), 0},
	    {"a rigid body that is no pawn", Spawn(AKActor::StaticClass()), 1},
	    {"nothing (the world)", nullptr, 1},
	};
	for (const auto& C : Cases)
	{
		// A failed spawn also leaves a null Other, which the filter would take for the world. Only
		// the row named so may pass null; any other is reported as a failed spawn.
		if (C.Other || std::string(C.What) == "nothing (the world)")
			EXPECT_EQ(V->KRepulsorsShouldHit(C.Other), C.bHit) << C.What;
		else
			ADD_FAILURE() << "could not spawn " << C.What;
	}
	// An enemy once its craft changes team is a team-mate.
	V->Team = 1;
	// The first case's pawn has team index 1. It was passed over while the craft had team 0 and is
	// hit now, so the filter must read the craft's current team on each call.
	EXPECT_TRUE(V->KRepulsorsShouldHit(Cases[0].Other));
}

TEST_F(HoverChopperCraft, HoverTickCopiesTheDriversInputsAndSwitchesRepulsorsWithDriving)
{
	ASKVHoverCraft* V = Hover();
	ASSERT_NE(V, nullptr);
	UKarmaParams* P = Cast<UKarmaParams>(V->KParams);
	ASSERT_NE(P, nullptr);
	AKRepulsor* R = static_cast<AKRepulsor*>(Level->SpawnActor(AKRepulsor::StaticClass(), NAME_None, V->Location));
	ASSERT_NE(R, nullptr);
	P->Repulsors.AddItem(R);
	P->Repulsors.AddItem(nullptr); // an empty entry is skipped
	V->Role = ROLE_Authority;
	AController* C = Drive(V);
	// The rows build on one another. The last one expects 0 and 1, the outputs left by the row
	// before, although the inputs are now 1 and 1; the thrust shows that they were not copied.
	const struct
	{
		const char* What;
		UBOOL bDriver, bDriving;
		FLOAT Throttle, Steer;
		FLOAT Thrust, Strafe;
	} Cases[] = {
	    {"driven", 1, 1, 0.5f, -0.25f, 0.5f, -0.25f},
	    {"a client's NaN and 7 are 0 and 1", 1, 1, HCNaN, 7.f, 0.f, 1.f},
	    {"no driver: the last values stay", 0, 0, 1.f, 1.f, 0.f, 1.f},
	};
	for (const auto& Case : Cases)
	{
		V->Driver = Case.bDriver ? V : nullptr;
		V->bDriving = Case.bDriving;
		V->ThrottleInput = Case.Throttle;
		V->SteerInput = Case.Steer;
		// Gives the controller the level's current parity, the mark of an actor already ticked in
		// this pass, before the craft itself is ticked.
		if (C)
			C->bTicked = Level->TickParity;
		EXPECT_TRUE(V->Tick(0.02f, LEVELTICK_All)) << Case.What;
		EXPECT_EQ(V->OutputThrust, Case.Thrust) << Case.What;
		EXPECT_EQ(V->OutputStrafe, Case.Strafe) << Case.What;
		EXPECT_EQ(UBOOL(R->bRepulsorActive), Case.bDriving) << Case.What;
		// The tick must also pack the state, and from the cleaned outputs rather than the raw
		// inputs: in the NaN row the packed thrust is that of 0.
		EXPECT_EQ(V->HoverState.ServerThrust, appPackCraftInput(Case.Thrust)) << Case.What;
	}
}

/*-----------------------------------------------------------------------------
    Chopper craft: force model.
-----------------------------------------------------------------------------*/

TEST_F(HoverChopperCraft, UndrivenChopperIsPushedDownWithNoTorque)
{
	ASKVChopperCraft* V = Chopper();
	ASSERT_NE(V, nullptr);
	V->bDriving = 0;
	// Full inputs, a velocity and a running clock are set so that the checks show each of them
	// being ignored: the force is exactly 500 down, with no thrust and no damping.
	V->OutputThrust = 1.f;
	V->OutputRise = 1.f;
	V->Velocity = FVector(100, 50, -20);
	V->ScaledForwardSpeed = 3.f;
	V->TurbulenceTime = 0.5f;
	FVector F, T;
	Update(V, F, T);
	EXPECT_EQ(F, FVector(0, 0, -V->MaxRiseForce));
	EXPECT_EQ(T, FVector(0, 0, 0));
	EXPECT_EQ(V->ScaledForwardSpeed, 0.f);
	// The turbulence clock runs only while driven.
	EXPECT_EQ(V->TurbulenceTime, 0.5f);
}

TEST_F(HoverChopperCraft, ChopperRiseZeroBringsDampingAndTurbulenceAnyOtherRiseNeither)
{
	ASKVChopperCraft* V = Chopper();
	ASSERT_NE(V, nullptr);
	V->Velocity = FVector(0, 0, 40);
	V->OutputThrust = V->OutputStrafe = 0.f;
	V->AimPitch = V->AimYaw = 0;
	// Distinct components, so that a swapped axis or a mix-up of force and torque would show.
	V->TurbulenceForce = FVector(1, 2, 3);
	V->TurbulenceTorque = FVector(4, 5, 6);
	// The smallest positive FLOAT. Its own force is far below the tolerance, so the row really
	// checks that damping and turbulence are gone: the test for rise is an exact comparison with
	// zero, not a threshold.
	const FLOAT Tiny = std::numeric_limits<FLOAT>::denorm_min();
	// At rise 0 the upward speed of 40 is damped by 7 * 40 = 280, and with the turbulence of 3 the
	// vertical force is -277. At rise 1 it is just MaxRiseForce, 500.
	const struct
	{
		const char* What;
		FLOAT Rise;
		FVector Force, Torque;
	} Cases[] = {
	    {"rise 0: damping and turbulence", 0.f, FVector(1, 2, 3 - 7.f * 40.f), FVector(4, 5, 6)},
	    {"rise -0 is 0", -0.f, FVector(1, 2, 3 - 7.f * 40.f), FVector(4, 5, 6)},
	    {"rise 1", 1.f, FVector(0, 0, 500), FVector(0, 0, 0)},
	    {"rise -1", -1.f, FVector(0, 0, -500), FVector(0, 0, 0)},
	    {"the smallest rise there is", Tiny, FVector(0, 0, Tiny * 500.f), FVector(0, 0, 0)},
	};
	for (const auto& C : Cases)
	{
		V->OutputRise = C.Rise;
		FVector F, T;
		Update(V, F, T);
		EXPECT_NEAR((F - C.Force).Size(), 0.f, 1e-3f) << C.What;
		EXPECT_NEAR((T - C.Torque).Size(), 0.f, 1e-3f) << C.What;
	}
	// A driven chopper needs no controller for its forces.
	EXPECT_EQ(V->Controller, nullptr);
}

TEST_F(HoverChopperCraft, ChopperTurbulenceIsRedrawnFromTheEngineStreamWithinItsMagnitude)
{
	ASKVChopperCraft* V = Chopper();
	ASSERT_NE(V, nullptr);
	V->Velocity = FVector(0, 0, 0);
	V->OutputRise = 0.f;
	// The clock has to pass the interval, so with 0 each update of 0.01 s draws again and sets the
	// clock back to 0.
	V->TurbulenceInterval = 0.f;
	V->TurbulenceMagnitude = 10.f;
	const DWORD Seed = 1234;
	// From here to the end of the loop only the turbulence may draw from the stream; one extra
	// draw would shift all the expected values after it.
	appRandInit(Seed);
	std::vector<FVector> Forces, Torques;
	for (INT i = 0; i < 200; i++)
	{
		FVector F, T;
		Update(V, F, T, 0.01f);
		EXPECT_EQ(V->TurbulenceTime, 0.f) << i;
		Forces.push_back(V->TurbulenceForce);
		Torques.push_back(V->TurbulenceTorque);
	}
	// The same seed gives the same six draws per update, in order.
	appRandInit(Seed);
	// Maps a draw from 0 up to 2^31 onto -10 up to, but not including, 10: a draw of 0 gives -10
	// and one of 2^30 gives 0.
	auto Draw = [] { return FLOAT((double(appRand()) / 2147483648.0 - 0.5) * 2.0 * 10.0); };
	INT Different = 0;
	for (size_t i = 0; i < Forces.size(); i++)
	{
		// A braced list is evaluated from left to right, so the draws fall in the order force X,
		// Y, Z and then torque X, Y, Z. Function arguments would not guarantee that order.
		const FLOAT E[6] = {Draw(), Draw(), Draw(), Draw(), Draw(), Draw()};
		const FLOAT G[6] = {Forces[i].X, Forces[i].Y, Forces[i].Z, Torques[i].X, Torques[i].Y, Torques[i].Z};
		for (INT k = 0; k < 6; k++)
		{
			EXPECT_NEAR(G[k], E[k], 1e-5f) << i << " " << k;
			EXPECT_GE(G[k], -10.f) << i << " " << k;
			EXPECT_LT(G[k], 10.f) << i << " " << k;
		}
		Different += i > 0 && Forces[i] != Forces[i - 1];
	}
	// 200 updates give 199 neighbouring pairs, as the first has none before it.
	EXPECT_GT(Different, 190);

	// With an interval, the draw waits until more than it has passed; a
	// magnitude that is not finite draws zeros.
	V->TurbulenceInterval = 0.05f;
	V->TurbulenceTime = 0.f;
	const FVector Held = V->TurbulenceForce;
	FVector F, T;
	// Four updates bring the clock to about 0.04, short of 0.05, so the old force is held. The
	// update of 0.02 further down takes it to about 0.06 and triggers the draw.
	for (INT i = 0; i < 4; i++)
		Update(V, F, T, 0.01f);
	EXPECT_EQ(V->TurbulenceForce, Held);
	V->TurbulenceMagnitude = HCNaN;
	Update(V, F, T, 0.02f);
	EXPECT_EQ(V->TurbulenceTime, 0.f);
	EXPECT_EQ(V->TurbulenceForce, FVector(0, 0, 0));
	EXPECT_EQ(V->TurbulenceTorque, FVector(0, 0, 0));
}

TEST_F(HoverChopperCraft, ChopperThrustStrafeAndHeadingMatchTheHoverCraft)
{
	ASKVHoverCraft* H = Hover();
	ASKVChopperCraft* C = Chopper(FVector(300, 0, Floor + 100.f));
	ASSERT_TRUE(H && C);
	Drive(H);
	// A rise other than zero switches off the chopper's vertical damping and turbulence, and a
	// maximum of 0 removes the rise force itself. What remains is the part both craft share.
	C->OutputRise = 1.f;
	C->MaxRiseForce = 0.f;
	for (ASKVVehicle* V : {static_cast<ASKVVehicle*>(H), static_cast<ASKVVehicle*>(C)})
	{
		V->Velocity = FVector(30, -20, 0);
		V->Rotation = FRotator(0, 4000, 0);
		V->AimYaw = 12000;
	}
	H->OutputThrust = C->OutputThrust = 0.3f;
	H->OutputStrafe = C->OutputStrafe = -0.6f;
	// Several updates, because the target heading carries over from one to the next and a small
	// difference between the craft would add up.
	for (INT i = 0; i < 5; i++)
	{
		FVector HF, HT, CF, CT;
		Update(H, HF, HT);
		Update(C, CF, CT);
		EXPECT_NEAR((HF - CF).Size(), 0.f, 1e-3f) << i;
		EXPECT_NEAR((HT - CT).Size(), 0.f, 1e-3f) << i;
		EXPECT_FLOAT_EQ(H->TargetHeading, C->TargetHeading) << i;
		EXPECT_FLOAT_EQ(H->ScaledForwardSpeed, C->ScaledForwardSpeed) << i;
	}
}

/*-----------------------------------------------------------------------------
    Network state.
-----------------------------------------------------------------------------*/

TEST_F(HoverChopperCraft, NetworkStateReachesTheClientCopy)
{
	// The craft stand 300 apart, well clear of one another, so no contact disturbs their bodies.
	ASKVHoverCraft* HS = Hover();
	ASKVHoverCraft* HC = Hover(FVector(300, 0, Floor + 100.f));
	ASKVChopperCraft* CS = Chopper(FVector(-300, 0, Floor + 100.f));
	ASKVChopperCraft* CC = Chopper(FVector(600, 0, Floor + 100.f));
	ASSERT_TRUE(HS && HC && CS && CC);
	HC->Role = CC->Role = ROLE_SimulatedProxy;
	FKRigidBodyState Set;
	Set.Position = FVector(0, 0, Floor + 120.f);
	Set.Quaternion = FQuat(0, 0, 0.6f, 0.8f);
	Set.LinVel = FVector(1, 2, 3);
	Set.AngVel = FVector(0, 0, 0.5f);
	// The input travels as one byte, with -1 at 0, rest at 128 and 1 at 255.
	const struct
	{
		FLOAT Value;
		BYTE Packed;
	} Inputs[] = {{1.f, 255}, {-1.f, 0}, {0.f, 128}, {0.5f, 192}};
	for (const auto& In : Inputs)
	{
		for (ASKVVehicle* S : {static_cast<ASKVVehicle*>(HS), static_cast<ASKVVehicle*>(CS)})
		{
			S->KWake();
			S->Rotation = FRotator(0, 3000, 0);
		}
		HS->OutputThrust = HS->OutputStrafe = In.Value;
		CS->OutputThrust = CS->OutputStrafe = CS->OutputRise = In.Value;
		// Cleared first, so that the check after packing shows PackState setting the flags.
		HS->bRepDirty = CS->bRepDirty = 0;
		HS->PackState();
		CS->PackState();
		EXPECT_TRUE(HS->bRepDirty && CS->bRepDirty);
		EXPECT_EQ(HS->HoverState.ServerThrust, In.Packed) << In.Value;
		EXPECT_EQ(HS->HoverState.ServerStrafe, In.Packed) << In.Value;
		EXPECT_EQ(CS->CopState.ServerRise, In.Packed) << In.Value;
		// No controller: the aim is the craft's own rotation.
		EXPECT_EQ(HS->HoverState.ServerAimYaw, 3000);
		// Stands in for replication: the packed struct is copied across, and PostNetReceive then
		// unpacks it on the client.
		HC->HoverState = HS->HoverState;
		CC->CopState = CS->CopState;
		HC->bNewHoverState = CC->bNewCopState = 0;
		HC->PostNetReceive();
		CC->PostNetReceive();
		EXPECT_TRUE(HC->bNewHoverState && CC->bNewCopState) << In.Value;
		// Compared with the unpacked byte and not with the value sent, as a byte cannot carry each
		// input exactly.
		EXPECT_FLOAT_EQ(HC->OutputThrust, appUnpackCraftInput(In.Packed));
		EXPECT_FLOAT_EQ(CC->OutputRise, appUnpackCraftInput(In.Packed));
		EXPECT_EQ(HC->AimYaw, 3000);
		EXPECT_EQ(CC->AimYaw, 3000);
		EXPECT_NEAR((HC->ChassisState.Position - HS->Location).Size(), 0.f, 1.f);
		EXPECT_NEAR((CC->ChassisState.Position - CS->Location).Size(), 0.f, 1.f);
		// The same state again is no new state.
		HC->bNewHoverState = CC->bNewCopState = 0;
		// PostNetReceive compares the state with the one it last took in, so a second call without
		// a new copy must leave the flags clear.
		HC->PostNetReceive();
		CC->PostNetReceive();
		EXPECT_FALSE(HC->bNewHoverState || CC->bNewCopState) << In.Value;
	}
	// Velocities travel scaled (times 10 and 1000) and come back.
	HS->KWake();
	KUpdateRigidBodyState(HS, Set);
	Run(1);
	FKRigidBodyState Body;
	// The step may change the velocities that were set, so the client is compared with what the
	// body really has after it, not with Set.
	HS->KGetRigidBodyState(&Body);
	HS->PackState();
	HC->HoverState = HS->HoverState;
	HC->PostNetReceive();
	EXPECT_NEAR((HC->ChassisState.LinVel - Body.LinVel).Size(), 0.f, 1e-3f);
	EXPECT_NEAR((HC->ChassisState.AngVel - Body.AngVel).Size(), 0.f, 1e-5f);
}

TEST_F(HoverChopperCraft, ANewDriverRaisesTheParameterUpdateOnceWithAnUnchangedState)
{
	ASKVHoverCraft* V = Hover();
	ASSERT_NE(V, nullptr);
	V->Role = ROLE_SimulatedProxy;
	// Makes the received state equal to the last one, so only the change of driver can raise the
	// event and bNewHoverState stays clear.
	V->OldHoverState = V->HoverState;
	ASKVHoverCraft* Other = Hover(FVector(300, 0, Floor + 100.f));
	ASSERT_NE(Other, nullptr);
	// Raised is a running total: getting in makes it 1, getting out makes it 2, and the rows that
	// repeat a driver add nothing.
	const struct
	{
		const char* What;
		APawn* Driver;
		INT Raised;
	} Cases[] = {
	    {"a driver gets in", Other, 1},
	    {"the same driver", Other, 1},
	    {"the driver gets out", nullptr, 2},
	    {"still nobody", nullptr, 2},
	};
	for (const auto& C : Cases)
	{
		V->Driver = C.Driver;
		V->PostNetReceive();
		EXPECT_EQ(HCEventCount("SVehicleUpdateParams"), C.Raised) << C.What;
		EXPECT_EQ(V->OldDriver, C.Driver) << C.What;
		EXPECT_FALSE(V->bNewHoverState) << C.What;
	}
}

/*-----------------------------------------------------------------------------
    In flight on the real world.
-----------------------------------------------------------------------------*/

TEST_F(HoverChopperCraft, HoverFloatsOnItsRepulsorsWhileDrivenAndSettlesUndriven)
{
	UKarmaParams* P = Params(10.f);
	P->AngularDamping = 0.5f;
	std::vector<AKRepulsor*> Reps;
	for (INT i = 0; i < 4; i++)
	{
		AKRepulsor* R = Place<AKRepulsor>(AKRepulsor::StaticClass(), FVector(0, 0, 0), 0);
		ASSERT_NE(R, nullptr);
		// The two low bits of i choose the signs, which puts one repulsor at each corner: i = 1
		// gives (40, -40) and i = 2 gives (-40, 40).
		R->ProbeOffset = FVector(i & 1 ? 40.f : -40.f, i & 2 ? 40.f : -40.f, 0.f);
		R->ProbeDirection = FVector(0, 0, -1);
		R->Reach = 60.f;
		R->Stiffness = 150.f;
		R->Damping = 20.f;
		P->Repulsors.AddItem(R);
		Reps.push_back(R);
	}
	// Built by hand instead of through Hover, because the body needs the parameters that hold the
	// repulsors; the steps Hover would do follow here.
	ASKVHoverCraft* V = Body<ASKVHoverCraft>(FVector(0, 0, Floor + 60.f), 48.f, 16.f, P, HCHoverClass());
	ASSERT_NE(V, nullptr);
	Made.push_back(V);
	Tune(V);
	V->Role = ROLE_Authority;
	AController* C = Drive(V);
	auto Fly = [&](INT Frames)
	{
		for (INT f = 0; f < Frames; f++)
		{
			if (C)
				C->bTicked = Level->TickParity;
			V->Tick(0.02f, LEVELTICK_All);
			Run(1);
		}
	};
	V->bDriving = 1;
	Fly(250);
	// The body reaches 16 below its centre, so this asks for at least 10 units of air under it.
	EXPECT_GE(V->Location.Z - 16.f, Floor + 10.f);
	for (AKRepulsor* R : Reps)
		EXPECT_TRUE(R->bRepulsorActive && R->bRepulsorInContact);
	// Out of the seat the repulsors go off and the craft comes down.
	V->bDriving = 0;
	V->Driver = nullptr;
	// A body asleep in its hover might not react to the loss of its support, so it is woken before
	// the fall.
	V->KWake();
	Fly(100);
	EXPECT_NEAR(V->Location.Z, Floor + 16.f, 2.f);
	for (AKRepulsor* R : Reps)
		EXPECT_FALSE(R->bRepulsorActive);
}

TEST_F(HoverChopperCraft, ChopperHoldsItsHeightAtRiseZeroAndClimbsAtRiseOne)
{
	UKarmaParams* P = Params(10.f);
	// Without gravity, rise 0 leaves only turbulence to move the craft vertically, and damping to
	// hold it back.
	P->GravityScale = 0.f;
	ASKVChopperCraft* V = Body<ASKVChopperCraft>(FVector(0, 0, Floor + 200.f), 48.f, 16.f, P);
	ASSERT_NE(V, nullptr);
	Made.push_back(V);
	Tune(V);
	V->MaxRiseForce = 300.f;
	V->UpDamping = 5.f;
	V->TurbulenceMagnitude = 20.f;
	V->TurbulenceInterval = 0.5f;
	V->bDriving = 1;
	V->KWake();
	// A fixed seed gives the same turbulence in each run, so the drift limits below do not depend
	// on chance.
	appRandInit(77);
	// One force update before each solve, as the pre-step runs it.
	auto Fly = [&](INT Frames, FLOAT& Low, FLOAT& High)
	{
		// Both start at the present height, so neither difference below can be negative.
		Low = High = V->Location.Z;
		for (INT f = 0; f < Frames; f++)
		{
			// The order matters: the update gathers the forces, the world step solves with them,
			// and physKarma then brings the result to the actor, whose Location is read next.
			V->UpdateVehicle(0.02f);
			KWorldStepSafeTime(Level, 0.02f);
			V->physKarma(0.02f);
			Low = std::min(Low, V->Location.Z);
			High = std::max(High, V->Location.Z);
		}
	};
	const FLOAT Start = V->Location.Z;
	FLOAT Low, High;
	V->OutputRise = 0.f;
	Fly(250, Low, High);
	EXPECT_LE(High - Start, 30.f);
	EXPECT_LE(Start - Low, 30.f);
	V->OutputRise = 1.f;
	// Taken after the drifting phase, so the climb is measured from where the craft really is and
	// not from its starting height.
	const FLOAT Before = V->Location.Z;
	Fly(50, Low, High);
	EXPECT_GT(V->Location.Z, Before + 30.f);
}
