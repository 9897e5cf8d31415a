// The project's own block glyphs: one 5 x 7 dot pattern for every code
// from 32 to 126, drawn by the splash picture and the block fonts.
#pragma once

#include "Core.h"

enum
{
	BLOCK_GLYPH_W = 5,
	BLOCK_GLYPH_H = 7,
	BLOCK_GLYPH_FIRST = 32,
	BLOCK_GLYPH_LAST = 126,
};

// Row Row (0 the top) of the glyph of Code: bit 4 is the leftmost dot, bit
// 0 the rightmost. 0 for a code without a glyph or a row outside 0..6.
BYTE appBlockGlyphRow(INT Code, INT Row);
// Whether the dot at (Col, Row) of the glyph of Code is set.
UBOOL appBlockGlyphDot(INT Code, INT Col, INT Row);
