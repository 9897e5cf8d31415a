// Canvas text: glyph lookup, colour codes, the hot-key underline, one line
// (DrawString), word wrapping (WrappedPrint), measuring, clipped and
// justified lines and the splitting of text into lines.
#include "ZrEngineShells.h"
#include "ZrFont.h"
#include "ZrTexture.h"

#include <algorithm>

namespace
{
enum
{
	// A colour code is this character and three more, for red, green and blue.
	CODE_Colour = 27,
	CODE_HotKey = 4,
	// Counts the closing null, so the text itself is cut to 4095 characters.
	TEXT_BUFFER = 4096,
};

// The glyph record of a character, or null when the font has none.
const FFontCharacter* FindGlyph(const UFont* Font, TCHAR Ch)
{
	const INT Index = Font->RemapChar(Ch);
	return Index < Font->Characters.Num() ? &Font->Characters(Index) : nullptr;
}

// The glyph's page, or null when it cannot be drawn.
UTexture* GlyphPage(const UFont* Font, const FFontCharacter* G)
{
	if (!G || G->TextureIndex >= Font->Textures.Num())
		return nullptr;
	return Font->Textures(G->TextureIndex);
}

INT GlyphWidth(const FFontCharacter* G)
{
	// A missing glyph measures 0, so the measuring loops need no test of their own.
	return G ? G->USize : 0;
}

INT GlyphHeight(const FFontCharacter* G)
{
	return G ? G->VSize : 0;
}

// Text cut to the formatting buffer's length.
FString CutText(const TCHAR* Text)
{
	// Null becomes an empty string, so callers can pass the result on untested.
	FString S(Text ? Text : TEXT(""));
	if (S.Len() > TEXT_BUFFER - 1)
		S = S.Left(TEXT_BUFFER - 1);
	return S;
}
} // namespace

// Draws one line and returns its width in pixels. Colour codes write into Color, so the caller
// sees the last colour used. A hot key takes two passes: at the marker the following character is
// drawn without advancing, and at that character an underscore is drawn in the same place, then
// the line moves on.
INT DrawString(UCanvas* Canvas, UFont* Font, FLOAT ScaleX, FLOAT ScaleY, INT X, INT Y, const TCHAR* Text,
               FPlane& Color, UBOOL bClip, UBOOL bHandleHotkey)
{
	guard(DrawString);
	if (!Canvas || !Canvas->Batcher || !Font || !Text)
		return 0;
	const FLOAT SX = ScaleX * Font->Scale;
	const FLOAT SY = ScaleY * Font->Scale;
	INT Advance = 0;
	// The marked glyph of a hot-key marker, while its underline is due.
	const FFontCharacter* Marked = nullptr;
	for (const TCHAR* P = Text; *P; P++)
	{
		if (*P == 2 || *P == 3)
			continue;
		if (*P == CODE_Colour)
		{
			FLOAT* Channels[3] = {&Color.X, &Color.Y, &Color.Z};
			INT n = 0;
			// Stops at the closing null, so a colour code cut short does not run past the text. A
			// byte of 51 gives 0.2.
			for (; n < 3 && P[1]; n++, P++)
				*Channels[n] = P[1] / 255.f;
			Color.W = 1.f;
			if (n < 3)
				break;
			continue;
		}
		const FFontCharacter* G = FindGlyph(Font, *P);
		UBOOL UnderlinePass = 0, MarkerPass = 0;
		if (bHandleHotkey)
		{
			if (Marked)
			{
				G = FindGlyph(Font, '_');
				UnderlinePass = 1;
			}
			else if (*P == CODE_HotKey)
			{
				if (!P[1])
					return Advance;
				G = FindGlyph(Font, P[1]);
				MarkerPass = 1;
			}
		}
		UTexture* Page = GlyphPage(Font, G);
		if (!Page)
		{
			if (UnderlinePass)
				Marked = nullptr;
			continue;
		}
		FLOAT U = FLOAT(G->StartU), V = FLOAT(G->StartV);
		FLOAT UL = FLOAT(G->USize), VL = FLOAT(G->VSize);
		FLOAT W = UL;
		if (UnderlinePass)
		{
			// The underline is cut to the marked glyph's width, and W makes the line advance by
			// that glyph, not by the underscore.
			UL = FLOAT(std::min(Marked->USize, G->USize));
			W = FLOAT(Marked->USize);
		}
		FLOAT PX = FLOAT(X + Advance), PY = FLOAT(Y);
		FLOAT XL = UL * SX, YL = VL * SY;
		UBOOL Draw = 1;
		if (bClip)
		{
			// A glyph wholly outside is not drawn, but still advances the line.
			if (PX + XL <= 0.f || PX > Canvas->ClipWidth || PY + YL <= 0.f || PY > Canvas->ClipHeight)
				Draw = 0;
			else
			{
				if (PX < 0.f && SX != 0.f)
				{
					// Pixels are divided by the scale to get texels: PX -6 at scale 2 moves U by 3
					// and takes 3 off UL.
					U += -PX / SX;
					UL -= -PX / SX;
					PX = 0.f;
				}
				if (PY < 0.f && SY != 0.f)
				{
					V += -PY / SY;
					VL -= -PY / SY;
					PY = 0.f;
				}
				if (PX + UL * SX > Canvas->ClipWidth && SX != 0.f)
					UL = FLOAT(appTrunc(Canvas->ClipWidth - PX)) / SX;
				if (PY + VL * SY > Canvas->ClipHeight && SY != 0.f)
					VL = FLOAT(appTrunc(Canvas->ClipHeight - PY)) / SY;
				// The size follows the cut texture rectangle, so clipping does not stretch the
				// glyph.
				XL = UL * SX;
				YL = VL * SY;
			}
		}
		// Adding 0.5 before the floor rounds to the nearest whole pixel.
		if (Draw)
			Canvas->DrawTile(Page, FLOAT(appFloor(Canvas->OriginX + PX + 0.5f)),
			                 FLOAT(appFloor(Canvas->OriginY + PY + 0.5f)), XL, YL, U, V, UL, VL, 0.f, Color,
			                 FPlane(0, 0, 0, 0));
		if (MarkerPass)
		{
			Marked = G;
			continue;
		}
		Advance += appTrunc((W + Canvas->SpacingX + FLOAT(Font->Kerning)) * SX);
		Marked = nullptr;
	}
	return Advance;
	unguard;
}

// Each pass takes the longest run that fits, draws it and moves the pen to the next line. XL gets
// the widest line and YL the sum of the heights. With 10-pixel glyphs, no spacing and a ClipWidth
// of 50, "one two" overflows at "w" and breaks after "one".
void UCanvas::WrappedPrint(ERenderStyle Style, INT& XL, INT& YL, UFont* Font, FLOAT ScaleX, FLOAT ScaleY,
                           UBOOL Center, const TCHAR* Text)
{
	guard(UCanvas::WrappedPrint);
	if (ClipWidth < 0.f || ClipHeight < 0.f)
		return;
	if (!Font || !Text)
	{
		XL = YL = 0;
		return;
	}
	XL = YL = 0;
	const FPlane Color = PenPlane();
	const TCHAR* P = Text;
	FString Line;
	while (*P)
	{
		// The first line starts at the pen, later ones at 0, so BreakX on the first line includes
		// the indent.
		INT LineX = appTrunc(PenX);
		INT BreakIndex = 0, BreakX = 0, LineH = 0, BreakH = 0;
		UBOOL SeenBreak = 0;
		for (INT i = 0; P[i] && P[i] != '\n'; i++)
		{
			const FFontCharacter* G = FindGlyph(Font, P[i]);
			const INT W = appTrunc(FLOAT(GlyphWidth(G)) * Font->Scale);
			const INT H = appTrunc(FLOAT(GlyphHeight(G)) * Font->Scale);
			LineX += appTrunc((FLOAT(W) + SpacingX + FLOAT(Font->Kerning)) * ScaleX);
			LineH = std::max(LineH, appTrunc(FLOAT(H + appTrunc(SpacingY)) * ScaleY));
			if (FLOAT(LineX) > ClipWidth)
				break;
			const TCHAR Next = P[i + 1];
			const UBOOL IsBreak = Next == ' ' || Next == '\n' || Next == 0;
			// Until a word end is seen, every character that fits is a possible break, so that an
			// overlong word is split; after that only word ends count.
			if (!SeenBreak || IsBreak)
			{
				BreakIndex = i + 1;
				BreakX = LineX;
				BreakH = LineH;
				if (IsBreak)
					SeenBreak = 1;
			}
		}
		// Nothing was taken: either a line feed stands here or the first glyph is too wide. The
		// second case ends the printing, or the loop would never move on.
		if (BreakIndex == 0)
		{
			// A line feed ends the line it is on; the text after it
			// starts a line of its own.
			if (*P == '\n')
			{
				P++;
				PenX = 0.f;
				continue;
			}
			break;
		}
		// Lines above or below the screen are measured but not drawn. RSTY_None makes the whole
		// method a measurement.
		if (Style != RSTY_None && OriginY + PenY < FLOAT(Viewport ? Viewport->SizeY : ScreenHeight) &&
		    OriginY + PenY + FLOAT(BreakH) > 0.f)
		{
			const INT DrawX = Center ? appTrunc((ClipWidth - FLOAT(BreakX)) * 0.5f + PenX) : appTrunc(PenX);
			Line = FString(P).Left(BreakIndex);
			// A fresh copy for each line, so a colour code lasts only to the end of its line.
			FPlane Copy = Color;
			DrawString(this, Font, ScaleX, ScaleY, DrawX, appTrunc(PenY), *Line, Copy, 0, 0);
		}
		PenX = 0.f;
		PenY += FLOAT(BreakH);
		YL += BreakH;
		XL = std::max(XL, BreakX);
		P += BreakIndex;
		// The spaces at a break are dropped, then one line feed, so the next line starts with its
		// text.
		while (*P == ' ')
			P++;
		if (*P == '\n')
			P++;
	}
	unguard;
}

// The pen moves as in real printing; a caller that needs it must save it, as execStrLen does.
void UCanvas::WrappedStrLen(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, INT& XL, INT& YL, const TCHAR* Text)
{
	const FString S = CutText(Text);
	WrappedPrint(RSTY_None, XL, YL, Font, ScaleX, ScaleY, 0, *S);
}

void UCanvas::WrappedPrintText(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, const TCHAR* Text)
{
	const FString S = CutText(Text);
	INT XL = 0, YL = 0;
	WrappedPrint(RSTY_Normal, XL, YL, Font, ScaleX, ScaleY, Center, *S);
}

// Leaves XL and YL unchanged when there is no text or no font.
void UCanvas::ClippedStrLen(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, FLOAT& XL, FLOAT& YL, const TCHAR* Text)
{
	guard(UCanvas::ClippedStrLen);
	if (!Font)
		Font = TextFont;
	if (!Text || !Font)
		return;
	INT Width = 0, Height = 0;
	for (const TCHAR* P = Text; *P; P++)
	{
		if (*P == CODE_Colour)
		{
			for (INT n = 0; n < 3 && P[1]; n++)
				P++;
			continue;
		}
		const FFontCharacter* G = FindGlyph(Font, *P);
		INT W = GlyphWidth(G);
		// Spacing goes between glyphs only, not after the last one.
		if (P[1])
			W = appTrunc(FLOAT(W) + SpacingX + FLOAT(Font->Kerning));
		Width += W;
		Height = std::max(Height, GlyphHeight(G));
	}
	XL = FLOAT(Width) * ScaleX * Font->Scale;
	YL = FLOAT(Height) * ScaleY * Font->Scale;
	unguard;
}

void UCanvas::ClippedPrint(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL /*Center*/, const TCHAR* Text)
{
	FPlane Color = PenPlane();
	DrawString(this, Font, ScaleX, ScaleY, appTrunc(PenX), appTrunc(PenY), Text, Color, 1, 0);
}

// Appends the lines to OutArray and repeats the last colour code at the start of each following
// line, so that each can be drawn by itself.
void UCanvas::WrapStringToArray(const TCHAR* Text, TArray<FString>* OutArray, FLOAT Width, UFont* Font, TCHAR EOL)
{
	guard(UCanvas::WrapStringToArray);
	check(Text != NULL);
	check(OutArray != NULL);
	if (!*Text)
		return;
	if (!Font)
		Font = TextFont;
	if (!Font)
		return;
	FString LastColour;
	const TCHAR* P = Text;
	for (;;)
	{
		while (EOL && *P == EOL)
		{
			new (*OutArray) FString();
			P++;
		}
		if (!*P)
			return;
		// Taken before the scan, which replaces LastColour when it meets a new code.
		const FString Prefix = LastColour;
		INT LineW = 0, BreakIndex = 0;
		UBOOL SeenBreak = 0;
		for (INT i = 0; P[i] && !(EOL && P[i] == EOL); i++)
		{
			if (P[i] == 2 || P[i] == 3)
				continue;
			if (P[i] == CODE_Colour)
			{
				// Four characters: the marker and its three channels. They add no width.
				LastColour = FString(P + i).Left(4);
				for (INT n = 0; n < 3 && P[i + 1]; n++)
					i++;
			}
			else
			{
				const INT W = appTrunc(FLOAT(GlyphWidth(FindGlyph(Font, P[i]))) * Font->Scale);
				LineW = appTrunc(FLOAT(LineW) + ((FLOAT(W) + SpacingX) + FLOAT(Font->Kerning)));
				if (FLOAT(LineW) > Width)
					break;
			}
			const TCHAR Next = P[i + 1];
			const UBOOL IsBreak = Next == ' ' || Next == 0 || (EOL && Next == EOL);
			if (!SeenBreak || IsBreak)
			{
				BreakIndex = i + 1;
				if (IsBreak)
					SeenBreak = 1;
			}
		}
		// Nothing fits (a first character wider than the line, or a width
		// of 0 or less): the line takes one character, so that every line
		// moves the text on.
		if (BreakIndex == 0)
			BreakIndex = 1;
		new (*OutArray) FString(Prefix + FString(P).Left(BreakIndex));
		P += BreakIndex;
		while (*P == ' ')
			P++;
		// The EOL that ends this line is dropped here, so "a|b" gives two lines, while "a||b"
		// gives "a", an empty line and "b".
		if (EOL && *P == EOL)
			P++;
		if (!*P)
			return;
	}
	unguard;
}

void UCanvas::DrawTextJustifiedText(BYTE Justification, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, const TCHAR* Text)
{
	guard(UCanvas::DrawTextJustifiedText);
	const FString S = CutText(Text);
	PenX = PenY = 0.f;
	if (!TextFont)
		return;
	FLOAT TextW = 0.f, TextH = 0.f;
	ClippedStrLen(TextFont, 1.f, 1.f, TextW, TextH, *S);
	// Centres the text in height: a box from 100 to 140 and a text 16 high give 20 - 8 = 12,
	// counted from Y1.
	PenY = (Y2 - Y1) / 2.f - TextH / 2.f;
	// 1 centres, but starts at the left edge if the text is too wide. 2 aligns right; there a text
	// too wide starts below 0 and loses its beginning to the clipping.
	if (Justification == 1)
		PenX = TextW > X2 - X1 ? 0.f : (X2 - X1) / 2.f - TextW / 2.f;
	else if (Justification == 2)
		PenX = (X2 - X1) - TextW;
	else
		PenX = 0.f;
	const FLOAT SavedOX = OriginX, SavedOY = OriginY, SavedCW = ClipWidth, SavedCH = ClipHeight;
	// The box becomes the clip region for this one print, as the pen is relative to its corner.
	// The old region is put back below, but the pen stays where the text was placed.
	OriginX = X1;
	OriginY = Y1;
	ClipWidth = X2 - X1;
	ClipHeight = Y2 - Y1;
	ClippedPrint(TextFont, 1.f, 1.f, 0, *S);
	OriginX = SavedOX;
	OriginY = SavedOY;
	ClipWidth = SavedCW;
	ClipHeight = SavedCH;
	unguard;
}
