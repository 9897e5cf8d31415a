// The text list: one element's text in the list's or the selection's
// style, section headers centred between two rules, and sorting by the
// script comparison or by text without regard to case.
#include "ZrGUIPrivate.h"

#include "ZrSort.h"

UGUIList* GSList = nullptr;

namespace
{
// Whether a sort is running (script's comparison may call SortList again).
UBOOL GTextListSorting = 0;

// Ascending by text without regard to case.
INT TextListCompareText(const FGUIListElem& A, const FGUIListElem& B)
{
	return appStricmp(*A.Text, *B.Text);
}

// The script comparison of the list being sorted.
INT TextListCompareScript(const FGUIListElem& A, const FGUIListElem& B)
{
	UGUIListEvents::CompareItem_Parms Parms{A, B, 0};
	appGUIGuardedDelegate(GSList, RIRARADEDE_CompareItem, GSList->CompareItem, &Parms);
	return Parms.ReturnValue;
}
} // namespace

void UGUIList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                        UBOOL /*bPending*/)
{
	guard(UGUIList::DrawItem);
	if (!PassesDrawGate(Canvas) || !Elements.IsValidIndex(Item))
		return;
	const FGUIListElem& Elem = Elements(Item);
	if (!Elem.bSection)
	{
		UGUIStyles* S = bSelected && SelectionStyle ? SelectionStyle : Style;
		if (S)
			S->DrawText(Canvas, MenuState, X, Y, W, H, TextAlign, *Elem.Text, FontSize);
		return;
	}
	if (!Elem.Text.Len() || !SectionStyle)
		return;
	// The style's text drawing may run script: keep the text.
	const FString Text = Elem.Text;
	FLOAT XL = 0.f, YL = 0.f;
	SectionStyle->TextSize(Canvas, MenuState, *Text, XL, YL, FontSize);
	const FLOAT CX = X + W * 0.5f, CY = Y + H * 0.5f;
	SectionStyle->DrawText(Canvas, MenuState, CX - XL * 0.5f, CY - YL * 0.5f, XL, YL, TextAlign, *Text, FontSize);
	const FLOAT Rule = (W - XL) * 0.5f * 0.8f;
	const FPlane Tint = MenuState < MS_MAX ? GUIColorPlane(SectionStyle->ImageColors[MenuState]) : FPlane(1, 1, 1, 1);
	UMaterial* Tile = Controller->GetPlainTile();
	Canvas->DrawTile(Tile, X + Rule * 0.1f, CY - 2.f, Rule, 5.f, 0.f, 0.f, 8.f, 8.f, Canvas->DrawDepth, Tint,
	                 FPlane(0, 0, 0, 0));
	Canvas->DrawTile(Tile, CX + XL * 0.5f + Rule * 0.1f, CY - 2.f, Rule, 5.f, 0.f, 0.f, 8.f, 8.f, Canvas->DrawDepth,
	                 Tint, FPlane(0, 0, 0, 0));
	unguard;
}

UBOOL UGUIList::SortList()
{
	guard(UGUIList::SortList);
	if (GTextListSorting)
	{
		GLog->Logf(NAME_Warning, TEXT("%s: SortList while a sort runs is refused"), GetName());
		return 0;
	}
	const INT Count = Elements.Num();
	if (Count < 2)
		return 1;
	// The comparison may be script, which may change Elements: the sort
	// works on a copy, written back only when the count still holds.
	TArray<FGUIListElem> Sorted;
	Sorted = Elements;
	GTextListSorting = 1;
	GSList = appGUIIsBound(CompareItem) ? this : nullptr;
	if (GSList)
		Sort(Sorted.GetData(), Count, [](FGUIListElem& A, FGUIListElem& B) { return TextListCompareScript(A, B); });
	else
		Sort(Sorted.GetData(), Count, [](FGUIListElem& A, FGUIListElem& B) { return TextListCompareText(A, B); });
	GSList = nullptr;
	GTextListSorting = 0;
	if (Elements.Num() != Count)
	{
		GLog->Logf(NAME_Warning, TEXT("%s: Elements changed during SortList; the order is kept"), GetName());
		return 0;
	}
	for (INT i = 0; i < Count; i++)
		Elements(i) = Sorted(i);
	return 1;
	unguard;
}

void UGUIList::execSortList(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	SortList();
}
