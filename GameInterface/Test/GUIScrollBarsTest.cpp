// Scroll bars, spinner buttons and combo boxes on the recording canvas:
// the buttons, track and grip of a vertical bar, the grip's share, its
// least length and the empty list, the held grip; the spinner's lit half;
// the combo box's list below, above, and sized for eight rows.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIScrollBarsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		Page = NewPage(TEXT("ScrollPage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
	}
	// A vertical bar at (100, 50), 20 x 200, with its four children.
	UGUIScrollBarBase* Bar()
	{
		UGUIScrollBarBase* B = Place<UGUIScrollBarBase>(Page, UGUIScrollBarBase::StaticClass(), 100, 50, 20, 200);
		B->Zone = Place<UGUIComponent>(B, UGUIScrollZoneBase::StaticClass(), 0, 0, 10, 10);
		B->DecreaseButton = Place<UGUIComponent>(B, UGUIScrollButtonBase::StaticClass(), 0, 0, 10, 10);
		B->IncreaseButton = Place<UGUIComponent>(B, UGUIScrollButtonBase::StaticClass(), 0, 0, 10, 10);
		B->Grip = Place<UGUIComponent>(B, UGUIGripButtonBase::StaticClass(), 0, 0, 10, 10);
		return B;
	}
	UTexture* Image()
	{
		UTexture* T = New<UTexture>();
		T->USize = T->VSize = 32;
		return T;
	}
	UGUIPage* Page = nullptr;
};

struct FBox
{
	FLOAT L, T, W, H;
};
FBox BoxOf(UGUIComponent* C)
{
	return {C->ActualLeft(), C->ActualTop(), C->ActualWidth(), C->ActualHeight()};
}
void ExpectBox(UGUIComponent* C, FBox E, const char* What)
{
	const FBox B = BoxOf(C);
	EXPECT_FLOAT_EQ(B.L, E.L) << What;
	EXPECT_FLOAT_EQ(B.T, E.T) << What;
	EXPECT_FLOAT_EQ(B.W, E.W) << What;
	EXPECT_FLOAT_EQ(B.H, E.H) << What;
}
} // namespace

TEST_F(GUIScrollBarsTest, AVerticalBarPutsItsButtonsAtTheEndsAndTheTrackBetween)
{
	UGUIScrollBarBase* B = Bar();
	B->TotalCount = 20;
	B->PageCount = 5;
	B->PreDraw(Canvas);
	ExpectBox(B->DecreaseButton, {100, 50, 20, 20}, "decrease");
	ExpectBox(B->IncreaseButton, {100, 230, 20, 20}, "increase");
	ExpectBox(B->Zone, {100, 70, 20, 160}, "track");
	// 5 of 20: a quarter of the track, at its start.
	ExpectBox(B->Grip, {100, 70, 20, 40}, "grip");
	// A horizontal bar the other way round.
	UGUIScrollBarBase* H = Bar();
	H->Orientation = 1;
	H->SetDims(200, 20, 100, 50);
	H->TotalCount = 20;
	H->PageCount = 5;
	H->PreDraw(Canvas);
	ExpectBox(H->Zone, {120, 50, 160, 20}, "horizontal track");
	ExpectBox(H->IncreaseButton, {280, 50, 20, 20}, "horizontal increase");
}

TEST_F(GUIScrollBarsTest, TheGripShowsTheVisibleShareAtItsPosition)
{
	UGUIVertList* List = Place<UGUIVertList>(Page, UGUIVertList::StaticClass(), 0, 0, 10, 10);
	const struct
	{
		INT Visible, Total, MinGrip;
		FLOAT Position, Start, Size;
	} Cases[] = {
	    {5, 20, 0, 1.f, 190.f, 40.f},  // the grip ends at the track's end
	    {5, 500, 12, 0.f, 70.f, 12.f}, // at least MinGripSize
	    {0, 0, 0, 0.5f, 70.f, 160.f},  // nothing to scroll: the whole track
	};
	for (const auto& C : Cases)
	{
		UGUIScrollBarBase* B = Bar();
		B->LinkedList = List;
		List->ItemsPerPage = C.Visible;
		List->ItemCount = C.Total;
		B->MinGripSize = C.MinGrip;
		B->GripPosition = C.Position;
		B->PreDraw(Canvas);
		EXPECT_FLOAT_EQ(B->GripSize, C.Size) << C.Total;
		EXPECT_FLOAT_EQ(B->Grip->ActualTop(), C.Start) << C.Total;
	}
	// A held grip keeps its length while its position follows.
	UGUIScrollBarBase* B = Bar();
	B->TotalCount = 20;
	B->PageCount = 5;
	B->PreDraw(Canvas);
	B->Grip->MenuState = MS_Pressed;
	B->PageCount = 10;
	B->GripPosition = 0.5f;
	B->PreDrawCount = 0;
	B->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(B->GripSize, 40.f);
	EXPECT_FLOAT_EQ(B->Grip->ActualTop(), 70.f + 60.f);
	// Without all four children nothing is placed.
	UGUIScrollBarBase* Partial = Bar();
	Partial->Grip = nullptr;
	Partial->PreDraw(Canvas);
	ExpectBox(Partial->Zone, {0, 0, 10, 10}, "not laid out");
}

TEST_F(GUIScrollBarsTest, AHoveredSpinnerLightsTheHalfUnderTheMouse)
{
	UGUISpinnerButton* S = Place<UGUISpinnerButton>(Page, UGUISpinnerButton::StaticClass(), 10, 10, 20, 40);
	S->Style = NewStyle();
	for (INT i = 0; i < MS_MAX; i++)
		S->Style->Images[i] = Image();
	S->MenuState = MS_Hovered;
	Controller->MouseY = 45.f;
	S->Draw(Canvas);
	std::vector<FCanvasCall> Halves = CallsOf("DrawTile");
	ASSERT_EQ(Halves.size(), 2u);
	EXPECT_EQ(Halves[0].Material, S->Style->Images[MS_Normal]);
	EXPECT_EQ(Halves[0].Y, 10.f);
	EXPECT_EQ(Halves[0].V, 0.f);
	EXPECT_EQ(Halves[1].Material, S->Style->Images[MS_Hovered]);
	EXPECT_EQ(Halves[1].Y, 30.f);
	EXPECT_EQ(Halves[1].V, 16.f);
	EXPECT_EQ(Halves[1].YL, 20.f);
	// The mouse in the upper half lights that one.
	Calls().clear();
	Controller->MouseY = 20.f;
	S->Draw(Canvas);
	Halves = CallsOf("DrawTile");
	ASSERT_EQ(Halves.size(), 2u);
	EXPECT_EQ(Halves[0].Material, S->Style->Images[MS_Hovered]);
	EXPECT_EQ(Halves[1].Material, S->Style->Images[MS_Normal]);
}

TEST_F(GUIScrollBarsTest, AComboBoxDropsItsListBelowOrAboveWhenThereIsNoRoom)
{
	const struct
	{
		FLOAT Top;
		INT MaxRows, Elements;
		FLOAT ListTop, ListHeight;
	} Cases[] = {
	    {100, 5, 5, 130, 100},   // below, 5 rows of 20
	    {450, 5, 5, 349, 100},   // at the bottom edge: above, 1 pixel apart
	    {100, -1, 20, 130, 160}, // a negative count: 8 rows
	};
	for (const auto& C : Cases)
	{
		UGUIComboBox* Combo = Place<UGUIComboBox>(Page, UGUIComboBox::StaticClass(), 50, C.Top, 200, 30);
		Combo->ValueBox = Place<UGUIEditBox>(Combo, UGUIEditBox::StaticClass(), 0, 0, 10, 10);
		Combo->DropButton = Place<UGUIComponent>(Combo, UGUIComponent::StaticClass(), 0, 0, 10, 10);
		UGUIListBoxBase* Box = Place<UGUIListBoxBase>(Combo, UGUIListBox::StaticClass(), 0, 0, 10, 10);
		Combo->DropListBox = Box;
		UGUIList* List = Place<UGUIList>(Box, UGUIList::StaticClass(), 0, 0, 10, 10);
		Box->List = List;
		Box->ScrollBar = Place<UGUIScrollBarBase>(Box, UGUIScrollBarBase::StaticClass(), 0, 0, 10, 10);
		Combo->DropList = List;
		List->Style = NewStyle();
		List->ItemHeight = 20.f;
		List->Elements.AddZeroed(C.Elements);
		Combo->MaxRows = C.MaxRows;
		Combo->PreDraw(Canvas);
		ExpectBox(Combo->ValueBox, {50, C.Top, 170, 30}, "value box");
		ExpectBox(Combo->DropButton, {220, C.Top, 30, 30}, "drop button");
		EXPECT_FLOAT_EQ(Box->WinTop, C.ListTop) << C.Top;
		EXPECT_FLOAT_EQ(Box->WinHeight, C.ListHeight) << C.Top;
		EXPECT_FLOAT_EQ(Box->WinWidth, 200.f);
		EXPECT_FLOAT_EQ(Box->ScrollBar->WinWidth, 30.f);
	}
	// No elements: the list box stays.
	UGUIComboBox* Combo = Place<UGUIComboBox>(Page, UGUIComboBox::StaticClass(), 50, 100, 200, 30);
	Combo->ValueBox = Place<UGUIEditBox>(Combo, UGUIEditBox::StaticClass(), 0, 0, 10, 10);
	Combo->DropButton = Place<UGUIComponent>(Combo, UGUIComponent::StaticClass(), 0, 0, 10, 10);
	Combo->DropListBox = Place<UGUIListBoxBase>(Combo, UGUIListBox::StaticClass(), 5, 6, 10, 10);
	Combo->DropList = Place<UGUIList>(Combo->DropListBox, UGUIList::StaticClass(), 0, 0, 10, 10);
	Combo->DropList->Style = NewStyle();
	Combo->MaxRows = 4;
	Combo->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(Combo->DropListBox->WinTop, 6.f);
}
