// Bitmap fonts: page textures, a glyph record per character code and an
// optional character remap. The package form has two version gates (old
// per-page glyph lists up to licensee version 28, the remap from package
// version 69); a loaded font is checked: every glyph's page exists.
#pragma once

#include "Core.h"
#include "ZrFontRecords.h"

class UTexture;

enum
{
	VER_FONT_PAGES_FLAT = 29, // licensee version of the flat glyph list
	VER_FONT_REMAP = 69,      // package version that stores the remap
};

class UFont : public UObject
{
	DECLARE_CLASS(UFont, UObject, 0, Engine)
public:
	TArray<FFontCharacter> Characters;
	TArray<UTexture*> Textures;
	// Made by the constructor (a map allocates, and the class's vtable copy
	// must not), freed by Destroy.
	FFontCharacterRemap* CharRemap = nullptr;
	INT IsRemapped = 0;
	INT Kerning = 0;
	FLOAT Scale = 1.f;

	UFont();
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

	// The code a character draws as: remapped or folded to '~' / ' '.
	TCHAR RemapChar(TCHAR Ch) const;
	// The glyph of a character and its page; false when it draws nothing
	// (no record, a page index beyond the pages, a null page).
	UBOOL GetGlyph(TCHAR Ch, const FFontCharacter*& OutGlyph, UTexture*& OutPage) const;
};
