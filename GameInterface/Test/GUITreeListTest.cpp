// The tree list and the multi-select list on the recording canvas: parents
// found by level, rows for the visible nodes only, the list box's bar and
// visible count, the sign and caption indents, node equality, the natives
// bound by name, what script's data can break (one warning each), and the
// multi-select rows highlighted by their own flags whatever Index says.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace ZrGUITest
{
struct FTreeDrawn
{
	INT Item;
	UBOOL bSelected;
};
std::vector<FTreeDrawn>& TreeDrawn()
{
	static std::vector<FTreeDrawn> Drawn;
	return Drawn;
}
// A tree list that writes down the rows it is asked to draw.
class UGUITestTreeList : public UGUITreeList
{
	DECLARE_CLASS(UGUITestTreeList, UGUITreeList, CLASS_Transient, GUITest)
public:
	UGUITestTreeList() {}
	void DrawItem(UCanvas*, INT Item, FLOAT, FLOAT, FLOAT, FLOAT, UBOOL bSelected, UBOOL) override
	{
		TreeDrawn().push_back({Item, bSelected});
	}
};
// A multi-select list that writes down the rows and their highlight.
class UGUITestMultiSelectList : public UMultiSelectList
{
	DECLARE_CLASS(UGUITestMultiSelectList, UMultiSelectList, CLASS_Transient, GUITest)
public:
	UGUITestMultiSelectList() {}
	void DrawItem(UCanvas*, INT Item, FLOAT, FLOAT, FLOAT, FLOAT, UBOOL bSelected, UBOOL) override
	{
		TreeDrawn().push_back({Item, bSelected});
	}
};
IMPLEMENT_CLASS(UGUITestTreeList)
IMPLEMENT_CLASS(UGUITestMultiSelectList)
} // namespace ZrGUITest

namespace
{
INT TreeLinesWith(const ZrTest::FLogCapture& Log, const std::string& Part)
{
	INT N = 0;
	for (const std::string& L : Log.NarrowLines())
		N += L.find(Part) != std::string::npos;
	return N;
}

FGUITreeNode Node(const TCHAR* Caption, INT Level, UBOOL bVisible = 1)
{
	FGUITreeNode N;
	N.Caption = Caption;
	N.Level = Level;
	N.bNodeVisible = bVisible;
	return N;
}

class GUITreeListTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		TreeDrawn().clear();
		Page = NewPage(TEXT("TreePage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
	}
	// A tree list at (10, 100), 200 x H, rows 12 high, with these nodes.
	template <class T = UGUITestTreeList>
	T* Tree(FLOAT H, std::initializer_list<FGUITreeNode> Nodes, UClass* Class = T::StaticClass(),
	        UGUIComponent* Owner = nullptr)
	{
		T* L = Place<T>(Owner ? Owner : Page, Class, 10, 100, 200, H);
		L->Style = NewStyle();
		L->UpdateBounds();
		for (const FGUITreeNode& N : Nodes)
			L->Elements.AddItem(N);
		L->ItemCount = L->Elements.Num();
		L->PreDraw(Canvas);
		return L;
	}
	std::vector<INT> Rows() const
	{
		std::vector<INT> Out;
		for (const FTreeDrawn& D : TreeDrawn())
			Out.push_back(D.Item);
		return Out;
	}
	// A script subclass of GUITreeList whose every node has children and
	// is expanded.
	UClass* ExpandedTree()
	{
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("ExpandedTree")), UGUITreeList::StaticClass());
		for (const TCHAR* Name : {TEXT("HasChildren"), TEXT("IsExpanded")})
		{
			UFunction* F = B.AddFunction(Name);
			B.AddParm(F, TEXT("Index"), FSkType::Int());
			B.AddReturn(F, FSkType::Bool());
			FScriptAssembler A;
			A.Token(EX_Return).Token(EX_True);
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		return B.GetClass();
	}
	UGUIPage* Page = nullptr;
};
} // namespace

TEST_F(GUITreeListTest, ParentsAreTheNearestEarlierNodeOfALowerLevel)
{
	const struct
	{
		std::vector<INT> Levels;
		std::vector<INT> Parents;
	} Cases[] = {
	    {{0, 1, 2, 1, 0}, {-1, 0, 1, 0, -1}},
	    // A deeper node with no lower one before it has no parent.
	    {{2, 1, 3}, {-1, -1, 1}},
	    {{0, 0, 5, 1}, {-1, -1, 1, 1}},
	};
	for (const auto& C : Cases)
	{
		UGUITreeList* L = Tree<UGUITreeList>(36, {}, UGUITreeList::StaticClass());
		for (INT Level : C.Levels)
			L->Elements.AddItem(Node(TEXT("n"), Level));
		for (size_t i = 0; i < C.Levels.size(); i++)
			EXPECT_EQ(L->FindParentIndex(INT(i)), C.Parents[i]) << i;
		// Indices outside the nodes.
		EXPECT_EQ(L->FindParentIndex(-1), -1);
		EXPECT_EQ(L->FindParentIndex(INT(C.Levels.size())), -1);
	}
}

TEST_F(GUITreeListTest, HiddenNodesTakeNoRowAndTheBarFollowsTheVisibleCount)
{
	const struct
	{
		std::vector<UBOOL> Visible;
		INT ItemCount;
		std::vector<INT> Rows;
		INT VisibleCount;
		UBOOL bBar;
	} Cases[] = {
	    // Nodes 1 and 2 hidden, room for 3 rows: 0, 3, 4; no bar.
	    {{1, 0, 0, 1, 1}, 5, {0, 3, 4}, 3, 0},
	    // All five visible: a page of three, the bar.
	    {{1, 1, 1, 1, 1}, 5, {0, 1, 2}, 5, 1},
	    // The count only looks at the first ItemCount nodes.
	    {{1, 1, 1, 1, 1}, 2, {0, 1, 2}, 2, 0},
	    // Nothing visible: no rows, no bar.
	    {{0, 0, 0}, 3, {}, 0, 0},
	};
	for (const auto& C : Cases)
	{
		UGUIListBoxBase* Box = Place<UGUIListBoxBase>(Page, UGUITreeListBox::StaticClass(), 10, 100, 200, 36);
		UGUITestTreeList* L = Tree(36, {}, UGUITestTreeList::StaticClass(), Box);
		UGUIScrollBarBase* Bar = Place<UGUIScrollBarBase>(Box, UGUIScrollBarBase::StaticClass(), 0, 0, 20, 10);
		Box->List = L;
		Box->ScrollBar = Bar;
		for (UBOOL V : C.Visible)
			L->Elements.AddItem(Node(TEXT("n"), 0, V));
		L->ItemCount = C.ItemCount;
		Box->PreDraw(Canvas);
		EXPECT_EQ(L->ItemsPerPage, 3);
		EXPECT_EQ(L->VisibleCount, C.VisibleCount);
		EXPECT_EQ(Bar->bVisible != 0, C.bBar != 0) << C.VisibleCount;
		TreeDrawn().clear();
		L->DrawCount = 0;
		L->Draw(Canvas);
		EXPECT_EQ(Rows(), C.Rows);
	}
}

TEST_F(GUITreeListTest, SignsAndCaptionsIndentByTheSignWidth)
{
	// The canvas measures 7 pixels a character: "+" is one sign width of 7.
	const struct
	{
		UBOOL bExpanded;
		INT Level;
		const char* Sign;
	} Cases[] = {{0, 0, ""}, {0, 2, ""}, {1, 0, "-"}, {1, 3, "-"}};
	for (const auto& C : Cases)
	{
		UGUITreeList* L = Tree<UGUITreeList>(36, {Node(TEXT("Cap"), C.Level)},
		                                     C.bExpanded ? ExpandedTree() : UGUITreeList::StaticClass());
		Calls().clear();
		L->Draw(Canvas);
		EXPECT_EQ(L->SignWidth, 7.f);
		EXPECT_EQ(L->SelectedSignWidth, 7.f);
		const std::vector<FCanvasCall> Texts = CallsOf("DrawTextJustified");
		ASSERT_EQ(Texts.size(), 2u);
		EXPECT_EQ(Texts[0].Text, C.Sign);
		EXPECT_EQ(Texts[0].X, 10.f + 7.f * C.Level);
		EXPECT_EQ(Texts[1].Text, "Cap");
		EXPECT_EQ(Texts[1].X, 10.f + 7.f * (C.Level + 1));
		EXPECT_EQ(Texts[1].XL, 210.f);
	}
}

TEST_F(GUITreeListTest, NodesCompareTextsWithoutCaseAndFlagsExactly)
{
	const FGUITreeNode Base = Node(TEXT("Maps"), 1);
	const struct
	{
		FGUITreeNode Other;
		UBOOL bEqual;
	} Cases[] = {
	    {Node(TEXT("MAPS"), 1), 1},
	    {Node(TEXT("Maps"), 1, 0), 0},
	    {Node(TEXT("Maps"), 2), 0},
	    {Node(TEXT("Mapz"), 1), 0},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Base == C.Other, C.bEqual) << Narrow(*C.Other.Caption);
	FGUITreeNode Valued = Base;
	Valued.Value = TEXT("a");
	EXPECT_FALSE(Base == Valued);
	Valued.Value = TEXT("");
	Valued.ExtraInfo = TEXT("x");
	EXPECT_FALSE(Base == Valued);
}

TEST_F(GUITreeListTest, ScriptCallsTheNativesByName)
{
	UGUITreeList* L = Tree<UGUITreeList>(36, {Node(TEXT("b"), 0), Node(TEXT("a"), 0, 0), Node(TEXT("c"), 0)},
	                                     UGUITreeList::StaticClass());
	L->VisibleCount = 0;
	L->ProcessEvent(L->FindFunctionChecked(FName(TEXT("UpdateVisibleCount"))), nullptr);
	EXPECT_EQ(L->VisibleCount, 2);
	// SortList leaves the tree's order to script.
	L->ProcessEvent(L->FindFunctionChecked(FName(TEXT("SortList"))), nullptr);
	ASSERT_EQ(L->Elements.Num(), 3);
	EXPECT_EQ(Narrow(*L->Elements(0).Caption), "b");
	EXPECT_EQ(Narrow(*L->Elements(1).Caption), "a");
}

TEST_F(GUITreeListTest, BrokenScriptDataWarnsOncePerComponent)
{
	// A node index past the nodes draws nothing.
	UGUITreeList* L = Tree<UGUITreeList>(36, {Node(TEXT("n"), 0)}, UGUITreeList::StaticClass());
	Calls().clear();
	for (INT Item : {5, -1, 7})
		L->DrawItem(Canvas, Item, 0, 0, 100, 12, 0, 0);
	EXPECT_TRUE(CallsOf("DrawTextJustified").empty());
	EXPECT_EQ(TreeLinesWith(*Log, "Elements.IsValidIndex(Item)"), 1);
	// A tree list without a style: nothing, one warning.
	L->Style = nullptr;
	for (INT i = 0; i < 2; i++)
	{
		L->DrawCount = 0;
		L->Draw(Canvas);
		L->DrawItem(Canvas, 0, 0, 0, 100, 12, 0, 0);
	}
	EXPECT_TRUE(CallsOf("DrawTextJustified").empty());
	EXPECT_EQ(TreeLinesWith(*Log, "without a style"), 1);
	// A tree list box over a text list: not laid out, one warning.
	UGUIListBoxBase* Box = Place<UGUIListBoxBase>(Page, UGUITreeListBox::StaticClass(), 10, 50, 200, 100);
	UGUIList* Text = Place<UGUIList>(Box, UGUIList::StaticClass(), 0, 0, 10, 10);
	Box->List = Text;
	Box->ScrollBar = Place<UGUIScrollBarBase>(Box, UGUIScrollBarBase::StaticClass(), 0, 0, 20, 10);
	for (INT i = 0; i < 2; i++)
	{
		Box->PreDrawCount = 0;
		Box->PreDraw(Canvas);
	}
	EXPECT_EQ(Text->ActualWidth(), 10.f);
	EXPECT_EQ(TreeLinesWith(*Log, "Cast of"), 1);
	EXPECT_EQ(TreeLinesWith(*Log, "to GUITreeList failed"), 1);
}

TEST_F(GUITreeListTest, MultiSelectRowsKeepTheirOwnHighlight)
{
	UGUITestMultiSelectList* L =
	    Place<UGUITestMultiSelectList>(Page, UGUITestMultiSelectList::StaticClass(), 10, 100, 200, 60);
	L->Style = NewStyle();
	L->UpdateBounds();
	for (INT i = 0; i < 5; i++)
	{
		FMultiSelectListElem& E = L->MElements(L->MElements.AddZeroed(1));
		E.Text = TEXT("row");
		E.bSelected = i == 1 || i == 3;
	}
	L->ItemCount = 5;
	L->PreDraw(Canvas);
	L->bHotTrack = 1;
	L->Index = 0;
	Controller->ActiveControl = L;
	auto DrawAt = [&](FLOAT X, FLOAT Y)
	{
		Controller->LastMouseX = Controller->MouseX;
		Controller->LastMouseY = Controller->MouseY;
		Controller->MouseX = X;
		Controller->MouseY = Y;
		TreeDrawn().clear();
		L->DrawCount = 0;
		L->Draw(Canvas);
		std::vector<INT> Lit;
		for (const FTreeDrawn& D : TreeDrawn())
			if (D.bSelected)
				Lit.push_back(D.Item);
		return Lit;
	};
	EXPECT_EQ(DrawAt(50, 100 + 2), (std::vector<INT>{1, 3}));
	EXPECT_EQ(L->Index, 0);
	// The pointer on the fifth row moves Index, not the highlight.
	EXPECT_EQ(DrawAt(50, 100 + 4 * 12 + 3), (std::vector<INT>{1, 3}));
	EXPECT_EQ(L->Index, 4);
	// Rows past the elements: skipped, one warning.
	L->ItemCount = 8;
	L->Top = 2;
	DrawAt(400, 400);
	DrawAt(400, 401);
	EXPECT_EQ(Rows(), (std::vector<INT>{2, 3, 4}));
	EXPECT_EQ(TreeLinesWith(*Log, "past its 5 elements"), 1);
}
