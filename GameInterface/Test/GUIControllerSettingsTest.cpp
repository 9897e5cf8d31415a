// The controller's settings natives: web addresses handed to the launcher at
// exit (full screen left first), the render device of the next start, the
// current resolution and the configured main menu's class.
#include "GUITestSupport.h"
#include "ZrConfigCacheIni.h"

using namespace ZrGUITest;

namespace
{
class GUIControllerSettingsTest : public FGUIControllerTest
{
protected:
	FString CallString(const TCHAR* Name)
	{
		FString Out;
		UFunction* F = FindField<UFunction>(UGUIController::StaticClass(), Name);
		EXPECT_NE(F, nullptr) << Narrow(Name);
		if (F)
			Controller->ProcessEvent(F, &Out);
		return Out;
	}
	void CallLaunchURL(const TCHAR* URL)
	{
		struct
		{
			FString URL;
		} Parms{URL};
		UFunction* F = FindField<UFunction>(UGUIController::StaticClass(), TEXT("LaunchURL"));
		ASSERT_NE(F, nullptr);
		Controller->ProcessEvent(F, &Parms);
	}
	UBOOL CallSetRenderDevice(const TCHAR* Name)
	{
		struct
		{
			FString NewRenderDevice;
			UBOOL ReturnValue;
		} Parms{Name, 1};
		UFunction* F = FindField<UFunction>(UGUIController::StaticClass(), TEXT("SetRenderDevice"));
		EXPECT_NE(F, nullptr);
		if (F)
			Controller->ProcessEvent(F, &Parms);
		return Parms.ReturnValue;
	}
};
} // namespace

TEST_F(GUIControllerSettingsTest, WebAddressesPendAndAskAnExitLeavingFullScreenFirst)
{
	const struct
	{
		const TCHAR* URL;
		bool bFullscreen;
		bool bLaunched;
	} Cases[] = {
	    {TEXT("http://a"), false, true},     {TEXT("HTTP://A"), true, true},     {TEXT("https://a"), true, true},
	    {TEXT("Korrin://x"), true, false},   {TEXT("korrin://x"), false, false}, {TEXT("ftp://x"), true, false},
	    {TEXT("http:/"), false, false},      {TEXT(""), true, false},            {TEXT("http://a\nb"), true, false},
	};
	for (const auto& C : Cases)
	{
		GIsRequestingExit = 0;
		Viewport->Commands.clear();
		Viewport->bTestFullscreen = C.bFullscreen;
		Log->Clear();
		CallLaunchURL(C.URL);
		EXPECT_EQ(bool(GIsRequestingExit), C.bLaunched) << Narrow(C.URL);
		const size_t Toggles = C.bLaunched && C.bFullscreen ? 1u : 0u;
		ASSERT_EQ(Viewport->Commands.size(), Toggles) << Narrow(C.URL);
		if (Toggles)
		{
			EXPECT_EQ(Viewport->Commands[0], "togglefullscreen");
		}
		if (C.bLaunched)
		{
			ASSERT_NE(appPendingLaunchURL(), nullptr);
			EXPECT_EQ(appStrcmp(appPendingLaunchURL(), C.URL), 0) << Narrow(C.URL);
		}
		else
		{
			INT Refusals = 0;
			for (const std::string& L : Log->NarrowLines())
				Refusals += L.find("LaunchURL: refusing to open") != std::string::npos;
			EXPECT_EQ(Refusals, 1) << Narrow(C.URL);
		}
	}
	GIsRequestingExit = 0;
}

TEST_F(GUIControllerSettingsTest, OnlyThisProgramsRenderDevicesAreStored)
{
	// An ini cache of the test's own, detached so that nothing reaches a file.
	FConfigCache* const SavedConfig = GConfig;
	FConfigCacheIni* Cache = new FConfigCacheIni();
	GConfig = Cache;
	Cache->Detach(GIni);
	const struct
	{
		const TCHAR* Name;
		bool bStored;
	} Cases[] = {{TEXT("NullDrv.NullRenderDevice"), true},
	             {TEXT("OpenGLDrv.OpenGLRenderDevice"), true},
	             {TEXT(""), false},
	             {TEXT("Foo.Bar"), false},
	             {TEXT("X\n[Forged]"), false},
	             {TEXT("nulldrv.nullrenderdevice"), false}};
	FString Before = TEXT("OpenGLDrv.OpenGLRenderDevice");
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), *Before);
	for (const auto& C : Cases)
	{
		Log->Clear();
		EXPECT_EQ(bool(CallSetRenderDevice(C.Name)), C.bStored) << Narrow(C.Name);
		FString Now;
		EXPECT_TRUE(GConfig->GetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), Now));
		EXPECT_EQ(Narrow(*Now), Narrow(C.bStored ? C.Name : *Before)) << Narrow(C.Name);
		EXPECT_EQ(Log->HasPrefix("Warning: SetRenderDevice:"), !C.bStored) << Narrow(C.Name);
		Before = Now;
	}
	FString Forged;
	EXPECT_FALSE(GConfig->GetString(TEXT("Forged"), TEXT("X"), Forged));
	GConfig = SavedConfig;
	delete Cache;
}

TEST_F(GUIControllerSettingsTest, MainMenuClassIsTheConfiguredDefault)
{
	UGameEngine* Defaults = static_cast<UGameEngine*>(UGameEngine::StaticClass()->GetDefaultObject());
	ASSERT_NE(Defaults, nullptr);
	const FString Saved = Defaults->MainMenuClass;
	Defaults->MainMenuClass = TEXT("MenuGame.Configured");
	// The running engine of the client holds the command line's
	// "-MainMenu=" class: not what the native answers.
	UGameEngine* Running = New<UGameEngine>();
	Running->MainMenuClass = TEXT("MenuGame.FromCommandLine");
	UEngine* SavedEngine = Client->Engine;
	Client->Engine = Running;
	EXPECT_EQ(Narrow(*CallString(TEXT("GetMainMenuClass"))), "MenuGame.Configured");
	Client->Engine = SavedEngine;
	Defaults->MainMenuClass = Saved;
	Controller->ResolutionChanged(800, 600);
	EXPECT_EQ(Narrow(*CallString(TEXT("GetCurrentRes"))), "800x600");
}
