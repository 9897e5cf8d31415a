// The SDL client and viewport with the OpenGL device on Mesa under a
// virtual X display (1024x768): the window, its caption, the clear colour
// read back, and the window commands.
#include "IniTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
std::string ReadFile(const std::string& Path)
{
	std::ifstream File(Path);
	std::stringstream S;
	S << File.rdbuf();
	return S.str();
}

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
		std::ifstream File(ZR_XVFB_DISPLAY_FILE);
		std::string Number;
		File >> Number;
		ASSERT_FALSE(Number.empty()) << "no display in " << ZR_XVFB_DISPLAY_FILE;
		setenv("DISPLAY", (":" + Number).c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		appStrcpy(GCmdLine, TEXT(" -NOGAMMA"));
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

	const struct
	{
		const TCHAR* Cmd;
		int W, H;
		bool Full;
	} Steps[] = {
	    {TEXT("SETRES 800x600"), 800, 600, false},
	    {TEXT("SETRES 801x600"), 802, 600, false},
	    {TEXT("SETRES 800x600x32f"), 800, 600, true},
	    {TEXT("SETRES 800x600w"), 800, 600, true},
	    {TEXT("SETRES 800x600x32w"), 800, 600, false},
	    {TEXT("TOGGLEFULLSCREEN"), 800, 600, true},
	    {TEXT("TOGGLEFULLSCREEN"), 800, 600, false},
	    {TEXT("SETRES 0x600"), 800, 600, false},
	    {TEXT("SETRES -5x600"), 800, 600, false},
	};
	for (const auto& S : Steps)
	{
		Exec(S.Cmd);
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
}

TEST_F(SDLWindowDisplay, AFullScreenModeAboveTheScreenKeepsTheWindow)
{
	Reset();
	USDLViewport* V = GWindow.Viewport;
	{
		ZrTest::FLogCapture Log;
		Exec(TEXT("SETRES 1280x1024x32f"));
		EXPECT_TRUE(Log.HasPrefix("Log: Couldn't set video mode"));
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
