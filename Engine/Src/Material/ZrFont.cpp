// Fonts: the package form with its two version gates, the load check and
// the glyph lookup.
#include "ZrFont.h"
#include "ZrTexture.h"

// Loads and saves a font's glyphs, page textures, kerning and character remap, and answers glyph
// lookups from them. Serialize turns the older per-page layout into the same flat Characters and
// Textures arrays, so the lookup knows one form only. GetGlyph sends a character through RemapChar
// and uses the result as an index into Characters.
IMPLEMENT_CLASS(UFont)

UFont::UFont() : CharRemap(new FFontCharacterRemap) {}

void UFont::Destroy()
{
	delete CharRemap;
	CharRemap = nullptr;
	Super::Destroy();
}

void UFont::Serialize(FArchive& Ar)
{
	guard(UFont::Serialize);
	Super::Serialize(Ar);
	const UBOOL SavedLazy = GLazyLoad;
	GLazyLoad = 1;
	if (!Ar.IsLoading() || Ar.LicenseeVer() >= VER_FONT_PAGES_FLAT)
	{
		Ar << Characters;
		// An array of page references has the layout of any object array.
		Ar << *reinterpret_cast<TArray<UObject*>*>(&Textures);
	}
	else
	{
		TArray<FOLDFontPage> Pages;
		Ar << Pages;
		INT Ignored = 0;
		Ar << Ignored;
		Characters.Empty();
		Textures.Empty();
		for (INT p = 0; p < Pages.Num(); p++)
		{
			Textures.AddItem(static_cast<UTexture*>(Pages(p).Texture));
			for (INT c = 0; c < Pages(p).Characters.Num(); c++)
			{
				const FOLDFontCharacter& Old = Pages(p).Characters(c);
				FFontCharacter New;
				New.StartU = Old.StartU;
				New.StartV = Old.StartV;
				New.USize = Old.USize;
				New.VSize = Old.VSize;
				// Glyphs are appended page after page: with 128 on page 0, the first glyph of page
				// 1 gets code 128. The byte wraps from page 256 on, but such a font is refused
				// below.
				New.TextureIndex = static_cast<BYTE>(p);
				Characters.AddItem(New);
			}
		}
	}
	Ar << Kerning;
	if (!SavedLazy && Ar.IsLoading())
		for (INT t = 0; t < Textures.Num(); t++)
			if (UTexture* Page = Textures(t))
				for (INT m = 0; m < Page->Mips.Num(); m++)
					Page->Mips(m).DataArray.Load();
	GLazyLoad = SavedLazy;
	if (Ar.Ver() >= VER_FONT_REMAP)
	{
		if (!CharRemap)
			CharRemap = new FFontCharacterRemap;
		Ar << *CharRemap;
		Ar << IsRemapped;
	}
	else if (Ar.IsLoading())
		IsRemapped = 0;
	Scale = 1.f;
	if (Ar.IsLoading() && !Ar.IsError())
	{
		// A page index at or beyond the pages (an old font has at most 256
		// pages, one byte each) is refused.
		if (Textures.Num() > 256)
		{
			const INT Num = Textures.Num();
			Characters.Empty();
			Textures.Empty();
			appThrowf(TEXT("%s: %i pages, at most 256"), *GetFullName(), Num);
		}
		for (INT c = 0; c < Characters.Num(); c++)
			if (Characters(c).TextureIndex >= Textures.Num())
			{
				// Both numbers are copied first because the message needs them after the arrays
				// are emptied.
				const INT Index = Characters(c).TextureIndex, Pages = Textures.Num();
				Characters.Empty();
				Textures.Empty();
				appThrowf(TEXT("%s: glyph %i is on page %i of %i"), *GetFullName(), c, Index, Pages);
			}
	}
	unguard;
}

TCHAR UFont::RemapChar(TCHAR Ch) const
{
	if (IsRemapped)
	{
		if (const TCHAR* Found = CharRemap ? CharRemap->Find(Ch) : nullptr)
			return *Found;
		// A remapped font shows characters missing from its map as a tilde above 255 and as a
		// blank otherwise.
		return Ch > 255 ? TCHAR('~') : TCHAR(' ');
	}
	return Ch > 255 ? TCHAR('~') : Ch;
}

UBOOL UFont::GetGlyph(TCHAR Ch, const FFontCharacter*& OutGlyph, UTexture*& OutPage) const
{
	OutGlyph = nullptr;
	OutPage = nullptr;
	const INT Code = RemapChar(Ch);
	if (Code >= Characters.Num())
		return 0;
	const FFontCharacter& G = Characters(Code);
	// The load check accepts a null page, so it has to be caught here.
	if (G.TextureIndex >= Textures.Num() || !Textures(G.TextureIndex))
		return 0;
	// This points into Characters and goes stale once that array is emptied or reallocated.
	OutGlyph = &G;
	OutPage = Textures(G.TextureIndex);
	return 1;
}
