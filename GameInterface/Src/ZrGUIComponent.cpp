// A component's layout: its dimensions in pixels and as fractions, bounds,
// automatic arrangement in columns, position and size animation, and the
// two drawing passes.
#include "ZrGameInterface.h"

#include <cmath>

namespace
{
// Components already warned about a walk that met the depth limit (only
// compared, never followed).
TArray<UGUIComponent*>& DepthWarned()
{
	// A function-local static is built on the first call, so the list does not depend on the order
	// in which globals are constructed. All components share it.
	static TArray<UGUIComponent*> Warned;
	return Warned;
}

// A quotient whose zero divisor gives 0 rather than an infinity or NaN.
FLOAT SafeDivide(FLOAT A, FLOAT B)
{
	// Reached when an owner is zero pixels wide or high, or when the resolution is still 0. A
	// finite 0 then goes into the dimensions instead of a value that would spread through later
	// sums.
	return B != 0.f ? A / B : 0.f;
}

// Whether an axis mask (BoundAxes, ScaleAxes) covers the axis: 0 both, 1
// horizontal, 2 vertical, anything else neither.
UBOOL CoversAxis(BYTE Axes, INT Axis)
{
	// For example, Axes 1 with Axis 0 compares 1 with 1 and covers it, while Axes 1 with Axis 1
	// compares 1 with 2 and does not.
	return Axes == 0 || Axes == (Axis == 0 ? 1 : 2);
}
} // namespace

// Logs once per component, so a loop that is walked again on each frame does not flood the log. It
// only reports: the caller must still end its own walk.
void UGUIComponent::WarnDepth(const TCHAR* Where)
{
	TArray<UGUIComponent*>& Warned = DepthWarned();
	if (Warned.FindItemIndex(this) != INDEX_NONE)
		return;
	Warned.AddItem(this);
	GLog->Logf(NAME_Warning, TEXT("%s: %s stopped after %i levels of owners or children (a loop?)"), GetName(), Where,
	           INT(GUI_MAX_DEPTH));
}

UBOOL UGUIComponent::PassesInputGate()
{
	// Only a page may stand without an owner. Callers dereference Controller right after this
	// passes, but it holds only until script runs, so they test Controller again after events.
	return Controller && (MenuOwner || IsA(UGUIPage::StaticClass()));
}

UBOOL UGUIComponent::PassesDrawGate(UCanvas* Canvas)
{
	// A component that demands a style is not drawn until it has one. As the input gate is
	// included, code behind this gate may read Controller.
	return Canvas && !(bNeedsStyle && !Style) && PassesInputGate();
}

/*-----------------------------------------------------------------------------
    Pixels and fractions.
-----------------------------------------------------------------------------*/

FLOAT UGUIComponent::ActualPosition(INT Axis, FLOAT Val, UBOOL bAbsolute, INT Depth)
{
	if (!Controller)
		return 0.f;
	// -1 means "use the stored dimension", so it cannot be passed as a position of its own. A
	// stored -1 still works, as the fraction -1.
	const FLOAT V = Val == -1.f ? (Axis == 0 ? WinLeft : WinTop) : Val;
	const FLOAT Res = FLOAT(Axis == 0 ? Controller->ResX : Controller->ResY);
	UGUIComponent* Owner = MenuOwner;
	// At the depth limit the component is treated as having no owner. The recursion ends there and
	// the result is measured against the screen instead.
	if (Owner && Depth >= GUI_MAX_DEPTH)
	{
		WarnDepth(TEXT("ActualLeft/ActualTop"));
		Owner = nullptr;
	}
	// Strictly between -2 and 2 a value is a fraction, otherwise pixels. With an owner at 100 that
	// is 400 wide, 0.25 gives 100 + 400 * 0.25 = 200. Unbound on a screen 1024 wide, it gives 256.
	if (V > -2.f && V < 2.f && !bPixelDims && !bAbsolute)
	{
		if (bBoundToOwner && Owner && CoversAxis(BoundAxes, Axis))
			return Owner->ActualPosition(Axis, -1.f, 0, Depth + 1) + Owner->ActualSize(Axis, -1.f, 0, Depth + 1) * V;
		return Res * V;
	}
	// A pixel value is an offset from the owner's edge. The axis mask is not consulted here, and
	// bAbsolute turns off only the scaling above, not this offset.
	if (bBoundToOwner && Owner)
		return Owner->ActualPosition(Axis, -1.f, 0, Depth + 1) + V;
	return V;
}

FLOAT UGUIComponent::ActualSize(INT Axis, FLOAT Val, UBOOL bAbsolute, INT Depth)
{
	if (!Controller)
		return 0.f;
	// Applies only when the stored height is asked for. It then wins over WinHeight and over
	// bPixelDims, while an explicit Val is still converted below.
	if (Axis == 1 && Val == -1.f && bScreenRelativeHeight)
		return FLOAT(Controller->ResY) * ScreenHeightFraction;
	const FLOAT V = Val == -1.f ? (Axis == 0 ? WinWidth : WinHeight) : Val;
	// Sizes have no lower limit for fractions, unlike positions, so a negative size is scaled too.
	// The negated test also sends a NaN straight back.
	if (!(V < 2.f) || bPixelDims || bAbsolute)
		return V;
	UGUIComponent* Owner = MenuOwner;
	if (Owner && Depth >= GUI_MAX_DEPTH)
	{
		WarnDepth(TEXT("ActualWidth/ActualHeight"));
		Owner = nullptr;
	}
	// An axis outside the mask falls through to the screen. With ScaleAxes 1 and an owner 400
	// wide, a width of 0.5 is 200 pixels, while a height of 0.5 is half of ResY.
	if (bScaleToOwner && Owner && CoversAxis(ScaleAxes, Axis))
		return Owner->ActualSize(Axis, -1.f, 0, Depth + 1) * V;
	return FLOAT(Axis == 0 ? Controller->ResX : Controller->ResY) * V;
}

FLOAT UGUIComponent::RelativePosition(INT Axis, FLOAT Val, UBOOL bForce)
{
	const FLOAT V = Val == -1.f ? (Axis == 0 ? WinLeft : WinTop) : Val;
	// Anything below 2 is taken to be a fraction already and comes back unchanged. bForce converts
	// it all the same, for pixel positions such as 0 or 1.
	if (!Controller || (V < 2.f && !bForce))
		return V;
	// Undoes the owner branch of ActualPosition: with an owner at 100 that is 400 wide, 200
	// becomes (200 - 100) / 400 = 0.25. The depth starts at 1 because the owner is already one
	// level up.
	if (MenuOwner && bBoundToOwner && CoversAxis(BoundAxes, Axis))
		return SafeDivide(V - MenuOwner->ActualPosition(Axis, -1.f, 0, 1), MenuOwner->ActualSize(Axis, -1.f, 0, 1));
	return SafeDivide(V, FLOAT(Axis == 0 ? Controller->ResX : Controller->ResY));
}

FLOAT UGUIComponent::RelativeSize(INT Axis, FLOAT Val, UBOOL bForce)
{
	const FLOAT V = Val == -1.f ? (Axis == 0 ? WinWidth : WinHeight) : Val;
	if (!Controller || (V < 2.f && !bForce))
		return V;
	// Must test the same flags and mask as ActualSize, or a size converted here and back would
	// change. 200 pixels in an owner 400 wide becomes 0.5.
	if (bScaleToOwner && MenuOwner && CoversAxis(ScaleAxes, Axis))
		return SafeDivide(V, MenuOwner->ActualSize(Axis, -1.f, 0, 1));
	return SafeDivide(V, FLOAT(Axis == 0 ? Controller->ResX : Controller->ResY));
}

// The wrappers from here on fix the axis, 0 for left and width, 1 for top and height. The Actual
// ones also start the depth count at 0.
FLOAT UGUIComponent::ActualLeft(FLOAT Val, UBOOL bAbsolute)
{
	return ActualPosition(0, Val, bAbsolute, 0);
}
FLOAT UGUIComponent::ActualTop(FLOAT Val, UBOOL bAbsolute)
{
	return ActualPosition(1, Val, bAbsolute, 0);
}
FLOAT UGUIComponent::ActualWidth(FLOAT Val, UBOOL bAbsolute)
{
	return ActualSize(0, Val, bAbsolute, 0);
}
FLOAT UGUIComponent::ActualHeight(FLOAT Val, UBOOL bAbsolute)
{
	return ActualSize(1, Val, bAbsolute, 0);
}
FLOAT UGUIComponent::RelativeLeft(FLOAT Val, UBOOL bForce)
{
	return RelativePosition(0, Val, bForce);
}
FLOAT UGUIComponent::RelativeTop(FLOAT Val, UBOOL bForce)
{
	return RelativePosition(1, Val, bForce);
}
FLOAT UGUIComponent::RelativeWidth(FLOAT Val, UBOOL bForce)
{
	return RelativeSize(0, Val, bForce);
}
FLOAT UGUIComponent::RelativeHeight(FLOAT Val, UBOOL bForce)
{
	return RelativeSize(1, Val, bForce);
}

// Caches the edges as left, top, right, bottom in screen pixels. Hit tests read this cache, so a
// changed dimension has no effect on input until this runs again.
void UGUIComponent::UpdateBounds()
{
	guard(UGUIComponent::UpdateBounds);
	const FLOAT L = ActualLeft(), T = ActualTop();
	Bounds[0] = L;
	Bounds[1] = T;
	Bounds[2] = L + ActualWidth();
	Bounds[3] = T + ActualHeight();
	for (INT i = 0; i < 4; i++)
		InnerBounds[i] = Bounds[i];
	// The insets are pixels and move each edge inward, hence added on the left and top and
	// subtracted on the right and bottom. Without a style both rectangles are equal.
	if (Style)
	{
		InnerBounds[0] += FLOAT(Style->BorderInsets[0]);
		InnerBounds[1] += FLOAT(Style->BorderInsets[1]);
		InnerBounds[2] -= FLOAT(Style->BorderInsets[2]);
		InnerBounds[3] -= FLOAT(Style->BorderInsets[3]);
	}
	bBoundsValid = 1;
	unguard;
}

// Stores the values as given, pixels or fractions, and leaves Bounds as they were until the next
// UpdateBounds.
void UGUIComponent::SetDims(FLOAT Width, FLOAT Height, FLOAT Left, FLOAT Top)
{
	WinWidth = Width;
	WinHeight = Height;
	WinLeft = Left;
	WinTop = Top;
}

// Takes pixels and stores them in the form the component uses. On an unscaled axis of a screen
// 1024 wide, a width of 512 is stored as 0.5. Without a controller or owner there is nothing to
// measure against, so nothing changes.
void UGUIComponent::SetAdjustedDims(FLOAT Width, FLOAT Height, FLOAT Left, FLOAT Top)
{
	guard(UGUIComponent::SetAdjustedDims);
	if (!Controller || (!MenuOwner && !IsA(UGUIPage::StaticClass())))
		return;
	if (!bPixelDims)
	{
		// These calls do not force the conversion, so arguments below 2 are kept as fractions, and
		// -1 stands for the dimension already stored.
		Width = RelativeWidth(Width);
		Height = RelativeHeight(Height);
		Left = RelativeLeft(Left);
		Top = RelativeTop(Top);
	}
	SetDims(Width, Height, Left, Top);
	unguard;
}

void UGUIComponent::CloneDims(UGUIComponent* Other)
{
	// Goes through pixels because the two components may have different owners: a fraction copied
	// as it stands would be measured against the wrong one.
	if (Other)
		SetAdjustedDims(Other->ActualWidth(), Other->ActualHeight(), Other->ActualLeft(), Other->ActualTop());
}

// A component inside a moving owner counts as animating too, since its own pixels move along. If
// the walk is cut off at the limit, the answer is no.
UBOOL UGUIComponent::IsAnimating()
{
	INT Depth = 0;
	for (UGUIComponent* C = this; C; C = C->MenuOwner)
	{
		if (C->bAnimating)
			return 1;
		if (++Depth >= GUI_MAX_DEPTH)
		{
			WarnDepth(TEXT("IsAnimating"));
			break;
		}
	}
	return 0;
}

FString UGUIComponent::GetMenuPath()
{
	guard(UGUIComponent::GetMenuPath);
	// The chain from this component up to (not including) a page.
	FString Path = GetName();
	INT Depth = 0;
	// Names are put in front while walking up, so a button in a panel on a page reads
	// "Panel->Button".
	for (UGUIComponent* Owner = MenuOwner; Owner && !Owner->IsA(UGUIPage::StaticClass()); Owner = Owner->MenuOwner)
	{
		if (++Depth >= GUI_MAX_DEPTH)
		{
			WarnDepth(TEXT("GetMenuPath"));
			break;
		}
		Path = FString(Owner->GetName()) + TEXT("->") + Path;
		// Stops the string from growing further. The return then keeps the right end, which holds
		// this component's own name, and drops the outermost owners.
		if (Path.Len() > 1024)
			break;
	}
	return Path.Len() > 1024 ? Path.Right(1024) : Path;
	unguard;
}

void UGUIComponent::UpdateOffset(FLOAT PosX, FLOAT PosY, FLOAT PosW, FLOAT PosH)
{
	if (!Controller)
		return;
	const FLOAT MX = Controller->MouseX, MY = Controller->MouseY;
	// PosW and PosH are used as the right and bottom edges, not as sizes. With the mouse at 150,
	// PosX 100 and PosW 300 give offsets of 50 and 150. A mouse beyond an edge gives 0 there.
	const FLOAT Offsets[4] = {MX - PosX, MY - PosY, PosW - MX, PosH - MY};
	for (INT i = 0; i < 4; i++)
		MouseOffset[i] = Offsets[i] < 0.f ? 0.f : Offsets[i];
}

void UGUIComponent::NotifyResolutionChange(INT NewX, INT NewY)
{
	guard(UGUIComponent::NotifyResolutionChange);
	// Cleared before the event, so a script handler already finds the old bounds marked as out of
	// date.
	bBoundsValid = 0;
	UGUIComponentEvents::ResolutionChanged_Parms Parms{NewX, NewY};
	appGUIEvent(this, RIRARADEDE_ResolutionChanged, &Parms);
	unguard;
}

void UGUIComponent::ResetCounter()
{
	guard(UGUIComponent::ResetCounter);
	// PreDraw and Draw log a count above 1, so these must be cleared between frames or ordinary
	// drawing would be reported. The tests against this below stop a component that refers to
	// itself from recursing without end.
	PreDrawCount = DrawCount = OnPreDrawCount = OnDrawCount = OnRenderCount = OnRenderedCount = 0;
	if (ContextMenu && ContextMenu != this)
		ContextMenu->ResetCounter();
	if (AttachedComponent && AttachedComponent != this)
		AttachedComponent->ResetCounter();
	unguard;
}

/*-----------------------------------------------------------------------------
    Automatic arrangement.
-----------------------------------------------------------------------------*/

void UGUIComponent::AutoPosition(TArray<UGUIComponent*>& Components, FLOAT PosL, FLOAT PosT, FLOAT PosR, FLOAT PosB,
                                 INT Col, FLOAT ColSpace)
{
	guard(UGUIComponent::AutoPosition);
	// Edges may come in either order and are sorted first. A NaN edge still ends up in L or R, or
	// makes B > T false, so the checks below catch it.
	const FLOAT L = PosL < PosR ? PosL : PosR, R = PosL < PosR ? PosR : PosL;
	const FLOAT T = PosT < PosB ? PosT : PosB, B = PosT < PosB ? PosB : PosT;
	// Script reaches these with equal or NaN edges and bad counts: a
	// warning, and nothing moves.
	const TCHAR* Failed = !(B > T)              ? TEXT("PosB>PosT")
	                      : !(Col > 0)          ? TEXT("Col>0")
	                      : !(ColSpace >= 0.f)  ? TEXT("ColSpace>=0.f")
	                      : !Components.Num()   ? TEXT("CLen")
	                      : !std::isfinite(L) || !std::isfinite(R) ? TEXT("finite edges")
	                                                                 : nullptr;
	if (Failed)
	{
		GLog->Logf(NAME_ScriptWarning, TEXT("%s::AutoPosition() refused: %s does not hold"), *GetMenuPath(), Failed);
		return;
	}
	const FLOAT W = R - L, H = B - T;
	// Whole components per column: 6 in 2 columns gives 3. The minimum of 1 keeps the division for
	// RowStep and the modulo in the loop from dividing by zero.
	INT PerCol = Components.Num() / Col;
	if (PerCol < 1)
		PerCol = 1;
	// ColSpace is a fraction of the whole width. For W 800, 2 columns and 0.1, the gap is 80, each
	// column is (800 - 80) / 2 = 360 wide and the step is 440, so the second column ends at
	// exactly 800.
	const FLOAT ColWidth = (W - FLOAT(Col - 1) * ColSpace * W) / FLOAT(Col);
	const FLOAT ColStep = ColWidth + ColSpace * W;
	const FLOAT RowStep = H / FLOAT(PerCol);
	FLOAT X = L, Y = T;
	for (INT i = 0; i < Components.Num(); i++)
	{
		UGUIComponent* C = Components(i);
		if (!C)
			continue;
		if (i > 0 && i % PerCol == 0)
		{
			X += ColStep;
			Y = T;
		}
		// Only the tops are spaced by RowStep. The component's own height is passed back in, so a
		// component taller than a row overlaps the next one.
		C->SetAdjustedDims(ColWidth, C->WinHeight, X, Y);
		Y += RowStep;
	}
	unguard;
}

void UGUIComponent::AutoPositionOn(TArray<UGUIComponent*>& Components, UGUIComponent* Frame, FLOAT LeftPerc,
                                   FLOAT UpperPerc, FLOAT RightPerc, FLOAT LowerPerc, INT Col, FLOAT ColSpace)
{
	guard(UGUIComponent::AutoPositionOn);
	if (!Components.Num())
	{
		GLog->Logf(TEXT("%s::AutoPosition() could not be executed: Components array has no members."), GetName());
		return;
	}
	if (!Frame)
	{
		GLog->Logf(TEXT("%s::AutoPosition() could not be executed: Frame was None."), GetName());
		return;
	}
	// Keeps Col between 1 and the number of components. The empty list has to be turned away
	// first, as it would leave no valid count.
	Col = Col < 1 ? 1 : Col > Components.Num() ? Components.Num() : Col;
	const FLOAT FL = Frame->ActualLeft(), FT = Frame->ActualTop(), FW = Frame->ActualWidth(),
	            FH = Frame->ActualHeight();
	// The four fractions are insets from the frame's edges. For a frame at 100 that is 400 wide,
	// 0.1 left and right gives 140 to 460.
	AutoPosition(Components, FL + FW * LeftPerc, FT + FH * UpperPerc, FL + FW - FW * RightPerc,
	             FT + FH - FH * LowerPerc, Col, ColSpace);
	unguard;
}

/*-----------------------------------------------------------------------------
    Animation and the drawing passes.
-----------------------------------------------------------------------------*/

void UGUIComponent::Animate(TArray<FVector>& Frames, FLOAT& X, FLOAT& Y, BYTE Type, UBOOL bPosition)
{
	// The first entry is the current target: X and Y are the goal, Z the time left. Calls with
	// time left move toward it, and the first call without time left snaps to it and announces the
	// arrival.
	if (!Frames.Num())
		return;
	FLOAT Delta = Controller ? Controller->RenderDelta : 0.f;
	// A bad frame time counts as no time passed, so it can neither move the component backwards
	// nor put a NaN into Z.
	if (!std::isfinite(Delta) || Delta < 0.f)
		Delta = 0.f;
	FVector& F = Frames(0);
	const UBOOL bRunning = F.Z > 0.f;
	if (bPosition)
		bMoving = bRunning;
	else
		bResizing = bRunning;
	if (bRunning)
	{
		const FLOAT Targets[2] = {F.X, F.Y};
		FLOAT* Values[2] = {&X, &Y};
		for (INT a = 0; a < 2; a++)
		{
			const FLOAT Old = *Values[a], Target = Targets[a];
			if (Old == Target)
				continue;
			// Dividing by the time left keeps the speed even. From 100 to 200 with Z 0.5 and Delta
			// 0.1 the value becomes 120 and Z 0.4, and the next step adds 80 * 0.1 / 0.4 = 20
			// again.
			FLOAT New = Old + (Target - Old) * Delta / F.Z;
			const FLOAT Lo = Old < Target ? Old : Target, Hi = Old < Target ? Target : Old;
			// A frame longer than the time left would overshoot: with Z 0.1 and Delta 0.2, 100
			// would jump to 300, and is held at 200.
			New = New < Lo ? Lo : New > Hi ? Hi : New;
			*Values[a] = std::isfinite(New) ? New : Target;
		}
		F.Z -= Delta;
		return;
	}
	// Copied before the event because F refers into the array, which script may change. The
	// handler also sees the final position.
	X = F.X;
	Y = F.Y;
	UGUIComponentEvents::OnArrival_Parms Arrival{this, Type};
	appGUIGuardedDelegate(this, RIRARADEDE_OnArrival, OnArrival, &Arrival);
	// Script may have changed the queue meanwhile; the frame that ran is the
	// first one still.
	TArray<FVector>& Now = bPosition ? MoveFrames : ResizeFrames;
	if (Now.Num())
		Now.Remove(0);
	// Each finished entry sends OnArrival, but EndAnimation comes only once the queue has run
	// empty.
	if (!Now.Num())
	{
		UGUIComponentEvents::EndAnimation_Parms End{this, Type};
		appGUIEvent(this, RIRARADEDE_EndAnimation, &End);
	}
}

void UGUIComponent::PreDraw(UCanvas* Canvas)
{
	guard(UGUIComponent::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	if (++PreDrawCount > 1)
		GLog->Logf(TEXT("PreDraw called %i times: %s"), PreDrawCount, *GetMenuPath());
	// Both animations must run before UpdateBounds, or the bounds would lag a frame behind the
	// drawn position.
	Animate(MoveFrames, WinLeft, WinTop, 0, 1);
	Animate(ResizeFrames, WinWidth, WinHeight, 1, 0);
	UpdateBounds();
	UGUIComponentEvents::OnPreDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(this, RIRARADEDE_OnPreDraw, OnPreDraw, &Parms);
	// The delegate returns true when it has changed the layout. Otherwise the bounds computed
	// before it stay.
	if (appGUITrue(Parms.ReturnValue))
		UpdateBounds();
	unguard;
}

void UGUIComponent::Draw(UCanvas* Canvas)
{
	guard(UGUIComponent::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	if (++DrawCount > 1)
		GLog->Logf(TEXT("Draw called %i times: %s"), DrawCount, *GetMenuPath());
	// The pen, colours and font are set before OnRender, so the script handler starts at the
	// component's corner with its style in place.
	Canvas->PenX = ActualLeft();
	Canvas->PenY = ActualTop();
	// The state indexes the style's tables: out of range, the canvas keeps
	// its settings.
	if (Style && MenuState < MS_MAX)
	{
		Canvas->PenColor = Style->TextColors[MenuState];
		Canvas->RenderStyle = Style->RenderStyles[MenuState];
		if (UGUIFont* Font = Style->FontAt(FontSize, MenuState))
		{
			// The font is chosen by horizontal resolution. PassesDrawGate has already required the
			// Controller read here.
			UGUIFontEvents::GetFont_Parms Parms{Controller->ResX, nullptr};
			appGUIEvent(Font, RIRARADEDE_GetFont, &Parms);
			Canvas->TextFont = Parms.ReturnValue;
		}
	}
	UGUIComponentEvents::OnRender_Parms Parms{Canvas};
	appGUIDelegate(this, RIRARADEDE_OnRender, OnRender, &Parms);
	unguard;
}
