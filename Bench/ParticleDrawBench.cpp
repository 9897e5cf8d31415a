// Emitters drawn on the OpenGL device (640x480 under Xvfb, DISPLAY set;
// skipped without one), each frame finished with glFinish: 16,000 sprites
// through AEmitter::Render against a raw GL loop drawing the same quads
// with the same texture and blending, and a beam emitter of 64 particles of
// 64 fine points alike. The counters give particles per second.
#include "EngineBenchSupport.h"
#include "ParticleBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
typedef UOpenGLRenderDevice GL;

const INT BenchSprites = 16000;
const INT BenchBeams = 64, BenchBeamPoints = 64;

struct FDrawBench
{
	UOpenGLRenderDevice* Device = nullptr;
	ULevel* Level = nullptr;
	AEmitter* Sprites = nullptr;
	AEmitter* Beams = nullptr;
	USpriteEmitter* Sprite = nullptr;
	UTexture* Texture = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* Viewer = nullptr;

	AEmitter* NewActor()
	{
		AEmitter* A = static_cast<AEmitter*>(Level->SpawnActor(AEmitter::StaticClass(), NAME_None, FVector(0, 0, 0)));
		A->Initialize();
		return A;
	}
	template <class T> T* NewEmitter(AEmitter* A, INT Slots)
	{
		T* E = ConstructObject<T>(T::StaticClass(), UObject::GetTransientPackage());
		E->AddToRoot();
		E->MaxParticles = Slots;
		E->LifetimeRange = FRange(1.e6f);
		E->ColorTintRange = FRangeVector(1.f);
		E->InitialSizeRange = FRangeVector(4.f);
		E->LowDetailShare = 1.f;
		E->Opacity = 1.f;
		E->Texture = Texture;
		E->DrawStyle = PTDS_Translucent;
		E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
		A->Emitters.AddItem(E);
		E->Initialize(Slots);
		E->Owner = A;
		return E;
	}

	FDrawBench()
	{
		Device = ZrBench::GLDevice(0);
		if (!Device)
			return;
		ZrBench::StartEngineObjects();
		Level = ZrBench::NewRootedLevel(TEXT("ParticleDrawBench"));
		Texture = ZrBench::NewParticleBenchTexture(TEXT("ParticleBenchTexture"));
		Viewport = ZrBench::NewBenchSceneViewport(Level, SHOW_Particles);
		Viewer = static_cast<APlayerController*>(Viewport->Actor);
		// The sprites: a 160 x 100 grid 400 units ahead of the eye.
		Sprites = NewActor();
		Sprite = NewEmitter<USpriteEmitter>(Sprites, BenchSprites);
		for (INT i = 0; i < BenchSprites; i++)
		{
			FParticle& P = Sprite->Particles(i);
			P.Flags = PF_Active;
			P.Location = P.OldLocation = FVector(400, FLOAT(i % 160) * 4.f - 320.f, FLOAT(i / 160) * 4.f - 200.f);
			P.Size = FVector(2, 2, 2);
			P.Color = FColor(255, 255, 255, 255);
			P.Lifetime = 1.e6f;
			P.Subdivision = -1;
		}
		Sprite->UsedSlots = Sprite->LiveParticleCount = BenchSprites;
		// The beams: 64 straight beams of 64 points across the view.
		Beams = NewActor();
		UBeamEmitter* B = NewEmitter<UBeamEmitter>(Beams, 0);
		B->CoarsePointCount = 2;
		B->FinePointCount = BenchBeamPoints;
		B->BranchEmitter = -1;
		B->TextureUScale = B->TextureVScale = 1.f;
		B->Initialize(BenchBeams);
		B->Owner = Beams;
		for (INT i = 0; i < BenchBeams; i++)
		{
			FParticle& P = B->Particles(i);
			P.Flags = PF_Active;
			P.Size = FVector(2, 2, 2);
			P.Color = FColor(255, 255, 255, 255);
			for (INT j = 0; j < BenchBeamPoints; j++)
			{
				B->BeamData(i * BenchBeamPoints + j).Location =
				    FVector(400, FLOAT(j) * 10.f - 320.f, FLOAT(i) * 6.f - 190.f);
				B->BeamData(i * BenchBeamPoints + j).Fraction = FLOAT(j) / FLOAT(BenchBeamPoints - 1);
			}
		}
		B->UsedSlots = B->LiveParticleCount = BenchBeams;
	}
};
FDrawBench& DrawState()
{
	static FDrawBench B;
	return B;
}

// One frame of an emitter actor: lock, clear, the camera, Render, unlock,
// glFinish.
void DrawActor(benchmark::State& State, AEmitter* Actor, INT Items)
{
	FDrawBench& B = DrawState();
	if (!B.Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	FCameraSceneNode Scene(B.Viewport, nullptr, B.Viewer, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	for (auto _ : State)
	{
		FRenderInterface* RI = B.Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.f, 0, 0);
		RI->SetTransform(TT_WorldToCamera, Scene.WorldToView);
		RI->SetTransform(TT_CameraToScreen, Scene.ViewToScreen);
		Actor->Render(nullptr, &Scene, nullptr, RI);
		B.Device->Unlock(RI);
		GL::glFinish();
	}
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * Items, benchmark::Counter::kIsRate);
}

void BM_ParticleSpritesDevice(benchmark::State& State)
{
	DrawActor(State, DrawState().Sprites, BenchSprites);
}
BENCHMARK(BM_ParticleSpritesDevice)->Unit(benchmark::kMillisecond);

void BM_ParticleBeamsDevice(benchmark::State& State)
{
	DrawActor(State, DrawState().Beams, BenchBeams);
}
BENCHMARK(BM_ParticleBeamsDevice)->Unit(benchmark::kMillisecond);

struct FRawVertex
{
	FLOAT X, Y, Z;
	DWORD Color;
	FLOAT U, V;
};

// The raw loop's frame: the same texture bound once, additive blending,
// the camera's matrices, and the vertices (built on the CPU each frame as
// the emitter builds them) drawn as 16-bit indexed triangles in draws of
// at most MaxVertices vertices.
void DrawRaw(benchmark::State& State, INT Items, const std::vector<FRawVertex>& Vertices,
             const std::vector<_WORD>& Indices, INT VerticesPerDraw, INT IndicesPerDraw)
{
	FDrawBench& B = DrawState();
	if (!B.Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	FCameraSceneNode Scene(B.Viewport, nullptr, B.Viewer, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	// The emitters' texels.
	std::vector<BYTE> Texels(8 * 8 * 4);
	for (INT t = 0; t < 64; t++)
	{
		Texels[t * 4] = 255, Texels[t * 4 + 1] = 160, Texels[t * 4 + 2] = 64, Texels[t * 4 + 3] = 128;
	}
	const GLuint Name = ZrBench::UploadRawParticleTexture(B.Device, Texels);
	std::vector<FRawVertex> Frame(Vertices.size());
	for (auto _ : State)
	{
		ZrBench::BeginRawParticleFrame(Scene.ViewToScreen, &Scene.WorldToView, Name);
		std::memcpy(Frame.data(), Vertices.data(), Vertices.size() * sizeof(FRawVertex));
		for (size_t First = 0, Index = 0; First < Frame.size(); First += VerticesPerDraw, Index += IndicesPerDraw)
		{
			const FRawVertex* Base = &Frame[First];
			GL::glVertexPointer(3, GL_FLOAT, sizeof(FRawVertex), &Base->X);
			GL::glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FRawVertex), &Base->Color);
			GL::glTexCoordPointer(2, GL_FLOAT, sizeof(FRawVertex), &Base->U);
			const INT Count = INT(std::min(size_t(IndicesPerDraw), Indices.size() - Index));
			GL::glDrawElements(GL_TRIANGLES, Count, GL_UNSIGNED_SHORT, &Indices[Index]);
		}
		GL::glFinish();
	}
	ZrBench::EndRawParticleFrames(Name);
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * Items, benchmark::Counter::kIsRate);
}

void BM_ParticleSpritesRawGL(benchmark::State& State)
{
	FDrawBench& B = DrawState();
	std::vector<FRawVertex> V;
	std::vector<_WORD> I;
	if (B.Device)
	{
		for (INT i = 0; i < BenchSprites; i++)
		{
			const FVector L = B.Sprite->Particles(i).Location;
			const FLOAT Corners[4][2] = {{-2, 2}, {2, 2}, {2, -2}, {-2, -2}};
			for (INT c = 0; c < 4; c++)
				V.push_back({L.X, L.Y + Corners[c][0], L.Z + Corners[c][1], 0xFFFFFFFFu, FLOAT(c == 1 || c == 2),
				             FLOAT(c >= 2)});
		}
		// One index list of PARTICLE_QUADS_PER_DRAW quads, as the device's.
		for (INT q = 0; q < PARTICLE_QUADS_PER_DRAW; q++)
			for (INT k : {0, 1, 2, 0, 2, 3})
				I.push_back(_WORD(q * 4 + k));
	}
	// The quad list repeats for every draw of PARTICLE_QUADS_PER_DRAW quads.
	std::vector<_WORD> All;
	for (INT d = 0; d * PARTICLE_QUADS_PER_DRAW < BenchSprites; d++)
	{
		const INT Quads = std::min(INT(PARTICLE_QUADS_PER_DRAW), BenchSprites - d * PARTICLE_QUADS_PER_DRAW);
		All.insert(All.end(), I.begin(), I.begin() + Quads * 6);
	}
	DrawRaw(State, BenchSprites, V, All, PARTICLE_QUADS_PER_DRAW * 4, PARTICLE_QUADS_PER_DRAW * 6);
}
BENCHMARK(BM_ParticleSpritesRawGL)->Unit(benchmark::kMillisecond);

void BM_ParticleBeamsRawGL(benchmark::State& State)
{
	std::vector<FRawVertex> V;
	std::vector<_WORD> I;
	for (INT i = 0; i < BenchBeams; i++)
		for (INT j = 0; j < BenchBeamPoints; j++)
		{
			const FLOAT Y = FLOAT(j) * 10.f - 320.f, Z = FLOAT(i) * 6.f - 190.f;
			V.push_back({400, Y, Z + 2, 0xFFFFFFFFu, FLOAT(j) / 63.f, 0});
			V.push_back({400, Y, Z - 2, 0xFFFFFFFFu, FLOAT(j) / 63.f, 1});
			if (j + 1 < BenchBeamPoints)
			{
				const INT B = 2 * (i * BenchBeamPoints + j);
				for (INT k : {0, 1, 2, 1, 3, 2})
					I.push_back(_WORD(B + k));
			}
		}
	// All 8,192 vertices fit one 16-bit draw.
	DrawRaw(State, BenchBeams, V, I, INT(V.size()), INT(I.size()));
}
BENCHMARK(BM_ParticleBeamsRawGL)->Unit(benchmark::kMillisecond);
} // namespace
