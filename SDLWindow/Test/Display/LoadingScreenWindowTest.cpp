// The menus and loading screens of the real program on the virtual display,
// with menu classes and the test game's vignettes named in the ini and
// commands typed into the console with xdotool: an abort to the entry
// level opens the profile menu while the entry game's profile is in
// progress and the main menu once a load without a saved game ended it;
// each load paints one frame of the loading vignette told the map and the
// game class, the team screen for a profile game that asks for it on a
// window above 600 x 400, nothing for a menu map, and a vignette class that
// does not load costs a warning, not the map.
#include <gtest/gtest.h>

#include "KorrinWindowSupport.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// How often Text stands in Log.
size_t LoadingScreenCount(const std::string& Log, const std::string& Text)
{
	size_t N = 0;
	for (size_t At = Log.find(Text); At != std::string::npos; At = Log.find(Text, At + Text.size()))
		N++;
	return N;
}

// The log from the first place of Text after From on (empty when it is
// not there).
std::string LoadingScreenAfter(const std::string& Log, const std::string& Text, size_t From = 0)
{
	const size_t At = Log.find(Text, From);
	return At == std::string::npos ? std::string() : Log.substr(At);
}
} // namespace

class KorrinLoadingScreen : public KorrinWindow
{
protected:
	// Korrin.ini: the default one with the two menus, the two vignettes
	// and, with bProfile, every test game playing a profile.
	void WriteIni(bool bProfile)
	{
		// The test start, its menu keys set to the test menus and vignettes
		// (the start menus' failure page left out).
		const std::vector<std::pair<std::string, std::string>> Keys = {
		    {"MainMenuClass=", "MainMenuClass=TestMenus.MainMenu"},
		    {"ProfileMenuClass=", "ProfileMenuClass=TestMenus.ProfileMenu"},
		    {"DisconnectMenuClass=", "DisconnectMenuClass="},
		    {"LoadingClass=", "LoadingClass=TestGame.TestLoadingVignette\nTeamScreenClass=TestGame.TestTeamScreen"},
		};
		std::istringstream In(TestStartIni());
		std::string Ini;
		std::vector<bool> Seen(Keys.size(), false);
		for (std::string L; std::getline(In, L);)
		{
			for (size_t k = 0; k < Keys.size(); k++)
				if (L.rfind(Keys[k].first, 0) == 0)
				{
					L = Keys[k].second;
					Seen[k] = true;
				}
			Ini += L + "\n";
		}
		for (size_t k = 0; k < Keys.size(); k++)
			if (Keys[k].first != "DisconnectMenuClass=")
			{
				ASSERT_TRUE(Seen[k]) << Keys[k].first;
			}
		if (bProfile)
			Ini += "\n[TestGame.TestGame]\nTestProfile=True\n";
		FreshHome();
		std::ofstream Out(User + "Korrin.ini");
		Out << Ini;
	}
	// Types Cmd into the console until the log holds Text more often than
	// before; a Return first ends whatever part of a line reached the client
	// before it read the window. At most three tries.
	bool TypeUntilLogged(const std::string& Cmd, const std::string& Text)
	{
		const size_t Before = LoadingScreenCount(Log(), Text);
		return TypeUntil(Cmd, [&] { return LoadingScreenCount(Log(), Text) > Before; });
	}
	bool TypeUntil(const std::string& Cmd, const std::function<bool()>& Done)
	{
		for (int Try = 0; Try < 3; Try++)
		{
			if (XDo(Disp, {"key", "Return"}) != 0 || XDo(Disp, {"type", "--delay", "40", Cmd}) != 0 ||
			    XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (WaitFor(Done, 20))
				return true;
		}
		return false;
	}
	void StartAndWait(const std::string& URL)
	{
		Start({URL, "-windowed"});
		ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
	}
};

// With every test game playing a profile (the options of the start URL,
// "SaveGame=S1" among them, go with every later "open"): from the start
// map, "open ArenaMap?Game=TestGame.TestGame" shows the loading vignette,
// told the map and the game class, for one frame; from the arena, whose
// game plays a profile, "?TeamScreen=TRUE" shows the team screen in the
// 640 x 480 window and the loading vignette once the window is 600 x 400;
// a menu map shows none. "disconnect" then opens the profile menu: the
// entry game's profile is in progress (the start's load painted no loading
// screen, there was no viewport yet). A load from the entry with an empty
// "SaveGame=" ends that game, and the next "disconnect" opens the main
// menu. With a vignette class that does not load, TestMap loads after one
// warning and no vignette.
TEST_F(KorrinLoadingScreen, MenusAndVignettesFollowTheProfileAndTheWindow)
{
	WriteIni(true);
	StartAndWait("TestMap?SaveGame=S1");
	// Each step: what is typed and the vignette lines the load logs before
	// the new map's game starts, in order, each once. A step that does not
	// open a map only waits a second.
	auto Load = [&](const std::string& Cmd, const std::vector<std::string>& Vignette)
	{
		SCOPED_TRACE(Cmd);
		const size_t From = Log().size();
		if (Cmd.rfind("open ", 0) != 0)
		{
			ASSERT_EQ(XDo(Disp, {"type", "--delay", "40", Cmd}), 0);
			ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
			std::this_thread::sleep_for(std::chrono::milliseconds(1000));
			ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
			return;
		}
		const size_t Options = Cmd.find('?');
		const std::string Map = Cmd.substr(5, Options == std::string::npos ? std::string::npos : Options - 5);
		ASSERT_TRUE(TypeUntilLogged(Cmd, "LoadMap: " + Map)) << Log();
		ASSERT_TRUE(WaitFor([&] { return Log().find("SET PLAYER!", From) != std::string::npos; }, 30)) << Log();
		const std::string Text = Log().substr(From);
		const std::string BeforeGame = Text.substr(0, Text.find("Game class is"));
		size_t At = 0;
		for (const std::string& Line : Vignette)
		{
			EXPECT_EQ(LoadingScreenCount(BeforeGame, Line), 1u) << Line << "\n" << Text;
			const size_t Next = BeforeGame.find(Line, At);
			EXPECT_NE(Next, std::string::npos) << Line << " in order\n" << Text;
			At = Next == std::string::npos ? At : Next;
		}
		// One vignette at most: nothing else of either class.
		EXPECT_EQ(LoadingScreenCount(BeforeGame, " Init "), Vignette.size() / 2) << Text;
		EXPECT_EQ(LoadingScreenCount(BeforeGame, " DrawVignette"), Vignette.size() / 2) << Text;
		EXPECT_EQ(Text.find("Loading screen:"), std::string::npos) << Text;
	};
	Load("open ArenaMap?Game=TestGame.TestGame",
	     {"TestLoadingVignette Init ArenaMap TestGame.TestGame", "TestLoadingVignette DrawVignette"});
	Load("open TestMap?TeamScreen=TRUE", {"TestTeamScreen Init TestMap TestGame.TestGame", "TestTeamScreen DrawVignette"});
	Load("setres 600x400", {});
	Load("open TestMap?TeamScreen=TRUE",
	     {"TestLoadingVignette Init TestMap TestGame.TestGame", "TestLoadingVignette DrawVignette"});
	Load("open MenuFixture", {});

	auto Abort = [&](const std::string& Menu, const std::string& Other)
	{
		SCOPED_TRACE(Menu);
		const size_t From = Log().size();
		ASSERT_TRUE(TypeUntilLogged("disconnect", "MatchViewportsToActors: ")) << Log();
		const std::string Text = Log().substr(From);
		EXPECT_NE(Text.find("MatchViewportsToActors: " + Menu), std::string::npos) << Text;
		EXPECT_NE(Text.find("TestGUIController OpenMenu " + Menu), std::string::npos) << Text;
		EXPECT_EQ(Text.find(Other), std::string::npos) << Text;
	};
	Abort("TestMenus.ProfileMenu", "TestMenus.MainMenu");
	Load("open TestMap?SaveGame=", {"TestLoadingVignette Init TestMap TestGame.TestGame", "TestLoadingVignette DrawVignette"});
	Abort("TestMenus.MainMenu", "TestMenus.ProfileMenu");

	// A loading class that does not load: one warning, no vignette, the map
	// loads and the player logs in there. SET saves the engine's
	// configuration at once.
	ASSERT_TRUE(TypeUntil("set GameEngine LoadingClass NoSuchPackage.NoVignette",
	                      [&] { return ReadText(User + "Korrin.ini").find("LoadingClass=NoSuchPackage.NoVignette") !=
	                                   std::string::npos; }))
	    << Log();
	const size_t From = Log().size();
	ASSERT_TRUE(TypeUntilLogged("open TestMap", "LoadMap: TestMap")) << Log();
	ASSERT_TRUE(WaitFor([&] { return Log().find("SET PLAYER!", From) != std::string::npos; }, 30)) << Log();
	const std::string Text = Log().substr(From);
	EXPECT_EQ(LoadingScreenCount(Text, "Warning: Loading screen: vignette class 'NoSuchPackage.NoVignette' cannot be loaded"),
	          1u)
	    << Text;
	EXPECT_EQ(Text.find("DrawVignette"), std::string::npos) << Text;
	EXPECT_NE(LoadingScreenAfter(Text, "LoadMap: TestMap").find("TestGame PostLogin"), std::string::npos) << Text;
	EXPECT_EQ(Stop(), 0) << Log();
}

// Without a profile, "disconnect" from the start map opens the main menu.
TEST_F(KorrinLoadingScreen, WithoutAProfileAnAbortOpensTheMainMenu)
{
	WriteIni(false);
	StartAndWait("TestMap");
	ASSERT_TRUE(TypeUntilLogged("disconnect", "MatchViewportsToActors: ")) << Log();
	const std::string L = Log();
	EXPECT_NE(L.find("MatchViewportsToActors: TestMenus.MainMenu"), std::string::npos) << L;
	EXPECT_NE(L.find("TestGUIController OpenMenu TestMenus.MainMenu"), std::string::npos) << L;
	EXPECT_EQ(L.find("TestMenus.ProfileMenu"), std::string::npos) << L;
	EXPECT_EQ(Stop(), 0) << Log();
}
