// The web's once-a-frame update: a 16-ball web (springs, drag, gravity,
// suction with a parked vehicle in reach and its beams) in the kit's room
// beside the 16 radius queries of its suction search alone, on the same
// level and places.
#include "BspKit.h"
#include "Engine.h"
#include "EngineBenchSupport.h"
#include "ZrBeamEmitter.h"
#include "ZrParticleSystem.h"
#include "ZrVehicleMode.h"

#include <benchmark/benchmark.h>

namespace
{
const INT WebBenchBalls = 16;

// One scene shared by both benchmarks. Ready stays false if a ball, the vehicle or the room's
// model is not made, and both then skip.
struct FWebBench
{
	ULevel* Level = nullptr;
	ASKVRVWebProjectileLeader* Leader = nullptr;
	FLOAT QueryRadius = 0.f;
	bool Ready = false;
};

FWebBench& WebBench()
{
	static FWebBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	// Set before the work, so a failed build is not tried again; later calls get the same unready
	// scene.
	Tried = true;
	ZrBench::StartEngineObjects();
	RegisterVehicleModeClasses();
	if (SKIRVANE_DetonateWeb == NAME_None)
		RegisterNamesSkirvane();
	B.Level = ZrBench::NewRootedLevel(TEXT("WebProjectileBench"));
	FString Error;
	B.Level->Model = appBspKitBuild(BSPKIT_Room, B.Level->GetOuter(), Error);
	B.Level->GetLevelInfo()->bPlayBegun = 1;
	// Comes before the spawning, because Collide files actors in CollisionHash.
	B.Level->SetActorCollision(1);
	auto Spawn = [&](UClass* Class, const FVector& At)
	{ return B.Level->SpawnActor(Class, NAME_None, At, FRotator(0, 0, 0), nullptr, 1); };
	// Filed in the octree with a collision cylinder.
	auto Collide = [&](AActor* A)
	{
		if (!A)
			return A;
		// Taken out under its old size first; once the cylinder has changed, the hash could look
		// for the actor in the wrong place.
		if (A->bCollideActors)
			B.Level->CollisionHash->RemoveActor(A);
		A->CollisionRadius = 20.f;
		A->CollisionHeight = 20.f;
		A->bCollideActors = 1;
		B.Level->CollisionHash->AddActor(A);
		return A;
	};
	// A parked vehicle beside the middle of the web, and a few pawns the
	// queries find and pass over.
	AActor* Tread = Collide(Spawn(ASKVTreadCraft::StaticClass(), FVector(0.f, 60.f, -200.f)));
	for (INT i = 0; i < 4; i++)
		Collide(Spawn(APawn::StaticClass(), FVector(-300.f + 200.f * i, -80.f, -200.f)));
	for (INT i = 0; i < WebBenchBalls; i++)
	{
		// The web runs along x from -480 to 480. Balls 7 and 8 start at -32 and 32, each about 68
		// units from the vehicle and so within the reach of 120.
		const FVector At(-480.f + 64.f * i, 0.f, -200.f);
		ASKVRVWebProjectile* Ball = static_cast<ASKVRVWebProjectile*>(
		    Spawn(i ? ASKVRVWebProjectile::StaticClass() : ASKVRVWebProjectileLeader::StaticClass(), At));
		if (!Ball)
			return B;
		// Ball 0 is the leader and has to exist before the lines below use B.Leader. It is also
		// its own leader and the first entry of Projectiles.
		if (!i)
			B.Leader = static_cast<ASKVRVWebProjectileLeader*>(Ball);
		Ball->Leader = B.Leader;
		Ball->Physics = PHYS_None;
		Ball->Velocity = FVector(100.f, 0.f, 0.f);
		B.Leader->Projectiles.AddItem(Ball);
		AEmitter* Effect = static_cast<AEmitter*>(Spawn(AEmitter::StaticClass(), At));
		UBeamEmitter* Beam = ConstructObject<UBeamEmitter>(UBeamEmitter::StaticClass(), B.Level->GetOuter());
		Beam->EndPoints.AddZeroed(1);
		Effect->Emitters.AddItem(Beam);
		Ball->WebEffect = Effect;
	}
	ASKVRVWebProjectileLeader* L = B.Leader;
	// The balls stand 64 apart, so the springs start 4 units off this length and have work to do
	// from the first update.
	L->SpringLength = 60.f;
	L->SpringStiffness = 20.f;
	L->SpringDamping = 2.f;
	L->SpringMaxForce = 400.f;
	// Far above the 960 units the whole web spans at the start.
	L->SpringExplodeLength = 1e6f;
	L->FlightDrag = 0.1f;
	L->AttachedNeighbourDrag = 1.f;
	// Two points of equal value keep the scale at 1 over the whole range.
	L->GravityScaleCurve.AddPoint(0.f, 1.f);
	L->GravityScaleCurve.AddPoint(1e6f, 1.f);
	L->bEnableSuck = 1;
	L->bSuckMirroredPoint = 1;
	L->bSuckAnyTeam = 1;
	L->SuckableClasses.AddItem(ASKVVehicle::StaticClass());
	L->SuckReach = 120.f;
	L->SuckForce = 100.f;
	L->SuckOffset = FVector(0.f, 10.f, 0.f);
	// Picks the beam added above as the first entry of each effect's Emitters.
	L->BeamEmitterIndex = 0;
	// The reach plus the length of the offset: 120 + 10 = 130.
	B.QueryRadius = L->SuckReach + L->SuckOffset.Size();
	B.Ready = B.Level->Model && Tread;
	return B;
}

void BM_WebUpdateOf16Balls(benchmark::State& State)
{
	FWebBench& B = WebBench();
	if (!B.Ready)
	{
		State.SkipWithError("no web");
		return;
	}
	ALevelInfo* Info = B.Level->GetLevelInfo();
	INT Sucked = 0;
	for (auto _ : State)
	{
		// The clock moves by the same step as the tick, so each iteration is a new frame to the
		// once-a-frame update.
		Info->TimeSeconds += 0.01f;
		B.Leader->TryPreAllProjectileTick(0.01f);
		// Ball 8 starts beside the vehicle; a counter near 1 shows that the suction really ran.
		Sucked += B.Leader->Projectiles(8)->bSucked;
	}
	benchmark::DoNotOptimize(Sucked);
	State.counters["pulled"] = ZrBench::PerIteration(State, double(Sucked));
}
BENCHMARK(BM_WebUpdateOf16Balls);

void BM_Web16RadiusQueries(benchmark::State& State)
{
	FWebBench& B = WebBench();
	if (!B.Ready)
	{
		State.SkipWithError("no web");
		return;
	}
	INT Found = 0;
	for (auto _ : State)
		for (INT i = 0; i < WebBenchBalls; i++)
		{
			// Gives back each query's results from GMem at the end of the pass; otherwise the
			// stack would grow with every query.
			FMemStackMark Mark(GMem);
			for (FCheckResult* H = B.Level->CollisionHash->ActorRadiusCheck(GMem, B.Leader->Projectiles(i)->Location,
			                                                                B.QueryRadius, 0);
			     H; H = H->Next)
				Found++;
		}
	benchmark::DoNotOptimize(Found);
}
BENCHMARK(BM_Web16RadiusQueries);
} // namespace
