// The controls fixture on the real program under Xvfb, driven by xdotool:
// `Korrin MenuControls -windowed` with the fixture's GUI controller opens
// the page ControlsMenu; the pointer, hovering, clicks, typing, the context
// menu, the second tab's fade, the designer's overlay and Escape are read
// back from the screen and the log and compared with what the layout of
// Inc/MenuControlsLayout.h predicts. Skipped without Xvfb or xdotool.
#include "MenuControlsLayout.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
// Runs xdotool with Args on Display and waits for it (at most 10 s).
bool ControlsXDo(const std::string& Display, std::vector<std::string> Args)
{
	Args.insert(Args.begin(), "xdotool");
	std::vector<std::string> Env = {"DISPLAY=" + Display};
	if (const char* Path = getenv("PATH"))
		Env.push_back(std::string("PATH=") + Path);
	const pid_t Pid = SpawnWith(Args, Env);
	if (Pid <= 0)
		return false;
	int Status = 0;
	for (int i = 0; i < 1000; i++)
	{
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
		usleep(10000);
	}
	Reap(Pid, SIGKILL);
	return false;
}

const BYTE* ControlsPixel(const std::vector<BYTE>& Frame, int X, int Y)
{
	return &Frame[(size_t(Y) * 640 + X) * 3];
}

// Whether the pixel is the colour within Tolerance per channel.
bool ControlsNear(const std::vector<BYTE>& Frame, int X, int Y, const unsigned char* RGB, int Tolerance = 2)
{
	if (Frame.size() != 640 * 480 * 3)
		return false;
	const BYTE* P = ControlsPixel(Frame, X, Y);
	for (int i = 0; i < 3; i++)
		if (std::abs(int(P[i]) - int(RGB[i])) > Tolerance)
			return false;
	return true;
}

std::string ControlsDescribe(const std::vector<BYTE>& Frame, int X, int Y)
{
	if (Frame.size() != 640 * 480 * 3)
		return "no frame";
	const BYTE* P = ControlsPixel(Frame, X, Y);
	return std::to_string(X) + "," + std::to_string(Y) + " = " + std::to_string(P[0]) + " " + std::to_string(P[1]) +
	       " " + std::to_string(P[2]);
}

int ControlsLines(const std::string& Log, const std::string& Line)
{
	int N = 0;
	for (size_t At = Log.find(Line); At != std::string::npos; At = Log.find(Line, At + 1))
		N++;
	return N;
}

class MenuControlsRun : public FXvfbRunTest
{
protected:
	void SetUp() override
	{
		FXvfbRunTest::SetUp();
		if (IsSkipped())
			return;
		if (!OnPath("xdotool"))
			GTEST_SKIP() << "xdotool is not installed";
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "GUIController", MenuControls::ControllerClass},
		                                          {"Engine.Input", "F12", "SHOT"}}));
	}
	std::string LogNow() { return ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.log"); }
	// Waits (at most 10 s) until Line is logged N times.
	bool WaitFor(const std::string& Line, int N = 1)
	{
		for (int i = 0; i < 100; i++)
		{
			if (ControlsLines(LogNow(), Line) >= N)
				return true;
			usleep(100000);
		}
		return false;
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
		          auto Settle = [](double Seconds)
		          { std::this_thread::sleep_for(std::chrono::milliseconds(long(Seconds * 1000))); };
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
			          return ControlsNear(G, int(Go.L) + 4, int(Go.B()) - 4, StateColors[1]) &&
			                 ControlsNear(G, PX + 3, PY + 3, PointerColor) &&
			                 ControlsNear(G, TX + int(TipW) - 4, TY + 3, TipColor);
		          };
		          std::vector<BYTE> F;
		          for (int Try = 0; Try < 3 && !Hovered(F); Try++)
		          {
			          ASSERT_TRUE(ControlsXDo(D, {"mousemove", "0", "0"}));
			          Settle(1.0 + Try);
			          ASSERT_TRUE(ControlsXDo(D, {"mousemove", std::to_string(PX), std::to_string(PY)}));
			          F = ReadWhen(Hovered);
		          }
		          // Its hover colour inside its rectangle (away from the pointer,
		          // the caption and the tip), the pointer image at the pointer.
		          EXPECT_TRUE(ControlsNear(F, int(Go.L) + 4, int(Go.B()) - 4, StateColors[1])) << ControlsDescribe(F, int(Go.L) + 4, int(Go.B()) - 4);
		          EXPECT_TRUE(ControlsNear(F, int(Go.R()) - 2, int(Go.T) + 2, StateColors[1])) << ControlsDescribe(F, int(Go.R()) - 2, int(Go.T) + 2);
		          EXPECT_TRUE(ControlsNear(F, int(Go.R()) + 2, int(Go.T) + 2, StateColors[0], 255) &&
		                      !ControlsNear(F, int(Go.R()) + 1, int(Go.T) + 2, StateColors[1]))
		              << ControlsDescribe(F, int(Go.R()) + 1, int(Go.T) + 2);
		          EXPECT_TRUE(ControlsNear(F, PX + 3, PY + 3, PointerColor)) << ControlsDescribe(F, PX + 3, PY + 3);
		          // The tip 16 px right of and below the pointer, its shadow at +3.
		          EXPECT_TRUE(ControlsNear(F, TX + int(TipW) - 4, TY + 3, TipColor)) << ControlsDescribe(F, TX + int(TipW) - 4, TY + 3);
		          const BYTE* Shadow = ControlsPixel(F, TX + int(TipW) + 1, TY + int(TipH) + 1);
		          EXPECT_LT(int(Shadow[0]) + Shadow[1] + Shadow[2], 3 * 120) << ControlsDescribe(F, TX + int(TipW) + 1, TY + int(TipH) + 1);

		          // A click: "OnClick Go" once.
		          ASSERT_TRUE(ControlsXDo(D, {"click", "1"}));
		          EXPECT_TRUE(WaitFor("OnClick Go"));
		          Settle(0.3);
		          EXPECT_EQ(ControlsLines(LogNow(), "OnClick Go"), 1);

		          // The edit box: focus colour, typed text, Return.
		          ASSERT_TRUE(ControlsXDo(D, {"mousemove", std::to_string(int(Edit.L) + 20), std::to_string(int(Edit.T) + 10)}));
		          Settle(0.5);
		          ASSERT_TRUE(ControlsXDo(D, {"click", "1"}));
		          ASSERT_TRUE(ControlsXDo(D, {"mousemove", std::to_string(int(Edit.R()) + 30), std::to_string(int(Edit.B()) + 30)}));
		          F = ReadWhen([&](const std::vector<BYTE>& G)
		                       { return ControlsNear(G, int(Edit.R()) - 4, int(Edit.B()) - 4, StateColors[2]); });
		          EXPECT_TRUE(ControlsNear(F, int(Edit.R()) - 4, int(Edit.B()) - 4, StateColors[2]))
		              << ControlsDescribe(F, int(Edit.R()) - 4, int(Edit.B()) - 4);
		          ASSERT_TRUE(ControlsXDo(D, {"type", "--delay", "80", "abc"}));
		          ASSERT_TRUE(ControlsXDo(D, {"key", "Return"}));
		          EXPECT_TRUE(WaitFor("TextValue=abc")) << LogNow();

		          // The context menu: right click on "Go", Down, Down, Return.
		          ASSERT_TRUE(ControlsXDo(D, {"mousemove", std::to_string(PX), std::to_string(PY)}));
		          Settle(0.8);
		          ASSERT_TRUE(ControlsXDo(D, {"click", "3"}));
		          Settle(0.8);
		          for (const char* K : {"Down", "Down", "Return"})
		          {
			          ASSERT_TRUE(ControlsXDo(D, {"key", K}));
			          Settle(0.2);
		          }
		          EXPECT_TRUE(WaitFor("OnSelect 2")) << LogNow();

		          // The second tab: its panel's colour once the fade is over.
		          ASSERT_TRUE(ControlsXDo(D, {"mousemove", std::to_string(int(Tabs.L) + 70), std::to_string(int(Tabs.T) + 10)}));
		          Settle(0.5);
		          ASSERT_TRUE(ControlsXDo(D, {"click", "1"}));
		          ASSERT_TRUE(ControlsXDo(D, {"mousemove", "620", "470"}));
		          Settle(FadeSeconds);
		          const int QX = int(Tabs.L + Tabs.W / 2), QY = int(Tabs.T + Tabs.H / 2);
		          F = ReadWhen([&](const std::vector<BYTE>& G) { return ControlsNear(G, QX, QY, PanelColors[1]); });
		          EXPECT_TRUE(ControlsNear(F, QX, QY, PanelColors[1])) << ControlsDescribe(F, QX, QY);

		          // Ctrl+Alt+D: the black status box, the red frame round the page.
		          ASSERT_TRUE(ControlsXDo(D, {"keydown", "ctrl", "keydown", "alt", "key", "d", "keyup", "alt", "keyup", "ctrl"}));
		          const unsigned char Black[3] = {0, 0, 0}, Red[3] = {255, 0, 0};
		          F = ReadWhen([&](const std::vector<BYTE>& G) { return ControlsNear(G, 320, 1, Red); });
		          // The status box behind the status line: black between the
		          // glyphs, where the page is light.
		          int Dark = 0;
		          for (int Y = 3; Y < 10; Y++)
			          for (int X = 3; X < 100; X++)
				          Dark += ControlsNear(F, X, Y, Black, 8);
		          EXPECT_GT(Dark, 100) << ControlsDescribe(F, 30, 5);
		          EXPECT_TRUE(ControlsNear(F, 320, 1, Red)) << ControlsDescribe(F, 320, 1);
		          EXPECT_TRUE(ControlsNear(F, 1, 240, Red)) << ControlsDescribe(F, 1, 240);
		          // Inside the frame the page still shows (the panel).
		          EXPECT_TRUE(ControlsNear(F, QX, QY, PanelColors[1])) << ControlsDescribe(F, QX, QY);

		          // Escape: the page goes; a typed console line runs.
		          ASSERT_TRUE(ControlsXDo(D, {"key", "Escape"}));
		          F = ReadWhen([&](const std::vector<BYTE>& G) { return !ControlsNear(G, QX, QY, PanelColors[1]); });
		          EXPECT_FALSE(ControlsNear(F, QX, QY, PanelColors[1])) << ControlsDescribe(F, QX, QY);
		          ASSERT_TRUE(ControlsXDo(D, {"type", "--delay", "60", "shot"}));
		          ASSERT_TRUE(ControlsXDo(D, {"key", "Return"}));
		          for (int i = 0; i < 40 && ZrKorrin::ReadFile(Root + "/xdg/zarnak-korrin/ScreenShots/Shot00000.bmp").empty(); i++)
			          Settle(0.25);
	          });
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	// The console ran "shot": the screenshot was written.
	EXPECT_NE(ZrKorrin::ReadFile(Root + "/xdg/zarnak-korrin/ScreenShots/Shot00000.bmp").size(), 0u) << Log;
}
