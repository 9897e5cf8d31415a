// The menu designer: its key commands (select, move and size the chosen
// control through the script event MoveFocused, copy its position or the
// whole control to the clipboard), its overlay (status, pointer, the
// focused, hovered, dragged and chosen controls, the focus chain) and the
// property-window interface, which nothing implements on this platform.
#include "ZrGUIPrivate.h"

namespace
{
// Flag 8 of an object: marked for export while the designer copies it.
constexpr DWORD RF_MarkedForExport = RF_ImportTag;

// Keys the designer swallows even when it has nothing to do with them.
UBOOL CommonEnding(BYTE Key)
{
	return Key == GK_LeftMouse || Key == GK_RightMouse || Key == GK_Tab || Key == GK_Left || Key == GK_Up ||
	       Key == GK_Right || Key == GK_Down;
}

// L, T, W and H are directions (-1, 0 or 1) and Step is the amount; the script event receives them
// with the screen size and makes the change. MoveControl is passed on unchecked, so callers test
// it first.
void Move(UGUIController* C, INT L, INT T, INT W, INT H, FLOAT Step)
{
	UGUIControllerEvents::MoveFocused_Parms Parms{C->MoveControl, L, T, W, H, FLOAT(C->ResX), FLOAT(C->ResY), Step};
	appGUIEvent(C, RIRARADEDE_MoveFocused, &Parms);
}

// The control's position as its own fractions (relative to its owner with
// Alt held, which binds and scales it to the owner).
void MakeRelative(UGUIController* C, UGUIComponent* M)
{
	// All four actual values are read before anything is written, so every conversion below starts
	// from the same layout.
	const FLOAT L = M->ActualLeft(), T = M->ActualTop(), W = M->ActualWidth(), H = M->ActualHeight();
	// The flags must be set ahead of the Relative calls; without Alt they stay as they are. Either
	// way the control itself is changed, not only the text that goes to the clipboard.
	if (C->bAltDown)
		M->bBoundToOwner = M->bScaleToOwner = 1;
	M->WinHeight = M->RelativeHeight(H);
	M->WinWidth = M->RelativeWidth(W);
	M->WinLeft = M->RelativeLeft(L);
	M->WinTop = M->RelativeTop(T);
}

// One overlay line, formatted into the overlay's line capacity.
template <typename... A> FString OverlayLine(TFmt<A...> Format, const A&... Args)
{
	TCHAR Line[GUI_OVERLAY_LINE];
	GUIappSprintf(GUI_OVERLAY_LINE, Line, Format, Args...);
	return FString(Line);
}

FString DebugString(UGUIComponent* C)
{
	UGUIComponentEvents::AdditionalDebugString_Parms Parms;
	appGUIEvent(C, RIRARADEDE_AdditionalDebugString, &Parms);
	return Parms.ReturnValue;
}
} // namespace

// Choosing a control also points the property window at it. Clearing the choice leaves the window
// on whatever it showed last.
void UGUIController::SetMoveControl(UGUIComponent* C)
{
	MoveControl = C;
	if (C)
		ShowProperties(C);
}

UBOOL UGUIController::ShowProperties(UGUIComponent* C)
{
	guard(UGUIController::ShowProperties);
	if (!PropertyManager && DesignerClass.Len())
		CreatePropertyWindow();
	// Tested a second time because CreatePropertyWindow may return without having made a manager;
	// 0 tells the caller that no window took the control.
	if (!PropertyManager)
		return 0;
	// SetCurrent takes the address of an object pointer, and this one is a local, so the address
	// is good only during the call. A null C is passed as a null address rather than as a pointer
	// to null.
	UObject* Current = C;
	PropertyManager->SetCurrent(C ? &Current : nullptr);
	RepeatKey = 0;
	return 1;
	unguard;
}

// Only writes a log line and leaves PropertyManager as it was, so ShowProperties comes back here
// on each call while a designer class is configured.
void UGUIController::CreatePropertyWindow()
{
	UClient* Client = OwnerMaster ? OwnerMaster->Client : nullptr;
	if (DesignerClass.Len() && Client && Client->Viewports.Num())
		GLog->Log(TEXT("GUIDesigner is only supported on Windows!"));
}

void UGUIController::HidePropertyWindow()
{
	if (!PropertyManager)
		return;
	PropertyManager->SetCurrent(nullptr);
	PropertyManager->Show(0);
}

void UGUIController::ResetDesigner()
{
	guard(UGUIController::ResetDesigner);
	if (PropertyManager)
	{
		// The window lets go of its object and is hidden before it is destroyed; the pointer is
		// cleared afterwards so that DesignerVisible and ShowProperties see no manager.
		HidePropertyWindow();
		PropertyManager->ConditionalDestroy();
	}
	PropertyManager = nullptr;
	unguard;
}

UBOOL UGUIController::DesignerVisible()
{
	return PropertyManager && PropertyManager->IsVisible();
}

// Tries the active page, then the context menu, then the tooltip, and clears the choice if none
// takes the hit. A page hit counts only if it changed MoveControl, so hitting the control already
// chosen falls through and can end up deselecting it.
void UGUIController::SelectUnderCursor(UBOOL bForce)
{
	guard(UGUIController::SelectUnderCursor);
	UGUIComponent* Before = MoveControl;
	if (ActivePage && ActivePage->SpecialHit(bForce) && MoveControl != Before)
		return;
	if (ContextMenu && ContextMenu->SpecialHit(1))
		return;
	if (ToolTip && ToolTip->SpecialHit(1))
		return;
	SetMoveControl(nullptr);
	unguard;
}

// Returns 1 when the designer has used up the input and 0 when it has not. The order of the tests
// matters: the two Ctrl+Alt toggles come before the check that the designer is on, since they are
// what turns it on.
UBOOL UGUIController::DesignKeyEvent(BYTE Key, BYTE Action, FLOAT Delta)
{
	guard(UGUIController::DesignKeyEvent);
	if (!bDesignKeys)
		return 0;
	if (Action == IST_Release && bCtrlDown && bAltDown && Key == GK_D)
	{
		bDesignOverlay = !bDesignOverlay;
		SaveConfig();
		// Switching the overlay on starts with the page itself chosen; switching it off drops the
		// choice, so no later key can move a control unseen.
		SetMoveControl(bDesignOverlay ? ActivePage : nullptr);
		ResetInput();
		return 1;
	}
	if (Action == IST_Release && bCtrlDown && bAltDown && Key == GK_E)
	{
		ShowProperties(DesignerVisible() ? nullptr : ActivePage);
		ResetInput();
		return 1;
	}
	if (!bDesignOverlay && !DesignerVisible())
		return 0;
	// Outside mouse mode the commands need Ctrl held, which leaves plain keys to the menu. In
	// mouse mode they work without it.
	if (!bDesignMouse && !bCtrlDown)
		return 0;
	if (Action == IST_Release)
	{
		switch (Key)
		{
		case GK_H:
			bDesignDetails = !bDesignDetails;
			SaveConfig();
			return 1;
		case GK_P:
			bDesignPaths = !bDesignPaths;
			SaveConfig();
			return 1;
		case GK_I:
			bDesignMouse = !bDesignMouse;
			return 1;
		case GK_U:
			if (DesignerVisible() && MoveControl)
			{
				ShowProperties(MoveControl);
				return 1;
			}
			return CommonEnding(Key);
		case GK_LeftMouse:
			// A drag sets bIgnoreNextRelease, so letting go of the button at its end does not
			// choose another control. With Ctrl held the release selects regardless of that flag.
			if (bCtrlDown || (bDesignMouse && !bIgnoreNextRelease))
			{
				// With nothing chosen, or with the pointer inside the chosen control, a fresh hit
				// test decides; a click outside the chosen control goes straight to the active
				// one.
				if (!MoveControl || GUIInside(MoveControl->Bounds, MouseX, MouseY))
					SelectUnderCursor(0);
				else
					SetMoveControl(ActiveControl);
			}
			bIgnoreNextRelease = 0;
			return 1;
		case GK_Tab:
			if (!bAltDown)
				SelectUnderCursor(1);
			return 1;
		default:
			return CommonEnding(Key);
		}
	}
	if (Action == IST_Press)
	{
		INT X = 0, Y = 0;
		GetCursorPos(X, Y);
		// With the pointer outside the screen the held-key state is dropped and the press
		// swallowed, so no command runs on it.
		if (X < 0 || X > ResX || Y < 0 || Y > ResY)
		{
			ResetInput();
			return 1;
		}
		UGUIComponent* M = MoveControl;
		if (!M)
			return CommonEnding(Key);
		const FLOAT Step = bAltDown ? 5.f : 1.f;
		switch (Key)
		{
		case GK_X:
		{
			MakeRelative(this, M);
			FStringOutputDevice Text;
			// The mark is set only around the export and removed straight after, so that it does
			// not linger on the control.
			M->SetFlags(RF_MarkedForExport);
			UExporter::ExportToOutputDevice(M, nullptr, Text, TEXT("T3D"), 4);
			M->ClearFlags(RF_MarkedForExport);
			appClipboardCopy(*Text);
			return 1;
		}
		case GK_C:
		{
			MakeRelative(this, M);
			const FString Text =
			    FString::Printf(TEXT("\t\tWinWidth=%f%s\t\tWinHeight=%f%s\t\tWinLeft=%f%s\t\tWinTop=%f%s"), M->WinWidth,
			                    TEXT("\n"), M->WinHeight, TEXT("\n"), M->WinLeft, TEXT("\n"), M->WinTop, TEXT("\n"));
			appClipboardCopy(*Text);
			return 1;
		}
		case GK_Left:
			Move(this, -1, 0, 0, 0, Step);
			return 1;
		case GK_Right:
			Move(this, 1, 0, 0, 0, Step);
			return 1;
		case GK_Up:
			Move(this, 0, -1, 0, 0, Step);
			return 1;
		case GK_Down:
			Move(this, 0, 1, 0, 0, Step);
			return 1;
		// Numpad plus and minus change the width, while the equals and minus keys change the
		// height.
		case GK_NumPadPlus:
			Move(this, 0, 0, 1, 0, Step);
			return 1;
		case GK_NumPadMinus:
			Move(this, 0, 0, -1, 0, Step);
			return 1;
		case GK_Equals:
			Move(this, 0, 0, 0, 1, Step);
			return 1;
		case GK_Minus:
			Move(this, 0, 0, 0, -1, Step);
			return 1;
		case GK_SelectParent:
			// From the page, which is the top of the chain, this jumps to the active control.
			// Elsewhere it goes to the owner, and a control without one leaves nothing chosen.
			SetMoveControl(M == ActivePage ? ActiveControl : M->MenuOwner);
			return 1;
		case GK_SelectChild:
		{
			// Steps down along the focus chain; a control with no focused child hands over to the
			// controller's focused control.
			UGUIComponent* Child = M->GetFocused();
			SetMoveControl(Child ? Child : FocusedControl);
			return 1;
		}
		default:
			return CommonEnding(Key);
		}
	}
	if (Action == IST_Axis && MoveControl && (Key == GK_MouseX || Key == GK_MouseY))
	{
		bRecheckHover = 0;
		const FLOAT Scale = OwnerViewport && OwnerViewport->bShowSystemPointer ? 1.f : PointerSpeed;
		// Dragging is the left button in mouse mode, or Alt outside it, where Ctrl is already
		// known to be held. Sizing exists only in mouse mode, with the right button; if both
		// buttons are down, dragging wins.
		const UBOOL bDrag = (bDesignMouse && KeyState[GK_LeftMouse]) || (bAltDown && !bDesignMouse);
		const UBOOL bSize = bDesignMouse && KeyState[GK_RightMouse];
		if (!bDrag && !bSize)
			return CommonEnding(Key);
		if (Key == GK_MouseX)
		{
			// The pointer position is advanced here because returning 1 consumes the movement.
			// While sizing, the pointer stays put and only the width changes.
			if (bDrag)
				MouseX += Delta * PointerSpeed;
			Move(this, bDrag ? 1 : 0, 0, bDrag ? 0 : 1, 0, Delta * Scale);
		}
		else
		{
			// A positive Delta means upward while screen Y grows downward, hence the minus signs.
			// With Scale 2, a Delta of 3 moves the control up by 6 when dragging, or takes 6 off
			// its height when sizing.
			if (bDrag)
				MouseY -= Delta * PointerSpeed;
			Move(this, 0, bDrag ? -1 : 0, 0, bDrag ? 0 : -1, Delta * Scale);
		}
		bIgnoreNextRelease = 1;
		return 1;
	}
	return CommonEnding(Key);
	unguard;
}

/*-----------------------------------------------------------------------------
    The overlay.
-----------------------------------------------------------------------------*/

namespace
{
// Drawing helpers for one RenderDesignMode call. The pointers are borrowed, and the text methods
// use whatever font the canvas holds at that moment.
struct FOverlay
{
	UGUIController* C;
	UCanvas* Canvas;
	UMaterial* Tile;

	void Box(FLOAT X, FLOAT Y, FLOAT W, FLOAT H)
	{
		Canvas->DrawTile(Tile, X, Y, W, H, 0.f, 0.f, 32.f, 32.f, Canvas->DrawDepth, FPlane(0, 0, 0, 1),
		                 FPlane(0, 0, 0, 0));
	}
	void Size(const FString& Text, FLOAT& XL, FLOAT& YL)
	{
		XL = YL = 0.f;
		Canvas->ClippedStrLen(Canvas->TextFont, 1.f, 1.f, XL, YL, *Text);
	}
	void Print(FLOAT X, FLOAT Y, const FString& Text)
	{
		Canvas->PenX = X;
		Canvas->PenY = Y;
		Canvas->ClippedPrint(Canvas->TextFont, 1.f, 1.f, 0, *Text);
	}
	// A line in a box of its size at (X, Y); Across: the box spans Width.
	void Line(FLOAT X, FLOAT Y, const FString& Text, FLOAT Across = 0.f)
	{
		// The text is measured first and the box drawn before the text, or the box would cover it.
		FLOAT XL, YL;
		Size(Text, XL, YL);
		Box(X, Y, Across > 0.f ? Across : XL, YL);
		Print(X, Y, Text);
	}
	FString Name(UGUIComponent* Comp)
	{
		return Comp ? (C->bDesignPaths ? Comp->GetMenuPath() : FString(Comp->GetName())) : FString(TEXT("None"));
	}
	void Frame(UGUIComponent* M)
	{
		// Colour and style are put back at the end, so a frame can be drawn between text lines
		// without tinting them. Bounds holds left, top, right and bottom: 100, 50, 300, 90 gives a
		// frame of 200 by 40.
		const FColor Saved = Canvas->PenColor;
		const BYTE SavedStyle = Canvas->RenderStyle;
		// The frame image's clear middle leaves the control visible.
		Canvas->PenColor = FColor(255, 0, 0, 255);
		Canvas->RenderStyle = RSTY_Alpha;
		if (C->HighlightFrame)
			Canvas->DrawTileStretched(C->HighlightFrame, M->Bounds[0], M->Bounds[1], M->Bounds[2] - M->Bounds[0],
			                          M->Bounds[3] - M->Bounds[1]);
		Canvas->PenColor = Saved;
		Canvas->RenderStyle = SavedStyle;
	}
	// Lines stacked upward from Y: the text wrapped at the canvas width,
	// the first piece on top, further pieces as "...: %s".
	FLOAT Upward(FLOAT Y, const FString& Text, UBOOL bRight = 0)
	{
		TArray<FString> Pieces;
		Canvas->WrapStringToArray(*Text, &Pieces, Canvas->ClipWidth, Canvas->TextFont, '\n');
		// Pieces are drawn last to first, each raising Y by its own height. From Y 600 with two
		// pieces 12 high, the second lands at 588 and the first at 576; 576 is returned as the
		// base of the next block.
		for (INT i = Pieces.Num() - 1; i >= 0; i--)
		{
			const FString Piece = i == 0 ? Pieces(i) : OverlayLine(TEXT("...: %s"), *Pieces(i));
			FLOAT XL, YL;
			Size(Piece, XL, YL);
			Y -= YL;
			Box(0.f, Y, Canvas->ClipWidth, YL);
			// Right alignment shifts only the text; the box spans the whole width in both cases.
			Print(bRight ? Canvas->ClipWidth - XL : 0.f, Y, Piece);
		}
		return Y;
	}
};
} // namespace

void UGUIController::RenderDesignMode(UCanvas* Canvas)
{
	guard(UGUIController::RenderDesignMode);
	if (!Canvas)
		return;
	Canvas->PenX = Canvas->PenY = 0.f;
	const FColor SavedColor = Canvas->PenColor;
	const BYTE SavedStyle = Canvas->RenderStyle;
	const FPlane SavedScale = Canvas->ColorScale;
	if (UGUIFont* Menu = CallGetMenuFont(TEXT("SmallTextFont")))
	{
		UGUIFontEvents::GetFont_Parms Parms{800, nullptr};
		appGUIEvent(Menu, RIRARADEDE_GetFont, &Parms);
		// Without a font nothing is drawn. Leaving here is possible without restoring, because
		// colour, style and scale have not been touched yet.
		if (!Parms.ReturnValue)
			return;
		Canvas->TextFont = Parms.ReturnValue;
	}
	FOverlay O{this, Canvas, GetPlainTile()};
	if (KeyState[GK_F1])
	{
		FLOAT XL, YL;
		// One sample with a capital and a descender sets the row height for all hints, so the rows
		// stay evenly spaced whatever their text.
		O.Size(TEXT("Qq"), XL, YL);
		FLOAT Y = 0.f;
		for (INT i = 0; i < DesignModeHints.Num(); i++, Y += YL)
		{
			O.Box(0.f, Y, FLOAT(ResX), YL);
			O.Print(0.f, Y, OverlayLine(TEXT("%s%s"), *DesignModeHints(i).KeyLabel, *DesignModeHints(i).HelpText));
		}
	}
	else
		O.Line(0.f, 0.f,
		       OverlayLine(TEXT("E:%i  I:%i  H:%i  P:%i"), DesignerVisible() ? 1 : 0, bDesignMouse ? 1 : 0,
		                       bDesignDetails ? 1 : 0, bDesignPaths ? 1 : 0));
	{
		// Measured before drawing so that it can end at the right edge: 120 wide on a canvas of
		// 800 starts at 680.
		const FString Pointer = OverlayLine(TEXT("X:%.2f Y:%.2f"), MouseX, MouseY);
		FLOAT XL, YL;
		O.Size(Pointer, XL, YL);
		O.Line(Canvas->ClipWidth - XL, 0.f, Pointer);
	}
	// Holding Shift hides both the details and the frame, giving a clear view of the menu beneath.
	if (bDesignDetails && !bShiftDown)
	{
		FLOAT Y = Canvas->ClipHeight;
		auto Describe = [&](UGUIComponent* Comp, const TCHAR* Label, UBOOL bRect) -> FString
		{
			if (!Comp)
				return OverlayLine(TEXT("%s - None"), Label);
			// A control that is no tab stop shows -1, which keeps it apart from one whose order is
			// 0.
			const INT Tab = Comp->bTabStop ? Comp->TabOrder : -1;
			if (!bRect)
				return OverlayLine(TEXT("%s - MS:%i DS:%i CM:%i TO:%i %s%s"), Label, INT(Comp->MenuState),
				                       INT(Comp->DropState), Comp->bCaptureMouse ? 1 : 0, Tab, *O.Name(Comp),
				                       *DebugString(Comp));
			return OverlayLine(TEXT("%s - MS:%i DS:%i CM:%i TO:%i (%f,%f,%f,%f) %s%s"), Label, INT(Comp->MenuState),
			                       INT(Comp->DropState), Comp->bCaptureMouse ? 1 : 0, Tab, Comp->ActualLeft(),
			                       Comp->ActualTop(), Comp->ActualWidth(), Comp->ActualHeight(), *O.Name(Comp),
			                       *DebugString(Comp));
		};
		// Each block returns its top edge as the base for the next, so this first line ends up
		// lowest on the screen and the chosen control's line highest.
		Y = O.Upward(Y, Describe(FocusedControl, TEXT("Focused"), 0));
		Y = O.Upward(Y, Describe(ActiveControl, TEXT("Active"), 1));
		if (DropSource || DropTarget)
		{
			const FString TargetText = DropTarget ? DebugString(DropTarget) : FString();
			const FString SourceText = DropSource ? DebugString(DropSource) : FString();
			Y = O.Upward(Y, OverlayLine(TEXT("DropTarget: %s DS:%i%s"), *O.Name(DropTarget),
			                                DropTarget ? INT(DropTarget->DropState) : 0, *TargetText));
			Y = O.Upward(Y, OverlayLine(TEXT("DropSource: %s DS:%i%s"), *O.Name(DropSource),
			                                DropSource ? INT(DropSource->DropState) : 0, *SourceText));
		}
		if (UGUIComponent* M = MoveControl)
		{
			FString FontText = TEXT("None");
			// Font sizes above 2 are not looked up in the style; they show "None", as does a
			// missing style or font.
			if (M->Style && M->FontSize <= 2)
				if (UGUIFont* F = M->Style->FontAt(M->FontSize, M->MenuState))
					FontText = F->KeyText;
			Y = O.Upward(Y,
			             OverlayLine(TEXT("%s %s %s MS:%i (%f %f %f %f) %s :Move"), *O.Name(M),
			                             M->Style ? M->Style->GetName() : TEXT("None"), *FontText, INT(M->MenuState),
			                             M->ActualLeft(), M->ActualTop(), M->ActualWidth(), M->ActualHeight(),
			                             *DebugString(M)),
			             1);
			O.Frame(M);
		}
		if (ActivePage && bCtrlDown && bAltDown)
		{
			// The focus chain, down from the top of the detail lines.
			FLOAT X = 0.f;
			UGUIComponent* Comp = ActivePage;
			// The depth limit ends the walk if focus links form a loop, and a control that names
			// itself as focused is listed once before the break. Each level is indented 5 further
			// than its parent.
			for (INT Depth = 0; Comp && Depth < GUI_MAX_DEPTH; Depth++, Comp = Comp->GetFocused())
			{
				const FString Text = OverlayLine(TEXT("%s TabOrder:%i State:%i Vis:%i Style:%s"), *O.Name(Comp),
				                                     Comp->bTabStop ? Comp->TabOrder : -1, INT(Comp->MenuState),
				                                     Comp->bVisible ? 1 : 0,
				                                     Comp->Style ? Comp->Style->GetName() : TEXT("None"));
				FLOAT XL, YL;
				O.Size(Text, XL, YL);
				O.Box(X, Y, XL, YL);
				O.Print(X, Y, Text);
				Y += YL;
				X += 5.f;
				if (Comp->GetFocused() == Comp)
					break;
			}
		}
	}
	else if (!bDesignDetails && MoveControl && !bShiftDown)
		O.Frame(MoveControl);
	Canvas->PenColor = SavedColor;
	Canvas->RenderStyle = SavedStyle;
	Canvas->ColorScale = SavedScale;
	unguard;
}
