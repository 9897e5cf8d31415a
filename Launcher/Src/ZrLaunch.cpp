// The launcher: from the process arguments to the engine and back.
#include "ZrLaunch.h"

#include "ZrCoreInit.h"

#include <stdlib.h>

/*-----------------------------------------------------------------------------
    Command line.
-----------------------------------------------------------------------------*/

void appAppendCmdLine(TCHAR* Out, INT Count, const TCHAR* Text)
{
	// Out must already hold a terminated text shorter than Count. With Count 8, "abc" and "wxyz",
	// the blank makes the length 4 and three more characters fit, giving "abc wxy".
	INT Len = appStrlen(Out);
	if (Len > 0 && Len < Count - 1)
		Out[Len++] = ' ';
	for (; *Text && Len < Count - 1; Text++)
		Out[Len++] = *Text;
	// Len is at most Count - 1 at this point, so the terminator has its place even when the text
	// was cut.
	Out[Len] = 0;
}

// Starts at argument 1, since argument 0 is the program's path. Empty arguments keep their blank:
// "Map", "" and "-LOG" become "Map  -LOG" with two blanks.
void appBuildLauncherCmdLine(INT ArgC, ANSICHAR** ArgV, TCHAR* Out, INT Count)
{
	guard(appBuildLauncherCmdLine);
	if (Count <= 0)
		return;
	// Makes Out a valid empty text when there are no arguments, and gives appStrlen a terminator
	// to find in every later round.
	appMemzero(Out, Count * sizeof(TCHAR));
	TCHAR Arg[LAUNCHER_CMDLINE_CHARS];
	for (INT i = 1; i < ArgC; i++)
	{
		appFromAnsi(ArgV[i] ? ArgV[i] : "", Arg, ARRAY_COUNT(Arg));
		if (i == 1)
			appStrncpy(Out, Arg, Count);
		else
		{
			// Blank first, even for an empty argument, as the join does.
			INT Len = appStrlen(Out);
			// The blank and its terminator take two places, so it is added only while Len + 1 is
			// still inside the buffer.
			if (Len < Count - 1)
			{
				Out[Len] = ' ';
				Out[Len + 1] = 0;
			}
			Len = appStrlen(Out);
			// Len never exceeds Count - 1, so the room passed on is at least 1, which is just the
			// terminator once the line is full.
			appStrncpy(Out + Len, Arg, Count - Len);
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Matchmaking kit.
-----------------------------------------------------------------------------*/

namespace
{
// Serves as three of the kit's operations, where 0 answers that no command waits and that it is
// neither a host nor a join command.
INT NoCmd()
{
	return 0;
}
void NoOp() {}
const ANSICHAR* NoAddress()
{
	return "";
}
DWORD NoPort()
{
	return 0;
}
} // namespace

FGameRangerKit appNoGameRangerKit()
{
	// The values follow the field order of FGameRangerKit. Several fields share a signature, so a
	// swapped pair would still compile.
	return FGameRangerKit{&NoCmd, &NoOp, &NoCmd, &NoCmd, &NoAddress, &NoPort, &NoOp, &NoOp};
}
// Starts out with the do-nothing set because the callers below use these pointers without a null
// check; a replacement has to fill every entry.
FGameRangerKit GGameRanger = appNoGameRangerKit();
UBOOL GameRangerClientsWaiting = 0;

// One pass checks the characters and label lengths and notes whether a letter or '-' occurred.
// Only a text of digits and dots goes on to the IPv4 check, so "1.2.3.a" passes as a host name
// while "1.2.3" is refused.
UBOOL appIsValidJoinAddress(const ANSICHAR* Address, DWORD Port)
{
	if (!Address || Port < 1 || Port > 65535)
		return 0;
	// LabelLen is the length of the current label, Labels the number of labels begun, and Digits
	// stays 1 until a character other than a digit or dot appears.
	INT Len = 0, LabelLen = 0, Labels = 0, Digits = 1;
	ANSICHAR Prev = '.';
	for (const ANSICHAR* P = Address; *P; P++, Len++)
	{
		const ANSICHAR C = *P;
		// Len counts the characters before this one, so 253 are accepted and the 254th is refused.
		if (Len >= 253)
			return 0;
		if (C == '.')
		{
			// Refuses a leading dot, two dots in a row and a label that ends with '-'.
			if (LabelLen == 0 || Prev == '-')
				return 0;
			LabelLen = 0;
		}
		else if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-')
		{
			if (C == '-' && LabelLen == 0)
				return 0;
			// The length grows before the limit is tested, so a label's 63rd character passes and
			// its 64th fails.
			if (LabelLen++ == 0)
				Labels++;
			if (LabelLen > 63)
				return 0;
			if (!(C >= '0' && C <= '9'))
				Digits = 0;
		}
		else
			return 0;
		Prev = C;
	}
	// The last label ends at the terminator and not at a dot, so its end is checked here. This
	// also refuses an empty address and a trailing dot such as "host.".
	if (Len == 0 || LabelLen == 0 || Prev == '-')
		return 0;
	// All digits: it must be a dotted IPv4 address.
	if (Digits)
	{
		if (Labels != 4)
			return 0;
		INT Value = 0, Count = 0;
		for (const ANSICHAR* P = Address;; P++)
		{
			if (*P == '.' || *P == 0)
			{
				if (Value > 255 || Count > 3)
					return 0;
				if (*P == 0)
					break;
				Value = Count = 0;
			}
			else
			{
				Value = Value * 10 + (*P - '0');
				Count++;
			}
		}
	}
	return 1;
}

void appApplyGameRangerCmd(TCHAR* CmdLine, INT Count)
{
	guard(appApplyGameRangerCmd);
	// The waiting command is fetched before the kit is asked what kind it is. A host command wins
	// over a join command, as only one branch runs.
	if (GGameRanger.CheckFileForCmd())
		GGameRanger.GetWaitingCmd();
	if (GGameRanger.IsHostCmd())
	{
		appAppendCmdLine(CmdLine, Count, TEXT("-MainMenu=RIraradede.KrvMultiplayerHostPage"));
		// Remembers that clients wait until a map is loaded, when AlertGameRangerHostReady passes
		// the news on.
		GameRangerClientsWaiting = 1;
	}
	else if (GGameRanger.IsJoinCmd())
	{
		const ANSICHAR* Address = GGameRanger.GetJoinAddressStr();
		const DWORD Port = GGameRanger.GetPortNumber();
		// The address goes onto the command line: anything but a host and a
		// port could add switches of its own.
		if (appIsValidJoinAddress(Address, Port))
		{
			// The check above allows at most 253 characters, so 256 hold the address with its
			// terminator. Join needs at most 253 + 1 + 5 + 1 = 260 of its 300.
			TCHAR WideAddress[256];
			appFromAnsi(Address, WideAddress, ARRAY_COUNT(WideAddress));
			TCHAR Join[300];
			appSprintf(Join, TEXT("%s:%u"), WideAddress, Port);
			appAppendCmdLine(CmdLine, Count, Join);
		}
	}
	unguard;
}

void AlertGameRangerHostReady()
{
	guard(AlertGameRangerHostReady);
	if (GameRangerClientsWaiting)
	{
		GLog->Log(NAME_Log, TEXT("Alerting GameRanger clients that host is ready."));
		GGameRanger.HostReady();
		// Cleared after the notification, so later map loads in the same run don't repeat it.
		GameRangerClientsWaiting = 0;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Splash.
-----------------------------------------------------------------------------*/

UBOOL appIsServerCommandLine(const TCHAR* CmdLine)
{
	guard(appIsServerCommandLine);
	// The switch "-SERVER", or "SERVER" as the first word (before the map:
	// "Korrin SERVER TestMap").
	if (ParseParam(CmdLine, TEXT("SERVER")))
		return 1;
	TCHAR First[64];
	// ParseToken moves the pointer it is given, so it gets a copy and CmdLine stays at its start.
	const TCHAR* Str = CmdLine;
	return ParseToken(Str, First, ARRAY_COUNT(First), 0) && appStricmp(First, TEXT("SERVER")) == 0;
	unguard;
}

// A single one of these conditions is enough to suppress the splash. "TestRenDev" is searched as
// plain text because that switch carries a value after "=", which a bare switch test is not meant
// for.
UBOOL appWantsSplash(const TCHAR* LauncherCmdLine)
{
	return !ParseParam(LauncherCmdLine, TEXT("LOG")) && !appIsServerCommandLine(LauncherCmdLine) &&
	       !ParseParam(LauncherCmdLine, TEXT("nosplash")) && !appStrfind(LauncherCmdLine, TEXT("TestRenDev"));
}

FString appSplashPath(const TCHAR* LauncherCmdLine, const TCHAR* Package)
{
	guard(appSplashPath);
	TCHAR Logo[1024];
	// A bitmap named by the user replaces the package's own name but is still looked for in the
	// Help folder.
	if (!Parse(LauncherCmdLine, TEXT("-USERLOGO="), Logo, ARRAY_COUNT(Logo)))
		appSprintf(Logo, TEXT("%sLogo.bmp"), Package);
	const TCHAR* Folder = TEXT("..//Help");
	FString Path = Folder;
	// Folder has no slash at its end, so one is added: package "Korrin" gives
	// "..//Help/KorrinLogo.bmp".
	if (Folder[appStrlen(Folder) - 1] != '/')
		Path += TEXT("/");
	Path += Logo;
	// A negative size means the file is missing. A mistyped "-USERLOGO=" thus falls back to the
	// package's logo, whose own existence is not checked here.
	if (GFileManager->FileSize(*Path) < 0)
		Path = FString::Printf(TEXT("../Help/%sLogo.bmp"), Package);
	return Path;
	unguard;
}

/*-----------------------------------------------------------------------------
    Engine creation.
-----------------------------------------------------------------------------*/

namespace
{
// Creates an empty file through the file manager.
void TouchFile(const TCHAR* Filename)
{
	// Deleting the writer closes the file and leaves it empty. When it can't be opened nothing is
	// reported.
	if (FArchive* Ar = GFileManager->CreateFileWriter(Filename, 0, GNull))
		delete Ar;
}

} // namespace

// Works in a fixed order: correct the device settings, do the first-run work, serve the one-shot
// switches, and only then mark the run and create the engine. A null result makes GuardedMain skip
// the main loop and go straight to its clean-up.
UEngine* InitEngine()
{
	guard(InitEngine);
	GBaseCycles = appTimeBase();
	const DOUBLE StartTime = appSeconds();
	// The core command handler serves "consolecommand=" and, later, the
	// engine's Exec, which offers every command to it.
	appInstallCoreExec();

	INT FirstRun = 0;
	GConfig->GetInt(TEXT("FirstRun"), TEXT("FirstRun"), FirstRun);

	// One switch keeps both settings below as they are. Without it only the exact class names
	// listed are replaced; other choices in the ini stay.
	const UBOOL NoForce = ParseParam(appCmdLine(), TEXT("NoForceSDLDrv"));
	FString Value;
	if (GConfig->GetString(TEXT("Engine.Engine"), TEXT("ViewportManager"), Value) &&
	    appStricmp(*Value, TEXT("WinDrv.WindowsClient")) == 0 && !NoForce)
	{
		debugf(TEXT("Your ini had WinDrv...Forcing use of SDLDrv instead."));
		GConfig->SetString(TEXT("Engine.Engine"), TEXT("ViewportManager"), TEXT("SDLDrv.SDLClient"));
	}
	if (GConfig->GetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), Value) &&
	    (appStricmp(*Value, TEXT("D3DDrv.D3DRenderDevice")) == 0 ||
	     appStricmp(*Value, TEXT("D3D9Drv.D3D9RenderDevice")) == 0) &&
	    !NoForce)
	{
		debugf(TEXT("Your ini had D3DDrv...Forcing use of OpenGLDrv instead."));
		GConfig->SetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), TEXT("OpenGLDrv.OpenGLRenderDevice"));
	}

	// Comes after the ini value was read, so the switch overrides it and brings back the first-run
	// work.
	if (ParseParam(appCmdLine(), TEXT("FirstRun")))
		FirstRun = 0;
	if (FirstRun <= 219)
	{
		TArray<FString> Saves = GFileManager->FindFiles(TEXT("../Save/*.qsa"), 1, 0);
		for (INT i = 0; i < Saves.Num(); i++)
		{
			// The number starts after the first four characters and ends at the dot: "Save7.qsa"
			// gives slot 7.
			const INT Slot = Saves(i).Len() > 4 ? appAtoi(*Saves(i) + 4) : 0;
			const FString Key = FString::Printf(TEXT("SlotNames[%i]"), Slot);
			FString Name;
			// Only a missing or empty name is filled in, so names already stored for a slot
			// survive.
			if (!GConfig->GetString(TEXT("ZarnakShare.ZarnakSlotMenu"), *Key, Name, GUserIni) || Name.Len() == 0)
				GConfig->SetString(TEXT("ZarnakShare.ZarnakSlotMenu"), *Key, TEXT("Saved game"), GUserIni);
		}
	}

	FString Command;
	// Handled before Running.ini is written and before an engine exists, so the command reaches
	// only what GExec offers at this point.
	if (Parse(appCmdLine(), TEXT("consolecommand="), Command))
	{
		if (GExec)
		{
			debugf(TEXT("Executing console command %s"), *Command);
			GExec->Exec(*Command, *GLog);
		}
		else
			debugf(TEXT("Can't use consolecommand"));
		return nullptr;
	}

	FString Device;
	if (Parse(appCmdLine(), TEXT("testrendev="), Device))
	{
		debugf(TEXT("Detecting %s"), *Device);
		// Only the loader's errors are taken here: a fatal error (a device
		// whose start fails hard) has already shut the object system down
		// and goes on to the launcher's handler.
		try
		{
			UClass* DeviceClass = LoadClass<URenderDevice>(nullptr, *Device, nullptr, LF_None, nullptr);
			GConfig->SetInt(*Device, TEXT("DescFlags"), 2);
			// Written to disk before the device is started, so the entry is kept even if the start
			// ends the program.
			GConfig->Flush(0);
			if (DeviceClass)
			{
				URenderDevice* RenDev =
				    ConstructObject<URenderDevice>(DeviceClass, UObject::GetTransientPackage());
				// The flag is up only around Init, so code that asks for it can tell this trial
				// from a normal start.
				GIsDetectingRenderDevice = 1;
				const UBOOL bStarted = RenDev->Init();
				GIsDetectingRenderDevice = 0;
				if (bStarted)
					debugf(TEXT("Successfully detected %s"), *Device);
				else
				{
					// Only a device that failed to start is taken down here, with its object
					// clean-up run before the memory is freed.
					RenDev->ConditionalDestroy();
					delete RenDev;
				}
			}
		}
		catch (FLoadError&)
		{
		}
		// Reached after success, a failed start and a load error alike. The file therefore says
		// that the trial came to its end, not that the device works.
		TouchFile(TEXT("Detected.ini"));
		return nullptr;
	}

	if (ParseParam(appCmdLine(), TEXT("debugging")) && GFileManager->FileSize(TEXT("Running.ini")) >= 0)
		GFileManager->Delete(TEXT("Running.ini"));
	// Marks a run in progress. GuardedMain deletes it on the way out, so a file left behind points
	// to a run that did not get that far.
	TouchFile(TEXT("Running.ini"));

	// Raises older values and leaves newer ones: 0 and 219 both become 3183, 4000 stays. The
	// stored 3183 is above 219, so the save-slot pass is not repeated at the next start.
	if (FirstRun <= 3182)
		FirstRun = 3183;
	GConfig->SetInt(TEXT("FirstRun"), TEXT("FirstRun"), FirstRun);

	// The engine class named by "GameEngine" of "Engine.Engine", loaded with
	// its script side bound; a missing one is fatal.
	UClass* EngineClass = UObject::StaticLoadClass(UGameEngine::StaticClass(), nullptr,
	                                               TEXT("ini:Engine.Engine.GameEngine"), nullptr, LF_Fatal, nullptr);
	check(EngineClass);
	UEngine* Engine = ConstructObject<UEngine>(EngineClass, UObject::GetTransientPackage());
	check(Engine);
	Engine->Init();

	debugf(TEXT("Startup time: %f seconds"), appSeconds() - StartTime);
	return Engine;
	unguard;
}

/*-----------------------------------------------------------------------------
    The program.
-----------------------------------------------------------------------------*/

UBOOL GLauncherSetsWorkingDir = 1;
void (*GLauncherAfterRegistration)() = nullptr;

namespace
{
// The mode flags and ini overrides that the switches ask for.
void ApplySwitches()
{
	// Must run after appInit, which sets up the configuration, and before InitEngine, which reads
	// it. The render switches are applied in turn, so with several given the last one tested wins:
	// "NULLRENDER" beats "OPENGL", which beats "SOFTWARE".
	guard(ApplySwitches);
	const TCHAR* CmdLine = appCmdLine();
	GIsBenchmarking = ParseParam(CmdLine, TEXT("BENCHMARK"));
	GIsRecordingMovie = ParseParam(CmdLine, TEXT("RECORDMOVIE"));
	FLOAT FixedFps = 0.f;
	Parse(CmdLine, TEXT("FIXEDFPS="), FixedFps);
	// The negated comparisons also catch a value that is not a number. -5 and NaN become 0,
	// 2000000 becomes 1000000, and 60 stays as it is.
	if (!(FixedFps > 0.f) || !(FixedFps < 1e6f))
		FixedFps = FixedFps > 0.f ? 1e6f : 0.f;
	if (GIsRecordingMovie || GIsBenchmarking || FixedFps > 0.f)
	{
		GUseFixedTimeStep = 1;
		// "FIXEDFPS=60" gives steps of 1/60 second. A benchmark or movie recording without a rate
		// uses 1/30.
		GFixedTimeStep = FixedFps > 0.f ? 1.f / FixedFps : 1.f / 30.f;
	}

	// There is no software renderer here: the OpenGL device (which Mesa
	// renders in software) stands in, with the software settings.
	if (ParseParam(CmdLine, TEXT("SOFTWARE")))
	{
		GWarn->Log(NAME_Warning, TEXT("SOFTWARE: no software render device in this build; using OpenGLDrv.OpenGLRenderDevice"));
		GConfig->SetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), TEXT("OpenGLDrv.OpenGLRenderDevice"));
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("Decals"), TEXT("False"));
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("DecoLayers"), TEXT("False"));
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("Coronas"), TEXT("False"));
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("Projectors"), TEXT("False"));
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("NoFractalAnim"), TEXT("True"));
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("NoDynamicLights"), TEXT("True"));
		GConfig->SetString(TEXT("ZarnakGame.ZarnakPawn"), TEXT("bPlayerShadows"), TEXT("False"), GUserIni);
		GConfig->SetString(TEXT("Engine.Vehicle"), TEXT("bVehicleShadows"), TEXT("False"), GUserIni);
	}
	if (ParseParam(CmdLine, TEXT("OPENGL")))
		GConfig->SetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), TEXT("OpenGLDrv.OpenGLRenderDevice"));
	if (ParseParam(CmdLine, TEXT("NULLRENDER")))
		GConfig->SetString(TEXT("Engine.Engine"), TEXT("RenderDevice"), TEXT("NullDrv.NullRenderDevice"));
	if (GIsBenchmarking || ParseParam(CmdLine, TEXT("NOINI")) || ParseParam(CmdLine, TEXT("EXITAFTERDEMO")))
	{
		GConfig->Detach(GIni);
		GConfig->Detach(GUserIni);
	}

	static const struct
	{
		const TCHAR* Switch;
		const TCHAR* X;
		const TCHAR* Y;
	} Resolutions[] = {
	    {TEXT("320x240"), TEXT("320"), TEXT("240")},       {TEXT("512x384"), TEXT("512"), TEXT("384")},
	    {TEXT("640x480"), TEXT("640"), TEXT("480")},       {TEXT("800x600"), TEXT("800"), TEXT("600")},
	    {TEXT("1024x768"), TEXT("1024"), TEXT("768")},     {TEXT("1280x960"), TEXT("1280"), TEXT("960")},
	    {TEXT("1280x1024"), TEXT("1280"), TEXT("1024")},   {TEXT("1600x1024"), TEXT("1600"), TEXT("1024")},
	    {TEXT("1600x1200"), TEXT("1600"), TEXT("1200")},   {TEXT("1920x1200"), TEXT("1920"), TEXT("1200")},
	};
	INT Chosen = -1;
	// The loop doesn't stop at a match, so the table's order decides and not the command line's:
	// with both "640x480" and "800x600" the latter is used.
	for (INT i = 0; i < INT(ARRAY_COUNT(Resolutions)); i++)
		if (ParseParam(CmdLine, Resolutions[i].Switch))
			Chosen = i;
	// Chosen is still -1 when no switch matched, and the configured size is then left alone.
	if (Chosen >= 0)
	{
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("FullscreenViewportX"), Resolutions[Chosen].X);
		GConfig->SetString(TEXT("SDLDrv.SDLClient"), TEXT("FullscreenViewportY"), Resolutions[Chosen].Y);
	}
	unguard;
}

// The tools' run: the engine's classes and a commandlet, no splash, no
// window and no viewport.
void ToolMain(const TCHAR* LauncherCmdLine, FMalloc* Malloc, FOutputDevice* Log, FOutputDeviceError* Error,
              FFeedbackContext* Warn, FFileManager* FileManager, INT& ExitStatus)
{
	guard(ToolMain);
	appInit(appPackage(), LauncherCmdLine, Malloc, Log, Error, Warn, FileManager, &FConfigCacheIni::Factory, 1);
	// Registration has to come before appRunCommandlet, which finds commandlets by walking the
	// classes that exist.
	appRegisterNatives();
	if (GLauncherAfterRegistration)
		GLauncherAfterRegistration();
	GIsServer = 1;
	GIsClient = 0;
	GIsEditor = 0;
	GIsZRC = 1;
	GIsScriptable = 1;
	GLazyLoad = 1;
	// The result leaves through the reference because the guarded call's own return value is kept
	// for fatal errors.
	ExitStatus = appRunCommandlet(LauncherCmdLine);
	appPreExit();
	unguard;
}

// Everything between the core start-up and the core shutdown.
void GuardedMain(const TCHAR* LauncherCmdLine, FMalloc* Malloc, FOutputDevice* Log, FOutputDeviceError* Error,
                 FFeedbackContext* Warn, FFileManager* FileManager)
{
	guard(GuardedMain);
	appInit(appPackage(), LauncherCmdLine, Malloc, Log, Error, Warn, FileManager, &FConfigCacheIni::Factory, 1);

	appRegisterNatives();
	// The hook runs once the native classes exist but before the mode flags are set, so values it
	// gives those flags are overwritten.
	if (GLauncherAfterRegistration)
		GLauncherAfterRegistration();

	GIsServer = 1;
	// A normal game is server and client at once; a dedicated server only drops the client part.
	GIsClient = !appIsServerCommandLine(appCmdLine());
	GIsEditor = 0;
	GIsScriptable = 1;
	// A dedicated server loads lazily without being asked, a client only with "LAZY".
	GLazyLoad = !GIsClient || ParseParam(appCmdLine(), TEXT("LAZY"));

	if (appWantsSplash(LauncherCmdLine))
		InitSplash(*appSplashPath(LauncherCmdLine, appPackage()));

	ApplySwitches();

	if (!GIsRequestingExit)
	{
		if (UEngine* Engine = InitEngine())
		{
			FString ExecFile;
			// The script runs on the finished engine before the first tick. If it requests an
			// exit, the main loop is not entered.
			if (Parse(LauncherCmdLine, TEXT("EXEC="), ExecFile))
				appExecFirstViewport(Engine, *(FString(TEXT("exec ")) + ExecFile), *GLog);
			if (!GIsRequestingExit)
				MainLoop(Engine);
		}
	}

	// These closing steps also run when InitEngine returned null. An exception thrown above skips
	// them, which leaves Running.ini in place.
	GGameRanger.HostClosed();
	GFileManager->Delete(TEXT("Running.ini"));
	GLog->Log(NAME_Title, LocalizeGeneral(TEXT("Exit"), appPackage()));
	appPreExit();
	unguard;
}
} // namespace

INT LauncherMain(INT ArgC, ANSICHAR** ArgV)
{
	// The platform objects live until the process ends.
	static FMallocAnsi Malloc;
	static FOutputDeviceFile Log;
	static FOutputDeviceAnsiError Error;
	static FFeedbackContextAnsi Warn;
	static FFileManagerLinux FileManager;

	if (GLauncherSetsWorkingDir && ArgC > 0)
		appArgv0(ArgV[0]);

	TCHAR CmdLine[LAUNCHER_CMDLINE_CHARS];
	appBuildLauncherCmdLine(ArgC, ArgV, CmdLine, ARRAY_COUNT(CmdLine));
	// The kit's text joins the line before appInit receives it, so it is parsed just like
	// arguments typed by the user.
	appApplyGameRangerCmd(CmdLine, ARRAY_COUNT(CmdLine));

	GIsStarted = 1;
	GModule = "Korrin";
	appStrncpy(GPackage, appPackage(), ARRAY_COUNT(GPackage));
	// Started as "zrc": the tools log to zrc.log and run a commandlet.
	const UBOOL bTool = ArgC > 0 && appIsToolProgramName(ArgV[0]);
	GLogFileBaseName = bTool ? TEXT("zrc") : nullptr;
	// A first value for the start-up code; ToolMain and GuardedMain set it again after appInit.
	GIsClient = !bTool;

	// Stays 0 for a game run, since only ToolMain receives it.
	INT ToolStatus = 0;
	INT Result = appRunGuarded(
	    [&]()
	    {
		    if (bTool)
			    ToolMain(CmdLine, &Malloc, &Log, &Error, &Warn, &FileManager, ToolStatus);
		    else
			    GuardedMain(CmdLine, &Malloc, &Log, &Error, &Warn, &FileManager);
	    });
	// A non-zero result from the guarded run takes precedence; the commandlet's own status is
	// returned only when that run ended normally.
	if (Result == 0)
		Result = ToolStatus;
	GIsGuarded = 0;
	appExit();
	GIsStarted = 0;
	return Result;
}
