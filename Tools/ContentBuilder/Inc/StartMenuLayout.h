// The start menus' layout (System/KorrinMenus.q): where each page's controls
// sit as fractions of the screen, their captions and the style's colours.
// The generator writes the package from these numbers and the menu tests
// compute the rectangles they expect from the same ones.
#pragma once

namespace StartMenu
{
// A control's place: WinLeft, WinTop, WinWidth, WinHeight as fractions of
// the screen.
struct FPlace
{
	float Left, Top, Width, Height;
};

// The main menu's buttons, top to bottom.
constexpr FPlace Buttons[] = {
    {0.35f, 0.30f, 0.30f, 0.08f},
    {0.35f, 0.42f, 0.30f, 0.08f},
    {0.35f, 0.54f, 0.30f, 0.08f},
    {0.35f, 0.66f, 0.30f, 0.08f},
};
constexpr int NumButtons = sizeof(Buttons) / sizeof(Buttons[0]);
constexpr const char* ButtonCaptions[NumButtons] = {"Play", "Join", "Settings", "Quit"};

// The map page: the list and the Back button under it.
constexpr FPlace MapList = {0.25f, 0.15f, 0.50f, 0.55f};
constexpr FPlace MapBack = {0.35f, 0.75f, 0.30f, 0.08f};
// The join page: the address box, Join, Back and the line that says why a
// text was not joined.
constexpr FPlace JoinAddress = {0.20f, 0.35f, 0.60f, 0.08f};
constexpr FPlace JoinButton = {0.35f, 0.47f, 0.30f, 0.08f};
constexpr FPlace JoinBack = {0.35f, 0.59f, 0.30f, 0.08f};
constexpr FPlace JoinStatus = {0.10f, 0.71f, 0.80f, 0.08f};
// The failure page: its two lines and Back.
constexpr FPlace FailureLines[2] = {{0.10f, 0.30f, 0.80f, 0.08f}, {0.10f, 0.40f, 0.80f, 0.08f}};
constexpr FPlace FailureBack = {0.35f, 0.59f, 0.30f, 0.08f};

// The settings page: the sizes SETRES is offered (a list under its
// heading; the first row is the one a test picks), the current size under
// it, the volume slider (0 at its left edge, 1 at its right) under the
// label that names it and shows its value, the screenshot key's button and
// Back. Everything lies within the top-left 80% of the screen, so that it
// stays on a 640 x 480 screen when the window grows to 800 x 600.
constexpr const char* Resolutions[] = {"800x600", "1024x768", "640x480"};
constexpr int NumResolutions = sizeof(Resolutions) / sizeof(Resolutions[0]);
constexpr FPlace ResolutionHeading = {0.10f, 0.07f, 0.30f, 0.07f};
constexpr FPlace ResolutionList = {0.10f, 0.15f, 0.30f, 0.25f};
constexpr FPlace ResolutionShown = {0.10f, 0.44f, 0.30f, 0.08f};
constexpr FPlace VolumeLabel = {0.45f, 0.07f, 0.30f, 0.07f};
constexpr FPlace VolumeSlider = {0.45f, 0.15f, 0.30f, 0.08f};
constexpr FPlace ShotKeyButton = {0.45f, 0.30f, 0.30f, 0.08f};
constexpr FPlace SettingsBack = {0.35f, 0.62f, 0.30f, 0.08f};
// The slider's marker: its image's size (the style's), scaled by the
// screen's width / 1024 and height / 768.
constexpr float MarkerSize = 12.f;
// The settings page's texts: the list's heading, the volume label's and
// the current size's beginnings (the value follows).
constexpr const char* ResolutionHeadingText = "Window size";
constexpr const char* VolumeLabelText = "Sound volume: ";
constexpr const char* ResolutionShownText = "Now ";

// The controls' state images' colours (R, G, B), states 0 to 4 (blurry,
// watched, focused, pressed, disabled): each solid, drawn stretched.
constexpr unsigned char StateColors[5][3] = {
    {36, 58, 104}, {64, 100, 170}, {84, 128, 200}, {24, 36, 70}, {70, 70, 70},
};
// The captions' colour, every state.
constexpr unsigned char TextColor[3] = {240, 240, 240};
// The list's selected row.
constexpr unsigned char SelectedColor[3] = {150, 110, 40};
// The pointer: a solid square of this colour and size in pixels.
constexpr unsigned char PointerColor[3] = {250, 250, 250};
constexpr int PointerSize = 8;

// The controller class and the pages the shipped configuration names.
constexpr const char* ControllerClass = "KorrinMenus.MenuController";
constexpr const char* MainMenuName = "KorrinMenus.MainMenu";
constexpr const char* MapPageName = "KorrinMenus.MapPage";
constexpr const char* JoinPageName = "KorrinMenus.JoinPage";
constexpr const char* FailurePageName = "KorrinMenus.FailurePage";
constexpr const char* SettingsPageName = "KorrinMenus.SettingsPage";

// A place in pixels on a ScreenW x ScreenH screen.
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
inline FRect OnScreen(const FPlace& P, float ScreenW, float ScreenH)
{
	return FRect{P.Left * ScreenW, P.Top * ScreenH, P.Width * ScreenW, P.Height * ScreenH};
}
} // namespace StartMenu
