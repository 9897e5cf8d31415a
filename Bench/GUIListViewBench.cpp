// The list views: SortList of a multi-column list of 10,000 rows beside
// Sort of the same records with the same comparison (the key order times
// the direction); and re-wrapping a scroll text of 1,000 lines (its
// layout with a replaced text) beside WrapStringToArray of the same text
// alone, in the menu fixture's font.
#include "GUIBenchSupport.h"

#include "ZrSort.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
enum
{
	VIEW_ROWS = 10000,
	VIEW_LINES = 1000,
};

// The rows' keys: mixed case, row numbers appended, as AddedItem makes them.
const std::vector<FString>& ListViewKeys()
{
	// Filled on the first call and then kept, so that both sort benchmarks order the same keys.
	static std::vector<FString> Keys;
	if (Keys.empty())
	{
		appRandInit(4321);
		// The six hex digits have a fixed width and the row number follows them, so no two keys
		// are equal, even ignoring case: row 12 with the random value 0xab gives "Map0000ab12" or
		// "map0000ab12".
		for (INT i = 0; i < VIEW_ROWS; i++)
			Keys.push_back(FString::Printf(TEXT("%s%06x%i"), (appRand() & 1) ? TEXT("Map") : TEXT("map"),
			                               appRand() & 0xffffff, i));
	}
	return Keys;
}

void ListViewFill(TArray<FMultiColumnSortData>& Data)
{
	const std::vector<FString>& Keys = ListViewKeys();
	Data.Empty(VIEW_ROWS);
	Data.AddZeroed(VIEW_ROWS);
	for (INT i = 0; i < VIEW_ROWS; i++)
	{
		Data(i).SortString = Keys[size_t(i)];
		// Each record carries its row number, so that the row can still be told once the records
		// have moved.
		Data(i).SortItem = i;
	}
}

UGUIMultiColumnList* ListViewList()
{
	static UGUIMultiColumnList* L = nullptr;
	// A failed load is remembered by LoadMenuFixturePackages, so later calls return null without
	// loading again.
	if (!L && ZrBench::LoadMenuFixturePackages())
	{
		L = ConstructObject<UGUIMultiColumnList>(UGUIMultiColumnList::StaticClass(), UObject::GetTransientPackage());
		L->AddToRoot();
		L->SortColumn = 0;
	}
	return L;
}

void BM_GUIMultiColumnSortList(benchmark::State& State)
{
	UGUIMultiColumnList* L = ListViewList();
	if (!L)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	for (auto _ : State)
	{
		// SortList leaves the records in order, so each iteration starts again from the unsorted
		// rows, with the refill kept out of the time.
		State.PauseTiming();
		ListViewFill(L->SortData);
		// The inverse map starts as the identity, which matches the fresh records, where record i
		// holds row i.
		L->InvSortData.Empty(VIEW_ROWS);
		for (INT i = 0; i < VIEW_ROWS; i++)
			L->InvSortData.AddItem(i);
		State.ResumeTiming();
		L->SortList();
	}
	// InvSortData must lead from a row back to its place: if row 42 sorts first,
	// SortData(0).SortItem is 42 and InvSortData(42) has to be 0.
	if (L->SortData.Num() != VIEW_ROWS || L->InvSortData(L->SortData(0).SortItem) != 0)
		State.SkipWithError("the sort lost its rows");
	State.SetItemsProcessed(State.iterations() * VIEW_ROWS);
}
BENCHMARK(BM_GUIMultiColumnSortList)->Unit(benchmark::kMillisecond);

void BM_GUIMultiColumnSortRecords(benchmark::State& State)
{
	// The list itself is not used here; asking for it loads the packages and skips this benchmark
	// under the same condition as the one above.
	if (!ListViewList())
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	TArray<FMultiColumnSortData> Data;
	// The comparison below captures nothing and reads this global as its factor: 1 keeps the sign
	// of CompareKeys, -1 would turn the order round.
	MLSortOrder = 1;
	for (auto _ : State)
	{
		State.PauseTiming();
		ListViewFill(Data);
		State.ResumeTiming();
		Sort(Data.GetData(), Data.Num(),
		     [](FMultiColumnSortData& A, FMultiColumnSortData& B)
		     { return UGUIMultiColumnList::CompareKeys(A.SortString, B.SortString) * MLSortOrder; });
	}
	State.SetItemsProcessed(State.iterations() * VIEW_ROWS);
}
BENCHMARK(BM_GUIMultiColumnSortRecords)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    Re-wrapping.
-----------------------------------------------------------------------------*/

struct FWrapBench
{
	UGUIScrollText* Text = nullptr;
	UCanvas* Canvas = nullptr;
	UFont* Font = nullptr;
	FString Content;
	bool Ready = false;
};

FWrapBench& WrapBench()
{
	static FWrapBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	// Set before the first early return, so a set-up that fails is not tried again and its callers
	// find Ready false.
	Tried = true;
	if (!ZrBench::LoadMenuFixturePackages())
		return B;
	UGUIStyles* Fixture = ZrBench::MenuFixtureStyle();
	if (!Fixture || !Fixture->Fonts[0])
		return B;
	UObject* Transient = UObject::GetTransientPackage();
	UGUIController* C = ZrBench::NewGUIController(ZrBench::UBenchClient::StaticClass());
	UGUIPage* Page = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), Transient);
	Page->Controller = C;
	Page->AddToRoot();
	UGUIScrollText* T = ConstructObject<UGUIScrollText>(UGUIScrollText::StaticClass(), Transient);
	T->AddToRoot();
	T->Controller = C;
	T->MenuOwner = T->ParentPage = Page;
	T->Style = Fixture;
	T->bPixelDims = 1;
	T->bVisible = 1;
	T->bShowAllText = 1;
	T->SetDims(400.f, 300.f, 20.f, 20.f);
	// The same character joins the lines of Content below and is passed to WrapStringToArray; all
	// three have to agree for both benchmarks to split the text alike.
	T->Separator = TEXT("|");
	T->LinkedScrollBar = ConstructObject<UGUIComponent>(UGUIComponent::StaticClass(), Transient);
	T->LinkedScrollBar->AddToRoot();
	// The separator goes before each line but the first, so 1,000 lines hold 999 separators and no
	// empty line ends the text.
	for (INT i = 0; i < VIEW_LINES; i++)
		B.Content += FString::Printf(TEXT("%sLine %i of the scroll text"), i ? TEXT("|") : TEXT(""), i);
	B.Canvas = ZrBench::NewGUICanvas();
	// The struct carries the event's argument, 640 like the canvas's width, and brings the font
	// back in ReturnValue, which stays null if none is given.
	UGUIFontEvents::GetFont_Parms Font{640, nullptr};
	appGUIEvent(Fixture->Fonts[0], RIRARADEDE_GetFont, &Font);
	B.Font = Font.ReturnValue;
	B.Text = T;
	// One layout: the bounds and the width the lines wrap to.
	T->Content = B.Content;
	T->bNewContent = 1;
	T->PreDraw(B.Canvas);
	// BM_GUIWrapStringToArray wraps with this font and width, so neither may be missing.
	B.Ready = B.Font != nullptr && T->LastWrapWidth > 0.f;
	return B;
}

void BM_GUIScrollTextRewrap(benchmark::State& State)
{
	FWrapBench& B = WrapBench();
	if (!B.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	for (auto _ : State)
	{
		// The text and its flag are set anew in each iteration, so that PreDraw meets replaced
		// text each time; the assignment is part of the measured time.
		B.Text->Content = B.Content;
		B.Text->bNewContent = 1;
		B.Text->PreDraw(B.Canvas);
	}
	// Wrapping can split a line but not join two, so fewer elements than lines means that the
	// layout did not run in full.
	if (B.Text->StringElements.Num() < VIEW_LINES)
		State.SkipWithError("the text was not wrapped");
	State.SetItemsProcessed(State.iterations() * VIEW_LINES);
}
BENCHMARK(BM_GUIScrollTextRewrap)->Unit(benchmark::kMillisecond);

void BM_GUIWrapStringToArray(benchmark::State& State)
{
	FWrapBench& B = WrapBench();
	if (!B.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	TArray<FString> Lines;
	// The width the scroll text's own layout arrived at, so that both benchmarks break the lines
	// at the same place.
	const FLOAT W = B.Text->LastWrapWidth;
	for (auto _ : State)
	{
		// Emptied in each pass, so that the count checked after the loop is that of the last pass
		// alone.
		Lines.Empty();
		B.Canvas->WrapStringToArray(*B.Content, &Lines, W, B.Font, '|');
	}
	if (Lines.Num() < VIEW_LINES)
		State.SkipWithError("the text was not wrapped");
	State.SetItemsProcessed(State.iterations() * VIEW_LINES);
}
BENCHMARK(BM_GUIWrapStringToArray)->Unit(benchmark::kMillisecond);
} // namespace
