// The SDL viewport's event pump on SDL's dummy video driver: events pushed
// into SDL's queue come out as the engine's input events, typed characters
// and mouse deltas.
#include "TestSupport.h"
#include "WindowTestSupport.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

// An engine that records what the viewport hands it.
class USDLInputTestEngine : public UEngine
{
	DECLARE_CLASS(USDLInputTestEngine, UEngine, CLASS_Transient, SDLDrvTest)
public:
	// Belongs to the fixture. The handlers use it without a null check, so it must be set before
	// the client is given this engine.
	std::vector<std::string>* Events = nullptr;
	USDLInputTestEngine() {}
	// Calls UObject::Destroy directly and so passes over any teardown of UEngine's own.
	void Destroy() override { UObject::Destroy(); }
	// Writes the key in hex, then the action and the delta. In the expected lines action 1 is a
	// press, 3 a release and 4 an axis movement, so "Event 41 1 0" is key 41 going down.
	UBOOL InputEvent(UViewport*, EInputKey Key, EInputAction Action, FLOAT Delta) override
	{
		char Line[64];
		snprintf(Line, sizeof(Line), "Event %02X %d %g", unsigned(Key), int(Action), double(Delta));
		Events->push_back(Line);
		return 0;
	}
	// Both numbers are hex: "Key 61 0061" is a typed 'a', with its key code and then its Unicode
	// value.
	UBOOL Key(UViewport*, EInputKey Key, TCHAR Unicode) override
	{
		char Line[64];
		snprintf(Line, sizeof(Line), "Key %02X %04X", unsigned(Key), unsigned(Unicode));
		Events->push_back(Line);
		return 0;
	}
	void MouseDelta(UViewport*, DWORD, FLOAT DX, FLOAT DY) override
	{
		char Line[64];
		snprintf(Line, sizeof(Line), "Mouse %g %g", double(DX), double(DY));
		Events->push_back(Line);
	}
};
IMPLEMENT_CLASS(USDLInputTestEngine)

namespace
{
// The time in seconds that the viewport sees. It moves only when a test sets it, so key repeats
// don't depend on how fast the test runs.
DOUBLE GNow = 0.0;
DOUBLE TestClock()
{
	return GNow;
}

class FSDLInputTest : public testing::Test
{
protected:
	std::vector<std::string> Events;
	USDLClient* Client = nullptr;
	USDLViewport* Viewport = nullptr;
	USDLInputTestEngine* Engine = nullptr;
	APlayerController* Controller = nullptr;

	void SetUp() override
	{
		EnsureWindowObjects();
		USDLInputTestEngine::StaticClass();
		unsetenv("DISPLAY");
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		UObject* Transient = UObject::GetTransientPackage();
		Client = ConstructObject<USDLClient>(USDLClient::StaticClass(), Transient);
		Client->Init(nullptr);
		Engine = ConstructObject<USDLInputTestEngine>(USDLInputTestEngine::StaticClass(), Transient);
		Engine->Events = &Events;
		Client->Engine = Engine;
		// Lets mouse motion through without a grab. The mouse test sets it back to 1 to see motion
		// dropped.
		Client->IgnoreUngrabbedMouse = 0;
		Client->AllowUnicodeKeys = 0;
		Viewport = static_cast<USDLViewport*>(Client->NewViewport(FName(TEXT("InputViewport"))));
		Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Viewport->Actor = Controller;
		Viewport->OpenWindow(0, 1, 640, 480, -1, -1);
		USDLViewport::InputClock = &TestClock;
		// A fixed start: the repeat test counts its times from 100.0.
		GNow = 100.0;
		// Opening the window can queue events of its own. They are pumped and thrown away so that
		// a test starts with an empty record.
		Pump();
		Events.clear();
	}
	void TearDown() override
	{
		// InputClock is static, so without this a later viewport would go on reading the stopped
		// test clock.
		USDLViewport::InputClock = &appSeconds;
		Viewport->Actor = nullptr;
		// The client lets go of the engine before either is destroyed.
		Client->Engine = nullptr;
		Client->ConditionalDestroy();
		Engine->ConditionalDestroy();
	}
	// Only queues the event; the engine sees nothing until Pump runs. SDL_PushEvent returns 0 when
	// the event was queued.
	void Key(bool Down, INT Sym, INT Unicode = 0, INT Mod = 0)
	{
		SDL_Event E = {};
		E.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
		E.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
		E.key.keysym.sym = SDLKey(Sym);
		E.key.keysym.unicode = Uint16(Unicode);
		E.key.keysym.mod = SDLMod(Mod);
		ASSERT_EQ(SDL_PushEvent(&E), 0);
	}
	void Pump() { Viewport->UpdateInput(0, 0.f); }
	// Swapping empties the record, so each check sees only what came since the last one.
	std::vector<std::string> Take()
	{
		std::vector<std::string> Out;
		Out.swap(Events);
		return Out;
	}
};
} // namespace

TEST_F(FSDLInputTest, KeysGiveCodesAndCharacters)
{
	// Letters send the upper-case code as the event and the typed character as the key: 'a' gives
	// 41 and then 61. The parenthesis and the Down arrow share code 28, and the parenthesis sends
	// no press event, only its character. Ctrl+G keeps its press from the engine, but its release
	// still arrives.
	const struct
	{
		const char* What;
		INT Sym, Unicode, Mod;
		std::vector<std::string> Down, Up;
	} Cases[] = {
	    {"a", 'a', 'a', 0, {"Event 41 1 0", "Key 61 0061"}, {"Event 41 3 0"}},
	    {"Shift+a", 'a', 'A', KMOD_LSHIFT, {"Event 41 1 0", "Key 41 0041"}, {"Event 41 3 0"}},
	    {"left parenthesis presses nothing", '(', '(', KMOD_LSHIFT, {"Key 28 0028"}, {"Event 28 3 0"}},
	    {"Down", SDLK_DOWN, 0, 0, {"Event 28 1 0"}, {"Event 28 3 0"}},
	    {"keypad 5 with NumLock", SDLK_KP5, '5', KMOD_NUM, {"Event 35 1 0", "Key 35 0035"}, {"Event 35 3 0"}},
	    {"keypad 5 without NumLock", SDLK_KP5, 0, 0, {"Event 65 1 0", "Key 05 0000"}, {"Event 65 3 0"}},
	    {"F1 types nothing", SDLK_F1, 0, 0, {"Event 70 1 0"}, {"Event 70 3 0"}},
	    {"Delete types nothing", SDLK_DELETE, 127, 0, {"Event 2E 1 0"}, {"Event 2E 3 0"}},
	    {"Super is Command", SDLK_LSUPER, 0, 0, {"Event 87 1 0"}, {"Event 87 3 0"}},
	    {"Ctrl+G toggles the grab", 'g', 7, KMOD_LCTRL, {}, {"Event 47 3 0"}},
	    {"Caps Lock is ignored", SDLK_CAPSLOCK, 0, 0, {}, {}},
	};
	for (const auto& C : Cases)
	{
		Key(true, C.Sym, C.Unicode, C.Mod);
		Pump();
		EXPECT_EQ(Take(), C.Down) << C.What;
		// The release carries Unicode 0, as SDL fills that field in for presses only.
		Key(false, C.Sym, 0, C.Mod);
		Pump();
		EXPECT_EQ(Take(), C.Up) << C.What;
	}
}

// A release sends the code its press sent, even when the release carries
// no Unicode value (Shift+1 typed '!' with Unicode keys).
TEST_F(FSDLInputTest, ReleaseMatchesItsPressWithUnicodeKeys)
{
	Client->AllowUnicodeKeys = 1;
	Key(true, '1', '!', KMOD_LSHIFT);
	Pump();
	const std::vector<std::string> Down = Take();
	ASSERT_FALSE(Down.empty());
	// 21 is '!', the typed character; the key '1' by itself would be 31.
	EXPECT_EQ(Down[0], "Event 21 1 0");
	// Neither Shift nor a character comes with this release, so 21 can't be worked out from the
	// event and has to be remembered from the press.
	Key(false, '1', 0, 0);
	Pump();
	EXPECT_EQ(Take(), std::vector<std::string>({"Event 21 3 0"}));
}

TEST_F(FSDLInputTest, HeldCharactersRepeatAfterHalfASecond)
{
	Key(true, 'a', 'a');
	Pump();
	EXPECT_EQ(Take().size(), 2u);
	const struct
	{
		DOUBLE At;
		size_t Repeats;
	} Steps[] = {{100.2, 0}, {100.49, 0}, {100.5, 1}, {100.55, 0}, {100.61, 1}, {100.65, 0}, {100.72, 1}};
	for (const auto& S : Steps)
	{
		GNow = S.At;
		Pump();
		const std::vector<std::string> Got = Take();
		EXPECT_EQ(Got.size(), S.Repeats) << S.At;
		for (const std::string& L : Got)
			EXPECT_EQ(L, "Key 61 0061");
	}
	Key(false, 'a');
	// By 101.0 another repeat would be due, 0.28 seconds after the last, yet only the release may
	// come out: queued events are handled before repeats.
	GNow = 101.0;
	Pump();
	EXPECT_EQ(Take(), std::vector<std::string>({"Event 41 3 0"}));
	GNow = 102.0;
	Pump();
	EXPECT_TRUE(Take().empty());

	// Backspace repeats as press and release pairs.
	Key(true, SDLK_BACKSPACE, 8);
	Pump();
	EXPECT_EQ(Take(), std::vector<std::string>({"Event 08 1 0", "Key 08 0008"}));
	GNow = 102.5;
	Pump();
	EXPECT_EQ(Take(), std::vector<std::string>({"Event 08 1 0", "Event 08 3 0"}));
	Key(false, SDLK_BACKSPACE);
	Pump();
	Take();
}

TEST_F(FSDLInputTest, MouseMotionButtonsAndWheel)
{
	// Starts two units from the right edge: 638 + 2 + 3 would be 643 and is held at 640, while Y
	// goes from 1 to 1 + 1 + 2 = 4.
	Viewport->WindowsMouseX = 638;
	Viewport->WindowsMouseY = 1;
	for (const auto& Rel : {std::pair<int, int>(2, 1), std::pair<int, int>(3, 2)})
	{
		SDL_Event E = {};
		E.type = SDL_MOUSEMOTION;
		E.motion.xrel = Sint16(Rel.first);
		E.motion.yrel = Sint16(Rel.second);
		ASSERT_EQ(SDL_PushEvent(&E), 0);
	}
	Pump();
	// The two motions of one pump are added up into one event per axis. The Y axis event has its
	// sign turned, -3, while MouseDelta gets the plain 3.
	EXPECT_EQ(Take(), std::vector<std::string>({"Event E4 4 5", "Event E5 4 -3", "Mouse 5 3"}));
	EXPECT_EQ(Viewport->WindowsMouseX, 640.f);
	EXPECT_EQ(Viewport->WindowsMouseY, 4.f);

	// SDL numbers the middle button 2 and the right one 3, hence 04 before 02, and reports the
	// wheel as buttons 4 and 5. Seven presses give six events, as one of 10 and 11 has no code.
	for (INT Button : {1, 2, 3, 4, 5, 10, 11})
	{
		SDL_Event E = {};
		E.type = SDL_MOUSEBUTTONDOWN;
		E.button.button = Uint8(Button);
		ASSERT_EQ(SDL_PushEvent(&E), 0);
	}
	Pump();
	EXPECT_EQ(Take(), std::vector<std::string>({"Event 01 1 0", "Event 04 1 0", "Event 02 1 0", "Event EC 1 0",
	                                            "Event ED 1 0", "Event C5 1 0"}));

	// Ignored while the mouse is not grabbed.
	Client->IgnoreUngrabbedMouse = 1;
	SDL_Event E = {};
	E.type = SDL_MOUSEMOTION;
	E.motion.xrel = 4;
	ASSERT_EQ(SDL_PushEvent(&E), 0);
	Pump();
	EXPECT_TRUE(Take().empty());
}

TEST_F(FSDLInputTest, HatPressesAndReleasesItsDirections)
{
	// No stick is opened. These numbers match the device and hat fields, which are zero in the
	// events below.
	Client->UseJoystick = 1;
	Client->JoystickNumber = 0;
	Client->JoystickHatNumber = 0;
	// The steps build on each other, since the viewport remembers the held direction. Going from
	// up to right releases D4 before it presses D7, and a diagonal from the centre presses
	// nothing.
	const struct
	{
		Uint8 Value;
		std::vector<std::string> Lines;
	} Steps[] = {
	    {SDL_HAT_UP, {"Event D4 1 0"}},
	    {SDL_HAT_RIGHT, {"Event D4 3 0", "Event D7 1 0"}},
	    {SDL_HAT_CENTERED, {"Event D7 3 0"}},
	    {SDL_HAT_RIGHTUP, {}},
	};
	for (const auto& S : Steps)
	{
		SDL_Event E = {};
		E.type = SDL_JOYHATMOTION;
		E.jhat.value = S.Value;
		ASSERT_EQ(SDL_PushEvent(&E), 0);
		Pump();
		EXPECT_EQ(Take(), S.Lines) << int(S.Value);
	}
}
