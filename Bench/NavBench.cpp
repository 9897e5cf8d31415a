// Reachability across a room: a walking pawn's actorReachable of a node
// 800 units away on the flat floor of the BSP kit's zoned room (the walk
// simulation of test steps, the pawn put back after), beside bare
// MoveActor sweeps of the same pawn over the same length in steps of the
// same size, each followed by the snap back. The ratio is the cost of the
// simulation's bookkeeping and its extra probes per step.
#include "EngineBenchSupport.h"
#include "BspKit.h"
#include "Engine.h"

#include <benchmark/benchmark.h>

namespace
{
const FLOAT NavBenchFloor = -256.f;

struct FNavRoom
{
	ULevel* Level = nullptr;
	APawn* Pawn = nullptr;
	ANavigationPoint* Goal = nullptr;
	FVector Start;
};

FNavRoom& NavRoom()
{
	static FNavRoom* R = nullptr;
	if (R)
		return *R;
	ZrBench::StartEngineObjects();
	R = new FNavRoom();
	R->Level = ZrBench::NewRootedLevel(TEXT("NavBench"));
	UPackage* Pkg = static_cast<UPackage*>(R->Level->GetOuter());
	FString Error;
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	check(Room);
	R->Level->Model = Room;
	ALevelInfo* Info = R->Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	Info->bWorldGeometry = 1;
	AZoneInfo* Zone = static_cast<AZoneInfo*>(
	    R->Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	Room->Zones[1].ZoneActor = Zone;
	Info->GetDefaultPhysicsVolume()->Gravity = FVector(0, 0, -950.f);
	R->Level->SetActorCollision(1);

	// The class's standing height is the height arrival measures against.
	reinterpret_cast<APawn*>(APawn::StaticClass()->GetDefaults())->CollisionHeight = 44.f;
	reinterpret_cast<APawn*>(APawn::StaticClass()->GetDefaults())->CollisionRadius = 26.f;
	R->Start = FVector(-400.f, 0.f, NavBenchFloor + 45.f);
	APawn* P = static_cast<APawn*>(
	    R->Level->SpawnActor(APawn::StaticClass(), NAME_None, R->Start, FRotator(0, 0, 0), nullptr, 1));
	P->SetCollisionSize(26.f, 44.f);
	P->bCollideWorld = 1;
	P->bBlockLineTraces = 1;
	P->bBlockExtentChecks = 1;
	P->SetCollision(1, 1);
	P->Physics = PHYS_Walking;
	P->bCanWalk = 1;
	P->bJumpCapable = 1;
	P->bCanJump = 1;
	P->GroundSpeed = 440.f;
	P->AccelRate = 2048.f;
	P->JumpZ = 420.f;
	P->MaxFallSpeed = 1200.f;
	P->BaseEyeHeight = 30.f;
	FCheckResult Hit(1.f);
	R->Level->MoveActor(P, FVector(0, 0, -10.f), P->Rotation, Hit, 1, 1);
	R->Start = P->Location;
	R->Pawn = P;
	AController* C = static_cast<AController*>(
	    R->Level->SpawnActor(AAIController::StaticClass(), NAME_None, P->Location, FRotator(0, 0, 0), nullptr, 1));
	C->Pawn = P;
	P->Controller = C;

	ANavigationPoint* N = static_cast<ANavigationPoint*>(R->Level->SpawnActor(
	    APathNode::StaticClass(), NAME_None, FVector(400.f, 0.f, NavBenchFloor + 50.f), FRotator(0, 0, 0), nullptr, 1));
	N->SetCollisionSize(40.f, 50.f);
	R->Goal = N;
	check(P->actorReachable(N, 1, 1));
	return *R;
}

// The engine's answer: the walk simulation across the room.
void BM_NavActorReachableAcrossARoom(benchmark::State& State)
{
	FNavRoom& R = NavRoom();
	INT Reached = 0;
	for (auto _ : State)
		Reached += R.Pawn->actorReachable(R.Goal, 1, 1) != 0;
	if (Reached != State.iterations())
		State.SkipWithError("the goal was not reached");
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_NavActorReachableAcrossARoom)->Apply(ZrBench::Compared);

// The baseline: the same pawn swept over the same 800 units in steps of
// the walk's step size (128), then put back.
void BM_NavMoveActorSweepsAcrossARoom(benchmark::State& State)
{
	FNavRoom& R = NavRoom();
	const FLOAT Length = 800.f, Step = 128.f;
	for (auto _ : State)
	{
		FCheckResult Hit(1.f);
		for (FLOAT Done = 0.f; Done < Length; Done += Step)
		{
			const FLOAT Move = Length - Done < Step ? Length - Done : Step;
			R.Level->MoveActor(R.Pawn, FVector(Move, 0, 0), R.Pawn->Rotation, Hit, 1, 1);
		}
		R.Level->FarMoveActor(R.Pawn, R.Start, 1, 1);
	}
	State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_NavMoveActorSweepsAcrossARoom)->Apply(ZrBench::Compared);
} // namespace
