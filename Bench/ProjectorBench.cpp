// Projectors: the static-mesh clipper on a 20,000-triangle grid of which
// half lies in the volume, against only transforming its vertices into
// projector space; and 1,000 BSP decal pieces drawn through one projector
// batch against one draw of the same vertices prepared beforehand (a
// render interface that fetches the stream and index data as a device
// would, no GL).
#include "EngineBenchSupport.h"

#include "ZrProjector.h"
#include "ZrProjectorBatch.h"
#include "ZrSceneNode.h"
#include "ZrTexture.h"
#include "ZrTriangleClipper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
struct FProjectorBench
{
	AProjector* Projector = nullptr;
	FProjectorRenderInfo* Info = nullptr;
	// A 100 x 100 quad grid (20,000 triangles) in the plane x = 100, from
	// y = -128 to 384: half of it lies in the volume.
	TArray<FVector> Positions, Normals;
	TArray<_WORD> Triangles;
	// 1,000 square pieces on the floor.
	std::vector<FStaticProjectorInfo*> Pieces;

	FProjectorBench()
	{
		ZrBench::StartEngineObjects();
		UObject* Outer = UObject::GetTransientPackage();
		UTexture* Texture = ConstructObject<UTexture>(UTexture::StaticClass(), Outer);
		Texture->AddToRoot();
		Texture->USize = Texture->VSize = 256;
		Projector = ConstructObject<AProjector>(AProjector::StaticClass(), Outer);
		Projector->AddToRoot();
		Projector->DrawScale = 1.f;
		Projector->ProjectedMaterial = Texture;
		Projector->TraceDistance = 1000;
		Projector->bClipStaticMeshes = 1;
		Projector->CalcMatrix();
		Info = new FProjectorRenderInfo(Projector, 0.0, 0.f);
		Info->AddReference();
		const INT N = 100;
		for (INT y = 0; y <= N; y++)
			for (INT x = 0; x <= N; x++)
			{
				Positions.AddItem(FVector(100.f, -128.f + 512.f * x / N, -128.f + 256.f * y / N));
				Normals.AddItem(FVector(-1, 0, 0));
			}
		for (INT y = 0; y < N; y++)
			for (INT x = 0; x < N; x++)
			{
				const _WORD A = _WORD(y * (N + 1) + x), B = _WORD(A + 1), C = _WORD(A + N + 1), D = _WORD(C + 1);
				for (_WORD I : {A, C, B, B, C, D})
					Triangles.AddItem(I);
			}
		for (INT i = 0; i < 1000; i++)
		{
			FStaticProjectorInfo* S = new FStaticProjectorInfo;
			const FLOAT X = FLOAT(i % 40) * 8.f, Y = FLOAT(i / 40) * 8.f;
			const FVector Corners[4] = {{X, Y, 0}, {X + 8, Y, 0}, {X + 8, Y + 8, 0}, {X, Y + 8, 0}};
			for (const FVector& C : Corners)
			{
				FStaticProjectorVertex V;
				V.Position = C;
				V.Attenuation = 1.f;
				S->Vertices.AddItem(V);
			}
			S->RenderInfo = Info->AddReference();
			Pieces.push_back(S);
		}
	}
};

FProjectorBench& ProjectorState()
{
	static FProjectorBench* B = new FProjectorBench;
	return *B;
}

void BM_ProjectorClipGrid(benchmark::State& State)
{
	FProjectorBench& B = ProjectorState();
	INT Records = 0;
	for (auto _ : State)
	{
		TArray<FStaticProjectorInfo*> Out;
		{
			FTriangleClipper Clipper(B.Info, B.Positions, B.Normals, B.Triangles, Out);
		}
		Records = Out.Num();
		for (FStaticProjectorInfo* S : Out)
			S->Release();
	}
	State.counters["records"] = Records;
}
BENCHMARK(BM_ProjectorClipGrid)->Unit(benchmark::kMicrosecond);

void BM_ProjectorTransformGrid(benchmark::State& State)
{
	FProjectorBench& B = ProjectorState();
	std::vector<FVector> Out(B.Positions.Num());
	for (auto _ : State)
	{
		for (INT i = 0; i < B.Positions.Num(); i++)
			Out[i] = B.Info->ProjectionTransform.TransformFVector(B.Positions(i));
		benchmark::DoNotOptimize(Out.data());
	}
}
BENCHMARK(BM_ProjectorTransformGrid)->Unit(benchmark::kMicrosecond);

// Fetches what a device uploads: the dynamic stream's and index buffer's
// data.
class FFetchingRenderInterface : public FIgnoringRenderInterface
{
public:
	std::vector<BYTE> Vertices;
	std::vector<_WORD> Indices;
	INT Draws = 0;
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Vertices.resize(size_t(Stream->GetSize()));
		Stream->GetStreamData(Vertices.data());
		return 0;
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		Indices.resize(size_t(Buffer->GetSize() / 2));
		Buffer->GetContents(Indices.data());
		return 0;
	}
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Draws++; }
};

// A stream and index buffer whose bytes are ready.
class FReadyStream : public FVertexStream
{
public:
	const std::vector<BYTE>* Data = nullptr;
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetStride() override { return PROJECTOR_VERTEX_SIZE; }
	INT GetSize() override { return INT(Data->size()); }
	INT GetComponents(FVertexComponent*) override { return 0; }
	void GetStreamData(void* Dest) override { std::memcpy(Dest, Data->data(), Data->size()); }
	void GetRawStreamData(void** Dest, INT) override { *Dest = nullptr; }
};
class FReadyIndices : public FIndexBuffer
{
public:
	const std::vector<_WORD>* Data = nullptr;
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return INT(Data->size() * 2); }
	void GetContents(void* Dest) override { std::memcpy(Dest, Data->data(), Data->size() * 2); }
	INT GetIndexSize() override { return 2; }
};

// The frame's work for the pieces: batched in scene memory, then drawn.
void DrawPieces(FProjectorBench& B, FRenderInterface& RI)
{
	FMemStackMark Mark(GSceneMem);
	GProjectorBatchList = nullptr;
	for (FStaticProjectorInfo* S : B.Pieces)
		appFindProjectorBatch(S->RenderInfo, nullptr, 0, 4)
		    ->Add(appNewInSceneMem<FStaticBspProjectorPrimitive>(GSceneMem, S));
	appRenderProjectorBatches(nullptr, &RI);
}

void BM_ProjectorBatch1000Pieces(benchmark::State& State)
{
	FProjectorBench& B = ProjectorState();
	FFetchingRenderInterface RI;
	for (auto _ : State)
		DrawPieces(B, RI);
	State.counters["draws/iter"] = benchmark::Counter(RI.Draws, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProjectorBatch1000Pieces)->Unit(benchmark::kMicrosecond);

void BM_ProjectorOneDrawSameVertices(benchmark::State& State)
{
	FProjectorBench& B = ProjectorState();
	// The bytes the batch would send, made once.
	FFetchingRenderInterface Made;
	DrawPieces(B, Made);
	FReadyStream Stream;
	Stream.Data = &Made.Vertices;
	FReadyIndices Indices;
	Indices.Data = &Made.Indices;
	FFetchingRenderInterface RI;
	for (auto _ : State)
	{
		const INT Base = RI.SetDynamicStream(VS_FixedFunction, &Stream);
		const INT First = RI.SetDynamicIndexBuffer(&Indices, Base);
		RI.DrawPrimitive(PT_TriangleList, First, INT(Made.Indices.size() / 3), 0,
		                 INT(Made.Vertices.size() / PROJECTOR_VERTEX_SIZE) - 1);
	}
}
BENCHMARK(BM_ProjectorOneDrawSameVertices)->Unit(benchmark::kMicrosecond);
} // namespace
