// The list base and its layouts: the vertical list's row height and page
// size, the rows with their selection backgrounds and drag outlines, hot
// tracking; the horizontal list's columns; the circular strip that may
// wrap; the list box that keeps its list and scroll bar side by side.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// The whole part (truncation toward zero) of a pixel value.
FLOAT ListWhole(FLOAT V)
{
	// Unlike floor this moves negative values toward zero: -3.7 becomes -3.
	return std::trunc(V);
}

// floor(Offset / Size) as a cell number, or none for a size that is no
// positive number (the caller tracks nothing then).
UBOOL ListCellAt(FLOAT Offset, FLOAT Size, INT& Cell)
{
	// The negated test also catches NaN. On a 0 result Cell is left as it was.
	if (!(Size > 0.f) || !std::isfinite(Size))
		return 0;
	// Floor, so that an offset before the first cell gives -1 rather than 0: for cells of 20, an
	// offset of 45 is cell 2 and -5 is cell -1.
	const double C = std::floor(double(Offset) / double(Size));
	if (!std::isfinite(C))
		return 0;
	// Clamped before the cast, since converting a floating value outside the INT range is
	// undefined.
	Cell = INT(GUIClamp(C, -1.0e9, 1.0e9));
	return 1;
}

// The list boxes already warned of a List that is no list.
FObjectWarnList& ListBoxWarned()
{
	// Created on first use and shared by all list boxes, so each box object warns once.
	static FObjectWarnList Warned(TEXT("GUIListBoxBase"), 1024);
	return Warned;
}
} // namespace

/*-----------------------------------------------------------------------------
    What the layouts share.
-----------------------------------------------------------------------------*/

INT UGUIListBase::CellsIn(FLOAT Room, FLOAT Size)
{
	// A size that is zero, negative or no number counts as no cells, which makes the drawing loops
	// run zero times instead of dividing by it.
	if (!(Size > 0.f) || !std::isfinite(Size) || !std::isfinite(Room))
		return 0;
	// Whole cells only: a room of 100 with cells of 30 gives 3. A negative room gives 0, and the
	// cap keeps the cast in range.
	const double N = std::floor(double(Room) / double(Size));
	return N <= 0.0 ? 0 : N >= 1.0e9 ? 1000000000 : INT(N);
}

// An empty list draws nothing, not even its background, unless bVisibleWhenEmpty is set.
UBOOL UGUIListBase::PassesListDrawGate(UCanvas* Canvas)
{
	return bVisible && PassesDrawGate(Canvas) && (ItemCount > 0 || bVisibleWhenEmpty);
}

// Tracking needs a moved mouse, so an index chosen by other means stays while the mouse rests. The
// list must also be the active control on the active page.
UBOOL UGUIListBase::WantsHotTrack()
{
	return bHotTrack && Controller->HasMouseMoved(0.f) && Controller->ActiveControl == this &&
	       Controller->ActivePage == ParentPage;
}

// Callers come here only when the tracked item differs from the old one, so the sound and the
// delegate do not repeat on every frame.
void UGUIListBase::NotifyTrack(INT OldIndex)
{
	if (bHotTrackSound)
		Controller->PlayComponentSound(7);
	UGUIListBaseEvents::OnTrack_Parms Parms{this, OldIndex};
	appGUIGuardedDelegate(this, RIRARADEDE_OnTrack, OnTrack, &Parms);
}

// During a drag the selected items are pending, and so is the item at DropIndex even if it is not
// selected. Outside a drag nothing is.
UBOOL UGUIListBase::IsPendingItem(INT i)
{
	return (bDropSource || bDropTarget) && (SelectedItems.FindItemIndex(i) != INDEX_NONE || i == DropIndex);
}

// A nonzero result means the delegate has drawn the item; the callers then skip their own
// background and DrawItem.
UBOOL UGUIListBase::CallOnDrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                                   UBOOL bPending)
{
	UGUIListBaseEvents::OnDrawItem_Parms Parms{Canvas, Item, X, Y, W, H, bSelected ? 1u : 0u, bPending ? 1u : 0u};
	return appGUIGuardedDelegate(this, RIRARADEDE_OnDrawItem, OnDrawItem, &Parms);
}

// The fallback for cells without a selection image: the plain tile tinted with the given colour.
void UGUIListBase::FillCell(UCanvas* Canvas, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, const FColor& Tint)
{
	Canvas->DrawTile(Controller->GetPlainTile(), X, Y, W, H, 0.f, 0.f, 32.f, 32.f, Canvas->DrawDepth,
	                 GUIColorPlane(Tint), FPlane(0, 0, 0, 0));
}

/*-----------------------------------------------------------------------------
    Vertical lists.
-----------------------------------------------------------------------------*/

void UGUIVertList::PreDraw(UCanvas* Canvas)
{
	guard(UGUIVertList::PreDraw);
	// Works out ItemHeight and from it ItemsPerPage, which Draw and the hot tracking rely on. Each
	// early return below keeps the values of the last full pass.
	UGUIComponent::PreDraw(Canvas);
	if (!PassesDrawGate(Canvas) || !Style)
		return;
	UGUIFont* FontObject = Style->FontAt(FontSize, MenuState);
	if (!FontObject)
		return;
	UGUIFontEvents::GetFont_Parms Font{appTrunc(Canvas->ClipWidth), nullptr};
	appGUIEvent(FontObject, RIRARADEDE_GetFont, &Font);
	if (!Font.ReturnValue)
		return;
	// Put on the canvas before the delegate call, so that a GetItemHeight handler can measure with
	// the list's font.
	Canvas->TextFont = Font.ReturnValue;
	if (appGUIIsBound(GetItemHeight))
	{
		UGUIVertListEvents::GetItemHeight_Parms Parms{Canvas, 0.f};
		appGUIGuardedDelegate(this, RIRARADEDE_GetItemHeight, GetItemHeight, &Parms);
		// A handler that leaves the value at 0 yields a page of 0 rows, and Draw then shows none.
		ItemHeight = Parms.ReturnValue;
	}
	else
	{
		FLOAT XL = 0.f, YL = 0.f;
		Canvas->ClippedStrLen(Font.ReturnValue, 1.f, 1.f, XL, YL, TEXT("WQ,2"));
		ItemHeight = YL;
	}
	// Must come after the height is known; an inner height of 200 with rows of 18 holds 11 whole
	// rows.
	ItemsPerPage = CellsIn(InnerBounds[3] - InnerBounds[1], ItemHeight);
	unguard;
}

// Paints what lies under a row's text: the selection fill, then the drag outline over it. The row
// at DropIndex gets no fill for being pending, only for being selected.
void UGUIVertList::DrawRowBackground(UCanvas* Canvas, INT i, FLOAT X, FLOAT Y, FLOAT W, UBOOL bSelected, UBOOL bPending)
{
	const UBOOL bDrop = i == DropIndex;
	const BYTE State = MenuState;
	if (bSelected || (bPending && !bDrop))
	{
		if (SelectionStyle)
		{
			// The state indexes the style's arrays, so it is checked against MS_MAX first. A state
			// without an image falls back to its background colour.
			if (State < MS_MAX && SelectionStyle->Images[State])
				SelectionStyle->Draw(Canvas, State, X, Y, W, ItemHeight);
			else if (State < MS_MAX)
				FillCell(Canvas, X, Y, W, ItemHeight, SelectionStyle->BackColors[State]);
		}
		else if (State == MS_Focused || State == MS_Pressed)
		{
			// Without a selection style the fill appears only while the list is focused or
			// pressed.
			if (SelectionImage)
			{
				Canvas->PenColor = SelectionColor;
				Canvas->DrawTileStretched(SelectionImage, X, Y, W, ItemHeight);
			}
			else
				FillCell(Canvas, X, Y, W, ItemHeight, SelectionColor);
		}
	}
	if (bPending && OutlineStyle && State < MS_MAX && OutlineStyle->Images[State])
	{
		// The drop row's outline is drawn 1 pixel inside the row; dragged rows get a full-size
		// one.
		if (bDrop)
			OutlineStyle->Draw(Canvas, State, X + 1.f, Y + 1.f, W - 2.f, ItemHeight - 2.f);
		else
		{
			OutlineStyle->Draw(Canvas, State, X, Y, W, ItemHeight);
			// The copy follows the mouse, less the stored offset, and keeps the row's distance
			// from the list top, so several dragged rows stay stacked. With MouseY 300, an offset
			// of 10 and a row 36 below the top it lands at 326.
			if (DropState == 1)
				OutlineStyle->Draw(Canvas, State, Controller->MouseX - MouseOffset[0],
				                   Controller->MouseY - MouseOffset[1] + (Y - InnerBounds[1]),
				                   MouseOffset[0] + MouseOffset[2], ItemHeight);
		}
	}
}

// Draws the frame, updates Index from the mouse, then draws one page of rows from Top, so a newly
// tracked row is highlighted in the same frame.
void UGUIVertList::Draw(UCanvas* Canvas)
{
	guard(UGUIVertList::Draw);
	UGUIComponent::Draw(Canvas);
	if (!PassesListDrawGate(Canvas))
		return;
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	const FLOAT X = ListWhole(InnerBounds[0]), W = ListWhole(InnerBounds[2] - InnerBounds[0]);
	FLOAT Y = ListWhole(InnerBounds[1]);
	if (WantsHotTrack())
	{
		const INT OldIndex = Index;
		INT Row = 0;
		// Leaving the list clears the index without a track notice.
		if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
			Index = -1;
		else if (ListCellAt(Controller->MouseY - InnerBounds[1], ItemHeight, Row))
		{
			// Added in 64 bits so that a large Top cannot overflow. Below the last row the last
			// item is tracked: Top 10 and row 3 of 12 items give 13, cut to 11.
			Index = GUIMin(INT(GUIClamp(SQWORD(Top) + Row, SQWORD(-1), SQWORD(MAXINT))), ItemCount - 1);
			if (Index != OldIndex)
				NotifyTrack(OldIndex);
		}
	}
	// Script may change the page and the count while the rows draw.
	for (SQWORD i = Top; i < SQWORD(Top) + ItemsPerPage && i < ItemCount; i++)
	{
		const INT Item = INT(i);
		const UBOOL bSelected = Item == Index;
		const UBOOL bPending = IsPendingItem(Item);
		if (!CallOnDrawItem(Canvas, Item, X, Y, W, ItemHeight, bSelected, bPending))
		{
			DrawRowBackground(Canvas, Item, X, Y, W, bSelected, bPending);
			DrawItem(Canvas, Item, X, Y, W, ItemHeight, bSelected, bPending);
		}
		// Rows advance in whole pixels, with the fraction dropped each time: from 100 with a
		// height of 18.6 they stand at 100, 118 and 136.
		Y = ListWhole(Y + ItemHeight);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Horizontal lists.
-----------------------------------------------------------------------------*/

void UGUIHorzList::Draw(UCanvas* Canvas)
{
	guard(UGUIHorzList::Draw);
	UGUIComponent::Draw(Canvas);
	if (!PassesListDrawGate(Canvas))
		return;
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	// The page size is worked out here, before tracking and the loop use it, from the width of one
	// column.
	ItemsPerPage = CellsIn(InnerBounds[2] - InnerBounds[0], ItemWidth);
	FLOAT X = ListWhole(InnerBounds[0]);
	const FLOAT Y = ListWhole(InnerBounds[1]), W = ListWhole(ItemWidth), H = ListWhole(InnerBounds[3] - InnerBounds[1]);
	// Tracking changes this local highlight and leaves Index alone, unlike the vertical list;
	// NotifyTrack therefore gets Index as the old item.
	INT Highlight = Index;
	if (WantsHotTrack())
	{
		INT Column = 0;
		if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
			Highlight = -1;
		else if (ListCellAt(Controller->MouseX - InnerBounds[0], ItemWidth, Column))
		{
			Highlight = GUIMin(INT(GUIClamp(SQWORD(Top) + Column, SQWORD(-1), SQWORD(MAXINT))), ItemCount - 1);
			if (Highlight != Index)
				NotifyTrack(Index);
		}
	}
	if (SelectionStyle && MenuState < MS_MAX)
	{
		// The style's values overwrite the list's own SelectionImage and SelectionColor, and stay
		// there after the draw.
		SelectionImage = SelectionStyle->Images[MenuState];
		SelectionColor = SelectionStyle->TextColors[MenuState];
	}
	for (SQWORD i = Top; i < SQWORD(Top) + ItemsPerPage && i < ItemCount; i++)
	{
		const INT Item = INT(i);
		const UBOOL bSelected = Item == Highlight;
		const UBOOL bPending = IsPendingItem(Item);
		if (!CallOnDrawItem(Canvas, Item, X, Y, W, H, bSelected, bPending))
		{
			// The highlighted item is drawn with MenuState switched to hovered. The outline and
			// DrawItem read that field, so it is restored after the item; otherwise the following
			// ones would look hovered too.
			const BYTE Saved = MenuState;
			if (bSelected)
			{
				// Tested before the switch to MS_Hovered, while the list's real state is still in
				// the field.
				if (MenuState == MS_Focused)
				{
					if (SelectionImage)
						Canvas->DrawTileStretched(SelectionImage, X, Y, W, H);
					else
						FillCell(Canvas, X, Y, W, H, SelectionColor);
				}
				MenuState = MS_Hovered;
			}
			if (bPending && OutlineStyle && MenuState < MS_MAX && OutlineStyle->Images[MenuState])
			{
				if (Item == DropIndex)
					OutlineStyle->Draw(Canvas, MenuState, X + 1.f, Y + 1.f, W - 2.f, H - 2.f);
				else
				{
					OutlineStyle->Draw(Canvas, MenuState, X, Y, W, H);
					if (DropState == 1)
						OutlineStyle->Draw(
						    Canvas, MenuState, Controller->MouseX - MouseOffset[0] + (X - InnerBounds[0]),
						    Controller->MouseY - MouseOffset[1], ItemWidth, MouseOffset[1] + MouseOffset[3]);
				}
			}
			DrawItem(Canvas, Item, X, Y, W, H, bSelected, bPending);
			MenuState = Saved;
		}
		X = ListWhole(X + ItemWidth);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Circular lists.
-----------------------------------------------------------------------------*/

void UGUICircularList::Draw(UCanvas* Canvas)
{
	guard(UGUICircularList::Draw);
	UGUIComponent::Draw(Canvas);
	if (!PassesListDrawGate(Canvas))
		return;
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	// A FixedCount of at least 1 sets the number of cells whatever their width.
	ItemsPerPage = FixedCount >= 1 ? FixedCount : CellsIn(InnerBounds[2] - InnerBounds[0], ItemWidth);
	// Without wrapping there are no more cells than items. With it items may repeat, so only the
	// fixed cell limit holds the count down.
	if (!bWrapItems)
		ItemsPerPage = GUIMin(ItemsPerPage, ItemCount);
	else
		ItemsPerPage = GUIMin(ItemsPerPage, INT(GUI_MAX_CIRCULAR_CELLS));
	// Without items there is nothing to wrap to: nothing drawn or tracked.
	if (ItemCount <= 0)
		return;
	const FLOAT N = FLOAT(ItemsPerPage), Wc = ListWhole(InnerBounds[2] - InnerBounds[0]);
	FLOAT X = ListWhole(InnerBounds[0]);
	// Centres the strip only when it is narrower than the list: three cells of 100 in 500 start
	// 100 further right.
	if (bCenterItems && N * ItemWidth < Wc)
		X = ListWhole(X + (Wc - N * ItemWidth) * 0.5f);
	// Spreads the unused width evenly, one gap per cell: four cells of 100 in 500 get 25 each. The
	// count test avoids dividing by zero.
	const FLOAT Gap = bSpreadItems && ItemsPerPage > 0 ? (Wc - N * ItemWidth) / N : 0.f;
	INT Highlight = Index;
	if (WantsHotTrack())
	{
		INT Column = 0;
		if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
			Highlight = -1;
		else if (ListCellAt(Controller->MouseX - InnerBounds[0], ItemWidth, Column))
		{
			// The remainder keeps the sign of the sum, hence the correction below: with 5 items, 7
			// becomes 2, and -1 stays -1 until 5 is added, giving 4.
			const SQWORD K = (SQWORD(Top) + Column) % ItemCount;
			Highlight = INT(K < 0 ? K + ItemCount : K);
			if (Highlight != Index)
				NotifyTrack(Index);
		}
	}
	const FLOAT Y = ListWhole(InnerBounds[1]), H = InnerBounds[3] - InnerBounds[1];
	for (SQWORD i = Top; i < SQWORD(Top) + ItemsPerPage; i++)
	{
		if (!bWrapItems && i >= ItemCount)
			break;
		// Script may empty the list while it draws.
		if (ItemCount <= 0)
			break;
		// The loop counts positions, not items; each is folded into 0 to ItemCount - 1 with the
		// count as it is now, since a delegate may have changed it.
		const SQWORD KM = i % ItemCount;
		const INT Item = INT(KM < 0 ? KM + ItemCount : KM);
		const UBOOL bSelected = Item == Highlight;
		const UBOOL bPending = IsPendingItem(Item);
		if (!CallOnDrawItem(Canvas, Item, X, Y, ListWhole(ItemWidth), ListWhole(H), bSelected, bPending))
		{
			// As in the horizontal list, hovered stands in for one item's draw and is then taken
			// back.
			const BYTE Saved = MenuState;
			if (bSelected)
			{
				if (MenuState == MS_Focused)
				{
					if (SelectionImage)
						Canvas->DrawTileStretched(SelectionImage, X, InnerBounds[1], ItemWidth, H);
					else
						FillCell(Canvas, X, InnerBounds[1], ItemWidth, H, SelectionColor);
				}
				MenuState = MS_Hovered;
			}
			DrawItem(Canvas, Item, X, InnerBounds[1], ItemWidth, H, bSelected, bPending);
			MenuState = Saved;
		}
		X = ListWhole(X + ItemWidth + Gap);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    List boxes.
-----------------------------------------------------------------------------*/

UGUIListBase* UGUIListBoxBase::GetList()
{
	// An empty List is quietly accepted, while an object of another class is warned of once per
	// box. Callers must handle null in both cases.
	if (!List)
		return nullptr;
	if (UGUIListBase* L = Cast<UGUIListBase>(List))
		return L;
	if (ListBoxWarned().First(this))
		GLog->Logf(NAME_Warning, TEXT("%s: List %s is no list; the box is not laid out"), GetName(), List->GetName());
	return nullptr;
}

// A page of 0 means no cell fits or no layout has run yet, so no bar is asked for then.
UBOOL UGUIListBoxBase::NeedsScrollBar(UGUIListBase* L)
{
	return L->ItemsPerPage > 0 && L->ItemsPerPage < L->ItemCount;
}

// Settles which of the two parts are visible before sizing them, because the list's width depends
// on whether the bar shows.
void UGUIListBoxBase::PreDraw(UCanvas* Canvas)
{
	guard(UGUIListBoxBase::PreDraw);
	UGUIComponent::PreDraw(Canvas);
	if (!ScrollBar || !List || !PassesDrawGate(Canvas))
		return;
	UGUIListBase* L = GetList();
	if (!L)
		return;
	if (bVisible)
	{
		// The event is sent only when the visibility really changes, and not at all when
		// bManualListVisibility leaves it to others.
		if (!bManualListVisibility && (L->bVisible != 0) != (L->ItemCount > 0))
		{
			UGUIComponentEvents::SetVisibility_Parms Parms{L->ItemCount > 0 ? 1u : 0u};
			appGUIEvent(L, RIRARADEDE_SetVisibility, &Parms);
		}
		// While the box is moved or resized the bar is hidden by its flag alone; the normal test
		// brings it back afterwards.
		if (bMoving || bResizing)
			ScrollBar->bVisible = 0;
		else
		{
			const UBOOL bNeed = NeedsScrollBar(L);
			if ((ScrollBar->bVisible != 0) != bNeed)
			{
				UGUIComponentEvents::SetVisibility_Parms Parms{bNeed ? 1u : 0u};
				appGUIEvent(ScrollBar, RIRARADEDE_SetVisibility, &Parms);
			}
		}
	}
	// The list gets the width the bar leaves, 300 less 16 making 284, but never under 2.
	const FLOAT Width = GUIMax(ActualWidth() - (ScrollBar->bVisible ? ScrollBar->ActualWidth() : 0.f), 2.f);
	L->SetAdjustedDims(Width, ActualHeight(), ActualLeft(), ActualTop());
	// The bar's left edge is taken from the list's new width, so the list must be sized first.
	ScrollBar->SetAdjustedDims(ScrollBar->ActualWidth(), ActualHeight(), ActualLeft() + L->ActualWidth(), ActualTop());
	PreDrawControls(Canvas);
	unguard;
}
