// Context menus and tool tips: the menu's size from its items, kept on
// screen, the item under the pointer, items, separators and the
// highlighted item over a shadow, its keys; the tip's lines, position
// request, box, shadow and lines.
#include "ZrGUIPrivate.h"

namespace
{
// A style's shadow and box: the modulation scaled for the shadow, then put
// back for the box.
void ShadowAndBox(UCanvas* Canvas, UGUIStyles* Style, BYTE State, FLOAT L, FLOAT T, FLOAT W, FLOAT H, FLOAT ShadowAlpha)
{
	// The saved scale is the base for both draws, so a menu that is itself dimmed gets a dimmed
	// shadow. Full white at ShadowAlpha 0.75 turns into 0.2, 0.2, 0.2, 0.75 for the first draw.
	const FPlane Saved = Canvas->ColorScale;
	Canvas->ColorScale = FPlane(Saved.X * 0.2f, Saved.Y * 0.2f, Saved.Z * 0.2f, Saved.W * ShadowAlpha);
	// The shadow has the box's size and goes first, three units right and down, so the box covers
	// all but a strip along its right and bottom edges.
	Style->Draw(Canvas, State, L + 3.f, T + 3.f, W, H);
	Canvas->ColorScale = Saved;
	Style->Draw(Canvas, State, L, T, W, H);
}

} // namespace

UBOOL UGUIContextMenu::IsSeparator(INT i) const
{
	// The range test comes before the item is read, so callers may pass a HighlightedItem of -1 or
	// one past the last row.
	return i >= 0 && i < ContextItems.Num() && ContextItems(i) == TEXT("-");
}

void UGUIContextMenu::PreDraw(UCanvas* Canvas)
{
	guard(UGUIContextMenu::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	// The highlight follows the pointer only when it has moved; a row picked with the arrow keys
	// therefore stays while the pointer rests. The hit test uses the bounds and row height of the
	// previous pass, since both are measured again below.
	if (Controller->HasMouseMoved(0.f))
		UpdateIndex(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY));
	UGUIComponentEvents::OnPreDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(this, RIRARADEDE_OnPreDraw, OnPreDraw, &Parms);
	if (appGUITrue(Parms.ReturnValue))
		return;
	if (!ContextItems.Num() || !Style)
	{
		RestoreCanvasState(Canvas);
		return;
	}
	WinHeight = 0.f;
	// With at least one item the first measured width replaces the -1, so it never reaches
	// WinWidth.
	INT Widest = -1;
	for (INT i = 0; i < ContextItems.Num(); i++)
	{
		FLOAT XL = 0.f, YL = 0.f;
		Style->TextSize(Canvas, MS_Normal, *ContextItems(i), XL, YL, FontSize);
		Widest = GUIMax(Widest, appTrunc(XL));
		WinHeight += YL;
		// The last item's height, cut to a whole number, stands for all rows. UpdateIndex divides
		// by it.
		RowHeight = appTrunc(YL);
	}
	// Insets 0 and 2 are the left and right borders, 1 and 3 the top and bottom. A widest text of
	// 120 with side insets of 8 gives a WinWidth of 136.
	WinWidth = FLOAT(Widest + Style->BorderInsets[0] + Style->BorderInsets[2]);
	WinHeight += FLOAT(Style->BorderInsets[1] + Style->BorderInsets[3]);
	// At ResX 800 a menu 136 wide opened at 750 would end at 886, so it moves left to 659 and
	// keeps a gap of 5. The height is handled the same way.
	if (FLOAT(Controller->ResX) < WinLeft + WinWidth)
		WinLeft = FLOAT(Controller->ResX) - WinWidth - 5.f;
	if (FLOAT(Controller->ResY) < WinTop + WinHeight)
		WinTop = FLOAT(Controller->ResY) - WinHeight - 5.f;
	// This waits until size and position are settled, because Draw and the hit test work from
	// Bounds and InnerBounds.
	UpdateBounds();
	unguard;
}

// Each early return clears the highlight to -1, so a choice from an earlier position can't survive
// a pointer that has left the menu.
void UGUIContextMenu::UpdateIndex(INT X, INT Y)
{
	guard(UGUIContextMenu::UpdateIndex);
	if (!PassesInputGate())
	{
		HighlightedItem = -1;
		return;
	}
	// A bound handler can only rule the position out; when it returns true the box test below
	// still decides. Without a handler that test decides alone.
	if (appGUIIsBound(OnContextHitTest))
	{
		UGUIContextMenuEvents::OnContextHitTest_Parms Parms{FLOAT(X), FLOAT(Y), 0};
		appGUIGuardedDelegate(this, RIRARADEDE_OnContextHitTest, OnContextHitTest, &Parms);
		if (!appGUITrue(Parms.ReturnValue))
		{
			HighlightedItem = -1;
			return;
		}
	}
	// A row height of 0 or less (nothing measured yet) has no items.
	if (!GUIInside(Bounds, FLOAT(X), FLOAT(Y)) || RowHeight <= 0)
	{
		HighlightedItem = -1;
		return;
	}
	// With the inner top at 100 and rows of 16, a Y of 140 gives 2.5 and so row 2. A pointer on
	// the bottom border can yield an index equal to the item count, which is why KeyEvent checks
	// the range before it reports a choice.
	HighlightedItem = appTrunc((FLOAT(Y) - InnerBounds[1]) / FLOAT(RowHeight));
	unguard;
}

void UGUIContextMenu::Draw(UCanvas* Canvas)
{
	guard(UGUIContextMenu::Draw);
	if (!ContextItems.Num() || !PassesDrawGate(Canvas) || !Style)
		return;
	// The early return sits above this save, so each save here is matched by the restore at the
	// end.
	SaveCanvasState(Canvas);
	ShadowAndBox(Canvas, Style, MS_Normal, WinLeft, WinTop, WinWidth, WinHeight, 0.75f);
	UGUIComponentEvents::OnDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(this, RIRARADEDE_OnDraw, OnDraw, &Parms);
	// A handler that returns true replaces the rows only; the shadow and the box are already on
	// the canvas.
	if (!appGUITrue(Parms.ReturnValue))
	{
		const FLOAT X = FLOAT(appTrunc(InnerBounds[0])), W = FLOAT(appTrunc(InnerBounds[2] - InnerBounds[0]));
		FLOAT Y = FLOAT(appTrunc(InnerBounds[1]));
		UMaterial* Tile = Controller->GetPlainTile();
		for (INT i = 0; i < ContextItems.Num(); i++)
		{
			FLOAT XL = 0.f, YL = 0.f;
			// Rows are measured again because each one advances Y by its own height, and
			// separators take up a full row too.
			Style->TextSize(Canvas, MS_Normal, *ContextItems(i), XL, YL, FontSize);
			// The separator's bar is 3 high and centred in its row: at Y 100 with a height of 16
			// it starts at 107.
			if (IsSeparator(i))
				Canvas->DrawTile(Tile, X, FLOAT(appTrunc(Y + YL * 0.5f - 1.f)), W, 3.f, 0.f, 0.f, 64.f, 64.f,
				                 Canvas->DrawDepth, GUIColorPlane(Style->TextColors[MS_Focused]), FPlane(0, 0, 0, 0));
			else if (i == HighlightedItem && SelectedItemStyle)
			{
				// The bar has to be drawn before the text, or it would cover it. Without a
				// SelectedItemStyle the row falls through to the normal look.
				Canvas->DrawTile(Tile, X, Y, W, YL, 0.f, 0.f, 64.f, 64.f, Canvas->DrawDepth,
				                 GUIColorPlane(SelectedItemStyle->BackColors[MS_Focused]), FPlane(0, 0, 0, 0));
				SelectedItemStyle->DrawText(Canvas, MS_Focused, X, Y, XL, YL, 0, *ContextItems(i), FontSize);
			}
			else
				Style->DrawText(Canvas, MS_Normal, X, Y, XL, YL, 0, *ContextItems(i), FontSize);
			// Cutting to a whole number keeps the next row on a pixel edge: 100 plus 15.6
			// continues at 115.
			Y = FLOAT(appTrunc(Y + YL));
		}
	}
	RestoreCanvasState(Canvas);
	unguard;
}

// A bound OnClose may refuse by returning false; the menu then stays open and the caller gets 0.
UBOOL UGUIContextMenu::Close()
{
	guard(UGUIContextMenu::Close);
	if (appGUIIsBound(OnClose))
	{
		UGUIContextMenuEvents::OnClose_Parms Parms{this, 0};
		appGUIGuardedDelegate(this, RIRARADEDE_OnClose, OnClose, &Parms);
		if (!appGUITrue(Parms.ReturnValue))
			return 0;
	}
	// The controller's pointer is cleared only if it still names this menu, so closing another one
	// leaves the open menu alone.
	if (Controller && Controller->ContextMenu == this)
		Controller->ContextMenu = nullptr;
	return 1;
	unguard;
}

UBOOL UGUIContextMenu::KeyEvent(BYTE& Key, BYTE& Action, FLOAT /*Delta*/)
{
	guard(UGUIContextMenu::KeyEvent);
	if (!PassesInputGate())
		return 0;
	// Presses and holds are swallowed without effect, which keeps them from the pages beneath; the
	// menu acts on releases alone.
	if (Action != IST_Release)
		return 1;
	const INT Count = ContextItems.Num();
	switch (Key)
	{
	case GK_LeftMouse:
	case GK_Enter:
		if (appGUIIsBound(OnSelect) && HighlightedItem >= 0 && HighlightedItem < Count)
		{
			// The handler is script and may move the highlight, so the separator test below uses
			// the index that was reported.
			const INT Chosen = HighlightedItem;
			UGUIContextMenuEvents::OnSelect_Parms Parms{this, Chosen};
			appGUIGuardedDelegate(this, RIRARADEDE_OnSelect, OnSelect, &Parms);
			// This break leaves the switch and skips Close: choosing a separator keeps the menu
			// open. With no handler or no valid row, control goes straight to Close.
			if (IsSeparator(Chosen))
				break;
		}
		Close();
		break;
	case GK_Up:
	case GK_NumPad8:
		// One step up, then past any separators. In a menu of A, -, B, going up from 2 reaches 1,
		// sees the separator and ends on 0. The loop stops at row 0 whatever it holds.
		if (HighlightedItem > 0)
			HighlightedItem--;
		while (HighlightedItem >= 1 && HighlightedItem <= Count - 1 && IsSeparator(HighlightedItem))
			HighlightedItem--;
		break;
	case GK_Down:
	case GK_NumPad2:
		// From -1 the first step lands on row 0. The skip loop stops at the last row, so the index
		// can't run past the items.
		if (HighlightedItem < Count - 1)
			HighlightedItem++;
		while (HighlightedItem >= 0 && HighlightedItem <= Count - 2 && IsSeparator(HighlightedItem))
			HighlightedItem++;
		break;
	case GK_Escape:
		Close();
		break;
	default:
		break;
	}
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Tool tips.
-----------------------------------------------------------------------------*/

UGUIFont* UGUIToolTip::TipFont()
{
	if (!Style || !MenuOwner)
		return nullptr;
	// The tip's own rule: entry 5 + the owner's state times the font size.
	const INT Entry = 5 + INT(MenuOwner->MenuState) * INT(FontSize);
	// A state of 2 with font size 1 gives entry 7. An entry outside the 15 fonts yields null, and
	// both PreDraw and Draw then give up.
	return Entry >= 0 && Entry < 15 ? Style->Fonts[Entry] : nullptr;
}

void UGUIToolTip::PreDraw(UCanvas* Canvas)
{
	guard(UGUIToolTip::PreDraw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponentEvents::OnPreDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(this, RIRARADEDE_OnPreDraw, OnPreDraw, &Parms);
	if (appGUITrue(Parms.ReturnValue) || !TipText.Len())
		return;
	UGUIFont* FontObject = TipFont();
	if (!FontObject)
		return;
	// The wrapped lines are kept between frames and built only when the list is empty; SetTip
	// empties it when the text changes.
	if (!Lines.Num())
	{
		if (!bMultiLine)
			Lines.AddItem(TipText);
		else
		{
			UGUIFontEvents::GetFont_Parms Font{appTrunc(Canvas->ClipWidth), nullptr};
			appGUIEvent(FontObject, RIRARADEDE_GetFont, &Font);
			// MaxWidth is a fraction of the canvas: 800 wide at 0.25 with side insets of 5 leaves
			// 190 for the text.
			const FLOAT Width = Canvas->ClipWidth * MaxWidth - FLOAT(Style->BorderInsets[0] + Style->BorderInsets[2]);
			Canvas->WrapStringToArray(*TipText, &Lines, Width, Font.ReturnValue, '\n');
		}
	}
	// Draw shows nothing while bPositionPending is set, so the tip can't flash at an old place
	// before the event has dealt with it.
	if (bPositionPending || bTrackMouse)
	{
		UGUIToolTipEvents::UpdatePosition_Parms Position{Canvas};
		appGUIEvent(this, RIRARADEDE_UpdatePosition, &Position);
	}
	UpdateBounds();
	unguard;
}

void UGUIToolTip::Draw(UCanvas* Canvas)
{
	guard(UGUIToolTip::Draw);
	if (!bVisible || !PassesDrawGate(Canvas) || bPositionPending)
		return;
	UGUIComponentEvents::OnDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(this, RIRARADEDE_OnDraw, OnDraw, &Parms);
	// A font from TipFont also proves that Style and MenuOwner are set, which the lines below rely
	// on.
	if (appGUITrue(Parms.ReturnValue) || !TipText.Len() || !TipFont())
		return;
	const BYTE State = MenuOwner->MenuState < MS_MAX ? MenuOwner->MenuState : BYTE(MS_Normal);
	ShadowAndBox(Canvas, Style, State, WinLeft, WinTop, WinWidth, WinHeight, 0.3f);
	const INT* B = Style->BorderInsets;
	const FLOAT X = WinLeft + FLOAT(B[0]);
	FLOAT Y = WinTop + FLOAT(B[1]);
	for (INT i = 0; i < Lines.Num(); i++)
	{
		FLOAT XL = 0.f, YL = 0.f;
		Style->TextSize(Canvas, State, *Lines(i), XL, YL, FontSize);
		Style->DrawText(Canvas, State, X, Y, WinWidth - FLOAT(B[0] + B[2]), YL, 0, *Lines(i), FontSize);
		Y += YL;
		// The test follows the draw, so the line that crosses the bottom border is still shown and
		// the ones after it are dropped.
		if (Y > WinTop + WinHeight - FLOAT(B[3]))
			break;
	}
	unguard;
}

void UGUIToolTip::SetTip(const FString& NewTip)
{
	if (appStricmp(*NewTip, *TipText) != 0)
	{
		TipText = NewTip;
		Lines.Empty();
	}
	// A new text may need a new place, so a visible tip is hidden until its position is worked out
	// again.
	if (bVisible)
		bPositionPending = 1;
}

void UGUIToolTip::execSetTip(FFrame& Stack, void*)
{
	P_GET_STR(NewTip);
	P_FINISH;
	SetTip(NewTip);
}
