// Images, section backgrounds and cool images: a material drawn by one of
// seven styles with its drop shadow, a section's image, caption and
// columns, and the drifting, fading copies of one image.
#include "ZrGUIPrivate.h"

#include <cmath>

namespace
{
// A material's size in texels (0 for none).
FLOAT ImageUSize(UMaterial* M)
{
	return M ? FLOAT(M->MaterialUSize()) : 0.f;
}
FLOAT ImageVSize(UMaterial* M)
{
	return M ? FLOAT(M->MaterialVSize()) : 0.f;
}

// One tile of Material in the canvas draw colour, no fog.
void ImageTile(UCanvas* Canvas, UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL,
               FLOAT VL)
{
	Canvas->DrawTile(Material, X, Y, XL, YL, U, V, UL, VL, Canvas->DrawDepth, Canvas->PenPlane(), FPlane(0, 0, 0, 0));
}

// The platform generator's draw in [0, 1).
FLOAT CoolRandom()
{
	return FLOAT(double(appRand()) / 2147483648.0);
}
} // namespace

/*-----------------------------------------------------------------------------
    Images.
-----------------------------------------------------------------------------*/

void UGUIImage::UpdateBounds()
{
	// ClientInsets are shares of the width and height, in the order left, top, right, bottom. With
	// L = 100, W = 200 and a right inset of 0.1 the inner right edge is 300 - 20 = 280.
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	Bounds[0] = L;
	Bounds[1] = T;
	Bounds[2] = L + W;
	Bounds[3] = T + H;
	InnerBounds[0] = L + W * ClientInsets[0];
	InnerBounds[1] = T + H * ClientInsets[1];
	InnerBounds[2] = L + W - W * ClientInsets[2];
	InnerBounds[3] = T + H - H * ClientInsets[3];
	bBoundsValid = 1;
}

// Draws the shadow first and the image over it, each with its own render style and pen colour. A
// null Image still gets the base draw, but no shadow.
void UGUIImage::Draw(UCanvas* Canvas)
{
	guard(UGUIImage::Draw);
	if (!bVisible || !PassesDrawGate(Canvas))
		return;
	UGUIComponent::Draw(Canvas);
	if (!Image)
		return;
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	if (DropShadow && (DropShadowX != 0 || DropShadowY != 0))
	{
		// The white pen leaves the shadow material untinted; ImageColor is set only afterwards, so
		// it does not colour the shadow.
		Canvas->RenderStyle = RSTY_Alpha;
		Canvas->PenColor = FColor(255, 255, 255, 255);
		Canvas->DrawTileStretched(DropShadow, L + FLOAT(DropShadowX), T + FLOAT(DropShadowY), W, H);
	}
	Canvas->RenderStyle = ImageRenderStyle;
	Canvas->PenColor = ImageColor;
	const FLOAT U = ImageUSize(Image), V = ImageVSize(Image);
	// A negative X1 or Y1 means unset, and the part then starts at texel 0.
	const FLOAT PX = X1 >= 0 ? FLOAT(X1) : 0.f, PY = Y1 >= 0 ? FLOAT(Y1) : 0.f;
	// Without X2 the part is as wide as the smaller of material and box: 256 texels in a box of
	// 100 give 100, 64 texels give 64. The height below follows the same rule with Y2.
	const FLOAT PW = X2 >= 0 ? FLOAT(X2) - FLOAT(X1) : GUIMin(U, W);
	const FLOAT PH = Y2 >= 0 ? FLOAT(Y2) - FLOAT(Y1) : GUIMin(V, H);
	// One coordinate of 0 or more is enough to choose the part; with four negative ones styles 1,
	// 2 and 5 hand the whole material to the canvas helpers.
	const UBOOL bPart = X1 >= 0 || Y1 >= 0 || X2 >= 0 || Y2 >= 0;
	// Where a tile of PW x PH stands by ImageAlign.
	const FLOAT AX = ImageAlign == 1 ? L - PW * 0.5f : ImageAlign == 2 ? L + W - PW : L;
	const FLOAT AY = ImageAlign == 1 ? T - PH * 0.5f : ImageAlign == 2 ? T + H - PH : T;
	switch (ImageStyle)
	{
	case 0:
		// Style 0 uses PW x PH both on screen and in the material, so one texel covers one pixel.
		ImageTile(Canvas, Image, AX, AY, PW, PH, PX, PY, PW, PH);
		break;
	case 1:
		if (bPart)
			ImageTile(Canvas, Image, AX, AY, W, H, PX, PY, PW, PH);
		else
			Canvas->DrawTileStretched(Image, L, T, W, H);
		break;
	case 5:
		if (bPart)
			ImageTile(Canvas, Image, AX, AY, W, H, PX, PY, PW, PH);
		else
			Canvas->DrawTileStretchedOrScaled(Image, L, T, W, H, StretchBorders[0], StretchBorders[1]);
		break;
	case 2:
	{
		// Alignment 1 takes (L, T) as the centre of the tile: with L = 100 and W = 40 it starts at
		// 80.
		const FLOAT X = ImageAlign == 1 ? L - W * 0.5f : L, Y = ImageAlign == 1 ? T - H * 0.5f : T;
		if (bPart)
			ImageTile(Canvas, Image, X, Y, W, H, PX, PY, PW, PH);
		else
			Canvas->DrawTileScaleBound(Image, X, Y, W, H);
		break;
	}
	case 3:
		Canvas->DrawTileBound(Image, L, T, W, H);
		break;
	case 4:
		// Styles 3 and 4 ignore the part coordinates; here ImageAlign goes to the canvas, which
		// does the placing.
		Canvas->DrawTileJustified(Image, L, T, W, H, ImageAlign);
		break;
	case 6:
		// The texel rectangle is as large as the box, so the image keeps its scale whatever the
		// box size.
		ImageTile(Canvas, Image, L, T, W, H, 0.f, 0.f, W, H);
		break;
	// An unknown style draws no image, though the shadow above is already on the canvas.
	default:
		break;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Section backgrounds.
-----------------------------------------------------------------------------*/

void UGUISectionBackground::PreDraw(UCanvas* Canvas)
{
	guard(UGUISectionBackground::PreDraw);
	// Without a CaptionStyle the base PreDraw is skipped too, matching Draw, which then stops
	// after the plain image part.
	if (CaptionStyle && PassesDrawGate(Canvas))
		UGUIComponent::PreDraw(Canvas);
	unguard;
}

// Layers the inherited image, the section image, the caption and its bars. The base call returns
// nothing about its own early exits, so visibility and the gate are tested again here.
void UGUISectionBackground::Draw(UCanvas* Canvas)
{
	guard(UGUISectionBackground::Draw);
	UGUIImage::Draw(Canvas);
	if (!bVisible || !CaptionStyle || !PassesDrawGate(Canvas))
		return;
	const FLOAT L = ActualLeft(), T = ActualTop(), W = ActualWidth(), H = ActualHeight();
	// UGUIImage::Draw may leave ImageColor in the pen; white keeps that tint off the section
	// image.
	Canvas->PenColor = FColor(255, 255, 255, 255);
	if (SectionImage)
		Canvas->DrawTileStretched(SectionImage, L, T, W, H);
	FLOAT XL = 0.f, YL = 0.f;
	// Measured and drawn as MS_Normal, so the caption does not change with MenuState.
	CaptionStyle->TextSize(Canvas, MS_Normal, *Caption, XL, YL, FontSize);
	if (bCenterCaption)
	{
		// CaptionBand holds the left inset, top offset, right inset and bottom offset. Both
		// vertical values count from the top edge: with 4 and 24 the text centres on T + 14,
		// whatever the section's height.
		const FLOAT X0 = L + FLOAT(CaptionBand[0]), X1b = L + W - FLOAT(CaptionBand[2]);
		const FLOAT Y0 = T + FLOAT(CaptionBand[1]), Y1b = T + FLOAT(CaptionBand[3]);
		const FLOAT CX = (X0 + X1b) * 0.5f, CY = (Y0 + Y1b) * 0.5f;
		CaptionStyle->DrawText(Canvas, MS_Normal, CX - XL * 0.5f, CY - YL * 0.5f, XL, YL, CaptionJustify, *Caption,
		                       FontSize);
		return;
	}
	// The caption sits against the right side and grows leftwards until it meets Lm. With bounds 0
	// to 200 and both insets 10, R is 180 and Lm is 10: a text 60 wide starts at 120, while one
	// 175 wide is held at 10 and gets a width of 170.
	const FLOAT R = Bounds[2] - 2.f * CaptionRightInset, Lm = Bounds[0] + CaptionLeftInset;
	const FLOAT X = GUIMax(Lm, R - XL), CW = R - X;
	const BYTE Justify = R - XL - CaptionRightInset > Lm ? 1 : 2;
	const FLOAT Y = T + 4.f;
	if (CaptionBack)
	{
		// With room to the left the backing reaches 7 pixels before the text and 4 past it;
		// otherwise it is kept from crossing Lm.
		if (X - 6.f > Lm)
			Canvas->DrawTileStretched(CaptionBack, X - 7.f, Y, CW + 11.f, 22.f);
		else
			Canvas->DrawTileStretched(CaptionBack, GUIMax(X - 4.f, Lm), Y, CW, 22.f);
	}
	CaptionStyle->DrawText(Canvas, MS_Normal, X, Y, CW, 22.f, Justify, *Caption, FontSize);
	if (X > Lm && HeaderBar)
	{
		// Set again so that the bar does not depend on the pen colour left by the caption's draws.
		Canvas->PenColor = FColor(255, 255, 255, 255);
		Canvas->DrawTileStretched(HeaderBar, L + 24.f, Y + 7.f, X - 8.f - (L + 24.f), 8.f);
	}
	unguard;
}

// Lays the components out column by column, top to bottom, in array order. ColSpace is a share of
// the total width. Edges given in reverse order collapse to zero size rather than turn negative.
void UGUISectionBackground::AutoPosition(TArray<UGUIComponent*>& Components, FLOAT PosL, FLOAT PosT, FLOAT PosR,
                                         FLOAT PosB, INT Col, FLOAT ColSpace)
{
	guard(UGUISectionBackground::AutoPosition);
	const FLOAT Left = GUIMin(PosL, PosR), Right = PosR, Top = GUIMin(PosT, PosB), Bottom = PosB;
	// Written as a negated comparison so that a NaN edge also returns here, without a warning.
	if (!(Bottom > Top))
		return;
	// Script reaches these with bad counts: a warning, and nothing moves.
	const TCHAR* Failed = !(Col > 0)                                      ? TEXT("Col>0")
	                      : !(ColSpace >= 0.f)                            ? TEXT("ColSpace>=0.f")
	                      : !Components.Num()                             ? TEXT("CLen")
	                      : !std::isfinite(Left) || !std::isfinite(Right) ? TEXT("finite edges")
	                                                                      : nullptr;
	if (Failed)
	{
		GLog->Logf(NAME_ScriptWarning, TEXT("%s::AutoPosition() refused: %s does not hold"), *GetMenuPath(), Failed);
		return;
	}
	const FLOAT W = Right - Left, H = Bottom - Top;
	// For a width of 400, two columns and a ColSpace of 0.05 the gap is 20 and each column is (400
	// - 20) / 2 = 190 wide.
	const FLOAT Gap = ColSpace * W;
	const FLOAT CW = (W - FLOAT(Col - 1) * Gap) / FLOAT(Col);
	INT Rows = Components.Num() / Col;
	if (MaxPerColumn > 0)
		Rows = GUIMin(Rows, MaxPerColumn);
	// Fewer components than columns would leave no rows.
	Rows = GUIMax(Rows, 1);
	const FLOAT RowStep = H / FLOAT(Rows);
	// The filled height leaves 0.8 percent of the screen height between rows: 300 high, 3 rows and
	// ResY 600 give (300 - 9.6) / 3 = 96.8, while the rows still start 100 apart.
	const FLOAT FillH = (H - FLOAT(Controller ? Controller->ResY : 0) * FLOAT(Rows - 1) * 0.008f) / FLOAT(Rows);
	FLOAT X = Left, Y = Top;
	for (INT i = 0; i < Components.Num(); i++)
	{
		UGUIComponent* C = Components(i);
		if (!C)
			continue;
		// A new column starts after Rows entries; i > 0 keeps the first one at Left.
		if (i > 0 && i % Rows == 0)
		{
			X += CW + Gap;
			Y = Top;
		}
		C->SetAdjustedDims(CW, bFillHeight ? FillH : C->WinHeight, X, Y);
		Y += RowStep;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Cool images.
-----------------------------------------------------------------------------*/

void UCoolImage::Draw(UCanvas* Canvas)
{
	guard(UCoolImage::Draw);
	if (!bVisible || !PassesDrawGate(Canvas) || !Image)
		return;
	const FLOAT Delta = Controller->RenderDelta;
	const FLOAT U = ImageUSize(Image), V = ImageVSize(Image);
	// ResetItem is script and may change AnimList: every step re-checks i.
	for (INT i = 0; i < AnimList.Num(); i++)
	{
		// Taken before the move below, so this frame draws the tile where the last step left it.
		const FLOAT X = AnimList(i).X, Y = AnimList(i).Y;
		{
			FAnimInfo& A = AnimList(i);
			if (A.Alpha > 0.f)
			{
				// Speed is in pixels per draw, up and to the right, and an invisible copy stays
				// put.
				A.Y -= A.Speed;
				A.X += A.Speed;
			}
		}
		if (AnimList(i).Delay <= 0.f)
		{
			FAnimInfo& A = AnimList(i);
			A.Delay = 0.f;
			if (A.FadeTime > 0.f)
			{
				// Dividing by the time still left makes the fade linear: from 0 to 200 in 1 second
				// with steps of 0.25, Alpha is 50, then 50 + 150 * 0.25 / 0.75 = 100.
				A.Alpha = A.Alpha + (A.TargetAlpha - A.Alpha) * Delta / A.FadeTime;
				A.FadeTime -= Delta;
			}
			if (A.FadeTime <= 0.f)
			{
				// Snaps to the target, which also corrects a last step longer than the remaining
				// time.
				A.Alpha = A.TargetAlpha;
				if (A.TargetAlpha == 0.f)
				{
					UCoolImageEvents::ResetItem_Parms Parms{i};
					appGUIEvent(this, RIRARADEDE_ResetItem, &Parms);
					// A must not be used after the event, as the array may have moved or shrunk;
					// the draw below fetches the element again.
					if (!AnimList.IsValidIndex(i))
						break;
				}
				else
				{
					A.TargetAlpha = 0.f;
					A.FadeTime = FadeTimeA * CoolRandom() * (FadeTimeB - FadeTimeA);
					A.Delay = DelayA * CoolRandom() * (DelayB - DelayA);
				}
			}
		}
		else
			AnimList(i).Delay -= Delta;
		const FAnimInfo& A = AnimList(i);
		// Alpha runs from 0 to 255 and is scaled to 0 to 1 for the tile; a value that is no finite
		// number draws transparent.
		const FLOAT Alpha = std::isfinite(A.Alpha) ? GUIClamp(std::trunc(A.Alpha), 0.f, 255.f) : 0.f;
		Canvas->DrawTile(Image, X, Y, U * A.Scale, V * A.Scale, 0.f, 0.f, U, V, Canvas->DrawDepth,
		                 FPlane(1.f, 1.f, 1.f, Alpha / 255.f), FPlane(0, 0, 0, 0));
	}
	unguard;
}
