// The tread craft on the real rigid-body world: its force model read back
// from the force and torque the body gathered for its next solve, its
// server tick and its network state from a server copy to a client copy.
#include "CraftTestSupport.h"

#include "ZrKarma.h"
#include "ZrVehicleMode.h"

#include <cmath>
#include <limits>

using namespace ZrRigidTest;
using namespace ZrCraftTest;

namespace
{
// What one force-model update added to the body.
struct FTreadPush
{
	FVector Force, Torque;
};

class TreadCraft : public FCraftTest
{
protected:
	// A hull in the air, out of gravity's reach, with the tuning of a test
	// tank; driven unless said otherwise.
	ASKVTreadCraft* Tank(FVector Where = FVector(0, 0, 0), UBOOL bAsleep = 0)
	{
		UKarmaParams* P = Params(10.f);
		P->GravityScale = 0.f;
		P->bStartAsleep = bAsleep;
		ASKVTreadCraft* V = Body<ASKVTreadCraft>(Where, 48.f, 16.f, P);
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		V->MaxThrust = 100.f;
		V->SteerTorque = 50.f;
		V->ForwardDamping = 2.f;
		V->SteerForwardDamping = 1.f;
		V->LateralDamping = 3.f;
		V->ParkingDamping = 10.f;
		V->YawDamping = 4.f;
		V->ThrottlePitchTorque = 20.f;
		V->PitchDamping = 5.f;
		V->SteerRollTorque = 8.f;
		V->RollDamping = 6.f;
		V->SteerInvertThrottle = -0.2f;
		V->Driver = V;
		if (!bAsleep)
			V->KWake();
		return V;
	}
	static FTreadPush Update(ASKVTreadCraft* V)
	{
		FTreadPush Before, After;
		KGetGatheredForce(V, Before.Force, Before.Torque);
		V->UpdateVehicle(0.02f);
		KGetGatheredForce(V, After.Force, After.Torque);
		return {After.Force - Before.Force, After.Torque - Before.Torque};
	}
};

void TreadExpectNear(const FVector& A, const FVector& B, const char* What, FLOAT Tol = 1e-3f)
{
	EXPECT_NEAR(A.X, B.X, Tol) << What;
	EXPECT_NEAR(A.Y, B.Y, Tol) << What;
	EXPECT_NEAR(A.Z, B.Z, Tol) << What;
}
} // namespace

TEST_F(TreadCraft, ThrottleSteeringAndTheInvertedSteeringBelowTheInvertThrottle)
{
	ASKVTreadCraft* V = Tank();
	ASSERT_NE(V, nullptr);
	// At rest about its axes, moving 10 forward and 4 sideways; steering
	// 0.5. The turning brake, 0.5 * 10 * 1, is the same in every row.
	const struct
	{
		const char* What;
		FLOAT Throttle;
		FVector Force, Torque;
	} Cases[] = {
	    {"full throttle", 1.f, FVector(100.f - 20.f - 5.f, -12.f, 0.f), FVector(4.f, 20.f, -25.f)},
	    {"at the invert throttle", -0.2f, FVector(-20.f - 20.f - 5.f, -12.f, 0.f), FVector(4.f, -4.f, -25.f)},
	    {"below it: yaw and roll turn over", -0.5f, FVector(-50.f - 20.f - 5.f, -12.f, 0.f),
	     FVector(-4.f, -10.f, 25.f)},
	};
	for (const auto& C : Cases)
	{
		V->Velocity = FVector(10.f, 4.f, 0.f);
		V->OutputThrottle = C.Throttle;
		V->OutputSteering = 0.5f;
		const FTreadPush P = Update(V);
		TreadExpectNear(P.Force, C.Force, C.What);
		TreadExpectNear(P.Torque, C.Torque, C.What);
		EXPECT_NEAR(V->ScaledForwardSpeed, 10.f * 0.025568182f, 1e-6f) << C.What;
	}
	// Reversing, the forward speed's size scales.
	V->Velocity = FVector(-40.f, 0.f, 0.f);
	V->OutputThrottle = 0.f;
	V->OutputSteering = 0.f;
	Update(V);
	EXPECT_NEAR(V->ScaledForwardSpeed, 40.f * 0.025568182f, 1e-6f);
}

TEST_F(TreadCraft, TheAxesFollowTheHullAndEachAxisIsDamped)
{
	ASKVTreadCraft* V = Tank();
	ASSERT_NE(V, nullptr);
	// Yawed a quarter turn: forward is +Y, right is -X.
	V->Rotation = FRotator(0, 16384, 0);
	V->Velocity = FVector(0.f, 10.f, 0.f);
	V->OutputThrottle = 1.f;
	V->OutputSteering = 0.f;
	FTreadPush P = Update(V);
	TreadExpectNear(P.Force, FVector(0.f, 100.f - 20.f, 0.f), "yawed");
	TreadExpectNear(P.Torque, FVector(-20.f, 0.f, 0.f), "yawed");

	// A spinning hull: every axis's damping opposes its own turn.
	V->Rotation = FRotator(0, 0, 0);
	V->KAddAngularImpulse(FVector(0.5f, -0.3f, 0.2f));
	Run(1);
	FKRigidBodyState Body;
	V->KGetRigidBodyState(&Body);
	ASSERT_GT(Body.AngVel.Size(), 1e-3f);
	const FCoords C = GMath.UnitCoords / V->Rotation;
	V->Velocity = FVector(0, 0, 0);
	V->OutputThrottle = 0.f;
	P = Update(V);
	EXPECT_NEAR(P.Torque | C.XAxis, -(Body.AngVel | C.XAxis) * 6.f, 1e-3f);
	EXPECT_NEAR(P.Torque | C.YAxis, -(Body.AngVel | C.YAxis) * 5.f, 1e-3f);
	EXPECT_NEAR(P.Torque | C.ZAxis, -(Body.AngVel | C.ZAxis) * 4.f, 1e-3f);
}

TEST_F(TreadCraft, WithoutADriverTheParkingDampingAddsToBoth)
{
	ASKVTreadCraft* V = Tank();
	ASSERT_NE(V, nullptr);
	const struct
	{
		APawn* Driver;
		FVector Force;
	} Cases[] = {{V, FVector(-10.f * 2.f, -4.f * 3.f, 0.f)}, {nullptr, FVector(-10.f * 12.f, -4.f * 13.f, 0.f)}};
	for (const auto& C : Cases)
	{
		V->Driver = C.Driver;
		V->Velocity = FVector(10.f, 4.f, 0.f);
		V->OutputThrottle = 0.f;
		V->OutputSteering = 0.f;
		TreadExpectNear(Update(V).Force, C.Force, C.Driver ? "driven" : "parked");
	}
}

TEST_F(TreadCraft, ASleepingHullGetsNothingAndAZeroTickDoesNotWakeIt)
{
	ASKVTreadCraft* V = Tank(FVector(0, 0, 0), 1);
	ASSERT_NE(V, nullptr);
	ASSERT_FALSE(V->KIsAwake());
	V->Velocity = FVector(50.f, 0, 0);
	V->OutputThrottle = 1.f;
	V->OutputSteering = 1.f;
	V->ScaledForwardSpeed = 3.f;
	const FTreadPush P = Update(V);
	EXPECT_EQ(P.Force, FVector(0, 0, 0));
	EXPECT_EQ(P.Torque, FVector(0, 0, 0));
	EXPECT_EQ(V->ScaledForwardSpeed, 0.f);

	// The server's tick: zero inputs leave it asleep and unpacked; any
	// input wakes it and packs.
	V->Role = ROLE_Authority;
	const struct
	{
		FLOAT Throttle, Steer;
		UBOOL bWakes;
	} Cases[] = {{0.f, 0.f, 0}, {0.f, -0.25f, 1}};
	for (const auto& C : Cases)
	{
		V->ThrottleInput = C.Throttle;
		V->SteerInput = C.Steer;
		V->bRepDirty = 0;
		const FTreadCraftState Before = V->TreadState;
		EXPECT_TRUE(V->Tick(0.02f, LEVELTICK_All));
		EXPECT_EQ(V->KIsAwake(), C.bWakes) << C.Steer;
		EXPECT_EQ(UBOOL(V->bRepDirty), C.bWakes) << C.Steer;
		EXPECT_EQ(V->TreadState.Matches(Before), !C.bWakes) << C.Steer;
		EXPECT_EQ(V->OutputSteering, C.Steer);
	}
	EXPECT_EQ(V->TreadState.ServerSteering, 96);
}

/*-----------------------------------------------------------------------------
    Network state.
-----------------------------------------------------------------------------*/

class TreadCraftState : public TCraftStatePair<TreadCraft, ASKVTreadCraft, &ASKVTreadCraft::TreadState>
{
protected:
	void SetUp() override
	{
		TreadCraft::SetUp();
		ASKVTreadCraft* First = Tank(); // the server's, made first
		Pair(First, Tank(FVector(300.f, 0, 0)));
	}
};

TEST_F(TreadCraftState, TheBodyAndInputsTravelAndAnIdenticalStateChangesNothing)
{
	Server->Rotation = FRotator(800, 12000, 0);
	Server->KAddImpulse(FVector(30.f, 10.f, 0), FVector(0, 0, 0));
	Server->KAddAngularImpulse(FVector(0, 0, 2.f));
	Run(2);
	Server->OutputThrottle = 0.5f;
	Server->OutputSteering = -0.5f;
	Server->bRepDirty = 0;
	Server->PackState();
	FKRigidBodyState Body;
	Server->KGetRigidBodyState(&Body);
	EXPECT_TRUE(Server->bRepDirty);
	EXPECT_EQ(Server->TreadState.ChassisPosition, Body.Position);
	EXPECT_EQ(Server->TreadState.ChassisLinVel, Body.LinVel * 10.f);
	EXPECT_EQ(Server->TreadState.ChassisAngVel, Body.AngVel * 1000.f);
	EXPECT_EQ(Server->TreadState.ServerThrottle, 192);
	EXPECT_EQ(Server->TreadState.ServerSteering, 64);
	EXPECT_EQ(Server->TreadState.ServerAimPitch, Server->Rotation.Pitch);
	EXPECT_EQ(Server->TreadState.ServerAimYaw, Server->Rotation.Yaw);

	Client->bNewTreadState = 0;
	Send();
	EXPECT_TRUE(Client->bNewTreadState);
	EXPECT_EQ(Client->ChassisState.Position, Body.Position);
	EXPECT_NEAR((Client->ChassisState.LinVel - Body.LinVel).Size(), 0.f, 1e-3f);
	EXPECT_NEAR((Client->ChassisState.AngVel - Body.AngVel).Size(), 0.f, 1e-4f);
	EXPECT_FLOAT_EQ(Client->OutputThrottle, 64.f / 127.f);
	EXPECT_FLOAT_EQ(Client->OutputSteering, -0.5f);
	EXPECT_EQ(Client->AimPitch, Server->AimPitch);
	EXPECT_EQ(Client->AimYaw, Server->AimYaw);
	EXPECT_TRUE(KUpdateRigidBodyState(Client, Client->ChassisState));

	// The same state again: the flag, the inputs and the aim stay.
	Client->bNewTreadState = 0;
	Client->OutputThrottle = 0.25f;
	Client->OutputSteering = 0.75f;
	Client->AimPitch = 77;
	Client->AimYaw = 78;
	Send();
	EXPECT_FALSE(Client->bNewTreadState);
	EXPECT_EQ(Client->OutputThrottle, 0.25f);
	EXPECT_EQ(Client->OutputSteering, 0.75f);
	EXPECT_EQ(Client->AimPitch, 77);
	EXPECT_EQ(Client->AimYaw, 78);

	// A state the rigid-body layer would refuse is refused there.
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const struct
	{
		const char* What;
		FVector Position;
		FQuat Quat;
	} Bad[] = {{"a zero quaternion", FVector(0, 0, 0), FQuat(0, 0, 0, 0)},
	           {"a NaN position", FVector(NaN, 0, 0), FQuat(0, 0, 0, 1)},
	           {"a position far out", FVector(1e9f, 0, 0), FQuat(0, 0, 0, 1)}};
	for (const auto& B : Bad)
	{
		Client->TreadState.ChassisPosition = B.Position;
		Client->TreadState.ChassisQuaternion = B.Quat;
		Client->PostNetReceive();
		EXPECT_TRUE(Client->bNewTreadState) << B.What;
		EXPECT_FALSE(KUpdateRigidBodyState(Client, Client->ChassisState)) << B.What;
	}
}
