// The game engine's console commands through a headless client: travel with
// and without a viewport, the commands only a dedicated server takes,
// quitting, saving, cancelling a connection, log suppression, the audio
// restart, the SET restrictions and the lines that go on to the level and
// the base engine.
#include "HeadlessClient.h"
#include "ZrFileManagerLinux.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ZrHeadless;

namespace
{
typedef std::vector<std::string> FLines;

std::string Joined(const FLines& Lines)
{
	std::string All;
	for (const std::string& L : Lines)
		All += L + "\n";
	return All;
}

bool Contains(const FLines& Lines, const std::string& Text)
{
	return Joined(Lines).find(Text) != std::string::npos;
}

// The replies of one command, line by line.
class FReplies : public FOutputDevice
{
public:
	FLines Lines;
	void Serialize(const TCHAR* V, EName) override { Lines.push_back(Narrow(V)); }
};
} // namespace

// The probes log the script events they receive with their parameters.
class UGUIProbe : public UBaseGUIController
{
	DECLARE_CLASS(UGUIProbe, UBaseGUIController, CLASS_Transient, EngineTest)
public:
	UGUIProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void*) override
	{
		const UBOOL* P = static_cast<const UBOOL*>(Parms);
		Log().push_back(Narrow(Function->GetName()) + " " + std::to_string(P[0]) + " " + std::to_string(P[1]));
	}
};

class ALevelInfoProbe : public ALevelInfo
{
	DECLARE_CLASS(ALevelInfoProbe, ALevelInfo, CLASS_Transient, EngineTest)
public:
	ALevelInfoProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void*) override
	{
		const FString& URL = *static_cast<const FString*>(Parms);
		const UBOOL Items = *reinterpret_cast<const UBOOL*>(static_cast<const BYTE*>(Parms) + sizeof(FString));
		Log().push_back(Narrow(Function->GetName()) + " '" + Narrow(*URL) + "' " + std::to_string(Items));
	}
};

class AGameProbe : public AGameInfo
{
	DECLARE_CLASS(AGameProbe, AGameInfo, CLASS_Transient, EngineTest)
public:
	AGameProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void*) override
	{
		const std::string Name = Narrow(Function->GetName());
		if (Name != "Broadcast")
		{
			Log().push_back(Name);
			return;
		}
		const BYTE* P = static_cast<const BYTE*>(Parms);
		AActor* Sender;
		memcpy(&Sender, P, sizeof(Sender));
		const FString& Msg = *reinterpret_cast<const FString*>(P + 8);
		const FName& Type = *reinterpret_cast<const FName*>(P + 8 + sizeof(FString));
		Log().push_back(Name + " " + (Sender ? "someone" : "none") + " '" + Narrow(*Msg) + "' " + Narrow(*Type));
	}
};

// A pending level that answers TrySkipFile as told, and may issue CANCEL
// again from inside it (as script running during a cancel could).
class UPendingProbe : public UPendingLevel
{
	DECLARE_CLASS(UPendingProbe, UPendingLevel, CLASS_Transient, EngineTest)
public:
	UPendingProbe() {}
	UBOOL TrySkipFile() override
	{
		Log().push_back("TrySkipFile");
		if (Reenter)
			Reenter->Exec(TEXT("CANCEL"), *GLog);
		return Skips;
	}
	UBOOL Skips;
	UEngine* Reenter;
};

// An audio device that logs its destruction and the viewport it is given.
class UAudioProbe : public UAudioSubsystem
{
	DECLARE_CLASS(UAudioProbe, UAudioSubsystem, CLASS_Transient, EngineTest)
public:
	UAudioProbe() {}
	UViewport* GetViewport() override { return Served; }
	void Destroy() override
	{
		Log().push_back("Audio destroyed");
		UAudioSubsystem::Destroy();
	}
	UViewport* Served;
};

IMPLEMENT_CLASS(UGUIProbe)
IMPLEMENT_CLASS(ALevelInfoProbe)
IMPLEMENT_CLASS(AGameProbe)
IMPLEMENT_CLASS(UPendingProbe)
IMPLEMENT_CLASS(UAudioProbe)

namespace
{
struct FParm
{
	const TCHAR* Name;
	FSkType Type;
};
struct FEvent
{
	const TCHAR* Name;
	std::vector<FParm> Parms;
};

// A script subclass of Native whose events (empty bodies) take the given
// parameters, so that the engine finds them with their shape.
UClass* MakeShapedClass(const TCHAR* Name, UClass* Native, const std::vector<FEvent>& Events)
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, Name))
		return Existing;
	FScriptClassBuilder B(TEXT("ExecTestScripts"), Name, Native);
	for (const FEvent& E : Events)
	{
		UFunction* F = B.AddFunction(E.Name);
		for (const FParm& P : E.Parms)
			B.AddParm(F, P.Name, P.Type);
		FScriptAssembler A;
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

UClass* GUIProbeClass()
{
	return MakeShapedClass(TEXT("ExecGUIProbe"), UGUIProbe::StaticClass(),
	                       {{TEXT("CloseAll"), {{TEXT("bCancel"), FSkType::Bool()}, {TEXT("bForced"), FSkType::Bool()}}}});
}

// CloseAll of another shape: the engine does not call it.
UClass* OddGUIProbeClass()
{
	return MakeShapedClass(TEXT("ExecOddGUIProbe"), UGUIProbe::StaticClass(),
	                       {{TEXT("CloseAll"), {{TEXT("Why"), FSkType::String()}}}});
}

UClass* LevelInfoProbeClass()
{
	return MakeShapedClass(TEXT("ExecLevelInfoProbe"), ALevelInfoProbe::StaticClass(),
	                       {{TEXT("ServerTravel"), {{TEXT("URL"), FSkType::String()}, {TEXT("bItems"), FSkType::Bool()}}}});
}

UClass* GameProbeClass()
{
	return MakeShapedClass(TEXT("ExecGameProbe"), AGameProbe::StaticClass(),
	                       {{TEXT("Broadcast"),
	                         {{TEXT("Sender"), FSkType::Object(AActor::StaticClass())},
	                          {TEXT("Msg"), FSkType::String()},
	                          {TEXT("Type"), FSkType::Name()}}},
	                        {TEXT("GameEnding"), {}}});
}

// Classes for the SET restrictions, each with a plain property, a
// configurable one and a globally configurable one.
UClass* SetTestClass(const TCHAR* Name, UClass* Super)
{
	if (UClass* Existing = FindObject<UClass>(ANY_PACKAGE, Name))
		return Existing;
	FScriptClassBuilder B(TEXT("ExecTestScripts"), Name, Super);
	B.AddProperty(TEXT("Plain"), FSkType::Int());
	B.AddProperty(TEXT("Tuned"), FSkType::Int(), CPF_Config);
	B.AddProperty(TEXT("Shared"), FSkType::Int(), CPF_GlobalConfig);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}
void MakeSetTestClasses()
{
	SetTestClass(TEXT("ExecSetObject"), UObject::StaticClass());
	SetTestClass(TEXT("ExecSetActor"), AActor::StaticClass());
	SetTestClass(TEXT("ExecSetGame"), AGameInfo::StaticClass());
}

class FGameEngineExecTest : public testing::Test
{
protected:
	FHeadlessSetup* S = nullptr;
	UGameEngine* Engine = nullptr;
	ULevel* Level = nullptr;
	ALevelInfoProbe* Info = nullptr;
	AGameProbe* Game = nullptr;
	UBaseGUIController* GUI = nullptr;
	UBOOL SavedServer = 0, SavedClient = 0, SavedExit = 0, SavedSoaking = 0, SavedSysCreated = 0;
	FExec* SavedExec = nullptr;

	void SetUp() override
	{
		S = new FHeadlessSetup();
		Engine = S->Engine;
		SavedServer = GIsServer;
		SavedClient = GIsClient;
		SavedExit = GIsRequestingExit;
		SavedSoaking = GIsSoaking;
		SavedExec = GExec;
		// Warning and Debug lines reach the log as in a running program.
		SavedSysCreated = GSysCreated;
		GSysCreated = 1;
		GExec = nullptr;
		GIsServer = GIsClient = 1;
		UObject* Transient = UObject::GetTransientPackage();
		static INT Counter = 0;
		Level = ConstructObject<ULevel>(ULevel::StaticClass(),
		                                UObject::CreatePackage(nullptr, *FString::Printf(TEXT("ExecMap%i"), Counter++)),
		                                FName(TEXT("MyLevel")));
		Info = static_cast<ALevelInfoProbe*>(UObject::StaticConstructObject(LevelInfoProbeClass(), Transient));
		Game = static_cast<AGameProbe*>(UObject::StaticConstructObject(GameProbeClass(), Transient));
		Info->Game = Game;
		Info->NetMode = NM_Standalone;
		Info->bPlayBegun = 1;
		Level->Actors.AddItem(Info);
		GUI = static_cast<UBaseGUIController*>(UObject::StaticConstructObject(GUIProbeClass(), Transient));
		S->Viewport->GUIController = GUI;
		for (UObject* Obj : std::initializer_list<UObject*>{Level, Info, Game, GUI})
			Obj->AddToRoot();
		Engine->GLevel = Engine->GEntry = Level;
		Engine->LastURL = FURL(nullptr, TEXT("Host.example/Map1?Name=Probe?Password=secret?Listen?LAN"),
		                       TRAVEL_Absolute);
		Engine->DisconnectMenuClass = TEXT("Menus.Disconnected");
		Engine->SoundEnabled = 0;
		Log().clear();
	}
	void TearDown() override
	{
		Engine->GLevel = Engine->GEntry = nullptr;
		if (Engine->GPendingLevel)
			Engine->CancelPending();
		S->Viewport->GUIController = nullptr;
		S->Viewport->PendingTravelURL = TEXT("");
		Level->Actors.Empty();
		for (UObject* Obj : std::initializer_list<UObject*>{Level, Info, Game, GUI})
			Obj->RemoveFromRoot();
		GIsServer = SavedServer;
		GIsClient = SavedClient;
		GIsRequestingExit = SavedExit;
		GIsSoaking = SavedSoaking;
		GExec = SavedExec;
		GSysCreated = SavedSysCreated;
		delete S;
	}
	// Runs one line; its reply lines (Reply) and everything logged
	// meanwhile (Logged).
	UBOOL Exec(const TCHAR* Cmd, FLines* Reply = nullptr, FLines* Logged = nullptr)
	{
		ZrTest::FLogCapture Capture;
		FReplies Ar;
		const UBOOL Result = Engine->Exec(Cmd, Ar);
		if (Reply)
			*Reply = Ar.Lines;
		if (Logged)
			*Logged = Capture.NarrowLines();
		return Result;
	}
	std::string Pending() const { return Narrow(*S->Viewport->PendingTravelURL); }
	// The viewport's travel request, then none.
	std::string TakeTravel(INT* Type = nullptr)
	{
		const std::string URL = Pending();
		if (Type)
			*Type = S->Viewport->PendingTravelType;
		S->Viewport->PendingTravelURL = TEXT("");
		return URL;
	}
	UPendingProbe* NewPending(UBOOL Skips, UEngine* Reenter = nullptr)
	{
		if (Engine->GPendingLevel)
			Engine->CancelPending();
		UPendingProbe* P = ConstructObject<UPendingProbe>(UPendingProbe::StaticClass(), UObject::GetTransientPackage());
		P->Skips = Skips;
		P->Reenter = Reenter;
		Engine->GPendingLevel = P;
		return P;
	}
};
} // namespace

// Travel with a viewport is recorded on it for the next tick; the menus
// close first unless the address is a web address.
TEST_F(FGameEngineExecTest, TravelWithAViewportIsRecorded)
{
	struct FCase
	{
		const TCHAR* Cmd;
		const char* Travel;
		INT Type;
		bool ClosesMenus;
	} Cases[] = {
	    {TEXT("open   Map2?Game=X"), "Map2?Game=X", TRAVEL_Partial, true},
	    {TEXT("OPEN http://example.org/page"), "http://example.org/page", TRAVEL_Absolute, false},
	    {TEXT("OPEN HTTP://example.org/page"), "HTTP://example.org/page", TRAVEL_Absolute, false},
	    {TEXT("start Map3"), "Map3", TRAVEL_Absolute, true},
	    {TEXT("MAP Map4?Listen"), "Map4?Listen", TRAVEL_Absolute, true},
	    {TEXT("MAP http://example.org/"), "http://example.org/", TRAVEL_Absolute, false},
	    {TEXT("DISCONNECT"), "?disconnect", TRAVEL_Absolute, false},
	    {TEXT("disconnect   Reason=x"), "?disconnect?Reason=x", TRAVEL_Absolute, false},
	};
	for (const FCase& C : Cases)
	{
		Log().clear();
		FLines Reply;
		EXPECT_TRUE(Exec(C.Cmd, &Reply)) << Narrow(C.Cmd);
		INT Type = -1;
		EXPECT_EQ(TakeTravel(&Type), C.Travel) << Narrow(C.Cmd);
		EXPECT_EQ(Type, C.Type) << Narrow(C.Cmd);
		EXPECT_EQ(Log() == FLines{"CloseAll 0 1"}, C.ClosesMenus) << Narrow(C.Cmd) << "\n" << Joined(Log());
		EXPECT_TRUE(Reply.empty()) << Joined(Reply);
	}
	// DISCONNECT took "Listen" and "LAN" off the last URL; the password
	// stays for RECONNECT, which travels to the whole last URL.
	EXPECT_FALSE(Engine->LastURL.HasOption(TEXT("Listen")));
	EXPECT_FALSE(Engine->LastURL.HasOption(TEXT("LAN")));
	Log().clear();
	EXPECT_TRUE(Exec(TEXT("RECONNECT")));
	EXPECT_EQ(TakeTravel(), "Host.example/Map1?Name=Probe?Password=secret");
	EXPECT_EQ(Log(), FLines{"CloseAll 0 1"});
}

// Text that cannot be an address is refused with a reply, and nothing is
// recorded.
TEST_F(FGameEngineExecTest, UnusableAddressesAreRefused)
{
	FString Huge(TEXT("open "));
	for (INT i = 0; i < 1100; i++)
		Huge += TEXT("a");
	FString Control(TEXT("open Map\x01?x"));
	FString DisconnectControl(TEXT("disconnect Reason=\x1b[2J"));
	struct FCase
	{
		FString Cmd;
		const char* Reply;
	} Cases[] = {
	    {Huge, "Open failed: the address is longer than 1024 characters"},
	    {Control, "Open failed: the address holds a control character"},
	    {FString(TEXT("start Map\x7f")), "Start failed: the address holds a control character"},
	    {DisconnectControl, "Disconnect failed: the address holds a control character"},
	};
	for (const FCase& C : Cases)
	{
		Log().clear();
		FLines Reply;
		EXPECT_TRUE(Exec(*C.Cmd, &Reply));
		EXPECT_EQ(Reply, FLines{C.Reply});
		EXPECT_EQ(Pending(), "");
		EXPECT_TRUE(Log().empty()) << Joined(Log());
	}
}

// Without a viewport the travel commands browse at once and report a
// failure with Browse's error, passwords masked.
TEST_F(FGameEngineExecTest, WithoutAViewportTravelBrowsesAtOnce)
{
	Engine->Client = nullptr;
	struct FCase
	{
		const TCHAR* Cmd;
		const char* ReplyStart; // empty: no reply
	} Cases[] = {
	    // A web address without a viewport does nothing.
	    {TEXT("OPEN http://example.org/"), ""},
	    // An option with a blank makes the address invalid.
	    {TEXT("OPEN Map?Password=secret?a b"), "Open failed: "},
	    {TEXT("START Map?AdminPassword=secret?a b"), "Start failed: "},
	    // The abort to the entry level succeeds (a server has no entry
	    // level: none is left current).
	    {TEXT("DISCONNECT"), ""},
	};
	for (const FCase& C : Cases)
	{
		Engine->GLevel = Engine->GEntry = Level;
		FLines Reply, Logged;
		EXPECT_TRUE(Exec(C.Cmd, &Reply, &Logged)) << Narrow(C.Cmd);
		if (!*C.ReplyStart)
			EXPECT_TRUE(Reply.empty()) << Narrow(C.Cmd) << "\n" << Joined(Reply);
		else
		{
			ASSERT_EQ(Reply.size(), 1u) << Narrow(C.Cmd) << "\n" << Joined(Reply);
			EXPECT_EQ(Reply[0].rfind(C.ReplyStart, 0), 0u) << Reply[0];
		}
		EXPECT_FALSE(Contains(Reply, "secret")) << Joined(Reply);
		EXPECT_FALSE(Contains(Logged, "secret")) << Joined(Logged);
	}
	// DISCONNECT browsed to the entry level.
	Engine->GLevel = Engine->GEntry = Level;
	FLines Logged;
	EXPECT_TRUE(Exec(TEXT("DISCONNECT Reason=x"), nullptr, &Logged));
	EXPECT_TRUE(Contains(Logged, "?disconnect?Reason=x")) << Joined(Logged);
	EXPECT_TRUE(Contains(Logged, "GP=FALSE")) << Joined(Logged);
	// RECONNECT browses to the last URL; its log shows no password.
	Engine->LastURL = FURL(nullptr, TEXT("?closed?Password=secret"), TRAVEL_Absolute);
	Logged.clear();
	EXPECT_TRUE(Exec(TEXT("RECONNECT"), nullptr, &Logged));
	EXPECT_TRUE(Contains(Logged, "GP=FALSE")) << Joined(Logged);
	EXPECT_TRUE(Contains(Logged, "PASSWORD=XXXXX")) << Joined(Logged);
	EXPECT_FALSE(Contains(Logged, "secret")) << Joined(Logged);
}

// SERVERTRAVEL and SAY belong to a dedicated server; elsewhere the line
// goes on (and nothing here takes it).
TEST_F(FGameEngineExecTest, ServerTravelAndSayOnlyOnADedicatedServer)
{
	struct FCase
	{
		UBOOL Client;
		const TCHAR* Cmd;
		UBOOL Handled;
		const char* Event;
	} Cases[] = {
	    {1, TEXT("SERVERTRAVEL Map5?Game=X"), 0, nullptr},
	    {1, TEXT("SAY hello"), 0, nullptr},
	    {0, TEXT("servertravel Map5?Game=X"), 1, "ServerTravel 'Map5?Game=X' 0"},
	    {0, TEXT("SAY hello there"), 1, "Broadcast none 'hello there' None"},
	};
	for (const FCase& C : Cases)
	{
		GIsClient = C.Client;
		Log().clear();
		EXPECT_EQ(Exec(C.Cmd), C.Handled) << Narrow(C.Cmd);
		EXPECT_EQ(Log(), C.Event ? FLines{C.Event} : FLines{}) << Narrow(C.Cmd);
	}
	// Without a game or level info there is no one to tell; still handled.
	GIsClient = 0;
	Info->Game = nullptr;
	Log().clear();
	EXPECT_TRUE(Exec(TEXT("SAY nobody")));
	Engine->GLevel = nullptr;
	EXPECT_TRUE(Exec(TEXT("SERVERTRAVEL Map6")));
	EXPECT_TRUE(Log().empty()) << Joined(Log());
}

// The reporting commands, SAVEGAME and GSPYLITE.
TEST_F(FGameEngineExecTest, ReportsAndSaves)
{
	Engine->CurrentTickRate = 12.5f;
	// Saving itself is the saved-game tests' (it writes files): here the
	// slot numbers reach it, and there is no level to save.
	Engine->GLevel = nullptr;
	struct FCase
	{
		const TCHAR* Cmd;
		std::string Reply;
		const char* Logged; // a line the log must hold, or null
	} Cases[] = {
	    {TEXT("NAMECOUNT"), "Name count is: " + std::to_string(FName::GetMaxNames()), nullptr},
	    {TEXT("GETCURRENTTICKRATE"), "12.500000", nullptr},
	    {TEXT("getmaxtickrate"), "0.000000", nullptr},
	    {TEXT("SAVEGAME"), "", nullptr},
	    {TEXT("SAVEGAME x"), "", nullptr},
	    {TEXT("SAVEGAME 12"), "", "SaveGame 12: no level to save"},
	    {TEXT("SAVEGAME 99999999999"), "", "SaveGame 2147483647: no level to save"},
	    // The lite browser is no web address: the platform refuses it and
	    // the program goes on.
	    {TEXT("GSPYLITE"), "", "Refusing to open address: GSpyLite.exe"},
	};
	for (const FCase& C : Cases)
	{
		FLines Reply, Logged;
		EXPECT_TRUE(Exec(C.Cmd, &Reply, &Logged)) << Narrow(C.Cmd);
		EXPECT_EQ(Reply, C.Reply.empty() ? FLines{} : FLines{C.Reply}) << Narrow(C.Cmd);
		if (C.Logged)
			EXPECT_TRUE(Contains(Logged, C.Logged)) << Narrow(C.Cmd) << "\n" << Joined(Logged);
		else
			EXPECT_FALSE(Contains(Logged, "SaveGame")) << Joined(Logged);
	}
	EXPECT_FALSE(GIsRequestingExit);
	Engine->GLevel = Level;
}

// EXIT and QUIT end the game (unless this is a network client) and ask
// the main loop to stop after the frame.
TEST_F(FGameEngineExecTest, ExitEndsTheGameAndRequestsTheExit)
{
	struct FCase
	{
		const TCHAR* Cmd;
		BYTE NetMode;
		FLines Events;
	} Cases[] = {
	    {TEXT("EXIT"), NM_Standalone, {"GameEnding"}},
	    {TEXT("quit"), NM_ListenServer, {"GameEnding"}},
	    {TEXT("QUIT"), NM_Client, {}},
	};
	for (const FCase& C : Cases)
	{
		GIsRequestingExit = 0;
		Info->NetMode = C.NetMode;
		Log().clear();
		FLines Reply;
		EXPECT_TRUE(Exec(C.Cmd, &Reply));
		EXPECT_EQ(Reply, FLines{"Closing by request"});
		EXPECT_EQ(Log(), C.Events) << Narrow(C.Cmd);
		EXPECT_TRUE(GIsRequestingExit);
	}
}

// CANCEL: a download that can be skipped is only skipped; otherwise the
// connection is cancelled and the progress display says so (the
// disconnect menu over the entry level, cleared elsewhere). A CANCEL
// issued while one runs does nothing.
TEST_F(FGameEngineExecTest, CancelSkipsADownloadOrCancelsTheConnection)
{
	// A skippable file: the connection stays.
	UPendingProbe* P = NewPending(1);
	EXPECT_TRUE(Exec(TEXT("CANCEL")));
	EXPECT_EQ(Engine->GPendingLevel, P);
	EXPECT_EQ(Log(), FLines{"TrySkipFile"});
	// Nothing to skip, in the entry level without a menu up: the
	// disconnect menu, then the pending level goes. The nested CANCEL from
	// inside the skip does nothing.
	NewPending(0, Engine);
	Log().clear();
	FLines Logged;
	EXPECT_TRUE(Exec(TEXT("CANCEL"), nullptr, &Logged));
	EXPECT_EQ(Engine->GPendingLevel, nullptr);
	ASSERT_EQ(Log().size(), 2u) << Joined(Log());
	EXPECT_EQ(Log()[0], "TrySkipFile");
	EXPECT_EQ(Log()[1].rfind("ProgressCommand 'menu:Menus.Disconnected' '", 0), 0u) << Log()[1];
	EXPECT_EQ(Log()[1].substr(Log()[1].size() - 4), "' ''") << Log()[1];
	EXPECT_TRUE(Contains(Logged, "SetProgress  ZrGame::Cancel")) << Joined(Logged);
	// With a menu up, only the cancel.
	GUI->bInputEnabled = 1;
	NewPending(0);
	Log().clear();
	EXPECT_TRUE(Exec(TEXT("CANCEL")));
	EXPECT_EQ(Log(), FLines{"TrySkipFile"});
	EXPECT_EQ(Engine->GPendingLevel, nullptr);
	GUI->bInputEnabled = 0;
	// No pending level, in the entry level: the menu without reconnecting.
	Log().clear();
	Logged.clear();
	EXPECT_TRUE(Exec(TEXT("CANCEL"), nullptr, &Logged));
	ASSERT_EQ(Log().size(), 1u) << Joined(Log());
	EXPECT_EQ(Log()[0].rfind("ProgressCommand 'menu:Menus.Disconnected' '", 0), 0u) << Log()[0];
	EXPECT_EQ(Log()[0].substr(Log()[0].size() - 15), "' 'noreconnect'") << Log()[0];
	EXPECT_TRUE(Contains(Logged, "SetProgress ZrGame::Cancel (Entry)")) << Joined(Logged);
	// No pending level in a map: the display is cleared.
	Engine->GEntry = nullptr;
	Log().clear();
	Logged.clear();
	EXPECT_TRUE(Exec(TEXT("CANCEL"), nullptr, &Logged));
	const FLines Cleared = {"SetProgressMessage 0 '' 255,255,255,255", "SetProgressMessage 1 '' 255,255,255,255",
	                        "SetProgressTime 0.00"};
	EXPECT_EQ(Log(), Cleared);
	EXPECT_TRUE(Contains(Logged, "Set Progress from ZrGame::Cancel")) << Joined(Logged);
}

// UNSUPPRESS and RESUPPRESS switch only names that the Suppress list holds.
TEST_F(FGameEngineExecTest, SuppressionSwitchesListedNamesOnly)
{
	USystem* SavedSys = GSys;
	USystem* Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	const FName Listed(TEXT("ExecTestChatter"), FNAME_FindOrAdd);
	const FName Unlisted(TEXT("ExecTestOther"), FNAME_FindOrAdd);
	Sys->Suppress.AddItem(Listed);
	Listed.SetFlags(RF_Suppress);
	GSys = Sys;
	struct FCase
	{
		const TCHAR* Cmd;
		const char* Reply;
		bool ListedSuppressed;
	} Cases[] = {
	    {TEXT("UNSUPPRESS"), "You must specify a name to unsuppress", true},
	    {TEXT("RESUPPRESS"), "You must specify a name to suppress", true},
	    {TEXT("UNSUPPRESS ExecTestOther"), "No entries names 'ExecTestOther' found in Suppress array!", true},
	    {TEXT("UNSUPPRESS NeverSeenName"), "No entries names 'NeverSeenName' found in Suppress array!", true},
	    {TEXT("unsuppress exectestchatter"), "ExecTestChatter no longer suppressed!", false},
	    {TEXT("RESUPPRESS \"ExecTestChatter\""), "ExecTestChatter is now suppressed!", true},
	};
	for (const FCase& C : Cases)
	{
		FLines Reply;
		EXPECT_TRUE(Exec(C.Cmd, &Reply)) << Narrow(C.Cmd);
		EXPECT_EQ(Reply, FLines{C.Reply}) << Narrow(C.Cmd);
		EXPECT_EQ((Listed.GetFlags() & RF_Suppress) != 0, C.ListedSuppressed) << Narrow(C.Cmd);
		EXPECT_EQ(Unlisted.GetFlags() & RF_Suppress, 0u);
	}
	// The list itself never changes; an unknown name is not added.
	EXPECT_EQ(Sys->Suppress.Num(), 1);
	EXPECT_EQ(FName(TEXT("NeverSeenName"), FNAME_FindOnly), NAME_None);
	Listed.ClearFlags(RF_Suppress);
	GSys = SavedSys;
	Sys->ConditionalDestroy();
}

// SOUND_REBOOT destroys the audio device and starts it again for the
// viewport it served (here sound is off, so none comes back).
TEST_F(FGameEngineExecTest, SoundRebootRestartsTheAudioDevice)
{
	for (UBOOL WithClient : {1, 0})
	{
		Engine->Client = WithClient ? S->Client : nullptr;
		Log().clear();
		UAudioProbe* Audio = ConstructObject<UAudioProbe>(UAudioProbe::StaticClass(), UObject::GetTransientPackage());
		Audio->Served = nullptr;
		Engine->AudioDevice = Audio;
		Log().clear();
		EXPECT_TRUE(Exec(TEXT("SOUND_REBOOT")));
		EXPECT_EQ(Engine->AudioDevice, nullptr);
		EXPECT_EQ(Log(), FLines{"Audio destroyed"});
	}
	// No device and no viewport: nothing to do.
	Log().clear();
	EXPECT_TRUE(Exec(TEXT("sound_reboot")));
	EXPECT_TRUE(Log().empty());
	Engine->Client = S->Client;
}

// A CloseAll of another shape is not called.
TEST_F(FGameEngineExecTest, AnEventOfAnotherShapeIsNotCalled)
{
	UBaseGUIController* Odd =
	    static_cast<UBaseGUIController*>(UObject::StaticConstructObject(OddGUIProbeClass(), UObject::GetTransientPackage()));
	S->Viewport->GUIController = Odd;
	FLines Logged;
	EXPECT_TRUE(Exec(TEXT("OPEN Map7"), nullptr, &Logged));
	EXPECT_TRUE(Log().empty()) << Joined(Log());
	EXPECT_TRUE(Contains(Logged, "CloseAll takes other parameters")) << Joined(Logged);
	EXPECT_EQ(TakeTravel(), "Map7");
	S->Viewport->GUIController = GUI;
}

// Lines the game engine does not take go to the level, then to the base
// engine; SET is checked first.
TEST_F(FGameEngineExecTest, OtherLinesGoOnAfterTheSetRestrictions)
{
	MakeSetTestClasses();
	struct FCase
	{
		BYTE NetMode;
		const TCHAR* Cmd;
		UBOOL Handled;
		const char* Reply; // null: none
	} Cases[] = {
	    // The level's own command.
	    {NM_Standalone, TEXT("SHOWLINECHECK"), 1, nullptr},
	    // Not configurable, not an actor class: refused anywhere.
	    {NM_Standalone, TEXT("SET ExecSetObject Plain 5"), 1,
	     "Sorry, using the console to modify the value of ExecSetObject.Plain is not allowed!"},
	    // A game info class is judged like any non-actor class.
	    {NM_Client, TEXT("set ExecSetGame Plain 5"), 1,
	     "Sorry, using the console to modify the value of ExecSetGame.Plain is not allowed!"},
	    // Configurable: on to the base engine (which, without handlers
	    // here, does not take it).
	    {NM_Standalone, TEXT("SET ExecSetObject Tuned 5"), 0, nullptr},
	    {NM_Standalone, TEXT("SET ExecSetObject Shared 5"), 0, nullptr},
	    {NM_Client, TEXT("SET ExecSetGame Tuned 5"), 0, nullptr},
	    // An actor class outside network play: on to the base engine.
	    {NM_Standalone, TEXT("SET ExecSetActor Plain 1"), 0, nullptr},
	    {NM_ListenServer, TEXT("SET ExecSetActor Plain 1"), 0, nullptr},
	    // An actor class in network play, configurable: refused, the
	    // program goes on.
	    {NM_Client, TEXT("SET ExecSetActor Tuned 5"), 1,
	     "Sorry, using the console to modify the value of ExecSetActor.Tuned is not allowed during network play!"},
	    // Not configurable either: refused the same way (a downloaded
	    // package may send console lines; it cannot end the program).
	    {NM_Client, TEXT("SET ExecSetActor Plain 1"), 1,
	     "Sorry, using the console to modify the value of ExecSetActor.Plain is not allowed during network play!"},
	    // Unknown class or property: on unchanged.
	    {NM_Client, TEXT("SET NoSuchClass X 1"), 0, nullptr},
	    {NM_Client, TEXT("SET ExecSetActor NoSuchProperty 1"), 0, nullptr},
	    {NM_Client, TEXT("SET"), 0, nullptr},
	    // The base engine's own command.
	    {NM_Standalone, TEXT("CLOCK"), 1, nullptr},
	    {NM_Standalone, TEXT("NOSUCHCOMMAND"), 0, nullptr},
	};
	const UBOOL SavedClocking = GIsClocking;
	for (const FCase& C : Cases)
	{
		Info->NetMode = C.NetMode;
		FLines Reply;
		EXPECT_EQ(Exec(C.Cmd, &Reply), C.Handled) << Narrow(C.Cmd);
		EXPECT_EQ(Reply, C.Reply ? FLines{C.Reply} : FLines{}) << Narrow(C.Cmd);
	}
	GIsClocking = SavedClocking;
	EXPECT_TRUE(Level->bShowLineChecks);
	Level->bShowLineChecks = 0;
}

// On a network client, SET of an actor property that is not configurable
// is refused with the reply only: the program goes on, and the property
// keeps its value.
TEST_F(FGameEngineExecTest, IllegalSetInNetworkPlayIsRefused)
{
	MakeSetTestClasses();
	UClass* Class = FindObject<UClass>(ANY_PACKAGE, TEXT("ExecSetActor"));
	ASSERT_NE(Class, nullptr);
	UProperty* Plain = FindField<UProperty>(Class, TEXT("Plain"));
	ASSERT_NE(Plain, nullptr);
	INT* Value = reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Class->GetDefaultObject()) + Plain->Offset);
	*Value = 7;
	Info->NetMode = NM_Client;
	FReplies Ar;
	EXPECT_TRUE(Engine->Exec(TEXT("SET ExecSetActor Plain 1"), Ar));
	EXPECT_EQ(Ar.Lines, FLines{"Sorry, using the console to modify the value of ExecSetActor.Plain is not allowed "
	                           "during network play!"});
	EXPECT_EQ(*Value, 7);
	*Value = 0;
}

// "failed" with no connection being set up shows the failure progress; with
// one it does not.
TEST_F(FGameEngineExecTest, BrowseFailedShowsProgressOnlyWithoutAConnection)
{
	Engine->Client = nullptr;
	FLines Logged;
	FString Error;
	{
		ZrTest::FLogCapture Capture;
		EXPECT_TRUE(Engine->Browse(FURL(nullptr, TEXT("?failed"), TRAVEL_Absolute), nullptr, Error));
		Logged = Capture.NarrowLines();
	}
	EXPECT_TRUE(Contains(Logged, "SetProgress Browse URL has failed")) << Joined(Logged);
	NewPending(0);
	Engine->GLevel = Engine->GEntry = Level;
	{
		ZrTest::FLogCapture Capture;
		EXPECT_TRUE(Engine->Browse(FURL(nullptr, TEXT("?failed"), TRAVEL_Absolute), nullptr, Error));
		Logged = Capture.NarrowLines();
	}
	EXPECT_FALSE(Contains(Logged, "SetProgress Browse URL has failed")) << Joined(Logged);
	Engine->CancelPending();
}

TEST(SaveFiles, NamesKeepSlotAndHubApart)
{
	EXPECT_NE(appSavedHubFilename(1, 12), appSavedHubFilename(11, 2));
	EXPECT_EQ(Narrow(*appSavedHubFilename(3, 1)), "../Save/Save3-1.qsa");
	EXPECT_EQ(Narrow(*appSaveGameFilename(3)), "../Save/Save3.qsa");
	EXPECT_EQ(Narrow(*appHubFilename(2)), "../Save/Game2.qsa");
	for (const char* Bad : {"", ".zarnak", "a/b.zarnak", "a\\b.zarnak", "..x.zarnak", "c:x.zarnak", "x.ZARNAK", "x.zarnak.ini"})
		EXPECT_FALSE(appIsLinkFileName(appFromAnsi(Bad))) << Bad;
	EXPECT_TRUE(appIsLinkFileName(TEXT("foo.zarnak")));
}

// A link file names the server Browse goes to instead; it is followed once,
// only by its exact extension, the per-user System folder's copy before the
// installed one, and one without a value or outside the folder is refused.
TEST_F(FGameEngineExecTest, LinkFilesTravelOnceToTheirServer)
{
	Engine->Client = nullptr;
	char Template[] = "/tmp/zrlinkXXXXXX";
	ASSERT_NE(mkdtemp(Template), nullptr);
	const std::string Dir = Template, Install = Dir + "/install", User = Dir + "/user";
	ASSERT_EQ(mkdir(Install.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(User.c_str(), 0700), 0);
	std::vector<std::string> Written;
	auto Write = [&](const std::string& Folder, const char* Name, const char* Text)
	{
		const std::string Path = Folder + "/" + Name;
		FILE* F = fopen(Path.c_str(), "w");
		ASSERT_NE(F, nullptr);
		fputs(Text, F);
		fclose(F);
		Written.push_back(Path);
	};
	Write(Install, "LinkGo.zarnak", "[Link]\nServer=?entry?LinkReached\n");
	Write(Install, "LinkChain.zarnak", "[Link]\nServer=LinkGo.zarnak?entry?ChainEnd\n");
	Write(Install, "LinkBlank.zarnak", "[Link]\nServer=\n");
	Write(Install, "LinkMine.zarnak", "[Link]\nServer=?entry?Installed\n");
	Write(User, "LinkMine.zarnak", "[Link]\nServer=?entry?PerUser\n");
	// The game's file manager: reads try the per-user folder, then the
	// name as it stands in the working (install System) folder.
	FFileManagerLinux Files;
	Files.SetHomeDir(appFromAnsi((User + "/").c_str()));
	FFileManager* SavedManager = GFileManager;
	GFileManager = &Files;
	char Saved[4096];
	ASSERT_NE(getcwd(Saved, sizeof(Saved)), nullptr);
	ASSERT_EQ(chdir(Install.c_str()), 0);
	// The cases set the URL's map text itself: parsed, a dotted name would
	// be a host.
	struct FCase
	{
		const TCHAR* Map;
		UBOOL bResult;
		const char* Logged;    // a line the browse logs, or null
		const char* NotLogged; // a line it must not log, or null
		UBOOL bInvalidLink;
	} Cases[] = {
	    {TEXT("LinkGo.zarnak"), 1, "LinkReached", nullptr, 0},
	    // Another case of the extension is a map name.
	    {TEXT("LinkGo.ZARNAK"), 1, "GP=FALSE", "Link: ", 0},
	    // The link's target is itself a link: not followed.
	    {TEXT("LinkChain.zarnak"), 1, "Link: LinkChain.zarnak", "LinkReached", 0},
	    // The per-user copy stands for the installed one.
	    {TEXT("LinkMine.zarnak"), 1, "PerUser", "Installed", 0},
	    {TEXT("LinkBlank.zarnak"), 0, nullptr, "Browse: ", 1},
	    {TEXT("LinkNone.zarnak"), 0, nullptr, "Browse: ", 1},
	    {TEXT("..\\LinkGo.zarnak"), 0, nullptr, "LinkReached", 1},
	    {TEXT("../install/LinkGo.zarnak"), 0, nullptr, "LinkReached", 1},
	};
	for (const FCase& C : Cases)
	{
		Engine->GLevel = Engine->GEntry = Level;
		FURL URL(nullptr, TEXT("?entry"), TRAVEL_Absolute);
		URL.Map = C.Map;
		// Without the link the browse only goes to the entry level.
		if (appStrstr(C.Map, TEXT(".zarnak")))
			URL.Op.Empty();
		FString Error;
		FLines Logged;
		UBOOL bResult;
		{
			ZrTest::FLogCapture Capture;
			bResult = Engine->Browse(URL, nullptr, Error);
			Logged = Capture.NarrowLines();
		}
		EXPECT_EQ(bResult, C.bResult) << Narrow(C.Map) << "\n" << Joined(Logged);
		if (C.Logged)
		{
			EXPECT_TRUE(Contains(Logged, C.Logged)) << Narrow(C.Map) << "\n" << Joined(Logged);
		}
		if (C.NotLogged)
		{
			EXPECT_FALSE(Contains(Logged, C.NotLogged)) << Narrow(C.Map) << "\n" << Joined(Logged);
		}
		if (C.bInvalidLink)
			EXPECT_EQ(Narrow(*Error), Narrow(*appGameEngineError(TEXT("InvalidLink"), *URL.Map))) << Narrow(C.Map);
		else
			EXPECT_EQ(Narrow(*Error), "") << Narrow(C.Map);
	}
	ASSERT_EQ(chdir(Saved), 0);
	GFileManager = SavedManager;
	for (const std::string& Path : Written)
		unlink(Path.c_str());
	rmdir(User.c_str());
	rmdir(Install.c_str());
	rmdir(Dir.c_str());
}

// "load=" without a number loads slot 0 (missing here: the browse fails).
TEST_F(FGameEngineExecTest, LoadWithoutANumberIsSlotZero)
{
	Engine->Client = nullptr;
	Engine->GLevel = Engine->GEntry = Level;
	FString Error;
	FLines Logged;
	{
		ZrTest::FLogCapture Capture;
		EXPECT_FALSE(Engine->Browse(FURL(nullptr, TEXT("?load="), TRAVEL_Absolute), nullptr, Error));
		Logged = Capture.NarrowLines();
	}
	EXPECT_TRUE(Contains(Logged, "Save0.qsa")) << Joined(Logged);
	EXPECT_FALSE(Contains(Logged, "Save1.qsa")) << Joined(Logged);
}

// A saved game's last "Menu=" option is dropped from the URL kept for a
// restart; the earlier ones stay.
TEST(SaveFiles, OnlyTheLastMenuOptionGoes)
{
	// The options are set one by one: parsing keeps one option per key.
	struct FCase
	{
		std::vector<const TCHAR*> Ops;
		const char* Options;
	} Cases[] = {
	    {{TEXT("Menu=A"), TEXT("Name=P"), TEXT("menu=B")}, "Menu=A|Name=P"},
	    {{TEXT("Menu=A")}, ""},
	    {{TEXT("Name=P")}, "Name=P"},
	    {{TEXT("MenuX=1"), TEXT("Menu="), TEXT("Menu=C")}, "MenuX=1|Menu="},
	};
	for (const FCase& C : Cases)
	{
		FURL URL(nullptr, TEXT("Map"), TRAVEL_Absolute);
		URL.Op.Empty();
		std::string Given;
		for (const TCHAR* Op : C.Ops)
		{
			new (URL.Op) FString(Op);
			Given += "?" + Narrow(Op);
		}
		appRemoveLastOption(URL, TEXT("Menu="));
		std::string Joined;
		for (INT i = 0; i < URL.Op.Num(); i++)
			Joined += (i ? "|" : "") + Narrow(*URL.Op(i));
		EXPECT_EQ(Joined, C.Options) << Given;
	}
}
