// The controls on the recording canvas: tab rows, stretching and panel
// placement, Escape on a page, the tab cross-fade; button sizing and glow,
// the masked edit box and its caret, the numeric edit's halves; context
// menus kept on screen and their keys.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIControlsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		Page = New<UGUIPage>(UGUIPage::StaticClass(), TEXT("ControlsPage"));
		Page->Controller = Controller;
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
	}
	// A tab control at (L, T), W wide, rows R high, with tabs of the given
	// caption lengths.
	UGUITabControl* Tabs(FLOAT L, FLOAT T, FLOAT W, FLOAT H, FLOAT R, std::initializer_list<INT> Captions,
	                     UGUIStyles* TabStyle)
	{
		UGUITabControl* TC = Place<UGUITabControl>(Page, UGUITabControl::StaticClass(), L, T, W, H);
		TC->RowHeight = R;
		for (INT Len : Captions)
		{
			UGUITabButton* B = NewChild<UGUITabButton>(TC, UGUITabButton::StaticClass());
			B->bPixelDims = 1;
			B->Style = TabStyle;
			for (INT i = 0; i < Len; i++)
				B->Caption += TEXT("a");
			TC->TabButtons.AddItem(B);
		}
		return TC;
	}
	UTexture* NewImage()
	{
		UTexture* T = New<UTexture>();
		T->USize = T->VSize = 8;
		return T;
	}
	UGUIPage* Page = nullptr;
};
} // namespace

TEST_F(GUIControlsTest, TabRowsFillTheRoomThenWrapWithTheIndentOnAllButTheLast)
{
	UGUIStyles* S = NewStyle();
	// Two tabs of 80 exactly fill 160: one row, no indent (it is the last).
	UGUITabControl* One = Tabs(10, 100, 160, 200, 20, {10, 10}, S);
	One->bTabsOnTop = 1;
	One->PreDraw(Canvas);
	EXPECT_EQ(One->TabButtons(0)->WinTop, One->TabButtons(1)->WinTop);
	EXPECT_EQ(One->TabButtons(0)->WinLeft, 10.f);
	EXPECT_EQ(One->TabButtons(1)->WinLeft, 90.f);
	// Three tabs of 80 in 160: rows of two and one; the first indented by
	// 3, the second one row lower without; panels start below it + 1.
	UGUITabControl* Two = Tabs(10, 100, 160, 200, 20, {10, 10, 10}, S);
	Two->bTabsOnTop = 1;
	Two->bPlacePanels = 1;
	UGUITabPanel* Panel = NewChild<UGUITabPanel>(Two, UGUITabPanel::StaticClass());
	Panel->bPixelDims = 1;
	Two->TabButtons(2)->TabPanel = Panel;
	Two->PreDraw(Canvas);
	EXPECT_EQ(Two->TabButtons(0)->WinLeft, 13.f);
	EXPECT_EQ(Two->TabButtons(1)->WinLeft, 93.f);
	EXPECT_EQ(Two->TabButtons(0)->WinTop, 100.f);
	EXPECT_EQ(Two->TabButtons(2)->WinLeft, 10.f);
	EXPECT_EQ(Two->TabButtons(2)->WinTop, 120.f);
	EXPECT_EQ(Panel->WinTop, 141.f);
	EXPECT_EQ(Panel->WinLeft, 10.f);
	EXPECT_EQ(Panel->WinWidth, 160.f);
	// Rows from the bottom edge grow upwards.
	UGUITabControl* Up = Tabs(10, 100, 160, 200, 20, {10, 10, 10}, S);
	Up->PreDraw(Canvas);
	EXPECT_EQ(Up->TabButtons(0)->WinTop, 280.f);
	EXPECT_EQ(Up->TabButtons(2)->WinTop, 260.f);
}

TEST_F(GUIControlsTest, StretchedRowsShareTheSpareRoomInWholePixels)
{
	// Tabs of 7 x 10 + 10, plus the style's borders.
	UGUIStyles* Bordered = NewStyle(2, 3);
	UGUIStyles* Plain = NewStyle();
	const struct
	{
		UGUIStyles* Style;
		FLOAT Width;
		std::initializer_list<INT> Captions;
		FLOAT TabWidth;
	} Cases[] = {
	    {Bordered, 195.f, {10, 10}, 95.f}, // spare 25 over 2 tabs less 5 / 2: 10.5, truncated to 10
	    {Plain, 79.5f, {10}, 79.f},        // a share of -0.5 rounds down to -1
	};
	for (const auto& C : Cases)
	{
		UGUITabControl* TC = Tabs(0, 0, C.Width, 100, 20, C.Captions, C.Style);
		TC->bStretchRows = 1;
		TC->PreDraw(Canvas);
		for (INT i = 0; i < TC->TabButtons.Num(); i++)
			EXPECT_EQ(TC->TabButtons(i)->WinWidth, C.TabWidth) << C.Width;
	}
	// A row height below 1 is a share of the screen height.
	UGUITabControl* TC = Tabs(0, 0, 100, 100, 0.05f, {}, Plain);
	Controller->ResY = 768;
	EXPECT_FLOAT_EQ(TC->RowPixels(), 38.4f);
	// No style: the padding alone.
	UGUITabButton* Unstyled = New<UGUITabButton>();
	EXPECT_EQ(TC->TabWidth(Unstyled, Canvas), 10.f);
}

TEST_F(GUIControlsTest, EscapeClosesTheMenuExceptDuringADrag)
{
	UGUIPage* Second = New<UGUIPage>(UGUIPage::StaticClass(), TEXT("Second"));
	Second->Controller = Controller;
	Controller->MenuStack.AddItem(Second);
	Controller->ActivePage = Second;
	BYTE Key = 0x1B, State = IST_Press;
	Controller->DropSource = Page;
	EXPECT_TRUE(Second->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Controller->MenuStack.Num(), 2);
	Controller->DropSource = nullptr;
	EXPECT_TRUE(Second->NativeKeyEvent(Key, State, 0.f));
	ASSERT_EQ(Controller->MenuStack.Num(), 1);
	EXPECT_EQ(Controller->ActivePage, Page);
	// Any other key is swallowed too.
	Key = 65;
	EXPECT_TRUE(Page->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Controller->MenuStack.Num(), 1);
}

TEST_F(GUIControlsTest, TheCurrentPanelFadesOutWhileTheIncomingOneFadesIn)
{
	UGUITabControl* TC = Tabs(0, 0, 300, 200, 20, {3, 3}, NewStyle());
	UGUITabPanel* Panels[2];
	for (INT i = 0; i < 2; i++)
	{
		Panels[i] = Place<UGUITabPanel>(TC, UGUITabPanel::StaticClass(), 0, 30, 300, 170);
		Panels[i]->PanelImage = NewImage();
		Panels[i]->FadeSeconds = 0.5f;
		TC->TabButtons(i)->TabPanel = Panels[i];
	}
	TC->CurrentTab = TC->TabButtons(0);
	TC->IncomingTab = TC->TabButtons(1);
	TC->FadeRemaining = 0.5f;
	Controller->RenderDelta = 0.1f;
	TC->Draw(Canvas);
	std::vector<FCanvasCall> Draws = CallsOf("DrawTileScaleBound");
	ASSERT_EQ(Draws.size(), 2u);
	EXPECT_EQ(Draws[0].bOverrideAlpha, 1);
	EXPECT_FLOAT_EQ(Draws[0].OverrideAlpha, 0.8f);
	EXPECT_EQ(Draws[1].bOverrideAlpha, 1);
	EXPECT_FLOAT_EQ(Draws[1].OverrideAlpha, 0.2f);
	EXPECT_EQ(Canvas->bOverrideAlpha, 0);
	EXPECT_EQ(Canvas->OverrideAlpha, 255.f);
	// The fade ends: MakeTabActive makes the incoming tab current.
	Controller->RenderDelta = 0.5f;
	TC->Draw(Canvas);
	EXPECT_EQ(TC->CurrentTab, TC->TabButtons(1));
	EXPECT_EQ(TC->IncomingTab, nullptr);
	EXPECT_EQ(TC->FadeRemaining, 0.f);
	// A fade without a length shows the incoming panel at once (F 0).
	Calls().clear();
	TC->IncomingTab = TC->TabButtons(0);
	Panels[0]->FadeSeconds = 0.f;
	TC->FadeRemaining = 1.f;
	Controller->RenderDelta = 0.1f;
	TC->Draw(Canvas);
	Draws = CallsOf("DrawTileScaleBound");
	ASSERT_EQ(Draws.size(), 2u);
	EXPECT_EQ(Draws[0].bOverrideAlpha, 0);
}

TEST_F(GUIControlsTest, ButtonsFitTheirCaptionAndGlowInFadingCopies)
{
	UGUIRecordingCanvas::CharWidth = 5.f;
	const struct
	{
		FLOAT Width;
		bool bAlways;
		FLOAT Expected;
	} Cases[] = {{60.f, false, 120.f}, {150.f, false, 150.f}, {150.f, true, 120.f}};
	for (const auto& C : Cases)
	{
		UGUIButton* B = Place<UGUIButton>(Page, UGUIButton::StaticClass(), 10, 10, C.Width, 20);
		B->Style = NewStyle();
		B->bFitWidth = 1;
		B->bAlwaysFit = C.bAlways;
		B->FitPaddingX = 0.2f;
		B->Caption = TEXT("aaaaaaaaaaaaaaaaaaaa");
		B->PreDraw(Canvas);
		EXPECT_FLOAT_EQ(B->WinWidth, C.Expected) << C.Width;
	}
	UGUIButton* B = Place<UGUIButton>(Page, UGUIButton::StaticClass(), 10, 10, 100, 20);
	B->Style = NewStyle();
	B->CaptionGlowStyle = NewStyle();
	B->Caption = TEXT("Go");
	Calls().clear();
	B->Draw(Canvas);
	const std::vector<FCanvasCall> Texts = CallsOf("DrawTextJustified");
	ASSERT_EQ(Texts.size(), 10u);
	const BYTE Alphas[9] = {255, 191, 143, 107, 80, 60, 45, 33, 24};
	for (INT i = 0; i < 9; i++)
	{
		EXPECT_EQ(Texts[i].Color.A, Alphas[i]) << i;
		EXPECT_EQ(Texts[i].X, 10.f + 1 + i / 3) << i;
		EXPECT_EQ(Texts[i].Y, 10.f + 1 + i % 3) << i;
	}
	EXPECT_EQ(B->CaptionGlowStyle->TextColors[0].A, 255);
	// An empty caption draws the frame only.
	Calls().clear();
	B->Caption = TEXT("");
	B->Draw(Canvas);
	EXPECT_TRUE(CallsOf("DrawTextJustified").empty());
}

TEST_F(GUIControlsTest, AMaskedEditBoxShowsHashesWithTheCaretAfterThem)
{
	UGUIEditBox* E = Place<UGUIEditBox>(Page, UGUIEditBox::StaticClass(), 20, 30, 200, 24);
	E->Style = NewStyle();
	E->bMasked = 1;
	E->bShowCaret = 1;
	E->TextValue = TEXT("abc");
	E->CaretIndex = 3;
	E->LastCaretIndex = 3;
	Controller->PulseLevel = 200.f;
	E->Draw(Canvas);
	const std::vector<FCanvasCall> Texts = CallsOf("DrawTextJustified");
	ASSERT_EQ(Texts.size(), 1u);
	EXPECT_EQ(Texts[0].Text, "###");
	const std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
	ASSERT_EQ(Tiles.size(), 1u);
	EXPECT_EQ(Tiles[0].X, 20.f + 21.f);
	EXPECT_EQ(Tiles[0].XL, 3.f);
	EXPECT_FLOAT_EQ(Tiles[0].TileColor.W, 200.f / 255.f);
	// A caret past the text is kept to its end; without a style nothing
	// is drawn but the frame.
	E->CaretIndex = 99;
	E->Style = nullptr;
	Calls().clear();
	E->Draw(Canvas);
	EXPECT_TRUE(CallsOf("DrawTextJustified").empty());
}

TEST_F(GUIControlsTest, ANumericEditSplitsIntoBoxAndSpinner)
{
	UGUINumericEdit* N = Place<UGUINumericEdit>(Page, UGUINumericEdit::StaticClass(), 10, 20, 200, 30);
	N->ValueBox = NewChild<UGUIEditBox>(N, UGUIEditBox::StaticClass());
	N->Spinner = NewChild(N);
	N->PreDraw(Canvas);
	EXPECT_EQ(N->ValueBox->WinLeft, 10.f);
	EXPECT_EQ(N->ValueBox->WinWidth, 170.f);
	EXPECT_EQ(N->ValueBox->WinHeight, 30.f);
	EXPECT_EQ(N->Spinner->WinLeft, 180.f);
	EXPECT_EQ(N->Spinner->WinWidth, 30.f);
	N->bSpinnerLeft = 1;
	N->PreDraw(Canvas);
	EXPECT_EQ(N->Spinner->WinLeft, 10.f);
	EXPECT_EQ(N->ValueBox->WinLeft, 40.f);
}

TEST_F(GUIControlsTest, ContextMenusStayOnScreenAndTakeTheirKeys)
{
	UGUIRecordingCanvas::CharWidth = 5.f;
	// A menu subclass whose Picked(Sender, Index) counts.
	FScriptClassBuilder Builder(TEXT("GUIScriptTest"), *Unique(TEXT("PickingMenu")), UGUIContextMenu::StaticClass());
	UProperty* Count = Builder.AddProperty(TEXT("Count"), FSkType::Int());
	UProperty* Last = Builder.AddProperty(TEXT("LastIndex"), FSkType::Int());
	UFunction* Picked = Builder.AddFunction(TEXT("Picked"));
	Builder.AddParm(Picked, TEXT("Sender"), FSkType::Object(UGUIContextMenu::StaticClass()));
	UProperty* Index = Builder.AddParm(Picked, TEXT("ClickIndex"), FSkType::Int());
	FScriptAssembler A;
	AddToCount(A, Count, 1);
	A.Token(EX_Let).InstanceVar(Last).LocalVar(Index);
	A.Token(EX_Return).Nothing();
	ASSERT_TRUE(Builder.SetCode(Picked, A)) << Narrow(Builder.GetError());
	ASSERT_TRUE(Builder.Finish()) << Narrow(Builder.GetError());
	auto CountOf = [&](UObject* O) { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(O) + Count->Offset); };
	auto LastOf = [&](UObject* O) { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(O) + Last->Offset); };

	UGUIContextMenu* M = NewChild<UGUIContextMenu>(Page, Builder.GetClass());
	M->Style = NewStyle(4, 4);
	M->ContextItems.AddItem(TEXT("aaaaaaaaaaaaaaaaaaaaaaaa")); // 120 pixels
	M->ContextItems.AddItem(TEXT("-"));
	M->ContextItems.AddItem(TEXT("Gamma"));
	M->WinLeft = 610.f;
	M->WinTop = 10.f;
	M->PreDraw(Canvas);
	EXPECT_EQ(M->WinWidth, 128.f);
	EXPECT_EQ(M->WinLeft, 507.f);
	EXPECT_EQ(M->RowHeight, 12);
	M->OnSelect = FScriptDelegate{M, FName(TEXT("Picked"))};
	Controller->ContextMenu = M;
	auto Release = [&](BYTE K)
	{
		BYTE Key = K, Action = IST_Release;
		return M->KeyEvent(Key, Action, 0.f);
	};
	M->HighlightedItem = 0;
	EXPECT_TRUE(Release(40));
	EXPECT_EQ(M->HighlightedItem, 2);
	EXPECT_TRUE(Release(38));
	EXPECT_EQ(M->HighlightedItem, 0);
	// Enter on the separator selects it and the menu stays.
	M->HighlightedItem = 1;
	EXPECT_TRUE(Release(13));
	EXPECT_EQ(CountOf(M), 1);
	EXPECT_EQ(LastOf(M), 1);
	EXPECT_EQ(Controller->ContextMenu, M);
	// Below the items (the bottom border): nothing selected, closed.
	M->HighlightedItem = 3;
	EXPECT_TRUE(Release(13));
	EXPECT_EQ(CountOf(M), 1);
	EXPECT_EQ(Controller->ContextMenu, nullptr);
	// The row under the pointer; none with no row height.
	M->UpdateBounds();
	M->UpdateIndex(550, appTrunc(M->InnerBounds[1]) + 25);
	EXPECT_EQ(M->HighlightedItem, 2);
	M->RowHeight = 0;
	M->UpdateIndex(550, appTrunc(M->InnerBounds[1]) + 25);
	EXPECT_EQ(M->HighlightedItem, -1);
}
