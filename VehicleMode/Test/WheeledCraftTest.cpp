// The wheeled craft on the real rigid-body world: a 10 kg chassis on four
// wheel probes in the kit's room, driven through its own drive model (the
// gearbox, the brakes, the drive share, the wheel spins, the engine speed),
// its network state from a server copy to a client copy, and the stunt
// tracking and the charging jump with the script events they raise.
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
const FLOAT CraftWheelRadius = 20.f;
const FLOAT CraftStop = 40.f; // StopThreshold

std::vector<std::string> GCraftEvents;

// The test class's natives: the recording of an event by name, and the
// drive model run from the script event UpdateVehicle as the package's
// native body runs it.
void execCraftRecord(UObject*, FFrame& Stack, void*)
{
	P_GET_NAME(Name);
	P_FINISH;
	GCraftEvents.push_back(ZrTest::Narrow(*Name));
}
void execCraftUpdate(UObject* Self, FFrame& Stack, void*)
{
	P_GET_FLOAT(DeltaTime);
	P_FINISH;
	static_cast<ASVehicle*>(Self)->UpdateVehicle(DeltaTime);
}

// A script event that ends the craft.
void execCraftDestroy(UObject* Self, FFrame& Stack, void*)
{
	P_GET_NAME(Name);
	P_FINISH;
	GCraftEvents.push_back(ZrTest::Narrow(*Name));
	AActor* A = static_cast<AActor*>(Self);
	if (A->XLevel)
		A->XLevel->DestroyActor(A);
}

// SKVWheeledCraft as its script would be for these tests: UpdateVehicle runs
// the drive model, Jumping and OnDaredevil record themselves (and, in the
// second class, destroy the craft).
UClass* CraftTestClass(UBOOL bDestroying = 0)
{
	static UClass* Classes[2] = {nullptr, nullptr};
	UClass*& C = Classes[bDestroying ? 1 : 0];
	if (C)
		return C;
	static const INT RecordSlot = CraftFreeNativeSlot(&execCraftRecord);
	static const INT UpdateSlot = CraftFreeNativeSlot(&execCraftUpdate);
	static const INT DestroySlot = CraftFreeNativeSlot(&execCraftDestroy);
	FScriptClassBuilder B(TEXT("WheeledCraftTestScripts"), bDestroying ? TEXT("TestCraftEnded") : TEXT("TestCraft"),
	                      ASKVWheeledCraft::StaticClass());
	{
		UFunction* F = B.AddFunction(TEXT("UpdateVehicle"), FUNC_Simulated);
		UProperty* Dt = B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler A;
		A.Native(UpdateSlot).LocalVar(Dt).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	for (const TCHAR* Event : {TEXT("Jumping"), TEXT("OnDaredevil")})
	{
		UFunction* F = B.AddFunction(Event);
		FScriptAssembler A;
		A.Native(bDestroying ? DestroySlot : RecordSlot).NameConst(FName(Event)).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	EXPECT_TRUE(B.Finish()) << ZrTest::Narrow(*B.GetError());
	C = B.GetClass();
	C->AddToRoot();
	return C;
}

INT CraftEventCount(const char* Name)
{
	INT N = 0;
	for (const std::string& E : GCraftEvents)
		N += E == Name;
	return N;
}

void CraftCurve(FInterpCurve& C, std::initializer_list<std::pair<FLOAT, FLOAT>> Points)
{
	C.Reset();
	for (const auto& P : Points)
		C.AddPoint(P.first, P.second);
}

class WheeledCraft : public FCraftTest
{
protected:
	void SetUp() override
	{
		FCraftTest::SetUp();
		GCraftEvents.clear();
	}
	void TearDown() override
	{
		for (ASKVWheeledCraft* V : Made)
		{
			for (INT i = 0; i < V->Wheels.Num(); i++)
			{
				V->Wheels(i)->LongFrictionCurve.Reset();
				V->Wheels(i)->LatSlipCurve.Reset();
			}
			V->MaxSteerAngleCurve.Reset();
			V->TorqueCurve.Reset();
			V->DebugInfo.Empty();
		}
		Made.clear();
		FCraftTest::TearDown();
	}

	// A car at Where (its wheel centres 0.8 of a radius above the floor by
	// default): the tuning a test car of the package would have, four
	// gears, all four wheels powered, the front pair steered.
	ASKVWheeledCraft* Car(FVector Where = FVector(0, 0, Floor + 16.f + 0.8f * CraftWheelRadius),
	                      UBOOL bDestroying = 0)
	{
		ASKVWheeledCraft* V = Body<ASKVWheeledCraft>(Where, 48.f, 16.f, Params(10.f), CraftTestClass(bDestroying));
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		Made.push_back(V);
		for (INT i = 0; i < 4; i++)
		{
			USVehicleWheel* W =
			    static_cast<USVehicleWheel*>(UObject::StaticConstructObject(USVehicleWheel::StaticClass(), Pkg));
			W->LocalCenter = FVector(i & 1 ? 32.f : -32.f, i & 2 ? 32.f : -32.f, -16.f);
			W->Radius = CraftWheelRadius;
			W->PenetrationScale = 1.f;
			W->SpringSoftness = 1e-4f;
			W->SpringTravel = 10.f;
			W->MaxVisualCompression = 5.f;
			W->WheelInertia = 1.f;
			W->SteerType = (i & 1) ? 1 : 0;
			W->bHandbrakeWheel = (i & 1) ? 0 : 1;
			W->HandbrakeFrictionFactor = 0.5f;
			W->HandbrakeSlipFactor = 4.f;
			CraftCurve(W->LongFrictionCurve, {{0.f, 0.f}, {100.f, 1.f}, {200.f, 0.9f}, {100000.f, 0.9f}});
			CraftCurve(W->LatSlipCurve, {{0.f, 0.001f}, {90.f, 0.01f}});
			V->Wheels.AddItem(W);
		}
		V->TireLongFriction = 1.f;
		V->TireLatFriction = 4.f;
		V->TireTorqueScale = 0.25f;
		V->ChassisTorqueScale = 0.1f;
		V->BrakeFriction = 5.f;
		CraftCurve(V->MaxSteerAngleCurve, {{0.f, 30.f}, {1000.f, 15.f}, {100000.f, 10.f}});
		CraftCurve(V->TorqueCurve, {{0.f, 50.f}, {4000.f, 60.f}, {6000.f, 40.f}});
		const FLOAT Ratios[5] = {-0.05f, 0.05f, 0.08f, 0.11f, 0.14f};
		for (INT g = 0; g < 5; g++)
			V->GearRatios[g] = Ratios[g];
		V->NumForwardGears = 4;
		V->TransRatio = 1.f;
		V->ChangeUpPoint = 4500.f;
		V->ChangeDownPoint = 1500.f;
		V->LSDFactor = 0.5f;
		V->EngineBrakeFactor = 1e-5f;
		V->EngineBrakeRPMScale = 0.1f;
		V->MaxBrakeTorque = 20.f;
		V->SteerSpeed = 100.f;
		V->SpinDamping = 1.f;
		V->StopThreshold = CraftStop;
		V->EngineInertia = 0.01f;
		V->EngineSoundRPMOffset = 0.f;
		V->EngineSoundRPMRange = 6000.f;
		V->NumPoweredWheels = 4.f;
		V->EngineRPM = 0.01f;
		V->Gear = 1;
		V->MaxJumpForce = 100.f;
		V->MaxJumpSpin = 50.f;
		V->JumpChargeTime = 1.f;
		V->bAllowChargingJump = 1;
		V->DaredevilThreshInAirSpin = 360.f;
		V->DaredevilThreshInAirPitch = 360.f;
		V->DaredevilThreshInAirRoll = 360.f;
		V->DaredevilThreshInAirTime = 100.f;
		V->DaredevilThreshInAirDistance = 100.f;
		V->KWake();
		return V;
	}
	template <class T>
	T* Drive(ASKVWheeledCraft* V)
	{
		T* C = static_cast<T*>(Level->SpawnActor(T::StaticClass(), NAME_None, V->Location, FRotator(0, 0, 0), nullptr, 1));
		EXPECT_NE(C, nullptr);
		V->Controller = C;
		V->Driver = V;
		if (C)
			C->Pawn = V;
		return C;
	}
	// The wheels' loads as a step leaves them, and no slip: the drive
	// model's inputs under control.
	static void Wheels(ASKVWheeledCraft* V, FLOAT Spin, FLOAT Load = 0.f)
	{
		for (INT i = 0; i < V->Wheels.Num(); i++)
		{
			V->Wheels(i)->SpinRate = Spin;
			V->Wheels(i)->NormalForce = Load;
			V->Wheels(i)->SkidSpeed = 0.f;
			V->Wheels(i)->SkidAngle = 0.f;
			V->Wheels(i)->bTouchingGround = 1;
		}
	}

	// The actor tick of the level for the car, its controller counted as
	// ticked first.
	void TickCar(ASKVWheeledCraft* V, FLOAT Delta = 0.02f)
	{
		if (V->Controller)
			V->Controller->bTicked = Level->TickParity;
		EXPECT_TRUE(V->Tick(Delta, LEVELTICK_All));
	}

	std::vector<ASKVWheeledCraft*> Made;
};

/*-----------------------------------------------------------------------------
    Driver input and gearbox.
-----------------------------------------------------------------------------*/

TEST_F(WheeledCraft, ProcessCarInputTurnsThrottleAndRiseIntoBrakeGasAndGear)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const struct
	{
		const char* What;
		UBOOL bHuman, bDriver, bInverted;
		FLOAT Throttle, Rise, Speed;
		UBOOL bWasForward;
		INT Gear;
		FLOAT BrakeBefore;
		FLOAT Brake, Gas;
		INT GearAfter;
		UBOOL bWasForwardAfter, bHandbrake;
	} Cases[] = {
	    {"throttle while rolling back: brake, reverse kept", 1, 1, 0, 1.f, 0, -100.f, 0, 0, 0, 1.f, 0.f, 0, 0, 0},
	    {"half throttle while rolling back", 1, 1, 0, 0.5f, 0, -100.f, 0, 2, 0, 0.5f, 0.f, 0, 0, 0},
	    {"throttle from rest", 1, 1, 0, 0.7f, 0, 0.f, 0, 0, 1, 0.f, 0.7f, 1, 1, 0},
	    {"back after forward, slow, human: one tick of brake", 1, 1, 0, -1.f, 0, 10.f, 1, 1, 0, 1.f, 0.f, 1, 0, 0},
	    {"back after forward, slow, AI: brake left as it was", 0, 1, 0, -1.f, 0, 10.f, 1, 1, 0, 0.f, 1.f, 1, 0, 0},
	    {"back while still fast: brake", 0, 1, 0, -0.5f, 0, 100.f, 0, 2, 0, 0.5f, 0.f, 2, 0, 0},
	    {"back from slow with no forward drive: reverse", 1, 1, 0, -1.f, 0, 10.f, 0, 1, 1, 0.f, 1.f, 0, 0, 0},
	    {"no throttle, stopped: hold at 1", 1, 1, 0, 0.f, 0, 20.f, 1, 1, 0, 1.f, 0.f, 1, 0, 0},
	    {"no throttle, rolling: no brake", 1, 1, 0, 0.005f, 0, 100.f, 1, 1, 1, 0.f, 0.005f, 1, 0, 0},
	    {"no throttle, rolling back: reverse", 1, 1, 0, 0.f, 0, -100.f, 0, 1, 1, 0.f, 0.f, 0, 0, 0},
	    {"handbrake with 0.6 forward", 1, 1, 0, 0.6f, 0.5f, 0.f, 0, 1, 0, 0.6f, 0.f, 1, 1, 1},
	    {"no driver: full brake, forward gear", 1, 0, 0, 1.f, 0, 0.f, 0, 0, 0, 1.f, 0.f, 1, 0, 0},
	    {"inverted counts as moving forward", 1, 1, 1, -1.f, 0, -500.f, 0, 1, 0, 1.f, 0.f, 1, 0, 0},
	    {"a NaN throttle is no input", 1, 1, 0, NaN, NaN, 0.f, 0, 1, 0, 1.f, 0.f, 1, 0, 0},
	    {"a throttle past 1 is 1", 1, 1, 0, 7.f, 0, 0.f, 0, 1, 0, 0.f, 1.f, 1, 1, 0},
	};
	for (const auto& C : Cases)
	{
		V->Controller = nullptr;
		V->Driver = nullptr;
		if (C.bDriver)
		{
			if (C.bHuman)
				Drive<APlayerController>(V);
			else
				Drive<AAIController>(V);
		}
		V->ThrottleInput = C.Throttle;
		V->VerticalInput = C.Rise;
		V->ForwardVel = C.Speed;
		V->bIsInverted = C.bInverted;
		V->bWasForward = C.bWasForward;
		V->Gear = C.Gear;
		V->OutputBrake = C.BrakeBefore;
		V->bOutputHandbrake = 0;
		V->EngineRPM = 3000.f; // between the shift points
		V->ProcessCarInput();
		EXPECT_FLOAT_EQ(V->OutputBrake, C.Brake) << C.What;
		EXPECT_FLOAT_EQ(V->OutputGas, C.Gas) << C.What;
		EXPECT_EQ(V->Gear, C.GearAfter) << C.What;
		EXPECT_EQ(UBOOL(V->bWasForward), C.bWasForwardAfter) << C.What;
		EXPECT_EQ(UBOOL(V->bOutputHandbrake), C.bHandbrake) << C.What;
	}
}

TEST_F(WheeledCraft, AHumanBrakesOneTickBeforeReversingAndAnAIReversesAtOnce)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	for (UBOOL bHuman : {1, 0})
	{
		V->Controller = nullptr;
		if (bHuman)
			Drive<APlayerController>(V);
		else
			Drive<AAIController>(V);
		V->Gear = 1;
		V->bWasForward = 1;
		V->OutputBrake = 0.f;
		V->EngineRPM = 3000.f;
		V->ThrottleInput = -1.f;
		std::vector<FLOAT> Brakes;
		std::vector<INT> Gears;
		for (INT Tick = 0; Tick < 3; Tick++)
		{
			V->ForwardVel = 5.f;
			V->ProcessCarInput();
			Brakes.push_back(V->OutputBrake);
			Gears.push_back(V->Gear);
		}
		if (bHuman)
		{
			EXPECT_EQ(Brakes, (std::vector<FLOAT>{1.f, 0.f, 0.f}));
			EXPECT_EQ(Gears, (std::vector<INT>{1, 0, 0}));
		}
		else
		{
			EXPECT_EQ(Brakes, (std::vector<FLOAT>{0.f, 0.f, 0.f}));
			EXPECT_EQ(Gears, (std::vector<INT>{1, 0, 0}));
		}
		// The input wakes the body.
		EXPECT_TRUE(V->KIsAwake());
	}
}

TEST_F(WheeledCraft, ChangeGearShiftsOnceAtMostAndNeverPastTheTopOrBetweenThePoints)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	const struct
	{
		const char* What;
		INT Gear, Forward;
		FLOAT Rpm;
		UBOOL bReverse;
		INT After;
	} Cases[] = {
	    {"up", 2, 4, 5000.f, 0, 3},
	    {"down", 3, 4, 1000.f, 0, 2},
	    {"between the points", 2, 4, 3000.f, 0, 2},
	    {"top gear above the up point", 4, 4, 9000.f, 0, 4},
	    {"first below the down point", 1, 4, 0.01f, 0, 1},
	    {"reverse asked", 3, 4, 3000.f, 1, 0},
	    {"reverse kept", 0, 4, 9000.f, 1, 0},
	    {"out of reverse", 0, 4, 9000.f, 0, 1},
	    {"nine forward gears are four", 4, 9, 9000.f, 0, 4},
	    {"no forward gears is one", 1, 0, 9000.f, 0, 1},
	    {"a gear past the top comes down to it", 4, 2, 3000.f, 0, 2},
	    {"a client's gear 200 is the top", 200, 4, 3000.f, 0, 4},
	    {"a negative gear is reverse", -3, 4, 3000.f, 0, 1},
	};
	for (const auto& C : Cases)
	{
		V->Gear = C.Gear;
		V->NumForwardGears = C.Forward;
		V->EngineRPM = C.Rpm;
		V->ChangeGear(C.bReverse);
		EXPECT_EQ(V->Gear, C.After) << C.What;
	}
}

/*-----------------------------------------------------------------------------
    The drive model.
-----------------------------------------------------------------------------*/

TEST_F(WheeledCraft, UpdateVehicleEdgeCases)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	const FLOAT Dt = 0.01f;
	// Wheel spin after one update from Spin with the given gas, brake, gear
	// and engine speed, no tyre load (no tyre torque).
	auto SpinAfter = [&](FLOAT Spin, FLOAT Gas, FLOAT Brake, INT Gear, FLOAT Rpm)
	{
		Wheels(V, Spin);
		V->TotalSpinVel = 4.f * Spin;
		V->OutputGas = Gas;
		V->OutputBrake = Brake;
		V->Gear = Gear;
		V->EngineRPM = Rpm;
		V->UpdateVehicle(Dt);
		return V->Wheels(0)->SpinRate;
	};
	// The inertia a wheel sees in gear 1: the engine's through the ratio.
	const FLOAT I1 = 1.f + 0.01f / 0.05f;
	// At full gas the curve's torque, shared evenly, over the ratio.
	const FLOAT Torque3000 = 57.5f;
	EXPECT_NEAR(SpinAfter(10.f, 1.f, 0.f, 1, 3000.f), 10.f + 0.25f * Torque3000 / 0.05f / I1 * Dt, 1e-3f);
	// A curve whose last key is below EngineRPM: no torque at full gas.
	EXPECT_FLOAT_EQ(SpinAfter(10.f, 1.f, 0.f, 1, 7000.f), 10.f);
	// ... and only engine braking below full gas.
	EXPECT_LT(SpinAfter(10.f, 0.5f, 0.f, 1, 7000.f), 10.f);
	// A wheel spinning backwards in a forward gear is stopped; forwards in
	// reverse too.
	EXPECT_EQ(SpinAfter(-5.f, 0.f, 0.f, 1, 3000.f), 0.f);
	EXPECT_EQ(SpinAfter(5.f, 0.f, 0.f, 0, 3000.f), 0.f);
	// The brake stops a wheel within the step, no further.
	EXPECT_NEAR(SpinAfter(0.1f, 0.f, 1.f, 1, 0.01f), 0.f, 1e-6f);
	EXPECT_NEAR(SpinAfter(50.f, 0.f, 1.f, 1, 0.01f), 50.f - 20.f / I1 * Dt, 1e-3f);
	// While braking the wheel drives nothing and grips by the brake.
	EXPECT_EQ(V->Wheels(0)->TractionForce, 0.f);
	EXPECT_FLOAT_EQ(V->Wheels(0)->ForwardFriction, 5.f);
	// The engine speed: the average spin over the ratio in revolutions per
	// minute, never below 0.01.
	SpinAfter(0.f, 0.f, 0.f, 1, 3000.f);
	EXPECT_FLOAT_EQ(V->EngineRPM, 0.01f);
	SpinAfter(10.f, 0.f, 0.f, 1, 0.01f);
	EXPECT_NEAR(V->EngineRPM, V->Wheels(0)->SpinRate / 0.05f * 0.15915494f * 60.f, 0.01f);
	EXPECT_NEAR(V->TotalSpinVel, 4.f * V->Wheels(0)->SpinRate, 1e-4f);
}

TEST_F(WheeledCraft, UpdateVehicleContentDivisorsAndClientGear)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	const FLOAT Dt = 0.01f;
	const struct
	{
		const char* What;
		FLOAT Powered, Ratio, WheelInertia, EngineInertia, Dt;
		INT Gear;
		UBOOL bSpinMoves;
		FLOAT Rpm; // < 0: not checked
	} Cases[] = {
	    {"no powered wheels: no drive", 0.f, 0.05f, 1.f, 0.01f, Dt, 1, 0, 0.01f},
	    {"negative powered wheels: no drive", -2.f, 0.05f, 1.f, 0.01f, Dt, 1, 0, 0.01f},
	    {"one powered wheel: the even share", 1.f, 0.05f, 1.f, 0.01f, Dt, 1, 1, -1.f},
	    {"a zero ratio: no drive, no engine speed", 4.f, 0.f, 1.f, 0.01f, Dt, 1, 0, 0.01f},
	    {"no inertia: the spin stays", 4.f, 0.05f, 0.f, 0.f, Dt, 1, 0, -1.f},
	    {"a zero step: nothing", 4.f, 0.05f, 1.f, 0.01f, 0.f, 1, 0, 1234.f},
	    {"a negative step: nothing", 4.f, 0.05f, 1.f, 0.01f, -0.01f, 1, 0, 1234.f},
	    {"a NaN step: nothing", 4.f, 0.05f, 1.f, 0.01f, std::numeric_limits<FLOAT>::quiet_NaN(), 1, 0, 1234.f},
	    {"a client's gear 200 takes the top ratio", 4.f, 0.05f, 1.f, 0.01f, Dt, 200, 1, -1.f},
	};
	for (const auto& C : Cases)
	{
		V->NumPoweredWheels = C.Powered;
		V->GearRatios[1] = C.Ratio;
		V->EngineInertia = C.EngineInertia;
		Wheels(V, 10.f);
		for (INT i = 0; i < 4; i++)
			V->Wheels(i)->WheelInertia = C.WheelInertia;
		V->TotalSpinVel = 40.f;
		V->OutputGas = 1.f;
		V->OutputBrake = 0.f;
		V->Gear = C.Gear;
		V->EngineRPM = 1234.f;
		V->ActualSteering = 3.f;
		V->UpdateVehicle(C.Dt);
		for (INT i = 0; i < 4; i++)
		{
			const FLOAT S = V->Wheels(i)->SpinRate;
			EXPECT_TRUE(std::isfinite(S)) << C.What;
			EXPECT_EQ(S != 10.f, C.bSpinMoves) << C.What << " wheel " << i << " spin " << S;
		}
		EXPECT_TRUE(std::isfinite(V->EngineRPM)) << C.What;
		EXPECT_GE(V->EngineRPM, 0.01f) << C.What;
		if (C.Rpm >= 0.f)
		{
			EXPECT_FLOAT_EQ(V->EngineRPM, C.Rpm) << C.What;
		}
		if (!(C.Dt > 0.f))
		{
			EXPECT_EQ(V->ActualSteering, 3.f) << C.What;
		}
	}
	// The top ratio, whatever gear byte a client was sent.
	V->NumPoweredWheels = 4.f;
	V->GearRatios[1] = 0.05f;
	Wheels(V, 10.f);
	V->Gear = 200;
	V->EngineRPM = 1234.f;
	V->TotalSpinVel = 40.f;
	V->UpdateVehicle(Dt);
	const FLOAT Top = V->Wheels(0)->SpinRate;
	Wheels(V, 10.f);
	V->Gear = 4;
	V->EngineRPM = 1234.f;
	V->TotalSpinVel = 40.f;
	V->UpdateVehicle(Dt);
	EXPECT_FLOAT_EQ(V->Wheels(0)->SpinRate, Top);
}

TEST_F(WheeledCraft, SteeringFollowsTheCurveAtItsSpeedAndStraightensWhileCharging)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	const struct
	{
		const char* What;
		FLOAT Steering, Start;
		UBOOL bCharging;
		FLOAT After;
	} Cases[] = {
	    {"full right from straight: one step toward -30", 1.f, 0.f, 0, -1.f},
	    {"near the target: reaches it", 1.f, -29.5f, 0, -30.f},
	    {"left", -0.5f, 0.f, 0, 1.f},
	    {"charging: back toward straight whatever the input", 1.f, 20.f, 1, 19.f},
	    {"charging from the other side", -1.f, -0.4f, 1, 0.f},
	    {"a NaN input is straight ahead", std::numeric_limits<FLOAT>::quiet_NaN(), 5.f, 0, 4.f},
	};
	for (const auto& C : Cases)
	{
		Wheels(V, 0.f);
		V->Velocity = FVector(0, 0, 0);
		V->SteerInput = C.Steering;
		V->ActualSteering = C.Start;
		V->bChargingJump = C.bCharging;
		V->UpdateVehicle(0.01f); // SteerSpeed 100: one degree a step
		EXPECT_NEAR(V->ActualSteering, C.After, 1e-4f) << C.What;
		// Steered wheels follow, the other way for type 2, fixed ones stay.
		EXPECT_FLOAT_EQ(V->Wheels(1)->SteerAngle, V->ActualSteering) << C.What;
		EXPECT_EQ(V->Wheels(0)->SteerAngle, 0.f) << C.What;
	}
	V->Wheels(1)->SteerType = 2;
	V->bChargingJump = 0;
	V->SteerInput = 1.f;
	V->UpdateVehicle(0.01f);
	EXPECT_FLOAT_EQ(V->Wheels(1)->SteerAngle, -V->ActualSteering);
	V->Wheels(1)->SteerType = 1;
}

TEST_F(WheeledCraft, TheHandbrakeWheelsTakeTheirFrictionAndSlipFactors)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	for (UBOOL bHandbrake : {0, 1})
	{
		Wheels(V, 0.f, 50.f);
		V->bOutputHandbrake = bHandbrake;
		V->UpdateVehicle(0.01f);
		for (INT i = 0; i < 4; i++)
		{
			const USVehicleWheel* W = V->Wheels(i);
			const UBOOL bFactor = bHandbrake && W->bHandbrakeWheel;
			EXPECT_FLOAT_EQ(W->SideFriction, 4.f * 50.f * (bFactor ? 0.5f : 1.f)) << i;
			EXPECT_FLOAT_EQ(W->SideSlip, 0.001f * (bFactor ? 4.f : 1.f)) << i;
		}
	}
}

TEST_F(WheeledCraft, TheDebugLineNamesBrakeEngineSpeedAndTorque)
{
	EXPECT_EQ(ZrTest::Narrow(*appWheeledCraftDebugText(0.5f, 1200.f, -3.25f)),
	          "OutputBrake: 0.500000\tEngineRPM: 1200.000000    EngineTorque: -3.250000");
	// Each update writes the line of its brake, engine speed and torque (at
	// full gas the torque curve's value).
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	Wheels(V, 0.f);
	V->OutputGas = 1.f;
	V->OutputBrake = 0.f;
	V->EngineRPM = 2000.f;
	V->UpdateVehicle(0.01f);
	EXPECT_EQ(ZrTest::Narrow(*V->DebugInfo), "OutputBrake: 0.000000\tEngineRPM: 2000.000000    EngineTorque: 55.000000");
}

TEST_F(WheeledCraft, DrivesForwardUpTheGearsAndStopsUnderTheBrake)
{
	// From the west wall of the room, facing east.
	ASKVWheeledCraft* V = Car(FVector(-420.f, 0, Floor + 16.f + 0.8f * CraftWheelRadius));
	ASSERT_NE(V, nullptr);
	Drive<APlayerController>(V);
	V->Role = ROLE_Authority;
	Run(50);
	V->ThrottleInput = 1.f;
	FLOAT Fastest = 0.f;
	INT TopGear = 0;
	for (INT t = 0; t < 40; t++)
	{
		TickCar(V);
		Run(1);
		Fastest = V->ForwardVel > Fastest ? V->ForwardVel : Fastest;
		TopGear = V->Gear > TopGear ? V->Gear : TopGear;
	}
	EXPECT_GT(Fastest, 250.f);
	EXPECT_GE(TopGear, 2);
	EXPECT_GT(V->EngineRPM, 1000.f);
	EXPECT_LT(V->Location.X, 0.f);
	// The engine sound follows the engine speed.
	TickCar(V);
	EXPECT_EQ(INT(V->SoundPitch), INT(V->EngineRPM / 6000.f * 255.f));
	// Throttle back brakes to a stop, then no throttle holds the car.
	V->ThrottleInput = -1.f;
	INT Ticks = 0;
	for (; Ticks < 100 && V->ForwardVel >= CraftStop; Ticks++)
	{
		TickCar(V);
		if (V->ForwardVel >= CraftStop)
		{
			EXPECT_EQ(V->OutputBrake, 1.f);
			EXPECT_EQ(V->OutputGas, 0.f);
		}
		Run(1);
	}
	EXPECT_LT(Ticks, 100);
	V->ThrottleInput = 0.f;
	for (INT t = 0; t < 20; t++)
	{
		TickCar(V);
		Run(1);
	}
	EXPECT_EQ(V->OutputBrake, 1.f);
	EXPECT_LT(std::fabs(V->ForwardVel), CraftStop);
}

TEST_F(WheeledCraft, TheEngineSoundPitchMapsTheEngineSpeed)
{
	ASKVWheeledCraft* V = Car();
	ASSERT_NE(V, nullptr);
	V->Role = ROLE_SimulatedProxy;
	const struct
	{
		FLOAT Rpm, Offset, Range;
		INT Pitch;
	} Cases[] = {{3000.f, 0.f, 6000.f, 127}, {9000.f, 0.f, 6000.f, 255}, {100.f, -1000.f, 6000.f, 0},
	             {1000.f, 500.f, 3000.f, 127}, {3000.f, 0.f, 0.f, 0}};
	for (const auto& C : Cases)
	{
		V->EngineRPM = C.Rpm;
		V->EngineSoundRPMOffset = C.Offset;
		V->EngineSoundRPMRange = C.Range;
		TickCar(V);
		EXPECT_EQ(INT(V->SoundPitch), C.Pitch) << C.Rpm << " " << C.Range;
	}
}

/*-----------------------------------------------------------------------------
    Network state.
-----------------------------------------------------------------------------*/

class WheeledCraftState : public TCraftStatePair<WheeledCraft, ASKVWheeledCraft, &ASKVWheeledCraft::CarState>
{
protected:
	void SetUp() override
	{
		WheeledCraft::SetUp();
		ASKVWheeledCraft* First = Car(); // the server's, made first
		Pair(First, Car(FVector(300.f, 0, Floor + 16.f + 0.8f * CraftWheelRadius)));
	}
};

TEST_F(WheeledCraftState, OutputsPackToTheInputByteAndComeBack)
{
	const struct
	{
		FLOAT Value;
		BYTE Packed;
		FLOAT Unpacked;
	} Cases[] = {{1.f, 255, 1.f}, {-1.f, 0, -1.f}, {0.f, 128, 0.f}, {0.5f, 192, 64.f / 127.f}, {-0.5f, 64, -0.5f}};
	for (const auto& C : Cases)
	{
		Server->OutputRise = C.Value;
		Server->OutputBrake = C.Value;
		Server->OutputGas = C.Value;
		Server->SteerInput = C.Value;
		Server->KWake();
		Server->PackState();
		EXPECT_EQ(Server->CarState.ServerRise, C.Packed) << C.Value;
		EXPECT_EQ(Server->CarState.ServerBrake, C.Packed) << C.Value;
		EXPECT_EQ(Server->CarState.ServerGas, C.Packed) << C.Value;
		EXPECT_EQ(Server->CarState.ServerSteering, C.Packed) << C.Value;
		Send();
		EXPECT_FLOAT_EQ(Client->OutputRise, C.Unpacked) << C.Value;
		EXPECT_FLOAT_EQ(Client->OutputBrake, C.Unpacked) << C.Value;
		EXPECT_FLOAT_EQ(Client->OutputGas, C.Unpacked) << C.Value;
		EXPECT_FLOAT_EQ(Client->SteerInput, C.Unpacked) << C.Value;
		EXPECT_EQ(UBOOL(Client->bOutputHandbrake), C.Unpacked > 0.01f) << C.Value;
	}
}

TEST_F(WheeledCraftState, TheBodyTravelsWithScaledVelocitiesAndTheGearAndAim)
{
	Server->Gear = 3;
	// No controller: the aim is the car's own rotation.
	Server->Rotation = FRotator(1200, -4000, 0);
	Server->KAddImpulse(FVector(30.f, 0, 0), FVector(0, 0, 0));
	Server->KAddAngularImpulse(FVector(0, 0, 2.f));
	Run(2);
	Server->bRepDirty = 0;
	Server->PackState();
	FKRigidBodyState Body;
	Server->KGetRigidBodyState(&Body);
	EXPECT_TRUE(Server->bRepDirty);
	EXPECT_EQ(Server->CarState.ChassisPosition, Body.Position);
	EXPECT_TRUE(Server->CarState.ChassisQuaternion.X == Body.Quaternion.X &&
	            Server->CarState.ChassisQuaternion.W == Body.Quaternion.W);
	EXPECT_EQ(Server->CarState.ChassisLinVel, Body.LinVel * 10.f);
	EXPECT_EQ(Server->CarState.ChassisAngVel, Body.AngVel * 1000.f);
	EXPECT_GT(Body.LinVel.Size(), 1.f);
	EXPECT_EQ(Server->CarState.ServerGear, 3);
	EXPECT_EQ(Server->CarState.ServerAimPitch, Server->Rotation.Pitch);
	EXPECT_EQ(Server->CarState.ServerAimYaw, Server->Rotation.Yaw);

	Client->bNewCarState = 0;
	Send();
	EXPECT_TRUE(Client->bNewCarState);
	EXPECT_EQ(Client->ChassisState.Position, Body.Position);
	EXPECT_TRUE(Client->ChassisState.Quaternion.Y == Body.Quaternion.Y &&
	            Client->ChassisState.Quaternion.Z == Body.Quaternion.Z);
	EXPECT_NEAR((Client->ChassisState.LinVel - Body.LinVel).Size(), 0.f, 1e-3f);
	EXPECT_NEAR((Client->ChassisState.AngVel - Body.AngVel).Size(), 0.f, 1e-4f);
	EXPECT_EQ(Client->Gear, 3);
	EXPECT_EQ(Client->AimPitch, Server->AimPitch);
	EXPECT_EQ(Client->AimYaw, Server->AimYaw);
	// The rigid-body layer takes the rebuilt state.
	EXPECT_TRUE(KUpdateRigidBodyState(Client, Client->ChassisState));
}

TEST_F(WheeledCraftState, EdgeCasesOfTheReceivedState)
{
	// A rise of 0.004 is the handbrake on the server, not on the client.
	Drive<APlayerController>(Server);
	Server->VerticalInput = 0.004f;
	Server->ThrottleInput = 0.f;
	Server->ForwardVel = 0.f;
	Server->ProcessCarInput();
	EXPECT_TRUE(Server->bOutputHandbrake);
	Server->PackState();
	EXPECT_EQ(Server->CarState.ServerRise, 129);
	Send();
	EXPECT_FLOAT_EQ(Client->OutputRise, 1.f / 127.f);
	EXPECT_FALSE(Client->bOutputHandbrake);

	// An identical state changes nothing: not the flag, the outputs, the
	// gear, the steering or the aim.
	Client->bNewCarState = 0;
	Client->OutputBrake = 0.25f;
	Client->OutputGas = 0.75f;
	Client->OutputRise = -0.5f;
	Client->Gear = 2;
	Client->SteerInput = 0.3f;
	Client->AimPitch = 77;
	Send();
	EXPECT_FALSE(Client->bNewCarState);
	EXPECT_EQ(Client->OutputBrake, 0.25f);
	EXPECT_EQ(Client->OutputGas, 0.75f);
	EXPECT_EQ(Client->OutputRise, -0.5f);
	EXPECT_EQ(Client->Gear, 2);
	EXPECT_EQ(Client->SteerInput, 0.3f);
	EXPECT_EQ(Client->AimPitch, 77);

	// Reverse travels as 0 and comes back as 0.
	Server->Gear = 0;
	Server->PackState();
	EXPECT_EQ(Server->CarState.ServerGear, 0);
	Send();
	EXPECT_EQ(Client->Gear, 0);
	EXPECT_TRUE(Client->bNewCarState);

	// A client takes any gear byte; every use keeps it to 0..4.
	Client->CarState.ServerGear = 250;
	Client->PostNetReceive();
	EXPECT_EQ(Client->Gear, 250);
	EXPECT_EQ(Client->ClampedGear(), 4);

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
		Client->CarState.ChassisPosition = B.Position;
		Client->CarState.ChassisQuaternion = B.Quat;
		Client->PostNetReceive();
		EXPECT_FALSE(KUpdateRigidBodyState(Client, Client->ChassisState)) << B.What;
	}
}

TEST_F(WheeledCraftState, AnAsleepBodyPacksNothingAndMarksNothing)
{
	UKarmaParams* P = Params(10.f);
	P->bStartAsleep = 1;
	ASKVWheeledCraft* V = Body<ASKVWheeledCraft>(FVector(-300.f, 0, 0), 48.f, 16.f, P, CraftTestClass());
	ASSERT_NE(V, nullptr);
	ASSERT_FALSE(V->KIsAwake());
	V->OutputGas = 1.f;
	V->Gear = 3;
	V->bRepDirty = 0;
	const FCarState Before = V->CarState;
	V->PackState();
	EXPECT_FALSE(V->bRepDirty);
	EXPECT_TRUE(V->CarState.Matches(Before));
}

/*-----------------------------------------------------------------------------
    Stunts and the charging jump.
-----------------------------------------------------------------------------*/

class WheeledCraftStunts : public WheeledCraft
{
protected:
	void SetUp() override
	{
		WheeledCraft::SetUp();
		V = Car();
		ASSERT_NE(V, nullptr);
		V->bTrackDaredevil = 1;
		Drive<APlayerController>(V);
	}
	// A landing after an air phase with the given measures.
	void Land(FLOAT Spin, UBOOL bOnWheels, UBOOL bContacting)
	{
		V->bOnGroundLastTick = 0;
		V->AirStartTime = Info->TimeSeconds;
		V->AirStartLocation = V->Location;
		V->OldRotation = V->Rotation;
		V->InAirSpin = Spin;
		V->InAirPitch = 0.f;
		V->InAirRoll = 0.f;
		V->bAnyWheelTouching = bOnWheels;
		Cast<UKarmaParams>(V->KParams)->bContactingLevel = bContacting;
		V->TrackStunts();
	}
	ASKVWheeledCraft* V = nullptr;
};

TEST_F(WheeledCraftStunts, ALandingScoresEachMeasurePastItsThreshold)
{
	const struct
	{
		const char* What;
		FLOAT Spin, Threshold;
		INT Points;
	} Cases[] = {
	    {"exactly the threshold", 360.f, 360.f, 10},  {"one and a half times", 540.f, 360.f, 20},
	    {"just under", 359.9f, 360.f, 0},             {"a negative spin counts its size", -720.f, 360.f, 30},
	    {"a zero threshold scores nothing", 1e4f, 0.f, 0}, {"a negative threshold scores nothing", 1e4f, -5.f, 0},
	    {"a NaN threshold scores nothing", 1e4f, std::numeric_limits<FLOAT>::quiet_NaN(), 0},
	};
	for (const auto& C : Cases)
	{
		GCraftEvents.clear();
		V->DaredevilThreshInAirSpin = C.Threshold;
		Land(C.Spin, 1, 0);
		EXPECT_EQ(V->DaredevilPoints, C.Points) << C.What;
		EXPECT_EQ(CraftEventCount("OnDaredevil"), C.Points > 0 ? 1 : 0) << C.What;
		// The landing starts a new air phase.
		EXPECT_EQ(V->InAirSpin, 0.f) << C.What;
		EXPECT_TRUE(V->bOnGroundLastTick) << C.What;
	}
	// The next pass on the ground scores nothing.
	V->TrackStunts();
	EXPECT_EQ(V->DaredevilPoints, 0);
}

TEST_F(WheeledCraftStunts, ARoofLandingEndsTheAirPhaseWithoutTheEvent)
{
	Land(720.f, 0, 1);
	EXPECT_GT(V->DaredevilPoints, 0);
	EXPECT_EQ(CraftEventCount("OnDaredevil"), 0);
	EXPECT_TRUE(V->bOnGroundLastTick);
	EXPECT_EQ(V->InAirSpin, 0.f);
}

TEST_F(WheeledCraftStunts, OnlyALocalPlayersCarTracks)
{
	// An AI's car never scores: the ground flag is held.
	V->Controller = nullptr;
	Drive<AAIController>(V);
	Land(720.f, 1, 0);
	EXPECT_EQ(V->DaredevilPoints, 0);
	EXPECT_EQ(CraftEventCount("OnDaredevil"), 0);
	EXPECT_EQ(V->InAirSpin, 720.f);
	EXPECT_TRUE(V->bOnGroundLastTick);
	// A dedicated server tracks nothing, nor does a car with tracking off.
	V->Controller = nullptr;
	Drive<APlayerController>(V);
	for (INT Case = 0; Case < 2; Case++)
	{
		Info->NetMode = Case == 0 ? NM_DedicatedServer : NM_Standalone;
		V->bTrackDaredevil = Case != 0 ? 0 : 1;
		Land(720.f, 1, 0);
		EXPECT_FALSE(V->bOnGroundLastTick) << Case;
		EXPECT_EQ(V->InAirSpin, 720.f) << Case;
	}
	Info->NetMode = NM_Standalone;
}

TEST_F(WheeledCraftStunts, TurnsInTheAirAddUpInDegrees)
{
	const struct
	{
		const char* What;
		FRotator Turn;
		FLOAT Spin, Pitch, Roll;
	} Cases[] = {
	    {"a quarter turn left", FRotator(0, 16384, 0), 90.f, 0.f, 0.f},
	    {"an eighth back", FRotator(0, -8192, 0), -45.f, 0.f, 0.f},
	    {"nose up", FRotator(4096, 0, 0), 0.f, 22.5f, 0.f},
	    {"rolled", FRotator(0, 0, 4096), 0.f, 0.f, -22.5f},
	};
	for (const auto& C : Cases)
	{
		V->bAnyWheelTouching = 0;
		Cast<UKarmaParams>(V->KParams)->bContactingLevel = 0;
		V->bOnGroundLastTick = 0;
		V->InAirSpin = V->InAirPitch = V->InAirRoll = 0.f;
		V->Rotation = FRotator(0, 0, 0);
		V->OldRotation = FRotator(0, 0, 0);
		V->TrackStunts();
		V->Rotation = C.Turn;
		V->TrackStunts();
		EXPECT_NEAR(V->InAirSpin, C.Spin, 0.05f) << C.What;
		EXPECT_NEAR(V->InAirPitch, C.Pitch, 0.05f) << C.What;
		EXPECT_NEAR(std::fabs(V->InAirRoll), std::fabs(C.Roll), 0.05f) << C.What;
		EXPECT_EQ(V->OldRotation, C.Turn) << C.What;
	}
	V->Rotation = FRotator(0, 0, 0);
}

TEST_F(WheeledCraftStunts, TheJumpChargesOnTheGroundAndReleasesThere)
{
	V->bAnyWheelTouching = 1;
	V->OutputRise = -1.f;
	V->SteerInput = 1.f;
	// Full charge after JumpChargeTime (1 s), and no more.
	for (INT t = 0; t < 10; t++)
		V->ChargeJump(0.1f);
	EXPECT_TRUE(V->bChargingJump);
	EXPECT_NEAR(V->JumpForce, 100.f, 1e-3f);
	// Positive steering charges a negative spin.
	EXPECT_NEAR(V->JumpSpin, -50.f, 1e-3f);
	for (INT t = 0; t < 5; t++)
		V->ChargeJump(0.1f);
	EXPECT_EQ(V->JumpForce, 100.f);
	EXPECT_EQ(V->JumpSpin, -50.f);
	// Straight steering charges no spin.
	V->SteerInput = 0.f;
	V->ChargeJump(0.1f);
	EXPECT_EQ(V->JumpSpin, 0.f);
	EXPECT_EQ(CraftEventCount("Jumping"), 0);

	// The release on the ground: "Jumping", and the server's impulse lifts
	// the car.
	FKRigidBodyState Before;
	V->KGetRigidBodyState(&Before);
	V->OutputRise = 0.f;
	V->ChargeJump(0.1f);
	EXPECT_EQ(CraftEventCount("Jumping"), 1);
	EXPECT_FALSE(V->bChargingJump);
	EXPECT_EQ(V->JumpForce, 0.f);
	KTickLevelKarma(Level, 0.02f);
	FKRigidBodyState After;
	V->KGetRigidBodyState(&After);
	EXPECT_GT(After.LinVel.Z - Before.LinVel.Z, 50.f);
}

TEST_F(WheeledCraftStunts, EdgeCasesOfTheCharge)
{
	// A release in the air does not jump and clears the charge.
	V->bAnyWheelTouching = 1;
	V->OutputRise = -1.f;
	V->ChargeJump(0.5f);
	EXPECT_GT(V->JumpForce, 0.f);
	V->bAnyWheelTouching = 0;
	V->OutputRise = 0.f;
	V->ChargeJump(0.1f);
	EXPECT_EQ(CraftEventCount("Jumping"), 0);
	EXPECT_EQ(V->JumpForce, 0.f);
	EXPECT_FALSE(V->bChargingJump);
	// Holding in the air charges nothing.
	V->OutputRise = -1.f;
	V->ChargeJump(0.5f);
	EXPECT_EQ(V->JumpForce, 0.f);

	// A charge time of 0 or less charges fully at once.
	V->bAnyWheelTouching = 1;
	for (FLOAT ChargeTime : {0.f, -1.f, std::numeric_limits<FLOAT>::quiet_NaN(), 1e-40f})
	{
		V->JumpForce = 0.f;
		V->JumpChargeTime = ChargeTime;
		V->ChargeJump(0.01f);
		EXPECT_EQ(V->JumpForce, 100.f) << ChargeTime;
	}
	// A tiny charge time with no force to charge gives no NaN.
	V->MaxJumpForce = 0.f;
	V->ChargeJump(0.01f);
	EXPECT_EQ(V->JumpForce, 0.f);
	V->MaxJumpForce = 100.f;
	V->JumpChargeTime = 1.f;
	// A positive rise is the handbrake for a human, not a charge.
	V->bChargingJump = 0;
	V->JumpForce = 0.f;
	V->OutputRise = 1.f;
	V->ChargeJump(0.5f);
	EXPECT_FALSE(V->bChargingJump);
	EXPECT_EQ(V->JumpForce, 0.f);
	// Without the jump allowed nothing happens.
	V->bAllowChargingJump = 0;
	V->OutputRise = -1.f;
	V->ChargeJump(0.5f);
	EXPECT_EQ(V->JumpForce, 0.f);
	V->bAllowChargingJump = 1;

	// A client raises the event itself but applies no impulse.
	V->Role = ROLE_SimulatedProxy;
	V->OutputRise = -1.f;
	V->ChargeJump(0.5f);
	FKRigidBodyState Before;
	V->KGetRigidBodyState(&Before);
	V->OutputRise = 0.f;
	V->ChargeJump(0.1f);
	EXPECT_EQ(CraftEventCount("Jumping"), 1);
	FKRigidBodyState After;
	V->KGetRigidBodyState(&After);
	EXPECT_NEAR(After.LinVel.Z, Before.LinVel.Z, 1e-3f);
	V->Role = ROLE_Authority;
}

TEST_F(WheeledCraftStunts, AnAIReleasesAtItsDrawnForce)
{
	V->Controller = nullptr;
	Drive<AAIController>(V);
	V->bAnyWheelTouching = 1;
	// Any rise charges for an AI; the first tick draws its release force.
	V->OutputRise = 1.f;
	V->VerticalInput = 1.f;
	V->ChargeJump(0.01f);
	EXPECT_TRUE(V->bChargingJump);
	EXPECT_GE(V->AIJumpForce, 0.f);
	EXPECT_LE(V->AIJumpForce, 100.f);
	V->AIJumpForce = 30.f;
	INT Ticks = 0;
	for (; Ticks < 200 && CraftEventCount("Jumping") == 0; Ticks++)
		V->ChargeJump(0.05f);
	EXPECT_EQ(CraftEventCount("Jumping"), 1);
	EXPECT_EQ(V->OutputRise, 0.f);
	EXPECT_EQ(V->VerticalInput, 0.f);
	EXPECT_LT(Ticks, 200);
}

TEST_F(WheeledCraftStunts, TheChargePushesTheCarDownOnItsSprings)
{
	// The wheels carry the weight at rest, and the push of 75 on top of it
	// while a jump is charged.
	auto Load = [&]()
	{
		FLOAT Sum = 0.f;
		for (INT i = 0; i < 4; i++)
			Sum += V->Wheels(i)->NormalForce;
		return Sum;
	};
	Run(60);
	const FLOAT Rest = Load();
	EXPECT_NEAR(Rest, 190.f, 10.f);
	V->bChargingJump = 1;
	for (INT t = 0; t < 30; t++)
	{
		V->KWake();
		Run(1);
	}
	EXPECT_NEAR(Load() - Rest, 75.f, 10.f);
	V->bChargingJump = 0;
	for (INT t = 0; t < 30; t++)
	{
		V->KWake();
		Run(1);
	}
	EXPECT_NEAR(Load(), Rest, 10.f);
}
TEST_F(WheeledCraft, AScriptEventThatEndsTheCraftStopsItsTick)
{
	// "Jumping" ends the craft: no impulse, no further work.
	ASKVWheeledCraft* V = Car(FVector(0, 0, Floor + 16.f + 0.8f * CraftWheelRadius), 1);
	ASSERT_NE(V, nullptr);
	V->bAnyWheelTouching = 1;
	V->OutputRise = -1.f;
	EXPECT_TRUE(V->ChargeJump(0.5f));
	V->OutputRise = 0.f;
	EXPECT_FALSE(V->ChargeJump(0.1f));
	EXPECT_TRUE(V->bDeleteMe);
	EXPECT_EQ(CraftEventCount("Jumping"), 1);
	EXPECT_GT(V->JumpForce, 0.f);

	// "OnDaredevil" ends the craft: the landing's bookkeeping stops there.
	ASKVWheeledCraft* W = Car(FVector(300.f, 0, Floor + 16.f + 0.8f * CraftWheelRadius), 1);
	ASSERT_NE(W, nullptr);
	Drive<APlayerController>(W);
	W->bTrackDaredevil = 1;
	W->bOnGroundLastTick = 0;
	W->bAnyWheelTouching = 1;
	W->AirStartTime = Info->TimeSeconds;
	W->AirStartLocation = W->Location;
	W->InAirSpin = 720.f;
	EXPECT_FALSE(W->TrackStunts());
	EXPECT_TRUE(W->bDeleteMe);
	EXPECT_EQ(CraftEventCount("OnDaredevil"), 1);
	EXPECT_FALSE(W->bOnGroundLastTick);
}
} // namespace
