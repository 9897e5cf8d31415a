// Pages and panels: the page image behind the children, the page's input
// (it swallows every key and closes the menu on Escape, takes the clicks
// no child took while it captures input) and the panel image with its
// post-draw callback.
#include "ZrGUIPrivate.h"

namespace
{
// The controller's CloseMenu(bCancelled) script event.
void CloseMenu(UGUIController* C)
{
	// The 1 is bCancelled; the second value is room for the event's result, which is not used.
	UGUIControllerEvents::CloseMenu_Parms Parms{1, 0};
	appGUIEvent(C, ENGINE_CloseMenu, &Parms);
}
} // namespace

void UGUIPage::Draw(UCanvas* Canvas)
{
	guard(UGUIPage::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	// The canvas state is saved before script runs and restored on both paths, so neither OnDraw
	// nor the children can leak a pen colour or render style into what is drawn next.
	SaveCanvasState(Canvas);
	UGUIComponentEvents::OnDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(this, RIRARADEDE_OnDraw, OnDraw, &Parms);
	// An OnDraw that returns true replaces the whole page: image, children and the OnRendered
	// callback are all skipped.
	if (!appGUITrue(Parms.ReturnValue))
	{
		if (PageImage)
		{
			Canvas->PenColor = PageImageColor;
			Canvas->RenderStyle = PageImageStyle;
			Canvas->DrawTileScaleBound(PageImage, ActualLeft(), ActualTop(), ActualWidth(), ActualHeight());
		}
		UGUIMultiComponent::Draw(Canvas);
		UGUIComponentEvents::OnRendered_Parms Rendered{Canvas};
		appGUIDelegate(this, RIRARADEDE_OnRendered, OnRendered, &Rendered);
	}
	RestoreCanvasState(Canvas);
	unguard;
}

UBOOL UGUIPage::MouseHover()
{
	guard(UGUIPage::MouseHover);
	// An animating page takes the hover without telling script.
	if (bAnimating)
		return 1;
	UGUIComponentEvents::OnHover_Parms Parms{this, 0};
	appGUIGuardedDelegate(this, RIRARADEDE_OnHover, OnHover, &Parms);
	return appGUITrue(Parms.ReturnValue);
	unguard;
}

// An animating page reports nothing under the pointer, and one that captures the mouse reports
// itself everywhere. Otherwise a child wins, and the page stands in for a miss only if it captures
// input.
UGUIComponent* UGUIPage::UnderCursor(FLOAT MouseX, FLOAT MouseY)
{
	guard(UGUIPage::UnderCursor);
	if (bAnimating)
		return nullptr;
	if (bCaptureMouse)
		return this;
	UGUIComponent* Found = UGUIMultiComponent::UnderCursor(MouseX, MouseY);
	return !Found && bCaptureInput ? this : Found;
	unguard;
}

UBOOL UGUIPage::NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta)
{
	guard(UGUIPage::NativeKeyEvent);
	if (bAnimating || !PassesInputGate())
		return 0;
	// The children see the key first. Escape closes the menu only on the press, if no child took
	// it and no drag is under way.
	if (!UGUIMultiComponent::NativeKeyEvent(Key, State, Delta) && Key == GK_Escape && State == IST_Press &&
	    Controller && !Controller->DropSource)
		CloseMenu(Controller);
	// Returned whether or not a child used the key, so nothing behind the page receives it.
	return 1;
	unguard;
}

UBOOL UGUIPage::MousePressed(UBOOL bRepeat)
{
	guard(UGUIPage::MousePressed);
	if (bAnimating || !PassesInputGate())
		return 0;
	UGUIController* C = Controller;
	// A first press on the page's own area invalidates the focused control; repeats of a held
	// button do not.
	if (!bRepeat && C->ActiveControl == this && PerformHitTest(appTrunc(C->MouseX), appTrunc(C->MouseY)) &&
	    C->FocusedControl)
		C->FocusedControl->NativeInvalidate(this);
	if (UGUIMultiComponent::MousePressed(bRepeat))
		return 1;
	return bCaptureInput;
	unguard;
}

UBOOL UGUIPage::MouseReleased()
{
	guard(UGUIPage::MouseReleased);
	if (bAnimating || !PassesInputGate())
		return 0;
	// The children are asked before bCaptureInput is looked at, so they still get the release on a
	// page that captures input.
	if (UGUIMultiComponent::MouseReleased() || bCaptureInput)
		return 1;
	return Controller && PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY));
	unguard;
}

void UGUIPanel::Draw(UCanvas* Canvas)
{
	guard(UGUIPanel::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	if (PanelImage)
		Canvas->DrawTileScaleBound(PanelImage, ActualLeft(), ActualTop(), ActualWidth(), ActualHeight());
	UGUIMultiComponent::Draw(Canvas);
	// Sent after the children are drawn, so script can paint over them. A hidden panel never gets
	// here.
	UGUIPanelEvents::OnPostDraw_Parms Parms{Canvas, 0};
	appGUIGuardedDelegate(this, RIRARADEDE_OnPostDraw, OnPostDraw, &Parms);
	unguard;
}
