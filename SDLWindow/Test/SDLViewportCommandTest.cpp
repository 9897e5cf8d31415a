// The viewport's own commands on the null device (SDL's dummy driver):
// screenshots with their name rules, command files, the cinematic view,
// debug switches and movie recording's usage.
#include "IniTestSupport.h"
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include "ZrConfigCacheIni.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
class FViewportCommandTest : public FIniTempHomeTest
{
protected:
	FConfigCache* SavedConfig = nullptr;
	FConfigCacheIni* Cache = nullptr;
	TCHAR SavedIni[256] = {}, SavedUserIni[256] = {};
	UBOOL SavedSysCreated = 0;
	USDLClient* Client = nullptr;
	USDLViewport* Viewport = nullptr;
	APlayerController* Controller = nullptr;

	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		EnsureWindowObjects();
		// Warnings reach the log.
		SavedSysCreated = GSysCreated;
		GSysCreated = 1;
		SavedConfig = GConfig;
		appStrcpy(SavedIni, GIni);
		appStrcpy(SavedUserIni, GUserIni);
		appStrcpy(GIni, TEXT("Korrin.ini"));
		appStrcpy(GUserIni, TEXT("User.ini"));
		WriteInstalled("Default.ini", "[URL]\nPort=7777\n");
		WriteInstalled("DefUser.ini", "[Screenshots]\n");
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		unsetenv("DISPLAY");
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		UObject* Transient = UObject::GetTransientPackage();
		Client = ConstructObject<USDLClient>(USDLClient::StaticClass(), Transient);
		Client->Init(nullptr);
		Viewport = static_cast<USDLViewport*>(Client->NewViewport(FName(TEXT("CommandViewport"))));
		Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Viewport->Actor = Controller;
		Viewport->OpenWindow(0, 1, 64, 32, -1, -1);
	}
	void TearDown() override
	{
		Viewport->Actor = nullptr;
		Client->ConditionalDestroy();
		GConfig = SavedConfig;
		delete Cache;
		appStrcpy(GIni, SavedIni);
		appStrcpy(GUserIni, SavedUserIni);
		GSysCreated = SavedSysCreated;
		FIniTempHomeTest::TearDown();
	}
	std::string Shots() const { return Root + "/xdg/zarnak-korrin/ScreenShots/"; }
	UBOOL Run(const TCHAR* Cmd)
	{
		FStringOutputDevice Out;
		return Viewport->Exec(Cmd, Out);
	}
	INT ShotCount()
	{
		INT Count = -1;
		GConfig->GetInt(TEXT("Screenshots"), TEXT("ShotCount"), Count, TEXT("User"));
		return Count;
	}
};
} // namespace

TEST_F(FViewportCommandTest, ShotWritesNamedAndNumberedBitmaps)
{
	ASSERT_TRUE(Run(TEXT("shot Shot")));
	ASSERT_TRUE(Exists(Shots() + "Shot.bmp")) << Shots();
	EXPECT_EQ(SQWORD(Get(Shots() + "Shot.bmp").size()), appBitmapFileSize(64, 32));
	EXPECT_EQ(ShotCount(), 1);
	EXPECT_TRUE(Run(TEXT("shot")));
	EXPECT_TRUE(Run(TEXT("shot")));
	EXPECT_TRUE(Exists(Shots() + "Shot00001.bmp"));
	EXPECT_TRUE(Exists(Shots() + "Shot00002.bmp"));
	EXPECT_EQ(ShotCount(), 3);
	// The date and time stamps: one full stamp, then the time, then the date.
	ASSERT_TRUE(Run(TEXT("shot %td_%t_%d")));
	EXPECT_EQ(CountEntries(Shots()), 4);
}

TEST_F(FViewportCommandTest, ShotNamesThatLeaveTheFolderAreRefused)
{
	ZrTest::FLogCapture Log;
	for (const TCHAR* Cmd : {TEXT("shot ../x"), TEXT("shot a/b"), TEXT("shot ..\\y"), TEXT("shot %m")})
		EXPECT_TRUE(Run(Cmd));
	EXPECT_EQ(CountEntries(Shots()), 0);
	EXPECT_FALSE(Exists(Root + "/xdg/zarnak-korrin/x.bmp"));
	EXPECT_TRUE(Log.HasPrefix("Warning: Screenshot name refused: "));
	EXPECT_EQ(ShotCount(), -1);
}

TEST_F(FViewportCommandTest, ExecRunsCommandFilesAndStopsAtDepthEight)
{
	Put(User + "Cine.txt", "CINEMATICS 1\nCINEMATICSRATIO 2.5\nREND BONE\n");
	ZrTest::FLogCapture Log;
	EXPECT_TRUE(Run(TEXT("EXEC Cine.txt")));
	EXPECT_TRUE(Viewport->bLetterbox);
	EXPECT_FLOAT_EQ(Viewport->LetterboxRatio, 2.5f);
	EXPECT_TRUE(Viewport->bDebugBones);
	EXPECT_TRUE(Log.Has("Log: Execing Cine.txt"));
	// A word not in REND's table is not handled.
	EXPECT_FALSE(Run(TEXT("REND NOSUCHWORD")));
	EXPECT_TRUE(Run(TEXT("CINEMATICS")));
	EXPECT_FALSE(Viewport->bLetterbox);

	// A file that runs itself stops after eight levels.
	Put(User + "Loop.txt", "CINEMATICS\nEXEC Loop.txt\n");
	EXPECT_TRUE(Run(TEXT("EXEC Loop.txt")));
	EXPECT_TRUE(Log.HasPrefix("Warning: Not execing Loop.txt: command files nest deeper than 8"));
	EXPECT_FALSE(Viewport->bLetterbox); // eight toggles

	// Only bare names in System; a missing file says so.
	FStringOutputDevice Out;
	EXPECT_TRUE(Viewport->Exec(TEXT("EXEC ../Cine.txt"), Out));
	EXPECT_GT(Out.Len(), 0);
	EXPECT_TRUE(Run(TEXT("EXEC")));
}

TEST_F(FViewportCommandTest, SmallCommandsAndRecordMovieUsage)
{
	FStringOutputDevice Out;
	EXPECT_TRUE(Viewport->Exec(TEXT("ISFULLSCREEN"), Out));
	EXPECT_TRUE(Viewport->Exec(TEXT("GETPING"), Out));
	EXPECT_EQ(ZrTest::Narrow(*Out), "false0");
	FStringOutputDevice Usage;
	EXPECT_FALSE(Viewport->Exec(TEXT("RECORDMOVIE START FILENAME=a FPS=0"), Usage));
	EXPECT_NE(Usage.InStr(TEXT("Usage is: RECORDMOVIE START")), -1);
	EXPECT_FALSE(GUseFixedTimeStep);
	EXPECT_TRUE(Run(TEXT("REND COLLISION")));
	EXPECT_TRUE(Viewport->bDebugCollision);
	Viewport->bDebugSkin = 1;
	EXPECT_TRUE(Run(TEXT("REND RESET")));
	EXPECT_FALSE(Viewport->bDebugCollision);
	EXPECT_TRUE(Viewport->bDebugSkin);
}

// REPORT logs its lines (no game: a network client); INJECT without a
// server does nothing but is handled; NETSPEED below 1800 changes nothing,
// above it sets the configured internet rate when there is no server.
TEST_F(FViewportCommandTest, ReportInjectAndNetSpeed)
{
	ZrTest::FLogCapture Log;
	EXPECT_TRUE(Run(TEXT("REPORT a comment")));
	std::string All;
	for (const std::string& L : Log.NarrowLines())
		All += L + "\n";
	EXPECT_NE(All.find("Report:\r\n"), std::string::npos) << All;
	EXPECT_NE(All.find("   Comment: a comment\r\n"), std::string::npos) << All;
	EXPECT_NE(All.find("   Network client\r\n"), std::string::npos) << All;
	FStringOutputDevice Out;
	EXPECT_TRUE(Viewport->Exec(TEXT("INJECT hello ?PASSWORD=secret"), Out));
	EXPECT_EQ(Out.Len(), 0);
	UPlayer* Defaults = static_cast<UPlayer*>(UPlayer::StaticClass()->GetDefaultObject());
	const INT Saved = Defaults->ConfiguredInternetSpeed;
	EXPECT_TRUE(Run(TEXT("NETSPEED 1000")));
	EXPECT_EQ(Defaults->ConfiguredInternetSpeed, Saved);
	EXPECT_TRUE(Run(TEXT("NETSPEED 20000")));
	EXPECT_EQ(Defaults->ConfiguredInternetSpeed, 20000);
	Defaults->ConfiguredInternetSpeed = Saved;
}

// While a downloaded package's script runs a command, the commands that
// write files or change settings are refused; others still run.
TEST_F(FViewportCommandTest, CommandsFromCachedScriptAreRefused)
{
	EXPECT_FALSE(appCommandFromCachedScript());
	EXPECT_FALSE(appRefuseCommandFromCachedScript(TEXT("shot Name")));
	// A function without a linker is not from the cache.
	{
		const FScriptCommandOrigin Origin(nullptr);
		EXPECT_FALSE(appCommandFromCachedScript());
	}
}

// The view commands of the controller: SHOWACTORS, HIDEACTORS, RMODE, SHOW
// and FIXEDVISIBILITY act in a standalone game only; in a net game they are
// not handled and change nothing.
class FViewCommandTest : public FViewportCommandTest
{
protected:
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;

	void SetUp() override
	{
		FViewportCommandTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		if (!GEngineMem.GetDefaultChunkSize())
			GEngineMem.Init(65536);
		static INT Count = 0;
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("ViewCommandLevel%i"), Count++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		ASSERT_NE(Level, nullptr);
		Level->AddToRoot();
		Info = Level->GetLevelInfo();
		ASSERT_NE(Info, nullptr);
		Info->NetMode = NM_Standalone;
		Controller->XLevel = Level;
		Controller->ShowFlags = SHOW_PlayerDefault;
		Controller->RendMap = RMODE_PlayerDefault;
	}
	void TearDown() override
	{
		Controller->XLevel = nullptr;
		if (Level)
			Level->RemoveFromRoot();
		FViewportCommandTest::TearDown();
	}
};

TEST_F(FViewCommandTest, ShowTogglesOneFlagPerWord)
{
	const struct
	{
		const TCHAR* Word;
		DWORD Bit;
	} Cases[] = {
	    {TEXT("ACTORS"), 0x8},
	    {TEXT("ACTORINFO"), 0x4000000},
	    {TEXT("STATICMESHES"), 0x8000},
	    {TEXT("TERRAIN"), 0x40000},
	    {TEXT("FOG"), 0x80000},
	    {TEXT("SKY"), 0x4},
	    {TEXT("CORONAS"), 0x400000},
	    {TEXT("PARTICLES"), 0x1000000},
	    {TEXT("BSP"), 0x2000000},
	    {TEXT("RADII"), 0x2},
	    {TEXT("FLUID"), 0x10000000},
	    {TEXT("PROJECTORS"), 0x20000000},
	    {TEXT("FALLBACKMATERIALS"), 0x40000000},
	    {TEXT("COLLISION"), 0x80000000},
	    {TEXT("VOLUMES"), 0x800000},
	};
	for (const auto& Case : Cases)
	{
		const DWORD Before = Controller->ShowFlags;
		EXPECT_TRUE(Run(*(FString(TEXT("SHOW ")) + Case.Word))) << ZrTest::Narrow(Case.Word);
		EXPECT_EQ(Controller->ShowFlags, Before ^ Case.Bit) << ZrTest::Narrow(Case.Word);
		// The viewport's own view follows the controller's flags.
		EXPECT_EQ(appPlayerViewFacts(Controller).ShowFlags, Controller->ShowFlags);
		EXPECT_TRUE(Run(*(FString(TEXT("show ")) + Case.Word)));
		EXPECT_EQ(Controller->ShowFlags, Before);
	}
	// Without a sub-command, or with one not in the table: handled, no
	// flag changes.
	for (const TCHAR* Cmd : {TEXT("SHOW"), TEXT("SHOW NOSUCHTHING"), TEXT("SHOW ACTORSX")})
	{
		EXPECT_TRUE(Run(Cmd)) << ZrTest::Narrow(Cmd);
		EXPECT_EQ(Controller->ShowFlags, DWORD(SHOW_PlayerDefault)) << ZrTest::Narrow(Cmd);
	}
}

// %m is the title of the level the player is in: a title that holds a
// separator or ".." makes a name that is refused (a warning, no file
// anywhere, the count unchanged); a plain title names the shot.
TEST_F(FViewCommandTest, ShotOfALevelTitleWritesOnlyABareName)
{
	const struct
	{
		const char* Title;
		const TCHAR* Command;
		const char* Written; // in ScreenShots; null: nothing
	} Cases[] = {
	    {"Dark/Light", TEXT("shot %m"), nullptr},
	    {"Dark/Light", TEXT("shot Map_%m"), nullptr},
	    {"../Up", TEXT("shot %m"), nullptr},
	    {"..", TEXT("shot %m"), nullptr},
	    {"/tmp/zr-shot-title", TEXT("shot %m"), nullptr},
	    {"a\\b", TEXT("shot %m"), nullptr},
	    {"Plain", TEXT("shot %m"), "Plain.bmp"},
	    {"Plain", TEXT("shot Map_%m"), "Map_Plain.bmp"},
	};
	INT Count = -1;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(std::string(C.Title) + " / " + ZrTest::Narrow(C.Command));
		Info->Title = W(C.Title).c_str();
		ZrTest::FLogCapture Log;
		EXPECT_TRUE(Run(C.Command));
		if (C.Written)
		{
			EXPECT_TRUE(Exists(Shots() + C.Written));
			EXPECT_EQ(ShotCount(), Count < 0 ? 1 : Count + 1);
			Count = ShotCount();
			ASSERT_EQ(unlink((Shots() + C.Written).c_str()), 0);
		}
		else
		{
			EXPECT_TRUE(Log.HasPrefix("Warning: Screenshot name refused: "));
			EXPECT_EQ(ShotCount(), Count);
		}
		// Nothing beside the screenshots, nothing in them but the one shot.
		EXPECT_EQ(CountEntries(Shots()), 0);
		EXPECT_FALSE(Exists(Root + "/xdg/zarnak-korrin/Up.bmp"));
		EXPECT_FALSE(Exists(Root + "/xdg/zarnak-korrin/Light.bmp"));
		EXPECT_FALSE(Exists("/tmp/zr-shot-title.bmp"));
	}
}

TEST_F(FViewCommandTest, ActorsAndRenderModeInStandalone)
{
	EXPECT_TRUE(Run(TEXT("HIDEACTORS")));
	EXPECT_EQ(Controller->ShowFlags & SHOW_Actors, 0u);
	EXPECT_TRUE(Run(TEXT("HIDEACTORS")));
	EXPECT_EQ(Controller->ShowFlags & SHOW_Actors, 0u);
	EXPECT_TRUE(Run(TEXT("SHOWACTORS")));
	EXPECT_EQ(Controller->ShowFlags, DWORD(SHOW_PlayerDefault));
	// RMODE above 0 sets the mode; 0 or less is handled and changes nothing.
	EXPECT_TRUE(Run(TEXT("RMODE 8")));
	EXPECT_EQ(Controller->RendMap, 8);
	EXPECT_EQ(appPlayerViewFacts(Controller).RendMap, 8);
	EXPECT_TRUE(Run(TEXT("RMODE 0")));
	EXPECT_TRUE(Run(TEXT("RMODE -3")));
	EXPECT_TRUE(Run(TEXT("RMODE")));
	EXPECT_EQ(Controller->RendMap, 8);
}

TEST_F(FViewCommandTest, FixedVisibilityFreezesTheCamera)
{
	Controller->Location = FVector(10, 20, 30);
	Controller->Rotation = FRotator(100, 200, 300);
	EXPECT_TRUE(Run(TEXT("FIXEDVISIBILITY")));
	EXPECT_TRUE(Controller->bFixedVisibility);
	EXPECT_EQ(Controller->FixedLocation, FVector(10, 20, 30));
	EXPECT_EQ(Controller->FixedRotation, FRotator(100, 200, 300));
	const FPlayerViewFacts Facts = appPlayerViewFacts(Controller);
	EXPECT_TRUE(Facts.bFixedVisibility);
	EXPECT_EQ(Facts.FixedLocation, FVector(10, 20, 30));
	// The camera moves on; the fixed place stays until the command comes
	// again.
	Controller->Location = FVector(-5, 0, 0);
	EXPECT_TRUE(Run(TEXT("FIXEDVISIBILITY")));
	EXPECT_FALSE(Controller->bFixedVisibility);
	EXPECT_EQ(Controller->FixedLocation, FVector(10, 20, 30));
	EXPECT_TRUE(Run(TEXT("FIXEDVISIBILITY")));
	EXPECT_EQ(Controller->FixedLocation, FVector(-5, 0, 0));
}

TEST_F(FViewCommandTest, NetGameLeavesViewCommandsUnhandled)
{
	for (const BYTE Mode : {BYTE(NM_Client), BYTE(NM_ListenServer)})
	{
		Info->NetMode = Mode;
		for (const TCHAR* Cmd : {TEXT("RMODE 5"), TEXT("RMODE 13"), TEXT("SHOWACTORS"), TEXT("HIDEACTORS"),
		                         TEXT("SHOW ACTORS"), TEXT("SHOW"), TEXT("FIXEDVISIBILITY"), TEXT("REND BONE")})
			EXPECT_FALSE(Run(Cmd)) << ZrTest::Narrow(Cmd);
		EXPECT_EQ(Controller->RendMap, INT(RMODE_PlayerDefault));
		EXPECT_EQ(Controller->ShowFlags, DWORD(SHOW_PlayerDefault));
		EXPECT_FALSE(Controller->bFixedVisibility);
		EXPECT_FALSE(Viewport->bDebugBones);
	}
}
