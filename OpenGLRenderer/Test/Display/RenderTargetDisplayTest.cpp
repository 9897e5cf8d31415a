// Render targets drawn by Mesa and read back: a target shown on a quad fills
// exactly the quad's rectangle; a scripted texture painted during the
// device's material setup shows its top rows on top and leaves that setup
// and the next quad alone; a motion blur blends a white frame into a black
// accumulation by its tile alpha.
#include "Engine.h"
#include "Kit/RenderTestKit.h"
#include "RenderDisplaySupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"
#include "ZrCameraEffects.h"
#include "ZrCanvasUtil.h"
#include "ZrScriptedTexture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace ZrRenderTest;

// A scripted texture's client: its paint event runs Paint.
class UTargetPaintClient : public UObject
{
	DECLARE_CLASS(UTargetPaintClient, UObject, CLASS_Transient, OpenGLDisplayTest)
public:
	static std::function<void(UScriptedTexture*)> Paint;
	static INT Paints;
	UTargetPaintClient() {}
	void ProcessEvent(UFunction* Function, void* Parms, void* Result) override
	{
		if (Function && Function->GetFName() == FName(TEXT("RenderTexture")))
		{
			Paints++;
			if (Paint)
				Paint(*static_cast<UScriptedTexture**>(Parms));
			return;
		}
		UObject::ProcessEvent(Function, Parms, Result);
	}
};
IMPLEMENT_CLASS(UTargetPaintClient)
std::function<void(UScriptedTexture*)> UTargetPaintClient::Paint;
INT UTargetPaintClient::Paints = 0;

namespace
{
using namespace DisplaySize;

struct FRect
{
	INT X0, Y0, X1, Y1;
	bool Holds(INT X, INT Y) const { return X >= X0 && X < X1 && Y >= Y0 && Y < Y1; }
};

// The pixels of a frame that differ from Expected(x, y) (exactly, or
// within Tolerance), the first one described.
template <typename ExpectT>
INT CountWrong(const std::vector<FColor>& Pixels, ExpectT&& Expected, std::string& First, INT Tolerance = 0)
{
	INT Wrong = 0;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
		{
			const FColor E = Expected(x, y), G = Pixels[size_t(y) * W + x];
			if (std::abs(G.R - E.R) > Tolerance || std::abs(G.G - E.G) > Tolerance || std::abs(G.B - E.B) > Tolerance)
			{
				if (!Wrong)
					First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(G.R) + "," +
					        std::to_string(G.G) + "," + std::to_string(G.B) + " expected " + std::to_string(E.R) +
					        "," + std::to_string(E.G) + "," + std::to_string(E.B);
				Wrong++;
			}
		}
	return Wrong;
}

class RenderTargetDisplay : public testing::Test
{
protected:
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;
	UViewport* Viewport = nullptr;
	FDisplayTarget Screen;
	UBOOL SavedScriptable = 0;

	void SetUp() override
	{
		EnsureRenderObjects();
		appInitEngineNames();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		Viewport = NewDisplayViewport();
		Viewport->SizeX = W;
		Viewport->SizeY = H;
		Device = OpenDisplayDevice(Viewport);
		ASSERT_NE(Device, nullptr);
		Viewport->RenDev = Device;
	}
	void TearDown() override
	{
		UTargetPaintClient::Paint = nullptr;
		Viewport->RenDev = nullptr;
		Viewport->FrameInterface = nullptr;
		Device->Exit(Viewport);
		Device->ConditionalDestroy();
		GIsScriptable = SavedScriptable;
		EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
	}
	FRenderInterface* Begin(FColor Background)
	{
		FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
		Viewport->FrameInterface = RI;
		RI->Clear(1, Background, 1, 1.0f, 0, 0);
		return RI;
	}
	std::vector<FColor> End(FRenderInterface* RI)
	{
		Device->Unlock(RI);
		Viewport->FrameInterface = nullptr;
		std::vector<FColor> Pixels(W * H);
		Device->ReadPixels(Viewport, Pixels.data(), 0);
		return Pixels;
	}
	// Material drawn as the pixel rectangle R, its texels (0, 0) to
	// (UL, VL), untinted.
	void Tile(FRenderInterface* RI, UMaterial* Material, const FRect& R, FLOAT UL, FLOAT VL)
	{
		FCanvasUtil Canvas(&Screen, RI);
		Canvas.DrawTile(FLOAT(R.X0), FLOAT(R.Y0), FLOAT(R.X1), FLOAT(R.Y1), 0, 0, UL, VL, 0, Material,
		                FColor(255, 255, 255, 255));
	}
	template <class C> C* New() { return ConstructObject<C>(C::StaticClass(), UObject::GetTransientPackage()); }
	// A client object whose class declares the paint event.
	UObject* PaintClient()
	{
		static UClass* Class = nullptr;
		if (!Class)
		{
			FScriptClassBuilder B(TEXT("TargetDisplayScripts"), TEXT("TargetPaintScript"),
			                      UTargetPaintClient::StaticClass());
			UFunction* F = B.AddFunction(TEXT("RenderTexture"));
			B.AddParm(F, TEXT("Tex"), FSkType::Object(UScriptedTexture::StaticClass()));
			FScriptAssembler A;
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			B.SetCode(F, A);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			Class = B.GetClass();
			Class->AddToRoot();
		}
		return UObject::StaticConstructObject(Class, UObject::GetTransientPackage());
	}
};
} // namespace

TEST_F(RenderTargetDisplay, AGreenTargetOnAQuadIsGreenExactlyInItsRectangle)
{
	FAuxRenderTarget Target(64, 32, TEXF_RGBA8);
	UProxyBitmapMaterial* Proxy = New<UProxyBitmapMaterial>();
	Proxy->SetTextureInterface(&Target);
	// Texel for pixel, then magnified three times.
	const FRect Rects[] = {{100, 50, 164, 82}, {301, 203, 493, 299}};
	FRenderInterface* RI = Begin(FColor(255, 0, 0, 255));
	RI->PushState();
	ASSERT_TRUE(RI->SetRenderTarget(&Target));
	RI->Clear(1, FColor(0, 255, 0, 255), 1, 1.0f, 1, 0);
	RI->PopState();
	for (const FRect& R : Rects)
		Tile(RI, Proxy, R, 64, 32);
	const std::vector<FColor> Pixels = End(RI);
	std::string First;
	const INT Wrong = CountWrong(
	    Pixels,
	    [&](INT X, INT Y)
	    { return Rects[0].Holds(X, Y) || Rects[1].Holds(X, Y) ? FColor(0, 255, 0, 255) : FColor(255, 0, 0, 255); },
	    First);
	EXPECT_EQ(Wrong, 0) << First;
}

TEST_F(RenderTargetDisplay, AScriptedTexturePaintedInTheMaterialSetupShowsItsTopRowsOnTop)
{
	UTexture* Red = SolidKitTexture(4, 4, FColor(255, 0, 0, 255));
	UTexture* Green = SolidKitTexture(4, 4, FColor(0, 255, 0, 255));
	UTexture* Blue = SolidKitTexture(4, 4, FColor(0, 0, 255, 255));
	UScriptedTexture* T = New<UScriptedTexture>();
	T->SetSize(64, 32);
	// Clamped, so that the edge rows sample no texel of the other side.
	T->UClampMode = T->VClampMode = 1;
	T->Client = PaintClient();
	UTargetPaintClient::Paints = 0;
	// Rows 0-15 red, the rest green.
	UTargetPaintClient::Paint = [&](UScriptedTexture* Tex)
	{
		Tex->DrawTile(0, 0, 64, 16, 0, 0, 4, 4, Red, FColor(255, 255, 255, 255));
		Tex->DrawTile(0, 16, 64, 16, 0, 0, 4, 4, Green, FColor(255, 255, 255, 255));
	};
	const FRect Shown = {200, 100, 328, 164}, Next = {400, 300, 440, 340};
	// The texture is painted when the device sets it up for its tile; the
	// blue quad drawn next must not see the paint. The second frame draws
	// the same without a paint.
	std::vector<FColor> Frames[2];
	for (INT Frame = 0; Frame < 2; Frame++)
	{
		FRenderInterface* RI = Begin(FColor(0, 0, 0, 255));
		Tile(RI, T, Shown, 64, 32);
		Tile(RI, Blue, Next, 4, 4);
		Frames[Frame] = End(RI);
		EXPECT_EQ(UTargetPaintClient::Paints, 1) << "frame " << Frame;
	}
	// Bilinear filtering blends the two halves over the middle two rows.
	auto Expected = [&](INT X, INT Y)
	{
		if (Shown.Holds(X, Y))
			return Y < Shown.Y0 + 31 ? FColor(255, 0, 0, 255) : FColor(0, 255, 0, 255);
		return Next.Holds(X, Y) ? FColor(0, 0, 255, 255) : FColor(0, 0, 0, 255);
	};
	for (INT Frame = 0; Frame < 2; Frame++)
	{
		std::string First;
		const INT Wrong = CountWrong(
		    Frames[Frame],
		    [&](INT X, INT Y)
		    {
			    // The rows where the halves meet take both.
			    if (Shown.Holds(X, Y) && Y >= Shown.Y0 + 31 && Y <= Shown.Y0 + 32)
				    return Frames[Frame][size_t(Y) * W + X];
			    return Expected(X, Y);
		    },
		    First);
		EXPECT_EQ(Wrong, 0) << "frame " << Frame << ": " << First;
	}
	std::string First;
	EXPECT_EQ(CountWrong(Frames[0], [&](INT X, INT Y) { return Frames[1][size_t(Y) * W + X]; }, First), 0)
	    << "the painting frame differs from the next: " << First;
	EXPECT_FALSE(T->bRenderTargetFailed);
}

TEST_F(RenderTargetDisplay, AMotionBlurBlendsAWhiteFrameIntoABlackAccumulation)
{
	UMotionBlur* Blur = New<UMotionBlur>();
	Blur->Alpha = 1.f;
	Blur->BlurAlpha = 64;
	// The viewport has no player: the time is 0, so the last frame was
	// 0.05 s ago and the blend's a is 0.5.
	Blur->LastFrameTime = -0.05f;
	ASSERT_EQ(Blur->TileAlpha(0.05f), 159);
	FRenderInterface* RI = Begin(FColor(0, 0, 255, 255));
	Blur->PreRender(Viewport, RI);
	// The scene: white.
	RI->Clear(1, FColor(255, 255, 255, 255), 1, 1.0f, 1, 0);
	Blur->PostRender(Viewport, RI);
	const std::vector<FColor> Pixels = End(RI);
	std::string First;
	EXPECT_EQ(CountWrong(Pixels, [](INT, INT) { return FColor(159, 159, 159, 255); }, First, 1), 0) << First;
	Blur->ConditionalDestroy();
}
