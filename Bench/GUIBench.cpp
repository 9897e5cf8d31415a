// The GUI's passes over a page: PreDraw and Draw of a page of 200 of the
// menu fixture's boxes (each draws its style's image and caption from its
// script OnDraw), beside the 200 stretched tiles the boxes come down to,
// drawn straight on the canvas. The canvas batches without a device, so
// both measure the CPU side of a frame.
#include "GUIBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
enum
{
	BOXES = 200,
};

struct FGUIBenchPage
{
	UCanvas* Canvas = nullptr;
	UGUIPage* Page = nullptr;
	UGUIStyles* Style = nullptr;
	bool Ready = false;
};

FGUIBenchPage& BenchPage()
{
	static FGUIBenchPage P;
	static bool Tried = false;
	if (Tried)
		return P;
	Tried = true;
	if (!ZrBench::LoadMenuFixturePackages())
		return P;
	UPackage* Menu = FindObject<UPackage>(nullptr, TEXT("MenuGame"));
	UClass* BoxClass = Menu ? FindObject<UClass>(Menu, TEXT("FixtureBox")) : nullptr;
	P.Style = Menu ? FindObject<UGUIStyles>(Menu, TEXT("FixtureStyle")) : nullptr;
	if (!BoxClass || !P.Style)
		return P;
	UGUIController* Controller =
	    ConstructObject<UGUIController>(UGUIController::StaticClass(), UObject::GetTransientPackage());
	Controller->ResX = 640;
	Controller->ResY = 480;
	Controller->AddToRoot();
	P.Page = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), UObject::GetTransientPackage());
	P.Page->Controller = Controller;
	P.Page->AddToRoot();
	for (INT i = 0; i < BOXES; i++)
	{
		UGUIComponent* C =
		    static_cast<UGUIComponent*>(UObject::StaticConstructObject(BoxClass, UObject::GetTransientPackage()));
		C->Controller = Controller;
		C->MenuOwner = C->ParentPage = P.Page;
		C->Style = P.Style;
		C->bPixelDims = 1;
		C->SetDims(28.f, 20.f, FLOAT((i % 20) * 32), FLOAT((i / 20) * 24));
		C->MenuState = BYTE(i % 5);
		P.Page->Controls.AddItem(C);
	}
	UCanvas* K = ZrBench::NewGUICanvas();
	P.Canvas = K;
	P.Ready = true;
	return P;
}

void BM_GUIPagePasses(benchmark::State& State)
{
	FGUIBenchPage& P = BenchPage();
	if (!P.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	for (auto _ : State)
	{
		P.Page->ResetCounter();
		P.Page->PreDraw(P.Canvas);
		P.Page->Draw(P.Canvas);
		P.Canvas->Batcher->Flush();
	}
	State.SetItemsProcessed(State.iterations() * BOXES);
}
BENCHMARK(BM_GUIPagePasses)->Unit(benchmark::kMicrosecond);

void BM_GUIDirectTiles(benchmark::State& State)
{
	FGUIBenchPage& P = BenchPage();
	if (!P.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	for (auto _ : State)
	{
		for (INT i = 0; i < BOXES; i++)
			P.Canvas->DrawTileStretched(P.Style->Images[i % 5], FLOAT((i % 20) * 32), FLOAT((i / 20) * 24), 28.f,
			                            20.f);
		P.Canvas->Batcher->Flush();
	}
	State.SetItemsProcessed(State.iterations() * BOXES);
}
BENCHMARK(BM_GUIDirectTiles)->Unit(benchmark::kMicrosecond);
} // namespace
