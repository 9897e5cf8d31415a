// Skeletal animation: the pose of the four-bone test skeleton on two
// channels (GetFrame, evaluated afresh each time) against a composition of
// the same pose in plain double matrices (the tests' reference evaluator);
// and CPU skinning of 10,000 records (a third with two bones) against one
// matrix applied per vertex.
#include "EngineBenchSupport.h"
#include "SkeletalKit.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
using namespace ZrSkelKit;

// Holds one actor with a skeletal mesh instance playing two channels, built on the first Get and
// then shared. The pose benchmark evaluates that instance, the skinning ones read its bone spaces
// along with the records made by BuildSkin, and the reference pose benchmark leaves it alone and
// works from the kit's sequences.
struct FAnimBench
{
	AActor* Actor = nullptr;
	USkeletalMesh* Mesh = nullptr;
	USkeletalMeshInstance* Inst = nullptr;
	static FAnimBench& Get()
	{
		static FAnimBench* B = nullptr;
		if (!B)
		{
			B = new FAnimBench();
			ZrBench::StartEngineObjects();
			B->Mesh = KitBuildMesh(UObject::GetTransientPackage());
			B->Mesh->AddToRoot();
			B->Actor = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
			B->Actor->AddToRoot();
			B->Actor->Mesh = B->Mesh;
			B->Actor->DrawType = DT_Mesh;
			B->Actor->DrawScale = 1.f;
			B->Actor->DrawScale3D = FVector(1, 1, 1);
			B->Inst = B->Mesh->MeshGetInstance(B->Actor)->GetUSkeletalMeshInstance();
			B->Inst->PlayAnim(0, FName(TEXT("Ten")), 1.f, 0.f, 1);
			B->Inst->PlayAnim(1, FName(TEXT("Wave")), 1.f, 0.f, 1);
			// Channel 1 is mixed in at half weight from the Spine bone; the reference benchmark
			// repeats this with its Blend factor of 0.5.
			B->Inst->SetBlendParams(1, 0.5f, 0.f, 0.f, FName(TEXT("Spine")), 0);
			B->BuildSkin(10000);
		}
		return *B;
	}
	// Appends a LOD model holding Records points and one stream of influence words. A record takes
	// one or two bone words followed by two zero words, and a word of all ones closes the stream.
	// With 10,000 records, 3,334 have two bones.
	void BuildSkin(INT Records)
	{
		FStaticLODModel* M = new (Mesh->LODModels) FStaticLODModel();
		for (INT r = 0; r < Records; r++)
		{
			FSkinPoint* P = new (M->SkinPoints) FSkinPoint();
			P->Point = FVector(FLOAT(r % 7), FLOAT(r % 11), FLOAT(r % 13));
			P->Normal = FMeshNorm(1022, 511, 511);
			const DWORD Bone = DWORD(r % KIT_BONES) * 6;
			if (r % 3 == 0)
			{
				// The low 12 bits carry the bone index times 6, the 16 bits above them the weight,
				// and bit 28 is set on the first word of a pair. For r = 3 with four bones the
				// words are 0x17FFF012 (bone 3) and 0x07FFF000 (bone 0), each at about half
				// weight; r = 1 gives the single word 0x0FFFF006 at full weight.
				M->SkinningData.AddItem(0x10000000u | (0x7FFFu << 12) | Bone);
				M->SkinningData.AddItem((0x7FFFu << 12) | DWORD((r + 1) % KIT_BONES) * 6);
			}
			else
				M->SkinningData.AddItem((0xFFFFu << 12) | Bone);
			M->SkinningData.AddItem(0);
			M->SkinningData.AddItem(0);
		}
		M->SkinningData.AddItem(0xFFFFFFFFu);
		// BM_AnimComputeSkinVerts sizes its output by this count, so it has to match the number of
		// records in the stream.
		M->NumDynWedges = Records;
		M->MaxInfluences = 2;
	}
};

void BM_AnimGetFrameTwoChannels(benchmark::State& State)
{
	FAnimBench& B = FAnimBench::Get();
	INT LOD = 0;
	for (auto _ : State)
	{
		// A new tick makes GetFrame evaluate the pose again instead of keeping the one from the
		// last pass.
		GTicks++;
		B.Inst->GetFrame(B.Actor, nullptr, nullptr, 0, LOD, GETFRAME_Bones);
		benchmark::DoNotOptimize(B.Inst->BoneSpaces(2).Origin);
	}
}
BENCHMARK(BM_AnimGetFrameTwoChannels);

void BM_AnimReferencePoseTwoChannels(benchmark::State& State)
{
	// Both names must exist in the kit, since the result is dereferenced at once.
	const FKitSeq& Ten = *KitSeq(TEXT("Ten"));
	const FKitSeq& Wave = *KitSeq(TEXT("Wave"));
	for (auto _ : State)
	{
		const FLocalPose Base = SamplePose(Ten, 0.3), Over = SamplePose(Wave, 0.2);
		FLocalPose L = Base;
		// Bones that KitBelow places under bone 1 take the even mix of both sequences; the others
		// keep the Ten pose.
		for (INT b = 0; b < KIT_BONES; b++)
			if (KitBelow(b, 1))
				L.Q[b] = Blend(Base.Q[b], Over.Q[b], 0.5);
		const FMeshPose G = Compose(L);
		benchmark::DoNotOptimize(G.O[2][0]);
	}
}
BENCHMARK(BM_AnimReferencePoseTwoChannels);

void BM_AnimComputeSkinVerts(benchmark::State& State)
{
	FAnimBench& B = FAnimBench::Get();
	INT LOD = 0;
	// The pose is evaluated once before timing, so the loop measures skinning alone.
	B.Inst->GetFrame(B.Actor, nullptr, nullptr, 0, LOD, GETFRAME_Bones);
	TArray<FAnimMeshVertex> Out;
	Out.AddZeroed(B.Mesh->LODModels(0).NumDynWedges);
	INT Count = 0;
	for (auto _ : State)
	{
		ComputeSkinVerts(B.Mesh, B.Inst, Out.GetData(), 32, Count);
		benchmark::DoNotOptimize(Out(17).Position);
	}
	State.SetItemsProcessed(State.iterations() * Out.Num());
}
BENCHMARK(BM_AnimComputeSkinVerts);

void BM_AnimOneMatrixPerVertex(benchmark::State& State)
{
	FAnimBench& B = FAnimBench::Get();
	const FStaticLODModel& M = B.Mesh->LODModels(0);
	// One matrix fetched ahead of the loop serves every vertex, which leaves out reading the
	// influence stream and choosing bones.
	const FMatrix W = B.Inst->BoneSpaces(1).Matrix();
	TArray<FAnimMeshVertex> Out;
	Out.AddZeroed(M.SkinPoints.Num());
	for (auto _ : State)
	{
		for (INT i = 0; i < M.SkinPoints.Num(); i++)
		{
			Out(i).Position = W.TransformFVector(M.SkinPoints(i).Point);
			// The normal is a constant, so unpacking the stored one is not part of this figure.
			Out(i).Normal = W.TransformNormal(FVector(511, 0, 0));
		}
		benchmark::DoNotOptimize(Out(17).Position);
	}
	State.SetItemsProcessed(State.iterations() * Out.Num());
}
BENCHMARK(BM_AnimOneMatrixPerVertex);
} // namespace
