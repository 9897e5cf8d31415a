// The texture reader on the generated fixture: every texture, palette and
// font decodes and passes the checks the loader runs.
#include "PackageDump.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Reads package bytes, dumps their textures and fonts as text, and judges the result by the
// returned flag and the printed lines. A package must be read before it is dumped, from the same
// bytes, and this device collects the dump as one string per line for the tests to search. Intact
// packages must give passing lines, while altered copies must give the matching error text.
class FLines : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	void Serialize(const TCHAR* V, EName) override
	{
		ANSICHAR Line[1024];
		appToAnsi(V, Line, ARRAY_COUNT(Line));
		Lines.push_back(Line);
	}
};
} // namespace

TEST(TextureDump, FixtureDecodesAndPassesTheChecks)
{
	std::ifstream F(ZR_TEXTURE_FIXTURE, std::ios::binary);
	// The extra parentheses around the first iterator keep this from being parsed as a function
	// declaration.
	const std::vector<unsigned char> Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
	// A fixture that cannot be opened yields no bytes, so it stops here instead of surfacing as a
	// parse error.
	ASSERT_FALSE(Bytes.empty());
	FPackageDump Dump;
	Dump.PackageName = TEXT("Fixture");
	ASSERT_TRUE(Dump.Read(Bytes.data(), INT(Bytes.size()))) << appToAnsi(*Dump.Error);
	FLines Out;
	EXPECT_TRUE(Dump.DumpTextures(Bytes.data(), INT(Bytes.size()), Out));
	INT Textures = 0, Palettes = 0, Passed = 0;
	for (const std::string& L : Out.Lines)
	{
		// rfind with position 0 can match only at the start of the line, so each test is a prefix
		// check whose bool adds 0 or 1.
		Textures += L.rfind("Texture ", 0) == 0 || L.rfind("Cubemap ", 0) == 0;
		Palettes += L.rfind("Palette ", 0) == 0;
		// Whole-line equality, so the two leading spaces count.
		Passed += L == "  Checks passed";
		EXPECT_EQ(L.rfind("Error", 0), std::string::npos) << L;
	}
	EXPECT_EQ(Textures, 24);
	EXPECT_GE(Palettes, 1);
	// Ties the totals together: one texture or palette without its passing line makes the sums
	// differ, even if no line starts with Error.
	EXPECT_EQ(Passed, Textures + Palettes);
}

namespace
{
std::vector<unsigned char> ReadAll(const char* Path)
{
	std::ifstream F(Path, std::ios::binary);
	return std::vector<unsigned char>((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
}

// Reads a package and dumps its textures; the lines and the result.
bool DumpBytes(const std::vector<unsigned char>& Bytes, const TCHAR* Name, FLines& Out, FPackageDump& Dump)
{
	Dump.PackageName = Name;
	// On this path Out stays empty and the reason is left in Dump.Error, which is why the caller
	// supplies Dump.
	if (!Dump.Read(Bytes.data(), INT(Bytes.size())))
		return false;
	return Dump.DumpTextures(Bytes.data(), INT(Bytes.size()), Out);
}

bool HasLine(const FLines& Out, const std::string& Text)
{
	// Matches anywhere in a line, so expected texts can leave out indentation and whatever
	// follows.
	for (const std::string& L : Out.Lines)
		if (L.find(Text) != std::string::npos)
			return true;
	return false;
}
} // namespace

// The generated fonts decode: their glyphs sit inside their pages, the
// outline fonts' remaps are read, DefaultFont is in Engine.q.
TEST(TextureDump, GeneratedFontsDecodeAndPassTheChecks)
{
	const struct
	{
		const char* Path;
		const TCHAR* Package;
		std::vector<std::string> Expected;
	} Files[] = {
	    {ZR_FONTS_FIXTURE,
	     TEXT("Fonts"),
	     {"Font TinyFont", "Font SmallFont", "Font MediumFont", "Glyphs 127 Pages 1 Remap 0,",
	      "Glyphs 265 Pages 2 Remap 200 (on), 0 past the glyphs", "Page 1 Fonts.MediumFontPage1"}},
	    {ZR_ENGINE_PACKAGE, TEXT("Engine"), {"Font DefaultFont", "Page 0 Engine.DefaultFontPage"}},
	};
	for (const auto& F : Files)
	{
		SCOPED_TRACE(F.Path);
		const std::vector<unsigned char> Bytes = ReadAll(F.Path);
		// A fatal failure here leaves the whole test, so later files are not tried.
		ASSERT_FALSE(Bytes.empty());
		FPackageDump Dump;
		FLines Out;
		EXPECT_TRUE(DumpBytes(Bytes, F.Package, Out, Dump)) << appToAnsi(*Dump.Error);
		for (const std::string& L : Out.Lines)
			EXPECT_EQ(L.rfind("Error", 0), std::string::npos) << L;
		for (const std::string& E : F.Expected)
			EXPECT_TRUE(HasLine(Out, E)) << E;
	}
}

// A glyph moved off its page, or onto a page the font lacks, is reported.
TEST(TextureDump, DamagedFontGlyphsAreReported)
{
	const std::vector<unsigned char> Bytes = ReadAll(ZR_FONTS_FIXTURE);
	ASSERT_FALSE(Bytes.empty());
	FPackageDump Dump;
	Dump.PackageName = TEXT("Fonts");
	ASSERT_TRUE(Dump.Read(Bytes.data(), INT(Bytes.size())));
	INT Tiny = -1;
	for (INT i = 0; i < Dump.Exports.Num(); i++)
		if (Dump.ExportPath(i) == TEXT("TinyFont"))
			Tiny = i;
	// Guards the index below: Tiny stays -1 when no export has that path.
	ASSERT_GE(Tiny, 0);
	const FDumpExport& E = Dump.Exports(Tiny);
	// The glyph of 'A': after the two-byte count (127 glyphs), 17 bytes each.
	const size_t GlyphA = size_t(E.SerialOffset) + E.SerialSize - E.TrailingBytes + 2 + 'A' * 17;
	const struct
	{
		const char* Name;
		size_t At;
		unsigned char Value;
		const char* Error;
	} Cases[] = {
	    {"StartU past the page", GlyphA + 1, 0x10, "lies outside its 128x64 page"},
	    {"page beyond the pages", GlyphA + 16, 3, "glyph 65 is on page 3 of 1"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Each case damages a fresh copy, so only one byte differs from the good package.
		std::vector<unsigned char> Damaged = Bytes;
		Damaged[C.At] = C.Value;
		FPackageDump Again;
		FLines Out;
		EXPECT_FALSE(DumpBytes(Damaged, TEXT("Fonts"), Out, Again));
		// A failed Read would also return false above; the text proves that the glyph check itself
		// was reached.
		EXPECT_TRUE(HasLine(Out, C.Error)) << C.Error;
	}
}

// A licensee-28 font: pages with their own glyphs, read as one font.
TEST(TextureDump, OldFontPagesAreRead)
{
	ZrPkgTest::FTestPackage P;
	P.Licensee = 28;
	const INT FontClass =
	    P.Import(TEXT("Core"), TEXT("Class"), P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Engine")), TEXT("Font"));
	TArray<BYTE> Data = P.PlainData();
	FBufferWriter W(Data);
	// Moves to the end so the font data follows the plain data instead of overwriting it.
	W.Seek(Data.Num());
	INT Pages = 2;
	W << AR_INDEX(Pages);
	for (INT p = 0; p < 2; p++)
	{
		INT None = 0, Count = p == 0 ? 3 : 2;
		W << AR_INDEX(None) << AR_INDEX(Count);
		for (INT c = 0; c < Count; c++)
		{
			INT U = c, V = p, SU = 4, SV = 5;
			// Sixteen bytes per glyph with no page byte, because the enclosing page already
			// determines it.
			W << U << V << SU << SV;
		}
	}
	INT Ignored = 0, Kerning = 2, Remap = 0, IsRemapped = 0;
	W << Ignored << Kerning << AR_INDEX(Remap) << IsRemapped;
	P.Export(FontClass, 0, 0, TEXT("OldFont"), Data);
	const TArray<BYTE> Bytes = P.Write();
	FPackageDump Dump;
	Dump.PackageName = TEXT("OldFonts");
	ASSERT_TRUE(Dump.Read(Bytes.GetData(), Bytes.Num())) << appToAnsi(*Dump.Error);
	FLines Out;
	EXPECT_TRUE(Dump.DumpTextures(Bytes.GetData(), Bytes.Num(), Out));
	// The pages hold 3 and 2 glyphs, which must come out as one list of 5.
	EXPECT_TRUE(HasLine(Out, "Glyphs 5 Pages 2 Remap 0,"));
	EXPECT_TRUE(HasLine(Out, "Checks passed"));
}
