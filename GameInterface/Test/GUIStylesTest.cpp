// Styles draw each state's image by its mode and their text rounded and
// justified, and GUI fonts pick, load and scale an engine font by width.
// The recording canvas of the test kit writes down the operations.
#include "GUITestSupport.h"

using namespace ZrGUITest;


// Gives all states one 32 x 16 image but each its own render style, so a recorded call shows which
// state's entry was used: MS_Focused records 4, MS_Disabled 6.
class GUIStylesTest : public FGUITest
{
protected:
	void SetUp() override
	{
		FGUITest::SetUp();
		// The recorded calls sit in one static list for the whole process, so those of earlier
		// tests must go first.
		Calls().clear();
		Canvas = New<UGUIRecordingCanvas>();
		Canvas->ClipWidth = 640.f;
		Canvas->ColorScale = FPlane(1, 1, 1, 1);
		// Differs from each state's style (2 and up), so a style left behind by a draw would show.
		Canvas->RenderStyle = 1;
		Image = New<UTexture>();
		Image->USize = 32;
		Image->VSize = 16;
		Style = New<UGUIStyles>();
		for (INT s = 0; s < MS_MAX; s++)
		{
			Style->Images[s] = Image;
			// A negative size stands for the image's own, which is how mode 0 below comes to draw
			// 32 x 16.
			Style->ImageWidths[s] = Style->ImageHeights[s] = -1.f;
			Style->ImageColors[s] = FColor(10, 20, 30, 255);
			Style->TextColors[s] = FColor(200, 100, 50, 255);
			Style->RenderStyles[s] = BYTE(2 + s);
		}
		// A new package name per test keeps the font paths from meeting fonts that an earlier test
		// made.
		Fonts = UObject::CreatePackage(nullptr, *Unique(TEXT("GUIFontFixture")));
		for (INT i = 0; i < 5; i++)
			EngineFonts[i] = ConstructObject<UFont>(UFont::StaticClass(), Fonts, FName(*FString::Printf(TEXT("F%i"), i)));
		Font = New<UGUIFont>();
		for (INT i = 0; i < 5; i++)
			Font->FontNames.AddItem(FontName(i));
		// Five states by three font sizes make the 15 entries.
		for (INT i = 0; i < 15; i++)
			Style->Fonts[i] = Font;
	}
	FString FontName(INT i) const { return FString(Fonts->GetName()) + FString::Printf(TEXT(".F%i"), i); }

	UGUIRecordingCanvas* Canvas = nullptr;
	UTexture* Image = nullptr;
	UGUIStyles* Style = nullptr;
	UPackage* Fonts = nullptr;
	UFont* EngineFonts[5] = {};
	UGUIFont* Font = nullptr;
};

TEST_F(GUIStylesTest, EachImageModeReachesItsCanvasOperation)
{
	const struct
	{
		BYTE Mode;
		const char* Op;
		// U and V hold whatever the recorder puts there: texture coordinates for DrawTile, the
		// justification for mode 4, the two border insets for mode 5.
		FLOAT X, Y, XL, YL, U, V, UL, VL;
	} Cases[] = {
	    {0, "DrawTile", 5, 6, 32, 16, 0, 0, 32, 16},
	    {1, "DrawTileStretched", 5, 6, 100, 50, 0, 0, 0, 0},
	    {2, "DrawTileScaleBound", 5, 6, 100, 50, 0, 0, 0, 0},
	    {3, "DrawTileBound", 5, 6, 100, 50, 0, 0, 0, 0},
	    {4, "DrawTileJustified", 5, 6, 100, 50, 1, 0, 0, 0},
	    {5, "DrawTileStretchedOrScaled", 5, 6, 100, 50, 3, 4, 0, 0},
	    {6, "DrawTile", 5, 6, 100, 50, 0, 0, 100, 50},
	};
	Style->BorderInsets[0] = 3;
	Style->BorderInsets[1] = 4;
	for (const auto& C : Cases)
	{
		Calls().clear();
		Style->ImageModes[MS_Focused] = C.Mode;
		Style->Draw(Canvas, MS_Focused, 5.f, 6.f, 100.f, 50.f);
		// Stops the test here, since the next line would index an empty list.
		ASSERT_EQ(Calls().size(), 1u) << int(C.Mode);
		const FCanvasCall& K = Calls()[0];
		EXPECT_EQ(K.Op, C.Op);
		const FLOAT Got[8] = {K.X, K.Y, K.XL, K.YL, K.U, K.V, K.UL, K.VL};
		const FLOAT Want[8] = {C.X, C.Y, C.XL, C.YL, C.U, C.V, C.UL, C.VL};
		for (INT i = 0; i < 8; i++)
			EXPECT_FLOAT_EQ(Got[i], Want[i]) << int(C.Mode) << " value " << i;
		// The focused state's own style: 2 + 2.
		EXPECT_EQ(K.Style, 4) << int(C.Mode);
		EXPECT_EQ(K.Color, FColor(10, 20, 30, 255)) << int(C.Mode);
	}
	// The canvas gets its settings back.
	EXPECT_EQ(Canvas->RenderStyle, 1);
	// Image size 0 draws a zero rectangle; an unknown mode, a missing
	// image, a state above 4 and a box that is no number draw nothing.
	Calls().clear();
	Style->ImageModes[MS_Normal] = 0;
	// Zero is taken as a real width, unlike -1; the height is still -1 and so stays the image's
	// 16.
	Style->ImageWidths[MS_Normal] = 0.f;
	Style->Draw(Canvas, MS_Normal, 5.f, 6.f, 100.f, 50.f);
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_FLOAT_EQ(Calls()[0].XL, 0.f);
	EXPECT_FLOAT_EQ(Calls()[0].YL, 16.f);
	Calls().clear();
	Style->ImageModes[MS_Normal] = 9;
	Style->Draw(Canvas, MS_Normal, 5.f, 6.f, 100.f, 50.f);
	Style->Draw(Canvas, 5, 5.f, 6.f, 100.f, 50.f);
	Style->Draw(Canvas, 200, 5.f, 6.f, 100.f, 50.f);
	// Back to a mode that draws, so that only the infinite left edge, and then the missing image,
	// can stop the next two draws.
	Style->ImageModes[MS_Normal] = 1;
	Style->Draw(Canvas, MS_Normal, std::numeric_limits<FLOAT>::infinity(), 6.f, 100.f, 50.f);
	Style->Images[MS_Normal] = nullptr;
	Style->Draw(Canvas, MS_Normal, 5.f, 6.f, 100.f, 50.f);
	EXPECT_TRUE(Calls().empty());
}

TEST_F(GUIStylesTest, TextIsRoundedAndDisabledTextDimmedThroughTheModulation)
{
	const struct
	{
		FLOAT Left;
		// Halves round upwards, as floor(x + 0.5) does: -0.5 gives 0 and -0.6 gives -1.
		FLOAT Drawn;
	} Rounding[] = {{10.4f, 10.f}, {10.5f, 11.f}, {-0.5f, 0.f}, {-0.6f, -1.f}};
	for (const auto& R : Rounding)
	{
		Calls().clear();
		Style->DrawText(Canvas, MS_Normal, R.Left, 20.4f, 99.5f, 10.f, 2, TEXT("Hi"), 0);
		ASSERT_EQ(Calls().size(), 1u);
		EXPECT_FLOAT_EQ(Calls()[0].X, R.Drawn) << R.Left;
		EXPECT_FLOAT_EQ(Calls()[0].Y, 20.f);
		// The width is rounded by itself and added to the rounded left: 10.5 and 99.5 give 11 +
		// 100 = 111, while rounding their sum would give 110.
		EXPECT_FLOAT_EQ(Calls()[0].XL, R.Drawn + 100.f);
		EXPECT_EQ(Calls()[0].Text, "Hi");
		EXPECT_FLOAT_EQ(Calls()[0].U, 2.f);
	}
	Calls().clear();
	Style->DrawText(Canvas, MS_Disabled, 0.f, 0.f, 10.f, 10.f, 0, TEXT("Off"), 1);
	ASSERT_EQ(Calls().size(), 1u);
	// The pen keeps the full text colour; the dimming is only in the modulation, whose alpha stays
	// 1.
	EXPECT_EQ(Calls()[0].Color, FColor(200, 100, 50, 255));
	EXPECT_FLOAT_EQ(Calls()[0].Modulation.X, 0.5f);
	EXPECT_FLOAT_EQ(Calls()[0].Modulation.Y, 0.5f);
	EXPECT_FLOAT_EQ(Calls()[0].Modulation.Z, 0.5f);
	EXPECT_FLOAT_EQ(Calls()[0].Modulation.W, 1.f);
	EXPECT_EQ(Calls()[0].Style, 6);
	// Restored afterwards.
	EXPECT_FLOAT_EQ(Canvas->ColorScale.X, 1.f);
	// Font sizes above 2 and states above 4 draw nothing.
	Calls().clear();
	Style->DrawText(Canvas, MS_Normal, 0.f, 0.f, 10.f, 10.f, 0, TEXT("x"), 3);
	Style->DrawText(Canvas, 5, 0.f, 0.f, 10.f, 10.f, 0, TEXT("x"), 0);
	EXPECT_TRUE(Calls().empty());
}

TEST_F(GUIStylesTest, TextSizeOfNothingIsAsHighAsW)
{
	FLOAT XL = -1.f, YL = -1.f;
	// The height comes from measuring "W" instead, but the width is set to 0, not to the 7 that
	// "W" measures.
	Style->TextSize(Canvas, MS_Normal, TEXT(""), XL, YL, 0);
	EXPECT_FLOAT_EQ(XL, 0.f);
	EXPECT_FLOAT_EQ(YL, 12.f);
	ASSERT_EQ(Calls().size(), 1u);
	EXPECT_EQ(Calls()[0].Text, "W");
	Style->TextSize(Canvas, MS_Normal, TEXT("abc"), XL, YL, 0);
	// Three characters of 7 pixels.
	EXPECT_FLOAT_EQ(XL, 21.f);
	// The canvas keeps the measuring font.
	EXPECT_NE(Canvas->TextFont, nullptr);
	XL = YL = -1.f;
	// A font size out of range leaves both outputs as the caller set them.
	Style->TextSize(Canvas, MS_Normal, TEXT("abc"), XL, YL, 7);
	EXPECT_FLOAT_EQ(XL, -1.f);
}

// Widths of 800, 1024, 1280 and 1600 each move one font up, limited to the last name: with two
// names, 1024 gets index 1. With scaling on, a width above ScaleAboveWidth takes the first font at
// width / BaseWidth, 1024 / 640 = 1.6; 800 is not above it and picks as usual.
TEST_F(GUIStylesTest, FontsArePickedByWidthAndScaled)
{
	const struct
	{
		INT Names;
		UBOOL bScaled;
		INT XRes;
		INT Index;
		FLOAT Scale;
	} Cases[] = {
	    {5, 0, 640, 0, 1.f},  {5, 0, 799, 0, 1.f}, {5, 0, 800, 1, 1.f},   {5, 0, 1024, 2, 1.f},
	    {5, 0, 1280, 3, 1.f}, {5, 0, 1600, 4, 1.f}, {2, 0, 1024, 1, 1.f},  {2, 0, 800, 1, 1.f},
	    {2, 1, 1024, 0, 1.6f}, {2, 1, 800, 1, 1.f},
	};
	for (const auto& C : Cases)
	{
		Font->FontNames.Empty();
		for (INT i = 0; i < C.Names; i++)
			Font->FontNames.AddItem(FontName(i));
		Font->bScaledFont = C.bScaled;
		Font->BaseWidth = 640;
		Font->ScaleAboveWidth = 800;
		UFont* Got = Font->GetFont(C.XRes);
		EXPECT_EQ(Got, EngineFonts[C.Index]) << C.XRes << " of " << C.Names;
		// A failed EXPECT_EQ does not end the test, so a null font must not reach the scale check.
		if (Got)
		{
			EXPECT_FLOAT_EQ(Got->Scale, C.Scale) << C.XRes;
		}
	}
	// Only the first font, whatever the width.
	Font->bScaledFont = 0;
	// The last case left two names, so without this flag 1600 would pick the second.
	Font->bFirstFontOnly = 1;
	EXPECT_EQ(Font->GetFont(1600), EngineFonts[0]);
	// A base width of 0 scales by 1.
	Font->bScaledFont = 1;
	// 1024 is still above ScaleAboveWidth, so this reaches the scaling, where the ratio would
	// divide by zero.
	Font->BaseWidth = 0;
	EXPECT_FLOAT_EQ(Font->GetFont(1024)->Scale, 1.f);
}

TEST_F(GUIStylesTest, AFontThatCannotLoadWarnsAndIsTriedAgain)
{
	Font->FontNames.Empty();
	Font->FontNames.AddItem(TEXT("NoSuchFontPackage.NoFont"));
	EXPECT_EQ(Font->GetFont(640), nullptr);
	const std::string Line =
	    "Log: Warning: " + Narrow(Font->GetName()) + " could not load font NoSuchFontPackage.NoFont";
	EXPECT_TRUE(Log->Has(Line));
	// With the first warning dropped, finding the line again proves that the second call tried the
	// load anew.
	Log->Clear();
	EXPECT_EQ(Font->GetFont(640), nullptr);
	EXPECT_TRUE(Log->Has(Line));
	// No names: no font.
	Font->FontNames.Empty();
	EXPECT_EQ(Font->GetFont(640), nullptr);
}
