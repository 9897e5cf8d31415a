// The input object: key names, aliases, input variables, the held-key
// filter, the binding command language, joystick axes, the per-frame pass,
// and the engine's routing through the interaction master.
#include "Actor/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The list is a function-local static because the viewport that fills it is made by the object
// system and has no link to the fixture. It outlives each test, so SetUp empties it.
std::vector<std::string>& ChainLines()
{
	static std::vector<std::string> Lines;
	return Lines;
}
} // namespace

// A viewport whose command chain records each line, then offers it to the
// input object (as the chain does first).
class UInputTestViewport : public UViewport
{
	DECLARE_CLASS(UInputTestViewport, UViewport, CLASS_Transient, EngineTest)
public:
	UInputTestViewport() {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		// Recorded before the input object sees it, so a line the input object refuses is in the
		// list too.
		ChainLines().push_back(ZrActorTest::Narrow(Cmd));
		return Input && Input->Exec(Cmd, Ar);
	}
};
IMPLEMENT_CLASS(UInputTestViewport)

class UInputTestClient : public UClient
{
	DECLARE_CLASS(UInputTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UInputTestClient() {}
};
IMPLEMENT_CLASS(UInputTestClient)

// A global interaction whose native key hook consumes one key.
class UInputTestInteraction : public UInteraction
{
	DECLARE_CLASS(UInputTestInteraction, UInteraction, CLASS_Transient, EngineTest)
public:
	// A key is a BYTE, 0 to 255, so the default -1 matches none and the hook consumes nothing
	// until a test sets a code.
	INT ConsumeKey = -1;
	INT Ticks = 0;
	UInputTestInteraction() {}
	UBOOL NativeKeyEvent(BYTE& Key, BYTE&, FLOAT) override { return Key == ConsumeKey; }
	void NativeTick(FLOAT) override { Ticks++; }
};
IMPLEMENT_CLASS(UInputTestInteraction)

namespace
{
// A controller class with input variables: two buttons, two axes, and a
// byte and a float without the input flag.
struct FInputController
{
	UClass* Class = nullptr;
	// Builds the script class on the first call and hands out the same one afterwards. The class
	// is rooted because a plain static pointer does not keep it from garbage collection between
	// tests.
	static FInputController& Get()
	{
		static FInputController* C = nullptr;
		if (!C)
		{
			C = new FInputController();
			FScriptClassBuilder B(TEXT("InputTestScripts"), TEXT("InputTestController"),
			                      APlayerController::StaticClass());
			// The flag and the type decide together: a flagged byte is found as a button, a
			// flagged float as an axis. The last two properties lack the flag, so neither lookup
			// may return them.
			B.AddProperty(TEXT("bFire"), FSkType::Byte(), CPF_InputVariable);
			B.AddProperty(TEXT("bToggle"), FSkType::Byte(), CPF_InputVariable);
			B.AddProperty(TEXT("aBaseY"), FSkType::Float(), CPF_InputVariable);
			B.AddProperty(TEXT("aTurn"), FSkType::Float(), CPF_InputVariable);
			B.AddProperty(TEXT("bPlain"), FSkType::Byte());
			B.AddProperty(TEXT("aPlain"), FSkType::Float());
			EXPECT_TRUE(B.Finish()) << ZrActorTest::Narrow(*B.GetError());
			C->Class = B.GetClass();
			C->Class->AddToRoot();
		}
		return *C;
	}
};

class FInputTest : public testing::Test
{
protected:
	UBOOL SavedRunning = 0;
	UGameEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* Controller = nullptr;
	UInput* Input = nullptr;
	FStringOutputDevice Out;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		UInputTestViewport::StaticClass();
		UInputTestInteraction::StaticClass();
		UInputTestClient::StaticClass();
		SavedRunning = GIsRunning;
		// The engine's InputEvent does nothing while this is 0, so Event would have no effect.
		// TearDown puts the old value back.
		GIsRunning = 1;
		UObject* Transient = UObject::GetTransientPackage();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		Client = ConstructObject<UClient>(UInputTestClient::StaticClass(), Transient);
		Client->Init(Engine);
		Engine->Client = Client;
		Viewport = ConstructObject<UViewport>(UInputTestViewport::StaticClass(), Client);
		Controller = ConstructObject<APlayerController>(FInputController::Get().Class, Transient);
		Viewport->Actor = Controller;
		// Borrowed from the viewport, which has its input object once constructed. The pointer is
		// good only as long as the viewport is.
		Input = Viewport->Input;
		for (UObject* Obj : std::initializer_list<UObject*>{Engine, Client, Viewport, Controller})
			Obj->AddToRoot();
		Input->Init(Viewport);
		ChainLines().clear();
	}
	void TearDown() override
	{
		// The links are cut before anything is destroyed, so that viewport, client and engine no
		// longer point at objects about to go. The viewport goes before the client, which is its
		// outer.
		Client->InteractionMaster = nullptr;
		Viewport->Actor = nullptr;
		Engine->Client = nullptr;
		for (UObject* Obj : std::initializer_list<UObject*>{Engine, Client, Viewport, Controller})
			Obj->RemoveFromRoot();
		Viewport->ConditionalDestroy();
		Client->ConditionalDestroy();
		GIsRunning = SavedRunning;
	}
	// Returns the controller's own variable, so tests can both read and set it. The lookup result
	// is dereferenced unchecked: Name must be a flagged byte of the test controller, and for Axis
	// below a flagged float.
	BYTE& Button(const TCHAR* Name) { return *Input->FindButtonName(Controller, Name); }
	FLOAT& Axis(const TCHAR* Name) { return *Input->FindAxisName(Controller, Name); }
	// An unknown name fails the test but still returns IK_None, so the caller runs on with that
	// code.
	EInputKey Code(const TCHAR* Name)
	{
		EInputKey K = IK_None;
		EXPECT_TRUE(Input->FindKeyName(Name, K)) << ZrActorTest::Narrow(Name);
		return K;
	}
	void Bind(const TCHAR* Key, const TCHAR* Text) { Input->KeyBindings[Code(Key)] = Text; }
	// Goes in through the engine, not straight to the input object, so an interaction master set
	// on the client gets the key before the bindings do.
	void Event(const TCHAR* Key, EInputAction Action, FLOAT Delta = 0.f)
	{
		Engine->InputEvent(Viewport, Code(Key), Action, Delta);
	}
};
} // namespace

TEST_F(FInputTest, KeyNamesAndLookups)
{
	EXPECT_STREQ(ZrActorTest::Narrow(Input->GetKeyName(EInputKey(0x41))).c_str(), "A");
	EXPECT_STREQ(ZrActorTest::Narrow(Input->GetKeyName(EInputKey(255))).c_str(), "");
	// 300 lies past the last one-byte code, 255; the lookup must answer with empty text.
	EXPECT_STREQ(ZrActorTest::Narrow(Input->GetLocalizedKeyName(EInputKey(300))).c_str(), "");
	EInputKey K = IK_None;
	// Key names are found whatever their case. F12 is 0x7B, so F24, twelve further on, is 0x87.
	ASSERT_TRUE(Input->FindKeyName(TEXT("f24"), K));
	EXPECT_EQ(INT(K), 0x87);
	EXPECT_FALSE(Input->FindKeyName(TEXT("NoSuchKeyAnywhere"), K));
	// The localized name may differ from the plain one: 0x87 is found as F24 above but shown as
	// AppleCmd.
	EXPECT_STREQ(ZrActorTest::Narrow(Input->GetLocalizedKeyName(EInputKey(0x87))).c_str(), "AppleCmd");
	EXPECT_STREQ(ZrActorTest::Narrow(Input->GetLocalizedKeyName(EInputKey(0x12))).c_str(), "Option");
	// The codes the pump and the axes rely on have their names.
	const struct
	{
		INT Code;
		const char* Name;
	} Fixed[] = {{0x01, "LeftMouse"}, {0x0D, "Enter"}, {0x20, "Space"}, {0x7B, "F12"}, {0xE4, "MouseX"},
	             {0xEC, "MouseWheelUp"}, {0xF0, "JoyX"}, {0xEB, "JoySlider2"}, {0xD7, "JoyPovRight"}};
	for (const auto& F : Fixed)
		EXPECT_STREQ(ZrActorTest::Narrow(Input->GetKeyName(EInputKey(F.Code))).c_str(), F.Name);

	// Aliases: the lower index wins; no alias gives the empty text.
	Input->Aliases[3].Alias = FName(TEXT("Jump"));
	Input->Aliases[3].Command = TEXT("first");
	Input->Aliases[7].Alias = FName(TEXT("Jump"));
	Input->Aliases[7].Command = TEXT("second");
	EXPECT_EQ(ZrActorTest::Narrow(*Input->TranslateAlias(TEXT("jump"))), "first");
	EXPECT_EQ(Input->TranslateAlias(TEXT("NoAliasOfThisName")).Len(), 0);

	// Input variables by kind.
	EXPECT_NE(Input->FindButtonName(Controller, TEXT("bFire")), nullptr);
	EXPECT_EQ(Input->FindButtonName(Controller, TEXT("aBaseY")), nullptr);
	EXPECT_EQ(Input->FindAxisName(Controller, TEXT("bFire")), nullptr);
	EXPECT_EQ(Input->FindButtonName(Controller, TEXT("bPlain")), nullptr);
	EXPECT_EQ(Input->FindAxisName(Controller, TEXT("aPlain")), nullptr);

	// IsBoundTo: an empty command and an unbound key match.
	EXPECT_TRUE(Input->IsBoundTo(TEXT(""), 0x41));
	Bind(TEXT("A"), TEXT("Jump"));
	EXPECT_TRUE(Input->IsBoundTo(TEXT("JUMP"), 0x41));
}

TEST_F(FInputTest, ResetInputZeroesEveryInputVariable)
{
	Button(TEXT("bFire")) = 7;
	Axis(TEXT("aTurn")) = 3.f;
	// The reset must clear held keys as well as variables: a key left marked as down would have
	// its next press dropped as a repeat.
	Input->KeyDownStates[0x41] = 1;
	Input->ResetInput();
	EXPECT_EQ(Button(TEXT("bFire")), 0);
	EXPECT_EQ(Axis(TEXT("aTurn")), 0.f);
	EXPECT_EQ(Input->KeyDownStates[0x41], 0);
}

TEST_F(FInputTest, PreProcessFiltersRepeatedPressesAndStrayReleases)
{
	// The steps run on one key and build on each other, so their order matters. The first press
	// marks the key down and passes, the second is dropped; a hold passes and changes nothing; the
	// first release clears the mark, the second finds it clear and is dropped.
	const struct
	{
		EInputAction Action;
		UBOOL Passes;
		BYTE Down;
	} Steps[] = {{IST_Press, 1, 1}, {IST_Press, 0, 1}, {IST_Hold, 1, 1}, {IST_Release, 1, 0}, {IST_Release, 0, 0}};
	for (const auto& S : Steps)
	{
		EXPECT_EQ(Input->PreProcess(EInputKey(0x41), S.Action, 0.f), S.Passes) << INT(S.Action);
		EXPECT_EQ(Input->KeyDownStates[0x41], S.Down);
	}
}

TEST_F(FInputTest, ButtonAndAxisBindingPressHoldRelease)
{
	Bind(TEXT("Space"), TEXT("Button bFire|Axis aBaseY Speed=2"));
	Event(TEXT("Space"), IST_Press);
	// The bar splits a binding into pieces, and each goes down the viewport's chain as a line of
	// its own, in order. The press sets the button but adds nothing to the axis, which moves only
	// while the key is held.
	EXPECT_EQ(ChainLines(), std::vector<std::string>({"Button bFire", "Axis aBaseY Speed=2"}));
	EXPECT_EQ(Button(TEXT("bFire")), 1);
	EXPECT_EQ(Axis(TEXT("aBaseY")), 0.f);
	// Each frame the key is held: the axis grows by time x speed, and the
	// scaling pass multiplies by 20 / time.
	Input->ReadInput(0.25f, *GLog);
	// The hold adds 0.25 x 2 = 0.5, and scaling by 20 / 0.25 = 80 makes it 40.
	EXPECT_FLOAT_EQ(Axis(TEXT("aBaseY")), 0.5f * 20.f / 0.25f);
	EXPECT_EQ(Button(TEXT("bFire")), 1);
	// Cleared by hand so that the pass after the release shows whether the key still adds
	// anything.
	Axis(TEXT("aBaseY")) = 0.f;
	Event(TEXT("Space"), IST_Release);
	EXPECT_EQ(Button(TEXT("bFire")), 0);
	Input->ReadInput(0.25f, *GLog);
	EXPECT_EQ(Axis(TEXT("aBaseY")), 0.f);
	// -1 zeroes the axes and runs no holds; a frame of no time keeps them
	// finite.
	Event(TEXT("Space"), IST_Press);
	// Space is not bound to aTurn, so this shows that the -1 pass clears axes no held key drives.
	Axis(TEXT("aTurn")) = 4.f;
	Input->ReadInput(-1.f, *GLog);
	EXPECT_EQ(Axis(TEXT("aTurn")), 0.f);
	EXPECT_EQ(Axis(TEXT("aBaseY")), 0.f);
	// Space is still held here. With a time of 0 a plain 20 / time would be infinite, and infinity
	// times an axis of 0 is not a number.
	Input->ReadInput(0.f, *GLog);
	EXPECT_TRUE(std::isfinite(Axis(TEXT("aBaseY"))));
}

TEST_F(FInputTest, OnReleaseAndAltModeLines)
{
	// A press sends an OnRelease piece down the chain whole, and the release sends what follows
	// the word. With alt mode on, the OnAltMode piece runs in place of the ordinary one; a binding
	// without such a piece runs as usual.
	const struct
	{
		const TCHAR* Binding;
		UBOOL AltMode;
		std::vector<std::string> Press, Release;
	} Cases[] = {
	    {TEXT("OnRelease shot B"), 0, {"OnRelease shot B"}, {"shot B"}},
	    {TEXT("one|OnAltMode two"), 0, {"one"}, {}},
	    {TEXT("one|OnAltMode two"), 1, {"two"}, {}},
	    {TEXT("one|three"), 1, {"one", "three"}, {}},
	};
	for (const auto& C : Cases)
	{
		Input->bAltModeActive = C.AltMode;
		Input->KeyBindings[0x4B] = C.Binding;
		ChainLines().clear();
		Input->Process(*GLog, EInputKey(0x4B), IST_Press, 0.f);
		EXPECT_EQ(ChainLines(), C.Press) << ZrActorTest::Narrow(C.Binding);
		ChainLines().clear();
		Input->Process(*GLog, EInputKey(0x4B), IST_Release, 0.f);
		EXPECT_EQ(ChainLines(), C.Release) << ZrActorTest::Narrow(C.Binding);
		// Must be clear again after the press and release, whichever pieces ran.
		EXPECT_FALSE(Input->bAltModeCommand);
	}
	Input->bAltModeActive = 0;
	// ALTMODE HOLD toggles on press and release, PRESS on press only.
	Input->KeyBindings[0x4B] = TEXT("ALTMODE HOLD");
	Input->Process(*GLog, EInputKey(0x4B), IST_Press, 0.f);
	EXPECT_TRUE(Input->bAltModeActive);
	Input->Process(*GLog, EInputKey(0x4B), IST_Release, 0.f);
	EXPECT_FALSE(Input->bAltModeActive);
	// One toggle only: the press turns alt mode on and the release leaves it on, where HOLD above
	// turned it off again.
	Input->KeyBindings[0x4B] = TEXT("ALTMODE PRESS");
	Input->Process(*GLog, EInputKey(0x4B), IST_Press, 0.f);
	Input->Process(*GLog, EInputKey(0x4B), IST_Release, 0.f);
	EXPECT_TRUE(Input->bAltModeActive);
	Input->bAltModeActive = 0;
	// Stands in for the action a key event would supply. ALTMODE without HOLD or PRESS still
	// counts as handled: Exec returns true and the complaint goes to the output.
	Input->CurrentAction = IST_Press;
	EXPECT_TRUE(Input->Exec(TEXT("ALTMODE"), Out));
	EXPECT_NE(Out.InStr(TEXT("Bad AltMode command")), -1);
	Input->CurrentAction = IST_None;
}

TEST_F(FInputTest, AxisArithmeticAndCount)
{
	// With SpeedBase, Speed is a stick position and the expected factor matches (0.3 - 0.1) / (0.5
	// - 0.1) = 0.5, giving 0.5 x 300 x 0.5 = 75; a position inside the dead zone gives 0. Speed
	// -0.3 with Invert -1 comes out positive again. Without SpeedBase, a hold gives 0.5 x 2 x -1 =
	// -1, and an axis event 5 x 2 x 0.01 = 0.1. A press adds nothing.
	const struct
	{
		const TCHAR* Line;
		EInputAction Action;
		FLOAT Delta, Expected;
	} Cases[] = {
	    {TEXT("Axis aTurn Speed=0.3 SpeedBase=300 DeadZone=0.1"), IST_Hold, 0.5f, 0.5f * 300.f * 0.5f},
	    {TEXT("Axis aTurn Speed=0.05 SpeedBase=300 DeadZone=0.1"), IST_Hold, 0.5f, 0.f},
	    {TEXT("Axis aTurn Speed=0.3 SpeedBase=300 DeadZone=0.5"), IST_Hold, 0.5f, 0.f},
	    {TEXT("Axis aTurn Speed=-0.3 SpeedBase=300 DeadZone=0.1 Invert=-1"), IST_Hold, 0.5f, 0.5f * 300.f * 0.5f},
	    {TEXT("Axis aTurn Speed=2"), IST_Axis, 5.f, 0.1f},
	    {TEXT("Axis aTurn Speed=2 Invert=-1"), IST_Hold, 0.5f, -1.f},
	    {TEXT("Axis aTurn Speed=2"), IST_Press, 0.5f, 0.f},
	};
	for (const auto& C : Cases)
	{
		// Axis commands add to the variable, so each row starts from 0.
		Axis(TEXT("aTurn")) = 0.f;
		Input->CurrentAction = C.Action;
		Input->CurrentDelta = C.Delta;
		EXPECT_TRUE(Input->Exec(C.Line, Out));
		EXPECT_NEAR(Axis(TEXT("aTurn")), C.Expected, 1e-4) << ZrActorTest::Narrow(C.Line);
	}
	Input->CurrentAction = IST_None;
	Input->CurrentDelta = 0.f;
	// The counter is a byte, so one more than 255 wraps to 0.
	Button(TEXT("bToggle")) = 255;
	EXPECT_TRUE(Input->Exec(TEXT("COUNT bToggle"), Out));
	EXPECT_EQ(Button(TEXT("bToggle")), 0);
	// Typed by hand (no action): buttons do not change, COUNT does.
	EXPECT_TRUE(Input->Exec(TEXT("BUTTON bFire"), Out));
	EXPECT_EQ(Button(TEXT("bFire")), 0);
	EXPECT_TRUE(Input->Exec(TEXT("BUTTON NoSuchButton"), Out));
	// A bad name is still a handled command. Out gathers the text of all calls in the test, so the
	// message is searched for, not compared whole.
	EXPECT_NE(Out.InStr(TEXT("Bad Button command")), -1);
	EXPECT_TRUE(Input->Exec(TEXT("AXIS NoSuchAxis Speed=1"), Out));
	EXPECT_NE(Out.InStr(TEXT("NoSuchAxis Speed=1 Bad Axis command")), -1);
}

TEST_F(FInputTest, QueriesAndAliases)
{
	Bind(TEXT("F"), TEXT("Fire"));
	Bind(TEXT("G"), TEXT("fire"));
	Bind(TEXT("H"), TEXT("FireMore"));
	// Handled and Output are separate answers: an unknown key name is not handled, while the
	// unbound key Q is handled with empty text. The binding queries compare the whole text without
	// regard to case, so F and G match "fire" and H does not. FINDKEYBINDS takes a partial text
	// and lists commands, not keys, with "Fire" and "fire" given once.
	const struct
	{
		const TCHAR* Cmd;
		UBOOL Handled;
		const char* Output; // what the command logs
	} Cases[] = {
	    {TEXT("KEYNUMBER F"), 1, "70"},
	    {TEXT("KEYNUMBER NoSuchKeyName"), 0, ""},
	    {TEXT("KEYNAME 72"), 1, "H"},
	    {TEXT("LOCALIZEDKEYNAME 18"), 1, "Option"},
	    {TEXT("KEYBINDING H"), 1, "FireMore"},
	    {TEXT("KEYBINDING Q"), 1, ""},
	    {TEXT("COUNTBINDINGTOKEY fire"), 1, "2"},
	    {TEXT("BINDINGTOKEY FIRE"), 1, "F,G"},
	    {TEXT("FINDKEYBINDS fi"), 1, "Fire,FireMore"},
	    {TEXT("NoSuchCommandOrAlias"), 0, ""},
	};
	for (const auto& C : Cases)
	{
		FStringOutputDevice Lines;
		EXPECT_EQ(Input->Exec(C.Cmd, Lines), C.Handled) << ZrActorTest::Narrow(C.Cmd);
		EXPECT_EQ(ZrActorTest::Narrow(*Lines), C.Output) << ZrActorTest::Narrow(C.Cmd);
	}
	// An alias that names an alias: the inner one is not resolved.
	Input->Aliases[0].Alias = FName(TEXT("Outer"));
	Input->Aliases[0].Command = TEXT("Inner");
	Input->Aliases[1].Alias = FName(TEXT("Inner"));
	Input->Aliases[1].Command = TEXT("COUNT bToggle");
	// Outer counts as handled although the text it stands for does nothing, so the counter stays
	// 0. Running Inner directly then raises it to 1.
	EXPECT_TRUE(Input->Exec(TEXT("Outer"), Out));
	EXPECT_EQ(Button(TEXT("bToggle")), 0);
	EXPECT_TRUE(Input->Exec(TEXT("Inner"), Out));
	EXPECT_EQ(Button(TEXT("bToggle")), 1);
	// The flag is static, so a value left set would carry over to other input objects and later
	// tests.
	EXPECT_FALSE(UInput::InAlias);
}

TEST_F(FInputTest, DirectAxisRunsEveryPiece)
{
	// The empty piece between the two bars must not stop the aBaseY piece after it from running.
	Input->KeyBindings[IK_JoyX] = TEXT("Axis aTurn SpeedBase=100||Axis aBaseY SpeedBase=10");
	Input->DirectAxis(IK_JoyX, 0.5f, 0.1f);
	// A position of 0.5 with no dead zone counts as full, factor 1, so 0.1 seconds at base 100
	// gives 10, and at base 10 gives 1.
	EXPECT_NEAR(Axis(TEXT("aTurn")), 0.1f * 100.f * 1.f, 1e-4);
	EXPECT_NEAR(Axis(TEXT("aBaseY")), 0.1f * 10.f * 1.f, 1e-4);
	EXPECT_EQ(Input->CurrentAction, IST_None);
}

// A global interaction that consumes K keeps K's binding from running; the
// release still clears K's held state.
TEST_F(FInputTest, ConsumedKeysSkipTheBindingsButReleaseTheKey)
{
	UInteractionMaster* Master =
	    ConstructObject<UInteractionMaster>(UInteractionMaster::StaticClass(), UObject::GetTransientPackage());
	Master->Client = Client;
	Client->InteractionMaster = Master;
	UInputTestInteraction* Grabber =
	    ConstructObject<UInputTestInteraction>(UInputTestInteraction::StaticClass(), UObject::GetTransientPackage());
	Grabber->bUseNativeHooks = 1;
	Grabber->bInputEnabled = 1;
	Grabber->bTickEnabled = 1;
	Grabber->ConsumeKey = 0x4B;
	Master->GlobalInteractionList.AddItem(Grabber);

	Bind(TEXT("K"), TEXT("Button bFire"));
	Bind(TEXT("L"), TEXT("Button bToggle"));
	// Set by hand so that the release has a mark to clear, whatever the consumed press does with
	// it.
	Input->KeyDownStates[0x4B] = 1;
	Event(TEXT("K"), IST_Press);
	EXPECT_EQ(Button(TEXT("bFire")), 0);
	EXPECT_TRUE(ChainLines().empty());
	// The grabber looks only at the key, not the action, so it consumes this release too; the held
	// mark must go all the same, or K would seem stuck down.
	Event(TEXT("K"), IST_Release);
	EXPECT_EQ(Input->KeyDownStates[0x4B], 0);
	// L is not the consumed key, so its binding runs and its held mark is set, which the check
	// with the engine stopped relies on.
	Event(TEXT("L"), IST_Press);
	EXPECT_EQ(Button(TEXT("bToggle")), 1);
	EXPECT_EQ(Input->KeyDownStates[0x4C], 1);

	// Ticks reach native hooks with the tick flag only.
	Master->MasterProcessTick(0.1f);
	Grabber->bTickEnabled = 0;
	Master->MasterProcessTick(0.1f);
	EXPECT_EQ(Grabber->Ticks, 1);
	// Nothing runs while the engine is not running.
	GIsRunning = 0;
	EXPECT_FALSE(Engine->InputEvent(Viewport, EInputKey(0x4C), IST_Release, 0.f));
	EXPECT_EQ(Input->KeyDownStates[0x4C], 1);
	GIsRunning = 1;
	Master->GlobalInteractionList.Empty();
	Client->InteractionMaster = nullptr;
}

// The level's tick ticks the client's interactions once per level tick.
TEST_F(FInputTest, TheLevelTickTicksTheInteractions)
{
	// These memory stacks are global to the process. A chunk size of 0 means not yet set up, and
	// the test keeps another test's setup from being repeated.
	if (!GMem.GetDefaultChunkSize())
		GMem.Init(65536);
	if (!GEngineMem.GetDefaultChunkSize())
		GEngineMem.Init(65536);
	UInteractionMaster* Master =
	    ConstructObject<UInteractionMaster>(UInteractionMaster::StaticClass(), UObject::GetTransientPackage());
	Master->Client = Client;
	UInputTestInteraction* Ticker =
	    ConstructObject<UInputTestInteraction>(UInputTestInteraction::StaticClass(), UObject::GetTransientPackage());
	Ticker->bUseNativeHooks = 1;
	Ticker->bTickEnabled = 1;
	Master->GlobalInteractionList.AddItem(Ticker);
	ULevel* Level =
	    ULevel::CreateLevel(UObject::CreatePackage(nullptr, TEXT("InputTickLevel")), NAME_None, nullptr, 1);
	Level->GetLevelInfo()->TimeDilation = 1.f;
	// The level is created without an engine; this link leads its tick to the client and so to the
	// interaction master.
	Level->Engine = Engine;
	// No interaction master: nothing to tick.
	Level->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Ticker->Ticks, 0);
	// Linked only after the first tick, which shows that a client without a master is tolerated.
	// The two ticks that follow give the count of 2.
	Client->InteractionMaster = Master;
	Level->Tick(LEVELTICK_All, 0.1f);
	Level->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Ticker->Ticks, 2);
	// Nothing here destroys the level, so it must not keep pointing at the fixture's engine, which
	// TearDown unroots.
	Level->Engine = nullptr;
	Master->GlobalInteractionList.Empty();
	Client->InteractionMaster = nullptr;
}
