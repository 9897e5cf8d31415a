// The level's console commands: its drivers see a command first, then the
// collision queries' debug switches, then the rigid-body commands of a
// standalone game.
#include "Engine.h"
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrParse.h"
#include "ZrKarma.h"

#include <cmath>

namespace
{
// The demo name without its first ".demox" (in any case); what followed
// it stays when bKeepTail.
FString StripDemoExtension(const FString& Name, UBOOL bKeepTail)
{
	const FString Upper = Name.Caps();
	const INT At = Upper.InStr(TEXT(".DEMOX"));
	if (At == INDEX_NONE)
		return Name;
	// The 6 is the length of ".DEMOX". "a.demoxb" becomes "ab" with the tail kept and "a" without
	// it.
	return bKeepTail ? Name.Left(At) + Name.Mid(At + 6) : Name.Left(At);
}
} // namespace

// The playback of DEMOPLAY and DEMODUMP: a demo pending level on the game
// engine. False when it failed (reported on Ar).
UBOOL ULevel::StartDemoPlayback(const FURL& PlayURL, FOutputDevice& Ar)
{
	guard(ULevel::StartDemoPlayback);
	UGameEngine* GameEngine = Cast<UGameEngine>(Engine);
	if (!GameEngine)
	{
		Ar.Logf(TEXT("Demo playback failed: %s"), TEXT("no game engine"));
		return 0;
	}
	// A demo plays into a client: a dedicated server would listen on the
	// loaded map with the demo's connection still pending.
	if (!GameEngine->Client)
	{
		Ar.Logf(TEXT("Demo playback failed: %s"), TEXT("a dedicated server cannot play demos back"));
		return 0;
	}
	// An earlier pending level is cancelled before the new one takes its place in GPendingLevel.
	if (GameEngine->GPendingLevel)
		GameEngine->CancelPending();
	UDemoPlayPendingLevel* Pending = UDemoPlayPendingLevel::Create(GameEngine, PlayURL);
	GameEngine->GPendingLevel = Pending;
	// A pending level without a driver is one that failed to start. Its Error is logged before the
	// object is destroyed, and GPendingLevel is cleared so that the engine keeps no pointer to it.
	if (!Pending->DemoRecDriver)
	{
		Ar.Logf(TEXT("Demo playback failed: %s"), *Pending->Error);
		appNetDestroyObject(Pending);
		GameEngine->GPendingLevel = nullptr;
		return 0;
	}
	return 1;
	unguard;
}

// The name mask comes from the command, else from the ini, else it is "%m-%t". Its placeholders
// are filled in, the result is cleaned to a plain name, and a driver made from the ini's class
// starts listening on this level with that path.
void ULevel::DemoRec(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ULevel::DemoRec);
	GFileManager->MakeDirectory(TEXT("../Demos"));
	FString Mask;
	TCHAR Token[256];
	if (ParseToken(Str, Token, ARRAY_COUNT(Token), 0))
		Mask = Token;
	else if (!GConfig || !GConfig->GetString(TEXT("DemoRecording"), TEXT("DemoMask"), Mask, TEXT("user")))
		Mask = TEXT("%m-%t");
	INT Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec;
	appSystemTime(Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec);
	// Milliseconds since midnight: 01:02:03.004 gives 3723 * 1000 + 4 = 3723004. The largest
	// value, 86399999, fits an INT.
	const INT DayMs = ((Hour * 3600 + Min * 60 + Sec) * 1000 + MSec);
	appReplaceFirst(Mask, TEXT("%m"), URL.Map);
	// "%td" has to go before "%t", which would otherwise match its first two characters and leave
	// a stray "d" behind the number.
	appReplaceFirst(Mask, TEXT("%td"), FString::Printf(TEXT("%i-%i-%i-%i"), Year, Month, Day, DayMs));
	appReplaceFirst(Mask, TEXT("%d"), FString::Printf(TEXT("%i-%i-%i"), Month, Day, Year));
	appReplaceFirst(Mask, TEXT("%t"), FString::Printf(TEXT("%i"), DayMs));
	UViewport* Viewport =
	    Engine && Engine->Client && Engine->Client->Viewports.Num() ? Engine->Client->Viewports(0) : nullptr;
	APlayerController* Player = Viewport ? Viewport->Actor : nullptr;
	// Without a local player "%p" stays in the name as it is.
	if (Player && Player->PlayerReplicationInfo)
		appReplaceFirst(Mask, TEXT("%p"), Player->PlayerReplicationInfo->PlayerName);
	// Folders, dots and blanks never reach the file name.
	for (TCHAR* C = const_cast<TCHAR*>(*Mask); Mask.Len() && *C; C++)
		if (*C == '\\' || *C == '/' || *C == '.' || *C == ' ')
			*C = '_';
	FString Path;
	if (!appDemoFilePath(*Mask, Path))
	{
		Ar.Logf(TEXT("Demo recording failed: %s"), TEXT("the demo name must be a plain file name"));
		return;
	}
	// A bad driver line in the ini fails the command, not the program.
	FString Why;
	UClass* DriverClass =
	    appLoadOptionalClass(UDemoRecDriver::StaticClass(), TEXT("ini:Engine.Engine.DemoRecordingDevice"), Why);
	if (!DriverClass)
	{
		Ar.Logf(TEXT("Demo recording failed: %s"), *Why);
		return;
	}
	DemoRecDriver = ConstructObject<UNetDriver>(DriverClass, GetTransientPackage());
	FURL DemoURL;
	// The driver receives the file path as the map of its URL.
	DemoURL.Map = Path;
	FString Error;
	if (!DemoRecDriver->InitListen(this, DemoURL, Error))
	{
		Ar.Logf(TEXT("Demo recording failed: %s"), *Error);
		appNetDestroyObject(DemoRecDriver);
		// Exec offers each command to DemoRecDriver, so the pointer must not outlive the driver.
		DemoRecDriver = nullptr;
		return;
	}
	Ar.Logf(TEXT("Demo recording started to %s"), *Path);
	unguard;
}

void ULevel::DemoPlay(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ULevel::DemoPlay);
	TCHAR Token[512];
	if (!ParseToken(Str, Token, ARRAY_COUNT(Token), 0))
	{
		Ar.Log(TEXT("You must specify a filename"));
		return;
	}
	FString Name = Token;
	FString Options;
	// The options are cut off first so that they never become part of the file name:
	// "intro.demox?a?b=c" gives the name "intro" and the options "a?b=c".
	const INT Q = Name.InStr(TEXT("?"));
	if (Q != INDEX_NONE)
	{
		Options = Name.Mid(Q + 1);
		Name = Name.Left(Q);
	}
	Name = StripDemoExtension(Name, 1);
	FString Path;
	if (!appDemoFilePath(*Name, Path))
	{
		Ar.Logf(TEXT("Demo playback failed: %s"), TEXT("the demo name must be a plain file name"));
		return;
	}
	UGameEngine* GameEngine = Cast<UGameEngine>(Engine);
	FURL PlayURL;
	// The engine's last URL serves as the base. Without a game engine the URL stays at its default
	// and StartDemoPlayback reports the failure.
	if (GameEngine)
		PlayURL = FURL(nullptr, *GameEngine->LastURL.String(1), TRAVEL_Absolute);
	// The options as "a?b=c": each one added in turn.
	while (Options.Len())
	{
		const INT Next = Options.InStr(TEXT("?"));
		const FString Option = Next == INDEX_NONE ? Options : Options.Left(Next);
		Options = Next == INDEX_NONE ? FString() : Options.Mid(Next + 1);
		if (Option.Len())
			PlayURL.AddOption(*Option);
	}
	// Set last, so the demo's path replaces the map taken from the last URL.
	PlayURL.Map = Path;
	StartDemoPlayback(PlayURL, Ar);
	unguard;
}

// Answers 0 only when DEMO= or FILENAME= is missing, which Exec passes on as a command not
// handled. Later failures are reported on Ar and answer 1.
UBOOL ULevel::DemoDump(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ULevel::DemoDump);
	FLOAT Quality = 0.5f, FPS = 30.f;
	INT Width = 320, Height = 240;
	GFileManager->MakeDirectory(TEXT("../UserMovies"));
	const TCHAR* Usage = TEXT("Usage is: DEMODUMP DEMO=<x> FILENAME=<x> QUALITY=<0-1> WIDTH=<x> HEIGHT=<x> FPS=<x>");
	FString DemoName, MovieName;
	if (!Parse(Str, TEXT("DEMO="), DemoName))
	{
		Ar.Log(Usage);
		return 0;
	}
	DemoName = StripDemoExtension(DemoName, 0);
	FString Path;
	if (!Parse(Str, TEXT("FILENAME="), MovieName))
	{
		Ar.Log(Usage);
		return 0;
	}
	if (!appDemoFilePath(*DemoName, Path))
	{
		Ar.Logf(TEXT("Demo playback failed: %s"), TEXT("the demo name must be a plain file name"));
		return 1;
	}
	// The extension is looked for in any case and anywhere in the name: "clip" becomes "clip.AVI",
	// while "clip.avi" stays.
	if (MovieName.Caps().InStr(TEXT(".AVI")) == INDEX_NONE)
		MovieName += TEXT(".AVI");
	// The movie is a file of the movie folder: a bare name too.
	if (MovieName.InStr(TEXT("/")) != INDEX_NONE || MovieName.InStr(TEXT("\\")) != INDEX_NONE ||
	    MovieName.InStr(TEXT("..")) != INDEX_NONE)
	{
		Ar.Logf(TEXT("Demo playback failed: %s"), TEXT("the movie name must be a plain file name"));
		return 1;
	}
	const FString MoviePath = FString::Printf(TEXT("../UserMovies/%s"), *MovieName);
	// A key that is not given leaves the default set at the top.
	Parse(Str, TEXT("QUALITY="), Quality);
	Parse(Str, TEXT("WIDTH="), Width);
	Parse(Str, TEXT("HEIGHT="), Height);
	Parse(Str, TEXT("FPS="), FPS);
	FURL PlayURL;
	PlayURL.Map = Path;
	if (!StartDemoPlayback(PlayURL, Ar))
		return 1;
	UGameEngine* GameEngine = Cast<UGameEngine>(Engine);
	UViewport* Viewport = Engine->Client && Engine->Client->Viewports.Num() ? Engine->Client->Viewports(0) : nullptr;
	UInteractionMaster* Master = Engine->Client ? Engine->Client->InteractionMaster : nullptr;
	if (Viewport && Master && Master->ConsoleInteraction)
	{
		UBaseGUIControllerEvents::CloseAll_Parms Parms{0, 1};
		appSendActorEvent(Master->ConsoleInteraction, ENGINE_CloseAll, &Parms, 0);
	}
	// Playback is only pending at this point, so the recording command is stored for later instead
	// of being run here. With the defaults it asks for quality=0.500000 width=320 height=240
	// fps=30.000000.
	if (GameEngine)
		GameEngine->PostLoadCommand =
		    FString::Printf(TEXT("recordmovie start filename=%s quality=%f width=%i height=%i fps=%f"), *MoviePath,
		                    DOUBLE(Quality), Width, Height, DOUBLE(FPS));
	return 1;
	unguard;
}

UBOOL ULevel::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(ULevel::Exec);
	// A driver that answers nonzero has taken the command, and nothing below sees it.
	if (NetDriver && NetDriver->Exec(Cmd, Ar))
		return 1;
	if (DemoRecDriver && DemoRecDriver->Exec(Cmd, Ar))
		return 1;
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("DEMOREC")))
	{
		DemoRec(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DEMOPLAY")))
	{
		DemoPlay(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DEMODUMP")))
		return DemoDump(Str, Ar);
	if (ParseCommand(&Str, TEXT("SHOWEXTENTLINECHECK")))
	{
		// Concerns queries with a nonzero Extent; MultiLineCheck draws those without one under the
		// next switch.
		bShowExtentLineChecks = !bShowExtentLineChecks;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWLINECHECK")))
	{
		bShowLineChecks = !bShowLineChecks;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWPOINTCHECK")))
	{
		bShowPointChecks = !bShowPointChecks;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWSLOWOVERLAP")))
	{
		FLOAT Time = 0.f;
		Parse(Str, TEXT("TIME="), Time);
		// A time that is not a number switches the check off.
		SlowOverlapTime = std::isfinite(Time) ? Time : 0.f;
		// "TIME=0.5" switches the check on; a missing TIME= leaves 0 and switches it off. A NaN
		// would compare unequal to 0 and count as on, hence the finite test before this.
		bCheckSlowOverlaps = SlowOverlapTime != 0.f;
		return 1;
	}
	ALevelInfo* Info = GetLevelInfo();
	// The rigid-body commands get the whole command text, not the parsed rest. In other net modes
	// the command is left unhandled.
	if (Info && Info->NetMode == NM_Standalone)
		return KExecCommand(Cmd, &Ar);
	return 0;
	unguard;
}
