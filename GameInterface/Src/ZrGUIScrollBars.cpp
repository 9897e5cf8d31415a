// Scroll bars, their track and spinner buttons: the bar places its two
// buttons, its track and its grip (sized to the visible share) every
// frame; the track draws its style; the spinner lights the half under the
// mouse.
#include "ZrGUIPrivate.h"

void UGUIScrollZoneBase::Draw(UCanvas* Canvas)
{
	guard(UGUIScrollZoneBase::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	if (Style)
		Style->Draw(Canvas, MenuState, ActualLeft(), ActualTop(), ActualWidth(), ActualHeight());
	unguard;
}

void UGUIScrollBarBase::PreDraw(UCanvas* Canvas)
{
	guard(UGUIScrollBarBase::PreDraw);
	UGUIComponent::PreDraw(Canvas);
	// All four parts are needed for the layout, so a bar missing one places none of them.
	if (!bVisible || !PassesDrawGate(Canvas) || !Zone || !IncreaseButton || !DecreaseButton || !Grip)
		return;
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	// The buttons are squares with the bar's thickness as their side, and the track takes what is
	// left. A vertical bar 16 wide and 200 high at 100 has buttons at 100 and 284 and a track of
	// 168 from 116.
	const UBOOL bHorizontal = Orientation == 1;
	if (bHorizontal)
	{
		Zone->SetDims(W - 2.f * H, H, L + H, T);
		DecreaseButton->SetDims(H, H, L, T);
		IncreaseButton->SetDims(H, H, L + W - H, T);
	}
	else
	{
		Zone->SetDims(W, H - 2.f * W, L, T + W);
		DecreaseButton->SetDims(W, W, L, T);
		IncreaseButton->SetDims(W, W, L, T + H - W);
	}
	// Read back from the track after SetDims, so the grip follows its actual size.
	const FLOAT Length = bHorizontal ? Zone->ActualWidth() : Zone->ActualHeight();
	const FLOAT Start = bHorizontal ? Zone->ActualLeft() : Zone->ActualTop();
	// A grip being dragged keeps its size, so it does not grow or shrink under the mouse when the
	// item count changes.
	if (Grip->MenuState != MS_Pressed)
	{
		const INT Visible = LinkedList ? LinkedList->ItemsPerPage : PageCount;
		const INT Total = LinkedList ? LinkedList->ItemCount : TotalCount;
		// With nothing to show the grip fills the track.
		GripSize = Total != 0 ? Length * (FLOAT(Visible) / FLOAT(Total)) : Length;
	}
	GripSize = GUIMax(GripSize, FLOAT(MinGripSize));
	// GripPosition is a share of the free travel, not of the track: at 0.5 a grip of 42 on a track
	// of 168 starting at 116 begins at 63 + 116 = 179.
	const FLOAT GripStart = (Length - GripSize) * GripPosition + Start;
	if (bHorizontal)
		Grip->SetDims(GripSize, H, GripStart, T);
	else
		Grip->SetDims(W, GripSize, L, GripStart);
	// Runs after the parts are placed, so their own pass uses this frame's positions.
	PreDrawControls(Canvas);
	unguard;
}

void UGUISpinnerButton::Draw(UCanvas* Canvas)
{
	guard(UGUISpinnerButton::Draw);
	// The owner decides whether the spinner shows: no visibility test.
	if (!PassesDrawGate(Canvas) || !Style)
		return;
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight(), Half = H * 0.5f;
	BYTE Upper = MenuState, Lower = MenuState;
	// Both halves show the same state unless the mouse is involved. Then the half under it keeps
	// MenuState and the other looks normal; the exact middle counts as the upper half.
	if (MenuState == MS_Hovered || MenuState == MS_Pressed)
	{
		const UBOOL bLower = Controller->MouseY > T + H * 0.5f;
		Upper = bLower ? BYTE(MS_Normal) : MenuState;
		Lower = bLower ? MenuState : BYTE(MS_Normal);
	}
	// The two halves come from one texture, the upper from row 0 and the lower from row 16, each
	// 32 by 16 texels.
	const struct
	{
		BYTE State;
		FLOAT Top, V;
	} Halves[] = {{Upper, T, 0.f}, {Lower, T + Half, 16.f}};
	for (const auto& Part : Halves)
		if (Part.State < MS_MAX && Style->Images[Part.State])
			Canvas->DrawTile(Style->Images[Part.State], L, Part.Top, W, Half, 0.f, Part.V, 32.f, 16.f,
			                 Canvas->DrawDepth, GUIColorPlane(Style->ImageColors[Part.State]), FPlane(0, 0, 0, 0));
	unguard;
}

void UGUIComboBox::PreDraw(UCanvas* Canvas)
{
	guard(UGUIComboBox::PreDraw);
	if (!ValueBox || !DropButton || !DropListBox || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::PreDraw(Canvas);
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	// The drop button is a square at the right end and the value box takes the rest. Both are
	// placed even while the combo box is hidden; the list is not.
	ValueBox->SetDims(W - H, H, L, T);
	DropButton->SetDims(H, H, L + ValueBox->ActualWidth(), T);
	if (!bVisible)
		return;
	if (DropList)
	{
		const INT N = GUIMin(MaxRows, DropList->Elements.Num());
		if (N != 0 && DropList->Style)
		{
			// A negative MaxRows gives a list of eight rows. With no rows at all the list box
			// keeps its old place.
			const FLOAT Rows = N < 0 ? 8.f : FLOAT(N);
			const FLOAT ListH = FLOAT(appTrunc(DropList->ItemHeight * Rows + FLOAT(DropList->Style->BorderInsets[1]) +
			                                   FLOAT(DropList->Style->BorderInsets[3])));
			FLOAT Y = FLOAT(appTrunc(T + H));
			// The list opens upwards when it does not fit below. On a canvas 480 high, a box at
			// 440 that is 20 high with a list of 104 would reach 564, so the list goes to 440 -
			// 104 - 1 = 335.
			if (Canvas->ClipHeight < Y + ListH)
				Y = FLOAT(appTrunc(T - ListH - 1.f));
			DropListBox->SetDims(W, ListH, L, Y);
			if (UGUIComponent* Bar = DropListBox->ScrollBar)
				Bar->WinWidth = DropButton->ActualWidth();
		}
	}
	PreDrawControls(Canvas);
	unguard;
}
