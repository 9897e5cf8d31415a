// The plane craft on the real rigid-body world: its flight model read back
// from the force and torque the body gathered for its next solve (thrust
// ramp, view input, angle-of-attack key, speed factor), and its unscaled
// network state from a server copy to a client copy.
#include "CraftTestSupport.h"

#include "ZrKarma.h"
#include "ZrVehicleMode.h"

#include <cmath>
#include <limits>

using namespace ZrRigidTest;
using namespace ZrCraftTest;

namespace
{
struct FPlanePush
{
	FVector Force, Torque;
};

void PlaneExpectNear(const FVector& A, const FVector& B, const char* What, FLOAT Tol = 1e-2f)
{
	EXPECT_NEAR(A.X, B.X, Tol) << What;
	EXPECT_NEAR(A.Y, B.Y, Tol) << What;
	EXPECT_NEAR(A.Z, B.Z, Tol) << What;
}

class PlaneCraft : public FCraftTest
{
protected:
	void TearDown() override
	{
		for (ASKVPlaneCraft* V : Made)
		{
			V->LiftCurve.Reset();
			V->DragCurve.Reset();
		}
		Made.clear();
		FCraftTest::TearDown();
	}

	// A plane in the air, out of gravity's reach, flown by a controller
	// whose rotation is the view input; no lift or drag curve.
	ASKVPlaneCraft* Plane(FVector Where = FVector(0, 0, 0), UBOOL bControlled = 1)
	{
		UKarmaParams* P = Params(10.f);
		P->GravityScale = 0.f;
		ASKVPlaneCraft* V = Body<ASKVPlaneCraft>(Where, 48.f, 16.f, P);
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		Made.push_back(V);
		V->AirFactor = 0.001f;
		V->MaxThrust = 250.f;
		V->ThrustRate = 100.f;
		V->PitchInputTorque = 300.f;
		V->RollInputTorque = 200.f;
		if (bControlled)
		{
			AController* C = static_cast<AController*>(
			    Level->SpawnActor(AController::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
			EXPECT_NE(C, nullptr);
			V->Controller = C;
			V->Driver = V;
			if (C)
				C->Pawn = V;
		}
		V->KWake();
		return V;
	}
	static FPlanePush Update(ASKVPlaneCraft* V, FLOAT Delta = 0.02f)
	{
		FPlanePush Before, After;
		KGetGatheredForce(V, Before.Force, Before.Torque);
		V->UpdateVehicle(Delta);
		KGetGatheredForce(V, After.Force, After.Torque);
		return {After.Force - Before.Force, After.Torque - Before.Torque};
	}
	// The level's actor tick for the plane, its controller counted as
	// ticked first.
	void TickPlane(ASKVPlaneCraft* V)
	{
		if (V->Controller)
			V->Controller->bTicked = Level->TickParity;
		EXPECT_TRUE(V->Tick(0.02f, LEVELTICK_All));
	}
	std::vector<ASKVPlaneCraft*> Made;
};
} // namespace

TEST_F(PlaneCraft, TheThrustRampsUpToItsCeilingAndDownToNothing)
{
	ASKVPlaneCraft* V = Plane();
	ASSERT_NE(V, nullptr);
	// One second a step; at rest the thrust is the whole force.
	const struct
	{
		FLOAT Throttle, Thrust;
	} Steps[] = {{1.f, 100.f}, {1.f, 200.f}, {0.5f, 250.f}, {1.f, 250.f},  {0.f, 150.f},
	             {-1.f, 50.f}, {0.f, 0.f},   {0.f, 0.f},    {0.01f, 100.f}};
	for (const auto& S : Steps)
	{
		V->ThrottleInput = S.Throttle;
		V->Velocity = FVector(0, 0, 0);
		const FPlanePush P = Update(V, 1.f);
		EXPECT_FLOAT_EQ(V->CurrentThrust, S.Thrust) << S.Throttle;
		EXPECT_EQ(P.Force, FVector(S.Thrust, 0, 0)) << S.Throttle;
		EXPECT_EQ(P.Torque, FVector(0, 0, 0)) << S.Throttle;
	}
	// The step's own length counts.
	V->ThrottleInput = 0.f;
	V->CurrentThrust = 100.f;
	Update(V, 0.25f);
	EXPECT_FLOAT_EQ(V->CurrentThrust, 75.f);
}

TEST_F(PlaneCraft, TheViewInputIsTheLowSixteenBitsSignedAndIsConsumed)
{
	const struct
	{
		INT Component, Input;
	} Cases[] = {{0, 0}, {65535, -1}, {32768, 32768}, {32769, -32767}, {-1, -1}, {65537, 1}, {4096, 4096}};
	for (const auto& C : Cases)
		EXPECT_EQ(ASKVPlaneCraft::ViewInput(C.Component), C.Input) << C.Component;

	// A controller pitch of one unit down at full speed: a small nose-down
	// torque about the right axis, and the controller's rotation cleared.
	ASKVPlaneCraft* V = Plane();
	ASSERT_NE(V, nullptr);
	V->Controller->Rotation = FRotator(65535, 0, 300);
	V->Velocity = FVector(3000.f, 0, 0);
	const FPlanePush P = Update(V);
	PlaneExpectNear(P.Torque, FVector(0, -300.f / 4096.f, 0), "pitch 65535", 1e-5f);
	EXPECT_EQ(V->Controller->Rotation, FRotator(0, 0, 0));
	// Consumed: the next update has no input.
	EXPECT_EQ(Update(V).Torque, FVector(0, 0, 0));
}

TEST_F(PlaneCraft, TheAttackKeyIsTwiceTheAngleAndLiftAndDragFollowTheirCurves)
{
	ASKVPlaneCraft* V = Plane();
	ASSERT_NE(V, nullptr);
	// Lift coefficient equal to the key; drag 0.5 everywhere.
	V->LiftCurve.AddPoint(-360.f, -360.f);
	V->LiftCurve.AddPoint(360.f, 360.f);
	V->DragCurve.AddPoint(-360.f, 0.5f);
	V->DragCurve.AddPoint(360.f, 0.5f);
	const INT TenDegrees = 1820; // 9.998 degrees
	const FLOAT Key = 2.f * 1820.f * 360.f / 65536.f;
	const struct
	{
		const char* What;
		INT Pitch;
		FLOAT Key;
	} Cases[] = {
	    {"level", 0, 0.f}, {"nose 10 degrees up", TenDegrees, Key}, {"nose 10 degrees down", -TenDegrees, -Key}};
	for (const auto& C : Cases)
	{
		V->Rotation = FRotator(C.Pitch, 0, 0);
		const FCoords A = GMath.UnitCoords / V->Rotation;
		// Flying along +X at 1000: the air load is 0.001 * 1000^2.
		V->Velocity = FVector(1000.f, 0, 0);
		V->ThrottleInput = 0.f;
		V->CurrentThrust = 0.f;
		EXPECT_NEAR(ASKVPlaneCraft::AttackKey(A.XAxis, A.ZAxis, V->Velocity, 1000.f), C.Key, 1e-3f) << C.What;
		const FPlanePush P = Update(V);
		PlaneExpectNear(P.Force, A.ZAxis * (C.Key * 1000.f) + FVector(-500.f, 0, 0), C.What, 0.5f);
	}
	// Sideways motion is damped by 0.2 and has no air load.
	V->Rotation = FRotator(0, 0, 0);
	V->Velocity = FVector(0, 100.f, 0);
	PlaneExpectNear(Update(V).Force, FVector(0, -20.f, 0), "sideslip");
	// Past the curves' ends the coefficients are 0.
	V->Rotation = FRotator(0, 0, 0);
	V->Velocity = FVector(-1000.f, 0, 0);
	V->LiftCurve.Reset();
	V->LiftCurve.AddPoint(-10.f, 1.f);
	V->LiftCurve.AddPoint(10.f, 1.f);
	V->DragCurve.Reset();
	V->DragCurve.AddPoint(-10.f, 1.f);
	V->DragCurve.AddPoint(10.f, 1.f);
	PlaneExpectNear(Update(V).Force, FVector(0, 0, 0), "flying backwards, key 360");
}

TEST_F(PlaneCraft, TheInputTorquesScaleWithSpeedUpTo3000)
{
	ASKVPlaneCraft* V = Plane();
	ASSERT_NE(V, nullptr);
	const struct
	{
		FLOAT Speed, Factor;
	} Cases[] = {{6000.f, 1.f}, {3000.f, 1.f}, {1500.f, 0.5f}, {0.f, 0.f}};
	for (const auto& C : Cases)
	{
		// A view pitch up of 4096 and a yaw right of 4096: nose up, and a
		// roll to the left about the forward axis.
		V->Controller->Rotation = FRotator(4096, 4096, 0);
		V->Velocity = FVector(C.Speed, 0, 0);
		PlaneExpectNear(Update(V).Torque, FVector(-200.f * C.Factor, 300.f * C.Factor, 0), "speed", 1e-3f);
	}
}

TEST_F(PlaneCraft, WithoutAControllerNothingIsAppliedAndTheThrustStays)
{
	ASKVPlaneCraft* V = Plane(FVector(0, 0, 0), 0);
	ASSERT_NE(V, nullptr);
	V->ThrottleInput = 1.f;
	V->CurrentThrust = 40.f;
	V->Velocity = FVector(1000.f, 0, 0);
	const FPlanePush P = Update(V);
	EXPECT_EQ(P.Force, FVector(0, 0, 0));
	EXPECT_EQ(V->CurrentThrust, 40.f);
}

/*-----------------------------------------------------------------------------
    Network state.
-----------------------------------------------------------------------------*/

class PlaneCraftState : public TCraftStatePair<PlaneCraft, ASKVPlaneCraft, &ASKVPlaneCraft::PlaneState>
{
protected:
	void SetUp() override
	{
		PlaneCraft::SetUp();
		ASKVPlaneCraft* First = Plane(); // the server's, made first
		Pair(First, Plane(FVector(300.f, 0, 0), 0));
	}
};

TEST_F(PlaneCraftState, TheServerCopiesTheInputsWhileDrivenAndSendsTheBodyUnscaled)
{
	Server->KAddImpulse(FVector(30.f, 10.f, 0), FVector(0, 0, 0));
	Server->KAddAngularImpulse(FVector(0, 0, 2.f));
	Run(2);
	Server->Role = ROLE_Authority;
	Server->ThrottleInput = 0.5f;
	Server->SteerInput = -0.25f;
	Server->VerticalInput = 1.f;
	Server->bRepDirty = 0;
	TickPlane(Server);
	FKRigidBodyState Body;
	Server->KGetRigidBodyState(&Body);
	EXPECT_TRUE(Server->bRepDirty);
	EXPECT_EQ(Server->PlaneState.ChassisPosition, Body.Position);
	EXPECT_EQ(Server->PlaneState.ChassisLinVel, Body.LinVel);
	EXPECT_EQ(Server->PlaneState.ChassisAngVel, Body.AngVel);
	EXPECT_EQ(Server->PlaneState.ServerThrust, 0.5f);
	EXPECT_EQ(Server->PlaneState.ServerStrafe, -0.25f);
	EXPECT_EQ(Server->PlaneState.ServerRise, 1.f);

	Client->bNewPlaneState = 0;
	Send();
	EXPECT_TRUE(Client->bNewPlaneState);
	EXPECT_EQ(Client->ChassisState.Position, Body.Position);
	EXPECT_EQ(Client->ChassisState.LinVel, Body.LinVel);
	EXPECT_EQ(Client->ChassisState.AngVel, Body.AngVel);
	EXPECT_EQ(Client->OutputThrust, 0.5f);
	EXPECT_EQ(Client->OutputStrafe, -0.25f);
	EXPECT_EQ(Client->OutputRise, 1.f);
	EXPECT_EQ(Client->AimPitch, Server->AimPitch);
	EXPECT_EQ(Client->AimYaw, Server->AimYaw);
	EXPECT_TRUE(KUpdateRigidBodyState(Client, Client->ChassisState));

	// An undriven server keeps its outputs.
	Server->Driver = nullptr;
	Server->ThrottleInput = -1.f;
	TickPlane(Server);
	EXPECT_EQ(Server->OutputThrust, 0.5f);

	// The same state again: the flag, the outputs and the aim stay.
	Send();
	Client->bNewPlaneState = 0;
	Client->OutputThrust = 0.125f;
	Client->AimYaw = 78;
	Send();
	EXPECT_FALSE(Client->bNewPlaneState);
	EXPECT_EQ(Client->OutputThrust, 0.125f);
	EXPECT_EQ(Client->AimYaw, 78);
}

TEST_F(PlaneCraftState, TheClientKeepsReceivedOutputsInRangeAndTheBodyBehindItsChecks)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	const struct
	{
		FLOAT Sent, Output;
	} Outputs[] = {{0.5f, 0.5f}, {5.f, 1.f}, {-3.f, -1.f}, {NaN, 0.f}, {Inf, 1.f}, {-Inf, -1.f}};
	for (const auto& O : Outputs)
	{
		Client->PlaneState.ServerThrust = O.Sent;
		Client->PlaneState.ServerStrafe = O.Sent;
		Client->PlaneState.ServerRise = O.Sent;
		Client->PlaneState.ServerAimPitch++;
		Client->PostNetReceive();
		EXPECT_EQ(Client->OutputThrust, O.Output) << O.Sent;
		EXPECT_EQ(Client->OutputStrafe, O.Output) << O.Sent;
		EXPECT_EQ(Client->OutputRise, O.Output) << O.Sent;
	}
	const struct
	{
		const char* What;
		FVector Position, LinVel;
		FQuat Quat;
	} Bad[] = {{"a zero quaternion", FVector(0, 0, 0), FVector(0, 0, 0), FQuat(0, 0, 0, 0)},
	           {"a NaN position", FVector(NaN, 0, 0), FVector(0, 0, 0), FQuat(0, 0, 0, 1)},
	           {"an infinite velocity", FVector(0, 0, 0), FVector(Inf, 0, 0), FQuat(0, 0, 0, 1)},
	           {"a position far out", FVector(1e9f, 0, 0), FVector(0, 0, 0), FQuat(0, 0, 0, 1)}};
	for (const auto& B : Bad)
	{
		Client->PlaneState.ChassisPosition = B.Position;
		Client->PlaneState.ChassisLinVel = B.LinVel;
		Client->PlaneState.ChassisQuaternion = B.Quat;
		Client->PostNetReceive();
		EXPECT_TRUE(Client->bNewPlaneState) << B.What;
		EXPECT_FALSE(KUpdateRigidBodyState(Client, Client->ChassisState)) << B.What;
	}
}
