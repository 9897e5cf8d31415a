// A component's layout: fractions and pixels, bounds, the arrangement in
// columns, the animation frames, the menu path and the pass counters.
#include "GUITestSupport.h"

#include <cmath>
#include <limits>

using namespace ZrGUITest;

class GUIComponentLayoutTest : public FGUITest
{
protected:
	void SetUp() override
	{
		FGUITest::SetUp();
		Page = NewPage(TEXT("Page"));
		Panel = NewChild<UGUIMultiComponent>(Page, UGUIPanel::StaticClass(), TEXT("Panel"));
		// The panel: 100 pixels in, 200 down, 300 by 100.
		Panel->SetDims(300.f, 100.f, 100.f, 200.f);
		Box = NewChild(Panel, UGUIComponent::StaticClass(), TEXT("Button"));
	}
	UGUIPage* Page = nullptr;
	UGUIMultiComponent* Panel = nullptr;
	UGUIComponent* Box = nullptr;
};

TEST_F(GUIComponentLayoutTest, ValuesBelowTwoAreFractionsAndOthersPixels)
{
	struct FCase
	{
		const char* What;
		UBOOL bBound, bScale, bPixels;
		FLOAT Left, Width;
		FLOAT ExpectLeft, ExpectWidth;
	} Cases[] = {
	    {"1.5 is one and a half screen widths", 0, 0, 0, 1.5f, 0.5f, 960.f, 320.f},
	    {"2 is two pixels", 0, 0, 0, 2.f, 2.f, 2.f, 2.f},
	    {"-1.5 is a fraction", 0, 0, 0, -1.5f, 0.25f, -960.f, 160.f},
	    {"a width of -5 is a fraction", 0, 0, 0, 0.f, -5.f, 0.f, -3200.f},
	    {"-50 is pixels for the left", 0, 0, 0, -50.f, 10.f, -50.f, 10.f},
	    {"bound: 1.5 owner widths from its left", 1, 1, 0, 1.5f, 0.5f, 100.f + 450.f, 150.f},
	    {"bound: 50 pixels from the owner's left", 1, 0, 0, 50.f, 0.5f, 150.f, 320.f},
	    {"pixel dims: fractions are pixels", 0, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Box->bBoundToOwner = C.bBound;
		Box->bScaleToOwner = C.bScale;
		Box->bPixelDims = C.bPixels;
		Box->WinLeft = C.Left;
		Box->WinWidth = C.Width;
		EXPECT_FLOAT_EQ(Box->ActualLeft(), C.ExpectLeft);
		EXPECT_FLOAT_EQ(Box->ActualWidth(), C.ExpectWidth);
	}
	// bAbsolute takes the value as pixels.
	EXPECT_FLOAT_EQ(Box->ActualWidth(0.5f, 1), 0.5f);
	// Heights relative to the screen ignore the field.
	Box->bScreenRelativeHeight = 1;
	Box->ScreenHeightFraction = 0.25f;
	EXPECT_FLOAT_EQ(Box->ActualHeight(), 120.f);
	// Without a controller: nothing.
	Box->Controller = nullptr;
	EXPECT_FLOAT_EQ(Box->ActualLeft(10.f), 0.f);
}

TEST_F(GUIComponentLayoutTest, RelativeValuesAndAdjustedDims)
{
	EXPECT_FLOAT_EQ(Box->RelativeLeft(-50.f), -50.f);
	EXPECT_FLOAT_EQ(Box->RelativeLeft(320.f), 0.5f);
	EXPECT_FLOAT_EQ(Box->RelativeWidth(1.f, 1), 1.f / 640.f);
	Box->bBoundToOwner = Box->bScaleToOwner = 1;
	EXPECT_FLOAT_EQ(Box->RelativeLeft(250.f), 0.5f);
	EXPECT_FLOAT_EQ(Box->RelativeHeight(50.f), 0.5f);
	// A zero owner size gives a zero fraction, not an infinity.
	Panel->WinWidth = 0.f;
	EXPECT_FLOAT_EQ(Box->RelativeWidth(50.f), 0.f);
	EXPECT_FLOAT_EQ(Box->RelativeLeft(250.f), 0.f);
	Controller->ResX = 0;
	Box->bScaleToOwner = Box->bBoundToOwner = 0;
	EXPECT_FLOAT_EQ(Box->RelativeWidth(50.f), 0.f);
	Controller->ResX = 640;
	Panel->WinWidth = 300.f;

	Box->bBoundToOwner = Box->bScaleToOwner = 0;
	Box->SetAdjustedDims(320.f, 48.f, 64.f, 240.f);
	EXPECT_FLOAT_EQ(Box->WinWidth, 0.5f);
	EXPECT_FLOAT_EQ(Box->WinHeight, 0.1f);
	EXPECT_FLOAT_EQ(Box->WinLeft, 0.1f);
	EXPECT_FLOAT_EQ(Box->WinTop, 0.5f);
	Box->bPixelDims = 1;
	Box->SetAdjustedDims(320.f, 48.f, 64.f, 240.f);
	EXPECT_FLOAT_EQ(Box->WinWidth, 320.f);
	EXPECT_FLOAT_EQ(Box->WinLeft, 64.f);
	// Outside any page: nothing moves.
	UGUIComponent* Loose = New<UGUIComponent>();
	Loose->Controller = Controller;
	Loose->SetAdjustedDims(320.f, 48.f, 64.f, 240.f);
	EXPECT_FLOAT_EQ(Loose->WinWidth, 0.f);
}

TEST_F(GUIComponentLayoutTest, AutoPositionFillsColumns)
{
	TArray<UGUIComponent*> List;
	for (INT i = 0; i < 5; i++)
	{
		UGUIComponent* C = NewChild(Panel);
		C->bPixelDims = 1;
		C->WinHeight = 20.f;
		List.AddItem(C);
	}
	// 5 in 2 columns: two per column, the fifth in a third column to the
	// right of the area.
	Box->AutoPosition(List, 0.f, 0.f, 200.f, 100.f, 2, 0.f);
	const FLOAT Expect[5][2] = {{0, 0}, {0, 50}, {100, 0}, {100, 50}, {200, 0}};
	for (INT i = 0; i < 5; i++)
	{
		EXPECT_FLOAT_EQ(List(i)->WinLeft, Expect[i][0]) << i;
		EXPECT_FLOAT_EQ(List(i)->WinTop, Expect[i][1]) << i;
		EXPECT_FLOAT_EQ(List(i)->WinWidth, 100.f) << i;
	}
	// Swapped edges arrange inside the same area.
	Box->AutoPosition(List, 200.f, 100.f, 0.f, 0.f, 2, 0.f);
	EXPECT_FLOAT_EQ(List(3)->WinLeft, 100.f);
	EXPECT_FLOAT_EQ(List(3)->WinTop, 50.f);
	// A None entry is skipped without a break.
	List(1) = nullptr;
	List(0)->WinTop = List(2)->WinTop = -1.f;
	Box->AutoPosition(List, 0.f, 0.f, 200.f, 100.f, 2, 0.f);
	EXPECT_FLOAT_EQ(List(2)->WinLeft, 100.f);
	EXPECT_FLOAT_EQ(List(2)->WinTop, 0.f);
}

TEST_F(GUIComponentLayoutTest, AutoPositionRefusesWhatItCannotArrange)
{
	TArray<UGUIComponent*> List;
	UGUIComponent* C = NewChild(Panel);
	C->bPixelDims = 1;
	C->WinLeft = 7.f;
	List.AddItem(C);
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const struct
	{
		FLOAT T, B;
		INT Col;
		FLOAT Space;
		const char* Check;
	} Cases[] = {
	    {10.f, 10.f, 1, 0.f, "PosB>PosT"},
	    {NaN, 10.f, 1, 0.f, "PosB>PosT"},
	    {0.f, 10.f, 0, 0.f, "Col>0"},
	    {0.f, 10.f, 1, -0.5f, "ColSpace>=0.f"},
	};
	for (const auto& K : Cases)
	{
		Log->Clear();
		Box->AutoPosition(List, 0.f, K.T, 100.f, K.B, K.Col, K.Space);
		EXPECT_FLOAT_EQ(C->WinLeft, 7.f) << K.Check;
		EXPECT_TRUE(Log->HasPrefix(std::string("ScriptWarning: Panel->Button::AutoPosition() refused: ") + K.Check))
		    << K.Check;
	}
	TArray<UGUIComponent*> Empty;
	Box->AutoPosition(Empty, 0.f, 0.f, 100.f, 100.f, 1, 0.f);
	EXPECT_TRUE(Log->HasPrefix("ScriptWarning: Panel->Button::AutoPosition() refused: CLen"));
	Box->AutoPositionOn(Empty, Panel, 0.f, 0.f, 0.f, 0.f, 1, 0.f);
	EXPECT_TRUE(Log->Has("Log: Button::AutoPosition() could not be executed: Components array has no members."));
	Box->AutoPositionOn(List, nullptr, 0.f, 0.f, 0.f, 0.f, 1, 0.f);
	EXPECT_TRUE(Log->Has("Log: Button::AutoPosition() could not be executed: Frame was None."));
}

TEST_F(GUIComponentLayoutTest, AFrameWithNoTimeLeftSnapsAndEndsTheAnimation)
{
	FCountingClass Counting(UGUIComponent::StaticClass(), {{TEXT("EndAnimation"), 1}, {TEXT("Arrived"), 10}});
	UGUIComponent* Moving = NewChild(Panel, Counting.Class);
	Moving->bPixelDims = 1;
	Moving->OnArrival = FScriptDelegate{Moving, FName(TEXT("Arrived"))};
	Moving->MoveFrames.AddItem(FVector(40.f, 60.f, 0.f));
	UCanvas* Canvas = New<UCanvas>();
	Moving->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(Moving->WinLeft, 40.f);
	EXPECT_FLOAT_EQ(Moving->WinTop, 60.f);
	EXPECT_EQ(Moving->MoveFrames.Num(), 0);
	EXPECT_EQ(Counting.Of(Moving), 11);

	// A running frame moves part of the way and counts its time down.
	Moving->ResetCounter();
	Controller->RenderDelta = 0.25f;
	Moving->ResizeFrames.AddItem(FVector(100.f, 20.f, 1.f));
	Moving->WinWidth = 0.f;
	Moving->WinHeight = 20.f;
	Moving->PreDraw(Canvas);
	EXPECT_FLOAT_EQ(Moving->WinWidth, 25.f);
	EXPECT_FLOAT_EQ(Moving->WinHeight, 20.f);
	EXPECT_FLOAT_EQ(Moving->ResizeFrames(0).Z, 0.75f);
	EXPECT_TRUE(Moving->bResizing);
	EXPECT_EQ(Counting.Of(Moving), 11);
}

TEST_F(GUIComponentLayoutTest, MenuPathAndPassCounters)
{
	EXPECT_EQ(Narrow(Box->GetMenuPath()), "Panel->Button");
	UCanvas* Canvas = New<UCanvas>();
	Box->PreDraw(Canvas);
	EXPECT_FALSE(Log->HasPrefix("Log: PreDraw called"));
	Box->PreDraw(Canvas);
	EXPECT_TRUE(Log->Has("Log: PreDraw called 2 times: Panel->Button"));
	Box->ResetCounter();
	Log->Clear();
	Box->PreDraw(Canvas);
	EXPECT_FALSE(Log->HasPrefix("Log: PreDraw called"));
	Box->Draw(Canvas);
	Box->Draw(Canvas);
	EXPECT_TRUE(Log->Has("Log: Draw called 2 times: Panel->Button"));
	// Bounds follow the actual values.
	Box->bPixelDims = 1;
	Box->SetDims(30.f, 20.f, 10.f, 5.f);
	Box->UpdateBounds();
	EXPECT_FLOAT_EQ(Box->Bounds[2], 40.f);
	EXPECT_FLOAT_EQ(Box->Bounds[3], 25.f);
	EXPECT_TRUE(Box->bBoundsValid);
}

TEST_F(GUIComponentLayoutTest, OwnerLoopsEndAtTheDepthLimit)
{
	UGUIComponent* A = NewChild(Page);
	UGUIComponent* B = NewChild(A);
	A->MenuOwner = B;
	A->bBoundToOwner = B->bBoundToOwner = 1;
	A->WinLeft = B->WinLeft = 10.f;
	A->bAnimating = B->bAnimating = 0;
	EXPECT_TRUE(std::isfinite(A->ActualLeft()));
	EXPECT_FALSE(A->IsAnimating());
	EXPECT_LE(A->GetMenuPath().Len(), 1024);
	INT Warnings = 0;
	for (const std::string& L : Log->NarrowLines())
		if (L.find("stopped after 64 levels") != std::string::npos)
			Warnings++;
	// One warning per component, not per call.
	A->ActualLeft();
	INT Again = 0;
	for (const std::string& L : Log->NarrowLines())
		if (L.find("stopped after 64 levels") != std::string::npos)
			Again++;
	EXPECT_GE(Warnings, 1);
	EXPECT_EQ(Again, Warnings);
}
