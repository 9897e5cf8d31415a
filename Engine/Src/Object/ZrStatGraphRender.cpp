// The statistics graph's drawing: the background and key panels as
// modulating tiles on the canvas, the axes and the lines through a batcher
// of lines, the key texts in the small font.
#include "Engine.h"

namespace
{
// The background materials, made by the first drawing and dropped by every
// garbage collection (the temporary-objects holder clears the pointers).
UConstantColor* GraphBackground = nullptr;
UFinalBlend* GraphBackgroundBlend = nullptr;

constexpr FLOAT GRAPH_MARGIN = 12.f;  // of the background around the plot box
constexpr FLOAT GRAPH_KEY_GAP = 20.f; // from the box's right edge to the key panel
constexpr FLOAT GRAPH_KEY_WIDTH = 124.f;
constexpr FLOAT GRAPH_KEY_TEXT = 32.f; // from the box's right edge to the key texts
constexpr FLOAT GRAPH_KEY_ROW = 10.f;
} // namespace

void FStatGraph::Render(UViewport* Viewport, FRenderInterface* RI)
{
	guard(FStatGraph::Render);
	if (bHidden)
		return;
	SampleLinkedStats();
	if (Lines.Num() == 0)
		return;
	UCanvas* Canvas = Viewport ? Viewport->Canvas : nullptr;
	if (!Canvas || !RI)
		return;

	FCanvasUtil Util(&Viewport->BackBufferTarget, RI);
	Util.SetSize(Viewport->SizeX, Viewport->SizeY);
	Canvas->SetClip(0, 0, Viewport->SizeX, Viewport->SizeY);

	UConstantColor* Background = appSharedTempObject(GraphBackground, TEXT("StatGraphBackground"));
	UFinalBlend* Blend = appSharedTempObject(GraphBackgroundBlend, TEXT("StatGraphBackgroundBlend"));
	Background->Color = FColor(Alpha, Alpha, Alpha, 255);
	Blend->Material = Background;
	Blend->FrameBufferBlending = FB_Modulate;

	const FPlane White(1.f, 1.f, 1.f, 1.f), NoFog(0.f, 0.f, 0.f, 0.f);
	const FLOAT PanelHeight = -(YSize + 2.f * GRAPH_MARGIN);
	Canvas->DrawTile(Blend, XPos - GRAPH_MARGIN, YPos + GRAPH_MARGIN, XSize + 2.f * GRAPH_MARGIN, PanelHeight, 0.f, 0.f,
	                 0.f, 0.f, 1.f, White, NoFog);
	if (!bKeyHidden)
		Canvas->DrawTile(Blend, XPos + XSize + GRAPH_KEY_GAP, YPos + GRAPH_MARGIN, GRAPH_KEY_WIDTH, PanelHeight, 0.f,
		                 0.f, 0.f, 0.f, 1.f, White, NoFog);
	// The panels darken (or lighten) what lies behind them, so they go to
	// the device before the lines drawn over them.
	if (Canvas->Batcher)
		Canvas->Batcher->Flush();

	const FColor AxisColor(255, 255, 255, 255);
	const FLOAT ZeroY = GetZeroY();
	Util.DrawLine(XPos, YPos, XPos, YPos - YSize, AxisColor);
	Util.DrawLine(XPos, ZeroY, XPos + XSize, ZeroY, AxisColor);

	FLOAT LockedMin = 0.f, LockedMax = 0.f;
	if (bScaleLocked)
		GetLockedRange(LockedMin, LockedMax);
	TArray<FStatGraphSegment> Segments;
	INT Row = 0;
	for (INT i = 0; i < Lines.Num(); i++)
	{
		const FStatGraphLine& Line = Lines(i);
		if (!LinePassesFilter(Line))
			continue;
		if (!bKeyHidden)
		{
			Canvas->PenX = XPos + XSize + GRAPH_KEY_TEXT;
			Canvas->PenY = YPos - YSize + GRAPH_KEY_ROW * FLOAT(Row);
			Canvas->PenColor = Line.LineColor;
			Canvas->WrappedPrintText(Canvas->StockSmallFont, 1.f, 1.f, 0, *GetKeyText(Line));
		}
		GetLineSegments(Line, GetLineScale(Line, LockedMin, LockedMax), Segments);
		for (INT s = 0; s < Segments.Num(); s++)
		{
			const FStatGraphSegment& S = Segments(s);
			Util.DrawLine(S.X1, S.Y1, S.X2, S.Y2, Line.LineColor);
		}
		Row++;
	}
	unguard;
}
