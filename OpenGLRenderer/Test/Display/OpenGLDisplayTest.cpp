// The OpenGL device on Mesa under a virtual X display: binding, modes,
// clears read back, the state left after each frame, and the commands that
// ask the driver.
#include "DisplayTestSupport.h"
#include "Kit/RenderTestKit.h"
#include "TestSupport.h"

#include "ZrMalloc.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace ZrRenderTest;

namespace
{
typedef UOpenGLRenderDevice GL;

// The SDL window of the test viewport. ResizeViewport sets the video mode;
// a mode SDL refuses puts the previous one back (without multisample) and
// answers failure.
struct FSDLTestViewport
{
	static SDL_Surface* Surface;
	static INT LastX, LastY;

	static void Install()
	{
		GRenderViewportHooks.GetSizeX = [](UViewport*) { return Surface ? INT(Surface->w) : 0; };
		GRenderViewportHooks.GetSizeY = [](UViewport*) { return Surface ? INT(Surface->h) : 0; };
		GRenderViewportHooks.ResizeViewport = [](UViewport*, DWORD Flags, INT X, INT Y, UBOOL) -> UBOOL {
			const Uint32 SDLFlags = SDL_OPENGL | ((Flags & 0x01) ? SDL_FULLSCREEN : 0);
			if (SDL_Surface* S = SDL_SetVideoMode(X, Y, 0, SDLFlags))
			{
				Surface = S;
				LastX = X;
				LastY = Y;
				return 1;
			}
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
			Surface = SDL_SetVideoMode(LastX, LastY, 0, SDL_OPENGL);
			return 0;
		};
		GRenderViewportHooks.ClearPendingFrame = [](UViewport*) {};
		GRenderViewportHooks.GetGamma = [](UViewport*, FLOAT& B, FLOAT& C, FLOAT& G) -> UBOOL {
			B = 0.5f;
			C = 0.5f;
			G = 1.0f;
			return 1;
		};
	}
};
SDL_Surface* FSDLTestViewport::Surface = nullptr;
INT FSDLTestViewport::LastX = 640;
INT FSDLTestViewport::LastY = 480;

// Points the process at the fixture's display, a temporary home, software
// GL and no gamma changes, and starts SDL's video once.
class FDisplayEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		std::string Error;
		ASSERT_TRUE(ZrUseFixtureDisplay(ZR_XVFB_DISPLAY_FILE, Error)) << Error;
		Home = ZrUseTempHome("zr-gl-home");
		ASSERT_FALSE(Home.empty());
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
		FSDLTestViewport::Install();
	}
	void TearDown() override
	{
		// SDL stays up: quitting unloads the GL driver, and leak reports of
		// what the driver keeps would then name no library.
		ZrTestRemoveTree(Home);
	}

private:
	std::string Home;
};

class OpenGLDisplay : public testing::Test
{
protected:
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;

	void SetUp() override
	{
		Device = NewDevice();
		Device->MaxTextureUnits = 8;
		Device->LevelOfAnisotropy = 1;
		ASSERT_TRUE(Device->Init());
	}
	void TearDown() override
	{
		if (Device)
		{
			Device->Exit(TestViewport());
			Device->ConditionalDestroy();
		}
	}
	void SetRes640()
	{
		ASSERT_TRUE(Device->SetRes(TestViewport(), 640, 480, 0, 4));
		ASSERT_EQ(FSDLTestViewport::Surface->w, 640);
	}
	std::vector<FColor> Read(INT Flags)
	{
		std::vector<FColor> Pixels(640 * 480);
		Device->ReadPixels(TestViewport(), Pixels.data(), Flags);
		return Pixels;
	}
};

// The GL state the frames must leave as SetRes set it.
struct FStateSnapshot
{
	GLint DepthFunc = 0;
	GLboolean DepthMask = 0, AlphaTest = 0, Cull = 0, Fog = 0, OffsetFill = 0;
	GLfloat AlphaRef = 0, OffsetFactor = 0, OffsetUnits = 0;
	GLint FogMode = 0;

	static FStateSnapshot Take()
	{
		FStateSnapshot S;
		GL::glGetIntegerv(GL_DEPTH_FUNC, &S.DepthFunc);
		GL::glGetBooleanv(GL_DEPTH_WRITEMASK, &S.DepthMask);
		S.AlphaTest = GL::glIsEnabled(GL_ALPHA_TEST);
		GL::glGetFloatv(GL_ALPHA_TEST_REF, &S.AlphaRef);
		S.Cull = GL::glIsEnabled(GL_CULL_FACE);
		GL::glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &S.OffsetFactor);
		GL::glGetFloatv(GL_POLYGON_OFFSET_UNITS, &S.OffsetUnits);
		S.OffsetFill = GL::glIsEnabled(GL_POLYGON_OFFSET_FILL);
		S.Fog = GL::glIsEnabled(GL_FOG);
		GL::glGetIntegerv(GL_FOG_MODE, &S.FogMode);
		return S;
	}
	bool operator==(const FStateSnapshot& O) const
	{
		return DepthFunc == O.DepthFunc && DepthMask == O.DepthMask && AlphaTest == O.AlphaTest &&
		       AlphaRef == O.AlphaRef && Cull == O.Cull && OffsetFactor == O.OffsetFactor &&
		       OffsetUnits == O.OffsetUnits && OffsetFill == O.OffsetFill && Fog == O.Fog && FogMode == O.FogMode;
	}
};
} // namespace

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	appInstallDefaultMalloc();
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::AddGlobalTestEnvironment(new FDisplayEnvironment);
	// The run's folder holds the temporary home, also the one a death-test
	// child makes and cannot remove.
	FZrTestTempRoot TempRoot;
	return RUN_ALL_TESTS();
}

TEST_F(OpenGLDisplay, BindsMesaAndSetsTheMode)
{
	SetRes640();
	EXPECT_TRUE(Log.Has("Log: Enter SetRes: 640x480 Fullscreen 0"));
	EXPECT_TRUE(Log.HasPrefix("Log: GL_VENDOR     : "));
	EXPECT_FALSE(Log.HasPrefix("Log: Missing symbols"));
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL: Missing function"));
	EXPECT_EQ(Device->SupportsCubemaps, 1);
	EXPECT_EQ(Device->SupportsDecals, 1);
	EXPECT_EQ(Device->NumTextureUnits, 8);
	const FRenderCaps* Caps = Device->GetRenderCaps();
	EXPECT_EQ(Caps->TerrainLayersPerPass, 1);
	EXPECT_EQ(Caps->TerrainMultiLayerPath, 0);
	EXPECT_EQ(Caps->MergeTerrainBatches, 1);
	EXPECT_EQ(Narrow(GMachineVideo).rfind("llvmpipe", 0), 0u) << Narrow(GMachineVideo);
	EXPECT_TRUE(UOpenGLRenderDevice::SUPPORTS_GL_EXT_bgra);
}

TEST_F(OpenGLDisplay, ClearsReadBackTopDown)
{
	SetRes640();
	FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
	RI->Clear(1, FColor(255, 0, 0), 1, 1.0f, 0, 0);
	Device->Unlock(RI);
	std::vector<FColor> Pixels = Read(0);
	INT Wrong = 0;
	for (const FColor& P : Pixels)
		Wrong += !(P.B == 0 && P.G == 0 && P.R == 255);
	EXPECT_EQ(Wrong, 0);

	RI = Device->Lock(TestViewport(), nullptr, nullptr);
	RI->SetViewport(0, 0, 10, 10);
	RI->Clear(1, FColor(0, 255, 0), 0, 1.0f, 0, 0);
	Device->Unlock(RI);
	Pixels = Read(0);
	Wrong = 0;
	for (INT y = 0; y < 480; y++)
		for (INT x = 0; x < 640; x++)
		{
			const FColor& P = Pixels[y * 640 + x];
			const bool Green = x < 10 && y < 10;
			Wrong += Green ? !(P.G == 255 && P.R == 0) : !(P.R == 255 && P.G == 0);
		}
	EXPECT_EQ(Wrong, 0);

	// Flag 1: rows bottom-up, the green corner at the end.
	Pixels = Read(1);
	EXPECT_EQ(Pixels[479 * 640].G, 255);
	EXPECT_EQ(Pixels[0].G, 0);
}

TEST_F(OpenGLDisplay, EveryFrameLeavesTheDefaultState)
{
	SetRes640();
	const FStateSnapshot Defaults = FStateSnapshot::Take();
	for (INT Frame = 0; Frame < 3; Frame++)
	{
		FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
		RI->SetCullMode(CM_CCW);
		RI->SetZBias(Frame + 2);
		RI->SetDistanceFog(1, 100, 1000, FColor(10, 20, 30));
		RI->PushState();
		RI->SetCullMode(CM_CW);
		RI->SetZBias(9);
		RI->SetViewport(0, 0, 32, 32);
		RI->PopState();
		Device->Unlock(RI);
		EXPECT_TRUE(FStateSnapshot::Take() == Defaults) << Frame;
	}
	Device->Present(TestViewport());
}

TEST_F(OpenGLDisplay, DrawsDynamicQuads)
{
	SetRes640();
	FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 0, 0);
	INT Passes = 0;
	RI->SetMaterial(nullptr, nullptr, nullptr, &Passes);
	// A quad over the whole view in clip space, white.
	BYTE* Buffer = nullptr;
	ASSERT_EQ(RI->LockDynBuffer(&Buffer, 4, 16, DVF_Position | DVF_Diffuse), 4);
	const FLOAT Corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	for (INT v = 0; v < 4; v++)
	{
		const FLOAT P[3] = {Corners[v][0], Corners[v][1], 0.5f};
		appMemcpy(Buffer + v * 16, P, 12);
		const DWORD White = 0xFFFFFFFF;
		appMemcpy(Buffer + v * 16 + 12, &White, 4);
	}
	RI->DrawDynQuads(1);
	Device->Unlock(RI);
	std::vector<FColor> Pixels = Read(0);
	EXPECT_EQ(Pixels[240 * 640 + 320].R, 255);
	EXPECT_EQ(Pixels[240 * 640 + 320].G, 255);
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}

TEST_F(OpenGLDisplay, CommandsAskTheDriver)
{
	SetRes640();
	struct FCase
	{
		const TCHAR* Cmd;
		const char* Line;
	};
	const FCase Cases[] = {
	    {TEXT("SUPPORTEDRESOLUTION WIDTH=800 HEIGHT=600 BITDEPTH=32"), "Log: 1"},
	    {TEXT("SUPPORTEDRESOLUTION WIDTH=800 HEIGHT=600 BITDEPTH=16"), "Log: 0"},
	    {TEXT("FSAAHINT NICEST"), "Log: OpenGL: No FSAA hinting available"},
	};
	for (const FCase& C : Cases)
	{
		Log.Clear();
		EXPECT_TRUE(Device->Exec(C.Cmd, *GLog)) << Narrow(C.Cmd);
		EXPECT_TRUE(Log.Has(C.Line)) << Narrow(C.Cmd) << ::testing::PrintToString(Log.NarrowLines());
	}
}

TEST_F(OpenGLDisplay, MultisampleIsUsedOrRefusedAlive)
{
	// A fresh process: SDL keeps the first window's visual for later modes.
	// llvmpipe under Xvfb offers multisample visuals; a driver that does not
	// gets the refusal with the process alive.
	EXPECT_EXIT(
	    {
		    ZrTest::FStderrLog Err;
		    GLog = &Err;
		    Device->MultisampleBuffers = 1;
		    Device->MultisampleSamples = 4;
		    const UBOOL Ok = Device->SetRes(TestViewport(), 640, 480, 0, 4);
		    std::fprintf(stderr, "multisample context: %s\n", Ok ? "yes" : "refused");
		    std::exit(Ok || FSDLTestViewport::Surface ? 0 : 1);
	    },
	    testing::ExitedWithCode(0),
	    "Using multisample \\(1 buffers, 4 samples\\)|multisample context: refused");
}

/*-----------------------------------------------------------------------------
    Textures, read back from the driver.
-----------------------------------------------------------------------------*/

namespace
{
// A texture of RGBA8 or DXT1 mips filled by a function of (mip, x, y).
class FDisplayTexture : public FTexture
{
public:
	QWORD CacheId = MakeCacheID(CID_Texture);
	INT Revision = 1, W, H, N, Format;
	std::vector<std::vector<BYTE>> Data;

	FDisplayTexture(INT InW, INT InH, INT InN, INT InFormat, BYTE Fill) : W(InW), H(InH), N(InN), Format(InFormat)
	{
		for (INT i = 0; i < N; i++)
			Data.emplace_back(size_t(appTextureMipBytes(Format, std::max(W >> i, 1), std::max(H >> i, 1))), Fill);
	}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return W; }
	INT GetHeight() override { return H; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return N; }
	INT GetFormat() override { return Format; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	void* GetRawTextureData(INT Mip) override { return Data[Mip].data(); }
	void GetTextureData(INT Mip, void* Dest, INT Stride, INT, UBOOL) override
	{
		const INT w = std::max(W >> Mip, 1), h = std::max(H >> Mip, 1);
		for (INT y = 0; y < h; y++)
			memcpy(static_cast<BYTE*>(Dest) + y * Stride, Data[Mip].data() + y * w * 4, size_t(w) * 4);
	}
	void UnloadRawTextureData(INT) override {}
	UObject* GetUTexture() override { return nullptr; }
};

class FDisplayComposite : public FCompositeTexture
{
public:
	QWORD CacheId = MakeCacheID(CID_Texture);
	FDisplayTexture Left{8, 8, 1, TEXF_RGBA8, 0x40}, Right{8, 8, 1, TEXF_RGBA8, 0xC0};
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetWidth() override { return 16; }
	INT GetHeight() override { return 8; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override { return TEXF_RGBA8; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	INT GetNumChildren() override { return 2; }
	FTexture* GetChild(INT Index, INT* X, INT* Y) override
	{
		*X = Index * 8;
		*Y = 0;
		return Index ? static_cast<FTexture*>(&Right) : &Left;
	}
};

std::vector<BYTE> ReadLevel(GLenum Target, INT Level, INT W, INT H)
{
	std::vector<BYTE> Out(size_t(W) * H * 4, 0x11);
	GL::glGetTexImage(Target, Level, GL_BGRA, GL_UNSIGNED_BYTE, Out.data());
	return Out;
}
} // namespace

TEST_F(OpenGLDisplay, TexturesReadBackByLevel)
{
	SetRes640();
	FOpenGLRenderInterface* RI = Device->RenderInterface;

	// 256x256 with 9 mips: levels 0..7.
	FDisplayTexture Big(256, 256, 9, TEXF_RGBA8, 0x80);
	FOpenGLTexture* GLBig = RI->CacheTexture(&Big);
	ASSERT_NE(GLBig, nullptr);
	RI->SetTexture(GLBig);
	GLint MaxLevel = -1, Width = 0;
	GL::glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &MaxLevel);
	EXPECT_EQ(MaxLevel, 7);
	GL::glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &Width);
	EXPECT_EQ(Width, 2);
	GL::glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &Width);
	EXPECT_EQ(Width, 0);
	EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 3, 32, 32)[5], 0x80);

	// A black 1x1 solid colour reads back black.
	FSolidColorTexture Black(FColor(0, 0, 0, 255));
	RI->SetTexture(RI->CacheTexture(&Black));
	const std::vector<BYTE> Texel = ReadLevel(GL_TEXTURE_2D, 0, 1, 1);
	EXPECT_EQ(Texel[0], 0);
	EXPECT_EQ(Texel[1], 0);
	EXPECT_EQ(Texel[2], 0);
	EXPECT_EQ(Texel[3], 255);

	// Two children side by side.
	FDisplayComposite Page;
	RI->SetTexture(RI->CacheTexture(&Page));
	const std::vector<BYTE> Both = ReadLevel(GL_TEXTURE_2D, 0, 16, 8);
	EXPECT_EQ(Both[0], 0x40);
	EXPECT_EQ(Both[8 * 4], 0xC0);
	EXPECT_EQ(Both[(7 * 16 + 15) * 4], 0xC0);

	// DXT1 stays compressed down to 4x4 when the driver takes S3TC.
	if (UOpenGLRenderDevice::SUPPORTS_GL_EXT_texture_compression_s3tc)
	{
		FDisplayTexture Blocks(64, 64, 7, TEXF_DXT1, 0);
		RI->SetTexture(RI->CacheTexture(&Blocks));
		GLint Compressed = 0;
		GL::glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_COMPRESSED_ARB, &Compressed);
		EXPECT_EQ(Compressed, 1);
		GL::glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &MaxLevel);
		EXPECT_EQ(MaxLevel, 4);
	}
	Device->GLError(TEXT("TexturesReadBackByLevel"));
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
	delete GLBig;
}

/*-----------------------------------------------------------------------------
    Block textures: the driver's decode of a compressed upload against the
    engine's software decode. The same test runs a second time with S3TC
    taken from the driver (MESA_EXTENSION_OVERRIDE, CTest entry
    OpenGLDisplay.NoS3TC): the device then uploads the software decode.
-----------------------------------------------------------------------------*/

namespace
{
// A 16x16 texture of one mip of pseudo-random blocks (both DXT1 colour
// modes, every index and alpha value), made the same every run.
UTexture* NewBlockTexture(INT Format, DWORD Seed)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	T->Format = static_cast<BYTE>(Format);
	T->USize = T->UClamp = T->VSize = T->VClamp = 16;
	T->UBits = T->VBits = 4;
	FMipmap* M = new (T->Mips) FMipmap(4, 4);
	M->USize = M->VSize = 16;
	M->DataArray.AddZeroed(INT(appDXTBytes(Format, 16, 16)));
	DWORD X = Seed;
	for (INT i = 0; i < M->DataArray.Num(); i++)
	{
		X ^= X << 13;
		X ^= X >> 17;
		X ^= X << 5;
		M->DataArray(i) = BYTE(X >> 7);
	}
	return T;
}
} // namespace

TEST_F(OpenGLDisplay, BlockTexturesMatchTheSoftwareDecode)
{
	const char* Override = getenv("MESA_EXTENSION_OVERRIDE");
	const bool NoS3TC = Override && std::string(Override).find("-GL_EXT_texture_compression_s3tc") != std::string::npos;
	SetRes640();
	FOpenGLRenderInterface* RI = Device->RenderInterface;
	if (NoS3TC)
	{
		EXPECT_FALSE(UOpenGLRenderDevice::SUPPORTS_GL_EXT_texture_compression_s3tc);
		EXPECT_FALSE(Log.Has("Log: OpenGL: Device supports: GL_EXT_texture_compression_s3tc"));
	}
	else if (!UOpenGLRenderDevice::SUPPORTS_GL_EXT_texture_compression_s3tc)
		GTEST_SKIP() << "the driver takes no S3TC textures";
	const struct
	{
		INT Format;
		DWORD Seed;
	} Cases[] = {{TEXF_DXT1, 1}, {TEXF_DXT1, 77}, {TEXF_DXT3, 5}, {TEXF_DXT5, 9}, {TEXF_DXT5, 1234}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "format " << C.Format << " seed " << C.Seed);
		UTexture* T = NewBlockTexture(C.Format, C.Seed);
		std::vector<BYTE> Soft(16 * 16 * 4, 0);
		const FMipmap& M = T->Mips(0);
		if (C.Format == TEXF_DXT1)
			DXT1DecompressTexture32bpp(M.DataArray.GetData(), M.DataArray.Num(), 16, 16, Soft.data());
		else if (C.Format == TEXF_DXT3)
			DXT3DecompressTexture32bpp(M.DataArray.GetData(), M.DataArray.Num(), 16, 16, Soft.data());
		else
			DXT5DecompressTexture32bpp(M.DataArray.GetData(), M.DataArray.Num(), 16, 16, Soft.data());
		FOpenGLTexture* Cached = RI->CacheTexture(T->GetRenderInterface()->GetTextureInterface());
		ASSERT_NE(Cached, nullptr);
		RI->SetTexture(Cached);
		GLint Compressed = -1;
		GL::glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_ARB, &Compressed);
		EXPECT_EQ(Compressed, NoS3TC ? 0 : 1);
		const std::vector<BYTE> Driver = ReadLevel(GL_TEXTURE_2D, 0, 16, 16);
		// The driver decodes the 5:6:5 endpoints and the blends its own
		// way: within 4 of the software decode; the software upload exactly.
		INT Worst = 0;
		for (size_t i = 0; i < Soft.size(); i++)
			Worst = std::max(Worst, std::abs(INT(Driver[i]) - INT(Soft[i])));
		EXPECT_LE(Worst, NoS3TC ? 0 : 4);
		delete Cached;
	}
	Device->GLError(TEXT("BlockTexturesMatchTheSoftwareDecode"));
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}

TEST_F(OpenGLDisplay, RenderTargetsHoldWhatWasDrawnTopRowFirst)
{
	SetRes640();
	FAuxRenderTarget Target(64, 32, TEXF_RGBA8);
	// A frame that ends drawing into the target: green, its top 8 rows blue.
	FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
	RI->Clear(1, FColor(255, 0, 0), 1, 1.0f, 0, 0);
	ASSERT_TRUE(RI->SetRenderTarget(&Target));
	RI->Clear(1, FColor(0, 255, 0), 1, 1.0f, 1, 0);
	RI->SetViewport(0, 0, 64, 8);
	RI->Clear(1, FColor(0, 0, 255), 0, 1.0f, 0, 0);
	Device->Unlock(RI);
	std::vector<FColor> Pixels = Read(0);
	INT Wrong = 0;
	for (INT y = 0; y < 32; y++)
		for (INT x = 0; x < 64; x++)
		{
			const FColor& P = Pixels[y * 640 + x];
			Wrong += y < 8 ? !(P.B == 255 && P.G == 0 && P.R == 0) : !(P.G == 255 && P.B == 0 && P.R == 0);
		}
	EXPECT_EQ(Wrong, 0);
	// The screen kept its red clear.
	RI = Device->Lock(TestViewport(), nullptr, nullptr);
	Device->Unlock(RI);
	Pixels = Read(0);
	EXPECT_EQ(Pixels[100 * 640 + 100].R, 255);
	EXPECT_EQ(Pixels[10 * 640 + 10].R, 255) << "the target's drawing stayed off the screen";

	// A target the device cannot make answers 0; the red clear reaches the
	// screen.
	FAuxRenderTarget Empty(0, 0, TEXF_RGBA8);
	RI = Device->Lock(TestViewport(), nullptr, nullptr);
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 0, 0);
	RI->PushState();
	EXPECT_FALSE(RI->SetRenderTarget(&Empty));
	RI->Clear(1, FColor(255, 0, 0), 0, 1.0f, 0, 0);
	RI->PopState();
	Device->Unlock(RI);
	Pixels = Read(0);
	EXPECT_EQ(Pixels[240 * 640 + 320].R, 255);
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
