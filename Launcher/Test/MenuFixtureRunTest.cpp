// The MenuFixture map on the real program under a virtual X server (Xvfb
// with Mesa), in a fresh home: its HUD lays the menu fixture's saved page
// out at the canvas's size, logs each component's rectangle once and then
// takes the screenshot "Shot". The logged rectangles are those the layout
// gives by the rules of fractions and pixels, and the screenshot shows each
// box's state colour inside its rectangle. Skipped when Xvfb is not on PATH.
#include "MenuFixtureLayout.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace ZrXvfb;

namespace
{
// Each logged "MenuFixture <package>.<name> at L,T,W,H", by name, with the
// number of times it was logged.
struct FLoggedRect
{
	MenuFixture::FRect Rect{-1, -1, -1, -1};
	int Times = 0;
};
std::map<std::string, FLoggedRect> LoggedRects(const std::string& Log)
{
	std::map<std::string, FLoggedRect> Out;
	const std::string Key = "MenuFixture ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		char Name[64] = {};
		float L, T, W, H;
		if (sscanf(Log.c_str() + At + Key.size(), "MenuGame.%63s at %f,%f,%f,%f", Name, &L, &T, &W, &H) == 5)
		{
			FLoggedRect& R = Out[Name];
			R.Rect = {L, T, W, H};
			R.Times++;
		}
	}
	return Out;
}

bool SameRGB(const BYTE* P, const unsigned char* RGB)
{
	return P[0] == RGB[0] && P[1] == RGB[1] && P[2] == RGB[2];
}

class MenuFixtureRun : public FXvfbRunTest
{
};
} // namespace

TEST_F(MenuFixtureRun, TheHUDLogsTheLayoutsRectanglesAndTheShotShowsTheBoxes)
{
	std::vector<BYTE> Frame;
	std::string Log;
	RunUntil({"MenuFixture", "-windowed"}, "MenuFixture shot", 0, Frame, Log);
	ASSERT_NE(Log.find("MenuFixture shot"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	const FBitmap Shot = ReadBitmap(ZrKorrin::UserDir(Root) + "../ScreenShots/Shot.bmp");
	ASSERT_GT(Shot.Width, 0) << "no Shot.bmp";

	// The rectangles, at the size of the screen the HUD drew on.
	const std::map<std::string, FLoggedRect> Logged = LoggedRects(Log);
	std::vector<MenuFixture::FBoxLayout> All(MenuFixture::Boxes, MenuFixture::Boxes + MenuFixture::NumBoxes);
	All.push_back(MenuFixture::Panel);
	for (const MenuFixture::FBoxLayout& B : All)
	{
		const auto It = Logged.find(B.Name);
		ASSERT_NE(It, Logged.end()) << B.Name << "\n" << Log;
		EXPECT_EQ(It->second.Times, 1) << B.Name;
		const MenuFixture::FRect E = MenuFixture::ExpectedRect(B, float(Shot.Width), float(Shot.Height));
		const MenuFixture::FRect& G = It->second.Rect;
		EXPECT_NEAR(G.L, E.L, 0.01f) << B.Name;
		EXPECT_NEAR(G.T, E.T, 0.01f) << B.Name;
		EXPECT_NEAR(G.W, E.W, 0.01f) << B.Name;
		EXPECT_NEAR(G.H, E.H, 0.01f) << B.Name;
	}

	// Inside each box (a pixel off its edges) its state's colour, save for
	// its caption; never another box's; the heavier of the overlapping pair
	// covers the overlap.
	std::vector<MenuFixture::FRect> Rects;
	for (const MenuFixture::FBoxLayout& B : All)
		Rects.push_back(MenuFixture::ExpectedRect(B, float(Shot.Width), float(Shot.Height)));
	const int Low = 2, High = 3;
	for (int b = 0; b < MenuFixture::NumBoxes; b++)
	{
		const unsigned char* Own = MenuFixture::StateColors[MenuFixture::Boxes[b].MenuState];
		int Inside = 0, Mine = 0, Foreign = 0;
		for (int y = 0; y < Shot.Height; y++)
			for (int x = 0; x < Shot.Width; x++)
			{
				if (!Rects[b].Holds(x, y, 1.f) || (b == Low && Rects[High].Holds(x, y, -1.f)))
					continue;
				Inside++;
				const BYTE* P = Shot.At(x, y);
				if (SameRGB(P, Own))
					Mine++;
				else
					for (int s = 0; s < 5; s++)
						Foreign += SameRGB(P, MenuFixture::StateColors[s]);
			}
		EXPECT_GT(Inside, 0) << MenuFixture::Boxes[b].Name;
		EXPECT_GT(Mine, Inside / 2) << MenuFixture::Boxes[b].Name;
		EXPECT_EQ(Foreign, 0) << MenuFixture::Boxes[b].Name;
	}
}
