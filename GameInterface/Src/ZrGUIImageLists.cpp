// The image lists: the circular strips of player portraits (cells half as
// wide as high) and of images in square cells, and the image grid, whose
// cells follow the largest image or a fixed number of rows and columns,
// with locked elements under an overlay.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// The components already warned of a kind of bad data (one line each).
UBOOL ImageListWarnOnce(UObject* Who, INT Kind)
{
	static FObjectWarnList Warned(TEXT("GUI image lists"), 1024);
	return Warned.First(Who, DWORD(Kind));
}

// The whole part of a non-negative pixel value as a float, 0 for anything
// that is no number.
FLOAT ImageListWhole(double V)
{
	if (!std::isfinite(V))
		return 0.f;
	return FLOAT(std::trunc(GUIClamp(V, -1.0e9, 1.0e9)));
}

const FPlane GImageListGrey(128.f / 255.f, 128.f / 255.f, 128.f / 255.f, 1.f);

// The pending item's outline over the inset cell, and the copy at the
// mouse while this list is the source of a drag.
void ImageListOutline(UGUIListBase* L, UCanvas* Canvas, INT Item, UBOOL bPending, FLOAT Left, FLOAT Top, FLOAT W,
                      FLOAT H)
{
	const BYTE State = L->MenuState;
	if (!bPending || !L->OutlineStyle || State >= MS_MAX || !L->OutlineStyle->Images[State])
		return;
	L->OutlineStyle->Draw(Canvas, MS_Pressed, Left + 1.f, Top + 1.f, W - 2.f, H - 2.f);
	if (L->DropState == 1 && Item != L->DropIndex)
		L->OutlineStyle->Draw(Canvas, State, L->Controller->MouseX - L->MouseOffset[0] + Left - L->InnerBounds[0],
		                      L->Controller->MouseY - L->MouseOffset[1] + Top - L->InnerBounds[1], W - 2.f, H - 2.f);
}

// The scroll bar shown while the page holds some items but not all, and
// the list narrowed by it (the circular lists and the grid).
void ImageListScrollBar(UGUIListBase* L)
{
	UGUIComponent* Bar = L->LinkedScrollBar;
	if (L->bAnimating || !Bar)
		return;
	const UBOOL bWant = L->ItemsPerPage > 0;
	if ((Bar->bVisible != 0) != bWant && L->ItemsPerPage < L->ItemCount)
	{
		UGUIComponentEvents::SetVisibility_Parms Parms{bWant ? 1u : 0u};
		appGUIEvent(Bar, RIRARADEDE_SetVisibility, &Parms);
	}
	const FLOAT Width = GUIMax(L->ActualWidth() - (Bar->bVisible ? Bar->ActualWidth() : 0.f), 2.f);
	L->SetAdjustedDims(Width, L->ActualHeight(), L->ActualLeft(), L->ActualTop());
	L->UpdateBounds();
}

// The circular strips' cells: as high as the list (at least 2), WidthShare
// of that wide; as many per page as fit the inner width.
void ImageListCircularLayout(UGUICircularList* L, FLOAT WidthShare)
{
	FLOAT H = GUIMax(L->ActualHeight(), 2.f);
	if (!std::isfinite(H))
		H = 2.f;
	L->ItemHeight = H;
	L->ItemWidth = H * WidthShare;
	L->ItemsPerPage = UGUIListBase::CellsIn(L->InnerBounds[2] - L->InnerBounds[0], L->ItemWidth);
	ImageListScrollBar(L);
}
} // namespace

/*-----------------------------------------------------------------------------
    The character list.
-----------------------------------------------------------------------------*/

void UGUICharacterList::PreDraw(UCanvas* Canvas)
{
	guard(UGUICharacterList::PreDraw);
	UGUIComponent::PreDraw(Canvas);
	if (!PassesDrawGate(Canvas))
		return;
	ImageListCircularLayout(this, 0.5f);
	unguard;
}

UMaterial* UGUICharacterList::PortraitOf(INT Item)
{
	if (!PlayerList.IsValidIndex(Item))
		return nullptr;
	return PlayerList(Item).Portrait ? PlayerList(Item).Portrait : DefaultPortrait;
}

void UGUICharacterList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                                 UBOOL bPending)
{
	guard(UGUICharacterList::DrawItem);
	if (!PassesDrawGate(Canvas))
		return;
	// Script keeps ItemCount and PlayerList in step; an item past the
	// records is skipped.
	if (!PlayerList.IsValidIndex(Item))
	{
		if (ImageListWarnOnce(this, 1))
			GLog->Logf(NAME_Warning, TEXT("%s: no element %i to draw (%i items, %i elements)"), GetName(), Item,
			           ItemCount, PlayerList.Num());
		return;
	}
	const FLOAT Left = X + W * 0.5f - ItemWidth * 0.5f, Top = Y + H * 0.5f - ItemHeight * 0.5f;
	if (Item == Index)
		if (UMaterial* Plain = Controller->GetPlainTile())
			Canvas->DrawTile(Plain, Left, Top, ItemWidth, ItemHeight, 0.f, 0.f, 256.f, 512.f, Canvas->DrawDepth,
			                 FPlane(1, 1, 0, 1), FPlane(0, 0, 0, 0));
	if (UMaterial* M = PortraitOf(Item))
		Canvas->DrawTile(M, Left + 1.f, Top + 1.f, ItemWidth - 2.f, ItemHeight - 2.f, 0.f, 0.f, 256.f, 512.f,
		                 Canvas->DrawDepth, bSelected ? FPlane(1, 1, 1, 1) : GImageListGrey, FPlane(0, 0, 0, 0));
	ImageListOutline(this, Canvas, Item, bPending, Left, Top, ItemWidth, ItemHeight);
	unguard;
}

/*-----------------------------------------------------------------------------
    The circular image list.
-----------------------------------------------------------------------------*/

void UGUICircularImageList::PreDraw(UCanvas* Canvas)
{
	guard(UGUICircularImageList::PreDraw);
	UGUIComponent::PreDraw(Canvas);
	if (!PassesDrawGate(Canvas))
		return;
	ImageListCircularLayout(this, 1.f);
	unguard;
}

void UGUICircularImageList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                                     UBOOL bPending)
{
	guard(UGUICircularImageList::DrawItem);
	if (!PassesDrawGate(Canvas) || !Elements.IsValidIndex(Item))
		return;
	UMaterial* Plain = Controller->GetPlainTile();
	UMaterial* M = Cast<UMaterial>(Elements(Item).ExtraObject);
	if (!M)
		M = Plain;
	const FLOAT CX = X + W * 0.5f, CY = Y + H * 0.5f;
	if (bSelected)
	{
		Canvas->PenColor = SelectionColor;
		Canvas->DrawTileScaleBound(Plain, CX - ItemWidth * 0.5f, CY - ItemHeight * 0.5f, ItemWidth, ItemHeight);
	}
	// The drawn width is the cell's times the V/U share in whole numbers:
	// an image wider than high (or without a U size) draws nothing.
	const INT U = M->MaterialUSize(), V = M->MaterialVSize();
	const INT Q = U > 0 ? V / U : 0;
	const FLOAT DW = ItemWidth * FLOAT(Q);
	if (Q > 0 && DW > 0.f)
		Canvas->DrawTile(M, CX - DW * 0.5f + 1.f, CY - ItemHeight * 0.5f + 1.f, DW - 2.f, ItemHeight - 2.f, 0.f, 0.f,
		                 FLOAT(U), FLOAT(V), Canvas->DrawDepth, bSelected ? FPlane(1, 1, 1, 1) : GImageListGrey,
		                 FPlane(0, 0, 0, 0));
	ImageListOutline(this, Canvas, Item, bPending, CX - ItemWidth * 0.5f, CY - ItemHeight * 0.5f, ItemWidth,
	                 ItemHeight);
	unguard;
}

/*-----------------------------------------------------------------------------
    The image grid.
-----------------------------------------------------------------------------*/

INT UGUIVertImageList::GridCells(INT Rows, INT Cols)
{
	const SQWORD N = SQWORD(Rows) * SQWORD(Cols);
	return N > SQWORD(MAXINT) ? MAXINT : N < -SQWORD(MAXINT) ? -MAXINT : INT(N);
}

void UGUIVertImageList::PreDraw(UCanvas* Canvas)
{
	guard(UGUIVertImageList::PreDraw);
	UGUIComponent::PreDraw(Canvas);
	if (!PassesDrawGate(Canvas))
		return;
	VisibleRows = GUIMax(VisibleRows, 1);
	VisibleCols = GUIMax(VisibleCols, 1);
	const double InnerW = double(InnerBounds[2]) - InnerBounds[0], InnerH = double(InnerBounds[3]) - InnerBounds[1];
	if (CellStyle == 0)
	{
		FLOAT MaxW = 0.f, MaxH = 0.f;
		for (INT i = 0; i < Elements.Num(); i++)
			if (UMaterial* M = Elements(i).Image)
			{
				MaxW = GUIMax(MaxW, FLOAT(M->MaterialUSize()) * ImageScale);
				MaxH = GUIMax(MaxH, FLOAT(M->MaterialVSize()) * ImageScale);
			}
		ItemWidth = std::isfinite(MaxW) ? MaxW : 0.f;
		ItemHeight = std::isfinite(MaxH) ? MaxH : 0.f;
		// A cell size of 0 makes one column (row).
		auto Fit = [](double Room, FLOAT Cell)
		{
			const double N = Cell > 0.f ? Room / Cell : 1.0;
			return std::isfinite(N) ? INT(GUIClamp(std::trunc(GUIMax(1.0, N)), 1.0, 1.0e9)) : 1;
		};
		VisibleCols = Fit(InnerW, ItemWidth);
		VisibleRows = Fit(InnerH, ItemHeight);
		if (UGUIScrollBarBase* Bar = Cast<UGUIScrollBarBase>(LinkedScrollBar))
			Bar->Step = VisibleCols;
		ItemsPerPage = GridCells(VisibleRows, VisibleCols);
		ImageListScrollBar(this);
	}
	else if (CellStyle == 1)
	{
		ItemsPerPage = GridCells(VisibleRows, VisibleCols);
		ImageListScrollBar(this);
		const double IW = double(InnerBounds[2]) - InnerBounds[0], IH = double(InnerBounds[3]) - InnerBounds[1];
		ItemWidth = ImageListWhole(GUIMax(0.0, IW / VisibleCols));
		ItemHeight = ImageListWhole(GUIMax(0.0, IH / VisibleRows));
	}
	unguard;
}

void UGUIVertImageList::Draw(UCanvas* Canvas)
{
	guard(UGUIVertImageList::Draw);
	UGUIComponent::Draw(Canvas);
	if (!PassesListDrawGate(Canvas))
		return;
	// Script keeps ItemCount and Elements in step; when they differ the
	// smaller count draws.
	if (ItemCount != Elements.Num() && ImageListWarnOnce(this, 0))
		GLog->Logf(NAME_Warning, TEXT("%s: ItemCount %i differs from its %i elements; the smaller count draws"),
		           GetName(), ItemCount, Elements.Num());
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	if (WantsHotTrack())
	{
		const INT OldIndex = Index;
		if (!PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
			Index = -1;
		else
		{
			UGUIVertImageListEvents::CalculateIndex_Parms Parms{1u, 0};
			appGUIEvent(this, RIRARADEDE_CalculateIndex, &Parms);
			Index = Parms.ReturnValue;
			if (Index != OldIndex)
				NotifyTrack(OldIndex);
		}
	}
	if (!(ItemWidth > 0.f) || !(ItemHeight > 0.f) || !std::isfinite(ItemWidth) || !std::isfinite(ItemHeight))
		return;
	FLOAT X = InnerBounds[0], Y = InnerBounds[1];
	INT Column = 0;
	for (SQWORD i = Top; i < SQWORD(Top) + ItemsPerPage && i < GUIMin(ItemCount, Elements.Num()); i++)
	{
		const INT Item = INT(i);
		if (Item < 0 || !Elements(Item).Image)
			continue;
		const UBOOL bSelected = Item == Index;
		const UBOOL bPending = IsPendingItem(Item);
		if (!CallOnDrawItem(Canvas, Item, X, Y, ItemWidth, ItemHeight, bSelected, bPending))
		{
			const BYTE State = MenuState;
			if ((bSelected || (bPending && Item != DropIndex)) && State < MS_MAX)
			{
				if (SelectionStyle)
				{
					if (SelectionStyle->Images[State])
						SelectionStyle->Draw(Canvas, State, X, Y, ItemWidth, ItemHeight);
					else
						FillCell(Canvas, X, Y, ItemWidth, ItemHeight, SelectionStyle->ImageColors[State]);
				}
				else if (State == MS_Focused || State == MS_Pressed)
				{
					if (SelectionImage)
					{
						Canvas->PenColor = SelectionColor;
						Canvas->DrawTileStretched(SelectionImage, X, Y, ItemWidth, ItemHeight);
					}
					else
						FillCell(Canvas, X, Y, ItemWidth, ItemHeight, SelectionColor);
				}
			}
			DrawItem(Canvas, Item, X, Y, ItemWidth, ItemHeight, bSelected, bPending);
		}
		// Script may change the elements while they draw.
		if (Elements.Num() <= Item)
			break;
		Column++;
		X += ItemWidth;
		if (Column > VisibleCols || X + ItemWidth > InnerBounds[2])
		{
			Column = 0;
			X = InnerBounds[0];
			Y += ItemHeight;
		}
	}
	unguard;
}

void UGUIVertImageList::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
                                 UBOOL bPending)
{
	guard(UGUIVertImageList::DrawItem);
	if (!PassesDrawGate(Canvas))
		return;
	UMaterial* Plain = Controller->GetPlainTile();
	if (bSelected)
	{
		Canvas->PenColor = SelectionColor;
		Canvas->DrawTileScaleBound(Plain, X + (W - ItemWidth) * 0.5f, Y + (H - ItemHeight) * 0.5f, ItemWidth,
		                           ItemHeight);
	}
	if (Item < 0 || Item >= ItemCount || Item >= Elements.Num())
	{
		if (ImageListWarnOnce(this, 1))
			GLog->Logf(NAME_Warning, TEXT("%s: no element %i to draw (%i items, %i elements)"), GetName(), Item,
			           ItemCount, Elements.Num());
		return;
	}
	const FImageListElem& Elem = Elements(Item);
	UMaterial* M = Elem.Image ? Elem.Image : Plain;
	const FLOAT U = FLOAT(M->MaterialUSize()), V = FLOAT(M->MaterialVSize());
	const FLOAT L = X + FLOAT(HorzPadding), T = Y + FLOAT(VertPadding);
	const FLOAT DW = ItemWidth - 2.f * FLOAT(HorzPadding), DH = ItemHeight - 2.f * FLOAT(VertPadding);
	Canvas->DrawTile(M, L, T, DW, DH, 0.f, 0.f, U, V, Canvas->DrawDepth,
	                 bSelected ? FPlane(1, 1, 1, 1) : GImageListGrey, FPlane(0, 0, 0, 0));
	if (Elem.Locked && LockedImage)
		Canvas->DrawTile(LockedImage, L, T, DW, DH, 0.f, 0.f, U, V, Canvas->DrawDepth,
		                 FPlane(128.f / 255.f, 128.f / 255.f, 128.f / 255.f, 32.f / 255.f), FPlane(0, 0, 0, 0));
	ImageListOutline(this, Canvas, Item, bPending, X, Y, ItemWidth, ItemHeight);
	unguard;
}
