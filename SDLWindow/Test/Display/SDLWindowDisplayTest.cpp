// The SDL client and viewport with the OpenGL device on Mesa under a
// virtual X display (1024x768): the window, its caption, the clear colour
// read back, and the window commands.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "DisplayTestSupport.h"
#include "FixtureRoomOracle.h"
#include "FixtureRoomRegions.h"
#include "IniTestSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using ZrTest::ReadFile;

// Runs a program with its arguments and answers its exit status.
int RunProgram(std::vector<std::string> Args)
{
	std::vector<char*> Argv;
	for (std::string& A : Args)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	pid_t Pid = 0;
	if (posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
		return -1;
	int Status = 0;
	if (waitpid(Pid, &Status, 0) != Pid)
		return -1;
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A GUI controller that writes down the sizes it is told of.
std::vector<std::pair<INT, INT>> GResolutionsTold;
class USetResTestController : public UBaseGUIController
{
	DECLARE_CLASS(USetResTestController, UBaseGUIController, CLASS_Transient, SDLDrvTest)
public:
	USetResTestController() {}
	void ResolutionChanged(INT X, INT Y) override { GResolutionsTold.emplace_back(X, Y); }
};
} // namespace

IMPLEMENT_CLASS(USetResTestController)

namespace
{
class FOutput : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	void Serialize(const TCHAR* V, EName) override { Lines.push_back(ZrTest::Narrow(V)); }
};

// One window for the whole binary: SDL has one video surface per process.
struct FWindow
{
	UGameEngine* Engine = nullptr;
	USDLClient* Client = nullptr;
	USDLViewport* Viewport = nullptr;
	APlayerController* Controller = nullptr;
	std::vector<std::string> OpenLog;
};
FWindow GWindow;

class SDLWindowDisplay : public FIniTempHomeTest
{
protected:
	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	TCHAR SavedIni[INI_NAME_CHARS];
	TCHAR SavedUserIni[INI_NAME_CHARS];
	UBOOL SavedStarted = 0;

	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		SavedConfig = GConfig;
		SavedStarted = GIsStarted;
		appStrcpy(SavedIni, GIni);
		appStrcpy(SavedUserIni, GUserIni);
		appStrcpy(GIni, TEXT("Korrin.ini"));
		appStrcpy(GUserIni, TEXT("User.ini"));
		WriteInstalled("Korrin.ini", "[Engine.Engine]\nRenderDevice=OpenGLDrv.OpenGLRenderDevice\n"
		                             "[SDLDrv.SDLClient]\nWindowedViewportX=640\nWindowedViewportY=480\n"
		                             "FullscreenViewportX=1024\nFullscreenViewportY=768\nStartupFullscreen=False\n"
		                             "Brightness=0.5\nContrast=0.5\nGamma=1.0\nUseJoystick=False\n"
		                             "[OpenGLDrv.OpenGLRenderDevice]\nMaxTextureUnits=8\nLevelOfAnisotropy=1\n");
		WriteInstalled("User.ini", "");
		// The program's own texts.
		WriteInstalled("Korrin.int", ReadFile(std::string(ZR_SYSTEM_DIR) + "/Korrin.int"));
		WriteInstalled("SDLDrv.int", ReadFile(std::string(ZR_SYSTEM_DIR) + "/SDLDrv.int"));
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		GIsStarted = 1;
		if (!GWindow.Client)
			OpenTheWindow();
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		appStrcpy(GIni, SavedIni);
		appStrcpy(GUserIni, SavedUserIni);
		delete Cache;
		FIniTempHomeTest::TearDown();
	}

	static void OpenTheWindow()
	{
		ZrTest::FLogCapture Log;
		static ZrTest::FStderrLog Echo;
		if (getenv("ZR_WINDOW_TEST_LOG"))
			GLog = &Echo;
		UObject* Transient = UObject::GetTransientPackage();
		FWindow& W = GWindow;
		W.Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		// The engine's order: the client (which starts SDL), then the device.
		W.Client = ConstructObject<USDLClient>(USDLClient::StaticClass(), Transient);
		// The classes registered before there was an ini.
		W.Client->LoadConfig();
		W.Engine->Client = W.Client;
		W.Client->Init(W.Engine);
		W.Engine->RenderDevice = ConstructObject<URenderDevice>(UOpenGLRenderDevice::StaticClass(), Transient);
		W.Engine->RenderDevice->LoadConfig();
		W.Engine->RenderDevice->Init();
		W.Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		// The view a logged-in player starts with.
		W.Controller->ShowFlags = SHOW_PlayerDefault;
		W.Controller->RendMap = RMODE_PlayerDefault;
		W.Viewport = static_cast<USDLViewport*>(W.Client->NewViewport(NAME_None));
		W.Viewport->Actor = W.Controller;
		W.Viewport->OpenWindow(0, 0, -1, -1, -1, -1);
		for (UObject* Obj : std::initializer_list<UObject*>{W.Engine, W.Client, W.Viewport, W.Controller,
		                                                    W.Engine->RenderDevice})
			Obj->AddToRoot();
		W.OpenLog = Log.NarrowLines();
	}

	static SDL_Surface* Surface() { return SDL_GetVideoSurface(); }
	static bool Fullscreen() { return Surface() && (Surface()->flags & SDL_FULLSCREEN); }
	FOutput Exec(const TCHAR* Cmd)
	{
		FOutput Out;
		GWindow.Viewport->Exec(Cmd, Out);
		return Out;
	}
	// Back to a 640x480 window.
	void Reset()
	{
		Exec(TEXT("SETRES 640x480x32w"));
		ASSERT_FALSE(Fullscreen());
		ASSERT_EQ(Surface()->w, 640);
	}
	// Clears the back buffer with a colour and reads the centre back.
	FColor ClearAndRead(FColor Color)
	{
		USDLViewport* V = GWindow.Viewport;
		EXPECT_TRUE(V->Lock());
		if (!V->FrameInterface)
			return FColor(0, 0, 0, 0);
		V->FrameInterface->Clear(1, Color, 1, 1.f, 1, 0);
		V->Unlock();
		std::vector<FColor> Pixels(size_t(V->SizeX) * V->SizeY);
		V->RenDev->ReadPixels(V, Pixels.data(), 0);
		V->Present();
		return Pixels[size_t(V->SizeY / 2) * V->SizeX + V->SizeX / 2];
	}
};

class FDisplayEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		std::string Error;
		ASSERT_TRUE(ZrUseFixtureDisplay(ZR_XVFB_DISPLAY_FILE, Error)) << Error;
		EnsureWindowObjects();
	}
};
} // namespace

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	appInstallDefaultMalloc();
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::AddGlobalTestEnvironment(new FDisplayEnvironment);
	// The run's folder holds the temporary home, also the one a death-test
	// child makes and cannot remove.
	FZrTestTempRoot TempRoot;
	return RUN_ALL_TESTS();
}

TEST_F(SDLWindowDisplay, OpensTheProductWindowAndDraws)
{
	auto Has = [](const std::string& L) {
		for (const std::string& X : GWindow.OpenLog)
			if (X == L)
				return true;
		return false;
	};
	EXPECT_TRUE(Has("Log: Created and initialized a new SDL viewport."));
	EXPECT_TRUE(Has("Init: Detected 0 joysticks"));
	EXPECT_TRUE(Has("Init: SDLClient initialized."));
	ASSERT_NE(GWindow.Viewport->RenDev, nullptr);
	EXPECT_EQ(GWindow.Viewport->RenDev, GWindow.Engine->RenderDevice);
	ASSERT_NE(Surface(), nullptr);
	EXPECT_EQ(Surface()->w, 640);
	EXPECT_EQ(Surface()->h, 480);
	EXPECT_EQ(GWindow.Viewport->ModeFlags, DWORD(SDLMODE_OpenGL));
	// The caption is the program's product name.
	const std::string Product = ZrTest::Narrow(Localize(TEXT("General"), TEXT("Product"), TEXT("Korrin")));
	EXPECT_EQ(Product, "Zarnak Korrin");
	char* Caption = nullptr;
	SDL_WM_GetCaption(&Caption, nullptr);
	ASSERT_NE(Caption, nullptr);
	EXPECT_EQ(std::string(Caption), Product);
	EXPECT_EQ(RunProgram({"timeout", "10", "xdotool", "search", "--sync", "--name", Product}), 0);
	const FColor Read = ClearAndRead(FColor(40, 200, 90));
	EXPECT_EQ(Read.R, 40);
	EXPECT_EQ(Read.G, 200);
	EXPECT_EQ(Read.B, 90);
}

TEST_F(SDLWindowDisplay, WindowCommands)
{
	Reset();
	USDLViewport* V = GWindow.Viewport;
	EXPECT_EQ(Exec(TEXT("GETCURRENTRES")).Lines, std::vector<std::string>{"640x480"});
	EXPECT_EQ(Exec(TEXT("GETCOLORDEPTHS")).Lines, std::vector<std::string>{"32"});
	EXPECT_EQ(Exec(TEXT("GETCURRENTRENDERDEVICE")).Lines,
	          std::vector<std::string>{ZrTest::Narrow(*UOpenGLRenderDevice::StaticClass()->GetPathName())});

	// The GUI controller hears of each successful SETRES, with the size the
	// window took; the window toggle and refused sizes tell it nothing.
	USetResTestController* GUI = ConstructObject<USetResTestController>(USetResTestController::StaticClass(),
	                                                                    UObject::GetTransientPackage());
	V->GUIController = GUI;
	const struct
	{
		const TCHAR* Cmd;
		int W, H;
		bool Full;
		bool bTold;
	} Steps[] = {
	    {TEXT("SETRES 800x600"), 800, 600, false, true},
	    {TEXT("SETRES 801x600"), 802, 600, false, true},
	    {TEXT("SETRES 800x600x32f"), 800, 600, true, true},
	    {TEXT("SETRES 800x600w"), 800, 600, true, true},
	    {TEXT("SETRES 800x600x32w"), 800, 600, false, true},
	    {TEXT("TOGGLEFULLSCREEN"), 800, 600, true, false},
	    {TEXT("TOGGLEFULLSCREEN"), 800, 600, false, false},
	    {TEXT("SETRES 0x600"), 800, 600, false, false},
	    {TEXT("SETRES -5x600"), 800, 600, false, false},
	};
	for (const auto& S : Steps)
	{
		GResolutionsTold.clear();
		Exec(S.Cmd);
		const std::vector<std::pair<INT, INT>> Told =
		    S.bTold ? std::vector<std::pair<INT, INT>>{{S.W, S.H}} : std::vector<std::pair<INT, INT>>{};
		EXPECT_EQ(GResolutionsTold, Told) << ZrTest::Narrow(S.Cmd);
		ASSERT_NE(Surface(), nullptr) << ZrTest::Narrow(S.Cmd);
		EXPECT_EQ(Surface()->w, S.W) << ZrTest::Narrow(S.Cmd);
		EXPECT_EQ(Surface()->h, S.H) << ZrTest::Narrow(S.Cmd);
		EXPECT_EQ(Fullscreen(), S.Full) << ZrTest::Narrow(S.Cmd);
		EXPECT_EQ(V->SizeX, S.W) << ZrTest::Narrow(S.Cmd);
	}
	// The window size is kept in the client's section.
	FString Saved;
	ASSERT_TRUE(GConfig->GetString(TEXT("SDLDrv.SDLClient"), TEXT("WindowedViewportX"), Saved));
	EXPECT_EQ(ZrTest::Narrow(*Saved), "800");
	// Exit.
	const UBOOL SavedExit = GIsRequestingExit;
	EXPECT_TRUE(V->Exec(TEXT(":wq"), *GLog));
	EXPECT_TRUE(GIsRequestingExit);
	GIsRequestingExit = SavedExit;
	EXPECT_FALSE(V->Exec(TEXT("NOSUCHWINDOWCOMMAND"), *GLog));
	V->GUIController = nullptr;
}

TEST_F(SDLWindowDisplay, AFullScreenModeAboveTheScreenKeepsTheWindow)
{
	Reset();
	USDLViewport* V = GWindow.Viewport;
	{
		// A size the screen refuses tells the GUI controller nothing.
		V->GUIController = ConstructObject<USetResTestController>(USetResTestController::StaticClass(),
		                                                          UObject::GetTransientPackage());
		GResolutionsTold.clear();
		ZrTest::FLogCapture Log;
		Exec(TEXT("SETRES 1280x1024x32f"));
		EXPECT_TRUE(Log.HasPrefix("Log: Couldn't set video mode"));
		EXPECT_TRUE(GResolutionsTold.empty());
		V->GUIController = nullptr;
	}
	ASSERT_NE(Surface(), nullptr);
	EXPECT_FALSE(Fullscreen());
	EXPECT_EQ(Surface()->w, 640);
	EXPECT_EQ(V->SizeX, 640);
	EXPECT_EQ(V->ModeFlags, DWORD(SDLMODE_OpenGL));
	EXPECT_NE(ClearAndRead(FColor(10, 20, 30)).G, 0);

	// The same through TOGGLEFULLSCREEN: the shared device stays, at the
	// window, and the refused size is not saved.
	GWindow.Client->FullscreenViewportX = 1280;
	GWindow.Client->FullscreenViewportY = 1024;
	{
		ZrTest::FLogCapture Log;
		Exec(TEXT("TOGGLEFULLSCREEN"));
		EXPECT_TRUE(Log.Has("Log: AttemptFullscreen"));
		EXPECT_TRUE(Log.HasPrefix("Log: Couldn't set video mode"));
	}
	EXPECT_EQ(V->RenDev, GWindow.Engine->RenderDevice);
	EXPECT_FALSE(Fullscreen());
	EXPECT_EQ(V->SizeX, 640);
	EXPECT_EQ(V->SizeY, 480);
	EXPECT_EQ(V->ModeFlags, DWORD(SDLMODE_OpenGL));
	FString Saved;
	if (GConfig->GetString(TEXT("SDLDrv.SDLClient"), TEXT("FullscreenViewportX"), Saved))
	{
		EXPECT_NE(ZrTest::Narrow(*Saved), "1280");
	}
	const FColor Read = ClearAndRead(FColor(10, 220, 30));
	EXPECT_EQ(Read.G, 220);
	GWindow.Client->FullscreenViewportX = 1024;
	GWindow.Client->FullscreenViewportY = 768;
}

TEST_F(SDLWindowDisplay, DefaultResSetsEverySizeTo640x480)
{
	USDLClient* Other = ConstructObject<USDLClient>(USDLClient::StaticClass(), UObject::GetTransientPackage());
	Other->WindowedViewportX = Other->FullscreenViewportX = Other->MenuViewportX = 1024;
	TCHAR SavedCmd[ARRAY_COUNT(GCmdLine)];
	appStrcpy(SavedCmd, GCmdLine);
	appStrcpy(GCmdLine, TEXT(" -NOGAMMA -defaultres"));
	Other->Init(nullptr);
	appStrcpy(GCmdLine, SavedCmd);
	EXPECT_EQ(Other->WindowedViewportX, 640);
	EXPECT_EQ(Other->FullscreenViewportY, 480);
	EXPECT_EQ(Other->MenuViewportX, 640);
	// Destroying it would stop SDL's video under the shared window: it stays.
	Other->AddToRoot();
	UTexture::__Client = GWindow.Client;
}

// Real keys and mouse events from xdotool through the X server into the
// window's event pump: a key held down (the display's own auto-repeat is
// off, -ardelay 5000), the character repeat, the shortcuts, relative mouse
// motion and the wheel. The engine routes the events to the key bindings,
// as the game engine does.
class USDLDisplayProbeEngine : public UGameEngine
{
	DECLARE_CLASS(USDLDisplayProbeEngine, UGameEngine, CLASS_Transient, SDLDrvDisplayTest)
public:
	struct FEvent
	{
		std::string Text;
		DOUBLE Time;
	};
	std::vector<FEvent>* Events = nullptr;
	USDLDisplayProbeEngine() {}
	void Destroy() override { UObject::Destroy(); }
	void Record(const char* Text)
	{
		if (Events)
			Events->push_back({Text, appSeconds()});
	}
	UBOOL InputEvent(UViewport* Viewport, EInputKey InKey, EInputAction Action, FLOAT Delta) override
	{
		char Line[64];
		snprintf(Line, sizeof(Line), "Event %02X %d %g", unsigned(InKey), int(Action), double(Delta));
		Record(Line);
		return UGameEngine::InputEvent(Viewport, InKey, Action, Delta);
	}
	UBOOL Key(UViewport* Viewport, EInputKey InKey, TCHAR Unicode) override
	{
		char Line[64];
		snprintf(Line, sizeof(Line), "Key %02X %04X", unsigned(InKey), unsigned(Unicode));
		Record(Line);
		return UGameEngine::Key(Viewport, InKey, Unicode);
	}
	// Motion is recorded; the start and end of a drag are recorded and
	// handled as the game engine handles them (capture and release).
	void MouseDelta(UViewport* Viewport, DWORD Buttons, FLOAT DX, FLOAT DY) override
	{
		char Line[64];
		if (Buttons)
			snprintf(Line, sizeof(Line), "Drag %u", unsigned(Buttons));
		else
			snprintf(Line, sizeof(Line), "Mouse %g %g", double(DX), double(DY));
		Record(Line);
		if (Buttons)
			UGameEngine::MouseDelta(Viewport, Buttons, DX, DY);
	}
};
IMPLEMENT_CLASS(USDLDisplayProbeEngine)

namespace
{
// A player controller with the two input variables of the bindings below.
UClass* DisplayInputControllerClass()
{
	static UClass* Class = nullptr;
	if (!Class)
	{
		FScriptClassBuilder B(TEXT("SDLDisplayTestScripts"), TEXT("DisplayInputController"),
		                      APlayerController::StaticClass());
		B.AddProperty(TEXT("bFire"), FSkType::Byte(), CPF_InputVariable);
		B.AddProperty(TEXT("aBaseY"), FSkType::Float(), CPF_InputVariable);
		EXPECT_TRUE(B.Finish()) << ZrTest::Narrow(*B.GetError());
		Class = B.GetClass();
		Class->AddToRoot();
	}
	return Class;
}

class SDLWindowInput : public SDLWindowDisplay
{
protected:
	typedef USDLDisplayProbeEngine::FEvent FEvent;
	std::vector<FEvent> Events;
	USDLDisplayProbeEngine* Probe = nullptr;
	UEngine* SavedEngine = nullptr;
	APlayerController* SavedActor = nullptr;
	APlayerController* Controller = nullptr;
	UInput* Input = nullptr;
	UBOOL SavedRunning = 0;
	UBOOL SavedIgnore = 0, SavedUnicode = 0;

	void SetUp() override
	{
		SDLWindowDisplay::SetUp();
		Reset();
		USDLClient* Client = GWindow.Client;
		static USDLDisplayProbeEngine* Shared = nullptr;
		if (!Shared)
		{
			Shared = ConstructObject<USDLDisplayProbeEngine>(USDLDisplayProbeEngine::StaticClass(),
			                                                 UObject::GetTransientPackage());
			Shared->AddToRoot();
		}
		Probe = Shared;
		Probe->Client = Client;
		Probe->Events = &Events;
		SavedEngine = Client->Engine;
		Client->Engine = Probe;
		SavedIgnore = Client->IgnoreUngrabbedMouse;
		SavedUnicode = Client->AllowUnicodeKeys;
		Client->IgnoreUngrabbedMouse = 0;
		Client->AllowUnicodeKeys = 0;
		SavedRunning = GIsRunning;
		GIsRunning = 1;
		SavedActor = GWindow.Viewport->Actor;
		Controller = ConstructObject<APlayerController>(DisplayInputControllerClass(), UObject::GetTransientPackage());
		Controller->AddToRoot();
		GWindow.Viewport->Actor = Controller;
		Input = GWindow.Viewport->Input;
		ASSERT_NE(Input, nullptr);
		Input->Init(GWindow.Viewport);
		Input->KeyBindings[IK_Space] = TEXT("Button bFire|Axis aBaseY Speed=2");
		// The pointer in the window (keys go to the window under it), and a
		// frame that sees it there.
		ASSERT_EQ(XDo({"mousemove", "100", "100"}), 0);
		Frames(0.3);
		Events.clear();
	}
	void TearDown() override
	{
		USDLClient* Client = GWindow.Client;
		if (SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON)
			SDL_WM_GrabInput(SDL_GRAB_OFF);
		if (Input)
		{
			Input->KeyBindings[IK_Space] = TEXT("");
			Input->ResetInput();
		}
		GWindow.Viewport->Actor = SavedActor;
		if (Controller)
			Controller->RemoveFromRoot();
		Client->Engine = SavedEngine;
		Client->IgnoreUngrabbedMouse = SavedIgnore;
		Client->AllowUnicodeKeys = SavedUnicode;
		Probe->Events = nullptr;
		GIsRunning = SavedRunning;
		Reset();
		SDLWindowDisplay::TearDown();
	}
	static int XDo(std::vector<std::string> Args)
	{
		Args.insert(Args.begin(), "xdotool");
		return RunProgram(Args);
	}
	BYTE& Fire() { return *Input->FindButtonName(Controller, TEXT("bFire")); }
	FLOAT& BaseY() { return *Input->FindAxisName(Controller, TEXT("aBaseY")); }
	// One frame as the player's tick has it: the pump, the input pass, what
	// the controller saw, then the axes cleared.
	struct FFrame
	{
		DOUBLE Time;
		INT Fire;
		FLOAT BaseY;
	};
	FFrame Frame(FLOAT Delta = 0.01f)
	{
		GWindow.Viewport->UpdateInput(0, Delta);
		Input->ReadInput(Delta, *GLog);
		const FFrame Seen{appSeconds(), Fire(), BaseY()};
		Input->ReadInput(-1.f, *GLog);
		return Seen;
	}
	std::vector<FFrame> Frames(DOUBLE Seconds)
	{
		std::vector<FFrame> Seen;
		const DOUBLE End = appSeconds() + Seconds;
		while (appSeconds() < End)
		{
			Seen.push_back(Frame());
			usleep(10000);
		}
		return Seen;
	}
	// Frames until Ready holds (at most Seconds); whether it did.
	bool FramesUntil(const std::function<bool()>& Ready, DOUBLE Seconds = 10.0)
	{
		const DOUBLE End = appSeconds() + Seconds;
		while (appSeconds() < End)
		{
			Frame();
			if (Ready())
				return true;
			usleep(10000);
		}
		return false;
	}
	std::vector<std::string> Texts() const
	{
		std::vector<std::string> Out;
		for (const FEvent& E : Events)
			Out.push_back(E.Text);
		return Out;
	}
	size_t Count(const std::string& Text) const
	{
		size_t N = 0;
		for (const FEvent& E : Events)
			N += E.Text == Text;
		return N;
	}
	bool Seen(const std::string& Text) const { return Count(Text) > 0; }
	std::string All() const
	{
		std::string S;
		for (const FEvent& E : Events)
			S += E.Text + "\n";
		return S;
	}
};
} // namespace

// Space bound to "Button bFire|Axis aBaseY Speed=2", held for a second: the
// button is 1 and the axis moves in every frame while it is held, both are
// 0 after; one press and one release reach the engine.
TEST_F(SDLWindowInput, HeldKeyDrivesItsButtonAndAxis)
{
	ASSERT_EQ(XDo({"keydown", "space"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Input->KeyDownStates[IK_Space] != 0; })) << All();
	const std::vector<FFrame> Held = Frames(1.0);
	ASSERT_EQ(XDo({"keyup", "space"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Input->KeyDownStates[IK_Space] == 0; })) << All();
	const std::vector<FFrame> After = Frames(0.2);
	ASSERT_GT(Held.size(), 10u);
	for (const FFrame& F : Held)
	{
		EXPECT_EQ(F.Fire, 1);
		EXPECT_NE(F.BaseY, 0.f);
		EXPECT_TRUE(std::isfinite(F.BaseY));
	}
	for (const FFrame& F : After)
	{
		EXPECT_EQ(F.Fire, 0);
		EXPECT_EQ(F.BaseY, 0.f);
	}
	EXPECT_EQ(Count("Event 20 1 0"), 1u) << All();
	EXPECT_EQ(Count("Event 20 3 0"), 1u) << All();
}

// A character key held for a second types its character once, then again
// from half a second after the press every tenth of a second (5 or 6 in a
// second's hold); the key itself is pressed once.
TEST_F(SDLWindowInput, HeldCharacterRepeatsFromHalfASecond)
{
	ASSERT_EQ(XDo({"keydown", "a"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event 41 1 0"); })) << All();
	Frames(1.0);
	ASSERT_EQ(XDo({"keyup", "a"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event 41 3 0"); })) << All();
	Frames(0.3);
	std::vector<DOUBLE> Typed;
	DOUBLE Pressed = 0.0, Released = 0.0;
	for (const FEvent& E : Events)
	{
		if (E.Text == "Key 61 0061")
			Typed.push_back(E.Time);
		else if (E.Text == "Event 41 1 0")
			Pressed = E.Time;
		else if (E.Text == "Event 41 3 0")
			Released = E.Time;
	}
	EXPECT_EQ(Count("Event 41 1 0"), 1u) << All();
	ASSERT_GE(Typed.size(), 2u) << All();
	EXPECT_LT(Typed[0] - Pressed, 0.05);
	// The first repeat half a second after the press, the next ones a
	// tenth apart (a busy machine may run a frame late).
	EXPECT_GE(Typed[1] - Typed[0], 0.49);
	EXPECT_LT(Typed[1] - Typed[0], 0.8);
	for (size_t i = 2; i < Typed.size(); i++)
	{
		EXPECT_GE(Typed[i] - Typed[i - 1], 0.099) << i;
		EXPECT_LT(Typed[i] - Typed[i - 1], 0.3) << i;
	}
	const DOUBLE Hold = Released - Pressed;
	const int Repeats = int(Typed.size()) - 1;
	const int Expected = Hold < 0.5 ? 0 : int((Hold - 0.5) / 0.1) + 1;
	EXPECT_GE(Repeats, Expected - 2) << "held " << Hold << " s\n" << All();
	EXPECT_LE(Repeats, Expected) << "held " << Hold << " s\n" << All();
	if (Hold >= 0.95 && Hold < 1.1)
	{
		EXPECT_GE(Repeats, 4);
		EXPECT_LE(Repeats, 6);
	}
	// Nothing repeats after the release.
	for (DOUBLE T : Typed)
		EXPECT_LT(T, Released + 0.001);
}

// Ctrl+G grabs and lets go of the mouse without typing or pressing G;
// Alt+Return goes to full screen and back.
TEST_F(SDLWindowInput, ShortcutsGrabAndToggleFullScreen)
{
	ASSERT_NE(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
	ASSERT_EQ(XDo({"key", "ctrl+g"}), 0);
	EXPECT_TRUE(FramesUntil([] { return SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON; })) << All();
	EXPECT_TRUE(GWindow.Viewport->bMouseGrabbed);
	ASSERT_EQ(XDo({"key", "ctrl+g"}), 0);
	EXPECT_TRUE(FramesUntil([] { return SDL_WM_GrabInput(SDL_GRAB_QUERY) != SDL_GRAB_ON; })) << All();
	Frames(0.2);
	EXPECT_FALSE(GWindow.Viewport->bMouseGrabbed);
	EXPECT_FALSE(Seen("Event 47 1 0")) << All();
	for (const FEvent& E : Events)
		EXPECT_NE(E.Text.rfind("Key ", 0), 0u) << All();

	ASSERT_EQ(XDo({"key", "alt+Return"}), 0);
	EXPECT_TRUE(FramesUntil([] { return Fullscreen(); })) << All();
	Frames(0.3);
	ASSERT_EQ(XDo({"mousemove", "100", "100"}), 0);
	Frames(0.2);
	ASSERT_EQ(XDo({"key", "alt+Return"}), 0);
	EXPECT_TRUE(FramesUntil([] { return !Fullscreen(); })) << All();
	EXPECT_FALSE(Seen("Event 0D 1 0")) << All();
}

// A button held in the windowed viewport of a running level drags: its
// press grabs the mouse, its release lets it go (the client does not keep
// it captured); a second button held meanwhile changes nothing.
TEST_F(SDLWindowInput, AButtonPressGrabsTheMouseInAWindowedViewport)
{
	USDLClient* Client = GWindow.Client;
	ASSERT_EQ(Client->Viewports.Num(), 1);
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("SDLDragLevel"));
	ULevel* Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
	Level->AddToRoot();
	Probe->GLevel = Level;
	const UBOOL SavedCapture = Client->CaptureMouse;
	Client->CaptureMouse = 0;
	ASSERT_NE(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
	ASSERT_EQ(XDo({"mousedown", "1"}), 0);
	EXPECT_TRUE(FramesUntil([] { return SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON; })) << All();
	EXPECT_TRUE(GWindow.Viewport->bDragging);
	ASSERT_EQ(XDo({"mousedown", "3"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event 02 1 0"); })) << All();
	ASSERT_EQ(XDo({"mouseup", "3"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event 02 3 0"); })) << All();
	EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
	ASSERT_EQ(XDo({"mouseup", "1"}), 0);
	EXPECT_TRUE(FramesUntil([] { return SDL_WM_GrabInput(SDL_GRAB_QUERY) != SDL_GRAB_ON; })) << All();
	EXPECT_FALSE(GWindow.Viewport->bDragging);
	std::vector<std::string> Drags;
	for (const std::string& T : Texts())
		if (T.rfind("Drag ", 0) == 0)
			Drags.push_back(T);
	EXPECT_EQ(Drags, (std::vector<std::string>{"Drag 8", "Drag 16"})) << All();
	Client->CaptureMouse = SavedCapture;
	Probe->GLevel = nullptr;
	Level->RemoveFromRoot();
}

// The pointer moved by (5, 3) gives the mouse axes +5 and -3 (up is
// positive); the wheel's two directions are their own keys, pressed and
// released.
TEST_F(SDLWindowInput, RelativeMotionAndTheWheel)
{
	// SDL learns where the pointer is from a first move.
	ASSERT_EQ(XDo({"mousemove", "110", "110"}), 0);
	Frames(0.3);
	Events.clear();
	ASSERT_EQ(XDo({"mousemove_relative", "--", "5", "3"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Mouse 5 3") || Events.size() >= 3; })) << All();
	Frames(0.2);
	float X = 0.f, Y = 0.f;
	for (const FEvent& E : Events)
	{
		float D = 0.f;
		if (sscanf(E.Text.c_str(), "Event E4 4 %g", &D) == 1)
			X += D;
		if (sscanf(E.Text.c_str(), "Event E5 4 %g", &D) == 1)
			Y += D;
	}
	EXPECT_EQ(X, 5.f) << All();
	EXPECT_EQ(Y, -3.f) << All();
	Events.clear();
	ASSERT_EQ(XDo({"click", "4"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event EC 3 0"); })) << All();
	ASSERT_EQ(XDo({"click", "5"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event ED 3 0"); })) << All();
	EXPECT_EQ(Texts(), std::vector<std::string>({"Event EC 1 0", "Event EC 3 0", "Event ED 1 0", "Event ED 3 0"}));
}

// With Unicode keys, Shift+1 types '!' and, once released, leaves no key
// held (X11 releases carry no character).
TEST_F(SDLWindowInput, ShiftedDigitWithUnicodeKeysLeavesNoKeyHeld)
{
	GWindow.Client->AllowUnicodeKeys = 1;
	ASSERT_EQ(XDo({"key", "shift+1"}), 0);
	ASSERT_TRUE(FramesUntil([&] { return Seen("Event A0 3 0") || Seen("Event 10 3 0"); })) << All();
	Frames(0.2);
	EXPECT_TRUE(Seen("Key 21 0021")) << All();
	for (INT i = 0; i < IK_MAX; i++)
		EXPECT_EQ(Input->KeyDownStates[i], 0) << "key " << i << "\n" << All();
}

namespace
{
// A light map's shadow bitmaps as bits over the whole map, by light.
struct FLitBits
{
	INT SizeX = 0, SizeY = 0;
	struct FOne
	{
		AActor* Light;
		INT MinX, MinY, MaxX, MaxY;
		std::vector<bool> Bits;
	};
	std::vector<FOne> ByLight;
	const FOne* Find(AActor* Light) const
	{
		for (const FOne& L : ByLight)
			if (L.Light == Light)
				return &L;
		return nullptr;
	}
	const std::vector<bool>* Of(AActor* Light) const { return Find(Light) ? &Find(Light)->Bits : nullptr; }
};
std::vector<FLitBits> CopyBitmaps(UModel* Model)
{
	std::vector<FLitBits> Out;
	for (FLightMap& L : Model->LightMaps)
	{
		FLitBits M;
		M.SizeX = L.SizeX;
		M.SizeY = L.SizeY;
		for (FLightBitmap& B : L.Bitmaps)
		{
			std::vector<bool> Bits(size_t(L.SizeX) * L.SizeY, false);
			for (INT y = 0; y < B.SizeY; y++)
				for (INT x = 0; x < B.SizeX; x++)
					Bits[size_t(B.MinY + y) * L.SizeX + B.MinX + x] = (B.Bits(y * B.Stride + x / 8) >> (x % 8)) & 1;
			M.ByLight.push_back({static_cast<AActor*>(B.LightActor), B.MinX, B.MinY, B.MaxX, B.MaxY, Bits});
		}
		Out.push_back(M);
	}
	return Out;
}
} // namespace

// The FixtureRoom's boxes and static light: the lighting build first traced
// (the level has no engine), then with the window's engine, whose client's
// device renders the bitmaps through the lighting viewport into one render
// target. Each bitmap agrees with its traced twin on at least 99 % of its
// texels, and both show the block's shadow on room A's floor where the
// layout puts it.
TEST_F(SDLWindowDisplay, TheLightingViewportRendersTheShadowsTheTracerFinds)
{
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("LightingViewportRoom"));
	ULevel* Level = ULevel::CreateLevel(Pkg, FName(TEXT("LitRoom")), nullptr, 1);
	Level->AddToRoot();
	// One zone throughout (the doorway's portal sheet is not built): the
	// shadows do not depend on zones.
	TArray<FBspKitRegion> Regions = appFixtureRoomRegions();
	for (FBspKitRegion& R : Regions)
		R.Zone = 0;
	Level->Model = appBspKitBuildComposite(Pkg, TEXT("LitRoomModel"), Regions, 0, Error);
	ASSERT_NE(Level->Model, nullptr) << ZrTest::Narrow(*Error);
	AActor* Light =
	    Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(FIXROOM_LIGHT.X, FIXROOM_LIGHT.Y, FIXROOM_LIGHT.Z));
	ASSERT_NE(Light, nullptr);
	Light->bHidden = 1;
	appSetFixtureRoomLight(Light);
	ASSERT_TRUE(appLightFixtureRoom(Level, Error)) << ZrTest::Narrow(*Error);
	const std::vector<FLitBits> Traced = CopyBitmaps(Level->Model);

	ZrTest::FLogCapture Log;
	Level->Engine = GWindow.Engine;
	Level->Model->Illuminate(Level->GetLevelInfo(), 0);
	Level->Engine = nullptr;
	const std::vector<FLitBits> Drawn = CopyBitmaps(Level->Model);
	EXPECT_FALSE(Log.HasPrefix("Warning: Light bitmaps:")) << "the device rendered them";
	EXPECT_TRUE(Log.HasPrefix("Log: UModel::Illuminate: "));
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
	// The lighting viewport is gone again.
	EXPECT_EQ(GWindow.Client->Viewports.Num(), 1);

	ASSERT_EQ(Drawn.size(), Traced.size());
	INT Compared = 0;
	for (size_t m = 0; m < Drawn.size(); m++)
	{
		if (!Drawn[m].Of(Light) && !Traced[m].Of(Light))
			continue;
		// A bitmap dark throughout is dropped: it compares as no light.
		const std::vector<bool> None(size_t(Drawn[m].SizeX) * Drawn[m].SizeY, false);
		const std::vector<bool>& D = Drawn[m].Of(Light) ? *Drawn[m].Of(Light) : None;
		const std::vector<bool>& T = Traced[m].Of(Light) ? *Traced[m].Of(Light) : None;
		// Over the bitmap's rectangle, less the map's one-texel border: a
		// border texel's centre lies beyond the surface, inside the solid
		// for a room's faces, where every traced line starts blocked,
		// while the device cannot see an occluder that touches the surface
		// (it lies at the clear's depth).
		const FLitBits::FOne& R = Traced[m].Find(Light) ? *Traced[m].Find(Light) : *Drawn[m].Find(Light);
		size_t Same = 0, Count = 0;
		for (INT y = std::max(R.MinY, 1); y <= std::min(R.MaxY, Drawn[m].SizeY - 2); y++)
			for (INT x = std::max(R.MinX, 1); x <= std::min(R.MaxX, Drawn[m].SizeX - 2); x++)
			{
				const size_t i = size_t(y) * Drawn[m].SizeX + x;
				Same += D[i] == T[i];
				Count++;
			}
		EXPECT_GE(double(Same), 0.99 * double(Count)) << "light map " << m << ": " << Same << " of " << Count;
		if (getenv("ZR_LIGHTMAP_COMPARE_LOG"))
			printf("light map %d: %d of %d texels agree\n", INT(m), INT(Same), INT(Count));
		Compared++;
	}
	EXPECT_GT(Compared, 10);

	// Room A's floor: the light map on its plane and of its size.
	using namespace ZrFixtureOracle;
	const FLightMapTexels& Floor = LightMapOf(0, FIXROOM_Bottom);
	INT FloorMap = -1;
	for (INT i = 0; i < Level->Model->LightMaps.Num(); i++)
	{
		const FLightMap& L = Level->Model->LightMaps(i);
		double O[3];
		WorldOf(Floor.Face, 0, 0, O);
		if (L.SizeX == Floor.Face.SizeX && L.SizeY == Floor.Face.SizeY &&
		    (L.Origin - FVector(FLOAT(O[0]), FLOAT(O[1]), FLOAT(O[2]))).Size() < 0.5f)
			FloorMap = i;
	}
	ASSERT_GE(FloorMap, 0);
	INT Shadowed = 0, Lit = 0;
	for (INT v = 1; v < Floor.Face.SizeY - 1; v++)
		for (INT u = 1; u < Floor.Face.SizeX - 1; u++)
		{
			const size_t T = size_t(v) * Floor.Face.SizeX + u;
			double P[3];
			WorldOf(Floor.Face, u + 0.5, v + 0.5, P);
			const double L[3] = {FIXROOM_LIGHT.X - P[0], FIXROOM_LIGHT.Y - P[1], FIXROOM_LIGHT.Z - P[2]};
			if (!Floor.Uniform[T] || Dot3(L, L) > 0.8 * LightReach() * LightReach())
				continue;
			const bool bDrawn = Drawn[FloorMap].Of(Light) && (*Drawn[FloorMap].Of(Light))[T];
			const bool bTraced = Traced[FloorMap].Of(Light) && (*Traced[FloorMap].Of(Light))[T];
			if (Floor.Reached[T])
			{
				Lit++;
				EXPECT_TRUE(bDrawn && bTraced) << "floor texel " << u << "," << v << " is lit";
			}
			else
			{
				Shadowed++;
				EXPECT_TRUE(!bDrawn && !bTraced) << "floor texel " << u << "," << v << " lies in the block's shadow";
			}
		}
	EXPECT_GT(Shadowed, 10);
	EXPECT_GT(Lit, 100);
	Level->RemoveFromRoot();
}
