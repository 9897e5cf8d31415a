// The GUI controller's frame and routing: both render passes of a page of
// 200 buttons (each its style's image stretched over it) on the OpenGL
// device, finished with glFinish, beside a hand-written GL loop of the same
// quads and texture; and 1,000 pointer moves through NativeKeyEvent (each a
// hover look-up) beside 1,000 bare UnderCursor calls.
#include "GLBenchSupport.h"
#include "ZrGameInterface.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
typedef UOpenGLRenderDevice GUIGL;

enum
{
	BUTTONS = 200,
	MOVES = 1000,
};

class UGUIBenchClient : public UClient
{
	DECLARE_CLASS(UGUIBenchClient, UClient, CLASS_Transient, GUIBench)
public:
	UGUIBenchClient() {}
};
IMPLEMENT_CLASS(UGUIBenchClient)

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
	ZrBench::StartObjects();
	GIsClient = GIsServer = 1;
	GIsScriptable = 1;
	GInitRunaway();
	RegisterEngineClasses();
	RegisterGameInterfaceClasses();
	if (ENGINE_CloseMenu == NAME_None)
		appInitEngineNames();
	for (const char* Base : {"/System/Core.q", "/System/Engine.q", "/System/RIraradede.q"})
		if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi((std::string(ZR_GAME_DIR) + Base).c_str())),
		                          LF_Quiet | LF_NoWarning))
			return B;
	UObject* Transient = UObject::GetTransientPackage();
	UGUIBenchClient* Client = ConstructObject<UGUIBenchClient>(UGUIBenchClient::StaticClass(), Transient);
	Client->AddToRoot();
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->SizeX = 640;
	Viewport->SizeY = 480;
	Client->Viewports.AddItem(Viewport);
	UInteractionMaster* Master = ConstructObject<UInteractionMaster>(UInteractionMaster::StaticClass(), Transient);
	Master->Client = Client;
	Master->AddToRoot();
	UGUIController* C = ConstructObject<UGUIController>(UGUIController::StaticClass(), Transient);
	C->AddToRoot();
	C->OwnerViewport = Viewport;
	C->OwnerMaster = Master;
	C->ResX = 640;
	C->ResY = 480;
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
	UCanvas* K = ConstructObject<UCanvas>(UCanvas::StaticClass(), Transient);
	K->ColorScale = FPlane(1, 1, 1, 1);
	K->RenderStyle = 1;
	K->ClipWidth = 640.f;
	K->ClipHeight = 480.f;
	K->ScreenWidth = 640;
	K->ScreenHeight = 480;
	K->Batcher = new FCanvasUtil(nullptr, nullptr);
	K->Batcher->SetSize(640, 480);
	K->AddToRoot();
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
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		B.Canvas->Batcher->RenderInterface = RI;
		B.Controller->NativePreRender(B.Canvas);
		B.Controller->NativePostRender(B.Canvas);
		B.Canvas->Batcher->Flush();
		B.Canvas->Batcher->RenderInterface = nullptr;
		Device->Unlock(RI);
		GUIGL::glFinish();
	}
	State.SetItemsProcessed(State.iterations() * BUTTONS);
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
	FCanvasUtil* Batch = B.Canvas->Batcher;
	Batch->RenderInterface = nullptr;
	B.Controller->NativePreRender(B.Canvas);
	B.Controller->NativePostRender(B.Canvas);
	std::vector<FCanvasVertex> Vertices;
	for (INT i = 0; i < Batch->Vertices.Num(); i++)
		Vertices.push_back(Batch->Vertices(i));
	Batch->Vertices.Empty();
	Batch->NumPrimitives = 0;
	Batch->CurrentMaterial = nullptr;
	GLuint Name = 0;
	GUIGL::glGenTextures(1, &Name);
	std::vector<BYTE> Texels(16 * 16 * 4, BYTE(150));
	GUIGL::glBindTexture(GL_TEXTURE_2D, Name);
	GUIGL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	GUIGL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels.data());
	if (GUIGL::glBindBufferARB)
	{
		GUIGL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GUIGL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
	}
	GUIGL::glActiveTextureARB(GL_TEXTURE0_ARB);
	GUIGL::glEnable(GL_TEXTURE_2D);
	GUIGL::glEnableClientState(GL_VERTEX_ARRAY);
	GUIGL::glEnableClientState(GL_COLOR_ARRAY);
	GUIGL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	const BYTE* Base = reinterpret_cast<const BYTE*>(Vertices.data());
	for (auto _ : State)
	{
		GUIGL::glVertexPointer(3, GL_FLOAT, sizeof(FCanvasVertex), Base);
		GUIGL::glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FCanvasVertex), Base + 12);
		GUIGL::glTexCoordPointer(2, GL_FLOAT, sizeof(FCanvasVertex), Base + 16);
		GUIGL::glBindTexture(GL_TEXTURE_2D, Name);
		GUIGL::glDrawArrays(GL_TRIANGLES, 0, GLsizei(Vertices.size()));
		GUIGL::glFinish();
	}
	GUIGL::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	GUIGL::glDisableClientState(GL_COLOR_ARRAY);
	GUIGL::glDeleteTextures(1, &Name);
	State.counters["quads"] = FLOAT(Vertices.size() / 6);
	State.SetItemsProcessed(State.iterations() * BUTTONS);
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
