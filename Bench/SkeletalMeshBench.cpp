// Loading a skeletal mesh of 5,000 faces from its stored form: with its four
// levels stored, against the same mesh stored without levels, whose
// post-load step generates them (reduction, renumbering, weights, normals,
// the packed skinning stream).
#include "ContentBuilder.h"
#include "EngineBenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Reads like a package loader: lazy arrays are attached at their data.
class FBenchMeshReader : public FBufferReader
{
public:
	explicit FBenchMeshReader(const TArray<BYTE>& In) : FBufferReader(In.GetData(), In.Num()) { Persistent = 1; }
	~FBenchMeshReader() noexcept(false) override
	{
		for (FLazyLoader* L : Loaders)
		{
			L->SavedAr = nullptr;
			L->SavedPos = 0;
		}
	}
	void AttachLazyLoader(FLazyLoader* L) override
	{
		L->SavedAr = this;
		L->SavedPos = Tell();
		Loaders.push_back(L);
	}
	void DetachLazyLoader(FLazyLoader* L) override
	{
		for (FLazyLoader*& Kept : Loaders)
			if (Kept == L)
				Kept = nullptr;
		L->SavedAr = nullptr;
		L->SavedPos = 0;
	}
	std::vector<FLazyLoader*> Loaders;
};

// Writes like a package saver (persistent).
class FBenchMeshWriter : public FBufferWriter
{
public:
	explicit FBenchMeshWriter(TArray<BYTE>& Out) : FBufferWriter(Out) { Persistent = 1; }
};

// A strip of Quads quads on four bones with the content tools' collapse
// order; with bLevels its four levels generated.
const TArray<BYTE>& StoredStrip(UBOOL bLevels)
{
	static TArray<BYTE> Stored[2];
	TArray<BYTE>& Out = Stored[bLevels ? 1 : 0];
	if (Out.Num())
		return Out;
	ZrBench::StartEngineObjects();
	USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), UObject::GetTransientPackage());
	M->AddToRoot();
	const INT Quads = 2500, Bones = 4;
	for (INT b = 0; b < Bones; b++)
	{
		FMeshBone* Bone = new (M->RefSkeleton) FMeshBone();
		Bone->Name = FName(*FString::Printf(TEXT("BenchBone%i"), b));
		Bone->Orientation = FQuat(0, 0, 0, 1);
		Bone->ParentIndex = b ? b - 1 : 0;
	}
	for (INT p = 0; p < 2 * (Quads + 1); p++)
	{
		M->RawPoints.AddItem(FVector(FLOAT(p / 2), FLOAT(p % 2), FLOAT((p / 2) % 7)));
		FMeshWedge* W = new (M->RawWedges) FMeshWedge();
		W->VertexIndex = _WORD(p);
		W->U = FLOAT(p / 2) / Quads;
		W->V = FLOAT(p % 2);
		for (INT k = 0; k < 2; k++)
		{
			FVertInfluence* I = new (M->RawInfluences) FVertInfluence();
			I->VertexIndex = _WORD(p);
			I->BoneIndex = _WORD((p / 2 + k) % Bones);
			I->Weight = k ? 0.3f : 0.7f;
		}
	}
	for (INT q = 0; q < Quads; q++)
	{
		const _WORD A = _WORD(2 * q), B = _WORD(A + 1), C = _WORD(A + 2), D = _WORD(A + 3);
		const _WORD Tris[2][3] = {{A, B, C}, {B, D, C}};
		for (const auto& T : Tris)
		{
			VTriangle* V = new (M->RawTriangles) VTriangle();
			for (INT c = 0; c < 3; c++)
				V->WedgeIndex[c] = T[c];
			V->MatIndex = BYTE(q % 2);
		}
	}
	M->Materials.AddZeroed(2);
	appBuildCollapseOrder(M);
	if (bLevels)
		appBuildSkeletalLevels(M);
	FBenchMeshWriter W(Out);
	M->Serialize(W);
	return Out;
}

void LoadStrip(benchmark::State& State, UBOOL bLevels)
{
	const TArray<BYTE>& Stored = StoredStrip(bLevels);
	ZrBench::FSilentLog Quiet;
	for (auto _ : State)
	{
		USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), UObject::GetTransientPackage());
		{
			FBenchMeshReader R(Stored);
			M->Serialize(R);
			M->PostLoad();
		}
		benchmark::DoNotOptimize(M->LODModels.Num());
		M->ConditionalDestroy();
		delete M;
	}
	State.counters["bytes"] = FLOAT(Stored.Num());
}

void SkeletalLoadStoredLevels(benchmark::State& State)
{
	LoadStrip(State, 1);
}
void SkeletalLoadGeneratedLevels(benchmark::State& State)
{
	LoadStrip(State, 0);
}
} // namespace

BENCHMARK(SkeletalLoadStoredLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(SkeletalLoadGeneratedLevels)->Unit(benchmark::kMillisecond);
