// The multi-option list: option rows laid out in a grid of equal cells,
// filled row by row or column by column, the selected one drawn last over
// its highlight; input to the focused option first, then to the others.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// A walk over the cells visits at most this many (script sets ItemCount).
constexpr INT GOptionListMaxCells = 4096;

// The lists already warned of a kind of bad data (one line each).
UBOOL OptionListWarnOnce(UObject* Who, INT Kind)
{
	// Kind indexes this array directly, so callers may pass 0 (an empty element) or 1 (a grid that
	// cannot be made) and nothing else; a third kind needs a larger array.
	static TArray<UObject*> Warned[2];
	if (Warned[Kind].FindItemIndex(Who) != INDEX_NONE)
		return 0;
	Warned[Kind].AddItem(Who);
	return 1;
}

// The left and right border insets of the list's style (none without one).
void OptionListInsets(UGUIStyles* Style, FLOAT& BL, FLOAT& BR)
{
	BL = Style ? FLOAT(Style->BorderInsets[0]) : 0.f;
	BR = Style ? FLOAT(Style->BorderInsets[2]) : 0.f;
}

// Script answers through the parameter block. ReturnValue starts at 0, so an item counts as hidden
// unless the event sets it.
UBOOL OptionListElementVisible(UGUIMultiOptionList* L, INT Item)
{
	UGUIMultiOptionListEvents::ElementVisible_Parms Parms{Item, 0};
	appGUIEvent(L, RIRARADEDE_ElementVisible, &Parms);
	return appGUITrue(Parms.ReturnValue);
}
} // namespace

// Turns an index into an option, or null for an index outside Elements (such as the -1 that
// CalculateIndex returns for no hit), for an empty element and for the list itself. The last test
// matters because the callers pass draws and input on to the result: a list holding itself would
// recurse without end.
UGUIMenuOption* UGUIMultiOptionList::OptionAt(INT Item)
{
	UGUIMenuOption* O = Elements.IsValidIndex(Item) ? Elements(Item) : nullptr;
	return O && static_cast<UObject*>(O) != this ? O : nullptr;
}

void UGUIMultiOptionList::WarnNullElement(INT Item)
{
	if (OptionListWarnOnce(this, 0))
		GLog->Logf(NAME_Warning, TEXT("Element %i of GUIMultiOptionList %s was NULL!"), Item, GetName());
}

// Fills Out with the item index and top left corner of each cell on the page, starting at Top. It
// returns 0 with Out empty when the column count or cell size makes no grid; the height test is
// written as a negated comparison so that NaN fails it too. Filling by rows skips a missing option
// and closes the gap, while filling by columns keeps its cell, so callers must still check
// OptionAt.
UBOOL UGUIMultiOptionList::LayoutCells(FLOAT StepX, TArray<FCell>& Out, INT Limit)
{
	Out.Empty();
	if (NumColumns < 1 || !(ItemHeight > 0.f) || !std::isfinite(ItemHeight) || !std::isfinite(ItemWidth))
		return 0;
	const FLOAT Left = InnerBounds[0];
	FLOAT X = Left, Y = InnerBounds[1];
	// The index arithmetic is 64 bits wide, so adding ItemsPerPage or a column step to a large Top
	// cannot wrap around.
	const SQWORD First = GUIMax(Top, 0);
	if (!bVerticalLayout)
	{
		INT Column = 0;
		// The page limit counts indices, not cells. With Top 4 and ItemsPerPage 6 the walk covers
		// items 4 to 9, and if item 5 is missing it yields five cells.
		for (SQWORD Idx = First; Idx < First + ItemsPerPage && Idx < ItemCount && Out.Num() < Limit; Idx++)
		{
			if (!OptionAt(INT(Idx)))
				continue;
			if (Column >= NumColumns)
			{
				Column = 0;
				X = Left;
				Y += ItemHeight;
			}
			Out.AddItem(FCell{INT(Idx), X, Y});
			Column++;
			X += StepX;
		}
		return 1;
	}
	// Down the column by ItemsPerColumn (at least 1, or the walk would
	// never leave the first item), then the next row; a column holds that
	// many rows (so a last row that is not full still shows), at most the
	// page's.
	const SQWORD Step = GUIMax(ItemsPerColumn, 1);
	// End is the first index past the topmost column's share of rows. Seven items in two columns
	// give a Step of 4; with ten items per page End is First + min(4, 5) = 4, and the rows come
	// out as 0 4, 1 5, 2 6 and 3.
	const SQWORD End = First + GUIMin(Step, SQWORD(ItemsPerPage) / NumColumns);
	SQWORD Idx = First, C = 1;
	while (Idx < ItemCount && Out.Num() < Limit)
	{
		Out.AddItem(FCell{INT(Idx), X, Y});
		Idx += Step;
		X += StepX;
		// The step ran past the last item, so this row is finished. C is the next row's offset
		// from First, and the walk ends once that offset reaches End.
		if (Idx >= ItemCount)
		{
			Y += ItemHeight;
			X = Left;
			Idx = First + C;
			C++;
			if (Idx >= End)
				break;
		}
	}
	return 1;
}

// Works out the cell size, the page size and the scroll bar's share of the width, then places the
// options of the current page and runs their PreDraw. Draw, CalculateIndex and the mouse handlers
// lay out their cells from the ItemHeight, ItemWidth and ItemsPerPage left here, so those values
// must be set before they run.
void UGUIMultiOptionList::PreDraw(UCanvas* Canvas)
{
	guard(UGUIMultiOptionList::PreDraw);
	UGUIComponent::PreDraw(Canvas);
	if (!PassesDrawGate(Canvas))
		return;
	// The row height is a share of the canvas height: a scaling of 0.05 on a canvas 800 high gives
	// rows of 40.
	ItemHeight = Canvas->ClipHeight * ItemScaling;
	// This must come before the divisions by NumColumns below.
	if (NumColumns < 1 || !(ItemHeight > 0.f) || !std::isfinite(ItemHeight))
	{
		if (OptionListWarnOnce(this, 1))
			GLog->Logf(NAME_Warning, TEXT("%s: %i columns of rows %f high make no grid"), GetName(), NumColumns,
			           ItemHeight);
		return;
	}
	ItemWidth = (InnerBounds[2] - InnerBounds[0]) / FLOAT(NumColumns);
	const SQWORD Rows = CellsIn(InnerBounds[3] - InnerBounds[1], ItemHeight);
	// The product is taken in 64 bits and capped, so very small rows cannot overflow the page
	// size.
	ItemsPerPage = INT(GUIMin(Rows * NumColumns, SQWORD(MAXINT)));
	// Rounded to the nearest whole number: 7 items in 2 columns give 4, and 1 item in 3 columns
	// gives 0, which LayoutCells raises to 1.
	ItemsPerColumn = appFloor(FLOAT(double(ItemCount) / double(NumColumns) + 0.5));
	if (!bAnimating && LinkedScrollBar)
	{
		UGUIComponent* Bar = LinkedScrollBar;
		const UBOOL bWant = ItemsPerPage > 0;
		// The bar's visibility is touched only when the items overflow the page. Comparing
		// bVisible with 0 first gives both sides the same form, so the event is sent on a change
		// and not every frame.
		if ((Bar->bVisible != 0) != bWant && ItemCount > ItemsPerPage)
		{
			UGUIComponentEvents::SetVisibility_Parms Parms{bWant ? 1u : 0u};
			appGUIEvent(Bar, RIRARADEDE_SetVisibility, &Parms);
		}
		// bVisible is read again after the event, since script may have changed it. The list gives
		// up the bar's width but keeps at least 2 units.
		const FLOAT W = GUIMax(ActualWidth() - (Bar->bVisible ? Bar->ActualWidth() : 0.f), 2.f);
		SetAdjustedDims(W, ActualHeight(), ActualLeft(), ActualTop());
		// The narrower width has to reach the bounds before the cells and CellW are computed from
		// them below.
		UpdateBounds();
	}
	Top = GUIMax(Top, 0);
	// WarnNullElement logs once per list, so the first empty element found is the one named.
	for (INT i = 0; i < ItemCount && i < Elements.Num(); i++)
		if (!Elements(i))
			WarnNullElement(i);
	FLOAT BL = 0.f, BR = 0.f;
	OptionListInsets(Style, BL, BR);
	TArray<FCell> Cells;
	LayoutCells(ItemWidth + BL, Cells, GOptionListMaxCells);
	const FLOAT CellW = (Bounds[2] - Bounds[0]) / FLOAT(NumColumns) - BL - BR;
	for (const FCell& C : Cells)
		if (UGUIMenuOption* O = OptionAt(C.Item))
		{
			// The padding is split evenly above and below the option: a 40 high row with a padding
			// of 0.1 gives an option 36 high, placed 2 below the cell's top.
			O->WinHeight = ItemHeight * (1.f - ItemPadding);
			// ColumnWidth narrows the options only when the list is filled row by row.
			O->WinWidth = bVerticalLayout ? CellW : CellW * ColumnWidth;
			O->WinLeft = C.X;
			O->WinTop = C.Y + ItemHeight * ItemPadding * 0.5f;
			// The position and size are set before this call so that the option's own pass works
			// with this frame's cell.
			O->PreDraw(Canvas);
		}
	unguard;
}

// Draws the frame, lets the mouse move the selection, then draws the cells. The selected option is
// held back until the loop is over so that its neighbours cannot cover it.
void UGUIMultiOptionList::Draw(UCanvas* Canvas)
{
	guard(UGUIMultiOptionList::Draw);
	UGUIComponent::Draw(Canvas);
	if (!PassesListDrawGate(Canvas))
		return;
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	Top = GUIMax(Top, 0);
	// Hot tracking runs only after the mouse has moved, so a resting pointer does not override a
	// selection made another way.
	if (bHotTrack && Controller->ActivePage == ParentPage && Controller->HasMouseMoved(0.f) &&
	    PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
	{
		const INT OldIndex = Index;
		const INT i = CalculateIndex(1);
		UGUIMenuOption* O = OptionAt(i);
		UBOOL bTake = O != nullptr;
		if (bTake)
		{
			// Script has the last word on whether the option may take the focus; a result left at
			// 0 refuses it.
			UGUIMultiOptionListEvents::CanFocusElement_Parms Parms{O, 0};
			appGUIEvent(this, RIRARADEDE_CanFocusElement, &Parms);
			bTake = appGUITrue(Parms.ReturnValue);
		}
		UGUIComponent* Active = Controller->ActiveControl;
		// A pressed control that has captured the mouse keeps the selection from moving to another
		// option during the drag.
		if (bTake && Active && Active->MenuState == MS_Pressed && Active->bCaptureMouse)
			bTake = 0;
		Index = bTake ? i : -1;
		// The notification is sent when a new option is taken. Moving onto nothing sets Index to
		// -1 without one.
		if (bTake && Index != OldIndex)
			NotifyTrack(OldIndex);
	}
	TArray<FCell> Cells;
	LayoutCells(ItemWidth, Cells, GOptionListMaxCells);
	UGUIMenuOption* Last = nullptr;
	UGUIStyles* LastStyle = nullptr;
	for (const FCell& C : Cells)
	{
		// Looked up again for each cell, because a cell may hold a missing option and the script
		// calls in this loop may change Elements.
		UGUIMenuOption* O = OptionAt(C.Item);
		if (!O)
			continue;
		// The focused option counts as selected. Index decides only when nothing has the focus and
		// the list does not track the mouse.
		UBOOL bSelected = O == FocusProxy;
		if (!FocusProxy && !bHotTrack)
			bSelected = C.Item == Index;
		// Script that draws the item itself replaces all of the native drawing, including the
		// final draw of the selected option.
		if (CallOnDrawItem(Canvas, C.Item, C.X, C.Y, ItemWidth, ItemHeight, bSelected, 0))
			continue;
		if (bSelected)
		{
			Last = O;
			// The label's style is noted before DrawItem, which may swap in SelectionStyle and,
			// for the focused option, returns without putting the old one back. It is restored
			// after the final draw below.
			LastStyle = O->OptionLabel ? O->OptionLabel->Style : nullptr;
		}
		DrawItem(Canvas, C.Item, C.X, C.Y, ItemWidth, ItemHeight, bSelected, 0);
	}
	if (Last)
	{
		Last->Draw(Canvas);
		if (LastStyle && Last->OptionLabel)
			Last->OptionLabel->Style = LastStyle;
	}
	unguard;
}

// Paints one cell from back to front: the selection highlight, the section band, then the option.
// The focused option gets its highlight here but is drawn by Draw after the loop.
void UGUIMultiOptionList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                                   UBOOL /*bPending*/)
{
	guard(UGUIMultiOptionList::DrawItem);
	if (!PassesDrawGate(Canvas))
		return;
	UGUIMenuOption* O = OptionAt(Item);
	if (!O)
		return;
	UGUILabel* Label = O->OptionLabel;
	UGUIStyles* Saved = Label ? Label->Style : nullptr;
	if (bSelected && bDrawSelectionBackground)
	{
		// MenuState is capped because it indexes the style's image and colour arrays.
		const BYTE State = GUIMin(MenuState, BYTE(MS_MAX - 1));
		// The highlight comes from SelectionStyle first, then SelectionImage, then a plain fill
		// with SelectionColor. A style without an image for this state falls back to its back
		// colour.
		if (SelectionStyle)
		{
			if (Label)
				Label->Style = SelectionStyle;
			if (SelectionStyle->Images[State])
				SelectionStyle->Draw(Canvas, State, X, Y, W, H);
			else
				FillCell(Canvas, X, Y, W, H, SelectionStyle->BackColors[State]);
		}
		else if (SelectionImage)
		{
			Canvas->PenColor = SelectionColor;
			Canvas->DrawTileStretched(SelectionImage, X, Y, W, H);
		}
		else
			FillCell(Canvas, X, Y, W, H, SelectionColor);
	}
	// The label keeps the selection style on this path, because the option is still to be drawn
	// with it; Draw restores the old style afterwards.
	if (O == FocusProxy)
		return;
	if (SectionStyle && O->ComponentTag == -3 && O->Style)
	{
		FLOAT XL = 0.f, YL = 0.f;
		const FString Caption = Label ? FString(Label->Caption) : FString();
		O->Style->TextSize(Canvas, O->MenuState, *Caption, XL, YL, O->FontSize);
		// The band is as high as the caption and centred in the row: text 16 high in a row of 40
		// starts 12 below the cell's top.
		FillCell(Canvas, X, Y + (ItemHeight - YL) * 0.5f, W, YL,
		         SectionStyle->BackColors[GUIMin(MenuState, BYTE(MS_MAX - 1))]);
	}
	O->Draw(Canvas);
	if (Label)
		Label->Style = Saved;
	unguard;
}

// Finds the item under the mouse, or -1 when the mouse is outside the bounds. If no cell is hit,
// bRequireValid keeps the -1; otherwise the index where the walk stopped is returned, capped at
// the last item. An empty list yields -1 either way.
INT UGUIMultiOptionList::CalculateIndex(UBOOL bRequireValid)
{
	guard(UGUIMultiOptionList::CalculateIndex);
	if (!Controller || !GUIInside(Bounds, Controller->MouseX, Controller->MouseY))
		return -1;
	const FLOAT MX = Controller->MouseX, MY = Controller->MouseY;
	// Both edges belong to the cell, so a point on a shared edge goes to the cell visited first.
	auto Hit = [&](FLOAT X, FLOAT Y) { return X <= MX && MX <= X + ItemWidth && Y <= MY && MY <= Y + ItemHeight; };
	INT Result = -1, Stopped = GUIMax(Top, 0);
	if (!bVerticalLayout)
	{
		if (NumColumns < 1 || !(ItemHeight > 0.f))
			return -1;
		FLOAT X = InnerBounds[0], Y = InnerBounds[1];
		INT Column = 0, Visits = 0;
		SQWORD Idx = GUIMax(Top, 0);
		// Hidden items take no cell but still count as visits, which bounds the number of script
		// calls however large ItemCount is.
		for (; Idx < ItemCount && Visits < GOptionListMaxCells; Idx++, Visits++)
		{
			if (!OptionListElementVisible(this, INT(Idx)))
				continue;
			if (Hit(X, Y))
			{
				Result = INT(Idx);
				break;
			}
			X += ItemWidth;
			if (++Column >= NumColumns)
			{
				Column = 0;
				X = InnerBounds[0];
				Y += ItemHeight;
			}
		}
		// A walk that ran out of items leaves ItemCount here, which the return below brings down
		// to the last item.
		Stopped = INT(Idx);
	}
	else
	{
		TArray<FCell> Cells;
		LayoutCells(ItemWidth, Cells, GOptionListMaxCells);
		for (const FCell& C : Cells)
		{
			Stopped = C.Item;
			// A hidden item keeps its cell in this layout; it just cannot be hit.
			if (OptionListElementVisible(this, C.Item) && Hit(C.X, C.Y))
			{
				Result = C.Item;
				break;
			}
		}
	}
	if (Result < 0 && !bRequireValid)
		Result = Stopped;
	return Result > ItemCount - 1 ? ItemCount - 1 : Result;
	unguard;
}

// With hot tracking the focus itself answers, otherwise the option at Index. The list never
// returns itself, since UnderCursor calls straight into the result.
UGUIComponent* UGUIMultiOptionList::GetFocused()
{
	if (bHotTrack)
		return FocusProxy != this ? FocusProxy : nullptr;
	return OptionAt(Index);
}

// The focused option is asked first, even when the pointer is over another cell; then the option
// in the cell under the pointer, and the list itself last.
UGUIComponent* UGUIMultiOptionList::UnderCursor(FLOAT MouseX, FLOAT MouseY)
{
	guard(UGUIMultiOptionList::UnderCursor);
	UGUIComponent* Found = nullptr;
	if (UGUIComponent* F = GetFocused())
		Found = F->UnderCursor(MouseX, MouseY);
	if (!Found)
		if (UGUIMenuOption* O = OptionAt(CalculateIndex(1)))
			Found = O->UnderCursor(MouseX, MouseY);
	return Found ? Found : UGUIComponent::UnderCursor(MouseX, MouseY);
	unguard;
}

UBOOL UGUIMultiOptionList::SpecialHit(UBOOL bForce)
{
	guard(UGUIMultiOptionList::SpecialHit);
	if (UGUIComponent::SpecialHit(bForce))
		return 1;
	UGUIComponent* Focus = FocusProxy != this ? FocusProxy : nullptr;
	if (Focus && Focus->SpecialHit(bForce))
		return 1;
	// Asked without bRequireValid, so a miss inside the bounds can still give the item where the
	// walk stopped. The focused option has already answered and is not asked twice.
	UGUIMenuOption* O = OptionAt(CalculateIndex(0));
	return O && O != Focus && O->SpecialHit(bForce);
	unguard;
}

// Without Ctrl the focused option sees the key before the list does; with Ctrl held the order is
// reversed. In both cases the second is asked only if the first did not take the key.
UBOOL UGUIMultiOptionList::NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta)
{
	guard(UGUIMultiOptionList::NativeKeyEvent);
	if (!Controller || !PassesInputGate())
		return 0;
	UGUIComponent* Focus = FocusProxy != this ? FocusProxy : nullptr;
	if (!Controller->bCtrlDown)
		return (Focus && Focus->NativeKeyEvent(Key, State, Delta)) || UGUIComponent::NativeKeyEvent(Key, State, Delta);
	return UGUIComponent::NativeKeyEvent(Key, State, Delta) || (Focus && Focus->NativeKeyEvent(Key, State, Delta));
	unguard;
}

UBOOL UGUIMultiOptionList::NativeKeyType(BYTE& Key, TCHAR Unicode)
{
	guard(UGUIMultiOptionList::NativeKeyType);
	UGUIComponent* Focus = FocusProxy != this ? FocusProxy : nullptr;
	// Typed characters go to the list first, whatever the state of Ctrl.
	return UGUIComponent::NativeKeyType(Key, Unicode) || (Focus && Focus->NativeKeyType(Key, Unicode));
	unguard;
}

void UGUIMultiOptionList::NativeInvalidate(UGUIComponent* Who)
{
	guard(UGUIMultiOptionList::NativeInvalidate);
	if (FocusProxy && FocusProxy != this)
		FocusProxy->NativeInvalidate(Who);
	UGUIComponent::NativeInvalidate(Who);
	unguard;
}

// Offers the press to the focused option, then to the options on the current page in cell order,
// then to the list; the first taker ends it. No hit test is made here, so each option has to judge
// the press for itself.
UBOOL UGUIMultiOptionList::MousePressed(UBOOL bRepeat)
{
	guard(UGUIMultiOptionList::MousePressed);
	if (FocusProxy && FocusProxy != this && FocusProxy->MousePressed(bRepeat))
		return 1;
	Top = GUIMax(Top, 0);
	TArray<FCell> Cells;
	LayoutCells(ItemWidth, Cells, GOptionListMaxCells);
	for (const FCell& C : Cells)
		if (UGUIMenuOption* O = OptionAt(C.Item))
			if (O->MousePressed(bRepeat))
				return 1;
	return UGUIComponent::MousePressed(bRepeat);
	unguard;
}

// Follows the same order as MousePressed, again without a hit test.
UBOOL UGUIMultiOptionList::MouseReleased()
{
	guard(UGUIMultiOptionList::MouseReleased);
	if (FocusProxy && FocusProxy != this && FocusProxy->MouseReleased())
		return 1;
	Top = GUIMax(Top, 0);
	TArray<FCell> Cells;
	LayoutCells(ItemWidth, Cells, GOptionListMaxCells);
	for (const FCell& C : Cells)
		if (UGUIMenuOption* O = OptionAt(C.Item))
			if (O->MouseReleased())
				return 1;
	return UGUIComponent::MouseReleased();
	unguard;
}

void UGUIMultiOptionList::ResetCounter()
{
	guard(UGUIMultiOptionList::ResetCounter);
	UGUIComponent::ResetCounter();
	// Covers the whole of Elements, not just the page, so options scrolled out of view are reset
	// as well.
	for (INT i = 0; i < Elements.Num(); i++)
		if (UGUIMenuOption* O = OptionAt(i))
			O->ResetCounter();
	unguard;
}
