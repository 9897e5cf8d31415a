// An actor view drawn by Mesa: the view of one sprite, after a clear,
// shows the sprite's camera-facing square in its texture's colour at the
// place the view's projection predicts, and the clear colour everywhere
// else.
#include "Kit/RenderTestKit.h"
#include "RenderDisplaySupport.h"
#include "TestSupport.h"
#include "ZrSceneNodeKinds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZrRenderTest;
using namespace DisplaySize;

// Renders the sprite once through a counting wrapper, reads the frame back, then sorts the pixels
// into inside and outside by a square computed independently of the node's own matrices.
TEST(ActorViewDisplay, ASpriteViewShowsItsSquareAndNothingElse)
{
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = OpenDisplayDevice(TestViewport());
	ASSERT_NE(Device, nullptr);

	UObject* Transient = UObject::GetTransientPackage();
	const FColor Green(0, 255, 0, 255);
	AActor* Sprite = ConstructObject<AActor>(AActor::StaticClass(), Transient);
	Sprite->DrawType = 1;
	Sprite->Style = 1;
	Sprite->Texture = SolidKitTexture(4, 4, Green);
	Sprite->DrawScale = 8.f;
	Sprite->DrawScale3D = FVector(1, 1, 1);
	// Off-centre in Y, so a mirrored picture would fail; Z equals the eye's, so the square is
	// centred vertically.
	Sprite->Location = FVector(64, -160, -64);
	const FVector Eye(-192, 0, -64);
	FDisplayTarget Target;
	FActorSceneNode Node(nullptr, &Target, Sprite, nullptr, Eye, FRotator(0, 0, 0), 90.f);

	FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	const FColor Clear(0, 0, 64, 255);
	RI->Clear(1, Clear, 1, 1.0f, 0, 0);
	// The clear goes straight to RI, so the count covers only what the node's Render issues.
	FCountingRenderInterface Counting(*RI);
	Node.Render(&Counting);
	EXPECT_EQ(Counting.Count("DrawPrimitive"), 1);
	Device->Unlock(RI);
	std::vector<FColor> Pixels(W * H);
	Device->ReadPixels(TestViewport(), Pixels.data(), 0);

	// The square: half of 4 texels times the draw scale along the view's
	// right (+Y) and up (+Z), projected with 90 degrees across.
	const double Half = 0.5 * 4 * 8;
	// Distance along X alone is the depth because the view has no rotation: 64 + 192 = 256.
	const double Depth = Sprite->Location.X - Eye.X;
	auto ScreenX = [&](double Y) { return ((Y - Eye.Y) / Depth + 1.0) / 2.0 * W; };
	// Dividing by H / W keeps pixels square: Half 16 at depth 256 spans W / 32 above and below the
	// centre, while X runs from 0.15625 W to 0.21875 W, so both sides are W / 16.
	auto ScreenY = [&](double Z) { return (1.0 - (Z - Eye.Z) / Depth / (double(H) / W)) / 2.0 * H; };
	const double X0 = ScreenX(Sprite->Location.Y - Half), X1 = ScreenX(Sprite->Location.Y + Half);
	const double Y0 = ScreenY(Sprite->Location.Z + Half), Y1 = ScreenY(Sprite->Location.Z - Half);
	INT Inside = 0, Outside = 0, Wrong = 0;
	std::string First;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
		{
			const double CX = x + 0.5, CY = y + 0.5;
			const bool bIn = CX > X0 + 1 && CX < X1 - 1 && CY > Y0 + 1 && CY < Y1 - 1;
			const bool bOut = CX < X0 - 1 || CX > X1 + 1 || CY < Y0 - 1 || CY > Y1 + 1;
			// Pixels within one pixel of an edge are not judged, as rounding in rasterization may
			// go either way there.
			if (!bIn && !bOut)
				continue;
			const FColor E = bIn ? Green : Clear;
			const FColor& G = Pixels[size_t(y) * W + x];
			(bIn ? Inside : Outside)++;
			// The channels promote to int before subtracting, so a negative difference doesn't
			// wrap. Alpha isn't compared.
			if (std::abs(G.R - E.R) > 2 || std::abs(G.G - E.G) > 2 || std::abs(G.B - E.B) > 2)
			{
				if (!Wrong)
					First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(G.R) + "," +
					        std::to_string(G.G) + "," + std::to_string(G.B) + (bIn ? " inside" : " outside");
				Wrong++;
			}
		}
	// Without these minimums, a square that missed the screen would leave Wrong at 0 and pass.
	EXPECT_GT(Inside, 500);
	EXPECT_GT(Outside, 250000);
	EXPECT_EQ(Wrong, 0) << Wrong << " wrong, first " << First << " (square " << X0 << ".." << X1 << " x " << Y0 << ".."
	                    << Y1 << ")";
	Device->Exit(TestViewport());
	Device->ConditionalDestroy();
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
