// The text lists and their sorting: both render passes of a page of 10
// text lists of 30 rows each (in the menu fixture's font) on the OpenGL
// device, finished with glFinish, beside a hand-written GL loop of the
// same quads through the same font page; and SortList of 10,000 elements
// by text beside the same sort through a script CompareItem that compares
// the capitalised texts.
#include "GUIBenchSupport.h"
#include "ScriptKit.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
enum
{
	LISTS = 10,
	ROWS = 30,
	SORTED = 10000,
	N_ListBench_Less_StrStr = 115,
	N_ListBench_Greater_StrStr = 116,
	N_ListBench_Caps = 235,
};

struct FListBench
{
	UGUIController* Controller = nullptr;
	UCanvas* Canvas = nullptr;
	UGUIStyles* Style = nullptr;
	bool Loaded = false;
	bool Ready = false;
};

FListBench& ListPage()
{
	static FListBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	if (!ZrBench::GLDevice(0) || !ZrBench::LoadMenuFixturePackages())
		return B;
	UGUIStyles* Fixture = ZrBench::MenuFixtureStyle();
	if (!Fixture)
		return B;
	UObject* Transient = UObject::GetTransientPackage();
	// The fixture's fonts without its images: every quad is a glyph of one
	// font page, so that the hand-written loop draws the very same.
	B.Style = ConstructObject<UGUIStyles>(UGUIStyles::StaticClass(), Transient);
	B.Style->AddToRoot();
	for (INT i = 0; i < 15; i++)
		B.Style->Fonts[i] = Fixture->Fonts[i];
	for (INT s = 0; s < MS_MAX; s++)
	{
		B.Style->TextColors[s] = FColor(255, 255, 255, 255);
		B.Style->RenderStyles[s] = 1;
	}
	UGUIController* C = ZrBench::NewGUIController(ZrBench::UBenchClient::StaticClass());
	UGUIPage* Page = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), Transient);
	Page->Controller = C;
	for (INT l = 0; l < LISTS; l++)
	{
		UGUIList* List = ConstructObject<UGUIList>(UGUIList::StaticClass(), Transient);
		List->Controller = C;
		List->MenuOwner = List->ParentPage = Page;
		List->Style = B.Style;
		List->bPixelDims = 1;
		List->SetDims(60.f, 470.f, FLOAT(l * 64), 5.f);
		for (INT r = 0; r < ROWS; r++)
			List->Elements(List->Elements.AddZeroed(1)).Text = FString::Printf(TEXT("Row %i"), r);
		List->ItemCount = ROWS;
		List->Index = -1;
		Page->Controls.AddItem(List);
	}
	C->MenuStack.AddItem(Page);
	C->ActivePage = Page;
	UCanvas* K = ZrBench::NewGUICanvas();
	// One pass lays the lists out (row height and page size).
	C->NativePreRender(K);
	B.Controller = C;
	B.Canvas = K;
	B.Ready = true;
	return B;
}

void BM_GUITextListsGL(benchmark::State& State)
{
	FListBench& B = ListPage();
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!B.Ready || !Device)
	{
		State.SkipWithError("no display or the generated packages are missing");
		return;
	}
	ZrBench::TimeGUIFrameGL(State, Device, B.Controller, B.Canvas, LISTS * ROWS);
}
BENCHMARK(BM_GUITextListsGL)->Unit(benchmark::kMillisecond);

// The same quads by hand: the canvas's vertices of one frame (taken once
// from its batcher), one glDrawArrays through the font page they were
// drawn with, uploaded here and blended by its alpha.
void BM_GUITextListsRawGL(benchmark::State& State)
{
	FListBench& B = ListPage();
	if (!B.Ready || !ZrBench::GLDevice(0))
	{
		State.SkipWithError("no display or the generated packages are missing");
		return;
	}
	ZrBench::TimeGUIRawGL(State, B.Controller, B.Canvas, 256, LISTS * ROWS, true);
}
BENCHMARK(BM_GUITextListsRawGL)->Unit(benchmark::kMillisecond);

/*-----------------------------------------------------------------------------
    Sorting.
-----------------------------------------------------------------------------*/

struct FSortBench
{
	UGUIList* List = nullptr;
	std::vector<FString> Texts;
	bool Ready = false;
};

// A script subclass of GUIList whose ByCaps compares Caps(A.Text) with
// Caps(B.Text): -1, 1 or 0.
UClass* ListBenchComparingClass()
{
	UClass* ListClass = UGUIList::StaticClass();
	UStruct* Elem = FindField<UStruct>(ListClass, TEXT("GUIListElem"));
	UProperty* Text = Elem ? FindField<UProperty>(Elem, TEXT("Text")) : nullptr;
	if (!Text)
		return nullptr;
	FScriptClassBuilder B(TEXT("GUIListBench"), TEXT("BenchComparingList"), ListClass);
	UFunction* F = B.AddFunction(TEXT("ByCaps"));
	UProperty* A = B.AddParm(F, TEXT("ElemA"), FSkType::StructOf(Elem));
	UProperty* Bp = B.AddParm(F, TEXT("ElemB"), FSkType::StructOf(Elem));
	B.AddReturn(F, FSkType::Int());
	FScriptAssembler S;
	const FSkLabel NotLess = S.NewLabel(), NotGreater = S.NewLabel();
	auto CapsOf = [&](UProperty* Parm)
	{ S.Native(N_ListBench_Caps).Token(EX_StructMember).Object(Text).LocalVar(Parm).EndParms(); };
	S.JumpIfNot(NotLess).Native(N_ListBench_Less_StrStr);
	CapsOf(A);
	CapsOf(Bp);
	S.EndParms();
	S.Token(EX_Return).IntConst(-1);
	S.Bind(NotLess);
	S.JumpIfNot(NotGreater).Native(N_ListBench_Greater_StrStr);
	CapsOf(A);
	CapsOf(Bp);
	S.EndParms();
	S.Token(EX_Return).IntOne();
	S.Bind(NotGreater);
	S.Token(EX_Return).IntZero();
	S.Token(EX_Return).Nothing();
	if (!B.SetCode(F, S) || !B.Finish())
		return nullptr;
	return B.GetClass();
}

FSortBench& SortBench()
{
	static FSortBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	if (!ZrBench::LoadMenuFixturePackages())
		return B;
	UClass* Class = ListBenchComparingClass();
	if (!Class)
		return B;
	B.List = static_cast<UGUIList*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage()));
	B.List->AddToRoot();
	appRandInit(1234);
	for (INT i = 0; i < SORTED; i++)
	{
		const TCHAR* Prefix = (appRand() & 1) ? TEXT("Item") : TEXT("item");
		B.Texts.push_back(FString::Printf(TEXT("%s%08x"), Prefix, appRand()));
	}
	B.Ready = true;
	return B;
}

void ListBenchRefill(FSortBench& B)
{
	UGUIList* L = B.List;
	L->Elements.Empty();
	L->Elements.AddZeroed(SORTED);
	for (INT i = 0; i < SORTED; i++)
		L->Elements(i).Text = B.Texts[size_t(i)];
}

void ListBenchSort(benchmark::State& State, const TCHAR* Function)
{
	FSortBench& B = SortBench();
	if (!B.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	B.List->CompareItem.Object = Function ? B.List : nullptr;
	B.List->CompareItem.FunctionName = Function ? FName(Function) : FName(NAME_None);
	for (auto _ : State)
	{
		State.PauseTiming();
		ListBenchRefill(B);
		State.ResumeTiming();
		B.List->SortList();
	}
	State.SetItemsProcessed(State.iterations() * SORTED);
}

void BM_GUISortListByText(benchmark::State& State)
{
	ListBenchSort(State, nullptr);
}
BENCHMARK(BM_GUISortListByText)->Unit(benchmark::kMillisecond);

void BM_GUISortListScriptCompare(benchmark::State& State)
{
	ListBenchSort(State, TEXT("ByCaps"));
}
BENCHMARK(BM_GUISortListScriptCompare)->Unit(benchmark::kMillisecond);
} // namespace
