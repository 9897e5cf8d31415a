// The editor's sprite text drawn by Mesa (GIsEditor set): with actor info
// shown, a sprite actor's class, event and tag lie in three rows of text
// from the canvas point of its projected anchor (its location plus half its
// texture's width, scaled, right, up and towards the viewer's left), green
// when it is selected, white when not; every other pixel keeps the clear
// colour.
#include "Engine.h"
#include "Kit/RenderTestKit.h"
#include "RenderDisplaySupport.h"
#include "TestSupport.h"
#include "ZrCanvasUtil.h"
#include "ZrFont.h"
#include "ZrPhysicsHelpers.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ZrRenderTest;

namespace
{
using namespace DisplaySize;
// Every glyph of the test font: a solid cell of this size.
constexpr INT EditorGlyphW = 8, EditorGlyphH = 12;
} // namespace

TEST(EditorTextDisplay, SpriteTextLiesInItsThreeRowsAtTheProjectedAnchor)
{
	ZrTest::FLogCapture Log;
	UViewport* Viewport = NewDisplayViewport();
	UOpenGLRenderDevice* Device = OpenDisplayDevice(TestViewport());
	ASSERT_NE(Device, nullptr);
	appInitEngineNames();

	ULevel* Level = NewDisplayLevel(TEXT("EditorTextDisplay"));
	ASSERT_NE(Level, nullptr);
	const FVector Eye(0, 0, 0);
	APlayerController* V = static_cast<APlayerController*>(
	    Level->SpawnActor(APlayerController::StaticClass(), NAME_None, Eye, FRotator(0, 0, 0), nullptr, 1));
	// A sprite 200 ahead, a little left and below the view's centre, with a
	// 32-texel texture at twice its size on Y and Z.
	AActor* Sprite = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(200, -40, -30), FRotator(0, 0, 0),
	                                   nullptr, 1);
	ASSERT_TRUE(V && Sprite);
	V->ShowFlags = 0x04000000; // actor info only
	Sprite->DrawType = DT_Sprite;
	Sprite->Texture = SolidKitTexture(32, 32, FColor(255, 0, 0, 255));
	Sprite->DrawScale = 0.5f;
	Sprite->DrawScale3D = FVector(1, 2, 2);
	Sprite->Event = FName(TEXT("Go"));
	Sprite->Tag = FName(TEXT("Pad"));

	UCanvas* Canvas = AttachDisplayCanvas(Viewport, V, SolidGlyphFont(EditorGlyphW, EditorGlyphH));
	FDisplayTarget Target;
	FCameraSceneNode Node(Viewport, &Target, V, Eye, FRotator(0, 0, 0), 90.f);

	// The anchor: location + w * s * (sx / 2, -sy / 2, sz / 2) with w = 32,
	// s = 0.5; projected with 90 degrees across and no rotation.
	const double AX = 200 + 32 * 0.5 * 1 / 2.0, AY = -40 - 32 * 0.5 * 2 / 2.0, AZ = -30 + 32 * 0.5 * 2 / 2.0;
	const double X0 = ((AY - Eye.Y) / AX + 1.0) / 2.0 * W;
	const double Y0 = (1.0 - (AZ - Eye.Z) / AX / (double(H) / W)) / 2.0 * H;
	// Each row starts at the anchor's integer canvas point (the clip's
	// origin), one glyph height below the one before.
	const double RX = std::trunc(X0), RY = std::trunc(Y0);
	const std::string Rows[3] = {"Actor", "E:Go", "T:Pad"};

	const FColor Clear(0, 0, 64, 255);
	const struct
	{
		const char* Name;
		UBOOL bSelected;
		INT R, G, B;
	} Cases[] = {{"selected", 1, 128, 230, 128}, {"not selected", 0, 255, 255, 255}};
	const UBOOL SavedEditor = GIsEditor;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Sprite->bSelected = C.bSelected;
		FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
		ASSERT_NE(RI, nullptr);
		Canvas->Batcher = new FCanvasUtil(&Target, RI);
		RI->Clear(1, Clear, 1, 1.0f, 0, 0);
		GIsEditor = 1;
		Sprite->RenderEditorInfo(&Node, RI, nullptr);
		GIsEditor = SavedEditor;
		Canvas->Batcher->Flush();
		delete Canvas->Batcher;
		Canvas->Batcher = nullptr;
		Device->Unlock(RI);
		std::vector<FColor> Pixels(W * H);
		Device->ReadPixels(TestViewport(), Pixels.data(), 0);

		INT Text = 0, Around = 0, Wrong = 0;
		std::string First;
		for (INT y = 0; y < H; y++)
			for (INT x = 0; x < W; x++)
			{
				const double PX = x + 0.5, PY = y + 0.5;
				bool bIn = false, bNear = false;
				for (INT k = 0; k < 3; k++)
				{
					const double TX0 = RX, TX1 = RX + EditorGlyphW * double(Rows[k].size());
					const double TY0 = RY + k * EditorGlyphH, TY1 = TY0 + EditorGlyphH;
					bIn = bIn || (PX > TX0 + 2 && PX < TX1 - 2 && PY > TY0 + 2 && PY < TY1 - 2);
					bNear = bNear || (PX > TX0 - 2 && PX < TX1 + 2 && PY > TY0 - 2 && PY < TY1 + 2);
				}
				const FColor& G = Pixels[size_t(y) * W + x];
				bool bOk = true;
				if (bIn)
				{
					Text++;
					bOk = NearColor(G, C.R, C.G, C.B);
				}
				else if (!bNear)
				{
					Around++;
					bOk = NearColor(G, Clear.R, Clear.G, Clear.B);
				}
				if (!bOk)
				{
					if (!Wrong)
						First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(G.R) +
						        "," + std::to_string(G.G) + "," + std::to_string(G.B) + (bIn ? " in the text" : " around");
					Wrong++;
				}
			}
		// 5 + 4 + 5 glyphs, less the 2-pixel margins.
		EXPECT_GT(Text, 600);
		EXPECT_GT(Around, 250000);
		EXPECT_EQ(Wrong, 0) << Wrong << " wrong, first " << First << " (anchor " << X0 << ", " << Y0 << ")";
	}

	Level->RemoveFromRoot();
	Device->Exit(TestViewport());
	Device->ConditionalDestroy();
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
