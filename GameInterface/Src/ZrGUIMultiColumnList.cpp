// The multi-column list: its sort index (a key and a row number per row,
// in display order, with the map from the last sort's old positions to the
// new ones), the header that sorts by click and sizes columns by drag, and
// the box that lays out header, list and scroll bar.
#include "ZrGUIPrivate.h"

#include "ZrSort.h"

#include <cmath>

// The rows themselves stay put: keys are stored per row, and SortList reorders only the index,
// then fills InvSortData. A header click changes SortColumn or bSortDescending on the list and
// raises OnSortChanged; the click does not call SortList itself. A column drag starts in
// MousePressed, which picks SizingCol, goes on in MouseMove, which rewrites ColumnWidths, and ends
// in MouseReleased, which reports the column. The box places header, list and bar in its PreDraw
// before their own PreDraw runs. Key delegates and events can run script, so several steps check
// counts and pointers again after them.
INT MLSortOrder = 1;

namespace
{
// The components already warned of a kind of bad data (one line each).
UBOOL ColumnListWarnOnce(UObject* Who, INT Kind)
{
	// Kind indexes this array and must be 0 to 2. The pointers stay for the life of the program
	// and are only compared, never dereferenced.
	static TArray<UObject*> Warned[3];
	if (Warned[Kind].FindItemIndex(Who) != INDEX_NONE)
		return 0;
	Warned[Kind].AddItem(Who);
	return 1;
}

// Visibility goes through the SetVisibility event instead of a write to bVisible, so script that
// handles the event takes part.
void ColumnListVisibility(UGUIComponent* C, UBOOL bShow)
{
	UGUIComponentEvents::SetVisibility_Parms Parms{bShow ? 1u : 0u};
	appGUIEvent(C, RIRARADEDE_SetVisibility, &Parms);
}
} // namespace

/*-----------------------------------------------------------------------------
    The sort index.
-----------------------------------------------------------------------------*/

INT UGUIMultiColumnList::CompareKeys(const FString& A, const FString& B)
{
	// Case is ignored and the comparison is by character, not by number: "10" comes before "9". A
	// string that ends first sorts first, because its terminating zero is below any other
	// character: "Ab" comes before "abc".
	const TCHAR* P = *A;
	const TCHAR* Q = *B;
	for (;; P++, Q++)
	{
		const TCHAR X = appToUpper(*P), Y = appToUpper(*Q);
		if (X != Y)
			return X < Y ? -1 : 1;
		if (!X)
			return 0;
	}
}

FString UGUIMultiColumnList::SortKey(INT Item)
{
	// The delegate supplies the text for the row. It may run script that changes SortData, so
	// callers must not hold a reference into the index across this call.
	UGUIMultiColumnListEvents::GetSortString_Parms Parms{Item, FString()};
	appGUIDelegate(this, RIRARADEDE_GetSortString, GetSortString, &Parms);
	FString Key = Parms.ReturnValue;
	// The row number makes equal texts differ, so "abc" in rows 2 and 10 gives "abc2" and "abc10",
	// with row 10 first when ascending. Numeric keys stay as they are and can compare equal.
	if (!Key.IsNumeric())
		Key += FString::Printf(TEXT("%i"), Item);
	return Key;
}

// Maps a row number to its display position by linear search; -1 when the row has no entry.
INT UGUIMultiColumnList::FindSortIndex(INT Item) const
{
	for (INT p = 0; p < SortData.Num(); p++)
		if (SortData(p).SortItem == Item)
			return p;
	return -1;
}

void UGUIMultiColumnList::AddedItem(INT NewItem)
{
	guard(UGUIMultiColumnList::AddedItem);
	if (NewItem == -1)
		NewItem = SortData.Num();
	// The key is fetched before the entry is added, so script run by the delegate never sees a
	// half-filled entry.
	const FString Key = SortKey(NewItem);
	const INT p = SortData.AddZeroed(1);
	SortData(p).SortString = Key;
	SortData(p).SortItem = NewItem;
	// The new entry is last in both arrays, so its old position equals its new one until the next
	// SortList.
	InvSortData.AddItem(InvSortData.Num());
	if (ItemCount < MAXINT)
		ItemCount++;
	unguard;
}

void UGUIMultiColumnList::RemovedItem(INT Item)
{
	guard(UGUIMultiColumnList::RemovedItem);
	// Item is a row number, while the removal works on its display position. An unknown row
	// changes nothing, not even ItemCount.
	const INT p = FindSortIndex(Item);
	if (p < 0)
		return;
	SortData.Remove(p);
	if (p < InvSortData.Num())
		InvSortData.Remove(p);
	ItemCount--;
	unguard;
}

// Refreshes one key without moving the entry; the order changes only at the next SortList.
void UGUIMultiColumnList::UpdatedItem(INT Item)
{
	guard(UGUIMultiColumnList::UpdatedItem);
	const INT p = FindSortIndex(Item);
	if (p >= 0)
	{
		const FString Key = SortKey(Item);
		// The key's script may have changed the index.
		if (p < SortData.Num())
			SortData(p).SortString = Key;
	}
	unguard;
}

void UGUIMultiColumnList::ChangeSortOrder()
{
	guard(UGUIMultiColumnList::ChangeSortOrder);
	// Only the keys are rebuilt here, for instance after another column was chosen. The count is
	// read on each turn and again after the key call, since script may shrink the index.
	for (INT p = 0; p < SortData.Num(); p++)
	{
		const FString Key = SortKey(SortData(p).SortItem);
		if (p < SortData.Num())
			SortData(p).SortString = Key;
	}
	unguard;
}

void UGUIMultiColumnList::SortList()
{
	guard(UGUIMultiColumnList::SortList);
	// Without a sort column the order, the map and bNeedsSorting all stay as they are.
	if (SortColumn == -1)
		return;
	// The comparison below captures nothing, so the direction reaches it through this global,
	// which must be set before Sort.
	MLSortOrder = bSortDescending ? -1 : 1;
	const INT Count = SortData.Num();
	if (InvSortData.Num() != Count)
	{
		if (ColumnListWarnOnce(this, 0))
			GLog->Logf(NAME_Warning, TEXT("%s: %i sort entries but %i old positions; the positions restart"), GetName(),
			           Count, InvSortData.Num());
		// The map must have exactly Count entries, or the writes by OldPosition after the sort
		// would miss the array.
		InvSortData.Empty(Count);
		for (INT i = 0; i < Count; i++)
			InvSortData.AddItem(i);
	}
	// Each entry carries its position before the sort, so that the map
	// from old to new positions needs no search afterwards.
	for (INT i = 0; i < Count; i++)
		SortData(i).OldPosition = i;
	Sort(SortData.GetData(), Count,
	     [](FMultiColumnSortData& A, FMultiColumnSortData& B)
	     { return CompareKeys(A.SortString, B.SortString) * MLSortOrder; });
	// Rows C, A, B sort to A, B, C with OldPosition 1, 2, 0, so InvSortData becomes 2, 0, 1: what
	// stood at position 0 is now at 2.
	for (INT q = 0; q < Count; q++)
		InvSortData(SortData(q).OldPosition) = q;
	bNeedsSorting = 0;
	unguard;
}

void UGUIMultiColumnList::execAddedItem(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT_OPTX(NewItem, -1);
	P_FINISH;
	AddedItem(NewItem);
}
void UGUIMultiColumnList::execRemovedItem(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Item);
	P_FINISH;
	RemovedItem(Item);
}
void UGUIMultiColumnList::execUpdatedItem(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Item);
	P_FINISH;
	UpdatedItem(Item);
}
void UGUIMultiColumnList::execSortList(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	SortList();
}
void UGUIMultiColumnList::execChangeSortOrder(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	ChangeSortOrder();
}
void UGUIMultiColumnList::execGetListIndex(FFrame& Stack, void* Result)
{
	P_GET_INT(Item);
	P_FINISH;
	*static_cast<INT*>(Result) = FindSortIndex(Item);
}

/*-----------------------------------------------------------------------------
    The header.
-----------------------------------------------------------------------------*/

UBOOL UGUIMultiColumnListHeader::HeaderGate()
{
	return MyList && Controller && PassesInputGate();
}

void UGUIMultiColumnListHeader::PreDraw(UCanvas* Canvas)
{
	guard(UGUIMultiColumnListHeader::PreDraw);
	if (PassesDrawGate(Canvas) && Style)
	{
		// The header is 1.2 times as high as one letter "A" in the current font, so any WinHeight
		// set elsewhere is replaced while a Style exists.
		FLOAT XL = 0.f, YL = 0.f;
		Style->TextSize(Canvas, MenuState, TEXT("A"), XL, YL, FontSize);
		WinHeight = 1.2f * YL;
	}
	UGUIComponent::PreDraw(Canvas);
	unguard;
}

void UGUIMultiColumnListHeader::Draw(UCanvas* Canvas)
{
	guard(UGUIMultiColumnListHeader::Draw);
	if (!bVisible || !MyList || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	const FLOAT H = Bounds[3] - Bounds[1];
	// The upper image takes at most 16 units and LowerStyle gets the rest: a height of 20 splits
	// into 16 and 4.
	const FLOAT ImageH = H > 16.f ? 16.f : H, LowerH = H > 16.f ? H - 16.f : 0.f;
	FLOAT X = Bounds[0];
	UGUIMultiColumnList* L = MyList;
	for (INT i = 0; i < L->ColumnWidths.Num(); i++)
	{
		if (i >= L->ColumnHeadings.Num())
		{
			if (ColumnListWarnOnce(this, 1))
				GLog->Logf(TEXT("%s: ColumnWidths/ColumnHeadings mismatch!!  ( %i/%i )"), *L->GetMenuPath(),
				           L->ColumnWidths.Num(), L->ColumnHeadings.Num());
			break;
		}
		// A column is cut at the header's right edge. The negated test below also skips a width
		// that is not a number.
		const FLOAT W = GUIMin(L->ColumnWidths(i), Bounds[2] - X);
		if (!(W > 0.f))
			continue;
		// The sort column's look wins over the pressed look when a column is both.
		const BYTE State = i == L->SortColumn ? MS_Focused : i == ClickingCol ? MS_Pressed : MS_Normal;
		if (Style)
		{
			Canvas->PenColor = Style->ImageColors[State];
			if (Style->Images[State])
				Canvas->DrawTileStretched(Style->Images[State], X, Bounds[1], W, ImageH);
			if (LowerH > 0.f && LowerStyle && LowerStyle->Images[State])
				Canvas->DrawTileStretched(LowerStyle->Images[State], X, Bounds[1] + 16.f, W, LowerH);
			// The heading's text may run script: keep it.
			const FString Heading = L->ColumnHeadings(i);
			Style->DrawText(Canvas, State, X, InnerBounds[1], W, InnerBounds[3] - InnerBounds[1], 1, *Heading,
			                FontSize);
		}
		X += W;
		// Script may change the list while it draws.
		if (!MyList || MyList != L)
			break;
	}
	unguard;
}

UBOOL UGUIMultiColumnListHeader::MousePressed(UBOOL bRepeat)
{
	guard(UGUIMultiColumnListHeader::MousePressed);
	if (!HeaderGate())
		return 0;
	if (!UGUIComponent::MousePressed(bRepeat))
		return 0;
	if (bRepeat)
		return 1;
	SizingCol = ClickingCol = -1;
	UGUIMultiColumnList* L = MyList;
	const FLOAT MX = Controller->MouseX;
	FLOAT X = ActualLeft();
	// First pass: look for a column's right edge within 5 units of the mouse. With widths 100 and
	// 80 from 0, the edges 100 and 180 catch 95 to 105 and 175 to 185. Where narrow columns put
	// neighbouring edges in reach, the last of them wins, so a collapsed column can be pulled open
	// again.
	for (INT i = 0; i < L->ColumnWidths.Num(); i++)
	{
		X += L->ColumnWidths(i);
		if (MX - 5.f <= X && X <= MX + 5.f)
		{
			SizingCol = i;
			bCaptureMouse = 1;
		}
		else if (SizingCol >= 0)
			return 1;
	}
	// Second pass: the click area leaves 5 units free at both sides, so those columns react from 5
	// to 95 and from 105 to 175. A column must be wider than 15 to be clickable at all.
	X = ActualLeft() + 5.f;
	for (INT i = 0; i < L->ColumnWidths.Num(); i++)
	{
		const FLOAT Start = X, End = Start + L->ColumnWidths(i) - 10.f;
		if (Start <= MX && MX <= End && End - Start > 5.f)
		{
			ClickingCol = i;
			// A click on the sort column flips the direction; another column starts ascending.
			// With SortColumn at -1 neither changes, yet OnSortChanged is still raised.
			if (i == L->SortColumn)
			{
				L->bSortDescending = !L->bSortDescending;
				Controller->PlayComponentSound(L->bSortDescending ? 4 : 3);
			}
			else if (L->SortColumn != -1)
			{
				L->SortColumn = i;
				L->bSortDescending = 0;
				Controller->PlayComponentSound(3);
			}
			appGUIEvent(L, RIRARADEDE_OnSortChanged);
			return 1;
		}
		X = End + 10.f;
	}
	return 1;
	unguard;
}

UBOOL UGUIMultiColumnListHeader::MouseMove(INT DeltaX, INT DeltaY)
{
	guard(UGUIMultiColumnListHeader::MouseMove);
	if (!HeaderGate())
		return 0;
	const FLOAT MX = Controller->MouseX;
	UGUIComponent::MouseMove(DeltaX, DeltaY);
	UGUIMultiColumnList* L = MyList;
	const INT N = L ? L->ColumnWidths.Num() : 0;
	if (MenuState == MS_Pressed && SizingCol >= 0 && SizingCol < N)
	{
		UGUIComponent* Box = MenuOwner ? MenuOwner : this;
		const FLOAT Wb = Box->ActualWidth(), Lb = Box->ActualLeft();
		// E holds the right edge of each column, so moving one edge changes the two columns beside
		// it and leaves the others alone.
		TArray<FLOAT> E;
		FLOAT Sum = Lb;
		for (INT k = 0; k < N; k++)
		{
			Sum += L->ColumnWidths(k);
			E.AddItem(Sum);
		}
		const FLOAT Tenth = 0.1f * Wb;
		// Both neighbours keep at least a tenth of the box. For a box of 400 at 0 with widths 100,
		// 100, 200, the first edge may move from 40 to 160; dragging to 170 gives 160, 40, 200. If
		// the limits cross, Lo wins.
		const FLOAT Lo = (SizingCol > 0 ? E(SizingCol - 1) : Lb) + Tenth;
		const FLOAT Hi = (SizingCol < N - 1 ? E(SizingCol + 1) : Lb + Wb) - Tenth;
		E(SizingCol) = MX < Lo ? Lo : MX > Hi ? Hi : MX;
		for (INT k = 0; k < N; k++)
			L->ColumnWidths(k) = E(k) - (k ? E(k - 1) : Lb);
		return 1;
	}
	// No drag is running, so the capture taken in MousePressed is given up here.
	SizingCol = -1;
	bCaptureMouse = 0;
	return 0;
	unguard;
}

UBOOL UGUIMultiColumnListHeader::MouseReleased()
{
	guard(UGUIMultiColumnListHeader::MouseReleased);
	if (!HeaderGate())
		return 0;
	UGUIComponent::MouseReleased();
	// The base call may have run script, hence the new test of MyList. SizingCol is cleared only
	// after the delegate has received it.
	if (SizingCol >= 0 && MyList)
	{
		UGUIMultiColumnListEvents::OnColumnSized_Parms Parms{SizingCol};
		appGUIGuardedDelegate(MyList, RIRARADEDE_OnColumnSized, MyList->OnColumnSized, &Parms);
	}
	SizingCol = ClickingCol = -1;
	return 1;
	unguard;
}

UBOOL UGUIMultiColumnListHeader::MouseHover()
{
	guard(UGUIMultiColumnListHeader::MouseHover);
	if (!HeaderGate())
		return 0;
	if (UGUIComponent::MouseHover())
		return 1;
	UGUIMultiColumnList* L = MyList;
	if (!L)
		return 0;
	const FLOAT MX = Controller->MouseX;
	INT Found = -1;
	FLOAT X = ActualLeft();
	for (INT i = 0; i < L->ColumnWidths.Num() && Found == -1; i++)
	{
		const FLOAT W = L->ColumnWidths(i);
		// The hint is replaced only if its text differs, ignoring case; a column without an entry
		// in ColumnHints leaves the old hint standing.
		if (X + 5.f < MX && MX < X + W - 5.f && i < L->ColumnHints.Num() && appStricmp(*Hint, *L->ColumnHints(i)) != 0)
			Hint = L->ColumnHints(i);
		X += W;
		if (MX - 5.f <= X && X <= MX + 5.f)
			Found = i;
	}
	CursorIndex = Found != -1 ? 5 : 0;
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    The box.
-----------------------------------------------------------------------------*/

void UGUIMultiColumnListBox::PreDraw(UCanvas* Canvas)
{
	guard(UGUIMultiColumnListBox::PreDraw);
	// This is the plain component's PreDraw, which leaves the children out: they must be placed
	// first, and PreDrawControls at the end handles them.
	UGUIComponent::PreDraw(Canvas);
	if (!PassesDrawGate(Canvas) || !bVisible)
		return;
	UGUIMultiColumnList* L = MultiColumnList;
	if (!ScrollBar || !List || !Header || !L)
	{
		if (ColumnListWarnOnce(this, 2))
		{
			GLog->Logf(NAME_Warning, TEXT("%s::PreDraw() has invalid components!"), GetName());
			if (!ScrollBar)
				GLog->Log(NAME_Warning, TEXT("Scrollbar was NULL"));
			if (!List || !L)
				GLog->Log(NAME_Warning, TEXT("List was NULL"));
			if (!Header)
				GLog->Log(NAME_Warning, TEXT("Header was NULL"));
		}
		return;
	}
	const FLOAT HH = Header->ActualHeight();
	const FLOAT W = ActualWidth(), Lf = ActualLeft(), H = ActualHeight(), T = ActualTop();
	// Visibility is left alone while the box moves or resizes; the placing below still runs.
	const UBOOL bStill = !bMoving && !bResizing;
	const UBOOL bWantHeader = bDisplayHeader && H > HH;
	if (bWantHeader != (Header->bVisible && bVisible) && bStill)
		ColumnListVisibility(Header, bWantHeader);
	Header->SetAdjustedDims(W, HH, Lf, T);
	// The bar needs a visible header and more rows than fit a page: 10 of 25 gives 0.4, so it
	// shows. The test for zero must come before the division.
	const UBOOL bWantBar = Header->bVisible && L->ItemCount != 0 && FLOAT(L->ItemsPerPage) / FLOAT(L->ItemCount) < 1.0f;
	if (bWantBar != (ScrollBar->bVisible && bVisible) && bStill)
		ColumnListVisibility(ScrollBar, bWantBar);
	// The bar is as wide as the header is high. A box of 300 by 200 with a header of 20 and both
	// shown gives a list of 280 by 180 and a bar of 20 by 180 to its right.
	const FLOAT D1 = ScrollBar->bVisible ? HH : 0.f, D2 = Header->bVisible ? HH : 0.f;
	List->SetAdjustedDims(W - D1, H - D2, Lf, T + D2);
	ScrollBar->SetAdjustedDims(HH, H - HH, Lf + List->ActualWidth(), T + HH);
	if (L->bInit)
	{
		UGUIMultiColumnListEvents::InitializeColumns_Parms Parms{Canvas};
		appGUIEvent(L, RIRARADEDE_InitializeColumns, &Parms);
	}
	if (!L->bVisibleWhenEmpty && bStill && (L->bVisible != 0) != (L->ItemCount > 0))
		ColumnListVisibility(L, L->ItemCount > 0);
	PreDrawControls(Canvas);
	unguard;
}

void UGUIMultiColumnListBox::Draw(UCanvas* Canvas)
{
	guard(UGUIMultiColumnListBox::Draw);
	if (!PassesDrawGate(Canvas))
		return;
	if (bVisible && bDrawBackground && Style)
		Style->Draw(Canvas, MenuState, ActualLeft(), ActualTop(), ActualWidth(), ActualHeight());
	UGUIListBoxBase::Draw(Canvas);
	unguard;
}
