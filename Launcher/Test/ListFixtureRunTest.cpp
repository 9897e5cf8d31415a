// The list fixture on the real program under Xvfb, driven by xdotool:
// `Korrin ListFixture -windowed` with the fixture's GUI controller opens
// the page ListsPage. The options' rectangles are the multi-option list's
// placement of Inc/ListFixtureLayout.h; the rows' order after the start's
// sort and after each click on "Name" is the one the sort-key rule gives
// (text and row number, upper-cased), in the log and in the shot's bands;
// the pointer on the address's second line names the whole address.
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
		          EXPECT_EQ(ListsBands(Shot()), ListsRowsOf(Ascending));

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
