// The SDL client: SDL's video and joystick subsystems, the joystick, the
// repaint of every viewport each tick, the current viewport, shutdown.
#include "SDLDrv.h"

#include <SDL/SDL.h>

#include <stdlib.h>

// Starts SDL, opens one joystick, repaints viewports as needed and shuts everything down. Init
// prepares the environment, brings SDL up and calls InitJoysticks, which fills these statics
// through appSDLJoysticks. USDLViewport::UpdateInput then polls with the handle and the button and
// axis counts found here. Tick walks the Viewports list and asks for repaints, while MakeCurrent
// keeps one viewport of that list current. Destroy empties the list and closes the joystick before
// SDL's subsystems go down.
void* USDLClient::Joystick = nullptr;
INT USDLClient::JoystickButtons = 0;
INT USDLClient::JoystickAxes = 0;
INT USDLClient::JoystickHats = 0;
INT USDLClient::JoystickBalls = 0;

/*-----------------------------------------------------------------------------
    The joystick seam.
-----------------------------------------------------------------------------*/

namespace
{
// The void pointers are SDL_Joystick handles from Open, so a handle from another table must not be
// passed in.
class FSDLJoysticksSDL : public FSDLJoysticks
{
public:
	INT Count() override { return SDL_NumJoysticks(); }
	const ANSICHAR* Name(INT Index) override { return SDL_JoystickName(Index); }
	void* Open(INT Index) override { return SDL_JoystickOpen(Index); }
	void Close(void* J) override { SDL_JoystickClose(static_cast<SDL_Joystick*>(J)); }
	INT NumButtons(void* J) override { return SDL_JoystickNumButtons(static_cast<SDL_Joystick*>(J)); }
	INT NumHats(void* J) override { return SDL_JoystickNumHats(static_cast<SDL_Joystick*>(J)); }
	INT NumBalls(void* J) override { return SDL_JoystickNumBalls(static_cast<SDL_Joystick*>(J)); }
	INT NumAxes(void* J) override { return SDL_JoystickNumAxes(static_cast<SDL_Joystick*>(J)); }
	void Update() override { SDL_JoystickUpdate(); }
	UBOOL Button(void* J, INT Index) override { return SDL_JoystickGetButton(static_cast<SDL_Joystick*>(J), Index) != 0; }
	INT Axis(void* J, INT Index) override { return SDL_JoystickGetAxis(static_cast<SDL_Joystick*>(J), Index); }
};

} // namespace

FSDLJoysticks* GSDLJoysticks = nullptr;

FSDLJoysticks& appSDLJoysticks()
{
	static FSDLJoysticksSDL SDLJoysticks;
	// The override is looked up on each call, so a table installed later takes effect at once. A
	// joystick must be closed through the same table that opened it.
	return GSDLJoysticks ? *GSDLJoysticks : SDLJoysticks;
}

/*-----------------------------------------------------------------------------
    Exit.
-----------------------------------------------------------------------------*/

void sdl_atexit_handler()
{
	// Each Init registers the handler again; the flag makes further runs at exit do nothing.
	static UBOOL Done = 0;
	if (Done)
		return;
	Done = 1;
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

/*-----------------------------------------------------------------------------
    USDLClient.
-----------------------------------------------------------------------------*/

void USDLClient::StaticConstructor()
{
	guard(USDLClient::StaticConstructor);
	// The configuration rows load from the ini before SDLDrv.q gives the
	// class its script side, which declares the same rows.
	appDeclareConfigMembers(this);
	unguard;
}

// The order matters: the environment is set before SDL_Init, which reads it while choosing a
// driver, and Unicode translation is enabled once video is up. Without that translation
// HandleEvent would get no character values.
void USDLClient::Init(UEngine* InEngine)
{
	guard(USDLClient::Init);
	// 1.
	UClient::Init(InEngine);
	// 2. setenv copies: nothing here has to outlive the call.
	setenv("MESA_GLX_FX", "f", 1);
	setenv("FX_GLIDE_NO_SPLASH", "1", 1);
	setenv("MESA_FX_NO_SIGNALS", "1", 1);
	if (!MacFakeMouseButtons)
		setenv("SDL_HAS3BUTTONMOUSE", "1", 1);
	if (MacKeepAllScreensOn)
		setenv("SDL_SINGLEDISPLAY", "1", 1);
	// Without a display SDL would fall back to a text-mode driver that takes
	// the terminal over.
	const char* Display = getenv("DISPLAY");
	const char* Driver = getenv("SDL_VIDEODRIVER");
	// An empty variable counts as unset. Naming any driver in SDL_VIDEODRIVER passes this test,
	// even without a display.
	if ((!Display || !*Display) && (!Driver || !*Driver))
		appErrorf(TEXT("No display: DISPLAY is not set. Set SDL_VIDEODRIVER=dummy to run without a window, or start "
		               "a dedicated server with \"Korrin SERVER <map>\"."));
	// 3. After the engine's own signal handlers, which SDL must not replace.
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE) != 0)
		appErrorf(TEXT("Couldn't initialize SDL: %s\n"), *FString(SDL_GetError()));
	// 4.
	atexit(&sdl_atexit_handler);
	// 5.
	PostEditChange();
	// 6.
	if (ParseParam(appCmdLine(), TEXT("defaultres")))
	{
		// The switch puts all three sizes at 640 by 480, over whatever they held before.
		WindowedViewportX = FullscreenViewportX = MenuViewportX = 640;
		WindowedViewportY = FullscreenViewportY = MenuViewportY = 480;
	}
	// 7.
	SDL_EnableUNICODE(1);
	// 8-9.
	InitJoysticks();
	// 10.
	GLog->Log(NAME_Init, TEXT("SDLClient initialized."));
	unguard;
}

void USDLClient::InitJoysticks()
{
	guard(USDLClient::InitJoysticks);
	FSDLJoysticks& Sticks = appSDLJoysticks();
	// Zeroed before the early returns, so that with no usable joystick the button and axis loops
	// of UpdateInput have nothing to run over.
	JoystickButtons = JoystickAxes = 0;
	const INT Count = Sticks.Count();
	GLog->Logf(NAME_Init, TEXT("Detected %d joysticks"), Count);
	if (Count <= 0)
		return;
	// Valid numbers run from 0 to Count - 1: with two joysticks, 2 falls back to 0. The corrected
	// number is also what HandleEvent compares with the device of ball and hat events.
	if (JoystickNumber < 0 || JoystickNumber >= Count)
	{
		GLog->Log(NAME_Init, TEXT("JoystickNumber exceeds the number of detected joysticks, setting to 0."));
		JoystickNumber = 0;
	}
	const ANSICHAR* SDLName = Sticks.Name(JoystickNumber);
	const FString Name(SDLName ? SDLName : "Unknown Joystick");
	GLog->Logf(NAME_Init, TEXT("Joystick [%i] : %s"), JoystickNumber, *Name);
	Joystick = Sticks.Open(JoystickNumber);
	if (!Joystick)
	{
		GLog->Logf(NAME_Init, TEXT("Couldn't open joystick [%s]"), *Name);
		// Clearing the setting stops the polling and makes HandleEvent ignore ball and hat events.
		UseJoystick = 0;
		return;
	}
	const INT Buttons = Sticks.NumButtons(Joystick);
	JoystickHats = Sticks.NumHats(Joystick);
	JoystickBalls = Sticks.NumBalls(Joystick);
	GLog->Logf(NAME_Init, TEXT("Joystick has %i buttons"), Buttons);
	GLog->Logf(NAME_Init, TEXT("Joystick has %i hats"), JoystickHats);
	GLog->Logf(NAME_Init, TEXT("Joystick has %i balls"), JoystickBalls);
	// A joystick without hats also ends up here, since no number is below zero hats; the number
	// then becomes 0.
	if (JoystickHatNumber < 0 || JoystickHatNumber >= JoystickHats)
	{
		GLog->Log(NAME_Init, TEXT("JoystickHatNumber exceeds the number of detected hats, setting to 0."));
		JoystickHatNumber = 0;
	}
	// The hat's four directions use the codes of buttons 13 to 16.
	const UBOOL HatButtons = JoystickHats > 0 && !IgnoreHat;
	// Buttons are sent as codes 200 upwards, so 16 of them reach 215. The hat takes 212 to 215
	// (0xD4 to 0xD7), which leaves 200 to 211 for buttons. A pad with 20 buttons thus keeps 12
	// with its hat in use and 16 without; a pad with 10 keeps 10.
	JoystickButtons = Buttons > 16 ? 16 : Buttons;
	if (JoystickButtons > 12 && HatButtons)
		JoystickButtons = 12;
	if (JoystickButtons != Buttons)
	{
		GLog->Logf(NAME_Init, TEXT("Too many joystick buttons; clamped to %d."), JoystickButtons);
		if (HatButtons)
			GLog->Log(NAME_Init, TEXT("(Disable hat switches with \"IgnoreHat=True\" to raise this.)"));
	}
	JoystickAxes = Sticks.NumAxes(Joystick);
	GLog->Logf(NAME_Init, TEXT("Joystick has %i axes"), JoystickAxes);
	// UpdateInput indexes an eight-entry code table by axis and checks this limit.
	if (JoystickAxes > 8)
	{
		GLog->Log(NAME_Init, TEXT("Too many joystick axes; clamped to 8."));
		JoystickAxes = 8;
	}
	unguard;
}

void USDLClient::Tick()
{
	guard(USDLClient::Tick);
	for (INT i = 0; i < Viewports.Num(); i++)
	{
		USDLViewport* Viewport = CastChecked<USDLViewport>(Viewports(i));
		// A viewport without an actor has no show flags and is repainted on request only.
		const DWORD Show = Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).ShowFlags : 0;
		const UBOOL Wanted =
		    (Viewport->Actor && (Show & (SHOW_PlayerCtrl | SHOW_RealTime))) || Viewport->PendingRepaint != 0;
		// A pending value of -1 repaints without a blit; 0 (a real-time view) and other values
		// blit. A viewport with a zero dimension is skipped, and its request stays as it is.
		if (Wanted && Viewport->SizeX && Viewport->SizeY)
			Viewport->Repaint(Viewport->PendingRepaint != -1);
	}
	unguard;
}

UBOOL USDLClient::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	return UClient::Exec(Cmd, Ar) ? 1 : 0;
}

void USDLClient::PostEditChange()
{
	UClient::PostEditChange();
}

UViewport* USDLClient::NewViewport(FName Name)
{
	guard(USDLClient::NewViewport);
	// The client is passed as the outer object, matching the DECLARE_WITHIN of the viewport class.
	return ConstructObject<USDLViewport>(USDLViewport::StaticClass(), this, Name);
	unguard;
}

// The old current viewport is cleared and its frame updated before the new one is marked, so two
// are not current at once. Null leaves no viewport current but keeps LastCurrent.
void USDLClient::MakeCurrent(UViewport* Viewport)
{
	guard(USDLClient::MakeCurrent);
	for (INT i = 0; i < Viewports.Num(); i++)
	{
		UViewport* Other = Viewports(i);
		if (Other && Other != Viewport && Other->bIsCurrent)
		{
			Other->bIsCurrent = 0;
			Other->UpdateWindowFrame();
		}
	}
	if (Viewport)
	{
		LastCurrent = Viewport;
		Viewport->bIsCurrent = 1;
		Viewport->UpdateWindowFrame();
	}
	unguard;
}

void USDLClient::Destroy()
{
	guard(USDLClient::Destroy);
	// 1. Destroying a viewport takes it out of the list.
	while (Viewports.Num() > 0)
	{
		UViewport* Viewport = Viewports.Last();
		// An empty slot has nothing to destroy, so it is removed by index; otherwise the loop
		// would meet it again forever.
		if (!Viewport)
		{
			Viewports.Remove(Viewports.Num() - 1);
			continue;
		}
		Viewport->ConditionalDestroy();
		// Makes sure the list shrinks even if the destroyed viewport did not leave it, which the
		// loop needs to end.
		Viewports.RemoveItem(Viewport);
	}
	// 2.
	if (Engine && Engine->RenderDevice)
		Engine->RenderDevice->Exit(nullptr);
	// 3.
	if (Joystick)
	{
		// Must come before the joystick subsystem quits, while the handle is still valid. Clearing
		// the pointer keeps a later call from closing it twice.
		appSDLJoysticks().Close(Joystick);
		Joystick = nullptr;
	}
	// 4.
	SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
	// 5.
	GLog->Log(NAME_Exit, TEXT("SDL client shut down"));
	UClient::Destroy();
	unguard;
}

void USDLClient::ShutdownAfterError()
{
	GLog->Log(NAME_Exit, TEXT("Executing USDLClient::ShutdownAfterError"));
	// After an error SDL goes first, giving the display and input back before the audio device and
	// viewports run their own shutdown.
	SDL_Quit();
	if (Engine && Engine->AudioDevice)
		Engine->AudioDevice->ConditionalShutdownAfterError();
	// Walking backwards means an entry that removes itself does not shift those still to be
	// visited.
	for (INT i = Viewports.Num() - 1; i >= 0; i--)
		if (Viewports(i))
			Viewports(i)->ConditionalShutdownAfterError();
	UClient::ShutdownAfterError();
}
