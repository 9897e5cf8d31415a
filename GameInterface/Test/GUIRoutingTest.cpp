// The controller's routing of key events, typed characters and pointer
// movement: the order of its steps, the console key, right clicks up the
// owners, hover sounds and a drag dropped onto its own source.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
// One script function of a probe class: its parameters, whether it answers
// true, and what it adds to Count.
struct FProbeFunc
{
	const TCHAR* Name;
	std::vector<std::pair<const TCHAR*, FSkType>> Parms;
	bool bReturnsTrue;
	INT Delta;
	const TCHAR* StoreByte = nullptr; // a byte parameter kept in LastByte
};

// A script class with Count and LastByte whose functions count calls.
struct FProbeClass
{
	UClass* Class = nullptr;
	UProperty* Count = nullptr;
	UProperty* LastByte = nullptr;
	FProbeClass(UClass* Super, std::initializer_list<FProbeFunc> Funcs)
	{
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("Probe")), Super);
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		LastByte = B.AddProperty(TEXT("LastByte"), FSkType::Byte());
		for (const FProbeFunc& F : Funcs)
		{
			UFunction* Fn = B.AddFunction(F.Name);
			UProperty* Stored = nullptr;
			for (const auto& [Name, Type] : F.Parms)
			{
				UProperty* P = B.AddParm(Fn, Name, Type);
				if (F.StoreByte && appStrcmp(Name, F.StoreByte) == 0)
					Stored = P;
			}
			if (F.bReturnsTrue)
				B.AddReturn(Fn, FSkType::Bool());
			FScriptAssembler A;
			AddToCount(A, Count, F.Delta);
			if (Stored)
				A.Token(EX_Let).InstanceVar(LastByte).LocalVar(Stored);
			if (F.bReturnsTrue)
				A.Token(EX_Return).True();
			else
				A.Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(Fn, A)) << Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Class = B.GetClass();
	}
	INT Of(UObject* Obj) const { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + Count->Offset); }
	BYTE ByteOf(UObject* Obj) const { return *(reinterpret_cast<BYTE*>(Obj) + LastByte->Offset); }
};

std::vector<BYTE>& RoutedSounds()
{
	static std::vector<BYTE> S;
	return S;
}

class GUIRoutingTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		RoutedSounds().clear();
		GGUISoundObserver = [](UGUIController*, BYTE Kind) { RoutedSounds().push_back(Kind); };
		Page = PushPage(TEXT("Page"));
	}
	UGUITestPage* Page = nullptr;
};

const FSkType SenderType()
{
	return FSkType::Object(UGUIComponent::StaticClass());
}
} // namespace

TEST_F(GUIRoutingTest, WithoutTheMastersViewportNothingIsConsumed)
{
	Controller->OwnerMaster = nullptr;
	EXPECT_FALSE(Key(65, IST_Press));
	Controller->OwnerMaster = Master;
	Client->Viewports.Empty();
	EXPECT_FALSE(Key(65, IST_Press));
	Client->Viewports.AddItem(Viewport);
	EXPECT_TRUE(Seen.empty());
}

TEST_F(GUIRoutingTest, ARawKeyCatcherTakesEveryEventAndHearsOfReleases)
{
	FProbeClass Catcher(UObject::StaticClass(),
	                    {{TEXT("RawKey"), {{TEXT("NewKey"), FSkType::Byte()}}, true, 1, TEXT("NewKey")}});
	UObject* C = New<UObject>(Catcher.Class);
	Controller->OnNeedRawKeyPress = FScriptDelegate{C, FName(TEXT("RawKey"))};
	EXPECT_TRUE(Key(70, IST_Press));
	EXPECT_EQ(Catcher.Of(C), 0);
	EXPECT_TRUE(Key(70, IST_Release));
	EXPECT_EQ(Catcher.Of(C), 1);
	EXPECT_EQ(Catcher.ByteOf(C), 70);
	EXPECT_TRUE(Key(228, IST_Axis, 5.f));
	EXPECT_TRUE(Seen.empty());
	EXPECT_EQ(Controller->KeyState[70], 0);
	Controller->OnNeedRawKeyPress = FScriptDelegate{};
}

TEST_F(GUIRoutingTest, TheOrderOfTheSteps)
{
	const BYTE Shot = 123;
	Input->ShotKey = Shot;
	// Alt+Enter resets the input and reaches no page.
	EXPECT_TRUE(Key(18, IST_Press));
	EXPECT_EQ(Controller->bAltDown, 1u);
	Seen.clear();
	EXPECT_TRUE(Key(13, IST_Press));
	EXPECT_EQ(Controller->bAltDown, 0u);
	EXPECT_EQ(Controller->KeyState[18], 0);
	EXPECT_TRUE(Seen.empty());
	// A release whose press was not seen is swallowed.
	EXPECT_TRUE(Key(71, IST_Release));
	EXPECT_TRUE(Seen.empty());
	// A key bound to SHOT runs it and goes no further.
	EXPECT_TRUE(Key(Shot, IST_Press));
	ASSERT_EQ(Input->Commands.size(), 1u);
	EXPECT_EQ(Input->Commands[0], "SHOT");
	EXPECT_TRUE(Seen.empty());
	// Typing stops the repeat; the page is offered the character.
	EXPECT_TRUE(Key(72, IST_Press));
	EXPECT_EQ(Controller->RepeatKey, 72);
	BYTE K = 72;
	EXPECT_TRUE(Controller->NativeKeyType(K, 'h'));
	EXPECT_EQ(Controller->RepeatKey, 0);
	EXPECT_EQ(Seen.back(), "Page Type 72 104");
	// Every other event is consumed, whether a page took it or not.
	Page->bAnswer = 0;
	EXPECT_TRUE(Key(73, IST_Press, 0.5f));
	EXPECT_EQ(Seen.back(), "Page Key 73 1 0.500000");
}

TEST_F(GUIRoutingTest, AButtonOutsideTheWindowResetsUnlessTheHoveredControlCaptures)
{
	Viewport->WindowX = 700.f;
	Viewport->WindowY = 10.f;
	EXPECT_TRUE(Key(1, IST_Press));
	EXPECT_EQ(Controller->KeyState[1], 0);
	EXPECT_TRUE(Seen.empty());
	UGUIComponent* Capturing = Place(Page, UGUIComponent::StaticClass(), 0, 0, 10, 10);
	Capturing->bCaptureMouse = 1;
	Controller->ActiveControl = Capturing;
	EXPECT_TRUE(Key(1, IST_Press));
	EXPECT_EQ(Controller->KeyState[1], 1);
	// Inside the window the press is the pages'.
	Controller->ActiveControl = nullptr;
	Controller->MouseX = 300.f;
	Viewport->WindowX = 100.f;
	Seen.clear();
	EXPECT_TRUE(Key(1, IST_Release));
	EXPECT_TRUE(Key(1, IST_Press));
	EXPECT_EQ(Seen.back(), "Page Press");
}

TEST_F(GUIRoutingTest, TheConsoleKeysReleaseClosesTipAndMenuThenOpensTheConsole)
{
	FProbeClass Console(UConsole::StaticClass(), {{TEXT("NativeConsoleOpen"), {}, false, 1}});
	UConsole* C = New<UConsole>(Console.Class);
	C->ConsoleOpenKey = 192;
	Viewport->Console = C;
	UGUIToolTip* Tip = NewChild<UGUIToolTip>(Page, UGUIToolTip::StaticClass());
	UGUIContextMenu* Menu = NewChild<UGUIContextMenu>(Page, UGUIContextMenu::StaticClass());
	Controller->ToolTip = Tip;
	Controller->ContextMenu = Menu;
	EXPECT_TRUE(Key(192, IST_Press));
	EXPECT_EQ(Console.Of(C), 0);
	EXPECT_TRUE(Key(192, IST_Release));
	EXPECT_EQ(Controller->ToolTip, nullptr);
	EXPECT_EQ(Controller->ContextMenu, nullptr);
	EXPECT_EQ(Console.Of(C), 1) << ::testing::PrintToString(Log->NarrowLines());
	Viewport->Console = nullptr;
}

TEST_F(GUIRoutingTest, ARightClickClimbsTheOwnersToAContextMenu)
{
	UGUIMultiComponent* Panel = Place<UGUIMultiComponent>(Page, UGUIMultiComponent::StaticClass(), 0, 0, 200, 200);
	UGUIComponent* Button = Place(Panel, UGUIComponent::StaticClass(), 10, 10, 50, 20);
	UGUIContextMenu* Menu = New<UGUIContextMenu>();
	Menu->HighlightedItem = 3;
	Controller->ActiveControl = Button;
	Controller->MouseX = 30.f;
	Controller->MouseY = 20.f;
	// No menu anywhere up the chain: consumed, nothing opens.
	EXPECT_TRUE(Key(2, IST_Press));
	EXPECT_TRUE(Key(2, IST_Release));
	EXPECT_EQ(Controller->ContextMenu, nullptr);
	Panel->ContextMenu = Menu;
	Controller->LastClickTime = 5.f;
	EXPECT_TRUE(Key(2, IST_Press));
	EXPECT_TRUE(Key(2, IST_Release));
	ASSERT_EQ(Controller->ContextMenu, Menu);
	EXPECT_EQ(Menu->MenuOwner, Panel);
	EXPECT_EQ(Menu->Controller, Controller);
	EXPECT_EQ(Menu->WinLeft, 30.f);
	EXPECT_EQ(Menu->WinTop, 20.f);
	EXPECT_EQ(Menu->HighlightedItem, -1);
	EXPECT_EQ(Controller->LastClickTime, 0.f);
	EXPECT_EQ(Controller->LastClickX, -1);
}

TEST_F(GUIRoutingTest, TheHoverSoundPlaysOnlyFromNormalToHovered)
{
	UGUIComponent* A = Place(Page, UGUIComponent::StaticClass(), 10, 10, 50, 20, TEXT("A"));
	UGUIComponent* B = Place(Page, UGUIComponent::StaticClass(), 100, 10, 50, 20, TEXT("B"));
	A->bMouseOverSound = B->bMouseOverSound = 1;
	B->MenuState = MS_Focused;
	Controller->MouseX = 20.f;
	Controller->MouseY = 15.f;
	EXPECT_TRUE(Key(228, IST_Axis, 0.f));
	EXPECT_EQ(Controller->ActiveControl, A);
	EXPECT_EQ(A->MenuState, MS_Hovered);
	EXPECT_EQ(RoutedSounds(), std::vector<BYTE>{7});
	EXPECT_TRUE(Key(228, IST_Axis, 1.f));
	EXPECT_EQ(RoutedSounds().size(), 1u);
	// Over the focused one: hovered, no sound; the other returns to normal.
	EXPECT_TRUE(Key(228, IST_Axis, 90.f));
	EXPECT_EQ(Controller->ActiveControl, B);
	EXPECT_EQ(A->MenuState, MS_Normal);
	EXPECT_EQ(RoutedSounds().size(), 1u);
	// The pointer axes move the pointer unclamped, Y upward.
	EXPECT_TRUE(Key(229, IST_Axis, 30.f));
	EXPECT_EQ(Controller->MouseY, -15.f);
	EXPECT_TRUE(Key(228, IST_Axis, NAN));
	EXPECT_EQ(Controller->MouseX, 111.f);
}

TEST_F(GUIRoutingTest, ADragDroppedOntoItsOwnSource)
{
	FProbeClass Drop(UGUIComponent::StaticClass(), {{TEXT("Dropped"), {{TEXT("Sender"), SenderType()}}, true, 1},
	                                                {TEXT("Released"), {{TEXT("Sender"), SenderType()}}, false, 100},
	                                                {TEXT("Entered"), {{TEXT("Sender"), SenderType()}}, false, 10000}});
	UGUIComponent* S = Place(Page, Drop.Class, 10, 10, 50, 20, TEXT("Source"));
	S->bDropSource = S->bDropTarget = 1;
	S->OnDragDrop = FScriptDelegate{S, FName(TEXT("Dropped"))};
	S->OnMouseRelease = FScriptDelegate{S, FName(TEXT("Released"))};
	S->OnDragEnter = FScriptDelegate{S, FName(TEXT("Entered"))};
	Controller->MouseX = 20.f;
	Controller->MouseY = 15.f;
	Controller->DropSource = S;
	EXPECT_TRUE(Key(228, IST_Axis, 0.f));
	EXPECT_EQ(Controller->DropTarget, S);
	EXPECT_EQ(Drop.Of(S), 10000);
	Controller->KeyState[1] = 1;
	EXPECT_TRUE(Key(1, IST_Release));
	// OnDragDrop once, its own release handling once (the drop target's
	// release takes it, so no release delegate), then drag state 0 (which
	// clears the controller's drag).
	EXPECT_EQ(Drop.Of(S), 10001);
	EXPECT_EQ(S->DropState, 0);
	EXPECT_EQ(Controller->DropSource, nullptr);
	EXPECT_EQ(Controller->DropTarget, nullptr);
	EXPECT_TRUE(Seen.empty());
}
