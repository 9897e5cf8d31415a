// The GUI controller's frame and routing: both render passes of a page of
// 200 buttons (each its style's image stretched over it) on the OpenGL
// device, finished with glFinish, beside a hand-written GL loop of the same
// quads and texture; and 1,000 pointer moves through NativeKeyEvent (each a
// hover look-up) beside 1,000 bare UnderCursor calls.
#include "GUIBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
enum
{
	BUTTONS = 200,
	MOVES = 1000,
};

struct FControllerBench
{
	UGUIController* Controller = nullptr;
	UCanvas* Canvas = nullptr;
	UTexture* Image = nullptr;
	bool Ready = false;
};

FControllerBench& ControllerBench(UBOOL bWithDevice)
{
	static FControllerBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	if (bWithDevice && !ZrBench::GLDevice(0))
		return B;
	if (!ZrBench::StartGUIPackages({"/System/Core.q", "/System/Engine.q", "/System/VAzar.q", "/System/RIraradede.q"}))
		return B;
	UObject* Transient = UObject::GetTransientPackage();
	UGUIController* C = ZrBench::NewGUIController(ZrBench::UBenchClient::StaticClass());
	C->PointerSpeed = 1.f;
	C->bMouseEnabled = 1;
	// One solid 16 x 16 image, stretched over every button.
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
	T->Format = TEXF_RGBA8;
	T->USize = T->UClamp = T->VSize = T->VClamp = 16;
	T->UBits = T->VBits = 4;
	FMipmap* M = new (T->Mips) FMipmap(4, 4);
	M->USize = M->VSize = 16;
	M->DataArray.Add(16 * 16 * 4);
	appMemset(M->DataArray.GetData(), 150, 16 * 16 * 4);
	T->AddToRoot();
	UGUIStyles* Style = ConstructObject<UGUIStyles>(UGUIStyles::StaticClass(), Transient);
	for (INT s = 0; s < MS_MAX; s++)
	{
		Style->Images[s] = T;
		Style->ImageModes[s] = IMGM_Stretched;
		Style->ImageColors[s] = FColor(255, 255, 255, 255);
		Style->RenderStyles[s] = 1;
	}
	UGUIPage* Page = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), Transient);
	Page->Controller = C;
	for (INT i = 0; i < BUTTONS; i++)
	{
		UGUIButton* Button = ConstructObject<UGUIButton>(UGUIButton::StaticClass(), Transient);
		Button->Controller = C;
		Button->MenuOwner = Button->ParentPage = Page;
		Button->Style = Style;
		Button->bPixelDims = 1;
		Button->bAcceptsInput = 1;
		Button->SetDims(28.f, 20.f, FLOAT((i % 20) * 32), FLOAT((i / 20) * 24));
		Page->Controls.AddItem(Button);
	}
	C->MenuStack.AddItem(Page);
	C->ActivePage = Page;
	UCanvas* K = ZrBench::NewGUICanvas();
	// One pass lays the buttons out.
	C->NativePreRender(K);
	B.Controller = C;
	B.Canvas = K;
	B.Image = T;
	B.Ready = true;
	return B;
}

void BM_GUIControllerFrameGL(benchmark::State& State)
{
	FControllerBench& B = ControllerBench(1);
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!B.Ready || !Device)
	{
		State.SkipWithError("no display or the generated packages are missing");
		return;
	}
	ZrBench::TimeGUIFrameGL(State, Device, B.Controller, B.Canvas, BUTTONS);
}
BENCHMARK(BM_GUIControllerFrameGL)->Unit(benchmark::kMillisecond);

// The same quads by hand: the canvas's vertices of one controller frame
// (taken once from its batcher), one glDrawArrays through a texture
// uploaded here.
void BM_GUIControllerRawGL(benchmark::State& State)
{
	FControllerBench& B = ControllerBench(1);
	if (!B.Ready || !ZrBench::GLDevice(0))
	{
		State.SkipWithError("no display or the generated packages are missing");
		return;
	}
	ZrBench::TimeGUIRawGL(State, B.Controller, B.Canvas, 16, BUTTONS);
}
BENCHMARK(BM_GUIControllerRawGL)->Unit(benchmark::kMillisecond);

void BM_GUIPointerMoves(benchmark::State& State)
{
	FControllerBench& B = ControllerBench(0);
	if (!B.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	B.Controller->MouseX = 100.f;
	B.Controller->MouseY = 100.f;
	for (auto _ : State)
		for (INT i = 0; i < MOVES; i++)
		{
			BYTE Key = BYTE(i & 1 ? 229 : 228), Action = IST_Axis;
			B.Controller->NativeKeyEvent(Key, Action, i & 2 ? 3.f : -3.f);
		}
	State.SetItemsProcessed(State.iterations() * MOVES);
}
BENCHMARK(BM_GUIPointerMoves)->Unit(benchmark::kMicrosecond);

void BM_GUIUnderCursor(benchmark::State& State)
{
	FControllerBench& B = ControllerBench(0);
	if (!B.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	UGUIComponent* Found = nullptr;
	for (auto _ : State)
		for (INT i = 0; i < MOVES; i++)
		{
			Found = B.Controller->UnderCursor(100.f + FLOAT(i & 3), 100.f + FLOAT((i >> 2) & 3));
			benchmark::DoNotOptimize(Found);
		}
	State.SetItemsProcessed(State.iterations() * MOVES);
}
BENCHMARK(BM_GUIUnderCursor)->Unit(benchmark::kMicrosecond);
} // namespace
