// The HUD's widgets on the recording canvas: zero and blank filling of a
// negative number, the positions cap and the most negative number, the
// fill clamped and written back, the bottom quarter of a gauge at the
// box's bottom, the screen share shrinking the HUD toward the centre,
// pivots and the once-per-HUD error lines.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIHudWidgetsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		Hud = New<AHudBase>();
		Digits = FDigitSet{};
		Digits.DigitImage = Material(128, 16);
		// Digit d is 10 wide at X 10 d; the minus sign 6 wide at 110.
		for (INT d = 0; d < 10; d++)
			Digits.DigitRects[d] = FWidgetRect{10 * d, 0, 10 * d + 9, 15};
		Digits.DigitRects[HUD_DIGIT_MINUS] = FWidgetRect{110, 0, 115, 15};
	}
	UTexture* Material(INT U, INT V)
	{
		UTexture* T = New<UTexture>();
		T->USize = U;
		T->VSize = V;
		return T;
	}
	FNumericWidget Number(INT Value, INT MinPositions, UBOOL bZeroPad)
	{
		FNumericWidget W{};
		W.TexScale = 1.f;
		W.Number = Value;
		W.MinPositions = MinPositions;
		W.bZeroPad = bZeroPad;
		return W;
	}
	// The texel X of each tile drawn, left to right, and the first tile's X.
	std::vector<INT> Drawn(FLOAT* FirstX = nullptr)
	{
		std::vector<INT> Out;
		std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
		for (const FCanvasCall& C : Tiles)
			Out.push_back(appTrunc(C.U));
		if (FirstX && !Tiles.empty())
			*FirstX = Tiles[0].X;
		return Out;
	}
	INT LinesWith(const std::string& Part)
	{
		INT N = 0;
		for (const std::string& L : Log->NarrowLines())
			N += L.find(Part) != std::string::npos;
		return N;
	}
	AHudBase* Hud = nullptr;
	FDigitSet Digits;
};
} // namespace

TEST_F(GUIHudWidgetsTest, NumbersFillWithZerosOrBlanksBeforeTheirSign)
{
	EXPECT_EQ(Hud->WidgetScale, 1.f);
	EXPECT_EQ(Hud->WidgetScreenShare, 1.f);
	const struct
	{
		INT Value, MinPositions;
		UBOOL bZeroPad;
		std::vector<INT> Texels;
		FLOAT FirstX;
	} Cases[] = {
	    {-5, 3, 1, {110, 0, 50}, 0.f}, // minus, zero, five
	    {-5, 3, 0, {110, 50}, 10.f},   // a blank, minus, five
	    {0, 0, 0, {0}, 0.f},           // one zero digit
	    {42, 1, 1, {40, 20}, 0.f},     {INT(0x80000000), 0, 0, {110, 20, 10, 40, 70, 40, 80, 30, 60, 40, 80}, 0.f},
	};
	for (const auto& C : Cases)
	{
		Calls().clear();
		FNumericWidget W = Number(C.Value, C.MinPositions, C.bZeroPad);
		Hud->DrawNumericWidget(Canvas, W, Digits);
		FLOAT FirstX = -1.f;
		EXPECT_EQ(Drawn(&FirstX), C.Texels) << C.Value;
		EXPECT_FLOAT_EQ(FirstX, C.FirstX) << C.Value;
	}
	// More positions than fit count as the cap.
	Calls().clear();
	FNumericWidget Wide = Number(7, 40, 1);
	Hud->DrawNumericWidget(Canvas, Wide, Digits);
	EXPECT_EQ(Drawn().size(), size_t(HUD_MAX_POSITIONS));
	// No digit texture: one warning line however often it is drawn.
	Digits.DigitImage = nullptr;
	for (INT i = 0; i < 3; i++)
		Hud->DrawNumericWidget(Canvas, Wide, Digits);
	EXPECT_EQ(LinesWith("DrawNumericWidget called with no texture!"), 1);
}

TEST_F(GUIHudWidgetsTest, SpriteFillsAreClampedAndKeepTheirEndOfTheBox)
{
	FSpriteWidget S{};
	S.Texture = Material(64, 64);
	S.TexRect = FWidgetRect{0, 0, 63, 63};
	S.TexScale = 1.f;
	S.TintColors[0] = FColor(1, 2, 3, 255);
	S.TintColors[1] = FColor(4, 5, 6, 255);
	const struct
	{
		FLOAT Fill, Stored;
	} Clamps[] = {{1.5f, 1.f}, {-0.2f, 0.f}, {0.4f, 0.4f}};
	for (const auto& C : Clamps)
	{
		S.Fill = C.Fill;
		Hud->DrawSpriteWidget(Canvas, S);
		EXPECT_FLOAT_EQ(S.Fill, C.Stored) << C.Fill;
	}
	// The bottom quarter at the box's bottom, centred at (320, 240).
	Calls().clear();
	S.Pivot = DP_MiddleMiddle;
	S.ScreenX = S.ScreenY = 0.5f;
	S.FillMode = 1;
	S.Fill = 0.25f;
	Hud->TintIndex = 1;
	Hud->DrawSpriteWidget(Canvas, S);
	std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
	ASSERT_EQ(Tiles.size(), 1u);
	EXPECT_FLOAT_EQ(Tiles[0].X, 288.f);
	EXPECT_FLOAT_EQ(Tiles[0].Y, 208.f + 48.f);
	EXPECT_FLOAT_EQ(Tiles[0].YL, 16.f);
	EXPECT_FLOAT_EQ(Tiles[0].V, 48.f);
	EXPECT_FLOAT_EQ(Tiles[0].VL, 16.f);
	EXPECT_EQ(Tiles[0].Color, FColor(4, 5, 6, 255));
	// A rectangle one texel wide (corners inclusive), and none.
	Calls().clear();
	S.FillMode = 0;
	S.TexRect = FWidgetRect{5, 0, 5, 63};
	Hud->DrawSpriteWidget(Canvas, S);
	ASSERT_EQ(CallsOf("DrawTile").size(), 1u);
	EXPECT_FLOAT_EQ(CallsOf("DrawTile")[0].UL, 1.f);
	Calls().clear();
	S.TexRect = FWidgetRect{5, 0, 4, 63};
	Hud->DrawSpriteWidget(Canvas, S);
	EXPECT_TRUE(CallsOf("DrawTile").empty());
}

TEST_F(GUIHudWidgetsTest, TheScreenShareShrinksTheHudTowardTheCentre)
{
	FSpriteWidget S{};
	S.Texture = Material(16, 16);
	S.TexRect = FWidgetRect{0, 0, 15, 15};
	S.TexScale = 1.f;
	Hud->WidgetScreenShare = 0.5f;
	const struct
	{
		FLOAT ScreenX, ScreenY, X, Y;
	} Cases[] = {{0.f, 0.f, 160.f, 120.f}, {1.f, 1.f, 480.f, 360.f}};
	for (const auto& C : Cases)
	{
		Calls().clear();
		S.ScreenX = C.ScreenX;
		S.ScreenY = C.ScreenY;
		Hud->DrawSpriteWidget(Canvas, S);
		std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
		ASSERT_EQ(Tiles.size(), 1u);
		EXPECT_FLOAT_EQ(Tiles[0].X, C.X);
		EXPECT_FLOAT_EQ(Tiles[0].Y, C.Y);
		// Half the screen, half the size.
		EXPECT_FLOAT_EQ(Tiles[0].XL, 8.f);
	}
	// Shifts scale like the texels; the HUD scale and resolution scales too.
	Calls().clear();
	Hud->WidgetScreenShare = 1.f;
	Hud->WidgetScale = 2.f;
	Hud->ResolutionScaleY = 0.5f;
	S.ScreenX = S.ScreenY = 0.f;
	S.ShiftX = 3;
	S.ShiftY = 4;
	Hud->DrawSpriteWidget(Canvas, S);
	std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
	ASSERT_EQ(Tiles.size(), 1u);
	EXPECT_FLOAT_EQ(Tiles[0].X, 6.f);
	EXPECT_FLOAT_EQ(Tiles[0].Y, 4.f);
	EXPECT_FLOAT_EQ(Tiles[0].XL, 32.f);
	EXPECT_FLOAT_EQ(Tiles[0].YL, 16.f);
}

TEST_F(GUIHudWidgetsTest, PivotsMoveThePositionAndUnknownOnesAreLogged)
{
	const struct
	{
		BYTE Pivot;
		FLOAT X, Y;
	} Cases[] = {{0, 100, 50}, {1, 90, 50},  {2, 80, 50},  {3, 80, 45}, {4, 80, 40},
	             {5, 90, 40},  {6, 100, 40}, {7, 100, 45}, {8, 90, 45}, {9, 100, 50}};
	for (const auto& C : Cases)
	{
		FLOAT X = 100.f, Y = 50.f;
		CalcPivotCoords(C.Pivot, X, Y, 20.f, 10.f);
		EXPECT_FLOAT_EQ(X, C.X) << INT(C.Pivot);
		EXPECT_FLOAT_EQ(Y, C.Y) << INT(C.Pivot);
	}
	EXPECT_TRUE(Log->Has("Error: CalcPivotCoords() -- Unknown DrawPivot"));
	// A widget's unknown pivot and style mismatch: once per HUD.
	Log->Clear();
	FSpriteWidget S{};
	S.Texture = Material(16, 16);
	S.TexRect = FWidgetRect{0, 0, 15, 15};
	S.TexScale = 1.f;
	S.Pivot = 9;
	S.DrawStyle = 1;
	Hud->ExpectedStyle = 5;
	for (INT i = 0; i < 3; i++)
		Hud->DrawSpriteWidget(Canvas, S);
	EXPECT_EQ(LinesWith("Unknown DrawPivot"), 1);
	EXPECT_EQ(LinesWith("DrawSpriteWidget() draw style mis-match (1 was supposed to be 5)"), 1);
	// Uneven digits are reported, and drawn.
	Digits.DigitRects[3].Y2 = 20;
	FNumericWidget W = Number(3, 0, 0);
	Calls().clear();
	Hud->DrawNumericWidget(Canvas, W, Digits);
	EXPECT_EQ(LinesWith("DigitSet with uneven height detected [3]"), 1);
	EXPECT_EQ(CallsOf("DrawTile").size(), 1u);
	// The memory test.
	const BYTE Zeros[4] = {0, 0, 0, 0}, Some[4] = {0, 0, 1, 0};
	EXPECT_TRUE(MemoryIsZero(Zeros, 4));
	EXPECT_FALSE(MemoryIsZero(Some, 4));
	EXPECT_TRUE(MemoryIsZero(Some, 0));
}
