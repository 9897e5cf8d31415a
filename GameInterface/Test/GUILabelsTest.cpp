// Labels, borders, title bars and menu options on the recording canvas:
// the shadow copy, wrapped lines that fit the box and their vertical
// placement, a label without a font, title-bar docking, and the menu
// option's shares with a caption measured to fit.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace ZrGUITest
{
// A recording canvas that breaks wrapped text at its end-of-line
// character and measures lines LineHeight high.
class UGUILineCanvas : public UGUIRecordingCanvas
{
	DECLARE_CLASS(UGUILineCanvas, UGUIRecordingCanvas, CLASS_Transient, GUITest)
public:
	UGUILineCanvas() {}
	static inline FLOAT LineHeight = 12.f;
	void ClippedStrLen(UFont* Font, FLOAT SX, FLOAT SY, FLOAT& XL, FLOAT& YL, const TCHAR* Text) override
	{
		UGUIRecordingCanvas::ClippedStrLen(Font, SX, SY, XL, YL, Text);
		YL = LineHeight;
	}
	void WrapStringToArray(const TCHAR* Text, TArray<FString>* Out, FLOAT, UFont*, TCHAR EOL) override
	{
		FString Line;
		for (const TCHAR* P = Text; P && *P; P++)
			if (*P == EOL)
			{
				Out->AddItem(Line);
				Line = FString();
			}
			else
				Line += FString::Chr(*P);
		if (Line.Len())
			Out->AddItem(Line);
	}
};
IMPLEMENT_CLASS(UGUILineCanvas)
} // namespace ZrGUITest

namespace
{
class GUILabelsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		Page = NewPage(TEXT("LabelsPage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
		Lines = New<UGUILineCanvas>();
		Lines->ScreenWidth = 640;
		Lines->ScreenHeight = 480;
		Lines->ClipWidth = 640.f;
		Lines->ClipHeight = 480.f;
		Lines->ColorScale = FPlane(1, 1, 1, 1);
		UGUILineCanvas::LineHeight = 12.f;
	}
	UGUILabel* Label(FLOAT L, FLOAT T, FLOAT W, FLOAT H, UBOOL bStyled = 1)
	{
		UGUILabel* Lb = Place<UGUILabel>(Page, UGUILabel::StaticClass(), L, T, W, H);
		if (bStyled)
			Lb->Style = NewStyle();
		Lb->bNoBackground = 1;
		Lb->UpdateBounds();
		return Lb;
	}
	std::vector<FLOAT> TextTops()
	{
		std::vector<FLOAT> Tops;
		for (const FCanvasCall& C : CallsOf("DrawTextJustified"))
			Tops.push_back(C.Y);
		return Tops;
	}
	UGUIPage* Page = nullptr;
	UGUILineCanvas* Lines = nullptr;
};
} // namespace

TEST_F(GUILabelsTest, AShadowIsOneCopyMovedByItsShiftInItsTint)
{
	UGUILabel* Lb = Label(10, 20, 100, 30);
	Lb->Caption = TEXT("Hello");
	Lb->ShadowShift[0] = Lb->ShadowShift[1] = 1.f;
	Lb->ShadowTint = FColor(10, 20, 30, 255);
	Lb->Draw(Canvas);
	std::vector<FCanvasCall> Texts = CallsOf("DrawTextJustified");
	ASSERT_EQ(Texts.size(), 2u);
	EXPECT_EQ(Texts[0].Color, FColor(10, 20, 30, 255));
	EXPECT_EQ(Texts[0].Style, 5);
	EXPECT_EQ(Texts[0].X, 11.f);
	EXPECT_EQ(Texts[0].Y, 21.f);
	EXPECT_EQ(Texts[0].XL, 111.f);
	EXPECT_EQ(Texts[0].YL, 51.f);
	EXPECT_EQ(Texts[1].X, 10.f);
	EXPECT_EQ(Texts[1].Y, 20.f);
	EXPECT_EQ(Texts[1].Color, FColor(255, 255, 255, 255));
	// No shift, no copy.
	Calls().clear();
	Lb->ShadowShift[0] = Lb->ShadowShift[1] = 0.f;
	Lb->DrawCount = 0;
	Lb->Draw(Canvas);
	EXPECT_EQ(CallsOf("DrawTextJustified").size(), 1u);
}

TEST_F(GUILabelsTest, WrappedLinesFitTheBoxAndFollowTheVerticalJustification)
{
	const struct
	{
		FLOAT Top, Height, LineHeight;
		BYTE Justify;
		const TCHAR* Caption;
		std::vector<FLOAT> Tops;
	} Cases[] = {
	    {100, 30, 12, 0, TEXT("a|b|c"), {100, 112}},      // 2.5 lines: two drawn
	    {100, 5, 12, 0, TEXT("a|b"), {100}},              // smaller than a line: the first still
	    {100, 60, 10, 1, TEXT("a|b|c"), {115, 125, 135}}, // centred: 130 - 15
	    {100, 60, 10, 2, TEXT("a|b"), {140, 150}},        // at the bottom
	};
	for (const auto& C : Cases)
	{
		Calls().clear();
		UGUILineCanvas::LineHeight = C.LineHeight;
		UGUILabel* Lb = Label(0, C.Top, 200, C.Height);
		Lb->bWrapLines = 1;
		Lb->VerticalJustify = C.Justify;
		Lb->Caption = C.Caption;
		Lb->Draw(Lines);
		EXPECT_EQ(TextTops(), C.Tops) << ZrObjTest::Narrow(C.Caption) << " in " << C.Height;
	}
}

TEST_F(GUILabelsTest, ALabelWithoutStyleDrawsInItsMenuFontOrNotAtAll)
{
	UGUILabel* Lb = Label(10, 10, 100, 20, 0);
	Lb->bNoBackground = 0;
	Lb->Caption = TEXT("Text");
	Lb->FontName = TEXT("NoSuchFont");
	Lb->LabelColor = FColor(1, 2, 3, 255);
	Lb->Draw(Canvas);
	EXPECT_TRUE(Calls().empty());
	// With the font: the plain background, then the text in LabelColor.
	UGUIFont* Font = NewStyle()->Fonts[0];
	Font->KeyText = TEXT("LabelFont");
	Controller->FontList.AddItem(Font);
	Lb->FontName = TEXT("LabelFont");
	Lb->BackgroundColor = FColor(0, 0, 255, 255);
	Lb->DrawCount = 0;
	Lb->Draw(Canvas);
	std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
	ASSERT_EQ(Tiles.size(), 1u);
	EXPECT_EQ(Tiles[0].Material, Controller->GetPlainTile());
	EXPECT_FLOAT_EQ(Tiles[0].TileColor.Z, 1.f);
	std::vector<FCanvasCall> Texts = CallsOf("DrawTextJustified");
	ASSERT_EQ(Texts.size(), 1u);
	EXPECT_EQ(Texts[0].Color, FColor(1, 2, 3, 255));
}

TEST_F(GUILabelsTest, TitleBarsDockTheirTargetByMode)
{
	const struct
	{
		BYTE Mode;
		FLOAT Left, Top, Width;
	} Cases[] = {
	    {0, 300, 200, 50}, // unchanged
	    {1, 100, 70, 200}, // the bar's width
	    {2, 100, 70, 50},  // at the bar's left
	    {3, 250, 70, 50},  // under the bar's right edge
	    {4, 300, 70, 50},  // its own left, under the bar
	    {5, 103, 68, 193}, // inside the borders, 2 pixels up
	};
	for (const auto& C : Cases)
	{
		UGUITitleBar* Bar = Place<UGUITitleBar>(Page, UGUITitleBar::StaticClass(), 100, 50, 200, 20);
		Bar->Style = NewStyle(3, 4);
		UGUIComponent* Target = Place<UGUIComponent>(Page, UGUIComponent::StaticClass(), 300, 200, 50, 40);
		Bar->DockTarget = Target;
		Bar->DockMode = C.Mode;
		Bar->PreDraw(Canvas);
		EXPECT_EQ(Target->ActualLeft(), C.Left) << INT(C.Mode);
		EXPECT_EQ(Target->ActualTop(), C.Top) << INT(C.Mode);
		EXPECT_EQ(Target->ActualWidth(), C.Width) << INT(C.Mode);
		EXPECT_EQ(Target->ActualHeight(), 40.f) << INT(C.Mode);
	}
}

TEST_F(GUILabelsTest, MenuOptionsShareTheRowAndFitTheirCaption)
{
	const struct
	{
		UBOOL bFit;
		INT CaptionChars;
		FLOAT LabelW, ControlLeft, ControlW;
	} Cases[] = {
	    {0, 10, 200.f, 200.f, 200.f},
	    {1, 10, 200.f, 200.f, 200.f},    // the caption fits: no change
	    {1, 23, 241.5f, 241.5f, 158.5f}, // 230 wide: 1.05 x 230
	    {1, 60, 200.f, 200.f, 200.f},    // 1.05 x 600 is no room: kept
	};
	UGUIRecordingCanvas::CharWidth = 10.f;
	for (const auto& C : Cases)
	{
		UGUIMenuOption* Row = Place<UGUIMenuOption>(Page, UGUIMenuOption::StaticClass(), 0, 100, 400, 30);
		UGUILabel* Lb = Place<UGUILabel>(Row, UGUILabel::StaticClass(), 0, 0, 10, 10);
		Lb->Style = NewStyle();
		for (INT i = 0; i < C.CaptionChars; i++)
			Lb->Caption += TEXT("a");
		UGUIComponent* Control = Place<UGUIComponent>(Row, UGUIComponent::StaticClass(), 0, 0, 10, 10);
		Row->OptionLabel = Lb;
		Row->OptionControl = Control;
		Row->LabelShare = 0.5f;
		Row->ControlShare = -1.f;
		Row->bFitLabel = C.bFit;
		Row->PreDraw(Canvas);
		EXPECT_FLOAT_EQ(Lb->WinWidth, C.LabelW) << C.CaptionChars;
		EXPECT_FLOAT_EQ(Lb->WinLeft, 0.f);
		EXPECT_FLOAT_EQ(Control->WinLeft, C.ControlLeft) << C.CaptionChars;
		EXPECT_FLOAT_EQ(Control->WinWidth, C.ControlW) << C.CaptionChars;
		EXPECT_FLOAT_EQ(Control->WinTop, 100.f);
		EXPECT_FLOAT_EQ(Control->WinHeight, 30.f);
	}
	// Stacked with the control first: the control on top, the label below.
	UGUIMenuOption* Row = Place<UGUIMenuOption>(Page, UGUIMenuOption::StaticClass(), 10, 100, 300, 100);
	UGUILabel* Lb = Place<UGUILabel>(Row, UGUILabel::StaticClass(), 0, 0, 10, 10);
	UGUIComponent* Control = Place<UGUIComponent>(Row, UGUIComponent::StaticClass(), 0, 0, 10, 10);
	Row->OptionLabel = Lb;
	Row->OptionControl = Control;
	Row->bStacked = 1;
	Row->bControlFirst = 1;
	Row->LabelShare = 0.25f;
	Row->ControlShare = -1.f;
	Row->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(Lb->WinHeight, 25.f);
	EXPECT_FLOAT_EQ(Control->WinTop, 100.f);
	EXPECT_FLOAT_EQ(Control->WinHeight, 75.f);
	EXPECT_FLOAT_EQ(Lb->WinTop, 175.f);
	EXPECT_FLOAT_EQ(Control->WinWidth, 300.f);
	// Without both children nothing is laid out.
	Row->OptionControl = nullptr;
	Lb->WinTop = 5.f;
	Row->PreDrawCount = 0;
	Row->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(Lb->WinTop, 5.f);
}
