// The SDL client and viewport (package "SDLDrv"): SDL's video and joystick
// subsystems, one SDL video surface as the game's window or full screen,
// the choice of render device and the window commands.
#pragma once

#include "Engine.h"

#include <string>

class USDLViewport;

/*-----------------------------------------------------------------------------
    The joystick seam: what the client asks of SDL's joysticks. SDL by
    default; tests install a table of their own.
-----------------------------------------------------------------------------*/

class FSDLJoysticks
{
public:
	virtual ~FSDLJoysticks() {}
	virtual INT Count() = 0;
	// The name SDL gives, or null.
	virtual const ANSICHAR* Name(INT Index) = 0;
	// A handle, or null when the joystick cannot be opened.
	virtual void* Open(INT Index) = 0;
	virtual void Close(void* Joystick) = 0;
	virtual INT NumButtons(void* Joystick) = 0;
	virtual INT NumHats(void* Joystick) = 0;
	virtual INT NumBalls(void* Joystick) = 0;
	virtual INT NumAxes(void* Joystick) = 0;
	// The polled state: refreshed by Update, read by button and axis.
	virtual void Update() {}
	virtual UBOOL Button(void* /*Joystick*/, INT /*Index*/) { return 0; }
	virtual INT Axis(void* /*Joystick*/, INT /*Index*/) { return 0; }
};
// The seam in use; null means SDL's own.
extern FSDLJoysticks* GSDLJoysticks;
FSDLJoysticks& appSDLJoysticks();

/*-----------------------------------------------------------------------------
    USDLClient.
-----------------------------------------------------------------------------*/

// Configuration, section SDLDrv.SDLClient of the main ini.
#define ZR_USDLCLIENT_MEMBERS(M)                                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseJoystick, 1, CPF_Config, "")                                                                  \
	M(BOOL, BITFIELD, StartupFullscreen, 1, CPF_Config, "")                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, JoystickNumber, 1, CPF_Config, "")                                                                     \
	M(INT, INT, JoystickHatNumber, 1, CPF_Config, "")                                                                  \
	M(FLOAT, FLOAT, ScaleJBX, 1, CPF_Config, "")                                                                       \
	M(FLOAT, FLOAT, ScaleJBY, 1, CPF_Config, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, IgnoreHat, 1, CPF_Config, "")                                                                    \
	M(BOOL, BITFIELD, IgnoreUngrabbedMouse, 1, CPF_Config, "")                                                         \
	M(BOOL, BITFIELD, AllowUnicodeKeys, 1, CPF_Config, "")                                                             \
	M(BOOL, BITFIELD, AllowCommandQKeys, 1, CPF_Config, "")                                                            \
	M(BOOL, BITFIELD, MacFakeMouseButtons, 1, CPF_Config, "")                                                          \
	M(BOOL, BITFIELD, MacKeepAllScreensOn, 1, CPF_Config, "")                                                          \
	M(BOOL, BITFIELD, MacNativeTextToSpeech, 1, CPF_Config, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STR, FStringNoInit, TextToSpeechFile, 1, CPF_Config, "")

class USDLClient : public UClient, public FNotifyHook
{
	DECLARE_CLASS(USDLClient, UClient, CLASS_Transient | CLASS_Config, SDLDrv)
public:
	ZR_DECLARE_MEMBERS(ZR_USDLCLIENT_MEMBERS)

	// The open joystick and what of it is used.
	static void* Joystick;
	static INT JoystickButtons;
	static INT JoystickAxes;
	static INT JoystickHats;
	static INT JoystickBalls;

	USDLClient() {}
	void StaticConstructor();

	void Destroy() override;
	void ShutdownAfterError() override;
	void PostEditChange() override;

	void Init(UEngine* InEngine) override;
	void Tick() override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	UViewport* NewViewport(FName Name) override;
	void MakeCurrent(UViewport* Viewport) override;
	void NotifyDestroy(void* /*Src*/) override {}

	// The joystick part of Init, through the seam (tests run it alone).
	void InitJoysticks();
};
// The notify hook's table lies between the client's data and its own rows:
// script holds it as one native block.
ZR_MEMBER_TABLE_AT(USDLClient, ZR_USDLCLIENT_MEMBERS, ZR_NO_EVENTS,
                   ZrMemberLayout::AlignUp(INT(sizeof(UClient)), 8) + INT(sizeof(FNotifyHook)))

/*-----------------------------------------------------------------------------
    USDLViewport.
-----------------------------------------------------------------------------*/

enum ESDLModeFlags : DWORD
{
	SDLMODE_Fullscreen = 0x01,
	SDLMODE_Temporary = 0x02,
	SDLMODE_Direct3D = 0x10, // BLIT_Direct3D: a plain surface without OpenGL
	SDLMODE_Unused = 0x20,   // never kept
	SDLMODE_OpenGL = 0x80,
};

// The window and the input state, native data script never reads. Input:
// the code of each SDL key symbol (0: the symbol's own value), the typed
// character that repeats while held, the hat direction held; PressedCodes:
// the code each held SDL key symbol pressed, so that its release sends the
// same code (a key-up carries no Unicode value); HeldMouseButtons: a bit
// per held mouse button (by SDL number), which make a drag. Speech:
// SpeechFile, the descriptor of the text-to-speech file (-1: none);
// bNativeSpeech, SpeechChannel, the synthesiser when it opened;
// SpeechQueue, the texts waiting for it (at most SPEECH_QUEUE_MAX);
// bSpeechFileWarned, a text was dropped because the file would block.
#define ZR_USDLVIEWPORT_MEMBERS(M)                                                                                     \
	M(NATIVE, void*, NativeWindow, 1, 0, "")                                                                           \
	M(NATIVE, DWORD, ModeFlags, 1, 0, "")                                                                              \
	M(NATIVE, UBOOL, bMouseGrabbed, 1, 0, "")                                                                          \
	M(NATIVE, BYTE, KeyTable, 512, 0, "")                                                                              \
	M(NATIVE, INT, LastKeyChar, 1, 0, "")                                                                              \
	M(NATIVE, _WORD, LastKeyUnicode, 1, 0, "")                                                                         \
	M(NATIVE, DOUBLE, LastKeyTime, 1, 0, "")                                                                           \
	M(NATIVE, UBOOL, bRepeatDelay, 1, 0, "")                                                                           \
	M(NATIVE, INT, CurrentHatKey, 1, 0, "")                                                                            \
	M(NATIVE, BYTE, PressedCodes, 512, 0, "")                                                                          \
	M(NATIVE, DWORD, HeldMouseButtons, 1, 0, "")                                                                      \
	M(NATIVE, INT, SpeechFile, 1, 0, "")                                                                               \
	M(NATIVE, UBOOL, bNativeSpeech, 1, 0, "")                                                                          \
	M(NATIVE, FSpeechSynth*, SpeechChannel, 1, 0, "")                                                                  \
	M(NATIVE, TArrayNoInit<FString>, SpeechQueue, 1, 0, "")                                                            \
	M(NATIVE, UBOOL, bSpeechFileWarned, 1, 0, "")

// The system's speech synthesiser as the viewport uses it. Open answers 0
// or the synthesiser's error; Speak takes the 8-bit text (kept until the
// synthesiser is idle again) and answers 0 or its error.
class FSpeechSynth
{
public:
	virtual ~FSpeechSynth() {}
	virtual INT Open() = 0;
	virtual INT Speak(const ANSICHAR* Text) = 0;
	virtual UBOOL IsSpeaking() = 0;
	virtual void Stop() = 0;
	virtual void Close() = 0;
};
// Makes the synthesiser a viewport opens (espeak-ng playing to the sound
// output; tests install their own).
extern FSpeechSynth* (*GMakeSpeechSynth)();
// espeak-ng: playing to the sound output, or (with a sample counter)
// synthesising synchronously and handing the samples to it.
FSpeechSynth* appMakeEspeakSynth(void (*CountSamples)(INT Samples) = nullptr);

enum
{
	// The most texts waiting for the synthesiser.
	SPEECH_QUEUE_MAX = 150,
};

class USDLViewport : public UViewport
{
	DECLARE_WITHIN(USDLClient)
	DECLARE_CLASS(USDLViewport, UViewport, CLASS_Transient | CLASS_Config, SDLDrv)
public:
	ZR_DECLARE_MEMBERS(ZR_USDLVIEWPORT_MEMBERS)

	// The clock the key repeat reads (appSeconds; tests set their own).
	static DOUBLE (*InputClock)();

	USDLViewport();
	void Destroy() override;
	void ShutdownAfterError() override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;

	UBOOL Lock(BYTE* HitData = nullptr, INT* HitSize = nullptr) override;
	void Unlock() override;
	UBOOL IsFullscreen() override { return (ModeFlags & SDLMODE_Fullscreen) != 0; }
	// The only place the window and its GL context are made. Sizes outside
	// 1..16384 are refused; a mode SDL refuses puts the previous one back
	// and answers 0.
	UBOOL ResizeViewport(DWORD BlitFlags, INT NewX = -1, INT NewY = -1, INT Save = 1) override;
	void UpdateWindowFrame() override;
	void OpenWindow(PTRINT ParentWindow, UBOOL Temporary, INT NewX, INT NewY, INT OpenX, INT OpenY) override;
	void UpdateInput(UBOOL Reset, FLOAT DeltaSeconds) override;
	void* GetWindow() override { return NativeWindow; }
	void SetMouseCapture(UBOOL Capture, UBOOL Clip, UBOOL FocusOnly = 0) override;
	// Speech (ZrSDLSpeech.cpp): queues the text for the synthesiser and
	// appends it to the speech file; the set-up at every window opening,
	// the queue's next text once the synthesiser is idle, the release.
	void TextToSpeech(const FString& Text, FLOAT Volume) override;
	void OpenSpeech();
	void UpdateSpeech();
	void CloseSpeech();
	void Repaint(UBOOL Blit) override;
	UBOOL TryRenderDevice(const TCHAR* ClassName, INT NewX, INT NewY, UBOOL Fullscreen) override;

	// One event of the pump (keys, buttons, motion, hat, quit); the pump's
	// per-call sums are kept in Pump.
	struct FPumpState
	{
		INT DX = 0, DY = 0;
		UBOOL bMoved = 0, bHatSeen = 0;
		INT HatKey = 0;
	};
	void HandleEvent(const void* SDLEvent, FPumpState& Pump);
	// Hands a key, button or axis event to the engine.
	void CauseInputEvent(INT Key, INT Action, FLOAT Delta = 0.f);

	// The window's own commands, offered after the viewport's whole chain.
	UBOOL ExecWindowCommand(const TCHAR* Cmd, FOutputDevice& Ar);

	void ToggleFullscreen();
	void EndFullscreen();
	void SetTitleBar();
	void SetTopness() {}
	void UpdateMouseGrabState();

	// The client this viewport belongs to.
	USDLClient* GetClient() const;
};
ZR_MEMBER_TABLE(USDLViewport, ZR_USDLVIEWPORT_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    The package.
-----------------------------------------------------------------------------*/

// The input code of each SDL key symbol 0..511 (0: the symbol's own).
void appSDLInitKeyTable(BYTE* KeyTable);

// The caption text as UTF-8, for SDL.
std::string appToUTF8(const TCHAR* Text);


// SDL's video subsystem goes down once at process exit.
void sdl_atexit_handler();

void RegisterSDLDrvClasses();
const FNativePackageInfo& appSDLDrvPackageInfo();
// The script classes of the package, super classes first: X(Class,
// SuperClass). The content builder writes them into SDLDrv.q from their
// tables; the loader checks the loaded classes against the tables.
#define ZR_SDLDRV_SCRIPT_CLASSES(X)                                                                                    \
	X(USDLClient, UClient)                                                                                             \
	X(USDLViewport, UViewport)
const FMemberTableInfo* appSDLDrvMemberTables(INT& Count);
