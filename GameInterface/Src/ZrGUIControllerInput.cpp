// The controller's input routing: every key event, typed character and
// pointer movement the interaction master offers while menus are open, in
// a fixed order (raw-key capture, Alt+Enter, the pointer outside the
// window, the console key, key state and repeat, design mode, the pointer
// axes, tool tip, context menu, right and left buttons, then the pages);
// hover, drag-over and context-menu opening.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// A guarded delegate with one sender and a bool result (false unbound).
UBOOL SenderBool(UGUIComponent* C, FName Name, FScriptDelegate& D)
{
	// The OnClick layout serves any delegate that takes one component and returns a bool, so only
	// delegates of that shape may be passed in.
	UGUIComponentEvents::OnClick_Parms Parms{C, 0};
	appGUIGuardedDelegate(C, Name, D, &Parms);
	return appGUITrue(Parms.ReturnValue);
}

// A guarded delegate with one sender and no result.
void SenderCall(UGUIComponent* C, FName Name, FScriptDelegate& D)
{
	UGUIComponentEvents::OnDragEnter_Parms Parms{C};
	appGUIGuardedDelegate(C, Name, D, &Parms);
}

UBOOL InEditor()
{
	return GIsEditor;
}
} // namespace

UBOOL UGUIToolTip::CallLeaveArea()
{
	UGUIToolTipEvents::LeaveArea_Parms Parms{0};
	appGUIDelegate(this, RIRARADEDE_LeaveArea, LeaveArea, &Parms);
	return appGUITrue(Parms.ReturnValue);
}

// A result of 1 means the event is used up; 0 hands it back to the caller. Each numbered step may
// end the routing, so their order decides who sees a key.
UBOOL UGUIController::NativeKeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	guard(UGUIController::NativeKeyEvent);
	// 1.
	UClient* Client = OwnerMaster ? OwnerMaster->Client : nullptr;
	UViewport* Viewport = Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
	if (!Viewport)
		return 0;
	// 2. A key-binding menu asks for raw keys: every event is its, releases
	// are reported.
	if (!InEditor() && appGUIIsBound(OnNeedRawKeyPress))
	{
		// Presses and holds are swallowed silently, so the binding menu hears of each key once.
		if (Action == IST_Release)
		{
			UGUIControllerEvents::OnNeedRawKeyPress_Parms Parms{Key, 0};
			appGUIDelegate(this, RIRARADEDE_OnNeedRawKeyPress, OnNeedRawKeyPress, &Parms);
		}
		return 1;
	}
	// 3.
	if (!InEditor() && Key == GK_Enter && bAltDown)
	{
		// The reset also clears the Alt state, so Alt doesn't stay down if its release goes
		// elsewhere.
		ResetInput();
		return 1;
	}
	// 4.
	if (!(ActiveControl && ActiveControl->bCaptureMouse) &&
	    (Key == GK_LeftMouse || Key == GK_RightMouse || (Key >= 193 && Key <= 230)))
	{
		// A control that captures the mouse skips this test, so a drag may go on outside the
		// window.
		INT X = 0, Y = 0;
		GetCursorPos(X, Y);
		if (X > ResX || Y > ResY || X < 0 || Y < 0)
		{
			// The button's release may never arrive from out there; clearing the states keeps it
			// from counting as held.
			ResetInput();
			return 1;
		}
	}
	// 5. The console key's release goes to the console.
	UConsole* Console = Cast<UConsole>(Viewport->Console);
	if (!InEditor() && Console && Console->ConsoleOpenKey && Key == Console->ConsoleOpenKey && Action == IST_Release)
	{
		if (ToolTip)
		{
			ToolTip->CallLeaveArea();
			ToolTip = nullptr;
		}
		// A menu that refuses to close keeps the console shut, and the key is used up all the
		// same.
		if (ContextMenu && !ContextMenu->Close())
			return 1;
		appGUIEvent(Console, ENGINE_NativeConsoleOpen);
		return 1;
	}
	// 6.
	if (Action == IST_Press)
	{
		KeyState[Key] = 1;
		// Only the key pressed last repeats. A second press report for the same key doesn't
		// restart its countdown.
		if (Key != RepeatKey)
		{
			RepeatKey = Key;
			RepeatDelta = Delta;
			RepeatCountdown = 3.f * RepeatInterval;
		}
		// These two bindings run at once, so they work whatever page is open and the page never
		// sees the press.
		for (const TCHAR* Command : {TEXT("SHOT"), TEXT("MUSICMENU")})
			if (Viewport->Input && Viewport->Input->IsBoundTo(Command, Key))
			{
				Viewport->Exec(Command, *GLog);
				return 1;
			}
	}
	else if (Action == IST_Release)
	{
		// A release whose press was never seen reaches nothing.
		if (KeyState[Key] != 1)
			return 1;
		KeyState[Key] = 0;
		// Letting go of another key leaves the running repeat alone.
		if (Key == RepeatKey)
		{
			RepeatKey = 0;
			RepeatDelta = RepeatCountdown = 0.f;
		}
	}
	// 7. The window reports the left and right Shift and Ctrl keys by
	// codes of their own: they count as Shift and Ctrl too.
	bShiftDown = KeyState[GK_Shift] || KeyState[GK_LShift] || KeyState[GK_RShift];
	bAltDown = KeyState[GK_Alt] != 0;
	bCtrlDown = KeyState[GK_Ctrl] || KeyState[GK_LControl] || KeyState[GK_RControl];
	// 8.
	if (bDesignKeys && DesignKeyEvent(Key, Action, Delta))
		return 1;
	// 9. The pointer axes (no clamping here: the pointer is clamped when
	// drawn; a step that is no number keeps the last position).
	if (Key == GK_MouseX || Key == GK_MouseY || bRecheckHover)
	{
		bRecheckHover = 0;
		if (Key == GK_MouseX)
		{
			// At a speed of 1.5 a step of 4 moves the pointer 6 to the right.
			const FLOAT NewX = MouseX + Delta * PointerSpeed;
			if (std::isfinite(NewX))
				MouseX = NewX;
			LookUnderCursor(Delta, 0.f);
		}
		else
		{
			// Subtracted because an upward movement is positive while screen Y grows downwards.
			const FLOAT NewY = MouseY - Delta * PointerSpeed;
			if (std::isfinite(NewY))
				MouseY = NewY;
			LookUnderCursor(0.f, Delta);
		}
		// Pointer movement ends here and reaches no page as a key; another key that only caused a
		// hover check goes on.
		if (Key == GK_MouseX || Key == GK_MouseY)
			return 1;
	}
	// 10.
	else if (!(FocusedControl && FocusedControl->bSkipHoverOnKey))
		LookUnderCursor(0.f, 0.f);
	// 11.
	if (InEditor())
		return 0;
	// 12.
	if (ToolTip && ToolTip->bLeaveOnKey && ToolTip->bVisible && ToolTip->CallLeaveArea())
		ToolTip = nullptr;
	// 13.
	if (ContextMenu && ContextMenu->KeyEvent(Key, Action, Delta))
		return 1;
	// 14.
	if (Key == GK_RightMouse && Action == IST_Release && ActiveControl && !DropSource)
	{
		OpenContextMenu();
		return 1;
	}
	// 15.
	if (Key == GK_LeftMouse)
	{
		// An open menu normally uses the button itself, so this is reached only when its KeyEvent
		// turned the event down.
		if (ContextMenu)
		{
			ContextMenu->Close();
			// LookUnderCursor does nothing while a menu is open, so the hover is looked up again
			// once it has closed.
			LookUnderCursor(0.f, 0.f);
		}
		if (Action == IST_Press)
			MousePressed(0);
		else if (Action == IST_Hold)
		{
			// While bIgnoreNextRelease is set, holds are dropped along with the one release that
			// finally clears it.
			if (!bIgnoreNextRelease)
				MousePressed(1);
		}
		else if (Action == IST_Release)
		{
			if (!bIgnoreNextRelease)
				MouseReleased();
			bIgnoreNextRelease = 0;
		}
		return 1;
	}
	// 16.
	UBOOL bDone = 0;
	// A page with bCaptureInput stops the key from going further even if it had no use for it.
	if (ActivePage)
		bDone = ActivePage->NativeKeyEvent(Key, Action, Delta) || ActivePage->bCaptureInput;
	for (INT i = MenuStack.Num() - 1; i >= 0 && !bDone; i--)
	{
		// Handlers may close pages during the loop, so the index is checked against the current
		// size each time.
		UGUIPage* P = i < MenuStack.Num() ? MenuStack(i) : nullptr;
		if (!P || P == ActivePage)
			continue;
		bDone = P->NativeKeyEvent(Key, Action, Delta) || P->bCaptureInput;
	}
	// 17.
	if (ContextMenu)
	{
		ContextMenu->Close();
		LookUnderCursor(0.f, 0.f);
	}
	return 1;
	unguard;
}

void UGUIController::OpenContextMenu()
{
	guard(UGUIController::OpenContextMenu);
	// Up the owners, at most GUI_MAX_DEPTH of them (script's chain may loop).
	UGUIComponent* C = ActiveControl;
	for (INT Depth = 0; C && Depth < GUI_MAX_DEPTH; Depth++, C = C->MenuOwner)
	{
		// A bound handler that returns false passes the click to the owner above; an unbound one
		// doesn't stop the search.
		if (appGUIIsBound(C->OnRightClick) && !SenderBool(C, RIRARADEDE_OnRightClick, C->OnRightClick))
			continue;
		if (!C->ContextMenu)
			continue;
		LastClickX = LastClickY = -1;
		LastClickTime = 0.f;
		if (ContextMenu)
		{
			ContextMenu->Close();
			LookUnderCursor(0.f, 0.f);
		}
		// The button's release without its click sound.
		const BYTE Sound = C->ClickSound;
		// The sound is silenced for the release below and then put back, so the control clicks
		// normally the next time.
		C->ClickSound = 0;
		if (bIgnoreNextRelease)
			bIgnoreNextRelease = 0;
		else
			MouseReleased();
		if (Sound)
			C->ClickSound = Sound;
		// Read again from the control, since the handlers run by the release may have removed or
		// replaced its menu.
		UGUIContextMenu* M = C->ContextMenu;
		if (!M)
			return;
		if (appGUIIsBound(M->OnOpen))
		{
			UGUIContextMenuEvents::OnOpen_Parms Parms{M, 0};
			appGUIGuardedDelegate(M, RIRARADEDE_OnOpen, M->OnOpen, &Parms);
			// A menu that refuses to open passes the search on to the next owner.
			if (!appGUITrue(Parms.ReturnValue))
				continue;
		}
		if (ToolTip)
		{
			ToolTip->CallLeaveArea();
			ToolTip = nullptr;
		}
		ContextMenu = M;
		M->MenuOwner = C;
		M->Controller = this;
		// The menu starts at the pointer; its PreDraw shifts it if it would leave the screen.
		M->WinLeft = MouseX;
		M->WinTop = MouseY;
		// Both lookups share Size, so a size set by the selected style's key replaces the one from
		// the main style and applies to all rows.
		BYTE Size = M->FontSize;
		M->Style = CallGetStyle(M->StyleKey, Size);
		M->FontSize = Size;
		M->SelectedItemStyle = CallGetStyle(M->SelectedStyleKey, Size);
		M->FontSize = Size;
		// No row is chosen at first, so Enter right after opening closes the menu without calling
		// OnSelect.
		M->HighlightedItem = -1;
		return;
	}
	unguard;
}

UBOOL UGUIController::NativeKeyType(BYTE& Key, TCHAR Unicode)
{
	guard(UGUIController::NativeKeyType);
	// Typed text ends the key repeat that the same press started.
	RepeatKey = 0;
	RepeatDelta = RepeatCountdown = 0.f;
	if (!ActivePage)
		return 1;
	if (ActivePage->NativeKeyType(Key, Unicode) || ActivePage->bCaptureInput)
		return 1;
	for (INT i = MenuStack.Num() - 1; i >= 0; i--)
	{
		UGUIPage* P = i < MenuStack.Num() ? MenuStack(i) : nullptr;
		if (!P || P == ActivePage)
			continue;
		if (P->NativeKeyType(Key, Unicode) || P->bCaptureInput)
			break;
	}
	return 1;
	unguard;
}

UBOOL UGUIController::MousePressed(UBOOL bRepeat)
{
	guard(UGUIController::MousePressed);
	// A new press ends the state in which MouseReleased ignores releases, even when the mouse is
	// disabled.
	bIgnoreUntilPress = 0;
	if (!bMouseEnabled)
		return 0;
	// A drag source, or a capturing control on the active page, gets the press directly and no
	// page is asked.
	if (ActiveControl && (ActiveControl->bDropSource || (ActiveControl->bCaptureMouse && ActiveControl->ParentPage == ActivePage)))
	{
		ActiveControl->MousePressed(bRepeat);
		return 1;
	}
	if (ActivePage && (ActivePage->MousePressed(bRepeat) || ActivePage->bCaptureInput))
		return 1;
	for (INT i = MenuStack.Num() - 1; i >= 0; i--)
	{
		UGUIPage* P = i < MenuStack.Num() ? MenuStack(i) : nullptr;
		if (!P || P == ActivePage)
			continue;
		if (P->MousePressed(bRepeat))
			return 1;
		// A capturing page blocks the pages below, but the press still counts as unhandled.
		if (P->bCaptureInput)
			return 0;
	}
	return 0;
	unguard;
}

UBOOL UGUIController::MouseReleased()
{
	guard(UGUIController::MouseReleased);
	if (!bMouseEnabled || bIgnoreUntilPress)
		return 0;
	// Handlers may change both fields while the drop runs, so the rest works on these copies.
	UGUIComponent* Source = DropSource;
	UGUIComponent* Target = DropTarget;
	if (Source && Target)
	{
		UGUIComponentEvents::OnDragDrop_Parms Drop{Target, 0};
		appGUIDelegate(Target, RIRARADEDE_OnDragDrop, Target->OnDragDrop, &Drop);
		const UBOOL bAccepted = appGUITrue(Drop.ReturnValue);
		GUIDropState(Target, bAccepted ? 3 : 4);
		if (Target != Source && Target->MouseReleased() && appGUIIsBound(Target->OnMouseRelease))
			SenderCall(Target, RIRARADEDE_OnMouseRelease, Target->OnMouseRelease);
		if (!Source->MouseReleased() && appGUIIsBound(Source->OnMouseRelease))
			SenderCall(Source, RIRARADEDE_OnMouseRelease, Source->OnMouseRelease);
		// The source is reset last, after it has been told of the release.
		GUIDropState(Source, 0);
		return 1;
	}
	if (Source)
	{
		if (appGUIIsBound(Source->OnEndDrag))
		{
			// Let go over no target, the drag ends with a null one and a result of 0.
			UGUIComponentEvents::OnEndDrag_Parms Parms{nullptr, 0};
			appGUIGuardedDelegate(Source, RIRARADEDE_OnEndDrag, Source->OnEndDrag, &Parms);
		}
		if (!Source->MouseReleased() && appGUIIsBound(Source->OnMouseRelease))
			SenderCall(Source, RIRARADEDE_OnMouseRelease, Source->OnMouseRelease);
		GUIDropState(Source, 0);
		return 1;
	}
	if (ActiveControl && ActiveControl->MenuState == MS_Pressed && ActiveControl->ParentPage == ActivePage &&
	    !ActiveControl->IsAnimating())
	{
		// The release may change ActiveControl, so bCaptureMouse is read from the control that was
		// released.
		UGUIComponent* A = ActiveControl;
		if (A->MouseReleased() || A->bCaptureMouse)
			return 1;
	}
	if (ActivePage && (ActivePage->MouseReleased() || ActivePage->bCaptureInput))
		return 1;
	for (INT i = MenuStack.Num() - 1; i >= 0; i--)
	{
		UGUIPage* P = i < MenuStack.Num() ? MenuStack(i) : nullptr;
		if (!P || P == ActivePage)
			continue;
		if (P->MouseReleased() || P->bCaptureInput)
			return 1;
	}
	return 0;
	unguard;
}

void UGUIController::LookUnderCursor(FLOAT DeltaX, FLOAT DeltaY)
{
	guard(UGUIController::LookUnderCursor);
	// While a context menu is open, nothing beneath it gains or loses hover.
	if (ContextMenu)
		return;
	UGUIComponent* Over = UnderCursor(MouseX, MouseY);
	if (!DropSource)
	{
		if (UGUIComponent* A = ActiveControl)
		{
			// A pressed control that captures the mouse or can be dragged gets the movement
			// itself, and hover stays with it even when the pointer is over something else.
			if (A->MenuState == MS_Pressed && (A->bCaptureMouse || A->bDropSource))
			{
				A->MouseMove(appTrunc(DeltaX), appTrunc(DeltaY));
				return;
			}
			if (A != Over)
			{
				// Only a hovered control goes back to its earlier state; a focused or pressed one
				// keeps its own.
				if (A->MenuState == MS_Hovered)
					GUIMenuState(A, A->PrevMenuState);
				LastClickTime = 0.f;
				UGUIComponentEvents::OnEndTooltip_Parms Parms{0};
				appGUIDelegate(A, RIRARADEDE_OnEndTooltip, A->OnEndTooltip, &Parms);
				// The old control decides: unless its handler returns true the tip stays, and then
				// no new one is asked for below.
				if (appGUITrue(Parms.ReturnValue))
					ToolTip = nullptr;
			}
		}
		if (Over)
		{
			if (Over->MenuState == MS_Normal)
			{
				GUIMenuState(Over, MS_Hovered);
				// The second test keeps the sound from playing again when the control under the
				// pointer is already the active one.
				if (Over->bMouseOverSound && Over != ActiveControl)
					PlayComponentSound(7);
			}
			if (!ToolTip && Over != ActiveControl)
			{
				UGUIControllerEvents::CanShowHints_Parms Hints{0};
				appGUIEvent(this, RIRARADEDE_CanShowHints, &Hints);
				if (appGUITrue(Hints.ReturnValue))
				{
					UGUIComponentEvents::OnBeginTooltip_Parms Tip{nullptr};
					appGUIDelegate(Over, RIRARADEDE_OnBeginTooltip, Over->OnBeginTooltip, &Tip);
					ToolTip = Tip.ReturnValue;
				}
			}
			Over->MouseHover();
			// Assigned last, because the sound and tip tests above need the previous control to
			// notice a change.
			ActiveControl = Over;
		}
		return;
	}
	// During a drag hover states rest; only the drop states change, and leaving a target resets
	// it.
	if (!Over || !Over->bDropTarget)
	{
		if (DropTarget)
			GUIDropState(DropTarget, 0);
	}
	else
	{
		if (DropTarget && DropTarget != Over)
			GUIDropState(DropTarget, 0);
		if (Over == DropSource)
		{
			// Over the source itself OnDragEnter is raised once on entry, and no drop state is
			// set, so the source keeps its own.
			if (DropTarget != Over)
			{
				UGUIComponentEvents::OnDragEnter_Parms Parms{Over};
				appGUIDelegate(Over, RIRARADEDE_OnDragEnter, Over->OnDragEnter, &Parms);
			}
			DropTarget = Over;
		}
		else if (Over != DropTarget)
			GUIDropState(Over, 2);
	}
	// Called on every look while the pointer stays over the control, whether or not it accepts
	// drops.
	if (Over && appGUIIsBound(Over->OnDragOver))
		SenderCall(Over, RIRARADEDE_OnDragOver, Over->OnDragOver);
	unguard;
}
