// A component's input: hit tests, presses, releases, clicks and double
// clicks, movement while pressed, hovering, keys and typed characters, the
// designer's selection hit, and the component timer.
#include "ZrGameInterface.h"

#include <cmath>

namespace
{
// The time of a click as the controller keeps it (a float): seconds since
// the first click was timed. The clock's own count (seconds since the
// machine started) is too large for a float to tell half a second apart.
FLOAT appGUIClickSeconds()
{
	static const DOUBLE Base = appSeconds();
	// The subtraction is done in double and only the small difference is narrowed. Near 10,000,000
	// seconds neighbouring floats are a whole second apart.
	return FLOAT(appSeconds() - Base);
}

// The Tab key's code.
enum
{
	KEY_Tab = 9,
};

UBOOL InsideBounds(const FLOAT* B, FLOAT X, FLOAT Y)
{
	// All four edges count as inside, so two components that share an edge both contain a point on
	// it.
	return B[0] <= X && X <= B[2] && B[1] <= Y && Y <= B[3];
}

// Only asks for the state through the script event and does not write MenuState itself. Callers
// must not assume the state they asked for.
void RequestState(UGUIComponent* C, BYTE NewState)
{
	UGUIComponentEvents::MenuStateChange_Parms Parms{NewState};
	appGUIEvent(C, RIRARADEDE_MenuStateChange, &Parms);
}

// A guarded delegate with one sender and a bool result.
UBOOL SenderDelegate(UGUIComponent* C, FName Name, FScriptDelegate& D)
{
	// OnClick, OnDblClick and OnHover all go through this one parameter struct, so their script
	// signatures must keep the same shape: a sender, then a bool result.
	UGUIComponentEvents::OnClick_Parms Parms{C, 0};
	appGUIGuardedDelegate(C, Name, D, &Parms);
	return appGUITrue(Parms.ReturnValue);
}
} // namespace

UBOOL UGUIComponent::PerformHitTest(INT MouseX, INT MouseY)
{
	guard(UGUIComponent::PerformHitTest);
	// Only the component's own animation flag is read here, not those of its owners as in
	// IsAnimating.
	if (!bVisible || !bAcceptsInput || MenuState == MS_Disabled || bAnimating)
		return 0;
	UGUIComponentEvents::OnHitTest_Parms Parms{FLOAT(MouseX), FLOAT(MouseY)};
	// The delegate is told about the test but returns no verdict. Bounds are read after it, so a
	// handler that changes them affects this very result.
	appGUIGuardedDelegate(this, RIRARADEDE_OnHitTest, OnHitTest, &Parms);
	return InsideBounds(Bounds, FLOAT(MouseX), FLOAT(MouseY));
	unguard;
}

UGUIComponent* UGUIComponent::UnderCursor(FLOAT MouseX, FLOAT MouseY)
{
	// Truncation drops the pixel's fraction: a cursor at 10.9 is tested as 10 and still hits a
	// component whose right edge is 10.5.
	if (bVisible && MenuState != MS_Disabled && PerformHitTest(appTrunc(MouseX), appTrunc(MouseY)))
		return this;
	return nullptr;
}

UBOOL UGUIComponent::MousePressed(UBOOL bRepeat)
{
	guard(UGUIComponent::MousePressed);
	if (!PassesInputGate() || MenuState == MS_Disabled ||
	    !PerformHitTest(appTrunc(Controller->MouseX), appTrunc(Controller->MouseY)))
		return 0;
	// Held-down repeats stay silent here. Their sound depends on bRepeatClickSound below.
	if (!bRepeat)
		Controller->PlayComponentSound(ClickSound);
	UGUIComponentEvents::SetFocus_Parms Focus{nullptr};
	// Focus is asked for before the pressed state, so that the pressed state is the last one
	// requested.
	appGUIEvent(this, RIRARADEDE_SetFocus, &Focus);
	RequestState(this, MS_Pressed);
	UGUIComponentEvents::OnMousePressed_Parms Pressed{this, UBOOL(bRepeat ? 1 : 0)};
	appGUIGuardedDelegate(this, RIRARADEDE_OnMousePressed, OnMousePressed, &Pressed);
	// A repeat-click component clicks on the press and on each repeat, and MouseReleased then
	// sends no click for it. A drop source is left out, as its press may start a drag.
	if (!bDropSource && bRepeatClick)
	{
		// The events above ran script, which may have cleared Controller since the gate.
		if (bRepeatClickSound && Controller)
			Controller->PlayComponentSound(ClickSound);
		SenderDelegate(this, RIRARADEDE_OnClick, OnClick);
	}
	return 1;
	unguard;
}

UBOOL UGUIComponent::MouseReleased()
{
	guard(UGUIComponent::MouseReleased);
	if (!PassesInputGate())
		return 0;
	// Kept in a local because the events below run script that may clear the member.
	UGUIController* C = Controller;
	UBOOL bWasPressed = 0;
	// A component hidden during its own drag must still leave the pressed state, hence the test
	// for the drag's source.
	if (MenuState == MS_Pressed && (bVisible || C->DropSource == this))
	{
		RequestState(this, MS_Focused);
		// Remembered because the request above normally ends MS_Pressed, and the bAnywhere test
		// below still needs to know that the press began here.
		bWasPressed = 1;
	}
	// Script ran: the controller may be gone.
	if (!Controller)
		return 0;
	UGUIComponentEvents::OnMouseRelease_Parms Release{this};
	// The release belongs to the drop: it counts as handled, with no click and no release event
	// from here.
	if (bDropTarget && C->DropTarget == this)
		return 1;
	if (bDropSource && !C->DropSource)
	{
		UGUIComponentEvents::IsMultiSelect_Parms Multi{0};
		appGUIEvent(this, RIRARADEDE_IsMultiSelect, &Multi);
		// DropSource is tested again because the event just sent may have started a drag. A
		// multi-select source gets its release event but no click.
		if (appGUITrue(Multi.ReturnValue) && !C->DropSource)
		{
			appGUIGuardedDelegate(this, RIRARADEDE_OnMouseRelease, OnMouseRelease, &Release);
			return 1;
		}
	}
	// While something is dragged, each component reports the release as handled, but only the
	// source is told about it. No click is sent.
	if (C->DropSource)
	{
		if (C->DropSource == this)
			appGUIGuardedDelegate(this, RIRARADEDE_OnMouseRelease, OnMouseRelease, &Release);
		return 1;
	}
	// Capturing components accept a release outside their bounds, but only if the press was
	// theirs. Others must still be under the cursor.
	const UBOOL bAnywhere = (MenuState == MS_Pressed || bWasPressed) && (bCaptureMouse || bReleaseAnywhere);
	if (!bAnywhere && !PerformHitTest(appTrunc(C->MouseX), appTrunc(C->MouseY)))
		return 0;
	// A double click takes the place of the click only if its handler returns true. If it returns
	// false, OnClick is sent as well.
	if (!bRepeatClick && !PerformDoubleClick())
	{
		SenderDelegate(this, RIRARADEDE_OnClick, OnClick);
		if (Controller)
		{
			// Recorded after the click handler has run, so time spent in the handler does not
			// shorten the double-click window.
			Controller->LastClickX = appTrunc(Controller->MouseX);
			Controller->LastClickY = appTrunc(Controller->MouseY);
			Controller->LastClickTime = appGUIClickSeconds();
		}
	}
	appGUIGuardedDelegate(this, RIRARADEDE_OnMouseRelease, OnMouseRelease, &Release);
	return 1;
	unguard;
}

UBOOL UGUIComponent::PerformDoubleClick()
{
	guard(UGUIComponent::PerformDoubleClick);
	if (!PassesInputGate() || !appGUIIsBound(OnDblClick))
		return 0;
	UGUIController* C = Controller;
	// The second click must fall on the same pixel and strictly inside the window. With the last
	// click at 10.0 and a window of 0.5, 10.3 counts and 10.5 does not.
	if (!(appGUIClickSeconds() < C->LastClickTime + C->DblClickWindow) || appTrunc(C->MouseX) != C->LastClickX ||
	    appTrunc(C->MouseY) != C->LastClickY)
		return 0;
	// Forgets the first click, so a third quick click starts a new pair. If the handler returns
	// false, MouseReleased records this click again.
	C->LastClickX = C->LastClickY = -1;
	C->LastClickTime = 0.f;
	return SenderDelegate(this, RIRARADEDE_OnDblClick, OnDblClick);
	unguard;
}

UBOOL UGUIComponent::MouseMove(INT DeltaX, INT DeltaY)
{
	guard(UGUIComponent::MouseMove);
	if (!PassesInputGate())
		return 0;
	if (MenuState == MS_Pressed && Controller->HasMouseMoved(0.f))
	{
		// With a drag under way the movement is reported as OnDragOver. Otherwise the first
		// movement of a pressed drop source asks for a drag to start.
		if (Controller->DropSource)
		{
			UGUIComponentEvents::OnDragOver_Parms Over{this};
			appGUIGuardedDelegate(this, RIRARADEDE_OnDragOver, OnDragOver, &Over);
		}
		else if (bDropSource)
		{
			UGUIComponentEvents::DropStateChange_Parms Drop{1};
			appGUIEvent(this, RIRARADEDE_DropStateChange, &Drop);
		}
	}
	// MenuState is read afresh, as the drag events above may have changed it. Only this delegate
	// can make the movement count as handled.
	if (MenuState == MS_Pressed && bCaptureMouse && appGUIIsBound(OnCapturedMouseMove))
	{
		UGUIComponentEvents::OnCapturedMouseMove_Parms Parms{FLOAT(DeltaX), FLOAT(DeltaY), 0};
		appGUIGuardedDelegate(this, RIRARADEDE_OnCapturedMouseMove, OnCapturedMouseMove, &Parms);
		return appGUITrue(Parms.ReturnValue);
	}
	return 0;
	unguard;
}

UBOOL UGUIComponent::MouseHover()
{
	guard(UGUIComponent::MouseHover);
	if (!PassesInputGate())
		return 0;
	if (appGUIIsBound(OnHover) && SenderDelegate(this, RIRARADEDE_OnHover, OnHover))
		return 1;
	// An unhandled hover is passed on to the active page. The test against this keeps the page
	// from calling itself without end.
	UGUIPage* Page = Controller ? Controller->ActivePage : nullptr;
	return Page && Page != this ? Page->MouseHover() : 0;
	unguard;
}

UBOOL UGUIComponent::NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta)
{
	guard(UGUIComponent::NativeKeyEvent);
	if (!PassesInputGate())
		return 0;
	// Tab moves between controls, and with Ctrl between pages, while Shift reverses the direction.
	// These presses never reach OnKeyEvent, but the release of Tab does.
	if (!bTabAsKey && Key == KEY_Tab && (State == IST_Press || State == IST_Hold))
	{
		if (Controller->bCtrlDown)
		{
			UGUIComponentEvents::NextPage_Parms Parms{0};
			appGUIEvent(this, Controller->bShiftDown ? RIRARADEDE_PrevPage : RIRARADEDE_NextPage, &Parms);
			return appGUITrue(Parms.ReturnValue);
		}
		UGUIComponentEvents::NextControl_Parms Parms{nullptr, 0};
		appGUIEvent(this, Controller->bShiftDown ? RIRARADEDE_PrevControl : RIRARADEDE_NextControl, &Parms);
		return appGUITrue(Parms.ReturnValue);
	}
	if (!appGUIIsBound(OnKeyEvent))
		return 0;
	UGUIComponentEvents::OnKeyEvent_Parms Parms{Key, State, Delta, 0};
	appGUIGuardedDelegate(this, RIRARADEDE_OnKeyEvent, OnKeyEvent, &Parms);
	// The handler may replace the key and its state, and the caller goes on with the new values.
	// Without a handler both stay untouched.
	Key = Parms.Key;
	State = Parms.State;
	return appGUITrue(Parms.ReturnValue);
	unguard;
}

UBOOL UGUIComponent::NativeKeyType(BYTE& Key, TCHAR Unicode)
{
	guard(UGUIComponent::NativeKeyType);
	if (!PassesInputGate() || !appGUIIsBound(OnKeyType))
		return 0;
	// The closing 0 is needed because FString reads up to a terminator.
	const TCHAR Text[2] = {Unicode, 0};
	UGUIComponentEvents::OnKeyType_Parms Parms{Key, FString(Text), 0};
	appGUIGuardedDelegate(this, RIRARADEDE_OnKeyType, OnKeyType, &Parms);
	Key = Parms.Key;
	return appGUITrue(Parms.ReturnValue);
	unguard;
}

UBOOL UGUIComponent::SpecialHit(UBOOL bForce)
{
	guard(UGUIComponent::SpecialHit);
	if (!PassesInputGate())
		return 0;
	UGUIController* C = Controller;
	if (!bForce && !InsideBounds(Bounds, C->MouseX, C->MouseY))
		return 0;
	UGUIComponent* M = C->MoveControl;
	// A second hit on the selected component clears the selection, and still returns 0 because
	// nothing new was selected.
	if (M == this)
	{
		C->MoveControl = nullptr;
		return 0;
	}
	// Another selection stays while the cursor is inside it. A forced hit never replaces one, so
	// it selects only when nothing is selected.
	if (M && (bForce || InsideBounds(M->Bounds, C->MouseX, C->MouseY)))
		return 0;
	C->SetMoveControl(this);
	return 1;
	unguard;
}

void UGUIComponent::NativeInvalidate(UGUIComponent* Who)
{
	UGUIComponentEvents::OnInvalidate_Parms Parms{Who};
	appGUIGuardedDelegate(this, RIRARADEDE_OnInvalidate, OnInvalidate, &Parms);
}

/*-----------------------------------------------------------------------------
    The component timer and the page's timer pass.
-----------------------------------------------------------------------------*/

void UGUIPage::UpdateTimers(FLOAT DeltaTime)
{
	guard(UGUIPage::UpdateTimers);
	// A NaN step would turn each remaining time into NaN, which is never <= 0, so those timers
	// would not fire again.
	if (!std::isfinite(DeltaTime) || !PassesInputGate())
		return;
	// Timer events may list further components; the pass stays bounded.
	INT Budget = TimedComponents.Num() + 1024;
	// The index advances only past entries that stay, since a removal moves the next one into the
	// same place. Each turn, removals included, uses up budget.
	for (INT i = 0; i < TimedComponents.Num() && Budget-- > 0;)
	{
		UGUIComponent* C = TimedComponents(i);
		if (!C)
		{
			TimedComponents.Remove(i);
			continue;
		}
		// Removals shift the entries, so the stored slot is renewed on each pass.
		C->TimerSlot = i;
		C->TimerRemaining -= DeltaTime;
		if (C->TimerRemaining <= 0.f && C->TimerPeriod > 0.f)
		{
			// A script state that ignores Timer keeps the firing to itself.
			if (ZrProbeAllows(C, RIRARADEDE_Timer))
				appGUIEvent(C, RIRARADEDE_Timer);
			if (C->bTimerLoops)
			{
				// Adding the period keeps the rhythm: with period 0.5, a remainder of -0.15
				// becomes 0.35. After a long frame, -1.9 would become -1.4, so the timer starts a
				// full period afresh and the missed firings are dropped.
				C->TimerRemaining += C->TimerPeriod;
				if (C->TimerRemaining <= 0.f)
					C->TimerRemaining = C->TimerPeriod;
			}
			else
				C->TimerRemaining = C->TimerPeriod = 0.f;
		}
		// Stopped timers leave the list here, including those whose period execKillTimer set to 0.
		// Slot -1 lets SetTimer list the component again.
		if (!(C->TimerPeriod > 0.f))
		{
			C->TimerSlot = -1;
			// The Timer event may have changed the list, so the entry is removed only if it is
			// still this component.
			if (i < TimedComponents.Num() && TimedComponents(i) == C)
				TimedComponents.Remove(i);
			continue;
		}
		i++;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void UGUIComponent::execSetTimer(FFrame& Stack, void*)
{
	guard(UGUIComponent::execSetTimer);
	P_GET_FLOAT(Interval);
	P_GET_UBOOL_OPTX(bRepeat, 0);
	P_FINISH;
	if (!Controller)
	{
		GLog->Logf(TEXT("%s.SetTimer() may not be called while menu is being initialized or destroyed!"),
		           *GetMenuPath());
		return;
	}
	// A period that is no number stops the timer.
	if (!std::isfinite(Interval))
		Interval = 0.f;
	UGUIComponentEvents::OwnerPage_Parms Owner{nullptr};
	appGUIEvent(this, RIRARADEDE_OwnerPage, &Owner);
	UGUIPage* Page = Owner.ReturnValue;
	if (!Page)
		return;
	// A component already listed just gets its new period, as a second entry would count its time
	// down twice. A zero or negative interval adds nothing, and UpdateTimers drops a listed one.
	if (TimerSlot < 0 && Interval > 0.f)
		TimerSlot = Page->TimedComponents.AddItem(this);
	TimerPeriod = TimerRemaining = Interval;
	bTimerLoops = 0;
	if (Interval > 0.f)
		bTimerLoops = bRepeat ? 1 : 0;
	unguard;
}

void UGUIComponent::execKillTimer(FFrame& Stack, void*)
{
	P_FINISH;
	// The page's list is left alone, so a timer may be killed from inside its own event without
	// shifting the entries UpdateTimers is walking.
	TimerRemaining = 0.f;
	bTimerLoops = 0;
	TimerPeriod = 0.f;
}

void UGUIComponent::execSpecialHit(FFrame& Stack, void* Result)
{
	P_GET_UBOOL_OPTX(bForce, 0);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = SpecialHit(bForce) ? 1 : 0;
}
