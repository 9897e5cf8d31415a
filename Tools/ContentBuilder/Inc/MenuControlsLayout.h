// The controls fixture's layout (System/MenuGame.q's ControlsMenu and
// FixtureController, Maps/MenuControls.krv): where each control sits on a
// 640 x 480 screen in pixels, the colours of the style's states, the
// panels, the pointer and the tip. The generator writes the page from
// these numbers and the run test predicts its pictures from the same ones.
#pragma once

namespace MenuControls
{
struct FRect
{
	float L, T, W, H;
	float R() const { return L + W; }
	float B() const { return T + H; }
};

// The page saved with its tree, and the controller class the tests name.
constexpr const char* PageName = "ControlsMenu";
constexpr const char* ControllerClass = "MenuGame.FixtureController";

constexpr FRect Go = {40.f, 40.f, 120.f, 32.f};
constexpr FRect Edit = {40.f, 100.f, 200.f, 28.f};
constexpr FRect Masked = {40.f, 140.f, 200.f, 28.f};
constexpr FRect Check = {40.f, 190.f, 24.f, 24.f};
// The tab control: two tabs on top, rows TabRow high; each panel is one
// solid box below the row.
constexpr FRect Tabs = {300.f, 40.f, 300.f, 260.f};
constexpr float TabRow = 24.f;
constexpr float FadeSeconds = 0.5f;
constexpr const char* TabCaptions[2] = {"One", "Two"};

// The controls' style: one solid image per state (stretched), white text.
constexpr unsigned char StateColors[5][3] = {
    {60, 60, 160}, {60, 200, 60}, {200, 160, 40}, {200, 40, 40}, {90, 90, 90},
};
constexpr unsigned char PanelColors[2][3] = {{40, 120, 200}, {200, 80, 160}};
// The tick of the check box and the selected context-menu row.
constexpr unsigned char TickColor[3] = {250, 250, 250};
// The pointer image: solid, PointerSize square, hot spot at its corner.
constexpr unsigned char PointerColor[3] = {255, 0, 255};
constexpr int PointerSize = 16;
// The tip of "Go": its box TipOffset pixels right of and below the
// pointer, its shadow at +3.
constexpr float TipOffset = 16.f;
constexpr float TipW = 90.f, TipH = 20.f;
constexpr unsigned char TipColor[3] = {250, 240, 150};
constexpr const char* TipText = "Press to go";
constexpr const char* ContextItems[3] = {"Alpha", "-", "Gamma"};
} // namespace MenuControls
