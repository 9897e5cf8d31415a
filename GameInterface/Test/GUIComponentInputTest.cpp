// A component's input: hit tests, presses and releases with their clicks,
// double clicks and sounds, the Tab key, and the component timer.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
std::vector<BYTE>& Sounds()
{
	static std::vector<BYTE> S;
	return S;
}
void RecordSound(UGUIController*, BYTE Kind)
{
	Sounds().push_back(Kind);
}

enum
{
	CLICK_SOUND = 3,
};
} // namespace

class GUIComponentInputTest : public FGUITest
{
protected:
	void SetUp() override
	{
		FGUITest::SetUp();
		Sounds().clear();
		GGUISoundObserver = &RecordSound;
		Page = NewPage(TEXT("Page"));
		// Clicked adds 1, DblClicked 100, PrevControl 1000, NextControl
		// 10000 (each takes the Sender and answers true); Keyed adds 7
		// (an OnKeyEvent handler, answers true); Timer adds 1 (no
		// parameters).
		namespace Events = UGUIComponentEvents;
		Counting.emplace(UGUIComponent::StaticClass(),
		                 std::initializer_list<FCountingFunction>{
		                     {TEXT("Clicked"), 1},
		                     {TEXT("DblClicked"), 100},
		                     {TEXT("PrevControl"), 1000},
		                     {TEXT("NextControl"), 10000},
		                     {TEXT("Keyed"), 7, &EventShape<Events::OnKeyEvent_Parms>()},
		                     {TEXT("Timer"), 1, &GNoEventParms}},
		                 1);
		Box = NewChild(Page, Counting->Class, TEXT("Box"));
		Box->bAcceptsInput = 1;
		Box->bPixelDims = 1;
		Box->SetDims(40.f, 20.f, 10.f, 10.f);
		Box->UpdateBounds();
		Box->ClickSound = CLICK_SOUND;
		Box->OnClick = FScriptDelegate{Box, FName(TEXT("Clicked"))};
		Box->OnDblClick = FScriptDelegate{Box, FName(TEXT("DblClicked"))};
		Controller->DblClickWindow = 10.f;
	}
	void MouseAt(FLOAT X, FLOAT Y)
	{
		Controller->LastMouseX = Controller->MouseX;
		Controller->LastMouseY = Controller->MouseY;
		Controller->MouseX = X;
		Controller->MouseY = Y;
	}
	INT Count() { return Counting->Of(Box); }

	UGUIPage* Page = nullptr;
	UGUIComponent* Box = nullptr;
	std::optional<FCountingClass> Counting;
};

TEST_F(GUIComponentInputTest, HitTestsIncludeTheRightAndBottomEdges)
{
	const struct
	{
		const char* What;
		INT X, Y;
		UBOOL bDisabled, bAnimating, bNoInput;
		UBOOL Hit;
	} Cases[] = {
	    {"inside", 20, 20, 0, 0, 0, 1},          {"right and bottom edge", 50, 30, 0, 0, 0, 1},
	    {"left and top edge", 10, 10, 0, 0, 0, 1}, {"past the right", 51, 20, 0, 0, 0, 0},
	    {"past the bottom", 20, 31, 0, 0, 0, 0},   {"disabled", 20, 20, 1, 0, 0, 0},
	    {"animating", 20, 20, 0, 1, 0, 0},         {"no input", 20, 20, 0, 0, 1, 0},
	};
	for (const auto& C : Cases)
	{
		Box->MenuState = C.bDisabled ? MS_Disabled : MS_Normal;
		Box->bAnimating = C.bAnimating;
		Box->bAcceptsInput = !C.bNoInput;
		EXPECT_EQ(Box->PerformHitTest(C.X, C.Y), C.Hit) << C.What;
		EXPECT_EQ(Box->UnderCursor(FLOAT(C.X), FLOAT(C.Y)) == Box, C.Hit) << C.What;
		MouseAt(FLOAT(C.X), FLOAT(C.Y));
		EXPECT_EQ(Box->MousePressed(0), C.Hit) << C.What;
	}
}

TEST_F(GUIComponentInputTest, ReleasesClickAndASecondOneOnTheSamePixelDoubleClicks)
{
	MouseAt(20.f, 20.f);
	ASSERT_TRUE(Box->MousePressed(0));
	EXPECT_EQ(Sounds(), std::vector<BYTE>{CLICK_SOUND});
	Box->MenuState = MS_Pressed;
	EXPECT_TRUE(Box->MouseReleased());
	EXPECT_EQ(Count(), 1);
	EXPECT_EQ(Controller->LastClickX, 20);
	// One pixel off: a plain click.
	MouseAt(21.f, 20.f);
	Box->MenuState = MS_Pressed;
	EXPECT_TRUE(Box->MouseReleased());
	EXPECT_EQ(Count(), 2);
	// The same pixel within the window: a double click, which records no
	// new click.
	Box->MenuState = MS_Pressed;
	EXPECT_TRUE(Box->MouseReleased());
	EXPECT_EQ(Count(), 102);
	EXPECT_EQ(Controller->LastClickX, -1);
	EXPECT_EQ(Controller->LastClickTime, 0.f);
}

TEST_F(GUIComponentInputTest, ReleasesOffTheComponentClickOnlyWhenCapturedOrAnywhere)
{
	const struct
	{
		UBOOL bCapture, bAnywhere, Clicks;
	} Cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
	for (const auto& C : Cases)
	{
		const INT Before = Count();
		// No earlier click to double.
		Controller->LastClickX = Controller->LastClickY = -1;
		Controller->LastClickTime = 0.f;
		Box->bCaptureMouse = C.bCapture;
		Box->bReleaseAnywhere = C.bAnywhere;
		Box->MenuState = MS_Pressed;
		MouseAt(300.f, 300.f);
		EXPECT_EQ(Box->MouseReleased(), C.Clicks);
		EXPECT_EQ(Count() - Before, C.Clicks) << C.bCapture << C.bAnywhere;
	}
}

TEST_F(GUIComponentInputTest, RepeatClicksSoundTwiceOnTheFirstPressAndOncePerRepeat)
{
	Box->bRepeatClick = Box->bRepeatClickSound = 1;
	MouseAt(20.f, 20.f);
	ASSERT_TRUE(Box->MousePressed(0));
	EXPECT_EQ(Sounds(), (std::vector<BYTE>{CLICK_SOUND, CLICK_SOUND}));
	EXPECT_EQ(Count(), 1);
	Sounds().clear();
	for (INT i = 0; i < 3; i++)
		ASSERT_TRUE(Box->MousePressed(1));
	EXPECT_EQ(Sounds(), (std::vector<BYTE>{CLICK_SOUND, CLICK_SOUND, CLICK_SOUND}));
	EXPECT_EQ(Count(), 4);
	// The release of a repeating component clicks no more.
	Box->MenuState = MS_Pressed;
	EXPECT_TRUE(Box->MouseReleased());
	EXPECT_EQ(Count(), 4);
}

TEST_F(GUIComponentInputTest, TabMovesTheFocusUnlessItIsAKeyOrAReleases)
{
	Box->OnKeyEvent = FScriptDelegate{Box, FName(TEXT("Keyed"))};
	BYTE Key = 9, State = IST_Press;
	// Shift+Tab: PrevControl's answer, and OnKeyEvent never sees the key.
	Controller->bShiftDown = 1;
	EXPECT_TRUE(Box->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Count(), 1000);
	Controller->bShiftDown = 0;
	EXPECT_TRUE(Box->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Count(), 11000);
	// A release, and any Tab with bTabAsKey, reach OnKeyEvent.
	State = IST_Release;
	Box->NativeKeyEvent(Key, State, 0.f);
	EXPECT_EQ(Count(), 11007);
	Box->bTabAsKey = 1;
	State = IST_Press;
	Box->NativeKeyEvent(Key, State, 0.f);
	EXPECT_EQ(Count(), 11014);
	// Without a controller: nothing.
	Box->Controller = nullptr;
	EXPECT_FALSE(Box->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Count(), 11014);
}

TEST_F(GUIComponentInputTest, RepeatingTimerFiresOncePerFrameWithoutCatchingUp)
{
	struct
	{
		FLOAT Interval;
		UBOOL bRepeat;
	} Parms{0.5f, 1};
	Box->ProcessEvent(Box->FindFunctionChecked(FName(TEXT("SetTimer"))), &Parms);
	ASSERT_EQ(Page->TimedComponents.Num(), 1);
	EXPECT_EQ(Box->TimerSlot, 0);
	// Twice: listed once, only the period changes.
	Box->ProcessEvent(Box->FindFunctionChecked(FName(TEXT("SetTimer"))), &Parms);
	EXPECT_EQ(Page->TimedComponents.Num(), 1);

	Page->UpdateTimers(1.f);
	EXPECT_EQ(Count(), 1);
	EXPECT_FLOAT_EQ(Box->TimerRemaining, 0.5f);
	Page->UpdateTimers(0.25f);
	EXPECT_EQ(Count(), 1);
	Page->UpdateTimers(0.25f);
	EXPECT_EQ(Count(), 2);

	// Killed: dropped at the next pass, never fired.
	appGUIEvent(Box, FName(TEXT("KillTimer")));
	Page->UpdateTimers(1.f);
	EXPECT_EQ(Count(), 2);
	EXPECT_EQ(Page->TimedComponents.Num(), 0);
	EXPECT_EQ(Box->TimerSlot, -1);

	// A one-shot timer fires once; a None entry is dropped.
	Parms = {0.1f, 0};
	Box->ProcessEvent(Box->FindFunctionChecked(FName(TEXT("SetTimer"))), &Parms);
	Page->TimedComponents.InsertZeroed(0);
	Page->UpdateTimers(0.2f);
	Page->UpdateTimers(0.2f);
	EXPECT_EQ(Count(), 3);
	EXPECT_EQ(Page->TimedComponents.Num(), 0);

	// Without a controller (a menu being built): the message, no timer.
	Box->Controller = nullptr;
	Box->ProcessEvent(Box->FindFunctionChecked(FName(TEXT("SetTimer"))), &Parms);
	EXPECT_TRUE(Log->Has("Log: Box.SetTimer() may not be called while menu is being initialized or destroyed!"));
	EXPECT_EQ(Page->TimedComponents.Num(), 0);
}

TEST_F(GUIComponentInputTest, SpecialHitSelectsAndDeselectsForTheDesigner)
{
	MouseAt(20.f, 20.f);
	EXPECT_TRUE(Box->SpecialHit(0));
	EXPECT_EQ(Controller->MoveControl, Box);
	EXPECT_FALSE(Box->SpecialHit(0));
	EXPECT_EQ(Controller->MoveControl, nullptr);
	MouseAt(300.f, 300.f);
	EXPECT_FALSE(Box->SpecialHit(0));
	EXPECT_TRUE(Box->SpecialHit(1));
}
