// The game as a new user starts it: plain `Korrin` in a fresh home under
// Xvfb opens FixtureRoom with the main menu over it, driven with xdotool:
// the buttons where Inc/StartMenuLayout.h puts them in the style's colours,
// the room around them as its oracle predicts it, Play and every map, a
// chosen map without the menu, a map that does not load on the failure
// page, Escape back to the main menu and Quit. Each page opened from another shows only its own controls over the
// room. Skipped without Xvfb or xdotool.
#include "FixtureRoomOracle.h"
#include "KorrinProcess.h"
#include "StartMenuLayout.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace ZrXvfb;

namespace
{
using StartMenu::FRect;

// Runs xdotool with Args on Display and waits for it (at most 10 s).
bool StartXDo(const std::string& Display, std::vector<std::string> Args)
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

bool StartNear(const std::vector<BYTE>& Frame, int X, int Y, const unsigned char* RGB, int Tolerance = 2)
{
	if (Frame.size() != 640 * 480 * 3 || X < 0 || Y < 0 || X >= 640 || Y >= 480)
		return false;
	const BYTE* P = &Frame[(size_t(Y) * 640 + X) * 3];
	for (int i = 0; i < 3; i++)
		if (std::abs(int(P[i]) - int(RGB[i])) > Tolerance)
			return false;
	return true;
}

std::string StartDescribe(const std::vector<BYTE>& Frame, int X, int Y)
{
	if (Frame.size() != 640 * 480 * 3)
		return "no frame";
	const BYTE* P = &Frame[(size_t(Y) * 640 + X) * 3];
	return std::to_string(X) + "," + std::to_string(Y) + " = " + std::to_string(P[0]) + " " + std::to_string(P[1]) +
	       " " + std::to_string(P[2]);
}

FRect StartButton(int i)
{
	return StartMenu::OnScreen(StartMenu::Buttons[i], 640, 480);
}

// Pixels of a button away from its caption: strips 24 px wide along its
// left and right edges, one pixel in from every edge.
template <typename F> void ForEachButtonPixel(const FRect& R, F&& Visit)
{
	for (int y = int(R.T) + 1; y < int(R.B()) - 1; y++)
		for (int x = int(R.L) + 1; x < int(R.R()) - 1; x++)
			if (R.Holds(x, y, 1.f) && (x < R.L + 24 || x > R.R() - 24))
				Visit(x, y);
}

// Whether the main menu is up: every button's left strip in the style's
// resting colour.
bool MainMenuShown(const std::vector<BYTE>& Frame)
{
	for (int i = 0; i < StartMenu::NumButtons; i++)
	{
		const FRect R = StartButton(i);
		if (!StartNear(Frame, int(R.L) + 4, int(R.T + R.H / 2), StartMenu::StateColors[0]))
			return false;
	}
	return true;
}

// How many pixels show one of the style's colours (menu pixels).
int MenuPixels(const std::vector<BYTE>& Frame)
{
	int N = 0;
	for (int y = 0; y < 480; y++)
		for (int x = 0; x < 640; x++)
			for (const unsigned char* C : {StartMenu::StateColors[0], StartMenu::StateColors[1],
			                               StartMenu::StateColors[2], StartMenu::SelectedColor})
				if (StartNear(Frame, x, y, C, 1))
				{
					N++;
					break;
				}
	return N;
}

int StartLines(const std::string& Log, const std::string& Line)
{
	int N = 0;
	for (size_t At = Log.find(Line); At != std::string::npos; At = Log.find(Line, At + 1))
		N++;
	return N;
}

// The maps the README's table marks as test maps (their row's text begins
// "A test map").
std::set<std::string> ReadmeTestMaps()
{
	std::set<std::string> Out;
	std::istringstream In(ZrKorrin::ReadFile(ZR_SOURCE_DIR "/README.md"));
	for (std::string L; std::getline(In, L);)
	{
		if (L.rfind("| ", 0) != 0)
			continue;
		const size_t NameEnd = L.find(" |", 2), Cell = L.find(" | A test map", NameEnd);
		const size_t Command = NameEnd == std::string::npos ? NameEnd : L.find(" | ", NameEnd + 2);
		if (NameEnd != std::string::npos && Cell != std::string::npos && Cell == Command)
			Out.insert(L.substr(2, NameEnd - 2));
	}
	return Out;
}

// The maps Play lists: every map of the install tree but the benchmark
// maps (BenchMap*, which a benchmark build adds) and the README's test
// maps.
std::set<std::string> CacheMaps()
{
	std::set<std::string> Out;
	const std::set<std::string> Tests = ReadmeTestMaps();
	if (DIR* D = opendir(ZR_SYSTEM_DIR "/../Maps"))
	{
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name.size() <= 4 || Name.compare(Name.size() - 4, 4, ".krv") != 0 || Name.rfind("BenchMap", 0) == 0)
				continue;
			const std::string Map = Name.substr(0, Name.size() - 4);
			if (!Tests.count(Map))
				Out.insert(Map);
		}
		closedir(D);
	}
	return Out;
}

// How many pixels inside P show the captions' colour in After and not in
// Before.
int NewTextPixels(const std::vector<BYTE>& Before, const std::vector<BYTE>& After, const StartMenu::FPlace& P)
{
	const FRect R = StartMenu::OnScreen(P, 640, 480);
	int N = 0;
	for (int y = int(R.T); y < int(R.B()); y++)
		for (int x = int(R.L); x < int(R.R()); x++)
			N += StartNear(After, x, y, StartMenu::TextColor, 24) && !StartNear(Before, x, y, StartMenu::TextColor, 24);
	return N;
}

// How many pixels of Frame inside R show the captions' colour.
int TextPixels(const std::vector<BYTE>& Frame, const StartMenu::FPlace& P)
{
	const FRect R = StartMenu::OnScreen(P, 640, 480);
	int N = 0;
	for (int y = int(R.T); y < int(R.B()); y++)
		for (int x = int(R.L); x < int(R.R()); x++)
			N += StartNear(Frame, x, y, StartMenu::TextColor, 24);
	return N;
}

// The value of Key in [Section] of an ini text; "(none)" when missing.
std::string StartIniValue(const std::string& Ini, const std::string& Section, const std::string& Key)
{
	const size_t At = Ini.find("[" + Section + "]");
	if (At == std::string::npos)
		return "(none)";
	const size_t End = Ini.find("\n[", At + 1);
	const size_t K = Ini.find("\n" + Key + "=", At);
	if (K == std::string::npos || (End != std::string::npos && K > End))
		return "(none)";
	const size_t V = K + Key.size() + 2;
	return Ini.substr(V, Ini.find_first_of("\r\n", V) - V);
}

class StartMenuRun : public FXvfbRunTest
{
protected:
	FScreen Screen;
	pid_t Pid = -1;

	void SetUp() override
	{
		FXvfbRunTest::SetUp();
		if (IsSkipped())
			return;
		if (!OnPath("xdotool"))
			GTEST_SKIP() << "xdotool is not installed";
	}
	void TearDown() override
	{
		if (Pid > 0)
			Reap(Pid, SIGKILL);
		FXvfbRunTest::TearDown();
	}
	std::string LogNow() { return ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.log"); }
	std::string Shots() { return Root + "/xdg/zarnak-korrin/ScreenShots/"; }
	// Starts the program with Args on a screen of its own; its leaks at exit
	// that the X, SDL and Mesa libraries keep are not counted.
	bool Start(const std::vector<std::string>& Args)
	{
		if (!Screen.Start(Root + "/fb"))
			return false;
		const std::vector<std::string> Env = ClientEnv(Screen);
		std::vector<std::string> Argv = {ZR_KORRIN_EXE};
		Argv.insert(Argv.end(), Args.begin(), Args.end());
		Pid = SpawnWith(Argv, Env);
		return Pid > 0;
	}
	bool XDo(std::vector<std::string> Args) { return StartXDo(Screen.Display, std::move(Args)); }
	static void Settle(double Seconds) { std::this_thread::sleep_for(std::chrono::milliseconds(long(Seconds * 1000))); }
	// The screen once Holds is true of it (read every quarter of a second,
	// at most Seconds).
	template <typename F> std::vector<BYTE> ReadWhen(F&& Holds, double Seconds = 20.0)
	{
		std::vector<BYTE> Frame = Screen.Read();
		for (int i = 0; i < int(Seconds * 4) && !Holds(Frame); i++)
		{
			Settle(0.25);
			Frame = Screen.Read();
		}
		return Frame;
	}
	// Waits (at most Seconds) until Line is logged N times.
	bool WaitFor(const std::string& Line, int N = 1, double Seconds = 20.0)
	{
		for (int i = 0; i < int(Seconds * 10); i++)
		{
			if (StartLines(LogNow(), Line) >= N)
				return true;
			usleep(100000);
		}
		return false;
	}
	// The pointer moved to X, Y until the menu draws it there. The window
	// reports relative moves: when a move is read before a frame was drawn
	// the pointer is parked top-left and moved again (at most three tries).
	int PointerX = 0, PointerY = 0;
	bool PointAt(int X, int Y)
	{
		auto There = [&](const std::vector<BYTE>& F) { return StartNear(F, X + 3, Y + 3, StartMenu::PointerColor); };
		for (int Try = 0; Try < 4; Try++)
		{
			if (Try)
			{
				if (!XDo({"mousemove", "0", "0"}))
					return false;
				Settle(0.5 + Try);
			}
			if (!XDo({"mousemove", std::to_string(X), std::to_string(Y)}))
				return false;
			if (There(ReadWhen(There, 3.0)))
			{
				PointerX = X, PointerY = Y;
				return true;
			}
		}
		return false;
	}
	// Presses F9 until the next screenshot file appears whole; its pixels.
	std::vector<BYTE> F9Shot(int Index)
	{
		char Name[32];
		snprintf(Name, sizeof(Name), "Shot%05d.bmp", Index);
		for (int Try = 0; Try < 3; Try++)
		{
			if (!XDo({"key", "F9"}))
				break;
			for (int i = 0; i < 30; i++)
			{
				Settle(0.2);
				const FBitmap B = ReadBitmap(Shots() + Name);
				if (B.Width == 640 && B.Height == 480)
					return B.RGB;
			}
		}
		return {};
	}
	// A page alone over the room: no pixel outside Own (the page's
	// controls, 3 pixels around each) and the pointer (where PointAt left
	// it) shows the controls' resting colour, so no other page's button
	// shows through; with bRoom those pixels are FixtureRoom's start view as
	// its oracle predicts it.
	void ExpectPageAlone(const char* Page, std::initializer_list<StartMenu::FPlace> Own, bool bRoom)
	{
		SCOPED_TRACE(Page);
		Settle(1.0);
		const std::vector<BYTE> Shot = Screen.Read();
		ASSERT_EQ(Shot.size(), size_t(640 * 480 * 3));
		auto Skip = [&](int X, int Y)
		{
			if (X >= PointerX - 3 && X < PointerX + StartMenu::PointerSize + 3 && Y >= PointerY - 3 &&
			    Y < PointerY + StartMenu::PointerSize + 3)
				return true;
			for (const StartMenu::FPlace& P : Own)
				if (StartMenu::OnScreen(P, 640, 480).Holds(X, Y, -3.f))
					return true;
			return false;
		};
		int Stray = 0;
		std::string First;
		for (int y = 0; y < 480; y++)
			for (int x = 0; x < 640; x++)
				if (!Skip(x, y) && StartNear(Shot, x, y, StartMenu::StateColors[0]) && !Stray++)
					First = StartDescribe(Shot, x, y);
		EXPECT_EQ(Stray, 0) << "first " << First;
		if (!bRoom)
			return;
		const ZrFixtureOracle::FViewCheck Room = ZrFixtureOracle::CheckView(
		    Shot.data(), 640, 0, 0, 640, 480, GFixtureRoomStarts[0], FIXROOM_VIEW_FOV, 4, 8, 480 - 32, false, Skip);
		EXPECT_GT(Room.Checked, 1500);
		EXPECT_EQ(Room.Wrong, 0) << Room.Wrong << " of " << Room.Checked << ", first " << Room.First;
	}
	// Waits for the program to end (at most Seconds); its exit status, or -1.
	int Ended(double Seconds)
	{
		int Status = 0;
		for (int i = 0; i < int(Seconds * 10); i++)
		{
			if (waitpid(Pid, &Status, WNOHANG) == Pid)
			{
				Pid = -1;
				return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
			}
			usleep(100000);
		}
		return -1;
	}
};
} // namespace

TEST_F(StartMenuRun, PlainKorrinOpensTheMainMenuOverTheRoomAndLeadsIntoAMap)
{
	using namespace StartMenu;
	ASSERT_TRUE(Start({}));
	std::vector<BYTE> F = ReadWhen(MainMenuShown, 40.0);
	ASSERT_TRUE(MainMenuShown(F)) << StartDescribe(F, int(StartButton(0).L) + 4, int(StartButton(0).T) + 10)
	                              << LogNow();

	// The pointer parked top-left, then the F9 shot.
	ASSERT_TRUE(XDo({"mousemove", "0", "0"}));
	Settle(1.0);
	const std::vector<BYTE> Shot = F9Shot(0);
	ASSERT_EQ(Shot.size(), size_t(640 * 480 * 3)) << LogNow();
	// The four buttons in the resting colour inside their rectangles (away
	// from the captions), each a pixel in from its edges.
	for (int i = 0; i < NumButtons; i++)
	{
		const FRect R = StartButton(i);
		int Checked = 0, Wrong = 0;
		std::string First;
		ForEachButtonPixel(R,
		                   [&](int X, int Y)
		                   {
			                   Checked++;
			                   if (!StartNear(Shot, X, Y, StateColors[0]) && !Wrong++)
				                   First = StartDescribe(Shot, X, Y);
		                   });
		EXPECT_GT(Checked, 500) << ButtonCaptions[i];
		EXPECT_EQ(Wrong, 0) << ButtonCaptions[i] << ": " << Wrong << " of " << Checked << ", first " << First;
	}
	// Outside the buttons (and the pointer), FixtureRoom's start view.
	auto Skip = [&](int X, int Y)
	{
		if (X < PointerSize + 3 && Y < PointerSize + 3)
			return true;
		for (int i = 0; i < NumButtons; i++)
			if (StartButton(i).Holds(X, Y, -3.f))
				return true;
		return false;
	};
	const ZrFixtureOracle::FViewCheck Room = ZrFixtureOracle::CheckView(
	    Shot.data(), 640, 0, 0, 640, 480, GFixtureRoomStarts[0], FIXROOM_VIEW_FOV, 4, 8, 480 - 32, false, Skip);
	EXPECT_GT(Room.Checked, 1500);
	EXPECT_EQ(Room.Wrong, 0) << Room.Wrong << " of " << Room.Checked << ", first " << Room.First;
	EXPECT_EQ(LogNow().find("Critical"), std::string::npos) << LogNow();

	// Play: the cache's maps, listed.
	const FRect Play = StartButton(0);
	ASSERT_TRUE(PointAt(int(Play.L + Play.W / 2), int(Play.T + Play.H / 2)));
	ASSERT_TRUE(XDo({"click", "1"}));
	const std::set<std::string> Cached = CacheMaps();
	ASSERT_FALSE(Cached.empty());
	ASSERT_TRUE(WaitFor("MapPage lists ", int(Cached.size()))) << LogNow();
	{
		std::set<std::string> Listed;
		const std::string L = LogNow();
		for (size_t At = L.find("MapPage lists "); At != std::string::npos; At = L.find("MapPage lists ", At + 1))
			Listed.insert(L.substr(At + 14, L.find('\n', At) - At - 14));
		EXPECT_EQ(Listed, Cached);
	}
	// The page in place of the main menu: its list and Back over the room.
	const FRect List = OnScreen(MapList, 640, 480);
	const auto ListShown = [&](const std::vector<BYTE>& G)
	{ return StartNear(G, int(List.L + List.W / 2), int(List.B()) - 6, StateColors[0]); };
	ASSERT_TRUE(ListShown(ReadWhen(ListShown, 10.0)));
	ExpectPageAlone("Play", {MapList, MapBack}, true);
	// A double click on the first map (the cache's order: its first
	// record, the first listed) opens it; the menus are gone from the next
	// frames.
	std::string Map;
	{
		const std::string L = LogNow();
		const size_t At = L.find("MapPage lists ") + 14;
		Map = L.substr(At, L.find('\n', At) - At);
	}
	const std::string Brought = "Bringing Level " + Map;
	const int BroughtBefore = StartLines(LogNow(), Brought), BrowsedBefore = StartLines(LogNow(), "Browse: " + Map);
	ASSERT_TRUE(PointAt(int(List.L) + 40, int(List.T) + 6));
	ASSERT_TRUE(XDo({"click", "--repeat", "2", "--delay", "120", "1"}));
	ASSERT_TRUE(WaitFor("Browse: " + Map, BrowsedBefore + 1)) << LogNow();
	ASSERT_TRUE(WaitFor(Brought, BroughtBefore + 1)) << LogNow();
	Settle(1.5);
	const std::vector<BYTE> InMap = F9Shot(1);
	ASSERT_EQ(InMap.size(), size_t(640 * 480 * 3));
	EXPECT_LT(MenuPixels(InMap), 16);
	// The log is worth reading: a start, the menu and a map in under 200
	// lines besides the map page's line for each map (the level changes
	// below add their own).
	EXPECT_LT(StartLines(LogNow(), "\n"), 200 + int(Cached.size())) << LogNow();

	// "disconnect" typed in the console: the main menu over Entry's room,
	// drawn behind the page (its white walls, not the test HUD's grey back).
	ASSERT_TRUE(XDo({"type", "--delay", "60", "disconnect"}));
	ASSERT_TRUE(XDo({"key", "Return"}));
	ASSERT_TRUE(WaitFor("MatchViewportsToActors: KorrinMenus.MainMenu", 1, 10.0)) << LogNow();
	F = ReadWhen(MainMenuShown, 10.0);
	ASSERT_TRUE(MainMenuShown(F)) << StartDescribe(F, int(Play.L) + 4, int(Play.T) + 10) << LogNow();
	Settle(0.5);
	const std::vector<BYTE> OverEntry = F9Shot(2);
	ASSERT_EQ(OverEntry.size(), size_t(640 * 480 * 3)) << LogNow();
	{
		// Outside the buttons and the pointer: no pixel of the grey back,
		// none of the clear colour either.
		int Outside = 0, Grey = 0, Lit = 0;
		const unsigned char Back[3] = {128, 128, 128};
		for (int y = 0; y < 480; y++)
			for (int x = 0; x < 640; x++)
			{
				if (Skip(x, y))
					continue;
				Outside++;
				const BYTE* P = &OverEntry[(size_t(y) * 640 + x) * 3];
				Grey += StartNear(OverEntry, x, y, Back, 3);
				Lit += P[0] + P[1] + P[2] > 30;
			}
		EXPECT_LT(Grey, Outside / 100) << Grey << " of " << Outside << ", " << StartDescribe(OverEntry, 10, 240);
		EXPECT_GT(Lit, Outside * 9 / 10) << Lit << " of " << Outside << ", " << StartDescribe(OverEntry, 10, 240);
	}
	// Escape closes the page; the map again, and Escape in play opens the
	// main menu.
	ASSERT_TRUE(XDo({"key", "Escape"}));
	const auto NoMenu = [](const std::vector<BYTE>& G) { return MenuPixels(G) < 16; };
	ASSERT_TRUE(NoMenu(ReadWhen(NoMenu, 10.0)));
	ASSERT_TRUE(XDo({"type", "--delay", "60", "open " + Map}));
	ASSERT_TRUE(XDo({"key", "Return"}));
	ASSERT_TRUE(WaitFor(Brought, BroughtBefore + 2)) << LogNow();
	Settle(1.0);
	// A map that does not load: the failure page says so over the map,
	// which goes on; Back closes it.
	ASSERT_TRUE(XDo({"type", "--delay", "60", "open NoSuchMap"}));
	ASSERT_TRUE(XDo({"key", "Return"}));
	ASSERT_TRUE(WaitFor("MessagePage shows \"Could not go to NoSuchMap: ", 1, 10.0)) << LogNow();
	{
		const FRect Back = OnScreen(FailureBack, 640, 480);
		const auto FailureShown = [&](const std::vector<BYTE>& G)
		{ return StartNear(G, int(Back.L) + 4, int(Back.T + Back.H / 2), StateColors[0]); };
		ASSERT_TRUE(FailureShown(ReadWhen(FailureShown, 10.0))) << LogNow();
		EXPECT_EQ(waitpid(Pid, nullptr, WNOHANG), 0) << "the game ended";
		ASSERT_TRUE(PointAt(int(Back.L + Back.W / 2), int(Back.T + Back.H / 2)));
		ASSERT_TRUE(XDo({"click", "1"}));
		ASSERT_TRUE(NoMenu(ReadWhen(NoMenu, 10.0)));
		EXPECT_EQ(StartLines(LogNow(), Brought), BroughtBefore + 2);
	}
	ASSERT_TRUE(XDo({"key", "Escape"}));
	F = ReadWhen(MainMenuShown, 10.0);
	ASSERT_TRUE(MainMenuShown(F)) << StartDescribe(F, int(Play.L) + 4, int(Play.T) + 10) << LogNow();

	// Quit ends the program cleanly.
	const FRect Quit = StartButton(3);
	ASSERT_TRUE(PointAt(int(Quit.L + Quit.W / 2), int(Quit.T + Quit.H / 2)));
	ASSERT_TRUE(XDo({"click", "1"}));
	EXPECT_EQ(Ended(30.0), 0) << LogNow();
	const std::string Whole = LogNow();
	EXPECT_EQ(Whole.find("Critical"), std::string::npos);
	// Nothing under a name the shipped ini suppresses.
	for (const char* Name : {"DevAudio", "DevBind", "DevCompile", "DevGarbage", "DevKarma", "DevKill", "DevLoad",
	                         "DevMusic", "DevNetTraffic", "DevPath", "DevReplace", "DevSave", "DevSound"})
		EXPECT_EQ(StartLines("\n" + Whole, std::string("\n") + Name + ": "), 0) << Name;
}

// A menu name that does not load or is no page, from the level's URL, the
// ini's MainMenuClass (Escape in play asks for it), "-MainMenu=" (the way
// back to Entry opens it) or the ini's DisconnectMenuClass (a failed
// connect asks for it): one warning, the room without a menu, and
// the console still takes commands (a typed "shot" writes a picture
// without menu pixels).
TEST_F(StartMenuRun, AMenuThatIsNoPageWarnsOnceAndLeavesTheRoomWithItsConsole)
{
	const int Dead = ZrKorrin::ServerPort();
	ASSERT_GT(Dead, 0);
	const struct
	{
		std::vector<std::string> Args;
		std::vector<ZrKorrin::FIniSetting> Ini; // in the user's ini
		std::string Ask;                        // what asks for the menu: a key, a typed command
		const char* Warned;                     // the warning's end
	} Cases[] = {
	    {{"FixtureRoom?Menu=NoSuch.Page"}, {}, "", "none is shown"},
	    {{"FixtureRoom?Menu=KorrinMenus.MenuStyle"}, {}, "", "none is shown"},
	    {{"FixtureRoom"}, {{"Engine.GameEngine", "MainMenuClass", "NoSuch.Menu"}}, "Escape", "none is shown"},
	    {{"FixtureRoom", "-MainMenu=Engine.Actor"}, {}, "disconnect", "none is shown"},
	    // A failed connect asks for the disconnect menu.
	    {{"FixtureRoom"},
	     {{"Engine.GameEngine", "DisconnectMenuClass", "NoSuch.Failure"},
	      {"IpDrv.TcpNetDriver", "InitialConnectTimeout", "3"}},
	     "open 127.0.0.1:" + std::to_string(Dead),
	     "opens no menu page"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Args.back() + " " + C.Ask);
		ASSERT_EQ(system(("rm -rf '" + Root + "/xdg'").c_str()), 0);
		if (!C.Ini.empty())
		{
			ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, C.Ini));
		}
		ASSERT_TRUE(Start(C.Args));
		ASSERT_TRUE(WaitFor("view Start at ", 1, 40.0)) << LogNow();
		Settle(1.0);
		if (C.Ask == "Escape")
		{
			ASSERT_TRUE(XDo({"key", "Escape"}));
		}
		else if (!C.Ask.empty())
		{
			ASSERT_TRUE(XDo({"type", "--delay", "60", C.Ask}));
			ASSERT_TRUE(XDo({"key", "Return"}));
		}
		ASSERT_TRUE(WaitFor(C.Warned, 1, 15.0)) << LogNow();
		Settle(0.5);
		ASSERT_TRUE(XDo({"type", "--delay", "60", "shot"}));
		ASSERT_TRUE(XDo({"key", "Return"}));
		std::vector<BYTE> Shot;
		for (int i = 0; i < 50 && Shot.empty(); i++)
		{
			Settle(0.2);
			const FBitmap B = ReadBitmap(Shots() + "Shot00000.bmp");
			if (B.Width == 640 && B.Height == 480)
				Shot = B.RGB;
		}
		ASSERT_EQ(Shot.size(), size_t(640 * 480 * 3)) << LogNow();
		EXPECT_LT(MenuPixels(Shot), 16);
		const std::string Log = LogNow();
		EXPECT_EQ(StartLines(Log, C.Warned), 1) << Log;
		EXPECT_EQ(Log.find("Critical"), std::string::npos);
		Reap(Pid, SIGTERM);
		Pid = -1;
		Reap(Screen.Pid, SIGTERM);
		Screen.Pid = -1;
	}
}

// The join page, alone over the room: a web address is refused (the page's
// line says so, the text stays, the game keeps running, nothing is
// browsed); 127.0.0.1:<port> of a server and Return in the box join it,
// and the menus close.
// The server plays FixtureRoom: a client reports every code package it has
// loaded, and the menu's room loads game packages a TestMap server does
// not know (it would refuse the login).
TEST_F(StartMenuRun, JoinTakesAServerAddressAndRefusesOtherText)
{
	using namespace StartMenu;
	const int Port = ZrKorrin::ServerPort(2);
	ASSERT_GT(Port, 0);
	const std::string ServerRoot = Root + "/server";
	ASSERT_TRUE(ZrKorrin::WriteUserIni(ServerRoot, {{"URL", "Port", std::to_string(Port)}}));
	struct FServer
	{
		pid_t Pid;
		~FServer() { Reap(Pid, SIGTERM); }
	} Server{SpawnWith({ZR_KORRIN_EXE, "SERVER", "FixtureRoom", "-log"},
	                   {"HOME=" + ServerRoot + "/home", "XDG_DATA_HOME=" + ServerRoot + "/xdg", "SDL_VIDEODRIVER=dummy",
	                    "ALSOFT_DRIVERS=null"})};
	ASSERT_GT(Server.Pid, 0);
	const std::string ServerLog = ZrKorrin::UserDir(ServerRoot) + "Korrin.log";
	ASSERT_NE(ZrKorrin::WaitForUserLog(ServerRoot, "Game engine initialized", 40.0).find("Game engine initialized"),
	          std::string::npos);

	// A connect that hears nothing gives up after three seconds.
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"IpDrv.TcpNetDriver", "InitialConnectTimeout", "3"}}));
	ASSERT_TRUE(Start({}));
	std::vector<BYTE> F = ReadWhen(MainMenuShown, 40.0);
	ASSERT_TRUE(MainMenuShown(F)) << LogNow();
	const FRect JoinOpen = StartButton(1);
	const FRect Box = OnScreen(JoinAddress, 640, 480), Join = OnScreen(JoinButton, 640, 480);
	const auto PageShown = [&](const std::vector<BYTE>& G)
	{ return StartNear(G, int(Box.L) + 4, int(Box.T + Box.H / 2), StateColors[0]); };
	auto OpenJoin = [&]()
	{
		ASSERT_TRUE(PointAt(int(JoinOpen.L + JoinOpen.W / 2), int(JoinOpen.T + JoinOpen.H / 2)));
		ASSERT_TRUE(XDo({"click", "1"}));
		ASSERT_TRUE(PageShown(ReadWhen(PageShown, 10.0)));
	};
	OpenJoin();
	ExpectPageAlone("Join", {JoinAddress, JoinButton, JoinBack, JoinStatus}, true);
	const std::vector<BYTE> Unrefused = Screen.Read();
	// Types Text into the emptied address box and presses Join, or Return
	// in the box.
	auto Enter = [&](const std::string& Text, bool bReturn)
	{
		ASSERT_TRUE(PointAt(int(Box.L) + 20, int(Box.T + Box.H / 2)));
		ASSERT_TRUE(XDo({"click", "1"}));
		Settle(0.3);
		ASSERT_TRUE(XDo({"key", "--repeat", "40", "--delay", "20", "BackSpace"}));
		ASSERT_TRUE(XDo({"type", "--delay", "60", Text}));
		if (bReturn)
		{
			ASSERT_TRUE(XDo({"key", "Return"}));
			return;
		}
		ASSERT_TRUE(PointAt(int(Join.L + Join.W / 2), int(Join.T + Join.H / 2)));
		ASSERT_TRUE(XDo({"click", "1"}));
	};
	Enter("http://example.invalid", false);
	ASSERT_TRUE(WaitFor("\"http://example.invalid\" is no server address", 1, 10.0)) << LogNow();
	Settle(0.5);
	EXPECT_EQ(waitpid(Pid, nullptr, WNOHANG), 0) << "the game ended";
	EXPECT_EQ(LogNow().find("Browse: http"), std::string::npos);
	{
		const std::vector<BYTE> Refused = Screen.Read();
		EXPECT_GT(NewTextPixels(Unrefused, Refused, JoinStatus), 20);
		// The text is still in the box.
		EXPECT_GT(TextPixels(Refused, JoinAddress), 20);
	}

	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	Enter(Address, true);
	// (The log leaves out the default port.)
	ASSERT_TRUE(WaitFor("Browse: 127.0.0.1", 1, 20.0)) << LogNow();
	std::string S;
	for (int i = 0; i < 300 && S.find("Join succeeded: ") == std::string::npos; i++)
	{
		usleep(100000);
		S = ZrKorrin::ReadFile(ServerLog);
	}
	EXPECT_NE(S.find("Join succeeded: "), std::string::npos) << S;
	F = ReadWhen([](const std::vector<BYTE>& G) { return MenuPixels(G) < 16; }, 10.0);
	EXPECT_LT(MenuPixels(F), 16);

	// Escape, Join again: a port where nothing listens gives the failure
	// page with the failure's two texts (the localised "ConnectionFailed" and
	// the connection's own), and the game goes on; Back closes it.
	ASSERT_TRUE(XDo({"key", "Escape"}));
	ASSERT_TRUE(MainMenuShown(ReadWhen(MainMenuShown, 10.0))) << LogNow();
	OpenJoin();
	Enter("127.0.0.1:" + std::to_string(Port + 2), false);
	ASSERT_TRUE(WaitFor("MessagePage shows \"", 1, 20.0)) << LogNow();
	{
		const std::string L = LogNow();
		const size_t At = L.find("MessagePage shows \"") + 19;
		const size_t Mid = L.find("\" \"", At), End = L.find("\"\n", Mid + 3);
		ASSERT_NE(Mid, std::string::npos) << L;
		ASSERT_NE(End, std::string::npos) << L;
		const std::string First = L.substr(At, Mid - At), Second = L.substr(Mid + 3, End - Mid - 3);
		const std::string Int = ZrKorrin::ReadFile(ZR_SYSTEM_DIR "/Engine.int");
		const size_t Key = Int.find("\nConnectionFailed=");
		ASSERT_NE(Key, std::string::npos);
		EXPECT_EQ(First, Int.substr(Key + 18, Int.find_first_of("\r\n", Key + 18) - Key - 18));
		EXPECT_FALSE(Second.empty());
		EXPECT_NE(L.find(Second, L.find("SetProgress TickPending PendingFailed")), std::string::npos) << L;
	}
	const FRect Back = OnScreen(FailureBack, 640, 480);
	const auto FailureShown = [&](const std::vector<BYTE>& G)
	{ return StartNear(G, int(Back.L) + 4, int(Back.T + Back.H / 2), StateColors[0]); };
	F = ReadWhen(FailureShown, 10.0);
	ASSERT_TRUE(FailureShown(F)) << LogNow();
	ExpectPageAlone("Failure", {FailureLines[0], FailureLines[1], FailureBack}, false);
	F = Screen.Read();
	// Each line shows its text in the captions' colour.
	for (int i = 0; i < 2; i++)
	{
		const FRect R = OnScreen(FailureLines[i], 640, 480);
		int Text = 0;
		for (int y = int(R.T); y < int(R.B()); y++)
			for (int x = int(R.L); x < int(R.R()); x++)
				Text += StartNear(F, x, y, TextColor, 24);
		EXPECT_GT(Text, 20) << "line " << i;
	}
	EXPECT_EQ(waitpid(Pid, nullptr, WNOHANG), 0) << "the game ended";
	ASSERT_TRUE(PointAt(int(Back.L + Back.W / 2), int(Back.T + Back.H / 2)));
	ASSERT_TRUE(XDo({"click", "1"}));
	const auto NoMenu = [](const std::vector<BYTE>& G) { return MenuPixels(G) < 16; };
	ASSERT_TRUE(NoMenu(ReadWhen(NoMenu, 10.0)));
	EXPECT_EQ(LogNow().find("Critical"), std::string::npos);
}

// The settings page, alone over the room with a label for each control:
// the sizes offered to SETRES (800x600 makes the window 800 x 600, and the
// page shows it), the volume slider (a click at its middle is 0.5, which
// its label shows) and the screenshot key (the next key pressed, F8,
// takes "shot" over from F9). After Quit the main ini holds the size and
// the volume and the user ini F8; on the next start F8 takes a picture.
TEST_F(StartMenuRun, SettingsChangeTheSizeTheVolumeAndTheScreenshotKeyAndKeepThem)
{
	using namespace StartMenu;
	ASSERT_TRUE(Start({}));
	std::vector<BYTE> F = ReadWhen(MainMenuShown, 40.0);
	ASSERT_TRUE(MainMenuShown(F)) << LogNow();
	const FRect Open = StartButton(2);
	ASSERT_TRUE(PointAt(int(Open.L + Open.W / 2), int(Open.T + Open.H / 2)));
	ASSERT_TRUE(XDo({"click", "1"}));
	ASSERT_TRUE(WaitFor("SettingsPage shows 640x480", 1, 10.0)) << LogNow();
	ExpectPageAlone(
	    "Settings",
	    {ResolutionHeading, ResolutionList, ResolutionShown, VolumeLabel, VolumeSlider, ShotKeyButton, SettingsBack},
	    true);
	{
		const std::vector<BYTE> Page = Screen.Read();
		for (const FPlace& P : {ResolutionHeading, ResolutionShown, VolumeLabel, ShotKeyButton})
			EXPECT_GT(TextPixels(Page, P), 20) << P.Left << "," << P.Top;
	}

	// The volume: a click at the slider's middle.
	const std::vector<BYTE> Unset = Screen.Read();
	const FRect Slider = OnScreen(VolumeSlider, 640, 480);
	ASSERT_TRUE(PointAt(int(Slider.L + Slider.W / 2), int(Slider.T + Slider.H / 2)));
	ASSERT_TRUE(XDo({"click", "1"}));
	ASSERT_TRUE(WaitFor("SettingsPage volume ", 1, 10.0)) << LogNow();
	{
		const std::string L = LogNow();
		const double Volume = atof(L.c_str() + L.find("SettingsPage volume ") + 20);
		EXPECT_NEAR(Volume, 0.5, 0.05) << L;
	}
	// The label's text changed with the value.
	{
		const FRect R = OnScreen(VolumeLabel, 640, 480);
		const auto Changed = [&](const std::vector<BYTE>& G)
		{
			if (G.size() != Unset.size())
				return false;
			for (int y = int(R.T); y < int(R.B()); y++)
				for (int x = int(R.L); x < int(R.R()); x++)
					for (int c = 0; c < 3; c++)
						if (G[(size_t(y) * 640 + x) * 3 + c] != Unset[(size_t(y) * 640 + x) * 3 + c])
							return true;
			return false;
		};
		EXPECT_TRUE(Changed(ReadWhen(Changed, 5.0)));
	}
	// The screenshot key: the button, then F8.
	const FRect Key = OnScreen(ShotKeyButton, 640, 480);
	ASSERT_TRUE(PointAt(int(Key.L + Key.W / 2), int(Key.T + Key.H / 2)));
	ASSERT_TRUE(XDo({"click", "1"}));
	Settle(0.5);
	ASSERT_TRUE(XDo({"key", "F8"}));
	ASSERT_TRUE(WaitFor("SettingsPage screenshot key F8", 1, 10.0)) << LogNow();
	// The size: a double click on 800x600; the page shows the new size and
	// F8's picture has it.
	const FRect Sizes = OnScreen(ResolutionList, 640, 480);
	ASSERT_TRUE(PointAt(int(Sizes.L) + 40, int(Sizes.T) + 6));
	ASSERT_TRUE(XDo({"click", "--repeat", "2", "--delay", "120", "1"}));
	ASSERT_TRUE(WaitFor("SettingsPage shows 800x600", 1, 10.0)) << LogNow();
	FBitmap Shot;
	for (int Try = 0; Try < 3 && Shot.Width == 0; Try++)
	{
		ASSERT_TRUE(XDo({"key", "F8"}));
		for (int i = 0; i < 30 && Shot.Width == 0; i++)
		{
			Settle(0.2);
			Shot = ReadBitmap(Shots() + "Shot00000.bmp");
		}
	}
	EXPECT_EQ(Shot.Width, 800);
	EXPECT_EQ(Shot.Height, 600);

	// Escape closes the page (it stands in for the main menu); "quit" typed
	// in the console ends the game, which writes its settings.
	ASSERT_TRUE(XDo({"key", "Escape"}));
	Settle(0.5);
	ASSERT_TRUE(XDo({"type", "--delay", "60", "quit"}));
	ASSERT_TRUE(XDo({"key", "Return"}));
	ASSERT_EQ(Ended(30.0), 0) << LogNow();
	const std::string Main = ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.ini");
	const std::string User = ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "User.ini");
	EXPECT_EQ(StartIniValue(Main, "SDLDrv.SDLClient", "WindowedViewportX"), "800");
	EXPECT_EQ(StartIniValue(Main, "SDLDrv.SDLClient", "WindowedViewportY"), "600");
	EXPECT_NEAR(atof(StartIniValue(Main, "ALAudio.ALAudioSubsystem", "SoundVolume").c_str()), 0.5, 0.05) << Main;
	EXPECT_EQ(StartIniValue(User, "Engine.Input", "F8"), "shot") << User;
	EXPECT_EQ(StartIniValue(User, "Engine.Input", "F9"), "") << User;
	EXPECT_EQ(LogNow().find("Critical"), std::string::npos);

	// The next start: F8 takes a picture.
	Reap(Screen.Pid, SIGTERM);
	Screen.Pid = -1;
	ASSERT_TRUE(Start({}));
	ASSERT_TRUE(WaitFor("view Start at ", 1, 40.0)) << LogNow();
	Settle(1.0);
	FBitmap Next;
	for (int Try = 0; Try < 3 && Next.Width == 0; Try++)
	{
		ASSERT_TRUE(XDo({"key", "F8"}));
		for (int i = 0; i < 30 && Next.Width == 0; i++)
		{
			Settle(0.2);
			Next = ReadBitmap(Shots() + "Shot00001.bmp");
		}
	}
	EXPECT_EQ(Next.Width, 800) << LogNow();
	EXPECT_EQ(Next.Height, 600);
}
