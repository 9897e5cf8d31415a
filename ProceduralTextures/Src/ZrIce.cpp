// The ice texture: a picture seen through glass that slides over it (or a
// picture that slides under still glass).
#include "ZrProceduralTextures.h"

#include <cmath>
#include <set>
#include <utility>

// Draws one picture displaced sideways by the bytes of a second texture, the glass, while one of
// the two slides. A tick moves the position, rounds it to whole texels and redraws only if that
// changed or a redraw is forced. PostLoad settles the inputs first: a picture and glass of this
// texture's size are animated, while a smaller picture, or one without fitting glass, is copied in
// once and stays still. CopiedTo marks that still state and blocks later redraws. The last mouse
// position is shared by all ice textures.
FLOAT UIceTexture::MouseLastU = 0.f;
FLOAT UIceTexture::MouseLastV = 0.f;

namespace
{
FColor IceGreyRamp(INT i)
{
	return FColor(BYTE(i), BYTE(i), BYTE(i), 255);
}

// One warning per texture and fault of the redraw checks (they run every
// frame).
void WarnIceOnce(UIceTexture* Ice, INT Fault, const TCHAR* Text)
{
	// The set lasts as long as the program; insert reports true only for a texture index and fault
	// not seen before, so a fault met every frame is logged once.
	static std::set<std::pair<INT, INT>> Warned;
	if (Warned.insert({Ice->GetIndex(), Fault}).second)
		GLog->Logf(NAME_Warning, TEXT("%s: %s; nothing is drawn"), *Ice->GetFullName(), Text);
}
} // namespace

UIceTexture::UIceTexture()
{
	TimeCounter = 0.f;
	// -1 is also a position that can occur, so bForceRedraw, not this value, guarantees the first
	// draw.
	LastU = LastV = -1;
	PriorGlass = PriorSource = nullptr;
	CopiedTo = nullptr;
	bForceRedraw = 1;
}

void UIceTexture::Init(INT InUSize, INT InVSize)
{
	guard(UIceTexture::Init);
	UFractalTexture::Init(InUSize, InVSize);
	if (IsRefused())
		return;
	PanStyle = 0;
	// 128 is standstill on both axes, because MoveIcePosition uses the distance from 128.
	HorizPanSpeed = 128;
	VertPanSpeed = 128;
	SwingRate = 11;
	SwingSize = 44;
	bMoveGlass = 1;
	BaseU = BaseV = 0.f;
	MakePalette(&IceGreyRamp, 0);
	unguard;
}

void UIceTexture::PostLoad()
{
	guard(UIceTexture::PostLoad);
	UFractalTexture::PostLoad();
	if (CheckLoadedSize(0))
		Accept();
	if (SourceTexture)
	{
		// Textures of 7 texels or fewer in either direction lose both inputs, which makes
		// RenderIce return at once.
		if (USize <= 7 || VSize <= 7)
			GlassTexture = SourceTexture = nullptr;
		else if (!appFractalSourceTexels(SourceTexture))
		{
			GLog->Logf(NAME_Warning,
			           TEXT("%s: source %s is not P8 or its first mip holds fewer than %ix%i bytes; dropped"),
			           *GetFullName(), *SourceTexture->GetFullName(), SourceTexture->USize, SourceTexture->VSize);
			SourceTexture = nullptr;
		}
		else
		{
			const UBOOL Differs = SourceTexture->USize != USize || SourceTexture->VSize != VSize;
			UBOOL BadGlass = !GlassTexture;
			if (GlassTexture && (GlassTexture->USize != USize || GlassTexture->VSize != VSize ||
			                     !appFractalSourceTexels(GlassTexture)))
			{
				GLog->Logf(NAME_Warning, TEXT("%s: glass %s (%ix%i) does not fit the texture (%ix%i); dropped"),
				           *GetFullName(), *GlassTexture->GetFullName(), GlassTexture->USize, GlassTexture->VSize,
				           USize, VSize);
				GlassTexture = nullptr;
				BadGlass = 1;
			}
			// Equal sizes and fitting glass allow animation, so an earlier still copy no longer
			// blocks RedrawInputs.
			if (!Differs && !BadGlass)
				CopiedTo = nullptr;
			else if (SourceTexture->USize > USize || SourceTexture->VSize > VSize ||
			         SourceTexture->UBits > UBits || SourceTexture->VBits > VBits)
			{
				GLog->Logf(NAME_Warning, TEXT("%s: source %s (%ix%i) is larger than the texture (%ix%i); dropped"),
				           *GetFullName(), *SourceTexture->GetFullName(), SourceTexture->USize, SourceTexture->VSize,
				           USize, VSize);
				SourceTexture = nullptr;
			}
			else if (BYTE* T = IsRefused() ? nullptr : Bitmap())
			{
				const BYTE* P = appFractalSourceTexels(SourceTexture);
				// The size difference in bits is the stretch: a source 64 wide in a texture 256
				// wide gives DU = 8 - 6 = 2, so columns 0 to 3 all read source column 0. With
				// equal sizes both shifts are 0 and this is a plain copy.
				const INT DU = UBits - SourceTexture->UBits, DV = VBits - SourceTexture->VBits;
				const INT SU = SourceTexture->USize;
				for (INT y = 0; y < VSize; y++)
					for (INT x = 0; x < USize; x++)
						T[x + y * USize] = P[(x >> DU) + (y >> DV) * SU];
				CopiedTo = T;
				bRealtimeChanged = 1;
			}
		}
	}
	if (SourceTexture && SourceTexture != PriorSource)
	{
		bForceRedraw = 1;
		// The texels drawn are indices taken from the source, so they need the source's palette to
		// show its colours.
		Palette = SourceTexture->Palette;
	}
	// Stored after any drop above, so a dropped source leaves null here and setting it again
	// counts as a change.
	PriorSource = SourceTexture;
	if (GlassTexture != PriorGlass)
		bForceRedraw = 1;
	PriorGlass = GlassTexture;
	unguard;
}

void UIceTexture::MoveIcePosition(FLOAT DeltaTime)
{
	TimeCounter += 120.f * DeltaTime;
	// The drift is twice the distance from 128 in texels per second: HorizPanSpeed 0 gives +256
	// and 255 gives -254. The vertical sign is reversed.
	BaseU += 2.f * DeltaTime * FLOAT(128 - INT(HorizPanSpeed));
	BaseV += 2.f * DeltaTime * FLOAT(INT(VertPanSpeed) - 128);
	// With SwingRate 11, W grows by 120 * 12 = 1440 a second, and times 0.0012 that is 1.728
	// radians, or a swing of about 3.6 seconds.
	const FLOAT W = TimeCounter * FLOAT(SwingRate + 1);
	const FLOAT A = FLOAT(SwingSize + 1);
	// Rounds the swing to whole texels. SwingSize 44 makes A 45, so a full-scale swing reaches
	// from -45 to 45.
	auto Swing = [&](DOUBLE Wave, DOUBLE Scale) { return FLOAT(appFloor(DOUBLE(A) * Wave * Scale + 0.5)); };
	switch (PanStyle)
	{
	case 0:
		PosU = BaseU;
		PosV = BaseV;
		break;
	case 1:
		PosU = BaseU + Swing(std::sin(DOUBLE(W * 0.0012f)), 1.0);
		PosV = BaseV + Swing(std::cos(DOUBLE(W * 0.0012f)), 1.0);
		break;
	case 2:
		PosU = BaseU + Swing(std::sin(DOUBLE(W * 0.0012f)), 1.0);
		// The cosine runs slightly slower than the sine, so the path slowly changes shape instead
		// of repeating one circle.
		PosV = BaseV + Swing(std::cos(DOUBLE(W * 0.0011f)), 1.0);
		break;
	case 3:
		PosU = BaseU + Swing(std::sin(DOUBLE(W * 0.0012f)), 0.5);
		PosV = BaseV;
		break;
	case 4:
		PosU = BaseU;
		PosV = BaseV + Swing(std::cos(DOUBLE(W * 0.0012f)), 0.5);
		break;
	default:
		// An unlisted PanStyle leaves PosU and PosV as they were, while the base position goes on
		// drifting.
		break;
	}
}

void UIceTexture::RenderIce(FLOAT DeltaTime)
{
	guardSlow(UIceTexture::RenderIce);
	if (!GlassTexture || !SourceTexture)
		return;
	MoveIcePosition(DeltaTime);
	const INT U = appFloor(PosU + 0.5f), V = appFloor(PosV + 0.5f);
	if (U == LastU && V == LastV && !bForceRedraw)
		return;
	// Stored before the blit, because both blits take their offset from LastU and LastV.
	LastU = U;
	LastV = V;
	if (bMoveGlass)
		BlitTexIce();
	else
		BlitIceTex();
	bForceRedraw = 0;
	unguardSlow;
}

UBOOL UIceTexture::RedrawInputs(BYTE*& T, const BYTE*& P, const BYTE*& G)
{
	T = Bitmap();
	P = appFractalSourceTexels(SourceTexture);
	G = appFractalSourceTexels(GlassTexture);
	// The bitmap holds the stretched still copy, which a redraw would overwrite.
	if (CopiedTo)
		return 0;
	// The blits index with these masks, and a mask that does not match the size would reach
	// outside the rows.
	if (!T || UMask != USize - 1 || VMask != VSize - 1)
		return 0;
	if (!P || !G || SourceTexture->USize != USize || SourceTexture->VSize != VSize || GlassTexture->USize != USize ||
	    GlassTexture->VSize != VSize)
	{
		WarnIceOnce(this, 1, TEXT("the glass or the picture is not a whole P8 texture of this texture's size"));
		return 0;
	}
	return 1;
}

// The glass slides and the picture stays. With width 256 and DU = 10, column 250 reads glass
// column 260 & 255 = 4; if that byte is 20, it shows picture column 270 & 255 = 14.
void UIceTexture::BlitTexIce()
{
	guardSlow(UIceTexture::BlitTexIce);
	BYTE* T;
	const BYTE *P, *G;
	if (!RedrawInputs(T, P, G))
		return;
	const INT DU = LastU & UMask, DV = LastV & VMask;
	for (INT y = 0; y < VSize; y++)
	{
		const BYTE* GRow = G + ((y + DV) & VMask) * USize;
		const BYTE* PRow = P + y * USize;
		BYTE* Row = T + y * USize;
		for (INT x = 0; x < USize; x++)
			Row[x] = PRow[(x + GRow[(x + DU) & UMask]) & UMask];
	}
	bRealtimeChanged = 1;
	unguardSlow;
}

// Here the picture slides in both directions under fixed glass, so DU and DV move the picture's
// row and column. A negative position wraps as well: -1 & 255 is 255.
void UIceTexture::BlitIceTex()
{
	guardSlow(UIceTexture::BlitIceTex);
	BYTE* T;
	const BYTE *P, *G;
	if (!RedrawInputs(T, P, G))
		return;
	const INT DU = LastU & UMask, DV = LastV & VMask;
	for (INT y = 0; y < VSize; y++)
	{
		const BYTE* GRow = G + y * USize;
		const BYTE* PRow = P + ((y + DV) & VMask) * USize;
		BYTE* Row = T + y * USize;
		for (INT x = 0; x < USize; x++)
			Row[x] = PRow[(x + DU + GRow[x]) & UMask];
	}
	bRealtimeChanged = 1;
	unguardSlow;
}

void UIceTexture::Tick(FLOAT DeltaSeconds)
{
	if (!CanAnimate())
		return;
	// With a TimeStyle other than 0 the slide follows real frame time; otherwise the base Tick is
	// in charge.
	if (TimeStyle != 0)
		RenderIce(DeltaSeconds);
	else
		UTexture::Tick(DeltaSeconds);
}

void UIceTexture::ConstantTimeTick()
{
	if (!CanAnimate())
		return;
	// One 120th of a second, so TimeCounter grows by 1 per call and HorizPanSpeed 68 moves the
	// base by 2 * 60 / 120 = 1 texel.
	RenderIce(0.008333334f);
}

void UIceTexture::MousePosition(DWORD Buttons, FLOAT U, FLOAT V)
{
	if (Buttons & 1)
	{
		// Subtracting the mouse movement makes the sliding layer follow the pointer: 5 texels to
		// the right lowers the offset by 5.
		BaseU += MouseLastU - U;
		BaseV += MouseLastV - V;
		PosU = BaseU;
		PosV = BaseV;
	}
	// Recorded with the button up as well, so a new drag starts from the current point without a
	// jump.
	MouseLastU = U;
	MouseLastV = V;
}
