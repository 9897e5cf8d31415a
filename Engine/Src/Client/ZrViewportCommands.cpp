// The viewport's command chain and its own console commands (after the
// input object and the render device): the server link (INJECT, NETSPEED),
// reports, screenshots, command files, the view's show flags, render mode
// and fixed visibility, the cinematic view, debug drawing switches, movie
// recording.
#include "Engine.h"

namespace
{
enum : INT
{
	// In characters, counted after the mask's codes have been replaced.
	MaxShotMask = 64,
	MaxMacroBytes = 1024 * 1024,
	// Counts files open inside one another, not files run one after another.
	MaxMacroDepth = 8,
};

// The number of ExecMacro calls now reading lines, shared by all viewports.
INT GMacroDepth = 0;

// A bare file name: no separators, no "..", no control characters.
UBOOL IsBareName(const FString& Name, INT MaxLen)
{
	// The double dot is refused anywhere, so "a..b" fails as well as "../a".
	if (!Name.Len() || Name.Len() > MaxLen || Name.InStr(TEXT("..")) >= 0)
		return 0;
	for (INT i = 0; i < Name.Len(); i++)
	{
		const TCHAR C = (*Name)[i];
		// The colon is refused along with the separators, since on Windows it can introduce a
		// drive.
		if (C < 32 || C == 127 || C == '/' || C == '\\' || C == ':')
			return 0;
	}
	return 1;
}

UBOOL IsStandalone(UViewport* Viewport)
{
	ALevelInfo* Info = Viewport->Actor && Viewport->Actor->XLevel ? Viewport->Actor->XLevel->GetLevelInfo() : nullptr;
	// A viewport with no controller, level or level info counts as standalone, so the view
	// commands still work there.
	return !Info || Info->NetMode == NM_Standalone;
}

// Builds the file name from a mask given with the command or, failing that, the configured one,
// then replaces the codes, checks the result and writes the picture.
void TakeShot(UViewport* Viewport, const TCHAR* Str)
{
	guard(TakeShot);
	if (!GConfig || !Viewport->RenDev || Viewport->SizeX <= 0 || Viewport->SizeY <= 0)
		return;
	FString Mask;
	if (!ParseToken(Str, Mask, 0))
	{
		FString Configured;
		Mask = GConfig->GetString(TEXT("Screenshots"), TEXT("ShotMask"), Configured, TEXT("User")) ? Configured
		                                                                                            : TEXT("Shot%c");
	}
	INT Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec;
	appSystemTime(Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec);
	// At 13:05:09.250 this is 47109 * 1000 + 250 = 47109250. A day's highest value, 86399999, fits
	// an INT.
	const INT MsOfDay = ((Hour * 3600 + Min * 60 + Sec) * 1000) + MSec;
	ALevelInfo* Info = Viewport->Actor && Viewport->Actor->XLevel ? Viewport->Actor->XLevel->GetLevelInfo() : nullptr;
	// Stays 0 when the configuration has no count yet.
	INT Count = 0;
	GConfig->GetInt(TEXT("Screenshots"), TEXT("ShotCount"), Count, TEXT("User"));
	appReplaceFirst(Mask, TEXT("%m"), Info ? FString(*Info->Title) : FString());
	// This must come before the "%t" replacement. "%t" is the start of "%td", so the other order
	// would put the time there and leave a stray "d".
	appReplaceFirst(Mask, TEXT("%td"), FString::Printf(TEXT("%i-%i-%i-%i"), Year, Month, Day, MsOfDay));
	appReplaceFirst(Mask, TEXT("%d"), FString::Printf(TEXT("%i-%i-%i"), Month, Day, Year));
	appReplaceFirst(Mask, TEXT("%t"), FString::Printf(TEXT("%i"), MsOfDay));
	if (Viewport->Actor && Viewport->Actor->PlayerReplicationInfo)
		appReplaceFirst(Mask, TEXT("%p"), FString(*Viewport->Actor->PlayerReplicationInfo->PlayerName));
	// Padded to five digits: with a count of 7, "Shot%c" becomes "Shot00007".
	appReplaceFirst(Mask, TEXT("%c"), FString::Printf(TEXT("%05i"), Count));
	// The mask may hold a map's title or a player's name: only a bare name
	// is written, and only into the screenshot folder.
	if (!IsBareName(Mask, MaxShotMask))
	{
		GLog->Logf(NAME_Warning, TEXT("Screenshot name refused: %s"), *Mask.Left(MaxShotMask));
		return;
	}
	const FString Folder = TEXT("../ScreenShots");
	GFileManager->MakeDirectory(*Folder, 0);
	if (!appSaveViewportBitmap(Viewport, *(Folder + TEXT("/") + Mask)))
	{
		GLog->Logf(NAME_Warning, TEXT("Could not write the screenshot %s"), *Mask);
		return;
	}
	// Reached only after a successful write, so a failed or refused shot leaves its number for the
	// next one.
	GConfig->SetInt(TEXT("Screenshots"), TEXT("ShotCount"), Count + 1, TEXT("User"));
	unguard;
}
// NETSPEED N: the configured rate of the link (LAN or internet) and, with a
// server connection, the current rates, capped by the driver.
void ExecNetSpeed(UViewport* Viewport, INT Speed)
{
	guard(ExecNetSpeed);
	// Text that is no number arrives as 0 from appAtoi and is dropped here too.
	if (Speed < 1800 || !Viewport->Actor)
		return;
	ULevel* Level = Viewport->Actor->XLevel;
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	// A networked game takes one change every 15 seconds.
	static FLOAT NextChange = -1.f;
	const FLOAT Now = Info ? Info->TimeSeconds : 0.f;
	// NextChange starts at -1, so a first call at time 0 passes. After a networked change at 40 it
	// is 55: a call at 50 is ignored and one at 56 is taken.
	if (!(Now > NextChange))
		return;
	if (Info && Info->NetMode != NM_Standalone)
		NextChange = Now + 15.f;
	// The rates are stored in the class's default object and saved from there, not in this
	// viewport.
	UPlayer* Defaults = static_cast<UPlayer*>(UPlayer::StaticClass()->GetDefaultObject());
	UNetDriver* Driver = Level ? Level->NetDriver : nullptr;
	UNetConnection* Server = Driver ? Driver->ServerConnection : nullptr;
	// With no server there is no link to classify or adjust, so the speed is kept as the internet
	// rate.
	if (!Server)
	{
		Defaults->ConfiguredInternetSpeed = Speed;
		Defaults->SaveConfig();
		return;
	}
	if (Server->URL.HasOption(TEXT("LAN")))
		Defaults->ConfiguredLanSpeed = Speed;
	else
		Defaults->ConfiguredInternetSpeed = Speed;
	Defaults->SaveConfig();
	// A MaxClientRate of 0 or less means no cap. With a cap of 10000, a Speed of 20000 gives 10000
	// here, while the configuration and the message to the server carry 20000.
	const INT Used = Driver->MaxClientRate > 0 && Speed > Driver->MaxClientRate ? Driver->MaxClientRate : Speed;
	Server->NetSpeed = Used;
	Viewport->NetSpeed = Used;
	Server->Logf(TEXT("NETSPEED %i"), Speed);
	unguard;
}

// SHOW <what>: toggles one show flag of the controller; a word not in the
// table changes nothing.
void ToggleShowFlag(APlayerController* Controller, const TCHAR* Str)
{
	static const struct
	{
		const TCHAR* Word;
		DWORD Bit;
	} Flags[] = {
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
	for (const auto& Flag : Flags)
	{
		const TCHAR* Rest = Str;
		// Rest is a fresh copy for each row, so one row's parsing cannot affect the next.
		if (ParseCommand(&Rest, Flag.Word))
		{
			// XOR flips just this bit: ShowFlags 0xC with ACTORS (0x8) gives 0x4, and a second
			// call gives 0xC again.
			if (Controller)
				Controller->ShowFlags ^= Flag.Bit;
			return;
		}
	}
}

// FIXEDVISIBILITY: freezes the camera visibility is computed from (the
// controller's view as PlayerCalcView gives it), or thaws it.
void ToggleFixedVisibility(APlayerController* Controller)
{
	// Controller must not be null; the command handler tests it.
	guard(ToggleFixedVisibility);
	Controller->bFixedVisibility = !Controller->bFixedVisibility;
	// Thawing only clears the flag and leaves the fixed place and rotation as they were.
	if (!Controller->bFixedVisibility)
		return;
	// These seed the event. If PlayerCalcView changes nothing, the controller's own place and
	// rotation stay fixed.
	Controller->FixedLocation = Controller->Location;
	Controller->FixedRotation = Controller->Rotation;
	APlayerControllerEvents::PlayerCalcView_Parms View{Controller, Controller->FixedLocation,
	                                                   Controller->FixedRotation};
	appSendActorEvent(Controller, ENGINE_PlayerCalcView, &View, 0);
	Controller->FixedLocation = View.CameraLocation;
	Controller->FixedRotation = View.CameraRotation;
	unguard;
}

// REPORT [comment]: the version, URL, place, comment and game class, to
// the clipboard and the log.
void WriteReport(UViewport* Viewport, const TCHAR* Comment)
{
	guard(WriteReport);
	FStringOutputDevice Report;
	Report.Log(TEXT("Report:\r\n"));
	Report.Logf(TEXT("   Version: %s\r\n"), GBuildLabel);
	ULevel* Level = Viewport->Actor ? Viewport->Actor->XLevel : nullptr;
	Report.Logf(TEXT("   URL: %s\r\n"), Level ? *Level->URL.String(0, 1) : TEXT(""));
	if (Viewport->Actor)
	{
		const FVector& L = Viewport->Actor->Location;
		// Truncation goes toward zero: 12.9 prints 12 and -12.9 prints -12.
		Report.Logf(TEXT("   Location: %i %i %i\r\n"), appTrunc(L.X), appTrunc(L.Y), appTrunc(L.Z));
	}
	if (Comment && *Comment)
		Report.Logf(TEXT("   Comment: %s\r\n"), Comment);
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	// A level info without a game object is reported as a network client, since the game object
	// exists only where the game is run.
	if (!Info || !Info->Game)
		Report.Log(TEXT("   Network client\r\n"));
	else
		Report.Logf(TEXT("   Game class: %s\r\n"), Info->Game->GetClass()->GetName());
	appClipboardCopy(*Report);
	// Passed as an argument and not as the format, so a percent sign in the comment or URL is
	// printed as it is.
	GLog->Logf(TEXT("%s"), *Report);
	unguard;
}
} // namespace

void UViewport::ExecMacro(const TCHAR* Filename, FOutputDevice& Ar)
{
	guard(UViewport::ExecMacro);
	const FString Name = Filename;
	FString Text;
	// A name that is not bare gets -1, so it ends in the same file-not-found message as a missing
	// file. The limit of 511 fits the EXEC command's 512-character buffer with its terminator.
	const INT Size = IsBareName(Name, 511) ? GFileManager->FileSize(*Name) : -1;
	if (Size < 0 || Size > MaxMacroBytes || !appLoadFileToString(Text, *Name))
	{
		TCHAR Message[1024];
		appFormatChecked(Message, ARRAY_COUNT(Message), Localize(TEXT("Errors"), TEXT("FileNotFound"), TEXT("Core")),
		                 *Name);
		Ar.Log(NAME_ExecWarning, Message);
		return;
	}
	// Lines go back through Exec and may hold EXEC themselves, so a file that names itself would
	// recurse without end. Eight levels run and the ninth is refused.
	if (GMacroDepth >= MaxMacroDepth)
	{
		GLog->Logf(NAME_Warning, TEXT("Not execing %s: command files nest deeper than %i"), *Name, INT(MaxMacroDepth));
		return;
	}
	GLog->Logf(TEXT("Execing %s"), *Name);
	GMacroDepth++;
	// Data walks inside Text's buffer, so Text must stay unchanged until the loop ends.
	const TCHAR* Data = *Text;
	TCHAR Line[256];
	while (ParseLine(&Data, Line, ARRAY_COUNT(Line)))
		Exec(Line, Ar);
	GMacroDepth--;
	unguard;
}

// Asks the handlers in turn until one takes the command. The order is the priority: input and
// render device come before the viewport's own commands, then console, GUI controller and UPlayer.
UBOOL UViewport::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UViewport::Exec);
	// Commands a downloaded package's script may not run stop here.
	if (appRefuseCommandFromCachedScript(Cmd))
		return 1;
	if (Input && Input->Exec(Cmd, Ar))
		return 1;
	if (RenDev && RenDev->Exec(Cmd, Ar))
		return 1;
	// The result has three meanings: 1 ends the chain as handled, -1 ends it as not handled, and 0
	// lets the later handlers try.
	if (const INT Own = ExecViewportCommand(Cmd, Ar))
		return Own > 0;
	if (Console && Actor && Console->ScriptConsoleExec(Cmd, Ar, Actor->Pawn))
		return 1;
	// The GUI controller's own commands (a menu opened from play).
	if (GUIController && Actor && GUIController->ScriptConsoleExec(Cmd, Ar, Actor->Pawn))
		return 1;
	return UPlayer::Exec(Cmd, Ar);
	unguard;
}

// Returns 1 for a command it handled, -1 for one it knows but will not run now, and 0 for the
// rest. A new command must keep to these values, because Exec relies on them.
INT UViewport::ExecViewportCommand(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UViewport::ExecViewportCommand);
	// Str moves only when a word matches, so the tests below can share it and then read the
	// arguments from it.
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("ISFULLSCREEN")))
	{
		Ar.Log(IsFullscreen() ? TEXT("true") : TEXT("false"));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETPING")))
	{
		Ar.Log(TEXT("0"));
		return 1;
	}
	// Server stays null unless this game is connected to one as a client.
	UNetDriver* Driver = Actor && Actor->XLevel ? Actor->XLevel->NetDriver : nullptr;
	UNetConnection* Server = Driver ? Driver->ServerConnection : nullptr;
	if (ParseCommand(&Str, TEXT("INJECT")))
	{
		if (Server)
		{
			// The log shows the line with its passwords masked.
			FString Masked;
			appMaskPasswords(Str, Masked);
			Ar.Logf(TEXT("Injecting: %s"), *Masked);
			// The server gets the line as typed; masking applies only to the printed copy.
			Server->Log(Str);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("NETSPEED")))
	{
		ExecNetSpeed(this, appAtoi(Str));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWALL")))
	{
		ULevel* Level = Actor ? Actor->XLevel : nullptr;
		for (INT i = 0; Level && i < Level->Actors.Num(); i++)
			if (Level->Actors(i))
				Level->Actors(i)->bHidden = 0;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("REPORT")))
	{
		WriteReport(this, Str);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOT")))
	{
		TakeShot(this, Str);
		return 1;
	}
	// Computed once for the commands that change what the player can see. In a networked game
	// those return -1, which also keeps the later handlers from getting them.
	const UBOOL Standalone = IsStandalone(this);
	if (ParseCommand(&Str, TEXT("SHOWACTORS")))
	{
		if (!Standalone)
			return -1;
		if (Actor)
			Actor->ShowFlags |= SHOW_Actors;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("HIDEACTORS")))
	{
		if (!Standalone)
			return -1;
		if (Actor)
			Actor->ShowFlags &= ~DWORD(SHOW_Actors);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("RMODE")))
	{
		if (!Standalone)
			return -1;
		const INT Mode = appAtoi(Str);
		// Zero, negative and non-numeric modes leave the render mode alone but still count as
		// handled.
		if (Mode > 0 && Actor)
			Actor->RendMap = Mode;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("REND")))
	{
		if (!Standalone)
			return -1;
		if (ParseCommand(&Str, TEXT("BLEND")) || ParseCommand(&Str, TEXT("NORMALS")))
			bDebugNormals = !bDebugNormals;
		else if (ParseCommand(&Str, TEXT("BONE")))
			bDebugBones = !bDebugBones;
		else if (ParseCommand(&Str, TEXT("SKIN")))
			bDebugSkin = !bDebugSkin;
		else if (ParseCommand(&Str, TEXT("BOUND")))
			bDebugBounds = !bDebugBounds;
		else if (ParseCommand(&Str, TEXT("DEFAULT")) || ParseCommand(&Str, TEXT("RESET")))
			bDebugCollision = bDebugBounds = bDebugNormals = bDebugBones = 0;
		else if (ParseCommand(&Str, TEXT("COLLISION")))
			bDebugCollision = !bDebugCollision;
		else
			return -1;
		return 1;
	}
	// ParseCommand takes whole words, so SHOWALL or SHOWACTORS does not match here.
	if (ParseCommand(&Str, TEXT("SHOW")))
	{
		if (!Standalone)
			return -1;
		ToggleShowFlag(Actor, Str);
		ULevel* Level = Actor ? Actor->XLevel : nullptr;
		// Each actor's static filter state is reset, so that results kept from before the flag
		// change are not reused.
		for (INT i = 0; Level && i < Level->Actors.Num(); i++)
			Level->ResetStaticFilterState(Level->Actors(i));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CINEMATICS")))
	{
		if (!Standalone)
			return -1;
		// "CINEMATICS 0" turns the view off, while "CINEMATICS" alone flips it.
		bLetterbox = *Str ? appAtoi(Str) : !bLetterbox;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CINEMATICSRATIO")))
	{
		if (!Standalone)
			return -1;
		LetterboxRatio = appAtof(Str);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("FIXEDVISIBILITY")))
	{
		if (!Standalone)
			return -1;
		if (Actor)
			ToggleFixedVisibility(Actor);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("TOGGLEREFRAST")))
	{
		bRefRasterizer = !bRefRasterizer;
		// Size and window mode are passed unchanged; the call is there to make the device apply
		// the new rasterizer choice.
		if (RenDev)
			RenDev->SetRes(this, SizeX, SizeY, IsFullscreen(), 0, 1);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("EXEC")))
	{
		TCHAR Filename[512];
		if (ParseToken(Str, Filename, ARRAY_COUNT(Filename), 0))
			ExecMacro(Filename, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("RECORDMOVIE")))
	{
		const TCHAR* StartUsage =
		    TEXT("Usage is: RECORDMOVIE START FILENAME=<x> QUALITY=<0-1> WIDTH=<x> HEIGHT=<x> FPS=<x>");
		if (ParseCommand(&Str, TEXT("START")))
		{
			FString File;
			// Parse leaves a value alone when its key is missing, so these are the defaults.
			FLOAT Quality = 0.5f, Fps = 30.f;
			INT Width = 320, Height = 240;
			Parse(Str, TEXT("QUALITY="), Quality);
			Parse(Str, TEXT("WIDTH="), Width);
			Parse(Str, TEXT("HEIGHT="), Height);
			Parse(Str, TEXT("FPS="), Fps);
			// A rate of 0 or less would make the fixed step infinite.
			if (!Parse(Str, TEXT("FILENAME="), File) || !(Fps > 0.f))
			{
				Ar.Log(StartUsage);
				return 0;
			}
			GUseFixedTimeStep = 1;
			// At 25 frames a second the step is 0.04 s. Lock then adds it to FrameTime for each
			// frame instead of reading the clock, so the movie's pace does not depend on how fast
			// frames are encoded.
			GFixedTimeStep = 1.f / Fps;
			MovieEncodeStart(File, Quality, Width, Height);
			return 1;
		}
		if (ParseCommand(&Str, TEXT("STOP")))
		{
			// Goes back to real time before the encoder is stopped.
			if (GUseFixedTimeStep)
			{
				GUseFixedTimeStep = 0;
				GFixedTimeStep = 0.f;
			}
			MovieEncodeStop();
			return 1;
		}
		Ar.Log(StartUsage);
		Ar.Log(TEXT("Usage is: RECORDMOVIE STOP"));
		return 0;
	}
	return 0;
	unguard;
}
