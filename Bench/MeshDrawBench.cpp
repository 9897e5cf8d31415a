// Vertex and skeletal mesh drawing: a flag-sized vertex mesh's GetFrame
// (frame blend into the shared render vertices) against a plain lerp of
// the same arrays; a skeletal character's Render into a counting render
// interface against the same character drawn as its impostor; bone-box
// line checks against the collision cylinder's on the same rays.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "EngineBenchSupport.h"
#include "SkeletalKit.h"
#include "ZrNullRenderInterface.h"
#include "ZrSceneNode.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Counts the draws it is asked for and takes every stream's data as a
// device's upload would (the skinning of a lent pool runs there).
class FMeshBenchCounter : public FIgnoringRenderInterface
{
public:
	INT Draws = 0;
	TArray<BYTE> Scratch;
	void Take(FVertexStream* Stream)
	{
		const INT Size = Stream->GetSize();
		if (Scratch.Num() < Size)
			Scratch.AddZeroed(Size - Scratch.Num());
		if (Size)
			Stream->GetStreamData(Scratch.GetData());
	}
	INT SetVertexStreams(EVertexShader, FVertexStream** Streams, INT Num) override
	{
		for (INT i = 0; i < Num; i++)
			Take(Streams[i]);
		return 0;
	}
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Take(Stream);
		return 0;
	}
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Draws++; }
};

// A 5 x 3 grid waving over 8 frames, like the generated flag.
UVertMesh* BenchFlag()
{
	static UVertMesh* M = nullptr;
	if (M)
		return M;
	ZrBench::StartEngineObjects();
	M = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), UObject::GetTransientPackage());
	M->AddToRoot();
	const INT Columns = 5, Rows = 3, Frames = 8;
	M->ModelVerts = M->FrameVerts = Columns * Rows;
	M->AnimFrames = Frames;
	M->Scale = FVector(1, 1, 1);
	for (INT f = 0; f < Frames; f++)
	{
		for (INT v = 0; v < Columns * Rows; v++)
		{
			M->Verts.AddItem(FMeshVert((v % Columns) * 40, (f * 3 + v) % 11, (v / Columns) * 40));
			M->Normals.AddItem(FMeshNorm(512, 1000 - f, 512 + v));
		}
		M->FrameBoxes.AddItem(FBox(FVector(0, 0, 0), FVector(160, 12, 80)));
		M->FrameSpheres.AddItem(FSphere(FVector(80, 6, 40), 90.f));
	}
	for (INT v = 0; v < Columns * Rows; v++)
		(new (M->Wedges) FMeshWedge())->VertexIndex = _WORD(v);
	FMeshAnimSeq* S = new (M->AnimSeqs) FMeshAnimSeq();
	S->Name = FName(TEXT("Wave"));
	S->NumFrames = Frames;
	S->Rate = FLOAT(Frames);
	M->VertexStream.Vertices.AddZeroed(M->Wedges.Num());
	return M;
}

void BM_FlagGetFrame(benchmark::State& State)
{
	UVertMesh* M = BenchFlag();
	AActor* A = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	A->Mesh = M;
	A->DrawType = 2;
	UVertMeshInstance* I = Cast<UVertMeshInstance>(M->MeshGetInstance(A));
	I->AnimSequence = FName(TEXT("Wave"));
	FLOAT Frame = 0.f;
	for (auto _ : State)
	{
		Frame += 0.013f;
		if (Frame >= 1.f)
			Frame -= 1.f;
		I->AnimFrame = Frame;
		INT LOD = M->ModelVerts;
		I->GetFrame(A, nullptr, reinterpret_cast<FVector*>(M->VertexStream.Vertices.GetData()), 32, LOD, 0);
		benchmark::DoNotOptimize(M->VertexStream.Vertices.GetData());
	}
}
BENCHMARK(BM_FlagGetFrame)->Apply(ZrBench::Compared);

// The same blend written out by hand: unpack two frames, lerp, write every
// wedge's position and normal.
void BM_FlagPlainLerp(benchmark::State& State)
{
	UVertMesh* M = BenchFlag();
	std::vector<FVector> P(M->ModelVerts), N(M->ModelVerts);
	FLOAT Frame = 0.f;
	for (auto _ : State)
	{
		Frame += 0.013f;
		if (Frame >= 1.f)
			Frame -= 1.f;
		const FLOAT F = Frame * 8.f;
		const INT I = INT(F);
		const FLOAT Alpha = F - FLOAT(I);
		const INT A = I % 8 * M->ModelVerts, B = (I + 1) % 8 * M->ModelVerts;
		for (INT v = 0; v < M->ModelVerts; v++)
		{
			const FMeshVert &VA = M->Verts(A + v), &VB = M->Verts(B + v);
			const FMeshNorm &NA = M->Normals(A + v), &NB = M->Normals(B + v);
			const FVector PA(FLOAT(VA.X), FLOAT(VA.Y), FLOAT(VA.Z)), PB(FLOAT(VB.X), FLOAT(VB.Y), FLOAT(VB.Z));
			const FVector QA(FLOAT(NA.X) - 512.f, FLOAT(NA.Y) - 512.f, FLOAT(NA.Z) - 512.f);
			const FVector QB(FLOAT(NB.X) - 512.f, FLOAT(NB.Y) - 512.f, FLOAT(NB.Z) - 512.f);
			P[v] = PA + (PB - PA) * Alpha;
			N[v] = QA + (QB - QA) * Alpha;
		}
		for (INT w = 0; w < M->Wedges.Num(); w++)
		{
			FAnimMeshVertex& V = M->VertexStream.Vertices(w);
			V.Position = P[M->Wedges(w).VertexIndex];
			V.Normal = N[M->Wedges(w).VertexIndex];
		}
		benchmark::DoNotOptimize(M->VertexStream.Vertices.GetData());
	}
}
BENCHMARK(BM_FlagPlainLerp)->Apply(ZrBench::Compared);

// The test kit's four-bone character dressed in a box per bone (points
// bound to their bone, the content tools' collapse order and four levels),
// with bone boxes on its spine and arm, in a level of its own, standing in
// its reference pose.
struct FBenchCharacter
{
	ULevel* Level = nullptr;
	USkeletalMesh* Mesh = nullptr;
	AActor* Actor = nullptr;
	USkeletalMeshInstance* Instance = nullptr;
};
UModel* BenchBoneBox(UObject* Outer, const TCHAR* Name, const FVector& Half)
{
	TArray<FPlane> P;
	for (INT a = 0; a < 3; a++)
	{
		FVector N(0, 0, 0);
		(&N.X)[a] = 1.f;
		P.AddItem(FPlane(N, (&Half.X)[a]));
		P.AddItem(FPlane(-N, (&Half.X)[a]));
	}
	FString Error;
	UModel* M = appBspKitBuildConvex(Outer, Name, P, 0, 0, Error);
	if (M)
		M->AddToRoot();
	return M;
}
FBenchCharacter* BenchCharacter()
{
	static FBenchCharacter C;
	if (C.Actor)
		return &C;
	ZrBench::StartEngineObjects();
	C.Level = ZrBench::NewRootedLevel(TEXT("MeshDrawBench"));
	C.Mesh = ZrSkelKit::KitBuildMesh(C.Level->GetOuter());
	C.Mesh->AddToRoot();
	USkeletalMesh* M = C.Mesh;
	// A box of 8 points (one wedge each) and 12 triangles per bone, 10 x 6
	// x 12 about the bone's reference place.
	TArray<FCoords> Ref;
	for (INT b = 0; b < M->RefSkeleton.Num(); b++)
	{
		FCoords R;
		FQuatToFCoordsFast(M->RefSkeleton(b).Orientation, M->RefSkeleton(b).Position, R);
		Ref.AddItem(b ? R.ApplyPivot(Ref(M->RefSkeleton(b).ParentIndex)) : R);
	}
	for (INT b = 0; b < M->RefSkeleton.Num(); b++)
	{
		const INT First = M->RawPoints.Num();
		for (INT c = 0; c < 8; c++)
		{
			const FVector L(c & 1 ? 5.f : -5.f, c & 2 ? 3.f : -3.f, c & 4 ? 12.f : 0.f);
			M->RawPoints.AddItem(Ref(b).Origin + L);
			FMeshWedge* W = new (M->RawWedges) FMeshWedge();
			W->VertexIndex = _WORD(First + c);
			W->U = FLOAT(c & 1);
			W->V = FLOAT((c >> 1) & 1);
			FVertInfluence* I = new (M->RawInfluences) FVertInfluence();
			I->VertexIndex = _WORD(First + c);
			I->BoneIndex = _WORD(b);
			I->Weight = 1.f;
		}
		const INT Quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
		for (const auto& Q : Quads)
		{
			const INT Tri[2][3] = {{Q[0], Q[1], Q[2]}, {Q[0], Q[2], Q[3]}};
			for (const auto& T : Tri)
			{
				VTriangle* V = new (M->RawTriangles) VTriangle();
				for (INT k = 0; k < 3; k++)
					V->WedgeIndex[k] = _WORD(First + T[k]);
				V->MatIndex = BYTE(b % 2);
			}
		}
	}
	M->Materials.AddZeroed(2);
	appBuildCollapseOrder(M);
	appBuildSkeletalLevels(M);
	for (const TCHAR* Bone : {TEXT("Spine"), TEXT("Arm")})
	{
		FSkelBoneBox* B = new (M->BoneCollisionBoxes) FSkelBoneBox();
		B->BoneName = FName(Bone);
		B->Offset = FVector(0, 0, 6);
		B->Radii = FVector(5, 3, 6);
		M->BoneCollisionBoxModels.AddItem(BenchBoneBox(C.Level->GetOuter(), *FString::Printf(TEXT("BenchBox%s"), Bone),
		                                               FVector(5, 3, 6)));
	}
	M->ImpostorScale = FVector(0.4f, 1.2f, 1.f);
	C.Level->GetLevelInfo()->MeshLODFactor = 1.f;
	C.Actor = C.Level->SpawnActor(AActor::StaticClass());
	C.Actor->DrawType = 2;
	C.Actor->Mesh = M;
	C.Actor->DrawScale = 1.f;
	C.Actor->DrawScale3D = FVector(1, 1, 1);
	C.Actor->MeshLODScale = 1.f;
	C.Actor->bUnlit = 1;
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->AddToRoot();
	T->USize = T->VSize = 64;
	C.Actor->Texture = T;
	C.Actor->CollisionRadius = 20.f;
	C.Actor->CollisionHeight = 40.f;
	C.Instance = M->MeshGetInstance(C.Actor)->GetUSkeletalMeshInstance();
	return &C;
}

void RenderCharacter(benchmark::State& State, UBOOL bImpostor)
{
	FBenchCharacter* Found = BenchCharacter();
	if (!Found)
	{
		State.SkipWithError("the character could not be built");
		return;
	}
	FBenchCharacter& C = *Found;
	C.Mesh->ImpostorPresent = bImpostor;
	// The impostor draws past the last level; the mesh itself at level 0.
	// (A zero size term puts the automatic choice past every level.)
	C.Instance->ForcedLodLevel = bImpostor ? 0 : 1;
	C.Instance->CurrentLodLevel = bImpostor ? C.Mesh->LODModels.Num() - 1 : 0;
	const FLOAT SavedRadius = C.Mesh->LODRadius, SavedDivisor = C.Mesh->LODDivisor;
	C.Mesh->LODRadius = 0.f;
	C.Mesh->LODDivisor = 1.f;
	FMeshBenchCounter RI;
	FLevelSceneNode Node(nullptr, nullptr);
	Node.PixelStepX = FVector(0, 1, 0);
	Node.PixelStepY = FVector(0, 0, -1);
	FDynamicActor* Proxy = C.Actor->GetActorRenderData();
	for (auto _ : State)
	{
		GTicks++;
		C.Instance->Render(Proxy, &Node, nullptr, nullptr, &RI);
	}
	benchmark::DoNotOptimize(RI.Draws);
	State.counters["draws"] = benchmark::Counter(FLOAT(RI.Draws) / FLOAT(State.iterations()));
	C.Mesh->ImpostorPresent = 0;
	C.Mesh->LODRadius = SavedRadius;
	C.Mesh->LODDivisor = SavedDivisor;
	C.Instance->ForcedLodLevel = 0;
}
void BM_CharacterRender(benchmark::State& State)
{
	RenderCharacter(State, 0);
}
BENCHMARK(BM_CharacterRender)->Apply(ZrBench::Compared);
void BM_CharacterImpostor(benchmark::State& State)
{
	RenderCharacter(State, 1);
}
BENCHMARK(BM_CharacterImpostor)->Apply(ZrBench::Compared);

// 256 rays across the character's middle.
const std::vector<std::pair<FVector, FVector>>& BenchRays()
{
	static std::vector<std::pair<FVector, FVector>> Rays;
	if (Rays.empty())
		for (INT i = 0; i < 256; i++)
		{
			const FLOAT Y = FLOAT(i % 16) - 8.f, Z = FLOAT(i / 16) * 2.f - 2.f;
			Rays.push_back({FVector(-100, Y, Z), FVector(100, -Y * 0.5f, Z + 1.f)});
		}
	return Rays;
}

// The character's bone boxes (spine and arm) against its cylinder.
void LineChecks(benchmark::State& State, UBOOL bCylinder)
{
	FBenchCharacter* Found = BenchCharacter();
	if (!Found)
	{
		State.SkipWithError("the character could not be built");
		return;
	}
	FBenchCharacter& C = *Found;
	C.Actor->bUseCylinderCollision = bCylinder;
	const auto& Rays = BenchRays();
	INT Hits = 0;
	size_t r = 0;
	for (auto _ : State)
	{
		const auto& R = Rays[r++ % Rays.size()];
		FCheckResult Hit;
		Hits += C.Mesh->LineCheck(Hit, C.Actor, R.second, R.first, FVector(0, 0, 0), 0, 0) == 0;
	}
	State.counters["hits"] = benchmark::Counter(FLOAT(Hits) / FLOAT(State.iterations()));
	C.Actor->bUseCylinderCollision = 0;
}
void BM_BoneBoxLineCheck(benchmark::State& State)
{
	LineChecks(State, 0);
}
BENCHMARK(BM_BoneBoxLineCheck)->Apply(ZrBench::Compared);
void BM_CylinderLineCheck(benchmark::State& State)
{
	LineChecks(State, 1);
}
BENCHMARK(BM_CylinderLineCheck)->Apply(ZrBench::Compared);
} // namespace
