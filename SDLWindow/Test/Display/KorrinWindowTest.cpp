// The real program as a windowed client on the virtual display: it starts
// on TestMap with its console and HUD, takes typed commands through the
// console, writes screenshots of what it drew, and ends cleanly on SIGTERM.
// Keys come from xdotool, which reaches the display like any X client.
#include <gtest/gtest.h>

#include "ExpectedFrame.h"
#include "KorrinWindowSupport.h"
#include "SoundFixtureLayout.h"
#include "WaveAnalysis.h"

#include <SDL/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
// Reads a screenshot with SDL's own BMP loader into Picture (R, G, B, top
// row first); false when SDL cannot load it.
bool ReadWithSDL(const std::string& Path, FPicture& Picture)
{
	SDL_Surface* S = SDL_LoadBMP(Path.c_str());
	if (!S)
		return false;
	const int Bpp = S->format->BytesPerPixel;
	Picture.Width = S->w;
	Picture.Height = S->h;
	Picture.Rgb.assign(size_t(S->w) * S->h * 3, 0);
	if (SDL_MUSTLOCK(S))
		SDL_LockSurface(S);
	for (int y = 0; y < S->h; y++)
		for (int x = 0; x < S->w; x++)
		{
			const uint8_t* At = static_cast<const uint8_t*>(S->pixels) + size_t(y) * S->pitch + size_t(x) * Bpp;
			Uint32 Pixel = 0;
			memcpy(&Pixel, At, size_t(Bpp) < sizeof(Pixel) ? size_t(Bpp) : sizeof(Pixel));
			Uint8 R, G, B;
			SDL_GetRGB(Pixel, S->format, &R, &G, &B);
			uint8_t* Out = &Picture.Rgb[(size_t(y) * S->w + x) * 3];
			Out[0] = R;
			Out[1] = G;
			Out[2] = B;
		}
	if (SDL_MUSTLOCK(S))
		SDL_UnlockSurface(S);
	SDL_FreeSurface(S);
	return true;
}
} // namespace

// The client starts on TestMap with its GUI controller, console and HUD;
// the local player is spawned there and X clients find the window by its
// caption. GETCURRENTRES typed into the console prints the window's size,
// which the console shows as its newest output line; "hello" typed into
// the console and then F12 (bound to "shot Typed" in the user's ini) give
// a picture that matches the frame computed from the HUD's layout and the
// glyph table, and SIGTERM ends the program with status 0.
TEST_F(KorrinWindow, TypedLineAndHUDMatchTheComputedFrame)
{
	WriteUserIni("F12=shot Typed\n");
	Start({"-windowed"});
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	std::string L = Log();
	const size_t Browse = L.find("Browse: TestMap");
	EXPECT_NE(Browse, std::string::npos) << L;
	// The local player logged in to the start map: the game's login, the
	// engine's binding of the new controller to the viewport, the game's
	// post-login, in that order after the browse.
	const size_t Login = L.find("TestGame Login", Browse);
	const size_t Bound = L.find("Log: SET PLAYER!", Login);
	EXPECT_NE(Login, std::string::npos) << L;
	EXPECT_NE(Bound, std::string::npos) << L;
	EXPECT_NE(L.find("TestGame PostLogin", Bound), std::string::npos) << L;
	EXPECT_NE(L.find("TestGUIController InitializeController"), std::string::npos) << L;
	EXPECT_NE(L.find("TestPlayerController InitInputSystem"), std::string::npos) << L;
	const std::string Window = FindWindow();
	ASSERT_FALSE(Window.empty()) << "no window named \"" << Product() << "\"";
	EXPECT_EQ(WindowSize(Window), "640x480");
	// Let a few frames pass and put the pointer into the window.
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// The frame with Typed on the prompt line and Newest as the newest
	// output line; the older output lines hold whatever came before (a
	// retried command's), so their rows are left out.
	auto Frame = [](const std::u16string& Typed, const std::u16string& Newest)
	{
		FExpectedFrame F(640, 480);
		F.DrawTestInterface(Typed, {Newest});
		F.LeaveOutRows(F.OutputLineY(0), F.OutputLineY(TESTCONSOLE_OUTPUT_LINES - 1));
		return F;
	};
	const FExpectedFrame Want = Frame(u"hello", u"640x480");
	// On a loaded machine the first keys can reach the window before the
	// client reads them: a Return ends whatever part of the command
	// arrived, and it is typed again, at most three times.
	const int NewestY = Want.OutputLineY(TESTCONSOLE_OUTPUT_LINES - 1);
	FPicture P;
	bool Printed = false;
	for (int Try = 0; Try < 3 && !Printed; Try++)
	{
		if (Try > 0)
		{
			ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		}
		ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "getcurrentres"}), 0);
		ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		ASSERT_TRUE(PressUntilShot("F12", "Typed.bmp", P)) << Log();
		const FFrameComparison Line = CompareFrame(P, Want, 0, NewestY, 640, NewestY + BLOCK_FONT_CELL_V);
		Printed = Line.Passes();
		if (!Printed)
			std::cerr << "newest output line, try " << Try << ": " << Line.Describe() << "\n";
	}
	EXPECT_TRUE(Printed) << "the console never showed \"640x480\" as its newest output line";
	// When the prompt line does not show "hello", it is cleared and typed
	// again, at most three times.
	const int PromptY = int(480 * TESTCONSOLE_PROMPT_Y_SHARE);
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
	// SDL's own loader reads the same picture.
	FPicture BySDL;
	ASSERT_TRUE(ReadWithSDL(Shots + "Typed.bmp", BySDL)) << SDL_GetError();
	EXPECT_EQ(BySDL.Width, 640);
	EXPECT_EQ(BySDL.Height, 480);
	EXPECT_TRUE(BySDL.Rgb == P.Rgb);
	// The comparison sees a wrong glyph, a wrong output line and a wrong
	// tile colour: frames with another typed line, another newest output
	// line, and one whose subtractive tile takes the additive blend, do not
	// match.
	EXPECT_FALSE(CompareFrame(P, Frame(u"hellp", u"640x480")).Passes());
	EXPECT_FALSE(CompareFrame(P, Frame(u"hello", u"640x481")).Passes());
	FExpectedFrame Swapped = Frame(u"hello", u"640x480");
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
	    [&]
	    {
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

// Key bindings from the user's ini run their commands, each case in a
// fresh home: a numbered shot twice (two numbered files), a named shot
// twice (one file, replaced), and an alias of two commands bound to a key.
// Every shot is counted in the user's ini and is a picture of the window's
// size that SDL's own loader reads.
TEST_F(KorrinWindow, BoundKeysTakeShots)
{
	struct FPress
	{
		const char* Key;
		const char* Written; // the file the press writes (last of an alias)
	};
	const struct
	{
		const char* Name;
		const char* Bindings;
		std::vector<FPress> Presses;
		std::set<std::string> Files; // everything in ScreenShots at the end
	} Cases[] = {
	    {"numbered",
	     "F11=shot\n",
	     {{"F11", "Shot00000.bmp"}, {"F11", "Shot00001.bmp"}},
	     {"Shot00000.bmp", "Shot00001.bmp"}},
	    {"named, replaced", "F12=shot Shot\n", {{"F12", "Shot.bmp"}, {"F12", "Shot.bmp"}}, {"Shot.bmp"}},
	    {"alias",
	     "F10=SnapTwice\nAliases[0]=(Alias=SnapTwice,Command=\"shot A|shot B\")\n",
	     {{"F10", "B.bmp"}},
	     {"A.bmp", "B.bmp"}},
	};
	auto Written = [&](const std::string& Name)
	{
		struct stat S;
		return stat((Shots + Name).c_str(), &S) == 0 && S.st_size > 54;
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FreshHome();
		WriteUserIni(C.Bindings);
		Start();
		ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		for (const FPress& Press : C.Presses)
		{
			// A picture of the name from an earlier press must be written
			// again: it is cut to one byte first.
			if (Written(Press.Written))
			{
				std::ofstream Marker(Shots + Press.Written, std::ios::trunc);
				Marker << "x";
			}
			// A key pressed before the client reads the window is pressed
			// again.
			bool Done = false;
			for (int Try = 0; Try < 3 && !Done; Try++)
			{
				ASSERT_EQ(XDo(Disp, {"key", Press.Key}), 0);
				Done = WaitFor([&] { return Written(Press.Written); }, 10);
			}
			ASSERT_TRUE(Done) << Press.Key << " wrote no " << Press.Written << "\n" << Log();
		}
		EXPECT_EQ(Stop(), 0) << Log();
		std::set<std::string> Files;
		if (DIR* D = opendir(Shots.c_str()))
		{
			while (dirent* E = readdir(D))
				if (E->d_name[0] != '.')
					Files.insert(E->d_name);
			closedir(D);
		}
		EXPECT_EQ(Files, C.Files);
		for (const std::string& File : Files)
		{
			FPicture BySDL, Own;
			ASSERT_TRUE(ReadWithSDL(Shots + File, BySDL)) << File << ": " << SDL_GetError();
			EXPECT_EQ(BySDL.Width, 640) << File;
			EXPECT_EQ(BySDL.Height, 480) << File;
			ASSERT_TRUE(Own.Read(Shots + File)) << File;
			EXPECT_TRUE(BySDL.Rgb == Own.Rgb) << File;
		}
		// Every shot counted, named or not.
		const std::string Ini = ReadText(User + "User.ini");
		const size_t At = Ini.find("ShotCount=");
		ASSERT_NE(At, std::string::npos) << Ini;
		EXPECT_EQ(Ini.substr(At, Ini.find_first_of("\r\n", At) - At), "ShotCount=2") << Ini;
	}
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
	// So do the console's output lines (what a partly typed command printed).
	Want.LeaveOutConsoleOutput();
	const FFrameComparison All = CompareFrame(P, Want);
	std::cerr << "frame: " << All.Describe() << "\n";
	EXPECT_TRUE(All.Passes()) << All.Describe();
	EXPECT_EQ(Stop(), 0) << Log();
}

// STAT FPS typed into the console puts the frame-rate lines over the view:
// two lines in the medium font whose right ends are 16 pixels from the
// right edge, the first at y 96, in one of the four rate colours. The shot
// after the command shows such pixels there; the shot before shows none.
TEST_F(KorrinWindow, StatFpsDrawsTheFrameRateNearTheTopRight)
{
	WriteUserIni("F12=shot Stat\n");
	Start({"-windowed"});
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	// Pixels of a rate colour (red, magenta, yellow, green) in the box of
	// the two lines: 200 pixels left of their right end, 48 down from 96.
	auto RatePixels = [](const FPicture& P)
	{
		static const uint8_t Colours[4][3] = {{255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {0, 255, 0}};
		int Count = 0;
		for (int y = 96; y < 144 && y < P.Height; y++)
			for (int x = P.Width - 16 - 200; x < P.Width - 16; x++)
				for (const auto& C : Colours)
				{
					const uint8_t* Px = P.At(x, y);
					if (std::abs(Px[0] - C[0]) <= 16 && std::abs(Px[1] - C[1]) <= 16 && std::abs(Px[2] - C[2]) <= 16)
					{
						Count++;
						break;
					}
				}
		return Count;
	};
	FPicture Before;
	ASSERT_TRUE(PressUntilShot("F12", "Stat.bmp", Before)) << Log();
	EXPECT_EQ(RatePixels(Before), 0);
	// A Return first ends whatever part of a line reached the client before
	// it read the window; a lost command (no lines after three shots) is
	// typed again, at most three times.
	FPicture After;
	int Count = 0;
	for (int Try = 0; Try < 3 && Count == 0; Try++)
	{
		ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "stat fps"}), 0);
		ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		for (int Shot = 0; Shot < 3 && Count == 0; Shot++)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(500));
			ASSERT_TRUE(PressUntilShot("F12", "Stat.bmp", After)) << Log();
			Count = RatePixels(After);
		}
	}
	EXPECT_GT(Count, 20) << "no frame-rate lines near the top right corner";
	EXPECT_EQ(Stop(), 0) << Log();
}

// A fatal error once the client's render device exists (a start map whose
// game class logs nobody in) ends the program with status 1 and the error's
// text: the shutdown after the error quits SDL before the devices put the
// gamma back, which must then leave SDL alone instead of crashing in it.
// Without a sound device (OpenAL Soft's wave backend with no file to
// write) the device's start fails and the game runs silent to a clean
// end; with NOSOUND no device is tried at all. Either way the HUD draws the
// frame its layout predicts.
TEST_F(KorrinWindow, WithoutASoundDeviceTheGameRunsSilent)
{
	const std::string Conf = Root + "/alsoft.conf";
	FILE* F = fopen(Conf.c_str(), "w");
	ASSERT_NE(F, nullptr);
	fputs("[general]\ndrivers=wave\n[wave]\nfile=\n", F);
	fclose(F);
	for (const bool NoSound : {false, true})
	{
		SCOPED_TRACE(NoSound);
		FreshHome();
		WriteUserIni("F12=shot Silent\n");
		Start(NoSound ? std::vector<std::string>{"-NOSOUND"} : std::vector<std::string>{},
		      {"ALSOFT_CONF=" + Conf, "ALSOFT_DRIVERS=wave"});
		ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
		std::this_thread::sleep_for(std::chrono::milliseconds(1500));
		EXPECT_EQ(Logged("ALAudio: no OpenAL devices found."), !NoSound) << Log();
		EXPECT_EQ(Logged("Audio initialization failed."), !NoSound) << Log();
		EXPECT_FALSE(Logged("ALAudio: subsystem initialized.")) << Log();
		ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		FPicture P;
		ASSERT_TRUE(PressUntilShot("F12", "Silent.bmp", P)) << Log();
		// The HUD's layout; the console's prompt and output lines hold
		// whatever the start printed, so their rows are left out.
		FExpectedFrame Want(640, 480);
		Want.DrawTestInterface(u"");
		const int PromptY = int(480 * TESTCONSOLE_PROMPT_Y_SHARE);
		Want.LeaveOutRows(PromptY, PromptY + BLOCK_FONT_CELL_V);
		Want.LeaveOutConsoleOutput();
		const FFrameComparison All = CompareFrame(P, Want);
		EXPECT_TRUE(All.Passes()) << All.Describe();
		EXPECT_EQ(Stop(), 0) << Log();
		Pid = -1;
	}
}

// With the null backend the device starts, and shuts down with the game.
TEST_F(KorrinWindow, TheSoundDeviceStartsAndStopsWithTheGame)
{
	Start();
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	EXPECT_TRUE(Logged("ALAudio: subsystem initialized.")) << Log();
	EXPECT_EQ(Stop(), 0) << Log();
	Pid = -1;
	EXPECT_TRUE(Logged("OpenAL Audio subsystem shut down.")) << Log();
}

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

// The render-device test on a display: the OpenGL device loads, starts and
// is reported, "Detected.ini" is written and the program ends with 0.
TEST_F(KorrinWindow, RenderDeviceTestDetectsTheOpenGLDevice)
{
	Start({"testrendev=OpenGLDrv.OpenGLRenderDevice"});
	const int Status = Wait(Pid);
	Pid = -1;
	const std::string L = Log();
	EXPECT_EQ(Status, 0) << L;
	EXPECT_NE(L.find("Successfully detected OpenGLDrv.OpenGLRenderDevice"), std::string::npos) << L;
	struct stat S;
	EXPECT_EQ(stat((User + "Detected.ini").c_str(), &S), 0);
	EXPECT_EQ(L.find("Startup time"), std::string::npos) << L;
}

// The start's window size: with StartupFullscreen=True the client opens on
// the whole 1024 x 768 screen, and "-windowed" opens a window of the
// windowed size instead; "-defaultres" opens a 640 x 480 window whatever
// sizes the ini gives. The X server's geometry of the window found by its
// caption and the screenshot agree.
TEST_F(KorrinWindow, StartSwitchesChooseTheWindowSize)
{
	const std::string Default = TestStartIni();
	typedef std::vector<std::pair<std::string, std::string>> FEdits;
	const struct
	{
		std::vector<std::string> Args;
		FEdits Edits;
		int Width, Height;
	} Cases[] = {
	    {{"-windowed"}, {{"StartupFullscreen=False", "StartupFullscreen=True"}}, 640, 480},
	    {{}, {{"StartupFullscreen=False", "StartupFullscreen=True"}}, 1024, 768},
	    {{"-defaultres"},
	     {{"WindowedViewportX=640", "WindowedViewportX=800"}, {"WindowedViewportY=480", "WindowedViewportY=600"}},
	     640,
	     480},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Args.empty() ? "full screen" : C.Args[0]);
		std::string Ini = Default;
		for (const auto& E : C.Edits)
		{
			ASSERT_NE(Ini.find(E.first), std::string::npos) << E.first;
			Ini.replace(Ini.find(E.first), E.first.size(), E.second);
		}
		FreshHome();
		{
			std::ofstream Out(User + "Korrin.ini");
			Out << Ini;
		}
		Start(C.Args);
		ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
		const std::string Window = FindWindow();
		ASSERT_FALSE(Window.empty()) << "no window named \"" << Product() << "\"";
		EXPECT_EQ(WindowSize(Window), std::to_string(C.Width) + "x" + std::to_string(C.Height));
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

// SAVEGAME typed into the client started with a password in its URL: the
// per-user Save folder gets the slot's package, which holds the level and
// its actors but not the actor that was destroyed before the save (the
// sleeper's short-lived actor, gone after a second), and no file there
// holds the password, 8-bit or 16-bit.
TEST_F(KorrinWindow, TypedSaveGameWritesTheLevelWithoutItsPassword)
{
	Start({"TestMap?Name=Ann?Password=secret"});
	ASSERT_TRUE(WaitFor([&] { return Logged("Game engine initialized"); }, 90)) << Log();
	ASSERT_TRUE(WaitFor([&] { return Logged("TestLifeSpanActor Destroyed"); }, 30)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(1000));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const std::string Saves = Root + "/xdg/zarnak-korrin/Save/";
	const std::string Slot = Saves + "Save3.qsa";
	// As with the typed shot: a Return ends whatever part of a line the
	// client missed, and the command is typed again, at most three times.
	bool bSaved = false;
	for (int Try = 0; Try < 3 && !bSaved; Try++)
	{
		if (Try > 0)
		{
			ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		}
		ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "savegame 3"}), 0);
		ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		bSaved = WaitFor(
		    [&]
		    {
			    struct stat S;
			    return stat(Slot.c_str(), &S) == 0 && S.st_size > 0;
		    },
		    15);
	}
	ASSERT_TRUE(bSaved) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	EXPECT_EQ(Stop(), 0) << Log();
	const std::string L = Log();
	EXPECT_EQ(L.find("SaveGame 3 failed"), std::string::npos) << L;
	const std::string Dump = Capture(Disp, "'" ZR_PACKAGEDUMP_EXE "' --exports '" + Slot + "' 2>&1");
	for (const char* Export : {"MyLevel", "LevelInfo", "TestActor", "TestTimerActor", "TestSleepActor", "PlayerStart"})
		EXPECT_NE(Dump.find(Export), std::string::npos) << Export << "\n" << Dump;
	EXPECT_EQ(Dump.find("TestLifeSpanActor"), std::string::npos) << Dump;
	const std::string Wide = std::string("s\0e\0c\0r\0e\0t\0", 12);
	DIR* Dir = opendir(Saves.c_str());
	ASSERT_NE(Dir, nullptr);
	int Files = 0;
	while (dirent* E = readdir(Dir))
	{
		const std::string Name = E->d_name;
		if (Name == "." || Name == "..")
			continue;
		Files++;
		const std::string Bytes = ReadText(Saves + Name);
		EXPECT_EQ(Bytes.find("secret"), std::string::npos) << Name;
		EXPECT_EQ(Bytes.find(Wide), std::string::npos) << Name;
	}
	closedir(Dir);
	EXPECT_GE(Files, 1);
}

// DISCONNECT typed into the client playing the sound fixture into OpenAL
// Soft's wave writer: the browse aborts to the entry level, the device is
// bound to the viewport again, and no source of the level left behind
// plays on: the beacon heard before is gone from the end of the file, and
// so are the bursts. (Streams, the music among them, are flagged to
// survive the rebinding and are not listened for.)
TEST_F(KorrinWindow, TypedDisconnectSilencesTheLevelLeftBehind)
{
	const std::string Wave = Root + "/out.wav", Conf = Root + "/alsoft.conf";
	FILE* F = fopen(Conf.c_str(), "w");
	ASSERT_NE(F, nullptr);
	fprintf(F,
	        "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\nhrtf=false\n"
	        "[wave]\nfile=%s\n",
	        Wave.c_str());
	fclose(F);
	Start({"SoundFixture"}, {"ALSOFT_CONF=" + Conf, "ALSOFT_DRIVERS=wave"});
	ASSERT_TRUE(WaitFor([&] { return Logged("SoundGame Login"); }, 90)) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(2500));
	ASSERT_EQ(XDo(Disp, {"mousemove", "200", "200"}), 0);
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	bool Left = false;
	for (int Try = 0; Try < 3 && !Left; Try++)
	{
		if (Try > 0)
		{
			ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		}
		ASSERT_EQ(XDo(Disp, {"type", "--delay", "60", "disconnect"}), 0);
		ASSERT_EQ(XDo(Disp, {"key", "Return"}), 0);
		Left = WaitFor([&] { return Logged("GP=FALSE"); }, 15);
	}
	ASSERT_TRUE(Left) << Log();
	EXPECT_TRUE(Logged("Browse: ?disconnect") || Logged("?disconnect")) << Log();
	std::this_thread::sleep_for(std::chrono::milliseconds(3000));
	EXPECT_EQ(Stop(), 0) << Log();
	EXPECT_FALSE(Logged("Critical: ")) << Log();

	const ZrWave::FWave W = ZrWave::ReadWave(Wave);
	ASSERT_EQ(W.Channels, 2u);
	ASSERT_GT(W.Rate, 0u);
	ASSERT_GT(W.Seconds(), 4.0);
	const double Window = 0.05;
	const std::vector<double> Beacon = ZrWave::ToneEnvelope(W, 1, SoundFixture::BeaconHz, Window);
	double Peak = 0;
	for (double A : Beacon)
		Peak = A > Peak ? A : Peak;
	ASSERT_GT(Peak, 0.01) << "the beacon was never heard";
	// The last second and a half written, well after the abort.
	const double To = W.Seconds() - 0.1, From = To - 1.5;
	EXPECT_LT(ZrWave::ToneAmplitude(W, 1, SoundFixture::BeaconHz, From, To), Peak / 20) << From << " .. " << To;
	EXPECT_LT(ZrWave::ToneAmplitude(W, 0, SoundFixture::BeaconHz, From, To), Peak / 20) << From << " .. " << To;
	EXPECT_LT(ZrWave::ToneAmplitude(W, 0, SoundFixture::BurstHz, From, To), Peak / 20) << From << " .. " << To;
}
