// One rigid-body step of 16 four-wheeled vehicles resting on the floor of
// the BSP kit's zoned room: through the engine's layer (each wheel probes
// the floor with a line check and keeps its contact group, the chassis
// takes the wheels' forces, each actor follows its body) against 16 boxes
// stepped with ODE directly, each held by four contact joints made at its
// corners every step (the wheels' contacts without the probes).
#include "KarmaBenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const FLOAT VehicleBenchFloor = -256.f;
const FLOAT VehicleBenchStep = 0.01f;
const INT VehicleBenchCount = 16;
const FLOAT VehicleBenchRadius = 20.f;

// Vehicle i's place: a 4 x 4 grid, the wheel centres (16 below the chassis
// origin) 0.8 of a radius above the floor.
FVector VehicleBenchStart(INT i)
{
	return FVector(-360.f + 240.f * (i % 4), -360.f + 240.f * (i / 4), VehicleBenchFloor + 16.f + 0.8f * VehicleBenchRadius);
}

struct FVehicleEngineScene
{
	ULevel* Level = nullptr;
	std::vector<ASVehicle*> Vehicles;
};

FVehicleEngineScene& VehicleEngineScene()
{
	static FVehicleEngineScene* S = nullptr;
	if (S)
		return *S;
	S = new FVehicleEngineScene();
	S->Level = ZrBench::NewKarmaRoomLevel(TEXT("VehicleBench"));
	for (INT i = 0; i < VehicleBenchCount; i++)
	{
		ASVehicle* V = ZrBench::SpawnFourWheelBenchVehicle(S->Level, ASVehicle::StaticClass(), VehicleBenchStart(i),
		                                                   VehicleBenchRadius);
		for (USVehicleWheel* W : V->Wheels)
		{
			W->SideFriction = 200.f;
			W->ForwardFriction = 200.f;
		}
		KInitActorKarma(V);
		S->Vehicles.push_back(V);
	}
	// The vehicles settle on their wheels, each actor following its body
	// as the level's tick has it.
	for (INT t = 0; t < 100; t++)
	{
		KWorldStepSafeTime(S->Level, VehicleBenchStep);
		for (ASVehicle* V : S->Vehicles)
			V->physKarma(VehicleBenchStep);
	}
	return *S;
}

void BM_VehicleStepEngine(benchmark::State& State)
{
	FVehicleEngineScene& S = VehicleEngineScene();
	ZrBench::FSilentLog Silent;
	INT Touching = 0;
	for (auto _ : State)
	{
		// Resting vehicles would fall asleep: the wheels' work is measured
		// awake, as on a level where they drive.
		for (ASVehicle* V : S.Vehicles)
			V->KWake();
		KWorldStepSafeTime(S.Level, VehicleBenchStep);
		for (ASVehicle* V : S.Vehicles)
			V->physKarma(VehicleBenchStep);
	}
	for (ASVehicle* V : S.Vehicles)
		for (INT w = 0; w < V->Wheels.Num(); w++)
			Touching += V->Wheels(w)->bTouchingGround ? 1 : 0;
	State.counters["wheels down"] = Touching;
	State.counters["chassis z"] = S.Vehicles[0]->Location.Z;
	State.counters["awake"] = KLevelWorldStats(S.Level).Awake;
	State.counters["steps/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VehicleStepEngine)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    The same boxes on ODE alone, four contact joints each.
-----------------------------------------------------------------------------*/

struct FVehicleOdeScene
{
	dWorldID World = nullptr;
	dJointGroupID Contacts = nullptr;
	std::vector<dBodyID> Bodies;

	void Step()
	{
		dJointGroupEmpty(Contacts);
		const dReal Floor = VehicleBenchFloor * 0.02;
		for (dBodyID B : Bodies)
		{
			for (INT w = 0; w < 4; w++)
			{
				// The wheel's lowest point, below the box's corner, in the world.
				dVector3 P;
				dBodyGetRelPointPos(B, (w & 1 ? 0.64 : -0.64), (w & 2 ? 0.64 : -0.64), -0.32 - 0.4, P);
				dContact C{};
				C.surface.mode = dContactSoftCFM | dContactApprox1 | dContactMu2;
				C.surface.mu = 200.0;
				C.surface.mu2 = 200.0;
				C.surface.soft_cfm = 1e-4;
				C.geom.pos[0] = P[0];
				C.geom.pos[1] = P[1];
				C.geom.pos[2] = P[2];
				C.geom.normal[0] = 0;
				C.geom.normal[1] = 0;
				C.geom.normal[2] = 1;
				C.geom.depth = Floor - P[2] > 0 ? Floor - P[2] : 0;
				dJointAttach(dJointCreateContact(World, Contacts, &C), B, nullptr);
			}
			dMass M;
			dBodyGetMass(B, &M);
			dBodyAddForce(B, 0, 0, -19.0 * M.mass);
		}
		dWorldQuickStep(World, VehicleBenchStep);
	}
};

FVehicleOdeScene& VehicleOdeScene()
{
	static FVehicleOdeScene* S = nullptr;
	if (S)
		return *S;
	S = new FVehicleOdeScene();
	S->World = ZrBench::NewBenchOdeWorld();
	S->Contacts = dJointGroupCreate(0);
	for (INT i = 0; i < VehicleBenchCount; i++)
	{
		dBodyID B = dBodyCreate(S->World);
		dMass M;
		dMassSetBoxTotal(&M, 10, 1.92, 1.92, 0.64);
		dBodySetMass(B, &M);
		const FVector P = VehicleBenchStart(i) * 0.02f;
		dBodySetPosition(B, P.X, P.Y, P.Z);
		S->Bodies.push_back(B);
	}
	for (INT t = 0; t < 100; t++)
		S->Step();
	return *S;
}

void BM_VehicleStepOdeContacts(benchmark::State& State)
{
	FVehicleOdeScene& S = VehicleOdeScene();
	for (auto _ : State)
		S.Step();
	State.counters["steps/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VehicleStepOdeContacts)->Unit(benchmark::kMicrosecond);
} // namespace
