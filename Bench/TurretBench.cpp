// A turning turret's tick (the actor tick, the aim start, the step toward
// a target that keeps moving, the pitch limit, both bones) beside the
// skeletal work it cannot avoid: a new frame's pose read for the muzzle and
// the two bone rotations set.
#include "BenchSupport.h"
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "ZrVehicleMode.h"

#include <benchmark/benchmark.h>

namespace
{
struct FTurretBench
{
	ULevel* Level = nullptr;
	ASKVWeapon* Turret = nullptr;
	USkeletalMeshInstance* Instance = nullptr;
	bool Ready = false;
};

// A root, the yaw bone on it, the pitch bone above and the muzzle ahead.
USkeletalMesh* TurretBenchMesh(UObject* Outer)
{
	struct FBone
	{
		const TCHAR* Name;
		INT Parent;
		FVector Offset;
	};
	const FBone Bones[] = {{TEXT("Base"), 0, FVector(0, 0, 0)},
	                       {TEXT("TurretYaw"), 0, FVector(0, 0, 0)},
	                       {TEXT("TurretPitch"), 1, FVector(0, 0, 20)},
	                       {TEXT("Muzzle"), 2, FVector(30, 0, 0)}};
	USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Outer, NAME_None);
	M->Scale = FVector(1, 1, 1);
	UMeshAnimation* A = ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), Outer, NAME_None);
	FMeshAnimSeq* Seq = new (A->AnimSeqs) FMeshAnimSeq();
	Seq->Name = FName(TEXT("Rest"));
	Seq->NumFrames = 1;
	Seq->Rate = 1.f;
	MotionChunk* C = new (A->MotionChunks) MotionChunk();
	C->TrackTime = 1.f;
	for (const FBone& Src : Bones)
	{
		FMeshBone* B = new (M->RefSkeleton) FMeshBone();
		B->Name = FName(Src.Name);
		B->Orientation = FQuat(0, 0, 0, 1);
		B->Position = Src.Offset;
		B->ParentIndex = Src.Parent;
		FNamedBone* N = new (A->RefBones) FNamedBone();
		N->Name = B->Name;
		N->ParentIndex = Src.Parent;
		AnalogTrack* T = new (C->Tracks) AnalogTrack();
		T->KeyRotations.AddItem(FQuat(0, 0, 0, 1));
		T->KeyPositions.AddItem(Src.Offset);
		T->KeyTimes.AddItem(0.f);
	}
	M->DefaultAnimation = A;
	return M;
}

FTurretBench& TurretBench()
{
	static FTurretBench B;
	if (B.Ready)
		return B;
	ZrBench::StartEngineObjects();
	RegisterVehicleModeClasses();
	B.Level = ZrBench::NewRootedLevel(TEXT("TurretBench"));
	B.Level->GetLevelInfo()->bPlayBegun = 1;
	ASKVWeapon* W = static_cast<ASKVWeapon*>(
	    B.Level->SpawnActor(ASKVWeapon::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	if (!W)
		return B;
	W->Mesh = TurretBenchMesh(B.Level->GetOuter());
	W->DrawType = DT_Mesh;
	W->YawBone = FName(TEXT("TurretYaw"));
	W->PitchBone = FName(TEXT("TurretPitch"));
	W->FireBone = FName(TEXT("Muzzle"));
	W->PitchUpLimit = 12000;
	W->PitchDownLimit = -3000;
	W->YawLimitRange = 65535.f;
	W->TurnRate = 0.25f;
	W->bActive = 1;
	W->bTracksAim = 1;
	B.Turret = W;
	B.Instance = W->Mesh->MeshGetInstance(W)->GetUSkeletalMeshInstance();
	B.Ready = B.Instance != nullptr;
	return B;
}

void BM_TurretTickPaired(benchmark::State& State)
{
	FTurretBench& B = TurretBench();
	if (!B.Ready)
	{
		State.SkipWithError("no turret");
		return;
	}
	ZrBench::FNullOutput Quiet;
	FOutputDevice* Saved = GLog;
	GLog = &Quiet;
	const FName Yaw(TEXT("TurretYaw")), Pitch(TEXT("TurretPitch"));
	const INT Muzzle = B.Instance->MatchRefBone(FName(TEXT("Muzzle")));
	INT Frame = 0, Moved = 0;
	FLOAT Sum = 0.f;
	ZrBench::PairedPasses(
	    State, 1,
	    [&] {
		    // A target that circles the turret: it never settles.
		    GTicks++;
		    B.Turret->CurrentHitLocation = FRotator(2000, (Frame++ * 911) & 65535, 0).Vector() * 1000.f;
		    const INT Before = B.Turret->CurrentAim.Yaw;
		    B.Turret->Tick(0.02f, LEVELTICK_All);
		    Moved += B.Turret->CurrentAim.Yaw != Before;
	    },
	    [&] {
		    GTicks++;
		    Sum += B.Instance->GetBoneCoords(DWORD(Muzzle)).Origin.X;
		    B.Instance->SetBoneRotation(Yaw, FRotator(0, -(Frame & 65535), 0), 0, 1.f);
		    B.Instance->SetBoneRotation(Pitch, FRotator(-(Frame & 4095), 0, 0), 0, 1.f);
	    });
	GLog = Saved;
	// The share of ticks that turned the turret (1: every one).
	State.counters["turned"] = Frame ? double(Moved) / double(Frame) : 0.0;
	benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_TurretTickPaired)->Apply(ZrBench::Paired);
} // namespace
