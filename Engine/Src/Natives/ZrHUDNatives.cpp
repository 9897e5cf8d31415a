// The HUD's line natives: a 3-D line and a 2-D line drawn at once into the
// viewport that is being rendered, and a 2-D line queued on a given
// canvas's batcher.
//
// The lines drawn at once go out before the canvas's own pending tiles
// would: those are flushed first, so that a line drawn after a tile is not
// covered when the canvas flushes later. A 3-D line is drawn in the frame's
// main view (whatever transform the canvas left set), and a point that is
// not finite draws nothing.
#include "ZrActorNatives.h"
#include "ZrCanvasUtil.h"
#include "ZrEngineShells.h"
#include "ZrLineBatcher.h"
#include "ZrSceneNode.h"

namespace
{
// Reads a colour parameter (four bytes).
FColor HUDColorParm(FFrame& Stack)
{
	FColor C(0, 0, 0, 0);
	Stack.Step(Stack.Object, &C);
	return C;
}

// Draws what the viewport's canvas holds, so that what comes next lands
// on top of it.
void FlushViewportCanvas(UViewport* Viewport)
{
	if (Viewport->Canvas && Viewport->Canvas->Batcher)
		Viewport->Canvas->Batcher->Flush();
}

// A 2-D line's parameters: X1, Y1, X2, Y2 and the colour.
struct FHUDCanvasLine
{
	FLOAT X1 = 0.f, Y1 = 0.f, X2 = 0.f, Y2 = 0.f;
	FColor Color = FColor(0, 0, 0, 0);

	explicit FHUDCanvasLine(FFrame& Stack)
	{
		Stack.Step(Stack.Object, &X1);
		Stack.Step(Stack.Object, &Y1);
		Stack.Step(Stack.Object, &X2);
		Stack.Step(Stack.Object, &Y2);
		Color = HUDColorParm(Stack);
	}
	UBOOL IsFinite() const { return appIsFinite(X1) && appIsFinite(Y1) && appIsFinite(X2) && appIsFinite(Y2); }
	void DrawOn(FCanvasUtil& Batcher) const { Batcher.DrawLine(X1, Y1, X2, Y2, Color); }
};
} // namespace

UViewport* AHUD::RenderingViewport() const
{
	APlayerController* Controller = Cast<APlayerController>(Owner);
	UViewport* Viewport = Controller ? Cast<UViewport>(Controller->Player) : nullptr;
	return Viewport && Viewport->FrameInterface ? Viewport : nullptr;
}

void AHUD::execDraw3DLine(FFrame& Stack, void* /*Result*/)
{
	guard(AHUD::execDraw3DLine);
	FVector Start(0, 0, 0), End(0, 0, 0);
	Stack.Step(Stack.Object, &Start);
	Stack.Step(Stack.Object, &End);
	const FColor Color = HUDColorParm(Stack);
	P_FINISH;
	UViewport* Viewport = RenderingViewport();
	if (!Viewport || !appIsFinite(Start) || !appIsFinite(End))
		return;
	FlushViewportCanvas(Viewport);
	FRenderInterface* RI = Viewport->FrameInterface;
	FSceneNode* View = Viewport->LodSceneNode;
	if (View)
	{
		RI->PushState();
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		RI->SetTransform(TT_WorldToCamera, View->WorldToView);
		RI->SetTransform(TT_CameraToScreen, View->ViewToScreen);
	}
	{
		FLineBatcher Lines(RI, 1);
		Lines.DrawLine(Start, End, Color);
		Lines.Flush();
	}
	if (View)
		RI->PopState();
	unguard;
}

void AHUD::execDrawCanvasLine(FFrame& Stack, void* /*Result*/)
{
	guard(AHUD::execDrawCanvasLine);
	const FHUDCanvasLine Line(Stack);
	P_FINISH;
	UViewport* Viewport = RenderingViewport();
	if (!Viewport || !Line.IsFinite())
		return;
	FlushViewportCanvas(Viewport);
	FCanvasUtil Canvas(&Viewport->BackBufferTarget, Viewport->FrameInterface);
	Line.DrawOn(Canvas);
	Canvas.Flush();
	unguard;
}

void AHUD::execStaticDrawCanvasLine(FFrame& Stack, void* /*Result*/)
{
	guard(AHUD::execStaticDrawCanvasLine);
	P_GET_OBJECT(UCanvas, Canvas);
	const FHUDCanvasLine Line(Stack);
	P_FINISH;
	if (!Canvas)
	{
		GLog->Log(NAME_Log, TEXT("StaticDrawCanvasLine: None value specified for Canvas parameter"));
		return;
	}
	if (!Canvas->Batcher)
	{
		GLog->Log(NAME_Log, TEXT("StaticDrawCanvasLine: Canvas has invalid pCanvasUtil"));
		return;
	}
	if (Line.IsFinite())
		Line.DrawOn(*Canvas->Batcher);
	unguard;
}
