// The controller's frame: the tick (real-time step, the level behind the
// menus, key repeat, pulses, page timers), the two render passes (pages
// bottom-up, context menu, tool tip, design overlay, pointer), resolution
// changes, the input reset, profiling and the controller's own natives.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// The stack's base page for the level flag and the timers: from the top
// down, the first page that is not see-through without the level; -1 none.
INT TickBasePage(const TArray<UGUIPage*>& Stack)
{
	for (INT i = Stack.Num() - 1; i >= 0; i--)
	{
		// A page with both flags set counts as a base. With an opaque page at 0 and a see-through
		// one without the level at 1, the answer is 0.
		UGUIPage* P = Stack(i);
		if (!P || (P->bShowThrough && !P->bShowLevel))
			continue;
		return i;
	}
	return INDEX_NONE;
}

// One pulse: Level moves by Step in Direction and turns at 0 and 255.
void Pulse(FLOAT& Level, INT& Direction, FLOAT Step)
{
	// At 250 rising, a step of 10 gives 260, which is held at 255 while the direction flips to -1.
	// A level that is no finite number starts again from 0, rising.
	Level += Step * FLOAT(Direction);
	if (!std::isfinite(Level) || Level <= 0.f)
	{
		Level = 0.f;
		Direction = 1;
	}
	else if (Level >= 255.f)
	{
		Level = 255.f;
		Direction = -1;
	}
}

// Controllers already warned of a null page on their stack.
FObjectWarnList& WarnedStackSync()
{
	static FObjectWarnList Warned(TEXT("MenuStack out of sync"), 1024);
	return Warned;
}

UViewport* FirstViewport(UInteractionMaster* Master)
{
	UClient* Client = Master ? Master->Client : nullptr;
	return Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
}

// A context menu or tool tip drawn (or pre-drawn) on top of the pages.
template <class F> void OnTop(UGUIComponent* C, UCanvas* Canvas, F Pass)
{
	if (!C)
		return;
	// The save and restore around the pass keep its canvas changes from reaching whatever is drawn
	// next.
	C->SaveCanvasState(Canvas);
	Pass(C);
	C->RestoreCanvasState(Canvas);
}
} // namespace

UViewport* UGUIController::GetViewport()
{
	return Cast<UViewport>(OwnerViewport);
}

UMaterial* UGUIController::GetPlainTile()
{
	guard(UGUIController::GetPlainTile);
	// A tile set on the controller wins; the shared white one is only the fallback.
	if (PlainTile)
		return PlainTile;
	// A 4 x 4 white texture of the transient package, made once and kept.
	static UTexture* White = nullptr;
	if (!White)
	{
		White = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage(),
		                                  FName(TEXT("GUIPlainTile")));
		White->Format = TEXF_RGBA8;
		White->USize = White->UClamp = 4;
		White->VSize = White->VClamp = 4;
		// The bits are base-2 logarithms of the size: 2 stands for 4.
		White->UBits = White->VBits = 2;
		FMipmap* M = new (White->Mips) FMipmap(2, 2);
		M->USize = M->VSize = 4;
		// Sixteen pixels of four bytes make 64 bytes, and 0xff in all of them is opaque white, so
		// the draw colour alone decides what is seen.
		M->DataArray.Add(4 * 4 * 4);
		appMemset(M->DataArray.GetData(), 0xff, 4 * 4 * 4);
		// The garbage collector doesn't see a static pointer. Rooting the texture keeps it from
		// being collected while White still points to it.
		White->AddToRoot();
	}
	return White;
	unguard;
}

void UGUIController::NativeTick(FLOAT DeltaTime)
{
	guard(UGUIController::NativeTick);
	APlayerController* Player = OwnerViewport ? OwnerViewport->Actor : nullptr;
	ALevelInfo* Info = Player ? Player->Level : nullptr;
	if (!Info)
		return;
	// A dilation that is no positive number counts as 1.
	const FLOAT Dilation = std::isfinite(Info->TimeDilation) && Info->TimeDilation > 0.f ? Info->TimeDilation : 1.f;
	// Dividing by the dilation undoes slow or fast motion: a step of 0.01 at half speed becomes
	// 0.02, so menus keep real time.
	RenderDelta = std::isfinite(DeltaTime) ? DeltaTime / Dilation : 0.f;
	// A very small dilation can push the quotient to infinity, so the result is checked as well as
	// the input.
	if (!std::isfinite(RenderDelta))
		RenderDelta = 0.f;
	const FLOAT D = RenderDelta;

	if (ToolTip && ZrProbeAllows(ToolTip, RIRARADEDE_Tick))
	{
		UGUIToolTipEvents::Tick_Parms Parms{D};
		appGUIDelegate(ToolTip, RIRARADEDE_Tick, ToolTip->Tick, &Parms);
	}

	INT Base = INDEX_NONE;
	UViewport* Viewport = FirstViewport(OwnerMaster);
	if (Viewport)
	{
		Base = TickBasePage(MenuStack);
		// The level is drawn only behind a see-through base page and with no HoldLevelText set.
		// With no base page the canvas flag is left untouched.
		if (Base != INDEX_NONE && Viewport->Canvas)
			Viewport->Canvas->bRenderWorld = MenuStack(Base)->bShowThrough && HoldLevelText.Len() == 0 ? 1 : 0;
	}

	// NativeKeyEvent starts the countdown at three intervals and this sets it to one: at an
	// interval of 0.1 the first hold comes after 0.3 seconds, the next ones every 0.1.
	if (RepeatKey)
	{
		RepeatCountdown -= D;
		// Written as a negation so that a countdown that is not a number also fires and is set
		// anew.
		if (!(RepeatCountdown > 0.f))
		{
			// The key event takes both by reference and handlers may change them, so it gets
			// copies and RepeatKey stays as it is.
			BYTE Key = RepeatKey, Action = IST_Hold;
			NativeKeyEvent(Key, Action, RepeatDelta);
			// The countdown is set, not added to, so a long frame produces one repeat and no
			// burst.
			RepeatCountdown = RepeatInterval;
		}
	}

	// The slow pulse crosses 0 to 255 in one second. The fast one needs about 0.03 seconds, so it
	// often turns from one frame to the next.
	Pulse(PulseLevel, PulseDirection, D * 255.f);
	Pulse(FastPulseLevel, FastPulseDirection, D * 8192.f);

	// Timers may open and close pages: the stack is read afresh each step.
	const INT Bottom = Base == INDEX_NONE ? 0 : Base;
	for (INT i = MenuStack.Num() - 1; i >= Bottom; i--)
		if (i < MenuStack.Num() && MenuStack(i))
			MenuStack(i)->UpdateTimers(D);
	unguard;
}

void UGUIController::NativePreRender(UCanvas* Canvas)
{
	guard(UGUIController::NativePreRender);
	if (!OwnerViewport || !Canvas)
		return;
	// A viewport owner that is no viewport (the field is script's) draws
	// nothing: one warning.
	UViewport* Viewport = GetViewport();
	if (!Viewport)
	{
		static UBOOL Warned = 0;
		if (!Warned)
			GLog->Logf(NAME_Warning, TEXT("%s: the viewport owner %s is no viewport"), GetName(),
			           OwnerViewport->GetName());
		Warned = 1;
		return;
	}
	// The size must be current before the passes below, since the context menu uses it to stay on
	// screen.
	ResX = Viewport->SizeX;
	ResY = Viewport->SizeY;
	Viewport->bShowSystemPointer = Viewport->bWindowsMouseAvailable;
	// Every page is prepared here, even one that an opaque page will hide in the drawing pass.
	for (INT i = 0; i < MenuStack.Num(); i++)
		if (UGUIPage* P = MenuStack(i))
		{
			P->ResetCounter();
			P->PreDraw(Canvas);
		}
	OnTop(ContextMenu, Canvas, [&](UGUIComponent* C) { C->PreDraw(Canvas); });
	OnTop(ToolTip, Canvas, [&](UGUIComponent* C) { C->PreDraw(Canvas); });
	unguard;
}

void UGUIController::NativePostRender(UCanvas* Canvas)
{
	guard(UGUIController::NativePostRender);
	if (!Canvas || !OwnerViewport)
		return;
	Canvas->PenX = 0.f;
	Canvas->ColorScale = FPlane(1, 1, 1, 1);
	Canvas->RenderStyle = RSTY_Normal;

	if (MenuStack.Num())
	{
		// Drawing starts at the topmost page that is not see-through, because it hides those
		// beneath. With three pages of which the upper two are see-through, Base ends at 0.
		INT Base = MenuStack.Num() - 1;
		while (Base > 0 && (!MenuStack(Base) || MenuStack(Base)->bShowThrough))
			Base--;
		for (INT i = Base; i < MenuStack.Num(); i++)
		{
			UGUIPage* P = MenuStack(i);
			if (!P)
			{
				// Script broke the stack: drawing stops for the frame, the
				// warning is written once.
				if (WarnedStackSync().First(this))
					GLog->Log(NAME_Warning, TEXT("MenuStack out of sync"));
				break;
			}
			// Pages other than the active one are tinted with the active page's colour; a channel
			// of 51 becomes 0.2. The scale is set again for each page so a tint can't carry over
			// to the next.
			if (P != ActivePage && bDimInactivePages)
			{
				const FColor C = ActivePage ? ActivePage->MenuColor : P->MenuColor;
				Canvas->ColorScale = FPlane(C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f);
			}
			else
				Canvas->ColorScale = FPlane(1, 1, 1, 1);
			P->Draw(Canvas);
		}
	}

	// The menu and the tip follow the pages so that they lie on top, with the tip last.
	OnTop(ContextMenu, Canvas, [&](UGUIComponent* C) { C->Draw(Canvas); });
	OnTop(ToolTip, Canvas, [&](UGUIComponent* C) { C->Draw(Canvas); });

	if (bDesignOverlay)
		RenderDesignMode(Canvas);
	else if (MoveControl && DesignerVisible())
	{
		if (ActivePage)
			ActivePage->SaveCanvasState(Canvas);
		Canvas->PenColor = FColor(255, 0, 0, 255);
		const FLOAT* B = MoveControl->Bounds;
		if (HighlightFrame)
			Canvas->DrawTileStretched(HighlightFrame, B[0], B[1], B[2] - B[0], B[3] - B[1]);
		if (ActivePage)
			ActivePage->RestoreCanvasState(Canvas);
	}

	const FLOAT CW = FLOAT(Canvas->ScreenWidth ? Canvas->ScreenWidth : appTrunc(Canvas->ClipWidth));
	const FLOAT CH = FLOAT(Canvas->ScreenHeight ? Canvas->ScreenHeight : appTrunc(Canvas->ClipHeight));
	if (OwnerViewport->bShowSystemPointer)
	{
		// The old position is kept before the new one is read, because HasMouseMoved compares the
		// two.
		LastMouseX = MouseX;
		LastMouseY = MouseY;
		MouseX = OwnerViewport->WindowsMouseX;
		MouseY = OwnerViewport->WindowsMouseY;
		// Only the cursor's box is clamped here; MouseX and MouseY keep the window's own values.
		const FLOAT CX = GUIClamp(MouseX, 0.f, CW), CY = GUIClamp(MouseY, 0.f, CH);
		CursorBounds[0] = CX;
		CursorBounds[1] = CY;
		CursorBounds[2] = CX + 5.f;
		CursorBounds[3] = CY + 5.f;
		if (ActiveControl)
			OwnerViewport->SystemPointerShape = BYTE(ActiveControl->CursorIndex & 0xff);
		return;
	}

	const INT Index = ActiveControl ? ActiveControl->CursorIndex : 0;
	// The image and hot spot lists may differ in length, so the index has to fit both.
	if (Index < 0 || Index >= CursorImages.Num() || Index >= CursorHotSpots.Num() || !CursorImages(Index))
		return;
	UMaterial* Image = CursorImages(Index);
	const FVector Hot = CursorHotSpots(Index);
	// Whole-number division: a canvas 1280 wide doubles the image, 800 leaves it at 1, and
	// anything narrower than 640 is raised to 1.
	FLOAT Scale = FLOAT(GUIMax(1, appTrunc(CW) / 640));
	// Over a control that takes input, pages and panels excepted, the factor is 1.33 at any
	// resolution.
	if (ActiveControl && ActiveControl->bAcceptsInput && !ActiveControl->IsA(UGUIPage::StaticClass()) &&
	    !ActiveControl->IsA(UGUIPanel::StaticClass()))
		Scale = 1.33f;
	const FColor SavedColor = Canvas->PenColor;
	const BYTE SavedStyle = Canvas->RenderStyle;
	const FPlane SavedScale = Canvas->ColorScale;
	Canvas->PenColor = FColor(255, 255, 255, 255);
	Canvas->RenderStyle = RSTY_Alpha;
	Canvas->ColorScale = FPlane(1, 1, 1, 1);
	// Key events add movement without a limit, so this is where the pointer is brought back onto
	// the canvas and stored.
	const FLOAT CX = GUIClamp(MouseX, 0.f, CW), CY = GUIClamp(MouseY, 0.f, CH);
	const FLOAT U = FLOAT(Image->MaterialUSize()), V = FLOAT(Image->MaterialVSize());
	const FLOAT W = U * Scale, H = V * Scale;
	// The hot spot is a fraction of the drawn size: 0.5 on an image 32 wide puts its left edge 16
	// before the pointer.
	const FLOAT X = FLOAT(appTrunc(CX - Hot.X * W)), Y = FLOAT(appTrunc(CY - Hot.Y * H));
	LastMouseX = MouseX;
	LastMouseY = MouseY;
	MouseX = CX;
	MouseY = CY;
	CursorBounds[0] = X;
	CursorBounds[1] = Y;
	CursorBounds[2] = X + W;
	CursorBounds[3] = Y + H;
	// Drawn last of all, so the pointer lies over pages, menu and tip.
	Canvas->DrawTile(Image, X, Y, W, H, 0.f, 0.f, U, V, Canvas->DrawDepth, Canvas->PenPlane(), FPlane(0, 0, 0, 0));
	Canvas->RenderStyle = SavedStyle;
	Canvas->ColorScale = SavedScale;
	Canvas->PenColor = SavedColor;
	unguard;
}

void UGUIController::ResolutionChanged(INT NewResX, INT NewResY)
{
	guard(UGUIController::ResolutionChanged);
	ResX = NewResX;
	ResY = NewResY;
	if (OwnerViewport)
		OwnerViewport->bShowSystemPointer = bInputEnabled && OwnerViewport->bWindowsMouseAvailable;
	for (INT i = 0; i < MenuStack.Num(); i++)
		if (UGUIPage* P = MenuStack(i))
			if (!P->bNoResolutionNotify)
				P->NotifyResolutionChange(NewResX, NewResY);
	// Retained pages are told whatever their bNoResolutionNotify says; the flag counts only for
	// pages on the stack.
	for (INT i = 0; i < RetainedPages.Num(); i++)
		if (UGUIPage* P = RetainedPages(i))
			P->NotifyResolutionChange(NewResX, NewResY);
	unguard;
}

void UGUIController::ResetInput()
{
	guard(UGUIController::ResetInput);
	// With the key states cleared, the later release of a key still held counts as one whose press
	// was never seen, and NativeKeyEvent swallows it.
	appMemzero(KeyState, sizeof(KeyState));
	RepeatKey = 0;
	RepeatCountdown = RepeatDelta = 0.f;
	bIgnoreNextRelease = bShiftDown = bAltDown = bCtrlDown = bRecheckHover = bIgnoreUntilPress = 0;
	// The event is sent only on a real change of state, so a reset with nothing pressed or hovered
	// raises none needlessly.
	if (FocusedControl && FocusedControl->MenuState != MS_Focused)
	{
		UGUIComponentEvents::MenuStateChange_Parms Parms{MS_Focused};
		appGUIEvent(FocusedControl, RIRARADEDE_MenuStateChange, &Parms);
	}
	if (ActiveControl && ActiveControl->MenuState != MS_Normal)
	{
		UGUIComponentEvents::MenuStateChange_Parms Parms{MS_Normal};
		appGUIEvent(ActiveControl, RIRARADEDE_MenuStateChange, &Parms);
	}
	unguard;
}

void UGUIController::Destroy()
{
	guard(UGUIController::Destroy);
	ResetDesigner();
	PropertyManager = nullptr;
	Super::Destroy();
	unguard;
}

// Without a viewport X and Y are left untouched, so callers set them beforehand.
void UGUIController::GetCursorPos(INT& X, INT& Y)
{
	guard(UGUIController::GetCursorPos);
	UViewport* Viewport = GetViewport();
	if (!Viewport)
		return;
	// In fullscreen the controller's own pointer is the true one; in a window the position is
	// asked of the window, and it may lie outside it.
	if (Viewport->IsFullscreen())
	{
		X = appTrunc(MouseX);
		Y = appTrunc(MouseY);
		return;
	}
	Viewport->UpdateMousePosition();
	X = appTrunc(Viewport->WindowsMouseX);
	Y = appTrunc(Viewport->WindowsMouseY);
	unguard;
}

UGUIComponent* UGUIController::UnderCursor(FLOAT X, FLOAT Y)
{
	guard(UGUIController::UnderCursor);
	// The active page is asked first even when it is not on top of the stack; the others follow
	// from the top down.
	if (ActivePage)
		if (UGUIComponent* Found = ActivePage->UnderCursor(X, Y))
			return Found;
	for (INT i = MenuStack.Num() - 1; i >= 0; i--)
	{
		UGUIPage* P = i < MenuStack.Num() ? MenuStack(i) : nullptr;
		if (!P || P == ActivePage)
			continue;
		if (UGUIComponent* Found = P->UnderCursor(X, Y))
			return Found;
	}
	return nullptr;
	unguard;
}

UBOOL UGUIController::HasMouseMoved(FLOAT Distance)
{
	const FLOAT D = std::fabs(Distance);
	// The comparison is strict, so a distance of 0 reports any movement and none while the pointer
	// rests. The sign of Distance doesn't matter.
	return std::fabs(MouseX - LastMouseX) > D || std::fabs(MouseY - LastMouseY) > D;
}

void UGUIController::Profile(const FString& Name)
{
	guard(UGUIController::Profile);
	const DOUBLE Now = appSeconds();
	// One call both starts and ends a measurement: the first with a name adds an entry, the next
	// with that name, in any case, logs the time and removes it.
	for (INT i = 0; i < Profilers.Num(); i++)
		if (appStricmp(*Profilers(i).TimerName, *Name) == 0)
		{
			GLog->Logf(NAME_Timer, TEXT("Ending profile for %s ( %f ) Total length: %f ms."), *Profilers(i).TimerName,
			           Now, (Now - DOUBLE(Profilers(i).StartTime)) * 1000.0);
			// The log line above reads the entry, so it has to come before the removal; returning
			// at once keeps the loop off the shifted array.
			Profilers.Remove(i);
			return;
		}
	// The entry holds a string, which needs zeroed memory before it is assigned to, or it would
	// treat stray bytes as its old buffer.
	const INT Added = Profilers.AddZeroed();
	Profilers(Added).TimerName = Name;
	Profilers(Added).StartTime = FLOAT(Now);
	GLog->Logf(NAME_Timer, TEXT("Beginning profile for %s ( %f )"), *Name, Now);
	unguard;
}

const TCHAR* UGUIController::GetKeyStateName(BYTE Action)
{
	switch (Action)
	{
	case IST_Press:
		return TEXT("IST_Press");
	case IST_Hold:
		return TEXT("IST_Hold");
	case IST_Release:
		return TEXT("IST_Release");
	default:
		return TEXT("");
	}
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void UGUIController::execProfile(FFrame& Stack, void*)
{
	P_GET_STR(Name);
	P_FINISH;
	Profile(Name);
}

void UGUIController::execResetInput(FFrame& Stack, void*)
{
	P_FINISH;
	ResetInput();
}

void UGUIController::execResetKeyboard(FFrame& Stack, void*)
{
	P_FINISH;
	UViewport* Viewport = GetViewport();
	// The reset works on the class of the viewport's input object, not on that object alone.
	if (Viewport && Viewport->Input)
		UObject::ResetConfig(Viewport->Input->GetClass());
}

void UGUIController::execPlayInterfaceSound(FFrame& Stack, void*)
{
	P_GET_BYTE(Kind);
	P_FINISH;
	PlayComponentSound(Kind);
}

void UGUIController::execSetMoveControl(FFrame& Stack, void*)
{
	P_GET_OBJECT(UGUIComponent, C);
	P_FINISH;
	SetMoveControl(C);
}

void UGUIController::execResetDesigner(FFrame& Stack, void*)
{
	P_FINISH;
	ResetDesigner();
}

void UGUIController::execGetCurrentRes(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = FString::Printf(TEXT("%ix%i"), ResX, ResY);
}
