// The canvas's script natives: text and tiles, and Clear. Seven have fixed
// numbers; the rest are bound by name through the Engine package's
// "FindEngineUCanvasNative".
#include "ZrCanvasActors.h"
#include "ZrEngineShells.h"
#include "ZrFont.h"
#include "ZrMaterial.h"

namespace
{
FPlane PenPlaneOf(const UCanvas* Canvas)
{
	return Canvas->PenPlane();
}

// The parameters of the tile natives: a material and floats, then the end
// of the parameters.
struct FTileParms
{
	UMaterial* Mat = nullptr;
	// Six is the most that any tile native here asks for. ReadTileParms does not check NumFloats
	// against it, so a native with more floats needs a larger array.
	FLOAT F[6] = {};
};
// Reads the material, then NumFloats floats in script's order; floats not asked for stay 0. It
// also finishes the parameters, so a caller must not use P_FINISH after it.
FTileParms ReadTileParms(FFrame& Stack, INT NumFloats)
{
	FTileParms P;
	Stack.Step(Stack.Object, &P.Mat);
	for (INT i = 0; i < NumFloats; i++)
		Stack.Step(Stack.Object, &P.F[i]);
	Stack.Finish();
	return P;
}

// White space as the "C" set has it.
UBOOL IsBlank(TCHAR C)
{
	// 9 to 13 are the control characters from tab to carriage return.
	return C == ' ' || (C >= 9 && C <= 13);
}
} // namespace

// Measures text as it would wrap from the left edge of the clip region. The height covers all the
// lines and the width is that of the widest.
void UCanvas::execStrLen(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execStrLen);
	P_GET_STR(InText);
	P_GET_FLOAT_REF(XL);
	P_GET_FLOAT_REF(YL);
	P_FINISH;
	// The pen comes back in whole pixels: 12.7 is 12 after the call.
	const FLOAT KeptX = FLOAT(appTrunc(PenX)), KeptY = FLOAT(appTrunc(PenY));
	// The measuring shares WrappedPrint, which starts its first line at PenX and moves the pen
	// even when it draws nothing. So the pen is zeroed before and put back after.
	PenX = PenY = 0.f;
	INT W = 0, H = 0;
	// The text goes in as an argument of "%s", so a percent sign in it is not taken for a format.
	WrappedStrLenf(TextFont, TextScaleX, TextScaleY, W, H, TEXT("%s"), *InText);
	PenX = KeptX;
	PenY = KeptY;
	*XL = FLOAT(W);
	*YL = FLOAT(H);
	unguard;
}

void UCanvas::execDrawText(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawText);
	P_GET_STR(InText);
	P_GET_UBOOL_OPTX(CR, 1);
	P_FINISH;
	// With no render style the call does nothing at all: neither pen nor line height changes,
	// unlike in execDrawTile.
	if (RenderStyle == RSTY_None)
		return;
	if (!TextFont)
	{
		Stack.Reportf(NAME_Warning, TEXT("DrawText: No font"));
		return;
	}
	INT XL = 0, YL = 0;
	WrappedPrint(ERenderStyle(RenderStyle), XL, YL, TextFont, TextScaleX, TextScaleY, bCenterText, *InText);
	// LineHeight holds the tallest item so far on the line: after 16, an item of 12 leaves it at
	// 16.
	if (FLOAT(YL) > LineHeight)
		LineHeight = FLOAT(YL);
	PenX += FLOAT(XL);
	// Without CR the line height is kept, so that later items on the same line can still raise it.
	if (CR)
	{
		PenY += LineHeight;
		PenX = 0.f;
		LineHeight = 0.f;
	}
	unguard;
}

void UCanvas::execDrawTextClipped(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTextClipped);
	P_GET_STR(InText);
	P_GET_UBOOL_OPTX(bCheckHotKey, 0);
	P_FINISH;
	if (!TextFont)
	{
		Stack.Reportf(NAME_Warning, TEXT("DrawTextClipped: No font"));
		return;
	}
	// A local copy, because DrawString takes the colour by reference and colour codes in the text
	// write into it. The canvas's own colour stays as it was.
	FPlane Color = PenPlaneOf(this);
	DrawString(this, TextFont, TextScaleX, TextScaleY, appTrunc(PenX), appTrunc(PenY), *InText, Color, 1,
	           bCheckHotKey);
	unguard;
}

void UCanvas::execTextSize(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execTextSize);
	P_GET_STR(InText);
	P_GET_FLOAT_REF(XL);
	P_GET_FLOAT_REF(YL);
	P_FINISH;
	// Without a font script's two variables keep their old values.
	if (!TextFont)
	{
		Stack.Reportf(NAME_Warning, TEXT("TextSize: No font"));
		return;
	}
	// Measures a single line with no wrapping and, unlike execStrLen, does not touch the pen.
	ClippedStrLen(TextFont, TextScaleX, TextScaleY, *XL, *YL, *InText);
	unguard;
}

void UCanvas::execWrapStringToArray(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execWrapStringToArray);
	P_GET_STR(InText);
	ZR_P_GET_REF(TArray<FString>, OutArray, TArray<FString>());
	P_GET_FLOAT(W);
	P_GET_STR_OPTX(EOL, TEXT("|"));
	P_FINISH;
	// Only the first character of EOL counts, and an empty EOL gives 0, which turns the line-end
	// handling off. The null font makes the method use TextFont. Lines are added after whatever
	// the array already holds.
	WrapStringToArray(*InText, OutArray, W, nullptr, EOL.Len() ? (*EOL)[0] : TCHAR(0));
	unguard;
}

// Moves the first line of Text into Line and leaves the rest in Text, so a caller can repeat it
// until Text is empty. If the width is reached inside the second word of "one two", the cut falls
// at the blank, index 3: Line is "one" and Text is "two". With no blank found, the word itself is
// split.
void appCanvasWrapText(FString& Text, FString& Line, FLOAT Width, UFont* Font, FLOAT FontScale)
{
	guard(appCanvasWrapText);
	if (!Font)
	{
		GLog->Log(NAME_Error, TEXT("WrapText: Can't Wrap w/o a font!"));
		// The whole text is handed over and Text emptied, so a caller that loops until Text is
		// empty still ends without a font.
		Line = Text;
		Text = FString();
		return;
	}
	const FLOAT Scale = FontScale * Font->Scale;
	// S points into this copy, which must stay alive and unchanged while Text and Line are
	// written.
	const FString Source = Text;
	const TCHAR* S = *Source;
	const INT N = Source.Len();
	INT I = 0, Space = 0;
	FLOAT W = 0.f;
	for (;;)
	{
		I++;
		if (W >= Width)
			break;
		// The end came before the width was filled: all that is left is the last line.
		if (I >= N)
		{
			Line = Source;
			Text = FString();
			return;
		}
		const TCHAR C = S[I];
		if (IsBlank(C))
			Space = I;
		const INT Index = Font->RemapChar(C);
		// A character without a glyph counts as 0 wide.
		const FLOAT GW = Index < Font->Characters.Num() ? FLOAT(Font->Characters(Index).USize) : 0.f;
		W += S[I + 1] ? (GW + FLOAT(Font->Kerning)) * Scale : GW * Scale;
	}
	// A width of 0 or less measures nothing: the first character makes the
	// line, so that the text always moves on.
	INT Cut = Space ? Space : I;
	if (Cut > N)
		Cut = N;
	Line = Source.Left(Cut);
	INT Rest = Cut;
	// The blanks at the cut belong to neither line, so the next one does not begin with them.
	while (Rest < N && IsBlank(S[Rest]))
		Rest++;
	Text = Source.Mid(Rest);
	unguard;
}

void UCanvas::execWrapText(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execWrapText);
	ZR_P_GET_REF(FString, Text, FString());
	ZR_P_GET_REF(FString, Line, FString());
	P_GET_FLOAT(Width);
	P_GET_OBJECT(UFont, Font);
	P_GET_FLOAT(FontScale);
	P_FINISH;
	// Both strings are script's own variables, so Text comes back shortened and the script can
	// call again for the next line.
	appCanvasWrapText(*Text, *Line, Width, Font, FontScale);
	unguard;
}

void UCanvas::execDrawTextJustified(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTextJustified);
	P_GET_STR(InText);
	P_GET_BYTE(Justification);
	P_GET_FLOAT(X1);
	P_GET_FLOAT(Y1);
	P_GET_FLOAT(X2);
	P_GET_FLOAT(Y2);
	P_FINISH;
	// The place comes from the rectangle; the pen's old position is not used and is overwritten by
	// the method.
	DrawTextJustifiedText(Justification, X1, Y1, X2, Y2, *InText);
	unguard;
}

void UCanvas::execDrawTile(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTile);
	const FTileParms P = ReadTileParms(Stack, 6);
	UMaterial* Mat = P.Mat;
	FLOAT XL = P.F[0], YL = P.F[1], U = P.F[2], V = P.F[3], UL = P.F[4], VL = P.F[5];
	// Returns before the pen moves, so a missing material takes no room on the line.
	if (!Mat)
	{
		Stack.Reportf(NAME_Log, TEXT("DrawTile: Missing Material"));
		return;
	}
	// Only the drawing depends on the style. The pen and the line height still move on, which
	// keeps the layout the same when the tile is not shown.
	if (RenderStyle != RSTY_None)
		DrawTile(Mat, OriginX + PenX, OriginY + PenY, XL, YL, U, V, UL, VL, DrawDepth, PenPlaneOf(this),
		         FPlane(0, 0, 0, 0));
	if (YL > LineHeight)
		LineHeight = YL;
	PenX += XL + SpacingX;
	unguard;
}

// Like execDrawTile, but cuts the tile to the clip region and cuts the texture rectangle in
// proportion, so the picture is cropped and not squeezed. The left and top are cut first, since
// the right and bottom cuts use the new start and size.
void UCanvas::execDrawTileClipped(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTileClipped);
	const FTileParms P = ReadTileParms(Stack, 6);
	UMaterial* Mat = P.Mat;
	FLOAT XL = P.F[0], YL = P.F[1], U = P.F[2], V = P.F[3], UL = P.F[4], VL = P.F[5];
	if (!Mat)
	{
		Stack.Reportf(NAME_Log, TEXT("DrawTileClipped: Missing Material"));
		return;
	}
	// Both sizes are divisors below, so 0 has to leave here.
	if (XL <= 0.f || YL <= 0.f)
		return;
	FLOAT X = PenX;
	if (PenX < 0.f)
	{
		// PenX is negative, and so is A. With PenX -10, XL 40, U 0 and UL 64, A is -16: XL becomes
		// 30, UL 48 and U 16.
		const FLOAT A = PenX * UL / XL;
		XL += PenX;
		UL += A;
		U -= A;
		PenX = 0.f;
		X = 0.f;
	}
	FLOAT Y = PenY;
	if (PenY < 0.f)
	{
		const FLOAT B = PenY * VL / YL;
		YL += PenY;
		VL += B;
		V -= B;
		// The pen itself moves to the edge, not just the local copy, so a pen above the region
		// stays at 0 after the call.
		PenY = 0.f;
		Y = 0.f;
	}
	if (XL > ClipWidth - X)
	{
		// UL comes first, because it needs the uncut XL. With ClipWidth 100, X 80, XL 40 and UL
		// 64, the change is -20 * 64 / 40 = -32, so UL becomes 32 and then XL 20.
		UL += ((ClipWidth - X) - XL) * UL / XL;
		XL = ClipWidth - X;
	}
	if (YL > ClipHeight - Y)
	{
		VL += ((ClipHeight - Y) - YL) * VL / YL;
		YL = ClipHeight - Y;
	}
	// A tile clipped to nothing (or to less, when it starts beyond the
	// clip region) is not drawn: a negative size would draw outside it.
	if (RenderStyle != RSTY_None && XL > 0.f && YL > 0.f)
		DrawTile(Mat, OriginX + X, OriginY + Y, XL, YL, U, V, UL, VL, DrawDepth, PenPlaneOf(this),
		         FPlane(0, 0, 0, 0));
	if (YL > LineHeight)
		LineHeight = YL;
	// The pen moves by the width left after clipping, not by the width script asked for.
	PenX = X + (XL + SpacingX);
	unguard;
}

void UCanvas::execDrawTileJustified(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTileJustified);
	P_GET_OBJECT(UMaterial, Mat);
	P_GET_BYTE(Justification);
	P_GET_FLOAT(XL);
	P_GET_FLOAT(YL);
	P_FINISH;
	DrawTileJustified(Mat, PenX, PenY, XL, YL, Justification);
	unguard;
}

void UCanvas::execDrawTileStretched(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTileStretched);
	// Just two floats are read here; script passes no texture rectangle, and the other entries of
	// F stay 0 unused.
	const FTileParms P = ReadTileParms(Stack, 2);
	DrawTileStretched(P.Mat, PenX, PenY, P.F[0], P.F[1]);
	unguard;
}

void UCanvas::execDrawTilePartialStretched(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTilePartialStretched);
	const FTileParms P = ReadTileParms(Stack, 2);
	DrawTileStretchedOrScaled(P.Mat, PenX, PenY, P.F[0], P.F[1], -1.f, -1.f);
	unguard;
}

void UCanvas::execDrawTileScaled(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execDrawTileScaled);
	const FTileParms P = ReadTileParms(Stack, 2);
	DrawTileScaled(P.Mat, PenX, PenY, P.F[0], P.F[1]);
	unguard;
}

void UCanvas::execClear(FFrame& Stack, void* /*Result*/)
{
	guard(UCanvas::execClear);
	P_GET_UBOOL_OPTX(ClearColor, 1);
	P_GET_UBOOL_OPTX(ClearDepth, 1);
	P_FINISH;
	// Tiles still waiting were drawn by script before the clear. Flushed later, they would appear
	// on top of the cleared picture.
	if (Batcher)
		Batcher->Flush();
	// The two flags are independent: script can clear depth alone and keep the picture, or the
	// other way round.
	if (Viewport && Viewport->FrameInterface)
		Viewport->FrameInterface->Clear(ClearColor, FColor(0, 0, 0, 255), ClearDepth, 1.f, 1, 0);
	unguard;
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
// The names are lookup keys and must be spelled exactly as the caller asks for them. The null row
// ends the table and has to stay last, because no length is passed to the search.
const FNativeTableRow GCanvasNatives[] = {
    {TEXT("intUCanvasexecStrLen"), ZR_NATIVE(UCanvas, execStrLen)},
    {TEXT("intUCanvasexecDrawText"), ZR_NATIVE(UCanvas, execDrawText)},
    {TEXT("intUCanvasexecDrawTile"), ZR_NATIVE(UCanvas, execDrawTile)},
    {TEXT("intUCanvasexecDrawTileClipped"), ZR_NATIVE(UCanvas, execDrawTileClipped)},
    {TEXT("intUCanvasexecDrawTextClipped"), ZR_NATIVE(UCanvas, execDrawTextClipped)},
    {TEXT("intUCanvasexecTextSize"), ZR_NATIVE(UCanvas, execTextSize)},
    {TEXT("intUCanvasexecWrapStringToArray"), ZR_NATIVE(UCanvas, execWrapStringToArray)},
    {TEXT("intUCanvasexecWrapText"), ZR_NATIVE(UCanvas, execWrapText)},
    {TEXT("intUCanvasexecDrawTextJustified"), ZR_NATIVE(UCanvas, execDrawTextJustified)},
    {TEXT("intUCanvasexecDrawTileJustified"), ZR_NATIVE(UCanvas, execDrawTileJustified)},
    {TEXT("intUCanvasexecDrawTileStretched"), ZR_NATIVE(UCanvas, execDrawTileStretched)},
    {TEXT("intUCanvasexecDrawTilePartialStretched"), ZR_NATIVE(UCanvas, execDrawTilePartialStretched)},
    {TEXT("intUCanvasexecDrawTileScaled"), ZR_NATIVE(UCanvas, execDrawTileScaled)},
    {TEXT("intUCanvasexecClear"), ZR_NATIVE(UCanvas, execClear)},
    // Actors, portals and projection (ZrCanvasActors.cpp).
    {TEXT("intUCanvasexecDrawActor"), &appCanvasExecDrawActor},
    {TEXT("intUCanvasexecDrawPortal"), &appCanvasExecDrawPortal},
    {TEXT("intUCanvasexecDrawScreenActor"), &appCanvasExecDrawScreenActor},
    {TEXT("intUCanvasexecDrawActorClipped"), &appCanvasExecDrawActorClipped},
    {TEXT("intUCanvasexecWorldToScreen"), &appCanvasExecWorldToScreen},
    {TEXT("intUCanvasexecGetCameraLocation"), &appCanvasExecGetCameraLocation},
    {TEXT("intUCanvasexecSetScreenLight"), &appCanvasExecSetScreenLight},
    {TEXT("intUCanvasexecSetScreenProjector"), &appCanvasExecSetScreenProjector},
    {nullptr, nullptr},
};

struct FNumberedCanvasNative
{
	INT Number;
	Native Func;
};
// These numbers must equal the ones in the script declarations. Each function here also has its
// row in the table of names, so a change of function has to be made in both.
const FNumberedCanvasNative GNumberedCanvasNatives[] = {
    {464, ZR_NATIVE(UCanvas, execStrLen)},       {465, ZR_NATIVE(UCanvas, execDrawText)},
    {466, ZR_NATIVE(UCanvas, execDrawTile)},     {468, ZR_NATIVE(UCanvas, execDrawTileClipped)},
    {469, ZR_NATIVE(UCanvas, execDrawTextClipped)}, {470, ZR_NATIVE(UCanvas, execTextSize)},
    {467, &appCanvasExecDrawActor},                 {480, &appCanvasExecDrawPortal},
};
} // namespace

// What comes back is the address of the table's function pointer, not the function itself. The
// const is cast away only to fit the return type; the table is constant and must not be written
// through it.
void* appFindEngineCanvasNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GCanvasNatives, Name));
}

void RegisterEngineCanvasNatives()
{
	guard(RegisterEngineCanvasNatives);
	for (const FNumberedCanvasNative& N : GNumberedCanvasNatives)
		if (GNatives[N.Number] != N.Func)
			GRegisterNative(N.Number, N.Func);
	unguard;
}
