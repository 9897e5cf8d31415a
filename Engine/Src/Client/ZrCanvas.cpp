// The canvas: its life cycle, DrawTile (the one primitive, with the shared
// blend wrapper that draws any texture in any render style) and the tile
// operations built on it.
#include "ZrEngineShells.h"
#include "ZrEngineNames.h"
#include "ZrFont.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrTexture.h"

namespace
{
// The wrapper shared by every canvas, and what DrawTile drew last.
UFinalBlend* GCanvasBlend = nullptr;
// These two are shared like the wrapper itself: a change of style or texture on one canvas must
// also flush before another canvas reuses the wrapper.
BYTE GCanvasLastStyle = 0;
UMaterial* GCanvasLastTexture = nullptr;

FPlane PlaneOf(FColor C)
{
	return FPlane(C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f);
}

// A colour channel 0..1 to a byte: times 255, truncated towards zero,
// clamped.
BYTE ChannelByte(FLOAT C)
{
	// 0.5 gives 127.5 and so 127; an overbright 1.2 gives 306 and is held at 255 instead of
	// wrapping in the byte.
	const INT V = appTrunc(C * 255.f);
	return BYTE(V < 0 ? 0 : V > 255 ? 255 : V);
}
} // namespace

FPlane UCanvas::PenPlane() const
{
	return PlaneOf(PenColor);
}

void UCanvas::Destroy()
{
	guard(UCanvas::Destroy);
	// The canvas owns the batcher that Update creates. Clearing the pointer keeps a second Destroy
	// from deleting it again.
	if (Batcher)
		delete Batcher;
	Batcher = nullptr;
	Super::Destroy();
	unguard;
}

void UCanvas::Init(UViewport* InViewport)
{
	guard(UCanvas::Init);
	Viewport = InViewport;
	// Font and Name are references, so the loop below writes straight into the canvas's own stock
	// font members.
	struct FStock
	{
		UFont*& Font;
		FStringNoInit& Name;
		const TCHAR* Label;
	} Stock[] = {{StockTinyFont, StockTinyFontName, TEXT("Tiny")},
	             {StockSmallFont, StockSmallFontName, TEXT("Small")},
	             {StockMediumFont, StockMediumFontName, TEXT("Medium")}};
	for (FStock& S : Stock)
	{
		// An empty name skips the load and goes to the same fallback as a failed one.
		S.Font = S.Name.Len() ? LoadObject<UFont>(nullptr, *S.Name, nullptr, LF_NoWarning, nullptr) : nullptr;
		if (!S.Font)
		{
			// Tools and tests may run without a warning device.
			FOutputDevice* Warn = GWarn ? GWarn : GLog;
			if (Warn)
				Warn->Logf(TEXT("Could not load stock %s font %s"), S.Label, *S.Name);
			// Viewports of tools and tests run without the font package:
			// a missing "DefaultFont" leaves the stock font None (the text
			// natives then report that there is no font).
			S.Font = FindObject<UFont>(reinterpret_cast<UObject*>(ANY_PACKAGE), TEXT("DefaultFont"));
			if (!S.Font && Warn)
				Warn->Logf(TEXT("Could not find DefaultFont"));
		}
	}
	unguard;
}

// Runs the script Reset event first, so the sizes written afterwards win over whatever the script
// sets. Without a viewport no batcher is made, and DrawTile draws nothing while there is none.
void UCanvas::Update()
{
	guard(UCanvas::Update);
	if (UFunction* Reset = FindFunctionChecked(ENGINE_Reset))
		appCallEvent(this, Reset, nullptr);
	if (!Viewport)
		return;
	ClipWidth = FLOAT(Viewport->SizeX);
	ScreenWidth = Viewport->SizeX;
	ClipHeight = FLOAT(Viewport->SizeY);
	ScreenHeight = Viewport->SizeY;
	// The batcher is made once and kept; its size and render interface are refreshed on each
	// update because the viewport's may have changed.
	if (!Batcher)
		Batcher = new FCanvasUtil(&Viewport->BackBufferTarget, Viewport->FrameInterface);
	Batcher->SetSize(Viewport->SizeX, Viewport->SizeY);
	Batcher->RenderInterface = Viewport->FrameInterface;
	unguard;
}

// Replaces the origin and clip size outright, without intersecting the previous region, and puts
// the pen back at 0,0. ScreenWidth and ScreenHeight keep the viewport's size.
void UCanvas::SetClip(INT X, INT Y, INT XL, INT YL)
{
	OriginX = FLOAT(X);
	OriginY = FLOAT(Y);
	ClipWidth = FLOAT(XL);
	ClipHeight = FLOAT(YL);
	PenX = 0.f;
	PenY = 0.f;
}

// Takes a position and extent for both the screen rectangle and the material region, and hands the
// batcher corner pairs: X 10 with XL 32 becomes 10 to 42. Z and Fog have no effect here.
void UCanvas::DrawTile(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL,
                       FLOAT VL, FLOAT /*Z*/, FPlane Color, FPlane /*Fog*/)
{
	guard(UCanvas::DrawTile);
	if (!Batcher || !Material)
		return;
	// The scale comes before the override, so OverrideAlpha replaces the scaled alpha and is not
	// scaled itself. RenderStyle is a member, so the switch to RSTY_Alpha outlasts this call.
	Color = Color * ColorScale;
	if (bOverrideAlpha)
	{
		Color.W = OverrideAlpha;
		RenderStyle = RSTY_Alpha;
	}
	UMaterial* Drawn = Material;
	// Only textures go through the wrapper; another kind of material is drawn as it is, whatever
	// the render style.
	if (Material->IsA(UTexture::StaticClass()))
	{
		appSharedTempObject(GCanvasBlend, TEXT("CanvasBlend"));
		// The wrapper is one object changed in place, so tiles queued with its old settings must
		// go out before the lines below alter it. Repeated tiles of one texture and style stay in
		// one batch.
		if (RenderStyle != GCanvasLastStyle || Material != GCanvasLastTexture)
		{
			Batcher->Flush();
			GCanvasLastStyle = RenderStyle;
			GCanvasLastTexture = Material;
		}
		UFinalBlend* B = GCanvasBlend;
		B->Material = Material;
		B->ZWrite = 0;
		B->ZTest = 0;
		B->TwoSided = 0;
		struct FStyleBlend
		{
			BYTE Blending;
			UBOOL AlphaTest;
			BYTE AlphaRef;
		};
		// Styles 2..7.
		static const FStyleBlend Blends[] = {
		    {FB_Overwrite, 1, 127},  {FB_Translucent, 0, 0}, {FB_Modulate, 0, 0},
		    {FB_AlphaBlend, 1, 0},   {FB_Brighten, 1, 0},    {FB_Darken, 0, 0},
		};
		// The table follows the order of the style values: style 5 takes index 3, alpha blending
		// with an alpha test against 0. A style outside the range draws the bare texture.
		if (RenderStyle >= RSTY_Masked && RenderStyle <= RSTY_Subtractive)
		{
			const FStyleBlend& S = Blends[RenderStyle - RSTY_Masked];
			B->FrameBufferBlending = S.Blending;
			B->AlphaTest = S.AlphaTest ? 1 : 0;
			if (S.AlphaTest)
				B->AlphaRef = S.AlphaRef;
			Drawn = B;
		}
	}
	FColor C;
	C.R = ChannelByte(Color.X);
	C.G = ChannelByte(Color.Y);
	C.B = ChannelByte(Color.Z);
	C.A = ChannelByte(Color.W);
	Batcher->DrawTile(X, Y, X + XL, Y + YL, U, V, U + UL, V + VL, 0.f, Drawn, C);
	unguard;
}

// Stretches the whole material over the given rectangle, taking the colour from the caller and not
// from the pen.
void UCanvas::DrawIcon(UMaterial* Material, FLOAT ScreenX, FLOAT ScreenY, FLOAT XSize, FLOAT YSize, FLOAT Z,
                       FPlane Color, FPlane Fog)
{
	if (!Material)
		return;
	DrawTile(Material, ScreenX, ScreenY, XSize, YSize, 0.f, 0.f, FLOAT(Material->MaterialUSize()),
	         FLOAT(Material->MaterialVSize()), Z, Color, Fog);
}

void UCanvas::DrawPattern(UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT Scale, FLOAT OrgX,
                          FLOAT OrgY, FLOAT Z, FPlane Color, FPlane Fog)
{
	if (!Material)
		return;
	// Coordinates are measured from OrgX and OrgY, so neighbouring rectangles with the same origin
	// and scale continue one pattern. With X 100, OrgX 20, Scale 0.5 and a material 64 wide, U
	// starts at 40 + 64 = 104; the added size is one whole repeat.
	DrawTile(Material, X, Y, XL, YL, (X - OrgX) * Scale + FLOAT(Material->MaterialUSize()),
	         (Y - OrgY) * Scale + FLOAT(Material->MaterialVSize()), XL * Scale, YL * Scale, Z, Color, Fog);
}

/*-----------------------------------------------------------------------------
    The tile family.
-----------------------------------------------------------------------------*/

namespace
{
// Logs the missing material; true when the family may draw.
UBOOL TileFamilyMayDraw(UCanvas* Canvas, UMaterial* Material, const TCHAR* Message)
{
	if (!Material)
	{
		GLog->Log(Message);
		return 0;
	}
	// RSTY_None is refused without a log line. Callers also rely on a true result meaning that
	// Material is not null.
	return Canvas->RenderStyle != RSTY_None;
}

// The nine-slice tile; Scaled keeps every corner's whole texel quarter and
// scales it.
void StretchedTile(UCanvas* Canvas, UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height,
                   UBOOL Scaled)
{
	const FPlane Color = Canvas->PenPlane();
	const FPlane Fog(0, 0, 0, 0);
	auto Tile = [&](FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL)
	{ Canvas->DrawTile(Material, X, Y, XL, YL, U, V, UL, VL, 0.f, Color, Fog); };
	const FLOAT mW = FLOAT(Material->MaterialUSize());
	const FLOAT mH = FLOAT(Material->MaterialVSize());
	const FLOAT cW = FLOAT(appFloor(mW / 2.f));
	const FLOAT cH = FLOAT(appFloor(mH / 2.f));
	// The part left for the stretched middle. A 64 by 64 material on 200 by 100 keeps 32-unit
	// corners and fills 136 by 36 between them; a negative value is never drawn, because the tests
	// below skip that strip.
	const FLOAT FillW = Width - mW;
	const FLOAT FillH = Height - mH;
	FLOAT CornerW = cW, CornerH = cH;
	if (mW < Width)
	{
		if (!Scaled)
		{
			// On a target lower than the material the two edges meet halfway. At height 40 with a
			// 64-high material each is 20 high, and the bottom one samples from row 44, cropping
			// the middle rows.
			const FLOAT EdgeH = mH > Height ? Height / 2.f : cH;
			Tile(Left + cW, Top, FillW, EdgeH, cW, 0.f, 1.f, EdgeH);
			Tile(Left + cW, Top + Height - EdgeH, FillW, EdgeH, cW, mH - EdgeH, 1.f, EdgeH);
		}
		else
		{
			// Same height on screen, but the full half of the material is sampled, so it is
			// squeezed and not cropped.
			const FLOAT EdgeH = Height < mH ? Height / 2.f : cH;
			Tile(Left + cW, Top, FillW, EdgeH, cW, 0.f, 1.f, cH);
			Tile(Left + cW, Top + Height - EdgeH, FillW, EdgeH, cW, cH, 1.f, cH);
		}
	}
	else
		CornerW = Width / 2.f;
	// The side strips use CornerW, which the width test above has just settled; likewise the
	// corners come last, once CornerH is known.
	if (mH < Height)
	{
		if (!Scaled)
		{
			Tile(Left, Top + cH, CornerW, FillH, 0.f, cH, CornerW, 1.f);
			Tile(Left + Width - CornerW, Top + cH, CornerW, FillH, mW - CornerW, cH, CornerW, 1.f);
		}
		else
		{
			Tile(Left, Top + cH, CornerW, FillH, 0.f, cH, cW, 1.f);
			Tile(Left + Width - CornerW, Top + cH, CornerW, FillH, cW, cH, cW, 1.f);
		}
		// The centre exists only when the target exceeds the material both ways; it stretches a
		// single texel.
		if (mW < Width)
			Tile(Left + CornerW, Top + cH, FillW, FillH, CornerW, cH, 1.f, 1.f);
	}
	else
		CornerH = Height / 2.f;
	if (!Scaled)
	{
		Tile(Left, Top, CornerW, CornerH, 0.f, 0.f, CornerW, CornerH);
		Tile(Left + Width - CornerW, Top, CornerW, CornerH, mW - CornerW, 0.f, CornerW, CornerH);
		Tile(Left, Top + Height - CornerH, CornerW, CornerH, 0.f, mH - CornerH, CornerW, CornerH);
		Tile(Left + Width - CornerW, Top + Height - CornerH, CornerW, CornerH, mW - CornerW, mH - CornerH, CornerW,
		     CornerH);
	}
	else
	{
		Tile(Left, Top, CornerW, CornerH, 0.f, 0.f, cW, cH);
		Tile(Left + Width - CornerW, Top, CornerW, CornerH, cW, 0.f, cW, cH);
		Tile(Left, Top + Height - CornerH, CornerW, CornerH, 0.f, cH, cW, cH);
		Tile(Left + Width - CornerW, Top + Height - CornerH, CornerW, CornerH, cW, cH, cW, cH);
	}
}
} // namespace

void UCanvas::DrawTileStretched(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT AWidth, FLOAT AHeight)
{
	guard(UCanvas::DrawTileStretched);
	// The pen moves even when the material is missing or the style draws nothing.
	PenX = Left;
	PenY = Top;
	if (TileFamilyMayDraw(this, Material, TEXT("DrawTileStretched: Missing Material")))
		StretchedTile(this, Material, Left, Top, AWidth, AHeight, 0);
	unguard;
}

// The last two parameters are ignored; this differs from DrawTileStretched only in squeezing the
// corners instead of cropping them.
void UCanvas::DrawTileStretchedOrScaled(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT AWidth, FLOAT AHeight,
                                        FLOAT, FLOAT)
{
	guard(UCanvas::DrawTileStretchedOrScaled);
	PenX = Left;
	PenY = Top;
	if (TileFamilyMayDraw(this, Material, TEXT("DrawTileStretchedOrScaled: Missing Material")))
		StretchedTile(this, Material, Left, Top, AWidth, AHeight, 1);
	unguard;
}

// Uses the screen size as the material extent too, so texels map one to one: a width of 100
// samples U from 0 to 100 even on a narrower material.
void UCanvas::DrawTileBound(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height)
{
	if (TileFamilyMayDraw(this, Material, TEXT("DrawTileBound: Missing Material")))
		DrawTile(Material, Left, Top, Width, Height, 0.f, 0.f, Width, Height, 0.f, PenPlane(), FPlane(0, 0, 0, 0));
}

void UCanvas::DrawTileScaleBound(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height)
{
	if (TileFamilyMayDraw(this, Material, TEXT("DrawTileScaleBound: Missing Material")))
		DrawTile(Material, Left, Top, Width, Height, 0.f, 0.f, FLOAT(Material->MaterialUSize()),
		         FLOAT(Material->MaterialVSize()), 0.f, PenPlane(), FPlane(0, 0, 0, 0));
}

// Sizes the tile from the material: 64 by 32 at scales 0.5 and 2 covers 32 by 64.
void UCanvas::DrawTileScaled(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT NewXScale, FLOAT NewYScale)
{
	if (!TileFamilyMayDraw(this, Material, TEXT("DrawTileScaled: Missing Material")))
		return;
	const FLOAT mW = FLOAT(Material->MaterialUSize()), mH = FLOAT(Material->MaterialVSize());
	DrawTile(Material, Left, Top, mW * NewXScale, mH * NewYScale, 0.f, 0.f, mW, mH, 0.f, PenPlane(),
	         FPlane(0, 0, 0, 0));
}

void UCanvas::DrawTileJustified(UMaterial* Material, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height,
                                BYTE Justification)
{
	guard(UCanvas::DrawTileJustified);
	if (!TileFamilyMayDraw(this, Material, TEXT("DrawTileJustified: Missing Material")))
		return;
	const FLOAT mW = FLOAT(Material->MaterialUSize()), mH = FLOAT(Material->MaterialVSize());
	// Both sizes divide below, directly or through MaterialAspect, so an empty material has to
	// leave here.
	if (mW <= 0.f || mH <= 0.f)
		return;
	const FLOAT MaterialAspect = mH / mW;
	const FLOAT TargetAspect = Height / Width;
	// The target is too wide, so the height stays and the width shrinks. A square material in 200
	// by 100 gets 200 * 0.5 / 1 = 100; justification 1 shifts it by 50, 2 by 100, and other values
	// keep it at the left.
	if (TargetAspect < MaterialAspect)
	{
		const FLOAT NewWidth = (Width * TargetAspect) / MaterialAspect;
		if (Justification == 1)
			Left += (Width - NewWidth) / 2.f;
		else if (Justification == 2)
			Left += Width - NewWidth;
		Width = NewWidth;
	}
	else if (TargetAspect > MaterialAspect)
	{
		// The target is too tall: a square material in 100 by 200 gets height 200 * 1 / 2 = 100,
		// and justification now moves Top instead.
		const FLOAT NewHeight = (Height * MaterialAspect) / TargetAspect;
		if (Justification == 1)
			Top += (Height - NewHeight) / 2.f;
		else if (Justification == 2)
			Top += Height - NewHeight;
		Height = NewHeight;
	}
	DrawTile(Material, Left, Top, Width, Height, 0.f, 0.f, mW, mH, 0.f, PenPlane(), FPlane(0, 0, 0, 0));
	unguard;
}
