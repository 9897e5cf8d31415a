// The menu designer: which keys it answers while its overlay is off, moves
// by key (one per press, 5 pixels with Alt), a pointer drag whose release
// clicks nothing, the copies to the clipboard, the overlay's status line
// and frame, and the property window this platform lacks.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIDesignModeTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		// A controller whose MoveFocused writes down its last request.
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("DesignController")), UGUIController::StaticClass());
		Moves = B.AddProperty(TEXT("Moves"), FSkType::Int());
		LastLeft = B.AddProperty(TEXT("LastLeft"), FSkType::Int());
		LastStep = B.AddProperty(TEXT("LastStep"), FSkType::Float());
		UFunction* F = B.AddFunction(TEXT("MoveFocused"));
		B.AddParm(F, TEXT("C"), FSkType::Object(UGUIComponent::StaticClass()));
		UProperty* Left = B.AddParm(F, TEXT("bmLeft"), FSkType::Int());
		for (const TCHAR* Name : {TEXT("bmTop"), TEXT("bmWidth"), TEXT("bmHeight")})
			B.AddParm(F, Name, FSkType::Int());
		B.AddParm(F, TEXT("ClipX"), FSkType::Float());
		B.AddParm(F, TEXT("ClipY"), FSkType::Float());
		UProperty* Val = B.AddParm(F, TEXT("Val"), FSkType::Float());
		FScriptAssembler A;
		AddToCount(A, Moves, 1);
		A.Token(EX_Let).InstanceVar(LastLeft).LocalVar(Left);
		A.Token(EX_Let).InstanceVar(LastStep).LocalVar(Val);
		A.Token(EX_Return).Nothing();
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
		UGUIController* Designer = New<UGUIController>(B.GetClass());
		Designer->AddToRoot();
		Designer->ResX = 640;
		Designer->ResY = 480;
		Designer->OwnerViewport = Viewport;
		Designer->OwnerMaster = Master;
		Designer->RepeatInterval = 0.1f;
		Designer->PointerSpeed = 1.f;
		Designer->bMouseEnabled = 1;
		Designer->bDesignKeys = 1;
		Controller->OwnerViewport = nullptr;
		Controller->RemoveFromRoot();
		Controller = Designer;
		Page = PushPage(TEXT("DesignPage"));
		Viewport->WindowX = 100.f;
		Viewport->WindowY = 100.f;
	}
	INT IntOf(UProperty* P) { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Controller) + P->Offset); }
	FLOAT FloatOf(UProperty* P) { return *reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Controller) + P->Offset); }

	UProperty* Moves = nullptr;
	UProperty* LastLeft = nullptr;
	UProperty* LastStep = nullptr;
	UGUITestPage* Page = nullptr;
};
} // namespace

TEST_F(GUIDesignModeTest, WithTheOverlayOffOnlyCtrlAltDAndEWork)
{
	Key(17, IST_Press);
	Key(72, IST_Press);
	Key(72, IST_Release);
	EXPECT_EQ(Controller->bDesignDetails, 0u);
	EXPECT_EQ(Seen.back(), "DesignPage Key 72 3 0.000000");
	Key(18, IST_Press);
	Key(68, IST_Press);
	Seen.clear();
	EXPECT_TRUE(Key(68, IST_Release));
	EXPECT_EQ(Controller->bDesignOverlay, 1u);
	EXPECT_EQ(Controller->MoveControl, Page);
	EXPECT_EQ(Controller->KeyState[17], 0);
	EXPECT_TRUE(Seen.empty());
}

TEST_F(GUIDesignModeTest, KeysMoveTheControlOncePerPressAndFivePixelsWithAlt)
{
	Controller->bDesignOverlay = 1;
	Controller->bDesignMouse = 1;
	Controller->MoveControl = Page;
	EXPECT_TRUE(Key(39, IST_Press));
	EXPECT_EQ(IntOf(Moves), 1);
	EXPECT_EQ(IntOf(LastLeft), 1);
	EXPECT_EQ(FloatOf(LastStep), 1.f);
	for (INT i = 0; i < 5; i++)
		Controller->NativeTick(0.1f);
	EXPECT_EQ(IntOf(Moves), 1);
	Key(39, IST_Release);
	Key(18, IST_Press);
	EXPECT_TRUE(Key(37, IST_Press));
	EXPECT_EQ(IntOf(Moves), 2);
	EXPECT_EQ(IntOf(LastLeft), -1);
	EXPECT_EQ(FloatOf(LastStep), 5.f);
	// The arrows (and their repeats) are the designer's; Alt is the page's.
	for (const std::string& S : Seen)
		EXPECT_TRUE(S.find("Key 37") == std::string::npos && S.find("Key 39") == std::string::npos) << S;
}

TEST_F(GUIDesignModeTest, APointerDragMovesTheControlAndItsReleaseClicksNothing)
{
	Controller->bDesignOverlay = 1;
	Controller->bDesignMouse = 1;
	Controller->MoveControl = Page;
	EXPECT_TRUE(Key(1, IST_Press));
	EXPECT_TRUE(Key(228, IST_Axis, 3.f));
	EXPECT_EQ(IntOf(Moves), 1);
	EXPECT_EQ(FloatOf(LastStep), 3.f);
	EXPECT_EQ(Controller->bIgnoreNextRelease, 1u);
	EXPECT_TRUE(Key(1, IST_Release));
	EXPECT_EQ(Controller->bIgnoreNextRelease, 0u);
	EXPECT_TRUE(Seen.empty());
}

TEST_F(GUIDesignModeTest, CopiesGoToTheClipboardAsRelativeValuesOrExportedText)
{
	Controller->bDesignOverlay = 1;
	UGUIComponent* C = NewChild(Page);
	C->WinLeft = 0.25f;
	C->WinTop = 0.5f;
	C->WinWidth = 0.5f;
	C->WinHeight = 0.25f;
	Controller->MoveControl = C;
	Key(17, IST_Press);
	EXPECT_TRUE(Key(67, IST_Press));
	EXPECT_EQ(Narrow(*appClipboardPaste()),
	          "\t\tWinWidth=0.500000\n\t\tWinHeight=0.250000\n\t\tWinLeft=0.250000\n\t\tWinTop=0.500000\n");
	EXPECT_TRUE(Key(88, IST_Press));
	EXPECT_NE(Narrow(*appClipboardPaste()).find("Begin Object"), std::string::npos) << Narrow(*appClipboardPaste());
	EXPECT_EQ(C->GetFlags() & RF_ImportTag, 0u);
}

TEST_F(GUIDesignModeTest, TheOverlayDrawsItsStatusOverABlackBoxAndFramesTheSelection)
{
	Controller->bDesignOverlay = 1;
	UMaterial* Frame = New<UTexture>();
	Controller->HighlightFrame = Frame;
	UGUIComponent* C = NewChild(Page);
	C->Bounds[0] = 10.f;
	C->Bounds[1] = 20.f;
	C->Bounds[2] = 110.f;
	C->Bounds[3] = 70.f;
	Controller->MoveControl = C;
	Controller->NativePostRender(Canvas);
	const std::vector<FCanvasCall> Prints = CallsOf("ClippedPrint");
	ASSERT_FALSE(Prints.empty());
	EXPECT_EQ(Prints[0].Text, "E:0  I:0  H:0  P:0");
	const std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
	ASSERT_FALSE(Tiles.empty());
	EXPECT_EQ(Tiles[0].X, 0.f);
	EXPECT_EQ(Tiles[0].TileColor, FPlane(0, 0, 0, 1));
	const std::vector<FCanvasCall> Frames = CallsOf("DrawTileStretched");
	ASSERT_EQ(Frames.size(), 1u);
	EXPECT_EQ(Frames[0].Material, Frame);
	EXPECT_EQ(Frames[0].Color, FColor(255, 0, 0, 255));
	EXPECT_EQ(Frames[0].X, 10.f);
	EXPECT_EQ(Frames[0].XL, 100.f);
	EXPECT_EQ(Frames[0].YL, 50.f);
}

TEST_F(GUIDesignModeTest, ThePropertyWindowIsNotOnThisPlatform)
{
	Controller->DesignerClass = TEXT("SomeDesigner");
	EXPECT_FALSE(Controller->ShowProperties(Page));
	EXPECT_TRUE(Log->Has("Log: GUIDesigner is only supported on Windows!"));
	EXPECT_FALSE(Controller->DesignerVisible());
}
