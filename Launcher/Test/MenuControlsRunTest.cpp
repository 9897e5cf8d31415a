// The controls fixture on the real program under Xvfb, driven by xdotool:
// `Korrin MenuControls -windowed` with the fixture's GUI controller opens
// the page ControlsMenu; the pointer, hovering, clicks, typing, the context
// menu, the second tab's fade, the designer's overlay and Escape are read
// back from the screen and the log and compared with what the layout of
// Inc/MenuControlsLayout.h predicts. Skipped without Xvfb or xdotool.
#include "MenuControlsLayout.h"
#include "MenuRunSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
const BYTE* ControlsPixel(const std::vector<BYTE>& Frame, int X, int Y)
{
	return &Frame[(size_t(Y) * 640 + X) * 3];
}

class MenuControlsRun : public FMenuRunTest
{
protected:
	void SetUp() override
	{
		SetUpMenuRun(
		    {{"Engine.Engine", "GUIController", MenuControls::ControllerClass}, {"Engine.Input", "F12", "SHOT"}});
	}
};
} // namespace

TEST_F(MenuControlsRun, ThePageAnswersThePointerTheKeysAndTheDesigner)
{
	using namespace MenuControls;
	std::string Log;
	RunScreen({"MenuControls", "-windowed"}, "MenuControls opened", Log,
	          [&](FScreen& Screen, std::chrono::steady_clock::time_point)
	          {
		          const std::string& D = Screen.Display;
		          // The screen once Holds is true of it (read every quarter of a
		          // second, at most 10 s: a loaded machine is slow to draw).
		          auto ReadWhen = [&](auto Holds)
		          {
			          std::vector<BYTE> Frame = Screen.Read();
			          for (int i = 0; i < 32 && !Holds(Frame); i++)
			          {
				          Settle(0.25);
				          Frame = Screen.Read();
			          }
			          return Frame;
		          };
		          ASSERT_NE(LogNow().find("MenuControls opened"), std::string::npos) << LogNow();
		          // The pointer parked top-left, then over "Go". The window
		          // reports relative moves and the page's pointer is kept on
		          // the screen only when drawn: a park and a move read before
		          // one frame was drawn leave it behind, and a park again then
		          // brings it back in step (at most three tries).
		          const int PX = int(Go.L) + 20, PY = int(Go.T) + 10;
		          const int TX = PX + int(TipOffset), TY = PY + int(TipOffset);
		          auto Hovered = [&](const std::vector<BYTE>& G)
		          {
			          return PixelNear(G, int(Go.L) + 4, int(Go.B()) - 4, StateColors[1]) &&
			                 PixelNear(G, PX + 3, PY + 3, PointerColor) &&
			                 PixelNear(G, TX + int(TipW) - 4, TY + 3, TipColor);
		          };
		          std::vector<BYTE> F;
		          for (int Try = 0; Try < 3 && !Hovered(F); Try++)
		          {
			          ASSERT_TRUE(XDo(D, {"mousemove", "0", "0"}));
			          Settle(1.0 + Try);
			          ASSERT_TRUE(XDo(D, {"mousemove", std::to_string(PX), std::to_string(PY)}));
			          F = ReadWhen(Hovered);
		          }
		          // Its hover colour inside its rectangle (away from the pointer,
		          // the caption and the tip), the pointer image at the pointer.
		          EXPECT_TRUE(PixelNear(F, int(Go.L) + 4, int(Go.B()) - 4, StateColors[1])) << DescribePixel(F, int(Go.L) + 4, int(Go.B()) - 4);
		          EXPECT_TRUE(PixelNear(F, int(Go.R()) - 2, int(Go.T) + 2, StateColors[1])) << DescribePixel(F, int(Go.R()) - 2, int(Go.T) + 2);
		          EXPECT_TRUE(PixelNear(F, int(Go.R()) + 2, int(Go.T) + 2, StateColors[0], 255) &&
		                      !PixelNear(F, int(Go.R()) + 1, int(Go.T) + 2, StateColors[1]))
		              << DescribePixel(F, int(Go.R()) + 1, int(Go.T) + 2);
		          EXPECT_TRUE(PixelNear(F, PX + 3, PY + 3, PointerColor)) << DescribePixel(F, PX + 3, PY + 3);
		          // The tip 16 px right of and below the pointer, its shadow at +3.
		          EXPECT_TRUE(PixelNear(F, TX + int(TipW) - 4, TY + 3, TipColor)) << DescribePixel(F, TX + int(TipW) - 4, TY + 3);
		          const BYTE* Shadow = ControlsPixel(F, TX + int(TipW) + 1, TY + int(TipH) + 1);
		          EXPECT_LT(int(Shadow[0]) + Shadow[1] + Shadow[2], 3 * 120) << DescribePixel(F, TX + int(TipW) + 1, TY + int(TipH) + 1);

		          // A click: "OnClick Go" once.
		          ASSERT_TRUE(XDo(D, {"click", "1"}));
		          EXPECT_TRUE(WaitFor("OnClick Go"));
		          Settle(0.3);
		          EXPECT_EQ(CountLines(LogNow(), "OnClick Go"), 1);

		          // The edit box: focus colour, typed text, Return.
		          ASSERT_TRUE(XDo(D, {"mousemove", std::to_string(int(Edit.L) + 20), std::to_string(int(Edit.T) + 10)}));
		          Settle(0.5);
		          ASSERT_TRUE(XDo(D, {"click", "1"}));
		          ASSERT_TRUE(XDo(D, {"mousemove", std::to_string(int(Edit.R()) + 30), std::to_string(int(Edit.B()) + 30)}));
		          F = ReadWhen([&](const std::vector<BYTE>& G)
		                       { return PixelNear(G, int(Edit.R()) - 4, int(Edit.B()) - 4, StateColors[2]); });
		          EXPECT_TRUE(PixelNear(F, int(Edit.R()) - 4, int(Edit.B()) - 4, StateColors[2]))
		              << DescribePixel(F, int(Edit.R()) - 4, int(Edit.B()) - 4);
		          ASSERT_TRUE(XDo(D, {"type", "--delay", "80", "abc"}));
		          ASSERT_TRUE(XDo(D, {"key", "Return"}));
		          EXPECT_TRUE(WaitFor("TextValue=abc")) << LogNow();

		          // The context menu: right click on "Go", Down, Down, Return.
		          ASSERT_TRUE(XDo(D, {"mousemove", std::to_string(PX), std::to_string(PY)}));
		          Settle(0.8);
		          ASSERT_TRUE(XDo(D, {"click", "3"}));
		          Settle(0.8);
		          for (const char* K : {"Down", "Down", "Return"})
		          {
			          ASSERT_TRUE(XDo(D, {"key", K}));
			          Settle(0.2);
		          }
		          EXPECT_TRUE(WaitFor("OnSelect 2")) << LogNow();

		          // The second tab: its panel's colour once the fade is over.
		          ASSERT_TRUE(XDo(D, {"mousemove", std::to_string(int(Tabs.L) + 70), std::to_string(int(Tabs.T) + 10)}));
		          Settle(0.5);
		          ASSERT_TRUE(XDo(D, {"click", "1"}));
		          ASSERT_TRUE(XDo(D, {"mousemove", "620", "470"}));
		          Settle(FadeSeconds);
		          const int QX = int(Tabs.L + Tabs.W / 2), QY = int(Tabs.T + Tabs.H / 2);
		          F = ReadWhen([&](const std::vector<BYTE>& G) { return PixelNear(G, QX, QY, PanelColors[1]); });
		          EXPECT_TRUE(PixelNear(F, QX, QY, PanelColors[1])) << DescribePixel(F, QX, QY);

		          // Ctrl+Alt+D: the black status box, the red frame round the page.
		          ASSERT_TRUE(XDo(D, {"keydown", "ctrl", "keydown", "alt", "key", "d", "keyup", "alt", "keyup", "ctrl"}));
		          const unsigned char Black[3] = {0, 0, 0}, Red[3] = {255, 0, 0};
		          F = ReadWhen([&](const std::vector<BYTE>& G) { return PixelNear(G, 320, 1, Red); });
		          // The status box behind the status line: black between the
		          // glyphs, where the page is light.
		          int Dark = 0;
		          for (int Y = 3; Y < 10; Y++)
			          for (int X = 3; X < 100; X++)
				          Dark += PixelNear(F, X, Y, Black, 8);
		          EXPECT_GT(Dark, 100) << DescribePixel(F, 30, 5);
		          EXPECT_TRUE(PixelNear(F, 320, 1, Red)) << DescribePixel(F, 320, 1);
		          EXPECT_TRUE(PixelNear(F, 1, 240, Red)) << DescribePixel(F, 1, 240);
		          // Inside the frame the page still shows (the panel).
		          EXPECT_TRUE(PixelNear(F, QX, QY, PanelColors[1])) << DescribePixel(F, QX, QY);

		          // Escape: the page goes; a typed console line runs.
		          ASSERT_TRUE(XDo(D, {"key", "Escape"}));
		          F = ReadWhen([&](const std::vector<BYTE>& G) { return !PixelNear(G, QX, QY, PanelColors[1]); });
		          EXPECT_FALSE(PixelNear(F, QX, QY, PanelColors[1])) << DescribePixel(F, QX, QY);
		          ASSERT_TRUE(XDo(D, {"type", "--delay", "60", "shot"}));
		          ASSERT_TRUE(XDo(D, {"key", "Return"}));
		          for (int i = 0; i < 40 && ZrKorrin::ReadFile(Root + "/xdg/zarnak-korrin/ScreenShots/Shot00000.bmp").empty(); i++)
			          Settle(0.25);
	          });
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	// The console ran "shot": the screenshot was written.
	EXPECT_NE(ZrKorrin::ReadFile(Root + "/xdg/zarnak-korrin/ScreenShots/Shot00000.bmp").size(), 0u) << Log;
}
