// Screenshots of the client and the frame the test game should have drawn
// in them. The expected frame is computed from the same numbers the content
// builder writes the HUD and console script from (TestInterfaceLayout.h)
// and from the block glyph table of "DefaultFont" (BlockGlyphs.h), so no
// reference picture is kept: the grey back, the seven style tiles with the
// colours their blends give by the OpenGL blend equation, and the glyph
// cells of the HUD's line and the console's output and prompt lines.
#pragma once

#include "BlockGlyphs.h"
#include "ContentBuilder.h"
#include "TestInterfaceLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A 24- or 32-bit BMP: its size and pixels (R, G, B per pixel, top row
// first). Read fails on a file that is not (yet) a whole picture.
struct FPicture
{
	int Width = 0, Height = 0;
	std::vector<uint8_t> Rgb;
	bool Read(const std::string& Path)
	{
		std::ifstream F(Path, std::ios::binary);
		std::stringstream S;
		S << F.rdbuf();
		const std::string B = S.str();
		if (B.size() < 54 || B[0] != 'B' || B[1] != 'M')
			return false;
		auto U32 = [&](size_t At)
		{
			uint32_t V;
			memcpy(&V, B.data() + At, 4);
			return V;
		};
		auto U16 = [&](size_t At)
		{
			uint16_t V;
			memcpy(&V, B.data() + At, 2);
			return V;
		};
		const uint32_t Offset = U32(10);
		int32_t W, H;
		memcpy(&W, B.data() + 18, 4);
		memcpy(&H, B.data() + 22, 4);
		const int Bits = U16(28);
		if (W <= 0 || W > 16384 || H == 0 || H < -16384 || H > 16384 || (Bits != 24 && Bits != 32))
			return false;
		const bool BottomUp = H > 0;
		Width = W;
		Height = H > 0 ? H : -H;
		const size_t Bpp = Bits / 8, Row = (size_t(Width) * Bpp + 3) & ~size_t(3);
		if (Offset + Row * Height > B.size())
			return false;
		Rgb.resize(size_t(Width) * Height * 3);
		for (int y = 0; y < Height; y++)
		{
			const size_t Src = Offset + Row * size_t(BottomUp ? Height - 1 - y : y);
			for (int x = 0; x < Width; x++)
				for (int c = 0; c < 3; c++)
					Rgb[(size_t(y) * Width + x) * 3 + c] = uint8_t(B[Src + x * Bpp + 2 - c]);
		}
		return true;
	}
	const uint8_t* At(int X, int Y) const { return &Rgb[(size_t(Y) * Width + X) * 3]; }
};

// What a pixel of the expected frame is, and so how closely it must match.
enum class EFramePixel : uint8_t
{
	Solid, // a flat region drawn in the normal style: +-1
	Tile,  // a style tile's blended colour: +-2
	Glyph, // a glyph cell of a drawn line (dot or hole): +-2
	Left,  // not compared
};

// The colour a render style gives a texel of Texel drawn in white over Back,
// each channel 0..255 as a real number, by the blend of the style's
// frame-buffer mode: S the source colour, A its alpha, D the destination.
inline void StyleTileColour(int Style, const FFixtureTexel& Texel, double Back, double Out[3])
{
	const double Src[3] = {Texel.R / 255.0, Texel.G / 255.0, Texel.B / 255.0};
	const double A = Texel.A / 255.0, D = Back / 255.0;
	for (int c = 0; c < 3; c++)
	{
		const double S = Src[c];
		double V = S;
		switch (Style)
		{
		case 3: // translucent: ONE, ONE_MINUS_SRC_COLOR
			V = S + D * (1.0 - S);
			break;
		case 4: // modulated: DST_COLOR, SRC_COLOR
			V = D * S + S * D;
			break;
		case 5: // alpha: SRC_ALPHA, ONE_MINUS_SRC_ALPHA
			V = S * A + D * (1.0 - A);
			break;
		case 6: // additive: SRC_ALPHA, ONE
			V = S * A + D;
			break;
		case 7: // subtractive: ZERO, ONE_MINUS_SRC_COLOR
			V = D * (1.0 - S);
			break;
		default: // normal; masked: ONE, ZERO, and the texel's alpha passes 127
			break;
		}
		Out[c] = std::clamp(V, 0.0, 1.0) * 255.0;
	}
}

struct FExpectedFrame
{
	int Width = 0, Height = 0;
	std::vector<double> Rgb;
	std::vector<EFramePixel> Kind;

	FExpectedFrame(int W, int H) : Width(W), Height(H), Rgb(size_t(W) * H * 3), Kind(size_t(W) * H) {}

	void Set(int X, int Y, const double C[3], EFramePixel K)
	{
		if (X < 0 || Y < 0 || X >= Width || Y >= Height)
			return;
		for (int c = 0; c < 3; c++)
			Rgb[(size_t(Y) * Width + X) * 3 + c] = C[c];
		Kind[size_t(Y) * Width + X] = K;
	}
	// The pixels whose centres a rectangle from (X0, Y0) to (X1, Y1) covers.
	void Fill(float X0, float Y0, float X1, float Y1, const double C[3], EFramePixel K)
	{
		for (int y = int(std::ceil(Y0 - 0.5f)); y < int(std::ceil(Y1 - 0.5f)); y++)
			for (int x = int(std::ceil(X0 - 0.5f)); x < int(std::ceil(X1 - 0.5f)); x++)
				Set(x, y, C, K);
	}
	// One line of "DefaultFont" at (X, Y), unscaled, in white over what is
	// there: each character's whole cell, its dots white and its holes
	// showing the colour beneath (or, with bHolesLeft, not compared).
	void Text(int X, int Y, const std::u16string& Line, bool bHolesLeft = false)
	{
		const double White[3] = {255, 255, 255};
		for (size_t i = 0; i < Line.size(); i++)
			for (int Row = 0; Row < BLOCK_FONT_CELL_V; Row++)
				for (int Col = 0; Col < BLOCK_FONT_CELL_U; Col++)
				{
					const int PX = X + int(i) * BLOCK_FONT_CELL_U + Col, PY = Y + Row;
					if (PX < 0 || PY < 0 || PX >= Width || PY >= Height)
						continue;
					const double* Under = &Rgb[(size_t(PY) * Width + PX) * 3];
					const double Hole[3] = {Under[0], Under[1], Under[2]};
					const bool bDot = appBlockGlyphDot(INT(Line[i]), Col, Row);
					if (bDot || !bHolesLeft)
						Set(PX, PY, bDot ? White : Hole, EFramePixel::Glyph);
				}
	}
	// The row of the console's output line i (0 the oldest): the script's
	// float arithmetic, cut to whole pixels as text is.
	int OutputLineY(int i) const
	{
		return int(float(Height) * TESTCONSOLE_PROMPT_Y_SHARE -
		           TESTCONSOLE_LINE_STEP * float(TESTCONSOLE_OUTPUT_LINES - i));
	}
	// The HUD of the test game on a canvas of this size, the console's
	// output lines (the newest last; fewer than the console keeps leave the
	// older ones empty) and its prompt line with Typed after the prompt.
	void DrawTestInterface(const std::u16string& Typed, const std::vector<std::u16string>& Output = {})
	{
		// The script's own float arithmetic: Scale = ClipWidth / 640 and every
		// layout value times Scale.
		const float Scale = float(Width) / TESTHUD_BASE_WIDTH;
		const double Grey[3] = {TESTHUD_BACK_GREY * FIXTURE_HALF_ALPHA_TEXEL.R / 255.0,
		                        TESTHUD_BACK_GREY * FIXTURE_HALF_ALPHA_TEXEL.G / 255.0,
		                        TESTHUD_BACK_GREY * FIXTURE_HALF_ALPHA_TEXEL.B / 255.0};
		Fill(0, 0, float(Width), float(Height), Grey, EFramePixel::Solid);
		for (int Style = TESTHUD_FIRST_STYLE; Style <= TESTHUD_LAST_STYLE; Style++)
		{
			const float X = (TESTHUD_TILE_X + TESTHUD_TILE_STEP * float(Style - TESTHUD_FIRST_STYLE)) * Scale;
			const float Y = TESTHUD_TILE_Y * Scale, Size = TESTHUD_TILE_SIZE * Scale;
			double C[3];
			StyleTileColour(Style, FIXTURE_SOURCE_TEXEL, Grey[0], C);
			Fill(X, Y, X + Size, Y + Size, C, EFramePixel::Tile);
		}
		// Text goes at the pen cut to whole pixels.
		Text(int(TESTHUD_TEXT_X * Scale), int(TESTHUD_TEXT_Y * Scale), std::u16string(TESTHUD_TEXT));
		const int Skip = TESTCONSOLE_OUTPUT_LINES - int(Output.size());
		for (int i = std::max(0, Skip); i < TESTCONSOLE_OUTPUT_LINES; i++)
			Text(int(TESTCONSOLE_PROMPT_X), OutputLineY(i), Output[size_t(i - Skip)]);
		Text(int(TESTCONSOLE_PROMPT_X), int(float(Height) * TESTCONSOLE_PROMPT_Y_SHARE),
		     std::u16string(TESTCONSOLE_PROMPT) + Typed);
	}
	// The HUD with Test3D on over a view that is not compared: the dots of
	// its line of text and of the console's prompt line, and its screen
	// sprite's square, projected with the player's field of view Fov. The
	// lines and the portal have checks of their own.
	void DrawTest3DInterface(double Fov)
	{
		std::fill(Kind.begin(), Kind.end(), EFramePixel::Left);
		const float Scale = float(Width) / TESTHUD_BASE_WIDTH;
		Text(int(TESTHUD_TEXT_X * Scale), int(TESTHUD_TEXT_Y * Scale), std::u16string(TESTHUD_TEXT), true);
		Text(int(TESTCONSOLE_PROMPT_X), int(float(Height) * TESTCONSOLE_PROMPT_Y_SHARE),
		     std::u16string(TESTCONSOLE_PROMPT), true);
		double X0, Y0, X1, Y1;
		Test3DSpriteSquare(Fov, X0, Y0, X1, Y1);
		const double Red[3] = {TEST3D_SPRITE_COLOR.R, TEST3D_SPRITE_COLOR.G, TEST3D_SPRITE_COLOR.B};
		Fill(float(X0), float(Y0), float(X1), float(Y1), Red, EFramePixel::Tile);
	}
	// The screen sprite's square: its place seen from the origin along +X,
	// half its size each way along +Y (right) and +Z (up).
	void Test3DSpriteSquare(double Fov, double& X0, double& Y0, double& X1, double& Y1) const
	{
		const double Focal = Width / 2.0 / std::tan(Fov * 3.14159265358979323846 / 360.0);
		const FLOAT* At = TEST3D_SPRITE_AT;
		const double Half = TEST3D_SPRITE_TEXELS * TEST3D_SPRITE_DRAWSCALE / 2.0 * Focal / At[0];
		const double CX = Width / 2.0 + At[1] * Focal / At[0], CY = Height / 2.0 - At[2] * Focal / At[0];
		X0 = CX - Half, X1 = CX + Half, Y0 = CY - Half, Y1 = CY + Half;
	}
	// Leaves the rows of the console's output lines out of the comparison.
	void LeaveOutConsoleOutput()
	{
		LeaveOutRows(OutputLineY(0), OutputLineY(TESTCONSOLE_OUTPUT_LINES - 1) + BLOCK_FONT_CELL_V);
	}
	// Leaves the rows Y0 to Y1 (exclusive) out of the comparison.
	void LeaveOutRows(int Y0, int Y1)
	{
		for (int y = std::max(0, Y0); y < std::min(Height, Y1); y++)
			for (int x = 0; x < Width; x++)
				Kind[size_t(y) * Width + x] = EFramePixel::Left;
	}
	// Whether a pixel has a neighbour (of the eight) of another expected
	// colour: rasterisation may put such a pixel on either side.
	bool AtEdge(int X, int Y) const
	{
		const double* C = &Rgb[(size_t(Y) * Width + X) * 3];
		for (int dy = -1; dy <= 1; dy++)
			for (int dx = -1; dx <= 1; dx++)
			{
				const int NX = X + dx, NY = Y + dy;
				if (NX < 0 || NY < 0 || NX >= Width || NY >= Height)
					continue;
				const double* N = &Rgb[(size_t(NY) * Width + NX) * 3];
				if (N[0] != C[0] || N[1] != C[1] || N[2] != C[2])
					return true;
			}
		return false;
	}
};

// How a picture differs from the expected frame: the pixels outside their
// kind's tolerance (glyph cells always count; solid and tile pixels count
// unless they sit at an edge), and the edge pixels more than 8 off.
struct FFrameComparison
{
	long Solid = 0, Tile = 0, Glyph = 0, Edge = 0, Pixels = 0;
	std::string Samples; // the first few differing pixels
	bool Passes() const { return Solid == 0 && Tile == 0 && Glyph == 0 && Edge * 200 <= Pixels; }
	std::string Describe() const
	{
		return "solid " + std::to_string(Solid) + ", tile " + std::to_string(Tile) + ", glyph " +
		       std::to_string(Glyph) + ", edge " + std::to_string(Edge) + " of " + std::to_string(Pixels) +
		       " pixels differ; first: " + Samples;
	}
};

// Compares the pixels of Picture in the rectangle (X0, Y0)-(X1, Y1)
// (exclusive; the whole frame by default) with Expected.
inline FFrameComparison CompareFrame(const FPicture& Picture, const FExpectedFrame& Expected, int X0 = 0, int Y0 = 0,
                                     int X1 = -1, int Y1 = -1)
{
	FFrameComparison R;
	if (Picture.Width != Expected.Width || Picture.Height != Expected.Height)
	{
		R.Solid = 1;
		R.Samples = "the sizes differ";
		return R;
	}
	X1 = X1 < 0 ? Expected.Width : std::min(X1, Expected.Width);
	Y1 = Y1 < 0 ? Expected.Height : std::min(Y1, Expected.Height);
	int Shown = 0;
	for (int y = std::max(0, Y0); y < Y1; y++)
		for (int x = std::max(0, X0); x < X1; x++)
		{
			const EFramePixel K = Expected.Kind[size_t(y) * Expected.Width + x];
			if (K == EFramePixel::Left)
				continue;
			R.Pixels++;
			const uint8_t* Got = Picture.At(x, y);
			const double* Want = &Expected.Rgb[(size_t(y) * Expected.Width + x) * 3];
			double Off = 0;
			for (int c = 0; c < 3; c++)
				Off = std::max(Off, std::fabs(double(Got[c]) - Want[c]));
			const double Tolerance = K == EFramePixel::Solid ? 1.0 : 2.0;
			// Expected colours are real numbers; a channel is stored rounded.
			if (Off <= Tolerance + 0.5)
				continue;
			long* Count = nullptr;
			if (K == EFramePixel::Glyph)
				Count = &R.Glyph;
			else if (Expected.AtEdge(x, y))
				Count = Off > 8.5 ? &R.Edge : nullptr;
			else
				Count = K == EFramePixel::Solid ? &R.Solid : &R.Tile;
			if (!Count)
				continue;
			++*Count;
			if (Shown++ < 8)
				R.Samples += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(Got[0]) +
				             " " + std::to_string(Got[1]) + " " + std::to_string(Got[2]) + " want " +
				             std::to_string(int(std::lround(Want[0]))) + " " +
				             std::to_string(int(std::lround(Want[1]))) + " " +
				             std::to_string(int(std::lround(Want[2]))) + "; ";
		}
	return R;
}
