// Splitters, sliders and progress bars: the panes sized to the split, the
// bar drawn and dragged, the fraction reported on release; the slider's
// track, fill, marker and caption; the progress bar's caption, value text,
// background and fill.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// The splitters already warned of an orientation that is neither.
TArray<UGUISplitter*>& SplitterWarned()
{
	// Static, so the list lasts between calls and one splitter warns once, not on every hover. The
	// pointers are only compared, never followed.
	static TArray<UGUISplitter*> Warned;
	return Warned;
}

// A font object's engine font for a width, or none.
UFont* BarFontFor(UGUIFont* Font, INT XRes)
{
	// Callers may pass the result of a font lookup straight in, even when it found nothing.
	if (!Font)
		return nullptr;
	UGUIFontEvents::GetFont_Parms Parms{XRes, nullptr};
	appGUIEvent(Font, RIRARADEDE_GetFont, &Parms);
	return Parms.ReturnValue;
}

// A caption or value width: a share of Width below 1, pixels otherwise,
// at most Width.
FLOAT BarPartWidth(FLOAT Value, FLOAT Width)
{
	// With Width 200, a Value of 0.25 gives 50, 80 gives 80 and 300 is cut to 200. A Value of
	// exactly 1 counts as one pixel. The cap keeps the width left over after the part from going
	// negative.
	return GUIMin(Value < 1.f ? Value * Width : Value, Width);
}
} // namespace

/*-----------------------------------------------------------------------------
    Splitters.
-----------------------------------------------------------------------------*/

void UGUISplitter::SplitterUpdatePositions()
{
	guard(UGUISplitter::SplitterUpdatePositions);
	// Both panes are followed below, so both must exist, and a splitter with fewer than two
	// controls has nothing to divide.
	if (!bVisible || !PassesInputGate() || Controls.Num() <= 1 || !SplitPanes[0] || !SplitPanes[1])
		return;
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	// A hidden bar takes no room: with B at 0 the panes meet at the split.
	const FLOAT F = SplitFraction, B = bShowBar ? BarThickness : 0.f;
	if (SplitOrientation == SPLIT_Vertical)
	{
		// The bar is centred on the split. With H 200, F 0.5 and B 10, H0 is 95, the bar covers 95
		// to 105 and the second pane gets the remaining 95.
		const FLOAT H0 = F * H - B * 0.5f;
		SplitPanes[0]->SetAdjustedDims(W, H0, L, T);
		SplitPanes[1]->SetAdjustedDims(W, H - H0 - B, L, T + H0 + B);
	}
	else if (SplitOrientation == SPLIT_Horizontal)
	{
		// Same division along the width: first pane, bar and second pane add up to W.
		const FLOAT W0 = F * W - B * 0.5f;
		SplitPanes[0]->SetAdjustedDims(W0, H, L, T);
		SplitPanes[1]->SetAdjustedDims(W - W0 - B, H, L + W0 + B, T);
	}
	unguard;
}

void UGUISplitter::PreDraw(UCanvas* Canvas)
{
	guard(UGUISplitter::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	// The panes are sized between the two steps, so the controls pre-draw with this frame's
	// dimensions and not those of the last.
	UGUIComponent::PreDraw(Canvas);
	SplitterUpdatePositions();
	PreDrawControls(Canvas);
	unguard;
}

void UGUISplitter::Draw(UCanvas* Canvas)
{
	guard(UGUISplitter::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	// The panel part never draws the style: that is the bar's.
	UGUIStyles* Saved = Style;
	// Style is null only while the panel draws; it must be put back before the bar is drawn, and
	// no return may come in between.
	Style = nullptr;
	bNeedsStyle = 0;
	UGUIPanel::Draw(Canvas);
	Style = Saved;
	bNeedsStyle = 1;
	if (!bShowBar || !Style)
		return;
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	const FLOAT F = SplitFraction, B = BarThickness;
	if (SplitOrientation == SPLIT_Vertical)
		Style->Draw(Canvas, MenuState, L, T + F * H - B * 0.5f, W, B);
	else if (SplitOrientation == SPLIT_Horizontal)
		Style->Draw(Canvas, MenuState, L + F * W - B * 0.5f, T, B, H);
	unguard;
}

UBOOL UGUISplitter::MouseInBand()
{
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	const FLOAT X = Controller->MouseX, Y = Controller->MouseY, B = BarThickness, F = SplitFraction;
	if (SplitOrientation == SPLIT_Vertical)
	{
		// The offset runs over H - B, which keeps the band inside the splitter for fractions from
		// 0 to 1. With H 200, B 10 and F 0.5 it covers 95 to 105.
		const FLOAT Y0 = T + F * (H - B);
		return L <= X && X <= L + W && Y0 <= Y && Y <= Y0 + B;
	}
	if (SplitOrientation == SPLIT_Horizontal)
	{
		const FLOAT X0 = L + F * (W - B);
		return X0 <= X && X <= X0 + B && T <= Y && Y <= T + H;
	}
	// Without a known orientation there is no band, so no drag can begin.
	return 0;
}

UBOOL UGUISplitter::MouseHover()
{
	guard(UGUISplitter::MouseHover);
	if (!PassesInputGate())
		return 0;
	if (UGUIComponent::MouseHover())
		return 1;
	// A locked split also resets the cursor, which may still show the drag shape from before it
	// was locked.
	if (bLockedSplit)
	{
		CursorIndex = 0;
		return 0;
	}
	if (SplitOrientation != SPLIT_Vertical && SplitOrientation != SPLIT_Horizontal)
	{
		TArray<UGUISplitter*>& Warned = SplitterWarned();
		if (Warned.FindItemIndex(this) == INDEX_NONE)
		{
			Warned.AddItem(this);
			GLog->Logf(NAME_Warning, TEXT("%s: SplitOrientation %i is neither vertical nor horizontal"), GetName(),
			           INT(SplitOrientation));
		}
		return 0;
	}
	// The result stays 0 even over the band: the splitter changes the cursor without claiming the
	// hover.
	CursorIndex = MouseInBand() ? (SplitOrientation == SPLIT_Vertical ? 3 : 5) : 0;
	return 0;
	unguard;
}

UBOOL UGUISplitter::MousePressed(UBOOL bRepeat)
{
	guard(UGUISplitter::MousePressed);
	if (!PassesInputGate())
		return 0;
	if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
		return 0;
	// The press counts as handled, but starts no drag and does not reach the controls.
	if (SplitOrientation != SPLIT_Vertical && SplitOrientation != SPLIT_Horizontal)
		return 1;
	// Only a fresh press starts a drag; a repeat that slides into the band does not.
	if (!bRepeat && !bLockedSplit && MouseInBand())
	{
		UGUIComponentEvents::SetFocus_Parms Focus{nullptr};
		appGUIEvent(this, RIRARADEDE_SetFocus, &Focus);
		GUIMenuState(this, MS_Pressed);
		UGUIComponentEvents::OnMousePressed_Parms Pressed{this, UBOOL(bRepeat ? 1 : 0)};
		appGUIGuardedDelegate(this, RIRARADEDE_OnMousePressed, OnMousePressed, &Pressed);
		Controller->PlayComponentSound(ClickSound);
		// Together with MS_Pressed this marks a drag: MouseMove goes by the menu state,
		// MouseReleased by the capture flag.
		bCaptureMouse = 1;
		return 1;
	}
	// Repeats during a drag stop here, so the controls do not see them.
	if (bCaptureMouse)
		return 1;
	return UGUIMultiComponent::MousePressed(bRepeat);
	unguard;
}

UBOOL UGUISplitter::MouseMove(INT DeltaX, INT DeltaY)
{
	guard(UGUISplitter::MouseMove);
	UGUIComponent::MouseMove(DeltaX, DeltaY);
	if (!PassesInputGate())
		return 0;
	// Losing the pressed state ends the drag. With the capture dropped, a later release does not
	// fire OnReleaseSplitter.
	if (MenuState != MS_Pressed)
	{
		bCaptureMouse = 0;
		return 0;
	}
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	// A pane of no size keeps its split.
	FLOAT F = SplitFraction;
	if (SplitOrientation == SPLIT_Vertical && H > 0.f)
		F = GUIClamp((Controller->MouseY - T) / H, 0.f, 1.f);
	else if (SplitOrientation == SPLIT_Horizontal && W > 0.f)
		F = GUIClamp((Controller->MouseX - L) / W, 0.f, 1.f);
	// A mouse position or size that is not a finite number leaves the old split, since a bad
	// fraction would spread into both panes.
	if (std::isfinite(F))
		SplitFraction = F;
	// A MaxFraction of 0.8 holds the split between 0.2 and 0.8; zero or less sets no limit.
	if (MaxFraction > 0.f)
	{
		SplitFraction = GUIMax(SplitFraction, 1.f - MaxFraction);
		SplitFraction = GUIMin(SplitFraction, MaxFraction);
	}
	// The panes take the new split before the bounds are updated from it.
	SplitterUpdatePositions();
	UpdateBounds();
	return 1;
	unguard;
}

UBOOL UGUISplitter::MouseReleased()
{
	guard(UGUISplitter::MouseReleased);
	if (!bCaptureMouse)
		return UGUIMultiComponent::MouseReleased();
	// Cleared before the delegate runs, so script called from it finds the drag already over. It
	// receives the fraction after clamping.
	bCaptureMouse = 0;
	UGUISplitterEvents::OnReleaseSplitter_Parms Parms{this, SplitFraction};
	appGUIGuardedDelegate(this, RIRARADEDE_OnReleaseSplitter, OnReleaseSplitter, &Parms);
	return UGUIComponent::MouseReleased();
	unguard;
}

void UGUISplitter::execSplitterUpdatePositions(FFrame& Stack, void* /*Result*/)
{
	// Closes the script's parameter list; it must come before the native's work even though there
	// are no parameters.
	P_FINISH;
	SplitterUpdatePositions();
}

/*-----------------------------------------------------------------------------
    Sliders.
-----------------------------------------------------------------------------*/

void UGUISlider::Draw(UCanvas* Canvas)
{
	guard(UGUISlider::Draw);
	// A range of no extent gives the marker no place, so not even the track is drawn.
	if (!bVisible || !PassesDrawGate(Canvas) || RangeMin == RangeMax)
		return;
	UGUIComponent::Draw(Canvas);
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	if (TrackStyle)
		TrackStyle->Draw(Canvas, MenuState, L, T + H * 0.25f, W, H * 0.5f);
	// The marker's size and image are the style's: without one, the track only.
	if (!Style)
		return;
	// Set before GetMarkerPosition is called, so script finds this frame's width in the member. A
	// canvas 1024 wide keeps the style's width; 2048 doubles it.
	MarkerWidth = Style->ImageWidths[0] * Canvas->ClipWidth / 1024.f;
	const FLOAT MH = Style->ImageHeights[0] * Canvas->ClipHeight * 0.0013020834f;
	UGUISliderEvents::GetMarkerPosition_Parms Marker{0.f};
	appGUIEvent(this, RIRARADEDE_GetMarkerPosition, &Marker);
	const FLOAT X = Marker.ReturnValue;
	if (FillMaterial)
		Canvas->DrawTileStretched(FillMaterial, L, T + H * 0.25f, X - L, H * 0.5f);
	// Half the height down, less half the marker: the marker is centred on the track.
	const FLOAT MY = T + H * 0.25f + H * 0.25f - MH * 0.5f;
	// The test against MS_MAX must come first, as MenuState indexes the style's arrays.
	if (bDrawMarker && MenuState < MS_MAX && Style->Images[MenuState])
		Canvas->DrawTile(Style->Images[MenuState], X, MY, MarkerWidth, MH, 0.f, 0.f, Style->ImageWidths[MenuState],
		                 Style->ImageHeights[MenuState], Canvas->DrawDepth,
		                 GUIColorPlane(Style->ImageColors[MenuState]), FPlane(0, 0, 0, 0));
	if (!bDrawCaption || !CaptionStyle)
		return;
	FLOAT XL = 0.f, YL = 0.f;
	// Only the height YL of this sample is used; the real caption is not fetched until later.
	CaptionStyle->TextSize(Canvas, MenuState, TEXT("WQ,"), XL, YL, FontSize);
	if (IsAnimating())
		return;
	UGUISliderEvents::OnPreDrawCaption_Parms Pre{L, MY + MH, W, YL, 1, 0};
	appGUIGuardedDelegate(this, RIRARADEDE_OnPreDrawCaption, OnPreDrawCaption, &Pre);
	// A true answer from the handler suppresses the caption. Otherwise the box is read back from
	// Pre, with any changes the handler made.
	if (appGUITrue(Pre.ReturnValue))
		return;
	UGUISliderEvents::OnDrawCaption_Parms Text;
	appGUIDelegate(this, RIRARADEDE_OnDrawCaption, OnDrawCaption, &Text);
	CaptionStyle->DrawText(Canvas, MenuState, Pre.X, Pre.Y, Pre.XL, Pre.YL, Pre.Justify, *Text.ReturnValue, FontSize);
	unguard;
}

/*-----------------------------------------------------------------------------
    Progress bars.
-----------------------------------------------------------------------------*/

void UGUIProgressBar::Draw(UCanvas* Canvas)
{
	guard(UGUIProgressBar::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	// L and W shrink as the caption and value take their parts; what remains is the bar's.
	FLOAT L = ActualLeft(), W = ActualWidth();
	const FLOAT T = ActualTop(), H = ActualHeight();
	if (CaptionWidth > 0.f && W > 0.f)
	{
		const FLOAT CW = BarPartWidth(CaptionWidth, W);
		if (Style)
			Style->DrawText(Canvas, MenuState, L, T, CW, H, CaptionAlign, *Caption, FontSize);
		else
		{
			// Without a font the canvas keeps its current one.
			if (UFont* Font = BarFontFor(Controller->CallGetMenuFont(FontName), appTrunc(Canvas->ClipWidth)))
				Canvas->TextFont = Font;
			Canvas->DrawTextJustified(CaptionAlign, L, T, L + CW, T + H, TEXT("%s"), *Caption);
		}
		L += CW;
		W -= CW;
	}
	if ((bShowHigh || bShowValue) && ValueWidth > 0.f && W > 0.f)
	{
		const FLOAT VW = BarPartWidth(ValueWidth, W);
		// Value 37 and High 100 give "37/100" when both are shown, else just the one asked for.
		const FString Text = bShowHigh && bShowValue ? FString::Printf(TEXT("%.0f/%.0f"), Value, High)
		                     : bShowHigh             ? FString::Printf(TEXT("%.0f"), High)
		                                             : FString::Printf(TEXT("%.0f"), Value);
		if (Style)
			Style->DrawText(Canvas, MenuState, L + W - VW, T, VW, H, ValueAlign, *Text, FontSize);
		else
			Canvas->DrawTextJustified(ValueAlign, L + W - VW, T, L + W, T + H, TEXT("%s"), *Text);
		// The value sits at the right end, so only W changes.
		W -= VW;
	}
	// The padding is split over both ends: 4 of 100 moves L by 2 and leaves 96. Padding as wide as
	// the bar is ignored.
	if (BarPadding < W)
	{
		W -= BarPadding;
		L += BarPadding * 0.5f;
	}
	Canvas->PenColor = FColor(255, 255, 255, 255);
	if (W > 0.f && BarBack)
		Canvas->DrawTileStretched(BarBack, L, T, W, H);
	// A full value of no positive number fills nothing.
	if (W > 0.f && BarTop && Value > Low && High > 0.f && std::isfinite(High))
	{
		Canvas->RenderStyle = 1;
		Canvas->PenColor = BarColor;
		// Low only decides whether there is a fill; the share is measured from 0, so 25 of 100
		// fills a quarter.
		const FLOAT F = Value / High;
		switch (BarDirection)
		{
		case 0:
			Canvas->DrawTileStretched(BarTop, L, T, W * F, H);
			break;
		// Grows from the right: with W 200 and F 0.25 the fill starts at L + 150 and is 50 wide.
		case 1:
			Canvas->DrawTileStretched(BarTop, L + W * (1.f - F), T, W * F, H);
			break;
		case 2:
			Canvas->DrawTileStretched(BarTop, L, T, W, H * F);
			break;
		// Grows from the bottom edge upwards in the same way.
		case 3:
			Canvas->DrawTileStretched(BarTop, L, T + H * (1.f - F), W, H * F);
			break;
		// Any other direction leaves the background without a fill.
		default:
			break;
		}
	}
	unguard;
}
