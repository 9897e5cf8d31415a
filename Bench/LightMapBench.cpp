// Light-map texels: a 256 x 256 light map lit by four point lights,
// computed afresh (cache flushed), against a plain loop with a square root
// per texel giving the same values, and the cached fetch; and the lighting
// build of the FixtureRoom's boxes (no zones) and static light with their
// bitmaps traced, against the same build rendering them on the device.
#include "BenchSupport.h"
#include "BspKit.h"
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureRoomLayout.h"
#include "FixtureRoomRegions.h"
#include "OpenGLDrv.h"
#include "ZrLightMap.h"
#include "ZrSceneNode.h"

#include <SDL/SDL.h>

#include <cmath>
#include <cstdlib>

namespace
{
std::string TCHAR_TO_ANSI_BENCH(const FString& S)
{
	std::string Out;
	for (INT i = 0; i < S.Len(); i++)
		Out += char((*S)[i] & 0xff);
	return Out.empty() ? std::string("no model") : Out;
}

struct FLightMapBench
{
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	UModel* Model = nullptr;
	std::vector<AActor*> Lamps;
	TArray<FColor> Dest;
	ULevel* FixtureLevel = nullptr;
	FString Error;

	FLightMapBench()
	{
		ZrBench::StartObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		LightingTables.Build();
		if (!GCache.IsInitialized())
			GCache.Init(16 << 20, 4096);
		Pkg = UObject::CreatePackage(nullptr, TEXT("LightMapBench"));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		Model = ConstructObject<UModel>(UModel::StaticClass(), Pkg);
		Level->Model = Model;
		FBspSurf Surf;
		Surf.Plane = FPlane(0, 0, 1, 0);
		Model->Surfs.AddItem(Surf);
		FLightMap* L = new (Model->LightMaps) FLightMap();
		L->Level = Level;
		L->SurfaceIndex = 0;
		L->SizeX = L->SizeY = 256;
		L->Origin = FVector(-1024, -1024, 0);
		L->XAxis = FVector(8, 0, 0);
		L->YAxis = FVector(0, 8, 0);
		const FVector Spots[4] = {FVector(-500, -500, 120), FVector(500, -400, 200), FVector(-300, 600, 90),
		                          FVector(400, 450, 300)};
		for (const FVector& P : Spots)
		{
			AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None, P);
			A->LightType = 1;
			A->LightBrightness = 128;
			A->LightRadius = 40;
			FDynamicLight* Record = A->GetLightRenderData();
			Record->Color = FPlane(0.5f, 0.5f, 0.5f, 1.f);
			FLightBitmap B;
			B.LightActor = A;
			B.SizeX = B.SizeY = 256;
			B.MaxX = B.MaxY = 255;
			B.Stride = 32;
			B.Bits.Add(32 * 256);
			for (BYTE& Byte : B.Bits)
				Byte = 0xFF;
			L->Bitmaps.AddItem(B);
			Lamps.push_back(A);
		}
		Dest.AddZeroed(256 * 256);

		// The FixtureRoom's model in a level, its light filled in the leaves.
		FixtureLevel = ULevel::CreateLevel(Pkg, FName(TEXT("FixtureBench")), nullptr, 1);
		FixtureLevel->AddToRoot();
		// No zones (the doorway's portal sheet is not built).
		TArray<FBspKitRegion> Regions = appFixtureRoomRegions();
		for (FBspKitRegion& R : Regions)
			R.Zone = 0;
		FixtureLevel->Model = appBspKitBuildComposite(Pkg, TEXT("BenchLitRoom"), Regions, 0, Error);
		if (FixtureLevel->Model)
		{
			AActor* Lamp = FixtureLevel->SpawnActor(AActor::StaticClass(), NAME_None,
			                                        FVector(FIXROOM_LIGHT.X, FIXROOM_LIGHT.Y, FIXROOM_LIGHT.Z));
			Lamp->bHidden = 1;
			appSetFixtureRoomLight(Lamp);
			for (FBspSurf& Surf : FixtureLevel->Model->Surfs)
				Surf.LightMapScale = FIXROOM_LIGHTMAP_SCALE;
			appBspKitFillLeafLights(FixtureLevel);
		}
	}
};

FLightMapBench& LightMapState()
{
	static FLightMapBench* B = new FLightMapBench();
	return *B;
}

void BM_LightMapTexelsFlushed(benchmark::State& State)
{
	FLightMapBench& B = LightMapState();
	for (auto _ : State)
	{
		GCache.Flush();
		B.Model->LightMaps(0).GetTextureData(0, B.Dest.GetData(), 256 * 4, TEXF_RGBA8, 0);
		benchmark::DoNotOptimize(B.Dest.GetData());
	}
	State.SetItemsProcessed(State.iterations() * 256 * 256);
}
BENCHMARK(BM_LightMapTexelsFlushed)->Apply(ZrBench::Compared);

// The same texels by the direct formula: a square root per texel for its
// distance, no smoothing table (a fully visible bitmap smooths to 254).
void BM_LightMapTexelsPlainLoop(benchmark::State& State)
{
	FLightMapBench& B = LightMapState();
	const FLightMap& L = B.Model->LightMaps(0);
	for (auto _ : State)
	{
		for (INT t = 0; t < 256 * 256; t++)
			B.Dest(t) = FColor(0, 0, 0, 127);
		for (AActor* A : B.Lamps)
		{
			const FDynamicLight& Light = *A->LightRenderData;
			const FLOAT R = std::max(Light.Radius, 1.f);
			const FLOAT H = std::fabs(((Light.Position - L.Origin) | FVector(0, 0, 1)) / Light.Radius);
			for (INT y = 0; y < 256; y++)
				for (INT x = 0; x < 256; x++)
				{
					const FVector V = L.Origin + L.XAxis * (x + 0.5f) + L.YAxis * (y + 0.5f) - Light.Position;
					const FLOAT U = std::sqrt(V.SizeSquared()) / R;
					if (U >= 1.f)
						continue;
					const FLOAT Falloff = U > 0.f ? (1.f - 3.f * U * U + 2.f * U * U * U) / U : 64.f;
					const INT I = std::clamp(INT(254.f * H * Falloff + 0.5f), 0, 255);
					FColor& C = B.Dest(y * 256 + x);
					const INT Add = std::min(255, 2 * I * 64 / 128);
					C.R = BYTE(std::min(255, C.R + Add));
					C.G = BYTE(std::min(255, C.G + Add));
					C.B = BYTE(std::min(255, C.B + Add));
					C.A = 255;
				}
		}
		benchmark::DoNotOptimize(B.Dest.GetData());
	}
	State.SetItemsProcessed(State.iterations() * 256 * 256);
}
BENCHMARK(BM_LightMapTexelsPlainLoop)->Apply(ZrBench::Compared);

void BM_LightMapTexelsCached(benchmark::State& State)
{
	FLightMapBench& B = LightMapState();
	B.Model->LightMaps(0).GetTextureData(0, B.Dest.GetData(), 256 * 4, TEXF_RGBA8, 0);
	for (auto _ : State)
	{
		B.Model->LightMaps(0).GetTextureData(0, B.Dest.GetData(), 256 * 4, TEXF_RGBA8, 0);
		benchmark::DoNotOptimize(B.Dest.GetData());
	}
	State.SetItemsProcessed(State.iterations() * 256 * 256);
}
BENCHMARK(BM_LightMapTexelsCached)->Apply(ZrBench::Compared);

void BM_LightingBuildTraced(benchmark::State& State)
{
	FLightMapBench& B = LightMapState();
	if (!B.FixtureLevel->Model)
	{
		State.SkipWithError(TCHAR_TO_ANSI_BENCH(B.Error).c_str());
		return;
	}
	AActor* Owner = B.FixtureLevel->GetLevelInfo();
	for (auto _ : State)
	{
		B.FixtureLevel->Model->Illuminate(Owner, 0);
		benchmark::DoNotOptimize(B.FixtureLevel->Model->LightMaps.GetData());
	}
}
BENCHMARK(BM_LightingBuildTraced)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

// The same build with the bitmaps rendered on the OpenGL device (a window
// on DISPLAY, e.g. under Xvfb; skipped without one): the level's engine has
// a client whose viewport holds the device, so the build's lighting
// viewport renders every bitmap into its 512 x 512 target and reads it back
// once per area.
class UBenchLightingClient : public UClient
{
	DECLARE_CLASS(UBenchLightingClient, UClient, CLASS_Transient, EngineBench)
public:
	UBenchLightingClient() {}
	UViewport* NewViewport(FName Name) override
	{
		return ConstructObject<UViewport>(UViewport::StaticClass(), this, Name);
	}
};

struct FLightingDevice
{
	UEngine* Engine = nullptr;
	UViewport* Window = nullptr;
	FString Why;
};

// The window and its device, made on first use.
FLightingDevice& LightingDevice()
{
	static FLightingDevice* D = nullptr;
	if (D)
		return *D;
	D = new FLightingDevice();
	if (!std::getenv("DISPLAY"))
	{
		D->Why = TEXT("no display (set DISPLAY, e.g. under Xvfb)");
		return *D;
	}
	setenv("SDL_VIDEODRIVER", "x11", 0);
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0)
	{
		D->Why = TEXT("SDL has no video");
		return *D;
	}
	RegisterOpenGLDrvClasses();
	UObject* Transient = UObject::GetTransientPackage();
	D->Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
	UClient* Client = ConstructObject<UBenchLightingClient>(UBenchLightingClient::StaticClass(), Transient);
	D->Engine->Client = Client;
	D->Window = Client->NewViewport(FName(TEXT("BenchWindow")));
	for (UObject* O : std::initializer_list<UObject*>{D->Engine, Client, D->Window})
		O->AddToRoot();
	UOpenGLRenderDevice* Device = static_cast<UOpenGLRenderDevice*>(
	    UObject::StaticConstructObject(UOpenGLRenderDevice::StaticClass(), Transient));
	Device->AddToRoot();
	Device->MaxTextureUnits = 8;
	Device->LevelOfAnisotropy = 1;
	Device->Init();
	D->Window->RenDev = Device;
	return *D;
}

void BM_LightingBuildDevice(benchmark::State& State)
{
	FLightMapBench& B = LightMapState();
	if (!B.FixtureLevel->Model)
	{
		State.SkipWithError(TCHAR_TO_ANSI_BENCH(B.Error).c_str());
		return;
	}
	FLightingDevice& D = LightingDevice();
	if (!D.Engine)
	{
		State.SkipWithError(TCHAR_TO_ANSI_BENCH(D.Why).c_str());
		return;
	}
	// The viewports answer their own sizes (another benchmark may have
	// hooked its window in); the window is a 640 x 480 SDL surface.
	const FRenderViewportHooks Saved = GRenderViewportHooks;
	GRenderViewportHooks.GetSizeX = [](UViewport* V) { return V ? V->SizeX : 0; };
	GRenderViewportHooks.GetSizeY = [](UViewport* V) { return V ? V->SizeY : 0; };
	GRenderViewportHooks.ResizeViewport = [](UViewport* V, DWORD, INT X, INT Y, UBOOL) -> UBOOL
	{
		if (!V || !SDL_SetVideoMode(X, Y, 0, SDL_OPENGL))
			return 0;
		V->SizeX = X;
		V->SizeY = Y;
		return 1;
	};
	UOpenGLRenderDevice* Device = static_cast<UOpenGLRenderDevice*>(D.Window->RenDev);
	if (!Device->SetRes(D.Window, 640, 480, 0, 4))
	{
		GRenderViewportHooks = Saved;
		State.SkipWithError("the device found no mode");
		return;
	}
	AActor* Owner = B.FixtureLevel->GetLevelInfo();
	B.FixtureLevel->Engine = D.Engine;
	for (auto _ : State)
	{
		B.FixtureLevel->Model->Illuminate(Owner, 0);
		benchmark::DoNotOptimize(B.FixtureLevel->Model->LightMaps.GetData());
	}
	B.FixtureLevel->Engine = nullptr;
	GRenderViewportHooks = Saved;
}
BENCHMARK(BM_LightingBuildDevice)->Unit(benchmark::kMillisecond)->Apply(ZrBench::Compared);

} // namespace
IMPLEMENT_CLASS(UBenchLightingClient)
