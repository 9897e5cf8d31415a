// Labels, borders, title bars and menu options: the label's background,
// shadow and highlight copies and wrapped lines, the border's frame and
// caption, the title bar's height from its text and its docking, the menu
// option's placement of its caption and control.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// The nearest whole pixel.
FLOAT LabelRound(FLOAT V)
{
	// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, so a label keeps its
	// shape when it crosses zero.
	return std::floor(V + 0.5f);
}

// V with a negative value replaced by 0.
FLOAT OptionMax0(FLOAT V)
{
	return V < 0.f ? 0.f : V;
}

// The canvas's justified text in the box (L, T, W, H), rounded to pixels.
void LabelText(UCanvas* Canvas, BYTE Justify, FLOAT L, FLOAT T, FLOAT W, FLOAT H, const FString& Text)
{
	// The right and bottom edges are rounded, not the size, so boxes that touch still share an
	// edge: L = 10.4 with W = 20.3 spans 10 to 31. The text goes in as an argument of "%s", so a
	// percent sign in a caption is not read as a format.
	Canvas->DrawTextJustified(Justify, LabelRound(L), LabelRound(T), LabelRound(L + W), LabelRound(T + H), TEXT("%s"),
	                          *Text);
}
} // namespace

/*-----------------------------------------------------------------------------
    Labels.
-----------------------------------------------------------------------------*/

void UGUILabel::DrawLine(UCanvas* Canvas, const FString& Text, FLOAT L, FLOAT T, FLOAT W, FLOAT H, UBOOL bFocusColor)
{
	// Draws back to front: shadow, highlight, then the text itself. A copy whose two shifts are
	// both 0 would lie under the text and is left out.
	const UBOOL bShadow = ShadowShift[0] != 0.f || ShadowShift[1] != 0.f;
	const UBOOL bHighlight = HighlightShift[0] != 0.f || HighlightShift[1] != 0.f;
	Canvas->RenderStyle = RSTY_Alpha;
	if (bShadow)
	{
		Canvas->PenColor = ShadowTint;
		LabelText(Canvas, TextJustify, L + ShadowShift[0], T + ShadowShift[1], W, H, Text);
	}
	if (bHighlight)
	{
		// The highlight's shift is subtracted where the shadow's is added, so equal positive
		// shifts put the two copies on opposite sides of the text.
		Canvas->PenColor = HighlightTint;
		LabelText(Canvas, TextJustify, L - HighlightShift[0], T - HighlightShift[1], W, H, Text);
	}
	// With a style the text takes its look from there; LabelColor, FocusColor and TextRenderStyle
	// count only without one.
	if (Style)
	{
		Style->DrawText(Canvas, MenuState, L, T, W, H, TextJustify, *Text, FontSize);
		return;
	}
	// Draw passes bFocusColor for the unwrapped caption only, so wrapped lines without a style
	// keep LabelColor under focus.
	Canvas->PenColor = bFocusColor && MenuState == MS_Focused ? FocusColor : LabelColor;
	Canvas->RenderStyle = TextRenderStyle;
	LabelText(Canvas, TextJustify, L, T, W, H, Text);
}

// Settles the font, paints the background, then hands the caption to DrawLine, whole or wrapped
// line by line. The whole caption uses the actual box, wrapped lines the inner bounds.
void UGUILabel::Draw(UCanvas* Canvas)
{
	guard(UGUILabel::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	if (!Style)
	{
		// Without a style the label draws in its own menu font, or not at all.
		UGUIFont* FontObject = Controller->CallGetMenuFont(FontName);
		if (!FontObject)
			return;
		// The font object picks a font for the current canvas width, so the choice follows the
		// resolution.
		UGUIFontEvents::GetFont_Parms Parms{appTrunc(Canvas->ClipWidth), nullptr};
		appGUIEvent(FontObject, RIRARADEDE_GetFont, &Parms);
		if (!Parms.ReturnValue)
			return;
		// LabelText and the line measuring below take the font from the canvas, so it must be set
		// before either runs.
		Canvas->TextFont = Parms.ReturnValue;
	}
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	if (!bNoBackground)
	{
		if (Style)
			Style->Draw(Canvas, MenuState, L, T, W, H);
		else
			Canvas->DrawTile(Controller->GetPlainTile(), L, T, W, H, 0.f, 0.f, 32.f, 32.f, Canvas->DrawDepth,
			                 GUIColorPlane(BackgroundColor), FPlane(0, 0, 0, 0));
	}
	// Dimmed after the background is drawn, so a disabled label's background keeps its full
	// brightness and the text is halved.
	if (MenuState == MS_Disabled)
	{
		Canvas->ColorScale.X *= 0.5f;
		Canvas->ColorScale.Y *= 0.5f;
		Canvas->ColorScale.Z *= 0.5f;
	}
	if (!bWrapLines)
	{
		DrawLine(Canvas, Caption, L, T, W, H, 1);
		return;
	}
	const FLOAT IL = InnerBounds[0], IT = InnerBounds[1], IR = InnerBounds[2], IB = InnerBounds[3];
	FLOAT XL = 0.f, LH = 0.f;
	// A single sample letter gives one height for every line, so the spacing does not depend on
	// the words.
	Canvas->ClippedStrLen(Canvas->TextFont, 1.f, 1.f, XL, LH, TEXT("W"));
	TArray<FString> Lines;
	// A '|' in the caption forces a line break, besides the breaks made by the inner width.
	Canvas->WrapStringToArray(*Caption, &Lines, IR - IL, Canvas->TextFont, '|');
	const FLOAT N = FLOAT(Lines.Num());
	FLOAT Y = 0.f;
	// Places the block of N lines. For an inner box from 100 to 200 and three lines of 20, mode 0
	// starts at 100, mode 1 at 50 + 100 - 30 = 120 and mode 2 at 140.
	switch (VerticalJustify)
	{
	case 0:
		Y = IT;
		break;
	case 1:
		Y = (IB - IT) * 0.5f + IT - LH * N * 0.5f;
		break;
	case 2:
		Y = IB - LH * N;
		break;
	default:
		break;
	}
	for (INT i = 0; i < Lines.Num(); i++)
	{
		// The first line always; later ones only while they fit.
		if (i > 0 && !(Y + LH <= IB))
			break;
		DrawLine(Canvas, Lines(i), IL, Y, IR - IL, LH, 0);
		Y += LH;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Borders and title bars.
-----------------------------------------------------------------------------*/

void UGUIBorder::Draw(UCanvas* Canvas)
{
	// Frame, then children, then caption, so the caption lies over the children.
	guard(UGUIBorder::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	// A border without a style (it does not need one) draws its children only.
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	DrawControls(Canvas);
	if (!Style)
		return;
	// The indent shifts the text box without changing its width: to the right for left-justified
	// text, to the left for justification 2. Centred text ignores it.
	FLOAT Left = InnerBounds[0];
	if (CaptionIndent > 0 && CaptionJustify == 0)
		Left += FLOAT(CaptionIndent);
	else if (CaptionIndent > 0 && CaptionJustify == 2)
		Left -= FLOAT(CaptionIndent);
	Style->DrawText(Canvas, MenuState, Left, InnerBounds[1], InnerBounds[2] - InnerBounds[0],
	                InnerBounds[3] - InnerBounds[1], CaptionJustify, *Caption, FontSize);
	unguard;
}

// Fixes the bar's own height first, then moves the dock target against the resulting box, and lays
// out the children last.
void UGUITitleBar::PreDraw(UCanvas* Canvas)
{
	guard(UGUITitleBar::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	// Without a style the bar keeps its height and docks without borders.
	if (bHeightFromText && Style)
	{
		FLOAT XL = 0.f, YL = 0.f;
		// A fixed sample is measured instead of the caption, so the height is the same for an
		// empty or changing title.
		Style->TextSize(Canvas, MS_Normal, TEXT("QWz,1"), XL, YL, FontSize);
		// Text height plus top and bottom borders: 16 with borders of 4 and 4 makes 24 pixels. It
		// must be stored before ActualHeight is read for the docking.
		WinHeight = RelativeHeight(YL + FLOAT(Style->BorderInsets[1]) + FLOAT(Style->BorderInsets[3]), 1);
	}
	UGUIComponent::PreDraw(Canvas);
	if (DockTarget)
	{
		// This overwrites DockMode itself, so mode 4 stays in force even if bDockBelow is cleared
		// later.
		if (bDockBelow)
			DockMode = 4;
		const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
		const FLOAT dL = DockTarget->ActualLeft(), dT = DockTarget->ActualTop(), dW = DockTarget->ActualWidth(),
		            dH = DockTarget->ActualHeight();
		const FLOAT BL = Style ? FLOAT(Style->BorderInsets[0]) : 0.f, BR = Style ? FLOAT(Style->BorderInsets[2]) : 0.f;
		// Mode 0 leaves the target's box alone; 1 to 4 put it right under the bar, with the bar's
		// width, its left edge, its right edge, or the target's own left.
		switch (DockMode)
		{
		case 0:
			DockTarget->SetAdjustedDims(dW, dH, dL, dT);
			break;
		case 1:
			DockTarget->SetAdjustedDims(W, dH, L, T + H);
			break;
		case 2:
			DockTarget->SetAdjustedDims(dW, dH, L, T + H);
			break;
		case 3:
			DockTarget->SetAdjustedDims(dW, dH, L + W - dW, T + H);
			break;
		case 4:
			DockTarget->SetAdjustedDims(dW, dH, dL, T + H);
			break;
		default:
			// Fits the target between the side borders and 2 pixels up into the bar: a bar at 10,
			// 200 wide and 24 high with borders of 4 gives left 14, width 192 and top T + 22.
			DockTarget->SetAdjustedDims(W - BL - BR, dH, L + BL, T + H - 2.f);
			break;
		}
	}
	PreDrawControls(Canvas);
	unguard;
}

/*-----------------------------------------------------------------------------
    Menu options.
-----------------------------------------------------------------------------*/

void UGUIMenuOption::PlaceSideBySide(UCanvas* Canvas, FLOAT L, FLOAT T, FLOAT W, FLOAT H)
{
	UGUILabel* Label = OptionLabel;
	UGUIComponent* Control = OptionControl;
	// A share above 1 is a width in pixels, otherwise a fraction of W: for W = 400, 0.5 gives 200
	// and 150 gives 150. Exactly 1 is the full width.
	FLOAT LabelW = LabelShare > 1.f ? LabelShare : OptionMax0(W * LabelShare);
	if (bFitLabel)
	{
		FLOAT XL = 0.f, YL = 0.f;
		if (Label->Style)
			Label->Style->TextSize(Canvas, MenuState, *Label->Caption, XL, YL, Label->FontSize);
		else
		{
			const FLOAT Scale = FLOAT(Label->FontSize / 2);
			Canvas->ClippedStrLen(Canvas->TextFont, Scale, Scale, XL, YL, *Label->Caption);
		}
		// The label grows to its text plus 5 percent only if that still fits the option: with W =
		// 400 and 100 for the label, a text of 200 makes it 210, but one of 390 would need 409.5
		// and changes nothing.
		if (XL > LabelW && 1.05f * XL < W)
			LabelW = OptionMax0(1.05f * XL);
	}
	Label->WinWidth = LabelW;
	Label->WinHeight = H;
	Label->WinTop = T;
	Control->WinHeight = H;
	FLOAT ControlW = 0.f;
	// A square control takes its width from the height and ignores ControlShare. Otherwise -1
	// means the rest beside the label, so the label's width must be set before this; 0 and other
	// negative shares give no width.
	if (bSquareControl)
		ControlW = OptionMax0(H);
	else if (ControlShare == -1.f)
		ControlW = OptionMax0(W - Label->ActualWidth());
	else if (ControlShare > 0.f)
		ControlW = OptionMax0(W * ControlShare);
	Control->WinWidth = ControlW;
	Control->WinTop = T;
	if (!bControlFirst)
	{
		Label->WinLeft = L;
		// ControlJustify 0 puts the control right after the label, other values against the right
		// edge: for W = 400, a label of 150 and a control of 100 that is L + 150 or L + 300.
		Control->WinLeft = ControlJustify == 0 ? L + LabelW : L + W - ControlW;
	}
	else
	{
		Label->WinLeft = OptionMax0(L + ControlW);
		Control->WinLeft = ControlJustify == 0 ? L : Label->WinLeft - ControlW;
	}
}

// The label and control one above the other, with the shares now applying to the height. For H =
// 100, a LabelShare of 0.3 and a ControlShare of -1 the label gets 30 and the control 70.
void UGUIMenuOption::PlaceStacked(FLOAT L, FLOAT T, FLOAT W, FLOAT H)
{
	UGUILabel* Label = OptionLabel;
	UGUIComponent* Control = OptionControl;
	Label->WinHeight = LabelShare > 1.f ? LabelShare : OptionMax0(H * LabelShare);
	Label->WinLeft = L;
	Label->WinWidth = W;
	// Settles the vertical order once; the sizes below are worked out the same way for either
	// order.
	UGUIComponent* First = bControlFirst ? Control : static_cast<UGUIComponent*>(Label);
	UGUIComponent* Second = bControlFirst ? static_cast<UGUIComponent*>(Label) : Control;
	First->WinTop = T;
	if (!bSquareControl)
	{
		Control->WinWidth = OptionMax0(Label->WinWidth);
		if (ControlShare == -1.f)
			Control->WinHeight = OptionMax0(H - Label->ActualHeight());
		else if (ControlShare > 0.f)
			Control->WinHeight = OptionMax0(H * ControlShare);
		else
			ControlShare = 0.f;
	}
	else
	{
		// Both sides come from one height: the rest for -1, a fraction of H from 0 to 1, pixels
		// above 1, and 0 for other negative values.
		FLOAT Size = 0.f;
		if (ControlShare == -1.f)
			Size = OptionMax0(H - Label->ActualHeight());
		else
			Size = OptionMax0(ControlShare < 0.f || ControlShare > 1.f ? ControlShare : H * ControlShare);
		Control->WinHeight = Size;
		Control->WinWidth = Size;
	}
	// Must follow the sizing above, because it needs the final height of whichever part is on top.
	Second->WinTop = OptionMax0(T + First->WinHeight);
	Control->WinLeft = Label->WinLeft;
}

// The parts are placed from the option's own box before PreDrawControls runs, so they are laid out
// with this frame's sizes. With the label or the control absent the base PreDraw is skipped as
// well.
void UGUIMenuOption::PreDraw(UCanvas* Canvas)
{
	guard(UGUIMenuOption::PreDraw);
	if (!OptionLabel || !OptionControl || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::PreDraw(Canvas);
	const FLOAT L = ActualLeft(), T = ActualTop(), H = ActualHeight(), W = ActualWidth();
	if (bStacked)
		PlaceStacked(L, T, W, H);
	else
		PlaceSideBySide(Canvas, L, T, W, H);
	PreDrawControls(Canvas);
	unguard;
}

// A press not taken by the multi-component code is handled as a plain component's only when the
// option sits inside another multi-component; elsewhere it is reported as unhandled.
UBOOL UGUIMenuOption::MousePressed(UBOOL bRepeat)
{
	guard(UGUIMenuOption::MousePressed);
	if (UGUIMultiComponent::MousePressed(bRepeat))
		return 1;
	return Cast<UGUIMultiComponent>(MenuOwner) ? UGUIComponent::MousePressed(bRepeat) : 0;
	unguard;
}

// Follows the same path as MousePressed, so a press and its release are handled at the same level.
UBOOL UGUIMenuOption::MouseReleased()
{
	guard(UGUIMenuOption::MouseReleased);
	if (UGUIMultiComponent::MouseReleased())
		return 1;
	return Cast<UGUIMultiComponent>(MenuOwner) ? UGUIComponent::MouseReleased() : 0;
	unguard;
}
