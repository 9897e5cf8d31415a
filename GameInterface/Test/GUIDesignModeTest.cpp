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
	// X: the control exported as T3D text, indented by four, each line ended
	// by CR LF; the control is marked for the export only while it runs.
	EXPECT_TRUE(Key(88, IST_Press));
	const std::string PageRef = "GUITestPage'" + Narrow(*Page->GetPathName()) + "'";
	const std::string Head = "    Begin Object Class=GUIComponent Name=" + Narrow(C->GetName()) + "\r\n" +
	                         "        ParentPage=" + PageRef + "\r\n" + "        MenuOwner=" + PageRef + "\r\n";
	const std::string Tail = "        Controller=" + Narrow(Controller->GetClass()->GetName()) + "'" +
	                         Narrow(*Controller->GetPathName()) + "'\r\n" + "    End Object\r\n";
	EXPECT_EQ(Narrow(*appClipboardPaste()), Head +
	                                            "        WinTop=0.500000\r\n        WinLeft=0.250000\r\n"
	                                            "        WinWidth=0.500000\r\n        WinHeight=0.250000\r\n" +
	                                            Tail);
	EXPECT_EQ(C->GetFlags() & RF_ImportTag, 0u);
	// With Alt the control is bound and scaled to its owner first: its
	// fractions of the page (which has no size here) are 0, the defaults.
	Key(18, IST_Press);
	EXPECT_TRUE(Key(88, IST_Press));
	EXPECT_EQ(Narrow(*appClipboardPaste()),
	          Head + "        bBoundToOwner=True\r\n        bScaleToOwner=True\r\n" + Tail);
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

TEST_F(GUIDesignModeTest, TheOverlaySwitchesComeFromTheConfigurationAndGoBackToIt)
{
	// An ini cache of the test's own, detached so that nothing reaches a file.
	FConfigCache* const SavedConfig = GConfig;
	FConfigCacheIni* Cache = new FConfigCacheIni();
	GConfig = Cache;
	// The controller's configuration is the system ini ("System").
	const TCHAR* const System = TEXT("System");
	Cache->Detach(System);
	const FString Section = Controller->GetClass()->GetPathName();
	GConfig->SetBool(*Section, TEXT("bDesignOverlay"), 1, System);
	GConfig->SetBool(*Section, TEXT("bDesignDetails"), 1, System);
	GConfig->SetBool(*Section, TEXT("bDesignPaths"), 1, System);
	GConfig->SetBool(*Section, TEXT("bDesignMouse"), 1, System);
	Controller->LoadConfig();
	EXPECT_EQ(Controller->bDesignOverlay, 1u);
	EXPECT_EQ(Controller->bDesignDetails, 1u);
	EXPECT_EQ(Controller->bDesignPaths, 1u);
	// The pointer editing is the session's only.
	EXPECT_EQ(Controller->bDesignMouse, 0u);

	auto Stored = [&](const TCHAR* Key)
	{
		UBOOL Value = 2;
		return GConfig->GetBool(*Section, Key, Value, System) ? INT(Value) : -1;
	};
	Key(17, IST_Press);
	// I toggles the pointer editing twice; the saves after it leave its
	// configured value alone.
	auto Tap = [&](BYTE Code)
	{
		Key(Code, IST_Press);
		return Key(Code, IST_Release);
	};
	EXPECT_TRUE(Tap(73));
	EXPECT_EQ(Controller->bDesignMouse, 1u);
	EXPECT_TRUE(Tap(73));
	EXPECT_EQ(Controller->bDesignMouse, 0u);
	EXPECT_TRUE(Tap(72));
	EXPECT_EQ(Controller->bDesignDetails, 0u);
	EXPECT_EQ(Stored(TEXT("bDesignDetails")), 0);
	EXPECT_TRUE(Tap(80));
	EXPECT_EQ(Controller->bDesignPaths, 0u);
	EXPECT_EQ(Stored(TEXT("bDesignPaths")), 0);
	EXPECT_EQ(Stored(TEXT("bDesignMouse")), 1);
	Key(18, IST_Press);
	EXPECT_TRUE(Tap(68));
	EXPECT_EQ(Controller->bDesignOverlay, 0u);
	EXPECT_EQ(Stored(TEXT("bDesignOverlay")), 0);
	// A fresh controller of the class starts as the configuration says.
	UGUIController* Next = New<UGUIController>(Controller->GetClass());
	Next->LoadConfig();
	EXPECT_EQ(Next->bDesignOverlay, 0u);
	EXPECT_EQ(Next->bDesignDetails, 0u);
	EXPECT_EQ(Next->bDesignPaths, 0u);
	GConfig = SavedConfig;
	delete Cache;
}

TEST(GUIappSprintf, WritesAtMostItsCapacity)
{
	TCHAR Out[16];
	const struct
	{
		INT Capacity;
		INT Written;
		const char* Text;
	} Cases[] = {{16, 8, "abcdefg8"}, {9, 8, "abcdefg8"}, {8, 7, "abcdefg"}, {1, 0, ""}};
	for (const auto& C : Cases)
	{
		appMemset(Out, 0x7f, sizeof(Out));
		EXPECT_EQ(GUIappSprintf(C.Capacity, Out, TEXT("%s%i"), TEXT("abcdefg"), 8), C.Written) << C.Capacity;
		EXPECT_EQ(Narrow(Out), C.Text) << C.Capacity;
		// Nothing past the capacity is touched.
		if (C.Capacity < 16)
		{
			EXPECT_EQ(Out[C.Capacity], TCHAR(0x7f7f)) << C.Capacity;
		}
	}
	EXPECT_EQ(GUIappSprintf(0, Out, TEXT("%s"), TEXT("x")), 0);
	EXPECT_EQ(GUIappSprintf(4, nullptr, TEXT("%s"), TEXT("x")), 0);
}
