// The generated fonts loaded back through the real loader: "DefaultFont"
// from Engine.q and the stock fonts of Textures/Fonts.qtx. Every texel of
// the block fonts is computed from the glyph table; the outline fonts'
// glyphs lie inside their pages, one texel apart, and their remaps send
// typographic punctuation to the extra slots. Runs in a fresh process,
// since loading Engine.q binds the script sides for the rest of it.
#include "BlockGlyphs.h"
#include "Bsp/BspTestSupport.h"
#include "ChildTests.h"
#include "ContentBuilder.h"
#include "Engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
constexpr INT FontChildPassed = 9;

class FontPackageChild : public ZrBspTest::FBspFixture
{
};

UObject* LoadOrFail(const char* Path, FString& Error)
{
	try
	{
		return UObject::LoadPackage(nullptr, *ZrBspTest::W(Path), LF_Quiet | LF_NoWarning | LF_Throw);
	}
	catch (FLoadError& E)
	{
		Error = *E;
	}
	return nullptr;
}

// A block font: its glyph records and every texel of its page.
void CheckBlockFont(UFont* Font)
{
	ASSERT_NE(Font, nullptr);
	SCOPED_TRACE(appToAnsi(Font->GetName()));
	ASSERT_EQ(Font->Textures.Num(), 1);
	ASSERT_EQ(Font->Characters.Num(), BLOCK_GLYPH_LAST + 1);
	EXPECT_FALSE(Font->IsRemapped);
	UTexture* Page = Font->Textures(0);
	ASSERT_NE(Page, nullptr);
	EXPECT_EQ(Page->Format, TEXF_P8);
	EXPECT_TRUE(Page->bMasked);
	EXPECT_EQ(Page->USize, BLOCK_FONT_PAGE_U);
	EXPECT_EQ(Page->VSize, BLOCK_FONT_PAGE_V);
	ASSERT_NE(Page->Palette, nullptr);
	EXPECT_EQ(Page->Palette->Colors(0).A, 0);
	EXPECT_EQ(Page->Palette->Colors(1), FColor(255, 255, 255, 255));
	ASSERT_EQ(Page->Mips.Num(), 1);
	Page->Mips(0).DataArray.Load();
	ASSERT_EQ(Page->Mips(0).DataArray.Num(), BLOCK_FONT_PAGE_U * BLOCK_FONT_PAGE_V);

	std::vector<BYTE> Expected(BLOCK_FONT_PAGE_U * BLOCK_FONT_PAGE_V, 0);
	for (INT Code = 0; Code <= BLOCK_GLYPH_LAST; Code++)
	{
		const FFontCharacter& C = Font->Characters(Code);
		if (Code < BLOCK_GLYPH_FIRST)
		{
			EXPECT_EQ(C.USize * C.VSize, 0) << Code;
			continue;
		}
		INT U = 0, V = 0;
		appBlockFontCell(Code, U, V);
		EXPECT_EQ(C.StartU, U) << Code;
		EXPECT_EQ(C.StartV, V) << Code;
		EXPECT_EQ(C.USize, BLOCK_FONT_CELL_U) << Code;
		EXPECT_EQ(C.VSize, BLOCK_FONT_CELL_V) << Code;
		EXPECT_EQ(C.TextureIndex, 0) << Code;
		for (INT Row = 0; Row < BLOCK_GLYPH_H; Row++)
			for (INT Col = 0; Col < BLOCK_GLYPH_W; Col++)
				Expected[(V + Row) * BLOCK_FONT_PAGE_U + U + Col] = appBlockGlyphDot(Code, Col, Row) ? 1 : 0;
	}
	INT Wrong = 0;
	for (INT i = 0; i < BLOCK_FONT_PAGE_U * BLOCK_FONT_PAGE_V; i++)
		Wrong += Page->Mips(0).DataArray(i) != Expected[i];
	EXPECT_EQ(Wrong, 0);
	// 'A' is drawn from its own cell; codes above 255 draw '~'.
	const FFontCharacter* Glyph = nullptr;
	UTexture* GlyphPage = nullptr;
	ASSERT_TRUE(Font->GetGlyph('A', Glyph, GlyphPage));
	EXPECT_EQ(Glyph, &Font->Characters('A'));
	ASSERT_TRUE(Font->GetGlyph(0x263A, Glyph, GlyphPage));
	EXPECT_EQ(Glyph, &Font->Characters('~'));
}

// An outline font: glyphs inside their pages, never overlapping, a free
// texel right of and below every glyph, white texels, the remap.
void CheckOutlineFont(UFont* Font, INT ExpectPages)
{
	ASSERT_NE(Font, nullptr);
	SCOPED_TRACE(appToAnsi(Font->GetName()));
	INT NumExtra = 0;
	const TCHAR* Extra = appOutlineFontExtraCodes(NumExtra);
	ASSERT_EQ(Font->Characters.Num(), 256 + NumExtra);
	ASSERT_EQ(Font->Textures.Num(), ExpectPages);
	for (INT p = 0; p < Font->Textures.Num(); p++)
	{
		UTexture* Page = Font->Textures(p);
		ASSERT_NE(Page, nullptr);
		EXPECT_EQ(Page->Format, TEXF_RGBA8);
		Page->Mips(0).DataArray.Load();
		EXPECT_EQ(Page->CheckMips().Len(), 0);
	}
	INT Drawn = 0, UsedLastPage = 0;
	for (INT g = 0; g < Font->Characters.Num(); g++)
	{
		const FFontCharacter& C = Font->Characters(g);
		if (!C.USize || !C.VSize)
			continue;
		Drawn++;
		ASSERT_LT(C.TextureIndex, Font->Textures.Num()) << g;
		UsedLastPage |= C.TextureIndex == Font->Textures.Num() - 1;
		UTexture* Page = Font->Textures(C.TextureIndex);
		ASSERT_GE(C.StartU, 1) << g;
		ASSERT_GE(C.StartV, 1) << g;
		ASSERT_LE(C.StartU + C.USize + 1, Page->USize) << g;
		ASSERT_LE(C.StartV + C.VSize + 1, Page->VSize) << g;
		const FColor* T = reinterpret_cast<const FColor*>(Page->Mips(0).DataArray.GetData());
		for (INT y = C.StartV - 1; y <= C.StartV + C.VSize; y++)
			for (INT x = C.StartU - 1; x <= C.StartU + C.USize; x++)
			{
				const FColor& Texel = T[y * Page->USize + x];
				ASSERT_EQ(Texel.R & Texel.G & Texel.B, 255) << g;
				const UBOOL Border = x < C.StartU || y < C.StartV || x == C.StartU + C.USize || y == C.StartV + C.VSize;
				if (Border)
				{
					ASSERT_EQ(Texel.A, 0) << g << " at " << x << "," << y;
				}
			}
		for (INT h = 0; h < g; h++)
		{
			const FFontCharacter& D = Font->Characters(h);
			if (!D.USize || !D.VSize || D.TextureIndex != C.TextureIndex)
				continue;
			const bool Apart = D.StartU + D.USize < C.StartU || C.StartU + C.USize < D.StartU ||
			                   D.StartV + D.VSize < C.StartV || C.StartV + C.VSize < D.StartV;
			ASSERT_TRUE(Apart) << g << " and " << h;
		}
	}
	EXPECT_GE(Drawn, 95 + 96);
	EXPECT_TRUE(UsedLastPage);
	// 'W' has ink; the space has none.
	auto Ink = [Font](TCHAR Ch)
	{
		const FFontCharacter* G = nullptr;
		UTexture* Page = nullptr;
		if (!Font->GetGlyph(Ch, G, Page))
			return -1;
		INT Sum = 0;
		const FColor* T = reinterpret_cast<const FColor*>(Page->Mips(0).DataArray.GetData());
		for (INT y = 0; y < G->VSize; y++)
			for (INT x = 0; x < G->USize; x++)
				Sum += T[(G->StartV + y) * Page->USize + G->StartU + x].A;
		return Sum;
	};
	EXPECT_GT(Ink('W'), 0);
	EXPECT_EQ(Ink(' '), 0);
	// The remap: Latin-1 to itself, the extras to their slots, the rest to
	// ' ' (up to 255) or '~'.
	ASSERT_TRUE(Font->IsRemapped);
	const struct
	{
		TCHAR In, Out;
	} Remaps[] = {{'A', 'A'},
	              {0xE9, 0xE9},
	              {1, ' '},
	              {0x7F, ' '},
	              {0x263A, '~'},
	              {Extra[0], 256},
	              {Extra[NumExtra - 1], TCHAR(256 + NumExtra - 1)}};
	for (const auto& R : Remaps)
		EXPECT_EQ(INT(Font->RemapChar(R.In)), INT(R.Out)) << INT(R.In);
	for (INT i = 0; i < NumExtra; i++)
		EXPECT_GT(Ink(Extra[i]), 0) << INT(Extra[i]);
}
} // namespace

TEST_F(FontPackageChild, GeneratedFontsLoadBack)
{
	FString Error;
	ASSERT_NE(LoadOrFail(ZR_SYSTEM_DIR "/Core.q", Error), nullptr) << appToAnsi(*Error);
	UObject* Engine = LoadOrFail(ZR_SYSTEM_DIR "/Engine.q", Error);
	ASSERT_NE(Engine, nullptr) << appToAnsi(*Error);
	CheckBlockFont(FindObject<UFont>(ANY_PACKAGE, TEXT("DefaultFont")));
	EXPECT_TRUE(FindObject<UFont>(ANY_PACKAGE, TEXT("DefaultFont"))->IsIn(Engine));

	UObject* Fonts = LoadOrFail(ZR_SYSTEM_DIR "/../Textures/Fonts.qtx", Error);
	ASSERT_NE(Fonts, nullptr) << appToAnsi(*Error);
	CheckBlockFont(FindObject<UFont>(Fonts, TEXT("TinyFont")));
	CheckOutlineFont(FindObject<UFont>(Fonts, TEXT("SmallFont")), 1);
	CheckOutlineFont(FindObject<UFont>(Fonts, TEXT("MediumFont")), 2);
	// The stock names of the main ini's canvas section name these objects.
	std::ifstream Ini(ZR_SYSTEM_DIR "/Default.ini");
	std::string Line, Section;
	INT Stock = 0;
	while (std::getline(Ini, Line))
	{
		if (!Line.empty() && Line[0] == '[')
			Section = Line;
		else if (Section == "[Engine.Canvas]" && Line.rfind("Stock", 0) == 0 &&
		         Line.find("FontName=") != std::string::npos)
		{
			const FString Name = ZrBspTest::W(Line.substr(Line.find('=') + 1).c_str());
			UObject* Found =
			    UObject::StaticLoadObject(UFont::StaticClass(), nullptr, *Name, nullptr, LF_NoWarning, nullptr);
			EXPECT_NE(Found, nullptr) << Line;
			Stock++;
		}
	}
	EXPECT_EQ(Stock, 3);

	fflush(stdout);
	_exit(::testing::Test::HasFailure() ? 1 : FontChildPassed);
}

TEST(FontPackage, GeneratedFontsLoadBack)
{
	char Self[1024] = {};
	const ssize_t N = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
	ASSERT_GT(N, 0);
	void* Proc = appCreateProc(appFromAnsi(Self), TEXT("--gtest_filter=FontPackageChild.GeneratedFontsLoadBack"));
	ASSERT_NE(Proc, nullptr);
	INT Code = -1;
	ASSERT_TRUE(appWaitForProc(Proc, &Code));
	EXPECT_EQ(Code, FontChildPassed);
}
