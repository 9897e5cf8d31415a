// The pawn's team overlay drawn by Mesa: a team-0 pawn seen by a team-0
// player under a known camera gets its white icon, tinted with the team's
// colour, in the rectangle the projection and the distance factor give;
// the controller's pass after the scene prints the queued name at the
// icon's left, one text height above it, and empties the queue. Everything
// else keeps the clear colour.
#include "Engine.h"
#include "Kit/RenderTestKit.h"
#include "RenderDisplaySupport.h"
#include "TestSupport.h"
#include "ZrCanvasUtil.h"
#include "ZrFont.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ZrRenderTest;

namespace
{
using namespace DisplaySize;
// Every glyph of the test font: a GlyphW x GlyphH cell of a white page.
constexpr INT GlyphW = 8, GlyphH = 12;
} // namespace

TEST(PawnOverlayDisplay, TheTeamIconAndNameAreDrawnWhereTheViewPutsThem)
{
	ZrTest::FLogCapture Log;
	// The overlay's viewport (its canvas and viewer); making it installs the
	// engine's viewport hooks, and the display's window hooks go back.
	UViewport* Viewport = NewDisplayViewport();
	UOpenGLRenderDevice* Device = OpenDisplayDevice(TestViewport());
	ASSERT_NE(Device, nullptr);
	appInitEngineNames();

	// The level: the viewer's pawn at the eye, the seen pawn 150 ahead.
	ULevel* Level = NewDisplayLevel(TEXT("OverlayDisplay"));
	ASSERT_NE(Level, nullptr);
	const FVector Eye(0, 0, 0);
	auto SpawnOf = [&](UClass* Class, const FVector& At) -> AActor*
	{ return Level->SpawnActor(Class, NAME_None, At, FRotator(0, 0, 0), nullptr, 1); };
	ATeamInfo* Team = static_cast<ATeamInfo*>(SpawnOf(ATeamInfo::StaticClass(), Eye));
	ASSERT_NE(Team, nullptr);
	Team->TeamIndex = 0;
	auto Record = [&](const TCHAR* Name)
	{
		APlayerReplicationInfo* R =
		    static_cast<APlayerReplicationInfo*>(SpawnOf(APlayerReplicationInfo::StaticClass(), Eye));
		R->PlayerName = Name;
		R->Team = Team;
		return R;
	};
	APlayerController* V = static_cast<APlayerController*>(SpawnOf(APlayerController::StaticClass(), Eye));
	APawn* Viewer = static_cast<APawn*>(SpawnOf(APawn::StaticClass(), Eye));
	APawn* Seen = static_cast<APawn*>(SpawnOf(APawn::StaticClass(), FVector(150, 0, -40)));
	ASSERT_TRUE(V && Viewer && Seen);
	Viewer->BaseEyeHeight = 0.f;
	V->Pawn = Viewer;
	Viewer->Controller = V;
	V->ViewTarget = Viewer;
	V->PlayerReplicationInfo = Record(TEXT("Viewer"));
	V->OverlayDistanceScale = 1.f;
	V->OverlayMaxDistance = 1000.f;
	V->OverlayInfoDistance = 500.f;
	V->TeamIconTexture = SolidKitTexture(128, 64, FColor(255, 255, 255, 255));
	Seen->CollisionRadius = 25.f; // a scale of 1
	Seen->CollisionHeight = 40.f;
	Seen->PlayerReplicationInfo = Record(TEXT("Ann"));
	Seen->Health = 77;

	UCanvas* Canvas = AttachDisplayCanvas(Viewport, V, SolidGlyphFont(GlyphW, GlyphH));
	FDisplayTarget Target;
	FCameraSceneNode Node(Viewport, &Target, Viewer, Eye, FRotator(0, 0, 0), 90.f);

	FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	Canvas->Batcher = new FCanvasUtil(&Target, RI);
	const FColor Clear(0, 0, 64, 255);
	RI->Clear(1, Clear, 1, 1.0f, 0, 0);
	Seen->PostRender(&Node, RI);
	ASSERT_EQ(V->PlayerNameArray.Num(), 1) << "the near pawn queues its name";
	V->PostRender(&Node);
	EXPECT_EQ(V->PlayerNameArray.Num(), 0) << "the controller's pass empties the queue";
	Canvas->Batcher->Flush();
	Device->Unlock(RI);
	std::vector<FColor> Pixels(W * H);
	Device->ReadPixels(TestViewport(), Pixels.data(), 0);

	// The icon: 128 x 64 texels times F, centred on the point H x the
	// collision height above the pawn's centre, projected with 90 degrees
	// across (depth 150, no pitch).
	const double Depth = Seen->Location.X - Eye.X;
	const double D = Node.WorldToScreen.TransformFPlane(FPlane(Seen->Location, 1.f)).Z;
	const double MaxDist = 1000.0;
	const double F = std::clamp(0.28 * (MaxDist - D) / MaxDist, 0.1, 0.25);
	const double HeadFactor = std::clamp(0.85 * D / 500.0 + 0.85, 1.1, 1.75);
	auto ScreenX = [&](double Y) { return ((Y - Eye.Y) / Depth + 1.0) / 2.0 * W; };
	auto ScreenY = [&](double Z) { return (1.0 - (Z - Eye.Z) / Depth / (double(H) / W)) / 2.0 * H; };
	const double CX = ScreenX(Seen->Location.Y), CY = ScreenY(Seen->Location.Z + 40.0 * HeadFactor);
	const double IconW = 128 * F, IconH = 64 * F;
	const double X0 = CX - IconW / 2, X1 = CX + IconW / 2, Y0 = CY - IconH / 2, Y1 = CY + IconH / 2;
	// The name: "Ann (77)" from the icon's left edge, a glyph height up.
	const double TX0 = X0, TX1 = X0 + 8 * GlyphW, TY0 = Y0 - GlyphH, TY1 = Y0;
	INT Icon = 0, Text = 0, Around = 0, Wrong = 0;
	std::string First;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
		{
			const double PX = x + 0.5, PY = y + 0.5;
			const bool bIcon = PX > X0 + 1 && PX < X1 - 1 && PY > Y0 + 1 && PY < Y1 - 1;
			const bool bNearIcon = PX > X0 - 1 && PX < X1 + 1 && PY > Y0 - 1 && PY < Y1 + 1;
			const bool bText = PX > TX0 + 1 && PX < TX1 - 1 && PY > TY0 + 1 && PY < TY1 - 1;
			const bool bNearText = PX > TX0 - 1 && PX < TX1 + 1 && PY > TY0 - 1 && PY < TY1 + 1;
			const FColor& G = Pixels[size_t(y) * W + x];
			bool bOk = true;
			if (bIcon || bText)
			{
				(bIcon ? Icon : Text)++;
				bOk = NearColor(G, 255, 64, 64);
			}
			else if (!bNearIcon && !bNearText)
			{
				Around++;
				bOk = NearColor(G, Clear.R, Clear.G, Clear.B);
			}
			if (!bOk)
			{
				if (!Wrong)
					First = "at " + std::to_string(x) + "," + std::to_string(y) + " got " + std::to_string(G.R) + "," +
					        std::to_string(G.G) + "," + std::to_string(G.B) +
					        (bIcon ? " in the icon" : bText ? " in the name" : " around");
				Wrong++;
			}
		}
	EXPECT_GT(Icon, 200);
	EXPECT_GT(Text, 300);
	EXPECT_GT(Around, 250000);
	EXPECT_EQ(Wrong, 0) << Wrong << " wrong, first " << First << " (icon " << X0 << ".." << X1 << " x " << Y0 << ".."
	                    << Y1 << ", D " << D << ")";

	delete Canvas->Batcher;
	Canvas->Batcher = nullptr;
	Level->RemoveFromRoot();
	Device->Exit(TestViewport());
	Device->ConditionalDestroy();
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
