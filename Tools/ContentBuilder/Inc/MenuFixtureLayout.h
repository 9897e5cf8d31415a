// The menu fixture's layout (System/MenuGame.q): the page's tree of boxes,
// their dimensions and draw weights, and the style's state colours. The
// generator writes the package from these numbers and the GUI's picture
// tests compute the rectangles they expect from the same ones.
#pragma once

namespace MenuFixture
{
struct FBoxLayout
{
	const char* Name;
	float Left, Top, Width, Height; // WinLeft, WinTop, WinWidth, WinHeight
	float DrawWeight;
	unsigned char MenuState;
	bool bInPanel; // bound and scaled to the panel
	const char* Caption;
};

// The page (FixturePage) saved with the tree.
constexpr const char* PageName = "FixtureMenu";
// The panel, a child of the page.
constexpr FBoxLayout Panel = {"MainPanel", 0.25f, 0.25f, 0.5f, 0.5f, 0.f, 0, false, ""};

// The boxes, in the order the page's and the panel's properties name them.
constexpr FBoxLayout Boxes[] = {
    {"InnerBox", 0.1f, 0.1f, 0.4f, 0.2f, 0.f, 0, true, "In"},
    {"PixelBox", 400.f, 300.f, 64.f, 32.f, 0.f, 1, false, "Px"},
    {"LowBox", 0.05f, 0.8f, 0.2f, 0.12f, 0.2f, 2, false, "Lo"},
    {"HighBox", 0.15f, 0.84f, 0.2f, 0.12f, 0.5f, 3, false, "Hi"},
    {"DisabledBox", 0.8f, 0.05f, 0.15f, 0.1f, 0.f, 4, false, "Off"},
};
constexpr int NumBoxes = sizeof(Boxes) / sizeof(Boxes[0]);

// The state images' colours (R, G, B), states 0 to 4; each image is solid,
// drawn stretched (mode 1) in white.
constexpr unsigned char StateColors[5][3] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {90, 40, 140},
};
// The captions' colour, every state.
constexpr unsigned char TextColor[3] = {255, 255, 255};
// The fonts the style's GUI font names.
constexpr const char* FontNames[] = {"Fonts.SmallFont", "Fonts.MediumFont"};

// What the tests expect: a screen rectangle in pixels.
struct FRect
{
	float L, T, W, H;
	float R() const { return L + W; }
	float B() const { return T + H; }
	// Whether the pixel (its centre) lies inside, with Margin pixels kept
	// off the edges (negative: grown).
	bool Holds(int X, int Y, float Margin = 0.f) const
	{
		const float CX = X + 0.5f, CY = Y + 0.5f;
		return CX > L + Margin && CX < R() - Margin && CY > T + Margin && CY < B() - Margin;
	}
};

// A box's rectangle on a ScreenW x ScreenH screen by the rules of fractions
// and pixels: a size below 2 and a position between -2 and 2 are fractions
// of the screen (of the panel, for boxes bound and scaled to it), other
// values pixels (a bound box's from the panel's corner).
inline FRect ExpectedRect(const FBoxLayout& L, float ScreenW, float ScreenH)
{
	const FRect Screen{0, 0, ScreenW, ScreenH};
	const FRect Owner = L.bInPanel ? ExpectedRect(Panel, ScreenW, ScreenH) : Screen;
	auto Pos = [](float V, float Base, float Extent) { return V > -2.f && V < 2.f ? Base + Extent * V : Base + V; };
	auto Size = [](float V, float Extent) { return V < 2.f ? Extent * V : V; };
	return FRect{Pos(L.Left, Owner.L, Owner.W), Pos(L.Top, Owner.T, Owner.H), Size(L.Width, Owner.W),
	             Size(L.Height, Owner.H)};
}
} // namespace MenuFixture
