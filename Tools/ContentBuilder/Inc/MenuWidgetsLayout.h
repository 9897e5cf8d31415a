// The widgets fixture's layout (System/MenuGame.q's page WidgetsMenu and
// its classes, Maps/MenuWidgets.krv with its HUD): where each control sits
// on a 640 x 480 screen in pixels, the numbers that shape it, the colours
// it is drawn in and the lines its scripts log. The generator writes the
// page and the HUD from these numbers and the run test predicts its
// pictures from the same ones. Every control's style is one solid colour
// for all states, so that hovering and focus change nothing on screen.
#pragma once

#include "MenuControlsLayout.h"

namespace MenuWidgets
{
// Pixel rectangles as the controls fixture gives them.
using MenuControls::FRect;
using FRGB = unsigned char[3];

// The page saved with its tree; the controller is the controls fixture's.
constexpr const char* PageName = "WidgetsMenu";
constexpr const char* ControllerClass = "MenuGame.FixtureController";
// Logged by the HUD once it opened the page.
constexpr const char* OpenedLine = "MenuWidgets opened";

// The text of every control is drawn in the block font (one colour per
// dot, no smoothing), found by this key among the controller's fonts.
constexpr const char* BlockFontKey = "WidgetsBlockFont";
constexpr const char* BlockFontName = "Fonts.TinyFont";

// A label without a style: background, the shadow copy ShadowShift right
// of and below the text, the text.
constexpr FRect Label = {20.f, 20.f, 200.f, 20.f};
constexpr const char* LabelCaption = "Shadowed label";
constexpr float ShadowShift[2] = {1.f, 1.f};
constexpr FRGB LabelBack = {20, 20, 60};
constexpr FRGB LabelText = {250, 250, 120};
constexpr FRGB ShadowTint = {220, 40, 160};

// A border with its caption.
constexpr FRect Border = {20.f, 50.f, 200.f, 40.f};
constexpr const char* BorderCaption = "Section";
constexpr FRGB BorderColor = {90, 60, 30};

// An option row: its label and its control (a check box) side by side,
// the label LabelShare of the row, the control the rest (ControlShare -1).
constexpr FRect Option = {20.f, 100.f, 200.f, 24.f};
constexpr float OptionLabelShare = 0.5f;
constexpr FRGB OptionLabelColor = {60, 110, 60};
constexpr FRGB OptionControlColor = {150, 150, 40};

// A slider from 0 to 100 whose marker script places at the middle.
constexpr FRect Slider = {20.f, 134.f, 200.f, 20.f};
constexpr float SliderMarkerX = 120.f;
constexpr FRGB SliderTrackColor = {70, 70, 90};
constexpr FRGB SliderFillColor = {0, 160, 160};
constexpr FRGB SliderMarkerColor = {240, 120, 0};

// An image of ImageSize x ImageSize texels in style 0, bottom right.
constexpr FRect Image = {20.f, 164.f, 100.f, 50.f};
constexpr int ImageSize = 64;
constexpr FRGB ImageColor = {120, 200, 240};

// The button that opens the web address.
constexpr FRect Web = {130.f, 164.f, 90.f, 30.f};
constexpr const char* WebURL = "http://127.0.0.1/zr";
constexpr FRGB WebColor = {100, 40, 140};

// The progress bar: a caption of CaptionWidth of the width, the value
// text ("30/60") in the last ValueWidth pixels, BarPadding off the bar.
constexpr FRect Progress = {20.f, 224.f, 200.f, 20.f};
constexpr float ProgressCaptionWidth = 0.25f;
constexpr float ProgressValueWidth = 40.f;
constexpr float ProgressPadding = 10.f;
constexpr float ProgressValue = 30.f;
constexpr float ProgressHigh = 60.f;
constexpr const char* ProgressCaption = "Load";
constexpr FRGB ProgressText = {200, 255, 200};
constexpr FRGB ProgressBack = {40, 40, 100};
constexpr FRGB BarColor = {250, 80, 40};

// The list box: ListItems rows of ListRow pixels in a list whose style is
// ListInset pixels in on every side, a vertical scroll bar ScrollWidth
// wide; a wheel step scrolls by the bar's Step rows.
constexpr FRect ListBox = {240.f, 20.f, 200.f, 104.f};
constexpr float ListRow = 20.f;
constexpr int ListInset = 2;
constexpr int ListItems = 20;
constexpr float ScrollWidth = 16.f;
constexpr int WheelStep = 5;
constexpr FRGB ListColor = {30, 80, 110};
constexpr FRGB ListSelection = {180, 180, 60};
constexpr FRGB ScrollZoneColor = {80, 30, 30};
constexpr FRGB ScrollButtonColor = {120, 120, 120};
constexpr FRGB GripColor = {250, 200, 0};

// The vertical splitter and its two solid panes.
constexpr FRect Splitter = {240.f, 140.f, 200.f, 200.f};
constexpr float SplitFraction = 0.5f;
constexpr float SplitBar = 6.f;
constexpr FRGB PaneColors[2] = {{200, 60, 60}, {60, 60, 200}};
constexpr FRGB SplitBarColor = {255, 160, 200};

// The combo box at the bottom edge: a value box, the square drop button
// and a drop list of ComboItems rows (at most ComboMaxRows), hidden until
// the button is clicked.
constexpr FRect Combo = {240.f, 450.f, 200.f, 30.f};
constexpr int ComboItems = 4;
constexpr int ComboMaxRows = 8;
constexpr int ComboListInset = 2;
constexpr FRGB ComboValueColor = {90, 90, 90};
constexpr FRGB ComboButtonColor = {60, 140, 200};
constexpr FRGB ComboListColor = {140, 40, 40};

// The HUD, in the right quarter. The digit image: HUD_DIGIT_ENTRIES cells
// of DigitW x DigitH texels side by side (0-9, then the minus sign), each
// of its own colour.
constexpr int DigitW = 10, DigitH = 16;
constexpr int DigitImageW = 128, DigitImageH = 16;
constexpr FRGB DigitColors[11] = {
    {255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {255, 255, 0}, {0, 255, 255}, {160, 0, 255},
    {128, 0, 0},   {0, 128, 0},   {0, 0, 128},    {128, 128, 0}, {255, 128, 0},
};
// Two numbers of NumberPositions positions at texel scale 1, top-left
// pivot: filled with zeros, and with blanks.
constexpr int Number = -5;
constexpr int NumberPositions = 3;
constexpr float ZeroPadAt[2] = {0.8125f, 0.125f};
constexpr float BlankPadAt[2] = {0.8125f, 0.25f};
// The sprite: SpriteSize texels square in four bands of its own colours
// (top to bottom), centred on SpriteAt, only the bottom SpriteFill drawn.
constexpr int SpriteSize = 32;
constexpr FRGB SpriteBands[4] = {{10, 200, 90}, {200, 10, 90}, {90, 10, 200}, {230, 230, 30}};
constexpr float SpriteAt[2] = {0.875f, 0.5f};
constexpr float SpriteFill = 0.25f;

// The flat panels drawn first, in BackdropColor: the page's behind each
// column of controls (the left one as deep as the progress bar's column
// with a margin, the right one to the screen's bottom edge), the HUD's
// behind its numbers and sprite, so that whatever lies between and around
// the controls and widgets is one known colour; the lit room shows
// around the panels.
constexpr FRect Backdrops[2] = {{10.f, 10.f, 220.f, 300.f}, {230.f, 10.f, 220.f, 470.f}};
constexpr FRect HudBackdrop = {504.f, 48.f, 88.f, 224.f};
constexpr FRGB BackdropColor = {96, 128, 96};
// Whether the pixel at X, Y lies on one of the backdrops.
inline bool OnBackdrop(int X, int Y)
{
	const FRect All[] = {Backdrops[0], Backdrops[1], HudBackdrop};
	for (const FRect& R : All)
		if (float(X) >= R.L && float(X) < R.R() && float(Y) >= R.T && float(Y) < R.B())
			return true;
	return false;
}
// The room's light, high above the player's view at the room's centre.
constexpr float RoomLight[3] = {0.f, 0.f, 150.f};

// Lines the fixture's scripts log.
constexpr const char* RenderDeviceLine = "WidgetsMenu SetRenderDevice ";
constexpr const char* StoredDevice = "NullDrv.NullRenderDevice";
constexpr const char* ForgedDevice = "X\n[Forged]";
constexpr const char* ListClickLine = "WidgetsList click ";
constexpr const char* ListTopLine = "WidgetsList top ";
constexpr const char* DroppedLine = "WidgetsCombo dropped";
constexpr const char* SplitterLine = "WidgetsSplitter released ";
constexpr const char* WebLine = "WidgetsWeb clicked";
} // namespace MenuWidgets
