// Pawn physics on a large floor: 1,000 pawns walking with a steady
// acceleration (each turning now and then) in a room of 8192 units square,
// one physics step of 0.05 s each per iteration; beside it the same number
// of bare MoveActor sweeps of the same pawns by the same distance. Items are
// pawn steps: the ratio of the two rates is the cost of the walking step
// over its one sweep.
#include "EngineBenchSupport.h"
#include "BspKit.h"
#include "Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr INT WALKERS = 1000;
constexpr FLOAT HALF_SIZE = 4096.f;
constexpr FLOAT PHYS_FLOOR = -256.f;

struct FPhysField
{
	ULevel* Level = nullptr;
	std::vector<APawn*> Pawns;
	std::vector<FVector> Accels;
};

FPhysField& Field()
{
	static FPhysField* F = nullptr;
	if (F)
		return *F;
	ZrBench::StartEngineObjects();
	F = new FPhysField();
	F->Level = ZrBench::NewRootedLevel(TEXT("PhysicsBench"));
	UPackage* Pkg = static_cast<UPackage*>(F->Level->GetOuter());
	TArray<FPlane> Planes;
	Planes.AddItem(FPlane(1, 0, 0, -HALF_SIZE));
	Planes.AddItem(FPlane(-1, 0, 0, -HALF_SIZE));
	Planes.AddItem(FPlane(0, 1, 0, -HALF_SIZE));
	Planes.AddItem(FPlane(0, -1, 0, -HALF_SIZE));
	Planes.AddItem(FPlane(0, 0, 1, PHYS_FLOOR));
	Planes.AddItem(FPlane(0, 0, -1, -256.f));
	FString Error;
	UModel* Floor = appBspKitBuildConvex(Pkg, TEXT("BigFloor"), Planes, 1, 0, Error);
	check(Floor);
	F->Level->Model = Floor;
	ALevelInfo* Info = F->Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	Info->bWorldGeometry = 1;
	Info->KillZ = -100000.f;
	F->Level->SetActorCollision(1);
	APhysicsVolume* Volume = Info->GetDefaultPhysicsVolume();
	Volume->Gravity = FVector(0, 0, -950);
	Volume->GroundFriction = 8.f;
	Volume->TerminalVelocity = 2500.f;
	std::mt19937 Rng(4321u);
	auto U = [&](FLOAT Lo, FLOAT Hi) { return Lo + (Hi - Lo) * FLOAT(Rng() & 0xFFFFFF) / FLOAT(0x1000000); };
	// A grid of 32 x 32 spots 240 apart, jittered, so no two pawns start
	// touching.
	for (INT i = 0; i < WALKERS; i++)
	{
		const FVector Where(-3720.f + 240.f * FLOAT(i % 32) + U(-40, 40), -3720.f + 240.f * FLOAT(i / 32) + U(-40, 40),
		                    PHYS_FLOOR + 46.f);
		APawn* P = static_cast<APawn*>(
		    F->Level->SpawnActor(APawn::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
		check(P);
		if (P->bCollideActors)
			F->Level->CollisionHash->RemoveActor(P);
		P->CollisionRadius = 22.f;
		P->CollisionHeight = 44.f;
		P->bCollideActors = P->bCollideWorld = P->bBlockActors = P->bBlockLineTraces = P->bBlockExtentChecks = 1;
		P->Location = Where;
		F->Level->CollisionHash->AddActor(P);
		P->PhysicsVolume = Volume;
		P->Mass = 100.f;
		P->AccelRate = 2048.f;
		P->GroundSpeed = 440.f;
		P->WalkingSpeedFraction = 0.5f;
		P->DesiredSpeedFraction = 1.f;
		P->bCanWalk = P->bCanJump = 1;
		P->Health = 100;
		// The floor is one unzoned room.
		P->bIgnoreOutOfWorld = 1;
		// A pawn walks only under a controller.
		AController* C = static_cast<AController*>(
		    F->Level->SpawnActor(AAIController::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
		check(C);
		C->Pawn = P;
		P->Controller = C;
		C->MinHitWall = -0.5f;
		P->setPhysics(PHYS_Walking, nullptr, FVector(0, 0, 1));
		F->Pawns.push_back(P);
		const FLOAT Angle = U(0, 6.2831853f);
		F->Accels.push_back(FVector(2048.f * std::cos(Angle), 2048.f * std::sin(Angle), 0.f));
	}
	return *F;
}

// One walking step of every pawn; every 64th iteration each pawn turns a
// quarter, so that they keep walking inside the room.
void BM_PhysicsWalkingPawns(benchmark::State& State)
{
	FPhysField& F = Field();
	INT Iteration = 0;
	for (auto _ : State)
	{
		const UBOOL bTurn = (++Iteration & 63) == 0;
		for (size_t i = 0; i < F.Pawns.size(); i++)
		{
			APawn* P = F.Pawns[i];
			if (bTurn)
				F.Accels[i] = FVector(-F.Accels[i].Y, F.Accels[i].X, 0.f);
			P->Acceleration = F.Accels[i];
			P->performPhysics(0.05f);
		}
	}
	State.SetItemsProcessed(State.iterations() * WALKERS);
	INT Walking = 0;
	for (APawn* P : F.Pawns)
		Walking += P->Physics == PHYS_Walking;
	State.counters["walking"] = Walking;
}
BENCHMARK(BM_PhysicsWalkingPawns)->Unit(benchmark::kMillisecond);

// The same pawns swept by a walking step's distance (440 x 0.05), back and
// forth, with one bare MoveActor each.
void BM_PhysicsBareSweeps(benchmark::State& State)
{
	FPhysField& F = Field();
	INT Iteration = 0;
	for (auto _ : State)
	{
		const FLOAT Sign = (++Iteration & 1) ? 1.f : -1.f;
		for (size_t i = 0; i < F.Pawns.size(); i++)
		{
			APawn* P = F.Pawns[i];
			FCheckResult Hit(1.f);
			F.Level->MoveActor(P, F.Accels[i].SafeNormal() * (22.f * Sign), P->Rotation, Hit);
			benchmark::DoNotOptimize(Hit.Time);
		}
	}
	State.SetItemsProcessed(State.iterations() * WALKERS);
}
BENCHMARK(BM_PhysicsBareSweeps)->Unit(benchmark::kMillisecond);
} // namespace
