// The procedural fixture's textures (Textures/Procedural.qtx) stepped 30
// times from seeded random bytes, beside the reference model, then drawn
// 1:1 by the real OpenGL device and canvas on Mesa under a virtual X display
// at the fixture's rectangles and read back: every pixel inside a rectangle
// is the palette colour of the model's texel there, every pixel outside is
// the clear colour.
#include "../ReferenceStepper.h"
#include "DisplayTestSupport.h"
#include "ObjectTestSupport.h"
#include "OpenGLDrv.h"
#include "ProceduralFixtureLayout.h"
#include "TestSupport.h"
#include "ZrMalloc.h"
#include "ZrProceduralTextures.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The window, the canvas and the read-back buffer all take their size from W and H, so the index y
// * W + x means the same pixel in each.
enum
{
	W = 640,
	H = 480,
	STEPS = 30,
};

// Adds nothing to UClient. The fixture makes one and publishes it through UTexture::__Client
// before a texture is stepped.
class UProcDisplayClient : public UClient
{
	DECLARE_CLASS(UProcDisplayClient, UClient, CLASS_Transient, FireDisplayTest)
public:
	UProcDisplayClient() {}
};

// Gives the same non-null address on every call, with no UViewport constructed behind it. The
// hooks below ignore their viewport argument and answer from GSurface; a hook that read a field
// through this pointer would find only these bytes.
UViewport* Viewport()
{
	static BYTE Stand[16];
	return reinterpret_cast<UViewport*>(Stand);
}

SDL_Surface* GSurface = nullptr;
void InstallViewportHooks()
{
	// Both sizes are 0 until ResizeViewport has set a mode, and again if a later mode change
	// fails.
	GRenderViewportHooks.GetSizeX = [](UViewport*) { return GSurface ? INT(GSurface->w) : 0; };
	GRenderViewportHooks.GetSizeY = [](UViewport*) { return GSurface ? INT(GSurface->h) : 0; };
	GRenderViewportHooks.ResizeViewport = [](UViewport*, DWORD, INT X, INT Y, UBOOL) -> UBOOL
	{
		// A depth of 0 asks SDL for the display's current depth. SDL owns the surface it returns,
		// so nothing here frees it; null is kept in GSurface and reported as a failed resize.
		GSurface = SDL_SetVideoMode(X, Y, 0, SDL_OPENGL);
		return GSurface != nullptr;
	};
	GRenderViewportHooks.ClearPendingFrame = [](UViewport*) {};
	GRenderViewportHooks.GetGamma = [](UViewport*, FLOAT& B, FLOAT& C, FLOAT& G) -> UBOOL
	{
		// The pixels are later compared with plain palette colours, so these values have to leave
		// colours unchanged to within the tolerance of Near.
		B = C = 0.5f;
		G = 1.f;
		return 1;
	};
}

class FDisplayEnvironment : public testing::Environment
{
public:
	// The display has to be chosen before SDL_Init, because that call opens it.
	void SetUp() override
	{
		std::string Error;
		ASSERT_TRUE(ZrUseFixtureDisplay(ZR_XVFB_DISPLAY_FILE, Error)) << Error;
		Home = ZrUseTempHome("zr-fire-home");
		ASSERT_FALSE(Home.empty());
		// NOPARACHUTE stops SDL from installing its own handlers for fatal signals, so a crash
		// ends the process in the usual way.
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
		InstallViewportHooks();
	}
	void TearDown() override
	{
		ZrTestRemoveTree(Home);
	}

private:
	std::string Home;
};

// Copies the bitmap, one byte per texel, so later ticks do not change the result. A null bitmap
// gives an empty vector, which cannot equal a model's filled one.
std::vector<BYTE> Texels(UFractalTexture* T)
{
	const BYTE* B = T->Bitmap();
	return B ? std::vector<BYTE>(B, B + T->USize * T->VSize) : std::vector<BYTE>();
}
// Works as Texels does, for a picture that another texture reads from. Empty means that no texels
// could be had, and the ice branch checks for that by size.
std::vector<BYTE> SourceTexels(UTexture* T)
{
	const BYTE* B = appFractalSourceTexels(T);
	return B ? std::vector<BYTE>(B, B + T->USize * T->VSize) : std::vector<BYTE>();
}

// Copies the module's 512 random bytes and its position in them. It has to run after the reseed
// and before the first tick, or the model would draw different bytes from the textures.
RefFractal::Random ModuleRandom()
{
	RefFractal::Random R;
	for (INT i = 0; i < 512; i++)
		R.Bytes[i] = UFractalTexture::SpeedRandArr[i];
	R.Index = UFractalTexture::SpeedRindex;
	return R;
}

// The model of each kind of texture, started from the loaded texture.
RefFractal::Fire FireModel(UFireTexture* F)
{
	RefFractal::Fire R;
	R.W = F->USize, R.H = F->VSize, R.Pix = Texels(F);
	// The whole pool is copied, not just the first SparkCount entries; the live count goes over
	// separately in Count.
	for (INT i = 0; i < F->Sparks.Num(); i++)
	{
		const FSpark& S = F->Sparks(i);
		R.Pool.push_back(RefFractal::Spark{S.Type, S.Heat, S.X, S.Y, S.ParamA, S.ParamB, S.ParamC, S.ParamD});
	}
	R.Count = F->SparkCount, R.SparkType = F->SparkType, R.BurnHeat = F->BurnHeat, R.SparkHeat = F->SparkHeat;
	R.SparkFrequency = F->SparkFrequency, R.WrapEdges = F->bWrapEdges, R.StampSparks = F->bStampSparks != 0;
	// The counters and phases come along too, so a texture that was saved part way through a cycle
	// and its model start at the same point.
	R.TickCount = F->TickCount, R.AddPhase = F->AddPhase, R.GlobalPhase = F->GlobalPhase;
	return R;
}
RefFractal::Water WaterModel(UWaterTexture* W, RefFractal::WaterKind Kind)
{
	RefFractal::Water R;
	R.Kind = Kind, R.W = W->USize, R.H = W->VSize, R.Pix = Texels(W);
	// WaveStateBytes gives the length of the height buffer, which is copied separately from the
	// bitmap because the next step is worked out from it.
	R.Heights.assign(W->WaveState, W->WaveState + W->WaveStateBytes());
	for (INT i = 0; i < WATER_MAX_DROPS; i++)
	{
		const FWaterDrop& D = W->Drops[i];
		R.Drops[i] = RefFractal::Drop{D.Type, D.Depth, D.X, D.Y, D.ParamA, D.ParamB, D.ParamC, D.ParamD};
	}
	R.Count = W->DropCount, R.TickCount = W->TickCount, R.AddPhase = W->AddPhase, R.Toggle = W->PhaseToggle;
	// The shading table is copied and not worked out again, so the comparison covers the stepping
	// and not how the table was built.
	for (INT i = 0; i < 1028; i++)
		R.Shade[i] = W->ShadeTable[i];
	return R;
}

class ProceduralDisplay : public testing::Test
{
protected:
	// As a member it exists before SetUp runs, so the check at the end of the test can also see
	// lines logged while the device starts.
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;
	UProcDisplayClient* Client = nullptr;

	void SetUp() override
	{
		ZrObjTest::EnsureObjects();
		GSysCreated = 1;
		GIsClient = GIsServer = 1;
		// The native classes are registered before the packages are loaded, since the package
		// files load onto them.
		RegisterEngineClasses();
		RegisterOpenGLDrvClasses();
		RegisterProceduralTexturesClasses();
		// Static because GFileManager keeps its address after SetUp has returned.
		static FFileManagerLinux Files;
		Files.SetHomeDir(TEXT(""));
		Files.Init(0);
		GFileManager = &Files;
		// The order follows the dependencies: Engine builds on Core, Fire on both, and the texture
		// package needs the Fire classes.
		for (const char* Base : {"/System/Core.q", "/System/Engine.q", "/System/Fire.q", "/Textures/Procedural.qtx"})
		{
			const FString Path = FString(appFromAnsi((std::string(ZR_GAME_DIR) + Base).c_str()));
			ASSERT_NE(UObject::LoadPackage(nullptr, *Path, LF_NoWarning), nullptr) << Base;
		}
		Client = ConstructObject<UProcDisplayClient>(UProcDisplayClient::StaticClass(), UObject::GetTransientPackage());
		Client->NoFractalAnim = 0;
		UTexture::__Client = Client;
		Device = static_cast<UOpenGLRenderDevice*>(
		    UObject::StaticConstructObject(UOpenGLRenderDevice::StaticClass(), UObject::GetTransientPackage()));
		Device->MaxTextureUnits = 8;
		Device->LevelOfAnisotropy = 1;
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(Viewport(), W, H, 0, 4));
	}
	void TearDown() override
	{
		// The pointer is static and would otherwise outlast the test that made the client.
		UTexture::__Client = nullptr;
		// gtest calls TearDown even after a fatal failure in SetUp, so Device may still be null
		// here.
		if (Device)
		{
			Device->Exit(Viewport());
			Device->ConditionalDestroy();
		}
	}
};
} // namespace

IMPLEMENT_CLASS(UProcDisplayClient)

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	// Comes before the tests start, so that engine objects are allocated from an installed
	// allocator.
	appInstallDefaultMalloc();
	// In this style a death-test child runs the program again from main, so the environment below
	// is set up a second time in the child.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// gtest takes ownership of the environment and deletes it.
	testing::AddGlobalTestEnvironment(new FDisplayEnvironment);
	// The run's folder holds the temporary home, also the one a death-test
	// child makes and cannot remove.
	FZrTestTempRoot TempRoot;
	return RUN_ALL_TESTS();
}

// Checks in two stages against the same Expected texels: first each bitmap in memory, then the
// pixels on screen. A failure only in the second stage therefore lies in the upload, the palette
// or the drawing, not in the stepping.
TEST_F(ProceduralDisplay, SteppedTexturesDrawTheirModelsTexels)
{
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("Procedural"));
	ASSERT_NE(Pkg, nullptr);
	UFractalTexture* Textures[ProceduralFixture::NumTiles] = {};
	for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
	{
		Textures[t] = FindObject<UFractalTexture>(Pkg, appFromAnsi(ProceduralFixture::Tiles[t].Name));
		ASSERT_NE(Textures[t], nullptr) << ProceduralFixture::Tiles[t].Name;
		ASSERT_FALSE(Textures[t]->IsRefused()) << ProceduralFixture::Tiles[t].Name;
		ASSERT_EQ(Textures[t]->USize, ProceduralFixture::Tiles[t].Size);
	}
	UFractalTexture::ReseedRandomBytes(ProceduralFixture::Seed + 1);
	RefFractal::Random Rng = ModuleRandom();

	// Each texture 30 steps, in tile order, beside its model; the models
	// draw from one stream as the textures do.
	std::vector<std::vector<BYTE>> Expected(ProceduralFixture::NumTiles);
	// One Rng runs through all the tiles. A model that drew one byte too many or too few would put
	// every later random texture out of step, so tile order and step count must be the same on
	// both sides.
	for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
	{
		UFractalTexture* T = Textures[t];
		if (UFireTexture* F = Cast<UFireTexture>(T))
		{
			RefFractal::Fire R = FireModel(F);
			for (INT s = 0; s < STEPS; s++)
			{
				F->ConstantTimeTick();
				R.Step(Rng);
			}
			Expected[t] = R.Pix;
		}
		else if (UIceTexture* I = Cast<UIceTexture>(T))
		{
			RefFractal::Ice R;
			R.W = I->USize, R.H = I->VSize, R.Pix = Texels(I);
			R.Glass = SourceTexels(I->GlassTexture);
			R.Picture = SourceTexels(I->SourceTexture);
			R.PanStyle = I->PanStyle, R.HorizPanSpeed = I->HorizPanSpeed, R.VertPanSpeed = I->VertPanSpeed;
			R.SwingRate = I->SwingRate, R.SwingSize = I->SwingSize, R.MoveGlass = I->bMoveGlass;
			R.TimeCounter = I->TimeCounter, R.BaseU = I->BaseU, R.BaseV = I->BaseV;
			R.LastU = I->LastU, R.LastV = I->LastV, R.ForceRedraw = I->bForceRedraw != 0;
			// The glass and the picture must each have one texel for each texel of the result. An
			// empty vector from SourceTexels stops here, before the model steps.
			ASSERT_EQ(R.Glass.size(), R.Pix.size());
			ASSERT_EQ(R.Picture.size(), R.Pix.size());
			for (INT s = 0; s < STEPS; s++)
			{
				I->ConstantTimeTick();
				// Takes no Rng: the ice model draws nothing from the shared stream, so it leaves
				// the position for the following tiles alone.
				R.Step();
			}
			Expected[t] = R.Pix;
		}
		else
		{
			UWaterTexture* Wt = Cast<UWaterTexture>(T);
			ASSERT_NE(Wt, nullptr);
			// Wet is what remains when the texture is neither Wave nor Fluid. Only that kind gets
			// a Picture below.
			const RefFractal::WaterKind Kind = Cast<UWaveTexture>(T)    ? RefFractal::WaterKind::Wave
			                                   : Cast<UFluidTexture>(T) ? RefFractal::WaterKind::Fluid
			                                                            : RefFractal::WaterKind::Wet;
			RefFractal::Water R = WaterModel(Wt, Kind);
			if (UWetTexture* Wet = Cast<UWetTexture>(T))
				R.Picture = SourceTexels(Wet->SourceTexture);
			for (INT s = 0; s < STEPS; s++)
			{
				Wt->ConstantTimeTick();
				R.Step(Rng);
			}
			Expected[t] = R.Pix;
		}
		// Fatal, because the screen stage takes Expected as the truth.
		ASSERT_EQ(Texels(T), Expected[t]) << ProceduralFixture::Tiles[t].Name;
	}

	FRenderInterface* RI = Device->Lock(Viewport(), nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	const FColor Clear(0, 0, 0, 255);
	RI->Clear(1, Clear, 1, 1.0f, 0, 0);
	UCanvas* Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
	Canvas->Batcher = new FCanvasUtil(nullptr, RI);
	Canvas->Batcher->SetSize(W, H);
	Canvas->ColorScale = FPlane(1, 1, 1, 1);
	Canvas->RenderStyle = 1;
	Canvas->ClipWidth = W;
	Canvas->ClipHeight = H;
	for (const ProceduralFixture::FTile& Tile : ProceduralFixture::Tiles)
	{
		UTexture* T = FindObject<UTexture>(Pkg, appFromAnsi(Tile.Name));
		const FLOAT S = FLOAT(Tile.Size);
		// Target and source are both S by S, so one texel falls on one pixel and no scaling mixes
		// neighbours.
		Canvas->DrawTile(T, FLOAT(Tile.L), FLOAT(Tile.T), S, S, 0.f, 0.f, S, S, 0.f, FPlane(1, 1, 1, 1),
		                 FPlane(0, 0, 0, 0));
	}
	// Tiles still waiting in the batch have to reach the device before the batcher is deleted and
	// the frame is unlocked. The canvas object lives on, so its pointer is cleared as well.
	Canvas->Batcher->Flush();
	delete Canvas->Batcher;
	Canvas->Batcher = nullptr;
	Device->Unlock(RI);
	std::vector<FColor> Pixels(W * H);
	Device->ReadPixels(Viewport(), Pixels.data(), 0);

	// The bytes widen to int before the subtraction, and the larger comes first, so nothing wraps.
	// 100 against 102 passes, 100 against 103 does not.
	auto Near = [](BYTE A, BYTE B) { return (A > B ? A - B : B - A) <= 2; };
	INT Stray = 0;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
		{
			const FColor P = Pixels[y * W + x];
			// Stays -1 for a pixel outside the tiles. The far edges are exclusive: a tile at L 10
			// with Size 64 holds x from 10 to 73.
			INT In = -1;
			for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
			{
				const ProceduralFixture::FTile& Tile = ProceduralFixture::Tiles[t];
				if (x >= Tile.L && x < Tile.L + Tile.Size && y >= Tile.T && y < Tile.T + Tile.Size)
					In = t;
			}
			if (In < 0)
			{
				// Adds 1 for a pixel where any channel differs. No tolerance is given here, and
				// alpha is not compared.
				Stray += P.R != Clear.R || P.G != Clear.G || P.B != Clear.B;
				continue;
			}
			const ProceduralFixture::FTile& Tile = ProceduralFixture::Tiles[In];
			// Turns the screen position into a texel index. With L 100, T 50 and Size 64, pixel
			// 103,52 is texel 3 + 2 * 64 = 131.
			const BYTE Texel = Expected[In][(x - Tile.L) + (y - Tile.T) * Tile.Size];
			const FColor E = Textures[In]->Palette->Colors(Texel);
			if (!Near(P.R, E.R) || !Near(P.G, E.G) || !Near(P.B, E.B))
			{
				ADD_FAILURE() << Tile.Name << " pixel " << x << "," << y << " is " << INT(P.R) << "," << INT(P.G) << ","
				              << INT(P.B) << ", texel " << INT(Texel) << " is " << INT(E.R) << "," << INT(E.G) << ","
				              << INT(E.B);
				// Stops at the first wrong pixel, since one bad tile could otherwise report
				// thousands.
				return;
			}
		}
	EXPECT_EQ(Stray, 0);
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
