// The controller's frame on the recording canvas: key repeat, the real-time
// step, the pulses, the level behind the menus and the page timers; the
// drawing order, dimming, the pointer image and the system pointer;
// resolution changes, profiling, the key-state names and the style lookup.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIControllerTest : public FGUIControllerTest
{
protected:
	UTexture* NewImage(INT U, INT V)
	{
		UTexture* T = New<UTexture>();
		T->USize = U;
		T->VSize = V;
		return T;
	}
};
} // namespace

TEST_F(GUIControllerTest, KeyRepeatStartsAfterThreeIntervalsWithThePressDelta)
{
	PushPage(TEXT("P"));
	Controller->RepeatInterval = 0.25f;
	ASSERT_TRUE(Key(65, IST_Press, 0.75f));
	Seen.clear();
	const char* Hold = "P Key 65 2 0.750000";
	for (INT i = 0; i < 2; i++)
		Controller->NativeTick(0.25f);
	EXPECT_TRUE(Seen.empty());
	Controller->NativeTick(0.25f);
	ASSERT_EQ(Seen.size(), 1u);
	EXPECT_EQ(Seen[0], Hold);
	Controller->NativeTick(0.25f);
	ASSERT_EQ(Seen.size(), 2u);
	EXPECT_EQ(Seen[1], Hold);
	// The release stops it.
	Key(65, IST_Release);
	Seen.clear();
	Controller->NativeTick(1.f);
	EXPECT_TRUE(Seen.empty());
}

TEST_F(GUIControllerTest, TheStepIsRealTimeAndThePulsesTurnAtTheEnds)
{
	const struct
	{
		FLOAT Dilation, Step, Expected;
	} Cases[] = {{1.f, 0.1f, 0.1f}, {0.5f, 0.1f, 0.2f}, {2.f, 0.1f, 0.05f}, {0.f, 0.1f, 0.1f}, {-1.f, 0.1f, 0.1f},
	             {NAN, 0.1f, 0.1f}, {INFINITY, 0.1f, 0.1f}};
	for (const auto& C : Cases)
	{
		Info->TimeDilation = C.Dilation;
		Controller->NativeTick(C.Step);
		EXPECT_FLOAT_EQ(Controller->RenderDelta, C.Expected) << C.Dilation;
	}
	Info->TimeDilation = 1.f;
	Controller->PulseLevel = 250.f;
	Controller->PulseDirection = 1;
	Controller->FastPulseLevel = 100.f;
	Controller->FastPulseDirection = -1;
	Controller->NativeTick(0.01f);
	EXPECT_FLOAT_EQ(Controller->PulseLevel, 252.55f);
	EXPECT_NEAR(Controller->FastPulseLevel, 100.f - 81.92f, 1e-3);
	Controller->NativeTick(0.1f);
	EXPECT_EQ(Controller->PulseLevel, 255.f);
	EXPECT_EQ(Controller->PulseDirection, -1);
	EXPECT_EQ(Controller->FastPulseLevel, 0.f);
	EXPECT_EQ(Controller->FastPulseDirection, 1);
}

TEST_F(GUIControllerTest, TheBasePageDecidesWhetherTheLevelIsDrawn)
{
	enum
	{
		Opaque,
		Through,           // see-through without the level
		ThroughWithLevel,  // see-through with the level
	};
	const struct
	{
		const char* What;
		std::vector<int> Stack; // bottom first
		bool bHold;
		INT Before, After;
	} Cases[] = {
	    {"an empty stack keeps the flag", {}, false, 1, 1},
	    {"an empty stack keeps it clear", {}, false, 0, 0},
	    {"an opaque page hides the level", {Opaque}, false, 1, 0},
	    {"a see-through page with the level shows it", {ThroughWithLevel}, false, 0, 1},
	    {"the held text hides it", {ThroughWithLevel}, true, 1, 0},
	    {"see-through pages without the level are skipped", {ThroughWithLevel, Through}, false, 0, 1},
	    {"down to an opaque page", {Opaque, Through, Through}, false, 1, 0},
	};
	for (const auto& C : Cases)
	{
		Controller->MenuStack.Empty();
		for (int Kind : C.Stack)
		{
			UGUITestPage* P = PushPage(*Unique(TEXT("P")));
			P->bShowThrough = Kind != Opaque;
			P->bShowLevel = Kind == ThroughWithLevel;
		}
		Controller->HoldLevelText = C.bHold ? TEXT("Loading") : TEXT("");
		Canvas->bRenderWorld = C.Before;
		Controller->NativeTick(0.1f);
		EXPECT_EQ(Canvas->bRenderWorld, C.After) << C.What;
	}
}

TEST_F(GUIControllerTest, TimersRunFromTheTopDownToTheBasePageOnly)
{
	FCountingClass Timed(UGUIComponent::StaticClass(), {{TEXT("Timer"), 1}});
	UGUITestPage* Pages[3] = {PushPage(TEXT("Bottom")), PushPage(TEXT("Base")), PushPage(TEXT("Top"))};
	Pages[2]->bShowThrough = 1;
	UGUIComponent* Components[3];
	for (INT i = 0; i < 3; i++)
	{
		Components[i] = NewChild(Pages[i], Timed.Class);
		Components[i]->TimerPeriod = Components[i]->TimerRemaining = 0.05f;
		Components[i]->bTimerLoops = 1;
		Pages[i]->TimedComponents.AddItem(Components[i]);
	}
	Controller->NativeTick(0.1f);
	EXPECT_EQ(Timed.Of(Components[0]), 0);
	EXPECT_EQ(Timed.Of(Components[1]), 1);
	EXPECT_EQ(Timed.Of(Components[2]), 1);
	// Without a viewport every page's timers run.
	Client->Viewports.Empty();
	Controller->NativeTick(0.1f);
	EXPECT_EQ(Timed.Of(Components[0]), 1);
	Client->Viewports.AddItem(Viewport);
}

TEST_F(GUIControllerTest, ANullPageStopsTheDrawingWithOneWarning)
{
	UGUITestPage* P = PushPage(TEXT("P"));
	P->PageImage = NewImage(8, 8);
	Controller->MenuStack.AddItem(nullptr);
	for (INT Frame = 0; Frame < 2; Frame++)
		Controller->NativePostRender(Canvas);
	INT Warnings = 0;
	for (const std::string& L : Log->NarrowLines())
		Warnings += L == "Warning: MenuStack out of sync";
	EXPECT_EQ(Warnings, 1);
	// The page below the null one was drawn each frame.
	EXPECT_EQ(CallsOf("DrawTileScaleBound").size(), 2u);
}

TEST_F(GUIControllerTest, InactivePagesAreDimmedByTheActivePagesColour)
{
	UGUITestPage* Below = PushPage(TEXT("Below"));
	UGUITestPage* Top = PushPage(TEXT("Top"));
	Top->bShowThrough = 1;
	Below->PageImage = Top->PageImage = NewImage(8, 8);
	Top->MenuColor = FColor(128, 64, 32, 255);
	Controller->bDimInactivePages = 1;
	Controller->NativePostRender(Canvas);
	const std::vector<FCanvasCall> Draws = CallsOf("DrawTileScaleBound");
	ASSERT_EQ(Draws.size(), 2u);
	EXPECT_FLOAT_EQ(Draws[0].Modulation.X, 128.f / 255.f);
	EXPECT_FLOAT_EQ(Draws[0].Modulation.Y, 64.f / 255.f);
	EXPECT_FLOAT_EQ(Draws[0].Modulation.Z, 32.f / 255.f);
	EXPECT_FLOAT_EQ(Draws[0].Modulation.W, 1.f);
	EXPECT_EQ(Draws[1].Modulation, FPlane(1, 1, 1, 1));
}

TEST_F(GUIControllerTest, ThePointerImageScalesWithTheScreenAndSitsByItsHotSpot)
{
	UTexture* Pointer = NewImage(16, 16);
	Controller->CursorImages.AddItem(Pointer);
	Controller->CursorHotSpots.AddItem(FVector(0.5f, 0.25f, 0.f));
	UGUITestPage* P = PushPage(TEXT("P"));
	UGUIComponent* Input = NewChild(P);
	Input->bAcceptsInput = 1;
	const struct
	{
		INT Width;
		bool bOverInput;
		FLOAT Scale;
	} Cases[] = {{640, false, 1.f}, {1279, false, 1.f}, {1280, false, 2.f}, {1920, false, 3.f}, {1920, true, 1.33f}};
	for (const auto& C : Cases)
	{
		Calls().clear();
		Canvas->ScreenWidth = C.Width;
		Controller->ActiveControl = C.bOverInput ? Input : nullptr;
		Controller->MouseX = 100.7f;
		Controller->MouseY = 50.f;
		Controller->NativePostRender(Canvas);
		const std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
		ASSERT_EQ(Tiles.size(), 1u) << C.Width;
		const FLOAT W = 16.f * C.Scale;
		EXPECT_FLOAT_EQ(Tiles[0].XL, W) << C.Width;
		EXPECT_EQ(Tiles[0].X, FLOAT(appTrunc(100.7f - 0.5f * W))) << C.Width;
		EXPECT_EQ(Tiles[0].Y, FLOAT(appTrunc(50.f - 0.25f * W))) << C.Width;
		EXPECT_EQ(Tiles[0].Style, RSTY_Alpha);
		EXPECT_EQ(Controller->CursorBounds[0], Tiles[0].X);
		EXPECT_FLOAT_EQ(Controller->CursorBounds[2], Tiles[0].X + W);
	}
	// Off the screen: clamped for the drawing, the last position unclamped.
	Canvas->ScreenWidth = 640;
	Controller->MouseX = -20.f;
	Controller->NativePostRender(Canvas);
	EXPECT_EQ(Controller->LastMouseX, -20.f);
	EXPECT_EQ(Controller->MouseX, 0.f);
	// An index outside the arrays draws nothing and leaves the bounds.
	Calls().clear();
	Controller->ActiveControl = Input;
	Input->CursorIndex = 1;
	const FLOAT Left = Controller->CursorBounds[0];
	Controller->MouseX = 300.f;
	Controller->NativePostRender(Canvas);
	EXPECT_TRUE(CallsOf("DrawTile").empty());
	EXPECT_EQ(Controller->CursorBounds[0], Left);
	EXPECT_EQ(Controller->MouseX, 300.f);
}

TEST_F(GUIControllerTest, TheSystemPointerIsTheWindowsAndNoImageIsDrawn)
{
	Controller->CursorImages.AddItem(NewImage(16, 16));
	Controller->CursorHotSpots.AddItem(FVector(0, 0, 0));
	Viewport->bWindowsMouseAvailable = 1;
	Controller->NativePreRender(Canvas);
	EXPECT_EQ(Viewport->bShowSystemPointer, 1u);
	UGUITestPage* P = PushPage(TEXT("P"));
	UGUIComponent* C = NewChild(P);
	C->CursorIndex = 0x103;
	Controller->ActiveControl = C;
	Viewport->WindowsMouseX = 700.f;
	Viewport->WindowsMouseY = 30.f;
	Controller->NativePostRender(Canvas);
	EXPECT_TRUE(CallsOf("DrawTile").empty());
	EXPECT_EQ(Controller->MouseX, 700.f);
	const FLOAT Expected[4] = {640.f, 30.f, 645.f, 35.f};
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Controller->CursorBounds[i], Expected[i]) << i;
	EXPECT_EQ(Viewport->SystemPointerShape, 3);
}

TEST_F(GUIControllerTest, ResolutionChangesSkipPagesThatAskAndReachRetainedOnes)
{
	UGUITestPage* Told = PushPage(TEXT("Told"));
	UGUITestPage* Quiet = PushPage(TEXT("Quiet"));
	Quiet->bNoResolutionNotify = 1;
	UGUITestPage* Retained = New<UGUITestPage>(UGUITestPage::StaticClass(), TEXT("Retained"));
	Retained->Controller = Controller;
	Retained->bNoResolutionNotify = 1;
	Controller->RetainedPages.AddItem(Retained);
	Controller->MenuStack.AddItem(nullptr);
	for (UGUIPage* P : {static_cast<UGUIPage*>(Told), static_cast<UGUIPage*>(Quiet), static_cast<UGUIPage*>(Retained)})
		P->bBoundsValid = 1;
	Controller->ResolutionChanged(800, 600);
	EXPECT_EQ(Controller->ResX, 800);
	EXPECT_EQ(Controller->ResY, 600);
	EXPECT_EQ(Told->bBoundsValid, 0u);
	EXPECT_EQ(Quiet->bBoundsValid, 1u);
	EXPECT_EQ(Retained->bBoundsValid, 0u);
	FString Res;
	UFunction* GetRes = FindField<UFunction>(UGUIController::StaticClass(), TEXT("GetCurrentRes"));
	ASSERT_NE(GetRes, nullptr);
	Controller->ProcessEvent(GetRes, &Res);
	EXPECT_EQ(Narrow(*Res), "800x600");
}

TEST_F(GUIControllerTest, ProfilesAreTimedUnderTheTimerEvent)
{
	Controller->Profile(TEXT("Load"));
	Controller->Profile(TEXT("Other"));
	Controller->Profile(TEXT("LOAD"));
	EXPECT_TRUE(Log->HasPrefix("Timer: Beginning profile for Load ( "));
	EXPECT_TRUE(Log->HasPrefix("Timer: Beginning profile for Other ( "));
	bool Ended = false;
	for (const std::string& L : Log->NarrowLines())
		if (L.rfind("Timer: Ending profile for Load ( ", 0) == 0)
			Ended = L.find(" ) Total length: ") != std::string::npos && L.size() > 4 &&
			        L.compare(L.size() - 4, 4, " ms.") == 0;
	EXPECT_TRUE(Ended);
	ASSERT_EQ(Controller->Profilers.Num(), 1);
	EXPECT_EQ(Narrow(*Controller->Profilers(0).TimerName), "Other");
}

TEST_F(GUIControllerTest, KeyStateNames)
{
	const struct
	{
		BYTE Action;
		const char* Name;
	} Cases[] = {{1, "IST_Press"}, {2, "IST_Hold"}, {3, "IST_Release"}, {0, ""}, {4, ""}, {255, ""}};
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(UGUIController::GetKeyStateName(C.Action)), C.Name) << int(C.Action);
}

TEST_F(GUIControllerTest, StylesAreFoundByKeyAndAlternateKeysSetTheFontSize)
{
	UGUIStyles* First = New<UGUIStyles>(UGUIStyles::StaticClass(), TEXT("First"));
	First->KeyText = TEXT("Alpha");
	First->AltKeyTexts[0] = TEXT("SmallAlpha");
	First->AltKeyTexts[1] = TEXT("Shared");
	UGUIStyles* Second = New<UGUIStyles>(UGUIStyles::StaticClass(), TEXT("Second"));
	Second->KeyText = TEXT("Shared");
	Controller->StyleList.AddItem(First);
	Controller->StyleList.AddItem(Second);
	const struct
	{
		const TCHAR* Key;
		UGUIStyles* Expected;
		BYTE FontSize;
	} Cases[] = {{TEXT("alpha"), First, 1}, {TEXT("SmallAlpha"), First, 0}, {TEXT("Shared"), First, 2},
	             {TEXT("Nothing"), nullptr, 1}, {TEXT(""), nullptr, 1}};
	for (const auto& C : Cases)
	{
		BYTE Size = 1;
		EXPECT_EQ(Controller->CallGetStyle(C.Key, Size), C.Expected) << Narrow(C.Key);
		EXPECT_EQ(Size, C.FontSize) << Narrow(C.Key);
	}
	INT Unknown = 0;
	for (const std::string& L : Log->NarrowLines())
		Unknown += L.find("Unknown style requested") != std::string::npos;
	EXPECT_EQ(Unknown, 1);
	EXPECT_TRUE(Log->Has("Log: Unknown style requested Nothing"));
	UGUIFont* Font = New<UGUIFont>();
	Font->KeyText = TEXT("SmallTextFont");
	Controller->FontList.AddItem(Font);
	EXPECT_EQ(Controller->CallGetMenuFont(TEXT("smalltextfont")), Font);
	EXPECT_EQ(Controller->CallGetMenuFont(TEXT("Other")), nullptr);
}
