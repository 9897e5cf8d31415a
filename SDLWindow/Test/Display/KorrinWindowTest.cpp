// The real program as a windowed client on the virtual display: it starts
// on TestMap with its console and HUD, takes typed commands through the
// console, writes screenshots of what it drew, and ends cleanly on SIGTERM.
// Keys come from xdotool, which reaches the display like any X client.
#include <gtest/gtest.h>

#include "ExpectedFrame.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
std::string ReadText(const std::string& Path)
{
	std::ifstream F(Path, std::ios::binary);
	std::stringstream S;
	S << F.rdbuf();
	return S.str();
}

std::string Display()
{
	std::string Number;
	std::ifstream File(ZR_XVFB_DISPLAY_FILE);
	File >> Number;
	return Number.empty() ? std::string() : ":" + Number;
}

pid_t Spawn(std::vector<std::string> Args, const std::vector<std::string>& Env)
{
	std::vector<char*> Argv, Envp;
	for (std::string& A : Args)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	std::vector<std::string> EnvCopy = Env;
	for (std::string& E : EnvCopy)
		Envp.push_back(E.data());
	Envp.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t Pid = 0;
	const int Rc = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Rc == 0 ? Pid : -1;
}

int Wait(pid_t Pid)
{
	int Status = 0;
	if (waitpid(Pid, &Status, 0) != Pid)
		return -1;
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// xdotool on the test display; its exit status.
int XDo(const std::string& Disp, std::vector<std::string> Args)
{
	Args.insert(Args.begin(), "xdotool");
	return Wait(Spawn(Args, {"DISPLAY=" + Disp, "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin")}));
}

bool WaitFor(const std::function<bool()>& Ready, int Seconds)
{
	for (int i = 0; i < Seconds * 10; i++)
	{
		if (Ready())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return Ready();
}

class KorrinWindow : public ::testing::Test
{
protected:
	std::string Root, User, Shots, Disp;
	pid_t Pid = -1;

	void SetUp() override
	{
		Disp = Display();
		ASSERT_FALSE(Disp.empty()) << "no display in " << ZR_XVFB_DISPLAY_FILE;
		char Template[] = "/tmp/zr-korrin-window-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Root = Template;
		User = Root + "/xdg/zarnak-korrin/System/";
		Shots = Root + "/xdg/zarnak-korrin/ScreenShots/";
	}
	void TearDown() override
	{
		if (Pid > 0)
		{
			kill(Pid, SIGKILL);
			Wait(Pid);
		}
		const std::string Cmd = "rm -rf '" + Root + "'";
		if (!Root.empty() && system(Cmd.c_str()) != 0)
			ADD_FAILURE() << "could not remove " << Root;
	}
	void Start(const std::vector<std::string>& Extra = {})
	{
		// A start URL is the first word of the command line; switches follow.
		std::vector<std::string> Args = {std::string(ZR_SYSTEM_DIR) + "/Korrin"};
		for (const std::string& E : Extra)
			if (!E.empty() && E[0] != '-')
				Args.push_back(E);
		Args.push_back("-log");
		for (const std::string& E : Extra)
			if (E.empty() || E[0] == '-')
				Args.push_back(E);
		Pid = Spawn(Args, {"HOME=" + Root, "XDG_DATA_HOME=" + Root + "/xdg", "DISPLAY=" + Disp,
		                   "SDL_VIDEODRIVER=x11", "PATH=/usr/bin:/bin", "LSAN_OPTIONS=" +
		                   std::string(getenv("LSAN_OPTIONS") ? getenv("LSAN_OPTIONS") : "")});
		ASSERT_GT(Pid, 0);
	}
	std::string Log() { return ReadText(User + "Korrin.log"); }
	bool Logged(const std::string& Text) { return Log().find(Text) != std::string::npos; }
	// Types Cmd into the console and Return until File (in ScreenShots)
	// is written. On a loaded machine the first keys can reach the window
	// before the client reads them: a Return ends whatever part of a line
	// arrived, and the command is typed again, at most three times.
	bool TypeUntilShot(const std::string& Cmd, const std::string& File)
	{
		const std::string Shot = Shots + File;
		for (int Try = 0; Try < 3; Try++)
		{
			if (Try > 0 && XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (XDo(Disp, {"type", "--delay", "60", Cmd}) != 0 || XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (WaitFor([&] { struct stat S; return stat(Shot.c_str(), &S) == 0 && S.st_size > 54; }, 15))
				return true;
		}
		return false;
	}
	// The user's ini with a player name and the given input bindings.
	void WriteUserIni(const std::string& Bindings)
	{
		ASSERT_EQ(system(("mkdir -p '" + User + "'").c_str()), 0);
		std::ofstream Ini(User + "User.ini");
		Ini << "[DefaultPlayer]\nName=Player\n[Engine.Input]\n" << Bindings;
	}
	// Presses Key (bound to a shot) until File appears in ScreenShots as a
	// whole picture, read into Picture; a key pressed before the client
	// reads the window is pressed again, at most three times. An earlier
	// picture of that name is removed first.
	bool PressUntilShot(const std::string& Key, const std::string& File, FPicture& Picture)
	{
		const std::string Shot = Shots + File;
		unlink(Shot.c_str());
		for (int Try = 0; Try < 3; Try++)
		{
			if (XDo(Disp, {"key", Key}) != 0)
				return false;
			if (WaitFor([&] { return Picture.Read(Shot); }, 10))
				return true;
		}
		return false;
	}
	int Stop()
	{
		kill(Pid, SIGTERM);
		const int Status = Wait(Pid);
		Pid = -1;
		return Status;
	}
};
} // namespace

// The client starts on TestMap with its GUI controller, console and HUD.
// "hello" typed into the console and then F12 (bound to "shot Typed" in
// the user's ini) give a picture that matches the frame computed from the
// HUD's layout and the glyph table, and SIGTERM ends the program with
// status 0.
TEST_F(KorrinWindow, TypedLineAndHUDMatchTheComputedFrame)
{
	WriteUserIni("F12=shot Typed\n");
	Start({"-windowed"});
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	std::string L = Log();
	EXPECT_NE(L.find("Browse: TestMap"), std::string::npos) << L;
	EXPECT_NE(L.find("TestGUIController InitializeController"), std::string::npos) << L;
	EXPECT_NE(L.find("TestPlayerController InitInputSystem"), std::string::npos) << L;
	// Let a few frames pass and put the pointer into the window.
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	FExpectedFrame Want(640, 480);
	Want.DrawTestInterface(u"hello");
	// On a loaded machine the first keys can reach the window before the
	// client reads them: when the prompt line does not show "hello", it is
	// cleared and typed again, at most three times.
	const int PromptY = int(480 * TESTCONSOLE_PROMPT_Y_SHARE);
	FPicture P;
	bool Typed = false;
	for (int Try = 0; Try < 3 && !Typed; Try++)
	{
		for (int i = 0; Try > 0 && i < 12; i++)
			ASSERT_EQ(XDo(Disp, {"key", "BackSpace"}), 0);
		ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "hello"}), 0);
		// Two frames or more, so that the line is drawn before the shot.
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		ASSERT_TRUE(PressUntilShot("F12", "Typed.bmp", P)) << Log();
		const FFrameComparison Line = CompareFrame(P, Want, 0, PromptY, 640, PromptY + BLOCK_FONT_CELL_V);
		Typed = Line.Passes();
		if (!Typed)
			std::cerr << "prompt line, try " << Try << ": " << Line.Describe() << "\n";
	}
	EXPECT_TRUE(Typed) << "the prompt line never showed \"> hello\"";
	EXPECT_EQ(P.Width, 640);
	EXPECT_EQ(P.Height, 480);
	const FFrameComparison All = CompareFrame(P, Want);
	std::cerr << "frame: " << All.Describe() << "\n";
	EXPECT_TRUE(All.Passes()) << All.Describe();
	// The comparison sees a wrong glyph and a wrong tile colour: a frame
	// with another typed line, and one whose subtractive tile takes the
	// additive blend, do not match.
	FExpectedFrame Other(640, 480);
	Other.DrawTestInterface(u"hellp");
	EXPECT_FALSE(CompareFrame(P, Other).Passes());
	FExpectedFrame Swapped(640, 480);
	Swapped.DrawTestInterface(u"hello");
	double Additive[3];
	StyleTileColour(6, FIXTURE_SOURCE_TEXEL, TESTHUD_BACK_GREY, Additive);
	const float LastX = TESTHUD_TILE_X + TESTHUD_TILE_STEP * float(TESTHUD_LAST_STYLE - TESTHUD_FIRST_STYLE);
	Swapped.Fill(LastX, TESTHUD_TILE_Y, LastX + TESTHUD_TILE_SIZE, TESTHUD_TILE_Y + TESTHUD_TILE_SIZE, Additive,
	             EFramePixel::Tile);
	EXPECT_FALSE(CompareFrame(P, Swapped).Passes());
	EXPECT_EQ(Stop(), 0) << Log();
}

// "open ?closed" typed at the console reaches the game engine's commands,
// which record the travel on the viewport; the next tick aborts to the
// entry level with no connection pending and gives the viewport a new
// player there. The program goes on and ends on SIGTERM with status 0.
TEST_F(KorrinWindow, TypedOpenClosedReturnsToTheEntryLevel)
{
	Start();
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// As with the typed shot: a Return ends whatever part of a line the
	// client missed, and the command is typed again, at most three times.
	bool Returned = false;
	for (int Try = 0; Try < 3 && !Returned; Try++)
	{
		if (Try > 0)
		{
			ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		}
		ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "open ?closed"}), 0);
		ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		Returned = WaitFor([&] { return Logged("GP=FALSE"); }, 15);
	}
	ASSERT_TRUE(Returned) << Log();
	ASSERT_TRUE(WaitFor(
	    [&] {
		    const std::string L = Log();
		    const size_t Gp = L.find("GP=FALSE");
		    return Gp != std::string::npos && L.find("Spawning new actor for Viewport", Gp) != std::string::npos;
	    },
	    15))
	    << Log();
	const std::string L = Log();
	const size_t Abort = L.find("Lost the way: returning to the start map");
	ASSERT_NE(Abort, std::string::npos) << L;
	EXPECT_LT(Abort, L.find("GP=FALSE")) << L;
	// The start map's own browse came first; the abort is the travel's.
	EXPECT_LT(L.find("Browse: TestMap"), Abort) << L;
	EXPECT_NE(L.find("?closed", L.find("Browse: TestMap") + 1), std::string::npos) << L;
	EXPECT_EQ(Stop(), 0) << Log();
}

// Key bindings from the user's ini run their commands: a numbered shot
// twice (two numbered files), a named shot twice (one file, replaced), and
// an alias of two commands bound to a key.
TEST_F(KorrinWindow, BoundKeysTakeShots)
{
	WriteUserIni("F12=shot Shot\nF11=shot\nF10=SnapTwice\n"
	             "Aliases[0]=(Alias=SnapTwice,Command=\"shot A|shot B\")\n");
	Start();
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	auto Written = [&](const std::string& Name) {
		struct stat S;
		return stat((Shots + Name).c_str(), &S) == 0 && S.st_size > 54;
	};
	// A key pressed before the client reads the window is pressed again.
	auto Press = [&](const std::string& Key, const std::string& Name) {
		for (int Try = 0; Try < 3; Try++)
		{
			if (XDo(Disp, {"key", Key}) != 0)
				return false;
			if (WaitFor([&] { return Written(Name); }, 10))
				return true;
		}
		return false;
	};
	ASSERT_TRUE(Press("F11", "Shot00000.bmp")) << Log();
	ASSERT_TRUE(Press("F11", "Shot00001.bmp")) << Log();
	ASSERT_TRUE(Press("F12", "Shot.bmp")) << Log();
	// The second press writes the same name again.
	{
		std::ofstream Marker(Shots + "Shot.bmp", std::ios::trunc);
		Marker << "x";
	}
	ASSERT_TRUE(Press("F12", "Shot.bmp")) << Log();
	ASSERT_TRUE(Press("F10", "B.bmp")) << Log();
	EXPECT_TRUE(Written("A.bmp"));
	FPicture P;
	ASSERT_TRUE(P.Read(Shots + "Shot.bmp"));
	EXPECT_EQ(P.Width, 640);
	EXPECT_EQ(P.Height, 480);
	EXPECT_FALSE(Written("Shot00002.bmp"));
	EXPECT_EQ(Stop(), 0) << Log();
	// Every shot counted, named or not.
	const std::string Ini = ReadText(User + "User.ini");
	EXPECT_NE(Ini.find("ShotCount="), std::string::npos) << Ini;
	int Count = -1;
	sscanf(Ini.c_str() + Ini.find("ShotCount=") + 10, "%d", &Count);
	EXPECT_GE(Count, 6) << Ini;
}

// After SETRES 800x600 the next shot is 800 x 600 and the HUD's layout is
// scaled with the canvas.
TEST_F(KorrinWindow, SetResScalesTheNextShot)
{
	Start();
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "setres 800x600"}), 0);
	ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(1000));
	// The window moved under the pointer: put it back inside.
	ASSERT_EQ(XDo(Disp, {"mousemove", "300", "300"}), 0);
	ASSERT_TRUE(TypeUntilShot("shot Big", "Big.bmp")) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	FPicture P;
	ASSERT_TRUE(P.Read(Shots + "Big.bmp"));
	EXPECT_EQ(P.Width, 800);
	EXPECT_EQ(P.Height, 600);
	// The HUD's layout scaled by 1.25; the prompt line shows an empty or a
	// partly typed line, depending on the frame the shot was taken after,
	// so its rows are left out.
	FExpectedFrame Want(800, 600);
	Want.DrawTestInterface(u"");
	const int PromptY = int(600 * TESTCONSOLE_PROMPT_Y_SHARE);
	Want.LeaveOutRows(PromptY, PromptY + BLOCK_FONT_CELL_V);
	const FFrameComparison All = CompareFrame(P, Want);
	std::cerr << "frame: " << All.Describe() << "\n";
	EXPECT_TRUE(All.Passes()) << All.Describe();
	EXPECT_EQ(Stop(), 0) << Log();
}

// A fatal error once the client's render device exists (a start map whose
// game class logs nobody in) ends the program with status 1 and the error's
// text: the shutdown after the error quits SDL before the devices put the
// gamma back, which must then leave SDL alone instead of crashing in it.
TEST_F(KorrinWindow, AFatalErrorAfterTheDeviceEndsWithItsMessage)
{
	Start({"TestMap?game=Engine.GameInfo"});
	int Status = -2;
	ASSERT_TRUE(WaitFor(
	    [&]
	    {
		    int S = 0;
		    if (waitpid(Pid, &S, WNOHANG) != Pid)
			    return false;
		    Status = WIFEXITED(S) ? WEXITSTATUS(S) : 128 + WTERMSIG(S);
		    return true;
	    },
	    120))
	    << Log();
	Pid = -1;
	const std::string L = Log();
	EXPECT_EQ(Status, 1) << L;
	EXPECT_NE(L.find("Could not log the local player in to TestMap.MyLevel"), std::string::npos) << L;
	EXPECT_NE(L.find("Executing USDLClient::ShutdownAfterError"), std::string::npos) << L;
	EXPECT_EQ(L.find("SIGSEGV"), std::string::npos) << L;
	EXPECT_EQ(L.find("Game engine initialized"), std::string::npos) << L;
}

// With StartupFullscreen=True the client opens on the whole 1024 x 768
// screen; "-windowed" opens a window of the windowed size instead.
TEST_F(KorrinWindow, WindowedSwitchOpensAWindowDespiteAFullScreenStart)
{
	std::string Ini = ReadText(std::string(ZR_SYSTEM_DIR) + "/Default.ini");
	const std::string Setting = "StartupFullscreen=False";
	ASSERT_NE(Ini.find(Setting), std::string::npos);
	Ini.replace(Ini.find(Setting), Setting.size(), "StartupFullscreen=True");
	const struct
	{
		std::vector<std::string> Args;
		int Width, Height;
	} Cases[] = {{{"-windowed"}, 640, 480}, {{}, 1024, 768}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Args.empty() ? "full screen" : C.Args[0]);
		ASSERT_EQ(system(("rm -rf '" + Root + "/xdg' && mkdir -p '" + User + "'").c_str()), 0);
		{
			std::ofstream Out(User + "Korrin.ini");
			Out << Ini;
		}
		Start(C.Args);
		ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		ASSERT_TRUE(TypeUntilShot("shot Start", "Start.bmp")) << Log();
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		FPicture P;
		ASSERT_TRUE(P.Read(Shots + "Start.bmp"));
		EXPECT_EQ(P.Width, C.Width);
		EXPECT_EQ(P.Height, C.Height);
		EXPECT_EQ(Stop(), 0) << Log();
	}
}
