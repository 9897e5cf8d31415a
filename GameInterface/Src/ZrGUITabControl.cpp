// Tab controls and tab buttons: the rows of tabs (stretched, indented,
// growing from the top or the bottom edge), the panels placed under or
// above them, the frame, the current panel cross-faded to the incoming
// one, and the tab control's input.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// A panel drawn as a child is: OnDraw, Draw unless it answered true,
// OnRendered.
void DrawPanel(UGUITabPanel* P, UCanvas* Canvas)
{
	UGUIComponentEvents::OnDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(P, RIRARADEDE_OnDraw, P->OnDraw, &Parms);
	if (!appGUITrue(Parms.ReturnValue))
		P->Draw(Canvas);
	// This is raised whether the handler or the native Draw painted the panel.
	UGUIComponentEvents::OnRendered_Parms Rendered{Canvas};
	appGUIDelegate(P, RIRARADEDE_OnRendered, P->OnRendered, &Rendered);
}
} // namespace

FLOAT UGUITabControl::RowPixels()
{
	// A RowHeight below 1 is a fraction of the screen height: 0.05 at ResY 600 is 30 pixels. From
	// 1 up it is pixels already, and without a Controller it is returned as it is.
	return RowHeight < 1.f && Controller ? RowHeight * FLOAT(Controller->ResY) : RowHeight;
}

FLOAT UGUITabControl::TabWidth(UGUITabButton* Tab, UCanvas* Canvas)
{
	// A tab without a style measures the padding alone.
	UGUIStyles* S = Tab->Style;
	if (!S)
		return 10.f;
	// TextSize leaves these alone when it finds no font, so the zeros make such a tab as wide as
	// its padding and borders.
	FLOAT XL = 0.f, YL = 0.f;
	S->TextSize(Canvas, Tab->MenuState, *Tab->Caption, XL, YL, Tab->FontSize);
	// A caption 60 wide with side insets of 4 and 4 gives 60 + 10 + 8 = 78.
	return XL + 10.f + FLOAT(S->BorderInsets[0] + S->BorderInsets[2]);
}

void UGUITabControl::PreDraw(UCanvas* Canvas)
{
	guard(UGUITabControl::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	UGUIComponent::PreDraw(Canvas);
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	const FLOAT R = RowPixels();
	INT h = appTrunc(H);
	// Room is the width a row may fill: the whole control, less the frame's side insets if it has
	// a frame.
	FLOAT Room = W;
	INT BL = 0, BT = 0, BR = 0, BB = 0;
	if (FrameStyle)
	{
		BL = FrameStyle->BorderInsets[0];
		BT = FrameStyle->BorderInsets[1];
		BR = FrameStyle->BorderInsets[2];
		BB = FrameStyle->BorderInsets[3];
		h -= BT + BB;
		Room = W - FLOAT(BL + BR);
	}
	INT Y = bTabsOnTop ? appTrunc(T + FLOAT(BT)) : appTrunc(T + FLOAT(h) - FLOAT(BB) - R);
	TArray<UGUITabButton*> Row;
	TArray<FLOAT> Widths;
	FLOAT RowWidth = 0.f;
	// Places the tabs gathered so far, then moves Y on and empties the row for the next one. It
	// captures by reference, so Y, Row, Widths and RowWidth carry over between calls.
	auto CloseRow = [&](UBOOL bLast)
	{
		const INT N = Row.Num();
		INT Extra = 0;
		// N can be 0, because a first tab wider than Room closes a row that is still empty; the
		// test keeps the divisions below from dividing by zero.
		if (bStretchRows && N > 0)
		{
			UGUIStyles* S = Row(0)->Style;
			const INT Borders = S ? S->BorderInsets[0] + S->BorderInsets[2] : 0;
			// Spare width is shared equally, less a share of the first tab's borders. With Room
			// 400, three tabs totalling 310 and borders of 8, E is 90 / 3 - 8 / 3 = 30 - 2 = 28,
			// the second division being in integers.
			const FLOAT E = (Room - RowWidth) / FLOAT(N) - FLOAT(Borders / N);
			// Rounding goes down on both sides of zero: 28.7 adds 28 and -0.5 takes off 1, so a
			// stretched row does not grow past its share.
			Extra = E < 0.f ? appFloor(E) : appTrunc(E);
		}
		// Rows closed because they were full start 3 units further in than the last row.
		INT X = bLast ? appTrunc(L + FLOAT(BL)) : appTrunc(L + FLOAT(BL) + 3.f);
		for (INT i = 0; i < N; i++)
		{
			const FLOAT Width = Widths(i) + FLOAT(Extra);
			Row(i)->SetAdjustedDims(Width, R, FLOAT(X), FLOAT(Y));
			X = appTrunc(FLOAT(X) + Width);
		}
		Y = bTabsOnTop ? appTrunc(FLOAT(Y) + R) : appTrunc(FLOAT(Y) - R);
		Row.Empty();
		Widths.Empty();
		RowWidth = 0.f;
	};
	INT Tabs = 0;
	for (INT i = 0; i < TabButtons.Num(); i++)
	{
		UGUITabButton* Tab = TabButtons(i);
		if (!Tab)
			continue;
		Tabs++;
		const FLOAT Width = TabWidth(Tab, Canvas);
		if (RowWidth + Width > Room)
			CloseRow(0);
		Row.AddItem(Tab);
		Widths.AddItem(Width);
		RowWidth += Width;
	}
	INT EdgeY = 0;
	if (Tabs)
	{
		// The loop closes a row only when the next tab does not fit, so the last one is closed
		// here. Y has then moved past it: with tabs on top, a first row at 100 and R = 20, two
		// rows leave EdgeY at 140.
		CloseRow(1);
		EdgeY = Y;
	}
	// Without bPlacePanels the tabs have their places, but neither they nor their panels get
	// PreDraw from here.
	if (!bPlacePanels)
		return;
	for (INT i = 0; i < TabButtons.Num(); i++)
	{
		UGUITabButton* Tab = i < TabButtons.Num() ? TabButtons(i) : nullptr;
		if (!Tab)
			continue;
		Tab->SaveCanvasState(Canvas);
		Tab->PreDraw(Canvas);
		Tab->RestoreCanvasState(Canvas);
		UGUITabPanel* P = Tab->TabPanel;
		if (!P)
			continue;
		// The current and incoming panels are placed on each pass. Others are placed only until
		// their bounds are valid, so a hidden panel can keep old bounds after a resize, though its
		// PreDraw still runs.
		if (!(P->bBoundsValid && Tab != CurrentTab && Tab != IncomingTab))
		{
			const FLOAT Edge = FLOAT(EdgeY);
			const FLOAT PT = bTabsOnTop ? Edge : T + FLOAT(BT);
			FLOAT PH;
			if (PanelFloor)
				PH = PanelFloor->ActualTop() - Edge - (bTabsOnTop ? 0.f : T);
			else if (!bTabsOnTop)
				PH = Edge - T;
			else if (H - (Edge - T) > H)
				PH = H - (Edge - T);
			else
				PH = MenuOwner ? MenuOwner->ActualHeight() - (Edge - MenuOwner->ActualTop()) : H - (Edge - T);
			P->SetAdjustedDims(W, PH, L, PT + 1.f);
		}
		P->SaveCanvasState(Canvas);
		P->PreDraw(Canvas);
		P->RestoreCanvasState(Canvas);
	}
	unguard;
}

void UGUITabControl::Draw(UCanvas* Canvas)
{
	guard(UGUITabControl::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	const FLOAT BX = Bounds[0], BY = Bounds[1], BW = Bounds[2] - Bounds[0], BH = Bounds[3] - Bounds[1];
	// The focused look is for the control itself; once a child has the focus the frame is drawn as
	// normal.
	if (FrameStyle)
		FrameStyle->Draw(Canvas, MenuState == MS_Focused && !FocusedChild ? MS_Focused : MS_Normal, BX, BY, BW, BH);
	if (FrameImage)
		Canvas->DrawTileScaleBound(FrameImage, BX, BY, BW, BH);
	for (INT i = 0; i < TabButtons.Num(); i++)
	{
		UGUITabButton* Tab = TabButtons(i);
		if (!Tab)
			continue;
		Tab->SaveCanvasState(Canvas);
		UGUIComponentEvents::OnDraw_Parms Parms{Canvas, 0};
		appGUIDelegate(Tab, RIRARADEDE_OnDraw, Tab->OnDraw, &Parms);
		if (!appGUITrue(Parms.ReturnValue))
			Tab->Draw(Canvas);
		Tab->RestoreCanvasState(Canvas);
	}
	FLOAT F = 0.f;
	if (FadeRemaining > 0.f && IncomingTab && IncomingTab->TabPanel)
	{
		// The fade is counted down here, so it advances only while the control is drawn.
		FadeRemaining -= Controller->RenderDelta;
		// Written as a negation so that a value that is no number also ends the fade.
		if (!(FadeRemaining > 0.f))
		{
			FadeRemaining = 0.f;
			UGUITabControlEvents::MakeTabActive_Parms Parms{IncomingTab};
			// Raised as an event so that script can make the switch, which may change CurrentTab;
			// it is therefore read again below.
			appGUIEvent(this, RIRARADEDE_MakeTabActive, &Parms);
		}
		else
		{
			// A fade with no length (or no number) shows the incoming panel.
			const FLOAT Seconds = IncomingTab->TabPanel->FadeSeconds;
			// F is the share left to the outgoing panel. With FadeSeconds 0.5 and 0.2 remaining it
			// is 0.4, so the current panel draws at 0.4 and the incoming one at 0.6.
			F = Seconds > 0.f ? GUIClamp(FadeRemaining / Seconds, 0.f, 1.f) : 0.f;
			if (!std::isfinite(F))
				F = 0.f;
		}
	}
	if (!CurrentTab)
		return;
	if (UGUITabPanel* P = CurrentTab->TabPanel)
	{
		if (F > 0.f)
		{
			Canvas->bOverrideAlpha = 1;
			Canvas->OverrideAlpha = F;
		}
		DrawPanel(P, Canvas);
		if (F > 0.f)
		{
			Canvas->bOverrideAlpha = 1;
			Canvas->OverrideAlpha = 1.f - F;
		}
	}
	if (IncomingTab)
	{
		if (IncomingTab->TabPanel)
			DrawPanel(IncomingTab->TabPanel, Canvas);
		// The override is switched off again so that the fade does not reach what is drawn next.
		Canvas->bOverrideAlpha = 0;
		Canvas->OverrideAlpha = 255.f;
	}
	if (CurrentTab)
		CurrentTab->RestoreCanvasState(Canvas);
	unguard;
}

UGUIComponent* UGUITabControl::UnderCursor(FLOAT MouseX, FLOAT MouseY)
{
	guard(UGUITabControl::UnderCursor);
	// The current tab is asked first, and may answer with itself or with something inside its
	// panel.
	if (CurrentTab)
		if (UGUIComponent* Found = CurrentTab->UnderCursor(MouseX, MouseY))
			return Found;
	// Draw paints the tabs in ascending order, so searching backwards finds the topmost where two
	// overlap.
	for (INT i = TabButtons.Num() - 1; i >= 0; i--)
	{
		UGUITabButton* Tab = i < TabButtons.Num() ? TabButtons(i) : nullptr;
		if (!Tab || Tab == CurrentTab)
			continue;
		if (UGUIComponent* Found = Tab->UnderCursor(MouseX, MouseY))
			return Found;
	}
	return nullptr;
	unguard;
}

UBOOL UGUITabControl::SpecialHit(UBOOL bForce)
{
	if (UGUIComponent::SpecialHit(bForce))
		return 1;
	return CurrentTab && CurrentTab->TabPanel ? CurrentTab->TabPanel->SpecialHit(bForce) : 0;
}

UBOOL UGUITabControl::MousePressed(UBOOL bRepeat)
{
	guard(UGUITabControl::MousePressed);
	// The current panel has first claim on the press, then the other tabs. The current tab's own
	// button is skipped, so a press there goes on to the base class.
	if (CurrentTab && CurrentTab->TabPanel && CurrentTab->TabPanel->MousePressed(bRepeat))
		return 1;
	for (INT i = 0; i < TabButtons.Num(); i++)
	{
		UGUITabButton* Tab = TabButtons(i);
		if (Tab && Tab != CurrentTab && Tab->MousePressed(bRepeat))
			return 1;
	}
	return UGUIComponent::MousePressed(bRepeat);
	unguard;
}

UBOOL UGUITabControl::MouseReleased()
{
	guard(UGUITabControl::MouseReleased);
	if (CurrentTab && CurrentTab->TabPanel && CurrentTab->TabPanel->MouseReleased())
		return 1;
	for (INT i = 0; i < TabButtons.Num(); i++)
	{
		UGUITabButton* Tab = i < TabButtons.Num() ? TabButtons(i) : nullptr;
		if (Tab && Tab != CurrentTab && Tab->MouseReleased())
			return 1;
	}
	return UGUIComponent::MouseReleased();
	unguard;
}

UBOOL UGUITabControl::IsFocusedOn(UGUIComponent* C)
{
	// A tab button counts as focused when it is the current tab or the controller's active
	// control; anything else must be what GetFocused returns. Null is never focused.
	if (C && C->IsA(UGUITabButton::StaticClass()) && (C == CurrentTab || (Controller && C == Controller->ActiveControl)))
		return 1;
	return C && C == GetFocused();
}

void UGUITabControl::ResetCounter()
{
	guard(UGUITabControl::ResetCounter);
	UGUIMultiComponent::ResetCounter();
	for (INT i = 0; i < TabButtons.Num(); i++)
		if (TabButtons(i))
			TabButtons(i)->ResetCounter();
	unguard;
}

void UGUITabButton::Draw(UCanvas* Canvas)
{
	guard(UGUITabButton::Draw);
	if (!PassesDrawGate(Canvas))
		return;
	// MenuState is swapped only while the base class draws, so the look changes but the button's
	// real state does not.
	const BYTE Saved = MenuState;
	// The forced hover look wins over the focused one. Otherwise a tab looks focused when its
	// panel has the owner's focus or it is its tab control's current tab.
	if (bForceHoverLook)
		MenuState = MS_Hovered;
	else if ((TabPanel && MenuOwner && MenuOwner->GetFocused() == TabPanel) ||
	         (MenuOwner && MenuOwner->IsA(UGUITabControl::StaticClass()) &&
	          static_cast<UGUITabControl*>(MenuOwner)->CurrentTab == this))
		MenuState = MS_Focused;
	UGUIButton::Draw(Canvas);
	MenuState = Saved;
	unguard;
}

UGUIComponent* UGUITabButton::UnderCursor(FLOAT MouseX, FLOAT MouseY)
{
	guard(UGUITabButton::UnderCursor);
	// The button's own area comes first; the panel is searched only when bPanelUnderCursor is set.
	if (UGUIComponent::UnderCursor(MouseX, MouseY))
		return this;
	return bPanelUnderCursor && TabPanel ? TabPanel->UnderCursor(MouseX, MouseY) : nullptr;
	unguard;
}
