// The list base and the text list on the recording canvas: the rows a
// page shows, hot tracking onto a row and off the list, the circular
// strip that wraps, the list box's scroll bar shown only when needed, a
// List that is no list; sorting by text and by a script comparison (one
// that empties the list mid-sort too), section headers between rules.
#include "GUITestSupport.h"

#include <algorithm>

using namespace ZrGUITest;

namespace ZrGUITest
{
// Lists that write down the items they are asked to draw.
std::vector<INT>& DrawnItems()
{
	static std::vector<INT> Items;
	return Items;
}
class UGUITestVertList : public UGUIVertList
{
	DECLARE_CLASS(UGUITestVertList, UGUIVertList, CLASS_Transient, GUITest)
public:
	UGUITestVertList() {}
	void DrawItem(UCanvas*, INT Item, FLOAT, FLOAT, FLOAT, FLOAT, UBOOL, UBOOL) override
	{
		DrawnItems().push_back(Item);
	}
};
class UGUITestCircularList : public UGUICircularList
{
	DECLARE_CLASS(UGUITestCircularList, UGUICircularList, CLASS_Transient, GUITest)
public:
	UGUITestCircularList() {}
	void DrawItem(UCanvas*, INT Item, FLOAT, FLOAT, FLOAT, FLOAT, UBOOL, UBOOL) override
	{
		DrawnItems().push_back(Item);
	}
};
IMPLEMENT_CLASS(UGUITestVertList)
IMPLEMENT_CLASS(UGUITestCircularList)
} // namespace ZrGUITest

namespace
{
// The captured log lines holding Part.
INT ListLinesWith(const ZrTest::FLogCapture& Log, const std::string& Part)
{
	INT N = 0;
	for (const std::string& L : Log.NarrowLines())
		N += L.find(Part) != std::string::npos;
	return N;
}

class GUIListsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		DrawnItems().clear();
		Page = NewPage(TEXT("ListsPage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
		GGUISoundObserver = [](UGUIController*, BYTE Kind) { Sounds().push_back(Kind); };
		Sounds().clear();
	}
	static std::vector<BYTE>& Sounds()
	{
		static std::vector<BYTE> S;
		return S;
	}
	// A vertical list at (10, 100), 200 x H, rows 12 high (the canvas's
	// text height), Count items.
	template <class T = UGUITestVertList> T* VertList(FLOAT H, INT Count, UClass* Class = T::StaticClass())
	{
		T* L = Place<T>(Page, Class, 10, 100, 200, H);
		L->Style = NewStyle();
		L->UpdateBounds();
		L->ItemCount = Count;
		L->PreDraw(Canvas);
		return L;
	}
	// The text list with these texts.
	UGUIList* TextList(std::initializer_list<const TCHAR*> Texts)
	{
		UGUIList* L = VertList<UGUIList>(120, 0);
		for (const TCHAR* T : Texts)
			L->Elements(L->Elements.AddZeroed(1)).Text = T;
		L->ItemCount = L->Elements.Num();
		return L;
	}
	std::vector<std::string> TextsOf(UGUIList* L)
	{
		std::vector<std::string> Out;
		for (INT i = 0; i < L->Elements.Num(); i++)
			Out.push_back(ZrObjTest::Narrow(*L->Elements(i).Text));
		return Out;
	}
	// A script subclass of GUIList with a comparison by descending text
	// length (ByLength) and one that empties Elements (Emptying).
	UClass* ComparingList()
	{
		UClass* ListClass = UGUIList::StaticClass();
		UStruct* Elem = FindField<UStruct>(ListClass, TEXT("GUIListElem"));
		UProperty* Text = Elem ? FindField<UProperty>(Elem, TEXT("Text")) : nullptr;
		UProperty* Elements = FindField<UProperty>(ListClass, TEXT("Elements"));
		EXPECT_TRUE(Elem && Text && Elements);
		if (!Elem || !Text || !Elements)
			return nullptr;
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("ComparingList")), ListClass);
		for (const TCHAR* Name : {TEXT("ByLength"), TEXT("Emptying")})
		{
			UFunction* F = B.AddFunction(Name);
			UProperty* A = B.AddParm(F, TEXT("ElemA"), FSkType::StructOf(Elem));
			UProperty* Bp = B.AddParm(F, TEXT("ElemB"), FSkType::StructOf(Elem));
			B.AddReturn(F, FSkType::Int());
			FScriptAssembler S;
			if (appStrcmp(Name, TEXT("Emptying")) == 0)
			{
				S.Token(EX_DynArrayRemove)
				    .InstanceVar(Elements)
				    .IntZero()
				    .Token(EX_DynArrayLength)
				    .InstanceVar(Elements);
				S.Token(EX_Return).IntZero();
			}
			else
			{
				// return Len(ElemB.Text) - Len(ElemA.Text);
				S.Token(EX_Return).Native(147);
				S.Native(125).Token(EX_StructMember).Object(Text).LocalVar(Bp).EndParms();
				S.Native(125).Token(EX_StructMember).Object(Text).LocalVar(A).EndParms();
				S.EndParms();
			}
			S.Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(F, S)) << ZrObjTest::Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << ZrObjTest::Narrow(B.GetError());
		return B.GetClass();
	}
	UGUIPage* Page = nullptr;
};
} // namespace

TEST_F(GUIListsTest, AVerticalListDrawsThePageFromTopWhileItemsLast)
{
	// 60 pixels of rows 12 high: 5 rows; 10 items from Top 8: 8 and 9.
	UGUITestVertList* L = VertList(60, 10);
	EXPECT_EQ(L->ItemHeight, 12.f);
	EXPECT_EQ(L->ItemsPerPage, 5);
	L->Top = 8;
	L->Draw(Canvas);
	EXPECT_EQ(DrawnItems(), (std::vector<INT>{8, 9}));
	// No items and not visible when empty: nothing, not even the background.
	DrawnItems().clear();
	Calls().clear();
	L->ItemCount = 0;
	L->DrawCount = 0;
	L->Draw(Canvas);
	EXPECT_TRUE(DrawnItems().empty());
	// A row height of no positive number fits no rows.
	EXPECT_EQ(UGUIListBase::CellsIn(60.f, 0.f), 0);
	EXPECT_EQ(UGUIListBase::CellsIn(60.f, -3.f), 0);
	EXPECT_EQ(UGUIListBase::CellsIn(60.f, std::numeric_limits<FLOAT>::quiet_NaN()), 0);
}

TEST_F(GUIListsTest, HotTrackingFollowsTheRowUnderTheMouseOnce)
{
	UGUITestVertList* L = VertList(60, 20);
	L->bHotTrack = 1;
	L->bHotTrackSound = 1;
	L->Top = 4;
	L->Index = 2;
	Controller->ActiveControl = L;
	auto MoveTo = [&](FLOAT X, FLOAT Y)
	{
		Controller->LastMouseX = Controller->MouseX;
		Controller->LastMouseY = Controller->MouseY;
		Controller->MouseX = X;
		Controller->MouseY = Y;
		L->DrawCount = 0;
		L->Draw(Canvas);
	};
	// The fourth visible row: Top + 3.
	MoveTo(50, 100 + 3 * 12 + 2);
	EXPECT_EQ(L->Index, 7);
	EXPECT_EQ(Sounds(), (std::vector<BYTE>{7}));
	// Within the row: nothing more.
	MoveTo(60, 100 + 3 * 12 + 6);
	EXPECT_EQ(L->Index, 7);
	EXPECT_EQ(Sounds().size(), 1u);
	// Off the hit test while still hovered: no item.
	MoveTo(400, 120);
	EXPECT_EQ(L->Index, -1);
	// Past the last item: the last one.
	L->ItemCount = 6;
	MoveTo(50, 100 + 4 * 12 + 1);
	EXPECT_EQ(L->Index, 5);
}

TEST_F(GUIListsTest, ACircularListWrapsFromTheLastItemToTheFirst)
{
	UGUITestCircularList* L = Place<UGUITestCircularList>(Page, UGUITestCircularList::StaticClass(), 0, 0, 400, 50);
	L->ItemWidth = 50.f;
	L->ItemCount = 3;
	L->Top = 2;
	L->FixedCount = 4;
	L->bWrapItems = 1;
	L->Draw(Canvas);
	EXPECT_EQ(DrawnItems(), (std::vector<INT>{2, 0, 1, 2}));
	// Without wrapping the strip ends at the last item.
	DrawnItems().clear();
	L->bWrapItems = 0;
	L->DrawCount = 0;
	L->Draw(Canvas);
	EXPECT_EQ(DrawnItems(), (std::vector<INT>{2}));
	// No items: nothing to wrap to, nothing drawn.
	DrawnItems().clear();
	L->bWrapItems = 1;
	L->bVisibleWhenEmpty = 1;
	L->ItemCount = 0;
	L->DrawCount = 0;
	L->Draw(Canvas);
	EXPECT_TRUE(DrawnItems().empty());
	// A fixed count far beyond the strip draws at most the cap.
	L->ItemCount = 2;
	L->FixedCount = 1000000;
	L->DrawCount = 0;
	L->Draw(Canvas);
	EXPECT_EQ(DrawnItems().size(), size_t(GUI_MAX_CIRCULAR_CELLS));
}

TEST_F(GUIListsTest, AListBoxShowsItsScrollBarOnlyWhenTheItemsDoNotFit)
{
	const struct
	{
		FLOAT BoxWidth;
		INT Items;
		UBOOL bBar;
		FLOAT ListWidth;
	} Cases[] = {{200, 3, 0, 200}, {200, 9, 1, 180}, {15, 9, 1, 2}};
	for (const auto& C : Cases)
	{
		UGUIListBoxBase* Box = Place<UGUIListBoxBase>(Page, UGUIListBox::StaticClass(), 10, 50, C.BoxWidth, 100);
		UGUIVertList* L = Place<UGUIVertList>(Box, UGUIVertList::StaticClass(), 0, 0, 10, 10);
		UGUIScrollBarBase* Bar = Place<UGUIScrollBarBase>(Box, UGUIScrollBarBase::StaticClass(), 0, 0, 20, 10);
		Box->List = L;
		Box->ScrollBar = Bar;
		L->ItemCount = C.Items;
		L->ItemsPerPage = 5;
		Box->PreDraw(Canvas);
		EXPECT_EQ(Bar->bVisible != 0, C.bBar != 0) << C.Items;
		EXPECT_TRUE(L->bVisible);
		EXPECT_EQ(L->ActualWidth(), C.ListWidth) << C.Items;
		EXPECT_EQ(L->ActualHeight(), 100.f);
		EXPECT_EQ(Bar->ActualLeft(), 10.f + C.ListWidth) << C.Items;
	}
	// A List that is no list: one warning, no layout.
	UGUIListBoxBase* Box = Place<UGUIListBoxBase>(Page, UGUIListBox::StaticClass(), 10, 50, 200, 100);
	UGUIComponent* NotAList = Place<UGUIComponent>(Box, UGUIComponent::StaticClass(), 0, 0, 10, 10);
	Box->List = NotAList;
	Box->ScrollBar = Place<UGUIScrollBarBase>(Box, UGUIScrollBarBase::StaticClass(), 0, 0, 20, 10);
	for (INT i = 0; i < 2; i++)
	{
		Box->PreDrawCount = 0;
		Box->PreDraw(Canvas);
	}
	EXPECT_EQ(NotAList->ActualWidth(), 10.f);
	EXPECT_EQ(ListLinesWith(*Log, "is no list"), 1);
}

// The warning belongs to the box, not to its memory: a box made under a
// warned one's name takes its place (the same memory) and is warned about
// on its own, and each box is warned about once however often it is drawn.
TEST_F(GUIListsTest, ABoxInAWarnedBoxsPlaceIsWarnedAboutOnItsOwn)
{
	UGUIListBoxBase* First = nullptr;
	for (INT Round = 0; Round < 2; Round++)
	{
		if (First)
			Page->Controls.RemoveItem(First);
		UGUIListBoxBase* Box =
		    Place<UGUIListBoxBase>(Page, UGUIListBox::StaticClass(), 10, 50, 200, 100, TEXT("ReusedBox"));
		if (!First)
			First = Box;
		ASSERT_EQ(Box, First);
		Box->List = Place<UGUIComponent>(Box, UGUIComponent::StaticClass(), 0, 0, 10, 10);
		Box->ScrollBar = Place<UGUIScrollBarBase>(Box, UGUIScrollBarBase::StaticClass(), 0, 0, 20, 10);
		for (INT i = 0; i < 3; i++)
		{
			Box->PreDrawCount = 0;
			Box->PreDraw(Canvas);
		}
		EXPECT_EQ(ListLinesWith(*Log, "is no list"), Round + 1);
	}
}

TEST_F(GUIListsTest, SortingByTextIgnoresCase)
{
	UGUIList* L = TextList({TEXT("beta"), TEXT("Alpha"), TEXT("alpha2")});
	EXPECT_TRUE(L->SortList());
	EXPECT_EQ(TextsOf(L), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
	// Sorting leaves the selection and count to script.
	L->Index = 1;
	L->SortList();
	EXPECT_EQ(L->Index, 1);
	EXPECT_EQ(L->ItemCount, 3);
}

TEST_F(GUIListsTest, ScriptComparisonsSortAndMayEmptyTheListSafely)
{
	UClass* Class = ComparingList();
	ASSERT_TRUE(Class);
	UGUIList* L = NewChild<UGUIList>(Page, Class);
	for (const TCHAR* T : {TEXT("bb"), TEXT("a"), TEXT("dddd"), TEXT("ccc")})
		L->Elements(L->Elements.AddZeroed(1)).Text = T;
	L->CompareItem.Object = L;
	L->CompareItem.FunctionName = FName(TEXT("ByLength"));
	EXPECT_TRUE(L->SortList());
	EXPECT_EQ(TextsOf(L), (std::vector<std::string>{"dddd", "ccc", "bb", "a"}));
	EXPECT_EQ(GSList, nullptr);
	// A comparison that empties the list: the sort ends, nothing is written.
	L->CompareItem.FunctionName = FName(TEXT("Emptying"));
	EXPECT_FALSE(L->SortList());
	EXPECT_EQ(L->Elements.Num(), 0);
	EXPECT_EQ(GSList, nullptr);
}

TEST_F(GUIListsTest, SectionHeadersStandBetweenTwoRules)
{
	UGUIList* L = TextList({TEXT("Head"), TEXT("")});
	L->Elements(0).bSection = 1;
	L->Elements(1).bSection = 1;
	L->SectionStyle = NewStyle();
	L->SectionStyle->ImageColors[0] = FColor(0, 255, 0, 255);
	// "Head" measures 4 x 10 = 40 wide: rules (200 - 40) / 2 x 0.8 = 64.
	UGUIRecordingCanvas::CharWidth = 10.f;
	L->DrawItem(Canvas, 0, 20, 50, 200, 20, 0, 0);
	std::vector<FCanvasCall> Rules = CallsOf("DrawTile");
	ASSERT_EQ(Rules.size(), 2u);
	for (const FCanvasCall& R : Rules)
	{
		EXPECT_FLOAT_EQ(R.XL, 64.f);
		EXPECT_FLOAT_EQ(R.YL, 5.f);
		EXPECT_FLOAT_EQ(R.Y, 58.f);
		EXPECT_FLOAT_EQ(R.TileColor.Y, 1.f);
	}
	EXPECT_FLOAT_EQ(Rules[0].X, 26.4f);
	EXPECT_FLOAT_EQ(Rules[1].X, 120.f + 20.f + 6.4f);
	// An empty header draws nothing; an item past the elements neither.
	Calls().clear();
	L->DrawItem(Canvas, 1, 20, 50, 200, 20, 0, 0);
	L->DrawItem(Canvas, 7, 20, 50, 200, 20, 0, 0);
	L->DrawItem(Canvas, -1, 20, 50, 200, 20, 0, 0);
	EXPECT_TRUE(CallsOf("DrawTile").empty());
	EXPECT_TRUE(CallsOf("DrawTextJustified").empty());
}
