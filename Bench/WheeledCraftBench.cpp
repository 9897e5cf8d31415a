// One rigid-body step of 16 driven wheeled craft (the drive model of each
// wheel every sub-step: engine torque, drive share, brake, tyre force,
// spin, engine speed and the chassis torques) against 16 simple vehicles on
// the same wheels whose traction is fixed (the same step and script event
// with an empty body: no drive model), both in the BSP kit's zoned room,
// both circling at a capped speed.
#include "KarmaBenchSupport.h"
#include "ScriptKit.h"
#include "ZrVehicleMode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const FLOAT CraftBenchStep = 0.01f;
const INT CraftBenchCount = 16;
const FLOAT CraftBenchRadius = 20.f;

FVector CraftBenchStart(INT i)
{
	return FVector(-360.f + 240.f * (i % 4), -360.f + 240.f * (i / 4), -256.f + 16.f + 0.8f * CraftBenchRadius);
}

// The package's native body of UpdateVehicle, bound to a free slot: the
// script event of the pre-step runs the drive model.
void execCraftBenchUpdate(UObject* Self, FFrame& Stack, void*)
{
	P_GET_FLOAT(DeltaTime);
	P_FINISH;
	static_cast<ASVehicle*>(Self)->UpdateVehicle(DeltaTime);
}

// The craft's class, whose UpdateVehicle runs the drive model, or the
// plain vehicle's, whose UpdateVehicle is empty: both steps raise the same
// event.
UClass* CraftBenchClass(UBOOL bCraft)
{
	static UClass* Classes[2] = {nullptr, nullptr};
	UClass*& C = Classes[bCraft ? 1 : 0];
	if (C)
		return C;
	static INT Slot = -1;
	for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
		if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
		{
			Slot = i;
			GRegisterNative(Slot, &execCraftBenchUpdate);
		}
	check(Slot >= 0);
	FScriptClassBuilder B(TEXT("CraftBenchScripts"), bCraft ? TEXT("BenchCraft") : TEXT("BenchPlainVehicle"),
	                      bCraft ? ASKVWheeledCraft::StaticClass() : ASVehicle::StaticClass());
	UFunction* F = B.AddFunction(TEXT("UpdateVehicle"), FUNC_Simulated);
	UProperty* Dt = B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	if (bCraft)
		A.Native(Slot).LocalVar(Dt).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	check(B.Finish());
	C = B.GetClass();
	C->AddToRoot();
	return C;
}

void CraftBenchCurve(FInterpCurve& C, std::initializer_list<std::pair<FLOAT, FLOAT>> Points)
{
	C.Reset();
	for (const auto& P : Points)
		C.AddPoint(P.first, P.second);
}

struct FCraftBenchScene
{
	ULevel* Level = nullptr;
	std::vector<ASVehicle*> Vehicles;
};

// 16 vehicles of Class on four wheels each; the craft get a tuning of four
// gears with all wheels powered and full gas, the plain vehicles a fixed
// traction of 10 on every wheel. Both steer their front pair 35 degrees.
FCraftBenchScene MakeCraftBenchScene(const TCHAR* Name, UBOOL bCraft)
{
	FCraftBenchScene S;
	S.Level = ZrBench::NewKarmaRoomLevel(Name);
	RegisterVehicleModeClasses();
	UClass* Class = CraftBenchClass(bCraft);
	for (INT i = 0; i < CraftBenchCount; i++)
	{
		ASVehicle* V = ZrBench::SpawnFourWheelBenchVehicle(S.Level, Class, CraftBenchStart(i), CraftBenchRadius);
		// Both kinds circle at the same capped speed, in step, clear of
		// the walls and of each other.
		static_cast<UKarmaParams*>(V->KParams)->MaxSpeed = 150.f;
		for (INT w = 0; w < 4; w++)
		{
			USVehicleWheel* W = V->Wheels(w);
			W->WheelInertia = 1.f;
			W->SteerType = (w & 1) ? 1 : 0;
			if (bCraft)
			{
				CraftBenchCurve(W->LongFrictionCurve, {{0.f, 0.f}, {100.f, 1.f}, {200.f, 0.9f}, {100000.f, 0.9f}});
				CraftBenchCurve(W->LatSlipCurve, {{0.f, 0.001f}, {90.f, 0.01f}});
			}
			else
			{
				W->SideFriction = 190.f;
				W->SideSlip = 0.001f;
				W->TractionForce = 10.f;
				W->SteerAngle = (w & 1) ? 35.f : 0.f;
			}
		}
		if (ASKVWheeledCraft* Craft = Cast<ASKVWheeledCraft>(V))
		{
			Craft->TireLongFriction = 1.f;
			Craft->TireLatFriction = 4.f;
			Craft->TireTorqueScale = 0.25f;
			Craft->ChassisTorqueScale = 0.1f;
			Craft->BrakeFriction = 5.f;
			CraftBenchCurve(Craft->MaxSteerAngleCurve, {{0.f, 35.f}, {100000.f, 35.f}});
			CraftBenchCurve(Craft->TorqueCurve, {{0.f, 50.f}, {4000.f, 60.f}, {6000.f, 40.f}});
			const FLOAT Ratios[5] = {-0.05f, 0.05f, 0.08f, 0.11f, 0.14f};
			for (INT g = 0; g < 5; g++)
				Craft->GearRatios[g] = Ratios[g];
			Craft->NumForwardGears = 4;
			Craft->TransRatio = 1.f;
			Craft->LSDFactor = 0.5f;
			Craft->EngineBrakeFactor = 1e-5f;
			Craft->EngineBrakeRPMScale = 0.1f;
			Craft->MaxBrakeTorque = 20.f;
			Craft->SteerSpeed = 100.f;
			Craft->SpinDamping = 1.f;
			Craft->EngineInertia = 0.01f;
			Craft->NumPoweredWheels = 4.f;
			Craft->EngineRPM = 0.01f;
			Craft->Gear = 1;
			Craft->OutputGas = 1.f;
			Craft->SteerInput = -1.f;
		}
		KInitActorKarma(V);
		S.Vehicles.push_back(V);
	}
	for (INT t = 0; t < 100; t++)
	{
		KWorldStepSafeTime(S.Level, CraftBenchStep);
		for (ASVehicle* V : S.Vehicles)
			V->physKarma(CraftBenchStep);
	}
	return S;
}

void CraftBenchRun(benchmark::State& State, UBOOL bCraft)
{
	static FCraftBenchScene Scenes[2];
	FCraftBenchScene& S = Scenes[bCraft ? 1 : 0];
	if (!S.Level)
		S = MakeCraftBenchScene(bCraft ? TEXT("CraftBench") : TEXT("CraftBenchPlain"), bCraft);
	ZrBench::FSilentLog Silent;
	for (auto _ : State)
	{
		for (ASVehicle* V : S.Vehicles)
			V->KWake();
		KWorldStepSafeTime(S.Level, CraftBenchStep);
		for (ASVehicle* V : S.Vehicles)
			V->physKarma(CraftBenchStep);
	}
	INT Touching = 0;
	FLOAT Speed = 0.f;
	for (ASVehicle* V : S.Vehicles)
	{
		for (INT w = 0; w < V->Wheels.Num(); w++)
			Touching += V->Wheels(w)->bTouchingGround ? 1 : 0;
		Speed += V->Velocity.Size() / CraftBenchCount;
	}
	State.counters["wheels down"] = Touching;
	State.counters["mean speed"] = Speed;
	State.counters["steps/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_WheeledCraftStep(benchmark::State& State)
{
	CraftBenchRun(State, 1);
}
BENCHMARK(BM_WheeledCraftStep)->Unit(benchmark::kMicrosecond);

void BM_WheeledCraftStepFixedTraction(benchmark::State& State)
{
	CraftBenchRun(State, 0);
}
BENCHMARK(BM_WheeledCraftStepFixedTraction)->Unit(benchmark::kMicrosecond);
} // namespace
