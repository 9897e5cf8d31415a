// The widgets fixture on the real program under Xvfb, driven by xdotool:
// `Korrin MenuWidgets -windowed` with the controls fixture's GUI controller
// opens the page WidgetsMenu over the lit room, and its HUD draws two
// numbers and a partly filled sprite, each on its flat backdrop. One run:
// the picture of every control and widget is compared with what the layout
// of Inc/MenuWidgetsLayout.h gives by the controls' rules (the backdrops'
// colour wherever a backdrop shows, the room around them); then the list is clicked and scrolled, the combo
// box dropped, the splitter dragged, and "Web" ends the program, which
// hands the address to the opener on PATH (a fake one) and leaves the
// render device it was asked to store in its ini. Skipped without Xvfb or
// xdotool.
#include "MenuControlsLayout.h"
#include "MenuRunSupport.h"
#include "MenuWidgetsLayout.h"
#include "SoftwareGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
using MenuWidgets::FRGB;

// A screen read back: colours at pixels, within a tolerance per channel.
struct FWidgetsFrame
{
	std::vector<BYTE> RGB;
	bool Whole() const { return RGB.size() == 640 * 480 * 3; }
	const BYTE* At(int X, int Y) const { return &RGB[(size_t(Y) * 640 + X) * 3]; }
	bool Is(int X, int Y, const unsigned char* C, int Tolerance = 2) const
	{
		return PixelNear(RGB, X, Y, C, Tolerance);
	}
	std::string Describe(int X, int Y) const { return DescribePixel(RGB, X, Y); }
	// The pixels of [X0, X1) x [Y0, Y1) that are not C: none is "".
	std::string NotAll(int X0, int Y0, int X1, int Y1, const unsigned char* C) const
	{
		for (int Y = Y0; Y < Y1; Y++)
			for (int X = X0; X < X1; X++)
				if (!Is(X, Y, C))
					return Describe(X, Y);
		return "";
	}
	// How many pixels of [X0, X1) x [Y0, Y1) are C.
	int Count(int X0, int Y0, int X1, int Y1, const unsigned char* C) const
	{
		int N = 0;
		for (int Y = Y0; Y < Y1; Y++)
			for (int X = X0; X < X1; X++)
				N += Is(X, Y, C);
		return N;
	}
};

// The first pixel row (or column) whose centre lies at or past Edge.
int WidgetsPixel(float Edge)
{
	return int(std::ceil(Edge - 0.5f));
}

// The list's rows that fit its box within the style's insets.
int WidgetsRowsPerPage()
{
	using namespace MenuWidgets;
	return int((ListBox.H - 2.f * float(ListInset)) / ListRow);
}

// The vertical scroll bar's grip along its track: the track between the
// two square buttons, the grip the visible share of it (at least
// MinGripSize, 4) and GripPosition of the rest from its start.
struct FWidgetsGrip
{
	float Start, End;
};
FWidgetsGrip WidgetsGripAt(float GripPosition)
{
	using namespace MenuWidgets;
	const float Track = ListBox.H - 2.f * ScrollWidth, TrackTop = ListBox.T + ScrollWidth;
	const float Size = std::max(Track * float(WidgetsRowsPerPage()) / float(ListItems), 4.f);
	const float Start = (Track - Size) * GripPosition + TrackTop;
	return {Start, Start + Size};
}

class MenuWidgetsRun : public FMenuRunTest
{
protected:
	void SetUp() override
	{
		SetUpMenuRun({{"Engine.Engine", "GUIController", MenuWidgets::ControllerClass}});
		if (IsSkipped() || HasFatalFailure())
			return;
		// The opener the program finds on PATH: it writes down its arguments.
		mkdir((Root + "/bin").c_str(), 0700);
		const std::string Opener = Root + "/bin/xdg-open";
		FILE* F = fopen(Opener.c_str(), "w");
		ASSERT_NE(F, nullptr);
		fprintf(F,
		        "#!/bin/sh\n{ echo \"$#\"; for A in \"$@\"; do echo \"$A\"; done; } > '%s/opened.tmp'\n"
		        "mv '%s/opened.tmp' '%s/opened'\n",
		        Root.c_str(), Root.c_str(), Root.c_str());
		fclose(F);
		chmod(Opener.c_str(), 0700);
	}
};
} // namespace

TEST_F(MenuWidgetsRun, TheWidgetsDrawTheirPartsFollowThePointerAndOpenTheAddressAtExit)
{
	using namespace MenuWidgets;
	using MenuWidgets::FRect;
	FScreen Screen;
	ASSERT_TRUE(Screen.Start(Root + "/fb"));
	const std::string D = Screen.Display;
	const char* Path = getenv("PATH");
	const std::vector<std::string> Env = {"HOME=" + Root + "/home",
	                                      "XDG_DATA_HOME=" + Root + "/xdg",
	                                      "SDL_VIDEODRIVER=x11",
	                                      "DISPLAY=" + D,
	                                      "LIBGL_ALWAYS_SOFTWARE=1",
	                                      ZrShaderCacheVar(),
	                                      ZrRasterThreadsVar(),
	                                      "ALSOFT_DRIVERS=null",
	                                      "PATH=" + Root + "/bin:" + (Path ? Path : "/usr/bin:/bin"),
	                                      "LSAN_OPTIONS=suppressions=" ZR_CLIENT_LSAN_SUPPRESSIONS
	                                      ":print_suppressions=0:use_tls=0"};
	pid_t Pid = SpawnWith({ZR_KORRIN_EXE, "MenuWidgets", "-windowed"}, Env);
	ASSERT_GT(Pid, 0);
	struct FEnd
	{
		pid_t& Pid;
		~FEnd() { Reap(Pid, SIGKILL); }
	} End{Pid};
	for (int i = 0; i < 600; i++)
	{
		const std::string Log = LogNow();
		if (Log.find(OpenedLine) != std::string::npos || Log.find("Critical: ") != std::string::npos)
			break;
		usleep(100000);
	}
	ASSERT_NE(LogNow().find(OpenedLine), std::string::npos) << LogNow();

	// The screen once Holds is true of it (read every quarter of a second,
	// at most 10 s: a loaded machine is slow to draw).
	auto ReadWhen = [&](const std::function<bool(const FWidgetsFrame&)>& Holds)
	{
		FWidgetsFrame F{Screen.Read()};
		for (int i = 0; i < 40 && !Holds(F); i++)
		{
			Settle(0.25);
			F.RGB = Screen.Read();
		}
		return F;
	};
	auto Move = [&](float X, float Y) { return XDo(D, {"mousemove", std::to_string(int(X)), std::to_string(int(Y))}); };
	// The pointer parked in the room, away from every control and widget.
	const int PX = 460, PY = 420;
	auto PointerAt = [&](const FWidgetsFrame& F, int X, int Y)
	{ return F.Is(X + 3, Y + 3, MenuControls::PointerColor); };

	// The page's pointer brought in step with the screen's (the window
	// reports relative moves: a park and a move read before a frame was
	// drawn leave it behind; at most three tries).
	FWidgetsFrame F;
	for (int Try = 0; Try < 3 && !PointerAt(F, PX, PY); Try++)
	{
		ASSERT_TRUE(XDo(D, {"mousemove", "0", "0"}));
		Settle(1.0 + Try);
		ASSERT_TRUE(Move(PX, PY));
		F = ReadWhen([&](const FWidgetsFrame& G) { return PointerAt(G, PX, PY); });
	}
	ASSERT_TRUE(PointerAt(F, PX, PY)) << F.Describe(PX + 3, PY + 3);

	// On opening the page asked for two render devices: the null device
	// was stored, the forged line refused.
	const std::string Opened = LogNow();
	EXPECT_NE(Opened.find(std::string(RenderDeviceLine) + StoredDevice + " True"), std::string::npos) << Opened;
	EXPECT_NE(Opened.find(std::string(RenderDeviceLine) + "forged False"), std::string::npos) << Opened;
	EXPECT_EQ(Opened.find("Critical: "), std::string::npos) << Opened;

	// The page and the HUD over the drawn room: each backdrop shows
	// wherever nothing else is drawn on it (between the columns' controls,
	// beside the HUD's numbers), and the room (neither the backdrops'
	// colour nor black) around the backdrops, down the right edge too.
	const int Free[][2] = {{100, 300}, {340, 352}, {580, 180}};
	const int Room[][2] = {{600, 400}, {470, 100}, {10, 470}};
	static const FRGB Black = {0, 0, 0};
	for (const auto& P : Free)
	{
		EXPECT_TRUE(OnBackdrop(P[0], P[1])) << P[0] << "," << P[1];
		EXPECT_TRUE(F.Is(P[0], P[1], BackdropColor)) << F.Describe(P[0], P[1]);
	}
	for (const auto& P : Room)
	{
		EXPECT_FALSE(OnBackdrop(P[0], P[1])) << P[0] << "," << P[1];
		EXPECT_FALSE(F.Is(P[0], P[1], BackdropColor, 4)) << F.Describe(P[0], P[1]);
		EXPECT_FALSE(F.Is(P[0], P[1], Black, 8)) << F.Describe(P[0], P[1]);
	}
	EXPECT_EQ(F.Count(int(HudBackdrop.R()), 0, 640, 480, BackdropColor), 0);

	{
		// The progress bar: the caption in the first CaptionWidth of the
		// width, the value text in the last ValueWidth pixels, the bar
		// between them less the padding, filled Value / High of it.
		const FRect& R = Progress;
		const float CaptionW = ProgressCaptionWidth * R.W;
		const float BarL = R.L + CaptionW + ProgressPadding * 0.5f;
		const float BarW = R.W - CaptionW - ProgressValueWidth - ProgressPadding;
		const int Y = int(R.T + R.H / 2), X0 = int(BarL), X1 = int(BarL + BarW * ProgressValue / ProgressHigh);
		EXPECT_EQ(X0, int(R.L) + 55);
		EXPECT_EQ(X1 - X0, 50);
		EXPECT_EQ(F.NotAll(X0, int(R.T), X1, int(R.B()), BarColor), "");
		EXPECT_FALSE(F.Is(X0 - 1, Y, BarColor)) << F.Describe(X0 - 1, Y);
		EXPECT_EQ(F.NotAll(X1, int(R.T), int(BarL + BarW), int(R.B()), ProgressBack), "");
		EXPECT_TRUE(F.Is(int(BarL + BarW), Y, BackdropColor)) << F.Describe(int(BarL + BarW), Y);
		EXPECT_GT(F.Count(int(R.L), int(R.T), int(R.L + CaptionW), int(R.B()), ProgressText), 10);
		EXPECT_GT(F.Count(int(R.R() - ProgressValueWidth), int(R.T), int(R.R()), int(R.B()), ProgressText), 20);
		EXPECT_EQ(F.Count(int(R.L + CaptionW), int(R.T), int(R.R() - ProgressValueWidth), int(R.B()), ProgressText), 0);
	}
	{
		// The label: its shadow only inside its box moved by the shift, each
		// shadow dot a copy of a text dot up and left of it.
		const FRect& R = Label;
		const int SX = int(ShadowShift[0]), SY = int(ShadowShift[1]);
		int Shadow = 0, Copies = 0, Outside = 0;
		for (int Y = 0; Y < 480; Y++)
			for (int X = 0; X < 640; X++)
				if (F.Is(X, Y, ShadowTint))
				{
					Shadow++;
					Outside += X < int(R.L) + SX || X >= int(R.R()) + SX || Y < int(R.T) + SY || Y >= int(R.B()) + SY;
					Copies += F.Is(X - SX, Y - SY, LabelText);
				}
		EXPECT_GT(Shadow, 20);
		EXPECT_EQ(Outside, 0);
		EXPECT_EQ(Copies, Shadow);
		EXPECT_GT(F.Count(int(R.L), int(R.T), int(R.R()), int(R.B()), LabelText), 20);
		EXPECT_TRUE(F.Is(int(R.R()) - 2, int(R.B()) - 2, LabelBack)) << F.Describe(int(R.R()) - 2, int(R.B()) - 2);
	}
	// The splitter's panes round its bar, and where the bar lies after a
	// drag to a fraction.
	auto SplitCheck = [&](const FWidgetsFrame& G, float Fraction, bool bReport)
	{
		const FRect& R = Splitter;
		const int X = int(R.L + R.W / 2);
		const float Top = Fraction * R.H - SplitBar * 0.5f;
		const int Bar0 = WidgetsPixel(R.T + Top), Bar1 = WidgetsPixel(R.T + Top + SplitBar);
		const std::string Checks[] = {G.NotAll(X, int(R.T), X + 1, Bar0, PaneColors[0]),
		                              G.NotAll(X, Bar0, X + 1, Bar1, SplitBarColor),
		                              G.NotAll(X, Bar1, X + 1, int(R.B()), PaneColors[1]),
		                              G.Is(X, int(R.B()), BackdropColor) ? "" : G.Describe(X, int(R.B()))};
		bool bOk = true;
		for (const std::string& C : Checks)
		{
			if (bReport)
			{
				EXPECT_EQ(C, "");
			}
			bOk = bOk && C.empty();
		}
		return bOk;
	};
	EXPECT_EQ(int(SplitFraction * Splitter.H - SplitBar * 0.5f), 97);
	SplitCheck(F, SplitFraction, true);
	{
		// The HUD's numbers: the positions from the left, each a cell of the
		// digit image at its place (a blank shows what lies behind).
		struct FNumberRow
		{
			const float* At;
			int Cells[3];
		};
		const FNumberRow Rows[] = {{ZeroPadAt, {10, 0, 5}}, {BlankPadAt, {-1, 10, 5}}};
		for (const FNumberRow& N : Rows)
		{
			const int X = int(640.f * N.At[0]), Y = int(480.f * N.At[1]);
			for (int i = 0; i < 3; i++)
			{
				const int CX = X + i * DigitW;
				const unsigned char* C = N.Cells[i] < 0 ? BackdropColor : DigitColors[N.Cells[i]];
				EXPECT_EQ(F.NotAll(CX, Y, CX + DigitW, Y + DigitH, C), "") << "cell " << i << " of row " << Y;
			}
			EXPECT_TRUE(F.Is(X + 3 * DigitW, Y + 2, BackdropColor)) << F.Describe(X + 3 * DigitW, Y + 2);
			EXPECT_TRUE(F.Is(X + 2, Y + DigitH, BackdropColor)) << F.Describe(X + 2, Y + DigitH);
		}
	}
	{
		// The sprite, centred on its place: only the bottom quarter of its
		// box, showing the image's bottom band.
		const int X = int(640.f * SpriteAt[0]) - SpriteSize / 2, Y = int(480.f * SpriteAt[1]) - SpriteSize / 2;
		const int Drawn = Y + int(float(SpriteSize) * (1.f - SpriteFill));
		EXPECT_EQ(F.NotAll(X, Drawn, X + SpriteSize, Y + SpriteSize, SpriteBands[3]), "");
		EXPECT_EQ(F.NotAll(X, Y, X + SpriteSize, Drawn, BackdropColor), "");
		EXPECT_EQ(F.NotAll(X, Y + SpriteSize, X + SpriteSize, Y + SpriteSize + 2, BackdropColor), "");
	}
	{
		// The image at its own size in style 0, bottom right: the box's
		// height of it from L + W - size.
		const FRect& R = Image;
		const int X = int(R.R()) - ImageSize;
		EXPECT_EQ(F.NotAll(X, int(R.T), int(R.R()), int(R.B()), ImageColor), "");
		EXPECT_TRUE(F.Is(X - 1, int(R.T + R.H / 2), BackdropColor)) << F.Describe(X - 1, int(R.T + R.H / 2));
		// The option row: label and check box share it.
		const FRect& O = Option;
		const int Split = int(O.L + O.W * OptionLabelShare), Y = int(O.B()) - 2;
		EXPECT_TRUE(F.Is(Split - 1, Y, OptionLabelColor)) << F.Describe(Split - 1, Y);
		EXPECT_TRUE(F.Is(Split, Y, OptionControlColor)) << F.Describe(Split, Y);
		EXPECT_TRUE(F.Is(int(O.R()) - 1, Y, OptionControlColor)) << F.Describe(int(O.R()) - 1, Y);
	}
	// The scroll bar along the list's right edge, shown (20 rows, 5 fit),
	// its grip where GripPosition puts it.
	const int BarX = int(ListBox.R() - ScrollWidth / 2);
	auto GripCheck = [&](const FWidgetsFrame& G, float Position, bool bReport)
	{
		const FWidgetsGrip Grip = WidgetsGripAt(Position);
		const int Y0 = WidgetsPixel(Grip.Start) + 1, Y1 = WidgetsPixel(Grip.End) - 1;
		const std::string Checks[] = {G.NotAll(BarX, Y0, BarX + 1, Y1, GripColor),
		                              G.Is(BarX, Y0 - 3, GripColor) ? G.Describe(BarX, Y0 - 3) : "",
		                              G.Is(BarX, Y1 + 2, GripColor) ? G.Describe(BarX, Y1 + 2) : ""};
		bool bOk = true;
		for (const std::string& C : Checks)
		{
			if (bReport)
			{
				EXPECT_EQ(C, "") << "grip at " << Position;
			}
			bOk = bOk && C.empty();
		}
		return bOk;
	};
	GripCheck(F, 0.f, true);
	EXPECT_TRUE(F.Is(BarX, int(ListBox.T) + 2, ScrollButtonColor)) << F.Describe(BarX, int(ListBox.T) + 2);
	EXPECT_TRUE(F.Is(BarX, int(WidgetsGripAt(1.f).End) - 2, ScrollZoneColor));
	// The combo box's list is not dropped yet.
	const int DropTop = int(Combo.T - (ListRow * float(ComboItems) + 2.f * float(ComboListInset)) - 1.f);
	const int DropX = int(Combo.R()) - 10;
	EXPECT_TRUE(F.Is(DropX, (DropTop + int(Combo.T)) / 2, BackdropColor))
	    << F.Describe(DropX, (DropTop + int(Combo.T)) / 2);

	// A click on the third row (hot tracking highlights it), then a wheel
	// step: the list scrolls by the bar's step and the grip follows.
	const int RowY = int(ListBox.T) + ListInset + int(ListRow * 2.5f);
	ASSERT_TRUE(Move(ListBox.L + 60, float(RowY)));
	Settle(0.5);
	ASSERT_TRUE(XDo(D, {"click", "1"}));
	EXPECT_TRUE(WaitFor(std::string(ListClickLine) + "2")) << LogNow();
	ASSERT_TRUE(XDo(D, {"click", "5"}));
	EXPECT_TRUE(WaitFor(std::string(ListTopLine) + std::to_string(WheelStep))) << LogNow();
	ASSERT_TRUE(Move(PX, PY));
	const float Scrolled = float(WheelStep) / float(ListItems - WidgetsRowsPerPage());
	F = ReadWhen([&](const FWidgetsFrame& G) { return GripCheck(G, Scrolled, false); });
	GripCheck(F, Scrolled, true);

	// The drop button: the list opens above the box (no room below), one
	// pixel apart, its height the rows and the list style's insets.
	ASSERT_TRUE(Move(Combo.R() - Combo.H / 2, Combo.T + Combo.H / 2));
	Settle(0.5);
	ASSERT_TRUE(XDo(D, {"click", "1"}));
	EXPECT_TRUE(WaitFor(DroppedLine)) << LogNow();
	ASSERT_TRUE(Move(PX, PY));
	F = ReadWhen([&](const FWidgetsFrame& G) { return G.Is(DropX, DropTop, ComboListColor); });
	EXPECT_EQ(DropTop, 365);
	EXPECT_TRUE(F.Is(DropX, DropTop, ComboListColor)) << F.Describe(DropX, DropTop);
	EXPECT_TRUE(F.Is(DropX, int(Combo.T) - 2, ComboListColor)) << F.Describe(DropX, int(Combo.T) - 2);
	EXPECT_TRUE(F.Is(DropX, DropTop - 1, BackdropColor)) << F.Describe(DropX, DropTop - 1);

	// The splitter's bar dragged 40 pixels down from its middle: the
	// release reports 0.70 and the panes follow.
	const float BarMid = Splitter.T + SplitFraction * Splitter.H;
	const float SplitX = Splitter.L + Splitter.W / 4;
	ASSERT_TRUE(Move(SplitX, BarMid));
	Settle(0.5);
	ASSERT_TRUE(XDo(D, {"mousedown", "1"}));
	Settle(0.3);
	ASSERT_TRUE(Move(SplitX, BarMid + 40.f));
	Settle(0.3);
	ASSERT_TRUE(XDo(D, {"mouseup", "1"}));
	EXPECT_TRUE(WaitFor(std::string(SplitterLine) + "0.70")) << LogNow();
	ASSERT_TRUE(Move(PX, PY));
	F = ReadWhen([&](const FWidgetsFrame& G) { return SplitCheck(G, 0.7f, false); });
	SplitCheck(F, 0.7f, true);

	// "Web": the program ends by itself, in order; the opener gets the
	// address as its one argument; the ini keeps the stored device and no
	// forged section.
	ASSERT_TRUE(Move(Web.L + Web.W / 2, Web.T + Web.H / 2));
	Settle(0.5);
	ASSERT_TRUE(XDo(D, {"click", "1"}));
	int Status = -1;
	bool bExited = false;
	for (int i = 0; i < 300 && !bExited; i++)
	{
		bExited = waitpid(Pid, &Status, WNOHANG) == Pid;
		if (!bExited)
			usleep(100000);
	}
	const std::string Log = LogNow();
	ASSERT_TRUE(bExited) << Log;
	Pid = -1;
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_NE(Log.find(WebLine), std::string::npos) << Log;
	EXPECT_NE(Log.find(std::string("Opening address: ") + WebURL), std::string::npos) << Log;
	std::string Opened2;
	for (int i = 0; i < 100 && (Opened2 = ZrKorrin::ReadFile(Root + "/opened")).empty(); i++)
		usleep(100000);
	EXPECT_EQ(Opened2, std::string("1\n") + WebURL + "\n");
	const std::string Ini = ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.ini");
	EXPECT_NE(Ini.find(std::string("\nRenderDevice=") + StoredDevice + "\n"), std::string::npos) << Ini;
	EXPECT_EQ(Ini.find("[Forged]"), std::string::npos) << Ini;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
}
