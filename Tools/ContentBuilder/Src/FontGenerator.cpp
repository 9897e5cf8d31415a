// The fonts: "DefaultFont" in the Engine package and the three stock fonts
// in Textures/Fonts.qtx. The block fonts come from the project's own glyph
// table, so every texel of them can be computed; the outline fonts are
// DejaVu Sans rasterised with FreeType (a build-time input from the system,
// never kept in the tree).
#include "BlockGlyphs.h"
#include "ContentBuilder.h"
#include "Engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

#ifndef ZR_OUTLINE_FONT_FILE
#define ZR_OUTLINE_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace
{
// Typographic punctuation the outline fonts carry beyond Latin-1.
const TCHAR GExtraCodes[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC};

enum
{
	EXTRA_SLOT_FIRST = 256,
};

// One rasterised glyph cell: coverage, W x H, top row first.
struct FCell
{
	INT Slot = 0;
	INT W = 0, H = 0;
	std::vector<BYTE> Coverage;
};

// Owns the FreeType library and face for one font.
struct FFreeType
{
	FT_Library Library = nullptr;
	FT_Face Face = nullptr;
	~FFreeType()
	{
		if (Face)
			FT_Done_Face(Face);
		if (Library)
			FT_Done_FreeType(Library);
	}
};

// Rasterises Code into a cell of its advance (at most MaxW) by Height;
// false when the face has no glyph for it (the space always has one).
bool RasteriseCell(FT_Face Face, TCHAR Code, INT Ascent, INT Height, INT MaxW, FCell& Out)
{
	if (Code != ' ' && !FT_Get_Char_Index(Face, Code))
		return false;
	if (FT_Load_Char(Face, Code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
		return false;
	const FT_GlyphSlot G = Face->glyph;
	Out.W = std::clamp<INT>(INT((G->advance.x + 32) >> 6), 1, MaxW);
	Out.H = Height;
	Out.Coverage.assign(size_t(Out.W) * Out.H, 0);
	const FT_Bitmap& B = G->bitmap;
	if (B.pixel_mode != FT_PIXEL_MODE_GRAY)
		return true;
	for (INT y = 0; y < INT(B.rows); y++)
		for (INT x = 0; x < INT(B.width); x++)
		{
			const INT cx = G->bitmap_left + x, cy = Ascent - G->bitmap_top + y;
			if (cx < 0 || cy < 0 || cx >= Out.W || cy >= Out.H)
				continue;
			const BYTE V = B.buffer[y * B.pitch + x];
			BYTE& Dest = Out.Coverage[size_t(cy) * Out.W + cx];
			Dest = std::max(Dest, V);
		}
	return true;
}

UFont* NewFont(UObject* Outer, const TCHAR* Name)
{
	return ConstructObject<UFont>(UFont::StaticClass(), Outer, FName(Name), RF_Public);
}
} // namespace

void appBlockFontCell(INT Code, INT& U, INT& V)
{
	const INT i = std::max(0, Code - BLOCK_GLYPH_FIRST);
	U = (i % BLOCK_FONT_COLUMNS) * BLOCK_FONT_STRIDE;
	V = (i / BLOCK_FONT_COLUMNS) * BLOCK_FONT_STRIDE;
}

UFont* appMakeBlockFont(UObject* Outer, const TCHAR* Name)
{
	guard(appMakeBlockFont);
	const FString Base(Name);
	UPalette* Pal =
	    ConstructObject<UPalette>(UPalette::StaticClass(), Outer, FName(*(Base + TEXT("Palette"))), RF_Public);
	Pal->Colors.AddItem(FColor(0, 0, 0, 0));
	for (INT i = 1; i < 256; i++)
		Pal->Colors.AddItem(FColor(255, 255, 255, 255));
	UTexture* Page =
	    appNewGeneratedTexture(Outer, *(Base + TEXT("Page")), TEXF_P8, BLOCK_FONT_PAGE_U, BLOCK_FONT_PAGE_V, 1);
	Page->Palette = Pal;
	Page->bMasked = 1;
	Page->LODSet = LODSET_Interface;
	BYTE* Texels = Page->Mips(0).DataArray.GetData();
	UFont* Font = NewFont(Outer, Name);
	Font->Textures.AddItem(Page);
	for (INT Code = 0; Code <= BLOCK_GLYPH_LAST; Code++)
	{
		FFontCharacter C = {};
		if (Code >= BLOCK_GLYPH_FIRST)
		{
			appBlockFontCell(Code, C.StartU, C.StartV);
			C.USize = BLOCK_FONT_CELL_U;
			C.VSize = BLOCK_FONT_CELL_V;
			for (INT Row = 0; Row < BLOCK_GLYPH_H; Row++)
				for (INT Col = 0; Col < BLOCK_GLYPH_W; Col++)
					if (appBlockGlyphDot(Code, Col, Row))
						Texels[(C.StartV + Row) * BLOCK_FONT_PAGE_U + C.StartU + Col] = 1;
		}
		Font->Characters.AddItem(C);
	}
	return Font;
	unguard;
}

const TCHAR* appOutlineFontExtraCodes(INT& Count)
{
	Count = INT(ARRAY_COUNT(GExtraCodes));
	return GExtraCodes;
}

const char* appOutlineFontFile()
{
	return ZR_OUTLINE_FONT_FILE;
}

UFont* appMakeOutlineFont(UObject* Outer, const TCHAR* Name, const char* FontFile, INT PixelHeight, INT PageU,
                          INT PageV, FString& Error)
{
	guard(appMakeOutlineFont);
	FFreeType FT;
	if (FT_Init_FreeType(&FT.Library) || FT_New_Face(FT.Library, FontFile, 0, &FT.Face) ||
	    FT_Set_Pixel_Sizes(FT.Face, 0, FT_UInt(PixelHeight)))
	{
		Error = FString::Printf(TEXT("Can't read the font file %s"), *FString(FontFile));
		return nullptr;
	}
	const INT Ascent = INT((FT.Face->size->metrics.ascender + 63) >> 6);
	const INT Descent = INT((-FT.Face->size->metrics.descender + 63) >> 6);
	const INT Height = Ascent + Descent;

	// The codes in slot order: Latin-1 by their own codes, then the extras.
	std::vector<std::pair<TCHAR, INT>> Codes;
	for (INT c = 32; c <= 255; c++)
		if (c <= 126 || c >= 160)
			Codes.emplace_back(TCHAR(c), c);
	for (INT i = 0; i < INT(ARRAY_COUNT(GExtraCodes)); i++)
		Codes.emplace_back(GExtraCodes[i], EXTRA_SLOT_FIRST + i);
	std::vector<FCell> Cells;
	std::vector<TCHAR> CellCodes;
	for (const auto& [Code, Slot] : Codes)
	{
		FCell Cell;
		Cell.Slot = Slot;
		if (RasteriseCell(FT.Face, Code, Ascent, Height, PageU - 2, Cell))
		{
			Cells.push_back(std::move(Cell));
			CellCodes.push_back(Code);
		}
	}
	if (Height + 2 > PageV || Cells.empty())
	{
		Error = FString::Printf(TEXT("%s: a line of %i texels does not fit a page"), Name, Height);
		return nullptr;
	}

	// Shelves of cells, one texel apart and from the page's edges.
	UFont* Font = NewFont(Outer, Name);
	Font->Characters.AddZeroed(EXTRA_SLOT_FIRST + INT(ARRAY_COUNT(GExtraCodes)));
	struct FPlaced
	{
		const FCell* Cell;
		INT Page, U, V;
	};
	std::vector<FPlaced> Placed;
	std::vector<INT> PageHeights(1, 0);
	INT X = 1, Y = 1;
	for (const FCell& Cell : Cells)
	{
		if (X + Cell.W + 1 > PageU)
		{
			X = 1;
			Y += Height + 1;
		}
		if (Y + Height + 1 > PageV)
		{
			PageHeights.push_back(0);
			X = Y = 1;
		}
		Placed.push_back({&Cell, INT(PageHeights.size()) - 1, X, Y});
		PageHeights.back() = Y + Height + 1;
		X += Cell.W + 1;
	}
	for (size_t p = 0; p < PageHeights.size(); p++)
	{
		// The last page is as tall as the power of two its shelves need.
		const INT V = p + 1 < PageHeights.size() ? PageV : 1 << appCeilLogTwo(DWORD(PageHeights[p]));
		UTexture* Page =
		    appNewGeneratedTexture(Outer, *FString::Printf(TEXT("%sPage%i"), Name, INT(p)), TEXF_RGBA8, PageU, V, 1);
		Page->bAlphaTexture = 1;
		Page->LODSet = LODSET_Interface;
		FColor* T = reinterpret_cast<FColor*>(Page->Mips(0).DataArray.GetData());
		for (INT i = 0; i < PageU * V; i++)
			T[i] = FColor(255, 255, 255, 0);
		Font->Textures.AddItem(Page);
	}
	for (const FPlaced& P : Placed)
	{
		UTexture* Page = Font->Textures(P.Page);
		FColor* T = reinterpret_cast<FColor*>(Page->Mips(0).DataArray.GetData());
		for (INT y = 0; y < P.Cell->H; y++)
			for (INT x = 0; x < P.Cell->W; x++)
				T[(P.V + y) * PageU + P.U + x].A = P.Cell->Coverage[size_t(y) * P.Cell->W + x];
		FFontCharacter& C = Font->Characters(P.Cell->Slot);
		C.StartU = P.U;
		C.StartV = P.V;
		C.USize = P.Cell->W;
		C.VSize = P.Cell->H;
		C.TextureIndex = static_cast<BYTE>(P.Page);
	}
	// Every drawn code maps to its slot; the rest fall to ' ' and '~'.
	for (size_t i = 0; i < Cells.size(); i++)
		Font->CharRemap->Set(CellCodes[i], TCHAR(Cells[i].Slot));
	Font->IsRemapped = 1;
	return Font;
	unguard;
}

UBOOL appGenerateFonts(const FContentContext& Context)
{
	guard(appGenerateFonts);
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	if (!Engine || !FindObject<UClass>(Engine, TEXT("Font")))
	{
		Context.Report->Log(TEXT("Fonts: the Engine package is not loaded"));
		return 0;
	}
	if (!FindObject<UFont>(Engine, TEXT("DefaultFont")))
		appMakeBlockFont(Engine, TEXT("DefaultFont"));
	// The marker brushes draw on their vertices: a white dot, 8 texels.
	if (!FindObject<UTexture>(Engine, TEXT("LargeVertex")))
	{
		UTexture* Dot = appNewGeneratedTexture(Engine, TEXT("LargeVertex"), TEXF_RGBA8, 8, 8, 1);
		for (INT v = 0; v < 8; v++)
			for (INT u = 0; u < 8; u++)
			{
				const INT Du = 2 * u - 7, Dv = 2 * v - 7;
				const FColor C = Du * Du + Dv * Dv <= 49 ? FColor(255, 255, 255, 255) : FColor(0, 0, 0, 0);
				appMemcpy(&Dot->Mips(0).DataArray((v * 8 + u) * 4), &C, 4);
			}
	}
	// The editor's actor icon: a white 16 x 16 frame with a cross.
	if (!FindObject<UTexture>(Engine, TEXT("S_Actor")))
	{
		UTexture* Icon = appNewGeneratedTexture(Engine, TEXT("S_Actor"), TEXF_RGBA8, 16, 16, 1);
		for (INT v = 0; v < 16; v++)
			for (INT u = 0; u < 16; u++)
			{
				const UBOOL bLine = u == 0 || v == 0 || u == 15 || v == 15 || u == v || u == 15 - v;
				const FColor C = bLine ? FColor(255, 255, 255, 255) : FColor(0, 0, 0, 0);
				appMemcpy(&Icon->Mips(0).DataArray((v * 16 + u) * 4), &C, 4);
			}
	}
	// The terrain tools' sprites: a white circle at markers and a camera.
	if (!FindObject<UTexture>(Engine, TEXT("S_WhiteCircle")))
	{
		UTexture* Circle = appNewGeneratedTexture(Engine, TEXT("S_WhiteCircle"), TEXF_RGBA8, 16, 16, 1);
		for (INT v = 0; v < 16; v++)
			for (INT u = 0; u < 16; u++)
			{
				const INT Du = 2 * u - 15, Dv = 2 * v - 15;
				const FColor C = Du * Du + Dv * Dv <= 225 ? FColor(255, 255, 255, 255) : FColor(0, 0, 0, 0);
				appMemcpy(&Circle->Mips(0).DataArray((v * 16 + u) * 4), &C, 4);
			}
	}
	if (!FindObject<UTexture>(Engine, TEXT("S_Camera")))
	{
		UTexture* Camera = appNewGeneratedTexture(Engine, TEXT("S_Camera"), TEXF_RGBA8, 16, 16, 1);
		for (INT v = 0; v < 16; v++)
			for (INT u = 0; u < 16; u++)
			{
				// A body with a lens on its front.
				const UBOOL bBody = u >= 2 && u <= 11 && v >= 4 && v <= 11;
				const UBOOL bLens = u >= 12 && u <= 14 && v >= 6 && v <= 9;
				const FColor C = bBody || bLens ? FColor(200, 200, 200, 255) : FColor(0, 0, 0, 0);
				appMemcpy(&Camera->Mips(0).DataArray((v * 16 + u) * 4), &C, 4);
			}
	}
	if (!appSaveGeneratedPackage(Context, Engine, TEXT("System/Engine.q"), RF_Public))
		return 0;

	if (!Context.MakeFolder(TEXT("Textures")))
		return 0;
	UPackage* Fonts = UObject::CreatePackage(nullptr, TEXT("Fonts"));
	if (!FindObject<UFont>(Fonts, TEXT("TinyFont")))
	{
		appMakeBlockFont(Fonts, TEXT("TinyFont"));
		const struct
		{
			const TCHAR* Name;
			INT PixelHeight, PageU, PageV;
		} Outline[] = {{TEXT("SmallFont"), 11, 256, 128}, {TEXT("MediumFont"), 16, 256, 128}};
		for (const auto& O : Outline)
		{
			FString Error;
			if (!appMakeOutlineFont(Fonts, O.Name, appOutlineFontFile(), O.PixelHeight, O.PageU, O.PageV, Error))
			{
				Context.Report->Logf(TEXT("Fonts: %s"), *Error);
				return 0;
			}
		}
	}
	return appSaveGeneratedPackage(Context, Fonts, TEXT("Textures/Fonts.qtx"), RF_Public);
	unguard;
}
