// The console, clipboard, speech, error and timing natives, and the game
// info's natives, against an engine that records the commands it runs and
// a viewport that records what it is asked to say and to load.
#include "NativesTestSupport.h"
#include "Object/HeadlessClient.h"

using namespace ZrNativesTest;

// An engine whose command chain records each command and answers "ran
// <command>".
class UNtConsoleEngine : public UEngine
{
	DECLARE_CLASS(UNtConsoleEngine, UEngine, CLASS_Transient, EngineTest)
public:
	// Commands in the order they reached Exec, refused ones included, so an empty list proves that
	// a command was stopped before the chain.
	std::vector<std::string> Commands;
	UNtConsoleEngine() {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		Commands.push_back(Narrow(Cmd));
		// The refusal check comes after the recording. A refused command counts as handled (1) and
		// writes nothing to Ar, so its caller gets an empty answer.
		if (appRefuseCommandFromCachedScript(Cmd))
			return 1;
		// Ten characters of the command are echoed: "get Engine.Engine Foo" answers "ran get
		// Engine", while "stat fps", with eight, comes back whole.
		Ar.Log(*(FString(TEXT("ran ")) + FString(Cmd).Left(10)));
		return 1;
	}
};
IMPLEMENT_CLASS(UNtConsoleEngine)

// A viewport that records speech and grammars.
class UNtSpeechViewport : public UViewport
{
	DECLARE_CLASS(UNtSpeechViewport, UViewport, CLASS_Transient, EngineTest)
public:
	// Grammars and spoken lines share this one list, so its size tells whether the viewport was
	// asked for anything at all.
	std::vector<std::string> Said;
	UNtSpeechViewport() {}
	void ReadInput(FLOAT /*DeltaSeconds*/) override {}
	void LoadSRGrammar(INT Index, const FString& Grammar) override
	{
		Said.push_back("grammar " + std::to_string(Index) + " " + Narrow(*Grammar));
	}
	void TextToSpeech(const FString& Text, FLOAT Volume) override
	{
		// The volume is written as a whole percentage, so 0.5 reads "50" and the tests can compare
		// plain strings.
		Said.push_back("say " + Narrow(*Text) + " " + std::to_string(INT(Volume * 100.f)));
	}
};
IMPLEMENT_CLASS(UNtSpeechViewport)

namespace
{
// The clock reading that SeamCycles hands out. Tests set it before each timing native, which makes
// the elapsed cycles exact instead of dependent on the machine.
DWORD GSeamCycles = 0;
DWORD SeamCycles()
{
	return GSeamCycles;
}

// Links an engine, a client and one viewport to the test level, the way natives reach them from an
// actor: Level->Engine, then Client, then Viewports. A test cuts one of these links to see what a
// native does without that part.
class ConsoleNativesTest : public FNativesTest
{
protected:
	UNtConsoleEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UNtSpeechViewport* Viewport = nullptr;
	// UTexture::__Client is static and outlives the test, so its old value is kept here for
	// TearDown.
	UClient* SavedClient = nullptr;

	void SetUp() override
	{
		// Has to come first: Level, which gets the engine below, belongs to the base fixture.
		FNativesTest::SetUp();
		Engine = ConstructObject<UNtConsoleEngine>(UNtConsoleEngine::StaticClass(), UObject::GetTransientPackage());
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UNtSpeechViewport>(UNtSpeechViewport::StaticClass(), Client);
		Client->Viewports.AddItem(Viewport);
		Engine->Client = Client;
		Level->Engine = Engine;
		SavedClient = UTexture::__Client;
	}
	void TearDown() override
	{
		UTexture::__Client = SavedClient;
		// Clocked leaves the seam installed, and a failed ASSERT can return from a test before its
		// own reset, so the reset here is the one that later tests rely on.
		GNativeCyclesSeam = nullptr;
		if (Level)
			Level->Engine = nullptr;
		// The links are cut through the fixture's own pointers, not through Level, so this also
		// works after a test has cleared Level->Engine or Engine->Client itself.
		Engine->Client = nullptr;
		Client->Viewports.Empty();
		FNativesTest::TearDown();
	}
	// Runs the console command native on A and returns its output. bLog has three cases: negative
	// leaves the optional argument out, 0 passes False and anything else passes True, so the
	// default can be tested apart from an explicit False.
	FString Console(AActor* A, const FString& Cmd, INT bLog = -1)
	{
		FString Out;
		EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecConsoleCommand")),
		                       [&](FScriptAssembler& S)
		                       {
			                       S.StringConst(*Cmd);
			                       if (bLog < 0)
				                       S.Nothing();
			                       else if (bLog)
				                       S.True();
			                       else
				                       S.False();
		                       },
		                       &Out));
		return Out;
	}
	// Runs Clock (Number 0) or UnClock (otherwise) with the clock reading at Cycles. The natives
	// change the variable they are given, so the actor's Radius serves as that variable: it is set
	// to Start, passed as an instance variable and read back afterwards.
	FLOAT Clocked(AActor* A, INT Number, FLOAT Start, DWORD Cycles)
	{
		Var<FLOAT>(A, NA->Radius) = Start;
		GSeamCycles = Cycles;
		GNativeCyclesSeam = &SeamCycles;
		const TCHAR* Row = Number ? TEXT("intAActorexecUnClock") : TEXT("intAActorexecClock");
		EXPECT_TRUE(CallNative(A, A, NativeOf(Row), [&](FScriptAssembler& S) { S.InstanceVar(NA->Radius); }, nullptr));
		return Var<FLOAT>(A, NA->Radius);
	}
};
} // namespace

TEST_F(ConsoleNativesTest, ConsoleCommandCutsLongCommandsAndReturnsTheOutput)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	EXPECT_EQ(Narrow(*Console(A, TEXT("get Engine.Engine Foo"))), "ran get Engine");
	ASSERT_EQ(Engine->Commands.size(), 1u);

	// 1500 characters (a script string of that length): the first 1000 run.
	FString Long;
	for (INT i = 0; i < 1500; i++)
		Long += TEXT("x");
	// Called directly with no calling function, so nothing marks the command as coming from a
	// cached script.
	appScriptConsoleCommand(Engine, nullptr, Long, 0);
	ASSERT_EQ(Engine->Commands.size(), 2u);
	EXPECT_EQ(Engine->Commands[1].size(), 1000u);

	// With the log flag the output goes to the log and nothing comes back.
	Log->Clear();
	// Exec still runs here; only the destination of its output differs. The next two checks look
	// for the text in the log and then, with the flag off, in the result.
	EXPECT_EQ(Narrow(*Console(A, TEXT("stat fps"), 1)), "");
	EXPECT_TRUE(Log->Has("Log: ran stat fps"));
	EXPECT_EQ(Narrow(*Console(A, TEXT("stat fps"), 0)), "ran stat fps");

	// No engine: nothing runs.
	Level->Engine = nullptr;
	EXPECT_EQ(Narrow(*Console(A, TEXT("stat fps"))), "");
	// Four commands so far: the get, the long one and two stat calls. The engine object is still
	// alive, so a fifth entry would show that the last command had run after all.
	EXPECT_EQ(Engine->Commands.size(), 4u);
}

TEST_F(ConsoleNativesTest, ConsoleCommandFromDownloadedScriptIsRefusedItsSettings)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	// The calling code comes from a package file of the download cache.
	USystem* SavedSys = GSys;
	// GSys is global and is put back at the end of the test. Keep to EXPECT in between, since a
	// failed ASSERT would return with the replacement still installed.
	GSys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	GSys->CachePath = TEXT("../Cache");
	ULinkerLoad* Linker = ConstructObject<ULinkerLoad>(ULinkerLoad::StaticClass(), UObject::GetTransientPackage());
	// The file name lies under CachePath, and the linker ties it to the function below; together
	// they make the function count as downloaded code.
	Linker->Filename = TEXT("../Cache/ABCDEF0123456789.qxx");
	// This local hides the fixture's Caller helper from here on, so the actor has to be made
	// before it.
	UFunction* Caller = ConstructObject<UFunction>(UFunction::StaticClass(), A->GetClass());
	Caller->SetLinker(Linker, INDEX_NONE);
	// The set command is refused and the get below passes, with the same caller and engine, so it
	// is the command that decides and not the caller alone.
	EXPECT_EQ(Narrow(*appScriptConsoleCommand(Engine, Caller, TEXT("set Engine.Engine Foo 1"), 0)), "");
	EXPECT_TRUE(Engine->Commands.empty()) << "refused before the engine's chain";
	EXPECT_EQ(Narrow(*appScriptConsoleCommand(Engine, Caller, TEXT("get Engine.Engine Foo"), 0)), "ran get Engine");
	// The mark ends with the call.
	EXPECT_FALSE(appCommandFromCachedScript());
	// The function lets go of the made-up linker before the test ends.
	Caller->SetLinker(nullptr, INDEX_NONE);
	GSys = SavedSys;
}

TEST_F(ConsoleNativesTest, ClipboardTextOfActorsAndOtherObjects)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	// At its class's defaults, but for what the clipboard leaves out.
	UClass* Class = A->GetClass();
	// The loop below overwrites every property, these included, so they are saved first to give
	// the actor its place in the level back.
	ALevelInfo* SavedLevel = A->Level;
	const FPointRegion SavedRegion = A->Region;
	APhysicsVolume* SavedVolume = A->PhysicsVolume;
	A->bScriptStarted = 1;
	BYTE* Defaults = Class->GetDefaults();
	// Copies the class defaults over the actor, property by property. The clipboard text lists
	// what differs from the defaults, so after this the actor block should be empty.
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Class); It; ++It)
		if (It->Port())
			It->CopyCompleteValue(reinterpret_cast<BYTE*>(A) + It->Offset, Defaults + It->Offset);
	// These values may now differ from the defaults, yet the expected text has no line for them:
	// the export has to leave them out.
	A->Level = SavedLevel;
	A->Region = SavedRegion;
	A->PhysicsVolume = SavedVolume;
	A->bScriptStarted = 1;
	const FString Text = appObjectClipboardText(A);
	const std::string Want = "Begin Map\r\nBegin Actor Class=NtActor Name=" + Narrow(A->GetName()) +
	                         "\r\nEnd Actor\r\nBegin Surface\r\nEnd Surface\r\nEnd Map\r\n";
	EXPECT_EQ(Narrow(*Text), Want);
	// Its four pieces are back.
	EXPECT_EQ(A->Level, SavedLevel);
	EXPECT_EQ(A->Region.Zone, SavedRegion.Zone);
	EXPECT_EQ(A->PhysicsVolume, SavedVolume);
	EXPECT_TRUE(A->bScriptStarted);

	// A changed property is one indented line.
	Var<FLOAT>(A, NA->Radius) = 5.f;
	const std::string Changed = Narrow(*appObjectClipboardText(A));
	// The match runs from the line break before Radius to End Actor, so it fixes the three-space
	// indent and the six decimals and allows no other property line after it.
	EXPECT_NE(Changed.find("\r\n   Radius=5.000000\r\nEnd Actor\r\n"), std::string::npos) << Changed;
	Var<FLOAT>(A, NA->Radius) = 0.f;

	// Another object: one object block.
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg, FName(TEXT("ClipMesh")));
	const std::string Obj = Narrow(*appObjectClipboardText(Mesh));
	// Searching backwards from position 0 can match only at the very start, so this is a prefix
	// test.
	EXPECT_EQ(Obj.rfind("Begin Object Class=StaticMesh Name=ClipMesh\r\n", 0), 0u);
	EXPECT_EQ(Obj.find("Begin Map"), std::string::npos);
	// Twelve characters: ten for "End Object" and two for the line break.
	EXPECT_EQ(Obj.substr(Obj.size() - 12), "End Object\r\n");

	// The native puts it on the program's clipboard; None leaves it.
	appClipboardCopy(TEXT("before"));
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecCopyObjectToClipboard")),
	                       [](FScriptAssembler& S) { S.NoObject(); }, nullptr));
	EXPECT_EQ(Narrow(*appClipboardPaste()), "before");
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecCopyObjectToClipboard")),
	                       [&](FScriptAssembler& S) { S.ObjectConst(Mesh); }, nullptr));
	EXPECT_EQ(Narrow(*appClipboardPaste()), Obj);
}

TEST_F(ConsoleNativesTest, ClockAndUnClockMeasureMillisecondsAcrossTheWrap)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	// Both cases span 2000012 cycles. The plain one is 2001012 - 1000; the other has 1296 cycles
	// left before 2^32 and then runs to 1998716. Less the 12 that the clock itself costs, 2000000
	// cycles at 1e-6 milliseconds each give 2.0.
	const struct
	{
		const char* Name;
		DWORD Start, End;
		FLOAT Want;
	} Cases[] = {
	    {"plain", 1000u, 2001012u, 2.0f},
	    {"across the wrap", 4294966000u, 1998716u, 2.0f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FLOAT Started = Clocked(A, 0, 0.f, C.Start);
		// The start value passes through a FLOAT, which cannot hold every large cycle count
		// exactly. A tolerance of 0.01 milliseconds leaves room for 10000 cycles of rounding.
		EXPECT_NEAR(Clocked(A, 1, Started, C.End), C.Want, 0.01f);
	}
	// A second UnClock converts again.
	const FLOAT Once = Clocked(A, 1, Clocked(A, 0, 0.f, 1000u), 2001012u);
	// The variable already holds about 2.0 milliseconds, but UnClock treats it as a cycle count: 2
	// + 1000012 - 12 cycles, times 1e-6, is about 1.000002.
	EXPECT_NEAR(Clocked(A, 1, Once, 1000012u), (Once + 1000000.f) * 1e-6f, 1e-4f);

	// The debug pair works on the ScriptDebug statistic.
	if (!GStats.DwordValues.IsValidIndex(GEngineStats.STATS_Game_ScriptDebug))
		GEngineStats.Init();
	// The statistic may already hold a count, so the checks compare differences and not totals.
	const DWORD Before = GStats.GetDword(GEngineStats.STATS_Game_ScriptDebug);
	GSeamCycles = 500;
	GNativeCyclesSeam = &SeamCycles;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecDebugClock")), [](FScriptAssembler&) {}, nullptr));
	// 1512 - 500 is 1012 cycles, and taking off the clock's own 12 leaves the 1000 expected below.
	GSeamCycles = 1512;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecDebugUnclock")), [](FScriptAssembler&) {}, nullptr));
	ASSERT_TRUE(GStats.DwordValues.IsValidIndex(GEngineStats.STATS_Game_ScriptDebug));
	EXPECT_EQ(GStats.GetDword(GEngineStats.STATS_Game_ScriptDebug) - Before, 1000u);
	// A pair closer together than the clock's own cost counts 0, not a
	// wrapped four seconds; an unclock without its clock counts nothing.
	const DWORD Mid = GStats.GetDword(GEngineStats.STATS_Game_ScriptDebug);
	GSeamCycles = 2000;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecDebugClock")), [](FScriptAssembler&) {}, nullptr));
	// Only 5 cycles apart: 5 - 12 is -7, which as a DWORD would be 4294967289, so the result has
	// to be held at 0.
	GSeamCycles = 2005;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecDebugUnclock")), [](FScriptAssembler&) {}, nullptr));
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecDebugUnclock")), [](FScriptAssembler&) {}, nullptr));
	EXPECT_EQ(GStats.GetDword(GEngineStats.STATS_Game_ScriptDebug), Mid);
	GNativeCyclesSeam = nullptr;
}

TEST_F(ConsoleNativesTest, ErrorLogsThroughTheFrameAndDestroysTheActor)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	// This native is looked up by its number, where the others in this file go by row name.
	EXPECT_TRUE(CallNative(A, A, NativeOf(233), [](FScriptAssembler& S) { S.StringConst(TEXT("went wrong")); },
	                       nullptr));
	EXPECT_TRUE(A->bDeleteMe);
	UBOOL Found = 0;
	// The text that the frame puts before the message is not compared in full. A matching line
	// starts with "Log: ", names the actor and has the message right after a closing bracket.
	for (const std::string& L : Log->Lines)
		if (L.rfind("Log: ", 0) == 0 && L.find(Narrow(A->GetName())) != std::string::npos &&
		    L.find(") went wrong") != std::string::npos)
			Found = 1;
	EXPECT_TRUE(Found);
}

TEST_F(ConsoleNativesTest, SpeechGoesToTheFirstViewport)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	// Speech finds its viewport through this static pointer, while the grammar native further down
	// goes through Engine->Client. TearDown restores it.
	UTexture::__Client = Client;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecTextToSpeech")),
	                       [](FScriptAssembler& S) { S.StringConst(TEXT("hello there")).FloatConst(0.5f); }, nullptr));
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecTextToSpeech")),
	                       [](FScriptAssembler& S) { S.StringConst(TEXT("quiet")).Nothing(); }, nullptr));
	ASSERT_EQ(Viewport->Said.size(), 2u);
	EXPECT_EQ(Viewport->Said[0], "say hello there 50");
	// With the volume left out, the viewport is handed 0 and not full volume.
	EXPECT_EQ(Viewport->Said[1], "say quiet 0");
}

TEST_F(ConsoleNativesTest, EngineStateNatives)
{
	AActor* A = Caller(FVector(0, 0, 0), 0);
	// Starts at 2, which is neither answer, so a native that writes no result fails the first
	// check.
	UBOOL Hidden = 2;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecShouldBeHidden")), [](FScriptAssembler&) {}, &Hidden));
	EXPECT_FALSE(Hidden);
	A->GetClass()->ClassFlags |= 0x00400000;
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecShouldBeHidden")), [](FScriptAssembler&) {}, &Hidden));
	// The class is shared by its other actors, so the flag is cleared before the result is
	// checked. Hidden was 0 after the first call, so only the flag can have raised it.
	A->GetClass()->ClassFlags &= ~0x00400000u;
	EXPECT_TRUE(Hidden);
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecResetStaticFilterState")), [](FScriptAssembler&) {},
	                       nullptr));
}

TEST_F(ConsoleNativesTest, InitWeaponFiresStartsTheModesThatAreSet)
{
	AWeapon* W = Place<AWeapon>(AWeapon::StaticClass(), FVector(0, 0, 0), 0);
	W->WeaponFires[0] = ConstructObject<UWeaponFire>(UWeaponFire::StaticClass(), W);
	W->WeaponFires[1] = nullptr;
	// Without this check, a state frame that existed from the start would let the test pass with a
	// native that does nothing.
	ASSERT_EQ(W->WeaponFires[0]->GetStateFrame(), nullptr);
	// Weapon natives are found through a lookup function of their own. The empty second mode has
	// to be skipped, not started.
	EXPECT_TRUE(CallNative(W, W, NativeOf(TEXT("intAWeaponexecInitWeaponFires"), &appFindEngineWeaponNative),
	                       [](FScriptAssembler&) {}, nullptr));
	EXPECT_NE(W->WeaponFires[0]->GetStateFrame(), nullptr);
	EXPECT_EQ(W->WeaponFires[1], nullptr);
}

TEST_F(ConsoleNativesTest, KillMessagesFillTheFirstPlaceholders)
{
	// %k is filled before %o, each only at its first place and only in lower case. With "%o" as
	// the killer, "%k killed %o" first becomes "%o killed %o"; the victim then fills the first %o,
	// giving "Bob killed %o". An empty killer still uses up its placeholder, which leaves the
	// leading space.
	const struct
	{
		const TCHAR* Killer;
		const TCHAR* Template;
		const char* Want;
	} Cases[] = {
	    {TEXT("Ann"), TEXT("%k killed %o"), "Ann killed Bob"},
	    {TEXT("Ann"), TEXT("%o was killed by %k"), "Bob was killed by Ann"},
	    {TEXT("Ann"), TEXT("%k and %k"), "Ann and %k"},
	    {TEXT("%o"), TEXT("%k killed %o"), "Bob killed %o"},
	    {TEXT("Ann"), TEXT("%K killed %O"), "%K killed %O"},
	    {TEXT("Ann"), TEXT("killed by %k"), "killed by Ann"},
	    {TEXT("Ann"), TEXT(""), ""},
	    {TEXT(""), TEXT("%k killed %o"), " killed Bob"},
	};
	AGameInfo* Game = Place<AGameInfo>(AGameInfo::StaticClass(), FVector(0, 0, 0), 0);
	const Native Parse = NativeOf(TEXT("intAGameInfoexecParseKillMessage"), &appFindEngineGameInfoNative);
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(Narrow(C.Template));
		FString Out;
		EXPECT_TRUE(CallNative(Game, Game, Parse,
		                       [&](FScriptAssembler& S)
		                       { S.StringConst(C.Killer).StringConst(TEXT("Bob")).StringConst(C.Template); },
		                       &Out));
		EXPECT_EQ(Narrow(*Out), C.Want);
	}
}

TEST_F(ConsoleNativesTest, GameInfoNetworkNumberAndGrammar)
{
	AGameInfo* Game = Place<AGameInfo>(AGameInfo::StaticClass(), FVector(0, 0, 0), 0);
	// Starts with a text so that the empty result can only have been written by the native.
	FString Number = TEXT("unset");
	EXPECT_TRUE(CallNative(Game, Game, NativeOf(TEXT("intAGameInfoexecGetNetworkNumber"), &appFindEngineGameInfoNative),
	                       [](FScriptAssembler&) {}, &Number));
	EXPECT_EQ(Narrow(*Number), "") << "no net driver";

	const Native Grammar = NativeOf(TEXT("intAGameInfoexecLoadSRGrammar"), &appFindEngineGameInfoNative);
	EXPECT_TRUE(CallNative(Game, Game, Grammar, [](FScriptAssembler& S) { S.StringConst(TEXT("<g/>")); }, nullptr));
	// An ASSERT, because the next line reads entry 0 and would run past the end of an empty list.
	ASSERT_EQ(Viewport->Said.size(), 1u);
	EXPECT_EQ(Viewport->Said[0], "grammar 0 <g/>");
	// A dedicated server: no client, nothing asked.
	Engine->Client = nullptr;
	EXPECT_TRUE(CallNative(Game, Game, Grammar, [](FScriptAssembler& S) { S.StringConst(TEXT("<h/>")); }, nullptr));
	EXPECT_EQ(Viewport->Said.size(), 1u);
}
