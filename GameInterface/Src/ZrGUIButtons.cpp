// Buttons and edit boxes: sizing to the caption, the frame and caption
// (with glow copies and wrapping), state images, pictures and check-box
// ticks, the edit box's visible text, masking, scrolling and caret, and the
// edit-and-spinner pairs.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// A font object's engine font for a width (its GetFont event), or none.
UFont* FontFor(UGUIFont* Font, INT XRes)
{
	if (!Font)
		return nullptr;
	// ReturnValue starts as null, so a GetFont event that sets nothing gives no font.
	UGUIFontEvents::GetFont_Parms Parms{XRes, nullptr};
	appGUIEvent(Font, RIRARADEDE_GetFont, &Parms);
	return Parms.ReturnValue;
}

// The texture rectangle's size of a material (0 for none).
FLOAT USize(UMaterial* M)
{
	return M ? FLOAT(M->MaterialUSize()) : 0.f;
}
FLOAT VSize(UMaterial* M)
{
	return M ? FLOAT(M->MaterialVSize()) : 0.f;
}

// Characters From..To of S (both kept within 0..Len first).
FString Part(const FString& S, INT From, INT To)
{
	const INT Len = S.Len();
	// To is held against the already clamped From, so a reversed range gives an empty string
	// instead of a negative length. For "Hello" with From 3 and To 1, To becomes 3 and nothing is
	// returned. The edit box's scroll loop can ask for such a range.
	From = GUIClamp(From, 0, Len);
	To = GUIClamp(To, From, Len);
	return S.Mid(From, To - From);
}
} // namespace

UGUIFont* UGUIButton::ButtonFont()
{
	// The font follows the current menu state, so it may differ between states. A button without a
	// style has no font: PreDraw then skips the sizing and Draw skips the caption.
	return Style ? Style->FontAt(FontSize, MenuState) : nullptr;
}

void UGUIButton::PreDraw(UCanvas* Canvas)
{
	guard(UGUIButton::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	if (UGUIFont* FontObject = ButtonFont())
	{
		UFont* Font = FontFor(FontObject, appTrunc(Canvas->ClipWidth));
		// SizingText stands in for the caption when measuring only, so a button can keep one width
		// while its caption changes.
		const FString& Text = SizingText.Len() ? SizingText : Caption;
		FLOAT XL = 0.f, YL = 0.f;
		Canvas->ClippedStrLen(Font, 1.f, 1.f, XL, YL, *Text);
		// Without bAlwaysFit the button only grows to hold its text; with it, the button also
		// shrinks to a shorter one. When the width needs no change, bFitHeight alone is still
		// handled below.
		if (bFitWidth && (XL > ActualWidth() || bAlwaysFit))
		{
			// Padding is a fraction of the text's size, not pixels: text 100 wide with FitPaddingX
			// 0.1 gives a width of 110. A FitPaddingY above zero resizes the height even when
			// bFitHeight is off.
			const FLOAT H = (bFitHeight || FitPaddingY > 0.f) ? YL * FitPaddingY + YL : ActualHeight();
			SetAdjustedDims(XL * FitPaddingX + XL, H, ActualLeft(), ActualTop());
		}
		else if (bFitHeight)
			WinHeight = RelativeHeight(YL, 0);
	}
	// The base step comes last so that it works from the dimensions set above.
	UGUIComponent::PreDraw(Canvas);
	unguard;
}

void UGUIButton::Draw(UCanvas* Canvas)
{
	guard(UGUIButton::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	if (Style)
		Style->Draw(Canvas, MenuState, Bounds[0], Bounds[1], Bounds[2] - Bounds[0], Bounds[3] - Bounds[1]);
	if (!Caption.Len())
		return;
	if (UGUIStyles* G = CaptionGlowStyle; G && MenuState < MS_MAX)
	{
		// The loop below fades the style's own colour in place, so its alpha is kept here and put
		// back afterwards. Without that, the glow would grow fainter with each frame.
		const BYTE Alpha = G->TextColors[MenuState].A;
		for (INT dx = 1; dx <= 3; dx++)
			for (INT dy = 1; dy <= 3; dy++)
			{
				G->DrawText(Canvas, MenuState, Bounds[0] + dx, Bounds[1] + dy, Bounds[2] - Bounds[0],
				            Bounds[3] - Bounds[1], CaptionJustify, *Caption, FontSize);
				// Each of the nine copies is drawn at three quarters of the alpha before it, cut
				// to a whole number: 255, 191, 143, 107 and so on.
				G->TextColors[MenuState].A = BYTE(appTrunc(FLOAT(G->TextColors[MenuState].A) * 0.75f));
			}
		G->TextColors[MenuState].A = Alpha;
	}
	UGUIFont* FontObject = ButtonFont();
	if (!FontObject)
		return;
	const FLOAT IL = InnerBounds[0], IT = InnerBounds[1], IW = InnerBounds[2] - InnerBounds[0],
	            IH = InnerBounds[3] - InnerBounds[1];
	if (bWrapCaption && !bFitWidth)
	{
		UFont* Font = FontFor(FontObject, Controller->ResX);
		FLOAT XL = 0.f, YL = 0.f;
		Canvas->ClippedStrLen(Font, 1.f, 1.f, XL, YL, *Caption);
		TArray<FString> Lines;
		Canvas->WrapStringToArray(*Caption, &Lines, IW, Font, '\n');
		// The block of lines is centred when it fits, otherwise it starts at the top. Three lines
		// of 20 in an area 100 high start 20 below the inner top.
		FLOAT Y = YL * Lines.Num() < IH ? IT + IH * 0.5f - YL * Lines.Num() * 0.5f : IT;
		for (INT i = 0; i < Lines.Num(); i++, Y += YL)
			Style->DrawText(Canvas, MenuState, IL, Y, IW, YL, CaptionJustify, *Lines(i), FontSize);
		return;
	}
	Style->DrawText(Canvas, MenuState, IL, IT, IW, IH, CaptionJustify, *Caption, FontSize);
	unguard;
}

void UStateButton::Draw(UCanvas* Canvas)
{
	guard(UStateButton::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	// This calls the component's Draw and passes over UGUIButton's, so neither the style frame nor
	// the caption is drawn here.
	UGUIComponent::Draw(Canvas);
	UMaterial* Image = MenuState < MS_MAX ? StateImages[MenuState] : nullptr;
	if (!Image)
		return;
	Canvas->PenColor = MenuState == MS_Focused ? FColor(255, 255, 0, 255) : FColor(255, 255, 255, 255);
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	// These numbers do not match PictureMode in DrawPicture: stretching is 1 here and 3 there, and
	// DrawTileBound is 3 here and 4 there.
	switch (StateImageMode)
	{
	case 1:
		Canvas->DrawTileStretchedOrScaled(Image, L, T, W, H, -1.f, -1.f);
		break;
	case 2:
		Canvas->DrawTileScaleBound(Image, L, T, W, H);
		break;
	case 3:
		Canvas->DrawTileBound(Image, L, T, W, H);
		break;
	default:
		Canvas->DrawTile(Image, L, T, USize(Image), VSize(Image), 0.f, 0.f, USize(Image), VSize(Image),
		                 Canvas->DrawDepth, Canvas->PenPlane(), FPlane(0, 0, 0, 0));
		break;
	}
	unguard;
}

void UGUIGFXButton::DrawPicture(UCanvas* Canvas, UMaterial* Image, FLOAT L, FLOAT T, FLOAT W, FLOAT H)
{
	const FLOAT U = USize(Image), V = VSize(Image);
	// The drawn size is limited to the area on each axis by itself.
	const FLOAT DW = GUIMin(U, W), DH = GUIMin(V, H);
	switch (PictureMode)
	{
	case 1:
		// The picture is centred at its own scale and cropped evenly when too large. For an area
		// 100 wide, a 64 wide picture is moved 18 right; a 256 wide one shows the 100 texels that
		// start at 78.
		Canvas->DrawTile(Image, L + (W - DW) * 0.5f, T + (H - DH) * 0.5f, DW, DH, (U - DW) * 0.5f, (V - DH) * 0.5f, DW,
		                 DH, Canvas->DrawDepth, Canvas->PenPlane(), FPlane(0, 0, 0, 0));
		break;
	case 2:
		Canvas->DrawTileScaleBound(Image, L, T, W, H);
		break;
	case 3:
		Canvas->DrawTileStretchedOrScaled(Image, L, T, W, H, -1.f, -1.f);
		break;
	case 4:
		Canvas->DrawTileBound(Image, L, T, W, H);
		break;
	default:
		// The whole texture is mapped onto the limited size, so a large picture is squeezed, not
		// cropped: 256 by 64 in a 100 by 100 area is drawn 100 by 64.
		Canvas->DrawTile(Image, L, T, DW, DH, 0.f, 0.f, U, V, Canvas->DrawDepth, Canvas->PenPlane(),
		                 FPlane(0, 0, 0, 0));
		break;
	}
}

void UGUIGFXButton::Draw(UCanvas* Canvas)
{
	guard(UGUIGFXButton::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIButton::Draw(Canvas);
	if (!Picture || (bCheckMode && !bTicked))
		return;
	if (bCheckMode)
	{
		// Only check mode sets the colour and render style; a plain picture uses what the canvas
		// already holds.
		Canvas->PenColor = MenuState == MS_Disabled ? FColor(200, 200, 200, 180) : FColor(255, 255, 255, 255);
		Canvas->RenderStyle = RSTY_Alpha;
	}
	if (bInnerArea)
		DrawPicture(Canvas, Picture, InnerBounds[0], InnerBounds[1], InnerBounds[2] - InnerBounds[0],
		            InnerBounds[3] - InnerBounds[1]);
	else
		DrawPicture(Canvas, Picture, ActualLeft(), ActualTop(), ActualWidth(), ActualHeight());
	unguard;
}

void UGUICheckBoxButton::Draw(UCanvas* Canvas)
{
	guard(UGUICheckBoxButton::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIButton::Draw(Canvas);
	if (MenuState >= MS_MAX || !TickImages[MenuState])
		return;
	UMaterial* Image = nullptr;
	if (bTwoImageSets)
	{
		// The entries from 5 on hold the unticked images. With two sets, both images of the state
		// must be present, or neither is drawn.
		if (!TickImages[MenuState + 5])
			return;
		Image = bTicked ? TickImages[MenuState] : TickImages[MenuState + 5];
	}
	else
	{
		if (!bTicked)
			return;
		Image = TickImages[MenuState];
	}
	Canvas->RenderStyle = RSTY_Alpha;
	Canvas->PenColor = FColor(255, 255, 255, 255);
	FLOAT L, T, W, H;
	if (bInnerArea)
	{
		L = InnerBounds[0];
		T = InnerBounds[1];
		W = InnerBounds[2] - InnerBounds[0];
		H = InnerBounds[3] - InnerBounds[1];
	}
	else
	{
		L = ActualLeft();
		T = ActualTop();
		W = ActualWidth();
		H = ActualHeight();
		if (bTwoImageSets)
		{
			// The image is inset by 4 on every side, so an area 24 wide leaves 16 for it.
			L += 4.f;
			T += 4.f;
			W -= 8.f;
			H -= 8.f;
		}
	}
	DrawPicture(Canvas, Image, L, T, W, H);
	unguard;
}

void UGUIEditBox::Draw(UCanvas* Canvas)
{
	guard(UGUIEditBox::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIButton::Draw(Canvas);
	// Without a style there is nothing to measure or draw the text with.
	if (!Style || MenuState >= MS_MAX)
		return;
	const INT Len = TextValue.Len();
	// Masking changes this copy only. It keeps the length, so caret and scroll positions mean the
	// same in S and TextValue.
	FString S = TextValue;
	if (bMasked)
		for (INT i = 0; i < Len; i++)
			S[i] = '#';
	const FLOAT SavedClipX = Canvas->ClipWidth, SavedClipY = Canvas->ClipHeight;
	Canvas->PenColor = Style->TextColors[MenuState];
	const INT BoxW = appTrunc(InnerBounds[2] - InnerBounds[0]);
	// The text may have become shorter since the last frame, so both positions are brought back
	// into range before use.
	CaretIndex = GUIClamp(CaretIndex, 0, Len);
	FirstVisible = GUIClamp(FirstVisible, 0, Len);
	if (Len != LastTextLength || CaretIndex != LastCaretIndex)
	{
		if (FirstVisible < CaretIndex)
		{
			// Each step measures one more character off the left: bounded
			// by the text's length.
			for (;;)
			{
				// Characters are dropped from the left until the text up to the caret fits. Once
				// FirstVisible reaches CaretIndex the measured part is empty, which also ends the
				// loop.
				FLOAT XL = 0.f, YL = 0.f;
				Style->TextSize(Canvas, MenuState, *Part(S, FirstVisible, CaretIndex), XL, YL, FontSize);
				if (XL <= FLOAT(BoxW) || FirstVisible >= Len)
					break;
				FirstVisible++;
			}
		}
		else
			FirstVisible = GUIMax(0, CaretIndex - 1);
	}
	LastTextLength = Len;
	if (bNoEditing)
		FirstVisible = 0;
	const FString Visible = Part(S, FirstVisible, Len);
	if (!bNoEditing && bShowCaret)
	{
		FLOAT X = 0.f, YL = 0.f;
		if (FirstVisible == CaretIndex || !Visible.Len())
		{
			// With nothing before the caret to measure, X stays 0 and a "W" supplies only the
			// caret's height. Select-all is dropped, as the highlight would have no width.
			FLOAT XL = 0.f;
			Canvas->ClippedStrLen(Canvas->TextFont, 1.f, 1.f, XL, YL, TEXT("W"));
			bSelectAll = 0;
		}
		else
			Canvas->ClippedStrLen(Canvas->TextFont, 1.f, 1.f, X, YL, *Part(Visible, 0, CaretIndex - FirstVisible));
		Canvas->RenderStyle = RSTY_Alpha;
		const FLOAT T = ActualTop(), H = ActualHeight();
		const FLOAT Y = T + H * 0.5f - YL * 0.5f;
		// One tile serves as both caret and highlight: a caret 3 wide at X, or a bar from the
		// inner left up to X at half the pulse strength.
		const FLOAT A = bSelectAll ? FLOAT(appTrunc(Controller->PulseLevel * 0.5f)) : FLOAT(appTrunc(Controller->PulseLevel));
		const FLOAT Left = bSelectAll ? InnerBounds[0] : InnerBounds[0] + X;
		const FLOAT Width = bSelectAll ? X : 3.f;
		Canvas->DrawTile(Controller->GetPlainTile(), Left, Y, Width, YL, 0.f, 0.f, 3.f, 1.f, Canvas->DrawDepth,
		                 FPlane(1, 1, 1, A / 255.f), FPlane(0, 0, 0, 0));
	}
	Canvas->PenX = InnerBounds[0];
	Canvas->PenY = Bounds[1];
	// Clipping to the box's right and bottom edges cuts off text that runs past them. The canvas
	// is shared, so the clip size is put back after drawing.
	Canvas->ClipWidth = InnerBounds[2];
	Canvas->ClipHeight = Bounds[3];
	Style->DrawText(Canvas, MenuState, InnerBounds[0], Bounds[1], InnerBounds[2] - InnerBounds[0], Bounds[3] - Bounds[1],
	                0, *Visible, FontSize);
	Canvas->ClipWidth = FLOAT(appTrunc(SavedClipX));
	Canvas->ClipHeight = FLOAT(appTrunc(SavedClipY));
	unguard;
}

void appGUIPlaceEditAndSpinner(UGUIMultiComponent* Owner, UGUIEditBox* ValueBox, UGUIComponent* Spinner,
                               UBOOL bSpinnerLeft, UCanvas* Canvas)
{
	guard(appGUIPlaceEditAndSpinner);
	if (!Owner->PassesDrawGate(Canvas) || !ValueBox || !Spinner)
		return;
	// The qualified call runs the component's own PreDraw and not an override, so an owner's
	// PreDraw can call this function without recursing.
	Owner->UGUIComponent::PreDraw(Canvas);
	const FLOAT L = Owner->ActualLeft(), T = Owner->ActualTop(), W = Owner->ActualWidth(), H = Owner->ActualHeight();
	// The spinner is a square as high as the owner and the edit box takes the rest: an owner of
	// 200 by 20 gives a 20 by 20 spinner and a 180 wide box.
	Spinner->WinWidth = Spinner->WinHeight = H;
	ValueBox->WinWidth = W - H;
	ValueBox->WinHeight = H;
	ValueBox->WinTop = Spinner->WinTop = T;
	if (bSpinnerLeft)
	{
		Spinner->WinLeft = L;
		ValueBox->WinLeft = L + H;
	}
	else
	{
		ValueBox->WinLeft = L;
		Spinner->WinLeft = L + ValueBox->WinWidth;
	}
	// The children are prepared only after their new positions are set, so they use this frame's
	// layout.
	Owner->PreDrawControls(Canvas);
	unguard;
}
