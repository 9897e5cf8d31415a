// One rigid-body step of 100 crates resting on the floor and 100 crates
// thrown across the BSP kit's zoned room: through the engine's layer (the
// level's world sub-step, its contacts asked of the level's checks, then
// each actor following its body) against the same scene stepped with ODE
// directly (the room's six faces as ODE planes, the same world settings and
// contact parameters). The thrown crates are thrown again every 100 steps
// (not timed).
#include "KarmaBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
const FLOAT RigidBenchFloor = -256.f;
const FLOAT RigidBenchStep = 0.01f;
const INT RigidBenchThrowEvery = 100;

// Where crate i starts: the resting ones on the floor in a 10 x 10 grid,
// the thrown ones 150 above it, moving across the room and spinning.
FVector CrateStart(INT i)
{
	const INT Row = (i % 100) / 10, Col = i % 10;
	const FLOAT Z = i < 100 ? RigidBenchFloor + 16.f : RigidBenchFloor + 150.f + 40.f * (Row % 3);
	return FVector(-405.f + Col * 90.f, -405.f + Row * 90.f, Z);
}
FVector CrateVelocity(INT i)
{
	return i < 100 ? FVector(0, 0, 0) : FVector((i % 2) ? 400.f : -400.f, (i % 3) ? 250.f : -250.f, 100.f);
}

struct FEngineScene
{
	ULevel* Level = nullptr;
	std::vector<AKActor*> Crates;

	void Throw()
	{
		for (INT i = 100; i < 200; i++)
		{
			AKActor* A = Crates[i];
			KTermActorDynamics(A);
			Level->FarMoveActor(A, CrateStart(i), 0, 1);
			A->Velocity = CrateVelocity(i);
			KInitActorKarma(A);
		}
	}
};

FEngineScene& EngineScene()
{
	static FEngineScene* S = nullptr;
	if (S)
		return *S;
	S = new FEngineScene();
	S->Level = ZrBench::NewKarmaRoomLevel(TEXT("RigidBench"));
	UPackage* Pkg = static_cast<UPackage*>(S->Level->GetOuter());
	for (INT i = 0; i < 200; i++)
	{
		AKActor* A = static_cast<AKActor*>(S->Level->SpawnActor(AKActor::StaticClass(), NAME_None, CrateStart(i),
		                                                       FRotator(0, 0, 0), nullptr, 1));
		check(A);
		UKarmaParams* P = ZrBench::NewKarmaBenchParams(Pkg);
		A->KParams = P;
		A->CollisionRadius = A->CollisionHeight = 16.f;
		A->bCollideActors = 0;
		A->Physics = PHYS_Karma;
		A->Velocity = CrateVelocity(i);
		KInitActorKarma(A);
		S->Crates.push_back(A);
	}
	// The resting crates settle before the measurement.
	for (INT t = 0; t < 200; t++)
		KWorldStepSafeTime(S->Level, RigidBenchStep);
	S->Throw();
	return *S;
}

/*-----------------------------------------------------------------------------
    The same scene on ODE alone.
-----------------------------------------------------------------------------*/

struct FOdeScene
{
	dWorldID World = nullptr;
	dSpaceID Space = nullptr;
	dJointGroupID Contacts = nullptr;
	std::vector<dBodyID> Bodies;

	static void Near(void* Data, dGeomID G1, dGeomID G2)
	{
		FOdeScene* S = static_cast<FOdeScene*>(Data);
		dBodyID B1 = dGeomGetBody(G1), B2 = dGeomGetBody(G2);
		if ((!B1 || !dBodyIsEnabled(B1)) && (!B2 || !dBodyIsEnabled(B2)))
			return;
		dContact C[16];
		const int N = dCollide(G1, G2, 16, &C[0].geom, sizeof(dContact));
		for (int i = 0; i < N; i++)
		{
			C[i].surface.mode = dContactBounce | dContactApprox1 | dContactSoftCFM;
			C[i].surface.mu = 0.6;
			C[i].surface.bounce = 0;
			C[i].surface.bounce_vel = 0.2;
			C[i].surface.soft_cfm = 1e-4;
			dJointAttach(dJointCreateContact(S->World, S->Contacts, &C[i]), B1, B2);
		}
	}
	void Throw()
	{
		for (INT i = 100; i < 200; i++)
		{
			const FVector P = CrateStart(i) * 0.02f, V = CrateVelocity(i) * 0.02f;
			dBodySetPosition(Bodies[i], P.X, P.Y, P.Z);
			dBodySetLinearVel(Bodies[i], V.X, V.Y, V.Z);
			dBodySetAngularVel(Bodies[i], 0, 0, 0);
			dMatrix3 R;
			dRSetIdentity(R);
			dBodySetRotation(Bodies[i], R);
			dBodyEnable(Bodies[i]);
		}
	}
	void Step()
	{
		dJointGroupEmpty(Contacts);
		dSpaceCollide(Space, this, &Near);
		for (dBodyID B : Bodies)
			if (dBodyIsEnabled(B))
			{
				dMass M;
				dBodyGetMass(B, &M);
				dBodyAddForce(B, 0, 0, -19.0 * M.mass);
			}
		dWorldQuickStep(World, RigidBenchStep);
	}
};

FOdeScene& OdeScene()
{
	static FOdeScene* S = nullptr;
	if (S)
		return *S;
	S = new FOdeScene();
	S->World = ZrBench::NewBenchOdeWorld();
	S->Space = dHashSpaceCreate(nullptr);
	S->Contacts = dJointGroupCreate(0);
	dWorldSetAutoDisableFlag(S->World, 1);
	dWorldSetAutoDisableLinearThreshold(S->World, 0.03);
	dWorldSetAutoDisableAngularThreshold(S->World, 0.05);
	dWorldSetAutoDisableSteps(S->World, 15);
	dWorldSetAutoDisableTime(S->World, 0);
	// The room's inside faces (metres): floor, ceiling and four walls.
	const dReal H = 512 * 0.02, Low = -256 * 0.02, High = 256 * 0.02;
	dCreatePlane(S->Space, 0, 0, 1, Low);
	dCreatePlane(S->Space, 0, 0, -1, -High);
	dCreatePlane(S->Space, 1, 0, 0, -H);
	dCreatePlane(S->Space, -1, 0, 0, -H);
	dCreatePlane(S->Space, 0, 1, 0, -H);
	dCreatePlane(S->Space, 0, -1, 0, -H);
	for (INT i = 0; i < 200; i++)
	{
		dBodyID B = dBodyCreate(S->World);
		dMass M;
		dMassSetBoxTotal(&M, 10, 0.64, 0.64, 0.64);
		dBodySetMass(B, &M);
		dGeomID G = dCreateBox(S->Space, 0.64, 0.64, 0.64);
		dGeomSetBody(G, B);
		const FVector P = CrateStart(i) * 0.02f;
		dBodySetPosition(B, P.X, P.Y, P.Z);
		S->Bodies.push_back(B);
	}
	for (INT t = 0; t < 200; t++)
		S->Step();
	S->Throw();
	return *S;
}

void BM_RigidBodyStepEngine(benchmark::State& State)
{
	FEngineScene& S = EngineScene();
	ZrBench::FSilentLog Silent;
	INT Steps = 0;
	for (auto _ : State)
	{
		KWorldStepSafeTime(S.Level, RigidBenchStep);
		for (AKActor* A : S.Crates)
			A->physKarma(RigidBenchStep);
		if (++Steps % RigidBenchThrowEvery == 0)
		{
			State.PauseTiming();
			S.Throw();
			State.ResumeTiming();
		}
	}
	State.counters["awake"] = KLevelWorldStats(S.Level).Awake;
	State.counters["steps/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RigidBodyStepEngine)->Unit(benchmark::kMicrosecond);

void BM_RigidBodyStepOde(benchmark::State& State)
{
	FOdeScene& S = OdeScene();
	INT Steps = 0;
	for (auto _ : State)
	{
		S.Step();
		if (++Steps % RigidBenchThrowEvery == 0)
		{
			State.PauseTiming();
			S.Throw();
			State.ResumeTiming();
		}
	}
	INT Awake = 0;
	for (dBodyID B : S.Bodies)
		Awake += dBodyIsEnabled(B) != 0;
	State.counters["awake"] = Awake;
	State.counters["steps/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RigidBodyStepOde)->Unit(benchmark::kMicrosecond);
} // namespace
