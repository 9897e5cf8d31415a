// The texture, palette and font reader: their binary data after the tagged
// properties, read from the format on its own, decoded and checked with the
// engine's load checks.
#include "PackageDump.h"
#include "PackageDumpReader.h"
#include "ZrTexture.h"

#include <vector>

namespace
{
// A tagged property's value as an integer (bytes, ints, booleans), or Default.
INT PropInt(const FDumpExport& E, const TCHAR* Name, INT Default = 0)
{
	// The first property of that name wins, and a missing one gives Default, so callers can't tell
	// an absent property from one stored with the default value.
	for (INT i = 0; i < E.Properties.Num(); i++)
		if (E.Properties(i).Name == Name)
		{
			const FString& V = E.Properties(i).Value;
			if (V == TEXT("true"))
				return 1;
			if (V == TEXT("false"))
				return 0;
			return appAtoi(*V);
		}
	return Default;
}

// One mip as stored. The data stays in the file buffer: DataAt is its offset from the start of
// that buffer, not from the export, so DumpTextures can add it straight to Data.
struct FMipRec
{
	INT USize = 0, VSize = 0;
	BYTE UBits = 0, VBits = 0;
	INT DataAt = 0, DataBytes = 0;
};

// The mip array form: a count, then per mip the end offset (from version
// 62), the data (a count and its bytes), two sizes and two exponents.
UBOOL ReadMips(FDumpReader& R, INT Version, std::vector<FMipRec>& Mips)
{
	const INT Count = R.Compact(TEXT("mip count"));
	// The limit stops a damaged count from driving the loop below.
	if (!R.Ok() || Count < 0 || Count > 32)
	{
		R.Fail(FString::Printf(TEXT("mip count %i"), Count));
		return 0;
	}
	for (INT i = 0; i < Count && R.Ok(); i++)
	{
		FMipRec M;
		// The end offset is read only to move past it; the data is found from its own count.
		if (Version >= 62)
			R.Int(TEXT("mip end offset"));
		M.DataBytes = R.Compact(TEXT("mip data count"));
		M.DataAt = R.Tell();
		// Checked before the skip, because the block decoders later read DataBytes bytes at DataAt
		// straight from the buffer, without the reader's bounds.
		if (M.DataBytes < 0 || M.DataBytes > R.Left())
		{
			R.Fail(FString::Printf(TEXT("mip %i holds %i bytes past the data"), i, M.DataBytes));
			return 0;
		}
		R.Skip(M.DataBytes);
		M.USize = R.Int(TEXT("mip USize"));
		M.VSize = R.Int(TEXT("mip VSize"));
		M.UBits = R.Byte(TEXT("mip UBits"));
		M.VBits = R.Byte(TEXT("mip VBits"));
		Mips.push_back(M);
	}
	// A record cut short may already be in Mips, so the list is usable only when this returns
	// true.
	return R.Ok();
}
} // namespace

FString FPackageDump::DumpFont(FDumpReader& R, FOutputDevice& Out) const
{
	guard(FPackageDump::DumpFont);
	struct FGlyph
	{
		// These are signed as stored, so negative values reach the checks at the end of DumpFont.
		INT StartU, StartV, USize, VSize;
		BYTE Page;
	};
	std::vector<FGlyph> Glyphs;
	TArray<INT> Pages;
	FString Fault;
	// One glyph's four sizes; the current layout stores its page after
	// them (OldPage -1), the old one takes the index of the page it is on.
	auto ReadGlyph = [&](INT OldPage)
	{
		FGlyph G;
		G.StartU = R.Int(TEXT("glyph StartU"));
		G.StartV = R.Int(TEXT("glyph StartV"));
		G.USize = R.Int(TEXT("glyph USize"));
		G.VSize = R.Int(TEXT("glyph VSize"));
		G.Page = OldPage >= 0 ? BYTE(OldPage) : R.Byte(TEXT("glyph page"));
		Glyphs.push_back(G);
	};
	if (Licensee() > 28)
	{
		const INT NumGlyphs = R.Compact(TEXT("glyph count"));
		// A glyph takes 17 bytes here, four INTs and a page byte, so 40 bytes left allow at most 2
		// glyphs. A larger count is refused before anything is stored for it.
		if (R.Ok() && (NumGlyphs < 0 || NumGlyphs > R.Left() / 17))
			R.Fail(FString::Printf(TEXT("glyph count %i"), NumGlyphs));
		for (INT g = 0; g < NumGlyphs && R.Ok(); g++)
			ReadGlyph(-1);
		const INT NumPages = R.Compact(TEXT("page count"));
		if (R.Ok() && (NumPages < 0 || NumPages > R.Left()))
			R.Fail(FString::Printf(TEXT("page count %i"), NumPages));
		for (INT p = 0; p < NumPages && R.Ok(); p++)
			Pages.AddItem(R.Compact(TEXT("page")));
	}
	else
	{
		// The old layout: pages with their own glyphs, then a word.
		const INT NumPages = R.Compact(TEXT("page count"));
		// Each page needs at least two bytes, one for its reference and one for its glyph count.
		if (R.Ok() && (NumPages < 0 || NumPages > R.Left() / 2))
			R.Fail(FString::Printf(TEXT("page count %i"), NumPages));
		for (INT p = 0; p < NumPages && R.Ok(); p++)
		{
			Pages.AddItem(R.Compact(TEXT("page")));
			const INT NumGlyphs = R.Compact(TEXT("glyph count"));
			// Only 16 bytes a glyph in this layout, as the page isn't stored with it.
			if (R.Ok() && (NumGlyphs < 0 || NumGlyphs > R.Left() / 16))
				R.Fail(FString::Printf(TEXT("glyph count %i"), NumGlyphs));
			for (INT g = 0; g < NumGlyphs && R.Ok(); g++)
				ReadGlyph(p);
		}
		// Read to bring the reader to the kerning value, which both layouts share.
		R.Int(TEXT("old font word"));
	}
	R.Int(TEXT("kerning"));
	// These stay zero for versions up to 68, which store no remap table. NoSlot is only reported
	// and never makes a fault.
	INT RemapPairs = 0, Remapped = 0, NoSlot = 0;
	if (Version() > 68)
	{
		RemapPairs = R.Compact(TEXT("remap count"));
		if (R.Ok() && (RemapPairs < 0 || RemapPairs > R.Left() / 4))
			R.Fail(FString::Printf(TEXT("remap count %i"), RemapPairs));
		for (INT p = 0; p < RemapPairs && R.Ok(); p++)
		{
			R.Word(TEXT("remap key"));
			// A code mapped past the glyphs draws nothing, as the engine does.
			NoSlot += R.Word(TEXT("remap value")) >= Glyphs.size();
		}
		Remapped = R.Int(TEXT("IsRemapped"));
	}
	// Returns before printing, so counts from a half-read font are never listed.
	if (!R.Ok())
		return R.Error;
	Out.Logf(TEXT("  Glyphs %i Pages %i Remap %i%s, %i past the glyphs"), INT(Glyphs.size()), Pages.Num(),
	         RemapPairs, Remapped ? TEXT(" (on)") : TEXT(""), NoSlot);
	for (INT p = 0; p < Pages.Num(); p++)
		Out.Logf(TEXT("  Page %i %s"), p, *RefText(Pages(p)));
	// Every glyph on a page the font has, inside that page when the page
	// is in this file (empty glyphs draw nothing and may sit anywhere).
	for (size_t g = 0; g < Glyphs.size() && !Fault.Len(); g++)
	{
		const FGlyph& G = Glyphs[g];
		// The page test must come first, since the later branches index Pages with G.Page.
		if (G.Page >= Pages.Num())
			Fault = FString::Printf(TEXT("glyph %i is on page %i of %i"), INT(g), G.Page, Pages.Num());
		else if (G.USize < 0 || G.VSize < 0)
			Fault = FString::Printf(TEXT("glyph %i has the size %ix%i"), INT(g), G.USize, G.VSize);
		else if (G.USize && G.VSize && Pages(G.Page) > 0 && Pages(G.Page) <= Exports.Num())
		{
			// A positive reference is an export index plus one, so 3 means Exports(2). Zero and
			// negative references skip the bounds check, as no export here gives a size.
			const FDumpExport& Page = Exports(Pages(G.Page) - 1);
			const INT PU = PropInt(Page, TEXT("USize")), PV = PropInt(Page, TEXT("VSize"));
			// The sums are 64-bit because a damaged start near the INT limit would wrap and seem
			// to fit. On a page 256 wide, a glyph at 240 of width 16 ends at 256 and passes; at
			// 241 it fails.
			if (G.StartU < 0 || G.StartV < 0 || SQWORD(G.StartU) + G.USize > PU || SQWORD(G.StartV) + G.VSize > PV)
				Fault = FString::Printf(TEXT("glyph %i (%i,%i %ix%i) lies outside its %ix%i page"), INT(g), G.StartU,
				                        G.StartV, G.USize, G.VSize, PU, PV);
		}
	}
	return Fault;
	unguard;
}

// Checks every texture, cubemap, palette and font, carrying on after a fault so that one run
// reports them all. The result is false if any of them failed.
UBOOL FPackageDump::DumpTextures(const BYTE* Data, INT Size, FOutputDevice& Out) const
{
	guard(FPackageDump::DumpTextures);
	UBOOL Ok = 1;
	for (INT i = 0; i < Exports.Num(); i++)
	{
		const FDumpExport& E = Exports(i);
		const FString Class = ExportClassName(i);
		const UBOOL IsTexture = Class == TEXT("Texture") || Class == TEXT("Cubemap");
		if (!IsTexture && Class != TEXT("Palette") && Class != TEXT("Font"))
			continue;
		Out.Logf(TEXT("%s %s"), *Class, *ExportPath(i));
		const INT Start = ExportDataStart(i, Size, Out);
		if (Start < 0)
		{
			Ok = 0;
			continue;
		}
		// The reader is bounded to the export's trailing bytes, so a bad count can't run on into
		// the next object.
		FDumpReader R(Data, Start, Start + E.TrailingBytes);
		FString Fault;
		if (IsTexture)
		{
			std::vector<FMipRec> Mips;
			// Up to version 83 this flag means another mip array comes before the real one. It is
			// read for its length alone, then cleared because ReadMips appends.
			if (PropInt(E, TEXT("OLDbHasComp")) && Version() <= 83)
				ReadMips(R, Version(), Mips), Mips.clear();
			if (ReadMips(R, Version(), Mips))
			{
				// F below holds a bare pointer into this array, so it must be filled first and
				// outlive the check.
				TArray<FTextureMipFacts> Facts;
				for (const FMipRec& M : Mips)
					Facts.AddItem(FTextureMipFacts{M.USize, M.VSize, M.UBits, M.VBits, M.DataBytes});
				FTextureFacts F{PropInt(E, TEXT("Format")),
				                PropInt(E, TEXT("USize")),
				                PropInt(E, TEXT("VSize")),
				                PropInt(E, TEXT("UBits")),
				                PropInt(E, TEXT("VBits")),
				                PropInt(E, TEXT("LODSet")),
				                UBOOL(PropInt(E, TEXT("bParametric"))),
				                -1,
				                Facts.GetData(),
				                Facts.Num()};
				Out.Logf(TEXT("  Format %i Size %ix%i Mips %i"), F.Format, F.USize, F.VSize, F.NumMips);
				Fault = appCheckTextureMips(F);
				if (!Fault.Len() && PropInt(E, TEXT("OLDbHasComp")) && Version() > 83)
					Fault = TEXT("a compressed mip array in a current package");
				// Decode every mip of the block formats.
				for (size_t m = 0; !Fault.Len() && appIsDXTFormat(F.Format) && m < Mips.size(); m++)
				{
					// Four bytes a texel, so 64x32 takes 8192 bytes. Widening the first factor
					// makes the whole product size_t. The texels are dropped afterwards; the loop
					// is reached only when the mip checks found no fault.
					std::vector<BYTE> Texels(size_t(Mips[m].USize) * Mips[m].VSize * 4, 0);
					const BYTE* Src = Data + Mips[m].DataAt;
					if (F.Format == TEXF_DXT1)
						DXT1DecompressTexture32bpp(Src, Mips[m].DataBytes, Mips[m].USize, Mips[m].VSize, Texels.data());
					else if (F.Format == TEXF_DXT3)
						DXT3DecompressTexture32bpp(Src, Mips[m].DataBytes, Mips[m].USize, Mips[m].VSize, Texels.data());
					else
						DXT5DecompressTexture32bpp(Src, Mips[m].DataBytes, Mips[m].USize, Mips[m].VSize, Texels.data());
				}
			}
		}
		else if (Class == TEXT("Palette"))
		{
			const INT Count = R.Compact(TEXT("colour count"));
			if (R.Ok() && Count >= 0 && Count <= R.Left() / 4)
				R.Skip(Count * 4);
			Out.Logf(TEXT("  Colours %i"), Count);
			if (R.Ok() && Count != 256)
				Fault = FString::Printf(TEXT("a palette of %i colours, not 256"), Count);
		}
		else
			Fault = DumpFont(R, Out);
		// A read error replaces any other fault, since values read after it mean nothing.
		if (!R.Ok())
			Fault = R.Error;
		ReportChecks(Fault, Out, Ok);
	}
	return Ok;
	unguard;
}

INT FPackageDump::ExportDataStart(INT i, INT Size, FOutputDevice& Out) const
{
	const FDumpExport& E = Exports(i);
	// The binary data is the tail of the export: offset 1000, size 300 and 200 trailing bytes give
	// 1100. The sum is 64-bit so damaged table values can't wrap.
	const SQWORD Start = SQWORD(E.SerialOffset) + E.SerialSize - E.TrailingBytes;
	// No trailing bytes also counts as a failure, as does an earlier error in reading the export's
	// data.
	if (E.TrailingBytes <= 0 || Start < 0 || Start + E.TrailingBytes > Size || E.DataError.Len())
	{
		Out.Logf(TEXT("Error: the object's data cannot be found"));
		return -1;
	}
	return INT(Start);
}

void FPackageDump::ReportChecks(const FString& Fault, FOutputDevice& Out, UBOOL& Ok)
{
	// Ok is only ever cleared here, so a later object that passes can't hide an earlier failure.
	if (Fault.Len())
	{
		Out.Logf(TEXT("Error: %s"), *Fault);
		Ok = 0;
	}
	else
		Out.Logf(TEXT("  Checks passed"));
}
