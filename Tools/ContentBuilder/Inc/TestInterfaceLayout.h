// Where the test game's HUD and console draw, and the colours of the
// fixture textures they draw with. The builders of TestHUD and TestConsole
// write their script from these numbers, and the client's picture tests
// compute the frame they expect from the same numbers, so the two cannot
// drift apart.
#pragma once

#include "Core.h"

// The HUD's layout is given for a canvas TESTHUD_BASE_WIDTH wide; every
// position and size is multiplied by ClipWidth / TESTHUD_BASE_WIDTH. Text
// is not scaled: its glyphs keep their size, only its pen moves.
inline constexpr FLOAT TESTHUD_BASE_WIDTH = 640.f;

// The grey back: "Materials.HalfAlpha" over the whole canvas in the normal
// style, drawn in this grey; the HalfAlpha texel is white, so the back is
// the grey itself.
inline constexpr BYTE TESTHUD_BACK_GREY = 128;
inline constexpr FLOAT TESTHUD_BACK_UL = 16.f;

// One "Materials.Source" tile in each render style 1-7, in a row: style s
// at (TILE_X + TILE_STEP * (s - 1), TILE_Y), TILE_SIZE square, the whole
// texture (TILE_UL texels) across it, in white.
inline constexpr FLOAT TESTHUD_TILE_X = 16.f;
inline constexpr FLOAT TESTHUD_TILE_STEP = 80.f;
inline constexpr FLOAT TESTHUD_TILE_Y = 96.f;
inline constexpr FLOAT TESTHUD_TILE_SIZE = 64.f;
inline constexpr FLOAT TESTHUD_TILE_UL = 64.f;
inline constexpr INT TESTHUD_FIRST_STYLE = 1;
inline constexpr INT TESTHUD_LAST_STYLE = 7;

// The HUD's line of text, white, in "DefaultFont".
inline constexpr FLOAT TESTHUD_TEXT_X = 16.f;
inline constexpr FLOAT TESTHUD_TEXT_Y = 32.f;
inline constexpr const TCHAR* TESTHUD_TEXT = TEXT("Hello 0123");

// The console's prompt and typed line, white, in "DefaultFont": PROMPT
// followed by the typed text at (PROMPT_X, ClipHeight * PROMPT_Y_SHARE).
inline constexpr FLOAT TESTCONSOLE_PROMPT_X = 8.f;
inline constexpr FLOAT TESTCONSOLE_PROMPT_Y_SHARE = 0.9f;
inline constexpr const TCHAR* TESTCONSOLE_PROMPT = TEXT("> ");

// The console's last OUTPUT_LINES output lines (what commands print to the
// viewport), oldest first, white, in "DefaultFont", above the prompt: line
// i (0 the oldest) at (PROMPT_X, ClipHeight * PROMPT_Y_SHARE - LINE_STEP *
// (OUTPUT_LINES - i)).
inline constexpr INT TESTCONSOLE_OUTPUT_LINES = 4;
inline constexpr FLOAT TESTCONSOLE_LINE_STEP = 12.f;

// The flat fixture textures of the "Materials" package (every texel the
// same), as R, G, B, A.
struct FFixtureTexel
{
	BYTE R, G, B, A;
};
inline constexpr FFixtureTexel FIXTURE_SOURCE_TEXEL = {200, 100, 50, 128};
inline constexpr FFixtureTexel FIXTURE_HALF_ALPHA_TEXEL = {255, 255, 255, 128};

// The projector fixtures of "Materials": "DecalSquare" is DECAL_SIZE texels
// square, every texel DECAL_TEXEL but a clear (0, 0, 0, 0) border one texel
// wide, clamped in U and V, so a decal's square ends sharply where its
// border begins. "BlobShadow" is BLOB_SIZE square and clamped: white and
// opaque outside a disc of BLOB_RADIUS texels about its centre, BLOB_TEXEL
// inside, for a modulating projector to darken the floor by half.
inline constexpr INT FIXTURE_DECAL_SIZE = 64;
inline constexpr FFixtureTexel FIXTURE_DECAL_TEXEL = {40, 200, 230, 255};
inline constexpr INT FIXTURE_BLOB_SIZE = 32;
inline constexpr FLOAT FIXTURE_BLOB_RADIUS = 12.f;
inline constexpr FFixtureTexel FIXTURE_BLOB_TEXEL = {128, 128, 128, 255};

// With [TestGame.TestHUD] Test3D=True (off by default) the HUD leaves the
// player's view showing (no back, no tiles) and draws its line of text as
// above, then, in this order: a Draw3DLine (its world points in
// FixtureRoomLayout.h) in LINE3D_COLOR; a DrawCanvasLine from (X0, Y0) to
// (X1, Y1) of CANVAS_LINE in CANVAS_LINE_COLOR; a DrawPortal of
// FixtureRoomLayout.h's portal camera into the canvas's top-right quarter
// (ClipWidth / 2, 0, ClipWidth / 2, ClipHeight / 2 cut to whole pixels);
// and its screen sprite by DrawScreenActor with the depth cleared: an
// unlit opaque sprite of "Materials.Red" (SPRITE_TEXELS square, drawn
// SPRITE_TEXELS x SPRITE_DRAWSCALE units across) at SPRITE_AT in screen
// space, where the eye is at the origin looking along +X with the player's
// field of view (+Y right, +Z up).
struct FTestHUDLine
{
	FLOAT X0, Y0, X1, Y1;
};
inline constexpr FFixtureTexel TEST3D_LINE3D_COLOR = {255, 0, 255, 255};
inline constexpr FTestHUDLine TEST3D_CANVAS_LINE = {24.f, 64.f, 296.f, 96.f};
inline constexpr FFixtureTexel TEST3D_CANVAS_LINE_COLOR = {255, 128, 0, 255};
inline constexpr FFixtureTexel TEST3D_SPRITE_COLOR = {255, 0, 0, 255};
inline constexpr INT TEST3D_SPRITE_TEXELS = 4;
inline constexpr FLOAT TEST3D_SPRITE_DRAWSCALE = 12.f;
inline constexpr FLOAT TEST3D_SPRITE_AT[3] = {400.f, 160.f, -100.f};
