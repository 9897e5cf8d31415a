// Splitters, sliders and progress bars on the recording canvas: the panes
// round the bar, the grab band without a drawn bar, a drag clamped to the
// edges and to MaxFraction, a press that captures and a release that lets
// go; a slider's marker at the canvas's scale and one with no range; the
// progress bar's caption, value text, bar and fill.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIBarsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		Page = NewPage(TEXT("BarsPage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
	}
	// A vertical splitter at (50, 100), 300 x 200, split 0.5, bar 6.
	UGUISplitter* Splitter(UBOOL bShowBar)
	{
		UGUISplitter* S = Place<UGUISplitter>(Page, UGUISplitter::StaticClass(), 50, 100, 300, 200);
		S->SplitFraction = 0.5f;
		S->BarThickness = 6.f;
		S->bShowBar = bShowBar;
		S->Style = NewStyle();
		for (INT i = 0; i < 2; i++)
			S->SplitPanes[i] = Place<UGUIComponent>(S, UGUIComponent::StaticClass(), 0, 0, 10, 10);
		return S;
	}
	UTexture* Image(INT Size = 32)
	{
		UTexture* T = New<UTexture>();
		T->USize = T->VSize = Size;
		return T;
	}
	UGUIPage* Page = nullptr;
};
} // namespace

TEST_F(GUIBarsTest, SplitterPanesLieRoundTheBarAndTheBandStaysWithoutIt)
{
	UGUISplitter* S = Splitter(1);
	S->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(S->SplitPanes[0]->ActualTop(), 100.f);
	EXPECT_FLOAT_EQ(S->SplitPanes[0]->ActualHeight(), 97.f);
	EXPECT_FLOAT_EQ(S->SplitPanes[1]->ActualTop(), 203.f);
	EXPECT_FLOAT_EQ(S->SplitPanes[1]->ActualHeight(), 97.f);
	EXPECT_FLOAT_EQ(S->SplitPanes[1]->ActualWidth(), 300.f);
	// The bar is drawn in the style between them; the panel part without it.
	S->Style->Images[0] = Image();
	S->Style->ImageModes[0] = IMGM_Stretched;
	S->Draw(Canvas);
	std::vector<FCanvasCall> Bars = CallsOf("DrawTileStretched");
	ASSERT_EQ(Bars.size(), 1u);
	EXPECT_FLOAT_EQ(Bars[0].Y, 197.f);
	EXPECT_FLOAT_EQ(Bars[0].YL, 6.f);
	// No bar: two halves, yet the band is 6 high at 197 .. 203.
	UGUISplitter* H = Splitter(0);
	H->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(H->SplitPanes[0]->ActualHeight(), 100.f);
	EXPECT_FLOAT_EQ(H->SplitPanes[1]->ActualTop(), 200.f);
	for (const auto& [Y, Cursor] : {std::pair{198.f, 3}, std::pair{203.f, 3}, std::pair{204.f, 0}, std::pair{196.f, 0}})
	{
		Controller->MouseX = 100.f;
		Controller->MouseY = Y;
		EXPECT_FALSE(H->MouseHover());
		EXPECT_EQ(H->CursorIndex, Cursor) << Y;
	}
	// An orientation that is neither: one warning, no band.
	H->SplitOrientation = 7;
	EXPECT_FALSE(H->MouseHover());
	EXPECT_FALSE(H->MouseHover());
	INT Warnings = 0;
	for (const std::string& L : Log->NarrowLines())
		Warnings += L.find("is neither vertical nor horizontal") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
}

TEST_F(GUIBarsTest, DraggingTheBarFollowsTheMouseWithinItsLimits)
{
	UGUISplitter* S = Splitter(1);
	S->PreDraw(Canvas);
	// A press in the band captures the mouse and presses the splitter.
	Controller->MouseX = 100.f;
	Controller->MouseY = 199.f;
	EXPECT_TRUE(S->MousePressed(0));
	EXPECT_TRUE(S->bCaptureMouse);
	EXPECT_EQ(S->MenuState, MS_Pressed);
	const struct
	{
		FLOAT MouseY, MaxFraction, Fraction;
	} Cases[] = {{240.f, 0.f, 0.7f}, {40.f, 0.f, 0.f}, {40.f, 0.8f, 0.2f}, {400.f, 0.8f, 0.8f}};
	for (const auto& C : Cases)
	{
		S->MaxFraction = C.MaxFraction;
		Controller->MouseY = C.MouseY;
		EXPECT_TRUE(S->MouseMove(0, 1));
		EXPECT_FLOAT_EQ(S->SplitFraction, C.Fraction) << C.MouseY;
	}
	// The release lets go.
	S->MouseReleased();
	EXPECT_FALSE(S->bCaptureMouse);
	// A locked split takes no press in the band.
	S->bLockedSplit = 1;
	S->MenuState = MS_Normal;
	Controller->MouseY = S->ActualTop() + S->SplitFraction * (200.f - 6.f) + 1.f;
	S->MousePressed(0);
	EXPECT_FALSE(S->bCaptureMouse);
	// A splitter of no height keeps its split.
	S->MenuState = MS_Pressed;
	S->MaxFraction = 0.f;
	S->SplitFraction = 0.3f;
	S->WinHeight = 0.f;
	S->MouseMove(0, 1);
	EXPECT_FLOAT_EQ(S->SplitFraction, 0.3f);
}

TEST_F(GUIBarsTest, ASliderMarkerScalesWithTheCanvasAndNoRangeDrawsNothing)
{
	for (const auto& [ClipW, ClipH, W, H] :
	     {std::tuple{1024.f, 768.f, 16.f, 24.f}, std::tuple{2048.f, 1536.f, 32.f, 48.f}})
	{
		Calls().clear();
		Canvas->ClipWidth = ClipW;
		Canvas->ClipHeight = ClipH;
		UGUISlider* S = Place<UGUISlider>(Page, UGUISlider::StaticClass(), 10, 10, 200, 40);
		S->Style = NewStyle();
		S->Style->Images[0] = Image();
		S->Style->ImageWidths[0] = 16.f;
		S->Style->ImageHeights[0] = 24.f;
		S->RangeMax = 10.f;
		S->bDrawMarker = 1;
		S->TrackStyle = NewStyle();
		S->Draw(Canvas);
		std::vector<FCanvasCall> Marks = CallsOf("DrawTile");
		ASSERT_EQ(Marks.size(), 1u);
		EXPECT_FLOAT_EQ(Marks[0].XL, W);
		EXPECT_NEAR(Marks[0].YL, H, 0.01f);
		// The marker centred on the track: T + H/2 - MH/2.
		EXPECT_NEAR(Marks[0].Y, 30.f - H * 0.5f, 0.01f);
		EXPECT_FLOAT_EQ(S->MarkerWidth, W);
		// No range: nothing at all.
		Calls().clear();
		S->RangeMax = S->RangeMin;
		S->DrawCount = 0;
		S->Draw(Canvas);
		EXPECT_TRUE(Calls().empty());
		// No style: no marker.
		S->RangeMax = 10.f;
		S->Style = nullptr;
		S->DrawCount = 0;
		S->Draw(Canvas);
		EXPECT_TRUE(CallsOf("DrawTile").empty());
	}
}

TEST_F(GUIBarsTest, AProgressBarSharesItsWidthBetweenCaptionValueAndBar)
{
	UGUIProgressBar* P = Place<UGUIProgressBar>(Page, UGUIProgressBar::StaticClass(), 100, 50, 200, 20);
	P->CaptionWidth = 0.25f;
	P->ValueWidth = 40.f;
	P->BarPadding = 10.f;
	P->Value = 30.f;
	P->High = 60.f;
	P->bShowHigh = P->bShowValue = 1;
	P->Caption = TEXT("Load");
	P->BarBack = Image();
	P->BarTop = Image();
	P->BarColor = FColor(200, 0, 0, 255);
	P->Draw(Canvas);
	std::vector<FCanvasCall> Texts = CallsOf("DrawTextJustified");
	ASSERT_EQ(Texts.size(), 2u);
	EXPECT_EQ(Texts[0].Text, "Load");
	EXPECT_FLOAT_EQ(Texts[0].X, 100.f);
	EXPECT_FLOAT_EQ(Texts[0].XL, 150.f);
	EXPECT_EQ(Texts[1].Text, "30/60");
	EXPECT_FLOAT_EQ(Texts[1].X, 260.f);
	EXPECT_FLOAT_EQ(Texts[1].XL, 300.f);
	std::vector<FCanvasCall> Bars = CallsOf("DrawTileStretched");
	ASSERT_EQ(Bars.size(), 2u);
	EXPECT_FLOAT_EQ(Bars[0].X, 155.f);
	EXPECT_FLOAT_EQ(Bars[0].XL, 100.f);
	EXPECT_EQ(Bars[1].Material, P->BarTop);
	EXPECT_FLOAT_EQ(Bars[1].X, 155.f);
	EXPECT_FLOAT_EQ(Bars[1].XL, 50.f);
	EXPECT_EQ(Bars[1].Color, FColor(200, 0, 0, 255));
	// Other directions, a value at the low mark, and a bar without a full value.
	const struct
	{
		BYTE Direction;
		FLOAT Value, High;
		INT Fills;
		FLOAT X, Y, W, H;
	} Cases[] = {
	    {1, 30, 60, 1, 205, 50, 50, 20}, {3, 30, 60, 1, 155, 60, 100, 10}, {0, 0, 60, 0, 0, 0, 0, 0},
	    {0, 30, 0, 0, 0, 0, 0, 0},       {0, 30, -5, 0, 0, 0, 0, 0},
	};
	for (const auto& C : Cases)
	{
		Calls().clear();
		P->BarDirection = C.Direction;
		P->Value = C.Value;
		P->High = C.High;
		P->DrawCount = 0;
		P->Draw(Canvas);
		Bars = CallsOf("DrawTileStretched");
		ASSERT_EQ(Bars.size(), size_t(1 + C.Fills)) << INT(C.Direction) << " " << C.High;
		if (!C.Fills)
			continue;
		EXPECT_FLOAT_EQ(Bars[1].X, C.X);
		EXPECT_FLOAT_EQ(Bars[1].Y, C.Y);
		EXPECT_FLOAT_EQ(Bars[1].XL, C.W);
		EXPECT_FLOAT_EQ(Bars[1].YL, C.H);
	}
}
