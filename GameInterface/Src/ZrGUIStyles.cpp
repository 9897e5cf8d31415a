// Styles: per-state images, colours, render styles and fonts, drawn into a
// box; and GUI fonts, the engine font chosen, loaded and scaled for a
// screen width.
#include "ZrGameInterface.h"

#include <cmath>

namespace
{
// Turns a style's per-state arrays into canvas calls and finds the engine font behind a GUI font.
// Draw and DrawText run alike: reject bad input, save the canvas state, offer the job to a script
// delegate, do the built-in drawing only if it did not answer true, then restore. DrawText and
// TextSize both look a font up by size and state, then ask it by event for the engine font that
// suits the canvas width. That lookup loads on first use and caches by index. The exec functions
// unpack script arguments and call the same methods.
UBOOL FiniteBox(FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height)
{
	return std::isfinite(Left) && std::isfinite(Top) && std::isfinite(Width) && std::isfinite(Height);
}

// The engine font a GUI font gives for the canvas's width, asked by name so
// that a script subclass can answer.
UFont* CanvasFont(UGUIFont* Font, UCanvas* Canvas)
{
	// The width is truncated, so 1023.9 asks for 1023 and stays in the lower width bracket of
	// GetFont.
	UGUIFontEvents::GetFont_Parms Parms{appTrunc(Canvas->ClipWidth), nullptr};
	appGUIEvent(Font, RIRARADEDE_GetFont, &Parms);
	return Parms.ReturnValue;
}
} // namespace

UGUIFont* UGUIStyles::FontAt(BYTE FontSize, BYTE MenuState) const
{
	// Both values index a fixed array, so either one out of range gives no font.
	if (FontSize >= GUI_FONT_SIZES || MenuState >= MS_MAX)
		return nullptr;
	// The table is flat, with a run of MS_MAX states for each size: size 2 in state 1 is slot 2 *
	// MS_MAX + 1.
	return Fonts[FontSize * MS_MAX + MenuState];
}

void UGUIStyles::Draw(UCanvas* Canvas, BYTE State, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height)
{
	guard(UGUIStyles::Draw);
	// State indexes the per-state arrays below, so it is checked before anything is touched.
	if (!Canvas || State >= MS_MAX)
		return;
	SaveCanvasState(Canvas);
	UGUIStylesEvents::OnDraw_Parms Parms{Canvas, State, Left, Top, Width, Height, 0};
	// The delegate runs before the image and box are tested, so script can paint a state that has
	// no image. Images is read afterwards and so shows what the handler changed.
	appGUIGuardedDelegate(this, RIRARADEDE_OnDraw, OnDraw, &Parms);
	UMaterial* Image = Images[State];
	if (!appGUITrue(Parms.ReturnValue) && Image && FiniteBox(Left, Top, Width, Height))
	{
		// A negative size means the image's own: -1 with a 256 wide image gives W = 256. Zero
		// stays zero.
		const FLOAT W = ImageWidths[State] < 0.f ? FLOAT(Image->MaterialUSize()) : ImageWidths[State];
		const FLOAT H = ImageHeights[State] < 0.f ? FLOAT(Image->MaterialVSize()) : ImageHeights[State];
		Canvas->RenderStyle = RenderStyles[State];
		Canvas->PenColor = ImageColors[State];
		const FPlane White(1.f, 1.f, 1.f, 1.f), NoFog(0.f, 0.f, 0.f, 0.f);
		switch (ImageModes[State])
		{
		case IMGM_Normal:
			// This mode takes only its position from the box and its size from W and H, which
			// FiniteBox has not covered, hence the second test.
			if (std::isfinite(W) && std::isfinite(H))
				Canvas->DrawTile(Image, Left, Top, W, H, 0.f, 0.f, W, H, 0.f, White, NoFog);
			break;
		case IMGM_Stretched:
			Canvas->DrawTileStretched(Image, Left, Top, Width, Height);
			break;
		case IMGM_ScaleBound:
			Canvas->DrawTileScaleBound(Image, Left, Top, Width, Height);
			break;
		case IMGM_Bound:
			Canvas->DrawTileBound(Image, Left, Top, Width, Height);
			break;
		case IMGM_Justified:
			Canvas->DrawTileJustified(Image, Left, Top, Width, Height, 1);
			break;
		case IMGM_PartialScaled:
			Canvas->DrawTileStretchedOrScaled(Image, Left, Top, Width, Height, FLOAT(BorderInsets[0]),
			                                  FLOAT(BorderInsets[1]));
			break;
		case IMGM_Tiled:
			// The texture extent equals the box, so the image is not scaled: a 256 wide box over a
			// 128 wide image asks for two image widths.
			Canvas->DrawTile(Image, Left, Top, Width, Height, 0.f, 0.f, Width, Height, 0.f, White, NoFog);
			break;
		default:
			break;
		}
	}
	RestoreCanvasState(Canvas);
	unguard;
}

void UGUIStyles::DrawText(UCanvas* Canvas, BYTE State, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height,
                          BYTE Justification, const TCHAR* Text, BYTE FontSize)
{
	guard(UGUIStyles::DrawText);
	// A null canvas gives a null font, and FontAt rejects a bad State, so the one test below
	// covers canvas, size and state.
	UGUIFont* Font = Canvas ? FontAt(FontSize, State) : nullptr;
	if (!Font || !FiniteBox(Left, Top, Width, Height))
		return;
	SaveCanvasState(Canvas);
	// Whole pixels, half away up (saturating).
	const FLOAT L = FLOAT(appFloor(Left + 0.5f)), T = FLOAT(appFloor(Top + 0.5f)), W = FLOAT(appFloor(Width + 0.5f)),
	            H = FLOAT(appFloor(Height + 0.5f));
	UGUIStylesEvents::OnDrawText_Parms Parms{Canvas, State, L, T, W, H, Justification, FString(Text ? Text : TEXT("")),
	                                         FontSize, 0};
	appGUIGuardedDelegate(this, RIRARADEDE_OnDrawText, OnDrawText, &Parms);
	if (!appGUITrue(Parms.ReturnValue))
	{
		Canvas->RenderStyle = RenderStyles[State];
		Canvas->PenColor = TextColors[State];
		// Disabled text is dimmed through the modulation, not the colour.
		if (State == MS_Disabled)
		{
			Canvas->ColorScale.X *= 0.5f;
			Canvas->ColorScale.Y *= 0.5f;
			Canvas->ColorScale.Z *= 0.5f;
		}
		Canvas->TextFont = CanvasFont(Font, Canvas);
		// The text goes in as an argument of "%s", so percent signs in a caption are printed and
		// not read as formats.
		if (Canvas->TextFont)
			Canvas->DrawTextJustified(Justification, L, T, L + W, T + H, TEXT("%s"), Text ? Text : TEXT(""));
	}
	RestoreCanvasState(Canvas);
	unguard;
}

void UGUIStyles::TextSize(UCanvas* Canvas, BYTE State, const TCHAR* Text, FLOAT& XL, FLOAT& YL, BYTE FontSize)
{
	guard(UGUIStyles::TextSize);
	UGUIFont* GUIFont = Canvas ? FontAt(FontSize, State) : nullptr;
	UFont* Font = GUIFont ? CanvasFont(GUIFont, Canvas) : nullptr;
	// XL and YL are left untouched here, so callers must set them beforehand.
	if (!Font)
		return;
	// The canvas keeps the font (the measure's state is not restored).
	Canvas->TextFont = Font;
	if (!Text || !*Text)
	{
		// Empty text is 0 wide but as high as a "W", so an empty caption still has a line height.
		FLOAT WX = 0.f;
		Canvas->ClippedStrLen(Font, 1.f, 1.f, WX, YL, TEXT("W"));
		XL = 0.f;
		return;
	}
	Canvas->ClippedStrLen(Font, 1.f, 1.f, XL, YL, Text);
	unguard;
}

UFont* UGUIFont::GetFont(INT XRes)
{
	guard(UGUIFont::GetFont);
	INT Index = 0;
	FLOAT Scale = 1.f;
	if (bScaledFont)
	{
		// Wide screens scale font 0, others take font 1 unscaled. With BaseWidth 640 and
		// ScaleAboveWidth 800, XRes 1280 gives font 0 at scale 2, and XRes 800 gives font 1 at
		// scale 1.
		if (XRes > ScaleAboveWidth)
			Scale = BaseWidth > 0 ? FLOAT(XRes) / FLOAT(BaseWidth) : 1.f;
		else
			Index = 1;
	}
	else
		Index = XRes <= 799 ? 0 : bFirstFontOnly ? 0 : XRes <= 1023 ? 1 : XRes <= 1279 ? 2 : XRes <= 1599 ? 3 : 4;
	if (!FontNames.Num())
		return nullptr;
	// A short name list falls back to its last font: width 1600 asks for index 4, but three names
	// give index 2.
	if (Index > FontNames.Num() - 1)
		Index = FontNames.Num() - 1;
	// LoadedFonts runs parallel to FontNames; null marks a slot not loaded yet.
	while (LoadedFonts.Num() <= Index)
		LoadedFonts.AddItem(nullptr);
	// The cache goes by index alone, so a name changed after its slot is filled is not read again.
	if (!LoadedFonts(Index))
	{
		// A font in memory already (its package loaded, or made in memory)
		// needs no file.
		UFont* Loaded = static_cast<UFont*>(StaticFindObject(UFont::StaticClass(), nullptr, *FontNames(Index)));
		if (!Loaded)
			Loaded = static_cast<UFont*>(
			    StaticLoadObject(UFont::StaticClass(), nullptr, *FontNames(Index), nullptr, LF_NoWarning, nullptr));
		if (!Loaded)
		{
			// The slot stays null after a failure, so the next call tries again and logs again.
			GLog->Logf(TEXT("Warning: %s could not load font %s"), GetName(), *FontNames(Index));
			return nullptr;
		}
		LoadedFonts(Index) = Loaded;
	}
	UFont* Font = LoadedFonts(Index);
	// The scale lives in the engine font object, which other GUI fonts may name too, so it is set
	// on each successful call, even when it is 1.
	Font->Scale = Scale;
	return Font;
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

void UGUIStyles::execDraw(FFrame& Stack, void*)
{
	guard(UGUIStyles::execDraw);
	// Each macro reads the next argument from the script stream, so their order must match the
	// script declaration.
	P_GET_OBJECT(UCanvas, Canvas);
	P_GET_BYTE(MenuState);
	P_GET_FLOAT(Left);
	P_GET_FLOAT(Top);
	P_GET_FLOAT(Width);
	P_GET_FLOAT(Height);
	P_FINISH;
	Draw(Canvas, MenuState, Left, Top, Width, Height);
	unguard;
}

void UGUIStyles::execDrawText(FFrame& Stack, void*)
{
	guard(UGUIStyles::execDrawText);
	P_GET_OBJECT(UCanvas, Canvas);
	P_GET_BYTE(MenuState);
	P_GET_FLOAT(Left);
	P_GET_FLOAT(Top);
	P_GET_FLOAT(Width);
	P_GET_FLOAT(Height);
	P_GET_BYTE(Justification);
	P_GET_STR(Text);
	P_GET_BYTE(FontSize);
	P_FINISH;
	DrawText(Canvas, MenuState, Left, Top, Width, Height, Justification, *Text, FontSize);
	unguard;
}

void UGUIStyles::execTextSize(FFrame& Stack, void*)
{
	guard(UGUIStyles::execTextSize);
	P_GET_OBJECT(UCanvas, Canvas);
	P_GET_BYTE(MenuState);
	P_GET_STR(Text);
	// These point at the caller's script variables, which keep their values when no font is found.
	P_GET_FLOAT_REF(XL);
	P_GET_FLOAT_REF(YL);
	P_GET_BYTE(FontSize);
	P_FINISH;
	TextSize(Canvas, MenuState, *Text, *XL, *YL, FontSize);
	unguard;
}

void UGUIFont::execGetFont(FFrame& Stack, void* Result)
{
	P_GET_INT(XRes);
	P_FINISH;
	*static_cast<UFont**>(Result) = GetFont(XRes);
}
