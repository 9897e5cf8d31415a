// The SDL viewport's event pump: keys with character repeat and the
// built-in shortcuts, mouse buttons, the wheel and motion, the joystick's
// buttons, axes, hat and trackball.
#include "SDLDrv.h"

#include <SDL/SDL.h>

// Turns SDL events and polled joystick state into engine input, once per UpdateInput call. Buttons
// and axes of the joystick are polled first, then the event queue is drained through HandleEvent.
// Keys and mouse buttons are sent on at once, while motion and hat changes collect in an
// FPumpState and are sent after the queue is empty. Character repeat comes last, from the LastKey
// fields that key events leave behind. This clock times the repeat.
DOUBLE (*USDLViewport::InputClock)() = &appSeconds;

// Fills 512 entries indexed by SDL symbol. An entry left at 0 means the symbol's own value is the
// code, as for the digits; letters are raised to upper case before the lookup.
void appSDLInitKeyTable(BYTE* KeyTable)
{
	static const struct
	{
		INT Sym;
		BYTE Code;
	} Keys[] = {
	    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},        {SDLK_RETURN, 0x0D},       {SDLK_PAUSE, 0x13},
	    {SDLK_ESCAPE, 0x1B},    {SDLK_QUOTE, 0xDE},      {SDLK_COMMA, 0xBC},        {SDLK_MINUS, 0xBD},
	    {SDLK_PERIOD, 0xBE},    {SDLK_SLASH, 0xBF},      {SDLK_SEMICOLON, 0xBA},    {SDLK_EQUALS, 0xBB},
	    {SDLK_LEFTBRACKET, 0xDB}, {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_BACKQUOTE, 0xC0},
	    {SDLK_DELETE, 0x2E},    {SDLK_KP_PERIOD, 0x6E},  {SDLK_KP_DIVIDE, 0x6F},    {SDLK_KP_MULTIPLY, 0x6A},
	    {SDLK_KP_MINUS, 0x6D},  {SDLK_KP_PLUS, 0x6B},    {SDLK_KP_ENTER, 0x0D},     {SDLK_KP_EQUALS, 0x6C},
	    {SDLK_UP, 0x26},        {SDLK_DOWN, 0x28},       {SDLK_RIGHT, 0x27},        {SDLK_LEFT, 0x25},
	    {SDLK_INSERT, 0x2F},    {SDLK_HOME, 0x24},       {SDLK_END, 0x23},          {SDLK_PAGEUP, 0x21},
	    {SDLK_PAGEDOWN, 0x22},  {SDLK_F13, 0x7C},        {SDLK_F14, 0x7D},          {SDLK_F15, 0x7E},
	    {SDLK_NUMLOCK, 0x90},   {SDLK_CAPSLOCK, 0x14},   {SDLK_SCROLLOCK, 0x91},    {SDLK_RSHIFT, 0xA1},
	    {SDLK_LSHIFT, 0xA0},    {SDLK_RCTRL, 0xA3},      {SDLK_LCTRL, 0xA2},        {SDLK_RALT, 0x12},
	    {SDLK_LALT, 0x12},      {SDLK_RMETA, 0x87},      {SDLK_LMETA, 0x87},        {SDLK_PRINT, 0x7C},
	    // X11 sends the Super keys, never the Meta ones: they are Command too.
	    {SDLK_LSUPER, 0x87},    {SDLK_RSUPER, 0x87},
	};
	appMemzero(KeyTable, 512);
	for (const auto& K : Keys)
		KeyTable[K.Sym] = K.Code;
	// Keypad digits take consecutive codes, so keypad 5 becomes 0x65; F1 to F12 likewise become
	// 0x70 to 0x7B.
	for (INT i = 0; i < 10; i++)
		KeyTable[SDLK_KP0 + i] = BYTE(0x60 + i);
	for (INT i = 0; i < 12; i++)
		KeyTable[SDLK_F1 + i] = BYTE(0x70 + i);
}

namespace
{
// The code of an SDL mouse button, 0 for none.
INT MouseButtonCode(INT Button)
{
	// Indexed by SDL's button number, where 2 is the middle button and 3 the right one, hence 0x04
	// before 0x02. Entries 4 and 5 are the wheel's clicks.
	static const BYTE Codes[] = {0, 0x01, 0x04, 0x02, 0xEC, 0xED, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
	return Button > 0 && Button < INT(ARRAY_COUNT(Codes)) ? Codes[Button] : 0;
}

INT HatCode(INT Hat)
{
	// Diagonals are combined bits and match no case, so they give 0 like the centre: rolling from
	// up to up-right releases up.
	switch (Hat)
	{
	case SDL_HAT_UP:
		return 0xD4;
	case SDL_HAT_DOWN:
		return 0xD5;
	case SDL_HAT_LEFT:
		return 0xD6;
	case SDL_HAT_RIGHT:
		return 0xD7;
	default:
		return 0;
	}
}

const BYTE JoystickAxisCodes[8] = {0xF0, 0xF1, 0xF2, 0xF3, 0xE8, 0xE9, 0xEA, 0xEB};

// The symbol after the Control-character and keypad rules; -1 when the
// event is ignored (the lock keys).
INT TranslateSymbol(INT Sym, UBOOL NumLock, UBOOL Shift)
{
	if (Sym >= SDLK_NUMLOCK && Sym <= SDLK_SCROLLOCK)
		return -1;
	// Shift inverts NumLock for the keypad. With just one of them active, keypad 5 (symbol 261)
	// becomes 53, the character '5'; otherwise it keeps its symbol and gets its keypad code from
	// the table.
	if (NumLock != Shift)
	{
		if (Sym >= SDLK_KP0 && Sym <= SDLK_KP9)
			return Sym - 208;
		if (Sym == SDLK_KP_PERIOD)
			return '.';
	}
	return Sym;
}

INT UpperOf(INT K)
{
	return K >= 'a' && K <= 'z' ? K - 32 : K;
}
INT LowerOf(INT K)
{
	return K >= 'A' && K <= 'Z' ? K + 32 : K;
}
} // namespace

void USDLViewport::CauseInputEvent(INT Key, INT Action, FLOAT Delta)
{
	guard(USDLViewport::CauseInputEvent);
	USDLClient* Client = GetClient();
	if (Client && Client->Engine)
		Client->Engine->InputEvent(this, EInputKey(Key), EInputAction(Action), Delta);
	unguard;
}

// SDLEvent must point to an SDL_Event. The caller has to pass one Pump for the whole queue and
// apply it afterwards, or motion and hat changes are lost.
void USDLViewport::HandleEvent(const void* SDLEvent, FPumpState& Pump)
{
	guard(USDLViewport::HandleEvent);
	const SDL_Event& Event = *static_cast<const SDL_Event*>(SDLEvent);
	USDLClient* Client = GetClient();
	UEngine* Engine = Client ? Client->Engine : nullptr;
	switch (Event.type)
	{
	case SDL_ACTIVEEVENT:
		if (Event.active.state & SDL_APPINPUTFOCUS)
			SDL_ShowCursor(Event.active.gain ? SDL_DISABLE : SDL_ENABLE);
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
	{
		const SDL_keysym& K = Event.key.keysym;
		const UBOOL Ctrl = (K.mod & KMOD_CTRL) != 0;
		const UBOOL Shift = (K.mod & KMOD_SHIFT) != 0;
		const UBOOL Alt = (K.mod & KMOD_ALT) != 0;
		const INT Original = K.sym;
		// With Control held, a letter arrives as a control character: Ctrl+A gives 1. The key
		// symbol is put back so the engine sees the letter.
		INT U = K.unicode;
		if (U >= 1 && U <= 31 && Ctrl)
			U = Original & 0xFFFF;
		const INT S = TranslateSymbol(Original, (K.mod & KMOD_NUM) != 0, Shift);
		if (S < 0)
			break;
		// S stays the translated key symbol even when Unicode is used, so the shortcuts below
		// compare keys and not typed characters.
		const UBOOL UseUnicode = U && Client && Client->AllowUnicodeKeys;
		const INT Upper = UpperOf(UseUnicode ? U : S);
		// 'a' is raised to 65, has no table entry and stays 65; a quote (39) is mapped to 0xDE.
		INT Code = Upper >= 0 && Upper < 512 && KeyTable[Upper] ? KeyTable[Upper] : Upper;
		const INT Slot = Original >= 0 && Original < 512 ? Original : -1;
		if (Event.type == SDL_KEYUP)
		{
			// The release sends what the press sent.
			if (Slot >= 0 && PressedCodes[Slot])
			{
				Code = PressedCodes[Slot];
				PressedCodes[Slot] = 0;
			}
			if (Code <= 254)
				CauseInputEvent(Code, IST_Release);
			// Releasing a key stops the character repeat, even if another key is still held.
			LastKeyChar = 0;
			LastKeyUnicode = 0;
			break;
		}
		// This asks for exit without leaving the case, so the key press is still processed below.
		if (S == 'q' && Client && Client->AllowCommandQKeys && (K.mod & KMOD_LMETA))
		{
			GLog->Log(TEXT("Command-Q hit...quitting game!"));
			appRequestExit(0);
		}
		// This shortcut and Alt+Return leave before the press is recorded, so the engine gets
		// neither a press nor a character for them.
		if (S == 'g' && Ctrl)
		{
			const UBOOL Grabbed = SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON;
			SDL_WM_GrabInput(Grabbed ? SDL_GRAB_OFF : SDL_GRAB_ON);
			UpdateMouseGrabState();
			break;
		}
		if (S == SDLK_RETURN && Alt)
		{
			ToggleFullscreen();
			break;
		}
		LastKeyTime = InputClock();
		bRepeatDelay = 1;
		if (Code == 127)
			Code = 0x2E;
		if (Code)
		{
			// Codes above 254 are logged and not sent. A typed '(' is 40, the same number as the
			// Down key's code 0x28, so that code is sent as a press only when the symbol is really
			// Down.
			if (Code > 254)
				GLog->Logf(TEXT("Unsupported SDL key id (0x%X)"), DWORD(Original));
			else if (Code != 0x28 || S == SDLK_DOWN)
			{
				// Needed because the release may translate differently, for example when Shift was
				// let go first.
				if (Slot >= 0)
					PressedCodes[Slot] = BYTE(Code);
				CauseInputEvent(Code, IST_Press);
			}
		}
		const INT C = Shift ? Upper : LowerOf(UseUnicode ? U : S);
		LastKeyChar = C;
		LastKeyUnicode = _WORD(U);
		// 271 is the keypad's Enter; symbols above it, such as arrows and function keys, type no
		// character. For those, and for Delete and Insert, the repeat is cleared instead.
		if (S != SDLK_DELETE && S != SDLK_INSERT && S <= 271 && U <= 271)
		{
			if (Engine)
				Engine->Key(this, EInputKey(C & 0xFF), TCHAR(U));
		}
		else
		{
			LastKeyChar = 0;
			LastKeyUnicode = 0;
		}
		break;
	}
	case SDL_MOUSEMOTION:
		if (bMouseGrabbed || (Client && !Client->IgnoreUngrabbedMouse))
		{
			Pump.DX += Event.motion.xrel;
			Pump.DY += Event.motion.yrel;
			Pump.bMoved = 1;
		}
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
	{
		const UBOOL Down = Event.type == SDL_MOUSEBUTTONDOWN;
		if (const INT Code = MouseButtonCode(Event.button.button))
			CauseInputEvent(Code, Down ? IST_Press : IST_Release);
		// Held buttons (not the wheel's clicks) drag: the first press
		// starts it, the last release ends it.
		const INT B = Event.button.button;
		// The upper bound keeps the shift within the 32-bit mask. Left down gives 2 and starts the
		// drag, right down gives 10, left up gives 8, and right up gives 0 and ends it.
		if (B > 0 && B < 32 && B != SDL_BUTTON_WHEELUP && B != SDL_BUTTON_WHEELDOWN)
		{
			const DWORD Was = HeldMouseButtons;
			HeldMouseButtons = Down ? (Was | (1u << B)) : (Was & ~(1u << B));
			if (!Was && HeldMouseButtons)
				SetDrag(1);
			else if (Was && !HeldMouseButtons)
				SetDrag(0);
		}
		break;
	}
	case SDL_JOYBALLMOTION:
		if (Client && Client->UseJoystick && Event.jball.which == Client->JoystickNumber)
		{
			// Each event is scaled and truncated by itself: 3 units at a scale of 0.5 add 1, and
			// the fraction is not carried over.
			Pump.DX += appTrunc(FLOAT(Event.jball.xrel) * Client->ScaleJBX);
			Pump.DY += appTrunc(FLOAT(Event.jball.yrel) * Client->ScaleJBY);
			Pump.bMoved = 1;
		}
		break;
	case SDL_JOYHATMOTION:
		if (Client && Client->UseJoystick && !Client->IgnoreHat && Event.jhat.which == Client->JoystickNumber &&
		    Event.jhat.hat == Client->JoystickHatNumber)
		{
			// Records that the hat reported at all, since a HatKey of 0 alone could mean either
			// centred or no event. A later hat event in the same pump replaces an earlier one.
			Pump.bHatSeen = 1;
			Pump.HatKey = HatCode(Event.jhat.value);
		}
		break;
	case SDL_QUIT:
		appRequestExit(0);
		break;
	default:
		break;
	}
	unguard;
}

void USDLViewport::UpdateInput(UBOOL /*Reset*/, FLOAT DeltaSeconds)
{
	guard(USDLViewport::UpdateInput);
	// The speech queue drains at the pump's rate.
	UpdateSpeech();
	// Without the video subsystem there is no event queue to poll. The speech queue has been
	// served by then.
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		return;
	USDLClient* Client = GetClient();
	UEngine* Engine = Client ? Client->Engine : nullptr;
	// 2. The joystick is polled.
	if (Client && Client->UseJoystick && USDLClient::Joystick && Input)
	{
		FSDLJoysticks& Sticks = appSDLJoysticks();
		Sticks.Update();
		for (INT i = 0; i < USDLClient::JoystickButtons && 200 + i < 255; i++)
		{
			// Comparing with the engine's key states sends an event when a button changes, not on
			// each poll while it is held.
			const UBOOL Down = Sticks.Button(USDLClient::Joystick, i);
			if (Down && !Input->KeyDownStates[200 + i])
				CauseInputEvent(200 + i, IST_Press);
			else if (!Down && Input->KeyDownStates[200 + i])
				CauseInputEvent(200 + i, IST_Release);
		}
		check(USDLClient::JoystickAxes <= 8);
		// The factor is about 1/65535, so SDL's range of -32768 to 32767 becomes roughly -0.5 to
		// 0.5.
		for (INT i = 0; i < USDLClient::JoystickAxes; i++)
			Input->DirectAxis(EInputKey(JoystickAxisCodes[i]),
			                  FLOAT(Sticks.Axis(USDLClient::Joystick, i)) * 1.5259022e-05f, DeltaSeconds);
	}
	// 3.
	FPumpState Pump;
	SDL_Event Event;
	while (SDL_PollEvent(&Event))
		HandleEvent(&Event, Pump);
	// 4.
	if (Pump.bMoved)
	{
		auto Within = [](FLOAT V, FLOAT Hi) { return V < 0.f ? 0.f : V > Hi ? Hi : V; };
		// The tracked position stops at the viewport's edges, while the axis events below still
		// carry the full motion.
		WindowsMouseX = Within(WindowsMouseX + FLOAT(Pump.DX), FLOAT(SizeX));
		WindowsMouseY = Within(WindowsMouseY + FLOAT(Pump.DY), FLOAT(SizeY));
		if (Pump.DX)
			CauseInputEvent(0xE4, IST_Axis, FLOAT(Pump.DX));
		// SDL counts Y downwards; the sign is turned for the axis event, but MouseDelta gets the
		// unturned value.
		if (Pump.DY)
			CauseInputEvent(0xE5, IST_Axis, FLOAT(-Pump.DY));
		if (Engine)
			Engine->MouseDelta(this, 0, FLOAT(Pump.DX), FLOAT(Pump.DY));
		// With neither flag set, motion itself triggers the repaint. Holding the key with code
		// 0x20, the space bar, repaints all viewports of the client and not just this one.
		if (!(appPlayerViewFacts(Actor).ShowFlags & (0x800 | 0x4000)))
		{
			if (Input && Input->KeyDownStates[0x20] && Client)
			{
				for (INT i = 0; i < Client->Viewports.Num(); i++)
					Client->Viewports(i)->Repaint(1);
			}
			else
				Repaint(1);
		}
	}
	// 5.
	if (Pump.bHatSeen && Pump.HatKey != CurrentHatKey)
	{
		// The old direction is released before the new one is pressed, so going straight from up
		// to left does not leave both held.
		if (CurrentHatKey)
			CauseInputEvent(CurrentHatKey, IST_Release);
		if (Pump.HatKey)
			CauseInputEvent(Pump.HatKey, IST_Press);
		CurrentHatKey = Pump.HatKey;
	}
	// 6. Character repeat: 0.5 s after the press, then every 0.1 s.
	const DOUBLE Now = InputClock();
	// This return is why the repeat has to stay the last step. A press at 10.0 first repeats at
	// 10.5, then at 10.6 at the earliest.
	if (bRepeatDelay && Now - LastKeyTime < 0.5)
		return;
	bRepeatDelay = 0;
	if (Now - LastKeyTime >= 0.1)
	{
		// Restarting from the present time gives at most one repeat per call; a long frame is not
		// made up for.
		LastKeyTime = Now;
		// Backspace repeats as a press and release of its key; other characters repeat through
		// Key.
		if (LastKeyChar == 8)
		{
			CauseInputEvent(0x08, IST_Press);
			CauseInputEvent(0x08, IST_Release);
		}
		else if (LastKeyChar && Engine)
			Engine->Key(this, EInputKey(LastKeyChar & 0xFF), TCHAR(LastKeyUnicode));
	}
	unguard;
}
