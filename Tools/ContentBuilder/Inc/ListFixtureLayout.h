// The list fixture's layout (Maps/ListFixture.krv: its game and the page
// ListsPage): where each list sits on a 640 x 480 screen in pixels, the
// colours of the rows and images, the texts. The generator writes the page
// from these numbers and the run test predicts its pictures and
// rectangles from the same ones.
#pragma once

#include "MenuControlsLayout.h"

namespace ListFixture
{
// Pixel rectangles as the controls fixture gives them.
using MenuControls::FRect;

constexpr const char* PackageName = "ListFixture";
constexpr const char* PageName = "ListsPage";

// The multi-column list box: a header on top ("Name", "Size"), sorted by
// column 0; the rows drawn by script: a band in their row's colour, their
// name and size in white, each centred in its column as the headings are.
constexpr FRect Columns = {20.f, 20.f, 260.f, 120.f};
constexpr float ColumnWidths[2] = {140.f, 120.f};
constexpr const char* Headings[2] = {"Name", "Size"};
constexpr const char* RowNames[3] = {"Beta", "alpha", "Gamma"};
constexpr const char* RowSizes[3] = {"48 KB", "130 KB", "7 KB"};
constexpr unsigned char RowColors[3][3] = {{40, 200, 40}, {200, 40, 40}, {40, 40, 200}};

// The image grid: 2 x 3 fixed cells, six elements of solid 64 x 64
// images but element 2, element 4 locked.
constexpr FRect Grid = {300.f, 20.f, 300.f, 200.f};
constexpr int GridRows = 2, GridCols = 3;
constexpr int GridElements = 6;
constexpr int NoImage = 2, Locked = 4;
constexpr unsigned char GridColors[6][3] = {
    {220, 60, 60}, {60, 220, 60}, {0, 0, 0}, {60, 60, 220}, {220, 220, 60}, {220, 60, 220},
};

// The scroll text: narrow enough that the address breaks over two lines;
// in the screen's upper left quarter, where the run test's pointer reaches
// in one step.
constexpr FRect Scroll = {20.f, 150.f, 120.f, 80.f};
constexpr const char* Address = "http://example.invalid/maps";
constexpr const char* ScrollText = "http://example.invalid/maps lists the maps";

// The multi-option list: six check boxes in two columns filled by column,
// rows a sixteenth of the screen's height, a fifth of each row padding.
// Each option is its label ("Option <i>", white, on the left
// OptionLabelShare of the option) and a square check box as high as the
// option at its right end: a light face, the odd options' tick a dark
// square CheckInset in from its edges.
constexpr FRect Options = {300.f, 260.f, 300.f, 150.f};
constexpr int NumOptions = 6;
constexpr int OptionColumns = 2;
constexpr float OptionScaling = 1.f / 16.f;
constexpr float OptionPadding = 0.2f;
constexpr float OptionLabelShare = 0.6f;
constexpr unsigned char CheckFace[3] = {200, 200, 210};
constexpr unsigned char CheckTick[3] = {30, 110, 50};
constexpr int CheckInset = 5;

// The frames the list waits after a sort before it asks for its shot.
constexpr int ShotTicks = 3;
} // namespace ListFixture
