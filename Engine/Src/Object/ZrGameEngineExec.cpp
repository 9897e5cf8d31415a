// The game engine's console commands: travel (OPEN, START, MAP,
// DISCONNECT, RECONNECT, SERVERTRAVEL), quitting, saving, cancelling a
// connection, log suppression and the audio restart; every other line goes
// to the current level, its game and the base engine, after the SET
// restrictions.
#include "Engine.h"

namespace
{
// A CANCEL in progress: a CANCEL issued meanwhile (by script that runs
// during the cancel) does nothing.
UBOOL GInCancel = 0;

// The longest travel text a command accepts.
enum : INT
{
	// The limit itself still passes: a text of 1024 characters is accepted, one of 1025 is
	// refused.
	MaxTravelText = 1024,
};

// Sends the CloseAll event to the viewport's GUI controller. A null viewport or one without a
// controller is skipped, so callers need not test for either.
void CloseAllMenus(UViewport* Viewport)
{
	UBaseGUIController* GUI = Viewport ? Viewport->GUIController : nullptr;
	if (!GUI)
		return;
	UBaseGUIControllerEvents::CloseAll_Parms Parms{0, 1};
	appSendActorEvent(GUI, ENGINE_CloseAll, &Parms, 0);
}

// Tells the server of a level (current or pending) that this client
// leaves: closes the server connection's control channel and sends it.
void CloseServerConnection(ULevelBase* Level)
{
	// A level without a network driver has no server to tell, and GPendingLevel is null when
	// nothing is pending; both cases do nothing.
	if (Level && Level->NetDriver)
		appCloseServerControlChannel(Level->NetDriver);
}

// "<Label> failed: <Error>" when Error is not empty, passwords masked.
void ReportFailure(FOutputDevice& Ar, const TCHAR* Label, const FString& Error)
{
	// An empty error prints nothing, so this can follow any failed Browse.
	if (!Error.Len())
		return;
	FString Masked;
	// The error may quote a URL with its options, so only the masked copy is printed.
	appMaskPasswords(*Error, Masked);
	Ar.Logf(TEXT("%s failed: %s"), Label, *Masked);
}

// The rest of a command line without its leading blanks.
const TCHAR* SkipBlanks(const TCHAR* Str)
{
	// The terminating zero is neither blank nor tab, so the loop stops at the end of the text.
	while (*Str == ' ' || *Str == '\t')
		Str++;
	return Str;
}

// The slot number of SAVEGAME: the decimal digits at Str, kept to what an
// INT holds.
INT ParseSlot(const TCHAR* Str)
{
	// The first character that is no digit ends the number: "12abc" gives 12, and text without
	// digits gives 0.
	INT Slot = 0;
	for (; *Str >= '0' && *Str <= '9'; Str++)
	{
		const INT Digit = *Str - '0';
		// Tested before the multiplication, which could otherwise overflow. With Slot 214748364,
		// digit 7 passes and gives 2147483647, while digit 8 lowers the bound to 214748363 and the
		// largest INT is returned.
		if (Slot > (0x7FFFFFFF - Digit) / 10)
			return 0x7FFFFFFF;
		Slot = Slot * 10 + Digit;
	}
	return Slot;
}

// UNSUPPRESS (Suppressed false) and RESUPPRESS (true).
void ExecSuppress(const TCHAR* Str, FOutputDevice& Ar, UBOOL Suppressed)
{
	FString Token;
	if (!ParseToken(Str, Token, 0) || !Token.Len())
	{
		Ar.Log(Suppressed ? TEXT("You must specify a name to suppress") : TEXT("You must specify a name to unsuppress"));
		return;
	}
	// FNAME_FindOnly looks the name up without adding it, so a mistyped word does not grow the
	// name table; it gives NAME_None and ends at the "No entries" message.
	const FName Name(*Token, FNAME_FindOnly);
	if (Name != NAME_None && GSys)
		for (INT i = 0; i < GSys->Suppress.Num(); i++)
		{
			// Only names listed in GSys->Suppress can be switched. The list stays as it is and
			// just the name's flag changes, so a name that was unsuppressed can be suppressed
			// again later.
			if (GSys->Suppress(i) != Name)
				continue;
			if (Suppressed)
			{
				Name.SetFlags(RF_Suppress);
				Ar.Logf(TEXT("%s is now suppressed!"), *Name);
			}
			else
			{
				Name.ClearFlags(RF_Suppress);
				Ar.Logf(TEXT("%s no longer suppressed!"), *Name);
			}
			return;
		}
	Ar.Logf(TEXT("No entries names '%s' found in Suppress array!"), *Token);
}

// Whether Class is Base or below it.
UBOOL IsChildOf(UClass* Class, UClass* Base)
{
	// The walk starts at Class itself, so a class counts as its own child; a null Class gives 0.
	for (UClass* C = Class; C; C = C->GetSuperClass())
		if (C == Base)
			return 1;
	return 0;
}
} // namespace

// Checks text before it becomes part of a travel URL. Why is set only on refusal, empty text is
// accepted, and Text must not be null.
UBOOL appAcceptTravelText(const TCHAR* Text, FString& Why)
{
	const INT Len = appStrlen(Text);
	if (Len > MaxTravelText)
	{
		Why = FString::Printf(TEXT("the address is longer than %i characters"), INT(MaxTravelText));
		return 0;
	}
	// Tabs and line breaks fall below 0x20 and are refused; a plain space is 0x20 and passes.
	for (const TCHAR* P = Text; *P; P++)
		if (*P < 0x20 || *P == 0x7F)
		{
			Why = TEXT("the address holds a control character");
			return 0;
		}
	return 1;
}

// Returning 1 means the line was dealt with, even if it was refused, and keeps it from the later
// handlers. A matching ParseCommand moves Str on to the arguments, while Cmd keeps the whole line
// for the level, the game and the base engine.
UBOOL UGameEngine::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UGameEngine::Exec);
	if (!Cmd)
		return 0;
	const TCHAR* Str = Cmd;
	UViewport* Viewport = appFirstViewport(this);
	// A listen server is also a client, so SERVERTRAVEL and SAY are not taken here for it and go
	// on to the handlers at the end.
	const UBOOL bDedicated = GIsServer && !GIsClient;
	FString Error;

	if (ParseCommand(&Str, TEXT("SHADOWSHOT")))
	{
		appWriteShadowTargets(Viewport);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("OPEN")))
	{
		FString Why;
		if (!appAcceptTravelText(Str, Why))
		{
			Ar.Logf(TEXT("Open failed: %s"), *Why);
			return 1;
		}
		// A web address leaves the menus open and travels absolutely; without a viewport it is
		// ignored.
		if (appStrnicmp(Str, TEXT("http://"), 7) == 0)
		{
			if (Viewport)
				SetClientTravel(Viewport, Str, 0, TRAVEL_Absolute);
		}
		else if (Viewport)
		{
			CloseAllMenus(Viewport);
			SetClientTravel(Viewport, Str, 0, TRAVEL_Partial);
		}
		else if (!Browse(FURL(&LastURL, Str, TRAVEL_Partial), nullptr, Error))
			ReportFailure(Ar, TEXT("Open"), Error);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("NAMECOUNT")))
	{
		Ar.Logf(TEXT("Name count is: %d"), FName::GetMaxNames());
		return 1;
	}
	if (ParseCommand(&Str, TEXT("START")) || ParseCommand(&Str, TEXT("MAP")))
	{
		FString Why;
		if (!appAcceptTravelText(Str, Why))
		{
			Ar.Logf(TEXT("Start failed: %s"), *Why);
			return 1;
		}
		// With a viewport the travel is handed to SetClientTravel; without one the engine browses
		// at once and reports the error itself.
		if (Viewport)
		{
			if (appStrnicmp(Str, TEXT("http://"), 7) != 0)
				CloseAllMenus(Viewport);
			SetClientTravel(Viewport, Str, 0, TRAVEL_Absolute);
		}
		else if (!Browse(FURL(&LastURL, Str, TRAVEL_Absolute), nullptr, Error))
			ReportFailure(Ar, TEXT("Start"), Error);
		return 1;
	}
	if (bDedicated && ParseCommand(&Str, TEXT("SERVERTRAVEL")))
	{
		FString Why;
		if (!appAcceptTravelText(Str, Why))
		{
			Ar.Logf(TEXT("ServerTravel failed: %s"), *Why);
			return 1;
		}
		// The level's script carries out the travel; with no level loaded the command has no
		// effect.
		if (ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr)
		{
			ALevelInfoEvents::ServerTravel_Parms Parms{Str, 0};
			appSendActorEvent(Info, ENGINE_ServerTravel, &Parms, 0);
		}
		return 1;
	}
	if (bDedicated && ParseCommand(&Str, TEXT("SAY")))
	{
		ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
		if (AGameInfo* Game = Info ? Info->Game : nullptr)
		{
			AGameInfoEvents::Broadcast_Parms Parms{nullptr, Str, NAME_None};
			appSendActorEvent(Game, ENGINE_Broadcast, &Parms, 0);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DISCONNECT")))
	{
		// LoadMap listens when its URL has the Listen option, so it must not linger in LastURL,
		// which later travel and RECONNECT build on.
		LastURL.RemoveOption(TEXT("Listen"));
		LastURL.RemoveOption(TEXT("LAN"));
		FString Travel(TEXT("?disconnect"));
		const TCHAR* Rest = SkipBlanks(Str);
		FString Why;
		if (*Rest && !appAcceptTravelText(Rest, Why))
		{
			Ar.Logf(TEXT("Disconnect failed: %s"), *Why);
			return 1;
		}
		// "DISCONNECT foo" travels to "?disconnect?foo"; without an argument it is just
		// "?disconnect".
		if (*Rest)
			Travel += FString(TEXT("?")) + Rest;
		if (GIsSoaking)
			UObject::StaticExec(TEXT("OBJ LIST"), *GLog);
		if (!Viewport)
		{
			if (!Browse(FURL(&LastURL, *Travel, TRAVEL_Absolute), nullptr, Error))
				ReportFailure(Ar, TEXT("Disconnect"), Error);
		}
		else
		{
			// Told before the travel, while the drivers still exist: LoadMap destroys the old
			// level's driver.
			CloseServerConnection(GLevel);
			CloseServerConnection(GPendingLevel);
			SetClientTravel(Viewport, *Travel, 0, TRAVEL_Absolute);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("RECONNECT")))
	{
		if (!Viewport)
		{
			if (!Browse(LastURL, nullptr, Error))
				ReportFailure(Ar, TEXT("Reconnect"), Error);
		}
		else if (GLevel && GLevel->DemoRecDriver && GLevel->DemoRecDriver->ServerConnection)
		{
			// A server connection on the demo driver means a recording is being played, so the
			// travel goes to the entry level and not to LastURL.
			GLog->Log(TEXT("Reconnect during demo playback - go to entry"));
			SetClientTravel(Viewport, TEXT("?entry"), 0, TRAVEL_Absolute);
		}
		else
		{
			CloseAllMenus(Viewport);
			// The passwords must reach the server: the URL as it stands.
			SetClientTravel(Viewport, *LastURL.String(0, 0), 0, TRAVEL_Absolute);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("EXIT")) || ParseCommand(&Str, TEXT("QUIT")))
	{
		CloseServerConnection(GLevel);
		CloseServerConnection(GPendingLevel);
		ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
		// A network client does not run the game, so GameEnding is sent only elsewhere, and before
		// the exit is requested.
		if (Info && Info->NetMode != NM_Client && Info->Game)
			appSendActorEvent(Info->Game, ENGINE_GameEnding, nullptr, 0);
		Ar.Log(TEXT("Closing by request"));
		appRequestExit(0);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETCURRENTTICKRATE")))
	{
		Ar.Logf(TEXT("%f"), DOUBLE(CurrentTickRate));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETMAXTICKRATE")))
	{
		Ar.Logf(TEXT("%f"), DOUBLE(GetMaxTickRate()));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GSPYLITE")))
	{
		FString LaunchError;
		appLaunchURL(TEXT("GSpyLite.exe"), TEXT(""), LaunchError);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SAVEGAME")))
	{
		// Without a leading digit nothing is saved; ParseSlot would otherwise give slot 0.
		if (*Str >= '0' && *Str <= '9')
			SaveGame(ParseSlot(Str));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CANCEL")))
	{
		if (GInCancel)
			return 1;
		// Each return from here on must clear the flag again, or every later CANCEL would do
		// nothing.
		GInCancel = 1;
		const UBOOL bEntryMenu = GLevel == GEntry && !GUIActive(Client);
		const FString Menu = FString(TEXT("menu:")) + *DisconnectMenuClass;
		if (GPendingLevel)
		{
			// When the pending level can skip the current file, the cancel ends here and the
			// connection attempt stays alive.
			if (GPendingLevel->TrySkipFile())
			{
				GInCancel = 0;
				return 1;
			}
			GLog->Log(NAME_Debug, TEXT("SetProgress  ZrGame::Cancel"));
			if (bEntryMenu)
				SetProgress(*Menu, LocalizeProgress(TEXT("CancelledConnect"), TEXT("Engine")), TEXT(""), -1.f);
		}
		else if (bEntryMenu)
		{
			GLog->Log(NAME_Debug, TEXT("SetProgress ZrGame::Cancel (Entry)"));
			SetProgress(*Menu, LocalizeProgress(TEXT("CancelledConnect"), TEXT("Engine")), TEXT("noreconnect"), -1.f);
		}
		else
		{
			GLog->Log(TEXT("Set Progress from ZrGame::Cancel"));
			SetProgress(TEXT(""), TEXT(""), TEXT(""), 0.f);
		}
		// Comes after the progress text, which is chosen by whether GPendingLevel is still set.
		CancelPending();
		GInCancel = 0;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("UNSUPPRESS")))
	{
		ExecSuppress(Str, Ar, 0);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("RESUPPRESS")))
	{
		ExecSuppress(Str, Ar, 1);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SOUND_REBOOT")))
	{
		UViewport* Served = nullptr;
		if (AudioDevice)
		{
			// Read before the device is destroyed, so that the new device can serve the same
			// viewport; the first viewport stands in when there was none.
			Served = AudioDevice->GetViewport();
			appNetDestroyObject(AudioDevice);
			AudioDevice = nullptr;
		}
		if (!Served)
			Served = Viewport;
		if (!Served)
			return 1;
		InitAudio();
		// InitAudio may leave no device, hence the second test.
		if (AudioDevice)
			AudioDevice->SetViewport(Served);
		Served->LoadSRGrammar(1, FString(TEXT("None")));
		return 1;
	}

	// Everything else: the level, the level's game, then the base engine.
	if (GLevel && GLevel->Exec(Cmd, Ar))
		return 1;
	ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
	if (Info && Info->Game && Info->Game->ScriptConsoleExec(Cmd, Ar, nullptr))
		return 1;
	// Parsing starts again from the whole line. A SET that passes the checks below is not carried
	// out here but by the base engine.
	Str = Cmd;
	if (ParseCommand(&Str, TEXT("SET")))
	{
		TCHAR ClassName[256], PropertyName[256];
		UClass* Class = nullptr;
		UProperty* Property = nullptr;
		// The steps run in order and stop at the first failure, so Property is looked up only in a
		// class that was found.
		if (ParseToken(Str, ClassName, ARRAY_COUNT(ClassName), 1) &&
		    (Class = FindObject<UClass>(ANY_PACKAGE, ClassName)) != nullptr &&
		    ParseToken(Str, PropertyName, ARRAY_COUNT(PropertyName), 1) &&
		    (Property = FindField<UProperty>(Class, PropertyName)) != nullptr)
		{
			const UBOOL bConfig = (Property->PropertyFlags & (DWORD(CPF_Config) | DWORD(CPF_GlobalConfig))) != 0;
			// The property may be inherited; the messages then name the class that declares it.
			UClass* OwnerClass = Cast<UClass>(Property->GetOuter());
			const TCHAR* Owner = OwnerClass ? OwnerClass->GetName() : Class->GetName();
			// AGameInfo is itself an actor class, so it is excluded by name. Other actor classes
			// are refused only on a network client; game classes and non-actors need a config
			// property in every net mode. A pawn property can thus be set in a standalone game,
			// but a game class's property without a config flag cannot.
			if (IsChildOf(Class, AActor::StaticClass()) && !IsChildOf(Class, AGameInfo::StaticClass()))
			{
				if (Info && Info->NetMode == NM_Client)
				{
					Ar.Logf(TEXT("Sorry, using the console to modify the value of %s.%s is not allowed during network "
					             "play!"),
					        Owner, Property->GetName());
					// Refused with the message only: a downloaded package may
					// issue console commands, and must not end the program.
					return 1;
				}
			}
			else if (!bConfig)
			{
				Ar.Logf(TEXT("Sorry, using the console to modify the value of %s.%s is not allowed!"), Owner,
				        Property->GetName());
				return 1;
			}
		}
	}
	return UEngine::Exec(Cmd, Ar);
	unguard;
}
