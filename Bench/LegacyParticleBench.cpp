// The legacy particles: the shared update of 400 particles (ageing,
// gravity, drag, bounds, the vertex count) beside a plain Euler loop over
// the same 400; and drawing on the OpenGL device (640x480 under Xvfb,
// DISPLAY set; skipped without one), each frame finished with glFinish:
// the seven draw styles at 400 particles through AxEmitter::Render, 400
// sprites and the weather's 5,400 streaks against raw GL loops drawing the
// same quads.
#include "EngineBenchSupport.h"
#include "ParticleBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
typedef UOpenGLRenderDevice GL;

const INT LegacyBenchParticles = 400;

struct FLegacyBench
{
	ULevel* Level = nullptr;
	UTexture* Texture = nullptr;
	AxEmitter* Styles[7] = {};
	AxWeatherEffect* Weather = nullptr;
	UOpenGLRenderDevice* Device = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* Viewer = nullptr;

	// An emitter of 400 still particles in a 20 x 20 grid 400 units ahead.
	AxEmitter* NewEmitter(BYTE Style)
	{
		AxEmitter* E = static_cast<AxEmitter*>(Level->SpawnActor(AxEmitter::StaticClass()));
		E->bContinuous = 1;
		E->DrawStyle = Style;
		E->DrawType = DT_Particle;
		E->MaxParticles = LegacyBenchParticles;
		E->USubdivisions = E->VSubdivisions = 1;
		E->ScaleGlow = 1.f;
		E->DrawScale = 1.f;
		E->Style = 3;
		E->ExtraSpriteSize = 2.f;
		E->MinSpawnDistance = 10.f;
		E->Location = FVector(400, -200, -200);
		E->TargetPoint = FVector(400, 200, 200);
		E->Skins.AddItem(Texture);
		E->Reset();
		E->PreCalc();
		E->MaxParticles = Style == PDS_Beam ? 8 : LegacyBenchParticles;
		for (INT i = 0; i < LegacyBenchParticles; i++)
		{
			ParticleT& P = (*E->GetParticles())(i);
			P.Life = 1.e6f;
			P.InvLifeSpan = 1.e-6f;
			P.Size = 2.f;
			P.Mass = 1.f;
			P.Color = FColor(255, 255, 255, 255);
			P.Location = FVector(400, FLOAT(i % 20) * 20.f - 200.f, FLOAT(i / 20) * 20.f - 200.f);
			P.Velocity = FVector(0, 10, 0);
			P.PrevIndex = SWORD(i - 1);
			P.AxisSpin[0] = BYTE(i % 20 == 0);
		}
		E->LiveParticles = LegacyBenchParticles;
		E->LastSpawned = LegacyBenchParticles - 1;
		E->DrawCount = LegacyBenchParticles * E->Iterator->GetVertexCount(E, nullptr);
		if (Style == PDS_Mesh)
			E->ParticleMesh = nullptr;
		return E;
	}

	FLegacyBench()
	{
		// The device first, then the objects (as the emitter draw benchmark).
		Device = ZrBench::GLDevice(0);
		ZrBench::StartEngineObjects();
		Level = ZrBench::NewRootedLevel(TEXT("LegacyParticleBench"));
		Texture = ZrBench::NewParticleBenchTexture(TEXT("LegacyBenchTexture"));
		for (INT s = 0; s < 7; s++)
			Styles[s] = NewEmitter(BYTE(s));
		Weather = static_cast<AxWeatherEffect*>(Level->SpawnActor(AxWeatherEffect::StaticClass()));
		Weather->NumParticles = PCL_MAX_WEATHER_QUADS;
		Weather->NumCols = Weather->NumRows = 1.f;
		Weather->ScaleGlow = 1.f;
		Weather->Skins.AddItem(Texture);
		Weather->PreCalc();
		for (INT i = 0; i < PCL_MAX_WEATHER_QUADS; i++)
		{
			FWeatherPcl& P = Weather->Particles(i);
			P.Life = 0.5f;
			P.InvLifeSpan = 0.f;
			P.Size = 1.f;
			P.DistanceFade = 1.f;
			P.Velocity = FVector(0, 0, -300);
			P.Location = FVector(400, FLOAT(i % 90) * 8.f - 360.f, FLOAT(i / 90) * 8.f - 240.f);
		}
		if (!Device)
			return;
		Viewport = ZrBench::NewBenchSceneViewport(Level, 0);
		Viewer = static_cast<APlayerController*>(Viewport->Actor);
	}
};
FLegacyBench& LegacyState()
{
	static FLegacyBench B;
	return B;
}

void BM_LegacyUpdate400(benchmark::State& State)
{
	AxEmitter* E = LegacyState().Styles[PDS_Sprite];
	E->PhysicsVolume = nullptr;
	for (auto _ : State)
	{
		E->DeltaTime = 0.001f;
		E->StartParticles = 0;
		sSpriteIterator.Update(E);
		benchmark::DoNotOptimize(E->DrawCount);
	}
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * LegacyBenchParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LegacyUpdate400);

// The same 400 records moved by semi-implicit Euler with gravity and drag
// and boxed, and nothing else.
void BM_LegacyEulerBaseline400(benchmark::State& State)
{
	std::vector<ParticleT> P(LegacyBenchParticles);
	for (INT i = 0; i < LegacyBenchParticles; i++)
	{
		P[i] = {};
		P[i].Life = 1.e6f;
		P[i].Velocity = FVector(0, 10, 0);
	}
	const FVector G(0, 0, -0.35f * 950.f * 0.001f);
	for (auto _ : State)
	{
		FBox Box(0);
		for (ParticleT& Q : P)
		{
			Q.Life -= 0.001f;
			Q.Velocity += G * Q.Mass;
			Q.Location += Q.Velocity * 0.001f;
			Q.Velocity *= 1.f - 0.001f * 0.1f;
			Box += Q.Location;
		}
		benchmark::DoNotOptimize(Box);
	}
	State.counters["particles/s"] =
	    benchmark::Counter(double(State.iterations()) * LegacyBenchParticles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LegacyEulerBaseline400);

// One frame: lock, clear, the camera, the draws, unlock, glFinish.
template <typename FDraw> void LegacyFrames(benchmark::State& State, INT Items, FDraw&& Draw)
{
	FLegacyBench& B = LegacyState();
	if (!B.Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	FLevelSceneNode Scene(B.Viewport, nullptr);
	const FCameraSceneNode Camera(B.Viewport, nullptr, B.Viewer, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	Scene.WorldToView = Camera.WorldToView;
	Scene.ViewToWorld = Camera.ViewToWorld;
	Scene.ViewLocation = FVector(0, 0, 0);
	for (auto _ : State)
	{
		FRenderInterface* RI = B.Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.f, 0, 0);
		RI->SetTransform(TT_WorldToCamera, Camera.WorldToView);
		RI->SetTransform(TT_CameraToScreen, Camera.ViewToScreen);
		appSetPclRenderInterface(RI);
		Draw(&Scene, RI);
		appSetPclRenderInterface(nullptr);
		B.Device->Unlock(RI);
		GL::glFinish();
	}
	State.counters["items/s"] = benchmark::Counter(double(State.iterations()) * Items, benchmark::Counter::kIsRate);
}

void BM_LegacySevenStylesDevice(benchmark::State& State)
{
	LegacyFrames(State, 7 * LegacyBenchParticles,
	             [](FLevelSceneNode* Scene, FRenderInterface* RI)
	             {
		             for (AxEmitter* E : LegacyState().Styles)
			             E->Render(Scene, RI);
	             });
}
BENCHMARK(BM_LegacySevenStylesDevice)->Unit(benchmark::kMillisecond);

void BM_LegacySpritesDevice(benchmark::State& State)
{
	LegacyFrames(State, LegacyBenchParticles, [](FLevelSceneNode* Scene, FRenderInterface* RI)
	             { LegacyState().Styles[PDS_Sprite]->Render(Scene, RI); });
}
BENCHMARK(BM_LegacySpritesDevice)->Unit(benchmark::kMillisecond);

void BM_LegacyWeatherDevice(benchmark::State& State)
{
	LegacyFrames(State, PCL_MAX_WEATHER_QUADS,
	             [](FLevelSceneNode* Scene, FRenderInterface* RI) { LegacyState().Weather->Render(Scene, RI); });
}
BENCHMARK(BM_LegacyWeatherDevice)->Unit(benchmark::kMillisecond);

// The raw loop: the quads built on the CPU in camera space each frame, as
// the iterators build them, drawn as 16-bit indexed triangles with the
// texture bound once.
void LegacyRaw(benchmark::State& State, const std::vector<DynamicVertex>& Quads)
{
	FLegacyBench& B = LegacyState();
	if (!B.Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	const FCameraSceneNode Camera(B.Viewport, nullptr, B.Viewer, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	const GLuint Name = ZrBench::UploadRawParticleTexture(B.Device, std::vector<BYTE>(8 * 8 * 4, 200));
	std::vector<_WORD> Indices;
	for (size_t q = 0; q < Quads.size() / 4 && q < 16384; q++)
		for (INT k : {0, 1, 2, 0, 2, 3})
			Indices.push_back(_WORD(q * 4 + k));
	std::vector<DynamicVertex> Frame(Quads.size());
	for (auto _ : State)
	{
		ZrBench::BeginRawParticleFrame(Camera.ViewToScreen, nullptr, Name);
		for (size_t v = 0; v < Frame.size(); v++)
		{
			Frame[v] = Quads[v];
			Frame[v].Position = Camera.WorldToView.TransformFVector(Quads[v].Position);
		}
		for (size_t First = 0; First < Frame.size(); First += 16384 * 4)
		{
			const DynamicVertex* Base = &Frame[First];
			GL::glVertexPointer(3, GL_FLOAT, sizeof(DynamicVertex), &Base->Position);
			GL::glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DynamicVertex), &Base->Color);
			GL::glTexCoordPointer(2, GL_FLOAT, sizeof(DynamicVertex), &Base->U);
			const size_t Left = (Frame.size() - First) / 4;
			GL::glDrawElements(GL_TRIANGLES, GLsizei((Left < 16384 ? Left : 16384) * 6), GL_UNSIGNED_SHORT,
			                   Indices.data());
		}
		GL::glFinish();
	}
	ZrBench::EndRawParticleFrames(Name);
	State.counters["items/s"] =
	    benchmark::Counter(double(State.iterations()) * double(Quads.size() / 4), benchmark::Counter::kIsRate);
}

// World-space quads of half size H around each point.
std::vector<DynamicVertex> LegacyQuadsAround(const std::vector<FVector>& Points, FLOAT H)
{
	std::vector<DynamicVertex> V;
	for (const FVector& P : Points)
	{
		const FLOAT C[4][2] = {{0, -H}, {H, 0}, {0, H}, {-H, 0}};
		for (INT c = 0; c < 4; c++)
			V.push_back({FVector(P.X, P.Y + C[c][0], P.Z + C[c][1]), 0xFFFFFFFFu, FLOAT(c < 2), FLOAT(c == 0 || c == 3)});
	}
	return V;
}

void BM_LegacySpritesRawGL(benchmark::State& State)
{
	std::vector<FVector> Points;
	for (INT i = 0; i < LegacyBenchParticles; i++)
		Points.push_back((*LegacyState().Styles[PDS_Sprite]->GetParticles())(i).Location);
	Points.push_back(LegacyState().Styles[PDS_Sprite]->Location);
	LegacyRaw(State, LegacyQuadsAround(Points, 2.f));
}
BENCHMARK(BM_LegacySpritesRawGL)->Unit(benchmark::kMillisecond);

void BM_LegacyWeatherRawGL(benchmark::State& State)
{
	std::vector<FVector> Points;
	for (INT i = 0; i < PCL_MAX_WEATHER_QUADS; i++)
		Points.push_back(LegacyState().Weather->Particles(i).Location);
	LegacyRaw(State, LegacyQuadsAround(Points, 1.f));
}
BENCHMARK(BM_LegacyWeatherRawGL)->Unit(benchmark::kMillisecond);
} // namespace
