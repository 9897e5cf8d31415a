// The tree list: sign widths, rows for the visible nodes only, the sign and
// caption of a node indented by its level, parents found by level; its
// list box, whose scroll bar follows the visible nodes; the multi-select
// list, each row highlighted by its element's own flag.
//
// What script's data can break (a node index past the nodes, a list box
// over something that is no tree list, a list without a style, rows past
// the multi-select elements) is one warning per component and check, and
// the item or layout is skipped.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// Draws two kinds of row list: a tree that passes over hidden nodes, and a list whose elements
// carry their own selected flag. Both Draw methods check the gate and style, paint the background,
// let the mouse move Index when hot tracking, then offer each row to script before drawing it
// natively. The tree's Draw measures the sign widths that its DrawItem indents by, so it must run
// first. The list box refreshes the visible count before layout, and its scroll bar test compares
// that count with the page size. Bad script data goes through one helper that logs once per
// component and check.
struct FTreeListWarning
{
	const UObject* Who;
	const TCHAR* Check;
};

// Logs Text once per component and check.
void TreeListWarnOnce(const UObject* Who, const TCHAR* Check, const FString& Text)
{
	static TArray<FTreeListWarning> Warned;
	for (const FTreeListWarning& W : Warned)
		if (W.Who == Who && W.Check == Check)
			return;
	FTreeListWarning& W = Warned(Warned.Add(1));
	W.Who = Who;
	W.Check = Check;
	GLog->Logf(NAME_Warning, TEXT("%s: %s"), Who->GetName(), *Text);
}

// TreeListWarnOnce compares these keys by address, not by text, so callers must pass these
// constants; an equal string stored elsewhere could count as a new check.
const TCHAR* const TreeCheckIndex = TEXT("Elements.IsValidIndex(Item)");
const TCHAR* const TreeCheckStyle = TEXT("DrawStyle");
const TCHAR* const TreeCheckCast = TEXT("Cast");
const TCHAR* const MultiCheckRow = TEXT("MElements.IsValidIndex(Item)");

FLOAT TreeWhole(FLOAT V)
{
	// Cuts towards zero: 10.9 becomes 10 and -10.9 becomes -10.
	return std::trunc(V);
}

// The row under the mouse of a vertical list, or none for a row height
// that is no positive number.
UBOOL MultiSelectRowAt(FLOAT Offset, FLOAT Size, INT& Row)
{
	// The negated test also turns away a size that is no number.
	if (!(Size > 0.f) || !std::isfinite(Size))
		return 0;
	// Rounding down keeps a point above the list out of row 0: with Size 16, offset 40 is row 2
	// and offset -3 is row -1.
	const double C = std::floor(double(Offset) / double(Size));
	if (!std::isfinite(C))
		return 0;
	// Clamped before the cast, because converting a double outside the INT range is undefined.
	Row = INT(GUIClamp(C, -1.0e9, 1.0e9));
	return 1;
}
} // namespace

/*-----------------------------------------------------------------------------
    Tree nodes.
-----------------------------------------------------------------------------*/

UBOOL FGUITreeNode::operator==(const FGUITreeNode& Other) const
{
	// Strings match without regard to case, and visibility is compared as true or false, so two
	// different non-zero flags are equal.
	return appStricmp(*Caption, *Other.Caption) == 0 && appStricmp(*Value, *Other.Value) == 0 &&
	       appStricmp(*ParentCaption, *Other.ParentCaption) == 0 && appStricmp(*ExtraInfo, *Other.ExtraInfo) == 0 &&
	       Level == Other.Level && (bNodeVisible != 0) == (Other.bNodeVisible != 0);
}

/*-----------------------------------------------------------------------------
    The tree list.
-----------------------------------------------------------------------------*/

INT UGUITreeList::FindParentIndex(INT InIndex) const
{
	// A node at level 0 is a root, and like a bad index it gives -1.
	if (!Elements.IsValidIndex(InIndex) || Elements(InIndex).Level == 0)
		return -1;
	const INT Level = Elements(InIndex).Level;
	// The parent is the nearest earlier node with a smaller level, so parents must stand before
	// their children. With levels 0, 1, 2, 2, 1, node 3 has parent 1 and node 4 has parent 0.
	for (INT i = InIndex - 1; i >= 0; i--)
		if (Elements(i).Level < Level)
			return i;
	return -1;
}

void UGUITreeList::UpdateVisibleCount()
{
	// ItemCount and the array may disagree, so the smaller one bounds the loop.
	const INT Count = GUIMin(ItemCount, Elements.Num());
	VisibleCount = 0;
	for (INT i = 0; i < Count; i++)
		VisibleCount += Elements(i).bNodeVisible ? 1 : 0;
}

void UGUITreeList::Draw(UCanvas* Canvas)
{
	guard(UGUITreeList::Draw);
	if (!PassesListDrawGate(Canvas))
		return;
	if (!Style)
	{
		TreeListWarnOnce(this, TreeCheckStyle, TEXT("a tree list without a style draws nothing"));
		return;
	}
	FLOAT YL = 0.f;
	// The width of "+" is one indent step. It is measured again on each draw because the font can
	// change with the state and the canvas width.
	Style->TextSize(Canvas, MenuState, TEXT("+"), SignWidth, YL, FontSize);
	if (SelectionStyle)
		SelectionStyle->TextSize(Canvas, MenuState, TEXT("+"), SelectedSignWidth, YL, FontSize);
	else
		SelectedSignWidth = SignWidth;
	// Script may have dropped the style while it measured.
	if (!Style)
		return;
	Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	const FLOAT X = TreeWhole(InnerBounds[0]), W = TreeWhole(InnerBounds[2] - InnerBounds[0]);
	FLOAT Y = TreeWhole(InnerBounds[1]);
	if (WantsHotTrack())
	{
		// Leaving the list clears Index without a NotifyTrack. Inside it, an answer that is no
		// valid node leaves Index as it was.
		if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
			Index = -1;
		else
		{
			UGUITreeListEvents::CalculateIndex_Parms Parms{0x80000000u, 0};
			appGUIEvent(this, RIRARADEDE_CalculateIndex, &Parms);
			if (Elements.IsValidIndex(Parms.ReturnValue) && Parms.ReturnValue != Index)
			{
				// Index must hold the new node before NotifyTrack runs, which is handed the old
				// one.
				const INT OldIndex = Index;
				Index = Parms.ReturnValue;
				NotifyTrack(OldIndex);
			}
		}
	}
	// Every node moves idx on, shown or hidden; script may change the
	// nodes and the page while the rows draw.
	INT Shown = 0;
	for (INT Node = Top; Shown < ItemsPerPage && Elements.IsValidIndex(Node); Node++)
	{
		if (!Elements(Node).bNodeVisible)
			continue;
		// Only shown nodes use up the page: with Top 2, node 3 hidden and ItemsPerPage 3, nodes 2,
		// 4 and 5 are drawn.
		Shown++;
		const UBOOL bSelected = Node == Index;
		const UBOOL bPending = IsPendingItem(Node);
		// A handler that answers true replaces both the row background and the item.
		if (!CallOnDrawItem(Canvas, Node, X, Y, W, ItemHeight, bSelected, bPending))
		{
			DrawRowBackground(Canvas, Node, X, Y, W, bSelected, bPending);
			DrawItem(Canvas, Node, X, Y, W, ItemHeight, bSelected, bPending);
		}
		// Cutting at each row keeps rows on whole pixels and drops the fraction each time: from 10
		// with ItemHeight 16.5 they start at 10, 26 and 42.
		Y = TreeWhole(Y + ItemHeight);
	}
	unguard;
}

void UGUITreeList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                            UBOOL /*bPending*/)
{
	guard(UGUITreeList::DrawItem);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	if (!Elements.IsValidIndex(Item))
	{
		TreeListWarnOnce(this, TreeCheckIndex,
		                 FString::Printf(TEXT("node %i is not one of its %i nodes (Elements.IsValidIndex(Item))"), Item,
		                                 Elements.Num()));
		return;
	}
	// The style and the sign width hang on the same test, so the indent matches the font that is
	// drawn.
	const UBOOL bSelectionStyle = bSelected && SelectionStyle;
	UGUIStyles* DrawStyle = bSelectionStyle ? SelectionStyle : Style;
	const FLOAT Sign = bSelectionStyle ? SelectedSignWidth : SignWidth;
	if (!DrawStyle)
	{
		TreeListWarnOnce(this, TreeCheckStyle, TEXT("a tree list without a style draws nothing (DrawStyle)"));
		return;
	}
	// The events are script, which may change the nodes: keep what is drawn.
	const FLOAT Level = FLOAT(Elements(Item).Level);
	const FString Caption = Elements(Item).Caption;
	const TCHAR* SignText = TEXT("");
	UGUITreeListEvents::HasChildren_Parms Children{Item, 0};
	appGUIEvent(this, RIRARADEDE_HasChildren, &Children);
	// A node without children keeps the empty sign, but its caption still starts one sign width
	// further in, level with its siblings.
	if (appGUITrue(Children.ReturnValue))
	{
		UGUITreeListEvents::IsExpanded_Parms Expanded{Item, 0};
		appGUIEvent(this, RIRARADEDE_IsExpanded, &Expanded);
		SignText = appGUITrue(Expanded.ReturnValue) ? TEXT("-") : TEXT("+");
	}
	// With X 100, W 200, Sign 10 and Level 2, the sign gets a box at 120, 180 wide, and the
	// caption one at 130, 170 wide. Both end at the row's right edge.
	DrawStyle->DrawText(Canvas, MenuState, X + Sign * Level, Y, W - Sign * Level, H, TextAlign, SignText, FontSize);
	DrawStyle->DrawText(Canvas, MenuState, X + Sign * (Level + 1.f), Y, W - Sign * (Level + 1.f), H, TextAlign,
	                    *Caption, FontSize);
	unguard;
}

void UGUITreeList::execSortList(FFrame& Stack, void*)
{
	// The end of the parameters must still be read from the script stream, even though nothing is
	// sorted.
	P_FINISH;
	// The tree's order is script's.
}

void UGUITreeList::execUpdateVisibleCount(FFrame& Stack, void*)
{
	P_FINISH;
	UpdateVisibleCount();
}

/*-----------------------------------------------------------------------------
    The tree list box.
-----------------------------------------------------------------------------*/

void UGUITreeListBox::PreDraw(UCanvas* Canvas)
{
	guard(UGUITreeListBox::PreDraw);
	if (List && ScrollBar)
	{
		UGUITreeList* Tree = Cast<UGUITreeList>(List);
		if (!Tree)
		{
			TreeListWarnOnce(this, TreeCheckCast,
			                 FString::Printf(TEXT("Cast of %s to %s failed; the box is not laid out"),
			                                 *List->GetFullName(), UGUITreeList::StaticClass()->GetName()));
			return;
		}
		// Counted before the base class lays the box out, so that NeedsScrollBar works from the
		// nodes shown now.
		Tree->UpdateVisibleCount();
	}
	UGUIListBoxBase::PreDraw(Canvas);
	unguard;
}

UBOOL UGUITreeListBox::NeedsScrollBar(UGUIListBase* L)
{
	const UGUITreeList* Tree = Cast<UGUITreeList>(L);
	// Hidden nodes do not count: 50 nodes with 8 shown need no bar on a page of 10. A list that is
	// no tree gets none either.
	return Tree && Tree->VisibleCount > 0 && Tree->ItemsPerPage < Tree->VisibleCount;
}

/*-----------------------------------------------------------------------------
    The multi-select list.
-----------------------------------------------------------------------------*/

void UMultiSelectList::Draw(UCanvas* Canvas)
{
	guard(UMultiSelectList::Draw);
	if (!PassesListDrawGate(Canvas))
		return;
	if (!Style)
	{
		TreeListWarnOnce(this, TreeCheckStyle, TEXT("a multi-select list without a style draws nothing"));
		return;
	}
	Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	if (WantsHotTrack())
	{
		const INT OldIndex = Index;
		INT Row = 0;
		if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
			Index = -1;
		else if (MultiSelectRowAt(Controller->MouseY - InnerBounds[1], ItemHeight, Row))
		{
			// The sum is made in 64 bits so that it cannot wrap, then held to the last item. Top 5
			// with Row 2 gives 7, but with ItemCount 6 it gives 5; an empty list gives -1.
			Index = GUIMin(INT(GUIClamp(SQWORD(Top) + Row, SQWORD(-1), SQWORD(MAXINT))), ItemCount - 1);
			if (Index != OldIndex)
				NotifyTrack(OldIndex);
		}
	}
	const FLOAT X = InnerBounds[0], W = InnerBounds[2] - InnerBounds[0];
	FLOAT Y = TreeWhole(InnerBounds[1]);
	// Y moves on in the loop header, so a row skipped with continue still takes up its space.
	for (INT i = 0; i < ItemsPerPage; i++, Y = TreeWhole(Y + ItemHeight))
	{
		// Top comes as it is, so the sum is made in 64 bits and checked at both ends before it is
		// narrowed.
		const SQWORD Row = SQWORD(Top) + i;
		if (Row < 0 || Row >= ItemCount)
			continue;
		const INT Item = INT(Row);
		// ItemCount can be larger than the element array, so passing the test above does not make
		// the row readable.
		if (!MElements.IsValidIndex(Item))
		{
			TreeListWarnOnce(
			    this, MultiCheckRow,
			    FString::Printf(TEXT("row %i is past its %i elements; such rows are skipped"), Item, MElements.Num()));
			continue;
		}
		// The highlight comes from the element's own flag, not from Index as in the tree, so
		// several rows can show it at once.
		const UBOOL bSelected = MElements(Item).bSelected;
		const UBOOL bPending = IsPendingItem(Item);
		if (CallOnDrawItem(Canvas, Item, X, Y, W, ItemHeight, bSelected, bPending))
			continue;
		// Pending is passed as 0 because the outline below marks pending rows.
		if (bSelected)
			DrawRowBackground(Canvas, Item, X, Y, W, 1, 0);
		if (bPending && OutlineStyle && MenuState < MS_MAX && OutlineStyle->Images[MenuState])
		{
			// A pending row is outlined in place. While DropState is 1 a second outline follows
			// the mouse, keeping the row's distance from the list top: MouseY 200, MouseOffset[1]
			// 5 and a row 32 down give 200 - 5 + 32 = 227.
			OutlineStyle->Draw(Canvas, MenuState, X, Y, W, ItemHeight);
			if (DropState == 1)
				OutlineStyle->Draw(Canvas, MenuState, Controller->MouseX - MouseOffset[0],
				                   Controller->MouseY - MouseOffset[1] + (Y - InnerBounds[1]),
				                   MouseOffset[0] + MouseOffset[2], ItemHeight);
		}
		DrawItem(Canvas, Item, X, Y, W, ItemHeight, bSelected, bPending);
	}
	unguard;
}

void UMultiSelectList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                                UBOOL /*bPending*/)
{
	guard(UMultiSelectList::DrawItem);
	// A bad row is dropped without a log; Draw has already checked the rows it passes.
	if (!bVisible || !PassesDrawGate(Canvas) || !MElements.IsValidIndex(Item))
		return;
	UGUIStyles* S = bSelected && SelectionStyle ? SelectionStyle : Style;
	if (!S)
		return;
	// Copied because DrawText calls a script delegate, which may change MElements while the text
	// is in use.
	const FString Text = MElements(Item).Text;
	S->DrawText(Canvas, MenuState, X, Y, W, H, TextAlign, *Text, FontSize);
	unguard;
}
