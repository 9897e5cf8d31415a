// Core start-up and shutdown: appInit, appPreExit, appExit.
#include "ZrCoreInit.h"

#include "ZrConfigCache.h"
#include "ZrConfigCacheIni.h"
#include "ZrFileManager.h"
#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrChecksum.h"
#include "ZrCoreExec.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrLaunchGlobals.h"
#include "ZrLocalize.h"
#include "ZrMemStack.h"
#include "ZrName.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrPackageFind.h"
#include "ZrParse.h"
#include "ZrPlatform.h"
#include "ZrStartup.h"
#include "ZrString.h"
#include "ZrSystem.h"
#include "ZrThreads.h"

#include <new>

TCHAR GPackage[PACKAGE_NAME_CHARS] = {};
const TCHAR* GLogFileBaseName = nullptr;
UBOOL GIsStrict = 0;
UBOOL GIsSoaking = 0;
UBOOL GShowBuildLabel = 1;
TCHAR GModName[MOD_NAME_CHARS] = {};
TCHAR GModPath[MOD_NAME_CHARS + 8] = {};
TCHAR GModDef[MOD_NAME_CHARS + 24] = {};
TCHAR GIni[INI_NAME_CHARS] = {};
TCHAR GUserIni[INI_NAME_CHARS] = {};
TCHAR GBuildLabel[BUILD_LABEL_CHARS] = TEXT("No Label");
INT GMaxScriptProfilingStackDepth = DEFAULT_SCRIPT_PROFILING_STACK_DEPTH;
UBOOL GIsScriptProfiling = 0;

QWORD GFileManagerBytesRead = 0;
FLOAT GFileManagerLoadingTime = 0.f;
FLOAT GFileManagerSeekTime = 0.f;
FLOAT GFileManagerMiscTime = 0.f;

namespace
{
// The log file is named after the program's package, unless the program
// names it otherwise.
void PackageNameForLog(TCHAR* Buf, INT Count)
{
	appStrncpy(Buf, GLogFileBaseName ? GLogFileBaseName : GPackage, Count);
}

// A fatal report with the localised format of Key in Core's "Errors"
// section and one argument. Does not return.
ZR_NORETURN void LocalizedFatal(const TCHAR* Key, const TCHAR* Arg)
{
	TCHAR Buf[LOGF_BUFFER_SIZE];
	appFormatChecked(Buf, LOGF_BUFFER_SIZE, Localize(TEXT("Errors"), Key, TEXT("Core")), Arg);
	appErrorf(TEXT("%s"), Buf);
}

// Replaces the command line by the contents of the "COMMAND=" file, which
// is then deleted. The text is cut to fit GCmdLine.
void ReadCommandFile()
{
	guard(ReadCommandFile);
	TCHAR CommandFile[INI_NAME_CHARS];
	if (!Parse(GCmdLine, TEXT("COMMAND="), CommandFile, ARRAY_COUNT(CommandFile)))
		return;
	FString Command;
	if (!appLoadFileToString(Command, CommandFile, GFileManager))
		appFailAssert("appLoadFileToString(Command,CommandFile,GFileManager)", __FILE__, __LINE__);
	appStrncpy(GCmdLine, *Command, CMDLINE_CHARS);
	GFileManager->Delete(CommandFile);
	unguard;
}

// Main ini "<Mod>\system\<Mod>.ini" or user ini "<Mod>\system\<Mod>User.ini"
// made from the base default merged with the mod's own default.
void MakeModIni(const TCHAR* Target, const TCHAR* BaseDefault, const TCHAR* ModDefaultName)
{
	guard(MakeModIni);
	TCHAR ModDefault[INI_NAME_CHARS];
	appFormatTo(ModDefault, ARRAY_COUNT(ModDefault), TEXT("%s\\system\\%s"), GModPath, ModDefaultName);
	FConfigFile File;
	File.Read(BaseDefault);
	File.Combine(ModDefault);
	File.Dirty = 1;
	File.Write(Target);
	unguard;
}

// Chooses GIni and GUserIni and, when configuration is required, creates
// missing ones from the defaults.
void ChooseIniFiles(const TCHAR* InPackage, UBOOL RequireConfig)
{
	guard(ChooseIniFiles);
	const TCHAR* CmdLine = appCmdLine();
	if (Parse(CmdLine, TEXT("-MOD="), GModName, ARRAY_COUNT(GModName)))
	{
		// The mod's folder sits next to System; a name that is not a plain
		// folder name (a path, "..") cannot be one.
		if (!appIsBarePackageName(GModName))
			LocalizedFatal(TEXT("BadMod"), GModName);
		appFormatTo(GModPath, ARRAY_COUNT(GModPath), TEXT("..\\%s"), GModName);
		appFormatTo(GModDef, ARRAY_COUNT(GModDef), TEXT("%s\\KORVOMOD.ini"), GModPath);
		if (GFileManager->FileSize(GModDef) < 0)
			LocalizedFatal(TEXT("BadMod"), GModName);

		appFormatTo(GIni, ARRAY_COUNT(GIni), TEXT("%s\\system\\%s.ini"), GModPath, GModName);
		if (GFileManager->FileSize(GIni) < 0 && RequireConfig)
			MakeModIni(GIni, TEXT("Default.ini"), TEXT("Default.ini"));
		appFormatTo(GUserIni, ARRAY_COUNT(GUserIni), TEXT("%s\\system\\%sUser.ini"), GModPath, GModName);
		if (GFileManager->FileSize(GUserIni) < 0 && RequireConfig)
			MakeModIni(GUserIni, TEXT("DefUser.ini"), TEXT("DefUser.ini"));
		return;
	}

	if (!Parse(CmdLine, TEXT("INI="), GIni, ARRAY_COUNT(GIni)) || !GIni[0])
		appFormatTo(GIni, ARRAY_COUNT(GIni), TEXT("%s.ini"), InPackage);
	if (GFileManager->FileSize(GIni) < 0 && RequireConfig)
	{
		FString Default;
		if (!appLoadFileToString(Default, TEXT("Default.ini"), GFileManager))
			LocalizedFatal(TEXT("MissingIni"), TEXT("Default.ini"));
		appSaveStringToFile(Default, GIni, GFileManager);
	}

	if (!Parse(CmdLine, TEXT("USERINI="), GUserIni, ARRAY_COUNT(GUserIni)) || !GUserIni[0])
		appStrncpy(GUserIni, TEXT("User.ini"), ARRAY_COUNT(GUserIni));
	if (GFileManager->FileSize(GUserIni) < 0 && RequireConfig)
	{
		FString DefUser;
		if (!appLoadFileToString(DefUser, TEXT("DefUser.ini"), GFileManager))
			LocalizedFatal(TEXT("MisingIni"), TEXT("DefUser.ini"));
		appSaveStringToFile(DefUser, GUserIni, GFileManager);
	}
	unguard;
}
} // namespace

/*-----------------------------------------------------------------------------
    appInit.
-----------------------------------------------------------------------------*/

void appInit(const TCHAR* InPackage, const TCHAR* InCmdLine, FMalloc* InMalloc, FOutputDevice* InLog,
             FOutputDeviceError* InError, FFeedbackContext* InWarn, FFileManager* InFileManager,
             FConfigCacheFactory ConfigFactory, UBOOL RequireConfig)
{
	guard(appInit);
	if (!InPackage)
		InPackage = TEXT("");
	if (!InCmdLine)
		InCmdLine = TEXT("");

	// File manager, lookup tables, command line.
	if (InFileManager)
		GFileManager = InFileManager;
	appInitChecksums();
	appStrncpy(GCmdLine, InCmdLine, CMDLINE_CHARS);
	appStrncpy(GErrorHist, TEXT("General protection fault!\r\n\r\nHistory: "), ERROR_HIST_SIZE);
	appStrncpy(GPackage, InPackage, PACKAGE_NAME_CHARS);

	// Devices.
	if (InMalloc)
	{
		GMalloc = InMalloc;
		GMalloc->Init();
	}
	else if (dynamic_cast<FMallocError*>(GMalloc))
		appInstallDefaultMalloc();
	GLogFileServices.PackageName = PackageNameForLog;
	appInstallOutputDevices(InLog, InError, InWarn);
	GFileManager->Init(1);
	GFileManager->SetDefaultDirectory(appBaseDir());

	ReadCommandFile();

	// Name table and the platform's early part.
	if (!FName::GetInitialized())
		FName::StaticInit();
	appPlatformPreInit();

	// Identity. The command line may carry passwords: the log shows them
	// masked.
	FString MaskedCmdLine;
	appMaskPasswords(appCmdLine(), MaskedCmdLine);
	GLog->Logf(NAME_Init, TEXT("Version: %i (%i.%i)"), INT(ENGINE_VERSION), INT(127), INT(29));
	GLog->Logf(NAME_Init, TEXT("Compiled: %s %s"), appFromAnsi(__DATE__), appFromAnsi(__TIME__));
	GLog->Logf(NAME_Init, TEXT("Command line: %s"), *MaskedCmdLine);

	GIsStrict = ParseParam(appCmdLine(), TEXT("STRICT"));
	GLog->Logf(NAME_Init, TEXT("(This is %s patch version %d.%d)"), TEXT("Linux"), INT(ENGINE_VERSION),
	           INT(ENGINE_PATCH_VERSION));
	if (ParseParam(appCmdLine(), TEXT("MAKENAMES")))
	{
		GTransientNaming = 1;
		GLog->Log(NAME_Init, TEXT("Transient objects will be uniquely named."));
	}
	if (ParseParam(appCmdLine(), TEXT("SOAKING")))
		GIsSoaking = 1;
	if (ParseParam(appCmdLine(), TEXT("SHIP")))
		GShowBuildLabel = 0;

	// Ini files and the configuration cache.
	ChooseIniFiles(InPackage, RequireConfig);
	GLog->Logf(NAME_Init, TEXT("Character set: %s"), TEXT("Unicode"));
	GLog->Logf(NAME_Init, TEXT("Base directory: %s"), appBaseDir());
	GLog->Logf(NAME_Init, TEXT("Ini:%s   UserIni:%s"), GIni, GUserIni);
	GConfig = ConfigFactory ? ConfigFactory() : FConfigCacheIni::Factory();
	GConfig->Init(GIni, GUserIni, RequireConfig);

	// Language and build label.
	TCHAR Language[256];
	if (GConfig->GetString(TEXT("Engine.Engine"), TEXT("Language"), Language, ARRAY_COUNT(Language)))
		appSetLanguage(Language);
	TCHAR Label[256];
	if (!GConfig->GetString(TEXT("BuildVersion"), TEXT("Label"), Label, ARRAY_COUNT(Label), TEXT("Build.ini")))
		GLog->Log(NAME_Warning, TEXT("Build label absent!"));
	else
	{
		appFormatTo(GBuildLabel, ARRAY_COUNT(GBuildLabel), TEXT("%s Build %s"),
		            Localize(TEXT("General"), TEXT("Abbreviation"), InPackage), Label);
		GLog->Logf(NAME_Init, TEXT("Build label: %s"), GBuildLabel);
	}

	INT Depth = 0;
	GMaxScriptProfilingStackDepth =
	    Parse(appCmdLine(), TEXT("PROFILINGSTACKDEPTH="), Depth) ? Depth : INT(DEFAULT_SCRIPT_PROFILING_STACK_DEPTH);
	GIsScriptProfiling = ParseParam(appCmdLine(), TEXT("PROFILE"));

	// Object system, memory stack, the platform's main part (GSys).
	if (!GPlatformCreateSystemHook)
		GPlatformCreateSystemHook = &appCreateSystem;
	if (!UObject::GetInitialized())
		UObject::StaticInit();
	GMem.Init(65536);
	appPlatformInit(appCmdLine());
	// The core console commands (system object, object system, cache).
	appInstallCoreExec();

	// The host-name lookup lock, last: its existence marks a finished
	// start-up.
	check(gethostbyname_mutex == nullptr);
	gethostbyname_mutex = ::new (appMalloc(sizeof(FCriticalSection), TEXT("new"))) FCriticalSection;
	unguard;
}

void appInit(const TCHAR* InPackage, const TCHAR* InCmdLine, FOutputDevice* InLog, FOutputDeviceError* InError,
             FFeedbackContext* InWarn, FFileManager* InFileManager, FConfigCacheFactory ConfigFactory,
             UBOOL RequireConfig)
{
	appInit(InPackage, InCmdLine, nullptr, InLog, InError, InWarn, InFileManager, ConfigFactory, RequireConfig);
}

/*-----------------------------------------------------------------------------
    Shutdown.
-----------------------------------------------------------------------------*/

void appPreExit()
{
	guard(appPreExit);
	GLog->Log(NAME_Exit, TEXT("Preparing to exit."));
	appPlatformPreExit();
	GMem.Exit();
	if (UObject::GetInitialized())
		UObject::StaticExit();
	if (GExec == appCoreExec())
		GExec = nullptr;
	unguard;
}

void appExit()
{
	guard(appExit);
	GLog->Log(NAME_Exit, TEXT("Exiting."));
	const QWORD Bytes = GFileManagerBytesRead;
	GLog->Logf(NAME_Log,
	           TEXT("FileManager: Reading %i GByte %i MByte %i KByte %i Bytes from HD took %f seconds (%f reading, "
	                "%f seeking)."),
	           INT(Bytes >> 30), INT((Bytes >> 20) & 1023), INT((Bytes >> 10) & 1023), INT(Bytes & 1023),
	           DOUBLE(GFileManagerLoadingTime + GFileManagerSeekTime), DOUBLE(GFileManagerLoadingTime),
	           DOUBLE(GFileManagerSeekTime));
	GLog->Logf(NAME_Log, TEXT("FileManager: %f seconds spent with misc. duties"), DOUBLE(GFileManagerMiscTime));

	appPlatformExit();

	if (GConfig)
	{
		// Writes every changed ini file that is not detached.
		GConfig->Exit();
		delete GConfig;
		GConfig = nullptr;
	}

	if (FName::GetInitialized())
		FName::StaticExit();

	if (!GIsCriticalError)
		GMalloc->DumpAllocs();

	if (gethostbyname_mutex)
	{
		gethostbyname_mutex->~FCriticalSection();
		appFree(gethostbyname_mutex);
		gethostbyname_mutex = nullptr;
	}
	unguard;
}
