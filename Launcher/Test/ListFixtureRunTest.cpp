// The list fixture on the real program under Xvfb, driven by xdotool:
// `Korrin ListFixture -windowed` with the fixture's GUI controller opens
// the page ListsPage. The options' rectangles are the multi-option list's
// placement of Inc/ListFixtureLayout.h; the rows' order after the start's
// sort and after each click on "Name" is the one the sort-key rule gives
// (text and row number, upper-cased), in the log and in the shot's bands;
// the shot shows each row's name and size in white in their columns and
// each option's label and check box (ticked or not); the pointer on the
// address's second line names the whole address.
// Skipped without Xvfb or xdotool.
#include "ListFixtureLayout.h"
#include "MenuControlsLayout.h"
#include "MenuRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
// The four numbers after "<Prefix> at " in the log, or none.
bool ListsRect(const std::string& Log, const std::string& Prefix, float Out[4])
{
	const size_t At = Log.find(Prefix + " at ");
	if (At == std::string::npos)
		return false;
	std::string Rest = Log.substr(At + Prefix.size() + 4, 200);
	Rest = Rest.substr(0, Rest.find('\n'));
	std::replace(Rest.begin(), Rest.end(), ',', ' ');
	std::istringstream In(Rest);
	return bool(In >> Out[0] >> Out[1] >> Out[2] >> Out[3]);
}

// The rows' names in the order the key rule gives: each key is the text
// with the row number appended, compared upper-cased, ascending or not.
std::string ListsOrder(bool bDescending)
{
	std::vector<std::pair<std::string, int>> Keys;
	for (int r = 0; r < 3; r++)
	{
		std::string K = std::string(ListFixture::RowNames[r]) + std::to_string(r);
		for (char& C : K)
			C = char(std::toupper(static_cast<unsigned char>(C)));
		Keys.push_back({K, r});
	}
	std::sort(Keys.begin(), Keys.end());
	if (bDescending)
		std::reverse(Keys.begin(), Keys.end());
	std::string Out = "ListFixture order";
	for (const auto& [K, r] : Keys)
		Out += std::string(" ") + ListFixture::RowNames[r];
	return Out;
}

// The row colours down the list's left edge in the shot, each once, in
// order (rows named by number).
std::vector<int> ListsBands(const FBitmap& Shot)
{
	std::vector<int> Rows;
	if (Shot.Width < 640 || Shot.Height < 480)
		return Rows;
	const int X = int(ListFixture::Columns.L) + 10;
	for (int Y = int(ListFixture::Columns.T); Y < int(ListFixture::Columns.B()); Y++)
	{
		const BYTE* P = Shot.At(X, Y);
		for (int r = 0; r < 3; r++)
		{
			const unsigned char* C = ListFixture::RowColors[r];
			if (std::abs(P[0] - C[0]) <= 2 && std::abs(P[1] - C[1]) <= 2 && std::abs(P[2] - C[2]) <= 2 &&
			    (Rows.empty() || Rows.back() != r))
				Rows.push_back(r);
		}
	}
	return Rows;
}

bool ListsNear(const BYTE* P, const unsigned char* C, int Tolerance)
{
	return std::abs(P[0] - C[0]) <= Tolerance && std::abs(P[1] - C[1]) <= Tolerance && std::abs(P[2] - C[2]) <= Tolerance;
}

// The text-white pixels (every channel at 180 or more) of the shot in
// [X0, X1) x [Y0, Y1).
int ListsWhitePixels(const FBitmap& Shot, int X0, int Y0, int X1, int Y1)
{
	int N = 0;
	for (int Y = std::max(Y0, 0); Y < std::min(Y1, Shot.Height); Y++)
		for (int X = std::max(X0, 0); X < std::min(X1, Shot.Width); X++)
		{
			const BYTE* P = Shot.At(X, Y);
			N += P[0] >= 180 && P[1] >= 180 && P[2] >= 180;
		}
	return N;
}

// The rows whose band (found down the list's left edge) holds text in
// both columns: the name's column and the size's, cut where the list ends.
std::vector<int> ListsRowsWithTexts(const FBitmap& Shot)
{
	using namespace ListFixture;
	std::vector<int> Rows;
	if (Shot.Width < 640 || Shot.Height < 480)
		return Rows;
	const int X = int(Columns.L) + 10;
	const int C0 = int(Columns.L), C1 = int(Columns.L + ColumnWidths[0]),
	          C2 = int(std::min(Columns.L + ColumnWidths[0] + ColumnWidths[1], Columns.R()));
	for (int r = 0; r < 3; r++)
	{
		int Y0 = -1, Y1 = -1;
		for (int Y = int(Columns.T); Y < int(Columns.B()); Y++)
			if (ListsNear(Shot.At(X, Y), RowColors[r], 2))
			{
				Y0 = Y0 < 0 ? Y : Y0;
				Y1 = Y + 1;
			}
		if (Y0 >= 0 && ListsWhitePixels(Shot, C0, Y0, C1, Y1) > 5 && ListsWhitePixels(Shot, C1, Y0, C2, Y1) > 5)
			Rows.push_back(r);
	}
	return Rows;
}

std::vector<int> ListsRowsOf(const std::string& Order)
{
	std::vector<int> Rows;
	std::istringstream In(Order.substr(std::string("ListFixture order").size()));
	for (std::string Name; In >> Name;)
		for (int r = 0; r < 3; r++)
			if (Name == ListFixture::RowNames[r])
				Rows.push_back(r);
	return Rows;
}

class ListFixtureRun : public FMenuRunTest
{
protected:
	void SetUp() override { SetUpMenuRun({{"Engine.Engine", "GUIController", MenuControls::ControllerClass}}); }
	FBitmap Shot() { return ReadBitmap(ZrKorrin::UserDir(Root) + "../ScreenShots/ListShot.bmp"); }
};
} // namespace

TEST_F(ListFixtureRun, ListsPlaceSortAndNameTheWordUnderThePointer)
{
	using namespace ListFixture;
	std::string Log;
	RunScreen({"ListFixture", "-windowed"}, "ListFixture shot", Log,
	          [&](FScreen& Screen, std::chrono::steady_clock::time_point)
	          {
		          const std::string& D = Screen.Display;
		          ASSERT_TRUE(WaitFor("ListFixture shot")) << LogNow();
		          const std::string Ascending = ListsOrder(false), Descending = ListsOrder(true);
		          EXPECT_EQ(CountLines(LogNow(), Ascending), 1) << LogNow();
		          EXPECT_EQ(CountLines(LogNow(), "ListFixture start"), 1);
		          EXPECT_EQ(ListsBands(Shot()), ListsRowsOf(Ascending));

		          // The options: by column, ItemsPerColumn 3; cells of the inner
		          // width / columns by the clip height x ItemScaling, the option
		          // padded by a half of ItemPadding above and below.
		          ASSERT_TRUE(WaitFor("ListFixture option 5 at")) << LogNow();
		          const float ItemH = 480.f * OptionScaling, ItemW = Options.W / OptionColumns;
		          for (int i = 0; i < NumOptions; i++)
		          {
			          float R[4];
			          ASSERT_TRUE(ListsRect(LogNow(), "ListFixture option " + std::to_string(i), R)) << i;
			          const int Col = i / 3, Row = i % 3;
			          EXPECT_NEAR(R[0], Options.L + Col * ItemW, 0.01f) << i;
			          EXPECT_NEAR(R[1], Options.T + Row * ItemH + ItemH * OptionPadding * 0.5f, 0.01f) << i;
			          EXPECT_NEAR(R[2], Options.W / OptionColumns, 0.01f) << i;
			          EXPECT_NEAR(R[3], ItemH * (1.f - OptionPadding), 0.01f) << i;
		          }

		          // A click on "Name" (the sort column): descending, its shot;
		          // a second one: ascending again. The window reports relative
		          // moves, and once it holds the mouse it puts the system
		          // pointer back in its middle after each: the page's pointer
		          // is parked in the corner by a long move left and up, drawn
		          // there, then moved by the target's offset in one step (the
		          // targets lie in the upper left quarter, so that the step
		          // stays on the screen; at most three tries).
		          auto PointAt = [&](int X, int Y, double Wait)
		          {
			          ASSERT_TRUE(X < 320 && Y < 240);
			          ASSERT_TRUE(XDo(D, {"mousemove_relative", "--", "-2000", "-2000"}));
			          Settle(Wait);
			          ASSERT_TRUE(XDo(D, {"mousemove_relative", "--", std::to_string(X), std::to_string(Y)}));
		          };
		          const int HX = int(Columns.L) + 40, HY = int(Columns.T) + 5;
		          auto ClickName = [&](const std::string& Want, int N)
		          {
			          for (int Try = 0; Try < 3 && CountLines(LogNow(), Want) < N; Try++)
			          {
				          PointAt(HX, HY, 0.8 + Try);
				          Settle(0.8);
				          ASSERT_TRUE(XDo(D, {"click", "1"}));
				          WaitFor(Want, N, 30);
			          }
		          };
		          ClickName(Descending, 1);
		          EXPECT_TRUE(WaitFor(Descending)) << LogNow();
		          EXPECT_TRUE(WaitFor("ListFixture shot", 2)) << LogNow();
		          Settle(0.5);
		          EXPECT_EQ(ListsBands(Shot()), ListsRowsOf(Descending));
		          ClickName(Ascending, 2);
		          EXPECT_TRUE(WaitFor(Ascending, 2)) << LogNow();
		          EXPECT_TRUE(WaitFor("ListFixture shot", 3)) << LogNow();
		          Settle(0.5);
		          const FBitmap Last = Shot();
		          EXPECT_EQ(ListsBands(Last), ListsRowsOf(Ascending));

		          // Every row's name and size, in their columns.
		          EXPECT_EQ(ListsRowsWithTexts(Last), (std::vector<int>{0, 1, 2}));
		          // Every option: its label's text on the left, its square box
		          // (as high as the option) at the right end, light, the odd
		          // ones' tick in its middle.
		          ASSERT_GE(Last.Width, 640);
		          ASSERT_GE(Last.Height, 480);
		          for (int i = 0; i < NumOptions; i++)
		          {
			          float R[4];
			          ASSERT_TRUE(ListsRect(LogNow(), "ListFixture option " + std::to_string(i), R)) << i;
			          const int L = int(R[0]), T = int(R[1]), W = int(R[2]), H = int(R[3]);
			          EXPECT_GT(ListsWhitePixels(Last, L, T, L + int(W * OptionLabelShare), T + H), 5) << i;
			          const int BoxL = L + W - H;
			          EXPECT_TRUE(ListsNear(Last.At(BoxL + 2, T + 2), CheckFace, 8)) << i;
			          EXPECT_TRUE(ListsNear(Last.At(BoxL + H - 3, T + H - 3), CheckFace, 8)) << i;
			          EXPECT_TRUE(ListsNear(Last.At(BoxL + H / 2, T + H / 2), i % 2 ? CheckTick : CheckFace, 8)) << i;
		          }

		          // The pointer on the address's second line: the whole address.
		          float L1[4];
		          ASSERT_TRUE(ListsRect(LogNow(), "ListFixture line 1", L1)) << LogNow();
		          const std::string Word = std::string("ListFixture word ") + Address;
		          for (int Try = 0; Try < 3 && !CountLines(LogNow(), Word); Try++)
		          {
			          PointAt(int(L1[0]) + 3, int(L1[1] + L1[3] * 0.5f), 0.8 + Try);
			          WaitFor(Word, 1, 30);
		          }
		          EXPECT_TRUE(WaitFor(Word)) << LogNow();
	          });
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
}
