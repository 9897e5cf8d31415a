// The legacy particles: the shared update of 400 particles (ageing,
// gravity, drag, bounds, the vertex count) beside a plain Euler loop over
// the same 400; and drawing on the OpenGL device (640x480 under Xvfb,
// DISPLAY set; skipped without one), each frame finished with glFinish:
// the seven draw styles at 400 particles, 400 sprites alone and the
// weather's 5,400 streaks through the actor renderer
// (FDynamicActor::Render), each against a raw GL loop drawing the same
// quads (caught from one device frame), and the device frame with nothing
// drawn.
#include "EngineBenchSupport.h"
#include "ParticleBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
	// The update's own sprite emitter: its particles move on, the drawn
	// ones stay where they are.
	AxEmitter* Updated = nullptr;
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
		Updated = NewEmitter(PDS_Sprite);
		Weather = static_cast<AxWeatherEffect*>(Level->SpawnActor(AxWeatherEffect::StaticClass()));
		Weather->DrawType = DT_Particle;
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
		// The weather draws only with the client's switch on.
		if (UClient* Client = Cast<UClient>(Viewport->GetOuter()))
			Client->WeatherEffects = 1;
	}
};
FLegacyBench& LegacyState()
{
	static FLegacyBench B;
	return B;
}

void BM_LegacyUpdate400(benchmark::State& State)
{
	AxEmitter* E = LegacyState().Updated;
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
	double Samples = 0;
	auto Frame = [&](UBOOL bCount)
	{
		FRenderInterface* RI = B.Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.f, 0, 0);
		RI->SetTransform(TT_WorldToCamera, Camera.WorldToView);
		RI->SetTransform(TT_CameraToScreen, Camera.ViewToScreen);
		appSetPclRenderInterface(RI);
		if (bCount)
			Samples = ZrBench::FrameSamples([&]() { Draw(&Scene, RI); });
		else
			Draw(&Scene, RI);
		appSetPclRenderInterface(nullptr);
		B.Device->Unlock(RI);
		GL::glFinish();
	};
	for (auto _ : State)
		Frame(0);
	Frame(1);
	State.counters["samples"] = Samples;
	State.counters["items/s"] = benchmark::Counter(double(State.iterations()) * Items, benchmark::Counter::kIsRate);
}

// An actor as the scene renderer draws it: its record made and updated,
// then drawn through the actor renderer.
void LegacyActorDraw(AActor* A, FLevelSceneNode* Scene, FRenderInterface* RI)
{
	FDynamicActor Record(A);
	Record.Update();
	Record.Render(Scene, nullptr, nullptr, RI);
}

void BM_LegacySevenStylesDevice(benchmark::State& State)
{
	LegacyFrames(State, 7 * LegacyBenchParticles,
	             [](FLevelSceneNode* Scene, FRenderInterface* RI)
	             {
		             for (AxEmitter* E : LegacyState().Styles)
			             LegacyActorDraw(E, Scene, RI);
	             });
}
BENCHMARK(BM_LegacySevenStylesDevice)->Unit(benchmark::kMillisecond);

// The frame with nothing drawn: what every device frame above costs
// before its particles.
void BM_LegacyEmptyDeviceFrame(benchmark::State& State)
{
	LegacyFrames(State, 0, [](FLevelSceneNode*, FRenderInterface*) {});
}
BENCHMARK(BM_LegacyEmptyDeviceFrame)->Unit(benchmark::kMillisecond);

void BM_LegacySpritesDevice(benchmark::State& State)
{
	LegacyFrames(State, LegacyBenchParticles, [](FLevelSceneNode* Scene, FRenderInterface* RI)
	             { LegacyActorDraw(LegacyState().Styles[PDS_Sprite], Scene, RI); });
}
BENCHMARK(BM_LegacySpritesDevice)->Unit(benchmark::kMillisecond);

void BM_LegacyWeatherDevice(benchmark::State& State)
{
	LegacyFrames(State, PCL_MAX_WEATHER_QUADS, [](FLevelSceneNode* Scene, FRenderInterface* RI)
	             { LegacyActorDraw(LegacyState().Weather, Scene, RI); });
	INT Visible = 0;
	for (const FWeatherPcl& P : LegacyState().Weather->Particles)
		Visible += P.bVisible;
	State.counters["visible"] = double(Visible);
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
	auto Draw = [&]()
	{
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
	};
	for (auto _ : State)
	{
		ZrBench::BeginRawParticleFrame(Camera.ViewToScreen, nullptr, Name);
		Draw();
		GL::glFinish();
	}
	ZrBench::BeginRawParticleFrame(Camera.ViewToScreen, nullptr, Name);
	State.counters["samples"] = ZrBench::FrameSamples(Draw);
	GL::glFinish();
	ZrBench::EndRawParticleFrames(Name);
	State.counters["items/s"] =
	    benchmark::Counter(double(State.iterations()) * double(Quads.size() / 4), benchmark::Counter::kIsRate);
}

// Passes everything to the device's interface and keeps a copy of every
// legacy quad drawn (the shared quad stream's and the locked dynamic
// buffer's), in camera space as the iterators build them; other draws
// (mesh sections) are counted, not kept.
class FLegacyQuadCatcher : public ZrBench::FForwardingRenderInterface
{
public:
	std::vector<DynamicVertex> Quads;
	INT OtherDraws = 0;

	explicit FLegacyQuadCatcher(FRenderInterface* InReal) : FForwardingRenderInterface(InReal) {}
	INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) override
	{
		Stream = nullptr;
		return Real->SetVertexStreams(Shader, Streams, NumStreams);
	}
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* InStream) override
	{
		Stream = InStream;
		StreamFirst = Real->SetDynamicStream(Shader, InStream);
		return StreamFirst;
	}
	void DrawPrimitive(EPrimitiveType Type, INT FirstIndex, INT NumPrimitives, INT MinIndex, INT MaxIndex) override
	{
		Real->DrawPrimitive(Type, FirstIndex, NumPrimitives, MinIndex, MaxIndex);
		OtherDraws++;
	}
	INT LockDynBuffer(BYTE** OutBuffer, INT NumVertices, INT Stride, DWORD Flags) override
	{
		const INT Granted = Real->LockDynBuffer(OutBuffer, NumVertices, Stride, Flags);
		Locked = Stride == INT(sizeof(DynamicVertex)) && OutBuffer ? *OutBuffer : nullptr;
		LockedCount = Granted;
		return Granted;
	}
	void DrawDynQuads(INT NumQuads) override
	{
		if (Locked && NumQuads > 0 && NumQuads * 4 <= LockedCount)
		{
			const DynamicVertex* V = reinterpret_cast<const DynamicVertex*>(Locked);
			Quads.insert(Quads.end(), V, V + NumQuads * 4);
		}
		Real->DrawDynQuads(NumQuads);
	}
	void DrawQuads(INT FirstVertex, INT NumQuads) override
	{
		if (Stream && Stream->GetStride() == INT(sizeof(DynamicVertex)) && NumQuads > 0)
		{
			std::vector<DynamicVertex> All(size_t(std::max(Stream->GetSize(), 0)) / sizeof(DynamicVertex));
			Stream->GetStreamData(All.data());
			const size_t From = size_t(std::max(FirstVertex - StreamFirst, 0));
			const size_t To = std::min(All.size(), From + size_t(NumQuads) * 4);
			if (From < To)
				Quads.insert(Quads.end(), All.begin() + std::ptrdiff_t(From), All.begin() + std::ptrdiff_t(To));
		}
		Real->DrawQuads(FirstVertex, NumQuads);
	}

private:
	FVertexStream* Stream = nullptr;
	INT StreamFirst = 0;
	BYTE* Locked = nullptr;
	INT LockedCount = 0;
};

// The quads the actors draw in one device frame through the actor
// renderer, back in world space (the raw loop takes them to camera space
// each frame, as the iterators do); OtherDraws the draws not kept.
std::vector<DynamicVertex> LegacyCaught(const std::vector<AActor*>& Actors, INT& OtherDraws)
{
	FLegacyBench& B = LegacyState();
	std::vector<DynamicVertex> Out;
	OtherDraws = 0;
	if (!B.Device)
		return Out;
	FLevelSceneNode Scene(B.Viewport, nullptr);
	const FCameraSceneNode Camera(B.Viewport, nullptr, B.Viewer, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	Scene.WorldToView = Camera.WorldToView;
	Scene.ViewToWorld = Camera.ViewToWorld;
	Scene.ViewLocation = FVector(0, 0, 0);
	FRenderInterface* RI = B.Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
	FLegacyQuadCatcher Catcher(RI);
	Catcher.Clear(1, FColor(0, 0, 0, 0), 1, 1.f, 0, 0);
	Catcher.SetTransform(TT_WorldToCamera, Camera.WorldToView);
	Catcher.SetTransform(TT_CameraToScreen, Camera.ViewToScreen);
	for (AActor* A : Actors)
		LegacyActorDraw(A, &Scene, &Catcher);
	B.Device->Unlock(RI);
	GL::glFinish();
	Out = std::move(Catcher.Quads);
	for (DynamicVertex& V : Out)
		V.Position = Camera.ViewToWorld.TransformFVector(V.Position);
	OtherDraws = Catcher.OtherDraws;
	return Out;
}

// The raw loop over the quads the actors drew on the device.
void LegacyCaughtRaw(benchmark::State& State, const std::vector<AActor*>& Actors)
{
	INT Other = 0;
	const std::vector<DynamicVertex> Quads = LegacyCaught(Actors, Other);
	if (Quads.empty() && LegacyState().Device)
	{
		State.SkipWithError("the actors drew no quads");
		return;
	}
	LegacyRaw(State, Quads);
	State.counters["quads"] = double(Quads.size() / 4);
	State.counters["other draws"] = double(Other);
}

void BM_LegacySevenStylesRawGL(benchmark::State& State)
{
	FLegacyBench& B = LegacyState();
	LegacyCaughtRaw(State, std::vector<AActor*>(B.Styles, B.Styles + 7));
}
BENCHMARK(BM_LegacySevenStylesRawGL)->Unit(benchmark::kMillisecond);

void BM_LegacySpritesRawGL(benchmark::State& State)
{
	LegacyCaughtRaw(State, {LegacyState().Styles[PDS_Sprite]});
}
BENCHMARK(BM_LegacySpritesRawGL)->Unit(benchmark::kMillisecond);

void BM_LegacyWeatherRawGL(benchmark::State& State)
{
	LegacyCaughtRaw(State, {LegacyState().Weather});
}
BENCHMARK(BM_LegacyWeatherRawGL)->Unit(benchmark::kMillisecond);
} // namespace
