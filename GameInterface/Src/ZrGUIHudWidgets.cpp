// The HUD's widget natives: sprite widgets (a texture rectangle at a pivot,
// partly filled like a gauge, tinted) and numeric widgets (an integer in
// digit images, filled with zeros or blanks), both scaled by the HUD's
// widget scales and the screen size.
#include "ZrGUIPrivate.h"

#include <cmath>
#include <cstring>

namespace
{
// The log event of the widgets' error lines.
EName HudErrorEvent()
{
	// Built on the first call and kept, so the name is looked up only once; its index is cast
	// because the log call takes an EName.
	static const FName Event(TEXT("Error"));
	return static_cast<EName>(Event.GetIndex());
}

// The lines already written, as "HUD path|text": the drawing runs
// every frame, its complaints once.
TArray<FString>& HudLinesWritten()
{
	// One list shared by all HUD objects for the life of the program; ErrorOnce adds to it and
	// nothing removes entries.
	static TArray<FString> Written;
	return Written;
}

// A blank position of a number.
constexpr INT HudBlank = -1;

INT HudRectWidth(const FWidgetRect& R)
{
	// Both edges belong to the rectangle, so X1 0 and X2 31 make 32. An X2 one below X1 gives 0.
	return R.X2 - R.X1 + 1;
}
INT HudRectHeight(const FWidgetRect& R)
{
	return R.Y2 - R.Y1 + 1;
}
} // namespace

// Returns 1 for a Count of 0, since no byte is found that differs from zero.
UBOOL MemoryIsZero(const void* Data, unsigned Count)
{
	const BYTE* Bytes = static_cast<const BYTE*>(Data);
	for (unsigned i = 0; i < Count; i++)
		if (Bytes[i])
			return 0;
	return 1;
}

// Takes the anchor point in X and Y and turns it into the upper left corner of a W by H box. A 40
// by 20 box centred on (100, 100) comes out at (80, 90). An unknown pivot leaves the point
// unchanged and logs on every call.
void CalcPivotCoords(BYTE Pivot, FLOAT& X, FLOAT& Y, FLOAT W, FLOAT H)
{
	switch (Pivot)
	{
	case DP_UpperLeft:
		break;
	case DP_UpperMiddle:
		X -= W * 0.5f;
		break;
	case DP_UpperRight:
		X -= W;
		break;
	case DP_MiddleRight:
		X -= W;
		Y -= H * 0.5f;
		break;
	case DP_LowerRight:
		X -= W;
		Y -= H;
		break;
	case DP_LowerMiddle:
		X -= W * 0.5f;
		Y -= H;
		break;
	case DP_LowerLeft:
		Y -= H;
		break;
	case DP_MiddleLeft:
		Y -= H * 0.5f;
		break;
	case DP_MiddleMiddle:
		X -= W * 0.5f;
		Y -= H * 0.5f;
		break;
	default:
		GLog->Logf(HudErrorEvent(), TEXT("CalcPivotCoords() -- Unknown DrawPivot"));
		break;
	}
}

void AHudBase::ErrorOnce(const FString& Text)
{
	// The HUD's path is part of the key, so two HUDs with the same trouble each report it once.
	const FString Key = GetPathName() + TEXT("|") + Text;
	TArray<FString>& Written = HudLinesWritten();
	if (Written.FindItemIndex(Key) != INDEX_NONE)
		return;
	Written.AddItem(Key);
	GLog->Logf(HudErrorEvent(), TEXT("%s"), *Text);
}

void AHudBase::WidgetScales(FLOAT TexScale, FLOAT& SX, FLOAT& SY) const
{
	SX = TexScale * WidgetScreenShare * ResolutionScaleX * WidgetScale;
	SY = TexScale * WidgetScreenShare * ResolutionScaleY * WidgetScale;
}

void AHudBase::WidgetPosition(UCanvas* Canvas, FLOAT ScreenX, FLOAT ScreenY, INT ShiftX, INT ShiftY, FLOAT SX, FLOAT SY,
                              FLOAT& X, FLOAT& Y) const
{
	// The used share of the screen is centred. With a share of 0.8 on a width of 1000, ScreenX 0
	// lands at 100 and ScreenX 1 at 900; the shift is in texture units and is scaled like the
	// image.
	const FLOAT C = WidgetScreenShare;
	X = Canvas->ClipWidth * (0.5f * (1.f - C) + ScreenX * C) + FLOAT(ShiftX) * SX;
	Y = Canvas->ClipHeight * (0.5f * (1.f - C) + ScreenY * C) + FLOAT(ShiftY) * SY;
}

void AHudBase::DrawSpriteWidget(UCanvas* Canvas, FSpriteWidget& Widget)
{
	guard(AHudBase::DrawSpriteWidget);
	if (!Canvas || !Widget.Texture)
		return;
	// Subtracting in 64 bits keeps extreme edges from overflowing. The sign is kept for the
	// texture coordinates, while the size on screen below uses the absolute value.
	FLOAT UL = FLOAT(SQWORD(Widget.TexRect.X2) - Widget.TexRect.X1 + 1);
	FLOAT VL = FLOAT(SQWORD(Widget.TexRect.Y2) - Widget.TexRect.Y1 + 1);
	if (UL == 0.f || VL == 0.f)
		return;
	FLOAT SX = 0.f, SY = 0.f, X = 0.f, Y = 0.f;
	WidgetScales(Widget.TexScale, SX, SY);
	FLOAT W = std::fabs(UL) * SX, H = std::fabs(VL) * SY;
	WidgetPosition(Canvas, Widget.ScreenX, Widget.ScreenY, Widget.ShiftX, Widget.ShiftY, SX, SY, X, Y);
	// Checked here so that a bad pivot is reported once instead of every frame; the widget is
	// still drawn, with its anchor as the corner.
	if (Widget.Pivot > DP_MiddleMiddle)
		ErrorOnce(TEXT("CalcPivotCoords() -- Unknown DrawPivot"));
	else
		CalcPivotCoords(Widget.Pivot, X, Y, W, H);
	// The cleaned value is stored back in the caller's widget. A fill that is not finite becomes
	// 0, as it would otherwise spread into every coordinate.
	Widget.Fill = std::isfinite(Widget.Fill) ? GUIClamp(Widget.Fill, 0.f, 1.f) : 0.f;
	const FLOAT S = Widget.Fill;
	FLOAT U = FLOAT(Widget.TexRect.X1), V = FLOAT(Widget.TexRect.Y1);
	// Modes 1 to 4 keep the bottom, top, right and left part. Screen and texture are cut by the
	// same share, so the image is cropped, not squeezed: in mode 1 a height of 100 at fill 0.25
	// starts 75 lower and is 25 high. The pivot was applied to the full size, so the gauge stays
	// in place as it fills.
	switch (Widget.FillMode)
	{
	case 1:
		Y += (1.f - S) * H;
		V += (1.f - S) * VL;
		VL *= S;
		H *= S;
		break;
	case 2:
		VL *= S;
		H *= S;
		break;
	case 3:
		X += (1.f - S) * W;
		U += (1.f - S) * UL;
		UL *= S;
		W *= S;
		break;
	case 4:
		UL *= S;
		W *= S;
		break;
	default:
		break;
	}
	Canvas->PenX = X;
	Canvas->PenY = Y;
	Canvas->RenderStyle = Widget.DrawStyle;
	Canvas->PenColor = Widget.TintColors[TintIndex == 1 ? 1 : 0];
	// An ExpectedStyle of 0 turns the check off. A mismatch is only reported; the widget's own
	// style is still used.
	if (ExpectedStyle != 0 && ExpectedStyle != Widget.DrawStyle)
		ErrorOnce(FString::Printf(TEXT("DrawSpriteWidget() draw style mis-match (%d was supposed to be %d)"),
		                          INT(Widget.DrawStyle), INT(ExpectedStyle)));
	Canvas->DrawTile(Widget.Texture, Canvas->OriginX + X, Canvas->OriginY + Y, W, H, U, V, UL, VL, Canvas->DrawDepth,
	                 Canvas->PenPlane(), FPlane(0, 0, 0, 0));
	unguard;
}

void AHudBase::DrawNumericWidget(UCanvas* Canvas, FNumericWidget& Widget, FDigitSet& Digits)
{
	guard(AHudBase::DrawNumericWidget);
	if (!Canvas)
		return;
	if (!Digits.DigitImage)
	{
		ErrorOnce(TEXT("DrawNumericWidget called with no texture!"));
		return;
	}
	// Digit 0 sets the height for the pivot and the width of a blank position.
	const INT RefHeight = HudRectHeight(Digits.DigitRects[0]);
	const INT ZeroWidth = HudRectWidth(Digits.DigitRects[0]);
	const UBOOL bNegative = Widget.Number < 0;
	// The magnitude in 64 bits: the most negative number has one too.
	SQWORD Magnitude = bNegative ? -SQWORD(Widget.Number) : SQWORD(Widget.Number);
	INT Entries[HUD_MAX_POSITIONS];
	INT Count = 0;
	INT TotalWidth = 0;
	auto Add = [&](INT Entry)
	{
		// Entries past the fixed array are dropped. Blanks are handled before the rectangle lookup
		// because -1 is no index.
		if (Count >= HUD_MAX_POSITIONS)
			return;
		Entries[Count++] = Entry;
		if (Entry == HudBlank)
		{
			TotalWidth += ZeroWidth;
			return;
		}
		const FWidgetRect& R = Digits.DigitRects[Entry];
		TotalWidth += HudRectWidth(R);
		if (HudRectHeight(R) != RefHeight)
			ErrorOnce(
			    Entry == HUD_DIGIT_MINUS
			        ? FString(TEXT("DrawNumericWidget() -- DigitSet with uneven height detected [-]"))
			        : FString::Printf(TEXT("DrawNumericWidget() -- DigitSet with uneven height detected [%d]"), Entry));
	};
	// Digits are collected from the lowest up, and the loop body runs at least once so that 0
	// still shows a digit.
	do
	{
		Add(INT(Magnitude % 10));
		Magnitude /= 10;
	} while (Magnitude > 0);
	// The cap also lets the blank loop end: Add stores nothing once the array is full, so a larger
	// minimum would never be reached.
	const INT MinPositions = GUIMin(Widget.MinPositions, INT(HUD_MAX_POSITIONS));
	if (Widget.bZeroPad)
	{
		// Zeros go in before the sign and blanks after it, since drawing runs backwards. For -42
		// with five positions, padding gives "-0042"; without it, two blanks come before "-42".
		while (Count < (bNegative ? MinPositions - 1 : MinPositions) && Count < HUD_MAX_POSITIONS)
			Add(0);
		if (bNegative)
			Add(HUD_DIGIT_MINUS);
	}
	else
	{
		if (bNegative)
			Add(HUD_DIGIT_MINUS);
		while (Count < MinPositions)
			Add(HudBlank);
	}
	FLOAT SX = 0.f, SY = 0.f, X = 0.f, Y = 0.f;
	WidgetScales(Widget.TexScale, SX, SY);
	WidgetPosition(Canvas, Widget.ScreenX, Widget.ScreenY, Widget.ShiftX, Widget.ShiftY, SX, SY, X, Y);
	if (Widget.Pivot > DP_MiddleMiddle)
		ErrorOnce(TEXT("CalcPivotCoords() -- Unknown DrawPivot"));
	else
		CalcPivotCoords(Widget.Pivot, X, Y, FLOAT(TotalWidth) * SX, FLOAT(RefHeight) * SY);
	Canvas->RenderStyle = Widget.DrawStyle;
	if (ExpectedStyle != 0 && ExpectedStyle != Widget.DrawStyle)
		ErrorOnce(FString::Printf(TEXT("DrawNumericWidget() draw style mis-match (%d was supposed to be %d)"),
		                          INT(Widget.DrawStyle), INT(ExpectedStyle)));
	Canvas->PenColor = Widget.TintColors[TintIndex == 1 ? 1 : 0];
	// Walks from the last entry to the first to restore reading order. A blank draws nothing but
	// moves X by the width counted for it in TotalWidth, which keeps the pivot right.
	for (INT i = Count - 1; i >= 0; i--)
	{
		if (Entries[i] == HudBlank)
		{
			X += FLOAT(ZeroWidth) * SX;
			continue;
		}
		const FWidgetRect& R = Digits.DigitRects[Entries[i]];
		const FLOAT W = FLOAT(HudRectWidth(R)), H = FLOAT(HudRectHeight(R));
		Canvas->PenX = X;
		Canvas->PenY = Y;
		Canvas->DrawTile(Digits.DigitImage, Canvas->OriginX + X, Canvas->OriginY + Y, W * SX, H * SY, FLOAT(R.X1),
		                 FLOAT(R.Y1), W, H, Canvas->DrawDepth, Canvas->PenPlane(), FPlane(0, 0, 0, 0));
		X += W * SX;
	}
	unguard;
}

void AHudBase::execDrawSpriteWidget(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UCanvas, Canvas);
	ZR_P_GET_REF(FSpriteWidget, Widget, FSpriteWidget{});
	P_FINISH;
	DrawSpriteWidget(Canvas, *Widget);
}

void AHudBase::execDrawNumericWidget(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UCanvas, Canvas);
	ZR_P_GET_REF(FNumericWidget, Widget, FNumericWidget{});
	ZR_P_GET_REF(FDigitSet, Digits, FDigitSet{});
	P_FINISH;
	DrawNumericWidget(Canvas, *Widget, *Digits);
}
