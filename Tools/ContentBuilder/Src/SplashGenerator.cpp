// The splash picture: a stand-in drawn by code, a gradient with a bordered
// box and the program's name in block letters.
#include "BlockGlyphs.h"
#include "ContentBuilder.h"

namespace
{
constexpr INT CELL = 6; // pixels per glyph dot

// Fills [X0, X1) x [Y0, Y1), cut to the picture.
void FillRect(TArray<FColor>& Pixels, INT X0, INT Y0, INT X1, INT Y1, FColor Color)
{
	X0 = X0 < 0 ? 0 : X0;
	Y0 = Y0 < 0 ? 0 : Y0;
	X1 = X1 > SPLASH_WIDTH ? INT(SPLASH_WIDTH) : X1;
	Y1 = Y1 > SPLASH_HEIGHT ? INT(SPLASH_HEIGHT) : Y1;
	for (INT y = Y0; y < Y1; y++)
		for (INT x = X0; x < X1; x++)
			Pixels(y * SPLASH_WIDTH + x) = Color;
}

BYTE Mix(INT A, INT B, INT Num, INT Den)
{
	return BYTE(A + (B - A) * Num / Den);
}

// The text in block letters, its top left corner at (X, Y).
void DrawText(TArray<FColor>& Pixels, const TCHAR* Text, INT X, INT Y, FColor Color)
{
	for (; *Text; Text++, X += (BLOCK_GLYPH_W + 1) * CELL)
		for (INT Row = 0; Row < BLOCK_GLYPH_H; Row++)
			for (INT Col = 0; Col < BLOCK_GLYPH_W; Col++)
				if (appBlockGlyphDot(appToUpper(*Text), Col, Row))
					FillRect(Pixels, X + Col * CELL, Y + Row * CELL, X + (Col + 1) * CELL, Y + (Row + 1) * CELL, Color);
}
} // namespace

void appDrawSplash(TArray<FColor>& Pixels)
{
	guard(appDrawSplash);
	Pixels.Empty();
	Pixels.AddZeroed(SPLASH_WIDTH * SPLASH_HEIGHT);

	// Night-blue at the top to deep violet at the bottom.
	for (INT y = 0; y < SPLASH_HEIGHT; y++)
		FillRect(Pixels, 0, y, SPLASH_WIDTH, y + 1,
		         FColor(Mix(12, 70, y, SPLASH_HEIGHT - 1), Mix(22, 14, y, SPLASH_HEIGHT - 1),
		                Mix(60, 96, y, SPLASH_HEIGHT - 1)));

	// The box: a gold border around a dark panel.
	const INT BoxX0 = 40, BoxY0 = 50, BoxX1 = SPLASH_WIDTH - 40, BoxY1 = SPLASH_HEIGHT - 50;
	FillRect(Pixels, BoxX0, BoxY0, BoxX1, BoxY1, FColor(224, 184, 88));
	FillRect(Pixels, BoxX0 + 4, BoxY0 + 4, BoxX1 - 4, BoxY1 - 4, FColor(16, 14, 30));

	// The name, centred in the box, with a drop shadow.
	const TCHAR* Name = TEXT("KORRIN");
	const INT TextW = appStrlen(Name) * (BLOCK_GLYPH_W + 1) * CELL - CELL;
	const INT TextX = (SPLASH_WIDTH - TextW) / 2;
	const INT TextY = (SPLASH_HEIGHT - BLOCK_GLYPH_H * CELL) / 2;
	DrawText(Pixels, Name, TextX + 3, TextY + 3, FColor(60, 40, 20));
	DrawText(Pixels, Name, TextX, TextY, FColor(244, 208, 112));
	unguard;
}

UBOOL appGenerateSplash(const FContentContext& Context)
{
	guard(appGenerateSplash);
	if (!Context.MakeFolder(TEXT("Help")))
	{
		Context.Report->Logf(TEXT("Can't make %s"), *Context.Path(TEXT("Help")));
		return 0;
	}
	TArray<FColor> Pixels;
	appDrawSplash(Pixels);
	const FString Pattern = Context.Path(*FString::Printf(TEXT("Help/%sLogo"), appPackage()));
	if (appCreateBitmap(*Pattern, SPLASH_WIDTH, SPLASH_HEIGHT, Pixels.GetData(), Context.FileManager) != 0)
	{
		Context.Report->Logf(TEXT("Can't write %s.bmp"), *Pattern);
		return 0;
	}
	Context.Report->Logf(TEXT("Wrote %s.bmp (%ix%i)"), *Pattern, INT(SPLASH_WIDTH), INT(SPLASH_HEIGHT));

	// The window icon: a gold disc with a dark "K" on magenta, the colour
	// the window code leaves out of the icon's mask.
	enum
	{
		ICON_SIZE = 32
	};
	TArray<FColor> Icon;
	Icon.AddZeroed(ICON_SIZE * ICON_SIZE);
	for (INT y = 0; y < ICON_SIZE; y++)
		for (INT x = 0; x < ICON_SIZE; x++)
		{
			const INT DX = 2 * x - (ICON_SIZE - 1), DY = 2 * y - (ICON_SIZE - 1);
			const UBOOL Disc = DX * DX + DY * DY <= (ICON_SIZE - 2) * (ICON_SIZE - 2);
			const UBOOL Stem = x >= 10 && x < 14 && y >= 7 && y < 25;
			const INT D = (x - 14) - (y < 16 ? 16 - y : y - 15);
			const UBOOL Arm = x >= 14 && x < 23 && y >= 7 && y < 25 && D >= -2 && D <= 1;
			Icon(y * ICON_SIZE + x) = !Disc ? FColor(255, 0, 255) : (Stem || Arm) ? FColor(40, 24, 16) : FColor(224, 184, 88);
		}
	const FString IconPattern = Context.Path(TEXT("Help/Zarnak"));
	if (appCreateBitmap(*IconPattern, ICON_SIZE, ICON_SIZE, Icon.GetData(), Context.FileManager) != 0)
	{
		Context.Report->Logf(TEXT("Can't write %s.bmp"), *IconPattern);
		return 0;
	}
	Context.Report->Logf(TEXT("Wrote %s.bmp (%ix%i)"), *IconPattern, INT(ICON_SIZE), INT(ICON_SIZE));
	return 1;
	unguard;
}
