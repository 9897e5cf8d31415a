// The list views on the recording canvas: the image grid's cells (largest
// image or fixed grid, elements without an image taking no cell, locked
// overlays, bad counts warned once), the circular strip's V/U share, the
// character strip's portraits from play info's records; the
// multi-option list's layout orders and its index under the mouse; the
// multi-column list's keys, sorts and old-to-new positions, the header's
// clicks, border drags and heading images, the box's missing children; the
// scroll text's address marks, history limit, appending and the word under
// the pointer.
#include "GUITestSupport.h"

#include <algorithm>

using namespace ZrGUITest;

namespace ZrGUITest
{
// A canvas whose wrapping splits at the break character only.
class UGUISplitCanvas : public UGUIRecordingCanvas
{
	DECLARE_CLASS(UGUISplitCanvas, UGUIRecordingCanvas, CLASS_Transient, GUITest)
public:
	UGUISplitCanvas() {}
	// Width and font are left unnamed because they play no part: rows depend on the break
	// character alone. Row counts in the scroll text tests therefore stay the same at any width or
	// font, and a re-wrap gives the same lines back.
	void WrapStringToArray(const TCHAR* Text, TArray<FString>* Out, FLOAT, UFont*, TCHAR EOL) override
	{
		// Empty text adds no line at all, and Out is appended to, not emptied, so a caller that
		// wants a fresh list has to clear it first.
		if (!Text || !*Text || !Out)
			return;
		FString Line;
		for (const TCHAR* P = Text; *P; P++)
		{
			// An EOL of 0 turns splitting off and the whole text becomes one line.
			if (EOL && *P == EOL)
			{
				Out->AddItem(Line);
				Line = FString();
			}
			else
				Line += FString::Chr(*P);
		}
		// The last line has no break after it, so it is added here, even when empty: "a|" gives
		// "a" and "", and "|a" gives "" and "a".
		Out->AddItem(Line);
	}
};
IMPLEMENT_CLASS(UGUISplitCanvas)
} // namespace ZrGUITest

namespace
{
INT ViewLinesWith(const ZrTest::FLogCapture& Log, const std::string& Part)
{
	INT N = 0;
	// Each log line counts once however often it holds Part, since the comparison adds 0 or 1. The
	// tests use this to tell a warning given once from one repeated per frame.
	for (const std::string& L : Log.NarrowLines())
		N += L.find(Part) != std::string::npos;
	return N;
}

// A script subclass of Super with an int Answer, a string Next and an int
// Count: CalculateIndex answers Answer, GetSortString answers Next, each
// name in Counted adds one to Count.
struct FViewClass
{
	UClass* Class = nullptr;
	UProperty* Answer = nullptr;
	UProperty* Next = nullptr;
	UProperty* Count = nullptr;
	// The properties are added before the functions because the bytecode assembled below refers to
	// them. Finish has to succeed before the class is taken from the builder; a failure in any
	// step shows the builder's own error text.
	FViewClass(UClass* Super, std::initializer_list<const TCHAR*> Counted = {})
	{
		// Fixtures build such classes again and again in the same package, so the name goes
		// through Unique.
		FScriptClassBuilder B(TEXT("GUIScriptTest"), *Unique(TEXT("View")), Super);
		Answer = B.AddProperty(TEXT("Answer"), FSkType::Int());
		Next = B.AddProperty(TEXT("Next"), FSkType::String());
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		{
			UFunction* F = B.AddFunction(TEXT("CalculateIndex"));
			B.AddParm(F, TEXT("bRequireValid"), FSkType::Bool());
			B.AddReturn(F, FSkType::Int());
			FScriptAssembler A;
			// The first return leaves with the property's value; the second, with nothing, only
			// closes the code. A test steers the list by writing Answer on the instance.
			A.Token(EX_Return).InstanceVar(Answer).Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		}
		// GetSortString is built just for multi-column lists. For other supers Next still exists
		// as a property, but no function built here reads it.
		if (Super->IsChildOf(UGUIMultiColumnList::StaticClass()))
		{
			UFunction* F = B.AddFunction(TEXT("GetSortString"));
			B.AddParm(F, TEXT("Item"), FSkType::Int());
			B.AddReturn(F, FSkType::String());
			FScriptAssembler A;
			A.Token(EX_Return).InstanceVar(Next).Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		}
		for (const TCHAR* Name : Counted)
		{
			// These functions are declared without parameters or a return value, so Counted suits
			// parameterless events such as OnSortChanged. The body replaces the one in Super for
			// instances of this class.
			UFunction* F = B.AddFunction(Name);
			FScriptAssembler A;
			AddToCount(A, Count, 1);
			A.Token(EX_Return).Nothing();
			EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
		Class = B.GetClass();
	}
	// Reads the instance's memory at the property's offset without a check, so O must be an
	// instance of Class and P one of its int properties, Answer or Count. The result is a
	// reference: tests write Answer through it as well as read Count.
	INT& Int(UObject* O, UProperty* P) const { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(O) + P->Offset); }
	// The same unchecked access for Next, under the same precondition. Tests assign it before a
	// call that asks for a sort string.
	FString& Str(UObject* O) const { return *reinterpret_cast<FString*>(reinterpret_cast<BYTE*>(O) + Next->Offset); }
};

// Base fixture for the list tests: it adds an active page to hold the lists, a record of the
// sounds played and bare textures of a chosen size.
class GUIListViewsTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		// The base has to run first, since the lines below already use Controller.
		FGUIControllerTest::SetUp();
		Page = NewPage(TEXT("ViewsPage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
		// The lambda captures nothing, so the kinds go to a static vector. That vector outlives
		// the fixture, which is why it is emptied here before a test looks at it.
		GGUISoundObserver = [](UGUIController*, BYTE Kind) { Sounds().push_back(Kind); };
		Sounds().clear();
	}
	static std::vector<BYTE>& Sounds()
	{
		static std::vector<BYTE> S;
		return S;
	}
	// The texture has a size and no pixels, which is enough here: the tests look at the recorded
	// draw calls and compare materials by pointer.
	UTexture* Image(INT U, INT V)
	{
		UTexture* T = New<UTexture>();
		T->USize = U;
		T->VSize = V;
		return T;
	}
	UGUIPage* Page = nullptr;
};
} // namespace

/*-----------------------------------------------------------------------------
    Image lists.
-----------------------------------------------------------------------------*/

TEST_F(GUIListViewsTest, TheGridsCellsFollowTheLargestImageOrTheFixedGrid)
{
	struct FCase
	{
		const char* What;
		BYTE CellStyle;
		FLOAT Scale;
		FLOAT W, H; // the list's size (no insets: the inner area)
		INT Rows, Cols;
		FLOAT CellW, CellH;
		INT PerPage;
	};
	// Each axis takes its own maximum: width 128 from element 2 and height 64 from element 0, at
	// half scale 64 x 32. 300 / 64 gives 4 columns and 100 / 32 gives 3 rows, part cells dropped.
	// The fixed grid also rounds down: 301 / 3 is 100. Counts of 0 and -4 are raised to 1, so one
	// cell fills the list. Style 7 leaves the new list's zeros in place.
	const FCase Cases[] = {
	    {"cells of the largest image at half scale", 0, 0.5f, 300, 100, 1, 1, 64, 32, 4 * 3},
	    {"a fixed grid of 2 x 3 in 301 x 100", 1, 1.f, 301, 100, 2, 3, 100, 50, 6},
	    {"a fixed grid with no rows or columns makes one", 1, 1.f, 301, 100, 0, -4, 301, 100, 1},
	    {"a style that is neither changes nothing", 7, 1.f, 301, 100, 2, 3, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		UGUIVertImageList* L = Place<UGUIVertImageList>(Page, UGUIVertImageList::StaticClass(), 10, 20, C.W, C.H);
		L->CellStyle = C.CellStyle;
		L->ImageScale = C.Scale;
		L->VisibleRows = C.Rows;
		L->VisibleCols = C.Cols;
		// Element 1 keeps the null image of zeroed memory, so the search for the largest image has
		// to step over it.
		L->Elements.AddZeroed(3);
		L->Elements(0).Image = Image(64, 64);
		L->Elements(2).Image = Image(128, 32);
		L->ItemCount = 3;
		L->PreDraw(Canvas);
		EXPECT_EQ(L->ItemWidth, C.CellW) << C.What;
		EXPECT_EQ(L->ItemHeight, C.CellH) << C.What;
		EXPECT_EQ(L->ItemsPerPage, C.PerPage) << C.What;
	}
	// Rows times columns in 64 bits, saturated.
	EXPECT_EQ(UGUIVertImageList::GridCells(65536, 65536), MAXINT);
	// 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits. The negative product stops at
	// -MAXINT, one above the lowest INT, so both limits mirror each other.
	EXPECT_EQ(UGUIVertImageList::GridCells(-65536, 65536), -MAXINT);
	EXPECT_EQ(UGUIVertImageList::GridCells(2, 3), 6);
}

TEST_F(GUIListViewsTest, TheGridSkipsElementsWithoutImagesAndGreysTheUnselected)
{
	UGUIVertImageList* L = Place<UGUIVertImageList>(Page, UGUIVertImageList::StaticClass(), 0, 0, 300, 100);
	L->CellStyle = 1;
	// Two rows of three in 300 x 100 make cells of 100 x 50. Padding of 2 and 3 on both sides
	// leaves images of 96 x 44.
	L->VisibleRows = 2;
	L->VisibleCols = 3;
	L->HorzPadding = 2;
	L->VertPadding = 3;
	L->LockedImage = Image(8, 8);
	L->Elements.AddZeroed(6);
	for (INT i = 0; i < 6; i++)
		L->Elements(i).Image = i == 2 ? nullptr : Image(64, 64);
	L->Elements(4).Locked = 1;
	L->ItemCount = 6;
	// Index counts elements, not cells: element 3 is the selected one although it is drawn in cell
	// 2.
	L->Index = 3;
	L->PreDraw(Canvas);
	// Cleared after PreDraw so that the tiles examined below come from Draw alone.
	Calls().clear();
	L->Draw(Canvas);
	std::vector<FCanvasCall> Tiles;
	// The locked overlay is drawn with DrawTile too, so the material tells it from the element
	// images.
	for (const FCanvasCall& C : CallsOf("DrawTile"))
		if (C.Material != L->LockedImage)
			Tiles.push_back(C);
	// Five images in the first five cells: element 3 in element 2's cell.
	ASSERT_EQ(Tiles.size(), 5u);
	// The element drawn in each cell. For k = 2 this is element 3 at x 202, y 3; for k = 3 it is
	// element 4, which opens the second row at x 2, y 53.
	const INT Items[5] = {0, 1, 3, 4, 5};
	for (INT k = 0; k < 5; k++)
	{
		EXPECT_EQ(Tiles[k].Material, L->Elements(Items[k]).Image) << k;
		EXPECT_EQ(Tiles[k].X, FLOAT(k % 3) * 100.f + 2.f) << k;
		EXPECT_EQ(Tiles[k].Y, FLOAT(k / 3) * 50.f + 3.f) << k;
		EXPECT_EQ(Tiles[k].XL, 96.f) << k;
		EXPECT_EQ(Tiles[k].YL, 44.f) << k;
		EXPECT_EQ(Tiles[k].UL, 64.f) << k;
		// The selected element at full colour, the others grey.
		EXPECT_FLOAT_EQ(Tiles[k].TileColor.X, Items[k] == 3 ? 1.f : 128.f / 255.f) << k;
	}
	// The locked overlay over element 4 at alpha 32, the image's texture area.
	std::vector<FCanvasCall> Locks;
	for (const FCanvasCall& C : CallsOf("DrawTile"))
		if (C.Material == L->LockedImage)
			Locks.push_back(C);
	ASSERT_EQ(Locks.size(), 1u);
	// Element 4 sits in cell 3, so its overlay shares that cell's padded corner. UL is 64 from the
	// element's image, although the overlay texture itself is 8 wide.
	EXPECT_EQ(Locks[0].X, 2.f);
	EXPECT_EQ(Locks[0].Y, 53.f);
	EXPECT_EQ(Locks[0].UL, 64.f);
	EXPECT_FLOAT_EQ(Locks[0].TileColor.W, 32.f / 255.f);
}

TEST_F(GUIListViewsTest, TheGridWarnsOnceOfCountsThatDifferAndDrawsTheSmaller)
{
	UGUIVertImageList* L = Place<UGUIVertImageList>(Page, UGUIVertImageList::StaticClass(), 0, 0, 300, 100);
	L->CellStyle = 1;
	L->VisibleRows = 2;
	L->VisibleCols = 3;
	L->Elements.AddZeroed(2);
	L->Elements(0).Image = Image(16, 16);
	L->Elements(1).Image = Image(16, 16);
	// Five items are claimed and two elements exist. Draw has to stop at the smaller count, or it
	// would read past the array.
	L->ItemCount = 5;
	L->PreDraw(Canvas);
	// The second frame shows that the list remembers having warned; with one frame a warning per
	// frame would pass as well.
	for (INT Frame = 0; Frame < 2; Frame++)
	{
		Calls().clear();
		L->Draw(Canvas);
		EXPECT_EQ(CallsOf("DrawTile").size(), 2u) << Frame;
	}
	EXPECT_EQ(ViewLinesWith(*Log, "differs from its 2 elements"), 1);
	// A cell index outside the items: one warning, nothing drawn.
	Calls().clear();
	// The warning about differing counts does not use up the one about a bad item: 7 is still
	// logged. After that the list stays silent, so -1 draws nothing and leaves no line.
	L->DrawItem(Canvas, 7, 0, 0, 10, 10, 0, 0);
	L->DrawItem(Canvas, -1, 0, 0, 10, 10, 0, 0);
	EXPECT_TRUE(CallsOf("DrawTile").empty());
	EXPECT_EQ(ViewLinesWith(*Log, "no element 7 to draw"), 1);
	EXPECT_EQ(ViewLinesWith(*Log, "no element -1 to draw"), 0);
}

TEST_F(GUIListViewsTest, TheCircularStripDrawsImagesAtTheirHeightShare)
{
	struct FCase
	{
		INT U, V;
		FLOAT DrawnW; // -1: nothing drawn
	};
	// The drawn width is the cell height times V / U in whole numbers, less 2. 64 x 128 gives 40 *
	// 2 - 2 = 78 and 32 x 32 gives 38. For 128 x 64 the whole-number share is 0, so nothing is
	// drawn, and a U of 0 must be caught before the division.
	const FCase Cases[] = {{64, 128, 78.f}, {128, 64, -1.f}, {0, 64, -1.f}, {32, 32, 38.f}};
	for (const FCase& C : Cases)
	{
		UGUICircularImageList* L =
		    Place<UGUICircularImageList>(Page, UGUICircularImageList::StaticClass(), 0, 0, 300, 40);
		L->Elements.AddZeroed(1);
		// This list takes its picture from the element's ExtraObject, unlike the grid above, which
		// reads Image.
		L->Elements(0).ExtraObject = Image(C.U, C.V);
		L->ItemCount = 1;
		L->PreDraw(Canvas);
		EXPECT_EQ(L->ItemHeight, 40.f);
		EXPECT_EQ(L->ItemWidth, 40.f);
		// 300 / 40 is 7.5, and a part cell does not count.
		EXPECT_EQ(L->ItemsPerPage, 7);
		Calls().clear();
		L->DrawItem(Canvas, 0, 0, 0, 40, 40, 0, 0);
		const std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
		if (C.DrawnW < 0)
			EXPECT_TRUE(Tiles.empty()) << C.U << "x" << C.V;
		else
		{
			ASSERT_EQ(Tiles.size(), 1u) << C.U << "x" << C.V;
			EXPECT_EQ(Tiles[0].XL, C.DrawnW) << C.U << "x" << C.V;
			EXPECT_EQ(Tiles[0].YL, 38.f);
			// The image is centred on the cell's middle, 20, by its width before the 2 is taken
			// off, then moved in by 1. At 38 wide it starts at 1; at 78 wide it starts at -19 and
			// reaches past the cell.
			EXPECT_EQ(Tiles[0].X, 20.f - (C.DrawnW + 2.f) * 0.5f + 1.f);
		}
	}
}

/*-----------------------------------------------------------------------------
    The character list.
-----------------------------------------------------------------------------*/

namespace
{
// Adds two real player records to the list fixture: item 0 has a portrait of its own and item 1
// has to fall back on the strip's default.
class GUICharacterListTest : public GUIListViewsTest
{
protected:
	void SetUp() override
	{
		GUIListViewsTest::SetUp();
		Default = Image(256, 512);
		// A fatal failure in SetUp keeps the test body from running, so the tests may use both
		// records without checking again.
		ASSERT_EQ(Records().Num(), 2);
		AnnPortrait = Records()(0).Portrait;
		ASSERT_NE(AnnPortrait, nullptr);
		EXPECT_EQ(Narrow(AnnPortrait->GetPathName()), "PlayerPictures.cDefault");
		EXPECT_EQ(Records()(1).Portrait, nullptr);
	}
	// The records as play info reads them from a record file, once per
	// process (the portraits' package loads once): Ann names her portrait,
	// Bo none. Play info gives Bo the default picture, which a game without
	// that package lacks. The portraits import their class from the
	// scripts, whose loaders an earlier test's end closed.
	static const TArray<FPlayerRecord>& Records()
	{
		// The array is kept for the process once it is filled. After a failed load it is still
		// empty, so the next call tries again.
		static TArray<FPlayerRecord> Made;
		if (Made.Num())
			return Made;
		const FString Pictures(appFromAnsi(ZR_GAME_DIR "/Textures/PlayerPictures.qtx"));
		// The scripts are opened before the package is loaded, and the short circuit skips the
		// load when they cannot be opened.
		if (!OpenGUIScripts() || !UObject::LoadPackage(nullptr, *Pictures, LF_Quiet | LF_NoWarning))
			return Made;
		UCachePlayers* Cache = New<UCachePlayers>();
		const TArray<FString> Any;
		CacheParseLine(*Cache, TEXT("Player"), TEXT("DefaultName=Ann,Portrait=PlayerPictures.cDefault"), TEXT("x"),
		               Any);
		CacheParseLine(*Cache, TEXT("Player"), TEXT("DefaultName=Bo"), TEXT("x"), Any);
		// The records are copied out because Cache is not rooted, while Made has to serve the
		// later tests too.
		for (const FPlayerRecord& R : Cache->PlayerRecords)
			Made.AddItem(R);
		// The garbage collector does not look into a static C++ array, so without the root
		// reference the portrait could be collected between tests and leave a dangling pointer.
		if (Made.Num() == 2 && Made(0).Portrait)
			Made(0).Portrait->AddToRoot();
		if (Made.Num() == 2)
			Made(1).Portrait = nullptr;
		return Made;
	}
	// A strip at (0, 0) of W x H holding the records Count times over.
	UGUICharacterList* Strip(FLOAT W, FLOAT H, INT Count = 1)
	{
		UGUICharacterList* L = Place<UGUICharacterList>(Page, UGUICharacterList::StaticClass(), 0, 0, W, H);
		// The records alternate, Ann on even items and Bo on odd ones. A Count of 10 gives 20
		// items, more than the widest page tested holds.
		for (INT n = 0; n < Count; n++)
			for (const FPlayerRecord& R : Records())
				L->PlayerList.AddItem(R);
		L->ItemCount = L->PlayerList.Num();
		L->DefaultPortrait = Default;
		// No item is current, so no yellow fill is drawn and a page's DrawTile count equals its
		// number of portraits.
		L->Index = -1;
		return L;
	}
	UMaterial* AnnPortrait = nullptr;
	UTexture* Default = nullptr;
};
} // namespace

TEST_F(GUICharacterListTest, PortraitsAreHalfAsWideAsTheStripIsHigh)
{
	struct FCase
	{
		FLOAT W, H;
		FLOAT CellW, CellH;
		INT PerPage;
	};
	// The cell is as high as the strip and half as wide, and the page is the strip's width divided
	// by that: 420 / 60 * 2 is 14. A height of 1 is raised to 2, which gives cells 1 wide and 9 of
	// them. A strip of 40 with cells of 50 has a page of 0, and Draw then draws nothing.
	const FCase Cases[] = {
	    {420, 100, 50, 100, 8}, // 8.4 cells fit
	    {420, 60, 30, 60, 14},
	    {9, 1, 1, 2, 9},       // never lower than 2
	    {40, 100, 50, 100, 0}, // not one cell wide
	};
	for (const FCase& C : Cases)
	{
		UGUICharacterList* L = Strip(C.W, C.H, 10);
		L->PreDraw(Canvas);
		EXPECT_EQ(L->ItemWidth, C.CellW) << C.W << "x" << C.H;
		EXPECT_EQ(L->ItemHeight, C.CellH) << C.W << "x" << C.H;
		EXPECT_EQ(L->ItemsPerPage, C.PerPage) << C.W << "x" << C.H;
		// The strip draws a page of portraits.
		Calls().clear();
		L->Draw(Canvas);
		EXPECT_EQ(INT(CallsOf("DrawTile").size()), C.PerPage) << C.W << "x" << C.H;
	}
}

TEST_F(GUICharacterListTest, APortraitIsInsetOnYellowForTheCurrentItem)
{
	const FPlane Grey(128.f / 255.f, 128.f / 255.f, 128.f / 255.f, 1.f), White(1, 1, 1, 1), Yellow(1, 1, 0, 1);
	struct FCase
	{
		const char* What;
		INT Item, Index;
		UBOOL bSelected, bDefault;
		std::vector<std::pair<int, FPlane>> Tiles; // 0 the plain fill, 1 Ann, 2 the default, 3 the inset plain
	};
	// Two inputs act separately. The portrait's colour follows the bSelected argument, while the
	// yellow fill follows the list's Index. The last case shows this: item 1 is current but not
	// selected, has no picture to draw, and still gets its fill.
	const FCase Cases[] = {
	    {"own portrait", 0, -1, 0, 1, {{1, Grey}}},
	    {"selected", 0, -1, 1, 1, {{1, White}}},
	    {"current", 0, 0, 1, 1, {{0, Yellow}, {1, White}}},
	    {"no portrait", 1, -1, 0, 1, {{2, Grey}}},
	    {"no portrait, no default", 1, 1, 0, 0, {{0, Yellow}}},
	};
	for (const FCase& C : Cases)
	{
		UGUICharacterList* L = Strip(420, 100);
		if (!C.bDefault)
			L->DefaultPortrait = nullptr;
		// PreDraw works out the 50 x 100 cell that DrawItem centres, so it has to run before the
		// direct call below.
		L->PreDraw(Canvas);
		L->Index = C.Index;
		Calls().clear();
		// A cell 60 wide at (10, 0): the 50 x 100 portrait cell is centred
		// at (40, 50).
		L->DrawItem(Canvas, C.Item, 10, 0, 60, 100, C.bSelected, 0);
		const std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
		ASSERT_EQ(Tiles.size(), C.Tiles.size()) << C.What;
		for (size_t t = 0; t < Tiles.size(); t++)
		{
			const FCanvasCall& T = Tiles[t];
			const int Kind = C.Tiles[t].first;
			UMaterial* Want = Kind == 0 ? Controller->GetPlainTile() : Kind == 1 ? AnnPortrait : Default;
			EXPECT_EQ(T.Material, Want) << C.What << " " << t;
			// The fill covers the whole portrait cell, from 10 + (60 - 50) / 2 = 15. The portrait
			// lies 1 inside it on every side, at (16, 1) and 48 x 98, which leaves a yellow frame.
			const FLOAT Inset = Kind == 0 ? 0.f : 1.f;
			EXPECT_EQ(T.X, 15.f + Inset) << C.What << " " << t;
			EXPECT_EQ(T.Y, Inset) << C.What << " " << t;
			EXPECT_EQ(T.XL, 50.f - 2 * Inset) << C.What << " " << t;
			EXPECT_EQ(T.YL, 100.f - 2 * Inset) << C.What << " " << t;
			// The source area is 256 x 512 for the plain fill as well, and even in the case where
			// the strip has no default portrait.
			EXPECT_EQ(T.UL, 256.f) << C.What << " " << t;
			EXPECT_EQ(T.VL, 512.f) << C.What << " " << t;
			EXPECT_EQ(T.TileColor, C.Tiles[t].second) << C.What << " " << t;
		}
	}
}

TEST_F(GUICharacterListTest, APendingPortraitIsOutlinedAndCopiedAtTheMouseWhileDragged)
{
	struct FCase
	{
		const char* What;
		UBOOL bPending;
		BYTE DropState;
		INT DropIndex;
		INT Outlines; // the second is the copy at the mouse
	};
	// A pending item gets an outline, and the copy at the mouse needs more: DropState 1 and a
	// DropIndex other than the item drawn. The first case has the drag values without bPending and
	// draws neither; in the last, DropIndex equals item 0 and the copy is left out.
	const FCase Cases[] = {
	    {"not pending", 0, 1, 5, 0},
	    {"pending", 1, 0, 5, 1},
	    {"pending, dragged", 1, 1, 5, 2},
	    {"pending, dropped on itself", 1, 1, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		UGUICharacterList* L = Strip(420, 100);
		L->OutlineStyle = NewStyle();
		for (INT s = 0; s < MS_MAX; s++)
		{
			// A stretched image in each menu state makes the outline come out as DrawTileStretched
			// whatever state is used. That keeps it apart from the portrait, which is a DrawTile.
			L->OutlineStyle->Images[s] = Default;
			L->OutlineStyle->ImageModes[s] = IMGM_Stretched;
		}
		L->PreDraw(Canvas);
		L->DropState = C.DropState;
		L->DropIndex = C.DropIndex;
		L->MouseOffset[0] = 5.f;
		L->MouseOffset[1] = 7.f;
		Controller->MouseX = 200.f;
		Controller->MouseY = 30.f;
		Calls().clear();
		L->DrawItem(Canvas, 0, 10, 0, 60, 100, 0, C.bPending);
		const std::vector<FCanvasCall> Lines = CallsOf("DrawTileStretched");
		ASSERT_EQ(INT(Lines.size()), C.Outlines) << C.What;
		// Over the inset cell, then the copy at the mouse less its offset.
		const FLOAT Want[2][2] = {{16.f, 1.f}, {200.f - 5.f + 15.f, 30.f - 7.f}};
		for (size_t t = 0; t < Lines.size(); t++)
		{
			EXPECT_EQ(Lines[t].X, Want[t][0]) << C.What << " " << t;
			EXPECT_EQ(Lines[t].Y, Want[t][1]) << C.What << " " << t;
			EXPECT_EQ(Lines[t].XL, 48.f) << C.What << " " << t;
			EXPECT_EQ(Lines[t].YL, 98.f) << C.What << " " << t;
		}
	}
}

TEST_F(GUICharacterListTest, ItemsPastTheRecordsAreSkippedWithOneWarning)
{
	// Script counts three characters but holds two records.
	UGUICharacterList* L = Strip(420, 100);
	// The page has room for 8 cells, so Draw asks for item 2 as well and has to find it missing.
	L->ItemCount = 3;
	for (INT Frame = 0; Frame < 2; Frame++)
	{
		L->PreDraw(Canvas);
		Calls().clear();
		L->Draw(Canvas);
		const std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
		ASSERT_EQ(Tiles.size(), 2u);
		EXPECT_EQ(Tiles[0].Material, AnnPortrait);
		EXPECT_EQ(Tiles[1].Material, Default);
		Calls().clear();
		L->DrawItem(Canvas, -1, 0, 0, 50, 100, 0, 0);
		EXPECT_TRUE(CallsOf("DrawTile").empty());
	}
	// In the first frame Draw meets item 2 before the direct call with -1. The one warning
	// therefore names 2, and both later kinds of call stay silent.
	EXPECT_EQ(ViewLinesWith(*Log, "no element 2 to draw (3 items, 2 elements)"), 1);
	EXPECT_EQ(ViewLinesWith(*Log, "no element -1 to draw"), 0);
}

/*-----------------------------------------------------------------------------
    The multi-option list.
-----------------------------------------------------------------------------*/

namespace
{
// Builds multi-option lists that are already laid out, and reads a layout back as rows of item
// numbers.
class GUIMultiOptionTest : public GUIListViewsTest
{
protected:
	// A list at (0, 0) of W x H, rows of 40 (a twelfth of the 480 clip),
	// with Count options.
	UGUIMultiOptionList* OptionList(INT Count, INT Columns, UBOOL bByColumn, FLOAT H = 480.f, FLOAT W = 400.f)
	{
		UGUIMultiOptionList* L = Place<UGUIMultiOptionList>(Page, UGUIMultiOptionList::StaticClass(), 0, 0, W, H);
		L->Style = NewStyle();
		L->ItemScaling = 1.f / 12.f;
		L->ColumnWidth = 1.f;
		L->NumColumns = Columns;
		L->bVerticalLayout = bByColumn;
		for (INT i = 0; i < Count; i++)
			L->Elements.AddItem(NewChild<UGUIMenuOption>(nullptr, UGUIMenuOption::StaticClass()));
		// The options are created without a parent, so their owner and page are filled in by hand
		// before PreDraw places them.
		for (UGUIMenuOption* O : L->Elements)
			if (O)
				O->MenuOwner = L, O->ParentPage = Page;
		L->ItemCount = Count;
		// The list is laid out once in here. A warning from that pass is already in the log when
		// the test gets the list.
		L->PreDraw(Canvas);
		return L;
	}
	// The grid as rows of item numbers, from the options' places.
	std::vector<std::vector<INT>> Grid(UGUIMultiOptionList* L)
	{
		std::vector<std::vector<INT>> Rows;
		TArray<UGUIMultiOptionList::FCell> Cells;
		// Cells are grouped by Y alone and keep the order LayoutCells gives them. By column the
		// items arrive as 0, 1, 2, 3, and item 3 then joins item 0 in row 0.
		L->LayoutCells(L->ItemWidth, Cells, 100);
		for (const auto& C : Cells)
		{
			const size_t R = size_t(C.Y / L->ItemHeight);
			if (Rows.size() <= R)
				Rows.resize(R + 1);
			Rows[R].push_back(C.Item);
		}
		return Rows;
	}
};
} // namespace

TEST_F(GUIMultiOptionTest, OptionsFillTheGridByRowsOrByColumns)
{
	struct FCase
	{
		const char* What;
		INT Count, Columns;
		UBOOL bByColumn;
		FLOAT H;
		INT PerColumn;
		std::vector<std::vector<INT>> Grid;
	};
	// ItemsPerColumn is the count over the columns, rounded to the nearest: 5 / 2 gives 3, 4 / 3
	// gives 1, 1 / 3 gives 0. At 1 a column, four options stand side by side in one row. At 0 the
	// layout still has to end, with the one option placed. By row the height decides: 80 holds two
	// rows of 40, so option 4 gets no cell although ItemsPerColumn is 3.
	const FCase Cases[] = {
	    {"6 in 2 by column", 6, 2, 1, 480, 3, {{0, 3}, {1, 4}, {2, 5}}},
	    {"5 in 2 by column", 5, 2, 1, 480, 3, {{0, 3}, {1, 4}, {2}}},
	    {"4 in 3 by column", 4, 3, 1, 480, 1, {{0, 1, 2, 3}}},
	    {"1 in 3 by column ends", 1, 3, 1, 480, 0, {{0}}},
	    {"5 in 2 by row, room for 2 rows", 5, 2, 0, 80, 3, {{0, 1}, {2, 3}}},
	    {"6 in 2 by row", 6, 2, 0, 480, 3, {{0, 1}, {2, 3}, {4, 5}}},
	};
	for (const FCase& C : Cases)
	{
		UGUIMultiOptionList* L = OptionList(C.Count, C.Columns, C.bByColumn, C.H);
		EXPECT_EQ(L->ItemsPerColumn, C.PerColumn) << C.What;
		EXPECT_EQ(Grid(L), C.Grid) << C.What;
	}
	// The options placed in their cells (the style has no insets).
	UGUIMultiOptionList* L = OptionList(6, 2, 1);
	// 480 / 12 is 40 and 400 / 2 is 200. Twelve rows of 40 fit the height, so a page is 12 * 2 =
	// 24 options.
	EXPECT_EQ(L->ItemHeight, 40.f);
	EXPECT_EQ(L->ItemWidth, 200.f);
	EXPECT_EQ(L->ItemsPerPage, 24);
	// Pairs of column and row. Option 3 opens the second column, at left 200 and top 0.
	const INT At[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
	for (INT i = 0; i < 6; i++)
	{
		EXPECT_EQ(L->Elements(i)->WinLeft, At[i][0] * 200.f) << i;
		EXPECT_EQ(L->Elements(i)->WinTop, At[i][1] * 40.f) << i;
		EXPECT_EQ(L->Elements(i)->WinWidth, 200.f) << i;
		EXPECT_EQ(L->Elements(i)->WinHeight, 40.f) << i;
	}
}

TEST_F(GUIMultiOptionTest, TheIndexUnderTheMouseFollowsTheLayout)
{
	UGUIMultiOptionList* L = OptionList(6, 2, 1);
	struct FCase
	{
		FLOAT X, Y;
		UBOOL bRequireValid;
		INT Index;
	};
	// By column the index is column * 3 + row: (250, 10) is column 1, row 0, so 3, and (390, 110)
	// is column 1, row 2, so 5. Y 300 is row 7, below the options, and X 500 lies outside the 400
	// wide list.
	const FCase ByColumn[] = {{250, 10, 1, 3}, {10, 50, 1, 1}, {390, 110, 1, 5}, {10, 300, 1, -1}, {500, 10, 1, -1}};
	for (const FCase& C : ByColumn)
	{
		Controller->MouseX = C.X;
		Controller->MouseY = C.Y;
		EXPECT_EQ(L->CalculateIndex(C.bRequireValid), C.Index) << C.X << "," << C.Y;
	}
	UGUIMultiOptionList* R = OptionList(5, 2, 0);
	// By row the index is row * 2 + column: (10, 90) is row 2, column 0, so 4. At Y 300 the
	// position is past the five options; it gives -1 when a valid one is required and otherwise
	// the last option, 4.
	const FCase ByRow[] = {{250, 10, 1, 1}, {10, 90, 1, 4}, {10, 300, 1, -1}, {10, 300, 0, 4}};
	for (const FCase& C : ByRow)
	{
		Controller->MouseX = C.X;
		Controller->MouseY = C.Y;
		EXPECT_EQ(R->CalculateIndex(C.bRequireValid), C.Index) << C.X << "," << C.Y;
	}
}

TEST_F(GUIMultiOptionTest, AGridThatCannotBeLaidOutAndNullOptionsWarnOnce)
{
	// OptionList has already run PreDraw with 0 columns, so the call below is the second and must
	// not add another line.
	UGUIMultiOptionList* L = OptionList(3, 0, 0);
	L->PreDraw(Canvas);
	EXPECT_EQ(ViewLinesWith(*Log, "0 columns of rows"), 1);
	TArray<UGUIMultiOptionList::FCell> Cells;
	EXPECT_FALSE(L->LayoutCells(10.f, Cells, 100));
	L->NumColumns = 2;
	// A NaN row height fails every ordered comparison, so a plain test for "not above zero" would
	// let it through. The list has used its one warning by now, so this new cause adds no line
	// either.
	L->ItemScaling = std::numeric_limits<FLOAT>::quiet_NaN();
	L->PreDraw(Canvas);
	EXPECT_EQ(ViewLinesWith(*Log, "columns of rows"), 1);

	UGUIMultiOptionList* N = OptionList(3, 1, 0);
	// Set to null after the first layout, so the three frames below all meet the gap and one of
	// them warns.
	N->Elements(1) = nullptr;
	for (INT Frame = 0; Frame < 3; Frame++)
		N->PreDraw(Canvas);
	EXPECT_EQ(ViewLinesWith(*Log, "Element 1 of GUIMultiOptionList"), 1);
	EXPECT_EQ(ViewLinesWith(*Log, "was NULL!"), 1);
	// The counters reach every option.
	N->Elements(2)->DrawCount = 5;
	// Option 2 comes after the null one. Its counter shows that the loop steps over the gap and
	// does not stop there.
	N->ResetCounter();
	EXPECT_EQ(N->Elements(2)->DrawCount, 0);
}

/*-----------------------------------------------------------------------------
    The multi-column list.
-----------------------------------------------------------------------------*/

namespace
{
// Gives each test a scripted multi-column list whose sort strings the test supplies and whose
// OnSortChanged calls are counted.
class GUIMultiColumnTest : public GUIListViewsTest
{
protected:
	void SetUp() override
	{
		GUIListViewsTest::SetUp();
		View.emplace(UGUIMultiColumnList::StaticClass(), std::initializer_list<const TCHAR*>{TEXT("OnSortChanged")});
	}
	UGUIMultiColumnList* Rows(std::initializer_list<const TCHAR*> Texts)
	{
		UGUIMultiColumnList* L = Place<UGUIMultiColumnList>(Page, View->Class, 0, 30, 300, 200);
		// Column 0 makes the list sortable; with -1 SortList leaves it alone.
		L->SortColumn = 0;
		for (const TCHAR* T : Texts)
		{
			// Next holds one answer for the whole list, so it has to be set before each AddedItem,
			// which asks for the new row's sort string. The rows stay in the order added until a
			// test calls SortList.
			View->Str(L) = T;
			L->AddedItem();
		}
		return L;
	}
	// Gives the row number at each sorted position, where Inv gives the new position for each old
	// one.
	static std::vector<INT> Items(UGUIMultiColumnList* L)
	{
		std::vector<INT> Out;
		for (const FMultiColumnSortData& D : L->SortData)
			Out.push_back(D.SortItem);
		return Out;
	}
	static std::vector<std::string> Keys(UGUIMultiColumnList* L)
	{
		std::vector<std::string> Out;
		for (const FMultiColumnSortData& D : L->SortData)
			Out.push_back(Narrow(*D.SortString));
		return Out;
	}
	static std::vector<INT> Inv(UGUIMultiColumnList* L)
	{
		return std::vector<INT>(L->InvSortData.GetData(), L->InvSortData.GetData() + L->InvSortData.Num());
	}
	std::optional<FViewClass> View;
};
} // namespace

TEST_F(GUIMultiColumnTest, KeysCarryTheRowUnlessNumericAndSortBothWays)
{
	struct FCase
	{
		const char* What;
		std::vector<const TCHAR*> Texts;
		std::vector<std::string> Keys;
		std::vector<INT> Ascending, Descending;
	};
	// A text of digits, minus signs and points becomes the key as it stands, wherever the minus
	// is; other texts get the row number appended. Keys compare as text without regard to case:
	// "10" comes before "9" because '1' is less than '9', and "abc0" before "ABC1" because of the
	// last digit. An underscore lies between 'Z' and 'z' in the character table, so its place
	// after z shows that letters are compared in upper case.
	const FCase Cases[] = {
	    {"b, a, b", {TEXT("b"), TEXT("a"), TEXT("b")}, {"b0", "a1", "b2"}, {1, 0, 2}, {2, 0, 1}},
	    {"numbers order as text", {TEXT("10"), TEXT("9")}, {"10", "9"}, {0, 1}, {1, 0}},
	    {"case apart, the row decides", {TEXT("abc"), TEXT("ABC")}, {"abc0", "ABC1"}, {0, 1}, {1, 0}},
	    {"an underscore after every letter",
	     {TEXT("_x"), TEXT("z"), TEXT("Z")},
	     {"_x0", "z1", "Z2"},
	     {1, 2, 0},
	     {0, 2, 1}},
	    {"a minus and a point stay numeric", {TEXT("-1.5"), TEXT("1-")}, {"-1.5", "1-"}, {0, 1}, {1, 0}},
	};
	for (const FCase& C : Cases)
	{
		UGUIMultiColumnList* L = Place<UGUIMultiColumnList>(Page, View->Class, 0, 30, 300, 200);
		L->SortColumn = 0;
		for (const TCHAR* T : C.Texts)
		{
			View->Str(L) = T;
			L->AddedItem();
		}
		EXPECT_EQ(Keys(L), C.Keys) << C.What;
		EXPECT_EQ(L->ItemCount, INT(C.Texts.size())) << C.What;
		L->SortList();
		EXPECT_EQ(Items(L), C.Ascending) << C.What;
		// The row number makes equal texts differ, so descending is the exact reverse: b2, b0, a1
		// gives rows 2, 0, 1.
		L->bSortDescending = 1;
		L->SortList();
		EXPECT_EQ(Items(L), C.Descending) << C.What;
	}
}

TEST_F(GUIMultiColumnTest, SortsMapOldPositionsToNewOnes)
{
	UGUIMultiColumnList* L = Rows({TEXT("c"), TEXT("a"), TEXT("b")});
	L->bNeedsSorting = 1;
	L->SortList();
	EXPECT_EQ(Items(L), (std::vector<INT>{1, 2, 0}));
	// Read by old position: c moved from 0 to 2, a from 1 to 0 and b from 2 to 1.
	EXPECT_EQ(Inv(L), (std::vector<INT>{2, 0, 1}));
	EXPECT_FALSE(L->bNeedsSorting);
	L->bSortDescending = 1;
	L->SortList();
	// The old positions are those before this sort, not the row numbers. The order was a, b, c and
	// becomes c, b, a, so 0 goes to 2, 1 stays and 2 goes to 0.
	EXPECT_EQ(Inv(L), (std::vector<INT>{2, 1, 0}));
	// The direction is held in a global, which the descending sort leaves at -1.
	EXPECT_EQ(MLSortOrder, -1);
	// A list that is not sortable keeps its order and its flags.
	L->SortColumn = -1;
	// Both flags now ask for a new ascending order, so an unchanged result shows that SortList
	// left early.
	L->bNeedsSorting = 1;
	L->bSortDescending = 0;
	L->SortList();
	EXPECT_EQ(Items(L), (std::vector<INT>{0, 2, 1}));
	EXPECT_TRUE(L->bNeedsSorting);

	// Added without a number: the next row, at its own position.
	UGUIMultiColumnList* A = Rows({TEXT("w"), TEXT("x"), TEXT("y"), TEXT("z")});
	View->Str(A) = TEXT("v");
	A->AddedItem();
	EXPECT_EQ(A->SortData(4).SortItem, 4);
	EXPECT_EQ(A->InvSortData(4), 4);
	EXPECT_EQ(A->ItemCount, 5);
	EXPECT_EQ(A->FindSortIndex(7), -1);
	EXPECT_EQ(A->FindSortIndex(2), 2);
	// Removed and updated rows; a row without an entry changes nothing.
	A->RemovedItem(7);
	EXPECT_EQ(A->ItemCount, 5);
	A->RemovedItem(1);
	// The remaining rows keep their numbers, so from here on row 4 is found at position 3.
	EXPECT_EQ(Items(A), (std::vector<INT>{0, 2, 3, 4}));
	EXPECT_EQ(A->InvSortData.Num(), 4);
	View->Str(A) = TEXT("a");
	// Row 4 is looked up by its number and its key is rebuilt from the new text at position 3; the
	// other keys stay.
	A->UpdatedItem(4);
	EXPECT_EQ(Narrow(*A->SortData(3).SortString), "a4");
	View->Str(A) = TEXT("q");
	// All keys are fetched again with the same answer, and the row numbers appended to them show
	// which row each entry stands for.
	A->ChangeSortOrder();
	EXPECT_EQ(Keys(A), (std::vector<std::string>{"q0", "q2", "q3", "q4"}));

	// Arrays of different lengths: one warning, positions restart, sorted.
	UGUIMultiColumnList* U = Rows({TEXT("b"), TEXT("a")});
	// InvSortData is made longer than SortData here and shorter further down. Both mismatches have
	// to be repaired before sorting, and the second adds no warning.
	U->InvSortData.AddItem(9);
	U->SortList();
	U->InvSortData.Remove(0);
	U->SortList();
	EXPECT_EQ(ViewLinesWith(*Log, "old positions; the positions restart"), 1);
	EXPECT_EQ(Items(U), (std::vector<INT>{1, 0}));
	EXPECT_EQ(U->InvSortData.Num(), 2);
}

TEST_F(GUIMultiColumnTest, TheHeaderSortsByClickAndSizesByDrag)
{
	UGUIMultiColumnListBox* Box =
	    Place<UGUIMultiColumnListBox>(Page, UGUIMultiColumnListBox::StaticClass(), 0, 0, 300, 200);
	UGUIMultiColumnList* L = Rows({TEXT("b"), TEXT("a")});
	UGUIMultiColumnListHeader* H =
	    Place<UGUIMultiColumnListHeader>(Box, UGUIMultiColumnListHeader::StaticClass(), 0, 0, 300, 24);
	H->MyList = L;
	// Three columns of 100 put the borders at 100 and 200, and the presses at 50, 150 and 250 hit
	// the middle of a heading.
	L->ColumnWidths.AddItem(100.f);
	L->ColumnWidths.AddItem(100.f);
	L->ColumnWidths.AddItem(100.f);
	auto Press = [&](FLOAT X)
	{
		Controller->MouseX = X;
		Controller->MouseY = 10;
		H->MousePressed(0);
	};
	// The sort column twice: descending (sound 4), ascending (sound 3).
	Press(50);
	EXPECT_EQ(View->Int(L, View->Count), 1);
	EXPECT_TRUE(L->bSortDescending);
	EXPECT_EQ(H->ClickingCol, 0);
	Press(50);
	EXPECT_FALSE(L->bSortDescending);
	// Another heading: the sort column, ascending, sound 3.
	L->bSortDescending = 1;
	Press(150);
	EXPECT_EQ(L->SortColumn, 1);
	EXPECT_FALSE(L->bSortDescending);
	// Entries of kind 0 are dropped, which leaves just the sort sounds to compare, whatever else a
	// press played.
	Sounds().erase(std::remove(Sounds().begin(), Sounds().end(), BYTE(0)), Sounds().end());
	EXPECT_EQ(Sounds(), (std::vector<BYTE>{4, 3, 3}));
	EXPECT_EQ(View->Int(L, View->Count), 3);
	// Not sortable: only the event.
	L->SortColumn = -1;
	Press(250);
	EXPECT_EQ(L->SortColumn, -1);
	Sounds().erase(std::remove(Sounds().begin(), Sounds().end(), BYTE(0)), Sounds().end());
	EXPECT_EQ(Sounds().size(), 3u);
	EXPECT_EQ(View->Int(L, View->Count), 4);
	// Within 5 pixels of a border: the border, no heading.
	Press(103);
	EXPECT_EQ(H->SizingCol, 0);
	EXPECT_EQ(H->ClickingCol, -1);
	EXPECT_TRUE(H->bCaptureMouse);
	EXPECT_EQ(View->Int(L, View->Count), 4);
	// Dragged to the far right: a tenth of the box short of the
	// neighbour's right edge; to the far left, a tenth from the box's left.
	H->MenuState = MS_Pressed;
	Controller->MouseX = 1000;
	EXPECT_TRUE(H->MouseMove(0, 0));
	// A tenth of the 300 wide box is 30. Column 0 can grow to 200 - 30 = 170 and shrink to 30; the
	// two columns add up to 200 both times, so the third does not move.
	EXPECT_FLOAT_EQ(L->ColumnWidths(0), 170.f);
	EXPECT_FLOAT_EQ(L->ColumnWidths(1), 30.f);
	EXPECT_FLOAT_EQ(L->ColumnWidths(2), 100.f);
	Controller->MouseX = -50;
	H->MouseMove(0, 0);
	EXPECT_FLOAT_EQ(L->ColumnWidths(0), 30.f);
	EXPECT_FLOAT_EQ(L->ColumnWidths(1), 170.f);
	// Released: both columns cleared.
	H->MouseReleased();
	EXPECT_EQ(H->SizingCol, -1);
	EXPECT_EQ(H->ClickingCol, -1);
	// Without its list the header ignores the mouse.
	H->MyList = nullptr;
	EXPECT_FALSE(H->MousePressed(0));
}

TEST_F(GUIMultiColumnTest, TheHeaderDrawsHeadingsAndTheLowerStyleBelowSixteenPixels)
{
	UGUIMultiColumnListBox* Box =
	    Place<UGUIMultiColumnListBox>(Page, UGUIMultiColumnListBox::StaticClass(), 0, 0, 300, 200);
	UGUIMultiColumnList* L = Rows({TEXT("b")});
	UGUIMultiColumnListHeader* H =
	    Place<UGUIMultiColumnListHeader>(Box, UGUIMultiColumnListHeader::StaticClass(), 0, 0, 300, 24);
	H->MyList = L;
	H->Style = NewStyle();
	H->LowerStyle = NewStyle();
	for (INT s = 0; s < MS_MAX; s++)
	{
		// A texture of its own for each style and state lets the material of a tile show which
		// style and state drew it.
		H->Style->Images[s] = Image(8, 8);
		H->LowerStyle->Images[s] = Image(8, 8);
	}
	L->ColumnWidths.AddItem(120.f);
	L->ColumnWidths.AddItem(120.f);
	L->ColumnWidths.AddItem(120.f);
	L->ColumnHeadings.AddItem(TEXT("Name"));
	L->ColumnHeadings.AddItem(TEXT("Size"));
	// Calls are cleared per frame but the log is not: the tiles below belong to the second frame,
	// the warning count to both.
	for (INT Frame = 0; Frame < 2; Frame++)
	{
		Calls().clear();
		H->DrawCount = 0;
		H->Draw(Canvas);
	}
	const std::vector<FCanvasCall> Tiles = CallsOf("DrawTileStretched");
	ASSERT_EQ(Tiles.size(), 4u);
	// Column 0, the list's sort column, is drawn as focused and column 1 as normal. The header is
	// 24 high, so the upper style takes 16 and the lower style the 8 below. The third width has no
	// heading and gets no tiles.
	EXPECT_EQ(Tiles[0].Material, H->Style->Images[MS_Focused]);
	EXPECT_EQ(Tiles[0].YL, 16.f);
	EXPECT_EQ(Tiles[1].Material, H->LowerStyle->Images[MS_Focused]);
	EXPECT_EQ(Tiles[1].Y, 16.f);
	EXPECT_EQ(Tiles[1].YL, 8.f);
	EXPECT_EQ(Tiles[2].X, 120.f);
	EXPECT_EQ(Tiles[2].Material, H->Style->Images[MS_Normal]);
	// Three widths, two headings: the mismatch once.
	EXPECT_EQ(ViewLinesWith(*Log, "ColumnWidths/ColumnHeadings mismatch!!  ( 3/2 )"), 1);
}

TEST_F(GUIMultiColumnTest, TheBoxLaysOutItsChildrenOrWarnsOnceOfMissingOnes)
{
	UGUIMultiColumnListBox* Box =
	    Place<UGUIMultiColumnListBox>(Page, UGUIMultiColumnListBox::StaticClass(), 0, 0, 300, 200, TEXT("ColumnsBox"));
	Box->bVisible = 1;
	Box->bDisplayHeader = 1;
	UGUIComponent* Bar = Place<UGUIComponent>(Box, UGUIComponent::StaticClass(), 0, 0, 20, 200);
	UGUIMultiColumnListHeader* H =
	    Place<UGUIMultiColumnListHeader>(Box, UGUIMultiColumnListHeader::StaticClass(), 0, 0, 300, 20);
	Box->ScrollBar = Bar;
	Box->Header = H;
	// The box has its bar and header but no list yet. The warning has to name the list alone, once
	// over both frames.
	for (INT Frame = 0; Frame < 2; Frame++)
		Box->PreDraw(Canvas);
	EXPECT_EQ(ViewLinesWith(*Log, "ColumnsBox::PreDraw() has invalid components!"), 1);
	EXPECT_EQ(ViewLinesWith(*Log, "List was NULL"), 1);
	EXPECT_EQ(ViewLinesWith(*Log, "Scrollbar was NULL"), 0);

	// With its list: no items hides the list and never shows the bar.
	UGUIMultiColumnList* L = Place<UGUIMultiColumnList>(Box, View->Class, 0, 0, 300, 200);
	L->bVisible = 1;
	Bar->bVisible = 0;
	// The box holds the list under two references, and the test sets both to the same object.
	Box->List = L;
	Box->MultiColumnList = L;
	Box->PreDraw(Canvas);
	EXPECT_FALSE(L->bVisible);
	EXPECT_FALSE(Bar->bVisible);
	EXPECT_TRUE(H->bVisible);
	// The list starts below the 20 high header and gets the remaining 200 - 20 = 180.
	EXPECT_EQ(L->ActualTop(), 20.f);
	EXPECT_EQ(L->ActualHeight(), 180.f);
	// More rows than fit: the bar at the list's right, as wide as the header is high.
	L->ItemCount = 30;
	L->ItemsPerPage = 10;
	Box->PreDraw(Canvas);
	Box->PreDraw(Canvas);
	EXPECT_TRUE(Bar->bVisible);
	EXPECT_TRUE(L->bVisible);
	EXPECT_EQ(L->ActualWidth(), 280.f);
	EXPECT_EQ(Bar->ActualLeft(), 280.f);
	EXPECT_EQ(Bar->ActualWidth(), 20.f);
}

/*-----------------------------------------------------------------------------
    The scroll text.
-----------------------------------------------------------------------------*/

namespace
{
// Stands in for control characters so that cases and failures can be read: '<' and '>' for
// characters 2 and 3 around an address, '^' for 27, which starts a colour code. Marked is the
// reverse, so a test string cannot hold these three signs as plain text.
std::string Shown(const FString& S)
{
	std::string Out;
	for (INT i = 0; i < S.Len(); i++)
		Out += S[i] == 2 ? '<' : S[i] == 3 ? '>' : S[i] == 27 ? '^' : char(S[i]);
	return Out;
}
FString Marked(const char* S)
{
	FString Out;
	for (const char* P = S; *P; P++)
		Out += FString::Chr(*P == '<' ? 2 : *P == '>' ? 3 : *P == '^' ? 27 : TCHAR(*P));
	return Out;
}

// Runs scroll texts on the canvas that splits at the separator alone, with a scripted row index
// and a scroll bar that counts AlignThumb calls.
class GUIScrollTextTest : public GUIListViewsTest
{
protected:
	void SetUp() override
	{
		GUIListViewsTest::SetUp();
		Split = New<UGUISplitCanvas>();
		// The canvas is created directly, so its size has to be filled in before a PreDraw uses
		// it.
		Split->ScreenWidth = 640;
		Split->ScreenHeight = 480;
		Split->ClipWidth = 640.f;
		Split->ClipHeight = 480.f;
		View.emplace(UGUIScrollText::StaticClass());
		Bar.emplace(UGUIComponent::StaticClass(),
		            std::initializer_list<FCountingFunction>{{TEXT("AlignThumb"), 1}});
	}
	// A scroll text at (0, 0) 300 wide with rows 12 high, Rows of them.
	UGUIScrollText* Text(INT Rows)
	{
		UGUIScrollText* T = Place<UGUIScrollText>(Page, View->Class, 0, 0, 300, FLOAT(Rows * 12));
		T->Style = NewStyle();
		T->Separator = TEXT("|");
		T->bShowAllText = 1;
		// The bar must be of the counting class, because Aligned reads its counter from this
		// object. It is not made through Place, so the controller is set by hand.
		T->LinkedScrollBar = New<UGUIComponent>(Bar->Class);
		T->LinkedScrollBar->Controller = Controller;
		return T;
	}
	INT Aligned(UGUIScrollText* T) { return Bar->Of(T->LinkedScrollBar); }
	UGUISplitCanvas* Split = nullptr;
	std::optional<FViewClass> View;
	std::optional<FCountingClass> Bar;
};
} // namespace

TEST_F(GUIScrollTextTest, AddressesAreMarkedFirstOnlyAndCaseSensitive)
{
	struct FCase
	{
		const char* In;
		bool bMarked;
		const char* Out;
	};
	const FCase Cases[] = {
	    {"see http://a.b/c now", true, "see <http://a.b/c> now"},
	    {"http://one http://two", true, "<http://one> http://two"},
	    {"HTTP://upper", false, "HTTP://upper"},
	    {"go http://x^abcdef", true, "go <http://x>^abcdef"},
	    {"end http://x", true, "end <http://x>"},
	    {"", false, ""},
	    {"no address", false, "no address"},
	};
	for (const FCase& C : Cases)
	{
		FString S = Marked(C.In);
		EXPECT_EQ(bool(UGUIScrollText::WrapURL(S)), C.bMarked) << C.In;
		EXPECT_EQ(Shown(S), C.Out) << C.In;
	}
	// Marked twice: a second pair.
	FString S = Marked("a http://x");
	UGUIScrollText::WrapURL(S);
	// The closing mark does not end an address, so the second pass wraps it as well. A caller has
	// to mark a text just once.
	UGUIScrollText::WrapURL(S);
	EXPECT_EQ(Shown(S), "a <<http://x>>");
}

TEST_F(GUIScrollTextTest, AppendingKeepsTheHistoryAndFollowsTheEnd)
{
	// MaxHistory 3, five new lines into an empty view: the last three
	// stay; Content loses the first two lines' characters and one each.
	UGUIScrollText* T = Text(10);
	T->MaxHistory = 3;
	// The text is added to Content with a separator in front, even though Content is empty, which
	// makes it "|aa|bbb|c|dd|e".
	T->NewText = TEXT("aa|bbb|c|dd|e");
	T->PreDraw(Split);
	ASSERT_EQ(T->StringElements.Num(), 3);
	EXPECT_EQ(Narrow(*T->StringElements(0)), "c");
	EXPECT_EQ(T->ItemCount, 3);
	// Dropping "aa" takes 2 + 1 characters and "bbb" 3 + 1, so 7 go and "|c|dd|e" is left. Content
	// and the kept lines have to shrink together, or a later re-wrap would bring the dropped lines
	// back.
	EXPECT_EQ(Narrow(*T->Content), std::string("|aa|bbb|c|dd|e").substr(3 + 4));
	EXPECT_EQ(Narrow(*T->NewText), "");

	// More lines than rows while the last one shows: the bottom row stays
	// empty and the bar aligns; scrolled up, Top stays.
	UGUIScrollText* E = Text(4);
	E->Content = TEXT("1|2|3");
	E->bNewContent = 1;
	E->PreDraw(Split);
	EXPECT_EQ(E->ItemCount, 3);
	EXPECT_EQ(E->CurLine, 0);
	E->NewText = TEXT("4|5|6");
	E->PreDraw(Split);
	EXPECT_EQ(E->ItemCount, 6);
	EXPECT_EQ(E->Top, 3);
	EXPECT_EQ(Aligned(E), 1);
	// From the top, rows 0 to 3 are in view and the last line is not. New text must then leave the
	// reader's position alone.
	E->Top = 0;
	E->NewText = TEXT("7");
	E->PreDraw(Split);
	EXPECT_EQ(E->Top, 0);
	EXPECT_EQ(E->ItemCount, 7);
	// A new width re-wraps everything and restarts the typewriter.
	E->CurLine = 4;
	E->CurChar = 2;
	E->SetDims(200, 48, 0, 0);
	// The new width has to reach the actual bounds before PreDraw compares it with the width of
	// the last wrap.
	E->UpdateBounds();
	E->PreDraw(Split);
	EXPECT_EQ(E->CurLine, 0);
	EXPECT_EQ(E->CurChar, 0);
	EXPECT_EQ(E->LastWrapWidth, 200.f);
	// The wrap is done again from Content, so seven lines show that the appended text was stored
	// there too.
	EXPECT_EQ(E->StringElements.Num(), 7);
	EXPECT_TRUE(E->bRewrapped == 0);

	// Without a limit at most 10,000 lines stay.
	UGUIScrollText* H = Text(4);
	H->MaxHistory = 0;
	FString Many;
	// The separator goes between lines and not before the first, which makes exactly 10,005 lines,
	// 5 more than are kept.
	for (INT i = 0; i < 10005; i++)
		Many += i ? TEXT("|x") : TEXT("x");
	H->NewText = Many;
	H->PreDraw(Split);
	EXPECT_EQ(H->StringElements.Num(), INT(GUI_SCROLLTEXT_MAX_LINES));
	// No room for rows: the text waits.
	UGUIScrollText* W = Text(0);
	W->NewText = TEXT("later");
	W->PreDraw(Split);
	EXPECT_EQ(Narrow(*W->NewText), "later");
}

TEST_F(GUIScrollTextTest, TheWordUnderThePointerIsAWholeAddress)
{
	UGUIScrollText* T = Text(4);
	struct FCase
	{
		std::vector<const char*> Lines;
		// Hit counts characters of the stored line, marks and colour codes included: in the first
		// case 4 is the opening mark and 7 lies inside the address.
		INT Line, Hit;
		const char* Word;
	};
	// An address cut by the wrap is joined from its opening mark to its closing mark, from either
	// line. A colour code, character 27 and the three after it, is left out, also at the start of
	// a continued line. With fewer than three characters after it the code is incomplete and stays
	// part of the word, as in "word^ab". A hit on a blank gives nothing.
	const FCase Cases[] = {
	    {{"see <http://a.b> now"}, 0, 7, "http://a.b"},
	    {{"see <http://exa", "mple.invalid/maps> ok"}, 0, 6, "http://example.invalid/maps"},
	    {{"see <http://exa", "mple.invalid/maps> ok"}, 1, 2, "http://example.invalid/maps"},
	    {{"see <http://exa", "^abcmple/maps> ok"}, 1, 6, "http://example/maps"},
	    {{"plain words here"}, 0, 7, "words"},
	    {{"plain words here"}, 0, 5, ""},
	    {{"^abcword"}, 0, 5, "word"},
	    {{"word^ab"}, 0, 1, "word^ab"},
	    {{"x ^a"}, 0, 2, ""},
	};
	for (const FCase& C : Cases)
	{
		T->StringElements.Empty();
		for (const char* L : C.Lines)
			T->StringElements.AddItem(Marked(L));
		EXPECT_EQ(Shown(T->WordAt(C.Line, C.Hit)), C.Word) << C.Lines[0] << " @" << C.Hit;
	}
	// The pointer: outside the text, or on a row script does not name.
	T->StringElements.Empty();
	T->StringElements.AddItem(Marked("see <http://a.b> now"));
	// The text is 300 wide, so 500 is outside it. Answer is still 0, which names an existing line,
	// so the pointer's place is what gives the empty word.
	Controller->MouseX = 500;
	Controller->MouseY = 5;
	EXPECT_EQ(Narrow(*T->GetWordUnderCursor()), "");
	Controller->MouseX = 10;
	// Now the pointer is inside, but the script answers row 3 while one line exists. The answer
	// has to be checked before it is used as an index.
	View->Int(T, View->Answer) = 3;
	EXPECT_EQ(Narrow(*T->GetWordUnderCursor()), "");
}
