// Components with children: collecting them from automated properties,
// the drawing and tab orders, hits asked topmost first, keys through the
// focused child, and child lists that loop.
#include "GUITestSupport.h"

#include <optional>

using namespace ZrGUITest;

namespace
{
// A panel class with automated properties: two component references, an
// array of them, and a reference to a font (not a component), plus a
// plain component reference that is not automated.
struct FAutomatedPanel
{
	UClass* Class = nullptr;
	UProperty *First = nullptr, *Second = nullptr, *List = nullptr, *Font = nullptr, *Plain = nullptr;
	// Runs once for each test, because the fixture emplaces a new one in SetUp, so the class name
	// goes through Unique. The returned properties are kept because their offsets are the way the
	// tests reach the values inside an instance.
	FAutomatedPanel()
	{
		FScriptClassBuilder B(TEXT("GUIMultiTest"), *Unique(TEXT("AutoPanel")), UGUIPanel::StaticClass());
		const FSkType Component = FSkType::Object(UGUIComponent::StaticClass());
		First = B.AddProperty(TEXT("First"), Component, CPF_AutoInstance);
		Second = B.AddProperty(TEXT("Second"), Component, CPF_AutoInstance);
		List = B.AddProperty(TEXT("List"), FSkType::Array(Component), CPF_AutoInstance);
		Font = B.AddProperty(TEXT("Font"), FSkType::Object(UGUIFont::StaticClass()), CPF_AutoInstance);
		Plain = B.AddProperty(TEXT("Plain"), Component);
		// A fatal assertion cannot be used in a constructor, so a failed Finish is reported here
		// and the test goes on.
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Class = B.GetClass();
	}
	// Gives the storage of P inside Obj with no check at all: Obj must be an instance of Class,
	// and T must be the property's exact C++ type, such as UGUIComponent* for First and
	// TArray<UGUIComponent*> for List.
	template <class T> T& At(UObject* Obj, UProperty* P) const
	{
		return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}
};
} // namespace

class GUIMultiComponentTest : public FGUITest
{
protected:
	void SetUp() override
	{
		FGUITest::SetUp();
		Page = NewPage(TEXT("Page"));
		// Built after the fixture starts the name table.
		Auto.emplace();
	}
	// A null Owner makes a component that belongs to no panel yet; the collecting test does this
	// and stores the components in the automated properties itself.
	UGUIComponent* Weighted(UGUIMultiComponent* Owner, FLOAT Weight, INT TabOrder, UBOOL bTabStop = 1)
	{
		UGUIComponent* C = NewChild(Owner);
		C->DrawWeight = Weight;
		C->TabOrder = TabOrder;
		C->bTabStop = bTabStop;
		return C;
	}
	UGUIPage* Page = nullptr;
	// Optional because a plain member would be constructed together with the fixture, before SetUp
	// has run.
	std::optional<FAutomatedPanel> Auto;
};

TEST_F(GUIMultiComponentTest, InitializeControlsCollectsAutomatedChildrenInWeightOrder)
{
	UGUIMultiComponent* Panel = NewChild<UGUIMultiComponent>(Page, Auto->Class);
	UGUIComponent* Heavy = Weighted(nullptr, 0.5f, 0);
	UGUIComponent* Light = Weighted(nullptr, 0.2f, 0);
	UGUIComponent* TieB = Weighted(nullptr, 0.3f, 2);
	UGUIComponent* TieA = Weighted(nullptr, 0.3f, 1);
	// Has the lowest weight of all, so if the property without the flag were collected too, this
	// one would show up at index 0.
	UGUIComponent* NotAutomated = Weighted(nullptr, 0.1f, 0);
	Auto->At<UGUIComponent*>(Panel, Auto->First) = Heavy;
	Auto->At<UGUIComponent*>(Panel, Auto->Second) = Light;
	TArray<UGUIComponent*>& List = Auto->At<TArray<UGUIComponent*>>(Panel, Auto->List);
	// TieB goes in ahead of TieA, so the order of the list alone would leave them the wrong way
	// round; only tab order 1 before 2 puts TieA first.
	List.AddItem(TieB);
	List.AddItem(nullptr);
	List.AddItem(TieA);
	Auto->At<UGUIFont*>(Panel, Auto->Font) = New<UGUIFont>();
	Auto->At<UGUIComponent*>(Panel, Auto->Plain) = NotAutomated;

	Panel->bAlwaysCollectControls = 1;
	Panel->InitializeControls();
	// Five component slots are automated: First, Second and three list entries. Less the null
	// entry that makes 4, at weights 0.2, 0.3, 0.3 and 0.5.
	ASSERT_EQ(Panel->Controls.Num(), 4);
	// Lighter first; equal weights by tab order; None and the font skipped.
	EXPECT_EQ(Panel->Controls(0), Light);
	EXPECT_EQ(Panel->Controls(1), TieA);
	EXPECT_EQ(Panel->Controls(2), TieB);
	EXPECT_EQ(Panel->Controls(3), Heavy);
	EXPECT_FALSE(Panel->bPresetControls);

	// Preset lists stay as they are.
	Panel->bAlwaysCollectControls = 0;
	// The preset list runs from 0.5 to 0.2, against the weight order. Sorting it, or collecting
	// again, would put Light at index 0.
	Panel->Controls.Empty();
	Panel->Controls.AddItem(Heavy);
	Panel->Controls.AddItem(Light);
	Panel->InitializeControls();
	EXPECT_TRUE(Panel->bPresetControls);
	EXPECT_EQ(Panel->Controls(0), Heavy);
}

TEST_F(GUIMultiComponentTest, TabOrderSortsByTabOrderThenWeightAndSkipsNonStops)
{
	UGUIMultiComponent* Panel = NewChild<UGUIMultiComponent>(Page, UGUIPanel::StaticClass());
	UGUIComponent* A = Weighted(Panel, 0.5f, 1);
	UGUIComponent* B = Weighted(Panel, 0.2f, 1);
	UGUIComponent* C = Weighted(Panel, 0.1f, 0);
	// Weight 0 and tab order 0 would put it at or near the front, so its absence comes from
	// bTabStop alone.
	UGUIComponent* NoStop = Weighted(Panel, 0.f, 0, 0);
	Panel->RemapComponents();
	ASSERT_EQ(Panel->TabComponents.Num(), 3);
	// C leads with tab order 0. B and A share tab order 1, so their weights decide: 0.2 before
	// 0.5.
	EXPECT_EQ(Panel->TabComponents(0), C);
	EXPECT_EQ(Panel->TabComponents(1), B);
	EXPECT_EQ(Panel->TabComponents(2), A);
	const struct
	{
		UGUIComponent* Who;
		INT Index;
	} Finds[] = {{C, 0}, {A, 2}, {NoStop, -1}, {nullptr, -1}};
	for (const auto& F : Finds)
	{
		// Laid out like the parameters of the script function, the argument first and the return
		// value after it, since ProcessEvent works on this memory directly. The 99 is no expected
		// answer, so a call that never writes its result fails the check.
		struct
		{
			UGUIComponent* Who;
			INT ReturnValue;
		} Parms{F.Who, 99};
		Panel->ProcessEvent(Panel->FindFunctionChecked(FName(TEXT("FindComponentIndex"))), &Parms);
		EXPECT_EQ(Parms.ReturnValue, F.Index);
	}
}

TEST_F(GUIMultiComponentTest, HitsAskTheTopmostChildFirst)
{
	UGUIMultiComponent* Panel = NewChild<UGUIMultiComponent>(Page, UGUIPanel::StaticClass());
	Panel->bPixelDims = 1;
	Panel->SetDims(200.f, 200.f, 0.f, 0.f);
	UGUIComponent* Low = Weighted(Panel, 0.2f, 0);
	UGUIComponent* High = Weighted(Panel, 0.5f, 0);
	for (UGUIComponent* C : {Low, High})
	{
		C->bPixelDims = 1;
		C->bAcceptsInput = 1;
		// Low covers x from 10 to 60 and High from 40 to 90, both with y from 10 to 60.
		C->SetDims(50.f, 50.f, C == Low ? 10.f : 40.f, 10.f);
	}
	// Sorting draws the lighter one first: the heavier one is on top.
	Panel->Controls.Empty();
	// High is put in first, so finding Low at index 0 afterwards shows that Compare moved it.
	Panel->Controls.AddItem(High);
	Panel->Controls.AddItem(Low);
	// A static switch shared by all multi components, so it is set here rather than taken as an
	// earlier sort left it.
	UGUIMultiComponent::bRemap = 0;
	Sort(Panel->Controls.GetData(), Panel->Controls.Num(),
	     [](UGUIComponent* A, UGUIComponent* B) { return UGUIMultiComponent::Compare(A, B); });
	EXPECT_EQ(Panel->Controls(0), Low);
	UCanvas* Canvas = New<UCanvas>();
	Panel->PreDraw(Canvas);
	// The overlap (40..60) belongs to the heavier child.
	EXPECT_EQ(Panel->UnderCursor(50.f, 20.f), High);
	EXPECT_EQ(Panel->UnderCursor(20.f, 20.f), Low);
	// This point is inside the 200 by 200 panel but outside both children, and the panel does not
	// name itself as the hit.
	EXPECT_EQ(Panel->UnderCursor(150.f, 150.f), nullptr);
	// An animating container asks none of its children.
	Panel->bAnimating = 1;
	// High was found at this very point above, so the refusal comes from bAnimating and not from
	// the position.
	EXPECT_FALSE(Panel->PerformHitTest(50, 20));
}

TEST_F(GUIMultiComponentTest, KeysGoThroughTheFocusedChildOnly)
{
	FCountingClass Counting(UGUIPanel::StaticClass(),
	                        {{TEXT("Keyed"), 1, &EventShape<UGUIComponentEvents::OnKeyEvent_Parms>()}});
	UGUIMultiComponent* Panel = NewChild<UGUIMultiComponent>(Page, Counting.Class);
	// The panel is the target of its own delegate, so the count kept in the panel tells whether
	// the key got as far as the panel's handler.
	Panel->OnKeyEvent = FScriptDelegate{Panel, FName(TEXT("Keyed"))};
	UGUIComponent* Child = NewChild(Panel);
	Panel->FocusedChild = Child;
	BYTE Key = 65, State = IST_Press;
	// The child refuses; the panel is not focused: nobody sees the key.
	Panel->MenuState = MS_Normal;
	EXPECT_FALSE(Panel->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Counting.Of(Panel), 0);
	// Only the panel's state differs from the call before. The child refuses again, but now the
	// panel may answer itself, and the count goes from 0 to 1.
	Panel->MenuState = MS_Focused;
	EXPECT_TRUE(Panel->NativeKeyEvent(Key, State, 0.f));
	EXPECT_EQ(Counting.Of(Panel), 1);
}

TEST_F(GUIMultiComponentTest, AChildLoopEndsAtTheDepthLimit)
{
	UGUIMultiComponent* A = NewChild<UGUIMultiComponent>(Page, UGUIPanel::StaticClass(), TEXT("LoopA"));
	UGUIMultiComponent* B = NewChild<UGUIMultiComponent>(A, UGUIPanel::StaticClass(), TEXT("LoopB"));
	// Closes the loop: A holds B and B holds A. The focus links below do the same for keys, which
	// follow FocusedChild and not the list. Without a depth limit, each walk down the tree would
	// recurse until the stack ran out.
	B->Controls.AddItem(A);
	B->FocusedChild = A;
	A->FocusedChild = B;
	UCanvas* Canvas = New<UCanvas>();
	A->PreDraw(Canvas);
	A->Draw(Canvas);
	A->ResetCounter();
	EXPECT_FALSE(A->PerformHitTest(1, 1));
	// Both are focused, so neither turns the key down for its state; with no key delegate bound on
	// either, the answer is still false.
	A->MenuState = B->MenuState = MS_Focused;
	BYTE Key = 65, State = IST_Press;
	EXPECT_FALSE(A->NativeKeyEvent(Key, State, 0.f));
	A->NotifyResolutionChange(800, 600);
	// The walk alternates between the two, so the one named in the warning depends on whether the
	// limit falls on an odd or an even step. Either is accepted.
	EXPECT_TRUE(Log->HasPrefix("Warning: LoopA: ") || Log->HasPrefix("Warning: LoopB: "));
}

// A page class whose automated panel's default is a panel whose automated
// box has a default of its own: a page made from the class gets its own
// panel holding its own box, in the page's outer, and collects them.
TEST_F(GUIMultiComponentTest, APageFromItsClassInstancesItsAutomatedTreeAtEveryLevel)
{
	const FSkType Component = FSkType::Object(UGUIComponent::StaticClass());
	UGUIComponent* BoxTemplate = New<UGUIComponent>();
	// Marks the template so that its copies can be recognised. 0.125 is exact in binary, so the
	// later comparison can ask for equality.
	BoxTemplate->WinLeft = 0.125f;
	FScriptClassBuilder PanelB(TEXT("GUIMultiTest"), *Unique(TEXT("TreePanel")), UGUIPanel::StaticClass());
	UProperty* Inner = PanelB.AddProperty(TEXT("Inner"), Component, CPF_AutoInstance);
	PanelB.SetDefaultObject(TEXT("Inner"), BoxTemplate);
	// The panel class must be finished before its template can be made from it, and the template
	// must exist before the page class can take it as a default.
	ASSERT_TRUE(PanelB.Finish()) << Narrow(PanelB.GetError());
	UGUIMultiComponent* PanelTemplate = New<UGUIMultiComponent>(PanelB.GetClass());
	ASSERT_NE(PanelTemplate, nullptr);
	FScriptClassBuilder PageB(TEXT("GUIMultiTest"), *Unique(TEXT("TreePage")), UGUIPage::StaticClass());
	UProperty* PanelProp = PageB.AddProperty(TEXT("Panel"), Component, CPF_AutoInstance);
	UProperty* List = PageB.AddProperty(TEXT("List"), FSkType::Array(Component), CPF_AutoInstance);
	PageB.SetDefaultObject(TEXT("Panel"), PanelTemplate);
	ASSERT_TRUE(PageB.Finish()) << Narrow(PageB.GetError());
	// The list's default is written straight into the class default object, which has to happen
	// after Finish and before the page is made. It names the same template as the Panel property.
	reinterpret_cast<TArray<UGUIComponent*>*>(reinterpret_cast<BYTE*>(PageB.GetClass()->GetDefaultObject()) +
	                                         List->Offset)
	    ->AddItem(PanelTemplate);

	UGUIPage* Made = New<UGUIPage>(PageB.GetClass());
	ASSERT_NE(Made, nullptr);
	auto At = [](UObject* Obj, UProperty* P) { return reinterpret_cast<BYTE*>(Obj) + P->Offset; };
	UGUIMultiComponent* MadePanel = *reinterpret_cast<UGUIMultiComponent**>(At(Made, PanelProp));
	const TArray<UGUIComponent*>& MadeList = *reinterpret_cast<TArray<UGUIComponent*>*>(At(Made, List));
	ASSERT_EQ(MadeList.Num(), 1);
	// The single reference and the array entry must pass the same checks: a panel other than the
	// template, holding a box that is neither the class's default box nor the one in the panel
	// template.
	for (UGUIComponent* P : {static_cast<UGUIComponent*>(MadePanel), MadeList(0)})
	{
		ASSERT_NE(P, nullptr);
		EXPECT_NE(P, PanelTemplate);
		EXPECT_EQ(P->GetOuter(), Made->GetOuter());
		UGUIComponent* Box = *reinterpret_cast<UGUIComponent**>(At(P, Inner));
		ASSERT_NE(Box, nullptr);
		EXPECT_NE(Box, BoxTemplate);
		EXPECT_NE(Box, *reinterpret_cast<UGUIComponent**>(At(PanelTemplate, Inner)));
		// The box sits in the page's outer as well, not inside the panel that refers to it.
		EXPECT_EQ(Box->GetOuter(), Made->GetOuter());
		EXPECT_EQ(Box->WinLeft, 0.125f);
	}
	Made->bAlwaysCollectControls = 1;
	Made->InitializeControls();
	// The two are the panel and the one list entry. The box one level down is not among them; it
	// belongs to its own panel's list.
	ASSERT_EQ(Made->Controls.Num(), 2);
	MadePanel->InitializeControls();
	ASSERT_EQ(MadePanel->Controls.Num(), 1);
	EXPECT_EQ(MadePanel->Controls(0), *reinterpret_cast<UGUIComponent**>(At(MadePanel, Inner)));
}
